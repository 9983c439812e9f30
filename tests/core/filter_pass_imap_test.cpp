// The whole filter pass over an IMAP folder of a private Dovecot, through the same pass and
// deletion gate as POP3: which messages are judged from pass to pass, what is moved into the
// folder marked \Junk (by MOVE, or by COPY, STORE and UID EXPUNGE where the server lacks it),
// and that the archive already in the folder, and what other clients flagged, is never
// touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/filter_pass.h"
#include "core/imap_folder_state.h"
#include "core/imap_mailbox.h"
#include "core/pop3_session_factory.h"
#include "core/text_file.h"
#include "fixtures/dovecot_server.h"
#include "fixtures/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

// Another junkFolder shows that the mark counts and not the name; a capability list without MOVE
// sends the pass down the COPY path.
DovecotOptions ImapOptions(const std::string& junkFolder = "Junk",
                           const std::string& capability = "") {
    DovecotOptions options;
    options.imap = true;
    options.junkFolder = junkFolder;
    options.imapCapability = capability;
    return options;
}

// The state file and filter.log in dir last as long as the Rig, so later passes see what earlier
// ones recorded.
struct Rig {
    DovecotServer server;
    TempDir dir;

    explicit Rig(const DovecotOptions& options = ImapOptions()) : server(options) {}

