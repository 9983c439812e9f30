// The header summary from the lines of a TOP reply, without a socket: the literal line rules
// the filter has always used, and the reading of mail programs (unfolded, any letter case,
// encoded words decoded).
#include "mail/header_summary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const NoSubject = "<no subject>";

struct Readings {
    HeaderReading literal;
    HeaderReading decoded;
};

// Every case also checks that the readings taken out of a builder are the ones it shows.
Readings Read(const std::vector<std::string>& lines) {
    bool inAddressHeader = false;
    bool takenInAddressHeader = false;
    HeaderSummaryBuilder builder(inAddressHeader);
    HeaderSummaryBuilder taken(takenInAddressHeader);
    for (const std::string& line : lines) {
        builder.AddLine(line);
        taken.AddLine(line);
    }
    Readings shown{builder.Literal(), builder.Decoded()};
    EXPECT_EQ(shown.literal, taken.TakeLiteral());
    EXPECT_EQ(shown.decoded, taken.TakeDecoded());
    return shown;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Shown(const HeaderReading& reading) {
    return "from [" + Escaped(reading.fromText) + "] list [" + Escaped(reading.listText) +
           "] subject [" + Escaped(reading.subjectText) + "]";
}

TEST(HeaderSummaryLiteral, LineRules) {
    struct Row {
        const char* name;
        std::vector<std::string> lines;
        HeaderReading expected;
    };
    const std::vector<Row> rows = {
        {"from", {"From: Ann"}, {"Ann", "", NoSubject}},
        {"from then reply-to", {"From: Ann", "Reply-To: Bob"}, {"Ann Bob", "", NoSubject}},
        {"from in other cases adds nothing", {"FROM: Ann", "from: Ann"}, {"", "", NoSubject}},
        {"reply-to in any case", {"REPLY-TO: Bob", "reply-to: Cy"}, {"Bob Cy", "", NoSubject}},
        {"to only in this case", {"TO: news", "to: news", "To: a@b"}, {"", "a@b", NoSubject}},
        {"cc and sender in any case",
         {"CC: n1", "cc: n2", "Sender: s1", "SENDER: s2"},
         {"", "n1 n2 s1 s2", NoSubject}},
        {"from without a blank loses a character", {"From:Ann"}, {"nn", "", NoSubject}},
        {"short lines give empty values", {"From:", "To:", "Subject:"}, {"", "", NoSubject}},
        {"folded to is taken whole", {"To: a@b,", "\tbob@c"}, {"", "a@b, \tbob@c", NoSubject}},
        {"continuation ends at a line with a colon after its first character",
         {"To: a@b,", " c@d,", "X-Note: e@f", " g@h"},
         {"", "a@b,  c@d,", NoSubject}},
        {"a line beginning with a colon continues", {"Cc: a", ":odd"}, {"", "a :odd", NoSubject}},
        {"from and subject end a continuation",
         {"Cc: a", "From: f", " x", "To: t", "Subject: s", " y"},
         {"f", "a t", "s"}},
        {"cc last: blank for the empty line, then the body line",
         {"Cc: news", "", "Hello all"},
         {"", "news  Hello all", NoSubject}},
        {"body line beginning with subject replaces it",
         {"Subject: real", "", "Subject: body"},
         {"", "", "body"}},
        {"second subject wins", {"Subject: one", "Subject: two"}, {"", "", "two"}},
        {"subject with nothing after its blank", {"Subject: "}, {"", "", NoSubject}},
        {"subject of blanks alone is empty, not missing", {"Subject:   "}, {"", "", ""}},
        {"subject in another case is ignored", {"SUBJECT: loud"}, {"", "", NoSubject}},
        {"values are trimmed at their ends only",
         {"From:   spaced  out ", "Subject:  two"},
         {"spaced  out", "", "two"}},
        {"dot-stuffed lines are kept as sent", {"To: x", "..dots"}, {"", "x ..dots", NoSubject}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Shown(row.expected), Shown(Read(row.lines).literal)) << row.name;
    }
}

TEST(HeaderSummaryLiteral, AddressStateCarriesFromOneMessageToTheNext) {
    // The second message read ends inside its Cc header; the next message's first line has
    // no colon, so the literal rules still count it as a continuation. The mail programs'
    // reading starts afresh with every message.
    bool inAddressHeader = false;
    HeaderSummaryBuilder first(inAddressHeader);
    for (const char* line : {"Cc: list", "", "Hello"}) {
        first.AddLine(line);
    }
    HeaderSummaryBuilder second(inAddressHeader);
    for (const char* line : {"carried", "Return-Path: <x>", "after"}) {
        second.AddLine(line);
    }
    EXPECT_EQ("list  Hello", first.Literal().listText);
    EXPECT_EQ("list", first.Decoded().listText);
    EXPECT_EQ("carried", second.Literal().listText);
    EXPECT_EQ("", second.Decoded().listText);
}

// Headers as everyday mail programs write them. The literal reading shows what the old
// rules miss; the decoded reading is what the filter can match and the report shows.
TEST(HeaderSummaryReadings, HeaderShapesOfMailPrograms) {
    struct Row {
        const char* name;
        std::vector<std::string> lines;
        HeaderReading literal;
        HeaderReading decoded;
    };
    const std::vector<Row> rows = {
        {"folded subject with the stamp on the continuation",
         {"From: Ann <ann@example.org>", "Subject: Quarterly figures for the board",
          " [K7Q2MX 12/31/2026]", "", "body"},
         {"Ann <ann@example.org>", "", "Quarterly figures for the board"},
         {"Ann <ann@example.org>", "", "Quarterly figures for the board [K7Q2MX 12/31/2026]"}},
        {"folded from with the address alone on the next line",
         {"From: \"Sales Desk of the Northern Region Office\"", " <sales@example.org>",
          "Subject: Lunch", ""},
         {"\"Sales Desk of the Northern Region Office\"", "", "Lunch"},
         {"\"Sales Desk of the Northern Region Office\" <sales@example.org>", "", "Lunch"}},
        {"reply-to with its value on the next line",
         {"Reply-To:", "\tbob@example.org", "Subject: hi", ""},
         {"", "", "hi"},
         {"bob@example.org", "", "hi"}},
        {"q-encoded subject in utf-8",
         {"Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln_K7Q2MX?="},
         {"", "", "=?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln_K7Q2MX?="},
         {"", "", "Grüße aus Köln K7Q2MX"}},
        {"b-encoded subject in utf-8",
         {"Subject: =?utf-8?B?R3LDvMOfZSBhdXMgS8O2bG4gW0s3UTJNWCAxMi8zMS8yMDI2XQ==?="},
         {"", "", "=?utf-8?B?R3LDvMOfZSBhdXMgS8O2bG4gW0s3UTJNWCAxMi8zMS8yMDI2XQ==?="},
         {"", "", "Grüße aus Köln [K7Q2MX 12/31/2026]"}},
        {"q-encoded subject in iso-8859-1",
         {"Subject: =?ISO-8859-1?Q?Gr=FC=DFe_aus_K=F6ln?="},
         {"", "", "=?ISO-8859-1?Q?Gr=FC=DFe_aus_K=F6ln?="},
         {"", "", "Grüße aus Köln"}},
        {"b-encoded subject in iso-8859-1",
         {"Subject: =?iso-8859-1?b?R3L832UgYXVzIEv2bG4=?="},
         {"", "", "=?iso-8859-1?b?R3L832UgYXVzIEv2bG4=?="},
         {"", "", "Grüße aus Köln"}},
        {"stamp split over two adjacent encoded words on two lines",
         {"Subject: =?UTF-8?B?R3LDvMOfZSBLN1E=?=", " =?UTF-8?B?Mk1YIDEyLzMxLzIwMjY=?=", ""},
         {"", "", "=?UTF-8?B?R3LDvMOfZSBLN1E=?="},
         {"", "", "Grüße K7Q2MX 12/31/2026"}},
        {"encoded display name before the address",
         {"From: =?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <juergen@example.org>"},
         {"=?UTF-8?Q?J=C3=BCrgen_M=C3=BCller?= <juergen@example.org>", "", NoSubject},
         {"Jürgen Müller <juergen@example.org>", "", NoSubject}},
        {"names in lower and upper case",
         {"subject: K7Q2MX", "FROM: ann@example.org", "TO: list@example.org"},
         {"", "", NoSubject},
         {"ann@example.org", "list@example.org", "K7Q2MX"}},
        {"value right after the colon",
         {"From:alice@example.org", "Cc:list@example.org"},
         {"lice@example.org", "ist@example.org", NoSubject},
         {"alice@example.org", "list@example.org", NoSubject}},
        {"to continuation with a colon in a display name",
         {"To: a@example.org,", " \"Team: Sales\" <sales@example.org>,", " list@example.org",
          "Subject: x", ""},
         {"", "a@example.org,", "x"},
         {"", "a@example.org, \"Team: Sales\" <sales@example.org>, list@example.org", "x"}},
        {"bel inside a from value stays in its field",
         {"From: Ann\a<ann@example.org>", "To: l@example.org", "Subject: s\at"},
         {"Ann\a<ann@example.org>", "l@example.org", "s\at"},
         {"Ann\a<ann@example.org>", "l@example.org", "s\at"}},
        {"cc and sender folded and in any case",
         {"cc:", " list@example.org", "SENDER: owner@example.org", ""},
         {"", "list@example.org owner@example.org", NoSubject},
         {"", "list@example.org owner@example.org", NoSubject}},
        {"every subject counts, joined by a blank",
         {"Subject: one", "Subject: two"},
         {"", "", "two"},
         {"", "", "one two"}},
        {"the header ends at the first empty line",
         {"Subject: real", "", "Subject: body", "From: spam@example.org"},
         {"spam@example.org", "", "body"},
         {"", "", "real"}},
        {"a reply without the empty line still counts its last field",
         {"To: a@example.org,", " b@example.org"},
         {"", "a@example.org,  b@example.org", NoSubject},
         {"", "a@example.org, b@example.org", NoSubject}},
        {"blanks before the colon and continuations of other fields",
         {"Received: from x", " by y; To: z", "Subject : hi", ""},
         {"", "", NoSubject},
         {"", "", "hi"}},
        {"empty subject", {"Subject:", "From: a"}, {"a", "", NoSubject}, {"a", "", NoSubject}},
        {"fields the filter does not read, however alike",
         {"X-Subject: K7Q2MX", "Subjects: K7Q2MX", "Resent-From: ann@example.org", "Comments: note",
          " From: ann@example.org", " To: list@example.org", ""},
         {"", "", NoSubject},
         {"", "", NoSubject}},
    };
    for (const Row& row : rows) {
        const Readings readings = Read(row.lines);
        EXPECT_EQ(Shown(row.literal), Shown(readings.literal)) << row.name << " (literal)";
        EXPECT_EQ(Shown(row.decoded), Shown(readings.decoded)) << row.name << " (decoded)";
    }
}

TEST(HeaderSummaryReadings, HugeSubjectAndTenThousandFoldedRecipients) {
    const std::string subject(std::size_t{1024} * 1024, 's');
    std::vector<std::string> lines = {"Subject: " + subject, "To: r0@example.com,"};
    std::string literalList = "r0@example.com,";
    std::string decodedList = "r0@example.com,";
    for (int i = 1; i < 10000; ++i) {
        const std::string line = "\tr" + std::to_string(i) + "@example.com,";
        lines.push_back(line);
        literalList += " " + line;
        decodedList += line;
    }
    lines.push_back("");
    const Readings readings = Read(lines);
    EXPECT_TRUE(readings.literal == (HeaderReading{"", literalList, subject}));
    EXPECT_TRUE(readings.decoded == (HeaderReading{"", decodedList, subject}));
}

TEST(DecodeEncodedWords, Words) {
    struct Row {
        const char* name;
        std::string value;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"plain text untouched", " Lunch =? not a word ?= ", " Lunch =? not a word ?= "},
        {"q with underscore for blank", "=?UTF-8?Q?a_b=20c?=", "a b c"},
        {"b without padding", "=?UTF-8?B?S8O2bG4?=", "Köln"},
        {"lower-case encoding, charset with a language", "=?utf-8*de?q?K=c3=b6ln?=", "Köln"},
        {"text around a word keeps its blanks", "Re: =?UTF-8?Q?K=C3=B6ln?= today",
         "Re: Köln today"},
        {"a word inside a word is decoded", "Re:=?UTF-8?Q?x?=", "Re:x"},
        {"adjacent words joined", "=?UTF-8?Q?a?= \t =?UTF-8?Q?b?=", "ab"},
        {"adjacent words without a gap", "=?UTF-8?Q?a?==?UTF-8?Q?b?=", "ab"},
        {"one character split over two words", "=?UTF-8?Q?=C3?= =?UTF-8?Q?=BC?=", "ü"},
        {"words of two charsets", "=?ISO-8859-1?Q?=FC?= =?UTF-8?Q?=C3=BC?=", "üü"},
        {"stateful charset", "=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=", "日本語"},
        {"empty encoded text", "a =?UTF-8?Q?\?= b", "a  b"},
        // Negatives: never a crash, the word stays as it came.
        {"broken base64", "=?UTF-8?B?R3L!?=", "=?UTF-8?B?R3L!?="},
        {"base64 of impossible length", "=?UTF-8?B?R3LDv?=", "=?UTF-8?B?R3LDv?="},
        {"text after base64 padding", "=?UTF-8?B?S8O=2bG4?=", "=?UTF-8?B?S8O=2bG4?="},
        {"unknown charset", "=?X-NO-SUCH-CHARSET?Q?abc?=", "=?X-NO-SUCH-CHARSET?Q?abc?="},
        {"charset naming a conversion suffix",
         "=?UTF-8//IGNORE?Q?abc?=", "=?UTF-8//IGNORE?Q?abc?="},
        {"unknown encoding", "=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
        {"empty charset", "=??Q?abc?=", "=??Q?abc?="},
        {"truncated word", "Hi =?UTF-8?Q?Gr=C3=BC", "Hi =?UTF-8?Q?Gr=C3=BC"},
        {"bad q escape", "=?UTF-8?Q?a=G1?=", "=?UTF-8?Q?a=G1?="},
        {"q escape cut off", "=?UTF-8?Q?a=C?=", "=?UTF-8?Q?a=C?="},
        {"octets invalid in the charset", "=?UTF-8?Q?=FF?=", "=?UTF-8?Q?=FF?="},
        {"undecodable word keeps the blanks around it",
         "=?UTF-8?Q?a?= =?X-NONE?Q?b?= =?UTF-8?Q?c?=", "a =?X-NONE?Q?b?= c"},
        {"a bad word among good ones of its charset",
         "=?UTF-8?Q?a?= =?UTF-8?Q?=FF?=", "a =?UTF-8?Q?=FF?="},
        {"a bad word after a good one of another charset",
         "=?ISO-8859-1?Q?x?= =?UTF-8?Q?=FF?= =?UTF-8?Q?a?=", "x =?UTF-8?Q?=FF?= a"},
        {"a failed word leaves no shift state behind",
         "=?ISO-2022-JP?Q?=1B$BF?= x =?ISO-2022-JP?Q?ab?=", "=?ISO-2022-JP?Q?=1B$BF?= x ab"},
        {"blank inside an encoded word ends it", "=?UTF-8?Q?a b?=", "=?UTF-8?Q?a b?="},
        {"raw 8-bit octet inside a q word", "=?ISO-8859-1?Q?a\xFC?=", "=?ISO-8859-1?Q?a\xFC?="},
        {"a charset giving more than four octets for one",
         "=?TSCII?Q?=82=82=82=82=82=82=82=82?=", "=?TSCII?Q?=82=82=82=82=82=82=82=82?="},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Escaped(row.expected), Escaped(DecodeEncodedWords(row.value))) << row.name;
    }
}

} // namespace
