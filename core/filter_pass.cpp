// The filter pass as a job. Every message is judged before anything is acted on, so a
// fault while deleting never changes a verdict; the DeletionGate alone says when a DELE
// may go out and what the QUIT committed.
#include "core/filter_pass.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "core/deleted_mail_store.h"
#include "core/deletion_gate.h"
#include "core/pass_log.h"
#include "mail/mail_errors.h"

namespace {

// RETR and DELE go to the session in windows this large, so a pipelining server gets them
// in batches while a copy is always on disk before its DELE.
constexpr std::size_t WindowSize = 32;

// One message the act phase wants to delete.
struct Candidate {
    std::size_t entry = 0; // index into the report
    std::int32_t number = 0;
    std::int64_t size = 0;
    bool done = false; // its fate is known, or it was handed to the gate
};

void Fail(PassResult& result, const std::exception& error) {
    result.outcome = PassOutcome::Failed;
    result.errorText = error.what();
    if (const auto* certificate = dynamic_cast<const CertificateError*>(&error)) {
        result.untrustedFingerprint = certificate->Fingerprint();
    }
}

void AddError(PassResult& result, const std::string& text) {
    result.errorText += result.errorText.empty() ? text : "\n" + text;
}

void MarkKept(ReportEntry& entry, const std::string& reason) {
    entry.verdict = Verdict::Kept;
    if (entry.reason.empty()) {
        entry.reason = reason;
    }
}

class ActPhase {
public:
    ActPhase(const PassInput& input, MailboxSession& session, PassResult& result,
             std::chrono::system_clock::time_point now)
        : input_(input), session_(session), result_(result), now_(now), gate_(session),
          store_(input.dataDir + "deleted/") {}

    void Add(std::size_t entry, const HeaderSummary& summary) {
        candidates_.push_back({entry, summary.number, summary.size, false});
    }

    // Copies and deletes the candidates, then QUIT. Throws MailError with the gate abandoned
    // and every uncommitted deletion shown as kept.
    void Run() {
        try {
            DeleteAll();
            gate_.Finish();
        } catch (...) {
            gate_.Abandon();
            Settle("the pass ended with an error before the deletion was committed");
            throw;
        }
        Settle("");
    }

private:
    const PassInput& input_;
    MailboxSession& session_;
    PassResult& result_;
    std::chrono::system_clock::time_point now_;
    DeletionGate gate_;
    DeletedMailStore store_;
    std::vector<Candidate> candidates_;

    ReportEntry& EntryOf(const Candidate& c) { return result_.report[c.entry]; }

    // How far window has come: one step for each copy made, one for each fate known.
    std::size_t Progress(const std::vector<Candidate*>& window) {
        std::size_t steps = 0;
        for (const Candidate* c : window) {
            steps += (c->done ? 1 : 0) + (EntryOf(*c).copyFile.empty() ? 0 : 1);
        }
        return steps;
    }

    void DeleteAll() {
        std::deque<Candidate*> todo;
        for (Candidate& c : candidates_) {
            todo.push_back(&c);
        }
        while (!todo.empty()) {
            if (!gate_.MayDelete()) {
                for (Candidate* c : todo) {
                    MarkKept(EntryOf(*c), gate_.ClosedReason());
                    c->done = true;
                }
                return;
            }
            std::vector<Candidate*> window(
                todo.begin(),
                todo.begin() + static_cast<std::ptrdiff_t>(std::min(WindowSize, todo.size())));
            const std::size_t before = Progress(window);
            std::vector<Candidate*> copied = CopyWindow(window);
            if (session_.Connected()) {
                DeleteWindow(copied);
            }
            if (Progress(window) == before) {
                // A session that lost every reply of a window would otherwise log in again
                // for ever.
                MarkKept(EntryOf(*window.front()), "the copy could not be made: no reply");
                window.front()->done = true;
            }
            todo.erase(std::remove_if(todo.begin(), todo.end(),
                                      [](const Candidate* c) { return c->done; }),
                       todo.end());
        }
    }

