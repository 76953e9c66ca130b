// The enhancement on scans made here from drawn text: the page's levels, the
// stretched and filtered images, the colour kinds, the block enhancement and
// the analyzer's two operations, and what the recogniser makes of the result.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "Core/Objects/ImageObjectClassifier.h"
#include "FrameTests/Images/EnhancementTestImages.h"
#include "FrameTests/FrameTestSupport.h"
#include "Host/EnhancedImage.h"
#include "Lingotab/LanguageIds.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Results/OperationHelpers.h"
#include "RecognitionTestSupport.h"
#include "Stages/ImageEnhancement/DynRangeCalculator.h"
#include "Stages/ImageEnhancement/EnhancedImageCreator.h"
#include "Stages/ImageEnhancement/ImageEnhancementManager.h"
#include "Stages/ImageEnhancement/ImageTransformationFunctions.h"

namespace {

using namespace EnhancementTesting;
using OxObj::CPtr;
using OxObj::CRect;

const std::vector<std::string> pageText = {
        "The quick brown fox jumps over the lazy dog.",
        "Invoice 2024-117 was paid on 3 May for 1,250.00 EUR.",
        "Recognition keeps every line in its reading order.",
};
// The drawing, the synthetic scans and the page regions all share this size, so Ink() can be
// indexed with the same x and y as any scan made here.
constexpr int pageWidth = 1300;
constexpr int pageHeight = 260;
// Right and bottom are exclusive in the loops over this area. It reaches over photoArea as well,
// so on the photo page anything measured here includes the photograph's pixels.
const CRect textArea(30, 10, 1280, 250);
// The photograph of the colour page, right of the text.
const CRect photoArea(900, 20, 1280, 240);

// Ink share of each pixel of the drawn text: 0 paper .. 255 ink.
std::vector<std::vector<int>> InkOfText() {
    CPtr<Image::IImageDocument> drawn = EngineHost::Testing::DrawTextPage(pageWidth, pageHeight, {{pageText}});
    std::vector<std::vector<int>> ink = LumaOf(drawn->GetColorImage());
    // Luminance runs from 0 for black to 255 for white, so subtracting it from 255 gives the ink
    // share: white paper becomes 0 and full black becomes 255.
    for (auto& row : ink) {
        for (int& value : row) {
            value = 255 - value;
        }
    }
    return ink;
}

// The text is drawn once, on the first call, and shared by every scan. The pixel functions call
// this for each pixel, so it has to return a reference to the cached table and not draw or copy
// again.
const std::vector<std::vector<int>>& Ink() {
    static const std::vector<std::vector<int>> ink = InkOfText();
    return ink;
}

// Share 0 gives the paper value and 255 the ink value exactly; the division truncates towards
// zero. Mix(243, 12, 128) is 243 + (-231 * 128) / 255 = 243 - 115 = 128.
int Mix(int paper, int ink, int share) { return paper + (ink - paper) * share / 255; }

// A fixed pseudo-random grain of -amplitude..amplitude.
int Grain(int x, int y, int amplitude) {
    // The hash depends on the position alone, so a scan has the same grain in each run. It is
    // unsigned so that the large products wrap instead of overflowing a signed int. With amplitude
    // 25 the remainder by 51 is 0..50, and subtracting 25 gives -25..25.
    unsigned hash = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    hash = (hash ^ (hash >> 13)) * 1274126177u;
    return static_cast<int>(hash % static_cast<unsigned>(2 * amplitude + 1)) - amplitude;
}

// Colours are written in the order blue, green, red. {205, 222, 228} therefore has blue as its
// weakest channel, which is what makes the dim page's paper yellowish.
Image::CRGBColor MixColor(const Image::CRGBColor& paper, const Image::CRGBColor& ink, int share) {
    return Image::CRGBColor{static_cast<BYTE>(Mix(paper.Blue, ink.Blue, share)),
                            static_cast<BYTE>(Mix(paper.Green, ink.Green, share)),
                            static_cast<BYTE>(Mix(paper.Red, ink.Red, share))};
}

// Dim, low-contrast print on yellowish paper.
CPtr<Image::IImage> DimYellowishPage() {
    return MakeColorImage(pageWidth, pageHeight, [](int x, int y) {
        return MixColor(Image::CRGBColor{205, 222, 228}, Image::CRGBColor{80, 90, 95}, Ink()[y][x]);
    });
}

// Black text beside a colour photograph.
CPtr<Image::IImage> PhotoPage() {
    return MakeColorImage(pageWidth, pageHeight, [](int x, int y) {
        // The photograph replaces any drawn ink in its area. There u runs over 0..379 and v over
        // 0..219, so blue stays within 60..169, green within 90..184 and red within 74..200, and
        // no cast to BYTE wraps.
        if (photoArea.PtInRect(OxObj::CPoint(x, y))) {
            const int u = x - photoArea.left;
            const int v = y - photoArea.top;
            return Image::CRGBColor{static_cast<BYTE>(60 + v / 2), static_cast<BYTE>(90 + u / 4),
                                    static_cast<BYTE>(200 - u / 3)};
        }
        return MixColor(Image::CRGBColor{250, 250, 250}, Image::CRGBColor{15, 15, 15}, Ink()[y][x]);
    });
}

// A black-and-white page as a grey scanner sees it.
CPtr<Image::IImage> BlackAndWhiteInGrey() {
    // The ink table still holds the soft edges of the drawing, so this page has grey values
    // between 12 and 243 although it counts as black and white in the scans table.
    return MakeGrayImage(pageWidth, pageHeight, [](int x, int y) { return Mix(243, 12, Ink()[y][x]); });
}

// Grey print on grainy paper.
CPtr<Image::IImage> GrainyGreyPage() {
    // Grain of up to 25 keeps the paper within 175..225 and full ink within 15..65, so no value
    // leaves the byte range.
    return MakeGrayImage(pageWidth, pageHeight,
                         [](int x, int y) { return Mix(200, 40, Ink()[y][x]) + Grain(x, y, 25); });
}

// Black text whose letters have a red fringe on their left and a blue one
// on their right edge, as a colour scanner's lens leaves them.
CPtr<Image::IImage> FringedTextPage() {
    return MakeColorImage(pageWidth, pageHeight, [](int x, int y) {
        const int ink = Ink()[y][x];
        // Neighbours beyond the page edge count as paper, which keeps the lookup inside the row.
        const int left = x > 0 ? Ink()[y][x - 1] : 0;
        const int right = x + 1 < pageWidth ? Ink()[y][x + 1] : 0;
        Image::CRGBColor pixel = MixColor(Image::CRGBColor{250, 250, 250}, Image::CRGBColor{10, 10, 10}, ink);
        // A paper pixel whose right neighbour is ink lies just left of a letter and turns reddish;
        // one whose left neighbour is ink turns bluish. Only pixels with an ink share below 128
        // are recoloured, so the letters stay black. In a one-pixel gap between two strokes both
        // conditions hold and the red branch wins.
        if (ink < 128 && right >= 128) {
            pixel = Image::CRGBColor{120, 120, 230};
        } else if (ink < 128 && left >= 128) {
            pixel = Image::CRGBColor{230, 130, 120};
        }
        return pixel;
    });
}

// One row of the table the scan tests loop over: how to make the page, the nominal luminance of
// its ink and paper before any grain, and the colour kind the enhancement is expected to report
// for it.
struct CScan {
    const char* name;
    CPtr<Image::IImage> (*make)();
    int inkLuminance;
    int paperLuminance;
    int colorKind;
};

// The expected kinds are not simply the kinds of the images made. The yellowish page and the
// fringed page are both built as colour images, yet they should be judged grey and black and
// white; only the page with the photograph should stay colour.
const CScan scans[] = {
        {"dim print on yellowish paper", &DimYellowishPage, 90, 221, Image::CK_Gray},
        {"colour page with a photograph", &PhotoPage, 15, 250, Image::CK_Color},
        {"black and white scanned in grey", &BlackAndWhiteInGrey, 12, 243, Image::CK_BlackWhite},
        {"grey page with paper grain", &GrainyGreyPage, 40, 200, Image::CK_Gray},
        {"black text with coloured fringes", &FringedTextPage, 10, 250, Image::CK_BlackWhite},
};

CPtr<CImagePreprocessingData> PreparationOf(Image::IImageDocument* document) {
    // The page's objects are classified while the data is made.
    RegisterGeneralImageObjectClassifiers();
    CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
    CPtr<Image::IRegion> page = RegionOfRect(CRect(0, 0, document->GetWidth(), document->GetHeight()));
    return CreatePreprocessingDataForRegion(document, params.Get(), page.Get());
}

// The flags tell the enhancement what is asked for and are also where it reports back, so the
// tests read the same object again after the run.
CPtr<IEnhancementParams> ParamsOver(const CRect& rect, DWORD flags) {
    CPtr<IEnhancementParams> params = OxObj::CreateObject<IEnhancementParams>(u"EnhancementParams");
    params->SetRegion(RegionOfRect(rect).Get());
    params->ModifyAttributes(0, flags);
    return params;
}

CPtr<CDocumentAnalysisResult> ResultWithText() {
    CPtr<CDocumentAnalysisResult> result(new CDocumentAnalysisResult);
    result->AddBlock(new CFoundTextBlock(Rgn::CRegion(textArea), 0, false, false));
    return result;
}

// Page levels measured over the text area.
std::pair<int, int> LevelsOf(Image::IImage* image) {
    CHostRegionArray blocks;
    blocks.Add(RegionOfRect(textArea));
    CPtr<Image::IRegion> page = RegionOfRect(CRect(0, 0, pageWidth, pageHeight));
    // Both start at -1, which is no valid level, so a level that Compute leaves unset fails the
    // range checks. Compute takes white before black, while this function returns black first, as
    // ApplyDynamicRange takes them.
    int white = -1;
    int black = -1;
    CDynRangeCalculator(image, page.Get()).Compute(blocks, white, black);
    return {black, white};
}

std::pair<int, int> RangeOf(const std::vector<std::vector<int>>& values, const CRect& area) {
    // The start values are the reverse extremes, so the first pixel replaces both. An empty area
    // would return {255, 0}, with the lowest above the highest.
    int lowest = 255;
    int highest = 0;
    for (int y = area.top; y < area.bottom; y++) {
        for (int x = area.left; x < area.right; x++) {
            lowest = std::min(lowest, values[y][x]);
            highest = std::max(highest, values[y][x]);
        }
    }
    return {lowest, highest};
}

// The spread of the values in a blank strip of paper (standard deviation).
double PaperSpread(const std::vector<std::vector<int>>& values) {
    // The strip lies below the drawn lines and holds 1160 x 20 pixels, so the count is never zero.
    const CRect blank(40, 235, 1200, 255);
    double sum = 0;
    double squares = 0;
    int count = 0;
    for (int y = blank.top; y < blank.bottom; y++) {
        for (int x = blank.left; x < blank.right; x++) {
            sum += values[y][x];
            squares += static_cast<double>(values[y][x]) * values[y][x];
            count++;
        }
    }
    // The variance is the mean of the squares minus the square of the mean: values 10 and 20 give
    // 250 - 225 = 25, a spread of 5. Even grain of -25..25 has a spread of about 14.7, which is
    // roughly what the grainy page shows before filtering.
    const double mean = sum / count;
    return std::sqrt(squares / count - mean * mean);
}

// The mean step across the letters' edges, from the last two ink pixels to
// the first two paper pixels of the drawing: how sharp the letters are. The
// filter may soften the pixel on either side of an edge; a blur would widen
// the step beyond them.
double EdgeContrast(const std::vector<std::vector<int>>& values) {
    double sum = 0;
    int count = 0;
    for (int y = textArea.top; y < textArea.bottom; y++) {
        for (int x = textArea.left; x + 1 < textArea.right; x++) {
            // Edges are located in the clean drawing and not in the image under test, so grain or
            // filtering can't change which places are measured. The pattern is two ink pixels
            // followed by two paper pixels, which picks the right-hand edges of strokes.
            if (x >= 1 && x + 2 < textArea.right && Ink()[y][x - 1] >= 230 && Ink()[y][x] >= 230 &&
                Ink()[y][x + 1] <= 25 && Ink()[y][x + 2] <= 25) {
                // The two pixels at the edge itself, x and x + 1, are left out. On the grainy page
                // a share of 230 gives 56 and a share of 25 gives 185, so each step is between 129
                // and 160 before grain.
                sum += values[y][x + 2] - values[y][x - 1];
                count++;
            }
        }
    }
    // Without any matching edge the result is 0 instead of a division by zero.
    return count > 0 ? sum / count : 0;
}

} // namespace

