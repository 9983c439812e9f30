// A POP3 peer on 127.0.0.1 that stops answering: it greets, answers the first
// `answeredCommands` command lines with "+OK", then reads and discards everything and never
// answers again, so a client waits for its receive time-out. For measuring what a window
// (or a cancel) does while the server is silent.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include "bench/loopback_peer.h"

class SilentServer : public bench::LoopbackPeer {
public:
    // Listens (an ephemeral port) and starts serving. Throws std::runtime_error (with
    // strerror) when it cannot listen.
    explicit SilentServer(int answeredCommands = 2,
                          std::chrono::seconds lifetime = std::chrono::seconds(300))
        : LoopbackPeer("silent server", lifetime), answered_(answeredCommands) {
        Start();
    }
    ~SilentServer() override { Stop(); }

    // Bytes received after the server fell silent, over all connections.
    std::size_t BytesIgnored() const { return ignored_.load(); }

private:
    void Received(Connection& c, std::size_t size) override {
        if (c.answered >= answered_) {
            ignored_ += size;
            c.pending.clear();
            return;
        }
        std::size_t lf;
        while (c.answered < answered_ && (lf = c.pending.find('\n')) != std::string::npos) {
            c.pending.erase(0, lf + 1);
            ++c.answered;
            Send(c.fd, "+OK\r\n");
        }
        if (c.answered >= answered_) {
            ignored_ += c.pending.size();
            c.pending.clear();
        }
    }

    int answered_;
    std::atomic<std::size_t> ignored_{0};
};
