// The verdict on one header summary (both readings) and the report line it gives, with no
// network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/filter_rule.h"
#include "core/trusted_list.h"

namespace {

const std::string Bel = "\a";

std::string Header(const std::string& from, const std::string& list, const std::string& subject) {
    return from + Bel + list + Bel + subject;
}

struct SplitRow {
    const char* name;
    std::string line;
    HeaderFields expected;
};

TEST(SplitHeaderLine, FieldsByTheFirstTwoBels) {
    const std::vector<SplitRow> rows = {
        {"two bels",
         Header("Ann <ann@x.example>", "me@home.example", "Lunch"),
         {"Ann <ann@x.example>", "me@home.example", "Lunch"}},
        {"fields trimmed of codes 0 to 32",
         std::string(" \t From\r ") + Bel + "\x01 To \n" + Bel + "  Subj \x1f",
         {"From", "To", "Subj"}},
        {"one bel: no list text", "Ann" + Bel + " Lunch ", {"Ann", "", "Lunch"}},
        {"no bel: the whole trimmed line is the subject", "  17  ", {"", "", "17"}},
        {"further bels stay in the subject",
         Header("a", "b", "c" + Bel + "d" + Bel),
         {"a", "b", "c" + Bel + "d"}},
        {"empty fields", Bel + Bel, {"", "", ""}},
        {"empty line", "", {"", "", ""}},
    };
    for (const SplitRow& row : rows) {
        const HeaderFields got = SplitHeaderLine(row.line);
        EXPECT_EQ(got.FromText, row.expected.FromText) << row.name;
        EXPECT_EQ(got.ListText, row.expected.ListText) << row.name;
        EXPECT_EQ(got.SubjectText, row.expected.SubjectText) << row.name;
    }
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
    std::string line;
    bool authorized;
};

TEST(IsAuthorized, StampSenderOrMailingList) {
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
        {"sender in capitals", Header("ANN@FRIENDS.EXAMPLE", "", "hello"), true},
        {"sender inside a longer address", Header("Ann <joann@friends.example.org>", "", "hello"),
         true},
        {"sender entry added in mixed case", Header("bob@work.example", "", "hi"), true},
        {"sender only in the list text", Header("x@y.example", "ann@friends.example", "hi"), false},
        {"sender only in the subject", Header("x@y.example", "", "ann@friends.example"), false},
        {"mailing list in the list text", Header("x@y.example", "To: CLUB@Lists.Example", "hi"),
         true},
        {"mailing list only in the from text", Header("club@lists.example", "", "hi"), false},
        {"no bel, stamp in the trimmed line", "  QX7KD 12/31/2026  ", true},
        {"no bel, sender in the line", "ann@friends.example", false},
        {"no subject header", Header("x@y.example", "", "<no subject>"), false},
        {"nothing matches", Header("x@y.example", "me@home.example", "hi"), false},
    };
    for (const VerdictRow& row : rows) {
        const HeaderFields fields = SplitHeaderLine(row.line);
        EXPECT_EQ(IsAuthorized(fields, lists.stamps, lists.senders, lists.mailing), row.authorized)
            << row.name;
    }
}

HeaderReading ReadingOf(const std::string& line) {
    const HeaderFields fields = SplitHeaderLine(line);
    return {fields.FromText, fields.ListText, fields.SubjectText};
}

HeaderSummary Summary(const HeaderReading& literal, const HeaderReading& decoded) {
    HeaderSummary summary;
    summary.number = 1;
    summary.headerWhole = true;
    summary.literal = literal;
    summary.decoded = decoded;
    return summary;
}

