/*
 * Turns host names into IPv4 addresses, prints such addresses as dotted text and keeps a flag for
 * the socket start-up. Failures in the lookup come back as the all-ones address instead of an
 * exception. Addresses stay in network byte order between the functions here.
 */
#include "mail/ip_misc.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

bool SocketsStarted = false;

std::uint32_t ResolveHost(const std::string& name) {
    constexpr std::uint32_t none = 0xFFFFFFFFu;
    if (name.empty()) {
        return none;
    }
    try {
        // A dotted address is taken as it stands, without asking any name service.
        in_addr_t dotted = ::inet_addr(name.c_str());
        if (dotted != INADDR_NONE) {
            return dotted;
        }
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
            return none;
        }
        std::uint32_t address = none;
        for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
            if (a->ai_family == AF_INET && a->ai_addr != nullptr &&
                a->ai_addrlen >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
                sockaddr_in in{};
                std::memcpy(&in, a->ai_addr, sizeof in);
                address = in.sin_addr.s_addr;
                break;
            }
        }
        ::freeaddrinfo(found);
        return address;
    } catch (...) {
        return none;
    }
}

std::string DottedAddress(std::uint32_t address) {
    std::uint32_t host = ntohl(address);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (host >> 24) & 0xFFu, (host >> 16) & 0xFFu,
                  (host >> 8) & 0xFFu, host & 0xFFu);
    return text;
}

// POSIX sockets need no library start-up; the flag only pairs the two calls.
void StartSockets() {
    SocketsStarted = true;
}

void StopSockets() {
    SocketsStarted = false;
}
