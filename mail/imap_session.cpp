// The IMAP session: connection, responses, login and folders. The mailbox commands (fetch,
// move, delete, IDLE) are in imap_session_mailbox.cpp.
#include "mail/imap_session.h"

#include "mail/host_address.h"
#include "mail/imap_session_parts.h"
#include "mail/mail_errors.h"
#include "mail/sign_in_exchange.h"
#include "mail/sign_in_secrets.h"

#include <algorithm>
#include <utility>

using namespace imap_parts;

namespace imap_parts {

bool Quotable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 1 && u <= 127 && c != '\r' && c != '\n';
    });
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

void CheckFolderName(const std::string& name) {
    const bool printable = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 32 && u <= 126;
    });
    if (!printable) {
        throw MailError("The folder name \"" + EscapedServerText(name) +
                        "\" is empty or holds characters other than printable ASCII; nothing "
                        "was sent to the server");
    }
}

} // namespace imap_parts

namespace {

UserText LostText() {
    return UserText("MailErrors", "The server closed the connection");
}

bool ParseDecimal(const std::string& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const unsigned long long parsed = std::stoull(text);
    if (parsed > 0xFFFFFFFFull) {
        return false;
    }
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

// A uid-set of a COPYUID code ("4,7:9"), each range in ascending order; false for anything
// else, a UID of 0, or more than limit UIDs in all.
bool ParseUidSet(const std::string& text, std::vector<std::uint32_t>& uids, std::size_t limit) {
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string piece = text.substr(at, comma - at);
        const std::size_t colon = piece.find(':');
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        if (!ParseDecimal(piece.substr(0, colon), low) ||
            !ParseDecimal(colon == std::string::npos ? piece : piece.substr(colon + 1), high) ||
            low == 0 || high == 0) {
            return false;
        }
        if (high < low) {
            std::swap(low, high);
        }
        if (high - low >= limit - std::min(limit, uids.size())) {
            return false;
        }
        for (std::uint64_t uid = low; uid <= high; ++uid) {
            uids.push_back(static_cast<std::uint32_t>(uid));
        }
        at = comma + 1;
    }
    return true;
}

} // namespace

std::uint16_t ImapDefaultPort(Security security) {
    return security == Security::Tls ? 993 : 143;
}

ImapSession::ImapSession(ImapAccount account, TraceFunction trace)
    : account_(std::move(account)), tracing_(static_cast<bool>(trace)),
      connection_(std::move(trace)) {}

ImapSession::~ImapSession() {
    Drop();
}

void ImapSession::CheckCredentials() const {
    CheckSignInSendable(account_);
}

std::string ImapSession::Scrubbed(std::string text) const {
    return MaskedSecrets(std::move(text), account_);
}

void ImapSession::Drop() {
    connection_.Close();
    connected_ = false;
    folderOpen_ = false;
}

ImapSession::Status ImapSession::Lost() {
    if (failure_.Empty()) {
        failure_ = LostText();
    }
    Drop();
    return Status::Lost;
}

std::string ImapSession::NextTag() {
    return "a" + std::to_string(++tagNumber_);
}

bool ImapSession::HasCapability(const std::string& name) const {
    return capabilities_.count(name) != 0;
}

bool ImapSession::ReadResponse(ImapResponse& response, std::size_t maxOctets) {
    response = ImapResponse{};
    std::string line;
    for (;;) {
        if (!connection_.IsOpen() || !connection_.ReadLine(line)) {
            return false;
        }
        if (tracing_) {
            connection_.Trace(Scrubbed(line), TraceKind::ReplyReceived);
        }
        response.octets += line.size() + 2;
        const auto announced = AnnouncedLiteral(line);
        if (!announced) {
            response.segments.push_back(std::move(line));
            return true;
        }
        if (*announced > maxOctets || response.octets + *announced > maxOctets) {
            Drop();
            throw ProtocolError("The server announced " + std::to_string(*announced) +
                                " octets after \"" + EscapedServerText(Scrubbed(line)) +
                                "\", more than " + std::to_string(maxOctets / 1024) +
                                " KiB; the session was closed");
        }
        response.segments.push_back(std::move(line));
        line.clear();
        std::string literal;
        literal.reserve(*announced);
        if (!connection_.ReadOctets(*announced, literal)) {
            return false;
        }
        response.octets += *announced;
        response.literals.push_back(std::move(literal));
    }
}

