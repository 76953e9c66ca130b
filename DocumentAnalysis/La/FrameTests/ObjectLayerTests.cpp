// The objects of a born-digital page read from the host's page-object source:
// text runs into words, drawings into vector images, rules and shaded boxes into
// separator images, raster pieces merged and background images marked; the
// analysis pass over such a page, which reads its text from its own words and
// recognises only what they leave open.
#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "EngineHost/PageObjectsImpl.h"
#include "EngineHostTesting/ScriptedSessions.h"
#include "Frame/Analysis/DocumentAnalyzerManager.h"
#include "Frame/Analysis/PictureTones.h"
#include "Page/Results/OperationHelpers.h"
#include "FrameTests/ModelSearchDoubles.h"
#include "FrameTests/RecognitionTestPreparer.h"
#include "FrameTests/FrameTestSupport.h"
#include "RecognitionTestSupport.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Stages/ObjectLayer/ObjectLayerAnalysis.h"
#include "Stages/ObjectLayer/XObjectsExtractor.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Stages/Separators/SeparatorStages.h"
#include "Stages/ObjectLayer/XSeparatorsImagesExtractor.h"
#include "Stages/ObjectLayer/XTextWordExtractor.h"
#include "Core/Objects/XVectorImage.h"
#include "Stages/ObjectLayer/XVectorImageExtractor.h"
#include "Core/Session/AnalyzeTerminateException.h"
#include "Core/Session/LASession.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// Pixel sizes in the tests below come from this resolution: a point is 300/72 pixels, so 40 points
// are 166 pixels after rounding down.
constexpr int dpi = 300;
const CRectangularArea page(0, 0, 2480, 3508);

// ModelSearchDoubles.h declares a class of the same name at global scope. Inside this unnamed
// namespace the unqualified name finds this one; in the test bodies outside it the name would be
// ambiguous, so the fixtures and helpers that need an analyzer stay inside.
class CAnalyzerStandIn : public OxObj::IObject {};

// A run of text on one line: characters of the given width from left, the
// baseline at top + 3/4 of the height, font size = height, ascent = 3/4 height.
CPtr<EngineHost::CPageTextRun> TextRun(const std::u16string& text, int left, int top, int charWidth, int height,
                                       int runId) {
    // A run of n characters needs n + 1 edges: the left edge of each character and the right edge
    // of the last. For "two" from 100 with 20-pixel characters they are 100, 120, 140 and 160,
    // which is why the loop runs up to and including the text's length.
    std::vector<int> edges;
    for (size_t i = 0; i <= text.size(); i++) {
        edges.push_back(left + static_cast<int>(i) * charWidth);
    }
    return OwnTextRun(text, edges, top, top + height, runId);
}

// All runs go into one text block in the order given, so whether two of them join or stay apart is
// decided by the extraction from their places and not by a block boundary.
CPtr<IPageObjectSource> SourceOf(const std::vector<CPtr<EngineHost::CPageTextRun>>& runs) {
    CPtr<IPageObjectSource> source = OxObj::CreateObject<IPageObjectSource>(u"PageObjectSource");
    CPtr<EngineHost::CPageTextBlock> block(new EngineHost::CPageTextBlock);
    for (const auto& run : runs) {
        block->GetRuns()->Add(run.Get());
    }
    source->GetTextBlocks()->Add(block.Get());
    return source;
}

std::vector<std::u16string> TextsOf(const CXObjectsSet& set) {
    std::vector<std::u16string> texts;
    for (const auto& word : set.TextWords) {
        texts.emplace_back(word->Text().Ptr(), word->Text().Length());
    }
    return texts;
}

// Runs the word extraction alone, on the fixed page. An exception from it passes through to the
// caller, which the test of unusable runs relies on.
std::unique_ptr<CXObjectsSet> WordsOf(const std::vector<CPtr<EngineHost::CPageTextRun>>& runs) {
    std::unique_ptr<CXObjectsSet> set(new CXObjectsSet);
    CPtr<IPageObjectSource> source = SourceOf(runs);
    ExtractSuppliedWords(source->GetTextBlocks(), page, *set);
    return set;
}

// A drawing of one path element with a graphics state of the line width and colours.
CPtr<EngineHost::CPageDrawing> Drawing(DWORD paint, const std::vector<CPathElement>& path, int lineWidth = 2,
                                       int strokeColour = 0, int fillColour = 0) {
    CPtr<EngineHost::CPageDrawing> drawing(new EngineHost::CPageDrawing);
    drawing->paintFlags = paint;
    drawing->path = path;
    // The drawing's rectangle: the bounds of its points.
    CRectangularArea bounds;
    for (const CPathElement& element : path) {
        // Type 5, a rectangle, carries two corner points and type 6, the closing of a path,
        // carries none; for the other types the first point is taken. An element of type 6
        // therefore leaves the bounds as they are.
        const int pairs = element.Type == 5 ? 2 : element.Type == 6 ? 0 : 1;
        for (int k = 0; k < pairs; k++) {
            const int x = element.Points[2 * k];
            const int y = element.Points[2 * k + 1];
            // Each point counts as a square reaching the full line width to either side: the point
            // (100, 50) with width 2 adds 98, 48, 102, 52. The rectangle is thus a little larger
            // than the shape, and this shows in the bounds of the analysis region tested further
            // down.
            bounds.Union(bounds, CRectangularArea(x - lineWidth, y - lineWidth, x + lineWidth, y + lineWidth));
        }
    }
    drawing->rect = bounds.ToRect();
    // Both colours are 0 unless given, which the tests use as black. A filled shape without an
    // explicit fill colour is therefore visible on the white page.
    CPtr<EngineHost::CPageGraphicsState> state(new EngineHost::CPageGraphicsState);
    state->lineWidth = OxObj::rational(lineWidth);
    state->stroke.Values[10] = strokeColour;
    state->fill.Values[10] = fillColour;
    drawing->state = state;
    return drawing;
}

CPathElement Move(int x, int y) { return CPathElement{0, {x, y, 0, 0, 0, 0}}; }
CPathElement LineTo(int x, int y) { return CPathElement{1, {x, y, 0, 0, 0, 0}}; }
// The four numbers are left, top, right and bottom, not a width and a height; Drawing() reads them
// as two corner points.
CPathElement Rect(int l, int t, int r, int b) { return CPathElement{5, {l, t, r, b, 0, 0}}; }

