#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSessionManager>
#include <QSignalBlocker>
#include <algorithm>
#include <unistd.h>
#include <utility>

#include "app/about_dialog.h"
#include "app/autostart.h"
#include "app/error_reporter.h"
#include "app/report_view.h"
#include "app/session_end.h"
#include "app/sign_in_dialog.h"
#include "app/stamp_config_dialog.h"
#include "app/text_entry_dialog.h"
#include "app/tray_icon.h"
#include "app/ui_common.h"
#include "app/user_info_dialog.h"
#include "core/auto_filter_timer.h"
#include "core/pop3_session_factory.h"
#include "core/settings.h"

namespace {

// A screen reader hears a label only by its accessible name (Qt gives labels no text of
// their own over AT-SPI), so a panel's name says what it is and then what it shows; heard,
// when given, is the whole of a text cut to fit the panel.
void ShowOnPanel(QLabel* panel, const QString& text, const QString& heard = {}) {
    static const char* const What = "sealgatePanelName";
    if (!panel->property(What).isValid())
        panel->setProperty(What, panel->accessibleName());
    const QString what = panel->property(What).toString();
    const QString said = heard.isEmpty() ? text : heard;
    panel->setText(text);
    panel->setAccessibleName(
        said.isEmpty() || what.isEmpty()
            ? what
            : MainWindow::tr("%1: %2", "a panel's name, then its text").arg(what, said));
}

} // namespace

MainWindow::MainWindow(std::string dataDir, CredentialStore& store, Clock& clock,
                       ErrorReporter& reporter, Options options)
    : core_(std::move(dataDir), store, clock, random_), clock_(clock), reporter_(reporter),
      options_(std::move(options)) {
    UseProgramFont();
    reporter_.SetWindow(this);
    endProcess = [this](int code) {
        if (options_.beforeExit)
            options_.beforeExit();
        ::_exit(code);
    };
    endLoop = [] { QCoreApplication::exit(0); };
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    makeSession = [this](const PassInput& input) {
        return MakePassSession(input, {[this] { return core_.OAuthSetup(); },
                                       [this]() -> TokenKeeper& { return Keeper(); }});
    };
    startDemo = [] {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                       {QStringLiteral("--demo")});
    };

    runner_ = new PassRunner(this);
    connect(runner_, &PassRunner::Progress, this, &MainWindow::onPassProgress);
    connect(runner_, &PassRunner::Finished, this, &MainWindow::onPassFinished);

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
    PlaceWindow();
    if (Demo()) {
        setWindowTitle(tr("%1 - Demo mailbox").arg(windowTitle()));
        startAtLogin_->setEnabled(false);
    }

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
        reporter_.Report(ErrorMessage(error));
    }

    // The program lives in the tray; without a notification area it must stay reachable.
    // The demo is there to be watched: its window shows from the start.
    hide();
    windowShown_ = false;
    if (!TrayAvailable() || Demo())
        ShowMainWindow();
    CreateDialogs();
    // From the event loop, so the window is up and the program answers while it is open.
    if (firstStartPending_)
        QTimer::singleShot(0, this, &MainWindow::RunFirstStart);
}

MainWindow::~MainWindow() {
    // A pass still running ends without QUIT; its worker ends once its socket is shut.
    closing_ = true;
    runner_->Cancel();
    StopPush();
    reporter_.SetWindow(nullptr);
}

// --- start-up and the auto-filter ------------------------------------------------------

