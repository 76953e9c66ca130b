// Pictures the black-and-white image loses: a pencil sketch's light grey strokes and
// a program window's light flat panels are found on the page's grey image and become
// picture blocks, while a tinted box of text and a plain column stay text.
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "Frame/Analysis/LightPictures.h"
#include "Host/Blocks.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/PageRoads/DrawnPages.h"
#include "HostTestSupport.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// The page flags of a conversion of a scan (as the picture tone pages use them).
const std::uint32_t conversionFlags = 0x300019;
// The paper of a scanned page and the grey of a tinted box behind text.
const int paperGrey = 250;
const int tintGrey = 228;

// A pencil sketch: loose strokes in greys from 165 to 225 (never as dark as
// ink), hatching and rings a few pixels apart, white paper between them.
void DrawSketch(QImage& canvas, const CRect& area) {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> grey(165, 225);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double cx = (area.left + area.right) / 2.0;
    const double cy = (area.top + area.bottom) / 2.0;
    for (int ring = 1; ring <= 9; ring++) {
        painter.setPen(QPen(QColor(grey(generator), grey(generator), grey(generator)), 2));
        const double rx = area.Width() * ring / 20.0;
        const double ry = area.Height() * ring / 20.0;
        painter.drawArc(QRectF(cx - rx, cy - ry, 2 * rx, 2 * ry), static_cast<int>(unit(generator) * 5760),
                        static_cast<int>((0.5 + 0.5 * unit(generator)) * 5760));
    }
    for (int i = 0; i < 500; i++) {
        const int g = grey(generator);
        painter.setPen(QPen(QColor(g, g, g), 2));
        const double x = area.left + unit(generator) * (area.Width() - 40);
        const double y = area.top + unit(generator) * (area.Height() - 40);
        painter.drawLine(QPointF(x, y), QPointF(x + 12 + 25 * unit(generator), y + 10 + 25 * unit(generator)));
    }
}

// A program's window: a dark title bar, a light side list with a few labels, a
// lighter panel with white fields in grey outlines.
void DrawWindow(CRenderedTextPage& page, const CRect& area) {
    QPainter painter(&page.Canvas());
    painter.setPen(Qt::NoPen);
    const int bar = area.Height() / 10;
    const int list = area.left + area.Width() * 3 / 10;
    painter.fillRect(QRect(area.left, area.top, area.Width(), bar), QColor(70, 70, 70));
    painter.fillRect(QRect(area.left, area.top + bar, list - area.left, area.Height() - bar), QColor(214, 214, 214));
    painter.fillRect(QRect(list, area.top + bar, area.right - list, area.Height() - bar), QColor(232, 232, 232));
    painter.setPen(QColor(165, 165, 165));
    for (int i = 0; i < 4; i++) {
        const int top = area.top + bar + 40 + i * area.Height() / 5;
        painter.setBrush(Qt::white);
        painter.drawRect(QRect(list + 40, top, area.right - list - 80, area.Height() / 9));
    }
    painter.end();
    const char* const labels[] = {"Inbox", "Accounts", "Reports", "Notes"};
    for (int i = 0; i < 4; i++) {
        page.Text(area.left + 25, area.top + bar + 70 + i * area.Height() / 6, QString::fromLatin1(labels[i]), 8);
    }
}

// A tinted box (of a light tint, or of the given grey) with prose inside it.
CDrawnText DrawTintedBox(CRenderedTextPage& page, const CRect& area, int seed, int grey = tintGrey) {
    QPainter(&page.Canvas())
            .fillRect(QRect(area.left, area.top, area.Width(), area.Height()), QColor(grey, grey, grey));
    return DrawProse(page, area.left + 40, area.top + 40, area.Width() - 80, 11, 14, seed);
}

// A scanner's shade over the paper: from the paper's grey at the area's right
// down to 205 at its left edge (or from one grey to another), with the paper's
// grain.
void DrawShade(QImage& canvas, const CRect& area, int left = 205, int right = paperGrey) {
    std::mt19937 generator(5);
    std::normal_distribution<double> grain(0, 4);
    for (int y = area.top; y < area.bottom; y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = area.left; x < area.right; x++) {
            const double shade = left + (right - left) * static_cast<double>(x - area.left) / area.Width();
            row[x] = static_cast<uchar>(std::clamp(shade + grain(generator), 0.0, 255.0));
        }
    }
}

// The page (white paper, which the drawing calls left untouched) turned to a
// scanned paper's grey.
void ToPaper(QImage& canvas) {
    for (int y = 0; y < canvas.height(); y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = 0; x < canvas.width(); x++) {
            row[x] = static_cast<uchar>(std::min<int>(row[x], paperGrey));
        }
    }
}

