// A text column with a picture in it, through the text column extractor: the
// picture comes out as a picture of the column and the text around it as paragraphs.
#include <gtest/gtest.h>

#include <QPainter>
#include <cstdlib>
#include <memory>

#include "LineTests/ExtractedPageLines.h"
#include "PictureTests/DrawnPictures.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "Stages/TextColumns/TextColumnExtractor.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;
const int pageWidth = 1800;
const int pageHeight = 1800;
const CRectangularArea drawing(300, 560, 1300, 1160);

// What the column holds between its paragraphs above and below.
enum class EColumnPicture { FramedDrawing, ThinDrawing, PhotographWithCaption, GrassWithCaption };

// The caption line under the photograph.
const CRectangularArea captionRows(0, 1185, pageWidth, 1235);

// The column of the extracted page over the region, with or without its pictures.
CTextColumnDocumentModelObject* ExtractColumn(const Rgn::CRegion& region, CExtractedStoredPage& extracted,
                                              bool pictures, CModelObjectArray& kept, CImageObjectList& imageObjects) {
    CTextColumnExtractorParameters parameters;
    parameters.Region = &region;
    parameters.Store = extracted.store.Get();
    CTextColumnExtractor extractor(parameters);
    extractor.M4 = pictures;
    CTextColumnIncutArray incuts;
    return extractor.ExtractColumnFull(extracted.lines, extracted.dropCaps, extracted.noise, extracted.failures,
                                       extracted.newObjects, incuts, kept, imageObjects);
}

class CColumnWithPicture {
public:
    explicit CColumnWithPicture(EColumnPicture kind = EColumnPicture::FramedDrawing)
        : page(pageWidth, pageHeight), region(OxObj::CRect(0, 0, pageWidth, pageHeight)) {
        InstallParagraphRatings();
        for (int baseline = 150; baseline < 450; baseline += 60) {
            page.Text(100, baseline, QStringLiteral("Pack my box with five dozen liquor jugs and go home"), 12);
        }
        switch (kind) {
        case EColumnPicture::FramedDrawing:
            DrawFramedDrawing(page.Canvas(), drawing);
            break;
        case EColumnPicture::ThinDrawing:
            DrawThinLineDrawing(page.Canvas(), drawing);
            break;
        case EColumnPicture::GrassWithCaption:
            DrawGrass(page.Canvas(), drawing);
            // The caption close under the picture, in smaller italic type.
            page.Text(300, 1200, QStringLiteral("Above: the kiln's brick. Below: the halt meadow."), 9,
                      QStringLiteral("DejaVu Serif"));
            break;
        case EColumnPicture::PhotographWithCaption:
            DrawGreyPicture(page.Canvas(), drawing);
            // A caption line in smaller type a little under the photograph, the body
            // text going on after a wider gap.
            page.Text(300, 1220, QStringLiteral("Figure 3. The old harbour at dawn, seen from the pier"), 9);
            break;
        }
        const int firstBody =
                kind == EColumnPicture::FramedDrawing || kind == EColumnPicture::ThinDrawing ? 1300 : 1340;
        for (int baseline = firstBody; baseline < firstBody + 300; baseline += 60) {
            page.Text(100, baseline, QStringLiteral("How vexingly quick daft zebras jump over the fence"), 12);
        }
        ink = InkBounds(page.Canvas(), drawing);
        CLineExtractionOptions options;
        options.findDropCaps = true;
        // The strokes of the framed drawing are parts of the picture, as the picture tests
        // read them. The straight strokes of the thin drawing become separators, as on a
        // page the program reads, and its other parts objects that no word takes.
        extracted.extractSeparators = kind == EColumnPicture::ThinDrawing;
        extracted.Extract(page, region, options);
    }

    CTextColumnDocumentModelObject* Extract(bool pictures) {
        return ExtractColumn(region, extracted, pictures, kept, imageObjects);
    }

    CRenderedTextPage page;
    Rgn::CRegion region;
    CExtractedStoredPage extracted;
    CModelObjectArray kept;
    CImageObjectList imageObjects;
    // The bounds of what was drawn for the picture.
    CRectangularArea ink;
};

