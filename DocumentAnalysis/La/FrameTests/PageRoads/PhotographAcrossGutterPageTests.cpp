// A scanned page of three columns under a title across the page, with a dark
// photograph set across the gutter of the second and third columns, from the middle
// of the one to the middle of the other, its caption under it: the text of both
// columns wraps it on its two sides, and the first column runs from top to bottom
// beside it. The photograph is one picture, and each column is read as text of its
// own, none run on across a gutter. The same page scanned at 200 dpi, drawn at 300 dpi
// and straightened as a conversion does, stands the line over the photograph a little
// further from it: its letters' feet fall on both sides of three text heights above it,
// and the columns still run on over the photograph.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "Host/Blocks.h"
#include "HostTestSupport.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// The photograph without its caption, and the gutters between the columns, on the
// sample pages (the straightened one moves them by a few pixels only).
const CRect photograph(1120, 1428, 2070, 2066);
const int firstGutter = 887;
const int secondGutter = 1592;
// The foot of the title across the page.
const int titleBottom = 345;

// The page flags of la-host (tables and pictures in text columns) and of a conversion
// (with the orientation check, the levels of the pictures found and textured zones).
const std::uint32_t layoutFlags = 0x18;
const std::uint32_t conversionFlags = 0x302018;

// The index of the one picture block that covers at least share of rect, or -1; a
// second such block fails the test.
int OnePictureOver(const std::vector<CLayoutBlockFound>& blocks, const CRect& rect, double share) {
    int picture = -1;
    for (int i = 0; i < static_cast<int>(blocks.size()); i++) {
        if (blocks[i].kind == LBK_Picture && Overlap(blocks[i].rect, rect) >= share) {
            EXPECT_EQ(picture, -1) << "the photograph is more than one picture";
            picture = i;
        }
    }
    return picture;
}

// The area of the rectangle that the block's rectangles cover.
double CoveredArea(const CLayoutBlockFound& block, const CRect& rect) {
    double covered = 0;
    for (const CRect& part : block.rects) {
        CRect common;
        if (common.Intersect(part, rect)) {
            covered += static_cast<double>(common.Width()) * common.Height();
        }
    }
    return covered;
}

// The text block takes in no part of the photograph (a fiftieth of its area at most).
void ExpectTakesNoPartOf(const CLayoutBlockFound& block, const CRect& photograph) {
    EXPECT_LT(CoveredArea(block, photograph), 0.02 * photograph.Width() * photograph.Height())
            << "a text block takes in the photograph: " << block.rect.left << "," << block.rect.top << ","
            << block.rect.right << "," << block.rect.bottom;
}

// The block does not run across the gutter at x.
void ExpectNotAcross(const CLayoutBlockFound& block, int gutter) {
    EXPECT_FALSE(block.rect.left < gutter - 20 && block.rect.right > gutter + 20)
            << "a text block runs across the gutter: " << block.rect.left << "," << block.rect.top << ","
            << block.rect.right << "," << block.rect.bottom;
}

} // namespace

TEST(PhotographAcrossGutterPageTest, TheDarkPhotographIsOnePictureAndTheColumnsStayApart) {
    for (const char* const sample :
         {"dark-photograph-across-the-gutter-of-three-columns-scan.jpg",
          "dark-photograph-across-the-gutter-of-three-columns-200-dpi-straightened-scan.jpg"}) {
        for (const std::uint32_t flags : {layoutFlags, conversionFlags}) {
            SCOPED_TRACE(sample);
            SCOPED_TRACE(flags);
            CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(
                    OxObj::CUnicodeString::FromUtf8(std::string(CALVEX_SAMPLES_DIR "/layout/") + sample));
            const std::vector<CLayoutBlockFound> blocks =
                    AnalyseLayoutBlocks(page.Get(), EnglishPageParams(flags).Get());
            SCOPED_TRACE(DescribeLayoutBlocks(blocks));

            const auto pictures = std::count_if(blocks.begin(), blocks.end(), [](const CLayoutBlockFound& block) {
                return block.kind == LBK_Picture && Overlap(block.rect, photograph) >= 0.8;
            });
            EXPECT_EQ(pictures, 1) << "the photograph is not one picture";
            for (const CLayoutBlockFound& block : blocks) {
                if (block.kind != LBK_Text) {
                    continue;
                }
                // The columns' text wraps the photograph: no text block takes in a part of it.
                ExpectTakesNoPartOf(block, photograph);
                if (block.rect.bottom <= titleBottom) {
                    continue; // the title over the columns
                }
                const bool acrossFirst = block.rect.left < firstGutter - 20 && block.rect.right > firstGutter + 20;
                const bool acrossSecond = block.rect.left < secondGutter - 20 && block.rect.right > secondGutter + 20;
                EXPECT_FALSE(acrossFirst) << "a text block runs across the first gutter: " << block.rect.left << ","
                                          << block.rect.top << "," << block.rect.right << "," << block.rect.bottom;
                // The caption under the photograph stands across the second gutter, and only it.
                if (acrossSecond) {
                    EXPECT_GE(block.rect.top, photograph.bottom - 20) << "a text block runs across the second gutter";
                    EXPECT_LT(block.rect.Height(), 120) << "a text block runs across the second gutter";
                }
            }
        }
    }
}

