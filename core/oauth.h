// Signing in with OAuth 2.0: the provider settings and their presets, the token requests as
// an interface the platform fills in (so the core needs no HTTP), and the keeper of one
// account's tokens: the refresh token in the credential store, the access token in memory.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/credential_store.h"
#include "core/mail_protocol.h"

enum class OAuthProvider { Google, Microsoft, Custom };

// What sealgate.conf says (oauth_provider, oauth_client_id, ...); empty: not given.
struct OAuthSettings {
    OAuthProvider provider = OAuthProvider::Custom;
    std::string clientId;
    std::string clientSecret; // optional; some providers want one even for desktop apps
    std::string authorizeUrl;
    std::string tokenUrl;
    std::string scope;
};

// Everything one sign-in needs, presets applied.
struct OAuthEndpoints {
    std::string authorizeUrl;
    std::string tokenUrl;
    std::string scope;
    std::string clientId;
    std::string clientSecret;
    std::string extraAuthorizeParameters; // "&name=value..." a provider needs for a refresh token
    bool allowOAuthBearer = true;         // false: the provider understands XOAUTH2 only
    std::string server; // the provider's server for the protocol; empty for custom
};

// A setting that cannot make a sign-in; what() says which and what to do.
class OAuthSetupError : public UserError {
public:
    using UserError::UserError;
};

// "google", "microsoft", "custom"; nullopt for another word.
std::optional<OAuthProvider> OAuthProviderFromName(std::string_view name);
std::string OAuthProviderName(OAuthProvider provider);

// Whether a token or authorization endpoint may be used: https, or plain http only to the
// loopback address (nothing crosses a network in the clear).
bool IsAllowedOAuthEndpoint(std::string_view url);

// The presets of the provider with the settings' overrides. Throws OAuthSetupError without
// a client id, without an endpoint (custom), or for an endpoint IsAllowedOAuthEndpoint
// refuses.
OAuthEndpoints ResolveOAuthEndpoints(const OAuthSettings& settings, MailProtocol protocol);

// The name of the keyring item that holds an account's refresh token.
CredentialAccount RefreshTokenAccount(const std::string& userId, const std::string& server);

// One answer of the token endpoint.
struct TokenReply {
    enum class Kind {
        Granted,      // accessToken (and maybe a new refreshToken) follow
        InvalidGrant, // the grant was revoked or expired: only a new sign-in helps
        Failed,       // anything else (a 400 of another kind, a time-out, no connection)
    };
    Kind kind = Kind::Failed;
    std::string accessToken;
    std::string refreshToken; // empty: keep the one we have
    int expiresInSeconds = 0; // 0: not said
    std::string error;        // Failed/InvalidGrant: what the endpoint or the system said
};

// The two token requests (RFC 6749 4.1.3 and 6), each bounded by a time-out. Implementations
// must never log or keep the tokens or the code.
class OAuthTokenClient {
public:
    virtual ~OAuthTokenClient() = default;
    virtual TokenReply ExchangeCode(const OAuthEndpoints& endpoints, const std::string& code,
                                    const std::string& codeVerifier,
                                    const std::string& redirectUri) = 0;
    virtual TokenReply Refresh(const OAuthEndpoints& endpoints,
                               const std::string& refreshToken) = 0;
};

// The account cannot be signed in without the user: no refresh token stored, or the
// provider refused it (invalid_grant). Nothing is tried again until a new sign-in.
class SignInNeededError : public UserError {
public:
    using UserError::UserError;
};

// A refresh failed for a reason that may pass (no network, a time-out, a server error).
class TokenRefreshError : public UserError {
public:
    using UserError::UserError;
};

// The tokens of one account, shared by the window's thread and the pass's worker.
class TokenKeeper {
public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    // refreshTokens holds the refresh token under account (RefreshTokenAccount).
    TokenKeeper(OAuthTokenClient& client, CredentialStore& refreshTokens,
                CredentialAccount account = {}, Now now = {});

    // An access token that has not expired: the one in memory, else a refreshed one; with
    // forceRefresh always a refreshed one (the server refused the last). Throws
    // SignInNeededError, TokenRefreshError, CredentialStoreError.
    std::string AccessToken(const OAuthEndpoints& endpoints, bool forceRefresh = false);

    // Keeps the result of a sign-in: the refresh token in the store (throws
    // CredentialStoreError, and nothing changes then), the access token in memory. Clears
    // SignInNeeded.
    void Keep(const TokenReply& granted);

    bool SignInNeeded() const;
    // Whether a refresh token is stored (false when the store cannot be read).
    bool SignedIn();

private:
    OAuthTokenClient& client_;
    CredentialStore& refreshTokens_;
    CredentialAccount account_;
    Now now_;
    mutable std::mutex mutex_;
    std::string accessToken_;
    std::chrono::steady_clock::time_point expiresAt_{};
    bool signInNeeded_ = false;
    std::string refusedToken_; // the refresh token the provider refused
    void KeepLocked(const TokenReply& granted);
};
