// Push for an IMAP account: between passes the window waits, on a worker of its own, for the
// server to announce new mail (IDLE), and a pass follows shortly after it. Every pass, Stop
// Auto-Filter, a settings change and Exit end the wait at once; the auto-filter's interval
// stays in force beside it, so a connection a router dropped without a word costs no more
// than one interval.
#include "app/main_window.h"

#include <QTimer>
#include <exception>
#include <memory>
#include <utility>

#include "core/imap_push.h"
#include "core/pop3_session_factory.h"

namespace {

// The step the waiting worker reports once it waits in IDLE.
constexpr int PushWaitingStep = 1;

} // namespace

void MainWindow::FollowPassWithWait(bool passWentWell, PushPoint pushPoint) {
    const WaitAfterPass next =
        ChooseWaitAfterPass(core_.Protocol(), autoFilterTimer_->isActive(),
                            autoFilterTimer_->interval(), passWentWell, pushPoint);
    core_.SetWaitMode(next.mode, next.intervalMs);
    if (!next.startPush)
        return;
    pushSeenUidNext_ = next.seenUidNext;
    // After the commands that waited for the pass: one of them may start another pass.
    QTimer::singleShot(0, this, &MainWindow::StartPush);
}

void MainWindow::StartPush() {
    if (pushRunner_ || closing_ || runner_->Running() || !autoFilterTimer_->isActive() ||
        core_.Protocol() != MailProtocol::Imap || !core_.PassMayStart())
        return;
    ImapPushSetup setup;
    try {
        setup =
            ImapPushSetupFor(core_.PreparePass(), {[this] { return core_.OAuthSetup(); },
                                                   [this]() -> TokenKeeper& { return Keeper(); }});
    } catch (const std::exception&) {
        // The next timed pass meets the same fault and reports it.
        return;
    }
    setup.seenUidNext = pushSeenUidNext_;
    auto waiter = std::make_shared<ImapPushWaiter>(std::move(setup));
    auto* runner = new PassRunner(this);
    pushRunner_ = runner;
    connect(runner, &PassRunner::Progress, this, [this, runner] { PushBegan(runner); });
    connect(runner, &PassRunner::Finished, this,
            [this, runner](const JobOutcome& outcome) { PushEnded(runner, outcome); });
    runner->Start(
        [waiter](const PassRunner::ProgressSink& progress) -> std::any {
            return waiter->Wait([&progress] { progress(PushWaitingStep, 0, 0); });
        },
        [waiter] { waiter->Cancel(); });
}

void MainWindow::StopPush() {
    PassRunner* runner = pushRunner_;
    if (!runner)
        return;
    pushRunner_ = nullptr;
    pushWaiting_ = false;
    // Its socket is shut down; it ends by itself and is deleted when it has.
    runner->Cancel();
    if (core_.CurrentWaitMode() == WaitMode::Push)
        core_.SetWaitMode(WaitMode::Interval);
}

void MainWindow::RestartPush() {
    if (!pushRunner_)
        return;
    StopPush();
    // Another server or folder: what the last pass saw says nothing about it.
    pushSeenUidNext_ = 0;
    StartPush();
    ShowState();
}

void MainWindow::PushBegan(PassRunner* runner) {
    if (runner != pushRunner_)
        return;
    pushWaiting_ = true;
    core_.SetWaitMode(WaitMode::Push, autoFilterTimer_->interval());
    ShowState();
}

void MainWindow::PushEnded(PassRunner* runner, const JobOutcome& outcome) {
    runner->deleteLater();
    if (runner != pushRunner_ || closing_)
        return; // a wait that was stopped
    pushRunner_ = nullptr;
    pushWaiting_ = false;
    PushWait wait;
    if (outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const std::exception& error) {
            wait.reason = error.what();
        } catch (...) {
            wait.reason = "the wait for new mail ended with an unexpected error";
        }
    } else if (const auto* ended = std::any_cast<PushWait>(&outcome.value)) {
        wait = *ended;
    }
    if (wait.outcome == PushWait::Outcome::NewMail) {
        core_.SetWaitMode(WaitMode::Interval);
        // A pass as the timer runs one: it waits for a running one, and none piles up.
        onAutoFilterTick();
        ShowState();
        return;
    }
    // The interval carries on alone; the next pass tries push again.
    core_.SetWaitMode(WaitMode::IntervalWithoutPush, autoFilterTimer_->interval(),
                      wait.outcome == PushWait::Outcome::NotOffered ? std::string() : wait.reason);
    ShowState();
}
