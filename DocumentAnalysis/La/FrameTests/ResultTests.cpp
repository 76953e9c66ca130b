// The analysis result, found blocks and found tables; the restart signal;
// the operation helpers and the feature-range tables.
#include "Core/Session/AnalyzeTerminateException.h"
#include "Page/Images/Rotation.h"
#include "Page/Results/DocumentAnalysisResult.h"
#include "Core/Types/FeatureRanges.h"
#include "Page/Results/FoundTableBlock.h"
#include "FrameTests/FrameTestSupport.h"
#include "Page/Results/OperationHelpers.h"

namespace {

CRect16 Rect16(int left, int top, int right, int bottom) {
    return CRect16::FromRect(OxObj::CRect(left, top, right, bottom));
}

// Makes a boundary at the given position, used for rows and columns alike. The position is
// narrowed to 16 bits, so it must fit that range.
OxObj::CPtr<CSplitPoint> Split(int position) {
    OxObj::CPtr<CSplitPoint> point(new CSplitPoint(true, CRectangularArea(0, position, 10, position + 1), 0));
    point->Position = static_cast<std::int16_t>(position);
    return point;
}

// A 0..300 x 0..200 table with column boundaries at 100 and 200 and one row
// boundary at 100: a top row of one wide cell (columns 0-2) and a narrow
// cell, a bottom row of three cells.
struct CTableFixture {
    OxObj::CPtr<CFoundTableBlock> table{new CFoundTableBlock(Rect16(0, 0, 300, 200))};
    // The table and its cells refer to these very objects. A cell is placed by handing over the
    // same split points that were set as borders or separators, so they are kept as members for
    // reuse.
    OxObj::CPtr<CSplitPoint> left = Split(0), top = Split(0), right = Split(300), bottom = Split(200);
    OxObj::CPtr<CSplitPoint> column1 = Split(100), column2 = Split(200), row1 = Split(100);

    // The order matters: borders first, then the interior separators, then the cells that refer to
    // both, and the grid last, when all cells are known. Cells are numbered in the order of
    // adding: 0 and 1 in the top row, 2 to 4 in the bottom row.
    CTableFixture() {
        table->SetBorders(left, top, right, bottom);
        OxObj::CArray<OxObj::CPtr<CSplitPoint>> columns;
        columns.Add(column1);
        columns.Add(column2);
        table->SetVerticalSeparators(columns);
        OxObj::CArray<OxObj::CPtr<CSplitPoint>> rows;
        rows.Add(row1);
        table->SetHorizontalSeparators(rows);
        // This cell runs from the left border to column2 and so passes over column1, which makes
        // it two columns wide. The rectangle argument is the same unit square for every cell; the
        // real place comes from the split points.
        table->AddCellBySeparators(Rect16(0, 0, 1, 1), left, top, column2, row1);
        table->AddCellBySeparators(Rect16(0, 0, 1, 1), column2, top, right, row1);
        table->AddCellBySeparators(Rect16(0, 0, 1, 1), left, row1, column1, bottom);
        table->AddCellBySeparators(Rect16(0, 0, 1, 1), column1, row1, column2, bottom);
        table->AddCellBySeparators(Rect16(0, 0, 1, 1), column2, row1, right, bottom);
        table->BuildGrid();
    }
};

} // namespace

