// The operations that go beyond the layout, over the real host objects: the
// recognition with synthesis (a scripted search proposes the blocks, a
// scripted recogniser reads them), the analysis with synthesis of one table
// block on a drawn ruled table, the barcodes and check marks of given blocks,
// the barcode extraction with and without locators, and the image operations
// whose stages are not all in the library.
#include <algorithm>

#include <gtest/gtest.h>

// The tests draw small pages, put blocks into their layouts, run one operation of the analyzer
// manager or a stage class, and compare the layout, the block contents and the callback's record
// with what was drawn or scripted. The fixture supplies the analyzer, the callback and the flags
// that each manager is built on, and connects the separator stages beforehand. Recogniser, barcode
// and search scripts are set before the operation that uses them. Where a test checks the final
// layout after synthesis, the manager has already ended. One test without the fixture runs the
// removal of overlapping barcodes on a table of cases.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "Stages/BarCode/BarcodeObjectExtractor.h"
#include "Stages/BarCode/BarcodesRecognizer.h"
#include "Stages/Checkmark/CheckmarksRecognizer.h"
#include "EngineHost/EngineHost.h"
#include "EngineHostTesting/ScriptedSessions.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/ModelSearchDoubles.h"
#include "FrameTests/RecognitionTestPreparer.h"
#include "Frame/Analysis/DocumentAnalyzerManager.h"
#include "RecognitionTestSupport.h"
#include "SymbolModules.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Page/Results/OperationHelpers.h"
#include "Stages/Separators/SeparatorStages.h"
#include "Core/Session/LAStartup.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// The progress callback that also keeps the texts of the messages.
class CMessageCallback : public CRecordingCallback {
public:
    // The base class keeps the code and is called first, so each message adds its code and its
    // text in the same call.
    void OnMessage(int code, const OxObj::CUnicodeString& text, int value) override {
        CRecordingCallback::OnMessage(code, text, value);
        Texts.push_back(text.ToUtf8());
    }
    // Whether a message names the stage as not available.
    bool Names(const std::string& stage) const {
        // The stage name is looked for with its quotation marks, so a stage whose name is only
        // part of a longer quoted name does not match.
        return std::any_of(Texts.begin(), Texts.end(), [&](const std::string& text) {
            return text.find("\"" + stage + "\"") != std::string::npos;
        });
    }
    std::vector<std::string> Texts;
};

// The page is 720 by 300 with two lines of text; tests that need other content draw their own.
CPtr<IAnalysisPage> TextPage() {
    EngineHost::Testing::CTextDrawing text;
    text.Lines = {"Recognised text", "stays on the page"};
    return EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(720, 300, {text}).Get());
}

class BeyondLayoutOperations : public ::testing::Test {
protected:
    // Declared first, so it is built before SetUp connects any stage and destroyed after the other
    // members of the fixture.
    CExtractionStagesKept stages;

    // This runs before every test of the fixture, so both calls are repeated within one process.
    void SetUp() override {
        RegisterGeneralImageObjectClassifiers();
        ConnectSeparatorStages();
    }

    CPtr<CAnalyzerStandIn> analyzer{new CAnalyzerStandIn};
    CMessageCallback callback;
    // The manager gets the address of this variable, so it must outlive the manager; several tests
    // expect it to be still 0 at the end.
    int flags = 0;
};

} // namespace

