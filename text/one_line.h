// Outside text on one line of a report, a log or a preview: a control character (a line end
// of a folded header among them) would otherwise start a line the reader takes for ours.
#pragma once

#include <string>
#include <string_view>

// text with every control character (codes below 32, and 127) shown as a blank.
inline std::string DisplayText(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) {
            c = ' ';
        }
    }
    return shown;
}