TEST(EnhancementOnScans, LevelsLieAtTheInkAndThePaper) {
    for (const CScan& scan : scans) {
        SCOPED_TRACE(scan.name);
        CPtr<Image::IImage> image = scan.make();
        const auto [black, white] = LevelsOf(image.Get());
        EXPECT_GE(black, 0);
        // The black level may lie at most 8 above the ink and 20 below it, after the ink is capped
        // at highestBlack. For the dim page, with ink at 90, that is at most 98 and at least 70,
        // unless highestBlack is lower and takes the place of the ink.
        EXPECT_LE(black, std::min(scan.inkLuminance + 8, CDynRangeCalculator::highestBlack));
        EXPECT_GE(black, std::min(scan.inkLuminance, CDynRangeCalculator::highestBlack) - 20);
        // The white level is bounded in the same way from the paper, with lowestWhite as the
        // floor. For the grainy page, with paper at 200, the bounds are 192 and 232 as long as
        // lowestWhite is not higher.
        EXPECT_GE(white, std::max(std::min(scan.paperLuminance - 8, 247), CDynRangeCalculator::lowestWhite));
        EXPECT_LE(white, std::max(scan.paperLuminance + 6, CDynRangeCalculator::lowestWhite) + 26);
    }
}

TEST(EnhancementOnScans, PageWithoutPixelsFallsBackToTheFullRange) {
    CPtr<Image::IImage> image = DimYellowishPage();
    CHostRegionArray blocks;
    blocks.Add(RegionOfRect(textArea));
    // An empty page region leaves no pixel to measure although a text block is given, so the
    // levels must come from the fallback.
    CPtr<Image::IRegion> nothing = RegionOfRect(CRect(0, 0, 0, 0));
    int white = -1;
    int black = -1;
    CDynRangeCalculator(image.Get(), nothing.Get()).Compute(blocks, white, black);
    EXPECT_EQ(black, 0);
    EXPECT_EQ(white, 255);
    // No text or table block at all: the full range, whatever the image.
    CHostRegionArray none;
    CPtr<Image::IRegion> page = RegionOfRect(CRect(0, 0, pageWidth, pageHeight));
    CDynRangeCalculator(image.Get(), page.Get()).Compute(none, white, black);
    EXPECT_EQ(black, 0);
    EXPECT_EQ(white, 255);
}

