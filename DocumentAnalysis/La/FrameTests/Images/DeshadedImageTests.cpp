// The grey image with the shading removed: through the analyzer's operation on a page
// whose print fades from column to column, and the fetcher the host draws its rows from.
#include <gtest/gtest.h>

#include "FrameTests/Images/CorrectedPageImages.h"
#include "FrameTests/FrameTestSupport.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "FrameTests/ModelSearchDoubles.h"
#include "Frame/Analysis/DocumentAnalyzerManager.h"
#include "Stages/CorrectedImages/DeshadeGrayImageFetcher.h"
#include "Stages/CorrectedImages/StraightLinesShadowExpert.h"

namespace {

using OxObj::CPtr;

// The darkest print of each fifth of the page's width.
std::vector<int> DarkestByFifths(const std::vector<std::vector<int>>& rows) {
    std::vector<int> darkest(5, 0);
    const int width = static_cast<int>(rows[0].size());
    for (const std::vector<int>& row : rows) {
        for (int x = 0; x < width; x++) {
            int& d = darkest[x * 5 / width];
            d = std::max(d, 255 - row[x]);
        }
    }
    return darkest;
}

// A row sink that keeps the rows it was given.
class CKeptRows : public Image::IGrayRowSink {
public:
    explicit CKeptRows(int width, int height) : rows(height, std::vector<Image::CGrayColor>(width)) {}
    Image::CGrayColor* GetRowBuffer(int y) override { return rows[y].data(); }
    bool RowDone(int y) override {
        done.push_back(y);
        return true;
    }
    std::vector<std::vector<Image::CGrayColor>> rows;
    std::vector<int> done;
};

CPtr<Image::IImageDocument> GreyPage(int width, int height, const std::vector<int>& values) {
    CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    CPtr<Image::IImageDocument> document;
    services->CreateGrayDocument(document, width, height, 300);
    CPtr<Image::IGrayImageWriter> writer =
            OxObj::CastObject<Image::IGrayImageWriter>(document->GetColorImage()->GetWriter().Get());
    for (int y = 0; y < height; y++) {
        Image::CGrayColor* row = writer->GetRow(y);
        for (int x = 0; x < width; x++) {
            row[x].Value = static_cast<BYTE>(values[x % values.size()]);
        }
        writer->CommitRow(y);
        writer->ReleaseRow(y);
    }
    return document;
}

} // namespace

TEST(DeshadedImageTest, FadingPrintComesBackEven) {
    CPageDrawing drawing;
    drawing.Fade = 0.4;
    CPtr<Image::IImageDocument> page = DrawCorrectedPage(drawing);
    CPtr<CAnalyzerStandIn> analyzer(new CAnalyzerStandIn);
    CRecordingCallback callback;
    int flags = 0;
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    CPtr<Image::IImage> deshaded = manager.CreateDeshadedImage(page.Get());
    ASSERT_FALSE(deshaded.IsNull());
    ASSERT_NE(deshaded.Get(), page->GetColorImage());
    EXPECT_EQ(deshaded->GetColorKind(), Image::CK_Gray);
    EXPECT_EQ(deshaded->GetInfo()->GetWidth(), drawing.Width);
    EXPECT_EQ(deshaded->GetInfo()->GetHeight(), drawing.Height);
    const std::vector<int> before = DarkestByFifths(GreyRows(page->GetColorImage()));
    const std::vector<int> after = DarkestByFifths(GreyRows(deshaded.Get()));
    EXPECT_GT(before[0] - before[4], 100);
    for (int fifth = 1; fifth < 5; fifth++) {
        EXPECT_NEAR(after[fifth], after[0], 20) << fifth;
    }
    // The white paper stays white.
    EXPECT_EQ(GreyRows(deshaded.Get())[5][5], 255);
    EXPECT_LT(ReadingErrorRate(deshaded.Get(), drawing.Lines), 0.02);
}

TEST(DeshadedImageTest, TheFetcherMakesAnyRowOnRequest) {
    // Gains scale every pixel's darkness; the result is clamped and white stays white.
    struct Case {
        int value;
        double gain;
        int expected;
    } cases[] = {{55, 2.0, 0}, {155, 2.0, 55}, {255, 3.0, 255}, {55, 0.5, 155}, {0, 0.0, 255}, {100, 1.0, 100}};
    const int width = static_cast<int>(std::size(cases));
    std::vector<int> values;
    std::vector<double> gains;
    for (const Case& c : cases) {
        values.push_back(c.value);
        gains.push_back(c.gain);
    }
    CPtr<Image::IImageDocument> page = GreyPage(width, 3, values);
    CPtr<CDeshadeGrayImageFetcher> fetcher(new CDeshadeGrayImageFetcher(page->GetColorImage(), gains));
    CKeptRows sink(width, 3);
    for (const int y : {2, 0, 1}) {
        EXPECT_TRUE(fetcher->FetchLine(y, &sink));
    }
    EXPECT_EQ(sink.done, (std::vector<int>{2, 0, 1}));
    for (int x = 0; x < width; x++) {
        EXPECT_EQ(sink.rows[1][x].Value, cases[x].expected) << x;
    }
    EXPECT_EQ(InternalErrorSourceOf([&] { fetcher->FetchLine(3, &sink); }), "DeshadeGrayImageFetcher");
    EXPECT_EQ(InternalErrorSourceOf([&] { CDeshadeGrayImageFetcher(page->GetColorImage(), {1.0}); }),
              "DeshadeGrayImageFetcher");
}

TEST(DeshadedImageTest, GainsFollowTheDarkestPrintOfEachColumn) {
    // Columns of darkness 200, 100 and 0 (white): the trimmed maximum is 200, the pale
    // column is doubled and the white one keeps gain 1. At 10 dpi no smoothing applies.
    CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    CPtr<Image::IImageDocument> page = GreyPage(3, 20, {55, 155, 255});
    page->SetResolution(10, 10);
    const std::vector<double> gains = CStraightLinesShadowExpert(page->GetColorImage()).ComputeGains();
    EXPECT_EQ(gains, (std::vector<double>{1.0, 2.0, 1.0}));
    // Smoothing over wide windows levels a lone spike; equal gains stay.
    std::vector<double> spike(40, 1.0);
    spike[20] = 3.0;
    CStraightLinesShadowExpert::SmoothGains(spike, 300);
    EXPECT_NEAR(spike[20], 1.0, 1e-9);
    std::vector<double> narrow = {1.0, 3.0, 1.0};
    CStraightLinesShadowExpert::SmoothGains(narrow, 14);
    EXPECT_EQ(narrow, (std::vector<double>{1.0, 3.0, 1.0}));
}
