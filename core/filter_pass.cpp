// The filter pass as a job. Every message is judged before anything is acted on, so a
// fault while deleting never changes a verdict; the DeletionGate alone says when a DELE
// may go out and what the QUIT committed.
#include "core/filter_pass.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/deleted_mail_store.h"
#include "core/deletion_gate.h"
#include "core/localized_text.h"
#include "core/pass_log.h"
#include "mail/mail_errors.h"

namespace {

// RETR and DELE go to the session in windows this large, so a pipelining server gets them
// in batches while a copy is always on disk before its DELE. Each window costs a round trip
// for its RETRs, one for its DELEs and one batch of syncs; its copies wait on disk (closed
// files), not in memory. No larger than a POP3 session's window, so its RETRs go out at once.
constexpr std::size_t WindowSize = 1024;

// One message the act phase wants to delete.
struct Candidate {
    std::size_t entry = 0;   // index into the report
    std::size_t message = 0; // index into the judged listing (the gate's name for it)
    std::int32_t number = 0;
    std::int64_t size = 0;
    std::string uniqueId;
    bool keptForItself = false; // no usable copy of it could be made
    bool done = false;          // its fate is known, or it was handed to the gate
};

void Fail(PassResult& result, const std::exception& error) {
    result.outcome = PassOutcome::Failed;
    result.errorText = error.what();
    result.errorTexts = {TextOf(error)};
    if (const auto* certificate = dynamic_cast<const CertificateError*>(&error)) {
        result.untrustedFingerprint = certificate->Fingerprint();
        result.certificateServer = certificate->Server();
        result.pinnedFingerprint = certificate->Pinned();
    }
}

void AddError(PassResult& result, const UserText& text) {
    const std::string english = text.English();
    result.errorText += result.errorText.empty() ? english : "\n" + english;
    result.errorTexts.push_back(text);
}

void MarkKept(ReportEntry& entry, const std::string& reason) {
    entry.verdict = Verdict::Kept;
    if (entry.reason.empty()) {
        entry.reason = reason;
    }
}

// A header kept without its body says so in a first line, which ends as the server's own
// lines do, so the copy keeps one style.
std::string WithBodyNote(std::string header, std::int64_t size) {
    const std::size_t lf = header.find('\n');
    const bool crLf = lf == std::string::npos || (lf > 0 && header[lf - 1] == '\r');
    header.insert(0, "X-Sealgate-Note: body not kept (" + std::to_string(size) + " octets)" +
                         (crLf ? "\r\n" : "\n"));
    return header;
}

class ActPhase {
public:
    ActPhase(const PassInput& input, MailboxSession& session, DeletionGate& gate,
             PassResult& result, std::chrono::system_clock::time_point now,
             const PhaseFunction& step)
        : input_(input), session_(session), result_(result), now_(now), gate_(gate),
          store_(input.dataDir + "deleted/"), step_(step) {}

    void Add(std::size_t entry, std::size_t message, const HeaderSummary& summary) {
        candidates_.push_back(
            {entry, message, summary.number, summary.size, summary.uniqueId, false, false});
    }

    // Copies and deletes the candidates, then QUIT. Returns why deletions did not go out
    // (empty when every one the gate let through was committed or left unconfirmed).
    // Throws MailError with the gate abandoned, every uncommitted deletion shown as kept and
    // its copy removed.
    std::string Run() {
        try {
            DeleteAll();
            step_(PassPhase::Finishing, 0, 0);
            gate_.Finish();
        } catch (...) {
            gate_.Abandon();
            Settle("the pass ended with an error before the deletion was committed");
            throw;
        }
        return Settle("");
    }

private:
    const PassInput& input_;
    MailboxSession& session_;
    PassResult& result_;
    std::chrono::system_clock::time_point now_;
    DeletionGate& gate_;
    DeletedMailStore store_;
    const PhaseFunction& step_;
    std::vector<Candidate> candidates_;
    std::size_t copiesMade_ = 0; // of candidates_.size(), for the progress text
    std::size_t deletesSent_ = 0;

