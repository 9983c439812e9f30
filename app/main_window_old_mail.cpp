// Judge Old Mail Once: an IMAP folder keeps the user's archive, which passes leave alone.
// Asked for it, the window first judges all of it Read-only (the report shows each verdict
// and the count), and acts on it only after the user has confirmed what that look found.
#include "app/main_window.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/error_reporter.h"
#include "app/ui_common.h"

void MainWindow::onJudgeOldMail() {
    // Not a failure: said here, not raised.
    if (core_.Protocol() != MailProtocol::Imap) {
        reporter_.Report(tr("Only an IMAP folder keeps old mail apart: a POP3 pass already "
                            "judges every message waiting on the server."));
        return;
    }
    if (WaitForPass([this] { onJudgeOldMail(); }))
        return;
    StartPass(PassKind::OldMailLook);
}

void MainWindow::AskToActOnOldMail(int judged, int rejected) {
    if (closing_)
        return;
    const QString folder = QString::fromStdString(core_.Imap().folder);
    const bool moves = core_.Imap().reject == ImapRejectAction::Move;
    QMessageBox box(QMessageBox::Information, tr("Judge Old Mail Once"), QString(),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("oldMailBox"));
    QPushButton* act = nullptr;
    if (judged == 0) {
        box.setText(tr("There is no mail in %1 to judge.").arg(folder));
    } else if (rejected == 0) {
        box.setText(tr("The Read-only pass judged the %n message(s) in %1: every one is "
                       "authorized, so there is nothing to act on.",
                       nullptr, judged)
                        .arg(folder));
    } else if (core_.User().operationMode != OperationMode::Normal) {
        box.setText(tr("The Read-only pass judged the %n message(s) in %1; %2 of them are not "
                       "authorized (see the report). Nothing is acted on in Read-only mode: "
                       "choose Normal in User Information, then Judge Old Mail Once again.",
                       nullptr, judged)
                        .arg(folder)
                        .arg(rejected));
    } else {
        box.setIcon(QMessageBox::Warning);
        box.setText(
            (moves ? tr("The Read-only pass judged the %n message(s) already in %1; %2 of "
                        "them are not authorized (see the report). Move them to the junk "
                        "folder now?",
                        nullptr, judged)
                   : tr("The Read-only pass judged the %n message(s) already in %1; %2 of "
                        "them are not authorized (see the report). Delete them from the server "
                        "now? A copy of each is kept in Deleted Mail.",
                        nullptr, judged))
                .arg(folder)
                .arg(rejected));
        act = box.addButton(moves ? tr("Move Them") : tr("Delete Them"),
                            QMessageBox::DestructiveRole);
    }
    QPushButton* leave = box.addButton(act ? tr("Leave Them") : tr("OK"),
                                       act ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    // Acting on the archive is never what a press of Enter or Escape chooses.
    box.setDefaultButton(leave);
    box.setEscapeButton(leave);
    openDialogs_.push_back(&box);
    ScopeExit closed([this, &box] { std::erase(openDialogs_, &box); });
    box.exec();
    if (act && box.clickedButton() == act && !closing_) {
        // A pass that began meanwhile (the timer's) goes first; this one follows it.
        if (!WaitForPass([this] { StartPass(PassKind::OldMailAct); }))
            StartPass(PassKind::OldMailAct);
    }
}
