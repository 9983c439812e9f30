// The line transport against a scripted peer on loopback: line ends, partial lines, the
// read-ahead underneath one-octet receives, connects that fail, time-outs and the traces.
#include "mail/ip_misc.h"
#include "fixtures/script_peer.h"
#include "mail/tcpip.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// One call of the trace callback. The defaulted comparison lets the tests compare whole lists of
// entries, order included.
struct TraceEntry {
    std::string text;
    TTraceLevel level;
    bool operator==(const TraceEntry&) const = default;
};

// Used by GoogleTest to print entries when a comparison fails; escaping keeps control octets
// readable.
std::ostream& operator<<(std::ostream& out, const TraceEntry& e) {
    return out << e.level << ":" << ScriptPeer::Escape(e.text);
}

// A transport pointed at a peer, with every trace line collected.
struct Transport {
    // Declared before trace, so it is destroyed after it. That works because the destructor of
    // T_TcpIp closes its socket without calling OnTrace, which would otherwise write to a vector
    // already gone.
    T_TcpIp tcp;
    std::vector<TraceEntry> trace;

    explicit Transport(std::uint16_t port) {
        tcp.Hostname = "127.0.0.1";
        tcp.PortNumber = port;
        // The callback holds this, so a Transport has to stay where it was built: a copy would go
        // on writing to the first object's trace.
        tcp.OnTrace = [this](const std::string& text, TTraceLevel level) {
            trace.push_back({text, level});
        };
    }
    // Picks the entries of one level and keeps their order.
    std::vector<TraceEntry> Level(TTraceLevel level) const {
        std::vector<TraceEntry> out;
        for (const auto& e : trace) {
            if (e.level == level) {
                out.push_back(e);
            }
        }
        return out;
    }
};

// A port on which nothing listens.
std::uint16_t ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    // The port is left at 0, so the kernel picks a free one, which getsockname then reads back.
    // The socket is closed without ever listening, so a connect to that port is refused as long as
    // no other program takes it.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

std::string Id(int handle) {
    return std::to_string(handle);
}

TEST(TcpIpLines, LineEndsAndOctetsAsTheyArrive) {
    struct Row {
        const char* name;
        std::string octets;
        std::vector<std::string> lines;
    };
    // The NUL row gives its lengths, 5 octets in and 3 out, because a C string would stop at the
    // NUL. A line ends at LF only, and each CR is dropped wherever it stands: "cd\re" has no LF
    // before the close, so it gives no line at all.
    const std::vector<Row> rows = {
        {"cr inside a line is dropped", "abc\rdef\n", {"abcdef"}},
        {"lf alone ends a line", "one\ntwo\r\n", {"one", "two"}},
        {"cr alone does not end a line", "a\rb\rc\r\n", {"abc"}},
        {"crlf alone is an empty line", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"nul octets are kept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        {"high octets are kept", "caf\xE9\r\n", {"caf\xE9"}},
        {"a line cut off by the close is dropped", "ab\r\ncd\re", {"ab"}},
        {"many crs in a long line", std::string(3000, '\r') + "x\r\ry\r\n", {"xy"}},
    };
    // Without a trace the read-ahead is handed over in runs instead of octet by octet; the
    // lines must come out the same.
    for (const bool traced : {true, false}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(traced ? "traced" : "not traced");
            ScriptPeer peer;
            // Closing the output after the octets is what makes the extra read after the last line
            // fail instead of waiting for more.
            peer.Raw(row.octets).CloseOutput();
            peer.Start();
            {
                // The transport has its own scope so that its socket is closed before the peer's
                // transcript is compared.
                Transport t(peer.Port());
                if (!traced) {
                    t.tcp.OnTrace = nullptr;
                }
                t.tcp.OpenConnection();
                ASSERT_TRUE(t.tcp.Connected) << row.name;
                for (const std::string& expected : row.lines) {
                    // A marker that a successful read must replace, even when the line is empty.
                    std::string line = "unwritten";
                    EXPECT_TRUE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line)) << row.name;
                    EXPECT_EQ(ScriptPeer::Escape(expected), ScriptPeer::Escape(line)) << row.name;
                }
                // A failed read must leave the caller's string alone, so the marker has to
                // survive, also when part of a line had already arrived.
                std::string line = "unwritten";
                EXPECT_FALSE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line)) << row.name;
                EXPECT_EQ("unwritten", line) << row.name;
                EXPECT_TRUE(t.tcp.InputEnded) << row.name;
            }
            EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
        }
    }
}

