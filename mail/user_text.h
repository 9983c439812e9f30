// A text the user reads, kept as an English pattern and the values for its %1, %2, ...:
// the log and what() get it in English, the window in the user's language. Values (a host
// name, a path, a server's words, a number) are never translated; a value may itself be a
// UserText, so a reason can be wrapped in a sentence and still be translated as a whole.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// Turns an English pattern into the shown language: context and source as written at the
// call, count >= 0 for a pattern with %n (replaced by the count). Returns UTF-8.
using TextTranslator = std::string (*)(const char* context, const char* source, int count);

// Installed once by the program before any text is shown; nullptr restores English.
void SetTextTranslator(TextTranslator translator);

// source in the shown language (English without a translator), %n replaced when count >= 0.
std::string TranslatedText(const char* context, const char* source, int count = -1);

// pattern with %1..%9 replaced by the values, in order, in one pass (a value holding "%2" is
// never replaced again); other % signs stay.
std::string FillPlaceholders(const std::string& pattern, const std::vector<std::string>& values);

class UserText {
public:
    UserText() = default;
    // An English pattern; the extraction tool reads every call of this constructor.
    UserText(const char* context, const char* pattern) : context_(context), pattern_(pattern) {}
    // Shown as it is, in every language.
    UserText(std::string verbatim) : verbatim_(std::move(verbatim)) {} // NOLINT: implicit
    UserText(const char* verbatim) = delete; // a literal is either a pattern or a mistake

    // The texts one a line, each in its own words.
    static UserText Lines(std::vector<UserText> lines);

    // The pattern with its next placeholder filled.
    UserText Arg(UserText value) const;

    std::string English() const;
    std::string Shown() const; // through the installed translator
    bool Empty() const { return pattern_ == nullptr && verbatim_.empty() && values_.empty(); }

private:
    std::string Render(bool translate) const;

    const char* context_ = nullptr;
    const char* pattern_ = nullptr; // nullptr: verbatim_, or values_ one a line
    bool lines_ = false;
    std::string verbatim_;
    std::vector<UserText> values_;
};

// An error whose message the user reads: what() in English for the log, Text() for the
// window.
class UserError : public std::runtime_error {
public:
    explicit UserError(UserText text)
        : std::runtime_error(text.English()), text_(std::move(text)) {}
    // A text shown as it is (a test's, or one another library already worded).
    explicit UserError(const char* text) : UserError(UserText(std::string(text))) {}
    const UserText& Text() const { return text_; }

private:
    UserText text_;
};

// What the user reads of any error: its UserText where it has one, else what() as it is.
UserText TextOf(const std::exception& error);
