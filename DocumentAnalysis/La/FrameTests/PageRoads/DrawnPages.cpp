/*
 * Draws pages of repeatable prose, turns them into host pages and asks the layout analysis what it
 * found on them. Drawing keeps a rectangle and a string for each line; the strings serve only the
 * optional dump to a folder, while the rectangles are what the later checks look for among the
 * blocks. Those checks rest on one point probe near a line's start, which gives a line its block
 * index. Failed expectations here are non-fatal, so one run reports every line that went astray.
 */
#include "FrameTests/PageRoads/DrawnPages.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "HostTestSupport.h"
#include "RecognitionTestSupport.h"

using OxObj::CPtr;
using OxObj::CRect;

namespace {

constexpr int TextKind = 0;

} // namespace

// Grows from the first line's rectangle, so the part must hold at least one line.
CRect CDrawnText::Bounds() const {
    CRect bounds = lines.front();
    for (const CRect& line : lines) {
        bounds.Union(bounds, line);
    }
    return bounds;
}

// The division truncates to whole pixels: at 300 dpi, 10 points give 3000 / 72 = 41. Everything
// that measures or places prose has to use this same font, or widths and rectangles stop agreeing.
QFont ProseFont(int points) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(points * CRenderedTextPage::Resolution / 72);
    return font;
}

// One and a half times the font size, divided once at the end so that rounding is lost only once:
// 10 points at 300 dpi give 9000 / 144 = 62, where 41 * 3 / 2 would give 61.
int ProsePitch(int points) { return points * CRenderedTextPage::Resolution * 3 / (72 * 2); }

// The same arguments and font metrics give the same lines, since the words come from a small
// generator started from the seed alone. The word carried over from the last line is dropped.
std::vector<QString> ProseLines(int width, int points, int count, int seed) {
    static const char* const words[] = {"river",   "survey", "water", "level", "rose",    "during", "spring",
                                        "the",     "team",   "found", "new",   "banks",   "along",  "valley",
                                        "station", "data",   "shows", "clear", "pattern", "of",     "flow",
                                        "and",     "wide",   "field", "notes", "mark",    "each",   "season"};
    const int wordCount = static_cast<int>(sizeof(words) / sizeof(words[0]));
    const QFontMetrics metrics(ProseFont(points));
    std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(seed + 1);
    std::vector<QString> lines;
    // The word that did not fit on a line starts the next one, as in set
    // text: a line never ends short of a word that would have fitted.
    QString carried;
    for (int i = 0; i < count; i++) {
        QString line = carried;
        while (true) {
            // Unsigned arithmetic wraps by definition, which the generator relies on. The word is
            // picked from the upper half of the state because the low bits of such a generator
            // repeat after short periods.
            state = state * 1103515245u + 12345u;
            const QString word = QString::fromLatin1(words[(state >> 16) % wordCount]);
            const QString next = (line.isEmpty() ? QString() : line + ' ') + word;
            // An empty line takes its first word even if that word is wider than width; without
            // this the loop would give empty lines and never get past the word.
            if (!line.isEmpty() && metrics.horizontalAdvance(next) > width) {
                carried = word;
                break;
            }
            line = next;
        }
        lines.push_back(line);
    }
    return lines;
}

CDrawnText DrawProse(CRenderedTextPage& page, int left, int top, int width, int points, int count, int seed,
                     bool white) {
    const QFontMetrics metrics(ProseFont(points));
    CDrawnText drawn;
    for (const QString& line : ProseLines(width, points, count, seed)) {
        // The count of lines already stored is the index of this one, so the baseline must be
        // worked out before the push below. top is the top of the first line's ascent, not its
        // baseline.
        const int baseline = top + metrics.ascent() + static_cast<int>(drawn.lines.size()) * ProsePitch(points);
        if (white) {
            page.WhiteText(left, baseline, line, points);
        } else {
            page.Text(left, baseline, line, points);
        }
        drawn.lines.push_back(CRect(left, baseline - metrics.ascent(), left + metrics.horizontalAdvance(line),
                                    baseline + metrics.descent()));
        drawn.texts.push_back(line);
    }
    return drawn;
}

// The image must hold one byte per pixel, as its rows are copied unconverted. Only width bytes are
// taken from each, because QImage pads its scan lines to a multiple of four bytes.
CPtr<Image::IImageDocument> GreyDocumentOf(const QImage& image, int resolution) {
    CPtr<Image::IImageDocument> document;
    EngineHost::Testing::Services()->CreateGrayDocument(document, image.width(), image.height(), resolution);
    CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    // A borrowed view of the writer, which has to outlive the loop.
    auto* rows = dynamic_cast<Image::IGrayImageWriter*>(writer.Get());
    for (int y = 0; y < image.height(); y++) {
        std::copy_n(image.constScanLine(y), image.width(), reinterpret_cast<uint8_t*>(rows->GetRow(y)));
        rows->CommitRow(y);
        rows->ReleaseRow(y);
    }
    return document;
}

