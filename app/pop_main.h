// The main window: a thin binding over FilterCore. Each handler keeps its name, calls the
// core and then shows the core's state; the widgets never feed their text back.
#pragma once

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/credential_store.h"
#include "core/filter_core.h"

class Tsenderform;
class Tmailinglistform;
class Tuserinfoform;
class Thelpform;
class Tstampconfigform;
class Tcreatestampform;
class SessionEndWatcher;

class Tmainform : public QMainWindow {
    Q_OBJECT
public:
    // Runs program start: the window with its creation handler Formcreate (tray icon,
    // files, settings, the auto-filter and its first pass), then hides the window (shows
    // it where the desktop has no notification area) and creates the six dialogs.
    // An error of Formcreate goes to ShowErrorReport and skips the rest of Formcreate.
    // programDir ends with '/'; store and clock must outlive the window. Sets mainform,
    // puts ShowErrorReport into SealgateApplication::ReportError and makes the dialogs'
    // face the application's font. Menu items are QActions named as in the window
    // definition (Exit2 = File > Exit, StartAutoFilter1, StopAutoFilter1, ManualFilter1,
    // GenerateStamp2, CreateOwnStamp1, DeleteStamp2, PrintCurrentStamptofile1,
    // SaveStampList1, AddTrustedSender1, DeleteSender2, SaveSendersList1, AddMailingList1,
    // DeleteMailingList2, SaveMailingList1, UserInformation1, StampConfiguration1, About1;
    // tray: Restore1, ManualFilter2, About2, Exit1; pop-ups 2 to 6: GenerateStamp1,
    // CreateOwnStamp2, DeleteStamp1, PrintCurrentStamptofile2, SaveStamp1, AddSender1,
    // DeleteSender1, SaveSendersList2, AddMailingList2, DeleteMailingList1,
    // SaveMailingList2, UserInformation2, StampConfiguration2).
    Tmainform(std::string programDir, CredentialStore& store, Clock& clock);
    ~Tmainform() override;

    FilterCore& Core() { return core_; }

    // --- state ---------------------------------------------------------------------------
    QTimer* Timer1; // auto-filter
    QTimer* Timer2; // clock
    bool WindowShown = false;
    // Error reports of failed passes now on screen; a timer tick starts no pass meanwhile.
    int PassErrorShowing = 0;

    // Set by Quit; program start skips the message loop when Quit came before it ran.
    bool QuitRequested = false;

    // --- hooks (tests replace them; the defaults are what the program does) --------------
    // How the close request ends the process: by default _exit with the code, at once.
    std::function<void(int)> EndProcess;
    // How Quit ends the message loop: by default QCoreApplication::exit(0).
    std::function<void()> EndLoop;
    // Shows one error report; by default a modal message box. Static, because the first
    // pass runs inside the constructor: set it before constructing the window.
    static std::function<void(const QString&)> ErrorBox;
    // Whether the desktop has a notification area; by default
    // QSystemTrayIcon::isSystemTrayAvailable(). Read once, at the end of construction.
    static std::function<bool()> TrayAvailable;

    // --- controls ------------------------------------------------------------------------
    QFrame* settingsPanel;
    QLineEdit* edt_username;
    QLineEdit* edt_password;
    QLineEdit* edt_hostname;
    QLineEdit* timersettingtext;
    QLineEdit* operationsettingtext;
    QLabel* currenttime;
    QLabel* lastfilteredtime;
    QLabel* statusbar1;
    QLabel* statusbar2;
    QFrame* buttonPanel;
    QPushButton* StartAutofilter;
    QPushButton* ManualFilter;
    QPushButton* GenerateStamp;
    QPushButton* StopAutoFilter;
    QPushButton* tooltraybtn;
    QPushButton* Quitbtn;
    QListWidget* lbx_messages;
    QPlainTextEdit* MailHeadersList;
    QListWidget* stampList;
    QListWidget* senderlist;
    QListWidget* mailinglist;
    QLineEdit* currentstamp;

    QSystemTrayIcon* TrayIcon = nullptr;
    QMenu* PopupMenu1 = nullptr; // tray
    QMenu* PopupMenu2;           // stamp list
    QMenu* PopupMenu3;           // sender list
    QMenu* PopupMenu4;           // mailing list
    QMenu* PopupMenu5;           // settings block
    QMenu* PopupMenu6;           // button row

    // --- dialogs (created after Formcreate, kept for the whole run) ----------------------
    std::unique_ptr<Tsenderform> senderform;
    std::unique_ptr<Tmailinglistform> mailinglistform;
    std::unique_ptr<Tuserinfoform> userinfoform;
    std::unique_ptr<Thelpform> helpform;
    std::unique_ptr<Tstampconfigform> stampconfigform;
    std::unique_ptr<Tcreatestampform> createstampform;

    // The error report: ErrorBox with the text. While it reports a failed pass,
    // PassErrorShowing is raised. The application's notify() comes here.
    void ShowErrorReport(const QString& text);

    // The dialogs now shown modally by RunDialog, innermost last.
    const std::vector<QDialog*>& OpenDialogs() const { return openDialogs_; }

public slots:
    void StartAutofilterClick();
    void StopAutoFilterClick();
    void ManualFilterClick();
    void Timer1Timer();
    void printcurrenttime();

    void GenerateStampClick();
    void GenerateStamp1Click();
    void CreateOwnStamp1Click();
    void CreateOwnStamp2Click();
    void DeleteStamp1Click();
    void PrintCurrentStamptofile1Click();
    void SaveStampList1Click();
    void SaveStamp1Click();
    void printcurrentstamp();

    void AddTrustedSender1Click();
    void AddSender1Click();
    void DeleteSender1Click();
    void SaveSendersList1Click();
    void SaveSendersList2Click();
    void AddMailingList1Click();
    void AddMailingList2Click();
    void DeleteMailingList1Click();
    void SaveMailingList1Click();
    void SaveMailingList2Click();

    void UserInformation1Click();
    void UserInformation2Click();
    void StampConfiguration1Click();
    void StampConfiguration2Click();
    void About1Click();

    void tooltraybtnClick();
    void Restore1Click();
    void QuitbtnClick();
    void Exit1Click();
    // The close request: remove the icon and end the process at once with exit code 0.
    void WinShutdown(bool& CanClose);

    // The tray icon's mouse handling.
    void WndProc(QSystemTrayIcon::ActivationReason reason);

    // Shows the core's state in the widgets. The two settings texts that accept typing are
    // rewritten only when the settings were loaded or saved.
    void ShowState(bool settingsChanged = false);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Formcreate();
    void BuildControls();
    void BuildMenus();
    void BuildTrayIcon();
    void CreateDialogs();
    void ShowMainWindow();
    void ShowList(QListWidget* widget, const TrustedList& list);
    // Opens a dialog modally; Quit closes it as through its frame.
    void RunDialog(QDialog* dialog);
    void ConnectPopup(QWidget* control, QMenu* menu);
    QAction* AddItem(QMenu* menu, const char* name, const char* caption,
                     void (Tmainform::*handler)());

    SecureRandom random_;
    FilterCore core_;
    Clock& clock_;
    SessionEndWatcher* sessionEnd_ = nullptr;
    bool passFailed_ = false;              // the error now going to the report came from a pass
    std::vector<std::string> shownReport_; // the report lines now in MailHeadersList
    std::vector<QDialog*> openDialogs_;
    std::vector<QLabel*> settingsCaptions_; // the captions on the settings block
};

// The one main window of the program.
extern Tmainform* mainform;
