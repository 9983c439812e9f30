// The line transport against a scripted peer on loopback: line ends, partial lines, the line
// cap, connects that fail, the reply and pass deadlines, a shutdown from another thread and
// the traces.
#include "fixtures/loopback_ports.h"
#include "fixtures/script_peer.h"
#include "fixtures/thread_state.h"
#include "fixtures/trace_log.h"
#include "mail/line_connection.h"
#include "mail/mail_errors.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A connection with every trace line collected.
struct Traced {
    // The log stands before the connection because members are built in the order of declaration
    // and the connection takes its trace function from the log. Destruction runs the other way
    // round, so the log outlives the connection that writes to it.
    TraceLog trace;
    LineConnection connection{trace.Function()};
};

// An ASSERT in a helper returns from the helper alone, so after a failed connect the calling test
// still runs on and reports further failures of its own.
void ConnectTo(LineConnection& c, std::uint16_t port, const std::string& host = "127.0.0.1") {
    UserText failure;
    ASSERT_TRUE(c.Connect(host, port, 5000, failure)) << failure.English();
}

TEST(LineConnectionLines, LineEndsAndOctetsAsTheyArrive) {
    struct Row {
        const char* name;
        std::string octets;
        std::vector<std::string> lines;
    };
    // The NUL row gives its lengths explicitly, 5 octets sent and 3 expected, because a
    // std::string built from the bare literal would stop at the NUL. In the last row 3000 CRs,
    // then x, two CRs and y must come out as the two octets "xy".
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
    for (const bool traced : {true, false}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(traced ? "traced" : "not traced");
            ScriptPeer peer;
            // Closing the peer's output after the octets lets the read past the last expected line
            // see the end of the stream instead of waiting for more.
            peer.Raw(row.octets).CloseOutput();
            peer.Start();
            {
                // Both connections live in this block, so they are gone before the peer's
                // transcript is compared.
                Traced t;
                LineConnection quiet;
                LineConnection& c = traced ? t.connection : quiet;
                ConnectTo(c, peer.Port());
                for (const std::string& expected : row.lines) {
                    // A filled start value shows a ReadLine that returns true without storing
                    // anything. Had the string started empty, the rows that expect an empty line
                    // would pass by accident.
                    std::string line = "unwritten";
                    EXPECT_TRUE(c.ReadLine(line)) << row.name;
                    EXPECT_EQ(ScriptPeer::Escape(expected), ScriptPeer::Escape(line)) << row.name;
                }
                std::string line = "unwritten";
                EXPECT_FALSE(c.ReadLine(line)) << row.name;
                EXPECT_FALSE(c.ReadLine(line)) << row.name << ": the end stays ended";
            }
            EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
        }
    }
}

