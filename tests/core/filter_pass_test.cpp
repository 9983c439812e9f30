// The whole filter pass, driven through FilterCore against a private Dovecot on loopback
// (the paths a user meets) and against a scripted POP3 peer (faults a real server won't
// produce).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/credential_store.h"
#include "fixtures/dovecot_server.h"
#include "core/filter_core.h"
#include "fixtures/script_peer.h"
#include "core/settings.h"
#include "mail/tcpip.h"
#include "fixtures/temp_dir.h"

namespace {

class PinnedClock : public Clock {
public:
    CalendarDate Today() const override { return {2026, 12, 22}; }
    std::string TimeOfDayText() const override { return "10:30:00 AM"; }
};

class CountingRandom : public RandomSource {
public:
    std::uint32_t Next() override { return next_++; }

private:
    std::uint32_t next_ = 0;
};

// The lists every pass below judges by.
const char* const TrustedSender = "ann@friends.example";
const char* const TrustedList = "club@lists.example";
const char* const LiveStamp = "QX7KD 12/31/2026";
const char* const ExpiredStamp = "ZZ9PL 12/21/2026"; // the day before the pinned today

// A core wired to a scratch program directory, logging in as the server's user.
struct PassRig {
    TempDir dir;
    MemoryCredentialStore store;
    PinnedClock clock;
    CountingRandom random;
    FilterCore core{dir.Path(), store, clock, random};
    std::vector<std::string> commands; // what the client sent, as traced

    PassRig(std::uint16_t port, const std::string& user, const std::string& password) {
        core.Paths = ResolveDataPaths(dir.Path());
        core.edt_hostname = "127.0.0.1";
        core.edt_username = user;
        core.edt_password = password;
        core.Pop.PortNumber = port;
        core.Pop.ReceiveTimeoutMs = 5000;
        core.Pop.ConnectTimeoutMs = 5000;
        core.senderlist.Insert(TrustedSender);
        core.mailinglist.Insert(TrustedList);
        core.stampList.Insert(LiveStamp);
        core.stampList.Insert(ExpiredStamp);
        core.Pop.OnTrace = [this](const std::string& text, TTraceLevel level) {
            if (level == CommandSent) {
                commands.push_back(text);
            }
        };
    }

