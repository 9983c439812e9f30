// The window's comings and goings: into the tray and back (also from minimized, bringing
// an open dialog up with it), Quit with its question about unsaved lists, and the close
// request, which saves them and ends the process at once.
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/tray_icon.h"
#include "app/ui_common.h"

bool MainWindow::TrayAvailable() const {
    return options_.trayAvailable ? *options_.trayAvailable : TrayIcon::SystemTrayAvailable();
}

void MainWindow::ShowMainWindow() {
    // A minimized window comes back too.
    showNormal();
    raise();
    activateWindow();
    windowShown_ = true;
    // An open modal dialog or box must stay above the window it holds, or the window looks
    // frozen: bring them up after it, innermost last.
    QWidget* innermost = nullptr;
    for (QDialog* dialog : openDialogs_) {
        dialog->raise();
        innermost = dialog;
    }
    if (QWidget* modal = QApplication::activeModalWidget())
        innermost = modal;
    if (innermost) {
        innermost->raise();
        innermost->activateWindow();
    }
}

void MainWindow::onTrayActivated() {
    // Also when it is shown: a window covered by others comes to the front.
    ShowMainWindow();
}

void MainWindow::onRestore() {
    onTrayActivated();
}

void MainWindow::onShowRequested() {
    onTrayActivated();
}

void MainWindow::onToolTray() {
    // Without a notification area a hidden window could not be brought back.
    if (!TrayAvailable()) {
        noTrayNote_ = true;
        ShowNoTrayNote();
        return;
    }
    hide();
    windowShown_ = false;
}

bool MainWindow::ConfirmQuit() {
    if (!HasUnsavedLists())
        return true;
    // A second Quit while the question is open (the tray menu still answers) adds nothing.
    if (askingToQuit_)
        return false;
    askingToQuit_ = true;
    ScopeExit asked([this] { askingToQuit_ = false; });
    QMessageBox box(QMessageBox::Question, tr("Sealgate"),
                    tr("The trusted lists have changes that are not saved.\n"
                       "Save them before quitting?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("unsavedListsBox"));
    QStringList files;
    for (const std::string& file : core_.UnsavedListFiles())
        files << BytesAsText(file);
    box.setInformativeText(tr("Changed: %1").arg(files.join(QStringLiteral(", "))));
    box.setDefaultButton(QMessageBox::Save);
    box.setWindowModality(Qt::WindowModal);
    const int answer = box.exec();
    if (answer == QMessageBox::Save)
        return SaveListsBeforeExit(true);
    return answer == QMessageBox::Discard;
}

namespace {

// Standard error reaches the session's log even where filter.log cannot be written.
void LogNotSaved(const std::vector<std::string>& failures) {
    for (const std::string& failure : failures)
        std::fprintf(stderr, "sealgate: list not saved at exit: %s\n", failure.c_str());
}

} // namespace

bool MainWindow::SaveListsBeforeExit(bool mayCancel) {
    for (;;) {
        const std::vector<std::string> failures = core_.SaveChangedListsAtExit();
        if (failures.empty())
            return true;
        LogNotSaved(failures);
        QMessageBox box(QMessageBox::Warning, tr("Sealgate"),
                        BytesAsText(FilterCore::ListsNotSavedText(failures)), QMessageBox::Retry,
                        this);
        box.setObjectName(QStringLiteral("listsNotSavedBox"));
        box.setInformativeText(tr("Make room or fix the files' rights, then try again."));
        QPushButton* quit = box.addButton(tr("&Quit Anyway"), QMessageBox::DestructiveRole);
        quit->setObjectName(QStringLiteral("quitAnywayButton"));
        if (mayCancel)
            box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Retry);
        box.setWindowModality(Qt::WindowModal);
        box.exec();
        if (box.clickedButton() == quit)
            return true;
        if (box.clickedButton() != box.button(QMessageBox::Retry))
            return !mayCancel;
    }
}

void MainWindow::SaveListsAtSessionEnd() {
    LogNotSaved(core_.SaveChangedListsAtExit());
}

void MainWindow::onQuit() {
    StopPush();
    // During a pass Exit goes as the close request does: the pass is cancelled (nothing
    // committed) and changed lists are saved without a question that would hold it.
    if (PassRunning()) {
        const bool workerEnded = CancelPass();
        closing_ = true;
        // The pass is gone, so the question holds nothing up; Cancel would leave a window
        // that has already begun to close.
        SaveListsBeforeExit(false);
        if (!workerEnded) {
            tray_->Hide();
            endProcess(0);
            return;
        }
    } else if (!ConfirmQuit()) {
        return;
    }
    tray_->Hide();
    quitRequested_ = true;
    // An open dialog closes as through its frame; its opener finishes after this handler.
    for (auto it = openDialogs_.rbegin(); it != openDialogs_.rend(); ++it)
        (*it)->reject();
    QCoreApplication::processEvents();
    endLoop();
}

void MainWindow::onCloseRequested() {
    // The session is ending: abandon a running pass, keep what the user added, then go at
    // once. A list that cannot be saved must not keep the program from ending: it is
    // logged.
    StopPush();
    CancelPass();
    closing_ = true;
    SaveListsAtSessionEnd();
    tray_->Hide();
    endProcess(0);
}

bool MainWindow::KeepFilteringInBackground() {
    QMessageBox box(QMessageBox::Question, tr("Sealgate"),
                    tr("This desktop has no notification area, so a closed window cannot be "
                       "brought back from there.\n\nQuit Sealgate, or keep filtering in the "
                       "background?"),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("closeWithoutTrayBox"));
    QPushButton* keep = box.addButton(tr("&Keep Filtering"), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("keepFilteringButton"));
    QPushButton* quit = box.addButton(tr("&Quit Sealgate"), QMessageBox::DestructiveRole);
    quit->setObjectName(QStringLiteral("quitButton"));
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(keep);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    if (box.clickedButton() == quit)
        return false;
    if (box.clickedButton() == keep) {
        hide();
        windowShown_ = false;
        passNoticeShown_ = false;
        tray_->ShowMessage(tr("Sealgate keeps filtering"),
                           tr("Sealgate goes on filtering in the background. Start Sealgate "
                              "again, or click this notification, to show its window."));
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (closing_)
        return;
    // Without a notification area a closed window could not come back: ask first.
    if (!TrayAvailable() && KeepFilteringInBackground())
        return;
    // Otherwise the close box is Exit: the same question about unsaved lists. Only the end
    // of the session (signals, the session manager) saves them without asking.
    onQuit();
}
