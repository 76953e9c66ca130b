#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <memory>
#include <set>

#include "LineTests/RenderedTextPage.h"
#include "PictureTests/DrawnPictures.h"
#include "Stages/Lines/LineExtractor.h"
#include "Stages/Pictures/PictureObjectExtractor.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Stages/Pictures/InvertedZoneStages.h"
#include "Stages/Separators/SeparatorStages.h"
#include "Tests/ModelObjectFixtures.h"
#include "Export/RoundingDivisions.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;
const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog");

// A drawn page with its objects, and the paragraph of the text lines of one area.
class PicturePage {
public:
    PicturePage(int width, int height) : page(width, height) {}

    void GreyPicture(const CRectangularArea& rect) { DrawGreyPicture(page.Canvas(), rect); }
    void LineDrawing(const CRectangularArea& rect) { DrawFramedDrawing(page.Canvas(), rect); }

    // Body text lines in the rectangle, one every 55 pixels.
    void TextColumn(const CRectangularArea& rect, const QString& text) {
        for (int baseline = rect.top + 50; baseline < rect.bottom; baseline += 55) {
            page.Text(rect.left, baseline, text, 12);
        }
    }

    // Text beside a picture and under it, one paragraph of lines flowing around it, as a
    // column's text flows around a picture at its edge; the objects filled.
    void WrapText(const CRectangularArea& beside, const CRectangularArea& below) {
        TextColumn(beside, QStringLiteral("The quick brown fox jumps over"));
        TextColumn(below, sentence);
        Rgn::CRegion textArea(beside.ToRect());
        textArea.AddRect(below.ToRect());
        Prepare(textArea);
    }

    // Fills the objects and makes one paragraph of the lines found in the area; the
    // objects that are no words of those lines are the candidates for pictures.
    void Prepare(const CRectangularArea& textArea) {
        Prepare(textArea.IsEmpty() ? Rgn::CRegion() : Rgn::CRegion(textArea.ToRect()));
    }
    void Prepare(const Rgn::CRegion& textArea) {
        ConnectSeparatorStages();
        ConnectInvertedZoneStages();
        CImageObjectsExtractor extraction(nullptr);
        extraction.ExtractWhite = true;
        extraction.ExtractObjects = true;
        extraction.Extract(page.Body(), dpi, objects);
        if (!textArea.IsEmpty()) {
            MakeParagraph(textArea);
        }
        std::set<const CImageObject*> words;
        for (const CLineDocumentModelObject* line : lines) {
            words.insert(line->Words().begin(), line->Words().end());
        }
        for (CImageObject* object = objects.Objects().First(); object != nullptr;
             object = CImageObjectList::Next(object)) {
            if (words.count(object) == 0) {
                imageObjects.Add(object);
            }
        }
    }

    void MakeParagraph(const Rgn::CRegion& area) {
        OxObj::CArray<CLineInterval> excluded;
        CLineExtractor extractor(area, objects, excluded, CLineExtractionOptions());
        CDropCapArray dropCaps;
        OxObj::CArray<CLineInterval> failures;
        OxObj::CArray<CImageObject*> noise;
        extractor.Extract(lines, dropCaps, failures, noise, newObjects);
        extractor.RateLines(lines);
        ASSERT_GT(lines.Size(), 2);
        paragraph.reset(CParagraphDocumentModelObject::Create(1, 0));
        OxObj::CArray<CLineDocumentModelObject*> lineArray;
        for (CLineDocumentModelObject* line : lines) {
            lineArray.Add(line);
        }
        paragraph->AddLines(lineArray);
        paragraph->Finish(false);
        paragraphs.Add(paragraph.get());
    }

    // The pictures of the column flow over the region, with the switches off.
    struct CColumnPictures {
        CPictureArray pictures;
        CLineArray lines;
        COwnedParagraphArray paragraphs;
        CImageObjectList noise;
    };
    void ExtractInColumn(const Rgn::CRegion& region, CColumnPictures& found) {
        CPictureObjectExtractor extractor({region, objects, paragraphs, imageObjects, false, false, false, false});
        extractor.ExtractInColumn(found.pictures, found.lines, found.paragraphs, found.noise);
    }

    // The one-picture reading of the whole page: its picture, and whether it leaves
    // text of the page apart.
    struct CWholePicture {
        std::unique_ptr<CPictureDocumentModelObject> picture;
        bool leavesTextApart = false;
        bool holdsPicturesApart = false;
    };
    CWholePicture ExtractWhole() {
        // The extractor keeps the region it reads: it lives as long as the extractor.
        const Rgn::CRegion region = PageRegion();
        CPictureObjectExtractor extractor({region, objects, paragraphs, imageObjects});
        CLineArray foundLines;
        COwnedParagraphArray foundParagraphs;
        CImageObjectList noise;
        CWholePicture whole;
        whole.picture.reset(extractor.Extract(foundLines, foundParagraphs, noise));
        whole.leavesTextApart = extractor.LeavesTextApart();
        whole.holdsPicturesApart = extractor.HoldsPicturesApart();
        return whole;
    }