    ReportEntry& EntryOf(const Candidate& c) { return result_.report[c.entry]; }
    bool CopiesOn() const { return input_.keepDeleted.days > 0; }
    // Why a message stays whose fetch before its deletion failed: without copies that
    // fetch only checks its header.
    std::string NotFetched() const {
        return CopiesOn() ? "the copy could not be made: "
                          : "its header could not be checked again: ";
    }

    // The key that finds a message's copy again in a later pass: the account and the
    // server's unique id (none without one).
    std::string CopyKey(const Candidate& c) const {
        if (c.uniqueId.empty()) {
            return {};
        }
        return input_.account.server + '\0' + input_.account.userId + '\0' + c.uniqueId;
    }

    // Whether c still needs a fetch before its deletion can be asked for.
    bool NeedsFetch(const Candidate& c) const {
        return !gate_.HeaderConfirmed(c.message) || (CopiesOn() && !gate_.CopyIsKept(c.message));
    }

    // How far window has come: one step for each header confirmed, one for each fate known.
    std::size_t Progress(const std::vector<Candidate*>& window) const {
        std::size_t steps = 0;
        for (const Candidate* c : window) {
            steps += (c->done ? 1 : 0) + (gate_.HeaderConfirmed(c->message) ? 1 : 0);
        }
        return steps;
    }

    void KeepRest(const std::vector<Candidate*>& todo, const std::string& reason) {
        for (Candidate* c : todo) {
            if (!c->done) {
                MarkKept(EntryOf(*c), reason);
                c->done = true;
            }
        }
    }

    void DeleteAll() {
        std::vector<Candidate*> todo;
        for (Candidate& c : candidates_) {
            todo.push_back(&c);
        }
        std::size_t first = 0;
        while (first < todo.size()) {
            if (!gate_.Ready()) {
                KeepRest({todo.begin() + static_cast<std::ptrdiff_t>(first), todo.end()},
                         gate_.ClosedReason());
                return;
            }
            std::vector<Candidate*> window;
            for (std::size_t i = first; i < todo.size() && window.size() < WindowSize; ++i) {
                if (!todo[i]->done) {
                    window.push_back(todo[i]);
                }
            }
            if (window.empty()) {
                break;
            }
            const std::size_t before = Progress(window);
            FetchWindow(window);
            if (gate_.Closed()) {
                KeepRest({todo.begin() + static_cast<std::ptrdiff_t>(first), todo.end()},
                         gate_.ClosedReason());
                return;
            }
            if (session_.Connected()) {
                DeleteWindow(window);
            }
            if (Progress(window) == before) {
                // A session that lost every reply of a window would otherwise log in again
                // for ever.
                MarkKept(EntryOf(*window.front()), NotFetched() + "no reply");
                window.front()->done = true;
            }
            while (first < todo.size() && todo[first]->done) {
                ++first;
            }
        }
    }

    // What one window asks the server for: a request for each message whose header is not
    // confirmed or whose copy is not kept yet, and the copy an earlier pass left for it.
    struct FetchPlan {
        std::vector<RetrieveRequest> requests;
        std::vector<Candidate*> asked;
        std::vector<std::string> found; // empty where no earlier copy was found
    };

    // The whole message for a copy, or its header alone where that suffices: to confirm it
    // when copies are off, when a copy from an earlier pass is found, or when it is too
    // large to keep.
    FetchPlan PlanFetches(const std::vector<Candidate*>& window) {
        FetchPlan plan;
        for (Candidate* c : window) {
            if (!NeedsFetch(*c)) {
                continue;
            }
            std::string earlier = CopiesOn() ? store_.FindCopy(CopyKey(*c)) : std::string();
            const bool headerOnly =
                !CopiesOn() || !earlier.empty() ||
                c->size > static_cast<std::int64_t>(input_.keepDeleted.maxKb) * 1024;
            plan.requests.push_back({c->number, headerOnly});
            plan.asked.push_back(c);
            plan.found.push_back(std::move(earlier));
        }
        return plan;
    }

