// How many pages the recognise stage works on at once: the setting, or every
// core the process may run on.
#include <gtest/gtest.h>

#include <sched.h>

#include "EngineSettings.h"
#include "OxObj/Setup.h"

namespace EngineTesting {

namespace {

// Narrows the calling thread's CPU affinity to its first cores for a scope.
class CAffinityScope {
public:
    explicit CAffinityScope(int cores) {
        ::sched_getaffinity(0, sizeof(before), &before);
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; cpu++) {
            if (CPU_ISSET(cpu, &before)) {
                CPU_SET(cpu, &narrow);
                taken++;
            }
        }
        narrowed = ::sched_setaffinity(0, sizeof(narrow), &narrow) == 0;
    }
    ~CAffinityScope() { ::sched_setaffinity(0, sizeof(before), &before); }
    bool narrowed = false;

private:
    cpu_set_t before;
};

TEST(WorkerCount, TheSettingGivesTheCountOrEveryUsableCore) {
    OxObj::CSetup<int> setting{u"Engine", u"RecognitionWorkers", 0};
    setting.Set(3);
    EXPECT_EQ(Engine::RecognitionWorkers(), 3);
    for (const int value : {0, -2}) {
        setting.Set(value);
        EXPECT_EQ(Engine::RecognitionWorkers(), Engine::UsableCores()) << value;
    }
    {
        // The cores the process may run on, not the machine's.
        const CAffinityScope oneCore(1);
        ASSERT_TRUE(oneCore.narrowed);
        EXPECT_EQ(Engine::UsableCores(), 1);
        EXPECT_EQ(Engine::RecognitionWorkers(), 1);
    }
    if (Engine::UsableCores() >= 2) {
        const CAffinityScope twoCores(2);
        ASSERT_TRUE(twoCores.narrowed);
        EXPECT_EQ(Engine::RecognitionWorkers(), 2);
    }
    setting.SetDefault();
}

} // namespace

} // namespace EngineTesting