// The light pictures over the whole of a 300 dpi grey page.
std::vector<CRect> FoundOnGreyPage(const QImage& canvas) {
    const CPtr<Image::IImageDocument> document = GreyDocumentOf(canvas);
    const CLightPictures light(document->GetColorImage(), canvas.width(), 300);
    return light.Find(CRect(0, 0, canvas.width(), canvas.height()));
}

// An area of a page and whether it holds a picture.
struct CLightCase {
    const char* name;
    CRect area;
    bool picture;
};

// Each area that holds a picture is found, overlapping it by `overlap` at
// least, and nothing found meets an area that holds none.
void ExpectFound(const std::vector<CRect>& found, const std::vector<CLightCase>& cases, double overlap) {
    for (const CLightCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::any_of(found.begin(), found.end(),
                              [&](const CRect& rect) { return Overlap(rect, c.area) >= overlap; }),
                  c.picture);
        EXPECT_EQ(std::any_of(found.begin(), found.end(),
                              [&](const CRect& rect) {
                                  CRect common;
                                  return common.Intersect(rect, c.area);
                              }),
                  c.picture);
    }
}

} // namespace

TEST(LightPictures, DrawingsAndFlatPanelsAreFoundTextOnATintAndPlainTextAreNot) {
    // Five areas on one page: a sketch, a window, a tinted box of text, a plain
    // column and a shade along the page's edge, each an inch and a half or more
    // each way.
    const CRect sketch(150, 150, 1050, 850);
    const CRect window(1300, 150, 2300, 950);
    const CRect tinted(150, 1200, 1050, 2100);
    const CRect column(1300, 1200, 2300, 2100);
    const CRect shade(0, 2300, 1200, 3300);
    CRenderedTextPage page(2480, 3400);
    DrawSketch(page.Canvas(), sketch);
    DrawWindow(page, window);
    DrawTintedBox(page, tinted, 1);
    DrawProse(page, column.left, column.top, column.Width(), 11, 14, 2);
    ToPaper(page.Canvas());
    DrawShade(page.Canvas(), shade);
    const CPtr<Image::IImageDocument> document = GreyDocumentOf(page.Canvas());
    const CLightPictures light(document->GetColorImage(), page.Canvas().width(), 300);
    ASSERT_TRUE(light.CanRead());
    const std::vector<CRect> found = light.Find(CRect(0, 0, page.Canvas().width(), page.Canvas().height()));

    ExpectFound(found,
                {
                        {"a pencil sketch", sketch, true},
                        {"a window of flat panels", window, true},
                        {"a tinted box of text", tinted, false},
                        {"a column of text", column, false},
                        {"a shade of the paper", shade, false},
                },
                0.7);
    // Without a grey image nothing is read.
    EXPECT_FALSE(CLightPictures(nullptr, 2480, 300).CanRead());
}

TEST(LightPicturePageRoadTest, ALightSketchBesideTextIsAPictureATintedTextBoxIsNot) {
    const CRect sketch(1400, 400, 2150, 1000);
    const CRect tinted(1350, 1500, 2200, 2500);
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    const CDrawnText title = DrawProse(page, 300, 200, 1500, 20, 1, 1);
    const CDrawnText column = DrawProse(page, 300, 400, 900, 11, 40, 2);
    DrawSketch(page.Canvas(), sketch);
    const CDrawnText caption = DrawProse(page, 1400, 1060, 700, 9, 1, 3);
    const CDrawnText boxed = DrawTintedBox(page, tinted, 4);
    ToPaper(page.Canvas());
    const CPtr<IAnalysisPage> host = HostPage(page, {&title, &column, &caption, &boxed}, "light-sketch");
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(host.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    int pictures = 0;
    for (const CLayoutBlockFound& block : blocks) {
        if (block.kind != LBK_Picture) {
            continue;
        }
        pictures++;
        EXPECT_GE(Overlap(block.rect, sketch), 0.7) << "a picture at " << block.rect.left << ", " << block.rect.top;
    }
    EXPECT_EQ(pictures, 1);
    for (const CDrawnText* part : {&column, &caption, &boxed}) {
        for (const CRect& line : part->lines) {
            EXPECT_GE(BlockOf(blocks, line), 0) << "the line at " << line.left << ", " << line.top << " is lost";
        }
    }
}

namespace {

// A letterhead's logo: an oval of a green panel (darker than the ink level of
// a grey page, lighter than the black-and-white cut) over an orange one, a dark
// drawing on them and three letters in it.
void DrawLogo(QImage& canvas, const CRect& area) {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF oval(area.left, area.top, area.Width(), area.Height());
    QPainterPath shape;
    shape.addEllipse(oval);
    painter.setClipPath(shape);
    painter.fillRect(oval, QColor(100, 170, 50));
    painter.fillRect(QRectF(area.left, area.top + area.Height() / 2.0, area.Width(), area.Height() / 2.0),
                     QColor(245, 150, 60));
    painter.setPen(QPen(QColor(60, 70, 40), 2));
    painter.drawEllipse(QPointF(area.left + area.Width() * 0.3, area.top + area.Height() * 0.4), area.Height() / 8.0,
                        area.Height() / 10.0);
    painter.setPen(QColor(40, 40, 40));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    painter.drawText(QRectF(area.left, area.top, area.Width(), area.Height() * 0.9), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("NWB  "));
}

} // namespace

TEST(LightPictures, AColouredLogoIsFoundAColouredTintAndAColouredHeadingAreNot) {
    // A logo beside a letterhead's line; a light blue box of text; a heading in
    // orange over a column. Each coloured, the logo alone a picture.
    const CRect logo(150, 150, 530, 340);
    const CRect tinted(150, 700, 1100, 1500);
    const CRect heading(1300, 700, 2300, 800);
    CRenderedTextPage page(2480, 1800);
    QImage canvas = page.Canvas().convertToFormat(QImage::Format_RGB32);
    DrawLogo(canvas, logo);
    QPainter painter(&canvas);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 20, QFont::Bold));
    painter.drawText(QPointF(600, 250), QStringLiteral("Northfield Water Board"));
    painter.fillRect(QRect(tinted.left, tinted.top, tinted.Width(), tinted.Height()), QColor(170, 205, 245));
    painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 11));
    for (int line = 0; line < 12; line++) {
        painter.drawText(QPointF(tinted.left + 40, tinted.top + 80 + line * 55),
                         QStringLiteral("the valley days at engine restoring old to mend"));
    }
    painter.setPen(QColor(230, 120, 0));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24, QFont::Bold));
    painter.drawText(QPointF(heading.left, heading.bottom - 20), QStringLiteral("Rainfall in 2026"));
    painter.end();
    const CPtr<Image::IImageDocument> document = ColourDocumentOf(canvas);
    const CLightPictures light(document->GetColorImage(), canvas.width(), 300);
    const std::vector<CRect> found = light.Find(CRect(0, 0, canvas.width(), canvas.height()));

    ExpectFound(found,
                {
                        {"a coloured logo", logo, true},
                        {"a tinted box of text", tinted, false},
                        {"a coloured heading", heading, false},
                },
                0.7);
}

