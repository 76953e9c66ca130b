#include "PagePreparation.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "EngineHost/GreyCounts.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/ImageServices.h"
#include "Host/MarkedAreas.h"
#include "OxObj/Exception.h"
#include "OxObj/Object.h"
#include "ScannerStreaks.h"

namespace Engine {

namespace {

// Lines skewed by less than this stay within the analysis's blocks and read
// well; a page skewed further is straightened here (the analysis's own
// deskewed reading keeps long lines together only up to about a degree).
const double smallestStraightenedDegrees = 0.4;
// A page turned further than this is not a skewed scan but a picture or a
// drawing at an angle: it is left as it is (the skew search sweeps seven
// degrees either way).
const double largestStraightenedDegrees = 10;
// Leptonica's confidence (the ratio of the best projection score to the
// score at zero) below which the angle found is no better than chance.
const float leastConfidence = 3.0f;
// Grey levels darker than this are ink on the black-and-white form.
const int inkThreshold = 160;
// A text line that spans at least this share of the page's width shows the
// page's bend; shorter ones (headings, last lines) bend too little to tell.
const float longLineShare = 0.5f;
// Fewer long lines than this give no reliable bend: the page is left alone.
const int fewestBentLines = 5;
// A line whose middle stands off the straight line between its ends by more
// than this (in inches: 2 mm, about the height of a line of 11-point text)
// crosses into its neighbour's band, where the recogniser no longer reads it
// as one line; below it the lines read in place.
const double straightenedBendInches = 0.08;
// Lines measured at a quarter of the resolution that bend by less than this
// share of the bend worth straightening leave the page flat: on a bent page
// the coarse measure reads about as deep as the finer one, or finds too few
// long lines to say.
const double plainlyFlatShare = 0.5;
// The paper's brightness is measured in a grid of this many tiles across and
// down: fine enough to follow a shadow across a page, coarse enough that each
// tile holds paper between its lines.
const int lightTiles = 8;
// A tile's paper level: the grey below which this share of its pixels lie
// (the brightest pixels are paper; ink and pictures are darker).
const double paperShare = 0.95;
// A page whose paper in its darker tenth of tiles is more than this many grey
// levels below its paper in its brighter tenth is lit unevenly (a photograph
// under a lamp, a page in the shadow of its spine): a flatbed scan's paper
// varies by a few levels, a shadow by far more, and at this depth shadowed
// paper reaches the grey of ink under full light. A few dark tiles (a
// picture on the page) leave the tenths where they are.
const int unevenLightLevels = 48;
// A tile whose paper is this many levels below the page's brighter tenth is
// darker than the page's paper: the tiles of a shadow, or of a picture.
const int darkerPaperLevels = 16;
// A tile's pixels within this many levels below its paper level are its
// paper: a shadow's fading light moves a tile's paper by less.
const int paperBandLevels = 24;
// Paper with text on it, shaded or not, is mostly paper; a photograph's tones
// spread from its lights to its darks. A group of darker tiles with fewer
// than this share of their pixels on their paper has a picture's texture.
const double pictureNearPaperShare = 0.6;
// The letter-shape test of an upright page reads text at 150 dpi and more.
const int leastOrientationDpi = 150;
// How sure the letter-shape test must be that a page is upright before the
// analysis's own orientation check is left out: its confidence of up against
// down (Leptonica's measure: about 2 per line of prose), and how many times
// the up-down confidence must exceed the left-right one. A text page of a
// few lines already passes; a page it is unsure of goes to the full check.
const float leastUprightConfidence = 8.0f;
const float leastUprightRatio = 3.0f;
// The white kept round a page's ink for the letter-shape test, in pixels of
// the tested form, and the step its sides are cut in by: more white than the
// test's shapes reach, and a multiple of any reduction it makes, so that it
// measures the part as it measures the whole form (the same confidences, to
// the bit, on the test pages and on a column laid at any offset).
const int inkedPartMargin = 64;
const int inkedPartGrid = 32;
// The upright test reads first one of this many bands across the page's
// ink: a third of a dense page holds a dozen lines or more.
constexpr int uprightBands = 3;

struct CPixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using CPixPtr = std::unique_ptr<PIX, CPixDeleter>;
struct CNumaDeleter {
    void operator()(NUMA* numbers) const { numaDestroy(&numbers); }
};

// An all-zero Leptonica image whose memory is written before Leptonica sees
// it. pixCreate reads the last word of every row before it clears the rows,
// and a page image is larger than the size from which the allocator maps
// fresh memory for each block: each of its memory pages is first mapped to
// the system's shared page of zeros and then copied on the write, and with
// workers on several cores each copy interrupts every other core of the
// process to drop the old mapping. Memory written first is faulted in once,
// by its own thread. Freed by pixDestroy, as Leptonica's own.
CPixPtr WrittenPix(int width, int height, int depth) {
    CPixPtr pix(pixCreateHeader(width, height, depth));
    if (!pix) {
        return pix;
    }
    const size_t bytes = sizeof(l_uint32) * static_cast<size_t>(pixGetWpl(pix.get())) * static_cast<size_t>(height);
    auto* data = static_cast<l_uint32*>(std::malloc(bytes));
    if (data == nullptr) {
        return CPixPtr();
    }
    std::memset(data, 0, bytes);
    pixSetData(pix.get(), data);
    return pix;
}

// The host image as a Leptonica image: 8-bit grey or 32-bit colour.
CPixPtr PixOf(Image::IImage* image) {
    const int width = image->GetInfo()->GetWidth();
    const int height = image->GetInfo()->GetHeight();
    const bool grey = image->GetColorKind() == Image::CK_Gray;
    CPixPtr pix = WrittenPix(width, height, grey ? 8 : 32);
    if (!pix) {
        return pix;
    }
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    for (int y = 0; y < height; y++) {
        l_uint32* row = pixGetData(pix.get()) + static_cast<size_t>(y) * pixGetWpl(pix.get());
        if (grey) {
            const Image::CGrayColor* source = static_cast<Image::IGrayImageReader*>(reader.Get())->GetRow(y);
            for (int x = 0; x < width; x++) {
                SET_DATA_BYTE(row, x, source[x].Value);
            }
        } else {
            const Image::CRGBColor* source = static_cast<Image::IRGBImageReader*>(reader.Get())->GetRow(y);
            for (int x = 0; x < width; x++) {
                composeRGBPixel(source[x].Red, source[x].Green, source[x].Blue, row + x);
            }
        }
        reader->ReleaseRow(y);
    }
    return pix;
}

// The Leptonica image as a new host page document at the resolution.
OxObj::CPtr<Image::IImageDocument> DocumentOf(PIX* pix, int resolution) {
    auto services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> document;
    const int width = pixGetWidth(pix);
    const int height = pixGetHeight(pix);
    const bool grey = pixGetDepth(pix) == 8;
    if (grey) {
        services->CreateGrayDocument(document, width, height, resolution);
    } else {
        services->CreateRGBDocument(document, width, height, resolution);
    }
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    for (int y = 0; y < height; y++) {
        const l_uint32* row = pixGetData(pix) + static_cast<size_t>(y) * pixGetWpl(pix);
        if (grey) {
            auto* rows = static_cast<Image::IGrayImageWriter*>(writer.Get());
            Image::CGrayColor* target = rows->GetRow(y);
            for (int x = 0; x < width; x++) {
                target[x].Value = static_cast<BYTE>(GET_DATA_BYTE(row, x));
            }
            rows->CommitRow(y);
        } else {
            auto* rows = static_cast<Image::IRGBImageWriter*>(writer.Get());
            Image::CRGBColor* target = rows->GetRow(y);
            for (int x = 0; x < width; x++) {
                l_int32 red = 0, green = 0, blue = 0;
                extractRGBValues(row[x], &red, &green, &blue);
                target[x] = Image::CRGBColor{static_cast<BYTE>(blue), static_cast<BYTE>(green), static_cast<BYTE>(red)};
            }
            rows->CommitRow(y);
        }
        writer->ReleaseRow(y);
    }
    return document;
}

// The skew of a black-and-white image, when Leptonica is confident of it.
CPageSkew SkewOfBinary(PIX* binary) {
    l_float32 angle = 0;
    l_float32 confidence = 0;
    CPageSkew skew;
    if (pixFindSkew(binary, &angle, &confidence) == 0 && confidence >= leastConfidence) {
        skew.found = true;
        skew.degrees = angle;
    }
    return skew;
}

// Of eight grey pixels (the first in the lowest byte), the ones darker than
// the threshold as the bits of a byte, the first pixel's the highest: each
// byte's low seven bits are compared by one addition for all eight (no carry
// leaves a byte), its high bit apart, and the eight results gathered by one
// multiplication (each lands on its own bit of the top byte).
unsigned DarkBitsOfEight(std::uint64_t pixels, int threshold) {
    static_assert(std::endian::native == std::endian::little, "the first pixel read into the lowest byte");
    const std::uint64_t ones = 0x0101010101010101ULL;
    const std::uint64_t highs = 0x80 * ones;
    const auto lowThreshold = static_cast<std::uint64_t>(threshold & 0x7f);
    // The high bit of each byte set where its low seven bits reach the threshold's.
    const std::uint64_t lowReaches = ((pixels & ~highs) + (0x80 - lowThreshold) * ones) & highs;
    const std::uint64_t reaches = threshold >= 0x80 ? pixels & lowReaches : (pixels & highs) | lowReaches;
    const std::uint64_t dark = (~reaches & highs) >> 7;
    return static_cast<unsigned>((dark * 0x8040201008040201ULL) >> 56);
}

} // namespace

void DarkPixelWords(const unsigned char* grey, int width, int threshold, std::uint32_t* words) {
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        std::uint32_t word = 0;
        for (int part = 0; part < 4; part++) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, grey + x + 8 * part, sizeof eight);
            word = word << 8 | DarkBitsOfEight(eight, threshold);
        }
        words[x / 32] = word;
    }
    if (x < width) {
        std::uint32_t word = 0;
        for (int i = 0; x + i < width; i++) {
            word |= static_cast<std::uint32_t>(grey[x + i] < threshold) << (31 - i);
        }
        words[x / 32] = word;
    }
}

