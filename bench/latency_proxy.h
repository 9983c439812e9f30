// A TCP forwarder on loopback that makes a local server look far away: every connection
// accepted on 127.0.0.1 is forwarded to 127.0.0.1:targetPort, and every chunk read from
// either side is written to the other side oneWayDelay after it arrived. Chunks are
// time-stamped on arrival and released when their time comes, so a burst of small writes
// costs the one-way delay once, not once per write, and order and bytes are kept exactly.
// An end of stream is delayed like data; a reset or a write error ends the connection.
//
// It runs on a thread of its own and stops by itself: after its lifetime, or once it has
// accepted maxConnections and all of them have ended.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

class LatencyProxy {
public:
    struct Limits {
        std::chrono::seconds lifetime{900};
        int maxConnections = 1000;
        // Per direction: beyond this much waiting data the proxy stops reading that side,
        // as a full socket buffer would.
        std::size_t maxQueuedBytes = 16u << 20;
    };

    // Listens on 127.0.0.1 (an ephemeral port, or listenPort when given) and starts the
    // forwarding thread. Throws std::runtime_error (with strerror) when it cannot listen,
    // and for target ports 110 and 995: the bench only ever forwards to servers of its own.
    LatencyProxy(std::uint16_t targetPort, int oneWayDelayMs);
    LatencyProxy(std::uint16_t targetPort, int oneWayDelayMs, Limits limits,
                 std::uint16_t listenPort = 0);
    // Stops the thread and closes every connection.
    ~LatencyProxy();
    LatencyProxy(const LatencyProxy&) = delete;
    LatencyProxy& operator=(const LatencyProxy&) = delete;

    // The port it listens on, on 127.0.0.1.
    std::uint16_t Port() const { return port_; }
    // Asks the thread to stop and waits for it; every open connection is closed. Raises
    // nothing; calling it twice is harmless.
    void Stop();
    // Waits until the proxy stops by itself (lifetime or connection count) or is stopped.
    void Wait();
    // False once the thread has ended or is ending.
    bool Running() const { return !done_.load(); }
    // Connections accepted so far, and bytes forwarded in both directions.
    std::size_t ConnectionsAccepted() const { return accepted_.load(); }
    std::uint64_t BytesForwarded() const { return forwarded_.load(); }
    // Why the thread ended, when it ended on an error; empty otherwise.
    std::string Failure() const;

private:
    void Run();

    std::uint16_t targetPort_;
    std::chrono::nanoseconds delay_;
    Limits limits_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<std::size_t> accepted_{0};
    std::atomic<std::uint64_t> forwarded_{0};
    std::string failure_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};