    // A list of four keys, each with its value beside it when values is set, set in
    // 9 points from left, one row every 90 pixels from the first baseline.
    void KeysAndValues(int left, int firstBaseline, bool values) {
        const QString cells[4][2] = {{QStringLiteral("Size"), QStringLiteral("A2 framed")},
                                     {QStringLiteral("Paper"), QStringLiteral("cotton rag")},
                                     {QStringLiteral("Edition"), QStringLiteral("forty")},
                                     {QStringLiteral("Price"), QStringLiteral("120 each")}};
        for (int row = 0; row < 4; row++) {
            page.Text(left, firstBaseline + row * 90, cells[row][0], 9);
            if (values) {
                page.Text(left + 300, firstBaseline + row * 90, cells[row][1], 9);
            }
        }
    }

    Rgn::CRegion PageRegion() const {
        return Rgn::CRegion(OxObj::CRect(0, 0, page.Image().width(), page.Image().height()));
    }

    // The paragraph stages' ratings that finishing paragraphs and pictures reads.
    CFixedModelObjectRatings ratings;
    CRenderedTextPage page;
    CExtractedImageObjects objects;
    OxObj::CArray<CImageObject*> imageObjects;
    CLineArray lines;
    CImageObjectList newObjects;
    std::unique_ptr<CParagraphDocumentModelObject> paragraph;
    CParagraphArray paragraphs;
};

// The share of the rectangle that the picture covers, in percent.
int CoveredPercent(const CPictureDocumentModelObject& picture, const CRectangularArea& rect) {
    return static_cast<int>(100LL * CRectangularArea::IntersectionOf(picture.PictureRect(), rect).Area() / rect.Area());
}

// The one picture of the column over the whole page, which covers most of the drawn
// picture; null (a failure told) when the column holds another number of pictures.
const CPictureDocumentModelObject* OnePictureOver(PicturePage& page, PicturePage::CColumnPictures& found,
                                                  const CRectangularArea& pictureRect) {
    page.ExtractInColumn(page.PageRegion(), found);
    if (found.pictures.Size() != 1) {
        ADD_FAILURE() << found.pictures.Size() << " pictures";
        return nullptr;
    }
    EXPECT_GE(CoveredPercent(*found.pictures[0], pictureRect), 90);
    return found.pictures[0];
}

// The pictures of the column over the whole page: one, covering most of the drawn
// picture, and meeting no line of the paragraph.
void ExpectOnePictureApartFromTheLines(PicturePage& page, const CRectangularArea& pictureRect) {
    PicturePage::CColumnPictures found;
    const CPictureDocumentModelObject* one = OnePictureOver(page, found, pictureRect);
    ASSERT_NE(one, nullptr);
    const CPictureDocumentModelObject& picture = *one;
    for (const CLineDocumentModelObject* line : page.paragraph->Lines()) {
        EXPECT_FALSE(picture.PictureRect().Intersects(line->Rect())) << line->top;
    }
}

} // namespace

TEST(PictureObjectExtractor, APictureBesideTextIsFoundAndTheTextStaysText) {
    const CRectangularArea pictureRect(100, 150, 1000, 1050);
    const CRectangularArea textRect(1100, 150, 2350, 1050);
    struct Case {
        const char* name;
        bool grey;
    };
    for (const Case c : {Case{"a grey picture", true}, Case{"a line drawing", false}}) {
        SCOPED_TRACE(c.name);
        PicturePage page(2450, 1200);
        if (c.grey) {
            page.GreyPicture(pictureRect);
        } else {
            page.LineDrawing(pictureRect);
        }
        page.TextColumn(textRect, QStringLiteral("The quick brown fox jumps over"));
        page.Prepare(textRect);
        PicturePage::CColumnPictures found;
        const CPictureDocumentModelObject* picture = OnePictureOver(page, found, pictureRect);
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->PictureRect().Intersects(page.paragraph->Rect()));
        EXPECT_GE(static_cast<int>(picture->Quality()), 256);
    }
}

// One paragraph whose first lines run beside a picture and whose last lines run under
// it, as a column's text flows around a picture at its edge: the paragraph's rectangle
// covers the picture, but none of its lines touches it. The picture is found, and no
// line of the paragraph is taken into it.
TEST(PictureObjectExtractor, APictureInTheCornerOfAParagraphWrappedAroundItIsFound) {
    const CRectangularArea pictureRect(100, 150, 1000, 850);
    const CRectangularArea besideRect(1100, 150, 2350, 850);
    const CRectangularArea belowRect(100, 900, 2350, 1200);
    PicturePage page(2450, 1300);
    page.LineDrawing(pictureRect);
    page.WrapText(besideRect, belowRect);
    // The paragraph's rectangle covers most of the picture.
    ASSERT_GT(2 * CRectangularArea::IntersectionOf(page.paragraph->Rect(), pictureRect).Area(), pictureRect.Area());
    ExpectOnePictureApartFromTheLines(page, pictureRect);
}

