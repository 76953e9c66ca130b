/*
 * Checks how CMatrixExpert sets aside large sparse components, turns them into regions, and finds
 * zones of dot-matrix print by sorting grid cells. Component tests use hand-made records or a
 * drawn page, while zone and line tests use page objects whose class qualities are fixed by the
 * table, so a verdict follows from geometry and those numbers. Small expert functions for a cell,
 * an object and a line are also called directly. Sizes are written in pixels at 300 dpi, where one
 * point is a little over 4 pixels.
 */
#include <gtest/gtest.h>

#include "Tests/RulePages.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Separators/MatrixExpert.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// A component record of the box with the pixel count.
CConnectedComponent* Component(const CRectangularArea& box, int pixels) {
    CConnectedComponent* c = new CConnectedComponent();
    c->SetRect(box);
    CComponentStatistics statistics;
    // The count is independent of the box, which lets a test choose how densely the box is filled.
    statistics.blackPixels = pixels;
    c->SetStatistics(statistics);
    return c;
}

int Count(const CConnectedComponentList& list) {
    int n = 0;
    for (const CConnectedComponentList::CNode* node = list.First(); node != nullptr; node = node->next) {
        n++;
    }
    return n;
}

} // namespace

TEST(MatrixExpert, SuspiciousComponentsAreLargeAndSparse) {
    // 20 x 50 points at 300 dpi: 83 x 208 pixels.
    const CRectangularArea box(0, 0, 83, 208);
    struct Case {
        const char* name;
        CRectangularArea rect;
        int fillPercent;
        bool suspicious;
    };
    // At 300 dpi 18 points are 75 pixels and 45 points are 187.5, so the sides 74 and 186 fall
    // just short. Both small boxes are only half black, which leaves their size as the reason for
    // refusal.
    const Case cases[] = {
            {"80 % black", box, 80, true},
            {"95 % black", box, 95, false},
            {"shorter side below 18 points", CRectangularArea(0, 0, 74, 208), 50, false},
            {"longer side below 45 points", CRectangularArea(0, 0, 83, 186), 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConnectedComponentList components, output;
        components.AddLast(Component(c.rect, c.rect.Area() * c.fillPercent / 100));
        // The search goes by the box and pixel count of the records, so an image of one pixel is
        // enough here.
        const CIndexedRLEImage empty(1, 1);
        CMatrixExpert expert(empty, 300);
        expert.FindSuspiciousComponents(components, output);
        // The two counts change places because a suspicious component is moved to the output and
        // leaves the input list.
        EXPECT_EQ(Count(output), c.suspicious ? 1 : 0);
        EXPECT_EQ(Count(components), c.suspicious ? 0 : 1);
    }
}

// The object of a suspicious component has the component's own pixels as its region.
TEST(MatrixExpert, RegionsAreTheComponentsRuns) {
    CSyntheticPage page(600, 600);
    // The ring has 4896 black pixels in a box of 36000, about 14 %, and is large enough to be
    // suspicious. The solid square of 20 pixels is too small and stays behind.
    BoxRing(page, 100, 100, 120, 300, 6);
    page.FillRect(400, 100, 420, 120);
    CConnectedComponentList components, noise, suspicious;
    OxObj::CPtr<CIndexedRLEImage> image;
    CRLSAExtractor(BodyOfPage(page), 300, false).ExtractIndexedComponents(components, noise, image);
    // The expert works on the image produced together with these components, because the regions
    // are built from its runs.
    CMatrixExpert expert(*image, 300);
    expert.FindSuspiciousComponents(components, suspicious);
    ASSERT_EQ(Count(suspicious), 1);
    EXPECT_EQ(Count(components), 1);
    CImageObjectList objects;
    expert.BuildRegions(suspicious, objects);
    ASSERT_EQ(objects.NumberOfChildren(), 1);
    const CImageObject* ring = objects.First();
    EXPECT_EQ(ring->Kind(), IOK_NonRectangularSimple);
    EXPECT_EQ(ring->Rect(), CRectangularArea(100, 100, 220, 400));
    // The area is the outer box less the hole, 36000 - 31104 = 4896, which shows that the region
    // is the ring itself and not its rectangle.
    EXPECT_EQ(ring->GetArea(), 120 * 300 - 108 * 288);
}

namespace {

// A page object of fixed class qualities.
class CZoneTestObject : public CWordImageObject {
public:
    // Both qualities default to the minimum, so the objects made by Dust and Letters differ only
    // in their size.
    explicit CZoneTestObject(const CRectangularArea& rect, CQuality text = CQuality::Minimum,
                             CQuality marked = CQuality::Minimum)
        : CWordImageObject(IOK_Simple), text(text), marked(marked) {
        SetRect(rect);
    }
    // These overrides return the stored numbers in place of a computed class, which makes the
    // qualities in the tables exact inputs.
    CQuality GetLetterQuality() const override { return text; }
    CQuality GetBit15Quality() const override { return marked; }
    // The flag is ignored; a copy carries the rectangle and both qualities.
    CImageObject* Clone(bool) const override { return new CZoneTestObject(Rect(), text, marked); }
    // The other object is freed after its extent is taken over, so the caller must not use it
    // again.
    void AbsorbAndDelete(CImageObject* other) override {
        UniteWith(*other);
        delete other;
    }

private:
    CQuality text;
    CQuality marked;
};

// Dots 2 x 2 pixels every 6 pixels over the rectangle: dot-matrix print.
void Dust(CExtractedImageObjects& objects, const CRectangularArea& r) {
    // Only whole dots are placed. A cell of 72 pixels gets 12 x 12 dots of 4 pixels, 576 of its
    // 5184 pixels, well above the share of 1/75 below which a cell is not judged.
    for (int y = r.top; y + 2 <= r.bottom; y += 6) {
        for (int x = r.left; x + 2 <= r.right; x += 6) {
            objects.Objects().AddLast(new CZoneTestObject(CRectangularArea(x, y, x + 2, y + 2)));
        }
    }
}

// Letters 40 pixels (10 points) tall over the rectangle.
void Letters(CExtractedImageObjects& objects, const CRectangularArea& r) {
    for (int y = r.top; y + 40 <= r.bottom; y += 50) {
        for (int x = r.left; x + 20 <= r.right; x += 26) {
            objects.Objects().AddLast(new CZoneTestObject(CRectangularArea(x, y, x + 20, y + 40)));
        }
    }
}

} // namespace

TEST(MatrixExpert, MatrixZonesAreCellsOfDustCoveringASquareInch) {
    struct Case {
        const char* name;
        int resolution;
        CRectangularArea dust;
        CRectangularArea letters;
        CRectangularArea tall;
        int expectedArea;
    };
    // Cells are 72 pixels square at 300 dpi; a square inch is 90000 pixels.
    const CRectangularArea field(72, 72, 432, 432);
    const CRectangularArea none;
    // The field has 129600 pixels, or 1.44 square inches, while 288 x 288 gives 82944 and misses
    // the 90000 needed. The tall object spans y 80 to 160 and so meets the cells at 72..144 and
    // 144..216, which costs two cells. At 4 dpi a cell would be 72 * 4 / 300 = 0.96 pixel, less
    // than one.
    const Case cases[] = {
            {"1.44 square inches of dust", 300, field, none, none, 360 * 360},
            {"0.92 square inch of dust is too small", 300, CRectangularArea(72, 72, 360, 360), none, none, 0},
            {"letters are no matrix print", 300, none, field, none, 0},
            {"a cell met by a tall object is no matrix print", 300, field, none, CRectangularArea(80, 80, 120, 160),
             360 * 360 - 72 * 72 * 2},
            {"no cells below 5 dpi", 4, field, none, none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CExtractedImageObjects objects;
        objects.SetExtractionResolution(c.resolution);
        objects.SetPageRect(CRectangularArea(0, 0, 1000, 1000));
        // An empty rectangle in the table means that this kind of object is not placed.
        if (!c.dust.IsEmpty()) {
            Dust(objects, c.dust);
        }
        if (!c.letters.IsEmpty()) {
            Letters(objects, c.letters);
        }
        if (!c.tall.IsEmpty()) {
            objects.Objects().AddLast(new CZoneTestObject(c.tall));
        }
        const CIndexedRLEImage empty(1, 1);
        CMatrixExpert expert(empty, c.resolution);
        expert.FindMatrixZones(Rgn::CRegion(OxObj::CRect(0, 0, 1000, 1000)), objects);
        EXPECT_EQ(expert.MatrixRegion().Area(), c.expectedArea);
        if (!c.tall.IsEmpty()) {
            // The point lies in the first of the two lost cells, so the check ties the missing
            // area to the place of the tall object.
            EXPECT_FALSE(expert.MatrixRegion().ContainsPoint(100, 100));
        }
    }
}

TEST(MatrixExpert, CellClasses) {
    const CIndexedRLEImage empty(1, 1);
    const CMatrixExpert expert(empty, 300);
    const CRectangularArea cell(0, 0, 72, 72);
    // The arrays only refer to the objects; the owner list holds them until the test ends.
    OxObj::CArray<CImageObject*> possible, sure;
    CImageObjectList owner;
    // A single dot covers less than 1/75 of the cell: too little to judge.
    CImageObject* dot = new CZoneTestObject(CRectangularArea(10, 10, 12, 12));
    owner.AddLast(dot);
    possible.Add(dot);
    // The dot has 4 pixels, while 1/75 of the cell of 5184 is about 69.
    EXPECT_EQ(expert.ClassifyZone(cell, possible, sure), 3);
    // A tall object decides at once.
    CImageObject* tall = new CZoneTestObject(CRectangularArea(0, 0, 30, 70));
    owner.AddLast(tall);
    sure.Add(tall);
    // The dot is still in the first array, so the change from 3 to 0 comes from the tall object
    // alone.
    EXPECT_EQ(expert.ClassifyZone(cell, possible, sure), 0);
}

TEST(MatrixExpert, ObjectQualityFavoursLettersBelowTwentyPoints) {
    struct Case {
        const char* name;
        int height;
        int text;
        int marked;
        int expected;
    };
    // 16 points are 66 pixels at 300 dpi, 20 points 83.
    const Case cases[] = {
            {"a letter: text quality up to 768", 40, 1024, 0, 768},
            {"a marked object of fair text quality", 40, 600, 1024, 307},
            {"a marked object of good text quality", 40, 900, 1024, 512},
            {"a marked object of poor text quality", 40, 400, 1024, 0},
            {"an object of 20 points", 83, 1024, 0, 0},
    };
    // For marked objects the result grows with the text quality, from 0 at 400 through 307 at 600
    // to 512 at 900, and stays below the 768 of an unmarked letter. The limit of 20 points is
    // itself excluded: a height of 83 pixels gives 0 even at full text quality.
    const CIndexedRLEImage empty(1, 1);
    const CMatrixExpert expert(empty, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CZoneTestObject object(CRectangularArea(0, 0, 20, c.height), c.text, c.marked);
        EXPECT_EQ(expert.GetObjectQuality(object), c.expected);
    }
}

TEST(MatrixExpert, LinesOfTextInTheirZonesAreAccepted) {
    struct Case {
        const char* name;
        int text;
        int marked;
        bool setAsideMeets;
        bool accepted;
    };
    const Case cases[] = {
            {"letters", 1024, 0, false, true},
            {"marked objects of poor text quality only", 300, 1024, false, false},
            {"letters met by a set-aside object", 1024, 0, true, false},
    };
    const CIndexedRLEImage empty(1, 1);
    const CMatrixExpert expert(empty, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList owner;
        CLineImageObject* line = CLineImageObject::Create();
        line->SetRect(CRectangularArea(0, 0, 200, 40));
        owner.AddLast(line);
        // Seven letters fit, at x 0 to 156; an eighth at 182 would end beyond the line's right
        // edge.
        for (int x = 0; x + 20 <= 200; x += 26) {
            CImageObject* letter = new CZoneTestObject(CRectangularArea(x, 0, x + 20, 40), c.text, c.marked);
            owner.AddLast(letter);
            // The line's rectangle is set by hand above, and its words are pointers to letters
            // held by the owner list.
            line->Words.Add(letter);
        }
        OxObj::CArray<CImageObject*> setAside;
        if (c.setAsideMeets) {
            // The picture overlaps only the lower right corner of the line, x 150 to 200 and y 20
            // to 40. That is enough to refuse letters of full text quality.
            CImageObject* picture = new CZoneTestObject(CRectangularArea(150, 20, 400, 300));
            owner.AddLast(picture);
            setAside.Add(picture);
        }
        EXPECT_EQ(expert.IsLineAccepted(*line, setAside), c.accepted);
    }
}

TEST(MatrixExpert, LineSetsOfLittleAreaAreNotCompared) {
    const CIndexedRLEImage empty(1, 1);
    const CMatrixExpert expert(empty, 300);
    CExtractedImageObjects first, second;
    first.SetExtractionResolution(300);
    second.SetExtractionResolution(300);
    first.SetPageRect(CRectangularArea(0, 0, 1000, 1000));
    second.SetPageRect(CRectangularArea(0, 0, 1000, 1000));
    // A few dots make no line worth comparing.
    Dust(first, CRectangularArea(100, 100, 120, 120));
    const Rgn::CRegion zone(OxObj::CRect(0, 0, 1000, 1000));
    // The first set has 4 x 4 dots of 4 pixels and the second is empty, so the answer is false
    // without an error.
    EXPECT_FALSE(expert.CompareLineSets(zone, first, second));
    // Both sets must have the same resolution. It is changed only after the valid comparison, so
    // the error can come from nothing but the mismatch of 300 and 150.
    second.SetExtractionResolution(150);
    EXPECT_EQ(InternalErrorSourceOf([&] { expert.CompareLineSets(zone, first, second); }), "MatrixExpert");
}
