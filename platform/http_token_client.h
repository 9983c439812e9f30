// The token requests of OAuth 2.0 over HTTPS with Qt Network: the system's trusted roots,
// no redirects followed, a time-out on every request. Synchronous: each call runs its own
// event loop, so the pass's worker thread and the window can both use it.
#pragma once

#include "core/oauth.h"

class HttpTokenClient : public OAuthTokenClient {
public:
    explicit HttpTokenClient(int timeoutMs = 30000) : timeoutMs_(timeoutMs) {}

    TokenReply ExchangeCode(const OAuthEndpoints& endpoints, const std::string& code,
                            const std::string& codeVerifier,
                            const std::string& redirectUri) override;
    TokenReply Refresh(const OAuthEndpoints& endpoints, const std::string& refreshToken) override;

private:
    int timeoutMs_;
    TokenReply Post(const std::string& url, const std::string& form);
};
