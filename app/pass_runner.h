// Runs one job (a filter pass) on a worker thread while the window stays alive: the result
// comes back on the user-interface thread by a queued signal, progress at most ten times a
// second, and Cancel calls the job's cancel hook (which must be safe from another thread,
// e.g. shutting down the job's socket).
#pragma once

#include <QObject>
#include <QThread>
#include <any>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

// Admits one progress report per interval: the first at once, then only when the interval
// has passed since the last admitted one.
class ProgressThrottle {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    explicit ProgressThrottle(std::chrono::milliseconds interval) : interval_(interval) {}
    bool Admit(TimePoint now);

private:
    std::chrono::milliseconds interval_;
    bool any_ = false;
    TimePoint last_{};
};

// What the job ended with, delivered on the user-interface thread.
struct JobOutcome {
    std::any value;           // what the job returned; empty when it raised
    std::exception_ptr error; // what the job raised, if anything
    bool cancelled = false;   // Cancel came before the job ended
};

class PassRunner : public QObject {
    Q_OBJECT
public:
    // Called by the job on its thread, as often as it likes: the job's step (its own
    // numbering) and done of total. A new step is never thinned out.
    using ProgressSink = std::function<void(int step, long long done, long long total)>;
    using Job = std::function<std::any(const ProgressSink& progress)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit PassRunner(QObject* parent = nullptr);
    // Cancels a running job and waits for its thread: a job must end once its cancel hook
    // has run.
    ~PassRunner() override;

    // Starts the job on a new worker thread. cancelHook runs on the calling thread when
    // Cancel is called while the job runs. Raises std::logic_error while a job runs.
    void Start(Job job, std::function<void()> cancelHook = nullptr);
    // Asks the running job to end: marks the outcome cancelled and calls the cancel hook
    // once. Nothing happens when no job runs.
    void Cancel();
    bool Running() const { return thread_ != nullptr; }
    // Waits for the worker thread (not for the Finished signal); true when it has ended.
    bool WaitForThread(int ms);

    // The throttle's clock (tests pin it); by default steady_clock::now. Set before Start.
    Clock clock;

signals:
    // Queued from the worker; at most one per 100 ms of the clock within a step.
    void Progress(int step, long long done, long long total);
    // Once per job, on the user-interface thread, after the worker thread ended.
    void Finished(JobOutcome outcome);

private:
    struct Shared {
        std::mutex mutex;
        ProgressThrottle throttle{std::chrono::milliseconds(100)};
        std::atomic<bool> cancelled{false};
        int lastStep = -1; // guarded by mutex
    };
    void Deliver(JobOutcome outcome);

    QThread* thread_ = nullptr;
    std::shared_ptr<Shared> shared_;
    std::function<void()> cancelHook_;
};

Q_DECLARE_METATYPE(JobOutcome)
