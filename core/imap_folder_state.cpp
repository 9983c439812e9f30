/*
 * Keeps the place that filtering has reached in one IMAP folder as a small text file of keys and
 * values, and works out from it what the next pass judges. A pass loads the state, combines it
 * with the folder's UIDVALIDITY and UIDNEXT into a range, and afterwards builds a new state from
 * that range and the highest UID it saw, which replaces the saved one. Saved UIDs count only while
 * the UIDVALIDITY is the same. Loading and saving do not take the lock themselves; whoever changes
 * a saved state holds it around both.
 */
#include "core/imap_folder_state.h"

#include "core/config_file.h"
#include "core/localized_text.h"
#include "core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

const char* const ImapStateFileName = "imapstate.cfg";

namespace {

// The whole value has to be decimal digits that fit 32 bits: from_chars takes no sign for an
// unsigned number, and the test of stop refuses a tail, so 12x and 4294967296 both give nullopt. 0
// passes here; the caller refuses it where it has no meaning.
std::optional<std::uint32_t> Number(const ConfigFile& file, const char* key) {
    const std::optional<std::string> value = file.Value(key);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    const char* end = value->data() + value->size();
    const auto [stop, error] = std::from_chars(value->data(), end, number);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

// "4,6:9" as 4, 6, 7, 8, 9; nullopt for anything else, or past MaxJudgedAgain.
std::optional<std::vector<std::uint32_t>> UidList(const std::string& text) {
    std::vector<std::uint32_t> uids;
    std::size_t at = 0;
    while (at < text.size()) {
        // Without a further comma find gives npos, which min turns into the end of the text, so
        // the last piece is cut like the others and the loop then ends.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string piece = text.substr(at, comma - at);
        const std::size_t colon = piece.find(':');
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        const auto parse = [](const std::string& digits, std::uint32_t& value) {
            const char* end = digits.data() + digits.size();
            const auto [stop, error] = std::from_chars(digits.data(), end, value);
            return !digits.empty() && error == std::errc() && stop == end && value != 0;
        };
        // high < low is tested first so that the subtraction cannot wrap. A piece holds high - low
        // + 1 UIDs: with 99998 already held, 5:6 still fits (1 < 2) and 5:7 is refused (2 >= 2),
        // so a huge range is turned down before memory is filled with it.
        if (!parse(piece.substr(0, colon), low) ||
            !parse(colon == std::string::npos ? piece : piece.substr(colon + 1), high) ||
            high < low || high - low >= MaxJudgedAgain - uids.size()) {
            return std::nullopt;
        }
        // Counted in 64 bits: a 32-bit uid would wrap to 0 after 4294967295 and never pass a high
        // of that value.
        for (std::uint64_t uid = low; uid <= high; ++uid) {
            uids.push_back(static_cast<std::uint32_t>(uid));
        }
        at = comma + 1;
    }
    // Pieces may overlap or stand out of order, as in 6:9,4,7; the list leaves here ascending and
    // without duplicates.
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    return uids;
}

// Expects ascending UIDs without duplicates, as only neighbours in the list are joined: 4, 6, 7,
// 8, 9 gives 4,6:9, which UidList reads back as the same list.
std::string UidListText(const std::vector<std::uint32_t>& uids) {
    std::string text;
    for (std::size_t i = 0; i < uids.size();) {
        std::size_t j = i;
        while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1) {
            ++j;
        }
        text += (text.empty() ? "" : ",") + std::to_string(uids[i]);
        if (j > i) {
            text += ":" + std::to_string(uids[j]);
        }
        i = j + 1;
    }
    return text;
}

} // namespace

std::mutex& ImapFolderStateLock() {
    // A local static is built at the first call, even when several threads make it at once. The
    // mutex is not recursive, so a holder must not ask for it again.
    static std::mutex lock;
    return lock;
}

std::string ImapStateAccount(const std::string& userId, const std::string& server,
                             const std::string& folder) {
    return userId + "@" + server + "/" + folder;
}

std::optional<ImapFolderState> LoadImapFolderState(const std::string& path,
                                                   const std::string& account) {
    struct stat st {};
    // Only ENOENT means a first pass. After any other stat error the read below still runs, so
    // that an unreadable file is not taken for a missing one.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        return std::nullopt;
    }
    const ConfigFile file = ConfigFile::Parse(JoinCrLf(ReadTextLines(path)));
    const auto validity = Number(file, "uidvalidity");
    const auto next = Number(file, "uidnext");
    const auto judged = Number(file, "last_judged_uid");
    const auto again = UidList(file.Value("judge_again").value_or(""));
    const auto restored = UidList(file.Value("restored").value_or(""));
    // A missing list key was read as an empty list above, so only a malformed judge_again counts
    // as damage. uidnext and last_judged_uid may be 0, but a UIDVALIDITY of 0 names no folder
    // state.
    if (file.Value("account") != account || !validity || *validity == 0 || !next || !judged ||
        !again) {
        return std::nullopt;
    }
    // A damaged list of restored messages only loses their protection, not the state.
    return ImapFolderState{account, *validity, *next,
                           *judged, *again,    restored.value_or(std::vector<std::uint32_t>{})};
}