namespace {

// A bar chart of flat bars of one grey: five bars standing on a black axis,
// a black axis up their left side with ticks, a scan's grain over the bars
// (from `darker` levels darker up to two lighter: a grey of 128 grained a
// level or two darker falls just under the black-and-white cut), and a tick
// label under each bar.
void DrawGreyBars(CRenderedTextPage& page, const CRect& area, int grey, int darker) {
    QImage& canvas = page.Canvas();
    std::mt19937 generator(static_cast<unsigned>(grey));
    std::uniform_int_distribution<int> grain(-darker, 2);
    const int axis = area.bottom - 60;
    const int step = (area.Width() - 40) / 5;
    const int heights[] = {70, 45, 90, 60, 80};
    for (int bar = 0; bar < 5; bar++) {
        const int left = area.left + 40 + bar * step + step / 8;
        const int right = left + step * 3 / 4;
        const int top = axis - (axis - area.top) * heights[bar] / 100;
        for (int y = top; y < axis; y++) {
            uchar* row = canvas.scanLine(y);
            for (int x = left; x < right; x++) {
                row[x] = static_cast<uchar>(std::clamp(grey + grain(generator), 0, 255));
            }
        }
    }
    QPainter painter(&canvas);
    painter.fillRect(QRect(area.left + 36, axis, area.Width() - 36, 4), Qt::black);
    painter.fillRect(QRect(area.left + 36, area.top, 4, axis - area.top), Qt::black);
    for (int tick = 0; tick < 5; tick++) {
        painter.fillRect(QRect(area.left + 20, area.top + tick * (axis - area.top) / 5, 16, 3), Qt::black);
    }
    painter.end();
    const char* const labels[] = {"Jan", "Feb", "Mar", "Apr", "May"};
    for (int bar = 0; bar < 5; bar++) {
        page.Text(area.left + 40 + bar * step + step / 3, axis + 12, QString::fromLatin1(labels[bar]), 7);
    }
}

} // namespace

TEST(LightPictures, FlatMidGreyBarsAreFoundAMidGreyTintBehindTextIsNot) {
    // Bars of the greys the black-and-white cut leaves white (128 to 159) and a
    // box of prose on a tint of such a grey.
    const CRect bars128(150, 150, 1050, 850);
    const CRect bars150(1300, 150, 2200, 850);
    const CRect tinted(150, 1100, 1050, 1900);
    CRenderedTextPage page(2480, 2100);
    DrawGreyBars(page, bars128, 128, 2);
    DrawGreyBars(page, bars150, 150, 2);
    QPainter(&page.Canvas())
            .fillRect(QRect(tinted.left, tinted.top, tinted.Width(), tinted.Height()), QColor(140, 140, 140));
    DrawProse(page, tinted.left + 40, tinted.top + 40, tinted.Width() - 80, 11, 14, 5);
    ToPaper(page.Canvas());
    const std::vector<CRect> found = FoundOnGreyPage(page.Canvas());

    // The bars alone are found: their axis and labels are ink, which the
    // picture's growth on the page takes in.
    ExpectFound(found,
                {
                        {"bars of grey 128", bars128, true},
                        {"bars of grey 150", bars150, true},
                        {"a box of text on a tint of grey 140", tinted, false},
                },
                0.5);
}