// The share of the rectangle that the picture covers, in percent.
int CoveredPercent(const CPictureDocumentModelObject& picture, const CRectangularArea& rect) {
    return static_cast<int>(100LL * CRectangularArea::IntersectionOf(picture.PictureRect(), rect).Area() / rect.Area());
}

// The lines of the column's paragraphs that lie above and below the rows.
struct CLinesAround {
    int above = 0;
    int below = 0;
};

CLinesAround CountLinesAround(const CTextColumnDocumentModelObject& column, const CRectangularArea& rows) {
    CLinesAround count;
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->Kind() != DMOK_Paragraph) {
            continue;
        }
        // The text keeps clear of the picture's rows.
        EXPECT_TRUE(object->bottom <= rows.top || object->top >= rows.bottom) << object->top;
        const int lines = static_cast<const CParagraphDocumentModelObject*>(object)->Lines().Size();
        count.above += object->bottom <= rows.top ? lines : 0;
        count.below += object->top >= rows.bottom ? lines : 0;
    }
    return count;
}

const CPictureDocumentModelObject* OnlyPicture(const CTextColumnDocumentModelObject& column) {
    const CPictureDocumentModelObject* found = nullptr;
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->Kind() == DMOK_Picture) {
            EXPECT_EQ(found, nullptr) << "a second picture at " << object->top;
            found = static_cast<const CPictureDocumentModelObject*>(object);
        } else {
            EXPECT_EQ(object->Kind(), DMOK_Paragraph);
        }
    }
    return found;
}

} // namespace

TEST(TextColumnPicture, APictureInAColumnComesOutWithTheTextAboveAndBelowIt) {
    struct Case {
        const char* name;
        EColumnPicture kind;
        int coveredPercent;
    };
    for (const Case c : {Case{"a framed drawing", EColumnPicture::FramedDrawing, 90},
                         Case{"a drawing in thin strokes", EColumnPicture::ThinDrawing, 85}}) {
        SCOPED_TRACE(c.name);
        CColumnWithPicture page(c.kind);
        std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract(true));
        ASSERT_NE(column, nullptr);
        const CPictureDocumentModelObject* picture = OnlyPicture(*column);
        ASSERT_NE(picture, nullptr);
        EXPECT_GE(CoveredPercent(*picture, page.ink), c.coveredPercent);
        const CLinesAround lines = CountLinesAround(*column, drawing);
        EXPECT_EQ(lines.above, 5);
        EXPECT_EQ(lines.below, 5);
        // The picture is the caller's now, with everything else that was kept.
        int keptPictures = 0;
        for (const CDocumentModelObject* object : page.kept) {
            keptPictures += object->Kind() == DMOK_Picture ? 1 : 0;
        }
        EXPECT_EQ(keptPictures, 1);
    }
}

// The caption under a photograph is the picture's, as a paragraph of its own: the body
// text after it does not take it in.
TEST(TextColumnPicture, ThePhotographKeepsItsCaptionApartFromTheTextBelow) {
    CColumnWithPicture page(EColumnPicture::PhotographWithCaption);
    std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract(true));
    ASSERT_NE(column, nullptr);
    const CPictureDocumentModelObject* picture = OnlyPicture(*column);
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(CoveredPercent(*picture, page.ink), 85);
    EXPECT_LE(picture->PictureRect().bottom, captionRows.top);
    const CCaptionParagraphs& captions = picture->Captions();
    ASSERT_EQ(captions.FooterParagraphs.Size(), 1);
    const CParagraphDocumentModelObject& caption = *captions.FooterParagraphs[0];
    EXPECT_EQ(caption.Lines().Size(), 1);
    EXPECT_GE(caption.top, captionRows.top);
    EXPECT_LE(caption.bottom, captionRows.bottom);
    EXPECT_TRUE(captions.HeaderParagraphs.IsEmpty());
    EXPECT_TRUE(captions.LeftCaptions.IsEmpty() && captions.RightCaptions.IsEmpty());
    CRectangularArea rows = drawing;
    rows.bottom = captionRows.bottom;
    const CLinesAround lines = CountLinesAround(*column, rows);
    EXPECT_EQ(lines.above, 5);
    EXPECT_EQ(lines.below, 5);
}

