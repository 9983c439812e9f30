/*
 * Splits a listing line at its first blank and reads both parts with one strict digit reader, so a
 * bad character in either refuses the line.
 */
#include "mail/listing_line.h"

namespace {

// Digits only, at least one, no sign; nullopt past limit.
std::optional<std::int64_t> Decimal(std::string_view digits, std::int64_t limit) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    return value;
}

} // namespace

std::optional<ListingLine> ParseListingLine(std::string_view line) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(blank + 1);
    // Without a second blank find gives npos and the rest stays whole; two blanks in a row leave
    // it empty, which Decimal refuses.
    rest = rest.substr(0, rest.find(' '));
    // This limit makes the narrowing cast below lossless.
    const auto number = Decimal(line.substr(0, blank), INT32_MAX);
    const auto size = Decimal(rest, INT64_MAX / 10);
    if (!number || !size || *number < 1) {
        return std::nullopt;
    }
    return ListingLine{static_cast<std::int32_t>(*number), *size};
}
