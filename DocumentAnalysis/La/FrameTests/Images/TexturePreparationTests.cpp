// The texture steps of the images-and-objects preparer over host pages: zones found
// on the first analysis and stored in the preprocessing data, kept through its
// archive, erased again on the next analysis, and the cleaner page read better.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Core/Extraction/IndexedRLEImage.h"
#include "EngineHost/EngineHost.h"
#include "EngineHostTesting/ScriptedSessions.h"
#include "Frame/Analysis/DocumentAnalyzerManager.h"
#include "FrameTests/ModelSearchDoubles.h"
#include "FrameTests/RecognitionTestPreparer.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Host/ImageServices.h"
#include "FrameTests/FrameTestSupport.h"
#include "OxObj/Archive.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "RecognitionTestSupport.h"
#include "Stages/Texture/TextureExtractor.h"
#include "Stages/Texture/TextureStages.h"
#include "TestSupport/MemoryFile.h"

using EngineHost::Testing::CDocumentBlock;
using EngineHost::Testing::CharacterErrorRate;
using EngineHost::Testing::CTextDrawing;
using EngineHost::Testing::DrawTextPage;
using EngineHost::Testing::ParamsOf;
using EngineHost::Testing::TextOf;
using EngineHost::Testing::ToU16;

namespace {

// The screen is 1280 wide and 380 high, so the 8-pixel squares below fit 160 times across and 47
// times down. The last row starts at y = 408 and ends at 416, which leaves four blank rows at the
// bottom edge.
const OxObj::CRect screen(60, 40, 1340, 420);
const std::vector<std::string> lines = {"Texture behind the text of a scanned page", "is erased before the",
                                        "letters are read again: 4711."};
// Both bits are set together on the page's attributes. The tests also run without them and then
// expect no zones, although the texture stages stay connected.
constexpr DWORD findTextures = 0x100000 | 0x200000;

// A grey page with the lines over a screen of 4 x 4 specks, about one in every
// 8 x 8 square (fixed seed): specks too large for the recogniser to take for
// dust of its own accord, which only the texture step erases.
OxObj::CPtr<Image::IImageDocument> SpecklePage(bool withSpecks) {
    // Stays empty for the clean page, so the two variants differ in nothing but the specks.
    std::vector<OxObj::CRect> specks;
    if (withSpecks) {
        // The standard fixes the sequence of mt19937 for a given seed, and the plain remainder by
        // 4 keeps the offsets independent of the library. A distribution class could place the
        // specks differently on another platform and shift the measured error rates.
        std::mt19937 generator(11);
        for (int y = screen.top; y + 8 <= screen.bottom; y += 8) {
            for (int x = screen.left; x + 8 <= screen.right; x += 8) {
                // An offset of 0 to 3 plus a side of 4 ends at 7 at most, inside the square of 8.
                // Specks of neighbouring squares therefore never touch, and each remains an object
                // of its own.
                const int dx = static_cast<int>(generator() % 4);
                const int dy = static_cast<int>(generator() % 4);
                specks.emplace_back(x + dx, y + dy, x + dx + 4, y + dy + 4);
            }
        }
    }
    CTextDrawing drawing{lines, 90, 60, 50};
    return DrawTextPage(1400, 460, {drawing}, specks);
}

// Joins the lines with a break between them and none at either end. The test for an empty string
// recognises the first line, which works because no line of the list is empty.
std::u16string Expected() {
    std::string joined;
    for (const std::string& line : lines) {
        joined += (joined.empty() ? "" : "\n") + line;
    }
    return ToU16(joined);
}

// A zone flattened to plain values, so that whole lists can be compared after the objects they
// came from have been replaced. The region is reduced to its bounding rectangle: two zones of
// different shape within the same bounds compare equal.
struct CZoneRecord {
    OxObj::CRect rect;
    int kind;
    int maxArea;
    int maxExtent;
    DWORD attributes;
    bool operator==(const CZoneRecord&) const = default;
};

// Keeps the order of the stored regions, so comparing two results also checks that order. The
// first, second and third measures land in kind, maxArea and maxExtent.
std::vector<CZoneRecord> ZonesOf(const CImagePreprocessingData& data) {
    std::vector<CZoneRecord> zones;
    for (int i = 0; i < data.GetTextureRegionCount(); i++) {
        ITextureRegionDescription* zone = data.GetTextureRegion(i);
        zones.push_back(CZoneRecord{zone->GetRegion()->GetBoundingRect(), zone->GetFirstMeasure(),
                                    zone->GetSecondMeasure(), zone->GetThirdMeasure(), zone->GetAttributes()});
    }
    return zones;
}

// Counts in the image the store's view holds at the moment of the call, so the result shows the
// erasing only once the store has been prepared.
int BlackIn(const CImagesAndObjectsStore& store, const OxObj::CRect& rect) {
    const OxObj::CPtr<CRLEImageBody> body = BodyOfImageData(*store.GetImageView().GetBinarisedImage());
    return CountBlackInRect(*body, CRectangularArea::FromRect(rect));
}

// Connects the texture stages for each test and puts the preparer's shared services back
// afterwards. The copy has to be taken before ConnectTextureStages, or TearDown would restore the
// connected state and leave it to the tests that follow. TearDown also runs after a failed ASSERT,
// which a restoring line at the end of a test body would not.
class TexturePreparation : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGeneralImageObjectClassifiers();
        saved = CImagesAndObjectsPreparer::Services();
        ConnectTextureStages();
    }
    void TearDown() override { CImagesAndObjectsPreparer::Services() = saved; }

    CPreparerServices saved;
};

} // namespace