// A caption close under a texture of letter-sized strokes (a meadow) is text of the
// column even where the line building strung its letters into a line of the
// picture's pieces and left them over as noise: it stays a paragraph of its own
// between the picture and the text below.
TEST(TextColumnPicture, AMeadowLeavesItsCaptionToTheColumn) {
    CColumnWithPicture page(EColumnPicture::GrassWithCaption);
    const CRectangularArea caption(300, 1165, 1300, 1215);
    CLineArray& lines = page.extracted.lines;
    int demoted = 0;
    for (int i = lines.Size() - 1; i >= 0; i--) {
        if (lines[i]->top >= drawing.bottom && caption.ContainsWithTolerance(lines[i]->Rect(), 0, 0)) {
            for (CImageObject* word : lines[i]->Words()) {
                page.extracted.noise.Add(word);
            }
            lines.DeleteAt(i);
            demoted++;
        }
    }
    ASSERT_EQ(demoted, 1);
    std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract(true));
    ASSERT_NE(column, nullptr);
    const CPictureDocumentModelObject* picture = OnlyPicture(*column);
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(CoveredPercent(*picture, page.ink), 85);
    int captionLines = 0;
    for (const CDocumentModelObject* object : column->Objects()) {
        if (object->Kind() == DMOK_Paragraph && object->top >= picture->PictureRect().bottom &&
            object->bottom <= caption.bottom + 10) {
            captionLines += static_cast<const CParagraphDocumentModelObject*>(object)->Lines().Size();
            EXPECT_GE(object->right - object->left, caption.Width() / 2);
        }
    }
    const CCaptionParagraphs& captions = picture->Captions();
    for (const CParagraphDocumentModelObject* footer : captions.FooterParagraphs) {
        captionLines += footer->Lines().Size();
    }
    EXPECT_EQ(captionLines, 1);
    // The body text goes on under the caption, all five lines of it.
    int below = 0;
    for (const CDocumentModelObject* object : column->Objects()) {
        if (object->Kind() == DMOK_Paragraph && object->top >= caption.bottom) {
            below += static_cast<const CParagraphDocumentModelObject*>(object)->Lines().Size();
        }
    }
    EXPECT_EQ(below, 5);
}

// A drop capital over the first three lines of a column's paragraph is the paragraph's
// first letter: the column holds no picture, and the paragraph keeps its capital.
TEST(TextColumnPicture, ADropCapitalStaysTheLetterOfItsParagraph) {
    InstallParagraphRatings();
    CRenderedTextPage page(1800, 1000);
    page.Text(100, 370, QStringLiteral("S"), 80, QStringLiteral("DejaVu Serif"));
    for (int baseline : {150, 260, 370}) {
        page.Text(330, baseline, QStringLiteral("he packed my box with five dozen jugs"), 12);
    }
    for (int baseline : {480, 590, 700, 810}) {
        page.Text(100, baseline, QStringLiteral("How vexingly quick daft zebras jump over the fence"), 12);
    }
    const Rgn::CRegion region(OxObj::CRect(0, 0, 1800, 1000));
    CExtractedStoredPage extracted;
    CLineExtractionOptions options;
    options.findDropCaps = true;
    extracted.Extract(page, region, options);
    ASSERT_EQ(extracted.dropCaps.Size(), 1);
    CModelObjectArray kept;
    CImageObjectList imageObjects;
    std::unique_ptr<CTextColumnDocumentModelObject> column(ExtractColumn(region, extracted, true, kept, imageObjects));
    ASSERT_NE(column, nullptr);
    int capitals = 0;
    for (const CDocumentModelObject* object : column->Objects()) {
        EXPECT_EQ(object->Kind(), DMOK_Paragraph) << object->top;
        if (object->Kind() == DMOK_Paragraph) {
            capitals += static_cast<const CParagraphDocumentModelObject*>(object)->DropCap() != nullptr ? 1 : 0;
        }
    }
    EXPECT_EQ(capitals, 1);
}

