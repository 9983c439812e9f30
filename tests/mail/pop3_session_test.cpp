// The POP3 session against a scripted peer, for what a real server will not do: refusals at
// every step, malformed and out-of-order listings, stray and endless replies, drip feeds,
// silence, drops, and the same dialogues pipelined. Each case compares the whole transcript
// of the wire.
#include "fixtures/loopback_ports.h"
#include "fixtures/pop3_script.h"
#include "fixtures/script_peer.h"
#include "fixtures/thread_state.h"
#include "fixtures/trace_log.h"
#include "mail/mail_errors.h"
#include "mail/pop3_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Several scripts spell the login out as "USER ann", so this value and those literals must change
// together.
const char* const User = "ann";
// Tests search errors, failure texts and traces for this exact string, so it must not occur in
// them by chance. Its ten characters also enter the byte count in LoginTracesNeverShowThePassword.
const char* const Pass = "pw-Secret7";

// Sets a receive time-out long enough that no ordinary case meets it, so a test that waits for a
// deadline has to lower it for itself. Fields not set here keep the account's defaults.
Pop3Account AccountFor(std::uint16_t port) {
    Pop3Account account;
    account.server = "127.0.0.1:" + std::to_string(port);
    account.userId = User;
    account.password = Pass;
    account.receiveTimeoutMs = 5000;
    return account;
}

// A session pointed at a peer, with every trace line collected.
struct Client : TracedSession<Pop3Session> {
    using TracedSession::TracedSession;
    // The inherited constructors take a ready account, for tests that change a field first; this
    // one covers the common case where the port is all that differs.
    explicit Client(std::uint16_t port) : TracedSession(AccountFor(port)) {}
};

// The login dialogue up to LIST. capabilities: the CAPA reply's lines, or none for a refusal.
void Login(ScriptPeer& peer, const std::string& greeting = "+OK ready",
           const std::optional<std::vector<std::string>>& capabilities = std::nullopt) {
    // The shared helper takes the capabilities before the greeting, the reverse of this function's
    // order. Both must be passed in the helper's order.
    Pop3Login(peer, User, Pass, capabilities, greeting);
    // The script stops at the command, unanswered. The caller has to lay down the reply next,
    // through Listing or by hand; that gap lets the fault cases send a bad listing, or read UIDL
    // before answering.
    peer.Client("LIST");
}

// The listing, then UIDL: refused when ids is empty.
void Listing(ScriptPeer& peer, const std::vector<std::string>& lines,
             const std::vector<std::string>& ids = {}) {
    // The count in the status line follows from the lines given: three lines give "+OK 3
    // messages", and an empty list gives "+OK 0 messages" followed directly by the closing dot.
    peer.Server("+OK " + std::to_string(lines.size()) + " messages");
    for (const std::string& l : lines) {
        peer.Server(l);
    }
    // Reading UIDL after the dot suits both kinds of client. One that waits for each reply sends
    // it now; one that pipelines has sent it already, and the peer finds it waiting.
    peer.Server(".").Client("UIDL");
    // Because an empty list stands for a refusal, this helper cannot script an accepted UIDL with
    // no ids in it.
    if (ids.empty()) {
        peer.Server("-ERR no UIDL");
        return;
    }
    peer.Server("+OK");
    for (const std::string& id : ids) {
        peer.Server(id);
    }
    peer.Server(".");
}

// The literal reading of each summary, escaped, with its whole flag.
std::vector<std::string> Shown(const std::vector<HeaderSummary>& summaries) {
    // Keeps the order of its input, so a comparison against a literal list also checks the order
    // in which the session returned the summaries.
    std::vector<std::string> out;
    out.reserve(summaries.size());
    for (const HeaderSummary& s : summaries) {
        // A whole header of message 2 from "Bea" to "list" with subject "s" reads "2 whole
        // [Bea|list|s]". Escaping turns a control character such as BEL into the visible text
        // \x07, so expected strings spell that out with a doubled backslash.
        out.push_back(std::to_string(s.number) + (s.headerWhole ? " whole" : " part") + " [" +
                      ScriptPeer::Escape(s.literal.fromText) + "|" +
                      ScriptPeer::Escape(s.literal.listText) + "|" +
                      ScriptPeer::Escape(s.literal.subjectText) + "]");
    }
    return out;
}

// Drops sizes and ids, for a case where the numbering alone is to be compared.
std::vector<std::int32_t> Numbers(const std::vector<ListingEntry>& listing) {
    std::vector<std::int32_t> out;
    out.reserve(listing.size());
    for (const ListingEntry& e : listing) {
        out.push_back(e.number);
    }
    return out;
}

// The plain path from login to QUIT without pipelining: each command in the script is followed by
// its reply before the next one is read.
TEST(Pop3Session, WholeSessionOnTheWire) {
    ScriptPeer peer;
    Login(peer);
    // The script below asks for message 3 first and message 1 last, while the listing and the
    // returned summaries run from 1 to 3.
    Listing(peer, {"1 120", "2 340", "3 99"}, {"1 aa", "2 bb", "3 cc"});
    // The three replies differ on purpose: message 3 carries a body line that must not reach the
    // summary, message 2 has no Subject and is shown as "<no subject>", and message 1 goes from
    // its headers straight to the dot and still counts as whole.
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
    // The script is complete before the peer starts; the other cases keep this order too.
    peer.Start();
    {
        // The client lives in its own scope, so it is destroyed, and its connection closed, before
        // the transcript is compared. Anything it sent on the way out would then show as a
        // difference.
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open()) << c.session.FailureReason();
        EXPECT_TRUE(c.session.Connected());
        // The peer refused CAPA, so the session has no word of PIPELINING and must go one command
        // at a time.
        EXPECT_FALSE(c.session.Pipelining());
        EXPECT_EQ((std::vector<ListingEntry>{{1, 120, "aa"}, {2, 340, "bb"}, {3, 99, "cc"}}),
                  c.session.Listing());
        EXPECT_TRUE(c.session.HasUniqueIds());
        std::vector<std::pair<std::size_t, std::size_t>> progress;
        const auto summaries =
            c.session.FetchHeaderSummaries([&progress](std::size_t done, std::size_t total) {
                // Records each call, so the test sees both the values and how often progress was
                // reported.
                progress.emplace_back(done, total);
            });
        EXPECT_EQ((std::vector<std::string>{
                      "1 whole [Ann <ann@example.com>||first]",
                      "2 whole [Bea <bea@example.com>|list@example.com|<no subject>]",
                      "3 whole [Carl <carl@example.com>||third]"}),
                  Shown(summaries));
        // Index 1 is message 2 here because the listing has no gaps. The id and size come from
        // UIDL and LIST, not from the TOP reply.
        EXPECT_EQ("bb", summaries[1].uniqueId);
        EXPECT_EQ(340, summaries[1].size);
        // Progress counts finished replies, not message numbers: the first call says 1 of 3
        // although message 3 was the one just read.
        EXPECT_EQ((std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}, {2, 3}, {3, 3}}),
                  progress);
        EXPECT_EQ(std::vector<DeleteReply>{DeleteReply::Accepted}, c.session.Delete({2}));
        // An accepted deletion leaves the session usable. A refused one clears Connected, as the
        // deletion cases further down show.
        EXPECT_TRUE(c.session.Connected());
        EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit());
        EXPECT_FALSE(c.session.Connected());
        // A confirmed QUIT closes the connection without leaving a reason behind, so an empty text
        // here means that nothing failed.
        EXPECT_EQ("", c.session.FailureReason());
        EXPECT_EQ(3u, c.session.Listing().size()); // kept after the close
    }
    // Compares both directions of the dialogue at once: a command that is extra, absent or out of
    // order fails here even when the results above look right.
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

// What one scripted session does: Open, then (when open) the header summaries, the
// deletions and QUIT. The outcome names where it stopped and why.
struct Outcome {
    // Stays false both when Open returns false and when it throws; error tells the two apart,
    // being empty in the first case.
    bool opened = false;
    std::vector<std::string> summaries;
    std::vector<DeleteReply> deletes;
    // Empty when Quit was never called, because Open failed or something threw before it. That
    // differs from QuitOutcome::NotSent, which Quit itself returns.
    std::optional<QuitOutcome> quit;
    std::string error; // "ProtocolError: ..." etc.
    // The session's own FailureReason, read after the dialogue. It is separate from error: a
    // refusal fills this one without any exception.
    std::string failure;
};

