// The filter pass in the window: prepared here, run on the worker, applied and shown here.
#include "app/main_window.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "app/error_reporter.h"
#include "app/report_view.h"
#include "app/tray_icon.h"
#include "app/ui_common.h"

namespace {

// How long the close request and Exit give a cancelled pass's worker to end: its socket is
// already shut down, so it normally ends at once; a blocked one must not hold the program.
constexpr int CancelGraceMs = 300;

// What the worker hands back: the result, and its report lines already made for display, so
// the user-interface thread only swaps them in however long the report is.
struct FinishedPass {
    PassResult result;
    QStringList lines;
    qsizetype longestLine = 0;
};

} // namespace

void MainWindow::onManualFilter() {
    if (WaitForPass(&MainWindow::onManualFilter))
        return;
    StartPass(PassKind::Ordinary);
}

void MainWindow::StartPass(PassKind kind) {
    // The pass sees for itself what is new; the wait for new mail starts again after it.
    StopPush();
    // Nothing to connect to yet: the status says what to do, no name is looked up.
    if (!core_.PassMayStart()) {
        ShowState();
        return;
    }
    PassInput input;
    try {
        // A settings file that cannot be read stops the pass before it connects.
        input = core_.PreparePass();
    } catch (...) {
        ShowState();
        reporter_.MarkNextAsPassFailure();
        throw;
    }
    if (kind != PassKind::Ordinary) {
        input.judgeOldImapMail = true;
        // The look before acting only looks, whatever the mode.
        if (kind == PassKind::OldMailLook)
            input.readOnly = true;
    }
    try {
        // An OAuth account whose settings cannot make a sign-in stops here, unconnected.
        session_ = makeSession(input);
    } catch (...) {
        ShowState();
        reporter_.MarkNextAsPassFailure();
        throw;
    }
    std::shared_ptr<MailboxSession> session = session_;
    runningKind_ = kind;
    // Whatever the last pass ended with, this one is connecting until it says more.
    core_.ShowPhase(PassPhase::Connecting, 0, 0);
    ShowStatus(core_.Texts());
    runner_->Start(
        [input = std::move(input), session](const PassRunner::ProgressSink& progress) -> std::any {
            auto finished = std::make_shared<FinishedPass>();
            finished->result =
                RunFilterPass(input, *session, nullptr,
                              [&progress](PassPhase phase, std::size_t done, std::size_t total) {
                                  progress(static_cast<int>(phase), static_cast<long long>(done),
                                           static_cast<long long>(total));
                              });
            finished->lines.reserve(static_cast<qsizetype>(finished->result.report.size()));
            for (const ReportEntry& entry : finished->result.report) {
                finished->lines.append(BytesAsText(ReportLine(entry)));
                finished->longestLine =
                    std::max(finished->longestLine, finished->lines.back().size());
            }
            return finished;
        },
        [session] { session->Cancel(); });
}

void MainWindow::onPassProgress(int step, long long done, long long total) {
    if (!runner_->Running())
        return;
    core_.ShowPhase(static_cast<PassPhase>(step), static_cast<std::size_t>(done),
                    static_cast<std::size_t>(total));
    ShowStatus(core_.Texts());
}