TEST(TextColumnPicture, WithoutThePictureStageTheColumnHoldsOnlyParagraphs) {
    CColumnWithPicture page;
    std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract(false));
    ASSERT_NE(column, nullptr);
    for (const CDocumentModelObject* object : column->Objects()) {
        EXPECT_EQ(object->Kind(), DMOK_Paragraph);
    }
}

namespace {

// How the framed boxes of a column's middle stand: joined by arrows across the white
// between them (a flow diagram), apart without arrows (framed fields), or sharing
// their sides (the cells of a ruled table).
enum class EBoxes { JoinedByArrows, ApartWithoutArrows, SharingSides };

const CRectangularArea boxesRows(200, 560, 1600, 1060);

// A page of one column drawn for the picture stage, read into lines once drawn.
class CDrawnColumn {
public:
    CDrawnColumn() : page(pageWidth, pageHeight), region(OxObj::CRect(0, 0, pageWidth, pageHeight)) {
        InstallParagraphRatings();
    }

    CTextColumnDocumentModelObject* Extract() { return ExtractColumn(region, extracted, true, kept, imageObjects); }

    CRenderedTextPage page;
    Rgn::CRegion region;
    CExtractedStoredPage extracted;
    CModelObjectArray kept;
    CImageObjectList imageObjects;

protected:
    // Sets lines of body text at every 60 rows over the baselines given, then reads
    // the page's lines.
    void FinishWithBody(int firstBaseline, int endBaseline) {
        for (int baseline = firstBaseline; baseline < endBaseline; baseline += 60) {
            page.Text(100, baseline, QStringLiteral("How vexingly quick daft zebras jump over the fence"), 12);
        }
        CLineExtractionOptions options;
        options.findDropCaps = true;
        extracted.Extract(page, region, options);
    }
};

// A column with five lines of text above and below, and between them five framed
// boxes of one word each, in a row of three over a row of two.
class CColumnWithBoxes : public CDrawnColumn {
public:
    explicit CColumnWithBoxes(EBoxes kind) {
        for (int baseline = 150; baseline < 450; baseline += 60) {
            page.Text(100, baseline, QStringLiteral("Pack my box with five dozen liquor jugs and go home"), 12);
        }
        const int width = kind == EBoxes::SharingSides ? 466 : 340;
        const int step = kind == EBoxes::SharingSides ? width : 530;
        const int height = 120;
        const int lowerTop = kind == EBoxes::SharingSides ? boxesRows.top + height : boxesRows.bottom - height;
        const QString words[5] = {QStringLiteral("Intake"), QStringLiteral("Screen"), QStringLiteral("Settle"),
                                  QStringLiteral("Filter"), QStringLiteral("Store")};
        std::vector<QRect> boxes;
        for (int i = 0; i < 3; i++) {
            boxes.emplace_back(boxesRows.left + i * step, boxesRows.top, width, height);
        }
        for (int i = 2; i >= 1; i--) {
            boxes.emplace_back(boxesRows.left + i * step, lowerTop, width, height);
        }
        {
            QPainter painter(&page.Canvas());
            painter.setPen(QPen(Qt::black, 4));
            painter.setBrush(Qt::NoBrush);
            for (const QRect& box : boxes) {
                painter.drawRect(box);
            }
            if (kind == EBoxes::JoinedByArrows) {
                painter.setBrush(Qt::black);
                const auto arrow = [&](QPoint from, QPoint to) {
                    painter.drawLine(from, to);
                    const QPoint along = to - from;
                    const QPoint unit = along / std::max(std::abs(along.x()), std::abs(along.y()));
                    const QPoint side(-unit.y(), unit.x());
                    painter.drawPolygon(QPolygon({to, to - 24 * unit + 10 * side, to - 24 * unit - 10 * side}));
                };
                for (int i = 0; i < 2; i++) {
                    arrow(QPoint(boxes[i].right() + 2, boxes[i].center().y()),
                          QPoint(boxes[i + 1].left() - 2, boxes[i + 1].center().y()));
                }
                arrow(QPoint(boxes[2].center().x(), boxes[2].bottom() + 2),
                      QPoint(boxes[3].center().x(), boxes[3].top() - 2));
                arrow(QPoint(boxes[3].left() - 2, boxes[3].center().y()),
                      QPoint(boxes[4].right() + 2, boxes[4].center().y()));
            }
        }
        for (int i = 0; i < 5; i++) {
            page.Text(boxes[i].left() + 90, boxes[i].center().y() + 18, words[i], 12);
        }
        FinishWithBody(1300, 1600);
    }
};

} // namespace