TEST(EnhancementOnScans, StretchedImageSpansTheFullRange) {
    for (const CScan& scan : scans) {
        SCOPED_TRACE(scan.name);
        CPtr<Image::IImage> image = scan.make();
        const auto [black, white] = LevelsOf(image.Get());
        CPtr<Image::IRegion> page = RegionOfRect(CRect(0, 0, pageWidth, pageHeight));
        // The levels are measured on the same image first; the stretch is then judged over the
        // same text area, so both see the same pixels.
        CPtr<Image::IImage> stretched = ImageEnhancement::ApplyDynamicRange(image.Get(), page.Get(), black, white);
        const auto [lowest, highest] = RangeOf(LumaOf(stretched.Get()), textArea);
        std::printf("%s: levels %d..%d, stretched %d..%d\n", scan.name, black, white, lowest, highest);
        // Ink darker than the highest black level goes to black; paper goes to white.
        EXPECT_LE(lowest, scan.inkLuminance < CDynRangeCalculator::highestBlack ? 10 : 40);
        EXPECT_GE(highest, 240);
    }
}

TEST(EnhancementOnScans, ColourDetectorTellsColourGreyAndBlackAndWhite) {
    for (const CScan& scan : scans) {
        SCOPED_TRACE(scan.name);
        CPtr<Image::IImage> image = scan.make();
        CPtr<Image::IImageDocument> document = DocumentOf(image.Get());
        CPtr<CImagePreprocessingData> data = PreparationOf(document.Get());
        CImageEnhancementManager manager(document.Get(), data.Get());
        CPtr<IEnhancementParams> params = ParamsOver(textArea, 0x2);
        // The manager writes its findings into the params object it is given, so the item has to
        // be added before EnhanceBlocks and the results are read from params afterwards.
        manager.AddParamsItem(params.Get());
        manager.EnhanceBlocks();
        EXPECT_EQ(params->GetColorMode(), scan.colorKind);
        EXPECT_NE(params->GetAttributes() & 0x2, 0u);
    }
}

