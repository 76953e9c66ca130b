// The copy of a page store's objects that a layout analysis keeps for the
// page's recognition (CImagesAndObjectsPreparer::CopyPageLists): made from the
// store as the layout prepared it, it holds the very objects the recognition's
// own extraction of the page finds, and it stays so when a later stage deletes
// objects of the layout's store.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Core/Objects/ImageObjectClassifier.h"
#include "FrameTests/FrameTestSupport.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "RecognitionTestSupport.h"
#include "Stages/Separators/SeparatorStages.h"
#include "Stages/Texture/TextureStages.h"

using EngineHost::Testing::CTextDrawing;
using EngineHost::Testing::DrawTextPage;

namespace {

const OxObj::CRect page(0, 0, 1400, 700);

// Two lines of text, a solid rule under them and a dotted leader.
OxObj::CPtr<Image::IImageDocument> RuledPage() {
    std::vector<OxObj::CRect> boxes = {OxObj::CRect(60, 330, 1300, 336)};
    for (int x = 60; x < 1000; x += 24) {
        boxes.emplace_back(x, 500, x + 7, 507);
    }
    CTextDrawing drawing{{"Copied objects stay as they were", "made before the stages ran"}, 60, 60, 50};
    return DrawTextPage(page.Width(), page.Height(), {drawing}, boxes);
}

// One line per object of each list the recognition reads.
std::vector<std::string> ListsOf(CImagesAndObjectsStore& store) {
    CExtractedImageObjects& objects = store.GetExtractedObjects();
    std::vector<std::string> lines;
    const std::pair<const char*, CImageObjectList*> lists[] = {{"object", &objects.Objects()},
                                                               {"white", &objects.WhiteObjects()},
                                                               {"rule", &objects.BlackSeparators()},
                                                               {"dotted", &objects.DottedSeparators()}};
    for (const auto& [name, list] : lists) {
        for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            const OxObj::CRect r = object->Rect().ToRect();
            lines.push_back(std::string(name) + " " + std::to_string(object->Kind()) + " " + std::to_string(r.left) +
                            "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                            std::to_string(r.bottom));
        }
    }
    return lines;
}

// The lists the recognition reads: letters and words, white objects, rules and dotted rules.
void AskForRecognitionLists(CImagesAndObjectsPreparer& preparer) {
    preparer.NeedObjects = true;
    preparer.NeedWhiteObjects = true;
    preparer.NeedBlackSeparators = true;
    preparer.NeedDottedSeparators = true;
}

// The runs of every row of the store's view.
std::vector<std::vector<int>> PixelsOf(const CImagesAndObjectsStore& store) {
    const OxObj::CPtr<CRLEImageBody> body = BodyOfImageData(*store.GetImageView().GetBinarisedImage());
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < body->Height(); y++) {
        std::vector<int> row;
        for (const RLELine::CRun* run = body->RowStart(y); !run->IsTerminator(); run++) {
            row.push_back(run->start);
            row.push_back(run->end);
        }
        rows.push_back(row);
    }
    return rows;
}

int CountOf(const std::vector<std::string>& lines, const std::string& name) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line.rfind(name + " ", 0) == 0 ? 1 : 0;
    }
    return count;
}

class PageObjectsCopy : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGeneralImageObjectClassifiers();
        ConnectSeparatorStages();
    }
    CExtractionStagesKept stages;
};

} // namespace

TEST_F(PageObjectsCopy, HoldsWhatTheRecognitionExtractsAndOutlivesLaterChanges) {
    OxObj::CPtr<Image::IImageDocument> document = RuledPage();
    const Rgn::CRegion whole(page);
    // The layout's preparation: every list, the separator passes, new data.
    OxObj::CPtr<CImagesAndObjectsStore> layoutStore(new CImagesAndObjectsStore(document.Get(), page));
    CImagesAndObjectsPreparer layout(document.Get());
    AskForRecognitionLists(layout);
    layout.NeedWhiteSeparators = true;
    layout.NeedGradientSeparators = true;
    OxObj::CPtr<CImagePreprocessingData> data = layout.CreatePreprocessingData(whole, nullptr, false, layoutStore);

    OxObj::CPtr<CImagesAndObjectsStore> copy = CImagesAndObjectsPreparer::CopyPageLists(*layoutStore, data.Get(), true);
    // A later stage of the layout deletes and changes the store's objects.
    CExtractedImageObjects& changed = layoutStore->GetExtractedObjects();
    changed.ResetObjectsMap();
    changed.ResetSecondObjectsMap();
    changed.Objects().DeleteAll();
    changed.BlackSeparators().DeleteAll();
    changed.DottedSeparators().DeleteAll();
    changed.WhiteObjects().DeleteAll();

    // The recognition's own page store, prepared with the same data.
    OxObj::CPtr<CImagesAndObjectsStore> own(new CImagesAndObjectsStore(document.Get(), page));
    CImagesAndObjectsPreparer recognition(document.Get());
    AskForRecognitionLists(recognition);
    recognition.SetPreprocessingData(data.Get());
    recognition.Prepare(whole, static_cast<IBlockPreprocessingParams*>(nullptr), own);

    const std::vector<std::string> expected = ListsOf(*own);
    EXPECT_GT(CountOf(expected, "object"), 0);
    EXPECT_GT(CountOf(expected, "rule"), 0);
    EXPECT_GT(CountOf(expected, "dotted"), 0);
    EXPECT_EQ(ListsOf(*copy), expected);
    EXPECT_EQ(copy->GetExtractedObjects().ExtractionResolution(), own->GetExtractedObjects().ExtractionResolution());
    EXPECT_TRUE(copy->Region.IsEqual(own->Region));
}

