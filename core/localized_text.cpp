#include "core/localized_text.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace {

std::atomic<TextTranslator> installedTranslator{nullptr};

std::string ReplaceCount(std::string text, int count) {
    const std::string number = std::to_string(count);
    for (std::size_t at = text.find("%n"); at != std::string::npos;
         at = text.find("%n", at + number.size())) {
        text.replace(at, 2, number);
    }
    return text;
}

} // namespace

void SetTextTranslator(TextTranslator translator) {
    installedTranslator.store(translator);
}

std::string Localized(const char* context, const char* source, const char* /*comment*/, int count) {
    if (const TextTranslator translator = installedTranslator.load()) {
        return translator(context, source, count);
    }
    return count >= 0 ? ReplaceCount(source, count) : std::string(source);
}

std::string FormatText(const std::string& pattern, std::initializer_list<std::string> values) {
    const std::vector<std::string> args(values);
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // One pass, so a value that itself holds "%2" is never replaced again.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < args.size()) {
                out += args[index];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}
