/*
 * Text and boxes are painted with Qt on a white grey-scale image, which Body() then turns row by
 * row into black runs. The constructor makes sure a GUI application exists before any text is
 * drawn. SampleTextLine supplies repeatable filler text without random numbers.
 */
#include "LineTests/RenderedTextPage.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace {

// Fonts need a GUI application; the tests run on the offscreen platform.
void EnsureApplication() {
    // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are
    // static. The application is created once per process and is not deleted here.
    static int argc = 1;
    static char name[] = "LALineTests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

} // namespace

CRenderedTextPage::CRenderedTextPage(int width, int height) : image(width, height, QImage::Format_Grayscale8) {
    EnsureApplication();
    image.fill(255);
}

namespace {

// The letters are filled as outlines: text drawn through the painter's glyph cache
// comes out a little differently on the first page of a process than on the later
// ones, and a page must look the same whenever it is drawn.
void DrawText(QImage& image, int x, int baseline, const QString& text, int points, Qt::GlobalColor color,
              const QString& family) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(family);
    // Multiplying before dividing keeps the precision: 10 points give 3000 / 72 = 41 pixels, while
    // 300 / 72 taken first would give 4 * 10 = 40.
    font.setPixelSize(points * CRenderedTextPage::Resolution / 72);
    QPainterPath outline;
    outline.addText(x, baseline, font, text);
    painter.fillPath(outline, color);
}

} // namespace

void CRenderedTextPage::Text(int x, int baseline, const QString& text, int points, const QString& family) {
    DrawText(image, x, baseline, text, points, Qt::black, family);
}

void CRenderedTextPage::WhiteText(int x, int baseline, const QString& text, int points) {
    DrawText(image, x, baseline, text, points, Qt::white, QStringLiteral("DejaVu Sans"));
}

void CRenderedTextPage::Box(int left, int top, int right, int bottom) {
    QPainter painter(&image);
    painter.fillRect(left, top, right - left, bottom - top, Qt::black);
}

OxObj::CPtr<CRLEImageBody> CRenderedTextPage::Body() const {
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(image.width(), image.height()));
    std::vector<RLELine::CRun> row;
    for (int y = 0; y < image.height(); y++) {
        row.clear();
        const uchar* pixels = image.constScanLine(y);
        for (int x = 0; x < image.width(); x++) {
            if (pixels[x] >= 128) {
                continue;
            }
            // A run's end is exclusive, so a black pixel at x continues the run that ends at x.
            // Black pixels at 3, 4, 5 and 9 give the runs 3 to 6 and 9 to 10.
            if (!row.empty() && row.back().end == x) {
                row.back().end++;
            } else {
                // Run ends are stored in 16 bits, which limits the page width to 32767 pixels.
                row.push_back(RLELine::CRun{static_cast<std::int16_t>(x), static_cast<std::int16_t>(x + 1)});
            }
        }
        // A row without black pixels still gets its terminator and is appended, so that row y of
        // the body stays row y of the image.
        row.push_back(RLELine::Terminator);
        body->AppendRow(row.data());
    }
    return body;
}

// The step of 7 shares no factor with the 18 words, so a word comes back only after 18 others have
// had their turn. Seed 1 with count 3 picks 5, 12 and 19 % 18 = 1, giving "of in analysis". The
// seed must not be negative enough to make the index negative, and a count of 0 gives an empty
// line.
QString SampleTextLine(int seed, int count) {
    static const char* const words[] = {"layout", "analysis", "finds", "the", "columns", "of", "a",   "page", "and",
                                        "its",    "blocks",   "text",  "in",  "lines",   "at", "300", "dpi",  "with"};
    QString text;
    for (int k = 0; k < count; k++) {
        text += QString::fromLatin1(words[(seed * 5 + k * 7) % 18]) + QStringLiteral(" ");
    }
    return text.trimmed();
}
