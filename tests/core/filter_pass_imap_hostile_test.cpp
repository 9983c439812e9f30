// Whole filter passes over an IMAP server that misbehaves: refusals of the actions, BYE at
// every stage, tags and literals that lie, other clients expunging or replacing the folder
// while the pass runs. Each row checks what the server was asked to change, what its folders
// hold afterwards, what the report says, and which messages the next pass judges.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/filter_pass.h"
#include "core/imap_folder_state.h"
#include "core/pop3_session_factory.h"
#include "fixtures/imap_peer.h"
#include "fixtures/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
using Kind = ImapPeerFault::Kind;

// Rig puts this address into the senders list and leaves Spammer out, so in these rows the sender
// decides between accept and reject.
const char* const Friend = "friend@example.com";
const char* const Spammer = "spam@bulk.example";
// Set on the peer's INBOX and written into the saved state. The two must agree: a pass that finds
// another UIDVALIDITY than the recorded one starts over and takes the mail present as archive,
// which would leave the rows nothing to judge.
constexpr std::uint32_t Validity = 77;

// The Message-ID takes the subject up to its first space, or all of it if there is none. "offer
// one" and "offer two" therefore share one ID, and the subject is what tells messages apart.
std::string Mail(const std::string& from, const std::string& subject) {
    return "From: " + from + "\r\nTo: ann@example.com\r\nSubject: " + subject +
           "\r\nMessage-ID: <" + subject.substr(0, subject.find(' ')) + "@example.com>\r\n\r\n" +
           "Hello\r\n";
}

// INBOX: two messages of the archive (UIDs 1, 2), then four judged ones (3 to 6), of which
// 4 and 6 are rejected; an empty Junk marked \Junk.
ImapPeerFolders Mailbox() {
    ImapPeerFolders folders;
    // The order of the Add calls fixes UIDs and sequence numbers, and the sets such as 4,6 in the
    // rows depend on it. A message put anywhere but at the end would shift them.
    ImapPeerFolder& inbox = folders["INBOX"];
    inbox.uidValidity = Validity;
    inbox.Add(Mail(Spammer, "archived offer"));
    inbox.Add(Mail(Friend, "archived letter"));
    inbox.Add(Mail(Friend, "hello"));
    inbox.Add(Mail(Spammer, "offer one"));
    inbox.Add(Mail(Friend, "again"));
    inbox.Add(Mail(Spammer, "offer two"));
    folders["Junk"].junk = true;
    return folders;
}

std::string SubjectOf(const std::string& content) {
    // "Subject: " is 9 characters long, hence the 9 added to the start and taken off the length.
    // The content must hold such a line ending in CR, as Mail writes it; without a match the
    // offsets would wrap around.
    const std::size_t at = content.find("Subject: ");
    return content.substr(at + 9, content.find('\r', at) - at - 9);
}

// "subject" for each message of folder, "subject \Deleted" when it carries the flag.
Lines Held(const ImapPeerFolders& folders, const std::string& folder) {
    Lines out;
    // Keeps the folder's order, so an expected list states order as well as content. Flags other
    // than \Deleted do not show here; for \Seen, Check looks at the commands instead.
    for (const ImapPeerMessage& m : folders.at(folder).messages) {
        out.push_back(SubjectOf(m.content) + (m.flags.count("\\Deleted") != 0 ? " \\Deleted" : ""));
    }
    return out;
}

// A peer with its folders and faults, a data directory with the saved state, and the input that
// points at both. Passes on one Rig share all three, so a second pass goes on from what the first
// one left.
struct Rig {
    TempDir dir;
    ImapPeer peer;
    PassInput input;