TEST(LightPicturePageRoadTest, AChartOfFlatMidGreyBarsBesideTextIsOnePicture) {
    const CRect chart(300, 400, 1200, 1100);
    CRenderedTextPage page(DrawnPageWidth, DrawnPageHeight);
    DrawGreyBars(page, chart, 128, 0);
    const CDrawnText column = DrawProse(page, 1400, 400, 800, 11, 40, 6);
    const CDrawnText under = DrawProse(page, 300, 1300, 900, 11, 25, 7);
    ToPaper(page.Canvas());
    const CPtr<IAnalysisPage> host = HostPage(page, {&column, &under}, "grey-bars");
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(host.Get(), EnglishPageParams(conversionFlags).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));

    int pictures = 0;
    for (const CLayoutBlockFound& block : blocks) {
        if (block.kind == LBK_Picture) {
            pictures++;
            EXPECT_GE(Overlap(block.rect, chart), 0.5) << "a picture at " << block.rect.left << ", " << block.rect.top;
        }
    }
    EXPECT_EQ(pictures, 1);
    for (const CDrawnText* part : {&column, &under}) {
        for (const CRect& line : part->lines) {
            EXPECT_GE(BlockOf(blocks, line), 0) << "the line at " << line.left << ", " << line.top << " is lost";
        }
    }
}

namespace {

// An area chart: the area under a rising curve in one flat light grey, the
// chart's light grid lines across it and black axes along its foot and left.
void DrawFlatArea(QImage& canvas, const CRect& area, int grey) {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    shape.moveTo(area.left, area.bottom);
    for (int x = area.left; x <= area.right; x += 10) {
        const double t = static_cast<double>(x - area.left) / area.Width();
        shape.lineTo(x, area.bottom - area.Height() * (0.35 + 0.55 * t + 0.08 * std::sin(9 * t)));
    }
    shape.lineTo(area.right, area.bottom);
    shape.closeSubpath();
    painter.fillPath(shape, QColor(grey, grey, grey));
    painter.setPen(QPen(QColor(215, 215, 215), 2));
    for (int y = area.top; y < area.bottom; y += area.Height() / 4) {
        painter.drawLine(area.left, y, area.right, y);
    }
    painter.fillRect(QRect(area.left - 4, area.bottom, area.Width() + 4, 4), Qt::black);
    painter.fillRect(QRect(area.left - 4, area.top, 4, area.Height()), Qt::black);
}

} // namespace

TEST(LightPictures, AFlatAreaUnderACurveIsFoundAnEmptyShadedBoxIsNot) {
    // One flat tone each: the area chart's shape fills part of its bounds, a
    // form's shaded field or an empty tinted box fills its own.
    const CRect chart(150, 150, 1050, 750);
    const CRect field(1300, 150, 2300, 350);
    const CRect box(1300, 500, 2000, 1100);
    CRenderedTextPage page(2480, 1300);
    DrawFlatArea(page.Canvas(), chart, 175);
    QPainter painter(&page.Canvas());
    painter.fillRect(QRect(field.left, field.top, field.Width(), field.Height()), QColor(215, 215, 215));
    painter.fillRect(QRect(box.left, box.top, box.Width(), box.Height()), QColor(190, 190, 190));
    painter.end();
    ToPaper(page.Canvas());
    const std::vector<CRect> found = FoundOnGreyPage(page.Canvas());

    ExpectFound(found,
                {
                        {"a flat area under a curve", chart, true},
                        {"a form's shaded field", field, false},
                        {"an empty tinted box", box, false},
                },
                0.6);
}


