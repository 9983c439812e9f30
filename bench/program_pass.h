// The program's own filter pass for the benches, run as the main window runs it: a data
// directory laid out as the program keeps it (userinfo.cfg, sealgate.conf and the three list
// files, loaded as start-up loads them), then for each pass PreparePass on the calling thread,
// the POP3 session and RunFilterPass on a worker thread of its own, ApplyPassResult back on
// the calling thread.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_mailbox.h"
#include "core/clock.h"
#include "core/credential_store.h"
#include "core/filter_core.h"
#include "core/in_memory_credential_store.h"
#include "core/pop3_session_factory.h"
#include "core/settings.h"
#include "mail/pop3_account.h"
#include "mail/pop3_session.h"

namespace bench {

struct ProgramPassSetup {
    std::string server; // as the user types it: "127.0.0.1:port"
    Security security = Security::None;
    std::string user;
    std::string password;
    bool normal = false;         // Normal mode (deletes the unauthorized); else Read-only
    bool allowPipelining = true; // off: one command at a time although the server offers more
    // keep_deleted_days in sealgate.conf; unset: the program's default. 0 makes no copies of
    // deleted mail (no RETR, no synced files before each DELE).
    std::optional<int> keepDeletedDays;
};

// What one pass did, as the window would show it.
struct ProgramPassOutcome {
    PassOutcome outcome = PassOutcome::NotConnected;
    std::string errorText;
    std::size_t messages = 0; // judged
    std::size_t accepted = 0; // "*Accept*" entries (Read-only: the report holds every message)
    std::size_t deleted = 0;  // confirmed by the server at QUIT
    std::size_t kept = 0;
    std::size_t unconfirmed = 0;
    std::size_t reportBytes = 0;              // the From and Subject texts the report keeps
    std::vector<std::string> deletedSubjects; // the subjects of the "*Delete*" entries
    bool pipelined = false;                   // the session wrote its commands in windows
    Status status = Status::Starting;         // the status panel after the pass
    std::size_t progressCalls = 0;
    // Timing splits from the start of Run: the first header read (connect, login, LIST,
    // UIDL, the first TOP), the last one, the end of the worker (verdicts, report, QUIT,
    // log), and the end with the result applied.
    double firstHeaderS = 0, lastHeaderS = 0, workerS = 0, totalS = 0;
};

// A fixed day, so the stamps (valid to the end of 2026) never expire during a bench.
class BenchClock : public Clock {
public:
    CalendarDate Today() const override { return {2026, 12, 22}; }
    std::string TimeOfDayText() const override { return "10:30:00"; }
};

class ProgramPass {
public:
    // Writes the data directory (a fresh one under /tmp) and loads it into a FilterCore.
    // Throws std::runtime_error (path and strerror) or what the loads raise.
    explicit ProgramPass(const ProgramPassSetup& setup) : setup_(setup) {
        char tmpl[] = "/tmp/sealgate-bench-data-XXXXXX";
        if (!::mkdtemp(tmpl))
            throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
        dir_ = std::string(tmpl) + "/";
        const DataPaths paths = ResolveDataPaths(dir_);
        // userinfo.cfg before the core exists, so this is not a first start.
        Write(paths.userInfo, {setup.user, "", setup.server, "0", setup.normal ? "0" : "1"});
        std::vector<std::string> config{"security = " + SecurityName(setup.security)};
        if (setup.keepDeletedDays)
            config.push_back("keep_deleted_days = " + std::to_string(*setup.keepDeletedDays));
        Write(paths.config, config);
        std::vector<std::string> senders, lists, stamps;
        for (int k = 0; k < TrustedSenders; ++k)
            senders.push_back(SenderEntry(k));
        for (int k = 0; k < TrustedLists; ++k)
            lists.push_back(ListEntry(k));
        for (int k = 0; k < Stamps; ++k)
            stamps.push_back(StampEntry(k));
        Write(paths.senderList, senders);
        Write(paths.mailingList, lists);
        Write(paths.stampList, stamps);

        store_.StorePassword({}, setup.password);
        core_ = std::make_unique<FilterCore>(dir_, store_, clock_, random_);
        core_->LoadUserSettings();
        core_->LoadConfig();
        core_->LoadStampList();
        core_->LoadSenderList();
        core_->LoadMailingList();
        if (core_->FirstStart() || core_->SecurityMode() != setup.security)
            throw std::runtime_error("the bench data directory did not load as written");
    }
    ~ProgramPass() {
        core_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ProgramPass(const ProgramPass&) = delete;
    ProgramPass& operator=(const ProgramPass&) = delete;

    const ProgramPassSetup& Setup() const { return setup_; }

    // One pass. Throws what PreparePass or ApplyPassResult raise; the pass's own error is in
    // the outcome.
    ProgramPassOutcome Run() {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        PassInput input = core_->PreparePass();
        input.account.allowPipelining = setup_.allowPipelining;
        std::unique_ptr<MailboxSession> session = MakePop3Session(input);
        std::size_t progressCalls = 0;
        Clock::time_point firstHeader = start, lastHeader = start;
        PassResult result;
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                result = RunFilterPass(input, *session, [&](std::size_t, std::size_t) {
                    lastHeader = Clock::now();
                    if (progressCalls++ == 0)
                        firstHeader = lastHeader;
                });
            } catch (...) {
                failure = std::current_exception();
            }
        });
        worker.join();
        const Clock::time_point joined = Clock::now();
        if (failure)
            std::rethrow_exception(failure);
        // The report is tallied before the core takes its entries; that bookkeeping is kept
        // out of the time the result takes to apply.
        ProgramPassOutcome out;
        out.outcome = result.outcome;
        out.errorText = result.errorText;
        out.messages = result.messageCount;
        out.deleted = static_cast<std::size_t>(result.deletedCount);
        out.kept = static_cast<std::size_t>(result.keptCount);
        out.unconfirmed = static_cast<std::size_t>(result.unconfirmedCount);
        for (const ReportEntry& e : result.report) {
            out.accepted += e.verdict == Verdict::Accept;
            out.reportBytes += e.fromText.size() + e.subjectText.size();
            if (e.verdict == Verdict::Delete)
                out.deletedSubjects.push_back(e.subjectText);
        }
        const Clock::time_point applying = Clock::now();
        core_->ApplyPassResult(std::move(result), false);
        const Clock::time_point end = Clock::now();

