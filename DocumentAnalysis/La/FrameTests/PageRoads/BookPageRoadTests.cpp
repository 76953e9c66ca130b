// Book pages drawn with Qt at 300 dpi and analysed by the analyzer of LA.so as the host
// runs it: a page with a running header (chapter title and page number) and a page
// number at its foot, the same body without them, an open book of two slightly skewed
// pages, and a contents page of entries with dotted leaders and page numbers.
#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DrawnBookPages.h"
#include "EngineHost/EngineHost.h"
#include "FrameTests/PageRoads/DrawnPages.h"
#include "FrameTests/FrameTestSupport.h"
#include "HostTestSupport.h"
#include "LineTests/ExtractedPageLines.h"
#include "LineTests/RenderedTextPage.h"
#include "Models/BookPages/RunningTitlesDocumentModel.h"
#include "Models/BookPages/TableOfContentsDocumentModel.h"
#include "Models/BookPages/TwoPagesDocumentModel.h"
#include "Models/OnePicture/OnePictureDocumentModel.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Models/ShadowPages/ShadowDocumentModelGenerator.h"
#include "Models/SingleColumn/ColumnExtractionServices.h"
#include "Models/SingleColumn/ColumnQualityServices.h"
#include "Models/SingleColumn/TextColumnServices.h"
#include "RecognitionTestSupport.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "Tests/BlankImageViews.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;
using CFoundBlock = CLayoutBlockFound;

constexpr int PageWidth = 2480;
constexpr int PageHeight = 3508;
constexpr int TextKind = 0;

// The drawn lines: where each starts (a point inside its first letters) and its text.
struct CDrawnLines {
    std::vector<OxObj::CPoint> starts;
    std::vector<QString> texts;
    void Append(const CDrawnLines& other) {
        starts.insert(starts.end(), other.starts.begin(), other.starts.end());
        texts.insert(texts.end(), other.texts.begin(), other.texts.end());
    }
};

// Draws the text at its baseline through the transform; keeps where it starts.
void DrawLine(QPainter& painter, const QTransform& transform, int x, int baseline, const QString& text, int points,
              CDrawnLines& drawn) {
    const QFont font = ProseFont(points);
    const QFontMetrics metrics(font);
    painter.setTransform(transform);
    painter.setFont(font);
    painter.drawText(x, baseline, text);
    const QPointF start = transform.map(
            QPointF(x + std::min(20, metrics.horizontalAdvance(text) / 2), baseline - metrics.ascent() / 3));
    drawn.starts.emplace_back(static_cast<int>(start.x()), static_cast<int>(start.y()));
    drawn.texts.push_back(text);
}

// Lines of prose filling a width.
CDrawnLines DrawProse(QPainter& painter, const QTransform& transform, int left, int top, int width, int points,
                      int count, int seed) {
    const QFontMetrics metrics(ProseFont(points));
    CDrawnLines drawn;
    int i = 0;
    for (const QString& line : ProseLines(width, points, count, seed)) {
        DrawLine(painter, transform, left, top + metrics.ascent() + i++ * ProsePitch(points), line, points, drawn);
    }
    return drawn;
}

CPtr<IAnalysisPage> HostPage(const QImage& image, const char* name, const std::vector<const CDrawnLines*>& parts) {
    std::vector<QString> texts;
    for (const CDrawnLines* part : parts) {
        texts.insert(texts.end(), part->texts.begin(), part->texts.end());
    }
    return HostPageOfGray(image.convertToFormat(QImage::Format_Grayscale8), texts, name);
}

std::vector<CFoundBlock> Analyse(IAnalysisPage* page) {
    // As la-host and a conversion ask: tables (0x8) and pictures inside text columns (0x10).
    return AnalyseLayoutBlocks(page, EnglishPageParams(0x18).Get());
}

constexpr int RunningTitleTextType = 5;

bool Holds(const CFoundBlock& block, const OxObj::CPoint& point) {
    return std::any_of(block.rects.begin(), block.rects.end(),
                       [&](const CRect& rect) { return rect.PtInRect(point) != 0; });
}

