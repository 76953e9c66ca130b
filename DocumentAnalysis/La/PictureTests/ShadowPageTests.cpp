/*
 * Draws page scans in memory, runs image object extraction and the shadow expert over them, and
 * checks which objects and rectangles the expert leaves inside or outside the unshaded part of the
 * page. The drawing calls also record where text lines and shadow bands were put, and the shared
 * check compares the results with those records, not with the pixels. Drawing has to be finished
 * before extraction, which takes the page as it is at that moment. After extraction the expert
 * writes its results into one description, which the tests read back per object and per mode.
 * Tests that need other objects, another region or fewer modes call the extraction themselves.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <memory>
#include <vector>

#include "LineTests/RenderedTextPage.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Stages/Pictures/InvertedZoneStages.h"
#include "Stages/Separators/SeparatorStages.h"
#include "Stages/Shadows/ShadowExpert.h"
#include "Stages/Shadows/ShadowTools.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;
const QString words[] = {QStringLiteral("The quick brown fox jumps over the lazy dog and"),
                         QStringLiteral("pack my box with five dozen liquor jugs while"),
                         QStringLiteral("sphinx of black quartz judge my vow as the"),
                         QStringLiteral("waltz bad nymph for quick jigs vex them all")};

// A page scan drawn at 300 dpi: text lines in a column, and shadows along its edges.
class ShadowPage {
public:
    ShadowPage(int width, int height) : page(width, height) {}

    // Lines of 10 pt text every 60 pixels in the rectangle; each line's box is kept.
    void TextColumn(const CRectangularArea& rect) {
        int i = 0;
        // The baseline starts 40 below the top and needs 12 pixels under it for descenders. With
        // top 250 and bottom 1750 the baselines run 290, 350, ... 1730, which is 25 lines.
        for (int baseline = rect.top + 40; baseline + 12 <= rect.bottom; baseline += 60) {
            TextLine(rect.left, baseline, words[i++ % 4], rect.right);
        }
    }
    // The right edge is not passed to the drawing and clips nothing; it only closes the box in
    // which TextObjects looks for this line's objects.
    void TextLine(int x, int baseline, const QString& text, int right) {
        page.Text(x, baseline, text, 10);
        textLines.push_back({x, baseline, right});
    }

    // A dark band whose grey falls off towards the page, with speckled fringes: the
    // shadow of a binding or of the scanner lid.
    void ShadowBand(const CRectangularArea& rect, bool vertical, bool darkAtStart, unsigned seed = 7) {
        {
            // The painter lives in its own block because Qt allows one active painter per image,
            // and Speckle below opens another on the same canvas.
            QPainter painter(&page.Canvas());
            const int length = vertical ? rect.Width() : rect.Height();
            for (int i = 0; i < length; i++) {
                // Distance from the dark edge, whichever side that is, so one formula serves all
                // four orientations.
                const int depth = darkAtStart ? i : length - 1 - i;
                // For a band 130 wide the grey runs from 30 at the dark edge to 30 + 200 * 129 /
                // 130 = 228 at the other, so the band fades out without reaching white.
                const int grey = std::min(240, 30 + 200 * depth / std::max(length, 1));
                painter.setPen(QColor(grey, grey, grey));
                if (vertical) {
                    // Rectangles are half-open while drawLine paints both end points, hence the
                    // -1.
                    painter.drawLine(rect.left + i, rect.top, rect.left + i, rect.bottom - 1);
                } else {
                    painter.drawLine(rect.left, rect.top + i, rect.right - 1, rect.top + i);
                }
            }
        }
        Speckle(rect, 600, 2, 7, seed);
        bands.push_back(rect);
        // The part dark enough to come out black in the scan.
        CRectangularArea core = rect;
        // Within 49 percent of the depth the grey stays below 30 + 98 = 128, the middle of the
        // scale. For a left band 130 wide this gives 63 columns, so the core ends at x = 63.
        const int dark = (vertical ? rect.Width() : rect.Height()) * 49 / 100;
        if (vertical) {
            (darkAtStart ? core.right : core.left) =
                    static_cast<std::int16_t>(darkAtStart ? rect.left + dark : rect.right - dark);
        } else {
            (darkAtStart ? core.bottom : core.top) =
                    static_cast<std::int16_t>(darkAtStart ? rect.top + dark : rect.bottom - dark);
        }
        cores.push_back(core);
    }

    // Dark specks of a few pixels scattered over the rectangle.
    void Speckle(const CRectangularArea& rect, int count, int smallest, int largest, unsigned seed) {
        // The rectangle must not be empty, since its width and height are used as divisors. A
        // speck starts inside the rectangle but may stick out past its right or bottom edge by up
        // to its size less one pixel.
        QPainter painter(&page.Canvas());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int i = 0; i < count; i++) {
            // A linear congruential generator: unsigned overflow wraps by definition, so a given
            // seed gives the same specks on every run. The low bits of such a generator repeat
            // quickly, which is why the values are taken after a shift.
            seed = seed * 1103515245u + 12345u;
            const int x = rect.left + static_cast<int>((seed >> 8) % static_cast<unsigned>(rect.Width()));
            seed = seed * 1103515245u + 12345u;
            const int y = rect.top + static_cast<int>((seed >> 8) % static_cast<unsigned>(rect.Height()));
            seed = seed * 1103515245u + 12345u;
            // Both limits are included: for 2 and 7 the remainder is 0 to 5 and the size 2 to 7.
            const int size = smallest + static_cast<int>((seed >> 8) % static_cast<unsigned>(largest - smallest + 1));
            painter.drawEllipse(QRect(x, y, size, size));
        }
    }

    // A photograph-like picture of grey blots.
    void Picture(const CRectangularArea& rect) {
        QPainter painter(&page.Canvas());
        painter.setPen(Qt::NoPen);
        unsigned seed = 99;
        for (int i = 0; i < 500; i++) {
            seed = seed * 1103515245u + 12345u;
            // The radius is 10 to 49, and the centre is kept a radius away from each side so that
            // the blot stays within the rectangle. Both sides must therefore be longer than 98
            // pixels, or the divisor below could reach zero.
            const int radius = 10 + static_cast<int>((seed >> 8) % 40u);
            seed = seed * 1103515245u + 12345u;
            const int x = rect.left + radius +
                          static_cast<int>((seed >> 8) % static_cast<unsigned>(rect.Width() - 2 * radius));
            seed = seed * 1103515245u + 12345u;
            const int y = rect.top + radius +
                          static_cast<int>((seed >> 8) % static_cast<unsigned>(rect.Height() - 2 * radius));
            // Taken from the same draw as y but from other bits. The grey stays under 200, so even
            // the lightest blot differs from white paper.
            const int grey = static_cast<int>((seed >> 4) % 200u);
            painter.setBrush(QColor(grey, grey, grey));
            painter.drawEllipse(QPoint(x, y), radius, radius);
        }
    }

    void Extract() {
        ConnectSeparatorStages();
        ConnectInvertedZoneStages();
        CImageObjectsExtractor extraction(nullptr);
        extraction.ExtractWhite = true;
        extraction.ExtractObjects = true;
        extraction.Extract(page.Body(), dpi, objects);
    }

    // The modes as the side-shadow model runs them: base, kernel expansion, then noise
    // removal when the two rectangles differ.
    void Analyse() {
        // A resolution of -1 means nothing has been extracted yet. A test that extracted earlier
        // keeps its objects, including those it added by hand.
        if (objects.ExtractionResolution() == -1) {
            Extract();
        }
        region = Rgn::CRegion(OxObj::CRect(0, 0, page.Image().width(), page.Image().height()));
        // Kept as a member so that a test can still ask for the kernel rectangle after the
        // analysis.
        expert = std::make_unique<CShadowExpert>(objects, region, -1, false, description);
        expert->Analyse(SAM_Base);
        expert->Analyse(SAM_KernelExpansion);
        expert->Analyse(SAM_NoiseRemoval);
    }

    // The text objects: the extracted objects whose middle lies in a drawn line's box.
    std::vector<const CImageObject*> TextObjects() const {
        std::vector<const CImageObject*> found;
        for (const CImageObject* object : description.Objects()) {
            if (object->Kind() != IOK_Simple && object->Kind() != IOK_NonRectangularSimple) {
                continue;
            }
            // The middle is tested, not the whole rectangle, so a letter reaching slightly over
            // its line's box still counts.
            const int cx = (object->left + object->right) / 2;
            const int cy = (object->top + object->bottom) / 2;
            for (const CDrawnLine& line : textLines) {
                // The box takes 45 of the 60 rows between baselines, so boxes of successive lines
                // don't overlap: baseline 290 covers rows 255 to 299, baseline 350 rows 315 to
                // 359. The height limits leave out single specks, at most 7 pixels high in these
                // tests, and tall shadow blobs.
                if (cx >= line.x && cx < line.right && cy >= line.baseline - 35 && cy < line.baseline + 10 &&
                    object->Height() >= 12 && object->Height() < 80) {
                    found.push_back(object);
                    break;
                }
            }
        }
        return found;
    }
    // The objects lying wholly inside one of the rectangles.
    std::vector<const CImageObject*> ObjectsIn(const std::vector<CRectangularArea>& rects) const {
        std::vector<const CImageObject*> found;
        for (const CImageObject* object : description.Objects()) {
            for (const CRectangularArea& band : rects) {
                if (IsRectWithin(object->Rect(), band)) {
                    found.push_back(object);
                    // Bands may cross, as the top and right ones do in the page corner; stopping
                    // at the first match lists an object once.
                    break;
                }
            }
        }
        return found;
    }

    void ExpectTextInsideAndBandsOutside() const {
        const std::vector<const CImageObject*> text = TextObjects();
        // Without enough text objects the loops below would pass with little or nothing checked. A
        // failed ASSERT leaves only this method; the calling test goes on.
        ASSERT_GT(text.size(), 50u);
        for (int mode : {SAM_Base, SAM_NoiseRemoval, SAM_KernelExpansion}) {
            const CRectangularArea& u = description.unshadedRects[mode];
            ASSERT_FALSE(u.IsEmpty()) << "mode " << mode;
            for (const CImageObject* object : text) {
                EXPECT_TRUE(IsRectWithin(object->Rect(), u))
                        << "mode " << mode << " text at " << object->left << "," << object->top << " outside " << u.left
                        << "," << u.top << "," << u.right << "," << u.bottom;
            }
            // The base rectangle may hold the light speckled fringe of a band, never its dark part;
            // the other two leave out the whole band.
            for (const CRectangularArea& band : mode == SAM_Base ? cores : bands) {
                EXPECT_FALSE(band.Intersects(u)) << "mode " << mode;
            }
        }
        for (const CImageObject* object : text) {
            EXPECT_TRUE(description.IsInside(object, SAM_KernelExpansion));
            EXPECT_TRUE(description.IsInside(object, SAM_NoiseRemoval));
        }
        // The split is the same as for the rectangles: base mode answers for the dark cores, the
        // other two for whole bands. On a page without bands these loops have nothing to visit.
        for (const CImageObject* object : ObjectsIn(cores)) {
            EXPECT_TRUE(description.IsOutside(object, SAM_Base));
        }
        for (const CImageObject* object : ObjectsIn(bands)) {
            EXPECT_TRUE(description.IsOutside(object, SAM_NoiseRemoval));
            EXPECT_TRUE(description.IsOutside(object, SAM_KernelExpansion));
        }
    }

    CRenderedTextPage page;
    CExtractedImageObjects objects;
    Rgn::CRegion region;
    CShadowDescription description;
    // Declared after the objects, region and description it is built on, so it is destroyed before
    // them.
    std::unique_ptr<CShadowExpert> expert;
    // A drawn line as TextObjects looks for it: the start and nominal right edge of the text, and
    // the baseline from which the rows of its box are reckoned.
    struct CDrawnLine {
        int x;
        int baseline;
        int right;
    };
    std::vector<CDrawnLine> textLines;
    // Whole bands with their light fringe; the entry at the same index in cores is the dark part
    // of the same band.
    std::vector<CRectangularArea> bands;
    std::vector<CRectangularArea> cores;
};

// Leaves white between the text and the bands drawn below: 120 pixels to the left band, 130 to the
// right one and 140 to the top one.
const CRectangularArea column(250, 250, 1350, 1750);

TEST(ShadowPage, BookPageWithBindingBandOnTheLeft) {
    ShadowPage page(1600, 2000);
    page.TextColumn(column);
    page.ShadowBand({0, 0, 130, 2000}, true, true);
    page.Analyse();
    page.ExpectTextInsideAndBandsOutside();
    EXPECT_FALSE(page.expert->KernelRect().IsEmpty());
}

TEST(ShadowPage, LidShadowAlongTopAndRight) {
    ShadowPage page(1600, 2000);
    page.TextColumn(column);
    page.ShadowBand({0, 0, 1600, 110}, false, true);
    // Dark at the page edge, so the core is the last 120 * 49 / 100 = 58 columns, from x = 1542.
    // Another seed keeps its specks from repeating the pattern of the top band.
    page.ShadowBand({1480, 0, 1600, 2000}, true, false, 11);
    page.Analyse();
    page.ExpectTextInsideAndBandsOutside();
}

TEST(ShadowPage, DegradedScanWithNoisyBand) {
    ShadowPage page(1600, 2000);
    page.TextColumn(column);
    page.ShadowBand({0, 0, 130, 2000}, true, true, 3);
    // These specks cover text, band and margins alike. They are not recorded as a band, so the
    // shared check asks nothing of those on open paper, and at 3 pixels one alone is too low to be
    // taken for text.
    page.Speckle({0, 0, 1600, 2000}, 900, 1, 3, 21);
    page.Analyse();
    page.ExpectTextInsideAndBandsOutside();
}

TEST(ShadowPage, SpeckleInAMarginFallsOutsideAfterNoiseRemoval) {
    ShadowPage page(1600, 2000);
    page.TextColumn(column);
    const CRectangularArea margin(40, 300, 190, 1700);
    page.Speckle(margin, 400, 2, 5, 5);
    page.Analyse();
    const CRectangularArea& u = page.description.unshadedRects[SAM_NoiseRemoval];
    // The rectangle may start at x = 170 at the earliest, taking in no more than the last 20
    // columns of the speckled strip.
    EXPECT_GE(u.left, margin.right - 20);
    for (const CImageObject* object : page.TextObjects()) {
        EXPECT_TRUE(IsRectWithin(object->Rect(), u));
    }
    int speckOutside = 0;
    int specks = 0;
    for (const CImageObject* object : page.description.Objects()) {
        if (IsRectWithin(object->Rect(), margin)) {
            specks++;
            speckOutside += page.description.IsOutside(object, SAM_NoiseRemoval) ? 1 : 0;
        }
    }
    // Specks that merge or stick out of the strip lower the count below the 400 drawn. The minimum
    // keeps the equality below from holding merely because none were found.
    EXPECT_GT(specks, 100);
    EXPECT_EQ(speckOutside, specks);
}

TEST(ShadowPage, KernelExpansionTakesInTheCentredPageNumber) {
    ShadowPage page(1600, 2000);
    page.TextColumn(column);
    page.ShadowBand({0, 0, 130, 2000}, true, true);
    // The number one and a half line heights under the last line, centred.
    const int lastBaseline = page.textLines.back().baseline;
    // Drawn on the page directly, not through TextLine, so the number is not among the recorded
    // lines and is looked up by position below. The last baseline is 1730, which puts the number
    // at 1830.
    page.page.Text(780, lastBaseline + 100, QStringLiteral("17"), 10);
    page.Analyse();
    const CRectangularArea& u = page.description.unshadedRects[SAM_KernelExpansion];
    bool found = false;
    for (const CImageObject* object : page.description.Objects()) {
        if (object->top > lastBaseline + 30 && object->bottom <= lastBaseline + 110 && object->left >= 770 &&
            object->right <= 900) {
            found = true;
            EXPECT_TRUE(IsRectWithin(object->Rect(), u));
            EXPECT_TRUE(page.description.IsInside(object, SAM_KernelExpansion));
        }
    }
    EXPECT_TRUE(found);
}

TEST(ShadowPage, ShadowRunningIntoAPicture) {
    ShadowPage page(1600, 2000);
    page.TextColumn({250, 250, 1350, 1100});
    // The lower lines are recorded only up to x = 850, leaving the right of the page to the
    // picture, which starts at 900.
    page.TextColumn({250, 1100, 850, 1750});
    page.Picture({900, 1150, 1560, 1700});
    page.ShadowBand({1480, 0, 1600, 2000}, true, false);
    // Extracted ahead of Analyse so that the blob can be added to the objects; Analyse then finds
    // them extracted and does not start over.
    page.Extract();
    // The shadow runs into the picture: one dark blob without text quality, as the
    // extraction of a grey scan gives it, over the band and the picture.
    auto* blob = new CNonRectangularSimpleImageObject();
    Rgn::CRegion shape(OxObj::CRect(1541, 0, 1600, 2000));
    // Shares the edge x = 1541 with the strip above, so the two rectangles form one connected
    // shape: an arm from the band into the picture.
    shape.AddRect(OxObj::CRect(1100, 1300, 1541, 1500));
    blob->SetRegion(shape);
    // The bounding box of both parts: the arm gives the left edge, the strip the other three.
    blob->SetRect(CRectangularArea(1100, 0, 1600, 2000));
    page.objects.Objects().AddLast(blob);
    page.Analyse();
    page.ExpectTextInsideAndBandsOutside();
    // The blob of picture and band was cut along the kernel; the pieces beside it are shadow.
    ASSERT_GE(page.description.CutObjects().Size(), 2);
    for (const CImageObject* piece : page.description.CutObjects()) {
        // Only pieces wholly to the right of the kernel are judged; a piece within the kernel's
        // columns may be picture.
        if (piece->left >= page.expert->KernelRect().right) {
            EXPECT_TRUE(page.description.IsOutside(piece, SAM_Base));
        }
    }
}

TEST(ShadowPage, CleanPageKeepsAllTextAndMarksNoShadow) {
    ShadowPage page(1600, 2000);
    page.TextColumn(column);
    page.Analyse();
    page.ExpectTextInsideAndBandsOutside();
    for (const CImageObject* object : page.TextObjects()) {
        for (int mode : {SAM_Base, SAM_NoiseRemoval, SAM_KernelExpansion}) {
            // Minimum side quality in every mode means that no text object was taken for part of a
            // side shadow.
            EXPECT_EQ(page.description.GetSideQuality(object, mode), CQuality::Minimum);
        }
        EXPECT_FALSE(page.description.Lookup(object)->HasSide());
    }
}

TEST(ShadowPage, TextReachingIntoAMarginStripStaysText) {
    // A narrow second column runs off the left edge of the scan, into the margin strip.
    ShadowPage page(1600, 2000);
    page.TextColumn(column);
    for (int baseline = 300; baseline < 1700; baseline += 60) {
        // Starting at x = -6 lets the page edge cut into the first letter, so the text touches the
        // edge as a shadow would.
        page.TextLine(-6, baseline, QStringLiteral("ab cd ef"), 200);
    }
    page.Extract();
    page.region = Rgn::CRegion(OxObj::CRect(0, 0, 1600, 2000));
    // Built here instead of through Analyse because only the base mode is wanted.
    CShadowExpert expert(page.objects, page.region, -1, false, page.description);
    expert.Analyse(SAM_Base);
    int marginText = 0;
    for (const CImageObject* object : page.description.Objects()) {
        // The bound of 200 keeps out the main column, which starts at 250; the height and text
        // tests drop dots and other small pieces.
        if (object->right < 200 && object->Height() > 15 && IsTextObject(*object, 501, 16)) {
            marginText++;
            EXPECT_FALSE(page.description.Lookup(object)->HasSide());
            EXPECT_FALSE(page.description.IsOutside(object, SAM_Base));
            EXPECT_TRUE(IsRectWithin(object->Rect(), page.description.unshadedRects[SAM_Base]));
        }
    }
    EXPECT_GT(marginText, 10);
}

TEST(ShadowPage, RegionOffThePageGivesEmptyRectangles) {
    ShadowPage page(1600, 2000);
    page.TextColumn(column);
    page.Extract();
    // A region below the page: it meets no part of the page rectangle.
    const Rgn::CRegion below(OxObj::CRect(0, 2100, 1600, 2400));
    CShadowExpert expert(page.objects, below, -1, false, page.description);
    expert.Analyse(SAM_Base);
    expert.Analyse(SAM_KernelExpansion);
    expert.Analyse(SAM_NoiseRemoval);
    EXPECT_TRUE(expert.KernelRect().IsEmpty());
    for (const CRectangularArea& rect : page.description.unshadedRects) {
        // Stricter than a test for emptiness: each rectangle must equal a default-constructed one,
        // not merely have no area.
        EXPECT_EQ(rect, CRectangularArea());
    }
    // Each mode counts as done even though it had no area to work on.
    EXPECT_TRUE(page.description.isBaseDone && page.description.isNoiseRemovalDone &&
                page.description.isKernelExpansionDone);
}

} // namespace