// Runs the fixed sequence against a script that is already laid down, and turns exceptions into
// text so that a row can check them like any other result.
Outcome Play(ScriptPeer& peer, const std::vector<std::int32_t>& deletes,
             const std::function<void(Pop3Account&)>& adjust = {}) {
    peer.Start();
    Outcome out;
    Pop3Account account = AccountFor(peer.Port());
    if (adjust) {
        // Runs after the defaults are set and before the session is built, so a row can shorten
        // the time-outs for itself alone.
        adjust(account);
    }
    Client c(account);
    // Handlers are tried in order. A MailError handler placed first would take whatever derives
    // from it, and the prefixes that rows look for, such as "SessionTimeout", would be lost.
    try {
        out.opened = c.session.Open();
        if (out.opened) {
            out.summaries = Shown(c.session.FetchHeaderSummaries({}));
            // With nothing to delete the call is left out altogether, and out.deletes stays empty.
            if (!deletes.empty()) {
                out.deletes = c.session.Delete(deletes);
            }
            // Called even if an earlier refusal has cleared Connected; the session answers NotSent
            // in that case, so no check is needed here.
            out.quit = c.session.Quit();
        }
    } catch (const ProtocolError& e) {
        out.error = std::string("ProtocolError: ") + e.what();
    } catch (const SessionTimeout& e) {
        out.error = std::string("SessionTimeout: ") + e.what();
    } catch (const MailError& e) {
        out.error = std::string("MailError: ") + e.what();
    }
    // Read after the handlers, so the reason is recorded on each path: refusal, exception or a
    // normal end.
    out.failure = c.session.FailureReason();
    // Checked for each row, not just the ones that echo the password, because any failure text
    // could carry something the server or the client had on the wire.
    EXPECT_EQ(std::string::npos, out.failure.find(Pass)) << out.failure;
    EXPECT_EQ(std::string::npos, out.error.find(Pass)) << out.error;
    // Holds on each path: Open that failed, an exception part way, or Quit. A row that left the
    // session connected would fail here whatever its own check says.
    EXPECT_FALSE(c.session.Connected());
    EXPECT_FALSE(c.trace.Mentions(Pass));
    return out;
}

