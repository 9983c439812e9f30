// The filter pass seen from the window: the snapshot it starts from and how its result is
// shown.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <iterator>
#include <string>
#include <utility>

#include "core/filter_core.h"
#include "core/localized_text.h"

namespace {

// What the status tooltip shows for a pass, in the user's language: the server's reply or the
// system's reason, else the error; empty after a pass that went well.
std::string FailureOf(const PassResult& result) {
    return !result.failureReason.empty() ? ShownFailureReason(result) : ShownErrorText(result);
}

} // namespace

std::string FilterCore::IncompleteListsReason() const {
    return IncompleteListsText().English();
}

UserText FilterCore::IncompleteListsText() const {
    std::vector<UserText> lists;
    for (ListName list : {ListName::Stamps, ListName::Senders, ListName::MailingLists}) {
        if (LoadFailed(list)) {
            const std::string& path = PathFor(list);
            lists.push_back(UserText("CoreErrors", "%1 was not loaded (%2)")
                                .Arg(path.substr(path.rfind('/') + 1))
                                .Arg(LoadFailureText(list)));
        }
    }
    if (lists.empty()) {
        return {};
    }
    UserText joined = lists.front();
    for (std::size_t i = 1; i < lists.size(); ++i) {
        joined = UserText("CoreErrors", "%1; %2").Arg(joined).Arg(lists[i]);
    }
    return UserText("CoreErrors", "%1: nothing is deleted until every list has loaded").Arg(joined);
}

PassInput FilterCore::PreparePass() {
    if (!configLoaded_ || !configError_.empty()) {
        // Read again, so a file the user has mended takes effect at the next pass; a file
        // still unreadable stops the pass before it connects.
        try {
            LoadConfig();
        } catch (const ConfigError&) {
            throw;
        } catch (const std::exception& e) {
            throw ConfigError(TextOf(e));
        }
    }
    PassInput input;
    input.account.server = user_.mailServer;
    input.account.security = config_.security;
    input.account.tlsFingerprint = config_.tlsFingerprint;
    input.account.tlsFingerprintServer = config_.tlsFingerprintServer;
    input.account.userId = user_.userId;
    input.account.password = user_.password;
    input.account.signIn = config_.signIn;
    input.stamps = stamps_;
    input.senders = senders_;
    input.mailingLists = mailingLists_;
    // Deleting only in exactly Normal mode keeps the pass in step with the window, which
    // shows every mode but 0 as "Read-only".
    input.readOnly = user_.operationMode == OperationMode::ReadOnly;
    if (!input.readOnly) {
        input.incompleteListsText = IncompleteListsText();
        input.incompleteListsReason = input.incompleteListsText.English();
    }
    // Unique ids are only needed where the gate may let a deletion go out.
    input.account.askUniqueIds = DeletionGate::ActionsPossible(ActionRulesFor(input));
    input.keepDeleted = config_.keepDeleted;
    input.protocol = config_.protocol;
    input.imap = config_.imap;
    if (input.protocol == MailProtocol::Imap && config_.imap.reject == ImapRejectAction::Move) {
        // A moved message stays on the server, in the reject folder: no local copy needed.
        input.keepDeleted.days = 0;
    }
    input.dataDir = dataDir_;
    passOperationMode_ = user_.operationMode;
    return input;
}

void FilterCore::ShowProgress(std::size_t done, std::size_t total) {
    ShowPhase(PassPhase::Filtering, done, total);
}

void FilterCore::ShowPhase(PassPhase phase, std::size_t done, std::size_t total) {
    status_ = phase == PassPhase::Connected ? Status::Connected : Status::Filtering;
    phase_ = phase;
    progress_ = std::make_pair(done, total);
}

