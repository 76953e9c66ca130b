#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include <QPainter>
#include <QPolygon>

#include "LineTests/ExtractedPageLines.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Stages/Lines/LineExtractor.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "TestSupport/TextPageObjects.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;
// 12-point body text.
const int bodyPoints = 12;
const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog");

// A drawn page, its objects and one extraction over the whole page.
class LinePage : public CExtractedPageLines {
public:
    LinePage(int width, int height) : page(width, height) {}

    CRenderedTextPage page;

    void Extract(bool findDropCaps = true) {
        const Rgn::CRegion area(OxObj::CRect(0, 0, page.Image().width(), page.Image().height()));
        CLineExtractionOptions options;
        options.findDropCaps = findDropCaps;
        CExtractedPageLines::Extract(page, area, options);
    }

    // The line whose lower bound lies within a few rows of the baseline.
    const CLineDocumentModelObject* LineAt(int baseline) const {
        for (const CLineDocumentModelObject* line : lines) {
            if (std::abs(line->LowerBound() - baseline) <= 4) {
                return line;
            }
        }
        return nullptr;
    }

    bool IsNoise(const CImageObject* object) const {
        return std::find(noise.begin(), noise.end(), object) != noise.end();
    }

    bool IsWordOfALine(const CImageObject* object) const {
        for (const CLineDocumentModelObject* line : lines) {
            const OxObj::CArray<CImageObject*>& words = line->Words();
            if (std::find(words.begin(), words.end(), object) != words.end()) {
                return true;
            }
        }
        return false;
    }

    // The page objects inside a rectangle.
    std::vector<CImageObject*> ObjectsIn(const CRectangularArea& rect) {
        std::vector<CImageObject*> found;
        for (CImageObject* object = objects.Objects().First(); object != nullptr;
             object = CImageObjectList::Next(object)) {
            if (rect.ContainsWithTolerance(*object, 0, 0)) {
                found.push_back(object);
            }
        }
        return found;
    }
};

} // namespace

TEST(LineExtractor, BodyTextBecomesRatedLinesOnTheirBaselines) {
    LinePage page(1800, 500);
    const int baselines[] = {150, 260, 370};
    for (int baseline : baselines) {
        page.page.Text(60, baseline, sentence, bodyPoints);
    }
    page.Extract();
    ASSERT_EQ(page.lines.Size(), 3);
    EXPECT_TRUE(AreLinesSortedByLowerBound(page.lines));
    for (int baseline : baselines) {
        SCOPED_TRACE(baseline);
        const CLineDocumentModelObject* line = page.LineAt(baseline);
        ASSERT_NE(line, nullptr);
        // The x-height of 12-point text is about 26 pixels at 300 dpi.
        EXPECT_GE(line->BandHeight(), 20);
        EXPECT_LE(line->BandHeight(), 45);
        EXPECT_GT(line->Words().Size(), 30);
        EXPECT_GT(line->Quality(), 204);
        EXPECT_LT(line->left, 70);
        EXPECT_GT(line->right, 1000);
    }
    EXPECT_TRUE(page.failures.IsEmpty());
    EXPECT_TRUE(page.dropCaps.IsEmpty());
    EXPECT_TRUE(page.noise.IsEmpty());
}

TEST(LineExtractor, PunctuationAboveAndBelowJoinsItsLine) {
    LinePage page(1800, 300);
    page.page.Text(60, 150, QStringLiteral("Said \u201Cwell,\u201D and then: yes, it is \u2018so\u2019."), bodyPoints);
    page.Extract();
    ASSERT_EQ(page.lines.Size(), 1);
    // Every mark of the line (quotes above, commas and periods below) is one of its words.
    for (CImageObject* object = page.objects.Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        SCOPED_TRACE(testing::Message() << object->left << "," << object->top);
        EXPECT_TRUE(page.IsWordOfALine(object));
    }
    EXPECT_TRUE(page.noise.IsEmpty());
}

TEST(LineExtractor, SpecksAwayFromTheLinesAreNoise) {
    LinePage page(1800, 500);
    page.page.Text(60, 150, sentence, bodyPoints);
    page.page.Text(60, 260, sentence, bodyPoints);
    const CRectangularArea specks[] = {{300, 400, 303, 403}, {900, 440, 902, 442}, {1500, 20, 1503, 23}};
    for (const CRectangularArea& speck : specks) {
        page.page.Box(speck.left, speck.top, speck.right, speck.bottom);
    }
    page.Extract();
    EXPECT_EQ(page.lines.Size(), 2);
    for (const CRectangularArea& speck : specks) {
        const std::vector<CImageObject*> found = page.ObjectsIn(speck);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(page.IsNoise(found[0]));
        EXPECT_FALSE(page.IsWordOfALine(found[0]));
    }
}