// Misbehaving servers, one row each: what goes on the wire (the transcript), what the
// session returns, and that the caps and deadlines end what would otherwise grow or wait.
TEST(Pop3Faults, MisbehavingServers) {
    // script lays down the peer's side before the start, and check looks at the outcome
    // afterwards. adjust comes last and has a default, so rows with ordinary time-outs can leave
    // it out.
    struct Row {
        const char* name;
        std::function<void(ScriptPeer&)> script;
        // Rows that break off early may still name a message here: if the session went on past the
        // fault, the DELE would show up in the transcript.
        std::vector<std::int32_t> deletes;
        std::function<void(const Outcome&)> check;
        std::function<void(Pop3Account&)> adjust = nullptr;
    };
    // Builds the check for rows that must end in an exception. The inner lambda keeps the bare
    // pointer, so the text has to outlive the table; string literals do.
    auto errorHas = [](const char* text) {
        return [text](const Outcome& o) {
            EXPECT_NE(std::string::npos, o.error.find(text)) << o.error;
            // The exception has to come before Play reaches Quit; a value here would mean that the
            // session carried on after the fault.
            EXPECT_FALSE(o.quit.has_value());
        };
    };
    // The rows run roughly in the order of a session's steps within each group. The third entry is
    // the list of deletions, the fourth the check, and the optional fifth changes the account.
    const std::vector<Row> rows = {
        {"stray empty line after a TOP reply: out of step, no further command",
         [](ScriptPeer& p) {
             Login(p);
             Listing(p, {"1 10", "2 20"});
             // The extra empty line travels in the same write as the reply, so it is there before
             // TOP 1 is due. The session notices it while checking for leftovers and does not send
             // TOP 1.
             p.Client("TOP 2 1").Raw("+OK\r\nFrom: spam\r\n.\r\n\r\n");
         },
         {1},
         errorHas("ProtocolError: The server sent \"\" before the next command went out")},
        {"unstuffed dot in a body: the rest is out of step",
         [](ScriptPeer& p) {
             Login(p);
             Listing(p, {"1 10", "2 20"});
             // In POP3 a body line that is a lone dot must be sent as two dots. Unstuffed, it ends
             // the reply early, and what follows would be taken for the answer to the next
             // command.
             p.Client("TOP 2 1").Raw("+OK\r\nFrom: spam\r\n\r\n.\r\nrest of the body\r\n.\r\n");
         },
         {2},
         errorHas("\"rest of the body\" before the next command went out")},
        {"stray empty line after a TOP reply that came late: neither +OK nor -ERR",
         [](ScriptPeer& p) {
             Login(p);
             Listing(p, {"1 10", "2 20"});
             // The same stray line as in the first row, but sent after TOP 1 was read. It can then
             // no longer be caught before the command, so it is taken as the reply itself and
             // rejected for its form.
             p.Client("TOP 2 1").Server("+OK").Server("From: spam").Server(".");
             p.Client("TOP 1 1").Server("");
         },
         {1},
         errorHas("ProtocolError: The server's reply \"\" is neither +OK nor -ERR")},
        {"reordered listing",
         [](ScriptPeer& p) {
             Login(p);
             // Numbers must rise from line to line. Message 2 sets the mark, and 1 is not above
             // it.
             p.Server("+OK").Server("2 20").Server("1 10").Server(".");
         },
         {},
         errorHas("numbers message 1 after message 2")},
        {"duplicate in the listing",
         [](ScriptPeer& p) {
             Login(p);
             // The rule is strictly rising, so an equal number fails the same test as a lower one,
             // and the error names 1 twice.
             p.Server("+OK").Server("1 10").Server("1 10").Server(".");
         },
         {},
         errorHas("numbers message 1 after message 1")},
        {"zero in the listing",
         [](ScriptPeer& p) {
             Login(p);
             // Message numbers start at 1 in POP3, so a zero makes the line malformed and is not
             // treated as an ordering error.
             p.Server("+OK").Server("0 10").Server(".");
         },
         {},
         errorHas("listing line \"0 10\" is not a message number and size")},
        {"malformed listing line",
         [](ScriptPeer& p) {
             Login(p);
             // The good first line does not rescue the listing: one line that cannot be read ends
             // the session with an exception.
             p.Server("+OK").Server("1 100").Server("2 x20").Server(".");
         },
         {},
         errorHas("listing line \"2 x20\"")},
        {"endless listing: the message count cap ends it",
         [](ScriptPeer& p) {
             Login(p);
             std::string lines = "+OK\r\n";
             // Runs one past the cap, so with a cap of 1000000 the last line is number 1000001. No
             // closing dot follows: the session must stop by its own count and not by reaching the
             // end of the list.
             for (std::size_t n = 1; n <= Pop3Session::MaxListedMessages + 1; ++n) {
                 lines += std::to_string(n) + " 1\r\n";
             }
             p.Raw(lines);
         },
         {},
         errorHas("listing holds more than 1000000 messages")},
        {"gapped listing: TOP and DELE by the listed numbers",
         [](ScriptPeer& p) {
             Login(p);
             // Numbers and positions differ here: message 4 is the third entry. A client that
             // counted positions would ask for TOP 2, which the script does not have.
             Listing(p, {"1 10", "3 30", "4 40"});
             for (const char* n : {"4", "3", "1"}) {
                 p.Client(std::string("TOP ") + n + " 1").Server("+OK").Server(".");
             }
             // Deleting by position would send DELE 4 for the third entry; the script expects the
             // listed number.
             p.Client("DELE 3").Server("+OK").Client("QUIT").Server("+OK");
         },
         {3},
         [](const Outcome& o) {
             EXPECT_EQ(
                 (std::vector<std::string>{"1 whole [||<no subject>]", "3 whole [||<no subject>]",
                                           "4 whole [||<no subject>]"}),
                 o.summaries);
             EXPECT_EQ(QuitOutcome::Confirmed, o.quit);
         }},
        {"listing line with information after the size",
         [](ScriptPeer& p) {
             Login(p);
             // Text after the size is permitted, unlike the "2 x20" row, where the size itself
             // cannot be read.
             Listing(p, {"1 100 extra"});
             p.Client("TOP 1 1").Server("+OK").Server(".").Client("QUIT").Server("+OK");
         },
         {},
         [](const Outcome& o) { EXPECT_EQ(QuitOutcome::Confirmed, o.quit) << o.error; }},
        {"line past 64 KiB: read through, that header not whole, the next one read",
         [](ScriptPeer& p) {
             Login(p);
             Listing(p, {"1 10", "2 20"});
             // One MiB of filler is sixteen times the 64 KiB line limit. Raw adds no line end, so
             // the line is still open when this step is done.
             p.Client("TOP 2 1").Server("+OK").Raw("X-Long: " +
                                                   std::string(std::size_t{1024} * 1024, 'x'));
             // This empty Server call supplies the line end for the long line above; it is not a
             // blank line of the message.
             p.Server("").Server(".");
             // Proves that the reader found the true end of the long reply: had it lost its place,
             // this reply would be taken for something else.
             p.Client("TOP 1 1").Server("+OK").Server("From: next").Server(".");
             p.Client("QUIT").Server("+OK");
         },
         {},
         [](const Outcome& o) {
             // The damage stays with message 2, which is marked part, while message 1, read after
             // it, is whole.
             EXPECT_EQ((std::vector<std::string>{"1 whole [next||<no subject>]",
                                                 "2 part [||<no subject>]"}),
                       o.summaries);
             EXPECT_EQ(QuitOutcome::Confirmed, o.quit) << o.error;
         }},
        {"TOP reply past 4 MiB: read through, not whole, the session goes on",
         [](ScriptPeer& p) {
             Login(p);
             Listing(p, {"1 10"});
             std::string folded;
             // Each line starts with a tab and so continues the To header. A line has 36 octets
             // plus the digits of i, which makes 2,038,890 octets for one block of 50000 lines.
             for (int i = 0; i < 50000; ++i) {
                 folded += "\tr" + std::to_string(i) + "@example.com, and more text here\r\n";
             }
             p.Client("TOP 1 1").Server("+OK").Server("To: a@b,");
             // Two blocks come to 4,077,780 octets, just below 4 MiB (4,194,304); the third
             // carries the reply past the limit. With fewer blocks the row would no longer test
             // the cap.
             for (int i = 0; i < 3; ++i) {
                 p.Raw(folded); // 3 x 1.9 MB
             }
             p.Server(".").Client("QUIT").Server("+OK");
         },
         {},
         [](const Outcome& o) {
             ASSERT_EQ(o.summaries.size(), 1u);
             // Compares just the start, "1 part [", so the row does not fix how much of the
             // oversized header is kept.
             EXPECT_EQ(o.summaries[0].substr(0, 8), "1 part [") << "not whole";
             EXPECT_EQ(QuitOutcome::Confirmed, o.quit) << o.error;
         }},
        {"drip feed: the reply must be whole within the receive time-out",
         [](ScriptPeer& p) { p.Trickle("+OK " + std::string(300, 'a') + "\r\n"); },
         {},
         errorHas("SessionTimeout: The server did not complete its reply within 250 ms"),
         [](Pop3Account& a) { a.receiveTimeoutMs = 250; }},
        {"silence after USER",
         [](ScriptPeer& p) {
             // The pause of 1000 ms is well beyond the 150 ms this row allows, so the session
             // gives up before the peer goes on.
             p.Server("+OK").Client("CAPA").Server("-ERR").Client("USER ann").Pause(1000);
         },
         {},
         errorHas("SessionTimeout"),
         [](Pop3Account& a) { a.receiveTimeoutMs = 150; }},
        {"close before the QUIT reply: deletions unconfirmed",
         [](ScriptPeer& p) {
             Login(p);
             Listing(p, {"1 10"});
             p.Client("TOP 1 1").Server("+OK").Server(".");
             // The connection goes after QUIT was read but before it is answered. The server may
             // or may not have carried out the deletions, and the session must not claim either.
             p.Client("DELE 1").Server("+OK").Client("QUIT").HangUp();
         },
         {1},
         [](const Outcome& o) {
             // Each deletion keeps the answer it got. Whether it took effect is told by the QUIT
             // outcome alone, since POP3 removes marked messages at QUIT.
             EXPECT_EQ(std::vector<DeleteReply>{DeleteReply::Accepted}, o.deletes);
             EXPECT_EQ(QuitOutcome::Unconfirmed, o.quit);
             EXPECT_EQ("The server did not answer QUIT", o.failure);
         }},
        {"refused QUIT: refused, closed",
         [](ScriptPeer& p) {
             Login(p);
             Listing(p, {"1 10"});
             p.Client("TOP 1 1").Server("+OK").Server(".");
             // A refused QUIT still ends the session: Play checks that Connected is false, and the
             // server's words are kept as the reason.
             p.Client("QUIT").Server("-ERR cannot commit");
         },
         {},
         [](const Outcome& o) {
             EXPECT_EQ(QuitOutcome::Refused, o.quit);
             EXPECT_EQ("-ERR cannot commit", o.failure);
         }},
        {"refused greeting: nothing is sent",
         [](ScriptPeer& p) { p.Server("-ERR busy"); },
         {},
         [](const Outcome& o) {
             EXPECT_FALSE(o.opened);
             EXPECT_EQ("-ERR busy", o.failure);
         }},
        {"greeting +ok in lower case is refused",
         [](ScriptPeer& p) { p.Server("+ok hello"); },
         {},
         errorHas("\"+ok hello\" is neither")},
        {"empty greeting is out of step",
         [](ScriptPeer& p) { p.Server(""); },
         {},
         errorHas("\"\" is neither")},
        {"greeting +OKAY counts as positive",
         [](ScriptPeer& p) {
             // Only the first three characters decide, so a word that merely begins with +OK is
             // accepted and the login goes on.
             Login(p, "+OKAY");
             Listing(p, {});
             p.Client("QUIT").Server("+OK");
         },
         {},
         [](const Outcome& o) { EXPECT_EQ(QuitOutcome::Confirmed, o.quit); }},
        {"refused USER: QUIT, and no PASS",
         [](ScriptPeer& p) {
             // The password must not go out once the name is refused. The session still says QUIT,
             // and the later +OK must not replace the refusal as the reason.
             p.Server("+OK").Client("CAPA").Server("-ERR").Client("USER ann").Server("-ERR who");
             p.Client("QUIT").Server("+OK");
         },
         {},
         [](const Outcome& o) {
             EXPECT_FALSE(o.opened);
             EXPECT_EQ("-ERR who", o.failure);
         }},
        {"refused PASS: QUIT",
         [](ScriptPeer& p) {
             p.Server("+OK").Client("CAPA").Server("-ERR").Client("USER ann").Server("+OK");
             // The reason is the server's whole line, with the code in brackets left as it came.
             p.Client(std::string("PASS ") + Pass)
                 .Server("-ERR [AUTH] Authentication failed.")
                 .Client("QUIT")
                 .Server("+OK");
         },
         {},
         [](const Outcome& o) {
             EXPECT_FALSE(o.opened);
             EXPECT_EQ("-ERR [AUTH] Authentication failed.", o.failure);
         }},
        {"refused PASS, then a stray answer to QUIT: still just refused",
         [](ScriptPeer& p) {
             p.Server("+OK").Client("CAPA").Server("-ERR").Client("USER ann").Server("+OK");
             // Anywhere else a line that is neither +OK nor -ERR throws. After a refused login the
             // answer to QUIT no longer matters, so it must neither raise an error nor overwrite
             // the refusal.
             p.Client(std::string("PASS ") + Pass)
                 .Server("-ERR locked")
                 .Client("QUIT")
                 .Server("garbage");
         },
         {},
         [](const Outcome& o) {
             EXPECT_FALSE(o.opened);
             EXPECT_EQ("", o.error);
             EXPECT_EQ("-ERR locked", o.failure);
         }},
        {"a refusal that echoes the password does not carry it on",
         [](ScriptPeer& p) {
             p.Server("+OK").Client("CAPA").Server("-ERR").Client("USER ann").Server("+OK");
             // The server sends the password back. FailureReason must show five stars in its
             // place; their number is fixed and does not give away the ten characters behind them.
             p.Client(std::string("PASS ") + Pass)
                 .Server(std::string("-ERR wrong password ") + Pass)
                 .Client("QUIT")
                 .Server("+OK");
         },
         {},
         [](const Outcome& o) { EXPECT_EQ("-ERR wrong password *****", o.failure); }},
        {"a stray line that echoes the password does not carry it on",
         [](ScriptPeer& p) {
             p.Server("+OK").Client("CAPA").Server("-ERR").Client("USER ann").Server("+OK");
             // The same echo on the other route: this line is no valid reply, so its text ends up
             // in an exception message and has to be masked there as well.
             p.Client(std::string("PASS ") + Pass).Server(std::string("you said ") + Pass);
         },
         {},
         [](const Outcome& o) {
             EXPECT_NE(std::string::npos, o.error.find("\"you said *****\"")) << o.error;
         }},
        {"refused LIST: QUIT",
         [](ScriptPeer& p) {
             Login(p);
             // The refusal comes after a complete login, so the session takes its leave with QUIT;
             // UIDL is not asked for.
             p.Server("-ERR no list").Client("QUIT").Server("+OK");
         },
         {},
         [](const Outcome& o) { EXPECT_EQ("-ERR no list", o.failure); }},
        {"listing cut off: not opened, no QUIT",
         [](ScriptPeer& p) {
             Login(p);
             // The last line has no end, and "2 2" could be the start of "2 20". It must not be
             // taken for an entry, and a list without its dot must not count as a listing.
             p.Server("+OK 3 messages").Server("1 100").Raw("2 2").CloseOutput();
         },
         {},
         [](const Outcome& o) {
             EXPECT_FALSE(o.opened);
             // A connection that closes is reported by Open returning false with a reason, not by
             // an exception; the out-of-step rows throw instead.
             EXPECT_EQ("", o.error);
             EXPECT_EQ("The server closed the connection", o.failure);
         }},
        {"BEL in From stays inside the from text",
         [](ScriptPeer& p) {
             Login(p);
             Listing(p, {"1 10"});
             // BEL must not act as a separator inside the From text. In the To line the one in the
             // middle stays and the one at the very end is dropped, so x BEL y BEL is shown as
             // x\x07y.
             p.Client("TOP 1 1")
                 .Server("+OK")
                 .Server("From: trusted\a@example.com")
                 .Server("To: x\ay\a")
                 .Server(".")
                 .Client("QUIT")
                 .Server("+OK");
         },
         {},
         [](const Outcome& o) {
             EXPECT_EQ(std::vector<std::string>{"1 whole [trusted\\x07@example.com|x\\x07y|<no "
                                                "subject>]"},
                       o.summaries);
         }},
        {"the pass deadline ends a pass of quick replies",
         [](ScriptPeer& p) {
             Login(p);
             Listing(p, {"1 10", "2 20", "3 30", "4 40", "5 50"});
             for (int n = 5; n >= 1; --n) {
                 // Five pauses of 80 ms make 400 ms, while at most three fit into 250 ms. Each
                 // reply alone is far inside the 5000 ms receive time-out, so it is the limit on
                 // the whole session that ends this.
                 p.Client("TOP " + std::to_string(n) + " 1").Pause(80).Server("+OK").Server(".");
             }
         },
         {},
         errorHas("SessionTimeout: The mail session did not end within 250 ms"),
         [](Pop3Account& a) { a.passTimeoutMs = 250; }},
    };
    for (const Row& row : rows) {
        // Adds the row's name to each failure in this pass, including those raised inside Play,
        // which does not know which row it runs.
        SCOPED_TRACE(row.name);
        ScriptPeer peer;
        row.script(peer);
        const Outcome outcome = Play(peer, row.deletes, row.adjust);
        row.check(outcome);
        std::string transcript = peer.TranscriptText();
        EXPECT_EQ(std::string::npos, transcript.find("C(cut)")) << transcript;
        // The name is a char pointer, so one side is made a std::string to compare the text and
        // not the addresses. This literal must stay equal to the row's name, or that row falls
        // into the exact comparison below.
        if (row.name == std::string("the pass deadline ends a pass of quick replies")) {
            // How far it got depends on the clock; what matters is that nothing more went out.
            EXPECT_EQ(std::string::npos, transcript.find("C: QUIT")) << transcript;
        } else {
            EXPECT_EQ(peer.ExpectedText(), transcript);
        }
    }
}

