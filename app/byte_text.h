// The core keeps texts as bytes, which may come from files written in any 8-bit encoding;
// the window shows them as Unicode. These conversions keep bytes the user did not touch.
#pragma once

#include <QString>
#include <string>

// The bytes as text: UTF-8 where they are valid UTF-8, else Latin-1 (every byte one
// character), so that nothing shows as a replacement character. Raises nothing.
QString BytesAsText(const std::string& bytes);

// The bytes to keep for a field that showed BytesAsText(original) and now holds text: the
// original bytes when the text is unchanged, else the text as UTF-8. Raises nothing.
std::string KeptBytes(const QString& text, const std::string& original);

// Text the user typed, as UTF-8. Raises nothing.
std::string TypedBytes(const QString& text);
