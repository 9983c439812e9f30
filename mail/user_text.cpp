#include "mail/user_text.h"

#include <atomic>
#include <cstddef>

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

std::string TranslatedText(const char* context, const char* source, int count) {
    if (const TextTranslator translator = installedTranslator.load()) {
        return translator(context, source, count);
    }
    return count >= 0 ? ReplaceCount(source, count) : std::string(source);
}

std::string FillPlaceholders(const std::string& pattern, const std::vector<std::string>& values) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
            pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < values.size()) {
                out += values[index];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

UserText UserText::Lines(std::vector<UserText> lines) {
    UserText joined;
    joined.lines_ = true;
    joined.values_ = std::move(lines);
    return joined;
}

UserText UserText::Arg(UserText value) const {
    UserText filled = *this;
    filled.values_.push_back(std::move(value));
    return filled;
}

std::string UserText::English() const {
    return Render(false);
}

std::string UserText::Shown() const {
    return Render(true);
}

std::string UserText::Render(bool translate) const {
    if (lines_) {
        std::string joined;
        for (const UserText& line : values_) {
            joined += (joined.empty() ? "" : "\n") + line.Render(translate);
        }
        return joined;
    }
    if (pattern_ == nullptr) {
        return verbatim_;
    }
    std::vector<std::string> values;
    values.reserve(values_.size());
    for (const UserText& value : values_) {
        values.push_back(value.Render(translate));
    }
    return FillPlaceholders(translate ? TranslatedText(context_, pattern_) : pattern_, values);
}

UserText TextOf(const std::exception& error) {
    if (const auto* told = dynamic_cast<const UserError*>(&error)) {
        return told->Text();
    }
    return std::string(error.what());
}