void ImapSession::ReadCode(const std::string& text) {
    if (text.empty() || text.front() != '[') {
        return;
    }
    const std::size_t close = text.find(']');
    const std::string code =
        text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    const std::size_t blank = code.find(' ');
    const std::string key = UpperAZ(code.substr(0, blank));
    const std::string argument =
        blank == std::string::npos ? std::string() : code.substr(blank + 1);
    if (key == "CAPABILITY") {
        capabilities_.clear();
        std::size_t at = 0;
        while (at < argument.size()) {
            const std::size_t end = std::min(argument.find(' ', at), argument.size());
            if (end > at) {
                capabilities_.insert(UpperAZ(argument.substr(at, end - at)));
            }
            at = end + 1;
        }
        return;
    }
    if (key == "COPYUID") {
        ReadCopyUid(argument);
        return;
    }
    std::uint32_t value = 0;
    if (key == "UIDVALIDITY" && ParseDecimal(argument, value)) {
        if (selecting_) {
            folder_.uidValidity = value;
        } else if (folderOpen_ && value != folder_.uidValidity) {
            // The folder was replaced under us: its UIDs now name other messages.
            folderChanged_ = true;
        }
    } else if (key == "UIDNEXT" && ParseDecimal(argument, value)) {
        if (selecting_ || value > folder_.uidNext) {
            folder_.uidNext = value;
        }
    }
}

void ImapSession::ReadCopyUid(const std::string& argument) {
    // "validity sources targets": the n-th source UID became the n-th target UID. A code
    // that does not pair up, or names more UIDs than the action sent, is not believed.
    const std::size_t first = argument.find(' ');
    const std::size_t second = first == std::string::npos ? first : argument.find(' ', first + 1);
    std::uint32_t validity = 0;
    std::vector<std::uint32_t> sources;
    std::vector<std::uint32_t> targets;
    if (second == std::string::npos || !ParseDecimal(argument.substr(0, first), validity) ||
        validity == 0 ||
        !ParseUidSet(argument.substr(first + 1, second - first - 1), sources, copyUidsAsked_) ||
        !ParseUidSet(argument.substr(second + 1), targets, copyUidsAsked_) ||
        sources.size() != targets.size() || copiedUids_.size() + sources.size() > copyUidsAsked_) {
        return;
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        copiedUids_.push_back({sources[i], validity, targets[i]});
    }
}

bool ImapSession::HandleUntagged(const ImapResponse& response, const UntaggedHandler& onUntagged) {
    ImapTokenReader reader(response);
    reader.Expect('*', "\"*\"");
    reader.ExpectSpace();
    std::uint32_t number = 0;
    const bool numbered = reader.Peek() >= '0' && reader.Peek() <= '9';
    if (numbered) {
        number = reader.Number("a message number");
        reader.ExpectSpace();
    }
    const std::string word = UpperAZ(reader.Word("a response keyword"));
    if (numbered) {
        if (word == "EXISTS") {
            newMail_ = newMail_ || number > folder_.exists;
            folder_.exists = number;
            return true;
        }
        if (word == "EXPUNGE") {
            // UIDs do not shift when another client expunges; only the count does.
            if (folder_.exists > 0) {
                --folder_.exists;
            }
            return true;
        }
        if (word == "RECENT") {
            return true;
        }
    } else if (word == "BYE") {
        reader.Skip(' ');
        const std::string text = Scrubbed(reader.Rest());
        failure_ = UserText("MailErrors", "The server ended the session: %1").Arg(text);
        return loggingOut_;
    } else if (word == "OK" || word == "NO" || word == "BAD" || word == "PREAUTH") {
        reader.Skip(' ');
        ReadCode(reader.Rest());
        return true;
    } else if (word == "CAPABILITY") {
        reader.Skip(' ');
        ReadCode("[CAPABILITY " + reader.Rest() + "]");
        return true;
    }
    if (onUntagged) {
        onUntagged(word, number, reader);
    }
    return true;
}

