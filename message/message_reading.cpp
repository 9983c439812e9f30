#include "message/message_reading.h"

#include <gmime/gmime.h>

#include "message/html_text.h"
#include "text/ascii_case.h"
#include "text/one_line.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

struct ObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using Owned = std::unique_ptr<T, ObjectRelease>;

struct TextRelease {
    void operator()(char* text) const { g_free(text); }
};
using OwnedText = std::unique_ptr<char, TextRelease>;

// A nesting deeper than any real message; GMime has its own bound as well.
constexpr int MaxDepth = 32;

void InitGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

Owned<GMimeMessage> Parse(std::string_view octets) {
    InitGMime();
    Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(octets.data(), octets.size()));
    Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    return Owned<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
}

std::string Text(const char* text) {
    return text == nullptr ? std::string() : ValidUtf8(text);
}

std::string Take(char* text) {
    const OwnedText owned(text);
    return Text(owned.get());
}

bool IsContinuation(char c);
std::string_view CutAt(std::string_view text, std::size_t limit);

// A header field longer than this is shown cut: no one reads further on one line.
constexpr std::size_t MaxFieldOctets = 2000;

// One line for a header field: control characters (line ends of a folded value too) as
// blanks, cut at MaxFieldOctets.
std::string OneLine(std::string text) {
    if (text.size() > MaxFieldOctets) {
        text = std::string(CutAt(text, MaxFieldOctets)) + "\xE2\x80\xA6";
    }
    return DisplayText(text);
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    return !part.empty() &&
           std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return LowerAZ(a) == LowerAZ(b); }) != text.end();
}

// The address of a mailbox as the message writes it: a domain may stand there in Unicode or
// in its ASCII (IDNA) form, and the filter compares with what is written. A domain that
// neither form matches (a malformed IDNA name) gives no address: trusting a form the
// message does not hold would trust nothing.
std::string WrittenAddress(InternetAddressMailbox* mailbox, std::string_view written) {
    std::string address = Text(internet_address_mailbox_get_addr(mailbox));
    if (ContainsIgnoringCase(written, address)) {
        return address;
    }
    std::string ascii = Text(internet_address_mailbox_get_idn_addr(mailbox));
    if (ascii == address || ContainsIgnoringCase(written, ascii)) {
        return ascii;
    }
    return {};
}

// written: the text the list was read from.
void AddMailboxes(InternetAddressList* list, std::vector<MailAddress>& out,
                  std::string_view written, int depth = 0) {
    if (list == nullptr || depth > MaxDepth) {
        return;
    }
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* entry = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(entry)) {
            AddMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(entry)), out,
                         written, depth + 1);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(entry)) {
            out.push_back({OneLine(Text(internet_address_get_name(entry))),
                           OneLine(WrittenAddress(INTERNET_ADDRESS_MAILBOX(entry), written))});
        }
    }
}

std::string ListText(InternetAddressList* list) {
    if (list == nullptr || internet_address_list_length(list) == 0) {
        return {};
    }
    return OneLine(Take(internet_address_list_to_string(list, nullptr, FALSE)));
}

bool IsType(GMimeObject* object, const char* type, const char* subtype) {
    GMimeContentType* contentType = g_mime_object_get_content_type(object);
    return contentType != nullptr && g_mime_content_type_is_type(contentType, type, subtype);
}

std::string TypeName(GMimeObject* object) {
    GMimeContentType* contentType = g_mime_object_get_content_type(object);
    return contentType == nullptr ? std::string("application/octet-stream")
                                  : OneLine(Take(g_mime_content_type_get_mime_type(contentType)));
}

// Octets a stream would take, without keeping them.
std::int64_t CountedSize(GMimeDataWrapper* content) {
    if (content == nullptr) {
        return 0;
    }
    Owned<GMimeStream> sink(g_mime_stream_null_new());
    const ssize_t written = g_mime_data_wrapper_write_to_stream(content, sink.get());
    return written < 0 ? 0 : written;
}

// Line ends as LF; other control characters but tab as blanks.
std::string PlainLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                continue;
            }
            out += '\n';
        } else if ((static_cast<unsigned char>(c) < 32 && c != '\n' && c != '\t') || c == 127) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Lines longer than maxLine octets broken at character boundaries (text is valid UTF-8).
