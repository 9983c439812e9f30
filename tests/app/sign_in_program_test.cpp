// `sealgate --sign-in` as a user runs it, in a private session bus with a throwaway keyring
// (run_keyring_test.sh), against the mock authorization server and a browser stand-in: the
// refresh token lands in the keyring and nowhere in the data directory, a pass with it logs
// into an OAuth-only Dovecot, and a sign-in whose state does not match exits non-zero.
#include "core/filter_pass.h"
#include "core/pop3_session_factory.h"
#include "fixtures/dovecot_server.h"
#include "fixtures/mock_oauth_server.h"
#include "fixtures/temp_dir.h"
#include "platform/http_token_client.h"
#include "platform/secret_credential_store.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

const char* const JwtSecret = "jwt-secret-of-the-program-test";
const char* const ClientId = "sealgate-program-test";

} // namespace

class SignInProgramTest : public QObject {
    Q_OBJECT

private:
    struct Run {
        int exitCode = -1;
        QString output;
    };
    static Run SignIn(const QString& dataDir) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), QString::fromStdString(MockOAuthServer::BrowserDir()) +
                                               ':' + env.value(QStringLiteral("PATH")));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral(SEALGATE_EXECUTABLE),
                    {QStringLiteral("--sign-in"), QStringLiteral("--data-dir"), dataDir});
        Run out;
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            return out;
        }
        out.exitCode = child.exitCode();
        out.output = QString::fromLocal8Bit(child.readAll());
        return out;
    }

private slots:
    void signInFromTheTerminalThenAPass() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the private keyring of run_keyring_test.sh");
        DovecotOptions options;
        options.oauth2Secret = JwtSecret;
        DovecotServer dovecot(options);
        dovecot.Deliver(DovecotServer::MakeMessage("a@example.com", "ann@example.com", "hi"));
        MockOAuthServer mock(JwtSecret, dovecot.User(), ClientId);
        const std::string server = "127.0.0.1:" + std::to_string(dovecot.Port());
        TempDir data;
        data.Write("sealgate.conf",
                   "security = none\r\nauth = oauth2\r\noauth_provider = custom\r\n"
                   "oauth_client_id = " +
                       std::string(ClientId) + "\r\noauth_authorize_url = " + mock.AuthorizeUrl() +
                       "\r\noauth_token_url = " + mock.TokenUrl() + "\r\noauth_scope = mail\r\n");
        data.Write("userinfo.cfg", dovecot.User() + "\r\n\r\n" + server + "\r\n0\r\n1\r\n");
        const QString dataDir = QString::fromStdString(data.Path());

        const Run run = SignIn(dataDir);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("Signed in as ann")), qPrintable(run.output));

        const CredentialAccount tokenAccount = RefreshTokenAccount(dovecot.User(), server);
        SecretCredentialStore refreshTokens;
        const std::optional<std::string> stored = refreshTokens.LookupPassword(tokenAccount);
        QVERIFY(stored && stored->rfind("rt-", 0) == 0);
        QVERIFY(!run.output.contains(QString::fromStdString(*stored)));

        // The stored sign-in is what a pass of the program uses.
        HttpTokenClient client(5000);
        TokenKeeper keeper(client, refreshTokens, tokenAccount);
        PassInput input;
        input.account.server = server;
        input.account.userId = dovecot.User();
        input.account.signIn = SignIn::OAuth2;
        input.readOnly = true;
        input.dataDir = data.Path() + "/";
        OAuthEndpoints endpoints;
        endpoints.clientId = ClientId;
        endpoints.authorizeUrl = mock.AuthorizeUrl();
        endpoints.tokenUrl = mock.TokenUrl();
        auto session = MakeOAuthPop3Session(input, endpoints, keeper);
        const PassResult result = RunFilterPass(input, *session, {});
        QVERIFY2(result.outcome == PassOutcome::Filtered,
                 (result.errorText + result.failureReason).c_str());
        QCOMPARE(result.messageCount, std::size_t(1));

        QDirIterator files(dataDir, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(QByteArray::fromStdString(*stored)),
                     qPrintable(file.fileName()));
        }

        // A redirect that does not carry this sign-in's state changes nothing.
        mock.SetMode("wrong-state");
        const Run refused = SignIn(dataDir);
        QVERIFY(refused.exitCode != 0);
        QVERIFY2(refused.output.contains(QStringLiteral("state")), qPrintable(refused.output));
        QCOMPARE(refreshTokens.LookupPassword(tokenAccount), stored);
        refreshTokens.ClearPassword(tokenAccount);
    }
};

QTEST_GUILESS_MAIN(SignInProgramTest)
#include "sign_in_program_test.moc"