TEST_F(BeyondLayoutOperations, RecognitionWithSynthesisKeepsTheReadTextInTheLayout) {
    EngineHost::CScriptedSessionsScope scripted;
    CRecognitionTestPreparerScope preparer;
    // Each scripted reading has a page rectangle and its text; the two rectangles lie one below
    // the other, 20 to 70 and 83 to 133, and together give the two lines expected at the end.
    EngineHost::SetRecognizerScript(
            {{CRect(40, 20, 500, 70), u"Recognised text"}, {CRect(40, 83, 500, 133), u"stays on the page"}});
    // Every pass proposes one text block over its whole area.
    CAnalysisStagesScope stages(
            ProposingStages([](const CModelSearchContext& context, CDocumentAnalysisResult& result) {
                // The block takes the region of the pass's own context, so the same lambda serves
                // passes over different areas.
                result.AddBlock(new CFoundTextBlock(context.Region, 0, false, false));
            }));
    CPtr<IAnalysisPage> page = TextPage();
    CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    {
        // The braces end the manager before the layout is read, so the checks see what remains on
        // the page after the call.
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        manager.RecognizeAndSynthesize(page.Get(), params.Get(), synthesis.Get());
    }
    // The synthesis writes the reading into the block; the block is where it lives.
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    // ASSERT leaves the test here, because the lines below take item 0 and would fail on an empty
    // list.
    ASSERT_EQ(blocks->GetCount(), 1);
    ASSERT_TRUE(IsTextBlock(blocks->GetItem(0)));
    EXPECT_EQ(AsTextBlock(blocks->GetItem(0))->GetText()->GetPlainText(),
              OxObj::CUnicodeString(u"Recognised text\nstays on the page"));
    // Only messages with code 0 are counted; a message with another code would not fail this
    // check.
    EXPECT_EQ(std::count(callback.MessageCodes.begin(), callback.MessageCodes.end(), 0), 0);
    EXPECT_EQ(flags, 0);
}

namespace {

// A ruled table of three rows and two columns with a word in every cell,
// and a line of text below it.
struct CRuledTablePage {
    // These are the left and top edges of the outer rules. The rules are 4 pixels thick, so the
    // drawn table reaches to 1304 and 554.
    static constexpr int left = 100, top = 100, right = 1300, bottom = 550;
    CPtr<IAnalysisPage> page;

    CRuledTablePage() {
        const int rows[] = {top, 250, 400, bottom};
        const int columns[] = {left, 700, right};
        const int rule = 4;
        std::vector<CRect> boxes;
        for (int y : rows) {
            // The extra rule width closes the corner: the last vertical rule covers 1300 to 1304,
            // and a horizontal one ending at 1300 would stop short of it.
            boxes.emplace_back(left, y, right + rule, y + rule);
        }
        // Four horizontal and three vertical rules make three rows of two cells.
        for (int x : columns) {
            boxes.emplace_back(x, top, x + rule, bottom + rule);
        }
        std::vector<EngineHost::Testing::CTextDrawing> texts;
        const char* words[3][2] = {{"Name", "Value"}, {"Width", "Twelve"}, {"Height", "Seven"}};
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 2; c++) {
                EngineHost::Testing::CTextDrawing cell;
                cell.Lines = {words[r][c]};
                // The word starts 40 pixels inside its cell so that it stays clear of the rules:
                // "Twelve", row 1 and column 1, is placed at left 740, top 290.
                cell.Left = columns[c] + 40;
                cell.Top = rows[r] + 40;
                texts.push_back(cell);
            }
        }
        EngineHost::Testing::CTextDrawing below;
        below.Lines = {"A line of text under the table"};
        // The table ends at 554, so this line is well clear of it and can have a text block of its
        // own.
        below.Top = 700;
        below.Left = 100;
        texts.push_back(below);
        page = EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(1500, 900, texts, boxes).Get());
    }
};

} // namespace

