// The record of what Normal passes moved into the reject folder: that it names the very
// message the server now holds there, stays private and bounded, survives hostile header
// texts, and says when a message cannot be found again by its UID.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/filter_pass.h"
#include "core/imap_folder_state.h"
#include "core/imap_mailbox.h"
#include "core/imap_moves.h"
#include "core/pop3_session_factory.h"
#include "core/text_file.h"
#include "fixtures/dovecot_server.h"
#include "fixtures/imap_peer.h"
#include "fixtures/temp_dir.h"
#include "mail/imap_session.h"

namespace {

// Builds the input for a pass that may change the mailbox. One sender is on the list, so mail from
// other addresses is what the tests expect to find in the reject folder. State and move record
// both land in dataDir.
PassInput NormalImapInput(const std::string& server, const std::string& user,
                          const std::string& password, const std::string& dataDir) {
    PassInput input;
    input.account.server = server;
    input.account.security = Security::None;
    input.account.userId = user;
    input.account.password = password;
    input.account.receiveTimeoutMs = 10000;
    input.protocol = MailProtocol::Imap;
    input.senders.Insert("friend@example.com");
    input.readOnly = false;
    input.keepDeleted.days = 0;
    input.dataDir = dataDir;
    return input;
}

// Opens a new session for each call, so two calls act like two separate runs: what the second
// knows of the first comes from the files in dataDir and from the server.
PassResult Pass(const PassInput& input) {
    const auto session = MakeMailboxSession(input);
    return RunFilterPass(input, *session, {});
}

TEST(ImapMoves, ANormalPassRecordsWhereTheServerPutTheMovedMessage) {
    DovecotOptions options;
    options.imap = true;
    DovecotServer server(options);
    TempDir dir;
    const std::string address = "127.0.0.1:" + std::to_string(server.ImapPort());
    const PassInput input = NormalImapInput(address, server.User(), server.Password(), dir.Path());
    server.Deliver(DovecotServer::MakeMessage("friend@example.com", "ann@example.com", "old"));
    Pass(input); // the first pass only notes where new mail begins
    // The subject holds an encoded word and the message brings its own Message-ID, so the record
    // can be checked for decoded text and for an exact identifier.
    server.Deliver(DovecotServer::MakeMessage("spam@bulk.example", "ann@example.com",
                                              "Cheap =?UTF-8?Q?w=C3=A4tches?=", "Buy",
                                              "Message-ID: <offer-1@bulk.example>\r\n"));
    // A listed sender in the same pass; the single record expected below shows that kept mail is
    // not entered.
    server.Deliver(DovecotServer::MakeMessage("friend@example.com", "ann@example.com", "hi"));
    const PassResult result = Pass(input);
    ASSERT_EQ(PassOutcome::Filtered, result.outcome) << result.errorText << result.failureReason;

    const std::string path = dir.File(ImapMovesFileName);
    const std::vector<ImapMove> moves = LoadImapMoves(path);
    // Fatal, because the next line takes the first element.
    ASSERT_EQ(1u, moves.size());
    const ImapMove& move = moves[0];
    EXPECT_EQ("INBOX", move.folder);
    EXPECT_EQ("Junk", move.rejectFolder);
    EXPECT_EQ(ImapStateAccount(server.User(), address, "INBOX"), move.account);
    EXPECT_EQ("spam@bulk.example", move.from);
    // The record holds the decoded subject: =C3=A4 in the header has become the two UTF-8 bytes C3
    // A4.
    EXPECT_EQ("Cheap w\xC3\xA4tches", move.subject);
    EXPECT_EQ("<offer-1@bulk.example>", move.messageId);
    EXPECT_EQ("Tue, 22 Dec 2026 10:00:00 +0000", move.date);
    EXPECT_GT(move.size, 0);
    // The time comes from the clock, so its length is checked instead: ten characters of date, a
    // T, eight of time and a Z make 20.
    EXPECT_EQ(20u, move.movedAt.size()) << move.movedAt;
    ASSERT_TRUE(move.Restorable());

    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);

    // The UIDVALIDITY and UID recorded are the message's in the junk folder.
    ImapAccount account;
    account.server = address;
    account.security = Security::None;
    account.userId = server.User();
    account.password = server.Password();
    ImapSession session(account);
    ASSERT_TRUE(session.Open());
    ASSERT_TRUE(session.OpenFolder("Junk", true));
    // A UID has meaning only together with its UIDVALIDITY, so this is compared before the
    // recorded UID is used to fetch.
    EXPECT_EQ(move.rejectValidity, session.Folder().uidValidity);
    std::vector<ImapRetrievedMessage> fetched;
    // The callback moves each message into the local vector, which keeps the content available
    // after Retrieve returns.
    session.Retrieve(move.rejectValidity, {{move.rejectUid, true, 0}},
                     [&fetched](ImapRetrievedMessage&& m) { fetched.push_back(std::move(m)); });
    ASSERT_EQ(1u, fetched.size());
    ASSERT_TRUE(fetched[0].complete) << fetched[0].failure;
    // The digest stored with the move equals one computed from the message now in Junk, so a later
    // restore can use it to tell whether the UID still names the same message.
    EXPECT_EQ(move.headerDigest, ImapHeaderDigest(fetched[0].content));
    EXPECT_NE(std::string::npos, fetched[0].content.find("<offer-1@bulk.example>"));
    session.Logout();
}

