// The POP3 session against a scripted peer, for what a real server will not do: refusals at
// every step, malformed listings, cut-off and trickled replies, silence, and a second login
// that shows a different mailbox. Each case compares the whole transcript of the wire.
#include "fixtures/script_peer.h"
#include "mail/tcpip.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Several scripts write "USER ann" out in full, so a change here has to be repeated there. The
// password is an unusual string so that TraceMentions(Pass) cannot match ordinary trace text by
// accident.
const char* const User = "ann";
const char* const Pass = "pw-Secret7";

// A client aimed at a scripted peer on the loopback address, with what it traces recorded in
// order. The callback holds this, so a copy of the object would go on writing to the original's
// trace. Members are destroyed in reverse order, trace before pop, so the struct relies on T_Pop3
// tracing nothing while it is destroyed; DestroyingAnOpenSessionSendsQuit checks that.
struct Pop3 {
    T_Pop3 pop;
    std::vector<std::pair<std::string, TTraceLevel>> trace;

    explicit Pop3(std::uint16_t port) {
        pop.Hostname = "127.0.0.1";
        pop.PortNumber = port;
        pop.UserName = User;
        pop.Password = Pass;
        // Long enough for the scripted replies to arrive, yet a bound on how long a case can hang
        // when a reply is missing. The silent-server case lowers it, because that one has to wait
        // it out.
        pop.ReceiveTimeoutMs = 5000;
        pop.OnTrace = [this](const std::string& text, TTraceLevel level) {
            trace.emplace_back(text, level);
        };
    }
    // Gives the commands as they were traced, which is not the same as the wire: the password
    // appears here as "PASS *****", and a command the peer did not get is still listed. What
    // really arrived is checked through the peer's transcript.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (const auto& [text, level] : trace) {
            if (level == CommandSent) {
                out.push_back(text);
            }
        }
        return out;
    }
    // Searches the entries of every level, so a password leaking into a socket event or a reply
    // would be found as well as one in a command.
    bool TraceMentions(const std::string& what) const {
        for (const auto& entry : trace) {
            if (entry.first.find(what) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// The login dialogue up to the LIST status line, all positive.
void Login(ScriptPeer& peer, const std::string& greeting = "+OK ready") {
    // The script stops at the client's LIST, so the caller has to add the answer next: Listing()
    // for a positive one, or a status line of its own for a refusal.
    peer.Server(greeting)
        .Client(std::string("USER ") + User)
        .Server("+OK")
        .Client(std::string("PASS ") + Pass)
        .Server("+OK logged in")
        .Client("LIST");
}

// The count in the status line is taken from the lines given, malformed ones included, and the
// closing "." is added here. With no lines the peer sends "+OK 0 messages" and then the dot at
// once.
void Listing(ScriptPeer& peer, const std::vector<std::string>& lines) {
    peer.Server("+OK " + std::to_string(lines.size()) + " messages");
    for (const std::string& l : lines) {
        peer.Server(l);
    }
    peer.Server(".");
}

// Builds the expected form of one entry in HeaderLines. Both separators are written even when a
// field is empty, so Line("", "", "s1") is two '\a' characters followed by s1.
std::string Line(const std::string& from, const std::string& list, const std::string& subject) {
    return from + '\a' + list + '\a' + subject;
}

// Used on the expected and the actual list alike, so that entries holding '\a' and tabs are
// compared in the same escaped form that a failure prints.
std::vector<std::string> Shown(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        out.push_back(ScriptPeer::Escape(l));
    }
    return out;
}

TEST(Pop3Session, WholeSessionOnTheWire) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 120", "2 340", "3 99"});
    // TOP n 1 asks for the headers of message n and one line of its body. The requests start at
    // the highest number and go down, while the results checked below stand in the order of the
    // listing.
    peer.Client("TOP 3 1")
        .Server("+OK")
        .Server("From: Carl <carl@example.com>")
        .Server("Subject: third")
        .Server("")
        .Server("body")
        .Server(".")
        .Client("TOP 2 1")
        .Server("+OK")
        .Server("From: Bea <bea@example.com>")
        .Server("To: list@example.com")
        .Server("")
        .Server(".")
        .Client("TOP 1 1")
        .Server("+OK")
        .Server("From: Ann <ann@example.com>")
        .Server("Subject: first")
        .Server(".")
        .Client("DELE 2")
        .Server("+OK marked")
        .Client("QUIT")
        .Server("+OK bye");
    // The whole dialogue is scripted before the peer starts; the other cases with a peer keep this
    // order too.
    peer.Start();
    {
        // The client lives in an inner block so that it is destroyed before the transcripts are
        // compared. Whatever its destructor sends or closes is then part of the comparison.
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        ASSERT_TRUE(s.pop.Connected);
        ASSERT_EQ(3u, s.pop.MessageTable.size());
        // The table is indexed from 0 while POP3 numbers messages from 1, so index 1 holds message
        // 2.
        EXPECT_EQ(2, s.pop.MessageTable[1].MessageNumber);
        EXPECT_EQ(340, s.pop.MessageTable[1].MessageSize);
        s.pop.FetchHeaderLines();
        EXPECT_EQ(Shown({Line(" Ann <ann@example.com>", "", "first"),
                         Line(" Bea <bea@example.com>", " list@example.com ", "<no subject>"),
                         Line(" Carl <carl@example.com>", "", "third")}),
                  Shown(s.pop.HeaderLines));
        // Runs parallel to HeaderLines: an entry is true when that message's reply was positive
        // and was read up to its closing dot.
        EXPECT_EQ((std::vector<bool>{true, true, true}), s.pop.HeaderLineWhole);
        EXPECT_TRUE(s.pop.DeleteMessage(2));
        EXPECT_TRUE(s.pop.Connected);
        s.pop.CloseSession();
        EXPECT_FALSE(s.pop.Connected);
        EXPECT_EQ(-1, s.pop.SocketHandle);
        EXPECT_TRUE(s.pop.MessageTable.empty());
        EXPECT_EQ(3u, s.pop.HeaderLines.size()); // kept across the close
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

// A refused greeting ends the login before USER, but a refused USER or PASS does not hold back the
// commands after it. The refusal is remembered instead: Connected ends false and no listing is
// stored, even if later replies are positive.
TEST(Pop3Session, RefusalsAtEachStepOfTheLogin) {
    struct Row {
        const char* name;
        std::function<void(ScriptPeer&)> script;
        // The expected state after OpenSession. It also decides the farewell: where it is false
        // the script has no QUIT, and a client that sent one would fail the transcript comparison.
        bool connected;
        std::size_t listed;
    };
    const std::vector<Row> rows = {
        {"greeting refused: nothing is sent", [](ScriptPeer& p) { p.Server("-ERR busy"); }, false,
         0},
        {"greeting +ok in lower case is refused", [](ScriptPeer& p) { p.Server("+ok hello"); },
         false, 0},
        {"empty greeting is refused", [](ScriptPeer& p) { p.Server(""); }, false, 0},
        {"greeting +OKAY counts as positive",
         [](ScriptPeer& p) {
             // The reply is judged by its first characters alone, so +OKAY passes because it
             // starts with +OK. The match minds the case, which is why +ok in the row above is
             // refused.
             Login(p, "+OKAY");
             Listing(p, {"1 5"});
             p.Client("QUIT").Server("+OK");
         },
         true, 1},
        {"USER refused: PASS and LIST still go, no listing read",
         [](ScriptPeer& p) {
             // LIST itself is answered positively here and "1 5" is really on the wire, yet the
             // table must stay empty because USER was refused earlier.
             p.Server("+OK")
                 .Client("USER ann")
                 .Server("-ERR who")
                 .Client(std::string("PASS ") + Pass)
                 .Server("+OK")
                 .Client("LIST")
                 .Server("+OK 1 messages")
                 .Server("1 5")
                 .Server(".");
         },
         false, 0},
        {"PASS refused",
         [](ScriptPeer& p) {
             p.Server("+OK")
                 .Client("USER ann")
                 .Server("+OK")
                 .Client(std::string("PASS ") + Pass)
                 .Server("-ERR [AUTH] Authentication failed.")
                 .Client("LIST")
                 .Server("-ERR not logged in");
         },
         false, 0},
        {"LIST refused",
         [](ScriptPeer& p) {
             // Login() ends with LIST sent, so this refusal takes the place of Listing() and no
             // record lines follow it.
             Login(p);
             p.Server("-ERR no list");
         },
         false, 0},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        row.script(peer);
        peer.Start();
        {
            Pop3 s(peer.Port());
            s.pop.OpenSession();
            EXPECT_EQ(row.connected, s.pop.Connected) << row.name;
            EXPECT_EQ(row.listed, s.pop.MessageTable.size()) << row.name;
            s.pop.CloseSession(); // QUIT only where the session stayed positive
            EXPECT_EQ(-1, s.pop.SocketHandle) << row.name;
            EXPECT_TRUE(s.pop.MessageTable.empty()) << row.name;
            EXPECT_FALSE(s.TraceMentions(Pass)) << row.name;
        }
        EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
    }
}

TEST(Pop3Session, ConnectThatFailsSendsNothingAndCountsAsRefused) {
    // A port on which nothing listens.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0, which makes bind pick a free one. getsockname then writes the chosen
    // port back into addr, and closing the socket leaves that port without a listener.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
    ASSERT_EQ(0, ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len));
    ::close(fd);
    Pop3 s(ntohs(addr.sin_port));
    s.pop.OpenSession();
    EXPECT_FALSE(s.pop.Connected);
    // A connect that fails keeps no handle. A refused greeting differs: there the socket stays
    // open until the session is closed or destroyed.
    EXPECT_EQ(-1, s.pop.SocketHandle);
    EXPECT_TRUE(s.pop.MessageTable.empty());
    EXPECT_TRUE(s.Commands().empty());
    // Entries at the socket level describe the connection attempt and are left out, so that the
    // comparison below covers the dialogue alone.
    std::vector<std::pair<std::string, TTraceLevel>> replies;
    for (const auto& entry : s.trace) {
        if (entry.second != SocketEvent) {
            replies.push_back(entry);
        }
    }
    // The greeting that never came is traced as an empty reply.
    EXPECT_EQ((std::vector<std::pair<std::string, TTraceLevel>>{{"", ReplyReceived}}), replies);
    EXPECT_FALSE(s.pop.DeleteMessage(1)); // the fresh login fails the same way
    EXPECT_TRUE(s.Commands().empty());
}

// The bad line stands between two good ones. The record before it stays in the table, and "3 300"
// is not reached because the exception leaves the listing half read.
TEST(Pop3Session, MalformedListingLineRaisesAndKeepsWhatCameBefore) {
    struct Row {
        const char* name;
        std::string bad;
        std::string message;
    };
    // The message quotes the part that failed to convert. A line is split at its blank and the
    // number is converted first: "2" gives a valid number and an empty size, so '' is quoted,
    // while "garbage" already fails as the number. 99999999999 lies above 2147483647, the largest
    // 32-bit signed value, and is refused instead of being cut down.
    const std::vector<Row> rows = {
        {"number not numeric", "x 200", "'x' is not a valid integer value"},
        {"size not numeric", "2 abc", "'abc' is not a valid integer value"},
        {"no blank, size missing", "2", "'' is not a valid integer value"},
        {"no blank, not a number", "garbage", "'garbage' is not a valid integer value"},
        {"beyond 32 bits", "2 99999999999", "'99999999999' is not a valid integer value"},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        Login(peer);
        Listing(peer, {"1 100", row.bad, "3 300"});
        // No reply is scripted for this QUIT, since the client finds "3 300" still waiting and
        // takes that as the answer.
        peer.Client("QUIT");
        peer.Start();
        {
            Pop3 s(peer.Port());
            try {
                s.pop.OpenSession();
                ADD_FAILURE() << row.name << ": no exception";
            } catch (const EConvertError& e) {
                EXPECT_EQ(row.message, e.what()) << row.name;
            }
            // The exception does not clear Connected, so CloseSession still says QUIT on this
            // connection.
            EXPECT_TRUE(s.pop.Connected) << row.name;
            ASSERT_EQ(1u, s.pop.MessageTable.size()) << row.name;
            EXPECT_EQ(100, s.pop.MessageTable[0].MessageSize) << row.name;
            // The rest of the listing is still unread: it answers the QUIT, and is no "+OK".
            s.pop.CloseSession();
        }
        EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
    }
}

TEST(Pop3Session, EmptyMailboxSendsNoTop) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {});
    peer.Client("QUIT").Server("+OK");
    peer.Start();
    {
        Pop3 s(peer.Port());
        // With no message to fetch, nothing would overwrite an old entry. This one must still be
        // gone after FetchHeaderLines, together with its flags.
        s.pop.HeaderLines = {"stale"};
        s.pop.OpenSession();
        ASSERT_TRUE(s.pop.Connected);
        EXPECT_TRUE(s.pop.MessageTable.empty());
        s.pop.FetchHeaderLines();
        EXPECT_TRUE(s.pop.HeaderLines.empty());
        EXPECT_TRUE(s.pop.HeaderLineWhole.empty());
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

// One message's TOP reply, run through a whole session; returns its header line.
std::string HeaderLineOf(const std::vector<std::string>& reply, bool traced = true) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 500"});
    peer.Client("TOP 1 1").Server("+OK");
    for (const auto& l : reply) {
        peer.Server(l);
    }
    // The closing dot is added here, so callers pass just the lines between the +OK and the dot.
    peer.Server(".").Client("QUIT").Server("+OK");
    peer.Start();
    std::string line;
    {
        Pop3 s(peer.Port());
        // Without an observer the reply lines are not copied into the trace, which matters for the
        // reply of over a megabyte in HugeHeaderLineAndManyRecipients.
        if (!traced) {
            s.pop.OnTrace = nullptr;
        }
        s.pop.OpenSession();
        s.pop.FetchHeaderLines();
        // If the fetch gives anything but one entry, the result stays empty. That cannot pass for
        // a correct one, because an expected line made by Line() holds at least its two
        // separators.
        if (s.pop.HeaderLines.size() == 1) {
            line = s.pop.HeaderLines[0];
        }
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
    return line;
}

// From and Reply-To add to the first field; To, Cc and Sender add to the second; Subject replaces
// the third. From, To and Subject are matched in exactly this spelling, the others in any case.
// The body line that TOP delivers goes through the same matching, so a body starting with
// "Subject: " overrides the real subject.
TEST(Pop3Headers, HeaderRules) {
    struct Row {
        const char* name;
        std::vector<std::string> reply;
        std::string expected;
    };
    // An address value is a blank plus the text after the name, the colon and one more character.
    // "From:Ann" therefore skips six characters and gives " nn", and a bare "From:" gives " ". A
    // subject skips nine characters and gets no blank in front; if nothing is left it becomes <no
    // subject>. While To, Cc or Sender is open, a line with no colon after its first character is
    // added behind a blank: " a@b," and " c@d," become " a@b,  c@d,". A line with such a colon
    // closes the field.
    const std::vector<Row> rows = {
        {"from", {"From: Ann"}, Line(" Ann", "", "<no subject>")},
        {"from then reply-to",
         {"From: Ann", "Reply-To: Bob"},
         Line(" Ann Bob", "", "<no subject>")},
        {"from in other cases adds nothing",
         {"FROM: Ann", "from: Ann"},
         Line("", "", "<no subject>")},
        {"reply-to in any case",
         {"REPLY-TO: Bob", "reply-to: Cy"},
         Line(" Bob Cy", "", "<no subject>")},
        {"to only in this case",
         {"TO: news", "to: news", "To: a@b"},
         Line("", " a@b", "<no subject>")},
        {"cc and sender in any case",
         {"CC: n1", "cc: n2", "Sender: s1", "SENDER: s2"},
         Line("", " n1 n2 s1 s2", "<no subject>")},
        {"from without a blank loses a character", {"From:Ann"}, Line(" nn", "", "<no subject>")},
        {"short lines give empty values",
         {"From:", "To:", "Subject:"},
         Line(" ", " ", "<no subject>")},
        {"folded to is taken whole",
         {"To: a@b,", "\tbob@c"},
         Line("", " a@b, \tbob@c", "<no subject>")},
        {"continuation ends at a line with a colon after its first character",
         {"To: a@b,", " c@d,", "X-Note: e@f", " g@h"},
         Line("", " a@b,  c@d,", "<no subject>")},
        {"a line beginning with a colon continues",
         {"Cc: a", ":odd"},
         Line("", " a :odd", "<no subject>")},
        {"from and subject end a continuation",
         {"Cc: a", "From: f", " x", "To: t", "Subject: s", " y"},
         Line(" f", " a t", "s")},
        {"cc last: blank for the empty line, then the body line",
         {"Cc: news", "", "Hello all"},
         Line("", " news  Hello all", "<no subject>")},
        {"body line beginning with subject replaces it",
         {"Subject: real", "", "Subject: body"},
         Line("", "", "body")},
        {"second subject wins", {"Subject: one", "Subject: two"}, Line("", "", "two")},
        {"subject with nothing after its blank", {"Subject: "}, Line("", "", "<no subject>")},
        {"subject in another case is ignored", {"SUBJECT: loud"}, Line("", "", "<no subject>")},
        {"values are not trimmed",
         {"From:   spaced  ", "Subject:  two"},
         Line("   spaced  ", "", " two")},
        {"dot-stuffed lines are kept as sent",
         {"To: x", "..dots"},
         Line("", " x ..dots", "<no subject>")},
    };
    for (const Row& row : rows) {
        // Each row runs through a complete session of its own, so no address state from one row
        // can reach the next.
        EXPECT_EQ(ScriptPeer::Escape(row.expected), ScriptPeer::Escape(HeaderLineOf(row.reply)))
            << row.name;
    }
}

TEST(Pop3Headers, FiveMessagesGoOutDescendingAndEndInTableOrder) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20", "3 30", "4 40", "5 50"});
    // The peer expects TOP 5 first and TOP 1 last. Each subject carries its number, so an entry
    // stored in order of arrival instead of table order would show up as s5 in the first place.
    for (int n = 5; n >= 1; --n) {
        peer.Client("TOP " + std::to_string(n) + " 1")
            .Server("+OK")
            .Server("Subject: s" + std::to_string(n))
            .Server(".");
    }
    peer.Client("QUIT").Server("+OK");
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        s.pop.FetchHeaderLines();
        EXPECT_EQ(Shown({Line("", "", "s1"), Line("", "", "s2"), Line("", "", "s3"),
                         Line("", "", "s4"), Line("", "", "s5")}),
                  Shown(s.pop.HeaderLines));
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Headers, AddressStateCarriesFromOneMessageToTheNext) {
    // Message 2 is read first and ends inside its Cc header; message 1's first line has no
    // colon, so it still counts as a continuation.
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20"});
    // In message 2 the Cc value " list" is followed by " " for the empty line and " Hello" for the
    // body, giving " list  Hello", and the field is still open at the dot. "carried" therefore
    // goes into message 1's own list field. Return-Path has a colon and closes it, so "after" is
    // dropped.
    peer.Client("TOP 2 1")
        .Server("+OK")
        .Server("Cc: list")
        .Server("")
        .Server("Hello")
        .Server(".")
        .Client("TOP 1 1")
        .Server("+OK")
        .Server("carried")
        .Server("Return-Path: <x>")
        .Server("after")
        .Server(".")
        .Client("QUIT")
        .Server("+OK");
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        s.pop.FetchHeaderLines();
        EXPECT_EQ(
            Shown({Line("", " carried", "<no subject>"), Line("", " list  Hello", "<no subject>")}),
            Shown(s.pop.HeaderLines));
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

// One refused TOP clears Connected for good: the positive replies to TOP 2 and TOP 1 do not set it
// again. The loop itself goes on, so the other messages still get their header lines.
TEST(Pop3Headers, RefusedTopGivesTheNumberAloneAndTheRestStillGo) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20", "3 30", "4 40", "5 50"});
    for (int n = 5; n >= 1; --n) {
        peer.Client("TOP " + std::to_string(n) + " 1");
        if (n == 3) {
            peer.Server("-ERR no TOP here");
        } else {
            peer.Server("+OK").Server("From: m" + std::to_string(n)).Server(".");
        }
    }
    peer.Start(); // no QUIT: the refusal cleared Connected
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        s.pop.FetchHeaderLines();
        // The entry for message 3 is the bare number without separators, and its flag in
        // HeaderLineWhole is false. The entries keep their places, so an index still leads to the
        // same message in the table.
        EXPECT_EQ(Shown({Line(" m1", "", "<no subject>"), Line(" m2", "", "<no subject>"), "3",
                         Line(" m4", "", "<no subject>"), Line(" m5", "", "<no subject>")}),
                  Shown(s.pop.HeaderLines));
        EXPECT_EQ((std::vector<bool>{true, true, false, true, true}), s.pop.HeaderLineWhole);
        EXPECT_FALSE(s.pop.Connected);
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Headers, ReplyCutOffIsNotWholeAndLaterRepliesAreMissing) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20", "3 30"});
    // The peer stops sending in the middle of a line but goes on reading, so TOP 1 still reaches
    // it and gets no answer. "To: half a li" has no line end and is discarded, not used as a
    // header.
    peer.Client("TOP 3 1")
        .Server("+OK")
        .Server("From: whole")
        .Server(".")
        .Client("TOP 2 1")
        .Server("+OK")
        .Server("From: cut")
        .Raw("To: half a li")
        .CloseOutput()
        .Client("TOP 1 1");
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        s.pop.FetchHeaderLines();
        // Message 2 keeps the From line that arrived complete, but its flag is false because the
        // closing dot is missing. Message 1 had no reply at all, which counts as a refusal and
        // leaves the number alone.
        EXPECT_EQ(
            Shown({"1", Line(" cut", "", "<no subject>"), Line(" whole", "", "<no subject>")}),
            Shown(s.pop.HeaderLines));
        EXPECT_EQ((std::vector<bool>{false, false, true}), s.pop.HeaderLineWhole);
        EXPECT_FALSE(s.pop.Connected);
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Faults, ListingCutOffKeepsTheRecordsSoFar) {
    ScriptPeer peer;
    Login(peer);
    // "2 2" arrives without a line end and could be the start of a longer size such as 2 20, so it
    // must not become a record.
    peer.Server("+OK 3 messages").Server("1 100").Raw("2 2").CloseOutput().Client("TOP 1 1");
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        ASSERT_EQ(1u, s.pop.MessageTable.size());
        EXPECT_TRUE(s.pop.InputEnded);
        s.pop.FetchHeaderLines();
        // The fetch still sends TOP 1 for the one record it has. No reply can come, so it is
        // treated as refused: the bare number is stored and Connected is cleared.
        EXPECT_EQ(std::vector<std::string>{"1"}, s.pop.HeaderLines);
        EXPECT_FALSE(s.pop.Connected);
        s.pop.CloseSession(); // no QUIT
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Faults, RepliesDeliveredOneOctetAtATime) {
    ScriptPeer peer;
    // Apart from arriving in pieces, the replies vary their line ends. The answer to PASS ends in
    // LF without CR and must still count as a complete line. The CR inside "Sub\rject: s" is
    // dropped, so the line is recognised as a subject with the value s.
    peer.Trickle("+OK slow\r\n")
        .Client("USER ann")
        .Trickle("+OK\r\n")
        .Client(std::string("PASS ") + Pass)
        .Trickle("+OK\n")
        .Client("LIST")
        .Trickle("+OK\r\n1 7\r\n.\r\n")
        .Client("TOP 1 1")
        .Trickle("+OK\r\nFrom: a\r\nSub\rject: s\r\n.\r\n")
        .Client("QUIT")
        .Trickle("+OK\r\n");
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        ASSERT_TRUE(s.pop.Connected);
        ASSERT_EQ(1u, s.pop.MessageTable.size());
        s.pop.FetchHeaderLines();
        EXPECT_EQ(Shown({Line(" a", "", "s")}), Shown(s.pop.HeaderLines));
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Faults, SilentServerReachesTheTimeOutAndEveryLaterReplyCountsAsRefused) {
    ScriptPeer peer;
    peer.Server("+OK")
        .Client("USER ann") // and then nothing, ever
        .Client(std::string("PASS ") + Pass)
        .Client("LIST");
    peer.Start();
    {
        Pop3 s(peer.Port());
        // The test really waits for this time-out, so it is kept short.
        s.pop.ReceiveTimeoutMs = 150;
        s.pop.OpenSession();
        EXPECT_FALSE(s.pop.Connected);
        EXPECT_TRUE(s.pop.MessageTable.empty());
        // InputEnded is set by a time-out as well as by a connection the peer has closed. PASS and
        // LIST are still sent afterwards, but their replies count as refused, so no QUIT follows
        // at the close.
        EXPECT_TRUE(s.pop.InputEnded);
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Faults, ServerHangsUpMidSession) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20"});
    // TOP 1 is missing from the script because the peer is gone by then. The client's attempt to
    // send it can be seen only in the traced commands below.
    peer.Client("TOP 2 1").HangUp();
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        s.pop.FetchHeaderLines();
        // Neither message got a status line, so both entries fall back to their numbers, just as
        // after a refusal.
        EXPECT_EQ((std::vector<std::string>{"1", "2"}), s.pop.HeaderLines);
        EXPECT_FALSE(s.pop.Connected);
        EXPECT_EQ(
            (std::vector<std::string>{"USER ann", "PASS *****", "LIST", "TOP 2 1", "TOP 1 1"}),
            s.Commands());
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Faults, HugeHeaderLineAndManyRecipients) {
    // One mebibyte in a single line, far more than one receive is likely to deliver, so the line
    // has to be put together from many pieces.
    const std::string subject(1024 * 1024, 's');
    std::vector<std::string> reply;
    reply.push_back("Subject: " + subject);
    reply.push_back("To: r0@example.com,");
    std::string list = " r0@example.com,";
    for (int i = 1; i < 10000; ++i) {
        std::string l = "\tr" + std::to_string(i) + "@example.com,";
        reply.push_back(l);
        list += " " + l;
    }
    reply.push_back("");
    // Matches the empty line pushed above: it continues the To field as well and adds a single
    // blank.
    list += " ";
    const std::string line = HeaderLineOf(reply, false);
    // The sizes are compared first, and the text with a plain == inside EXPECT_TRUE, so that a
    // failure does not print both strings of over a megabyte.
    EXPECT_EQ(Line("", list, subject).size(), line.size());
    EXPECT_TRUE(Line("", list, subject) == line);
}

