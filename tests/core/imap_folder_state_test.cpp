// Which IMAP messages a pass judges, and the state file that carries it from pass to pass.
#include "core/imap_folder_state.h"
#include "core/text_file.h"
#include "fixtures/temp_dir.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

TEST(ImapFolderState, WhichMessagesAreJudged) {
    const ImapFolderState saved{"ann@h/INBOX", 7, 40, 39};
    struct Row {
        const char* name;
        std::optional<ImapFolderState> saved;
        std::uint32_t uidValidity;
        std::uint32_t uidNext;
        bool judgeOldMail;
        std::uint32_t firstUid;
        bool startedOver;
        std::string noteHas;
    };
    const Row rows[] = {
        {"first pass: only mail from now on", std::nullopt, 7, 40, false, 40, false,
         "already there is left alone"},
        {"later pass: above the last judged", saved, 7, 45, false, 40, false, ""},
        {"UIDVALIDITY changed: starts over from UIDNEXT", saved, 8, 3, false, 3, true,
         "UIDVALIDITY changed"},
        {"asked to judge the old mail", saved, 7, 45, true, 1, false, "as asked"},
        {"no UIDNEXT on a first pass: nothing", std::nullopt, 7, 0, false, 0, false, "no UIDNEXT"},
    };
    for (const Row& row : rows) {
        const ImapJudgedRange range =
            MessagesToJudge(row.saved, "INBOX", row.uidValidity, row.uidNext, row.judgeOldMail);
        EXPECT_EQ(row.firstUid, range.firstUid) << row.name;
        EXPECT_EQ(row.startedOver, range.startedOver) << row.name;
        if (row.noteHas.empty()) {
            EXPECT_EQ("", range.note) << row.name;
        } else {
            EXPECT_NE(std::string::npos, range.note.find(row.noteHas))
                << row.name << ": " << range.note;
        }
    }
}

TEST(ImapFolderState, StateAfterPassNeverGoesBack) {
    const ImapJudgedRange from40{40, false, ""};
    EXPECT_EQ(39u, StateAfterPass(from40, "a", 7, 40, 0).lastJudgedUid);  // nothing new
    EXPECT_EQ(52u, StateAfterPass(from40, "a", 7, 50, 52).lastJudgedUid); // arrived meanwhile
    EXPECT_EQ(0u, StateAfterPass(ImapJudgedRange{}, "a", 7, 0, 0).lastJudgedUid);
}

TEST(ImapFolderState, SavedPrivatelyAndReadBackForItsAccountOnly) {
    TempDir dir;
    const std::string path = dir.File("imapstate.cfg");
    EXPECT_EQ(std::nullopt, LoadImapFolderState(path, "ann@h/INBOX"));
    const ImapFolderState state{"ann@h/INBOX", 7, 40, 39};
    SaveImapFolderState(path, state);
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ(state, LoadImapFolderState(path, "ann@h/INBOX"));
    EXPECT_EQ(std::nullopt, LoadImapFolderState(path, "ann@h/Work"));
    WriteFileAtomically(path, "account = ann@h/INBOX\r\nuidvalidity = x\r\n");
    EXPECT_EQ(std::nullopt, LoadImapFolderState(path, "ann@h/INBOX")) << "a damaged file";
}

} // namespace
