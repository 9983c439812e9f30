#include "mail/host_address.h"

#include "mail/mail_errors.h"

#include <algorithm>

namespace {

std::uint16_t ParsePort(const std::string& digits, const std::string& text) {
    const bool numeric =
        !digits.empty() && digits.size() <= 5 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    const long value = numeric ? std::stol(digits) : 0;
    if (value < 1 || value > 65535) {
        throw MailError(UserText("MailErrors",
                                 "The server \"%1\" has port \"%2\"; a port is a number from 1 "
                                 "to 65535")
                            .Arg(text)
                            .Arg(digits));
    }
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::uint16_t DefaultPort(Security security) {
    return security == Security::Tls ? 995 : 110;
}

ServerAddress ParseServerAddress(const std::string& text, Security security) {
    return ParseServerAddress(text, DefaultPort(security));
}

ServerAddress ParseServerAddress(const std::string& text, std::uint16_t defaultPort) {
    ServerAddress address;
    address.port = defaultPort;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) {
            throw MailError(
                UserText("MailErrors", "The server \"%1\" lacks the ] that ends its address")
                    .Arg(text));
        }
        address.host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                throw MailError(UserText("MailErrors", "The server \"%1\" has text after its "
                                                       "address; write [address]:port")
                                    .Arg(text));
            }
            address.port = ParsePort(rest.substr(1), text);
        }
    } else if (std::count(text.begin(), text.end(), ':') > 1) {
        address.host = text; // a bare IPv6 address carries no port
    } else {
        const std::size_t colon = text.find(':');
        address.host = text.substr(0, colon);
        if (colon != std::string::npos) {
            address.port = ParsePort(text.substr(colon + 1), text);
        }
    }
    if (address.host.empty()) {
        throw MailError(UserText("MailErrors",
                                 "No mail server is given; enter its name, e.g. pop.example.com"));
    }
    return address;
}