    // Returns a new value each time, so a test can change a field for one pass without touching
    // the others. dataDir stays the same, and that is what ties the passes together.
    PassInput Input(bool readOnly) const {
        PassInput input;
        input.account.server = "127.0.0.1:" + std::to_string(server.ImapPort());
        input.account.security = Security::None;
        input.account.userId = server.User();
        input.account.password = server.Password();
        input.account.receiveTimeoutMs = 10000;
        input.protocol = MailProtocol::Imap;
        // The one authorized sender; the tests deliver everything that is to be rejected from
        // another address.
        input.senders.Insert("friend@example.com");
        input.readOnly = readOnly;
        input.keepDeleted.days = 0; // a move keeps the message on the server
        input.dataDir = dir.Path();
        return input;
    }
    PassResult Pass(const PassInput& input) const {
        const auto session = MakeMailboxSession(input);
        return RunFilterPass(input, *session, {});
    }
    void Deliver(const std::string& from, const std::string& subject,
                 const std::string& folder = "") {
        server.Deliver(DovecotServer::MakeMessage(from, "ann@example.com", subject), folder);
    }
    // A pass on a mailbox made here, whose commands (without their tags) go to commands.
    PassResult PassTraced(const PassInput& input, Lines& commands) const {
        // The mailbox is built by hand to give it the trace callback. Fields are carried over one
        // by one, so a test that relies on another field of input must add it here. statePath has
        // to name the file the other passes use, or the mailbox would find no earlier pass.
        ImapMailboxSetup setup;
        setup.account.server = input.account.server;
        setup.account.security = Security::None;
        setup.account.userId = input.account.userId;
        setup.account.password = input.account.password;
        setup.settings = input.imap;
        setup.readOnly = input.readOnly;
        setup.statePath = dir.File(ImapStateFileName);
        // The callback holds commands by reference, so the caller's list must outlive the mailbox,
        // which ends with this function.
        ImapMailbox mailbox(setup, [&commands](const std::string& text, TraceKind kind) {
            if (kind == TraceKind::CommandSent) {
                // Cuts the tag off at the first space. Text without a space stays whole, because
                // npos + 1 is 0.
                commands.push_back(text.substr(text.find(' ') + 1));
            }
        });
        return RunFilterPass(input, mailbox, {});
    }
    // The result is sorted, so expected lists are written in alphabetical order and say nothing
    // about the order in the folder. The search starts with LF to match at the start of a line,
    // which makes the offset 10 instead of 9.
    Lines Subjects(const std::string& folder) const {
        Lines out;
        for (const std::string& text : server.Messages(folder)) {
            // A copy the server wrote itself may end its lines with LF alone.
            const std::size_t at = text.find("\nSubject: ");
            out.push_back(
                at == std::string::npos
                    ? "<none>"
                    : text.substr(at + 10, text.find_first_of("\r\n", at + 10) - at - 10));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Uses the program's own line format, in which a reason follows in parentheses, so a change to
// ReportLine shows up in these tests.
Lines Report(const PassResult& result) {
    Lines out;
    for (const ReportEntry& e : result.report) {
        out.push_back(ReportLine(e));
    }
    return out;
}

TEST(FilterPassImap, OldMailStaysNewMailIsJudgedAndRejectedMailMovesToTheJunkFolder) {
    // The folder marked \Junk is found by its mark, whatever its name.
    Rig rig(ImapOptions("Spam"));
    // Both messages are there before any pass has recorded the folder, so they become the archive,
    // the one from the rejected sender included.
    rig.Deliver("friend@example.com", "old friend");
    rig.Deliver("spam@bulk.example", "old offer");
    const PassResult first = rig.Pass(rig.Input(false));
    EXPECT_EQ(PassOutcome::Filtered, first.outcome) << first.errorText << first.failureReason;
    EXPECT_EQ(0u, first.messageCount) << "the first pass judges no mail already there";
    EXPECT_EQ("INBOX", first.note.folder);
    EXPECT_NE(std::string::npos, first.note.pattern.find("First pass on %1")) << first.note.pattern;
    EXPECT_EQ((Lines{"old friend", "old offer"}), rig.Subjects(""));

    rig.Deliver("spam@bulk.example", "new offer");
    rig.Deliver("friend@example.com", "new friend");
    const PassResult second = rig.Pass(rig.Input(false));
    EXPECT_EQ(PassOutcome::Filtered, second.outcome) << second.errorText << second.failureReason;
    EXPECT_EQ(2u, second.messageCount);
    // messageCount includes the accepted message, but a normal report does not list it, hence a
    // count of 2 and a single line.
    EXPECT_EQ((Lines{"*Moved* [spam@bulk.example] [new offer]"}), Report(second));
    EXPECT_EQ((Lines{"new friend", "old friend", "old offer"}), rig.Subjects(""));
    EXPECT_EQ((Lines{"new offer"}), rig.Subjects("Spam"));
    EXPECT_TRUE(rig.server.Messages("Junk").empty());
    // One empty entry for each of the three messages left in INBOX; judging had to read the new
    // ones without setting \Seen.
    EXPECT_EQ((Lines{"", "", ""}), rig.server.MessageFlags()) << "nothing marked seen";

    EXPECT_EQ(SessionNote{}, second.note) << "an ordinary pass has nothing to say";
    const PassResult third = rig.Pass(rig.Input(false));
    EXPECT_EQ(0u, third.messageCount) << "judged mail is not judged again";
    EXPECT_EQ((Lines{"new offer"}), rig.Subjects("Spam"));

    const std::string folder = "127.0.0.1:" + std::to_string(rig.server.ImapPort()) + "/INBOX";
    bool named = false;
    int noted = 0;
    // The log gathers the lines of all three passes. named turns true at the first line with the
    // folder, while noted counts, so a note repeated by the second or third pass would make it
    // more than 1.
    for (const std::string& line : ReadTextLines(rig.dir.File("filter.log"))) {
        named = named || line.find(folder) != std::string::npos;
        noted += line.find(" note=First pass on INBOX: the mail already there is left alone") !=
                 std::string::npos;
    }
    EXPECT_TRUE(named) << "filter.log names the folder " << folder;
    EXPECT_EQ(1, noted) << "the first pass's line, and only it, carries the note";
}

TEST(FilterPassImap, ReadOnlyChangesNothingAndNormalLaterMovesWhatItReported) {
    Rig rig;
    rig.Deliver("spam@bulk.example", "archived offer");
    // Although read-only, this first pass settles where the archive ends: the offer counts as old
    // and what is delivered next is judged.
    EXPECT_EQ(0u, rig.Pass(rig.Input(true)).messageCount);
    rig.Deliver("spam@bulk.example", "fresh offer");
    rig.Deliver("friend@example.com", "fresh friend");
    // The second round must report the same as the first. If a read-only pass recorded its
    // judgements, round two would be empty and the normal pass below would miss the offer.
    for (int pass = 0; pass < 2; ++pass) {
        const PassResult result = rig.Pass(rig.Input(true));
        EXPECT_TRUE(result.readOnly);
        EXPECT_EQ((Lines{"*Reject* [spam@bulk.example] [fresh offer]",
                         "*Accept* [friend@example.com] [fresh friend]"}),
                  Report(result))
            << "pass " << pass;
    }
    EXPECT_TRUE(rig.server.Messages("Junk").empty());
    for (const std::string& flags : rig.server.MessageFlags()) {
        EXPECT_EQ("", flags) << "a read-only pass set a flag";
    }
    // Both fresh messages are still due, so this pass acts on what was reported. The archived
    // offer stays, as it did in the read-only passes.
    const PassResult normal = rig.Pass(rig.Input(false));
    EXPECT_EQ((Lines{"*Moved* [spam@bulk.example] [fresh offer]"}), Report(normal));
    EXPECT_EQ((Lines{"archived offer", "fresh friend"}), rig.Subjects(""));
}

TEST(FilterPassImap, AChangedUidValidityStartsOverAndSaysSo) {
    Rig rig;
    rig.Deliver("spam@bulk.example", "offer one");
    // Writes the record that is altered below.
    rig.Pass(rig.Input(false));
    const std::string path = rig.dir.File(ImapStateFileName);
    const std::string account = ImapStateAccount(
        rig.server.User(), "127.0.0.1:" + std::to_string(rig.server.ImapPort()), "INBOX");
    std::optional<ImapFolderState> state = LoadImapFolderState(path, account);
    ASSERT_TRUE(state.has_value());
    // As if the folder had been made anew on the server: its UIDs name other mail now.
    state->uidValidity += 1;
    // With the mark at 0, the offer's UID would count as new if the changed UIDVALIDITY went
    // unnoticed, and the offer would be moved. The messageCount of 0 below therefore shows that
    // the pass started over.
    state->lastJudgedUid = 0;
    SaveImapFolderState(path, *state);

    PassInput input = rig.Input(false);
    // Built by hand because FolderNote is asked of the mailbox itself after the pass.
    ImapMailboxSetup setup;
    setup.account.server = input.account.server;
    setup.account.security = Security::None;
    setup.account.userId = input.account.userId;
    setup.account.password = input.account.password;
    setup.readOnly = false;
    setup.statePath = path;
    ImapMailbox mailbox(setup);
    const PassResult result = RunFilterPass(input, mailbox, {});
    EXPECT_EQ(0u, result.messageCount);
    EXPECT_NE(std::string::npos, mailbox.FolderNote().find("UIDVALIDITY changed"))
        << mailbox.FolderNote();
    EXPECT_EQ((Lines{"offer one"}), rig.Subjects(""));
    // state still holds the altered number, so a different one on disk shows that the pass has
    // written a new record.
    EXPECT_NE(state->uidValidity, LoadImapFolderState(path, account)->uidValidity);
}

TEST(FilterPassImap, OldMailIsJudgedOnlyWhenAskedAndDeleteKeepsACopy) {
    Rig rig;
    rig.Deliver("spam@bulk.example", "old offer");
    rig.Deliver("friend@example.com", "old friend");
    // Records both messages as archive, which a later pass leaves alone unless judgeOldImapMail is
    // set.
    rig.Pass(rig.Input(false));
    PassInput input = rig.Input(false);
    input.judgeOldImapMail = true;
    input.imap.reject = ImapRejectAction::Delete;
    // Delete puts nothing into Junk, so the local copy is what remains of the message, and this
    // setting turns it on.
    input.keepDeleted.days = 30;
    const PassResult result = rig.Pass(input);
    EXPECT_EQ(PassOutcome::Filtered, result.outcome) << result.errorText << result.failureReason;
    EXPECT_EQ(2u, result.messageCount);
    EXPECT_EQ((Lines{"*Delete* [spam@bulk.example] [old offer]"}), Report(result));
    // Ends the test on a wrong size, because the lines below index entry 0.
    ASSERT_EQ(1u, result.report.size());
    EXPECT_FALSE(result.report[0].copyFile.empty()) << "a deleted message keeps a local copy";
    EXPECT_EQ((Lines{"old friend"}), rig.Subjects(""));
    EXPECT_TRUE(rig.server.Messages("Junk").empty());
    // The copy is the message as the server held it, line for line (LF ends, as kept).
    std::string expected =
        DovecotServer::MakeMessage("spam@bulk.example", "ann@example.com", "old offer");
    // The comparison is byte for byte, so the CRs of the delivered message have to go from the
    // expected text.
    std::erase(expected, '\r');
    EXPECT_EQ(expected, rig.dir.Read("deleted/new/" + result.report[0].copyFile));
}

TEST(FilterPassImap, AFolderMadeAnewOnTheServerStartsOverFromItsUidNextAndSaysSo) {
    Rig rig;
    PassInput input = rig.Input(false);
    // IMAP does not allow INBOX to be deleted, so removing and remaking a folder needs another
    // one.
    input.imap.folder = "Work";
    rig.Deliver("spam@bulk.example", "before the first pass", "Work");
    rig.Pass(input);
    // Gets UID 2, after the message archived as UID 1, so the recorded mark ends at 2.
    rig.Deliver("spam@bulk.example", "judged offer", "Work");
    EXPECT_EQ((Lines{"*Moved* [spam@bulk.example] [judged offer]"}), Report(rig.Pass(input)));

    // Deleted and made again: its UIDs start over and name other mail, UIDs already judged
    // among them.
    rig.server.RemoveFolder("Work");
    // Three messages because the mark stands at 2. Going by UID alone, the first two would look
    // judged and "moved here 3" would look new and be moved to Junk.
    for (const char* subject : {"moved here 1", "moved here 2", "moved here 3"}) {
        rig.Deliver("spam@bulk.example", subject, "Work");
    }
    const PassResult replaced = rig.Pass(input);
    EXPECT_EQ(PassOutcome::Filtered, replaced.outcome) << replaced.errorText;
    EXPECT_EQ(0u, replaced.messageCount) << "the mail of the new folder is its archive";
    EXPECT_NE(std::string::npos, replaced.note.pattern.find("UIDVALIDITY changed"))
        << replaced.note.pattern;
    EXPECT_EQ((Lines{"moved here 1", "moved here 2", "moved here 3"}), rig.Subjects("Work"));

    // The restart has put the mark behind the three messages, so mail that comes afterwards is
    // judged as usual.
    rig.Deliver("spam@bulk.example", "fresh offer", "Work");
    EXPECT_EQ((Lines{"*Moved* [spam@bulk.example] [fresh offer]"}), Report(rig.Pass(input)));
    // The two offers judged after a first pass on their folder, and none of the mail found in the
    // remade one.
    EXPECT_EQ((Lines{"fresh offer", "judged offer"}), rig.Subjects("Junk"));
}

// A plain EXPUNGE or a CLOSE removes all messages flagged \Deleted, those flagged by another
// client too. UID EXPUNGE is limited to the UIDs given but needs UIDPLUS, so without that the pass
// stops after flagging.
TEST(FilterPassImap, WithoutMoveOnlyTheJudgedMessageIsCopiedFlaggedAndExpunged) {
    struct Row {
        const char* name;
        std::string capability;
        Lines actions; // the commands that change the folder
        // Subject and flags are joined by a space, so an unflagged message ends in one: "old offer
        // ".
        Lines inbox;   // subject and maildir flags
        Lines report;
    };
    // Delivery order gives UID 1 to "archived", 2 to "old offer", 3 to "letter" and 4 to "new
    // offer", hence the 4 in the commands.
    const Row rows[] = {
        {"UIDPLUS: expunged by UID",
         "IMAP4rev1 IDLE UIDPLUS SPECIAL-USE",
         {"UID COPY 4 \"Junk\"", "UID STORE 4 +FLAGS.SILENT (\\Deleted)", "UID EXPUNGE 4"},
         {"archived T", "old offer ", "letter T"},
         {"*Moved* [spam@bulk.example] [new offer]"}},
        {"no UIDPLUS: copied and flagged, never expunged",
         "IMAP4rev1 IDLE SPECIAL-USE",
         {"UID COPY 4 \"Junk\"", "UID STORE 4 +FLAGS.SILENT (\\Deleted)"},
         {"archived T", "old offer ", "letter T", "new offer T"},
         {"*Delete unconfirmed* [spam@bulk.example] [new offer] (it was copied into \"Junk\" "
          "and flagged deleted, but not expunged..."}},
    };
    for (const Row& row : rows) {
        Rig rig(ImapOptions("Junk", row.capability));
        rig.Deliver("friend@example.com", "archived");
        rig.Deliver("spam@bulk.example", "old offer");
        rig.Pass(rig.Input(false));
        rig.Deliver("friend@example.com", "letter");
        rig.Deliver("spam@bulk.example", "new offer");
        // Another client's mail program marked these for deletion and has not expunged yet.
        rig.server.SetFlags(0, "T");
        // Index 2 is "letter" and index 0 "archived": one message judged in this pass and one of
        // the archive. Both must still be there with their T afterwards.
        rig.server.SetFlags(2, "T");
        Lines commands;
        const PassResult result = rig.PassTraced(rig.Input(false), commands);
        Lines actions;
        for (const std::string& c : commands) {
            // The list also names commands the pass must not use here, so a stray CLOSE or plain
            // EXPUNGE ends up in actions and fails the comparison.
            for (const char* verb : {"UID COPY", "UID MOVE", "UID STORE", "UID EXPUNGE", "COPY",
                                     "MOVE", "STORE", "EXPUNGE", "CLOSE", "DELETE"}) {
                if (c.rfind(verb, 0) == 0) {
                    actions.push_back(c);
                    break;
                }
            }
        }
        EXPECT_EQ(row.actions, actions) << row.name;
        Lines inbox;
        const std::vector<std::string> flags = rig.server.MessageFlags();
        const std::vector<std::string> texts = rig.server.Messages();
        for (std::size_t i = 0; i < texts.size() && i < flags.size(); ++i) {
            // With its leading CR LF the pattern is 11 characters long.
            const std::size_t at = texts[i].find("\r\nSubject: ") + 11;
            inbox.push_back(texts[i].substr(at, texts[i].find('\r', at) - at) + " " + flags[i]);
        }
        EXPECT_EQ(row.inbox, inbox) << row.name;
        EXPECT_EQ((Lines{"new offer"}), rig.Subjects("Junk")) << row.name;
        ASSERT_EQ(row.report.size(), result.report.size()) << row.name;
        const std::string line = ReportLine(result.report[0]);
        // Compares up to the "...", where a row leaves the rest of the wording open. In a row
        // without it find gives npos, and the whole text is the prefix.
        EXPECT_EQ(0u, line.rfind(row.report[0].substr(0, row.report[0].find("...")), 0))
            << row.name << ": " << line;
        // Done as far as this server allows: the next pass neither judges nor copies it again.
        EXPECT_EQ(0u, rig.Pass(rig.Input(false)).messageCount) << row.name;
        // Without UIDPLUS the message is still in INBOX, so judging it again would have put a
        // second copy here.
        EXPECT_EQ((Lines{"new offer"}), rig.Subjects("Junk")) << row.name;
    }
}

TEST(FilterPassImap, AMoveTheServerCannotCarryOutIsKeptAndJudgedAgainNextPass) {
    Rig rig;
    // Meets an empty INBOX, so everything delivered later counts as new.
    rig.Pass(rig.Input(false));
    rig.Deliver("spam@bulk.example", "offer");
    rig.Deliver("friend@example.com", "letter");
    // Makes the server itself fail the MOVE, while judging in INBOX goes on as usual.
    rig.server.SetFolderWritable("Junk", false);
    const PassResult refused = rig.Pass(rig.Input(false));
    // Restored before the checks, since a failing ASSERT leaves the test at once; the next pass
    // needs Junk writable to move both offers.
    rig.server.SetFolderWritable("Junk", true);
    EXPECT_EQ(PassOutcome::DeletionsWithheld, refused.outcome) << refused.errorText;
    ASSERT_EQ(1u, refused.report.size());
    EXPECT_EQ(Verdict::Kept, refused.report[0].verdict);
    EXPECT_NE(std::string::npos, refused.report[0].reason.find("refused to move"))
        << refused.report[0].reason;
    EXPECT_EQ((Lines{"letter", "offer"}), rig.Subjects(""));

    rig.Deliver("spam@bulk.example", "second offer");
    const PassResult next = rig.Pass(rig.Input(false));
    // The record is more than a highest judged UID: "offer" came before "letter" and is judged
    // again, while "letter" is not.
    EXPECT_EQ(2u, next.messageCount) << "the kept message and the new one; not the letter";
    EXPECT_EQ((Lines{"*Moved* [spam@bulk.example] [offer]",
                     "*Moved* [spam@bulk.example] [second offer]"}),
              Report(next));
    EXPECT_EQ((Lines{"letter"}), rig.Subjects(""));
    EXPECT_EQ((Lines{"offer", "second offer"}), rig.Subjects("Junk"));
}

TEST(FilterPassImap, SeveralHundredMessagesMoveExactlyTheRejectedOnes) {
    Rig rig;
    rig.Pass(rig.Input(false));
    constexpr int Count = 400;
    Lines kept;
    Lines moved;
    for (int i = 1; i <= Count; ++i) {
        // Runs of rejected mail of different lengths between authorized messages, so the
        // move names single UIDs and ranges.
        const std::string subject = "message " + std::to_string(1000 + i);
        // Of 400 messages 88 are authorized and 312 rejected. The rejected runs are 1 to 6, 8 to
        // 10, 12 to 13 and so on, and 34 stands alone between 33 and 35.
        const bool authorized = i % 7 == 0 || i % 11 == 0;
        rig.Deliver(authorized ? "friend@example.com" : "spam@bulk.example", subject);
        (authorized ? kept : moved).push_back(subject);
    }
    const PassResult result = rig.Pass(rig.Input(false));
    ASSERT_EQ(PassOutcome::Filtered, result.outcome) << result.errorText;
    EXPECT_EQ(static_cast<std::size_t>(Count), result.messageCount);
    // Moved messages count as deleted here, although they live on in Junk.
    EXPECT_EQ(static_cast<int>(moved.size()), result.deletedCount);
    // kept and moved need no sorting: the subjects run from "message 1001" to "message 1400", all
    // with four digits, so delivery order is also the order Subjects returns.
    EXPECT_EQ(kept, rig.Subjects(""));
    EXPECT_EQ(moved, rig.Subjects("Junk"));
}

TEST(FilterPassImap, AFailedLoginChangesNothingAndKeepsWhereFilteringStands) {
    Rig rig;
    rig.Pass(rig.Input(false));
    rig.Deliver("spam@bulk.example", "offer");
    // The raw text of the file, so a change to any part of the record would show, not just one to
    // the last judged UID.
    const std::string before = rig.dir.Read(ImapStateFileName);
    PassInput wrong = rig.Input(false);
    wrong.account.password = "not-the-password";
    const PassResult result = rig.Pass(wrong);
    EXPECT_EQ(PassOutcome::NotConnected, result.outcome);
    EXPECT_TRUE(result.report.empty());
    // The next pass that logs in judges the message that came meanwhile.
    EXPECT_EQ(before, rig.dir.Read(ImapStateFileName));
    EXPECT_EQ((Lines{"offer"}), rig.Subjects(""));
    // The password that was tried must not reach the log, not even through the line about the
    // failed login.
    EXPECT_EQ(std::string::npos, rig.dir.Read("filter.log").find("not-the-password"));
}

// The look at old mail that comes before acting on it is Read-only, also where no pass has
// recorded the folder yet: it must not leave the old mail to the next ordinary Normal pass.
TEST(FilterPassImap, AReadOnlyLookAtOldMailLeavesItOld) {
    // No pass has run on this Rig, so the look below is the first to meet the folder.
    Rig rig;
    rig.Deliver("spam@bulk.example", "old offer");
    PassInput look = rig.Input(true);
    look.judgeOldImapMail = true;
    // judgeOldImapMail makes the pass judge the offer even though the folder has no record yet.
    const PassResult looked = rig.Pass(look);
    EXPECT_EQ((Lines{"*Reject* [spam@bulk.example] [old offer]"}), Report(looked));
    const PassResult normal = rig.Pass(rig.Input(false));
    EXPECT_EQ(PassOutcome::Filtered, normal.outcome) << normal.errorText << normal.failureReason;
    // Had the look left the offer as new mail, this pass would count 1 and move it to Junk.
    EXPECT_EQ(0u, normal.messageCount) << "old mail is acted on only when asked";
    EXPECT_EQ((Lines{"old offer"}), rig.Subjects(""));
}

} // namespace
