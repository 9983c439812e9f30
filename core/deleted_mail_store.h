// Copies of the messages the pass deletes, kept in a Maildir folder (tmp/, new/, cur/) so
// any mail program can open them again.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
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
    std::size_t Stage(std::string_view content, std::chrono::system_clock::time_point now);
    struct Committed {
        std::string name;               // empty when the copy failed
        std::optional<FileError> error; // why it failed
    };
    std::vector<Committed> Commit();

    // Removes the copies in new/ and cur/ whose file time is older than days before now.
    // A folder that does not exist holds nothing; a file that cannot be removed is skipped.
    // Returns how many were removed. Never throws for what the file system says.
    std::size_t PurgeOlderThan(int days, std::chrono::system_clock::time_point now) const;

private:
    struct Staged {
        int fd = -1;
        std::string name;
    };
    std::string folder_;
    unsigned sequence_ = 0;
    std::vector<Staged> staged_;
};
