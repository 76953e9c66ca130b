#include <gtest/gtest.h>

#include "Core/Extraction/ExtractedImageObjects.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Extraction/SignatureFinder.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

const int letterHeight = 20;
const CRectangularArea page(0, 0, 1000, 1000);

CSimpleImageObject* Stroke(const CRectangularArea& rect, int blackPixels, std::uint32_t classBits = 0) {
    CSimpleImageObject* stroke = new CSimpleImageObject();
    stroke->SetRect(rect);
    stroke->ClassBitsForUpdate() = classBits;
    CComponentStatistics statistics;
    statistics.blackPixels = blackPixels;
    stroke->SetStatistics(statistics);
    return stroke;
}

// A stroke whose ink covers a tenth of its rectangle.
CSimpleImageObject* SparseStroke(const CRectangularArea& rect, std::uint32_t classBits = 0) {
    return Stroke(rect, rect.Area() / 10, classBits);
}

// The page's objects with a density limit of one half over the whole page.
class SignatureFinderTest : public ::testing::Test {
protected:
    OxObj::CPtr<CExtractedImageObjects> objects{new CExtractedImageObjects()};
    Rgn::CRegion excluded;
    CImageObjectList signatures;

    SignatureFinderTest() { objects->SetPageRect(page); }

    CImageObject* Add(CImageObject* object) {
        objects->Objects().AddLast(object);
        return object;
    }

    void Find(const CRectangularArea& searchRect = page) {
        CSignatureFinder(objects.Get(), letterHeight, OxObj::rational(1, 2), searchRect, excluded).Find(signatures);
    }
};

} // namespace

TEST_F(SignatureFinderTest, CandidatesAreTallSparseSimpleObjects) {
    struct Case {
        const char* name;
        CRectangularArea rect;
        int blackPixels;
        std::uint32_t classBits;
        bool candidate;
    };
    const Case cases[] = {
            {"a non-letter above one letter height", CRectangularArea(0, 0, 10, 21), 10, 0, true},
            {"a non-letter of one letter height", CRectangularArea(0, 0, 10, 20), 10, 0, false},
            // A certain letter must be four letter heights high.
            {"a letter of four letter heights", CRectangularArea(0, 0, 10, 80), 10, ClassBit10, false},
            {"a letter above four letter heights", CRectangularArea(0, 0, 10, 81), 10, ClassBit10, true},
            // A joined mark eight letter heights wide is a written word: three letter heights suffice.
            {"a written word above three letter heights", CRectangularArea(0, 0, 160, 61), 10, ClassBit10, true},
            {"a written word of three letter heights", CRectangularArea(0, 0, 160, 60), 10, ClassBit10, false},
            {"a letter-like mark narrower than a written word", CRectangularArea(0, 0, 159, 61), 10, ClassBit10, false},
            {"ink just below the limit", CRectangularArea(0, 0, 10, 30), 149, 0, true},
            {"ink at the limit", CRectangularArea(0, 0, 10, 30), 150, 0, false},
    };
    CSignatureFinder finder(objects.Get(), letterHeight, OxObj::rational(1, 2), page, excluded);
    for (const Case& c : cases) {
        CImageObjectList list;
        list.AddLast(Stroke(c.rect, c.blackPixels, c.classBits));
        EXPECT_EQ(finder.IsCandidate(list.First()), c.candidate) << c.name;
    }
    CImageObjectList others;
    CNonRectangularSimpleImageObject* region = new CNonRectangularSimpleImageObject();
    region->AbsorbAndDelete(SparseStroke(CRectangularArea(0, 0, 10, 30)));
    others.AddLast(region);
    EXPECT_TRUE(finder.IsCandidate(region));
    CBlackSeparatorImageObject* separator = new CBlackSeparatorImageObject();
    separator->SetRect(CRectangularArea(0, 0, 3, 100));
    others.AddLast(separator);
    EXPECT_FALSE(finder.IsCandidate(separator));
    EXPECT_EQ(InternalErrorSourceOf([&] { finder.IsCandidate(nullptr); }), "SignatureFinder");
}

TEST_F(SignatureFinderTest, SeedAbsorbsNearStrokesAndSeparatorsOfItsBand) {
    Add(SparseStroke(CRectangularArea(100, 100, 200, 160)));
    // Dense, so not a seed itself, but a part of the signature.
    Add(Stroke(CRectangularArea(205, 110, 215, 150), 400));
    CBlackSeparatorImageObject* separator = new CBlackSeparatorImageObject();
    separator->SetRect(CRectangularArea(230, 120, 233, 150));
    CComponentStatistics ink;
    ink.blackPixels = 90;
    separator->SetStatistics(ink);
    objects->BlackSeparators().AddLast(separator);
    // In the band but too far away to be absorbed, and too low to stay on its own.
    Add(Stroke(CRectangularArea(800, 120, 810, 140), 200));
    // A dense blob outside every band.
    Add(Stroke(CRectangularArea(600, 600, 620, 630), 600));

    Find();
    ASSERT_EQ(signatures.NumberOfChildren(), 1);
    const CImageObject* signature = signatures.First();
    EXPECT_EQ(signature->Kind(), IOK_NonRectangularSimple);
    EXPECT_EQ(signature->Rect(), CRectangularArea(100, 100, 233, 160));
    EXPECT_EQ(static_cast<const CSimpleImageObject*>(signature)->Statistics().blackPixels, 600 + 400 + 90);
    // The page's own objects stay where they were.
    EXPECT_EQ(objects->Objects().NumberOfChildren(), 4);
}