    // The window's messages whose copy is on disk (or that need none). A failed copy keeps
    // its message; after the session is gone the rest wait for the next login.
    std::vector<Candidate*> CopyWindow(const std::vector<Candidate*>& window) {
        if (input_.keepDeleted.days <= 0) {
            return window;
        }
        std::vector<RetrieveRequest> requests;
        std::vector<Candidate*> asked;
        for (Candidate* c : window) {
            if (EntryOf(*c).copyFile.empty()) {
                const bool headerOnly =
                    c->size > static_cast<std::int64_t>(input_.keepDeleted.maxKb) * 1024;
                requests.push_back({c->number, headerOnly});
                asked.push_back(c);
            }
        }
        std::size_t next = 0;
        bool failed = false;
        // Copies are staged as their replies come and put on disk together after the
        // window, each before any DELE of the window can go out.
        std::vector<Candidate*> staged;
        const auto commitStaged = [&] {
            const std::vector<DeletedMailStore::Committed> done = store_.Commit();
            for (std::size_t i = 0; i < done.size() && i < staged.size(); ++i) {
                if (done[i].error) {
                    MarkKept(EntryOf(*staged[i]),
                             std::string("the copy could not be made: ") + done[i].error->what());
                    staged[i]->done = true;
                } else {
                    EntryOf(*staged[i]).copyFile = done[i].name;
                }
            }
            staged.clear();
        };
        try {
            session_.Retrieve(requests, [&](RetrievedMessage&& message) {
                if (next >= asked.size()) {
                    return;
                }
                Candidate& c = *asked[next];
                const bool headerOnly = requests[next].headerOnly;
                ++next;
                if (failed && !session_.Connected()) {
                    return; // tried again after the next login
                }
                if (message.number != c.number || !message.complete) {
                    failed = true;
                    MarkKept(EntryOf(c),
                             "the copy could not be made: " +
                                 (message.failure.empty() ? std::string("the reply was incomplete")
                                                          : message.failure));
                    c.done = true;
                    return;
                }
                std::string content = std::move(message.content);
                if (headerOnly) {
                    content.insert(0, "X-Sealgate-Note: body not kept (" + std::to_string(c.size) +
                                          " octets)\n");
                }
                try {
                    store_.Stage(content, now_);
                    staged.push_back(&c);
                } catch (const std::exception& error) {
                    MarkKept(EntryOf(c),
                             std::string("the copy could not be made: ") + error.what());
                    c.done = true;
                }
            });
        } catch (...) {
            commitStaged(); // what arrived whole is kept all the same
            throw;
        }
        commitStaged();
        if (next < asked.size() && !failed && session_.Connected()) {
            // A session that answers fewer messages than asked is not to be trusted with DELE.
            MarkKept(EntryOf(*asked[next]), "the copy could not be made: no reply");
            asked[next]->done = true;
        }
        std::vector<Candidate*> copied;
        for (Candidate* c : window) {
            if (!c->done && !EntryOf(*c).copyFile.empty()) {
                copied.push_back(c);
            }
        }
        return copied;
    }

    void DeleteWindow(const std::vector<Candidate*>& copied) {
        std::vector<std::int32_t> numbers;
        for (const Candidate* c : copied) {
            numbers.push_back(c->number);
        }
        const std::size_t accepted = gate_.Delete(numbers);
        for (std::size_t i = 0; i < accepted; ++i) {
            copied[i]->done = true;
        }
        if (accepted < copied.size()) {
            MarkKept(EntryOf(*copied[accepted]),
                     "the server did not accept the deletion: " + gate_.RefusalReason());
            copied[accepted]->done = true;
        }
    }

