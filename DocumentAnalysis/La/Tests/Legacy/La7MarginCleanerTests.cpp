#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Core/RunLength/RLEImageBody.h"
#include "Page/Images/ImageSrc.h"
#include "Page/La7Blocks/MarginCleaner.h"
#include "Tests/BlankImageViews.h"
#include "Tests/ComponentStatisticsOf.h"

namespace {

// A 300 dpi page reduced to 150 dpi: W = 1240, H = 1754; the margin is 8 pixels.
constexpr int W = 1240;
constexpr int H = 1754;
constexpr std::uint32_t LineBits = 0x2000 | 0x1000;

COldImageObject* Object(const CRectangularArea& rect, std::uint32_t bits, int rowRuns) {
    auto* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = bits;
    object->SetStatistics(ComponentStatisticsOf(rect.Area() / 4, rowRuns, rect.Width(), 1, rect.Width()));
    return object;
}

// A text block of 20-pixel lines (ten unless told), 30 apart, with many strokes a row.
LA7::CImageParagraph* TextBlock(int left, int top, int right, int count = 10) {
    std::vector<COldImageObject*> lines;
    for (int i = 0; i < count; i++) {
        lines.push_back(Object(CRectangularArea(left, top + 30 * i, right, top + 30 * i + 20), LineBits,
                               20 * (right - left) / 8));
    }
    auto* block = new LA7::CImageParagraph(lines[0], lines[1], 30);
    for (std::size_t i = 2; i < lines.size(); i++) {
        block->AbsorbLineWithSpacing(lines[i], 30);
    }
    return block;
}

struct CleanPage {
    OxObj::CPtr<CImageForAnalysis> view = ViewOf(300, 2 * W, 2 * H);
    CImageSrc source{*view, ImageSrcReduceMode};
    LA7::CRXYCBlock root{CRectangularArea(0, 0, W, H)};
    CImageObjectList rejected;

    // With the four text blocks of a two-column page, or an empty page.
    explicit CleanPage(bool withText = true) {
        // The blank working image the skew shifts measure.
        OxObj::CPtr<CRLEImageBody> blank(new CRLEImageBody(W, H));
        for (int y = 0; y < H; y++) {
            blank->AppendRow(&RLELine::Terminator);
        }
        source.SetReducedImage(blank, 0);
        if (!withText) {
            return;
        }
        root.objects.AddLast(TextBlock(100, 150, 580));
        root.objects.AddLast(TextBlock(660, 150, 1140));
        root.objects.AddLast(TextBlock(100, 500, 580));
        root.objects.AddLast(TextBlock(660, 500, 1140));
    }
    COldImageObject* Add(COldImageObject* object) {
        root.objects.AddLast(object);
        return object;
    }
    // Cleans the whole page, or the analysed rectangle when one is given, a part of
    // the page's area (the whole image unless told).
    void Clean(const CRectangularArea* analysed = nullptr, const CRectangularArea* pageArea = nullptr) {
        LA7::SortObjectsByTopLeft(root.objects);
        const LA7::CMarginCleanerParameters params;
        LA7::CMarginCleaner cleaner(params, rejected, source);
        if (analysed != nullptr) {
            cleaner.Run(root, *analysed, pageArea != nullptr ? *pageArea : CRectangularArea(0, 0, W, H));
        } else {
            cleaner.Run(root);
        }
        frame = cleaner.Frame();
        content = cleaner.Content();
    }
    bool Kept(const CImageObject* object) const { return root.objects.HasChild(object); }
    bool Rejected(const CImageObject* object) const { return rejected.HasChild(object); }
    LA7::CMarginRect frame{};
    LA7::CMarginRect content{};
};

// A picture on the two-column page, kept or rejected. Both-way runs of a picture with
// shapes in it, so that it is not frame-like.
struct CPictureCase {
    const char* name;
    CRectangularArea rect;
    bool kept;
};

void ExpectPicturesKept(const std::vector<CPictureCase>& cases) {
    for (const CPictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        LA7::CGlobalContextScope context(150);
        CleanPage page;
        COldImageObject* picture = page.Add(Object(c.rect, 0x1, 2 * c.rect.Height()));
        page.Clean();
        EXPECT_EQ(page.Kept(picture), c.kept);
        EXPECT_EQ(page.Rejected(picture), !c.kept);
    }
}

} // namespace