TEST(ImapMoves, WithoutCopyUidTheMoveIsRecordedAsNotRestorable) {
    // The peer answers MOVE with no COPYUID, as a server without UIDPLUS does; a COPYUID
    // that does not pair its UIDs up is not believed either.
    for (const bool bogusCode : {false, true}) {
        SCOPED_TRACE(bogusCode ? "a COPYUID that does not pair up" : "no COPYUID");
        ImapPeerFolders folders;
        folders["INBOX"].uidValidity = 7;
        folders["INBOX"].Add("From: spam@bulk.example\r\nSubject: offer\r\n"
                             "Message-ID: <m2@bulk.example>\r\n\r\nBuy\r\n");
        folders["Junk"].junk = true;
        std::vector<ImapPeerFault> faults;
        if (bogusCode) {
            // The source set 1:3 holds three UIDs and the destination set just one, 5, so no
            // source can be matched to its destination. The outcome has to be the same as with no
            // code at all.
            faults.push_back(
                {"UID MOVE", 1, ImapPeerFault::Kind::Before, "* OK [COPYUID 9 1:3 5] moved", {}});
        }
        ImapPeer peer(folders, faults);
        TempDir dir;
        PassInput input = NormalImapInput("127.0.0.1:" + std::to_string(peer.Port()),
                                          ImapPeer::User, ImapPeer::Password, dir.Path());
        // The message is in the folder before the first pass. Without this setting that pass would
        // start at UIDNEXT and move nothing.
        input.judgeOldImapMail = true;
        const PassResult result = Pass(input);
        ASSERT_EQ(PassOutcome::Filtered, result.outcome) << result.errorText;
        // The move itself succeeded; what is missing is the knowledge of where the message landed.
        ASSERT_EQ(1u, peer.Folders().at("Junk").messages.size());

        const std::vector<ImapMove> moves = LoadImapMoves(dir.File(ImapMovesFileName));
        ASSERT_EQ(1u, moves.size());
        EXPECT_FALSE(moves[0].Restorable());
        // Zero marks an unknown destination, which works because IMAP UIDs start at 1.
        EXPECT_EQ(0u, moves[0].rejectUid);
        EXPECT_EQ(7u, moves[0].folderValidity);
        EXPECT_EQ(1u, moves[0].uid);
        EXPECT_EQ("<m2@bulk.example>", moves[0].messageId);
        // With no destination UID the identifier is built from the source: folder, UIDVALIDITY 7
        // and UID 1. A restorable move is named by its place in the reject folder instead, as in
        // Junk/4.106 further down.
        EXPECT_EQ("INBOX/7.1", moves[0].Id());
    }
}

TEST(ImapMoves, TheFileKeepsHostileTextsWholeAndOnlyTheNewestMoves) {
    TempDir dir;
    const std::string path = dir.File(ImapMovesFileName);
    ImapMove hostile;
    hostile.movedAt = "2026-12-26T04:30:00Z";
    hostile.account = "ann@host/INBOX";
    hostile.folder = "INBOX";
    hostile.folderValidity = 3;
    hostile.uid = 9;
    hostile.rejectFolder = "Junk";
    hostile.rejectValidity = 4;
    hostile.rejectUid = 1;
    hostile.size = 77;
    // A raw tab or line end could pass for a boundary in a file read line by line. The backslash
    // followed by x41 is literal text, and must not come back as the letter A when the escapes are
    // undone.
    hostile.from = "a\tb\\x41\r\nforged\tline";
    hostile.subject = std::string(3000, 's');
    RecordImapMoves(path, {hostile});
    std::vector<ImapMove> back = LoadImapMoves(path);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(hostile.from, back[0].from) << "tabs, backslashes and line ends survive";
    EXPECT_EQ(1000u, back[0].subject.size()) << "a long text is cut";
    // The cut has been checked, so the full subject is put back and one comparison can cover the
    // remaining fields.
    back[0].subject = hostile.subject;
    EXPECT_EQ(hostile, back[0]);

    // A damaged line is left out; the others stay.
    std::string text = JoinCrLf(ReadTextLines(path)) + "garbage\tline\r\n";
    // Written past RecordImapMoves, since the line has to be one that the recording code would not
    // produce.
    dir.Write(ImapMovesFileName, text);
    EXPECT_EQ(1u, LoadImapMoves(path).size());

    // One record is already on file and MaxImapMoves + 5 are added, six too many. The first record
    // and UIDs 101 to 105 have to go, which leaves 106 as the oldest.
    std::vector<ImapMove> many;
    for (std::uint32_t uid = 1; uid <= MaxImapMoves + 5; ++uid) {
        ImapMove move = hostile;
        // Distinct UIDs give the moves distinct identifiers and make their order visible when they
        // are read back.
        move.rejectUid = 100 + uid;
        many.push_back(move);
    }
    RecordImapMoves(path, many);
    back = LoadImapMoves(path);
    // Fatal, since front and back may not be called on an empty vector.
    ASSERT_EQ(MaxImapMoves, back.size());
    EXPECT_EQ(106u, back.front().rejectUid) << "the oldest are dropped";
    EXPECT_EQ(100u + MaxImapMoves + 5, back.back().rejectUid);

    // The identifier is reject folder, reject UIDVALIDITY 4 and reject UID 106, which names the
    // oldest record left. Removing it brings 107 to the front and leaves the order of the others
    // alone.
    ForgetImapMove(path, "Junk/4.106");
    back = LoadImapMoves(path);
    EXPECT_EQ(MaxImapMoves - 1, back.size());
    EXPECT_EQ(107u, back.front().rejectUid);
}

} // namespace