TEST(DocumentAnalysisResult, NewResultIsEmptyAndBlocksAreShared) {
    OxObj::CPtr<CDocumentAnalysisResult> result(new CDocumentAnalysisResult);
    EXPECT_EQ(result->GetBlockCount(), 0);
    // -1 marks a split position that has not been set.
    EXPECT_EQ(result->PageSplitPosition, -1);
    EXPECT_EQ(result->ProposedPageSplitPosition, -1);
    EXPECT_TRUE(result->EffectiveRect.IsZero());
    EXPECT_TRUE(result->SecondRect.IsZero());
    EXPECT_FALSE(HasTextOrTableBlock(*result));

    result->AddBlock(new CFoundPictureBlock(Rgn::CRegion(OxObj::CRect(0, 0, 10, 10))));
    result->AddBlock(new CFoundBarcodeBlock(Rect16(20, 0, 30, 5)));
    // Pictures and barcodes do not count as text or table, so the answer stays false with two
    // blocks present.
    EXPECT_FALSE(HasTextOrTableBlock(*result));
    OxObj::CPtr<CDocumentAnalysisResult> copy(new CDocumentAnalysisResult);
    copy->AddBlock(new CFoundTextBlock(Rgn::CRegion(OxObj::CRect(0, 20, 50, 30)), 0, false, false));
    // Copying appends: the text block already in the target stays at index 0 and the two copied
    // blocks follow in their source order, three in all.
    CDocumentAnalysisResult::CopyBlocksTo(*result, *copy);
    ASSERT_EQ(copy->GetBlockCount(), 3);
    // The pointers are equal, so both results share one block object, and a change made through
    // one is seen through the other.
    EXPECT_EQ(copy->GetBlock(1), result->GetBlock(0));
    EXPECT_TRUE(HasTextOrTableBlock(*copy));
    EXPECT_EQ(copy->GetBlock(2)->GetRect().Right, 30);
}

// A block must cover something: a rectangle of zero width, from 5 to 5, and an empty region are
// both refused by the constructor.
TEST(FoundBlock, EmptyRegionsAndEdgesOfOtherTypesAreInternalErrors) {
    EXPECT_EQ(InternalErrorSourceOf([] { CFoundBarcodeBlock block(Rect16(5, 0, 5, 10)); }), "FoundBlock");
    EXPECT_EQ(InternalErrorSourceOf([] { CFoundPictureBlock block{Rgn::CRegion()}; }), "FoundBlock");
    // Type 6 can carry the two horizontal edges, which read as -1 until SetHorizontalRange gives
    // them. Type 0 cannot, and the setter raises an error for it.
    CFoundTextBlock band(Rgn::CRegion(OxObj::CRect(0, 0, 10, 10)), 6, false, false);
    EXPECT_EQ(band.GetTitleRightEdge(), -1);
    EXPECT_EQ(band.GetNumberLeftEdge(), -1);
    band.SetHorizontalRange(8, 9);
    EXPECT_EQ(band.GetNumberLeftEdge(), 9);
    CFoundTextBlock body(Rgn::CRegion(OxObj::CRect(0, 0, 10, 10)), 0, false, false);
    EXPECT_EQ(InternalErrorSourceOf([&] { body.SetHorizontalRange(1, 2); }), "FoundTextBlock");
    // A new block has no quality yet, which is a different state from a quality of zero.
    EXPECT_FALSE(body.GetQuality().IsSet());
}

// Neighbours come in a fixed order, those below or above before those at the side, and the checks
// by index depend on it.
TEST(FoundTableBlock, NeighboursFollowTheGrid) {
    CTableFixture fixture;
    CFoundTableBlock& table = *fixture.table;
    OxObj::CArray<CFoundTableCell*> neighbours;
    // The wide top cell: the two bottom cells under its columns, and the narrow cell on its right.
    table.GetCellNeighbours(*table.GetCell(0), neighbours);
    ASSERT_EQ(neighbours.Size(), 3);
    EXPECT_EQ(neighbours[0], table.GetCell(2));
    EXPECT_EQ(neighbours[1], table.GetCell(3));
    EXPECT_EQ(neighbours[2], table.GetCell(1));
    // The bottom-right cell touches only the narrow cell above it.
    neighbours.Empty();
    // The array is emptied first so that the count below belongs to this query alone.
    table.GetCellNeighbours(*table.GetCell(4), neighbours);
    ASSERT_EQ(neighbours.Size(), 2);
    EXPECT_EQ(neighbours[0], table.GetCell(1));
    EXPECT_EQ(neighbours[1], table.GetCell(3));

    // Spans are counted in grid boundaries, not pixels. The boundaries 0 to 3 lie at 0, 100, 200
    // and 300, so the narrow cell from 200 to 300 spans 2 to 3, with Right one past its last
    // column.
    const CCellGridSpan span = table.GetCellGridSpan(*table.GetCell(1));
    EXPECT_EQ(span.Left, 2);
    EXPECT_EQ(span.Right, 3);
    // Cell 3 lies between column1 and column2 and between row1 and the bottom border, which gives
    // (100, 100, 200, 200) and not the unit square it was added with.
    const CRect16 rect = table.GetCellRect(*table.GetCell(3));
    EXPECT_EQ(rect.Left, 100);
    EXPECT_EQ(rect.Top, 100);
    EXPECT_EQ(rect.Right, 200);
    EXPECT_EQ(rect.Bottom, 200);
}

