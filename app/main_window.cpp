#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSessionManager>
#include <QSignalBlocker>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <utility>

#include "app/about_dialog.h"
#include "app/autostart.h"
#include "app/error_reporter.h"
#include "app/report_view.h"
#include "app/session_end.h"
#include "app/stamp_config_dialog.h"
#include "app/text_entry_dialog.h"
#include "app/tray_icon.h"
#include "app/ui_common.h"
#include "app/user_info_dialog.h"

std::optional<std::uint16_t> MailPortFromEnvironment() {
    const char* text = std::getenv("SEALGATE_POP3_PORT");
    if (!text || !*text)
        return std::nullopt;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    if (*end != '\0' || port < 1 || port > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

namespace {

// The time panel's text until a pass has ended.
const char* const NotFilteredYet = "Last filtered time...";

} // namespace

bool AutoFilterTimerMustStart(bool active, int interval, int wantedInterval) {
    return !active || interval != wantedInterval;
}

MainWindow::MainWindow(std::string programDir, CredentialStore& store, Clock& clock,
                       ErrorReporter& reporter, Options options)
    : core_(std::move(programDir), store, clock, random_), clock_(clock), reporter_(reporter),
      options_(options) {
    // The dialogs' face is the program's default: widgets inside a styled group box take
    // the application's font, not their dialog's.
    QApplication::setFont(SansFont(13));
    reporter_.SetWindow(this);
    endProcess = [](int code) { ::_exit(code); };
    endLoop = [] { QCoreApplication::exit(0); };
    if (options_.mailPort)
        core_.Pop.PortNumber = *options_.mailPort;

    autoFilterTimer_ = new QTimer(this);
    autoFilterTimer_->setObjectName(QStringLiteral("Timer1"));
    autoFilterTimer_->setInterval(1000);
    // Whole-second precision: a coarse timer may shift a long countdown, and the restart
    // rule is about the countdown.
    autoFilterTimer_->setTimerType(Qt::PreciseTimer);
    connect(autoFilterTimer_, &QTimer::timeout, this, &MainWindow::onAutoFilterTick);
    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("Timer2"));
    clockTimer_->setInterval(1000);
    clockTimer_->setTimerType(Qt::PreciseTimer);
    connect(clockTimer_, &QTimer::timeout, this, &MainWindow::onClockTick);

    tray_ = new TrayIcon(this);
    BuildLayout();
    BuildMenus();
    FitWindowToClient();

    // The end-of-session roads: the signals through their pipe and the session manager's
    // request at log-out. Both are close requests.
    sessionEnd_ = new SessionEndWatcher(this);
    connect(sessionEnd_, &SessionEndWatcher::EndRequested, this, &MainWindow::onCloseRequested);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { onCloseRequested(); });

    try {
        RunStartUp();
    } catch (const std::exception& error) {
        ShowState(true);
        reporter_.Report(QString::fromUtf8(error.what()));
    }

    // The program lives in the tray; without a notification area it must stay reachable.
    hide();
    windowShown_ = false;
    if (!TrayAvailable())
        ShowMainWindow();
    CreateDialogs();
    // From the event loop, so the window is up and the program answers while it is open.
    if (firstStartPending_)
        QTimer::singleShot(0, this, &MainWindow::RunFirstStart);
}

MainWindow::~MainWindow() {
    reporter_.SetWindow(nullptr);
}

// --- start-up and the auto-filter ------------------------------------------------------

void MainWindow::RunStartUp() {
    tray_->Show();
    core_.lastfilteredtime = NotFilteredYet;
    core_.statusbar1 = "Status...";
    core_.statusbar2 = "Emails filtered...";
    ShowState();
    core_.SessionOpen = false;
    clockTimer_->start();

    core_.ResolvePaths();
    // No settings file yet: a new user, who is asked for the account before any pass.
    std::error_code ignored;
    const bool firstStart =
        std::filesystem::symlink_status(core_.Paths.UserInfoPath, ignored).type() ==
        std::filesystem::file_type::not_found;
    core_.LoadStampList();
    unsaved_.MarkSaved(UnsavedLists::Stamps, core_.stampList.Entries());
    core_.LoadSenderList();
    unsaved_.MarkSaved(UnsavedLists::Senders, core_.senderlist.Entries());
    core_.LoadMailingList();
    unsaved_.MarkSaved(UnsavedLists::MailingLists, core_.mailinglist.Entries());
    core_.LoadUserSettings();
    ShowState(true);
    core_.LoadStampSettings();
    ShowState(true);

    if (firstStart)
        firstStartPending_ = true;
    else
        onStartAutoFilter();
    windowShown_ = false;
}

void MainWindow::RunFirstStart() {
    ShowMainWindow();
    if (EditUserInformation(true))
        onStartAutoFilter();
    else
        onStopAutoFilter();
}