TEST(TcpIpLines, PartialLineAtCloseIsDroppedAndTheNextOpenClearsTheEnd) {
    ScriptPeer peer;
    // The first connection ends in the middle of its second line; the second connection serves the
    // reopen further down.
    peer.Raw("+OK whole\r\n+OK cut sho").CloseOutput().NextConnection().Server("+OK again");
    peer.Start();
    {
        Transport t(peer.Port());
        t.tcp.OpenConnection();
        std::string line;
        ASSERT_TRUE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line));
        EXPECT_EQ("+OK whole", line);
        line = "unwritten";
        EXPECT_FALSE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line));
        EXPECT_EQ("unwritten", line);
        EXPECT_TRUE(t.tcp.InputEnded);
        EXPECT_TRUE(t.tcp.ConnectionEnded(t.tcp.SocketHandle));
        // The handle stays valid until the socket is closed.
        EXPECT_NE(-1, t.tcp.SocketHandle);
        EXPECT_TRUE(t.tcp.Connected);

        // Kept because OpenConnection replaces the handle, while the trace of the close names the
        // old one.
        const int first = t.tcp.SocketHandle;
        // Drops the entries of the first open, so that index 0 is the close and index 1 the new
        // open.
        t.trace.clear();
        t.tcp.OpenConnection(); // connected: closes the old socket first
        EXPECT_FALSE(t.tcp.InputEnded);
        ASSERT_TRUE(t.tcp.Connected);
        ASSERT_GE(t.trace.size(), 2u);
        // The extra parentheses are needed: the macro would otherwise split its arguments at the
        // comma inside the braces.
        EXPECT_EQ((TraceEntry{"Closed socket ID " + Id(first), SocketEvent}), t.trace[0]);
        EXPECT_EQ((TraceEntry{"Opened output socket " + std::to_string(peer.Port()) +
                                  " to host 127.0.0.1 successfully; ID " + Id(t.tcp.SocketHandle),
                              SocketEvent}),
                  t.trace[1]);
        ASSERT_TRUE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line));
        EXPECT_EQ("+OK again", line);
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(TcpIpLines, OneOctetPerSegmentStillMakesOneLine) {
    ScriptPeer peer;
    // The octets arrive one by one, so a line has to be put together over many receives, and CR
    // and LF come apart. The second line ends in a bare LF.
    peer.Trickle("hello\r\nworld\n");
    peer.Start();
    Transport t(peer.Port());
    t.tcp.OpenConnection();
    std::string line;
    ASSERT_TRUE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line));
    EXPECT_EQ("hello", line);
    ASSERT_TRUE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line));
    EXPECT_EQ("world", line);
}

TEST(TcpIpLines, EveryOctetOfALineIsOneReceiveOfOneOctet) {
    // The read-ahead underneath must not show through: five characters and CR LF are seven
    // receives of one octet each, whether the octets come together or one by one.
    for (bool trickle : {false, true}) {
        ScriptPeer peer;
        if (trickle) {
            peer.Trickle("abcde\r\n");
        } else {
            peer.Raw("abcde\r\nrest\r\n");
        }
        peer.Start();
        Transport t(peer.Port());
        t.tcp.OpenConnection();
        // Leaves out what opening the connection traced, so only the receives are counted.
        t.trace.clear();
        std::string line;
        ASSERT_TRUE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line));
        EXPECT_EQ("abcde", line);
        // Five characters, CR and LF make seven entries. When all octets arrive at once, "rest"
        // may already be in the read-ahead but must not show in the trace, since nobody has asked
        // for it.
        const std::vector<TraceEntry> expected(
            7, TraceEntry{"Received 1 bytes on socket ID " + Id(t.tcp.SocketHandle), SocketEvent});
        EXPECT_EQ(expected, t.trace) << (trickle ? "trickled" : "at once");
    }
}