TEST(FoundTableBlock, BadBoundariesAndUnknownCellsAreInternalErrors) {
    OxObj::CPtr<CFoundTableBlock> table(new CFoundTableBlock(Rect16(0, 0, 100, 100)));
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> rows;
    // Position 0 is the table's own top edge. A separator has to lie inside the table, so this one
    // is refused.
    rows.Add(Split(0));
    EXPECT_EQ(InternalErrorSourceOf([&] { table->SetHorizontalSeparators(rows); }), "FoundTableBlock");
    // This split point is neither a border nor a separator of the table, so a cell cannot be
    // placed by it.
    OxObj::CPtr<CSplitPoint> stray = Split(50);
    EXPECT_EQ(
            InternalErrorSourceOf([&] { table->AddCellBySeparators(Rect16(0, 0, 1, 1), stray, stray, stray, stray); }),
            "FoundTableBlock");
    // The cell starts with -1 in its last four arguments. Asking for its inversion in that state
    // is an error, while the orientation can be read once it has been set.
    CFoundTableCell cell(Rect16(0, 0, 1, 1), -1, -1, -1, -1);
    EXPECT_EQ(InternalErrorSourceOf([&] { cell.IsInverted(); }), "FoundTableCell");
    cell.SetOrientation(3);
    EXPECT_EQ(cell.GetOrientation(), 3);
    // Without interior boundaries a cell spans the whole grid and has no neighbours.
    EXPECT_EQ(table->GetCellGridSpan(cell).Right, 1);
    // The grid can be built with no separators and no cells. The queried cell was never added to
    // the table, and the answer is simply an empty list.
    table->BuildGrid();
    OxObj::CArray<CFoundTableCell*> neighbours;
    table->GetCellNeighbours(cell, neighbours);
    EXPECT_EQ(neighbours.Size(), 0);
}

// The values are exact fractions, so they are compared for equality without any tolerance.
TEST(StartupFractions, MarginsAndLimits) {
    EXPECT_EQ(MaxOfRationalLimits(), OxObj::rational(3, 2));
    EXPECT_EQ(GetBlockMargin(0), OxObj::rational(0));
    EXPECT_EQ(GetRegionFormerLimit(0).Points, OxObj::rational(24));
    EXPECT_EQ(GetRegionFormerLimit(1).Multiple, OxObj::rational(1));
}

// Orientations 1 and 2 exchange their codes, while 0 and 3 keep theirs. Anything above 3 is an
// internal error.
TEST(RestartSignal, RotationCodesAndKinds) {
    struct Case {
        int orientation, rotation;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{2, 1}, Case{3, 3}}) {
        EXPECT_EQ(RotationCodeFromOrientation(c.orientation), c.rotation);
    }
    EXPECT_EQ(InternalErrorSourceOf([] { RotationCodeFromOrientation(4); }), "Rotation");
    try {
        // The signal is thrown as a pointer, so whoever catches it must release it with Delete. It
        // steers control and is not a failure: it carries a kind and an orientation, and asking it
        // for an error text is itself an internal error.
        ThrowPageTurned(3);
    } catch (CAnalyzeTerminateException* signal) {
        EXPECT_EQ(signal->GetKind(), CAnalyzeTerminateException::K_PageTurned);
        EXPECT_EQ(signal->GetOrientation(), 3);
        EXPECT_EQ(InternalErrorSourceOf([&] { signal->GetErrorText(); }), "AnalyzeTerminateException");
        signal->Delete();
    }
}