TEST_F(PageObjectsCopy, WithoutLettersHoldsOnlyTheRules) {
    OxObj::CPtr<Image::IImageDocument> document = RuledPage();
    OxObj::CPtr<CImagesAndObjectsStore> layoutStore(new CImagesAndObjectsStore(document.Get(), page));
    CImagesAndObjectsPreparer layout(document.Get());
    OxObj::CPtr<CImagePreprocessingData> data =
            layout.CreatePreprocessingData(Rgn::CRegion(page), nullptr, false, layoutStore);
    OxObj::CPtr<CImagesAndObjectsStore> copy =
            CImagesAndObjectsPreparer::CopyPageLists(*layoutStore, data.Get(), false);
    const std::vector<std::string> lists = ListsOf(*copy);
    EXPECT_EQ(CountOf(lists, "object"), 0);
    EXPECT_EQ(CountOf(lists, "white"), 0);
    EXPECT_GT(CountOf(lists, "rule"), 0);
    EXPECT_GT(CountOf(lists, "dotted"), 0);
    // The rules are the layout's own, copied.
    EXPECT_EQ(CountOf(lists, "rule"), CountOf(ListsOf(*layoutStore), "rule"));
}

TEST_F(PageObjectsCopy, TakesTheLayoutsCleanedPixelsAndKeepsThemThroughLaterChanges) {
    CPreparerServices saved = CImagesAndObjectsPreparer::Services();
    ConnectTextureStages();
    // The ruled page with a screen of 4 x 4 specks right of the text, which
    // the texture step erases.
    std::vector<OxObj::CRect> boxes = {OxObj::CRect(60, 330, 1300, 336)};
    std::mt19937 generator(3);
    for (int y = 380; y + 8 <= 680; y += 8) {
        for (int x = 700; x + 8 <= 1380; x += 8) {
            const int dx = static_cast<int>(generator() % 4);
            const int dy = static_cast<int>(generator() % 4);
            boxes.emplace_back(x + dx, y + dy, x + dx + 4, y + dy + 4);
        }
    }
    CTextDrawing drawing{{"Copied pixels stay as they were", "made before the stages ran"}, 60, 60, 50};
    OxObj::CPtr<Image::IImageDocument> document = DrawTextPage(page.Width(), page.Height(), {drawing}, boxes);
    const Rgn::CRegion whole(page);
    OxObj::CPtr<IBinaryAttributes> flags = OxObj::CreateObject<IBinaryAttributes>(u"PageAnalysisParams");
    flags->ModifyAttributes(0, 0x100000 | 0x200000);
    OxObj::CPtr<CImagesAndObjectsStore> layoutStore(new CImagesAndObjectsStore(document.Get(), page));
    CImagesAndObjectsPreparer layout(document.Get());
    AskForRecognitionLists(layout);
    OxObj::CPtr<CImagePreprocessingData> data = layout.CreatePreprocessingData(whole, flags.Get(), false, layoutStore);
    ASSERT_GT(data->GetTextureRegionCount(), 0);

    for (const bool withLetters : {true, false}) {
        SCOPED_TRACE(withLetters);
        OxObj::CPtr<CImagesAndObjectsStore> copy =
                CImagesAndObjectsPreparer::CopyPageLists(*layoutStore, data.Get(), withLetters);
        // The recognition's own page store, read and cleaned with the same data.
        OxObj::CPtr<CImagesAndObjectsStore> own(new CImagesAndObjectsStore(document.Get(), page));
        CImagesAndObjectsPreparer recognition(document.Get());
        recognition.NeedBlackSeparators = true;
        recognition.SetPreprocessingData(data.Get());
        recognition.Prepare(whole, static_cast<IBlockPreprocessingParams*>(nullptr), own);
        EXPECT_FALSE(own->TextureRegion.IsEmpty());
        EXPECT_TRUE(copy->TextureRegion.IsEqual(own->TextureRegion));
        EXPECT_TRUE(copy->PictureTextureRegion.IsEqual(own->PictureTextureRegion));
        EXPECT_TRUE(copy->Region.IsEqual(own->Region));
        if (!withLetters) {
            continue;
        }
        const std::vector<std::vector<int>> expected = PixelsOf(*own);
        EXPECT_EQ(PixelsOf(*copy), expected);
        // A later stage gives the layout's store other pixels: the copy keeps its own.
        const OxObj::CPtr<CRLEImageBody> blank(new CRLEImageBody(page.Width(), page.Height()));
        const RLELine::CRun empty[] = {RLELine::Terminator};
        for (int y = 0; y < page.Height(); y++) {
            blank->AppendRow(empty);
        }
        const OxObj::CPtr<CRLEImageData> before(layoutStore->GetImageView().GetBinarisedImage());
        layoutStore->SetImageBody(*blank);
        EXPECT_EQ(PixelsOf(*copy), expected);
        layoutStore->GetImageView().SetBinarisedImage(before);
    }
    CImagesAndObjectsPreparer::Services() = saved;
}
