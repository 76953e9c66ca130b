// The recogniser bridge end to end: text blocks of a drawn page are cut into
// lines, handed to the host's recognition session in one call and their text
// lands in the text tree line by line; plus the thresholds by text type and
// the bookkeeping of descriptions and recognised lines.
#include <gtest/gtest.h>

#include "EngineHostTesting/ScriptedSessions.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/RecognitionTestPreparer.h"
#include "Lingotab/LanguageIds.h"
#include "Frame/Analysis/RequestRecognition.h"
#include "Stages/Recognition/LibraryStorePreparer.h"
#include "Stages/Recognition/RecognizedObjects.h"
#include "Stages/Recognition/TableRecognizerBlock.h"
#include "Stages/Recognition/TextRecognizer.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Objects/XTextImageObject.h"
#include "Stages/Separators/SeparatorStages.h"
#include "Page/Results/FoundTableBlock.h"
#include "Core/Types/SplitPoint.h"
#include "RecognitionTestSupport.h"
#include "Core/Session/LASession.h"

namespace {

using EngineHost::Testing::DrawTextPage;
using EngineHost::Testing::ParamsOf;
using OxObj::CPtr;
using OxObj::CRect;

// Has no members of its own; the fixture passes it to the CLASession constructor.
class CAnalyzerStandIn : public OxObj::IObject {};

// Gives a new object on each call with nothing set on it, so every block added in these tests runs
// with the default block parameters.
CPtr<IBlockPreprocessingParams> BlockParams() {
    return OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
}

// Copies by pointer and length, so the result does not lean on a terminating zero. The lines of a
// multi-line text come back joined by \n, which is the form the expectations below compare with.
std::u16string TextOf(IRecognizerText* text) {
    const OxObj::CUnicodeString value = text->GetText();
    return std::u16string(value.Ptr(), value.Length());
}

// Two blocks of three and two lines, 42-pixel text at 300 dpi.
CPtr<Image::IImageDocument> TwoBlockPage() {
    // Lines of a drawing follow each other at one and a half times the text size, 63 pixels for
    // 42-pixel text. The first block therefore starts its lines at 20, 83 and 146 and the second
    // at 320 and 383. The scripted rectangles further down repeat these tops, so a change here has
    // to be carried over to them.
    EngineHost::Testing::CTextDrawing first;
    first.Lines = {"Recognition blocks", "reach the session", "in one call"};
    first.Top = 20;
    EngineHost::Testing::CTextDrawing second;
    second.Lines = {"Second block here", "with two lines"};
    second.Top = 320;
    return DrawTextPage(900, 480, {first, second});
}

// The two rectangles enclose the drawn lines of TwoBlockPage with some margin and leave the rows
// from 260 to 310 to neither block. The tests of the cache and of the excluded rectangles rely on
// that gap.
const CRect firstBlock(20, 10, 880, 260);
const CRect secondBlock(20, 310, 880, 470);

// Declaration order matters here: the session is built from the analyzer, so the analyzer has to
// come first, and it is destroyed after the session. Tests that want a stop set StopAtReport on
// the callback before they start a run.
class RecognitionBridgeTest : public ::testing::Test {
protected:
    CPtr<CAnalyzerStandIn> analyzer{new CAnalyzerStandIn};
    CLASession session{analyzer.Get()};
    CRecognitionTestPreparerScope preparer;
    CRecordingCallback callback;

    // Both blocks of TwoBlockPage recognised in one run.
    void RecognizeTwoBlocks(Image::IImageDocument* page, CTextTree& root, int& flags) {
        // Adding a block queues it and Recognize then handles both together. The recogniser is
        // gone when this helper returns, so callers read the outcome from root and flags, which
        // they own. Both blocks share one language parameter object but get separate block
        // parameters.
        CTextRecognizer recognizer(page, nullptr, &flags, Range(), root);
        CPtr<IRecognizerParams> params = ParamsOf({"English"});
        recognizer.AddBlockForRegion(params.Get(), BlockParams().Get(), Rgn::CRegion(firstBlock));
        recognizer.AddBlockForRegion(params.Get(), BlockParams().Get(), Rgn::CRegion(secondBlock));
        recognizer.Recognize();
    }

    // The given layout blocks recognised in one run of the parameter form.
    void RecognizeGivenBlocks(Image::IImageDocument* page, CTextTree& root, std::initializer_list<ILABlock*> given,
                              const OxObj::CArray<CRect>& excluded = OxObj::CArray<CRect>()) {
        // The flags stay local and are dropped, so a test that has to see a stop cannot use this
        // helper. Its callers look at the tree alone.
        int flags = 0;
        CTextRecognizer recognizer(page, nullptr, &flags, Range(), root, nullptr, excluded);
        for (ILABlock* block : given) {
            recognizer.AddGivenBlock(block);
        }
        recognizer.Recognize();
    }

    // The range holds a plain pointer to the fixture's callback, so it must not outlive the
    // fixture. Each call builds a new range, but all of them report to the same callback.
    CProgressRange Range() {
        CProgressRange range;
        range.Callback = &callback;
        range.Silent = false;
        return range;
    }
};

} // namespace

