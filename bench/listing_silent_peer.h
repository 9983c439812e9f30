// A POP3 peer on 127.0.0.1 that logs the client in, lists a mailbox and then falls silent at
// the first TOP: from there on it reads and keeps what the client sends but never answers,
// so the client waits for its receive time-out. It offers PIPELINING, so a pipelining client
// has a whole window of TOP commands outstanding when it stops. For measuring the window and
// the program's end while the server stops talking in the middle of a pass.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "bench/loopback_peer.h"
#include "text/ascii_case.h"

class ListingSilentPeer : public bench::LoopbackPeer {
public:
    using Clock = std::chrono::steady_clock;

    // Listens (an ephemeral port) and starts serving a mailbox of `messages` messages of
    // 3,000 octets each. Throws std::runtime_error (with strerror) when it cannot listen.
    explicit ListingSilentPeer(int messages,
                               std::chrono::seconds lifetime = std::chrono::seconds(600))
        : LoopbackPeer("listing silent peer", lifetime), messages_(messages) {
        Start();
    }
    ~ListingSilentPeer() override { Stop(); }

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

private:
    // Answers the complete command lines up to the first TOP; keeps the rest unanswered.
    void Received(Connection& p, std::size_t) override {
        std::size_t lf;
        while (!p.silent && (lf = p.pending.find('\n')) != std::string::npos) {
            std::string line = p.pending.substr(0, lf);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const std::string verb = UpperAZ(line.substr(0, line.find(' ')));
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
                out += number;
                if (verb == "LIST") {
                    out += " 3000\r\n";
                } else {
                    out += " uid-";
                    out += number;
                    out += "\r\n";
                }
            }
            return out + ".\r\n";
        }
        if (verb == "QUIT")
            return "+OK bye\r\n";
        return "-ERR not here\r\n";
    }

    static constexpr std::size_t HeardCap = 65536;
    int messages_;
    mutable std::mutex mutex_;
    std::condition_variable silenced_;
    std::optional<Clock::time_point> silentSince_;
    std::string heard_;
};
