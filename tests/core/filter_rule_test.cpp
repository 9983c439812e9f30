// The verdict on one header summary (both readings) and the report line it gives, with no
// network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filter_rule.h"
#include "core/trusted_list.h"

namespace {

HeaderReading Header(const std::string& from, const std::string& list, const std::string& subject) {
    return {from, list, subject};
}

// What the session gives for a message whose TOP was refused: the number as the subject.
HeaderReading RefusedHeader(const std::string& number) {
    return {"", "", number};
}

HeaderSummary Summary(const HeaderReading& literal, const HeaderReading& decoded) {
    HeaderSummary summary;
    summary.number = 1;
    summary.headerWhole = true;
    summary.literal = literal;
    summary.decoded = decoded;
    return summary;
}

// The lists every verdict row below is judged by.
struct Lists {
    TrustedList stamps{TrustedList::Kind::Stamp};
    TrustedList senders{TrustedList::Kind::LowerCase};
    TrustedList mailing{TrustedList::Kind::LowerCase};

    Lists() {
        stamps.Insert("QX7KD 12/31/2026");
        stamps.Insert("my Own stamp");
        senders.Insert("ann@friends.example");
        senders.Insert("Bob@Work.Example"); // the list lower-cases it
        mailing.Insert("club@lists.example");
    }
};

struct VerdictRow {
    const char* name;
    HeaderReading reading;
    bool authorized;
};

TEST(Judge, StampSenderOrMailingListInOneReading) {
    // Each row is judged as the literal reading beside an identical decoded one, and, when it
    // authorizes, beside a decoded reading that authorizes nothing: the second reading only
    // ever adds.
    const Lists lists;
    const std::vector<VerdictRow> rows = {
        {"whole stamp inside other text",
         Header("x@y.example", "me@home.example", "Re: lunchQX7KD 12/31/2026!"), true},
        {"stamp code without its date", Header("x@y.example", "", "Re: QX7KD"), false},
        {"stamp with another date", Header("x@y.example", "", "QX7KD 12/30/2026"), false},
        {"stamp in another letter case", Header("x@y.example", "", "qx7kd 12/31/2026"), false},
        {"own stamp exact", Header("", "", "about my Own stamp"), true},
        {"own stamp in another case", Header("", "", "about my own stamp"), false},
        {"stamp only in the from text", Header("QX7KD 12/31/2026", "", "hello"), false},
        {"stamp only in the list text", Header("x@y.example", "QX7KD 12/31/2026", "hello"), false},
        {"sender in capitals", Header("ANN@FRIENDS.EXAMPLE", "", "hello"), true},
        {"sender inside a longer address", Header("Ann <joann@friends.example.org>", "", "hello"),
         true},
        {"sender entry added in mixed case", Header("bob@work.example", "", "hi"), true},
        {"sender only in the list text", Header("x@y.example", "ann@friends.example", "hi"), false},
        {"sender only in the subject", Header("x@y.example", "", "ann@friends.example"), false},
        {"mailing list in the list text", Header("x@y.example", "To: CLUB@Lists.Example", "hi"),
         true},
        {"mailing list only in the from text", Header("club@lists.example", "", "hi"), false},
        {"refused header, stamp as its subject", RefusedHeader("QX7KD 12/31/2026"), true},
        {"refused header: the number alone", RefusedHeader("17"), false},
        {"refused header, sender as its subject", RefusedHeader("ann@friends.example"), false},
        {"no subject header", Header("x@y.example", "", "<no subject>"), false},
        {"BEL inside From stays in From", Header("Spam\a club@lists.example", "", "hi"), false},
        {"BEL before a trusted sender", Header("x\aann@friends.example", "", "hi"), true},
        {"nothing matches", Header("x@y.example", "me@home.example", "hi"), false},
    };
    const HeaderReading nothing{"", "", "<no subject>"};
    for (const VerdictRow& row : rows) {
        EXPECT_EQ(IsAuthorized(row.reading, lists.stamps, lists.senders, lists.mailing),
                  row.authorized)
            << row.name;
        EXPECT_EQ(
            Judge(Summary(row.reading, row.reading), lists.stamps, lists.senders, lists.mailing),
            row.authorized)
            << row.name << " (both readings alike)";
        if (row.authorized) {
            EXPECT_TRUE(
                Judge(Summary(row.reading, nothing), lists.stamps, lists.senders, lists.mailing))
                << row.name << " (decoded reading authorizes nothing)";
        }
    }
}

TEST(Judge, DecodedReadingAloneAuthorizesByTheSameThreeTests) {
    struct Row {
        const char* name;
        HeaderReading literal;
        HeaderReading decoded;
        bool authorized;
    };
    const Lists lists;
    const std::vector<Row> rows = {
        {"stamp on a folded subject's continuation",
         {"x@y.example", "me@home.example", "Re: our lunch"},
         {"x@y.example", "me@home.example", "Re: our lunch QX7KD 12/31/2026"},
         true},
        {"B-encoded subject with the stamp",
         {"x@y.example", "", "=?UTF-8?B?UVg3S0QgMTIvMzEvMjAyNg==?="},
         {"x@y.example", "", "QX7KD 12/31/2026"},
         true},
        {"folded From, the address alone on the next line",
         {"=?UTF-8?Q?Ann_M=C3=BCller?=", "", "hi"},
         {"Ann M\xc3\xbcller <Ann@Friends.Example>", "", "hi"},
         true},
        {"TO: in capitals",
         {"x@y.example", "", "news"},
         {"x@y.example", "CLUB@LISTS.EXAMPLE", "news"},
         true},
        {"stamp decoded into the From text authorizes nothing",
         {"=?UTF-8?B?UVg3S0QgMTIvMzEvMjAyNg==?=", "", "hi"},
         {"QX7KD 12/31/2026", "", "hi"},
         false},
        {"sender decoded into the subject authorizes nothing",
         {"x@y.example", "", "=?UTF-8?Q?ann@friends.example?="},
         {"x@y.example", "", "ann@friends.example"},
         false},
        {"encoded spam with nothing trusted",
         {"=?UTF-8?B?U3BhbQ==?= <s@bulk.example>", "me@home.example", "=?UTF-8?Q?Buy_now?="},
         {"Spam <s@bulk.example>", "me@home.example", "Buy now"},
         false},
        {"broken encoding kept as it stands",
         {"x@y.example", "", "=?UTF-8?B?@@@?="},
         {"x@y.example", "", "=?UTF-8?B?@@@?="},
         false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(
            Judge(Summary(row.literal, row.decoded), lists.stamps, lists.senders, lists.mailing),
            row.authorized)
            << row.name;
    }
}

TEST(Judge, EmptyListsAuthorizeNothing) {
    const TrustedList stamps{TrustedList::Kind::Stamp};
    const TrustedList senders{TrustedList::Kind::LowerCase};
    const TrustedList mailing{TrustedList::Kind::LowerCase};
    for (const HeaderReading& reading :
         {Header("ann@friends.example", "club@lists.example", "QX7KD 12/31/2026"),
          RefusedHeader("17"), Header("", "", "")}) {
        EXPECT_FALSE(Judge(Summary(reading, reading), stamps, senders, mailing))
            << reading.subjectText;
    }
}

TEST(IsAuthorized, EmptyTextContainsNoEntry) {
    const Lists lists;
    EXPECT_FALSE(IsStampAuthorized(lists.stamps, ""));
    EXPECT_FALSE(IsTrustedSender(lists.senders, ""));
    EXPECT_FALSE(IsTrustedMailingList(lists.mailing, ""));
}

TEST(IsAuthorized, TheTestsTakeTheirTextAsGiven) {
    // The caller lower-cases From and List text; the tests themselves compare exactly.
    const Lists lists;
    EXPECT_TRUE(IsTrustedSender(lists.senders, "ann@friends.example"));
    EXPECT_FALSE(IsTrustedSender(lists.senders, "ANN@friends.example"));
    EXPECT_TRUE(IsTrustedMailingList(lists.mailing, "<club@lists.example>"));
    EXPECT_FALSE(IsTrustedMailingList(lists.mailing, "club@lists"));
}

TEST(IsAuthorized, LongHeaderIsTestedWhole) {
    // Hundreds of recipients: the entry that lets the message through comes last.
    std::string recipients;
    for (int i = 0; i < 2000; ++i) {
        recipients += "member" + std::to_string(i) + "@far.example, ";
    }
    const HeaderReading reading = Header("x@y.example", recipients + "CLUB@LISTS.EXAMPLE",
                                         std::string(30000, 's') + " QX7KD 12/31/2026");
    ASSERT_GT(reading.listText.size() + reading.subjectText.size(), 70000u);

    Lists lists;
    EXPECT_TRUE(IsStampAuthorized(lists.stamps, reading.subjectText));
    TrustedList noStamps{TrustedList::Kind::Stamp};
    TrustedList noSenders{TrustedList::Kind::LowerCase};
    EXPECT_TRUE(IsAuthorized(reading, noStamps, noSenders, lists.mailing));
    lists.mailing.Clear();
    EXPECT_FALSE(IsAuthorized(reading, noStamps, noSenders, lists.mailing));
}

TEST(ReportLine, LiteralsAroundTheDecodedTextsOnOneLine) {
    struct Row {
        const char* name;
        Verdict verdict;
        HeaderReading decoded;
        const char* line;
    };
    const Row rows[] = {
        {"accept", Verdict::Accept, Header("Sales Desk", "TO@x.example", "Lunch"),
         "*Accept* [Sales Desk] [Lunch]"},
        {"reject", Verdict::Reject, Header("Sales Desk", "", "Lunch"),
         "*Reject* [Sales Desk] [Lunch]"},
        {"delete", Verdict::Delete, Header("Sales Desk", "", "Lunch"),
         "*Delete* [Sales Desk] [Lunch]"},
        {"kept", Verdict::Kept, Header("Sales Desk", "", "Lunch"), "*Kept* [Sales Desk] [Lunch]"},
        {"unconfirmed", Verdict::DeleteUnconfirmed, Header("Sales Desk", "", "Lunch"),
         "*Delete unconfirmed* [Sales Desk] [Lunch]"},
        {"from keeps its case", Verdict::Accept, Header("ANN", "", "Hi"), "*Accept* [ANN] [Hi]"},
        {"refused header", Verdict::Reject, RefusedHeader("17"), "*Reject* [] [17]"},
        {"control characters shown as blanks", Verdict::Delete,
         Header("Sales\tDesk", "",
                "Gr\xc3\xbc\xc3\x9f"
                "e\r\naus K\xc3\xb6ln\x7f"),
         "*Delete* [Sales Desk] [Gr\xc3\xbc\xc3\x9f"
         "e  aus K\xc3\xb6ln ]"},
    };
    for (const Row& row : rows) {
        // The literal reading is never shown.
        const HeaderSummary summary = Summary(Header("=?x?=", "", "=?y?="), row.decoded);
        EXPECT_EQ(ReportLine(MakeReportEntry(row.verdict, summary)), row.line) << row.name;
    }
    // Mail that stayed (or may have) says why on its line; the others never carry a reason.
    ReportEntry entry =
        MakeReportEntry(Verdict::Kept, Summary(Header("a", "", "b"), Header("a", "", "b")));
    entry.reason = "the copy could not be made:\tdisk full";
    EXPECT_EQ(ReportLine(entry), "*Kept* [a] [b] (the copy could not be made: disk full)");
    entry.verdict = Verdict::DeleteUnconfirmed;
    EXPECT_EQ(ReportLine(entry), "*Delete unconfirmed* [a] [b] (the copy could not be made: disk "
                                 "full)");
    entry.verdict = Verdict::Delete;
    EXPECT_EQ(ReportLine(entry), "*Delete* [a] [b]");
}

} // namespace
