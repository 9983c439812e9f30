// The IMAP session against a scripted peer, for what a real server will not do: BYE at odd
// moments, unknown tags, literals that lie about their length, refused moves, a folder
// replaced or shrunk under the session, servers without MOVE or UIDPLUS. Each case compares
// the whole transcript of the wire, so it shows exactly what was moved, copied, flagged or
// expunged.
#include "fixtures/imap_script.h"
#include "fixtures/script_peer.h"
#include "fixtures/trace_log.h"
#include "mail/imap_session.h"
#include "mail/mail_errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace imap_script;
using Outcome = ImapActionOutcome;

// The peer listens on loopback without TLS, so the wire is plain text that a script can spell out
// line by line. The five second receive limit turns a peer that waits for something else into a
// failed case instead of a hang. Callers may change single fields of the returned account before
// they build a session, as the login rows do with password and security.
ImapAccount AccountFor(std::uint16_t port) {
    ImapAccount account;
    account.server = "127.0.0.1:" + std::to_string(port);
    account.security = Security::None;
    account.userId = User;
    account.password = Password;
    account.receiveTimeoutMs = 5000;
    return account;
}

using Client = TracedSession<ImapSession>;

// Each header block ends with its blank line, so it counts as whole, and has no To: line, so the
// list text is expected empty unless another message carries something into it.
const std::string HeaderOne = "From: Ann <ann@example.com>\r\nSubject: one\r\n\r\n";
const std::string HeaderTwo = "From: Bea <bea@example.com>\r\nSubject: two\r\n\r\n";
const std::string HeaderThree = "From: Carl <carl@example.com>\r\nSubject: three\r\n\r\n";

std::vector<std::string> Judged(const std::vector<ImapMessage>& messages) {
    std::vector<std::string> out;
    out.reserve(messages.size());
    for (const ImapMessage& m : messages) {
        out.push_back(std::to_string(m.uid) + " #" + std::to_string(m.summary.number) + " " +
                      (m.summary.headerWhole ? "whole " : "part ") + "[" +
                      ScriptPeer::Escape(m.summary.literal.fromText) + "|" +
                      ScriptPeer::Escape(m.summary.literal.listText) + "|" +
                      ScriptPeer::Escape(m.summary.literal.subjectText) + "]");
    }
    return out;
}

