// The POP3 session against a real Dovecot on loopback: login, listing, header summaries of
// real messages, and which deletions the server really carries out.
#include "fixtures/dovecot_server.h"
#include "mail/tcpip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs T_Pop3 sessions against one Dovecot server shared by the tests of the suite. A test
// delivers messages, works through a Client, and then reads the mailbox from the server's side, so
// a deletion counts only if the stored messages changed. The mailbox is emptied before each test,
// which keeps the message numbers starting at 1.
class Pop3Dovecot : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<DovecotServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override { server_->ClearMailbox(); }

    static DovecotServer& Server() { return *server_; }

    // A client set up for the server, its trace collected.
    struct Client {
        T_Pop3 pop;
        std::vector<std::string> trace;
        // The trace callback captures this, so a Client has to stay where it was built: a copy
        // would go on writing into the trace of the first object.
        Client() {
            pop.Hostname = "127.0.0.1";
            pop.PortNumber = Server().Port();
            pop.UserName = Server().User();
            pop.Password = Server().Password();
            pop.ReceiveTimeoutMs = 10000;
            pop.OnTrace = [this](const std::string& text, TTraceLevel) { trace.push_back(text); };
        }
        bool TraceMentions(const std::string& what) const {
            for (const auto& t : trace) {
                if (t.find(what) != std::string::npos) {
                    return true;
                }
            }
            return false;
        }
    };

    // Delivers n simple messages and returns their texts as stored.
    static std::vector<std::string> DeliverSome(int n) {
        // The bodies are 7, 14 and 21 octets long for three messages, so the stored sizes differ
        // and a size listed under the wrong number is noticed.
        for (int i = 1; i <= n; ++i) {
            Server().Deliver(DovecotServer::MakeMessage(
                "sender" + std::to_string(i) + "@example.com", "ann@example.com",
                "message " + std::to_string(i), std::string(static_cast<std::size_t>(i) * 7, 'b')));
        }
        return Server().Messages();
    }

private:
    static std::unique_ptr<DovecotServer> server_;
};

std::unique_ptr<DovecotServer> Pop3Dovecot::server_;

// Builds the expected summary: sender part, list part and subject, parted by the BEL character.
// Each address in a part brings its own leading blank, so " a", " b" and "hi" give " a", BEL, "
// b", BEL, "hi".
std::string Line(const std::string& from, const std::string& list, const std::string& subject) {
    return from + '\a' + list + '\a' + subject;
}

TEST_F(Pop3Dovecot, LoginAndListing) {
    const auto stored = DeliverSome(3);
    Client c;
    c.pop.OpenSession();
    ASSERT_TRUE(c.pop.Connected);
    ASSERT_EQ(3u, c.pop.MessageTable.size());
    // Message numbers count from 1 and the table from 0, so entry i belongs to message i + 1.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<std::int32_t>(i + 1), c.pop.MessageTable[i].MessageNumber);
        EXPECT_EQ(static_cast<std::int32_t>(stored[i].size()), c.pop.MessageTable[i].MessageSize);
    }
    c.pop.CloseSession();
    EXPECT_FALSE(c.pop.Connected);
    EXPECT_TRUE(c.pop.MessageTable.empty());
    EXPECT_FALSE(c.TraceMentions(Server().Password()));
    // The masked line proves that the login was traced at all; without it, the missing password
    // above would prove nothing.
    EXPECT_TRUE(c.TraceMentions("PASS *****"));
    EXPECT_EQ(3u, Server().MessageCount());
}