    // Turns what the gate knows into verdicts and counts.
    void Settle(const std::string& abandonedReason) {
        for (Candidate& c : candidates_) {
            ReportEntry& entry = EntryOf(c);
            switch (gate_.StateOf(c.number)) {
            case DeletionGate::State::Committed:
                entry.verdict = Verdict::Delete;
                ++result_.deletedCount;
                break;
            case DeletionGate::State::Unconfirmed:
                entry.verdict = Verdict::DeleteUnconfirmed;
                entry.reason = "QUIT went out but the server did not answer it";
                ++result_.unconfirmedCount;
                break;
            case DeletionGate::State::Lost:
                MarkKept(entry, abandonedReason.empty()
                                    ? "the session ended before its deletions were committed"
                                    : abandonedReason);
                break;
            default:
                MarkKept(entry, abandonedReason.empty() ? "not deleted" : abandonedReason);
                break;
            }
        }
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

void JudgeAndAct(const PassInput& input, MailboxSession& session, const ProgressFunction& progress,
                 PassResult& result, std::chrono::system_clock::time_point now,
                 std::vector<LogSlot>& logSlots) {
    if (!session.Open()) {
        result.outcome = PassOutcome::NotConnected;
        result.failureReason = session.FailureReason();
        session.Abandon();
        return;
    }
    result.sessionOpened = true;
    const std::vector<HeaderSummary> summaries = session.FetchHeaderSummaries(progress);
    std::vector<bool> authorized;
    authorized.reserve(summaries.size());
    for (const HeaderSummary& summary : summaries) {
        authorized.push_back(Judge(summary, input.stamps, input.senders, input.mailingLists));
    }
    result.messageCount = summaries.size();

    const bool readOnly = input.readOnly || !input.incompleteListsReason.empty();
    if (readOnly) {
        result.readOnly = true;
        for (std::size_t i = 0; i < summaries.size(); ++i) {
            result.report.push_back(
                MakeReportEntry(authorized[i] ? Verdict::Accept : Verdict::Reject, summaries[i]));
            logSlots.push_back({result.report.size() - 1, true, {}});
        }
        if (!input.readOnly) {
            AddError(result, input.incompleteListsReason);
        }
        session.Quit();
        result.outcome = PassOutcome::Filtered;
        return;
    }

    ActPhase act(input, session, result, now);
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        if (authorized[i]) {
            logSlots.push_back({0, false, MakeReportEntry(Verdict::Accept, summaries[i])});
            continue;
        }
        result.report.push_back(MakeReportEntry(Verdict::Kept, summaries[i]));
        logSlots.push_back({result.report.size() - 1, true, {}});
        if (!summaries[i].headerWhole) {
            // A header that was refused or cut off was never examined.
            result.report.back().reason = "the header was not read whole";
            continue;
        }
        act.Add(result.report.size() - 1, summaries[i]);
    }
    act.Run();
    result.outcome = PassOutcome::Filtered;
}

} // namespace

PassResult RunFilterPass(const PassInput& input, MailboxSession& session,
                         const ProgressFunction& progress) {
    PassResult result;
    std::vector<LogSlot> logSlots;
    const auto now = input.now == std::chrono::system_clock::time_point{}
                         ? std::chrono::system_clock::now()
                         : input.now;
    try {
        JudgeAndAct(input, session, progress, result, now, logSlots);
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
        result.errorText = "The filter pass ended with an unexpected error.";
    }
    for (const ReportEntry& entry : result.report) {
        result.keptCount += entry.verdict == Verdict::Kept ? 1 : 0;
    }

    try {
        if (input.keepDeleted.days > 0) {
            DeletedMailStore(input.dataDir + "deleted/")
                .PurgeOlderThan(input.keepDeleted.days, now);
        }
    } catch (const std::exception& error) {
        AddError(result,
                 std::string("Old copies of deleted mail could not be removed: ") + error.what());
    }
    try {
        PassLogRecord record;
        record.time = now;
        record.server = input.account.server;
        record.mode = ModeText(input);
        record.judged = result.messageCount;
        record.deleted = result.deletedCount;
        record.unconfirmed = result.unconfirmedCount;
        record.kept = result.keptCount;
        record.error = !result.errorText.empty() ? result.errorText : result.failureReason;
        std::vector<ReportEntry> judged;
        judged.reserve(logSlots.size());
        for (const LogSlot& slot : logSlots) {
            judged.push_back(slot.inReport ? result.report[slot.reportIndex] : slot.accepted);
        }
        AppendPassLog(input.dataDir + "filter.log", PassLogLines(record, judged));
    } catch (const std::exception& error) {
        AddError(result, std::string("The filter log could not be written: ") + error.what());
    }
    return result;
}