TEST_F(BeyondLayoutOperations, TableBlockWithSynthesisBecomesTheRuledTableInItsPlace) {
    CRuledTablePage drawn;
    IAnalysisPage* page = drawn.page.Get();
    // The table starts out as a plain text block, 20 pixels wider than the drawing on the left and
    // top and a little more on the other sides; the operation has to turn it into a table block.
    CPtr<ILATextBlock> table = BlockAt<ILATextBlock>(u"LATextBlock", CRect(80, 80, 1330, 580));
    CPtr<ILATextBlock> text = BlockAt<ILATextBlock>(u"LATextBlock", CRect(80, 680, 1330, 780));
    AddToLayout(page, table.Get());
    AddToLayout(page, text.Get());
    CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    {
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        // The last argument is the index of the block to analyse, here the first of the two.
        manager.AnalyzeLayoutWithSynthesis(page, params.Get(), 0);
    }
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    ASSERT_EQ(blocks->GetCount(), 2);
    ASSERT_TRUE(IsTableBlock(blocks->GetItem(0)));
    // The pointers are compared, so the second block must be the very object added before, still
    // at its place.
    EXPECT_EQ(blocks->GetItem(1), static_cast<ILABlock*>(text.Get()));
    ILATableBlock* found = AsTableBlock(blocks->GetItem(0));
    // Three rows of two columns give 6 cells, so no cell was merged or split.
    EXPECT_EQ(found->GetCells()->GetCount(), 6);
    const CRect bounds = blocks->GetItem(0)->GetRegion()->GetBoundingRect();
    // The found edge may differ from the drawn one by up to 12 pixels; the given block's edge at
    // 80 would be 20 away and fail.
    EXPECT_NEAR(bounds.left, CRuledTablePage::left, 12);
    EXPECT_NEAR(bounds.bottom, CRuledTablePage::bottom, 12);
    // The table analysis reports up to 98; the synthesis has the rest.
    const std::vector<int>& positions = callback.Positions;
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 100);
    EXPECT_NE(std::find(positions.begin(), positions.end(), 98), positions.end());
    // The step from 98 goes straight to 100: no report of 99 may come between them.
    EXPECT_EQ(std::find(positions.begin(), positions.end(), 99), positions.end());
    EXPECT_EQ(flags, 0);
}

namespace {

// The check error a call raises; null for none.
template <class TCall>
const OxObj::CError* CheckErrorOf(TCall call) {
    // The exception is caught by pointer, so this function has to release it. Errors of other
    // types pass through to the test framework.
    try {
        call();
    } catch (OxObj::CCheckException* exception) {
        // The address is taken before the exception is deleted. Callers only compare it with the
        // address of a known error object and must not read through it.
        const OxObj::CError* error = &exception->GetError();
        exception->Delete();
        return error;
    }
    return nullptr;
}

} // namespace