// Halves are rounded away from zero, so 2.5 gives 3 and -2.5 gives -3.
TEST(OperationHelpers, RoundingAndPeaks) {
    EXPECT_EQ(RoundToNearest(2.5), 3);
    EXPECT_EQ(RoundToNearest(-2.5), -3);
    EXPECT_EQ(RoundToNearest(0.0), 0);
    const int values[] = {1, 4, 9, 10, 8, 2, 1};
    // A value that no index can have, so the checks can tell outputs left alone from outputs set
    // to zero.
    int left = -5, peak = -5, right = -5;
    // The range from 3 to 3 is empty: the function returns false and leaves all three outputs as
    // they were.
    EXPECT_FALSE(PeakExtent(values, 3, 3, 1, 2, left, peak, right));
    EXPECT_EQ(left, -5);
    // The peak is 10 at index 3. Its neighbours 9 and 8 belong to it, while 4 on the left and 2 on
    // the right do not, so the extent is 2 to 5 with the right end exclusive.
    ASSERT_TRUE(PeakExtent(values, 0, 7, 1, 2, left, peak, right));
    EXPECT_EQ(peak, 3);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 5);
    EXPECT_EQ(GradientSeparatorMinimumSide(), 7);
}

TEST(OperationHelpers, TableAnalysisParametersNeedTheTableFlagsAlone) {
    // The source and line of the internal error a check raises; "" and 0 for none.
    auto errorOf = [](IPageProcessingParams* params) {
        try {
            CheckTableAnalysisParameters(params);
        } catch (OxObj::CInternalError* error) {
            // The source and line are copied out before Delete, because the error object is gone
            // afterwards.
            const std::pair<std::string, int> raised(error->SourceName().ToUtf8(), error->Line());
            error->Delete();
            return raised;
        }
        return std::pair<std::string, int>("", 0);
    };
    using TRaised = std::pair<std::string, int>;
    // A null argument is checked before any flag is read. All rules report the same source name,
    // so it is the line in the error that tells them apart.
    EXPECT_EQ(errorOf(nullptr), TRaised("DocumentAnalyzerManager", 368));
    struct Case {
        DWORD pageFlags;
        int line;
    };
    // The first failing rule counts: 0x2 set, 0x20 clear, 0x1 set, 0x4 set.
    const Case cases[] = {{0x20, 0}, {0x22, 371}, {0x0, 372}, {0x21, 373}, {0x24, 374}, {0x23, 371}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageFlags);
        OxObj::CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
        // Clears the defaults first, so the object holds exactly the flags of the case.
        params->GetPageFlags()->ModifyAttributes(~0u, c.pageFlags);
        EXPECT_EQ(errorOf(params.Get()), c.line == 0 ? TRaised("", 0) : TRaised("DocumentAnalyzerManager", c.line));
    }
}

TEST(FeatureRanges, BoundsAreInclusiveAndExact) {
    OxObj::rational features[FeatureCount];
    // Tables are numbered from 1, up to and including FeatureRangeTableCount.
    const CFeatureRanges& table1 = GetFeatureRanges(1);
    for (int i = 0; i < FeatureCount; i++) {
        // Every feature sits exactly on its lower bound, so the set is accepted only if the lower
        // bounds are inclusive.
        features[i] = table1.Ranges[i].Low;
    }
    EXPECT_TRUE(IsInFeatureRanges(features, table1));
    // 13/10 still lies in the first table's range and is also the lowest value of the second's, so
    // at this value the two ranges meet.
    features[0] = OxObj::rational(13, 10);
    EXPECT_TRUE(IsInFeatureRanges(features, table1));
    EXPECT_EQ(GetFeatureRanges(2).Ranges[0].Low, OxObj::rational(13, 10));
    // The other features are still in range, so this one value is enough to reject the whole set.
    features[24] = OxObj::rational(27);
    EXPECT_FALSE(IsInFeatureRanges(features, table1));
    // 0/392 behaves as 0.
    EXPECT_EQ(table1.Ranges[9].Low.numerator, 0);
    for (int t = 1; t <= FeatureRangeTableCount; t++) {
        for (const CFeatureRange& range : GetFeatureRanges(t).Ranges) {
            EXPECT_LE(range.Low, range.High) << "table " << t;
        }
    }
}

