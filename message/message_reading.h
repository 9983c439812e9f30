// A kept message read for review: its main header fields and its text decoded (MIME,
// quoted-printable, base64, RFC 2047/2231, charsets), HTML as plain text, attachments only
// named. GMime does the MIME work; this header keeps it out of the callers. Pure: the
// octets come in, texts come out; nothing is opened, fetched or run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One mailbox of an address field, UTF-8; address is empty for a name without one.
struct MailAddress {
    std::string name;
    std::string address;
    bool operator==(const MailAddress&) const = default;
};

struct AttachmentInfo {
    std::string name;        // as the message names it (decoded), or "" when it names none
    std::string contentType; // "application/pdf", ...
    std::int64_t size = 0;   // octets after the transfer encoding is undone
};

struct MessageView {
    // false: the octets are not a message (no header at all); text then holds them as
    // raw text and the fields are empty.
    bool parsed = false;
    // Display texts, decoded, one line each (control characters as blanks).
    std::string from, to, cc, replyTo, date, subject;
    std::vector<MailAddress> fromAddresses, toAddresses, ccAddresses;
    // The readable text: the plain parts, else the HTML ones as plain text, in order.
    std::string text;
    bool textFromHtml = false; // some of it came from HTML
    bool textCut = false;      // longer than the limit: the rest is not shown
    std::vector<AttachmentInfo> attachments;
};

// How much of a message the reading shows, so a huge message or line stays cheap to show.
struct ReadingLimits {
    std::size_t maxTextOctets = std::size_t{1024} * 1024;
    // A longer line is shown in pieces of this length (at a character boundary).
    std::size_t maxLineOctets = 4096;
};

// Reads octets (CR LF or LF line ends) as a message. A text in an unknown or wrong charset
// is shown with its invalid octets replaced (U+FFFD); every text returned is valid UTF-8.
// Raises nothing but std::bad_alloc.
MessageView ReadMessage(std::string_view octets, const ReadingLimits& limits = {});

// What a row of the review list shows of a message, from its header lines alone.
struct MessageHeadline {
    std::string from;                 // display text, decoded
    std::string fromAddress;          // the first mailbox's address, "" when there is none
    std::string subject;              // decoded
    std::optional<std::int64_t> date; // the Date field, seconds since the epoch
};
// header: the message's header lines (more may follow; the body is ignored).
// Raises nothing but std::bad_alloc.
MessageHeadline ReadHeadline(std::string_view header);

// The mailboxes of an address-list text already decoded (such as a report line's From),
// in order; groups give their members. Raises nothing but std::bad_alloc.
std::vector<MailAddress> ParseAddresses(std::string_view text);

// Whether text is a plain mail address fit for a trusted list: one '@' with text on both
// sides, no blank, control character, quote or angle bracket.
bool IsPlainAddress(std::string_view text);

// text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);
