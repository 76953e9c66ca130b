/*
 * Draws known text as a grey page, distorts it pixel by pixel into a host document, and measures
 * how well an image of such a page can be read back. The text lines are shared by the drawing and
 * the reading side, so the error rate compares the recogniser's output with exactly what was
 * printed. Skew is applied to the flat Qt picture first; bend, fade and colour follow while the
 * host rows are written. GreyRows turns a host image into plain numbers, which InkBands then
 * groups into text rows.
 */
#include "FrameTests/Images/CorrectedPageImages.h"

#include <cmath>
#include <QPainter>
#include <QTransform>

#include "LineTests/RenderedTextPage.h"
#include "RecognitionTestSupport.h"

namespace {

using OxObj::CPtr;

// At 300 dots per inch, 12 points are 50 pixels, so baselines 105 rows apart leave clear paper
// between the lines. The twelfth baseline is at 150 + 11 * 105 = 1305, inside the default height
// of 1500.
constexpr int Resolution = 300;
constexpr int TextPoints = 12;
constexpr int FirstBaseline = 150;
constexpr int LineStep = 105;
constexpr int TextLeft = 110;
// The ink of the colour pages: a dark blue.
constexpr int InkRed = 20;
constexpr int InkGreen = 30;
constexpr int InkBlue = 110;

// Collapses runs of white space to one space and drops them at both ends. A blank is only
// remembered when seen and is written before the next visible character, so " a \n b " becomes "a
// b": the leading blank meets an empty result, and the trailing one is never followed by a
// character.
std::string Normalized(const std::u16string& text) {
    std::string out;
    bool blank = false;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\n' || c == u'\t' || c == u'\r') {
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        // A UTF-16 unit outside ASCII becomes one question mark, so the result keeps one byte for
        // each unit. The page lines are plain ASCII, so such a unit in the read text still counts
        // as an error.
        out += static_cast<char>(c < 128 ? c : '?');
    }
    return out;
}

} // namespace

const std::vector<std::string>& CorrectedPageLines() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<std::string> lines = {
            "The harbour town woke early on market days,",  "when fishing boats came in with the morning tide",
            "and traders set their stalls along the quay.", "Children carried baskets of bread and apples",
            "while the old clock above the customs house",  "struck seven and the gulls circled the masts.",
            "By noon the square was full of merchants who", "argued about the price of salt, rope and wool,",
            "and the innkeeper counted his silver coins",   "behind the counter of the crowded tavern.",
            "In the evening the lamps were lit one by one", "and the music of a fiddle drifted over water.",
    };
    return lines;
}

CPtr<Image::IImageDocument> DrawCorrectedPage(const CPageDrawing& drawing) {
    CRenderedTextPage page(drawing.Width, drawing.Height);
    // The line index is not checked against the list, so drawing.Lines must not exceed the twelve
    // lines it holds.
    for (int i = 0; i < drawing.Lines; i++) {
        page.Text(TextLeft, FirstBaseline + i * LineStep, QString::fromStdString(CorrectedPageLines()[i]), TextPoints,
                  QStringLiteral("DejaVu Serif"));
    }
    QImage flat = page.Image();
    if (drawing.Skew != 0) {
        QImage turned(flat.size(), QImage::Format_Grayscale8);
        // Turning leaves the corners uncovered; filling with white first makes them read as paper.
        turned.fill(255);
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Qt applies the last transformation to a point first: the page centre moves to the
        // origin, the page is turned there, and then it is moved back. Without the two shifts it
        // would turn about its top left corner.
        painter.translate(drawing.Width / 2.0, drawing.Height / 2.0);
        painter.rotate(drawing.Skew);
        painter.translate(-drawing.Width / 2.0, -drawing.Height / 2.0);
        painter.drawImage(0, 0, flat);
        painter.end();
        flat = turned;
    }
    CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    CPtr<Image::IImageDocument> document;
    if (drawing.Colour) {
        services->CreateRGBDocument(document, drawing.Width, drawing.Height, Resolution);
    } else {
        services->CreateGrayDocument(document, drawing.Width, drawing.Height, Resolution);
    }
    CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    for (int y = 0; y < drawing.Height; y++) {
        BYTE* row =
                drawing.Colour
                        ? reinterpret_cast<BYTE*>(OxObj::CastObject<Image::IRGBImageWriter>(writer.Get())->GetRow(y))
                        : reinterpret_cast<BYTE*>(OxObj::CastObject<Image::IGrayImageWriter>(writer.Get())->GetRow(y));
        for (int x = 0; x < drawing.Width; x++) {
            // As on a photographed open book, the lines bend more and more towards the
            // spine at the right edge: the source row of a pixel lies below it.
            const double across = static_cast<double>(x) / drawing.Width;
            // With Bend 40 and a width of 1500, column 750 gives 40 * 0.125 = 5, so the pixel is
            // taken from five rows below and the print appears five rows higher. Column 0 is not
            // moved.
            const double lift = drawing.Bend * across * across * across;
            const int sy = y + static_cast<int>(std::lround(lift));
            // Source rows beyond the page count as white paper. The scan line is indexed by column
            // as single bytes, so flat must hold 8-bit grey.
            const int value = sy >= 0 && sy < drawing.Height ? flat.constScanLine(sy)[x] : 255;
            // Falls in a straight line across the page. With Fade 0.5, column 750 of 1500 gets
            // 0.75, so black print on a grey page is written as 255 - 191.25, rounded to 64.
            const double fade = 1.0 - (1.0 - drawing.Fade) * x / drawing.Width;
            const double ink = (255 - value) / 255.0 * fade;
            if (drawing.Colour) {
                // Blends from white to the ink colour: ink 0 gives 255 in the three channels, ink
                // 1 gives exactly 110, 30 and 20. The bytes of a pixel lie in the order blue,
                // green, red.
                row[3 * x] = static_cast<BYTE>(std::lround(255 - ink * (255 - InkBlue)));
                row[3 * x + 1] = static_cast<BYTE>(std::lround(255 - ink * (255 - InkGreen)));
                row[3 * x + 2] = static_cast<BYTE>(std::lround(255 - ink * (255 - InkRed)));
            } else {
                row[x] = static_cast<BYTE>(std::lround(255 - ink * 255));
            }
        }
        // A row is committed after its last pixel is written and before it is released, through
        // the same typed writer that handed it out.
        if (drawing.Colour) {
            OxObj::CastObject<Image::IRGBImageWriter>(writer.Get())->CommitRow(y);
        } else {
            OxObj::CastObject<Image::IGrayImageWriter>(writer.Get())->CommitRow(y);
        }
        writer->ReleaseRow(y);
    }
    return document;
}