TEST(Pop3Session, ConnectThatFailsSendsNothingAndSaysWhy) {
    // Stays in scope for the whole test, since the port is wanted in its refusing state while the
    // session tries it.
    const RefusedPort refused;
    Client c(refused.Port());
    // A connection that cannot be made returns false with a reason. A server field that cannot be
    // used throws instead, as the next test shows.
    EXPECT_FALSE(c.session.Open());
    EXPECT_FALSE(c.session.Connected());
    EXPECT_TRUE(c.session.Listing().empty());
    EXPECT_TRUE(c.trace.Of(TraceKind::CommandSent).empty());
    EXPECT_TRUE(c.trace.Of(TraceKind::ReplyReceived).empty());
    // This is the system's text for the refused connection, passed on so that the user learns why.
    EXPECT_NE(std::string::npos, c.session.FailureReason().find("Connection refused"))
        << c.session.FailureReason();
    // Calls on a session that never opened are allowed and harmless: each asked deletion gets
    // NoReply, and Quit reports NotSent. The last line of the test checks that they sent nothing.
    EXPECT_EQ(std::vector<DeleteReply>{DeleteReply::NoReply}, c.session.Delete({1}));
    EXPECT_EQ(QuitOutcome::NotSent, c.session.Quit());
    EXPECT_TRUE(c.trace.Of(TraceKind::CommandSent).empty());
}

TEST(Pop3Session, UnreadableServerFieldAndInvalidHostSendNothing) {
    struct Row {
        const char* name;
        std::string server;
        std::string error;
    };
    // Names under .invalid are reserved and do not resolve, so that row does not depend on the
    // network. Its expected text has the host without the port. In the last row 70000 lies above
    // the highest port, 65535.
    const std::vector<Row> rows = {
        {"name under .invalid", "pop.example.invalid:2",
         "Couldn't resolve hostname pop.example.invalid"},
        {"empty", "", "No mail server is given"},
        {"bad port", "127.0.0.1:70000", "a port is a number from 1 to 65535"},
    };
    for (const Row& row : rows) {
        // Port 1 is a placeholder; the server text is replaced on the next line, and the other
        // fields are the ones wanted.
        Pop3Account account = AccountFor(1);
        account.server = row.server;
        Client c(account);
        try {
            c.session.Open();
            // Reached whenever Open returns, with true or with false: for these fields nothing
            // less than an exception will do.
            ADD_FAILURE() << row.name << ": no exception";
        } catch (const MailError& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(row.error))
                << row.name << ": " << e.what();
        }
        // Stricter than in the test above: no entry of any kind is allowed, since these fields
        // fail before there is a connection to report on.
        EXPECT_TRUE(c.trace.entries.empty()) << row.name;
    }
}

// With nothing listed there is still a UIDL, but no TOP may follow. An empty mailbox is a
// successful Open and ends with a normal QUIT.
TEST(Pop3Session, EmptyMailboxSendsNoTop) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {});
    peer.Client("QUIT").Server("+OK");
    peer.Start();
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        EXPECT_TRUE(c.session.Listing().empty());
        // An empty progress callback is allowed, and so is a fetch with nothing to do: it returns
        // an empty list at once.
        EXPECT_TRUE(c.session.FetchHeaderSummaries({}).empty());
        EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Session, UniqueIdsBoundToTheirNumbers) {
    struct Row {
        const char* name;
        // The listing is 1, 3 and 7 in each row, so an id bound by position would go to the wrong
        // message as soon as the order differs.
        std::vector<std::string> ids; // the UIDL reply; empty: refused
        bool hasIds;
        std::vector<std::string> expected;
    };
    // In the third row "7 g" comes first but belongs to the third entry. In the fourth message 3
    // has no id, and then 1 and 7 lose theirs too: ids are used for the whole listing or not at
    // all. A surplus id, as for message 5, does no harm.
    const std::vector<Row> rows = {
        {"refused UIDL: no ids, the session goes on", {}, false, {"", "", ""}},
        {"ids in order", {"1 a", "3 c", "7 g"}, true, {"a", "c", "g"}},
        {"ids out of order still bind by number", {"7 g", "1 a", "3 c"}, true, {"a", "c", "g"}},
        {"an id missing: none are used", {"1 a", "7 g"}, false, {"", "", ""}},
        {"an id for a message not listed is ignored",
         {"1 a", "3 c", "5 e", "7 g"},
         true,
         {"a", "c", "g"}},
        {"text after the id is ignored", {"1 a x", "3 c", "7 g"}, true, {"a", "c", "g"}},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        Login(peer);
        Listing(peer, {"1 10", "3 30", "7 70"}, row.ids);
        peer.Client("QUIT").Server("+OK");
        peer.Start();
        {
            Client c(peer.Port());
            ASSERT_TRUE(c.session.Open()) << row.name;
            EXPECT_EQ(row.hasIds, c.session.HasUniqueIds()) << row.name;
            std::vector<std::string> ids;
            for (const ListingEntry& e : c.session.Listing()) {
                ids.push_back(e.uniqueId);
            }
            // HasUniqueIds alone would not show a wrong binding, so the id of each entry is
            // compared in listing order, with empty text where ids are not used.
            EXPECT_EQ(row.expected, ids) << row.name;
            EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit()) << row.name;
        }
        EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
    }
}

