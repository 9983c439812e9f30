// One IMAP response as it came off the wire (the text of its lines and the literals between
// them), and a reader of its tokens. Pure: no socket. Every fault of form is a ProtocolError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ImapResponse {
    // segments[i] is the line text before literals[i]; it ends with that literal's "{n}".
    // The last segment follows the last literal.
    std::vector<std::string> segments;
    std::vector<std::string> literals;
    std::size_t octets = 0; // the whole response, line ends included

    // The first segment, shown in error texts and traces.
    const std::string& FirstLine() const { return segments.front(); }
};

// The length a line announces for the literal that follows it ("... {123}"), if any.
std::optional<std::size_t> AnnouncedLiteral(const std::string& line);

// Walks the tokens of one response from its start. Throws ProtocolError (naming what was
// expected) where the response does not hold what the caller reads next.
class ImapTokenReader {
public:
    explicit ImapTokenReader(const ImapResponse& response);

    bool AtEnd() const; // nothing left in the last segment
    char Peek() const;  // the next character; 0 at the end of a segment
    bool Skip(char c);  // consumes c when it comes next
    void Expect(char c, const char* what);
    void ExpectSpace() { Expect(' ', "a space"); }

    // A run up to a space, parenthesis, quote, brace or control character; a "[" takes in
    // everything up to its "]" (fetch item names, response codes). Throws when empty.
    std::string Word(const char* what);
    std::uint32_t Number(const char* what); // 0 to 4294967295
    std::uint64_t Number64(const char* what);
    // A quoted string, a literal, or NIL (nullopt).
    std::optional<std::string> NString(const char* what);
    // The same as a view: into the response for a literal (no copy), into the reader for a
    // quoted string; valid while both live.
    std::optional<std::string_view> NStringView(const char* what);
    // An atom, a quoted string or a literal.
    std::string AString(const char* what);
    // A parenthesised list of words (flags, attributes); NIL gives an empty list.
    std::vector<std::string> WordList(const char* what);
    // Skips one value of any form: word, string, literal, or nested list.
    void SkipValue();
    // The rest of the current segment (response text).
    std::string Rest();

private:
    const ImapResponse& response_;
    std::list<std::string> quoted_; // the unescaped quoted strings NStringView gave
    std::size_t segment_ = 0;
    std::size_t at_ = 0;

    const std::string& Current() const { return response_.segments[segment_]; }
    [[noreturn]] void Fail(const char* what) const;
    std::string Quoted(const char* what);
    const std::string& Literal(const char* what);
    void SkipValueAt(int depth);
};