// Each row fixes the type code, the type mask and the languages and lists the thresholds Fill must
// choose for them. P and R are checked at the indexes where these rows differ, not over their
// whole length.
TEST(TextTypeParamsTest, CandidatesMatchByTypeAndLanguage) {
    struct Case {
        const char* name;
        int code;
        DWORD mask;
        std::initializer_list<const char*> languages;
        int p0, p1, p4;
        OxObj::rational r0, r2;
    };
    // The mask has one bit per text type: 0x11 is bits 0 and 4, 0x5 is bits 0 and 2. With code 9
    // the mask decides the outcome: adding type 4 to type 0 moves R[0] from 1/30 to 1/12, adding
    // type 2 moves it to 1/20. Languages count as well: Arabic next to Thai lifts P[0] from 160 to
    // 235 and leaves both ratios alone.
    const Case cases[] = {
            {"plain", 0, 0, {"English"}, 100, 90, 75, OxObj::rational(1, 30), OxObj::rational(1, 2)},
            {"mixed 0 and 4", 9, 0x11, {"English"}, 200, 150, 75, OxObj::rational(1, 12), OxObj::rational(1, 2)},
            {"mixed 0 and 2", 9, 0x5, {"English"}, 100, 90, 75, OxObj::rational(1, 20), OxObj::rational(1, 2)},
            {"Thai", 0, 0, {"Thai"}, 160, 130, 75, OxObj::rational(1, 30), OxObj::rational(1)},
            {"Thai and Arabic", 0, 0, {"Thai", "Arabic"}, 235, 160, 150, OxObj::rational(1, 30), OxObj::rational(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<IRecognizerParams> params = ParamsOf(c.languages);
        params->SetTextType(c.code);
        params->SetTextTypeMask(c.mask);
        CTextTypeParams values;
        // Fill reads the type, the mask and the languages from the parameters, so it has to come
        // after the setters. New objects in each pass keep one case from colouring the next.
        values.Fill(*params);
        EXPECT_EQ(values.P[0], c.p0);
        EXPECT_EQ(values.P[1], c.p1);
        EXPECT_EQ(values.P[4], c.p4);
        EXPECT_EQ(values.R[0], c.r0);
        EXPECT_EQ(values.R[2], c.r2);
    }
}

TEST_F(RecognitionBridgeTest, ScriptedTextLandsInTheTreeLineByLine) {
    // While this scope lives the recognition session answers from the script. It is opened before
    // the script is set and before recognition starts, and the tests without it read the page with
    // Tesseract.
    EngineHost::CScriptedSessionsScope scripted;
    // Script rectangles are in page coordinates. The three with tops 20, 83 and 146 lie in
    // firstBlock (rows 10 to 260) and the two with tops 320 and 383 in secondBlock (rows 310 to
    // 470). That is how one script for the whole page is shared out between the blocks.
    EngineHost::SetRecognizerScript({{CRect(40, 20, 800, 70), u"Recognition blocks"},
                                     {CRect(40, 83, 800, 133), u"reach the session"},
                                     {CRect(40, 146, 800, 196), u"in one call"},
                                     {CRect(40, 320, 800, 370), u"Second block here"},
                                     {CRect(40, 383, 800, 433), u"with two lines"}});
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    CTextTree root;
    int flags = 0;
    RecognizeTwoBlocks(page.Get(), root, flags);
    // The count has to hold before the casts: First and Next are dereferenced without a null
    // check. The static_cast is valid because text blocks are all that was queued, and nodes
    // follow the order in which the blocks were added.
    ASSERT_EQ(root.GetChildCount(), 2);
    auto* first = static_cast<CLATextBlock*>(root.First());
    auto* second = static_cast<CLATextBlock*>(first->Next());
    EXPECT_EQ(TextOf(first->GetRecognizedText()), u"Recognition blocks\nreach the session\nin one call");
    EXPECT_EQ(TextOf(second->GetRecognizedText()), u"Second block here\nwith two lines");
    // One statistics entry is expected per recognised line, so this number must follow the three
    // lines of the text above.
    EXPECT_EQ(first->GetLineStatistics().Size(), 3);
    EXPECT_EQ(flags, 0);
}

TEST_F(RecognitionBridgeTest, ExtractedLinesAreHandedToTheRecogniser) {
    // The block's descriptions: one per drawn line, top to bottom, bodies inside the block.
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    // The store has to be filled before the block is prepared, since the lines are cut from the
    // objects it holds. The store covers firstBlock alone, so the second block's text cannot add
    // descriptions.
    CRecognitionTestPreparer prepare(page.Get());
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(page.Get(), firstBlock));
    prepare.Prepare(Rgn::CRegion(firstBlock), nullptr, *store);
    CPtr<IRecognizerParams> params = ParamsOf({"English"});
    CPtr<IRecognizerText> text = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
    CPtr<CRecognizerBlock> block(new CRecognizerBlock(nullptr, BlockParams().Get(), store, params.Get(), text.Get(),
                                                      OxObj::CArray<int>(), false));
    // No script is set because nothing is recognised here: the block is prepared against the
    // session and its descriptions are read. The scope still has to be open before
    // GetSessionRecognizer is asked for a session.
    EngineHost::CScriptedSessionsScope scripted;
    CPtr<IRecognizerSession> recognizerSession = GetSessionRecognizer();
    block->Prepare(recognizerSession.Get());
    IArray<ITextLineDescription>* lines = block->GetTextLines();
    ASSERT_EQ(lines->GetCount(), 3);
    // Starting from the block's top lets one comparison check two rules: the first line begins
    // inside the block, and each later line begins no higher than the previous one ended.
    int previousBottom = firstBlock.top;
    for (int i = 0; i < 3; i++) {
        ITextLineDescription* line = lines->GetItem(i);
        EXPECT_GE(line->GetTop(), previousBottom);
        EXPECT_LT(line->GetTop(), line->GetBottom());
        EXPECT_LE(line->GetBottom(), firstBlock.bottom);
        previousBottom = line->GetBottom();
    }
    // After Prepare the block must carry a session parameter handle; zero would mean that it has
    // none.
    EXPECT_NE(block->GetSessionParamsHandle(), 0u);
    // The host reads the arrays with an index it chose: outside them the answer is null.
    EXPECT_EQ(lines->GetItem(3), nullptr);
    EXPECT_EQ(lines->GetItem(-1), nullptr);
    // This block has no drop capitals, so even index 0 is outside the array and must give null.
    EXPECT_EQ(block->GetDropCaps()->GetItem(0), nullptr);
}

// Runs without a script, so the text comes from real recognition and may differ in single letters.
// The test therefore fixes the line counts and one word, not the whole text as the scripted test
// does.
TEST_F(RecognitionBridgeTest, TesseractReadsEveryBlockInOneRun) {
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    CTextTree root;
    int flags = 0;
    RecognizeTwoBlocks(page.Get(), root, flags);
    auto* first = static_cast<CLATextBlock*>(root.First());
    auto* second = static_cast<CLATextBlock*>(first->Next());
    EXPECT_EQ(first->GetRecognizedText()->GetLineCount(), 3);
    EXPECT_EQ(second->GetRecognizedText()->GetLineCount(), 2);
    const std::u16string text = TextOf(first->GetRecognizedText());
    // The message narrows each char16_t to a char, which is readable for the plain Latin text of
    // this page but would garble other scripts.
    EXPECT_NE(text.find(u"session"), std::u16string::npos) << std::string(text.begin(), text.end());
    // Bit 0x2 is the one that reports a stop. Other bits are left unchecked.
    EXPECT_EQ(flags & 0x2, 0);
}

TEST_F(RecognitionBridgeTest, CancelledRecognitionStopsAndReportsTheStop) {
    // Has to be set before the run, because the recogniser gets the callback through Range() when
    // the helper constructs it.
    callback.StopAtReport = 1;
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    CTextTree root;
    int flags = 0;
    RecognizeTwoBlocks(page.Get(), root, flags);
    EXPECT_NE(flags & 0x2, 0);
    // A stopped run still leaves a node for the second block, with a text of no lines. A caller
    // therefore has to look at the flag to learn of the stop; the number of nodes does not show
    // it.
    auto* second = static_cast<CLATextBlock*>(root.First()->Next());
    EXPECT_EQ(second->GetRecognizedText()->GetLineCount(), 0);
}

TEST_F(RecognitionBridgeTest, LineDataWalksTheSmallerCount) {
    CPtr<IRecognizerText> text = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
    for (int i = 0; i < 3; i++) {
        // Inserting at the current count appends, so indexes 0 to 2 follow the order of the loop.
        text->InsertLine(text->GetLineCount())->SetHeight(99);
    }
    CIArrayImpl<ITextLineDescription> lines;
    OxObj::CPtr<CTextLineImpl> piece(new CTextLineImpl);
    piece->Top = 10;
    piece->Bottom = 30;
    // The second argument holds the bits to set. Bit 0x2 on a description is the one that must
    // come out as bit 0x1 on the text line; the two types number their attributes differently.
    piece->ModifyAttributes(0, 0x2);
    lines.Add(piece.Get());
    CRecognizerBlock::TransferLineData(text.Get(), lines);
    // The height is derived from the description: bottom 30 minus top 10 gives 20.
    EXPECT_EQ(text->GetLine(0)->GetHeight(), 20);
    EXPECT_EQ(text->GetLine(0)->GetAttributes() & 0x1, 0x1u);
    EXPECT_EQ(text->GetLine(1)->GetHeight(), 99);
    EXPECT_EQ(text->GetLine(2)->GetHeight(), 99);
}

TEST(RecognizerBlockTest, LineStartsFollowTheRemovedDescriptions) {
    CIArrayImpl<ITextLineDescription> lines;
    // Bodies are top and bottom pairs. {20, 20} has no height and {50, 45} is upside down, and
    // both count as empty. The descriptions at indexes 0, 2 and 4 stay.
    const int bodies[][2] = {{0, 10}, {20, 20}, {30, 40}, {50, 45}, {60, 70}};
    for (const auto& body : bodies) {
        OxObj::CPtr<CTextLineImpl> line(new CTextLineImpl);
        line->Top = body[0];
        line->Bottom = body[1];
        lines.Add(line.Get());
    }
    OxObj::CArray<int> starts;
    // There is one start for each description, the two that will be removed included, so the shift
    // is seen at every position.
    for (int start : {0, 1, 2, 3, 4}) {
        starts.Add(start);
    }
    CRecognizerBlock::RemoveEmptyDescriptions(lines, starts);
    ASSERT_EQ(lines.GetCount(), 3);
    EXPECT_EQ(lines.At(1)->GetTop(), 30);
    // A start becomes the number of kept descriptions in front of its old index. Old start 2 has
    // one kept description before it and becomes 1; old start 4 has two, at 0 and 2, and becomes
    // 2. A start that pointed at a removed description thus moves on to the next kept one, as 1
    // and 3 show.
    const int expected[] = {0, 1, 1, 2, 2};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(starts[i], expected[i]) << i;
    }
}