TEST_F(BeyondLayoutOperations, TableBlockWithSynthesisRefusesAMissingBlockAndAnAreaWithoutTable) {
    CRuledTablePage drawn;
    IAnalysisPage* page = drawn.page.Get();
    // A block over the text below the table: no ruled structure in it.
    CPtr<ILATextBlock> text = BlockAt<ILATextBlock>(u"LATextBlock", CRect(80, 690, 400, 760));
    AddToLayout(page, text.Get());
    CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    // The layout holds one block, so -1 and 1 are the nearest indexes outside it on either side.
    for (int index : {-1, 1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(InternalErrorSourceOf([&] { manager.AnalyzeLayoutWithSynthesis(page, params.Get(), index); }),
                  "DocumentAnalyzerManager");
    }
    // Index 0 is valid but has no table: this is a check error, told apart by its address, and not
    // an internal error as above.
    EXPECT_EQ(CheckErrorOf([&] { manager.AnalyzeLayoutWithSynthesis(page, params.Get(), 0); }), &ErrCantAnalyzeTable());
    // Nothing was written in the block's place.
    ASSERT_EQ(page->GetLayout()->GetBlocks()->GetCount(), 1);
    // The same text block must still be there after three refused calls.
    EXPECT_EQ(page->GetLayout()->GetBlocks()->GetItem(0), static_cast<ILABlock*>(text.Get()));
    // An area without width or height at the extraction scale is too small.
    CSessionParametersScope scope(manager, BuildSessionParameters(params.Get()));
    CPtr<CImagesAndObjectsStore> store =
            manager.PrepareStoreWithPreprocessingData(page->GetImageDocument(), false, page->GetLayout());
    // The first rectangle has width 0 and height 400, the second width 800 and height 0, so each
    // dimension is tested alone.
    for (const CRect& rect : {CRect(100, 100, 100, 500), CRect(100, 300, 900, 300)}) {
        EXPECT_EQ(CheckErrorOf([&] { manager.AnalyzeTableInRect(CRect16::FromRect(rect), *store); }),
                  &ErrTableTooSmall());
    }
}

TEST_F(BeyondLayoutOperations, GivenBarcodeBlocksAreReadAndWrittenBack) {
    EngineHost::CScriptedSessionsScope scripted;
    CRecognitionTestPreparerScope preparer;
    // The empty script gives the text recogniser nothing to read; the expected text can then come
    // only from the barcode script.
    EngineHost::SetRecognizerScript({});
    EngineHost::CScriptedBarcode reading;
    reading.Text = u"4006381333931";
    // The script counts its values from 0 while the block counts from 1: Values[0] is read back as
    // GetValue(1) and Values[1] as GetValue(2).
    reading.Values[0] = 0x10;
    reading.Values[1] = 0x1;
    EngineHost::SetBarcodeScript({reading});
    CPtr<IAnalysisPage> page = TextPage();
    CPtr<ILABarcodeBlock> barcode = BlockAt<ILABarcodeBlock>(u"LABarcodeBlock", CRect(500, 150, 700, 250));
    // The mask holds the same bit, 0x10, that the scripted reading gives as its first value.
    barcode->GetParameters()->SetTypeMask(0x10);
    CPtr<ILABlock> block = OxObj::CastObject<ILABlock>(barcode.Get());
    AddToLayout(page.Get(), block.Get());
    // The array holds the same block that is in the layout, so the result can be checked on the
    // original object.
    CLABlockArray given;
    given.Add(block);
    CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    {
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        manager.AnalyzeBlocksWithRecognition(page.Get(), synthesis.Get(), given);
    }
    // The checks read the block made at the start: the operation writes into it and does not leave
    // the result in a copy.
    EXPECT_EQ(barcode->GetText()->GetPlainText(), OxObj::CUnicodeString(u"4006381333931"));
    EXPECT_EQ(barcode->GetValue(1), 0x10);
    EXPECT_EQ(barcode->GetValue(2), 0x1);
    EXPECT_EQ(block->GetStatus(), 2);
    // The characters lie in the block, in page coordinates.
    const CRect line = block->GetRegion()->GetBoundingRect();
    EXPECT_GE(line.left, 500);
    EXPECT_LE(line.right, 700);
    EXPECT_FALSE(callback.Names("barcode recognition"));
    EXPECT_EQ(flags, 0);
}

namespace {

// A page with a Code 128 symbol drawn bar by bar at (left, top).
CPtr<IAnalysisPage> BarcodePage(const std::string& value, int left, int top) {
    const int width = 600;
    const int height = 120;
    // One row is enough, since a linear symbol is the same at every height. No margin is added
    // because the white page around the bars gives the quiet zone.
    const ZXing::BitMatrix matrix =
            ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128).setMargin(0).encode(value, width, 1);
    std::vector<CRect> bars;
    for (const BarcodeTesting::CModuleRun& run : BarcodeTesting::ModuleRuns(matrix, 0)) {
        // A run's start and end are counted from the left of the symbol: with left 300, a run from
        // 10 to 14 becomes a bar from 310 to 314, 120 pixels high.
        bars.emplace_back(left + run.Start, top, left + run.End, top + height);
    }
    return EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(1200, 600, {}, bars).Get());
}

} // namespace