TEST(LineConnectionLines, PartialLineAtCloseIsDroppedAndTheNextConnectClearsTheEnd) {
    ScriptPeer peer;
    // The first connection ends with "+OK cut sho" received but no LF. If those octets survived
    // the reconnect, the next line would read "+OK cut sho+OK again".
    peer.Raw("+OK whole\r\n+OK cut sho").CloseOutput().NextConnection().Server("+OK again");
    peer.Start();
    {
        LineConnection c;
        ConnectTo(c, peer.Port());
        std::string line;
        ASSERT_TRUE(c.ReadLine(line));
        EXPECT_EQ("+OK whole", line);
        EXPECT_FALSE(c.ReadLine(line));
        // The same object connects again without a Close in between, so Connect itself has to
        // clear both the leftover octets and the remembered end of the stream.
        ConnectTo(c, peer.Port());
        ASSERT_TRUE(c.ReadLine(line));
        EXPECT_EQ("+OK again", line);
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(LineConnectionLines, OneOctetPerSegmentStillMakesOneLineAndEachReceiveIsTraced) {
    ScriptPeer peer;
    peer.Trickle("abcde\r\n");
    peer.Start();
    Traced t;
    ConnectTo(t.connection, peer.Port());
    std::string line;
    ASSERT_TRUE(t.connection.ReadLine(line));
    EXPECT_EQ("abcde", line);
    const auto events = t.trace.Of(TraceKind::SocketEvent);
    ASSERT_GE(events.size(), 2u); // the connect, then at least one receive
    // Entry 0 is the connect, so the check starts at 1. TCP may join the seven single octets into
    // fewer receives, which is why the count above is a lower bound and not an exact number.
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_EQ(0u, events[i].rfind("Received ", 0)) << ScriptPeer::Escape(events[i]);
    }
}

TEST(LineConnectionLines, LineCapAt64KiB) {
    struct Row {
        const char* name;
        std::size_t length;
        bool accepted;
    };
    const std::vector<Row> rows = {
        {"exactly 64 KiB", MaxLineLength, true},
        {"64 KiB and CRs beside it", MaxLineLength, true},
        {"one octet more", MaxLineLength + 1, false},
        {"3 MiB", 3 * 1024 * 1024 + 17, false},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        // The row's name decides whether one more CR goes in front of the CRLF, so renaming that
        // row changes what it tests. The CR is dropped on reading and must not count towards the
        // cap.
        const std::string extra = std::string(row.name).find("CRs") != std::string::npos
                                      ? std::string(1, '\r')
                                      : std::string();
        // The short line behind the long one shows that a line exactly at the cap is consumed with
        // its line end, leaving the next read at the right octet.
        peer.Raw(std::string(row.length, 'x') + extra + "\r\nnext\r\n");
        peer.Start();
        LineConnection c;
        ConnectTo(c, peer.Port());
        std::string line;
        if (row.accepted) {
            ASSERT_TRUE(c.ReadLine(line)) << row.name;
            EXPECT_EQ(row.length, line.size()) << row.name;
            ASSERT_TRUE(c.ReadLine(line)) << row.name;
            EXPECT_EQ("next", line) << row.name;
        } else {
            EXPECT_THROW(c.ReadLine(line), ProtocolError) << row.name;
        }
    }
}

TEST(LineConnectionDeadlines, SilentAndDripFeedingPeersAndThePassDeadline) {
    struct Row {
        const char* name;
        std::function<void(ScriptPeer&)> script;
        int receiveMs;
        int passMs;
        const char* text; // what the time-out says
    };
    // A passMs of -1 sets no pass deadline. The second row sends 406 octets one at a time: a limit
    // restarted by each receive would never expire, so the 300 ms must span the whole reply. In
    // the third, 20 replies about 50 ms apart are each far inside 5000 ms, but together they take
    // about 1000 ms and overrun the pass limit of 200 ms.
    const std::vector<Row> rows = {
        {"silent peer", [](ScriptPeer& p) { p.Pause(1500); }, 150, -1,
         "did not complete its reply within 150 ms"},
        {"one octet every few ms never completes the reply in time",
         [](ScriptPeer& p) { p.Trickle("+OK " + std::string(400, 'a') + "\r\n"); }, 300, -1,
         "did not complete its reply"},
        {"quick replies, but the pass runs out",
         [](ScriptPeer& p) {
             for (int i = 0; i < 20; ++i) {
                 p.Server("+OK " + std::to_string(i)).Pause(50);
             }
         },
         5000, 200, "did not end within 200 ms"},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        row.script(peer);
        peer.Start();
        LineConnection c;
        c.SetReceiveTimeout(row.receiveMs);
        if (row.passMs >= 0) {
            // The deadline is a fixed point in time, taken before the connect, so connecting uses
            // up part of it. The duration goes along as a number of its own, and the expected
            // message names it.
            c.SetPassDeadline(LineConnection::Clock::now() + std::chrono::milliseconds(row.passMs),
                              row.passMs);
        }
        ConnectTo(c, peer.Port());
        std::string line;
        try {
            // StartReply comes before each read so that every reply is measured afresh. The count
            // of 100 merely bounds the loop; a stream that ends early breaks out and lands on the
            // failure below.
            for (int i = 0; i < 100; ++i) {
                c.StartReply();
                if (!c.ReadLine(line)) {
                    break;
                }
            }
            ADD_FAILURE() << row.name << ": no time-out";
        } catch (const SessionTimeout& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(row.text))
                << row.name << ": " << e.what();
        }
    }
}