    std::vector<std::string> Deletions() const {
        std::vector<std::string> out;
        for (const auto& c : commands) {
            if (c.rfind("DELE ", 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }
};

struct Mail {
    std::string from;
    std::string to;
    std::string subject;
    std::string extra;
    bool authorized;
};

// Six messages; 2 and 5 are unauthorized. Each subject is unique so the mailbox can be
// checked by subject afterwards.
const std::vector<Mail>& SixMessages() {
    static const std::vector<Mail> mails = {
        {"Ann Friend <ann@friends.example>", "me@home.example", "trusted sender", "", true},
        {"Spam Co <offers@bulk.example>", "me@home.example", "Buy now", "", false},
        {"Stranger <s@far.example>", "me@home.example", std::string("Re: lunch ") + LiveStamp, "",
         true},
        {"Club Bot <bot@club.example>", "club@lists.example", "club news", "", true},
        {"Other <o@else.example>", "me@home.example", "Cheap watches", "", false},
        {"Desk <desk@corp.example>", "me@home.example", "via reply-to",
         "Reply-To: Ann <ANN@Friends.Example>\r\n", true},
    };
    return mails;
}

void DeliverAll(DovecotServer& server, const std::vector<Mail>& mails) {
    for (const auto& m : mails) {
        server.Deliver(DovecotServer::MakeMessage(m.from, m.to, m.subject, "Hello", m.extra));
    }
}

std::vector<std::string> SubjectsInMailbox(const DovecotServer& server) {
    std::vector<std::string> out;
    for (const auto& text : server.Messages()) {
        auto at = text.find("\r\nSubject: ");
        if (at == std::string::npos) {
            out.push_back("<none>");
            continue;
        }
        at += 11;
        out.push_back(text.substr(at, text.find("\r\n", at) - at));
    }
    return out;
}

class DovecotPass : public ::testing::Test {
protected:
    DovecotServer server;
    PassRig rig{server.Port(), server.User(), server.Password()};
};

TEST_F(DovecotPass, NormalPassDeletesExactlyTheUnauthorizedAndKeepsTheRest) {
    DeliverAll(server, SixMessages());
    rig.core.User.OperationMode = 0;
    rig.core.MailHeadersList = {"*Delete* [earlier] [pass]"};

    // What the panels show at the moment each command goes out.
    struct Seen {
        std::string command, status1, status2, lastTime;
    };
    std::vector<Seen> seen;
    rig.core.Pop.OnTrace = [&](const std::string& text, TTraceLevel level) {
        if (level == CommandSent) {
            rig.commands.push_back(text);
            seen.push_back(
                {text, rig.core.statusbar1, rig.core.statusbar2, rig.core.lastfilteredtime});
        }
    };

    rig.core.ManualFilter(false);

    EXPECT_EQ(rig.Deletions(), (std::vector<std::string>{"DELE 2", "DELE 5"}));
    EXPECT_EQ(SubjectsInMailbox(server),
              (std::vector<std::string>{"trusted sender", "Re: lunch QX7KD 12/31/2026", "club news",
                                        "via reply-to"}));
    EXPECT_EQ(rig.core.MailHeadersList,
              (std::vector<std::string>{"*Delete* [earlier] [pass]",
                                        "*Delete* [Spam Co <offers@bulk.example>] [Buy now]",
                                        "*Delete* [Other <o@else.example>] [Cheap watches]"}));
    EXPECT_EQ(rig.core.DeletedCount, 2);
    EXPECT_EQ(rig.core.statusbar2, "6 email(s), 2 deleted.");
    EXPECT_EQ(rig.core.lastfilteredtime, "Last Filtered at 10:30:00 AM");
    EXPECT_EQ(rig.core.statusbar1, "Disconnected");
    EXPECT_FALSE(rig.core.SessionOpen);
    EXPECT_TRUE(rig.core.lbx_messages.empty());

    // Deletions happen while "Filtering..." shows; the counts and the time are written
    // before the logout.
    ASSERT_FALSE(seen.empty());
    for (const auto& s : seen) {
        if (s.command.rfind("DELE ", 0) == 0) {
            EXPECT_EQ(s.status1, "Filtering...") << s.command;
            EXPECT_EQ(s.status2, "") << s.command;
        }
    }
    EXPECT_EQ(seen.back().command, "QUIT");
    EXPECT_EQ(seen.back().status1, "Filtering...");
    EXPECT_EQ(seen.back().status2, "6 email(s), 2 deleted.");
    EXPECT_EQ(seen.back().lastTime, "Last Filtered at 10:30:00 AM");
}

TEST_F(DovecotPass, ReadOnlyPassDeletesNoneAndReportsEveryMessageInOrder) {
    DeliverAll(server, SixMessages());
    rig.core.User.OperationMode = 1;
    rig.core.DeletedCount = 3;
    rig.core.MailHeadersList = {"*Reject* [from an] [earlier pass]"};

    rig.core.ManualFilter(true);

    EXPECT_TRUE(rig.Deletions().empty());
    EXPECT_EQ(server.MessageCount(), 6u);
    EXPECT_EQ(rig.core.MailHeadersList,
              (std::vector<std::string>{
                  "*Accept* [Ann Friend <ann@friends.example>] [trusted sender]",
                  "*Reject* [Spam Co <offers@bulk.example>] [Buy now]",
                  "*Accept* [Stranger <s@far.example>] [Re: lunch QX7KD 12/31/2026]",
                  "*Accept* [Club Bot <bot@club.example>] [club news]",
                  "*Reject* [Other <o@else.example>] [Cheap watches]",
                  "*Accept* [Desk <desk@corp.example> Ann <ANN@Friends.Example>] [via reply-to]",
              }));
    EXPECT_EQ(rig.core.DeletedCount, 3);
    EXPECT_EQ(rig.core.statusbar2, "6 email(s), 3 deleted.");
    EXPECT_EQ(rig.core.statusbar1, "Finished Filtering... Waiting...");
}

TEST_F(DovecotPass, OnlyTheModeTheWindowShowsAsNormalDeletes) {
    // Modes no dialog offers still must not delete while the window says "Read-only".
    DeliverAll(server, SixMessages());
    for (const int mode : {1, 2, -1}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        PassRig r{server.Port(), server.User(), server.Password()};
        r.core.User.OperationMode = mode;
        ASSERT_EQ(OperationSettingText(mode), "Read-only");

        r.core.ManualFilter(false);

        EXPECT_TRUE(r.Deletions().empty());
        EXPECT_EQ(server.MessageCount(), 6u);
        EXPECT_EQ(r.core.DeletedCount, 0);
        ASSERT_EQ(r.core.MailHeadersList.size(), 6u);
        EXPECT_EQ(r.core.MailHeadersList[1], "*Reject* [Spam Co <offers@bulk.example>] [Buy now]");
    }
}

TEST_F(DovecotPass, FailedLoginChangesNothingAndPurgesNothing) {
    DeliverAll(server, SixMessages());
    PassRig wrong{server.Port(), server.User(), "not-the-password"};
    wrong.core.statusbar2 = "4 email(s), 1 deleted.";
    wrong.core.lastfilteredtime = "Last Filtered at 9:00:00 AM";
    wrong.core.MailHeadersList = {"*Delete* [x] [y]"};
    wrong.core.DeletedCount = 1;
    const auto stampsBefore = wrong.core.stampList.Entries();

    wrong.core.ManualFilter(false);

    EXPECT_EQ(wrong.core.statusbar1, "Not Connected");
    EXPECT_EQ(wrong.core.statusbar2, "4 email(s), 1 deleted.");
    EXPECT_EQ(wrong.core.lastfilteredtime, "Last Filtered at 9:00:00 AM");
    EXPECT_EQ(wrong.core.MailHeadersList, (std::vector<std::string>{"*Delete* [x] [y]"}));
    EXPECT_EQ(wrong.core.DeletedCount, 1);
    EXPECT_EQ(wrong.core.stampList.Entries(), stampsBefore);
    EXPECT_FALSE(wrong.dir.Exists("stamp.lst"));
    EXPECT_TRUE(wrong.Deletions().empty());
    EXPECT_EQ(server.MessageCount(), 6u);
    EXPECT_FALSE(wrong.core.SessionOpen);
}

TEST_F(DovecotPass, PurgeAfterThePassSavesTheStampList) {
    // Dated with the stamp that expired yesterday: it still lets this pass's mail through.
    DeliverAll(server, {{"Stranger <s@far.example>", "me@home.example",
                         std::string("quote ") + ExpiredStamp, "", true}});
    rig.core.stampList.Insert("own stamp without date");
    rig.core.stampList.Insert("AB12C 12/22/2026"); // dated today: stays

    rig.core.ManualFilter(false);

    EXPECT_TRUE(rig.Deletions().empty());
    EXPECT_EQ(server.MessageCount(), 1u);
    EXPECT_EQ(rig.core.stampList.Entries(),
              (std::vector<std::string>{"AB12C 12/22/2026", "own stamp without date",
                                        "QX7KD 12/31/2026"}));
    EXPECT_EQ(rig.dir.Read("stamp.lst"),
              "AB12C 12/22/2026\r\nown stamp without date\r\nQX7KD 12/31/2026\r\n");
}

TEST_F(DovecotPass, EmptyMailboxStillPurgesAndShowsTheCounts) {
    rig.core.DeletedCount = 4;
    rig.core.MailHeadersList = {"*Delete* [a] [b]"};

    rig.core.ManualFilter(false);

    EXPECT_EQ(rig.core.MailHeadersList, (std::vector<std::string>{"*Delete* [a] [b]"}));
    EXPECT_EQ(rig.core.statusbar2, "0 email(s), 4 deleted.");
    EXPECT_EQ(rig.core.lastfilteredtime, "Last Filtered at 10:30:00 AM");
    EXPECT_EQ(rig.dir.Read("stamp.lst"), std::string(LiveStamp) + "\r\n");
    EXPECT_EQ(rig.core.statusbar1, "Disconnected");
}

TEST_F(DovecotPass, DeletedCountGrowsAcrossPassesWhileTheCountIsPerPass) {
    DeliverAll(server, {{"Ann <ann@friends.example>", "me@home.example", "one", "", true},
                        {"X <x@bulk.example>", "me@home.example", "two", "", false},
                        {"Ann <ann@friends.example>", "me@home.example", "three", "", true},
                        {"Ann <ann@friends.example>", "me@home.example", "four", "", true}});
    rig.core.ManualFilter(true);
    ASSERT_EQ(rig.core.statusbar2, "4 email(s), 1 deleted.");

    DeliverAll(server, {{"Y <y@bulk.example>", "me@home.example", "five", "", false},
                        {"Z <z@bulk.example>", "me@home.example", "six", "", false}});
    rig.core.ManualFilter(true);

    EXPECT_EQ(rig.core.statusbar2, "5 email(s), 3 deleted.");
    EXPECT_EQ(rig.core.DeletedCount, 3);
    EXPECT_EQ(rig.core.MailHeadersList,
              (std::vector<std::string>{"*Delete* [X <x@bulk.example>] [two]",
                                        "*Delete* [Y <y@bulk.example>] [five]",
                                        "*Delete* [Z <z@bulk.example>] [six]"}));
    EXPECT_EQ(SubjectsInMailbox(server), (std::vector<std::string>{"one", "three", "four"}));
}

TEST_F(DovecotPass, FinalStatusFollowsTheAutoFilterAndTheLogin) {
    struct Row {
        const char* name;
        bool autoFilterOn;
        bool rightPassword;
        const char* expected;
    };
    const Row rows[] = {
        {"manual, auto-filter stopped", false, true, "Disconnected"},
        {"auto-filter running", true, true, "Finished Filtering... Waiting..."},
        {"login refused, stopped", false, false, "Not Connected"},
        {"login refused, running", true, false, "Not Connected"},
    };
    DeliverAll(server, {{"Ann <ann@friends.example>", "me@home.example", "hi", "", true}});
    for (const auto& row : rows) {
        PassRig r{server.Port(), server.User(), row.rightPassword ? server.Password() : "nope"};
        r.core.statusbar1 = "before";
        r.core.ManualFilter(row.autoFilterOn);
        EXPECT_EQ(r.core.statusbar1, row.expected) << row.name;
        EXPECT_FALSE(r.core.SessionOpen) << row.name;
    }
}

TEST_F(DovecotPass, PurgeSaveFailingStillClosesTheSessionAndRethrows) {
    DeliverAll(server, SixMessages());
    // A stamp list the purge cannot write: its directory does not exist.
    rig.core.Paths.StampListPath = rig.dir.Path() + "no-such-dir/stamp.lst";

    EXPECT_ANY_THROW(rig.core.ManualFilter(false));

    EXPECT_FALSE(rig.core.SessionOpen);
    EXPECT_TRUE(rig.core.lbx_messages.empty());
    EXPECT_EQ(rig.core.Pop.SocketHandle, -1);
    EXPECT_EQ(rig.core.statusbar1, "Disconnected");
    // The session was logged out, so the deletions reported were carried out.
    ASSERT_FALSE(rig.commands.empty());
    EXPECT_EQ(rig.commands.back(), "QUIT");
    EXPECT_EQ(rig.core.DeletedCount, 2);
    EXPECT_EQ(server.MessageCount(), 4u);

    // The next pass logs in afresh and judges the mailbox as it now is.
    rig.core.Paths.StampListPath = rig.dir.Path() + "stamp.lst";
    rig.commands.clear();
    rig.core.ManualFilter(false);
    EXPECT_EQ(rig.commands.front(), "USER " + server.User());
    EXPECT_EQ(rig.core.statusbar2, "4 email(s), 2 deleted.");
}

// --- faults a real server won't produce ------------------------------------------------------

const char* const PeerUser = "ann";
const char* const PeerPassword = "pw";

// Greeting, login and a listing of the given sizes (message n has size sizes[n-1]).
void ScriptLogin(ScriptPeer& peer, const std::vector<int>& sizes) {
    peer.Server("+OK ready")
        .Client(std::string("USER ") + PeerUser)
        .Server("+OK")
        .Client(std::string("PASS ") + PeerPassword)
        .Server("+OK logged in")
        .Client("LIST")
        .Server("+OK " + std::to_string(sizes.size()) + " messages");
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        peer.Server(std::to_string(i + 1) + " " + std::to_string(sizes[i]));
    }
    peer.Server(".");
}

// A whole, positive TOP reply.
void ScriptTop(ScriptPeer& peer, int number, const std::string& from, const std::string& subject) {
    peer.Client("TOP " + std::to_string(number) + " 1")
        .Server("+OK")
        .Server("From: " + from)
        .Server("To: me@home.example")
        .Server("Subject: " + subject)
        .Server("")
        .Server("first body line")
        .Server(".");
}

const char* const Spammer = "Spam <s@bulk.example>";
const char* const Friend = "Ann <ann@friends.example>";

struct ScriptedPass {
    ScriptPeer peer;
    PassRig rig{peer.Port(), PeerUser, PeerPassword};
};

TEST(ScriptedPass, HeaderNeverReadWholeIsKeptInNormalModeAndJudgedInReadOnly) {
    struct Row {
        const char* name;
        int mode;
        // The reply to TOP 1, the last TOP of the pass (they go out from the last message).
        void (*faultyTop)(ScriptPeer&);
        bool serverHangsUp;
        const char* reportLine;
    };
    auto refused = [](ScriptPeer& p) { p.Client("TOP 1 1").Server("-ERR command not offered"); };
    auto cutOff = [](ScriptPeer& p) {
        p.Client("TOP 1 1")
            .Server("+OK")
            .Server(std::string("From: ") + Spammer)
            .Server("Subject: cheap")
            .HangUp();
    };
    const Row rows[] = {
        {"TOP refused, Normal", 0, refused, false, "*Kept* [] [1]"},
        {"TOP cut off, Normal", 0, cutOff, true, "*Kept* [Spam <s@bulk.example>] [cheap]"},
        {"TOP refused, Read-only", 1, refused, false, "*Reject* [] [1]"},
        {"TOP cut off, Read-only", 1, cutOff, true, "*Reject* [Spam <s@bulk.example>] [cheap]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPass s;
        ScriptLogin(s.peer, {120, 340});
        ScriptTop(s.peer, 2, Friend, "from a friend");
        row.faultyTop(s.peer);
        // Either fault leaves the session refused, so no QUIT follows: the client just
        // closes, and the peer records that.
        s.peer.Start();
        s.rig.core.User.OperationMode = row.mode;

        s.rig.core.ManualFilter(false);

        EXPECT_EQ(s.peer.TranscriptText(), s.peer.ExpectedText());
        EXPECT_TRUE(s.rig.Deletions().empty());
        EXPECT_EQ(s.rig.core.DeletedCount, 0);
        // Listing order: message 1 first.
        std::vector<std::string> report{row.reportLine};
        if (row.mode == 1) {
            report.push_back("*Accept* [Ann <ann@friends.example>] [from a friend]");
        }
        EXPECT_EQ(s.rig.core.MailHeadersList, report);
        EXPECT_EQ(s.rig.core.statusbar2, "2 email(s), 0 deleted.");
        EXPECT_EQ(s.rig.core.statusbar1, "Disconnected");
        EXPECT_FALSE(s.rig.core.SessionOpen);
    }
}

TEST(ScriptedPass, UnreadHeaderDoesNotHoldBackTheDeletionOfJudgedMail) {
    // Message 2's TOP is refused, which ends the session's good standing: the deletion of
    // message 1 needs a fresh login, whose listing matches, so DELE 1 goes out there.
    ScriptedPass s;
    ScriptLogin(s.peer, {100, 200});
    s.peer.Client("TOP 2 1").Server("-ERR no such message");
    ScriptTop(s.peer, 1, Spammer, "cheap");
    s.peer.NextConnection();
    ScriptLogin(s.peer, {100, 200});
    s.peer.Client("DELE 1").Server("+OK").Client("QUIT").Server("+OK bye");
    s.peer.Start();

    s.rig.core.ManualFilter(true);

    EXPECT_EQ(s.peer.TranscriptText(), s.peer.ExpectedText());
    EXPECT_EQ(
        s.rig.core.MailHeadersList,
        (std::vector<std::string>{"*Delete* [Spam <s@bulk.example>] [cheap]", "*Kept* [] [2]"}));
    EXPECT_EQ(s.rig.core.DeletedCount, 1);
    EXPECT_EQ(s.rig.core.statusbar2, "2 email(s), 1 deleted.");
    EXPECT_EQ(s.rig.core.statusbar1, "Finished Filtering... Waiting...");
}

TEST(ScriptedPass, FreshLoginDeletesOnlyWhenItShowsTheSameMailbox) {
    struct Row {
        const char* name;
        std::vector<int> secondListing;
        bool deletes;
    };
    const Row rows[] = {
        {"same listing", {100, 200, 300}, true},
        {"new mail appended", {100, 200, 300, 400}, true},
        {"a message removed meanwhile", {200, 300}, false},
        {"same count, a size differs", {100, 250, 300}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPass s;
        // Messages 1 and 3 are unauthorized; message 2's TOP is refused, so the first
        // DeleteMessage has to log in anew.
        ScriptLogin(s.peer, {100, 200, 300});
        ScriptTop(s.peer, 3, Spammer, "third");
        s.peer.Client("TOP 2 1").Server("-ERR busy");
        ScriptTop(s.peer, 1, Spammer, "first");
        s.peer.NextConnection();
        ScriptLogin(s.peer, row.secondListing);
        if (row.deletes) {
            s.peer.Client("DELE 1").Server("+OK").Client("DELE 3").Server("+OK");
        }
        s.peer.Client("QUIT").Server("+OK bye");
        s.peer.Start();
        s.rig.core.MailHeadersList = {"*Delete* [earlier] [pass]"};

        s.rig.core.ManualFilter(false);

        EXPECT_EQ(s.peer.TranscriptText(), s.peer.ExpectedText());
        if (row.deletes) {
            EXPECT_EQ(s.rig.Deletions(), (std::vector<std::string>{"DELE 1", "DELE 3"}));
            EXPECT_EQ(s.rig.core.MailHeadersList,
                      (std::vector<std::string>{
                          "*Delete* [earlier] [pass]", "*Delete* [Spam <s@bulk.example>] [first]",
                          "*Kept* [] [2]", "*Delete* [Spam <s@bulk.example>] [third]"}));
            EXPECT_EQ(s.rig.core.DeletedCount, 2);
        } else {
            EXPECT_TRUE(s.rig.Deletions().empty());
            EXPECT_EQ(s.rig.core.MailHeadersList,
                      (std::vector<std::string>{
                          "*Delete* [earlier] [pass]", "*Kept* [Spam <s@bulk.example>] [first]",
                          "*Kept* [] [2]", "*Kept* [Spam <s@bulk.example>] [third]"}));
            EXPECT_EQ(s.rig.core.DeletedCount, 0);
        }
        EXPECT_EQ(s.rig.core.statusbar2,
                  std::string("3 email(s), ") + (row.deletes ? "2" : "0") + " deleted.");
    }
}

TEST(ScriptedPass, DeletionsOfASessionEndingWithoutQuitAreReportedAsKept) {
    // Three unauthorized messages. A refused DELE ends its session without QUIT, so the server
    // carries out none of the DELEs sent in it.
    struct Row {
        const char* name;
        const char* refused; // the DELE the server refuses
        std::vector<std::string> report;
        int deleted;
    };
    const Row rows[] = {
        {"refused in the middle: a fresh login deletes the rest",
         "DELE 2",
         {"*Kept* [Spam <s@bulk.example>] [first]", "*Kept* [Spam <s@bulk.example>] [second]",
          "*Delete* [Spam <s@bulk.example>] [third]"},
         1},
        {"refused last: the session ends without QUIT",
         "DELE 3",
         {"*Kept* [Spam <s@bulk.example>] [first]", "*Kept* [Spam <s@bulk.example>] [second]",
          "*Kept* [Spam <s@bulk.example>] [third]"},
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPass s;
        ScriptLogin(s.peer, {100, 200, 300});
        ScriptTop(s.peer, 3, Spammer, "third");
        ScriptTop(s.peer, 2, Spammer, "second");
        ScriptTop(s.peer, 1, Spammer, "first");
        s.peer.Client("DELE 1").Server("+OK");
        if (std::string(row.refused) == "DELE 2") {
            s.peer.Client("DELE 2").Server("-ERR cannot");
            s.peer.NextConnection();
            ScriptLogin(s.peer, {100, 200, 300});
            s.peer.Client("DELE 3").Server("+OK").Client("QUIT").Server("+OK bye");
        } else {
            s.peer.Client("DELE 2").Server("+OK").Client("DELE 3").Server("-ERR cannot");
        }
        s.peer.Start();

        s.rig.core.ManualFilter(false);

        EXPECT_EQ(s.peer.TranscriptText(), s.peer.ExpectedText());
        EXPECT_EQ(s.rig.core.MailHeadersList, row.report);
        EXPECT_EQ(s.rig.core.DeletedCount, row.deleted);
        EXPECT_EQ(s.rig.core.statusbar2,
                  "3 email(s), " + std::to_string(row.deleted) + " deleted.");
    }
}

TEST(ScriptedPass, ErrorInsideDeleteMessageStillClosesTheSessionAndGoesOn) {
    // The fresh login inside DeleteMessage meets a listing line that is no number.
    ScriptedPass s;
    ScriptLogin(s.peer, {100, 200});
    s.peer.Client("TOP 2 1").Server("-ERR busy");
    ScriptTop(s.peer, 1, Spammer, "first");
    s.peer.NextConnection()
        .Server("+OK ready")
        .Client(std::string("USER ") + PeerUser)
        .Server("+OK")
        .Client(std::string("PASS ") + PeerPassword)
        .Server("+OK")
        .Client("LIST")
        .Server("+OK")
        .Server("1 x100")
        .Server(".")
        .Client("QUIT")
        .Server("+OK bye");
    s.peer.Start();
    s.rig.core.statusbar2 = "7 email(s), 0 deleted.";

    EXPECT_THROW(s.rig.core.ManualFilter(false), EConvertError);

    EXPECT_EQ(s.peer.TranscriptText(), s.peer.ExpectedText());
    EXPECT_FALSE(s.rig.core.SessionOpen);
    EXPECT_TRUE(s.rig.core.lbx_messages.empty());
    EXPECT_EQ(s.rig.core.Pop.SocketHandle, -1);
    EXPECT_EQ(s.rig.core.statusbar1, "Disconnected");
    EXPECT_TRUE(s.rig.core.MailHeadersList.empty());
    EXPECT_EQ(s.rig.core.DeletedCount, 0);
    // The pass ended before its counts.
    EXPECT_EQ(s.rig.core.statusbar2, "7 email(s), 0 deleted.");
}

TEST(ScriptedPass, ErrorInTheOpenStepReleasesTheConnectionAndKeepsTheStatus) {
    ScriptedPass s;
    s.peer.Server("+OK ready")
        .Client(std::string("USER ") + PeerUser)
        .Server("+OK")
        .Client(std::string("PASS ") + PeerPassword)
        .Server("+OK")
        .Client("LIST")
        .Server("+OK 1 message")
        .Server("one 100")
        .Server(".")
        .Client("QUIT")
        .Server("+OK bye");
    s.peer.Start();
    s.rig.core.statusbar1 = "Finished Filtering... Waiting...";

    EXPECT_THROW(s.rig.core.ManualFilter(true), EConvertError);

    EXPECT_EQ(s.peer.TranscriptText(), s.peer.ExpectedText());
    EXPECT_EQ(s.rig.core.statusbar1, "Finished Filtering... Waiting...");
    EXPECT_FALSE(s.rig.core.SessionOpen);
    EXPECT_TRUE(s.rig.core.lbx_messages.empty());
    EXPECT_EQ(s.rig.core.Pop.SocketHandle, -1);
    EXPECT_EQ(s.rig.core.statusbar2, "");
}

} // namespace
