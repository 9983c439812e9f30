// The signature file: the head, the selected stamp as one line, the tail.
#include "core/signature.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/text_file.h"

namespace {

namespace fs = std::filesystem;

// Whether a and b name one file: by identity when both exist, which sees through links
// and other spellings; otherwise by their resolved path.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) {
        const bool same = fs::equivalent(a, b, ec);
        return !ec && same;
    }
    const fs::path ca = fs::weakly_canonical(a, ec);
    if (ec) {
        return false;
    }
    const fs::path cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

// On this platform a file open for reading can still be truncated, so writing the
// signature over a part file would destroy the part while it is being copied.
void RefuseOverwritingPart(const std::string& signaturePath, const std::string& partPath) {
    if (SameFile(signaturePath, partPath)) {
        throw FileError(signaturePath, std::string("cannot create: ") + std::strerror(EACCES) +
                                           " (it is the signature part " + partPath + ")");
    }
}

std::string Reason(const char* step, int error) {
    return std::string(step) + ": " + std::strerror(error);
}

// Writes content over the file at path in place, as the user's mail program expects to
// find it (a link stays a link, a read-only file is refused).
void WriteInPlace(const std::string& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw FileError(path, Reason("cannot create", errno));
    }
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            throw FileError(path, Reason("cannot write", error));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        throw FileError(path, Reason("cannot close", errno));
    }
}

} // namespace

void PrintCurrentStampToFile(const std::string& sig1Path, const std::string& sig2Path,
                             const std::string& signaturePath, const std::string& currentStamp) {
    RefuseOverwritingPart(signaturePath, sig1Path);
    RefuseOverwritingPart(signaturePath, sig2Path);
    EnsureFileExists(sig1Path);
    EnsureFileExists(sig2Path);
    // Now that both parts exist, identity is certain even for a link that pointed nowhere.
    RefuseOverwritingPart(signaturePath, sig1Path);
    RefuseOverwritingPart(signaturePath, sig2Path);

    const std::vector<std::string> head = ReadTextLines(sig1Path);
    const std::vector<std::string> tail = ReadTextLines(sig2Path);
    WriteInPlace(signaturePath, JoinCrLf(head) + currentStamp + "\r\n" + JoinCrLf(tail));
}
