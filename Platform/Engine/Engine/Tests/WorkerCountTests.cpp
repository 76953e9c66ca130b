// How many pages the recognise stage works on at once: the setting, or the
// cores other processes leave free.
#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

#include "EngineSettings.h"
#include "OxObj/Setup.h"

namespace EngineTesting {

namespace {

TEST(WorkerCount, FollowsTheCoresOtherProcessesLeaveFree) {
    struct Case {
        int usable;
        int machine;
        double busy;
        int workers;
    };
    // The load counts against the whole machine, and the usable cores only cap the result: 4
    // usable of 8 with 2 busy leaves 6 and gives 4, with 6 busy gives 2. A part of a core left
    // counts up, so 8 - 3.4 = 4.6 gives 5. A load above the machine's cores still gives one
    // worker, and a negative one no more than the usable cores.
    for (const Case& c : {Case{8, 8, 0, 8}, Case{8, 8, 0.4, 8}, Case{8, 8, 3.4, 5}, Case{8, 8, 7.6, 1},
                          Case{8, 8, 12, 1}, Case{4, 8, 2, 4}, Case{4, 8, 6, 2}, Case{1, 8, 0, 1}, Case{8, 8, -1, 8}}) {
        SCOPED_TRACE(std::to_string(c.usable) + " usable of " + std::to_string(c.machine) + ", " +
                     std::to_string(c.busy) + " busy elsewhere");
        EXPECT_EQ(Engine::FreeCoreWorkers(c.usable, c.machine, c.busy), c.workers);
    }
}

TEST(WorkerCount, TheLoadElsewhereIsReadWithinTheMachine) {
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    const double busy = Engine::CoresBusyElsewhere(std::chrono::milliseconds(200));
    EXPECT_GE(busy, 0);
    EXPECT_LE(busy, static_cast<double>(cores) + 0.5);
}

TEST(WorkerCount, TheSettingGivesTheCountOrAsksForTheFreeCores) {
    OxObj::CSetup<int> setting{u"Engine", u"RecognitionWorkers", 0};
    setting.Set(3);
    EXPECT_EQ(Engine::RecognitionWorkers(), 3);
    // Zero hands the choice to the load of the moment, so only the range can be checked.
    setting.Set(0);
    const int free = Engine::RecognitionWorkers();
    EXPECT_GE(free, 1);
    EXPECT_LE(free, Engine::UsableCores());
    // EXPECT checks don't end the test, so a failed one still reaches this reset.
    setting.SetDefault();
}

} // namespace

} // namespace EngineTesting
