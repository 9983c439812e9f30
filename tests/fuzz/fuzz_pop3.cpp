// The POP3 client's reply handling: the input is everything the server side sends, written by
// a thread on a loopback connection that then closes its sending side and reads what the
// client sends until the client closes. OpenSession and FetchHeaderLines run on it twice, once
// with a trace and the whole input in one write, once without a trace and the input in small
// writes; both runs must agree.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "mail/tcpip.h"

namespace {

const char* const UserName = "fuzzuser";
const char* const Password = "Pw-never-in-trace";
// The server side always closes after its octets, so no receive waits this out unless the
// client misses the end of the input; it only bounds such a fault.
constexpr int ReceiveTimeoutMs = 200;
// Room for a line across the client's 64 KiB read-ahead block.
constexpr std::size_t MaxInput = 1 << 17;

// One listening socket for the whole run, so that each input costs one connection only.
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

// The server side of one session: sends input (in pieces of at most `piece` octets when
// piece > 0), closes its sending side, and collects what the client sends until it closes.
// Gives up after a few seconds so that a stuck client cannot hang the run.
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

// Whether the first line the client reads is a positive reply: a line needs its LF, and CR
// octets are dropped wherever they are.
bool Greeted(const std::string& input) {
    const std::size_t lf = input.find('\n');
    if (lf == std::string::npos) {
        return false;
    }
    std::string first = input.substr(0, lf);
    first.erase(std::remove(first.begin(), first.end(), '\r'), first.end());
    return first.rfind("+OK", 0) == 0;
}

struct Outcome {
    bool connected = false; // after OpenSession
    std::string convertError;
    std::vector<std::pair<std::int32_t, std::int32_t>> listing;
    bool fetched = false;
    std::vector<std::string> headerLines;
    std::vector<bool> whole;
    std::string sent; // every octet the client sent, as the server side received it
    std::string expectedSent;
    bool reset = false; // the client's close reset the connection; `sent` may lack its end

    // The fields in which two runs differ, empty when they agree; the octets sent count only
    // where both connections ended cleanly.
    std::string Differences(const Outcome& o) const {
        std::string names;
        auto note = [&names](bool same, const char* name) {
            if (!same) {
                names += names.empty() ? name : std::string(", ") + name;
            }
        };
        note(connected == o.connected, "connected");
        note(convertError == o.convertError,
             ("error '" + convertError + "' / '" + o.convertError + "'").c_str());
        note(listing == o.listing, "listing");
        note(fetched == o.fetched, "fetched");
        note(headerLines == o.headerLines, "header lines");
        note(whole == o.whole, "whole flags");
        note(expectedSent == o.expectedSent, "commands");
        note(reset || o.reset || sent == o.sent, "octets sent");
        return names;
    }
};

Outcome RunSession(const std::string& input, bool traced, std::size_t piece) {
    std::uint16_t port = 0;
    const int listener = Listener(port);
    Outcome out;
    bool accepted = false;
    std::thread server(Serve, listener, std::cref(input), piece, std::ref(out.sent),
                       std::ref(accepted), std::ref(out.reset));

    std::vector<std::pair<std::string, TTraceLevel>> trace;
    {
        T_Pop3 pop;
        pop.Hostname = "127.0.0.1";
        pop.PortNumber = port;
        pop.UserName = UserName;
        pop.Password = Password;
        pop.ConnectTimeoutMs = 5000;
        pop.ReceiveTimeoutMs = ReceiveTimeoutMs;
        if (traced) {
            pop.OnTrace = [&trace](const std::string& text, TTraceLevel level) {
                trace.emplace_back(text, level);
            };
        }
        try {
            pop.OpenSession();
        } catch (const EConvertError& e) {
            out.convertError = e.what();
        } catch (const std::exception& e) {
            FUZZ_CHECK(false, "OpenSession raised %s", e.what());
        }
        out.connected = pop.Connected;
        for (const t_reply& record : pop.MessageTable) {
            out.listing.emplace_back(record.MessageNumber, record.MessageSize);
        }
        if (out.connected && out.convertError.empty()) {
            pop.FetchHeaderLines();
            out.fetched = true;
            out.headerLines = pop.HeaderLines;
            out.whole = pop.HeaderLineWhole;
        }
        const bool quit = pop.Connected;
        pop.CloseSession();

        // What the client must have sent: the login when the greeting was positive, one TOP
        // per listed message from the last to the first, and QUIT when still connected.
        std::string expected;
        if (Greeted(input)) {
            expected = std::string("USER ") + UserName + "\r\nPASS " + Password + "\r\nLIST\r\n";
        }
        if (out.fetched) {
            for (std::size_t i = out.listing.size(); i-- > 0;) {
                expected += "TOP " + std::to_string(out.listing[i].first) + " 1\r\n";
            }
        }
        if (quit) {
            expected += "QUIT\r\n";
        }
        out.expectedSent = expected;
    }
    server.join();
    FUZZ_CHECK(accepted, "the client never connected");

    const bool sentAsExpected =
        out.reset ? out.expectedSent.rfind(out.sent, 0) == 0 : out.sent == out.expectedSent;
    FUZZ_CHECK(sentAsExpected, "client sent%s:\n  %s\nexpected:\n  %s",
               out.reset ? " (connection reset)" : "", FuzzPrintable(out.sent).c_str(),
               FuzzPrintable(out.expectedSent).c_str());
    const auto lineEnds = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n'));
    FUZZ_CHECK(out.listing.size() <= lineEnds, "%zu listed messages from %zu lines",
               out.listing.size(), lineEnds);
    if (out.fetched) {
        FUZZ_CHECK(out.headerLines.size() == out.listing.size() &&
                       out.whole.size() == out.listing.size(),
                   "%zu header lines, %zu flags for %zu messages", out.headerLines.size(),
                   out.whole.size(), out.listing.size());
        for (std::size_t i = 0; i < out.headerLines.size(); ++i) {
            const std::string& line = out.headerLines[i];
            FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos,
                       "header line holds CR or LF: %s", FuzzPrintable(line).c_str());
            if (out.whole[i]) {
                FUZZ_CHECK(std::count(line.begin(), line.end(), '\a') >= 2,
                           "whole header line without its two separators");
            }
        }
    }
    for (const auto& [text, level] : trace) {
        FUZZ_CHECK(level == ReplyReceived || text.find(Password) == std::string::npos,
                   "password in trace: %s", FuzzPrintable(text).c_str());
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MaxInput) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    const Outcome traced = RunSession(input, true, 0);
    const Outcome quiet = RunSession(input, false, 13);
    const std::string differences = traced.Differences(quiet);
    FUZZ_CHECK(differences.empty(), "traced and untraced sessions differ in: %s",
               differences.c_str());
    return 0;
}
