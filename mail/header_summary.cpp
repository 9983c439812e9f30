#include "mail/header_summary.h"
#include "text/ascii_case.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

const char* const NoSubject = "<no subject>";

bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view TrimmedView(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin])) {
        ++begin;
    }
    while (end > begin && IsTrimmed(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool BeginsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// prefix is lower case; only A to Z of text are folded.
bool BeginsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAZ(text[i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

bool EqualsNoCase(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && BeginsWithNoCase(text, lower);
}

// Appends a blank and the part of line from its character number `from` (counting from 1).
void AppendFrom(std::string& to, std::string_view line, std::size_t from) {
    to += ' ';
    if (line.size() >= from) {
        to.append(line.substr(from - 1));
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Joins one more value into a reading's text, one blank between values.
void JoinValue(std::string& to, std::string_view value) {
    const std::string_view text = TrimmedView(value);
    if (text.empty()) {
        return;
    }
    if (!to.empty()) {
        to += ' ';
    }
    to += text;
}

} // namespace

// ---------------------------------------------------------------- HeaderSummaryBuilder

HeaderSummaryBuilder::HeaderSummaryBuilder(bool& inAddressHeader)
    : inAddressHeader_(inAddressHeader) {}

void HeaderSummaryBuilder::AddLine(std::string_view line) {
    AddLiteralLine(line);
    AddMailLine(line);
}

void HeaderSummaryBuilder::AddLiteralLine(std::string_view line) {
    // The literal rules, in their order; one line can meet several. Most lines begin with a
    // letter none of the names the rules look for begins with.
    const char first = line.empty() ? '\0' : LowerAZ(line[0]);
    const bool named = first == 'f' || first == 'r' || first == 's' || first == 't' || first == 'c';
    if (named) {
        if (BeginsWith(line, "From:")) {
            inAddressHeader_ = false;
            AppendFrom(literalFrom_, line, 7);
        }
        if (BeginsWithNoCase(line, "reply-to:")) {
            inAddressHeader_ = false;
            AppendFrom(literalFrom_, line, 11);
        }
        if (BeginsWith(line, "Subject:")) {
            inAddressHeader_ = false;
            literalSubject_ = line.size() >= 10 ? std::string(line.substr(9)) : std::string();
        }
    }
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon >= 1) {
        inAddressHeader_ = false;
    }
    if (inAddressHeader_) {
        literalList_ += ' ';
        literalList_ += line;
    }
    if (!named) {
        return;
    }
    if (BeginsWith(line, "To:")) {
        inAddressHeader_ = true;
        AppendFrom(literalList_, line, 5);
    }
    if (BeginsWithNoCase(line, "cc:")) {
        inAddressHeader_ = true;
        AppendFrom(literalList_, line, 5);
    }
    if (BeginsWithNoCase(line, "sender:")) {
        inAddressHeader_ = true;
        AppendFrom(literalList_, line, 9);
    }
}

void HeaderSummaryBuilder::AddMailLine(std::string_view line) {
    if (headerEnded_) {
        return; // the body line
    }
    if (line.size() >= 2 && line[0] == '.' && line[1] == '.') {
        line.remove_prefix(1);
    }
    if (line.empty()) {
        FinishField();
        headerEnded_ = true;
        return;
    }
    if (IsBlank(line[0])) {
        // Unfolding removes only the line break; the blank or tab stays in the value.
        if (currentField_ != Field::None) {
            currentValue_ += line;
        }
        return;
    }
    FinishField();
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return; // not a field; nothing to continue either
    }
    std::string_view name = line.substr(0, colon);
    while (!name.empty() && IsBlank(name.back())) {
        name.remove_suffix(1); // the old syntax allows blanks before the colon
    }
    if (EqualsNoCase(name, "from") || EqualsNoCase(name, "reply-to")) {
        currentField_ = Field::From;
    } else if (EqualsNoCase(name, "to") || EqualsNoCase(name, "cc") ||
               EqualsNoCase(name, "sender")) {
        currentField_ = Field::List;
    } else if (EqualsNoCase(name, "subject")) {
        currentField_ = Field::Subject;
    } else {
        return; // a field the filter does not read: its continuations are skipped unheld
    }
    currentValue_.assign(line.substr(colon + 1));
}

void HeaderSummaryBuilder::FinishField() {
    if (currentField_ != Field::None) {
        JoinValue(DecodedTextOf(currentField_, decodedFrom_, decodedList_, decodedSubject_),
                  DecodeEncodedWords(currentValue_));
    }
    currentField_ = Field::None;
    std::string().swap(currentValue_); // an endless folded field leaves nothing behind
}

std::string& HeaderSummaryBuilder::DecodedTextOf(Field field, std::string& from, std::string& list,
                                                 std::string& subject) {
    switch (field) {
    case Field::From:
        return from;
    case Field::List:
        return list;
    default:
        return subject;
    }
}

HeaderReading HeaderSummaryBuilder::Literal() const {
    // One set of rules for both ways out: take from a copy.
    HeaderSummaryBuilder copy(*this);
    return copy.TakeLiteral();
}

namespace {

void TrimInPlace(std::string& text) {
    const std::string_view kept = TrimmedView(text);
    if (kept.size() == text.size()) {
        return;
    }
    const std::size_t begin = static_cast<std::size_t>(kept.data() - text.data());
    text.resize(begin + kept.size());
    text.erase(0, begin);
}

} // namespace

HeaderReading HeaderSummaryBuilder::TakeLiteral() {
    HeaderReading reading;
    TrimInPlace(literalFrom_);
    TrimInPlace(literalList_);
    reading.fromText = std::move(literalFrom_);
    reading.listText = std::move(literalList_);
    if (literalSubject_.empty()) {
        reading.subjectText = NoSubject;
    } else {
        TrimInPlace(literalSubject_);
        reading.subjectText = std::move(literalSubject_);
    }
    literalFrom_.clear();
    literalList_.clear();
    literalSubject_.clear();
    return reading;
}

HeaderReading HeaderSummaryBuilder::TakeDecoded() {
    FinishField();
    HeaderReading reading{std::move(decodedFrom_), std::move(decodedList_),
                          std::move(decodedSubject_)};
    decodedFrom_.clear();
    decodedList_.clear();
    decodedSubject_.clear();
    if (reading.subjectText.empty()) {
        reading.subjectText = NoSubject;
    }
    return reading;
}

HeaderReading HeaderSummaryBuilder::Decoded() const {
    HeaderSummaryBuilder copy(*this);
    return copy.TakeDecoded();
}

HeaderReading RefusedHeaderReading(std::int32_t number) {
    HeaderReading reading;
    reading.subjectText = std::to_string(number);
    return reading;
}