TEST_F(SignatureFinderTest, BigObjectsAreBelowTenLetterHeights) {
    struct Case {
        int height;
        int found;
    };
    const Case cases[] = {{10 * letterHeight, 0}, {10 * letterHeight - 1, 1}};
    for (const Case& c : cases) {
        objects->Objects().DeleteAll();
        objects->ResetObjectsMap();
        Add(SparseStroke(CRectangularArea(100, 100, 160, 100 + c.height)));
        Find();
        EXPECT_EQ(signatures.NumberOfChildren(), c.found) << c.height;
    }
}

TEST_F(SignatureFinderTest, MoreThanFiftyBigObjectsEndTheSearch) {
    struct Case {
        int count;
        bool found;
    };
    // Fifty are searched, fifty-one are too many.
    const Case cases[] = {{50, true}, {51, false}};
    for (const Case& c : cases) {
        objects->Objects().DeleteAll();
        objects->ResetObjectsMap();
        // Far enough apart that no two merge, and each row with a band of its own.
        for (int i = 0; i < c.count; i++) {
            const int left = (i % 8) * 120;
            const int top = (i / 8) * 140;
            Add(SparseStroke(CRectangularArea(left, top, left + 30, top + 40)));
        }
        Find();
        EXPECT_EQ(signatures.NumberOfChildren(), c.found ? c.count : 0) << c.count;
    }
}

TEST_F(SignatureFinderTest, DenseBlobIsNeverASignature) {
    Add(Stroke(CRectangularArea(100, 100, 200, 160), 3000));
    Find();
    EXPECT_TRUE(signatures.IsEmpty());
}

TEST_F(SignatureFinderTest, ObjectsInsideTheExcludedRegionOrOutsideTheSearchAreNotTaken) {
    Add(SparseStroke(CRectangularArea(100, 100, 200, 160)));
    excluded = Rgn::CRegion(OxObj::CRect(90, 90, 210, 170));
    Find();
    EXPECT_TRUE(signatures.IsEmpty());
    excluded = Rgn::CRegion();
    Find(CRectangularArea(150, 0, 1000, 1000));
    EXPECT_TRUE(signatures.IsEmpty());
    Find(CRectangularArea(0, 0, 1000, 1000));
    EXPECT_EQ(signatures.NumberOfChildren(), 1);
}

TEST_F(SignatureFinderTest, BandObjectMustEndMoreThanALetterHeightBelowTheBandTop) {
    // The seed's band runs from 60 to 200. A dense stroke reaching above the seed joins
    // it and stretches it upwards, so that a small stroke near the band's top overlaps it.
    struct Case {
        int smallStrokeBottom;
        int signatureTop;
    };
    const Case cases[] = {
            {60 + letterHeight, 65},
            {60 + letterHeight + 1, 62},
    };
    for (const Case& c : cases) {
        objects->Objects().DeleteAll();
        objects->ResetObjectsMap();
        Add(SparseStroke(CRectangularArea(100, 100, 200, 160)));
        Add(Stroke(CRectangularArea(205, 65, 215, 150), 850));
        Add(Stroke(CRectangularArea(220, 62, 230, c.smallStrokeBottom), 20));
        Find();
        ASSERT_EQ(signatures.NumberOfChildren(), 1) << c.smallStrokeBottom;
        EXPECT_EQ(signatures.First()->top, c.signatureTop) << c.smallStrokeBottom;
    }
}

TEST_F(SignatureFinderTest, TwoCopiesOfOneStrokeLeaveOneObject) {
    Add(SparseStroke(CRectangularArea(100, 100, 200, 160)));
    Add(SparseStroke(CRectangularArea(100, 100, 200, 160)));
    Find();
    ASSERT_EQ(signatures.NumberOfChildren(), 1);
    EXPECT_EQ(signatures.First()->Rect(), CRectangularArea(100, 100, 200, 160));
    // The copies were dropped, not absorbed: the ink is one stroke's.
    EXPECT_EQ(static_cast<const CSimpleImageObject*>(signatures.First())->Statistics().blackPixels, 600);
}

TEST_F(SignatureFinderTest, StrokesSetAsideAsNoiseMakeASignature) {
    // The wavy stroke touched the rule it stands on, so the extraction moved it to
    // the noise with the rule's small pieces; the map holds only a word beside it.
    objects->Noise().AddLast(SparseStroke(CRectangularArea(100, 100, 400, 160)));
    objects->Noise().AddLast(Stroke(CRectangularArea(405, 150, 420, 165), 100));
    // A speck of noise far below joins nothing and stays no signature.
    objects->Noise().AddLast(Stroke(CRectangularArea(600, 600, 604, 604), 10));
    Add(Stroke(CRectangularArea(800, 700, 860, 720), 400));
    Find();
    ASSERT_EQ(signatures.NumberOfChildren(), 1);
    EXPECT_EQ(signatures.First()->Rect(), CRectangularArea(100, 100, 420, 165));
    // The noise stays where it was.
    EXPECT_EQ(objects->Noise().NumberOfChildren(), 3);

    // Noise inside the excluded region is never taken.
    excluded = Rgn::CRegion(OxObj::CRect(90, 90, 430, 170));
    Find();
    EXPECT_TRUE(signatures.IsEmpty());
}
