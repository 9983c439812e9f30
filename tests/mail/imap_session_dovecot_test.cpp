// The IMAP session against a real Dovecot: what a user's server does with the login, the
// folders, the fetch, the moves and IDLE. The maildir on disk tells what really changed.
#include "fixtures/dovecot_server.h"
#include "fixtures/test_certificates.h"
#include "mail/imap_session.h"
#include "mail/mail_errors.h"
#include "mail/pop3_session.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

DovecotOptions ImapOptions() {
    DovecotOptions options;
    options.imap = true;
    return options;
}

ImapAccount AccountFor(const DovecotServer& server, std::uint16_t port,
                       Security security = Security::None) {
    ImapAccount account;
    account.server = server.Address() + ":" + std::to_string(port);
    account.security = security;
    account.userId = server.User();
    account.password = server.Password();
    account.receiveTimeoutMs = 10000;
    return account;
}

std::vector<std::string> Subjects(const std::vector<ImapMessage>& messages) {
    std::vector<std::string> out;
    out.reserve(messages.size());
    for (const ImapMessage& m : messages) {
        out.push_back(std::to_string(m.uid) + " " + m.summary.decoded.subjectText);
    }
    return out;
}

std::string SubjectOf(const std::string& message) {
    const std::size_t at = message.find("Subject: ");
    return at == std::string::npos ? std::string()
                                   : message.substr(at + 9, message.find('\r', at) - at - 9);
}

std::vector<std::string> SubjectsIn(const DovecotServer& server, const std::string& folder) {
    std::vector<std::string> out;
    for (const std::string& m : server.Messages(folder)) {
        out.push_back(SubjectOf(m));
    }
    std::sort(out.begin(), out.end());
    return out;
}

void DeliverNumbered(DovecotServer& server, int count) {
    for (int i = 1; i <= count; ++i) {
        server.Deliver(DovecotServer::MakeMessage("s" + std::to_string(i) + "@example.com",
                                                  "ann@example.com", "m" + std::to_string(i)));
    }
}

TEST(ImapSessionDovecot, ReadsWhatPop3ReadsAndReadOnlyChangesNothing) {
    DovecotServer server(ImapOptions());
    server.Deliver(DovecotServer::MakeMessage("Ann <ann@example.com>", "list@example.com",
                                              "=?UTF-8?Q?gr=C3=BC=C3=9Fe?= ab12"));
    // The body line follows To: directly, so the literal reading takes it into the list text.
    server.Deliver("From: Bea <bea@example.com>\r\nSubject: two\r\nTo: x@example.com\r\n\r\n"
                   " body-list@example.com\r\nsecond line\r\n");
    server.Deliver("From: Carl <carl@example.com>\r\nTo: y@example.com\r\n\r\n");
    const std::vector<std::string> flagsBefore = server.MessageFlags();

    Pop3Account pop3;
    pop3.server = server.Address() + ":" + std::to_string(server.Port());
    pop3.userId = server.User();
    pop3.password = server.Password();
    Pop3Session pop3Session(pop3);
    ASSERT_TRUE(pop3Session.Open()) << pop3Session.FailureReason();
    const std::vector<HeaderSummary> byPop3 = pop3Session.FetchHeaderSummaries({});
    pop3Session.Abandon();

    ImapSession session(AccountFor(server, server.ImapPort()));
    ASSERT_TRUE(session.Open()) << session.FailureReason();
    EXPECT_TRUE(session.HasCapability("MOVE"));
    EXPECT_TRUE(session.HasCapability("IDLE"));
    ASSERT_TRUE(session.OpenFolder("INBOX", true)) << session.FailureReason();
    EXPECT_TRUE(session.Folder().readOnly);
    EXPECT_NE(0u, session.Folder().uidValidity);
    EXPECT_EQ(4u, session.Folder().uidNext);
    EXPECT_EQ(3u, session.Folder().exists);
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    const std::vector<ImapMessage> messages =
        session.FetchHeaderSummaries(1, [&progress](std::size_t done, std::size_t total) {
            progress.emplace_back(done, total);
        });
    ASSERT_EQ(3u, messages.size());
    ASSERT_EQ(3u, byPop3.size());
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("message " + std::to_string(i + 1));
        EXPECT_EQ(i + 1, messages[i].uid);
        EXPECT_TRUE(messages[i].summary.headerWhole);
        EXPECT_EQ(byPop3[i].literal, messages[i].summary.literal);
        EXPECT_EQ(byPop3[i].decoded, messages[i].summary.decoded);
        EXPECT_EQ(byPop3[i].size, messages[i].summary.size);
    }
    EXPECT_NE(std::string::npos,
              messages[1].summary.literal.listText.find("body-list@example.com"));
    EXPECT_EQ("grüße ab12", messages[0].summary.decoded.subjectText);
    EXPECT_EQ((std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 3}, {3, 3}}), progress);

    // A read-only folder takes no action, whatever the caller asks.
    EXPECT_EQ(std::vector<ImapActionOutcome>(2, ImapActionOutcome::Kept),
              session.Move(session.Folder().uidValidity, {1, 2}, "Junk"));
    EXPECT_EQ(std::vector<ImapActionOutcome>(1, ImapActionOutcome::Kept),
              session.Delete(session.Folder().uidValidity, {3}));
    session.Logout();
    EXPECT_EQ(3u, server.MessageCount());
    EXPECT_TRUE(server.Messages("Junk").empty());
    for (const std::string& flags : server.MessageFlags()) {
        EXPECT_EQ("", flags) << "a flag was set in a read-only pass";
    }
    EXPECT_EQ(flagsBefore.size(), server.MessageFlags().size());
}

