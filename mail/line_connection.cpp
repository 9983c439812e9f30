/*
 * Carries one TCP connection, with or without TLS, for a line-based mail session. Connect resolves
 * a host and tries its addresses in turn; SendLines then writes commands, while ReadLine,
 * ReadBodyLine and ReadOctets consume one shared read-ahead buffer that Fill refills. The socket
 * is non-blocking, and plain reads and writes that would block wait in WaitFor, which applies the
 * reply deadline, the pass deadline and cancellation. SendLines starts the reply deadline, and the
 * reads that follow run against it. Shutdown sets a flag that stays set and wakes a waiting
 * thread; Close releases the socket and the TLS objects.
 */
#include "mail/line_connection.h"

#include "mail/mail_errors.h"
#include "text/ascii_case.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// One kernel receive fills this much, so a header of a few kilobytes costs one system call.
constexpr std::size_t ReadAheadSize = std::size_t{64} * 1024;

// Only text is lowered before the comparison, so suffix must be passed in lower case.
bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (LowerAZ(text[text.size() - suffix.size() + i]) != suffix[i]) {
            return false;
        }
    }
    return true;
}

// RFC 6761: a name under .invalid never resolves, so no query leaves the machine for it.
bool NeverResolves(const std::string& host) {
    std::string name = host;
    if (!name.empty() && name.back() == '.') {
        name.pop_back();
    }
    // The added dot lets the bare name "invalid" match too, while "notinvalid" still does not.
    return EndsWithNoCase(name, ".invalid") || EndsWithNoCase("." + name, ".invalid");
}

// Gives "?" for an address that is neither IPv4 nor IPv6.
std::string AddressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (address->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                    sizeof text);
    } else if (address->sa_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                    sizeof text);
    }
    return text;
}

// "30 seconds", "30 minutes", "150 ms".
UserText DurationText(int milliseconds) {
    // Minutes are used only when they come out whole: 120000 gives "2 minutes", 90000 gives "90
    // seconds" and 1500 gives "1500 ms".
    if (milliseconds >= 60000 && milliseconds % 60000 == 0) {
        return (milliseconds == 60000 ? UserText("MailErrors", "%1 minute")
                                      : UserText("MailErrors", "%1 minutes"))
            .Arg(std::to_string(milliseconds / 60000));
    }
    if (milliseconds % 1000 == 0) {
        return (milliseconds == 1000 ? UserText("MailErrors", "%1 second")
                                     : UserText("MailErrors", "%1 seconds"))
            .Arg(std::to_string(milliseconds / 1000));
    }
    return UserText("MailErrors", "%1 ms").Arg(std::to_string(milliseconds));
}

} // namespace

