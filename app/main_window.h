// The main window: a thin binding over FilterCore. Each handler calls the core and then
// shows the core's state; the widgets never feed their text back. The controls and dialogs
// are built in main_window_layout.cpp, the menus in main_window_menus.cpp; showing, hiding
// and ending are in main_window_lifecycle.cpp.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <QUrl>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/pass_runner.h"
#include "core/clock.h"
#include "core/credential_store.h"
#include "core/filter_core.h"
#include "core/imap_restore.h"
#include "core/oauth.h"
#include "core/pass_session.h"

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class ErrorReporter;
class RejectedMailWindow;
class ReportView;
class SessionEndWatcher;
class TrayIcon;
class AboutDialog;
class StampConfigDialog;
class TextEntryDialog;
class UserInfoDialog;
class SignInDialog;

// The controls of the window, each with the objectName the layout gives it (in brackets).
struct MainWindowWidgets {
    QFrame* settingsPanel = nullptr;              // [settingsPanel]
    QLineEdit* userIdField = nullptr;             // [edt_username]
    QLineEdit* passwordField = nullptr;           // [edt_password], one '*' per character
    QLineEdit* mailServerField = nullptr;         // [edt_hostname]
    QLineEdit* timerSettingField = nullptr;       // [timersettingtext], accepts typing
    QLineEdit* operationField = nullptr;          // [operationsettingtext], accepts typing
    std::vector<QLabel*> settingsCaptions;        // the captions on the settings block
    QLabel* clockLabel = nullptr;                 // [currenttime]
    QLabel* lastFilteredLabel = nullptr;          // [lastfilteredtime]
    QLabel* statusLabel = nullptr;                // [statusbar1]
    QLabel* countLabel = nullptr;                 // [statusbar2]
    QFrame* buttonPanel = nullptr;                // [buttonPanel]
    QPushButton* startAutoFilterButton = nullptr; // [StartAutofilter]
    QPushButton* manualFilterButton = nullptr;    // [ManualFilter]
    QPushButton* generateStampButton = nullptr;   // [GenerateStamp]
    QPushButton* stopAutoFilterButton = nullptr;  // [StopAutoFilter]
    QPushButton* toolTrayButton = nullptr;        // [tooltraybtn]
    QPushButton* quitButton = nullptr;            // [Quitbtn]
    ReportView* report = nullptr;                 // [MailHeadersList]
    QListWidget* stampList = nullptr;             // [stampList]
    QListWidget* senderList = nullptr;            // [senderlist]
    QListWidget* mailingList = nullptr;           // [mailinglist]
    QLineEdit* selectedStampField = nullptr;      // [currentstamp]
};

