// The local clock and the secure random source.
#include "core/clock.h"

#include <ctime>
#include <exception>
#include <random>
#include <utility>

namespace {

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string DefaultTimeOfDay() {
    const std::tm local = LocalNow();
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%X", &local);
    return std::string(text, n);
}

} // namespace

SystemClock::SystemClock() : formatter_(DefaultTimeOfDay) {}

SystemClock::SystemClock(std::function<std::string()> timeOfDayFormatter)
    : formatter_(timeOfDayFormatter ? std::move(timeOfDayFormatter) : DefaultTimeOfDay) {}

CalendarDate SystemClock::Today() const {
    const std::tm local = LocalNow();
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string SystemClock::TimeOfDayText() const {
    return formatter_();
}

namespace {

// The kernel's generator: a stamp is the key to the mailbox, so no engine seeded from a
// guessable value. Older standard libraries know the kernel source only as its device.
std::random_device& KernelRandom() {
    static std::random_device device = [] {
        try {
            return std::random_device("getrandom");
        } catch (const std::exception&) {
            return std::random_device("/dev/urandom");
        }
    }();
    return device;
}

} // namespace

std::uint32_t SecureRandom::Next() {
    static_assert(sizeof(std::random_device::result_type) == sizeof(std::uint32_t));
    return static_cast<std::uint32_t>(KernelRandom()());
}