TEST(LineExtractor, TwoLinesCloseTogetherStayApart) {
    LinePage page(1800, 400);
    // Baselines one font size apart: descenders nearly touch the next line's ascenders.
    page.page.Text(60, 150, QStringLiteral("jumping quickly over hedges"), bodyPoints);
    page.page.Text(60, 200, QStringLiteral("Bright Kites fly high today"), bodyPoints);
    page.Extract();
    ASSERT_EQ(page.lines.Size(), 2);
    EXPECT_NE(page.LineAt(150), nullptr);
    EXPECT_NE(page.LineAt(200), nullptr);
}

TEST(LineExtractor, LargeInitialLetterBecomesADropCap) {
    LinePage page(1800, 600);
    // A letter three lines high left of three indented lines.
    page.page.Text(60, 370, QStringLiteral("T"), 80);
    const int baselines[] = {150, 260, 370};
    for (int baseline : baselines) {
        page.page.Text(290, baseline, sentence, bodyPoints);
    }
    page.Extract();
    EXPECT_EQ(page.lines.Size(), 3);
    ASSERT_EQ(page.dropCaps.Size(), 1);
    const CDropCapDocumentModelObject* dropCap = page.dropCaps[0];
    EXPECT_GT(dropCap->Quality(), 102);
    EXPECT_LT(dropCap->right, 290);
    for (CImageObject* letter : dropCap->Letters()) {
        EXPECT_FALSE(page.IsNoise(letter));
        EXPECT_FALSE(page.IsWordOfALine(letter));
    }
}

// At a page's head, a letterhead's mark (a dark hexagon) with lines of a name
// beside its upper part, and a capital whose foot stands on the last line beside it.
TEST(LineExtractor, AMarkHangingBelowTheLinesBesideItIsNoDropCap) {
    struct Case {
        const char* name;
        std::vector<int> baselines;
        bool dropCap;
    };
    const Case cases[] = {
            {"a name of one line beside the mark's top", {190}, false},
            {"a name of two lines over the mark's middle", {150, 230}, false},
            {"three lines down to the mark's foot", {150, 260, 370}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinePage page(1800, 2400);
        const CRectangularArea mark(60, 90, 260, 370);
        {
            QPainter painter(&page.page.Canvas());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            const int cx = (mark.left + mark.right) / 2;
            const int cy = (mark.top + mark.bottom) / 2;
            QPolygon hexagon;
            for (int i = 0; i < 6; i++) {
                const double a = M_PI / 3 * i + M_PI / 6;
                hexagon << QPoint(cx + static_cast<int>(100 * std::cos(a)), cy + static_cast<int>(140 * std::sin(a)));
            }
            painter.drawPolygon(hexagon);
        }
        for (int baseline : c.baselines) {
            page.page.Text(290, baseline, sentence, bodyPoints);
        }
        page.Extract();
        EXPECT_EQ(page.lines.Size(), static_cast<int>(c.baselines.size()));
        EXPECT_EQ(page.dropCaps.Size(), c.dropCap ? 1 : 0);
        const std::vector<CImageObject*> inMark = page.ObjectsIn(mark);
        ASSERT_FALSE(inMark.empty());
        for (const CImageObject* object : inMark) {
            EXPECT_FALSE(page.IsWordOfALine(object));
            EXPECT_EQ(page.IsNoise(object), !c.dropCap);
        }
    }
}

TEST(LineExtractor, LineInsideAnInvertedZoneFailsIntoAFailureInterval) {
    LinePage page(1800, 600);
    page.page.Text(60, 150, sentence, bodyPoints);
    page.page.Text(60, 260, sentence, bodyPoints);
    page.page.Text(60, 370, sentence, bodyPoints);
    // The middle line lies in a light-on-dark zone of the page.
    CInvertedZoneImageObject* zone = new CInvertedZoneImageObject();
    const CRectangularArea zoneRect(40, 200, 1600, 290);
    zone->SetRect(zoneRect);
    zone->SetRegion(Rgn::CRegion(zoneRect.ToRect()));
    page.objects.InvertedZones().AddLast(zone);
    page.Extract(false);
    ASSERT_EQ(page.lines.Size(), 2);
    EXPECT_NE(page.LineAt(150), nullptr);
    EXPECT_NE(page.LineAt(370), nullptr);
    ASSERT_EQ(page.failures.Size(), 1);
    // The interval spans the gap between the lines around the rejected one.
    EXPECT_EQ(page.failures[0].start, page.LineAt(150)->bottom);
    EXPECT_EQ(page.failures[0].end, page.LineAt(370)->top);
}

// The interval of a rejected line reaches from the rectangle of the line above to the
// rectangle of the line below; where those rectangles overlap (lines of a turned page
// reaching into each other's rows), it runs between their text bands instead, never
// backwards.
TEST(LineExtractor, AFailureIntervalBetweenOverlappingLinesRunsBetweenTheirTextBands) {
    struct CCase {
        const char* name;
        int aboveBottom, belowTop;
        int start, end;
    };
    // Text bands 100..140 above and 200..240 below; the rejected band was 150..190.
    const CCase cases[] = {
            {"apart", 145, 195, 145, 195},
            {"touching", 170, 170, 170, 170},
            {"overlapping", 185, 160, 140, 200},
    };
    for (const CCase& c : cases) {
        CLineArray lines;
        std::vector<std::unique_ptr<CAnchorImageObject>> words;
        const auto line = [&](int upper, int lower, int top, int bottom) {
            CLineDocumentModelObject* made = CLineDocumentModelObject::Create(lower, upper, true);
            words.push_back(std::make_unique<CAnchorImageObject>(CRectangularArea(100, top, 1500, bottom)));
            made->AddWord(words.back().get());
            made->Finish(CLineRatingOptions());
            lines.Add(made);
        };
        line(100, 140, 95, c.aboveBottom);
        line(200, 240, c.belowTop, 245);
        OxObj::CArray<CLineInterval> failures;
        failures.Add(CLineInterval{150, 190});
        CLineExtractor::MoveFailureBorders(lines, failures);
        ASSERT_EQ(failures.Size(), 1) << c.name;
        EXPECT_EQ(failures[0].start, c.start) << c.name;
        EXPECT_EQ(failures[0].end, c.end) << c.name;
        EXPECT_LE(failures[0].start, failures[0].end) << c.name;
    }
}

TEST(LineExtractor, AreaWithoutTextHasNoLinesAndNoDropCaps) {
    LinePage page(600, 400);
    page.page.Box(100, 100, 103, 103);
    page.page.Box(300, 200, 302, 202);
    // The drop-cap search over an area without lines is skipped, not an error.
    page.Extract(true);
    EXPECT_TRUE(page.lines.IsEmpty());
    EXPECT_TRUE(page.dropCaps.IsEmpty());
    EXPECT_EQ(page.noise.Size(), 2);
}

TEST(LineBuilderOnPage, WordsOfTwoLinesBecomeTwoTextLines) {
    LinePage page(1800, 400);
    page.page.Text(60, 150, sentence, bodyPoints);
    page.page.Text(60, 260, sentence, bodyPoints);
    FillTextPageObjects(page.page.Body(), dpi, page.objects);
    OxObj::CArray<CImageObject*> words;
    for (CImageObject* object = page.objects.Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        words.Add(object);
    }
    CImageObjectList lines;
    OxObj::CArray<CImageObject*> anchors;
    CLineBuilder builder(dpi, lines, words, anchors, true);
    builder.Build();
    ASSERT_EQ(lines.NumberOfChildren(), 2);
    int total = 0;
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        EXPECT_EQ(line->Kind(), IOK_Line);
        total += static_cast<CLineImageObject*>(line)->Words.Size();
    }
    EXPECT_EQ(total, words.Size());
}

