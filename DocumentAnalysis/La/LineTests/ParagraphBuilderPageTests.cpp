/*
 * Runs drawn pages through line extraction and paragraph building, then checks how the lines are
 * grouped and which alignment, category and first-line indent the paragraphs get. Drawing calls
 * share a running baseline that moves down before each line is drawn, so the order of calls is the
 * order of lines on the page. Build comes last: it extracts the lines, notes their number and
 * hands them with the drop caps, noise and failures to the paragraph builder.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include "LineTests/ExtractedPageLines.h"
#include "Stages/Paragraphs/ParagraphBuilder.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "TestSupport/TextPageObjects.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;
const int bodyPoints = 12;
// 12-point lines 70 pixels apart.
const int linePitch = 70;
const int margin = 60;
const int indent = 100;
const int rightMargin = 1700;

// Points become pixels at the page's resolution: 12 points at 300 dpi give 12 * 300 / 72 = 50.
// Justified and centred lines land where intended as long as the page draws in this same face and
// size.
int TextWidth(const QString& text, int points) {
    QFont font("DejaVu Sans");
    font.setPixelSize(points * dpi / 72);
    return QFontMetrics(font).horizontalAdvance(text);
}

// A page drawn line by line, then its lines extracted and built into paragraphs.
class CParagraphTextPage : public CExtractedPageLines {
public:
    CParagraphTextPage() : page(1800, 1600) { InstallParagraphRatings(); }

    void Line(int x, const QString& text, int points = bodyPoints) {
        // The pitch grows with the font size: 12 points advance 70 rows, 18 points 18 * 70 / 12 =
        // 105. Multiplying first keeps the integer division from losing the fraction.
        baseline += points * linePitch / bodyPoints;
        page.Text(x, baseline, text, points);
    }
    // Words spread so that the line ends at the right margin.
    void JustifiedLine(int x, const QString& text) {
        baseline += linePitch;
        const QStringList words = text.split(' ');
        int wordsWidth = 0;
        for (const QString& word : words) {
            wordsWidth += TextWidth(word, bodyPoints);
        }
        // The space left over is shared among the gaps between words, so the text needs at least
        // two words. Integer division can leave the line short of the margin by less than one
        // pixel per gap: at most 7 pixels for nine words with eight gaps.
        const int spacing = (rightMargin - x - wordsWidth) / (words.size() - 1);
        for (const QString& word : words) {
            page.Text(x, baseline, word, bodyPoints);
            x += TextWidth(word, bodyPoints) + spacing;
        }
    }

    void Build() {
        const Rgn::CRegion area(OxObj::CRect(0, 0, page.Image().width(), page.Image().height()));
        CLineExtractionOptions options;
        options.findDropCaps = true;
        Extract(page, area, options);
        // Counted before the builder receives the lines, so a test can tell a wrong extraction
        // from a wrong grouping.
        lineCount = lines.Size();
        CParagraphBuilder builder(lines, dropCaps, noise, failures, objects, false, false, false);
        builder.BuildParagraphs(paragraphs);
    }

    CRenderedTextPage page;
    int baseline = 40;
    CParagraphList paragraphs;
    int lineCount = 0;
};

} // namespace

TEST(ParagraphBuilderPage, IndentedLeftAlignedParagraphsUnderALargeHeading) {
    CParagraphTextPage text;
    text.Line(margin, QStringLiteral("Chapter one"), 18);
    for (int paragraph = 0; paragraph < 2; paragraph++) {
        // Ragged right: no two line ends lie within the alignment tolerance.
        text.Line(margin + indent, QStringLiteral("The quick brown fox jumps over the lazy dog"));
        text.Line(margin, QStringLiteral("Pack my box with five dozen liquor jugs"));
        text.Line(margin, QStringLiteral("How vexingly quick daft zebras jump at night and day"));
        text.Line(margin, QStringLiteral("Sphinx of black quartz"));
    }
    text.Build();
    // One heading and two paragraphs of four lines each.
    ASSERT_EQ(text.lineCount, 9);
    ASSERT_EQ(text.paragraphs.Size(), 3);
    const CParagraphDocumentModelObject& heading = *text.paragraphs[0];
    EXPECT_EQ(heading.Lines().Size(), 1);
    EXPECT_EQ(heading.Category(), 2);
    for (int i = 1; i < 3; i++) {
        SCOPED_TRACE(i);
        const CParagraphDocumentModelObject& body = *text.paragraphs[i];
        EXPECT_EQ(body.Lines().Size(), 4);
        EXPECT_EQ(body.Alignment(), TA_Left);
        EXPECT_EQ(body.Category(), 0);
        // The first line starts at the indent.
        EXPECT_NEAR(body.FirstLineIndent(), indent, 10);
    }
    // Building paragraphs leaves the extracted lines in their array.
    EXPECT_EQ(text.lines.Size(), 9);
}

TEST(ParagraphBuilderPage, JustifiedParagraphWithAShortLastLineAndCentredLines) {
    CParagraphTextPage text;
    text.JustifiedLine(margin, QStringLiteral("The quick brown fox jumps over the lazy dog"));
    text.JustifiedLine(margin, QStringLiteral("Pack my box with five dozen liquor jugs"));
    text.JustifiedLine(margin, QStringLiteral("How vexingly quick daft zebras jump"));
    text.JustifiedLine(margin, QStringLiteral("Sphinx of black quartz judge my vow"));
    // Drawn at its natural width, so it ends well before the right margin; the paragraph must
    // still count as justified and keep this line.
    text.Line(margin, QStringLiteral("The five boxing wizards"));
    text.Build();
    ASSERT_EQ(text.lineCount, 5);
    ASSERT_EQ(text.paragraphs.Size(), 1);
    EXPECT_EQ(text.paragraphs[0]->Lines().Size(), 5);
    EXPECT_EQ(text.paragraphs[0]->Alignment(), TA_Justified);
    EXPECT_EQ(text.paragraphs[0]->Category(), 0);
}

TEST(ParagraphBuilderPage, CentredLinesMakeACentredParagraph) {
    CParagraphTextPage text;
    // Lengths six letters apart, so that neither their left nor their right ends line up.
    const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog and the cat");
    // The lengths are shuffled so that neighbouring lines differ by at least 12 letters, as 45 and
    // 27 or 27 and 39 do. Half of the difference falls on either side, which keeps both edges
    // clearly ragged.
    for (int length : {45, 27, 39, 21, 33, 15}) {
        const QString line = sentence.left(length).trimmed();
        // Half the width left of column 900, the middle of the 1800-pixel page, gives the lines a
        // common centre.
        text.Line(900 - TextWidth(line, bodyPoints) / 2, line);
    }
    text.Build();
    ASSERT_EQ(text.lineCount, 6);
    ASSERT_EQ(text.paragraphs.Size(), 1);
    EXPECT_EQ(text.paragraphs[0]->Lines().Size(), 6);
    EXPECT_EQ(text.paragraphs[0]->Alignment(), TA_Centred);
}
