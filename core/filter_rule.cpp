// The verdict on one message: a pure function of its header summary and the three lists.
#include "core/filter_rule.h"

#include "core/text_file.h"

namespace {

// Whether an entry occurs in text; the scan stops at the first one, in list order.
bool AnyEntryOccursIn(const TrustedList& list, std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const std::string& entry : list.Entries()) {
        if (text.find(entry) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsStampAuthorized(const TrustedList& stampList, std::string_view subjectText) {
    return AnyEntryOccursIn(stampList, subjectText);
}

bool IsTrustedSender(const TrustedList& senderList, std::string_view fromTextLower) {
    return AnyEntryOccursIn(senderList, fromTextLower);
}

bool IsTrustedMailingList(const TrustedList& mailingList, std::string_view listTextLower) {
    return AnyEntryOccursIn(mailingList, listTextLower);
}

bool IsAuthorized(const HeaderReading& reading, const TrustedList& stampList,
                  const TrustedList& senderList, const TrustedList& mailingList) {
    return IsStampAuthorized(stampList, reading.subjectText) ||
           IsTrustedSender(senderList, LowerAZ(reading.fromText)) ||
           IsTrustedMailingList(mailingList, LowerAZ(reading.listText));
}

bool Judge(const HeaderSummary& summary, const TrustedList& stampList,
           const TrustedList& senderList, const TrustedList& mailingList) {
    // Either reading authorizes by any of its three texts, so the short texts are looked at
    // before the long list texts, and a text both readings share is looked at once. Case is
    // folded into one buffer for the whole message.
    const HeaderReading& literal = summary.literal;
    const HeaderReading& decoded = summary.decoded;
    if (IsStampAuthorized(stampList, literal.subjectText) ||
        (decoded.subjectText != literal.subjectText &&
         IsStampAuthorized(stampList, decoded.subjectText))) {
        return true;
    }
    std::string lowered;
    const auto lower = [&lowered](const std::string& text) -> std::string_view {
        lowered.assign(text);
        for (char& c : lowered) {
            c = LowerAZ(c);
        }
        return lowered;
    };
    if (IsTrustedSender(senderList, lower(literal.fromText)) ||
        (decoded.fromText != literal.fromText &&
         IsTrustedSender(senderList, lower(decoded.fromText)))) {
        return true;
    }
    return IsTrustedMailingList(mailingList, lower(literal.listText)) ||
           (decoded.listText != literal.listText &&
            IsTrustedMailingList(mailingList, lower(decoded.listText)));
}

ReportEntry MakeReportEntry(Verdict verdict, const HeaderSummary& summary) {
    ReportEntry entry;
    entry.verdict = verdict;
    entry.fromText = DisplayText(summary.decoded.fromText);
    entry.subjectText = DisplayText(summary.decoded.subjectText);
    entry.size = summary.size;
    return entry;
}

const char* VerdictWord(Verdict verdict) {
    switch (verdict) {
    case Verdict::Accept:
        return "*Accept*";
    case Verdict::Reject:
        return "*Reject*";
    case Verdict::Delete:
        return "*Delete*";
    case Verdict::Kept:
        return "*Kept*";
    case Verdict::DeleteUnconfirmed:
        return "*Delete unconfirmed*";
    case Verdict::Moved:
        return "*Moved*";
    }
    return "";
}

std::string ReportLine(const ReportEntry& entry) {
    std::string line = std::string(VerdictWord(entry.verdict)) + " [" + entry.fromText + "] [" +
                       entry.subjectText + "]";
    // Mail that stayed on the server, or may have, says why on its own line.
    if (!entry.reason.empty() &&
        (entry.verdict == Verdict::Kept || entry.verdict == Verdict::DeleteUnconfirmed)) {
        line += " (" + DisplayText(entry.reason) + ")";
    }
    return line;
}
