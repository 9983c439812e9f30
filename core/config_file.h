// sealgate.conf: the settings beyond the fixed lines of userinfo.cfg and stmpinfo.cfg, as
// "key = value" lines. Lines starting with '#' are comments. Every line is kept as read, so
// comments and keys this version does not know survive a rewrite.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/filter_pass.h"
#include "core/mail_protocol.h"
#include "core/oauth.h"
#include "mail/pop3_account.h"
#include "mail/user_text.h"

// A value in sealgate.conf that cannot be read; the text names the file, the line and the
// value. Nothing falls back to a default for such a value.
class ConfigError : public UserError {
public:
    using UserError::UserError;
};

class ConfigFile {
public:
    // Splits text into lines by the text-file rules. Never throws: what a line means is
    // decided when a key is read.
    static ConfigFile Parse(std::string_view text);

    // The value of the first line with this key (key and value trimmed); nullopt when no line
    // has it.
    std::optional<std::string> Value(std::string_view key) const;

    // The 1-based number of the line Value() reads; 0 when no line has the key.
    std::size_t LineOf(std::string_view key) const;

    // The lines that are neither empty, a comment nor "key = value", as (line number, text).
    std::vector<std::pair<std::size_t, std::string>> UnreadableLines() const;

    // Replaces the value on the key's first line (the line keeps its place), or appends
    // "key = value" when no line has the key.
    void Set(std::string_view key, std::string_view value);

    // The key of every "key = value" line, as (line number, key), in file order.
    std::vector<std::pair<std::size_t, std::string>> Keys() const;

    // Every line, each ended by CR LF.
    std::string Text() const;

private:
    std::vector<std::string> lines_;
};

// What the program reads from sealgate.conf.
struct ProgramConfig {
    MailProtocol protocol = MailProtocol::Pop3; // POP3 when the file says nothing
    ImapSettings imap;
    Security security = Security::None;
    bool securityGiven = false; // the file had a security line
    std::string tlsFingerprint; // upper-case "AB:CD:..." or empty
    // The "host:port" the fingerprint was trusted for ("tls_fingerprint = host:port AB:..");
    // empty for a trust stored without one, which then holds for the current server.
    std::string tlsFingerprintServer;
    KeepDeletedSettings keepDeleted;
    SignIn signIn = SignIn::Password; // auth = password | oauth2
    OAuthSettings oauth;              // oauth_provider, oauth_client_id, ...
    // One sentence per line whose key this version does not read (file, line, key).
    std::vector<UserText> unknownKeys;
};

// "none", "starttls", "tls".
std::string SecurityName(Security security);
// "pop3", "imap".
std::string ProtocolName(MailProtocol protocol);
// "move", "delete".
std::string ImapRejectName(ImapRejectAction action);
// The one reading of the protocol and imap_reject names; nullopt for any other text.
std::optional<MailProtocol> ParseProtocolName(std::string_view name);
std::optional<ImapRejectAction> ParseImapRejectName(std::string_view name);
// The one reading of the security names; nullopt for any other text (never a fallback to
// "none").
std::optional<Security> ParseSecurityName(std::string_view name);

// "password", "oauth2".
std::string SignInName(SignIn signIn);

// Whether text is a SHA-256 fingerprint: 32 hex pairs separated by colons (either case).
bool IsFingerprint(std::string_view text);

// The typed settings of file (read from path, which only names it in errors). Throws
// ConfigError for an unreadable line or value: unknown security, protocol, auth or
// oauth_provider word, a fingerprint of the wrong shape, a day count or size that is not a
// whole number in range, a folder name that is not printable ASCII, an imap_reject other than
// move or delete, an OAuth endpoint that is neither https nor on loopback.
ProgramConfig ReadProgramConfig(const ConfigFile& file, const std::string& path);

// Reads sealgate.conf at path; a missing file is an empty one. Throws FileError, ConfigError.
ConfigFile LoadConfigFile(const std::string& path);

// Writes file to path atomically, CR LF. Throws FileError; the old file stays whole.
void SaveConfigFile(const std::string& path, const ConfigFile& file);
