// A business letter drawn at 300 dpi and analysed by LA.so: a letterhead with a logo,
// the sender's and the recipient's addresses, the date and a subject line, the body
// paragraphs, the closing with a handwritten signature, and a footer. The addresses,
// the date and the footer must come out as blocks of their own, the logo and the
// signature as pictures, in the letter's reading order; a dense article in two
// columns keeps its columns. The letter model on its own proposes a letter only for
// a page shaped like one.
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <random>

#include <gtest/gtest.h>

#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/PageRoads/DrawnPages.h"
#include "LineTests/ExtractedPageLines.h"
#include "Models/SpecialPages/BusinessLetterDocumentModel.h"
#include "Stages/BlockSplitting/RXYCPage.h"
#include "Stages/Lines/WhiteSeparatorStage.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "Tests/BlankImageViews.h"
#include "TestSupport/InternalErrorCatcher.h"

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

// A letter beside a column of prose of the given width at the page's left margin: the
// letterhead, the addresses, the body (1000 wide) and the closing stand right of it,
// the white between them centred less than a third of the page from its left edge.
void DrawLetterBesideAColumn(CRenderedTextPage& page, int columnWidth) {
    DrawProse(page, 200, 700, columnWidth, 9, 40, 51);
    DrawLogo(page, 200, 150);
    const int left = 860;
    DrawLines(page, left, 200, {"Northfield Survey"}, 16);
    DrawLines(page, left, 420, {"12 Mill Street, Lower Bridge, LB4 7QT"}, 9);
    DrawLines(page, left, 700, {"Ms Ann Walker", "Valley Water Board", "4 Station Road", "Eastham EH2 9LA"}, 11);
    DrawLines(page, 1750, 1100, {"14 March 2026"}, 11);
    DrawLines(page, left, 1300, {"Subject: river level survey"}, 11);
    int top = 1480;
    for (int paragraph = 0; paragraph < 3; paragraph++) {
        DrawProse(page, left, top, 1000, 11, 6, 31 + paragraph);
        top += 6 * ProsePitch(11) + 60;
    }
    DrawLines(page, left, top + 40, {"Yours sincerely,"}, 11);
    DrawSignature(page, left + 30, top + 180);
    DrawLines(page, left, top + 420, {"John Miller, Survey Manager"}, 11);
    DrawLines(page, left, 3280, {"Northfield Survey Company Ltd, LB 4471209", "Bank: Lower Bridge Savings"}, 8);
}

// The letter model alone over a drawn page: its one proposal, or null.
struct CLetterSearch {
    CExtractedStoredPage extracted;
    Rgn::CRegion region{CRect(0, 0, DrawnPageWidth, DrawnPageHeight)};
    CPtr<CRXYCPage> tree;
    CBusinessLetterDocumentModelGenerator generator;

    explicit CLetterSearch(const CRenderedTextPage& drawn) {
        // The paragraph ratings as the module's start-up installs them; the extraction
        // stages the drawn page is read with are the search's alone.
        InstallParagraphRatings();
        const CExtractionStagesKept stages;
        extracted.Extract(drawn, region);
        // The white separators between the page's text, as the page preparation adds them.
        ConnectWhiteSeparatorStage();
        CImageObjectsExtractor(nullptr).ExtractWhiteSeparators(region, *extracted.objects);
        extracted.store->ImageView = ViewOf(CRenderedTextPage::Resolution, DrawnPageWidth, DrawnPageHeight);
        tree = new CRXYCPage(region, extracted.store.Get(), nullptr);
    }
    bool ProposesALetter() {
        CDocumentModelContext context;
        context.SetRegion(region);
        context.Store = extracted.store.Get();
        context.Page = tree.Get();
        context.AllowedModels = 0x2000;
        generator.InitOnce(context, nullptr);
        const bool proposed = !generator.GetNextInstance().IsNull();
        EXPECT_TRUE(generator.GetNextInstance().IsNull()) << "a second proposal";
        return proposed;
    }
};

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

// The text block holding the start of a line holds its end too: the line is not cut.
void ExpectWhole(const std::vector<CLayoutBlockFound>& blocks, const CDrawnText& part, const char* name) {
    for (const CRect& line : part.lines) {
        const int index = BlockOf(blocks, line);
        const CRect end(line.right - 30, line.top, line.right, line.bottom);
        EXPECT_TRUE(index >= 0 && Holds(blocks[index], end)) << name << ": the line at y " << line.top << " is cut";
    }
}

// The letter's texts in reading order.
std::vector<CDrawnText*> PartsOf(CDrawnLetter& letter) {
    return {&letter.letterhead, &letter.sender,  &letter.recipient, &letter.date,  &letter.subject,
            &letter.body,       &letter.closing, &letter.name,      &letter.footer};
}