// Framed words joined by arrows are one drawing: its labels are no paragraphs of the
// column. Framed words without arrows, or framed cells sharing their sides, are text.
TEST(TextColumnPicture, FramedWordsJoinedByArrowsAreOneDiagram) {
    for (const EBoxes kind : {EBoxes::JoinedByArrows, EBoxes::ApartWithoutArrows, EBoxes::SharingSides}) {
        SCOPED_TRACE(static_cast<int>(kind));
        CColumnWithBoxes page(kind);
        std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract());
        ASSERT_NE(column, nullptr);
        const CPictureDocumentModelObject* picture = nullptr;
        int wordsInBoxes = 0;
        for (const CDocumentModelObject* object : column->Objects()) {
            if (object->Kind() == DMOK_Picture) {
                EXPECT_EQ(picture, nullptr) << "a second picture at " << object->top;
                picture = static_cast<const CPictureDocumentModelObject*>(object);
            } else if (object->Kind() == DMOK_Paragraph && object->top < boxesRows.bottom &&
                       object->bottom > boxesRows.top) {
                wordsInBoxes += static_cast<const CParagraphDocumentModelObject*>(object)->Lines().Size();
            }
        }
        if (kind == EBoxes::JoinedByArrows) {
            ASSERT_NE(picture, nullptr);
            EXPECT_GE(CoveredPercent(*picture, boxesRows), 95);
            EXPECT_EQ(wordsInBoxes, 0);
            const CLinesAround lines = CountLinesAround(*column, boxesRows);
            EXPECT_EQ(lines.above, 5);
            EXPECT_EQ(lines.below, 5);
        } else {
            EXPECT_EQ(picture, nullptr);
            EXPECT_GE(wordsInBoxes, 2);
        }
    }
}

namespace {

// What stands with a logo's mark at the head of a column.
enum class EMarkName {
    // Its wordmark in display type under it, or beside it.
    WordmarkUnder,
    WordmarkBeside,
    // The firm's name on two lines under it, in type a little larger than the body's.
    TwoLineNameUnder,
    // One line in the body's type under it.
    BodyLineUnder,
};

// The mark: a filled shield with an anchor cut out of it in white strokes.
const CRectangularArea markRect(150, 80, 450, 330);

void DrawMark(QImage& image) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 50, 120));
    const int cx = (markRect.left + markRect.right) / 2;
    painter.drawPolygon(QPolygon({QPoint(markRect.left, markRect.top), QPoint(markRect.right, markRect.top),
                                  QPoint(markRect.right, markRect.top + 150), QPoint(cx, markRect.bottom),
                                  QPoint(markRect.left, markRect.top + 150)}));
    painter.setPen(QPen(Qt::white, 14));
    painter.drawLine(cx, markRect.top + 30, cx, markRect.top + 190);
    painter.drawLine(cx - 60, markRect.top + 70, cx + 60, markRect.top + 70);
    painter.drawArc(QRect(cx - 80, markRect.top + 80, 160, 130), 180 * 16, 180 * 16);
}

