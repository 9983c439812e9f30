// What the header of one message says, read twice from the lines of its TOP reply:
//  - literally, by the line rules the filter has always used (fixed offsets, names in one
//    letter case, To/Cc/Sender continuation lines, the address state carried from one
//    message to the next, the body line included);
//  - as mail programs read it: the header ends at the first empty line, folded lines are
//    unfolded, names match in any letter case, values are taken whole and encoded words
//    (RFC 2047) are decoded to UTF-8.
// Pure: no socket, no state beyond the builder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mail/encoded_words.h"

// One reading of a header: the three texts the filter rule looks at.
struct HeaderReading {
    std::string fromText;    // From and Reply-To values
    std::string listText;    // To, Cc and Sender values
    std::string subjectText; // the Subject value(s)
    bool operator==(const HeaderReading&) const = default;
};

// One message as the session saw it. Texts are trimmed (codes 0 to 32 at both ends). The
// literal subject is "<no subject>" when it was empty before trimming, the decoded one when
// the header has no Subject text at all. Control characters are kept; showing them is the
// report's business.
struct HeaderSummary {
    std::int32_t number = 0;    // as the listing line gave it
    std::int64_t size = 0;      // octets, from the listing
    std::string uniqueId;       // from UIDL; empty when the server gave none
    bool headerWhole = false;   // TOP was answered +OK and read up to its "." line
    bool refused = false;       // TOP was answered -ERR although the listing names the message
    std::string notWholeReason; // why the header was not read whole, when known
    // A fingerprint of the header lines as received (those before the first empty line):
    // equal fingerprints, equal octets. Empty when the header was not read whole.
    std::string headerDigest;
    HeaderReading literal;
    HeaderReading decoded; // the mail programs' reading; display texts come from here
};

// Fed the lines of one TOP reply (as received, line end removed, before the final "."),
// builds both readings. A TOP that was refused gives RefusedHeaderReading instead.
// Memory stays a small multiple of the lines added: only the field being unfolded is held,
// and only when it is one the filter reads.
class HeaderSummaryBuilder {
public:
    // inAddressHeader is the literal rules' address state; the caller keeps it between
    // messages of one fetch, as the rules always have.
    explicit HeaderSummaryBuilder(bool& inAddressHeader);

    // Takes the next line into both readings. Raises nothing but std::bad_alloc; after
    // that the builder holds the lines before this one (the literal texts may hold part).
    void AddLine(std::string_view line);

    // The two readings of the lines added so far (trimmed, "<no subject>" applied); a last
    // field that no empty line ended counts. Raise nothing but std::bad_alloc.
    HeaderReading Literal() const;
    HeaderReading Decoded() const;
    // The same readings without copying: the builder's texts are moved out, and it is spent
    // (another line starts a reading afresh).
    HeaderReading TakeLiteral();
    HeaderReading TakeDecoded();

private:
    enum class Field { None, From, List, Subject };

    bool& inAddressHeader_;
    // literal reading, untrimmed
    std::string literalFrom_, literalList_, literalSubject_;
    // mail reading: only the field being unfolded is held, and only when the filter reads it
    bool headerEnded_ = false;
    Field currentField_ = Field::None;
    std::string currentValue_; // unfolded, after the colon
    std::string decodedFrom_, decodedList_, decodedSubject_;

    void AddLiteralLine(std::string_view line);
    void AddMailLine(std::string_view line);
    void FinishField();
    static std::string& DecodedTextOf(Field field, std::string& from, std::string& list,
                                      std::string& subject);
};

// The readings of a message whose TOP was refused: no From or list text, the subject is
// the message number (as the report has always shown it).
HeaderReading RefusedHeaderReading(std::int32_t number);
