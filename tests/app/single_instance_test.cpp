// One program per data directory: two claimants in this process, a running program in a
// child process (this test's own executable in child mode), the socket and lock a killed
// run leaves, and a lock held on another machine.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "app/single_instance.h"
#include "app_test_support.h"

namespace {

constexpr char ChildVariable[] = "SEALGATE_INSTANCE_TEST_CHILD";

const char* Name(SingleInstance::Outcome outcome) {
    switch (outcome) {
    case SingleInstance::Outcome::First:
        return "first";
    case SingleInstance::Outcome::AlreadyRunning:
        return "already running";
    case SingleInstance::Outcome::HeldElsewhere:
        break;
    }
    return "held elsewhere";
}

// The child: claims the data directory, says how that went, and runs until a second start
// asks for the window (then says "shown" and ends) or until it is killed.
int RunChild(const QString& dataDir) {
    SingleInstance instance(dataDir);
    const SingleInstance::Outcome outcome = instance.Claim();
    std::printf("%s\n", Name(outcome));
    std::fflush(stdout);
    if (outcome != SingleInstance::Outcome::First)
        return 0;
    QObject::connect(&instance, &SingleInstance::ShowRequested, [] {
        std::printf("shown\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}

// A running first program in its own process.
class Child {
public:
    explicit Child(const QString& dataDir) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(ChildVariable), dataDir);
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Child() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QByteArray NextLine() {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000))
                return "<nothing>";
        return process.readLine().trimmed();
    }
    QProcess process;
};

QByteArray Outcome(SingleInstance::Outcome outcome) {
    return Name(outcome);
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    // The name follows the directory itself, however it is written, and the user.
    void serverName() {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a"));
        QVERIFY(QDir().mkpath(a));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("b"))));
        QVERIFY(QFile::link(a, dir.filePath(QStringLiteral("link"))));
        const QString name = SingleInstance::ServerName(a);
        QCOMPARE(SingleInstance::ServerName(a + QStringLiteral("/")), name);
        QCOMPARE(SingleInstance::ServerName(dir.filePath(QStringLiteral("b/../a"))), name);
        QCOMPARE(SingleInstance::ServerName(dir.filePath(QStringLiteral("link"))), name);
        QVERIFY(SingleInstance::ServerName(dir.filePath(QStringLiteral("b"))) != name);
        QVERIFY2(name.startsWith(QStringLiteral("sealgate-%1-").arg(::getuid())), qPrintable(name));
    }

    void twoInOneProcess() {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QSignalSpy shown(&first, &SingleInstance::ShowRequested);
        QCOMPARE(Outcome(first.Claim()), "first");
        QVERIFY(QFile::exists(SingleInstance::LockPath(dir.path())));
        SingleInstance second(dir.path());
        QCOMPARE(Outcome(second.Claim()), "already running");
        QVERIFY(shown.wait(5000));
        QCOMPARE(shown.count(), 1);
        // Another directory is another program.
        QTemporaryDir other;
        SingleInstance third(other.path());
        QSignalSpy thirdShown(&third, &SingleInstance::ShowRequested);
        QCOMPARE(Outcome(third.Claim()), "first");
        // A start on the other directory reaches the third, in the same event loop as the
        // first: once it has, the first has seen all it ever will of these starts.
        SingleInstance fourth(other.path());
        QCOMPARE(Outcome(fourth.Claim()), "already running");
        QVERIFY(thirdShown.wait(5000));
        QCOMPARE(shown.count(), 1);
    }

    // A second start asks the running program, in another process, to show its window.
    void secondStartReachesTheRunningProcess() {
        QTemporaryDir dir;
        Child running(dir.path());
        QCOMPARE(running.NextLine(), "first");
        SingleInstance second(dir.path());
        QCOMPARE(Outcome(second.Claim()), "already running");
        QCOMPARE(running.NextLine(), "shown");
        QVERIFY(running.process.waitForFinished(10000));
        QCOMPARE(running.process.exitCode(), 0);
    }

    // A run killed outright leaves its socket and its lock; the next start replaces both
    // and is reachable in turn.
    void leftoversOfAKilledRun() {
        QTemporaryDir dir;
        {
            Child killed(dir.path());
            QCOMPARE(killed.NextLine(), "first");
            ::kill(static_cast<pid_t>(killed.process.processId()), SIGKILL);
            QVERIFY(killed.process.waitForFinished(10000));
        }
        const QString socketPath =
            QDir(QDir::tempPath()).filePath(SingleInstance::ServerName(dir.path()));
        QVERIFY2(QFile::exists(socketPath), "the killed run left no socket: nothing to test");
        QVERIFY(QFile::exists(SingleInstance::LockPath(dir.path())));

        SingleInstance next(dir.path());
        QSignalSpy shown(&next, &SingleInstance::ShowRequested);
        QCOMPARE(Outcome(next.Claim()), "first");
        SingleInstance after(dir.path());
        QCOMPARE(Outcome(after.Claim()), "already running");
        QVERIFY(shown.wait(5000));
    }

    // The lock of a program on another machine sharing this home: no socket reaches it,
    // so the second says who holds the folder instead of starting.
    void lockHeldOnAnotherMachine() {
        QTemporaryDir dir;
        QFile lock(SingleInstance::LockPath(dir.path()));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("4242\nsealgate\nother-machine.example\n");
        lock.close();
        SingleInstance second(dir.path());
        QCOMPARE(Outcome(second.Claim()), "held elsewhere");
        const QString message = second.BusyMessage();
        QVERIFY2(message.contains(QLatin1String("other-machine.example")) &&
                     message.contains(dir.path()),
                 qPrintable(message));
        QVERIFY(QFile::exists(SingleInstance::LockPath(dir.path())));
    }

    // Where no lock can be written, the socket alone still keeps one per directory.
    void readOnlyDataDirectory() {
        if (RanAsNobody("readOnlyDataDirectory"))
            return;
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0555) == 0);
        SingleInstance first(dir.path());
        const QByteArray firstOutcome = Outcome(first.Claim());
        SingleInstance second(dir.path());
        const QByteArray secondOutcome = Outcome(second.Claim());
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        QCOMPARE(firstOutcome, "first");
        QCOMPARE(secondOutcome, "already running");
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString child = qEnvironmentVariable(ChildVariable);
    if (!child.isEmpty())
        return RunChild(child);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "single_instance_test.moc"