// The order of the drawings is their painting order: a later one lies over the earlier ones, and
// the visibility test compares each with what is under it.
std::unique_ptr<CXObjectsSet> VectorImagesOf(const std::vector<CPtr<EngineHost::CPageDrawing>>& drawings) {
    CPtr<IPageObjectSource> source = OxObj::CreateObject<IPageObjectSource>(u"PageObjectSource");
    for (const auto& drawing : drawings) {
        source->GetDrawings()->Add(drawing.Get());
    }
    std::unique_ptr<CXObjectsSet> set(new CXObjectsSet);
    ExtractVectorImages(source->GetDrawings(), page, dpi, *set);
    return set;
}

std::unique_ptr<CXRasterImage> Piece(int l, int t, int r, int b) {
    std::unique_ptr<CXRasterImage> piece(new CXRasterImage);
    piece->SetRect(CRectangularArea(l, t, r, b), true);
    return piece;
}

class ObjectLayerTest : public ::testing::Test {
protected:
    // Must stay above the session: members are built in the order of their declaration, and the
    // session's constructor takes the analyzer's pointer. They are destroyed in the reverse order,
    // so the analyzer is still held when the session goes.
    CPtr<CAnalyzerStandIn> analyzer{new CAnalyzerStandIn};
    CLASession session{analyzer.Get()};
};

} // namespace

