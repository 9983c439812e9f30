// The longest stall of a thread's event loop: a 10 ms timer runs on that thread and the
// largest gap between two of its ticks is kept. A loop that is never blocked shows gaps
// close to the interval; a gap of 500 ms means the thread did nothing else for 500 ms.
//
// StallMeter is the bookkeeping and works with any loop that calls Tick(); with Qt
// (QtCore linked, so QT_CORE_LIB is defined) QtStallMeter drives it from a QTimer on the
// thread that creates it: create it on the user-interface thread, Start() before the pass,
// read LongestGap() after it.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#ifdef QT_CORE_LIB
#include <QObject>
#include <QTimer>
#endif

class StallMeter {
public:
    using Clock = std::chrono::steady_clock;

    explicit StallMeter(std::chrono::milliseconds interval = std::chrono::milliseconds(10))
        : interval_(interval) {}

    std::chrono::milliseconds Interval() const { return interval_; }

    // Forgets what was measured; the first gap is counted from now.
    void Start() {
        last_.store(Now());
        longest_.store(0);
        ticks_.store(0);
    }
    // One tick of the timer; called on the measured thread.
    void Tick() {
        const std::int64_t now = Now();
        const std::int64_t gap = now - last_.exchange(now);
        std::int64_t seen = longest_.load();
        while (gap > seen && !longest_.compare_exchange_weak(seen, gap)) {
        }
        ++ticks_;
    }
    // The gap from the last tick to now, counted as well: a loop blocked right now has a
    // stall as long as it has been blocked. Safe from any thread.
    std::chrono::microseconds LongestGap() const {
        const std::int64_t open = Now() - last_.load();
        return std::chrono::microseconds(std::max(longest_.load(), open) / 1000);
    }
    // The longest gap between ticks only, without the open one.
    std::chrono::microseconds LongestClosedGap() const {
        return std::chrono::microseconds(longest_.load() / 1000);
    }
    std::uint64_t Ticks() const { return ticks_.load(); }

private:
    static std::int64_t Now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();
    }
    std::chrono::milliseconds interval_;
    std::atomic<std::int64_t> last_{0};
    std::atomic<std::int64_t> longest_{0};
    std::atomic<std::uint64_t> ticks_{0};
};

#ifdef QT_CORE_LIB
// A precise QTimer on the creating thread feeding a StallMeter.
class QtStallMeter {
public:
    explicit QtStallMeter(std::chrono::milliseconds interval = std::chrono::milliseconds(10))
        : meter_(interval) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(interval);
        QObject::connect(&timer_, &QTimer::timeout, [this] { meter_.Tick(); });
    }
    // Starts (or restarts) measuring; call on the thread that owns the meter.
    void Start() {
        meter_.Start();
        timer_.start();
    }
    void Stop() { timer_.stop(); }
    const StallMeter& Meter() const { return meter_; }
    std::chrono::microseconds LongestGap() const { return meter_.LongestGap(); }

private:
    StallMeter meter_;
    QTimer timer_;
};
#endif