TEST(La7MarginCleaner, MarginSpecksGoWhileThePageNumberAndTheTextStay) {
    LA7::CGlobalContextScope context(150);
    CleanPage page;
    ASSERT_EQ(page.source.ReducedWidth(), W);
    // Letter-like specks in the left and right margins and a page number centred
    // under the text.
    COldImageObject* leftSpeck = page.Add(Object(CRectangularArea(3, 400, 7, 404), 0x1000, 4));
    COldImageObject* rightSpeck = page.Add(Object(CRectangularArea(1233, 700, 1237, 705), 0x1000, 5));
    COldImageObject* pageNumber = page.Add(Object(CRectangularArea(600, 820, 640, 840), LineBits, 200));
    page.Clean();
    EXPECT_TRUE(page.Rejected(leftSpeck));
    EXPECT_TRUE(page.Rejected(rightSpeck));
    EXPECT_TRUE(page.Kept(pageNumber));
    EXPECT_EQ(page.root.objects.NumberOfChildren(), 5);
    EXPECT_EQ(page.rejected.NumberOfChildren(), 2);
    // The page number widens the content down to its middle row.
    EXPECT_EQ(page.content.bottom, 830);
    // Without border lines the frame is the page, whatever the text area.
    EXPECT_EQ(page.frame.left, 0);
    EXPECT_EQ(page.frame.top, 0);
    EXPECT_EQ(page.frame.right, W);
    EXPECT_EQ(page.frame.bottom, H);
}

TEST(La7MarginCleaner, ASmallPictureAtATopCornerOfTheTextGoesAndOneInTheTextStays) {
    LA7::CGlobalContextScope context(150);
    CleanPage page;
    COldImageObject* corner = page.Add(Object(CRectangularArea(80, 116, 112, 148), 0x1, 32));
    COldImageObject* inside = page.Add(Object(CRectangularArea(300, 450, 360, 495), 0x1, 45));
    page.Clean();
    EXPECT_TRUE(page.Rejected(corner));
    EXPECT_TRUE(page.Kept(inside));
}