TEST_F(BeyondLayoutOperations, TheHostsBarcodeReaderReadsADrawnSymbolThroughTheBridge) {
    CPtr<IAnalysisPage> page = BarcodePage("LA-4120", 300, 200);
    Image::IImageDocument* document = page->GetImageDocument();
    // The block leaves white space around the symbol, which lies between 300 and 900 across and
    // 200 and 320 down.
    CPtr<ILABarcodeBlock> barcode = BlockAt<ILABarcodeBlock>(u"LABarcodeBlock", CRect(260, 170, 950, 350));
    barcode->GetParameters()->SetTypeMask(0x4);
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    const OxObj::CRect whole(0, 0, document->GetWidth(), document->GetHeight());
    CPtr<CImagePreprocessingData> data = manager.BuildPreprocessingData(document, nullptr, whole);
    CPtr<Barcodes::CBarcodeText> text;
    {
        CBarcodesRecognizer recognizer(document, data.Get(), manager.MakeRange(0, 100));
        // A block of another kind is not offered.
        CPtr<ILABlock> other = BlockAt<ILABlock>(u"LATextBlock", CRect(0, 0, 100, 100));
        // The block is refused by a null result, not by an exception, so a caller has to check
        // what it gets back.
        EXPECT_TRUE(recognizer.AddBarcode(other.Get()).IsNull());
        // The returned text is still to be filled: blocks are added first, and Recognize then
        // writes the reading into this same object.
        text = recognizer.AddBarcode(OxObj::CastObject<ILABlock>(barcode.Get()).Get());
        ASSERT_FALSE(text.IsNull());
        recognizer.Recognize();
    }
    // The recogniser is gone by now; the pointer held here keeps the text alive.
    ASSERT_TRUE(text->HasText());
    std::u16string read;
    for (int i = 0; i < text->GetCharCount(); i++) {
        read += text->GetCharCode(i);
    }
    EXPECT_EQ(read, u"LA-4120");
    EXPECT_EQ(text->GetValue(1), 0x4);
    // The text keeps its area; its characters, mapped back to the page, lie
    // on the symbol where it was drawn.
    EXPECT_EQ(text->GetPageRect(), CRect(260, 170, 950, 350));
    const CRect first = text->GetPageRect(0);
    const CRect last = text->GetPageRect(text->GetCharCount() - 1);
    // (The reader leaves the start and stop codes out of the characters.)
    EXPECT_GE(first.left, 300);
    EXPECT_LE(last.right, 900);
    // The symbol is centred in its 600 pixels, so the middle is 300 + 600 / 2 = 600. The 4 pixels
    // allow for rounding and for the codes left out at the ends.
    EXPECT_NEAR((first.left + last.right) / 2, 600, 4);
    EXPECT_GE(first.top, 170);
    EXPECT_LE(first.bottom, 350);
}

TEST_F(BeyondLayoutOperations, CheckMarksAreReadByTheHostAndAWrongIndexIsRefused) {
    // Two boxes: the first ticked (filled inside), the second empty.
    std::vector<CRect> boxes;
    for (int left : {200, 400}) {
        // Four strips of 4 pixels form the outline of an 80 by 80 box: top, bottom, left and
        // right.
        boxes.emplace_back(left, 200, left + 80, 204);
        boxes.emplace_back(left, 276, left + 80, 280);
        boxes.emplace_back(left, 200, left + 4, 280);
        boxes.emplace_back(left + 76, 200, left + 80, 280);
    }
    // A solid square of 40 by 40 in the middle of the first box stands for the tick; it touches
    // none of the sides.
    boxes.emplace_back(220, 220, 260, 260);
    CPtr<IAnalysisPage> page = EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(720, 400, {}, boxes).Get());
    CPtr<ILACheckmarkBlock> ticked = BlockAt<ILACheckmarkBlock>(u"LACheckmarkBlock", CRect(190, 190, 290, 290));
    // The block is 10 pixels larger than the box on every side; the exact box is given separately
    // as the mark's rectangle.
    ticked->SetCheckmarkRect(CRect(200, 200, 280, 280));
    CPtr<ILACheckmarkBlock> empty = BlockAt<ILACheckmarkBlock>(u"LACheckmarkBlock", CRect(390, 190, 490, 290));
    empty->SetCheckmarkRect(CRect(400, 200, 480, 280));
    CLABlockArray given;
    given.Add(OxObj::CastObject<ILABlock>(ticked.Get()));
    given.Add(OxObj::CastObject<ILABlock>(empty.Get()));
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    Image::IImageDocument* document = page->GetImageDocument();
    const OxObj::CRect whole(0, 0, document->GetWidth(), document->GetHeight());
    CPtr<CImagePreprocessingData> data = manager.BuildPreprocessingData(document, nullptr, whole);
    manager.RecognizeCheckmarks(CProgressSlice{0, 100}, document, data.Get(), given);
    // State 1 is the ticked mark and 2 the empty one, so both readings differ from a state left at
    // 0.
    EXPECT_EQ(ticked->GetCheckState(), 1);
    EXPECT_EQ(empty->GetCheckState(), 2);
    EXPECT_EQ(given[0]->GetStatus(), 2);

    // The host's index names one of the marks handed to it, or none.
    CCheckmarksRecognizer recognizer(document, data.Get(), manager.MakeRange(0, 100));
    // With a single block added, 0 is the only index that names a mark; 1 is already one past the
    // end.
    recognizer.AddBlock(given[0].Get());
    EXPECT_TRUE(recognizer.OnCheckmark(0));
    for (int index : {-1, 1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(InternalErrorSourceOf([&] { recognizer.OnCheckmark(index); }), "CheckmarksRecognizer");
    }
}