void MainWindow::onStartAutoFilter() {
    const int interval = TimerIntervalFor(core_.User.TimerIndex);
    if (AutoFilterTimerMustStart(autoFilterTimer_->isActive(), autoFilterTimer_->interval(),
                                 interval))
        autoFilterTimer_->start(interval);
    core_.statusbar1 = "Auto-Filter Started...";
    ShowState();
    onManualFilter();
}

void MainWindow::onStopAutoFilter() {
    autoFilterTimer_->stop();
    core_.statusbar1 = "Auto-Filter Stopped...";
    ShowState();
}

void MainWindow::onManualFilter() {
    // The pass's purge of expired stamps saves stamp.lst whenever it removes one.
    const std::vector<std::string> stampsBefore = core_.stampList.Entries();
    ScopeExit show([this, &stampsBefore] {
        if (core_.stampList.Entries() != stampsBefore)
            unsaved_.MarkSaved(UnsavedLists::Stamps, core_.stampList.Entries());
        // The tray tells the time and counts of the last pass that ended.
        if (core_.lastfilteredtime != NotFilteredYet)
            tray_->SetToolTip(QStringLiteral("Sealgate User Authentication System\n") +
                              Shown(core_.lastfilteredtime) + QLatin1Char('\n') +
                              Shown(core_.statusbar2));
        ShowState();
    });
    try {
        core_.ManualFilter(autoFilterTimer_->isActive());
    } catch (...) {
        reporter_.MarkNextAsPassFailure();
        throw;
    }
}

void MainWindow::onAutoFilterTick() {
    // One recurring error must not pile up reports: no timed pass while one is shown.
    if (reporter_.PassReportShowing())
        return;
    onManualFilter();
}

void MainWindow::onClockTick() {
    ui_.clockLabel->setText(QStringLiteral("Current Time is ") + Shown(clock_.TimeOfDayText()));
}

// --- stamps ----------------------------------------------------------------------------

void MainWindow::onGenerateStamp() {
    ScopeExit show([this] { ShowState(); });
    core_.GenerateStamp();
}

void MainWindow::onCreateOwnStamp() {
    const std::optional<std::string> typed = AskText(ownStampDialog.get());
    if (!typed)
        return;
    ScopeExit show([this] { ShowState(); });
    core_.AddOwnStamp(*typed);
}

void MainWindow::onDeleteStamp() {
    ScopeExit show([this] { ShowState(); });
    core_.DeleteStamp();
}

void MainWindow::onPrintStampToFile() {
    core_.PrintCurrentStampToFile();
}

void MainWindow::onSaveStampList() {
    core_.SaveStampList();
    unsaved_.MarkSaved(UnsavedLists::Stamps, core_.stampList.Entries());
}

void MainWindow::onStampChosen() {
    const QList<QListWidgetItem*> chosen = ui_.stampList->selectedItems();
    if (chosen.isEmpty()) {
        // A Ctrl+click took the mark off; the core's selection stands (Delete Stamp acts on
        // it), so the box must keep showing it.
        ShowList(ui_.stampList, core_.stampList);
        return;
    }
    core_.SelectStamp(static_cast<std::size_t>(ui_.stampList->row(chosen.first())));
    core_.printcurrentstamp();
    ShowState();
}

// --- senders and mailing lists ---------------------------------------------------------

void MainWindow::onAddSender() {
    if (const std::optional<std::string> typed = AskText(senderDialog.get())) {
        core_.AddSender(*typed);
        ShowState();
    }
}

void MainWindow::onDeleteSender() {
    core_.DeleteSender();
    ShowState();
}

void MainWindow::onSaveSenderList() {
    core_.SaveSendersList();
    unsaved_.MarkSaved(UnsavedLists::Senders, core_.senderlist.Entries());
}

void MainWindow::onAddMailingList() {
    if (const std::optional<std::string> typed = AskText(mailingListDialog.get())) {
        core_.AddMailingList(*typed);
        ShowState();
    }
}

void MainWindow::onDeleteMailingList() {
    core_.DeleteMailingList();
    ShowState();
}

void MainWindow::onSaveMailingList() {
    core_.SaveMailingList();
    unsaved_.MarkSaved(UnsavedLists::MailingLists, core_.mailinglist.Entries());
}

// --- settings dialogs and the About box ------------------------------------------------

void MainWindow::onUserInformation() {
    EditUserInformation(false);
}

