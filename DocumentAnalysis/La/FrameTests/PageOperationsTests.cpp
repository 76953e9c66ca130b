// The operations that look at a page image as a whole: orientation
// detection, page and business-card splitting, the preprocessing data of a
// region, and the deshading input, on pages drawn with Qt.
#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/ModelSearchDoubles.h"
#include "Frame/Analysis/DocumentAnalyzerManager.h"
#include "RecognitionTestSupport.h"
#include "Core/Objects/ImageObjectClassifier.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// Runs the whole-page operations of CDocumentAnalyzerManager on drawn pages. Each test builds a
// page and a manager tied to the fixture's analyzer, callback and flags, calls an operation, and
// then checks what it wrote through the caller's pointers, returned or left on the page's layout.
// Outputs mostly start with values that the expected answer excludes, so an operation that writes
// nothing is noticed.
CPtr<IAnalysisPage> LetterPage() {
    EngineHost::Testing::CTextDrawing text;
    text.Lines = {"One page of text", "is not split", "and stands upright"};
    return EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(1200, 1600, {text}).Get());
}

// The manager receives the addresses of callback and flags, so both live in the fixture, which
// outlasts the managers created inside the tests.
class PageOperationsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterGeneralImageObjectClassifiers(); }

    CPtr<CAnalyzerStandIn> analyzer{new CAnalyzerStandIn};
    CRecordingCallback callback;
    int flags = 0;
};

} // namespace

TEST_F(PageOperationsTest, ASinglePageIsNotSplit) {
    CPtr<IAnalysisPage> page = LetterPage();
    CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    // Both outputs start at 7, which is neither of the expected results. For an unsplit page the
    // position is -1, so it cannot be mistaken for a cut at coordinate 0.
    int kind = 7;
    int position = 7;
    manager.SplitPage(page->GetImageDocument(), params.Get(), &kind, &position);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(position, -1);
    // Orientation and split together: the whole page, upright.
    OxObj::CArray<CRect> parts;
    int code = 5;
    manager.DetectOrientationAndSplitPage(page.Get(), params.Get(), &code, &parts);
    EXPECT_EQ(code, 0);
    // An unsplit page still yields one part, its full rectangle, so callers can loop over the
    // parts without a special case.
    ASSERT_EQ(parts.Size(), 1);
    EXPECT_EQ(parts[0], CRect(0, 0, 1200, 1600));
    EXPECT_EQ(flags, 0);
}

TEST_F(PageOperationsTest, NoCardsLeaveTheHostsArrayEmpty) {
    CPtr<IAnalysisPage> page = LetterPage();
    OxObj::CArray<CRect> cards;
    // Puts a stale entry into the array first. Finding it empty afterwards shows that the
    // operation clears earlier contents even when it finds no cards.
    cards.Add(CRect(1, 1, 2, 2));
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    manager.SplitBusinessCards(page->GetImageDocument(), &cards);
    EXPECT_EQ(cards.Size(), 0);
}

TEST_F(PageOperationsTest, PreparedRegionDataIsStoredOnTheLayout) {
    CPtr<IAnalysisPage> page = LetterPage();
    CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
    CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    region->SetRect(CRect(0, 0, 1200, 400));
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    manager.PrepareImagesAndObjects(page.Get(), params.Get(), region.Get());
    // The preparation returns nothing; its result is read back from the page's layout, which is
    // how later steps get at it. The region covers just the top 400 rows of the page.
    CImagePreprocessingData* stored = manager.ReadPreprocessingData(page->GetLayout());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetResolution(), 300);
}

TEST_F(PageOperationsTest, ImagesThatNeedNoDeshadingAreReturnedThemselves) {
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    // Black and white: the document's own image.
    CPtr<IAnalysisPage> blackAndWhite = CreateTestPage();
    Image::IImageDocument* document = blackAndWhite->GetImageDocument();
    // Confirms the precondition of this case: with no colour image there is nothing to deshade,
    // and the very same image object has to come back.
    ASSERT_EQ(document->GetColorImage(), nullptr);
    EXPECT_EQ(manager.CreateDeshadedImage(document).Get(), document->GetImage());
    // A grey page with a clean background: its grey image.
    CPtr<IAnalysisPage> grey = LetterPage();
    grey->GetImageDocument()->SetCleanBackground(true);
    EXPECT_EQ(manager.CreateDeshadedImage(grey->GetImageDocument()).Get(), grey->GetImageDocument()->GetColorImage());
    // A grey page that may be shaded gets a new grey image of its size.
    grey->GetImageDocument()->SetCleanBackground(false);
    CPtr<Image::IImage> deshaded = manager.CreateDeshadedImage(grey->GetImageDocument());
    ASSERT_FALSE(deshaded.IsNull());
    EXPECT_NE(deshaded.Get(), grey->GetImageDocument()->GetColorImage());
    EXPECT_EQ(deshaded->GetColorKind(), Image::CK_Gray);
    EXPECT_EQ(deshaded->GetInfo()->GetWidth(), 1200);
    // None of the three calls may have sent a message to the host.
    EXPECT_TRUE(callback.MessageCodes.empty());
}

TEST_F(PageOperationsTest, AnUprightPageIsDetectedUpright) {
    CPtr<IAnalysisPage> page = LetterPage();
    CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    int code = 5;
    bool second = false;
    manager.DetectOrientation(page.Get(), params.Get(), &code, &second);
    EXPECT_EQ(code, 0);
    // Here the parameters are required: null is reported as an internal error and not replaced by
    // defaults.
    EXPECT_EQ(InternalErrorSourceOf([&] { manager.DetectPageOrientation(page.Get(), nullptr, &code, &second); }),
              "DocumentAnalyzerManager");
}