// A photograph set into the gutter of two columns whose text wraps round it on both
// sides, the columns' lines read as one flow over the page (the picture bridges the
// gutter): the lines left and right of it stay text, and a short word at a line's end
// far from it that reads badly does not stretch the picture over the text between.
TEST(PictureObjectExtractor, APictureInTheGutterWithTextWrappedOnBothSidesIsFound) {
    const CRectangularArea pictureRect(800, 420, 1650, 1000);
    PicturePage page(2450, 1500);
    page.LineDrawing(pictureRect);
    const QString half = QStringLiteral("The quick brown fox");
    // Over the picture the columns' lines stand level; from its top on the right
    // column's stand half a line off the left's, as columns' lines do.
    for (const int shift : {0, 27}) {
        for (int baseline = 150; baseline < 1400; baseline += 55) {
            const bool below = baseline > pictureRect.top - 10;
            const bool beside = below && baseline < pictureRect.bottom + 50;
            const int left = shift == 0 ? 100 : beside ? 1700 : 1300;
            page.page.Text(left, baseline + (below ? shift : 0), beside ? half : sentence, 12);
        }
    }
    // A scan's specks in the lines beside the picture, so that they read as text less
    // cleanly than set text's best; and marks at line ends right of the picture and
    // under it that read as no letters.
    unsigned seed = 7;
    for (int y = pictureRect.top; y < pictureRect.bottom; y += 5) {
        for (const int x0 : {100, 1700}) {
            seed = seed * 1103515245u + 12345u;
            const int x = x0 + static_cast<int>((seed >> 16) % 600);
            page.page.Box(x, y, x + 3, y + 3);
        }
    }
    for (const int top : {1070, 1235}) {
        page.page.Box(2330, top, 2345, top + 14);
    }
    // The text is all but the picture.
    const CRectangularArea& p = pictureRect;
    Rgn::CRegion text(CRectangularArea(0, 0, 2450, p.top).ToRect());
    text.AddRect(CRectangularArea(0, p.top, p.left, p.bottom).ToRect());
    text.AddRect(CRectangularArea(p.right, p.top, 2450, p.bottom).ToRect());
    text.AddRect(CRectangularArea(0, p.bottom, 2450, 1500).ToRect());
    page.Prepare(text);
    PicturePage::CColumnPictures found;
    page.ExtractInColumn(page.PageRegion(), found);
    ASSERT_EQ(found.pictures.Size(), 1);
    const CRectangularArea& picture = found.pictures[0]->PictureRect();
    EXPECT_GE(CoveredPercent(*found.pictures[0], pictureRect), 90);
    // It ends where the text beside it begins.
    EXPECT_GT(picture.left, 100 + pictureRect.left / 2);
    EXPECT_LT(picture.right, 1700);
}

// A picture at a column's edge that the line building took for the drop capital of the
// lines beside it: its objects are no noise but the paragraph's drop cap, which lies
// under none of the paragraph's lines. The picture is still found, with no line in it.
TEST(PictureObjectExtractor, APictureTakenForTheDropCapOfTheLinesBesideItIsFound) {
    const CRectangularArea pictureRect(100, 150, 1000, 1050);
    const CRectangularArea besideRect(1100, 150, 2350, 1050);
    PicturePage page(2450, 1200);
    page.GreyPicture(pictureRect);
    page.TextColumn(besideRect, QStringLiteral("The quick brown fox jumps over"));
    page.Prepare(besideRect);
    OxObj::CArray<CImageObject*> letters;
    for (int i = page.imageObjects.Size() - 1; i >= 0; i--) {
        if (pictureRect.ContainsWithTolerance(*page.imageObjects[i], 0, 0)) {
            letters.Add(page.imageObjects[i]);
            page.imageObjects.DeleteAt(i);
        }
    }
    ASSERT_FALSE(letters.IsEmpty());
    std::unique_ptr<CDropCapDocumentModelObject> dropCap(CDropCapDocumentModelObject::Create(letters));
    page.paragraph->SetDropCap(dropCap.get());
    page.paragraph->Finish(false);
    ExpectOnePictureApartFromTheLines(page, pictureRect);
    page.paragraph->SetDropCap(nullptr);
}