TEST(EnhancementOnScans, TextureFilterRemovesGrainAndKeepsLettersSharp) {
    CPtr<Image::IImage> grainy = GrainyGreyPage();
    CPtr<Image::IRegion> page = RegionOfRect(CRect(0, 0, pageWidth, pageHeight));
    CPtr<Image::IImage> filtered = ImageEnhancement::ApplyTextureFilter(grainy.Get(), page.Get());
    const std::vector<std::vector<int>> before = LumaOf(grainy.Get());
    const std::vector<std::vector<int>> after = LumaOf(filtered.Get());
    // The two limits pull against each other: a plain blur would pass the first by halving the
    // paper's spread but lose the edge step in the second, and an untouched image would pass only
    // the second.
    EXPECT_LT(PaperSpread(after), PaperSpread(before) / 2);
    EXPECT_GE(EdgeContrast(after), EdgeContrast(before) * 0.9);
    std::printf("paper spread %.1f -> %.1f, edge contrast %.1f -> %.1f\n", PaperSpread(before), PaperSpread(after),
                EdgeContrast(before), EdgeContrast(after));
}

TEST(EnhancementBlocks, FoundPictureAndHostPictureGetLevelsStretchAndColourKind) {
    CPtr<Image::IImageDocument> document = DocumentOf(PhotoPage().Get());
    CPtr<CImagePreprocessingData> data = PreparationOf(document.Get());
    CPtr<CDocumentAnalysisResult> result = ResultWithText();
    // The test keeps only a raw pointer to the block and reads it after the run, so result has to
    // stay alive until the last check on photo.
    CFoundPictureBlock* photo = new CFoundPictureBlock(Rgn::CRegion(photoArea));
    result->AddBlock(photo);
    CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document.Get(), CRect(0, 0, pageWidth, pageHeight)));
    CImagesAndObjectsPreparer preparer(document.Get());
    // The objects have to be requested and the preprocessing data set before Prepare runs, since
    // the store it fills is what AddFoundPictures works from below.
    preparer.NeedObjects = true;
    preparer.SetPreprocessingData(data.Get());
    preparer.Prepare(Rgn::CRegion(CRect(0, 0, pageWidth, pageHeight)), static_cast<IBlockPreprocessingParams*>(nullptr),
                     store);

    CImageEnhancementManager manager(document.Get(), data.Get());
    // The order of the additions matters. The found text and picture come first and take the
    // page's levels; the host pictures follow, and each one can be affected by the levels of the
    // item before it.
    manager.AddFoundBlocks(*result);
    manager.AddFoundPictures(*result, store.Get());
    // A host picture with levels of its own and no page-level flag.
    CPtr<IEnhancementParams> own = ParamsOver(photoArea, 0x0);
    own->SetBlackLevel(30);
    own->SetWhiteLevel(220);
    manager.AddParamsItem(own.Get());
    // One that takes the levels in force when its turn comes.
    CPtr<IEnhancementParams> later = ParamsOver(photoArea, 0x1 | 0x2);
    manager.AddParamsItem(later.Get());
    manager.EnhanceBlocks();

    ASSERT_NE(photo->GetRasterPicture(), nullptr);
    CPtr<IEnhancementParams> raster = OxObj::CastObject<IEnhancementParams>(photo->GetRasterPicture());
    ASSERT_FALSE(raster.IsNull());
    // The found picture carries no flags set by this test, so all five low bits must come from the
    // enhancement. Its levels are expected near the page's own ink at 15 and paper at 250.
    EXPECT_EQ(raster->GetAttributes() & 0x1F, 0x1Fu);
    EXPECT_EQ(raster->GetColorMode(), Image::CK_Color);
    EXPECT_LE(raster->GetBlackLevel(), 20);
    EXPECT_GE(raster->GetWhiteLevel(), 240);
    EXPECT_EQ(photo->GetRasterPicture()->GetRectObject()->GetRect(), photoArea);

    // This item was added with no flags, so bit 0x10 must have been set during the run. Its levels
    // 30 and 220 are narrower than the full range and leave something to stretch.
    EXPECT_NE(own->GetAttributes() & 0x10, 0u);
    EXPECT_EQ(own->GetBlackLevel(), 30);
    // These are the levels of the item before it, not those of the text at about 15 and 250, which
    // shows that a host picture's own levels stay in force for the items after it.
    EXPECT_EQ(later->GetBlackLevel(), 30);
    EXPECT_EQ(later->GetWhiteLevel(), 220);
    EXPECT_NE(later->GetAttributes() & 0x10, 0u);
    EXPECT_EQ(later->GetColorMode(), Image::CK_Color);
}

