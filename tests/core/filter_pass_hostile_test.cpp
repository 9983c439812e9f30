// Whole passes against a scripted server that keeps RFC 1939's rules (DELE only marks, QUIT
// commits) but sends replies out of step: an extra reply, one answered twice, two swapped,
// an empty or unstuffed message, a line far past the limit, ids that repeat. Each row checks
// what the server committed, what the copies hold and what the report says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/filter_pass.h"
#include "fixtures/pop3_script.h"
#include "fixtures/script_peer.h"
#include "fixtures/temp_dir.h"
#include "mail/pop3_session.h"

namespace {

using Lines = std::vector<std::string>;

// Used by both the scripted login and the pass input; the two have to agree or no script gets
// beyond the login.
const char* const Pass = "pw-Hostile9";
const char* const FriendAddress = "ann@friends.example";

// One message as the server holds it; its size is what it takes on the wire.
struct Mail {
    // The number in LIST, UIDL and the commands. It is set by hand, so a script can give the same
    // mail another number on a later connection.
    int number;
    std::string from;
    std::string subject;
    // Lines without CR LF and without dot-stuffing; RetrReply adds the stuffing. The list must not
    // be empty, because TopReply takes its first line.
    Lines body = {"line one", "line two"};

    Lines Header() const { return {"From: " + from, "Subject: " + subject}; }
    // Has to agree with Copy(), since it is what LIST announces. Spam(1, "cheap") gives 2 for the
    // empty line, 29 for From, 16 for Subject and 20 for the two body lines: 67 octets. Dots added
    // by stuffing are not counted.
    std::size_t Size() const {
        std::size_t size = 2; // the empty line
        for (const std::string& l : Header()) {
            size += l.size() + 2;
        }
        for (const std::string& l : body) {
            size += l.size() + 2;
        }
        return size;
    }
    // What the program keeps of it: the octets the server sent, dot-stuffing undone.
    std::string Copy() const {
        std::string out;
        for (const std::string& l : Header()) {
            out += l + "\r\n";
        }
        out += "\r\n";
        for (const std::string& l : body) {
            out += l + "\r\n";
        }
        return out;
    }
};

// Carries the one address Play puts on the sender list, so a pass that reads this header keeps the
// message.
Mail Friend(int number, const std::string& subject) {
    return {number, "Ann <" + std::string(FriendAddress) + ">", subject};
}
// This address is on no list, so the header alone makes the message unauthorized.
Mail Spam(int number, const std::string& subject) {
    return {number, "Spam <s@bulk.example>", subject};
}

// A reply as one run of octets, so the peer sends it in one write.
std::string Octets(const Lines& lines) {
    // Adds the line end to each entry, so entries come without one. Sending a reply and a stray
    // line in a single write means the stray one is there before the client can send its next
    // command.
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\r\n";
    }
    return out;
}

// Answers TOP n 1: header, empty line, one body line. That body line is not stuffed, so it must
// not begin with a dot.
Lines TopReply(const Mail& m) {
    Lines lines = {"+OK"};
    for (const std::string& l : m.Header()) {
        lines.push_back(l);
    }
    lines.push_back("");
    lines.push_back(m.body.front());
    lines.push_back(".");
    return lines;
}

Lines RetrReply(const Mail& m) {
    Lines lines = {"+OK"};
    for (const std::string& l : m.Header()) {
        lines.push_back(l);
    }
    lines.push_back("");
    for (const std::string& l : m.body) {
        // Stuffs as POP3 requires: ".. two dots" goes out with three dots and a lone "." as "..".
        // Otherwise a lone dot would end the reply early.
        lines.push_back(!l.empty() && l[0] == '.' ? "." + l : l);
    }
    lines.push_back(".");
    return lines;
}

