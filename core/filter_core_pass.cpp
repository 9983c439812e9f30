// The filter pass seen from the window: the snapshot it starts from and how its result is
// shown.
#include <cstddef>
#include <exception>
#include <iterator>
#include <string>
#include <utility>

#include "core/filter_core.h"
#include "core/localized_text.h"

namespace {

// What the status tooltip shows for a pass: the server's reply or the system's reason, else
// the error; empty after a pass that went well.
std::string FailureOf(const PassResult& result) {
    return !result.failureReason.empty() ? result.failureReason : result.errorText;
}

} // namespace

std::string FilterCore::IncompleteListsReason() const {
    std::string reason;
    for (ListName list : {ListName::Stamps, ListName::Senders, ListName::MailingLists}) {
        if (LoadFailed(list)) {
            const std::string& path = PathFor(list);
            reason += (reason.empty() ? "" : "; ") + path.substr(path.rfind('/') + 1) +
                      " was not loaded (" + LoadFailure(list) + ")";
        }
    }
    return reason.empty() ? reason : reason + ": nothing is deleted until every list has loaded";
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
            throw ConfigError(e.what());
        }
    }
    PassInput input;
    input.account.server = user_.mailServer;
    input.account.security = config_.security;
    input.account.tlsFingerprint = config_.tlsFingerprint;
    input.account.userId = user_.userId;
    input.account.password = user_.password;
    input.account.signIn = config_.signIn;
    input.stamps = stamps_;
    input.senders = senders_;
    input.mailingLists = mailingLists_;
    // Deleting only in exactly Normal mode keeps the pass in step with the window, which
    // shows every mode but 0 as "Read-only".
    input.readOnly = user_.operationMode != 0;
    if (!input.readOnly) {
        input.incompleteListsReason = IncompleteListsReason();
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
    return input;
}

void FilterCore::ShowProgress(std::size_t done, std::size_t total) {
    status_ = Status::Filtering;
    progress_ = std::make_pair(done, total);
}

void FilterCore::ApplyPassResult(PassResult&& result, bool autoFilterOn) {
    progress_.reset();
    if (!result.sessionOpened) {
        // No session: counts, time and report stay as they were, and nothing is purged. An
        // error raised before the session opened leaves the status as it was.
        if (result.outcome != PassOutcome::Failed) {
            status_ = Status::NotConnected;
        }
        failureReason_ = FailureOf(result);
        return;
    }
    if (result.readOnly) {
        report_.clear();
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
    if (result.outcome == PassOutcome::NotConnected) {
        status_ = Status::NotConnected; // a later login of the pass was refused
    } else {
        status_ = autoFilterOn ? Status::FinishedWaiting : Status::Disconnected;
    }
    // A pass that filtered can still carry an error (its log could not be written).
    failureReason_ = FailureOf(result);
    if (result.outcome == PassOutcome::DeletionsWithheld) {
        // Not an ordinary finish: the reason is what the user has to see.
        status_ = Status::NotConnected;
        failureReason_ = "Deletions were not made: " + result.withheldReason;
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

void FilterCore::RunPass(MailboxSession& session, bool autoFilterOn) {
    const PassInput input = PreparePass();
    PassResult result = RunFilterPass(input, session, {});
    // Taken before the result is moved into the window's state.
    const std::string errorText = result.errorText;
    ApplyPassResult(std::move(result), autoFilterOn);
    if (!errorText.empty()) {
        throw PassError(errorText);
    }
}
