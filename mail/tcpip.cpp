/*
 * Carries text lines over one blocking IPv4 TCP socket and runs a POP3 session on top of it.
 * Received octets pass from the kernel through a read-ahead block to ReceiveChunk and
 * ReadTextLine; commands leave through SendOctets. InputEnded records that receiving is over,
 * while Connected records whether the session is usable, and a negative POP3 reply clears it
 * without closing the socket. A session logs in and fills MessageTable first; header fetching,
 * retrieval and deletion then work from that table or by message number, and CloseSession sends
 * QUIT before the socket goes.
 */
#include "mail/tcpip.h"

#include "mail/ip_misc.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// What OpenConnection takes from ResolveHost as "not resolved"; HostAddress starts out with the
// same value.
constexpr std::uint32_t NoAddress = 0xFFFFFFFFu;
// Smaller than the read-ahead block, so a full block of 65,536 octets reaches RunTransfer in three
// pieces: 32,512, 32,512 and 512.
constexpr std::size_t ReceiveBufferSize = 32512;
// One kernel receive fills this much, so a header of a few kilobytes costs one system call
// instead of two per octet.
constexpr std::size_t ReadAheadSize = 64 * 1024;

// Waits until fd is ready for events or timeoutMs has passed (negative: no limit).
// Returns >0 ready, 0 timed out, -1 failed. Signals do not shorten the wait.
int WaitFor(int fd, short events, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so a poll restarted after a signal waits only for what is left.
    // A steady clock keeps changes of the system time out of it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            // Once the deadline has passed, poll still runs with 0, so a descriptor that is ready
            // by then is reported as ready and not as timed out. A timeoutMs of 0 is thus a single
            // check without waiting.
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd p{fd, events, 0};
        int rc = ::poll(&p, 1, wait);
        if (rc >= 0) {
            return rc;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

// A connect that gives up after timeoutMs; the socket is blocking again afterwards.
bool ConnectWithin(int fd, const sockaddr_in& address, int timeoutMs) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        return false;
    }
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // A connect interrupted by a signal goes on in the background just like one in progress, so
    // both are waited for and neither is called a second time.
    if (!ok && (errno == EINPROGRESS || errno == EINTR)) {
        if (WaitFor(fd, POLLOUT, timeoutMs) > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            // Writable means only that the attempt is over: a refused connect wakes poll as well.
            // SO_ERROR tells the two apart, 0 being success.
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    // Sends and receives count on a blocking socket, so a connection whose flags cannot be
    // restored is reported as failed.
    if (::fcntl(fd, F_SETFL, flags) < 0) {
        ok = false;
    }
    return ok;
}

// A text shorter than prefix compares unequal and does not throw, since position 0 is valid even
// in an empty string.
bool BeginsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// prefix is lower case; only A to Z of text are folded.
bool BeginsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    if (text.size() < n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Appends a blank and the part of line from its character number `from` (counting from 1).
void AppendFrom(std::string& to, const std::string& line, std::size_t from) {
    // The blank goes in even when the line has nothing from that position on, so every header
    // found leaves a mark in the text. Counting from 1, "To: x" with from 5 appends " x".
    to += ' ';
    if (line.size() >= from) {
        to.append(line, from - 1, std::string::npos);
    }
}

// Sorts one line into the record's texts. The order of the tests matters: a line with a colon ends
// the running address header before the continuation test, and only then may To, Cc or Sender
// start a new one. Placed after those, the continuation test would add the starting line a second
// time, name included.
void ApplyHeaderRules(const std::string& line, t_reply& record, bool& inAddressHeader) {
    if (BeginsWith(line, "From:")) {
        inAddressHeader = false;
        AppendFrom(record.FromText, line, 7);
    }
    if (BeginsWithNoCase(line, "reply-to:")) {
        inAddressHeader = false;
        AppendFrom(record.FromText, line, 11);
    }
    if (BeginsWith(line, "Subject:")) {
        inAddressHeader = false;
        record.SubjectText = line.size() >= 10 ? line.substr(9) : std::string();
    }
    std::size_t colon = line.find(':');
    // A colon in first place does not count as a header name, so such a line still continues an
    // address header. A folded line with a colon further on ends it.
    if (colon != std::string::npos && colon >= 1) {
        inAddressHeader = false;
    }
    if (inAddressHeader) {
        record.ListText += ' ';
        record.ListText += line;
    }
    if (BeginsWith(line, "To:")) {
        inAddressHeader = true;
        AppendFrom(record.ListText, line, 5);
    }
    if (BeginsWithNoCase(line, "cc:")) {
        inAddressHeader = true;
        AppendFrom(record.ListText, line, 5);
    }
    if (BeginsWithNoCase(line, "sender:")) {
        inAddressHeader = true;
        AppendFrom(record.ListText, line, 9);
    }
}

// Accepts an optional sign and decimal digits within 32 bits; everything else, blanks and the
// empty string included, throws EConvertError.
std::int32_t StrToInt(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    bool valid = i < text.size();
    for (; valid && i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            valid = false;
            break;
        }
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps the 64-bit value from overflowing on long digit strings. The limit
        // is one above the largest positive result because "-2147483648" is valid; the sign
        // decides below, where "2147483648" is refused.
        if (value > 2147483648LL) {
            valid = false;
        }
    }
    if (valid && (negative ? value <= 2147483648LL : value <= 2147483647LL)) {
        return static_cast<std::int32_t>(negative ? -value : value);
    }
    throw EConvertError("'" + text + "' is not a valid integer value");
}

// The length 3 is given because a string built from the literal alone would stop at the NUL and
// leave it out of the search.
bool HoldsLineBreakOrNul(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

} // namespace

// ---------------------------------------------------------------- T_TcpIp

T_TcpIp::T_TcpIp() : ReceiveBuffer(ReceiveBufferSize) {}

// OnTrace goes first so that closing the socket calls nothing in an owner that may be half
// destroyed. The derived part is gone by now, hence the explicit base CloseConnection.
T_TcpIp::~T_TcpIp() {
    OnTrace = nullptr;
    ReceiveBuffer.clear();
    ReceivedData.clear();
    if (SocketHandle != -1) {
        T_TcpIp::CloseConnection();
    }
}

void T_TcpIp::Trace(const std::string& text, TTraceLevel level) {
    if (OnTrace) {
        OnTrace(text, level);
    }
}

// The kernel hands out descriptor numbers again. Without this, a new socket with an old number
// would be served the former connection's octets, or fail at once as timed out.
void T_TcpIp::DropReadAhead(int handle) {
    if (handle == timedOutHandle_) {
        timedOutHandle_ = -1;
    }
    if (handle == readAheadHandle_) {
        readAheadHandle_ = -1;
        readAheadBegin_ = readAheadEnd_ = 0;
    }
}

// The receive of the socket layer: served from the read-ahead while it holds octets, else
// one kernel receive of a whole block, waiting at most ReceiveTimeoutMs for it. A time-out
// reports a failed receive (-1).
int T_TcpIp::LayerReceive(int handle, char* buffer, int size) {
    if (handle == -1 || size <= 0 || handle == timedOutHandle_) {
        return -1;
    }
    // There is one read-ahead block, owned by one handle. Another handle may take it over only
    // when it is empty; otherwise it receives straight into the caller's buffer and the waiting
    // octets stay with their owner.
    if (handle != readAheadHandle_ && readAheadBegin_ == readAheadEnd_) {
        readAheadHandle_ = handle;
    }
    const bool buffered = handle == readAheadHandle_;
    // Waiting octets go out before any poll, which knows nothing of what has already left the
    // kernel. The caller may get fewer than size.
    if (buffered && readAheadBegin_ < readAheadEnd_) {
        std::size_t n = std::min(static_cast<std::size_t>(size), readAheadEnd_ - readAheadBegin_);
        std::memcpy(buffer, readAhead_.data() + readAheadBegin_, n);
        readAheadBegin_ += n;
        return static_cast<int>(n);
    }
    const int ready = WaitFor(handle, POLLIN, ReceiveTimeoutMs);
    if (ready <= 0) {
        // Only a real time-out marks the handle; a failed poll returns -1 without doing so.
        if (ready == 0) {
            timedOutHandle_ = handle;
        }
        return -1;
    }
    if (!buffered) {
        ssize_t got;
        do {
            got = ::recv(handle, buffer, static_cast<std::size_t>(size), 0);
        } while (got < 0 && errno == EINTR);
        return static_cast<int>(got);
    }
    if (readAhead_.size() < ReadAheadSize) {
        readAhead_.resize(ReadAheadSize);
    }
    ssize_t got;
    do {
        got = ::recv(handle, readAhead_.data(), readAhead_.size(), 0);
    } while (got < 0 && errno == EINTR);
    // 0 is the peer's orderly end, negative a failure. The positions are untouched and still
    // equal, so the block stays empty.
    if (got <= 0) {
        return static_cast<int>(got);
    }
    std::size_t n = std::min(static_cast<std::size_t>(size), static_cast<std::size_t>(got));
    std::memcpy(buffer, readAhead_.data(), n);
    // With size 1 and 1,000 octets received, one is handed over now and the positions become 1 and
    // 1,000; the next 999 need no system call.
    readAheadBegin_ = n;
    readAheadEnd_ = static_cast<std::size_t>(got);
    return static_cast<int>(n);
}

// Reports failure by leaving handle at -1, without throwing. port is in host order and converted
// here; address goes in unchanged and so must already be in network order.
void T_TcpIp::CreateAndConnect(int& handle, std::uint16_t port, std::uint32_t address) {
    // A refused POP3 command clears Connected but leaves the socket open, so an old one can still
    // be here and would leak if overwritten.
    ReleaseSocket(handle);
    handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = false;
    if (handle != -1) {
        DropReadAhead(handle);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = address;
        ok = ConnectWithin(handle, to, ConnectTimeoutMs);
    }
    if (!ok) {
        ReleaseSocket(handle);
        Trace("Failed to open output socket " + std::to_string(port) + " to host " +
                  DottedAddress(address),
              SocketEvent);
        return;
    }
    Trace("Opened output socket " + std::to_string(port) + " to host " + DottedAddress(address) +
              " successfully; ID " + std::to_string(handle),
          SocketEvent);
}

// After a failed connect the handle is -1, which ConnectionEnded counts as ended, so the loop does
// not run and ReceivedData is empty. The connection is left for the caller to close.
void T_TcpIp::RunTransfer() {
    OpenConnection();
    ReceivedData.clear();
    while (!ConnectionEnded(SocketHandle)) {
        int count = 0;
        ReceiveChunk(SocketHandle, ReceiveBuffer.data(), count,
                     static_cast<int>(ReceiveBuffer.size()));
        if (count > 0) {
            ReceivedData.append(ReceiveBuffer.data(), static_cast<std::size_t>(count));
        }
    }
}

// Traces the text as it is, so a command holding a secret must go through SendString with a masked
// trace of its own.
void T_TcpIp::IssueCommand(const std::string& text) {
    SendString(SocketHandle, text + "\r\n");
    Trace(text, CommandSent);
}

void T_TcpIp::OpenConnection() {
    if (Connected) {
        // A virtual call: for T_Pop3 it sends QUIT and empties MessageTable before the new
        // connection is made.
        CloseConnection();
    }
    HostAddress = ResolveHost(Hostname);
    if (HostAddress == NoAddress) {
        throw ETcpIpError("Couldn't resolve hostname " + Hostname);
    }
    CreateAndConnect(SocketHandle, PortNumber, HostAddress);
    // The flag belongs to the object, not to a socket; left over from the last connection it would
    // end the new one before its first octet.
    InputEnded = false;
    Connected = SocketHandle != -1;
}

void T_TcpIp::CloseConnection() {
    ReleaseSocket(SocketHandle);
    Connected = false;
}

// Octets still waiting in the read-ahead keep the input open even if the kernel no longer knows a
// peer, so the last lines are not lost. InputEnded overrides both.
bool T_TcpIp::ConnectionEnded(int handle) {
    return InputEnded || (!ReadAheadWaiting(handle) && PeerState(handle) != 2);
}

void T_TcpIp::ReleaseSocket(int& handle) {
    if (handle == -1) {
        return;
    }
    // Must come before the close, while the number still means this socket.
    DropReadAhead(handle);
    ::close(handle);
    Trace("Closed socket ID " + std::to_string(handle), SocketEvent);
    handle = -1;
}

void T_TcpIp::ReceiveChunk(int handle, char* buffer, int& count, int size) {
    // Line reading asks for single octets, and this shortcut spares it the full receive path while
    // the read-ahead lasts.
    if (size == 1 && TakeReadAhead(handle, *buffer)) {
        count = 1;
    } else {
        count = LayerReceive(handle, buffer, size);
    }
    if (count > 0) {
        // Tested here so that the message text is not built for each octet when nobody listens.
        if (OnTrace) {
            TraceReceived(count, handle);
        }
    } else {
        // Orderly end, failure and time-out all land here; count keeps the 0 or -1.
        InputEnded = true;
    }
}

void T_TcpIp::TraceReceived(int count, int handle) {
    Trace("Received " + std::to_string(count) + " bytes on socket ID " + std::to_string(handle),
          SocketEvent);
}

// On false, line is left unchanged and the unfinished text is dropped.
bool T_TcpIp::ReadTextLine(int handle, std::string& line) {
    std::string text;
    for (;;) {
        // With no trace to write, the octets already read ahead go over in one step. That is
        // what taking them one at a time gives: nothing can end the input between them.
        if (!OnTrace && !InputEnded && ReadAheadWaiting(handle)) {
            const char* begin = readAhead_.data() + readAheadBegin_;
            const char* end = readAhead_.data() + readAheadEnd_;
            const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
            const char* stop = lf ? lf : end;
            // Copies the stretches between CRs, so a CR is dropped anywhere in the line, as in the
            // single-octet path below. From "ab\r\ncd" it appends "ab", and the read-ahead then
            // starts at "cd".
            for (const char* run = begin; run < stop;) {
                const auto* cr = static_cast<const char*>(std::memchr(run, '\r', stop - run));
                const char* runEnd = cr ? cr : stop;
                text.append(run, runEnd);
                run = cr ? cr + 1 : stop;
            }
            readAheadBegin_ += static_cast<std::size_t>(stop - begin) + (lf ? 1 : 0);
            if (lf) {
                line = std::move(text);
                return true;
            }
            if (ConnectionEnded(handle)) {
                return false;
            }
            // The block is used up without an LF. The next pass takes the single-octet path, whose
            // receive refills the block, and the pass after that is back here.
            continue;
        }
        char octet = 0;
        int count = 0;
        ReceiveChunk(handle, &octet, count, 1);
        if (count == 1) {
            if (octet == '\n') {
                line = std::move(text);
                return true;
            }
            if (octet != '\r') {
                text += octet;
            }
        }
        if (ConnectionEnded(handle)) {
            return false;
        }
    }
}

// A failed send returns with no trace and no error; in a POP3 session it shows when the reply is
// missing.
void T_TcpIp::SendOctets(int handle, const char* data, int count) {
    if (handle == -1 || count < 0) {
        return;
    }
    // A blocking send hands over everything unless a signal interrupts it; finish such a send
    // so that a command never goes out cut short.
    std::size_t done = 0;
    const std::size_t total = static_cast<std::size_t>(count);
    do {
        // MSG_NOSIGNAL turns a write to a vanished peer into an error return instead of a SIGPIPE,
        // which would by default end the process.
        ssize_t sent = ::send(handle, data + done, total - done, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        done += static_cast<std::size_t>(sent);
    } while (done < total);
    Trace("Sent " + std::to_string(count) + " bytes on socket ID " + std::to_string(handle),
          SocketEvent);
}

void T_TcpIp::SendString(int handle, const std::string& text) {
    SendOctets(handle, text.data(), static_cast<int>(text.size()));
}

int T_TcpIp::PeerState(int handle) {
    if (handle == -1) {
        return 0;
    }
    // Octets already read ahead are proof enough of a peer; no need to ask the kernel.
    if (ReadAheadWaiting(handle)) {
        return 2;
    }
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // A peer that has finished sending still has a name, so 2 does not promise more input; that
    // end is noticed by ReceiveChunk.
    if (::getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        return 2;
    }
    return errno == ENOTCONN ? 1 : 3;
}

// ---------------------------------------------------------------- T_Pop3

T_Pop3::T_Pop3() {
    PortNumber = 110;
}

T_Pop3::~T_Pop3() {
    OnTrace = nullptr;
    // The base destructor cannot reach CloseSession; the QUIT has to go out from here.
    if (SocketHandle != -1) {
        try {
            // Waits for the reply to QUIT if the session is still up, so destruction can take as
            // long as ReceiveTimeoutMs allows.
            CloseSession();
        } catch (...) {
            // Nothing may leave a destructor; the socket is closed by the base all the same.
        }
    }
    MessageTable.clear();
    HeaderLines.clear();
    HeaderLineWhole.clear();
}

// A reply that never arrives leaves the string empty and so counts as negative. Connected is only
// ever cleared here, never set, and the socket stays open for the caller to close or replace.
bool T_Pop3::CheckReply() {
    std::string reply;
    ReadTextLine(SocketHandle, reply);
    Trace(reply, ReplyReceived);
    const bool positive = reply.compare(0, 3, "+OK") == 0;
    if (!positive) {
        Connected = false;
    }
    return positive;
}

void T_Pop3::CheckCredentials() const {
    // A line break would end the command early and let the rest reach the server as
    // commands of its own.
    if (HoldsLineBreakOrNul(UserName)) {
        throw ETcpIpError("The user id contains a line break or NUL character; nothing was sent "
                          "to the server");
    }
    if (HoldsLineBreakOrNul(Password)) {
        throw ETcpIpError("The password contains a line break or NUL character; nothing was sent "
                          "to the server");
    }
}

void T_Pop3::OpenSession() {
    // Comes before OpenConnection, so bad credentials throw without disturbing a session that is
    // already open.
    CheckCredentials();
    T_TcpIp::OpenConnection();
    CheckReply();
    // Covers a failed connect too: reading from handle -1 gives no greeting. The caller learns of
    // it from Connected, not from an exception.
    if (!Connected) {
        return;
    }
    IssueCommand("USER " + UserName);
    CheckReply();
    // Bypasses IssueCommand, which would write the password to the trace.
    SendString(SocketHandle, "PASS " + Password + "\r\n");
    Trace("PASS *****", CommandSent);
    CheckReply();
    IssueCommand("LIST");
    CheckReply();
    // One test is enough for USER, PASS and LIST, since a positive reply does not set Connected
    // again after a refusal.
    if (!Connected) {
        return;
    }
    std::string line;
    while (ReadTextLine(SocketHandle, line) && line != ".") {
        // "12 3456" gives message 12 of 3,456 octets. A line without a blank always throws, at the
        // latest on the empty size.
        const std::size_t blank = line.find(' ');
        t_reply record;
        if (blank == std::string::npos) {
            record.MessageNumber = StrToInt(line);
            record.MessageSize = StrToInt(std::string());
        } else {
            record.MessageNumber = StrToInt(line.substr(0, blank));
            record.MessageSize = StrToInt(line.substr(blank + 1));
        }
        // Appends without clearing the table first; DeleteMessage relies on this to find the new
        // listing behind the old one.
        MessageTable.push_back(std::move(record));
    }
}

void T_Pop3::FetchHeaderLines() {
    HeaderLines.clear();
    HeaderLineWhole.clear();
    verdictListing_.clear();
    verdictListing_.reserve(MessageTable.size());
    // Remembers which mailbox the header lines describe, because MessageTable may be emptied or
    // extended before DeleteMessage has to compare.
    for (const t_reply& record : MessageTable) {
        verdictListing_.emplace_back(record.MessageNumber, record.MessageSize);
    }
    haveVerdictListing_ = true;
    deletionsBarred_ = false;

    // The TOP commands go out from the last message to the first; the lines are placed by
    // position so that the list ends in table order.
    const std::size_t count = MessageTable.size();
    std::vector<std::string> lines(count);
    std::vector<bool> whole(count, false);
    bool inAddressHeader = false;
    std::string line;
    for (std::size_t i = count; i-- > 0;) {
        t_reply& record = MessageTable[i];
        IssueCommand("TOP " + std::to_string(record.MessageNumber) + " 1");
        if (!CheckReply()) {
            // A refused TOP leaves just the number, without separators, and its whole flag stays
            // false.
            lines[i] = std::to_string(record.MessageNumber);
            continue;
        }
        bool complete = false;
        while (ReadTextLine(SocketHandle, line)) {
            if (line == ".") {
                complete = true;
                break;
            }
            ApplyHeaderRules(line, record, inAddressHeader);
        }
        std::string& out = lines[i];
        // The 14 are the two separators and the 12 characters of "<no subject>".
        out.reserve(record.FromText.size() + record.ListText.size() + record.SubjectText.size() +
                    14);
        out += record.FromText;
        out += '\a';
        out += record.ListText;
        out += '\a';
        out += record.SubjectText.empty() ? std::string("<no subject>") : record.SubjectText;
        // False when the input ended before the "." line, although the text that did arrive is
        // still stored.
        whole[i] = complete;
    }
    // Both lists are filled aside and replaced together, so they stay parallel, and both remain
    // empty if something throws on the way.
    HeaderLines = std::move(lines);
    HeaderLineWhole = std::move(whole);
}

bool T_Pop3::DeleteMessage(std::int32_t number) {
    if (!Connected) {
        // Positions name messages only in the mailbox the verdicts were made on; a fresh
        // login must show that same mailbox before anything is deleted by position.
        std::vector<std::pair<std::int32_t, std::int32_t>> reference;
        if (haveVerdictListing_) {
            reference = verdictListing_;
        } else {
            for (const t_reply& record : MessageTable) {
                reference.emplace_back(record.MessageNumber, record.MessageSize);
            }
        }
        // OpenSession appends, so the fresh listing starts here. With 3 old records and 4 new
        // ones, rows 3 to 5 are compared with the 3 of the reference, and the fourth is mail that
        // came later.
        const std::size_t firstNew = MessageTable.size();
        // Barred until the listing has been compared: a login that ends in an exception (a
        // malformed listing leaves the connection up) must not let a later call delete.
        deletionsBarred_ = true;
        OpenSession();
        bool same = Connected && MessageTable.size() - firstNew >= reference.size();
        for (std::size_t i = 0; same && i < reference.size(); ++i) {
            const t_reply& record = MessageTable[firstNew + i];
            same = record.MessageNumber == reference[i].first &&
                   record.MessageSize == reference[i].second;
        }
        // A failed login leaves same false, so the bar stays in place for later calls too.
        deletionsBarred_ = !same;
    }
    if (deletionsBarred_) {
        return false;
    }
    IssueCommand("DELE " + std::to_string(number));
    CheckReply();
    return true;
}

void T_Pop3::RetrieveMessage(std::int32_t number) {
    if (!Connected) {
        OpenSession();
    }
    IssueCommand("RETR " + std::to_string(number));
    const bool positive = CheckReply();
    // HeaderLines now takes the lines of the message instead of header summaries, so the parallel
    // flags are emptied with it and stay empty.
    HeaderLines.clear();
    HeaderLineWhole.clear();
    if (!positive) {
        return;
    }
    std::string line;
    while (ReadTextLine(SocketHandle, line) && line != ".") {
        HeaderLines.push_back(line);
    }
}

void T_Pop3::CloseSession() {
    if (Connected) {
        // A POP3 server removes messages marked by DELE only on QUIT, so it must go out before the
        // socket closes.
        IssueCommand("QUIT");
        CheckReply();
    }
    // Named explicitly because the virtual CloseConnection leads back to this method and would
    // recurse without end.
    T_TcpIp::CloseConnection();
    MessageTable.clear();
}

void T_Pop3::OpenConnection() {
    OpenSession();
}

void T_Pop3::CloseConnection() {
    CloseSession();
}

void T_Pop3::RunTransfer() {
    OpenSession();
    if (!MessageTable.empty()) {
        // The message remains in HeaderLines afterwards, since CloseSession empties only
        // MessageTable.
        RetrieveMessage(1);
    }
    CloseSession();
}