std::string BrokenLines(std::string_view text, std::size_t maxLine) {
    if (maxLine < 8) {
        maxLine = 8;
    }
    std::string out;
    out.reserve(text.size() + text.size() / maxLine);
    std::size_t lineLength = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            out += '\n';
            lineLength = 0;
            ++i;
            continue;
        }
        std::size_t length = 1;
        while (i + length < text.size() && IsContinuation(text[i + length])) {
            ++length;
        }
        if (lineLength + length > maxLine) {
            out += '\n';
            lineLength = 0;
        }
        out.append(text.substr(i, length));
        lineLength += length;
        i += length;
    }
    return out;
}

// text cut to at most limit octets at a character boundary.
std::string_view CutAt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    while (end > 0 && IsContinuation(text[end])) {
        --end;
    }
    return text.substr(0, end);
}

class Walker {
public:
    Walker(MessageView& view, const ReadingLimits& limits) : view_(view), limits_(limits) {}

    void Walk(GMimeObject* object, int depth) {
        if (object == nullptr || depth > MaxDepth) {
            return;
        }
        if (GMIME_IS_MULTIPART(object)) {
            WalkMultipart(GMIME_MULTIPART(object), depth);
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            AddEmbeddedMessage(GMIME_MESSAGE_PART(object));
        } else if (GMIME_IS_PART(object)) {
            WalkPart(GMIME_PART(object));
        }
    }

    void AddText(std::string text, bool fromHtml) {
        if (text.empty() || view_.textCut) {
            return;
        }
        view_.textFromHtml = view_.textFromHtml || fromHtml;
        if (!view_.text.empty()) {
            text.insert(0, "\n\n");
        }
        const std::size_t room = limits_.maxTextOctets > view_.text.size()
                                     ? limits_.maxTextOctets - view_.text.size()
                                     : 0;
        const std::string_view kept = CutAt(text, room);
        view_.text += kept;
        view_.textCut = kept.size() < text.size();
    }

private:
    void WalkMultipart(GMimeMultipart* multipart, int depth) {
        const int count = g_mime_multipart_get_count(multipart);
        if (count == 0) {
            // A multipart whose parts cannot be found: what GMime read is all there is.
            AddText(PlainLines(Text(g_mime_multipart_get_prologue(multipart))), false);
            AddText(PlainLines(Text(g_mime_multipart_get_epilogue(multipart))), false);
            return;
        }
        if (IsType(GMIME_OBJECT(multipart), "multipart", "alternative")) {
            Walk(ChooseAlternative(multipart, count), depth + 1);
            return;
        }
        for (int i = 0; i < count; ++i) {
            Walk(g_mime_multipart_get_part(multipart, i), depth + 1);
        }
    }

    // The plain text when there is one, else a structured part, else the HTML.
    static GMimeObject* ChooseAlternative(GMimeMultipart* multipart, int count) {
        GMimeObject* structured = nullptr;
        GMimeObject* html = nullptr;
        for (int i = 0; i < count; ++i) {
            GMimeObject* part = g_mime_multipart_get_part(multipart, i);
            if (IsType(part, "text", "plain")) {
                return part;
            }
            if (structured == nullptr && GMIME_IS_MULTIPART(part)) {
                structured = part;
            }
            if (html == nullptr && IsType(part, "text", "html")) {
                html = part;
            }
        }
        if (structured != nullptr) {
            return structured;
        }
        return html != nullptr ? html : g_mime_multipart_get_part(multipart, 0);
    }

    void WalkPart(GMimePart* part) {
        GMimeObject* object = GMIME_OBJECT(part);
        const bool text = IsType(object, "text", "*") && GMIME_IS_TEXT_PART(part);
        const bool readable = IsType(object, "text", "plain") || IsType(object, "text", "html") ||
                              g_mime_part_get_filename(part) == nullptr;
        if (text && readable && !g_mime_part_is_attachment(part)) {
            const std::string decoded = Take(g_mime_text_part_get_text(GMIME_TEXT_PART(part)));
            if (IsType(object, "text", "html")) {
                AddText(PlainLines(HtmlToText(decoded)), true);
            } else {
                AddText(PlainLines(decoded), false);
            }
            return;
        }
        view_.attachments.push_back({OneLine(Text(g_mime_part_get_filename(part))),
                                     TypeName(object), CountedSize(g_mime_part_get_content(part))});
    }