// The table spans columns 1 to 28. It covers 9 of the 10 columns of the first picture and 8 of the
// 10 of the second; the first is collected and the second is not, so the limit lies between 80 and
// 90 percent.
TEST(DocumentAnalysisResult, CoveredPicturesAreCollected) {
    OxObj::CPtr<IAnalysisPage> page = CreateTestPage();
    IPageLayout* layout = page->GetLayout();
    auto addBlock = [&](const WCHAR* name, const OxObj::CRect& rect) {
        OxObj::CPtr<ILABlock> block = OxObj::CreateObject<ILABlock>(name);
        block->GetRegion()->SetRect(rect);
        // Appends at the end, after the region has been set, so the layout keeps the order of the
        // calls.
        layout->GetBlocks()->InsertAt(layout->GetBlocks()->GetCount(), block);
        return block;
    };
    addBlock(u"LAPictureBlock", OxObj::CRect(0, 0, 10, 10));  // 90 of 100 pixels under the table
    addBlock(u"LAPictureBlock", OxObj::CRect(20, 0, 30, 10)); // 80 of 100 under the table
    addBlock(u"LATableBlock", OxObj::CRect(1, 0, 28, 10));
    OxObj::CArray<OxObj::CRect> rects;
    CollectCoveredPictureRects(layout, rects);
    ASSERT_EQ(rects.Size(), 1);
    EXPECT_EQ(rects[0], OxObj::CRect(0, 0, 10, 10));
}

// A text block of type 7 and a picture do not count as content, while a barcode does. The layout
// is filled step by step so that each answer can be put down to the block just added.
TEST(OperationHelpers, LayoutContentAndBlockKinds) {
    OxObj::CPtr<IAnalysisPage> page = CreateTestPage();
    IPageLayout* layout = page->GetLayout();
    EXPECT_FALSE(LayoutHasContentBlocks(layout));
    OxObj::CPtr<ILATextBlock> onRequest = OxObj::CreateObject<ILATextBlock>(u"LATextBlock");
    onRequest->SetTextType(7);
    layout->GetBlocks()->InsertAt(0, onRequest);
    OxObj::CPtr<ILABlock> picture = OxObj::CreateObject<ILABlock>(u"LAPictureBlock");
    layout->GetBlocks()->InsertAt(1, picture);
    EXPECT_FALSE(LayoutHasContentBlocks(layout));
    EXPECT_TRUE(IsPictureBlock(picture));
    EXPECT_FALSE(IsTextBlock(picture));
    // Two ways to ask for a kind: AsTableBlock answers null for another kind, while
    // CastToLATextBlock raises an internal error, so the cast is for blocks whose kind is already
    // known.
    EXPECT_TRUE(AsTableBlock(picture).IsNull());
    EXPECT_EQ(InternalErrorSourceOf([&] { CastToLATextBlock(picture); }), "Errors");
    layout->GetBlocks()->InsertAt(2, OxObj::CreateObject<ILABlock>(u"LABarcodeBlock"));
    EXPECT_TRUE(LayoutHasContentBlocks(layout));

    OxObj::CPtr<ILABlockArray> pictures = OxObj::CreateObject<ILABlockArray>(u"LABlockArray");
    pictures->Add(picture);
    // The value is written to the status of each picture in the array, here 2.
    SetPictureBlocksValue(pictures, 2);
    EXPECT_EQ(picture->GetStatus(), 2);
}
