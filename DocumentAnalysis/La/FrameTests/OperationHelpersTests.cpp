// The operation helpers over the text tree, regions, recognised words, the
// preprocessing data and image-object lists.
#include "FrameTestSupport.h"
#include "Core/Objects/ImageObject.h"
#include "Page/Results/LAText.h"
#include "Page/Results/OperationHelpers.h"

namespace {

OxObj::CPtr<IBlockPreprocessingParams> BlockParams() {
    return OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
}

OxObj::CPtr<IRecognizerParams> TextParams() { return OxObj::CreateObject<IRecognizerParams>(u"RecognizerParams"); }

// A table node of the given origin with one cell per mark (true: synthesised).
CLATextTable* TableWithCells(bool found, std::initializer_list<bool> marks) {
    // The caller owns the returned table; the tests below hold it in a unique_ptr so that it is
    // freed even when an expectation fails.
    CLATextTable* table = new CLATextTable;
    if (found) {
        table->SetFoundTable(new CFoundTableBlock(CRect16::FromRect(OxObj::CRect(0, 0, 10, 10))));
    } else {
        table->SetRecognitionHostTable(OxObj::CreateObject<ILATableBlock>(u"LATableBlock"));
    }
    int column = 0;
    for (bool synthesized : marks) {
        // Cells are unit squares laid side by side in one row, so the third mark gets the
        // rectangle (2, 0, 3, 1).
        CLATextTableCell* cell =
                new CLATextTableCell(OxObj::CRect(column, 0, column + 1, 1), BlockParams(), TextParams());
        cell->SetSynthesized(synthesized);
        table->AddLast(cell);
        column++;
    }
    return table;
}

// An anchor that counts its destructions.
class CCountedAnchor : public CAnchorImageObject {
public:
    // The counter is held by reference, so it must outlive every anchor built on it.
    explicit CCountedAnchor(int& destroyed) : destroyed(destroyed) {}
    ~CCountedAnchor() override { destroyed++; }

private:
    int& destroyed;
};

} // namespace

