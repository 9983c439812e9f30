// The whole filter pass against a private Dovecot on loopback, through the real POP3
// session: what is left on the server, the copies kept of what left it, and the order of
// the commands on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/filter_pass.h"
#include "fixtures/dovecot_server.h"
#include "fixtures/pass_report.h"
#include "fixtures/temp_dir.h"
#include "mail/pop3_account.h"
#include "mail/pop3_session.h"

namespace {

using Lines = std::vector<std::string>;

// The same text is written out again as a literal in the expected subjects, the expected report
// lines and the header shapes further down, so a change here has to be made there too.
const char* const LiveStamp = "QX7KD 12/31/2026";

// The extra field is pasted in as raw header lines, so a non-empty value must carry its own CR LF,
// as the Reply-To entry does.
struct Mail {
    std::string from;
    std::string to;
    std::string subject;
    std::string extra;
};

// Six messages; 2 and 5 are unauthorized. Each subject is unique so the mailbox can be
// checked by subject afterwards.
const std::vector<Mail>& SixMessages() {
    // The position in this list fixes the POP3 number: entry 0 becomes message 1. Expectations
    // such as DELE 2, DELE 5, before[1] and before[4] depend on that order, so a new entry belongs
    // at the end or the numbers must move with it.
    static const std::vector<Mail> mails = {
        {"Ann Friend <ann@friends.example>", "me@home.example", "trusted sender", ""},
        {"Spam Co <offers@bulk.example>", "me@home.example", "Buy now", ""},
        {"Stranger <s@far.example>", "me@home.example", std::string("Re: lunch ") + LiveStamp, ""},
        {"Club Bot <bot@club.example>", "club@lists.example", "club news", ""},
        {"Other <o@else.example>", "me@home.example", "Cheap watches", ""},
        {"Desk <desk@corp.example>", "me@home.example", "via reply-to",
         "Reply-To: Ann <ANN@Friends.Example>\r\n"},
    };
    return mails;
}

// The body has a line that begins with a dot, which the server must stuff on the wire. A session
// that failed to undo the stuffing would therefore show up in each octet comparison of a copy.
void DeliverAll(DovecotServer& server, const std::vector<Mail>& mails) {
    for (const Mail& m : mails) {
        server.Deliver(
            DovecotServer::MakeMessage(m.from, m.to, m.subject, "Hello\r\n.dot line", m.extra));
    }
}

// Reads what the server holds rather than asking through the session under test. A message without
// a match still adds an entry, so the list stays as long as the mailbox. Only the first line of a
// folded subject is returned.
Lines SubjectsInMailbox(const DovecotServer& server) {
    Lines out;
    for (const std::string& text : server.Messages()) {
        auto at = text.find("\r\nSubject: ");
        if (at == std::string::npos) {
            out.push_back("<none>");
            continue;
        }
        // Steps over the CR LF (2) and "Subject: " (9), which makes 11.
        at += 11;
        out.push_back(text.substr(at, text.find("\r\n", at) - at));
    }
    return out;
}

// GoogleTest builds a new fixture object for each TEST_F, so mailbox, directory and trace start
// fresh per test. Rows looped over inside one test share them and have to clear what they compare.
class DovecotPass : public ::testing::Test {
protected:
    DovecotServer server;
    TempDir dir;
    // Grows over successive calls of Run; a test that runs a second pass clears it first, or Sent
    // would return the commands of both.
    Lines commands; // as the session traced them
    // The most commands of each verb that were out at once, unanswered.
    std::map<std::string, std::size_t> mostOutstanding;

    // Each of the three lists gets one entry, so a message passes for one identifiable reason. The
    // password is a parameter so that the login test can hand in a wrong one; tests alter other
    // settings on the returned value.
    PassInput Input(const std::string& password) const {
        PassInput input;
        input.account.server = "127.0.0.1:" + std::to_string(server.Port());
        input.account.userId = server.User();
        input.account.password = password;
        input.account.connectTimeoutMs = 5000;
        input.account.receiveTimeoutMs = 5000;
        input.senders.Insert("ann@friends.example");
        input.mailingLists.Insert("club@lists.example");
        input.stamps.Insert(LiveStamp);
        input.dataDir = dir.Path();
        return input;
    }

