// The sessions: the scripted recogniser (a test double), the text
// synthesizer, the scripted barcode reader and the check-mark reader.
#include "EngineHost/PageObjectsImpl.h"
#include "EngineHostTesting/ScriptedSessions.h"
#include "HostTestSupport.h"

namespace EngineHost::Testing {
namespace {

using OxObj::CPtr;
using OxObj::CRect;

// The library's side of a recognition block, as small as the session needs:
// a region in the coordinates of a modified document, the text to fill.
class CTestBlock : public CBinaryAttributesImpl<IRecognizerBlock> {
public:
    // The rectangle is in the coordinates of the modified document, not of the page. The text
    // starts out empty in state 0, which is how the tests tell a block the session never reached.
    CTestBlock(Image::IImageDocument* modified, const CRect& rect)
        : modified(modified), region(RegionOf({rect})), text(Create<IRecognizerText>(u"RecognizerText")) {}
    // The scripted recogniser takes its text from the script, so these tests get by without an
    // image, lines or separators.
    IRecognizerImage* GetImage() override { return nullptr; }
    Image::IRegion* GetRegion() override { return region.Get(); }
    int GetPreprocessingValue() const override { return 0; }
    // The same value Install returns for null parameters.
    DWORD GetSessionParamsHandle() const override { return 0; }
    IArray<ITextLineDescription>* GetTextLines() override { return nullptr; }
    IArray<IDropCapDescription>* GetDropCaps() override { return nullptr; }
    IArray<ISeparatorDescription>* GetHorizontalSeparators() override { return nullptr; }
    IArray<ISeparatorDescription>* GetVerticalSeparators() override { return nullptr; }
    IArray<ITextureRegionDescription>* GetTextureRegions() override { return nullptr; }
    IRecognizerText* GetRecognizedText() override { return text.Get(); }
    int GetKind() const override { return 1; }
    // The page is the source the document was cut from. For the part in the fixture, cut at x =
    // 10, x = 2 in the block is x = 12 on the page; the From functions go the other way.
    bool RegionToPage(Image::IRegion* r) const override { return modified->RegionToSource(1, 1, r); }
    bool RectToPage(CRect& r) const override { return modified->RectToSource(1, 1, r); }
    bool PointToPage(OxObj::CPoint& p) const override { return modified->PointToSource(1, 1, p); }
    bool RegionFromPage(Image::IRegion* r) const override { return modified->RegionFromSource(1, 1, r); }
    bool RectFromPage(CRect& r) const override { return modified->RectFromSource(1, 1, r); }
    bool PointFromPage(OxObj::CPoint& p) const override { return modified->PointFromSource(1, 1, p); }

    CPtr<Image::IImageDocument> modified;
    CPtr<Image::IRegion> region;
    CPtr<IRecognizerText> text;
};

// Returning false from OnBlockRecognized asks the session to stop, and the counter shows how many
// blocks it reported before it did.
class CStopAfterFirst : public IRecognizerCallback {
public:
    bool OnBlockRecognized(int step, int percent, int index, IRecognizerText* text) override {
        calls++;
        return false;
    }
    void OnMessage(int code, const OxObj::CUnicodeString& text, int index) override {}
    int calls = 0;
};

// Each test gets a new fixture. The script scope is the first member, so it is set up before the
// documents and taken down after them.
struct SessionFixture : ::testing::Test {
    CScriptedSessionsScope scripted;