TEST(Judge, EveryLiteralVerdictStandsWhateverTheDecodedReadingSays) {
    // The decoded reading only adds: a row the literal reading authorizes stays authorized
    // beside a decoded reading that authorizes nothing, and one it rejects stays rejected
    // when both readings agree.
    const Lists lists;
    const std::vector<VerdictRow> rows = {
        {"whole stamp inside other text",
         Header("x@y.example", "me@home.example", "Re: lunchQX7KD 12/31/2026!"), true},
        {"stamp code without its date", Header("x@y.example", "", "Re: QX7KD"), false},
        {"stamp in another letter case", Header("x@y.example", "", "qx7kd 12/31/2026"), false},
        {"stamp only in the from text", Header("QX7KD 12/31/2026", "", "hello"), false},
        {"sender in capitals", Header("ANN@FRIENDS.EXAMPLE", "", "hello"), true},
        {"sender only in the list text", Header("x@y.example", "ann@friends.example", "hi"), false},
        {"mailing list in the list text", Header("x@y.example", "To: CLUB@Lists.Example", "hi"),
         true},
        {"mailing list only in the from text", Header("club@lists.example", "", "hi"), false},
        {"refused header: the number alone", "17", false},
        {"nothing matches", Header("x@y.example", "me@home.example", "hi"), false},
    };
    const HeaderReading nothing{"", "", "<no subject>"};
    for (const VerdictRow& row : rows) {
        const HeaderReading literal = ReadingOf(row.line);
        EXPECT_EQ(Judge(Summary(literal, literal), lists.stamps, lists.senders, lists.mailing),
                  row.authorized)
            << row.name << " (both readings alike)";
        if (row.authorized) {
            EXPECT_TRUE(
                Judge(Summary(literal, nothing), lists.stamps, lists.senders, lists.mailing))
                << row.name << " (decoded reading empty)";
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

TEST(IsAuthorized, EmptyListsAuthorizeNothing) {
    const TrustedList stamps{TrustedList::Kind::Stamp};
    const TrustedList senders{TrustedList::Kind::LowerCase};
    const TrustedList mailing{TrustedList::Kind::LowerCase};
    for (const std::string& line :
         {Header("ann@friends.example", "club@lists.example", "QX7KD 12/31/2026"),
          std::string("17"), std::string()}) {
        EXPECT_FALSE(IsAuthorized(SplitHeaderLine(line), stamps, senders, mailing)) << line;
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

TEST(IsAuthorized, LongHeaderLineIsSplitAndTestedWhole) {
    // Hundreds of recipients: the entry that lets the message through comes last.
    std::string recipients;
    for (int i = 0; i < 2000; ++i) {
        recipients += "member" + std::to_string(i) + "@far.example, ";
    }
    const std::string listText = recipients + "CLUB@LISTS.EXAMPLE";
    const std::string subject = std::string(30000, 's') + " QX7KD 12/31/2026";
    const std::string line = Header("x@y.example", listText, subject);
    ASSERT_GT(line.size(), 70000u);

    const HeaderFields fields = SplitHeaderLine(line);
    EXPECT_EQ(fields.ListText, listText);
    EXPECT_EQ(fields.SubjectText, subject);

    Lists lists;
    EXPECT_TRUE(IsStampAuthorized(lists.stamps, fields.SubjectText));
    TrustedList noStamps{TrustedList::Kind::Stamp};
    TrustedList noSenders{TrustedList::Kind::LowerCase};
    EXPECT_TRUE(IsAuthorized(fields, noStamps, noSenders, lists.mailing));
    lists.mailing.Clear();
    EXPECT_FALSE(IsAuthorized(fields, noStamps, noSenders, lists.mailing));
}

TEST(ReportLine, LiteralsAroundTheTrimmedFields) {
    const HeaderFields fields = SplitHeaderLine(Header(" Sales Desk ", "TO@x.example", " Lunch"));
    EXPECT_EQ(ReportLine(ReportKind::Accept, fields), "*Accept* [Sales Desk] [Lunch]");
    EXPECT_EQ(ReportLine(ReportKind::Reject, fields), "*Reject* [Sales Desk] [Lunch]");
    EXPECT_EQ(ReportLine(ReportKind::Delete, fields), "*Delete* [Sales Desk] [Lunch]");
    EXPECT_EQ(ReportLine(ReportKind::Kept, fields), "*Kept* [Sales Desk] [Lunch]");

    // From text keeps its case; a line without BEL has an empty From text.
    EXPECT_EQ(ReportLine(ReportKind::Accept, SplitHeaderLine(Header("ANN", "", "Hi"))),
              "*Accept* [ANN] [Hi]");
    EXPECT_EQ(ReportLine(ReportKind::Reject, SplitHeaderLine(" 17 ")), "*Reject* [] [17]");
}

TEST(ReportLine, EntryLinesShowTheDecodedTextsOnOneLine) {
    HeaderSummary summary = Summary({"=?x?=", "", "=?y?="}, {"Sales\tDesk", "",
                                                             "Gr\xc3\xbc\xc3\x9f"
                                                             "e\r\naus K\xc3\xb6ln\x7f"});
    struct Row {
        Verdict verdict;
        const char* line;
    };
    const Row rows[] = {
        {Verdict::Accept, "*Accept* [Sales Desk] [Gr\xc3\xbc\xc3\x9f"
                          "e  aus K\xc3\xb6ln ]"},
        {Verdict::Reject, "*Reject* [Sales Desk] [Gr\xc3\xbc\xc3\x9f"
                          "e  aus K\xc3\xb6ln ]"},
        {Verdict::Delete, "*Delete* [Sales Desk] [Gr\xc3\xbc\xc3\x9f"
                          "e  aus K\xc3\xb6ln ]"},
        {Verdict::Kept, "*Kept* [Sales Desk] [Gr\xc3\xbc\xc3\x9f"
                        "e  aus K\xc3\xb6ln ]"},
        {Verdict::DeleteUnconfirmed, "*Delete unconfirmed* [Sales Desk] [Gr\xc3\xbc\xc3\x9f"
                                     "e  aus K\xc3\xb6ln ]"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ReportLine(MakeReportEntry(row.verdict, summary)), row.line);
    }
}

} // namespace