TEST(LineExtractor, SingleLineOfAnAreaAndNoneOfABlankOne) {
    struct Case {
        bool withText;
        bool expectLine;
    };
    const Case cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withText);
        LinePage page(1600, 300);
        if (c.withText) {
            page.page.Text(60, 150, sentence, bodyPoints);
        }
        page.page.Box(1500, 250, 1503, 253);
        FillTextPageObjects(page.page.Body(), dpi, page.objects);
        const Rgn::CRegion area(OxObj::CRect(0, 0, 1600, 300));
        OxObj::CArray<CLineInterval> excluded;
        CLineExtractionOptions options;
        options.findDropCaps = true;
        CLineExtractor extractor(area, page.objects, excluded, options);
        std::unique_ptr<CLineDocumentModelObject> line(extractor.ExtractSingleLine(page.dropCaps, page.noise));
        EXPECT_EQ(line != nullptr, c.expectLine);
        EXPECT_TRUE(page.dropCaps.IsEmpty());
        // The speck is left over either way.
        EXPECT_EQ(page.noise.Size(), 1);
        if (line) {
            EXPECT_NEAR(line->LowerBound(), 150, 4);
            EXPECT_GT(line->Words().Size(), 30);
        }
    }
}

namespace {

// Lines of ordinary running text: words with ascenders, with descenders, with both
// and with neither.
const char* const runningText[] = {"The quick brown fox jumps over the lazy dog", "many young people enjoy quiet games",
                                   "Reading the page and columns of text",
                                   "The chapters above are followed by a short note on", "Recognition"};

// A page of the running text in one font, a line every 110 rows from row 120.
void DrawRunningText(CRenderedTextPage& page, int points, const QString& family) {
    int baseline = 120;
    for (const char* text : runningText) {
        page.Text(60, baseline, QString::fromLatin1(text), points, family);
        baseline += 110;
    }
}

} // namespace

