// sealgate.conf: a line-preserving key = value file and the program's typed view of it.
#include "core/config_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <sys/stat.h>
#include <utility>

#include "core/text_file.h"

namespace {

// Every key the program reads. A line with another key is kept in the file but named at
// start, so a misspelt key never changes silently how the program connects. Add a key here
// together with the code that reads it.
constexpr std::string_view KnownKeys[] = {
    "security",
    "tls_fingerprint",
    "keep_deleted_days",
    "keep_deleted_max_kb",
    "protocol",
    "imap_folder",
    "imap_reject_folder",
    "imap_reject",
    "auth",
    "oauth_provider",
    "oauth_client_id",
    "oauth_client_secret",
    "oauth_authorize_url",
    "oauth_token_url",
    "oauth_scope",
};

// Upper bounds for WholeNumber: a larger value is refused with its line number, not clamped to the
// limit.
constexpr int MaxKeepDays = 36500;
// 16,777,216 KB, which is 16 GiB. The count in KB fits an int, but the same size in octets needs
// more than 32 bits, so convert it in a wider type.
constexpr int MaxKeepKb = 16 * 1024 * 1024;

// Expects text already trimmed. A blank line counts as a comment, and the empty test must come
// first because front() needs at least one character.
bool IsComment(std::string_view trimmed) {
    return trimmed.empty() || trimmed.front() == '#';
}

// Key and value of a "key = value" line; nullopt for a comment or a line without '='.
std::optional<std::pair<std::string, std::string>> KeyValue(std::string_view line) {
    const std::string trimmed = Trim(line);
    if (IsComment(trimmed)) {
        return std::nullopt;
    }
    // Only the first '=' splits the line, so a value may hold more of them: "oauth_scope = a=b"
    // gives the value "a=b". A '#' after the value is part of the value, not a comment.
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) {
        return std::nullopt;
    }
    return std::make_pair(Trim(std::string_view(trimmed).substr(0, equals)),
                          Trim(std::string_view(trimmed).substr(equals + 1)));
}

// Never returns, so callers may dereference a parsed value right after the check that calls it.
// The line number comes from LineOf(key), which finds the same line as Value(key).
[[noreturn]] void Refuse(const std::string& path, std::size_t line, std::string_view key,
                         std::string_view value, const UserText& expected) {
    throw ConfigError(UserText("CoreErrors", "%1, line %2: %3 = '%4' cannot be read (expected %5)")
                          .Arg(path)
                          .Arg(std::to_string(line))
                          .Arg(std::string(key))
                          .Arg(std::string(value))
                          .Arg(expected));
}

// The fallback stands only for a missing key. A key with nothing after '=' is refused, as is any
// text that is not digits alone.
int WholeNumber(const ConfigFile& file, const std::string& path, std::string_view key, int fallback,
                int maxValue) {
    const std::optional<std::string> value = file.Value(key);
    if (!value) {
        return fallback;
    }
    int number = -1;
    const char* end = value->data() + value->size();
    // from_chars stops at the first character it cannot use: "30" ends at the end of the text and
    // gives 30, while "30d" stops at the 'd' and is refused. A number too large for int sets
    // error. The sign is tested apart because from_chars accepts a leading '-', and "-0" would
    // otherwise pass as 0.
    const auto [stop, error] = std::from_chars(value->data(), end, number);
    if (value->empty() || (*value)[0] == '-' || error != std::errc() || stop != end ||
        number > maxValue) {
        Refuse(path, file.LineOf(key), key, *value,
               UserText("CoreErrors", "a whole number from 0 to %1").Arg(std::to_string(maxValue)));
    }
    return number;
}

