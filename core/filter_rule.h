// The rule that judges one message by its header summary and the three trusted lists, and
// the report line each verdict gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/trusted_list.h"
#include "mail/header_summary.h"
#include "text/one_line.h"

// True at the first entry of the list that occurs in text; false for an empty text or list.
bool IsStampAuthorized(const TrustedList& stampList, std::string_view subjectText);
bool IsTrustedSender(const TrustedList& senderList, std::string_view fromTextLower);
bool IsTrustedMailingList(const TrustedList& mailingList, std::string_view listTextLower);

// One reading authorizes: stamp in the subject, else trusted sender in the lower-cased (A to
// Z) from text, else trusted mailing list in the lower-cased list text.
bool IsAuthorized(const HeaderReading& reading, const TrustedList& stampList,
                  const TrustedList& senderList, const TrustedList& mailingList);

// The verdict on one message: authorized when either reading (literal or decoded)
// authorizes it, by the same lists in the same order. Pure.
bool Judge(const HeaderSummary& summary, const TrustedList& stampList,
           const TrustedList& senderList, const TrustedList& mailingList);

// The verdict a report line shows; the words are "*Accept* [", "*Reject* [", "*Delete* [",
// "*Kept* [", for deletions whose QUIT went unanswered "*Delete unconfirmed* [", and for a
// message moved into the reject folder (IMAP) "*Moved* [".
enum class Verdict { Accept, Reject, Delete, Kept, DeleteUnconfirmed, Moved };

struct ReportEntry {
    Verdict verdict = Verdict::Accept;
    std::string fromText;    // for display: decoded, unfolded, one line
    std::string subjectText; // likewise
    std::int64_t size = 0;
    std::string copyFile; // the kept copy's file name (in deleted/new), when one was made
    std::string reason;   // why a message was kept that would have been deleted
};

// The entry for a message: the decoded reading's From and Subject as display texts.
ReportEntry MakeReportEntry(Verdict verdict, const HeaderSummary& summary);

// The verdict's word as the report opens with it: "*Accept*", "*Delete unconfirmed*", ...
const char* VerdictWord(Verdict verdict);

// VerdictWord + " [" + fromText + "] [" + subjectText + "]", and for a kept or unconfirmed
// message with a reason, " (" + reason + ")"
std::string ReportLine(const ReportEntry& entry);
