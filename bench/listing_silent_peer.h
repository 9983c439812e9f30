// A POP3 peer on 127.0.0.1 that logs the client in, lists a mailbox and then falls silent at
// the first TOP: from there on it reads and keeps what the client sends but never answers,
// so the client waits for its receive time-out. It offers PIPELINING, so a pipelining client
// has a whole window of TOP commands outstanding when it stops. For measuring the window and
// the program's end while the server stops talking in the middle of a pass.
//
// Runs on a thread of its own, keeps each connection open until the client closes it, and
// stops by itself after its lifetime.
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
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class ListingSilentPeer {
public:
    using Clock = std::chrono::steady_clock;

    // Listens on 127.0.0.1 (an ephemeral port) and starts serving a mailbox of `messages`
    // messages of 3,000 octets each. Throws std::runtime_error (with strerror) when it
    // cannot listen.
    explicit ListingSilentPeer(int messages,
                               std::chrono::seconds lifetime = std::chrono::seconds(600))
        : messages_(messages), lifetime_(lifetime) {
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
            throw std::runtime_error("listing silent peer: listen on 127.0.0.1: " + why);
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    // Stops serving and closes every connection.
    ~ListingSilentPeer() {
        const char c = 0;
        [[maybe_unused]] ssize_t n = ::write(wakeFds_[1], &c, 1);
        thread_.join();
        for (int fd : {listenFd_, wakeFds_[0], wakeFds_[1]})
            ::close(fd);
    }
    ListingSilentPeer(const ListingSilentPeer&) = delete;
    ListingSilentPeer& operator=(const ListingSilentPeer&) = delete;

    std::uint16_t Port() const { return port_; }
    std::size_t ConnectionsAccepted() const { return accepted_.load(); }

    // Waits until some client has sent TOP (the peer fell silent); true when it has within
    // the time-out.
    bool WaitForSilence(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return silenced_.wait_for(lock, timeout, [this] { return silentSince_.has_value(); });
    }
    // When the first TOP arrived; the epoch when none has.
    Clock::time_point SilentSince() const {
        std::lock_guard lock(mutex_);
        return silentSince_.value_or(Clock::time_point{});
    }
    // What the clients sent after the peer fell silent (the first 64 KiB), with CR LF.
    std::string HeardAfterSilence() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    // Whether a client sent QUIT after the peer fell silent: a cancelled pass must not.
    bool HeardQuit() const {
        const std::string heard = HeardAfterSilence();
        return heard.rfind("QUIT\r\n", 0) == 0 || heard.find("\nQUIT\r\n") != std::string::npos;
    }
    // Connections the client closed (end of stream or reset).
    std::size_t ConnectionsClosedByClient() const { return closed_.load(); }

private:
    struct Peer {
        int fd;
        bool silent = false;
        std::string pending; // a command line not yet complete
    };

    void Run() {
        const auto end = Clock::now() + lifetime_;
        std::vector<Peer> peers;
        std::vector<pollfd> fds;
        std::vector<char> buf(65536);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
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
                const ssize_t got = ::recv(p.fd, buf.data(), buf.size(), 0);
                if (got <= 0) {
                    ::close(p.fd);
                    p.fd = -1;
                    ++closed_;
                    continue;
                }
                p.pending.append(buf.data(), static_cast<std::size_t>(got));
                Serve(p);
            }
            std::erase_if(peers, [](const Peer& p) { return p.fd < 0; });
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    ++accepted_;
                    Send(fd, "+OK ready\r\n");
                    peers.push_back(Peer{fd, false, {}});
                }
            }
        }
        for (const Peer& p : peers)
            ::close(p.fd);
    }

    // Answers the complete command lines up to the first TOP; keeps the rest unanswered.
    void Serve(Peer& p) {
        std::size_t lf;
        while (!p.silent && (lf = p.pending.find('\n')) != std::string::npos) {
            std::string line = p.pending.substr(0, lf);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::string verb = Upper(line.substr(0, line.find(' ')));
            if (verb == "TOP") {
                p.silent = true;
                std::lock_guard lock(mutex_);
                if (!silentSince_)
                    silentSince_ = Clock::now();
                silenced_.notify_all();
                break; // the TOP line itself is kept with what follows
            }
            p.pending.erase(0, lf + 1);
            Send(p.fd, Answer(verb));
        }
        if (p.silent) {
            std::lock_guard lock(mutex_);
            heard_.append(p.pending, 0, std::min(p.pending.size(), HeardCap - heard_.size()));
            p.pending.clear();
        }
    }

    std::string Answer(const std::string& verb) const {
        if (verb == "CAPA")
            return "+OK\r\nUSER\r\nUIDL\r\nTOP\r\nPIPELINING\r\n.\r\n";
        if (verb == "USER" || verb == "PASS" || verb == "NOOP")
            return "+OK\r\n";
        if (verb == "STAT")
            return "+OK " + std::to_string(messages_) + " " + std::to_string(3000L * messages_) +
                   "\r\n";
        if (verb == "LIST" || verb == "UIDL") {
            std::string out = "+OK\r\n";
            for (int n = 1; n <= messages_; ++n) {
                const std::string number = std::to_string(n);
                out += verb == "LIST" ? number + " 3000\r\n" : number + " uid-" + number + "\r\n";
            }
            return out + ".\r\n";
        }
        if (verb == "QUIT")
            return "+OK bye\r\n";
        return "-ERR not here\r\n";
    }

    static std::string Upper(std::string s) {
        for (char& c : s)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        return s;
    }

    static void Send(int fd, const std::string& text) {
        std::size_t at = 0;
        while (at < text.size()) {
            const ssize_t n = ::send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += static_cast<std::size_t>(n);
        }
    }

    static constexpr std::size_t HeardCap = 65536;
    int messages_;
    std::chrono::seconds lifetime_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<std::size_t> accepted_{0};
    std::atomic<std::size_t> closed_{0};
    mutable std::mutex mutex_;
    std::condition_variable silenced_;
    std::optional<Clock::time_point> silentSince_;
    std::string heard_;
    std::thread thread_;
};