// Greeting to the end of UIDL. ids: one per message, "" for a refused UIDL.
// extra goes out in the same write as the end of UIDL.
void LogIn(ScriptPeer& peer, const std::vector<Mail>& box, bool pipelining = false,
           const Lines& ids = {}, const std::string& extra = {}) {
    // Advertises either PIPELINING or just TOP. In the second case the client has to wait for each
    // reply, so a script may alternate one command with one reply.
    Pop3Login(peer, "ann", Pass, Lines{pipelining ? "PIPELINING" : "TOP"});
    Lines listing = {"+OK"};
    Lines uidl = {"+OK"};
    for (std::size_t i = 0; i < box.size(); ++i) {
        listing.push_back(std::to_string(box[i].number) + " " + std::to_string(box[i].Size()));
        // With no ids given, each message gets one made from its number, so ids are unique. A list
        // that is given needs an entry for each message, as ids[i] is not checked.
        uidl.push_back(std::to_string(box[i].number) + " " +
                       (ids.empty() ? "uid-" + std::to_string(box[i].number) : ids[i]));
    }
    listing.push_back(".");
    uidl.push_back(".");
    // Fixes the order LIST, then UIDL. Appending extra to the same write puts stray octets right
    // behind the final dot.
    peer.Client("LIST").Raw(Octets(listing)).Client("UIDL").Raw(Octets(uidl) + extra);
}

// The numbers whose DELE a connection sent before a QUIT the server answered +OK.
std::vector<int> Committed(const Lines& transcript) {
    // Replays the server's rule over the transcript: DELE only marks, QUIT moves the marks to the
    // result, and a new connection drops marks that had no QUIT. A DELE 2 followed by a reconnect
    // gives nothing; DELE 2 then QUIT gives {2}.
    std::vector<int> committed;
    std::vector<int> marked;
    for (const std::string& line : transcript) {
        if (line == "== connect") {
            marked.clear();
        } else if (line.rfind("C: DELE ", 0) == 0) {
            // "C: DELE " is 8 characters, and the number follows.
            marked.push_back(std::stoi(line.substr(8)));
        } else if (line == "C: QUIT") {
            committed.insert(committed.end(), marked.begin(), marked.end());
            marked.clear();
        }
    }
    return committed;
}

// Holds plain copies of everything the checks look at, because the session and the directory
// object end with Play.
struct Played {
    PassResult result;
    Lines transcript;
    Lines copies; // contents of deleted/new, by name
    std::string log;
};

// Runs one whole pass against a peer whose script must already be complete. Only the sender list
// is filled, so the From address alone decides the verdict.
Played Play(ScriptPeer& peer) {
    TempDir dir;
    PassInput input;
    // The port is read before Start(), so the peer must have it from construction on.
    input.account.server = "127.0.0.1:" + std::to_string(peer.Port());
    input.account.userId = "ann";
    input.account.password = Pass;
    // Limits how long a pass waits for a peer whose script has nothing more to send.
    input.account.receiveTimeoutMs = 5000;
    input.senders.Insert(FriendAddress);
    input.dataDir = dir.Path();
    peer.Start();
    Played played;
    {
        // The inner block destroys the session before the transcript is read, so whatever it does
        // on closing has already happened.
        Pop3Session session(input.account);
        played.result = RunFilterPass(input, session, {});
    }
    played.transcript = peer.Transcript();
    // With an error_code, a missing folder gives an empty range instead of an exception. Several
    // rows expect no copies at all, and the folder may then not exist.
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "deleted/new", error)) {
        names.push_back(e.path().filename().string());
    }
    // Directory order is undefined; sorted names give the message order in which the rows list
    // their copies.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        played.copies.push_back(dir.Read("deleted/new/" + name));
    }
    played.log = dir.Read("filter.log");
    return played;
}

// The reason is added only when there is one, so an expected line without " / " also states that
// the entry has no reason.
Lines ReportWithReasons(const PassResult& result) {
    Lines lines;
    for (const ReportEntry& e : result.report) {
        lines.push_back(ReportLine(e) + (e.reason.empty() ? "" : " / " + e.reason));
    }
    return lines;
}