TEST_F(Pop3Dovecot, HeaderSummariesOfRealMessages) {
    // The folded Cc puts its second address behind a tab, and that tab survives into the expected
    // list part below.
    Server().Deliver(DovecotServer::MakeMessage(
        "ann@example.com", "bob@example.com", "Hello stamp ABC12", "Body line one\nBody two",
        "Cc: list@lists.example.org,\n\tother@example.net\nReply-To: reply@example.com\n"));
    Server().Deliver(DovecotServer::MakeMessage("x@spam.example", "ann@example.com", "", "Buy now",
                                                "Sender: bulk@spam.example\n"));
    Server().Deliver(DovecotServer::MakeMessage(
        "carl@example.com", "a@x.org,\n b@x.org,\n c@x.org", "header subject",
        "Subject: from the body\nSubject: second body line"));
    Client c;
    c.pop.OpenSession();
    ASSERT_TRUE(c.pop.Connected);
    c.pop.FetchHeaderLines();
    const std::vector<std::string> expected = {
        Line(" ann@example.com reply@example.com",
             " bob@example.com list@lists.example.org, \tother@example.net", "Hello stamp ABC12"),
        Line(" x@spam.example", " ann@example.com bulk@spam.example", "<no subject>"),
        // TOP n 1 brings one body line only: the first body Subject line wins, not the second.
        Line(" carl@example.com", " a@x.org,  b@x.org,  c@x.org", "from the body"),
    };
    EXPECT_EQ(expected, c.pop.HeaderLines);
    EXPECT_EQ((std::vector<bool>{true, true, true}), c.pop.HeaderLineWhole);
    EXPECT_TRUE(c.pop.Connected);
    std::vector<std::string> tops;
    for (const auto& t : c.trace) {
        // The summaries stand in listing order, but the TOP commands run from the highest number
        // down.
        if (t.rfind("TOP ", 0) == 0) {
            tops.push_back(t);
        }
    }
    EXPECT_EQ((std::vector<std::string>{"TOP 3 1", "TOP 2 1", "TOP 1 1"}), tops);
    c.pop.CloseSession();
    EXPECT_EQ(3u, Server().MessageCount());
}

TEST_F(Pop3Dovecot, DeletionTakesEffectOnlyAtQuit) {
    const auto stored = DeliverSome(3);
    Client c;
    c.pop.OpenSession();
    ASSERT_TRUE(c.pop.Connected);
    EXPECT_TRUE(c.pop.DeleteMessage(2));
    EXPECT_TRUE(c.pop.Connected);
    // While the session is open the server still holds all three messages. POP3 only marks a
    // message on DELE and removes it when QUIT is accepted.
    EXPECT_EQ(3u, Server().MessageCount());
    c.pop.CloseSession();
    EXPECT_EQ((std::vector<std::string>{stored[0], stored[2]}), Server().Messages());
}

TEST_F(Pop3Dovecot, ADroppedConnectionDeletesNothing) {
    const auto stored = DeliverSome(3);
    {
        Client c;
        c.pop.OpenSession();
        EXPECT_TRUE(c.pop.DeleteMessage(1));
        EXPECT_TRUE(c.pop.DeleteMessage(2));
        c.pop.T_TcpIp::CloseConnection(); // the socket goes without QUIT
    }
    // Messages 1 and 2 were marked, but without a QUIT the server drops the marks.
    EXPECT_EQ(stored, Server().Messages());
}

TEST_F(Pop3Dovecot, ARefusedDeletionLosesTheWholeSession) {
    const auto stored = DeliverSome(3);
    Client c;
    c.pop.OpenSession();
    EXPECT_TRUE(c.pop.DeleteMessage(1));
    EXPECT_TRUE(c.pop.DeleteMessage(2));
    EXPECT_TRUE(c.pop.DeleteMessage(99)); // no such message: refused
    // DeleteMessage returned true even for the refused number, so its result does not show the
    // refusal. The lost connection does.
    EXPECT_FALSE(c.pop.Connected);
    c.pop.CloseSession();
    // A QUIT here would make the server carry out the deletions of 1 and 2. CloseSession must not
    // send one after a refusal, and so the mailbox stays as it was.
    EXPECT_FALSE(c.TraceMentions("QUIT"));
    EXPECT_EQ(stored, Server().Messages());
}

