// Case without a locale: protocol words, header names, charsets, host names and addresses
// compare with only A to Z folded, so every other byte (UTF-8, Latin-1) stays what it is
// and the result is the same on every machine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr char LowerAZ(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char UpperAZ(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string LowerAZ(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = LowerAZ(c);
    }
    return out;
}

inline std::string UpperAZ(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = UpperAZ(c);
    }
    return out;
}

constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAZ(a[i]) != LowerAZ(b[i])) {
            return false;
        }
    }
    return true;
}
