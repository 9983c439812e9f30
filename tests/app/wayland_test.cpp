// The real program on a real Wayland compositor (weston) whose session bus has no
// StatusNotifierWatcher, as on a Wayland desktop without a tray: no XEmbed tray can exist
// there, so the window must come up at start and stay up, or the program would run on
// unreachable. What the compositor has mapped is read from its own scene graph (weston's
// debug extension), which names each window's role, title, place and client process; what
// the window says is read over the accessibility bus, as a screen reader reads it. weston
// draws into a window of a private Xvfb, whose pointer is the compositor's pointer: a click
// there lands on the program's window frame as a user's would. The program itself gets no
// DISPLAY.
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>

#include "accessibility_bus.h"
#include "app_test_support.h"
#include "fake_desktop_bus.h"
#include "real_program.h"

#ifndef SEALGATE_EXECUTABLE
#error "SEALGATE_EXECUTABLE names the built program"
#endif

namespace {

const char* const MainTitle = "Sealgate 1.4 User Authentication System";
const char* const SocketName = "wayland-sealgate";
// Below the 768 lines of the X screen weston draws on.
const int OutputHeight = 700;

// weston on its X11 backend (drawn without GL) with a runtime directory of its own (mode
// 0700, as Wayland wants it). The desktop shell, as a user has it, without an input method:
// its panel is then the only helper client weston starts, and it ends with weston.
class Compositor {
public:
    ~Compositor() { Stop(); }

    bool Start() {
        if (!display_->Start()) {
            error_ = display_->Error();
            return false;
        }
        if (!runtime_.isValid()) {
            error_ = QStringLiteral("no runtime directory: ") + runtime_.errorString();
            return false;
        }
        QFile config(runtime_.filePath(QStringLiteral("weston.ini")));
        if (!config.open(QIODevice::WriteOnly) ||
            config.write("[core]\nshell=desktop-shell.so\n[input-method]\npath=\n") < 0) {
            error_ = QStringLiteral("weston.ini not written");
            return false;
        }
        config.close();
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", "/usr/bin:/bin"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("HOME"), runtime_.path());
        env.insert(QStringLiteral("DISPLAY"), display_->Name());
        weston_.setProcessEnvironment(env);
        weston_.setProcessChannelMode(QProcess::MergedChannels);
        weston_.start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--use-pixman"),
                       QStringLiteral("--width=1024"),
                       QStringLiteral("--height=%1").arg(OutputHeight),
                       QStringLiteral("--socket=") + QLatin1String(SocketName),
                       QStringLiteral("--config=") + config.fileName(), QStringLiteral("--debug"),
                       QStringLiteral("--idle-time=0")});
        if (!weston_.waitForStarted(5000)) {
            error_ = QStringLiteral("weston did not start: ") + weston_.errorString();
            return false;
        }
        // Up once its socket takes a connection (bound a moment before it listens).
        const QString socket = runtime_.filePath(QLatin1String(SocketName));
        for (int i = 0; i < 300 && weston_.state() == QProcess::Running; ++i) {
            QLocalSocket probe;
            probe.connectToServer(socket);
            if (probe.waitForConnected(100))
                return true;
            QTest::qWait(50);
        }
        error_ =
            QStringLiteral("weston did not come up: ") + QString::fromLocal8Bit(weston_.readAll());
        return false;
    }

    // weston ends on SIGTERM with 0, its socket and lock removed; then the display goes.
    int Stop() {
        int code = 0;
        if (weston_.state() == QProcess::NotRunning) {
            code = weston_.exitStatus() == QProcess::NormalExit ? weston_.exitCode() : -2;
        } else {
            weston_.terminate();
            code = ExitCodeWithin(weston_, 10000);
        }
        display_.reset();
        return code;
    }

    QString RuntimeDir() const { return runtime_.path(); }
    bool RemoveRuntimeDir() { return runtime_.remove(); }
    QString Output() { return QString::fromLocal8Bit(weston_.readAll()); }
    const QString& Error() const { return error_; }

    // The compositor's scene graph as it stands: every view with its role, client and title.
    QString SceneGraph() const {
        QProcess debug;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", "/usr/bin:/bin"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(SocketName));
        debug.setProcessEnvironment(env);
        debug.start(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
        if (!debug.waitForFinished(5000)) {
            debug.kill();
            debug.waitForFinished(5000);
        }
        return QString::fromUtf8(debug.readAllStandardOutput());
    }

    // A left click at x, y of the compositor's output. weston follows the X pointer by its
    // moves and takes its place anew only when it enters the window: so it comes in from
    // below the output, where the screen is still X's.
    bool Click(int x, int y) const {
        QProcess xdotool;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", "/usr/bin:/bin"));
        env.insert(QStringLiteral("DISPLAY"), display_->Name());
        xdotool.setProcessEnvironment(env);
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("0"),
                       QString::number(OutputHeight + 10), QStringLiteral("mousemove"),
                       QString::number(x), QString::number(y), QStringLiteral("click"),
                       QStringLiteral("1")});
        return xdotool.waitForFinished(5000) && xdotool.exitStatus() == QProcess::NormalExit &&
               xdotool.exitCode() == 0;
    }