// A failed login makes Dovecot slow down later logins from the same address, so this one
// has a server of its own.
TEST(Pop3DovecotLogin, WrongPasswordChangesNothing) {
    DovecotServer server;
    server.Deliver(DovecotServer::MakeMessage("a@example.com", "ann@example.com", "one"));
    server.Deliver(DovecotServer::MakeMessage("b@example.com", "ann@example.com", "two"));
    const auto stored = server.Messages();
    T_Pop3 pop;
    std::vector<std::string> trace;
    pop.OnTrace = [&](const std::string& text, TTraceLevel) { trace.push_back(text); };
    pop.Hostname = "127.0.0.1";
    pop.PortNumber = server.Port();
    pop.UserName = server.User();
    pop.Password = "not-the-password";
    pop.OpenSession();
    EXPECT_FALSE(pop.Connected);
    EXPECT_TRUE(pop.MessageTable.empty());
    pop.CloseSession();
    for (const auto& t : trace) {
        EXPECT_EQ(std::string::npos, t.find("not-the-password")) << t;
        // No QUIT follows the failed login, although CloseSession was called.
        EXPECT_NE("QUIT", t);
    }
    EXPECT_EQ(stored, server.Messages());
}

TEST_F(Pop3Dovecot, RelogInWithTheSameMailboxDeletes) {
    const auto stored = DeliverSome(3);
    Client c;
    c.pop.OpenSession();
    c.pop.FetchHeaderLines();
    EXPECT_TRUE(c.pop.DeleteMessage(1));  // lost with the connection below
    EXPECT_TRUE(c.pop.DeleteMessage(99)); // refused
    EXPECT_FALSE(c.pop.Connected);
    // With the session gone, DeleteMessage signs in again by itself and compares the listing
    // before it deletes.
    EXPECT_TRUE(c.pop.DeleteMessage(3)); // a fresh login, same listing
    EXPECT_TRUE(c.pop.Connected);
    c.pop.CloseSession();
    // Only message 3 is missing. The mark on message 1 belonged to the first session and was not
    // repeated in the second.
    EXPECT_EQ((std::vector<std::string>{stored[0], stored[1]}), Server().Messages());
}

TEST_F(Pop3Dovecot, RelogInWithAnotherMailboxDeletesNothing) {
    const auto stored = DeliverSome(3);
    Client c;
    c.pop.OpenSession();
    c.pop.FetchHeaderLines();
    EXPECT_TRUE(c.pop.DeleteMessage(99)); // refused; the socket stays held
    EXPECT_FALSE(c.pop.Connected);
    {
        // Another program removes message 1 meanwhile.
        Client other;
        // This login succeeds while the first client still holds its socket, so the refused
        // session no longer keeps the mailbox locked.
        other.pop.OpenSession();
        ASSERT_TRUE(other.pop.Connected);
        EXPECT_TRUE(other.pop.DeleteMessage(1));
        other.pop.CloseSession();
    }
    ASSERT_EQ(2u, Server().MessageCount());
    // Position 2 would now name the message that was 3.
    EXPECT_FALSE(c.pop.DeleteMessage(2));
    // The new login worked, so the client is connected. It was the changed listing, two messages
    // instead of three, that made the deletion fail.
    EXPECT_TRUE(c.pop.Connected);
    // The refusal lasts: being connected again does not make the old numbers valid.
    EXPECT_FALSE(c.pop.DeleteMessage(3));
    c.pop.CloseSession();
    // Only the other program's deletion shows. stored[0] was message 1, and neither attempt by the
    // first client removed anything.
    EXPECT_EQ((std::vector<std::string>{stored[1], stored[2]}), Server().Messages());
}

TEST_F(Pop3Dovecot, RefusedTopForAMissingMessage) {
    DeliverSome(1);
    Client c;
    c.pop.OpenSession();
    // A stale record in front of the listing: its TOP is refused by the server.
    t_reply stale;
    // The table becomes 99, 1. Fetching runs from the back, so message 1 is summarised before the
    // refusal of 99 ends the session. The refused entry keeps its bare number as text and is
    // flagged as not whole.
    stale.MessageNumber = 99;
    c.pop.MessageTable.insert(c.pop.MessageTable.begin(), stale);
    c.pop.FetchHeaderLines();
    ASSERT_EQ(2u, c.pop.HeaderLines.size());
    EXPECT_EQ("99", c.pop.HeaderLines[0]);
    EXPECT_EQ(Line(" sender1@example.com", " ann@example.com", "message 1"), c.pop.HeaderLines[1]);
    EXPECT_EQ((std::vector<bool>{false, true}), c.pop.HeaderLineWhole);
    EXPECT_FALSE(c.pop.Connected);
    c.pop.CloseSession();
}

} // namespace