void MainWindow::RunStartUp() {
    tray_->Show();
    ShowState();
    clockTimer_->start();

    core_.LoadStampList();
    core_.LoadSenderList();
    core_.LoadMailingList();
    core_.LoadUserSettings();
    ShowState(true);
    core_.LoadStampSettings();
    ShowState(true);
    core_.LoadConfig();

    // A new user (no settings file yet) is asked for the account before any pass.
    if (core_.FirstStart())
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

bool MainWindow::WaitForPass(void (MainWindow::*command)()) {
    if (!runner_->Running())
        return false;
    // One pass after the running one is all a queue of clicks and ticks can ask for.
    if (std::none_of(waiting_.begin(), waiting_.end(),
                     [](const WaitingCommand& waiting) { return waiting.slot != nullptr; }))
        waiting_.push_back({command, {}});
    return true;
}

bool MainWindow::WaitForPass(std::function<void()> command) {
    if (!runner_->Running())
        return false;
    waiting_.push_back({nullptr, std::move(command)});
    return true;
}

void MainWindow::RunWaitingCommands() {
    // Each one may start a pass again; the rest then wait for that one.
    while (!waiting_.empty() && !runner_->Running() && !closing_) {
        const WaitingCommand command = std::move(waiting_.front());
        waiting_.pop_front();
        try {
            if (command.slot != nullptr)
                (this->*command.slot)();
            else
                command.step();
        } catch (const std::exception& error) {
            reporter_.Report(ErrorMessage(error));
        }
    }
}

void MainWindow::onStartAutoFilter() {
    const int interval = core_.AutoFilterIntervalMs();
    if (AutoFilterTimerRestarts(autoFilterTimer_->isActive(), autoFilterTimer_->interval(),
                                interval))
        autoFilterTimer_->start(interval);
    core_.AutoFilterStarted();
    ShowState();
    onManualFilter();
}

void MainWindow::onStopAutoFilter() {
    // At once, also during a pass: no timed pass follows the running one.
    std::erase_if(waiting_, [](const WaitingCommand& waiting) {
        return waiting.slot == &MainWindow::onAutoFilterTick;
    });
    autoFilterTimer_->stop();
    StopPush();
    core_.SetWaitMode(WaitMode::Interval);
    core_.AutoFilterStopped();
    ShowState();
}

void MainWindow::onAutoFilterTick() {
    // One recurring error must not pile up reports: no timed pass while one is shown.
    if (reporter_.PassReportShowing())
        return;
    // At most one tick waits for a running pass.
    if (WaitForPass(&MainWindow::onAutoFilterTick))
        return;
    onManualFilter();
}

void MainWindow::onClockTick() {
    ShowOnPanel(ui_.clockLabel, BytesAsText(core_.Texts().currentTime));
    // A notification area that appears later (a panel started after the program) ends the
    // note that the window must stay open.
    if (noTrayNote_ && TrayAvailable()) {
        noTrayNote_ = false;
        ShowState();
    }
}

// --- settings dialogs, the File menu and the About box ---------------------------------

void MainWindow::onUserInformation() {
    EditUserInformation(false);
}

bool MainWindow::EditUserInformation(bool welcome) {
    if (!userInfoDialog || RaiseIfOpen(userInfoDialog.get()))
        return false;
    UserInfoValues shown;
    const UserSettings user = core_.SettingsToEdit();
    shown.userId = user.userId;
    shown.password = user.password;
    shown.mailServer = user.mailServer;
    shown.timerIndex = user.timerIndex;
    shown.operationMode = user.operationMode;
    shown.security = SecurityName(core_.SecurityMode());
    shown.tlsFingerprint = core_.TrustedFingerprint();
    shown.protocol = ProtocolName(core_.Protocol());
    shown.imapFolder = core_.Imap().folder;
    shown.imapRejectFolder = core_.Imap().rejectFolder;
    shown.imapReject = ImapRejectName(core_.Imap().reject);
    userInfoDialog->Load(shown, welcome);
    RunDialog(userInfoDialog.get());
    if (!userInfoDialog->WasAccepted())
        return false;

    const UserInfoValues typed = userInfoDialog->Values();
    UserSettings settings;
    settings.userId = typed.userId;
    settings.password = typed.password;
    settings.mailServer = typed.mailServer;
    settings.timerIndex = typed.timerIndex;
    settings.operationMode = typed.operationMode;
    if (const std::string question = core_.NormalModeQuestion(typed.operationMode);
        !question.empty() && !ConfirmNormalMode(question))
        settings.operationMode = OperationMode::ReadOnly;
    // Also when the keyring refused the password after the file was written, the mode in
    // effect may have changed: the report must follow it before the error goes on.
    ScopeExit follow([this] {
        if (core_.ReportCleared())
            ShowReport();
        ShowState(true);
    });
    // Before the user settings: the password is kept in the keyring under the protocol.
    core_.SetMailboxByName(typed.protocol, typed.imapFolder, typed.imapRejectFolder,
                           typed.imapReject);
    // A wait for new mail holds the old settings' connection.
    ScopeExit restartPush([this] { RestartPush(); });
    core_.SaveUserSettings(settings);
    core_.SetSecurityByName(typed.security);
    if (typed.tlsFingerprint.empty() && !core_.TrustedFingerprint().empty())
        core_.ClearTrustedCertificate();
    return true;
}

bool MainWindow::ConfirmNormalMode(const std::string& question) {
    QMessageBox box(QMessageBox::Warning, tr("Sealgate"), BytesAsText(question),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("normalModeBox"));
    QPushButton* normal = box.addButton(tr("Switch to Normal"), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(tr("Keep Read-only"), QMessageBox::RejectRole);
    // Deleting is never what a press of Enter chooses.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    openDialogs_.push_back(&box);
    ScopeExit closed([this, &box] { std::erase(openDialogs_, &box); });
    box.exec();
    return box.clickedButton() == normal;
}

void MainWindow::onStampConfiguration() {
    if (!stampConfigDialog || RaiseIfOpen(stampConfigDialog.get()))
        return;
    const StampSettings& current = core_.StampConfig();
    stampConfigDialog->Load({current.stampSizeIndex, current.expiryIndex, current.signaturePath});
    RunDialog(stampConfigDialog.get());
    if (!stampConfigDialog->WasAccepted())
        return;
    const StampConfigValues typed = stampConfigDialog->Values();
    core_.SaveStampSettings(typed.stampSizeIndex, typed.expiryIndex, typed.signaturePath);
}

void MainWindow::onOpenDeletedMail() {
    const std::string folder = core_.DeletedMailFolderToOpen();
    openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(folder))));
}