namespace {

// Holds the lines of the first block alone. Tests that need text in the second block copy the
// vector and add to the copy, since it is shared and const.
const std::vector<EngineHost::CScriptedLine> firstBlockScript = {{CRect(40, 20, 800, 70), u"Recognition blocks"},
                                                                 {CRect(40, 83, 800, 133), u"reach the session"},
                                                                 {CRect(40, 146, 800, 196), u"in one call"}};

// The cache over a store of the whole page.
class RecognizedObjectsTest : public RecognitionBridgeTest {
protected:
    // The members build on each other: the store is made over the page and the cache over the
    // store, so their order must stay. The scripted scope comes first and covers everything the
    // tests recognise.
    EngineHost::CScriptedSessionsScope scripted;
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    OxObj::CPtr<CImagesAndObjectsStore> store{new CImagesAndObjectsStore(page.Get(), CRect(0, 0, 900, 480))};
    CRecognizedObjects cache{*store};
    CPtr<IRecognizerParams> params = ParamsOf({"English"});

    // The whole page is prepared, not one block, so that a test can ask the cache for any area of
    // it. The cache starts without entries; each test fills it through its own questions.
    void SetUp() override {
        EngineHost::SetRecognizerScript(firstBlockScript);
        CRecognitionTestPreparer(page.Get()).Prepare(Rgn::CRegion(CRect(0, 0, 900, 480)), nullptr, *store);
    }
    // Both types list their edges as left, top, right, bottom, so the conversion is one to one.
    static CRectangularArea Area(const CRect& r) { return CRectangularArea(r.left, r.top, r.right, r.bottom); }
};

} // namespace

TEST_F(RecognizedObjectsTest, AnObjectInsideAnAnswerIsServedWithoutRecognition) {
    // This first question covers the whole block, so it has to be recognised and is stored as the
    // first entry.
    CPtr<IRecognizerText> whole = cache.GetRecognizedText(Area(firstBlock), params.Get(), nullptr, false);
    EXPECT_EQ(TextOf(whole.Get()), u"Recognition blocks\nreach the session\nin one call");
    ASSERT_EQ(cache.GetEntryCount(), 1);
    // The area lies inside firstBlock and takes in the first line, rows 20 to 70, but ends at 72,
    // before the second line starts at 83. The answer must be cut from the stored text down to
    // that one line.
    CPtr<IRecognizerText> firstLine =
            cache.GetRecognizedText(Area(CRect(30, 15, 810, 72)), params.Get(), nullptr, false);
    // The unchanged count is the evidence that nothing was recognised anew, since a fresh
    // recognition would have added an entry.
    EXPECT_EQ(cache.GetEntryCount(), 1);
    EXPECT_EQ(TextOf(firstLine.Get()), u"Recognition blocks");
    // The stored answer stays whole.
    EXPECT_EQ(TextOf(whole.Get()), u"Recognition blocks\nreach the session\nin one call");
}

TEST_F(RecognizedObjectsTest, AnEmptyAreaIsNotAnsweredFromAnotherEntry) {
    // The text is dropped on purpose; the call is there to put an answer for firstBlock into the
    // cache.
    cache.GetRecognizedText(Area(firstBlock), params.Get(), nullptr, false);
    // Rows 300 to 306 lie in the gap between the blocks, below firstBlock's bottom at 260, and the
    // right edge at 890 passes its 880. The stored rectangle does not hold this area, so it needs
    // an answer of its own.
    CPtr<IRecognizerText> blank =
            cache.GetRecognizedText(Area(CRect(860, 300, 890, 306)), params.Get(), nullptr, false);
    // An answer without lines is stored like any other, which is why the count grows although
    // nothing was read.
    EXPECT_EQ(cache.GetEntryCount(), 2);
    EXPECT_EQ(blank->GetLineCount(), 0);
    // Inside the first answer's rectangle, an area without objects is still served from it.
    cache.GetRecognizedText(Area(CRect(850, 200, 870, 210)), params.Get(), nullptr, false);
    EXPECT_EQ(cache.GetEntryCount(), 2);
}

TEST_F(RecognizedObjectsTest, AStoppedRecognitionIsNotCachedAndTheStopPassesUp) {
    callback.StopAtReport = 0;
    // The cache recognises on its own behalf, so it needs the progress range before the question
    // is asked; without it this callback would not be consulted.
    cache.SetProgressRange(Range());
    int flags = 0;
    cache.GetRecognizedText(Area(firstBlock), params.Get(), nullptr, false, &flags);
    EXPECT_NE(flags & 0x2, 0);
    // Keeping an incomplete text would serve it later to every question inside the same rectangle.
    // After a stop the area must stay unanswered, so that it is recognised again next time.
    EXPECT_EQ(cache.GetEntryCount(), 0);
}

TEST_F(RecognitionBridgeTest, CancelIsAnsweredForBlocksWithoutProgress) {
    // The scripted recogniser gives texts without a rectangle: no progress to
    // report, yet the caller's stop ends the run after the first block.
    EngineHost::CScriptedSessionsScope scripted;
    // The second block gets a scripted line as well. Its empty text at the end can then be
    // explained by the stop and not by a script with nothing to offer.
    std::vector<EngineHost::CScriptedLine> script = firstBlockScript;
    script.push_back({CRect(40, 320, 800, 370), u"Second block here"});
    EngineHost::SetRecognizerScript(script);
    callback.StopAtReport = 1;
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    CTextTree root;
    int flags = 0;
    RecognizeTwoBlocks(page.Get(), root, flags);
    EXPECT_NE(flags & 0x2, 0);
    // The stop takes effect between blocks: the first one keeps all its three lines, and the
    // second has its node but no text.
    EXPECT_EQ(static_cast<CLATextBlock*>(root.First())->GetRecognizedText()->GetLineCount(), 3);
    EXPECT_EQ(static_cast<CLATextBlock*>(root.First()->Next())->GetRecognizedText()->GetLineCount(), 0);
}