// IMAP folder names go to the server as quoted strings: printable ASCII only (names beyond
// it are written by the server's own encoding, which the user reads from their mail program).
std::string FolderName(const ConfigFile& file, const std::string& path, std::string_view key,
                       const std::string& fallback, bool emptyAllowed) {
    const std::optional<std::string> value = file.Value(key);
    // An empty value means the default only where emptyAllowed is set; elsewhere it goes on to the
    // check below and is refused.
    if (!value || (value->empty() && emptyAllowed)) {
        return fallback;
    }
    // all_of is true for an empty range, so emptiness is tested first. The range 32 to 126
    // includes the space, the double quote and the backslash; the last two need escaping inside an
    // IMAP quoted string.
    const bool printable = !value->empty() && std::all_of(value->begin(), value->end(), [](char c) {
        return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 126;
    });
    if (!printable) {
        Refuse(path, file.LineOf(key), key, *value,
               emptyAllowed ? UserText("CoreErrors", "a folder name in printable ASCII, or nothing")
                            : UserText("CoreErrors", "a folder name in printable ASCII"));
    }
    return *value;
}

} // namespace

ConfigFile ConfigFile::Parse(std::string_view text) {
    ConfigFile file;
    file.lines_ = SplitTextLines(text);
    return file;
}

// Reads the lines afresh on each call, so a Set is seen at once. Keys match by exact case, and
// when a key is repeated the first line wins.
std::optional<std::string> ConfigFile::Value(std::string_view key) const {
    for (const std::string& line : lines_) {
        if (const auto kv = KeyValue(line); kv && kv->first == key) {
            return kv->second;
        }
    }
    return std::nullopt;
}

// Must pick the same line as Value, since errors pair the value from one with the number from the
// other, and Set replaces the line found here.
std::size_t ConfigFile::LineOf(std::string_view key) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (const auto kv = KeyValue(lines_[i]); kv && kv->first == key) {
            return i + 1;
        }
    }
    return 0;
}

// In effect the lines with text, no leading '#' and no '='. A line such as "= x" is not among
// them: it has an empty key, which ReadProgramConfig then lists as unknown.
std::vector<std::pair<std::size_t, std::string>> ConfigFile::UnreadableLines() const {
    std::vector<std::pair<std::size_t, std::string>> result;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (!IsComment(Trim(lines_[i])) && !KeyValue(lines_[i])) {
            result.emplace_back(i + 1, lines_[i]);
        }
    }
    return result;
}

// Expects a key and value without line breaks, as one element of lines_ stands for one line of the
// file. The old line is replaced whole, including its spacing.
void ConfigFile::Set(std::string_view key, std::string_view value) {
    const std::string line = std::string(key) + " = " + std::string(value);
    // LineOf counts from 1 and gives 0 for a missing key, so 0 selects the append and number - 1
    // is the index. With a repeated key only the first line changes, which is the one Value reads.
    if (const std::size_t number = LineOf(key)) {
        lines_[number - 1] = line;
    } else {
        lines_.push_back(line);
    }
}

// A repeated key is listed once per line, so an unknown key written twice gives two notices.
std::vector<std::pair<std::size_t, std::string>> ConfigFile::Keys() const {
    std::vector<std::pair<std::size_t, std::string>> keys;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (const auto kv = KeyValue(lines_[i])) {
            keys.emplace_back(i + 1, kv->first);
        }
    }
    return keys;
}

std::string ConfigFile::Text() const {
    return JoinCrLf(lines_);
}

// There is no default case, so a compiler can warn when an enumerator is added. Until it gets a
// case, a new one would be written as "none".
std::string SecurityName(Security security) {
    switch (security) {
    case Security::StartTls:
        return "starttls";
    case Security::Tls:
        return "tls";
    case Security::None:
        break;
    }
    return "none";
}

std::string ProtocolName(MailProtocol protocol) {
    return protocol == MailProtocol::Imap ? "imap" : "pop3";
}

std::string ImapRejectName(ImapRejectAction action) {
    return action == ImapRejectAction::Delete ? "delete" : "move";
}

// Compares with what ProtocolName writes, so the spelling lives in one place and a written name
// reads back as the same value. A new protocol must join this list as well. Case counts: "IMAP"
// gives nullopt.
std::optional<MailProtocol> ParseProtocolName(std::string_view name) {
    for (const MailProtocol protocol : {MailProtocol::Pop3, MailProtocol::Imap}) {
        if (name == ProtocolName(protocol)) {
            return protocol;
        }
    }
    return std::nullopt;
}

