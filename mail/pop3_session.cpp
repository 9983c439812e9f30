#include "mail/pop3_session.h"

#include "mail/escaped_text.h"
#include "mail/header_summary.h"
#include "mail/host_address.h"
#include "mail/listing_line.h"
#include "mail/mail_errors.h"
#include "mail/sign_in_exchange.h"
#include "mail/sign_in_secrets.h"
#include "text/ascii_case.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// What of a stray reply goes into an error text.

bool BeginsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool FirstWordIs(const std::string& line, std::string_view word) {
    const std::string first = line.substr(0, line.find(' '));
    if (first.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (UpperAZ(first[i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// A server that fails SCRAM's proof may be anyone: it hears nothing more, not even QUIT.
[[noreturn]] void ThrowSignInFault(const UserText& why, bool impostor) {
    if (impostor) {
        throw MailError(
            UserText("MailErrors", "%1; the session was closed without sending anything more")
                .Arg(why));
    }
    throw ProtocolError(UserText("MailErrors", "%1; the session was closed without QUIT").Arg(why));
}

} // namespace

Pop3Session::Pop3Session(Pop3Account account, TraceFunction trace)
    : account_(std::move(account)), connection_(std::move(trace)) {}

Pop3Session::~Pop3Session() {
    Drop();
}

void Pop3Session::CheckCredentials() const {
    CheckSignInSendable(account_);
}

std::string Pop3Session::Scrubbed(std::string text) const {
    return MaskedSecrets(std::move(text), account_);
}

void Pop3Session::Drop() {
    connection_.Close();
    connected_ = false;
}

Pop3Session::Status Pop3Session::ReadStatus(std::string& reply) {
    reply.clear();
    if (lost_ || !connection_.IsOpen()) {
        lost_ = true;
        return Status::Lost;
    }
    connection_.StartReply();
    if (!connection_.ReadLine(reply)) {
        lost_ = true;
        connected_ = false;
        failure_ = LostText();
        Drop();
        return Status::Lost;
    }
    connection_.Trace(Scrubbed(reply), TraceKind::ReplyReceived);
    if (BeginsWith(reply, "+OK")) {
        return Status::Ok;
    }
    if (BeginsWith(reply, "-ERR")) {
        return Status::Err;
    }
    Drop();
    throw ProtocolError(UserText("MailErrors", "The server's reply \"%1\" is neither +OK nor "
                                               "-ERR; the session was closed without QUIT")
                            .Arg(EscapedServerText(Scrubbed(reply))));
}

void Pop3Session::ThrowIfUnasked(const UserText& where) {
    if (!connection_.InputWaiting()) {
        return;
    }
    std::string stray;
    connection_.ReadLine(stray);
    Drop();
    throw ProtocolError(UserText("MailErrors", "The server sent \"%1\" %2, where no reply was "
                                               "due; the session was out of step and was closed "
                                               "without QUIT")
                            .Arg(EscapedServerText(Scrubbed(stray)))
                            .Arg(where));
}

Pop3Session::Status Pop3Session::Command(const std::string& text, std::string& reply,
                                         const std::string& traced) {
    ThrowIfUnasked(UserText("MailErrors", "before a command went out"));
    connection_.SendLines({text}, {traced.empty() ? text : traced});
    return ReadStatus(reply);
}

Pop3Session::BodyEnd Pop3Session::ReadBody(const BodyLineFunction& onLine, std::size_t cap) {
    BodyEnd end;
    std::string line;
    std::size_t total = 0;
    for (;;) {
        bool endedByCrLf = false;
        const LineConnection::BodyLine got = connection_.ReadBodyLine(line, &endedByCrLf);
        if (got == LineConnection::BodyLine::Ended) {
            lost_ = true;
            connected_ = false;
            failure_ = LostText();
            Drop();
            end.body = Body::Lost;
            return end;
        }
        if (got == LineConnection::BodyLine::Line && line == ".") {
            return end;
        }
        if (got == LineConnection::BodyLine::TooLong) {
            end.octets += static_cast<std::int64_t>(MaxLineLength) + 2;
            if (end.body == Body::Whole) {
                end.body = Body::TooLarge;
                end.why =
                    "a line of it is longer than " + std::to_string(MaxLineLength / 1024) + " KiB";
            }
            continue;
        }
        end.octets += static_cast<std::int64_t>(line.size()) + 2;
        total += line.size() + 2;
        if (end.body == Body::Whole && total > cap) {
            end.body = Body::TooLarge;
            end.why = "it is larger than " + std::to_string(cap / 1024) + " KiB";
        }
        if (end.body == Body::Whole) {
            onLine(line, endedByCrLf);
        }
    }
}

bool Pop3Session::ReadWholeBody(const std::function<void(const std::string&)>& onLine,
                                std::size_t cap) {
    const BodyEnd end = ReadBody([&onLine](const std::string& line, bool) { onLine(line); }, cap);
    if (end.body == Body::TooLarge) {
        Drop();
        throw ProtocolError(UserText("MailErrors", "The server's reply was too large (%1); the "
                                                   "session was closed without QUIT")
                                .Arg(end.why));
    }
    return end.body == Body::Whole;
}

bool Pop3Session::EndRefused(Status status, const std::string& reply) {
    if (status == Status::Err) {
        failure_ = Scrubbed(reply);
        std::string ignored;
        try {
            Command("QUIT", ignored);
        } catch (const ProtocolError&) {
            // Nothing was marked: how the server answers QUIT changes nothing.
        } catch (const SessionTimeout&) {
        }
        failure_ = Scrubbed(reply);
    }
    Drop();
    return false;
}

bool Pop3Session::AskCapabilities() {
    pipelining_ = false;
    saslOffered_.clear();
    std::string reply;
    const Status status = Command("CAPA", reply);
    if (status == Status::Lost) {
        return false;
    }
    if (status == Status::Ok) {
        bool offered = false;
        if (!ReadWholeBody(
                [this, &offered](const std::string& line) {
                    offered = offered || FirstWordIs(line, "PIPELINING");
                    if (FirstWordIs(line, "SASL")) {
                        for (std::size_t at = line.find(' '); at != std::string::npos;) {
                            const std::size_t end = line.find(' ', at + 1);
                            const std::string name =
                                line.substr(at + 1, end == std::string::npos ? end : end - at - 1);
                            if (!name.empty()) {
                                saslOffered_.push_back(name);
                            }
                            at = end;
                        }
                    }
                },
                MaxTopReply)) {
            return false;
        }
        pipelining_ = offered && account_.allowPipelining;
    }
    return true;
}

bool Pop3Session::ReadListing(bool uniqueIdsToo) {
    std::string reply;
    Status status = Status::Lost;
    if (uniqueIdsToo) {
        // UIDL goes in the same write; its reply is read after the listing's.
        ThrowIfUnasked(UserText("MailErrors", "before a command went out"));
        connection_.SendLines({"LIST", "UIDL"});
        status = ReadStatus(reply);
    } else {
        status = Command("LIST", reply);
    }
    if (status != Status::Ok) {
        return EndRefused(status, reply);
    }
    std::string line;
    for (;;) {
        if (!connection_.ReadLine(line)) {
            lost_ = true;
            failure_ = LostText();
            Drop();
            return false;
        }
        if (line == ".") {
            return true;
        }
        const auto parsed = ParseListingLine(line);
        if (!parsed) {
            Drop();
            throw ProtocolError(UserText("MailErrors",
                                         "The server's listing line \"%1\" is not a message "
                                         "number and size; the session was closed without QUIT")
                                    .Arg(EscapedServerText(Scrubbed(line))));
        }
        if (!listing_.empty() && parsed->number <= listing_.back().number) {
            Drop();
            throw ProtocolError(UserText("MailErrors", "The server's listing numbers message %1 "
                                                       "after message %2; the session was closed "
                                                       "without QUIT")
                                    .Arg(std::to_string(parsed->number))
                                    .Arg(std::to_string(listing_.back().number)));
        }
        if (listing_.size() == MaxListedMessages) {
            Drop();
            throw ProtocolError(UserText("MailErrors", "The server's listing holds more than %1 "
                                                       "messages; the session was closed without "
                                                       "QUIT")
                                    .Arg(std::to_string(MaxListedMessages)));
        }
        listing_.push_back({parsed->number, parsed->size, {}});
    }
}

bool Pop3Session::ReadUniqueIds(bool alreadySent) {
    std::string reply;
    const Status status = alreadySent ? ReadStatus(reply) : Command("UIDL", reply);
    if (status == Status::Lost) {
        return false;
    }
    if (status == Status::Err) {
        return true; // optional in POP3: the messages simply have no ids
    }
    std::vector<std::string> ids(listing_.size());
    const bool whole = ReadWholeBody(
        [this, &ids](const std::string& line) {
            const std::size_t blank = line.find(' ');
            const auto number = ParseListingLine(line.substr(0, blank) + " 0");
            std::string id = blank == std::string::npos ? std::string() : line.substr(blank + 1);
            id = id.substr(0, id.find(' '));
            if (!number || id.empty()) {
                Drop();
                throw ProtocolError(UserText("MailErrors",
                                             "The server's unique-id line \"%1\" is not a "
                                             "message number and id; the session was closed "
                                             "without QUIT")
                                        .Arg(EscapedServerText(Scrubbed(line))));
            }
            auto at = std::lower_bound(
                listing_.begin(), listing_.end(), number->number,
                [](const ListingEntry& e, std::int32_t n) { return e.number < n; });
            if (at != listing_.end() && at->number == number->number) {
                ids[static_cast<std::size_t>(at - listing_.begin())] = std::move(id);
            }
        },
        MaxTopReply + listing_.size() * 80);
    if (!whole) {
        return false;
    }
    hasUniqueIds_ =
        std::none_of(ids.begin(), ids.end(), [](const std::string& id) { return id.empty(); });
    if (hasUniqueIds_) {
        // Ids that repeat cannot tell the messages apart after a login: as good as none.
        std::vector<std::string> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        hasUniqueIds_ = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    }
    if (hasUniqueIds_) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            listing_[i].uniqueId = std::move(ids[i]);
        }
    }
    return true;
}

bool Pop3Session::Open() {
    Drop();
    listing_.clear();
    hasUniqueIds_ = false;
    pipelining_ = false;
    lost_ = false;
    loginRefused_ = false;
    signInMechanism_.clear();
    failure_ = {};
    CheckCredentials();
    const ServerAddress address = ParseServerAddress(account_.server, account_.security);
    try {
        connection_.SetReceiveTimeout(account_.receiveTimeoutMs);
        connection_.SetPassDeadline(account_.passTimeoutMs < 0
                                        ? LineConnection::Clock::time_point::max()
                                        : LineConnection::Clock::now() +
                                              std::chrono::milliseconds(account_.passTimeoutMs),
                                    account_.passTimeoutMs);
        UserText why;
        if (!connection_.Connect(address.host, address.port, account_.connectTimeoutMs, why)) {
            failure_ = why;
            return false;
        }
        if (account_.security == Security::Tls) {
            connection_.StartTls(address.host, address.port, account_.tlsFingerprint,
                                 account_.tlsFingerprintServer);
        }
        std::string reply;
        Status status = ReadStatus(reply);
        if (status != Status::Ok) {
            if (status == Status::Err) {
                failure_ = Scrubbed(reply);
            }
            Drop();
            return false;
        }
        if (!AskCapabilities()) {
            return false;
        }
        if (account_.security == Security::StartTls) {
            status = Command("STLS", reply);
            if (status != Status::Ok) {
                Drop();
                throw MailError(status == Status::Err
                                    ? UserText("MailErrors", "The server refused STLS (\"%1\"); "
                                                             "nothing more was sent")
                                          .Arg(EscapedServerText(Scrubbed(reply)))
                                    : UserText("MailErrors", "The server closed the connection "
                                                             "after STLS; nothing more was sent"));
            }
            connection_.StartTls(address.host, address.port, account_.tlsFingerprint,
                                 account_.tlsFingerprintServer);
            // What the server said before TLS could have been changed on the way.
            if (!AskCapabilities()) {
                return false;
            }
        }
        if (!LogIn()) {
            return false;
        }
        // With pipelining LIST and UIDL cost one round trip, not two.
        const bool together = pipelining_ && account_.askUniqueIds;
        if (!ReadListing(together) || (account_.askUniqueIds && !ReadUniqueIds(together))) {
            return false;
        }
        connected_ = true;
        return true;
    } catch (const MailError&) {
        Drop();
        throw;
    }
}

bool Pop3Session::LogIn() {
    const bool token = account_.signIn == SignIn::OAuth2;
    const std::optional<SaslMechanism> mechanism = ChooseSaslMechanism(
        saslOffered_, token ? SaslCredentialKind::BearerToken : SaslCredentialKind::Password,
        account_.allowOAuthBearer);
    if (mechanism) {
        return Authenticate(*mechanism);
    }
    if (token) {
        Drop();
        throw MailError(UserText("MailErrors", "The server offers no OAuth 2.0 sign-in (XOAUTH2 "
                                               "or OAUTHBEARER); the access token was not sent"));
    }
    signInMechanism_ = "USER";
    std::string reply;
    Status status = Command("USER " + account_.userId, reply);
    if (status == Status::Ok) {
        status = Command("PASS " + account_.password, reply, "PASS *****");
    }
    if (status != Status::Ok) {
        loginRefused_ = status == Status::Err;
        return EndRefused(status, reply);
    }
    return true;
}

bool Pop3Session::Authenticate(SaslMechanism mechanism) {
    const std::string name = SaslMechanismName(mechanism);
    signInMechanism_ = name;
    const ServerAddress address = ParseServerAddress(account_.server, account_.security);
    const bool token = account_.signIn == SignIn::OAuth2;
    SignInExchange exchange(mechanism,
                            {account_.userId, token ? account_.accessToken : account_.password,
                             address.host, address.port});
    const std::string command = "AUTH " + name;
    // A command line may hold 255 octets with its CR LF; a longer first response waits for
    // the server's empty challenge instead.
    const bool inlineResponse = command.size() + 1 + exchange.Initial().size() + 2 <= 255;
    const SignInLine start = exchange.Start(command, inlineResponse);
    connection_.SendLines({start.line}, {start.traced});
    try {
        for (;;) {
            std::string reply;
            connection_.StartReply();
            if (!connection_.ReadLine(reply)) {
                lost_ = true;
                failure_ = LostText();
                Drop();
                return false;
            }
            connection_.Trace(Scrubbed(reply), TraceKind::ReplyReceived);
            if (BeginsWith(reply, "-ERR")) {
                loginRefused_ = true;
                EndRefused(Status::Err, reply);
                if (!exchange.Refusal().Empty()) {
                    failure_ =
                        UserText("MailErrors", "%1: %2").Arg(exchange.Refusal()).Arg(failure_);
                }
                return false;
            }
            if (BeginsWith(reply, "+OK")) {
                exchange.Succeeded();
                return true;
            }
            if (reply.empty() || reply[0] != '+' || (reply.size() > 1 && reply[1] != ' ')) {
                throw SignInFault(UserText("MailErrors", "The server's reply \"%1\" to AUTH is "
                                                         "neither +OK, -ERR nor a challenge")
                                      .Arg(EscapedServerText(Scrubbed(reply))),
                                  false);
            }
            const SignInLine answer =
                exchange.Answer(reply.size() > 2 ? reply.substr(2) : std::string());
            connection_.SendLines({answer.line}, {answer.traced});
        }
    } catch (const SignInFault& fault) {
        Drop();
        ThrowSignInFault(fault.Why(), fault.Impostor());
    }
}