// Follows one set of zones through its whole life: found on a speckled page, written and read
// back, then applied to a fresh store of the same document. Two counter-checks follow, one without
// the flags and one without the specks.
TEST_F(TexturePreparation, ZonesAreStoredKeptThroughTheArchiveAndErasedOnTheNextAnalysis) {
    OxObj::CPtr<Image::IImageDocument> document = SpecklePage(true);
    const OxObj::CRect page(0, 0, 1400, 460);
    // Between the text lines and right of them only specks are drawn.
    const OxObj::CRect free(1250, 60, 1330, 400);
    OxObj::CPtr<IBinaryAttributes> pageParams = OxObj::CreateObject<IBinaryAttributes>(u"PageAnalysisParams");
    pageParams->ModifyAttributes(0, findTextures);

    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document.Get(), page));
    CImagesAndObjectsPreparer preparer(document.Get());
    preparer.NeedObjects = true;
    OxObj::CPtr<CImagePreprocessingData> data =
            preparer.CreatePreprocessingData(Rgn::CRegion(page), pageParams.Get(), true, store);
    const std::vector<CZoneRecord> zones = ZonesOf(*data);
    // Has to stop the test here: with an empty list the loop below would check nothing and the
    // comparison after loading would be between two empty lists.
    ASSERT_FALSE(zones.empty());
    for (const CZoneRecord& zone : zones) {
        EXPECT_EQ(zone.attributes & 1, 0u);
        EXPECT_GE(zone.kind, 0);
        EXPECT_LE(zone.kind, 3);
        // A zone needs only to overlap the screen; it may reach beyond it.
        OxObj::CRect common;
        EXPECT_TRUE(common.Intersect(zone.rect, screen));
    }
    EXPECT_FALSE(store->TextureRegion.GetBoundingRect().IsEmpty());
    // The area is 80 x 340 = 27200 pixels. Specks of 16 pixels in squares of 64 blacken about a
    // quarter of it, some 6800 pixels, so a limit of 20 leaves room for little more than one
    // speck.
    EXPECT_LT(BlackIn(*store, free), 20);

    // The zones come back from the archive as they were stored.
    OxObj::CPtr<CImagePreprocessingData> loaded(new CImagePreprocessingData());
    {
        // The file is declared before the archive that points to it, so it is destroyed after it.
        CMemoryFile file(StoredBytes(*data));
        OxObj::CArchive archive(&file, OxObj::CArchive::Load);
        loaded->Serialize(archive);
    }
    EXPECT_EQ(ZonesOf(*loaded), zones);

    // The next analysis of the page erases them from its image again.
    OxObj::CPtr<CImagesAndObjectsStore> next(new CImagesAndObjectsStore(document.Get(), page));
    CImagesAndObjectsPreparer again(document.Get());
    again.NeedObjects = true;
    // Must come before Prepare. No page attributes are passed this time, so the zones to erase
    // come from the loaded data.
    again.SetPreprocessingData(loaded.Get());
    again.Prepare(Rgn::CRegion(page), static_cast<IBlockPreprocessingParams*>(nullptr), next);
    EXPECT_EQ(next->TextureRegion.GetBoundingRect(), store->TextureRegion.GetBoundingRect());
    EXPECT_EQ(BlackIn(*next, free), BlackIn(*store, free));

    // Without the flags nothing is looked for, and a clean page has no zones.
    OxObj::CPtr<IBinaryAttributes> plain = OxObj::CreateObject<IBinaryAttributes>(u"PageAnalysisParams");
    OxObj::CPtr<CImagesAndObjectsStore> unflagged(new CImagesAndObjectsStore(document.Get(), page));
    CImagesAndObjectsPreparer off(document.Get());
    EXPECT_EQ(off.CreatePreprocessingData(Rgn::CRegion(page), plain.Get(), true, unflagged)->GetTextureRegionCount(),
              0);
    // Searched with the same flags as the speckled page, so a count of zero means that the letters
    // themselves are not taken for texture.
    OxObj::CPtr<Image::IImageDocument> clean = SpecklePage(false);
    OxObj::CPtr<CImagesAndObjectsStore> cleanStore(new CImagesAndObjectsStore(clean.Get(), page));
    CImagesAndObjectsPreparer cleanPreparer(clean.Get());
    EXPECT_EQ(cleanPreparer.CreatePreprocessingData(Rgn::CRegion(page), pageParams.Get(), true, cleanStore)
                      ->GetTextureRegionCount(),
              0);
}