    // lastJudged and judgeAgain decide which UIDs a pass takes up: those above lastJudged plus the
    // listed ones. The default 2 gives 3 to 6; lastJudged 4 with judgeAgain {4} gives 4, 5 and 6.
    Rig(ImapPeerFolders folders, std::vector<ImapPeerFault> faults, const std::string& caps,
        std::uint32_t lastJudged = 2, std::vector<std::uint32_t> judgeAgain = {})
        : peer(std::move(folders), std::move(faults), caps) {
        // Account() is built from server and userId, so both must be set before the state is saved
        // at the end of this constructor.
        input.account.server = "127.0.0.1:" + std::to_string(peer.Port());
        input.account.security = Security::None;
        input.account.userId = ImapPeer::User;
        input.account.password = ImapPeer::Password;
        input.account.receiveTimeoutMs = 5000;
        input.protocol = MailProtocol::Imap;
        input.senders.Insert(Friend);
        // A moved message stays on the server, so no local copy is kept. Check raises this for the
        // rows that delete.
        input.keepDeleted.days = 0;
        input.dataDir = dir.Path();
        // An earlier pass judged up to UID 2: the archive ends there.
        SaveImapFolderState(dir.File(ImapStateFileName),
                            {Account(), Validity, 3, lastJudged, std::move(judgeAgain)});
    }
    // The key of the folder's record. If it differed from the one the pass works out for itself,
    // the pass would find no record and treat the folder as new.
    std::string Account() const {
        return ImapStateAccount(input.account.userId, input.account.server, "INBOX");
    }
    PassResult Pass() const {
        // Each call logs in anew, so a second pass knows of the first only through the state file
        // and the peer's folders.
        const auto session = MakeMailboxSession(input);
        return RunFilterPass(input, *session, {});
    }
    std::optional<ImapFolderState> State() const {
        return LoadImapFolderState(dir.File(ImapStateFileName), Account());
    }
};

// Report lines, each kept or unconfirmed one with " / reason".
Lines ReportOf(const PassResult& result) {
    Lines out;
    for (const ReportEntry& e : result.report) {
        out.push_back(std::string(VerdictWord(e.verdict)) + " [" + e.fromText + "] [" +
                      e.subjectText + "]" + (e.reason.empty() ? "" : " / " + e.reason));
    }
    return out;
}

// Puts the arguments into the order of ImapPeerFault's fields, which is not the order here.
// occurrence counts uses of the command: 2 on UID FETCH hits the header check, as the judging
// fetch comes first. change edits the peer's folders at the cue, in the role of another client.
ImapPeerFault Cue(const std::string& command, Kind kind, const std::string& text = {},
                  int occurrence = 1, std::function<void(ImapPeerFolders&)> change = {}) {
    return {command, occurrence, kind, text, std::move(change)};
}

// One response to the judging fetch, as a server sends it.
std::string FetchResponse(std::uint32_t number, std::uint32_t uid, const std::string& content) {
    // The 4 keeps the blank line in the header literal. For Mail(Friend, "hello") the header has
    // 98 bytes and the body 7, so the response announces RFC822.SIZE 105, {98} and {7}. A client
    // reads exactly the announced number of bytes, so sizes are taken from the strings themselves.
    const std::size_t split = content.find("\r\n\r\n") + 4;
    const std::string header = content.substr(0, split);
    const std::string body = content.substr(split);
    return "* " + std::to_string(number) + " FETCH (UID " + std::to_string(uid) + " RFC822.SIZE " +
           std::to_string(content.size()) + " BODY[HEADER] {" + std::to_string(header.size()) +
           "}\r\n" + header + " BODY[TEXT]<0> {" + std::to_string(body.size()) + "}\r\n" + body +
           ")\r\n";
}

// The judging fetch's whole answer for the messages of Mailbox() from UID 3 on.
std::string JudgedFetch() {
    // Sequence numbers equal UIDs because nothing has been expunged from Mailbox(). No tagged line
    // closes the answer; the row adds TAG OK or, to break it, a tag the client never sent.
    return FetchResponse(3, 3, Mail(Friend, "hello")) +
           FetchResponse(4, 4, Mail(Spammer, "offer one")) +
           FetchResponse(5, 5, Mail(Friend, "again")) +
           FetchResponse(6, 6, Mail(Spammer, "offer two"));
}

// A header check's answer: message `content` said to be UID uid.
std::string HeaderResponse(std::uint32_t number, std::uint32_t uid, const std::string& content) {
    // uid and content are independent, so a row can announce UID 4 and send the header of "again".
    // Unlike FetchResponse it gives neither size nor text.
    const std::string header = content.substr(0, content.find("\r\n\r\n") + 4);
    return "* " + std::to_string(number) + " FETCH (UID " + std::to_string(uid) +
           " BODY[HEADER] {" + std::to_string(header.size()) + "}\r\n" + header + ")\r\n";
}

