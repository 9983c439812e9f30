// The header summary builder and the encoded-word decoder on any octets: the input is cut
// into lines at LF (a CR before it goes, as the session removes line ends) and fed as one
// TOP reply; the whole input also goes to the decoder as one value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "mail/header_summary.h"

namespace {

bool IsTrimmed(const std::string& text) {
    return text.empty() || (static_cast<unsigned char>(text.front()) > 32 &&
                            static_cast<unsigned char>(text.back()) > 32);
}

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

std::vector<std::string> SplitLines(const std::string& input) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < input.size()) {
        std::size_t end = input.find('\n', begin);
        if (end == std::string::npos) {
            end = input.size();
        }
        std::string line = input.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        begin = end + 1;
    }
    return lines;
}

void CheckReading(const HeaderReading& reading, std::size_t inputSize, const char* which) {
    for (const std::string* text : {&reading.fromText, &reading.listText, &reading.subjectText}) {
        FUZZ_CHECK(IsTrimmed(*text), "%s reading not trimmed: '%s'", which,
                   FuzzPrintable(*text).c_str());
        // A decoded word gives at most four UTF-8 octets for each encoded one, and the
        // folded lines of one field are not copied again and again.
        FUZZ_CHECK(text->size() <= 4 * inputSize + 16, "%s reading of %zu octets from %zu", which,
                   text->size(), inputSize);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = SplitLines(input);

    bool inAddressHeader = false;
    HeaderSummaryBuilder builder(inAddressHeader);
    bool carriedState = true;
    HeaderSummaryBuilder carried(carriedState);
    for (const std::string& line : lines) {
        builder.AddLine(line);
        carried.AddLine(line);
    }
    const HeaderReading literal = builder.Literal();
    const HeaderReading decoded = builder.Decoded();
    CheckReading(literal, size, "literal");
    CheckReading(decoded, size, "decoded");
    FUZZ_CHECK(!decoded.subjectText.empty(), "decoded subject empty, not \"<no subject>\"");

    // The address state carried in from the message before touches the list text only, and
    // the mail programs' reading not at all.
    const HeaderReading carriedLiteral = carried.Literal();
    FUZZ_CHECK(carriedLiteral.fromText == literal.fromText &&
                   carriedLiteral.subjectText == literal.subjectText,
               "address state changed the from or subject text");
    FUZZ_CHECK(carried.Decoded() == decoded, "address state changed the decoded reading");

    // Lines after the first empty one are body: the decoded reading ignores them.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            bool state = false;
            HeaderSummaryBuilder headerOnly(state);
            for (std::size_t k = 0; k <= i; ++k) {
                headerOnly.AddLine(lines[k]);
            }
            FUZZ_CHECK(headerOnly.Decoded() == decoded, "the body changed the decoded reading");
            break;
        }
    }

    // The decoder passes text without encoded words through, and gives UTF-8 for an ASCII
    // value (what iconv wrote is UTF-8, the rest came in as ASCII).
    const std::string value = DecodeEncodedWords(input);
    if (input.find("=?") == std::string::npos) {
        FUZZ_CHECK(value == input, "text without encoded words changed: '%s'",
                   FuzzPrintable(value).c_str());
    }
    bool ascii = true;
    for (char c : input) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii) {
        FUZZ_CHECK(IsUtf8(value), "decoded an ASCII value into invalid UTF-8: '%s'",
                   FuzzPrintable(value).c_str());
        FUZZ_CHECK(IsUtf8(decoded.fromText) && IsUtf8(decoded.listText) &&
                       IsUtf8(decoded.subjectText),
                   "decoded reading of an ASCII header is not UTF-8");
    }
    return 0;
}
