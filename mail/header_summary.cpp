#include "mail/header_summary.h"

#include <cstring>

namespace {

const char* const NoSubject = "<no subject>";

bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin])) {
        ++begin;
    }
    while (end > begin && IsTrimmed(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

char LowerAZ(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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

// Appends a blank and the part of line from its character number `from` (counting from 1).
void AppendFrom(std::string& to, std::string_view line, std::size_t from) {
    to += ' ';
    if (line.size() >= from) {
        to.append(line.substr(from - 1));
    }
}

} // namespace

HeaderSummaryBuilder::HeaderSummaryBuilder(bool& inAddressHeader)
    : inAddressHeader_(inAddressHeader) {}

void HeaderSummaryBuilder::AddLine(std::string_view line) {
    // The literal rules, in their order; one line can meet several.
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
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon >= 1) {
        inAddressHeader_ = false;
    }
    if (inAddressHeader_) {
        literalList_ += ' ';
        literalList_ += line;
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

HeaderReading HeaderSummaryBuilder::Literal() const {
    HeaderReading reading;
    reading.fromText = Trim(literalFrom_);
    reading.listText = Trim(literalList_);
    reading.subjectText = literalSubject_.empty() ? std::string(NoSubject) : Trim(literalSubject_);
    return reading;
}

HeaderReading HeaderSummaryBuilder::Decoded() const {
    // First version: the mail programs' reading is not built yet; the literal one stands in.
    return Literal();
}

void HeaderSummaryBuilder::FinishField() {}

HeaderReading RefusedHeaderReading(std::int32_t number) {
    HeaderReading reading;
    reading.subjectText = std::to_string(number);
    return reading;
}

std::string DecodeEncodedWords(std::string_view value) {
    return std::string(value);
}
