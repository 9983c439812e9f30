// The rule that judges one message by its header summary and the three trusted lists.
#pragma once

#include <string>
#include <string_view>

#include "core/trusted_list.h"

// The three fields of a header summary, each trimmed.
struct HeaderFields {
    std::string FromText;
    std::string ListText;
    std::string SubjectText;
};

// Splits at the first two BEL characters; missing BELs leave FromText / ListText empty.
HeaderFields SplitHeaderLine(std::string_view headerLine);

// True at the first entry of the list that occurs in text; false for an empty text or list.
bool IsStampAuthorized(const TrustedList& stampList, std::string_view subjectText);
bool IsTrustedSender(const TrustedList& senderlist, std::string_view fromTextLower);
bool IsTrustedMailingList(const TrustedList& mailinglist, std::string_view listTextLower);

// Stamp in the subject, else trusted sender in the lower-cased FromText, else trusted
// mailing list in the lower-cased ListText.
bool IsAuthorized(const HeaderFields& fields, const TrustedList& stampList,
                  const TrustedList& senderlist, const TrustedList& mailinglist);

enum class ReportKind { Accept, Reject, Delete, Kept };

// "*Accept* [" / "*Reject* [" / "*Delete* [" / "*Kept* [" + FromText + "] [" + SubjectText + "]"
std::string ReportLine(ReportKind kind, const HeaderFields& fields);
