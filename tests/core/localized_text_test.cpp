// The core's window texts in the shown language: patterns filled in one pass, %n by the
// count, and an installed translator asked with the context and source as written. Errors
// keep their English for the log and show the translated pattern with the values as given.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/localized_text.h"
#include "mail/mail_errors.h"

namespace {

TEST(FormatText, FillsEachPlaceholderOnce) {
    struct Row {
        const char* name;
        std::string pattern;
        std::string expected;
    };
    const Row rows[] = {
        {"in order", "%1, %2 deleted.", "5 email(s), 2 deleted."},
        {"reordered", "%2 gelöscht von %1", "2 gelöscht von 5 email(s)"},
        {"a value holding a placeholder stays", "%1 and %2", "5 email(s) and 2"},
        {"a missing value leaves the marker", "%3 left", "%3 left"},
        {"a plain percent sign stays", "100% of %1", "100% of 5 email(s)"},
        {"a percent sign at the end", "%1 %", "5 email(s) %"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FormatText(row.pattern, {"5 email(s)", "2"}), row.expected) << row.name;
    }
    EXPECT_EQ(FormatText("%1 then %2", {"%2", "x"}), "%2 then x");
}

std::string Upper(const char* context, const char* source, int count) {
    std::string text = std::string(context) + ":" + source;
    for (char& c : text) {
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return count >= 0 ? text + "#" + std::to_string(count) : text;
}

TEST(Localized, EnglishWithoutTranslatorAndTheTranslatorsTextWithOne) {
    EXPECT_EQ(Localized("WindowTexts", "Connected"), "Connected");
    EXPECT_EQ(Localized("WindowTexts", "%n email(s), %n shown", nullptr, 12),
              "12 email(s), 12 shown");
    EXPECT_EQ(Localized("WindowTexts", "no count %n"), "no count %n");

    SetTextTranslator(&Upper);
    EXPECT_EQ(Localized("WindowTexts", "Connected"), "WINDOWTEXTS:CONNECTED");
    EXPECT_EQ(Localized("WindowTexts", "%n minute(s)", nullptr, 3), "WINDOWTEXTS:%N MINUTE(S)#3");
    SetTextTranslator(nullptr);
    EXPECT_EQ(Localized("WindowTexts", "Connected"), "Connected");
}

// A translation that marks what it translated: "<pattern>" in brackets.
std::string Bracketed(const char* /*context*/, const char* source, int /*count*/) {
    return std::string("[") + source + "]";
}

TEST(UserText, EnglishForTheLogTranslatedPatternsWithTheValuesAsGiven) {
    // A value that looks like a pattern (a server's words) is never translated or filled.
    const UserText refused = UserText("MailErrors", "%1; the session was closed")
                                 .Arg(UserText("MailErrors", "The server refused the login: %1")
                                          .Arg(std::string("-ERR %1 locked")));
    const MailError error(refused);
    SetTextTranslator(&Bracketed);
    EXPECT_STREQ(error.what(),
                 "The server refused the login: -ERR %1 locked; the session was closed");
    EXPECT_EQ(error.Text().Shown(),
              "[[The server refused the login: -ERR %1 locked]; the session was closed]");
    EXPECT_EQ(UserText::Lines({refused, std::string("as it is")}).Shown(),
              "[[The server refused the login: -ERR %1 locked]; the session was closed]\n"
              "as it is");
    // An error of another library shows its own words.
    EXPECT_EQ(TextOf(std::runtime_error("bad_alloc")).Shown(), "bad_alloc");
    SetTextTranslator(nullptr);
    EXPECT_EQ(error.Text().Shown(), error.what());
    EXPECT_TRUE(UserText().Empty());
    EXPECT_FALSE(UserText(std::string("x")).Empty());
}

} // namespace