    // A 40 x 30 page; the block document is its part (10, 0, 40, 30).
    CPtr<Image::IImageDocument> page = DrawDocument(Image::CK_BlackWhite, TPicture(30, std::string(40, '.')));
    // Must stay below page, since members are initialised in the order they are declared. The cut
    // makes a 30 x 30 document whose column 0 is column 10 of the page.
    CPtr<Image::IImageDocument> part = page->CreateModifiedDocument(
            RegionOf({CRect(10, 0, 40, 30)}).Get(),
            Create<Image::ICreateDocumentMode>(u"Image.CreateDocumentMode").Get(), Image::MDF_Crop, u"");
};

TEST_F(SessionFixture, ScriptedRecognizerFillsBlocksFromTheScript) {
    // The rectangles are in page coordinates and deliberately out of reading order. The third ends
    // at x = 8, left of the part, so it must not reach any block.
    SetRecognizerScript({
            {CRect(12, 15, 32, 20), u"two words", 80},
            {CRect(12, 2, 22, 7), u"top", 90},
            {CRect(0, 2, 8, 7), u"outside", 90},
    });
    CPtr<CTestBlock> block(new CTestBlock(part.Get(), CRect(0, 0, 30, 30)));
    // Covers columns 35 to 40 of the page's row 0. The topmost script rectangle starts at row 2,
    // so nothing falls into this block.
    CPtr<CTestBlock> empty(new CTestBlock(part.Get(), CRect(25, 0, 30, 1)));
    IRecognizerBlock* blocks[] = {block.Get(), empty.Get()};
    CPtr<IRecognizerSession> session = Create<IRecognizerSession>(u"RecognizerSession");
    // Without a callback the session runs through all the blocks and returns 0.
    EXPECT_EQ(session->Recognize(blocks, 2, nullptr, nullptr, nullptr), 0u);

    IRecognizerText* text = block->text.Get();
    // State 1 is a block that was read and got text; the empty block below ends in state 2, and 0
    // means not reached.
    EXPECT_EQ(text->GetState(), 1);
    // Lines are ordered by position and not by their place in the script: "top" at row 2 comes
    // before "two words" at row 15.
    EXPECT_EQ(text->GetText(), OxObj::CUnicodeString(u"top\ntwo words"));
    ASSERT_EQ(text->GetLineCount(), 2);
    // Rectangles are in the block document's coordinates (10 pixels left of the page's).
    EXPECT_EQ(text->GetLine(0)->GetRect(), CRect(2, 2, 12, 7));
    IRecognizedLine* second = text->GetLine(1);
    // The script gives one string for the line; the recogniser splits it into words at the space.
    ASSERT_EQ(second->GetWordCount(), 2);
    EXPECT_EQ(second->GetWord(1)->GetVariant(0)->GetChar(0)->Code, u'w');
    EXPECT_EQ(second->GetWord(1)->GetVariant(0)->GetChar(0)->Confidence, 80);
    // 12 on the page less the part's offset of 10.
    EXPECT_EQ(second->GetWord(0)->GetRect().left, 2);
    EXPECT_EQ(empty->text->GetState(), 2);
    EXPECT_EQ(empty->text->GetLineCount(), 0);
}

TEST_F(SessionFixture, RecognizerStopsWhenTheCallbackSaysSoAndNeedsAScript) {
    CPtr<CTestBlock> block(new CTestBlock(part.Get(), CRect(0, 0, 30, 30)));
    CPtr<CTestBlock> second(new CTestBlock(part.Get(), CRect(0, 0, 30, 30)));
    IRecognizerBlock* blocks[] = {block.Get(), second.Get()};
    CPtr<IRecognizerSession> session = Create<IRecognizerSession>(u"RecognizerSession");
    // Without a script the call raises. The checks below reuse the same blocks, so the failed call
    // must also leave the second one in state 0.
    EXPECT_TRUE(RaisesCheckError([&] { session->Recognize(blocks, 2, nullptr, nullptr, nullptr); }));
    // An empty script still counts as one: blocks are gone through and reported, they just get no
    // text.
    SetRecognizerScript({});
    CPtr<CStopAfterFirst> callback(new CStopAfterFirst);
    // The callback returned false after the first block, so the session reports the stop instead
    // of 0 and leaves the second block untouched.
    EXPECT_EQ(session->Recognize(blocks, 2, callback.Get(), nullptr, nullptr), DWORD(RR_Stopped));
    EXPECT_EQ(callback->calls, 1);
    EXPECT_EQ(second->text->GetState(), 0);

    CPtr<IRecognizerParams> params = Create<IRecognizerParams>(u"RecognizerParams");
    const DWORD handle = session->Install(params.Get());
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(session->IsInstalled(handle));
    // One release undoes the one Install above, after which the handle is no longer valid.
    session->ReleaseParams(handle, 1);
    EXPECT_FALSE(session->IsInstalled(handle));
    EXPECT_EQ(session->Install(nullptr), 0u);
}

// A synthesis block that belongs to a text block and to no table. Its text and block are plain
// pointers, so the test must keep both objects alive until Synthesize returns.
class CTestSynthesisBlock : public CBinaryAttributesImpl<ISynthesisBlock> {
public:
    IRecognizerText* GetText() override { return text; }
    Image::IRegion* GetRegion() override { return nullptr; }
    ITableCell* GetCell() override { return nullptr; }
    ILATableBlock* GetTableBlock() override { return nullptr; }
    ILATextBlock* GetTextBlock() override { return block; }
    // Only records the call, so the test can see that the synthesizer finished with this block.
    void SetProcessed() override { processed = true; }
    bool IsProcessed() const override { return processed; }
    IRecognizerText* text = nullptr;
    ILATextBlock* block = nullptr;
    bool processed = false;
};

TEST_F(SessionFixture, SynthesizerWritesRecognisedTextIntoTheBlocks) {
    // Columns 12 to 22 of the page are 2 to 12 in the part, well inside the block.
    SetRecognizerScript({{CRect(12, 2, 22, 7), u"hi you", 90}});
    CPtr<CTestBlock> recognised(new CTestBlock(part.Get(), CRect(0, 0, 30, 30)));
    IRecognizerBlock* blocks[] = {recognised.Get()};
    // Must run before the synthesis, which reads the text filled here. The session itself is gone
    // after this statement; the result lives on in the block.
    Create<IRecognizerSession>(u"RecognizerSession")->Recognize(blocks, 1, nullptr, nullptr, nullptr);

    CPtr<IAnalysisPage> analysisPage = CreatePage(page.Get());
    CPtr<ILATextBlock> textBlock = Create<ILATextBlock>(u"LATextBlock");
    CPtr<CTestSynthesisBlock> synthesis(new CTestSynthesisBlock);
    // Joins the two halves: the recognised text is the input, the layout's text block receives the
    // result.
    synthesis->text = recognised->text.Get();
    synthesis->block = textBlock.Get();
    ISynthesisBlock* list[] = {synthesis.Get()};
    Create<ITextSynthezer>(u"Synthesis.TextSynthezer")
            ->Synthesize(analysisPage.Get(), list, 1, Create<IPageSynthesisParams>(u"PageSynthesisParams").Get(),
                         nullptr);
    EXPECT_TRUE(synthesis->IsProcessed());
    EXPECT_EQ(textBlock->GetStatus(), 2);
    EXPECT_EQ(textBlock->GetText()->GetPlainText(), OxObj::CUnicodeString(u"hi you"));
}

// The library's side of a check mark over a drawn picture.
class CTestCheckmark : public ICheckmarkBlock {
public:
    // The rows must be of equal length and there must be at least one, since GetRect takes the
    // width from the first.
    CTestCheckmark(TPicture picture) : picture(std::move(picture)) {}
    int GetFirstPassThrough() const override { return 0; }
    int GetSecondPassThrough() const override { return 0; }
    void SetFlag(BYTE flag) override {}
    void SetState(int value) override { state = value; }
    void Ignore(int value) override {}
    int GetValue() const override { return 0; }
    // Right and bottom are exclusive. Nothing is clipped, so the rectangle must lie within the
    // picture. Each comparison adds 1 for a '#' and 0 otherwise: the whole 5 x 5 frame with a dot
    // in the middle gives 16 + 1 = 17.
    int GetBlackCount(const CRect& rect) override {
        int count = 0;
        for (int y = rect.top; y < rect.bottom; y++) {
            for (int x = rect.left; x < rect.right; x++) {
                count += picture[y][x] == '#';
            }
        }
        return count;
    }
    // Wants an exact match of the count. The resolution is set whatever the outcome, and the run
    // array is not used.
    bool CompareBlackCount(const CRect& rect, OxObj::CArray<Image::CRLEPair>*, int expected, int& resolution) override {
        resolution = 300;
        return GetBlackCount(rect) == expected;
    }
    CRect GetRect() const override { return CRect(0, 0, int(picture[0].size()), int(picture.size())); }
    void PassObject(OxObj::IObject* object) override {}
    TPicture picture;
    int state = 0;
};

TEST(CheckmarkSession, MarksAreReadFromTheirPixels) {
    // Both pictures have the same frame of 16 black pixels, so only the pixel in the middle can
    // tell them apart.
    CPtr<CTestCheckmark> checked(new CTestCheckmark({
            "#####",
            "#...#",
            "#.#.#",
            "#...#",
            "#####",
    }));
    CPtr<CTestCheckmark> empty(new CTestCheckmark({
            "#####",
            "#...#",
            "#...#",
            "#...#",
            "#####",
    }));
    ICheckmarkBlock* singles[] = {checked.Get(), empty.Get()};
    // The first pair of arguments is the list of groups, here none; the second is the marks that
    // stand alone.
    Create<ICheckmarkRecognizerSession>(u"CheckmarkRecognizerSession")->Run(nullptr, 0, singles, 2, nullptr);
    // 1 is checked and 2 is empty. A mark starts at 0, so a session that skipped one would fail
    // here too.
    EXPECT_EQ(checked->state, 1);
    EXPECT_EQ(empty->state, 2);
}

TEST_F(SessionFixture, BarcodeReaderNeedsAScript) {
    CPtr<Barcodes::IBarcodeRecognizerSession> session =
            Create<Barcodes::IBarcodeRecognizerSession>(u"BarcodeRecognizerSession");
    // There are no texts to read either, so the error comes from the missing script alone.
    EXPECT_TRUE(RaisesCheckError([&] { session->Run(nullptr, 0, nullptr); }));
}

} // namespace
} // namespace EngineHost::Testing

