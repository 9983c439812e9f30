/*
 * Gives the fuzz targets a scratch directory, binary reads and writes of whole files, and
 * printable text for messages. The directory is made on the first call and reused for the life of
 * the process. An exit handler removes it, so a failed check, which aborts, leaves it behind.
 */
#include "fuzz_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

std::string FuzzScratchDir() {
    static const std::string dir = [] {
        std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        if (const char* tmp = std::getenv("SEALGATE_FUZZ_TMP")) {
            base = tmp;
        }
        std::string pattern = base + "/sealgate-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        // Kept apart from `dir`, which is gone by the time exit handlers run.
        static char made[512];
        // The exit handler is a plain function pointer and can't capture, so the path sits in a
        // static buffer.
        std::snprintf(made, sizeof made, "%s", pattern.c_str());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern + "/";
    }();
    return dir;
}

void FuzzWriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so the check below also catches a late write error.
    out.close();
    FUZZ_CHECK(out.good(), "cannot write %s", path.c_str());
}

std::string FuzzReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    FUZZ_CHECK(in.good(), "cannot read %s", path.c_str());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string FuzzPrintable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // The backslash is escaped too, so typed "\x41" can't pass for an escaped octet.
        if (c < 32 || c >= 127 || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