// The paragraph flows around a grey picture, and the line building took a piece of the
// picture in as the first word of a line beside it: that line's rectangle reaches into
// the picture, but no text of it lies there. The picture is found whole and does not
// grow over the text beside it.
TEST(PictureObjectExtractor, APieceOfThePictureAsFirstWordOfALineBesideItIsNoTextOverIt) {
    const CRectangularArea pictureRect(100, 150, 1000, 1050);
    const CRectangularArea besideRect(1100, 150, 2350, 1050);
    const CRectangularArea belowRect(100, 1100, 2350, 1350);
    PicturePage page(2450, 1450);
    page.GreyPicture(pictureRect);
    page.WrapText(besideRect, belowRect);
    // The object of the picture furthest right that shares the rows of a line beside it.
    CLineDocumentModelObject* target = nullptr;
    int piece = -1;
    for (CLineDocumentModelObject* line : page.lines) {
        if (line->left < besideRect.left) {
            continue;
        }
        for (int i = 0; i < page.imageObjects.Size(); i++) {
            const CImageObject& object = *page.imageObjects[i];
            if (pictureRect.ContainsWithTolerance(object, 0, 0) && object.top >= line->top &&
                object.bottom <= line->bottom && object.Width() > 10 &&
                (piece == -1 || object.right > page.imageObjects[piece]->right)) {
                target = line;
                piece = i;
            }
        }
    }
    ASSERT_NE(target, nullptr);
    target->AddWord(page.imageObjects[piece]);
    target->ExtendRect(page.imageObjects[piece]->Rect());
    target->Finish(CLineRatingOptions());
    page.imageObjects.DeleteAt(piece);
    page.paragraph->Finish(false);
    ASSERT_LT(target->left, pictureRect.right);
    PicturePage::CColumnPictures found;
    page.ExtractInColumn(page.PageRegion(), found);
    ASSERT_EQ(found.pictures.Size(), 1);
    const CPictureDocumentModelObject& picture = *found.pictures[0];
    EXPECT_GE(CoveredPercent(picture, pictureRect), 90);
    EXPECT_LT(picture.PictureRect().right, besideRect.left);
}

TEST(PictureObjectExtractor, TheWholeRegionAsOnePicture) {
    const CRectangularArea drawing(200, 200, 1100, 900);
    PicturePage page(1300, 1100);
    page.LineDrawing(drawing);
    page.Prepare(CRectangularArea());
    const Rgn::CRegion region = page.PageRegion();
    CPictureObjectExtractor extractor({region, page.objects, page.paragraphs, page.imageObjects});
    // Without paragraphs the typical text height is 6 points.
    EXPECT_EQ(extractor.TypicalTextHeight(), 25);
    CLineArray lines;
    COwnedParagraphArray paragraphs;
    CImageObjectList noise;
    std::unique_ptr<CPictureDocumentModelObject> picture(extractor.Extract(lines, paragraphs, noise));
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(CoveredPercent(*picture, drawing), 95);
    EXPECT_GE(static_cast<int>(picture->Quality()), 512);
}

// Read as one picture, a region that holds a photograph with a byline over it and its
// caption under it would keep their lines only in the picture's image: the extractor
// tells so, and the one picture of the photograph alone leaves nothing apart.
TEST(PictureObjectExtractor, TheWholeRegionAsOnePictureTellsTextApartFromThePhotograph) {
    const CRectangularArea photo(200, 250, 1400, 1050);
    struct Case {
        const char* name;
        bool byline;
        bool caption;
    };
    for (const Case c : {Case{"byline over it and caption under it", true, true}, Case{"caption under it", false, true},
                         Case{"the photograph alone", false, false}}) {
        SCOPED_TRACE(c.name);
        PicturePage page(1600, 1300);
        page.GreyPicture(photo);
        if (c.byline) {
            page.page.Text(200, 200, QStringLiteral("By our town reporter"), 9);
        }
        if (c.caption) {
            page.page.Text(200, 1110, QStringLiteral("The river at the place of the new bridge"), 8);
        }
        page.Prepare(CRectangularArea());
        const PicturePage::CWholePicture whole = page.ExtractWhole();
        ASSERT_NE(whole.picture, nullptr);
        EXPECT_GE(CoveredPercent(*whole.picture, photo), 95);
        EXPECT_EQ(whole.leavesTextApart, c.byline || c.caption);
    }
}

// A product sheet: a list of short keys and values set beside a photograph, across a
// clear white, on either side. Read as one picture the region would keep them only in
// the picture's image: the extractor tells so. Labels set against the photograph's
// edge, with less white than a text height between, stay the picture's.
TEST(PictureObjectExtractor, TheWholeRegionAsOnePictureTellsATableBesideThePhotograph) {
    struct Case {
        const char* name;
        bool photoLeft;
        int white;
        bool values;
        bool apart;
    };
    for (const Case c : {Case{"key and value list right of it", true, 90, true, true},
                         Case{"key and value list left of it", false, 90, true, true},
                         Case{"labels against its edge", true, 0, false, false}}) {
        SCOPED_TRACE(c.name);
        const int tableWidth = 760;
        const int photoLeft = c.photoLeft ? 200 : 200 + tableWidth + c.white;
        const CRectangularArea photo(photoLeft, 250, photoLeft + 1000, 1050);
        const int tableLeft = c.photoLeft ? photo.right + c.white : 200;
        PicturePage page(photo.right + tableWidth + c.white + 200, 1300);
        page.GreyPicture(photo);
        page.KeysAndValues(tableLeft + 16, photo.top + 82, c.values);
        page.Prepare(CRectangularArea());
        const PicturePage::CWholePicture whole = page.ExtractWhole();
        ASSERT_NE(whole.picture, nullptr);
        EXPECT_GE(CoveredPercent(*whole.picture, photo), 95);
        EXPECT_EQ(whole.leavesTextApart, c.apart);
    }
}