// A line break inside a credential would end the command early and turn the rest into a second
// one: "ann\r\nDELE 1" would be sent as USER ann followed by DELE 1. The values are therefore
// rejected before a connection is made.
TEST(Pop3Credentials, LineBreakOrNulInTheCredentialsSendsNothing) {
    struct Row {
        const char* name;
        std::string user;
        std::string password;
    };
    // The strings with a NUL are given an explicit length, because the constructor taking only a
    // char pointer would stop at the NUL. "ann\0x" has 5 characters and "pw\0x" has 4.
    const std::vector<Row> rows = {
        {"user with CR LF", "ann\r\nDELE 1", Pass},
        {"user with LF", "ann\nDELE 1", Pass},
        {"user with NUL", std::string("ann\0x", 5), Pass},
        {"password with CR", User, "pw\rDELE 1"},
        {"password with LF", User, "pw\nDELE 1"},
        {"password with NUL", User, std::string("pw\0x", 4)},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        // The script is empty: the peer listens, but the client is expected not to connect.
        peer.Start();
        {
            Pop3 s(peer.Port());
            s.pop.UserName = row.user;
            s.pop.Password = row.password;
            try {
                s.pop.OpenSession();
                ADD_FAILURE() << row.name << ": no exception";
            } catch (const ETcpIpError& e) {
                const std::string what = e.what();
                EXPECT_FALSE(what.empty()) << row.name;
                // The exception's text may reach a log or a dialog, so it must repeat neither the
                // text hidden behind the line break nor the password.
                EXPECT_EQ(std::string::npos, what.find("DELE")) << row.name << ": " << what;
                EXPECT_EQ(std::string::npos, what.find(row.password)) << row.name;
            }
            EXPECT_FALSE(s.pop.Connected) << row.name;
            EXPECT_EQ(-1, s.pop.SocketHandle) << row.name;
            // Not even a socket event is traced, which shows that the check comes before the first
            // step towards the network.
            EXPECT_TRUE(s.trace.empty()) << row.name;
        }
        EXPECT_EQ("-- no connection\n", peer.TranscriptText()) << row.name;
        EXPECT_EQ(0, peer.Connections()) << row.name;
    }
}

