// Encoded words (RFC 2047) decoded to UTF-8 through iconv.
#include "mail/encoded_words.h"
#include "text/ascii_case.h"

#include <iconv.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

bool BeginsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsPrintableAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 32 && u < 127;
}

// ---------------------------------------------------------------- encoded words

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = LowerAZ(c);
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::optional<std::string> DecodeQ(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '=') {
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

std::optional<std::string> DecodeB(std::string_view text) {
    // Padding is optional (some senders drop it), but nothing may follow it.
    std::size_t end = text.size();
    std::size_t padding = 0;
    while (end > 0 && text[end - 1] == '=' && padding < 2) {
        --end;
        ++padding;
    }
    if (end % 4 == 1 || (padding > 0 && (end + padding) % 4 != 0)) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(end / 4 * 3 + 2);
    unsigned bits = 0;
    int bitCount = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const int value = Base64Value(text[i]);
        if (value < 0) {
            return std::nullopt;
        }
        bits = (bits << 6) | static_cast<unsigned>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out += static_cast<char>((bits >> bitCount) & 0xFF);
        }
    }
    return out;
}

// RFC 2047 token characters, with '.' allowed because real charset names carry it.
bool IsCharsetChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 32 && u < 127 && std::strchr("()<>@,;:\"/[]?=\\", c) == nullptr;
}

// One encoded word found at the start of text: its length, charset (language suffix
// dropped) and the octets its encoding gives; no octets when the encoded text is broken.
struct EncodedWord {
    std::size_t length = 0;
    std::string charset;
    std::optional<std::string> octets;
};

std::optional<EncodedWord> MatchEncodedWord(std::string_view text) {
    if (!BeginsWith(text, "=?")) {
        return std::nullopt;
    }
    std::size_t i = 2;
    while (i < text.size() && IsCharsetChar(text[i])) {
        ++i;
    }
    if (i == 2 || i + 2 >= text.size() || text[i] != '?' || text[i + 2] != '?') {
        return std::nullopt;
    }
    std::string_view charset = text.substr(2, i - 2);
    const char encoding = LowerAZ(text[i + 1]);
    if (encoding != 'b' && encoding != 'q') {
        return std::nullopt;
    }
    const std::size_t textBegin = i + 3;
    std::size_t j = textBegin;
    // Encoded text is printable ASCII, '?' excepted.
    while (j < text.size() && text[j] != '?' && IsPrintableAscii(text[j])) {
        ++j;
    }
    if (j + 1 >= text.size() || text[j] != '?' || text[j + 1] != '=') {
        return std::nullopt;
    }
    EncodedWord word;
    word.length = j + 2;
    const std::size_t star = charset.find('*');
    word.charset = std::string(charset.substr(0, star));
    const std::string_view encoded = text.substr(textBegin, j - textBegin);
    if (!word.charset.empty()) {
        word.octets = encoding == 'b' ? DecodeB(encoded) : DecodeQ(encoded);
    }
    return word;
}

// Converts octets of named charsets to UTF-8 through iconv, keeping the few descriptors one
// value needs open (a long value alternates between two or three charsets at most, and an
// unknown charset is asked about once).
class Utf8Converter {
public:
    Utf8Converter() = default;
    Utf8Converter(const Utf8Converter&) = delete;
    Utf8Converter& operator=(const Utf8Converter&) = delete;
    ~Utf8Converter() {
        for (const Entry& entry : entries_) {
            if (entry.cd != NoDescriptor()) {
                ::iconv_close(entry.cd);
            }
        }
    }

    // The UTF-8 text; nothing when iconv does not know the charset, the octets are not
    // valid in it, or they would give more than four UTF-8 octets each (no word may make a
    // summary balloon; mail charsets give at most three).
    std::optional<std::string> Convert(const std::string& charset, const std::string& octets) {
        iconv_t cd = DescriptorFor(charset);
        if (cd == NoDescriptor()) {
            return std::nullopt;
        }
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        std::string out(octets.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(octets.data());
        std::size_t inLeft = octets.size();
        char* outPtr = out.data();
        std::size_t outLeft = out.size();
        const std::size_t failed = static_cast<std::size_t>(-1);
        // The call without input returns a stateful charset to its initial shift state.
        if (::iconv(cd, &in, &inLeft, &outPtr, &outLeft) == failed || inLeft != 0 ||
            ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == failed) {
            return std::nullopt;
        }
        out.resize(static_cast<std::size_t>(outPtr - out.data()));
        return out;
    }

private:
    struct Entry {
        std::string charset;
        iconv_t cd;
    };
    static constexpr std::size_t MaxEntries = 8;
    // iconv_open reports a failure as (iconv_t)-1.
    static iconv_t NoDescriptor() {
        return reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)
    }

