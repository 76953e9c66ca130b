/*
 * Draws pages with known contents, runs parts of the legacy layout pipeline over them, and checks
 * what becomes of pictures, framed text, edge shadows and contents leaders. Each test draws
 * through CLegacyPage, calls Extract once, builds words in place in the page's object list, and
 * then hands its lists to the builder or filter it tests. Positions are given in page pixels while
 * results come back in reduced pixels, so expected rectangles pass through Reduced or are divided
 * by the scale. Objects are picked out by class bits, and the failure messages list what was
 * found.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7/La7LineBuilder.h"
#include "Legacy/La7/La7WordBuilder.h"
#include "Legacy/La7/LayoutBuilder.h"
#include "Legacy/La7Pictures/BoxesBuilder.h"
#include "Legacy/La7Pictures/FramedObjectExtractor.h"
#include "Legacy/La7Pictures/LA7TableOfContentsExtractor.h"
#include "LineTests/ExtractedPageLines.h"
#include "Page/Images/ImageSourceObjects.h"
#include "Page/La7PagePictures/PicBuild.h"
#include "Page/La7PagePictures/ShadowExp.h"
#include "PictureTests/DrawnPictures.h"
#include "Tests/BlankImageViews.h"

namespace {

// A drawn page turned into the legacy pipeline's old image objects by the page
// extraction, at the image source's reduced scale.
struct CLegacyPage {
    // Members are destroyed in reverse order, so the context goes first, and the lists and the
    // source go before the view they were built from. Keep this order when adding a member.
    CRenderedTextPage page;
    OxObj::CPtr<CExtractedImageObjects> extracted{new CExtractedImageObjects()};
    OxObj::CPtr<CImageForAnalysis> view;
    std::unique_ptr<CImageSrc> source;
    std::unique_ptr<CImageSourceObjects> lists;
    std::unique_ptr<LA7::CGlobalContextScope> context;
    // Holds 1 until Extract sets it, so a rectangle reduced before that comes back in page pixels.
    int scale = 1;

    CLegacyPage(int width, int height) : page(width, height) {}

    // Must run after all drawing and before Objects, Separators, BuildWords or BuildLines, because
    // these use lists that are null until now. The steps depend on each other: the view gives the
    // source, the source gives the lists, and only then can the extracted objects be filled in.
    void Extract() {
        ExtractDrawnPageObjects(page, true, *extracted);
        view = ViewOf(CRenderedTextPage::Resolution, page.Image().width(), page.Image().height());
        source = std::make_unique<CImageSrc>(*view, ImageSrcReduceMode);
        lists = std::make_unique<CImageSourceObjects>(*source);
        FillImageSourceObjects(*extracted, *lists, nullptr);
        // Whole-number division: the tests count on the page resolution being a multiple of the
        // reduced one, or positions would drift across the page.
        scale = CRenderedTextPage::Resolution / source->ReducedResolution();
        context = std::make_unique<LA7::CGlobalContextScope>(source->ReducedResolution());
    }
    // Page pixels to reduced pixels.
    CRectangularArea Reduced(int left, int top, int right, int bottom) const {
        // Each edge is divided on its own and loses its fraction. At a scale of 2, for example, an
        // edge at 415 becomes 207, so comparisons can be off by one reduced pixel.
        return CRectangularArea(left / scale, top / scale, right / scale, bottom / scale);
    }
    CImageObjectList& Objects() { return lists->List(3); }
    CImageObjectList& Separators() { return lists->List(1); }
    // The words of the page's objects, as the legacy word builder makes them.
    void BuildWords() {
        const LA7::CWordBuilderParams wordParams;
        LA7::CWordBuilder(Objects(), wordParams).Build();
    }
    // The lines over the words.
    void BuildLines() {
        const LA7::CLineBuilderParameters lineParams;
        const CImageObjectList noRules;
        // Works in place on the list that BuildWords has already changed, so the words must be
        // built first. The rule list is passed empty.
        LA7::CLineBuilder(Objects(), Separators(), noRules, lineParams).Build();
    }
};

// The cast is unchecked, so it may be used only on lists known to hold old image objects, as those
// of the legacy pipeline do here.
const COldImageObject& Old(const CImageObject* o) { return *static_cast<const COldImageObject*>(o); }

// The rectangles of the objects of the class, for the failure messages.
std::string Describe(const CImageObjectList& list, std::uint32_t mask) {
    std::string text;
    for (const CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (Old(o).ClassBits().HasAny(mask)) {
            char cls[16];
            // Sixteen characters are enough: a colon, at most eight hex digits, a space and the
            // closing zero take eleven.
            std::snprintf(cls, sizeof(cls), ":%x ", static_cast<unsigned>(Old(o).ClassBits()));
            text += std::to_string(o->left) + "," + std::to_string(o->top) + "," + std::to_string(o->right) + "," +
                    std::to_string(o->bottom) + cls;
        }
    }
    return text;
}

// An object matches if it has at least one bit of the mask, so a combined mask such as 0x4 | 0x8
// collects both kinds. The result keeps the list's order and only points at the objects, so it
// must not be used after they are gone.
std::vector<const COldImageObject*> OfClass(const CImageObjectList& list, std::uint32_t mask) {
    std::vector<const COldImageObject*> found;
    for (const CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (Old(o).ClassBits().HasAny(mask)) {
            found.push_back(&Old(o));
        }
    }
    return found;
}

// Shared edges count as inside, so a rectangle lies inside itself.
bool Inside(const CRectangularArea& outer, const CRectangularArea& inner) {
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

// Page pixels of the picture page: a photograph with a caption under it and a line of
// text above it.
constexpr int photoLeft = 300;
constexpr int photoTop = 400;
constexpr int photoRight = 1300;
constexpr int photoBottom = 1200;
// The caption's baseline is 90 page pixels below the photograph's bottom edge, which leaves a
// clear gap between picture and text.
constexpr int captionBaseline = 1290;

} // namespace

TEST(La7PicturesPage, APhotographBecomesOnePictureAndItsCaptionStaysText) {
    CLegacyPage page(1800, 1600);
    page.page.Text(300, 250, SampleTextLine(3, 6), 12);
    DrawGreyPicture(page.page.Canvas(), CRectangularArea(photoLeft, photoTop, photoRight, photoBottom));
    page.page.Text(photoLeft, captionBaseline, QStringLiteral("Figure 1. The harbour at dawn, seen from the hill"), 12);
    page.Extract();
    page.BuildWords();
    page.BuildLines();
    // The picture builder works on the page's objects with the solid zones.
    CImageObjectList objects;
    objects.AddListLast(page.Objects());
    // The solid zones come from list 6 as clones, so that list keeps its own objects. The
    // separators are cloned too, and the builder works on the copies.
    CloneObjectsOfClass(page.lists->List(6), objects, AllClassBits);
    CImageObjectList separators;
    CloneObjectsOfClass(page.Separators(), separators, AllClassBits);
    CImageObjectList rejected;
    const LA7::CPictureBuilderParams params;
    LA7::CPictureBuilder(*page.lists, objects, separators, rejected, params).Build();

    const auto pictures = OfClass(objects, 0x1);
    SCOPED_TRACE("pictures " + Describe(objects, 0x1));
    // Has to stop the test on failure, since the next line reads the first element.
    ASSERT_EQ(pictures.size(), 1u);
    const COldImageObject& picture = *pictures[0];
    const CRectangularArea photo = page.Reduced(photoLeft, photoTop, photoRight, photoBottom);
    CRectangularArea near = photo;
    // Allows the picture four reduced pixels beyond the drawn photograph, room for rounding and
    // for the edge of the outline.
    near.Inflate(4, 4);
    EXPECT_TRUE(Inside(near, picture.Rect()));
    // The outline covers the photograph.
    EXPECT_FALSE(picture.RegionRects().IsEmpty());
    // More than nine tenths of the photograph must be covered. At a scale of 2 it measures 500 by
    // 400, or 200000 pixels, so the overlap must be above 180000.
    EXPECT_GT(10 * picture.RegionRects().IntersectionArea(photo.ToRect()), 9LL * photo.Area());
    EXPECT_GT(picture.Parts().NumberOfChildren(), 1);

    // The caption and the line above stay text outside the picture.
    const int captionTop = (captionBaseline - 40) / page.scale;
    int captionText = 0;
    int lineAbove = 0;
    for (const COldImageObject* text : OfClass(objects, 0x1200 | 0x2400)) {
        EXPECT_FALSE(text->Rect().Intersects(picture.Rect()));
        captionText += text->top >= captionTop ? 1 : 0;
        lineAbove += text->bottom < photo.top ? 1 : 0;
    }
    // These two counts also keep the loop above from passing merely because no text was found.
    EXPECT_GE(captionText, 1);
    EXPECT_GE(lineAbove, 1);
    EXPECT_LT(picture.bottom, captionTop);
}

TEST(La7PicturesPage, TheTextOfARuledBoxIsTakenOutAndGivenBack) {
    CLegacyPage page(1800, 1400);
    page.page.Text(200, 200, SampleTextLine(1, 7), 12);
    {
        QPainter painter(&page.page.Canvas());
        painter.setPen(QPen(Qt::black, 4));
        // The box runs from 300 to 1300 across and from 400 to 800 down, the same numbers as the
        // inside rectangle further on. The four baselines from 480 to 720 lie within it.
        painter.drawRect(QRect(300, 400, 1000, 400));
    }
    for (int i = 0; i < 4; i++) {
        page.page.Text(350, 480 + 80 * i, SampleTextLine(i, 6), 12);
    }
    page.page.Text(200, 1100, SampleTextLine(5, 7), 12);
    page.Extract();
    page.BuildWords();

    // The frame: the box its rules enclose, with the rules as its pieces.
    OxObj::CArray<const COldImageObject*> horizontal;
    OxObj::CArray<const COldImageObject*> vertical;
    for (const COldImageObject* rule : OfClass(page.Separators(), 0x4 | 0x8)) {
        (rule->ClassBits().HasAny(0x4) ? horizontal : vertical).Add(rule);
    }
    OxObj::CArray<CRectangularArea> boxes;
    OxObj::CArray<CRectangularArea> grid;
    LA7::CBoxesBuilder(horizontal, vertical).Run(boxes, grid);
    ASSERT_EQ(boxes.Size(), 1);
    auto* frame = new COldImageObject(boxes[0]);
    frame->ClassBitsForUpdate() = 0x1;
    // Clones every rule of the page, which suits this test because the box is the only thing drawn
    // with rules.
    CloneObjectsOfClass(page.Separators(), frame->Parts(), 0x4 | 0x8);
    // The box from the builder gives way to the bounds of the rules themselves, so the frame's
    // rectangle agrees with its parts.
    frame->SetRect(BoundingRectOfClass(frame->Parts(), AllClassBits));
    CImageObjectList& objects = page.Objects();
    objects.AddLast(frame);
    // The frame was added at the end, so the list is put back in top-left order before the
    // extractor reads it.
    LA7::SortObjectsByTopLeft(objects);
    // Taken after the frame joined the list, so the frame is part of the count that must be
    // restored at the end.
    const int before = objects.NumberOfChildren();

    CImageObjectList framed;
    const LA7::CFramedObjectExtractorParams params;
    LA7::CFramedObjectExtractor(framed, params).Run(objects);
    SCOPED_TRACE("framed " + Describe(framed, AllClassBits));
    ASSERT_GE(framed.NumberOfChildren(), 8);
    const CRectangularArea inside = page.Reduced(300, 400, 1300, 800);
    for (const CImageObject* o = framed.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        EXPECT_TRUE(Inside(inside, *o));
    }
    EXPECT_GE(OfClass(framed, 0x1200).size(), 16u);
    // The text outside the frame stays, and inside it only the words the
    // classification takes for lines; nothing is lost when the framed text comes back.
    int outside = 0;
    SCOPED_TRACE("left " + Describe(objects, AllClassBits));
    for (const COldImageObject* word : OfClass(objects, 0x1200)) {
        if (Inside(inside, word->Rect())) {
            // A word may remain inside the frame only if it also carries a bit of 0x2400.
            EXPECT_TRUE(word->ClassBits().HasAny(0x2400));
        } else {
            outside++;
        }
    }
    EXPECT_GE(outside, 10);
    objects.AddListLast(framed);
    LA7::SortObjectsByTopLeft(objects);
    EXPECT_EQ(objects.NumberOfChildren(), before);
}

TEST(La7PicturesPage, ADarkBandAlongTheEdgeIsShadowAndThePageNumberStays) {
    CLegacyPage page(1800, 2400);
    // The band is 60 pixels wide and runs the full height at the left edge, far from the text that
    // starts at 300.
    page.page.Box(0, 0, 60, 2400);
    for (int i = 0; i < 6; i++) {
        page.page.Text(300, 300 + 90 * i, SampleTextLine(i, 6), 12);
    }
    page.page.Text(880, 2280, QStringLiteral("17"), 12);
    page.Extract();
    page.BuildWords();
    CImageObjectList pageObjects;
    CloneObjectsOfClass(page.Separators(), pageObjects, AllClassBits);
    // Separators and objects are put together in one list, so the band is judged whichever of the
    // two lists the extraction placed it in.
    CloneObjectsOfClass(page.Objects(), pageObjects, AllClassBits);
    const CRectangularArea pageRect(0, 0, page.source->ReducedWidth(), page.source->ReducedHeight());
    const LA7::CShadowFilterParams params;
    const LA7::CShadowFilter filter(pageRect, pageObjects, *page.source, params);

    const CRectangularArea band = page.Reduced(0, 0, 60, 2400);
    const CRectangularArea number = page.Reduced(850, 2200, 1000, 2300);
    int bandPieces = 0;
    int numberPieces = 0;
    for (const CImageObject* o = pageObjects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        SCOPED_TRACE(testing::Message() << o->left << "," << o->top << "," << o->right << "," << o->bottom);
        // The band is tested first, so even a piece with word bits must count as shadow when it
        // lies there. Pieces that are in neither region and have no word bits are not judged at
        // all.
        if (Inside(band, *o)) {
            EXPECT_TRUE(filter.IsShadow(Old(o)));
            bandPieces++;
        } else if (Inside(number, *o) || Old(o).ClassBits().HasAny(0x1200)) {
            EXPECT_FALSE(filter.IsShadow(Old(o)));
            numberPieces += Inside(number, *o) ? 1 : 0;
        }
    }
    EXPECT_GE(bandPieces, 1);
    EXPECT_GE(numberPieces, 1);
}

namespace {

// A contents entry: a title, a dotted leader of square dots and a page number.
void DrawEntry(CRenderedTextPage& page, int baseline, const QString& title, int number) {
    page.Text(200, baseline, title, 14);
    // The dots start a little after the title (about 30 pixels a letter).
    for (int x = 230 + 32 * static_cast<int>(title.size()); x < 1400; x += 24) {
        page.Box(x, baseline - 6, x + 7, baseline + 1);
    }
    page.Text(1430, baseline, QString::number(number), 14);
}

} // namespace

TEST(La7PicturesPage, EachStackOfLeaderRowsOfAContentsPageBecomesOneTextBlock) {
    CLegacyPage page(1800, 2200);
    static const char* const titles[] = {"Introduction", "Getting started", "Reading the page", "Columns",
                                         "Tables",       "Pictures",        "Recognition",      "Index"};
    // Two stacks of four entries, a paragraph of running text between them, and a
    // plain rule across the first stack's middle.
    for (int i = 0; i < 4; i++) {
        DrawEntry(page.page, 300 + 80 * i, QString::fromLatin1(titles[i]), 3 + 7 * i);
        DrawEntry(page.page, 1400 + 80 * i, QString::fromLatin1(titles[4 + i]), 40 + 9 * i);
    }
    // Lies between the baselines at 380 and 460, within the first stack, so it must go when that
    // stack becomes a block.
    page.page.Box(260, 415, 1460, 419);
    page.page.Text(200, 900, SampleTextLine(2, 7), 12);
    page.page.Text(200, 980, SampleTextLine(4, 7), 12);
    page.Extract();
    page.BuildWords();
    CImageObjectList& objects = page.Objects();
    CImageObjectList& separators = page.Separators();
    const int leaders = static_cast<int>(OfClass(separators, 0x40).size());
    SCOPED_TRACE("separators " + Describe(separators, AllClassBits));
    // Eight leader rows are drawn, and at least six must be recognised before the extractor's
    // result says anything.
    ASSERT_GE(leaders, 6);

    // The character height of the page's words.
    std::vector<int> heights;
    for (const COldImageObject* word : OfClass(objects, 0x1200)) {
        heights.push_back(word->Height());
    }
    ASSERT_FALSE(heights.empty());
    // Finds the median without a full sort. With an even count it takes the upper of the two
    // middle values: for 10, 12, 14 and 16 that is 14.
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    LA7::CTableOfContentsExtractor(heights[heights.size() / 2], 0).Run(objects, separators);

    const auto blocks = OfClass(objects, 0x40000);
    SCOPED_TRACE("blocks " + Describe(objects, 0x40000));
    ASSERT_EQ(blocks.size(), 2u);
    const CRectangularArea firstStack = page.Reduced(150, 220, 1560, 560);
    const CRectangularArea secondStack = page.Reduced(150, 1320, 1560, 1660);
    // Relies on the list holding the upper block before the lower one, since OfClass keeps the
    // list's order.
    EXPECT_TRUE(Inside(firstStack, blocks[0]->Rect()));
    EXPECT_TRUE(Inside(secondStack, blocks[1]->Rect()));
    // The casts are unchecked and rest on objects with bit 0x40000 being paragraphs.
    for (const LA7::CImageParagraph* block :
         {static_cast<const LA7::CImageParagraph*>(blocks[0]), static_cast<const LA7::CImageParagraph*>(blocks[1])}) {
        // Titles and page numbers both.
        EXPECT_LT(block->left, 260 / page.scale);
        // The dots end by 1405 and the numbers start at 1430, so a right edge beyond 1440 shows
        // that the numbers were taken in. Eight parts are the least that four titles and four
        // numbers can give.
        EXPECT_GT(block->right, 1440 / page.scale);
        EXPECT_GE(block->Parts().NumberOfChildren(), 8);
    }
    // The leaders and the plain rule inside the first stack are gone; the running text
    // between the stacks stays words.
    EXPECT_TRUE(OfClass(separators, 0x40).empty());
    // The mask 0xc is 0x4 and 0x8 together, the two bits of plain rules.
    for (const COldImageObject* rule : OfClass(separators, 0xc)) {
        EXPECT_FALSE(Inside(firstStack, rule->Rect()));
    }
    int running = 0;
    for (const COldImageObject* word : OfClass(objects, 0x1200)) {
        // The window from 800 to 1020 holds the baselines at 900 and 980 and touches neither
        // stack.
        running += word->top > 800 / page.scale && word->bottom < 1020 / page.scale ? 1 : 0;
    }
    EXPECT_GE(running, 6);
}