// INBOX as Mailbox() made it. Expecting this after a refusal also rules out a left-over \Deleted,
// which Held would append to the subject.
const Lines Untouched = {"archived offer", "archived letter", "hello",
                         "offer one",      "again",           "offer two"};
// INBOX once UIDs 4 and 6 have left it.
const Lines Moved = {"archived offer", "archived letter", "hello", "again"};
const Lines BothInJunk = {"offer one", "offer two"};
const Lines BothMoved = {"*Moved* [spam@bulk.example] [offer one]",
                         "*Moved* [spam@bulk.example] [offer two]"};
// Check compares the start of a line, so the closing " / " demands that there is a reason, while
// its wording is left to reasonHas.
const Lines BothKept = {"*Kept* [spam@bulk.example] [offer one] / ",
                        "*Kept* [spam@bulk.example] [offer two] / "};
const Lines BothUnconfirmed = {"*Delete unconfirmed* [spam@bulk.example] [offer one] / ",
                               "*Delete unconfirmed* [spam@bulk.example] [offer two] / "};
// What the next pass judges when the first recorded no progress. BothRejected in its place means
// that the accepted messages are done and the two rejected ones are due for another try.
const Lines AllFour = {"hello", "offer one", "again", "offer two"};
const Lines BothRejected = {"offer one", "offer two"};
// Without MOVE the pass has to copy, flag and expunge. UIDPLUS stays in the list because it is the
// extension that provides UID EXPUNGE.
const char* const NoMove = "IMAP4rev1 UIDPLUS SPECIAL-USE";
// UID 5 lies between the two and was accepted, so the set needs a comma; a range 4:6 would take it
// along.
const char* const MoveBoth = "UID MOVE 4,6 \"Junk\"";

// Rows use designated initializers, which must follow the order of these fields. An expectation
// left out is still checked: no changing command, an empty Junk, an empty report, nothing judged
// by the next pass.
struct Row {
    const char* name = "";
    std::vector<ImapPeerFault> faults = {};
    Lines changes = {}; // the commands that changed something, in order
    Lines inbox = {};   // what INBOX holds afterwards
    Lines junk = {};    // and Junk
    PassOutcome outcome = PassOutcome::Filtered;
    // Each report line starts with one of these, in order; an entry with a reason must show
    // reasonHas in it.
    Lines report = {};
    // Left empty it accepts any reason, because searching for an empty string succeeds at position
    // 0.
    std::string reasonHas = {};
    // The subjects a Read-only pass right after judges.
    Lines nextJudged = {};
    std::string caps = "IMAP4rev1 MOVE UIDPLUS SPECIAL-USE";
    // With Delete the pass flags and expunges inside INBOX and leaves Junk alone, even where caps
    // offers MOVE.
    ImapRejectAction reject = ImapRejectAction::Move;
    bool readOnly = false;
    // Where the earlier pass left the folder.
    std::uint32_t lastJudged = 2;
    // UIDs not above lastJudged that are to be judged once more.
    std::vector<std::uint32_t> judgeAgain = {};
};

