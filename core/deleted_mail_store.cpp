// The Maildir delivery rule: a file is complete and on disk before its name appears in new/,
// so a crash or a full disk never leaves half a message where a mail program would read it.
#include "core/deleted_mail_store.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "core/descriptor.h"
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

// The key's fingerprint as it goes into a file name: 64 bits of FNV-1a, in hex.
std::string KeyFingerprint(std::string_view key) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17] = {};
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool Digits(std::string_view& text, std::size_t atMost = 20) {
    std::size_t n = 0;
    while (n < text.size() && n < atMost && text[n] >= '0' && text[n] <= '9') {
        ++n;
    }
    if (n == 0 || (n < text.size() && text[n] >= '0' && text[n] <= '9')) {
        return false;
    }
    text.remove_prefix(n);
    return true;
}

bool Take(std::string_view& text, std::string_view what) {
    if (!text.starts_with(what)) {
        return false;
    }
    text.remove_prefix(what.size());
    return true;
}

// The fingerprint in an own copy's name ("" when it has none); nullopt for any other name.
std::optional<std::string> OwnCopyKey(std::string_view name) {
    // <seconds>.M<micros>P<pid>Q<sequence>.<host>,S=<size>[,K=<16 hex>][:2,<flags>]
    if (!Digits(name) || !Take(name, ".M") || !Digits(name) || !Take(name, "P") || !Digits(name) ||
        !Take(name, "Q") || !Digits(name) || !Take(name, ".")) {
        return std::nullopt;
    }
    const std::size_t size = name.find(",S=");
    if (size == 0 || size == std::string_view::npos ||
        name.substr(0, size).find_first_of("/:") != std::string_view::npos) {
        return std::nullopt;
    }
    name.remove_prefix(size + 3);
    if (!Digits(name)) {
        return std::nullopt;
    }
    std::string key;
    if (Take(name, ",K=")) {
        if (name.size() < 16 ||
            name.substr(0, 16).find_first_not_of("0123456789abcdef") != std::string_view::npos) {
            return std::nullopt;
        }
        key = std::string(name.substr(0, 16));
        name.remove_prefix(16);
    }
    if (name.empty()) {
        return key;
    }
    if (!Take(name, ":2,") ||
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") !=
            std::string_view::npos) {
        return std::nullopt;
    }
    return key;
}

// Opens sub inside folder without following a symbolic link at either step. -1 when it
// cannot be opened; linked then says which one is a link (empty when it is just missing).
int OpenOwnFolder(const std::string& folder, const char* sub, std::string& linked) {
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const int top = ::open(base.c_str(), flags);
    if (top < 0) {
        if (errno == ELOOP || errno == ENOTDIR) {
            linked = base + " is a symbolic link or not a folder";
        }
        return -1;
    }
    const int fd = ::openat(top, sub, flags);
    const int error = errno;
    ::close(top);
    if (fd < 0 && (error == ELOOP || error == ENOTDIR)) {
        linked = base + "/" + sub + " is a symbolic link or not a folder";
    }
    return fd;
}

// Calls visit(folderFd, name, type) for each entry of an own folder, type as readdir gives it
// (DT_UNKNOWN where the file system does not say); false when the folder is linked.
bool ForEachEntry(const std::string& folder, const char* sub, std::string& linked,
                  const std::function<void(int, const char*, unsigned char)>& visit) {
    const int fd = OpenOwnFolder(folder, sub, linked);
    if (fd < 0) {
        return linked.empty();
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return true;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') {
            visit(::dirfd(dir), entry->d_name, entry->d_type);
        }
    }
    ::closedir(dir);
    return true;
}

} // namespace

bool DeletedMailStore::IsOwnCopyName(std::string_view name) {
    return OwnCopyKey(name).has_value();
}

std::string DeletedMailStore::FindCopy(std::string_view key) {
    if (key.empty()) {
        return {};
    }
    if (!scanned_) {
        scanned_ = true;
        for (const char* sub : {"new", "cur"}) {
            std::string linked;
            ForEachEntry(
                folder_, sub, linked, [&](int dirFd, const char* name, unsigned char type) {
                    const std::optional<std::string> found = OwnCopyKey(name);
                    if (!found || found->empty()) {
                        return;
                    }
                    // The entry's own type spares a stat per copy; a link is never taken.
                    struct stat info {};
                    const bool regular = type == DT_REG ||
                                         (type == DT_UNKNOWN &&
                                          ::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                                          S_ISREG(info.st_mode));
                    if (regular) {
                        copiesByKey_.emplace_back(*found, std::string(sub) + "/" + name);
                    }
                });
        }
        std::sort(copiesByKey_.begin(), copiesByKey_.end());
    }
    const std::string fingerprint = KeyFingerprint(key);
    const auto at = std::lower_bound(copiesByKey_.begin(), copiesByKey_.end(),
                                     std::make_pair(fingerprint, std::string()));
    return at != copiesByKey_.end() && at->first == fingerprint ? at->second : std::string();
}