// A letterhead's mark: a picture, or a picture-like object the line building left in
// no line, half an inch or more each way and clear of the page's edges, with a line of
// text beside it in its rows no further off than its own width. A blot, a mark on the
// page's edge, a mark far from the text or without any, and a line are not.
TEST(La7MarginCleaner, AMarkIsAPictureBesideALineOfTextInItsRows) {
    struct Case {
        const char* name;
        CRectangularArea mark;
        std::uint32_t bits;
        int nameLeft;
        bool isMark;
    };
    const CRectangularArea mark(100, 40, 220, 160);
    const std::vector<Case> cases = {
            {"a mark of 4/5 inch beside the name", mark, 0x1, 250, true},
            {"a picture-like object in no line", mark, 0x5880, 250, true},
            {"the name left of the mark", CRectangularArea(500, 40, 620, 160), 0x1, 150, true},
            {"the name further off than the mark's width", mark, 0x1, 400, false},
            {"no name", mark, 0x1, -1, false},
            {"a blot under half an inch", CRectangularArea(100, 40, 170, 110), 0x1, 190, false},
            {"a mark on the page's edge", CRectangularArea(0, 40, 120, 160), 0x1, 150, false},
            {"a line", mark, LineBits, 250, false},
            {"a letter", mark, 0x1000, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LA7::CGlobalContextScope context(150);
        CleanPage page;
        COldImageObject* object = page.Add(Object(c.mark, c.bits, 2 * c.mark.Height()));
        if (c.nameLeft >= 0) {
            page.Add(Object(CRectangularArea(c.nameLeft, 50, c.nameLeft + 320, 100), LineBits, 320 * 6));
        }
        const LA7::CMarginCleanerParameters params;
        LA7::CMarginCleaner cleaner(params, page.rejected, page.source);
        EXPECT_EQ(cleaner.IsMarkBesideText(page.root.objects, *object), c.isMark);
    }
    // A picture beside a line of text in the page's middle (a chart, a portrait
    // beside a quote) is no letterhead's mark.
    LA7::CGlobalContextScope context(150);
    CleanPage page;
    COldImageObject* middle = page.Add(Object(CRectangularArea(100, 800, 220, 920), 0x1, 240));
    page.Add(Object(CRectangularArea(250, 810, 570, 860), LineBits, 320 * 6));
    const LA7::CMarginCleanerParameters params;
    LA7::CMarginCleaner cleaner(params, page.rejected, page.source);
    EXPECT_FALSE(cleaner.IsMarkBesideText(page.root.objects, *middle));
}

TEST(La7MarginCleaner, BorderLinesMakeTheFrameAndSeparatorsOutsideItAreDestroyed) {
    LA7::CGlobalContextScope context(150);
    CleanPage page;
    // Border lines along the top and the left, both as separators and as outlines
    // among the loose objects.
    const CRectangularArea topBorder(20, 50, 1220, 53);
    const CRectangularArea leftBorder(20, 50, 23, 1700);
    for (const CRectangularArea& border : {topBorder, leftBorder}) {
        page.root.separators.AddLast(Object(border, border.Width() > border.Height() ? 0x4 : 0x8, 3));
        page.rejected.AddLast(Object(border, 0x2, 3));
    }
    auto* above = Object(CRectangularArea(300, 10, 700, 12), 0x4, 2);
    auto* crossing = Object(CRectangularArea(600, 30, 603, 300), 0x8, 270);
    page.root.separators.AddLast(above);
    page.root.separators.AddLast(crossing);
    LA7::SortObjectsByTopLeft(page.root.separators);
    page.Clean();
    EXPECT_EQ(page.frame.left, 20);
    EXPECT_EQ(page.frame.top, 50);
    EXPECT_EQ(page.frame.right, W);
    EXPECT_EQ(page.frame.bottom, H);
    EXPECT_FALSE(page.root.separators.HasChild(above));
    EXPECT_TRUE(page.root.separators.HasChild(crossing));
    EXPECT_EQ(page.root.separators.NumberOfChildren(), 3);
    EXPECT_EQ(page.root.objects.NumberOfChildren(), 4);
}

TEST(La7MarginCleaner, AMarkOnADenseGuardGoesUnlessItIsLightOnDark) {
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "light on dark" : "dark on light");
        LA7::CGlobalContextScope context(150);
        CleanPage page;
        // A letter-like mark in the gutter, on an outline among the loose objects whose
        // dense piece runs through it.
        COldImageObject* mark = page.Add(Object(CRectangularArea(600, 300, 606, 306), 0x1000, 6));
        if (inverted) {
            mark->ClassBitsForUpdate().Assign(0x800000);
        }
        COldImageObject* outline = Object(CRectangularArea(590, 290, 620, 320), 0x2, 30);
        COldImageObject* piece = Object(CRectangularArea(598, 302, 608, 304), 0x2, 2);
        piece->SetStatistics(ComponentStatisticsOf(20, 2, 10, 1, 10));
        outline->Parts().AddLast(piece);
        page.rejected.AddLast(outline);
        page.Clean();
        EXPECT_EQ(page.Rejected(mark), !inverted);
    }
}

TEST(La7MarginCleaner, FrameLikeAndLineLikeShapes) {
    // A sparse picture of about one run a row and a column (the corner of a frame) is
    // frame-like; a solid photograph is not.
    EXPECT_TRUE(LA7::CMarginCleaner::IsFrameLike(*std::unique_ptr<COldImageObject>([] {
        auto* o = Object(CRectangularArea(0, 0, 200, 100), 0x1, 200);
        o->SetStatistics(ComponentStatisticsOf(1200, 100, 200, 1, 200));
        return o;
    }())));
    EXPECT_FALSE(LA7::CMarginCleaner::IsFrameLike(*std::unique_ptr<COldImageObject>([] {
        auto* o = Object(CRectangularArea(0, 0, 200, 100), 0x1, 200);
        o->SetStatistics(ComponentStatisticsOf(15000, 400, 700, 1, 200));
        return o;
    }())));
    EXPECT_TRUE(LA7::CMarginCleaner::IsLineLike(0x2000 | 0x1000));
    EXPECT_TRUE(LA7::CMarginCleaner::IsLineLike(0x40000000 | 0x1200));
    EXPECT_FALSE(LA7::CMarginCleaner::IsLineLike(0x40000000 | 0x1000));
    EXPECT_FALSE(LA7::CMarginCleaner::IsLineLike(0x1000));
}

