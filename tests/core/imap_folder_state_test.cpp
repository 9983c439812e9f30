// Which IMAP messages a pass judges, and the state file that carries it from pass to pass.
#include "core/imap_folder_state.h"
#include "core/text_file.h"
#include "fixtures/temp_dir.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Each row runs against the same folder name, so the starting UID differs through the saved state,
// UIDVALIDITY, UIDNEXT and the wish to judge old mail.
TEST(ImapFolderState, WhichMessagesAreJudged) {
    // In order: account key, UIDVALIDITY 7, UIDNEXT 40 and last judged UID 39.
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
    // A later pass starts at last judged + 1, so 39 gives 40 even though UIDNEXT has grown to 45.
    // After a change of UIDVALIDITY the saved 39 names nothing, and the range starts at the new
    // UIDNEXT, 3, although that is lower. A firstUid of 0 stands for no range at all.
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
        // An empty noteHas demands an empty note. It needs its own branch, because a search for an
        // empty string succeeds in any text.
        if (row.noteHas.empty()) {
            EXPECT_EQ("", range.note) << row.name;
        } else {
            EXPECT_NE(std::string::npos, range.note.find(row.noteHas))
                << row.name << ": " << range.note;
        }
    }
}

TEST(ImapFolderState, MessagesJudgedAgainComeFromTheStateOfTheSameFolderOnly) {
    // The fifth value lists the UIDs at or below 39 that are to be judged once more.
    const ImapFolderState saved{"ann@h/INBOX", 7, 40, 39, {12, 30}};
    EXPECT_EQ((std::vector<std::uint32_t>{12, 30}),
              MessagesToJudge(saved, "INBOX", 7, 45, false).again);
    EXPECT_TRUE(MessagesToJudge(saved, "INBOX", 8, 45, false).again.empty())
        << "UIDs of a replaced folder name other messages";
}

TEST(ImapFolderState, StateAfterPassNeverGoesBack) {
    const ImapJudgedRange from40{40, false, ""};
    // With a highest judged UID of 0 the result falls back to the one before the range: 40 - 1 =
    // 39.
    EXPECT_EQ(39u, StateAfterPass(from40, "a", 7, 40, 0).lastJudgedUid); // nothing new
    EXPECT_EQ(45u, StateAfterPass(from40, "a", 7, 50, 45).lastJudgedUid);
    // Above the UIDNEXT the folder was opened with: mail that came during the pass, or a
    // server's error; judged again rather than taken as the end of the judged mail.
    EXPECT_EQ(49u, StateAfterPass(from40, "a", 7, 50, 4000000000u).lastJudgedUid);
    // A UIDNEXT of 0 sets no upper bound, so 52 stands. With UIDNEXT 50 the highest value accepted
    // is 49.
    EXPECT_EQ(52u, StateAfterPass(from40, "a", 7, 0, 52).lastJudgedUid) << "no UIDNEXT known";
    // With nothing known the result has to stay 0; subtracting one from an unsigned zero would
    // wrap to 4294967295.
    EXPECT_EQ(0u, StateAfterPass(ImapJudgedRange{}, "a", 7, 0, 0).lastJudgedUid);
    // Judged again: in order, once, and only at or below the last judged UID.
    EXPECT_EQ((std::vector<std::uint32_t>{12, 44}),
              StateAfterPass(from40, "a", 7, 50, 45, {44, 12, 0, 44, 47}).judgeAgain);
}

TEST(ImapFolderState, SavedPrivatelyAndReadBackForItsAccountOnly) {
    TempDir dir;
    const std::string path = dir.File("imapstate.cfg");
    EXPECT_EQ(std::nullopt, LoadImapFolderState(path, "ann@h/INBOX"));
    const ImapFolderState state{"ann@h/INBOX", 7, 40, 39};
    SaveImapFolderState(path, state);
    struct stat st {};
    // Fatal on failure, since the mode checked next would otherwise come from the zeroed struct.
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ(state, LoadImapFolderState(path, "ann@h/INBOX"));
    EXPECT_EQ(std::nullopt, LoadImapFolderState(path, "ann@h/Work"));
    // The account line matches, which leaves the unreadable number as the ground for refusing the
    // file.
    WriteFileAtomically(path, "account = ann@h/INBOX\r\nuidvalidity = x\r\n");
    EXPECT_EQ(std::nullopt, LoadImapFolderState(path, "ann@h/INBOX")) << "a damaged file";

    // Neighbouring UIDs are written as a range: 3, 4, 5 become 3:5, and 9 stands alone. Reading
    // has to expand them to the same list.
    const ImapFolderState again{"ann@h/INBOX", 7, 40, 39, {3, 4, 5, 9}};
    SaveImapFolderState(path, again);
    EXPECT_NE(std::string::npos, dir.Read("imapstate.cfg").find("judge_again = 3:5,9"));
    EXPECT_EQ(again, LoadImapFolderState(path, "ann@h/INBOX"));
    // In turn: an end that is no number, a range running backwards, a UID of zero, a range
    // reaching far above the last judged 39, and an empty element. One bad list discards the whole
    // state, including its readable fields.
    for (const char* damaged : {"3:x", "9:3", "0", "1:4000000000", "3,,4"}) {
        WriteFileAtomically(path, std::string("account = ann@h/INBOX\r\nuidvalidity = 7\r\n"
                                              "uidnext = 40\r\nlast_judged_uid = 39\r\n"
                                              "judge_again = ") +
                                      damaged + "\r\n");
        EXPECT_EQ(std::nullopt, LoadImapFolderState(path, "ann@h/INBOX")) << damaged;
    }
}

} // namespace