// A pass that deletes nothing has no use for the ids: the session then goes from LIST
// straight to its next command.
TEST(Pop3Session, UniqueIdsNotAskedForWhenTheAccountSaysSo) {
    ScriptPeer peer;
    Login(peer);
    // Written out by hand because Listing would add the UIDL step that must not occur here.
    peer.Server("+OK 1 messages").Server("1 10").Server(".");
    peer.Client("TOP 1 1").Server("+OK").Server("Subject: s1").Server(".");
    peer.Client("QUIT").Server("+OK");
    peer.Start();
    {
        Pop3Account account = AccountFor(peer.Port());
        account.askUniqueIds = false;
        Client c(account);
        ASSERT_TRUE(c.session.Open());
        // Not asking looks the same to the caller as a refused UIDL: no ids, and a session that
        // works on.
        EXPECT_FALSE(c.session.HasUniqueIds());
        EXPECT_EQ(1u, c.session.FetchHeaderSummaries({}).size());
        EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Headers, FiveMessagesGoOutDescendingAndEndInListingOrder) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20", "3 30", "4 40", "5 50"});
    // Sends the replies from 5 down to 1, each with a subject that names its message, so that a
    // summary put in the wrong place is seen at once.
    for (int n = 5; n >= 1; --n) {
        peer.Client("TOP " + std::to_string(n) + " 1")
            .Server("+OK")
            .Server("Subject: s" + std::to_string(n))
            .Server(".");
    }
    peer.Client("QUIT").Server("+OK");
    peer.Start();
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        // The reversal is undone in the result: the summary read last, s1, comes first.
        EXPECT_EQ((std::vector<std::string>{"1 whole [||s1]", "2 whole [||s2]", "3 whole [||s3]",
                                            "4 whole [||s4]", "5 whole [||s5]"}),
                  Shown(c.session.FetchHeaderSummaries({})));
        c.session.Quit();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

// Pins a reading in which the header state is not reset between two replies. It depends on message
// 2 being read before message 1, so a change in the order of TOP would change these texts.
TEST(Pop3Headers, AddressStateCarriesFromOneMessageToTheNext) {
    // Message 2 is read first and ends inside its Cc header; message 1's first line has no
    // colon, so it still counts as a continuation.
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20"});
    // The blank line and "Hello" are both joined to the Cc text, each with a space in front:
    // "list", then " ", then " Hello" gives two spaces in a row. In message 1, "carried" still
    // belongs to the open address header, Return-Path closes it, and "after" is therefore left
    // out.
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
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        // The carried line counts for message 1, whose reply it came in, and not for message 2,
        // where the Cc header began.
        EXPECT_EQ((std::vector<std::string>{"1 whole [|carried|<no subject>]",
                                            "2 whole [|list  Hello|<no subject>]"}),
                  Shown(c.session.FetchHeaderSummaries({})));
        c.session.Quit();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Headers, RefusedTopGivesTheNumberAloneAndTheRestStillGo) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20", "3 30", "4 40", "5 50"});
    for (int n = 5; n >= 1; --n) {
        peer.Client("TOP " + std::to_string(n) + " 1");
        // Refusing the middle one shows both sides: 5 and 4 were read before it, 2 and 1 are still
        // asked for and read after it.
        if (n == 3) {
            peer.Server("-ERR no TOP here");
        } else {
            peer.Server("+OK").Server("From: m" + std::to_string(n)).Server(".");
        }
    }
    peer.Start(); // no QUIT: the refusal cleared Connected
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        // A message whose TOP was refused has its number as subject text, "3". A reply that began
        // with +OK but has no Subject shows "<no subject>" instead.
        EXPECT_EQ((std::vector<std::string>{
                      "1 whole [m1||<no subject>]", "2 whole [m2||<no subject>]", "3 part [||3]",
                      "4 whole [m4||<no subject>]", "5 whole [m5||<no subject>]"}),
                  Shown(c.session.FetchHeaderSummaries({})));
        // The refusal does not stop the remaining TOPs, but once the pass is over the session
        // accepts no more commands, and the first refusal stays as the reason.
        EXPECT_FALSE(c.session.Connected());
        EXPECT_EQ("-ERR no TOP here", c.session.FailureReason());
        EXPECT_EQ(QuitOutcome::NotSent, c.session.Quit());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

// Each summary is judged once, as its reply comes (a refused one after the last reply), and
// only a message its judge may act on keeps the fingerprint of its header.
TEST(Pop3Headers, JudgedAsTheyComeAndFingerprintedOnlyWhereAsked) {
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
    peer.Start();
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        std::vector<std::string> judged;
        const std::vector<HeaderSummary> summaries = c.session.FetchAndJudgeHeaders(
            {}, [&judged](std::size_t index, HeaderSummary& summary) {
                // index is the place in the listing, counted from 0, not the message number:
                // message 5 arrives first as index 4.
                judged.push_back(std::to_string(index) + ":" + summary.literal.fromText);
                // The answer tells the session whether to keep this message's header digest.
                // Message 3 is included although its TOP is refused, to show that asking alone
                // does not produce one.
                return summary.number == 2 || summary.number == 3 || summary.number == 4;
            });
        // The order is that of the replies, 5, 4, 2, 1. The refused message 3, index 2, comes
        // after them with an empty From text.
        EXPECT_EQ((std::vector<std::string>{"4:m5", "3:m4", "1:m2", "0:m1", "2:"}), judged);
        ASSERT_EQ(5u, summaries.size());
        for (const HeaderSummary& s : summaries) {
            // Message 3 was asked for but has no whole header to fingerprint.
            EXPECT_EQ(s.number == 2 || s.number == 4, !s.headerDigest.empty()) << s.number;
        }
        EXPECT_EQ(QuitOutcome::NotSent, c.session.Quit());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Headers, ReplyCutOffIsNotWholeAndLaterOnesAreNotAskedFor) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20", "3 30"});
    // The "To" line breaks off without a line end, and then the peer closes its side. Message 1 is
    // not in the script, so asking for it would fail the comparison.
    peer.Client("TOP 3 1")
        .Server("+OK")
        .Server("From: whole")
        .Server(".")
        .Client("TOP 2 1")
        .Server("+OK")
        .Server("From: cut")
        .Raw("To: half a li")
        .CloseOutput();
    peer.Start();
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        // Message 2 keeps the From line that arrived complete and loses the half line, so its list
        // text is empty. Message 1 was never asked for and shows its number.
        EXPECT_EQ((std::vector<std::string>{"1 part [||1]", "2 part [cut||<no subject>]",
                                            "3 whole [whole||<no subject>]"}),
                  Shown(c.session.FetchHeaderSummaries({})));
        EXPECT_FALSE(c.session.Connected());
        // Message 3 was read whole, yet it can no longer be deleted: the connection is gone, so
        // the answer is NoReply and nothing is sent.
        EXPECT_EQ(std::vector<DeleteReply>{DeleteReply::NoReply}, c.session.Delete({3}));
        EXPECT_EQ(QuitOutcome::NotSent, c.session.Quit());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Headers, ManyRecipientsWithinTheCaps) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 500"});
    peer.Client("TOP 1 1").Server("+OK");
    // "Subject: " has nine characters, so the full line is exactly MaxLineLength long, the longest
    // this test expects to be taken whole.
    const std::string subject(MaxLineLength - 9, 's');
    peer.Server("Subject: " + subject).Server("To: r0@example.com,");
    // Built beside the script as the expected result: each continuation is added with one space in
    // front and keeps its own leading tab.
    std::string list = "r0@example.com,";
    // Starts at 1 because r0 stands on the To line itself, which makes 10000 recipients in all.
    for (int i = 1; i < 10000; ++i) {
        const std::string l = "\tr" + std::to_string(i) + "@example.com,";
        peer.Server(l);
        list += " " + l;
    }
    peer.Server("").Server(".").Client("QUIT").Server("+OK");
    peer.Start();
    {
        Pop3Account account = AccountFor(peer.Port());
        Pop3Session session(account);
        ASSERT_TRUE(session.Open());
        const auto summaries = session.FetchHeaderSummaries({});
        ASSERT_EQ(1u, summaries.size());
        // Long input within the limits must not be marked as cut; the two comparisons below then
        // show that no character was dropped.
        EXPECT_TRUE(summaries[0].headerWhole);
        EXPECT_EQ(subject, summaries[0].literal.subjectText);
        EXPECT_EQ(list, summaries[0].literal.listText);
        session.Quit();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Faults, RepliesDeliveredOneOctetAtATime) {
    ScriptPeer peer;
    // Splits each reply at every octet, so a line end or the closing dot is never sure to arrive
    // in one read. Two more variations ride along: the PASS reply ends in a bare LF, and the
    // Subject line has a CR inside its name.
    peer.Trickle("+OK slow\r\n")
        .Client("CAPA")
        .Trickle("+OK\r\nPIPELINING\r\n.\r\n")
        .Client("USER ann")
        .Trickle("+OK\r\n")
        .Client(std::string("PASS ") + Pass)
        .Trickle("+OK\n")
        .Client("LIST")
        .Trickle("+OK\r\n1 7\r\n.\r\n")
        .Client("UIDL")
        .Trickle("+OK\r\n1 x\r\n.\r\n")
        .Client("TOP 1 1")
        .Trickle("+OK\r\nFrom: a\r\nSub\rject: s\r\n.\r\n")
        .Client("QUIT")
        .Trickle("+OK\r\n");
    peer.Start();
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        EXPECT_TRUE(c.session.Pipelining());
        // The subject is found although a lone CR stands in the middle of "Subject", and the bare
        // LF after PASS was accepted as the end of that reply.
        EXPECT_EQ(std::vector<std::string>{"1 whole [a||s]"},
                  Shown(c.session.FetchHeaderSummaries({})));
        EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Faults, ServerHangsUpMidSession) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20"});
    // The peer closes without a single octet of reply, unlike the cut-off case, where part of the
    // header had come.
    peer.Client("TOP 2 1").HangUp();
    peer.Start();
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        // With no +OK for either message, both summaries fall back to the number.
        EXPECT_EQ((std::vector<std::string>{"1 part [||1]", "2 part [||2]"}),
                  Shown(c.session.FetchHeaderSummaries({})));
        EXPECT_FALSE(c.session.Connected());
        // Ends at TOP 2: after the drop there must be neither a TOP 1 nor a QUIT. The trace shows
        // the password as five stars.
        EXPECT_EQ(
            (std::vector<std::string>{"CAPA", "USER ann", "PASS *****", "LIST", "UIDL", "TOP 2 1"}),
            c.trace.Of(TraceKind::CommandSent));
        EXPECT_EQ(QuitOutcome::NotSent, c.session.Quit());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Cancel, CancelFromAnotherThreadEndsTheBlockedCallWithoutQuit) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10"});
    // The peer has read the command and now stays silent with the connection open, so the client's
    // read has no reason of its own to return.
    peer.Client("TOP 1 1").Hold();
    peer.Start();
    {
        Pop3Account account = AccountFor(peer.Port());
        // A full minute, so that the time-out cannot be what ends the wait; the test is about
        // Cancel alone.
        account.receiveTimeoutMs = 60000;
        Pop3Session session(account);
        ASSERT_TRUE(session.Open());
        // Once the TOP has reached the peer, the call waits for its reply.
        std::thread canceller([&session, &peer, reader = CurrentThreadId()] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // Polls with a limit of ten seconds, so a peer that never gets the TOP fails the check
            // below and does not hang the test.
            while (!peer.Holding() && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_TRUE(peer.Holding());
            // The command has arrived, but the caller may not be waiting yet. Seeing it asleep
            // makes sure that Cancel meets a call that is really blocked.
            EXPECT_TRUE(WaitUntilThreadSleeps(reader));
            // Runs even when the checks above failed, which keeps the main thread from waiting out
            // the full minute.
            session.Cancel();
        });
        EXPECT_THROW(session.FetchHeaderSummaries({}), SessionCancelled);
        // The thread uses session and peer by reference, so it must end before either goes. A
        // std::thread destroyed without being joined would end the program.
        canceller.join();
        EXPECT_FALSE(session.Connected());
        EXPECT_EQ(QuitOutcome::NotSent, session.Quit());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Credentials, LineBreakOrNulInTheCredentialsSendsNothing) {
    // Each row hides a break in one field and leaves the other one good, so the exception can be
    // traced to that field.
    struct Row {
        const char* name;
        std::string user;
        std::string password;
    };
    // Sent as they stand, a CR or LF here would split the line and make "DELE 1" a command of its
    // own. The strings with NUL give their length, 5 and 4, because the constructor without a
    // length stops at the NUL.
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
        // Starts with an empty script: the peer is there to be connected to, and the test shows
        // that nobody does.
        peer.Start();
        {
            Pop3Account account = AccountFor(peer.Port());
            account.userId = row.user;
            account.password = row.password;
            Client c(account);
            try {
                c.session.Open();
                ADD_FAILURE() << row.name << ": no exception";
            } catch (const MailError& e) {
                const std::string what = e.what();
                EXPECT_FALSE(what.empty()) << row.name;
                // The message may say what is wrong but must not repeat the field's content,
                // neither the smuggled command nor the password.
                EXPECT_EQ(std::string::npos, what.find("DELE")) << row.name << ": " << what;
                EXPECT_EQ(std::string::npos, what.find(row.password)) << row.name;
            }
            EXPECT_FALSE(c.session.Connected()) << row.name;
            EXPECT_TRUE(c.trace.entries.empty()) << row.name;
        }
        // The credentials are checked before the connection is made, so the peer sees not just no
        // command but no client at all.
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
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        c.session.Quit();
        EXPECT_FALSE(c.trace.Mentions(Pass));
        EXPECT_EQ(
            (std::vector<std::string>{"CAPA", "USER ann", "PASS *****", "LIST", "UIDL", "QUIT"}),
            c.trace.Of(TraceKind::CommandSent));
        // The PASS line goes out whole in one send: "PASS " + password + CR LF.
        const std::string sentPass =
            "Sent " + std::to_string(5 + std::string(Pass).size() + 2) + " bytes on socket ID ";
        bool found = false;
        // The bound is written as i + 1 < size so that the entry after the match can be read, and
        // so that an empty trace does not wrap around as size - 1 would.
        for (std::size_t i = 0; i + 1 < c.trace.entries.size(); ++i) {
            if (c.trace.entries[i].text == "PASS *****") {
                // rfind with position 0 can match at the very start alone, which makes it a test
                // for the prefix. The entry must follow the masked line directly and be a socket
                // event.
                found = c.trace.entries[i + 1].text.rfind(sentPass, 0) == 0 &&
                        c.trace.entries[i + 1].kind == TraceKind::SocketEvent;
            }
        }
        EXPECT_TRUE(found);
        // Holds one status line for each reply, with the greeting first. The listing line "1 10"
        // and the closing dot are not traced as replies.
        EXPECT_EQ((std::vector<std::string>{"+OK ready", "-ERR no CAPA", "+OK", "+OK logged in",
                                            "+OK 1 messages", "-ERR no UIDL", "+OK"}),
                  c.trace.Of(TraceKind::ReplyReceived));
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Lifecycle, OpenOnAnOpenSessionClosesItWithoutQuit) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20"});
    // No QUIT is scripted before the change of connection, so a polite goodbye from the second
    // Open would fail the comparison.
    peer.NextConnection();
    Login(peer);
    Listing(peer, {"1 10"}, {"1 u1"});
    peer.Client("QUIT").Server("+OK");
    peer.Start();
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        ASSERT_EQ(2u, c.session.Listing().size());
        ASSERT_TRUE(c.session.Open());
        EXPECT_TRUE(c.session.Connected());
        // The new listing replaces the old one and is not added to it: two entries become one.
        EXPECT_EQ((std::vector<ListingEntry>{{1, 10, "u1"}}), c.session.Listing());
        // The first login had its UIDL refused, so this answer must come from the second.
        EXPECT_TRUE(c.session.HasUniqueIds());
        c.session.Quit();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Lifecycle, ReopeningAfterARefusalGivesTheNewListing) {
    // What a second login shows is for the caller to compare; the session only reports it.
    struct Row {
        const char* name;
        std::vector<std::string> second;
        std::vector<std::string> ids;
        std::vector<std::int32_t> numbers;
        bool hasIds;
    };
    // Each second listing is compared with a first one of 1, 2 and 3. In "a message gone" the
    // server has renumbered, so the old id b now belongs to number 1, which numbers alone would
    // not reveal.
    const std::vector<Row> rows = {
        {"same listing", {"1 10", "2 20", "3 30"}, {"1 a", "2 b", "3 c"}, {1, 2, 3}, true},
        {"new mail at the end", {"1 10", "2 20", "3 30", "4 40"}, {}, {1, 2, 3, 4}, false},
        {"a message gone", {"1 20", "2 30"}, {"1 b", "2 c"}, {1, 2}, true},
        {"empty now", {}, {}, {}, false},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        Login(peer);
        Listing(peer, {"1 10", "2 20", "3 30"}, {"1 a", "2 b", "3 c"});
        // The refused DELE is followed by a new connection with no QUIT between them.
        peer.Client("DELE 1").Server("-ERR busy").NextConnection();
        Login(peer);
        Listing(peer, row.second, row.ids);
        peer.Client("QUIT").Server("+OK");
        peer.Start();
        {
            Client c(peer.Port());
            ASSERT_TRUE(c.session.Open()) << row.name;
            // DELE 2 is not sent after the refusal of DELE 1, yet it still has its place in the
            // answer, as NoReply.
            EXPECT_EQ((std::vector<DeleteReply>{DeleteReply::Refused, DeleteReply::NoReply}),
                      c.session.Delete({1, 2}))
                << row.name;
            EXPECT_FALSE(c.session.Connected()) << row.name;
            EXPECT_EQ("-ERR busy", c.session.FailureReason()) << row.name;
            // Open starts afresh after a refusal; the caller has nothing to reset first.
            ASSERT_TRUE(c.session.Open()) << row.name;
            EXPECT_EQ(row.numbers, Numbers(c.session.Listing())) << row.name;
            EXPECT_EQ(row.hasIds, c.session.HasUniqueIds()) << row.name;
            // The old refusal does not reach into the new login: here QUIT goes out and is
            // confirmed.
            EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit()) << row.name;
        }
        EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
    }
}