std::vector<std::vector<int>> GreyRows(Image::IImage* image) {
    const int width = image->GetInfo()->GetWidth();
    const int height = image->GetInfo()->GetHeight();
    std::vector<std::vector<int>> rows(height, std::vector<int>(width));
    CPtr<Image::IImageReader> reader = image->GetReader();
    for (int y = 0; y < height; y++) {
        if (image->GetColorKind() == Image::CK_Color) {
            const Image::CRGBColor* row = OxObj::CastObject<Image::IRGBImageReader>(reader.Get())->GetRow(y);
            for (int x = 0; x < width; x++) {
                // The weights add up to 32768, which the shift by 15 divides out, so white stays
                // exactly 255. The full page ink of 20, 30, 110 comes to 36, well below the limit
                // of 128 in InkBands.
                rows[y][x] = (9798 * row[x].Red + 19235 * row[x].Green + 3735 * row[x].Blue) >> 15;
            }
        } else {
            const Image::CGrayColor* row = OxObj::CastObject<Image::IGrayImageReader>(reader.Get())->GetRow(y);
            for (int x = 0; x < width; x++) {
                rows[y][x] = row[x].Value;
            }
        }
        reader->ReleaseRow(y);
    }
    return rows;
}

// Scans downwards and opens a band at the first row with ink after a blank one. Ink in rows 3 to 5
// and in row 9 gives the bands 3 to 5 and 9 to 9. Bottom moves along with each inked row, so a
// band that reaches the last row needs no closing step.
std::vector<CInkBand> InkBands(const std::vector<std::vector<int>>& rows) {
    std::vector<CInkBand> bands;
    bool inside = false;
    for (int y = 0; y < static_cast<int>(rows.size()); y++) {
        int ink = 0;
        // The middle half of the width: the ends of a straightened row may keep the
        // blank of pixels the walk along the line did not reach.
        const size_t width = rows[y].size();
        // For a width of 8 this visits columns 2 to 5; the upper bound is excluded.
        for (size_t x = width / 4; x < 3 * width / 4; x++) {
            if (rows[y][x] < 128) {
                ink++;
            }
        }
        if (ink > 0 && !inside) {
            bands.push_back(CInkBand{y, y});
        }
        if (ink > 0) {
            bands.back().Bottom = y;
        }
        inside = ink > 0;
    }
    return bands;
}

double ReadingErrorRate(Image::IImage* image, int lineCount) {
    using namespace EngineHost::Testing;
    CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    // The recogniser reads grey rows.
    CPtr<Image::IImage> grey(image);
    // A grey image is used as it is; for a colour one the pointer is replaced by the converted
    // image.
    if (image->GetColorKind() == Image::CK_Color) {
        CPtr<Image::IImageTransformationServices> transformations =
                OxObj::CreateObject<Image::IImageTransformationServices>(u"Image.ImageTransformationServices");
        transformations->ConvertToGray(grey, image);
    }
    CPtr<Image::IImageDocument> document;
    services->CreateDocumentOfImage(document, grey.Get(), u"reading");
    CPtr<IRecognizerSession> session = OxObj::CreateObject<IRecognizerSession>(u"RecognizerSession");
    // The language must be installed before the block is made, because the block carries the
    // number that Install returns.
    const DWORD english = session->Install(ParamsOf({"English"}).Get());
    CPtr<CDocumentBlock> block(new CDocumentBlock(document.Get(), english));
    IRecognizerBlock* blocks[] = {block.Get()};
    session->Recognize(blocks, 1, nullptr, nullptr, nullptr);
    std::u16string expected;
    // lineCount must match the number of lines drawn, since a line expected but not printed counts
    // as reading errors.
    for (int i = 0; i < lineCount; i++) {
        expected += ToU16(CorrectedPageLines()[i]) + u"\n";
    }
    // Both texts go through the same normalisation, so a line break read as a space, or the other
    // way round, costs nothing.
    const std::string want = Normalized(expected);
    const std::string read = Normalized(TextOf(block->text.Get()));
    return CharacterErrorRate(ToU16(want), ToU16(read));
}