void MainWindow::onOpenFilterLog() {
    std::string notYet;
    const std::optional<std::string> log = core_.FilterLogToOpen(notYet);
    // Not a failure: said here, not raised.
    if (!log) {
        reporter_.Report(BytesAsText(notYet));
        return;
    }
    openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(*log))));
}

void MainWindow::onAbout() {
    // The tray's About can come before the dialogs exist (during start-up).
    if (aboutDialog)
        RunDialog(aboutDialog.get());
}

void MainWindow::onStartAtLogin(bool wanted) {
    if (Demo())
        return;
    ScopeExit show([this] {
        const QSignalBlocker quiet(startAtLogin_);
        startAtLogin_->setChecked(IsAutostartEnabled());
    });
    if (wanted)
        EnableAutostart(TypedBytes(QCoreApplication::applicationFilePath()),
                        options_.dataDirOption);
    else
        DisableAutostart();
}

void MainWindow::onTryDemo() {
    if (!startDemo())
        reporter_.Report(tr("The demo mailbox could not be started."));
}

std::optional<std::string> MainWindow::AskText(TextEntryDialog* dialog) {
    // A second click leaves what is typed in the open one alone.
    if (!dialog || RaiseIfOpen(dialog))
        return std::nullopt;
    dialog->Clear();
    RunDialog(dialog);
    if (!dialog->WasAccepted())
        return std::nullopt;
    return dialog->Text();
}

bool MainWindow::RaiseIfOpen(QDialog* dialog) {
    if (std::find(openDialogs_.begin(), openDialogs_.end(), dialog) == openDialogs_.end())
        return false;
    dialog->raise();
    dialog->activateWindow();
    return true;
}

bool MainWindow::RunDialog(QDialog* dialog) {
    if (RaiseIfOpen(dialog))
        return false;
    openDialogs_.push_back(dialog);
    ScopeExit closed([this, dialog] { std::erase(openDialogs_, dialog); });
    // Opened from the tray or over another box, it must still come up in front, with the
    // keyboard focus.
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->raise();
        dialog->activateWindow();
    });
    dialog->exec();
    return true;
}

// --- showing the core's state ----------------------------------------------------------

void MainWindow::ShowStatus(const WindowTexts& texts) {
    QString status = BytesAsText(texts.status);
    if (!texts.statusDetail.empty()) {
        // The reason is cut to the panel rather than widening the window for it; the
        // tooltip holds all of it.
        const QFontMetrics metrics(ui_.statusLabel->font());
        const QString base = BytesAsText(texts.statusBase);
        const int room = ui_.statusLabel->contentsRect().width() - 8;
        if (metrics.horizontalAdvance(status) > room) {
            const QString head = base + QStringLiteral(": ");
            const QString detail =
                metrics.elidedText(BytesAsText(texts.statusDetail), Qt::ElideRight,
                                   room - metrics.horizontalAdvance(head));
            status = detail.size() > 1 ? head + detail : base;
        }
    }
    const QString whole = BytesAsText(texts.status);
    ShowOnPanel(ui_.statusLabel, Demo() ? tr("Demo: %1").arg(status) : status,
                Demo() ? tr("Demo: %1").arg(whole) : whole);
    ui_.statusLabel->setToolTip(BytesAsText(texts.statusToolTip));
    if (noTrayNote_)
        ShowNoTrayNote();
}

void MainWindow::ShowNoTrayNote() {
    ShowOnPanel(ui_.statusLabel, tr("No notification area: the window stays open"));
}

void MainWindow::ShowState(bool settingsChanged) {
    const WindowTexts texts = core_.Texts();
    ui_.userIdField->setText(BytesAsText(texts.userId));
    // One '*' per character of the password; the text itself never reaches the widget.
    ui_.passwordField->setText(BytesAsText(texts.passwordMask));
    ui_.mailServerField->setText(BytesAsText(texts.server));
    if (settingsChanged) {
        ui_.timerSettingField->setText(BytesAsText(texts.timerSetting));
        ui_.operationField->setText(BytesAsText(texts.operationSetting));
    }
    ShowOnPanel(ui_.lastFilteredLabel, BytesAsText(texts.lastFiltered));
    ShowStatus(texts);
    ShowOnPanel(ui_.countLabel, BytesAsText(texts.emailCount));
    tray_->SetToolTip(Demo() ? tr("Demo mailbox - %1").arg(BytesAsText(texts.trayToolTip))
                             : BytesAsText(texts.trayToolTip));
    tray_->SetLook(texts.trayLook);

    ShowList(ui_.stampList, core_.Stamps());
    ShowList(ui_.senderList, core_.Senders());
    ShowList(ui_.mailingList, core_.MailingLists());
    ui_.selectedStampField->setText(BytesAsText(texts.selectedStamp));
}