void SaveImapFolderState(const std::string& path, const ImapFolderState& state) {
    // Created private first: the atomic write keeps an existing file's mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // With the file already there O_EXCL makes the open fail, which is the usual case and needs no
    // handling.
    if (fd >= 0) {
        ::close(fd);
    }
    WriteFileAtomically(path, JoinCrLf({
                                  "# Where filtering stands in the IMAP folder: messages at or",
                                  "# below last_judged_uid are judged or were there before.",
                                  "account = " + state.account,
                                  "uidvalidity = " + std::to_string(state.uidValidity),
                                  "uidnext = " + std::to_string(state.uidNext),
                                  "last_judged_uid = " + std::to_string(state.lastJudgedUid),
                                  "judge_again = " + UidListText(state.judgeAgain),
                                  "restored = " + UidListText(state.restored),
                              }));
}

ImapJudgedRange MessagesToJudge(const std::optional<ImapFolderState>& saved,
                                const std::string& folder, std::uint32_t uidValidity,
                                std::uint32_t uidNext, bool judgeOldMail) {
    ImapJudgedRange range;
    const auto noted = [&range, &folder](const char* pattern) {
        range.notePattern = pattern;
        range.note = FormatText(pattern, {folder});
    };
    // Comes before the saved state, so the request wins over it. again stays empty because a range
    // from 1 covers those messages already.
    if (judgeOldMail) {
        range.firstUid = 1;
        noted(LocalizedNoop("WindowTexts", "Every message in %1 is judged, as asked"));
        return range;
    }
    // UIDNEXT is not needed here: the saved mark alone says where to go on, so a last judged UID
    // of 41 gives 42.
    if (saved && saved->uidValidity == uidValidity) {
        range.firstUid = saved->lastJudgedUid + 1;
        range.again = saved->judgeAgain;
        return range;
    }
    range.startedOver = saved.has_value();
    if (uidNext == 0) {
        noted(LocalizedNoop("WindowTexts", "The server did not say where new mail in %1 begins "
                                           "(no UIDNEXT); nothing was judged"));
        return range;
    }
    // UIDNEXT is the lowest UID a new message can get: with 120, messages up to 119 are left alone
    // and 120 is the first one judged.
    range.firstUid = uidNext;
    noted(saved ? LocalizedNoop("WindowTexts",
                                "The folder %1 was replaced on the server (its UIDVALIDITY "
                                "changed); filtering starts over with the mail that arrives "
                                "from now on")
                : LocalizedNoop("WindowTexts", "First pass on %1: the mail already there is left "
                                               "alone; mail that arrives from now on is judged"));
    return range;
}

ImapFolderState StateAfterPass(const ImapJudgedRange& range, const std::string& account,
                               std::uint32_t uidValidity, std::uint32_t uidNext,
                               std::uint32_t highestFetched,
                               std::vector<std::uint32_t> judgeAgain) {
    ImapFolderState state;
    state.account = account;
    state.uidValidity = uidValidity;
    state.uidNext = uidNext;
    // The mark never falls behind the range's start. With firstUid 42 and UIDNEXT 50, a highest
    // fetched UID of 47 gives 47, none fetched (0) gives 41, and a stray 60 is cut to 49.
    const std::uint32_t below = range.firstUid == 0 ? 0 : range.firstUid - 1;
    const std::uint32_t judged =
        uidNext == 0 ? highestFetched : std::min(highestFetched, uidNext - 1);
    state.lastJudgedUid = std::max(below, judged);
    // Above the last judged UID they are judged anyway.
    std::erase_if(judgeAgain,
                  [&](std::uint32_t uid) { return uid == 0 || uid > state.lastJudgedUid; });
    // unique drops only adjacent duplicates, and UidListText joins only neighbours, so both rely
    // on this sort.
    std::sort(judgeAgain.begin(), judgeAgain.end());
    judgeAgain.erase(std::unique(judgeAgain.begin(), judgeAgain.end()), judgeAgain.end());
    if (judgeAgain.size() > MaxJudgedAgain) {
        judgeAgain.resize(MaxJudgedAgain);
    }
    state.judgeAgain = std::move(judgeAgain);
    return state;
}
