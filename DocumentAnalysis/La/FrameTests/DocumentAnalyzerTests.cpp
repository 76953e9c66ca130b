// The analyzer of LA.so as the host meets it: loaded by path, created by
// name, each call run inside its own session and private memory.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"

namespace {

OxObj::CPtr<IPageProcessingParams> CreateProcessingParams() {
    return OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
}

// Google Test builds a new object of this class for each test, so attributes, layouts and run
// counts left by one test never reach the next. The page, the parameters and the analyzer are made
// before a test body can open a manager switcher, hence outside the caller's manager.
class DocumentAnalyzerTest : public testing::Test {
protected:
    void SetUp() override {
        analyzer = CreateDocumentAnalyzer();
        page = CreateTestPage();
        params = CreateProcessingParams();
    }

    // The caller's manager of the tests that switch to one: what the call
    // makes for the host (the page's layout and what it stores) is freed
    // through it when the page goes, so it is declared first and goes last.
    CCountingManager caller;
    OxObj::CPtr<IDocumentAnalyzer> analyzer;
    OxObj::CPtr<IAnalysisPage> page;
    OxObj::CPtr<IPageProcessingParams> params;
};

// A page that hands out its image document but no layout.
class CPageWithoutLayout : public IAnalysisPage {
public:
    // In the initializer the inner name is the argument and the outer one the member, which holds
    // the wrapped page for as long as the wrapper lives. Apart from the layout, the calls go on to
    // that page, so a failure with this wrapper comes from the missing layout alone.
    explicit CPageWithoutLayout(IAnalysisPage* page) : page(page) {}
    IPageLayout* GetLayout() override { return nullptr; }
    IPageObjectSource* GetOwnObjects() override { return page->GetOwnObjects(); }
    Image::IImageDocument* GetImageDocument() override { return page->GetImageDocument(); }
    void ReplaceImage(Image::IImage* image, int rotationCode, DWORD mode) override {
        page->ReplaceImage(image, rotationCode, mode);
    }
    void SetImageDocument(Image::IImageDocument* document) override { page->SetImageDocument(document); }
    void SetOwnObjects(IPageObjectSource* objects) override { page->SetOwnObjects(objects); }
    int GetRotationCode() const override { return page->GetRotationCode(); }
    DWORD GetImageMode() const override { return page->GetImageMode(); }

private:
    OxObj::CPtr<IAnalysisPage> page;
};

} // namespace

TEST_F(DocumentAnalyzerTest, CreatedByNameTwiceGivesIndependentObjects) {
    OxObj::CPtr<IDocumentAnalyzer> second = CreateDocumentAnalyzer();
    ASSERT_FALSE(analyzer.IsNull());
    ASSERT_FALSE(second.IsNull());
    EXPECT_NE(analyzer.Get(), second.Get());
    // The attribute word belongs to one object: setting a bit in the first must leave the second
    // at zero, which a word shared through the library would not do.
    analyzer->ModifyAttributes(0, 0x4);
    EXPECT_EQ(second->GetAttributes(), 0u);
    EXPECT_TRUE(OxObj::IsClassRegistered(u"ImagePreprocessingData"));
}

TEST_F(DocumentAnalyzerTest, ModifyAttributesClearsThenSets) {
    struct Case {
        DWORD start, clear, set, expected;
    };
    // Clearing comes before setting. 0xF without 0x3 is 0xC, and adding 0x100 gives 0x10C. The
    // second case names the same bit in both masks and ends with it set, which the reverse order
    // would lose. The third clears everything.
    const Case cases[] = {{0xF, 0x3, 0x100, 0x10C}, {0, 0x1, 0x1, 0x1}, {0xFF, 0xFF, 0, 0}};
    for (const Case& c : cases) {
        // Clearing all 32 bits first makes the start value exact, whatever the case before left in
        // the analyzer.
        analyzer->ModifyAttributes(0xFFFFFFFF, c.start);
        EXPECT_EQ(analyzer->ModifyAttributes(c.clear, c.set), c.expected);
        EXPECT_EQ(analyzer->GetAttributes(), c.expected);
    }
}