namespace {

// The stored preprocessing data of the page's layout.
OxObj::IObject* StoredDataOf(IAnalysisPage* page) {
    // The result is null while nothing is stored. The tests compare the pointer before and after a
    // second call to see whether the data was rebuilt.
    return OxObj::CastObject<IExtendedLayoutInfo>(page->GetLayout()->GetExtendedInfo())->GetStoredObject();
}

// A locator that finds the barcodes of the list (page rectangles) and reads
// each as its index.
std::vector<CRect>& LocatedRects() {
    // The list is static because the locator is made by a function without arguments, so its
    // rectangles cannot be handed over at creation.
    static std::vector<CRect> rects;
    return rects;
}

class CListedBarcodeLocator : public IBarcodeExtractor {
public:
    void Extract(CImagesAndObjectsStore& store, CImagePreprocessingData*, IBarcodeParameters*,
                 CBarcodeCandidateArray& output, int) override {
        // What the array held before is dropped, so the output depends on the list alone.
        output.Empty();
        // The candidate's area is in reduced coordinates while its text keeps page coordinates: at
        // a factor of 2, a barcode from 100 to 300 gets an area from 50 to 150. The division drops
        // any remainder.
        const int factor = store.GetReductionFactor();
        for (size_t i = 0; i < LocatedRects().size(); i++) {
            const CRect& rect = LocatedRects()[i];
            CPtr<Barcodes::CBarcodeText> text(new Barcodes::CBarcodeText(rect));
            // Each text is one character that covers the whole barcode, with quality 100. The
            // index is a single digit, so a list should not exceed ten rectangles.
            text->AppendChar({static_cast<WORD>(u'0' + i), 100, rect.left, rect.top, rect.right, rect.bottom, 0});
            output.Add(CBarcodeCandidate{
                    CRectangularArea(rect.left / factor, rect.top / factor, rect.right / factor, rect.bottom / factor),
                    text});
        }
    }
};

std::unique_ptr<IBarcodeExtractor> CreateListedLocator() { return std::make_unique<CListedBarcodeLocator>(); }

class CLocatorsScope {
public:
    // The rectangles are stored before the locator is connected, and the destructor disconnects it
    // before it clears them, so a connected locator does not meet a half-set list.
    explicit CLocatorsScope(std::vector<CRect> rects) {
        LocatedRects() = std::move(rects);
        ConnectBarcodeLocators({&CreateListedLocator});
    }
    ~CLocatorsScope() {
        // The connected locators are shared by the whole process; without this a later test that
        // expects none would find this one.
        ConnectBarcodeLocators({});
        LocatedRects().clear();
    }
};

} // namespace

