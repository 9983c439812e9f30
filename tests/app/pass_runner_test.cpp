// The worker for filter passes on its own: a job that blocks until it is cancelled, its
// result on the user-interface thread by a queued signal, an error it raised, and the
// progress throttle.
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>

#include "app/pass_runner.h"
#include "app_test_support.h"

using namespace std::chrono_literals;

namespace {

// What a slot saw of one Finished signal.
struct Seen {
    int calls = 0;
    bool onUiThread = false;
    JobOutcome outcome;
};

void Record(PassRunner& runner, Seen& seen) {
    QObject::connect(&runner, &PassRunner::Finished, &runner, [&seen](JobOutcome outcome) {
        ++seen.calls;
        seen.onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        seen.outcome = std::move(outcome);
    });
}

} // namespace

class PassRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void resultArrivesQueuedOnTheUiThread() {
        PassRunner runner;
        Seen seen;
        Record(runner, seen);
        std::atomic<bool> jobThreadIsUi{true};
        runner.Start([&jobThreadIsUi](const PassRunner::ProgressSink&) -> std::any {
            jobThreadIsUi = QThread::currentThread() == QCoreApplication::instance()->thread();
            return std::string("4 email(s), 1 deleted.");
        });
        QVERIFY(runner.Running());
        QVERIFY(runner.WaitForThread(5000));
        // The thread has ended, but the result waits for the event loop.
        QCOMPARE(seen.calls, 0);
        QTRY_COMPARE(seen.calls, 1);
        QVERIFY(!jobThreadIsUi);
        QVERIFY(seen.onUiThread);
        QVERIFY(!seen.outcome.cancelled);
        QVERIFY(!seen.outcome.error);
        QCOMPARE(std::any_cast<std::string>(seen.outcome.value),
                 std::string("4 email(s), 1 deleted."));
        QVERIFY(!runner.Running());
    }

    // A job stalled on a silent server ends when Cancel calls its hook.
    void cancelEndsABlockedJob() {
        PassRunner runner;
        Seen seen;
        Record(runner, seen);
        std::mutex mutex;
        std::condition_variable wake;
        bool shutDown = false;
        int hookCalls = 0;
        std::atomic<bool> started{false};
        runner.Start(
            [&](const PassRunner::ProgressSink&) -> std::any {
                started = true;
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return shutDown; });
                throw std::runtime_error("connection shut down");
            },
            [&] {
                ++hookCalls;
                const std::lock_guard<std::mutex> lock(mutex);
                shutDown = true;
                wake.notify_all();
            });
        QTRY_VERIFY(started.load());
        QVERIFY(!runner.WaitForThread(50));
        runner.Cancel();
        runner.Cancel();
        QCOMPARE(hookCalls, 1);
        QTRY_COMPARE(seen.calls, 1);
        QVERIFY(seen.outcome.cancelled);
        QVERIFY(seen.outcome.error);
        QVERIFY(!seen.outcome.value.has_value());
        try {
            std::rethrow_exception(seen.outcome.error);
        } catch (const std::runtime_error& error) {
            QCOMPARE(std::string(error.what()), std::string("connection shut down"));
        }
        // Another job may start once the first has ended.
        runner.Start([](const PassRunner::ProgressSink&) -> std::any { return 2; });
        QTRY_COMPARE(seen.calls, 2);
        QCOMPARE(std::any_cast<int>(seen.outcome.value), 2);
        QVERIFY(!seen.outcome.cancelled);
    }

    void secondStartWhileRunningRaises() {
        PassRunner runner;
        std::atomic<bool> release{false};
        runner.Start([&release](const PassRunner::ProgressSink&) -> std::any {
            while (!release)
                QThread::msleep(1);
            return {};
        });
        QVERIFY_THROWS_EXCEPTION(
            std::logic_error,
            runner.Start([](const PassRunner::ProgressSink&) -> std::any { return {}; }));
        release = true;
        QTRY_VERIFY(!runner.Running());
    }

    // The runner ends with its owner: a running job is cancelled and waited for.
    void destroyedWhileRunning() {
        std::atomic<bool> cancelled{false};
        std::atomic<bool> ended{false};
        {
            PassRunner runner;
            runner.Start(
                [&](const PassRunner::ProgressSink&) -> std::any {
                    while (!cancelled)
                        QThread::msleep(1);
                    ended = true;
                    return {};
                },
                [&] { cancelled = true; });
        }
        QVERIFY(cancelled.load());
        QVERIFY(ended.load());
    }

    // Reports come in on the user-interface thread, thinned out by the pinned clock: one
    // report per 100 ms of it.
    void progressIsThrottled() {
        PassRunner runner;
        std::atomic<long long> now{0}; // milliseconds of the pinned clock
        runner.clock = [&now] {
            return std::chrono::steady_clock::time_point(std::chrono::milliseconds(now.load()));
        };
        QList<long long> reported;
        bool allOnUi = true;
        connect(&runner, &PassRunner::Progress, this, [&](int, long long done, long long total) {
            allOnUi &= QThread::currentThread() == QCoreApplication::instance()->thread();
            reported << done;
            QCOMPARE(total, 1000);
        });
        Seen seen;
        Record(runner, seen);
        // 1,000 messages, 1 ms of the clock each: 1 s, so at most ten reports.
        runner.Start([&now](const PassRunner::ProgressSink& progress) -> std::any {
            for (long long done = 1; done <= 1000; ++done) {
                progress(0, done, 1000);
                now += 1;
            }
            return {};
        });
        QTRY_COMPARE(seen.calls, 1);
        QCoreApplication::processEvents();
        QCOMPARE(reported, (QList<long long>{1, 101, 201, 301, 401, 501, 601, 701, 801, 901}));
        QVERIFY(allOnUi);
    }

    void throttleRule_data() {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<bool>>("admitted");
        QTest::newRow("first report at once") << QList<int>{0} << QList<bool>{true};
        QTest::newRow("within 100 ms: dropped")
            << QList<int>{0, 50, 99} << QList<bool>{true, false, false};
        QTest::newRow("100 ms after the last admitted one")
            << QList<int>{0, 100, 150, 200} << QList<bool>{true, true, false, true};
        QTest::newRow("interval counted from the admitted report, not the dropped one")
            << QList<int>{0, 90, 180, 190} << QList<bool>{true, false, true, false};
    }

    void throttleRule() {
        QFETCH(QList<int>, times);
        QFETCH(QList<bool>, admitted);
        ProgressThrottle throttle(100ms);
        QList<bool> got;
        for (int t : times)
            got << throttle.Admit(
                std::chrono::steady_clock::time_point(std::chrono::milliseconds(t)));
        QCOMPARE(got, admitted);
    }
};

SEALGATE_TEST_MAIN(PassRunnerTest)
#include "pass_runner_test.moc"