LineConnection::LineConnection(TraceFunction trace) : trace_(std::move(trace)) {
    // If this fails, wakeFd_ is negative and WaitFor polls the socket alone.
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

LineConnection::~LineConnection() {
    Close();
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

void LineConnection::Trace(const std::string& text, TraceKind kind) const {
    if (trace_) {
        trace_(text, kind);
    }
}

void LineConnection::ThrowIfCancelled() const {
    if (cancelled_) {
        throw SessionCancelled(UserText("MailErrors", "The mail session was cancelled"));
    }
}

// WaitFor compares the clock with the deadline only; passTimeoutMs serves the wording of the
// time-out message.
void LineConnection::SetPassDeadline(Clock::time_point deadline, int passTimeoutMs) {
    passDeadline_ = deadline;
    passTimeoutMs_ = passTimeoutMs;
}

// The deadline covers a whole reply, not each read, so a server that trickles octets does not
// extend it. A negative time-out means no limit.
void LineConnection::StartReply() {
    replyDeadline_ = receiveTimeoutMs_ < 0
                         ? Clock::time_point::max()
                         : Clock::now() + std::chrono::milliseconds(receiveTimeoutMs_);
}

// Returns once the socket reports something, and throws on cancellation, on a passed deadline or
// when poll fails. Hang-up and error conditions count as ready too, so the caller's next socket
// call finds out what happened.
void LineConnection::WaitFor(short events) {
    for (;;) {
        ThrowIfCancelled();
        const auto now = Clock::now();
        const auto deadline = std::min(replyDeadline_, passDeadline_);
        int wait = -1;
        if (deadline != Clock::time_point::max()) {
            if (now >= deadline) {
                // When both deadlines are equal, the pass deadline is the one reported.
                if (passDeadline_ <= replyDeadline_) {
                    throw SessionTimeout(UserText("MailErrors",
                                                  "The mail session did not end within %1; it was "
                                                  "closed without committing anything")
                                             .Arg(DurationText(passTimeoutMs_)));
                }
                throw SessionTimeout(
                    UserText("MailErrors", "The server did not complete its reply within %1")
                        .Arg(DurationText(receiveTimeoutMs_)));
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            // The cast cuts off fractions, so with 0.4 ms left poll would get 0 and the loop would
            // spin; adding 1 rounds up. The cap of 1 << 30 ms, about 12 days, keeps the value
            // within int, and the loop simply waits again after it.
            wait = static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30));
        }
        pollfd p[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
        int rc = ::poll(p, wakeFd_ >= 0 ? 2 : 1, wait);
        // An interrupted poll, like one that ran out of time, goes round the loop, where the
        // deadlines are checked afresh.
        if (rc < 0 && errno != EINTR) {
            throw MailError(UserText("MailErrors", "Waiting for the server failed: %1")
                                .Arg(std::string(std::strerror(errno))));
        }
        ThrowIfCancelled();
        if (rc > 0 && p[0].revents != 0) {
            return;
        }
    }
}

// Tries a single address. False with a text in failure lets Connect go on to the next one;
// cancellation and the end of the pass are thrown instead, as no further address should be tried
// then.
bool LineConnection::ConnectTo(const addrinfo& address, int timeoutMs, std::string& failure) {
    const std::string where = AddressText(address.ai_addr);
    const int fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        failure = "socket: " + std::string(std::strerror(errno));
        return false;
    }
    {
        // Shutdown reads fd_ under the same lock, possibly from another thread.
        std::lock_guard<std::mutex> guard(fdLock_);
        fd_ = fd;
    }
    // WaitFor knows only the member deadlines, so the connect time-out borrows replyDeadline_ and
    // the old value is put back on every way out.
    const auto saved = replyDeadline_;
    replyDeadline_ = timeoutMs < 0 ? Clock::time_point::max()
                                   : Clock::now() + std::chrono::milliseconds(timeoutMs);
    int error = 0;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        // A non-blocking connect goes on in the background, also after EINTR. The socket turns
        // writable when the attempt ends either way, and SO_ERROR then tells success (0) from
        // failure.
        if (error == EINPROGRESS || error == EINTR) {
            try {
                WaitFor(POLLOUT);
                socklen_t length = sizeof error;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                    error = errno;
                }
            } catch (const SessionTimeout&) {
                // A passed pass deadline ends the whole session; otherwise only this address was
                // too slow, which becomes an ordinary ETIMEDOUT failure.
                if (Clock::now() >= passDeadline_) {
                    replyDeadline_ = saved;
                    Close();
                    throw;
                }
                error = ETIMEDOUT;
            } catch (...) {
                replyDeadline_ = saved;
                Close();
                throw;
            }
        }
    }
    replyDeadline_ = saved;
    if (error != 0) {
        failure = "connect to " + where + ": " + std::strerror(error);
        Trace("Failed to connect to " + where + " port " +
                  std::to_string(
                      ntohs(reinterpret_cast<const sockaddr_in*>(address.ai_addr)->sin_port)) +
                  ": " + std::strerror(error),
              TraceKind::SocketEvent);
        std::lock_guard<std::mutex> guard(fdLock_);
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    Trace(
        "Connected to " + where + " port " +
            std::to_string(ntohs(reinterpret_cast<const sockaddr_in*>(address.ai_addr)->sin_port)) +
            "; socket ID " + std::to_string(fd),
        TraceKind::SocketEvent);
    return true;
}

