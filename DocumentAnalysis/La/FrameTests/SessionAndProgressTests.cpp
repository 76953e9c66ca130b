// The call session, its private memory and the progress monitors, run in
// the test program against the frame classes of the core library.
#include "Core/Session/AnalysisCache.h"
#include "FrameTests/FrameTestSupport.h"
#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LAProgressMonitor.h"
#include "Core/Session/LASession.h"

namespace {

// These tests open a call session for each fixture test, build progress monitors over parts of a 0
// to 100 scale and compare what reaches a recording callback with the expected positions and
// message codes. The same fixture covers nested session parameters and the analysis caches, whose
// clearing failure arrives as a message on that callback. Two tests need no session: one divides a
// progress scale, the other follows the private heap and its block pools from set-up to release.
class CAnyObject : public OxObj::CObject {};

// An open session with a top monitor over 0..100 on the recording callback.
class SessionTest : public testing::Test {
protected:
    // The range holds the address of the fixture's callback, so a monitor built on it must end
    // before the fixture does. The ends are not checked here, which lets a test pass 40 to 10 and
    // see the monitor refuse it.
    CProgressRange Range(int from, int to) {
        CProgressRange range;
        range.Callback = &callback;
        range.Silent = false;
        range.From = from;
        range.To = to;
        return range;
    }

    CRecordingCallback callback;
    OxObj::CPtr<CAnyObject> analyzer{new CAnyObject};
    // The session takes the analyzer in its initialiser, so it must be declared after it; it is
    // also destroyed first.
    CLASession session{analyzer.Get()};
};

} // namespace

TEST_F(SessionTest, MonitorPositionsFollowTheRoundingRules) {
    CLAProgressMonitor top(Range(0, 100));
    {
        CLAProgressMonitor lower(Range(0, 98));
        // 50 percent of 0..98 is 49 on the outer scale.
        lower.SetProgress(50);
        EXPECT_EQ(callback.Positions.back(), 49);
    }
    // The lower monitor was left at 50 percent, yet its end moves the position to the end of its
    // range, 98.
    EXPECT_EQ(callback.Positions.back(), 98);
    {
        CLAProgressMonitor last(Range(98, 100));
        // 98 plus half of the remaining 2 gives 99; the end of this monitor then brings the top
        // one to 100.
        last.SetProgress(50);
        EXPECT_EQ(callback.Positions.back(), 99);
    }
    EXPECT_EQ(top.GetPosition(), 100);
}

TEST_F(SessionTest, PositionsNeverGoBack) {
    CLAProgressMonitor top(Range(0, 100));
    top.SetProgress(60);
    CLAProgressMonitor lower(Range(10, 40));
    // The lower range starts at 10, but the 60 already reached stands.
    EXPECT_EQ(callback.Positions.back(), 60);
    // 100 percent of 10..40 is 40, still below 60, so the last reported position does not change.
    lower.SetProgress(100);
    EXPECT_EQ(callback.Positions.back(), 60);
}

TEST_F(SessionTest, StopAnswerCancelsDownwardsAndLaterMonitorsStartCancelled) {
    CLAProgressMonitor top(Range(0, 100));
    CLAProgressMonitor middle(Range(0, 50));
    // The count of reports so far is the index of the next one, so the report made while the inner
    // monitor is built gets the stop answer.
    callback.StopAtReport = static_cast<int>(callback.Positions.size());
    {
        CLAProgressMonitor inner(Range(0, 20));
        EXPECT_TRUE(inner.IsCancelled());
    }
    EXPECT_TRUE(middle.IsCancelled());
    EXPECT_TRUE(top.IsCancelled());
    // No progress is set on this monitor: it is cancelled as soon as it is built.
    CLAProgressMonitor later(Range(50, 60));
    EXPECT_TRUE(later.IsCancelled());
}

