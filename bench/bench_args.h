// The benches' command-line numbers: a whole value in range or a usage error, never a
// silent 0 for "abc", "12x" or an empty word.
#pragma once

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

namespace bench {

// text as a number of type T within [lo, hi]; nullopt when it is anything else (empty, a
// sign, trailing text, out of range, or for an integer type a fraction).
template <typename T> std::optional<T> ParseNumber(std::string_view text, T lo, T hi) {
    static_assert(std::is_arithmetic_v<T>);
    if (text.empty() || text.front() == '+' || text.front() == ' ') {
        return std::nullopt;
    }
    T value{};
    const char* end = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(text.data(), end, value);
    if (r.ec != std::errc() || r.ptr != end || value < lo || value > hi) {
        return std::nullopt;
    }
    return value;
}

// "1000,10000": each part a number within [lo, hi]; nullopt when any part is not one.
template <typename T>
std::optional<std::vector<T>> ParseNumberList(std::string_view text, T lo, T hi) {
    std::vector<T> out;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::optional<T> one = ParseNumber<T>(text.substr(0, comma), lo, hi);
        if (!one) {
            return std::nullopt;
        }
        out.push_back(*one);
        if (comma == std::string_view::npos) {
            return out;
        }
        text.remove_prefix(comma + 1);
    }
}

// Walks argv: Next() moves to the next word; a number option takes the word after it.
class Arguments {
public:
    Arguments(int argc, char** argv) : argc_(argc), argv_(argv) {}

    bool Next() { return ++at_ < argc_; }
    bool Is(std::string_view option) const { return option == argv_[at_]; }
    std::string_view Word() const { return argv_[at_]; }

    // The word after the option; false (nothing taken) when there is none.
    bool Value(std::string& out) {
        if (at_ + 1 >= argc_) {
            return false;
        }
        out = argv_[++at_];
        return true;
    }
    // The word after the option as a number within [lo, hi] into out; false, with out
    // untouched, when it is missing or not such a number.
    template <typename T, typename U> bool Number(U lo, U hi, T& out) {
        std::string word;
        if (!Value(word)) {
            return false;
        }
        const std::optional<U> v = ParseNumber<U>(word, lo, hi);
        if (!v) {
            return false;
        }
        out = static_cast<T>(*v);
        return true;
    }

private:
    int argc_;
    char** argv_;
    int at_ = 0;
};

} // namespace bench