bool ImapSession::SendTagged(const std::string& text, const std::string& traced) {
    tag_ = NextTag();
    return connection_.SendLines({tag_ + " " + text},
                                 {tag_ + " " + (traced.empty() ? text : traced)});
}

ImapSession::Status ImapSession::ReadUntil(bool continuation, std::string& reply,
                                           const UntaggedHandler& onUntagged, std::size_t maxOctets,
                                           bool& ended) {
    ended = false;
    for (;;) {
        ImapResponse response;
        if (!ReadResponse(response, maxOctets)) {
            return Lost();
        }
        const std::string& first = response.FirstLine();
        if (first.rfind("* ", 0) == 0) {
            if (!HandleUntagged(response, onUntagged)) {
                return Lost();
            }
            // A server still sending is making progress: each response restarts the wait.
            connection_.StartReply();
            continue;
        }
        if (first.rfind('+', 0) == 0) {
            if (continuation) {
                reply = first.size() > 2 ? first.substr(2) : std::string();
                return Status::Ok;
            }
            Drop();
            throw ProtocolError("The server asked for more (\"" +
                                EscapedServerText(Scrubbed(first)) +
                                "\") where no command of ours waits; the session was closed");
        }
        const std::size_t blank = first.find(' ');
        const std::string tag = first.substr(0, blank);
        if (tag != tag_) {
            Drop();
            throw ProtocolError("The server answered with the tag \"" + EscapedServerText(tag) +
                                "\" while command " + tag_ +
                                " was waiting; the session was closed");
        }
        const std::string rest =
            blank == std::string::npos ? std::string() : first.substr(blank + 1);
        const std::size_t wordEnd = std::min(rest.find(' '), rest.size());
        const std::string word = UpperAZ(rest.substr(0, wordEnd));
        reply = Scrubbed(wordEnd < rest.size() ? rest.substr(wordEnd + 1) : std::string());
        ended = true;
        if (word == "OK") {
            ReadCode(reply);
            return Status::Ok;
        }
        if (word == "NO") {
            return Status::No;
        }
        if (word == "BAD") {
            return Status::Bad;
        }
        Drop();
        throw ProtocolError("The server's status \"" + EscapedServerText(Scrubbed(first)) +
                            "\" is neither OK, NO nor BAD; the session was closed");
    }
}

ImapSession::Status ImapSession::AwaitTagged(std::string& reply, const UntaggedHandler& onUntagged,
                                             std::size_t maxOctets) {
    bool ended = false;
    return ReadUntil(false, reply, onUntagged, maxOctets, ended);
}

ImapSession::Status ImapSession::AwaitContinuation(std::string& reply, bool& ended) {
    return ReadUntil(true, reply, {}, std::size_t{64} * 1024, ended);
}

ImapSession::Status ImapSession::Command(const std::string& text, std::string& reply,
                                         const UntaggedHandler& onUntagged,
                                         const std::string& traced, std::size_t maxOctets) {
    reply.clear();
    if (!connection_.IsOpen() || !SendTagged(text, traced)) {
        return Lost();
    }
    return AwaitTagged(reply, onUntagged, maxOctets);
}

bool ImapSession::AskCapabilities() {
    std::string reply;
    const Status status = Command("CAPABILITY", reply);
    if (status == Status::Lost) {
        return false;
    }
    if (status != Status::Ok) {
        failure_ = UserText("MailErrors", "The server refused CAPABILITY: %1").Arg(reply);
        Logout();
        return false;
    }
    return true;
}

const std::string& ImapSession::Secret() const {
    return account_.signIn == SignIn::OAuth2 ? account_.accessToken : account_.password;
}