namespace EngineHost::Testing {
namespace {

// The library's side of a barcode text and its block.
class CTestBarcodeBlock : public Barcodes::IBarcodeBlock {
public:
    IBarcodeParameters* GetParameters() override { return nullptr; }
    // The 30 columns are what the reader divides among the characters of a scripted reading.
    CRect GetRect() const override { return CRect(0, 0, 30, 10); }
    int GetResolution() const override { return 300; }
    int GetBlackCount(const CRect&, OxObj::CArray<Image::CRLEPair>*) override { return 0; }
    int GetBlackCount() override { return 0; }
};

// Keeps what the reader reports, the characters in the order they arrive and the three values by
// their slot, so the test can compare it with the script.
class CTestBarcodeText : public Barcodes::IBarcodeText {
public:
    Barcodes::IBarcodeBlock* GetBlock() override { return block.Get(); }
    void AppendChar(const Barcodes::CBarcodeCharRecord& record) override { records.push_back(record); }
    void SetValue1(int value) override { values[0] = value; }
    void SetValue2(int value) override { values[1] = value; }
    void SetValue3(int value) override { values[2] = value; }
    void Ignore(int) override {}
    void SetFlag(DWORD) override {}
    CPtr<CTestBarcodeBlock> block{new CTestBarcodeBlock};
    std::vector<Barcodes::CBarcodeCharRecord> records;
    int values[3] = {0, 0, 0};
};

TEST(BarcodeSession, ScriptedReadingsGoToTheTextsInOrder) {
    CScriptedSessionsScope scripted;
    // One reading for two texts: its string, the quality given to its characters, and the three
    // values.
    SetBarcodeScript({{u"AB1", 40, {7, 2, 0}}});
    CPtr<CTestBarcodeText> first(new CTestBarcodeText);
    CPtr<CTestBarcodeText> second(new CTestBarcodeText);
    Barcodes::IBarcodeText* texts[] = {first.Get(), second.Get()};
    Create<Barcodes::IBarcodeRecognizerSession>(u"BarcodeRecognizerSession")->Run(texts, 2, nullptr);
    // Checked before the records are indexed, since a shorter list would be read past its end.
    ASSERT_EQ(first->records.size(), 3u);
    EXPECT_EQ(first->records[2].Code, u'1');
    // Three characters share a width of 30, 10 columns each, so the middle one runs from 10 to 20.
    EXPECT_EQ(first->records[1].Left, 10);
    EXPECT_EQ(first->records[1].Right, 20);
    EXPECT_EQ(first->records[0].Quality, 40);
    EXPECT_EQ(first->values[0], 7);
    EXPECT_EQ(first->values[2], 0);
    EXPECT_TRUE(second->records.empty()); // the script has one reading only
}

// Owns its marks; GetItem lends plain pointers that stay valid while the group keeps them. The
// mode is set by the test before the session runs.
class CTestGroup : public IGroupCheckmarkBlock {
public:
    int GetSelectionMode() const override { return mode; }
    int GetMaximumChecked() const override { return 0; }
    int GetCount() const override { return static_cast<int>(marks.size()); }
    ICheckmarkBlock* GetItem(int index) override { return marks[index].Get(); }
    std::vector<CPtr<CTestCheckmark>> marks;
    int mode = 0;
};

TEST(CheckmarkSession, GroupsOfOneChoiceKeepTheBlackestMark) {
    // Inside the same frame of 16 pixels, empty has no black pixel, light has 1 and dark has 5.
    const TPicture empty = {"#####", "#...#", "#...#", "#...#", "#####"};
    const TPicture light = {"#####", "#...#", "#.#.#", "#...#", "#####"};
    const TPicture dark = {"#####", "##.##", "#.#.#", "##.##", "#####"};
    // In mode 0 each mark is judged by itself, so light and dark both end as 1. In mode 1 just one
    // may stay checked: dark wins with 5 pixels to 1 and light is set to 2.
    for (int mode : {0, 1}) {
        CPtr<CTestGroup> group(new CTestGroup);
        group->mode = mode;
        for (const TPicture& picture : {empty, light, dark}) {
            group->marks.emplace_back(new CTestCheckmark(picture));
        }
        IGroupCheckmarkBlock* groups[] = {group.Get()};
        // Groups go in the first pair of arguments, so the list of single marks is empty here.
        Create<ICheckmarkRecognizerSession>(u"CheckmarkRecognizerSession")->Run(groups, 1, nullptr, 0, nullptr);
        EXPECT_EQ(group->marks[0]->state, 2);
        EXPECT_EQ(group->marks[1]->state, mode == 1 ? 2 : 1) << "mode " << mode;
        EXPECT_EQ(group->marks[2]->state, 1);
    }
}

TEST(CheckmarkBlocks, GroupHoldsItsMarksInOrder) {
    CPtr<ILAGroupCheckmarkBlock> group = Create<ILAGroupCheckmarkBlock>(u"LAGroupCheckmarkBlock");
    for (int i = 0; i < 3; i++) {
        CPtr<ILACheckmarkBlock> mark = Create<ILACheckmarkBlock>(u"LACheckmarkBlock");
        // Marks 8 pixels wide placed 10 apart (0 to 8, 10 to 18, 20 to 28) never overlap, so the
        // region's area below is the plain sum of three squares of 64.
        mark->SetCheckmarkRect(CRect(10 * i, 0, 10 * i + 8, 8));
        // The local pointer ends with each pass, so the group has to hold the mark itself for the
        // later GetItem calls to work.
        group->AddItem(mark.Get());
    }
    EXPECT_TRUE(group->AreParamsValid());
    // Unsuitable values are accepted without an error here; it is AreParamsValid that reports
    // them, so a caller has to ask.
    group->SetSelection(3, 0);
    EXPECT_FALSE(group->AreParamsValid());
    ASSERT_EQ(group->GetItemCount(), 3);
    EXPECT_EQ(group->GetItem(2)->GetCheckmarkRect(), CRect(20, 0, 28, 8));
    EXPECT_EQ(group->GetRegion()->GetArea(), 3 * 64);
    // A mark the recogniser never read comes back as 3; anything else is refused.
    group->GetItem(0)->SetCheckState(3);
    EXPECT_EQ(group->GetItem(0)->GetCheckState(), 3);
    // 4 and -1 are the nearest values outside the range on either side.
    EXPECT_TRUE(RaisesInternalError([&] { group->GetItem(0)->SetCheckState(4); }));
    EXPECT_TRUE(RaisesInternalError([&] { group->GetItem(0)->SetCheckState(-1); }));
}

} // namespace
} // namespace EngineHost::Testing

