// The record of what Normal passes moved into an IMAP account's reject folder, so that the
// user can look through it and bring a message back from inside the program: where each
// message went (the reject folder, its UIDVALIDITY and the message's UID there, when the
// server said), where it came from, and enough of its header to recognise it. Only the
// newest MaxImapMoves are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ImapMove {
    std::string movedAt; // UTC, "2026-12-26T04:30:00Z"
    std::string account; // the folder state's account text of the folder it came from
    std::string folder;  // the folder it came from
    std::uint32_t folderValidity = 0;
    std::uint32_t uid = 0; // in folder, under folderValidity
    std::string rejectFolder;
    // Where it is now; 0 when the server did not say (no UIDPLUS), and it is then found
    // again only by its header.
    std::uint32_t rejectValidity = 0;
    std::uint32_t rejectUid = 0;
    std::int64_t size = 0;
    std::string headerDigest; // ImapHeaderDigest of its header; empty when not read whole
    std::string messageId, from, subject, date; // as the header gave them; may be empty
    bool operator==(const ImapMove&) const = default;

    // Whether the program can move it back: the server said where it went.
    bool Restorable() const { return rejectValidity != 0 && rejectUid != 0; }
    // "rejectFolder/validity.uid" (or "folder/validity.uid" of its source when not
    // restorable): names the record's message among the others.
    std::string Id() const;
};

// "imapmoves.txt" in the data directory.
extern const char* const ImapMovesFileName;
constexpr std::size_t MaxImapMoves = 1000;

// The records, oldest first; lines that cannot be read are left out. Empty when the file
// is missing. Throws FileError when it is there but cannot be read.
std::vector<ImapMove> LoadImapMoves(const std::string& path);

// Adds moves after the ones recorded, keeps the newest MaxImapMoves and writes the file
// atomically, readable by the user alone (0600). Throws FileError; the old file stays whole.
void RecordImapMoves(const std::string& path, const std::vector<ImapMove>& moves);

// Takes the record with this Id out of the file (after the message was brought back).
// Throws FileError.
void ForgetImapMove(const std::string& path, const std::string& id);

// The value of a header field (unfolded, trimmed; the first occurrence) from the header
// octets of a message; empty when it has none.
std::string HeaderFieldValue(const std::string& header, const std::string& name);

// The UTC time now as movedAt holds it.
std::string UtcTimestampNow();
