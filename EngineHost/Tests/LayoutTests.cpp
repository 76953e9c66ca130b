// The page, its layout and the layout blocks.
#include "HostTestSupport.h"

namespace EngineHost::Testing {
namespace {

using OxObj::CArray;
using OxObj::CPtr;
using OxObj::CRect;

// Lets a test write grid line coordinates inline: the values are appended one at a time, so the
// array keeps the order of the braces. SetGrid in the table test takes its two lists this way.
CArray<int> Positions(std::initializer_list<int> values) {
    CArray<int> array;
    for (int value : values) {
        array.Add(value);
    }
    return array;
}

// Blocks are found by pointer identity, so the three CPtr variables must stay alive for the
// comparisons. The list is driven through insertion in the middle, removal from the front, an
// index past the end and a full clear.
TEST(PageLayout, BlockListKeepsOrderAndIndexes) {
    CPtr<IPageLayout> layout = Create<IPageLayout>(u"PageLayout");
    ILABlockList* blocks = layout->GetBlocks();
    CPtr<ILABlock> text = Create<ILABlock>(u"LATextBlock");
    CPtr<ILABlock> picture = Create<ILABlock>(u"LAPictureBlock");
    CPtr<ILABlock> table = Create<ILABlock>(u"LATableBlock");
    blocks->InsertAt(0, text.Get());
    blocks->InsertAt(1, picture.Get());
    // Inserting at an occupied index moves the later blocks up: text, picture becomes text, table,
    // picture, so picture is then found at 2.
    blocks->InsertAt(1, table.Get());
    EXPECT_EQ(blocks->GetCount(), 3);
    EXPECT_EQ(blocks->GetItem(1), table.Get());
    EXPECT_EQ(blocks->IndexOf(picture.Get()), 2);
    EXPECT_EQ(table->GetKind(), LBK_Table);
    blocks->RemoveAt(0);
    EXPECT_EQ(blocks->IndexOf(text.Get()), -1);
    // After the removal two blocks remain, so index 5 lies beyond the end and is refused with an
    // internal error, not clamped to an append.
    EXPECT_TRUE(RaisesInternalError([&] { blocks->InsertAt(5, text.Get()); }));
    blocks->RemoveAll();
    EXPECT_EQ(blocks->GetCount(), 0);
}

TEST(PageLayout, ExtendedInformationSeparatorsAndRuns) {
    CPtr<IPageLayout> layout = Create<IPageLayout>(u"PageLayout");
    CPtr<IExtendedLayoutInfo> info = OxObj::CastObject<IExtendedLayoutInfo>(layout->GetExtendedInfo());
    // A new layout has no stored object and a split position of -1, which tells "not set" apart
    // from a real coordinate such as 0.
    EXPECT_EQ(info->GetStoredObject(), nullptr);
    EXPECT_EQ(info->GetSplitPosition(), -1);
    CPtr<OxObj::IObject> stored = Create<OxObj::IObject>(u"PageAnalysisParams");
    info->SetStoredObject(stored.Get());
    info->SetSplitPosition(1240);
    EXPECT_EQ(info->GetStoredObject(), stored.Get());
    EXPECT_EQ(info->GetSplitPosition(), 1240);
    // Null is a valid argument here: it clears the stored object and raises no error.
    info->SetStoredObject(nullptr);
    EXPECT_EQ(info->GetStoredObject(), nullptr);

    ISeparatorCollection* separators = layout->GetSeparators();
    // Add creates the separator inside the collection and returns its index. The separator is then
    // changed in place through the pointer, which is why reading item 0 again shows the new
    // rectangle.
    const int index = separators->Add();
    ILayoutSeparator* separator = separators->GetItem(index);
    separator->SetOrientation(0);
    separator->SetThickness(3);
    separator->SetDotted(1);
    separator->SetRect(CRect(10, 0, 13, 400));
    EXPECT_EQ(separators->GetItem(0)->GetRect(), CRect(10, 0, 13, 400));
    // Zero thickness raises an internal error, while the 3 set above is accepted.
    EXPECT_TRUE(RaisesInternalError([&] { separator->SetThickness(0); }));
    separators->RemoveAll();
    EXPECT_EQ(separators->GetCount(), 0);

    layout->EndOfRun();
    layout->EndOfRun();
    // Each EndOfRun call adds one to the count, even with nothing done between the two calls.
    EXPECT_EQ(layout->GetRunCount(), 2);
}

// A 3 x 2 page is turned into a 2 x 3 one. Own objects belong to the image they were set for, so
// after the replacement the page must return null for them, and its layout must take the new size.
TEST(AnalysisPage, ReplacingTheImageDropsTheOwnObjects) {
    CPtr<IAnalysisPage> page = CreatePage(DrawDocument(Image::CK_BlackWhite, {"#..", "..."}).Get());
    EXPECT_EQ(page->GetLayout()->GetSize(), OxObj::CSize(3, 2));
    CPtr<IPageObjectSource> objects = Create<IPageObjectSource>(u"PageObjectSource");
    EXPECT_TRUE(objects->IsEmpty());
    objects->GetRasters()->Add(Create<OxObj::IObject>(u"Image.Region").Get());
    EXPECT_FALSE(objects->IsEmpty());
    page->SetOwnObjects(objects.Get());
    EXPECT_EQ(page->GetOwnObjects(), objects.Get());

    CPtr<Image::IImage> turned;
    Services()->RotateImage(turned, page->GetImageDocument()->GetImage(), Image::RC_Turn90);
    // The image is passed in already turned, and the rotation code is recorded beside it. Turning
    // it again here would give a 3 x 2 picture instead of the expected 2 x 3.
    page->ReplaceImage(turned.Get(), Image::RC_Turn90, 0x100);
    EXPECT_EQ(page->GetOwnObjects(), nullptr);
    EXPECT_EQ(page->GetRotationCode(), Image::RC_Turn90);
    EXPECT_EQ(page->GetImageMode(), 0x100u);
    EXPECT_EQ(page->GetLayout()->GetSize(), OxObj::CSize(2, 3));
    // With a quarter turn clockwise the left column, read from the bottom up, becomes the top row:
    // '.' then '#'. The mark therefore moves from the top left to the top right corner.
    EXPECT_EQ(PictureOf(page->GetImageDocument()), (TPicture{".#", "..", ".."}));
}

TEST(TableBlock, GridCellsAndBoundaryLines) {
    CPtr<ILATableBlock> table = Create<ILATableBlock>(u"LATableBlock");
    ITableCellList* cells = table->GetCells();
    ASSERT_EQ(cells->GetCount(), 1);
    // Parameters given to the one cell of a new table reach every cell.
    cells->GetItem(0)->GetRecognizerParams()->ModifyAttributes(0, 0x400000);
    // Three horizontal lines bound two rows and four vertical lines bound three columns. The
    // single cell is stretched over the whole grid, giving (0, 0, 3, 2) in grid units, with right
    // and bottom exclusive.
    table->SetGrid(Positions({100, 150, 200}), Positions({10, 60, 110, 160}));
    EXPECT_EQ(table->GetHorizontalLines()->GetCount(), 3);
    EXPECT_EQ(table->GetVerticalLines()->GetItem(3)->GetPosition(), 160);
    ASSERT_EQ(cells->GetCount(), 1);
    EXPECT_EQ(cells->GetItem(0)->GetGridRect(), CRect(0, 0, 3, 2));

    // The three rectangles tile the 3 x 2 grid without overlap. The cell that covered everything
    // has to give way to them, or the count would be 4, yet its recognizer attributes must carry
    // over to the new cells.
    cells->AddCell(CRect(0, 0, 2, 1));
    cells->AddCell(CRect(2, 0, 3, 2));
    cells->AddCell(CRect(0, 1, 2, 2));
    ASSERT_EQ(cells->GetCount(), 3);
    EXPECT_EQ(cells->FindAt(1, 0)->GetGridRect(), CRect(0, 0, 2, 1));
    EXPECT_EQ(cells->FindAt(2, 1)->GetGridRect(), CRect(2, 0, 3, 2));
    // FindAt takes column, then row. Columns run from 0 to 2, so column 3 yields null and not an
    // error.
    EXPECT_EQ(cells->FindAt(3, 0), nullptr);
    for (int i = 0; i < cells->GetCount(); i++) {
        EXPECT_EQ(cells->GetItem(i)->GetRecognizerParams()->GetAttributes(), 0x400000u);
    }
    // A right edge of 4 exceeds the three columns, and AddCell refuses it.
    EXPECT_TRUE(RaisesInternalError([&] { cells->AddCell(CRect(0, 0, 4, 1)); }));

    ITableBoundaryLine* line = table->GetHorizontalLines()->GetItem(1);
    // The arguments are type, first cell and number of cells: type 3 goes to cells 0 and 1, then
    // type 2 to cell 2. Reading a cell past the end, such as 7, gives 0.
    line->SetCellTypes(3, 0, 2);
    line->SetCellTypes(2, 2, 1);
    EXPECT_EQ(line->GetCellType(1), 3);
    EXPECT_EQ(line->GetCellType(2), 2);
    EXPECT_EQ(line->GetCellType(7), 0);
    table->SetPosition(5, 6);
    EXPECT_EQ(table->GetPosition(), OxObj::CPoint(5, 6));
}

// A cell's inverted flag and rotation are what its recognition reads from the
// cell's block preprocessing parameters.
TEST(TableBlock, CellPropertiesReachTheCellsBlockParameters) {
    CPtr<ILATableBlock> table = Create<ILATableBlock>(u"LATableBlock");
    ITableCell* cell = table->GetCells()->GetItem(0);
    cell->GetProperties()->SetInverted(true);
    cell->GetProperties()->SetRotation(2);
    EXPECT_EQ(cell->GetBlockParams()->GetInversion(), 1);
    EXPECT_EQ(cell->GetBlockParams()->GetRotation(), 2);
    // Resetting matters as much as setting: the block parameters must follow the properties back
    // to 0, not merely pick up the first change.
    cell->GetProperties()->SetInverted(false);
    cell->GetProperties()->SetRotation(0);
    EXPECT_EQ(cell->GetBlockParams()->GetInversion(), 0);
    EXPECT_EQ(cell->GetBlockParams()->GetRotation(), 0);
}

TEST(Blocks, RegionStatusAndParameterCopies) {
    CPtr<ILATextBlock> text = Create<ILATextBlock>(u"LATextBlock");
    EXPECT_TRUE(text->GetRegion()->IsEmpty());
    text->SetRegion(RegionOf({CRect(1, 2, 3, 4)}).Get());
    EXPECT_EQ(text->GetRegion()->GetBoundingRect(), CRect(1, 2, 3, 4));
    text->SetStatus(2);
    EXPECT_EQ(text->GetStatus(), 2);
    // Status 2 is accepted and 3 is refused, so the setter checks its range.
    EXPECT_TRUE(RaisesInternalError([&] { text->SetStatus(3); }));

    CPtr<IRecognizerParams> params = Create<IRecognizerParams>(u"RecognizerParams");
    params->SetTextType(9);
    params->GetLanguages()->Add(7, 1, OxObj::CUnicodeSet(u"abc"));
    // The block hands out its parameters through an interface without CopyFrom, so the copying
    // interface is reached by a cast, and the test stops if the object lacks it.
    auto* copy = dynamic_cast<IParamsCopy*>(text->GetRecognizerParams());
    ASSERT_NE(copy, nullptr);
    copy->CopyFrom(params.Get());
    EXPECT_EQ(text->GetRecognizerParams()->GetTextType(), 9);
    ASSERT_EQ(text->GetRecognizerParams()->GetLanguages()->GetCount(), 1);
    // The copy has a list of its own.
    params->GetLanguages()->Clear();
    EXPECT_EQ(text->GetRecognizerParams()->GetLanguages()->GetCount(), 1);
    EXPECT_TRUE(text->GetRecognizerParams()->GetLanguages()->GetItem(0)->GetAlphabet().Has(u'b'));
    // The source must be of a matching kind; character parameters cannot be copied into recognizer
    // parameters.
    EXPECT_TRUE(RaisesInternalError([&] { copy->CopyFrom(Create<OxObj::IObject>(u"CharParams").Get()); }));

    CPtr<IPageProcessingParams> processing = Create<IPageProcessingParams>(u"PageProcessingParams");
    processing->GetPageFlags()->ModifyAttributes(0, 0x20);
    CPtr<IPageProcessingParams> other = Create<IPageProcessingParams>(u"PageProcessingParams");
    other->CopyFrom(processing.Get());
    EXPECT_EQ(other->GetPageFlags()->GetAttributes(), 0x20u);
    // CopyFrom transfers values into the target's own sub-objects. Sharing the pointer would let a
    // later change to one set of parameters alter the other.
    EXPECT_NE(other->GetPageFlags(), processing->GetPageFlags());
    EXPECT_TRUE(RaisesInternalError([&] { other->SetSubObject(0, Create<OxObj::IObject>(u"CharParams").Get()); }));

    CPtr<IBlockPreprocessingParams> block = Create<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
    block->SetInverted(true);
    block->SetPreparationMode(2);
    EXPECT_EQ(block->GetInversion(), 1);
    EXPECT_EQ(block->GetPreparationMode(), 2);
    // Rotation is a small code, not an angle: the cell test uses 0 and 2, while 4 is out of range.
    EXPECT_TRUE(RaisesInternalError([&] { block->SetRotation(4); }));
}

TEST(Blocks, PicturesAndRasterPictures) {
    CPtr<ILAPictureBlock> block = Create<ILAPictureBlock>(u"LAPictureBlock");
    EXPECT_EQ(block->GetPicture(), nullptr);
    CPtr<ILARasterPicture> raster = Create<ILARasterPicture>(u"LARasterPicture");
    raster->GetRectObject()->SetRect(CRect(4, 4, 20, 30));
    // The block takes a general picture object, so the raster picture is cast first. The rectangle
    // set through its rectangle object then comes back as the bounds of the picture's region.
    block->SetPicture(OxObj::CastObject<IPictureObject>(raster.Get()).Get());
    ASSERT_NE(block->GetPicture(), nullptr);
    EXPECT_EQ(block->GetPicture()->GetRegion()->GetBoundingRect(), CRect(4, 4, 20, 30));
    EXPECT_NE(dynamic_cast<IEnhancementParams*>(raster.Get()), nullptr);
}

TEST(HostText, LinesObjectsAndRanges) {
    CPtr<IHostText> text = Create<IHostText>(u"HostText");
    CPtr<ICharParams> params = Create<ICharParams>(u"CharParams");
    for (const char* line : {"ab", "cd", "ef"}) {
        // A position is a line and an offset in it. Using the line count as the line appends a new
        // one, which is then the last line, at count - 1.
        text->InsertEmptyLine({text->GetLineCount(), 0});
        for (const char* c = line; *c != 0; c++) {
            text->GetLine(text->GetLineCount() - 1)->AddChar(static_cast<WCHAR>(*c), params.Get(), 0);
        }
    }
    EXPECT_EQ(text->GetPlainText(), OxObj::CUnicodeString(u"ab\ncd\nef"));
    // The range excludes its end: 'b', the line break and 'c' go, and the rest of both lines joins
    // into "ad".
    text->RemoveRange({0, 1}, {1, 1});
    EXPECT_EQ(text->GetPlainText(), OxObj::CUnicodeString(u"ad\nef"));
    // An end one past the last line removes the lines themselves, leaving a count of 0 and not one
    // empty line.
    text->RemoveRange({0, 0}, {text->GetLineCount(), 0});
    EXPECT_EQ(text->GetLineCount(), 0);

    text->InsertEmptyLine({0, 0});
    CPtr<OxObj::IObject> picture = Create<OxObj::IObject>(u"LARasterPicture");
    text->InsertObject({0, 0}, picture.Get());
    EXPECT_EQ(text->GetLine(0)->GetObject(0), picture.Get());
    // An object takes up a character position of its own, and the character read there is 0.
    EXPECT_EQ(text->GetLine(0)->GetChar(0), 0);

    CPtr<IHostText> other = Create<IHostText>(u"HostText");
    other->AppendParagraph();
    other->GetLine(0)->AddChar(u'x', params.Get(), 0);
    text->TakeOverText(other.Get());
    EXPECT_EQ(other->GetLineCount(), 0);
    EXPECT_EQ(text->GetLineCount(), 2);
    EXPECT_EQ(text->GetParagraphCount(), 2);
    EXPECT_EQ(text->GetParagraphStart(1), 1);
}

} // namespace
} // namespace EngineHost::Testing