TEST(Pop3Lifecycle, DestroyingAnOpenSessionClosesWithoutQuit) {
    // A DELE that went out is committed only by an explicit Quit.
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10"});
    // The script ends with the accepted DELE, so a QUIT sent by the destructor would appear in the
    // transcript, and would commit a deletion that nobody confirmed.
    peer.Client("DELE 1").Server("+OK");
    peer.Start();
    {
        Pop3Session session(AccountFor(peer.Port()));
        ASSERT_TRUE(session.Open());
        EXPECT_EQ(std::vector<DeleteReply>{DeleteReply::Accepted}, session.Delete({1}));
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Delete, ThreeDeletionsOfWhichTheLastIsRefusedAreNeverCommitted) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20", "3 30"});
    // Without pipelining each DELE waits for its answer, so the first two are accepted before the
    // third is refused.
    peer.Client("DELE 1").Server("+OK").Client("DELE 2").Server("+OK").Client("DELE 3").Server(
        "-ERR cannot");
    peer.Start(); // and no QUIT
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        EXPECT_EQ((std::vector<DeleteReply>{DeleteReply::Accepted, DeleteReply::Accepted,
                                            DeleteReply::Refused}),
                  c.session.Delete({1, 2, 3}));
        EXPECT_FALSE(c.session.Connected());
        // Holding QUIT back is what undoes the two accepted deletions: a POP3 server removes
        // marked messages only on QUIT, so the mailbox stays as it was.
        EXPECT_EQ(QuitOutcome::NotSent, c.session.Quit());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Retrieve, RetrieveUnstuffsAndKeepsEachLineEndAsSent) {
    ScriptPeer peer;
    Login(peer);
    Listing(peer, {"1 10", "2 20"});
    // A bare LF from a server that sends one stays a bare LF; a lone CR stays inside its line.
    peer.Client("RETR 1")
        .Server("+OK")
        .Server("Subject: x")
        .Server("")
        .Server("..dot")
        .Raw("lone\rCR\nbare LF\n...\r\n")
        .Server(".")
        .Client("TOP 2 0")
        .Server("+OK")
        .Server("Subject: y")
        .Server("")
        .Server(".")
        .Client("RETR 7")
        .Server("-ERR no such message");
    peer.Start(); // no QUIT: the refusal cleared Connected
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        std::vector<RetrievedMessage> got;
        // The flag true asks for the header alone and goes out as TOP with 0 body lines; false
        // goes out as RETR. Message 7 is not in the listing, but is asked for all the same.
        c.session.Retrieve({{1, false}, {2, true}, {7, false}},
                           [&got](RetrievedMessage&& m) { got.push_back(std::move(m)); });
        ASSERT_EQ(3u, got.size());
        EXPECT_TRUE(got[0].complete);
        // Line ends are compared octet for octet: CR LF and bare LF stand side by side as the
        // server sent them, and the closing dot is not part of the content.
        EXPECT_EQ("Subject: x\r\n\r\n.dot\r\nlone\rCR\nbare LF\n..\r\n", got[0].content);
        EXPECT_TRUE(got[1].complete);
        EXPECT_EQ("Subject: y\r\n\r\n", got[1].content);
        // A refused message is still handed over, marked incomplete and with the server's words,
        // so the caller gets one answer for each request.
        EXPECT_FALSE(got[2].complete);
        EXPECT_EQ("-ERR no such message", got[2].failure);
        EXPECT_FALSE(c.session.Connected());
        EXPECT_EQ(QuitOutcome::NotSent, c.session.Quit());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

// ---------------------------------------------------------------- pipelining

const std::vector<std::string> Pipelining = {"TOP", "UIDL", "PIPELINING"};

// The peer waits for UIDL before it answers LIST: a pipelining client asks both in one
// round trip, and still reads the listing and the ids each from its own reply.
TEST(Pop3Pipelining, ListingAndUniqueIdsInOneRoundTrip) {
    ScriptPeer peer;
    Login(peer, "+OK ready", Pipelining);
    // Login ended with LIST, so two commands are read in a row before any reply. A client that
    // waited for the listing before it sent UIDL would get stuck here and time out.
    peer.Client("UIDL")
        .Server("+OK 2 messages")
        .Server("1 10")
        .Server("2 20")
        .Server(".")
        .Server("+OK")
        .Server("1 id-one")
        .Server("2 id-two")
        .Server(".");
    peer.Client("QUIT").Server("+OK");
    peer.Start();
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open()) << c.session.FailureReason();
        EXPECT_TRUE(c.session.HasUniqueIds());
        // Both replies are multi-line and arrive back to back; a reader that ran past the first
        // dot would mix ids into the listing.
        EXPECT_EQ((std::vector<ListingEntry>{{1, 10, "id-one"}, {2, 20, "id-two"}}),
                  c.session.Listing());
        EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

TEST(Pop3Pipelining, CommandsGoOutTogetherAndRepliesAreReadInOrder) {
    // The peer waits for all three TOPs before it answers the first: only a pipelining
    // client gets through.
    ScriptPeer peer;
    Login(peer, "+OK ready", Pipelining);
    Listing(peer, {"1 10", "2 20", "3 30"});
    // Commands go out from the highest number down, as without pipelining, and the replies below
    // must be matched to them by order alone: nothing in a reply but the subject says which
    // message it is for.
    peer.Client("TOP 3 1").Client("TOP 2 1").Client("TOP 1 1");
    for (int n = 3; n >= 1; --n) {
        peer.Server("+OK").Server("Subject: s" + std::to_string(n)).Server(".");
    }
    // Deletions are sent together in the same way, but in the order the caller gave, 1 and then 3.
    peer.Client("DELE 1").Client("DELE 3").Server("+OK").Server("+OK");
    peer.Client("QUIT").Server("+OK");
    peer.Start();
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        EXPECT_TRUE(c.session.Pipelining());
        EXPECT_EQ((std::vector<std::string>{"1 whole [||s1]", "2 whole [||s2]", "3 whole [||s3]"}),
                  Shown(c.session.FetchHeaderSummaries({})));
        EXPECT_EQ((std::vector<DeleteReply>{DeleteReply::Accepted, DeleteReply::Accepted}),
                  c.session.Delete({1, 3}));
        EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit());
        EXPECT_EQ(
            (std::vector<std::string>{"CAPA", "USER ann", "PASS *****", "LIST", "UIDL", "TOP 3 1",
                                      "TOP 2 1", "TOP 1 1", "DELE 1", "DELE 3", "QUIT"}),
            c.trace.Of(TraceKind::CommandSent));
    }
    // The peer records the commands as it reads them, so the transcript keeps the order.
    std::string transcript = peer.TranscriptText();
    EXPECT_EQ(peer.ExpectedText(), transcript);
}

