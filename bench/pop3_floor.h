// Two minimal POP3 clients, the floors a real client is measured against: raw blocking
// socket on 127.0.0.1, replies read through a 64 KiB buffer, nothing else of ours.
//
// Both do USER, PASS, LIST, TOP n 1 for every message from the last to the first, DELE
// for the messages asked for, QUIT. The sequential one sends a command and waits for its
// reply; the pipelined one writes the TOP and DELE commands in windows and reads the
// replies in order, keeping at most `window` commands outstanding: a few hundred bytes of
// commands never fill a socket buffer, so neither side can block the other.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct FloorRequest {
    std::uint16_t port = 0; // on 127.0.0.1
    std::string user;
    std::string password;
    std::vector<std::size_t> toDelete; // message numbers, any order
    std::size_t window = 256;          // pipelined client only
};

struct FloorOutcome {
    std::size_t messages = 0;    // entries in the LIST reply
    std::size_t listedBytes = 0; // the sizes in the LIST reply, added up
    std::size_t topBytes = 0;    // header lines received, with CR LF, dot-stuffing undone
    std::size_t refused = 0;     // TOP or DELE answered -ERR
    std::size_t deleted = 0;     // DELE answered +OK
    std::uint64_t digest = 0;    // of every header line, in order: both clients must agree
};

// One POP3 connection: a blocking socket and a buffered line reader.
class FloorConnection {
public:
    // Connects to 127.0.0.1:port. Throws std::runtime_error (with strerror) on failure.
    explicit FloorConnection(std::uint16_t port) {
        if (port == 110 || port == 995)
            throw std::runtime_error("floor client: refusing port " + std::to_string(port));
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            const std::string why = std::strerror(errno);
            if (fd_ >= 0)
                ::close(fd_);
            throw std::runtime_error("floor client: connect to 127.0.0.1:" + std::to_string(port) +
                                     ": " + why);
        }
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~FloorConnection() { ::close(fd_); }
    FloorConnection(const FloorConnection&) = delete;
    FloorConnection& operator=(const FloorConnection&) = delete;

    // Writes all of text. Throws std::runtime_error when the connection is lost.
    void Send(const std::string& text) {
        std::size_t at = 0;
        while (at < text.size()) {
            const ssize_t put = ::send(fd_, text.data() + at, text.size() - at, MSG_NOSIGNAL);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                throw std::runtime_error(std::string("floor client: send: ") +
                                         std::strerror(errno));
            at += static_cast<std::size_t>(put);
        }
    }

    // The next line without its CR LF. Throws std::runtime_error when the connection ends.
    void ReadLine(std::string& line) {
        line.clear();
        for (;;) {
            if (pos_ == end_) {
                const ssize_t got = ::recv(fd_, buf_.data(), buf_.size(), 0);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    throw std::runtime_error(got == 0 ? "floor client: connection closed"
                                                      : std::string("floor client: recv: ") +
                                                            std::strerror(errno));
                pos_ = 0;
                end_ = static_cast<std::size_t>(got);
            }
            const char* start = buf_.data() + pos_;
            const void* lf = std::memchr(start, '\n', end_ - pos_);
            if (lf) {
                const std::size_t n =
                    static_cast<std::size_t>(static_cast<const char*>(lf) - start);
                line.append(start, n);
                pos_ += n + 1;
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return;
            }
            line.append(start, end_ - pos_);
            pos_ = end_;
        }
    }

    // Reads a status line; true for +OK.
    bool Status() {
        ReadLine(line_);
        return line_.rfind("+OK", 0) == 0;
    }
    const std::string& LastLine() const { return line_; }

    // Sends one command and reads its status line; true for +OK.
    bool Command(const std::string& command) {
        Send(command + "\r\n");
        return Status();
    }

    // Reads a multi-line body up to ".", calling onLine for each line, dot-stuffing undone.
    template <typename OnLine> void ReadBlock(OnLine&& onLine) {
        for (;;) {
            ReadLine(line_);
            if (line_ == ".")
                return;
            onLine(line_[0] == '.' ? std::string_view(line_).substr(1) : std::string_view(line_));
        }
    }

private:
    int fd_ = -1;
    std::vector<char> buf_ = std::vector<char>(65536);
    std::size_t pos_ = 0, end_ = 0;
    std::string line_;
};