// A report page of two columns scanned in colour at 200 dpi, drawn at 300 dpi and
// straightened as a conversion does, with a pale photograph set on the gutter, the text
// of both columns wrapping it, and a caption of two lines under it. The thresholding
// keeps of the photograph only a few dark pieces (the eyes, the nose), none of them
// reaching its edges: read as one column the page's lines run on through it, and read
// alone each piece is a few junk lines. The photograph is one picture, its caption one
// text block right after it, and each column is read as text of its own.
TEST(PhotographAcrossGutterPageTest, ThePalePhotographBrokenIntoPiecesIsOnePictureWithItsCaption) {
    const CRect pale(744, 1062, 1736, 1724);
    const int gutter = 1240;
    const int captionLastLine = 1790;
    for (const std::uint32_t flags : {layoutFlags, conversionFlags}) {
        SCOPED_TRACE(flags);
        const std::vector<CLayoutBlockFound> blocks =
                SampleLayoutBlocks("pale-photograph-on-the-gutter-of-two-columns-straightened-scan.jpg", flags);
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));

        const int picture = OnePictureOver(blocks, pale, 0.8);
        ASSERT_GE(picture, 0) << "the photograph is no picture";
        const CRect& found = blocks[picture].rect;
        EXPECT_LT(found.bottom, captionLastLine - 40) << "the picture takes in its caption";
        ASSERT_LT(picture + 1, static_cast<int>(blocks.size())) << "no block after the picture";
        const CLayoutBlockFound& caption = blocks[picture + 1];
        EXPECT_EQ(caption.kind, LBK_Text) << "the caption does not follow the picture";
        EXPECT_GE(caption.rect.top, found.bottom);
        EXPECT_GT(caption.rect.bottom, captionLastLine) << "the caption's second line is not in its block";
        EXPECT_GE(caption.rect.left, pale.left - 20);
        EXPECT_LE(caption.rect.right, pale.right + 20);
        for (const CLayoutBlockFound& block : blocks) {
            if (block.kind != LBK_Text || &block == &caption || block.rect.bottom <= pale.top - 600) {
                continue; // the title over the columns
            }
            ExpectNotAcross(block, gutter);
        }
    }
}

