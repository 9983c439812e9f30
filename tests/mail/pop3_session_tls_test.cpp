// Secure sessions: a whole pass over TLS and over STLS against Dovecot with certificates made
// for the test, the certificates that must be refused (untrusted, another name, expired, a
// stored fingerprint that belongs to another certificate), the STLS refusals a real server
// will not produce (scripted peer), and a pass over IPv6 loopback.
#include "fixtures/dovecot_server.h"
#include "fixtures/loopback_ports.h"
#include "fixtures/script_peer.h"
#include "fixtures/test_certificates.h"
#include "fixtures/thread_state.h"
#include "fixtures/trace_log.h"
#include "mail/mail_errors.h"
#include "mail/pop3_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Fixture for the tests that need certificates. One set is made for the whole suite, and each test
// combines it with its own servers and accounts through the static helpers.
class Pop3SessionTls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The certificates come first because CaFile() is called on them. The environment is
        // changed for the whole process, so SSL_CERT_FILE stays set after TearDownTestSuite.
        // SSL_CERT_DIR is removed because OpenSSL reads it as a second source of trusted roots.
        certificates_ = std::make_unique<TestCertificates>();
        // Before the first TLS context: the test's CA is then the system's trust store.
        ::setenv("SSL_CERT_FILE", certificates_->CaFile().c_str(), 1);
        ::unsetenv("SSL_CERT_DIR");
    }
    static void TearDownTestSuite() { certificates_.reset(); }

    static TestCertificates& Certificates() { return *certificates_; }

    // Starts a server that presents the given pair. The caller owns it, and it takes the place of
    // any certificate choice in the account: what the client makes of the pair is decided in
    // Pop3Session.
    static std::unique_ptr<DovecotServer> ServerWith(const TestCertificates::Pair& pair) {
        DovecotOptions options;
        options.certFile = pair.certFile;
        options.keyFile = pair.keyFile;
        return std::make_unique<DovecotServer>(options);
    }

    static Pop3Account AccountFor(const DovecotServer& server, Security security,
                                  const std::string& host = "localhost") {
        Pop3Account account;
        account.security = security;
        // STLS upgrades a connection that begins in plain text, so StartTls goes to the ordinary
        // port and just Tls goes to the port that expects a handshake at once.
        const std::uint16_t port = security == Security::Tls ? server.TlsPort() : server.Port();
        account.server = host + ":" + std::to_string(port);
        account.userId = server.User();
        account.password = server.Password();
        account.receiveTimeoutMs = 10000;
        return account;
    }

private:
    static std::unique_ptr<TestCertificates> certificates_;
};

// Null until SetUpTestSuite has run, so Certificates() may be called from test bodies but not from
// static initialisers.
std::unique_ptr<TestCertificates> Pop3SessionTls::certificates_;