// Under a heading set large, the region's typical text height is the heading's: the
// keys and values of a list set beside a drawing in small type read against it as no
// text. Across the white between them and the drawing they are read against their own
// height: the picture ends at the drawing.
TEST(PictureObjectExtractor, AListInSmallTypeBesideADrawingUnderAHeadingStaysOutOfIt) {
    const CRectangularArea heading(200, 40, 2000, 400);
    const CRectangularArea drawing(200, 450, 1200, 1250);
    const int listLeft = drawing.right + 90;
    PicturePage page(2100, 1400);
    for (int baseline = heading.top + 100; baseline < heading.bottom; baseline += 110) {
        page.page.Text(heading.left, baseline, QStringLiteral("Wildlife print"), 24);
    }
    page.LineDrawing(drawing);
    page.KeysAndValues(listLeft, drawing.top + 80, true);
    page.Prepare(heading);
    PicturePage::CColumnPictures found;
    const CPictureDocumentModelObject* picture = OnePictureOver(page, found, drawing);
    ASSERT_NE(picture, nullptr);
    EXPECT_LT(picture->PictureRect().right, listLeft);
}

// A line chart without frame or axes: three series of dots joined by strokes, and the
// years along its foot in a row of labels set far apart. The labels read as words, yet
// they are the chart's: the picture takes them in and leaves no text apart; a caption
// under them is text of the page.
TEST(PictureObjectExtractor, AChartKeepsTheRowOfItsAxisLabelsButNotItsCaption) {
    const CRectangularArea plot(200, 200, 1800, 760);
    for (const bool caption : {false, true}) {
        SCOPED_TRACE(caption ? "with a caption under the labels" : "labels alone");
        PicturePage page(2000, 1100);
        {
            QPainter painter(&page.page.Canvas());
            painter.setRenderHint(QPainter::Antialiasing);
            const int series[3][9] = {{300, 240, 330, 260, 380, 300, 250, 320, 280},
                                      {520, 470, 560, 420, 500, 450, 530, 480, 440},
                                      {700, 650, 610, 680, 590, 640, 560, 600, 620}};
            for (const auto& values : series) {
                QPolygonF points;
                for (int i = 0; i < 9; i++) {
                    points << QPointF(plot.left + i * plot.Width() / 8.0, values[i]);
                }
                painter.setPen(QPen(Qt::black, 4));
                painter.drawPolyline(points);
                painter.setBrush(Qt::black);
                for (const QPointF& point : points) {
                    painter.drawEllipse(point, 9, 9);
                }
            }
        }
        for (int i = 0; i < 9; i++) {
            page.page.Text(plot.left - 30 + i * plot.Width() / 8, 800, QString::number(1880 + 10 * i), 8);
        }
        if (caption) {
            page.page.Text(200, 960, QStringLiteral("Figure 5. The price of grain and wool every ten years"), 9);
        }
        page.Prepare(CRectangularArea());
        const PicturePage::CWholePicture whole = page.ExtractWhole();
        ASSERT_NE(whole.picture, nullptr);
        // The plotted series and the labels under them, up to the labels' foot.
        EXPECT_GE(CoveredPercent(*whole.picture, CRectangularArea(plot.left, plot.top + 40, plot.right, 800)), 95);
        EXPECT_EQ(whole.leavesTextApart, caption);
    }
}

