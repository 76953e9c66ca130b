// A business letter drawn at 300 dpi and analysed by LA.so: a letterhead with a logo,
// the sender's and the recipient's addresses, the date and a subject line, the body
// paragraphs, the closing with a handwritten signature, and a footer. The addresses,
// the date and the footer must come out as blocks of their own, the logo and the
// signature as pictures, in the letter's reading order; a dense article in two
// columns keeps its columns.
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <gtest/gtest.h>

#include "FrameTests/DrawnPages.h"
#include "Models/SpecialPages/BusinessLetterDocumentModel.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

constexpr int PictureKind = 2;

// Lines of given text, one below the other from top, at the prose pitch.
CDrawnText DrawLines(CRenderedTextPage& page, int left, int top, const std::vector<QString>& texts, int points) {
    const QFont font = ProseFont(points);
    const QFontMetrics metrics(font);
    CDrawnText drawn;
    for (size_t i = 0; i < texts.size(); i++) {
        const int baseline = top + metrics.ascent() + static_cast<int>(i) * ProsePitch(points);
        page.Text(left, baseline, texts[i], points);
        drawn.lines.push_back(CRect(left, baseline - metrics.ascent(), left + metrics.horizontalAdvance(texts[i]),
                                    baseline + metrics.descent()));
        drawn.texts.push_back(texts[i]);
    }
    return drawn;
}

// A logo: a filled disc with a white bar through it, beside its square frame.
CRect DrawLogo(CRenderedTextPage& page, int left, int top) {
    QPainter painter(&page.Canvas());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(left, top, 220, 220);
    painter.setBrush(Qt::white);
    painter.drawRect(left + 30, top + 95, 160, 30);
    return CRect(left, top, left + 220, top + 220);
}

// A handwritten-like signature: a few loose pen strokes.
CRect DrawSignature(CRenderedTextPage& page, int left, int top) {
    QPainter painter(&page.Canvas());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath path;
    path.moveTo(left, top + 120);
    path.cubicTo(left + 60, top - 20, left + 110, top + 40, left + 90, top + 150);
    path.cubicTo(left + 80, top + 200, left + 160, top + 60, left + 220, top + 100);
    path.cubicTo(left + 280, top + 140, left + 300, top + 20, left + 360, top + 90);
    path.cubicTo(left + 400, top + 140, left + 470, top + 60, left + 560, top + 110);
    painter.drawPath(path);
    QPainterPath loop;
    loop.moveTo(left + 150, top + 170);
    loop.cubicTo(left + 260, top + 200, left + 420, top + 160, left + 600, top + 150);
    painter.drawPath(loop);
    return CRect(left - 5, top - 5, left + 605, top + 205);
}

struct CDrawnLetter {
    CRect logo;
    CDrawnText letterhead;
    CDrawnText sender;
    CDrawnText recipient;
    CDrawnText date;
    CDrawnText subject;
    CDrawnText body;
    CDrawnText closing;
    CRect signature;
    CDrawnText name;
    CDrawnText footer;
};

CDrawnLetter DrawLetter(CRenderedTextPage& page) {
    CDrawnLetter letter;
    letter.logo = DrawLogo(page, 200, 150);
    letter.letterhead = DrawLines(page, 500, 200, {"Northfield Survey Company"}, 24);
    letter.sender = DrawLines(page, 500, 420, {"12 Mill Street, Lower Bridge, LB4 7QT"}, 9);
    letter.recipient =
            DrawLines(page, 200, 700, {"Ms Ann Walker", "Valley Water Board", "4 Station Road", "Eastham EH2 9LA"}, 11);
    letter.date = DrawLines(page, 1750, 1100, {"14 March 2026"}, 11);
    letter.subject = DrawLines(page, 200, 1300, {"Subject: river level survey of the spring season"}, 11);
    int top = 1480;
    for (int paragraph = 0; paragraph < 3; paragraph++) {
        const CDrawnText part = DrawProse(page, 200, top, 2080, 11, 5, 31 + paragraph);
        letter.body.lines.insert(letter.body.lines.end(), part.lines.begin(), part.lines.end());
        letter.body.texts.insert(letter.body.texts.end(), part.texts.begin(), part.texts.end());
        top += 5 * ProsePitch(11) + 60;
    }
    letter.closing = DrawLines(page, 200, top + 40, {"Yours sincerely,"}, 11);
    letter.signature = DrawSignature(page, 230, top + 180);
    letter.name = DrawLines(page, 200, top + 420, {"John Miller, Survey Manager"}, 11);
    letter.footer = DrawLines(page, 200, 3280,
                              {"Northfield Survey Company Ltd, registered in Lower Bridge No 4471209",
                               "Bank: Lower Bridge Savings, account 0044 7120 9931"},
                              8);
    return letter;
}

