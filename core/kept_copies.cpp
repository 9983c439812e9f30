// The copies are read and removed with POSIX calls that never follow a symbolic link, so a
// link planted in deleted/ cannot make the window read or remove a file elsewhere.
#include "core/kept_copies.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/deleted_mail_store.h"
#include "core/descriptor.h"
#include "core/text_file.h"

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// The seconds a Maildir name begins with ("1766700000.M1P2Q3.host,S=9").
bool LeadingSeconds(const std::string& name, std::int64_t& seconds) {
    std::int64_t value = 0;
    std::size_t i = 0;
    for (; i < name.size() && i < 12 && name[i] >= '0' && name[i] <= '9'; ++i) {
        value = value * 10 + (name[i] - '0');
    }
    if (i == 0 || i >= name.size() || name[i] != '.') {
        return false;
    }
    seconds = value;
    return true;
}

bool IsRealFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void ListFolder(const std::string& folder, const char* sub, std::vector<KeptCopy>& out) {
    const std::string dirPath = folder + sub + "/";
    // As the purge: nothing through a linked folder, which may hold the user's own mail.
    if (!IsRealFolder(folder.substr(0, folder.size() - 1)) || !IsRealFolder(folder + sub)) {
        return;
    }
    DIR* dir = ::opendir(dirPath.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!DeletedMailStore::IsOwnCopyName(name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        KeptCopy copy;
        copy.id = name.substr(0, name.find(':'));
        copy.path = dirPath + name;
        copy.size = info.st_size;
        if (!LeadingSeconds(name, copy.keptAt)) {
            copy.keptAt = info.st_mtim.tv_sec;
        }
        out.push_back(std::move(copy));
    }
    ::closedir(dir);
}

int OpenCopy(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw FileError(path, Reason(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        throw FileError(path, S_ISREG(info.st_mode) ? UserText(Reason(error))
                                                    : UserText("Files", "not a regular file"));
    }
    return fd;
}

// Reads up to limit octets; stops early once stop(data) says so after a read.
template <typename Stop>
std::string ReadUpTo(const std::string& path, std::size_t limit, bool* cut, Stop stop) {
    const Descriptor fd(OpenCopy(path));
    std::string data;
    char buffer[16384];
    while (data.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - data.size());
        const ssize_t n = ::read(fd.Get(), buffer, want);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError(path, Reason(errno));
        }
        if (n == 0) {
            if (cut != nullptr) {
                *cut = false;
            }
            return data;
        }
        const std::size_t before = data.size();
        data.append(buffer, static_cast<std::size_t>(n));
        if (stop(data, before)) {
            return data;
        }
    }
    if (cut != nullptr) {
        char probe = 0;
        *cut = ::read(fd.Get(), &probe, 1) > 0;
    }
    return data;
}

void MakePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) {
        return;
    }
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return;
    }
    throw FileError(path, error == EEXIST ? Reason(ENOTDIR) : Reason(error));
}

} // namespace

std::vector<KeptCopy> ListKeptCopies(const std::string& folder) {
    std::vector<KeptCopy> copies;
    ListFolder(folder, "new", copies);
    ListFolder(folder, "cur", copies);
    std::sort(copies.begin(), copies.end(), [](const KeptCopy& a, const KeptCopy& b) {
        return a.keptAt != b.keptAt ? a.keptAt > b.keptAt : a.id > b.id;
    });
    return copies;
}

std::string ReadCopyHeader(const std::string& path, std::size_t maxOctets) {
    std::string header =
        ReadUpTo(path, maxOctets, nullptr, [](const std::string& data, std::size_t before) {
            // An empty line ends the header: LF LF or CR LF CR LF, perhaps across two reads.
            const std::size_t from = before >= 3 ? before - 3 : 0;
            return data.find("\n\n", from) != std::string::npos ||
                   data.find("\n\r\n", from) != std::string::npos;
        });
    std::size_t end = header.find("\n\n");
    const std::size_t crlf = header.find("\n\r\n");
    if (crlf != std::string::npos && (end == std::string::npos || crlf < end)) {
        end = crlf + 1;
    }
    if (end != std::string::npos) {
        header.resize(end + 2);
    }
    return header;
}

std::string ReadCopy(const std::string& path, std::size_t maxOctets, bool* cut) {
    return ReadUpTo(path, maxOctets, cut, [](const std::string&, std::size_t) { return false; });
}

void RemoveKeptCopy(const std::string& folder, const KeptCopy& copy) {
    const bool inNew = copy.path.rfind(folder + "new/", 0) == 0;
    const bool inCur = copy.path.rfind(folder + "cur/", 0) == 0;
    const std::string name = inNew || inCur ? copy.path.substr(folder.size() + 4) : "";
    if (name.find('/') != std::string::npos || !DeletedMailStore::IsOwnCopyName(name) ||
        !IsRealFolder(folder.substr(0, folder.size() - 1)) ||
        !IsRealFolder(folder + (inNew ? "new" : "cur"))) {
        throw FileError(copy.path, UserText("Files", "not a copy in the Deleted Mail folder"));
    }
    struct stat info {};
    if (::lstat(copy.path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return;
        }
        throw FileError(copy.path, Reason(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw FileError(copy.path, UserText("Files", "not a regular file"));
    }
    if (::unlink(copy.path.c_str()) != 0 && errno != ENOENT) {
        throw FileError(copy.path, Reason(errno));
    }
}

std::string WriteMessageFile(const std::string& dir, std::string_view prefix,
                             std::string_view content, std::chrono::system_clock::time_point now) {
    MakePrivateFolder(dir.substr(0, dir.size() - 1));
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = dir + std::string(prefix) + "-" + stamp;
    for (int n = 1;; ++n) {
        std::string path = base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".eml";
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST && n < 1000) {
                continue;
            }
            throw FileError(path, Reason(errno));
        }
        const Descriptor owned(fd);
        if (const int error = WriteAll(fd, content); error != 0) {
            ::unlink(path.c_str());
            throw FileError(path, Reason(error));
        }
        if (::fsync(fd) != 0) {
            const int error = errno;
            ::unlink(path.c_str());
            throw FileError(path, Reason(error));
        }
        return path;
    }
}

void SeenCopies::Load() {
    ids_.clear();
    struct stat info {};
    if (::lstat(path_.c_str(), &info) != 0 && errno == ENOENT) {
        return;
    }
    for (std::string& line : ReadTextLines(path_)) {
        if (!line.empty()) {
            ids_.insert(std::move(line));
        }
    }
}

void SeenCopies::Save(const std::vector<KeptCopy>& present) {
    std::vector<std::string> lines;
    for (const KeptCopy& copy : present) {
        if (ids_.count(copy.id) != 0) {
            lines.push_back(copy.id);
        }
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    WriteFileAtomically(path_, JoinCrLf(lines));
}