namespace {

// The black-and-white form of the host image: ink where its grey (a colour
// image's luminance) is darker than the ink threshold. A grey image is read
// straight from its rows, without a copy of the page.
CPixPtr BinaryOf(Image::IImage* image) {
    if (image->GetColorKind() != Image::CK_Gray) {
        CPixPtr colour = PixOf(image);
        CPixPtr grey(colour ? pixConvertRGBToLuminance(colour.get()) : nullptr);
        return CPixPtr(grey ? pixThresholdToBinary(grey.get(), inkThreshold) : nullptr);
    }
    const int width = image->GetInfo()->GetWidth();
    const int height = image->GetInfo()->GetHeight();
    CPixPtr binary(pixCreate(width, height, 1));
    if (!binary) {
        return binary;
    }
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    for (int y = 0; y < height; y++) {
        l_uint32* row = pixGetData(binary.get()) + static_cast<size_t>(y) * pixGetWpl(binary.get());
        const Image::CGrayColor* source = static_cast<Image::IGrayImageReader*>(reader.Get())->GetRow(y);
        static_assert(sizeof(Image::CGrayColor) == 1);
        DarkPixelWords(reinterpret_cast<const unsigned char*>(source), width, inkThreshold, row);
        reader->ReleaseRow(y);
    }
    return binary;
}

// The skew of the page's black-and-white form; lines that run down the page
// (a page lying a quarter turn) are measured on the form turned a quarter.
CPageSkew SkewOfPageBinary(PIX* binary) {
    if (binary == nullptr) {
        return CPageSkew();
    }
    CPageSkew skew = SkewOfBinary(binary);
    if (!skew.found) {
        CPixPtr turned(pixRotate90(binary, 1));
        if (turned) {
            skew = SkewOfBinary(turned.get());
        }
    }
    return skew;
}

// Whether the preparation may give the page another image of the same
// size: not a page with text of its own, nor one with areas the user marked
// (redactions, stamps) on the image as it is.
bool MayReplaceImage(IAnalysisPage* page) {
    IPageObjectSource* own = page->GetOwnObjects();
    if (own != nullptr && own->GetTextBlocks()->GetCount() > 0) {
        return false;
    }
    const std::vector<CMarkedArea>* marked = MarkedAreasOf(page->GetLayout());
    return marked == nullptr || marked->empty();
}

Image::IImage* ColorImageOf(Image::IImageDocument* document) {
    Image::IImage* image = document != nullptr ? document->GetColorImage() : nullptr;
    if (image == nullptr || (image->GetColorKind() != Image::CK_Gray && image->GetColorKind() != Image::CK_Color)) {
        return nullptr;
    }
    return image;
}

} // namespace

