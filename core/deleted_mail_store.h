// Copies of the messages the pass deletes, kept in a Maildir folder (tmp/, new/, cur/) so
// any mail program can open them again.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

class DeletedMailStore {
public:
    // folder ends with '/', e.g. the data directory + "deleted/". Touches nothing yet.
    explicit DeletedMailStore(std::string folder);

    const std::string& Folder() const { return folder_; }

    // Stores content (LF line ends) as one new message by the Maildir delivery rule: written
    // into tmp/, file and folder synced, renamed into new/. Creates the folders (0700) when
    // missing. Returns the file name in new/. Throws FileError; nothing is left in tmp/ or
    // new/ after a failure.
    std::string Store(std::string_view content, std::chrono::system_clock::time_point now);

    // Removes the copies in new/ and cur/ whose file time is older than days before now.
    // A folder that does not exist holds nothing; a file that cannot be removed is skipped.
    // Returns how many were removed. Never throws for what the file system says.
    std::size_t PurgeOlderThan(int days, std::chrono::system_clock::time_point now) const;

private:
    std::string folder_;
    unsigned sequence_ = 0;
};
