// Copies of the messages the pass deletes, kept in a Maildir folder (tmp/, new/, cur/) so
// any mail program can open them again.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text_file.h"

class DeletedMailStore {
public:
    // folder ends with '/', e.g. the data directory + "deleted/". Touches nothing yet.
    explicit DeletedMailStore(std::string folder);
    ~DeletedMailStore(); // removes what was staged and never committed
    DeletedMailStore(const DeletedMailStore&) = delete;
    DeletedMailStore& operator=(const DeletedMailStore&) = delete;

    const std::string& Folder() const { return folder_; }

    // Stores content (LF line ends) as one new message by the Maildir delivery rule: written
    // into tmp/, file and folder synced, renamed into new/. Creates the folders (0700) when
    // missing. Returns the file name in new/. Throws FileError; nothing is left in tmp/ or
    // new/ after a failure.
    std::string Store(std::string_view content, std::chrono::system_clock::time_point now);

    // The same rule for a batch, with fewer waits for the disk: Stage writes content into
    // tmp/ (creating the folders) and returns its place in the batch; Commit syncs every
    // staged file, renames each into new/ and syncs new/ once. Commit returns, in staging
    // order, the file name in new/ of each copy, or an empty name and its error in failures.
    // A copy is in new/ only once it and its name are on disk; nothing of a failed copy is
    // left in tmp/ or new/. Stage throws FileError (nothing staged then); Commit never
    // throws for what the file system says.
    // key (may be empty) names the message for later passes (an account's unique id): its
    // fingerprint goes into the file name, and FindCopy finds the copy by it again.
    std::size_t Stage(std::string_view content, std::chrono::system_clock::time_point now,
                      std::string_view key = {});
    struct Committed {
        std::string name;               // empty when the copy failed
        std::optional<FileError> error; // why it failed
    };
    std::vector<Committed> Commit();

    // The name in new/ or cur/ ("new/NAME", "cur/NAME") of a copy stored with key, looked
    // up in one scan of both folders made at the first call; empty when there is none. A
    // folder reached through a symbolic link is not looked into.
    std::string FindCopy(std::string_view key);

    // Removes one copy this store made or found ("NAME" in new/, or what FindCopy gave).
    // Only a regular file whose name has the program's own pattern goes. Never throws.
    bool Remove(const std::string& name);

    // Whether name ("1766700000.M5P42Q1.host,S=12" with any ":2,..." after it) has the
    // pattern of the copies this program writes.
    static bool IsOwnCopyName(std::string_view name);

    struct Purged {
        std::size_t removed = 0;
        std::string warning; // set when the folder or a subfolder is a symbolic link
    };
    // Removes the copies in new/ and cur/ whose file time is older than days before now:
    // only regular files whose names have the program's own pattern, never through a
    // symbolic link (a linked folder is not purged at all; warning says so). A folder that
    // does not exist holds nothing; a file that cannot be removed is skipped. Never throws
    // for what the file system says.
    Purged PurgeOlderThan(int days, std::chrono::system_clock::time_point now) const;

private:
    void MakeFolders();
    std::string folder_;
    unsigned sequence_ = 0;
    std::vector<std::string> staged_; // names in tmp/, written and closed
    bool foldersMade_ = false;
    std::string host_; // this machine's name as file names carry it
    bool scanned_ = false;
    std::vector<std::pair<std::string, std::string>> copiesByKey_; // fingerprint, place
};