    // Runs one pass and follows the wire through the trace callback. The callback holds references
    // to the two local containers, which are declared before the session and so outlive it.
    PassResult Run(const PassInput& input) {
        // Replies come in the order of the commands: the oldest unanswered one is answered.
        std::deque<std::string> outstanding;
        std::map<std::string, std::size_t> now;
        Pop3Session session(input.account, [&](const std::string& text, TraceKind kind) {
            if (kind == TraceKind::CommandSent) {
                commands.push_back(text);
                // A command without arguments has no space; find then gives npos and substr
                // returns the whole text, so "QUIT" stays "QUIT" while "TOP 6 1" becomes "TOP".
                const std::string verb = text.substr(0, text.find(' '));
                outstanding.push_back(verb);
                // Raises the count of unanswered commands of this verb and keeps the peak. Two
                // TOPs sent before a reply give 2; strict alternation of command and reply never
                // gets past 1.
                mostOutstanding[verb] = std::max(mostOutstanding[verb], ++now[verb]);
            } else if (kind == TraceKind::ReplyReceived && !outstanding.empty()) {
                // A POP3 greeting answers no command, so the queue may be empty when a reply is
                // traced; the condition above keeps front() and pop_front() from running on an
                // empty deque.
                --now[outstanding.front()];
                outstanding.pop_front();
            }
        });
        return RunFilterPass(input, session, {});
    }

    // Selects by the verb and a following space at position 0, so it finds only commands that
    // carry an argument. A bare LIST or QUIT has to be looked up in commands directly.
    Lines Sent(const std::string& verb) const {
        Lines out;
        for (const std::string& c : commands) {
            if (c.rfind(verb + " ", 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }

    // Throws if deleted/new does not exist, so it suits tests that expect at least one copy. The
    // path is joined by plain concatenation and needs dir.Path() to end in a separator.
    Lines CopiesInNew() const {
        Lines texts;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "deleted/new")) {
            names.push_back(e.path().filename().string());
        }
        // Directory iteration has no defined order. Sorting by file name makes the result
        // repeatable, and the six-message test further relies on the names sorting in message
        // order.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            texts.push_back(dir.Read("deleted/new/" + name));
        }
        return texts;
    }
};

TEST_F(DovecotPass, NormalPassCopiesThenDeletesExactlyTheUnauthorized) {
    struct Row {
        const char* name;
        bool pipelining;
    };
    // The second row switches pipelining off on the client side, against the same server. Both
    // rows must end in the same mailbox, copies and report.
    const Row rows[] = {{"pipelined", true}, {"one command at a time", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.ClearMailbox();
        DeliverAll(server, SixMessages());
        // Taken before the pass, because messages 2 and 5 are gone from the server when their
        // copies are compared.
        const Lines before = server.Messages();
        // Without this the second row would find the first row's two copies beside its own.
        std::filesystem::remove_all(dir.Path() + "deleted");
        commands.clear();
        PassInput input = Input(server.Password());
        input.account.allowPipelining = row.pipelining;

        const PassResult result = Run(input);

        EXPECT_EQ(result.outcome, PassOutcome::Filtered) << result.errorText;
        EXPECT_EQ(SubjectsInMailbox(server), (Lines{"trusted sender", "Re: lunch QX7KD 12/31/2026",
                                                    "club news", "via reply-to"}));
        EXPECT_EQ(ReportLines(result),
                  (Lines{"*Delete* [Spam Co <offers@bulk.example>] [Buy now]",
                         "*Delete* [Other <o@else.example>] [Cheap watches]"}));
        EXPECT_EQ(result.deletedCount, 2);
        // Counts the mailbox as the pass found it, not the four messages that remain.
        EXPECT_EQ(result.messageCount, 6u);
        // Each deleted message once, octet for octet, before its DELE.
        EXPECT_EQ(CopiesInNew(), (Lines{before[1], before[4]}));
        EXPECT_EQ(Sent("RETR"), (Lines{"RETR 2", "RETR 5"}));
        EXPECT_EQ(Sent("DELE"), (Lines{"DELE 2", "DELE 5"}));
        // Gives the index of the first exact match; a command that was not sent gives
        // commands.size(), which is past each index found.
        const auto at = [&](const std::string& c) {
            return std::find(commands.begin(), commands.end(), c) - commands.begin();
        };
        // Headers are fetched from the highest number down, so TOP 6 1 is the first TOP, and the
        // unique ids have to be asked for ahead of it.
        EXPECT_LT(at("UIDL"), at("TOP 6 1"));
        // RETR 5 is the last fetch and DELE 2 the first deletion, so this one comparison shows
        // that both copies were fetched before anything was marked.
        EXPECT_LT(at("RETR 5"), at("DELE 2"));
        // Stops here on an empty trace, since back() on an empty vector is undefined.
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.back(), "QUIT");
    }
}

// Several hundred messages: more than two pipelining windows of TOP and many windows of RETR
// and DELE; every unauthorized message goes, each copy is the message as delivered, and the
// trusted ones stay.
TEST_F(DovecotPass, SeveralHundredMessagesGoInManyWindowsAndEachCopyIsTheMessage) {
    // A multiple of 3, so that the split is exact: 200 trusted messages and 600 * 2 / 3 = 400
    // unauthorized ones.
    constexpr int Count = 600;
    std::vector<Mail> mails;
    Lines trusted;
    for (int i = 1; i <= Count; ++i) {
        const std::string subject = "message " + std::to_string(i);
        if (i % 3 == 0) {
            mails.push_back({"Ann Friend <ann@friends.example>", "me@home.example", subject, ""});
            trusted.push_back(subject);
        } else {
            mails.push_back({"Spam Co <offers@bulk.example>", "me@home.example", subject, ""});
        }
    }
    DeliverAll(server, mails);
    const Lines before = server.Messages();

    const PassResult result = Run(Input(server.Password()));

    ASSERT_EQ(result.outcome, PassOutcome::Filtered) << result.errorText;
    EXPECT_EQ(result.deletedCount, Count * 2 / 3);
    EXPECT_EQ(SubjectsInMailbox(server), trusted);
    // The header of each message is needed to judge it, trusted or not, hence 600 TOPs; only the
    // 400 unauthorized ones are then fetched and deleted.
    EXPECT_EQ(Sent("TOP").size(), static_cast<std::size_t>(Count));
    EXPECT_EQ(Sent("RETR").size(), static_cast<std::size_t>(Count * 2 / 3));
    EXPECT_EQ(Sent("DELE").size(), static_cast<std::size_t>(Count * 2 / 3));
    // Dovecot offers PIPELINING: each of the three went out in windows, not one by one.
    for (const char* verb : {"TOP", "RETR", "DELE"}) {
        // A peak of 1 would mean that each command waited for the reply to the one before.
        EXPECT_GT(mostOutstanding[verb], 1u) << verb;
    }
    Lines expected;
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Turns the index into the message number: index 0 is message 1 and expected as a copy,
        // index 2 is message 3 and trusted.
        if ((i + 1) % 3 != 0) {
            expected.push_back(before[i]);
        }
    }
    Lines copies = CopiesInNew();
    // Both sides are sorted by content, so the check does not depend on how file names order 400
    // copies, yet a missing or doubled one still makes the lists differ.
    std::sort(copies.begin(), copies.end());
    std::sort(expected.begin(), expected.end());
    // Compares inside EXPECT_TRUE so that a failure prints two counts instead of hundreds of
    // messages.
    EXPECT_TRUE(copies == expected) << copies.size() << " copies for " << expected.size();
}

