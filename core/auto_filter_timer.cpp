/*
 * Only compares the values passed in; it never touches a timer itself.
 */
#include "core/auto_filter_timer.h"

bool AutoFilterTimerRestarts(bool timerActive, int currentIntervalMs, int newIntervalMs) {
    return !timerActive || currentIntervalMs != newIntervalMs;
}