namespace {

// How far the middle of a text line stands off the chord between its ends:
// the quadratic fitted to the line's centres, a quarter of the square of
// its length times the quadratic's factor.
double SagittaOf(PTA* line) {
    l_float32 factor = 0, slope = 0, offset = 0;
    if (ptaGetCount(line) < 3 || ptaGetQuadraticLSF(line, &factor, &slope, &offset, nullptr) != 0) {
        return 0;
    }
    l_float32 first = 0, last = 0, y = 0;
    ptaGetPt(line, 0, &first, &y);
    ptaGetPt(line, ptaGetCount(line) - 1, &last, &y);
    const double half = (last - first) / 2.0;
    return std::fabs(factor) * half * half;
}

struct CPtaaDeleter {
    void operator()(PTAA* lines) const { ptaaDestroy(&lines); }
};

} // namespace

bool IsBentPage(double bendPixels, int resolution) { return bendPixels > straightenedBendInches * resolution; }

namespace {

// The median bend of the long text lines of a reduced black-and-white form,
// in the form's own pixels; negative for a form with too few long lines.
double MedianBendOf(PIX* binary) {
    if (binary == nullptr) {
        return -1;
    }
    // A page with few or short lines is an answer here (no bend), not a
    // warning for the user's terminal.
    setMsgSeverity(L_SEVERITY_NONE);
    std::unique_ptr<PTAA, CPtaaDeleter> found(dewarpGetTextlineCenters(binary, 0));
    std::unique_ptr<PTAA, CPtaaDeleter> lines(found ? dewarpRemoveShortLines(binary, found.get(), longLineShare, 0)
                                                    : nullptr);
    if (!lines || ptaaGetCount(lines.get()) < fewestBentLines) {
        return -1;
    }
    std::vector<double> sagittas;
    for (int i = 0; i < ptaaGetCount(lines.get()); i++) {
        PTA* line = ptaaGetPta(lines.get(), i, L_CLONE);
        sagittas.push_back(SagittaOf(line));
        ptaDestroy(&line);
    }
    std::nth_element(sagittas.begin(), sagittas.begin() + static_cast<long>(sagittas.size() / 2), sagittas.end());
    return sagittas[sagittas.size() / 2];
}

// How far the lines of the page's black-and-white form bend (FindLineBend),
// from its form at half the resolution: a quarter of the work, and a bend
// worth straightening is many pixels deep at either.
double BendOfHalf(PIX* half) { return std::max(MedianBendOf(half), 0.0) * 2; }

// Whether the lines of the page bend enough to be straightened (IsBentPage
// of the bend measured at half the resolution). The lines are first measured
// at a quarter of the resolution, a quarter of the work at half: a page
// whose many long lines there bend by less than plainlyFlatShare of the bend
// worth straightening is flat. At that scale neighbouring lines may run
// together and fewer lines are long; a page with too few, or bent further,
// is measured at half the resolution.
bool HasBentLines(PIX* half, int resolution) {
    if (half == nullptr) {
        return false;
    }
    CPixPtr quarter(pixReduceRankBinary2(half, 1, nullptr));
    const double coarse = quarter ? MedianBendOf(quarter.get()) : -1;
    // In the page's own pixels.
    const double coarseBend = coarse * 4;
    if (coarse >= 0 && !IsBentPage(coarseBend / plainlyFlatShare, resolution)) {
        return false;
    }
    return IsBentPage(BendOfHalf(half), resolution);
}

} // namespace

double FindLineBend(Image::IImageDocument* document) {
    Image::IImage* image = ColorImageOf(document);
    CPixPtr binary = image != nullptr ? BinaryOf(image) : CPixPtr();
    CPixPtr half(binary ? pixReduceRankBinary2(binary.get(), 1, nullptr) : nullptr);
    return BendOfHalf(half.get());
}

CPageSkew FindPageSkew(Image::IImageDocument* document) {
    Image::IImage* image = ColorImageOf(document);
    return image != nullptr ? SkewOfPageBinary(BinaryOf(image).get()) : CPageSkew();
}