TEST(Pop3Trace, LoginTracesNeverShowThePassword) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10"});
    peer.Client("QUIT").Server("+OK");
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        s.pop.CloseSession();
        EXPECT_FALSE(s.TraceMentions(Pass));
        // The mask has five asterisks while the password has ten characters, so it does not follow
        // the password's length.
        EXPECT_EQ((std::vector<std::string>{"USER ann", "PASS *****", "LIST", "QUIT"}),
                  s.Commands());
        // The PASS line goes out whole in one send: "PASS " + password + CR LF.
        const std::string sentPass =
            "Sent " + std::to_string(5 + std::string(Pass).size() + 2) + " bytes on socket ID ";
        bool found = false;
        // Starts at 1 because the loop looks at the entry before the current one. The socket event
        // of a send is traced ahead of its command, so the byte count for PASS stands directly
        // before "PASS *****".
        for (std::size_t i = 1; i < s.trace.size(); ++i) {
            if (s.trace[i].first == "PASS *****") {
                // rfind with position 0 is a prefix test; the socket number that follows the
                // prefix differs between runs. With this password the count is 5 + 10 + 2 = 17.
                found = s.trace[i - 1].first.rfind(sentPass, 0) == 0 &&
                        s.trace[i - 1].second == SocketEvent;
            }
        }
        EXPECT_TRUE(found);
        std::vector<std::string> replies;
        for (const auto& [text, level] : s.trace) {
            if (level == ReplyReceived) {
                replies.push_back(text);
            }
        }
        // One status line for the greeting and one for each of the four commands. The listing
        // lines "1 10" and "." are not traced as replies.
        EXPECT_EQ((std::vector<std::string>{"+OK ready", "+OK", "+OK logged in", "+OK 1 messages",
                                            "+OK"}),
                  replies);
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Lifecycle, OpenSessionOnAnOpenSessionQuitsItFirst) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20"});
    // The QUIT is scripted before NextConnection, so the old session must be finished on its own
    // socket before the second login starts.
    peer.Client("QUIT").Server("+OK bye").NextConnection();
    Login(peer);
    Listing(peer, {"1 10"});
    peer.Client("QUIT").Server("+OK");
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        ASSERT_EQ(2u, s.pop.MessageTable.size());
        s.pop.OpenSession();
        EXPECT_TRUE(s.pop.Connected);
        // The close in between empties the table, so the second listing stands alone; appended to
        // the first it would make three entries.
        EXPECT_EQ(1u, s.pop.MessageTable.size());
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Lifecycle, CloseAfterTheServerHungUpStillTriesQuitAndCloses) {
    // The session is still positive when the server goes: QUIT is tried, finds no reply, and
    // the socket and the listing go all the same, at once.
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20"});
    // The peer leaves right after the listing, so the script holds no QUIT. The attempt is checked
    // through the trace instead.
    peer.HangUp();
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        ASSERT_TRUE(s.pop.Connected);
        // Placed here by hand to show that CloseSession empties the listing but leaves the lines
        // alone.
        s.pop.HeaderLines = {"kept"};
        peer.Transcript(); // the peer has hung up
        // Drops the entries of the login, so that what remains comes from the close: one QUIT, and
        // an empty reply for the answer that did not arrive.
        s.trace.clear();
        s.pop.CloseSession();
        EXPECT_EQ(std::vector<std::string>{"QUIT"}, s.Commands());
        std::vector<std::string> replies;
        for (const auto& [text, level] : s.trace) {
            if (level == ReplyReceived) {
                replies.push_back(text);
            }
        }
        EXPECT_EQ(std::vector<std::string>{""}, replies);
        EXPECT_FALSE(s.pop.Connected);
        EXPECT_EQ(-1, s.pop.SocketHandle);
        EXPECT_TRUE(s.pop.MessageTable.empty());
        EXPECT_EQ(std::vector<std::string>{"kept"}, s.pop.HeaderLines);
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Lifecycle, ReopeningWithAnUnresolvableHostQuitsTheOldSessionFirst) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10"});
    peer.Client("QUIT").Server("+OK bye");
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        ASSERT_TRUE(s.pop.Connected);
        // The old connection does not need the name any more. The scripted QUIT shows that the old
        // session is closed before resolving the new name raises, so the failure leaves neither a
        // socket nor a listing behind.
        s.pop.Hostname = "";
        try {
            s.pop.OpenSession();
            ADD_FAILURE() << "no exception";
        } catch (const ETcpIpError& e) {
            EXPECT_EQ(std::string("Couldn't resolve hostname "), e.what());
        }
        EXPECT_FALSE(s.pop.Connected);
        EXPECT_EQ(-1, s.pop.SocketHandle);
        EXPECT_TRUE(s.pop.MessageTable.empty());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Lifecycle, RefusedQuitStillClosesTheSocket) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10"});
    // The refusal is neither raised nor a reason to keep the connection: the socket, the listing
    // and Connected are cleared as after a positive answer.
    peer.Client("QUIT").Server("-ERR cannot commit");
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        ASSERT_TRUE(s.pop.Connected);
        s.pop.CloseSession();
        EXPECT_FALSE(s.pop.Connected);
        EXPECT_EQ(-1, s.pop.SocketHandle);
        EXPECT_TRUE(s.pop.MessageTable.empty());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Lifecycle, DestroyingAnOpenSessionSendsQuit) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10"});
    // In POP3 the server removes marked messages when it gets QUIT. The farewell sent by the
    // destructor is therefore what makes this DELE take effect.
    peer.Client("DELE 1").Server("+OK").Client("QUIT").Server("+OK");
    peer.Start();
    // Declared outside the block so that it outlives pop. If the destructor did call the observer,
    // the text would land in a live vector and fail the check below.
    std::vector<std::string> traced;
    {
        // T_Pop3 is used directly and not through the Pop3 helper, whose trace is destroyed before
        // its pop.
        T_Pop3 pop;
        pop.Hostname = "127.0.0.1";
        pop.PortNumber = peer.Port();
        pop.UserName = User;
        pop.Password = Pass;
        pop.OpenSession();
        ASSERT_TRUE(pop.Connected);
        EXPECT_TRUE(pop.DeleteMessage(1));
        // The observer goes before the farewell: nothing of the teardown is traced.
        pop.OnTrace = [&traced](const std::string& text, TTraceLevel) { traced.push_back(text); };
    }
    EXPECT_EQ(std::vector<std::string>{}, traced);
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Lifecycle, DestroyingARefusedSessionClosesWithoutQuit) {
    ScriptPeer peer;
    peer.Server("-ERR go away");
    peer.Start();
    {
        // No user name or password is set; the refused greeting ends the login before either would
        // be sent.
        T_Pop3 pop;
        pop.Hostname = "127.0.0.1";
        pop.PortNumber = peer.Port();
        pop.OpenSession();
        EXPECT_FALSE(pop.Connected);
        EXPECT_NE(-1, pop.SocketHandle); // held until destruction
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
    EXPECT_EQ(110, T_Pop3().PortNumber);
}

// A refused DELE clears Connected, and with it the QUIT at the close. Since a POP3 server carries
// out deletions on QUIT, the two messages already marked stay in the mailbox.
TEST(Pop3Delete, ThreeDeletionsOfWhichTheLastIsRefusedAreNeverCommitted) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20", "3 30"});
    peer.Client("DELE 1").Server("+OK").Client("DELE 2").Server("+OK").Client("DELE 3").Server(
        "-ERR cannot");
    peer.Start(); // and no QUIT
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        EXPECT_TRUE(s.pop.DeleteMessage(1));
        EXPECT_TRUE(s.pop.DeleteMessage(2));
        // True means that the DELE was sent, not that the server accepted it; the refusal is seen
        // in Connected.
        EXPECT_TRUE(s.pop.DeleteMessage(3));
        EXPECT_FALSE(s.pop.Connected);
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

// After a refused DELE, the next deletion logs in anew; the new listing decides whether it
// may go out.
TEST(Pop3Delete, RelogInDeletesOnlyWhenTheMailboxIsTheOneJudged) {
    struct Row {
        const char* name;
        // The listing shown by the second login, set against the first one of 1 10, 2 20 and 3 30.
        std::vector<std::string> second;
        bool deletes;
    };
    // The old records must all be found again, in the same places and with the same sizes; further
    // messages behind them do no harm. In "a message gone" the numbers have moved up: message 2
    // now has size 30 and is the former message 3, so DELE 2 would remove the wrong mail.
    const std::vector<Row> rows = {
        {"same listing", {"1 10", "2 20", "3 30"}, true},
        {"new mail at the end", {"1 10", "2 20", "3 30", "4 40"}, true},
        {"a message gone", {"1 20", "2 30"}, false},
        {"a size changed", {"1 10", "2 21", "3 30"}, false},
        {"empty now", {}, false},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        Login(peer);
        Listing(peer, {"1 10", "2 20", "3 30"});
        for (int n = 3; n >= 1; --n) {
            peer.Client("TOP " + std::to_string(n) + " 1").Server("+OK").Server(".");
        }
        // The refusal clears Connected, and that makes the next DeleteMessage log in again on a
        // second connection.
        peer.Client("DELE 1").Server("-ERR busy").NextConnection();
        Login(peer);
        Listing(peer, row.second);
        if (row.deletes) {
            // Both deletions go out on the second connection, so a matching listing needs no third
            // login. Otherwise neither is sent, and just the QUIT follows.
            peer.Client("DELE 2").Server("+OK").Client("DELE 3").Server("+OK");
        }
        peer.Client("QUIT").Server("+OK");
        peer.Start();
        {
            Pop3 s(peer.Port());
            s.pop.OpenSession();
            s.pop.FetchHeaderLines();
            EXPECT_TRUE(s.pop.DeleteMessage(1)) << row.name; // sent, and refused
            EXPECT_FALSE(s.pop.Connected) << row.name;
            // False means that no DELE was sent. The login itself succeeded, so Connected is true
            // even where the deletion is withheld.
            EXPECT_EQ(row.deletes, s.pop.DeleteMessage(2)) << row.name;
            EXPECT_TRUE(s.pop.Connected) << row.name;
            // Still the same session: the verdict holds for the rest of the deletions too.
            EXPECT_EQ(row.deletes, s.pop.DeleteMessage(3)) << row.name;
            // The login made by DeleteMessage adds its listing behind the old one instead of
            // replacing it: with new mail at the end that makes 3 + 4 = 7 entries, and with an
            // empty mailbox 3 + 0 = 3.
            EXPECT_EQ(3 + row.second.size(), s.pop.MessageTable.size()) << row.name;
            s.pop.CloseSession();
        }
        EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
    }
}

TEST(Pop3Delete, RelogInThatRaisesSendsNoDeleOnThatSession) {
    // The fresh login's listing holds a line that is no number: the listing was never
    // compared, so the connection it leaves up must not take a DELE either.
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20"});
    peer.Client("TOP 2 1").Server("+OK").Server(".");
    peer.Client("TOP 1 1").Server("+OK").Server(".");
    peer.Client("DELE 1").Server("-ERR busy").NextConnection();
    Login(peer);
    Listing(peer, {"1 10", "2 x20"});
    peer.Client("QUIT"); // answered by the unread "." of the listing
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        s.pop.FetchHeaderLines();
        EXPECT_TRUE(s.pop.DeleteMessage(1));
        // The size "x20" does not convert, and the exception passes through DeleteMessage to the
        // caller before a DELE is sent.
        EXPECT_THROW(s.pop.DeleteMessage(2), EConvertError);
        ASSERT_TRUE(s.pop.Connected);
        // Connected is still true, so this call does not log in again. It has to refuse because
        // the comparison of the listings was not completed, not because the connection is down.
        EXPECT_FALSE(s.pop.DeleteMessage(2));
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Delete, FailedRelogInSendsNoDele) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10"});
    peer.Client("TOP 1 1").Server("+OK").Server(".");
    peer.Client("DELE 1").Server("-ERR busy").NextConnection();
    // Written out because Login() scripts positive answers only. LIST still follows the refused
    // PASS, as in an ordinary login.
    peer.Server("+OK")
        .Client("USER ann")
        .Server("+OK")
        .Client(std::string("PASS ") + Pass)
        .Server("-ERR locked")
        .Client("LIST")
        .Server("-ERR");
    peer.Start();
    {
        Pop3 s(peer.Port());
        s.pop.OpenSession();
        s.pop.FetchHeaderLines();
        EXPECT_TRUE(s.pop.DeleteMessage(1));
        // The login behind this call fails, so nothing is deleted and false is returned. Connected
        // stays false, and the close that follows sends no QUIT.
        EXPECT_FALSE(s.pop.DeleteMessage(1));
        EXPECT_FALSE(s.pop.Connected);
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Retrieve, RetrieveKeepsTheLinesAsSent) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10"});
    peer.Client("RETR 1")
        .Server("+OK")
        .Server("Subject: x")
        .Server("")
        .Server("..dot")
        .Server(".")
        .Client("QUIT")
        .Server("+OK");
    peer.Start();
    {
        Pop3 s(peer.Port());
        // One call covers the whole dialogue above: it logs in, retrieves message 1 and quits. The
        // lines are still there after that close.
        s.pop.RunTransfer();
        // The empty line between headers and body is kept, the closing dot is not part of the
        // result, and "..dot" keeps the second dot that the sender added.
        EXPECT_EQ((std::vector<std::string>{"Subject: x", "", "..dot"}), s.pop.HeaderLines);
        EXPECT_FALSE(s.pop.Connected);
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Retrieve, RefusedRetrieveEmptiesTheLinesAndReadsNothing) {
    // Not logged in: RetrieveMessage logs in first. The refusal still empties HeaderLines,
    // and what follows it on the wire is not taken as message lines.
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10"});
    // The two lines after the refusal look like a message and its end. A client that ignored the
    // status line would store "From: not a line".
    peer.Client("RETR 7").Server("-ERR no such message").Server("From: not a line").Server(".");
    peer.Start(); // no QUIT: the refusal cleared Connected
    {
        Pop3 s(peer.Port());
        // Old lines and old flags are both set, so the test notices if a refused retrieval clears
        // one of them and leaves the other out of step.
        s.pop.HeaderLines = {"stale"};
        s.pop.HeaderLineWhole = {true};
        s.pop.RetrieveMessage(7);
        EXPECT_TRUE(s.pop.HeaderLines.empty());
        EXPECT_TRUE(s.pop.HeaderLineWhole.empty());
        EXPECT_FALSE(s.pop.Connected);
        EXPECT_EQ((std::vector<std::string>{"USER ann", "PASS *****", "LIST", "RETR 7"}),
                  s.Commands());
        s.pop.CloseSession();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

} // namespace
