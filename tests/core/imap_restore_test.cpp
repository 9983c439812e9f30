// Restore of a message a pass moved into the reject folder: against Dovecot, exactly that
// message comes back and the next pass leaves it there; a reject folder made anew refuses
// the restore and nothing is touched; a server without MOVE or UIDPLUS gets a copy and a
// flag, never a plain EXPUNGE, and the user is told what is left to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/filter_pass.h"
#include "core/imap_folder_state.h"
#include "core/imap_moves.h"
#include "core/imap_restore.h"
#include "core/pop3_session_factory.h"
#include "fixtures/dovecot_server.h"
#include "fixtures/imap_peer.h"
#include "fixtures/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// Joins a Dovecot server of its own with a data directory, so that passes and restores in one test
// work on the same mailbox and the same files.
struct Rig {
    DovecotServer server;
    TempDir dir;
    std::string address;

    // Members are initialised in the order of their declaration. The server has to stay declared
    // before the address, which asks it for its port.
    Rig() : server(Options()), address("127.0.0.1:" + std::to_string(server.ImapPort())) {}
    static DovecotOptions Options() {
        DovecotOptions options;
        options.imap = true;
        return options;
    }
    // A new session is made for each pass, so what one pass hands to the next lies in the
    // directory and on the server.
    PassResult Pass() const {
        PassInput input;
        input.account.server = address;
        input.account.security = Security::None;
        input.account.userId = server.User();
        input.account.password = server.Password();
        input.account.receiveTimeoutMs = 10000;
        input.protocol = MailProtocol::Imap;
        // The one listed sender; the tests use other addresses for mail that should be moved.
        input.senders.Insert("friend@example.com");
        input.readOnly = false;
        input.keepDeleted.days = 0;
        input.dataDir = dir.Path();
        const auto session = MakeMailboxSession(input);
        return RunFilterPass(input, *session, {});
    }
    ImapAccount Account() const {
        ImapAccount account;
        account.server = address;
        account.security = Security::None;
        account.userId = server.User();
        account.password = server.Password();
        account.receiveTimeoutMs = 10000;
        return account;
    }
    // Names the files that Pass writes through dataDir. A restore therefore updates the state that
    // the next pass reads and the record the move came from.
    ImapRestorePaths Paths() const {
        return {dir.File(ImapStateFileName), dir.File(ImapMovesFileName)};
    }
    void Deliver(const std::string& from, const std::string& subject,
                 const std::string& folder = "") {
        server.Deliver(DovecotServer::MakeMessage(from, "ann@example.com", subject), folder);
    }
    // Returns the subjects sorted, so comparisons do not depend on the order in which the server
    // lists messages. An empty folder name means the inbox, as in Deliver.
    Lines Subjects(const std::string& folder) const {
        Lines out;
        for (const std::string& text : server.Messages(folder)) {
            // The leading line feed ties the match to the start of a line. Each message needs a
            // Subject below its first header line, since the result is used without a test for
            // npos.
            const std::size_t at = text.find("\nSubject: ");
            // The search text is ten characters long, a line feed and nine for the field name,
            // colon and space. The subject runs from there to the next CR or LF.
            out.push_back(text.substr(at + 10, text.find_first_of("\r\n", at + 10) - at - 10));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // A first pass, then one that moves "offer" (and keeps "letter").
    ImapMove MoveOffer() {
        // Mail present before the first pass is not judged; that pass sets the starting point, and
        // the two messages after it are the ones the second pass looks at.
        Deliver("friend@example.com", "archive");
        Pass();
        Deliver("spam@bulk.example", "offer");
        Deliver("friend@example.com", "letter");
        Pass();
        const std::vector<ImapMove> moves = LoadImapMoves(dir.File(ImapMovesFileName));
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // move. With no record an empty move goes back, and the caller's check of Restorable ends
        // the test.
        EXPECT_EQ(1u, moves.size());
        const Lines junk = Subjects("Junk");
        EXPECT_NE(junk.end(), std::find(junk.begin(), junk.end(), "offer"));
        return moves.empty() ? ImapMove{} : moves[0];
    }
};

TEST(ImapRestore, ExactlyTheMovedMessageComesBackAndTheNextPassLeavesItThere) {
    Rig rig;
    // It has the same sender as the message to restore, so picking by sender would bring back the
    // wrong one.
    rig.Deliver("spam@bulk.example", "other offer", "Junk"); // the user's own junk stays
    const ImapMove move = rig.MoveOffer();
    ASSERT_TRUE(move.Restorable());

    const ImapRestoreResult result = RestoreImapMove(rig.Account(), move, rig.Paths());
    EXPECT_TRUE(result.restored) << result.message;
    EXPECT_EQ("", result.message);
    EXPECT_EQ((Lines{"archive", "letter", "offer"}), rig.Subjects(""));
    EXPECT_EQ((Lines{"other offer"}), rig.Subjects("Junk"));
    EXPECT_TRUE(LoadImapMoves(rig.dir.File(ImapMovesFileName)).empty())
        << "the record of a restored move is dropped";

    // The next pass does not judge it again, but still judges what comes after it.
    rig.Deliver("spam@bulk.example", "second offer");
    const PassResult next = rig.Pass();
    EXPECT_EQ(PassOutcome::Filtered, next.outcome) << next.errorText << next.failureReason;
    // The restored message has a new UID in INBOX, above the last one judged. A count of 1, for
    // the second offer alone, shows that the restore noted that UID as judged.
    EXPECT_EQ(1u, next.messageCount);
    EXPECT_EQ((Lines{"archive", "letter", "offer"}), rig.Subjects(""));
    EXPECT_EQ((Lines{"other offer", "second offer"}), rig.Subjects("Junk"));
    const PassResult after = rig.Pass();
    // Nothing new has come since, and the restored message is not picked up late either.
    EXPECT_EQ(0u, after.messageCount);
    EXPECT_EQ((Lines{"archive", "letter", "offer"}), rig.Subjects(""));

    // A second Restore of the same record finds the message gone and changes nothing.
    const ImapRestoreResult again = RestoreImapMove(rig.Account(), move, rig.Paths());
    EXPECT_FALSE(again.restored);
    // The caller still holds the old record although its entry in the file is gone, so the refusal
    // has to come from looking at the folder on the server.
    EXPECT_NE(std::string::npos, again.message.find("no longer in Junk")) << again.message;
    EXPECT_EQ((Lines{"other offer", "second offer"}), rig.Subjects("Junk"));
}

TEST(ImapRestore, AJunkFolderMadeAnewRefusesTheRestoreAndTouchesNothing) {
    Rig rig;
    const ImapMove move = rig.MoveOffer();
    ASSERT_TRUE(move.Restorable());
    // Made anew: the recorded UID now names another message.
    rig.server.RemoveFolder("Junk");
    // Delivery creates the folder again under a new UIDVALIDITY. This is the value that gives the
    // change away, as the UID alone would still find a message.
    rig.Deliver("someone@example.org", "not the offer", "Junk");

    const ImapRestoreResult result = RestoreImapMove(rig.Account(), move, rig.Paths());
    EXPECT_FALSE(result.restored);
    EXPECT_NE(std::string::npos, result.message.find("UIDVALIDITY changed")) << result.message;
    EXPECT_NE(std::string::npos, result.message.find("Nothing was changed")) << result.message;
    EXPECT_EQ((Lines{"archive", "letter"}), rig.Subjects(""));
    EXPECT_EQ((Lines{"not the offer"}), rig.Subjects("Junk"));
    // One empty string stands for one message without flags, which is different from an empty
    // list.
    EXPECT_EQ((Lines{""}), rig.server.MessageFlags("Junk")) << "nothing flagged";
    EXPECT_EQ(1u, LoadImapMoves(rig.dir.File(ImapMovesFileName)).size()) << "the record stays";
}

TEST(ImapRestore, WithoutMoveOrUidPlusItIsCopiedBackAndFlaggedButNeverExpunged) {
    const std::string offer = "From: spam@bulk.example\r\nSubject: offer\r\n\r\nBuy\r\n";
    ImapPeerFolders folders;
    folders["INBOX"].uidValidity = 7;
    folders["INBOX"].Add("From: friend@example.com\r\nSubject: old\r\n\r\nHi\r\n");
    folders["Junk"].junk = true;
    folders["Junk"].uidValidity = 11;
    // Somebody else's message already marked \Deleted. A plain EXPUNGE removes all messages so
    // marked, and would take this one along with the restored one.
    folders["Junk"].Add("From: x@example.org\r\nSubject: deleted elsewhere\r\n\r\nx\r\n",
                        {"\\Deleted"});
    const std::uint32_t uid = folders["Junk"].Add(offer);
    // The capability list lacks MOVE and UIDPLUS, which leaves copying and flagging as the way
    // back.
    ImapPeer peer(folders, {}, "IMAP4rev1 SPECIAL-USE");
    TempDir dir;
    ImapAccount account;
    account.server = "127.0.0.1:" + std::to_string(peer.Port());
    account.security = Security::None;
    account.userId = ImapPeer::User;
    account.password = ImapPeer::Password;
    // No pass runs here, so the record is filled in by hand. Its UIDVALIDITY, UID and header
    // digest have to agree with what the peer holds in Junk, or the restore would refuse the
    // message.
    ImapMove move;
    move.account = ImapStateAccount(ImapPeer::User, account.server, "INBOX");
    move.folder = "INBOX";
    move.folderValidity = 7;
    move.uid = 5;
    move.rejectFolder = "Junk";
    move.rejectValidity = 11;
    move.rejectUid = uid;
    move.headerDigest = ImapHeaderDigest(offer);

    const ImapRestoreResult result =
        RestoreImapMove(account, move, {dir.File(ImapStateFileName), dir.File(ImapMovesFileName)});
    // A copy is back in INBOX, but the original is still in Junk with a flag. That counts as not
    // restored, and the message has to explain the rest.
    EXPECT_FALSE(result.restored);
    EXPECT_NE(std::string::npos, result.message.find("copied back into INBOX")) << result.message;
    // Without UIDPLUS the server does not report the UID of the copy, so it cannot be noted as
    // already judged.
    EXPECT_NE(std::string::npos, result.message.find("may judge it again")) << result.message;
    const ImapPeerFolders now = peer.Folders();
    ASSERT_EQ(2u, now.at("INBOX").messages.size());
    // The copy comes after the message that was there first, hence index 1.
    EXPECT_EQ(offer, now.at("INBOX").messages[1].content);
    ASSERT_EQ(2u, now.at("Junk").messages.size()) << "nothing was expunged";
    EXPECT_EQ(1u, now.at("Junk").Find(uid)->flags.count("\\Deleted"));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // command begins with that word. CLOSE is included because it also removes messages marked
    // \Deleted.
    for (const std::string& command : peer.Changes()) {
        EXPECT_NE(0u, command.rfind("EXPUNGE", 0)) << command;
        EXPECT_NE(0u, command.rfind("CLOSE", 0)) << command;
    }
    // The order matters as much as the commands: the copy comes first, so a copy that fails does
    // not leave the one existing message marked for deletion.
    EXPECT_EQ((std::vector<std::string>{"UID COPY " + std::to_string(uid) + " \"INBOX\"",
                                        "UID STORE " + std::to_string(uid) +
                                            " +FLAGS.SILENT (\\Deleted)"}),
              peer.Changes());
}

TEST(ImapRestore, AMoveWithoutACopyUidIsNotTriedAndSaysWhere) {
    ImapPeerFolders folders;
    folders["Junk"].junk = true;
    ImapPeer peer(folders);
    TempDir dir;
    ImapAccount account;
    account.server = "127.0.0.1:" + std::to_string(peer.Port());
    account.userId = ImapPeer::User;
    account.password = ImapPeer::Password;
    ImapMove move;
    move.folder = "INBOX";
    move.rejectFolder = "Junk";
    // The source UID is set but no reject UID is, as after a move whose COPYUID was missing. The
    // source UID does not help to find the message in Junk.
    move.uid = 3;
    const ImapRestoreResult result =
        RestoreImapMove(account, move, {dir.File(ImapStateFileName), dir.File(ImapMovesFileName)});
    EXPECT_FALSE(result.restored);
    EXPECT_NE(std::string::npos, result.message.find("Look for it there")) << result.message;
    // The peer is running and would have logged a command, so an empty list shows that the refusal
    // came from the record alone.
    EXPECT_TRUE(peer.Commands().empty()) << "no connection was made";
}

} // namespace

namespace {

// The window asks for a restore only through PrepareImapRestore: a message moved on another
// account, or an account that signs in with OAuth 2.0, is refused before anything connects.
TEST(PrepareImapRestore, RefusesAnotherAccountAndOAuthBeforeConnecting) {
    PassInput imap;
    imap.protocol = MailProtocol::Imap;
    imap.account.userId = "ann";
    // The port and the data directory are not meant to be usable: the checks have to work on the
    // settings and the record alone.
    imap.account.server = "127.0.0.1:1";
    imap.dataDir = "/nonexistent/";
    ImapMove move;
    move.folder = "INBOX";
    move.rejectFolder = "Junk";
    // The key joins user, server and folder, so a change to the user or the server makes it differ
    // from the one built for the current account.
    move.account = ImapStateAccount("ann", "127.0.0.1:1", "INBOX");
    EXPECT_TRUE(PrepareImapRestore(imap, move)) << "this account's move";

    struct Row {
        const char* name;
        PassInput input;
        const char* says;
    };
    // Each variant changes a single setting, so a refusal can be traced to it. In this one user
    // and server still match, which means that the protocol has to be checked as well.
    PassInput pop3 = imap;
    pop3.protocol = MailProtocol::Pop3;
    PassInput otherUser = imap;
    otherUser.account.userId = "bob";
    PassInput otherServer = imap;
    otherServer.account.server = "127.0.0.1:2";
    PassInput oauth = imap;
    oauth.account.signIn = SignIn::OAuth2;
    // The OAuth refusal has to name the reject folder, because the user is left to bring the
    // message back from there by hand.
    const Row rows[] = {
        {"the account is POP3 now", pop3, "another account"},
        {"another user", otherUser, "another account"},
        {"another server", otherServer, "another account"},
        {"an OAuth sign-in", oauth, "from the folder Junk"},
    };
    for (const Row& row : rows) {
        try {
            PrepareImapRestore(row.input, move);
            // Records the failure without ending the loop, so the remaining rows still run. An
            // exception that is not a UserError is not caught here and fails the test.
            ADD_FAILURE() << row.name << ": not refused";
        } catch (const UserError& error) {
            EXPECT_NE(std::string(error.what()).find(row.says), std::string::npos)
                << row.name << ": " << error.what();
        }
    }
}

} // namespace