void MainWindow::onPassFinished(JobOutcome outcome) {
    const PushPoint pushPoint = session_ ? session_->Push() : PushPoint{};
    session_.reset();
    const PassKind kind = std::exchange(runningKind_, PassKind::Ordinary);
    if (closing_)
        return;
    // The waiting commands come after the pass's own report, which may be a modal box.
    QTimer::singleShot(0, this, &MainWindow::RunWaitingCommands);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    const auto finished = std::any_cast<std::shared_ptr<FinishedPass>>(outcome.value);
    // What the error box needs, taken before the result moves into the core.
    const std::string errorText = ShownErrorText(finished->result);
    const CertificateChoice certificate{finished->result.untrustedFingerprint,
                                        finished->result.certificateServer,
                                        finished->result.pinnedFingerprint};
    const bool passWentWell = finished->result.outcome == PassOutcome::Filtered;
    // What the look at old mail found, for the question whether to act on it.
    const int judged = static_cast<int>(finished->result.messageCount);
    const int rejected = static_cast<int>(
        std::count_if(finished->result.report.begin(), finished->result.report.end(),
                      [](const ReportEntry& entry) { return entry.verdict == Verdict::Reject; }));
    // The purge of expired stamps may fail to save after everything else was applied: the
    // window still shows the pass, and the pass's own error is still reported.
    std::exception_ptr purgeError;
    try {
        core_.ApplyPassResult(std::move(finished->result), autoFilterTimer_->isActive());
    } catch (...) {
        purgeError = std::current_exception();
    }
    // The same change the core made to its report.
    if (const FilterCore::ReportChange change = core_.LastReportChange();
        change != FilterCore::ReportChange::None)
        ui_.report->TakeLines(std::move(finished->lines), finished->longestLine,
                              change == FilterCore::ReportChange::Replaced);
    const bool signInNeeded = keeper_ && keeper_->SignInNeeded();
    if (signInNeeded)
        core_.MarkSignInNeeded();
    FollowPassWithWait(passWentWell && !signInNeeded, pushPoint);
    ShowState();
    ShowNewCopies();
    if (signInNeeded && TrayAvailable())
        tray_->ShowMessage(tr("Sealgate"),
                           tr("Sign-in needed: open User Information, Sign-in, and sign in "
                              "with the browser again."));
    ShowTrayNotice();
    ReportPassError(errorText, certificate);
    if (kind == PassKind::OldMailLook && passWentWell && errorText.empty())
        // After the commands that waited for the pass, so the question meets a quiet window.
        QTimer::singleShot(0, this,
                           [this, judged, rejected] { AskToActOnOldMail(judged, rejected); });
    if (purgeError)
        std::rethrow_exception(purgeError);
}

void MainWindow::ShowTrayNotice() {
    const std::optional<TrayNotice> notice = core_.TakeTrayNotice();
    // Without a notification area the notice matters only while the window is away
    // (filtering in the background); the notification service shows it either way.
    if (!notice || (!TrayAvailable() && windowShown_))
        return;
    // A click on a notice about mail opens the Rejected Mail window; on a failure, the
    // main window with its status.
    passNoticeShown_ = notice->aboutMail;
    tray_->ShowMessage(BytesAsText(notice->title), BytesAsText(notice->text));
}

void MainWindow::ReportPassError(const std::string& errorText,
                                 const CertificateChoice& certificate) {
    if (errorText.empty())
        return;
    reporter_.MarkNextAsPassFailure();
    const QString text = QString::fromUtf8(errorText);
    if (certificate.presented.empty()) {
        reporter_.Report(text);
        return;
    }
    // A changed certificate may be someone in between: trusting it stays possible, but is
    // never what Enter or Escape does.
    const bool changed = !certificate.pinned.empty();
    const QString shown =
        changed ? tr("The certificate of %1 has changed since you trusted it.\n\nTrusted: "
                     "%2\nPresented now: %3\n\nCheck with the server's administrator that "
                     "the certificate was replaced before you trust the new one.")
                      .arg(QString::fromStdString(certificate.server),
                           QString::fromStdString(certificate.pinned),
                           QString::fromStdString(certificate.presented))
                : text;
    if (reporter_.Report(shown,
                         changed ? tr("Trust the new certificate") : tr("Trust this certificate"),
                         changed)) {
        core_.TrustCertificate(certificate.presented, certificate.server);
        ShowState();
    }
}

bool MainWindow::CancelPass() {
    if (!runner_->Running())
        return true;
    runner_->Cancel();
    return runner_->WaitForThread(CancelGraceMs);
}

void MainWindow::ShowReport() {
    // Only a finished pass and a change of mode change the report, so the lines are made
    // there and not with every other command.
    std::vector<std::string> lines;
    lines.reserve(core_.Report().size());
    for (const ReportEntry& entry : core_.Report())
        lines.push_back(ReportLine(entry));
    ui_.report->SetLines(lines);
}
