// Stamps: the random code, the expiry date and the purge of expired entries.
#include "core/stamps.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/text_file.h"

namespace {

constexpr std::array<int, 4> CodeLengths{5, 6, 7, 8};
constexpr std::array<int, 6> ExpiryTable{1, 7, 30, 90, 180, 364};

constexpr std::uint32_t SymbolCount = 35; // 'A'..'Z', then '1'..'9'
// The largest multiple of SymbolCount that fits in 32 bits: draws at or above it would
// make the first few symbols a little more likely than the rest, so they are drawn again.
constexpr std::uint64_t AcceptLimit = (std::uint64_t{1} << 32) / SymbolCount * SymbolCount;

char SymbolFor(std::uint32_t r) {
    return r < 26 ? static_cast<char>('A' + r) : static_cast<char>('1' + (r - 26));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The shape "dd/dd/dddd".
bool IsDateShape(std::string_view text) {
    if (text.size() != 10) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool slash = i == 2 || i == 5;
        if (slash ? text[i] != '/' : !IsDigit(text[i])) {
            return false;
        }
    }
    return true;
}

// The digits of text from pos up to the next '/' or the end.
int NumberFrom(std::string_view text, std::size_t& pos) {
    int value = 0;
    while (pos < text.size() && text[pos] != '/') {
        if (IsDigit(text[pos])) {
            value = value * 10 + (text[pos] - '0');
        }
        ++pos;
    }
    if (pos < text.size()) {
        ++pos; // past the '/'
    }
    return value;
}

} // namespace

int StampCodeLength(int stampSizeIndex) {
    return CodeLengths.at(static_cast<std::size_t>(stampSizeIndex));
}

int ExpiryDays(int expiryIndex) {
    return ExpiryTable.at(static_cast<std::size_t>(expiryIndex));
}

CalendarDate AddDays(CalendarDate date, int days) {
    using namespace std::chrono;
    const year_month_day start{year{date.Year}, month{static_cast<unsigned>(date.Month)},
                               day{static_cast<unsigned>(date.Day)}};
    const year_month_day end{sys_days{start} + std::chrono::days{days}};
    return {static_cast<int>(end.year()), static_cast<int>(static_cast<unsigned>(end.month())),
            static_cast<int>(static_cast<unsigned>(end.day()))};
}

std::string FormatStampDate(CalendarDate date) {
    char text[32];
    const int n =
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.Month, date.Day, date.Year);
    return std::string(text, static_cast<std::size_t>(n));
}

std::string GenerateStampCode(int length, RandomSource& random) {
    std::string code;
    code.reserve(static_cast<std::size_t>(length));
    while (static_cast<int>(code.size()) < length) {
        const std::uint32_t r = random.Next();
        if (r >= AcceptLimit) {
            continue;
        }
        code.push_back(SymbolFor(r % SymbolCount));
    }
    return code;
}

std::string MakeStampEntry(int stampSizeIndex, int expiryIndex, CalendarDate today,
                           RandomSource& random) {
    const std::string code = GenerateStampCode(StampCodeLength(stampSizeIndex), random);
    return code + ' ' + FormatStampDate(AddDays(today, ExpiryDays(expiryIndex)));
}

void SplitDate(std::string_view text, int& month, int& day, int& year) {
    std::size_t pos = 0;
    month = NumberFrom(text, pos);
    day = NumberFrom(text, pos);
    year = NumberFrom(text, pos);
}

bool PurgeExpiredStamps(TrustedList& stampList, CalendarDate today) {
    const long todayNumber = (long{today.Year} * 100 + today.Month) * 100 + today.Day;
    bool removed = false;
    std::size_t i = 0;
    while (i < stampList.Count()) {
        const std::string& entry = stampList.At(i);
        const std::size_t blank = entry.find(' ');
        const std::string datePart =
            Trim(blank == std::string::npos ? std::string_view(entry)
                                            : std::string_view(entry).substr(blank + 1));
        if (IsDateShape(datePart)) {
            int month = 0;
            int day = 0;
            int year = 0;
            SplitDate(datePart, month, day, year);
            const long number = (long{year} * 100 + month) * 100 + day;
            if (number < todayNumber) {
                // The next entry moves into this place; it is looked at without advancing.
                stampList.RemoveAt(i);
                removed = true;
                continue;
            }
        }
        ++i;
    }
    return removed;
}
