#include "bench/latency_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

void SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Small writes go out at once: the delay is the proxy's, not Nagle's.
void SetNoDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    return addr;
}

// A chunk read from one side; an empty chunk stands for the end of that side's stream.
struct Chunk {
    Clock::time_point due;
    std::string bytes;
    std::size_t sent = 0;
};

// One direction of a connection.
struct Flow {
    int from = -1;
    int to = -1;
    std::deque<Chunk> waiting;
    std::size_t queuedBytes = 0;
    bool readEnded = false;  // the source has ended its stream (or failed)
    bool writeEnded = false; // the end has been passed on to the destination
    bool blocked = false;    // the destination's buffer was full at the last write
};

struct Connection {
    int client = -1;
    int server = -1;
    Flow up;   // client to server
    Flow down; // server to client
    bool broken = false;
    ~Connection() {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
    }
    bool Finished() const { return broken || (up.writeEnded && down.writeEnded); }
};

} // namespace

LatencyProxy::LatencyProxy(std::uint16_t targetPort, int oneWayDelayMs)
    : LatencyProxy(targetPort, oneWayDelayMs, Limits{}) {}

LatencyProxy::LatencyProxy(std::uint16_t targetPort, int oneWayDelayMs, Limits limits,
                           std::uint16_t listenPort)
    : targetPort_(targetPort), delay_(std::chrono::milliseconds(std::max(0, oneWayDelayMs))),
      limits_(limits) {
    if (targetPort == 110 || targetPort == 995 || targetPort == 0)
        throw std::runtime_error("latency proxy: refusing target port " +
                                 std::to_string(targetPort) +
                                 "; forward to a server of the bench's own");
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error(Errno("latency proxy socket"));
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr = Loopback(listenPort);
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        const std::string why = Errno("latency proxy listen on 127.0.0.1");
        ::close(listenFd_);
        throw std::runtime_error(why);
    }
    port_ = ntohs(addr.sin_port);
    SetNonBlocking(listenFd_);
    if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        const std::string why = Errno("latency proxy pipe");
        ::close(listenFd_);
        throw std::runtime_error(why);
    }
    thread_ = std::thread([this] { Run(); });
}