// Drops any earlier connection first. Throws MailError when the host cannot be resolved, and
// returns false with failure set when it resolves but none of its addresses accepts.
bool LineConnection::Connect(const std::string& host, std::uint16_t port, int connectTimeoutMs,
                             UserText& failure) {
    Close();
    ThrowIfCancelled();
    if (host.empty() || NeverResolves(host)) {
        throw MailError(UserText("MailErrors", "Couldn't resolve hostname %1").Arg(host));
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is always a number in text form, so no service name is looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        throw MailError(UserText("MailErrors", "Couldn't resolve hostname %1").Arg(host));
    }
    std::string reason;
    bool connected = false;
    try {
        for (addrinfo* a = found; a != nullptr && !connected; a = a->ai_next) {
            connected = ConnectTo(*a, connectTimeoutMs, reason);
        }
    } catch (...) {
        ::freeaddrinfo(found);
        throw;
    }
    ::freeaddrinfo(found);
    if (!connected) {
        // The reason is that of the last address tried, since each failed attempt overwrites it.
        failure = UserText("MailErrors", "Couldn't connect to %1 port %2 (%3)")
                      .Arg(host)
                      .Arg(service)
                      .Arg(reason);
        return false;
    }
    inputEnded_ = false;
    readAheadBegin_ = readAheadEnd_ = 0;
    return true;
}

// Overwrites the buffer from its start, so call it only when everything in it has been consumed.
// Returns false once the input has ended or failed, and inputEnded_ makes later calls do the same
// without touching the socket.
bool LineConnection::Fill() {
    if (inputEnded_ || fd_ < 0) {
        return false;
    }
    if (readAhead_.size() < ReadAheadSize) {
        readAhead_.resize(ReadAheadSize);
    }
    readAheadBegin_ = readAheadEnd_ = 0;
    for (;;) {
        ThrowIfCancelled();
        if (ssl_ != nullptr) {
            std::size_t got = 0;
            if (RunTls([&] {
                    return SSL_read_ex(ssl_, readAhead_.data(), readAhead_.size(), &got);
                }) == SSL_ERROR_NONE) {
                readAheadEnd_ = got;
                break;
            }
            ThrowIfCancelled();
            inputEnded_ = true;
            return false;
        }
        // Reading comes first and waiting only when nothing is there, which spares a poll while
        // data is flowing.
        const ssize_t got = ::recv(fd_, readAhead_.data(), readAhead_.size(), 0);
        if (got > 0) {
            readAheadEnd_ = static_cast<std::size_t>(got);
            break;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            WaitFor(POLLIN);
            continue;
        }
        // Shutdown also makes recv return 0; this check reports that as a cancellation and not as
        // the server closing.
        ThrowIfCancelled();
        inputEnded_ = true;
        return false;
    }
    if (trace_) {
        Trace("Received " + std::to_string(readAheadEnd_) + " bytes on socket ID " +
                  std::to_string(fd_),
              TraceKind::SocketEvent);
    }
    return true;
}

// Removes every CR, not just the one before the LF, so "A\rB\r\n" gives "AB". Returns false when
// the input ends before an LF; line then holds the unfinished part.
bool LineConnection::ReadLine(std::string& line) {
    line.clear();
    for (;;) {
        if (readAheadBegin_ == readAheadEnd_ && !Fill()) {
            return false;
        }
        const char* begin = readAhead_.data() + readAheadBegin_;
        const char* end = readAhead_.data() + readAheadEnd_;
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
        const char* stop = lf ? lf : end;
        for (const char* run = begin; run < stop;) {
            const auto* cr = static_cast<const char*>(std::memchr(run, '\r', stop - run));
            const char* runEnd = cr ? cr : stop;
            line.append(run, runEnd);
            run = cr ? cr + 1 : stop;
        }
        // Steps over the LF as well but stops there: from "OK\r\nNO" it consumes 3 + 1 octets and
        // leaves "NO" for the next read.
        readAheadBegin_ += static_cast<std::size_t>(stop - begin) + (lf ? 1 : 0);
        // Checked per block, so a line without end costs one block more than the cap at most.
        if (line.size() > MaxLineLength) {
            throw ProtocolError(UserText("MailErrors", "The server sent a line longer than %1 KiB")
                                    .Arg(std::to_string(MaxLineLength / 1024)));
        }
        if (lf) {
            return true;
        }
    }
}