TEST(LineExtractor, LinesOfTwelvePointTextRateAsGoodTextInSansAndSerifFaces) {
    // Helvetica-like, Times-like and the default faces.
    const char* const families[] = {"Nimbus Sans", "Nimbus Roman", "DejaVu Sans", "DejaVu Serif"};
    for (const char* family : families) {
        SCOPED_TRACE(family);
        LinePage page(1800, 700);
        DrawRunningText(page.page, bodyPoints, QString::fromLatin1(family));
        page.Extract(false);
        ASSERT_EQ(page.lines.Size(), static_cast<int>(std::size(runningText)));
        for (const CLineDocumentModelObject* line : page.lines) {
            SCOPED_TRACE(line->LowerBound());
            EXPECT_GE(static_cast<int>(line->Quality()), 512);
        }
    }
}

TEST(LineExtractor, SpeckledBandBesideATextColumnLeavesTheColumnLines) {
    LinePage page(1800, 800);
    const int baselines[] = {150, 260, 370, 480, 590};
    for (int baseline : baselines) {
        page.page.Text(60, baseline, QStringLiteral("The quick brown fox jumps"), bodyPoints);
    }
    // A band of specks of 2 to 16 pixels right of the column, as on a noisy scan.
    std::mt19937 random(12345);
    for (int i = 0; i < 600; i++) {
        const int size = 2 + static_cast<int>(random() % 15);
        const int x = 900 + static_cast<int>(random() % 880);
        const int y = 60 + static_cast<int>(random() % 640);
        page.page.Box(x, y, x + size, y + size);
    }
    page.Extract();
    for (int baseline : baselines) {
        SCOPED_TRACE(baseline);
        const CLineDocumentModelObject* line = page.LineAt(baseline);
        ASSERT_NE(line, nullptr);
        EXPECT_LT(line->left, 70);
        EXPECT_GE(line->BandHeight(), 20);
        EXPECT_LE(line->BandHeight(), 45);
        // Every letter of the row is a word of its line.
        EXPECT_GE(line->Words().Size(), 21);
    }
}

TEST(LineExtractor, MarkEdgeOnBesideALineCornerJoinsTheLine) {
    // Where the line of a sentence without descenders ends.
    const QString text = QStringLiteral("The old brown fox hid near the cabin");
    LinePage plain(1800, 300);
    plain.page.Text(60, 150, text, bodyPoints);
    plain.Extract();
    ASSERT_EQ(plain.lines.Size(), 1);
    const CRectangularArea rect = *plain.lines[0];
    // Marks that meet the line's rectangle edge-on along one axis and lie apart from it
    // along the other: a period one column past the end whose top is the row below the
    // line, one in the column past the end a few rows below, one in the next column
    // just above the line.
    const CRectangularArea marks[] = {
            {rect.right + 1, rect.bottom, rect.right + 5, rect.bottom + 4},
            {rect.right, rect.bottom + 4, rect.right + 4, rect.bottom + 8},
            {rect.right + 1, rect.top - 8, rect.right + 9, rect.top},
    };
    for (const CRectangularArea& mark : marks) {
        SCOPED_TRACE(testing::Message() << mark.left << "," << mark.top);
        LinePage page(1800, 300);
        page.page.Text(60, 150, text, bodyPoints);
        page.page.Box(mark.left, mark.top, mark.right, mark.bottom);
        page.Extract();
        ASSERT_EQ(page.lines.Size(), 1);
        EXPECT_NEAR(page.lines[0]->LowerBound(), 150, 4);
        const std::vector<CImageObject*> found = page.ObjectsIn(mark);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(page.IsWordOfALine(found[0]));
        EXPECT_TRUE(page.noise.IsEmpty());
    }
}

TEST(LineExtractor, GapRectangleBetweenTwoRectangles) {
    struct Case {
        CRectangularArea other;
        CRectangularArea between;
    };
    const CRectangularArea line(100, 50, 200, 80);
    const Case cases[] = {
            // Apart both ways: the corner between them.
            {{210, 90, 220, 95}, {200, 80, 210, 90}},
            // Overlapping along the row, apart across: the common columns.
            {{150, 85, 160, 90}, {150, 80, 160, 85}},
            // Edge-on along the row, apart across: the columns either side of the edge.
            {{200, 85, 205, 90}, {199, 80, 201, 85}},
            {{95, 40, 100, 45}, {99, 45, 101, 50}},
            // Apart along the row, edge-on across: the rows either side of the edge.
            {{202, 80, 206, 84}, {200, 79, 202, 81}},
            {{202, 46, 206, 50}, {200, 49, 202, 51}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.other.left << "," << c.other.top);
        EXPECT_EQ(GapRectangleBetween(c.other, line), c.between);
        EXPECT_EQ(GapRectangleBetween(line, c.other), c.between);
    }
}
