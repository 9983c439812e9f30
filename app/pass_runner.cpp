#include "app/pass_runner.h"

#include <QMetaObject>
#include <stdexcept>
#include <utility>

bool ProgressThrottle::Admit(TimePoint now) {
    if (any_ && now - last_ < interval_)
        return false;
    any_ = true;
    last_ = now;
    return true;
}

PassRunner::PassRunner(QObject* parent)
    : QObject(parent), clock([] { return std::chrono::steady_clock::now(); }) {
    qRegisterMetaType<JobOutcome>();
}

PassRunner::~PassRunner() {
    if (thread_) {
        Cancel();
        thread_->wait();
        delete thread_;
    }
}

void PassRunner::Start(Job job, std::function<void()> cancelHook) {
    if (thread_)
        throw std::logic_error("a filter pass is already running");
    shared_ = std::make_shared<Shared>();
    cancelHook_ = std::move(cancelHook);
    std::shared_ptr<Shared> shared = shared_;
    Clock now = clock;
    // The runner outlives its thread (its destructor waits), so posting to it is safe.
    ProgressSink progress = [this, shared, now](int step, long long done, long long total) {
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            // The first report of a step always goes: the window must not keep showing the
            // step before it.
            const bool newStep = step != shared->lastStep;
            shared->lastStep = step;
            if (!shared->throttle.Admit(now()) && !newStep)
                return;
        }
        QMetaObject::invokeMethod(
            this, [this, step, done, total] { emit Progress(step, done, total); },
            Qt::QueuedConnection);
    };
    thread_ = QThread::create([this, shared, job = std::move(job), progress] {
        JobOutcome outcome;
        try {
            outcome.value = job(progress);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        outcome.cancelled = shared->cancelled.load();
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)]() mutable { Deliver(std::move(outcome)); },
            Qt::QueuedConnection);
    });
    thread_->start();
}

void PassRunner::Deliver(JobOutcome outcome) {
    if (thread_) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
    cancelHook_ = nullptr;
    shared_.reset();
    emit Finished(std::move(outcome));
}

void PassRunner::Cancel() {
    if (!thread_ || !shared_ || shared_->cancelled.exchange(true))
        return;
    if (cancelHook_)
        cancelHook_();
}

bool PassRunner::WaitForThread(int ms) {
    return !thread_ || thread_->wait(QDeadlineTimer(ms));
}
