// Makes the real POP3 session for a pass: the app's one way to reach the network.
#pragma once

#include <functional>
#include <memory>

#include "core/filter_pass.h"
#include "core/imap_push.h"
#include "core/imap_restore.h"
#include "mail/mailbox_session.h"

// A POP3 session for input's account (server, security, trusted fingerprint, user id,
// password), not yet open. Throws nothing; connecting is the session's Open().
std::unique_ptr<MailboxSession> MakePop3Session(const PassInput& input);

class TokenKeeper;
struct OAuthEndpoints;

// The POP3 session of an OAuth 2.0 account: Open asks keeper for an access token (refreshed
// when it has expired) and signs in with it; when the server refuses it, the token is
// refreshed once and the login tried once more. Open throws SignInNeededError or
// TokenRefreshError before anything is sent when no token can be had. keeper must outlive
// the session.
std::unique_ptr<MailboxSession>
MakeOAuthPop3Session(const PassInput& input, const OAuthEndpoints& endpoints, TokenKeeper& keeper);

// The IMAP mailbox of an OAuth 2.0 account: signs in with keeper's access token as
// MakeOAuthPop3Session does for POP3, with the same single refresh and the same errors.
std::unique_ptr<MailboxSession>
MakeOAuthImapSession(const PassInput& input, const OAuthEndpoints& endpoints, TokenKeeper& keeper);

// The wait for new mail in input's IMAP folder between passes (the account and folder a
// pass of input uses). An OAuth account's wait signs in with keeper's tokens (endpoints and
// keeper must then be given; keeper must outlive the wait).
ImapPushSetup ImapPushSetupFor(const PassInput& input, const OAuthEndpoints* endpoints = nullptr,
                               TokenKeeper* keeper = nullptr);

// The session for input's protocol: POP3, or the IMAP folder of input.imap (its folder state
// kept in the data directory). Throws nothing.
std::unique_ptr<MailboxSession> MakeMailboxSession(const PassInput& input);

// The IMAP session's account for the pass's: the same server, security, trust, sign-in and
// deadlines.
ImapAccount ImapAccountFor(const PassInput& input);

// The restore of move into its folder on the account a pass of input uses, to run on a
// worker (it connects). Throws UserError before anything is sent when the message was moved
// on another account than this one, or the account signs in with OAuth 2.0 (the restore
// signs in with the password).
std::function<ImapRestoreResult()> PrepareImapRestore(const PassInput& input, const ImapMove& move);

// Where an OAuth 2.0 account's endpoints and tokens come from; each is asked for only when
// the account signs in with OAuth 2.0, and what it throws passes through before anything
// connects. The keeper must outlive the session or wait made with it.
struct OAuthSources {
    std::function<OAuthEndpoints()> endpoints;
    std::function<TokenKeeper&()> keeper;
};

// The session of a pass for input's protocol and sign-in: MakeMailboxSession for a password,
// else the protocol's OAuth session. Both protocols sign in with the one token keeper, so a
// refresh, a revoked sign-in and "Sign-in needed" hold alike.
std::unique_ptr<MailboxSession> MakePassSession(const PassInput& input, const OAuthSources& oauth);

// The wait for new mail of a pass of input, signing in as the pass does.
ImapPushSetup ImapPushSetupFor(const PassInput& input, const OAuthSources& oauth);