TEST(ImapSessionDovecot, MovesAndDeletesExactlyTheNamedMessages) {
    DovecotServer server(ImapOptions());
    DeliverNumbered(server, 5);
    ImapSession session(AccountFor(server, server.ImapPort()));
    ASSERT_TRUE(session.Open()) << session.FailureReason();
    EXPECT_EQ("Junk", session.RejectFolder(""));
    ASSERT_TRUE(session.OpenFolder("INBOX", false)) << session.FailureReason();
    EXPECT_FALSE(session.Folder().readOnly);
    const std::uint32_t validity = session.Folder().uidValidity;
    ASSERT_EQ((std::vector<std::string>{"1 m1", "2 m2", "3 m3", "4 m4", "5 m5"}),
              Subjects(session.FetchHeaderSummaries(1)));

    // Under another UIDVALIDITY nothing goes out.
    EXPECT_EQ(std::vector<ImapActionOutcome>(1, ImapActionOutcome::Kept),
              session.Move(validity + 1, {1}, "Junk"));
    EXPECT_EQ(std::vector<ImapActionOutcome>(2, ImapActionOutcome::Moved),
              session.Move(validity, {4, 2}, "Junk"));
    EXPECT_EQ(std::vector<ImapActionOutcome>{ImapActionOutcome::Deleted},
              session.Delete(validity, {5}));
    // "6:*" names the highest message although its UID is below 6; nothing comes back.
    EXPECT_TRUE(session.FetchHeaderSummaries(6).empty());
    EXPECT_EQ((std::vector<std::string>{"3 m3"}), Subjects(session.FetchHeaderSummaries(3)));
    session.Logout();

    EXPECT_EQ((std::vector<std::string>{"m1", "m3"}), SubjectsIn(server, ""));
    EXPECT_EQ((std::vector<std::string>{"m2", "m4"}), SubjectsIn(server, "Junk"));
    for (const std::string& flags : server.MessageFlags()) {
        EXPECT_EQ("", flags);
    }
}

TEST(ImapSessionDovecot, RejectFolderIsFoundOrCreated) {
    DovecotServer server(ImapOptions());
    ImapSession session(AccountFor(server, server.ImapPort()));
    ASSERT_TRUE(session.Open()) << session.FailureReason();
    EXPECT_EQ("Junk", session.RejectFolder(""));
    EXPECT_EQ("Rejected mail", session.RejectFolder("Rejected mail"));
    ASSERT_TRUE(session.OpenFolder("Rejected mail", true)) << session.FailureReason();
    EXPECT_EQ("Rejected mail", session.RejectFolder("Rejected mail")); // found this time
    session.Logout();
}

