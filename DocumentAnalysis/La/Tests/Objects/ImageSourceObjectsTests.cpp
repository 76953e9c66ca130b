#include <gtest/gtest.h>

#include <vector>

#include "Core/Extraction/RLSAExtractor.h"
#include "Page/Images/ImageSourceObjects.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/XTextImageObject.h"
#include "Tests/BlankImageViews.h"
#include "Tests/ObjectRectsOf.h"
#include "Tests/RLEPictures.h"

namespace {

const COldImageObject& OldAt(const CImageObjectList& list, int index) {
    const CImageObject* object = list.First();
    for (int i = 0; i < index; i++) {
        object = CImageObjectList::Next(object);
    }
    return *static_cast<const COldImageObject*>(object);
}

// Fills the black components, their image, the resolution and the page rectangle of
// the extracted objects from a drawn page.
void ExtractBlackComponents(const TPicture& picture, int resolution, CExtractedImageObjects& objects) {
    CRLSAExtractor extractor(BodyOf(picture), resolution, false);
    extractor.SetSmallSize(OxObj::rational(0));
    extractor.SetStatisticalFilter(false);
    CConnectedComponentList noise;
    extractor.ExtractIndexedComponents(objects.BlackComponents(), noise, objects.BlackComponentsImage());
    objects.SetExtractionResolution(resolution);
    objects.SetPageRect(CRectangularArea(0, 0, static_cast<int>(picture[0].size()), static_cast<int>(picture.size())));
}

CWhiteSeparatorImageObject* StrongSeparator(const CRectangularArea& rect, int quality) {
    auto* separator = new CWhiteSeparatorImageObject;
    separator->SetRect(rect);
    separator->SetQuality(CQuality(quality));
    return separator;
}

// A 300 dpi extraction of 200 x 100 pixels: two letters, an inverted zone, two white
// separators of quality 715 and 716, a supplied white word of 40 x 20 and one noise
// object marked inverted.
struct CExtraction {
    CExtraction() {
        TPicture picture(100, std::string(200, '.'));
        for (const int left : {10, 40}) {
            for (int y = 10; y < 40; y++) {
                std::fill(picture[y].begin() + left, picture[y].begin() + left + 20, '#');
            }
        }
        for (int y = 70; y < 74; y++) {
            std::fill(picture[y].begin() + 150, picture[y].begin() + 154, '#');
        }
        ExtractBlackComponents(picture, 300, *objects);

        // The speck becomes the noise object.
        const CConnectedComponentList::CNode* speck = objects->BlackComponents().First()->next->next;
        CSimpleImageObject* noiseObject = CSimpleImageObject::CreateFromComponents(*speck);
        noiseObject->SetFlags(0x1);
        objects->Noise().AddLast(noiseObject);

        auto* zone = new CInvertedZoneImageObject;
        zone->SetRect(CRectangularArea(100, 50, 180, 90));
        zone->SetRegion(Rgn::CRegion(OxObj::CRect(100, 50, 180, 90)));
        objects->InvertedZones().AddLast(zone);

        objects->WhiteSeparators().AddLast(StrongSeparator(CRectangularArea(0, 60, 90, 64), 715));
        objects->WhiteSeparators().AddLast(StrongSeparator(CRectangularArea(0, 80, 90, 84), 716));

        CXTextObject word;
        word.SetRect(CRectangularArea(100, 10, 140, 30), true);
        word.SetDirection(0, true);
        objects->WhiteObjects().AddLast(CXTextImageObject::Create(word));
    }
    OxObj::CPtr<CExtractedImageObjects> objects{new CExtractedImageObjects};
};

} // namespace