// Two pictures set side by side with a gutter's white between them are two pictures,
// and the region read as one picture says it holds them apart; pieces of one picture
// stay one: joined across their white by ink (an arrow, a chart's axis) or closer
// than a gutter between text columns (a pica).
TEST(PictureObjectExtractor, PicturesSideBySideStayApartAcrossAGuttersWhite) {
    const int top = 200;
    const int bottom = 800;
    struct Case {
        const char* name;
        int gutter;    // the white between the two pictures, in pixels at 300 dpi
        bool drawings; // line drawings in frames, else photographs
        bool joined;   // a thick stroke across the white from one to the other
        int pictures;
        bool scale = false; // a column of figures in the white, set off from the right picture
    };
    for (const Case c :
         {Case{"two photographs a quarter inch apart", 75, false, false, 2},
          Case{"two framed drawings half an inch apart", 150, true, false, 2},
          Case{"two photographs a twentieth of an inch apart", 15, false, false, 1},
          Case{"two framed drawings joined by an arrow", 150, true, true, 1},
          Case{"two photographs on one axis", 75, false, true, 1},
          Case{"two framed drawings, the right one's scale a gutter off it", 300, true, false, 2, true}}) {
        SCOPED_TRACE(c.name);
        const CRectangularArea left(200, top, 900, bottom);
        const CRectangularArea right(900 + c.gutter, top, 1600 + c.gutter, bottom);
        PicturePage page(1800 + c.gutter, 1000);
        for (const CRectangularArea& rect : {left, right}) {
            if (c.drawings) {
                page.LineDrawing(rect);
            } else {
                page.GreyPicture(rect);
            }
        }
        if (c.joined) {
            QPainter painter(&page.page.Canvas());
            painter.fillRect(QRect(left.right - 40, bottom - 120, right.left - left.right + 80, 12), Qt::black);
        }
        if (c.scale) {
            // Figures with white wider than a gutter on both sides: 100 px to the left picture, about
            // 160 px to the right one.
            for (int i = 0; i < 4; i++) {
                page.page.Text(left.right + 100, top + 60 + i * 170, QString::number(60 - 20 * i), 8);
            }
        }
        page.Prepare(CRectangularArea());
        PicturePage::CColumnPictures found;
        page.ExtractInColumn(page.PageRegion(), found);
        ASSERT_EQ(found.pictures.Size(), c.pictures);
        for (const CPictureDocumentModelObject* picture : found.pictures) {
            const bool onLeft = picture->PictureRect().left < left.right;
            EXPECT_GE(CoveredPercent(*picture, onLeft ? left : right), 90);
            if (c.pictures == 2) {
                EXPECT_EQ(picture->PictureRect().Intersects(onLeft ? right : left), false);
            }
        }
        const PicturePage::CWholePicture whole = page.ExtractWhole();
        ASSERT_NE(whole.picture, nullptr);
        EXPECT_EQ(whole.holdsPicturesApart, c.pictures == 2);
    }
}

TEST(PictureObjectExtractor, PicturesStackedStayApartAcrossThePapersWhite) {
    const int left = 200;
    const int right = 900;
    const int height = 450;
    enum TBetween { B_Paper, B_Rule, B_RaggedBand };
    struct Case {
        const char* name;
        int white;     // the white between the two pictures (or across the one), in pixels at 300 dpi
        bool drawings; // line drawings in frames, else photographs
        TBetween between;
        int pictures;
    };
    for (const Case c :
         {Case{"two photographs, 40 px of paper between", 40, false, B_Paper, 2},
          Case{"two framed drawings a fifth of an inch apart", 60, true, B_Paper, 2},
          Case{"a photograph cut by a thin white line", 8, false, B_Paper, 1},
          Case{"two photographs, a rule down through the white", 40, false, B_Rule, 1},
          Case{"a photograph with a light band with ragged edges across it", 60, false, B_RaggedBand, 1}}) {
        SCOPED_TRACE(c.name);
        const CRectangularArea upper(left, 200, right, 200 + height);
        const CRectangularArea lower(left, upper.bottom + c.white, right, upper.bottom + c.white + height);
        PicturePage page(1100, lower.bottom + 200);
        // A photograph: dark and light blots, dense enough that its tones run out to
        // its edges, as a scanned photograph's do.
        const auto photograph = [&](const CRectangularArea& rect) {
            QPainter painter(&page.page.Canvas());
            painter.setPen(Qt::NoPen);
            CDrawnRandom next(99);
            for (int y = rect.top + 10; y <= rect.bottom - 10; y += 16) {
                for (int x = rect.left + 10; x <= rect.right - 10; x += 16) {
                    const int radius = 5 + next(6);
                    const int grey = next(2) == 0 ? next(90) : 170 + next(80);
                    painter.setBrush(QColor(grey, grey, grey));
                    painter.drawEllipse(QPoint(x, y), radius, radius);
                }
            }
        };
        if (c.drawings) {
            page.LineDrawing(upper);
            page.LineDrawing(lower);
        } else if (c.between == B_RaggedBand) {
            // One photograph over the whole height; a light band across it whose edges
            // run up and down by several text heights, as a sky's over hills.
            photograph(CRectangularArea(left, upper.top, right, lower.bottom));
            QPainter painter(&page.page.Canvas());
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            QPolygon band;
            for (int x = left; x <= right; x += 50) {
                band << QPoint(x, upper.bottom - ((x / 50) % 2 == 0 ? 0 : 100));
            }
            for (int x = right; x >= left; x -= 50) {
                band << QPoint(x, lower.top + ((x / 50) % 2 == 0 ? 100 : 0));
            }
            painter.drawPolygon(band);
        } else if (c.pictures == 1 && c.between == B_Paper) {
            // One photograph over the whole height, a white line painted across it.
            photograph(CRectangularArea(left, upper.top, right, lower.bottom));
            QPainter(&page.page.Canvas()).fillRect(QRect(left, upper.bottom, right - left, c.white), Qt::white);
        } else {
            photograph(upper);
            photograph(lower);
        }
        if (c.between == B_Rule) {
            QPainter painter(&page.page.Canvas());
            painter.fillRect(QRect((left + right) / 2, upper.bottom - 60, 8, c.white + 120), Qt::black);
        }
        page.Prepare(CRectangularArea());
        PicturePage::CColumnPictures found;
        page.ExtractInColumn(page.PageRegion(), found);
        ASSERT_EQ(found.pictures.Size(), c.pictures);
        for (const CPictureDocumentModelObject* picture : found.pictures) {
            const bool isUpper = picture->PictureRect().top < upper.bottom;
            if (c.pictures == 2) {
                EXPECT_GE(CoveredPercent(*picture, isUpper ? upper : lower), 90);
                EXPECT_FALSE(picture->PictureRect().Intersects(isUpper ? lower : upper));
            } else {
                EXPECT_GE(CoveredPercent(*picture, CRectangularArea(left, upper.top, right, lower.bottom)), 90);
            }
        }
        const PicturePage::CWholePicture whole = page.ExtractWhole();
        ASSERT_NE(whole.picture, nullptr);
        EXPECT_EQ(whole.holdsPicturesApart, c.pictures == 2);
    }
}