TEST_F(SessionTest, SilentMonitorPassesProgressButNoMessages) {
    CProgressRange range = Range(0, 100);
    range.Silent = true;
    CLAProgressMonitor silent(range);
    silent.SetProgress(30);
    silent.Warn(16, u"text", 0);
    // The free function is given no monitor, so it has to find the silent one by itself and
    // respect its silence too.
    ReportWarning(u"text", 16);
    EXPECT_EQ(callback.Positions.back(), 30);
    EXPECT_TRUE(callback.MessageCodes.empty());
}

TEST_F(SessionTest, BadRangesAndPercentagesAreInternalErrors) {
    CLAProgressMonitor top(Range(0, 100));
    EXPECT_EQ(InternalErrorSourceOf([&] { top.SetProgress(101); }), "LAProgressMonitor");
    EXPECT_EQ(InternalErrorSourceOf([&] { top.SetProgress(-1); }), "LAProgressMonitor");
    EXPECT_EQ(InternalErrorSourceOf([&] { CLAProgressMonitor bad(Range(40, 10)); }), "LAProgressMonitor");
}

TEST_F(SessionTest, SecondSessionIsRefusedAndTheFirstStaysCurrent) {
    EXPECT_EQ(InternalErrorSourceOf([&] { CLASession second(analyzer.Get()); }), "LASession");
    EXPECT_EQ(GetCurrentSession(), &session);
}

TEST_F(SessionTest, ParameterScopesNestAndRestore) {
    OxObj::CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    {
        CSessionParametersScope scope(session, BuildSessionParameters(params));
        EXPECT_EQ(session.GetParameter(2), static_cast<OxObj::IObject*>(params->GetRecognizerParams()));
        {
            // The inner scope replaces the whole set instead of adding to it: index 2 becomes null
            // although the outer scope filled it.
            CSessionParametersScope inner(session, BuildSessionParametersWith(nullptr, analyzer.Get()));
            EXPECT_EQ(session.GetParameter(2), nullptr);
            EXPECT_EQ(session.GetParameter(4), analyzer.Get());
        }
        EXPECT_EQ(session.GetParameter(4), nullptr);
        params->GetPageFlags()->ModifyAttributes(0, 0x20);
        // The flag was changed after the scope opened and the copy still shows 0x20, so the
        // session reads its parameter object at the time of this call.
        OxObj::CPtr<IPageProcessingParams> copy = session.CreatePageProcessingParams();
        EXPECT_NE(copy.Get(), params.Get());
        EXPECT_EQ(copy->GetPageFlags()->GetAttributes(), 0x20u);
    }
    EXPECT_EQ(session.GetParameter(0), nullptr);
}

TEST(SplitProgressRange, DividesTheWholeScale) {
    const CProgressSlices slices = SplitProgressRange(0, 100);
    // The bounds give three slices: 0 to 13, 13 to 94 and 94 to 100.
    EXPECT_EQ(slices.Bounds[1], 13);
    EXPECT_EQ(slices.Bounds[2], 94);
    EXPECT_EQ(slices.Bounds[3], 100);
}