bool ImapSession::LogIn() {
    const bool token = account_.signIn == SignIn::OAuth2;
    std::vector<std::string> offered;
    for (const std::string& capability : capabilities_) {
        if (capability.rfind("AUTH=", 0) == 0) {
            offered.push_back(capability.substr(5));
        }
    }
    const std::optional<SaslMechanism> mechanism = ChooseSaslMechanism(
        offered, token ? SaslCredentialKind::BearerToken : SaslCredentialKind::Password,
        account_.allowOAuthBearer);
    if (!mechanism && token) {
        Drop();
        throw MailError(UserText("MailErrors", "The server offers no OAuth 2.0 sign-in (XOAUTH2 "
                                               "or OAUTHBEARER); the access token was not sent"));
    }
    if (!mechanism && HasCapability("LOGINDISABLED")) {
        Drop();
        throw MailError(UserText("MailErrors",
                                 "The server allows no login on this connection without TLS; "
                                 "choose SSL/TLS or STARTTLS. The password was not sent"));
    }
    const bool initialResponse = HasCapability("SASL-IR");
    // The capabilities may change with the login; the server's new list is read after it.
    capabilities_.clear();
    if (mechanism) {
        return Authenticate(*mechanism, initialResponse);
    }
    std::string reply;
    const Status status = LoginCommand(reply);
    if (status == Status::Ok) {
        return true;
    }
    if (status != Status::Lost) {
        const UserText why = UserText("MailErrors", "The server refused the login: %1").Arg(reply);
        Logout();
        failure_ = why;
        loginRefused_ = true;
    }
    return false;
}

ImapSession::Status ImapSession::LoginCommand(std::string& reply) {
    if (Quotable(account_.userId) && Quotable(account_.password)) {
        return Command("LOGIN " + Quoted(account_.userId) + " " + Quoted(account_.password), reply,
                       {}, "LOGIN " + Quoted(account_.userId) + " *****");
    }
    // Octets above 127 cannot be quoted: both go as literals, each after the server's "+".
    const std::string user = "{" + std::to_string(account_.userId.size()) + "}";
    const std::string pass = "{" + std::to_string(account_.password.size()) + "}";
    bool ended = false;
    if (!SendTagged("LOGIN " + user, {})) {
        return Lost();
    }
    Status status = AwaitContinuation(reply, ended);
    if (status != Status::Ok || ended) {
        return status;
    }
    if (!connection_.SendLines({account_.userId + " " + pass})) {
        return Lost();
    }
    status = AwaitContinuation(reply, ended);
    if (status != Status::Ok || ended) {
        return status;
    }
    if (!connection_.SendLines({account_.password}, {"*****"})) {
        return Lost();
    }
    return AwaitTagged(reply, {}, std::size_t{64} * 1024);
}

bool ImapSession::Authenticate(SaslMechanism mechanism, bool inlineResponse) {
    const std::string name = SaslMechanismName(mechanism);
    const ServerAddress address =
        ParseServerAddress(account_.server, ImapDefaultPort(account_.security));
    SignInExchange exchange(mechanism, {account_.userId, Secret(), address.host, address.port});
    const SignInLine start = exchange.Start("AUTHENTICATE " + name, inlineResponse);
    if (!SendTagged(start.line, start.traced)) {
        Lost();
        return false;
    }
    try {
        for (;;) {
            std::string reply;
            bool ended = false;
            const Status status = AwaitContinuation(reply, ended);
            if (status == Status::Lost) {
                return false;
            }
            if (ended) {
                if (status != Status::Ok) {
                    const UserText& refusal = exchange.Refusal();
                    const UserText why =
                        refusal.Empty()
                            ? UserText("MailErrors", "The server refused the sign-in (%1): %2")
                                  .Arg(name)
                                  .Arg(reply)
                            : UserText("MailErrors", "The server refused the sign-in (%1): %2: %3")
                                  .Arg(name)
                                  .Arg(refusal)
                                  .Arg(reply);
                    Logout();
                    failure_ = why;
                    loginRefused_ = true;
                    return false;
                }
                exchange.Succeeded();
                return true;
            }
            const SignInLine answer = exchange.Answer(reply);
            if (!connection_.SendLines({answer.line}, {answer.traced})) {
                Lost();
                return false;
            }
        }
    } catch (const SignInFault& fault) {
        Drop();
        if (fault.Impostor()) {
            throw MailError(
                UserText("MailErrors", "%1; the session was closed without sending anything more")
                    .Arg(fault.Why()));
        }
        throw ProtocolError(UserText("MailErrors", "%1; the session was closed").Arg(fault.Why()));
    }
}

