#include "core/oauth.h"
#include "text/ascii_case.h"

#include <utility>

namespace {

// An access token this close to its expiry is refreshed first: it could lapse on the way.
constexpr std::chrono::seconds ExpiryMargin{60};
// When the endpoint does not say, a token is trusted this long; a refusal refreshes it.
constexpr std::chrono::seconds AssumedLifetime{3600};

// The host of a URL after its "scheme://", without userinfo, port or path.
std::string HostOf(std::string_view rest) {
    const std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string()
                                               : std::string(authority.substr(0, close + 1));
    }
    return std::string(authority.substr(0, authority.find(':')));
}

} // namespace

std::optional<OAuthProvider> OAuthProviderFromName(std::string_view name) {
    if (name == "google") {
        return OAuthProvider::Google;
    }
    if (name == "microsoft") {
        return OAuthProvider::Microsoft;
    }
    if (name == "custom") {
        return OAuthProvider::Custom;
    }
    return std::nullopt;
}

std::string OAuthProviderName(OAuthProvider provider) {
    switch (provider) {
    case OAuthProvider::Google:
        return "google";
    case OAuthProvider::Microsoft:
        return "microsoft";
    case OAuthProvider::Custom:
        break;
    }
    return "custom";
}

bool IsAllowedOAuthEndpoint(std::string_view url) {
    const std::string lower = LowerAZ(url);
    if (lower.find_first_of(std::string(" \t\r\n\0", 5)) != std::string::npos) {
        return false;
    }
    if (lower.rfind("https://", 0) == 0) {
        return !HostOf(std::string_view(lower).substr(8)).empty();
    }
    if (lower.rfind("http://", 0) == 0) {
        const std::string host = HostOf(std::string_view(lower).substr(7));
        return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
    }
    return false;
}

OAuthEndpoints ResolveOAuthEndpoints(const OAuthSettings& settings, MailProtocol protocol) {
    const bool imap = protocol == MailProtocol::Imap;
    OAuthEndpoints e;
    switch (settings.provider) {
    case OAuthProvider::Google:
        e.authorizeUrl = "https://accounts.google.com/o/oauth2/v2/auth";
        e.tokenUrl = "https://oauth2.googleapis.com/token";
        e.scope = "https://mail.google.com/";
        // Without these Google hands out no refresh token.
        e.extraAuthorizeParameters = "&access_type=offline&prompt=consent";
        e.server = imap ? "imap.gmail.com:993" : "pop.gmail.com:995";
        break;
    case OAuthProvider::Microsoft:
        e.authorizeUrl = "https://login.microsoftonline.com/common/oauth2/v2.0/authorize";
        e.tokenUrl = "https://login.microsoftonline.com/common/oauth2/v2.0/token";
        // The grant names the protocol: a token for POP3 is refused at an IMAP login.
        e.scope = imap ? "https://outlook.office.com/IMAP.AccessAsUser.All offline_access"
                       : "https://outlook.office.com/POP.AccessAsUser.All offline_access";
        e.allowOAuthBearer = false;
        e.server = imap ? "outlook.office365.com:993" : "outlook.office365.com:995";
        break;
    case OAuthProvider::Custom:
        break;
    }
    if (!settings.authorizeUrl.empty()) {
        e.authorizeUrl = settings.authorizeUrl;
    }
    if (!settings.tokenUrl.empty()) {
        e.tokenUrl = settings.tokenUrl;
    }
    if (!settings.scope.empty()) {
        e.scope = settings.scope;
    }
    e.clientId = settings.clientId;
    e.clientSecret = settings.clientSecret;
    if (e.clientId.empty()) {
        throw OAuthSetupError(UserText("CoreErrors",
                                       "No OAuth client id is set: register the program with the "
                                       "provider and enter its client id (oauth_client_id)"));
    }
    if (e.authorizeUrl.empty() || e.tokenUrl.empty()) {
        throw OAuthSetupError(UserText("CoreErrors", "The custom OAuth provider needs "
                                                     "oauth_authorize_url and oauth_token_url"));
    }
    for (const std::string* url : {&e.authorizeUrl, &e.tokenUrl}) {
        if (!IsAllowedOAuthEndpoint(*url)) {
            throw OAuthSetupError(UserText("CoreErrors",
                                           "The OAuth endpoint %1 is refused: it must be https "
                                           "(plain http only on 127.0.0.1 or localhost)")
                                      .Arg(*url));
        }
    }
    return e;
}