private:
    // Outlives weston, which draws on it.
    std::unique_ptr<PrivateDisplay> display_ = std::make_unique<PrivateDisplay>();
    QTemporaryDir runtime_;
    QProcess weston_;
    QString error_;
};

// The top-level windows that process pid has mapped, by title.
QStringList ToplevelsOf(const QString& sceneGraph, qint64 pid) {
    const QRegularExpression view(
        QStringLiteral("role xdg_toplevel, PID %1, .*top-level window '([^']*)'").arg(pid));
    QStringList titles;
    for (auto it = view.globalMatch(sceneGraph); it.hasNext();)
        titles << it.next().captured(1);
    return titles;
}

// Where the top-level window titled title of process pid lies on the output: the frame Qt
// draws around it included, as weston places the whole surface. Empty when it is not mapped.
QRect ToplevelPlace(const QString& sceneGraph, qint64 pid, const QString& title) {
    const QRegularExpression view(
        QStringLiteral("role xdg_toplevel, PID %1, .*top-level window '%2'.*\\n\\s*position: "
                       "\\((-?\\d+), (-?\\d+)\\) -> \\((-?\\d+), (-?\\d+)\\)")
            .arg(pid)
            .arg(QRegularExpression::escape(title)));
    const QRegularExpressionMatch match = view.match(sceneGraph);
    if (!match.hasMatch())
        return {};
    return QRect(QPoint(match.captured(1).toInt(), match.captured(2).toInt()),
                 QPoint(match.captured(3).toInt() - 1, match.captured(4).toInt() - 1));
}

// Processes that weston started and that came to this process, the subreaper, when their
// parent went: the ended ones are reaped, the live ones counted.
int LiveOrphans() {
    int live = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(") ") + 2).split(' ');
        if (fields.size() < 2 || fields.at(1).toLongLong() != ::getpid())
            continue;
        if (fields.at(0) == "Z")
            ::waitpid(pid, nullptr, WNOHANG);
        else
            ++live;
    }
    return live;
}

} // namespace

class WaylandTest : public QObject {
    Q_OBJECT

    Compositor compositor_;
    QTemporaryDir dir_;
    RefusedPort refused_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<QProcess> program_;
    std::unique_ptr<AccessibilityBus> accessibility_;
    std::unique_ptr<FakeNotifications> notifications_;
    bool compositorUp_ = false;