namespace {

CRect16 Rect16Of(const CRect& r) { return CRect16::FromRect(r); }

// The rectangle has the same form for column and row boundaries; what places the boundary in the
// table is Position, set separately below.
OxObj::CPtr<CSplitPoint> SplitAt(int position) {
    OxObj::CPtr<CSplitPoint> point(new CSplitPoint(true, CRectangularArea(0, position, 10, position + 1), 0));
    // Position has 16 bits, so a boundary must not exceed 32767. The largest one used here is 880.
    point->Position = static_cast<std::int16_t>(position);
    return point;
}

// A 2 x 2 table over (20, 10)-(880, 300): column boundary 450, row boundary 150.
struct CTwoByTwoTable {
    OxObj::CPtr<CFoundTableBlock> table{new CFoundTableBlock(Rect16Of(CRect(20, 10, 880, 300)))};
    // Each boundary is one object that neighbouring cells share: the column boundary is the right
    // side of the two left cells and the left side of the two right ones. These initialisers run
    // before the constructor body, which relies on them.
    OxObj::CPtr<CSplitPoint> left = SplitAt(20), top = SplitAt(10), right = SplitAt(880), bottom = SplitAt(300);
    OxObj::CPtr<CSplitPoint> column = SplitAt(450), row = SplitAt(150);

    CTwoByTwoTable() {
        // Borders, inner separators and cells are given first and BuildGrid comes last, when
        // everything the grid is made of is in the table.
        table->SetBorders(left, top, right, bottom);
        OxObj::CArray<OxObj::CPtr<CSplitPoint>> columns;
        columns.Add(column);
        table->SetVerticalSeparators(columns);
        OxObj::CArray<OxObj::CPtr<CSplitPoint>> rows;
        rows.Add(row);
        table->SetHorizontalSeparators(rows);
        // All four cells get the same unit rectangle, so the separators are what sets them apart,
        // in the order left, top, right, bottom. This first cell covers (20, 10) to (450, 150).
        table->AddCellBySeparators(Rect16Of(CRect(0, 0, 1, 1)), left, top, column, row);
        table->AddCellBySeparators(Rect16Of(CRect(0, 0, 1, 1)), column, top, right, row);
        table->AddCellBySeparators(Rect16Of(CRect(0, 0, 1, 1)), left, row, column, bottom);
        table->AddCellBySeparators(Rect16Of(CRect(0, 0, 1, 1)), column, row, right, bottom);
        table->BuildGrid();
        for (int i = 0; i < table->GetCellCount(); i++) {
            table->GetCell(i)->SetInverted(false);
            table->GetCell(i)->SetOrientation(0);
        }
    }
};

// The 2 x 2 table's words, drawn with 3-pixel rules on its grid when ruled.
CPtr<Image::IImageDocument> TablePage(bool ruled = false) {
    std::vector<CRect> rules;
    if (ruled) {
        // The last rule starts 3 pixels early, at 297, so that it ends on the table's bottom at
        // 300. The vertical rules do the same at the right side with 877 and 880.
        for (int y : {10, 150, 297}) {
            rules.push_back(CRect(20, y, 880, y + 3));
        }
        for (int x : {20, 450, 877}) {
            rules.push_back(CRect(x, 10, x + 3, 300));
        }
    }
    // Puts one word at the given left and top, the same corner as the word's rectangle in the
    // scripts for this table.
    auto cell = [](const char* text, int left, int top) {
        EngineHost::Testing::CTextDrawing drawing;
        drawing.Lines = {text};
        drawing.Left = left;
        drawing.Top = top;
        return drawing;
    };
    return DrawTextPage(900, 320,
                        {cell("Alpha", 60, 40), cell("Beta", 500, 40), cell("Gamma", 60, 190), cell("Delta", 500, 190)},
                        rules);
}

// The texts of the cells of the tree's only table, in the node's order.
std::vector<std::u16string> CellTexts(CTextTree& root) {
    std::vector<std::u16string> texts;
    // Expects the table to be the first child of the root and its children to be cells: First() is
    // dereferenced unchecked and the cast is not verified. Callers must have a recognised table in
    // the tree.
    for (CLeafTree* cell = root.First()->First(); cell != nullptr; cell = cell->Next()) {
        texts.push_back(TextOf(static_cast<CLATextTableCell*>(cell)->GetRecognizedText()));
    }
    return texts;
}

} // namespace

class TableRecognitionTest : public RecognitionBridgeTest {
protected:
    // The page is drawn without rules, so the grid comes from the found table and not from ink.
    // Page and recogniser are released on return, while the tree stays with the caller.
    void RecognizeTable(CTwoByTwoTable& found, CTextTree& root) {
        CPtr<Image::IImageDocument> page = TablePage();
        int flags = 0;
        CTextRecognizer recognizer(page.Get(), nullptr, &flags, Range(), root);
        recognizer.AddRequestTableBlock(ParamsOf({"English"}).Get(), *found.table);
        recognizer.Recognize();
    }
};

TEST_F(TableRecognitionTest, TableCellsGetTheLinesOfTheirOwnRows) {
    EngineHost::CScriptedSessionsScope scripted;
    // The script goes through the table row by row. The expected order below is by column, so it
    // has to come from the recogniser's grouping and cannot be carried over from the script.
    EngineHost::SetRecognizerScript({{CRect(60, 40, 300, 90), u"Alpha"},
                                     {CRect(500, 40, 800, 90), u"Beta"},
                                     {CRect(60, 190, 300, 240), u"Gamma"},
                                     {CRect(500, 190, 800, 240), u"Delta"}});
    CTwoByTwoTable found;
    CTextTree root;
    RecognizeTable(found, root);
    // Cells in column order: the two cells of a column were one recognition block.
    const std::vector<std::u16string> expected = {u"Alpha", u"Gamma", u"Beta", u"Delta"};
    EXPECT_EQ(CellTexts(root), expected);
}

TEST_F(TableRecognitionTest, TesseractReadsTableCells) {
    CTwoByTwoTable found;
    CTextTree root;
    RecognizeTable(found, root);
    const std::vector<std::u16string> texts = CellTexts(root);
    ASSERT_EQ(texts.size(), 4u);
    const std::u16string words[] = {u"Alpha", u"Gamma", u"Beta", u"Delta"};
    for (int i = 0; i < 4; i++) {
        // Looks for the word inside the cell's text, which tolerates extra characters from real
        // recognition. The order by column must still be exact.
        EXPECT_NE(texts[i].find(words[i]), std::u16string::npos) << i;
    }
}

TEST_F(RecognitionBridgeTest, FoundBlocksOfAResultAreRecognisedInOrder) {
    EngineHost::CScriptedSessionsScope scripted;
    EngineHost::SetRecognizerScript(firstBlockScript);
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    CDocumentAnalysisResult result;
    // The test keeps its own reference so that it can check further down that the node points back
    // to this very object.
    OxObj::CPtr<CFoundTextBlock> text(new CFoundTextBlock(Rgn::CRegion(firstBlock), 0, false, false));
    result.AddBlock(text.Get());
    result.AddBlock(new CFoundPictureBlock(Rgn::CRegion(secondBlock)));
    CTextTree root;
    int flags = 0;
    {
        // The inner scope destroys the recogniser before the checks. What the tree holds must stay
        // usable without it.
        CTextRecognizer recognizer(page.Get(), nullptr, &flags, Range(), root);
        recognizer.AddRequestBlocks(ParamsOf({"English"}).Get(), &result);
        recognizer.Recognize();
    }
    // The result held two blocks, and the picture block must not turn into a node.
    ASSERT_EQ(root.GetChildCount(), 1);
    auto* node = static_cast<CLATextBlock*>(root.First());
    EXPECT_EQ(node->GetFoundBlock(), text.Get());
    EXPECT_EQ(TextOf(node->GetRecognizedText()), u"Recognition blocks\nreach the session\nin one call");
}

