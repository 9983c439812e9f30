// The reading of a kept copy for the preview, on any octets: every text valid UTF-8 and
// within the limits, one line per header field, no control character in the text but line
// ends and tabs; the header reading of a row and the HTML conversion on the same input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "message/html_text.h"
#include "message/message_reading.h"

namespace {

bool IsUtf8(const std::string& text) {
    return ValidUtf8(text) == text;
}

void CheckField(const std::string& text, const char* which) {
    FUZZ_CHECK(IsUtf8(text), "%s not UTF-8: '%s'", which, FuzzPrintable(text).c_str());
    for (char c : text) {
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != 127, "%s holds a control character",
                   which);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    ReadingLimits limits;
    limits.maxTextOctets = 4096;
    limits.maxLineOctets = 64;
    const MessageView view = ReadMessage(input, limits);
    for (const auto& [text, which] : {std::pair{&view.from, "from"},
                                      {&view.to, "to"},
                                      {&view.cc, "cc"},
                                      {&view.replyTo, "reply-to"},
                                      {&view.date, "date"},
                                      {&view.subject, "subject"}}) {
        CheckField(*text, which);
    }
    for (const AttachmentInfo& attachment : view.attachments) {
        CheckField(attachment.name, "attachment name");
        FUZZ_CHECK(attachment.size >= 0, "negative attachment size");
    }
    FUZZ_CHECK(IsUtf8(view.text), "text not UTF-8: '%s'", FuzzPrintable(view.text).c_str());
    FUZZ_CHECK(view.text.size() <= limits.maxTextOctets + limits.maxTextOctets / 8,
               "text of %zu octets over the limit", view.text.size());
    std::size_t line = 0;
    for (char c : view.text) {
        const auto code = static_cast<unsigned char>(c);
        FUZZ_CHECK(code >= 32 || c == '\n' || c == '\t', "control character %u in the text", code);
        line = c == '\n' ? 0 : line + 1;
        FUZZ_CHECK(line <= limits.maxLineOctets, "a line longer than %zu octets",
                   limits.maxLineOctets);
    }
    if (!view.parsed) {
        FUZZ_CHECK(view.from.empty() && view.subject.empty() && view.attachments.empty(),
                   "fields of what is not a message");
    }

    const MessageHeadline headline = ReadHeadline(input);
    CheckField(headline.from, "headline from");
    CheckField(headline.subject, "headline subject");
    // An address fit for a list (what Trust Sender takes) is written in the message, where
    // the filter compares, or at least shown in the row.
    FUZZ_CHECK(!IsPlainAddress(headline.fromAddress) ||
                   input.find(headline.fromAddress) != std::string::npos ||
                   headline.from.find(headline.fromAddress) != std::string::npos ||
                   headline.from.size() >= 2000,
               "the row's address '%s' is neither written nor in its From '%s'",
               FuzzPrintable(headline.fromAddress).c_str(), FuzzPrintable(headline.from).c_str());

    // HTML shrinks or keeps its size: tags and references give at most what they take.
    FUZZ_CHECK(HtmlToText(input).size() <= input.size(), "HTML text longer than its source");
    return 0;
}