// Reads the same page twice, as drawn and after the texture step, and compares both texts with the
// drawn one. The preparer is used here only for the image it leaves in the store; the returned
// data is dropped.
TEST_F(TexturePreparation, TheCleanedPageIsReadWithFewerErrors) {
    OxObj::CPtr<Image::IImageDocument> document = SpecklePage(true);
    const OxObj::CRect page(0, 0, 1400, 460);
    OxObj::CPtr<IBinaryAttributes> pageParams = OxObj::CreateObject<IBinaryAttributes>(u"PageAnalysisParams");
    pageParams->ModifyAttributes(0, findTextures);
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document.Get(), page));
    CImagesAndObjectsPreparer preparer(document.Get());
    preparer.CreatePreprocessingData(Rgn::CRegion(page), pageParams.Get(), true, store);
    const OxObj::CPtr<CRLEImageBody> cleaned = BodyOfImageData(*store->GetImageView().GetBinarisedImage());
    // The recogniser reads grey pages: the cleaned image as one.
    OxObj::CPtr<Image::IImageDocument> cleanedBW = CRLEImage::ToImageDocument(*cleaned, 300);
    OxObj::CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImage> grey;
    services->ConvertImage(grey, cleanedBW->GetImage(), 1);
    OxObj::CPtr<Image::IImageDocument> cleanedDocument;
    services->CreateDocumentOfImage(cleanedDocument, grey.Get(), u"cleaned");

    OxObj::CPtr<IRecognizerSession> session = OxObj::CreateObject<IRecognizerSession>(u"RecognizerSession");
    const DWORD english = session->Install(ParamsOf({"English"}).Get());
    // Both pages go through the same session and language, each in a block of its own, so the
    // difference between the rates comes from the image alone.
    const auto read = [&](Image::IImageDocument* page) {
        OxObj::CPtr<CDocumentBlock> block(new CDocumentBlock(page, english));
        IRecognizerBlock* blocks[] = {block.Get()};
        EXPECT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
        return CharacterErrorRate(Expected(), TextOf(block->text.Get()));
    };
    const double textured = read(document.Get());
    const double clean = read(cleanedDocument.Get());
    // The rates go into the test's report, where a drift shows before a limit is crossed.
    RecordProperty("TexturedErrorRate", std::to_string(textured));
    RecordProperty("CleanedErrorRate", std::to_string(clean));
    // Strictly less, so the specks must really do harm: if the textured page were read without
    // error, this would fail even for a perfect cleaned page.
    EXPECT_LT(clean, textured);
    // The expected text has 92 characters with its two line breaks. One wrong character gives
    // about 0.011 and passes, two give about 0.022 and fail.
    EXPECT_LE(clean, 0.02);
}