TEST_F(Pop3SessionTls, WholePassInTlsAndStartTlsModes) {
    struct Row {
        const char* name;
        Security security;
        std::string host; // the name checked against the certificate
    };
    const std::vector<Row> rows = {
        {"tls, by name", Security::Tls, "localhost"},
        {"starttls, by IP address", Security::StartTls, "127.0.0.1"},
    };
    // Both rows use this one server, so its certificate has to be valid for the name localhost and
    // for the address 127.0.0.1.
    const auto server = ServerWith(Certificates().Server());
    for (const Row& row : rows) {
        // The row before leaves its "keep" message behind. Without clearing, the second row would
        // find 1 + 2 = 3 messages and fail the count of two below.
        server->ClearMailbox();
        server->Deliver(DovecotServer::MakeMessage("a@example.com", "ann@example.com", "keep"));
        server->Deliver(DovecotServer::MakeMessage("spam@example.com", "ann@example.com", "spam"));
        // Taken before the session starts, so stored[0] is "keep" and stored[1] is "spam" as the
        // server held them at delivery.
        const auto stored = server->Messages();
        // Declared before the session, which holds its function, so that it is destroyed after it.
        TraceLog t;
        Pop3Session session(AccountFor(*server, row.security, row.host), t.Function());
        ASSERT_TRUE(session.Open()) << row.name << ": " << session.FailureReason();
        const auto summaries = session.FetchHeaderSummaries({});
        ASSERT_EQ(2u, summaries.size()) << row.name;
        // Index 1 is message 2: the summaries come back in mailbox order although the trace below
        // shows TOP 2 sent before TOP 1.
        EXPECT_EQ("spam", summaries[1].literal.subjectText) << row.name;
        EXPECT_EQ(std::vector<DeleteReply>{DeleteReply::Accepted}, session.Delete({2})) << row.name;
        // POP3 removes messages marked by DELE when QUIT is handled, so the mailbox can be
        // compared only after this confirmation.
        EXPECT_EQ(QuitOutcome::Confirmed, session.Quit()) << row.name;
        EXPECT_EQ(std::vector<std::string>{stored[0]}, server->Messages()) << row.name;
        // The login went inside TLS, after a handshake that named protocol and cipher.
        const std::size_t established = t.First("TLS established: TLS");
        // A search without a match yields entries.size(). This has to be an ASSERT because the
        // index is used to read an entry just below.
        ASSERT_LT(established, t.entries.size()) << row.name;
        EXPECT_LT(established, t.First("AUTH PLAIN")) << row.name;
        EXPECT_NE(std::string::npos, t.entries[established].text.find("certificate verified"))
            << row.name;
        // The exact sequence matters: the login is masked in the trace, LIST and UIDL precede the
        // headers, and the highest message number is fetched first.
        std::vector<std::string> expected = {"CAPA",    "AUTH PLAIN *****", "LIST",   "UIDL",
                                             "TOP 2 1", "TOP 1 1",          "DELE 2", "QUIT"};
        // Inserting at the front gives CAPA, STLS, CAPA, AUTH PLAIN and so on, ten commands in
        // place of eight.
        if (row.security == Security::StartTls) {
            // Capabilities are asked again inside TLS.
            expected.insert(expected.begin(), {"CAPA", "STLS"});
        }
        EXPECT_EQ(expected, t.Commands()) << row.name;
    }
}