// Runs the row's pass against the faulty peer and compares everything about it before a second
// pass starts on the same Rig, since that one sends commands of its own.
void Check(const Row& row) {
    Rig rig(Mailbox(), row.faults, row.caps, row.lastJudged, row.judgeAgain);
    rig.input.imap.reject = row.reject;
    // Delete takes the message off the server, so these rows keep a local copy for 30 days.
    rig.input.keepDeleted.days = row.reject == ImapRejectAction::Delete ? 30 : 0;
    rig.input.readOnly = row.readOnly;
    const PassResult result = rig.Pass();
    const ImapPeerFolders after = rig.peer.Folders();
    // Changes() holds commands as they were sent, refused ones too. A refused MOVE therefore shows
    // here while the folders below stay as they were.
    EXPECT_EQ(row.changes, rig.peer.Changes()) << row.name;
    EXPECT_EQ(row.inbox, Held(after, "INBOX")) << row.name;
    EXPECT_EQ(row.junk, Held(after, "Junk")) << row.name;
    EXPECT_EQ(row.outcome, result.outcome)
        << row.name << ": " << result.errorText << " / " << result.failureReason;
    const Lines report = ReportOf(result);
    // A wrong count does not end the check, so the loop below stops at the shorter of the two
    // lists.
    EXPECT_EQ(row.report.size(), report.size()) << row.name << "\n"
                                                << testing::PrintToString(report);
    for (std::size_t i = 0; i < report.size() && i < row.report.size(); ++i) {
        // With position 0, rfind can match at the very start alone, which makes this a starts-with
        // test.
        EXPECT_EQ(0u, report[i].rfind(row.report[i], 0)) << row.name << ": " << report[i];
        if (report[i].find(" / ") != std::string::npos) {
            EXPECT_NE(std::string::npos, report[i].find(row.reasonHas))
                << row.name << ": " << report[i];
        }
    }
    // In IMAP a FETCH of BODY[...] sets \Seen and one of BODY.PEEK[...] does not. "BODY[" is not
    // part of "BODY.PEEK[", so a hit means that the pass marked mail as read.
    for (const std::string& command : rig.peer.Commands()) {
        EXPECT_EQ(std::string::npos, command.find("BODY[")) << row.name << ": marks seen";
    }
    // A read-only report lists accepted messages as well as rejected ones, which makes it the full
    // list of what was judged. It also leaves the folders alone.
    rig.input.readOnly = true;
    Lines next;
    // The loop refers to a member of the returned temporary, and that keeps the whole result alive
    // until the loop ends.
    for (const ReportEntry& e : rig.Pass().report) {
        next.push_back(e.subjectText);
    }
    EXPECT_EQ(row.nextJudged, next) << row.name << ": the next pass";
}

// The connection holds and the server refuses. A refused MOVE is not followed by a try with COPY,
// so changes has the one command. In these rows DeletionsWithheld goes with messages left
// unflagged, and Filtered with messages flagged but not expunged, which the report calls
// unconfirmed.
TEST(FilterPassImapHostile, RefusedActionsLeaveTheMessageWhereItWas) {
    // nextJudged tells whether a retry is wanted. After a refused MOVE or COPY, or a refused STORE
    // when deleting, the messages are judged again. Once a copy is in Junk they are not, even if
    // STORE failed and they still stand in INBOX, because a retry would put a second copy there.
    const Row rows[] = {
        {.name = "the rejected messages move, nothing else",
         .changes = {MoveBoth},
         .inbox = Moved,
         .junk = BothInJunk,
         .outcome = PassOutcome::Filtered,
         .report = BothMoved},
        {.name = "read-only: nothing changes",
         .inbox = Untouched,
         .outcome = PassOutcome::Filtered,
         .report = {"*Accept* [friend@example.com] [hello]",
                    "*Reject* [spam@bulk.example] [offer one]",
                    "*Accept* [friend@example.com] [again]",
                    "*Reject* [spam@bulk.example] [offer two]"},
         .nextJudged = AllFour,
         .readOnly = true},
        {.name = "MOVE answered NO",
         .faults = {Cue("UID MOVE", Kind::No, "[OVERQUOTA] Junk is full")},
         .changes = {MoveBoth},
         .inbox = Untouched,
         .outcome = PassOutcome::DeletionsWithheld,
         .report = BothKept,
         .reasonHas = "refused to move messages to \"Junk\": [OVERQUOTA] Junk is full",
         .nextJudged = BothRejected},
        {.name = "MOVE answered BAD",
         .faults = {Cue("UID MOVE", Kind::Bad, "Unknown command")},
         .changes = {MoveBoth},
         .inbox = Untouched,
         .outcome = PassOutcome::DeletionsWithheld,
         .report = BothKept,
         .reasonHas = "refused to move messages to \"Junk\": Unknown command",
         .nextJudged = BothRejected},
        {.name = "no MOVE: COPY refused, nothing flagged",
         .faults = {Cue("UID COPY", Kind::No, "[OVERQUOTA] full")},
         .changes = {"UID COPY 4,6 \"Junk\""},
         .inbox = Untouched,
         .outcome = PassOutcome::DeletionsWithheld,
         .report = BothKept,
         .reasonHas = "refused to copy messages to \"Junk\": [OVERQUOTA] full",
         .nextJudged = BothRejected,
         .caps = NoMove},
        {.name = "no MOVE: STORE refused after the copy: in both folders, never expunged",
         .faults = {Cue("UID STORE", Kind::No, "[NOPERM] no right to delete")},
         .changes = {"UID COPY 4,6 \"Junk\"", "UID STORE 4,6 +FLAGS.SILENT (\\Deleted)"},
         .inbox = Untouched,
         .junk = BothInJunk,
         .outcome = PassOutcome::DeletionsWithheld,
         .report = BothKept,
         .reasonHas = "copied into \"Junk\" and is now in both folders: The server refused to flag "
                      "copied messages: [NOPERM] no right",
         .caps = NoMove},
        {.name = "no MOVE: UID EXPUNGE refused: copied and flagged",
         .faults = {Cue("UID EXPUNGE", Kind::No, "expunge failed")},
         .changes = {"UID COPY 4,6 \"Junk\"", "UID STORE 4,6 +FLAGS.SILENT (\\Deleted)",
                     "UID EXPUNGE 4,6"},
         .inbox = {"archived offer", "archived letter", "hello", "offer one \\Deleted", "again",
                   "offer two \\Deleted"},
         .junk = BothInJunk,
         .outcome = PassOutcome::Filtered,
         .report = BothUnconfirmed,
         .reasonHas = "expunge failed",
         .caps = NoMove},
        {.name = "delete: STORE refused, nothing expunged",
         .faults = {Cue("UID STORE", Kind::No, "[NOPERM] no")},
         .changes = {"UID STORE 4,6 +FLAGS.SILENT (\\Deleted)"},
         .inbox = Untouched,
         .outcome = PassOutcome::DeletionsWithheld,
         .report = BothKept,
         .reasonHas = "refused to flag messages deleted: [NOPERM] no",
         .nextJudged = BothRejected,
         .reject = ImapRejectAction::Delete},
        {.name = "delete: UID EXPUNGE refused: flagged only",
         .faults = {Cue("UID EXPUNGE", Kind::No, "expunge failed")},
         .changes = {"UID STORE 4,6 +FLAGS.SILENT (\\Deleted)", "UID EXPUNGE 4,6"},
         .inbox = {"archived offer", "archived letter", "hello", "offer one \\Deleted", "again",
                   "offer two \\Deleted"},
         .outcome = PassOutcome::Filtered,
         .report = BothUnconfirmed,
         .reasonHas = "expunge failed",
         .reject = ImapRejectAction::Delete},
    };
    for (const Row& row : rows) {
        Check(row);
    }
}