TEST(TcpIpLines, NothingBeyondTheLineEndIsTakenFromTheTransport) {
    ScriptPeer peer;
    peer.Raw("first\r\nsecond\r\n").CloseOutput();
    peer.Start();
    Transport t(peer.Port());
    t.tcp.OpenConnection();
    std::string line;
    ASSERT_TRUE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line));
    EXPECT_EQ("first", line);
    // 2 is the state of a connected socket; reading a line does not change it.
    EXPECT_EQ(2, t.tcp.PeerState(t.tcp.SocketHandle));
    // A plain receive after the line gets exactly what followed its LF.
    char buffer[100];
    int count = 0;
    // Up to 100 octets are asked for and 8 come back: "second" plus CR and LF. A short count is
    // not the end of the input.
    t.tcp.ReceiveChunk(t.tcp.SocketHandle, buffer, count, sizeof buffer);
    ASSERT_EQ(8, count);
    EXPECT_EQ("second\r\n", std::string(buffer, 8));
    EXPECT_FALSE(t.tcp.InputEnded);
    t.tcp.ReceiveChunk(t.tcp.SocketHandle, buffer, count, sizeof buffer);
    // Only a receive that yields nothing, after the peer's close, marks the input as ended.
    EXPECT_EQ(0, count);
    EXPECT_TRUE(t.tcp.InputEnded);
}

TEST(TcpIpLines, LongLineWithoutLimit) {
    // 3145745 octets; the odd 17 keep the line from ending on a block boundary of a power of two.
    const std::string big(3 * 1024 * 1024 + 17, 'x');
    ScriptPeer peer;
    peer.Raw(big + "\r\nnext\r\n");
    peer.Start();
    // A bare T_TcpIp without OnTrace: a traced read makes an entry for each octet, which here
    // would be more than three million.
    T_TcpIp tcp;
    tcp.Hostname = "127.0.0.1";
    tcp.PortNumber = peer.Port();
    tcp.OpenConnection();
    std::string line;
    ASSERT_TRUE(tcp.ReadTextLine(tcp.SocketHandle, line));
    EXPECT_EQ(big.size(), line.size());
    EXPECT_EQ(big, line);
    ASSERT_TRUE(tcp.ReadTextLine(tcp.SocketHandle, line));
    EXPECT_EQ("next", line);
}

TEST(TcpIpTimeouts, ASilentPeerEndsTheInputAndLaterReadsDoNotWaitAgain) {
    ScriptPeer peer;
    // The peer neither answers NOOP nor closes, so only the receive time-out can end the read.
    peer.Server("+OK hello").Client("NOOP"); // then silence
    peer.Start();
    {
        Transport t(peer.Port());
        // Set before the connection is opened and kept short, since the test has to wait it out.
        t.tcp.ReceiveTimeoutMs = 150;
        t.tcp.OpenConnection();
        std::string line;
        ASSERT_TRUE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line));
        t.tcp.IssueCommand("NOOP");
        line = "unwritten";
        EXPECT_FALSE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line));
        EXPECT_EQ("unwritten", line);
        EXPECT_TRUE(t.tcp.InputEnded);
        // Like a closed connection: the socket stays held, its input stays ended.
        EXPECT_TRUE(t.tcp.Connected);
        // Clearing the public flag by hand does not bring the input back: the next read fails
        // again and sets the flag once more.
        t.tcp.InputEnded = false;
        EXPECT_FALSE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line));
        EXPECT_TRUE(t.tcp.InputEnded);
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(TcpIpConnect, RefusedConnectLeavesNoSocketAndTracesTheFailure) {
    const std::uint16_t port = ClosedPort();
    Transport t(port);
    t.tcp.OpenConnection();
    EXPECT_FALSE(t.tcp.Connected);
    EXPECT_EQ(-1, t.tcp.SocketHandle);
    // The resolved address is kept although the connect failed. It is in network byte order, as
    // inet_addr returns it.
    EXPECT_EQ(inet_addr("127.0.0.1"), t.tcp.HostAddress);
    ASSERT_EQ(2u, t.trace.size());
    EXPECT_EQ(SocketEvent, t.trace[0].level);
    // rfind with position 0 tests for a prefix. The number after it cannot be compared, because
    // SocketHandle is already back at -1. The order matters too: the socket is closed first and
    // the failure reported after it.
    EXPECT_EQ(0u, t.trace[0].text.rfind("Closed socket ID ", 0)) << t.trace[0].text;
    EXPECT_EQ(
        (TraceEntry{"Failed to open output socket " + std::to_string(port) + " to host 127.0.0.1",
                    SocketEvent}),
        t.trace[1]);
}