namespace {

// A pale photograph: overlapping soft blobs of greys from darkest to lightest (a
// faded print's mid tones) up to largest pixels across, blurred, with the grain
// of a scan.
void DrawPalePhotograph(QImage& canvas, const CRect& area, int darkest, int lightest, int largest) {
    QImage photo(area.Width(), area.Height(), QImage::Format_Grayscale8);
    const int middle = (darkest + lightest) / 2;
    photo.fill(QColor(middle, middle, middle));
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    std::mt19937 generator(11);
    std::uniform_int_distribution<int> grey(darkest, lightest);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 260 * 110 / largest; i++) {
        const int g = grey(generator);
        painter.setBrush(QColor(g, g, g));
        const double side = largest * (0.2 + 0.8 * unit(generator));
        painter.drawEllipse(QPointF(unit(generator) * area.Width(), unit(generator) * area.Height()), side,
                            side * (0.5 + unit(generator)));
    }
    painter.end();
    const QImage soft =
            photo.scaled(area.Width() / 4, area.Height() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .scaled(area.Width(), area.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::normal_distribution<double> grain(0, 3);
    for (int y = 0; y < area.Height(); y++) {
        const uchar* source = soft.constScanLine(y);
        uchar* row = canvas.scanLine(area.top + y) + area.left;
        for (int x = 0; x < area.Width(); x++) {
            row[x] = static_cast<uchar>(std::clamp(source[x] + grain(generator), darkest - 5.0, lightest + 5.0));
        }
    }
}

// The page's ink within area lightened to a mid grey: text printed in grey.
void ToGreyInk(QImage& canvas, const CRect& area, int grey) {
    for (int y = area.top; y < area.bottom; y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = area.left; x < area.right; x++) {
            row[x] = static_cast<uchar>(grey + (255 - grey) * row[x] / 255);
        }
    }
}

} // namespace

TEST(LightPictures, APalePhotographIsFoundAShadeATintAndTextInGreyAreNot) {
    // A faded photograph whose mid tones cross ink's limit, one faded to a few
    // light greys, beside a shade of the paper, a box of text on a light tint
    // and a column printed in mid grey.
    const CRect photograph(150, 150, 1050, 850);
    const CRect faded(150, 2100, 1050, 2800);
    const CRect shade(1300, 150, 2300, 850);
    const CRect tinted(150, 1100, 1050, 1900);
    const CRect grey(1300, 1100, 2300, 1900);
    CRenderedTextPage page(2480, 3000);
    DrawTintedBox(page, tinted, 8);
    DrawProse(page, grey.left, grey.top, grey.Width(), 11, 14, 9);
    ToGreyInk(page.Canvas(), grey, 140);
    DrawPalePhotograph(page.Canvas(), photograph, 140, 235, 110);
    DrawPalePhotograph(page.Canvas(), faded, 180, 225, 30);
    ToPaper(page.Canvas());
    DrawShade(page.Canvas(), shade);
    const std::vector<CRect> found = FoundOnGreyPage(page.Canvas());

    ExpectFound(found,
                {
                        {"a pale photograph", photograph, true},
                        {"a photograph faded to light greys", faded, true},
                        {"a shade of the paper", shade, false},
                        {"a tinted box of text", tinted, false},
                        {"a column printed in grey", grey, false},
                },
                0.7);
}

namespace {

// A lamp's uneven light over the whole page: the paper and all on it darkened
// towards the bottom right corner, by darkening there (a fifth: white paper
// to a grey of 200), with the paper's grain.
void DrawLampLight(QImage& canvas, double darkening) {
    std::mt19937 generator(17);
    std::normal_distribution<double> grain(0, 4);
    for (int y = 0; y < canvas.height(); y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = 0; x < canvas.width(); x++) {
            const double light =
                    1 - darkening * (0.6 * x / canvas.width() + 0.4 * static_cast<double>(y) / canvas.height());
            row[x] = static_cast<uchar>(std::clamp(row[x] * light + grain(generator), 0.0, 255.0));
        }
    }
}

} // namespace

TEST(LightPictures, UnderALampsUnevenLightTheFadedPaperIsNoPictureAndThePicturesOnItAreStillFound) {
    // A short poem on a page lit from its top left, so that its paper fades
    // towards the bottom right (to a grey of 200 under a fade of a fifth);
    // alone, or with a pencil sketch and a pale photograph on the darker half.
    const CRect poem(300, 300, 1400, 1100);
    const CRect sketch(1300, 1500, 2200, 2200);
    const CRect photograph(200, 2400, 1100, 3100);
    const CRect corner(1400, 2400, 2480, 3300);
    const struct {
        const char* name;
        double darkening;
        bool pictures;
    } pages[] = {
            {"the poem alone, lit evenly", 0.0, false},      {"the poem alone, a fade of a fifth", 0.2, false},
            {"with pictures, lit evenly", 0.0, true},        {"with pictures, a fade of a tenth", 0.1, true},
            {"with pictures, a fade of a fifth", 0.2, true},
    };
    for (const auto& lamp : pages) {
        SCOPED_TRACE(lamp.name);
        CRenderedTextPage page(2480, 3300);
        DrawProse(page, poem.left, poem.top, poem.Width(), 11, 12, 21);
        if (lamp.pictures) {
            DrawSketch(page.Canvas(), sketch);
            DrawPalePhotograph(page.Canvas(), photograph, 140, 235, 110);
        }
        ToPaper(page.Canvas());
        DrawLampLight(page.Canvas(), lamp.darkening);
        const std::vector<CRect> found = FoundOnGreyPage(page.Canvas());

        ExpectFound(found,
                    {
                            {"a pencil sketch", sketch, lamp.pictures},
                            {"a pale photograph", photograph, lamp.pictures},
                            {"the poem", poem, false},
                            {"the darkest corner's bare paper", corner, false},
                    },
                    0.7);
    }
}