// The rows expect a UID to be acted on only if it was asked for, was judged, and still has the
// judged header. Just before acting, the pass fetches the headers of the rejected messages again;
// that is the second UID FETCH the cues name. A message that drops out there is reported as kept,
// and the others may still move, as in UID MOVE 6.
TEST(FilterPassImapHostile, BrokenSessionsAndOtherClientsNeverTurnAnActionOntoAnotherMessage) {
    // uid is captured by value because the returned function runs later, when the peer reaches the
    // cue. It edits the folder silently: the EXPUNGE lines the client sees come from the cue's
    // text and have to be matched by hand.
    const auto expunge = [](std::uint32_t uid) {
        return [uid](ImapPeerFolders& folders) {
            // A reference, as changing a copy would leave the peer's folder as it was.
            auto& messages = folders["INBOX"].messages;
            std::erase_if(messages, [uid](const ImapPeerMessage& m) { return m.uid == uid; });
        };
    };
    // A session lost before the judging fetch is complete records no progress, so all four come up
    // again. When the answer to MOVE is lost, the client cannot know whether it was carried out:
    // both cases are unconfirmed, and the next pass finds two messages or none. The row with UID
    // 4000000000 protects the progress mark: if that UID became the last judged one, the real
    // "offer three" below it would never be judged.
    const Row rows[] = {
        {.name = "BYE as the greeting",
         .faults = {Cue("GREETING", Kind::Bye, "too busy")},
         .inbox = Untouched,
         .outcome = PassOutcome::NotConnected,
         .nextJudged = AllFour},
        {.name = "BYE to LOGIN",
         .faults = {Cue("LOGIN", Kind::Bye, "go away")},
         .inbox = Untouched,
         .outcome = PassOutcome::NotConnected,
         .nextJudged = AllFour},
        {.name = "BYE to SELECT",
         .faults = {Cue("SELECT", Kind::Bye, "shutting down")},
         .inbox = Untouched,
         .outcome = PassOutcome::NotConnected,
         .nextJudged = AllFour},
        {.name = "BYE in the middle of the FETCH",
         .faults = {Cue("UID FETCH", Kind::During, "* BYE shutting down")},
         .inbox = Untouched,
         .outcome = PassOutcome::NotConnected,
         .nextJudged = AllFour},
        {.name = "BYE to the header check: the first stays, the rest is checked anew",
         .faults = {Cue("UID FETCH", Kind::Bye, "restarting", 2)},
         .changes = {"UID MOVE 6 \"Junk\""},
         .inbox = {"archived offer", "archived letter", "hello", "offer one", "again"},
         .junk = {"offer two"},
         .outcome = PassOutcome::Filtered,
         .report = {"*Kept* [spam@bulk.example] [offer one] / ",
                    "*Moved* [spam@bulk.example] [offer two]"},
         .reasonHas = "its header could not be checked again: The server ended the session: "
                      "restarting",
         .nextJudged = {"offer one"}},
        {.name = "BYE to MOVE before it was carried out: unconfirmed",
         .faults = {Cue("UID MOVE", Kind::Bye, "shutting down")},
         .changes = {MoveBoth},
         .inbox = Untouched,
         .outcome = PassOutcome::Filtered,
         .report = BothUnconfirmed,
         .reasonHas = "shutting down",
         .nextJudged = BothRejected},
        {.name = "connection dropped after MOVE was carried out: unconfirmed",
         .faults = {Cue("UID MOVE", Kind::HangUp)},
         .changes = {MoveBoth},
         .inbox = Moved,
         .junk = BothInJunk,
         .outcome = PassOutcome::Filtered,
         .report = BothUnconfirmed,
         .reasonHas = "closed the connection"},
        {.name = "an unknown tag answers the FETCH",
         .faults = {Cue("UID FETCH", Kind::Instead, JudgedFetch() + "a99 OK Fetch completed.\r\n")},
         .inbox = Untouched,
         .outcome = PassOutcome::Failed,
         .nextJudged = AllFour},
        {.name = "an unknown tag answers the MOVE",
         .faults = {Cue("UID MOVE", Kind::Instead, "* 4 EXPUNGE\r\nzz1 OK Move completed.\r\n")},
         .changes = {MoveBoth},
         .inbox = Untouched,
         .outcome = PassOutcome::Failed,
         .report = BothKept,
         .reasonHas = "",
         .nextJudged = AllFour},
        {.name = "a literal longer than announced",
         .faults = {Cue("UID FETCH", Kind::Instead,
                        "* 3 FETCH (UID 3 RFC822.SIZE 10 BODY[HEADER] {10}\r\n" +
                            Mail(Friend, "hello") + " BODY[TEXT]<0> {0}\r\n)\r\nTAG OK done\r\n")},
         .inbox = Untouched,
         .outcome = PassOutcome::Failed,
         .nextJudged = AllFour},
        {.name = "the same UID twice",
         .faults = {Cue("UID FETCH", Kind::Instead,
                        FetchResponse(4, 4, Mail(Spammer, "offer one")) +
                            FetchResponse(5, 4, Mail(Friend, "again")) + "TAG OK done\r\n")},
         .inbox = Untouched,
         .outcome = PassOutcome::Failed,
         .nextJudged = AllFour},
        {.name = "the fetch gives an archive message not asked for",
         .faults = {Cue("UID FETCH", Kind::Instead,
                        FetchResponse(1, 1, Mail(Spammer, "archived offer")) + JudgedFetch() +
                            "TAG OK done\r\n")},
         .changes = {MoveBoth},
         .inbox = Moved,
         .junk = BothInJunk,
         .outcome = PassOutcome::Filtered,
         .report = BothMoved},
        {.name = "the fetch gives a UID far above UIDNEXT",
         .faults = {Cue("UID FETCH", Kind::Instead,
                        JudgedFetch() + FetchResponse(7, 4000000000u, Mail(Spammer, "phantom")) +
                            "TAG OK done\r\n",
                        1,
                        [](ImapPeerFolders& f) { f["INBOX"].Add(Mail(Spammer, "offer three")); })},
         .changes = {MoveBoth},
         .inbox = {"archived offer", "archived letter", "hello", "again", "offer three"},
         .junk = BothInJunk,
         .outcome = PassOutcome::Filtered,
         .report = {"*Moved* [spam@bulk.example] [offer one]",
                    "*Moved* [spam@bulk.example] [offer two]",
                    "*Kept* [spam@bulk.example] [phantom] / "},
         .reasonHas = "",
         .nextJudged = {"offer three"}},
        {.name = "the header check gives another message's header",
         .faults = {Cue("UID FETCH", Kind::Instead,
                        HeaderResponse(4, 4, Mail(Friend, "again")) +
                            HeaderResponse(6, 6, Mail(Spammer, "offer two")) + "TAG OK done\r\n",
                        2)},
         .inbox = Untouched,
         .outcome = PassOutcome::DeletionsWithheld,
         .report = BothKept,
         .reasonHas = "out of step",
         .nextJudged = AllFour},
        {.name = "the header check gives a UID not asked for",
         .faults = {Cue("UID FETCH", Kind::Instead,
                        HeaderResponse(5, 5, Mail(Friend, "again")) + "TAG OK done\r\n", 2)},
         .inbox = Untouched,
         .outcome = PassOutcome::Filtered,
         .report = BothKept,
         .reasonHas = "",
         .nextJudged = BothRejected},
        {.name = "the fetch ends in NO after some messages: nothing is taken as judged",
         .faults = {Cue("UID FETCH", Kind::Instead,
                        FetchResponse(4, 4, Mail(Spammer, "offer one")) +
                            "TAG NO [SERVERBUG] some messages could not be read\r\n")},
         .changes = {"UID MOVE 4 \"Junk\""},
         .inbox = {"archived offer", "archived letter", "hello", "again", "offer two"},
         .junk = {"offer one"},
         .outcome = PassOutcome::Filtered,
         .report = {"*Moved* [spam@bulk.example] [offer one]"},
         .nextJudged = {"hello", "again", "offer two"}},
        {.name = "a header the server does not give: kept, judged again",
         .faults = {Cue(
             "UID FETCH", Kind::Instead,
             FetchResponse(3, 3, Mail(Friend, "hello")) +
                 "* 4 FETCH (UID 4 RFC822.SIZE 99 BODY[HEADER] NIL BODY[TEXT]<0> NIL)\r\n" +
                 FetchResponse(5, 5, Mail(Friend, "again")) +
                 FetchResponse(6, 6, Mail(Spammer, "offer two")) + "TAG OK done\r\n")},
         .changes = {"UID MOVE 6 \"Junk\""},
         .inbox = {"archived offer", "archived letter", "hello", "offer one", "again"},
         .junk = {"offer two"},
         .outcome = PassOutcome::Filtered,
         .report = {"*Kept* [] [", "*Moved* [spam@bulk.example] [offer two]"},
         .reasonHas = "not read whole",
         .nextJudged = {"offer one"}},
        {.name = "SELECT opens the folder read-only after all",
         .faults = {Cue("SELECT", Kind::Before, "", 1,
                        [](ImapPeerFolders& f) { f["INBOX"].readOnly = true; })},
         .inbox = Untouched,
         .outcome = PassOutcome::DeletionsWithheld,
         .report = BothKept,
         .reasonHas = "read-only",
         .nextJudged = BothRejected},
        {.name = "a message judged again, and the server answers with others not asked for",
         .faults = {Cue("UID FETCH", Kind::Instead,
                        FetchResponse(1, 1, Mail(Spammer, "archived offer")) +
                            FetchResponse(3, 3, Mail(Friend, "hello")) + "TAG OK done\r\n")},
         .changes = {"UID MOVE 6 \"Junk\""},
         .inbox = {"archived offer", "archived letter", "hello", "offer one", "again"},
         .junk = {"offer two"},
         .outcome = PassOutcome::Filtered,
         .report = {"*Moved* [spam@bulk.example] [offer two]"},
         .lastJudged = 4,
         .judgeAgain = {4}},
        {.name = "a message judged again that is still there is moved",
         .changes = {MoveBoth},
         .inbox = Moved,
         .junk = BothInJunk,
         .outcome = PassOutcome::Filtered,
         .report = BothMoved,
         .lastJudged = 4,
         .judgeAgain = {4}},
        {.name = "EXPUNGE and EXISTS in the middle of the FETCH",
         .faults = {Cue("UID FETCH", Kind::During, "* 1 EXPUNGE\n* 6 EXISTS", 1,
                        [expunge](ImapPeerFolders& f) {
                            // With number 1 gone, the rejected messages fall from numbers 4 and 6
                            // to 3 and 5, while their UIDs stay. MoveBoth is still expected, since
                            // the pass goes by UID.
                            expunge(1)(f);
                            // Brings INBOX from 5 back to 6 messages, the 6 EXISTS of the text. It
                            // arrived during the fetch, so it is left for the next pass although
                            // its sender is rejected.
                            f["INBOX"].Add(Mail(Spammer, "offer three"));
                        })},
         .changes = {MoveBoth},
         .inbox = {"archived letter", "hello", "again", "offer three"},
         .junk = BothInJunk,
         .outcome = PassOutcome::Filtered,
         .report = BothMoved,
         .nextJudged = {"offer three"}},
        {.name = "another client expunges a judged message before the MOVE",
         .faults = {Cue("UID FETCH", Kind::Before, "* 3 EXPUNGE\n* 3 EXPUNGE", 2,
                        [expunge](ImapPeerFolders& f) {
                            // Both messages have been judged by now. Once number 3 is gone, the
                            // former number 4 is number 3, which is why the text says 3 EXPUNGE
                            // twice.
                            expunge(3)(f);
                            // UID 4 was due to move. The header check no longer finds it, so it is
                            // reported as kept and the command names UID 6 alone.
                            expunge(4)(f);
                        })},
         .changes = {"UID MOVE 6 \"Junk\""},
         .inbox = {"archived offer", "archived letter", "again"},
         .junk = {"offer two"},
         .outcome = PassOutcome::Filtered,
         .report = {"*Kept* [spam@bulk.example] [offer one] / ",
                    "*Moved* [spam@bulk.example] [offer two]"},
         .reasonHas = ""},
        {.name = "EXPUNGE and EXISTS right before the MOVE",
         .faults = {Cue("UID MOVE", Kind::Before, "* 1 EXPUNGE\n* 6 EXISTS", 1,
                        [expunge](ImapPeerFolders& f) {
                            // This falls between the header check and the move. Number 4 is now
                            // "again", an accepted message, so a move by sequence number would
                            // take the wrong mail.
                            expunge(1)(f);
                            // Becomes number 6, the place "offer two" had before the expunge,
                            // without ever having been judged.
                            f["INBOX"].Add(Mail(Spammer, "offer three"));
                        })},
         .changes = {MoveBoth},
         .inbox = {"archived letter", "hello", "again", "offer three"},
         .junk = BothInJunk,
         .outcome = PassOutcome::Filtered,
         .report = BothMoved,
         .nextJudged = {"offer three"}},
        {.name = "the folder is replaced between judging and acting",
         .faults = {Cue(
             "UID FETCH", Kind::Before, "* OK [UIDVALIDITY 999] recreated", 2,
             [](ImapPeerFolders& f) {
                 ImapPeerFolder fresh;
                 // Has to equal the value in the cue's text and differ from Validity. It is the
                 // sign that UIDs 4 and 6 no longer name what was judged.
                 fresh.uidValidity = 999;
                 // Six messages, so that UIDs 4 and 6 exist again: a pass that carried on would
                 // move "new 4" and "new 6". With fewer, the command could simply find nothing and
                 // the row would prove less.
                 for (const char* s : {"new 1", "new 2", "new 3", "new 4", "new 5", "new 6"}) {
                     fresh.Add(Mail(Friend, s));
                 }
                 // Replaces messages and UIDVALIDITY together. The next pass compares 999 with the
                 // recorded 77, takes the six as archive and judges none, so the row names no
                 // nextJudged.
                 f["INBOX"] = fresh;
             })},
         .inbox = {"new 1", "new 2", "new 3", "new 4", "new 5", "new 6"},
         .outcome = PassOutcome::DeletionsWithheld,
         .report = BothKept,
         .reasonHas = ""},
    };
    // Check builds a new Rig for each row, so the faults and folder changes of one do not reach
    // the next.
    for (const Row& row : rows) {
        Check(row);
    }
}

} // namespace
