// The main window's part in review and recovery: the Rejected Mail window, and trusting an
// address from it or from a report line.
#include <QMenu>
#include <stdexcept>

#include "app/main_window.h"
#include "app/rejected_mail_window.h"
#include "app/report_view.h"
#include "app/ui_common.h"
#include "core/copy_reading.h"
#include "core/pop3_session_factory.h"

void MainWindow::onRejectedMail() {
    if (rejectedMail_ == nullptr) {
        RejectedMailWindow::Hooks hooks;
        const auto trust = [this](ListName list) {
            return [this, list](const std::vector<std::string>& addresses) {
                return TrustAddresses(list, addresses);
            };
        };
        hooks.trustSenders = trust(ListName::Senders);
        hooks.trustMailingLists = trust(ListName::MailingLists);
        hooks.account = [this] {
            const UserSettings& user = core_.User();
            if (user.userId.empty())
                return BytesAsText(user.mailServer);
            return BytesAsText(user.userId +
                               (user.mailServer.empty() ? "" : "@" + user.mailServer));
        };
        hooks.restoreMoved = [this](const ImapMove& move) { return MovedMailRestore(move); };
        rejectedMail_ = new RejectedMailWindow(core_.DataDir(), std::move(hooks), this);
    }
    rejectedMail_->show();
    rejectedMail_->raise();
    rejectedMail_->activateWindow();
    rejectedMail_->Reload();
}

std::function<ImapRestoreResult()> MainWindow::MovedMailRestore(const ImapMove& move) {
    const auto refuse = [](const QString& why) { throw std::runtime_error(why.toStdString()); };
    // A pass saves where filtering stands when it ends; the restore adds to that record.
    if (PassRunning())
        refuse(tr("A pass is running; restore the message when it has ended."));
    if (!core_.PassMayStart())
        refuse(tr("The account is not set up; complete User Information first."));
    return PrepareImapRestore(core_.PreparePass(), move);
}

void MainWindow::ShowNewCopies() {
    if (rejectedMail_ != nullptr && rejectedMail_->isVisible())
        rejectedMail_->Reload();
}

void MainWindow::onNoticeActivated() {
    if (passNoticeShown_)
        onRejectedMail();
    else
        onShowRequested();
}

std::optional<std::size_t> MainWindow::TrustAddresses(ListName list,
                                                      const std::vector<std::string>& addresses) {
    // As the list commands do: a change waits for the running pass to end.
    if (WaitForPass([this, list, addresses] {
            core_.TrustAddresses(list, addresses);
            ShowState();
        }))
        return std::nullopt;
    ScopeExit show([this] { ShowState(); });
    return core_.TrustAddresses(list, addresses);
}

void MainWindow::AddReportLineCommands(QMenu& menu, int row) {
    const std::vector<ReportEntry>& report = core_.Report();
    const QStringList shown = ui_.report->Lines();
    if (row < 0 || static_cast<std::size_t>(row) >= report.size() || row >= shown.size())
        return;
    const ReportEntry& entry = report[static_cast<std::size_t>(row)];
    // The core's entry must be the line the user clicked.
    if (BytesAsText(ReportLine(entry)) != shown.at(row))
        return;
    if (entry.verdict != Verdict::Reject && entry.verdict != Verdict::Delete &&
        entry.verdict != Verdict::Kept)
        return;
    const std::string address = TrustableSender(entry.fromText);
    if (address.empty())
        return;
    menu.addSeparator();
    QAction* trust = menu.addAction(tr("Trust Sender %1").arg(BytesAsText(address)));
    trust->setObjectName(QStringLiteral("TrustReportSender"));
    connect(trust, &QAction::triggered, this,
            [this, address] { TrustAddresses(ListName::Senders, {address}); });
}
