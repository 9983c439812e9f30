#include "platform/http_token_client.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

QByteArray Encoded(const std::string& value) {
    return QUrl::toPercentEncoding(QString::fromStdString(value));
}

void Add(std::string& form, const char* name, const std::string& value) {
    if (!form.empty()) {
        form += '&';
    }
    form += name;
    form += '=';
    form += Encoded(value).toStdString();
}

void AddClient(std::string& form, const OAuthEndpoints& endpoints) {
    Add(form, "client_id", endpoints.clientId);
    if (!endpoints.clientSecret.empty()) {
        Add(form, "client_secret", endpoints.clientSecret);
    }
}

} // namespace

TokenReply HttpTokenClient::ExchangeCode(const OAuthEndpoints& endpoints, const std::string& code,
                                         const std::string& codeVerifier,
                                         const std::string& redirectUri) {
    std::string form;
    Add(form, "grant_type", "authorization_code");
    Add(form, "code", code);
    Add(form, "redirect_uri", redirectUri);
    Add(form, "code_verifier", codeVerifier);
    AddClient(form, endpoints);
    return Post(endpoints.tokenUrl, form);
}

TokenReply HttpTokenClient::Refresh(const OAuthEndpoints& endpoints,
                                    const std::string& refreshToken) {
    std::string form;
    Add(form, "grant_type", "refresh_token");
    Add(form, "refresh_token", refreshToken);
    AddClient(form, endpoints);
    return Post(endpoints.tokenUrl, form);
}

TokenReply HttpTokenClient::Post(const std::string& url, const std::string& form) {
    TokenReply out;
    if (!IsAllowedOAuthEndpoint(url)) {
        out.error = "the token endpoint " + url + " is neither https nor on this machine";
        return out;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setRawHeader("Accept", "application/json");
    // A redirect could carry the code or the refresh token somewhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs_);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, QByteArray::fromStdString(form)));
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(timeoutMs_);
    if (!reply->isFinished()) {
        loop.exec();
    }
    if (timedOut || reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError) {
        out.error = "the token endpoint did not answer within " +
                    std::to_string((timeoutMs_ + 999) / 1000) + " second(s)";
        return out;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    if (status == 200) {
        out.accessToken = json.value("access_token").toString().toStdString();
        out.refreshToken = json.value("refresh_token").toString().toStdString();
        out.expiresInSeconds = json.value("expires_in").toInt();
        if (out.accessToken.empty()) {
            out.error = "the token endpoint's answer holds no access token";
            return out;
        }
        out.kind = TokenReply::Kind::Granted;
        return out;
    }
    const std::string error = json.value("error").toString().toStdString();
    const std::string description = json.value("error_description").toString().toStdString();
    out.kind = error == "invalid_grant" ? TokenReply::Kind::InvalidGrant : TokenReply::Kind::Failed;
    if (!error.empty()) {
        out.error = error + (description.empty() ? "" : ": " + description);
    } else if (status != 0) {
        out.error = "the token endpoint answered HTTP " + std::to_string(status);
    } else {
        out.error = reply->errorString().toStdString();
    }
    return out;
}