namespace {

// A night sky: a black field with the sensor's grain, faint smudges of
// galaxies, stars of a pixel or a few and bright ones in soft halos a letter
// wide, as white as the paper at their cores.
void DrawStarField(QImage& canvas, const CRect& area) {
    std::mt19937 generator(13);
    std::normal_distribution<double> grain(0, 3);
    for (int y = area.top; y < area.bottom; y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = area.left; x < area.right; x++) {
            row[x] = static_cast<uchar>(std::clamp(12 + grain(generator), 0.0, 255.0));
        }
    }
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> star(120, 230), smudge(35, 70);
    const auto somewhere = [&]() {
        return QPointF(area.left + unit(generator) * area.Width(), area.top + unit(generator) * area.Height());
    };
    for (int i = 0; i < 60; i++) {
        const int g = smudge(generator);
        painter.setBrush(QColor(g, g, g));
        const double side = 6 + 12 * unit(generator);
        painter.drawEllipse(somewhere(), side, side * (0.4 + 0.6 * unit(generator)));
    }
    for (int i = 0; i < 900; i++) {
        const int g = star(generator);
        painter.setBrush(QColor(g, g, g));
        const double side = 1 + 2 * unit(generator);
        painter.drawEllipse(somewhere(), side, side);
    }
    for (int i = 0; i < 260; i++) {
        const QPointF centre = somewhere();
        const double side = 4 + 8 * unit(generator);
        QRadialGradient halo(centre, side);
        halo.setColorAt(0, QColor(255, 255, 255));
        halo.setColorAt(0.3, QColor(220, 220, 220));
        halo.setColorAt(1, QColor(12, 12, 12, 0));
        painter.setBrush(halo);
        painter.drawEllipse(centre, side, side * (0.6 + 0.4 * unit(generator)));
    }
}

// The area's greys turned over: black text on paper becomes white text on black.
void Invert(QImage& canvas, const CRect& area) {
    for (int y = area.top; y < area.bottom; y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = area.left; x < area.right; x++) {
            row[x] = static_cast<uchar>(255 - row[x]);
        }
    }
}

} // namespace

TEST(LightPictures, ADarkPhotographIsFoundWhiteTextOnBlackAndTextOnAMidGreyTintAreNot) {
    // A photograph whose tones lie under the black-and-white cut, a night sky,
    // beside a black box of white text, a mid-grey tint behind text, a black
    // field with one white title and a plain column.
    const CRect photograph(150, 150, 1050, 850);
    const CRect sky(1300, 150, 2300, 850);
    const CRect inverted(150, 1100, 1050, 1900);
    const CRect tinted(1300, 1100, 2300, 1900);
    const CRect bar(150, 2100, 2300, 2300);
    const CRect column(150, 2450, 1050, 2950);
    const CRect dusk(150, 3050, 1050, 3550);
    const CRect fade(1300, 3050, 2300, 3550);
    CRenderedTextPage page(2480, 3600);
    DrawTintedBox(page, tinted, 10, 150);
    DrawProse(page, inverted.left + 40, inverted.top + 40, inverted.Width() - 80, 11, 14, 11);
    DrawProse(page, bar.left + 60, bar.top + 50, 900, 24, 1, 12);
    DrawProse(page, column.left, column.top, column.Width(), 11, 10, 13);
    ToPaper(page.Canvas());
    Invert(page.Canvas(), inverted);
    Invert(page.Canvas(), bar);
    DrawPalePhotograph(page.Canvas(), photograph, 15, 110, 80);
    DrawStarField(page.Canvas(), sky);
    // A dusk: broad soft tones, smooth between them.
    DrawPalePhotograph(page.Canvas(), dusk, 25, 95, 220);
    // A dark band fading from black to a mid grey.
    DrawShade(page.Canvas(), fade, 20, 110);
    const std::vector<CRect> found = FoundOnGreyPage(page.Canvas());

    ExpectFound(found,
                {
                        {"a dark photograph", photograph, true},
                        {"a night sky", sky, true},
                        {"white text on black", inverted, false},
                        {"text on a mid-grey tint", tinted, false},
                        {"a white title on a black bar", bar, false},
                        {"a column of text", column, false},
                        {"a dusk", dusk, true},
                        {"a dark fade", fade, false},
                },
                0.8);
}