TEST_F(BeyondLayoutOperations, BarcodeExtractionWithoutLocatorsSaysSoAndKeepsTheLayout) {
    CPtr<IAnalysisPage> page = TextPage();
    CPtr<ILABlock> text = BlockAt<ILABlock>(u"LATextBlock", CRect(20, 10, 700, 150));
    AddToLayout(page.Get(), text.Get());
    CPtr<IBarcodeParameters> params = OxObj::CreateObject<IBarcodeParameters>(u"BarcodeParameters");
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    manager.ExtractBarcodes(page->GetImageDocument(), params.Get(), 1, page->GetLayout());
    // The operation does not fail without a locator; the message is the only sign that the
    // location step did not run.
    EXPECT_TRUE(callback.Names("barcode location"));
    ASSERT_EQ(page->GetLayout()->GetBlocks()->GetCount(), 1);
    EXPECT_EQ(page->GetLayout()->GetBlocks()->GetItem(0), text.Get());
    // The page's data was built once and is reused by the next call.
    OxObj::IObject* stored = StoredDataOf(page.Get());
    // A null here would make the comparison below pass without any data having been kept.
    ASSERT_NE(stored, nullptr);
    manager.ExtractBarcodes(page->GetImageDocument(), params.Get(), 1, page->GetLayout());
    EXPECT_EQ(StoredDataOf(page.Get()), stored);
}

TEST_F(BeyondLayoutOperations, BarcodeExtractionReplacesTheLayoutByTheBarcodesFound) {
    // The scope lasts to the end of the test, because the checks below still read the list of
    // rectangles.
    CLocatorsScope locators({CRect(100, 40, 300, 100), CRect(400, 160, 650, 260)});
    CPtr<IAnalysisPage> page = TextPage();
    // The block covers the first barcode and part of the second, and it must be gone afterwards.
    AddToLayout(page.Get(), BlockAt<ILABlock>(u"LATextBlock", CRect(20, 10, 700, 150)).Get());
    CPtr<IBarcodeParameters> params = OxObj::CreateObject<IBarcodeParameters>(u"BarcodeParameters");
    // The mask given to the operation is expected again on each barcode block it makes.
    params->SetTypeMask(0x4);
    {
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        manager.ExtractBarcodes(page->GetImageDocument(), params.Get(), 0, page->GetLayout());
    }
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    ASSERT_EQ(blocks->GetCount(), 2);
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        CPtr<ILABarcodeBlock> barcode = AsBarcodeBlock(blocks->GetItem(i));
        ASSERT_FALSE(barcode.IsNull());
        // The text is the index in the locator's list, so this also shows that the blocks keep
        // that order.
        EXPECT_EQ(barcode->GetText()->GetPlainText(), OxObj::CUnicodeString(i == 0 ? u"0" : u"1"));
        // The rectangle must come back exact, in page coordinates, although the candidate's area
        // was given at the reduced scale.
        EXPECT_EQ(blocks->GetItem(i)->GetRegion()->GetBoundingRect(), LocatedRects()[i]);
        EXPECT_EQ(barcode->GetParameters()->GetTypeMask(), 0x4u);
    }
    EXPECT_FALSE(callback.Names("barcode location"));
}