TEST(ImageSourceObjects, ASmallExtractionFillsTheNineListsAtHalfScale) {
    const OxObj::CPtr<CImageForAnalysis> view = ViewOf(300, 200, 100);
    CImageSrc source(*view, 2);
    CImageSourceObjects lists(source);
    CExtraction extraction;
    FillImageSourceObjects(*extraction.objects, lists, nullptr);

    // List 6: the black components (the 4 x 4 speck becomes 2 x 2) and the solid zone.
    EXPECT_EQ(RectsOf(lists.List(6)),
              (std::vector<CRectangularArea>{{5, 5, 15, 20}, {20, 5, 30, 20}, {50, 25, 90, 45}, {75, 35, 77, 37}}));
    const COldImageObject& letter = OldAt(lists.List(6), 0);
    EXPECT_EQ(letter.Statistics().blackPixels, 150); // 600 x 1/4
    EXPECT_EQ(letter.Statistics().horizontalRuns, 15);
    EXPECT_EQ(letter.Statistics().verticalRuns, 10);
    const COldImageObject& solidZone = OldAt(lists.List(6), 2);
    EXPECT_EQ(solidZone.Statistics().blackPixels, 800); // 3200 x 1/4
    EXPECT_EQ(solidZone.Statistics().flags, 0x10);
    EXPECT_EQ(static_cast<std::uint32_t>(solidZone.ClassBits()), 0u);

    EXPECT_EQ(RectsOf(lists.List(9)), (std::vector<CRectangularArea>{{50, 25, 90, 45}}));

    // List 2: only the separator of quality 716, with class bit 5.
    ASSERT_EQ(RectsOf(lists.List(2)), (std::vector<CRectangularArea>{{0, 40, 45, 42}}));
    EXPECT_EQ(static_cast<std::uint32_t>(OldAt(lists.List(2), 0).ClassBits()), ClassBit5);

    // List 8: the word, 20 x 10 after scaling, with its estimated statistics; list 3 its clone.
    ASSERT_EQ(RectsOf(lists.List(8)), (std::vector<CRectangularArea>{{50, 5, 70, 15}}));
    const COldImageObject& word = OldAt(lists.List(8), 0);
    EXPECT_EQ(word.Statistics().blackPixels, 50);
    EXPECT_EQ(word.Statistics().horizontalRuns, 35);
    EXPECT_EQ(word.Statistics().verticalRuns, 30);
    EXPECT_EQ(word.Statistics().maximum, 6);
    EXPECT_TRUE(word.ClassBits().HasAll(ClassBit30 | ClassBit20 | ClassBit7 | ClassBit9 | ClassBit12));
    EXPECT_EQ(word.Letters().GetSize(), 1);
    EXPECT_EQ(RectsOf(lists.List(3)), RectsOf(lists.List(8)));

    // List 5: the noise object, inverted.
    ASSERT_EQ(lists.List(5).NumberOfChildren(), 1);
    EXPECT_TRUE(OldAt(lists.List(5), 0).ClassBits().HasAll(ClassBit23));

    EXPECT_TRUE(lists.List(1).IsEmpty());
    EXPECT_TRUE(lists.List(4).IsEmpty());
    EXPECT_TRUE(lists.List(7).IsEmpty());

    // The reduced image lost the widened zone: the speck inside it is gone, the letters stay.
    ASSERT_TRUE(source.ReducedImage());
    EXPECT_EQ(source.ReducedImage()->Width(), 100);
    const TPicture reduced = PictureOf(*source.ReducedImage());
    EXPECT_EQ(reduced[10][10], '#');
    EXPECT_EQ(reduced[36][76], '.');
}

TEST(ImageSourceObjects, ZonesAreCutIntoTilesOfEighteenPoints) {
    // At 72 dpi nothing is reduced and a tile is 18 pixels with every 18th row and column white.
    const OxObj::CPtr<CImageForAnalysis> view = ViewOf(72, 200, 100);
    CImageSrc source(*view, 2);
    CImageSourceObjects lists(source);
    OxObj::CPtr<CExtractedImageObjects> objects(new CExtractedImageObjects);
    TPicture picture(100, std::string(200, '.'));
    for (int y = 60; y < 80; y++) {
        std::fill(picture[y].begin() + 150, picture[y].begin() + 160, '#');
    }
    ExtractBlackComponents(picture, 72, *objects);
    objects->Objects().AddLast(CSimpleImageObject::CreateFromComponents(*objects->BlackComponents().First()));
    auto* zone = new CInvertedZoneImageObject;
    zone->SetRect(CRectangularArea(0, 0, 100, 40));
    zone->SetRegion(Rgn::CRegion(OxObj::CRect(0, 0, 100, 40)));
    objects->InvertedZones().AddLast(zone);

    FillImageSourceObjects(*objects, lists, nullptr);
    ASSERT_EQ(RectsOf(lists.List(3)), (std::vector<CRectangularArea>{{0, 0, 100, 40}, {150, 60, 160, 80}}));
    const COldImageObject& tiled = OldAt(lists.List(3), 0);
    EXPECT_TRUE(tiled.ClassBits().HasAll(ClassBit0 | ClassBit20));
    EXPECT_EQ(tiled.Parts().NumberOfChildren(), 6 * 3); // columns of 17 (the last 10), rows of 17 (the last 3)
    for (const CImageObject* part = tiled.Parts().First(); part != nullptr; part = CImageObjectList::Next(part)) {
        EXPECT_LE(part->Width(), 17);
        EXPECT_LE(part->Height(), 17);
        EXPECT_EQ(static_cast<std::uint32_t>(static_cast<const COldImageObject*>(part)->ClassBits()), ClassBit25);
    }
}