// Each case places its second run by the gap it tests. "near" ends at 100 + 4 * 20 = 180 and "by"
// starts at 184, a gap of 4 pixels or a tenth of the size, so they join; "far" ends at 160 and
// "off" starts at 170, a quarter, so they part. "down" starts exactly where "up" ends, but 100
// pixels lower, and the change of line alone keeps them apart.
TEST_F(ObjectLayerTest, RunsAreCutAtSpacesAndContinuingRunsJoin) {
    struct Case {
        const char* name;
        std::vector<CPtr<EngineHost::CPageTextRun>> runs;
        std::vector<std::u16string> words;
    };
    // 40-pixel text, 20-pixel characters: a gap of a quarter size is 10 pixels.
    const Case cases[] = {
            {"one run, two words", {TextRun(u"two words", 100, 100, 20, 40, 1)}, {u"two", u"words"}},
            {"a style change inside a word",
             {TextRun(u"sty", 100, 100, 20, 40, 1), TextRun(u"le", 160, 100, 20, 40, 2)},
             {u"style"}},
            {"a gap of a tenth of the size",
             {TextRun(u"near", 100, 100, 20, 40, 1), TextRun(u"by", 184, 100, 20, 40, 2)},
             {u"nearby"}},
            {"a gap of a quarter of the size",
             {TextRun(u"far", 100, 100, 20, 40, 1), TextRun(u"off", 170, 100, 20, 40, 2)},
             {u"far", u"off"}},
            {"another line",
             {TextRun(u"up", 100, 100, 20, 40, 1), TextRun(u"down", 140, 200, 20, 40, 2)},
             {u"up", u"down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto set = WordsOf(c.runs);
        EXPECT_EQ(TextsOf(*set), c.words);
    }
    const auto joined = WordsOf({TextRun(u"sty", 100, 100, 20, 40, 1), TextRun(u"le", 160, 100, 20, 40, 2)});
    const CXTextObject& word = *joined->TextWords.front();
    // A joined word remembers both runs it was made of, in reading order.
    EXPECT_EQ(word.RunIds, (std::vector<int>{1, 2}));
    // Five characters of 20 pixels from 100 end at 200, so the box is the union of the two runs'
    // boxes.
    EXPECT_EQ(word.GetRect(), CRectangularArea(100, 100, 200, 140));
    // The baseline lies at 100 + 3/4 * 40 = 130. The ascender is a page coordinate as well, 30
    // pixels above it, and the text height is the distance between the two, 30, not the 40 pixels
    // of the box.
    EXPECT_EQ(word.Baseline(), 130);
    EXPECT_EQ(word.Ascender(), 100);
    EXPECT_EQ(word.GetTextHeight(), 30);
    EXPECT_EQ(word.Direction(), 0);
    EXPECT_TRUE(word.IsTextReliable());
    EXPECT_FALSE(word.IsSuspicious());
}

TEST_F(ObjectLayerTest, DotLeadersAndDuplicatedWordsAreSuspicious) {
    // Neither text has a space, so each run must give a single word. The second is half dots and
    // half letters and shows that dots as such do not make a word suspicious.
    const auto leaders = WordsOf(
            {TextRun(std::u16string(30, u'.'), 100, 100, 10, 40, 1), TextRun(u"a.b.c.d.", 100, 300, 20, 40, 2)});
    ASSERT_EQ(leaders->TextWords.size(), 2u);
    EXPECT_TRUE(leaders->TextWords[0]->IsSuspicious());
    EXPECT_FALSE(leaders->TextWords[1]->IsSuspicious());
    // The same word twice (a duplicated text layer) and two words that only touch.
    const auto doubled = WordsOf({TextRun(u"twice", 100, 100, 20, 40, 1), TextRun(u"twice", 102, 101, 20, 40, 2),
                                  TextRun(u"left", 100, 300, 20, 40, 3), TextRun(u"right", 100, 340, 20, 40, 4)});
    // The copies of "twice" start two pixels apart and overlap almost wholly, yet they must
    // neither join nor replace one another: both stay in the set, to be marked.
    ASSERT_EQ(doubled->TextWords.size(), 4u);
    int suspicious = 0;
    for (const auto& word : doubled->TextWords) {
        // The pairs are told apart by their height on the page, so the check does not depend on
        // the order in which the extraction returns the words. "left" ends at 340 where "right"
        // begins; a shared edge is not an overlap.
        const bool touchingPair = word->Top() >= 300;
        EXPECT_EQ(word->IsSuspicious(), !touchingPair);
        suspicious += word->IsSuspicious() ? 1 : 0;
    }
    // Both copies are marked, not just the later one, since neither can be told to be the true one
    // from its place.
    EXPECT_EQ(suspicious, 2);
}

TEST_F(ObjectLayerTest, UnusableRunsRestartAndRunsWithoutTextBecomeUnknownObjects) {
    CPtr<EngineHost::CPageTextRun> bare = TextRun(u"box", 100, 100, 20, 40, 1);
    // With this description the run gives no word, but it is not lost: it must come out as one
    // unknown object that is not closed.
    bare->description.Values[0] = 3;
    const auto set = WordsOf({bare});
    EXPECT_TRUE(set->TextWords.empty());
    ASSERT_EQ(set->UnknownObjects.size(), 1u);
    EXPECT_FALSE(set->UnknownObjects[0]->IsClosed());

    CPtr<EngineHost::CPageTextRun> unusable = TextRun(u"text", 100, 100, 20, 40, 1);
    // The run's attributes are reached through the host's own class, as the test has to set a
    // field directly. This kind makes the whole extraction give up with a signal instead of
    // skipping the run.
    static_cast<EngineHost::CPageRunAttributes*>(unusable->attributes.Get())->kind = 4;
    // Starts with a value that is not the expected kind, so the test also fails when nothing is
    // thrown.
    int kind = -1;
    try {
        WordsOf({unusable});
    } catch (CAnalyzeTerminateException* signal) {
        kind = signal->GetKind();
        // The signal is thrown as a pointer, so whoever catches it owns it and must delete it,
        // after reading its kind.
        signal->Delete();
    }
    EXPECT_EQ(kind, CAnalyzeTerminateException::K_WithoutPageObjects);
}

// Bit 0x1 of the paint strokes and bit 0x2 fills. A stroked rectangle gives its four sides as
// lines, and filling it as well adds one filled rectangle, five in all. A triangle or a curve does
// not break into such parts and stays one complex image.
TEST_F(ObjectLayerTest, DrawingsBreakIntoLinesAndFilledRectanglesOrStayWhole) {
    struct Case {
        const char* name;
        DWORD paint;
        std::vector<CPathElement> path;
        int images;
        int complex;
    };
    const Case cases[] = {
            {"stroked rectangle", 0x1, {Rect(100, 100, 400, 300)}, 4, 0},
            {"stroked and filled rectangle", 0x3, {Rect(100, 100, 400, 300)}, 5, 0},
            {"filled triangle", 0x2, {Move(100, 100), LineTo(300, 100), LineTo(200, 300), {6, {}}}, 1, 1},
            {"curve", 0x1, {Move(100, 100), {3, {150, 50, 250, 50, 300, 100}}}, 1, 1},
            {"no paint", 0x0, {Rect(100, 100, 400, 300)}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The grey fill matters: a white one would vanish against the page, as the next test
        // shows, and the counts for the filled shapes would fall short.
        const auto set = VectorImagesOf({Drawing(c.paint, c.path, 2, 0, 0x808080)});
        ASSERT_EQ(static_cast<int>(set->VectorImages.size()), c.images);
        int complex = 0;
        for (const auto& image : set->VectorImages) {
            // Each image holds one operation, so the first operation's type is enough to count the
            // complex images.
            ASSERT_EQ(image->Operations.size(), 1u);
            complex += image->Operations[0]->Type() == XVO_Complex ? 1 : 0;
        }
        EXPECT_EQ(complex, c.complex);
    }
    // A 2-pixel line is widened by its half width across.
    const auto line = VectorImagesOf({Drawing(0x1, {Move(100, 50), LineTo(300, 50)})});
    ASSERT_EQ(line->VectorImages.size(), 1u);
    // The line grows across its direction only: 50 becomes 49 to 51, while the ends stay at 100
    // and 300.
    EXPECT_EQ(line->VectorImages[0]->GetRect(), CRectangularArea(100, 49, 300, 51));
    // A drawing without paint gives no vector image but is still recorded, as an unknown object.
    EXPECT_EQ(VectorImagesOf({Drawing(0x0, {Rect(10, 10, 20, 20)})})->UnknownObjects.size(), 1u);
}

// The bare page counts as white. A fill of 0xFAFBFC differs from it by at most 5 in a channel and
// is treated as equal, so the comparison has a tolerance.
TEST_F(ObjectLayerTest, ImagesInTheColourUnderThemAreInvisible) {
    const int white = 0xFFFFFF;
    EXPECT_TRUE(VectorImagesOf({Drawing(0x2, {Rect(100, 100, 400, 300)}, 2, 0, white)})->VectorImages.empty());
    EXPECT_TRUE(VectorImagesOf({Drawing(0x2, {Rect(100, 100, 400, 300)}, 2, 0, 0xFAFBFC)})->VectorImages.empty());
    // White over black is seen; black over black is not.
    const auto whiteOverBlack = VectorImagesOf(
            {Drawing(0x2, {Rect(100, 100, 400, 300)}, 2, 0, 0), Drawing(0x2, {Rect(150, 150, 350, 250)}, 2, 0, white)});
    // The black rectangle is seen on the page and the white one on the black, so both stay. The
    // white one alone would have been dropped, so the colour is compared with what lies directly
    // under the drawing.
    EXPECT_EQ(whiteOverBlack->VectorImages.size(), 2u);
    const auto blackOverBlack = VectorImagesOf(
            {Drawing(0x2, {Rect(100, 100, 400, 300)}, 2, 0, 0), Drawing(0x2, {Rect(150, 150, 350, 250)}, 2, 0, 0)});
    // The lower rectangle remains, as it is seen against the page; the upper one adds nothing to
    // it and goes.
    EXPECT_EQ(blackOverBlack->VectorImages.size(), 1u);
}

// Rules at 1000 and 1006, each 4 pixels wide, cover 998 to 1002 and 1004 to 1008, which leaves 2
// pixels between them, and neither is taken as a separator. With the second at 1007 the gap is 3
// and both are. The grey box becomes a separator when it holds both words whole, but not when its
// edge cuts through them.
TEST_F(ObjectLayerTest, RulesAndShadedBoxesBecomeSeparatorImages) {
    struct Case {
        const char* name;
        std::vector<CPtr<EngineHost::CPageDrawing>> drawings;
        size_t black;
        size_t gradient;
    };
    // 40 pt = 166 pixels, 20 pt = 83; 1 pt = 4 pixels wide.
    const Case cases[] = {
            {"a rule of 40 points", {Drawing(0x1, {Move(100, 1000), LineTo(266, 1000)}, 4)}, 1, 0},
            {"a rule of 20 points", {Drawing(0x1, {Move(100, 1000), LineTo(183, 1000)}, 4)}, 0, 0},
            {"a double rule 2 pixels apart",
             {Drawing(0x1, {Move(100, 1000), LineTo(600, 1000)}, 4),
              Drawing(0x1, {Move(100, 1006), LineTo(600, 1006)}, 4)},
             0,
             0},
            {"two rules 3 pixels apart",
             {Drawing(0x1, {Move(100, 1000), LineTo(600, 1000)}, 4),
              Drawing(0x1, {Move(100, 1007), LineTo(600, 1007)}, 4)},
             2,
             0},
            {"a box behind the words", {Drawing(0x2, {Rect(80, 80, 700, 260)}, 2, 0, 0xC0C0C0)}, 0, 1},
            {"a box clipping the words", {Drawing(0x2, {Rect(150, 120, 700, 900)}, 2, 0, 0xC0C0C0)}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same two words stand in each case, with boxes from 100 to 140 and from 160 to 200 in
        // height; the rules at 1000 and below are far from them, so only the shaded boxes meet
        // them.
        CPtr<IPageObjectSource> source =
                SourceOf({TextRun(u"shaded", 100, 100, 20, 40, 1), TextRun(u"paragraph", 100, 160, 20, 40, 2)});
        for (const auto& drawing : c.drawings) {
            source->GetDrawings()->Add(drawing.Get());
        }
        CXObjectsExtractor extractor(source.Get(), page, dpi);
        CXObjectsSet set;
        extractor.Extract(Rgn::CRegion(page.ToRect()), set);
        EXPECT_EQ(set.TextWords.size(), 2u);
        EXPECT_EQ(set.BlackSeparators.size(), c.black);
        EXPECT_EQ(set.GradientSeparators.size(), c.gradient);
        // A drawing changes lists but is never lost or counted twice: one that is refused as a
        // separator stays a vector image. The sum works because each drawing here gives exactly
        // one image, which a stroked rectangle would not.
        EXPECT_EQ(set.BlackSeparators.size() + set.GradientSeparators.size() + set.VectorImages.size(),
                  c.drawings.size());
    }
}

// The rule at x = 150 passes through the boxes of both words. Ends at 134 and 406 reach 6 pixels
// into them, within the margins; ends at 110 and 430 reach 30 pixels in, through the letters.
// Crossing the letters of one line is not enough to refuse the rule; it must cross those of both.
TEST_F(ObjectLayerTest, AColumnRuleOfATableBetweenTwoLinesIsARuleUnlessItCrossesTheirWords) {
    // A line of words above the table (boxes 100-140) and one below it
    // (400-440); the boxes reach beyond the letters, so a table's rule set
    // right under the first line and over the second meets both boxes.
    struct Case {
        const char* name;
        int top;
        int bottom;
        size_t black;
    };
    const Case cases[] = {
            {"its ends in the boxes' margins", 134, 406, 1},
            {"through the middle of both lines", 110, 430, 0},
            {"through the middle of one line", 110, 406, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<IPageObjectSource> source =
                SourceOf({TextRun(u"paragraph", 100, 100, 20, 40, 1), TextRun(u"closing", 100, 400, 20, 40, 2)});
        // The shortest of the three rules is 272 pixels long, more than the 166 that pass as a
        // rule in the test above, so length plays no part in the outcome.
        source->GetDrawings()->Add(Drawing(0x1, {Move(150, c.top), LineTo(150, c.bottom)}, 2).Get());
        CXObjectsExtractor extractor(source.Get(), page, dpi);
        CXObjectsSet set;
        extractor.Extract(Rgn::CRegion(page.ToRect()), set);
        EXPECT_EQ(set.BlackSeparators.size(), c.black);
    }
}

// Two pieces sharing an edge cover all 20000 pixels of their union and merge. The L covers 30000
// of 40000 and stays three pieces, even though its first two would merge if they were alone: the
// group of touching pieces is judged as a whole.
TEST_F(ObjectLayerTest, TouchingRasterPiecesThatFillTheirUnionMerge) {
    struct Case {
        const char* name;
        std::vector<CRectangularArea> pieces;
        size_t images;
    };
    const Case cases[] = {
            {"sharing an edge", {{0, 0, 100, 100}, {100, 0, 200, 100}}, 1},
            {"a pixel apart", {{0, 0, 100, 100}, {101, 0, 200, 100}}, 2},
            {"an L of three", {{0, 0, 100, 100}, {100, 0, 200, 100}, {0, 100, 100, 200}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXObjectsSet::TRecords<CXRasterImage> images;
        for (const CRectangularArea& r : c.pieces) {
            images.push_back(Piece(r.left, r.top, r.right, r.bottom));
        }
        MergeRasterImages(images);
        EXPECT_EQ(images.size(), c.images);
    }
    // 256 pieces touching the first merge whatever they cover.
    CXObjectsSet::TRecords<CXRasterImage> many;
    many.push_back(Piece(0, 0, 1000, 10));
    for (int i = 0; i < 256; i++) {
        // Each strip is one pixel wide, with two pixels of space before the next, and starts at
        // 10, where the first piece ends. Together with that piece they cover 519440 of the
        // union's 2000000 pixels, far less than the share at which the L was refused.
        many.push_back(Piece(i * 3, 10, i * 3 + 1, 2000));
    }
    MergeRasterImages(many);
    ASSERT_EQ(many.size(), 1u);
    EXPECT_EQ(many[0]->GetRect(), CRectangularArea(0, 0, 1000, 2000));
}

TEST_F(ObjectLayerTest, ExtractorMarksBackgroundImagesAndClipsToTheRegion) {
    CPtr<IPageObjectSource> source = SourceOf({TextRun(u"caption", 1000, 1000, 20, 40, 1)});
    // Rasters are added in the order in which the checks below index them.
    auto addRaster = [&](const CRect& rect) {
        CPtr<EngineHost::CPageImageObject> raster(new EngineHost::CPageImageObject);
        raster->rect = rect;
        source->GetRasters()->Add(raster.Get());
    };
    addRaster(CRect(990, 990, 1100, 1100)); // under the word
    addRaster(CRect(100, 2000, 300, 2200)); // a picture
    addRaster(CRect(3000, 0, 3100, 100));   // off the page
    CPtr<EngineHost::CPageAnnotation> note(new EngineHost::CPageAnnotation);
    // Lies wholly below 3000, where the region handed to the extractor ends.
    note->rect = CRect(100, 3450, 200, 3500);
    source->GetAnnotations()->Add(note.Get());

    CXObjectsExtractor extractor(source.Get(), page, dpi);
    CXObjectsSet set;
    extractor.Extract(Rgn::CRegion(CRect(0, 0, 2480, 3000)), set);
    // The extraction leaves the resolution it worked with in the set.
    EXPECT_EQ(set.Value(), dpi);
    // The third raster begins at 3000, right of the region's edge at 2480, and is left out.
    // Annotations are not cut to the region in the same way.
    ASSERT_EQ(set.RasterImages.size(), 2u);
    // The raster ends at 1100 while the word reaches 1140, so it is a background without covering
    // the word completely.
    EXPECT_TRUE(set.RasterImages[0]->IsBackground());
    EXPECT_FALSE(set.RasterImages[1]->IsBackground());
    EXPECT_EQ(set.Annotations.size(), 1u); // outside the region, kept
    EXPECT_EQ(set.TextWords.size(), 1u);

    // A page scan: more than four fifths of the page.
    CPtr<IPageObjectSource> scanned = OxObj::CreateObject<IPageObjectSource>(u"PageObjectSource");
    CPtr<EngineHost::CPageImageObject> scan(new EngineHost::CPageImageObject);
    // Covers 3400 of the page's 3508 rows, about 97 percent. There are no words on this page, so
    // its size alone makes it a background.
    scan->rect = CRect(0, 0, 2480, 3400);
    scanned->GetRasters()->Add(scan.Get());
    CXObjectsSet scanSet;
    CXObjectsExtractor(scanned.Get(), page, dpi).Extract(Rgn::CRegion(page.ToRect()), scanSet);
    ASSERT_EQ(scanSet.RasterImages.size(), 1u);
    EXPECT_TRUE(scanSet.RasterImages[0]->IsBackground());

    CXObjectsSet empty;
    CPtr<IPageObjectSource> nothing = OxObj::CreateObject<IPageObjectSource>(u"PageObjectSource");
    // An empty source is valid input and gives an empty set, whereas a null source is refused by
    // the constructor, before any extraction.
    CXObjectsExtractor(nothing.Get(), page, dpi).Extract(Rgn::CRegion(page.ToRect()), empty);
    EXPECT_TRUE(empty.TextWords.empty());
    EXPECT_TRUE(empty.VectorImages.empty());
    EXPECT_EQ(InternalErrorSourceOf([] { CXObjectsExtractor(nullptr, page, dpi); }), "XObjectsExtractor");
}

TEST_F(ObjectLayerTest, BornDigitalPageIsAnalysedFromItsWordsAndDrawings) {
    // Declared ahead of the two registrations, so its lifetime encloses what they set up.
    CExtractionStagesKept stages;
    RegisterGeneralImageObjectClassifiers();
    ConnectSeparatorStages();
    // Two words over their print, a rule and a drawn triangle (a picture).
    EngineHost::Testing::CTextDrawing first;
    first.Lines = {"Annual"};
    first.Left = 100;
    first.Top = 100;
    EngineHost::Testing::CTextDrawing second = first;
    second.Lines = {"report"};
    second.Top = 300;
    CPtr<Image::IImageDocument> image = EngineHost::Testing::DrawTextPage(800, 800, {first, second});
    CPtr<IPageObjectSource> source =
            SourceOf({TextRun(u"Annual", 90, 100, 32, 64, 1), TextRun(u"report", 90, 300, 32, 64, 2)});
    // Runs between the two words with a width of 4, so it covers the rows from 198 to 202 and
    // gives the analysis region its upper edge.
    source->GetDrawings()->Add(Drawing(0x1, {Move(100, 200), LineTo(600, 200)}, 4).Get());
    // The triangle's lowest point is at 600 and Drawing() widens its rectangle by the line width
    // of 2, which gives the region's lower edge of 602. The rule gives the left and right edges,
    // 100 and 600.
    source->GetDrawings()->Add(Drawing(0x2, {Move(300, 400), LineTo(500, 400), LineTo(400, 600)}).Get());
    const CRect pageRect(0, 0, 800, 800);
    CXObjectsSet set;
    // The call returns the decisions for the pass and also fills the set, which is put into the
    // store further down.
    const CObjectLayerPreparation preparation =
            PrepareObjectLayer(source.Get(), Rgn::CRegion(pageRect), dpi, true, set);
    EXPECT_FALSE(preparation.AllWordsSuspicious);
    EXPECT_TRUE(preparation.ReplacePreprocessingData);
    EXPECT_FALSE(preparation.SecondPreparation); // no raster image
    // The picture and the rule (rules are read in the image too: bars of a barcode).
    EXPECT_EQ(preparation.AnalysisRegion.GetBoundingRect(), CRect(100, 198, 600, 602));
    // The rectangle is the box of "Annual": six characters of 32 pixels from 90 end at 282. The
    // page's own words already give its text, so their place is not analysed again.
    EXPECT_FALSE(preparation.AnalysisRegion.IntersectsRect(CRect(90, 100, 282, 164))); // not the words
    // The last digit goes from f to a: the bits 0x1 and 0x4 are cleared and the others pass
    // through unchanged. This happens only while there are words to rely on; the next test shows
    // the mask untouched.
    EXPECT_EQ(ObjectLayerModelMask(0x40003fff, preparation.AllWordsSuspicious), 0x40003ffau);
    ASSERT_EQ(set.BlackSeparators.size(), 1u);
    ASSERT_EQ(set.VectorImages.size(), 1u);

    // Into the store of the page image: kind-4 words and a kind-6 rule.
    CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(image.Get(), pageRect));
    CImagesAndObjectsPreparer preparer(image.Get());
    // Has to be set before the data is created, as the call below reads the preparer's settings.
    preparer.NeedObjects = true;
    preparer.CreatePreprocessingData(Rgn::CRegion(pageRect), nullptr, false, store);
    // Comes after the preprocessing of the image, so the page's own words and rules join a store
    // that is already prepared.
    set.ApplyToStore(*store);
    int words = 0;
    for (const CImageObject* o = store->GetExtractedObjects().Objects().First(); o != nullptr;
         o = CImageObjectList::Next(o)) {
        words += o->Kind() == IOK_XText ? 1 : 0;
    }
    EXPECT_EQ(words, 2);
    const CImageObject* rule = store->GetExtractedObjects().BlackSeparators().First();
    // Stops the test here when there is no rule, since the next line goes through the pointer.
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Kind(), IOK_BlackSeparator);
}

// Both words are copies of each other and so suspicious, which leaves no word to rely on. The
// preprocessing data of the image is then kept and the mask stays whole, while the scan, being a
// raster image, asks for the second preparation.
TEST_F(ObjectLayerTest, PageOfSuspiciousWordsOverAScanKeepsItsDataAndModels) {
    CPtr<IPageObjectSource> source =
            SourceOf({TextRun(u"twice", 100, 100, 20, 40, 1), TextRun(u"twice", 102, 101, 20, 40, 2)});
    CPtr<EngineHost::CPageImageObject> scan(new EngineHost::CPageImageObject);
    scan->rect = CRect(0, 0, 800, 700);
    source->GetRasters()->Add(scan.Get());
    CXObjectsSet set;
    const CObjectLayerPreparation preparation =
            PrepareObjectLayer(source.Get(), Rgn::CRegion(CRect(0, 0, 800, 800)), dpi, true, set);
    EXPECT_TRUE(preparation.AllWordsSuspicious);
    EXPECT_FALSE(preparation.ReplacePreprocessingData);
    EXPECT_TRUE(preparation.SecondPreparation);
    EXPECT_EQ(ObjectLayerModelMask(0x40003fff, preparation.AllWordsSuspicious), 0x40003fffu);
    EXPECT_FALSE(UseObjectLayerAnalyzer(nullptr));
    EXPECT_EQ(InternalErrorSourceOf([&] { PrepareObjectLayer(nullptr, Rgn::CRegion(), dpi, false, set); }),
              "XDocumentAnalyzer");
}

// A record holds whether there is a result, its quality, the bound on the results still to come,
// and its index. The search goes on while the bound is above the best quality so far. In the third
// case 500 under 800 and 600 under 700 go on, and 650 over 500 stops: the record with 900 is never
// asked for.
TEST(ObjectLayerResults, BestResultIsSoughtWhileTheBoundPromisesMore) {
    struct Case {
        const char* name;
        std::vector<CObjectLayerResult> records;
        int chosen;
        int asked;
    };
    const Case cases[] = {
            {"no result", {{false, 0, 0, 0}}, 0, 1},
            {"bound reached at once", {{true, 500, 500, 0}, {true, 900, 400, 1}}, 0, 1},
            {"better ones while the bound allows",
             {{true, 500, 800, 0}, {true, 600, 700, 1}, {true, 650, 500, 2}, {true, 900, 400, 3}},
             2,
             3},
            {"equal quality keeps the first", {{true, 500, 800, 0}, {true, 500, 700, 1}, {false, 0, 0, 2}}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Serves both as the position of the next record and as the count of requests, so the test
        // sees exactly how far the search went.
        size_t asked = 0;
        const CObjectLayerResult best = ChooseBestObjectLayerResult([&] { return c.records[asked++]; });
        EXPECT_EQ(best.Index, c.chosen);
        EXPECT_EQ(static_cast<int>(asked), c.asked);
    }
    // The bound rises from 800 to 900. Bounds may only fall or stay from one result to the next,
    // since stopping early would otherwise be unfounded, and a rise is reported as an internal
    // error.
    const std::vector<CObjectLayerResult> growing = {{true, 500, 800, 0}, {true, 400, 900, 1}};
    size_t asked = 0;
    EXPECT_EQ(InternalErrorSourceOf([&] { ChooseBestObjectLayerResult([&] { return growing[asked++]; }); }),
              "XDocumentAnalyzer");
}

namespace {

// A page whose first line is its own words and whose second line lies on a
// scan placed on the page; the scripted recogniser reads the first line as
// given (by default a misreading), so a block's text tells whether it was
// recognised.
struct CBornDigitalPage {
    CPtr<IAnalysisPage> page;
    CPtr<IPageObjectSource> source;

    explicit CBornDigitalPage(const std::u16string& ownWord)
        : CBornDigitalPage({ownWord, u"report"}, "Annual report", u"Amnual rep0rt") {}

    // strokes: the ink of a second image placed under the scan (a signature),
    // none when empty.
    CBornDigitalPage(const std::vector<std::u16string>& ownWords, const std::string& drawn,
                     const std::u16string& recognised, const std::vector<CRect>& strokes = {}) {
        std::vector<CPtr<EngineHost::CPageTextRun>> runs;
        // Words are 24 pixels a character with 36 between them, well over a quarter of the
        // 42-pixel size, so they are not joined. "Annual" takes 40 to 184 and "report" 220 to 364,
        // which leaves this at 400; the scripted line below ends there.
        int left = 40;
        for (const std::u16string& word : ownWords) {
            runs.push_back(TextRun(word, left, 20, 24, 42, static_cast<int>(runs.size()) + 1));
            left += 24 * static_cast<int>(word.size()) + 36;
        }
        // The page is 720 wide unless the words need more: the six words of the company sentence
        // leave the position at 928 and make it 968.
        const int width = std::max(720, left + 40);
        EngineHost::Testing::CTextDrawing own;
        own.Lines = {drawn};
        EngineHost::Testing::CTextDrawing scanned;
        scanned.Lines = {"Scanned text"};
        scanned.Top = 240;
        page = EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(width, 400, {own, scanned}, strokes).Get());
        source = SourceOf(runs);
        CPtr<EngineHost::CPageImageObject> scan(new EngineHost::CPageImageObject);
        // Surrounds the second line only. The first line ends at 62, so the own words have no
        // image under them.
        scan->rect = CRect(20, 220, 700, 300);
        source->GetRasters()->Add(scan.Get());
        if (!strokes.empty()) {
            CPtr<EngineHost::CPageImageObject> image(new EngineHost::CPageImageObject);
            // Starts 5 pixels below the scan, which ends at 300, so the two images do not touch
            // and stay separate.
            image->rect = CRect(30, 305, 400, 395);
            source->GetRasters()->Add(image.Get());
        }
        page->SetOwnObjects(source.Get());
        // The first entry covers the own words and the second the scan's line. The tests open a
        // CScriptedSessionsScope before they build the page, because the script is set here; a
        // test that needs other readings sets a new script afterwards.
        EngineHost::SetRecognizerScript({{CRect(40, 20, left, 62), OxObj::CUnicodeString(recognised.c_str())},
                                         {CRect(40, 240, 500, 282), u"Scanned text"}});
    }

    // Reads the page's layout, so it is meaningful only after Recognize(). The rectangles are the
    // bounds of the picture blocks' regions.
    std::vector<CRect> PictureRects() const {
        std::vector<CRect> rects;
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        for (int i = 0; i < blocks->GetCount(); i++) {
            if (dynamic_cast<ILAPictureBlock*>(blocks->GetItem(i)) != nullptr) {
                rects.push_back(blocks->GetItem(i)->GetRegion()->GetBoundingRect());
            }
        }
        return rects;
    }

    // Gives the text blocks in layout order and passes over blocks of other kinds, so a picture
    // shows up here only as a text that is absent.
    std::vector<std::string> BlockTexts() const {
        std::vector<std::string> texts;
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        for (int i = 0; i < blocks->GetCount(); i++) {
            if (IsTextBlock(blocks->GetItem(i))) {
                texts.push_back(AsTextBlock(blocks->GetItem(i))->GetText()->GetPlainText().ToUtf8());
            }
        }
        return texts;
    }
};

class BornDigitalPass : public ::testing::Test {
protected:
    CExtractionStagesKept stages;
    void SetUp() override {
        RegisterGeneralImageObjectClassifiers();
        ConnectSeparatorStages();
    }

    // A search that proposes the upper and the lower half of the page as text
    // blocks and notes what the pass gave it.
    CAnalysisStages HalvesStages() {
        // The function keeps a pointer to the fixture and writes into its fields on each pass, so
        // the values of the last pass remain. The stages must not be used after the fixture is
        // gone; the tests hold them in a scope within their bodies.
        return ProposingStages([this](const CModelSearchContext& context, CDocumentAnalysisResult& result) {
            allowedModels = context.AllowedModels;
            suppliedWords = 0;
            for (const CImageObject* o = context.Store->GetExtractedObjects().Objects().First(); o != nullptr;
                 o = CImageObjectList::Next(o)) {
                suppliedWords += o->Kind() == IOK_XText ? 1 : 0;
            }
            // The halves are taken from the pass's own page rectangle and not from fixed numbers,
            // so they also fit the wider pages. On a page 400 high the cut is at 200, between the
            // own line, which ends at 62, and the scan, which starts at 220.
            const CRect all = PageRectOf(context);
            const int middle = (all.top + all.bottom) / 2;
            result.AddBlock(
                    new CFoundTextBlock(Rgn::CRegion(CRect(all.left, all.top, all.right, middle)), 0, false, false));
            result.AddBlock(
                    new CFoundTextBlock(Rgn::CRegion(CRect(all.left, middle, all.right, all.bottom)), 0, false, false));
        });
    }

    void Recognize(IAnalysisPage* page) {
        CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
        CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
        CPtr<CAnalyzerStandIn> analyzer(new CAnalyzerStandIn);
        // The manager is given the addresses of the fixture's callback and flags, so messages and
        // flags can be checked once the call has returned.
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        manager.RecognizeAndSynthesize(page, params.Get(), synthesis.Get());
    }

    CRecordingCallback callback;
    int flags = 0;
    DWORD allowedModels = 0;
    // Starts below zero, so a count of 0 proves that a pass ran and found no words.
    int suppliedWords = -1;
};

} // namespace

TEST_F(BornDigitalPass, OwnWordsAreTheTextAndOnlyTheScanIsRecognised) {
    EngineHost::CScriptedSessionsScope scripted;
    CRecognitionTestPreparerScope preparer;
    CAnalysisStagesScope search(HalvesStages());
    // The page is built after the three scopes, as its constructor already writes the recogniser's
    // script.
    CBornDigitalPage born(u"Annual");
    Recognize(born.page.Get());
    // The words reach the models as ready word objects; the models that the
    // words make unnecessary are not asked for.
    EXPECT_GT(suppliedWords, 0);
    // The bits 0x1 and 0x4 are those that ObjectLayerModelMask() clears when the words can be
    // relied on.
    EXPECT_EQ(allowedModels & 0x5u, 0u);
    EXPECT_EQ(born.BlockTexts(), (std::vector<std::string>{"Annual report", "Scanned text"}));
    EXPECT_EQ(flags, 0);
}

TEST_F(BornDigitalPass, UnreadableOrRepeatedOwnWordsAreRecognised) {
    EngineHost::CScriptedSessionsScope scripted;
    CRecognitionTestPreparerScope preparer;
    CAnalysisStagesScope search(HalvesStages());
    // The first word's font has no text for its first glyph.
    CBornDigitalPage born(u"\uFFFDnnual");
    Recognize(born.page.Get());
    // The recogniser reads the line the page's own words cannot be trusted for.
    EXPECT_EQ(born.BlockTexts(), (std::vector<std::string>{"Amnual rep0rt", "Scanned text"}));
}

// Recognition replaces the own words only if the dictionary does not know them and does know what
// was recognised. Names that it knows in neither form stay as the page has them, though they were
// recognised for the comparison.
TEST_F(BornDigitalPass, OwnWordsNoDictionaryKnowsAreRecognisedWhereRecognitionReadsWords) {
    const std::vector<std::u16string> dictionary = {u"The", u"annual", u"report", u"of", u"the", u"company"};
    // The full stop after the last word is not in the dictionary's entry, yet the sentence must
    // pass as known.
    const std::vector<std::u16string> proper = {u"The", u"annual", u"report", u"of", u"the", u"company."};
    // A font whose map gives each glyph the next letter.
    const std::vector<std::u16string> shifted = {u"Uif", u"boovbm", u"sfqpsu", u"pg", u"uif", u"dpnqboz."};
    const std::vector<std::u16string> names = {u"Vrana", u"Kelsko", u"Drevnik", u"Ostrava"};
    struct Case {
        const char* name;
        std::vector<std::u16string> own;
        std::u16string recognised;
        bool withDictionary;
        std::string firstBlock;
        // Counts the blocks that went to the recogniser: 1 is the scan alone, 2 means that the own
        // line was read as well, whether or not its reading was used.
        size_t recognisedBlocks;
        // A message is expected only when the own text is actually given up, not when it was
        // merely checked.
        bool warned;
    };
    const std::vector<Case> cases = {
            {"words the dictionary knows are the text unasked", proper, u"The amnual rep0rt of the company.", true,
             "The annual report of the company.", 1, false},
            {"shifted letters give way to the recognised words", shifted, u"The annual report of the company.", true,
             "The annual report of the company.", 2, true},
            {"recognition that finds no dictionary words keeps the own words", names, u"Vrama Ke1sko Drevnik 0strava",
             true, "Vrana Kelsko Drevnik Ostrava", 2, false},
            {"without a dictionary the own words are the text", shifted, u"The annual report of the company.", false,
             "Uif boovbm sfqpsu pg uif dpnqboz.", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHost::CScriptedSessionsScope scripted;
        CRecognitionTestPreparerScope preparer;
        CAnalysisStagesScope search(HalvesStages());
        // Each case opens a new scripted scope and sets the dictionary within it, so the last case
        // runs without one.
        if (c.withDictionary) {
            EngineHost::SetDictionaryScript(dictionary);
        }
        std::string drawn;
        for (const std::u16string& word : c.own) {
            // The own words are also what is drawn, joined by spaces. The recogniser's answer
            // comes from the script, so the shifted letters in the picture do not affect it.
            drawn += (drawn.empty() ? "" : " ") + OxObj::CUnicodeString(word.c_str()).ToUtf8();
        }
        CBornDigitalPage born(c.own, drawn, c.recognised);
        // The callback belongs to the fixture and is shared by the cases; without this a warning
        // from an earlier case would count for the later ones.
        callback.MessageTexts.clear();
        Recognize(born.page.Get());
        EXPECT_EQ(born.BlockTexts(), (std::vector<std::string>{c.firstBlock, "Scanned text"}));
        EXPECT_EQ(EngineHost::RecognizedBlockTextureCounts().size(), c.recognisedBlocks);
        const bool warned =
                std::any_of(callback.MessageTexts.begin(), callback.MessageTexts.end(),
                            [](const std::string& text) { return text.find("own text") != std::string::npos; });
        EXPECT_EQ(warned, c.warned);
    }
}

// A signature: one looping stroke across the image, drawn as touching dabs.
std::vector<CRect> SignatureStrokes() {
    std::vector<CRect> dabs;
    for (int x = 50; x < 370; x += 3) {
        // Goes from 0 to 15 and starts again, a wave of 48 pixels. The first dab, at x = 50, has
        // 50 / 3 = 16 and so phase 0.
        const int phase = (x / 3) % 16;
        // Rises from 320 to 352 at phase 8 and returns.
        const int y = 320 + 4 * (phase < 8 ? phase : 16 - phase);
        // Neighbouring dabs are 3 pixels apart across and 4 down but 6 wide and high, so they
        // overlap and form one connected stroke. It covers 50 to 374 across and 320 to 358 down,
        // inside the image from 30, 305 to 400, 395.
        dabs.emplace_back(x, y, x + 6, y + 6);
    }
    return dabs;
}

TEST_F(BornDigitalPass, AnImageOfAStrokeIsAPictureAndAnImageOfPrintedTextIsRead) {
    EngineHost::CScriptedSessionsScope scripted;
    CRecognitionTestPreparerScope preparer;
    // The own words' line, the scan's line and the signature's strokes, each
    // proposed as text: the reading of the page took the signature for a word.
    CAnalysisStagesScope search(
            ProposingStages([](const CModelSearchContext& context, CDocumentAnalysisResult& result) {
                const CRect all = PageRectOf(context);
                // Page pixels (the page is 720 x 400) to the search's.
                const auto at = [&all](int l, int t, int r, int b) {
                    return CRect(all.left + l * all.Width() / 720, all.top + t * all.Height() / 400,
                                 all.left + r * all.Width() / 720, all.top + b * all.Height() / 400);
                };
                // The third rectangle encloses the whole stroke. Proposing it as text puts the
                // decision on the later steps, which have to turn it into a picture.
                for (const CRect& rect : {at(30, 10, 700, 70), at(30, 230, 700, 295), at(45, 315, 380, 360)}) {
                    result.AddBlock(new CFoundTextBlock(Rgn::CRegion(rect), 0, false, false));
                }
            }));
    CBornDigitalPage born({u"Annual", u"report"}, "Annual report", u"Amnual rep0rt", SignatureStrokes());
    // Replaces the script of the page's constructor. The stroke gets a reading of its own, so if
    // it were taken for text, a third entry would appear among the block texts.
    EngineHost::SetRecognizerScript({{CRect(40, 20, 400, 62), u"Amnual rep0rt"},
                                     {CRect(40, 240, 500, 282), u"Scanned text"},
                                     {CRect(40, 310, 380, 370), u"STI NA"}});
    Recognize(born.page.Get());
    // The printed text on the scan is still read; the stroke is no text.
    EXPECT_EQ(born.BlockTexts(), (std::vector<std::string>{"Annual report", "Scanned text"}));
    const std::vector<CRect> pictures = born.PictureRects();
    ASSERT_EQ(pictures.size(), 1u);
    // These limits require the picture to hold the stroke, up to a few pixels at its right and
    // lower ends.
    EXPECT_LE(pictures[0].top, 320);
    EXPECT_GE(pictures[0].bottom, 350);
    EXPECT_LE(pictures[0].left, 50);
    EXPECT_GE(pictures[0].right, 370);
    EXPECT_GE(pictures[0].top, 300); // the scan above stays apart
}

TEST(ImageInkTest, LinesOfLettersOfACommonSizeAreTextStrokesAndMassesAreNot) {
    // Letters (or letters run together) of a line: x, top, width, height.
    const auto line = [](int top, int count) {
        std::vector<CRectangularArea> marks;
        for (int i = 0; i < count; i++) {
            // Heights of 14, 16 and 18 in turn, as letters of one size differ. All marks end at
            // top + 18, a common baseline, and stand 4 pixels apart: the first is 20, 4, 38, 18
            // and the second 42, 2, 60, 18.
            const int height = 14 + (i % 3) * 2;
            marks.emplace_back(20 + 22 * i, top + 18 - height, 38 + 22 * i, top + 18);
        }
        return marks;
    };
    // The second line starts 30 lower, 12 pixels under the baseline of the first, so the marks
    // have to be sorted into lines before they are compared.
    std::vector<CRectangularArea> paragraph = line(0, 12);
    for (const CRectangularArea& mark : line(30, 10)) {
        paragraph.push_back(mark);
    }
    struct CCase {
        const char* name;
        std::vector<CRectangularArea> marks;
        bool text;
    };
    // Three marks side by side are the fewest that pass as a line. The other cases each fail for
    // one reason: sizes too different, a mass among small marks, no neighbours on the same line,
    // or marks of 2 pixels, too small for letters despite their regular spacing.
    const CCase cases[] = {
            {"a line of letters", line(0, 12), true},
            {"a paragraph of two lines", paragraph, true},
            {"a printed word as three pieces", line(0, 3), true},
            {"two pieces", line(0, 2), false},
            // A signature: one looping stroke, the bar over it and a dot.
            {"a signature", {{140, 944, 399, 999}, {174, 958, 241, 971}, {336, 955, 342, 961}}, false},
            // A drawn stroke over a rule.
            {"a stroke on a rule", {{137, 1027, 375, 1057}, {286, 1056, 289, 1058}}, false},
            // A photograph's masses: one large, a few small ones around it.
            {"a photograph",
             {{0, 0, 200, 150}, {210, 10, 225, 24}, {230, 12, 244, 26}, {250, 8, 265, 23}, {270, 10, 284, 25}},
             false},
            // Letters standing each on its own line (a column of marks).
            {"marks one under another", {{0, 0, 14, 14}, {0, 30, 14, 44}, {0, 60, 14, 74}, {0, 90, 14, 104}}, false},
            {"specks", {{0, 0, 2, 2}, {5, 0, 7, 2}, {10, 0, 12, 2}, {15, 0, 17, 2}}, false},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(HoldsTextLines(c.marks), c.text) << c.name;
    }
}

TEST_F(BornDigitalPass, WithoutOwnObjectsThePageIsReadAsAScan) {
    EngineHost::CScriptedSessionsScope scripted;
    CRecognitionTestPreparerScope preparer;
    CAnalysisStagesScope search(HalvesStages());
    CBornDigitalPage born(u"Annual");
    // The constructor has already attached the own objects, and this takes them away again. The
    // image and the script stay the same, so the difference from the first test of this fixture
    // comes from the objects alone.
    born.page->SetOwnObjects(nullptr);
    Recognize(born.page.Get());
    EXPECT_EQ(suppliedWords, 0);
    // Without own words both models stay allowed, the opposite of the page that has them.
    EXPECT_EQ(allowedModels & 0x5u, 0x5u);
    EXPECT_EQ(born.BlockTexts(), (std::vector<std::string>{"Amnual rep0rt", "Scanned text"}));
}