TEST(ImapSessionDovecot, WrongPasswordIsRefusedWithoutShowingIt) {
    DovecotServer server(ImapOptions());
    ImapAccount account = AccountFor(server, server.ImapPort());
    account.password = "wrong-pw-7";
    ImapSession session(account);
    EXPECT_FALSE(session.Open());
    EXPECT_FALSE(session.Connected());
    EXPECT_NE(std::string::npos, session.FailureReason().find("refused the sign-in"))
        << session.FailureReason();
    EXPECT_EQ(std::string::npos, session.FailureReason().find("wrong-pw-7"));
}

// Lets another thread wait until the session is in IDLE (the server's "+ " came).
class IdleWatch {
public:
    TraceFunction Function() {
        return [this](const std::string& text, TraceKind kind) {
            if (kind == TraceKind::ReplyReceived && text.rfind("+ ", 0) == 0) {
                std::lock_guard<std::mutex> guard(lock_);
                idling_ = true;
                changed_.notify_all();
            }
        };
    }
    void Wait() {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [this] { return idling_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool idling_ = false;
};

TEST(ImapSessionDovecot, IdleWakesOnNewMail) {
    DovecotServer server(ImapOptions());
    DeliverNumbered(server, 1);
    IdleWatch watch;
    ImapSession session(AccountFor(server, server.ImapPort()), watch.Function());
    ASSERT_TRUE(session.Open()) << session.FailureReason();
    ASSERT_TRUE(session.OpenFolder("INBOX", true));
    const std::uint32_t next = session.Folder().uidNext;
    std::thread deliverer([&] {
        watch.Wait();
        server.Deliver(DovecotServer::MakeMessage("new@example.com", "ann@example.com", "fresh"));
    });
    const IdleOutcome outcome = session.Idle(60000);
    deliverer.join();
    EXPECT_EQ(IdleOutcome::NewMail, outcome);
    EXPECT_TRUE(session.Connected());
    EXPECT_EQ((std::vector<std::string>{std::to_string(next) + " fresh"}),
              Subjects(session.FetchHeaderSummaries(next)));
    session.Logout();
}

TEST(ImapSessionDovecot, CancelEndsIdleAtOnce) {
    DovecotServer server(ImapOptions());
    IdleWatch watch;
    ImapSession session(AccountFor(server, server.ImapPort()), watch.Function());
    ASSERT_TRUE(session.Open()) << session.FailureReason();
    ASSERT_TRUE(session.OpenFolder("INBOX", true));
    std::thread canceller([&] {
        watch.Wait();
        session.Cancel();
    });
    EXPECT_THROW(session.Idle(ImapSession::MaxIdleMs), SessionCancelled);
    canceller.join();
    EXPECT_FALSE(session.Connected());
}

TEST(ImapSessionDovecot, TlsAndStartTls) {
    TestCertificates certificates;
    DovecotOptions options = ImapOptions();
    options.certFile = certificates.Server().certFile;
    options.keyFile = certificates.Server().keyFile;
    DovecotServer server(options);
    DeliverNumbered(server, 1);
    const std::string fingerprint = TestCertificates::Fingerprint(certificates.Server().certFile);
    struct Row {
        const char* name;
        std::uint16_t port;
        Security security;
    };
    const Row rows[] = {
        {"implicit TLS", server.ImapTlsPort(), Security::Tls},
        {"STARTTLS", server.ImapPort(), Security::StartTls},
    };
    for (const Row& row : rows) {
        std::vector<std::string> sent;
        ImapAccount account = AccountFor(server, row.port, row.security);
        account.tlsFingerprint = fingerprint;
        ImapSession session(account, [&sent](const std::string& text, TraceKind kind) {
            if (kind == TraceKind::CommandSent) {
                sent.push_back(text);
            }
        });
        ASSERT_TRUE(session.Open()) << row.name << ": " << session.FailureReason();
        ASSERT_TRUE(session.OpenFolder("INBOX", true)) << row.name;
        EXPECT_EQ(1u, session.FetchHeaderSummaries(1).size()) << row.name;
        session.Logout();
        bool secured = row.security == Security::Tls;
        bool loggedIn = false;
        for (const std::string& s : sent) {
            EXPECT_EQ(std::string::npos, s.find(server.Password())) << row.name << ": " << s;
            secured = secured || s.find(" STARTTLS") != std::string::npos;
            if (s.find(" AUTHENTICATE ") != std::string::npos ||
                s.find(" LOGIN ") != std::string::npos) {
                loggedIn = true;
                EXPECT_TRUE(secured) << row.name << ": the login went out before STARTTLS";
            }
        }
        EXPECT_TRUE(loggedIn) << row.name;
    }
}

} // namespace

namespace {

TEST(ImapSessionDovecot, SignsInWithTheStrongestMechanismOffered) {
    struct Row {
        const char* name;
        std::string mechanisms;
        std::string expectedCommand; // what the sign-in command begins with
    };
    const Row rows[] = {
        {"SCRAM-SHA-256 before PLAIN", "plain scram-sha-256", " AUTHENTICATE SCRAM-SHA-256"},
        {"PLAIN alone", "plain", " AUTHENTICATE PLAIN"},
    };
    for (const Row& row : rows) {
        DovecotOptions options = ImapOptions();
        options.mechanisms = row.mechanisms;
        DovecotServer server(options);
        std::vector<std::string> sent;
        ImapSession session(AccountFor(server, server.ImapPort()),
                            [&sent](const std::string& text, TraceKind kind) {
                                if (kind == TraceKind::CommandSent) {
                                    sent.push_back(text);
                                }
                            });
        ASSERT_TRUE(session.Open()) << row.name << ": " << session.FailureReason();
        EXPECT_TRUE(session.OpenFolder("INBOX", true)) << row.name;
        session.Logout();
        const bool found = std::any_of(sent.begin(), sent.end(), [&row](const std::string& s) {
            return s.find(row.expectedCommand) != std::string::npos;
        });
        EXPECT_TRUE(found) << row.name;
        for (const std::string& s : sent) {
            EXPECT_EQ(std::string::npos, s.find(server.Password())) << row.name << ": " << s;
        }
    }
}

} // namespace

namespace {

TEST(ImapSessionDovecot, RetrieveGivesTheMessageOrItsHeaderAndMarksNothingSeen) {
    DovecotServer server(ImapOptions());
    const std::string message =
        DovecotServer::MakeMessage("a@example.com", "ann@example.com", "whole", "line one");
    server.Deliver(message);
    ImapSession session(AccountFor(server, server.ImapPort()));
    ASSERT_TRUE(session.Open()) << session.FailureReason();
    ASSERT_TRUE(session.OpenFolder("INBOX", false));
    const std::uint32_t validity = session.Folder().uidValidity;
    std::vector<ImapRetrievedMessage> got;
    const auto sink = [&got](ImapRetrievedMessage&& m) { got.push_back(std::move(m)); };
    session.Retrieve(validity, {{1, false, 0}, {1, true, 0}, {1, false, 10}, {9, false, 0}}, sink);
    ASSERT_EQ(4u, got.size());
    EXPECT_TRUE(got[0].complete);
    EXPECT_EQ(message, got[0].content);
    EXPECT_TRUE(got[1].complete);
    EXPECT_EQ(message.substr(0, message.find("\r\n\r\n") + 4), got[1].content);
    EXPECT_FALSE(got[2].complete);
    EXPECT_TRUE(got[2].tooLarge);
    EXPECT_TRUE(got[2].content.empty());
    EXPECT_FALSE(got[3].complete) << "no such UID";
    got.clear();
    session.Retrieve(validity + 1, {{1, false, 0}}, sink);
    ASSERT_EQ(1u, got.size());
    EXPECT_FALSE(got[0].complete) << "another UIDVALIDITY fetches nothing";
    session.Logout();
    EXPECT_EQ((std::vector<std::string>{""}), server.MessageFlags());
}

} // namespace