// The copy holds what the server's file holds: CR LF line ends, a CR inside a line, a line
// the server had to dot-stuff, and a line of a single dot. A message over the size limit
// keeps its header lines as they came, after a note that ends as they do.
TEST_F(DovecotPass, TheCopyIsTheServersMessageFileOctetForOctet) {
    const std::string header = "From: Spam Co <offers@bulk.example>\r\n"
                               "To: me@home.example\r\n"
                               "Subject: Buy\rnow\r\n"
                               "\r\n";
    // On the wire "..two dots" gains a third dot and the single dot becomes two. A reader that
    // took the latter for the end of the reply would lose the last line.
    const std::string body = "a lone\rCR\r\n"
                             "..two dots\r\n"
                             ".\r\n"
                             "last line\r\n";
    struct Row {
        const char* name;
        std::string file;
        bool headerOnly;
    };
    // The first file has 115 octets and fits in 1 KB; the second adds 2000 octets and a line end,
    // 2117 in all, and goes over it.
    const Row rows[] = {
        {"whole", header + body, false},
        {"header only", header + body + std::string(2000, 'x') + "\r\n", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.ClearMailbox();
        std::filesystem::remove_all(dir.Path() + "deleted");
        server.DeliverOctets(row.file);
        PassInput input = Input(server.Password());
        input.keepDeleted.maxKb = 1;

        const PassResult result = Run(input);

        ASSERT_EQ(result.outcome, PassOutcome::Filtered) << result.errorText;
        EXPECT_EQ(result.deletedCount, 1);
        EXPECT_EQ(server.MessageCount(), 0u);
        // The note gives the size of the whole file, 2117 octets here, not that of the part kept.
        // The header string already ends with its empty line, so nothing follows it.
        const std::string expected = row.headerOnly ? "X-Sealgate-Note: body not kept (" +
                                                          std::to_string(row.file.size()) +
                                                          " octets)\r\n" + header
                                                    : row.file;
        EXPECT_EQ(CopiesInNew(), (Lines{expected}));
    }
}

// With zero days there is no copy to make, so the pass goes from judging straight to DELE and does
// not even create the folder.
TEST_F(DovecotPass, KeepDaysZeroDeletesWithoutRetr) {
    DeliverAll(server, SixMessages());
    PassInput input = Input(server.Password());
    input.keepDeleted.days = 0;

    const PassResult result = Run(input);

    EXPECT_EQ(result.deletedCount, 2);
    EXPECT_TRUE(Sent("RETR").empty());
    EXPECT_EQ(Sent("DELE"), (Lines{"DELE 2", "DELE 5"}));
    EXPECT_EQ(server.MessageCount(), 4u);
    EXPECT_FALSE(dir.Exists("deleted"));
}

// Judging needs only the headers from TOP, so neither RETR nor DELE may appear on the wire.
TEST_F(DovecotPass, ReadOnlyPassDeletesNoneAndReportsEveryMessageInOrder) {
    DeliverAll(server, SixMessages());
    PassInput input = Input(server.Password());
    input.readOnly = true;

    const PassResult result = Run(input);

    EXPECT_TRUE(Sent("DELE").empty());
    EXPECT_TRUE(Sent("RETR").empty());
    EXPECT_EQ(server.MessageCount(), 6u);
    EXPECT_TRUE(result.readOnly);
    // Accepted messages are listed too, whereas a normal pass reports only the two it deleted. The
    // last entry shows the Reply-To address after the From one; it matched the sender list despite
    // its capital letters.
    EXPECT_EQ(ReportLines(result),
              (Lines{
                  "*Accept* [Ann Friend <ann@friends.example>] [trusted sender]",
                  "*Reject* [Spam Co <offers@bulk.example>] [Buy now]",
                  "*Accept* [Stranger <s@far.example>] [Re: lunch QX7KD 12/31/2026]",
                  "*Accept* [Club Bot <bot@club.example>] [club news]",
                  "*Reject* [Other <o@else.example>] [Cheap watches]",
                  "*Accept* [Desk <desk@corp.example> Ann <ANN@Friends.Example>] [via reply-to]",
              }));
}

TEST_F(DovecotPass, FailedLoginDeletesNothing) {
    DeliverAll(server, SixMessages());

    const PassResult result = Run(Input("not-the-password"));

    EXPECT_EQ(result.outcome, PassOutcome::NotConnected);
    EXPECT_FALSE(result.sessionOpened);
    EXPECT_FALSE(result.failureReason.empty());
    EXPECT_TRUE(result.report.empty());
    EXPECT_TRUE(Sent("DELE").empty());
    EXPECT_EQ(server.MessageCount(), 6u);
    // The rejected password must not end up in the log along with the failure.
    EXPECT_EQ(dir.Read("filter.log").find("not-the-password"), std::string::npos);
}

// Message numbers hold for one session only. The first pass removes "two", so "three" and "four"
// move up to 2 and 3, and the new arrivals become 4 and 5; numbers carried over from the first
// pass would hit the wrong mail.
TEST_F(DovecotPass, EachPassJudgesTheMailboxAsItNowIs) {
    DeliverAll(server, {{"Ann <ann@friends.example>", "me@home.example", "one", ""},
                        {"X <x@bulk.example>", "me@home.example", "two", ""},
                        {"Ann <ann@friends.example>", "me@home.example", "three", ""},
                        {"Ann <ann@friends.example>", "me@home.example", "four", ""}});
    const PassResult first = Run(Input(server.Password()));
    ASSERT_EQ(first.deletedCount, 1);
    ASSERT_EQ(first.messageCount, 4u);

    DeliverAll(server, {{"Y <y@bulk.example>", "me@home.example", "five", ""},
                        {"Z <z@bulk.example>", "me@home.example", "six", ""}});
    commands.clear();
    const PassResult second = Run(Input(server.Password()));

    EXPECT_EQ(second.messageCount, 5u);
    EXPECT_EQ(second.deletedCount, 2);
    EXPECT_EQ(Sent("DELE"), (Lines{"DELE 4", "DELE 5"}));
    EXPECT_EQ(ReportLines(second), (Lines{"*Delete* [Y <y@bulk.example>] [five]",
                                          "*Delete* [Z <z@bulk.example>] [six]"}));
    EXPECT_EQ(SubjectsInMailbox(server), (Lines{"one", "three", "four"}));
    // One copy from the first pass and two from the second: a later pass adds to the folder and
    // leaves earlier copies alone.
    EXPECT_EQ(CopiesInNew().size(), 3u);
}

// Headers as everyday mail programs write them: folded, encoded, in other letter cases.
// Each authorized one must stay; the two with nothing trusted in a header the rule reads
// must go.
TEST_F(DovecotPass, NormalPassKeepsFoldedEncodedAndCasedHeaders) {
    // The id is written into Message-ID and read back from there to tell which messages stayed, so
    // it must be unique and free of '@'.
    struct Shape {
        const char* id;
        const char* headers;
        bool kept;
    };
    // Each shape puts one obstacle before the match. In "folded-subject" the stamp starts right
    // after the fold; in "reply-to-next-line" the first line has no value at all. In Q encoding an
    // underscore stands for a space, so the stamp matches only after decoding. The quoted "Team:
    // Sales" sits on a continuation line and must not be read as a new header. "stamp-elsewhere"
    // has the stamp in X-Code, which does not count.
    const Shape shapes[] = {
        {"folded-subject",
         "From: Stranger <s@far.example>\nTo: me@home.example\n"
         "Subject: Re: the plan for\n QX7KD 12/31/2026\n",
         true},
        {"folded-from",
         "From: =?UTF-8?Q?Ann_M=C3=BCller_from_the_friends_club?=\n"
         " <ann@friends.example>\nTo: me@home.example\nSubject: hi\n",
         true},
        {"reply-to-next-line",
         "From: Desk <desk@corp.example>\nReply-To:\n"
         " ann@friends.example\nTo: me@home.example\nSubject: hi\n",
         true},
        {"b-encoded-utf8",
         "From: s@far.example\nTo: me@home.example\n"
         "Subject: =?UTF-8?B?R3LDvMOfZSBRWDdLRCAxMi8zMS8yMDI2?=\n",
         true},
        {"q-encoded-latin1",
         "From: s@far.example\nTo: me@home.example\n"
         "Subject: =?ISO-8859-1?Q?K=F6ln_QX7KD_12/31/2026?=\n",
         true},
        {"lower-case-names", "from: ann@friends.example\nto: me@home.example\nsubject: hi\n", true},
        {"upper-case-to", "From: bot@club.example\nTO: club@lists.example\nSubject: news\n", true},
        {"value-after-colon", "From:ann@friends.example\nTo: me@home.example\nSubject: hi\n", true},
        {"colon-in-to-continuation",
         "From: bot@club.example\nTo: me@home.example,\n"
         " \"Team: Sales\" <sales@corp.example>,\n"
         " club@lists.example\nSubject: news\n",
         true},
        {"encoded-spam",
         "From: =?UTF-8?B?RnJpZW5k?= <x@bulk.example>\nTo: me@home.example\n"
         "Subject: =?UTF-8?B?Q2hlYXAgd2F0Y2hlcw==?=\n",
         false},
        {"stamp-elsewhere",
         "From: x@bulk.example\nTo: me@home.example\n"
         "X-Code: QX7KD 12/31/2026\nSubject: hello\n",
         false},
    };
    for (const Shape& shape : shapes) {
        // The header text must end in a line break, or Message-ID would become part of the last
        // header's value.
        server.Deliver(std::string(shape.headers) + "Message-ID: <" + shape.id +
                       "@test>\n\nBody\n");
    }

    const PassResult result = Run(Input(server.Password()));

    ASSERT_EQ(result.outcome, PassOutcome::Filtered) << result.errorText;
    Lines expected;
    for (const Shape& shape : shapes) {
        // Collected in delivery order, which is also the order of the mailbox, so the lists can be
        // compared without sorting.
        if (shape.kept) {
            expected.push_back(shape.id);
        }
    }
    Lines left;
    for (const std::string& text : server.Messages()) {
        // "Message-ID: <" is 13 characters long; the id runs from there to the '@'.
        const auto at = text.find("Message-ID: <") + 13;
        left.push_back(text.substr(at, text.find('@', at) - at));
    }
    EXPECT_EQ(left, expected);
    EXPECT_EQ(result.deletedCount, 2);
    // The report shows what a mail program shows, not the encoded form.
    EXPECT_EQ(ReportLines(result), (Lines{"*Delete* [Friend <x@bulk.example>] [Cheap watches]",
                                          "*Delete* [x@bulk.example] [hello]"}));
}

// Having nothing to judge is a success, not an error, and the session is still closed properly.
TEST_F(DovecotPass, EmptyMailboxEndsWithQuit) {
    const PassResult result = Run(Input(server.Password()));
    EXPECT_EQ(result.outcome, PassOutcome::Filtered);
    EXPECT_TRUE(result.report.empty());
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "QUIT");
}

} // namespace
