// One outgoing TCP connection that exchanges text lines, in the clear or inside TLS: the
// connect with its time-out, the line reader with its read-ahead, the sends, the deadlines
// of a reply and of a whole pass, and a shutdown that another thread may call.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "mail/user_text.h"

enum class TraceKind { CommandSent, ReplyReceived, SocketEvent };
using TraceFunction = std::function<void(const std::string& text, TraceKind kind)>;

// The longest line a reply may hold (line end not counted).
inline constexpr std::size_t MaxLineLength = std::size_t{64} * 1024;

class LineConnection {
public:
    using Clock = std::chrono::steady_clock;

    explicit LineConnection(TraceFunction trace = {});
    ~LineConnection(); // closes the socket
    LineConnection(const LineConnection&) = delete;
    LineConnection& operator=(const LineConnection&) = delete;

    // Resolves host (both address families) and tries each address in turn, each for at most
    // connectTimeoutMs (negative: no limit). Returns false with failure set to the last
    // reason when none answered. Throws MailError "Couldn't resolve hostname <host>" (a name
    // under .invalid fails so without a lookup) and SessionCancelled after Shutdown. A
    // connection still open is closed first.
    bool Connect(const std::string& host, std::uint16_t port, int connectTimeoutMs,
                 UserText& failure);

    // TLS handshake on the open connection: TLS 1.2 at least, SNI for a name, the chain
    // checked against the system's trust store and serverName (a name or an IP address).
    // Accepted when the chain verifies or the certificate's SHA-256 equals fingerprint
    // ("AB:CD:..."; empty: none). Throws CertificateError (with the certificate's
    // fingerprint) for a certificate that is not trusted, MailError for a failed handshake
    // or octets the server sent ahead of it; the connection is closed then.
    // The fingerprint applies only when pinnedFor is empty (a trust stored before trusts were
    // tied to a server) or equals "host:port" of this connection.
    void StartTls(const std::string& serverName, std::uint16_t port, const std::string& fingerprint,
                  const std::string& pinnedFor);

    bool IsOpen() const { return fd_ >= 0; }
    bool IsSecure() const { return ssl_ != nullptr; }

    // How long one reply may take from StartReply on (negative: no limit).
    void SetReceiveTimeout(int milliseconds) { receiveTimeoutMs_ = milliseconds; }
    // Every wait ends by this time (Clock::time_point::max(): no limit).
    void SetPassDeadline(Clock::time_point deadline, int passTimeoutMs);
    // Starts the receive time-out of the next reply.
    void StartReply();

    // Sends each text followed by CR LF, all in one write, tracing each as traced[i] (or the
    // text itself where traced is shorter). Never cut short: returns false when the
    // connection broke. Throws SessionTimeout, SessionCancelled.
    bool SendLines(const std::vector<std::string>& texts,
                   const std::vector<std::string>& traced = {});
    bool SendLine(const std::string& text) { return SendLines({text}); }

    // Reads the next line (LF ends it, every CR dropped). Returns false when the input ended
    // first (an unfinished line is dropped). Throws ProtocolError for a line longer than
    // MaxLineLength, SessionTimeout when the reply or pass deadline passed, SessionCancelled
    // after Shutdown; the connection stays as it is for the caller to close.
    bool ReadLine(std::string& line);

    // Appends exactly count octets as they came (CR kept; for a literal whose length the
    // server announced). Returns false when the input ended first. Throws as ReadLine.
    bool ReadOctets(std::size_t count, std::string& out);

    // Waits up to timeoutMs (and never past the pass deadline) for input; true when some is
    // buffered or the socket is readable. Throws SessionCancelled after Shutdown.
    bool WaitForInput(int timeoutMs);

    // How a line of a multi-line reply (a message body) was read.
    enum class BodyLine {
        Line,    // line holds it without its line end; a CR inside it is kept
        TooLong, // longer than MaxLineLength: read through to its LF and dropped
        Ended,   // the input ended first
    };
    // Reads the next line of a multi-line reply: only the CR right before the LF goes, so
    // the octets come back as sent, and *endedByCrLf (when given) says whether that CR was
    // there. A line past MaxLineLength is read to its end without
    // being kept, so memory stays bounded while the deadlines still count. Throws as
    // ReadLine, except for the length.
    BodyLine ReadBodyLine(std::string& line, bool* endedByCrLf = nullptr);

    // Whether octets from the peer are waiting to be read now, without waiting for any:
    // a reply nobody asked for yet. The input's end is not counted. Throws SessionCancelled.
    bool InputWaiting();
    // Whether octets already received wait in the read-ahead (no system call).
    bool InputBuffered() const { return readAheadBegin_ < readAheadEnd_; }

    // After the last reply: true when the peer ends the connection (input ends) before the
    // reply time-out with nothing more sent, false when anything else arrived or the
    // time-out passed. Throws SessionCancelled.
    bool AwaitEnd();

    // Closes the socket (and TLS); nothing is sent.
    void Close();

    // From any thread: shuts the socket down so that a blocked wait returns at once; every
    // later call of this connection raises SessionCancelled (until Connect is called anew,
    // which raises it too).
    void Shutdown();
    bool Cancelled() const { return cancelled_; }

    void Trace(const std::string& text, TraceKind kind) const;

private:
    TraceFunction trace_;
    int fd_ = -1;
    int wakeFd_ = -1; // an eventfd that Shutdown signals, polled beside the socket
    mutable std::mutex fdLock_;
    std::atomic<bool> cancelled_{false};
    struct ssl_st* ssl_ = nullptr;
    struct ssl_ctx_st* context_ = nullptr;
    bool inputEnded_ = false;

    int receiveTimeoutMs_ = 60000;
    int passTimeoutMs_ = -1;
    Clock::time_point replyDeadline_ = Clock::time_point::max();
    Clock::time_point passDeadline_ = Clock::time_point::max();

    std::vector<char> readAhead_;
    std::size_t readAheadBegin_ = 0;
    std::size_t readAheadEnd_ = 0;

    // Waits until the socket is ready for events; throws at a deadline or after Shutdown.
    void WaitFor(short events);
    void ThrowIfCancelled() const;
    // One receive into the read-ahead; false when the input ended.
    bool Fill();
    bool SendAll(std::string_view octets);
    // Runs one OpenSSL call (which returns 1 on success) with SIGPIPE held, again after
    // waiting on the socket whenever OpenSSL asks for it; SSL_ERROR_NONE (0) when it
    // succeeded, else the SSL_get_error code that ended it (the error queue left as it was
    // for the caller). Throws as WaitFor.
    int RunTls(const std::function<int()>& call);
    // Whether TLS application data is waiting, read without waiting on the socket.
    bool PendingTls();
    bool ConnectTo(const struct addrinfo& address, int timeoutMs, std::string& failure);
};

// The SHA-256 of DER octets as "AB:CD:...".
std::string FingerprintText(const unsigned char* digest, std::size_t length);
