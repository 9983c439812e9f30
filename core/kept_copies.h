// The kept copies of deleted mail (the Maildir deleted/) as the Rejected Mail window lists
// and acts on them, the record of which ones the user has looked at, and the files the
// window writes from a copy. Only the window's commands and the purge remove a copy.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct KeptCopy {
    std::string id;          // the file name without its Maildir flags (":2,..."): stable when a
                             // mail program moves the copy from new/ to cur/
    std::string path;        // folder + "new/" or "cur/" + the file name
    std::int64_t keptAt = 0; // when it was kept, seconds since the epoch
    std::int64_t size = 0;   // octets of the file
};

// The copies the program wrote (regular files directly in folder/new and folder/cur whose
// names have its own pattern; folder ends with '/'), newest first (then by id). Symbolic
// links, other files and other file types are left out, and so is a folder that is itself a
// symbolic link; a missing folder holds none. keptAt is the leading seconds of the name.
// Never throws for what the file system says.
std::vector<KeptCopy> ListKeptCopies(const std::string& folder);

// The copy's header lines: its octets up to and including the first empty line, at most
// maxOctets. Throws FileError (not a regular file, cannot be opened or read). Never follows
// a symbolic link.
std::string ReadCopyHeader(const std::string& path, std::size_t maxOctets = std::size_t{64} * 1024);

// The copy's octets, at most maxOctets of them (cut: set when there were more). Throws
// FileError as ReadCopyHeader.
std::string ReadCopy(const std::string& path, std::size_t maxOctets, bool* cut = nullptr);

// Removes the copy, which must be a regular file of the program's own name directly in
// folder/new or folder/cur (neither reached through a symbolic link). Throws FileError naming the
// path and the reason; a copy that is already gone counts as removed.
void RemoveKeptCopy(const std::string& folder, const KeptCopy& copy);

// Writes content as a new file "<prefix>-YYYYMMDD-HHMMSS[-N].eml" in dir (created 0700 when
// missing; ends with '/'), never replacing a file; mode 0600. The name is the program's own,
// nothing of the message goes into it. Returns the path. Throws FileError.
std::string WriteMessageFile(const std::string& dir, std::string_view prefix,
                             std::string_view content, std::chrono::system_clock::time_point now);

// Which copies the user has seen in the window: one id a line in a file of the program's
// own. Ids of copies that are gone are dropped when it is saved, so it stays small.
class SeenCopies {
public:
    explicit SeenCopies(std::string path) : path_(std::move(path)) {}
    // Reads the file; a missing one is an empty record. Throws FileError.
    void Load();
    // Writes the ids that are still among present, atomically. Throws FileError; the record
    // in memory stays as it is.
    void Save(const std::vector<KeptCopy>& present);
    bool Contains(const std::string& id) const { return ids_.count(id) != 0; }
    // Returns whether the id was new.
    bool Mark(const std::string& id) { return ids_.insert(id).second; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::set<std::string> ids_;
};