bool MainWindow::EditUserInformation(bool welcome) {
    if (!userInfoDialog)
        return false;
    UserInfoValues shown;
    shown.userId = core_.User.UserId;
    shown.password = core_.User.Password;
    shown.mailServer = core_.User.MailServer;
    shown.timerIndex = core_.User.TimerIndex;
    shown.operationMode = core_.User.OperationMode;
    userInfoDialog->Load(shown, welcome);
    RunDialog(userInfoDialog.get());
    if (!userInfoDialog->WasAccepted())
        return false;

    // Also when the keyring refused the password after the file was written, the mode in
    // effect may have changed: the report must follow it before the error goes on.
    const int modeBefore = core_.User.OperationMode;
    ScopeExit follow([this, modeBefore] {
        if (core_.User.OperationMode != modeBefore)
            core_.ClearReport();
        ShowState(true);
    });
    const UserInfoValues typed = userInfoDialog->Values();
    UserSettings settings;
    settings.UserId = typed.userId;
    settings.Password = typed.password;
    settings.MailServer = typed.mailServer;
    settings.TimerIndex = typed.timerIndex;
    settings.OperationMode = typed.operationMode;
    core_.SaveUserSettings(settings);
    return true;
}

void MainWindow::onStampConfiguration() {
    if (!stampConfigDialog)
        return;
    stampConfigDialog->Load(
        {core_.Stamp.StampSizeIndex, core_.Stamp.ExpiryIndex, core_.Stamp.SignaturePath});
    RunDialog(stampConfigDialog.get());
    if (!stampConfigDialog->WasAccepted())
        return;
    const StampConfigValues typed = stampConfigDialog->Values();
    core_.SaveStampSettings(typed.stampSizeIndex, typed.expiryIndex, typed.signaturePath);
}

void MainWindow::onAbout() {
    // The tray's About can come before the dialogs exist (during the first pass) and while
    // the box is already open.
    if (aboutDialog && !aboutDialog->isVisible())
        RunDialog(aboutDialog.get());
}

void MainWindow::onStartAtLogin(bool wanted) {
    ScopeExit show([this] {
        const QSignalBlocker quiet(startAtLogin_);
        startAtLogin_->setChecked(IsAutostartEnabled());
    });
    if (wanted)
        EnableAutostart(Typed(QCoreApplication::applicationFilePath()), options_.dataDirOption);
    else
        DisableAutostart();
}

std::optional<std::string> MainWindow::AskText(TextEntryDialog* dialog) {
    if (!dialog)
        return std::nullopt;
    dialog->Clear();
    RunDialog(dialog);
    if (!dialog->WasAccepted())
        return std::nullopt;
    return dialog->Text();
}

void MainWindow::RunDialog(QDialog* dialog) {
    openDialogs_.push_back(dialog);
    ScopeExit closed([this, dialog] { std::erase(openDialogs_, dialog); });
    dialog->exec();
}

// --- showing the core's state ----------------------------------------------------------

void MainWindow::ShowList(QListWidget* widget, const TrustedList& list) {
    const QSignalBlocker quiet(widget);
    const std::vector<std::string>& entries = list.Entries();
    bool same = static_cast<std::size_t>(widget->count()) == entries.size();
    for (std::size_t i = 0; same && i < entries.size(); ++i)
        same = widget->item(static_cast<int>(i))->text() == Shown(entries[i]);
    if (!same) {
        widget->clear();
        for (const std::string& entry : entries)
            widget->addItem(Shown(entry));
    }
    if (const std::optional<std::size_t> selected = list.Selected()) {
        widget->setCurrentRow(static_cast<int>(*selected), QItemSelectionModel::ClearAndSelect);
    } else {
        widget->clearSelection();
        widget->setCurrentRow(-1);
    }
}

void MainWindow::ShowState(bool settingsChanged) {
    ui_.userIdField->setText(Shown(core_.edt_username));
    // One '*' per character of the password; the text itself never reaches the widget.
    ui_.passwordField->setText(QString(Shown(core_.edt_password).size(), QLatin1Char('*')));
    ui_.mailServerField->setText(Shown(core_.edt_hostname));
    if (settingsChanged) {
        ui_.timerSettingField->setText(Shown(core_.timersettingtext));
        ui_.operationField->setText(Shown(core_.operationsettingtext));
    }
    ui_.lastFilteredLabel->setText(Shown(core_.lastfilteredtime));
    ui_.statusLabel->setText(Shown(core_.statusbar1));
    ui_.countLabel->setText(Shown(core_.statusbar2));

    ShowList(ui_.stampList, core_.stampList);
    ShowList(ui_.senderList, core_.senderlist);
    ShowList(ui_.mailingList, core_.mailinglist);
    ui_.selectedStampField->setText(Shown(core_.currentstamp));

    // The pass's working copy is empty between passes: nothing to redo then.
    if (ui_.pendingSummaries->count() > 0 || !core_.lbx_messages.empty()) {
        const QSignalBlocker quiet(ui_.pendingSummaries);
        ui_.pendingSummaries->clear();
        for (const std::string& line : core_.lbx_messages)
            ui_.pendingSummaries->addItem(Shown(line));
    }
    ui_.report->SetLines(core_.MailHeadersList);
}