TokenKeeper::TokenKeeper(OAuthTokenClient& client, CredentialStore& refreshTokens,
                         CredentialAccount account, Now now)
    : client_(client), refreshTokens_(refreshTokens), account_(std::move(account)),
      now_(now ? std::move(now) : Now([] { return std::chrono::steady_clock::now(); })) {}

CredentialAccount RefreshTokenAccount(const std::string& userId, const std::string& server) {
    // A protocol of its own: the account's password entry stays apart from its token.
    return AccountFor("oauth2-refresh-token", userId, server);
}

std::string TokenKeeper::AccessToken(const OAuthEndpoints& endpoints, bool forceRefresh) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!signInNeeded_ && !forceRefresh && !accessToken_.empty() &&
        now_() + ExpiryMargin < expiresAt_) {
        return accessToken_;
    }
    accessToken_.clear();
    const std::optional<std::string> refreshToken = refreshTokens_.LookupPassword(account_);
    // A token the provider refused is not sent again; a sign-in from elsewhere (sealgate
    // --sign-in) stores a new one, which is.
    if (signInNeeded_ && refreshToken == refusedToken_) {
        throw SignInNeededError(UserText("CoreErrors",
                                         "Sign-in needed: the provider no longer accepts this "
                                         "account's sign-in; sign in again with the browser"));
    }
    if (!refreshToken || refreshToken->empty()) {
        throw SignInNeededError(UserText("CoreErrors",
                                         "Sign-in needed: this account has not been signed in "
                                         "with the browser yet (or the keyring is locked)"));
    }
    const TokenReply reply = client_.Refresh(endpoints, *refreshToken);
    switch (reply.kind) {
    case TokenReply::Kind::Granted:
        if (reply.accessToken.empty()) {
            throw TokenRefreshError(
                UserText("CoreErrors", "The token endpoint granted no access token"));
        }
        KeepLocked(reply);
        return accessToken_;
    case TokenReply::Kind::InvalidGrant:
        // Asking again would get the same answer: wait for the user.
        signInNeeded_ = true;
        refusedToken_ = *refreshToken;
        throw SignInNeededError(UserText("CoreErrors",
                                         "Sign-in needed: the provider refused the stored sign-in "
                                         "(%1); sign in again with the browser")
                                    .Arg(reply.error));
    case TokenReply::Kind::Failed:
        break;
    }
    throw TokenRefreshError(
        UserText("CoreErrors", "The access token could not be refreshed: %1").Arg(reply.error));
}

void TokenKeeper::Keep(const TokenReply& granted) {
    std::lock_guard<std::mutex> guard(mutex_);
    KeepLocked(granted);
}

void TokenKeeper::KeepLocked(const TokenReply& granted) {
    if (!granted.refreshToken.empty()) {
        refreshTokens_.StorePassword(account_, granted.refreshToken);
    }
    accessToken_ = granted.accessToken;
    expiresAt_ =
        now_() + (granted.expiresInSeconds > 0 ? std::chrono::seconds(granted.expiresInSeconds)
                                               : AssumedLifetime);
    signInNeeded_ = false;
    refusedToken_.clear();
}

bool TokenKeeper::SignInNeeded() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return signInNeeded_;
}

bool TokenKeeper::SignedIn() {
    std::lock_guard<std::mutex> guard(mutex_);
    try {
        const auto token = refreshTokens_.LookupPassword(account_);
        return token && !token->empty() && !signInNeeded_;
    } catch (const CredentialStoreError&) {
        return false;
    }
}