TEST(EnhancementBlocks, PageWithoutTextLeavesTheFullRangeAndNoStretch) {
    CPtr<Image::IImageDocument> document = DocumentOf(DimYellowishPage().Get());
    CPtr<CImagePreprocessingData> data = PreparationOf(document.Get());
    CImageEnhancementManager manager(document.Get(), data.Get());
    // Bit 0x10 is set on purpose beforehand, so the last check proves that the run clears it when
    // the levels are the full range. No text block is added to the manager, hence nothing to
    // measure levels from.
    CPtr<IEnhancementParams> params = ParamsOver(textArea, 0x1 | 0x10);
    manager.AddParamsItem(params.Get());
    manager.EnhanceBlocks();
    EXPECT_EQ(params->GetBlackLevel(), 0);
    EXPECT_EQ(params->GetWhiteLevel(), 255);
    EXPECT_EQ(params->GetAttributes() & 0x10, 0u);
}

TEST(EnhancementBlocks, SkewedPageLeavesItsBlankWedgesOutOfThePageRegion) {
    CPtr<Image::IImageDocument> document = DocumentOf(BlackAndWhiteInGrey().Get());
    CPtr<CImagePreprocessingData> data = PreparationOf(document.Get());
    {
        CImageEnhancementManager level(document.Get(), data.Get());
        EXPECT_EQ(level.GetPageRegion()->GetArea(), static_cast<int64_t>(pageWidth) * pageHeight);
    }
    // The skew is one degree, matching the tangent below. A new manager is made after the change,
    // so its page region is worked out for the skewed document.
    document->SetSkew(OxObj::rational(1, 1));
    CImageEnhancementManager skewed(document.Get(), data.Get());
    Image::IRegion* region = skewed.GetPageRegion();
    const double tangent = std::tan(M_PI / 180);
    const int row = 200;
    // tan(1 degree) x 200 is about 3.49, which rounds to 3. On row 200 the point at x = 2 must
    // therefore be outside and x = 4 inside; on the mirrored row 59 the point at x = 1297 must be
    // outside.
    const int strip = static_cast<int>(std::lround(tangent * row));
    ASSERT_GT(strip, 0);
    // Row i has a blank of t x i at its left end, mirrored on row height - 1 - i.
    EXPECT_FALSE(region->ContainsPoint(strip - 1, row));
    EXPECT_TRUE(region->ContainsPoint(strip + 1, row));
    EXPECT_FALSE(region->ContainsPoint(pageWidth - strip, pageHeight - 1 - row));
    EXPECT_TRUE(region->ContainsPoint(pageWidth / 2, pageHeight / 2));
}

