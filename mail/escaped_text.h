// How a server's text appears in an error or a trace: printable ASCII as it is, every other
// octet (and the backslash) as \xNN, cut after a bounded length, so a hostile reply can
// neither forge lines nor flood a message box.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Enough of a reply to recognise it in an error, short enough for a message box.
constexpr std::size_t EscapedReplyLength = 60;

inline std::string EscapedServerText(const std::string& text,
                                     std::size_t maxLength = EscapedReplyLength) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < maxLength; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c > 126 || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > maxLength) {
        out += "...";
    }
    return out;
}