    void AddEmbeddedMessage(GMimeMessagePart* part) {
        GMimeObject* object = GMIME_OBJECT(part);
        AttachmentInfo info;
        info.name =
            OneLine(Text(g_mime_object_get_content_disposition_parameter(object, "filename")));
        info.contentType = TypeName(object);
        if (GMimeMessage* inner = g_mime_message_part_get_message(part)) {
            if (info.name.empty()) {
                info.name = OneLine(Text(g_mime_message_get_subject(inner)));
            }
            Owned<GMimeStream> sink(g_mime_stream_null_new());
            const ssize_t written =
                g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, sink.get());
            info.size = written < 0 ? 0 : written;
        }
        view_.attachments.push_back(std::move(info));
    }

    MessageView& view_;
    const ReadingLimits& limits_;
};

} // namespace

MessageView ReadMessage(std::string_view octets, const ReadingLimits& limits) {
    MessageView view;
    const Owned<GMimeMessage> message = Parse(octets);
    GMimeObject* object = message ? GMIME_OBJECT(message.get()) : nullptr;
    const bool hasHeader = object != nullptr &&
                           g_mime_header_list_get_count(g_mime_object_get_header_list(object)) > 0;
    if (!hasHeader) {
        const std::string_view shown = CutAt(octets, limits.maxTextOctets);
        view.text = BrokenLines(PlainLines(ValidUtf8(shown)), limits.maxLineOctets);
        view.textCut = shown.size() < octets.size();
        return view;
    }
    view.parsed = true;
    GMimeMessage* m = message.get();
    view.from = ListText(g_mime_message_get_from(m));
    view.to = ListText(g_mime_message_get_to(m));
    view.cc = ListText(g_mime_message_get_cc(m));
    view.replyTo = ListText(g_mime_message_get_reply_to(m));
    view.subject = OneLine(Text(g_mime_message_get_subject(m)));
    view.date = OneLine(Text(g_mime_object_get_header(object, "Date")));
    AddMailboxes(g_mime_message_get_from(m), view.fromAddresses, octets);
    AddMailboxes(g_mime_message_get_to(m), view.toAddresses, octets);
    AddMailboxes(g_mime_message_get_cc(m), view.ccAddresses, octets);

    Walker walker(view, limits);
    walker.Walk(g_mime_message_get_mime_part(m), 0);
    view.text = BrokenLines(view.text, limits.maxLineOctets);
    return view;
}

MessageHeadline ReadHeadline(std::string_view header) {
    MessageHeadline headline;
    const Owned<GMimeMessage> message = Parse(header);
    if (!message) {
        return headline;
    }
    GMimeMessage* m = message.get();
    headline.from = ListText(g_mime_message_get_from(m));
    headline.subject = OneLine(Text(g_mime_message_get_subject(m)));
    std::vector<MailAddress> from;
    AddMailboxes(g_mime_message_get_from(m), from, header);
    for (const MailAddress& mailbox : from) {
        if (!mailbox.address.empty()) {
            headline.fromAddress = mailbox.address;
            break;
        }
    }
    if (GDateTime* date = g_mime_message_get_date(m)) {
        headline.date = g_date_time_to_unix(date);
    }
    return headline;
}

std::vector<MailAddress> ParseAddresses(std::string_view text) {
    InitGMime();
    std::vector<MailAddress> out;
    const std::string value(text);
    Owned<InternetAddressList> list(internet_address_list_parse(nullptr, value.c_str()));
    AddMailboxes(list.get(), out, text);
    return out;
}

bool IsPlainAddress(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 >= text.size() ||
        text.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code <= 32 || code == 127 ||
            std::string_view("\"<>()[],;:\\").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
            code = lead & 0x07;
        }
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && !(length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) &&
                !(length == 4 && (code < 0x10000 || code > 0x10FFFF));
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}