// The same mailbox with and without PIPELINING in CAPA (and with it, but turned off in the
// account): the same commands in the same order, the same summaries, the same result; and
// never more than the window outstanding, over more than two windows of TOP, RETR and DELE.
TEST(Pop3Pipelining, SameTranscriptWithAndWithoutPipelining) {
    // The count is 88 past two full windows, so the session must refill its window more than once
    // and finish on a number that is not simply twice its size.
    const int count = static_cast<int>(2 * Pop3Session::PipelineWindow) + 88;
    struct Row {
        const char* name;
        bool offered;
        bool allowed;
        bool pipelined;
    };
    const std::vector<Row> rows = {
        {"not offered", false, true, false},
        {"offered", true, true, true},
        {"offered but turned off", true, false, false},
    };
    std::vector<std::string> firstCommands;
    std::vector<std::string> firstSummaries;
    for (const Row& row : rows) {
        ScriptPeer peer;
        // CAPA succeeds in each row. The first merely leaves PIPELINING out of the list, so that
        // the word itself is what makes the difference.
        Login(peer, "+OK ready",
              row.offered ? std::optional<std::vector<std::string>>(Pipelining)
                          : std::optional<std::vector<std::string>>(
                                std::vector<std::string>{"TOP", "UIDL"}));
        std::vector<std::string> lines;
        for (int n = 1; n <= count; ++n) {
            lines.push_back(std::to_string(n) + " " + std::to_string(n * 10));
        }
        Listing(peer, lines);
        for (int n = count; n >= 1; --n) {
            peer.Client("TOP " + std::to_string(n) + " 1")
                .Server("+OK")
                .Server("From: f" + std::to_string(n))
                .Server(".");
        }
        for (int n = 1; n <= count; ++n) {
            // The body line is sent as "..body" and must arrive as ".body", which shows that
            // unstuffing also works for replies that follow each other closely.
            peer.Client("RETR " + std::to_string(n))
                .Raw("+OK\r\nFrom: f" + std::to_string(n) + "\r\n\r\n..body " + std::to_string(n) +
                     "\r\n.\r\n");
        }
        for (int n = 1; n <= count; ++n) {
            peer.Client("DELE " + std::to_string(n)).Server("+OK");
        }
        peer.Client("QUIT").Server("+OK");
        peer.Start();
        std::vector<std::string> commands;
        std::vector<std::string> summaries;
        {
            Pop3Account account = AccountFor(peer.Port());
            account.allowPipelining = row.allowed;
            Client c(account);
            ASSERT_TRUE(c.session.Open()) << row.name;
            EXPECT_EQ(row.pipelined, c.session.Pipelining()) << row.name;
            const std::vector<HeaderSummary> read = c.session.FetchHeaderSummaries({});
            summaries = Shown(read);
            // More than two windows of RETR: each message whole, in order, its header the one
            // its TOP gave.
            std::vector<RetrieveRequest> all;
            for (int n = 1; n <= count; ++n) {
                all.push_back({n, false});
            }
            // Counts the deliveries and gives the number expected next, so a message that is
            // dropped, doubled or out of order fails at once.
            int next = 1;
            c.session.Retrieve(all, [&](RetrievedMessage&& m) {
                EXPECT_EQ(m.number, next) << row.name;
                EXPECT_TRUE(m.complete) << row.name << ": " << m.failure;
                EXPECT_EQ(m.content, "From: f" + std::to_string(next) + "\r\n\r\n.body " +
                                         std::to_string(next) + "\r\n")
                    << row.name;
                // Guards the index used below. ASSERT inside a lambda leaves the lambda alone, so
                // the test itself goes on.
                ASSERT_EQ(read.size(), static_cast<std::size_t>(count));
                // The digest made from RETR must equal the one made from TOP, or a header could
                // not be recognised again when the full message is fetched.
                EXPECT_EQ(m.headerDigest, read[static_cast<std::size_t>(next - 1)].headerDigest)
                    << row.name << ": message " << next;
                ++next;
            });
            // One past the count means that each message was delivered; without this, a callback
            // that never ran would pass.
            EXPECT_EQ(next, count + 1) << row.name;
            std::vector<std::int32_t> every;
            for (int n = 1; n <= count; ++n) {
                every.push_back(n);
            }
            const auto replies = c.session.Delete(every);
            EXPECT_EQ(std::vector<DeleteReply>(every.size(), DeleteReply::Accepted), replies)
                << row.name;
            EXPECT_EQ(QuitOutcome::Confirmed, c.session.Quit()) << row.name;
            commands = c.trace.Of(TraceKind::CommandSent);
            // The greeting is a reply to no command, so the count begins at 1. The greeting takes
            // it to 0, CAPA lifts it to 1, and its reply lowers it again.
            std::size_t outstanding = 1; // the greeting
            std::size_t most = 0;
            for (const auto& [text, kind] : c.trace.entries) {
                if (kind == TraceKind::CommandSent) {
                    // Raised before it is compared, so the highest value includes the command just
                    // sent. Without pipelining it must stay at 1 throughout.
                    most = std::max(most, ++outstanding);
                } else if (kind == TraceKind::ReplyReceived) {
                    --outstanding;
                }
            }
            EXPECT_LE(most, row.pipelined ? Pop3Session::PipelineWindow : 1u) << row.name;
            // The upper limit alone would also be met by a client that never pipelines. More than
            // half a window proves that commands really went out together.
            EXPECT_GT(most, row.pipelined ? Pop3Session::PipelineWindow / 2 : 0u) << row.name;
        }
        EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
        // The first row, without pipelining, sets the standard, and the other two are compared
        // with it. The commands of a run are never empty, as a login is among them.
        if (firstCommands.empty()) {
            firstCommands = commands;
            firstSummaries = summaries;
        } else {
            EXPECT_EQ(firstCommands, commands) << row.name;
            EXPECT_EQ(firstSummaries, summaries) << row.name;
        }
    }
}