    // Wayland only: no DISPLAY, so the program cannot have fallen back to X.
    QProcessEnvironment Environment(bool accessible = false) const {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", "/usr/bin:/bin"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(SocketName));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), compositor_.RuntimeDir());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->Address());
        env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        // The single-instance socket goes here, so a leftover one is seen.
        env.insert(QStringLiteral("TMPDIR"), dir_.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        if (accessible) {
            // Exported to the accessibility bus as for a user whose screen reader runs.
            env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
            env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        }
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (qEnvironmentVariableIsSet(name))
                env.insert(QLatin1String(name), qEnvironmentVariable(name));
        return env;
    }

    void Start(QProcess& program, bool accessible = false) {
        program.setProcessEnvironment(Environment(accessible));
        program.setWorkingDirectory(dir_.filePath(QStringLiteral("home")));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(dir_.filePath(QStringLiteral("sealgate")), {});
        QVERIFY(program.waitForStarted(5000));
    }

    QByteArray PassLog() const {
        QFile log(dir_.filePath(QStringLiteral("filter.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        for (const char* tool : {"weston", "weston-debug", "dbus-daemon", "Xvfb", "xdotool",
                                 "/usr/libexec/at-spi-bus-launcher"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        // weston's panel outlives weston by a moment; orphaned, it comes to this process,
        // which reaps it, instead of lingering as a zombie where init does not reap.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        if (!compositor_.Start())
            QSKIP(qPrintable(QStringLiteral("weston cannot start here: ") + compositor_.Error()));
        compositorUp_ = true;
        QVERIFY(dir_.isValid());
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("tmp")));
        QVERIFY(!CopyProgramInto(dir_.path(), QStringLiteral(SEALGATE_EXECUTABLE)).isEmpty());
        // A Read-only account on a port that refuses: the first pass ends at once with an
        // error, and nothing is deleted anywhere.
        QFile settings(dir_.filePath(QStringLiteral("userinfo.cfg")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("ann\r\n\r\n127.0.0.1:" + QByteArray::number(refused_.Port()) +
                       "\r\n3\r\n1\r\n");
        settings.close();
        // A session bus with no StatusNotifierWatcher: no tray of any kind.
        bus_ = std::make_unique<PrivateBus>();
        QVERIFY2(bus_->Started(), qPrintable(bus_->Error()));
    }

    void cleanup() {
        notifications_.reset();
        accessibility_.reset();
        if (program_ && program_->state() != QProcess::NotRunning) {
            program_->kill();
            program_->waitForFinished(5000);
        }
        program_.reset();
    }

    void cleanupTestCase() {
        bus_.reset();
        if (!compositorUp_)
            return;
        // weston starts the shell's panel through a child that ends at once, so the panel is
        // this process's already; it must end with weston.
        QVERIFY(LiveOrphans() > 0);
        QCOMPARE(compositor_.Stop(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(LiveOrphans(), 0, 10000);
        const QString runtime = compositor_.RuntimeDir();
        // weston took its socket and lock with it; only its configuration is left.
        QCOMPARE(QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{QStringLiteral("weston.ini")});
        QVERIFY(compositor_.RemoveRuntimeDir());
        QVERIFY(!QFileInfo::exists(runtime));
    }

    // On Wayland without a tray the window comes up at start and stays up through the first
    // pass and a second start's show request; SIGTERM ends the program with 0 and it leaves
    // no socket behind.
    void windowStaysUpWithoutTray() {
        program_ = std::make_unique<QProcess>();
        QProcess& program = *program_;
        Start(program);
        const qint64 pid = program.processId();
        // Mapped by this process as a Wayland top-level window: the program is a Wayland
        // client and its window shows.
        QTRY_VERIFY2_WITH_TIMEOUT(
            ToplevelsOf(compositor_.SceneGraph(), pid).contains(QLatin1String(MainTitle)),
            qPrintable(compositor_.SceneGraph() + QString::fromLocal8Bit(program.readAll())),
            15000);

        // The first pass has run into the refused port; the window is still up.
        QTRY_VERIFY2_WITH_TIMEOUT(PassLog().contains("Read-only"), PassLog().constData(), 15000);
        QVERIFY2(PassLog().contains("127.0.0.1:" + QByteArray::number(refused_.Port())),
                 PassLog().constData());
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(ToplevelsOf(compositor_.SceneGraph(), pid).contains(QLatin1String(MainTitle)));

        // A second start finds the first over its socket, asks it to show and ends with 0;
        // the first one still has its window up.
        QProcess second;
        Start(second);
        const int secondCode = ExitCodeWithin(second, 15000);
        QVERIFY2(secondCode == 0, qPrintable(QString::fromLocal8Bit(second.readAll())));
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(ToplevelsOf(compositor_.SceneGraph(), pid).contains(QLatin1String(MainTitle)));

        QVERIFY(::kill(static_cast<pid_t>(pid), SIGTERM) == 0);
        QCOMPARE(ExitCodeWithin(program, 10000), 0);
        QTRY_VERIFY_WITH_TIMEOUT(ToplevelsOf(compositor_.SceneGraph(), pid).isEmpty(), 10000);
        QCOMPARE(QDir(dir_.filePath(QStringLiteral("tmp")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("sealgate.lock"))));
    }

    // Read as a screen reader reads it: ToolTray keeps the window up and the status says
    // why; the frame's close button asks first, "Keep Filtering" leaves the program filtering
    // with a notification that brings the window back when clicked, and "Quit Sealgate" ends
    // it.
    void closeWithoutTrayAsks() {
        notifications_ =
            std::make_unique<FakeNotifications>(bus_->Connect(QStringLiteral("notifications")));
        QVERIFY(notifications_->Registered());
        accessibility_ = std::make_unique<AccessibilityBus>(bus_->Address());
        QVERIFY2(accessibility_->Started(), qPrintable(accessibility_->Error()));
        AccessibilityBus& reader = *accessibility_;
        const qsizetype passesBefore = PassLog().count("Read-only");
        program_ = std::make_unique<QProcess>();
        QProcess& program = *program_;
        Start(program, true);
        const qint64 pid = program.processId();
        const QString title = QLatin1String(MainTitle);

        AccessibleRef app;
        AccessibleRef toolTray;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (app = reader.Application(pid)).Valid() &&
                (toolTray = reader.Find(app, QStringLiteral("push button"),
                                        QStringLiteral("To Notification Area")))
                    .Valid(),
            qPrintable(QString::fromLocal8Bit(program.readAll())), 15000);
        auto status = [&] {
            return reader.Name(reader.Find(app, [&reader](const AccessibleRef& node) {
                return reader.RoleName(node) == QLatin1String("label") &&
                       reader.Name(node).startsWith(QLatin1String("Status"));
            }));
        };
        const QString note = QStringLiteral("Status: No notification area: the window stays open");
        // After the first pass (into the refused port), whose failure the status shows.
        QTRY_VERIFY_WITH_TIMEOUT(PassLog().count("Read-only") > passesBefore, 15000);
        reader.Press(toolTray);
        QTRY_COMPARE_WITH_TIMEOUT(status(), note, 10000);
        QVERIFY(ToplevelsOf(compositor_.SceneGraph(), pid).contains(title));

        // The close button of the frame Qt draws where the compositor draws none: 18 pixels
        // square, 8 from the right edge, in the middle of the 30-pixel title bar.
        auto clickClose = [&] {
            const QRect place = ToplevelPlace(compositor_.SceneGraph(), pid, title);
            return place.isValid() && compositor_.Click(place.right() - 16, place.top() + 15);
        };
        // The question, as an alert of the program with its three answers.
        auto answer = [&](const QString& button) {
            return reader.Find(app, [&](const AccessibleRef& node) {
                return reader.RoleName(node) == QLatin1String("push button") &&
                       reader.Name(node) == button;
            });
        };
        auto question = [&] {
            for (const AccessibleRef& window : reader.Children(app))
                if (reader.RoleName(window) == QLatin1String("alert message") &&
                    reader
                        .Find(window,
                              [&reader](const AccessibleRef& node) {
                                  return reader.Name(node).startsWith(
                                      QLatin1String("This desktop has no notification area"));
                              })
                        .Valid())
                    return true;
            return false;
        };
        auto windows = [&] {
            QStringList seen;
            for (const AccessibleRef& window : reader.Children(app))
                seen << reader.RoleName(window) + QStringLiteral(" '") + reader.Name(window) +
                            QLatin1Char('\'');
            return seen.join(QStringLiteral(", ")) + QLatin1Char('\n') + compositor_.SceneGraph();
        };
        QVERIFY(clickClose());
        QTRY_VERIFY2_WITH_TIMEOUT(question(), qPrintable(windows()), 10000);
        QVERIFY(answer(QStringLiteral("Quit Sealgate")).Valid());
        QVERIFY(answer(QStringLiteral("Cancel")).Valid());
        const qsizetype before = notifications_->sent.size();
        reader.Press(answer(QStringLiteral("Keep Filtering")));
        // The window goes, the program stays, and the notification says how to come back.
        QTRY_VERIFY_WITH_TIMEOUT(!ToplevelsOf(compositor_.SceneGraph(), pid).contains(title),
                                 10000);
        SentNotification told;
        auto toldToKeepFiltering = [&] {
            for (qsizetype i = before; i < notifications_->sent.size(); ++i)
                if (notifications_->sent.at(i).summary == QLatin1String("Sealgate keeps filtering"))
                    told = notifications_->sent.at(i);
            return told.id != 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(toldToKeepFiltering(), 10000);
        QVERIFY2(told.body.contains(QLatin1String("Start Sealgate again")) &&
                     told.body.contains(QLatin1String("click this notification")),
                 qPrintable(told.body));
        QCOMPARE(program.state(), QProcess::Running);

        // A click on it brings the window back, still with the note.
        notifications_->Click(told.id);
        QTRY_VERIFY_WITH_TIMEOUT(ToplevelsOf(compositor_.SceneGraph(), pid).contains(title), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(status(), note, 10000);

        QVERIFY(clickClose());
        QTRY_VERIFY2_WITH_TIMEOUT(question(), qPrintable(windows()), 10000);
        reader.Press(answer(QStringLiteral("Quit Sealgate")));
        QCOMPARE(ExitCodeWithin(program, 10000), 0);
    }
};

QTEST_GUILESS_MAIN(WaylandTest)
#include "wayland_test.moc"
