// Everything a session needs to reach and log into one mailbox: what POP3 and IMAP share,
// and POP3's own options.
#pragma once

#include <string>

enum class Security {
    None,     // plain POP3 (default port 110)
    StartTls, // plain port (default 110), then STLS before USER
    Tls,      // TLS from the first octet (default port 995)
};

// How the user signs in: with the password (SCRAM, PLAIN or USER/PASS, the strongest the
// server offers), or with an OAuth 2.0 access token (OAUTHBEARER or XOAUTH2).
enum class SignIn { Password, OAuth2 };

struct MailAccount {
    std::string server; // as typed: host, host:port, [IPv6]:port or a bare IPv6 address
    Security security = Security::None;
    std::string tlsFingerprint;       // SHA-256 "AB:CD:..." of a certificate the user trusts
    std::string tlsFingerprintServer; // the "host:port" it is trusted for; empty: any
    std::string userId;
    std::string password;
    SignIn signIn = SignIn::Password;
    std::string accessToken;      // OAuth2: the bearer token; the password is then unused
    bool allowOAuthBearer = true; // off for a provider that understands XOAUTH2 only
    int connectTimeoutMs = 30000; // per address tried
    // POP3: a whole reply, counted from its command. IMAP: from a command to its first
    // response, and between responses.
    int receiveTimeoutMs = 60000;
    int passTimeoutMs = 30 * 60 * 1000;
};

struct Pop3Account : MailAccount {
    bool allowPipelining = true; // off: one command at a time even where CAPA offers it
    // UIDL after LIST. Only deletions need the ids (to recognise the mailbox after a fresh
    // login), so a pass that deletes nothing skips the server's work of listing them.
    bool askUniqueIds = true;
};