// The picture blocks that overlap the rectangle.
int PicturesOver(const std::vector<CLayoutBlockFound>& blocks, const CRect& rect) {
    int count = 0;
    for (const CLayoutBlockFound& block : blocks) {
        if (block.kind == PictureKind && block.rect.left < rect.right && rect.left < block.rect.right &&
            block.rect.top < rect.bottom && rect.top < block.rect.bottom) {
            count++;
        }
    }
    return count;
}

} // namespace

TEST(LetterPageRoadTest, ALetterIsReadInItsOrderWithLogoAndSignatureAsPictures) {
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    const CDrawnLetter letter = DrawLetter(page);
    CPtr<IAnalysisPage> host = HostPage(page,
                                        {&letter.letterhead, &letter.sender, &letter.recipient, &letter.date,
                                         &letter.subject, &letter.body, &letter.closing, &letter.name, &letter.footer},
                                        "letter");
    const std::vector<CLayoutBlockFound> blocks = AnalyseDrawnPage(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    EXPECT_GE(PicturesOver(blocks, letter.logo), 1) << "the logo";
    EXPECT_GE(PicturesOver(blocks, letter.signature), 1) << "the signature";
    const auto [headFirst, headLast] = BlocksOfPart(blocks, letter.letterhead, "letterhead");
    const auto [senderFirst, senderLast] = BlocksOfPart(blocks, letter.sender, "sender");
    const auto [recipientFirst, recipientLast] = BlocksOfPart(blocks, letter.recipient, "recipient");
    const auto [dateFirst, dateLast] = BlocksOfPart(blocks, letter.date, "date");
    const auto [subjectFirst, subjectLast] = BlocksOfPart(blocks, letter.subject, "subject");
    const auto [bodyFirst, bodyLast] = BlocksOfPart(blocks, letter.body, "body");
    const auto [closingFirst, closingLast] = BlocksOfPart(blocks, letter.closing, "closing");
    const auto [footerFirst, footerLast] = BlocksOfPart(blocks, letter.footer, "footer");
    // Each part a block of its own: the plain column reading joins the recipient with
    // the date and the subject and closing with the body.
    ExpectApart(blocks, letter.recipient, letter.date, "recipient and date");
    for (const CDrawnText* part : {&letter.recipient, &letter.date, &letter.subject, &letter.closing, &letter.footer}) {
        ExpectApart(blocks, *part, letter.body, "a block around the body and the body");
    }
    // The letterhead, the addresses, the date and the subject before the body; the
    // closing and the footer after it.
    EXPECT_LT(headLast, senderFirst);
    EXPECT_LT(senderLast, recipientFirst);
    EXPECT_LT(recipientLast, dateFirst);
    EXPECT_LT(dateLast, subjectFirst);
    EXPECT_LT(subjectLast, bodyFirst);
    EXPECT_LT(bodyLast, closingFirst);
    EXPECT_LT(closingLast, footerFirst);
}

TEST(LetterPageRoadTest, ADenseArticleInTwoColumnsKeepsItsColumns) {
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    const CDrawnText left = DrawProse(page, 200, 250, 980, 10, 50, 41);
    const CDrawnText right = DrawProse(page, 1300, 250, 980, 10, 50, 42);
    CPtr<IAnalysisPage> host = HostPage(page, {&left, &right}, "article");
    const std::vector<CLayoutBlockFound> blocks = AnalyseDrawnPage(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    const auto [leftFirst, leftLast] = BlocksOfPart(blocks, left, "left column");
    const auto [rightFirst, rightLast] = BlocksOfPart(blocks, right, "right column");
    EXPECT_LT(leftLast, rightFirst);
    ExpectApart(blocks, left, right, "the columns");
    for (const CLayoutBlockFound& block : blocks) {
        EXPECT_NE(block.kind, PictureKind);
    }
}

// The recognised text of a paragraph rates by the weighted median of its words' score
// sums: below -29 Min, above 9 Max, from -30 to 10 linearly between; no word gives Min.
TEST(LetterPageRoadTest, RecognisedParagraphTextIsRatedByItsMedianScore) {
    struct CWord {
        int score;
        int weight;
    };
    struct {
        std::vector<CWord> words;
        int quality;
    } cases[] = {
            {{}, 0},
            {{{-30, 5}}, 0},
            {{{-29, 5}}, 25},
            {{{10, 5}}, 1024},
            {{{-10, 5}}, 512},
            {{{-40, 1}, {10, 9}}, 1024}, // the heavier word decides
            {{{-40, 9}, {10, 1}}, 0},
    };
    for (const auto& c : cases) {
        CPtr<IRecognizerText> text = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
        CPtr<IRecognizedLine> line = text->InsertLine(0);
        for (const CWord& word : c.words) {
            CPtr<IRecognizedVariant> variant = line->AddWord()->AddVariant();
            CRecognizedChar character{};
            character.Code = u'a';
            variant->AddChar(character);
            variant->SetScore(0, word.score);
            variant->SetFurtherValue(word.weight);
        }
        EXPECT_EQ(static_cast<int>(CBusinessLetterDocumentModelGenerator::RateRecognizedText(text.Get())), c.quality)
                << c.words.size() << " words";
    }
}