// Unlike ReadLine, keeps CRs inside the line and takes off only one directly before the LF. An
// overlong line does not throw: it is read through to its LF and dropped, so the next call starts
// at the following line.
LineConnection::BodyLine LineConnection::ReadBodyLine(std::string& line, bool* endedByCrLf) {
    line.clear();
    if (endedByCrLf != nullptr) {
        *endedByCrLf = false;
    }
    bool tooLong = false;
    for (;;) {
        if (readAheadBegin_ == readAheadEnd_ && !Fill()) {
            return BodyLine::Ended;
        }
        const char* begin = readAhead_.data() + readAheadBegin_;
        const char* end = readAhead_.data() + readAheadEnd_;
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
        const char* stop = lf ? lf : end;
        if (!tooLong) {
            line.append(begin, stop);
        }
        readAheadBegin_ += static_cast<std::size_t>(stop - begin) + (lf ? 1 : 0);
        // A CR that ends the line belongs to its line end; past the cap nothing is kept.
        const std::size_t length =
            line.size() - (lf && !line.empty() && line.back() == '\r' ? 1 : 0);
        if (!tooLong && length > MaxLineLength) {
            tooLong = true;
            line.clear();
            // Gives the memory back while the rest of the overlong line is skipped.
            line.shrink_to_fit();
        }
        if (lf) {
            if (tooLong) {
                return BodyLine::TooLong;
            }
            // Looks at line and not at the block, so a CR that arrived in an earlier block than
            // its LF is still removed.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
                if (endedByCrLf != nullptr) {
                    *endedByCrLf = true;
                }
            }
            return BodyLine::Line;
        }
    }
}