// Each row starts a server with its own certificate and opens one session. Open must either
// succeed, when reason is empty, or throw CertificateError with that reason in its text. Another
// exception type is not caught and fails the test.
TEST_F(Pop3SessionTls, CertificatesThatAreRefusedAndTheStoredFingerprint) {
    const auto selfSigned = Certificates().SelfSigned();
    // A second self-signed certificate, whose fingerprint has to differ from the first. The two
    // rows with changed set depend on that.
    const auto otherSelfSigned = Certificates().SelfSigned();
    struct Row {
        const char* name;
        TestCertificates::Pair pair;
        Security security;
        std::string storedFingerprintOf; // certificate file, or empty
        std::string reason;              // empty: accepted
        // The server the fingerprint is stored for: "this" its own host:port, a host alone
        // gets the server's port, empty: stored without one.
        std::string pinnedFor = {};
        bool changed = false; // refused as a changed certificate
    };
    // A fingerprint stored for another host or port is expected to be ignored, not reported as
    // changed: those rows get the plain self-signed refusal. Only a fingerprint that applies to
    // this server, or was stored without one, can lead to the "has changed" message.
    const std::vector<Row> rows = {
        {"untrusted, tls", selfSigned, Security::Tls, "", "self-signed certificate"},
        {"untrusted, starttls", selfSigned, Security::StartTls, "", "self-signed certificate"},
        {"another host name", Certificates().SignedFor("DNS:other.example"), Security::Tls, "",
         "hostname mismatch"},
        {"expired", Certificates().Expired(), Security::Tls, "", "certificate has expired"},
        {"trusted by its stored fingerprint", selfSigned, Security::Tls, selfSigned.certFile, ""},
        {"trusted for this server", selfSigned, Security::Tls, selfSigned.certFile, "", "this"},
        {"trusted for this server, host in capitals", selfSigned, Security::Tls,
         selfSigned.certFile, "", "LOCALHOST"},
        {"trusted for another port", selfSigned, Security::Tls, selfSigned.certFile,
         "self-signed certificate", "localhost:1"},
        {"trusted for another host", selfSigned, Security::Tls, selfSigned.certFile,
         "self-signed certificate", "other.example"},
        {"another certificate with that stored fingerprint", otherSelfSigned, Security::Tls,
         selfSigned.certFile, "has changed since you trusted it", "", true},
        {"another certificate than the one trusted for this server", otherSelfSigned,
         Security::StartTls, selfSigned.certFile, "has changed since you trusted it", "this", true},
    };
    for (const Row& row : rows) {
        const auto server = ServerWith(row.pair);
        Pop3Account account = AccountFor(*server, row.security);
        const std::string thisServer = account.server;
        if (!row.storedFingerprintOf.empty()) {
            account.tlsFingerprint = TestCertificates::Fingerprint(row.storedFingerprintOf);
        }
        if (row.pinnedFor == "this") {
            account.tlsFingerprintServer = thisServer;
        } else if (!row.pinnedFor.empty()) {
            // A value with a colon is used as it stands, such as "localhost:1". A bare host gets
            // this server's port: with thisServer "localhost:4100", "LOCALHOST" becomes
            // "LOCALHOST:4100", so that row differs from the real server in letter case alone.
            account.tlsFingerprintServer =
                row.pinnedFor.find(':') != std::string::npos
                    ? row.pinnedFor
                    : row.pinnedFor + thisServer.substr(thisServer.find(':'));
        }
        TraceLog t;
        Pop3Session session(account, t.Function());
        try {
            const bool opened = session.Open();
            // Reaching this line means the certificate was accepted, so a row that names a reason
            // fails here. The handler below makes the opposite check.
            EXPECT_TRUE(row.reason.empty()) << row.name << ": accepted";
            EXPECT_TRUE(opened) << row.name << ": " << session.FailureReason();
            EXPECT_NE(t.entries.size(), t.First("TLS established")) << row.name;
            EXPECT_EQ(QuitOutcome::Confirmed, session.Quit()) << row.name;
        } catch (const CertificateError& e) {
            const std::string what = e.what();
            // Needed beside the next check, because searching for an empty reason succeeds at
            // position 0 and would let a wrongly refused row pass.
            EXPECT_FALSE(row.reason.empty()) << row.name << ": " << what;
            EXPECT_NE(std::string::npos, what.find(row.reason)) << row.name << ": " << what;
            // The exception carries the fingerprint of the certificate the server presented, not
            // the stored one. In the changed rows the two differ, and both must appear in the
            // message.
            EXPECT_EQ(TestCertificates::Fingerprint(row.pair.certFile), e.Fingerprint())
                << row.name;
            EXPECT_NE(std::string::npos, what.find(e.Fingerprint())) << row.name;
            EXPECT_EQ(thisServer, e.Server()) << row.name;
            // Pinned() is filled only for a changed certificate. Rows whose fingerprint was stored
            // for another server expect it empty, although the account does hold one.
            EXPECT_EQ(row.changed ? account.tlsFingerprint : std::string(), e.Pinned()) << row.name;
            // The offer to trust must be present in ordinary refusals and absent for a changed
            // certificate, where the text mentions the administrator instead.
            EXPECT_EQ(!row.changed, what.find("Trust this certificate") != std::string::npos)
                << row.name << ": " << what;
            if (row.changed) {
                EXPECT_NE(std::string::npos, what.find(account.tlsFingerprint)) << row.name;
                EXPECT_NE(std::string::npos, what.find("administrator")) << row.name;
            }
            EXPECT_FALSE(session.Connected()) << row.name;
            // A StartTls row may have sent these two before its handshake. Anything else, a login
            // above all, would mean the session went on past the refusal.
            for (const std::string& command : t.Commands()) {
                EXPECT_TRUE(command == "CAPA" || command == "STLS") << row.name << ": " << command;
            }
        }
    }
}

// A TLS server that completes the handshake and then says nothing: openssl s_server with its
// input held open. Its output tells when it listens and when a handshake is done.
class SilentTlsServer {
public:
    // Returns once s_server has reported that it accepts connections, so a client may connect to
    // Port() straight away.
    explicit SilentTlsServer(const TestCertificates::Pair& pair) {
        // Chosen before the fork, so that the child can put it on the command line and the parent
        // can report it.
        port_ = FreeLoopbackPort();
        int input[2];
        int output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = ::fork();
        // The child's standard input and output become the pipes, then openssl replaces it. If
        // that fails it exits with 127; since the parent also closes its copy of the write end,
        // the read in SaidWithin then sees end of file and the constructor throws without waiting
        // out the ten seconds.
        if (pid_ == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::close(input[1]);
            ::close(output[0]);
            // Error output is discarded, so said_ holds standard output alone.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            const std::string accept = "127.0.0.1:" + std::to_string(port_);
            ::execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert",
                     pair.certFile.c_str(), "-key", pair.keyFile.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        // Nothing is written to this end. It stays open until the destructor has killed the child,
        // because s_server would take end of file on its input as a reason to stop.
        input_ = input[1];
        output_ = output[0];
        if (!SaidWithin("ACCEPT", std::chrono::seconds(10))) {
            throw std::runtime_error("openssl s_server did not start: " + said_);
        }
    }
    // Killed first, then reaped so that no zombie process remains, and only then are the pipe ends
    // closed.
    ~SilentTlsServer() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(input_);
        ::close(output_);
    }
    std::uint16_t Port() const { return port_; }

