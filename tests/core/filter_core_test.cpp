// The facade as the window meets it: the status table, the texts it shows, the snapshot a
// pass starts from and how a pass's result is applied.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/auto_filter_timer.h"
#include "core/filter_core.h"
#include "core/text_file.h"
#include "core/window_texts.h"
#include "fixtures/core_rig.h"
#include "fixtures/fake_mailbox_session.h"
#include "fixtures/fakes.h"
#include "fixtures/temp_dir.h"

namespace {

// The table holds the bare texts. The tests further down expect some of them with more added, such
// as "Not Connected: " and a reason or "Filtering... 1,234 of 10,000", so a word changed here has
// to be changed there too.
TEST(StatusTable, EveryStatusHasItsText) {
    const std::vector<std::pair<Status, std::string>> rows = {
        {Status::Starting, "Status..."},
        {Status::AutoFilterStarted, "Auto-Filter Started..."},
        {Status::AutoFilterStopped, "Auto-Filter Stopped..."},
        {Status::Connected, "Connected"},
        {Status::NotConnected, "Not Connected"},
        {Status::Filtering, "Filtering..."},
        {Status::FinishedWaiting, "Finished Filtering... Waiting..."},
        {Status::Disconnected, "Disconnected"},
    };
    for (const auto& [status, text] : rows) {
        // The enum's number goes into the failure message to tell which row broke, because the
        // text itself is what is being tested.
        EXPECT_EQ(StatusText(status), text) << static_cast<int>(status);
    }
}

// The rule in the four rows is: restart when the timer is off, or when the current interval
// differs from the wanted one. Going from 600000 to 60000 ms while on restarts it. 600000 to
// 600000 while on must not, since a restart would begin the wait again from its full length.
TEST(AutoFilterTimer, RestartsOnlyWhenItWasOffOrItsIntervalChanges) {
    struct Row {
        const char* name;
        bool active;
        int current;
        int wanted;
        bool restarts;
    };
    const Row rows[] = {
        {"off, same interval", false, 600000, 600000, true},
        {"off, other interval", false, 1000, 600000, true},
        {"on, same interval keeps its countdown", true, 600000, 600000, false},
        {"on, interval changed", true, 600000, 60000, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AutoFilterTimerRestarts(row.active, row.current, row.wanted), row.restarts)
            << row.name;
    }
}

// A core in a scratch data directory; loadLists makes the start-up's three list loads.
struct ListsRig : CoreRig {
    // Pass false when the test puts its own files in the directory first. These loads create a
    // missing file, so with the default an empty sender.lst would already exist before
    // WriteSenderList could put a folder in its place.
    explicit ListsRig(bool loadLists = true) {
        if (loadLists) {
            core.LoadStampList();
            core.LoadSenderList();
            core.LoadMailingList();
        }
    }