// The typical text height that every threshold of the extraction derives from is
// the text's, up to the tallest text: lines taller than that (display letters, or a
// photograph's pieces strung into lines, fewer and taller the higher the resolution
// the page is read at) do not make a photograph beside them too small to be one.
TEST(PictureObjectExtractor, TheTypicalTextHeightIsAtMostTheTallestText) {
    const int tallest = PointsToPixels(largestTextHeightPoints, dpi);
    struct Case {
        const char* name;
        int points;
    };
    for (const Case c : {Case{"body text", 12}, Case{"letters taller than any text", 96}}) {
        SCOPED_TRACE(c.name);
        const CRectangularArea pictureRect(100, 150, 1000, 900);
        PicturePage page(2450, 1500);
        page.GreyPicture(pictureRect);
        for (int baseline = 350; baseline < 1400; baseline += c.points * dpi / 60) {
            page.page.Text(1300, baseline, QStringLiteral("Hop"), c.points);
        }
        page.Prepare(CRectangularArea(1250, 50, 2450, 1490));
        const int textHeight = page.paragraph->TextHeight();
        const Rgn::CRegion region = page.PageRegion();
        const CPictureObjectExtractor extractor({region, page.objects, page.paragraphs, page.imageObjects});
        EXPECT_EQ(extractor.TypicalTextHeight(), std::min(textHeight, tallest));
        EXPECT_EQ(textHeight > tallest, c.points > largestTextHeightPoints);
        ExpectOnePictureApartFromTheLines(page, pictureRect);
    }
}

TEST(PictureObjectExtractor, NothingToExtract) {
    PicturePage page(800, 600);
    page.page.Box(100, 100, 110, 110);
    page.Prepare(CRectangularArea());
    // A region holding none of the objects: no picture, empty outputs.
    const Rgn::CRegion elsewhere(OxObj::CRect(300, 300, 700, 500));
    CPictureObjectExtractor extractor({elsewhere, page.objects, page.paragraphs, page.imageObjects});
    CLineArray lines;
    COwnedParagraphArray paragraphs;
    CImageObjectList noise;
    EXPECT_EQ(extractor.Extract(lines, paragraphs, noise), nullptr);
    EXPECT_EQ(lines.Size(), 0);
    EXPECT_EQ(paragraphs.Size(), 0);
    EXPECT_TRUE(noise.IsEmpty());
    // A speck of the page is too small to be a picture.
    const Rgn::CRegion region = page.PageRegion();
    CPictureObjectExtractor column({region, page.objects, page.paragraphs, page.imageObjects});
    CPictureArray pictures;
    column.ExtractInColumn(pictures, lines, paragraphs, noise);
    EXPECT_EQ(pictures.Size(), 0);
}

TEST(PictureObjectExtractor, GrowthOverSeparatorsAndLines) {
    PicturePage page(1200, 800);
    page.Prepare(CRectangularArea());
    const Rgn::CRegion region = page.PageRegion();
    CPictureObjectExtractor extractor({region, page.objects, page.paragraphs, page.imageObjects});
    extractor.PrepareGrowth();
    const int H = extractor.TypicalTextHeight();
    OxObj::CArray<CRectangularArea> candidates;
    // A loose vertical rule 3H right of the rectangle, overlapping it vertically: taken.
    candidates.Add(CRectangularArea(500 + 3 * H, 120, 500 + 3 * H + 4, 380));
    CRectangularArea rect(100, 100, 500, 400);
    EXPECT_TRUE(extractor.GrowBy(rect, candidates, {}, 0, 4 * H, 0, 2 * H, 512, H * H));
    EXPECT_EQ(rect, CRectangularArea(100, 100, 500 + 3 * H + 4, 400));
    // Marked done, it is never taken.
    CRectangularArea same(100, 100, 500, 400);
    EXPECT_FALSE(extractor.GrowBy(same, candidates, {true}, 0, 4 * H, 0, 2 * H, 512, H * H));
    // A line overlapping the rectangle vertically by exactly H does not join through a
    // negative vertical reach.
    OxObj::CArray<CRectangularArea> lines;
    lines.Add(CRectangularArea(150, 400 - H, 450, 400 - H + 2 * H));
    CRectangularArea exact(100, 100, 500, 400);
    lines[0] = CRectangularArea(150, 400 - H, 450, 400 + H);
    EXPECT_FALSE(extractor.GrowBy(exact, lines, {}, H / 8, -10000, H / 8, -H, 682, 0));
    lines[0] = CRectangularArea(150, 400 - H - 1, 450, 400 + H);
    EXPECT_TRUE(extractor.GrowBy(exact, lines, {}, H / 8, -10000, H / 8, -H, 682, 0));
}