// Checks what is handed to the recogniser, not how well it reads: the answers are scripted, and
// the analysis is replaced by a stage that proposes one text block over the whole region it is
// given.
TEST_F(TexturePreparation, RecognisedBlocksCarryThePageZonesWhenTheyAreAskedFor) {
    EngineHost::CScriptedSessionsScope scripted;
    CRecognitionTestPreparerScope recognitionPreparer;
    CAnalysisStagesScope stages(
            ProposingStages([](const CModelSearchContext& context, CDocumentAnalysisResult& result) {
                result.AddBlock(new CFoundTextBlock(context.Region, 0, false, false));
            }));
    // The zones found while the page is analysed reach the recogniser with every
    // block it reads, which erases their specks before it reads the block.
    for (const DWORD pageFlags : {findTextures, DWORD(0)}) {
        SCOPED_TRACE(pageFlags);
        EngineHost::SetRecognizerScript({{OxObj::CRect(90, 20, 1000, 120), u"Texture behind the text"}});
        OxObj::CPtr<IAnalysisPage> page = EngineHost::CreatePage(SpecklePage(true).Get());
        OxObj::CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
        params->GetPageFlags()->ModifyAttributes(0, pageFlags);
        OxObj::CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
        OxObj::CPtr<CAnalyzerStandIn> analyzer(new CAnalyzerStandIn);
        CRecordingCallback callback;
        int flags = 0;
        {
            // The inner scope ends the manager before the counts are read, while the analyzer, the
            // callback and the flags it was given are still alive.
            CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
            manager.RecognizeAndSynthesize(page.Get(), params.Get(), synthesis.Get());
        }
        const std::vector<int> counts = EngineHost::RecognizedBlockTextureCounts();
        // An empty list would let the loop below pass without having looked at a single block.
        ASSERT_FALSE(counts.empty());
        for (int count : counts) {
            if (pageFlags != 0) {
                EXPECT_GT(count, 0);
            } else {
                EXPECT_EQ(count, 0);
            }
        }
        EngineHost::ClearScripts();
    }
}