namespace {

// A position on the source image in 65536ths of a pixel, and the step by
// which it moves from one pixel of a turned row to the next.
struct CSourcePoint {
    int64_t x = 0;
    int64_t y = 0;
};

// Eight 16-bit values as the vector unit takes them, and eight bytes.
using CWords = std::uint16_t __attribute__((vector_size(16)));
using CBytes = std::uint8_t __attribute__((vector_size(8)));
static_assert(sizeof(Image::CGrayColor) == 1);

CWords WordsAt(const Image::CGrayColor* pixels) {
    CBytes bytes;
    std::memcpy(&bytes, pixels, sizeof(bytes));
    return __builtin_convertvector(bytes, CWords);
}

// Writes count pixels of a turned row whose source columns follow each other from
// the first of upper and lower (the source rows above and below them): the
// first pixel's position lies across (in 65536ths) right of its column and
// down below the upper row, and each next one lag less across and fall more
// down, all within the pair of columns and of rows. Each pixel is the
// bilinear reading of its four source pixels in 256ths:
// (high * (256 - down) + low * down + 32768) >> 16, high and low the upper
// and lower rows' readings. Eight pixels are read at a time in 16-bit lanes:
// high and low (at most 255 * 256) fit, and the 32-bit sum is taken as its
// high and low bytes' parts, h * 256 + l: (h + 128 + (l >> 8)) >> 8 gives
// the same value with nothing past 16 bits.
void TurnSpan(const Image::CGrayColor* upper, const Image::CGrayColor* lower, int across, int lag, int down, int fall,
              int count, Image::CGrayColor* row) {
    int k = 0;
    if (count >= 8) {
        const CWords steps = {0, 1, 2, 3, 4, 5, 6, 7};
        // The positions' fractions wrap in 16 bits as they would in more: each lies within 0 to 65535.
        const CWords acrossSteps = steps * static_cast<std::uint16_t>(lag);
        const CWords downSteps = steps * static_cast<std::uint16_t>(fall);
        for (; k + 8 <= count; k += 8) {
            const CWords a = (static_cast<std::uint16_t>(across - k * lag) - acrossSteps) >> 8;
            const CWords d = (static_cast<std::uint16_t>(down + k * fall) + downSteps) >> 8;
            const CWords high = WordsAt(upper + k) * (256 - a) + WordsAt(upper + k + 1) * a;
            const CWords low = WordsAt(lower + k) * (256 - a) + WordsAt(lower + k + 1) * a;
            const CWords h = (high >> 8) * (256 - d) + (low >> 8) * d;
            const CWords l = (high & 255) * (256 - d) + (low & 255) * d;
            const CBytes turned = __builtin_convertvector((h + 128 + (l >> 8)) >> 8, CBytes);
            std::memcpy(row + k, &turned, sizeof(turned));
        }
    }
    for (; k < count; k++) {
        const int a = (across - k * lag) >> 8;
        const int d = (down + k * fall) >> 8;
        const int high = upper[k].Value * 256 + (upper[k + 1].Value - upper[k].Value) * a;
        const int low = lower[k].Value * 256 + (lower[k + 1].Value - lower[k].Value) * a;
        row[k].Value = static_cast<BYTE>((high * 256 + (low - high) * d + 32768) >> 16);
    }
}

// One row of the turned grey image: each pixel read between the four source
// pixels around where it came from (bilinear, in 256ths of a pixel), white
// where that lies off the source. The row is read in runs along which the
// source row above stays the same (a slightly turned row crosses the source
// rows every few dozen pixels), so that inside a run nothing is tested.
void TurnRow(const std::vector<const Image::CGrayColor*>& rows, int width, CSourcePoint from, CSourcePoint step,
             Image::CGrayColor* row) {
    const auto height = static_cast<int>(rows.size());
    const int64_t last = (static_cast<int64_t>(width) - 1) << 16; // the first position past the last pair
    int x = 0;
    while (x < width) {
        const auto left = static_cast<int>(from.x >> 16);
        const auto top = static_cast<int>(from.y >> 16);
        if (left < 0 || top < 0 || left >= width - 1 || top >= height - 1) {
            row[x++].Value = 255;
            from.x += step.x;
            from.y += step.y;
            continue;
        }
        // The pixels to come that stay between this source row and the next,
        // and left of the last source column.
        int64_t run = width - x;
        const int64_t within = from.y & 0xFFFF;
        if (step.y < 0) {
            run = std::min(run, within / -step.y + 1);
        } else if (step.y > 0) {
            run = std::min(run, (0xFFFF - within) / step.y + 1);
        }
        if (step.x > 0) {
            run = std::min(run, (last - 1 - from.x) / step.x + 1);
        }
        const Image::CGrayColor* upper = rows[static_cast<size_t>(top)];
        const Image::CGrayColor* lower = rows[static_cast<size_t>(top) + 1];
        // A step of at most one column whole: the source column moves on by
        // one a pixel until the position's fraction runs out (every few
        // thousand pixels on a page turned by a few degrees).
        const int64_t lag = 65536 - step.x;
        for (int64_t i = 0; i < run;) {
            int64_t span = 1;
            if (step.x > 0 && lag >= 0) {
                span = lag == 0 ? run - i : std::min(run - i, (from.x & 0xFFFF) / lag + 1);
            }
            TurnSpan(upper + (from.x >> 16), lower + (from.x >> 16), static_cast<int>(from.x & 0xFFFF),
                     static_cast<int>(lag), static_cast<int>(from.y & 0xFFFF), static_cast<int>(step.y),
                     static_cast<int>(span), row + x);
            i += span;
            x += static_cast<int>(span);
            from.x += span * step.x;
            from.y += span * step.y;
        }
    }
}

// Whether the grey rows hold black and white alone: a scan made in black
// and white, drawn into a grey page.
bool IsBlackAndWhite(const std::vector<const Image::CGrayColor*>& rows, int width) {
    return std::all_of(rows.begin(), rows.end(), [width](const Image::CGrayColor* row) {
        return std::all_of(row, row + width,
                           [](const Image::CGrayColor& pixel) { return pixel.Value == 0 || pixel.Value == 255; });
    });
}

// The grey row cut back to black and white at mid grey, in place.
void CutToBlackAndWhite(Image::CGrayColor* row, int width) {
    std::for_each(row, row + width, [](Image::CGrayColor& pixel) { pixel.Value = pixel.Value < 128 ? 0 : 255; });
}

// The grey image turned by degrees about its centre into a new grey page
// document of its size, white brought in (TurnRow): the same turn and much
// the same greys as Leptonica's area-map turn at a fraction of its work, and
// without a copy of the page either way: the source rows are read where they
// are and the new rows written in place. The source position moves by fixed
// steps along a row from the row's start (off by well under a 256th of a
// pixel across a page).
OxObj::CPtr<Image::IImageDocument> TurnedGrayDocument(Image::IImage* image, double degrees) {
    const int width = image->GetInfo()->GetWidth();
    const int height = image->GetInfo()->GetHeight();
    auto services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> document;
    services->CreateGrayDocument(document, width, height, image->GetInfo()->GetHorizontalResolution());
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    auto* source = static_cast<Image::IGrayImageReader*>(reader.Get());
    std::vector<const Image::CGrayColor*> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; y++) {
        rows[static_cast<size_t>(y)] = source->GetRow(y);
    }
    // A black-and-white scan stays black and white: the turn greys every
    // edge, which would give a thresholded or dithered photograph's fine
    // pattern of dots and a text line's edges tones the scan never had, and
    // the analysis then reads such a photograph as a shade and its darkest
    // parts as text.
    const bool blackAndWhite = IsBlackAndWhite(rows, width);
    const double radians = degrees * M_PI / 180;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const double centreX = width / 2;
    const double centreY = height / 2;
    const double one = 65536;
    const CSourcePoint step{std::llround(cosine * one), std::llround(-sine * one)};
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    auto* target = static_cast<Image::IGrayImageWriter*>(writer.Get());
    for (int y = 0; y < height; y++) {
        // Where the row's first pixel comes from.
        const CSourcePoint from{std::llround((centreX - centreX * cosine + (y - centreY) * sine) * one),
                                std::llround((centreY + (y - centreY) * cosine + centreX * sine) * one)};
        Image::CGrayColor* row = target->GetRow(y);
        TurnRow(rows, width, from, step, row);
        if (blackAndWhite) {
            CutToBlackAndWhite(row, width);
        }
        target->CommitRow(y);
        writer->ReleaseRow(y);
    }
    for (int y = 0; y < height; y++) {
        reader->ReleaseRow(y);
    }
    return document;
}