TEST(EnhancementOperations, EnhancedImageIsMadeOnRequestAndACancelStillReturnsIt) {
    CPtr<IDocumentAnalyzer> analyzer = CreateDocumentAnalyzer();
    CPtr<Image::IImageDocument> document = DocumentOf(DimYellowishPage().Get());
    CPtr<IEnhancementParams> params = ParamsOver(textArea, 0x10);
    params->SetBlackLevel(70);
    params->SetWhiteLevel(222);
    params->SetColorMode(Image::CK_Gray);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        CRecordingCallback callback;
        // With 0 the callback stops at the first report and with -1 it never does. The callback
        // and flags are made afresh in each pass, so nothing of the first run can reach the
        // second.
        callback.StopAtReport = cancel ? 0 : -1;
        int flags = 0;
        CPtr<OxObj::IObject> made = analyzer->CreateEnhancedImage(document.Get(), params.Get(), &flags, &callback);
        CPtr<IEnhancedImage> enhanced = OxObj::CastObject<IEnhancedImage>(made.Get());
        ASSERT_FALSE(enhanced.IsNull());
        EXPECT_EQ(flags & AnalysisResultCancelled, cancel ? AnalysisResultCancelled : 0);
        EXPECT_EQ(enhanced->GetColorKind(), Image::CK_Gray);
        EXPECT_EQ(enhanced->GetOrigin().x, textArea.left);
        EXPECT_EQ(enhanced->GetOrigin().y, textArea.top);
        EXPECT_EQ(enhanced->GetImage()->GetInfo()->GetWidth(), textArea.Width());
        // The enhanced image has its own coordinates starting at 0, 0; GetOrigin tells where it
        // lies on the page. With levels 70 and 222, a linear stretch takes ink of 90 to (90 - 70)
        // * 255 / 152, about 34, and paper of 221 to about 253, which is where the limits 40 and
        // 250 come from.
        const auto [lowest, highest] = RangeOf(LumaOf(enhanced->GetImage()), CRect(0, 0, textArea.Width(), 200));
        EXPECT_LE(lowest, 40);
        EXPECT_GE(highest, 250);
    }
    // Colour mode 0 takes the black-and-white image with pass-through 0.
    CPtr<IEnhancementParams> bw = ParamsOver(textArea, 0x10);
    // A value other than 0 is set so that the final check can tell a reset from a value merely
    // carried over.
    bw->SetPassThroughValue(7);
    int flags = 0;
    CPtr<IEnhancedImage> blackWhite = OxObj::CastObject<IEnhancedImage>(
            analyzer->CreateEnhancedImage(document.Get(), bw.Get(), &flags, nullptr).Get());
    ASSERT_FALSE(blackWhite.IsNull());
    EXPECT_EQ(blackWhite->GetColorKind(), Image::CK_BlackWhite);
    EXPECT_EQ(blackWhite->GetPassThroughValue(), 0);
}