TEST(TcpIpConnect, AConnectThatHangsFailsLikeARefusedOne) {
    // A listener whose queue is full drops further handshakes, so a connect to it hangs.
    int full = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(0, ::bind(full, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    ASSERT_EQ(0, ::listen(full, 0));
    ASSERT_EQ(0, ::getsockname(full, reinterpret_cast<sockaddr*>(&addr), &len));
    std::vector<int> fillers;
    // Four connects are meant to use up a queue of length 0. Their results are ignored, since some
    // of them are expected to stay pending.
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, or the test itself would hang in the first connect that finds the queue
        // full.
        int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(f);
    }
    Transport t(ntohs(addr.sin_port));
    // Bounds the wait; the system's own limit for an unanswered connect is far longer.
    t.tcp.ConnectTimeoutMs = 300;
    t.tcp.OpenConnection();
    EXPECT_FALSE(t.tcp.Connected);
    EXPECT_EQ(-1, t.tcp.SocketHandle);
    // Guards the call of back() below, which is undefined on an empty vector.
    ASSERT_FALSE(t.trace.empty());
    EXPECT_EQ((TraceEntry{"Failed to open output socket " + std::to_string(ntohs(addr.sin_port)) +
                              " to host 127.0.0.1",
                          SocketEvent}),
              t.trace.back());
    // The fillers stay open until the connect has failed, because closing them earlier could make
    // room in the queue.
    for (int f : fillers) {
        ::close(f);
    }
    ::close(full);
}

TEST(TcpIpConnect, DottedAddressIsUsedAsGiven) {
    const std::uint16_t port = ClosedPort();
    Transport t(port);
    t.tcp.Hostname = "127.1.2.3";
    t.tcp.OpenConnection();
    EXPECT_EQ(htonl(0x7F010203u), t.tcp.HostAddress);
    EXPECT_FALSE(t.tcp.Connected);
    EXPECT_EQ(-1, t.tcp.SocketHandle);
    ASSERT_EQ(2u, t.trace.size());
    EXPECT_EQ(0u, t.trace[0].text.rfind("Closed socket ID ", 0));
    EXPECT_EQ(
        (TraceEntry{"Failed to open output socket " + std::to_string(port) + " to host 127.1.2.3",
                    SocketEvent}),
        t.trace[1]);
}

TEST(TcpIpConnect, UnresolvableHostRaisesAndMakesNoSocket) {
    struct Row {
        const char* name;
        std::string host;
    };
    // The top-level name "invalid" is reserved and never resolves, so the row does not depend on
    // anyone's domain.
    for (const Row& row : {Row{"empty", ""}, Row{"unknown name", "no-such-host.invalid"}}) {
        Transport t(110);
        t.tcp.Hostname = row.host;
        try {
            t.tcp.OpenConnection();
            // Reached only when OpenConnection returns normally, which would mean that an unknown
            // host was accepted.
            ADD_FAILURE() << row.name << ": no exception";
        } catch (const ETcpIpError& e) {
            EXPECT_EQ("Couldn't resolve hostname " + row.host, e.what()) << row.name;
        }
        EXPECT_FALSE(t.tcp.Connected) << row.name;
        EXPECT_EQ(-1, t.tcp.SocketHandle) << row.name;
        // All bits set is the mark for "no address", the same value ResolveHost returns on
        // failure.
        EXPECT_EQ(0xFFFFFFFFu, t.tcp.HostAddress) << row.name;
        // Resolving comes before the socket is made, so unlike a refused connect there is nothing
        // to close and nothing to trace.
        EXPECT_TRUE(t.trace.empty()) << row.name;
    }
}

TEST(IpMisc, ResolveAndDotted) {
    EXPECT_EQ(0xFFFFFFFFu, ResolveHost(""));
    EXPECT_EQ(htonl(0x0A010203u), ResolveHost("10.1.2.3"));
    EXPECT_EQ(htonl(0x7F000001u), ResolveHost("localhost"));
    EXPECT_EQ(0xFFFFFFFFu, ResolveHost("no-such-host.invalid"));
    EXPECT_EQ("10.1.2.3", DottedAddress(htonl(0x0A010203u)));
    // 0xFF008007 splits into FF, 00, 80 and 07, that is 255.0.128.7. Octets above 127 must not
    // come out negative.
    EXPECT_EQ("255.0.128.7", DottedAddress(htonl(0xFF008007u)));
    EXPECT_EQ("0.0.0.0", DottedAddress(0));
    StartSockets();
    // The flag follows the start and stop calls, and the test leaves it cleared.
    EXPECT_TRUE(SocketsStarted);
    StopSockets();
    EXPECT_FALSE(SocketsStarted);
}

TEST(TcpIpSend, IssueCommandSendsTextAndLineEndInOneSendAndTracesIt) {
    ScriptPeer peer;
    peer.Client("QUIT");
    peer.Start();
    {
        Transport t(peer.Port());
        t.tcp.OpenConnection();
        t.trace.clear();
        t.tcp.IssueCommand("QUIT");
        // "QUIT" plus CR LF is 6 octets in a single Sent entry; two sends would leave two. The
        // command is traced after the send and without its line end.
        const std::vector<TraceEntry> expected = {
            {"Sent 6 bytes on socket ID " + Id(t.tcp.SocketHandle), SocketEvent},
            {"QUIT", CommandSent},
        };
        EXPECT_EQ(expected, t.trace);
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(TcpIpSend, SendingToAPeerThatHungUpDoesNotEndTheProgram) {
    ScriptPeer peer;
    peer.Server("+OK").HangUp();
    peer.Start();
    Transport t(peer.Port());
    t.tcp.OpenConnection();
    std::string line;
    ASSERT_TRUE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line));
    // Fetching the transcript waits for the script to finish, so the sends below meet a closed
    // peer.
    peer.Transcript(); // the peer has hung up
    // Without MSG_NOSIGNAL the second or third send raises SIGPIPE and kills the test.
    for (int i = 0; i < 5; ++i) {
        t.tcp.IssueCommand("NOOP");
    }
    // Each command is traced as sent text even when the send underneath fails.
    EXPECT_EQ(5u, t.Level(CommandSent).size());
    EXPECT_FALSE(t.tcp.ReadTextLine(t.tcp.SocketHandle, line));
    EXPECT_TRUE(t.tcp.InputEnded);
    // A failed send is not traced: fewer Sent lines than commands.
    std::size_t sent = 0;
    for (const auto& e : t.Level(SocketEvent)) {
        // The comparison adds 1 for a matching entry and 0 otherwise.
        sent += e.text.rfind("Sent ", 0) == 0;
    }
    // How many sends get through before the peer's reset arrives depends on timing, so only fewer
    // than five is required.
    EXPECT_LT(sent, 5u);
}

TEST(TcpIpState, PeerStateOfEachKindOfHandle) {
    ScriptPeer peer;
    peer.Start();
    T_TcpIp tcp;
    tcp.Hostname = "127.0.0.1";
    tcp.PortNumber = peer.Port();
    tcp.OpenConnection();
    int unconnected = ::socket(AF_INET, SOCK_STREAM, 0);
    int pipeEnds[2];
    ASSERT_EQ(0, ::pipe(pipeEnds));
    // The states in turn: 0 for no handle, 1 for a socket without a connection, 2 for a connected
    // one, 3 for a handle that is not a socket, here a pipe.
    EXPECT_EQ(0, tcp.PeerState(-1));
    EXPECT_EQ(1, tcp.PeerState(unconnected));
    EXPECT_EQ(2, tcp.PeerState(tcp.SocketHandle));
    EXPECT_EQ(3, tcp.PeerState(pipeEnds[0]));
    // A socket that was never connected counts as ended as well, not just one whose peer has
    // closed.
    EXPECT_TRUE(tcp.ConnectionEnded(unconnected));
    EXPECT_FALSE(tcp.ConnectionEnded(tcp.SocketHandle));
    ::close(unconnected);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST(TcpIpState, CloseAndDestroyReleaseTheSocket) {
    ScriptPeer peer;
    // The script expects two connections: one that is closed explicitly and one that is left to
    // the destructor.
    peer.Server("+OK").NextConnection();
    peer.Start();
    std::vector<TraceEntry> after;
    {
        Transport t(peer.Port());
        t.tcp.OpenConnection();
        const int first = t.tcp.SocketHandle;
        t.trace.clear();
        t.tcp.CloseConnection();
        EXPECT_FALSE(t.tcp.Connected);
        EXPECT_EQ(-1, t.tcp.SocketHandle);
        EXPECT_EQ((std::vector<TraceEntry>{{"Closed socket ID " + Id(first), SocketEvent}}),
                  t.trace);
        t.tcp.CloseConnection(); // nothing left to close: no trace
        EXPECT_EQ(1u, t.trace.size());
        t.tcp.OpenConnection();
        EXPECT_TRUE(t.tcp.Connected);
        // Writes to a vector outside the scope, which is still there to be checked once the
        // transport is gone.
        t.tcp.OnTrace = [&after](const std::string& text, TTraceLevel level) {
            after.push_back({text, level});
        };
    } // the destructor closes the second socket without tracing
    EXPECT_EQ(std::vector<TraceEntry>{}, after);
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
    // The second open really made a new connection and did not reuse the first.
    EXPECT_EQ(2, peer.Connections());
}

TEST(TcpIpTransfer, RunTransferCollectsEverythingUntilTheEnd) {
    std::string data;
    // Runs on the size, not on i, and stops at 200000 octets or just above: more than six full
    // receive buffers of 32512.
    for (int i = 0; data.size() < 200000; ++i) {
        data += "line " + std::to_string(i) + "\r\n";
    }
    ScriptPeer peer;
    peer.Raw(data).CloseOutput();
    peer.Start();
    T_TcpIp tcp;
    tcp.Hostname = "127.0.0.1";
    tcp.PortNumber = peer.Port();
    std::size_t largest = 0;
    tcp.OnTrace = [&](const std::string& text, TTraceLevel) {
        // "Received " is nine characters long, so the number starts at index 9 and stoul stops at
        // the space behind it: "Received 1 bytes" gives 1.
        if (text.rfind("Received ", 0) == 0) {
            largest = std::max<std::size_t>(largest, std::stoul(text.substr(9)));
        }
    };
    // Opens the connection itself and reads until the peer closes, so no OpenConnection comes
    // before it.
    tcp.RunTransfer();
    EXPECT_EQ(data.size(), tcp.ReceivedData.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both texts of 200000 octets.
    EXPECT_TRUE(data == tcp.ReceivedData);
    EXPECT_TRUE(tcp.InputEnded);
    // No single receive may exceed the buffer, and the buffer must keep its full size after the
    // transfer instead of shrinking to the last chunk.
    EXPECT_LE(largest, 32512u);
    EXPECT_EQ(32512u, tcp.ReceiveBuffer.size());
}

} // namespace