bool ImapSession::Open() {
    Drop();
    capabilities_.clear();
    folder_ = ImapFolder{};
    folderChanged_ = false;
    newMail_ = false;
    loginRefused_ = false;
    tagNumber_ = 0;
    tag_.clear();
    failure_ = {};
    CheckCredentials();
    const ServerAddress address =
        ParseServerAddress(account_.server, ImapDefaultPort(account_.security));
    return Guarded([&] {
        connection_.SetReceiveTimeout(account_.receiveTimeoutMs);
        RestartPassDeadline();
        UserText why;
        if (!connection_.Connect(address.host, address.port, account_.connectTimeoutMs, why)) {
            failure_ = why;
            return false;
        }
        if (account_.security == Security::Tls) {
            connection_.StartTls(address.host, address.port, account_.tlsFingerprint,
                                 account_.tlsFingerprintServer);
        }
        connection_.StartReply();
        ImapResponse greeting;
        if (!ReadResponse(greeting, std::size_t{64} * 1024)) {
            Lost();
            return false;
        }
        const std::string& first = greeting.FirstLine();
        const std::string word = UpperAZ(first.substr(0, first.find(' ', 2)));
        if (word != "* OK" && word != "* PREAUTH" && word != "* BYE") {
            Drop();
            throw ProtocolError(UserText("MailErrors", "The server's greeting \"%1\" is not IMAP; "
                                                       "the session was closed")
                                    .Arg(EscapedServerText(first)));
        }
        const bool preauth = word == "* PREAUTH";
        if (!HandleUntagged(greeting, {})) {
            Drop();
            return false;
        }
        if (account_.security == Security::StartTls) {
            if (preauth) {
                Drop();
                throw MailError(UserText("MailErrors", "The server logged in before STARTTLS could "
                                                       "protect the session; nothing was sent"));
            }
            if (capabilities_.empty() && !AskCapabilities()) {
                return false;
            }
            if (!HasCapability("STARTTLS")) {
                Drop();
                throw MailError(UserText("MailErrors",
                                         "The server does not offer STARTTLS; the password was "
                                         "not sent"));
            }
            std::string reply;
            const Status status = Command("STARTTLS", reply);
            if (status != Status::Ok) {
                Drop();
                throw MailError(status == Status::Lost
                                    ? UserText("MailErrors",
                                               "The server closed the connection "
                                               "after STARTTLS; nothing more was sent")
                                    : UserText("MailErrors", "The server refused STARTTLS "
                                                             "(\"%1\"); nothing more was sent")
                                          .Arg(EscapedServerText(reply)));
            }
            connection_.StartTls(address.host, address.port, account_.tlsFingerprint,
                                 account_.tlsFingerprintServer);
            // What the server said before TLS could have been changed on the way.
            capabilities_.clear();
        }
        if (capabilities_.empty() && !AskCapabilities()) {
            return false;
        }
        if (!preauth && !LogIn()) {
            return false;
        }
        if (capabilities_.empty() && !AskCapabilities()) {
            return false;
        }
        connected_ = true;
        return true;
    });
}

void ImapSession::RestartPassDeadline() {
    connection_.SetPassDeadline(account_.passTimeoutMs < 0
                                    ? LineConnection::Clock::time_point::max()
                                    : LineConnection::Clock::now() +
                                          std::chrono::milliseconds(account_.passTimeoutMs),
                                account_.passTimeoutMs);
}