// Each row plays a complete conversation and lists the numbers committed, the copies left and
// further checks. The common rule is that a DELE may go out only for a message whose own header
// was judged and whose own content was fetched.
TEST(HostileServer, NoSequenceOfRepliesDeletesAnotherMessageThanTheOneJudged) {
    const Mail trusted1 = Friend(1, "from a friend");
    const Mail spam2 = Spam(2, "buy now");
    const Mail trusted3 = Friend(3, "also a friend");
    // This pair serves the swap row: opposite verdicts, so mixing up the two replies would condemn
    // the trusted message.
    const Mail spam1 = Spam(1, "cheap");
    const Mail friend2 = Friend(2, "trusted two");
    struct Row {
        const char* name;
        std::function<void(ScriptPeer&)> script;
        std::vector<int> committed;
        Lines copies;
        std::function<void(const Played&)> check;
    };
    const Row rows[] = {
        {"an unsolicited -ERR after a TOP reply: nothing more goes out",
         [&](ScriptPeer& p) {
             // TOP runs from the highest number down, so 3 is asked for first. The script has no
             // step for TOP 2, because the stray line must stop the client before it is sent.
             LogIn(p, {trusted1, spam2, trusted3});
             Lines top3 = TopReply(trusted3);
             // Comes after the closing dot, so it lies outside the reply to TOP 3.
             top3.push_back("-ERR Disconnected for inactivity");
             p.Client("TOP 3 1").Raw(Octets(top3));
         },
         {},
         {},
         [](const Played& r) {
             EXPECT_EQ(r.result.outcome, PassOutcome::Failed);
             EXPECT_NE(r.result.errorText.find("where no reply was due"), std::string::npos)
                 << r.result.errorText;
         }},
        {"a -ERR taken for a TOP reply shifts the rest: judged again after a fresh login",
         [&](ScriptPeer& p) {
             // The -ERR passes for the answer to TOP 2, and TOP 1 then receives the header of 2.
             // Believed as it stands, that would mark trusted message 1 as spam. The new
             // connection judges all three again, and only 2 is fetched and deleted.
             LogIn(p, {trusted1, spam2, trusted3});
             p.Client("TOP 3 1").Raw(Octets(TopReply(trusted3)));
             p.Client("TOP 2 1").Server("-ERR Disconnected for inactivity");
             p.Client("TOP 1 1").Raw(Octets(TopReply(spam2))); // 2's reply, one late
             p.NextConnection();
             LogIn(p, {trusted1, spam2, trusted3});
             for (const Mail* m : {&trusted3, &spam2, &trusted1}) {
                 p.Client("TOP " + std::to_string(m->number) + " 1").Raw(Octets(TopReply(*m)));
             }
             p.Client("RETR 2").Raw(Octets(RetrReply(spam2)));
             p.Client("DELE 2").Server("+OK").Client("QUIT").Server("+OK");
         },
         {2},
         {spam2.Copy()},
         [](const Played& r) {
             EXPECT_EQ(r.result.outcome, PassOutcome::Filtered) << r.result.errorText;
             // Exactly one entry and no reason: nothing from the shifted first connection may leak
             // into the report.
             EXPECT_EQ(ReportWithReasons(r.result),
                       (Lines{"*Delete* [Spam <s@bulk.example>] [buy now]"}));
         }},
        {"a TOP answered twice: out of step before the next command",
         [&](ScriptPeer& p) {
             LogIn(p, {trusted1, spam2});
             // Had TOP 1 gone out, the second copy of the reply would pass for its answer and the
             // trusted message 1 would be judged by the spam header.
             p.Client("TOP 2 1").Raw(Octets(TopReply(spam2)) + Octets(TopReply(spam2)));
         },
         {},
         {},
         [](const Played& r) {
             EXPECT_EQ(r.result.outcome, PassOutcome::Failed);
             EXPECT_NE(r.result.errorText.find("where no reply was due"), std::string::npos);
         }},
        {"an unasked reply before the first TOP",
         [&](ScriptPeer& p) {
             // The stray +OK looks like the status line of the first TOP, so it has to be noticed
             // before that command is sent.
             LogIn(p, {trusted1, spam2}, false, {}, "+OK\r\n");
         },
         {},
         {},
         [](const Played& r) { EXPECT_EQ(r.result.outcome, PassOutcome::Failed); }},
        {"replies to TOP swapped under pipelining: the header fetched is not the one judged",
         [&](ScriptPeer& p) {
             // Pipelining is needed here: both TOPs are out before any reply, so the swap leaves
             // no surplus line that could give it away.
             LogIn(p, {spam1, friend2}, true);
             // TOP 2 is answered with 1's header (spam), TOP 1 with 2's (trusted).
             p.Client("TOP 2 1").Client("TOP 1 1");
             p.Raw(Octets(TopReply(spam1)) + Octets(TopReply(friend2)));
             // Message 2 was condemned on the header of 1, but RETR 2 brings its real, trusted
             // header. The mismatch is the only sign of the swap, and it has to stop the pass
             // before DELE.
             p.Client("RETR 2").Raw(Octets(RetrReply(friend2)));
         },
         {},
         {},
         [](const Played& r) {
             EXPECT_EQ(r.result.outcome, PassOutcome::DeletionsWithheld);
             EXPECT_NE(r.result.withheldReason.find("out of step"), std::string::npos)
                 << r.result.withheldReason;
             // The single entry is message 2; message 1 was judged by the trusted header and so is
             // not reported.
             ASSERT_EQ(r.result.report.size(), 1u);
             EXPECT_EQ(r.result.report[0].verdict, Verdict::Kept);
         }},
        {"an empty RETR for a listed message is no copy",
         [&](ScriptPeer& p) {
             LogIn(p, {Spam(1, "empty")});
             p.Client("TOP 1 1").Raw(Octets(TopReply(Spam(1, "empty"))));
             // A well-formed reply with nothing in it, although LIST announced a size. Accepting
             // it would delete the message with an empty file as its copy.
             p.Client("RETR 1").Raw("+OK\r\n.\r\n");
         },
         {},
         {},
         [](const Played& r) {
             EXPECT_EQ(r.result.outcome, PassOutcome::DeletionsWithheld);
             ASSERT_EQ(r.result.report.size(), 1u);
             EXPECT_EQ(r.result.report[0].verdict, Verdict::Kept);
             EXPECT_NE(r.result.report[0].reason.find("out of step"), std::string::npos)
                 << r.result.report[0].reason;
         }},
        {"an unstuffed RETR whose body holds +OK lines: cut short, no copy, no DELE",
         [&](ScriptPeer& p) {
             Mail stuffed = Spam(1, "dots");
             // The client's read ends at the lone dot, after 53 of the 98 listed octets. The two
             // +OK lines behind it would fit as answers to DELE and QUIT, which would make a
             // deletion look confirmed.
             stuffed.body = {"first", ".", "+OK", "+OK", "a longer last line of the body"};
             LogIn(p, {stuffed});
             p.Client("TOP 1 1").Raw(Octets(TopReply(stuffed)));
             // The server does not stuff the lone "." line.
             p.Client("RETR 1").Raw(
                 Octets({"+OK", "From: " + stuffed.from, "Subject: dots", "", "first", ".", "+OK",
                         "+OK", "a longer last line of the body", "."}));
         },
         {},
         {},
         [](const Played& r) {
             // Leaves open which failure is reported; what matters is that the message is kept and
             // nothing counts as deleted.
             EXPECT_NE(r.result.outcome, PassOutcome::Filtered);
             ASSERT_EQ(r.result.report.size(), 1u);
             EXPECT_EQ(r.result.report[0].verdict, Verdict::Kept);
             EXPECT_EQ(r.result.deletedCount, 0);
         }},
        {"a 1 MiB header line in one message: kept, the others filtered",
         [&](ScriptPeer& p) {
             LogIn(p, {Spam(1, "one"), Spam(2, "two"), Spam(3, "huge")});
             // The line has 1,048,576 octets, 16 times the 64 KiB named in the reason. It must be
             // read to its end although it is not kept, or the reply to TOP 2 would be out of
             // place.
             p.Client("TOP 3 1").Raw("+OK\r\nFrom: x\r\nX-Long: " + std::string(1 << 20, 'y') +
                                     "\r\n\r\nbody\r\n.\r\n");
             p.Client("TOP 2 1").Raw(Octets(TopReply(Spam(2, "two"))));
             p.Client("TOP 1 1").Raw(Octets(TopReply(Spam(1, "one"))));
             p.Client("RETR 1").Raw(Octets(RetrReply(Spam(1, "one"))));
             p.Client("RETR 2").Raw(Octets(RetrReply(Spam(2, "two"))));
             p.Client("DELE 1").Server("+OK").Client("DELE 2").Server("+OK");
             p.Client("QUIT").Server("+OK");
         },
         {1, 2},
         {Spam(1, "one").Copy(), Spam(2, "two").Copy()},
         [](const Played& r) {
             EXPECT_EQ(r.result.outcome, PassOutcome::Filtered) << r.result.errorText;
             ASSERT_EQ(r.result.report.size(), 3u);
             // Index 2 is message 3: the report is in message order although its TOP came first.
             EXPECT_EQ(r.result.report[2].verdict, Verdict::Kept);
             EXPECT_NE(r.result.report[2].reason.find("longer than 64 KiB"), std::string::npos)
                 << r.result.report[2].reason;
         }},
        {"a body cut short: no copy, the message kept, the session goes on",
         [&](ScriptPeer& p) {
             // LIST announces 2048 octets: 29 for From, 15 for Subject, 2 for the empty line and
             // 2002 for the body. RETR then delivers the default body, 66 octets in all. The
             // headers are equal, so only the size tells them apart.
             Mail longer = Spam(1, "long");
             longer.body = {std::string(2000, 'b')};
             LogIn(p, {longer});
             p.Client("TOP 1 1").Raw(Octets(TopReply(Spam(1, "long"))));
             p.Client("RETR 1").Raw(Octets(RetrReply(Spam(1, "long"))));
             // The short reply was properly ended, so the session is still in step and closes with
             // QUIT instead of being dropped.
             p.Client("QUIT").Server("+OK");
         },
         {},
         {},
         [](const Played& r) {
             EXPECT_EQ(r.result.outcome, PassOutcome::Filtered) << r.result.errorText;
             ASSERT_EQ(r.result.report.size(), 1u);
             // The text searched for stops after the first digit of the listed size.
             EXPECT_NE(r.result.report[0].reason.find("for a message listed at 2"),
                       std::string::npos)
                 << r.result.report[0].reason;
         }},
        {"ids that repeat, then a shifted mailbox at the fresh login: no DELE",
         [&](ScriptPeer& p) {
             // Equal ids cannot tell the two messages apart, which does no harm within one session
             // but leaves nothing to recognise them by after a new login.
             LogIn(p, {Spam(1, "one"), Spam(2, "two")}, false, {"same", "same"});
             p.Client("TOP 2 1").Raw(Octets(TopReply(Spam(2, "two"))));
             p.Client("TOP 1 1").Raw(Octets(TopReply(Spam(1, "one"))));
             // The refusal leads to a second login before any DELE. Message 2 was fetched in full,
             // yet the row expects no copies: one whose message is not deleted does not stay in
             // the folder.
             p.Client("RETR 1").Server("-ERR busy");
             p.Client("RETR 2").Raw(Octets(RetrReply(Spam(2, "two"))));
             p.NextConnection();
             // Message 1 went meanwhile: 2 is now 1, under the same repeated id.
             Mail moved = Spam(1, "two");
             // Number 2 is now a trusted message, so a DELE 2 carried over from the first
             // connection would remove the wrong mail. The script goes straight to QUIT, without a
             // TOP.
             LogIn(p, {moved, Friend(2, "new")}, false, {"same", "same"});
             p.Client("QUIT").Server("+OK");
         },
         {},
         {},
         [](const Played& r) {
             EXPECT_EQ(r.result.outcome, PassOutcome::DeletionsWithheld);
             EXPECT_EQ(r.result.withheldReason,
                       "the server gave no unique ids after logging in again");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptPeer peer;
        // Fills in the script before Play starts the peer.
        row.script(peer);
        const Played played = Play(peer);
        EXPECT_EQ(Committed(played.transcript), row.committed) << peer.TranscriptText();
        EXPECT_EQ(played.copies, row.copies);
        row.check(played);
        // Whatever went wrong is on the report lines and in the log, never an ordinary
        // "Filtered" for mail that stayed.
        for (const ReportEntry& e : played.result.report) {
            if (e.verdict == Verdict::Kept) {
                EXPECT_FALSE(e.reason.empty()) << ReportLine(e);
                // Compares only the first 40 characters of the reason; substr takes less when the
                // reason is shorter.
                EXPECT_NE(played.log.find(e.reason.substr(0, 40)), std::string::npos) << e.reason;
            }
        }
    }
}

// QUIT's +OK counts only when the connection then ends; a refusal is a refusal.
TEST(HostileServer, QuitIsConfirmedOnlyByItsPlusOkAndTheEndOfTheConnection) {
    // All rows share the same course up to an accepted DELE, so the verdict depends on nothing but
    // what follows QUIT.
    const Mail spam = Spam(1, "offer");
    struct Row {
        const char* name;
        // Adds the peer's steps after it has received QUIT, which is why it is called last when
        // the script is built.
        std::function<void(ScriptPeer&)> afterQuit;
        Verdict verdict;
        const char* reason;
    };
    const Row rows[] = {
        {"+OK, then the end", [](ScriptPeer& p) { p.Server("+OK bye"); }, Verdict::Delete, ""},
        {"+OK, then another line",
         [](ScriptPeer& p) { p.Server("+OK bye").Server("+OK stray").CloseOutput(); },
         Verdict::DeleteUnconfirmed, "not followed by the end of the connection"},
        {"-ERR", [](ScriptPeer& p) { p.Server("-ERR some deleted messages not removed"); },
         Verdict::DeleteUnconfirmed, "the server refused QUIT: -ERR some deleted messages"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptPeer peer;
        LogIn(peer, {spam});
        peer.Client("TOP 1 1").Raw(Octets(TopReply(spam)));
        peer.Client("RETR 1").Raw(Octets(RetrReply(spam)));
        peer.Client("DELE 1").Server("+OK").Client("QUIT");
        row.afterQuit(peer);
        const Played played = Play(peer);
        ASSERT_EQ(played.result.report.size(), 1u);
        EXPECT_EQ(played.result.report[0].verdict, row.verdict);
        EXPECT_NE(played.result.report[0].reason.find(row.reason), std::string::npos)
            << played.result.report[0].reason;
        // Holds for all three rows: an unconfirmed deletion may still have happened, and then this
        // copy is the only one left.
        EXPECT_EQ(played.copies, Lines{spam.Copy()}) << "a copy stays while it may be gone";
        EXPECT_EQ(played.result.unconfirmedCount, row.verdict == Verdict::Delete ? 0 : 1);
    }
}

// Copies hold what the server sent, stuffing undone and lone CRs kept; a message too
// large to keep is kept on the server, and the next is filtered.
TEST(HostileServer, CopiesAreWhatTheServerSentAndTooLargeIsKept) {
    ScriptPeer peer;
    Mail crs = Spam(1, "carriage");
    // The second line begins with dots and travels with one more; the first has a CR that is not a
    // line end and must not be turned into one.
    crs.body = {"a\rlone CR", ".. two dots", "end"};
    // Has the default two-line body, so LIST announces 65 octets, which gives no warning of the
    // size to come.
    Mail big = Spam(2, "big");
    LogIn(peer, {crs, big});
    peer.Client("TOP 2 1").Raw(Octets(TopReply(big)));
    peer.Client("TOP 1 1").Raw(Octets(TopReply(crs)));
    peer.Client("RETR 1").Raw(Octets(RetrReply(crs)));
    // Listed at some 60 octets, sent at 3 MiB: past the cap, read through, not kept.
    peer.Client("RETR 2").Raw(Octets({"+OK", "From: " + big.from, "Subject: big", ""}) +
                              std::string(3 << 20, 'z') + "\r\n.\r\n");
    peer.Client("DELE 1").Server("+OK").Client("QUIT").Server("+OK");
    const Played played = Play(peer);
    EXPECT_EQ(Committed(played.transcript), std::vector<int>{1});
    // Spelled out instead of calling Copy(), so the expectation does not depend on the helper that
    // the other tests use.
    EXPECT_EQ(played.copies, Lines{"From: Spam <s@bulk.example>\r\nSubject: carriage\r\n\r\n"
                                   "a\rlone CR\r\n.. two dots\r\nend\r\n"});
    ASSERT_EQ(played.result.report.size(), 2u);
    EXPECT_EQ(played.result.report[1].verdict, Verdict::Kept);
    EXPECT_NE(played.result.report[1].reason.find("too large"), std::string::npos)
        << played.result.report[1].reason;
    // One message kept for its size does not make the pass a failure; the reason is in its report
    // entry.
    EXPECT_EQ(played.result.outcome, PassOutcome::Filtered);
}

} // namespace
