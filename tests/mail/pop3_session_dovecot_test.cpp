// The POP3 session against a real Dovecot on loopback: login, listing and unique ids, header
// summaries of real messages, copies, and which deletions the server really carries out,
// pipelined and not.
#include "fixtures/dovecot_server.h"
#include "fixtures/trace_log.h"
#include "mail/mail_errors.h"
#include "mail/pop3_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class Pop3SessionDovecot : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<DovecotServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override { server_->ClearMailbox(); }

    static DovecotServer& Server() { return *server_; }

    static Pop3Account Account(bool pipelining = true) {
        Pop3Account account;
        account.server = "127.0.0.1:" + std::to_string(Server().Port());
        account.userId = Server().User();
        account.password = Server().Password();
        account.receiveTimeoutMs = 10000;
        account.allowPipelining = pipelining;
        return account;
    }

    // A session for the server, its trace collected.
    struct Client : TracedSession<Pop3Session> {
        explicit Client(bool pipelining = true) : TracedSession(Account(pipelining)) {}
    };

    // Delivers n simple messages and returns their texts as stored.
    static std::vector<std::string> DeliverSome(int n) {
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

std::unique_ptr<DovecotServer> Pop3SessionDovecot::server_;

std::string Literal(const HeaderSummary& s) {
    return s.literal.fromText + "|" + s.literal.listText + "|" + s.literal.subjectText;
}

TEST_F(Pop3SessionDovecot, LoginListingAndUniqueIds) {
    const auto stored = DeliverSome(3);
    Client c;
    ASSERT_TRUE(c.session.Open()) << c.session.FailureReason();
    EXPECT_TRUE(c.session.Pipelining()); // Dovecot lists PIPELINING in CAPA
    ASSERT_EQ(3u, c.session.Listing().size());
    EXPECT_TRUE(c.session.HasUniqueIds());
    for (std::size_t i = 0; i < 3; ++i) {
        const ListingEntry& e = c.session.Listing()[i];
        EXPECT_EQ(static_cast<std::int32_t>(i + 1), e.number);
        EXPECT_EQ(static_cast<std::int64_t>(stored[i].size()), e.size);
        EXPECT_FALSE(e.uniqueId.empty());
    }
    EXPECT_NE(c.session.Listing()[0].uniqueId, c.session.Listing()[1].uniqueId);
    const auto ids = c.session.Listing();
    EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit());
    EXPECT_FALSE(c.trace.Mentions(Server().Password()));
    // The server offers SASL PLAIN, which is preferred to USER/PASS.
    EXPECT_EQ((std::vector<std::string>{"CAPA", "AUTH PLAIN *****", "LIST", "UIDL", "QUIT"}),
              c.trace.Commands());
    // The ids stay with their messages from one session to the next.
    Client again;
    ASSERT_TRUE(again.session.Open());
    EXPECT_EQ(ids, again.session.Listing());
    again.session.Quit();
    EXPECT_EQ(3u, Server().MessageCount());
}

TEST_F(Pop3SessionDovecot, HeaderSummariesOfRealMessagesPipelinedAndNot) {
    Server().Deliver(DovecotServer::MakeMessage(
        "ann@example.com", "bob@example.com", "Hello stamp ABC12", "Body line one\nBody two",
        "Cc: list@lists.example.org,\n\tother@example.net\nReply-To: reply@example.com\n"));
    Server().Deliver(DovecotServer::MakeMessage("x@spam.example", "ann@example.com", "", "Buy now",
                                                "Sender: bulk@spam.example\n"));
    Server().Deliver(DovecotServer::MakeMessage(
        "carl@example.com", "a@x.org,\n b@x.org,\n c@x.org", "header subject",
        "Subject: from the body\nSubject: second body line"));
    const std::vector<std::string> expected = {
        "ann@example.com reply@example.com|bob@example.com list@lists.example.org, "
        "\tother@example.net|Hello stamp ABC12",
        "x@spam.example|ann@example.com bulk@spam.example|<no subject>",
        // TOP n 1 brings one body line only: the first body Subject line wins, not the second.
        "carl@example.com|a@x.org,  b@x.org,  c@x.org|from the body",
    };
    for (const bool pipelining : {true, false}) {
        Client c(pipelining);
        ASSERT_TRUE(c.session.Open());
        EXPECT_EQ(pipelining, c.session.Pipelining());
        const auto summaries = c.session.FetchHeaderSummaries({});
        std::vector<std::string> literal;
        for (const HeaderSummary& s : summaries) {
            EXPECT_TRUE(s.headerWhole) << s.number;
            literal.push_back(Literal(s));
        }
        EXPECT_EQ(expected, literal) << (pipelining ? "pipelined" : "one at a time");
        EXPECT_EQ("Hello stamp ABC12", summaries[0].decoded.subjectText);
        EXPECT_TRUE(c.session.Connected());
        std::vector<std::string> tops;
        for (const auto& t : c.trace.Commands()) {
            if (t.rfind("TOP ", 0) == 0) {
                tops.push_back(t);
            }
        }
        EXPECT_EQ((std::vector<std::string>{"TOP 3 1", "TOP 2 1", "TOP 1 1"}), tops);
        c.session.Quit();
    }
    EXPECT_EQ(3u, Server().MessageCount());
}

