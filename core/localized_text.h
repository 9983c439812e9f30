// The texts the window shows are composed here, in English; the program that shows them
// may install a translator for the English patterns. The core itself stays free of any
// toolkit, and what it writes to files and the log never passes through here.
#pragma once

#include <exception>
#include <initializer_list>
#include <string>

#include "mail/user_text.h" // TextTranslator, and the texts errors carry

// Installs the program's translator for every text the core and the layers below it show,
// once before any is shown; nullptr: English.
void InstallTextTranslator(TextTranslator translator);

// The pattern in the shown language, %n replaced by count when count >= 0. The extraction
// tool reads calls of this name as it reads Qt's translate(context, source, comment, n).
std::string Localized(const char* context, const char* source, const char* comment = nullptr,
                      int count = -1);

// Marks a pattern kept in a table for extraction; the table's user passes it to Localized.
constexpr const char* LocalizedNoop(const char* /*context*/, const char* source) {
    return source;
}

// pattern with %1, %2, ... replaced by the values, in order; other % signs stay.
std::string FormatText(const std::string& pattern, std::initializer_list<std::string> values);

// What the user reads of any error, in the shown language: its text where the error carries
// one (the log keeps what() in English), else what() as it is.
std::string ShownErrorText(const std::exception& error);