TEST(BarcodeObjectExtractor, OverlappingReadingsKeepOne) {
    // A reading of value 0 stands for a value that is not set, and a quality of -1 for a text
    // without characters.
    struct CReading {
        CRect rect;
        int quality; // -1: no characters
        int value1;
        int value2;
    };
    struct Case {
        const char* name;
        std::vector<CReading> readings;
        std::vector<int> kept; // indexes into readings
    };
    const CRect big(0, 0, 100, 100);
    // The small rectangle lies wholly inside the big one, with an area of 6400 against 10000, so
    // the pair overlaps by more than half of the smaller.
    const CRect small(10, 10, 90, 90);
    // Size decides first, then quality may reverse it: 50 wins over a larger reading of 40, but 30
    // does not. In the half-overlap case 5000 of 10000 is shared, exactly half, and both stay.
    // With the same first value 0x10 the smaller goes even at 90 against 40.
    const Case cases[] = {
            {"apart", {{big, 90, 0, 0}, {CRect(200, 0, 300, 100), 90, 0, 0}}, {0, 1}},
            {"half or less overlap", {{CRect(0, 0, 100, 100), 90, 0, 0}, {CRect(50, 0, 150, 100), 90, 0, 0}}, {0, 1}},
            {"smaller goes", {{big, 90, 0, 0}, {small, 90, 0, 0}}, {0}},
            {"equal areas: the later goes", {{big, 90, 0, 0}, {big, 90, 0, 0}}, {0}},
            {"a bad larger reading goes", {{big, 40, 0, 0}, {small, 50, 0, 0}}, {1}},
            {"an unread smaller one wins against a bad larger one", {{big, 40, 0, 0}, {small, -1, 0, 0}}, {1}},
            {"both bad: the smaller goes", {{big, 40, 0, 0}, {small, 30, 0, 0}}, {0}},
            {"same symbology read twice: the smaller goes", {{big, 40, 0x10, 0x2}, {small, 90, 0x10, 0}}, {0}},
            {"an unread one never wins against a good larger one", {{big, 90, 0, 0}, {small, -1, 0, 0}}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBarcodeCandidateArray candidates;
        std::vector<Barcodes::CBarcodeText*> texts;
        for (const CReading& reading : c.readings) {
            CPtr<Barcodes::CBarcodeText> text(new Barcodes::CBarcodeText(reading.rect));
            // Quality -1 adds no character, which makes the text an unread one; quality 0 would
            // still add a character.
            if (reading.quality >= 0) {
                text->AppendChar({u'1', static_cast<int16_t>(reading.quality), reading.rect.left, reading.rect.top,
                                  reading.rect.right, reading.rect.bottom, 0});
            }
            if (reading.value1 != 0) {
                text->SetValue1(reading.value1);
            }
            if (reading.value2 != 0) {
                text->SetValue2(reading.value2);
            }
            // The raw pointers serve only as identities. The text of a removed candidate may
            // already be destroyed, so they must not be dereferenced after the removal.
            texts.push_back(text.Get());
            candidates.Add(CBarcodeCandidate{
                    CRectangularArea(reading.rect.left, reading.rect.top, reading.rect.right, reading.rect.bottom),
                    text});
        }
        RemoveOverlappingBarcodes(candidates);
        std::vector<int> kept;
        for (const CBarcodeCandidate& candidate : candidates) {
            // The position of the pointer in the list gives back the index of the reading, which
            // tells apart even two readings with equal rectangles.
            kept.push_back(
                    static_cast<int>(std::find(texts.begin(), texts.end(), candidate.Text.Get()) - texts.begin()));
        }
        // The lists are compared in order, so the survivors must also keep the sequence in which
        // they were added.
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(BeyondLayoutOperations, ImageOperationsWithoutTheirStagesSayWhichIsMissing) {
    CPtr<IAnalysisPage> page = TextPage();
    Image::IImageDocument* document = page->GetImageDocument();
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    // No picture to enhance: nothing to say, and without a layout nothing is kept.
    manager.PreprocessWithEnhancement(document, nullptr, CLABlockArray());
    EXPECT_TRUE(callback.Texts.empty());
    EXPECT_EQ(StoredDataOf(page.Get()), nullptr);
    // With a layout its data is built once and then reused.
    manager.PreprocessWithEnhancement(document, page->GetLayout(), CLABlockArray());
    OxObj::IObject* stored = StoredDataOf(page.Get());
    // The pointer must not be null, or the comparison after the second call would hold even if
    // nothing were stored.
    ASSERT_NE(stored, nullptr);
    manager.PreprocessWithEnhancement(document, page->GetLayout(), CLABlockArray());
    EXPECT_EQ(StoredDataOf(page.Get()), stored);
    EXPECT_TRUE(callback.Texts.empty());
    // The straightened image: the page is analysed, then straightened.
    callback.Positions.clear();
    CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
    // The call must give an image, and the next check makes sure that no message names the stage
    // as missing.
    EXPECT_FALSE(manager.CreateStraightenedLinesImage(document, params.Get()).IsNull());
    EXPECT_FALSE(callback.Names("straightened lines"));
    // The positions were cleared just before this call, so a 30 found here comes from the
    // straightening operation and not from the preprocessing above.
    EXPECT_NE(std::find(callback.Positions.begin(), callback.Positions.end(), 30), callback.Positions.end());
    EXPECT_EQ(flags, 0);
}