    // Whether a client's handshake completed (s_server names the cipher then), within limit.
    bool Handshaken(std::chrono::milliseconds limit) { return SaidWithin("CIPHER is", limit); }

private:
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    // Everything read so far, kept between calls. A text that arrived together with an earlier
    // one, or was split over two reads, is still found. There is no lock: the constructor's use
    // ends before another thread calls Handshaken.
    std::string said_;

    // Looks in said_ before it looks at the clock, so text already read counts even when no time
    // is left.
    bool SaidWithin(const std::string& text, std::chrono::milliseconds limit) {
        // One deadline for all rounds: with a limit of 10000 ms and a first chunk after 3000 ms,
        // the next poll waits 7000 ms at most.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (said_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{output_, POLLIN, 0};
            // The test of left has to come first, since poll takes a negative time-out as "wait
            // without end". A poll result of 0 (time over) or -1 (error) ends the search too.
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
                return false;
            }
            char buffer[4096];
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            // Zero is end of file, which means the child is gone and no further text can come.
            if (n <= 0) {
                return false;
            }
            // The length is passed because read does not terminate the buffer with a null.
            said_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
};

// Open runs on the test's own thread and blocks there. The first round lets the receive time-out
// end it, the second has another thread cancel it; each must raise its own exception type.
TEST_F(Pop3SessionTls, ASilentServerInsideTlsTimesOutOrIsCancelled) {
    for (const bool cancel : {false, true}) {
        SilentTlsServer server(Certificates().Server());
        Pop3Account account;
        account.security = Security::Tls;
        account.server = "localhost:" + std::to_string(server.Port());
        account.userId = "ann";
        account.password = "pw-Secret7";
        // In the cancel round the limit is far above the helper's ten-second wait for the
        // handshake, so a time-out does not get in before Cancel. The other round needs a short
        // one to finish quickly.
        account.receiveTimeoutMs = cancel ? 60000 : 200;
        TraceLog t;
        Pop3Session session(account, t.Function());
        std::thread canceller;
        // CurrentThreadId() in the capture list is evaluated here, on the thread that will call
        // Open. Called inside the lambda body it would name the helper thread instead.
        if (cancel) {
            // After the handshake, while the session waits for the greeting.
            canceller = std::thread([&session, &server, reader = CurrentThreadId()] {
                // The handshake is awaited first because the reader can also sleep while
                // connecting or during the handshake. Only a sleep after it stands for the wait
                // for the greeting.
                EXPECT_TRUE(server.Handshaken(std::chrono::seconds(10)));
                EXPECT_TRUE(WaitUntilThreadSleeps(reader));
                session.Cancel();
            });
        }
        try {
            session.Open();
            ADD_FAILURE() << (cancel ? "cancel" : "time-out") << ": Open returned";
        } catch (const SessionCancelled&) {
            EXPECT_TRUE(cancel);
        } catch (const SessionTimeout&) {
            EXPECT_FALSE(cancel);
        }
        // The helper holds references to session and server, so it must end before they are
        // destroyed. Destroying a std::thread that is still joinable would also terminate the
        // process. In the time-out round no thread was started and joinable() is false.
        if (canceller.joinable()) {
            canceller.join();
        }
        // The handshake went through; then nothing was sent while waiting for the greeting.
        EXPECT_NE(t.entries.size(), t.First("TLS established")) << cancel;
        // A POP3 client speaks only after the server's greeting, so even CAPA must not appear.
        EXPECT_TRUE(t.Commands().empty()) << cancel;
        EXPECT_FALSE(session.Connected());
    }
}