    void ShowFetchStep() {
        if (CopiesOn()) {
            step_(PassPhase::KeepingCopies, std::min(copiesMade_, candidates_.size()),
                  candidates_.size());
        } else {
            // Confirming the headers is part of deleting them.
            step_(session_.ActionMoves() ? PassPhase::Moving : PassPhase::Deleting,
                  std::min(deletesSent_, candidates_.size()), candidates_.size());
        }
    }

    // Puts the staged copies on disk together; a message whose copy fails is kept.
    void CommitStaged(std::vector<Candidate*>& staged) {
        const std::vector<DeletedMailStore::Committed> done = store_.Commit();
        for (std::size_t i = 0; i < done.size() && i < staged.size(); ++i) {
            if (done[i].error) {
                KeepForItself(*staged[i],
                              std::string("the copy could not be made: ") + done[i].error->what());
            } else {
                EntryOf(*staged[i]).copyFile = done[i].name;
                gate_.CopyKept(staged[i]->message);
            }
        }
        staged.clear();
    }

    void KeepForItself(Candidate& c, const std::string& reason) {
        MarkKept(EntryOf(c), reason);
        c.done = true;
        c.keptForItself = true;
    }

    // One message as it arrived: the gate checks it against its judged header; with copies
    // on, it then has the copy an earlier pass left, or its own is staged.
    void TakeFetched(Candidate& c, const RetrieveRequest& request, const std::string& earlier,
                     RetrievedMessage& message, std::vector<Candidate*>& staged) {
        std::string why;
        const DeletionGate::Fetch check = gate_.Fetched(c.message, request, message, why);
        if (check == DeletionGate::Fetch::OutOfStep) {
            MarkKept(EntryOf(c), why);
            c.done = true;
            return;
        }
        if (check == DeletionGate::Fetch::Unusable) {
            KeepForItself(c, NotFetched() + why);
            return;
        }
        if (!CopiesOn()) {
            return;
        }
        step_(PassPhase::KeepingCopies, std::min(++copiesMade_, candidates_.size()),
              candidates_.size());
        if (!earlier.empty()) {
            EntryOf(c).copyFile = earlier;
            gate_.CopyKept(c.message);
            return;
        }
        const std::string content = request.headerOnly
                                        ? WithBodyNote(std::move(message.content), c.size)
                                        : std::move(message.content);
        try {
            store_.Stage(content, now_, CopyKey(c));
            staged.push_back(&c);
        } catch (const std::exception& error) {
            KeepForItself(c, std::string("the copy could not be made: ") + error.what());
        }
    }

    // Fetches what the window's messages need (PlanFetches). Copies are staged as their
    // replies come and put on disk together after the window, each before any DELE of the
    // window can go out.
    void FetchWindow(const std::vector<Candidate*>& window) {
        FetchPlan plan = PlanFetches(window);
        if (plan.requests.empty()) {
            return;
        }
        std::size_t next = 0;
        bool failed = false;
        std::vector<Candidate*> staged;
        ShowFetchStep();
        try {
            session_.Retrieve(plan.requests, [&](RetrievedMessage&& message) {
                if (next >= plan.asked.size() || gate_.Closed()) {
                    ++next;
                    return;
                }
                const std::size_t at = next++;
                if (failed && !session_.Connected()) {
                    return; // tried again after the next login
                }
                failed = failed || !message.complete;
                TakeFetched(*plan.asked[at], plan.requests[at], plan.found[at], message, staged);
            });
        } catch (...) {
            CommitStaged(staged); // what arrived whole is kept all the same, until Settle decides
            throw;
        }
        CommitStaged(staged);
        if (next < plan.asked.size() && !failed && session_.Connected() && !gate_.Closed()) {
            // A session that answers fewer messages than asked is not to be trusted with DELE.
            MarkKept(EntryOf(*plan.asked[next]), NotFetched() + "no reply");
            plan.asked[next]->done = true;
        }
    }

