#include "mail/imap_response.h"

#include "mail/escaped_text.h"
#include "mail/mail_errors.h"

#include <cstdio>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool EndsWord(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127 || c == ' ' || c == '(' || c == ')' || c == '"' || c == '{';
}

} // namespace

std::optional<std::size_t> AnnouncedLiteral(const std::string& line) {
    if (line.size() < 3 || line.back() != '}') {
        return std::nullopt;
    }
    const std::size_t open = line.rfind('{');
    if (open == std::string::npos || open + 2 > line.size() - 1) {
        return std::nullopt;
    }
    std::size_t value = 0;
    for (std::size_t i = open + 1; i + 1 < line.size(); ++i) {
        if (!IsDigit(line[i]) || i - open > 12) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::size_t>(line[i] - '0');
    }
    return value;
}

ImapTokenReader::ImapTokenReader(const ImapResponse& response) : response_(response) {
    if (response_.segments.empty()) {
        throw ProtocolError(UserText("MailErrors", "The server sent an empty IMAP response"));
    }
}

void ImapTokenReader::Fail(const char* what) const {
    throw ProtocolError("The server's response \"" + EscapedServerText(response_.FirstLine()) +
                        "\" does not hold " + what + " where IMAP puts it");
}

bool ImapTokenReader::AtEnd() const {
    return segment_ + 1 >= response_.segments.size() && at_ >= Current().size();
}

char ImapTokenReader::Peek() const {
    return at_ < Current().size() ? Current()[at_] : '\0';
}

bool ImapTokenReader::Skip(char c) {
    if (Peek() == c && at_ < Current().size()) {
        ++at_;
        return true;
    }
    return false;
}

void ImapTokenReader::Expect(char c, const char* what) {
    if (!Skip(c)) {
        Fail(what);
    }
}

std::string ImapTokenReader::Word(const char* what) {
    const std::string& text = Current();
    const std::size_t begin = at_;
    while (at_ < text.size() && !EndsWord(text[at_])) {
        if (text[at_] == '[') {
            const std::size_t close = text.find(']', at_);
            if (close == std::string::npos) {
                Fail(what);
            }
            at_ = close;
        }
        ++at_;
    }
    if (at_ == begin) {
        Fail(what);
    }
    return text.substr(begin, at_ - begin);
}

std::uint64_t ImapTokenReader::Number64(const char* what) {
    const std::string& text = Current();
    std::uint64_t value = 0;
    const std::size_t begin = at_;
    while (at_ < text.size() && IsDigit(text[at_])) {
        if (at_ - begin >= 19) {
            Fail(what);
        }
        value = value * 10 + static_cast<std::uint64_t>(text[at_] - '0');
        ++at_;
    }
    if (at_ == begin) {
        Fail(what);
    }
    return value;
}

std::uint32_t ImapTokenReader::Number(const char* what) {
    const std::uint64_t value = Number64(what);
    if (value > 0xFFFFFFFFu) {
        Fail(what);
    }
    return static_cast<std::uint32_t>(value);
}

std::string ImapTokenReader::Quoted(const char* what) {
    const std::string& text = Current();
    ++at_; // the opening quote
    std::string out;
    for (;;) {
        if (at_ >= text.size()) {
            Fail(what);
        }
        char c = text[at_++];
        if (c == '"') {
            return out;
        }
        if (c == '\\') {
            if (at_ >= text.size()) {
                Fail(what);
            }
            c = text[at_++];
        }
        out += c;
    }
}

const std::string& ImapTokenReader::Literal(const char* what) {
    const std::string& text = Current();
    // The announcement ends its segment; the literal itself is held beside it.
    const auto announced = AnnouncedLiteral(text.substr(at_));
    if (!announced || text.find('}', at_) + 1 != text.size() ||
        segment_ >= response_.literals.size() ||
        response_.literals[segment_].size() != *announced) {
        Fail(what);
    }
    const std::string& value = response_.literals[segment_];
    ++segment_;
    at_ = 0;
    return value;
}

std::optional<std::string> ImapTokenReader::NString(const char* what) {
    const char c = Peek();
    if (c == '"') {
        return Quoted(what);
    }
    if (c == '{') {
        return Literal(what);
    }
    const std::string word = Word(what);
    if (word == "NIL" || word == "nil" || word == "Nil") {
        return std::nullopt;
    }
    Fail(what);
}

std::optional<std::string_view> ImapTokenReader::NStringView(const char* what) {
    const char c = Peek();
    if (c == '"') {
        return std::string_view(quoted_.emplace_back(Quoted(what)));
    }
    if (c == '{') {
        return std::string_view(Literal(what));
    }
    return NString(what);
}

std::string ImapTokenReader::AString(const char* what) {
    const char c = Peek();
    if (c == '"') {
        return Quoted(what);
    }
    if (c == '{') {
        return Literal(what);
    }
    return Word(what);
}

std::vector<std::string> ImapTokenReader::WordList(const char* what) {
    std::vector<std::string> words;
    if (Peek() != '(') {
        const std::string word = Word(what);
        if (word != "NIL") {
            Fail(what);
        }
        return words;
    }
    ++at_;
    while (!Skip(')')) {
        if (!words.empty()) {
            ExpectSpace();
        }
        words.push_back(Word(what));
    }
    return words;
}

void ImapTokenReader::SkipValue() {
    SkipValueAt(0);
}

void ImapTokenReader::SkipValueAt(int depth) {
    const char c = Peek();
    if (c == '(') {
        // No reply of ours nests deeply; a bound keeps the stack safe from one that does.
        if (depth >= 64) {
            Fail("lists nested less than 64 deep");
        }
        ++at_;
        bool first = true;
        while (!Skip(')')) {
            if (!first) {
                ExpectSpace();
            }
            first = false;
            SkipValueAt(depth + 1);
        }
        return;
    }
    AString("a value");
}

std::string ImapTokenReader::Rest() {
    std::string rest = Current().substr(at_);
    at_ = Current().size();
    return rest;
}
