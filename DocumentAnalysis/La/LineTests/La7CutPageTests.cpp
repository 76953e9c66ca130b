/*
 * Draws a titled two-column article, extracts its objects at page resolution and passes them into
 * the reduced lists that the legacy cutter reads. The cutter's leaves are checked first, then the
 * word, line, layout and paragraph builders run over each leaf's own object list, and the
 * resulting text blocks are compared with the drawn rows. Drawing constants are page pixels while
 * leaves and blocks are in reduced pixels, so each comparison multiplies or divides by the scale.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7/LayoutBuilder.h"
#include "Legacy/La7/LineBuilder.h"
#include "Legacy/La7/WordBuilder.h"
#include "Legacy/La7Cuts/ParagraphBuilder.h"
#include "LineTests/ExtractedPageLines.h"
#include "Page/Images/ImageSourceObjects.h"
#include "Page/La7Blocks/RXYCCutter.h"
#include "Tests/BlankImageViews.h"

namespace {

// A two-column article under a title, drawn at 300 dpi.
constexpr int PageWidth = 2480;
constexpr int PageHeight = 1900;
constexpr int TitleBaseline = 170;
constexpr int FirstBaseline = 330;
constexpr int RowPitch = 70;
constexpr int Rows = 20;
constexpr int Columns[] = {150, 1330};
// The gutter between the columns' text, in page pixels.
constexpr int GutterLeft = 1180;
constexpr int GutterRight = 1330;
// The first row of each paragraph, per column; an empty row separates paragraphs.
const std::vector<int> ParagraphStarts[] = {{0, 5, 12}, {0, 8}};

// The row just before a paragraph's start is left blank. Starts 0, 5 and 12 leave rows 4 and 11
// empty; start 0 would need row -1, so it yields no break.
bool IsBreak(int column, int row) {
    for (const int start : ParagraphStarts[column]) {
        if (row + 1 == start) {
            return true;
        }
    }
    return false;
}

// The paragraph of a row (its index in the column), -1 for a break row.
int ParagraphOf(int column, int row) {
    if (IsBreak(column, row)) {
        return -1;
    }
    // Counts the starts at or before the row, beginning at -1: with starts 0, 5 and 12, row 6
    // passes two of them and gives 1. The starts must ascend for this to match their index in the
    // list.
    int paragraph = -1;
    for (const int start : ParagraphStarts[column]) {
        if (row >= start) {
            paragraph++;
        }
    }
    return paragraph;
}

// Members are initialised in declaration order: source is built from view and lists from source,
// so these three must keep their order. The constructor body then draws the page before extracting
// from it.
struct DrawnArticle {
    CRenderedTextPage page{PageWidth, PageHeight};
    OxObj::CPtr<CExtractedImageObjects> extracted{new CExtractedImageObjects()};
    OxObj::CPtr<CImageForAnalysis> view = ViewOf(CRenderedTextPage::Resolution, PageWidth, PageHeight);
    CImageSrc source{*view, ImageSrcReduceMode};
    CImageSourceObjects lists{source};

    DrawnArticle() {
        page.Text(Columns[0], TitleBaseline, QStringLiteral("River barges and canal locks"), 24);
        for (int column = 0; column < 2; column++) {
            for (int row = 0; row < Rows; row++) {
                if (!IsBreak(column, row)) {
                    page.Text(Columns[column], FirstBaseline + RowPitch * row, SampleTextLine(row + 9 * column, 5), 12);
                }
            }
        }
        ExtractDrawnPageObjects(page, true, *extracted);
        FillImageSourceObjects(*extracted, lists, nullptr);
    }
    // Page pixels per reduced pixel, in whole numbers: a reduced resolution of 150 gives 2. The
    // test asserts a positive resolution before calling this.
    int Scale() const { return CRenderedTextPage::Resolution / source.ReducedResolution(); }
};

// Gathers the childless blocks depth first, in sibling order. The vector holds pointers into the
// tree, not copies, so later changes to a leaf's objects show through it.
void CollectLeaves(LA7::CRXYCBlock* block, std::vector<LA7::CRXYCBlock*>& leaves) {
    if (!block->HasChildren()) {
        leaves.push_back(block);
    }
    for (LA7::CRXYCBlock* c = block->First(); c != nullptr; c = c->Next()) {
        CollectLeaves(c, leaves);
    }
}

} // namespace

TEST(La7CutPage, TheArticleIsCutUnderItsTitleAndBetweenItsColumnsAndItsLinesBecomeItsParagraphs) {
    DrawnArticle article;
    ASSERT_GT(article.source.ReducedResolution(), 0);
    const int scale = article.Scale();
    // Legacy parameter defaults can depend on the current context's resolution, so the scope opens
    // with the reduced value before any cutting and lasts through the builders.
    LA7::CGlobalContextScope context(article.source.ReducedResolution());
    const CRectangularArea rect(0, 0, PageWidth / scale, PageHeight / scale);
    OxObj::CArray<OxObj::CRect> rects;
    rects.Add(rect.ToRect());
    Rgn::CRegion region;
    region.SetRects(rects);
    CImageObjectList cutObjects;
    LA7::CRXYCCutter cutter(&article.lists, cutObjects, LA7::CRXYCCutParams::Standard(), rect, region);
    cutter.Run();
    std::vector<LA7::CRXYCBlock*> leaves;
    CollectLeaves(cutter.GetTree(), leaves);

    // The title is one leaf above the columns; no leaf reaches across the gutter or
    // cuts through an object.
    const int titleBottom = (TitleBaseline + 20) / scale;
    // At scale 2 this is 135, between the title's baseline at 85 and the first row's at 165. A
    // leaf with objects that ends by here counts as the title.
    const int columnsTop = (FirstBaseline - 60) / scale;
    int titleLeaves = 0;
    for (const LA7::CRXYCBlock* leaf : leaves) {
        SCOPED_TRACE(testing::Message() << "leaf " << leaf->left << "," << leaf->top << "," << leaf->right << ","
                                        << leaf->bottom);
        if (leaf->objects.IsEmpty()) {
            continue;
        }
        if (leaf->bottom <= columnsTop) {
            titleLeaves++;
            EXPECT_GE(leaf->right * scale, GutterRight);
            continue;
        }
        EXPECT_GE(leaf->top, titleBottom);
        // Fails only when a leaf passes both gutter edges: at scale 2, one from 75 to 700 spans
        // page pixels 150 to 1400.
        EXPECT_FALSE(leaf->left * scale < GutterLeft && leaf->right * scale > GutterRight);
        for (const CImageObject* o = leaf->objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            EXPECT_TRUE(leaf->ContainsWithTolerance(o->Rect(), 0, 0));
        }
    }
    EXPECT_EQ(titleLeaves, 1);

    // The builders over each leaf: words, lines, then paragraphs.
    for (LA7::CRXYCBlock* leaf : leaves) {
        // The four builders share the leaf's object list, so each works on what the earlier ones
        // left there and their order matters.
        const LA7::CWordBuilderParams wordParams;
        LA7::CWordBuilder(leaf->objects, wordParams).Build();
        const LA7::CLineBuilderParameters lineParams;
        const CImageObjectList noRules;
        LA7::CLineBuilder(leaf->objects, leaf->separators, noRules, lineParams).Build();
        const LA7::CLayoutBuilderParameters layoutParams;
        LA7::CLayoutBuilder(leaf->objects, leaf->separators, layoutParams).Build();
        LA7::CParagraphBuilder paragraphs;
        paragraphs.Init(leaf->objects, leaf->separators, LA7::CParagraphBuilderParams::LeafBlockParameters());
        paragraphs.Run();
    }

    // Each drawn paragraph of more than one line is one text block holding its rows
    // and no row of another paragraph.
    for (int column = 0; column < 2; column++) {
        for (std::size_t p = 0; p < ParagraphStarts[column].size(); p++) {
            SCOPED_TRACE(testing::Message() << "column " << column << " paragraph " << p);
            std::vector<int> rows;
            for (int row = 0; row < Rows; row++) {
                if (ParagraphOf(column, row) == static_cast<int>(p)) {
                    rows.push_back(row);
                }
            }
            // The probe points lie 300 pixels into the column and 15 above a baseline, inside the
            // drawn letters. For rows 5 to 10 of the left column at scale 2 they are x 225, y 332
            // and y 507.
            const int midX = (Columns[column] + 300) / scale;
            const int firstY = (FirstBaseline + RowPitch * rows.front() - 15) / scale;
            const int lastY = (FirstBaseline + RowPitch * rows.back() - 15) / scale;
            const LA7::CImageParagraph* holder = nullptr;
            for (const LA7::CRXYCBlock* leaf : leaves) {
                for (const CImageObject* o = leaf->objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
                    const auto* block = dynamic_cast<const LA7::CImageParagraph*>(o);
                    if (block != nullptr && block->left <= midX && midX < block->right && block->top <= firstY &&
                        firstY < block->bottom) {
                        holder = block;
                    }
                }
            }
            ASSERT_NE(holder, nullptr);
            EXPECT_GT(lastY, holder->top);
            EXPECT_LT(lastY, holder->bottom);
            EXPECT_EQ(holder->LineCount(), static_cast<int>(rows.size()));
            // It stops short of the neighbouring paragraphs' rows.
            EXPECT_GT(holder->top * scale, FirstBaseline + RowPitch * (rows.front() - 2));
            // Two rows past the last is the next paragraph's first row. For rows 5 to 10 the limit
            // is 1130, 40 pixels above that row's baseline at 1170.
            EXPECT_LT(holder->bottom * scale, FirstBaseline + RowPitch * (rows.back() + 2) - 40);
        }
    }
}