    // sender.lst with this content, or a folder in its place, which no load can read.
    void WriteSenderList(bool broken, const std::string& content) {
        // A folder under the list's name makes the load fail with FileError. Leaving the file out
        // would not do, because a missing list is created empty and counts as loaded.
        if (broken) {
            std::filesystem::create_directory(dir.File("sender.lst"));
        } else {
            dir.Write("sender.lst", content);
        }
    }
    // The loads of start-up, in its order; the sender list's must fail when it is broken.
    void StartUp(bool senderListBroken, const std::string& name) {
        // Call this after the data files are written. A sender list that fails does not end the
        // sequence: the other lists and the settings are still loaded, which leaves the core with
        // one list marked as not loaded and everything else in use.
        core.LoadStampList();
        if (senderListBroken) {
            EXPECT_THROW(core.LoadSenderList(), FileError) << name;
        } else {
            core.LoadSenderList();
        }
        core.LoadMailingList();
        // The user settings are read before sealgate.conf, and a test that needs a stored password
        // must put it in the store before this call.
        core.LoadUserSettings();
        core.LoadConfig();
    }
};

TEST(StartUp, EveryMissingDataFileIsCreatedEmptyAndAnExistingOneIsKept) {
    ListsRig rig(false);
    // One of the expected files is written beforehand with content, so the same start-up shows
    // both halves of the rule: the missing files appear and this one keeps its text.
    rig.dir.Write("sig2.txt", "-- \r\nAnn\r\n");
    rig.StartUp(false, "fresh data directory");
    // StartUp leaves the stamp settings out, so they are loaded here before the directory is
    // listed.
    rig.core.LoadStampSettings();
    // userinfo.cfg is the one file only a confirmed User Information writes, so a first
    // start that ends before it is a first start again.
    const std::vector<std::string> expected = {"maillist.lst", "sealgate.conf", "sender.lst",
                                               "sig1.txt",     "sig2.txt",      "signatur.txt",
                                               "stamp.lst",    "stmpinfo.cfg"};
    // The whole directory is compared, in name order. A file too many, userinfo.cfg for instance,
    // fails the test just as a missing one does.
    EXPECT_EQ(rig.dir.Names(), expected);
    for (const char* name : {"sig1.txt", "signatur.txt", "stamp.lst", "sender.lst"}) {
        EXPECT_EQ(rig.dir.Read(name), "") << name;
    }
    EXPECT_EQ(rig.dir.Read("sig2.txt"), "-- \r\nAnn\r\n");
    // A first start writes its choice of security with its confirmed settings.
    EXPECT_EQ(rig.dir.Read("sealgate.conf"), "");
    // The 3 is the number of the timer choice, not minutes. Saving the confirmed settings adds the
    // security line to a sealgate.conf that was still empty one line earlier.
    rig.core.SaveUserSettings({"ann", "pw", "pop.example.org", 3, OperationMode::ReadOnly});
    EXPECT_EQ(rig.dir.Read("sealgate.conf"), "security = tls\r\n");
}

TEST(WindowTextsOfTheCore, BeforeAndAfterTheSettingsAreLoaded) {
    // The lists are loaded here but the user settings are not, which is the state the first block
    // of texts describes. The time comes from the rig's clock and so can be compared exactly.
    ListsRig rig;
    WindowTexts texts = rig.core.Texts();
    EXPECT_EQ(texts.status, "Status...");
    EXPECT_EQ(texts.emailCount, "Emails filtered...");
    EXPECT_EQ(texts.lastFiltered, "Last filtered time...");
    EXPECT_EQ(texts.timerSetting, ""); // a start-up that failed before the load shows none
    EXPECT_EQ(texts.operationSetting, "");
    EXPECT_EQ(texts.currentTime, "Current Time is 10:30:00 AM");
    EXPECT_EQ(texts.statusToolTip, "Status of the program");
    EXPECT_EQ(texts.trayToolTip, "Sealgate User Authentication System");

    // The lines are the user id, an empty line, the server, the number of the timer choice and the
    // mode. Choice 6 is shown as 60 minutes, and mode 1 is Read-only where 0 is Normal. The
    // password is not in the file: it comes from the store under user id and server.
    rig.dir.Write("userinfo.cfg", "ann\r\n\r\npop.example.org\r\n6\r\n1\r\n");
    rig.store.Put("ann", "pop.example.org", "p\xc3\xa4ss"); // four characters, five octets
    rig.core.LoadUserSettings();
    // Texts() has to be asked again after each change, because the WindowTexts taken before the
    // load is a value of its own and does not follow the core.
    texts = rig.core.Texts();
    EXPECT_EQ(texts.userId, "ann");
    EXPECT_EQ(texts.server, "pop.example.org");
    // The mask has one star per character. Counting the octets of the UTF-8 string would give five
    // stars for this password and show a wrong length.
    EXPECT_EQ(texts.passwordMask, "****");
    EXPECT_EQ(texts.timerSetting, "60 minute(s)");
    EXPECT_EQ(texts.operationSetting, "Read-only");
    // The 60 minutes of choice 6 in milliseconds: 60 * 60 * 1000 = 3600000.
    EXPECT_EQ(rig.core.AutoFilterIntervalMs(), 3600000);

    rig.core.AutoFilterStopped();
    EXPECT_EQ(rig.core.Texts().status, "Auto-Filter Stopped...");
    rig.core.AutoFilterStarted();
    EXPECT_EQ(rig.core.Texts().status, "Auto-Filter Started...");
    // Both numbers are shown with a comma between thousands, so 1234 becomes 1,234.
    rig.core.ShowProgress(1234, 10000);
    EXPECT_EQ(rig.core.Texts().status, "Filtering... 1,234 of 10,000");
}

// The sender is the same in all entries, so the tests tell entries apart by verdict and subject
// alone.
ReportEntry Entry(Verdict verdict, const std::string& subject) {
    ReportEntry entry;
    entry.verdict = verdict;
    entry.fromText = "someone@example.org";
    entry.subjectText = subject;
    return entry;
}

struct ApplyRow {
    const char* name;
    PassResult result;
    // Decides how a finished pass reads: "Finished Filtering... Waiting..." when another pass will
    // follow, "Disconnected" when the auto-filter is off.
    bool autoFilterOn;
    std::string status;
    // The message count is that of the last finished pass, but the deletions are a running total
    // that includes the earlier pass's one. A pass with 5 messages and 2 deletions therefore reads
    // "5 email(s), 3 deleted."
    std::string emailCount;
    std::string lastFiltered;
    // A Normal pass appends its entries to the report and a Read-only pass replaces the report,
    // which is why the Read-only row expects "x" and "y" without "earlier". A session that did not
    // open leaves the report as it was.
    std::vector<std::string> reportSubjects; // after the earlier pass's "earlier"
    // Counts the deletions of the last finished pass alone, unlike emailCount: the row that reads
    // 3 deleted there reads 2 here.
    std::string trayToolTip;
    std::string statusToolTip;
};

// Builds a pass that ran to its end. Tests that need another ending change the outcome afterwards
// and keep sessionOpened true, and that flag is why the entries of such a pass still reach the
// report.
PassResult Filtered(std::size_t messages, int deleted, int unconfirmed,
                    std::vector<ReportEntry> report, bool readOnly) {
    PassResult result;
    result.outcome = PassOutcome::Filtered;
    result.sessionOpened = true;
    result.messageCount = messages;
    result.deletedCount = deleted;
    // Deletions without an answer are counted apart and are not added to the deleted total. With 0
    // deleted and 2 unconfirmed after the earlier pass, the text is "1 deleted, 2 unconfirmed".
    result.unconfirmedCount = unconfirmed;
    result.report = std::move(report);
    result.readOnly = readOnly;
    return result;
}

// Builds a pass whose session did not open: sessionOpened keeps its default and the report stays
// empty. The reason is the text shown for NotConnected and the error the text shown for Failed, so
// callers fill one and leave the other empty.
PassResult Unopened(PassOutcome outcome, const std::string& reason, const std::string& error) {
    PassResult result;
    result.outcome = outcome;
    result.failureReason = reason;
    result.errorText = error;
    return result;
}

// Each row is the second of two passes on a new core. The first, at 10:30, had 4 messages and 1
// deletion; the row's own comes at 11:00. What still says 10:30 or 4 messages afterwards was left
// alone by the second pass.
TEST(ApplyPassResult, StatusCountsTimeReportAndTooltips) {
    const std::string title = "Sealgate User Authentication System";
    // The tray line that must survive a second pass that failed or was refused. The new reason is
    // then added below it instead of taking its place.
    const std::string earlierPass = "\nLast pass at 10:30:00 AM: 4 email(s), 1 deleted";
    // A pass with its deletions withheld still counts as finished: its 3 messages and the 11:00
    // time are shown. The status and both tooltips name the reason, so it can't be taken for an
    // ordinary finish.
    PassResult withheld = Filtered(3, 0, 0, {Entry(Verdict::Kept, "k")}, false);
    withheld.outcome = PassOutcome::DeletionsWithheld;
    withheld.withheldReason = "could not log in again: -ERR locked";
    // The result reports one deletion, yet the row expects the total to stay at 1, since a failed
    // pass changes neither counts nor time. Its entry "half" is still added to the report because
    // the session had been opened.
    PassResult failedInside = Filtered(0, 1, 0, {Entry(Verdict::Delete, "half")}, false);
    failedInside.outcome = PassOutcome::Failed;
    failedInside.errorText = "connection lost";
    // Same outcome as a refused login, but in an opened session. The status therefore begins
    // "Deletions not sent: " instead of "Not Connected: " and the judged entry joins the report,
    // while counts and time stay those of the earlier pass.
    PassResult reloginRefused = Filtered(3, 0, 0, {Entry(Verdict::Kept, "judged")}, false);
    reloginRefused.outcome = PassOutcome::NotConnected;
    reloginRefused.failureReason = "-ERR [AUTH] Authentication failed.";
    PassResult firstOnFolder = Filtered(0, 0, 0, {}, false);
    // The note is a text with a place for a value: %1 is replaced by INBOX before it is shown in
    // the status and both tooltips.
    firstOnFolder.note = {"First pass on %1: old mail is left alone", "INBOX"};
    PassResult noteOfAFailedLogin = Unopened(PassOutcome::NotConnected, "NO refused", "");
    // The same note on a session that did not open. Its row expects the refusal alone, so a note
    // must not be shown merely because the result carries one.
    noteOfAFailedLogin.note = firstOnFolder.note;
    const std::vector<ApplyRow> rows = {
        {"normal pass, auto-filter on",
         Filtered(5, 2, 0, {Entry(Verdict::Delete, "a"), Entry(Verdict::Delete, "b")}, false),
         true,
         "Finished Filtering... Waiting...",
         "5 email(s), 3 deleted.",
         "Last Filtered at 11:00:00 AM",
         {"earlier", "a", "b"},
         title + "\nLast pass at 11:00:00 AM: 5 email(s), 2 deleted",
         "Status of the program"},
        {"manual pass, auto-filter off",
         Filtered(0, 0, 0, {}, false),
         false,
         "Disconnected",
         "0 email(s), 1 deleted.",
         "Last Filtered at 11:00:00 AM",
         {"earlier"},
         title + "\nLast pass at 11:00:00 AM: 0 email(s), 0 deleted",
         "Status of the program"},
        {"read-only pass replaces the report",
         Filtered(2, 0, 0, {Entry(Verdict::Accept, "x"), Entry(Verdict::Reject, "y")}, true),
         true,
         "Finished Filtering... Waiting...",
         "2 email(s), 1 deleted.",
         "Last Filtered at 11:00:00 AM",
         {"x", "y"},
         title + "\nLast pass at 11:00:00 AM: 2 email(s), 0 deleted",
         "Status of the program"},
        {"unanswered QUIT",
         Filtered(3, 0, 2, {Entry(Verdict::DeleteUnconfirmed, "u")}, false),
         true,
         "Finished Filtering... Waiting...",
         "3 email(s), 1 deleted, 2 unconfirmed.",
         "Last Filtered at 11:00:00 AM",
         {"earlier", "u"},
         title + "\nLast pass at 11:00:00 AM: 3 email(s), 0 deleted, 2 unconfirmed",
         "Status of the program"},
        {"deletions withheld: judged and shown, but never an ordinary finish",
         withheld,
         true,
         "Deletions not sent: could not log in again: -ERR locked",
         "3 email(s), 1 deleted.",
         "Last Filtered at 11:00:00 AM",
         {"earlier", "k"},
         title + "\nLast pass at 11:00:00 AM: 3 email(s), 0 deleted\nDeletions were not made: "
                 "could not log in again: -ERR locked",
         "Status of the program\nDeletions were not made: could not log in again: -ERR locked"},
        {"login refused",
         Unopened(PassOutcome::NotConnected, "-ERR [AUTH] Authentication failed.", ""),
         true,
         "Not Connected: -ERR [AUTH] Authentication failed.",
         "4 email(s), 1 deleted.",
         "Last Filtered at 10:30:00 AM",
         {"earlier"},
         title + earlierPass + "\n-ERR [AUTH] Authentication failed.",
         "Status of the program\n-ERR [AUTH] Authentication failed."},
        {"error before the session opened is a failed pass",
         Unopened(PassOutcome::Failed, "", "pop.example.invalid: no such host"),
         true,
         "Filter pass failed: pop.example.invalid: no such host",
         "4 email(s), 1 deleted.",
         "Last Filtered at 10:30:00 AM",
         {"earlier"},
         title + earlierPass + "\npop.example.invalid: no such host",
         "Status of the program\npop.example.invalid: no such host"},
        {"error inside an opened session",
         failedInside,
         false,
         "Filter pass failed: connection lost",
         "4 email(s), 1 deleted.",
         "Last Filtered at 10:30:00 AM",
         {"earlier", "half"},
         title + earlierPass + "\nconnection lost",
         "Status of the program\nconnection lost"},
        {"re-login refused: judged, never a finished pass",
         reloginRefused,
         true,
         "Deletions not sent: -ERR [AUTH] Authentication failed.",
         "4 email(s), 1 deleted.",
         "Last Filtered at 10:30:00 AM",
         {"earlier", "judged"},
         title + earlierPass + "\n-ERR [AUTH] Authentication failed.",
         "Status of the program\n-ERR [AUTH] Authentication failed."},
        {"a folder's note is said until the next pass",
         firstOnFolder,
         true,
         "Finished Filtering... Waiting... - First pass on INBOX: old mail is left alone",
         "0 email(s), 1 deleted.",
         "Last Filtered at 11:00:00 AM",
         {"earlier"},
         title + "\nLast pass at 11:00:00 AM: 0 email(s), 0 deleted\nFirst pass on INBOX: old "
                 "mail is left alone",
         "Status of the program\nFirst pass on INBOX: old mail is left alone"},
        {"no note from a session that did not open",
         noteOfAFailedLogin,
         true,
         "Not Connected: NO refused",
         "4 email(s), 1 deleted.",
         "Last Filtered at 10:30:00 AM",
         {"earlier"},
         title + earlierPass + "\nNO refused",
         "Status of the program\nNO refused"},
    };
    for (const ApplyRow& row : rows) {
        // A new core for each row keeps the running total and the report from leaking into the
        // next. Without it the expected "1 deleted" would depend on the order of the rows.
        ListsRig rig;
        rig.core.ApplyPassResult(Filtered(4, 1, 0, {Entry(Verdict::Delete, "earlier")}, false),
                                 true);
        // The clock moves between the two passes, so the time in the texts tells which of them set
        // it.
        rig.clock.timeOfDay = "11:00:00 AM";
        // The rows are const, so the core is handed a copy it may take apart.
        rig.core.ApplyPassResult(PassResult(row.result), row.autoFilterOn);
        const WindowTexts texts = rig.core.Texts();
        EXPECT_EQ(texts.status, row.status) << row.name;
        EXPECT_EQ(texts.emailCount, row.emailCount) << row.name;
        EXPECT_EQ(texts.lastFiltered, row.lastFiltered) << row.name;
        EXPECT_EQ(texts.trayToolTip, row.trayToolTip) << row.name;
        EXPECT_EQ(texts.statusToolTip, row.statusToolTip) << row.name;
        // The subjects are compared in order, which checks that new entries go after the earlier
        // ones.
        std::vector<std::string> subjects;
        for (const ReportEntry& entry : rig.core.Report()) {
            subjects.push_back(entry.subjectText);
        }
        EXPECT_EQ(subjects, row.reportSubjects) << row.name;
    }
}

// Which wait is in use between passes: push says so in the status and both tooltips; an
// interval an IMAP mailbox falls back to says why; nothing is said once the auto-filter is
// off, nor for the interval of an ordinary POP3 account.
TEST(ApplyPassResult, TheWaitBetweenPassesIsNamed) {
    struct Row {
        const char* name;
        WaitMode mode;
        std::string reason;
        bool autoFilterOn;
        std::string status;
        std::string waitLine; // in both tooltips; empty: none
    };
    // The 600000 ms given below must read as 10 minutes. The reason "connection reset\nmore" must
    // be cut at its line break, so that what the server or system adds after it does not break up
    // the tooltip.
    const Row rows[] = {
        {"push", WaitMode::Push, "", true, "Waiting for new mail (push)", ""},
        {"no IDLE", WaitMode::IntervalWithoutPush, "", true, "Finished Filtering... Waiting...",
         "Checking for new mail every 10 minute(s): the server offers no push (IDLE)"},
        {"push failed", WaitMode::IntervalWithoutPush, "connection reset\nmore", true,
         "Finished Filtering... Waiting...",
         "Checking for new mail every 10 minute(s): push stopped (connection reset)"},
        {"the interval of POP3", WaitMode::Interval, "", true, "Finished Filtering... Waiting...",
         ""},
        {"auto-filter off", WaitMode::Push, "", false, "Disconnected", ""},
    };
    for (const Row& row : rows) {
        CoreRig rig;
        // A finished pass comes first because the wait is shown between passes. Whether the
        // auto-filter is on reaches the core here and not through SetWaitMode, so the last row
        // sets Push and must still read "Disconnected".
        rig.core.ApplyPassResult(Filtered(1, 0, 0, {}, false), row.autoFilterOn);
        rig.core.SetWaitMode(row.mode, 600000, row.reason);
        const WindowTexts texts = rig.core.Texts();
        EXPECT_EQ(row.status, texts.status) << row.name;
        // Push is named only when both hold. The next two checks compare in both directions, so
        // the push lines must be present when this is true and absent when it is false.
        const bool pushing = row.mode == WaitMode::Push && row.autoFilterOn;
        EXPECT_EQ(pushing,
                  texts.trayToolTip.find("\nWaiting for new mail (push)") != std::string::npos)
            << row.name << ": " << texts.trayToolTip;
        EXPECT_EQ(pushing,
                  texts.statusToolTip.find("The server announces new mail") != std::string::npos)
            << row.name << ": " << texts.statusToolTip;
        if (!row.waitLine.empty()) {
            EXPECT_NE(std::string::npos, texts.trayToolTip.find(row.waitLine))
                << row.name << ": " << texts.trayToolTip;
            EXPECT_NE(std::string::npos, texts.statusToolTip.find(row.waitLine))
                << row.name << ": " << texts.statusToolTip;
        } else if (!pushing) {
            // The push lines and the interval line all contain "new mail", so searching for these
            // two words is enough to show that no wait is named at all.
            EXPECT_EQ(std::string::npos, texts.trayToolTip.find("new mail")) << row.name;
            EXPECT_EQ(std::string::npos, texts.statusToolTip.find("new mail")) << row.name;
        }
    }
}

// The tray's notification: what a pass did, a Read-only pass only for mail not told of
// before, a failure once per reason with what to do; and the icon's look follows.
TEST(ApplyPassResult, TheTrayNoticeTellsEachThingOnce) {
    // The steps of a row run on one core, one after the other, since whether a pass is told of
    // depends on what was told before it.
    struct Step {
        PassResult result;
        bool autoFilterOn;
        std::string notice; // "" for none
        TrayLook look;
    };
    const PassResult refused =
        Unopened(PassOutcome::NotConnected, "-ERR [AUTH] Authentication failed.", "");
    const PassResult down = Unopened(PassOutcome::Failed, "", "Connection refused");
    // Builds a Read-only pass with one rejection per subject and one accepted message. With "a"
    // and "b" the pass has 3 messages but the notice must say 2, so the accepted one is not
    // counted.
    auto rejects = [](const std::vector<std::string>& subjects) {
        std::vector<ReportEntry> report;
        report.reserve(subjects.size() + 1);
        for (const std::string& subject : subjects) {
            report.push_back(Entry(Verdict::Reject, subject));
        }
        report.push_back(Entry(Verdict::Accept, "fine"));
        return Filtered(report.size(), 0, 0, report, true);
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
    };
    // In the Read-only row the third pass rejects "b" and "c"; "b" was told before, so the notice
    // counts 1. In the failure row a different reason is told at once, and a good pass clears the
    // memory, so "Connection refused" is told a second time. That last pass has the auto-filter
    // off and still looks Failed, not Stopped.
    const Row rows[] = {
        {"deletions, with and without plural",
         {{Filtered(3, 1, 0, {}, false), true, "1 message deleted, copies kept in Deleted Mail",
           TrayLook::Working},
          {Filtered(3, 3, 0, {}, false), true, "3 messages deleted, copies kept in Deleted Mail",
           TrayLook::Working},
          {Filtered(3, 0, 0, {}, false), false, "", TrayLook::Stopped}}},
        {"read-only: only rejections not told before",
         {{rejects({"a", "b"}), true, "2 messages rejected", TrayLook::Working},
          {rejects({"a", "b"}), true, "", TrayLook::Working},
          {rejects({"b", "c"}), true, "1 message rejected", TrayLook::Working}}},
        {"a failure once per reason, again after a good pass",
         {{refused, true,
           "Sealgate: the filter pass failed|-ERR [AUTH] Authentication failed.\nCheck the user "
           "id, password and security under Tools > User Information.",
           TrayLook::Failed},
          {refused, true, "", TrayLook::Failed},
          {down, true,
           "Sealgate: the filter pass failed|Connection refused\nCheck the server, its port and "
           "the security under Tools > User Information, and the network.",
           TrayLook::Failed},
          {Filtered(0, 0, 0, {}, false), true, "", TrayLook::Working},
          {down, false,
           "Sealgate: the filter pass failed|Connection refused\nCheck the server, "
           "its port and the security under Tools > User Information, and the "
           "network.",
           TrayLook::Failed}}},
    };
    for (const Row& row : rows) {
        ListsRig rig;
        rig.core.AutoFilterStarted();
        int n = 0;
        for (const Step& step : row.steps) {
            ++n;
            rig.core.ApplyPassResult(PassResult(step.result), step.autoFilterOn);
            // Taking the notice also removes it from the core. The second take below must come
            // back empty, or the window would show the same notice twice.
            const std::optional<TrayNotice> notice = rig.core.TakeTrayNotice();
            std::string told;
            if (notice) {
                // Makes one string of title and text for the comparison. The ordinary title
                // "Sealgate" is left out and another one is put before a bar; no notice gives the
                // empty string the rows use for none.
                told =
                    notice->title == "Sealgate" ? notice->text : notice->title + "|" + notice->text;
            }
            EXPECT_EQ(told, step.notice) << row.name << ", pass " << n;
            EXPECT_FALSE(rig.core.TakeTrayNotice()) << row.name << ": told twice";
            EXPECT_EQ(rig.core.Texts().trayLook, step.look) << row.name << ", pass " << n;
        }
    }
}

// A server field that is empty or still the placeholder: no pass may start, and the status
// and the tray say so whatever came before.
TEST(ApplyPassResult, AnAccountNotSetUpStartsNoPass) {
    ListsRig rig;
    // One core goes through both servers and then the valid one, so the last part also shows that
    // the refusal ends once a real server is loaded.
    for (const std::string server : {"", PlaceholderHostName}) {
        rig.dir.Write("userinfo.cfg", "ann\r\n\r\n" + server + "\r\n3\r\n1\r\n");
        rig.core.LoadUserSettings();
        // Starting the auto-filter would set its own status. It is called after the load to show
        // that the missing account is reported in spite of it.
        rig.core.AutoFilterStarted();
        EXPECT_FALSE(rig.core.AccountSetUp()) << server;
        EXPECT_FALSE(rig.core.PassMayStart()) << server;
        EXPECT_EQ(rig.core.Texts().status,
                  "Not set up: enter your mail server under Tools > User Information")
            << server;
        EXPECT_EQ(rig.core.Texts().trayLook, TrayLook::Failed) << server;
    }
    rig.dir.Write("userinfo.cfg", "ann\r\n\r\npop.example.org\r\n3\r\n1\r\n");
    rig.core.LoadUserSettings();
    EXPECT_TRUE(rig.core.PassMayStart());
    // AutoFilterStarted is not called again after this load. The status set earlier was kept
    // underneath and appears once the account is set up.
    EXPECT_EQ(rig.core.Texts().status, "Auto-Filter Started...");
}

TEST(ApplyPassResult, ExpiredStampsArePurgedAfterAFilteredPassOnly) {
    ListsRig rig;
    // The two dates are one day apart and the rig's day falls so that the first has expired and
    // the second has not.
    rig.core.AddOwnStamp("OLDST 12/21/2026");
    rig.core.AddOwnStamp("LIVE1 12/22/2026");
    rig.core.ApplyPassResult(Unopened(PassOutcome::NotConnected, "refused", ""), true);
    EXPECT_EQ(rig.core.Stamps().Count(), 2u);
    // Adding a stamp changes the list in memory and leaves the file as it was. The refused pass
    // neither purges nor writes.
    EXPECT_EQ(rig.dir.Read("stamp.lst"), "");

    rig.core.ApplyPassResult(Filtered(0, 0, 0, {}, false), true);
    EXPECT_EQ(rig.core.Stamps().Entries(), std::vector<std::string>{"LIVE1 12/22/2026"});
    // The purge writes the list that remains, so LIVE1 reaches the file here for the first time.
    EXPECT_EQ(rig.dir.Read("stamp.lst"), "LIVE1 12/22/2026\r\n");
}

TEST(PreparePass, TheSnapshotComesFromTheSettingsAndTheLists) {
    struct Row {
        const char* name;
        const char* mode;
        bool senderListBroken;
        bool readOnly;
        std::string incomplete;
        // Normal mode alone is not enough: with a list that did not load nothing may be deleted,
        // so the third row is Normal and still expects false.
        bool asksUniqueIds; // only a pass that may delete needs them
    };
    const std::vector<Row> rows = {
        {"normal", "0", false, false, "", true},
        {"read-only", "1", false, true, "", false},
        {"normal with a list not loaded", "0", true, false,
         "sender.lst was not loaded (SENDERS: cannot read: not a regular file (a directory)): "
         "nothing is deleted until every list has loaded",
         false},
        {"read-only with a list not loaded", "1", true, true, "", false},
    };
    for (const Row& row : rows) {
        // The lists are not loaded yet, so that the files below are in place before StartUp reads
        // them.
        ListsRig rig(false);
        rig.dir.Write("userinfo.cfg",
                      std::string("ann\r\n\r\npop.example.org\r\n3\r\n") + row.mode + "\r\n");
        rig.dir.Write("sealgate.conf", "security = tls\r\nkeep_deleted_days = 7\r\n");
        rig.dir.Write("stamp.lst", "STAMP 01/01/2030\r\n");
        rig.store.Put("ann", "pop.example.org", "secret");
        rig.WriteSenderList(row.senderListBroken, "ann@example.org\r\n");
        rig.StartUp(row.senderListBroken, row.name);

        const PassInput input = rig.core.PreparePass();
        EXPECT_EQ(input.readOnly, row.readOnly) << row.name;
        std::string expected = row.incomplete;
        // The message contains the full path of sender.lst, which is known only once the rig has
        // made its directory. The rows carry this word in its place, and it is replaced before the
        // comparison; rows with an empty reason have nothing to replace.
        const std::string placeholder = "SENDERS";
        if (const auto at = expected.find(placeholder); at != std::string::npos) {
            expected.replace(at, placeholder.size(), rig.dir.File("sender.lst"));
        }
        EXPECT_EQ(input.incompleteListsReason, expected) << row.name;
        EXPECT_EQ(input.account.askUniqueIds, row.asksUniqueIds) << row.name;
        EXPECT_EQ(input.account.server, "pop.example.org") << row.name;
        EXPECT_EQ(input.account.userId, "ann") << row.name;
        EXPECT_EQ(input.account.password, "secret") << row.name;
        EXPECT_EQ(input.account.security, Security::Tls) << row.name;
        EXPECT_EQ(input.keepDeleted.days, 7) << row.name;
        // The file written above does not set this limit, so the value is the default, while the 7
        // days come from the file.
        EXPECT_EQ(input.keepDeleted.maxKb, 10240) << row.name;
        EXPECT_EQ(input.dataDir, rig.dir.Path()) << row.name;
        EXPECT_EQ(input.stamps.Entries(), std::vector<std::string>{"STAMP 01/01/2030"});
        // A list that did not load is empty in the snapshot, not missing. The count alone can't
        // tell it from a list without entries, which is why the snapshot carries the reason as
        // well.
        EXPECT_EQ(input.senders.Count(), row.senderListBroken ? 0u : 1u) << row.name;
        // The reason is shown beside the status in Normal mode.
        const bool shown =
            !expected.empty() && rig.core.Texts().statusToolTip.find(expected) != std::string::npos;
        EXPECT_EQ(shown, !expected.empty()) << row.name;
    }
}

// A session that cannot connect: what a refused connection looks like to the pass.
class RefusingSession : public MailboxSession {
public:
    // Returning false is how the session reports a refusal; it does not throw. The pass must then
    // go no further, so the calls that fetch, retrieve or delete mark the test as failed and
    // return nothing.
    bool Open() override { return false; }
    bool Connected() const override { return false; }
    const std::vector<ListingEntry>& Listing() const override { return listing_; }
    bool HasUniqueIds() const override { return false; }
    std::vector<HeaderSummary> FetchHeaderSummaries(const ProgressFunction&) override {
        ADD_FAILURE() << "no headers without a session";
        return {};
    }
    void Retrieve(const std::vector<RetrieveRequest>&,
                  const std::function<void(RetrievedMessage&&)>&) override {
        ADD_FAILURE() << "no retrieval without a session";
    }
    std::vector<DeleteReply> Delete(const std::vector<std::int32_t>&) override {
        ADD_FAILURE() << "no deletion without a session";
        return {};
    }
    // Ending calls are allowed without a connection, so Quit, Abandon and Cancel do not fail the
    // test. NotSent says that no QUIT went out.
    QuitOutcome Quit() override { return QuitOutcome::NotSent; }
    void Abandon() override {}
    void Cancel() override {}
    std::string FailureReason() const override { return "connect: Connection refused"; }

private:
    // Stays empty; it exists because Listing() returns a reference, which needs an object that
    // lives as long as the session.
    std::vector<ListingEntry> listing_;
};

TEST(RunPass, ARefusedConnectionShowsNotConnectedAndWhy) {
    ListsRig rig;
    rig.dir.Write("userinfo.cfg", "ann\r\n\r\npop.example.org\r\n3\r\n0\r\n");
    rig.core.LoadUserSettings();
    // Long expired, so the unchanged count at the end shows that the purge was skipped, not that
    // there was nothing to purge.
    rig.core.AddOwnStamp("OLDST 01/01/2000");
    RefusingSession session;
    rig.core.RunPass(session, true);
    const WindowTexts texts = rig.core.Texts();
    EXPECT_EQ(texts.status, "Not Connected: connect: Connection refused");
    EXPECT_EQ(texts.statusToolTip, "Status of the program\nconnect: Connection refused");
    // No pass has finished on this core, so the text is still the one from before any pass.
    EXPECT_EQ(texts.emailCount, "Emails filtered...");
    EXPECT_EQ(rig.core.Stamps().Count(), 1u); // no purge without a session
}

// A pass under way shows its own step, not the last pass's failure, and the tray does not
// stay red for a pass that may yet succeed.
TEST(RunPass, APassUnderWayShowsItsStepNotTheLastFailure) {
    CoreRig rig;
    rig.dir.Write("userinfo.cfg", "ann\r\n\r\npop.example.org\r\n3\r\n0\r\n");
    rig.core.LoadUserSettings();
    RefusingSession session;
    rig.core.RunPass(session, true);
    // An assertion that ends the test: unless the tray is red to begin with, the checks below
    // would pass without showing that a new pass clears it.
    ASSERT_EQ(rig.core.Texts().trayLook, TrayLook::Failed);
    struct Row {
        PassPhase phase;
        const char* status;
    };
    const Row rows[] = {
        {PassPhase::Connecting, "Connecting to the server..."},
        {PassPhase::Connected, "Connected"},
        {PassPhase::Filtering, "Filtering..."},
    };
    for (const Row& row : rows) {
        // The counts are 0 of 0 here and the status shows plain "Filtering..." without numbers.
        rig.core.ShowPhase(row.phase, 0, 0);
        const WindowTexts texts = rig.core.Texts();
        EXPECT_EQ(texts.status, row.status);
        EXPECT_EQ(texts.trayLook, TrayLook::Working) << row.status;
    }
}

// The unique id is made from the number, so messages with different numbers never share one.
FakeMessage Message(std::int32_t number, const std::string& from, const std::string& subject) {
    FakeMessage message;
    message.number = number;
    message.size = 300;
    message.uniqueId = "uid-" + std::to_string(number);
    message.literal.fromText = from;
    message.literal.subjectText = subject;
    return message;
}

// Message 1 comes from an address in sender.lst and message 2 does not. With the list loaded, 2 is
// deleted and 1 is left out of the report. Without it both are rejected, since no sender is known,
// and the transcript must hold no DELE: a friend's mail would otherwise be lost because a file
// could not be read.
TEST(RunPass, ANormalPassDeletesOnlyWhenEveryListHasLoaded) {
    struct Row {
        const char* name;
        bool senderListBroken;
        std::string transcript;
        std::vector<Verdict> verdicts;
        bool raises;
        std::string emailCount;
    };
    // The transcript is the order of the commands. The headers are fetched from the highest number
    // down, TOP 2 before TOP 1, and in the first row TOP 2 0 must come before DELE 2.
    const std::vector<Row> rows = {
        {"all lists loaded",
         false,
         "OPEN, TOP 2, TOP 1, TOP 2 0, DELE 2, QUIT",
         {Verdict::Delete},
         false,
         "2 email(s), 1 deleted."},
        {"sender list not loaded",
         true,
         "OPEN, TOP 2, TOP 1, QUIT",
         {Verdict::Reject, Verdict::Reject},
         true,
         "2 email(s), 0 deleted."},
    };
    for (const Row& row : rows) {
        ListsRig rig(false);
        rig.dir.Write("userinfo.cfg", "ann\r\n\r\n127.0.0.1:1\r\n3\r\n0\r\n");
        rig.dir.Write("sealgate.conf", "keep_deleted_days = 0\r\n");
        rig.WriteSenderList(row.senderListBroken, "friend@example.org\r\n");
        rig.StartUp(row.senderListBroken, row.name);

        FakeMailboxSession session;
        FakeLogin login;
        login.messages = {Message(1, "Friend <friend@example.org>", "hello"),
                          Message(2, "spam@example.net", "offer")};
        session.AddLogin(login);
        bool raised = false;
        try {
            // With a list missing, RunPass throws after it has applied the result. The checks
            // after the catch therefore run in both rows and find report, counts and status
            // filled. An exception of another type is not caught and fails the test.
            rig.core.RunPass(session, true);
        } catch (const PassError& e) {
            raised = true;
            EXPECT_NE(std::string(e.what()).find("sender.lst was not loaded"), std::string::npos)
                << row.name << ": " << e.what();
        }
        EXPECT_EQ(raised, row.raises) << row.name;
        EXPECT_EQ(session.TranscriptText(), row.transcript) << row.name;
        std::vector<Verdict> verdicts;
        for (const ReportEntry& entry : rig.core.Report()) {
            verdicts.push_back(entry.verdict);
        }
        EXPECT_EQ(verdicts, row.verdicts) << row.name;
        EXPECT_EQ(rig.core.Texts().emailCount, row.emailCount) << row.name;
        // A list that did not load is the reason nothing was deleted: said in the status.
        const std::string status = rig.core.Texts().status;
        // rfind with position 0 tests the beginning of the string, so the status may go on after
        // the usual text, as it does with the reason in the second row.
        EXPECT_EQ(status.rfind("Finished Filtering... Waiting...", 0), 0u) << row.name;
        EXPECT_EQ(status.find(": sender.lst was not loaded") != std::string::npos,
                  row.senderListBroken)
            << row.name << ": " << status;
        const std::string tip = rig.core.Texts().statusToolTip;
        const std::size_t first = tip.find("sender.lst was not loaded");
        EXPECT_EQ(first != std::string::npos, row.senderListBroken) << row.name << ": " << tip;
        // The core could show the reason twice, once for the list that did not load and once for
        // the pass that ended with it. A second search, started one character after the first
        // find, must come back empty.
        if (first != std::string::npos) {
            EXPECT_EQ(tip.find("sender.lst was not loaded", first + 1), std::string::npos)
                << row.name << ": said twice: " << tip;
        }
    }
}

} // namespace

