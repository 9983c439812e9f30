// Every Qt test runs with a runtime directory of its own, removed when the test ends.
// Without XDG_RUNTIME_DIR (CI, a shell from su or runuser) Qt makes $TMPDIR/runtime-$USER
// and leaves it behind; a directory of another user (a case rerun as nobody inherits the
// caller's) is refused by Qt. The programs a test starts are handed the same directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateRuntimeDir {
public:
    PrivateRuntimeDir() {
        const char* given = std::getenv("XDG_RUNTIME_DIR");
        struct stat info {};
        if (given && *given && ::stat(given, &info) == 0 && info.st_uid == ::geteuid())
            return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sealgate-run-XXXXXX";
        // mkdtemp makes it with mode 0700, as Qt wants it.
        if (::mkdtemp(pattern.data()) == nullptr)
            return; // Qt then falls back to its own, which is all that is lost
        path_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~PrivateRuntimeDir() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

private:
    std::string path_;
};

// Made before main, so before any QApplication reads the variable.
const PrivateRuntimeDir runtimeDir;

} // namespace