TEST(LightPictures, AFlatLowLightPhotographIsFoundAGreyTintAFadeAndGreyTextAreNot) {
    // A photograph taken in low light, flat greys about the black-and-white
    // cut changing by a few levels from cell to cell, beside a box of text on
    // a tint of that grey, an empty box of it, a fade across it and a column
    // printed in it.
    const CRect photograph(150, 150, 1050, 850);
    const CRect tinted(1300, 150, 2300, 850);
    const CRect box(150, 1100, 1050, 1900);
    const CRect fade(1300, 1100, 2300, 1900);
    const CRect grey(150, 2100, 1050, 2800);
    CRenderedTextPage page(2480, 3000);
    DrawTintedBox(page, tinted, 14, 122);
    DrawProse(page, grey.left, grey.top, grey.Width(), 11, 14, 15);
    ToGreyInk(page.Canvas(), grey, 120);
    ToPaper(page.Canvas());
    DrawShade(page.Canvas(), box, 124, 126);
    DrawShade(page.Canvas(), fade, 100, 150);
    DrawPalePhotograph(page.Canvas(), photograph, 104, 132, 160);
    const std::vector<CRect> found = FoundOnGreyPage(page.Canvas());

    ExpectFound(found,
                {
                        {"a flat low-light photograph", photograph, true},
                        {"text on a tint about the cut", tinted, false},
                        {"an empty box of that grey", box, false},
                        {"a fade across the cut", fade, false},
                        {"a column printed in that grey", grey, false},
                },
                0.7);
}

namespace {

// A lit shape on a broad black ground, as a scan of an X-ray or a studio shot
// leaves it: a black field with the sensor's grain, a white oval ring on it, a
// mid grey inside the ring with two dark ovals and a lighter patch, blurred a
// little as a scan is.
void DrawShapeOnBlack(QImage& canvas, const CRect& area) {
    std::mt19937 generator(21);
    std::normal_distribution<double> grain(0, 2);
    for (int y = area.top; y < area.bottom; y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = area.left; x < area.right; x++) {
            row[x] = static_cast<uchar>(std::clamp(6 + grain(generator), 0.0, 255.0));
        }
    }
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF ring(area.left + area.Width() * 0.15, area.top + area.Height() * 0.08, area.Width() * 0.7,
                      area.Height() * 0.84);
    painter.setPen(QPen(QColor(240, 240, 240), 14));
    painter.setBrush(QColor(70, 70, 70));
    painter.drawEllipse(ring);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(110, 110, 110));
    painter.drawEllipse(QRectF(ring.left() + ring.width() * 0.35, ring.top() + ring.height() * 0.1, ring.width() * 0.3,
                               ring.height() * 0.25));
    painter.setBrush(QColor(15, 15, 15));
    painter.drawEllipse(QRectF(ring.left() + ring.width() * 0.15, ring.top() + ring.height() * 0.35,
                               ring.width() * 0.25, ring.height() * 0.45));
    painter.drawEllipse(QRectF(ring.left() + ring.width() * 0.6, ring.top() + ring.height() * 0.35, ring.width() * 0.22,
                               ring.height() * 0.4));
}

// The area's pixels each the mean of a 3x3 square round it: a scan's blur.
void Blur(QImage& canvas, const CRect& area) {
    const QImage source = canvas.copy();
    for (int y = std::max(1, area.top); y < std::min(canvas.height() - 1, area.bottom); y++) {
        uchar* row = canvas.scanLine(y);
        for (int x = std::max(1, area.left); x < std::min(canvas.width() - 1, area.right); x++) {
            int sum = 0;
            for (int dy = -1; dy <= 1; dy++) {
                const uchar* near = source.constScanLine(y + dy);
                sum += near[x - 1] + near[x] + near[x + 1];
            }
            row[x] = static_cast<uchar>(sum / 9);
        }
    }
}

// A black box framed inside its edge by a thin white rule: a dark panel of a
// page's design, one tone within its frame.
void DrawFramedBlackBox(QImage& canvas, const CRect& area) {
    QPainter painter(&canvas);
    painter.fillRect(QRect(area.left, area.top, area.Width(), area.Height()), QColor(8, 8, 8));
    painter.setPen(QPen(QColor(245, 245, 245), 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(area.left + 40, area.top + 40, area.Width() - 80, area.Height() - 80));
}

} // namespace

TEST(LightPictures, AShapeOnABroadBlackGroundIsFoundABlackBoxAndABlackBarAreNot) {
    // The lit shape's edges are a small share of a large photograph's cells,
    // its black ground most of them; a framed black box, a black bar with a
    // white title and white text on black beside it are no photographs.
    const CRect photograph(150, 150, 2300, 1150);
    const CRect box(150, 1350, 1050, 2150);
    const CRect inverted(1300, 1350, 2300, 2150);
    const CRect bar(150, 2350, 2300, 2550);
    CRenderedTextPage page(2480, 2800);
    DrawProse(page, inverted.left + 40, inverted.top + 40, inverted.Width() - 80, 11, 14, 17);
    DrawProse(page, bar.left + 60, bar.top + 50, 900, 24, 1, 18);
    ToPaper(page.Canvas());
    Invert(page.Canvas(), inverted);
    Invert(page.Canvas(), bar);
    DrawShapeOnBlack(page.Canvas(), photograph);
    DrawFramedBlackBox(page.Canvas(), box);
    Blur(page.Canvas(), CRect(0, 0, 2480, 2800));
    const std::vector<CRect> found = FoundOnGreyPage(page.Canvas());

    ExpectFound(found,
                {
                        {"a shape on a broad black ground", photograph, true},
                        {"a framed black box", box, false},
                        {"white text on black", inverted, false},
                        {"a white title on a black bar", bar, false},
                },
                0.8);
}

