// HTML as plain text for the preview of a kept message: the text a reader sees, nothing
// fetched, nothing run.
#pragma once

#include <string>
#include <string_view>

// The readable text of an HTML document (UTF-8 in, UTF-8 out): tags dropped, script, style
// and head content dropped, block elements and <br> as line ends, runs of white space as one
// blank, character references decoded (an unknown one stays as written). Linear in the
// input's length. Raises nothing but std::bad_alloc.
std::string HtmlToText(std::string_view html);