bool DeletedMailStore::Remove(const std::string& name) {
    std::string sub = "new";
    std::string file = name;
    if (name.starts_with("new/") || name.starts_with("cur/")) {
        sub = name.substr(0, 3);
        file = name.substr(4);
    }
    if (file.find('/') != std::string::npos || !IsOwnCopyName(file)) {
        return false;
    }
    std::string linked;
    const int fd = OpenOwnFolder(folder_, sub.c_str(), linked);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool removed = ::fstatat(fd, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISREG(info.st_mode) && ::unlinkat(fd, file.c_str(), 0) == 0;
    ::close(fd);
    if (removed) {
        copiesByKey_.erase(
            std::remove_if(copiesByKey_.begin(), copiesByKey_.end(),
                           [&](const auto& e) { return e.second == sub + "/" + file; }),
            copiesByKey_.end());
    }
    return removed;
}

DeletedMailStore::DeletedMailStore(std::string folder) : folder_(std::move(folder)) {}

void DeletedMailStore::MakeFolders() {
    foldersMade_ = false;
    MakeFolder(folder_);
    for (const char* sub : {"tmp", "new", "cur"}) {
        MakeFolder(folder_ + sub);
    }
    foldersMade_ = true;
}

DeletedMailStore::~DeletedMailStore() {
    for (const std::string& name : staged_) {
        ::unlink((folder_ + "tmp/" + name).c_str());
    }
}

std::string DeletedMailStore::Store(std::string_view content,
                                    std::chrono::system_clock::time_point now) {
    Stage(content, now);
    const std::vector<Committed> done = Commit();
    if (done.front().error) {
        throw FileError(*done.front().error);
    }
    return done.front().name;
}

std::size_t DeletedMailStore::Stage(std::string_view content,
                                    std::chrono::system_clock::time_point now,
                                    std::string_view key) {
    // The folders are made once per store, not for every copy; one that went meanwhile is
    // made again when the file cannot be created.
    if (!foldersMade_) {
        MakeFolders();
    }
    if (host_.empty()) {
        host_ = HostPart();
    }
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const std::string name = std::to_string(micros / 1000000) + ".M" +
                             std::to_string(micros % 1000000) + "P" + std::to_string(::getpid()) +
                             "Q" + std::to_string(++sequence_) + "." + host_ +
                             ",S=" + std::to_string(content.size()) +
                             (key.empty() ? std::string() : ",K=" + KeyFingerprint(key));
    const std::string tmpPath = folder_ + "tmp/" + name;
    int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT) {
        MakeFolders();
        fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        throw FileError(tmpPath, Reason(errno));
    }
    if (const int error = WriteAll(fd, content); error != 0) {
        ::close(fd);
        ::unlink(tmpPath.c_str());
        throw FileError(tmpPath, Reason(error));
    }
#ifdef SYNC_FILE_RANGE_WRITE
    // The disk starts on this copy now, while the next ones arrive, so Commit's fsync mostly
    // finds it written already. Only a head start: durability is still fsync's.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    // Closed until Commit, so a large batch holds no descriptors.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tmpPath.c_str());
        throw FileError(tmpPath, Reason(error));
    }
    staged_.push_back(name);
    return staged_.size() - 1;
}

std::vector<DeletedMailStore::Committed> DeletedMailStore::Commit() {
    std::vector<std::string> batch;
    batch.swap(staged_);
    std::vector<Committed> done(batch.size());
    // Every file's octets on disk before any name appears in new/. All the syncs come before
    // all the renames: a rename between two syncs would cost the second one a journal commit
    // of its own.
    std::vector<bool> synced(batch.size(), false);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const std::string tmpPath = folder_ + "tmp/" + batch[i];
        const int fd = ::open(tmpPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool fileSynced = fd >= 0 && ::fsync(fd) == 0;
        int error = errno;
        const bool closed = fd < 0 || ::close(fd) == 0;
        if (fileSynced && !closed) {
            error = errno;
        }
        if (!fileSynced || !closed) {
            ::unlink(tmpPath.c_str());
            done[i].error = FileError(tmpPath, Reason(error));
            continue;
        }
        synced[i] = true;
    }
    std::vector<std::size_t> renamed;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!synced[i]) {
            continue;
        }
        const std::string tmpPath = folder_ + "tmp/" + batch[i];
        const std::string newPath = folder_ + "new/" + batch[i];
        if (::rename(tmpPath.c_str(), newPath.c_str()) != 0) {
            const int error = errno;
            ::unlink(tmpPath.c_str());
            done[i].error = FileError(newPath, Reason(error));
            continue;
        }
        done[i].name = batch[i];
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
            ::unlink((folder_ + "new/" + batch[i]).c_str());
            done[i].name.clear();
            done[i].error = error;
        }
    }
    return done;
}

DeletedMailStore::Purged
DeletedMailStore::PurgeOlderThan(int days, std::chrono::system_clock::time_point now) const {
    const auto limit = now - std::chrono::hours(24) * days;
    Purged purged;
    // A linked folder anywhere means the files may be someone else's: none is touched.
    for (const char* sub : {"new", "cur"}) {
        std::string linked;
        const int fd = OpenOwnFolder(folder_, sub, linked);
        if (fd >= 0) {
            ::close(fd);
        }
        if (!linked.empty()) {
            purged.warning = "Old copies of deleted mail were not removed: " + linked +
                             "; only a folder of the program's own is purged";
            return purged;
        }
    }
    for (const char* sub : {"new", "cur"}) {
        std::string linked;
        const bool own =
            ForEachEntry(folder_, sub, linked, [&](int dirFd, const char* name, unsigned char) {
                struct stat info {};
                if (!IsOwnCopyName(name) ||
                    ::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                    !S_ISREG(info.st_mode)) {
                    return;
                }
                const auto fileTime = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
                if (fileTime < limit && ::unlinkat(dirFd, name, 0) == 0) {
                    ++purged.removed;
                }
            });
        if (!own) {
            purged.warning = "Old copies of deleted mail were not removed: " + linked +
                             "; only a folder of the program's own is purged";
            break;
        }
    }
    return purged;
}