// The pop-up menus of the controls (the tray menu belongs to TrayIcon).
struct MainWindowMenus {
    QMenu* stampMenu = nullptr;       // [PopupMenu2] on the stamp list
    QMenu* senderMenu = nullptr;      // [PopupMenu3] on the sender list
    QMenu* mailingListMenu = nullptr; // [PopupMenu4] on the mailing list
    QMenu* settingsMenu = nullptr;    // [PopupMenu5] on the settings block
    QMenu* buttonMenu = nullptr;      // [PopupMenu6] on the button row
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        // Whether the desktop has a notification area; unset: asked at the end of start-up.
        std::optional<bool> trayAvailable;
        // The --data-dir the program was started with, for the start-at-login entry; empty:
        // none was given.
        std::string dataDirOption;
        // The demo mailbox's server ("127.0.0.1:port"); empty: not the demo. In the demo the
        // title and status say so, and the start-at-login entry is left alone.
        std::string demoServer;
        // The store of an account's OAuth refresh token (given the account's label); by
        // default the Secret Service, where RefreshTokenAccount names its item.
        std::function<std::unique_ptr<CredentialStore>(const std::string& account)>
            makeRefreshTokenStore;
        // The token requests; by default over HTTPS with Qt Network.
        std::shared_ptr<OAuthTokenClient> tokenClient;
        // Called by the default endProcess just before _exit: what must not outlive the
        // process (the single-instance socket and lock). Empty: nothing.
        std::function<void()> beforeExit;
    };

    // Runs program start: the tray icon, the lists, both settings files and sealgate.conf,
    // the auto-filter and the start of its first pass (which ends on the worker thread once
    // the event loop runs); then hides the window (shows it where the desktop has no notification
    // area) and creates the dialogs. Without a settings file (a first start) there is no pass: once
    // the event loop runs, the window shows with User Information open. An error of start-up goes
    // to the reporter and skips the rest of start-up. dataDir ends with
    // '/'; store, clock and reporter must outlive the window, which sets itself as the
    // reporter's window.
    MainWindow(std::string dataDir, CredentialStore& store, Clock& clock, ErrorReporter& reporter,
               Options options = {});
    ~MainWindow() override;

    FilterCore& Core() { return core_; }
    const MainWindowWidgets& Ui() const { return ui_; }
    const MainWindowMenus& Menus() const { return menus_; }
    TrayIcon& Tray() { return *tray_; }
    QTimer* AutoFilterTimer() const { return autoFilterTimer_; }
    QTimer* ClockTimer() const { return clockTimer_; }
    ErrorReporter& Reporter() { return reporter_; }

    // Whether the window is shown (not in the tray).
    bool WindowShown() const { return windowShown_; }
    // Set by Quit; program start skips the message loop when Quit came before it ran.
    bool QuitRequested() const { return quitRequested_; }
    // The dialogs now shown modally, innermost last.
    const std::vector<QDialog*>& OpenDialogs() const { return openDialogs_; }

    // How the close request ends the process: by default _exit with the code, at once.
    std::function<void(int)> endProcess;
    // How Quit ends the message loop: by default QCoreApplication::exit(0).
    std::function<void()> endLoop;
    // How the File menu opens a folder or file: by default QDesktopServices::openUrl.
    std::function<bool(const QUrl&)> openUrl;
    // Starts the demo mailbox program; false when it could not be started. By default the
    // running executable with --demo.
    std::function<bool()> startDemo;
    // Makes the session of each pass: by default MakePassSession.
    SessionMaker makeSession;

    // The dialogs, created after start-up and kept for the whole run.
    std::unique_ptr<TextEntryDialog> senderDialog;
    std::unique_ptr<TextEntryDialog> mailingListDialog;
    std::unique_ptr<TextEntryDialog> ownStampDialog;
    std::unique_ptr<UserInfoDialog> userInfoDialog;
    std::unique_ptr<SignInDialog> signInDialog;
    std::unique_ptr<StampConfigDialog> stampConfigDialog;
    std::unique_ptr<AboutDialog> aboutDialog;

    // Trusted lists changed since they were loaded or saved (the core keeps track).
    bool HasUnsavedLists() const { return core_.HasUnsavedChanges(); }

    // Whether a filter pass runs on the worker thread now.
    bool PassRunning() const { return runner_->Running(); }
    // Whether the program waits for an IMAP server to announce new mail (IDLE, on a worker
    // thread of its own); PushWaiting once that wait has begun on the open folder.
    bool PushRunning() const { return pushRunner_ != nullptr; }
    bool PushWaiting() const { return pushWaiting_; }
    // Passes that wait for the running pass to end (at most one).
    std::size_t WaitingCommands() const { return waiting_.size(); }

    // The step that moves a message a pass moved on the server back to its folder, for the
    // Rejected Mail window's worker. Raises why it cannot start now.
    std::function<ImapRestoreResult()> MovedMailRestore(const ImapMove& move);
    // Trust Sender and Trust Mailing List from the Rejected Mail window and the report:
    // adds the addresses not yet in the list and saves it as Save does. Returns how many
    // were new; nullopt while a pass runs (they are added when it has ended). Raises what
    // the save raised.
    std::optional<std::size_t> TrustAddresses(ListName list,
                                              const std::vector<std::string>& addresses);
    // The commands a right click on report line row offers beyond Copy: Trust Sender for
    // the From of a rejected, deleted or kept message.
    void AddReportLineCommands(QMenu& menu, int row);
    RejectedMailWindow* RejectedMail() const { return rejectedMail_; }
    // The OAuth tokens of the account as User Information names it now.
    TokenKeeper& Keeper();
    // The browser sign-in from the Sign-in dialog: saves the choice, runs the flow and
    // returns the text that says how it went.
    QString SignInWithBrowser(SignIn signIn, const OAuthSettings& oauth);
    // "Signed in as ..." or "Not signed in", for the Sign-in dialog.
    QString SignedInText();

    // Shows the core's state in the widgets. The two settings texts that accept typing are
    // rewritten only when the settings were loaded or saved.
    void ShowState(bool settingsChanged = false);