// Runs one whole session without faults: login, select, fetch, move, logout. Tags count up by one
// per command, a1 for the login to a5 for the logout, so a command too many or too few shifts
// every later tag and breaks the comparison. The session is destroyed before the two texts are
// compared.
TEST(ImapSession, WholeSessionOnTheWire) {
    ScriptPeer peer;
    Login(peer);
    OpenFolder(peer, "a2", 3, 77, 13);
    peer.Client(FetchCommand("a3", 1));
    // The last message's To: runs into its body line, and the literal rules carry that into
    // the message read after it, as a POP3 pass (last to first) does.
    FetchResponse(peer, 1, 10, HeaderOne, "hello\r\n");
    FetchResponse(peer, 2, 11, " continued@example.com\r\n" + HeaderTwo, "");
    FetchResponse(peer, 3, 12, "From: Carl <carl@example.com>\r\nTo: list@example.com\r\n\r\n",
                  "first body line\r\nsecond");
    peer.Server("* 3 FETCH (FLAGS (\\Seen))") // someone else's flag change: not a message
        .Server("a3 OK Fetch completed.")
        .Client("a4 UID MOVE 10,12 \"Junk\"")
        .Server("* OK [COPYUID 5 10,12 1:2] Moved")
        .Server("* 3 EXPUNGE")
        .Server("* 1 EXPUNGE")
        .Server("a4 OK Move completed.");
    Logout(peer, "a5");
    peer.Start();
    {
        Client c(AccountFor(peer.Port()));
        ASSERT_TRUE(c.session.Open()) << c.session.FailureReason();
        EXPECT_TRUE(c.session.HasCapability("MOVE"));
        ASSERT_TRUE(c.session.OpenFolder("INBOX", false)) << c.session.FailureReason();
        EXPECT_EQ(77u, c.session.Folder().uidValidity);
        EXPECT_EQ(13u, c.session.Folder().uidNext);
        EXPECT_EQ(3u, c.session.Folder().exists);
        EXPECT_FALSE(c.session.Folder().readOnly);
        const auto messages = c.session.FetchHeaderSummaries(1);
        EXPECT_EQ((std::vector<std::string>{
                      "10 #1 whole [Ann <ann@example.com>||one]",
                      "11 #2 whole [Bea <bea@example.com>|continued@example.com|two]",
                      "12 #3 whole [Carl <carl@example.com>|list@example.com  first body "
                      "line|<no subject>]"}),
                  Judged(messages));
        // This must be an ASSERT, since the next lines index into the vector and would read past
        // its end if messages were missing.
        ASSERT_EQ(3u, messages.size());
        EXPECT_EQ("11", messages[1].summary.uniqueId);
        EXPECT_EQ("", messages[0].summary.decoded.listText);
        EXPECT_EQ((std::vector<Outcome>{Outcome::Moved, Outcome::Moved}),
                  c.session.Move(77, {10, 12}, "Junk"));
        // EXPUNGE gives sequence numbers, not UIDs, and each one counts after the removals before
        // it: 3 takes out UID 12, then 1 takes out UID 10. The count therefore falls from 3 to 1
        // without a new EXISTS.
        EXPECT_EQ(1u, c.session.Folder().exists);
        c.session.Logout();
        EXPECT_FALSE(c.session.Connected());
        EXPECT_EQ("", c.session.FailureReason());
        EXPECT_FALSE(c.trace.Mentions(Password));
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

// One scripted session: log in, open INBOX for writing, fetch from firstUid, act on the
// named UIDs (when still connected), log out.
struct Played {
    // Filled only when the fetch returns. If it throws, the list stays empty even when messages
    // had already arrived, which is why the rows with an error expect {} here.
    std::vector<std::string> judged;
    // One outcome per UID asked for, in the order of the request.
    std::vector<Outcome> outcomes;
    std::string error; // the exception's type and text, if any
    // The session's own account of what went wrong, read at the very end. It can be set without
    // any exception, for example after a refused command.
    std::string failure;
};

enum class Action { Move, Delete };

// The peer has to be fully scripted before this call, because it starts the peer first. The
// session is declared outside the try block so that its failure reason can still be read after an
// exception.
Played Play(ScriptPeer& peer, std::uint32_t firstUid, const std::vector<std::uint32_t>& act,
            Action action = Action::Move, int receiveTimeoutMs = 5000) {
    peer.Start();
    Played out;
    ImapAccount account = AccountFor(peer.Port());
    account.receiveTimeoutMs = receiveTimeoutMs;
    ImapSession session(account);
    try {
        if (session.Open() && session.OpenFolder("INBOX", false)) {
            out.judged = Judged(session.FetchHeaderSummaries(firstUid));
            // Called even if the connection ended during the fetch, so that a row can check that
            // such a session answers Kept. The UIDVALIDITY is read only now, after the fetch, so
            // in the replaced-folder row the session itself has to notice the change; the caller's
            // number is no older than the session's own.
            out.outcomes = action == Action::Move
                               ? session.Move(session.Folder().uidValidity, act, "Junk")
                               : session.Delete(session.Folder().uidValidity, act);
            session.Logout();
        }
    } catch (const ProtocolError& e) {
        out.error = std::string("ProtocolError: ") + e.what();
    } catch (const SessionTimeout& e) {
        out.error = std::string("SessionTimeout: ") + e.what();
    } catch (const MailError& e) {
        // MailError comes last, so it labels only what the two more specific handlers above let
        // through.
        out.error = std::string("MailError: ") + e.what();
    }
    out.failure = session.FailureReason();
    return out;
}

// What Judged makes of HeaderOne and HeaderTwo when UID and message number are equal, as
// TwoMessages sends them.
const std::string JudgedOne = "1 #1 whole [Ann <ann@example.com>||one]";
const std::string JudgedTwo = "2 #2 whole [Bea <bea@example.com>||two]";

struct Row {
    const char* name;
    // Decides which commands the session may use: UID MOVE, or copy and flag, with or without UID
    // EXPUNGE.
    std::string capabilities;
    std::uint32_t firstUid;
    // The dialogue after the fetch command (tag a3) went out.
    std::function<void(ScriptPeer&)> script;
    // The UIDs handed to Move or Delete. An empty list must send nothing, so the logout then
    // follows directly as a4.
    std::vector<std::uint32_t> act;
    Action action;
    std::vector<std::string> judged;
    std::vector<Outcome> outcomes;
    std::string errorHas;   // "" for none
    std::string failureHas; // "" for none
};

// Leaves out the tagged a3 answer, because the rows differ in what they put between the messages
// and that answer, or in its place.
void TwoMessages(ScriptPeer& peer) {
    FetchResponse(peer, 1, 1, HeaderOne);
    FetchResponse(peer, 2, 2, HeaderTwo);
}

// Each row shares the login, the select and the fetch command, and then scripts its own trouble.
// The rows tell apart three stages: a fault before any action command went out leaves messages
// Kept, one after it leaves them Unconfirmed, and a breach of the protocol throws, so no action is
// tried at all.
TEST(ImapSession, FaultsNeverReachAnotherMessage) {
    const std::string caps = FullCapabilities;
    const Row rows[] = {
        {"move refused with NO: both stay",
         caps,
         1,
         [](ScriptPeer& p) {
             TwoMessages(p);
             // Two adjacent UIDs go out as the range 1:2. The tagged NO settles the matter for
             // both, so they are Kept and not Unconfirmed, and the session is still good for a
             // LOGOUT.
             p.Server("a3 OK done")
                 .Client("a4 UID MOVE 1:2 \"Junk\"")
                 .Server("a4 NO [TRYCREATE] no");
             Logout(p, "a5");
         },
         {1, 2},
         Action::Move,
         {JudgedOne, JudgedTwo},
         {Outcome::Kept, Outcome::Kept},
         "",
         "refused to move"},
        {"move answered BAD: it stays",
         caps,
         1,
         [](ScriptPeer& p) {
             TwoMessages(p);
             p.Server("a3 OK done").Client("a4 UID MOVE 2 \"Junk\"").Server("a4 BAD what?");
             Logout(p, "a5");
         },
         {2},
         Action::Move,
         {JudgedOne, JudgedTwo},
         {Outcome::Kept},
         "",
         "refused to move"},
        {"connection lost after MOVE went out: unconfirmed",
         caps,
         1,
         [](ScriptPeer& p) {
             TwoMessages(p);
             // The command is out but its answer never comes, so the server may or may not have
             // moved the message. Kept would be a claim nobody can back, hence Unconfirmed.
             p.Server("a3 OK done").Client("a4 UID MOVE 1 \"Junk\"").HangUp();
         },
         {1},
         Action::Move,
         {JudgedOne, JudgedTwo},
         {Outcome::Unconfirmed},
         "",
         "closed"},
        {"BYE in the middle of the fetch: nothing acted on",
         caps,
         1,
         [](ScriptPeer& p) {
             // A BYE is no exception: the message read before it stays in the judged list and the
             // reason goes to the failure text. The script has no a4 line, so a move sent after
             // the BYE would show up in the transcript.
             FetchResponse(p, 1, 1, HeaderOne);
             p.Server("* BYE server shutting down").CloseOutput();
         },
         {1},
         Action::Move,
         {JudgedOne},
         {Outcome::Kept},
         "",
         "ended the session: server shutting"},
        {"BYE instead of the move's answer: unconfirmed",
         caps,
         1,
         [](ScriptPeer& p) {
             // Same BYE as in the fetch row, but now the move is already on the wire, so the
             // outcome changes from Kept to Unconfirmed.
             TwoMessages(p);
             p.Server("a3 OK done")
                 .Client("a4 UID MOVE 1 \"Junk\"")
                 .Server("* BYE going")
                 .CloseOutput();
         },
         {1},
         Action::Move,
         {JudgedOne, JudgedTwo},
         {Outcome::Unconfirmed},
         "",
         "ended the session"},
        {"unknown tag: the session ends, no move",
         caps,
         1,
         [](ScriptPeer& p) {
             // Only a3 is outstanding, so a9 answers nothing the session sent. Both messages
             // arrived intact, yet the judged list is empty because the fetch throws.
             TwoMessages(p);
             p.Server("a9 OK done");
         },
         {1},
         Action::Move,
         {},
         {},
         "ProtocolError: The server answered with the tag \"a9\"",
         ""},
        {"literal longer than announced: the session ends, no move",
         caps,
         1,
         [](ScriptPeer& p) {
             p.Server("* 1 FETCH (UID 1 RFC822.SIZE 40 BODY[HEADER] {10}")
                 .Raw("From: Ann <ann@example.com>\r\n\r\n BODY[TEXT]<0> {0}\r\n)\r\n")
                 .Server("a3 OK done");
         },
         {1},
         Action::Move,
         {},
         {},
         "ProtocolError",
         ""},
        {"literal past the cap: refused before it is read",
         caps,
         1,
         [](ScriptPeer& p) { p.Server("* 1 FETCH (UID 1 BODY[HEADER] {99999999}"); },
         {1},
         Action::Move,
         {},
         {},
         "ProtocolError: The server announced 99999999 octets",
         ""},
        {"more body octets than asked for",
         caps,
         1,
         [](ScriptPeer& p) { FetchResponse(p, 1, 1, HeaderOne, std::string(2000, 'x')); },
         {1},
         Action::Move,
         {},
         {},
         "ProtocolError: The server sent 2000 octets of the body",
         ""},
        {"the same UID twice",
         caps,
         1,
         [](ScriptPeer& p) {
             // Two sequence numbers claim UID 1 with different headers. A later move by UID could
             // not say which of them was judged, so the fetch fails as a whole.
             FetchResponse(p, 1, 1, HeaderOne);
             FetchResponse(p, 2, 1, HeaderTwo);
         },
         {1},
         Action::Move,
         {},
         {},
         "ProtocolError: The server sent UID 1 twice",
         ""},
        {"a message's items spread over several responses, as servers may",
         caps,
         1,
         [](ScriptPeer& p) {
             // The parts of message 1 arrive in three responses, with message 2 in between, and
             // have to be put together again. The header ends in To:, so the 15 octets of "first
             // body line" show up in the list text only if the late body part reached the right
             // message.
             const std::string header =
                 "From: Carl <carl@example.com>\r\nTo: list@example.com\r\n\r\n";
             p.Server("* 1 FETCH (UID 1 RFC822.SIZE 70)")
                 .Server("* 1 FETCH (UID 1 BODY[HEADER] {" + std::to_string(header.size()) + "}")
                 .Raw(header + ")\r\n")
                 .Server("* 2 FETCH (UID 2 BODY[HEADER] {" + std::to_string(HeaderTwo.size()) + "}")
                 .Raw(HeaderTwo + ")\r\n")
                 .Server("* 1 FETCH (UID 1 BODY[TEXT]<0> {15}")
                 .Raw("first body line)\r\n")
                 .Server("a3 OK done");
             Logout(p, "a4");
         },
         {},
         Action::Move,
         {"1 #1 whole [Carl <carl@example.com>|list@example.com  first body line|<no subject>]",
          JudgedTwo},
         {},
         "",
         ""},
        {"a continuation request nobody asked for",
         caps,
         1,
         [](ScriptPeer& p) { p.Server("+ go on"); },
         {1},
         Action::Move,
         {},
         {},
         "ProtocolError: The server asked for more",
         ""},
        {"silence after the fetch: time-out, no move",
         caps,
         1,
         [](ScriptPeer& p) { FetchResponse(p, 1, 1, HeaderOne); },
         {1},
         Action::Move,
         {},
         {},
         "SessionTimeout",
         ""},
        {"another client expunges: the move still names the judged UIDs",
         caps,
         1,
         [](ScriptPeer& p) {
             // After the first EXPUNGE, UID 2 has become message 1, though it was judged as #2.
             // The move names UID 2, and the server's second "* 1 EXPUNGE" is that same message
             // leaving under its new number.
             TwoMessages(p);
             p.Server("* 1 EXPUNGE")
                 .Server("a3 OK done")
                 .Client("a4 UID MOVE 2 \"Junk\"")
                 .Server("* 1 EXPUNGE")
                 .Server("a4 OK moved");
             Logout(p, "a5");
         },
         {2},
         Action::Move,
         {JudgedOne, JudgedTwo},
         {Outcome::Moved},
         "",
         ""},
        {"the folder is replaced (new UIDVALIDITY): nothing goes out",
         caps,
         1,
         [](ScriptPeer& p) {
             // The folder was opened with UIDVALIDITY 77. Once the server reports 999, UIDs 1 and
             // 2 may belong to quite different messages, so both stay and the next command is
             // already the LOGOUT.
             TwoMessages(p);
             p.Server("* OK [UIDVALIDITY 999] folder recreated").Server("a3 OK done");
             Logout(p, "a4");
         },
         {1, 2},
         Action::Move,
         {JudgedOne, JudgedTwo},
         {Outcome::Kept, Outcome::Kept},
         "",
         "another UIDVALIDITY"},
        {"n:* names a message below n: nothing judged, nothing sent",
         caps,
         5,
         [](ScriptPeer& p) {
             // In IMAP a range has no direction and * is the highest UID present. With UID 4 as
             // the highest, 5:* means 4:5 and returns UID 4 although it lies below the start. The
             // session has to drop it, or an old message would be judged again.
             FetchResponse(p, 2, 4, HeaderTwo);
             p.Server("a3 OK done");
             Logout(p, "a4");
         },
         {},
         Action::Move,
         {},
         {},
         "",
         ""},
        {"fetch refused: the messages read so far stand",
         caps,
         1,
         [](ScriptPeer& p) {
             // A NO to the fetch is not fatal. Message 1 came complete and may still be moved, and
             // the failure text about the headers outlasts the move that succeeds after it.
             FetchResponse(p, 1, 1, HeaderOne);
             p.Server("a3 NO some messages vanished")
                 .Client("a4 UID MOVE 1 \"Junk\"")
                 .Server("a4 OK");
             Logout(p, "a5");
         },
         {1},
         Action::Move,
         {JudgedOne},
         {Outcome::Moved},
         "",
         "refused to give the headers"},
        {"a header the server does not give (NIL)",
         caps,
         1,
         [](ScriptPeer& p) {
             // Without a header the message is listed as "part" and gets "1" as its subject, not
             // the "<no subject>" of a whole header that lacks the field. UID and number are both
             // 1 here, so this row does not show which of them is used.
             p.Server("* 1 FETCH (UID 1 RFC822.SIZE 10 BODY[HEADER] NIL BODY[TEXT]<0> NIL)")
                 .Server("a3 OK done");
             Logout(p, "a4");
         },
         {},
         Action::Move,
         {"1 #1 part [||1]"},
         {},
         "",
         ""},
        {"no MOVE, UIDPLUS: copy, flag, expunge by UID",
         "IMAP4rev1 UIDPLUS",
         1,
         [](ScriptPeer& p) {
             TwoMessages(p);
             // The order protects the mail: each step waits for the OK of the one before, so the
             // original is flagged only once the copy exists, and is expunged only once it is
             // flagged. UID EXPUNGE limits the removal to UID 2, whatever else in the folder
             // carries the flag.
             p.Server("a3 OK done")
                 .Client("a4 UID COPY 2 \"Junk\"")
                 .Server("a4 OK [COPYUID 77 2 9] copied")
                 .Client("a5 UID STORE 2 +FLAGS.SILENT (\\Deleted)")
                 .Server("a5 OK stored")
                 .Client("a6 UID EXPUNGE 2")
                 .Server("* 2 EXPUNGE")
                 .Server("a6 OK expunged");
             Logout(p, "a7");
         },
         {2},
         Action::Move,
         {JudgedOne, JudgedTwo},
         {Outcome::Moved},
         "",
         ""},
        {"neither MOVE nor UIDPLUS: copy and flag, never EXPUNGE or CLOSE",
         "IMAP4rev1",
         1,
         [](ScriptPeer& p) {
             TwoMessages(p);
             // A plain EXPUNGE or CLOSE removes everything flagged \Deleted, including what
             // another client flagged. Without UID EXPUNGE the session therefore stops after the
             // flag and reports CopiedAndFlagged.
             p.Server("a3 OK done")
                 .Client("a4 UID COPY 1:2 \"Junk\"")
                 .Server("a4 OK copied")
                 .Client("a5 UID STORE 1:2 +FLAGS.SILENT (\\Deleted)")
                 .Server("a5 OK stored");
             Logout(p, "a6");
         },
         {1, 2},
         Action::Move,
         {JudgedOne, JudgedTwo},
         {Outcome::CopiedAndFlagged, Outcome::CopiedAndFlagged},
         "",
         ""},
        {"copy refused: no flag goes out",
         "IMAP4rev1 UIDPLUS",
         1,
         [](ScriptPeer& p) {
             TwoMessages(p);
             // Flagging now would mark the only copy for deletion, so the session stops at the
             // refusal.
             p.Server("a3 OK done").Client("a4 UID COPY 1 \"Junk\"").Server("a4 NO over quota");
             Logout(p, "a5");
         },
         {1},
         Action::Move,
         {JudgedOne, JudgedTwo},
         {Outcome::Kept},
         "",
         "over quota"},
        {"flag refused after the copy: in both folders, no expunge",
         "IMAP4rev1 UIDPLUS",
         1,
         [](ScriptPeer& p) {
             TwoMessages(p);
             // The copy cannot be taken back, so the outcome is Copied, which tells the caller
             // that the message now exists twice.
             p.Server("a3 OK done")
                 .Client("a4 UID COPY 1 \"Junk\"")
                 .Server("a4 OK copied")
                 .Client("a5 UID STORE 1 +FLAGS.SILENT (\\Deleted)")
                 .Server("a5 NO read-only after all");
             Logout(p, "a6");
         },
         {1},
         Action::Move,
         {JudgedOne, JudgedTwo},
         {Outcome::Copied},
         "",
         "refused to flag"},
        {"delete with UIDPLUS: flag and expunge exactly it",
         caps,
         1,
         [](ScriptPeer& p) {
             TwoMessages(p);
             // MOVE is offered as well but plays no part in a delete, which has no target folder.
             p.Server("a3 OK done")
                 .Client("a4 UID STORE 2 +FLAGS.SILENT (\\Deleted)")
                 .Server("a4 OK")
                 .Client("a5 UID EXPUNGE 2")
                 .Server("a5 OK");
             Logout(p, "a6");
         },
         {2},
         Action::Delete,
         {JudgedOne, JudgedTwo},
         {Outcome::Deleted},
         "",
         ""},
        {"delete without UIDPLUS: flag only",
         "IMAP4rev1 MOVE",
         1,
         [](ScriptPeer& p) {
             TwoMessages(p);
             // MOVE alone gives no way to expunge a single UID, so the delete ends with the flag.
             p.Server("a3 OK done")
                 .Client("a4 UID STORE 1 +FLAGS.SILENT (\\Deleted)")
                 .Server("a4 OK");
             Logout(p, "a5");
         },
         {1},
         Action::Delete,
         {JudgedOne, JudgedTwo},
         {Outcome::Flagged},
         "",
         ""},
    };
    for (const Row& row : rows) {
        ScriptPeer peer;
        Login(peer, row.capabilities);
        // Two messages, UIDVALIDITY 77 and next UID 3, the same for each row whatever its script
        // then sends.
        OpenFolder(peer, "a2", 2, 77, 3);
        peer.Client(FetchCommand("a3", row.firstUid));
        row.script(peer);
        // The silent row has to sit out the whole receive limit, so it gets 300 ms; the others
        // keep 5000 ms to stay clear of slow machines.
        const bool timesOut = row.errorHas == "SessionTimeout";
        const Played played = Play(peer, row.firstUid, row.act, row.action, timesOut ? 300 : 5000);
        EXPECT_EQ(row.judged, played.judged) << row.name;
        EXPECT_EQ(row.outcomes, played.outcomes) << row.name;
        if (row.errorHas.empty()) {
            EXPECT_EQ("", played.error) << row.name;
        } else {
            EXPECT_NE(std::string::npos, played.error.find(row.errorHas))
                << row.name << ": " << played.error;
        }
        // An empty failureHas leaves the failure text unchecked, while an empty errorHas above
        // insists that nothing was thrown.
        if (!row.failureHas.empty()) {
            EXPECT_NE(std::string::npos, played.failure.find(row.failureHas))
                << row.name << ": " << played.failure;
        }
        // This finds what the outcomes cannot show, such as a stray EXPUNGE beside correct
        // results.
        EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
    }
}

// Checks how a list of UIDs becomes command text: sorted, without duplicates, runs written as
// ranges, and split over several commands when the set grows too long. Outcomes must still come
// back per UID in the caller's order, also when one of the commands is refused.
TEST(ImapSession, UidSetsNameOnlyTheGivenUidsAndStayShort) {
    std::vector<std::uint32_t> many;
    for (std::uint32_t uid = 1; uid <= 4000; uid += 2) {
        many.push_back(uid); // no two adjacent: no range may cover the even ones
    }
    std::string firstSet;
    std::string secondSet;
    // Rebuilds the expected split: a UID joins the first set while the set, a comma and its digits
    // fit the limit, and everything after goes to the second. All 2000 UIDs joined take 9444
    // characters, so two sets suffice only if the limit is at least about half of that; a smaller
    // one would need a third command here.
    for (std::uint32_t uid = 1; uid <= 4000; uid += 2) {
        std::string& set =
            firstSet.size() + 1 + std::to_string(uid).size() <= ImapSession::MaxUidSetLength &&
                    secondSet.empty()
                ? firstSet
                : secondSet;
        set += (set.empty() ? "" : ",") + std::to_string(uid);
    }
    ScriptPeer peer;
    Login(peer);
    OpenFolder(peer, "a2", 1, 5, 8000);
    // The request {8, 1, 3, 2, 5, 7, 3} sorts to 1, 2, 3, 5, 7, 8 and so becomes 1:3,5,7:8. The
    // repeated 3 is sent once but still gets its own outcome, hence seven results below.
    peer.Client("a3 UID MOVE 1:3,5,7:8 \"Junk\"")
        .Server("a3 OK")
        .Client("a4 UID MOVE " + firstSet + " \"Junk\"")
        .Server("a4 OK")
        .Client("a5 UID MOVE " + secondSet + " \"Junk\"")
        .Server("a5 NO later");
    Logout(peer, "a6");
    peer.Start();
    {
        ImapSession session(AccountFor(peer.Port()));
        ASSERT_TRUE(session.Open());
        ASSERT_TRUE(session.OpenFolder("INBOX", false));
        EXPECT_EQ(std::vector<Outcome>(7, Outcome::Moved),
                  session.Move(5, {8, 1, 3, 2, 5, 7, 3}, "Junk"));
        const std::vector<Outcome> outcomes = session.Move(5, many, "Junk");
        ASSERT_EQ(many.size(), outcomes.size());
        // A set without ranges holds one UID more than it has commas. As the list is ascending,
        // the first inFirst entries are exactly those of the accepted command, and the rest belong
        // to the refused one.
        const std::size_t inFirst =
            static_cast<std::size_t>(std::count(firstSet.begin(), firstSet.end(), ',') + 1);
        for (std::size_t i = 0; i < many.size(); ++i) {
            EXPECT_EQ(i < inFirst ? Outcome::Moved : Outcome::Kept, outcomes[i]) << many[i];
        }
        session.Logout();
    }
    EXPECT_LE(firstSet.size(), ImapSession::MaxUidSetLength);
    // Guards the test itself: with a limit raised to 9444 or more everything would fit one set and
    // no split would be tested.
    EXPECT_FALSE(secondSet.empty());
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

// These rows script the dialogue from the greeting on, without the Login helper, since the login
// is what is under test. They check which way of logging in the session picks from the
// capabilities, and that it sends no password where the connection or the server's answers do not
// allow it.
TEST(ImapSession, LoginDialogues) {
    struct LoginRow {
        const char* name;
        std::string password;
        Security security;
        std::function<void(ScriptPeer&)> script;
        // False both when Open returns false with a reason and when it throws; errorHas and
        // failureHas tell the two apart.
        bool opens;
        std::string errorHas;
        std::string failureHas;
    };
    const LoginRow rows[] = {
        {"AUTHENTICATE PLAIN with an initial response", Password, Security::None,
         [](ScriptPeer& p) {
             // SASL-IR permits the response on the command line itself, which saves a round trip.
             // Greeting and OK both carry the capabilities, so no CAPABILITY command is expected.
             p.Server("* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN SASL-IR] hi")
                 .Client("a1 AUTHENTICATE PLAIN AGFubgBwdy1TZWNyZXQ3")
                 .Server("a1 OK [CAPABILITY IMAP4rev1 MOVE] in");
         },
         true, "", ""},
        {"AUTHENTICATE PLAIN after the server's go-ahead", Password, Security::None,
         [](ScriptPeer& p) {
             // The greeting names no capabilities, so the session has to ask first. Without
             // SASL-IR it must wait for the "+" before it sends the response, and as the OK brings
             // no new list it asks again, because capabilities may change with the login.
             p.Server("* OK hi")
                 .Client("a1 CAPABILITY")
                 .Server("* CAPABILITY IMAP4rev1 AUTH=PLAIN")
                 .Server("a1 OK")
                 .Client("a2 AUTHENTICATE PLAIN")
                 .Server("+ ")
                 .Client("AGFubgBwdy1TZWNyZXQ3")
                 .Server("a2 OK in")
                 .Client("a3 CAPABILITY")
                 .Server("* CAPABILITY IMAP4rev1")
                 .Server("a3 OK");
         },
         true, "", ""},
        {"a challenge before the client's first message: closed, nothing more sent", Password,
         Security::None,
         [](ScriptPeer& p) {
             // In PLAIN the client speaks first, so the server's go-ahead has to be empty. Text in
             // it means the server is not following the mechanism, and the response with the
             // password is held back.
             p.Server("* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] hi")
                 .Client("a1 AUTHENTICATE PLAIN")
                 .Server("+ Zm9v");
         },
         false,
         "ProtocolError: The server sent a PLAIN challenge before the client's first message; "
         "the session was closed",
         ""},
        {"a challenge that is not base64: closed, nothing more sent", Password, Security::None,
         [](ScriptPeer& p) {
             p.Server("* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN SASL-IR] hi")
                 .Client("a1 AUTHENTICATE PLAIN AGFubgBwdy1TZWNyZXQ3")
                 .Server("+ not*base64");
         },
         false, "ProtocolError: The server's PLAIN challenge is not base64; the session was closed",
         ""},
        {"a password beyond ASCII goes as a literal", "p\xC3\xA4ss", Security::None,
         [](ScriptPeer& p) {
             // A quoted string cannot carry octets beyond ASCII, so user and password both go as
             // literals, each after a go-ahead. The length counts octets, not characters: the
             // four-letter password has one letter of two octets, which makes {5}.
             p.Server("* OK [CAPABILITY IMAP4rev1] hi")
                 .Client("a1 LOGIN {3}")
                 .Server("+ go")
                 .Client("ann {5}")
                 .Server("+ go")
                 .Client("p\xC3\xA4ss")
                 .Server("a1 OK [CAPABILITY IMAP4rev1] in");
         },
         true, "", ""},
        {"login refused: LOGOUT, and the reason", Password, Security::None,
         [](ScriptPeer& p) {
             // The refusal leaves the connection in order, so the session still logs out properly
             // and reports through the return value, not by an exception.
             p.Server("* OK [CAPABILITY IMAP4rev1] hi")
                 .Client("a1 LOGIN \"ann\" \"pw-Secret7\"")
                 .Server("a1 NO [AUTHENTICATIONFAILED] Authentication failed.");
             Logout(p, "a2");
         },
         false, "", "refused the login: [AUTHENTICATIONFAILED]"},
        {"LOGINDISABLED and no other way: the password stays home", Password, Security::None,
         [](ScriptPeer& p) { p.Server("* OK [CAPABILITY IMAP4rev1 LOGINDISABLED] hi"); }, false,
         "MailError: The server allows no login", ""},
        {"greeting BYE", Password, Security::None,
         [](ScriptPeer& p) { p.Server("* BYE too many connections"); }, false, "",
         "too many connections"},
        {"a greeting that is not IMAP", Password, Security::None,
         [](ScriptPeer& p) { p.Server("+OK POP3 ready"); }, false, "ProtocolError", ""},
        {"STARTTLS refused: no login goes out", Password, Security::StartTls,
         [](ScriptPeer& p) {
             // Going on without TLS would send the password in the clear, so the refusal ends the
             // attempt before any login command.
             p.Server("* OK [CAPABILITY IMAP4rev1 STARTTLS] hi")
                 .Client("a1 STARTTLS")
                 .Server("a1 NO not now");
         },
         false, "MailError: The server refused STARTTLS", ""},
        {"STARTTLS not offered", Password, Security::StartTls,
         [](ScriptPeer& p) { p.Server("* OK [CAPABILITY IMAP4rev1] hi"); }, false,
         "MailError: The server does not offer STARTTLS", ""},
        {"PREAUTH where STARTTLS was asked for", Password, Security::StartTls,
         [](ScriptPeer& p) { p.Server("* PREAUTH [CAPABILITY IMAP4rev1 STARTTLS] welcome"); },
         false, "MailError: The server logged in before STARTTLS", ""},
    };
    for (const LoginRow& row : rows) {
        ScriptPeer peer;
        row.script(peer);
        peer.Start();
        std::string error;
        std::string failure;
        bool opened = false;
        bool passwordTraced = false;
        {
            ImapAccount account = AccountFor(peer.Port());
            account.password = row.password;
            account.security = row.security;
            // Latches once the password turns up in any trace text, so a later line without it
            // cannot clear the finding.
            ImapSession session(account, [&](const std::string& text, TraceKind) {
                passwordTraced = passwordTraced || text.find(row.password) != std::string::npos;
            });
            try {
                opened = session.Open();
                // Read only if Open returns. When it throws, failure stays empty and the exception
                // text carries the reason. Abandon ends the session without a LOGOUT, which is why
                // the successful scripts stop at the login's last answer.
                failure = session.FailureReason();
                session.Abandon();
            } catch (const ProtocolError& e) {
                error = std::string("ProtocolError: ") + e.what();
            } catch (const MailError& e) {
                error = std::string("MailError: ") + e.what();
            }
        }
        EXPECT_EQ(row.opens, opened) << row.name << ": " << failure << error;
        EXPECT_FALSE(passwordTraced) << row.name;
        EXPECT_EQ(std::string::npos, failure.find(row.password)) << row.name;
        if (row.errorHas.empty()) {
            EXPECT_EQ("", error) << row.name;
        } else {
            EXPECT_NE(std::string::npos, error.find(row.errorHas)) << row.name << ": " << error;
        }
        if (!row.failureHas.empty()) {
            EXPECT_NE(std::string::npos, failure.find(row.failureHas))
                << row.name << ": " << failure;
        }
        EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
    }
}

// The folder is opened read-only here, and each row ends by showing whether the connection
// outlived the wait: where it did, a LOGOUT under the next tag has to go through.
TEST(ImapSession, IdleDialogues) {
    struct IdleRow {
        const char* name;
        std::string capabilities;
        // At 60000 ms the server's answer ends the wait long before the time does; only the row
        // with 200 ms is meant to run out.
        int waitMs;
        std::function<void(ScriptPeer&)> script;
        IdleOutcome outcome;
        bool connectedAfter;
    };
    const IdleRow rows[] = {
        {"new mail ends the wait with DONE", FullCapabilities, 60000,
         [](ScriptPeer& p) {
             // The folder starts with one message. DONE carries no tag of its own, so the server's
             // closing OK still answers a3, and the session must read it before it sends a4.
             p.Client("a3 IDLE")
                 .Server("+ idling")
                 .Server("* 1 EXPUNGE") // not new mail: the wait goes on
                 .Server("* 2 EXISTS")
                 .Client("DONE")
                 .Server("a3 OK Idle completed.");
             Logout(p, "a4");
         },
         IdleOutcome::NewMail, true},
        {"the wait runs out: DONE, and the session carries on", FullCapabilities, 200,
         [](ScriptPeer& p) {
             // No event arrives, so it is the session that ends the wait. Renew tells the caller
             // to idle again on the same connection.
             p.Client("a3 IDLE").Server("+ idling").Client("DONE").Server("a3 OK done");
             Logout(p, "a4");
         },
         IdleOutcome::Renew, true},
        {"no IDLE offered: nothing sent", "IMAP4rev1 MOVE", 60000,
         [](ScriptPeer& p) { Logout(p, "a3"); }, IdleOutcome::NotOffered, true},
        {"IDLE refused", FullCapabilities, 60000,
         [](ScriptPeer& p) {
             // The refusal comes in place of the "+", so idling never began and no DONE may
             // follow.
             p.Client("a3 IDLE").Server("a3 BAD no idling here");
             Logout(p, "a4");
         },
         IdleOutcome::NotOffered, true},
        {"BYE while idling", FullCapabilities, 60000,
         [](ScriptPeer& p) {
             // After the BYE neither DONE nor LOGOUT is expected, although the loop below still
             // calls Logout.
             p.Client("a3 IDLE").Server("+ idling").Server("* BYE autologout").CloseOutput();
         },
         IdleOutcome::Ended, false},
    };
    for (const IdleRow& row : rows) {
        ScriptPeer peer;
        Login(peer, row.capabilities);
        OpenFolder(peer, "a2", 1, 5, 2, true);
        row.script(peer);
        peer.Start();
        IdleOutcome outcome = IdleOutcome::Ended;
        bool connected = false;
        {
            ImapSession session(AccountFor(peer.Port()));
            ASSERT_TRUE(session.Open()) << row.name;
            ASSERT_TRUE(session.OpenFolder("INBOX", true)) << row.name;
            outcome = session.Idle(row.waitMs);
            // Has to be read before Logout, which disconnects in any case.
            connected = session.Connected();
            session.Logout();
        }
        EXPECT_EQ(row.outcome, outcome) << row.name;
        EXPECT_EQ(row.connectedAfter, connected) << row.name;
        EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText()) << row.name;
    }
}

TEST(ImapSession, FolderWithoutUidValidityIsNotOpened) {
    ScriptPeer peer;
    Login(peer);
    // Written out by hand, as the SELECT answer must lack the UIDVALIDITY. Without that number
    // nothing ties a UID to this folder's messages, so the session refuses the folder even though
    // the server said OK.
    peer.Client("a2 SELECT \"INBOX\"").Server("* 3 EXISTS").Server("a2 OK [READ-WRITE] done");
    Logout(peer, "a3");
    peer.Start();
    {
        ImapSession session(AccountFor(peer.Port()));
        ASSERT_TRUE(session.Open());
        EXPECT_FALSE(session.OpenFolder("INBOX", false));
        EXPECT_NE(std::string::npos, session.FailureReason().find("no UIDVALIDITY"));
        // With no folder open, the fetch and the move below return at once and send nothing; the
        // script goes from a2 straight to the LOGOUT as a3.
        EXPECT_TRUE(session.FetchHeaderSummaries(1).empty());
        EXPECT_EQ(std::vector<Outcome>{Outcome::Kept}, session.Move(0, {1}, "Junk"));
        // A line break in the name would end the SELECT and start a second command. The name is
        // rejected before a tag is used, so the session remains fit for the LOGOUT.
        EXPECT_THROW(session.OpenFolder("Bad\r\nA1 DELETE INBOX", false), MailError);
        session.Logout();
    }
    EXPECT_EQ(peer.ExpectedText(), peer.TranscriptText());
}

} // namespace
