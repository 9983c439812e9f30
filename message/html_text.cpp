#include "message/html_text.h"
#include "text/ascii_case.h"

#include <array>
#include <cstdint>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = 0xFFFD;
    }
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

struct NamedReference {
    const char* name;
    std::uint32_t code;
};
constexpr std::array<NamedReference, 22> NamedReferences{{
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", ' '},     {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013}, {"laquo", 0xAB},   {"raquo", 0xBB},   {"lsquo", 0x2018},
    {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"euro", 0x20AC},  {"bull", 0x2022},
    {"shy", 0},        {"zwnj", 0},
}};

// Elements whose content is not text a reader sees.
bool SkipsContent(std::string_view name) {
    return name == "script" || name == "style" || name == "head" || name == "title" ||
           name == "template" || name == "svg" || name == "object";
}

// How many line ends an element stands on: 2 for a paragraph (a blank line around it),
// 1 for a line of its own, 0 for text in a line.
int LineEndsAround(std::string_view name) {
    static constexpr std::array<std::string_view, 11> paragraphs{
        "p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "table", "pre", "hr"};
    static constexpr std::array<std::string_view, 12> lines{
        "div", "tr", "li", "ul", "ol", "dd", "dt", "dl", "section", "article", "header", "footer"};
    for (std::string_view block : paragraphs) {
        if (name == block) {
            return 2;
        }
    }
    for (std::string_view block : lines) {
        if (name == block) {
            return 1;
        }
    }
    return 0;
}

class Writer {
public:
    void Text(char c) {
        out_ += c;
        lineEnds_ = c == '\n' ? lineEnds_ + 1 : 0;
        blank_ = c == ' ' || c == '\n';
    }
    void Text(std::string_view text) {
        for (char c : text) {
            Text(c);
        }
    }
    void Space() {
        if (!out_.empty() && !blank_) {
            Text(' ');
        }
    }
    // A line end, at most two in a row (one blank line).
    void LineEnd() { LineEnds(lineEnds_ + 1); }
    // Line ends until count of them stand in a row.
    void LineEnds(int count) {
        if (out_.empty()) {
            return;
        }
        while (lineEnds_ < count && lineEnds_ < 2) {
            if (out_.back() == ' ') {
                out_.pop_back();
            }
            Text('\n');
        }
    }
    std::string Take() {
        while (!out_.empty() && (out_.back() == '\n' || out_.back() == ' ')) {
            out_.pop_back();
        }
        return std::move(out_);
    }

private:
    std::string out_;
    int lineEnds_ = 0;
    bool blank_ = false;
};

// Reads a character reference at html[i] == '&'; returns the octets consumed (0: none).
std::size_t ReadReference(std::string_view html, std::size_t i, Writer& out) {
    std::size_t k = i + 1;
    if (k < html.size() && html[k] == '#') {
        ++k;
        const bool hex = k < html.size() && (html[k] == 'x' || html[k] == 'X');
        k += hex ? 1 : 0;
        std::uint32_t code = 0;
        const std::size_t digitsAt = k;
        while (k < html.size() && k - digitsAt < 8) {
            const char c = html[k];
            int digit = -1;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (hex && LowerAZ(c) >= 'a' && LowerAZ(c) <= 'f') {
                digit = LowerAZ(c) - 'a' + 10;
            }
            if (digit < 0) {
                break;
            }
            code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            ++k;
        }
        if (k == digitsAt) {
            return 0;
        }
        if (k < html.size() && html[k] == ';') {
            ++k;
        }
        std::string utf8;
        AppendUtf8(utf8, code);
        out.Text(utf8);
        return k - i;
    }
    std::size_t end = k;
    while (end < html.size() && end - k < 10 && IsNameChar(html[end])) {
        ++end;
    }
    const std::string_view name = html.substr(k, end - k);
    for (const NamedReference& reference : NamedReferences) {
        if (name == reference.name) {
            if (reference.code != 0) {
                std::string utf8;
                AppendUtf8(utf8, reference.code);
                out.Text(utf8);
            }
            return end - i + (end < html.size() && html[end] == ';' ? 1 : 0);
        }
    }
    return 0;
}

// The position after the '>' that ends the tag opened at html[i] == '<' (quotes respected),
// or the end of the input.
std::size_t TagEnd(std::string_view html, std::size_t i) {
    char quote = 0;
    for (std::size_t k = i + 1; k < html.size(); ++k) {
        const char c = html[k];
        if (quote != 0) {
            quote = c == quote ? '\0' : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return k + 1;
        }
    }
    return html.size();
}

// Where "</name" begins at or after from (any letter case), or the end of the input.
std::size_t FindClosingTag(std::string_view html, std::size_t from, std::string_view name) {
    for (std::size_t k = html.find('<', from); k != std::string_view::npos;
         k = html.find('<', k + 1)) {
        if (k + 1 < html.size() && html[k + 1] == '/' && k + 2 + name.size() <= html.size()) {
            bool same = true;
            for (std::size_t n = 0; n < name.size() && same; ++n) {
                same = LowerAZ(html[k + 2 + n]) == name[n];
            }
            if (same) {
                return k;
            }
        }
    }
    return html.size();
}

} // namespace

std::string HtmlToText(std::string_view html) {
    Writer out;
    int preformatted = 0;
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            if (html.substr(i, 4) == "<!--") {
                const std::size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            std::size_t k = i + 1;
            const bool closing = k < html.size() && html[k] == '/';
            k += closing ? 1 : 0;
            std::string name;
            while (k < html.size() && IsNameChar(html[k]) && name.size() < 16) {
                name += LowerAZ(html[k++]);
            }
            if (name.empty() && !closing && (k >= html.size() || html[k] != '!')) {
                out.Text('<'); // a lone '<' in text
                ++i;
                continue;
            }
            i = TagEnd(html, i);
            if (!closing && SkipsContent(name)) {
                i = TagEnd(html, FindClosingTag(html, i, name));
                continue;
            }
            if (name == "pre") {
                preformatted += closing ? (preformatted > 0 ? -1 : 0) : 1;
            }
            if (name == "br") {
                out.LineEnd();
            } else if (const int ends = LineEndsAround(name); ends > 0) {
                out.LineEnds(ends);
            } else if (name == "td" || name == "th") {
                out.Space();
            }
            continue;
        }
        if (c == '&') {
            const std::size_t used = ReadReference(html, i, out);
            if (used > 0) {
                i += used;
                continue;
            }
        }
        if (IsSpace(c) && preformatted == 0) {
            out.Space();
        } else if (c == '\n') {
            out.LineEnd();
        } else if (c != '\r') {
            out.Text(c);
        }
        ++i;
    }
    return out.Take();
}