void FilterCore::ApplyPassResult(PassResult&& result, bool autoFilterOn) {
    progress_.reset();
    phase_ = PassPhase::Filtering;
    autoFilterOn_ = autoFilterOn;
    lastReportChange_ = ReportChange::None;
    pendingNotice_.reset();
    // Shown until the next pass: why a first pass judged nothing, or that it started over.
    passNote_.clear();
    if (result.sessionOpened && !result.note.pattern.empty()) {
        passNote_ =
            FormatText(Localized("WindowTexts", result.note.pattern.c_str()), {result.note.folder});
    }
    // The mailbox was judged, but deletions did not all go out or were not committed (a
    // refused login again among them): never an ordinary finish.
    const bool deletionsNotSent =
        result.outcome == PassOutcome::DeletionsWithheld ||
        (result.sessionOpened && result.outcome == PassOutcome::NotConnected);
    lastPassFailed_ = result.outcome != PassOutcome::Filtered || !result.errorText.empty();
    // A pass that filtered can still carry an error (its log could not be written).
    failureReason_ = FailureOf(result);
    statusReason_ = failureReason_;
    if (result.outcome == PassOutcome::DeletionsWithheld) {
        failureReason_ = FormatText(Localized("WindowTexts", "Deletions were not made: %1"),
                                    {ShownWithheldReason(result)});
        statusReason_ = ShownWithheldReason(result);
    }
    if (lastPassFailed_) {
        NoteFailure(result, deletionsNotSent);
    } else {
        notifiedFailure_.clear();
    }
    if (!result.sessionOpened) {
        // No session: counts, time and report stay as they were, and nothing is purged.
        status_ = result.outcome == PassOutcome::Failed ? Status::PassFailed : Status::NotConnected;
        return;
    }
    if (!lastPassFailed_) {
        NoteFinishedPass(result);
    }
    // The mode changed while the pass ran: its report belongs to the mode the user left.
    if (passOperationMode_ != user_.operationMode) {
        result.report.clear();
    } else if (result.readOnly) {
        report_.clear();
        lastReportChange_ = ReportChange::Replaced;
    } else {
        lastReportChange_ = ReportChange::Appended;
    }
    // Moved, not copied: a report of tens of thousands of entries is applied on the
    // user-interface thread.
    if (report_.empty()) {
        report_ = std::move(result.report);
    } else {
        report_.insert(report_.end(), std::make_move_iterator(result.report.begin()),
                       std::make_move_iterator(result.report.end()));
    }
    result.report.clear();
    deletedCount_ += result.deletedCount;
    if (deletionsNotSent) {
        // A later login of the pass was refused: the mailbox was judged, nothing deleted.
        status_ = Status::DeletionsNotSent;
    } else if (result.outcome == PassOutcome::Failed) {
        status_ = Status::PassFailed;
    } else {
        status_ = autoFilterOn ? Status::FinishedWaiting : Status::Disconnected;
    }
    if (result.outcome != PassOutcome::Filtered &&
        result.outcome != PassOutcome::DeletionsWithheld) {
        return;
    }
    const std::string time = clock_.TimeOfDayText();
    // The count is a plain variable: the extraction tool reads no expression there.
    const int messages = static_cast<int>(result.messageCount);
    const std::string emails = Localized("WindowTexts", "%n email(s)", nullptr, messages);
    if (result.unconfirmedCount > 0) {
        emailCountText_ = FormatText(
            Localized("WindowTexts", "%1, %2 deleted, %3 unconfirmed."),
            {emails, std::to_string(deletedCount_), std::to_string(result.unconfirmedCount)});
        lastPassSummary_ =
            FormatText(Localized("WindowTexts", "Last pass at %1: %2, %3 deleted, %4 unconfirmed"),
                       {time, emails, std::to_string(result.deletedCount),
                        std::to_string(result.unconfirmedCount)});
    } else {
        emailCountText_ = FormatText(Localized("WindowTexts", "%1, %2 deleted."),
                                     {emails, std::to_string(deletedCount_)});
        lastPassSummary_ = FormatText(Localized("WindowTexts", "Last pass at %1: %2, %3 deleted"),
                                      {time, emails, std::to_string(result.deletedCount)});
    }
    lastFilteredText_ = FormatText(Localized("WindowTexts", "Last Filtered at %1"), {time});
    PurgeExpiredStamps();
}