namespace {

// A page with the speckle screen above a dark band pierced by 4 x 4 holes of
// paper, one in every 8 x 8 square (fixed seed): texture of ink on the page
// and texture of paper that only the negative shows.
OxObj::CPtr<Image::IImageDocument> TwoSidedTexturePage() {
    std::vector<OxObj::CRect> ink;
    // One generator serves both bands in turn, so changing the size of the first band also moves
    // the holes of the second.
    std::mt19937 generator(5);
    for (int y = 40; y + 8 <= 300; y += 8) {
        for (int x = 60; x + 8 <= 1340; x += 8) {
            const int dx = static_cast<int>(generator() % 4);
            const int dy = static_cast<int>(generator() % 4);
            ink.emplace_back(x + dx, y + dy, x + dx + 4, y + dy + 4);
        }
    }
    for (int y = 400; y + 8 <= 640; y += 8) {
        for (int x = 60; x + 8 <= 1340; x += 8) {
            const int dx = static_cast<int>(generator() % 4);
            const int dy = static_cast<int>(generator() % 4);
            // Draws the square as four parts around the hole: above, below, left and right. With x
            // = 60, y = 400, dx = 1 and dy = 2 they are rows 400 to 402, rows 406 to 408, and
            // between them columns 60 to 61 and 65 to 68, leaving the hole at 61 to 65 by 402 to
            // 406.
            for (const OxObj::CRect& part :
                 {OxObj::CRect(x, y, x + 8, y + dy), OxObj::CRect(x, y + dy + 4, x + 8, y + 8),
                  OxObj::CRect(x, y + dy, x + dx, y + dy + 4), OxObj::CRect(x + dx + 4, y + dy, x + 8, y + dy + 4)}) {
                // With dy = 0 the part above has no height, and with dx = 0 the part on the left
                // no width. The other two always keep at least one pixel, since offset plus 4 is 7
                // at most.
                if (!part.IsEmpty()) {
                    ink.push_back(part);
                }
            }
        }
    }
    CTextDrawing drawing{{"Both sides of the page"}, 90, 320, 50};
    return DrawTextPage(1400, 700, {drawing}, ink);
}

// Turns the zones into lists of numbers that the test framework can compare and print, in the
// order in which they were found. A difference in order therefore counts as a difference.
std::vector<std::vector<int>> RecordsOf(const OxObj::CArray<CTextureRect>& zones) {
    std::vector<std::vector<int>> records;
    for (const CTextureRect& zone : zones) {
        records.push_back({zone.left, zone.top, zone.right, zone.bottom, zone.firstMeasure, zone.secondMeasure,
                           zone.thirdMeasure, zone.picture ? 1 : 0});
    }
    return records;
}

} // namespace

TEST_F(TexturePreparation, BothSidesAskedAtOnceFindWhatEachFindsAlone) {
    OxObj::CPtr<Image::IImageDocument> document = TwoSidedTexturePage();
    const OxObj::CRect page(0, 0, 1400, 700);
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document.Get(), page));
    // New data without zones, so preparing the store has no stored texture to erase and both bands
    // are still there to be found.
    OxObj::CPtr<CImagePreprocessingData> data(new CImagePreprocessingData());
    CImagesAndObjectsPreparer preparer(document.Get());
    preparer.SetPreprocessingData(data.Get());
    preparer.Prepare(Rgn::CRegion(page), static_cast<IBlockPreprocessingParams*>(nullptr), store);

    OxObj::CArray<CTextureRect> plain;
    OxObj::CArray<CTextureRect> negative;
    // All three calls read the same store. Equal results thus also show that an earlier search
    // leaves nothing behind that changes a later one.
    ExtractStoreTextures(*store, true, true, plain, negative);
    OxObj::CArray<CTextureRect> plainAlone;
    OxObj::CArray<CTextureRect> notAsked;
    ExtractStoreTextures(*store, true, false, plainAlone, notAsked);
    EXPECT_EQ(notAsked.Size(), 0);
    OxObj::CArray<CTextureRect> negativeAlone;
    // The array for the side not asked for changes place: here it stands for the page itself,
    // above for the negative. It must stay empty both times.
    ExtractStoreTextures(*store, false, true, notAsked, negativeAlone);
    EXPECT_EQ(notAsked.Size(), 0);

    // Each side finds its own band: the screen of ink on the page, the holes
    // of paper on the negative.
    ASSERT_GT(plain.Size(), 0);
    ASSERT_GT(negative.Size(), 0);
    // The screen of ink ends at y = 296, so a zone that lay on it alone would fail here. The zones
    // of the negative are in the page's own coordinates, and one may begin above the dark band as
    // long as it reaches it.
    for (const CTextureRect& zone : negative) {
        EXPECT_GE(zone.bottom, 400);
    }
    EXPECT_EQ(RecordsOf(plain), RecordsOf(plainAlone));
    EXPECT_EQ(RecordsOf(negative), RecordsOf(negativeAlone));
}