TEST(LAHeapManager, PrivateMemoryIsGoneAndPoolsRestoredAfterTheCall) {
    // The test framework keeps what a failed check writes until the process
    // ends, so checks run under the process's own manager, never under the
    // private heap or the test's short-lived caller manager.
    OxObj::IMemoryManager* const process = OxObj::CMemoryManagerSwitcher::CurrentManager();
    CCountingManager caller;
    OxObj::CMemoryManagerSwitcher callerSwitch(&caller);
    {
        CLAHeapManager privateMemory;
        OxObj::CMemoryManagerSwitcher privateHeap(&GetLAPrivateHeap());
        const bool hasHandle = GetLAPrivateHeap().Handle() != nullptr;
        OxObj::IMemoryManager* const remembered = GetRememberedCallerMemoryManager();
        OxObj::IMemoryManager* const callerNow = GetCallerMemoryManager();
        bool everyPool = true;
        for (int pool = 0; pool < LBP_Count; pool++) {
            everyPool = everyPool && GetCurrentBlockPool(static_cast<TLABlockPool>(pool)) != nullptr;
        }
        // The flag guards the dereference: if a pool is null the size stays 0 and the ASSERT below
        // ends the test.
        const int recordBlock = everyPool ? GetCurrentBlockPool(LBP_Link36)->BlockSize() : 0;
        const int oldObjectBlock = everyPool ? GetCurrentBlockPool(LBP_Old96)->BlockSize() : 0;
        // Left allocated on purpose: the heap goes in one piece.
        OxObj::doAlloc(100);
        OxObj::doAlloc(20);
        const int blocks = GetLAPrivateHeap().BlockCount();
        const bool secondRefused = InternalErrorSourceOf([] { CLAHeapManager second; }) == "LAHeapManager";
        const bool entryPool = GetCurrentBlockPool(LBP_Entry12) != nullptr;

        // Declared last, so it is undone first at the end of the block; the switch to the private
        // heap follows, and the heap itself goes last.
        OxObj::CMemoryManagerSwitcher forChecks(process);
        EXPECT_TRUE(hasHandle);
        EXPECT_EQ(remembered, &caller);
        EXPECT_EQ(callerNow, &caller);
        ASSERT_TRUE(everyPool);
        // Component records and old objects hold pointers and more: their blocks
        // are at least the packed 36 and 96 bytes.
        EXPECT_GE(recordBlock, 36);
        EXPECT_GE(oldObjectBlock, 96);
        EXPECT_GE(blocks, 2);
        EXPECT_TRUE(secondRefused);
        EXPECT_TRUE(entryPool);
    }
    EXPECT_EQ(GetLAPrivateHeap().Handle(), nullptr);
    // The blocks of 100 and 20 bytes were never freed singly, so a count of 0 shows that they went
    // with the heap.
    EXPECT_EQ(GetLAPrivateHeap().BlockCount(), 0);
    EXPECT_EQ(OxObj::CMemoryManagerSwitcher::CurrentManager(), &caller);
    for (int pool = 0; pool < LBP_Count; pool++) {
        EXPECT_EQ(GetCurrentBlockPool(static_cast<TLABlockPool>(pool)), nullptr);
    }
    // Between calls the current manager serves the host.
    EXPECT_EQ(GetCallerMemoryManager(), &caller);
}

TEST_F(SessionTest, ClearingCachesClearsAllThenReportsTheFailure) {
    CLAProgressMonitor top(Range(0, 100));
    GetTablePropertiesCache().Enable();
    GetDropCapCache().Enable();
    GetLineExtractionCache().Enable();
    // The table analyzer's cache is off: clearing it fails first.
    ClearAnalysisCaches();
    EXPECT_FALSE(GetTablePropertiesCache().IsEnabled());
    EXPECT_FALSE(GetDropCapCache().IsEnabled());
    EXPECT_FALSE(GetLineExtractionCache().IsEnabled());
    // The one cache that was off gives one message; the three that were on add none.
    ASSERT_EQ(callback.MessageCodes.size(), 1u);
    EXPECT_EQ(callback.MessageCodes[0], 16);
    EnableAnalysisCaches();
    EXPECT_EQ(InternalErrorSourceOf([] { GetDropCapCache().Enable(); }), "AnalysisCache");
    // Every cache is on now, so nothing fails and the message count stays at 1.
    ClearAnalysisCaches();
    EXPECT_EQ(callback.MessageCodes.size(), 1u);
}

TEST_F(SessionTest, SynthesisMonitorAnswersStopWhenCancelled) {
    CLAProgressMonitor top(Range(0, 100));
    CSynthesisProgressMonitor synthesis(Range(0, 50));
    // False means go on; 50 percent of 0..50 is position 25.
    EXPECT_FALSE(synthesis.OnProgress(50));
    EXPECT_EQ(callback.Positions.back(), 25);
    synthesis.OnMessage(3, u"note");
    ASSERT_EQ(callback.MessageCodes.size(), 1u);
    EXPECT_EQ(callback.MessageCodes[0], 3);
    callback.StopAtReport = static_cast<int>(callback.Positions.size());
    // The next report is answered with stop, and the same call already returns true for it.
    EXPECT_TRUE(synthesis.OnProgress(60));
    EXPECT_TRUE(top.IsCancelled());
}
