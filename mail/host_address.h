// The server field as the user types it: host, host:port, [IPv6]:port or a bare IPv6 address.
#pragma once

#include <cstdint>
#include <string>

#include "mail/pop3_account.h"

struct ServerAddress {
    std::string host; // without brackets
    std::uint16_t port = 0;
    bool operator==(const ServerAddress&) const = default;
};

// The port POP3 listens on by default for a security mode: 995 for Tls, else 110.
std::uint16_t DefaultPort(Security security);

// Splits the server field into host and port (DefaultPort where none is given). Throws
// MailError naming the field for an empty host, an unclosed bracket, or a port that is not
// a number from 1 to 65535.
ServerAddress ParseServerAddress(const std::string& text, Security security);
// The same with the port used when the field names none (another protocol's default).
ServerAddress ParseServerAddress(const std::string& text, std::uint16_t defaultPort);