    void DeleteWindow(const std::vector<Candidate*>& window) {
        std::vector<Candidate*> ready;
        std::vector<std::size_t> messages;
        for (Candidate* c : window) {
            if (!c->done && !NeedsFetch(*c)) {
                ready.push_back(c);
                messages.push_back(c->message);
            }
        }
        if (messages.empty()) {
            return;
        }
        const PassPhase deleting = session_.ActionMoves() ? PassPhase::Moving : PassPhase::Deleting;
        step_(deleting, std::min(deletesSent_, candidates_.size()), candidates_.size());
        gate_.Delete(messages);
        // Messages asked again after a new login count once.
        deletesSent_ += messages.size();
        step_(deleting, std::min(deletesSent_, candidates_.size()), candidates_.size());
        for (Candidate* c : ready) {
            switch (gate_.StateOf(c->message)) {
            case DeletionGate::State::Pending:
                c->done = true;
                break;
            case DeletionGate::State::Refused:
            case DeletionGate::State::Withheld:
                MarkKept(EntryOf(*c), gate_.ReasonOf(c->message));
                c->done = true;
                break;
            default:
                break; // asked again after the next login
            }
        }
    }

    // Turns what the gate knows into verdicts and counts; a copy of a message that stayed
    // on the server goes, so the next pass does not find a second one. Returns why
    // deletions the pass wanted did not go out, or empty.
    std::string Settle(const std::string& abandonedReason) {
        std::string withheld;
        for (Candidate& c : candidates_) {
            ReportEntry& entry = EntryOf(c);
            const DeletionGate::State state = gate_.StateOf(c.message);
            switch (state) {
            case DeletionGate::State::Committed:
                entry.verdict = session_.ActionMoves() ? Verdict::Moved : Verdict::Delete;
                entry.reason.clear();
                ++result_.deletedCount;
                continue;
            case DeletionGate::State::Unconfirmed:
                entry.verdict = Verdict::DeleteUnconfirmed;
                entry.reason = gate_.ReasonOf(c.message);
                ++result_.unconfirmedCount;
                continue; // it may be gone: its copy stays
            case DeletionGate::State::Lost:
                MarkKept(entry,
                         abandonedReason.empty() ? gate_.ReasonOf(c.message) : abandonedReason);
                break;
            case DeletionGate::State::Refused:
                MarkKept(entry, gate_.ReasonOf(c.message));
                break;
            default:
                MarkKept(entry, abandonedReason.empty() ? "not deleted" : abandonedReason);
                break;
            }
            // Kept for its own sake (no copy could be made) is an ordinary outcome; kept
            // because the session failed the pass is not.
            const bool sessionFault = state == DeletionGate::State::Lost ||
                                      state == DeletionGate::State::Refused ||
                                      (gate_.Closed() && !c.keptForItself);
            if (sessionFault && withheld.empty()) {
                withheld = gate_.Closed() ? gate_.ClosedReason() : entry.reason;
            }
            if (sessionFault) {
                ++result_.withheldCount;
            }
            if (!entry.copyFile.empty() && store_.Remove(entry.copyFile)) {
                entry.copyFile.clear();
            }
        }
        return withheld;
    }
};

std::string ModeText(const PassInput& input) {
    if (input.readOnly) {
        return "Read-only";
    }
    return input.incompleteListsReason.empty() ? "Normal" : "Normal-lists-incomplete";
}

// One judged message as the log shows it: its report entry, or (an authorized message of a
// Normal pass, which the report leaves out) an entry of its own.
struct LogSlot {
    std::size_t reportIndex = 0;
    bool inReport = true;
    ReportEntry accepted;
};

bool AnyRefused(const std::vector<HeaderSummary>& summaries) {
    return std::any_of(summaries.begin(), summaries.end(),
                       [](const HeaderSummary& s) { return s.refused; });
}

void JudgeAndAct(const PassInput& input, MailboxSession& session, const ProgressFunction& progress,
                 const PhaseFunction& step, PassResult& result,
                 std::chrono::system_clock::time_point now, std::vector<LogSlot>& logSlots) {
    step(PassPhase::Connecting, 0, 0);
    if (!session.Open()) {
        result.outcome = PassOutcome::NotConnected;
        result.failureReason = session.FailureReason();
        result.failureText = session.FailureText();
        session.Abandon();
        return;
    }
    result.sessionOpened = true;
    result.note = session.Note();
    step(PassPhase::Connected, 0, 0);
    const ActionRules rules = ActionRulesFor(input);
    const bool actionsPossible = DeletionGate::ActionsPossible(rules);
    // Each message is judged as its summary is made, while the server answers the next ones.
    std::vector<bool> rejected;
    const MailboxSession::SummaryJudge judge = [&](std::size_t i, HeaderSummary& summary) {
        if (i >= rejected.size()) {
            rejected.resize(i + 1, false);
        }
        rejected[i] = !Judge(summary, input.stamps, input.senders, input.mailingLists);
        // From here on only the decoded From and Subject are shown; the rest can go (swapped
        // out: an assignment would keep the buffers).
        std::string().swap(summary.literal.fromText);
        std::string().swap(summary.literal.listText);
        std::string().swap(summary.literal.subjectText);
        std::string().swap(summary.decoded.listText);
        return rejected[i] && actionsPossible;
    };
    auto fetch = [&] {
        rejected.assign(session.Listing().size(), false);
        std::vector<HeaderSummary> fetched = session.FetchAndJudgeHeaders(progress, judge);
        rejected.resize(fetched.size(), false);
        return fetched;
    };
    std::vector<HeaderSummary> summaries = fetch();
    if (actionsPossible && AnyRefused(summaries)) {
        // A refusal for a message the listing names may be a reply that belongs to another
        // command: nothing read in this session is trusted, it is judged afresh.
        session.Abandon();
        step(PassPhase::Connecting, 0, 0);
        if (!session.Open()) {
            result.outcome = PassOutcome::DeletionsWithheld;
            result.failureReason = session.FailureReason();
            result.failureText = session.FailureText();
            result.withheldText = UserText("CoreErrors", "could not log in again after the server "
                                                         "refused a header: %1")
                                      .Arg(session.FailureText());
            result.withheldReason = result.withheldText.English();
            session.Abandon();
            return;
        }
        step(PassPhase::Connected, 0, 0);
        summaries = fetch();
    }
    result.messageCount = summaries.size();

    std::vector<std::int32_t> rejectedNumbers;
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        if (rejected[i]) {
            rejectedNumbers.push_back(summaries[i].number);
        }
    }
    session.NoteRejected(rejectedNumbers);
    DeletionGate gate(session, rules);
    gate.Judged(summaries, rejected);
    if (!gate.ActionsAllowed()) {
        result.readOnly = true;
        result.report.reserve(summaries.size());
        logSlots.reserve(summaries.size());
        for (std::size_t i = 0; i < summaries.size(); ++i) {
            result.report.push_back(
                MakeReportEntry(rejected[i] ? Verdict::Reject : Verdict::Accept, summaries[i]));
            logSlots.push_back({result.report.size() - 1, true, {}});
        }
        if (!input.incompleteListsReason.empty() && !input.readOnly) {
            AddError(result, input.incompleteListsText.Empty()
                                 ? UserText(input.incompleteListsReason)
                                 : input.incompleteListsText);
        }
        step(PassPhase::Finishing, 0, 0);
        session.Quit();
        result.outcome = PassOutcome::Filtered;
        return;
    }