TEST(LineConnectionCancel, ShutdownFromAnotherThreadEndsABlockedRead) {
    ScriptPeer peer;
    peer.Hold();
    peer.Start();
    LineConnection c;
    // A minute is far longer than the cancel needs. If Shutdown did not wake the read, the read
    // would end in a time-out and not in the SessionCancelled expected below.
    c.SetReceiveTimeout(60000);
    ConnectTo(c, peer.Port());
    // The init-capture is evaluated on the creating thread, so reader is the id of the thread that
    // will block in ReadLine. Called inside the body, CurrentThreadId would name the canceller.
    std::thread canceller([&c, reader = CurrentThreadId()] {
        // Waiting for the reader to sleep aims the Shutdown at a read already blocked, not at one
        // that has yet to start.
        EXPECT_TRUE(WaitUntilThreadSleeps(reader));
        c.Shutdown();
    });
    std::string line;
    c.StartReply();
    // EXPECT and not ASSERT: an early return here would destroy a thread that is still joinable,
    // which ends the program.
    EXPECT_THROW(c.ReadLine(line), SessionCancelled);
    canceller.join();
    EXPECT_TRUE(c.Cancelled());
    // Cancellation outlasts the read it interrupted. Sending throws too, and so does a new
    // Connect, although that names a port the peer had accepted on before.
    EXPECT_THROW(c.SendLine("QUIT"), SessionCancelled);
    UserText failure;
    EXPECT_THROW(c.Connect("127.0.0.1", peer.Port(), 1000, failure), SessionCancelled);
}

TEST(LineConnectionConnect, RefusedConnectGivesTheReasonAndTracesIt) {
    const RefusedPort refused;
    const std::uint16_t port = refused.Port();
    Traced t;
    UserText failure;
    // A refused connect is an ordinary outcome: false with the reason in failure, no exception.
    EXPECT_FALSE(t.connection.Connect("127.0.0.1", port, 5000, failure));
    EXPECT_FALSE(t.connection.IsOpen());
    EXPECT_EQ("Couldn't connect to 127.0.0.1 port " + std::to_string(port) +
                  " (connect to 127.0.0.1: Connection refused)",
              failure.English());
    // Comparing the whole list also proves that a refused connect leaves a single entry, with no
    // open or close traced around it.
    EXPECT_EQ((std::vector<TraceEntry>{{"Failed to connect to 127.0.0.1 port " +
                                            std::to_string(port) + ": Connection refused",
                                        TraceKind::SocketEvent}}),
              t.trace.entries);
}

