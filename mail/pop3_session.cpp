#include "mail/pop3_session.h"

#include "mail/header_summary.h"
#include "mail/host_address.h"
#include "mail/listing_line.h"
#include "mail/mail_errors.h"

#include <algorithm>
#include <cstdio>

namespace {

// What of a stray reply goes into an error text.
constexpr std::size_t ShownReplyLength = 60;

bool BeginsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool HoldsLineBreakOrNul(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

std::string Shown(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < ShownReplyLength; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c > 126 || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > ShownReplyLength) {
        out += "...";
    }
    return out;
}

bool FirstWordIs(const std::string& line, std::string_view word) {
    const std::string first = line.substr(0, line.find(' '));
    if (first.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = first[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != word[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

Pop3Session::Pop3Session(Pop3Account account, TraceFunction trace)
    : account_(std::move(account)), connection_(std::move(trace)) {}

Pop3Session::~Pop3Session() {
    Drop();
}

void Pop3Session::CheckCredentials() const {
    // A line break would end the command early and let the rest reach the server as
    // commands of its own.
    if (HoldsLineBreakOrNul(account_.userId)) {
        throw MailError("The user id contains a line break or NUL character; nothing was sent "
                        "to the server");
    }
    if (HoldsLineBreakOrNul(account_.password)) {
        throw MailError("The password contains a line break or NUL character; nothing was sent "
                        "to the server");
    }
}

std::string Pop3Session::Scrubbed(std::string text) const {
    const std::string& password = account_.password;
    if (password.empty()) {
        return text;
    }
    for (std::size_t at; (at = text.find(password)) != std::string::npos;) {
        text.replace(at, password.size(), "*****");
    }
    return text;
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
        failure_ = LostText;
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
    throw ProtocolError("The server's reply \"" + Shown(Scrubbed(reply)) +
                        "\" is neither +OK nor -ERR; the session was closed without QUIT");
}

Pop3Session::Status Pop3Session::Command(const std::string& text, std::string& reply,
                                         const std::string& traced) {
    connection_.SendLines({text}, {traced.empty() ? text : traced});
    return ReadStatus(reply);
}

bool Pop3Session::ReadBody(const std::function<void(const std::string&)>& onLine, std::size_t cap) {
    std::string line;
    std::size_t total = 0;
    for (;;) {
        if (!connection_.ReadLine(line)) {
            lost_ = true;
            connected_ = false;
            failure_ = LostText;
            Drop();
            return false;
        }
        if (line == ".") {
            return true;
        }
        total += line.size() + 2;
        if (total > cap) {
            Drop();
            throw ProtocolError("The server's reply grew past " + std::to_string(cap / 1024) +
                                " KiB; the session was closed without QUIT");
        }
        onLine(line);
    }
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
    std::string reply;
    const Status status = Command("CAPA", reply);
    if (status == Status::Lost) {
        return false;
    }
    if (status == Status::Ok) {
        bool offered = false;
        if (!ReadBody(
                [&offered](const std::string& line) {
                    offered = offered || FirstWordIs(line, "PIPELINING");
                },
                MaxTopReply)) {
            return false;
        }
        pipelining_ = offered && account_.allowPipelining;
    }
    return true;
}

bool Pop3Session::ReadListing() {
    std::string reply;
    const Status status = Command("LIST", reply);
    if (status != Status::Ok) {
        return EndRefused(status, reply);
    }
    std::string line;
    for (;;) {
        if (!connection_.ReadLine(line)) {
            lost_ = true;
            failure_ = LostText;
            Drop();
            return false;
        }
        if (line == ".") {
            return true;
        }
        const auto parsed = ParseListingLine(line);
        if (!parsed) {
            Drop();
            throw ProtocolError("The server's listing line \"" + Shown(Scrubbed(line)) +
                                "\" is not a message number and size; the session was closed "
                                "without QUIT");
        }
        if (!listing_.empty() && parsed->number <= listing_.back().number) {
            Drop();
            throw ProtocolError("The server's listing numbers message " +
                                std::to_string(parsed->number) + " after message " +
                                std::to_string(listing_.back().number) +
                                "; the session was closed without QUIT");
        }
        if (listing_.size() == MaxListedMessages) {
            Drop();
            throw ProtocolError("The server's listing holds more than " +
                                std::to_string(MaxListedMessages) +
                                " messages; the session was closed without QUIT");
        }
        listing_.push_back({parsed->number, parsed->size, {}});
    }
}

bool Pop3Session::ReadUniqueIds() {
    std::string reply;
    const Status status = Command("UIDL", reply);
    if (status == Status::Lost) {
        return false;
    }
    if (status == Status::Err) {
        return true; // optional in POP3: the messages simply have no ids
    }
    std::vector<std::string> ids(listing_.size());
    const bool whole = ReadBody(
        [this, &ids](const std::string& line) {
            const std::size_t blank = line.find(' ');
            const auto number = ParseListingLine(line.substr(0, blank) + " 0");
            std::string id = blank == std::string::npos ? std::string() : line.substr(blank + 1);
            id = id.substr(0, id.find(' '));
            if (!number || id.empty()) {
                Drop();
                throw ProtocolError("The server's unique-id line \"" + Shown(Scrubbed(line)) +
                                    "\" is not a message number and id; the session was "
                                    "closed without QUIT");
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
    failure_.clear();
    CheckCredentials();
    const ServerAddress address = ParseServerAddress(account_.server, account_.security);
    try {
        connection_.SetReceiveTimeout(account_.receiveTimeoutMs);
        connection_.SetPassDeadline(account_.passTimeoutMs < 0
                                        ? LineConnection::Clock::time_point::max()
                                        : LineConnection::Clock::now() +
                                              std::chrono::milliseconds(account_.passTimeoutMs),
                                    account_.passTimeoutMs);
        std::string why;
        if (!connection_.Connect(address.host, address.port, account_.connectTimeoutMs, why)) {
            failure_ = why;
            return false;
        }
        if (account_.security == Security::Tls) {
            connection_.StartTls(address.host, account_.tlsFingerprint);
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
                                    ? "The server refused STLS (\"" + Shown(Scrubbed(reply)) +
                                          "\"); nothing more was sent"
                                    : "The server closed the connection after STLS; nothing "
                                      "more was sent");
            }
            connection_.StartTls(address.host, account_.tlsFingerprint);
            // What the server said before TLS could have been changed on the way.
            if (!AskCapabilities()) {
                return false;
            }
        }
        status = Command("USER " + account_.userId, reply);
        if (status != Status::Ok) {
            return EndRefused(status, reply);
        }
        status = Command("PASS " + account_.password, reply, "PASS *****");
        if (status != Status::Ok) {
            return EndRefused(status, reply);
        }
        if (!ReadListing() || (account_.askUniqueIds && !ReadUniqueIds())) {
            return false;
        }
        connected_ = true;
        return true;
    } catch (const MailError&) {
        Drop();
        throw;
    }
}
