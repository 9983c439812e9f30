// The verdict on one message: a pure function of its header summary and the three lists.
#include "core/filter_rule.h"

#include "core/text_file.h"

namespace {

constexpr char Bel = '\a';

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

const char* ReportPrefix(ReportKind kind) {
    switch (kind) {
    case ReportKind::Accept:
        return "*Accept* [";
    case ReportKind::Reject:
        return "*Reject* [";
    case ReportKind::Delete:
        return "*Delete* [";
    case ReportKind::Kept:
        return "*Kept* [";
    }
    return "";
}

} // namespace

HeaderFields SplitHeaderLine(std::string_view headerLine) {
    HeaderFields fields;
    std::string_view rest = headerLine;
    std::size_t bel = rest.find(Bel);
    if (bel != std::string_view::npos) {
        fields.FromText = Trim(rest.substr(0, bel));
        rest.remove_prefix(bel + 1);
    }
    bel = rest.find(Bel);
    if (bel != std::string_view::npos) {
        fields.ListText = Trim(rest.substr(0, bel));
        rest.remove_prefix(bel + 1);
    }
    // Any further BEL stays part of the subject.
    fields.SubjectText = Trim(rest);
    return fields;
}

bool IsStampAuthorized(const TrustedList& stampList, std::string_view subjectText) {
    return AnyEntryOccursIn(stampList, subjectText);
}

bool IsTrustedSender(const TrustedList& senderlist, std::string_view fromTextLower) {
    return AnyEntryOccursIn(senderlist, fromTextLower);
}

bool IsTrustedMailingList(const TrustedList& mailinglist, std::string_view listTextLower) {
    return AnyEntryOccursIn(mailinglist, listTextLower);
}

bool IsAuthorized(const HeaderFields& fields, const TrustedList& stampList,
                  const TrustedList& senderlist, const TrustedList& mailinglist) {
    return IsStampAuthorized(stampList, fields.SubjectText) ||
           IsTrustedSender(senderlist, LowerAZ(fields.FromText)) ||
           IsTrustedMailingList(mailinglist, LowerAZ(fields.ListText));
}

std::string ReportLine(ReportKind kind, const HeaderFields& fields) {
    return ReportPrefix(kind) + fields.FromText + "] [" + fields.SubjectText + "]";
}
