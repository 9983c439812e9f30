// The real program on a desktop whose notification area speaks StatusNotifierItem over
// D-Bus (KDE, GNOME with AppIndicator, Wayland compositors): a fake watcher with a host on
// a private session bus, Xvfb as the display. The item registers; Activate, which is all
// such a host sends for a click (never a double click), shows the window; the item's menu
// holds every tray action and its Exit ends the program.
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include "app_test_support.h"
#include "fake_desktop_bus.h"
#include "real_program.h"

#ifndef SEALGATE_EXECUTABLE
#error "SEALGATE_EXECUTABLE names the built program"
#endif

namespace {

// Runs the built program as a child process and plays the desktop around it: a fake watcher and
// notification service on a private bus, with xdotool judging whether the window shows. The
// display starts once for the whole run, while init makes a new bus and new fakes before each test
// and cleanup takes them down again. A test starts the program, waits for its item at the watcher,
// then calls that item over a second bus connection. The bus must exist before the program's
// environment is built, since its address goes in there.
const char* const MainTitle = "Sealgate 1.4 User Authentication System";

} // namespace

class TraySniTest : public QObject {
    Q_OBJECT

    PrivateDisplay display_;
    // Shared by the tests: it holds the program's copy, its settings file and the directory used
    // as HOME and working directory.
    QTemporaryDir dir_;
    RefusedPort refused_;
    // Members are destroyed in reverse order, so the program goes before the fakes it talks to,
    // and the bus after them.
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<FakeWatcher> watcher_;
    std::unique_ptr<FakeNotifications> notifications_;
    std::unique_ptr<QProcess> program_;