// Tells whether input can be read now, without waiting and without consuming any.
bool LineConnection::InputWaiting() {
    ThrowIfCancelled();
    if (readAheadBegin_ < readAheadEnd_) {
        return true;
    }
    if (fd_ < 0 || inputEnded_) {
        return false;
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        // OpenSSL may have taken octets off the socket already, so a quiet socket does not prove
        // that nothing is waiting.
        return ssl_ != nullptr && PendingTls();
    }
    if (ssl_ == nullptr) {
        char octet = 0;
        // A closed peer makes the socket readable too; peeking one octet tells data (1) from the
        // end (0).
        return ::recv(fd_, &octet, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }
    return PendingTls();
}

// Waits up to the receive time-out for the server to close. Returns false if octets are buffered
// or arrive, or if time runs out, even when it was the pass deadline; a cancellation still throws.
// Octets that arrived stay in the buffer for the next read.
bool LineConnection::AwaitEnd() {
    StartReply();
    try {
        if (readAheadBegin_ < readAheadEnd_) {
            return false;
        }
        if (fd_ < 0) {
            return true;
        }
        return !Fill();
    } catch (const SessionTimeout&) {
        return false;
    }
}

// Loops because one call may take only part of the octets. Returns false when the connection is
// closed or fails; time-outs and cancellation leave as exceptions.
bool LineConnection::SendAll(std::string_view octets) {
    std::size_t done = 0;
    while (done < octets.size()) {
        ThrowIfCancelled();
        if (fd_ < 0) {
            return false;
        }
        if (ssl_ != nullptr) {
            std::size_t sent = 0;
            if (RunTls([&] {
                    return SSL_write_ex(ssl_, octets.data() + done, octets.size() - done, &sent);
                }) != SSL_ERROR_NONE) {
                return false;
            }
            done += sent;
            continue;
        }
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // could end the process.
        const ssize_t sent = ::send(fd_, octets.data() + done, octets.size() - done, MSG_NOSIGNAL);
        if (sent >= 0) {
            done += static_cast<std::size_t>(sent);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            WaitFor(POLLOUT);
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Joins the texts into one buffer so that several commands go out together. An entry in traced
// replaces the text of the same index in the trace; with two texts and one entry, the second text
// is traced as sent, so anything secret needs its own entry.
bool LineConnection::SendLines(const std::vector<std::string>& texts,
                               const std::vector<std::string>& traced) {
    std::string octets;
    for (const std::string& text : texts) {
        octets += text;
        octets += "\r\n";
    }
    if (fd_ < 0) {
        ThrowIfCancelled();
        return false;
    }
    // A peer that reads nothing cannot hold a send past the receive time-out either.
    StartReply();
    const bool sent = SendAll(octets);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Trace(i < traced.size() ? traced[i] : texts[i], TraceKind::CommandSent);
    }
    if (sent) {
        Trace("Sent " + std::to_string(octets.size()) + " bytes on socket ID " +
                  std::to_string(fd_),
              TraceKind::SocketEvent);
    }
    return sent;
}

void LineConnection::Close() {
    // Remembered so that the trace callback runs after the lock is released; a callback that
    // called Shutdown under the lock would block on it.
    int closed = -1;
    {
        // Holding the lock keeps Shutdown from acting on a descriptor number that has been closed
        // here and perhaps reused.
        std::lock_guard<std::mutex> guard(fdLock_);
        if (ssl_ != nullptr) {
            SSL_free(ssl_);
            ssl_ = nullptr;
        }
        if (context_ != nullptr) {
            SSL_CTX_free(context_);
            context_ = nullptr;
        }
        readAheadBegin_ = readAheadEnd_ = 0;
        inputEnded_ = false;
        if (fd_ >= 0) {
            ::close(fd_);
            closed = fd_;
            fd_ = -1;
        }
    }
    if (closed >= 0) {
        Trace("Closed socket ID " + std::to_string(closed), TraceKind::SocketEvent);
    }
}

// Ends the session from outside the reading thread. The flag is set before the wake-ups so that a
// woken WaitFor finds it and throws. The descriptor stays open until Close.
void LineConnection::Shutdown() {
    cancelled_ = true;
    std::lock_guard<std::mutex> guard(fdLock_);
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
    }
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        // WaitFor never reads this counter back, so the descriptor stays readable and later polls
        // return at once as well.
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

// Appends exactly count octets to out without clearing it, line ends included. On false, out keeps
// whatever arrived before the end.
bool LineConnection::ReadOctets(std::size_t count, std::string& out) {
    while (count > 0) {
        if (readAheadBegin_ == readAheadEnd_ && !Fill()) {
            return false;
        }
        // Takes no more than the buffer holds: with full 65536-octet blocks, a count of 100000
        // takes 65536 and then 34464, leaving the rest buffered.
        const std::size_t take = std::min(count, readAheadEnd_ - readAheadBegin_);
        out.append(readAhead_.data() + readAheadBegin_, take);
        readAheadBegin_ += take;
        count -= take;
    }
    return true;
}

bool LineConnection::WaitForInput(int timeoutMs) {
    ThrowIfCancelled();
    // Octets that OpenSSL has already decrypted no longer show on the socket, so poll alone would
    // wait for them in vain.
    if (readAheadBegin_ != readAheadEnd_ || (ssl_ != nullptr && SSL_pending(ssl_) > 0)) {
        return true;
    }
    if (fd_ < 0 || inputEnded_) {
        return true; // the next read reports the end at once
    }
    // The caller's time-out stands in for the reply deadline during this wait, so it may be longer
    // than the receive time-out; the pass deadline still applies.
    const auto savedReply = replyDeadline_;
    replyDeadline_ = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    bool ready = true;
    try {
        WaitFor(POLLIN);
    } catch (const SessionTimeout&) {
        const bool passEnded = Clock::now() >= passDeadline_;
        replyDeadline_ = savedReply;
        // Only the caller's own time-out becomes a false result; the end of the pass must still
        // end the session.
        if (passEnded) {
            throw;
        }
        ready = false;
    } catch (...) {
        replyDeadline_ = savedReply;
        throw;
    }
    replyDeadline_ = savedReply;
    return ready;
}