        if (const auto* pop3 = dynamic_cast<const Pop3Session*>(session.get()))
            out.pipelined = pop3->Pipelining();
        out.status = core_->CurrentStatus();
        out.progressCalls = progressCalls;
        auto seconds = [start](Clock::time_point t) {
            return std::chrono::duration<double>(t - start).count();
        };
        out.firstHeaderS = seconds(firstHeader);
        out.lastHeaderS = seconds(lastHeader);
        out.workerS = seconds(joined);
        out.totalS = out.workerS + std::chrono::duration<double>(end - applying).count();
        return out;
    }

private:
    static void Write(const std::string& path, const std::vector<std::string>& lines) {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines)
            out << line << "\r\n";
        out.flush();
        if (!out)
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }

    ProgramPassSetup setup_;
    std::string dir_;
    BenchClock clock_;
    SecureRandom random_;
    InMemoryCredentialStore store_;
    std::unique_ptr<FilterCore> core_;
};

// Whether a pass did what the mailbox asks of it: judged every message, Read-only accepted
// exactly the authorized ones, Normal deleted exactly the unauthorized (their subjects are
// the generator's "Limited offer ..."), pipelined exactly when asked. Throws
// std::runtime_error naming who ran it and what differed.
inline void CheckProgramPass(const std::string& who, const ProgramPassOutcome& o,
                             const ProgramPassSetup& setup, std::size_t messages,
                             std::size_t unauthorized) {
    auto fail = [&](const std::string& what) { throw std::runtime_error(who + ": " + what); };
    if (o.outcome != PassOutcome::Filtered || !o.errorText.empty())
        fail("the pass did not filter: " + o.errorText);
    if (o.status != Status::Disconnected)
        fail("the status after the pass is " + std::string(StatusText(o.status)) +
             ", expected Disconnected");
    if (o.messages != messages)
        fail("judged " + std::to_string(o.messages) + " messages, expected " +
             std::to_string(messages));
    if (o.pipelined != setup.allowPipelining)
        fail(std::string("the session ") + (o.pipelined ? "pipelined" : "did not pipeline"));
    if (!setup.normal) {
        if (o.accepted != messages - unauthorized || o.deleted != 0)
            fail("accepted " + std::to_string(o.accepted) + " and deleted " +
                 std::to_string(o.deleted) + ", expected " +
                 std::to_string(messages - unauthorized) + " and 0");
        return;
    }
    if (o.deleted != unauthorized || o.kept != 0 || o.unconfirmed != 0)
        fail("deleted " + std::to_string(o.deleted) + ", kept " + std::to_string(o.kept) +
             ", unconfirmed " + std::to_string(o.unconfirmed) + "; expected " +
             std::to_string(unauthorized) + " deleted");
    for (const std::string& subject : o.deletedSubjects) {
        if (subject.rfind("Limited offer ", 0) != 0)
            fail("deleted an authorized message: \"" + subject + "\"");
    }
}

} // namespace bench