std::optional<ImapRejectAction> ParseImapRejectName(std::string_view name) {
    for (const ImapRejectAction action : {ImapRejectAction::Move, ImapRejectAction::Delete}) {
        if (name == ImapRejectName(action)) {
            return action;
        }
    }
    return std::nullopt;
}

// ReadProgramConfig spells out the same two words for "auth" itself, so a change here must be made
// there too.
std::string SignInName(SignIn signIn) {
    return signIn == SignIn::OAuth2 ? "oauth2" : "password";
}

// Works like ParseProtocolName: a new mode needs both a case in SecurityName and a place in this
// list.
std::optional<Security> ParseSecurityName(std::string_view name) {
    for (const Security security : {Security::None, Security::StartTls, Security::Tls}) {
        if (name == SecurityName(security)) {
            return security;
        }
    }
    return std::nullopt;
}

bool IsFingerprint(std::string_view text) {
    // 32 pairs of two digits and 31 colons make 95 characters.
    if (text.size() != 32 * 3 - 1) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        // Each group of three is two digits and a colon, so the colons stand at indexes 2, 5, 8
        // and so on. The last index, 94, leaves remainder 1 and must be a digit.
        if (i % 3 == 2 ? c != ':' : !hex) {
            return false;
        }
    }
    return true;
}