TEST(LightPictures, APhotographBleedingOffThePageIsFoundAShadeDownAWholeEdgeIsNot) {
    // Photographs in mid tones that run off the page: one off the top-right
    // corner, one off the bottom edge; a binding's band of the same tones,
    // fading to the paper, runs down the whole of the left edge, beside a
    // column of text.
    const CRect corner(1300, 0, 2480, 1000);
    const CRect foot(700, 2700, 1900, 3508);
    const CRect shade(0, 0, 240, 3508);
    const CRect column(300, 1200, 1200, 2500);
    CRenderedTextPage page(2480, 3508);
    DrawProse(page, column.left, column.top, column.Width(), 11, 12, 19);
    ToPaper(page.Canvas());
    DrawPalePhotograph(page.Canvas(), corner, 90, 150, 120);
    DrawPalePhotograph(page.Canvas(), foot, 90, 150, 120);
    DrawShade(page.Canvas(), shade, 90);
    const std::vector<CRect> found = FoundOnGreyPage(page.Canvas());

    ExpectFound(found,
                {
                        {"a photograph off the top-right corner", corner, true},
                        {"a photograph off the foot", foot, true},
                        {"a shade down the left edge", shade, false},
                        {"a column of text", column, false},
                },
                0.7);
}

// The cells' counts of a page read whole, one line of numbers a cell.
class CLightPicturesTestAccess {
public:
    static std::vector<std::vector<int>> Cells(const CLightPictures& light, const CRect& rect) {
        std::vector<std::vector<int>> cells;
        for (const CLightPictures::CCell& at : light.Measure(rect).cells) {
            cells.push_back({at.light, at.deep, at.coloured, at.mid, at.ink, at.dark, at.black, at.paper, at.sum});
        }
        return cells;
    }
};

TEST(LightPictures, AGreyPageAndItsNeutralColourCopyHaveTheSameCells) {
    // A grey image's cells are counted from how many of their pixels lie
    // below each cut, a colour image's pixel by pixel: a page in neutral greys
    // counts the same either way, cell by cell. Sketch, panels, bars, a pale
    // and a dark photograph, a tint, a shade, text in black and in grey, and a
    // paper darker than ink's limit (whose light and deep cuts meet ink's).
    CRenderedTextPage page(2480, 3600);
    DrawSketch(page.Canvas(), CRect(150, 150, 1050, 850));
    DrawWindow(page, CRect(1300, 150, 2300, 950));
    DrawTintedBox(page, CRect(150, 1100, 1050, 1900), 14);
    DrawProse(page, 1300, 1100, 1000, 11, 14, 15);
    ToGreyInk(page.Canvas(), CRect(1300, 1500, 2300, 1900), 140);
    DrawGreyBars(page, CRect(150, 2000, 1050, 2600), 128, 2);
    ToPaper(page.Canvas());
    DrawPalePhotograph(page.Canvas(), CRect(1300, 2000, 2300, 2600), 140, 235, 110);
    DrawPalePhotograph(page.Canvas(), CRect(150, 2750, 1050, 3450), 15, 110, 80);
    DrawShade(page.Canvas(), CRect(1300, 2750, 2300, 3450));
    QImage dim = page.Canvas().copy();
    for (int y = 0; y < dim.height(); y++) {
        uchar* row = dim.scanLine(y);
        for (int x = 0; x < dim.width(); x++) {
            row[x] = static_cast<uchar>(row[x] * 150 / 255);
        }
    }
    for (const QImage* canvas : {&page.Canvas(), &dim}) {
        // An odd rectangle: cells that do not start at the image's edge, a rest of the width unread.
        const CRect rect(7, 5, canvas->width() - 3, canvas->height() - 1);
        const CPtr<Image::IImageDocument> grey = GreyDocumentOf(*canvas);
        const CPtr<Image::IImageDocument> colour = ColourDocumentOf(*canvas);
        const auto greyCells =
                CLightPicturesTestAccess::Cells(CLightPictures(grey->GetColorImage(), canvas->width(), 300), rect);
        const auto colourCells =
                CLightPicturesTestAccess::Cells(CLightPictures(colour->GetColorImage(), canvas->width(), 300), rect);
        ASSERT_EQ(greyCells.size(), size_t((rect.Width() / 12) * (rect.Height() / 12)));
        EXPECT_EQ(greyCells, colourCells);
    }
}
