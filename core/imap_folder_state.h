// Where filtering stands in one IMAP folder. IMAP folders keep old mail, so a pass judges
// only the messages above the last UID judged; what was there before the first pass is the
// user's archive and is left alone unless the user asks once for it to be judged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct ImapFolderState {
    std::string account; // "user@server/folder": another account or folder starts anew
    std::uint32_t uidValidity = 0;
    std::uint32_t uidNext = 0;       // the folder's UIDNEXT when last opened
    std::uint32_t lastJudgedUid = 0; // every message at or below it is judged or archive
    // Messages at or below lastJudgedUid that are judged again: rejected, and their action
    // was not carried out (refused, or the session ended). In UID order.
    std::vector<std::uint32_t> judgeAgain = {};
    // Messages the user brought back from the reject folder: never judged again. Only those
    // above lastJudgedUid are kept, as the others are not judged anyway.
    std::vector<std::uint32_t> restored = {};
    bool operator==(const ImapFolderState&) const = default;
};

// "imapstate.cfg" in the data directory.
extern const char* const ImapStateFileName;

// The account text a state belongs to.
std::string ImapStateAccount(const std::string& userId, const std::string& server,
                             const std::string& folder);

// Reads the state file; nullopt when it is missing, damaged or of another account (a pass
// then starts as a first one, which judges only new mail). Throws FileError when the file is
// there but cannot be read.
std::optional<ImapFolderState> LoadImapFolderState(const std::string& path,
                                                   const std::string& account);

// Held by whoever reads the state file in order to write it back changed, so that a pass
// and a restore on other threads do not undo each other's change.
std::mutex& ImapFolderStateLock();

// Writes the state atomically, readable by the user alone (0600). Throws FileError; the old
// file stays whole.
void SaveImapFolderState(const std::string& path, const ImapFolderState& state);

struct ImapJudgedRange {
    // Judge the messages with this UID and above; 0: judge nothing (the server did not say
    // where its new mail begins).
    std::uint32_t firstUid = 0;
    bool startedOver = false; // the folder's UIDVALIDITY changed since the last pass
    // What the report says about it; empty when the pass simply goes on from the last.
    std::string note;
    // The note's English pattern, %1 standing for the folder (the window shows it
    // translated); nullptr without a note.
    const char* notePattern = nullptr;
    // Messages below firstUid judged again (the saved state's judgeAgain).
    std::vector<std::uint32_t> again = {};
};

// UIDs a state file holds at most to be judged again; past that the highest are left out.
constexpr std::size_t MaxJudgedAgain = 100000;

// Which messages a pass judges, from the saved state and the folder as just opened.
// judgeOldMail: the user asked to judge what is already there (every message, once).
ImapJudgedRange MessagesToJudge(const std::optional<ImapFolderState>& saved,
                                const std::string& folder, std::uint32_t uidValidity,
                                std::uint32_t uidNext, bool judgeOldMail);

// The state after a pass that judged range, in which the highest UID fetched was
// highestFetched (0: none) and judgeAgain are to be judged again. The last judged UID stays
// below the UIDNEXT the folder was opened with (when known): a UID above it is either mail
// that came during the pass, judged again next time, or a server's fault that must not end
// the filtering of everything that comes after.
ImapFolderState StateAfterPass(const ImapJudgedRange& range, const std::string& account,
                               std::uint32_t uidValidity, std::uint32_t uidNext,
                               std::uint32_t highestFetched,
                               std::vector<std::uint32_t> judgeAgain = {});
