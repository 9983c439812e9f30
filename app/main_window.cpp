#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSignalBlocker>
#include <cstdlib>
#include <unistd.h>
#include <utility>

#include "app/about_dialog.h"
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
}

MainWindow::~MainWindow() {
    reporter_.SetWindow(nullptr);
}

void MainWindow::CreateDialogs() {
    senderDialog = std::make_unique<TextEntryDialog>(TextEntryKind::Sender);
    mailingListDialog = std::make_unique<TextEntryDialog>(TextEntryKind::MailingList);
    ownStampDialog = std::make_unique<TextEntryDialog>(TextEntryKind::OwnStamp);
    userInfoDialog = std::make_unique<UserInfoDialog>();
    stampConfigDialog = std::make_unique<StampConfigDialog>();
    AboutFacts facts;
    facts.version = QCoreApplication::applicationVersion();
    facts.dataDirectory = Shown(core_.ProgramDir());
    facts.documentUrl = InstalledDocumentUrl(QCoreApplication::applicationDirPath());
    aboutDialog = std::make_unique<AboutDialog>(facts);
    // Modal to the main window only: the tray icon and its menu keep answering.
    for (QDialog* dialog : std::initializer_list<QDialog*>{
             senderDialog.get(), mailingListDialog.get(), userInfoDialog.get(), aboutDialog.get(),
             stampConfigDialog.get(), ownStampDialog.get()}) {
        dialog->setParent(this, dialog->windowFlags());
        dialog->setWindowModality(Qt::WindowModal);
    }
}

// --- start-up and the auto-filter ------------------------------------------------------

void MainWindow::RunStartUp() {
    tray_->Show();
    core_.lastfilteredtime = "Last filtered time...";
    core_.statusbar1 = "Status...";
    core_.statusbar2 = "Emails filtered...";
    ShowState();
    core_.SessionOpen = false;
    clockTimer_->start();

    core_.ResolvePaths();
    core_.LoadStampList();
    savedStamps_ = core_.stampList.Entries();
    core_.LoadSenderList();
    savedSenders_ = core_.senderlist.Entries();
    core_.LoadMailingList();
    savedMailingLists_ = core_.mailinglist.Entries();
    core_.LoadUserSettings();
    ShowState(true);
    core_.LoadStampSettings();
    ShowState(true);

    onStartAutoFilter();
    windowShown_ = false;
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
            savedStamps_ = core_.stampList.Entries();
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
    savedStamps_ = core_.stampList.Entries();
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
    savedSenders_ = core_.senderlist.Entries();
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
    savedMailingLists_ = core_.mailinglist.Entries();
}

// --- settings dialogs and the About box ------------------------------------------------

void MainWindow::onUserInformation() {
    if (!userInfoDialog)
        return;
    UserInfoValues shown;
    shown.userId = core_.User.UserId;
    shown.password = core_.User.Password;
    shown.mailServer = core_.User.MailServer;
    shown.timerIndex = core_.User.TimerIndex;
    shown.operationMode = core_.User.OperationMode;
    userInfoDialog->Load(shown);
    RunDialog(userInfoDialog.get());
    if (!userInfoDialog->WasAccepted())
        return;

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

// --- the tray and the ways out ---------------------------------------------------------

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
    if (!windowShown_ || isMinimized() || !isVisible())
        ShowMainWindow();
}

void MainWindow::onRestore() {
    onTrayActivated();
}

void MainWindow::onToolTray() {
    // Without a notification area a hidden window could not be brought back.
    if (!TrayAvailable()) {
        ui_.statusLabel->setText(QStringLiteral("No notification area: the window stays open"));
        return;
    }
    hide();
    windowShown_ = false;
}

bool MainWindow::ConfirmQuit() {
    if (!HasUnsavedLists())
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Sealgate"),
                    QStringLiteral("The trusted lists have changes that are not saved.\n"
                                   "Save them before quitting?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("unsavedListsBox"));
    box.setDefaultButton(QMessageBox::Save);
    box.setWindowModality(Qt::WindowModal);
    const int answer = box.exec();
    if (answer == QMessageBox::Save) {
        SaveChangedLists();
        return true;
    }
    return answer == QMessageBox::Discard;
}

void MainWindow::onQuit() {
    if (!ConfirmQuit())
        return;
    tray_->Hide();
    quitRequested_ = true;
    // An open dialog closes as through its frame; its opener finishes after this handler.
    for (auto it = openDialogs_.rbegin(); it != openDialogs_.rend(); ++it)
        (*it)->reject();
    QCoreApplication::processEvents();
    endLoop();
}

void MainWindow::onCloseRequested() {
    // The session is ending: keep what the user added, then go at once. A list that cannot
    // be saved must not keep the program from ending.
    try {
        SaveChangedLists();
    } catch (const std::exception&) {
    }
    tray_->Hide();
    endProcess(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    onCloseRequested();
    event->accept();
}

// --- unsaved lists ---------------------------------------------------------------------

bool MainWindow::HasUnsavedLists() const {
    return core_.stampList.Entries() != savedStamps_ ||
           core_.senderlist.Entries() != savedSenders_ ||
           core_.mailinglist.Entries() != savedMailingLists_;
}

void MainWindow::SaveChangedLists() {
    std::exception_ptr first;
    auto attempt = [&first](bool changed, auto save) {
        if (!changed)
            return;
        try {
            save();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    };
    attempt(core_.stampList.Entries() != savedStamps_, [this] { onSaveStampList(); });
    attempt(core_.senderlist.Entries() != savedSenders_, [this] { onSaveSenderList(); });
    attempt(core_.mailinglist.Entries() != savedMailingLists_, [this] { onSaveMailingList(); });
    if (first)
        std::rethrow_exception(first);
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

    {
        const QSignalBlocker quiet(ui_.pendingSummaries);
        ui_.pendingSummaries->clear();
        for (const std::string& line : core_.lbx_messages)
            ui_.pendingSummaries->addItem(Shown(line));
    }
    ui_.report->SetLines(core_.MailHeadersList);
}
