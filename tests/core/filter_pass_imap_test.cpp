// The whole filter pass over an IMAP folder of a private Dovecot, through the same pass and
// deletion gate as POP3: which messages are judged from pass to pass, what is moved into
// Junk, and that the archive already in the folder is never touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/filter_pass.h"
#include "core/imap_folder_state.h"
#include "core/imap_mailbox.h"
#include "core/pop3_session_factory.h"
#include "core/text_file.h"
#include "fixtures/dovecot_server.h"
#include "fixtures/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

struct Rig {
    DovecotServer server{[] {
        DovecotOptions options;
        options.imap = true;
        return options;
    }()};
    TempDir dir;

    PassInput Input(bool readOnly) const {
        PassInput input;
        input.account.server = "127.0.0.1:" + std::to_string(server.ImapPort());
        input.account.security = Security::None;
        input.account.userId = server.User();
        input.account.password = server.Password();
        input.account.receiveTimeoutMs = 10000;
        input.protocol = MailProtocol::Imap;
        input.senders.Insert("friend@example.com");
        input.readOnly = readOnly;
        input.keepDeleted.days = 0; // a move keeps the message on the server
        input.dataDir = dir.Path();
        return input;
    }
    PassResult Pass(const PassInput& input) const {
        const auto session = MakeMailboxSession(input);
        return RunFilterPass(input, *session, {});
    }
    void Deliver(const std::string& from, const std::string& subject) {
        server.Deliver(DovecotServer::MakeMessage(from, "ann@example.com", subject));
    }
    Lines Subjects(const std::string& folder) const {
        Lines out;
        for (const std::string& text : server.Messages(folder)) {
            const std::size_t at = text.find("\r\nSubject: ");
            out.push_back(at == std::string::npos
                              ? "<none>"
                              : text.substr(at + 11, text.find('\r', at + 11) - at - 11));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

Lines Report(const PassResult& result) {
    Lines out;
    for (const ReportEntry& e : result.report) {
        out.push_back(ReportLine(e));
    }
    return out;
}

TEST(FilterPassImap, OldMailStaysNewMailIsJudgedAndRejectedMailMovesToJunk) {
    Rig rig;
    rig.Deliver("friend@example.com", "old friend");
    rig.Deliver("spam@bulk.example", "old offer");
    const PassResult first = rig.Pass(rig.Input(false));
    EXPECT_EQ(PassOutcome::Filtered, first.outcome) << first.errorText << first.failureReason;
    EXPECT_EQ(0u, first.messageCount) << "the first pass judges no mail already there";
    EXPECT_EQ("INBOX", first.note.folder);
    EXPECT_NE(std::string::npos, first.note.pattern.find("First pass on %1")) << first.note.pattern;
    EXPECT_EQ((Lines{"old friend", "old offer"}), rig.Subjects(""));

    rig.Deliver("spam@bulk.example", "new offer");
    rig.Deliver("friend@example.com", "new friend");
    const PassResult second = rig.Pass(rig.Input(false));
    EXPECT_EQ(PassOutcome::Filtered, second.outcome) << second.errorText << second.failureReason;
    EXPECT_EQ(2u, second.messageCount);
    EXPECT_EQ((Lines{"*Moved* [spam@bulk.example] [new offer]"}), Report(second));
    EXPECT_EQ((Lines{"new friend", "old friend", "old offer"}), rig.Subjects(""));
    EXPECT_EQ((Lines{"new offer"}), rig.Subjects("Junk"));

    EXPECT_EQ(SessionNote{}, second.note) << "an ordinary pass has nothing to say";
    const PassResult third = rig.Pass(rig.Input(false));
    EXPECT_EQ(0u, third.messageCount) << "judged mail is not judged again";
    EXPECT_EQ((Lines{"new offer"}), rig.Subjects("Junk"));

    const std::string folder = "127.0.0.1:" + std::to_string(rig.server.ImapPort()) + "/INBOX";
    bool named = false;
    int noted = 0;
    for (const std::string& line : ReadTextLines(rig.dir.File("filter.log"))) {
        named = named || line.find(folder) != std::string::npos;
        noted += line.find(" note=First pass on INBOX: the mail already there is left alone") !=
                 std::string::npos;
    }
    EXPECT_TRUE(named) << "filter.log names the folder " << folder;
    EXPECT_EQ(1, noted) << "the first pass's line, and only it, carries the note";
}

TEST(FilterPassImap, ReadOnlyChangesNothingAndNormalLaterMovesWhatItReported) {
    Rig rig;
    rig.Deliver("spam@bulk.example", "archived offer");
    EXPECT_EQ(0u, rig.Pass(rig.Input(true)).messageCount);
    rig.Deliver("spam@bulk.example", "fresh offer");
    rig.Deliver("friend@example.com", "fresh friend");
    for (int pass = 0; pass < 2; ++pass) {
        const PassResult result = rig.Pass(rig.Input(true));
        EXPECT_TRUE(result.readOnly);
        EXPECT_EQ((Lines{"*Reject* [spam@bulk.example] [fresh offer]",
                         "*Accept* [friend@example.com] [fresh friend]"}),
                  Report(result))
            << "pass " << pass;
    }
    EXPECT_TRUE(rig.server.Messages("Junk").empty());
    for (const std::string& flags : rig.server.MessageFlags()) {
        EXPECT_EQ("", flags) << "a read-only pass set a flag";
    }
    const PassResult normal = rig.Pass(rig.Input(false));
    EXPECT_EQ((Lines{"*Moved* [spam@bulk.example] [fresh offer]"}), Report(normal));
    EXPECT_EQ((Lines{"archived offer", "fresh friend"}), rig.Subjects(""));
}

TEST(FilterPassImap, AChangedUidValidityStartsOverAndSaysSo) {
    Rig rig;
    rig.Deliver("spam@bulk.example", "offer one");
    rig.Pass(rig.Input(false));
    const std::string path = rig.dir.File(ImapStateFileName);
    const std::string account = ImapStateAccount(
        rig.server.User(), "127.0.0.1:" + std::to_string(rig.server.ImapPort()), "INBOX");
    std::optional<ImapFolderState> state = LoadImapFolderState(path, account);
    ASSERT_TRUE(state.has_value());
    // As if the folder had been made anew on the server: its UIDs name other mail now.
    state->uidValidity += 1;
    state->lastJudgedUid = 0;
    SaveImapFolderState(path, *state);

    PassInput input = rig.Input(false);
    ImapMailboxSetup setup;
    setup.account.server = input.account.server;
    setup.account.security = Security::None;
    setup.account.userId = input.account.userId;
    setup.account.password = input.account.password;
    setup.readOnly = false;
    setup.statePath = path;
    ImapMailbox mailbox(setup);
    const PassResult result = RunFilterPass(input, mailbox, {});
    EXPECT_EQ(0u, result.messageCount);
    EXPECT_NE(std::string::npos, mailbox.FolderNote().find("UIDVALIDITY changed"))
        << mailbox.FolderNote();
    EXPECT_EQ((Lines{"offer one"}), rig.Subjects(""));
    EXPECT_NE(state->uidValidity, LoadImapFolderState(path, account)->uidValidity);
}

TEST(FilterPassImap, OldMailIsJudgedOnlyWhenAskedAndDeleteKeepsACopy) {
    Rig rig;
    rig.Deliver("spam@bulk.example", "old offer");
    rig.Deliver("friend@example.com", "old friend");
    rig.Pass(rig.Input(false));
    PassInput input = rig.Input(false);
    input.judgeOldImapMail = true;
    input.imap.reject = ImapRejectAction::Delete;
    input.keepDeleted.days = 30;
    const PassResult result = rig.Pass(input);
    EXPECT_EQ(PassOutcome::Filtered, result.outcome) << result.errorText << result.failureReason;
    EXPECT_EQ(2u, result.messageCount);
    EXPECT_EQ((Lines{"*Delete* [spam@bulk.example] [old offer]"}), Report(result));
    ASSERT_EQ(1u, result.report.size());
    EXPECT_FALSE(result.report[0].copyFile.empty()) << "a deleted message keeps a local copy";
    EXPECT_EQ((Lines{"old friend"}), rig.Subjects(""));
    EXPECT_TRUE(rig.server.Messages("Junk").empty());
}

} // namespace
