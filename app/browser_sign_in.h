// The OAuth 2.0 sign-in in the user's browser: the authorization code grant with PKCE (S256)
// and a redirect to a listener on http://127.0.0.1:<free port>/ (RFC 8252). The listener
// takes the loopback address only and closes when the flow ends, however it ends: the code
// came, the state did not match, the provider said no, the time ran out.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

#include "core/oauth.h"

class QTcpServer;

struct BrowserSignInResult {
    bool signedIn = false; // a refresh token is stored
    QString message;       // what happened, for the user
};

class BrowserSignIn : public QObject {
    Q_OBJECT
public:
    explicit BrowserSignIn(QObject* parent = nullptr);
    ~BrowserSignIn() override;

    // Opens the browser on the authorization URL; by default `xdg-open URL`, which honours
    // BROWSER. Returns false when nothing could be started.
    std::function<bool(const QString& url)> openBrowser;
    // How long the user has to sign in.
    std::chrono::milliseconds limit = std::chrono::minutes(5);

    // Runs the whole flow in a local event loop: listen, open the browser, wait for the
    // redirect, exchange the code, keep the tokens in keeper. userId is the login hint.
    BrowserSignInResult Run(const OAuthEndpoints& endpoints, const std::string& userId,
                            OAuthTokenClient& client, TokenKeeper& keeper);
    // The port being listened on; 0 when no flow runs.
    quint16 ListeningPort() const;

    // The authorization URL for a flow (public for tests).
    static QString AuthorizeUrl(const OAuthEndpoints& endpoints, const QString& redirectUri,
                                const QString& state, const QString& codeChallenge,
                                const std::string& userId);
    // base64url(SHA-256(verifier)), without padding.
    static QString CodeChallenge(const QString& verifier);

signals:
    // The listener is up and the browser was asked to open url (browserOpened false: it
    // could not be started).
    void Waiting(const QString& url, bool browserOpened);

private:
    QTcpServer* server_ = nullptr;
};
