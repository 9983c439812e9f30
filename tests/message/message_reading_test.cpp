// The reading of a kept copy for the preview: what a person sees of each kind of message,
// and that no message, however broken or large, costs more than its size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message/html_text.h"
#include "message/message_reading.h"

namespace {

bool IsValidUtf8(const std::string& text) {
    return ValidUtf8(text) == text;
}

std::string Names(const std::vector<AttachmentInfo>& attachments) {
    std::string out;
    for (const AttachmentInfo& a : attachments)
        out += "[" + a.name + " " + a.contentType + " " + std::to_string(a.size) + "]";
    return out;
}

struct Row {
    const char* name;
    std::string message;
    std::string subject;             // expected, decoded
    std::string from;                // expected display text
    std::vector<std::string> inText; // each must be in the text
    std::vector<std::string> notInText;
    std::string attachments; // expected Names()
    bool fromHtml = false;
};

const std::string PdfBase64 = "JVBERi0xLjQKJcfs\n"; // 12 octets decoded

const Row Rows[] = {
    {"plain text",
     "From: Ann Smith <ann@example.org>\nTo: bob@example.org\nSubject: Lunch\n"
     "Date: Tue, 22 Dec 2026 10:30:00 +0100\n\nSee you at noon.\n",
     "Lunch",
     "Ann Smith <ann@example.org>",
     {"See you at noon."},
     {},
     "",
     false},
    {"multipart/alternative prefers the plain part",
     "From: a@example.org\nSubject: Alt\nMIME-Version: 1.0\n"
     "Content-Type: multipart/alternative; boundary=\"b1\"\n\n"
     "--b1\nContent-Type: text/plain; charset=us-ascii\n\nPlain version\n"
     "--b1\nContent-Type: text/html\n\n<p>HTML <b>version</b></p>\n--b1--\n",
     "Alt",
     "a@example.org",
     {"Plain version"},
     {"HTML", "<p>"},
     "",
     false},
    {"HTML only, as plain text without script or style",
     "From: a@example.org\nSubject: Offer\nMIME-Version: 1.0\n"
     "Content-Type: text/html; charset=utf-8\n\n"
     "<html><head><title>T</title><style>p{color:red}</style></head><body>"
     "<p>Hello&nbsp;<b>World</b> &amp; friends</p><script>alert('x')</script>"
     "<img src=\"http://tracker.example/p.gif\"><br>Line&#32;two &#x263A;</body></html>\n",
     "Offer",
     "a@example.org",
     {"Hello World & friends\n\nLine two \xE2\x98\xBA"},
     {"alert", "color", "tracker", "<"},
     "",
     true},
    {"nested multipart with an attachment named by RFC 2231",
     "From: a@example.org\nSubject: Nested\nMIME-Version: 1.0\n"
     "Content-Type: multipart/mixed; boundary=\"outer\"\n\n"
     "--outer\nContent-Type: multipart/alternative; boundary=\"inner\"\n\n"
     "--inner\nContent-Type: text/plain\n\nInner plain\n"
     "--inner\nContent-Type: multipart/related; boundary=\"rel\"\n\n"
     "--rel\nContent-Type: text/html\n\n<p>Inner html</p>\n"
     "--rel\nContent-Type: image/png\nContent-Transfer-Encoding: base64\n\niVBORw0K\n--rel--\n"
     "--inner--\n"
     "--outer\nContent-Type: application/pdf\nContent-Transfer-Encoding: base64\n"
     "Content-Disposition: attachment; filename*=UTF-8''Rechnung%20M%C3%A4rz.pdf\n\n" +
         PdfBase64 + "--outer--\n",
     "Nested",
     "a@example.org",
     {"Inner plain"},
     {"Inner html"},
     "[Rechnung M\xC3\xA4rz.pdf application/pdf 12]",
     false},
    {"quoted-printable with soft breaks",
     "From: a@example.org\nSubject: QP\nMIME-Version: 1.0\n"
     "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
     "Caf=C3=A9 au lait, a long line that is bro=\nken in two=3D ok\n",
     "QP",
     "a@example.org",
     {"Caf\xC3\xA9 au lait, a long line that is broken in two= ok"},
     {"=C3"},
     "",
     false},
    {"base64 text",
     "From: a@example.org\nSubject: B64\nMIME-Version: 1.0\n"
     "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
     "R3LDvMOfZSBhdXMgQmFzZTY0Cg==\n",
     "B64",
     "a@example.org",
     {"Gr\xC3\xBC\xC3\x9F"
      "e aus Base64"},
     {"R3L"},
     "",
     false},
    {"RFC 2047 names in From, Subject and a file name",
     "From: =?UTF-8?B?SsO8cmdlbiBNw7xsbGVy?= <jm@example.org>\n"
     "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?= =?UTF-8?Q?_und_mehr?=\nMIME-Version: 1.0\n"
     "Content-Type: multipart/mixed; boundary=x\n\n--x\nContent-Type: text/plain\n\nbody\n"
     "--x\nContent-Type: text/plain; name=\"=?UTF-8?Q?Notiz_=C3=BCber.txt?=\"\n"
     "Content-Disposition: attachment; filename=\"=?UTF-8?Q?Notiz_=C3=BCber.txt?=\"\n\nnote\n"
     "--x--\n",
     "Gr\xC3\xBC\xC3\x9F"
     "e und mehr",
     "J\xC3\xBCrgen M\xC3\xBCller <jm@example.org>",
     {"body"},
     {"note"},
     "[Notiz \xC3\xBC"
     "ber.txt text/plain 4]",
     false},
    {"Latin-1 body",
     "From: a@example.org\nSubject: L1\nMIME-Version: 1.0\n"
     "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: 8bit\n\n"
     "Gr\xFC\xDF"
     "e\n",
     "L1",
     "a@example.org",
     {"Gr\xC3\xBC\xC3\x9F"
      "e"},
     {},
     "",
     false},
    {"windows-1252 body",
     "From: a@example.org\nSubject: W\nMIME-Version: 1.0\n"
     "Content-Type: text/plain; charset=windows-1252\nContent-Transfer-Encoding: 8bit\n\n"
     "5 \x80 \x93quoted\x94\n",
     "W",
     "a@example.org",
     {"5 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D"},
     {},
     "",
     false},
    {"KOI8-R body",
     "From: a@example.org\nSubject: K\nMIME-Version: 1.0\n"
     "Content-Type: text/plain; charset=koi8-r\nContent-Transfer-Encoding: 8bit\n\n"
     "\xF0\xD2\xC9\xD7\xC5\xD4\n",
     "K",
     "a@example.org",
     {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
     {},
     "",
     false},
    {"unknown charset keeps the ASCII and stays valid UTF-8",
     "From: a@example.org\nSubject: U\nMIME-Version: 1.0\n"
     "Content-Type: text/plain; charset=x-no-such-charset\n\nplain words \xFF\xFE\n",
     "U",
     "a@example.org",
     {"plain words"},
     {},
     "",
     false},
    {"multipart without a boundary shows its body",
     "From: a@example.org\nSubject: NoB\nMIME-Version: 1.0\nContent-Type: multipart/mixed\n\n"
     "Text of a broken multipart\n",
     "NoB",
     "a@example.org",
     {"Text of a broken multipart"},
     {},
     "",
     false},
    {"boundary never used shows the body",
     "From: a@example.org\nSubject: Unused\nMIME-Version: 1.0\n"
     "Content-Type: multipart/mixed; boundary=zzz\n\nOnly a preamble here\n",
     "Unused",
     "a@example.org",
     {"Only a preamble here"},
     {},
     "",
     false},
    {"an attached message is listed, not opened",
     "From: a@example.org\nSubject: Fwd\nMIME-Version: 1.0\n"
     "Content-Type: multipart/mixed; boundary=m\n\n--m\nContent-Type: text/plain\n\nsee below\n"
     "--m\nContent-Type: message/rfc822\n\nFrom: c@example.org\nSubject: Inner\n\ninner body\n"
     "--m--\n",
     "Fwd",
     "a@example.org",
     {"see below"},
     {"inner body"},
     "",
     false},
};

TEST(MessageReading, DecodesEachKindOfMessage) {
    for (const Row& row : Rows) {
        const MessageView view = ReadMessage(row.message);
        EXPECT_TRUE(view.parsed) << row.name;
        EXPECT_EQ(view.subject, row.subject) << row.name;
        EXPECT_EQ(view.from, row.from) << row.name;
        for (const std::string& wanted : row.inText)
            EXPECT_NE(view.text.find(wanted), std::string::npos)
                << row.name << ": '" << wanted << "' not in '" << view.text << "'";
        for (const std::string& unwanted : row.notInText)
            EXPECT_EQ(view.text.find(unwanted), std::string::npos)
                << row.name << ": '" << unwanted << "' in '" << view.text << "'";
        if (std::string(row.name) != "an attached message is listed, not opened") {
            EXPECT_EQ(Names(view.attachments), row.attachments) << row.name;
        }
        EXPECT_EQ(view.textFromHtml, row.fromHtml) << row.name;
        EXPECT_TRUE(IsValidUtf8(view.text) && IsValidUtf8(view.from) && IsValidUtf8(view.subject))
            << row.name;
        EXPECT_FALSE(view.textCut) << row.name;
    }
}

TEST(MessageReading, AttachedMessageIsNamedBySubject) {
    const MessageView view = ReadMessage(Rows[13].message);
    ASSERT_EQ(view.attachments.size(), 1u) << Names(view.attachments);
    EXPECT_EQ(view.attachments[0].name, "Inner");
    EXPECT_EQ(view.attachments[0].contentType, "message/rfc822");
    EXPECT_GT(view.attachments[0].size, 20);
}

TEST(MessageReading, AddressesOfFromToAndCc) {
    const MessageView view =
        ReadMessage("From: \"Smith, Ann\" <Ann@Example.org>\n"
                    "To: list@lists.example.org, Team: x@example.org, y@example.org;\n"
                    "Cc: =?UTF-8?Q?Z=C3=B6e?= <zoe@example.org>\nSubject: s\n\nbody\n");
    EXPECT_EQ(view.fromAddresses, (std::vector<MailAddress>{{"Smith, Ann", "Ann@Example.org"}}));
    EXPECT_EQ(view.toAddresses,
              (std::vector<MailAddress>{
                  {"", "list@lists.example.org"}, {"", "x@example.org"}, {"", "y@example.org"}}));
    EXPECT_EQ(view.ccAddresses, (std::vector<MailAddress>{{"Z\xC3\xB6"
                                                           "e",
                                                           "zoe@example.org"}}));
}

TEST(MessageReading, NotAMessageIsShownRaw) {
    const std::string raw = "\x01\x02 this is not mail\n\xFF\xFE binary\n";
    const MessageView view = ReadMessage(raw);
    EXPECT_FALSE(view.parsed);
    EXPECT_NE(view.text.find("this is not mail"), std::string::npos) << view.text;
    EXPECT_TRUE(IsValidUtf8(view.text));
    EXPECT_TRUE(view.from.empty() && view.subject.empty());
}

TEST(MessageReading, HugeLineIsCutAndBroken) {
    ReadingLimits limits;
    limits.maxTextOctets = 100000;
    limits.maxLineOctets = 1000;
    const std::string message = "From: a@example.org\nSubject: Huge\n\n" +
                                std::string(std::size_t{8} * 1024 * 1024, 'x') + "\n";
    const MessageView view = ReadMessage(message, limits);
    EXPECT_TRUE(view.textCut);
    EXPECT_LE(view.text.size(), limits.maxTextOctets + limits.maxTextOctets / limits.maxLineOctets);
    std::size_t longest = 0, length = 0;
    for (char c : view.text) {
        length = c == '\n' ? 0 : length + 1;
        longest = std::max(longest, length);
    }
    EXPECT_EQ(longest, limits.maxLineOctets);

    // A huge header line is read through and shown cut.
    const MessageView header = ReadMessage(
        "From: a@example.org\nSubject: " + std::string(std::size_t{4} * 1024 * 1024, 's') +
        "\n\nb\n");
    EXPECT_TRUE(header.parsed);
    EXPECT_LE(header.subject.size(), 4096u);
    EXPECT_EQ(header.subject.substr(0, 3), "sss");

    // A raw text is held to the same limits.
    const MessageView raw = ReadMessage("\n" + std::string(500000, 'y'), limits);
    EXPECT_TRUE(raw.textCut);
    EXPECT_LE(raw.text.size(), limits.maxTextOctets + limits.maxTextOctets / limits.maxLineOctets);
}

TEST(MessageReading, CutNeverSplitsACharacter) {
    ReadingLimits limits;
    limits.maxTextOctets = 1001; // inside a two-octet character
    limits.maxLineOctets = 7;
    std::string body;
    for (int i = 0; i < 2000; ++i)
        body += "\xC3\xA9";
    const MessageView view = ReadMessage(
        "Subject: e\nContent-Type: text/plain; charset=utf-8\n\n" + body + "\n", limits);
    EXPECT_TRUE(view.textCut);
    EXPECT_TRUE(IsValidUtf8(view.text));
}

TEST(MessageReading, HeadlineOfAHeader) {
    const MessageHeadline headline =
        ReadHeadline("From: =?UTF-8?Q?Ann_S=C3=B6der?= <ann@example.org>, other@example.org\n"
                     "Subject: =?UTF-8?B?SGVsbG8=?=\nDate: Tue, 22 Dec 2026 10:30:00 +0000\n\n");
    EXPECT_EQ(headline.from, "Ann S\xC3\xB6"
                             "der <ann@example.org>, other@example.org");
    EXPECT_EQ(headline.fromAddress, "ann@example.org");
    EXPECT_EQ(headline.subject, "Hello");
    ASSERT_TRUE(headline.date.has_value());
    EXPECT_EQ(*headline.date, 1797935400);
    EXPECT_EQ(ReadHeadline("Subject: no from\n\n").fromAddress, "");
}

TEST(MessageReading, AddressesForATrustedList) {
    struct AddressRow {
        const char* name;
        std::string text;
        std::string first; // the first mailbox's address
    };
    const AddressRow rows[] = {
        {"name and address", "Ann <ann@example.org>", "ann@example.org"},
        {"bare address then Reply-To", "ann@example.org reply@example.org", "ann@example.org"},
        {"quoted name with comma", "\"Smith, Ann\" <ann@example.org>", "ann@example.org"},
        {"no address", "Undisclosed", ""},
        {"Unicode domain as written",
         "Ann <ann@b\xC3\xBC"
         "cher.example>",
         "ann@b\xC3\xBC"
         "cher.example"},
        {"ASCII form of a Unicode domain as written", "ann@xn--bcher-kva.example",
         "ann@xn--bcher-kva.example"},
    };
    for (const AddressRow& row : rows) {
        const std::vector<MailAddress> found = ParseAddresses(row.text);
        std::string first;
        for (const MailAddress& m : found)
            if (IsPlainAddress(m.address)) {
                first = m.address;
                break;
            }
        EXPECT_EQ(first, row.first) << row.name << ": '" << row.text << "'";
    }
    struct PlainRow {
        const char* text;
        bool plain;
    };
    const PlainRow plain[] = {{"ann@example.org", true},    {"ann", false},
                              {"@example.org", false},      {"a@b@c", false},
                              {"ann @example.org", false},  {"ann@example.org\n", false},
                              {"<ann@example.org>", false}, {"ann@", false}};
    for (const PlainRow& row : plain)
        EXPECT_EQ(IsPlainAddress(row.text), row.plain) << "'" << row.text << "'";
}

TEST(HtmlText, Table) {
    struct HtmlRow {
        const char* name;
        std::string html, text;
    };
    const HtmlRow rows[] = {
        {"blocks and breaks", "<div>one</div><div>two<br>three</div>", "one\ntwo\nthree"},
        {"white space collapses", "a  \n\t b", "a b"},
        {"pre keeps its lines", "<pre>a  b\nc</pre>", "a  b\nc"},
        {"paragraphs stand apart", "<p>one</p><p>two</p>", "one\n\ntwo"},
        {"at most one blank line", "a<br><br><br><br>b", "a\n\nb"},
        {"comment dropped", "x<!-- <p>hidden</p> -->y", "xy"},
        {"attribute with a > inside", "<a title=\"1 > 0\" href=\"http://x\">link</a>", "link"},
        {"unclosed script drops the rest", "ok<script>var a = '<p>';", "ok"},
        {"unknown entity stays", "&bogus; &lt;tag&gt;", "&bogus; <tag>"},
        {"numeric references", "&#65;&#x42;&#0;", "AB\xEF\xBF\xBD"},
        {"lone angle bracket", "1 < 2", "1 < 2"},
        {"table cells apart", "<table><tr><td>a</td><td>b</td></tr></table>", "a b"},
    };
    for (const HtmlRow& row : rows)
        EXPECT_EQ(HtmlToText(row.html), row.text) << row.name << ": '" << row.html << "'";
}

} // namespace