// A letterhead over ten lines of body text.
class CLetterhead : public CDrawnColumn {
public:
    explicit CLetterhead(EMarkName kind) {
        DrawMark(page.Canvas());
        markInk = InkBounds(page.Canvas(), markRect);
        // Each kind's lines (left, baseline, points; a second line when it has a
        // baseline) and the rows they take.
        struct CName {
            int left;
            int baseline;
            int points;
            const char* first;
            int secondBaseline;
            const char* second;
            CRectangularArea rows;
        };
        static const CName names[] = {
                {140, 450, 30, "WENNA", 0, nullptr, CRectangularArea(0, 350, pageWidth, 470)},
                {490, 250, 30, "WENNA", 0, nullptr, CRectangularArea(0, 150, pageWidth, 270)},
                {150, 410, 14, "The Harbour Board", 480, "of Port Wenna", CRectangularArea(0, 350, pageWidth, 500)},
                {150, 410, 12, "The Harbour Board of Port Wenna", 0, nullptr, CRectangularArea(0, 350, pageWidth, 430)},
        };
        const CName& name = names[static_cast<int>(kind)];
        page.Text(name.left, name.baseline, QString::fromUtf8(name.first), name.points);
        if (name.second != nullptr) {
            page.Text(name.left, name.secondBaseline, QString::fromUtf8(name.second), name.points);
        }
        nameRows = name.rows;
        FinishWithBody(800, 1400);
    }

    // The bounds of the mark's ink, and the rows of what is set under or beside it.
    CRectangularArea markInk;
    CRectangularArea nameRows;
};

} // namespace

// A logo is its mark and the wordmark set close to it in display type: one picture,
// the wordmark no paragraph of the column. A firm's name on two lines, or a line in
// the body's type, under the mark is text of the letter.
TEST(TextColumnPicture, AMarksWordmarkIsThePicturesAndAFirmsNameUnderItIsText) {
    for (const EMarkName kind :
         {EMarkName::WordmarkUnder, EMarkName::WordmarkBeside, EMarkName::TwoLineNameUnder, EMarkName::BodyLineUnder}) {
        SCOPED_TRACE(static_cast<int>(kind));
        CLetterhead page(kind);
        std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract());
        ASSERT_NE(column, nullptr);
        const CPictureDocumentModelObject* picture = OnlyPicture(*column);
        ASSERT_NE(picture, nullptr);
        EXPECT_GE(CoveredPercent(*picture, page.markInk), 80);
        int nameLines = 0;
        int bodyLines = 0;
        for (const CDocumentModelObject* object : column->Objects()) {
            if (object->Kind() != DMOK_Paragraph) {
                continue;
            }
            const int lines = static_cast<const CParagraphDocumentModelObject*>(object)->Lines().Size();
            nameLines += object->top < page.nameRows.bottom && object->bottom > page.nameRows.top ? lines : 0;
            bodyLines += object->top >= 700 ? lines : 0;
        }
        EXPECT_EQ(bodyLines, 10);
        const bool wordmark = kind == EMarkName::WordmarkUnder || kind == EMarkName::WordmarkBeside;
        if (wordmark) {
            EXPECT_EQ(nameLines, 0);
            // The picture reaches over the wordmark's letters.
            if (kind == EMarkName::WordmarkUnder) {
                EXPECT_GE(picture->PictureRect().bottom, 440);
            } else {
                EXPECT_GE(picture->PictureRect().right, 700);
            }
        } else {
            EXPECT_EQ(nameLines, kind == EMarkName::TwoLineNameUnder ? 2 : 1);
            EXPECT_LE(picture->PictureRect().bottom, page.nameRows.top + 10);
        }
    }
}