// Pages of two columns under a title with a pale photograph set on the gutter, the text
// of both columns standing back from the whole photograph on both sides, its caption
// under it. Of the photograph the thresholding keeps only specks and one dark piece at
// its upper right. The photograph is one picture, its caption one text block right
// after it, no text block takes in a part of it, and none runs across the gutter below
// the title.
// - scanned at 150 dpi, drawn at 300 dpi and straightened as a conversion does; the
//   second column's paragraph ends a few lines above the photograph, its next paragraph
//   starting beside it;
// - scanned in colour at 200 dpi, the photograph high on the page under the columns'
//   first paragraphs, the text height's letters among the specks beside the dark
//   piece: read in its own area the piece alone is a picture with text wrapped round
//   it, a small part of the white hole the photograph leaves in the columns;
// - scanned in colour at 150 dpi, the photograph under the columns' first lines: the
//   gutter holds few letters, and growing up it the bound between the columns takes
//   in the title's last word over the gutter and ends under the photograph.
TEST(PhotographAcrossGutterPageTest, APalePhotographOnTheGutterIsOnePictureWithItsCaption) {
    struct CCase {
        const char* sample;
        CRect photograph;
        int gutter;
        int headBottom;    // the title over the columns ends above
        int columnsBottom; // the running title under the columns starts below
    };
    const CCase cases[] = {
            {"photograph-on-the-gutter-under-a-paragraph-break-straightened-scan.jpg", CRect(768, 709, 1713, 1350),
             1266, 409, 2950},
            {"photograph-on-the-gutter-dark-only-at-its-upper-right-200-dpi-scan.jpg", CRect(511, 482, 1142, 897), 827,
             245, 2100},
            {"photograph-on-the-gutter-under-the-columns-first-lines-150-dpi-scan.jpg", CRect(384, 413, 856, 726), 620,
             213, 1600},
    };
    for (const CCase& c : cases) {
        for (const std::uint32_t flags : {layoutFlags, conversionFlags}) {
            SCOPED_TRACE(c.sample);
            SCOPED_TRACE(flags);
            const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(c.sample, flags);
            SCOPED_TRACE(DescribeLayoutBlocks(blocks));
            const int picture = OnePictureOver(blocks, c.photograph, 0.9);
            ASSERT_GE(picture, 0) << "the photograph is no picture";
            ASSERT_LT(picture + 1, static_cast<int>(blocks.size())) << "no block after the picture";
            const CLayoutBlockFound& caption = blocks[picture + 1];
            EXPECT_EQ(caption.kind, LBK_Text) << "the caption does not follow the picture";
            EXPECT_GE(caption.rect.top, blocks[picture].rect.bottom);
            EXPECT_LT(caption.rect.bottom, c.photograph.bottom + 80) << "the caption takes in more than its line";
            for (const CLayoutBlockFound& block : blocks) {
                if (block.kind != LBK_Text) {
                    continue;
                }
                ExpectTakesNoPartOf(block, c.photograph);
                if (&block != &caption && block.rect.bottom > c.headBottom && block.rect.top < c.columnsBottom) {
                    ExpectNotAcross(block, c.gutter);
                }
            }
        }
    }
}

// A page of three columns under a title, scanned at 150 dpi, straightened and drawn at
// 300 dpi as a conversion does, with a photograph set on the second gutter and its
// caption under it: the second column's text runs down beside the photograph's whole
// height, the third column's strip beside it holds a few words over its upper quarter
// only, white below them. The photograph is one picture that takes in no line of the
// columns, its caption one text block under it, and no text block runs across a gutter.
TEST(PhotographAcrossGutterPageTest, APhotographOnTheSecondGutterWithFewWordsBesideItIsOnePicture) {
    const CRect photograph(1122, 838, 2066, 1465);
    const int gutters[] = {894, 1587};
    const int titleBottom = 420;
    const int columnsBottom = 3100;
    for (const std::uint32_t flags : {layoutFlags, conversionFlags}) {
        SCOPED_TRACE(flags);
        const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(
                "photograph-on-the-second-gutter-of-three-columns-few-words-beside-it-straightened-300-dpi.jpg", flags);
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));
        const int picture = OnePictureOver(blocks, photograph, 0.9);
        ASSERT_GE(picture, 0) << "the photograph is no picture";
        const CRect& found = blocks[picture].rect;
        EXPECT_GE(found.left, photograph.left - 20) << "the picture takes in the second column's lines";
        EXPECT_LE(found.right, photograph.right + 20) << "the picture takes in the third column's words";
        int captions = 0;
        for (const CLayoutBlockFound& block : blocks) {
            if (block.kind != LBK_Text) {
                continue;
            }
            ExpectTakesNoPartOf(block, photograph);
            const bool caption = block.rect.top >= found.bottom && block.rect.bottom < photograph.bottom + 80 &&
                                 block.rect.left >= photograph.left - 20 && block.rect.right <= photograph.right + 20;
            captions += caption ? 1 : 0;
            if (!caption && block.rect.top >= titleBottom && block.rect.bottom <= columnsBottom) {
                for (const int gutter : gutters) {
                    ExpectNotAcross(block, gutter);
                }
            }
        }
        EXPECT_EQ(captions, 1) << "the caption is not one text block under the photograph";
    }
}

