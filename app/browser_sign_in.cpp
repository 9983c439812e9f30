#include "app/browser_sign_in.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "app/ui_common.h"

namespace {

// A request line and headers beyond this are not a browser's redirect.
constexpr qsizetype MaxRequestSize = qsizetype{16} * 1024;

QString RandomText(int octets) {
    QByteArray bytes(octets, '\0');
    for (char& c : bytes)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray Page(int status, const QString& title, const QString& text) {
    const QByteArray body =
        ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title.toHtmlEscaped() +
         "</title></head><body><h1>" + title.toHtmlEscaped() + "</h1><p>" + text.toHtmlEscaped() +
         "</p></body></html>")
            .toUtf8();
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
           "Connection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

BrowserSignIn::BrowserSignIn(QObject* parent) : QObject(parent) {
    openBrowser = [](const QString& url) {
        return QProcess::startDetached(QStringLiteral("xdg-open"), {url});
    };
}

BrowserSignIn::~BrowserSignIn() = default;

quint16 BrowserSignIn::ListeningPort() const {
    return server_ && server_->isListening() ? server_->serverPort() : 0;
}

QString BrowserSignIn::CodeChallenge(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString BrowserSignIn::AuthorizeUrl(const OAuthEndpoints& endpoints, const QString& redirectUri,
                                    const QString& state, const QString& codeChallenge,
                                    const std::string& userId) {
    QUrl url(QString::fromStdString(endpoints.authorizeUrl));
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), QString::fromStdString(endpoints.clientId));
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    query.addQueryItem(QStringLiteral("scope"), QString::fromStdString(endpoints.scope));
    query.addQueryItem(QStringLiteral("state"), state);
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    if (!userId.empty())
        query.addQueryItem(QStringLiteral("login_hint"), QString::fromStdString(userId));
    // Percent-encode everything a query value may not hold as is ('+' and '&' above all).
    QString text;
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        text += (text.isEmpty() ? QString() : QStringLiteral("&")) + name + QLatin1Char('=') +
                QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    text += QString::fromStdString(endpoints.extraAuthorizeParameters);
    url.setQuery(text, QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

BrowserSignInResult BrowserSignIn::Run(const OAuthEndpoints& endpoints, const std::string& userId,
                                       OAuthTokenClient& client, TokenKeeper& keeper) {
    BrowserSignInResult result;
    QTcpServer server;
    server_ = &server;
    // Loopback only: nothing on the network can hand us a code.
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        server_ = nullptr;
        result.message = tr("The sign-in could not listen on the loopback address: %1")
                             .arg(server.errorString());
        return result;
    }
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    const QString state = RandomText(24);
    const QString verifier = RandomText(32);
    const QString url =
        AuthorizeUrl(endpoints, redirectUri, state, CodeChallenge(verifier), userId);

    QEventLoop loop;
    QString code;
    bool done = false;
    const auto finish = [&](const QString& message) {
        if (done)
            return;
        done = true;
        result.message = message;
        server.close();
        loop.quit();
    };
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    connect(&limitTimer, &QTimer::timeout, &loop, [&] {
        finish(
            tr("The sign-in was not completed within %n minute(s); try again.", nullptr,
               static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(limit).count())));
    });
    connect(&server, &QTcpServer::newConnection, &loop, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, &loop, [&, socket] {
                QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                if (request.size() > MaxRequestSize) {
                    socket->write(Page(400, tr("Sign-in failed"), tr("The request is too long.")));
                    socket->disconnectFromHost();
                    return;
                }
                socket->setProperty("request", request);
                if (!request.contains("\r\n\r\n"))
                    return;
                const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
                const QUrl target(QString::fromLatin1(line.value(1)));
                if (line.value(0) != "GET" || target.path() != QLatin1String("/")) {
                    // A browser also asks for /favicon.ico: not the redirect, keep waiting.
                    socket->write(Page(404, tr("Not found"), QString()));
                    socket->disconnectFromHost();
                    return;
                }
                const QUrlQuery query(target);
                const QString back = tr("You can close this page and go back to Sealgate.");
                if (done) {
                    socket->write(Page(400, tr("Sign-in already finished"), back));
                } else if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) !=
                           state) {
                    // Not the answer to our request: another page may be trying to plant a
                    // code of its own account.
                    socket->write(
                        Page(400, tr("Sign-in failed"),
                             tr("The answer did not belong to this sign-in.") + ' ' + back));
                    finish(tr("The sign-in failed: the provider's answer did not carry the "
                              "state of this sign-in."));
                } else if (query.hasQueryItem(QStringLiteral("error"))) {
                    socket->write(Page(400, tr("Sign-in failed"), back));
                    finish(
                        tr("The provider refused the sign-in: %1")
                            .arg(query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded)
                                     .left(80)));
                } else if (query.queryItemValue(QStringLiteral("code")).isEmpty()) {
                    socket->write(Page(400, tr("Sign-in failed"), back));
                    finish(tr("The sign-in failed: the provider's answer carried no code."));
                } else {
                    code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
                    socket->write(Page(200, tr("Signed in"), back));
                    finish(QString());
                }
                // Out before the listener and its sockets go at the end of the flow.
                socket->flush();
                socket->disconnectFromHost();
            });
        }
    });
    limitTimer.start(limit);
    // When no browser starts, the user can open the address by hand.
    emit Waiting(url, openBrowser(url));
    if (!done)
        loop.exec();
    server.close();
    server_ = nullptr;
    if (code.isEmpty())
        return result;

    const TokenReply reply = client.ExchangeCode(endpoints, code.toStdString(),
                                                 verifier.toStdString(), redirectUri.toStdString());
    if (reply.kind != TokenReply::Kind::Granted) {
        result.message = tr("The provider did not grant the sign-in: %1")
                             .arg(QString::fromStdString(reply.error));
        return result;
    }
    if (reply.refreshToken.empty()) {
        result.message = tr("The provider granted no refresh token, so Sealgate could not sign "
                            "in again later; check the scope (offline access).");
        return result;
    }
    try {
        keeper.Keep(reply);
    } catch (const CredentialStoreError& error) {
        result.message =
            tr("The sign-in could not be kept in the keyring: %1").arg(ErrorMessage(error));
        return result;
    }
    result.signedIn = true;
    result.message = userId.empty() ? tr("Signed in.")
                                    : tr("Signed in as %1.").arg(QString::fromStdString(userId));
    return result;
}
