/*
 * Checks how two candidate structures of the same table are compared: by total quality, by the
 * sizes of their rows and by their text. RowsAt builds structures that differ just in their row
 * lines, so that a test can isolate one criterion. A positive result favours the first argument, a
 * negative one the second, and zero is a tie.
 */
#include <gtest/gtest.h>

#include "Stages/Tables/TableStructureComparator.h"
#include "Stages/Tables/TableSplitPointMerging.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

OxObj::CArray<int> Values(std::initializer_list<int> list) {
    OxObj::CArray<int> values;
    for (const int v : list) {
        values.Add(v);
    }
    return values;
}

// A finished structure over (0, 0, 400, bottom) with white row lines at the positions.
CTableStructurePtr RowsAt(std::initializer_list<int> positions, int bottom) {
    CImageObjectList objects;
    const CTableBandArray bands;
    CTableStructurePtr structure(new CTableStructure(CRectangularArea(0, 0, 400, bottom), 20,
                                                     TableStructureKind::General, objects, bands, bands, nullptr,
                                                     nullptr, nullptr, nullptr));
    // Default-constructed owners are passed for the four outer lines, so the structure is given
    // inner row lines and no columns.
    CSplitLineOwner none[4];
    CSplitLineArray rows;
    CSplitLineArray columns;
    for (const int y : positions) {
        rows.Add(NewSplitLine(new CSplitPoint(true, CRectangularArea(0, y - 2, 400, y + 2), SPK_White)));
    }
    structure->SetSplitLines(none[0], none[1], none[2], none[3], rows, columns);
    // Finish comes after SetSplitLines, and the quality is assigned last, giving the structures
    // equal quality until a test changes it.
    structure->Finish();
    structure->TotalQuality = 512;
    return structure;
}

} // namespace

// The values are given in sorted order. In {10, 10, 10, 30} the lone 30 stays outside the range
// 10..10; three scattered values, or none, have no dominant range, and then low and high are not
// looked at.
TEST(TableStructureComparator, DominantRangeOfSortedValues) {
    struct Case {
        OxObj::CArray<int> values;
        bool found;
        int low;
        int high;
    } cases[] = {{Values({10, 11, 12, 13}), true, 10, 13},
                 {Values({10, 10, 10, 30}), true, 10, 10},
                 {Values({1, 5, 9}), false, 0, 0},
                 {Values({}), false, 0, 0}};
    for (const Case& c : cases) {
        CValueRange range{};
        ASSERT_EQ(FindDominantRange(c.values, range), c.found);
        if (c.found) {
            EXPECT_EQ(range.low, c.low);
            EXPECT_EQ(range.high, c.high);
        }
    }
}

TEST(TableStructureComparator, QualityCriterionAndTies) {
    const CTableStructurePtr a = RowsAt({20, 40}, 60);
    const CTableStructurePtr b = RowsAt({20, 40}, 60);
    a->TotalQuality = 1024;
    b->TotalQuality = 0;
    // The full difference of 1024 weighs 128 here, an eighth of it.
    EXPECT_EQ(CompareByQuality(*a, *b), 128);
    a->TotalQuality = 512;
    b->TotalQuality = 512;
    const CTableStructureComparator comparator;
    EXPECT_EQ(comparator.Compare(*a, *b), 0);
    // A tie makes neither structure better, whichever comes first.
    EXPECT_FALSE(comparator.IsBetter(*a, *b));
    EXPECT_FALSE(comparator.IsBetter(*b, *a));
}

TEST(TableStructureComparator, RowSplitInTwoCostsTheStructureWithTheTallRow) {
    // Rows 20, 20, 40, 20, 20 against the same table with the 40 split into 20 and 20.
    const CTableStructurePtr a = RowsAt({20, 40, 80, 100}, 120);
    const CTableStructurePtr b = RowsAt({20, 40, 60, 80, 100}, 120);
    EXPECT_EQ(CompareByCellsDimension(*a, *b), -2);
    // Swapping the arguments must only flip the sign, or the choice would depend on the order of
    // the candidates.
    EXPECT_EQ(CompareByCellsDimension(*b, *a), 2);
}

// The structure was built over an empty object list, so there is no text to rate and both criteria
// stay neutral at 0.
TEST(TableStructureComparator, TextCriteriaNeedCellsAndTextHeights) {
    const CTableStructurePtr a = RowsAt({20}, 60);
    EXPECT_EQ(RateCellsText(20, *a), 0);
    EXPECT_EQ(CompareByTextDimension(*a, *a), 0);
}