// The host image turned by degrees (counter-clockwise positive) as a new
// page document at the image's resolution; null when Leptonica cannot turn
// it. A colour image's copy for Leptonica goes once it is turned, before the
// document is made.
OxObj::CPtr<Image::IImageDocument> TurnedDocument(Image::IImage* image, double degrees) {
    if (image->GetColorKind() == Image::CK_Gray) {
        return TurnedGrayDocument(image, degrees);
    }
    CPixPtr pix = PixOf(image);
    if (!pix) {
        return OxObj::CPtr<Image::IImageDocument>();
    }
    const double radians = degrees * M_PI / 180;
    CPixPtr straight(pixRotate(pix.get(), static_cast<l_float32>(radians), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    pix.reset();
    return straight ? DocumentOf(straight.get(), image->GetInfo()->GetHorizontalResolution())
                    : OxObj::CPtr<Image::IImageDocument>();
}

} // namespace

namespace {

// Whether a row holds a pixel darker than the ink threshold; for colour, in
// any channel, so that light coloured marks count too.
bool RowHasInk(Image::IImageReader* reader, bool grey, int y, int width) {
    if (grey) {
        const Image::CGrayColor* row = static_cast<Image::IGrayImageReader*>(reader)->GetRow(y);
        return std::any_of(row, row + width, [](const Image::CGrayColor& pixel) { return pixel.Value < inkThreshold; });
    }
    const Image::CRGBColor* row = static_cast<Image::IRGBImageReader*>(reader)->GetRow(y);
    return std::any_of(row, row + width, [](const Image::CRGBColor& pixel) {
        return std::min({pixel.Red, pixel.Green, pixel.Blue}) < inkThreshold;
    });
}

} // namespace

bool PageHasInk(IAnalysisPage* page) {
    IPageObjectSource* own = page->GetOwnObjects();
    if (own != nullptr && own->GetTextBlocks()->GetCount() > 0) {
        return true;
    }
    Image::IImage* image = ColorImageOf(page->GetImageDocument());
    if (image == nullptr) {
        return true; // an image of another kind is left to the analysis
    }
    const int width = image->GetInfo()->GetWidth();
    const int height = image->GetInfo()->GetHeight();
    const bool grey = image->GetColorKind() == Image::CK_Gray;
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    for (int y = 0; y < height; y++) {
        const bool ink = RowHasInk(reader.Get(), grey, y, width);
        reader->ReleaseRow(y);
        if (ink) {
            return true;
        }
    }
    return false;
}

namespace {

bool HasOwnWords(IAnalysisPage* page) {
    IPageObjectSource* own = page->GetOwnObjects();
    return own != nullptr && own->GetTextBlocks()->GetCount() > 0;
}

// The black-and-white form of a page's grey or colour image, and that form
// at half the resolution, each made once for all the tests of the page's
// preparation and made again only after the page was given a new image
// (Replaced) or the form's pixels were changed (Changed).
class CPageBinary {
public:
    explicit CPageBinary(IAnalysisPage* page) : page(page) {}
    // Null for a page without a grey or colour image.
    PIX* Get() {
        if (!made) {
            Image::IImage* image = ColorImageOf(page->GetImageDocument());
            binary = image != nullptr ? BinaryOf(image) : CPixPtr();
            made = true;
        }
        return binary.get();
    }
    // The form reduced to half its resolution (a pixel is ink where any of its
    // four is); null where Get is.
    PIX* Half() {
        if (!halfMade) {
            PIX* full = Get();
            half.reset(full != nullptr ? pixReduceRankBinary2(full, 1, nullptr) : nullptr);
            halfMade = true;
        }
        return half.get();
    }
    void Replaced() {
        binary.reset();
        made = false;
        Changed();
    }
    void Changed() {
        half.reset();
        halfMade = false;
    }

private:
    IAnalysisPage* page;
    CPixPtr binary;
    bool made = false;
    CPixPtr half;
    bool halfMade = false;
};

double Straighten(IAnalysisPage* page, CPageBinary& binary) {
    Image::IImage* image = ColorImageOf(page->GetImageDocument());
    if (HasOwnWords(page) || image == nullptr) {
        return 0;
    }
    const CPageSkew skew = SkewOfPageBinary(binary.Get());
    const double size = std::fabs(skew.degrees);
    if (!skew.found || size < smallestStraightenedDegrees || size > largestStraightenedDegrees) {
        return 0;
    }
    OxObj::CPtr<Image::IImageDocument> document = TurnedDocument(image, skew.degrees);
    if (document.IsNull()) {
        return 0;
    }
    const OxObj::CSize before(image->GetInfo()->GetWidth(), image->GetInfo()->GetHeight());
    page->ReplaceImage(document->GetColorImage(), 0, 0);
    binary.Replaced();
    // What the user marked redacted stays covered on the straightened image.
    if (std::vector<CMarkedArea>* marked = MarkedAreasOf(page->GetLayout())) {
        CoverTurnedRedactions(*marked, before, 0, skew.degrees);
    }
    return skew.degrees;
}

bool EraseStreaks(IAnalysisPage* page, CPageBinary& binary) {
    Image::IImage* image = ColorImageOf(page->GetImageDocument());
    if (image == nullptr || !MayReplaceImage(page) || binary.Get() == nullptr) {
        return false;
    }
    const int resolution = image->GetInfo()->GetHorizontalResolution();
    const std::vector<CScannerStreak> streaks = FindScannerStreaks(binary.Get(), resolution);
    if (streaks.empty()) {
        return false;
    }
    CPixPtr pix = PixOf(image);
    if (!pix) {
        return false;
    }
    // The black-and-white form loses the same pixels, so it stays the form of the new image.
    EraseScannerStreaks(pix.get(), binary.Get(), streaks);
    binary.Changed();
    OxObj::CPtr<Image::IImageDocument> document = DocumentOf(pix.get(), resolution);
    page->ReplaceImage(document->GetColorImage(), 0, 0);
    return true;
}

// The box round the ink of a black-and-white form; false where it has none.
bool FindInkBox(PIX* binary, l_int32& x, l_int32& y, l_int32& w, l_int32& h) {
    BOX* found = nullptr;
    if (pixClipBoxToForeground(binary, nullptr, nullptr, &found) != 0 || found == nullptr) {
        return false;
    }
    boxGetGeometry(found, &x, &y, &w, &h);
    boxDestroy(&found);
    return true;
}

// The part of a black-and-white form that holds its ink, with white round it
// (inkedPartMargin pixels or more, or up to the form's edge); null where the
// ink reaches the form's edges, or there is none. The letter-shape test
// counts the shapes of the letters' strokes: the white margins add none, and
// take as long to test as ink.
CPixPtr InkedPart(PIX* binary) {
    l_int32 x = 0, y = 0, w = 0, h = 0;
    if (!FindInkBox(binary, x, y, w, h)) {
        return nullptr;
    }
    const int width = pixGetWidth(binary);
    const int height = pixGetHeight(binary);
    // Each side of the part is cut a whole number of grid steps in from the
    // form's side: the test also reads the form turned, where the right and
    // bottom sides lead.
    const auto cut = [](int white) { return std::max(0, white - inkedPartMargin) / inkedPartGrid * inkedPartGrid; };
    const int left = cut(x);
    const int top = cut(y);
    const int right = width - cut(width - (x + w));
    const int bottom = height - cut(height - (y + h));
    if (left == 0 && top == 0 && right == width && bottom == height) {
        return nullptr;
    }
    BOX* part = boxCreate(left, top, right - left, bottom - top);
    CPixPtr clipped(pixClipRectangle(binary, part, nullptr));
    boxDestroy(&part);
    return clipped;
}

// Of the three bands across the form's ink, each a third of its height
// (uprightBands), the one that holds the most lines of ink (runs of inked
// rows between white ones): a band of text rather than a picture's or a
// table's rule; the middle one where they hold as many. Null where the form
// has no ink.
CPixPtr BandOfMostLines(PIX* binary) {
    l_int32 x = 0, y = 0, w = 0, h = 0;
    if (!FindInkBox(binary, x, y, w, h) || h < uprightBands) {
        return nullptr;
    }
    std::unique_ptr<NUMA, CNumaDeleter> rows(pixCountPixelsByRow(binary, nullptr));
    if (!rows) {
        return nullptr;
    }
    const int height = h / uprightBands;
    std::array<int, uprightBands> lines{};
    for (int band = 0; band < uprightBands; band++) {
        bool inked = false;
        for (int row = y + band * height; row < y + (band + 1) * height; row++) {
            l_int32 count = 0;
            numaGetIValue(rows.get(), row, &count);
            lines[static_cast<size_t>(band)] += count > 0 && !inked ? 1 : 0;
            inked = count > 0;
        }
    }
    int chosen = uprightBands / 2;
    for (int band = 0; band < uprightBands; band++) {
        if (lines[static_cast<size_t>(band)] > lines[static_cast<size_t>(chosen)]) {
            chosen = band;
        }
    }
    BOX* box = boxCreate(x, y + chosen * height, w, height);
    CPixPtr clipped(pixClipRectangle(binary, box, nullptr));
    boxDestroy(&box);
    return clipped;
}

bool IsUpright(IAnalysisPage* page, CPageBinary& binary) {
    Image::IImage* image = ColorImageOf(page->GetImageDocument());
    if (HasOwnWords(page) || image == nullptr || binary.Get() == nullptr) {
        return false;
    }
    // The letter shapes are told apart at half a fine scan's resolution, a
    // quarter of the work.
    PIX* reduced = image->GetInfo()->GetHorizontalResolution() >= 2 * leastOrientationDpi ? binary.Half() : nullptr;
    PIX* tested = reduced != nullptr ? reduced : binary.Get();
    // A third of a page of text holds lines enough to tell, for a third of
    // the work: a page whose band of text plainly reads upright is upright.
    // Where the band does not say so (few lines there, a picture, a page
    // lying turned or upside down) the whole page is tested.
    const CPixPtr band = BandOfMostLines(tested);
    return (band && FormReadsUpright(band.get())) || FormReadsUpright(tested);
}

bool StraightenLines(IAnalysisPage* page, IDocumentAnalyzer* analyzer, CPageBinary& binary) {
    if (analyzer == nullptr || !MayReplaceImage(page)) {
        return false;
    }
    Image::IImageDocument* document = page->GetImageDocument();
    Image::IImage* image = ColorImageOf(document);
    if (image == nullptr || !HasBentLines(binary.Half(), image->GetInfo()->GetHorizontalResolution())) {
        return false;
    }
    OxObj::CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
    int flags = 0;
    OxObj::CPtr<Image::IImage> straight =
            analyzer->CreateStraightenedLinesImage(document, params.Get(), &flags, nullptr);
    // The analyzer hands the page's own image back when the words give no model of the lines.
    if (straight.IsNull() || straight.Get() == image) {
        return false;
    }
    page->ReplaceImage(straight.Get(), 0, 0);
    binary.Replaced();
    return true;
}

// The paper level of each tile of the page and the share of its pixels on that paper.
struct CPageLight {
    std::vector<int> paper;
    std::vector<double> nearPaper;
};

CPageLight LightOf(Image::IImage* image) {
    const int width = image->GetInfo()->GetWidth();
    const int height = image->GetInfo()->GetHeight();
    // Per tile, how many of its pixels have each grey level.
    std::vector<std::array<int, 256>> counts(lightTiles * lightTiles);
    for (auto& tile : counts) {
        tile.fill(0);
    }
    // The first column of each tile across (column x lies in tile
    // x * lightTiles / width), worked out once for all the rows: a row's
    // pixels are counted a tile's stretch at a time.
    std::vector<int> tileStart(lightTiles + 1, width);
    for (int x = width - 1; x >= 0; x--) {
        tileStart[static_cast<size_t>(x * lightTiles / width)] = x;
    }
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    // The counts of a row of tiles, moved into theirs when the row's last
    // pixel row is counted.
    std::vector<EngineHost::CGreyCounts> band(lightTiles);
    static_assert(sizeof(Image::CGrayColor) == 1);
    for (int y = 0; y < height; y++) {
        const auto* row =
                reinterpret_cast<const std::uint8_t*>(static_cast<Image::IGrayImageReader*>(reader.Get())->GetRow(y));
        for (int tile = 0; tile < lightTiles; tile++) {
            const int start = tileStart[static_cast<size_t>(tile)];
            band[static_cast<size_t>(tile)].Add(row + start, tileStart[static_cast<size_t>(tile) + 1] - start);
        }
        reader->ReleaseRow(y);
        const int tileRow = y * lightTiles / height;
        if (y + 1 == height || (y + 1) * lightTiles / height != tileRow) {
            for (int tile = 0; tile < lightTiles; tile++) {
                band[static_cast<size_t>(tile)].MoveTo(counts[static_cast<size_t>(tileRow * lightTiles + tile)].data());
            }
        }
    }
    CPageLight light;
    for (const auto& tile : counts) {
        int total = 0;
        for (int count : tile) {
            total += count;
        }
        int below = 0;
        int level = 0;
        while (level < 255 && below + tile[level] < total * paperShare) {
            below += tile[level++];
        }
        int near = 0;
        for (int grey = std::max(0, level - paperBandLevels); grey <= level; grey++) {
            near += tile[grey];
        }
        light.paper.push_back(level);
        light.nearPaper.push_back(total > 0 ? static_cast<double>(near) / total : 1);
    }
    return light;
}

// The tiles of the pictures on the page: each group of neighbouring tiles
// darker than the page's paper that stays inside the page, off its edge
// tiles, and has a picture's texture. A shadow or a lamp's fading light
// reaches the page's edge; a photograph printed on the page lies within its
// margins.
std::vector<bool> PictureTiles(const CPageLight& light, int brightPaper) {
    const int tiles = lightTiles * lightTiles;
    std::vector<bool> darker(tiles);
    for (int i = 0; i < tiles; i++) {
        darker[i] = light.paper[i] < brightPaper - darkerPaperLevels;
    }
    std::vector<bool> picture(tiles, false);
    std::vector<bool> seen(tiles, false);
    for (int first = 0; first < tiles; first++) {
        if (!darker[first] || seen[first]) {
            continue;
        }
        std::vector<int> group{first};
        seen[first] = true;
        bool onEdge = false;
        double nearPaper = 0;
        for (size_t next = 0; next < group.size(); next++) {
            const int x = group[next] % lightTiles;
            const int y = group[next] / lightTiles;
            onEdge = onEdge || x == 0 || y == 0 || x == lightTiles - 1 || y == lightTiles - 1;
            nearPaper += light.nearPaper[group[next]];
            const std::array<std::array<int, 2>, 4> steps{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
            for (const auto& [dx, dy] : steps) {
                const int nx = x + dx;
                const int ny = y + dy;
                const int neighbour = ny * lightTiles + nx;
                if (nx >= 0 && ny >= 0 && nx < lightTiles && ny < lightTiles && darker[neighbour] && !seen[neighbour]) {
                    seen[neighbour] = true;
                    group.push_back(neighbour);
                }
            }
        }
        if (!onEdge && nearPaper < pictureNearPaperShare * group.size()) {
            for (int member : group) {
                picture[member] = true;
            }
        }
    }
    return picture;
}

// The paper levels of the darker and of the brighter tenth of the tiles.
std::pair<int, int> PaperTenths(std::vector<int> paper) {
    std::sort(paper.begin(), paper.end());
    const size_t tenth = paper.size() / 10;
    return {paper[tenth], paper[paper.size() - 1 - tenth]};
}

} // namespace

bool IsUnevenlyLit(Image::IImageDocument* document) {
    Image::IImage* image = ColorImageOf(document);
    if (image == nullptr || image->GetColorKind() != Image::CK_Gray) {
        return false;
    }
    if (image->GetInfo()->GetWidth() < lightTiles || image->GetInfo()->GetHeight() < lightTiles) {
        return false;
    }
    const CPageLight light = LightOf(image);
    const int brightPaper = PaperTenths(light.paper).second;
    // The pictures' tiles tell nothing of the light on the paper.
    const std::vector<bool> picture = PictureTiles(light, brightPaper);
    std::vector<int> paper;
    for (size_t i = 0; i < light.paper.size(); i++) {
        if (!picture[i]) {
            paper.push_back(light.paper[i]);
        }
    }
    const auto [darker, brighter] = PaperTenths(paper);
    return brighter - darker > unevenLightLevels;
}

bool EvenOutShading(IAnalysisPage* page) {
    if (!MayReplaceImage(page) || !IsUnevenlyLit(page->GetImageDocument())) {
        return false;
    }
    Image::IImage* image = ColorImageOf(page->GetImageDocument());
    // Each pixel divided by the paper's brightness around it (Leptonica's
    // background normalisation: the background estimated in tiles, smoothed,
    // and mapped to white), so that paper is white and ink dark everywhere.
    CPixPtr pix = PixOf(image);
    CPixPtr even(pix ? pixBackgroundNormSimple(pix.get(), nullptr, nullptr) : nullptr);
    OxObj::CPtr<Image::IImageDocument> document =
            even ? DocumentOf(even.get(), image->GetInfo()->GetHorizontalResolution())
                 : OxObj::CPtr<Image::IImageDocument>();
    if (document.IsNull()) {
        return false;
    }
    page->ReplaceImage(document->GetColorImage(), 0, 0);
    return true;
}

double StraightenPage(IAnalysisPage* page) {
    CPageBinary binary(page);
    return Straighten(page, binary);
}

bool IsUprightText(IAnalysisPage* page) {
    CPageBinary binary(page);
    return IsUpright(page, binary);
}

bool StraightenBentLines(IAnalysisPage* page, IDocumentAnalyzer* analyzer) {
    CPageBinary binary(page);
    return StraightenLines(page, analyzer, binary);
}

CScanPreparation PrepareScan(IAnalysisPage* page, IDocumentAnalyzer* analyzer, bool testUpright) {
    CScanPreparation prepared;
    CPageBinary binary(page);
    // A streak from the scanner's glass runs straight along the scan as it
    // was made: it is found before the page is turned level.
    prepared.StreaksErased = EraseStreaks(page, binary);
    prepared.StraightenedDegrees = Straighten(page, binary);
    // A page photographed under uneven light is read with its shading evened out.
    prepared.Deshaded = EvenOutShading(page);
    if (prepared.Deshaded) {
        binary.Replaced();
    }
    prepared.LinesStraightened = StraightenLines(page, analyzer, binary);
    prepared.Upright = testUpright && IsUpright(page, binary);
    return prepared;
}

OxObj::CPtr<Image::IImageDocument> StraightenedDocument(Image::IImageDocument* document, double degrees) {
    Image::IImage* image = ColorImageOf(document);
    OxObj::CPtr<Image::IImageDocument> turned =
            image != nullptr ? TurnedDocument(image, degrees) : OxObj::CPtr<Image::IImageDocument>();
    if (turned.IsNull()) {
        OX_INTERNAL_ERROR(); // the page was straightened once: it can be again
    }
    return turned;
}

bool OrientationConfidenceOf(PIX* binary, COrientationConfidence& found) {
    const CPixPtr inked = InkedPart(binary);
    return pixOrientDetect(inked ? inked.get() : binary, &found.up, &found.left, 0, 0) == 0;
}

bool FormReadsUpright(PIX* binary) {
    const CPixPtr inked = InkedPart(binary);
    PIX* const read = inked ? inked.get() : binary;
    // The up-down measure comes first: no more than the least confidence
    // never reads upright, whatever the left-right one, whose reading of the
    // form turned a quarter (half the test's work) is then not made.
    l_float32 up = 0;
    if (pixOrientDetect(read, &up, nullptr, 0, 0) != 0 || !(up > leastUprightConfidence)) {
        return false;
    }
    l_float32 left = 0;
    l_int32 orientation = L_TEXT_ORIENT_UNKNOWN;
    return pixOrientDetect(read, nullptr, &left, 0, 0) == 0 &&
           makeOrientDecision(up, left, leastUprightConfidence, leastUprightRatio, &orientation, 0) == 0 &&
           orientation == L_TEXT_ORIENT_UP;
}

} // namespace Engine
