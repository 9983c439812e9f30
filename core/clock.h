// Seams for what is not deterministic: today's date, the time of day, random draws.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct CalendarDate {
    int Year = 0;
    int Month = 0; // 1..12
    int Day = 0;   // 1..31
    bool operator==(const CalendarDate&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Today's date on the local calendar.
    virtual CalendarDate Today() const = 0;
    // The current time of day as the user reads it (the window passes its long format).
    virtual std::string TimeOfDayText() const = 0;
};

// The local clock; the time-of-day text comes from a formatter the caller may replace.
class SystemClock : public Clock {
public:
    SystemClock();
    explicit SystemClock(std::function<std::string()> timeOfDayFormatter);
    CalendarDate Today() const override;
    std::string TimeOfDayText() const override;

private:
    std::function<std::string()> formatter_;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A draw uniform over all 32-bit values.
    virtual std::uint32_t Next() = 0;
};

// The kernel's secure random source through std::random_device (never a clock-seeded engine).
class SecureRandom : public RandomSource {
public:
    std::uint32_t Next() override;
};