LatencyProxy::~LatencyProxy() {
    Stop();
    for (int fd : {listenFd_, wakeFds_[0], wakeFds_[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void LatencyProxy::Stop() {
    if (!done_.exchange(true)) {
        const char c = 0;
        [[maybe_unused]] ssize_t n = ::write(wakeFds_[1], &c, 1);
    }
    Wait();
}

void LatencyProxy::Wait() {
    if (thread_.joinable())
        thread_.join();
}

std::string LatencyProxy::Failure() const {
    return done_.load() ? failure_ : std::string();
}

void LatencyProxy::Run() {
    const auto endOfLife = Clock::now() + limits_.lifetime;
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<char> buffer(65536);
    bool listening = true;

    // Reads what the source has, time-stamped now; returns false when the connection broke.
    auto readInto = [&](Flow& flow) {
        for (;;) {
            const ssize_t got = ::recv(flow.from, buffer.data(), buffer.size(), 0);
            if (got > 0) {
                flow.waiting.push_back({Clock::now() + delay_, std::string(buffer.data(), got)});
                flow.queuedBytes += static_cast<std::size_t>(got);
                if (flow.queuedBytes >= limits_.maxQueuedBytes)
                    return true;
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            flow.readEnded = true;
            flow.waiting.push_back({Clock::now() + delay_, std::string()});
            return true;
        }
    };

    // Writes every chunk whose time has come; returns false when the connection broke.
    auto release = [&](Flow& flow, Clock::time_point now) {
        flow.blocked = false;
        while (!flow.waiting.empty() && flow.waiting.front().due <= now) {
            Chunk& head = flow.waiting.front();
            if (head.bytes.empty()) {
                ::shutdown(flow.to, SHUT_WR);
                flow.writeEnded = true;
                flow.waiting.pop_front();
                continue;
            }
            const ssize_t put = ::send(flow.to, head.bytes.data() + head.sent,
                                       head.bytes.size() - head.sent, MSG_NOSIGNAL);
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                flow.blocked = true;
                return true;
            }
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return false;
            head.sent += static_cast<std::size_t>(put);
            flow.queuedBytes -= static_cast<std::size_t>(put);
            forwarded_ += static_cast<std::uint64_t>(put);
            if (head.sent == head.bytes.size())
                flow.waiting.pop_front();
        }
        return true;
    };

    std::vector<pollfd> fds;
    while (!done_.load()) {
        const auto now = Clock::now();
        if (now >= endOfLife)
            break;
        if (listening && static_cast<int>(accepted_.load()) >= limits_.maxConnections)
            listening = false;
        if (!listening && connections.empty())
            break;

        // The next moment a chunk falls due bounds the wait.
        auto wakeAt = endOfLife;
        fds.clear();
        fds.push_back({wakeFds_[0], POLLIN, 0});
        if (listening)
            fds.push_back({listenFd_, POLLIN, 0});
        for (const auto& c : connections) {
            short clientEvents = 0, serverEvents = 0;
            if (!c->up.readEnded && c->up.queuedBytes < limits_.maxQueuedBytes)
                clientEvents |= POLLIN;
            if (!c->down.readEnded && c->down.queuedBytes < limits_.maxQueuedBytes)
                serverEvents |= POLLIN;
            for (const Flow* f : {&c->up, &c->down}) {
                if (f->waiting.empty())
                    continue;
                if (f->blocked)
                    (f == &c->up ? serverEvents : clientEvents) |= POLLOUT;
                else
                    wakeAt = std::min(wakeAt, f->waiting.front().due);
            }
            // A socket with nothing to wait for is left out, so a hang-up it reports does
            // not wake the loop again and again.
            fds.push_back({clientEvents ? c->client : -1, clientEvents, 0});
            fds.push_back({serverEvents ? c->server : -1, serverEvents, 0});
        }
        const auto wait = std::max(Clock::duration::zero(), wakeAt - now);
        timespec ts{};
        ts.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
        ts.tv_nsec = (std::chrono::duration_cast<std::chrono::nanoseconds>(wait) -
                      std::chrono::seconds(ts.tv_sec))
                         .count();
        if (::ppoll(fds.data(), fds.size(), &ts, nullptr) < 0 && errno != EINTR) {
            failure_ = Errno("latency proxy poll");
            break;
        }

        std::size_t at = 1;
        if (listening) {
            if (fds[at].revents & POLLIN) {
                const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    ++accepted_;
                    auto c = std::make_unique<Connection>();
                    c->client = client;
                    c->server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    const sockaddr_in target = Loopback(targetPort_);
                    // A loopback connect completes at once; a refused one ends the client too.
                    if (c->server < 0 ||
                        ::connect(c->server, reinterpret_cast<const sockaddr*>(&target),
                                  sizeof target) != 0) {
                        c->broken = true;
                    } else {
                        for (int fd : {c->client, c->server}) {
                            SetNonBlocking(fd);
                            SetNoDelay(fd);
                        }
                        c->up.from = c->down.to = c->client;
                        c->up.to = c->down.from = c->server;
                    }
                    connections.push_back(std::move(c));
                }
            }
            ++at;
        }
        // Connections accepted in this round have no poll entries yet.
        const std::size_t polled = (fds.size() - at) / 2;
        for (std::size_t i = 0; i < polled; ++i) {
            Connection& c = *connections[i];
            const short clientEvents = fds[at + 2 * i].revents;
            const short serverEvents = fds[at + 2 * i + 1].revents;
            if ((clientEvents | serverEvents) & (POLLERR | POLLNVAL))
                c.broken = true;
            if ((clientEvents & (POLLIN | POLLHUP | POLLERR)) && !c.up.readEnded && !readInto(c.up))
                c.broken = true;
            if ((serverEvents & (POLLIN | POLLHUP | POLLERR)) && !c.down.readEnded &&
                !readInto(c.down))
                c.broken = true;
        }
        const auto after = Clock::now();
        for (auto& c : connections) {
            if (!c->broken && (!release(c->up, after) || !release(c->down, after)))
                c->broken = true;
        }
        std::erase_if(connections, [](const auto& c) { return c->Finished(); });
    }
    done_ = true;
}