namespace EngineHost::Testing {
namespace {

TEST(RecognizerInfo, CodesStandForThemselvesAndLigaturesForTheirLetters) {
    CPtr<IRecognizerInfo> info = Create<IRecognizerInfo>(u"TypographicRecognizerInfo");
    OxObj::CArray<OxObj::CUnicodeString> strings;
    // 0xFB01 is the single character for the ligature fi. The character itself comes first, its
    // spelling in separate letters second.
    info->GetCharStrings(0, 0, 0xFB01, strings);
    ASSERT_EQ(strings.Size(), 2);
    EXPECT_EQ(strings[0], OxObj::CUnicodeString(u"\uFB01"));
    EXPECT_EQ(strings[1], OxObj::CUnicodeString(u"fi"));
    // The array still holds the two strings from before; a size of 1 shows that they are replaced
    // and not added to.
    info->GetCharStrings(0, 0, u'a', strings);
    ASSERT_EQ(strings.Size(), 1);
    EXPECT_EQ(strings[0], OxObj::CUnicodeString(u"a"));
    // 0xFFFD is Unicode's replacement character, which stands for no letter, so the list comes
    // back empty.
    info->GetCharStrings(0, 0, 0xFFFD, strings);
    EXPECT_EQ(strings.Size(), 0);
}

TEST(ScriptedRecognizer, LetterReadingsComeFromTheLetterScript) {
    CScriptedSessionsScope scripted;
    CPtr<IRecognizerSession> session = Create<IRecognizerSession>(u"RecognizerSession");
    // One column of two black pixels. The picture doesn't decide the outcome, as the readings come
    // from the script.
    CPtr<Image::IImageDocument> letter = DrawDocument(Image::CK_BlackWhite, {"#", "#"});
    OxObj::CArray<CLetterVariant> variants;
    // Letters have a script of their own, and reading one before it is set raises.
    EXPECT_TRUE(RaisesCheckError([&] { session->RecognizeLetter(letter->GetImage(), 0x100, variants); }));
    SetLetterScript({{u'l', 80, 0}, {u'1', 60, 0}});
    session->RecognizeLetter(letter->GetImage(), 0x100, variants);
    ASSERT_EQ(variants.Size(), 2);
    // The reading with 80 comes ahead of the one with 60, as in the script.
    EXPECT_EQ(variants[0].Code, u'l');
}

TEST(PageObjects, OwnObjectsReachTheLayoutAndGoWithTheImage) {
    CPtr<IAnalysisPage> page = CreatePage(DrawDocument(Image::CK_BlackWhite, {"....", "...."}).Get());
    CPtr<IPageObjectSource> objects = Create<IPageObjectSource>(u"PageObjectSource");
    CPtr<CPageTextBlock> block(new CPageTextBlock);
    CPtr<CPageTextRun> run(new CPageTextRun);
    // The two records follow each other along the line: the first letter ends at column 6, where
    // the second begins, and that one ends at 8.
    run->chars.push_back({0, u'H', 0, 0, 10, 0, 2, 6, 10});
    run->chars.push_back({0, u'i', 0, 6, 10, 6, 2, 8, 10});
    run->description.Values[0] = 1;
    block->GetRuns()->Add(run.Get());
    objects->GetTextBlocks()->Add(block.Get());
    // The objects are nested before this call: characters in a run, the run in a block, the block
    // in the source.
    page->SetOwnObjects(objects.Get());
    IPageObjectSource* source = page->GetLayout()->GetPageObjects();
    // The layout hands out the very object given to the page, not a copy. Stopping here on a
    // mismatch also keeps a null pointer from being used below.
    ASSERT_EQ(source, objects.Get());
    EXPECT_FALSE(source->IsEmpty());
    // The list returns its items under a more general type, so the block, and below it the run,
    // must be cast back before use.
    auto* readBlock = dynamic_cast<IPageTextBlock*>(source->GetTextBlocks()->GetItem(0));
    ASSERT_NE(readBlock, nullptr);
    auto* readRun = dynamic_cast<IPageTextRun*>(readBlock->GetRuns()->GetItem(0));
    ASSERT_NE(readRun, nullptr);
    EXPECT_EQ(readRun->GetText(), OxObj::CUnicodeString(u"Hi"));
    // Zeroed first, so the 8 checked below can only have come from GetChar.
    CPageCharRecord record{};
    readRun->GetChar(1, record);
    EXPECT_EQ(record.Right, 8);

    // Even putting the page's own image back counts as a replacement, and the objects go with it.
    // The local pointer still holds them, so the nulls below mean that the page and its layout let
    // go.
    page->ReplaceImage(page->GetImageDocument()->GetImage(), 0, 0);
    EXPECT_EQ(page->GetOwnObjects(), nullptr);
    EXPECT_EQ(page->GetLayout()->GetPageObjects(), nullptr);
}

} // namespace
} // namespace EngineHost::Testing
