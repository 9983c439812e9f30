// The browser sign-in against the mock authorization server, with a browser stand-in (an
// xdg-open script first in PATH) that follows the authorization URL: signed in and then a
// pass into an OAuth-only Dovecot, a state that does not match, a provider that refuses the
// code, a user who never comes back; after each the loopback listener is gone.
#include "app/browser_sign_in.h"
#include "core/filter_pass.h"
#include "core/pop3_session_factory.h"
#include "fixtures/dovecot_server.h"
#include "fixtures/fakes.h"
#include "fixtures/mock_oauth_server.h"
#include "fixtures/temp_dir.h"
#include "platform/http_token_client.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// The mock server and Dovecot are both given this value, which lets Dovecot accept the tokens that
// the mock issues.
const char* const JwtSecret = "jwt-secret-of-the-browser-test";
const char* const ClientId = "sealgate-browser-test";

// Whether anything still accepts connections on the port.
bool Listening(quint16 port) {
    // The system completes a connection to a listening socket even before the program accepts it,
    // so success means that the listener is still open. A closed loopback port is refused straight
    // away; the two seconds are only an upper limit.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(2000);
}

} // namespace

// Each case runs the whole sign-in through Run against a fresh mock server and then looks at the
// result, the credential store, the listener's port and the mock's request count. The first case
// goes on to use the stored sign-in for a mail pass.
class BrowserSignInTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MockOAuthServer> mock_;
    OAuthEndpoints endpoints_;
    HttpTokenClient client_{5000};
    QString lastUrl_;

    // The defaults count as failure: port 0 means that Waiting was never signalled, and
    // listeningAfter stays true until Run has checked it.
    struct Flow {
        BrowserSignInResult result;
        quint16 port = 0;
        bool listeningAfter = true;
    };

    // The keeper and the sign-in object live only for this call, while the store belongs to the
    // caller. What a test finds there afterwards is what the flow has really kept.
    Flow Run(MemoryCredentialStore& store,
             std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        TokenKeeper keeper(client_, store);
        BrowserSignIn flow;
        flow.limit = limit;
        Flow out;
        // The port is read while the flow waits, because it is expected to be gone once Run
        // returns. The lambda refers to locals, and the connection ends with flow at the end of
        // this function.
        connect(&flow, &BrowserSignIn::Waiting, this, [&](const QString& url, bool opened) {
            lastUrl_ = url;
            out.port = flow.ListeningPort();
            // Returns from the lambda only. The failure is recorded, but the flow goes on.
            QVERIFY(opened);
        });
        out.result = flow.Run(endpoints_, "ann", client_, keeper);
        // Asks twice: the object must report no port, and a real connection to the port seen
        // earlier must fail. Without a port from Waiting only the first question counts.
        out.listeningAfter = flow.ListeningPort() != 0 || (out.port != 0 && Listening(out.port));
        return out;
    }