    ActPhase act(input, session, gate, result, now, step);
    logSlots.reserve(summaries.size());
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        if (!rejected[i]) {
            logSlots.push_back({0, false, MakeReportEntry(Verdict::Accept, summaries[i])});
            continue;
        }
        result.report.push_back(MakeReportEntry(Verdict::Kept, summaries[i]));
        logSlots.push_back({result.report.size() - 1, true, {}});
        const std::string whyNot = gate.WhyNot(i);
        if (!whyNot.empty()) {
            result.report.back().reason = whyNot;
            continue;
        }
        act.Add(result.report.size() - 1, i, summaries[i]);
    }
    const std::string withheld = act.Run();
    result.outcome = withheld.empty() ? PassOutcome::Filtered : PassOutcome::DeletionsWithheld;
    result.withheldReason = withheld;
    result.withheldText = withheld;
}

} // namespace

std::string ShownErrorText(const PassResult& result) {
    return result.errorTexts.empty() ? result.errorText
                                     : UserText::Lines(result.errorTexts).Shown();
}

std::string ShownFailureReason(const PassResult& result) {
    return result.failureText.Empty() ? result.failureReason : result.failureText.Shown();
}

std::string ShownWithheldReason(const PassResult& result) {
    return result.withheldText.Empty() ? result.withheldReason : result.withheldText.Shown();
}

