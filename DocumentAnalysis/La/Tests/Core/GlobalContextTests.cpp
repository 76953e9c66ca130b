/*
 * Checks how a scope object opens the global LA7 context with a resolution and puts the previous
 * state back when it ends. While a scope is open, ScaleByResolution reads the resolution from the
 * context, and the singDet switches follow the page flags of the current session. The context is
 * state shared by the whole process, so the fixture resets it around the tests.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Host/Params.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Core/Session/LASession.h"
#include "Tests/SessionWithPageFlags.h"

namespace {

class CAnyObject : public OxObj::CObject {};

// Resetting on both sides matters because one test writes to Current() directly, and a leftover
// value would change the starting state of the next test.
class GlobalContext : public testing::Test {
protected:
    void SetUp() override { LA7::CGlobalContext::Reset(); }
    void TearDown() override { LA7::CGlobalContext::Reset(); }
};

} // namespace

TEST_F(GlobalContext, ScaleByResolutionFloorsTheFraction) {
    struct Case {
        int resolution, numerator, denominator, expected;
    };
    // The result is resolution * numerator / denominator rounded down, not towards zero: 100 * -1
    // / 3 is -33.3 and gives -34, while 99 / 20 is 4.95 and gives 4.
    const Case cases[] = {{100, 1, 20, 5}, {99, 1, 20, 4}, {100, -1, 3, -34}, {300, 3, 72, 12}, {150, 1, 6, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resolution << " x " << c.numerator << "/" << c.denominator);
        LA7::CGlobalContextScope scope(c.resolution);
        EXPECT_EQ(LA7::ScaleByResolution(c.numerator, c.denominator), c.expected);
    }
}

TEST_F(GlobalContext, NestedScopesRestoreInReverseOrder) {
    EXPECT_FALSE(LA7::CGlobalContext::Current().active);
    {
        LA7::CGlobalContextScope outer(150);
        EXPECT_TRUE(LA7::CGlobalContext::Current().active);
        {
            LA7::CGlobalContextScope inner(75);
            EXPECT_EQ(LA7::CGlobalContext::Current().resolution, 75);
        }
        EXPECT_EQ(LA7::CGlobalContext::Current().resolution, 150);
        EXPECT_TRUE(LA7::CGlobalContext::Current().active);
    }
    EXPECT_FALSE(LA7::CGlobalContext::Current().active);
    EXPECT_EQ(LA7::CGlobalContext::Current().resolution, 0);
}

TEST_F(GlobalContext, ScopeEndedByAnExceptionLeavesTheContextClosed) {
    EXPECT_THROW(
            {
                LA7::CGlobalContextScope scope(200);
                throw std::runtime_error("stage failed");
            },
            std::runtime_error);
    // Stack unwinding runs the scope's destructor, so the context is closed by the time the
    // exception has been caught.
    EXPECT_FALSE(LA7::CGlobalContext::Current().active);
    EXPECT_EQ(LA7::CGlobalContext::Current().resolution, 0);
}

TEST_F(GlobalContext, SingDetSwitchesFollowThePageFlags) {
    struct Case {
        DWORD flags;
        bool singDet, detection, legacyOnly;
    };
    const Case cases[] = {{0x1000, true, false, false}, {0x0, false, true, false}, {0x1020, true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        // The session must exist before the scope opens, since the switches are taken from its
        // flags. The inner block ends the scope first, so the checks after it see the switches
        // cleared while the session object is still alive.
        CSessionWithPageFlags call(c.flags);
        {
            LA7::CGlobalContextScope scope(150);
            EXPECT_EQ(LA7::CGlobalContext::Current().singDetFlag, c.singDet);
            EXPECT_EQ(LA7::CGlobalContext::Current().singDetDetection, c.detection);
            EXPECT_EQ(LA7::TestSessionParamsFlag(), c.legacyOnly);
        }
        EXPECT_FALSE(LA7::CGlobalContext::Current().singDetFlag);
        EXPECT_FALSE(LA7::CGlobalContext::Current().singDetDetection);
    }
}

TEST_F(GlobalContext, WithoutPageFlagsTheSwitchesKeepTheirValues) {
    // Set by hand before the scope opens: a session without page flags gives the scope nothing to
    // assign, so this value has to survive.
    LA7::CGlobalContext::Current().singDetDetection = true;
    OxObj::CPtr<CAnyObject> analyzer(new CAnyObject);
    CLASession session(analyzer.Get());
    LA7::CGlobalContextScope scope(150);
    EXPECT_FALSE(LA7::CGlobalContext::Current().singDetFlag);
    EXPECT_TRUE(LA7::CGlobalContext::Current().singDetDetection);
    EXPECT_FALSE(LA7::TestSessionParamsFlag());
}

TEST_F(GlobalContext, LegacyOnlyFlagIsClearOutsideASession) { EXPECT_FALSE(LA7::TestSessionParamsFlag()); }
