// The small POP3 server: its dialogue as a conversation (RFC 1939: marks on DELE, removal only
// at QUIT, dot-stuffing), and the server on the loopback address driven by the program's own
// POP3 session, as the demo mailbox runs it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "mail/pop3_server.h"
#include "mail/pop3_session.h"

namespace {

std::vector<ServedMessage> SmallMailbox() {
    return {
        {"uid-a", "From: a@example.org\r\nSubject: first\r\n\r\nline 1\r\nline 2\r\n"},
        {"uid-b", "From: b@example.org\r\nSubject: dots\r\n\r\n.\r\n..two\r\nend\r\n"},
        {"uid-c", "Subject: no body\r\n"},
    };
}

struct Exchange {
    const char* command;
    const char* reply;
};

// Plays commands against a fresh dialogue and compares each reply in full.
void Converse(std::vector<ServedMessage>& mailbox, const std::vector<Exchange>& script,
              const char* name) {
    Pop3ServerDialogue dialogue(mailbox, "demo", "s3cret");
    for (const Exchange& step : script)
        EXPECT_EQ(dialogue.Answer(step.command), step.reply)
            << name << ": reply to '" << step.command << "'";
}

TEST(Pop3ServerDialogue, LoginIsRequiredAndAWrongPasswordEndsTheSession) {
    std::vector<ServedMessage> mailbox = SmallMailbox();
    Converse(mailbox,
             {{"STAT", "-ERR Log in first\r\n"},
              {"PASS s3cret", "-ERR USER first\r\n"},
              {"CAPA", "+OK Capability list follows\r\nUSER\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n"},
              {"USER demo", "+OK\r\n"},
              {"PASS wrong", "-ERR Invalid user name or password\r\n"},
              {"USER demo", "-ERR The session has ended\r\n"},
              {"PASS s3cret", "-ERR The session has ended\r\n"}},
             "wrong password");
    // The right password for another name is refused as well.
    Converse(mailbox,
             {{"user other", "+OK\r\n"}, {"pass s3cret", "-ERR Invalid user name or password\r\n"}},
             "wrong user");
    Converse(mailbox,
             {{"USER demo", "+OK\r\n"}, {"PASS s3cre", "-ERR Invalid user name or password\r\n"}},
             "password prefix");
}

TEST(Pop3ServerDialogue, ListsReadsAndStuffsDots) {
    std::vector<ServedMessage> mailbox = SmallMailbox();
    Converse(
        mailbox,
        {{"USER demo", "+OK\r\n"},
         {"PASS s3cret", "+OK Logged in, 3 messages\r\n"},
         {"STAT", "+OK 3 126\r\n"},
         {"LIST", "+OK 3 messages\r\n1 55\r\n2 53\r\n3 18\r\n.\r\n"},
         {"LIST 2", "+OK 2 53\r\n"},
         {"LIST 4", "-ERR There's no message 4\r\n"},
         {"LIST 0", "-ERR There's no message 0\r\n"},
         {"LIST x", "-ERR Invalid message number\r\n"},
         {"UIDL", "+OK 3 messages\r\n1 uid-a\r\n2 uid-b\r\n3 uid-c\r\n.\r\n"},
         {"uidl 3", "+OK 3 uid-c\r\n"},
         {"TOP 1 0", "+OK\r\nFrom: a@example.org\r\nSubject: first\r\n\r\n.\r\n"},
         {"TOP 1 1", "+OK\r\nFrom: a@example.org\r\nSubject: first\r\n\r\nline 1\r\n.\r\n"},
         {"TOP 2 9",
          "+OK\r\nFrom: b@example.org\r\nSubject: dots\r\n\r\n..\r\n...two\r\nend\r\n.\r\n"},
         {"TOP 3 1", "+OK\r\nSubject: no body\r\n.\r\n"},
         {"TOP 1", "-ERR Usage: TOP message lines\r\n"},
         {"RETR 2",
          "+OK 53 octets\r\nFrom: b@example.org\r\nSubject: dots\r\n\r\n..\r\n...two\r\nend\r\n"
          ".\r\n"},
         {"NOOP", "+OK\r\n"},
         {"XYZZY", "-ERR Unknown command\r\n"}},
        "reading");
}

TEST(Pop3ServerDialogue, DeleteMarksAndOnlyQuitCommits) {
    std::vector<ServedMessage> mailbox = SmallMailbox();
    const std::vector<Exchange> login = {{"USER demo", "+OK\r\n"},
                                         {"PASS s3cret", "+OK Logged in, 3 messages\r\n"}};
    auto with = [&login](std::vector<Exchange> steps) {
        steps.insert(steps.begin(), login.begin(), login.end());
        return steps;
    };
    // A session that ends without QUIT (the connection dropped) commits nothing.
    Converse(mailbox,
             with({{"DELE 1", "+OK Marked to be deleted\r\n"},
                   {"DELE 1", "-ERR Message 1 is already deleted\r\n"},
                   {"RETR 1", "-ERR Message 1 is already deleted\r\n"},
                   {"STAT", "+OK 2 71\r\n"},
                   {"LIST", "+OK 2 messages\r\n2 53\r\n3 18\r\n.\r\n"}}),
             "marks");
    ASSERT_EQ(mailbox.size(), 3u);
    Converse(mailbox,
             with({{"DELE 1", "+OK Marked to be deleted\r\n"},
                   {"RSET", "+OK 3 messages\r\n"},
                   {"DELE 2", "+OK Marked to be deleted\r\n"},
                   {"QUIT", "+OK Bye\r\n"},
                   {"STAT", "-ERR The session has ended\r\n"}}),
             "reset, then commit");
    ASSERT_EQ(mailbox.size(), 2u);
    EXPECT_EQ(mailbox[0].uniqueId, "uid-a");
    EXPECT_EQ(mailbox[1].uniqueId, "uid-c");
    // The next session numbers what is left afresh.
    Converse(mailbox,
             {{"USER demo", "+OK\r\n"},
              {"PASS s3cret", "+OK Logged in, 2 messages\r\n"},
              {"UIDL", "+OK 2 messages\r\n1 uid-a\r\n2 uid-c\r\n.\r\n"}},
             "renumbered");
}

TEST(Pop3ServerDialogue, DotStuffing) {
    struct Row {
        const char* name;
        std::string message;
        std::string expected;
    };
    const Row rows[] = {
        {"plain", "a\r\nb\r\n", "a\r\nb\r\n.\r\n"},
        {"a lone dot", "a\r\n.\r\nb\r\n", "a\r\n..\r\nb\r\n.\r\n"},
        {"leading dots", "..x\r\n.y\r\n", "...x\r\n..y\r\n.\r\n"},
        {"dot inside a line", "a.b\r\n", "a.b\r\n.\r\n"},
        {"no line end at the end", "a\r\n.", "a\r\n..\r\n.\r\n"},
        {"lone LF line ends", "a\n.b\n", "a\r\n..b\r\n.\r\n"},
        {"empty message", "", ".\r\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DotStuffed(row.message), row.expected) << row.name;
}

// A raw connection to the server, for what the POP3 session does not show.
class RawClient {
public:
    RawClient(const char* address, std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &to.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool Connected() const { return connected_; }
    void Send(const std::string& text) {
        ASSERT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(text.size()));
    }
    // Everything until a line end, or until the server closes (then what came).
    std::string Line() {
        std::string line;
        char c;
        while (line.find('\n') == std::string::npos && ::recv(fd_, &c, 1, 0) == 1)
            line += c;
        return line;
    }
    // Whether the server closed the connection (reads to the end).
    bool Closed() {
        char buffer[256];
        ssize_t got;
        while ((got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) {
        }
        return got == 0;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

Pop3Account AccountFor(const LoopbackPop3Server& server, const std::string& password) {
    Pop3Account account;
    account.server = "127.0.0.1:" + std::to_string(server.Port());
    account.userId = "demo";
    account.password = password;
    account.connectTimeoutMs = 5000;
    account.receiveTimeoutMs = 30000;
    return account;
}

TEST(LoopbackPop3Server, ServesThePop3SessionAndCommitsAtQuit) {
    LoopbackPop3Server server(SmallMailbox(), "demo", "s3cret");
    {
        Pop3Session session(AccountFor(server, "s3cret"));
        ASSERT_TRUE(session.Open()) << session.FailureReason();
        EXPECT_TRUE(session.Pipelining());
        ASSERT_EQ(session.Listing().size(), 3u);
        EXPECT_EQ(session.Listing()[1], (ListingEntry{2, 53, "uid-b"}));
        const std::vector<HeaderSummary> summaries = session.FetchHeaderSummaries({});
        ASSERT_EQ(summaries.size(), 3u);
        EXPECT_TRUE(summaries[1].headerWhole);
        EXPECT_EQ(summaries[1].decoded.subjectText, "dots");
        std::vector<RetrievedMessage> got;
        session.Retrieve({{2, false}}, [&got](RetrievedMessage&& m) { got.push_back(m); });
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(got[0].complete) << got[0].failure;
        EXPECT_EQ(got[0].content, SmallMailbox()[1].content);
        EXPECT_EQ(session.Delete({1, 3}),
                  (std::vector<DeleteReply>{DeleteReply::Accepted, DeleteReply::Accepted}));
        EXPECT_EQ(server.MessageCount(), 3u) << "DELE only marks";
        EXPECT_EQ(session.Quit(), QuitOutcome::Confirmed);
    }
    EXPECT_EQ(server.MessageCount(), 1u);
    {
        // Marks of a session that is abandoned are not carried out.
        Pop3Session session(AccountFor(server, "s3cret"));
        ASSERT_TRUE(session.Open()) << session.FailureReason();
        EXPECT_EQ(session.Delete({1}), std::vector<DeleteReply>{DeleteReply::Accepted});
        session.Abandon();
    }
    // New mail joins at the next session, not in an open one.
    Pop3Session again(AccountFor(server, "s3cret"));
    ASSERT_TRUE(again.Open()) << again.FailureReason();
    server.Deliver({"uid-new", "Subject: new\r\n\r\nhello\r\n"});
    EXPECT_EQ(server.MessageCount(), 2u);
    ASSERT_EQ(again.Listing().size(), 1u);
    EXPECT_EQ(again.Listing()[0].uniqueId, "uid-b");
    ASSERT_EQ(again.FetchHeaderSummaries({}).size(), 1u);
    EXPECT_EQ(again.Quit(), QuitOutcome::Confirmed);
    Pop3Session later(AccountFor(server, "s3cret"));
    ASSERT_TRUE(later.Open()) << later.FailureReason();
    EXPECT_EQ(later.Listing(), (std::vector<ListingEntry>{{1, 53, "uid-b"}, {2, 23, "uid-new"}}));
}

TEST(LoopbackPop3Server, IsNoWayIn) {
    LoopbackPop3Server server(SmallMailbox(), "demo", "s3cret");
    // A wrong password: refused, and the connection is closed at once.
    Pop3Session guess(AccountFor(server, "guess"));
    EXPECT_FALSE(guess.Open());
    EXPECT_NE(guess.FailureReason().find("Invalid user name or password"), std::string::npos)
        << guess.FailureReason();
    {
        RawClient raw("127.0.0.1", server.Port());
        ASSERT_TRUE(raw.Connected());
        EXPECT_EQ(raw.Line(), "+OK Sealgate demo mailbox ready\r\n");
        raw.Send("USER demo\r\nPASS nope\r\nUSER demo\r\n");
        EXPECT_EQ(raw.Line(), "+OK\r\n");
        EXPECT_EQ(raw.Line(), "-ERR Invalid user name or password\r\n");
        EXPECT_TRUE(raw.Closed()) << "a second guess on the same connection";
    }
    // Only the loopback address 127.0.0.1 is listened on.
    RawClient otherLoopback("127.0.0.2", server.Port());
    EXPECT_FALSE(otherLoopback.Connected());

    // One session at a time: a second connection is refused while one is open.
    RawClient first("127.0.0.1", server.Port());
    ASSERT_TRUE(first.Connected());
    EXPECT_EQ(first.Line(), "+OK Sealgate demo mailbox ready\r\n");
    {
        RawClient second("127.0.0.1", server.Port());
        ASSERT_TRUE(second.Connected()); // the kernel's backlog accepts; the server refuses
        EXPECT_EQ(second.Line(), "-ERR Another session is open; try again later\r\n");
        EXPECT_TRUE(second.Closed());
    }
    first.Send("USER demo\r\nPASS s3cret\r\nSTAT\r\n");
    EXPECT_EQ(first.Line(), "+OK\r\n");
    EXPECT_EQ(first.Line(), "+OK Logged in, 3 messages\r\n");
    EXPECT_EQ(first.Line(), "+OK 3 126\r\n");
    // A command line that never ends is cut off.
    first.Send(std::string(2000, 'A'));
    EXPECT_EQ(first.Line(), "-ERR Command line too long\r\n");
    EXPECT_TRUE(first.Closed());
    EXPECT_EQ(server.MessageCount(), 3u);
}

TEST(LoopbackPop3Server, AnIdleSessionIsClosedAndTheServerEndsWithAnOpenOne) {
    {
        LoopbackPop3Server impatient(SmallMailbox(), "demo", "s3cret", 200);
        RawClient idle("127.0.0.1", impatient.Port());
        ASSERT_TRUE(idle.Connected());
        EXPECT_EQ(idle.Line(), "+OK Sealgate demo mailbox ready\r\n");
        EXPECT_TRUE(idle.Closed());
    }
    // A session left open does not keep the server (and the program) from ending.
    auto server = std::make_unique<LoopbackPop3Server>(SmallMailbox(), "demo", "s3cret");
    RawClient open("127.0.0.1", server->Port());
    ASSERT_TRUE(open.Connected());
    EXPECT_EQ(open.Line(), "+OK Sealgate demo mailbox ready\r\n");
    server.reset();
    EXPECT_TRUE(open.Closed());
}

} // namespace
