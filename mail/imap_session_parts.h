// Helpers the two halves of the IMAP session share; not for other units.
#pragma once

#include <string>

#include "mail/escaped_text.h"
#include "text/ascii_case.h"

namespace imap_parts {

// Whether text can go as a quoted string (7-bit, no CR, LF or NUL).
bool Quotable(const std::string& text);
std::string Quoted(const std::string& text);
// Throws MailError for a folder name we do not send: empty, or not printable ASCII.
void CheckFolderName(const std::string& name);

} // namespace imap_parts
