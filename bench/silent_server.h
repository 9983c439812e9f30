// A POP3 peer on 127.0.0.1 that stops answering: it greets, answers the first
// `answeredCommands` command lines with "+OK", then reads and discards everything and never
// answers again, so a client waits for its receive time-out. For measuring what a window
// (or a cancel) does while the server is silent. Runs on a thread of its own, keeps each
// connection open until the client closes it, and stops by itself after its lifetime.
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
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class SilentServer {
public:
    // Listens on 127.0.0.1 (an ephemeral port) and starts serving. Throws
    // std::runtime_error (with strerror) when it cannot listen.
    explicit SilentServer(int answeredCommands = 2,
                          std::chrono::seconds lifetime = std::chrono::seconds(300))
        : answered_(answeredCommands), lifetime_(lifetime) {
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
            throw std::runtime_error("silent server: listen on 127.0.0.1: " + why);
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    // Stops serving and closes every connection.
    ~SilentServer() {
        const char c = 0;
        [[maybe_unused]] ssize_t n = ::write(wakeFds_[1], &c, 1);
        thread_.join();
        for (int fd : {listenFd_, wakeFds_[0], wakeFds_[1]})
            ::close(fd);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::uint16_t Port() const { return port_; }
    std::size_t ConnectionsAccepted() const { return accepted_.load(); }
    // Bytes received after the server fell silent, over all connections.
    std::size_t BytesIgnored() const { return ignored_.load(); }

private:
    struct Peer {
        int fd;
        int answered = 0;
        std::string pending; // a command line not yet complete
    };

    void Run() {
        const auto end = std::chrono::steady_clock::now() + lifetime_;
        std::vector<Peer> peers;
        std::vector<pollfd> fds;
        char buf[65536];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            fds.clear();
            fds.push_back({wakeFds_[0], POLLIN, 0});
            fds.push_back({listenFd_, POLLIN, 0});
            for (const Peer& p : peers)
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
                Peer& p = peers[i];
                const ssize_t got = ::recv(p.fd, buf, sizeof buf, 0);
                if (got <= 0) {
                    ::close(p.fd);
                    p.fd = -1;
                    continue;
                }
                if (p.answered >= answered_) {
                    ignored_ += static_cast<std::size_t>(got);
                    continue;
                }
                p.pending.append(buf, static_cast<std::size_t>(got));
                std::size_t lf;
                while (p.answered < answered_ && (lf = p.pending.find('\n')) != std::string::npos) {
                    p.pending.erase(0, lf + 1);
                    ++p.answered;
                    Send(p.fd, "+OK\r\n");
                }
                if (p.answered >= answered_) {
                    ignored_ += p.pending.size();
                    p.pending.clear();
                }
            }
            std::erase_if(peers, [](const Peer& p) { return p.fd < 0; });
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    ++accepted_;
                    Send(fd, "+OK ready\r\n");
                    peers.push_back(Peer{fd, 0, {}});
                }
            }
        }
        for (const Peer& p : peers)
            ::close(p.fd);
    }

    static void Send(int fd, const char* text) {
        [[maybe_unused]] ssize_t n = ::send(fd, text, std::strlen(text), MSG_NOSIGNAL);
    }

    int answered_;
    std::chrono::seconds lifetime_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<std::size_t> accepted_{0};
    std::atomic<std::size_t> ignored_{0};
    std::thread thread_;
};