private slots:
    void initTestCase() {
        qputenv("PATH", (QString::fromStdString(MockOAuthServer::BrowserDir()) + ':' +
                         qEnvironmentVariable("PATH"))
                            .toLocal8Bit());
    }
    // Runs before every data row as well. A new mock starts its request count afresh, and removing
    // the variable keeps one row's browser behaviour out of the next.
    void init() {
        qunsetenv("SEALGATE_TEST_BROWSER");
        mock_ = std::make_unique<MockOAuthServer>(JwtSecret, "ann", ClientId);
        endpoints_ = {};
        endpoints_.clientId = ClientId;
        endpoints_.authorizeUrl = mock_->AuthorizeUrl();
        endpoints_.tokenUrl = mock_->TokenUrl();
        endpoints_.scope = "mail offline_access";
    }
    void cleanup() { mock_.reset(); }

    void signInThenAPass() {
        MemoryCredentialStore store;
        const Flow flow = Run(store);
        QVERIFY2(flow.result.signedIn, qPrintable(flow.result.message));
        QVERIFY(flow.result.message.contains(QStringLiteral("ann")));
        // The first half guards the dereference in the second. Searching backwards from position 0
        // can match only at the start, so this tests for the prefix "rt-".
        QVERIFY(store.Get("", "") && store.Get("", "")->rfind("rt-", 0) == 0);
        QVERIFY(flow.port != 0);
        QVERIFY(!flow.listeningAfter);
        // What went to the browser: PKCE S256 with the challenge, never the verifier.
        const QUrlQuery query{QUrl(lastUrl_)};
        QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge_method")),
                 QStringLiteral("S256"));
        QCOMPARE(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
                 QStringLiteral("http://127.0.0.1:%1/").arg(flow.port));
        QVERIFY(!query.hasQueryItem(QStringLiteral("code_verifier")));
        QCOMPARE(query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
                 QStringLiteral("mail offline_access"));

        // The stored sign-in opens an OAuth-only Dovecot; no token lands in the data files.
        DovecotOptions options;
        // User and secret match those given to the mock in init; otherwise the login below would
        // be refused.
        options.user = "ann";
        options.oauth2Secret = JwtSecret;
        DovecotServer dovecot(options);
        // The single message delivered here is the count of 1 expected from the pass.
        dovecot.Deliver(DovecotServer::MakeMessage("a@example.com", "ann@example.com", "hi"));
        TempDir dir;
        PassInput input;
        input.account.server = "127.0.0.1:" + std::to_string(dovecot.Port());
        input.account.userId = "ann";
        input.account.signIn = SignIn::OAuth2;
        input.readOnly = true;
        input.dataDir = dir.Path() + "/";
        // A new keeper on the same store knows nothing of the flow above, so the pass has to
        // manage with what was stored.
        TokenKeeper keeper(client_, store);
        auto session = MakeOAuthPop3Session(input, endpoints_, keeper);
        const PassResult result = RunFilterPass(input, *session, {});
        QVERIFY2(result.outcome == PassOutcome::Filtered,
                 (result.errorText + result.failureReason).c_str());
        QCOMPARE(result.messageCount, std::size_t(1));
        // Taken from the keeper that served the pass, so the file search has an access token to
        // look for beside the stored one.
        const std::string access = keeper.AccessToken(endpoints_);
        QDirIterator files(QString::fromStdString(dir.Path()), QDir::Files,
                           QDirIterator::Subdirectories);
        // Counts the files read, because a search through an empty directory would succeed without
        // proving anything.
        int checked = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            QVERIFY2(!content.contains(QByteArray::fromStdString(*store.Get("", ""))),
                     qPrintable(file.fileName()));
            QVERIFY2(!content.contains(QByteArray::fromStdString(access)),
                     qPrintable(file.fileName()));
            ++checked;
        }
        QVERIFY(checked > 0); // filter.log at least
    }

    void failedFlowsKeepNothingAndCloseTheListener_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("browser");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<QString>("says");
        QTest::addColumn<int>("exchanges");
        // Each row stops the flow at a different stage. A wrong state ends it before any code is
        // sent, so 0 exchanges; the refused code was sent once, so 1; with the browser set to
        // ignore, nothing comes back and the 300 ms limit ends the wait, again with 0.
        QTest::newRow("state mismatch") << "wrong-state"
                                        << "" << 60000 << "state" << 0;
        QTest::newRow("token endpoint 400") << "error400"
                                            << "" << 60000 << "invalid_request" << 1;
        QTest::newRow("user never comes back") << "normal"
                                               << "ignore" << 300 << "minute" << 0;
    }
    void failedFlowsKeepNothingAndCloseTheListener() {
        QFETCH(QString, mode);
        QFETCH(QString, browser);
        QFETCH(int, limitMs);
        QFETCH(QString, says);
        QFETCH(int, exchanges);
        mock_->SetMode(mode.toStdString());
        if (!browser.isEmpty())
            qputenv("SEALGATE_TEST_BROWSER", browser.toLocal8Bit());
        MemoryCredentialStore store;
        const Flow flow = Run(store, std::chrono::milliseconds(limitMs));
        QVERIFY(!flow.result.signedIn);
        QVERIFY2(flow.result.message.contains(says), qPrintable(flow.result.message));
        QVERIFY(!store.Get("", ""));
        // Shows that the flow did open its listener; without this the closed-listener check could
        // pass for a flow that never started one.
        QVERIFY(flow.port != 0);
        QVERIFY(!flow.listeningAfter);
        // A state that did not match is never exchanged for tokens.
        QCOMPARE(mock_->Count("code"), exchanges);
    }

    void endpointsAndPresets() {
        struct Row {
            const char* url;
            bool allowed;
        };
        const Row rows[] = {
            {"https://login.example.com/token", true},
            {"http://127.0.0.1:8080/token", true},
            {"http://localhost/token", true},
            {"http://[::1]:9/token", true},
            {"http://login.example.com/token", false},
            {"http://127.0.0.1.example.com/token", false},
            {"http://user@login.example.com/", false},
            {"ftp://login.example.com/", false},
            {"https:///token", false},
        };
        for (const Row& row : rows)
            QVERIFY2(IsAllowedOAuthEndpoint(row.url) == row.allowed, row.url);
        // A preset's grant and server follow the protocol: a POP3 grant is refused at an
        // IMAP login.
        struct Preset {
            OAuthProvider provider;
            MailProtocol protocol;
            const char* scope;
            const char* server;
        };
        const Preset presets[] = {
            {OAuthProvider::Microsoft, MailProtocol::Pop3,
             "https://outlook.office.com/POP.AccessAsUser.All offline_access",
             "outlook.office365.com:995"},
            {OAuthProvider::Microsoft, MailProtocol::Imap,
             "https://outlook.office.com/IMAP.AccessAsUser.All offline_access",
             "outlook.office365.com:993"},
            {OAuthProvider::Google, MailProtocol::Pop3, "https://mail.google.com/",
             "pop.gmail.com:995"},
            {OAuthProvider::Google, MailProtocol::Imap, "https://mail.google.com/",
             "imap.gmail.com:993"},
        };
        // Only the provider and a client ID are set, so scope and server must come from the
        // preset. For Microsoft the protocol changes both; for Google it changes the server alone.
        for (const Preset& preset : presets) {
            OAuthSettings settings;
            settings.provider = preset.provider;
            settings.clientId = "id";
            const OAuthEndpoints e = ResolveOAuthEndpoints(settings, preset.protocol);
            QCOMPARE(e.scope, std::string(preset.scope));
            QCOMPARE(e.server, std::string(preset.server));
            // Expected true for the Google rows and false for the Microsoft ones, on both
            // protocols.
            QCOMPARE(e.allowOAuthBearer, preset.provider != OAuthProvider::Microsoft);
        }
        // A scope typed in sealgate.conf wins over the preset's, on either protocol.
        OAuthSettings typed;
        typed.provider = OAuthProvider::Microsoft;
        typed.clientId = "id";
        typed.scope = "custom-scope";
        QCOMPARE(ResolveOAuthEndpoints(typed, MailProtocol::Imap).scope,
                 std::string("custom-scope"));
        OAuthSettings custom;
        custom.clientId = "id";
        // Plain http to a host that is not loopback, the kind the table above refuses. The https
        // token address next to it does not make up for that.
        custom.authorizeUrl = "http://auth.example.com/authorize";
        custom.tokenUrl = "https://auth.example.com/token";
        QVERIFY_THROWS_EXCEPTION(OAuthSetupError,
                                 ResolveOAuthEndpoints(custom, MailProtocol::Pop3));
        custom.clientId.clear();
        QVERIFY_THROWS_EXCEPTION(OAuthSetupError,
                                 ResolveOAuthEndpoints(custom, MailProtocol::Pop3));
    }
};

// The sign-in needs an event loop but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(BrowserSignInTest)
#include "browser_sign_in_test.moc"