// Checks the shape of all lines first, then collects unknown keys, then reads the settings one by
// one. The first bad value throws, so a caller gets either a complete ProgramConfig or none, and
// the notices on unknown keys are lost with it.
ProgramConfig ReadProgramConfig(const ConfigFile& file, const std::string& path) {
    const auto unreadable = file.UnreadableLines();
    if (!unreadable.empty()) {
        throw ConfigError(UserText("CoreErrors", "%1, line %2: '%3' cannot be read (expected key "
                                                 "= value or a # comment)")
                              .Arg(path)
                              .Arg(std::to_string(unreadable.front().first))
                              .Arg(unreadable.front().second));
    }
    ProgramConfig config;
    for (const auto& [line, key] : file.Keys()) {
        if (std::find(std::begin(KnownKeys), std::end(KnownKeys), key) == std::end(KnownKeys)) {
            config.unknownKeys.push_back(
                UserText("CoreErrors",
                         "%1, line %2: '%3' is not a setting this version knows; it is ignored")
                    .Arg(path)
                    .Arg(std::to_string(line))
                    .Arg(std::string(key)));
        }
    }
    // "security =" with no value is refused, because the empty text is no security name. A missing
    // line leaves None with securityGiven false, which lets the caller tell it from a written
    // "none".
    if (const std::optional<std::string> security = file.Value("security")) {
        config.securityGiven = true;
        const std::optional<Security> parsed = ParseSecurityName(*security);
        if (!parsed) {
            Refuse(path, file.LineOf("security"), "security", *security,
                   UserText("CoreErrors", "none, starttls or tls"));
        }
        config.security = *parsed;
    }
    if (const std::optional<std::string> value = file.Value("tls_fingerprint")) {
        // The fingerprint is what follows the last blank; anything before it is the server.
        // "host:995 ab:cd:..." gives the server "host:995" and the fingerprint "ab:cd:...", while
        // a value without a blank is a fingerprint alone.
        const std::size_t space = value->find_last_of(" \t");
        const std::string fingerprint =
            space == std::string::npos ? *value : value->substr(space + 1);
        if (space != std::string::npos) {
            config.tlsFingerprintServer = Trim(value->substr(0, space));
        }
        // An empty value is allowed and leaves both fields empty. A server must contain a colon
        // and no inner blank, so "host ab:cd:..." is refused. A lone "host:995" is refused too,
        // since it is taken for the fingerprint.
        if ((!fingerprint.empty() && !IsFingerprint(fingerprint)) ||
            (space != std::string::npos &&
             (config.tlsFingerprintServer.find_first_of(" \t") != std::string::npos ||
              config.tlsFingerprintServer.find(':') == std::string::npos))) {
            Refuse(path, file.LineOf("tls_fingerprint"), "tls_fingerprint", *value,
                   UserText("CoreErrors", "a SHA-256 fingerprint such as AB:CD:..., or nothing"));
        }
        // Upper-cases a to f by the ASCII distance of 32, so a fingerprint typed in either case is
        // stored as the same text.
        for (char c : fingerprint) {
            config.tlsFingerprint += (c >= 'a' && c <= 'f') ? static_cast<char>(c - 32) : c;
        }
    }
    if (const std::optional<std::string> protocol = file.Value("protocol")) {
        if (const std::optional<MailProtocol> parsed = ParseProtocolName(*protocol)) {
            config.protocol = *parsed;
        } else {
            Refuse(path, file.LineOf("protocol"), "protocol", *protocol,
                   UserText("CoreErrors", "pop3 or imap"));
        }
    }
    // The defaults held in ImapSettings serve as fallbacks. An empty imap_folder is refused, while
    // an empty imap_reject_folder keeps its default.
    config.imap.folder = FolderName(file, path, "imap_folder", config.imap.folder, false);
    config.imap.rejectFolder =
        FolderName(file, path, "imap_reject_folder", config.imap.rejectFolder, true);
    if (const std::optional<std::string> reject = file.Value("imap_reject")) {
        if (const std::optional<ImapRejectAction> parsed = ParseImapRejectName(*reject)) {
            config.imap.reject = *parsed;
        } else {
            Refuse(path, file.LineOf("imap_reject"), "imap_reject", *reject,
                   UserText("CoreErrors", "move or delete"));
        }
    }
    if (const std::optional<std::string> auth = file.Value("auth")) {
        if (*auth == "password") {
            config.signIn = SignIn::Password;
        } else if (*auth == "oauth2") {
            config.signIn = SignIn::OAuth2;
        } else {
            Refuse(path, file.LineOf("auth"), "auth", *auth,
                   UserText("CoreErrors", "password or oauth2"));
        }
    }
    if (const std::optional<std::string> provider = file.Value("oauth_provider")) {
        const std::optional<OAuthProvider> known = OAuthProviderFromName(*provider);
        if (!known) {
            Refuse(path, file.LineOf("oauth_provider"), "oauth_provider", *provider,
                   UserText("CoreErrors", "google, microsoft or custom"));
        }
        config.oauth.provider = *known;
    }
    // Each key is paired with a pointer into config, so the assignment in the loop fills the
    // matching field. An empty address skips the endpoint check and is stored as empty.
    for (const auto& [key, field] : {std::pair{"oauth_authorize_url", &config.oauth.authorizeUrl},
                                     std::pair{"oauth_token_url", &config.oauth.tokenUrl}}) {
        if (const std::optional<std::string> url = file.Value(key)) {
            if (!url->empty() && !IsAllowedOAuthEndpoint(*url)) {
                Refuse(path, file.LineOf(key), key, *url,
                       UserText("CoreErrors",
                                "an https address (plain http only on 127.0.0.1 or localhost)"));
            }
            *field = *url;
        }
    }
    // These three are taken as written, without a check; a missing key and an empty value both
    // give "".
    config.oauth.clientId = file.Value("oauth_client_id").value_or("");
    config.oauth.clientSecret = file.Value("oauth_client_secret").value_or("");
    config.oauth.scope = file.Value("oauth_scope").value_or("");
    config.keepDeleted.days =
        WholeNumber(file, path, "keep_deleted_days", config.keepDeleted.days, MaxKeepDays);
    config.keepDeleted.maxKb =
        WholeNumber(file, path, "keep_deleted_max_kb", config.keepDeleted.maxKb, MaxKeepKb);
    return config;
}

ConfigFile LoadConfigFile(const std::string& path) {
    struct stat st {};
    // Only ENOENT counts as a missing file. After any other failure, such as a denied permission,
    // reading goes on to ReadTextLines, so the trouble is not mistaken for an empty configuration.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        return ConfigFile{};
    }
    // Parse takes one text, so the lines are joined again before it splits them.
    return ConfigFile::Parse(JoinCrLf(ReadTextLines(path)));
}

void SaveConfigFile(const std::string& path, const ConfigFile& file) {
    WriteFileAtomically(path, file.Text());
}