TEST(EnhancementOperations, RecogniserReadsTheEnhancedDimPageBetter) {
    using namespace EngineHost::Testing;
    // Faint print on coarse-grained grey paper: the grain breaks the letters
    // up until the texture filter smooths it away.
    CPtr<Image::IImage> faint = MakeGrayImage(
            pageWidth, pageHeight, [](int x, int y) { return Mix(225, 130, Ink()[y][x]) + Grain(x, y, 35); });
    // Here the paper value reaches 225 + 35 = 260 at the brightest grain; MakeGrayImage passes
    // each value through ClampByte before storing it.
    CPtr<Image::IImageDocument> source = DocumentOf(faint.Get());
    // The region is the whole page, so the enhanced image shows the same text as the source and
    // both can be compared with the same expected lines.
    CPtr<IEnhancementParams> params = ParamsOver(CRect(0, 0, pageWidth, pageHeight), 0x8 | 0x10);
    params->SetColorMode(Image::CK_Gray);
    const auto [black, white] = LevelsOf(faint.Get());
    params->SetBlackLevel(black);
    params->SetWhiteLevel(white);
    CEnhancedImageCreator creator(source.Get(), params.Get());
    CPtr<IEnhancedImage> enhanced = creator.Create();
    CPtr<Image::IImageDocument> better = DocumentOf(enhanced->GetImage());

    CPtr<IRecognizerSession> session = OxObj::CreateObject<IRecognizerSession>(u"RecognizerSession");
    const DWORD english = session->Install(ParamsOf({"English"}).Get());
    auto errorRate = [&](Image::IImageDocument* page) {
        // Each reading gets a new block, because the recognised text is stored in the block
        // itself. The session and its installed language are shared, so the two rates differ only
        // by the image.
        CPtr<CDocumentBlock> block(new CDocumentBlock(page, english));
        IRecognizerBlock* blocks[] = {block.Get()};
        // EXPECT is needed here, since the ASSERT macros return void and can't be used in a lambda
        // that returns a number.
        EXPECT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
        std::string joined;
        for (const std::string& line : pageText) {
            joined += (joined.empty() ? "" : "\n") + line;
        }
        return CharacterErrorRate(ToU16(joined), TextOf(block->text.Get()));
    };
    const double before = errorRate(source.Get());
    const double after = errorRate(better.Get());
    std::printf("character error rate: source %.4f, enhanced %.4f\n", before, after);
    // Only the order of the two rates is checked, so the test does not depend on how well the
    // recogniser reads in absolute terms.
    EXPECT_LT(after, before);
}

