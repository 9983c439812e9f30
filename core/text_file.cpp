// Reading and writing the program's small text files with POSIX calls, so that every
// failure carries the system's own reason and every descriptor is closed on the way out.
#include "core/text_file.h"

#include "core/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

namespace {

constexpr char CtrlZ = 26;

// The step in the user's words, then the system's own reason.
UserText Reason(const UserText& step, int error) {
    return UserText("Files", "%1: %2").Arg(step).Arg(std::string(std::strerror(error)));
}

// Removes the temporary file unless the rename took it over.
class TempFile {
public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }
    void Keep() { path_.clear(); }

private:
    std::string path_;
};

// A save through a symbolic link replaces the file the link points at, as writing the
// file in place would, instead of replacing the link with a plain file.
std::string SaveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            std::string target(resolved);
            std::free(resolved);
            return target;
        }
    }
    return path;
}

// The mode for the new file: an existing file keeps its own; a new one is the user's alone,
// as every file of the data directory is.
std::optional<mode_t> ModeFor(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        return st.st_mode & 07777;
    }
    return static_cast<mode_t>(0600);
}

const char* FileTypeName(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a plain file";
}

// For a directory the user may not write into but a file there that they may: the whole new
// size is reserved first, so a full disk refuses the save before a byte changes; then the
// file is overwritten where it is, cut to its new length and flushed. Should a write still
// fail, the file is cut after its last whole line, so no partial entry is left to be read.
void WriteInPlace(const std::string& path, const std::string& target, std::string_view content) {
    Descriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        throw FileError(path, Reason(UserText("Files", "cannot write"), errno));
    }
    if (!content.empty()) {
        const int reserved = ::posix_fallocate(fd.Get(), 0, static_cast<off_t>(content.size()));
        if (reserved != 0) {
            throw FileError(
                path, UserText("Files", "%1 (the directory cannot take a new file, so the file "
                                        "was left as it was)")
                          .Arg(Reason(UserText("Files", "cannot reserve room for the new content"),
                                      reserved)));
        }
    }
    if (const int error = WriteAll(fd.Get(), content); error != 0) {
        off_t written = ::lseek(fd.Get(), 0, SEEK_CUR);
        const std::size_t done =
            written > 0 ? std::min(static_cast<std::size_t>(written), content.size()) : 0;
        const std::size_t lineEnd = content.substr(0, done).find_last_of("\r\n");
        const off_t keep = lineEnd == std::string_view::npos ? 0 : static_cast<off_t>(lineEnd + 1);
        if (::ftruncate(fd.Get(), keep) != 0) {
            // Best effort: the write's own error is the one the user is told.
        }
        throw FileError(path, Reason(UserText("Files", "cannot write"), error));
    }
    if (::ftruncate(fd.Get(), static_cast<off_t>(content.size())) != 0 || ::fsync(fd.Get()) != 0) {
        throw FileError(path, Reason(UserText("Files", "cannot write"), errno));
    }
    if (fd.Close() != 0) {
        throw FileError(path, Reason(UserText("Files", "cannot close"), errno));
    }
}

} // namespace

bool IsWritableFile(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

FileError::FileError(const std::string& path, const UserText& reason)
    : UserError(UserText("Files", "%1: %2").Arg(path).Arg(reason)), path_(path) {}

std::string Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    bool pending = false; // characters seen since the last line end
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == CtrlZ) {
            break;
        }
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            pending = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            continue;
        }
        current.push_back(c);
        pending = true;
    }
    if (pending) {
        lines.push_back(std::move(current));
    }
    return lines;
}

void EnsureFileExists(const std::string& path) {
    // The data directory's files are the user's alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        Descriptor created(fd);
        if (created.Close() != 0) {
            throw FileError(path, Reason(UserText("Files", "cannot create"), errno));
        }
        return;
    }
    if (errno != EEXIST) {
        throw FileError(path, Reason(UserText("Files", "cannot create"), errno));
    }
}

std::vector<std::string> ReadTextLines(const std::string& path) {
    // Non-blocking, so a FIFO in place of the file cannot hold start-up; the type is
    // checked before a single byte is read.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        throw FileError(path, Reason(UserText("Files", "cannot open"), errno));
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        throw FileError(path, Reason(UserText("Files", "cannot open"), errno));
    }
    if (!S_ISREG(st.st_mode)) {
        throw FileError(path, UserText("Files", "cannot read: not a regular file (%1)")
                                  .Arg(std::string(FileTypeName(st.st_mode))));
    }
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            throw FileError(path, Reason(UserText("Files", "cannot read"), errno));
        }
    }
    return SplitTextLines(content);
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string result;
    for (const std::string& line : lines) {
        result += line;
        result += "\r\n";
    }
    return result;
}

void WriteFileAtomically(const std::string& path, std::string_view content) {
    const std::string target = SaveTarget(path);
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    // A read-only file is the user's way of saying "leave it": the rename would replace it
    // all the same, so it is refused here.
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISREG(existing.st_mode) && !IsWritableFile(target)) {
        throw FileError(path, UserText("Files", "%1 (the file is read-only)")
                                  .Arg(Reason(UserText("Files", "cannot write"), errno)));
    }

    std::string pattern =
        (slash == std::string::npos ? std::string() : dir) + "." + base + ".tmp-XXXXXX";
    const int raw = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (raw < 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM || error == EROFS) && exists &&
            S_ISREG(existing.st_mode)) {
            WriteInPlace(path, target, content);
            return;
        }
        throw FileError(path, Reason(UserText("Files", "cannot create"), error));
    }
    Descriptor fd(raw);
    TempFile temp(pattern);

    const std::optional<mode_t> mode = ModeFor(target);
    if (mode && ::fchmod(fd.Get(), *mode) != 0) {
        throw FileError(path, Reason(UserText("Files", "cannot create"), errno));
    }
    if (const int error = WriteAll(fd.Get(), content); error != 0) {
        throw FileError(path, Reason(UserText("Files", "cannot write"), error));
    }
    if (::fsync(fd.Get()) != 0) {
        throw FileError(path, Reason(UserText("Files", "cannot write"), errno));
    }
    if (fd.Close() != 0) {
        throw FileError(path, Reason(UserText("Files", "cannot close"), errno));
    }
    if (::rename(temp.Path().c_str(), target.c_str()) != 0) {
        throw FileError(path, Reason(UserText("Files", "cannot replace"), errno));
    }
    temp.Keep();

    // Make the rename itself survive a crash; the new content is already in place, so a
    // failure here is not worth failing the save for.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}