CPtr<Image::IImageDocument> ColourDocumentOf(const QImage& image) {
    // Gives every pixel the 32-bit layout that the QRgb cast below depends on, whatever the format
    // passed in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    CPtr<Image::IImageDocument> document;
    EngineHost::Testing::Services()->CreateRGBDocument(document, rgb.width(), rgb.height(), 300);
    CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    auto* rows = dynamic_cast<Image::IRGBImageWriter*>(writer.Get());
    for (int y = 0; y < rgb.height(); y++) {
        const auto* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        Image::CRGBColor* row = rows->GetRow(y);
        for (int x = 0; x < rgb.width(); x++) {
            // The colour's members are filled in the order blue, green, red.
            row[x] = Image::CRGBColor{static_cast<BYTE>(qBlue(source[x])), static_cast<BYTE>(qGreen(source[x])),
                                      static_cast<BYTE>(qRed(source[x]))};
        }
        rows->CommitRow(y);
        rows->ReleaseRow(y);
    }
    return document;
}

CPtr<IAnalysisPage> HostPageOfGray(const QImage& image, const std::vector<QString>& texts, const char* name) {
    const CPtr<Image::IImageDocument> document = GreyDocumentOf(image);
    if (const char* folder = std::getenv("CALVEX_DRAWN_PAGE_FOLDER")) {
        // One count for the whole process, shared by all names: pages "a" and then "b" are saved
        // as a-1 and b-2.
        static int number = 0;
        const QString path =
                QString::fromUtf8(folder) + QStringLiteral("/%1-%2").arg(QString::fromUtf8(name)).arg(++number);
        image.save(path + QStringLiteral(".png"));
        QFile file(path + QStringLiteral(".txt"));
        if (file.open(QIODevice::WriteOnly)) {
            for (const QString& text : texts) {
                file.write((text + QLatin1Char('\n')).toUtf8());
            }
        }
    }
    return EngineHost::CreatePage(document.Get());
}

CPtr<IAnalysisPage> HostPage(const CRenderedTextPage& drawn, const std::vector<const CDrawnText*>& parts,
                             const char* name) {
    std::vector<QString> texts;
    for (const CDrawnText* part : parts) {
        texts.insert(texts.end(), part->texts.begin(), part->texts.end());
    }
    return HostPageOfGray(drawn.Image(), texts, name);
}

bool Holds(const CLayoutBlockFound& block, const CRect& line) {
    const int x = line.left + std::min(20, line.Width() / 2);
    const int y = (line.top + line.bottom) / 2;
    for (const CRect& rect : block.rects) {
        if (rect.PtInRect(OxObj::CPoint(x, y))) {
            return true;
        }
    }
    return false;
}

std::vector<CLayoutBlockFound> AnalyseDrawnPage(IAnalysisPage* page) {
    return AnalyseLayoutBlocks(page, EnglishPageParams(0x18).Get());
}

// If several text blocks hold the line's start, the first in the list wins.
int BlockOf(const std::vector<CLayoutBlockFound>& blocks, const CRect& line) {
    for (size_t i = 0; i < blocks.size(); i++) {
        if (blocks[i].kind == TextKind && Holds(blocks[i], line)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Lines in no block are reported and left out of the range. If none is found the result is
// {blocks.size(), -1}, first above last. Equal indexes mean that one block holds every line found.
std::pair<int, int> BlocksOfPart(const std::vector<CLayoutBlockFound>& blocks, const CDrawnText& part,
                                 const char* name) {
    int first = static_cast<int>(blocks.size());
    int last = -1;
    for (const CRect& line : part.lines) {
        const int index = BlockOf(blocks, line);
        EXPECT_GE(index, 0) << name << ": the line at y " << line.top << " is in no text block";
        if (index >= 0) {
            first = std::min(first, index);
            last = std::max(last, index);
        }
    }
    return {first, last};
}

void ExpectApart(const std::vector<CLayoutBlockFound>& blocks, const CDrawnText& a, const CDrawnText& b,
                 const char* what) {
    for (const CRect& line : a.lines) {
        const int index = BlockOf(blocks, line);
        // Lines of a that no text block holds pass silently here; BlocksOfPart is the check that
        // reports them.
        if (index < 0) {
            continue;
        }
        for (const CRect& other : b.lines) {
            EXPECT_FALSE(Holds(blocks[index], other))
                    << what << ": block " << index << " joins lines at y " << line.top << " and " << other.top;
        }
    }
}

// The intersection equals rect only when the picture covers all of it, so two pictures with half
// each do not count.
bool HeldByAPicture(const std::vector<CLayoutBlockFound>& blocks, const CRect& rect) {
    return std::any_of(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
        CRect common;
        return block.kind == LBK_Picture && common.Intersect(block.rect, rect) && common == rect;
    });
}

// The share is asked of each picture block, so a stray scrap fails here as well as in the final
// count.
void ExpectOnePictureOver(const std::vector<CLayoutBlockFound>& blocks, const CRect& picture, double share) {
    int pictures = 0;
    for (const CLayoutBlockFound& block : blocks) {
        if (block.kind == LBK_Picture) {
            pictures++;
            EXPECT_GE(Overlap(block.rect, picture), share)
                    << "a picture over part of the picture at " << block.rect.left << ", " << block.rect.top;
        }
        if (block.kind == LBK_Text) {
            CRect inside;
            const bool meets = inside.Intersect(block.rect, picture);
            // Fails when more than half of the text block's own area is inside: of a block 100 by
            // 40, a part 50 wide passes (4000 against 4000) and one 51 wide fails (4080). The
            // leading doubles keep the products out of integer arithmetic.
            EXPECT_FALSE(meets &&
                         2.0 * inside.Width() * inside.Height() > 1.0 * block.rect.Width() * block.rect.Height())
                    << "a text block inside the picture at " << block.rect.left << ", " << block.rect.top;
        }
    }
    EXPECT_EQ(pictures, 1);
}