// A page of two columns under a title, scanned at 150 dpi and straightened as a
// conversion does, with a framed photograph of a brick wall across both columns
// between the title and the columns. The bricks are darker than the thresholding's
// cut: on the black-and-white image they are tall black masses parted by the white
// mortar, which the line building strings into one line of giant "letters", and read
// as text alone the area between the title and the columns is that one line. The
// photograph is one picture; the title over it and the columns under it stay text.
TEST(PhotographAcrossGutterPageTest, ADarkPhotographAcrossBothColumnsUnderTheTitleIsOnePictureNotGiantLetters) {
    const CRect bricks(142, 187, 1134, 687);
    for (const std::uint32_t flags : {layoutFlags, conversionFlags}) {
        SCOPED_TRACE(flags);
        const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(
                "brick-wall-photograph-across-two-columns-under-a-title-straightened-150-dpi-scan.jpg", flags);
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));

        const auto pictures = std::count_if(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
            return block.kind == LBK_Picture && Overlap(block.rect, bricks) >= 0.9;
        });
        EXPECT_EQ(pictures, 1) << "the photograph is not one picture";
        bool title = false;
        int columns = 0;
        for (const CLayoutBlockFound& block : blocks) {
            if (block.kind != LBK_Text) {
                continue;
            }
            CRect common;
            EXPECT_FALSE(common.Intersect(block.rect, bricks) &&
                         common.Width() * common.Height() > bricks.Width() * bricks.Height() / 50)
                    << "a text block takes in the photograph: " << block.rect.left << "," << block.rect.top << ","
                    << block.rect.right << "," << block.rect.bottom;
            title = title || block.rect.bottom <= bricks.top;
            columns += block.rect.top >= bricks.bottom - 10 && block.rect.Height() > 600 ? 1 : 0;
        }
        EXPECT_TRUE(title) << "the title is not read as text";
        EXPECT_EQ(columns, 2) << "the two columns under the photograph are not read as text";
    }
}

namespace {

// A page of three columns under a title with a photograph on a gutter and its caption
// under it, and where the page's parts lie (in the page's pixels).
struct CGutterPhotographPage {
    const char* sample;
    CRect photograph;
    int gutters[2];
    int titleBottom;
    int columnsBottom; // the running title under the columns starts below
    int play;          // how far the picture's sides may stand from the photograph's
    int captionBottom; // the caption's last line ends below
};

// With the page flags of la-host and of a conversion: the photograph is one picture that
// takes in none of the columns' words, its caption one text block of all its lines right
// after it, no text block takes in a part of the photograph, and none but the caption
// runs across a gutter.
void ExpectOnePictureWithItsCaptionApart(const CGutterPhotographPage& page) {
    for (const std::uint32_t flags : {layoutFlags, conversionFlags}) {
        SCOPED_TRACE(page.sample);
        SCOPED_TRACE(flags);
        const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(page.sample, flags);
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));
        const CRect& photograph = page.photograph;
        const int picture = OnePictureOver(blocks, photograph, 0.9);
        ASSERT_GE(picture, 0) << "the photograph is no picture";
        const CRect& found = blocks[picture].rect;
        EXPECT_GE(found.left, photograph.left - page.play) << "the picture takes in the words left of it";
        EXPECT_LE(found.right, photograph.right + page.play) << "the picture takes in the words right of it";
        ASSERT_LT(picture + 1, static_cast<int>(blocks.size())) << "no block after the picture";
        const CLayoutBlockFound& caption = blocks[picture + 1];
        EXPECT_EQ(caption.kind, LBK_Text) << "the caption does not follow the picture";
        EXPECT_GE(caption.rect.top, found.bottom);
        EXPECT_GT(caption.rect.bottom, page.captionBottom) << "the caption's last line is not in its block";
        EXPECT_LT(caption.rect.bottom, page.captionBottom + 4 * page.play)
                << "the caption takes in more than its lines";
        EXPECT_GE(caption.rect.left, photograph.left - page.play);
        EXPECT_LE(caption.rect.right, photograph.right + page.play);
        for (const CLayoutBlockFound& block : blocks) {
            if (block.kind != LBK_Text) {
                continue;
            }
            ExpectTakesNoPartOf(block, photograph);
            if (&block != &caption && block.rect.top >= page.titleBottom && block.rect.bottom <= page.columnsBottom) {
                for (const int gutter : page.gutters) {
                    ExpectNotAcross(block, gutter);
                }
            }
        }
    }
}

} // namespace