TEST_F(DocumentAnalyzerTest, AnalyzeLayoutReportsToHundredUnderTheCallersManager) {
    CRecordingCallback callback;
    // A bit that the call has no reason to touch, so the check at the end shows that the result
    // flags are added to and not overwritten.
    int flags = 0x40;
    {
        OxObj::CMemoryManagerSwitcher switcher(&caller);
        analyzer->AnalyzeLayout(page, params, &flags, &callback);
        // Checked while the switcher is still open: the call must hand back the manager it found,
        // whatever it used inside.
        EXPECT_EQ(OxObj::CMemoryManagerSwitcher::CurrentManager(), &caller);
    }
    // Stops the test here when nothing was reported, because front and back of an empty vector are
    // undefined.
    ASSERT_FALSE(callback.Positions.empty());
    EXPECT_EQ(callback.Positions.front(), 0);
    EXPECT_EQ(callback.Positions.back(), 100);
    // Starts at 1 since each position is compared with the one before it. Equal neighbours are
    // accepted; only a step backwards fails.
    for (size_t i = 1; i < callback.Positions.size(); i++) {
        EXPECT_GE(callback.Positions[i], callback.Positions[i - 1]);
    }
    // The callback is host code, so at each report the current manager must be the caller's and
    // not the one the analyzer works with.
    for (OxObj::IMemoryManager* manager : callback.Managers) {
        EXPECT_EQ(manager, &caller);
    }
    // No analysis stage exists: the layout is left empty and says so.
    EXPECT_EQ(page->GetLayout()->GetBlocks()->GetCount(), 0);
    ASSERT_EQ(callback.MessageCodes.size(), 1u);
    EXPECT_EQ(callback.MessageCodes[0], 0);
    // The count goes up by one for a finished call. The cancelled call in the next test is counted
    // in the same way.
    EXPECT_EQ(page->GetLayout()->GetRunCount(), 1);
    EXPECT_EQ(flags, 0x40);
}

TEST_F(DocumentAnalyzerTest, StopAnswerSetsCancelledBitAndKeepsCallersBits) {
    CRecordingCallback callback;
    // The recorder answers stop at its first report, index 0, so the cancellation comes as early
    // as a callback can ask for it.
    callback.StopAtReport = 0;
    int flags = 0x101;
    analyzer->AnalyzeLayout(page, params, &flags, &callback);
    // The expected value is built by OR from the start value, so the test fails both when the
    // cancelled bit is missing and when 0x101 is lost.
    EXPECT_EQ(flags, 0x101 | AnalysisResultCancelled);
    EXPECT_EQ(page->GetLayout()->GetRunCount(), 1);
}

TEST_F(DocumentAnalyzerTest, NullResultFlagPointerDoesNotCrashWhenCancelled) {
    CRecordingCallback callback;
    callback.StopAtReport = 0;
    // Both calls are told to stop and have nowhere to write the cancelled bit. The real check is
    // that they return; the recorded positions only prove that the callback was asked.
    analyzer->AnalyzeLayout(page, params, nullptr, &callback);
    analyzer->ExtractBarcodes(page, params->GetBarcodeParameters(), 0, nullptr, &callback);
    EXPECT_FALSE(callback.Positions.empty());
}

TEST_F(DocumentAnalyzerTest, NullCallbackRunsWithoutReports) {
    int flags = 0;
    analyzer->AnalyzeLayout(page, params, &flags, nullptr);
    // Without a callback nobody can ask for a stop, so the flags stay at zero.
    EXPECT_EQ(flags, 0);
    // The tiny page has too little text for an estimate, and -1 is the answer for that.
    EXPECT_EQ(analyzer->GetEffectiveResolution(page->GetImageDocument()), -1);
}

TEST_F(DocumentAnalyzerTest, NullArgumentsAreInternalErrorsOfTheAnalyzer) {
    int flags = 0;
    // The helper runs the call and gives the source name of the internal error it raised, or an
    // empty string when there was none. Page and parameters are left out in separate calls, so
    // each of the two checks is proved by itself.
    EXPECT_EQ(InternalErrorSourceOf([&] { analyzer->AnalyzeLayout(nullptr, params, &flags, nullptr); }),
              "DocumentAnalyzerImpl");
    EXPECT_EQ(InternalErrorSourceOf([&] { analyzer->AnalyzeLayout(page, nullptr, &flags, nullptr); }),
              "DocumentAnalyzerImpl");
    EXPECT_EQ(InternalErrorSourceOf([&] { analyzer->SplitPage(nullptr, nullptr, nullptr, nullptr, &flags, nullptr); }),
              "DocumentAnalyzerImpl");
    // One variable served all three calls, so a refusal that wrote to the flags before raising its
    // error would show here.
    EXPECT_EQ(flags, 0);
}