TEST_F(RecognitionBridgeTest, OneLineModeJoinsTheBlockIntoOneLine) {
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    // The same block is cut twice, each time from a newly prepared store, so that the two modes
    // differ in attribute 0x4 and in nothing else.
    for (const bool oneLine : {false, true}) {
        SCOPED_TRACE(oneLine ? "one line" : "lines");
        OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(page.Get(), firstBlock));
        CRecognitionTestPreparer(page.Get()).Prepare(Rgn::CRegion(firstBlock), nullptr, *store);
        CPtr<IRecognizerParams> params = ParamsOf({"English"});
        params->ModifyAttributes(0, oneLine ? 0x4 : 0);
        OxObj::CArray<int> noBoundaries;
        CRecLinesExtractor extractor(*store, nullptr, params.Get(), Rgn::CRegion(firstBlock), noBoundaries);
        extractor.Run();
        ASSERT_EQ(extractor.GetLineCount(), oneLine ? 1 : 3);
        // The drawn lines reach from about row 20 to row 196. In one-line mode the first and the
        // last line are the same object, so the two limits together demand that it spans the block
        // from row 40 or above to row 180 or below. A single line that covered just one row of
        // text would fail.
        EXPECT_LE(extractor.GetLine(0).top, 40);
        EXPECT_GE(extractor.GetLine(extractor.GetLineCount() - 1).bottom, 180);
    }
}

// The first case is allowed, and each other case changes one input of it, which shows that the
// type, the attribute and the mask can each forbid splitting on their own.
TEST(LineSplitterTest, SplittingNeedsPlainTextOfType0) {
    struct Case {
        const char* name;
        int code;
        DWORD attributes;
        DWORD mask;
        bool allowed;
    };
    const Case cases[] = {{"plain", 0, 0, 0, true},
                          {"type 4", 4, 0, 0, false},
                          {"attribute 0x400000", 0, 0x400000, 0, false},
                          {"mask bit 0x10", 0, 0, 0x10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<IRecognizerParams> params = ParamsOf({"English"});
        params->SetTextType(c.code);
        params->ModifyAttributes(0, c.attributes);
        params->SetTextTypeMask(c.mask);
        EXPECT_EQ(CLineSplitter::IsLineSplittingAllowed(*params), c.allowed);
    }
}

TEST_F(RecognitionBridgeTest, ALineOfTwoLetterHeightsIsCutIntoPieces) {
    // A large word and small words on one base line (120).
    EngineHost::Testing::CTextDrawing large;
    // The two drawings meet on one base line by their sizes: 20 + 100 and 90 + 30 both give 120.
    // If a size changes, its top has to change with it, or the extractor may no longer see a
    // single line.
    large.Lines = {"HEADLINE"};
    large.Top = 20;
    large.Size = 100;
    EngineHost::Testing::CTextDrawing small;
    small.Lines = {"with a few small words after it"};
    small.Left = 640;
    small.Top = 90;
    small.Size = 30;
    CPtr<Image::IImageDocument> page = DrawTextPage(1300, 200, {large, small});
    const CRect block(10, 5, 1290, 190);
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(page.Get(), block));
    CRecognitionTestPreparer(page.Get()).Prepare(Rgn::CRegion(block), nullptr, *store);
    CPtr<IRecognizerParams> params = ParamsOf({"English"});
    OxObj::CArray<int> noBoundaries;
    CRecLinesExtractor extractor(*store, nullptr, params.Get(), Rgn::CRegion(block), noBoundaries);
    extractor.Run();
    // Splitting works on extracted lines, so the test first makes sure that the extractor joined
    // both sizes into one line. Otherwise several results would prove nothing about the splitter.
    ASSERT_EQ(extractor.GetLineCount(), 1);
    CLineSplitter whole(extractor, Rgn::CRegion(block));
    // Without permission to cut, the line comes through as one description. Both splitters use the
    // same extractor, so the argument is the one difference between them.
    whole.Split(false);
    EXPECT_EQ(whole.GetResult()->GetCount(), 1);
    CLineSplitter splitter(extractor, Rgn::CRegion(block));
    splitter.Split(true);
    // The reference points into the splitter, which therefore has to stay alive during the checks.
    CIArrayImpl<ITextLineDescription>& pieces = *splitter.GetResult();
    ASSERT_GE(pieces.GetCount(), 2);
    // The limits of the pieces must cover the line without a hole: the first begins at 0, each
    // next one begins where its neighbour ends, and the last is open to the right.
    EXPECT_EQ(pieces.At(0)->GetLeftLimit(), 0);
    EXPECT_EQ(pieces.At(pieces.GetCount() - 1)->GetRightLimit(), CTextLineImpl::NoRightLimit);
    for (int k = 0; k < pieces.GetCount(); k++) {
        // This is the bit that TransferLineData passes on as 0x1, so that a text line still shows
        // it came from a piece of a cut line.
        EXPECT_EQ(pieces.At(k)->GetAttributes() & 0x2, 0x2u) << k;
        if (k > 0) {
            EXPECT_EQ(pieces.At(k)->GetLeftLimit(), pieces.At(k - 1)->GetRightLimit()) << k;
        }
    }
    // The large word's piece is the taller one.
    EXPECT_GT(pieces.At(0)->GetHeight(), pieces.At(pieces.GetCount() - 1)->GetHeight());
}

TEST_F(RecognitionBridgeTest, RequestBlocksAreAddedUnderTheRequestsParameters) {
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    CPtr<IRecognizerParams> text = ParamsOf({"English"});
    // Index 2 is the place of the recogniser parameters among the sub-objects of the page
    // parameters. The blocks take their language from there, as no parameters are passed with
    // them.
    params->SetSubObject(2, text.Get());
    CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    region->SetRect(CRect(0, 0, 900, 480));
    CRequestAndResult pair;
    pair.Request = new CDocumentAnalyzerRequest(page.Get(), region.Get(), params.Get(), nullptr, nullptr, false, false);
    pair.Result = new CDocumentAnalysisResult();
    OxObj::CPtr<CFoundTextBlock> block(new CFoundTextBlock(Rgn::CRegion(firstBlock), 0, false, false));
    pair.Result->AddBlock(block.Get());
    pair.Result->AddBlock(new CFoundPictureBlock(Rgn::CRegion(secondBlock)));
    // A snapshot taken before the call, for comparison with the session afterwards.
    const CSessionParameters before = session.GetParameters();
    CTextTree root;
    int flags = 0;
    {
        CTextRecognizer recognizer(page.Get(), nullptr, &flags, Range(), root);
        RecognizeWithRequestParameters(recognizer, pair);
        // The session's parameters are back once the blocks are added.
        for (int i = 0; i < CSessionParameters::Count; i++) {
            // The pointers are compared, not the contents: the very same objects must be back, and
            // an equal copy would not do.
            EXPECT_EQ(session.GetParameters().Objects[i].Get(), before.Objects[i].Get()) << i;
        }
        // Has a request but no result. That is an internal error and not an empty run, and
        // InternalErrorSourceOf returns the name of the place that raised it.
        CRequestAndResult withoutResult;
        withoutResult.Request = pair.Request;
        EXPECT_FALSE(InternalErrorSourceOf([&] { RecognizeWithRequestParameters(recognizer, withoutResult); }).empty());
    }
    // Only the text block became a node of the tree.
    ASSERT_EQ(root.GetChildCount(), 1);
    EXPECT_EQ(static_cast<CLATextBlock*>(root.First())->GetFoundBlock(), block.Get());
}

