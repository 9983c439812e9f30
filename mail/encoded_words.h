// Encoded words in header values (RFC 2047).
#pragma once

#include <string>
#include <string_view>

// Decodes the RFC 2047 encoded words of an unfolded header value into UTF-8 (B and Q, any
// charset iconv knows; encoded words found wherever they stand; white space between two
// decoded words dropped; a word that cannot be decoded, or would give more than four UTF-8
// octets for each of its own, stays as it is). Text outside encoded words is passed
// through unchanged. Raises nothing but std::bad_alloc.
std::string DecodeEncodedWords(std::string_view value);
