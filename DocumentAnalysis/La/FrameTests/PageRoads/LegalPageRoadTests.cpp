// Pleading paper drawn at 300 dpi and analysed by LA.so: line numbers down the left
// margin beside a vertical rule, double-spaced text on the right. The numbers must
// come out as text blocks of the numbering column, apart from the body; a column of
// words in their place, or a page ruled into many columns, is no pleading paper.
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "FrameTests/PageRoads/DrawnPages.h"
#include "Models/SpecialPages/LegalPreprintedDocumentModel.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

constexpr int NumberPoints = 12;
constexpr int LinePitch = 100;
constexpr int FirstTop = 250;
constexpr int LineCount = 28;
constexpr int RuleLeft = 280;
constexpr int BodyLeft = 360;

// The marks of the numbering column, right-aligned before the rule, one per body line.
CDrawnText DrawMargin(CRenderedTextPage& page, const std::vector<QString>& marks) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(NumberPoints * CRenderedTextPage::Resolution / 72);
    const QFontMetrics metrics(font);
    CDrawnText drawn;
    for (size_t i = 0; i < marks.size(); i++) {
        const int width = metrics.horizontalAdvance(marks[i]);
        const int left = RuleLeft - 40 - width;
        const int baseline = FirstTop + metrics.ascent() + static_cast<int>(i) * LinePitch;
        page.Text(left, baseline, marks[i], NumberPoints);
        drawn.lines.push_back(CRect(left, baseline - metrics.ascent(), left + width, baseline + metrics.descent()));
        drawn.texts.push_back(marks[i]);
    }
    return drawn;
}

// Double-spaced body lines level with the marks, in columns between the given x.
CDrawnText DrawBody(CRenderedTextPage& page, const std::vector<std::pair<int, int>>& columns) {
    CDrawnText body;
    for (int i = 0; i < LineCount; i++) {
        for (size_t c = 0; c < columns.size(); c++) {
            const CDrawnText line =
                    DrawProse(page, columns[c].first, FirstTop + i * LinePitch, columns[c].second - columns[c].first,
                              NumberPoints, 1, i * 7 + static_cast<int>(c) + 11);
            body.lines.push_back(line.lines.front());
            body.texts.push_back(line.texts.front());
        }
    }
    return body;
}

void DrawRule(CRenderedTextPage& page, int left) { page.Box(left, 150, left + 5, 3350); }

std::vector<QString> Numbers() {
    std::vector<QString> numbers;
    for (int i = 1; i <= LineCount; i++) {
        numbers.push_back(QString::number(i));
    }
    return numbers;
}

// The text blocks the layout marks as the numbering column of pleading paper.
std::vector<CRect> NumberingBlocks(IAnalysisPage* page) {
    std::vector<CRect> found;
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        auto* text = dynamic_cast<ILATextBlock*>(blocks->GetItem(i));
        if (text && text->GetTextType() == 8) {
            found.push_back(blocks->GetItem(i)->GetRegion()->GetBoundingRect());
        }
    }
    return found;
}

CPtr<IRecognizerText> TextOfLines(const std::vector<std::vector<std::u16string>>& lines) {
    CPtr<IRecognizerText> text = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
    for (const auto& words : lines) {
        CPtr<IRecognizedLine> line = text->InsertLine(text->GetLineCount());
        for (const std::u16string& word : words) {
            CPtr<IRecognizedVariant> variant = line->AddWord()->AddVariant();
            for (const char16_t code : word) {
                CRecognizedChar character{};
                character.Code = code;
                variant->AddChar(character);
            }
        }
    }
    return text;
}

} // namespace

// The column's text counts numeric words (one or two digits) and lines: 5 lines give
// Min, 6 lines 102/1024 of the share, 15 lines the share itself.
TEST(LegalPageRoadTest, RecognisedNumberColumnIsRatedByNumbersAndLines) {
    struct {
        int lines;
        std::vector<std::u16string> words;
        int quality;
    } cases[] = {
            {5, {u"7"}, 0},   {6, {u"12"}, 102}, {15, {u"12"}, 1024}, {20, {u"3", u"123"}, 512},
            {15, {u"1a"}, 0}, {15, {}, 0},
    };
    for (const auto& c : cases) {
        const std::vector<std::vector<std::u16string>> lines(c.lines, c.words);
        EXPECT_EQ(static_cast<int>(CLegalPreprintedModelGenerator::RateRecognizedNumbers(TextOfLines(lines).Get())),
                  c.quality)
                << c.lines << " lines";
    }
}

TEST(LegalPageRoadTest, LineNumbersComeOutApartFromTheBody) {
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    const CDrawnText numbers = DrawMargin(page, Numbers());
    DrawRule(page, RuleLeft);
    const CDrawnText body = DrawBody(page, {{BodyLeft, 2250}});
    CPtr<IAnalysisPage> host = HostPage(page, {&numbers, &body}, "pleading");
    const std::vector<CLayoutBlockFound> blocks = AnalyseDrawnPage(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    const std::vector<CRect> column = NumberingBlocks(host.Get());
    ASSERT_FALSE(column.empty());
    for (const CRect& rect : column) {
        EXPECT_LT(rect.right, BodyLeft);
    }
    BlocksOfPart(blocks, numbers, "numbers");
    BlocksOfPart(blocks, body, "body");
    ExpectApart(blocks, numbers, body, "numbers and body");
}

TEST(LegalPageRoadTest, WordsInTheMarginOrManyRulesAreNoPleadingPaper) {
    {
        CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
        std::vector<QString> words;
        static const char* const marks[] = {"see", "note", "also", "here", "item", "part", "form"};
        for (int i = 0; i < LineCount; i++) {
            words.push_back(QString::fromLatin1(marks[i % 7]));
        }
        DrawMargin(page, words);
        DrawRule(page, RuleLeft);
        DrawBody(page, {{BodyLeft, 2250}});
        CPtr<IAnalysisPage> host = HostPage(page, {}, "pleading-words");
        AnalyseDrawnPage(host.Get());
        EXPECT_TRUE(NumberingBlocks(host.Get()).empty()) << "a column of words";
    }
    {
        CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
        DrawMargin(page, Numbers());
        DrawRule(page, RuleLeft);
        DrawRule(page, 900);
        DrawRule(page, 1500);
        DrawRule(page, 2100);
        DrawBody(page, {{BodyLeft, 860}, {960, 1460}, {1560, 2060}});
        CPtr<IAnalysisPage> host = HostPage(page, {}, "pleading-ruled");
        AnalyseDrawnPage(host.Get());
        EXPECT_TRUE(NumberingBlocks(host.Get()).empty()) << "four vertical rules";
    }
}