namespace {

// User Information hands the mailbox over by its settings names, read as the file reads
// them; another name is refused before anything is written.
TEST(SetMailboxByName, ReadsTheFilesNamesAndRefusesOthers) {
    CoreRig rig;
    // Valid names first, and different from those the refused calls below use, so that any part of
    // a refused call that got through would show.
    rig.core.SetMailboxByName("imap", "Lists", "", "delete");
    EXPECT_EQ(rig.core.Protocol(), MailProtocol::Imap);
    EXPECT_EQ(rig.core.Imap().folder, "Lists");
    EXPECT_EQ(rig.core.Imap().reject, ImapRejectAction::Delete);
    // Kept whole as the reference: after each refused call the file must still be the same, octet
    // for octet.
    const std::string written = rig.dir.Read("sealgate.conf");
    EXPECT_NE(written.find("imap_reject = delete\r\n"), std::string::npos) << written;
    struct Row {
        const char* name;
        const char* protocol;
        const char* reject;
    };
    // The names are matched exactly, so "IMAP" and "Move" are refused though their lower-case
    // forms are valid. The last two rows pair a valid "pop3" with a bad reject action: if the
    // protocol were taken before the action is checked, Protocol() would no longer be Imap.
    const Row rows[] = {
        {"protocol in capitals", "IMAP", "move"},
        {"no protocol", "", "move"},
        {"reject action in capitals", "pop3", "Move"},
        {"reject action of another program", "pop3", "junk"},
    };
    for (const Row& row : rows) {
        EXPECT_THROW(rig.core.SetMailboxByName(row.protocol, "INBOX", "", row.reject), ConfigError)
            << row.name;
        EXPECT_EQ(rig.core.Protocol(), MailProtocol::Imap) << row.name;
        EXPECT_EQ(rig.core.Imap().reject, ImapRejectAction::Delete) << row.name;
        EXPECT_EQ(rig.dir.Read("sealgate.conf"), written) << row.name;
    }
}

} // namespace