std::vector<const CDrawnText*> TextsOf(CDrawnLetter& letter) {
    const std::vector<CDrawnText*> parts = PartsOf(letter);
    return {parts.begin(), parts.end()};
}

// The letter as a scan: the page turned by the angle about its centre, with grey
// speckle over it; the drawn rectangles follow the turn.
QImage Scanned(const QImage& drawn, double degrees, CDrawnLetter& letter) {
    QTransform turn;
    turn.translate(drawn.width() / 2.0, drawn.height() / 2.0);
    turn.rotate(degrees);
    turn.translate(-drawn.width() / 2.0, -drawn.height() / 2.0);
    QImage scan(drawn.size(), QImage::Format_Grayscale8);
    scan.fill(255);
    {
        QPainter painter(&scan);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(turn);
        painter.drawImage(0, 0, drawn.convertToFormat(QImage::Format_Grayscale8));
    }
    std::mt19937 random(60);
    std::normal_distribution<double> speckle(0.0, 18.0);
    for (int y = 0; y < scan.height(); y++) {
        uchar* row = scan.scanLine(y);
        for (int x = 0; x < scan.width(); x++) {
            row[x] = static_cast<uchar>(std::clamp(row[x] + static_cast<int>(speckle(random)), 0, 255));
        }
    }
    auto follow = [&turn](CRect& rect) {
        const QRect turned = turn.mapRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
        rect = CRect(turned.left(), turned.top(), turned.right() + 1, turned.bottom() + 1);
    };
    for (CDrawnText* part : PartsOf(letter)) {
        for (CRect& line : part->lines) {
            follow(line);
        }
    }
    follow(letter.logo);
    follow(letter.signature);
    return scan;
}

void ExpectLetterReading(const std::vector<CLayoutBlockFound>& blocks, const CDrawnLetter& letter);

// The letter with its signature drawn across the rule it stands on.
CDrawnLetter DrawLetterWithRuledSignature(CRenderedTextPage& page) {
    CDrawnLetter letter = DrawLetter(page);
    QPainter painter(&page.Canvas());
    painter.setPen(QPen(Qt::black, 4));
    const int rule = letter.signature.top + 155;
    painter.drawLine(letter.signature.left, rule, letter.signature.right, rule);
    return letter;
}

} // namespace