TEST(La7MarginCleaner, NarrowStacksLinedUpRowByRowStayAndAStackOffTheRowsGoes) {
    LA7::CGlobalContextScope context(150);
    CleanPage page;
    // Below the body, a contents list: short entries at the text's left edge and
    // their page numbers at the right, each narrower than three line heights, on the
    // same rows. In the left margin a stack of marks between those rows.
    COldImageObject* entries = page.Add(TextBlock(100, 850, 150, 4));
    COldImageObject* numbers = page.Add(TextBlock(1110, 850, 1140, 4));
    COldImageObject* marks = page.Add(TextBlock(20, 865, 50, 4));
    page.Clean();
    EXPECT_TRUE(page.Kept(entries));
    EXPECT_TRUE(page.Kept(numbers));
    EXPECT_TRUE(page.Rejected(marks));
    EXPECT_EQ(page.content.bottom, 850 + 3 * 30 + 20);
    EXPECT_TRUE(LA7::CMarginCleaner::HasLinesAlignedWithText(page.root.objects, *entries));
    EXPECT_FALSE(LA7::CMarginCleaner::HasLinesAlignedWithText(page.root.objects, *marks));
}

TEST(La7MarginCleaner, SpecksBesideTheTextDoNotStretchTheContentOverTheirNoise) {
    LA7::CGlobalContextScope context(150);
    CleanPage page;
    // The grain of a binding shadow left of the text: specks of a few pixels, and a
    // stroke among them that reads as a broken letter.
    for (int y = 200; y < 800; y += 100) {
        page.Add(Object(CRectangularArea(30, y, 33, y + 3), 0x1, 3));
    }
    COldImageObject* stroke = page.Add(Object(CRectangularArea(35, 450, 60, 460), 0x4000 | 0x200 | 0x80, 20));
    page.Clean();
    EXPECT_EQ(page.content.left, 100);
    EXPECT_TRUE(page.Rejected(stroke));
}

TEST(La7MarginCleaner, APhotographAtTheFootOfAColumnStaysWhereABlotAtItsCornerGoes) {
    // Below the left column, its left edge on the text's: the lowest object of the
    // page at the text's left side.
    const std::vector<CPictureCase> cases = {
            {"a photograph of 3 x 2 inches", CRectangularArea(100, 850, 550, 1160), true},
            {"a photograph an inch each way", CRectangularArea(100, 850, 250, 1000), true},
            {"a blot under an inch one way", CRectangularArea(100, 850, 400, 990), false},
            {"a small blot", CRectangularArea(100, 850, 140, 890), false},
    };
    ExpectPicturesKept(cases);
}

TEST(La7MarginCleaner, APhotographBleedingOffASideStaysWhereAShadeDownTheEdgeGoes) {
    // Under the text, each an inch or more each way and neither frame-like: a
    // photograph off the right or the left edge meets it along its own side only,
    // one off both sides reaches across the page; a band of shade down the edge runs
    // the page's height and lies in its outer eighth.
    const std::vector<CPictureCase> cases = {
            {"a photograph off the right edge", CRectangularArea(840, 850, W, 1160), true},
            {"a photograph off the left edge", CRectangularArea(0, 850, 450, 1160), true},
            {"a photograph off both sides", CRectangularArea(0, 850, W, 1160), true},
            {"a shade down the right edge", CRectangularArea(W - 180, 0, W, H), false},
    };
    ExpectPicturesKept(cases);
}

