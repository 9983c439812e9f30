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

} // namespace

std::string ImapStateAccount(const std::string& userId, const std::string& server,
                             const std::string& folder) {
    return userId + "@" + server + "/" + folder;
}

std::optional<ImapFolderState> LoadImapFolderState(const std::string& path,
                                                   const std::string& account) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        return std::nullopt;
    }
    const ConfigFile file = ConfigFile::Parse(JoinCrLf(ReadTextLines(path)));
    const auto validity = Number(file, "uidvalidity");
    const auto next = Number(file, "uidnext");
    const auto judged = Number(file, "last_judged_uid");
    if (file.Value("account") != account || !validity || *validity == 0 || !next || !judged) {
        return std::nullopt;
    }
    return ImapFolderState{account, *validity, *next, *judged};
}

void SaveImapFolderState(const std::string& path, const ImapFolderState& state) {
    // Created private first: the atomic write keeps an existing file's mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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
    if (judgeOldMail) {
        range.firstUid = 1;
        noted(LocalizedNoop("WindowTexts", "Every message in %1 is judged, as asked"));
        return range;
    }
    if (saved && saved->uidValidity == uidValidity) {
        range.firstUid = saved->lastJudgedUid + 1;
        return range;
    }
    range.startedOver = saved.has_value();
    if (uidNext == 0) {
        noted(LocalizedNoop("WindowTexts", "The server did not say where new mail in %1 begins "
                                           "(no UIDNEXT); nothing was judged"));
        return range;
    }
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
                               std::uint32_t highestFetched) {
    ImapFolderState state;
    state.account = account;
    state.uidValidity = uidValidity;
    state.uidNext = uidNext;
    const std::uint32_t below = range.firstUid == 0 ? 0 : range.firstUid - 1;
    state.lastJudgedUid = std::max(below, highestFetched);
    return state;
}