TEST(LetterPageRoadTest, ALetterIsReadInItsOrderWithLogoAndSignatureAsPictures) {
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    CDrawnLetter letter = DrawLetter(page);
    CPtr<IAnalysisPage> host = HostPage(page, TextsOf(letter), "letter");
    const std::vector<CLayoutBlockFound> blocks = AnalyseDrawnPage(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    ExpectLetterReading(blocks, letter);
}

// The same letter scanned a little askew, with speckle: read as well.
TEST(LetterPageRoadTest, AScannedLetterTurnedHalfADegreeReadsAsWell) {
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    CDrawnLetter letter = DrawLetter(page);
    const QImage scan = Scanned(page.Image(), 0.5, letter);
    std::vector<QString> texts;
    for (const CDrawnText* part : TextsOf(letter)) {
        texts.insert(texts.end(), part->texts.begin(), part->texts.end());
    }
    CPtr<IAnalysisPage> host = HostPageOfGray(scan, texts, "letter-scan");
    const std::vector<CLayoutBlockFound> blocks = AnalyseDrawnPage(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    ExpectLetterReading(blocks, letter);
}

// A signature whose strokes cross the rule under it is set aside with the rule as
// noise by the extraction: it is a whole picture still, with no text read in it.
TEST(LetterPageRoadTest, ASignatureOnItsRuleIsAWholePicture) {
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    CDrawnLetter letter = DrawLetterWithRuledSignature(page);
    CPtr<IAnalysisPage> host = HostPage(page, TextsOf(letter), "ruled-letter");
    const std::vector<CLayoutBlockFound> blocks = AnalyseDrawnPage(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    for (const CRect& picture : {letter.logo, letter.signature}) {
        bool whole = false;
        for (const CLayoutBlockFound& block : blocks) {
            const bool overlaps = block.rect.left < picture.right && picture.left < block.rect.right &&
                                  block.rect.top < picture.bottom && picture.top < block.rect.bottom;
            if (block.kind == PictureKind && overlaps) {
                // The drawn rectangles leave a margin round the ink.
                whole = whole || (block.rect.left <= picture.left + 45 && block.rect.right >= picture.right - 45 &&
                                  block.rect.top <= picture.top + 45 && block.rect.bottom >= picture.bottom - 45);
            } else if (overlaps) {
                ADD_FAILURE() << "a block of kind " << block.kind << " at " << block.rect.left << "," << block.rect.top
                              << " inside the picture at " << picture.left << "," << picture.top;
            }
        }
        EXPECT_TRUE(whole) << "the picture at " << picture.left << "," << picture.top;
    }
    ExpectApart(blocks, letter.name, letter.closing, "the signer's name and the closing");
}

namespace {

void ExpectLetterReading(const std::vector<CLayoutBlockFound>& blocks, const CDrawnLetter& letter) {
    EXPECT_GE(PicturesOver(blocks, letter.logo), 1) << "the logo";
    EXPECT_GE(PicturesOver(blocks, letter.signature), 1) << "the signature";
    const auto [headFirst, headLast] = BlocksOfPart(blocks, letter.letterhead, "letterhead");
    const auto [senderFirst, senderLast] = BlocksOfPart(blocks, letter.sender, "sender");
    const auto [recipientFirst, recipientLast] = BlocksOfPart(blocks, letter.recipient, "recipient");
    const auto [dateFirst, dateLast] = BlocksOfPart(blocks, letter.date, "date");
    const auto [subjectFirst, subjectLast] = BlocksOfPart(blocks, letter.subject, "subject");
    const auto [bodyFirst, bodyLast] = BlocksOfPart(blocks, letter.body, "body");
    const auto [closingFirst, closingLast] = BlocksOfPart(blocks, letter.closing, "closing");
    const auto [nameFirst, nameLast] = BlocksOfPart(blocks, letter.name, "signer's name");
    const auto [footerFirst, footerLast] = BlocksOfPart(blocks, letter.footer, "footer");
    // A white gap under a short word of a line rises into the line's descenders; it
    // must not cut the letterhead inside its last word nor the subject before its last.
    ExpectWhole(blocks, letter.letterhead, "letterhead");
    ExpectWhole(blocks, letter.subject, "subject");
    EXPECT_EQ(headFirst, headLast);
    EXPECT_EQ(subjectFirst, subjectLast);
    // The address keeps its lines: each is a block of its own, so that the document
    // does not run them together as one paragraph.
    for (size_t i = 1; i < letter.recipient.lines.size(); i++) {
        EXPECT_NE(BlockOf(blocks, letter.recipient.lines[i - 1]), BlockOf(blocks, letter.recipient.lines[i]))
                << "recipient lines " << i - 1 << " and " << i;
    }
    ExpectApart(blocks, letter.name, letter.closing, "the signer's name and the closing");
    ExpectApart(blocks, letter.name, letter.footer, "the signer's name and the footer");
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
    EXPECT_LT(closingLast, nameFirst);
    EXPECT_LT(nameLast, footerFirst);
}

} // namespace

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

// The letter model proposes the drawn letter, beside a side column at most half as wide
// as its body too; a side column more than half as wide as the body (prose about 550
// wide beside a body about 1000 wide), or a page of body text with neither a signature
// nor any text around it, is no letter.
TEST(LetterPageRoadTest, AStoreWithoutExtractedObjectsIsAnInternalErrorAndTheSearchStillStops) {
    const Rgn::CRegion region{CRect(0, 0, 100, 100)};
    CPtr<CImagesAndObjectsStore> store = new CImagesAndObjectsStore(nullptr, CRect(0, 0, 100, 100));
    CDocumentModelContext context;
    context.SetRegion(region);
    context.Store = store.Get();
    context.AllowedModels = 0x2000;
    CBusinessLetterDocumentModelGenerator generator;
    generator.InitOnce(context, nullptr);
    EXPECT_EQ(InternalErrorSourceOf([&] { generator.GetNextInstance(); }), "Object");
    EXPECT_TRUE(generator.GetNextInstance().IsNull());
}

TEST(LetterPageRoadTest, OnlyAPageShapedLikeALetterIsProposedAsOne) {
    enum class Page { Letter, BodyAlone, BesideNarrowColumn, BesideWideColumn };
    const struct {
        Page page;
        bool letter;
        bool sideColumn;
        const char* what;
    } cases[] = {
            {Page::Letter, true, false, "the drawn letter"},
            {Page::BesideNarrowColumn, true, true, "beside a column of 300"},
            {Page::BesideWideColumn, false, true, "beside a column of 560"},
            {Page::BodyAlone, false, false, "body paragraphs alone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
        switch (c.page) {
        case Page::Letter:
            DrawLetter(page);
            break;
        case Page::BodyAlone:
            for (int paragraph = 0; paragraph < 3; paragraph++) {
                DrawProse(page, 200, 1480 + paragraph * (5 * ProsePitch(11) + 60), 2080, 11, 5, 31 + paragraph);
            }
            break;
        case Page::BesideNarrowColumn:
            DrawLetterBesideAColumn(page, 300);
            break;
        case Page::BesideWideColumn:
            DrawLetterBesideAColumn(page, 560);
            break;
        }
        CLetterSearch search(page);
        EXPECT_EQ(search.ProposesALetter(), c.letter);
        EXPECT_EQ(!search.generator.SideColumnRect().IsEmpty(), c.sideColumn);
    }
}

// A logo's emblem in a ruled box grows to the box, which takes its letters in; a
// box that is open, far larger than the emblem or taller than a logo is left alone.
TEST(LetterPageRoadTest, APictureInARuledBoxGrowsToTheBox) {
    const int h = 23;
    const CRectangularArea emblem(585, 327, 703, 418);
    const CRectangularArea top(270, 286, 736, 296);
    const CRectangularArea bottom(270, 449, 736, 460);
    const CRectangularArea left(270, 286, 280, 460);
    const CRectangularArea right(726, 286, 736, 459);
    const CRectangularArea box(270, 286, 736, 460);
    struct Case {
        const char* name;
        std::vector<CRectangularArea> rules;
        CRectangularArea picture;
        CRectangularArea grown;
    };
    const Case cases[] = {
            {"a closed box", std::vector<CRectangularArea>{top, bottom, left, right}, emblem, box},
            {"a box open on its right", std::vector<CRectangularArea>{top, bottom, left}, emblem, emblem},
            // The rules stop short of each other: the corners do not meet.
            {"rules that do not meet",
             std::vector<CRectangularArea>{top, bottom, left, CRectangularArea(726, 350, 736, 459)}, emblem, emblem},
            {"a box many times the picture", std::vector<CRectangularArea>{top, bottom, left, right},
             CRectangularArea(600, 350, 640, 390), CRectangularArea(600, 350, 640, 390)},
            {"a box taller than a logo",
             std::vector<CRectangularArea>{top, CRectangularArea(270, 486, 736, 496),
                                           CRectangularArea(270, 286, 280, 496), CRectangularArea(726, 286, 736, 496)},
             CRectangularArea(300, 300, 700, 480), CRectangularArea(300, 300, 700, 480)},
    };
    for (const Case& c : cases) {
        CRectArray rules;
        for (const CRectangularArea& rule : c.rules) {
            rules.Add(rule);
        }
        EXPECT_EQ(CBusinessLetterDocumentModelGenerator::GrowToFrame(c.picture, rules, h), c.grown) << c.name;
    }
}

namespace {

// The mark one picture, and each of the texts in a text block with no picture over it.
void ExpectMarkAPictureAndTextsRead(const std::vector<CLayoutBlockFound>& blocks, const CRect& mark,
                                    const std::vector<CRect>& texts) {
    ExpectOnePictureOver(blocks, mark, 0.9);
    for (const CRect& text : texts) {
        EXPECT_EQ(PicturesOver(blocks, text), 0) << "a picture over the text at " << text.left << ", " << text.top;
        EXPECT_GE(BlockOf(blocks, text), 0) << "no text block holds the text at " << text.left << ", " << text.top;
    }
}

} // namespace

// A letterhead scanned at 300 dpi: a dark disc with a fruit in it under an inch wide at
// the page's top left corner, the name beside it in large type over a line in small
// capitals, and the sender's address at the right, over a body of prose. The mark is a
// picture, neither a blot in the text's corner, nor a drop capital of the name, nor
// left out under a running title made of the name and the address; the name and the
// address stay text, each of its own.
TEST(LetterPageRoadTest, AMarkBesideALetterheadsNameIsAPictureAndTheNameAndAddressStayText) {
    const CRect mark(200, 160, 480, 440);
    const CRect name(526, 188, 1152, 276);
    const CRect line(531, 329, 812, 377);
    const CRect address(1787, 195, 2286, 292);
    const std::vector<CLayoutBlockFound> blocks =
            SampleLayoutBlocks("letterhead-mark-beside-its-name-and-an-address-300-dpi-scan.png", 0x302018);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    ExpectMarkAPictureAndTextsRead(blocks, mark, {name, line, address});
    EXPECT_NE(BlockOf(blocks, name), BlockOf(blocks, address));
}

// The same kind of mark alone at the head of a black-and-white 150 dpi letter, no word
// beside it: the address at the right is the page's running title and the prose under
// it its body, and neither reading holds the disc, a mass of ink in no line. It stays
// the picture it is; the address and the prose stay text.
TEST(LetterPageRoadTest, ADiscAloneAtALettersHeadIsAPictureThoughNoReadingHoldsIt) {
    const CRect disc(102, 82, 239, 219);
    const CRect address(900, 100, 1140, 120);
    const CRect firstLine(100, 320, 1130, 341);
    const CRect secondParagraph(100, 800, 1130, 821);
    const std::vector<CLayoutBlockFound> blocks =
            SampleLayoutBlocks("disc-alone-at-the-head-of-a-letter-black-and-white-150-dpi-scan.png", 0x302018);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    ExpectMarkAPictureAndTextsRead(blocks, disc, {address, firstLine, secondParagraph});
}