// A column's region that ends a pixel short of the picture's right edge over the lower
// half, as the region left of a stepped bound between two columns does: the picture
// still takes all of its objects. A region that holds only a sliver of the picture's
// body leaves the body to the region beside it.
TEST(PictureObjectExtractor, AnObjectReachingAPixelOutOfTheRegionStaysWithIt) {
    const CRectangularArea pictureRect(200, 150, 1000, 950);
    PicturePage page(1400, 1100);
    page.GreyPicture(pictureRect);
    page.Prepare(CRectangularArea());
    ASSERT_FALSE(page.imageObjects.IsEmpty());
    int right = 0;
    for (const CImageObject* object : page.imageObjects) {
        right = std::max<int>(right, object->Rect().right);
    }
    const int middle = (pictureRect.top + pictureRect.bottom) / 2;
    struct Case {
        const char* name;
        OxObj::CArray<OxObj::CRect> rects;
        bool found;
    };
    OxObj::CArray<OxObj::CRect> stepped;
    stepped.Add(OxObj::CRect(100, 100, right + 40, middle));
    stepped.Add(OxObj::CRect(100, middle, right - 1, 1000));
    OxObj::CArray<OxObj::CRect> sliver;
    sliver.Add(OxObj::CRect(100, 100, pictureRect.left + pictureRect.Width() / 5, 1000));
    for (const Case& c : {Case{"a region a pixel short", stepped, true}, Case{"a sliver", sliver, false}}) {
        SCOPED_TRACE(c.name);
        PicturePage::CColumnPictures found;
        page.ExtractInColumn(Rgn::CRegion(c.rects), found);
        const CPictureArray& pictures = found.pictures;
        if (!c.found) {
            // Small blots inside the sliver may make a picture of their own; the body of
            // the picture, mostly outside, is not taken.
            for (const CPictureDocumentModelObject* picture : pictures) {
                EXPECT_LT(CoveredPercent(*picture, pictureRect), 15);
            }
            continue;
        }
        ASSERT_EQ(pictures.Size(), 1);
        EXPECT_GE(CoveredPercent(*pictures[0], pictureRect), 95);
    }
}

// A logo: a dark box holding a light sun and a light wave, one object. A page section
// whose bound runs through the box still takes the box, and the box's own line shows it
// a picture: without that line nothing inside the box would be rated but its emptiness.
TEST(PictureObjectExtractor, ALogoCutByTheRegionsBoundIsStillAPicture) {
    const CRectangularArea logo(200, 150, 600, 480);
    PicturePage page(1200, 900);
    {
        QPainter painter(&page.page.Canvas());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(20, 80, 60));
        painter.drawRoundedRect(QRect(logo.left, logo.top, logo.Width(), logo.Height()), 40, 40);
        painter.setBrush(QColor(250, 210, 70));
        painter.drawEllipse(QPoint(logo.left + 200, logo.top + 80), 60, 50);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 5));
        QPainterPath wave(QPointF(logo.left + 40, logo.top + 150));
        wave.cubicTo(logo.left + 150, logo.top + 138, logo.left + 250, logo.top + 162, logo.right - 40, logo.top + 150);
        painter.drawPath(wave);
    }
    page.Prepare(CRectangularArea());
    ASSERT_FALSE(page.imageObjects.IsEmpty());
    struct Case {
        const char* name;
        CRectangularArea region;
    };
    const CRectangularArea cut(0, 0, 1200, logo.top + 2 * logo.Height() / 3);
    for (const Case& c : {Case{"the whole page", CRectangularArea(0, 0, 1200, 900)}, Case{"a section's bound", cut}}) {
        SCOPED_TRACE(c.name);
        PicturePage::CColumnPictures found;
        page.ExtractInColumn(Rgn::CRegion(c.region.ToRect()), found);
        ASSERT_EQ(found.pictures.Size(), 1);
        // The picture reaches no further out of the region than a text height.
        EXPECT_GE(CoveredPercent(*found.pictures[0], CRectangularArea::IntersectionOf(logo, c.region)), 95);
    }
}
