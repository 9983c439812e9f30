// What the benches' scripted POP3 peers share: a socket listening on 127.0.0.1 (an
// ephemeral port), a thread of its own that greets each connection with "+OK ready" and
// hands what it sends to the peer's rule, connections kept open until the client closes
// them, and an end by the destructor or after a lifetime.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class LoopbackPeer {
public:
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    // Virtual, as the rules are.
    virtual ~LoopbackPeer() {
        Stop();
        for (int fd : {listenFd_, wakeFds_[0], wakeFds_[1]})
            ::close(fd);
    }

    std::uint16_t Port() const { return port_; }
    std::size_t ConnectionsAccepted() const { return accepted_.load(); }
    // Connections the client closed (end of stream or reset).
    std::size_t ConnectionsClosedByClient() const { return closed_.load(); }

protected:
    // One client's connection, with room for the rule's own state.
    struct Connection {
        int fd = -1;
        std::string pending; // what the client sent that the rule has not taken
        int answered = 0;
        bool silent = false;
    };

    // Listens. Throws std::runtime_error (name and strerror) when it cannot.
    LoopbackPeer(const char* name, std::chrono::seconds lifetime) : lifetime_(lifetime) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listenFd_ < 0 ||
            ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listenFd_, 16) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
            ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
            const std::string why = std::strerror(errno);
            if (listenFd_ >= 0)
                ::close(listenFd_);
            throw std::runtime_error(std::string(name) + ": listen on 127.0.0.1: " + why);
        }
        port_ = ntohs(addr.sin_port);
    }

    // Starts serving: from the peer's constructor, once its rule can run.
    void Start() {
        thread_ = std::thread([this] { Run(); });
    }
    // Stops serving and closes every connection: from the peer's destructor, so the rule
    // never runs on a peer partly destroyed.
    void Stop() {
        if (!thread_.joinable())
            return;
        const char c = 0;
        [[maybe_unused]] ssize_t n = ::write(wakeFds_[1], &c, 1);
        thread_.join();
    }

    // On the peer's thread: `size` octets were just added to c.pending.
    virtual void Received(Connection& c, std::size_t size) = 0;

    static void Send(int fd, const std::string& text) {
        std::size_t at = 0;
        while (at < text.size()) {
            const ssize_t n = ::send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += static_cast<std::size_t>(n);
        }
    }

private:
    void Run() {
        const auto end = std::chrono::steady_clock::now() + lifetime_;
        std::vector<Connection> peers;
        std::vector<pollfd> fds;
        std::vector<char> buf(65536);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            fds.clear();
            fds.push_back({wakeFds_[0], POLLIN, 0});
            fds.push_back({listenFd_, POLLIN, 0});
            for (const Connection& p : peers)
                fds.push_back({p.fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(),
                       static_cast<int>(std::min<long>(left.count(), 1000))) < 0 &&
                errno != EINTR)
                break;
            if (fds[0].revents)
                break;
            for (std::size_t i = 0; i < peers.size(); ++i) {
                if (!fds[i + 2].revents)
                    continue;
                Connection& p = peers[i];
                const ssize_t got = ::recv(p.fd, buf.data(), buf.size(), 0);
                if (got <= 0) {
                    ::close(p.fd);
                    p.fd = -1;
                    ++closed_;
                    continue;
                }
                p.pending.append(buf.data(), static_cast<std::size_t>(got));
                Received(p, static_cast<std::size_t>(got));
            }
            std::erase_if(peers, [](const Connection& p) { return p.fd < 0; });
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    ++accepted_;
                    Send(fd, "+OK ready\r\n");
                    Connection c;
                    c.fd = fd;
                    peers.push_back(std::move(c));
                }
            }
        }
        for (const Connection& p : peers)
            ::close(p.fd);
    }

    std::chrono::seconds lifetime_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<std::size_t> accepted_{0};
    std::atomic<std::size_t> closed_{0};
    std::thread thread_;
};

} // namespace bench