namespace {

CPtr<Image::IRegion> HostRegionOf(const CRect& rect) {
    CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    region->SetRect(rect);
    return region;
}

// Sets the region and nothing else, so the text type keeps its default, which IsBlockToRecognize
// accepts even when blocks on request are left out.
CPtr<ILATextBlock> GivenTextBlock(const CRect& rect) {
    CPtr<ILATextBlock> block = OxObj::CreateObject<ILATextBlock>(u"LATextBlock");
    block->SetRegion(HostRegionOf(rect).Get());
    return block;
}

// A host table over the 2 x 2 grid of TablePage: one cell per grid cell, the
// lower right one marked as holding a picture when asked.
CPtr<ILATableBlock> GivenTable(bool pictureCell) {
    CPtr<ILATableBlock> table = OxObj::CreateObject<ILATableBlock>(u"LATableBlock");
    table->SetRegion(HostRegionOf(CRect(20, 10, 880, 300)).Get());
    OxObj::CArray<int> rows;
    OxObj::CArray<int> columns;
    for (int y : {10, 150, 300}) {
        rows.Add(y);
    }
    for (int x : {20, 450, 880}) {
        columns.Add(x);
    }
    // Three boundaries in each direction make two rows and two columns. They are page positions,
    // while the cell rectangles that follow count in grid steps.
    table->SetGrid(rows, columns);
    // Grid rectangles are half-open with the column first: (1, 0, 2, 1) is the right cell of the
    // upper row, and (1, 1, 2, 2) the lower right one, where TablePage draws Delta.
    for (const CRect& grid : {CRect(0, 0, 1, 1), CRect(1, 0, 2, 1), CRect(0, 1, 1, 2), CRect(1, 1, 2, 2)}) {
        const int index = table->GetCells()->AddCell(grid);
        if (pictureCell && grid == CRect(1, 1, 2, 2)) {
            // Attribute 0x1 marks a cell as holding a picture, which keeps it out of recognition.
            table->GetCells()->GetItem(index)->ModifyAttributes(0, 0x1);
        }
    }
    return table;
}

const std::vector<EngineHost::CScriptedLine> tableScript = {{CRect(60, 40, 300, 90), u"Alpha"},
                                                            {CRect(500, 40, 800, 90), u"Beta"},
                                                            {CRect(60, 190, 300, 240), u"Gamma"},
                                                            {CRect(500, 190, 800, 240), u"Delta"}};

} // namespace

TEST_F(RecognitionBridgeTest, GivenTextBlocksAreRecognisedOutsideTheExcludedRectangles) {
    EngineHost::CScriptedSessionsScope scripted;
    std::vector<EngineHost::CScriptedLine> script = firstBlockScript;
    // The excluded block has text waiting in the script, so its missing node cannot be put down to
    // a lack of anything to read.
    script.push_back({CRect(40, 320, 800, 370), u"Second block here"});
    EngineHost::SetRecognizerScript(script);
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    CPtr<ILATextBlock> first = GivenTextBlock(firstBlock);
    CPtr<ILATextBlock> second = GivenTextBlock(secondBlock);
    CPtr<ILABlock> picture = OxObj::CreateObject<ILABlock>(u"LAPictureBlock");
    picture->SetRegion(HostRegionOf(secondBlock).Get());
    OxObj::CArray<CRect> excluded;
    // Covers secondBlock completely, rows 310 to 470, and begins below the end of firstBlock at
    // 260, so the first block is untouched.
    excluded.Add(CRect(0, 300, 900, 480));
    CTextTree root;
    RecognizeGivenBlocks(page.Get(), root, {first.Get(), second.Get(), picture.Get()}, excluded);
    // The excluded block and the picture leave no node.
    ASSERT_EQ(root.GetChildCount(), 1);
    auto* node = static_cast<CLATextBlock*>(root.First());
    EXPECT_EQ(node->GetHostBlock(), first.Get());
    EXPECT_EQ(TextOf(node->GetRecognizedText()), u"Recognition blocks\nreach the session\nin one call");

    // Only the parameter form takes given blocks.
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(page.Get(), CRect(0, 0, 900, 480)));
    CTextTree other;
    int flags = 0;
    // This form is built over a store, not over a page. AddGivenBlock must refuse it with an
    // internal error that names TextRecognizer as its source.
    CTextRecognizer requestForm(*store, nullptr, &flags, Range(), other);
    EXPECT_EQ(InternalErrorSourceOf([&] { requestForm.AddGivenBlock(first.Get()); }), "TextRecognizer");
}

TEST(TextRecognizerTest, GivenBlocksToRecognise) {
    CPtr<ILATextBlock> text = OxObj::CreateObject<ILATextBlock>(u"LATextBlock");
    CPtr<ILATextBlock> onRequest = OxObj::CreateObject<ILATextBlock>(u"LATextBlock");
    // Type 7 marks a text block that is recognised on request. It is the one block whose answer
    // follows the argument; tables are taken and pictures refused with either value.
    onRequest->SetTextType(7);
    CPtr<ILABlock> table = OxObj::CreateObject<ILABlock>(u"LATableBlock");
    CPtr<ILABlock> picture = OxObj::CreateObject<ILABlock>(u"LAPictureBlock");
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all text blocks" : "text blocks not on request");
        EXPECT_TRUE(CTextRecognizer::IsBlockToRecognize(text.Get(), all));
        EXPECT_EQ(CTextRecognizer::IsBlockToRecognize(onRequest.Get(), all), all);
        EXPECT_TRUE(CTextRecognizer::IsBlockToRecognize(table.Get(), all));
        EXPECT_FALSE(CTextRecognizer::IsBlockToRecognize(picture.Get(), all));
    }
}

TEST_F(RecognitionBridgeTest, AGivenTableIsRecognisedWithoutItsPictureCells) {
    EngineHost::CScriptedSessionsScope scripted;
    EngineHost::SetRecognizerScript(tableScript);
    CPtr<Image::IImageDocument> page = TablePage();
    CPtr<ILATableBlock> table = GivenTable(true);
    // No grid and no cells are added to this table, yet cell 0 is dereferenced in the next step:
    // the test relies on a new table block having one cell from the start. Marked as a picture, it
    // leaves the table without any text cell.
    CPtr<ILATableBlock> picturesOnly = OxObj::CreateObject<ILATableBlock>(u"LATableBlock");
    picturesOnly->GetCells()->GetItem(0)->ModifyAttributes(0, 0x1);
    CTextTree root;
    RecognizeGivenBlocks(page.Get(), root, {table.Get(), picturesOnly.Get()});
    // The table without a text cell leaves no node; the picture cell is not recognised.
    ASSERT_EQ(root.GetChildCount(), 1);
    auto* node = static_cast<CLATextTable*>(root.First());
    EXPECT_EQ(node->GetHostTable(), table.Get());
    // Column order with the lower right cell left out. Delta is in the script but must not appear,
    // since its cell holds a picture.
    const std::vector<std::u16string> expected = {u"Alpha", u"Gamma", u"Beta"};
    EXPECT_EQ(CellTexts(root), expected);
    EXPECT_EQ(static_cast<CLATextTableCell*>(node->First())->GetHostCell(), table->GetCells()->FindAt(0, 0));
}