bool ImapSession::OpenFolder(const std::string& name, bool readOnly) {
    CheckFolderName(name);
    folderOpen_ = false;
    folderChanged_ = false;
    folder_ = ImapFolder{};
    folder_.name = name;
    if (!connected_) {
        return false;
    }
    return Guarded([&] {
        std::string reply;
        selecting_ = true;
        Status status;
        try {
            status = Command((readOnly ? "EXAMINE " : "SELECT ") + Quoted(name), reply);
        } catch (...) {
            selecting_ = false;
            throw;
        }
        selecting_ = false;
        newMail_ = false;
        if (status == Status::Lost) {
            return false;
        }
        if (status != Status::Ok) {
            failure_ = UserText("MailErrors", "The server refused to open the folder \"%1\": %2")
                           .Arg(name)
                           .Arg(reply);
            return false;
        }
        if (folder_.uidValidity == 0) {
            // Without it no UID can be trusted to name the message it named before.
            failure_ = UserText("MailErrors", "The server gave no UIDVALIDITY for the folder "
                                              "\"%1\"; nothing was done in it")
                           .Arg(name);
            return false;
        }
        folder_.readOnly = readOnly || UpperAZ(reply).rfind("[READ-ONLY]", 0) == 0;
        folderOpen_ = true;
        return true;
    });
}

std::string ImapSession::RejectFolder(const std::string& configured) {
    if (!configured.empty()) {
        CheckFolderName(configured);
    }
    if (!connected_) {
        return {};
    }
    return Guarded([&]() -> std::string {
        std::string marked;
        bool exists = false;
        std::string wanted = configured.empty() ? std::string("Junk") : configured;
        const UntaggedHandler onList = [&](const std::string& word, std::uint32_t,
                                           ImapTokenReader& reader) {
            if (word != "LIST") {
                return;
            }
            reader.ExpectSpace();
            const std::vector<std::string> attributes = reader.WordList("mailbox attributes");
            reader.ExpectSpace();
            reader.NString("a hierarchy delimiter");
            reader.ExpectSpace();
            const std::string name = reader.AString("a mailbox name");
            bool selectable = true;
            bool junk = false;
            for (const std::string& a : attributes) {
                const std::string attribute = UpperAZ(a);
                selectable =
                    selectable && attribute != "\\NOSELECT" && attribute != "\\NONEXISTENT";
                junk = junk || attribute == "\\JUNK";
            }
            if (!selectable) {
                return;
            }
            if (junk && marked.empty()) {
                marked = name;
            }
            exists = exists || name == wanted;
        };
        std::string reply;
        Status status = Status::Bad;
        if (configured.empty() && HasCapability("SPECIAL-USE")) {
            status = Command("LIST \"\" \"*\" RETURN (SPECIAL-USE)", reply, onList);
        }
        if (status == Status::Bad || status == Status::No) {
            status = Command(configured.empty() ? std::string("LIST \"\" \"*\"")
                                                : "LIST \"\" " + Quoted(configured),
                             reply, onList);
        }
        if (status == Status::Lost) {
            return {};
        }
        if (configured.empty() && !marked.empty()) {
            return marked;
        }
        if (!exists) {
            status = Command("CREATE " + Quoted(wanted), reply);
            if (status != Status::Ok) {
                if (status != Status::Lost) {
                    failure_ = UserText("MailErrors", "The folder \"%1\" does not exist and the "
                                                      "server refused to create it: %2")
                                   .Arg(wanted)
                                   .Arg(reply);
                }
                return {};
            }
        }
        return wanted;
    });
}

void ImapSession::Logout() {
    if (connection_.IsOpen()) {
        const UserText failure = failure_;
        loggingOut_ = true;
        try {
            std::string reply;
            Command("LOGOUT", reply);
        } catch (const ProtocolError&) {
            // Nothing is pending by now: how the server answers LOGOUT changes nothing.
        } catch (const SessionTimeout&) {
        }
        loggingOut_ = false;
        failure_ = failure;
    }
    Drop();
}

void ImapSession::Abandon() {
    Drop();
}

void ImapSession::Cancel() {
    connection_.Shutdown();
}
