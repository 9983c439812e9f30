// The real program on a real X display (Xvfb), with and without a notification area
// (trayer): the icon docks, a left click on it shows the hidden window, its right-click menu
// ends the program. The mouse and keys come from xdotool.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

#include "app_test_support.h"
#include "real_program.h"

#ifndef SEALGATE_EXECUTABLE
#error "SEALGATE_EXECUTABLE names the built program"
#endif

namespace {

const char* const MainTitle = "Sealgate 1.4 User Authentication System";

} // namespace

class TrayDisplayTest : public QObject {
    Q_OBJECT

    QString icon_; // the docked icon's window id, once WaitForIcon found it
    PrivateDisplay display_;
    std::unique_ptr<QProcess> trayer_;
    std::unique_ptr<QProcess> wm_;
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> program_;

    QProcessEnvironment DisplayEnvironment() const {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", "/usr/bin:/bin"));
        env.insert(QStringLiteral("DISPLAY"), display_.Name());
        env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        // A sanitizer build keeps its settings (the leak suppressions) in the child.
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (qEnvironmentVariableIsSet(name))
                env.insert(QLatin1String(name), qEnvironmentVariable(name));
        return env;
    }

    // Window ids that xdotool finds for these search arguments.
    QStringList Search(const QStringList& arguments) {
        QProcess xdo;
        xdo.setProcessEnvironment(DisplayEnvironment());
        xdo.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("search")} + arguments);
        xdo.waitForFinished(5000);
        return QString::fromUtf8(xdo.readAllStandardOutput())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    bool Xdo(const QStringList& arguments) {
        QProcess xdo;
        xdo.setProcessEnvironment(DisplayEnvironment());
        xdo.start(QStringLiteral("xdotool"), arguments);
        return xdo.waitForFinished(5000) && xdo.exitCode() == 0;
    }

    // Visible windows of the program: the docked icon, the main window, an open menu.
    QStringList ProgramWindows() {
        return Search({QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                       QStringLiteral("sealgate")});
    }
    bool MainWindowShown() {
        return !Search({QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QLatin1String(MainTitle)})
                    .isEmpty();
    }

    void StartTrayer() {
        trayer_ = std::make_unique<QProcess>();
        trayer_->setProcessEnvironment(DisplayEnvironment());
        trayer_->start(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("bottom"),
                        QStringLiteral("--align"), QStringLiteral("right"),
                        QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                        QStringLiteral("--width"), QStringLiteral("120"),
                        QStringLiteral("--height"), QStringLiteral("32")});
        QVERIFY(trayer_->waitForStarted(5000));
        QTRY_VERIFY2_WITH_TIMEOUT(
            !Search({QStringLiteral("--class"), QStringLiteral("trayer")}).isEmpty(),
            qPrintable(QStringLiteral("trayer %1: %2")
                           .arg(trayer_->state() == QProcess::Running ? "running" : "ended")
                           .arg(QString::fromLocal8Bit(trayer_->readAllStandardError()))),
            15000);
    }

    // A light window manager, for the cases that need one (stacking, minimizing).
    bool StartWindowManager() {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return false;
        wm_ = std::make_unique<QProcess>();
        wm_->setProcessEnvironment(DisplayEnvironment());
        wm_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!wm_->waitForStarted(5000))
            return false;
        // Openbox announces itself on the root window once it manages the screen.
        for (int i = 0; i < 100; ++i) {
            if (RootProperty(QStringLiteral("_NET_SUPPORTING_WM_CHECK")).contains('#'))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    QString RootProperty(const QString& name) {
        QProcess xprop;
        xprop.setProcessEnvironment(DisplayEnvironment());
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), name});
        xprop.waitForFinished(5000);
        return QString::fromUtf8(xprop.readAllStandardOutput());
    }

    // The managed windows from bottom to top, as decimal ids.
    QStringList Stacking() {
        const QString text = RootProperty(QStringLiteral("_NET_CLIENT_LIST_STACKING"));
        QStringList ids;
        const qsizetype hash = text.indexOf(QLatin1Char('#'));
        if (hash < 0)
            return ids;
        for (const QString& part : text.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qulonglong id = part.trimmed().toULongLong(&ok, 16);
            if (ok)
                ids << QString::number(id);
        }
        return ids;
    }

    QString WindowNamed(const QString& title) {
        const QStringList found =
            Search({QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title});
        return found.isEmpty() ? QString() : found.first();
    }

    // Waits until the program's only visible window, its docked icon, is there.
    bool WaitForIcon() {
        for (int i = 0; i < 150; ++i) {
            const QStringList windows = ProgramWindows();
            if (windows.size() == 1) {
                icon_ = windows.first();
                return true;
            }
            QTest::qWait(100);
        }
        return false;
    }

    void ClickIcon(int button) {
        QVERIFY(!icon_.isEmpty());
        QVERIFY(Xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), icon_,
                     QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"),
                     QString::number(button)}));
    }

    // Left-clicks the icon until the window shows (at most three clicks): the icon can be
    // mapped a moment before the tray has given it its place. A click on a shown window
    // changes nothing, so a repeated one is harmless.
    bool ShowWindowFromIcon() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            ClickIcon(1);
            for (int i = 0; i < 40; ++i) {
                if (MainWindowShown())
                    return true;
                QTest::qWait(100);
            }
        }
        return false;
    }

    // Right-clicks the icon until its menu shows (at most three clicks): on a loaded machine
    // X can deliver the release only after the menu has opened, and the menu then takes it
    // for a click outside it and closes.
    bool OpenTrayMenu() {
        const qsizetype before = ProgramWindows().size();
        for (int attempt = 0; attempt < 3; ++attempt) {
            ClickIcon(3);
            for (int i = 0; i < 40; ++i) {
                if (ProgramWindows().size() == before + 1)
                    return true;
                QTest::qWait(100);
            }
        }
        return false;
    }

    void StopTrayer() {
        if (!trayer_)
            return;
        trayer_->terminate();
        if (!trayer_->waitForFinished(5000))
            trayer_->kill();
        trayer_.reset();
    }

    // The program from a copy in its own directory, its account on a port that refuses the
    // connection, so no error report comes up.
    void StartProgram() {
        QString program = dir_.filePath(QStringLiteral("sealgate"));
        if (!QFile::exists(program)) {
            program = CopyProgramInto(dir_.path(), QStringLiteral(SEALGATE_EXECUTABLE));
            QVERIFY(!program.isEmpty());
            QFile settings(dir_.filePath(QStringLiteral("userinfo.cfg")));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            // An account without a server: no pass runs and nothing is looked up, so no
            // notification comes up beside the icon and its menu.
            settings.write("ann\r\n\r\n\r\n3\r\n0\r\n");
        }
        program_ = std::make_unique<QProcess>();
        program_->setProcessEnvironment(DisplayEnvironment());
        program_->setWorkingDirectory(dir_.filePath(QStringLiteral("home")));
        program_->setProcessChannelMode(QProcess::MergedChannels);
        program_->start(program, {});
        QVERIFY(program_->waitForStarted(5000));
    }