TEST_F(RecognitionBridgeTest, TextureRegionsMeetingTheBlockReachItInItsImage) {
    CPtr<Image::IImageDocument> page = TwoBlockPage();
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(page.Get(), firstBlock));
    CRecognitionTestPreparer(page.Get()).Prepare(Rgn::CRegion(firstBlock), nullptr, *store);
    CPtr<CImagePreprocessingData> data(new CImagePreprocessingData());
    // The first rectangle lies inside firstBlock. The second starts at row 310, below the block's
    // bottom at 260, and must not reach the block.
    for (const CRect& rect : {CRect(100, 100, 300, 200), secondBlock}) {
        CPtr<ITextureRegionDescription> texture =
                OxObj::CreateObject<ITextureRegionDescription>(u"TextureRegionDescription");
        texture->SetRegion(HostRegionOf(rect).Get());
        texture->SetFirstMeasure(7);
        data->AddTextureRegion(texture.Get());
    }
    CPtr<IRecognizerText> text = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
    CPtr<CRecognizerBlock> block(new CRecognizerBlock(nullptr, BlockParams().Get(), store, ParamsOf({"English"}).Get(),
                                                      text.Get(), OxObj::CArray<int>(), false));
    // Has to be given before Prepare, which is where the block picks out the regions that meet it
    // and makes its own descriptions of them.
    block->SetPreprocessingData(data.Get());
    EngineHost::CScriptedSessionsScope scripted;
    block->Prepare(GetSessionRecognizer().Get());
    IArray<ITextureRegionDescription>* textures = block->GetTextureRegions();
    ASSERT_EQ(textures->GetCount(), 1);
    ITextureRegionDescription* copy = textures->GetItem(0);
    // The measure must travel with the copy; 7 was set on the page's description above.
    EXPECT_EQ(copy->GetFirstMeasure(), 7);
    EXPECT_EQ(copy->GetRegion()->GetBoundingRect(), CRect(100, 100, 300, 200));
    // The page's description keeps its own region object.
    EXPECT_NE(copy, data->GetTextureRegion(0));
    EXPECT_NE(copy->GetRegion(), data->GetTextureRegion(0)->GetRegion());
}

TEST_F(RecognizedObjectsTest, TheStoreOwnsItsRecognisedObjects) {
    // Installs the factory through which a store obtains its cache, so it must run before the
    // store is asked for a text.
    ConnectRecognizedObjects();
    CPtr<IRecognizerText> whole = store->GetRecognizedText(Area(firstBlock), params.Get(), nullptr, false);
    EXPECT_EQ(TextOf(whole.Get()), u"Recognition blocks\nreach the session\nin one call");
    // The store hands out its cache through a more general type, so the cast also checks that the
    // connected class is the one in use. The pointer stays owned by the store.
    auto* owned = dynamic_cast<CRecognizedObjects*>(store->GetRecognizedObjects());
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->GetEntryCount(), 1);
    store->GetRecognizedText(Area(CRect(30, 15, 810, 72)), params.Get(), nullptr, false);
    EXPECT_EQ(owned->GetEntryCount(), 1);
    // Without an installed cache a store cannot answer.
    SetStoreRecognizedObjectsFactory(nullptr);
    // A new store is needed for this check, because the fixture's store already obtained its cache
    // while the factory was installed.
    OxObj::CPtr<CImagesAndObjectsStore> bare(new CImagesAndObjectsStore(page.Get(), CRect(0, 0, 900, 480)));
    EXPECT_EQ(InternalErrorSourceOf([&] { bare->GetRecognizedText(Area(firstBlock), params.Get(), nullptr, false); }),
              "ImagesAndObjectsStore");
}

TEST(TableRecognizerBlockTest, DottedSeparatorsInsideColumnsBecomeText) {
    // Columns [0, 100), [100, 200), [200, 300); tolerance 8.
    struct Case {
        const char* name;
        std::vector<CRectangularArea> separators;
        // Holds positions in the separator list, not column numbers: in the third case the
        // separator at 240 stands in column 2 but is reported as 1, its place in the list.
        std::vector<int> inside;
    };
    // A separator counts as inside when it stays clear of both edges by more than the tolerance.
    // In the second case 104 to 107 ends within 100 + 8, and 189 to 192 just reaches 200 - 8, so
    // neither counts. A separator at 320 has no column around it and is skipped as well.
    const Case cases[] = {
            {"on the edges", {{-2, 0, 2, 50}, {98, 0, 102, 50}, {296, 0, 300, 50}}, {}},
            {"within the tolerance", {{104, 0, 107, 50}, {189, 0, 192, 50}}, {}},
            {"inside two columns", {{40, 0, 44, 50}, {240, 0, 244, 50}}, {0, 1}},
            {"an edge, then inside the next column", {{97, 0, 101, 50}, {150, 0, 154, 50}}, {1}},
            {"past the last edge", {{320, 0, 324, 50}}, {}},
    };
    const std::vector<int> edges = {0, 100, 200, 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CTableRecognizerBlock::FindSeparatorsInsideColumns(c.separators, edges, 8), c.inside);
    }
}

namespace {

// A text-tree table node of the 2 x 2 grid with one parameter object for all cells.
void FillTableNode(CLATextTable& node) {
    CPtr<IBlockPreprocessingParams> params = BlockParams();
    CPtr<IRecognizerParams> text = ParamsOf({"English"});
    // Cells are added row by row, and all four refer to the same two parameter objects, so a
    // change through one cell would be seen by the others.
    for (const CRect& grid : {CRect(0, 0, 1, 1), CRect(1, 0, 2, 1), CRect(0, 1, 1, 2), CRect(1, 1, 2, 2)}) {
        node.AddLast(new CLATextTableCell(grid, params.Get(), text.Get()));
    }
    // A grid of two rows needs three boundaries, the outer edges included, and the same goes for
    // the columns.
    for (int y : {10, 150, 300}) {
        node.AddRowBoundary(y);
    }
    for (int x : {20, 450, 880}) {
        node.AddColumnBoundary(x);
    }
}

} // namespace

TEST_F(RecognitionBridgeTest, RuledTableCellsGetGridLineSeparators) {
    CExtractionStagesKept stages;
    // The rules of the drawn page must be found as separators during Prepare, so the classifiers
    // and separator stages have to be connected before the loop.
    RegisterGeneralImageObjectClassifiers();
    ConnectSeparatorStages();
    for (const bool ruled : {true, false}) {
        SCOPED_TRACE(ruled ? "ruled" : "without rules");
        CPtr<Image::IImageDocument> page = TablePage(ruled);
        CLATextTable node;
        FillTableNode(node);
        // Hides the fixture's member of the same name. The table holder gets this preparer
        // explicitly, tied to the page of the current pass.
        CLibraryStorePreparer preparer(page.Get());
        CPtr<CTableRecognizerBlock> holder(new CTableRecognizerBlock(nullptr, node, preparer, page.Get()));
        EngineHost::CScriptedSessionsScope scripted;
        holder->Prepare(GetSessionRecognizer().Get());
        // One block per column; each cell gets its top and the last its bottom as
        // a row band, and its left and right edges as column bands.
        ASSERT_EQ(holder->GetGroupCount(), 2);
        for (int g = 0; g < 2; g++) {
            // The block belongs to the holder, which therefore has to outlive this reference.
            CRecognizerBlock& block = holder->GetGroupBlock(g);
            std::vector<int> rows;
            IArray<ISeparatorDescription>* horizontal = block.GetHorizontalSeparators();
            for (int i = 0; i < horizontal->GetCount(); i++) {
                // Kind 0 picks out the separators made from grid lines. Descriptions of other
                // kinds may be present and are not counted.
                if (horizontal->GetItem(i)->GetKind() == 0) {
                    // The band is in the block's image, clipped to it: on the page it
                    // lies within 3 pixels (300 / 100) of its row.
                    CRect band = horizontal->GetItem(i)->GetRegion()->GetBoundingRect();
                    // Must be compared before RectToPage, which rewrites the band in place from
                    // the block's image to page coordinates.
                    EXPECT_EQ(horizontal->GetItem(i)->GetThickness(), band.Height());
                    block.RectToPage(band);
                    // Takes the middle of the band. For one that covers the lowest rule, 297 to
                    // 300, this gives 298, within the 3 pixels allowed around boundary 300.
                    rows.push_back((band.top + band.bottom) / 2);
                }
            }
            int columnBands = 0;
            IArray<ISeparatorDescription>* vertical = block.GetVerticalSeparators();
            for (int i = 0; i < vertical->GetCount(); i++) {
                columnBands += vertical->GetItem(i)->GetKind() == 0 ? 1 : 0;
            }
            if (ruled) {
                // Two cells give two tops and one final bottom, so three row bands. The comparison
                // that follows also needs them from top to bottom.
                ASSERT_EQ(rows.size(), 3u) << g;
                for (int k = 0; k < 3; k++) {
                    EXPECT_LE(std::abs(rows[k] - std::vector<int>{10, 150, 300}[k]), 3) << g << " " << k;
                }
                // Two cells with a left and a right edge each make four column bands.
                EXPECT_EQ(columnBands, 4) << g;
            } else {
                // The grid boundaries are the same as in the ruled pass. Without ink on them they
                // must not produce separators.
                EXPECT_TRUE(rows.empty()) << g;
                EXPECT_EQ(columnBands, 0) << g;
            }
        }
    }
}

