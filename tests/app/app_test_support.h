// What the window tests share: a pinned clock, a data directory with its window, and a
// driver that answers modal windows from the event loop the way a person at the desk would.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/credential_store.h"
#include "fixtures/fakes.h"
#include "fixtures/loopback_ports.h"
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/error_reporter.h"
#include "app/main_window.h"
#include "app/report_view.h"
#include "app/sealgate_application.h"
#include "app/tray_icon.h"

class QAbstractButton;
class QListWidget;
class QMenu;

// Today and the time of day as the test sets them.
class FixedClock : public Clock {
public:
    CalendarDate today{2026, 12, 22};
    std::string timeText = "10:00:00";
    CalendarDate Today() const override { return today; }
    std::string TimeOfDayText() const override { return timeText; }
};

// Polls the active modal window. Message boxes are recorded and closed (after BoxHoldMs);
// any other modal dialog gets the next queued step, which must match its window title.
// A dialog nobody expected, or one left open for longer than StuckMs, is recorded and
// rejected so that a faulty handler fails the test instead of hanging it.
class ModalDriver : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void(QDialog*)>;

    ModalDriver();
    ~ModalDriver() override;

    // The next modal dialog is expected to carry this title; step runs with it from the
    // event loop (it may open further modal windows of its own).
    void Expect(const QString& title, Step step);
    template <class D> void Expect(const QString& title, std::function<void(D*)> step) {
        Expect(title, [this, title, step](QDialog* dialog) {
            if (auto* typed = qobject_cast<D*>(dialog)) {
                step(typed);
            } else {
                Problems << QStringLiteral("wrong class for ") + title;
                dialog->reject();
            }
        });
    }

    bool AllStepsTaken() const { return steps_.empty(); }
    void Reset();

    QStringList Boxes;       // texts of the message boxes seen, in order
    QStringList Titles;      // titles of the dialogs handed a step, in order
    QStringList Problems;    // unexpected or stuck dialogs
    int MostBoxesAtOnce = 0; // message boxes visible at the same moment
    int BoxHoldMs = 0;
    int StuckMs = 8000;
    // Runs once for each new message box, before it is closed.
    std::function<void(QMessageBox*)> OnBox;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void Poll();

private:
    struct Pending {
        QString title;
        Step step;
    };
    QTimer timer_;
    std::deque<Pending> steps_;
    // Dialogs handed a step (or closed as unexpected) and still shown: one whose nested
    // window closes becomes active again and must not take another step.
    struct Handled {
        QPointer<QWidget> dialog;
        QElapsedTimer since;
    };
    QList<Handled> handled_;
    QElapsedTimer clock_;
};

// A data directory (temporary, emptied at the end) and the main window started in it.
class Program {
public:
    Program();
    ~Program();

    std::string Dir() const; // ends with '/'
    QString Path(const QString& name) const;
    void Write(const QString& name, const QByteArray& content) const;
    QByteArray Read(const QString& name) const;
    bool Exists(const QString& name) const;

    // userinfo.cfg for the account, the password in the store: the window's passes go to
    // 127.0.0.1 at the refused port (the server field's "host:port"), until Start or Point
    // names another. storedMode as the file holds it: 0 Normal, 1 Read-only.
    void Configure(const std::string& user, const std::string& password, int timerIndex = 3,
                   int storedMode = 0);

    // userinfo.cfg without a server: the placeholder server, an account not set up, so no
    // pass starts.
    void ConfigurePlaceholder() const;
    // userinfo.cfg naming a server under .invalid that is not the placeholder: a set-up
    // account whose every pass raises at once, without a name lookup.
    static constexpr const char* UnresolvableHost = "mail.example.invalid";
    void ConfigureUnresolvable() const;

    // Creates the window (running its start-up) and replaces the close request's process
    // end by a recorder. After Configure, its passes, the first included, go to mailPort
    // when given, else to the refused port.
    MainWindow& Start(std::optional<std::uint16_t> mailPort = std::nullopt);
    // Sends the window's later passes to this port of 127.0.0.1 (the settings are saved as
    // User Information saves them).
    void Point(std::uint16_t port);
    // Lets the event loop run until the window's running pass has ended and its result is
    // shown; false when it has not after timeoutMs.
    bool WaitForPass(int timeoutMs = 20000);
    MainWindow& W() { return *window; }

    QTemporaryDir dir;
    RefusedPort refused;
    // What Configure wrote, so Start can name the server's port.
    std::optional<UserSettings> configured;
    // Whether the window sees a notification area; unset: the platform says.
    std::optional<bool> trayAvailable;
    MemoryCredentialStore store;
    FixedClock clock;
    std::unique_ptr<MainWindow> window;
    int endCalls = 0;
    int endCode = -1;
};

// "Stamp", "Delete Stamp" -> the action in the window's menu bar; nullptr when missing.
QAction* MenuItem(MainWindow& window, const QString& menu, const QString& item);
QAction* PopupItem(QMenu* menu, const QString& item);
// A menu's items as shown, "—" for a separator, accelerator marks removed.
QStringList MenuTexts(QMenu* menu);
QStringList ListTexts(QListWidget* list);
// A left click on the item in the given row, as the mouse does it.
void ClickRow(QListWidget* list, int row);
// A left click on a radio button's circle, where a person clicks.
void ClickRadio(QAbstractButton* button);
// Text without its '&' accelerator marks.
QString Plain(QString text);

// Takes every installed translation away: the program's texts read as their English source.
void RemoveLanguage();
// Replaces the installed translation with the one SEALGATE_TRANSLATION names ("de", "fr",
// "pseudo", ...), loaded from the build tree; returns what InstallTranslations loaded.
QString SwitchLanguage(const QString& language);

// Root writes into a read-only folder, so as root a case runs again in a child process of
// the test as the unprivileged user "nobody" (function: the test function's name); true
// when it ran there, its failure recorded as this test's.
bool RanAsNobody(const char* function);

// The tests run under the program's own application object, so that its error report
// (the notify override) is the one in force.
#define SEALGATE_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char** argv) {                                                              \
        SealgateApplication app(argc, argv);                                                       \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