int BlockOf(const std::vector<CFoundBlock>& blocks, const OxObj::CPoint& point) {
    for (size_t i = 0; i < blocks.size(); i++) {
        if (blocks[i].kind == TextKind && Holds(blocks[i], point)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The first and last index of the blocks holding the part's lines; each line must be in one.
std::pair<int, int> BlocksOfPart(const std::vector<CFoundBlock>& blocks, const CDrawnLines& part, const char* name) {
    int first = static_cast<int>(blocks.size());
    int last = -1;
    for (const OxObj::CPoint& start : part.starts) {
        const int index = BlockOf(blocks, start);
        EXPECT_GE(index, 0) << name << ": the line at " << start.x << "," << start.y << " is in no text block";
        if (index >= 0) {
            first = std::min(first, index);
            last = std::max(last, index);
        }
    }
    return {first, last};
}

void ExpectApart(const std::vector<CFoundBlock>& blocks, const CDrawnLines& a, const CDrawnLines& b, const char* what) {
    for (const OxObj::CPoint& start : a.starts) {
        const int index = BlockOf(blocks, start);
        if (index < 0) {
            continue;
        }
        for (const OxObj::CPoint& other : b.starts) {
            EXPECT_FALSE(Holds(blocks[index], other))
                    << what << ": block " << index << " joins lines at y " << start.y << " and " << other.y;
        }
    }
}

// A book page: header with the chapter title left and the page number right, the
// body, and the page number centred at the foot.
struct CBookPage {
    CDrawnLines header;
    CDrawnLines body;
    CDrawnLines footer;
};

CBookPage DrawBookPage(QImage& image, bool titles) {
    QPainter painter(&image);
    painter.setPen(Qt::black);
    CBookPage page;
    const QTransform none;
    if (titles) {
        DrawLine(painter, none, 300, 260, QString::fromUtf8(HostTesting::RunningHeaderTitle), 9, page.header);
        DrawLine(painter, none, 2080, 260, QString::fromUtf8(HostTesting::RunningHeaderNumber), 9, page.header);
        DrawLine(painter, none, 1200, 3300, QString::fromUtf8(HostTesting::RunningFooterNumber), 9, page.footer);
    }
    page.body = DrawProse(painter, none, 300, 520, 1880, 11, 38, 21);
    return page;
}

// Every drawn line of the page is in a text block; the header's blocks come before
// the body's and the footer's after, none joining a title line to the body. The
// header's and the footer's first and last block.
std::pair<std::pair<int, int>, std::pair<int, int>> ExpectTitlesApartFromTheBody(const std::vector<CFoundBlock>& blocks,
                                                                                 const CBookPage& page) {
    const auto [headerFirst, headerLast] = BlocksOfPart(blocks, page.header, "header");
    const auto [bodyFirst, bodyLast] = BlocksOfPart(blocks, page.body, "body");
    const auto [footerFirst, footerLast] = BlocksOfPart(blocks, page.footer, "footer");
    EXPECT_LT(headerLast, bodyFirst);
    EXPECT_LT(bodyLast, footerFirst);
    ExpectApart(blocks, page.header, page.body, "header and body");
    ExpectApart(blocks, page.footer, page.body, "footer and body");
    return {{headerFirst, headerLast}, {footerFirst, footerLast}};
}

TEST(BookPageRoadTest, TheHeaderAndTheFooterAreBlocksOfTheirOwnAroundTheBody) {
    CRenderedTextPage drawn(PageWidth, PageHeight);
    QImage& image = drawn.Canvas();
    const CBookPage page = DrawBookPage(image, true);
    CPtr<IAnalysisPage> host = HostPage(image, "book", {&page.header, &page.body, &page.footer});
    const std::vector<CFoundBlock> blocks = Analyse(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    const auto [header, footer] = ExpectTitlesApartFromTheBody(blocks, page);
    // The header and the footer are read as running titles, the body is not.
    for (int i = 0; i < static_cast<int>(blocks.size()); i++) {
        const bool title = (i >= header.first && i <= header.second) || (i >= footer.first && i <= footer.second);
        EXPECT_EQ(blocks[i].textType == RunningTitleTextType, title) << "block " << i;
    }
}

// The book page as a scanner saves it, a grey JPEG: the recogniser may read the
// header's page number as two words, which fails it as a page number; its text is
// still read, in a block apart from the body.
TEST(BookPageRoadTest, AfterJpegEveryTitleLineIsReadApartFromTheBody) {
    CRenderedTextPage drawn(PageWidth, PageHeight);
    QImage& image = drawn.Canvas();
    const CBookPage page = DrawBookPage(image, true);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.convertToFormat(QImage::Format_Grayscale8).save(&buffer, "JPG", 85));
    QImage scanned;
    ASSERT_TRUE(scanned.loadFromData(bytes, "JPG"));
    CPtr<IAnalysisPage> host = HostPage(scanned, "book-jpeg", {&page.header, &page.body, &page.footer});
    const std::vector<CFoundBlock> blocks = Analyse(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    ExpectTitlesApartFromTheBody(blocks, page);
}

TEST(BookPageRoadTest, ABodyWithoutTitlesKeepsItsFirstAndLastLinesInTheBody) {
    CRenderedTextPage drawn(PageWidth, PageHeight);
    QImage& image = drawn.Canvas();
    const CBookPage page = DrawBookPage(image, false);
    CPtr<IAnalysisPage> host = HostPage(image, "plain", {&page.body});
    const std::vector<CFoundBlock> blocks = Analyse(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    BlocksOfPart(blocks, page.body, "body");
    // Nothing is set aside as a title: the first and the last line share a block with
    // their neighbours.
    const std::vector<OxObj::CPoint>& starts = page.body.starts;
    EXPECT_EQ(BlockOf(blocks, starts[0]), BlockOf(blocks, starts[1]));
    EXPECT_EQ(BlockOf(blocks, starts[starts.size() - 1]), BlockOf(blocks, starts[starts.size() - 2]));
    for (const CFoundBlock& block : blocks) {
        EXPECT_NE(block.textType, RunningTitleTextType);
    }
}

// Two facing pages side by side, each turned a little about its own centre.
struct CSpread {
    CDrawnLines left;
    CDrawnLines right;
};

CSpread DrawSpread(QImage& image) {
    QPainter painter(&image);
    painter.setPen(Qt::black);
    const int half = image.width() / 2;
    const auto turned = [&](int centreX, double degrees) {
        QTransform transform;
        transform.translate(centreX, image.height() / 2);
        transform.rotate(degrees);
        transform.translate(-centreX, -image.height() / 2);
        return transform;
    };
    CSpread spread;
    spread.left = DrawProse(painter, turned(half / 2, HostTesting::SpreadLeftTurn), 260, 300, half - 520, 10, 44, 31);
    spread.right = DrawProse(painter, turned(half + half / 2, HostTesting::SpreadRightTurn), half + 260, 300,
                             half - 520, 10, 44, 32);
    // The shade of the binding down the gutter.
    painter.resetTransform();
    painter.fillRect(half - 3, 0, 6, image.height(), QColor(120, 120, 120));
    return spread;
}

TEST(BookPageRoadTest, AnOpenBookGivesTwoPagesEachInItsOwnReadingOrder) {
    CRenderedTextPage drawn(2 * PageWidth, PageHeight);
    QImage& image = drawn.Canvas();
    const CSpread spread = DrawSpread(image);
    CPtr<IAnalysisPage> host = HostPage(image, "spread", {&spread.left, &spread.right});
    const std::vector<CFoundBlock> blocks = Analyse(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    const auto [leftFirst, leftLast] = BlocksOfPart(blocks, spread.left, "left page");
    const auto [rightFirst, rightLast] = BlocksOfPart(blocks, spread.right, "right page");
    EXPECT_LT(leftLast, rightFirst);
    ExpectApart(blocks, spread.left, spread.right, "the pages");
    // The page is read as a spread: the layout keeps the gutter.
    OxObj::CPtr<IExtendedLayoutInfo> info =
            OxObj::CastObject<IExtendedLayoutInfo>(host->GetLayout()->GetExtendedInfo());
    ASSERT_FALSE(info.IsNull());
    EXPECT_NEAR(info->GetSplitPosition(), PageWidth, 60);
    // No block crosses the gutter.
    for (const CFoundBlock& block : blocks) {
        if (block.kind == TextKind) {
            EXPECT_FALSE(block.rect.left < PageWidth - 40 && block.rect.right > PageWidth + 40)
                    << block.rect.left << ".." << block.rect.right;
        }
    }
}

// A contents page: a heading, then entries of a title, a dotted leader and a page number.
struct CContents {
    CDrawnLines heading;
    CDrawnLines titles;
    CDrawnLines numbers;
};

CContents DrawContents(QImage& image) {
    QPainter painter(&image);
    painter.setPen(Qt::black);
    const QTransform none;
    CContents contents;
    DrawLine(painter, none, 300, 420, QString::fromUtf8(HostTesting::ContentsHeading), 20, contents.heading);
    const QFontMetrics metrics(ProseFont(12));
    const std::vector<HostTesting::CContentsEntry> entries = HostTesting::ContentsEntries();
    for (int i = 0; i < static_cast<int>(entries.size()); i++) {
        const int baseline = 700 + i * 150;
        const QString title = QString::fromStdString(entries[i].title);
        const QString number = QString::fromStdString(entries[i].number);
        DrawLine(painter, none, 300, baseline, title, 12, contents.titles);
        const int numberLeft = 2180 - metrics.horizontalAdvance(number);
        DrawLine(painter, none, numberLeft, baseline, number, 12, contents.numbers);
        // The leader: dots from after the title to before the number.
        painter.resetTransform();
        painter.setBrush(Qt::black);
        for (int x = 300 + metrics.horizontalAdvance(title) + 40; x < numberLeft - 40; x += 28) {
            painter.drawEllipse(QPoint(x, baseline - 4), 4, 4);
        }
    }
    return contents;
}

TEST(BookPageRoadTest, AContentsPageIsOneBlockOfEntriesWithTheirNumbers) {
    CRenderedTextPage drawn(PageWidth, PageHeight);
    QImage& image = drawn.Canvas();
    const CContents contents = DrawContents(image);
    CPtr<IAnalysisPage> host = HostPage(image, "contents", {&contents.heading, &contents.titles, &contents.numbers});
    const std::vector<CFoundBlock> blocks = Analyse(host.Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    const auto [titlesFirst, titlesLast] = BlocksOfPart(blocks, contents.titles, "entry titles");
    const auto [numbersFirst, numbersLast] = BlocksOfPart(blocks, contents.numbers, "page numbers");
    // One block holds every entry with its number.
    EXPECT_EQ(titlesFirst, titlesLast);
    EXPECT_EQ(numbersFirst, titlesFirst);
    EXPECT_EQ(numbersLast, titlesFirst);
    // The block is read as a table of contents.
    constexpr int ContentsTextType = 6;
    ASSERT_GE(titlesFirst, 0);
    ASSERT_LT(titlesFirst, static_cast<int>(blocks.size()));
    EXPECT_EQ(blocks[titlesFirst].textType, ContentsTextType);
}

// The body models and the special-page models with the services they build on, for
// the test's lifetime, as the module's start-up connects them.
class CBookPageModelsScope {
public:
    CBookPageModelsScope() {
        InstallParagraphRatings();
        RegisterBodyDocumentModels();
        RegisterTableOfContentsDocumentModel();
        RegisterRunningTitlesDocumentModel();
        RegisterTwoPagesDocumentModel();
        RegisterShadowDocumentModel();
        ConnectColumnExtractionServices();
        ConnectColumnQualityServices();
        ConnectPictureModelServices();
    }
    ~CBookPageModelsScope() {
        for (const std::uint32_t kind :
             {SingleColumn, OnePicture, TableOfContents, RunningTitles, MultiplePages, Shadow}) {
            UnregisterDocumentModelGenerator(kind);
        }
        TextColumnServices() = CTextColumnServices();
        PictureServices() = CPictureServices();
    }
};

// The drawn page's objects as the page extraction makes them, in a store over the page.
struct CStoredDrawnPage {
    CExtractedStoredPage extracted;
    Rgn::CRegion page;

    explicit CStoredDrawnPage(const CRenderedTextPage& drawn)
        : page(CRect(0, 0, drawn.Image().width(), drawn.Image().height())) {
        // The extraction stages the drawn page is read with are the test's alone.
        const CExtractionStagesKept stages;
        extracted.Extract(drawn, page);
        extracted.store->ImageView =
                ViewOf(CRenderedTextPage::Resolution, drawn.Image().width(), drawn.Image().height());
    }
    CDocumentModelContext Context(std::uint32_t models) {
        CDocumentModelContext context;
        context.SetRegion(page);
        context.Store = extracted.store.Get();
        context.AllowedModels = models;
        return context;
    }
};

} // namespace

TEST(BookPageRoadTest, TheContentsModelReadsADrawnContentsPageAndItsReadingWinsOverTheBodyModels) {
    const CBookPageModelsScope models;
    CRenderedTextPage drawn(PageWidth, PageHeight);
    DrawContents(drawn.Canvas());
    CStoredDrawnPage stored(drawn);

    // The contents model alone: one reading of every entry.
    {
        CLayoutDocumentModelGenerator search(nullptr);
        search.InitOnce(stored.Context(TableOfContents), nullptr);
        const CDocumentModelInstancePtr reading = search.GetNextInstance();
        ASSERT_FALSE(reading.IsNull());
        auto* contents = dynamic_cast<CTableOfContentsPageInstance*>(FindTableOfContentsInstance(reading.Get()));
        ASSERT_NE(contents, nullptr);
        EXPECT_EQ(contents->Contents().Entries().Size(), 12);
        EXPECT_GT(reading->GetQuality(), CQuality(CQuality::Minimum));
        EXPECT_TRUE(search.GetNextInstance().IsNull());
    }
    // Among the body models the contents reading comes first.
    CLayoutDocumentModelGenerator search(nullptr);
    search.InitOnce(stored.Context(SingleColumn | MultyColumn | OnePicture | TableOfContents), nullptr);
    const CDocumentModelInstancePtr best = search.GetNextInstance();
    ASSERT_FALSE(best.IsNull());
    EXPECT_NE(FindTableOfContentsInstance(best.Get()), nullptr);
}

namespace {

// A page of each kind the special-page models read, and a plain one.
struct CKindPage {
    const char* name;
    // The model that reads the page; 0 for the plain page.
    std::uint32_t kind;
    int width;
    void (*draw)(QImage& image);
};

const CKindPage KindPages[] = {
        {"plain", 0, PageWidth, [](QImage& image) { DrawBookPage(image, false); }},
        {"shaded", Shadow, PageWidth,
         [](QImage& image) {
             DrawBookPage(image, false);
             // A binding's shade down the left edge, black at the edge, ragged inside.
             QPainter painter(&image);
             for (int y = 0; y < image.height(); y += 8) {
                 painter.fillRect(0, y, 170 + (y * 7919) % 41, 8, QColor(25, 25, 25));
             }
         }},
        {"book", RunningTitles, PageWidth, [](QImage& image) { DrawBookPage(image, true); }},
        {"spread", MultiplePages, 2 * PageWidth, [](QImage& image) { DrawSpread(image); }},
        {"contents", TableOfContents, PageWidth, [](QImage& image) { DrawContents(image); }},
};

} // namespace

// Each special-page model alone, over the body models: it reads its own page, and on
// a page it cannot interpret it yields no instance; it raises no error on any page.
TEST(BookPageRoadTest, EachSpecialPageModelAloneYieldsNothingOnAPageOfAnotherKind) {
    const CBookPageModelsScope models;
    constexpr std::uint32_t bodyModels = SingleColumn | MultyColumn | OnePicture;
    const std::uint32_t specialModels[] = {Shadow, RunningTitles, MultiplePages, TableOfContents};
    for (const CKindPage& kindPage : KindPages) {
        SCOPED_TRACE(kindPage.name);
        CRenderedTextPage drawn(kindPage.width, PageHeight);
        kindPage.draw(drawn.Canvas());
        CStoredDrawnPage stored(drawn);
        const OxObj::CPtr<CRXYCPage> tree(new CRXYCPage(stored.page, stored.extracted.store.Get(), nullptr));
        for (const std::uint32_t kind : specialModels) {
            SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << kind);
            std::unique_ptr<CDocumentModelGenerator> model(FindDocumentModelGeneratorCreator(kind)());
            CDocumentModelContext context = stored.Context(bodyModels);
            context.Page = tree.Get();
            CDocumentModelInstancePtr instance;
            const std::string error = InternalErrorSourceOf([&] {
                model->InitOnce(context, nullptr);
                instance = model->GetNextInstance();
            });
            EXPECT_EQ(error, "");
            EXPECT_EQ(instance.IsNull(), kind != kindPage.kind)
                    << (instance.IsNull() ? "no instance on its own page" : "an instance on a page of another kind");
        }
    }
}
