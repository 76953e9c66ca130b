/*
 * Checks how page objects are told apart as lying inside the unshaded rectangle or out in the
 * shadow around it. The description tests list objects, register them, give them flags and then
 * ask for a side quality in each of three analysis modes, where the minimum means inside and the
 * maximum outside. The expert tests let an expert fill a description from a page and run the modes
 * over it. The remaining tests call the geometry helpers directly with small hand-made rectangles
 * and intervals, so their results can be worked out from the numbers in the test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Shadows/ShadowDescription.h"
#include "Stages/Shadows/ShadowExpert.h"
#include "Stages/Shadows/ShadowTextKernelExtractor.h"
#include "Stages/Shadows/ShadowTools.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// The side quality cases are placed against this rectangle: an object from 460 to 540 across its
// right edge at 500 is exactly half outside.
const CRectangularArea unshaded(100, 100, 500, 500);

std::unique_ptr<CImageObject> Word(const CRectangularArea& rect) {
    auto word = std::make_unique<CSimpleImageObject>();
    word->SetRect(rect);
    return word;
}

std::unique_ptr<CImageObject> WhiteSeparator(const CRectangularArea& rect) {
    auto separator = std::make_unique<CWhiteSeparatorImageObject>();
    separator->SetRect(rect);
    return separator;
}

// A description over a few objects, with the same rectangle stored for every mode.
struct DescriptionFixture {
    // Storing one rectangle for every mode means that any difference between the modes in the
    // results comes from an object's flags and not from its geometry.
    DescriptionFixture() {
        for (CRectangularArea& rect : description.unshadedRects) {
            rect = unshaded;
        }
    }
    // The flags are parked instead of written, because the record that holds them can be looked up
    // once Register() has run. Each call adds one entry to the object list and one to
    // pendingFlags, so the same index in both belongs to the same object. The returned pointer
    // stays good when owned grows, since the vector moves the unique_ptrs and not the objects.
    CImageObject* Registered(const CRectangularArea& rect, std::int32_t flags) {
        owned.push_back(Word(rect));
        description.Objects().Add(owned.back().get());
        pendingFlags.push_back(flags);
        return owned.back().get();
    }
    // Owned by the fixture but kept out of the description's object list and of pendingFlags, so
    // the indices of those two stay in step.
    CImageObject* Unregistered(std::unique_ptr<CImageObject> object) {
        owned.push_back(std::move(object));
        return owned.back().get();
    }
    // Call this once, after the last Registered() and before any side quality is asked for.
    // Registration comes first, as the loop needs a record for each object.
    void Register() {
        description.RegisterObjects();
        for (int i = 0; i < description.Objects().Size(); i++) {
            description.Lookup(description.Objects()[i])->Flags = pendingFlags[i];
        }
    }
    // Declared before the description so that it is destroyed after it: the raw pointers in the
    // object list never outlive their objects.
    std::vector<std::unique_ptr<CImageObject>> owned;
    std::vector<std::int32_t> pendingFlags;
    CShadowDescription description;
};

TEST(ShadowDescription, SideQualitiesByKindAndMode) {
    DescriptionFixture f;
    // Half of this group straddles the right edge, so geometry alone gives 512: 40 of 80 columns
    // for expanded and half, 20 of 40 for removed. Either mode flag overrides that in both later
    // columns of the table, while the base mode still goes by geometry.
    CImageObject* inside = f.Registered({200, 200, 260, 230}, 0);
    CImageObject* kernel = f.Registered({150, 150, 210, 180}, SOF_TextKernel);
    CImageObject* expanded = f.Registered({460, 300, 540, 340}, SOF_InsideKernelExpansion);
    CImageObject* removed = f.Registered({480, 400, 520, 440}, SOF_OutsideNoiseRemoval);
    CImageObject* half = f.Registered({460, 200, 540, 240}, 0);
    CImageObject* far = f.Registered({600, 200, 660, 240}, 0);
    // Wholly within the rectangle, yet expected at the maximum: without a record, a word counts as
    // outside wherever it stands. The white separators below have no record either, but are
    // measured by their geometry.
    CImageObject* unregistered = f.Unregistered(Word({200, 300, 260, 330}));
    CImageObject* whiteInside = f.Unregistered(WhiteSeparator({290, 120, 310, 480}));
    CImageObject* whiteHalf = f.Unregistered(WhiteSeparator({460, 120, 540, 160}));
    CImageObject* whiteOut = f.Unregistered(WhiteSeparator({520, 120, 540, 480}));
    f.Register();
    const int max = CQuality::Maximum;
    const int min = CQuality::Minimum;
    struct Case {
        const char* name;
        const CImageObject* object;
        int base;
        int noiseRemoval;
        int kernelExpansion;
    } cases[] = {
            {"registered, no flag, inside", inside, min, min, min},
            {"text kernel", kernel, min, min, min},
            {"inside the kernel expansion only", expanded, 512, min, min},
            {"outside after noise removal", removed, 512, max, max},
            {"half inside, no flag", half, 512, 512, 512},
            {"apart from the rectangle", far, max, max, max},
            {"never registered", unregistered, max, max, max},
            {"white separator inside", whiteInside, min, min, min},
            {"white separator half inside", whiteHalf, 512, 512, 512},
            {"white separator outside", whiteOut, max, max, max},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.description.GetSideQuality(c.object, SAM_Base), c.base) << c.name;
        EXPECT_EQ(f.description.GetSideQuality(c.object, SAM_NoiseRemoval), c.noiseRemoval) << c.name;
        EXPECT_EQ(f.description.GetSideQuality(c.object, SAM_KernelExpansion), c.kernelExpansion) << c.name;
    }
    // Inside and outside are the two extremes, not complements: at 512, removed is not outside and
    // expanded is not inside in the base mode.
    EXPECT_TRUE(f.description.IsInside(whiteInside, SAM_Base));
    EXPECT_FALSE(f.description.IsInside(unregistered, SAM_NoiseRemoval));
    EXPECT_TRUE(f.description.IsOutside(unregistered, SAM_Base));
    EXPECT_FALSE(f.description.IsOutside(removed, SAM_Base));
    EXPECT_TRUE(f.description.IsOutside(removed, SAM_KernelExpansion));
    EXPECT_FALSE(f.description.IsInside(expanded, SAM_Base));
    EXPECT_TRUE(f.description.IsInside(expanded, SAM_NoiseRemoval));
}

// Neither a rectangle nor a flag has been set here, so nothing vouches for the word and each mode
// answers with the maximum.
TEST(ShadowDescription, BeforeAnyModeEveryUnflaggedObjectIsShadow) {
    CShadowDescription description;
    auto word = Word({200, 200, 260, 230});
    description.Objects().Add(word.get());
    description.RegisterObjects();
    for (int mode : {SAM_Base, SAM_NoiseRemoval, SAM_KernelExpansion}) {
        EXPECT_EQ(description.GetSideQuality(word.get(), mode), CQuality::Maximum);
    }
}

TEST(ShadowDescription, MisuseIsAnInternalError) {
    CShadowDescription description;
    auto word = Word({200, 200, 260, 230});
    auto other = Word({300, 200, 360, 230});
    description.Objects().Add(word.get());
    description.RegisterObjects();
    // Registration is a one-time step; a second call is refused even though the object list has
    // not changed.
    EXPECT_EQ(InternalErrorSourceOf([&] { description.RegisterObjects(); }), "ShadowDescription");
    // Modes run from 0 to 2, so 3 and -1 are the nearest values beyond each end.
    EXPECT_EQ(InternalErrorSourceOf([&] { description.IsInside(word.get(), 3); }), "ShadowDescription");
    EXPECT_EQ(InternalErrorSourceOf([&] { description.IsOutside(word.get(), -1); }), "ShadowDescription");
    EXPECT_EQ(InternalErrorSourceOf([&] { description.GetSideQuality(nullptr, 0); }), "ShadowDescription");
    EXPECT_NE(InternalErrorSourceOf([&] { description.Lookup(other.get()); }), "");
    CShadowObjectInfo info;
    // Sides run from 0 to 3; the 4 that GetSideOfKernel returns for a rectangle within the kernel
    // has no mark to set.
    EXPECT_EQ(InternalErrorSourceOf([&] { CShadowDescription::SetSideMark(info, 4, true); }), "ShadowExpert");
}

// A duplicate in the list is no error: the object remains registered and a single lookup finds its
// record.
TEST(ShadowDescription, AnObjectListedTwiceKeepsItsLastRecord) {
    CShadowDescription description;
    auto word = Word({200, 200, 260, 230});
    description.Objects().Add(word.get());
    description.Objects().Add(word.get());
    description.RegisterObjects();
    EXPECT_TRUE(description.IsRegistered(word.get()));
    EXPECT_EQ(description.Lookup(word.get())->Flags, 0);
}

// A page of objects without text: the expert finds no kernel.
struct ObjectPage {
    // Five words of 60 by 40 pixels stand in one row, 40 pixels apart.
    ObjectPage() {
        objects.SetExtractionResolution(300);
        objects.SetPageRect(CRectangularArea(0, 0, 1000, 1000));
        for (int i = 0; i < 5; i++) {
            auto* word = new CSimpleImageObject();
            word->SetRect(CRectangularArea(100 + 100 * i, 100, 160 + 100 * i, 140));
            objects.Objects().AddLast(word);
        }
    }
    CExtractedImageObjects objects;
    Rgn::CRegion region{OxObj::CRect(0, 0, 1000, 1000)};
};

// Constructing the expert is what fills the description, here with the page's five words. A text
// height of -1 is accepted, and the expert then reports a height of its own.
TEST(ShadowExpert, AModeRunTwiceOrASecondExpertIsAnInternalError) {
    ObjectPage page;
    CShadowDescription description;
    CShadowExpert expert(page.objects, page.region, -1, false, description);
    EXPECT_EQ(description.Objects().Size(), 5);
    EXPECT_EQ(expert.TextHeight(), 41);
    expert.Analyse(SAM_Base);
    // The base mode may be repeated, while each of the other two is refused the second time.
    // Kernel expansion is accepted before noise removal.
    expert.Analyse(SAM_Base);
    expert.Analyse(SAM_KernelExpansion);
    EXPECT_EQ(InternalErrorSourceOf([&] { expert.Analyse(SAM_KernelExpansion); }), "ShadowExpert");
    expert.Analyse(SAM_NoiseRemoval);
    EXPECT_EQ(InternalErrorSourceOf([&] { expert.Analyse(SAM_NoiseRemoval); }), "ShadowExpert");
    EXPECT_EQ(InternalErrorSourceOf([&] { expert.Analyse(3); }), "ShadowExpert");
    // This expert is given a valid height, so what stops it is the description that the first one
    // already filled.
    EXPECT_EQ(InternalErrorSourceOf([&] { CShadowExpert second(page.objects, page.region, 30, false, description); }),
              "ShadowExpert");
    // No text: no kernel, nothing stored.
    EXPECT_TRUE(expert.KernelRect().IsEmpty());
    // All three modes have run by now, and each rectangle still has its default value.
    for (const CRectangularArea& rect : description.unshadedRects) {
        EXPECT_EQ(rect, CRectangularArea());
    }
}

// The sides are 0 left, 1 top, 2 right and 3 bottom, with 4 for a rectangle within the kernel. The
// one at (40, 40) to (60, 60) lies 40 pixels off both the left and the top side, and the tie goes
// to the left.
TEST(ShadowTools, SideOfKernel) {
    const CRectangularArea kernel(100, 100, 200, 200);
    struct Case {
        CRectangularArea rect;
        int side;
    } cases[] = {
            {{10, 150, 40, 160}, 0},   {{150, 10, 160, 40}, 1}, {{260, 150, 280, 160}, 2},
            {{150, 260, 160, 280}, 3}, {{40, 40, 60, 60}, 0},   {{150, 150, 160, 160}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSideOfKernel(c.rect, kernel), c.side) << c.rect.left << "," << c.rect.top;
    }
}

TEST(ShadowTextKernel, IntervalsMergeFilterAndTrim) {
    // Runs of a profile become intervals.
    const std::vector<int> profile = {0, 1, 1, 0, 0, 2, 2, 2, 0};
    // An interval's end is one past its last filled position: the runs cover 1 to 2 and 5 to 7, so
    // the second ends at 8. The height of the profile does not split or weight a run.
    const CKernelIntervals runs = CShadowTextKernelExtractor::ProfileToIntervals(profile);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start, 1);
    EXPECT_EQ(runs[1].end, 8);
    // Columns 40 wide join across a gap of a quarter of the shorter one, not one pixel more.
    for (const auto& [gap, merged] : {std::pair{10, true}, std::pair{11, false}}) {
        CKernelIntervals columns(2);
        columns[0].start = 0;
        columns[0].end = 40;
        columns[1].start = 40 + gap;
        columns[1].end = 80 + gap;
        CShadowTextKernelExtractor::MergeCloseIntervals(columns);
        EXPECT_EQ(columns.size(), merged ? 1u : 2u) << gap;
    }
    // A short first column in the margin goes; a single column never does.
    CKernelIntervals columns(2);
    columns[0] = {5, 40};
    columns[1] = {100, 900};
    CShadowTextKernelExtractor::TrimEdgeIntervals(0, 1000, columns, 12);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].start, 100);
    // The column from 100 to 900 sticks out of the range 200 to 300 on both sides, and still stays
    // because it is the last one left.
    CShadowTextKernelExtractor::TrimEdgeIntervals(200, 300, columns, 12);
    EXPECT_EQ(columns.size(), 1u);
}

TEST(ShadowTextKernel, RangeByQualityAndWeights) {
    CKernelIntervals intervals(4);
    const int qualities[4] = {300, 900, 700, 100};
    for (int i = 0; i < 4; i++) {
        intervals[i].start = 100 * i;
        intervals[i].end = 100 * i + 50;
        intervals[i].blackQuality = qualities[i];
        intervals[i].blackWeight = 10 * (i + 1);
    }
    int start = 0;
    int end = 0;
    // The range spans the intervals of quality 900 and 700, from the start of the second at 100 to
    // the end of the third at 250; 300 and 100 are too low to extend it. The weights inside it are
    // 20 and 30, hence the 50.
    CShadowTextKernelExtractor::GetRangeByQuality(intervals, true, start, end);
    EXPECT_EQ(start, 100);
    EXPECT_EQ(end, 250);
    EXPECT_EQ(CShadowTextKernelExtractor::SumIntervalWeights(intervals, true, start, end), 50);
    // Asked for the other colour, whose qualities were not set, no interval qualifies and the
    // start comes back as -1.
    CShadowTextKernelExtractor::GetRangeByQuality(intervals, false, start, end);
    EXPECT_EQ(start, -1);
}

TEST(ShadowTextKernel, SkewSafeRectangle) {
    CExtractedImageObjects objects;
    objects.SetExtractionResolution(300);
    objects.SetPageRect(CRectangularArea(0, 0, 1000, 2000));
    objects.SetSkewTangent(0.01);
    // 5 pt is 20 pixels; the skew adds 20 across the height and 10 across the width.
    EXPECT_EQ(GetSkewSafeRect(objects), CRectangularArea(40, 30, 960, 1970));
    // An empty page rectangle has no safe part to return and is reported as an internal error.
    objects.SetPageRect(CRectangularArea(0, 0, 0, 0));
    EXPECT_EQ(InternalErrorSourceOf([&] { GetSkewSafeRect(objects); }), "ShadowTextKernelExtractor");
}

} // namespace