public slots:
    // The commands. Each raises what the core raised, after showing the core's state; the
    // application object reports it. What the core kept stays as the core says. While a
    // pass runs every command acts at once: the pass works on the snapshot it started from,
    // and what a command changes applies to the next pass. Only a further pass waits (one
    // at most) and starts after the running one; an error of a pass is reported when it
    // has ended.
    void onStartAutoFilter();
    void onStopAutoFilter();
    void onManualFilter();
    void onAutoFilterTick();
    void onClockTick();

    void onGenerateStamp();
    void onCreateOwnStamp();
    void onDeleteStamp();
    void onPrintStampToFile();
    void onSaveStampList();
    void onStampChosen();

    void onAddSender();
    void onDeleteSender();
    void onSaveSenderList();
    void onAddMailingList();
    void onDeleteMailingList();
    void onSaveMailingList();

    void onUserInformation();
    // Filter > Judge Old Mail Once (IMAP): a Read-only pass over every message already in
    // the folder, then, in Normal mode and once the user has confirmed the count, the pass
    // that acts on them. Old mail is never acted on without that confirmation.
    void onJudgeOldMail();
    void onStampConfiguration();
    void onAbout();
    // File > Open Deleted Mail Folder (its Maildir created 0700 when missing; FileError
    // when it cannot be) and File > Open Filter Log (says so while there is no log yet).
    void onOpenDeletedMail();
    void onOpenFilterLog();
    // File > Rejected Mail, and a click on the notice of a pass that rejected mail: the
    // window of kept copies, read afresh.
    void onRejectedMail();
    // A click on a notification: the Rejected Mail window after a pass's notice, else the
    // main window (as a second start shows it).
    void onNoticeActivated();
    // Tools > Start when I log in: writes or removes the autostart entry; the check shows
    // whether the entry exists, also after a failure.
    void onStartAtLogin(bool wanted);
    // The first start's "Try the demo mailbox": starts the demo as a program of its own, so
    // the welcome stays open for the real account.
    void onTryDemo();
    // User Information's Sign-in button: the Sign-in dialog, saved on OK.
    void onSignInSettings();

    void onToolTray();
    void onRestore();
    void onTrayActivated();
    // A second start asked for this window: shown as a tray click shows it.
    void onShowRequested();
    // Quit, File > Exit, the tray's Exit and the close box: asks about unsaved lists, then
    // ends the loop.
    void onQuit();
    // The end of the session (signals, the session manager): cancels a running pass (no
    // QUIT, nothing committed), saves changed lists, removes the icon and ends the process
    // at once with exit code 0.
    void onCloseRequested();