private slots:
    void initTestCase() {
        for (const char* tool : {"Xvfb", "trayer", "xdotool"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        QVERIFY(dir_.isValid());
        QVERIFY2(display_.Start(), qPrintable(display_.Error()));
    }

    void cleanup() {
        if (program_ && program_->state() != QProcess::NotRunning) {
            program_->kill();
            program_->waitForFinished(5000);
        }
        program_.reset();
        icon_.clear();
        StopTrayer();
        if (wm_) {
            wm_->terminate();
            if (!wm_->waitForFinished(5000))
                wm_->kill();
            wm_.reset();
        }
    }

    // Without a notification area the window is shown at start, so the program stays reachable.
    void withoutNotificationArea() {
        StartProgram();
        QTRY_VERIFY_WITH_TIMEOUT(MainWindowShown(), 15000);
        QVERIFY(::kill(static_cast<pid_t>(program_->processId()), SIGTERM) == 0);
        QCOMPARE(ExitCodeWithin(*program_, 10000), 0);
    }

    void leftClickShowsTheWindow() {
        StartTrayer();
        StartProgram();
        QVERIFY(WaitForIcon());
        // A window shown at start would have been mapped before the icon could dock.
        QVERIFY(!MainWindowShown());
        QCOMPARE(ProgramWindows().size(), 1);
        QVERIFY(ShowWindowFromIcon());
        // Clicking again changes nothing; the program ends on SIGTERM with 0. The program
        // takes the clicks in order: once the menu of a later right-click shows, the left
        // click has been handled.
        ClickIcon(1);
        QVERIFY(OpenTrayMenu());
        QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY(MainWindowShown());
        QCOMPARE(program_->state(), QProcess::Running);
        QVERIFY(::kill(static_cast<pid_t>(program_->processId()), SIGTERM) == 0);
        QCOMPARE(ExitCodeWithin(*program_, 10000), 0);
    }

    // Under a window manager: a box opened from the tray while the window is hidden stays
    // above the window when a tray click shows it, or the window would look frozen.
    void shownWindowKeepsItsBoxOnTop() {
        if (!StartWindowManager())
            QSKIP("openbox is not installed or did not start");
        StartTrayer();
        StartProgram();
        QVERIFY(WaitForIcon());
        QVERIFY(OpenTrayMenu());
        // Up from the bottom: Exit, then About.
        QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Up"),
                     QStringLiteral("Return")}));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowNamed(QStringLiteral("About Sealgate 1.4")).isEmpty(),
                                 10000);
        QVERIFY(!MainWindowShown());
        QVERIFY(ShowWindowFromIcon());
        const QString box = WindowNamed(QStringLiteral("About Sealgate 1.4"));
        const QString window = WindowNamed(QLatin1String(MainTitle));
        // The window comes up on top; the box must end above it.
        QTRY_VERIFY2_WITH_TIMEOUT(Stacking().contains(window) &&
                                      Stacking().indexOf(box) > Stacking().indexOf(window),
                                  qPrintable(Stacking().join(' ')), 10000);
        QVERIFY(::kill(static_cast<pid_t>(program_->processId()), SIGTERM) == 0);
        QCOMPARE(ExitCodeWithin(*program_, 10000), 0);
    }

    // Under a window manager the window can be minimized; a tray click and Restore bring it
    // back.
    void minimizedWindowComesBack() {
        if (!StartWindowManager())
            QSKIP("openbox is not installed or did not start");
        StartTrayer();
        StartProgram();
        QVERIFY(WaitForIcon());
        for (const char* way : {"click", "Restore"}) {
            QVERIFY(ShowWindowFromIcon());
            QVERIFY(Xdo({QStringLiteral("windowminimize"), WindowNamed(QLatin1String(MainTitle))}));
            QTRY_VERIFY_WITH_TIMEOUT(!MainWindowShown(), 10000);
            if (QLatin1String(way) == QLatin1String("click")) {
                ClickIcon(1);
            } else {
                QVERIFY(OpenTrayMenu());
                // Down from the top: Restore is the first item.
                QVERIFY(
                    Xdo({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
            }
            QTRY_VERIFY2_WITH_TIMEOUT(MainWindowShown(), way, 10000);
        }
        QVERIFY(::kill(static_cast<pid_t>(program_->processId()), SIGTERM) == 0);
        QCOMPARE(ExitCodeWithin(*program_, 10000), 0);
    }

    // One program per data directory: a second start ends with 0 and the first shows its
    // window from the tray.
    void secondStartShowsTheFirst() {
        StartTrayer();
        StartProgram();
        QVERIFY(WaitForIcon());
        QVERIFY(!MainWindowShown());
        QProcess second;
        second.setProcessEnvironment(DisplayEnvironment());
        second.setWorkingDirectory(dir_.filePath(QStringLiteral("home")));
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(dir_.filePath(QStringLiteral("sealgate")), {});
        QVERIFY(second.waitForStarted(5000));
        const bool ended = second.waitForFinished(10000);
        if (!ended)
            second.kill();
        QVERIFY2(ended, second.readAll().constData());
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(MainWindowShown(), 10000);
        QCOMPARE(program_->state(), QProcess::Running);
        QVERIFY(::kill(static_cast<pid_t>(program_->processId()), SIGTERM) == 0);
        QCOMPARE(ExitCodeWithin(*program_, 10000), 0);
    }

    void trayMenuExitEndsTheProgram() {
        StartTrayer();
        StartProgram();
        QVERIFY(WaitForIcon());
        QCOMPARE(ProgramWindows().size(), 1);
        // The menu opens; the window stays hidden.
        QVERIFY(OpenTrayMenu());
        QVERIFY(!MainWindowShown());
        // Its last item is Exit.
        QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")}));
        QCOMPARE(ExitCodeWithin(*program_, 10000), 0);
    }
};

QTEST_GUILESS_MAIN(TrayDisplayTest)
#include "tray_display_test.moc"
