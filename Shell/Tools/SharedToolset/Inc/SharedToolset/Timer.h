// One-shot timers of one thread, all served by a single system timer that is
// set for the earliest due timer (never for less than 100 ms). OnTimer runs
// on the thread that drives the timers: its message loop watches
// GetTimerDescriptor() and calls ProcessDueTimers() when it becomes readable.
#pragma once

#include "Win/Types.h"

class CTimer {
public:
    CTimer() = default;
    // Unschedules; a library exception on the way is reported as a warning.
    virtual ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // Schedules the timer to fire once after milliseconds, replacing an
    // earlier scheduling; 0 only unschedules; negative is an internal error.
    // A failure to create the system timer is raised once (memory
    // exception or last-error exception); timers then never fire.
    void SetTimeout(int milliseconds);
    void Set(int milliseconds) { SetTimeout(milliseconds); }

    bool IsScheduled() const;
    // True while its OnTimer runs.
    bool IsFiring() const { return firing; }

protected:
    // Called once when due, on the thread that drives the timers; the timer is
    // unscheduled before and may schedule itself again.
    virtual void OnTimer() = 0;

private:
    friend struct CTimerList;
    DWORD dueTime = 0;
    bool firing = false;
};

// A descriptor that becomes readable when the system timer fires; -1 when no
// system timer could be made.
int GetTimerDescriptor();
// Runs the timer procedure when the system timer has fired (non-blocking).
// Returns whether it ran.
bool ProcessDueTimers();
// Waits until the system timer fires, up to timeoutMs (negative: no limit),
// then runs the timer procedure. False when nothing fired in time or no timer
// is scheduled.
bool WaitAndProcessTimers(int timeoutMs);

// State of the timer list, for tests: whether a system timer is set and the
// tick it is due at.
bool IsSystemTimerSet(DWORD* dueTick = nullptr);
int GetScheduledTimerCount();