namespace {

// What stands in the framed box at the left of a column's middle, with lines of the
// column's text beside it in the same rows.
enum class EPlanBox {
    // Four rooms parted by walls, with a doorway left in two of the walls.
    RoomsWithDoorways,
    // The same frame and walls without doorways: a form of four large fields.
    FieldsWithoutDoorways,
};

const CRectangularArea planRect(100, 520, 1000, 1240);

class CColumnWithPlan : public CDrawnColumn {
public:
    explicit CColumnWithPlan(EPlanBox kind) {
        for (int baseline = 150; baseline < 450; baseline += 60) {
            page.Text(100, baseline, QStringLiteral("Pack my box with five dozen liquor jugs and go home"), 12);
        }
        const int wall = 10;
        const int middleY = 880;
        const int upperX = 520;
        const int lowerX = 700;
        {
            QPainter painter(&page.Canvas());
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            const auto rule = [&](int left, int top, int right, int bottom) {
                painter.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
            };
            rule(planRect.left, planRect.top, planRect.right, planRect.top + wall);
            rule(planRect.left, planRect.bottom - wall, planRect.right, planRect.bottom);
            rule(planRect.left, planRect.top, planRect.left + wall, planRect.bottom);
            rule(planRect.right - wall, planRect.top, planRect.right, planRect.bottom);
            rule(upperX, planRect.top, upperX + wall, middleY + wall);
            rule(lowerX, middleY, lowerX + wall, planRect.bottom);
            if (kind == EPlanBox::RoomsWithDoorways) {
                // The wall between the rows is broken by a doorway into each lower room.
                rule(planRect.left, middleY, 260, middleY + wall);
                rule(360, middleY, 800, middleY + wall);
                rule(900, middleY, planRect.right, middleY + wall);
            } else {
                rule(planRect.left, middleY, planRect.right, middleY + wall);
            }
        }
        page.Text(200, 720, QStringLiteral("KITCHEN"), 10);
        page.Text(640, 720, QStringLiteral("CELLAR"), 10);
        page.Text(260, 1080, QStringLiteral("STORE"), 10);
        page.Text(760, 1080, QStringLiteral("OFFICE"), 10);
        // The column's text beside the box, two lines in the rows of its labels.
        for (int baseline = 560; baseline < 1240; baseline += 60) {
            page.Text(1100, baseline, QStringLiteral("Pack my box with five jugs"), 10);
            const bool labelRows = std::abs(baseline - 720) < 30 || std::abs(baseline - 1080) < 30;
            (labelRows ? besideLabels : besideLines)++;
        }
        FinishWithBody(1400, 1700);
    }

    // The lines beside the box in rows of their own, and those in the rows of its labels.
    int besideLines = 0;
    int besideLabels = 0;
};

} // namespace

// A framed box parted into rooms by walls with doorways, a label to a room, is a
// drawing: one picture, its labels no text, and every line beside it stays the column's.
// The same box without doorways is a form's fields, and no picture.
TEST(TextColumnPicture, RoomsWithDoorwaysAreAPlanAndFieldsWithoutAreNot) {
    for (const EPlanBox kind : {EPlanBox::RoomsWithDoorways, EPlanBox::FieldsWithoutDoorways}) {
        SCOPED_TRACE(static_cast<int>(kind));
        CColumnWithPlan page(kind);
        std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract());
        ASSERT_NE(column, nullptr);
        const CPictureDocumentModelObject* picture = nullptr;
        int labels = 0;
        int beside = 0;
        for (const CDocumentModelObject* object : column->Objects()) {
            if (object->Kind() == DMOK_Picture) {
                EXPECT_EQ(picture, nullptr) << "a second picture at " << object->top;
                picture = static_cast<const CPictureDocumentModelObject*>(object);
            } else if (object->Kind() == DMOK_Paragraph) {
                for (const CLineDocumentModelObject* line :
                     static_cast<const CParagraphDocumentModelObject*>(object)->Lines()) {
                    if (planRect.ContainsWithTolerance(line->Rect(), 0, 0)) {
                        labels++;
                    } else if (line->left >= planRect.right && line->top < planRect.bottom &&
                               line->bottom > planRect.top) {
                        beside++;
                    }
                }
            }
        }
        if (kind == EPlanBox::RoomsWithDoorways) {
            ASSERT_NE(picture, nullptr);
            EXPECT_GE(CoveredPercent(*picture, planRect), 95);
            EXPECT_LE(picture->right, planRect.right + 20);
            EXPECT_EQ(labels, 0);
            EXPECT_GE(beside, page.besideLines);
            EXPECT_LE(beside, page.besideLines + page.besideLabels);
        } else {
            EXPECT_EQ(picture, nullptr);
        }
    }
}
