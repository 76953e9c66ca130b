/*
 * Runs real timers against the clock and checks which fire, in what order, and when the system
 * timer behind them is due. The tests drive the firing through WaitAndProcessTimers, and each
 * CNamedTimer adds its name to one shared list that the fixture clears before every test. The
 * schedule is shared as well, so timers must have fired, been set to 0 or been destroyed by the
 * end of a test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "OxObj/Exception.h"
#include "SharedToolset/Timer.h"
#include "ToolsetTestSupport.h"
#include "Win/SystemTime.h"

namespace {

// Enough for a 100 ms system timer; the waits end as soon as it fires.
constexpr int generousWait = 5000;

std::vector<std::string>& Fired() {
    static std::vector<std::string> fired;
    return fired;
}

class CNamedTimer : public CTimer {
public:
    explicit CNamedTimer(std::string name, int rearmOnce = 0, bool raise = false)
        : name(std::move(name)), rearmOnce(rearmOnce), raise(raise) {}

protected:
    // Records the name before anything else, so a timer that raises still shows up in the list.
    void OnTimer() override {
        EXPECT_TRUE(IsFiring());
        Fired().push_back(name);
        if (rearmOnce > 0) {
            int delay = rearmOnce;
            // Cleared before the timer is scheduled again, so the second firing does not rearm it
            // and RunUntilIdle can end.
            rearmOnce = 0;
            SetTimeout(delay);
        }
        if (raise) {
            OxObj::ThrowUserException();
        }
    }

private:
    std::string name;
    int rearmOnce;
    bool raise;
};

// Stops when nothing is scheduled or when a wait ends without success, so a timer that never fires
// leads to a failed expectation and not to an endless loop.
void RunUntilIdle() {
    while (GetScheduledTimerCount() > 0 && WaitAndProcessTimers(generousWait)) {
    }
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { Fired().clear(); }
};

} // namespace

TEST_F(TimerTest, ZeroTimeoutOnAnUnscheduledTimerChangesNothing) {
    CNamedTimer timer("a");
    timer.SetTimeout(0);
    EXPECT_FALSE(timer.IsScheduled());
    EXPECT_FALSE(IsSystemTimerSet());
    EXPECT_EQ(GetScheduledTimerCount(), 0);
    EXPECT_TRUE(ToolsetTest::RaisesInternalError([&] { timer.SetTimeout(-1); }));
}

TEST_F(TimerTest, EqualDelaysFireInTheOrderOfScheduling) {
    CNamedTimer first("first"), second("second"), third("third");
    // Scheduled first but due last: the due time decides the order, and the order of scheduling
    // only settles ties.
    third.SetTimeout(150);
    first.SetTimeout(120);
    second.SetTimeout(120);
    EXPECT_EQ(GetTimerDescriptor() >= 0, true);
    RunUntilIdle();
    EXPECT_EQ(Fired(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(IsSystemTimerSet());
}

TEST_F(TimerTest, TimerScheduledFromOnTimerFiresLater) {
    CNamedTimer again("again", 100);
    again.SetTimeout(100);
    // One call fires the timer once. The timeout set inside OnTimer waits for a later call,
    // although it was made during this one.
    ASSERT_TRUE(WaitAndProcessTimers(generousWait));
    EXPECT_EQ(Fired(), (std::vector<std::string>{"again"}));
    EXPECT_TRUE(again.IsScheduled());
    EXPECT_TRUE(IsSystemTimerSet());
    RunUntilIdle();
    EXPECT_EQ(Fired(), (std::vector<std::string>{"again", "again"}));
}

TEST_F(TimerTest, SystemTimerIsMovedOnlyForAnEarlierDueTime) {
    CNamedTimer late("late"), close("close"), early("early");
    late.SetTimeout(350);
    DWORD firstDue = 0;
    ASSERT_TRUE(IsSystemTimerSet(&firstDue));
    // About 50 ms earlier than the first due time, which is not enough to move the system timer.
    close.SetTimeout(300);
    DWORD due = 0;
    ASSERT_TRUE(IsSystemTimerSet(&due));
    EXPECT_EQ(due, firstDue);
    early.SetTimeout(200);
    ASSERT_TRUE(IsSystemTimerSet(&due));
    // Tick counts wrap around, so the unsigned difference is read as a signed one. Here it is
    // about 200 - 350 = -150, which is below -100.
    EXPECT_LT(static_cast<LONG>(due - firstDue), -100);
    early.SetTimeout(0);
    close.SetTimeout(0);
    late.SetTimeout(0);
    EXPECT_FALSE(IsSystemTimerSet());
}

TEST_F(TimerTest, DisarmingTheEarliestMovesTheSystemTimerToTheNext) {
    CNamedTimer first("first"), next("next");
    first.SetTimeout(200);
    next.SetTimeout(600);
    DWORD due = 0;
    ASSERT_TRUE(IsSystemTimerSet(&due));
    DWORD now = GetTickCount();
    EXPECT_LE(static_cast<LONG>(due - now), 200);
    first.SetTimeout(0);
    ASSERT_TRUE(IsSystemTimerSet(&due));
    // With the 200 ms timer gone, the due time moves out to about 600 ms.
    EXPECT_GT(static_cast<LONG>(due - now), 400);
    next.SetTimeout(0);
    EXPECT_FALSE(IsSystemTimerSet());
}

TEST_F(TimerTest, ShortDelayUsesTheSystemMinimum) {
    CNamedTimer quick("quick");
    // Taken before the timer is set, so time passing in between can only enlarge the difference
    // checked below.
    DWORD now = GetTickCount();
    quick.SetTimeout(50);
    DWORD due = 0;
    ASSERT_TRUE(IsSystemTimerSet(&due));
    // The requested 50 ms are raised to the system timer's minimum of 100 ms.
    EXPECT_GE(static_cast<LONG>(due - now), 100);
    RunUntilIdle();
    EXPECT_EQ(Fired(), (std::vector<std::string>{"quick"}));
}

TEST_F(TimerTest, LibraryExceptionOfOneTimerDoesNotStopTheOthers) {
    CNamedTimer failing("failing", 0, true), next("next");
    failing.SetTimeout(100);
    next.SetTimeout(110);
    RunUntilIdle();
    EXPECT_EQ(Fired(), (std::vector<std::string>{"failing", "next"}));
    // The firing state must be cleared even when OnTimer leaves by an exception.
    EXPECT_FALSE(failing.IsFiring());
}

namespace {

class CForeignFailureTimer : public CTimer {
protected:
    // Not one of the library's exceptions, so the timer code lets it through to the caller.
    void OnTimer() override { throw std::runtime_error("foreign"); }
};

} // namespace

TEST_F(TimerTest, ForeignExceptionPassesOnAndTheOtherTimersStillFire) {
    CForeignFailureTimer failing;
    CNamedTimer later("later");
    failing.SetTimeout(100);
    later.SetTimeout(300);
    EXPECT_THROW(WaitAndProcessTimers(generousWait), std::runtime_error);
    // The system timer must be set again for the remaining timer before the exception leaves;
    // otherwise nothing would wake it.
    EXPECT_TRUE(IsSystemTimerSet());
    RunUntilIdle();
    EXPECT_EQ(Fired(), (std::vector<std::string>{"later"}));
}

TEST_F(TimerTest, DestructionUnschedules) {
    {
        CNamedTimer shortLived("gone");
        shortLived.SetTimeout(100);
        EXPECT_EQ(GetScheduledTimerCount(), 1);
    }
    // The destructor removes the timer from the schedule, which would otherwise keep a pointer to
    // a dead object.
    EXPECT_EQ(GetScheduledTimerCount(), 0);
    EXPECT_FALSE(IsSystemTimerSet());
}
