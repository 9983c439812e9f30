#include "core/localized_text.h"

#include <vector>

void InstallTextTranslator(TextTranslator translator) {
    SetTextTranslator(translator);
}

std::string Localized(const char* context, const char* source, const char* /*comment*/, int count) {
    return TranslatedText(context, source, count);
}

std::string ShownErrorText(const std::exception& error) {
    return TextOf(error).Shown();
}

std::string FormatText(const std::string& pattern, std::initializer_list<std::string> values) {
    return FillPlaceholders(pattern, std::vector<std::string>(values));
}