TEST(RecLinesClosedImageTest, RowsAreClosedWhereInkLiesAboveAndBelow) {
    using RLELine::CRun;
    // Ten rows of a column of ink [10, 20) with a gap; the first and last three
    // rows stay as they are.
    auto column = [](std::initializer_list<int> inkRows) {
        // All ten rows start empty, and the listed ones get the single run [10, 20).
        RecLines::TRows rows(10);
        for (int r : inkRows) {
            rows[r] = {CRun{10, 20}};
        }
        return rows;
    };
    struct Case {
        const char* name;
        RecLines::TRows rows;
        std::vector<bool> filled;
    };
    // An empty row is filled when there is ink within three rows above it and within three rows
    // below it. In the first case row 4 has row 3 above and row 6 below. In the last case row 4
    // still reaches row 1 above, but rows 5 to 7 below are empty, so it stays open.
    const Case cases[] = {
            {"a two-row gap is bridged",
             column({0, 1, 2, 3, 6, 7, 8, 9}),
             {true, true, true, true, true, true, true, true, true, true}},
            {"ink only above",
             column({0, 1, 2, 3}),
             {true, true, true, true, false, false, false, false, false, false}},
            {"a gap too tall for three rows each side",
             column({0, 1, 9}),
             {true, true, false, false, false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecLines::TRows closed = RecLines::CloseRowsAcross(c.rows);
        for (int r = 0; r < 10; r++) {
            // Compares whether a row has ink at all; the extent of the filled runs is not checked
            // here.
            EXPECT_EQ(!closed[r].empty(), c.filled[r]) << r;
        }
    }
    // Runs of a row are sorted and joined where they touch.
    const std::vector<CRun> row = RecLines::NormalizedRow({CRun{30, 40}, CRun{5, 10}, CRun{10, 12}, CRun{35, 50}});
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0].start, 5);
    EXPECT_EQ(row[0].End(), 12);
    EXPECT_EQ(row[1].start, 30);
    EXPECT_EQ(row[1].End(), 50);
}

TEST_F(RecognitionBridgeTest, TinyTextOfALegacyBlockSessionIsProfiledOverTheClosedImage) {
    // Three lines of 3-point text (12 pixels at 300 dpi).
    EngineHost::Testing::CTextDrawing tiny;
    tiny.Lines = {"small print line one", "small print line two", "small print line three"};
    tiny.Size = 12;
    tiny.Top = 10;
    CPtr<Image::IImageDocument> page = DrawTextPage(400, 80, {tiny});
    const CRect block(5, 5, 395, 75);
    CPtr<IPageProcessingParams> pageParams = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    // Page flag 0x20 selects the legacy block session. It has to be set before
    // BuildSessionParameters reads the page parameters.
    pageParams->GetPageFlags()->ModifyAttributes(0, 0x20);
    // The parameters must be in force before the store is prepared and the extractor runs. The
    // scope lives to the end of the test, so both work under them.
    CSessionParametersScope legacy(session, BuildSessionParameters(pageParams.Get()));
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(page.Get(), block));
    CRecognitionTestPreparer(page.Get()).Prepare(Rgn::CRegion(block), nullptr, *store);
    OxObj::CArray<int> noBoundaries;
    CPtr<IRecognizerParams> params = ParamsOf({"English"});
    CRecLinesExtractor extractor(*store, nullptr, params.Get(), Rgn::CRegion(block), noBoundaries);
    extractor.Run();
    ASSERT_EQ(extractor.GetLineCount(), 3);
    for (int i = 0; i < 3; i++) {
        // Top 10 plus size 12 puts the first base line at 22, and the pitch of 18 is one and a
        // half times the size, so the others are at 40 and 58. Each line must begin above its base
        // line and reach to within 4 pixels of it, which a band taken from a neighbouring line
        // would miss.
        const int baseline = 10 + 12 + i * 18;
        EXPECT_LT(extractor.GetLine(i).top, baseline) << i;
        EXPECT_GE(extractor.GetLine(i).bottom, baseline - 4) << i;
    }
}

// The word is supplied as an object and not drawn, so the line's band can come from nothing but
// its ascender, its baseline and its rectangle.
TEST_F(RecognitionBridgeTest, ASuppliedWordProfilesItsBandFromAscenderToBaseline) {
    struct Case {
        const char* name;
        int direction;
        int ascender, baseline;
        int top, bottom;
    };
    // The word's rectangle is (100, 40)-(300, 80); an unset value stands at its edge.
    const Case cases[] = {
            {"both lines known", XTD_Normal, 50, 70, 50, 70},
            {"no ascender", XTD_Normal, CXObject::Unset, 70, 40, 70},
            {"upside down", XTD_UpsideDown, 70, 50, 50, 70},
    };
    // The page is blank, so the extraction stages have no ink that could add a second line.
    CPtr<Image::IImageDocument> page = DrawTextPage(400, 120, {});
    const CRect area(0, 0, 400, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(page.Get(), area));
        CRecognitionTestPreparer(page.Get()).Prepare(Rgn::CRegion(area), nullptr, *store);
        CXTextObject word;
        word.SetRect(CRectangularArea(100, 40, 300, 80), true);
        word.SetDirection(c.direction, true);
        // The second argument says whether the value is known. It has to be false for Unset, or
        // that number would be taken for a real position.
        word.SetAscender(c.ascender, c.ascender != CXObject::Unset);
        word.SetBaseline(c.baseline, true);
        // Goes in after Prepare and before the extractor is built, directly into the objects the
        // extractor reads from the store.
        store->GetExtractedObjects().Objects().AddLast(CXTextImageObject::Create(word));
        CPtr<IRecognizerParams> params = ParamsOf({"English"});
        OxObj::CArray<int> noBoundaries;
        CRecLinesExtractor extractor(*store, nullptr, params.Get(), Rgn::CRegion(area), noBoundaries);
        extractor.Run();
        ASSERT_EQ(extractor.GetLineCount(), 1);
        EXPECT_EQ(extractor.GetLine(0).top, c.top);
        EXPECT_EQ(extractor.GetLine(0).bottom, c.bottom);
    }
}