TEST_F(Pop3SessionDovecot, DeletionTakesEffectOnlyAtQuitPipelinedAndNot) {
    for (const bool pipelining : {true, false}) {
        Server().ClearMailbox();
        const auto stored = DeliverSome(4);
        Client c(pipelining);
        ASSERT_TRUE(c.session.Open());
        EXPECT_EQ((std::vector<DeleteReply>{DeleteReply::Accepted, DeleteReply::Accepted}),
                  c.session.Delete({2, 4}));
        EXPECT_TRUE(c.session.Connected());
        EXPECT_EQ(4u, Server().MessageCount());
        EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit());
        EXPECT_EQ((std::vector<std::string>{stored[0], stored[2]}), Server().Messages())
            << (pipelining ? "pipelined" : "one at a time");
    }
}

TEST_F(Pop3SessionDovecot, AnAbandonedSessionDeletesNothing) {
    const auto stored = DeliverSome(3);
    {
        Client c;
        ASSERT_TRUE(c.session.Open());
        c.session.Delete({1, 2});
        c.session.Abandon(); // the socket goes without QUIT
        EXPECT_EQ(QuitOutcome::NotSent, c.session.Quit());
    }
    EXPECT_EQ(stored, Server().Messages());
}

TEST_F(Pop3SessionDovecot, ARefusedDeletionLosesTheWholeSession) {
    const auto stored = DeliverSome(3);
    Client c;
    ASSERT_TRUE(c.session.Open());
    EXPECT_EQ((std::vector<DeleteReply>{DeleteReply::Accepted, DeleteReply::Accepted,
                                        DeleteReply::Refused}),
              c.session.Delete({1, 2, 99}));
    EXPECT_FALSE(c.session.Connected());
    EXPECT_NE(std::string::npos, c.session.FailureReason().find("-ERR"));
    EXPECT_EQ(QuitOutcome::NotSent, c.session.Quit());
    EXPECT_FALSE(c.trace.Mentions("QUIT"));
    EXPECT_EQ(stored, Server().Messages());
}

TEST_F(Pop3SessionDovecot, ReopenAfterARefusalShowsTheMailboxAsItIsNow) {
    const auto stored = DeliverSome(3);
    Client c;
    ASSERT_TRUE(c.session.Open());
    const auto before = c.session.Listing();
    c.session.Delete({99}); // refused
    ASSERT_FALSE(c.session.Connected());
    {
        // Another program removes message 1 meanwhile.
        Client other;
        ASSERT_TRUE(other.session.Open());
        other.session.Delete({1});
        EXPECT_EQ(QuitOutcome::Confirmed, other.session.Quit());
    }
    ASSERT_TRUE(c.session.Open());
    // Number 2 now names the message that was 3; its id says so.
    ASSERT_EQ(2u, c.session.Listing().size());
    EXPECT_EQ(before[2].uniqueId, c.session.Listing()[1].uniqueId);
    EXPECT_EQ(2, c.session.Listing()[1].number);
    c.session.Delete({2});
    EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit());
    EXPECT_EQ((std::vector<std::string>{stored[1]}), Server().Messages());
}

TEST_F(Pop3SessionDovecot, RetrieveCopiesAndARefusalForAMissingMessage) {
    Server().Deliver(DovecotServer::MakeMessage("a@example.com", "ann@example.com", "one",
                                                "line\n.dotted\nend"));
    Client c;
    ASSERT_TRUE(c.session.Open());
    std::vector<RetrievedMessage> got;
    c.session.Retrieve({{1, false}, {1, true}, {99, true}},
                       [&got](RetrievedMessage&& m) { got.push_back(std::move(m)); });
    ASSERT_EQ(3u, got.size());
    EXPECT_TRUE(got[0].complete);
    EXPECT_EQ(got[0].content, Server().Messages()[0]);
    EXPECT_TRUE(got[1].complete);
    EXPECT_EQ(std::string::npos, got[1].content.find("dotted"));
    EXPECT_FALSE(got[2].complete);
    EXPECT_EQ("-ERR There's no message 99.", got[2].failure);
    EXPECT_FALSE(c.session.Connected());
    EXPECT_EQ(QuitOutcome::NotSent, c.session.Quit());
}

// A failed login makes Dovecot slow down later logins from the same address, so this one
// has a server of its own.
TEST(Pop3SessionDovecotLogin, WrongPasswordQuitsAndChangesNothing) {
    DovecotServer server;
    server.Deliver(DovecotServer::MakeMessage("a@example.com", "ann@example.com", "one"));
    server.Deliver(DovecotServer::MakeMessage("b@example.com", "ann@example.com", "two"));
    const auto stored = server.Messages();
    Pop3Account account;
    account.server = "127.0.0.1:" + std::to_string(server.Port());
    account.userId = server.User();
    account.password = "not-the-password";
    TraceLog trace;
    Pop3Session session(account, trace.Function());
    EXPECT_FALSE(session.Open());
    EXPECT_FALSE(session.Connected());
    EXPECT_TRUE(session.Listing().empty());
    EXPECT_NE(std::string::npos, session.FailureReason().find("-ERR"));
    EXPECT_FALSE(trace.Mentions("not-the-password"));
    // Nothing was marked, so QUIT frees the server's session at once.
    const std::vector<std::string> commands = trace.Commands();
    EXPECT_NE(commands.end(), std::find(commands.begin(), commands.end(), "QUIT"));
    EXPECT_EQ(stored, server.Messages());
}

} // namespace
