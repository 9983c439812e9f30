// One line of a POP3 LIST reply (RFC 1939): "number size", anything after a further blank
// ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct ListingLine {
    std::int32_t number = 0;
    std::int64_t size = 0;
    bool operator==(const ListingLine&) const = default;
};

// The number is the decimal digits before the first blank (1 or more), the size the decimal
// digits after it, up to the next blank or the end. Anything else gives nullopt. Pure.
std::optional<ListingLine> ParseListingLine(std::string_view line);