// Pages of three columns under a title with a photograph set on a gutter, its caption
// under it, the lines of the column beside it ending ragged close to it (justified
// words spread over the narrow strip). Read as one column the picture found takes in
// the ends of those lines, and the white between them and the photograph, which the
// caption's white runs on, lies inside it.
// - scanned at 150 dpi, the photograph on the first gutter;
// - the same kind of page drawn at 300 dpi, as a conversion draws it, the photograph
//   on the second gutter.
TEST(PhotographAcrossGutterPageTest, APhotographWhoseNeighbourLinesEndCloseToItKeepsTheirWordsOut) {
    const CGutterPhotographPage pages[] = {
            {"photograph-on-the-first-gutter-of-three-columns-words-beside-it-150-dpi-scan.jpg",
             CRect(213, 531, 685, 844),
             {447, 793},
             212,
             1500,
             10,
             870},
            {"photograph-on-the-second-gutter-of-three-columns-ragged-words-beside-it-300-dpi.jpg",
             CRect(1122, 1181, 2067, 1807),
             {894, 1587},
             420,
             3200,
             20,
             1860},
    };
    for (const CGutterPhotographPage& page : pages) {
        ExpectOnePictureWithItsCaptionApart(page);
    }
}

// A page of three columns under a title, drawn at 300 dpi as a conversion draws it,
// with a pale grey photograph on the second gutter and a caption of two lines under
// it. The thresholding keeps of the photograph one dark piece at its lower right and,
// left of it, a few pieces of a letter's size that lie over one another: the white
// hole round the dark piece reaches left past them to the second column's text, and
// the photograph read there is one picture.
TEST(PhotographAcrossGutterPageTest, APalePhotographWhosePiecesLieOverOneAnotherIsOnePictureWithItsCaption) {
    ExpectOnePictureWithItsCaptionApart(
            {"pale-photograph-on-the-second-gutter-of-three-columns-pieces-over-one-another-300-dpi.jpg",
             CRect(1181, 1654, 2008, 2202),
             {894, 1587},
             420,
             3200,
             20,
             2290});
}

// A magazine page of two columns under a title, scanned in grey at 300 dpi with a slight
// skew (drawn by Samples/magazine/make-magazine-pages.py), broken by a photograph as
// wide as both columns, its one-line caption over it. In a conversion the texture
// search finds the photograph's grain as a picture's tone; erased from the page, it
// left the photograph's darkest shapes alone in its right half, which were read as
// lines of text, and the picture ended at the gutter. The photograph is one picture of
// its whole width, no text block takes in a part of it, and no text block runs across
// the gutter beside or under it.
TEST(PhotographAcrossGutterPageTest, AGreyPhotographAcrossBothColumnsUnderItsCaptionIsOnePictureOfItsWholeWidth) {
    const CRect grey(234, 1582, 2311, 2378);
    const int gutter = 1280;
    const int captionTop = 1500;
    for (const std::uint32_t flags : {layoutFlags, conversionFlags}) {
        SCOPED_TRACE(flags);
        const std::vector<CLayoutBlockFound> blocks =
                SampleLayoutBlocks("grey-photograph-across-two-columns-under-its-caption-300-dpi-scan.jpg", flags);
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));

        const int picture = OnePictureOver(blocks, grey, 0.9);
        ASSERT_GE(picture, 0) << "the photograph is no picture";
        EXPECT_GE(blocks[picture].rect.right, grey.right - 20) << "the picture ends short of the photograph's right";
        for (const CLayoutBlockFound& block : blocks) {
            if (block.kind == LBK_Text) {
                ExpectTakesNoPartOf(block, grey);
                if (block.rect.bottom > captionTop) {
                    ExpectNotAcross(block, gutter);
                }
            }
        }
    }
}

