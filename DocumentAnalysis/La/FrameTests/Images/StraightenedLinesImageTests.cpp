// The image with straightened text lines, made through the analyzer's operation on
// pages drawn with Qt and bent as a photographed open book: the lines come out level
// and read better, straight pages stay as they are, pages without words come back.
#include <gtest/gtest.h>

#include "FrameTests/Images/CorrectedPageImages.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/ModelSearchDoubles.h"
#include "Frame/Analysis/DocumentAnalyzerManager.h"
#include "Core/Objects/ImageObjectClassifier.h"

namespace {

using OxObj::CPtr;

// The rows a line of 12-point text covers at 300 dpi, ascenders to descenders, with
// room for what the smoothing of the field leaves.
constexpr int MaxLineBand = 70;
constexpr int MinLineBand = 10;

class StraightenedLinesImageTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterGeneralImageObjectClassifiers(); }

    CPtr<Image::IImage> Straighten(Image::IImageDocument* document) {
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
        return manager.CreateStraightenedLinesImage(document, params.Get());
    }

    CPtr<CAnalyzerStandIn> analyzer{new CAnalyzerStandIn};
    CRecordingCallback callback;
    int flags = 0;
};

// The bands of text lines: the blank that rows at the image's top and bottom edges may
// keep, and lone dots, are left out.
std::vector<CInkBand> LineBands(Image::IImage* image) {
    const std::vector<std::vector<int>> rows = GreyRows(image);
    std::vector<CInkBand> lines;
    for (const CInkBand& band : InkBands(rows)) {
        if (band.Top > 0 && band.Bottom + 1 < static_cast<int>(rows.size()) && band.Bottom - band.Top >= MinLineBand) {
            lines.push_back(band);
        }
    }
    return lines;
}

int WidestBand(const std::vector<CInkBand>& bands) {
    int widest = 0;
    for (const CInkBand& band : bands) {
        widest = std::max(widest, band.Bottom - band.Top + 1);
    }
    return widest;
}

} // namespace

TEST_F(StraightenedLinesImageTest, BentLinesComeOutLevelAndReadBetter) {
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "grey");
        CPageDrawing drawing;
        drawing.Bend = 120;
        drawing.Colour = colour;
        CPtr<Image::IImageDocument> bent = DrawCorrectedPage(drawing);
        Image::IImage* source = bent->GetColorImage();
        CPtr<Image::IImage> straight = Straighten(bent.Get());
        ASSERT_FALSE(straight.IsNull());
        ASSERT_NE(straight.Get(), source);
        EXPECT_EQ(straight->GetColorKind(), source->GetColorKind());
        EXPECT_GT(WidestBand(LineBands(source)), MaxLineBand + 15);
        const std::vector<CInkBand> bands = LineBands(straight.Get());
        EXPECT_EQ(static_cast<int>(bands.size()), drawing.Lines);
        EXPECT_LE(WidestBand(bands), MaxLineBand);
        const double bentRate = ReadingErrorRate(source, drawing.Lines);
        const double straightRate = ReadingErrorRate(straight.Get(), drawing.Lines);
        EXPECT_LT(straightRate, 0.03);
        EXPECT_LT(straightRate * 2, bentRate);
        EXPECT_NE(std::find(callback.Positions.begin(), callback.Positions.end(), 90), callback.Positions.end());
    }
}

TEST_F(StraightenedLinesImageTest, AStraightPageKeepsLevelLinesAndItsText) {
    CPageDrawing drawing;
    CPtr<Image::IImageDocument> page = DrawCorrectedPage(drawing);
    CPtr<Image::IImage> straight = Straighten(page.Get());
    ASSERT_FALSE(straight.IsNull());
    const std::vector<CInkBand> before = LineBands(page->GetColorImage());
    const std::vector<CInkBand> after = LineBands(straight.Get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); i++) {
        EXPECT_NEAR(after[i].Bottom - after[i].Top, before[i].Bottom - before[i].Top, 3) << i;
    }
    EXPECT_LT(ReadingErrorRate(straight.Get(), drawing.Lines), 0.02);
}

TEST_F(StraightenedLinesImageTest, APageWithTooFewWordsComesBackItself) {
    for (const int lines : {0, 1}) {
        SCOPED_TRACE(lines);
        CPageDrawing drawing;
        drawing.Lines = lines;
        CPtr<Image::IImageDocument> page = DrawCorrectedPage(drawing);
        CPtr<Image::IImage> result = Straighten(page.Get());
        EXPECT_EQ(result.Get(), page->GetColorImage());
    }
    EXPECT_EQ(flags, 0);
}
