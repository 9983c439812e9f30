#include "fuzz_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "fuzz_check.h"

int Listener(std::uint16_t& port) {
    static std::uint16_t listenPort = 0;
    static const int fd = [] {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        FUZZ_CHECK(s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                       ::listen(s, 8) == 0 &&
                       ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0,
                   "cannot listen on loopback: %s", std::strerror(errno));
        listenPort = ntohs(address.sin_port);
        return s;
    }();
    port = listenPort;
    return fd;
}

void Serve(int listener, const std::string& input, std::size_t piece, std::string& received,
           bool& accepted, bool& reset) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto left = [&] {
        return static_cast<int>(
            std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now())
                                       .count()));
    };
    pollfd waitAccept{listener, POLLIN, 0};
    if (::poll(&waitAccept, 1, 5000) <= 0) {
        return;
    }
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        return;
    }
    accepted = true;
    if (piece > 0) {
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    std::size_t sent = 0;
    bool shut = false;
    char buffer[4096];
    for (;;) {
        if (!shut && sent == input.size()) {
            ::shutdown(fd, SHUT_WR);
            shut = true;
        }
        pollfd p{fd, static_cast<short>(POLLIN | (shut ? 0 : POLLOUT)), 0};
        const int wait = left();
        if (wait == 0 || ::poll(&p, 1, wait) <= 0) {
            break;
        }
        if (p.revents & POLLIN) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                // A client that closes with octets unread resets the connection, and what it
                // sent last may be lost on the way.
                reset = n < 0;
                break;
            }
            received.append(buffer, static_cast<std::size_t>(n));
        } else if (p.revents & (POLLERR | POLLHUP)) {
            reset = true;
            break;
        }
        if (!shut && (p.revents & POLLOUT)) {
            std::size_t count = input.size() - sent;
            if (piece > 0) {
                count = std::min(count, 1 + (sent * 7 + 3) % piece);
            }
            const ssize_t n = ::send(fd, input.data() + sent, count, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                reset = true; // the reset reached the sending side first
                break;
            }
        }
    }
    ::close(fd);
}

std::vector<std::string> CommandsIn(const std::string& sent) {
    std::vector<std::string> out;
    std::size_t begin = 0;
    for (std::size_t end; (end = sent.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
        out.push_back(sent.substr(begin, end - begin));
    }
    return out;
}