void FilterCore::NoteFailure(const PassResult& result, bool deletionsNotSent) {
    const std::string& reason = failureReason_;
    // Once per reason: a server that stays down must not notify at every interval.
    if (reason == notifiedFailure_) {
        return;
    }
    notifiedFailure_ = reason;
    std::string advice;
    if (!result.untrustedFingerprint.empty()) {
        advice = Localized("WindowTexts",
                           "Compare the certificate in the box that opened with the one your "
                           "provider publishes before you trust it.");
    } else if (deletionsNotSent) {
        advice = Localized("WindowTexts",
                           "The server refused to log in again, so no message was deleted. The "
                           "next pass tries again; if this repeats, check the password under "
                           "Tools > User Information.");
    } else if (!result.sessionOpened && result.outcome == PassOutcome::NotConnected) {
        advice =
            Localized("WindowTexts", "Check the user id, password and security under Tools > User "
                                     "Information.");
    } else if (!result.sessionOpened) {
        advice = Localized("WindowTexts",
                           "Check the server, its port and the security under Tools > User "
                           "Information, and the network.");
    } else {
        advice =
            Localized("WindowTexts", "The details are in filter.log (File > Open Filter Log).");
    }
    const std::string title = deletionsNotSent
                                  ? Localized("WindowTexts", "Sealgate: deletions not sent")
                                  : Localized("WindowTexts", "Sealgate: the filter pass failed");
    pendingNotice_ = TrayNotice{title, reason + "\n" + advice};
}

void FilterCore::NoteFinishedPass(const PassResult& result) {
    if (result.deletedCount > 0) {
        // The count is a plain variable: the extraction tool reads no expression there.
        const int deleted = result.deletedCount;
        const bool copies = config_.keepDeleted.days > 0;
        std::string text;
        if (deleted == 1) {
            text = copies
                       ? Localized("WindowTexts", "%n message deleted, copies kept in Deleted Mail",
                                   nullptr, deleted)
                       : Localized("WindowTexts", "%n message deleted", nullptr, deleted);
        } else {
            text = copies ? Localized("WindowTexts",
                                      "%n messages deleted, copies kept in Deleted Mail", nullptr,
                                      deleted)
                          : Localized("WindowTexts", "%n messages deleted", nullptr, deleted);
        }
        pendingNotice_ = TrayNotice{"Sealgate", text, true};
        return;
    }
    if (!result.readOnly) {
        return;
    }
    // Read-only tells only of rejected messages it has not told of before: the same waiting
    // mail must not notify at every interval.
    std::vector<std::string> rejected;
    for (const ReportEntry& entry : result.report) {
        if (entry.verdict == Verdict::Reject) {
            rejected.push_back(entry.fromText + '\n' + entry.subjectText + '\n' +
                               std::to_string(entry.size));
        }
    }
    std::sort(rejected.begin(), rejected.end());
    std::vector<std::string> fresh;
    std::set_difference(rejected.begin(), rejected.end(), notifiedRejects_.begin(),
                        notifiedRejects_.end(), std::back_inserter(fresh));
    notifiedRejects_ = std::move(rejected);
    if (!fresh.empty()) {
        const int count = static_cast<int>(fresh.size());
        pendingNotice_ = TrayNotice{
            "Sealgate",
            count == 1 ? Localized("WindowTexts", "%n message rejected", nullptr, count)
                       : Localized("WindowTexts", "%n messages rejected", nullptr, count),
            true};
    }
}

std::optional<TrayNotice> FilterCore::TakeTrayNotice() {
    std::optional<TrayNotice> notice = std::move(pendingNotice_);
    pendingNotice_.reset();
    return notice;
}

bool FilterCore::PassMayStart() const {
    // The status says what to do while it is not set up (Texts).
    return AccountSetUp();
}

void FilterCore::RunPass(MailboxSession& session, bool autoFilterOn) {
    const PassInput input = PreparePass();
    PassResult result = RunFilterPass(input, session, {});
    // Taken before the result is moved into the window's state.
    const bool failed = !result.errorText.empty();
    const UserText error =
        result.errorTexts.empty() ? UserText(result.errorText) : UserText::Lines(result.errorTexts);
    ApplyPassResult(std::move(result), autoFilterOn);
    if (failed) {
        throw PassError(error);
    }
}