ActionRules ActionRulesFor(const PassInput& input) {
    ActionRules rules;
    rules.normalMode = !input.readOnly;
    rules.listsIncomplete = input.incompleteListsReason;
    rules.copiesRequired = input.keepDeleted.days > 0;
    return rules;
}

PassResult RunFilterPass(const PassInput& input, MailboxSession& session,
                         const ProgressFunction& progress, const PhaseFunction& phase) {
    PassResult result;
    std::vector<LogSlot> logSlots;
    const auto now = input.now == std::chrono::system_clock::time_point{}
                         ? std::chrono::system_clock::now()
                         : input.now;
    try {
        const PhaseFunction step = [&phase](PassPhase at, std::size_t done, std::size_t total) {
            if (phase) {
                phase(at, done, total);
            }
        };
        const ProgressFunction filtering = [&](std::size_t done, std::size_t total) {
            if (progress) {
                progress(done, total);
            }
            step(PassPhase::Filtering, done, total);
        };
        JudgeAndAct(input, session, filtering, step, result, now, logSlots);
    } catch (const std::exception& error) {
        try {
            session.Abandon();
        } catch (...) {
            // Dropping the connection is all that is left to do.
        }
        Fail(result, error);
    } catch (...) {
        try {
            session.Abandon();
        } catch (...) {
            // As above.
        }
        result.outcome = PassOutcome::Failed;
        AddError(result, UserText("CoreErrors", "The filter pass ended with an unexpected error."));
    }
    for (const ReportEntry& entry : result.report) {
        result.keptCount += entry.verdict == Verdict::Kept ? 1 : 0;
    }

    try {
        if (input.keepDeleted.days > 0) {
            const DeletedMailStore::Purged purged =
                DeletedMailStore(input.dataDir + "deleted/")
                    .PurgeOlderThan(input.keepDeleted.days, now);
            if (!purged.warning.empty()) {
                AddError(result, purged.warning);
            }
        }
    } catch (const std::exception& error) {
        AddError(result,
                 UserText("CoreErrors", "Old copies of deleted mail could not be removed: %1")
                     .Arg(TextOf(error)));
    }
    try {
        PassLogRecord record;
        record.time = now;
        // An IMAP account filters one folder of the server: the log names it.
        record.server = input.protocol == MailProtocol::Imap
                            ? input.account.server + "/" + input.imap.folder
                            : input.account.server;
        record.mode = ModeText(input);
        record.judged = result.messageCount;
        record.deleted = result.deletedCount;
        record.unconfirmed = result.unconfirmedCount;
        record.kept = result.keptCount;
        record.withheld = result.withheldReason;
        record.error = !result.errorText.empty() ? result.errorText : result.failureReason;
        if (!result.note.pattern.empty()) {
            record.note = FormatText(result.note.pattern, {result.note.folder});
        }
        std::vector<ReportEntry> judged;
        judged.reserve(logSlots.size());
        for (LogSlot& slot : logSlots) {
            judged.push_back(slot.inReport ? result.report[slot.reportIndex]
                                           : std::move(slot.accepted));
        }
        AppendPassLog(input.dataDir + "filter.log", PassLogLines(record, judged));
    } catch (const std::exception& error) {
        AddError(
            result,
            UserText("CoreErrors", "The filter log could not be written: %1").Arg(TextOf(error)));
    }
    return result;
}
