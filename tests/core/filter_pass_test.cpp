// The whole filter pass against a scripted in-memory session: what it sends, what it
// reports and counts, what the server commits, the copies it keeps and the log it writes.
// The same pass against a real server is in filter_pass_dovecot_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/filter_pass.h"
#include "core/text_file.h"
#include "fixtures/fake_mailbox_session.h"
#include "fixtures/pass_report.h"
#include "fixtures/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
using Numbers = std::vector<std::int32_t>;

// This address is in none of the lists PassRig fills, so a message from it is unauthorized unless
// its subject or recipient lets it through.
const char* const Spammer = "Spam <s@bulk.example>";
// The address inside the brackets is the one PassRig inserts in input.senders, without the display
// name.
const char* const Friend = "Ann <ann@friends.example>";
// PassRig inserts this whole string in input.stamps. A subject that contains it is accepted even
// from an unlisted sender, as message 3 of SixMessages shows.
const char* const LiveStamp = "QX7KD 12/31/2026";
// The text is unlike anything else the tests write, so finding it in filter.log can only mean that
// the password was logged.
const char* const Password = "pw-never-logged";

// 2026-12-22 10:30:00 UTC
const std::chrono::system_clock::time_point PinnedNow =
    std::chrono::system_clock::from_time_t(1797935400);

// The unique id is built from number and size, so Message(3, 300, ...) gives "uid-3-300" on every
// call. Two logins scripted from equal numbers and sizes therefore look like the same mailbox.
// Changing number or size on the returned object leaves the id as it was, which the
// changed-mailbox cases rely on.
FakeMessage Message(std::int32_t number, std::int64_t size, const std::string& from,
                    const std::string& subject, const std::string& to = "me@home.example") {
    FakeMessage m;
    m.number = number;
    m.size = size;
    m.uniqueId = "uid-" + std::to_string(number) + "-" + std::to_string(size);
    // The reading takes sender, recipient, subject, while the parameters come as sender, subject,
    // recipient. All three are strings, so a swap would compile and quietly change the verdict.
    m.literal = {from, to, subject};
    return m;
}

// A size of 0 means "use the default", 100 times the number: Spam(3, "third") has 300 octets and
// the id "uid-3-300". A message that is really 0 octets long cannot be asked for here.
FakeMessage Spam(std::int32_t number, const std::string& subject, std::int64_t size = 0) {
    return Message(number, size ? size : std::int64_t{100} * number, Spammer, subject);
}

// The default size is the same as in Spam, so Trusted(3, ...) and Spam(3, ...) share one unique
// id. A test can thus script one message that reads differently in two logins.
FakeMessage Trusted(std::int32_t number, const std::string& subject, std::int64_t size = 0) {
    return Message(number, size ? size : std::int64_t{100} * number, Friend, subject);
}

// Message still supplies the size and the unique id, so the entry matches between logins; only the
// header reading is replaced. headerRefused is not set here: that flag leads to another course, in
// which the pass drops its verdicts and judges afresh.
FakeMessage RefusedTop(std::int32_t number, std::int64_t size = 0) {
    FakeMessage m =
        Message(number, size ? size : std::int64_t{100} * number, "", std::to_string(number));
    // What the session gives for a refused TOP: the number alone as the subject.
    m.literal = HeaderReading{"", "", std::to_string(number)};
    // This flag, not the odd subject, is what makes a normal pass keep the message instead of
    // judging it.
    m.headerWhole = false;
    return m;
}

// The list is taken by value, so one box can be passed to several calls. Logins added to a session
// are used one for each OPEN, and Committed() is indexed by login in the same order.
FakeLogin Login(std::vector<FakeMessage> messages) {
    FakeLogin login;
    login.messages = std::move(messages);
    return login;
}

// A pass over a scratch data directory with the lists every case judges by.
struct PassRig {
    // Holds what the pass writes: the deleted folder and filter.log. The path ends with a
    // separator, since the tests append names to it directly.
    TempDir dir;
    FakeMailboxSession session;
    // Filled by the constructor with a normal pass; a test changes what it needs before it calls
    // Run.
    PassInput input;
    // One (done, total) pair for each progress call, in the order of the calls.
    std::vector<std::pair<std::size_t, std::size_t>> progress;

    // The mode and the keep days stay at the defaults of PassInput. Tests that set neither expect
    // a normal pass that makes copies, with RETR before DELE.
    PassRig() {
        input.account.server = "pop.example.test:1110";
        input.account.userId = "ann";
        input.account.password = Password;
        input.senders.Insert("ann@friends.example");
        input.mailingLists.Insert("club@lists.example");
        input.stamps.Insert(LiveStamp);
        input.dataDir = dir.Path();
        // A pinned clock makes the time in the log and the age of old copies the same on every
        // run.
        input.now = PinnedNow;
    }

    // The callback writes into this rig, so the rig has to outlive the call. The step callback is
    // left out here; the test that needs it calls RunFilterPass itself.
    PassResult Run() {
        return RunFilterPass(input, session, [this](std::size_t done, std::size_t total) {
            progress.emplace_back(done, total);
        });
    }