    iconv_t DescriptorFor(const std::string& charset) {
        for (const Entry& entry : entries_) {
            if (SameIgnoringCase(entry.charset, charset)) {
                return entry.cd;
            }
        }
        iconv_t cd = ::iconv_open("UTF-8", charset.c_str());
        if (entries_.size() == MaxEntries) {
            if (entries_.front().cd != NoDescriptor()) {
                ::iconv_close(entries_.front().cd);
            }
            entries_.erase(entries_.begin());
        }
        entries_.push_back({charset, cd});
        return cd;
    }

    std::vector<Entry> entries_;
};

bool OnlyBlanks(std::string_view text) {
    for (char c : text) {
        if (!IsBlank(c) && c != '\r' && c != '\n') {
            return false;
        }
    }
    return true;
}

// Writes a decoded value. White space between two decoded words goes (RFC 2047 section
// 6.2); it is held back until the next piece shows whether it is one.
class DecodedText {
public:
    explicit DecodedText(std::size_t expectedSize) { out_.reserve(expectedSize); }
    void Plain(std::string_view text) {
        if (text.empty()) {
            return; // two words without a gap: whatever is held stays held
        }
        if (lastDecoded_ && OnlyBlanks(text)) {
            held_ = text;
            return;
        }
        Release();
        out_.append(text);
        lastDecoded_ = false;
    }
    void Decoded(const std::string& text) {
        held_ = {};
        out_ += text;
        lastDecoded_ = true;
    }
    void Undecoded(std::string_view raw) {
        Release();
        out_.append(raw);
        lastDecoded_ = false;
    }
    std::string Finish() {
        Release();
        return std::move(out_);
    }

private:
    void Release() {
        out_.append(held_);
        held_ = {};
    }
    std::string out_;
    std::string_view held_;
    bool lastDecoded_ = false;
};

// Calls onWord(gapBefore, raw, word) for every encoded word of value whose octets can be
// had; returns the text after the last one.
template <typename OnWord> std::string_view ForEachWord(std::string_view value, OnWord onWord) {
    std::size_t plainBegin = 0;
    std::size_t i = 0;
    while ((i = value.find("=?", i)) != std::string_view::npos) {
        std::optional<EncodedWord> word = MatchEncodedWord(value.substr(i));
        if (!word || !word->octets) {
            i += word ? word->length : 2;
            continue;
        }
        onWord(value.substr(plainBegin, i - plainBegin), value.substr(i, word->length), *word);
        i += word->length;
        plainBegin = i;
    }
    return value.substr(plainBegin);
}

} // namespace

std::string DecodeEncodedWords(std::string_view value) {
    // Words of one charset separated only by white space form a run, converted as a whole:
    // senders split one character's octets over two words. A run that does not convert is
    // taken word by word; a word that still does not convert stays as it came.
    Utf8Converter converter;
    DecodedText text(value.size());
    bool inRun = false;
    std::string runCharset;
    std::string runOctets;
    std::size_t runBegin = 0;
    std::size_t runEnd = 0;

    auto finishRun = [&] {
        if (!inRun) {
            return;
        }
        inRun = false;
        if (std::optional<std::string> whole = converter.Convert(runCharset, runOctets)) {
            text.Decoded(*whole);
            return;
        }
        const std::string_view run = value.substr(runBegin, runEnd - runBegin);
        ForEachWord(run, [&](std::string_view gap, std::string_view raw, EncodedWord& word) {
            text.Plain(gap);
            if (std::optional<std::string> one = converter.Convert(word.charset, *word.octets)) {
                text.Decoded(*one);
            } else {
                text.Undecoded(raw);
            }
        });
    };

    const std::string_view tail =
        ForEachWord(value, [&](std::string_view gap, std::string_view raw, EncodedWord& word) {
            const std::size_t at = static_cast<std::size_t>(raw.data() - value.data());
            if (inRun && OnlyBlanks(gap) && SameIgnoringCase(word.charset, runCharset)) {
                runOctets += *word.octets;
                runEnd = at + raw.size();
                return;
            }
            finishRun();
            text.Plain(gap);
            inRun = true;
            runCharset = std::move(word.charset);
            runOctets = std::move(*word.octets);
            runBegin = at;
            runEnd = at + raw.size();
        });
    finishRun();
    text.Plain(tail);
    return text.Finish();
}