TEST_F(DocumentAnalyzerTest, ThrowingCallbackLeavesNoSessionAndRestoresTheCallersManager) {
    CRecordingCallback callback;
    // The exception starts in host code and has to travel out through the analyzer's frames, past
    // its session and its switched manager.
    callback.OnReport = [] { OxObj::ThrowUserException(); };
    int flags = 0;
    {
        OxObj::CMemoryManagerSwitcher switcher(&caller);
        bool thrown = false;
        try {
            analyzer->AnalyzeLayout(page, params, &flags, &callback);
        } catch (OxObj::CUserException* exception) {
            thrown = true;
            // The exception is thrown as a pointer, so whoever catches it has to free it, here
            // while the caller's manager is still current.
            exception->Delete();
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(OxObj::CMemoryManagerSwitcher::CurrentManager(), &caller);
    }
    // Session and private heap are gone: the next call runs.
    CRecordingCallback second;
    // A session left open would refuse this call, as the nested call further down is refused.
    // Reaching 100 shows that it ran to the end.
    analyzer->AnalyzeLayout(page, params, &flags, &second);
    EXPECT_EQ(second.Positions.back(), 100);
}

TEST_F(DocumentAnalyzerTest, PageWithoutLayoutFailsAndTheNextCallSucceeds) {
    OxObj::CPtr<IAnalysisPage> broken(new CPageWithoutLayout(page));
    int flags = 0;
    // The error comes up inside a started call, not from a null argument, so the analyzer has to
    // unwind its session before the good page can be analysed.
    EXPECT_EQ(InternalErrorSourceOf([&] { analyzer->AnalyzeLayout(broken, params, &flags, nullptr); }),
              "DocumentAnalyzerImpl");
    EXPECT_EQ(flags, 0);
    CRecordingCallback callback;
    analyzer->AnalyzeLayout(page, params, &flags, &callback);
    EXPECT_EQ(callback.Positions.back(), 100);
}

TEST_F(DocumentAnalyzerTest, CallFromInsideACallbackIsRefusedAndTheRunningCallGoesOn) {
    CRecordingCallback callback;
    std::string nestedSource;
    callback.OnReport = [&] {
        // Only the first report starts the nested call. The placeholder is written before it, so
        // the guard is already shut while the nested call runs, and the refusal's name keeps it
        // shut for later reports.
        if (nestedSource.empty()) {
            nestedSource = "none";
            nestedSource = InternalErrorSourceOf([&] { analyzer->AnalyzeLayout(page, params, nullptr, nullptr); });
        }
    };
    int flags = 0;
    analyzer->AnalyzeLayout(page, params, &flags, &callback);
    // The refusal comes from the heap manager and not from the argument checks, since page and
    // parameters are both valid here.
    EXPECT_EQ(nestedSource, "LAHeapManager");
    EXPECT_EQ(callback.Positions.back(), 100);
    EXPECT_EQ(flags, 0);
}

TEST_F(DocumentAnalyzerTest, CallFromAnotherThreadWhileOneRunsRunsBesideIt) {
    // Each thread has its own call slot and memory: the second call runs to
    // its end while the first waits inside its own.
    std::mutex lock;
    std::condition_variable changed;
    bool firstInside = false;
    bool secondDone = false;
    CRecordingCallback callback;
    callback.OnReport = [&] {
        // This runs on the first thread, inside its analysis. The lock covers both flags, which
        // the two threads share.
        std::unique_lock<std::mutex> guard(lock);
        if (!firstInside) {
            firstInside = true;
            changed.notify_all();
            // Waiting gives the lock up, so the main thread can go on, and the condition is tested
            // again after a false wake-up. Later reports find firstInside set and pass straight
            // through.
            changed.wait(guard, [&] { return secondDone; });
        }
    };
    std::thread first([&] { analyzer->AnalyzeLayout(page, params, nullptr, &callback); });
    {
        std::unique_lock<std::mutex> guard(lock);
        // Without this wait the second call could start before the first is inside its own, and
        // the two might simply run one after the other.
        changed.wait(guard, [&] { return firstInside; });
    }
    // The second call gets its own page and parameters because the first is still working on those
    // of the test class.
    OxObj::CPtr<IAnalysisPage> otherPage = CreateTestPage();
    OxObj::CPtr<IPageProcessingParams> otherParams = CreateProcessingParams();
    CRecordingCallback otherCallback;
    // Run through the helper so that an internal error comes back as a string. Thrown on from
    // here, it would destroy a thread that is still joinable, which ends the process.
    const std::string secondSource =
            InternalErrorSourceOf([&] { analyzer->AnalyzeLayout(otherPage, otherParams, nullptr, &otherCallback); });
    {
        // The flag changes under the lock; otherwise the first thread could test it, miss the
        // change and then sleep through the notification.
        std::lock_guard<std::mutex> guard(lock);
        secondDone = true;
    }
    changed.notify_all();
    // The join comes before the checks: after it the first thread's recordings can be read without
    // a lock, and a failed assertion can leave the test without a running thread.
    first.join();
    EXPECT_EQ(secondSource, "");
    ASSERT_FALSE(otherCallback.Positions.empty());
    EXPECT_EQ(otherCallback.Positions.back(), 100);
    EXPECT_EQ(callback.Positions.back(), 100);
}

TEST_F(DocumentAnalyzerTest, BetweenCallsTheCurrentManagerIsUsedNotARetiredOne) {
    // Starts from a known host state, so that the managers this test switches to are the ones that
    // matter.
    EngineHost::ResetHostState();
    // Blocks made under these managers live until the analyzer goes.
    static CCountingManager old;
    {
        OxObj::CMemoryManagerSwitcher switcher(&old);
        analyzer->AnalyzeLayout(page, params, nullptr, nullptr);
    }
    // Retired after the call that used it and before the next one, so a manager remembered from
    // that call would be the wrong one to allocate from.
    old.Retire();
    static CCountingManager current;
    OxObj::CMemoryManagerSwitcher switcher(&current);
    analyzer->PassRecognizerSessionValue(7);
    // The count can only rise if the call allocated through the manager that is current now.
    EXPECT_GT(current.Allocations(), 0);
}

TEST_F(DocumentAnalyzerTest, WholePageOperationsFindNothingOnATinyPage) {
    int flags = 0;
    // Starts at 5 so that the expected 0 proves the call wrote its answer. Kind and position below
    // start at 0 for the same reason, since 2 and -1 are expected.
    int orientation = 5;
    OxObj::CPtr<IPageAnalysisParams> analysisParams = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
    analyzer->DetectOrientation(page, analysisParams, &orientation, &flags, nullptr);
    EXPECT_EQ(orientation, 0);
    int kind = 0;
    int position = 0;
    analyzer->SplitPage(page->GetImageDocument(), analysisParams, &kind, &position, &flags, nullptr);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(position, -1);
    OxObj::CArray<OxObj::CRect> cards;
    analyzer->SplitBusinessCards(page->GetImageDocument(), &cards, &flags, nullptr);
    EXPECT_EQ(cards.Size(), 0);
    // A black-and-white page needs no deshading: its own image comes back at once.
    CRecordingCallback callback;
    // Compares addresses, not pixels: the page's own image object must come back and not an equal
    // copy.
    EXPECT_EQ(analyzer->CreateDeshadedImage(page->GetImageDocument(), &callback).Get(),
              page->GetImageDocument()->GetImage());
    EXPECT_TRUE(callback.Positions.empty());
    EXPECT_EQ(flags, 0);
}

TEST_F(DocumentAnalyzerTest, PreparedDataStaysOnTheLayoutAndThePageImageOutlivesTheCall) {
    // A fresh page whose image information the call is the first to ask for:
    // it must not come from the call's own heap.
    // Goes after the page, which keeps what the call made under it.
    CCountingManager current;
    const EngineHost::TPicture picture = {"........................", "..####..#####..###......",
                                          "........................", "..#####..####..####....."};
    OxObj::CPtr<IAnalysisPage> fresh =
            EngineHost::CreatePage(EngineHost::DrawDocument(Image::CK_Gray, picture, 300).Get());
    // Hides the parameters of the test class, which are of another type.
    OxObj::CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
    OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    // The picture is 24 characters wide and 4 rows high, so the region covers the whole page.
    region->SetRect(OxObj::CRect(0, 0, 24, 4));
    int flags = 0;
    {
        OxObj::CMemoryManagerSwitcher switcher(&current);
        analyzer->PrepareImagesAndObjects(fresh, params, region, &flags, nullptr);
    }
    // Asked after the call and its switcher have ended, so information kept in memory that went
    // with the call would be gone by now. 300 is the resolution the picture was drawn with.
    EXPECT_EQ(fresh->GetImageDocument()->GetImage()->GetInfo()->GetHorizontalResolution(), 300);
    OxObj::CPtr<IExtendedLayoutInfo> info =
            OxObj::CastObject<IExtendedLayoutInfo>(fresh->GetLayout()->GetExtendedInfo());
    // The stored object is reached through the layout, which is how a later call would have to
    // find it.
    EXPECT_NE(info->GetStoredObject(), nullptr);
    EXPECT_EQ(flags, 0);
}