// Each script is the same up to the STLS command and then departs from a proper upgrade in its own
// way. The session must fail with a MailError and leave no login in the transcript.
TEST(Pop3SessionStartTls, RefusalsBeforeTheHandshakeSendNoCredentials) {
    struct Row {
        const char* name;
        // Appends the peer's behaviour after it has read STLS. It runs before Start, so it only
        // extends the script.
        std::function<void(ScriptPeer&)> afterStls;
        std::string error;
    };
    const std::vector<Row> rows = {
        {"STLS refused", [](ScriptPeer& p) { p.Server("-ERR not here"); },
         "The server refused STLS (\"-ERR not here\"); nothing more was sent"},
        {"STLS accepted, then plain text",
         [](ScriptPeer& p) { p.Server("+OK begin TLS").Raw("+OK not TLS at all\r\n"); },
         "TLS handshake"},
        {"STLS accepted, then the connection closed",
         [](ScriptPeer& p) { p.Server("+OK begin TLS").HangUp(); },
         "The TLS handshake with 127.0.0.1 failed"},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        // The greeting, then a capability list that offers STLS and ends with the single dot,
        // which is what leads the session to send STLS.
        peer.Server("+OK ready").Client("CAPA").Server("+OK").Server("STLS").Server(".");
        peer.Client("STLS");
        row.afterStls(peer);
        peer.Start();
        Pop3Account account;
        account.server = "127.0.0.1:" + std::to_string(peer.Port());
        account.security = Security::StartTls;
        account.userId = "ann";
        account.password = "pw-Secret7";
        account.receiveTimeoutMs = 5000;
        {
            // The inner block destroys the session before the transcript is read, so whatever it
            // sends while closing is covered as well.
            Pop3Session session(account);
            try {
                session.Open();
                ADD_FAILURE() << row.name << ": no exception";
            } catch (const CertificateError& e) {
                // None of these peers presents a certificate, so a certificate error would blame
                // the wrong cause.
                ADD_FAILURE() << row.name << ": " << e.what();
            } catch (const MailError& e) {
                EXPECT_NE(std::string::npos, std::string(e.what()).find(row.error))
                    << row.name << ": " << e.what();
            }
            EXPECT_FALSE(session.Connected()) << row.name;
        }
        const std::string transcript = peer.TranscriptText();
        EXPECT_EQ(std::string::npos, transcript.find("USER")) << row.name << "\n" << transcript;
        EXPECT_EQ(std::string::npos, transcript.find("pw-Secret7")) << row.name;
        // The inner search finds the STLS line, and adding 1 steps past its start so that it does
        // not match itself. If STLS was never sent, npos + 1 wraps to 0, the search covers the
        // whole transcript and finds the CAPA line, so that case fails too.
        EXPECT_EQ(std::string::npos, transcript.find("C: ", transcript.find("C: STLS") + 1))
            << row.name << ": a command after STLS\n"
            << transcript;
    }
}

// Tries the address itself, because a system can create IPv6 sockets and still have no ::1
// configured; bind fails then.
bool HasIpv6Loopback() {
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    // Zeroing leaves the port at 0, which lets the kernel pick a free one, so the probe cannot
    // fail on a port in use.
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = in6addr_loopback;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

TEST(Pop3SessionIpv6, PassAgainstDovecotOnIpv6Loopback) {
    // GTEST_SKIP returns from the test, so no server is started on such a machine.
    if (!HasIpv6Loopback()) {
        GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
    }
    DovecotOptions options;
    options.address = "::1";
    DovecotServer server(options);
    server.Deliver(DovecotServer::MakeMessage("a@example.com", "ann@example.com", "one"));
    server.Deliver(DovecotServer::MakeMessage("b@example.com", "ann@example.com", "two"));
    const auto stored = server.Messages();
    // Security is left at the account's default, and no certificate is set up here.
    Pop3Account account;
    // The brackets separate the colons of the address from the one before the port, as in
    // "[::1]:4100".
    account.server = "[::1]:" + std::to_string(server.Port());
    account.userId = server.User();
    account.password = server.Password();
    Pop3Session session(account);
    ASSERT_TRUE(session.Open()) << session.FailureReason();
    EXPECT_EQ(2u, session.Listing().size());
    EXPECT_EQ(std::vector<DeleteReply>{DeleteReply::Accepted}, session.Delete({1}));
    EXPECT_EQ(QuitOutcome::Confirmed, session.Quit());
    // Message numbers start at 1 and the vector at 0: deleting message 1 removes stored[0] and
    // leaves stored[1].
    EXPECT_EQ(std::vector<std::string>{stored[1]}, server.Messages());
}

} // namespace