// A refusal, a drop and a stray line inside a window end as they do for the same reply
// sent alone.
TEST(Pop3Pipelining, FaultsInsideAWindow) {
    struct Row {
        const char* name;
        std::function<void(ScriptPeer&)> replies; // after the five TOPs were read
        std::vector<std::string> summaries;
        std::string error;
    };
    const std::vector<Row> rows = {
        {"refusal: the rest are read, no QUIT",
         [](ScriptPeer& p) {
             p.Server("+OK").Server("From: m5").Server(".");
             // Message 4 is refused while the replies for 3, 2 and 1 are already on their way.
             // They must still be read and used.
             p.Server("-ERR no TOP here");
             for (int n = 3; n >= 1; --n) {
                 p.Server("+OK").Server("From: m" + std::to_string(n)).Server(".");
             }
         },
         {"1 whole [m1||<no subject>]", "2 whole [m2||<no subject>]", "3 whole [m3||<no subject>]",
          "4 part [||4]", "5 whole [m5||<no subject>]"},
         ""},
        {"drop: the rest are not whole",
         [](ScriptPeer& p) {
             // The +OK for message 4 arrived and its From line did not end, so it shows "<no
             // subject>", while 3, 2 and 1 got no reply and show their numbers.
             p.Server("+OK").Server("From: m5").Server(".").Server("+OK").Raw("From: m");
             p.HangUp();
         },
         {"1 part [||1]", "2 part [||2]", "3 part [||3]", "4 part [||<no subject>]",
          "5 whole [m5||<no subject>]"},
         ""},
        {"stray line: out of step, the session ends at once",
         [](ScriptPeer& p) {
             // The peer still answers the rest, but the session must not read on: once a line does
             // not fit, no later reply can be matched to its command with certainty.
             p.Server("+OK").Server("From: m5").Server(".").Server("stray");
             for (int n = 4; n >= 1; --n) {
                 p.Server("+OK").Server(".");
             }
         },
         {},
         "\"stray\" is neither +OK nor -ERR"},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        Login(peer, "+OK ready", Pipelining);
        Listing(peer, {"1 10", "2 20", "3 30", "4 40", "5 50"});
        for (int n = 5; n >= 1; --n) {
            peer.Client("TOP " + std::to_string(n) + " 1");
        }
        row.replies(peer);
        peer.Start();
        {
            Client c(peer.Port());
            ASSERT_TRUE(c.session.Open()) << row.name;
            ASSERT_TRUE(c.session.Pipelining()) << row.name;
            try {
                // If the fetch throws, this comparison is not made, so the row with the stray line
                // can leave its summaries empty.
                EXPECT_EQ(row.summaries, Shown(c.session.FetchHeaderSummaries({}))) << row.name;
                // Reached when no exception came, which is right for the rows that expect none and
                // a failure for the one that names an error.
                EXPECT_TRUE(row.error.empty()) << row.name << ": no exception";
            } catch (const ProtocolError& e) {
                EXPECT_NE(std::string::npos, std::string(e.what()).find(row.error))
                    << row.name << ": " << e.what();
            }
            EXPECT_FALSE(c.session.Connected()) << row.name;
            EXPECT_EQ(QuitOutcome::NotSent, c.session.Quit()) << row.name;
        }
        EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
    }
}

TEST(Pop3Pipelining, RefusedDeleInsideAWindowStopsFurtherDeletions) {
    ScriptPeer peer;
    Login(peer, "+OK ready", Pipelining);
    Listing(peer, {"1 10", "2 20", "3 30"});
    // All three commands are out before the first answer is read, so the refusal of DELE 2 comes
    // too late to keep DELE 3 back.
    peer.Client("DELE 1").Client("DELE 2").Client("DELE 3");
    peer.Server("+OK").Server("-ERR cannot").Server("+OK");
    peer.Start(); // no QUIT
    {
        Client c(peer.Port());
        ASSERT_TRUE(c.session.Open());
        // The server said +OK to DELE 3, but after a refusal the session reports NoReply for what
        // follows, the same answer as without pipelining. As no QUIT goes out, that mark is not
        // committed.
        EXPECT_EQ((std::vector<DeleteReply>{DeleteReply::Accepted, DeleteReply::Refused,
                                            DeleteReply::NoReply}),
                  c.session.Delete({1, 2, 3}));
        EXPECT_FALSE(c.session.Connected());
        EXPECT_EQ(QuitOutcome::NotSent, c.session.Quit());
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

} // namespace