namespace floor_detail {

inline void Mix(std::uint64_t& digest, std::string_view line) {
    // FNV-1a over the line and its end, so both clients' transcripts compare in one number.
    for (unsigned char c : line) {
        digest ^= c;
        digest *= 1099511628211ull;
    }
    digest ^= '\n';
    digest *= 1099511628211ull;
}

inline void Login(FloorConnection& c, const FloorRequest& request, FloorOutcome& out) {
    if (!c.Status())
        throw std::runtime_error("floor client: greeting: " + c.LastLine());
    if (!c.Command("USER " + request.user))
        throw std::runtime_error("floor client: USER refused: " + c.LastLine());
    if (!c.Command("PASS " + request.password))
        throw std::runtime_error("floor client: PASS refused");
    if (!c.Command("LIST"))
        throw std::runtime_error("floor client: LIST refused: " + c.LastLine());
    c.ReadBlock([&](std::string_view line) {
        ++out.messages;
        const auto space = line.find(' ');
        if (space != std::string_view::npos)
            out.listedBytes +=
                std::strtoull(std::string(line.substr(space + 1)).c_str(), nullptr, 10);
    });
}

inline void ReadTop(FloorConnection& c, FloorOutcome& out) {
    if (!c.Status()) {
        ++out.refused;
        return;
    }
    c.ReadBlock([&](std::string_view line) {
        out.topBytes += line.size() + 2;
        Mix(out.digest, line);
    });
}

inline void ReadDele(FloorConnection& c, FloorOutcome& out) {
    if (c.Status())
        ++out.deleted;
    else
        ++out.refused;
}

inline std::vector<std::size_t> Deletions(const FloorRequest& request) {
    std::vector<std::size_t> d = request.toDelete;
    std::sort(d.begin(), d.end());
    d.erase(std::unique(d.begin(), d.end()), d.end());
    return d;
}

} // namespace floor_detail

// One command at a time. Throws std::runtime_error when login fails or the connection is
// lost; a refused TOP or DELE is counted, not thrown.
inline FloorOutcome RunSequentialFloor(const FloorRequest& request) {
    FloorConnection c(request.port);
    FloorOutcome out;
    floor_detail::Login(c, request, out);
    for (std::size_t n = out.messages; n >= 1; --n) {
        c.Send("TOP " + std::to_string(n) + " 1\r\n");
        floor_detail::ReadTop(c, out);
    }
    for (std::size_t n : floor_detail::Deletions(request)) {
        c.Send("DELE " + std::to_string(n) + "\r\n");
        floor_detail::ReadDele(c, out);
    }
    c.Command("QUIT");
    return out;
}

// TOP and DELE in windows of at most request.window outstanding commands, refilled in one
// write whenever half the window has been answered. Throws as RunSequentialFloor.
inline FloorOutcome RunPipelinedFloor(const FloorRequest& request) {
    FloorConnection c(request.port);
    FloorOutcome out;
    floor_detail::Login(c, request, out);
    const std::size_t window = std::max<std::size_t>(1, request.window);

    // Every command of the session after LIST, in order, and what reads its reply.
    struct Step {
        std::string command;
        bool top;
    };
    std::vector<Step> steps;
    steps.reserve(out.messages + request.toDelete.size());
    for (std::size_t n = out.messages; n >= 1; --n)
        steps.push_back({"TOP " + std::to_string(n) + " 1\r\n", true});
    for (std::size_t n : floor_detail::Deletions(request))
        steps.push_back({"DELE " + std::to_string(n) + "\r\n", false});

    std::size_t written = 0, answered = 0;
    std::string batch;
    while (answered < steps.size()) {
        if (written - answered <= window / 2 && written < steps.size()) {
            batch.clear();
            while (written < steps.size() && written - answered < window)
                batch += steps[written++].command;
            c.Send(batch);
        }
        if (steps[answered].top)
            floor_detail::ReadTop(c, out);
        else
            floor_detail::ReadDele(c, out);
        ++answered;
    }
    c.Command("QUIT");
    return out;
}
