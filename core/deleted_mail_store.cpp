// The Maildir delivery rule: a file is complete and on disk before its name appears in new/,
// so a crash or a full disk never leaves half a message where a mail program would read it.
#include "core/deleted_mail_store.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/text_file.h"

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

void MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) {
        return;
    }
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return;
    }
    throw FileError(path, error == EEXIST ? Reason(ENOTDIR) : Reason(error));
}

void SyncFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw FileError(path, Reason(errno));
    }
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0) {
        throw FileError(path, Reason(error));
    }
}

// Host names may hold the characters Maildir names reserve.
std::string HostPart() {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') {
        return "localhost";
    }
    std::string out;
    for (const char* p = host; *p; ++p) {
        if (*p == '/') {
            out += "\\057";
        } else if (*p == ':') {
            out += "\\072";
        } else {
            out += *p;
        }
    }
    return out;
}

void WriteAll(int fd, const std::string& path, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError(path, Reason(errno));
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

DeletedMailStore::DeletedMailStore(std::string folder) : folder_(std::move(folder)) {}

DeletedMailStore::~DeletedMailStore() {
    for (const Staged& s : staged_) {
        ::close(s.fd);
        ::unlink((folder_ + "tmp/" + s.name).c_str());
    }
}

std::string DeletedMailStore::Store(std::string_view content,
                                    std::chrono::system_clock::time_point now) {
    Stage(content, now);
    const std::vector<Committed> done = Commit();
    if (done.front().error) {
        throw *done.front().error;
    }
    return done.front().name;
}

std::size_t DeletedMailStore::Stage(std::string_view content,
                                    std::chrono::system_clock::time_point now) {
    MakeFolder(folder_);
    for (const char* sub : {"tmp", "new", "cur"}) {
        MakeFolder(folder_ + sub);
    }
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const std::string name = std::to_string(micros / 1000000) + ".M" +
                             std::to_string(micros % 1000000) + "P" + std::to_string(::getpid()) +
                             "Q" + std::to_string(++sequence_) + "." + HostPart() +
                             ",S=" + std::to_string(content.size());
    const std::string tmpPath = folder_ + "tmp/" + name;
    const int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw FileError(tmpPath, Reason(errno));
    }
    try {
        WriteAll(fd, tmpPath, content);
    } catch (...) {
        ::close(fd);
        ::unlink(tmpPath.c_str());
        throw;
    }
    staged_.push_back({fd, name});
    return staged_.size() - 1;
}

std::vector<DeletedMailStore::Committed> DeletedMailStore::Commit() {
    std::vector<Staged> batch;
    batch.swap(staged_);
    std::vector<Committed> done(batch.size());
    std::vector<std::size_t> renamed;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const std::string tmpPath = folder_ + "tmp/" + batch[i].name;
        const std::string newPath = folder_ + "new/" + batch[i].name;
        // The file's octets on disk before its name appears in new/.
        const bool synced = ::fsync(batch[i].fd) == 0;
        int error = errno;
        const bool closed = ::close(batch[i].fd) == 0;
        if (synced && !closed) {
            error = errno;
        }
        if (!synced || !closed) {
            ::unlink(tmpPath.c_str());
            done[i].error = FileError(tmpPath, Reason(error));
            continue;
        }
        if (::rename(tmpPath.c_str(), newPath.c_str()) != 0) {
            error = errno;
            ::unlink(tmpPath.c_str());
            done[i].error = FileError(newPath, Reason(error));
            continue;
        }
        done[i].name = batch[i].name;
        renamed.push_back(i);
    }
    if (renamed.empty()) {
        return done;
    }
    // One sync makes every new name durable; until it has, none of them counts as kept.
    try {
        SyncFolder(folder_ + "new");
    } catch (const FileError& error) {
        for (const std::size_t i : renamed) {
            ::unlink((folder_ + "new/" + batch[i].name).c_str());
            done[i].name.clear();
            done[i].error = error;
        }
    }
    return done;
}

std::size_t DeletedMailStore::PurgeOlderThan(int days,
                                             std::chrono::system_clock::time_point now) const {
    namespace fs = std::filesystem;
    const auto limit = now - std::chrono::hours(24) * days;
    std::size_t removed = 0;
    for (const char* sub : {"new", "cur"}) {
        std::error_code error;
        fs::directory_iterator it(folder_ + sub, error);
        if (error) {
            continue;
        }
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error) {
                break;
            }
            struct stat info {};
            const std::string path = it->path().string();
            if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
                continue;
            }
            const auto fileTime = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
            if (fileTime < limit && ::unlink(path.c_str()) == 0) {
                ++removed;
            }
        }
    }
    return removed;
}
