// One line of a LIST reply, without a socket.
#include "mail/listing_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Runs ParseListingLine over a table of lines and compares number and size, or the absence of a
// result. The accepted form is a number from 1 to 2147483647, one blank, an unsigned decimal size
// and, after a further blank, text that is ignored.
TEST(ListingLine, Table) {
    struct Row {
        const char* name;
        std::string line;
        std::optional<ListingLine> expected;
    };
    // The limits differ: 99999999999 does not fit in 32 bits and is still a valid size, while the
    // number 2147483648 is one too large.
    const std::vector<Row> rows = {
        {"number and size", "1 120", ListingLine{1, 120}},
        {"information after the size is ignored", "1 100 extra", ListingLine{1, 100}},
        {"several words after the size", "7 5 a b c", ListingLine{7, 5}},
        {"size zero", "3 0", ListingLine{3, 0}},
        {"size beyond 32 bits", "2 99999999999", ListingLine{2, 99999999999}},
        {"largest number", "2147483647 1", ListingLine{2147483647, 1}},
        {"number beyond 32 bits", "2147483648 1", std::nullopt},
        {"number zero", "0 10", std::nullopt},
        {"number not numeric", "x 200", std::nullopt},
        {"size not numeric", "2 abc", std::nullopt},
        {"size with a sign", "2 -5", std::nullopt},
        {"number with a sign", "+2 5", std::nullopt},
        {"no blank", "2", std::nullopt},
        {"two blanks: empty size", "2  5", std::nullopt},
        {"leading blank", " 2 5", std::nullopt},
        {"tab is not a blank", "2\t5", std::nullopt},
        {"empty", "", std::nullopt},
        {"size with trailing letters", "2 5x", std::nullopt},
    };
    for (const Row& row : rows) {
        const auto got = ParseListingLine(row.line);
        EXPECT_EQ(row.expected.has_value(), got.has_value()) << row.name;
        // Both sides must hold a value before either is dereferenced; a mismatch has already been
        // reported above.
        if (row.expected && got) {
            EXPECT_EQ(row.expected->number, got->number) << row.name;
            EXPECT_EQ(row.expected->size, got->size) << row.name;
        }
    }
}

} // namespace
