/*
 * Draws repeatable lines of words onto a rendered page and turns the finished drawing into a gray
 * page of the host. The drawing step records the rectangle and the text of each line as it goes,
 * so a test can later ask whether a block found by the analyzer holds the start of a given line.
 * Handing over copies the pixels, so drawing has to be finished first. On request through an
 * environment variable the same page and its text are also written to disk.
 */
#include "FrameTests/DrawnProsePages.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "HostTestSupport.h"

OxObj::CRect CDrawnText::Bounds() const {
    // Starts from the first line and not from an empty rectangle, so there has to be at least one
    // line.
    OxObj::CRect bounds = lines.front();
    for (const OxObj::CRect& line : lines) {
        bounds.Union(bounds, line);
    }
    return bounds;
}

CDrawnText DrawProse(CRenderedTextPage& page, int left, int top, int width, int points, int count, int seed,
                     bool white) {
    static const char* const words[] = {"river",   "survey", "water", "level", "rose",    "during", "spring",
                                        "the",     "team",   "found", "new",   "banks",   "along",  "valley",
                                        "station", "data",   "shows", "clear", "pattern", "of",     "flow",
                                        "and",     "wide",   "field", "notes", "mark",    "each",   "season"};
    const int wordCount = static_cast<int>(sizeof(words) / sizeof(words[0]));
    QFont font(QStringLiteral("DejaVu Sans"));
    // A point is 1/72 inch, so at 300 dots per inch a 12 point font is 12 * 300 / 72 = 50 pixels
    // high.
    font.setPixelSize(points * CRenderedTextPage::Resolution / 72);
    const QFontMetrics metrics(font);
    // One and a half times the font size, divided only once to keep the rounding small: 12 points
    // at 300 dpi give 10800 / 144 = 75 pixels from line to line.
    const int pitch = points * CRenderedTextPage::Resolution * 3 / (72 * 2);
    // Adding one keeps seed 0 from starting at state 0. Unsigned arithmetic wraps without
    // undefined behaviour, so a seed gives the same words on each run.
    std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(seed + 1);
    CDrawnText drawn;
    for (int i = 0; i < count; i++) {
        QString line;
        while (true) {
            state = state * 1103515245u + 12345u;
            // Takes the upper bits of the state because the low bits of such a generator repeat
            // after short periods. The first word of a line gets no space before it.
            const QString next = (line.isEmpty() ? QString() : line + ' ') + words[(state >> 16) % wordCount];
            // The word that no longer fits is dropped, not carried over: the state has already
            // moved on. If even the first word is too wide, the line stays empty.
            if (metrics.horizontalAdvance(next) > width) {
                break;
            }
            line = next;
        }
        // Adding the ascent makes top the upper edge of the first line's rectangle and not its
        // baseline.
        const int baseline = top + metrics.ascent() + i * pitch;
        if (white) {
            page.WhiteText(left, baseline, line, points);
        } else {
            page.Text(left, baseline, line, points);
        }
        // The rectangle spans the font's full ascent and descent, whatever letters the line has,
        // and ends where its text ends, at most width pixels from left.
        drawn.lines.push_back(OxObj::CRect(left, baseline - metrics.ascent(), left + metrics.horizontalAdvance(line),
                                           baseline + metrics.descent()));
        drawn.texts.push_back(line);
    }
    return drawn;
}

OxObj::CPtr<IAnalysisPage> HostPageOf(const CRenderedTextPage& drawn, const std::vector<const CDrawnText*>& parts,
                                      const char* name) {
    const QImage& image = drawn.Image();
    OxObj::CPtr<Image::IImageDocument> document;
    EngineHost::Testing::Services()->CreateGrayDocument(document, image.width(), image.height(), 300);
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    auto* rows = dynamic_cast<Image::IGrayImageWriter*>(writer.Get());
    for (int y = 0; y < image.height(); y++) {
        // Copied row by row because scan lines of a QImage may be padded beyond the width. One
        // byte is taken for each pixel, so the drawing has to be an 8-bit image.
        std::copy_n(image.constScanLine(y), image.width(), reinterpret_cast<uint8_t*>(rows->GetRow(y)));
        rows->CommitRow(y);
        rows->ReleaseRow(y);
    }
    // Lets go of the writer before the document is made into a page.
    writer = OxObj::CPtr<Image::IImageWriter>();
    if (const char* folder = std::getenv("CALVEX_DRAWN_PAGE_FOLDER")) {
        // The number runs on through the whole process and over all names, so pages of the same
        // name do not overwrite each other within one run.
        static int number = 0;
        const QString base = QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name) +
                             QStringLiteral("-%1").arg(++number);
        // Saved at the page's resolution, so that la-host and a scanned PDF made of it read 300 dpi.
        QImage saved = image;
        // Qt counts dots per metre, and an inch is 254 / 10000 of one: 300 * 10000 / 254 is 11811.
        saved.setDotsPerMeterX(CRenderedTextPage::Resolution * 10000 / 254);
        saved.setDotsPerMeterY(CRenderedTextPage::Resolution * 10000 / 254);
        saved.save(base + QStringLiteral(".png"));
        QFile file(base + QStringLiteral(".txt"));
        if (file.open(QIODevice::WriteOnly)) {
            for (const CDrawnText* part : parts) {
                for (const QString& text : part->texts) {
                    file.write((text + QLatin1Char('\n')).toUtf8());
                }
            }
        }
    }
    return EngineHost::CreatePage(document.Get());
}

bool HoldsLineStart(const CLayoutBlockFound& block, const OxObj::CRect& line) {
    const int x = line.left + std::min(20, line.Width() / 2);
    const int y = (line.top + line.bottom) / 2;
    return std::any_of(block.rects.begin(), block.rects.end(),
                       [&](const OxObj::CRect& rect) { return rect.PtInRect(OxObj::CPoint(x, y)); });
}