private slots:
    void onPassProgress(int step, long long done, long long total);
    void onPassFinished(JobOutcome outcome);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls in their layouts, the Tab order, the window's size and place
    // (main_window_layout.cpp).
    void BuildLayout();
    void SetReadingOrder();
    void PlaceWindow();
    // The menus and what the controls and the tray icon send (main_window_menus.cpp).
    void BuildMenus();
    void BuildMenuBar();
    void BuildPopupMenus();
    void ConnectControls();
    void ConnectTray();
    void RunStartUp();
    // The first start (no settings file): the window and User Information with its
    // welcome; the auto-filter starts when it is confirmed, else stays off.
    void RunFirstStart();
    // User Information; true when it was confirmed and saved.
    bool EditUserInformation(bool welcome);
    // Asks the core's question before Normal mode takes effect; true: switch all the same.
    bool ConfirmNormalMode(const std::string& question);
    void CreateDialogs();
    void ShowMainWindow();
    bool TrayAvailable() const;
    bool Demo() const { return !options_.demoServer.empty(); }
    void ShowList(QListWidget* widget, const TrustedList& list);
    // Opens a dialog modally, in front and with the focus; Quit closes it as through its
    // frame. A dialog already open is brought to the front instead: false then.
    bool RunDialog(QDialog* dialog);
    // Brings an open dialog to the front with the focus; false when it is not open.
    bool RaiseIfOpen(QDialog* dialog);
    // Opens a one-field dialog afresh; the typed text, or nothing after Cancel.
    std::optional<std::string> AskText(TextEntryDialog* dialog);
    // Asks about unsaved lists before Quit; false: the user cancelled.
    bool ConfirmQuit();
    // Saves the changed lists on the way out. A list that fails is logged (filter.log and
    // standard error) and shown with its reason: Retry, Quit Anyway or, where mayCancel,
    // Cancel. True: the program may end.
    bool SaveListsBeforeExit(bool mayCancel);
    // The close request's save: logged, never asked, since the session is ending.
    void SaveListsAtSessionEnd();
    // The close box without a notification area: quit, or hide the window and say how it
    // comes back. True: the program goes on (hidden, or the user cancelled).
    bool KeepFilteringInBackground();
    // While a pass runs, keeps the pass command to run after it (once) and returns true.
    bool WaitForPass(void (MainWindow::*command)());
    bool WaitForPass(std::function<void()> command);
    void RunWaitingCommands();
    // Cancels a running pass and gives its worker a short while to end; true when it did.
    bool CancelPass();
    // What a pass judges: the new mail, or (asked once by the user) the old mail of an IMAP
    // folder, looked at Read-only first and then acted on.
    enum class PassKind { Ordinary, OldMailLook, OldMailAct };
    void StartPass(PassKind kind);
    // After the look at old mail: says what it found and, in Normal mode, asks before the
    // pass that acts on it (main_window_old_mail.cpp).
    void AskToActOnOldMail(int judged, int rejected);
    // After a pass: the wait for new mail where the IMAP server offers it, else the interval
    // (main_window_push.cpp). passWentWell: it filtered; pushPoint: what its session said.
    void FollowPassWithWait(bool passWentWell, PushPoint pushPoint);
    // Starts the wait for new mail, unless a pass runs or the auto-filter is off.
    void StartPush();
    // Ends the wait for new mail at once (its worker ends by itself); the interval remains.
    void StopPush();
    // A confirmed settings change: a running wait starts again with the new settings.
    void RestartPush();
    void PushBegan(PassRunner* runner);
    void PushEnded(PassRunner* runner, const JobOutcome& outcome);
    // The report view, from the core's report.
    void ShowReport();
    // The status panel alone, for progress.
    void ShowStatus(const WindowTexts& texts);
    void ShowTrayNotice();
    // An open Rejected Mail window reads the folder again after a pass (main_window_review.cpp).
    void ShowNewCopies();
    // The certificate a failed pass met: presented (empty: none), its "host:port", and the
    // fingerprint trusted for that server before (empty: a first unknown certificate).
    struct CertificateChoice {
        std::string presented;
        std::string server;
        std::string pinned;
    };
    void ReportPassError(const std::string& errorText, const CertificateChoice& certificate);
    // The note that the window stays open for want of a notification area, while it holds.
    void ShowNoTrayNote();

    SecureRandom random_;
    FilterCore core_;
    Clock& clock_;
    ErrorReporter& reporter_;
    Options options_;
    // The OAuth tokens, made on first use for the account they belong to.
    std::unique_ptr<CredentialStore> refreshTokens_;
    std::unique_ptr<TokenKeeper> keeper_;
    CredentialAccount keeperAccount_;
    MainWindowWidgets ui_;
    MainWindowMenus menus_;
    TrayIcon* tray_ = nullptr;
    QTimer* autoFilterTimer_ = nullptr; // [Timer1]
    QTimer* clockTimer_ = nullptr;      // [Timer2]
    QAction* startAtLogin_ = nullptr;   // [StartAtLogin1]
    SessionEndWatcher* sessionEnd_ = nullptr;
    bool windowShown_ = false;
    bool quitRequested_ = false;
    bool firstStartPending_ = false;
    bool askingToQuit_ = false;
    bool closing_ = false;
    bool noTrayNote_ = false;
    std::vector<QDialog*> openDialogs_;
    PassRunner* runner_ = nullptr;
    PassKind runningKind_ = PassKind::Ordinary;
    PassRunner* pushRunner_ = nullptr;  // the wait for new mail, while there is one
    bool pushWaiting_ = false;          // it has begun waiting in IDLE
    std::uint32_t pushSeenUidNext_ = 0; // the folder's UIDNEXT the last pass saw
    // The running pass's session, so a cancel can shut its socket down from this thread.
    std::shared_ptr<MailboxSession> session_;
    // A command waiting for the pass: a slot, or a step with its arguments bound.
    struct WaitingCommand {
        void (MainWindow::*slot)() = nullptr;
        std::function<void()> step;
    };
    std::deque<WaitingCommand> waiting_;
    RejectedMailWindow* rejectedMail_ = nullptr;
    bool passNoticeShown_ = false; // the last notification was a pass's
};