TEST(La7MarginCleaner, ALineOfSmallTypeBetweenACutAndTheTextStaysWhereMarksGo) {
    // The text runs from row 150 to row 790. Under a running title the analysed part
    // starts at row 100 (or, over a footer, ends at row 830): a dateline between that
    // cut and the text is content, while in the margin of the whole page it is not
    // (nor where the page's area, trimmed of a dark border, starts at row 100), and
    // marks between the cut and the text are noise either way. The dateline is
    // what the line builder leaves of small type between two rules: a word too thin in
    // strokes to pass for text alone and a run of letters never built into a word, far
    // apart where letters touched the rules.
    constexpr std::uint32_t WordBits = 0x400 | 0x200 | 0x100 | 0x80;
    constexpr std::uint32_t LetterBits = 0x200 | 0x100 | 0x80;
    const CRectangularArea underTitle(0, 100, W, H);
    const CRectangularArea overFooter(0, 0, W, 830);
    struct Case {
        const char* name;
        const CRectangularArea* analysed;
        const CRectangularArea* pageArea;
        int row;
        std::vector<std::pair<int, int>> pieces;
        bool kept;
    };
    const std::vector<Case> cases = {
            {"a dateline under the cut", &underTitle, nullptr, 120, {{400, 460}, {510, 610}}, true},
            {"a dateline over the cut", &overFooter, nullptr, 800, {{400, 460}, {510, 610}}, true},
            {"a dateline in the top margin of the whole page", nullptr, nullptr, 120, {{400, 460}, {510, 610}}, false},
            {"a dateline at the top of a trimmed page", &underTitle, &underTitle, 120, {{400, 460}, {510, 610}}, false},
            {"one word under the cut", &underTitle, nullptr, 120, {{400, 460}}, false},
            {"a row of dots under the cut",
             &underTitle,
             nullptr,
             120,
             {{400, 405}, {430, 435}, {460, 465}, {490, 495}},
             false},
            {"a dateline in the left margin under the cut", &underTitle, nullptr, 120, {{2, 6}, {7, 60}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LA7::CGlobalContextScope context(150);
        CleanPage page;
        std::vector<COldImageObject*> pieces;
        for (const auto& [left, right] : c.pieces) {
            const bool dot = right - left < 8;
            const CRectangularArea rect(left, c.row, right, c.row + (dot ? 5 : 13));
            pieces.push_back(page.Add(Object(rect, pieces.empty() ? WordBits : LetterBits, rect.Width())));
        }
        page.Clean(c.analysed, c.pageArea);
        for (const COldImageObject* piece : pieces) {
            EXPECT_EQ(page.Kept(piece), c.kept);
            EXPECT_EQ(page.Rejected(piece), !c.kept);
        }
        EXPECT_EQ(page.content.top, c.kept && c.row < 150 ? c.row : 150);
    }
}

TEST(La7MarginCleaner, AHeadBuiltIntoABlockBetweenACutAndTheTextStays) {
    // The analysed part starts at row 80, under a running title; the text runs
    // from row 150. A two-line head of large type, flush with the text's left
    // edge and narrower than twelve of its lines, lies between the cut and the
    // text: the line builder has made a block of it already. It is content under
    // the cut, but not in the top margin of the whole page; a block of shade
    // (few strokes a row) under the cut is noise either way.
    const CRectangularArea underTitle(0, 80, W, H);
    struct Case {
        const char* name;
        const CRectangularArea* analysed;
        int rowRuns; // of each line
        bool kept;
    };
    const std::vector<Case> cases = {
            {"a head under the cut", &underTitle, 24 * 250 / 8, true},
            {"a head in the top margin of the whole page", nullptr, 24 * 250 / 8, false},
            {"shade under the cut", &underTitle, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LA7::CGlobalContextScope context(150);
        CleanPage page;
        auto* head = new LA7::CImageParagraph(Object(CRectangularArea(100, 86, 350, 110), LineBits, c.rowRuns),
                                              Object(CRectangularArea(100, 116, 350, 140), LineBits, c.rowRuns), 30);
        page.Add(head);
        page.Clean(c.analysed);
        EXPECT_EQ(page.Kept(head), c.kept);
        EXPECT_EQ(page.Rejected(head), !c.kept);
        EXPECT_EQ(page.content.top, c.kept ? 86 : 150);
    }
}

TEST(La7MarginCleaner, AHeadAndANumberBlockAtTheSidesOfABandOverTheTextStay) {
    // An invoice's band over its table, cut off at row 260: a large one-line title
    // at the left, a two-line number block at the right and one address line under
    // them. The band's own objects reach no further than these, so they stand at
    // the edges of the band's area, not in a margin of the page. A speck at the
    // page's edge in the band (which widens the objects' area) still goes.
    for (const bool speckled : {false, true}) {
        SCOPED_TRACE(speckled ? "with a speck" : "clean");
        LA7::CGlobalContextScope context(150);
        CleanPage page(false);
        const CRectangularArea band(0, 0, W, 260);
        COldImageObject* title = page.Add(Object(CRectangularArea(100, 101, 304, 149), 0x780, 48 * 204 / 6));
        COldImageObject* number = page.Add(TextBlock(848, 109, 1017, 2));
        COldImageObject* address = page.Add(Object(CRectangularArea(98, 226, 512, 250), 0x780, 24 * 414 / 6));
        COldImageObject* speck =
                speckled ? page.Add(Object(CRectangularArea(1233, 120, 1237, 125), 0x1000, 5)) : nullptr;
        page.Clean(&band);
        EXPECT_TRUE(page.Kept(title));
        EXPECT_TRUE(page.Kept(number));
        EXPECT_TRUE(page.Kept(address));
        if (speck != nullptr) {
            EXPECT_TRUE(page.Rejected(speck));
        }
    }
}

TEST(La7MarginCleaner, AHeavyTitleInTheRowsOfANumberBlockInABandStays) {
    // A band over an invoice's table holding only a short title in heavy type (few
    // strokes a row, as a margin's shade has) at the left and a number block in the
    // same rows at the right: the title stands in the rows of the band's content and
    // stays; a mark in those rows at the page's edge still goes.
    LA7::CGlobalContextScope context(150);
    CleanPage page(false);
    const CRectangularArea band(0, 0, W, 170);
    COldImageObject* title = page.Add(Object(CRectangularArea(99, 107, 293, 155), 0x780, 48 * 7));
    COldImageObject* number = page.Add(TextBlock(846, 109, 1038, 2));
    COldImageObject* mark = page.Add(Object(CRectangularArea(1234, 110, 1238, 150), 0x780, 40));
    page.Clean(&band);
    EXPECT_TRUE(page.Kept(title));
    EXPECT_TRUE(page.Kept(number));
    EXPECT_TRUE(page.Rejected(mark));
}

// A short line of letters on its own over or under the text, within its sides (a page number, a running
// head or foot), is text however few its strokes; a speck in a side margin, a solid blot, a mark by the
// sheet's edge and one far off under the text go.
TEST(La7MarginCleaner, APageNumberOrARunningLineOverOrUnderTheTextStaysWhereMarksGo) {
    constexpr std::uint32_t WordBits = 0x8000 | 0x4000 | 0x200 | 0x100 | 0x80;
    constexpr std::uint32_t TextLineBits = 0x400 | 0x200 | 0x100 | 0x80;
    struct CCase {
        const char* name;
        CRectangularArea rect;
        std::uint32_t bits;
        int rowRuns;
        bool solid;
        bool kept;
        // Letters never built into a word in the same row, left of it (empty: none).
        CRectangularArea letters{};
    };
    const std::vector<CCase> cases = {
            {"one figure centred under the text", CRectangularArea(616, 812, 624, 826), WordBits, 17, false, true},
            {"one figure in the outer corner", CRectangularArea(1124, 812, 1134, 826), WordBits, 17, false, true},
            {"two figures just past the text's side", CRectangularArea(1128, 812, 1150, 831), WordBits, 40, false,
             true},
            {"a footer line at the foot's right", CRectangularArea(1060, 806, 1140, 822), TextLineBits, 117, false,
             true},
            {"a running head over the text", CRectangularArea(100, 110, 200, 130), TextLineBits, 184, false, true},
            {"a speck in the side margin", CRectangularArea(20, 812, 28, 826), WordBits, 17, false, false},
            {"a solid blot under the text", CRectangularArea(616, 812, 630, 826), WordBits, 14, true, false},
            {"a mark by the sheet's foot", CRectangularArea(600, 1740, 612, 1752), WordBits, 14, false, false},
            {"a mark far under the text", CRectangularArea(616, 1500, 624, 1514), WordBits, 17, false, false},
            {"a word beside unbuilt letters of its row", CRectangularArea(600, 812, 660, 825), WordBits, 60, false,
             false, CRectangularArea(500, 812, 590, 825)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        LA7::CGlobalContextScope context(150);
        CleanPage page;
        COldImageObject* object = page.Add(Object(c.rect, c.bits, c.rowRuns));
        if (!c.letters.IsEmpty()) {
            page.Add(Object(c.letters, 0x200 | 0x100 | 0x80, c.letters.Width()));
        }
        if (c.solid) {
            object->SetStatistics(ComponentStatisticsOf(c.rect.Area(), c.rowRuns, c.rect.Width(), 1, c.rect.Width()));
        }
        page.Clean();
        EXPECT_EQ(page.Kept(object), c.kept);
        EXPECT_EQ(page.Rejected(object), !c.kept);
    }
}
