/*
 * Checks how rows of runs are joined into connected areas and when the areas reach a processor.
 * Pictures become run-length bodies whose rows enter a CBlackAreaSet either one by one through
 * AddRow, where a test looks at the state between rows, or through the drivers that collect a
 * whole rectangle. The recording processor notes what the drivers hand over and at which row.
 * Rectangles are half open: right and bottom lie one past the last pixel.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/Connectivity/BlackAreas.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/RLEPictures.h"

namespace {

struct CHandedArea {
    CRectangularArea rect;
    int pixelCount;
    // Rows joined at the moment of handing over, or -1 when the processor was given no set.
    int rowsFed;
};

// Records every area it receives with the number of rows the set had joined then.
class CRecordingProcessor : public CConnectedObjectsDestructor {
public:
    explicit CRecordingProcessor(const CBlackAreaSet* set = nullptr) : set(set) {}
    void Process(CBlackAreaList& areas) override {
        for (const CExtractionBlackArea* area = areas.First(); area != nullptr; area = area->Next()) {
            handed.push_back(CHandedArea{area->rect, area->pixelCount, set != nullptr ? set->RowIndex() : -1});
        }
        // The values are copied out before the base class gets the list, so the records do not
        // depend on what it does with the areas.
        CConnectedObjectsDestructor::Process(areas);
    }
    void FinishBand(int bottom) override { bands.push_back(bottom); }

    const CBlackAreaSet* set;
    std::vector<CHandedArea> handed;
    std::vector<int> bands;
};

std::vector<CHandedArea> AreasOf(const TPicture& picture, const CConnectedChecker& checker) {
    // Declared first and therefore destroyed last, after the list and the set; the other tests
    // keep the same order.
    const CBlackAreaPool pool;
    const OxObj::CPtr<CRLEImageBody> body = BodyOf(picture);
    CBlackAreaList output;
    CBlackAreaSet set(output, body->Width(), nullptr, 0, CBlackAreaJoin(checker));
    CRecordingProcessor processor(&set);
    CollectComponentsInRect(set, output, *body, CRectangularArea(0, 0, body->Width(), body->Height()), processor);
    return processor.handed;
}

} // namespace

TEST(ConnectedAreas, TheConnectivityTestsDecideWhichTouchingRunsJoin) {
    const CConnected8Checker eight;
    const CConnected4Checker four;
    const CConnectedSinglePixelChecker single;
    struct CCase {
        const char* name;
        TPicture picture;
        const CConnectedChecker* checker;
        std::vector<CRectangularArea> areas;
    };
    // The diagonal runs 0..1 and 1..2 meet only at a corner, which joins them under 8-connectivity
    // but not under 4. In the thick stroke the last two rows share just one pixel, column 1, and
    // still join, so a one-pixel overlap alone does not part runs; the thin stroke falls apart
    // where the runs themselves are one pixel wide.
    const std::vector<CCase> cases = {
            {"diagonal, 8", {"#.", ".#"}, &eight, {CRectangularArea(0, 0, 2, 2)}},
            {"diagonal, 4", {"#.", ".#"}, &four, {CRectangularArea(0, 0, 1, 1), CRectangularArea(1, 1, 2, 2)}},
            {"thin stroke, single pixel",
             {".#.", ".#.", ".#."},
             &single,
             {CRectangularArea(1, 0, 2, 1), CRectangularArea(1, 1, 2, 2), CRectangularArea(1, 2, 2, 3)}},
            {"thin stroke, 4", {".#.", ".#.", ".#."}, &four, {CRectangularArea(1, 0, 2, 3)}},
            {"thick stroke, single pixel", {"##.", "##.", ".##"}, &single, {CRectangularArea(0, 0, 3, 3)}},
    };
    for (const CCase& c : cases) {
        const std::vector<CHandedArea> areas = AreasOf(c.picture, *c.checker);
        std::vector<CRectangularArea> rects;
        for (const CHandedArea& area : areas) {
            rects.push_back(area.rect);
        }
        // The order of handing over is not under test here, so the rectangles are sorted to match
        // the expected lists.
        std::sort(rects.begin(), rects.end(), CRectangularArea::CompareByPosition(true));
        EXPECT_EQ(rects, c.areas) << c.name;
    }
}

TEST(ConnectedAreas, AUShapeBecomesOneAreaOnTheRowThatJoinsItsArms) {
    const CBlackAreaPool pool;
    const OxObj::CPtr<CRLEImageBody> body = BodyOf({
            "#...#",
            "#...#",
            "#####",
    });
    const CConnected8Checker eight;
    CBlackAreaList output;
    CBlackAreaSet set(output, body->Width(), nullptr, 0, CBlackAreaJoin(eight));
    set.AddRow(body->RowStart(0));
    set.AddRow(body->RowStart(1));
    // Nothing links columns 0 and 4 yet, so each arm is an area of its own with two pixels.
    EXPECT_EQ(set.AreaCount(), 2);
    EXPECT_EQ(output.NumberOfChildren(), 2);
    set.AddRow(body->RowStart(2));
    EXPECT_EQ(set.AreaCount(), 1);
    // The absorbed arm is gone; the root holds both arms and the joining row.
    ASSERT_EQ(output.NumberOfChildren(), 1);
    EXPECT_EQ(output.First()->rect, CRectangularArea(0, 0, 5, 3));
    EXPECT_EQ(output.First()->pixelCount, 4 + 5);
    // A root has no parent; an absorbed area would point to the one that took it in.
    EXPECT_EQ(output.First()->parent, nullptr);
}

TEST(ConnectedAreas, TakeAreasMovesTheOpenAreasOnlyIntoAnEmptyList) {
    const CBlackAreaPool pool;
    const OxObj::CPtr<CRLEImageBody> body = BodyOf({
            "##..#",
            "....#",
    });
    const CConnected8Checker eight;
    CBlackAreaList output;
    CBlackAreaSet set(output, body->Width(), nullptr, 0, CBlackAreaJoin(eight));
    set.AddRow(body->RowStart(0));
    set.AddRow(body->RowStart(1));
    CBlackAreaList open;
    // Row 1 touches only the run at column 4, so that area is still open and moves. The area at
    // columns 0 to 1 closed on row 0 and stays in the output.
    set.TakeAreas(open);
    ASSERT_EQ(open.NumberOfChildren(), 1);
    EXPECT_EQ(open.First()->rect, CRectangularArea(4, 0, 5, 2));
    ASSERT_EQ(output.NumberOfChildren(), 1);
    EXPECT_EQ(output.First()->rect, CRectangularArea(0, 0, 2, 1));
    // The list still holds the area from the first call, so a second call with it must raise the
    // error.
    EXPECT_EQ(InternalErrorSourceOf([&] { set.TakeAreas(open); }), "ConnArea");
}

TEST(ConnectedAreas, TheDriversHandAnAreaOverAtTheFirstFlushAfterItCloses) {
    // A speck on rows 1-2, a bar down to the last row of a 40-row rectangle.
    TPicture picture(40, std::string(8, '.'));
    picture[1][1] = picture[2][1] = '#';
    for (int y = 10; y < 40; y++) {
        picture[y][5] = '#';
    }
    const CBlackAreaPool pool;
    const OxObj::CPtr<CRLEImageBody> body = BodyOf(picture);
    const CConnected8Checker eight;
    CBlackAreaList output;
    CBlackAreaSet set(output, body->Width(), nullptr, 0, CBlackAreaJoin(eight));
    CRecordingProcessor processor(&set);
    CollectComponentsInRect(set, output, *body, CRectangularArea(0, 0, 8, 40), processor);
    // Row 3 already closes the speck, but it is handed over only once row 32 has been joined,
    // which makes 33 rows fed.
    ASSERT_EQ(processor.handed.size(), 2u);
    // The speck at the flush of row 32, the bar at the last row.
    EXPECT_EQ(processor.handed[0].rect, CRectangularArea(1, 1, 2, 3));
    EXPECT_EQ(processor.handed[0].rowsFed, 33);
    EXPECT_EQ(processor.handed[1].rect, CRectangularArea(5, 10, 6, 40));
    EXPECT_EQ(processor.handed[1].pixelCount, 30);
    EXPECT_EQ(processor.handed[1].rowsFed, 40);
}

TEST(ConnectedAreas, BandsEndAtMultiplesOfTheBandHeightAndFinishACellAbove) {
    const CBlackAreaPool pool;
    // The rows are all empty, since only the calls of FinishBand matter here.
    TPicture picture(250, std::string(4, '.'));
    const OxObj::CPtr<CRLEImageBody> body = BodyOf(picture);
    const CConnected8Checker eight;
    {
        CBlackAreaList output;
        CBlackAreaSet set(output, body->Width(), nullptr, 0, CBlackAreaJoin(eight));
        CRecordingProcessor processor;
        CollectComponentsInBands(set, output, *body, CRectangularArea(0, 0, 4, 250), processor, 72, 72);
        // Bands end at 72, 144, 216 and 250.
        EXPECT_EQ(processor.bands, (std::vector<int>{72, 144, 178}));
    }
    {
        // From row 5 the first band runs to row 144.
        CBlackAreaList output;
        CBlackAreaSet set(output, body->Width(), nullptr, 0, CBlackAreaJoin(eight));
        CRecordingProcessor processor;
        CollectComponentsInBands(set, output, *body, CRectangularArea(0, 5, 4, 250), processor, 72, 72);
        // The bands now end at 144, 216 and 250, so the same three bottoms come out although the
        // start differs.
        EXPECT_EQ(processor.bands, (std::vector<int>{72, 144, 178}));
    }
}

TEST(ConnectedAreas, AnExternalBufferKeepsEveryRowUntilItsEntriesAreDropped) {
    const CBlackAreaPool pool;
    const OxObj::CPtr<CRLEImageBody> body = BodyOf({
            "#.#",
            "###",
            "...",
    });
    const CConnected4Checker four;
    CBlackAreaList output;
    // Room for all three rows, since a set with an outside buffer keeps the entries of earlier
    // rows.
    std::vector<CBlackAreaSet::TEntry> buffer(3 * CBlackAreaSet::EntriesForWidth(3));
    CBlackAreaSet set(output, 3, buffer.data(), static_cast<int>(buffer.size()), CBlackAreaJoin(four));
    set.AddRow(body->RowStart(0));
    set.AddRow(body->RowStart(1));
    // Row 1 spans both runs of row 0 and merges their areas, so one of them is now absorbed.
    // ResolveAll must run before the entries are read, so that they lead to the root.
    ASSERT_TRUE(set.HasAbsorbedAreas());
    set.ResolveAll();
    EXPECT_FALSE(set.HasAbsorbedAreas());
    // Row 0's two runs now point to one root.
    EXPECT_EQ(buffer[0].area, buffer[1].area);
    // Two pixels of row 0 and three of row 1.
    EXPECT_EQ(buffer[0].area->pixelCount, 5);
    // Row 0 takes three entries, one more than its two runs, and row 1 takes two. Dropping three
    // therefore leaves row 1, moved to the front of the buffer.
    set.DropLeadingEntries(3);
    EXPECT_EQ(set.StoredEntries(), 2);
    EXPECT_EQ(buffer[0].run.start, 0);
    EXPECT_EQ(buffer[0].run.End(), 3);
    // Only two entries are left, so dropping five must fail.
    EXPECT_EQ(InternalErrorSourceOf([&] { set.DropLeadingEntries(5); }), "ConnArea");

    CBlackAreaList other;
    // Without an outside buffer even a single entry may not be dropped.
    CBlackAreaSet own(other, 3, nullptr, 0, CBlackAreaJoin(four));
    EXPECT_EQ(InternalErrorSourceOf([&] { own.DropLeadingEntries(1); }), "ConnArea");
}

TEST(ConnectedAreas, TheModeEndStopsWhereTheSpeckSizesStop) {
    const CBlackAreaPool pool;
    // Many areas of 1 to 3 pixels, a valley, then a few large ones.
    TPicture picture;
    // Ten of the 30 rows hold one area each of 1, 2 and 3 pixels and twenty hold three single
    // pixels, so size 1 occurs 10 + 60 = 70 times. The empty row after each keeps areas from
    // joining downwards.
    for (int i = 0; i < 30; i++) {
        picture.push_back(std::string(i % 3 == 0 ? "#..##..###" : "#...#...#.") + "..............");
        picture.push_back(std::string(24, '.'));
    }
    picture.push_back(std::string(12, '#') + std::string(12, '.'));
    const OxObj::CPtr<CRLEImageBody> body = BodyOf(picture);
    CSmallConnectedObjectPropertiesCalculator calculator(20, 5, true);
    Collect4ConnectedComponentsInRect(*body, calculator, CRectangularArea(0, 0, body->Width(), body->Height()));
    // Pixel counts 1 (70 areas), 2 (10), 3 (10); the bar of 12 lies beyond an empty
    // valley, which ends the mode where the histogram rises to it; the bar is not small.
    EXPECT_EQ(calculator.AreaHistogram().Value(1), 70);
    EXPECT_EQ(calculator.AreaHistogram().Value(12), 1);
    // Sizes 4 to 11 are empty and 12 is the next one filled, so the largest small size is 12 - 1.
    EXPECT_EQ(calculator.GetMaxArea(), 11);
    // This sums pixels, not areas: 70 x 1, 10 x 2 and 10 x 3, without the 12 of the bar.
    EXPECT_EQ(calculator.smallPixels, 70 + 20 + 30);
}