    // Looks in deleted/new alone, so a file left in tmp or cur does not show up here.
    std::vector<std::string> Copies() const {
        std::vector<std::string> names;
        // With an error code the iterator constructor gives an empty range instead of throwing
        // when the folder does not exist, so "no folder" reads as "no copies".
        std::error_code error;
        for (const auto& e :
             std::filesystem::directory_iterator(dir.Path() + "deleted/new", error)) {
            names.push_back(e.path().filename().string());
        }
        // Directory iteration has no fixed order; sorting keeps results comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// --- the verdicts and what they send ----------------------------------------------------------

std::vector<FakeMessage> SixMessages() {
    // The sender text carries two addresses. The first is in no list and the second differs from
    // the listed one in letter case, so the message passes only if both addresses are looked at
    // and case is ignored.
    FakeMessage viaReplyTo =
        Message(6, 600, "Desk <desk@corp.example> Ann <ANN@Friends.Example>", "via reply-to");
    // The accepted messages pass for different reasons: 1 by its sender, 3 by the stamp in its
    // subject, 4 by the mailing list it was sent to, 6 by the second address. Messages 2 and 5
    // match nothing, so the expected deletions are {2, 5}.
    return {Trusted(1, "trusted sender"),
            Spam(2, "Buy now"),
            Message(3, 300, "Stranger <s@far.example>", std::string("Re: lunch ") + LiveStamp),
            Message(4, 400, "Club Bot <bot@club.example>", "club news", "club@lists.example"),
            Message(5, 500, "Other <o@else.example>", "Cheap watches"),
            viaReplyTo};
}

// Headers are fetched from the end of the listing backwards, deletions go forwards. The transcript
// also fixes that the last RETR comes before the first DELE, so no deletion is sent while a copy
// is still to be made.
TEST(FilterPass, NormalPassCopiesThenDeletesExactlyTheUnauthorized) {
    struct Row {
        const char* name;
        int keepDays;
        const char* transcript;
    };
    const Row rows[] = {
        {"copies kept", 30,
         "OPEN, TOP 6, TOP 5, TOP 4, TOP 3, TOP 2, TOP 1, RETR 2, RETR 5, DELE 2, DELE 5, QUIT"},
        {"keep days 0: no RETR, the header read again to confirm it", 0,
         "OPEN, TOP 6, TOP 5, TOP 4, TOP 3, TOP 2, TOP 1, TOP 2 0, TOP 5 0, DELE 2, DELE 5, QUIT"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassRig rig;
        // 0 days turns copies off; the pass then sends TOP n 0 for each message to be deleted
        // where it would otherwise send RETR n.
        rig.input.keepDeleted.days = row.keepDays;
        rig.session.AddLogin(Login(SixMessages()));

        const PassResult result = rig.Run();

        EXPECT_EQ(rig.session.TranscriptText(), row.transcript);
        // Committed() holds what the server carried out, not what was sent: a DELE takes effect
        // only when its session ends with QUIT.
        EXPECT_EQ(rig.session.Committed()[0], (Numbers{2, 5}));
        EXPECT_EQ(ReportLines(result),
                  (Lines{"*Delete* [Spam <s@bulk.example>] [Buy now]",
                         "*Delete* [Other <o@else.example>] [Cheap watches]"}));
        EXPECT_EQ(result.outcome, PassOutcome::Filtered);
        EXPECT_TRUE(result.sessionOpened);
        EXPECT_FALSE(result.readOnly);
        // Counts the whole listing, whereas a normal report holds just the two messages that were
        // not accepted.
        EXPECT_EQ(result.messageCount, 6u);
        EXPECT_EQ(result.deletedCount, 2);
        EXPECT_EQ(result.keptCount, 0);
        EXPECT_EQ(result.errorText, "");
        // The total is the six messages listed, not the two deletions, so this progress follows
        // the header fetch.
        EXPECT_EQ(rig.progress.back(), std::make_pair(std::size_t{6}, std::size_t{6}));
        if (row.keepDays == 0) {
            EXPECT_TRUE(rig.Copies().empty());
            continue;
        }
        // One copy per deletion, byte for byte what RETR gave, named in its entry.
        ASSERT_EQ(rig.Copies().size(), 2u);
        // Building the list again gives equal messages, and so equal default content. The first
        // report entry is message 2 at index 1, the second is message 5 at index 4.
        const std::vector<FakeMessage> six = SixMessages();
        for (std::size_t i = 0; i < 2; ++i) {
            const ReportEntry& entry = result.report[i];
            EXPECT_EQ(rig.dir.Read("deleted/new/" + entry.copyFile),
                      FakeMailboxSession::DefaultContent(six[i == 0 ? 1 : 4]));
        }
        // In a maildir a file is written in tmp and then moved to new, so a file still in tmp
        // would be an unfinished copy.
        EXPECT_TRUE(std::filesystem::is_empty(rig.dir.Path() + "deleted/tmp"));
        for (const char* sub : {"deleted", "deleted/tmp", "deleted/new", "deleted/cur"}) {
            // The word struct is needed because the function stat hides the type of the same name.
            struct stat info {};
            ASSERT_EQ(::stat((rig.dir.Path() + sub).c_str(), &info), 0) << sub;
            // The mask drops the file type bits. 0700 leaves the kept mail open to its owner
            // alone.
            EXPECT_EQ(info.st_mode & 0777, 0700u) << sub;
        }
    }
}

// A list that failed to load would make listed senders look unauthorized, so a normal pass with
// such a list has to behave exactly like a read-only one. Both rows therefore share the transcript
// and the report.
TEST(FilterPass, ReadOnlyReportsEveryMessageInListingOrderAndSendsNoRetrOrDele) {
    struct Row {
        const char* name;
        bool readOnly;
        const char* incompleteLists;
        const char* errorText;
    };
    const Row rows[] = {
        {"read-only mode", true, "", ""},
        {"normal with a list that failed to load", false, "sender.lst was not loaded",
         "sender.lst was not loaded"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassRig rig;
        rig.input.readOnly = row.readOnly;
        // An empty reason stands for complete lists. A reason that is not empty makes
        // result.readOnly true although the input asked for a normal pass, and comes back as
        // errorText.
        rig.input.incompleteListsReason = row.incompleteLists;
        rig.session.AddLogin(Login(SixMessages()));

        const PassResult result = rig.Run();

        EXPECT_EQ(rig.session.TranscriptText(),
                  "OPEN, TOP 6, TOP 5, TOP 4, TOP 3, TOP 2, TOP 1, QUIT");
        // Accepted messages are listed too, unlike in a normal report, and what would be deleted
        // is called *Reject*. The headers came in as 6 to 1, so the report order is that of the
        // listing, not of arrival.
        EXPECT_EQ(ReportLines(result),
                  (Lines{"*Accept* [Ann <ann@friends.example>] [trusted sender]",
                         "*Reject* [Spam <s@bulk.example>] [Buy now]",
                         "*Accept* [Stranger <s@far.example>] [Re: lunch QX7KD 12/31/2026]",
                         "*Accept* [Club Bot <bot@club.example>] [club news]",
                         "*Reject* [Other <o@else.example>] [Cheap watches]",
                         // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line
                         "*Accept* [Desk <desk@corp.example> Ann <ANN@Friends.Example>] "
                         "[via reply-to]"}));
        EXPECT_TRUE(result.readOnly);
        // A missing list is reported through errorText, but the pass itself still counts as
        // finished.
        EXPECT_EQ(result.outcome, PassOutcome::Filtered);
        EXPECT_EQ(result.deletedCount, 0);
        EXPECT_EQ(result.errorText, row.errorText);
        // Not even an empty folder may appear when nothing can be deleted.
        EXPECT_FALSE(rig.dir.Exists("deleted"));
    }
}

// A message has a literal reading of its header and may have a decoded one; a match in either is
// enough to accept it. Line breaks in a decoded header must not split a report line, since a
// sender could otherwise forge entries.
TEST(FilterPass, EitherReadingAuthorizesAndTheReportShowsTheDecodedOneOnOneLine) {
    PassRig rig;
    FakeMessage encodedStamp = Spam(1, "=?UTF-8?B?UVg3S0QgMTIvMzEvMjAyNg==?=");
    // The sender is unlisted and the literal subject does not contain the stamp text, so this
    // message can be accepted through the decoded subject alone.
    encodedStamp.decoded = HeaderReading{Spammer, "me@home.example", LiveStamp};
    FakeMessage encodedSpam = Spam(2, "=?UTF-8?Q?Gr=C3=BC=C3=9Fe?=");
    // The literals are split because a hex escape takes in every hex digit that follows it:
    // written in one piece, the "a" after \x7f and the "e" after \x9f would become part of the
    // escape.
    encodedSpam.decoded = HeaderReading{"Sp\x7f"
                                        "am\t<s@bulk.example>",
                                        "me@home.example",
                                        "Gr\xc3\xbc\xc3\x9f"
                                        "e\r\naus K\xc3\xb6ln"};
    rig.session.AddLogin(Login({encodedStamp, encodedSpam}));

    const PassResult result = rig.Run();

    EXPECT_EQ(rig.session.Committed()[0], (Numbers{2}));
    // Each control character becomes one space: the 0x7f inside the name, the tab before the
    // address, and CR LF as two spaces. The bytes of the UTF-8 letters stay as they are.
    EXPECT_EQ(ReportLines(result), (Lines{"*Delete* [Sp am <s@bulk.example>] [Gr\xc3\xbc\xc3\x9f"
                                          "e  aus K\xc3\xb6ln]"}));
}

TEST(FilterPass, DeletesByTheNumberTheListingGaveNeverByPosition) {
    struct Row {
        const char* name;
        std::vector<FakeMessage> messages;
        const char* transcript;
        Numbers committed;
    };
    // In the second row the listing is 3, 1, 2. The headers are fetched in the reverse of that, 2,
    // 1, 3, and the copies and deletions follow it, 3 then 2. Sorting by number, or using the
    // position as the number, would give another transcript.
    const Row rows[] = {
        {"gaps in the numbers",
         {Trusted(4, "a"), Spam(7, "b"), Trusted(9, "c")},
         "OPEN, TOP 9, TOP 7, TOP 4, RETR 7, DELE 7, QUIT",
         {7}},
        {"another order",
         {Spam(3, "a"), Trusted(1, "b"), Spam(2, "c")},
         "OPEN, TOP 2, TOP 1, TOP 3, RETR 3, RETR 2, DELE 3, DELE 2, QUIT",
         {3, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassRig rig;
        rig.session.AddLogin(Login(row.messages));
        const PassResult result = rig.Run();
        EXPECT_EQ(rig.session.TranscriptText(), row.transcript);
        // The order counts as well: it is the order in which the DELEs were sent.
        EXPECT_EQ(rig.session.Committed()[0], row.committed);
        EXPECT_EQ(result.deletedCount, static_cast<int>(row.committed.size()));
    }
}

// No messages is an ordinary result, not an error: the outcome is Filtered and the session is
// still closed properly.
TEST(FilterPass, EmptyMailboxReportsNothingAndEndsWithQuit) {
    PassRig rig;
    rig.session.AddLogin(Login({}));
    const PassResult result = rig.Run();
    EXPECT_EQ(rig.session.TranscriptText(), "OPEN, QUIT");
    EXPECT_TRUE(result.report.empty());
    EXPECT_EQ(result.outcome, PassOutcome::Filtered);
    EXPECT_EQ(result.messageCount, 0u);
}

// Each step of the pass is reported in order, so the window never shows an earlier one:
// a run of reports of one step becomes one entry with its last count, and within a run
// the count never goes back.
TEST(FilterPass, ReportsEveryStepInOrder) {
    struct Row {
        const char* name;
        bool readOnly;
        int keepDays;
        const char* steps;
    };
    // Five messages, one of them accepted: filtering counts to 5, copying and deleting to 4. A
    // step that has nothing to do is left out of the sequence, not reported as 0/0.
    const Row rows[] = {
        {"copies kept", false, 30,
         "Connecting, Connected, Filtering 5/5, Keeping copies 4/4, Deleting 4/4, Finishing"},
        {"no copies", false, 0, "Connecting, Connected, Filtering 5/5, Deleting 4/4, Finishing"},
        {"read-only", true, 30, "Connecting, Connected, Filtering 5/5, Finishing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassRig rig;
        rig.input.readOnly = row.readOnly;
        rig.input.keepDeleted.days = row.keepDays;
        rig.session.AddLogin(
            Login({Spam(1, "a"), Spam(2, "b"), Trusted(3, "c"), Spam(4, "d"), Spam(5, "e")}));
        // One entry for each run of equal steps, with the last count seen. A step that came back
        // later would open a second entry and so break the expected text.
        std::vector<std::pair<PassPhase, std::pair<std::size_t, std::size_t>>> runs;
        bool countWentBack = false;
        // The progress callback is empty here, so the steps must be reported without it.
        RunFilterPass(rig.input, rig.session, nullptr,
                      [&](PassPhase phase, std::size_t done, std::size_t total) {
                          if (!runs.empty() && runs.back().first == phase) {
                              // Compared before the stored count is overwritten, and only within
                              // one run: 3/5 followed by 2/5 sets the flag, while a new step may
                              // start again from a low count. Once set, the flag stays set.
                              countWentBack |= done < runs.back().second.first;
                              runs.back().second = {done, total};
                          } else {
                              runs.push_back({phase, {done, total}});
                          }
                      });
        std::string steps;
        for (const auto& [phase, count] : runs) {
            // Indexed by the numeric value of PassPhase, so the names must stand in the order of
            // the enumerators. "Moving" keeps its place although no row expects it; without it
            // "Finishing" would be read from the wrong slot.
            static const char* const Names[] = {"Connecting",     "Connected", "Filtering",
                                                "Keeping copies", "Deleting",  "Moving",
                                                "Finishing"};
            steps += (steps.empty() ? "" : ", ") + std::string(Names[static_cast<int>(phase)]);
            // Steps without a total, such as Connecting, are written by name alone.
            if (count.second > 0) {
                steps += " " + std::to_string(count.first) + "/" + std::to_string(count.second);
            }
        }
        EXPECT_EQ(steps, row.steps);
        EXPECT_FALSE(countWentBack);
    }
}

// Part of a header is not enough to delete by, because the part that is missing might have
// authorized the message. In read-only mode nothing can be lost, so the message is judged by what
// was read.
TEST(FilterPass, HeaderNeverReadWholeIsKeptInNormalModeAndJudgedInReadOnly) {
    // Sender and subject are readable and would be judged as spam, which shows that the message is
    // kept because the header is incomplete, not because it is unclear.
    FakeMessage cut = Spam(1, "cheap");
    cut.headerWhole = false;
    struct Row {
        const char* name;
        bool readOnly;
        FakeMessage first;
        Lines report;
    };
    const Row rows[] = {
        {"TOP refused, Normal", false, RefusedTop(1), {"*Kept* [] [1]"}},
        {"TOP cut off, Normal", false, cut, {"*Kept* [Spam <s@bulk.example>] [cheap]"}},
        {"TOP refused, Read-only",
         true,
         RefusedTop(1),
         {"*Reject* [] [1]", "*Accept* [Ann <ann@friends.example>] [from a friend]"}},
        {"TOP cut off, Read-only",
         true,
         cut,
         {"*Reject* [Spam <s@bulk.example>] [cheap]",
          "*Accept* [Ann <ann@friends.example>] [from a friend]"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassRig rig;
        rig.input.readOnly = row.readOnly;
        rig.session.AddLogin(Login({row.first, Trusted(2, "from a friend")}));

        const PassResult result = rig.Run();

        // The fault ended the session: no QUIT, no second login, nothing deleted.
        EXPECT_EQ(rig.session.TranscriptText(), "OPEN, TOP 2, TOP 1");
        EXPECT_EQ(ReportLines(result), row.report);
        EXPECT_EQ(result.deletedCount, 0);
        EXPECT_EQ(result.messageCount, 2u);
        // No deletion was decided on, so none was held back: the outcome is Filtered, not
        // DeletionsWithheld.
        EXPECT_EQ(result.outcome, PassOutcome::Filtered);
        if (!row.readOnly) {
            EXPECT_EQ(result.report[0].reason, "the header was not read whole");
            EXPECT_EQ(result.keptCount, 1);
        }
    }
}

TEST(FilterPass, UnreadHeaderDoesNotHoldBackTheDeletionOfJudgedMail) {
    // Message 2's TOP is refused, which ends the session: the deletion of message 1 needs a
    // fresh login, whose listing matches, so DELE 1 goes out there.
    PassRig rig;
    // Both logins are scripted from the same box, so numbers, sizes and unique ids agree and the
    // verdict of the first session still holds in the second.
    const std::vector<FakeMessage> box = {Spam(1, "cheap"), RefusedTop(2)};
    rig.session.AddLogin(Login(box)).AddLogin(Login(box));

    const PassResult result = rig.Run();

    // The second session sends no TOP for judging. It goes straight to the copy and the deletion,
    // using the verdict already made.
    EXPECT_EQ(rig.session.TranscriptText(),
              "OPEN, TOP 2, TOP 1, ABANDON, OPEN, RETR 1, DELE 1, QUIT");
    EXPECT_EQ(ReportLines(result),
              (Lines{"*Delete* [Spam <s@bulk.example>] [cheap]", "*Kept* [] [2]"}));
    EXPECT_EQ(rig.session.Committed()[1], (Numbers{1}));
    EXPECT_EQ(result.deletedCount, 1);
    EXPECT_EQ(result.keptCount, 1);
}

// Message numbers are valid within one session only. Before a verdict is used in a new session,
// the new listing must prove that the numbers still mean the same messages; otherwise DELE could
// hit mail that was never judged.
TEST(FilterPass, FreshLoginDeletesOnlyWhenItShowsTheSameMailbox) {
    // Message 2 ends the first session, so the deletions of 1 and 3 depend on the second login in
    // every row.
    const std::vector<FakeMessage> judged = {Spam(1, "first"), RefusedTop(2), Spam(3, "third")};
    auto shifted = [&] {
        // One message gone and a new one of the same size at the end: numbers and sizes
        // match, the unique ids do not.
        std::vector<FakeMessage> box = {Trusted(1, "x", 100), Trusted(2, "y", 200),
                                        Trusted(3, "z", 300)};
        // Trusted(1, "x", 100) would get "uid-1-100", the very id of the judged message 1, so the
        // ids have to be replaced by hand.
        box[0].uniqueId = "uid-other-1";
        // The judged message 3 now stands at number 2. A DELE 3 sent on the strength of sizes
        // alone would remove the new mail instead.
        box[1].uniqueId = judged[2].uniqueId;
        box[2].uniqueId = "uid-new";
        return box;
    };
    // With ids false the login is scripted as one whose server gives no unique ids.
    auto withIds = [](std::vector<FakeMessage> box, bool ids) {
        FakeLogin login = Login(std::move(box));
        login.uniqueIds = ids;
        return login;
    };
    // New mail at the end leaves numbers 1 to 3 as they were, so the deletions may still go ahead.
    std::vector<FakeMessage> appended = judged;
    appended.push_back(Trusted(4, "new mail"));
    // Message 1 is gone and the others move up by one while keeping their ids. DELE 1 would now
    // hit the message whose header was never read.
    std::vector<FakeMessage> removed = {judged[1], judged[2]};
    removed[0].number = 1;
    removed[1].number = 2;
    // Only message 2 differs, 250 octets instead of 200, and it is not one to be deleted. A
    // mismatch anywhere among the judged messages still holds back every deletion.
    std::vector<FakeMessage> resized = judged;
    resized[1].size = 250;

    struct Row {
        const char* name;
        bool verdictIds;
        FakeLogin second;
        bool deletes;
        const char* reason;
    };
    // The last two rows show which ids decide: with none on the new login the deletions are
    // withheld, while ids given there are enough even if the first session had none to compare
    // with.
    const Row rows[] = {
        {"same listing", true, withIds(judged, true), true, ""},
        {"new mail appended", true, withIds(appended, true), true, ""},
        {"a message removed meanwhile", true, withIds(removed, true), false,
         "the mailbox changed since it was judged"},
        {"same count, a size differs", true, withIds(resized, true), false,
         "the mailbox changed since it was judged"},
        {"shifted same-shape mailbox, unique ids differ", true, withIds(shifted(), true), false,
         "the mailbox changed since it was judged"},
        {"shifted same-shape mailbox, UIDL refused on the new login", true,
         withIds(shifted(), false), false, "the server gave no unique ids after logging in again"},
        {"no UIDL in either session", false, withIds(judged, false), false,
         "the server gave no unique ids after logging in again"},
        {"no UIDL at the verdict, ids now", false, withIds(judged, true), true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassRig rig;
        rig.input.keepDeleted.days = 0;
        rig.session.AddLogin(withIds(judged, row.verdictIds)).AddLogin(row.second);

        const PassResult result = rig.Run();

        if (row.deletes) {
            // The header of each message to be deleted is read again in the new session before the
            // first DELE goes out.
            EXPECT_EQ(rig.session.TranscriptText(),
                      "OPEN, TOP 3, TOP 2, TOP 1, ABANDON, OPEN, TOP 1 0, TOP 3 0, DELE 1, DELE 3, "
                      "QUIT");
            EXPECT_EQ(result.outcome, PassOutcome::Filtered);
            EXPECT_EQ(rig.session.Committed()[1], (Numbers{1, 3}));
            EXPECT_EQ(ReportLines(result),
                      (Lines{"*Delete* [Spam <s@bulk.example>] [first]", "*Kept* [] [2]",
                             "*Delete* [Spam <s@bulk.example>] [third]"}));
            EXPECT_EQ(result.deletedCount, 2);
        } else {
            // A session that turns out to show another mailbox is still closed with QUIT, with no
            // DELE sent in it.
            EXPECT_EQ(rig.session.TranscriptText(),
                      "OPEN, TOP 3, TOP 2, TOP 1, ABANDON, OPEN, QUIT");
            EXPECT_TRUE(rig.session.Committed()[1].empty());
            EXPECT_EQ(ReportLines(result),
                      (Lines{"*Kept* [Spam <s@bulk.example>] [first]", "*Kept* [] [2]",
                             "*Kept* [Spam <s@bulk.example>] [third]"}));
            EXPECT_EQ(result.report[0].reason, row.reason);
            EXPECT_EQ(result.deletedCount, 0);
            // Kept counts 3, the two withheld deletions and the unread message 2; withheldCount
            // counts only the two that had been judged for deletion.
            EXPECT_EQ(result.keptCount, 3);
            EXPECT_EQ(result.outcome, PassOutcome::DeletionsWithheld);
            EXPECT_EQ(result.withheldReason, row.reason);
            EXPECT_EQ(result.withheldCount, 2);
        }
    }
}

TEST(FilterPass, DeletionsOfASessionEndingWithoutQuitAreReportedAsKept) {
    // Three unauthorized messages; one DELE window. A refused DELE ends its session without
    // QUIT, so the server carries out none of the DELEs sent in it; the ones after the
    // refusal are tried on a fresh login.
    struct Row {
        // The number of the message whose DELE gets the scripted reply; the test subtracts 1 to
        // index the box and the report.
        const char* name;
        std::int32_t refused;
        DeleteReply reply;
        int keepDays;
        const char* transcript;
        Lines report;
        int deleted;
    };
    const Lines firstTwoKept = {"*Kept* [Spam <s@bulk.example>] [first]",
                                "*Kept* [Spam <s@bulk.example>] [second]"};
    // Takes the lines by value, so firstTwoKept stays unchanged for the next row.
    auto with = [](Lines lines, const char* last) {
        lines.push_back(last);
        return lines;
    };
    // The DELEs go out together, so DELE 3 was already sent when the answer to DELE 2 is dealt
    // with, and it is sent again on the new login. The check or copy of message 3 is not repeated.
    // Message 1, though accepted, is not tried again and ends as kept. When the last DELE is
    // refused nothing is left to try, and the second scripted login stays unused.
    const Row rows[] = {
        {"refused in the middle: a fresh login deletes the rest", 2, DeleteReply::Refused, 0,
         "OPEN, TOP 3, TOP 2, TOP 1, TOP 1 0, TOP 2 0, TOP 3 0, DELE 1, DELE 2, DELE 3, ABANDON, "
         "OPEN, DELE 3, QUIT",
         with(firstTwoKept, "*Delete* [Spam <s@bulk.example>] [third]"), 1},
        {"refused in the middle, copies kept: no second RETR", 2, DeleteReply::Refused, 30,
         "OPEN, TOP 3, TOP 2, TOP 1, RETR 1, RETR 2, RETR 3, DELE 1, DELE 2, DELE 3, ABANDON, "
         "OPEN, DELE 3, QUIT",
         with(firstTwoKept, "*Delete* [Spam <s@bulk.example>] [third]"), 1},
        {"no reply in the middle", 2, DeleteReply::NoReply, 0,
         "OPEN, TOP 3, TOP 2, TOP 1, TOP 1 0, TOP 2 0, TOP 3 0, DELE 1, DELE 2, DELE 3, ABANDON, "
         "OPEN, DELE 3, QUIT",
         with(firstTwoKept, "*Delete* [Spam <s@bulk.example>] [third]"), 1},
        {"refused last: the session ends without QUIT", 3, DeleteReply::Refused, 0,
         "OPEN, TOP 3, TOP 2, TOP 1, TOP 1 0, TOP 2 0, TOP 3 0, DELE 1, DELE 2, DELE 3",
         with(firstTwoKept, "*Kept* [Spam <s@bulk.example>] [third]"), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassRig rig;
        rig.input.keepDeleted.days = row.keepDays;
        std::vector<FakeMessage> box = {Spam(1, "first"), Spam(2, "second"), Spam(3, "third")};
        box[row.refused - 1].deleteReply = row.reply;
        rig.session.AddLogin(Login(box)).AddLogin(Login(box));

        const PassResult result = rig.Run();

        EXPECT_EQ(rig.session.TranscriptText(), row.transcript);
        EXPECT_EQ(ReportLines(result), row.report);
        EXPECT_EQ(result.deletedCount, row.deleted);
        // The server accepted DELE 1, but without QUIT even that one is not carried out.
        EXPECT_TRUE(rig.session.Committed()[0].empty());
        const std::string& reason = result.report[row.refused - 1].reason;
        // rfind with position 0 tests for a prefix. The text after it depends on the reply, so it
        // is not compared.
        EXPECT_EQ(reason.rfind("the server did not accept the deletion: ", 0), 0u) << reason;
        // Mail the pass wanted gone stayed: never an ordinary finish, and no copy of it left.
        EXPECT_EQ(result.outcome, PassOutcome::DeletionsWithheld);
        EXPECT_NE(result.withheldReason, "");
        // With copies on, three were made and one message was deleted, so two copies must have
        // been removed again and one is left. With 0 days none were made.
        EXPECT_EQ(rig.Copies().size(), static_cast<std::size_t>(row.keepDays > 0 ? row.deleted : 0))
            << "copies left";
    }
}

// The server carries out deletions when it handles QUIT. If its answer is lost, the client cannot
// tell whether that happened, so neither "deleted" nor "kept" would be true.
TEST(FilterPass, QuitWithoutAReplyLeavesTheDeletionsUnconfirmed) {
    PassRig rig;
    FakeLogin login = Login({Spam(1, "first"), Trusted(2, "hi"), Spam(3, "third")});
    login.quit = QuitOutcome::Unconfirmed;
    rig.session.AddLogin(login);

    const PassResult result = rig.Run();

    EXPECT_EQ(rig.session.TranscriptText(),
              "OPEN, TOP 3, TOP 2, TOP 1, RETR 1, RETR 3, DELE 1, DELE 3, QUIT");
    EXPECT_EQ(ReportLines(result), (Lines{"*Delete unconfirmed* [Spam <s@bulk.example>] [first]",
                                          "*Delete unconfirmed* [Spam <s@bulk.example>] [third]"}));
    // Unconfirmed deletions have a count of their own and must not be added to the deleted ones.
    EXPECT_EQ(result.deletedCount, 0);
    EXPECT_EQ(result.unconfirmedCount, 2);
    // The server may have carried them out: the copies stay.
    EXPECT_EQ(rig.Copies().size(), 2u);
}

TEST(FilterPass, OpenThatFailsEndsThePassBeforeAnythingIsJudged) {
    struct Row {
        const char* name;
        FakeLogin::Result result;
        PassOutcome outcome;
        const char* failureReason;
        const char* errorText;
        const char* fingerprint;
    };
    // A refusal is an answer from the server: the outcome is NotConnected and the text goes to
    // failureReason. An exception gives Failed with the text in errorText, and the certificate
    // case also hands back the fingerprint.
    const Row rows[] = {
        {"login refused", FakeLogin::Result::Refused, PassOutcome::NotConnected,
         "-ERR [AUTH] authentication failed", "", ""},
        {"host error", FakeLogin::Result::Throws, PassOutcome::Failed, "",
         "cannot resolve pop.example.test", ""},
        {"untrusted certificate", FakeLogin::Result::ThrowsCertificate, PassOutcome::Failed, "",
         "certificate not trusted", "AB:CD:EF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassRig rig;
        // The box holds a message that would be deleted, so going on after the failed login would
        // show in the transcript.
        FakeLogin login = Login({Spam(1, "x")});
        login.result = row.result;
        // FakeLogin has one text for both kinds of failure; each row fills just one of the two
        // expected fields, and that one is scripted.
        login.failure = *row.failureReason ? row.failureReason : row.errorText;
        rig.session.AddLogin(login);

        const PassResult result = rig.Run();

        EXPECT_EQ(rig.session.TranscriptText(), "OPEN");
        EXPECT_EQ(result.outcome, row.outcome);
        EXPECT_FALSE(result.sessionOpened);
        EXPECT_EQ(result.failureReason, row.failureReason);
        EXPECT_EQ(result.errorText, row.errorText);
        EXPECT_EQ(result.untrustedFingerprint, row.fingerprint);
        EXPECT_TRUE(result.report.empty());
    }
}

TEST(FilterPass, ErrorInTheMiddleAbandonsTheSessionAndKeepsEveryUncommittedDeletion) {
    struct Row {
        const char* name;
        const char* throwAt;
        const char* transcript;
    };
    // The "!" marks the command at which the session threw. No command follows it, not even QUIT,
    // so a DELE sent earlier in the session is never committed.
    const Row rows[] = {
        {"protocol error at a DELE", "DELE 3",
         "OPEN, TOP 3, TOP 2, TOP 1, RETR 1, RETR 3, DELE 1, DELE 3 !"},
        {"protocol error at a RETR", "RETR 3", "OPEN, TOP 3, TOP 2, TOP 1, RETR 1, RETR 3 !"},
        {"protocol error in the header fetch", "TOP 1", "OPEN, TOP 3, TOP 2, TOP 1 !"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassRig rig;
        rig.session.AddLogin(Login({Spam(1, "first"), Trusted(2, "hi"), Spam(3, "third")}));
        rig.session.ThrowAt(row.throwAt, "the server sent \"* garbage\"");

        const PassResult result = rig.Run();

        EXPECT_EQ(rig.session.TranscriptText(), row.transcript);
        EXPECT_EQ(result.outcome, PassOutcome::Failed);
        EXPECT_EQ(result.errorText, "the server sent \"* garbage\"");
        EXPECT_EQ(result.deletedCount, 0);
        EXPECT_TRUE(rig.session.Committed()[0].empty());
        // Headers are read from 3 down to 1, so this error comes at the last one. The two headers
        // already read are still not judged: the report stays empty, although the session had been
        // opened.
        if (std::string(row.throwAt) == "TOP 1") {
            EXPECT_TRUE(result.report.empty());
            EXPECT_TRUE(result.sessionOpened);
            continue;
        }
        // The entries judged before the error survive it, turned into *Kept*, so the user still
        // sees what the pass would have deleted.
        EXPECT_EQ(ReportLines(result), (Lines{"*Kept* [Spam <s@bulk.example>] [first]",
                                              "*Kept* [Spam <s@bulk.example>] [third]"}));
        EXPECT_EQ(result.keptCount, 2);
    }
}

// An exception at the second login makes the pass Failed, unlike a refusal there, which gives
// DeletionsWithheld. The entries judged in the first session are reported in both cases.
TEST(FilterPass, ErrorWhileLoggingInAgainEndsThePassWithTheJudgedEntries) {
    PassRig rig;
    rig.input.keepDeleted.days = 0;
    FakeLogin second;
    second.result = FakeLogin::Result::Throws;
    second.failure = "the server's listing is out of order";
    rig.session.AddLogin(Login({Spam(1, "first"), RefusedTop(2)})).AddLogin(second);

    const PassResult result = rig.Run();

    EXPECT_EQ(rig.session.TranscriptText(), "OPEN, TOP 2, TOP 1, ABANDON, OPEN");
    EXPECT_EQ(result.outcome, PassOutcome::Failed);
    EXPECT_EQ(result.errorText, "the server's listing is out of order");
    EXPECT_EQ(ReportLines(result),
              (Lines{"*Kept* [Spam <s@bulk.example>] [first]", "*Kept* [] [2]"}));
}

TEST(FilterPass, RefusedLoginAgainIsReportedAsDeletionsWithheld) {
    PassRig rig;
    FakeLogin refused;
    refused.result = FakeLogin::Result::Refused;
    refused.failure = "-ERR [IN-USE] mailbox locked";
    // The refused header ends the first session, so the deletions need a second login.
    rig.session.AddLogin(Login({Spam(1, "first"), RefusedTop(2)})).AddLogin(refused);

    const PassResult result = rig.Run();

    EXPECT_EQ(result.outcome, PassOutcome::DeletionsWithheld);
    // The server's own words follow a fixed prefix, and the same text is used in the report entry
    // and in the log.
    EXPECT_EQ(result.withheldReason, "could not log in again: -ERR [IN-USE] mailbox locked");
    // Message 2 is kept because of its unread header, so it does not count as a withheld deletion.
    EXPECT_EQ(result.withheldCount, 1);
    EXPECT_EQ(result.report[0].reason, result.withheldReason);
    EXPECT_NE(rig.dir.Read("filter.log").find("withheld=could not log in again"),
              std::string::npos);
    EXPECT_TRUE(rig.Copies().empty()) << "the copy of a message that stayed goes";
}

// A header the server refused may be a reply that belongs to another command: the pass does
// not act on what that session read, it logs in again and judges afresh.
TEST(FilterPass, RefusedHeaderMakesThePassJudgeAfreshAfterAFreshLogin) {
    PassRig rig;
    FakeMessage refused = Trusted(2, "hello");
    // Both flags are set, unlike in RefusedTop. headerRefused is what casts doubt on the other
    // replies of the session, so the verdicts on messages 1 and 3 are dropped along with this one.
    refused.headerWhole = false;
    refused.headerRefused = true;
    // In the first session message 3's reply was shifted: it read as spam.
    rig.session.AddLogin(Login({Spam(1, "first"), refused, Spam(3, "shifted")}))
        .AddLogin(Login({Spam(1, "first"), Trusted(2, "hello"), Trusted(3, "hi again")}));

    const PassResult result = rig.Run();

    EXPECT_EQ(rig.session.TranscriptText(), "OPEN, TOP 3, TOP 2, TOP 1, ABANDON, OPEN, TOP 3, "
                                            "TOP 2, TOP 1, RETR 1, DELE 1, QUIT");
    // Message 3 read as spam in the first session and as a friend's mail in the second; only the
    // second reading may count.
    EXPECT_EQ(rig.session.Committed()[1], (Numbers{1}));
    EXPECT_EQ(result.outcome, PassOutcome::Filtered);
    EXPECT_EQ(ReportLines(result), (Lines{"*Delete* [Spam <s@bulk.example>] [first]"}));
}

// --- copies before deletion -------------------------------------------------------------------

TEST(FilterPass, CopyThatCannotBeMadeKeepsItsMessageAndThePassGoesOn) {
    struct Row {
        const char* name;
        FakeMessage::Retrieval retrieval;
        const char* transcript;
        const char* reason;
    };
    // After a refusal the session is still open and has to be abandoned; after a cut-off it is
    // already gone, so no ABANDON appears. RETR 1 is not repeated, since its copy is on disk, and
    // DELE 1 waits until the copies are done in the second session.
    const Row rows[] = {
        {"RETR refused", FakeMessage::Retrieval::Refused,
         "OPEN, TOP 3, TOP 2, TOP 1, RETR 1, RETR 2, ABANDON, OPEN, RETR 3, DELE 1, DELE 3, QUIT",
         "the copy could not be made: -ERR no such message"},
        {"RETR cut off", FakeMessage::Retrieval::CutOff,
         "OPEN, TOP 3, TOP 2, TOP 1, RETR 1, RETR 2, OPEN, RETR 3, DELE 1, DELE 3, QUIT",
         "the copy could not be made: the connection was closed in the middle of the reply"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassRig rig;
        std::vector<FakeMessage> box = {Spam(1, "first"), Spam(2, "second"), Spam(3, "third")};
        box[1].retrieval = row.retrieval;
        FakeLogin again = Login(box);
        // The second login would hand message 2 over whole. It is kept because the pass does not
        // try it again, not because the retrieval fails twice.
        again.messages[1].retrieval = FakeMessage::Retrieval::Whole;
        rig.session.AddLogin(Login(box)).AddLogin(again);

        const PassResult result = rig.Run();

        EXPECT_EQ(rig.session.TranscriptText(), row.transcript);
        EXPECT_EQ(rig.session.Committed()[1], (Numbers{1, 3}));
        EXPECT_EQ(ReportLines(result), (Lines{"*Delete* [Spam <s@bulk.example>] [first]",
                                              "*Kept* [Spam <s@bulk.example>] [second]",
                                              "*Delete* [Spam <s@bulk.example>] [third]"}));
        EXPECT_EQ(result.report[1].reason, row.reason);
        EXPECT_EQ(result.deletedCount, 2);
        EXPECT_EQ(rig.Copies().size(), 2u);
        EXPECT_NE(rig.dir.Read("filter.log").find(row.reason), std::string::npos);
    }
}

// Exit during the copy phase: the pass ends without QUIT, and no copy is left of a message
// that stayed on the server, so the next pass finds none twice.
TEST(FilterPass, PassEndedDuringTheCopiesLeavesNoCopyOfMailThatStayed) {
    PassRig rig;
    rig.session.AddLogin(Login({Spam(1, "first"), Spam(2, "second"), Spam(3, "third")}));
    // By now the copies of messages 1 and 2 are written, so there is something to clean up.
    rig.session.ThrowAt("RETR 3", "the mail session was cancelled");

    const PassResult result = rig.Run();

    EXPECT_EQ(rig.session.TranscriptText(), "OPEN, TOP 3, TOP 2, TOP 1, RETR 1, RETR 2, RETR 3 !");
    EXPECT_EQ(result.outcome, PassOutcome::Failed);
    EXPECT_TRUE(rig.Copies().empty());
    for (const ReportEntry& e : result.report) {
        EXPECT_EQ(e.verdict, Verdict::Kept);
        // The name is cleared together with the file, so the report does not point to a copy that
        // is gone.
        EXPECT_EQ(e.copyFile, "");
    }
}

// A copy is made once per unique id: a pass that ended after its copies but before QUIT
// was confirmed leaves a copy, and the next pass finds it and makes no second one.
TEST(FilterPass, CopyIsMadeOncePerUniqueIdAcrossPasses) {
    PassRig rig;
    FakeLogin unconfirmed = Login({Spam(1, "first")});
    unconfirmed.quit = QuitOutcome::Unconfirmed;
    rig.session.AddLogin(unconfirmed);
    const PassResult first = rig.Run();
    ASSERT_EQ(first.unconfirmedCount, 1);
    ASSERT_EQ(rig.Copies().size(), 1u) << "an unconfirmed deletion keeps its copy";

    // A new session with the same input, and so the same data directory. Spam(1, "first") has the
    // id "uid-1-100" again, by which the earlier copy is found.
    FakeMailboxSession again;
    again.AddLogin(Login({Spam(1, "first")}));
    const PassResult second = RunFilterPass(rig.input, again, {});

    // No RETR is sent because the copy exists; the header is read again with TOP 1 0 before the
    // deletion, as in a pass without copies.
    EXPECT_EQ(again.TranscriptText(), "OPEN, TOP 1, TOP 1 0, DELE 1, QUIT");
    EXPECT_EQ(second.deletedCount, 1);
    EXPECT_EQ(rig.Copies().size(), 1u);
    // The copy that was found is named with its folder, "new/" and the file name.
    EXPECT_EQ(second.report[0].copyFile, "new/" + rig.Copies()[0]);
}

TEST(FilterPass, SessionThatGivesNoMessageBackDoesNotLogInAgainForEver) {
    PassRig rig;
    FakeMessage lost = Spam(1, "lost");
    lost.retrieval = FakeMessage::Retrieval::Vanishes;
    // More logins are scripted than the pass should use, so an unwanted retry would show as
    // another OPEN in the transcript.
    for (int i = 0; i < 3; ++i) {
        rig.session.AddLogin(Login({lost}));
    }

    const PassResult result = rig.Run();

    EXPECT_EQ(rig.session.TranscriptText(), "OPEN, TOP 1, RETR 1");
    EXPECT_EQ(ReportLines(result), (Lines{"*Kept* [Spam <s@bulk.example>] [lost]"}));
    EXPECT_EQ(result.report[0].reason, "the copy could not be made: no reply");
}

// The limit is 2 * 1024 = 2048 octets. Message 2 has exactly that and is fetched whole; message 1
// has one octet more, so only its header is fetched, with TOP 1 0.
TEST(FilterPass, MessageOverTheSizeLimitKeepsItsHeaderWithANote) {
    PassRig rig;
    rig.input.keepDeleted.maxKb = 2;
    FakeMessage big = Spam(1, "big", 2049);
    big.content = "From: Spam\nSubject: big\n\n" + std::string(2000, 'x') + "\n";
    rig.session.AddLogin(Login({big, Spam(2, "small", 2048)}));

    const PassResult result = rig.Run();

    EXPECT_EQ(rig.session.TranscriptText(),
              "OPEN, TOP 2, TOP 1, TOP 1 0, RETR 2, DELE 1, DELE 2, QUIT");
    ASSERT_EQ(result.deletedCount, 2);
    // The note gives the size from the listing, 2049, not the length of the scripted content,
    // which is 2026. The copy ends with the last header line: neither the blank line nor the body
    // is kept.
    EXPECT_EQ(rig.dir.Read("deleted/new/" + result.report[0].copyFile),
              "X-Sealgate-Note: body not kept (2049 octets)\nFrom: Spam\nSubject: big\n");
}

TEST(FilterPass, DeletedFolderThatCannotBeWrittenKeepsEveryMessage) {
    PassRig rig;
    // A plain file with the folder's name makes every path below it fail, whatever rights the test
    // runs with.
    rig.dir.Write("deleted", "a file where the folder should be");
    rig.session.AddLogin(Login({Spam(1, "first"), Trusted(2, "hi"), Spam(3, "third")}));

    const PassResult result = rig.Run();

    // A message whose copy cannot be written gets no DELE. The session itself is sound, so it ends
    // with QUIT.
    EXPECT_EQ(rig.session.TranscriptText(), "OPEN, TOP 3, TOP 2, TOP 1, RETR 1, RETR 3, QUIT");
    EXPECT_EQ(ReportLines(result), (Lines{"*Kept* [Spam <s@bulk.example>] [first]",
                                          "*Kept* [Spam <s@bulk.example>] [third]"}));
    EXPECT_EQ(result.outcome, PassOutcome::Filtered);
    const std::string reason = result.report[0].reason;
    // The reason must name the path and the system's error text, so that the user can find what is
    // in the way.
    EXPECT_NE(reason.find(rig.dir.Path() + "deleted"), std::string::npos) << reason;
    EXPECT_NE(reason.find("Not a directory"), std::string::npos) << reason;
    EXPECT_NE(rig.dir.Read("filter.log").find(reason), std::string::npos);
}

TEST(FilterPass, PurgesCopiesOlderThanTheKeepDaysByFileTime) {
    struct Row {
        const char* name;
        int keepDays;
        Lines left;
    };
    // The files are 29 and 31 days old, one on each side of the limit, in both new and cur. With 0
    // days nothing is removed: 0 switches copies off and does not mean that every copy is too old.
    const Row rows[] = {
        {"30 days", 30, {"cur/1795000000.M1P1Q29.box,S=2:2,S", "new/1795000000.M1P1Q29.box,S=2"}},
        {"copies off: nothing purged",
         0,
         {"cur/1795000000.M1P1Q29.box,S=2:2,S", "cur/1795000000.M1P1Q31.box,S=2:2,S",
          "new/1795000000.M1P1Q29.box,S=2", "new/1795000000.M1P1Q31.box,S=2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PassRig rig;
        rig.input.keepDeleted.days = row.keepDays;
        // create_directory makes a single level, so the parent has to come first.
        for (const char* sub : {"deleted", "deleted/new", "deleted/cur", "deleted/tmp"}) {
            std::filesystem::create_directory(rig.dir.Path() + sub);
        }
        // The number at the start of the names is the same in all four, so only the file time can
        // tell the old copies from the recent ones.
        for (const std::string name :
             {"new/1795000000.M1P1Q29.box,S=2", "new/1795000000.M1P1Q31.box,S=2",
              "cur/1795000000.M1P1Q29.box,S=2:2,S", "cur/1795000000.M1P1Q31.box,S=2:2,S"}) {
            rig.dir.Write("deleted/" + name, "x\n");
            const int days = name.find("29") != std::string::npos ? 29 : 31;
            const std::time_t when =
                std::chrono::system_clock::to_time_t(PinnedNow - std::chrono::hours(24 * days));
            // The first element sets the access time, the second the modification time.
            const struct timespec times[2] = {{when, 0}, {when, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, rig.dir.File("deleted/" + name).c_str(), times, 0), 0);
        }
        // The mailbox is empty, so purging must not depend on there being something to delete.
        rig.session.AddLogin(Login({}));

        rig.Run();

        Lines left;
        for (const char* sub : {"cur", "new"}) {
            for (const auto& e :
                 std::filesystem::directory_iterator(rig.dir.Path() + "deleted/" + sub)) {
                left.push_back(std::string(sub) + "/" + e.path().filename().string());
            }
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, row.left);
    }
}

// --- the log ----------------------------------------------------------------------------------

TEST(FilterPass, LogHoldsOneLineForThePassAndOneForEachMessageJudged) {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    PassRig rig;
    FakeMessage keptCopy = Spam(3, "no copy");
    keptCopy.retrieval = FakeMessage::Retrieval::Refused;
    // One message for each kind of log line: unread header, deleted, copy failed, accepted.
    const std::vector<FakeMessage> box = {RefusedTop(1), Spam(2, "deleted"), keptCopy,
                                          Trusted(4, "hi")};
    FakeLogin again = Login(box);
    // Message 3 could be fetched on the third login, yet it has to stay kept after the refusal on
    // the second.
    again.messages[2].retrieval = FakeMessage::Retrieval::Whole;
    // The first login ends at the refused TOP; the second copies message 2, and its RETR 3
    // is refused; the third deletes message 2.
    rig.session.AddLogin(Login(box)).AddLogin(Login(box)).AddLogin(again);

    const PassResult result = rig.Run();
    ASSERT_EQ(result.deletedCount, 1);

    // The report follows the listing, so index 1 is message 2. The file name is decided while the
    // pass runs, so the expected log line is built from it.
    const std::string copy = result.report[1].copyFile;
    struct Row {
        const char* name;
        std::string line;
    };
    // In the order of the log: the pass first, then the messages as listed. Of the 4 judged, 1 is
    // deleted and 2 are kept; the accepted one appears in neither count.
    const Row rows[] = {
        {"the pass", "2026-12-22T10:30:00+00:00 pass server=pop.example.test:1110 mode=Normal "
                     "judged=4 deleted=1 kept=2"},
        {"refused TOP", "*Kept* [] [1] size=100 reason=the header was not read whole"},
        {"deletion", "*Delete* [Spam <s@bulk.example>] [deleted] size=200 copy=" + copy},
        {"kept message", "*Kept* [Spam <s@bulk.example>] [no copy] size=300 reason=the copy "
                         "could not be made: -ERR no such message"},
        {"authorized, which the report leaves out",
         "*Accept* [Ann <ann@friends.example>] [hi] size=400"},
    };
    const std::string log = rig.dir.Read("filter.log");
    const std::vector<std::string> lines = SplitTextLines(log);
    // Has to stop the test on a mismatch, because the loop below uses the line index on rows.
    ASSERT_EQ(lines.size(), std::size(rows)) << log;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], rows[i].line) << rows[i].name;
    }
    // The first LF must come right after a CR; a bare LF earlier in the log would be found first
    // and break the equality.
    EXPECT_EQ(log.find('\n'), log.find("\r\n") + 1) << "CR LF line ends";
    EXPECT_EQ(log.find(Password), std::string::npos);
}

TEST(FilterPass, LogNamesTheErrorOfAPassThatCouldNotConnect) {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    PassRig rig;
    FakeLogin refused;
    refused.result = FakeLogin::Result::Refused;
    refused.failure = "-ERR [AUTH] authentication failed";
    rig.session.AddLogin(refused);

    rig.Run();

    // The whole file is compared, so a failed login must leave exactly one line. The refusal text,
    // which the result holds in failureReason, stands here after error=.
    EXPECT_EQ(rig.dir.Read("filter.log"),
              "2026-12-22T10:30:00+00:00 pass server=pop.example.test:1110 mode=Normal judged=0 "
              "deleted=0 kept=0 error=-ERR [AUTH] authentication failed\r\n");
}

} // namespace