TEST(LineConnectionConnect, AConnectThatHangsFailsAfterItsTimeOut) {
    // A listener whose queue is full drops further handshakes, so a connect to it hangs.
    int full = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind picks a free one. The getsockname call below writes the chosen
    // port back into addr, which the fillers and the connect under test then use.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(0, ::bind(full, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    ASSERT_EQ(0, ::listen(full, 0));
    ASSERT_EQ(0, ::getsockname(full, reinterpret_cast<sockaddr*>(&addr), &len));
    std::vector<int> fillers;
    // Even with a backlog of 0 the kernel may let a connection or so complete, so several fillers
    // are sent to make sure that the queue is full. They stay open until the connect under test is
    // over.
    for (int i = 0; i < 4; ++i) {
        int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        // Non-blocking: the first ones complete, the later ones stay in progress.
        const int connected = ::connect(f, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // The errno test is reached only if connect did not return 0, and no other call comes
        // between them that could overwrite it.
        ASSERT_TRUE(connected == 0 || errno == EINPROGRESS) << std::strerror(errno);
        fillers.push_back(f);
    }
    LineConnection c;
    UserText failure;
    EXPECT_FALSE(c.Connect("127.0.0.1", ntohs(addr.sin_port), 300, failure));
    EXPECT_FALSE(c.IsOpen());
    EXPECT_NE(std::string::npos, failure.English().find("Connection timed out"))
        << failure.English();
    for (int f : fillers) {
        ::close(f);
    }
    ::close(full);
}

TEST(LineConnectionConnect, AddressesAndNames) {
    struct Row {
        const char* name;
        std::string host;
        bool reaches;      // the peer on 127.0.0.1 answers
        std::string error; // MailError text, or empty
    };
    const std::vector<Row> rows = {
        {"dotted address", "127.0.0.1", true, ""},
        {"localhost: each address in turn until one answers", "localhost", true, ""},
        {"another loopback address is used as given", "127.1.2.3", false, ""},
        {"empty", "", false, "Couldn't resolve hostname "},
        {"under .invalid, no lookup", "no-such-host.invalid", false,
         "Couldn't resolve hostname no-such-host.invalid"},
        {".invalid in capitals and a final dot", "MAIL.EXAMPLE.INVALID.", false,
         "Couldn't resolve hostname MAIL.EXAMPLE.INVALID."},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        peer.Server("+OK");
        peer.Start();
        Traced t;
        UserText failure;
        try {
            const bool connected = t.connection.Connect(row.host, peer.Port(), 5000, failure);
            // Reached only when Connect returned, so a row that names an error fails here if
            // nothing was thrown.
            EXPECT_TRUE(row.error.empty()) << row.name << ": no exception";
            EXPECT_EQ(row.reaches, connected) << row.name << ": " << failure.English();
            if (connected) {
                std::string line;
                EXPECT_TRUE(t.connection.ReadLine(line)) << row.name;
                EXPECT_EQ("+OK", line) << row.name;
            }
        } catch (const MailError& e) {
            EXPECT_EQ(row.error, e.what()) << row.name;
            // An unresolved name must fail before any socket event, hence an empty trace.
            EXPECT_TRUE(t.trace.entries.empty()) << row.name;
        }
        t.connection.Close();
    }
}

TEST(LineConnectionSend, LinesGoOutInOneWriteEachTracedAsGiven) {
    ScriptPeer peer;
    peer.Client("TOP 2 1").Client("PASS secret").Server("+OK");
    peer.Start();
    {
        Traced t;
        ConnectTo(t.connection, peer.Port());
        // Drops the connect's entry so that the indexes below start at the first command.
        t.trace.entries.clear();
        // The second list runs parallel to the first and holds the text to trace for each line, so
        // the password reaches the wire but not the log.
        EXPECT_TRUE(t.connection.SendLines({"TOP 2 1", "PASS secret"}, {"TOP 2 1", "PASS *****"}));
        std::string line;
        EXPECT_TRUE(t.connection.ReadLine(line));
        ASSERT_EQ(4u, t.trace.entries.size());
        EXPECT_EQ((TraceEntry{"TOP 2 1", TraceKind::CommandSent}), t.trace.entries[0]);
        EXPECT_EQ((TraceEntry{"PASS *****", TraceKind::CommandSent}), t.trace.entries[1]);
        // "TOP 2 1" with CRLF is 9 octets and "PASS secret" with CRLF is 13. One entry for 22
        // bytes shows that both lines left in a single write.
        EXPECT_EQ(0u, t.trace.entries[2].text.rfind("Sent 22 bytes on socket ID ", 0))
            << t.trace.entries[2];
        for (const auto& e : t.trace.entries) {
            EXPECT_EQ(std::string::npos, e.text.find("secret")) << e;
        }
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(LineConnectionSend, SendingToAPeerThatHungUpDoesNotEndTheProgram) {
    ScriptPeer peer;
    peer.HangUp();
    peer.Start();
    LineConnection c;
    ConnectTo(c, peer.Port());
    peer.Transcript(); // the peer has hung up
    std::string line;
    EXPECT_FALSE(c.ReadLine(line));
    // Without MSG_NOSIGNAL the second send would raise SIGPIPE and end the test program.
    bool anyFailed = false;
    // A send right after the hang-up can still succeed, because the kernel takes the octets before
    // the peer's reset is known. The loop therefore repeats until one fails and gives up after 20.
    for (int i = 0; i < 20 && !anyFailed; ++i) {
        anyFailed = !c.SendLine("NOOP");
    }
    EXPECT_TRUE(anyFailed);
}

TEST(LineConnectionState, CloseReleasesTheSocketAndTracesIt) {
    ScriptPeer peer;
    peer.Start();
    {
        Traced t;
        ConnectTo(t.connection, peer.Port());
        EXPECT_TRUE(t.connection.IsOpen());
        EXPECT_FALSE(t.connection.IsSecure());
        t.connection.Close();
        EXPECT_FALSE(t.connection.IsOpen());
        ASSERT_FALSE(t.trace.entries.empty());
        EXPECT_EQ(0u, t.trace.entries.back().text.rfind("Closed socket ID ", 0))
            << t.trace.entries.back();
        std::string line = "unwritten";
        // After Close, reading and sending report false. That differs from Shutdown, after which
        // both throw SessionCancelled.
        EXPECT_FALSE(t.connection.ReadLine(line));
        EXPECT_FALSE(t.connection.SendLine("NOOP"));
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

} // namespace