TEST(EnhancementOperations, PreprocessingWithEnhancementJudgesTheGivenPictures) {
    CPtr<IDocumentAnalyzer> analyzer = CreateDocumentAnalyzer();
    CPtr<Image::IImageDocument> document = DocumentOf(PhotoPage().Get());
    CPtr<ILAPictureBlock> block = BlockAt<ILAPictureBlock>(u"LAPictureBlock", photoArea);
    CPtr<ILARasterPicture> raster = OxObj::CreateObject<ILARasterPicture>(u"LARasterPicture");
    // The picture block and its raster picture cover the same area; the block hands out the
    // parameters that are judged, and the raster is attached to it as its picture.
    raster->GetRectObject()->SetRect(photoArea);
    block->SetPicture(OxObj::CastObject<IPictureObject>(raster.Get()).Get());
    // The block's own parameters receive the findings.
    IEnhancementParams* params = block->GetEnhancementParams();
    params->ModifyAttributes(0, 0x1 | 0x2);
    CPtr<ILABlockArray> pictures = OxObj::CreateObject<ILABlockArray>(u"LABlockArray");
    pictures->Add(OxObj::CastObject<ILABlock>(block.Get()).Get());
    int flags = 0;
    analyzer->PreprocessWithEnhancement(document.Get(), nullptr, pictures.Get(), &flags, nullptr);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(params->GetColorMode(), Image::CK_Color);
    EXPECT_NE(params->GetAttributes() & 0x2, 0u);
    // No text block on the page: the full range, and nothing to stretch.
    EXPECT_EQ(params->GetBlackLevel(), 0);
    EXPECT_EQ(params->GetWhiteLevel(), 255);
    EXPECT_EQ(params->GetAttributes() & 0x10, 0u);
}