// A magazine page of four columns drawn at 300 dpi (Samples/magazine/make-magazine-pages.py),
// a photograph over the third and fourth columns and a one-line caption set a sixteenth
// of an inch under it. The line building leaves the caption's last letter out of its
// line; taken into the photograph, it carried the picture down over the caption's
// letters, which the picture's block then cut off the caption and exported as part of
// the image. The photograph is one picture that ends above its caption, and the caption
// is one text block of its whole line, letters and their feet, right after it.
TEST(PhotographAcrossGutterPageTest, APhotographsPictureEndsAboveItsCaptionLine) {
    const CRect photograph(1680, 244, 3119, 1005);
    const CRect caption(1685, 1020, 2401, 1058);
    for (const std::uint32_t flags : {layoutFlags, conversionFlags}) {
        SCOPED_TRACE(flags);
        const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(
                "photograph-over-two-columns-of-four-its-caption-a-line-under-it-300-dpi.jpg", flags);
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));
        const int picture = OnePictureOver(blocks, photograph, 0.9);
        ASSERT_GE(picture, 0) << "the photograph is no picture";
        EXPECT_LE(blocks[picture].rect.bottom, caption.top) << "the picture takes in its caption's letters";
        ASSERT_LT(picture + 1, static_cast<int>(blocks.size())) << "no block after the picture";
        const CLayoutBlockFound& line = blocks[picture + 1];
        EXPECT_EQ(line.kind, LBK_Text) << "the caption does not follow the picture";
        EXPECT_LE(line.rect.top, caption.top) << "the caption's letters are cut off its block";
        EXPECT_GE(line.rect.bottom, caption.bottom);
        EXPECT_GE(line.rect.right, caption.right - 25) << "the caption's last letter is not in its block";
        EXPECT_LT(line.rect.Height(), 2 * caption.Height()) << "the caption takes in more than its line";
    }
}

// A page of two photographs side by side over two columns, a centred caption line set
// close under them and close over the columns, its words running on over the gutter:
// scanned in grey at 150 dpi, drawn at 300 dpi and straightened as a conversion does,
// and scanned in colour at 300 dpi and straightened. Specks of the photographs read as
// text stand over the caption on one side of the gutter. The caption is one text block
// of its whole line right after a photograph, and the columns' text under it is read
// in one block a column, neither taking in a part of the caption.
TEST(PhotographAcrossGutterPageTest, ACaptionLineUnderTwoPhotographsIsABlockOfItsOwnOverTheColumns) {
    const CRect caption(830, 885, 1650, 935);
    const int gutter = 1240;
    for (const char* const sample :
         {"two-photographs-over-two-columns-a-caption-line-under-them-150-dpi-grey-straightened-scan.jpg",
          "two-photographs-over-two-columns-a-caption-line-under-them-300-dpi-colour-straightened-scan.jpg"}) {
        for (const std::uint32_t flags : {layoutFlags, conversionFlags}) {
            SCOPED_TRACE(sample);
            SCOPED_TRACE(flags);
            const std::vector<CLayoutBlockFound> blocks = SampleLayoutBlocks(sample, flags);
            SCOPED_TRACE(DescribeLayoutBlocks(blocks));
            int line = -1;
            for (int i = 0; i < static_cast<int>(blocks.size()); i++) {
                const CLayoutBlockFound& block = blocks[i];
                if (block.kind != LBK_Text || block.rect.bottom <= caption.top) {
                    continue; // the title over the photographs
                }
                if (Overlap(block.rect, caption) > 0) {
                    EXPECT_EQ(line, -1) << "the caption is in more than one block";
                    line = i;
                } else {
                    ExpectNotAcross(block, gutter);
                }
            }
            ASSERT_GE(line, 1) << "the caption is in no block of its own";
            const CRect& found = blocks[line].rect;
            EXPECT_EQ(blocks[line - 1].kind, LBK_Picture) << "the caption does not follow a photograph";
            EXPECT_LE(found.left, caption.left);
            EXPECT_GE(found.right, caption.right);
            EXPECT_LT(found.Height(), 2 * caption.Height()) << "the caption takes in the columns' first lines";
        }
    }
}