TEST(OperationHelpers, SynthesizedFoundTableNeedsEveryCellMarked) {
    struct Case {
        const char* name;
        bool found;
        // The list only views an array whose lifetime is tied to cases, so a Case must not be
        // copied somewhere that outlives that array.
        std::initializer_list<bool> marks;
        bool expected;
    } cases[] = {
            {"host table, all marked", false, {true, true}, false},
            {"found table, all marked", true, {true, true, true}, true},
            {"found table, one unmarked", true, {true, false, true}, false},
            {"found table, no cells", true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CLATextTable> table(TableWithCells(c.found, c.marks));
        EXPECT_EQ(IsSynthesizedFoundTable(table.get()), c.expected);
    }
    // A child that is not a cell breaks the table's invariant.
    std::unique_ptr<CLATextTable> table(TableWithCells(true, {true}));
    // The one real cell is marked, so an unmarked cell cannot settle the answer as false before
    // the scan reaches the wrong child.
    table->AddLast(new CLATextBlock);
    EXPECT_EQ(InternalErrorSourceOf([&] { IsSynthesizedFoundTable(table.get()); }), "OperationHelpers");
}

// The margin is subtracted from left and top and added to right and bottom: 5 turns (10, 20, 30,
// 40) into (5, 15, 35, 45). With -15, left and top become 25 and 35, while right and bottom would
// fall to 15 and 25 and are raised to 25 and 35.
TEST(OperationHelpers, InflatedBoundingRectKeepsItsOrder) {
    struct Case {
        OxObj::CRect bounds;
        std::int16_t margin;
        CRectangularArea expected;
    } cases[] = {
            {OxObj::CRect(10, 20, 30, 40), 5, CRectangularArea(5, 15, 35, 45)},
            {OxObj::CRect(10, 20, 30, 40), 0, CRectangularArea(10, 20, 30, 40)},
            {OxObj::CRect(10, 20, 30, 40), -4, CRectangularArea(14, 24, 26, 36)},
            // Shrunk past its size: right and bottom stop at the grown left and top.
            {OxObj::CRect(10, 20, 30, 40), -15, CRectangularArea(25, 35, 25, 35)},
            {OxObj::CRect(0, 0, 0, 0), 3, CRectangularArea(-3, -3, 3, 3)},
    };
    for (const Case& c : cases) {
        // The margins all differ, so the number alone identifies a failing case.
        SCOPED_TRACE(c.margin);
        // The all-zero bounds select a default-built region, which pins that an empty region
        // inflates around the origin instead of staying empty.
        const Rgn::CRegion region = c.bounds.IsEmpty() ? Rgn::CRegion() : Rgn::CRegion(c.bounds);
        EXPECT_EQ(InflateRegionBoundingRect(region, c.margin), c.expected);
    }
    // The bounding rectangle of a region of two parts.
    Rgn::CRegion twoParts(OxObj::CRect(0, 0, 4, 4));
    // The parts unite to the bounds (0, 0, 24, 30), which a margin of 2 widens to (-2, -2, 26,
    // 32).
    twoParts.Combine(Rgn::CRegion(OxObj::CRect(20, 10, 24, 30)), Rgn::UniteRuns);
    EXPECT_EQ(InflateRegionBoundingRect(twoParts, 2), CRectangularArea(-2, -2, 26, 32));
}

TEST(OperationHelpers, InflateRegionReplacesTheOutput) {
    const Rgn::CRegion input(OxObj::CRect(10, 10, 20, 20));
    // The output starts with an area far from the input, so a result merged with the old content
    // would fail the comparison.
    Rgn::CRegion output(OxObj::CRect(100, 100, 200, 200));
    EXPECT_EQ(&InflateRegion(2, output, input), &output);
    EXPECT_TRUE(output.IsEqual(Rgn::CRegion(OxObj::CRect(8, 8, 22, 22))));
    EXPECT_TRUE(input.IsEqual(Rgn::CRegion(OxObj::CRect(10, 10, 20, 20))));
    // The second call starts again from the input: 10 + 3 = 13 and 20 - 3 = 17. Shrinking the
    // previous output of 8 to 22 would give 11 to 19 instead.
    InflateRegion(-3, output, input);
    EXPECT_TRUE(output.IsEqual(Rgn::CRegion(OxObj::CRect(13, 13, 17, 17))));
}

TEST(OperationHelpers, BestVariantIsTheFirst) {
    OxObj::CPtr<IRecognizerText> text = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
    OxObj::CPtr<IRecognizedLine> line = text->InsertLine(0);
    OxObj::CPtr<IRecognizedWord> word = line->AddWord();
    // A word without variants has no best one, and asking for it raises an internal error instead
    // of returning null.
    EXPECT_EQ(InternalErrorSourceOf([&] { RecognizedWord::GetBestVariant(word); }), "RecognizerText");
    OxObj::CPtr<IRecognizedVariant> first = word->AddVariant();
    OxObj::CPtr<IRecognizedVariant> second = word->AddVariant();
    EXPECT_EQ(RecognizedWord::GetBestVariant(word), first.Get());
    EXPECT_NE(RecognizedWord::GetBestVariant(word), second.Get());
}

TEST(OperationHelpers, PreprocessingDataCastIsChecked) {
    OxObj::CPtr<CImagePreprocessingData> data(new CImagePreprocessingData);
    // The data goes in through the base interface, so the cast has to recover the concrete type
    // and return the same object.
    OxObj::IObject* object = data.Get();
    EXPECT_EQ(CastToImagePreprocessingData(object).Get(), data.Get());
    OxObj::CPtr<IBlockPreprocessingParams> other = BlockParams();
    // A wrong type and null must both raise an internal error; only its presence is checked, not
    // which source it names.
    EXPECT_FALSE(InternalErrorSourceOf([&] { CastToImagePreprocessingData(other.Get()); }).empty());
    EXPECT_FALSE(InternalErrorSourceOf([] { CastToImagePreprocessingData(nullptr); }).empty());
}

TEST(OperationHelpers, ImageObjectListAtAResolutionOwnsItsObjects) {
    int destroyed = 0;
    {
        // The inner scope ends the list's life before the count is read, while the counter outside
        // it is still alive for the anchors' destructors.
        CImageObjectList list(300);
        EXPECT_EQ(list.GetResolution(), 300);
        EXPECT_TRUE(list.IsEmpty());
        list.AddLast(new CCountedAnchor(destroyed));
        list.AddLast(new CCountedAnchor(destroyed));
    }
    EXPECT_EQ(destroyed, 2);
    // A list built without a resolution reports -1.
    EXPECT_EQ(CImageObjectList().GetResolution(), -1);
}