    // Starts from an empty environment, so nothing of the desktop that runs the test, such as its
    // own session bus, leaks into the program. Requires bus_ to be set.
    QProcessEnvironment Environment() const {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", "/usr/bin:/bin"));
        env.insert(QStringLiteral("DISPLAY"), display_.Name());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->Address());
        env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        // The environment started empty, so sanitizer options have to be carried over by hand.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (qEnvironmentVariableIsSet(name))
                env.insert(QLatin1String(name), qEnvironmentVariable(name));
        return env;
    }

    // xdotool prints the id of each visible window whose title matches, so any output means shown.
    // Its exit code is not looked at: no output, even after a timeout, reads as hidden.
    bool MainWindowShown() {
        QProcess xdo;
        xdo.setProcessEnvironment(Environment());
        xdo.start(QStringLiteral("xdotool"),
                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--name"), QLatin1String(MainTitle)});
        xdo.waitForFinished(5000);
        return !xdo.readAllStandardOutput().trimmed().isEmpty();
    }

    // The program from a copy in its own directory, its account on a port that refuses.
    void StartProgram() {
        const QString program = CopyProgramInto(dir_.path(), QStringLiteral(SEALGATE_EXECUTABLE));
        QVERIFY(!program.isEmpty());
        QFile settings(dir_.filePath(QStringLiteral("userinfo.cfg")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // The server line takes the port of refused_, so a pass fails at connecting and needs no
        // mail server.
        settings.write("ann\r\n\r\n127.0.0.1:" + QByteArray::number(refused_.Port()) +
                       "\r\n3\r\n0\r\n");
        settings.close();
        program_ = std::make_unique<QProcess>();
        program_->setProcessEnvironment(Environment());
        program_->setWorkingDirectory(dir_.filePath(QStringLiteral("home")));
        // Both output streams in one, so that the failure message in StartRegistered can show all
        // the program printed.
        program_->setProcessChannelMode(QProcess::MergedChannels);
        program_->start(program, {});
        QVERIFY(program_->waitForStarted(5000));
    }

    QDBusConnection TestBus() const { return bus_->Connect(QStringLiteral("test-side")); }

    // Empty while no item has registered, so callers go through StartRegistered first.
    QString Item() const { return watcher_->Items().value(0); }

    // Asks through the standard Properties interface. A failed call gives a warning and an invalid
    // variant, which turns into an empty string or path and so fails the caller's check.
    QVariant ItemProperty(const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            Item(), QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << name;
        // BlockWithGui keeps this process's event loop running during the wait, so the fakes
        // living here can still answer the program.
        const QDBusMessage reply = TestBus().call(get, QDBus::BlockWithGui, 10000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            qWarning("%s", qPrintable(Item() + QStringLiteral(": ") + reply.errorMessage()));
            return {};
        }
        // Get wraps its value in a D-Bus variant; this takes that wrapper off.
        return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    }

    // Starts the program and waits for its item at the watcher, the window hidden.
    void StartRegistered() {
        StartProgram();
        QTRY_VERIFY2_WITH_TIMEOUT(!watcher_->Items().isEmpty(),
                                  qPrintable(QString::fromLocal8Bit(program_->readAll())), 15000);
        // Without this check Activate could seem to work on a window that was up all along.
        QVERIFY(!MainWindowShown());
    }

private slots:
    void initTestCase() {
        // A missing tool skips the whole test, as a skip here keeps the test functions from
        // running.
        for (const char* tool : {"Xvfb", "xdotool", "dbus-daemon"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        QVERIFY(dir_.isValid());
        QVERIFY2(display_.Start(), qPrintable(display_.Error()));
    }

    void init() {
        QVERIFY(dir_.isValid());
        bus_ = std::make_unique<PrivateBus>();
        QVERIFY2(bus_->Started(), qPrintable(bus_->Error()));
        const QDBusConnection desktop = bus_->Connect(QStringLiteral("desktop-side"));
        QVERIFY(desktop.isConnected());
        // The watcher has to be on the bus before a test starts the program, which looks for it to
        // register its item.
        watcher_ = std::make_unique<FakeWatcher>(desktop);
        QVERIFY(watcher_->Registered());
        notifications_ = std::make_unique<FakeNotifications>(desktop);
        QVERIFY(notifications_->Registered());
    }

    void cleanup() {
        // Still running only when a test stopped early; both tests otherwise end the program
        // themselves.
        if (program_ && program_->state() != QProcess::NotRunning) {
            program_->kill();
            program_->waitForFinished(5000);
        }
        program_.reset();
        // The next test copies the program here again. The settings file can stay, as opening it
        // for writing truncates it.
        QFile::remove(dir_.filePath(QStringLiteral("sealgate")));
        notifications_.reset();
        watcher_.reset();
        // Both named connections are dropped after the fakes that used them and before the bus
        // goes, so the next init can use the names for its new bus.
        for (const char* name : {"test-side", "desktop-side"})
            QDBusConnection::disconnectFromBus(QLatin1String(name));
        bus_.reset();
    }

    // The item registers and names itself; Activate shows the hidden window.
    void activateShowsTheWindow() {
        StartRegistered();
        QCOMPARE(ItemProperty(QStringLiteral("Title")).toString(), QStringLiteral("Sealgate"));
        QDBusMessage activate = QDBusMessage::createMethodCall(
            Item(), QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
        // Activate takes a screen position x, y as two integers.
        activate << 10 << 10;
        const QDBusMessage reply = TestBus().call(activate, QDBus::BlockWithGui, 10000);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        // The reply only says the call was handled; the window may be mapped later, hence the
        // polling.
        QTRY_VERIFY_WITH_TIMEOUT(MainWindowShown(), 10000);
        // An unhandled SIGTERM would kill the process by signal, so exit code 0 shows an orderly
        // end.
        QVERIFY(::kill(static_cast<pid_t>(program_->processId()), SIGTERM) == 0);
        QCOMPARE(ExitCodeWithin(*program_, 10000), 0);
    }

    // Every tray action is in the item's menu, so a host that sends nothing but Activate
    // and the menu reaches them all; Exit from there ends the program.
    void menuHoldsEveryAction() {
        StartRegistered();
        const QVariant menu = ItemProperty(QStringLiteral("Menu"));
        const QString menuPath = qvariant_cast<QDBusObjectPath>(menu).path();
        QVERIFY2(!menuPath.isEmpty(), "the item exports no menu");
        QString error;
        const QList<DBusMenuEntry> entries = ReadDBusMenu(TestBus(), Item(), menuPath, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList labels;
        int exitId = -1;
        for (const DBusMenuEntry& entry : entries) {
            // Separators carry no action, so they stay out of the list compared below.
            if (entry.separator)
                continue;
            labels << Plain(entry.label);
            if (Plain(entry.label) == QStringLiteral("Exit"))
                exitId = entry.id;
        }
        // Comparing the whole list fixes order and number too, and proves that exitId was set,
        // since "Exit" is in it.
        QCOMPARE(labels, (QStringList{QStringLiteral("Restore"), QStringLiteral("Manual Filter"),
                                      QStringLiteral("About"), QStringLiteral("Exit")}));
        QDBusMessage event = QDBusMessage::createMethodCall(
            Item(), menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
        // The argument types must match the menu interface: int id, string event, variant data,
        // unsigned timestamp; hence 0u.
        event << exitId << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        // The reply is not checked, as the program is about to end; its exit code decides.
        TestBus().call(event, QDBus::BlockWithGui, 10000);
        QCOMPARE(ExitCodeWithin(*program_, 10000), 0);
    }
};

// The test opens no window of its own, so it runs without a GUI application object.
QTEST_GUILESS_MAIN(TraySniTest)
#include "tray_sni_test.moc"
