/*
 * Two tests run a drawn page with a three-line capital through line extraction, paragraph building
 * and CParagraphDropCapCorrector. The fixture's constructor does the first two stages and leaves
 * the lists that Correct then works on. One test hands the capital over already attached and
 * expects it to stay so; the other detaches it, leaving its letters as noise and its place as a
 * left incut, and expects it back on one paragraph.
 */
#include <gtest/gtest.h>

#include "LineTests/ExtractedPageLines.h"
#include "Stages/Paragraphs/ParagraphBuilder.h"
#include "Stages/Paragraphs/ParagraphDropCapCorrector.h"
#include "Stages/Paragraphs/ParagraphRatings.h"

namespace {

const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog");

// A letter three lines high left of three lines of 12-point text, then two more
// lines under it; the lines extracted with their drop caps and built into paragraphs.
class CDropCapPage : public CExtractedPageLines {
public:
    CDropCapPage() : page(1800, 800), area(OxObj::CRect(0, 0, 1800, 800)) {
        InstallParagraphRatings();
        // The 80-point letter has a font size of 80 * 300 / 72 = 333 pixels. It shares baseline
        // 370 with the third short line, and the short lines start at x = 290 to leave it room.
        page.Text(60, 370, QStringLiteral("T"), 80);
        for (int baseline : {150, 260, 370}) {
            page.Text(290, baseline, sentence, 12);
        }
        for (int baseline : {480, 590}) {
            page.Text(60, baseline, sentence, 12);
        }
        CLineExtractionOptions options;
        options.findDropCaps = true;
        Extract(page, area, options);
        CParagraphBuilder builder(lines, dropCaps, noise, failures, objects, false, false, false);
        builder.BuildParagraphs(paragraphs);
    }

    CRenderedTextPage page;
    Rgn::CRegion area;
    CParagraphList paragraphs;
    CTextColumnIncutArray incuts;
};

} // namespace

TEST(ParagraphDropCapCorrectorPage, AnAttachedCapitalRatedWellKeepsItsParagraphAndObject) {
    CDropCapPage page;
    ASSERT_EQ(page.dropCaps.Size(), 1);
    const CDropCapDocumentModelObject* capital = page.dropCaps[0];
    const CParagraphDocumentModelObject* carrier = nullptr;
    for (const CParagraphDocumentModelObject* paragraph : page.paragraphs) {
        // The last paragraph holding this very object wins; with none, carrier stays null and the
        // assertion below stops the test.
        carrier = paragraph->DropCap() == capital ? paragraph : carrier;
    }
    ASSERT_NE(carrier, nullptr);
    const int paragraphCount = page.paragraphs.Size();

    CParagraphDropCapCorrector corrector(page.area, page.objects, false, false);
    corrector.Correct(page.paragraphs, page.incuts, page.dropCaps, page.noise);
    ASSERT_EQ(page.dropCaps.Size(), 1);
    EXPECT_EQ(page.dropCaps[0], capital);
    EXPECT_EQ(page.paragraphs.Size(), paragraphCount);
    int carriers = 0;
    for (const CParagraphDocumentModelObject* paragraph : page.paragraphs) {
        carriers += paragraph->DropCap() == capital ? 1 : 0;
    }
    EXPECT_EQ(carriers, 1);
    EXPECT_TRUE(page.incuts.IsEmpty());
}

TEST(ParagraphDropCapCorrectorPage, ACapitalInALeftIncutJoinsTheParagraphsBesideIt) {
    CDropCapPage page;
    ASSERT_EQ(page.dropCaps.Size(), 1);
    // Take the capital from the builder's paragraph, as when the line stage missed it,
    // and offer its place as a left incut.
    const CRectangularArea capitalRect = page.dropCaps[0]->Rect();
    for (CParagraphDocumentModelObject* paragraph : page.paragraphs) {
        if (paragraph->DropCap() != nullptr) {
            paragraph->SetDropCap(nullptr);
            paragraph->Finish(false);
        }
    }
    // The letters are reached through dropCaps[0], so they must go to the noise before the list is
    // emptied.
    for (CImageObject* letter : page.dropCaps[0]->Letters()) {
        page.noise.Add(letter);
    }
    page.dropCaps.Empty();
    // The incut runs from the page's left edge to 5 pixels past the capital, with the same margin
    // above and below.
    page.incuts.Add(
            CTextColumnIncut(CRectangularArea(0, capitalRect.top - 5, capitalRect.right + 5, capitalRect.bottom + 5), 0,
                             IS_Left, ISRC_LineGaps));

    CParagraphDropCapCorrector corrector(page.area, page.objects, true, false);
    corrector.Correct(page.paragraphs, page.incuts, page.dropCaps, page.noise);
    ASSERT_EQ(page.dropCaps.Size(), 1);
    // The rectangle is compared and not the pointer, because the list was emptied and this entry
    // is one that Correct added.
    EXPECT_EQ(page.dropCaps[0]->Rect(), capitalRect);
    // The incut was the capital: it is gone, and the capital's paragraph carries it.
    EXPECT_TRUE(page.incuts.IsEmpty());
    int carriers = 0;
    for (const CParagraphDocumentModelObject* paragraph : page.paragraphs) {
        carriers += paragraph->DropCap() == page.dropCaps[0] ? 1 : 0;
    }
    EXPECT_EQ(carriers, 1);
}
