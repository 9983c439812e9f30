// The auto-filter timer's restart rule.
#pragma once

// Whether starting the auto-filter restarts the timer's countdown: only when it was off or
// its interval changes. A running timer started again with the same interval keeps it.
bool AutoFilterTimerRestarts(bool timerActive, int currentIntervalMs, int newIntervalMs);
