// The ways the program is told to end from outside: SIGTERM, SIGHUP and SIGINT, both for the
// real executable and, in this process, while a dialog's modal loop runs.
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <map>

#include "app/about_dialog.h"
#include "app/session_end.h"
#include "app/single_instance.h"
#include "app/stamp_config_dialog.h"
#include "app/text_entry_dialog.h"
#include "app/user_info_dialog.h"
#include "app_test_support.h"
#include "fixtures/pop3_script.h"
#include "fixtures/script_peer.h"
#include "fixtures/thread_state.h"
#include "real_program.h"

#ifndef SEALGATE_EXECUTABLE
#error "SEALGATE_EXECUTABLE names the built program"
#endif

namespace {

// No display, no session bus: the keyring cannot be reached and must not keep the program
// from starting.
QProcessEnvironment ChildEnvironment(const QTemporaryDir& dir) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", "/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), QDir::tempPath());
    return env;
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ModalDriver> driver_;

private slots:
    void initTestCase() {
        // As the program does before its window exists.
        InstallSessionEndSignals();
        driver_ = std::make_unique<ModalDriver>();
    }

    void init() { driver_->Reset(); }

    void cleanup() {
        QVERIFY2(driver_->Problems.isEmpty(), qPrintable(driver_->Problems.join(", ")));
        QVERIFY2(driver_->AllStepsTaken(), "a dialog the test expected never opened");
    }

    void realProgramEndsOnSignal_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QByteArray>("settings"); // userinfo.cfg; empty: none (a first start)
        // "@" stands for the refused port, where the account's passes go: never a real server.
        const QByteArray account("ann\r\n\r\n127.0.0.1:@\r\n3\r\n0\r\n");
        // With a server under .invalid, the first pass meets a name that cannot resolve and
        // its error report is on screen when the signal comes.
        QTest::newRow("SIGTERM during the start-up error report")
            << SIGTERM << QByteArray("myuserid\r\n\r\nmail.example.invalid\r\n3\r\n0\r\n");
        QTest::newRow("SIGTERM while the first start's User Information is open")
            << SIGTERM << QByteArray();
        QTest::newRow("SIGTERM in the message loop") << SIGTERM << account;
        QTest::newRow("SIGHUP") << SIGHUP << account;
        QTest::newRow("SIGINT") << SIGINT << account;
    }

    // The program keeps its data files beside its executable, so a copy runs in a
    // directory of its own. No display, no session bus: the keyring cannot be reached and
    // must not keep the program from starting.
    void realProgramEndsOnSignal() {
        QFETCH(int, signalNumber);
        QFETCH(QByteArray, settings);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        RefusedPort refused;
        const QString program = CopyProgramInto(dir.path(), QStringLiteral(SEALGATE_EXECUTABLE));
        QVERIFY(!program.isEmpty());
        // A portable copy keeps its files beside it, also on a first start.
        QFile portable(dir.filePath(QStringLiteral("portable")));
        QVERIFY(portable.open(QIODevice::WriteOnly));
        portable.close();
        if (!settings.isEmpty()) {
            QFile file(dir.filePath(QStringLiteral("userinfo.cfg")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(settings).replace('@', QByteArray::number(refused.Port())));
        }

        QProcess child;
        child.setProcessEnvironment(ChildEnvironment(dir));
        child.setWorkingDirectory(dir.filePath(QStringLiteral("home")));
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(program, {});
        QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));

        // sealgate.conf is the last file start-up creates before the first pass; then the
        // program settles in its state (the report, User Information or the loop) and waits.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("sealgate.conf"))),
                                 15000);
        QVERIFY(WaitUntilProcessIdle(static_cast<pid_t>(child.processId())));
        QCOMPARE(child.state(), QProcess::Running);
        for (const char* name : {"stamp.lst", "sender.lst", "maillist.lst"})
            QVERIFY2(QFile::exists(dir.filePath(QLatin1String(name))), name);
        const QString socket =
            QDir(QDir::tempPath()).filePath(SingleInstance::ServerName(dir.path()));
        QVERIFY2(QFile::exists(socket), qPrintable(socket));
        // Only a confirmed User Information writes the account.
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("userinfo.cfg"))), !settings.isEmpty());

        QVERIFY(::kill(static_cast<pid_t>(child.processId()), signalNumber) == 0);
        const bool ended = child.waitForFinished(10000);
        if (!ended) {
            child.kill();
            child.waitForFinished(5000);
        }
        QVERIFY2(ended, child.readAll().constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The end skips destructors, but leaves nothing in the temporary directory.
        QVERIFY2(!QFile::exists(socket), qPrintable(socket));
        // Ending saves nothing.
        QFile senders(dir.filePath(QStringLiteral("sender.lst")));
        QVERIFY(senders.open(QIODevice::ReadOnly));
        QCOMPARE(senders.readAll(), QByteArray());
    }

    // SIGTERM while the real program's pass waits on a server gone silent after the
    // listing: the worker's socket is shut, the program ends with 0 well inside the receive
    // time-out (60 s), and no QUIT reaches the server, so it commits nothing.
    void realProgramEndsDuringPass() {
        ScriptPeer peer;
        Pop3Login(peer, "ann", "pw");
        peer.Client("LIST")
            .Server("+OK")
            .Server("1 120")
            .Server(".")
            .Client("UIDL")
            .Server("-ERR no UIDL")
            .Client("TOP 1 1")
            .Hold();
        peer.Start();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = CopyProgramInto(dir.path(), QStringLiteral(SEALGATE_EXECUTABLE));
        QVERIFY(!program.isEmpty());
        {
            // The password on line 2: the keyring is out of reach here, so it stays there.
            QFile file(dir.filePath(QStringLiteral("userinfo.cfg")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("ann\r\npw\r\n127.0.0.1:" + QByteArray::number(peer.Port()) +
                       "\r\n3\r\n0\r\n");
        }
        QProcess child;
        child.setProcessEnvironment(ChildEnvironment(dir));
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(program, {});
        QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));
        // The TOP has gone out and the pass waits for its reply.
        QTRY_VERIFY_WITH_TIMEOUT(peer.Holding(), 15000);
        QCOMPARE(child.state(), QProcess::Running);

        QVERIFY(::kill(static_cast<pid_t>(child.processId()), SIGTERM) == 0);
        const bool ended = child.waitForFinished(10000);
        if (!ended) {
            child.kill();
            child.waitForFinished(5000);
        }
        QVERIFY2(ended, child.readAll().constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const std::string transcript = peer.TranscriptText();
        QVERIFY2(transcript.find("C: TOP 1 1") != std::string::npos, transcript.c_str());
        QVERIFY2(transcript.find("C: QUIT") == std::string::npos, transcript.c_str());
    }

    // The command line as the real program takes it: a data directory of the user's choice
    // (created when missing), the version, and a wrong option.
    void realProgramCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("display"); // false: no display at all, not even offscreen
        QTest::newRow("--data-dir: the files go there")
            << QStringList{"--data-dir", "@/data"} << 0 << "" << true;
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "Sealgate 1.4\n" << true;
        QTest::newRow("unknown option refused")
            << QStringList{"--bogus"} << 1 << "Unknown option 'bogus'." << true;
        QTest::newRow("--help without a display")
            << QStringList{"--help"} << 0 << "--data-dir <directory>" << false;
        QTest::newRow("--version without a display")
            << QStringList{"--version"} << 0 << "Sealgate 1.4\n"
            << false;
        QTest::newRow("unknown option refused without a display")
            << QStringList{"--bogus"} << 1 << "Unknown option 'bogus'." << false;
    }

    void realProgramCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(bool, display);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (QString& argument : arguments)
            argument.replace(QLatin1Char('@'), dir.path());
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", "/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), dir.path());
        if (display)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), QDir::tempPath());
        QProcess child;
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(dir.path());
        child.start(QStringLiteral(SEALGATE_EXECUTABLE), arguments);
        QVERIFY2(child.waitForStarted(5000), qPrintable(child.errorString()));
        const QString data = dir.filePath(QStringLiteral("data"));
        if (output.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data + QStringLiteral("/stmpinfo.cfg")), 15000);
            QCOMPARE(QFile::permissions(data) & 0x0077, QFileDevice::Permissions());
            QVERIFY(::kill(static_cast<pid_t>(child.processId()), SIGTERM) == 0);
        }
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), exitCode);
        const QString printed =
            QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
        QVERIFY2(printed.contains(output), qPrintable(printed));
    }

    void signalReachesCloseRequest_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("inDialog");
        for (const auto& [name, number] : std::vector<std::pair<const char*, int>>{
                 {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}}) {
            QTest::addRow("%s in the message loop", name) << number << false;
            QTest::addRow("%s while User Information is open", name) << number << true;
        }
    }

    void signalReachesCloseRequest() {
        QFETCH(int, signalNumber);
        QFETCH(bool, inDialog);
        Program p;
        p.Configure("ann", "pw");
        MainWindow& w = p.Start();
        QVERIFY(p.WaitForPass());
        QVERIFY(w.Tray().IsVisible());
        if (inDialog) {
            driver_->Expect<UserInfoDialog>(QStringLiteral("User Information"),
                                            [&p, signalNumber](UserInfoDialog* f) {
                                                ::raise(signalNumber);
                                                QTRY_COMPARE_WITH_TIMEOUT(p.endCalls, 1, 3000);
                                                f->reject();
                                            });
            w.onUserInformation();
        } else {
            ::raise(signalNumber);
            QTRY_COMPARE_WITH_TIMEOUT(p.endCalls, 1, 3000);
        }
        QCOMPARE(p.endCalls, 1);
        QCOMPARE(p.endCode, 0);
        QVERIFY(!w.Tray().IsVisible());
    }
};

SEALGATE_TEST_MAIN(ProgramTest)
#include "program_test.moc"
