#include "PageRenderDevice.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <poppler/GfxState.h>
#include <poppler/Stream.h>
#include <poppler/splash/Splash.h>
#include <poppler/splash/SplashBitmap.h>
#include <poppler/splash/SplashClip.h>
#include <poppler/splash/SplashPath.h>

#include "EngineHost/EngineHost.h"
#include "EngineHost/PageObjectsImpl.h"
#include "EngineHost/UnsetImages.h"
#include "Host/ImageServices.h"

namespace Engine {

namespace {

// Paint flags of a drawing.
const DWORD strokePaint = 0x1;
const DWORD fillPaint = 0x2;    // non-zero winding
const DWORD evenOddPaint = 0x4; // even-odd rule

// Path element types.
enum TPathElementType {
    PET_Move = 0,
    PET_Line = 1,
    PET_Curve = 2, // a cubic curve: two control points, then its end
    PET_Rectangle = 5,
    PET_Close = 6
};

// Images with more pixels than a page image may have keep their place but
// not their pixels: the engine does not decode them itself (the page image
// already shows them, drawn by the renderer at the page's size).
const long long maxImagePixels = EngineHost::MaxPagePixels;

// The most decoded bytes one stored byte can stand for: Flate expands a byte
// to at most 1032, run-length and JPEG far less. An image that claims more
// than that has no data behind it. JBIG2, CCITT fax and LZW codes can stand
// for longer runs (a blank fax row costs one bit): their images count only
// against the page's budget.
const long long maxExpansion = 1032;

// The value of a description that holds a colour.
const int colorValue = 10;
const int32_t noColor = -1;

int Round(double value) { return static_cast<int>(std::lround(value)); }

// 0x00BBGGRR, red in the low byte.
int32_t ColorRefOf(const GfxRGB& rgb) { return colToByte(rgb.r) | (colToByte(rgb.g) << 8) | (colToByte(rgb.b) << 16); }

struct CBounds {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;

    void Add(double x, double y) {
        if (empty) {
            left = right = x;
            top = bottom = y;
            empty = false;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    OxObj::CRect Rect(double margin = 0) const {
        return OxObj::CRect(Pixel(std::floor(left - margin)), Pixel(std::floor(top - margin)),
                            Pixel(std::ceil(right + margin)), Pixel(std::ceil(bottom + margin)));
    }
    // A whole device coordinate as an integer: one far beyond the page (a
    // damaged file's matrix or numbers) stops at a bound that keeps the
    // rectangle's width and height integers too; none at all is 0.
    static int Pixel(double value) {
        constexpr double bound = 1e9;
        return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -bound, bound));
    }
};

struct CDevicePoint {
    int x, y;
    bool operator==(const CDevicePoint&) const = default;
};

// A closed subpath of four axis-aligned sides (as "re" makes it).
bool IsRectangle(const GfxSubpath& subpath, const std::vector<CDevicePoint>& points) {
    const size_t n = points.size();
    if (!subpath.isClosed() || !(n == 4 || (n == 5 && points[4] == points[0]))) {
        return false;
    }
    for (size_t i = 0; i < n; i++) {
        if (subpath.getCurve(static_cast<int>(i))) {
            return false;
        }
    }
    const CDevicePoint& a = points[0];
    const CDevicePoint& b = points[1];
    const CDevicePoint& c = points[2];
    const CDevicePoint& d = points[3];
    return (a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y) ||
           (a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x);
}

void AddSubpath(const GfxSubpath& subpath, const std::vector<CDevicePoint>& points,
                std::vector<CPathElement>& elements) {
    if (points.empty()) {
        return;
    }
    if (IsRectangle(subpath, points)) {
        elements.push_back({PET_Rectangle, {points[0].x, points[0].y, points[2].x, points[2].y, 0, 0}});
        return;
    }
    elements.push_back({PET_Move, {points[0].x, points[0].y, 0, 0, 0, 0}});
    for (size_t i = 1; i < points.size();) {
        if (subpath.getCurve(static_cast<int>(i)) && i + 2 < points.size()) {
            elements.push_back(
                    {PET_Curve,
                     {points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x, points[i + 2].y}});
            i += 3;
        } else {
            elements.push_back({PET_Line, {points[i].x, points[i].y, 0, 0, 0, 0}});
            i++;
        }
    }
    if (subpath.isClosed()) {
        elements.push_back({PET_Close, {0, 0, 0, 0, 0, 0}});
    }
}

bool IsGreyColorSpace(GfxColorSpace* space) {
    const GfxColorSpaceMode mode = space->getMode();
    return mode == csDeviceGray || mode == csCalGray || (mode == csICCBased && space->getNComps() == 1);
}

// Whether an image's own pixels are collected: a page image's worth at most,
// through a colour map that can be read.
bool CollectsPixels(int width, int height, GfxImageColorMap* colors) {
    return colors && colors->isOk() && width > 0 && height > 0 &&
           static_cast<long long>(width) * height <= maxImagePixels;
}

// An image's stream data, decoded once: the collector reads its pixels and
// the renderer draws from it.
struct CDecodedImage {
    // Room for the image's claim, of which size bytes hold data: the rest is
    // never written (nor cleared), so the pages of memory behind it are not
    // taken.
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    size_t claimed = 0;
    char* Data() const { return bytes.get(); }
};

CDecodedImage DecodeImage(Stream* stream, int width, int height, GfxImageColorMap* colors) {
    CDecodedImage decoded;
    const size_t rowBytes = (static_cast<size_t>(width) * colors->getNumPixelComps() * colors->getBits() + 7) / 8;
    // The buffer holds the data the stream really holds, not its claim: room
    // for the claim is allocated but left untouched (and uncleared: every
    // byte read is written first), so memory is taken as the data comes, and
    // nothing is copied as it grows (a page scan is tens of megabytes).
    decoded.claimed = rowBytes * static_cast<size_t>(height);
    decoded.bytes.reset(new char[decoded.claimed]);
    const size_t chunk = 1 << 16;
    stream->reset();
    while (decoded.size < decoded.claimed) {
        const size_t wanted = std::min(decoded.claimed - decoded.size, chunk);
        const int got = stream->doGetChars(static_cast<int>(wanted),
                                           reinterpret_cast<unsigned char*>(decoded.Data() + decoded.size));
        if (got <= 0) {
            break; // a short stream: the rest is left to the renderer's own rule
        }
        decoded.size += static_cast<size_t>(got);
    }
    stream->close();
    return decoded;
}

// A row of width three-byte pixels written with their first and third bytes
// swapped: red, green, blue to blue, green, red, and back.
void SwapRedAndBlue(const unsigned char* from, unsigned char* to, int width) {
    for (int x = 0; x < width; x++) {
        to[3 * x] = from[3 * x + 2];
        to[3 * x + 1] = from[3 * x + 1];
        to[3 * x + 2] = from[3 * x];
    }
}

// One line of samples as the pixels of a grey (one byte each) or a colour
// (blue, green, red) row, through the colour map's line conversions; rgb
// holds three bytes a pixel. The line's samples may be changed.
void ConvertLine(GfxImageColorMap* colors, bool grey, unsigned char* line, unsigned char* row, int width,
                 std::vector<unsigned char>& rgb) {
    const int components = colors->getNumPixelComps();
    if (grey) {
        if (colors->getColorSpace()->useGetGrayLine()) {
            colors->getGrayLine(line, row, width);
        } else {
            for (int x = 0; x < width; x++) {
                GfxGray gray;
                colors->getGray(line + x * components, &gray);
                row[x] = colToByte(gray);
            }
        }
        return;
    }
    if (colors->useRGBLine()) {
        colors->getRGBLine(line, rgb.data(), width);
    } else {
        for (int x = 0; x < width; x++) {
            GfxRGB color;
            colors->getRGB(line + x * components, &color);
            rgb[3 * x] = colToByte(color.r);
            rgb[3 * x + 1] = colToByte(color.g);
            rgb[3 * x + 2] = colToByte(color.b);
        }
    }
    SwapRedAndBlue(rgb.data(), row, width);
}

// A colour row of width pixels (blue, green, red) written into a grey row: its first byte of each pixel.
void GreyRowOf(const unsigned char* colour, unsigned char* grey, int width) {
    for (int x = 0; x < width; x++) {
        grey[x] = colour[3 * static_cast<size_t>(x)];
    }
}

// A grey row of width pixels written into a colour row: each grey value three times.
void ColourRowOf(const unsigned char* grey, unsigned char* colour, int width) {
    for (int x = 0; x < width; x++) {
        std::memset(colour + 3 * static_cast<size_t>(x), grey[x], 3);
    }
}

// The first rows rows of a grey image as the rows of a new colour image of
// its size (every channel the grey value); the rest of its rows are not set.
OxObj::CPtr<Image::IImage> ColourImageOfGreyRows(Image::IImage* grey, int rows) {
    const int width = grey->GetInfo()->GetWidth();
    OxObj::CPtr<Image::IImage> colour = EngineHost::CreateUnsetImage(
            Image::CK_Color, width, grey->GetInfo()->GetHeight(), grey->GetInfo()->GetHorizontalResolution());
    OxObj::CPtr<Image::IImageReader> reader = grey->GetReader();
    OxObj::CPtr<Image::IImageWriter> writer = colour->GetWriter();
    auto* targetRows = static_cast<Image::IRGBImageWriter*>(writer.Get());
    for (int y = 0; y < rows; y++) {
        const auto* source =
                reinterpret_cast<const unsigned char*>(static_cast<Image::IGrayImageReader*>(reader.Get())->GetRow(y));
        ColourRowOf(source, reinterpret_cast<unsigned char*>(targetRows->GetRow(y)), width);
        targetRows->CommitRow(y);
        writer->ReleaseRow(y);
        reader->ReleaseRow(y);
    }
    return colour;
}

// Whether the pixels PixelsOf makes through the colour map are the image's
// samples themselves (grey) or with their first and third byte swapped
// (colour): eight-bit DeviceGray or DeviceRGB samples that the map gives back
// as they are (its decode is the default one). The renderer can then draw
// the image from its pixels, with the same colour map, as from its data.
bool PixelsKeepSamples(GfxImageColorMap* colors) {
    const GfxColorSpaceMode mode = colors->getColorSpace()->getMode();
    if (colors->getBits() != 8 || (mode != csDeviceGray && mode != csDeviceRGB)) {
        return false;
    }
    const bool grey = mode == csDeviceGray;
    const int components = grey ? 1 : 3;
    std::vector<unsigned char> line(256 * static_cast<size_t>(components));
    for (size_t i = 0; i < line.size(); i++) {
        line[i] = static_cast<unsigned char>(i / static_cast<size_t>(components));
    }
    std::vector<unsigned char> row(line.size());
    std::vector<unsigned char> rgb(256 * 3);
    ConvertLine(colors, grey, line.data(), row.data(), 256, rgb);
    for (size_t i = 0; i < row.size(); i++) {
        if (row[i] != i / static_cast<size_t>(components)) {
            return false;
        }
    }
    return true;
}

// The greys a grey colour map gives each sample of one component of at most
// eight bits (a black-and-white scan's two): worked out once for an image,
// so that its pixels are looked up one by one instead of each line going
// through the map. Empty for any other map.
std::vector<unsigned char> GreysOfSamples(GfxImageColorMap* colors) {
    const int bits = colors->getBits();
    if (colors->getNumPixelComps() != 1 || bits < 1 || bits > 8) {
        return {};
    }
    std::vector<unsigned char> samples(size_t{1} << bits);
    for (size_t i = 0; i < samples.size(); i++) {
        samples[i] = static_cast<unsigned char>(i);
    }
    std::vector<unsigned char> greys(samples.size());
    std::vector<unsigned char> rgb(3 * samples.size());
    ConvertLine(colors, true, samples.data(), greys.data(), static_cast<int>(samples.size()), rgb);
    // Samples above the bits' range never come from the stream.
    greys.resize(256, 255);
    return greys;
}

// The image's pixels, read one line at a time from its samples (the stream
// itself, or its data decoded): grey for a grey colour space, and for a
// colour one whose pixels are all grey (a scan in colour of a page of black
// print holds a third of the memory so); else colour. A colour image is
// read as grey as long as its rows are grey, and made colour at its first
// row that is not.
OxObj::CPtr<Image::IImage> PixelsOf(Stream* samples, int width, int height, GfxImageColorMap* colors, int resolution) {
    static_assert(sizeof(Image::CGrayColor) == 1 && sizeof(Image::CRGBColor) == 3);
    const bool greySpace = IsGreyColorSpace(colors->getColorSpace());
    // Samples the colour map gives back as they are (a scan's eight-bit grey
    // or colour) are taken as they are, without the map's lookups.
    const bool keepsSamples = PixelsKeepSamples(colors);
    const std::vector<unsigned char> greyOfSample =
            greySpace && !keepsSamples ? GreysOfSamples(colors) : std::vector<unsigned char>();
    bool grey = true;
    // Every row is written below, the rows a short stream lacks white.
    OxObj::CPtr<Image::IImage> image = EngineHost::CreateUnsetImage(Image::CK_Gray, width, height, resolution);
    OxObj::CPtr<Image::IImageWriter> writer = image->GetWriter();
    ImageStream pixels(samples, width, colors->getNumPixelComps(), colors->getBits());
    pixels.reset();
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * 3);
    // A row of a colour space's pixels before it is known to be grey.
    std::vector<unsigned char> colourRow(greySpace ? 0 : static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; y++) {
        unsigned char* line = pixels.getLine();
        // The row's pixels as blue, green, red, for a colour space.
        const unsigned char* colour = colourRow.data();
        if (!greySpace) {
            if (line && keepsSamples && grey && IsGreyRow(line, width)) {
                // A grey pixel's three samples are the same either way
                // round: a grey row is read where the stream decoded it,
                // without a copy turned to blue, green, red.
                colour = line;
            } else if (line && keepsSamples) {
                SwapRedAndBlue(line, colourRow.data(), width);
            } else if (line) {
                ConvertLine(colors, false, line, colourRow.data(), width, rgb);
            } else {
                std::fill(colourRow.begin(), colourRow.end(), 255); // a short stream: the rest is white
            }
            if (grey && colour != line && !IsGreyRow(colour, width)) {
                writer.Release();
                image = ColourImageOfGreyRows(image.Get(), y);
                writer = image->GetWriter();
                grey = false;
            }
        }
        if (grey) {
            auto* rows = static_cast<Image::IGrayImageWriter*>(writer.Get());
            auto* row = reinterpret_cast<unsigned char*>(rows->GetRow(y));
            if (!greySpace) {
                GreyRowOf(colour, row, width);
            } else if (line && keepsSamples) {
                std::memcpy(row, line, static_cast<size_t>(width));
            } else if (line && !greyOfSample.empty()) {
                for (int x = 0; x < width; x++) {
                    row[x] = greyOfSample[line[x]];
                }
            } else if (line) {
                ConvertLine(colors, true, line, row, width, rgb);
            } else {
                std::memset(row, 255, static_cast<size_t>(width)); // a short stream: the rest is white
            }
            rows->CommitRow(y);
        } else {
            auto* rows = static_cast<Image::IRGBImageWriter*>(writer.Get());
            std::memcpy(rows->GetRow(y), colourRow.data(), colourRow.size());
            rows->CommitRow(y);
        }
        writer->ReleaseRow(y);
    }
    pixels.close();
    return image;
}

// The samples of an image read back from its pixels, where they are the same
// (PixelsKeepSamples), components a pixel (1: grey, 3: colour): grey rows as
// they are, or each grey value three times for colour samples (a colour
// image whose pixels are all grey is held grey), colour rows from blue,
// green, red to red, green, blue.
class CPixelSamples : public Stream {
public:
    CPixelSamples(Image::IImage* pixels_, int components)
        : pixels(pixels_), width(pixels_->GetInfo()->GetWidth()), height(pixels_->GetInfo()->GetHeight()),
          grey(pixels_->GetColorKind() == Image::CK_Gray), rowBytes(static_cast<size_t>(width) * components),
          row(rowBytes) {}

    StreamKind getKind() const override { return strWeird; }
    void reset() override {
        reader = pixels->GetReader();
        next = 0;
        x = rowBytes; // the first row is read when asked for
    }
    void close() override { reader.Release(); }
    int getChar() override {
        unsigned char c = 0;
        return getChars(1, &c) == 1 ? c : EOF;
    }
    int lookChar() override { return Fill() ? row[x] : EOF; }
    int getUnfilteredChar() override { return getChar(); }
    void unfilteredReset() override { reset(); }
    Goffset getPos() override { return static_cast<Goffset>(next * rowBytes - (rowBytes - x)); }
    void setPos(Goffset, int) override {}
    bool isBinary(bool) const override { return true; }
    BaseStream* getBaseStream() override { return nullptr; }
    Stream* getUndecodedStream() override { return this; }
    Dict* getDict() override { return nullptr; }
    Object* getDictObject() override { return &dictionary; }

private:
    bool hasGetChars() override { return true; }
    int getChars(int count, unsigned char* buffer) override {
        int done = 0;
        while (done < count && Fill()) {
            const size_t n = std::min(static_cast<size_t>(count - done), rowBytes - x);
            std::memcpy(buffer + done, row.data() + x, n);
            x += n;
            done += static_cast<int>(n);
        }
        return done;
    }
    // Makes the next row current once the current one is read; false at the end.
    bool Fill() {
        if (x < rowBytes) {
            return true;
        }
        if (reader.IsNull() || next >= static_cast<size_t>(height)) {
            return false;
        }
        const int y = static_cast<int>(next);
        if (grey && rowBytes == static_cast<size_t>(width)) {
            std::memcpy(row.data(), static_cast<Image::IGrayImageReader*>(reader.Get())->GetRow(y), rowBytes);
        } else if (grey) {
            const auto* source = reinterpret_cast<const unsigned char*>(
                    static_cast<Image::IGrayImageReader*>(reader.Get())->GetRow(y));
            ColourRowOf(source, row.data(), width);
        } else {
            const auto* source = reinterpret_cast<const unsigned char*>(
                    static_cast<Image::IRGBImageReader*>(reader.Get())->GetRow(y));
            SwapRedAndBlue(source, row.data(), width);
        }
        reader->ReleaseRow(y);
        next++;
        x = 0;
        return true;
    }

    Image::IImage* pixels;
    int width, height;
    bool grey;
    size_t rowBytes;
    std::vector<unsigned char> row; // the current row's samples
    OxObj::CPtr<Image::IImageReader> reader;
    size_t next = 0; // the row read next
    size_t x = 0;    // bytes of the current row read
    Object dictionary;
};

bool HasUnboundedFilter(Stream* stream) {
    for (Stream* filter = stream; filter; filter = filter->getNextStream()) {
        const StreamKind kind = filter->getKind();
        if (kind == strJBIG2 || kind == strCCITTFax || kind == strLZW) {
            return true;
        }
        if (filter->getBaseStream() == filter) {
            break;
        }
    }
    return false;
}

// The bytes of stored data behind a stream; 0 when unknown (an inline
// image's data ends where its end mark is found).
long long BackingBytesOf(Stream* stream) {
    BaseStream* base = stream->getBaseStream();
    return base ? static_cast<long long>(base->getLength()) : 0;
}

SplashColor whitePaper = {255, 255, 255};

// Whether the image's unit square under the matrix lies on the page's
// pixels one to one: its sides along the page's edges (a quarter turn swaps
// them), each as long as the image has pixels that way within a pixel, and
// its edges within a pixel of the page's.
bool CoversPageOneToOne(const double* m, int width, int height, int pageWidth, int pageHeight) {
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1; };
    const bool upright = std::abs(m[1]) <= 0.5 && std::abs(m[2]) <= 0.5 && near(std::abs(m[0]), width) &&
                         near(std::abs(m[3]), height);
    const bool turned = std::abs(m[0]) <= 0.5 && std::abs(m[3]) <= 0.5 && near(std::abs(m[1]), width) &&
                        near(std::abs(m[2]), height);
    if (!upright && !turned) {
        return false;
    }
    CBounds bounds;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
        bounds.Add(m[0] * u + m[2] * v + m[4], m[1] * u + m[3] * v + m[5]);
    }
    return near(bounds.left, 0) && near(bounds.top, 0) && near(bounds.right, pageWidth) &&
           near(bounds.bottom, pageHeight);
}

// Whether the image's unit square under the matrix covers the page upright
// at any scale: its top left corner (row 0 begins at v = 1) on the page's
// top left and its bottom right on the page's, each within a pixel, its
// sides along the page's edges.
bool CoversPageUpright(const double* m, int pageWidth, int pageHeight) {
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1; };
    return std::abs(m[1]) <= 0.5 && std::abs(m[2]) <= 0.5 && near(m[2] + m[4], 0) && near(m[3] + m[5], 0) &&
           near(m[0] + m[4], pageWidth) && near(m[1] + m[5], pageHeight);
}

// Whether the clip is a plain rectangle that holds the whole page.
bool ClipHoldsPage(SplashClip& clip, int pageWidth, int pageHeight) {
    return clip.getNumPaths() == 0 && clip.getXMin() <= 0.5 && clip.getYMin() <= 0.5 &&
           clip.getXMax() >= pageWidth - 0.5 && clip.getYMax() >= pageHeight - 0.5;
}

// The clock is read once in this many painting operations: reading it costs
// more than a small fill.
const long long operationsPerClockReading = 256;

// IsGreyRow compares the pixels of a row eight at a time: three 64-bit words
// of blue, green, red bytes. In each word, the bytes that are compared with
// the byte after them (the blue and the green of a pixel; the red begins the
// next pixel), for the words' places in the eight pixels.
const int greyWordPixels = 8;
const std::uint64_t pixelPairBytes[3] = {0xFFFF00FFFF00FFFFull, 0xFF00FFFF00FFFF00ull, 0x00FFFF00FFFF00FFull};

// What a collected object costs beyond its own size: its allocation, its
// place in the collection and its reference count.
const long long collectedOverhead = 64;

} // namespace

bool IsGreyRow(const unsigned char* row, int width) {
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight pixels at a time, as three words: each byte is compared with
        // the one after it, where both belong to one pixel (blue with green,
        // green with red), a word operation for many byte comparisons.
        for (; x + greyWordPixels <= width; x += greyWordPixels) {
            std::uint64_t words[3];
            std::memcpy(words, row + 3 * static_cast<size_t>(x), sizeof(words));
            const std::uint64_t next[3] = {(words[0] >> 8) | (words[1] << 56), (words[1] >> 8) | (words[2] << 56),
                                           words[2] >> 8};
            std::uint64_t difference = 0;
            for (int w = 0; w < 3; w++) {
                difference |= (words[w] ^ next[w]) & pixelPairBytes[w];
            }
            if (difference != 0) {
                return false;
            }
        }
    }
    for (; x < width; x++) {
        if (row[3 * x] != row[3 * x + 1] || row[3 * x] != row[3 * x + 2]) {
            return false;
        }
    }
    return true;
}

// The pass over a page, shared by the scan and the render.

void CPagePass::BeginPass(int resolution_, const CRenderLimits& limits_,
                          std::chrono::steady_clock::time_point deadline_, IObjectCollection* rasters_,
                          IObjectCollection* shadings_, IObjectCollection* drawings_) {
    resolution = resolution_;
    limits = limits_;
    deadline = deadline_;
    rasters = rasters_;
    shadings = shadings_;
    drawings = drawings_;
    imagePixels = 0;
    operations = 0;
    collectedBytes = 0;
    failure = RF_None;
    inAnnotations = false;
    ended = false;
    pageRaster = CPageRaster();
    pageRasterDraw = -1;
    imageDraws = 0;
    drawnOver = false;
    pageImage = CSourceImage();
    transparency = false;
}

void CPagePass::EndPage() {
    pageRaster = CPageRaster();
    rasters = shadings = drawings = nullptr;
}

bool CPagePass::ShouldStop() {
    if (failure == RF_None && limits.timeLimit.count() > 0 && std::chrono::steady_clock::now() > deadline) {
        failure = RF_TimeLimit;
    }
    return Stopped();
}

bool CPagePass::Admit() {
    if (Stopped()) {
        return false;
    }
    if (++operations > limits.operationsPerPage) {
        failure = RF_TooManyOperations;
        return false;
    }
    if (operations % operationsPerClockReading == 0) {
        return !ShouldStop();
    }
    return true;
}

bool CPagePass::AdmitCollected(long long bytes) {
    collectedBytes += bytes + collectedOverhead;
    if (collectedBytes > limits.collectedBytesPerPage) {
        failure = RF_DrawingTooLarge;
        return false;
    }
    return true;
}

bool CPagePass::AdmitImage(Stream* stream, int width, int height, int componentBits) {
    if (!Admit()) {
        return false;
    }
    const long long pixels = static_cast<long long>(std::max(width, 0)) * std::max(height, 0);
    const long long claimedBytes =
            (static_cast<long long>(std::max(width, 0)) * componentBits + 7) / 8 * std::max(height, 0);
    // An image whose stored size is unknown counts only against the budget.
    const long long backing = BackingBytesOf(stream);
    const bool claimBeyondData = backing > 0 && !HasUnboundedFilter(stream) && claimedBytes > backing * maxExpansion;
    // A black-and-white scan at a high resolution (a 2400 dpi letter page
    // has over 500 million pixels) costs an eighth of a grey one per pixel to
    // decode and draw: its pixels count a quarter.
    imagePixels += componentBits == 1 ? (pixels + bitonalPixelsPerCharge - 1) / bitonalPixelsPerCharge : pixels;
    if (claimBeyondData || imagePixels > limits.imagePixelsPerPage) {
        failure = RF_ImageTooLarge;
        return false;
    }
    return true;
}

const CPageRaster* CPagePass::PageRaster() const {
    return pageRaster.image.IsNull() || drawnOver || transparency ? nullptr : &pageRaster;
}

bool CPagePass::CouldBePageRaster(GfxState* state, int width, int height, int pageWidth, int pageHeight,
                                  SplashClip& clip) const {
    const bool opaque = state->getFillOpacity() >= 1 && state->getBlendMode() == gfxBlendNormal;
    return !inAnnotations && !transparency && opaque && pageWidth > 0 && pageHeight > 0 &&
           CoversPageOneToOne(state->getCTM(), width, height, pageWidth, pageHeight) &&
           ClipHoldsPage(clip, pageWidth, pageHeight);
}

void CPagePass::TakePageRaster(GfxState* state, Object* ref, int width, int height,
                               const OxObj::CPtr<Image::IImage>& image) {
    const double* matrix = state->getCTM();
    // It hides everything drawn before it.
    pageRaster.image = image;
    pageRaster.source = CSourceImage();
    if (ref != nullptr && ref->isRef()) {
        pageRaster.source.number = ref->getRef().num;
        pageRaster.source.generation = ref->getRef().gen;
    }
    pageRaster.width = width;
    pageRaster.height = height;
    std::copy(matrix, matrix + 6, pageRaster.matrix);
    pageRasterDraw = imageDraws - 1;
    drawnOver = false;
}

void CPagePass::NotePageImage(GfxState* state, Object* ref, bool keyed, int pageWidth, int pageHeight,
                              SplashClip& clip) {
    pageImage = CSourceImage();
    const bool opaque = state->getFillOpacity() >= 1 && state->getBlendMode() == gfxBlendNormal;
    if (keyed || ref == nullptr || !ref->isRef() || inAnnotations || transparency || !opaque || Stopped() ||
        !CoversPageUpright(state->getCTM(), pageWidth, pageHeight) || !ClipHoldsPage(clip, pageWidth, pageHeight)) {
        return;
    }
    pageImage.number = ref->getRef().num;
    pageImage.generation = ref->getRef().gen;
}

// The scan.

CPageScanDevice::CPageScanDevice()
    : CPagePass(true), clipBitmap(new SplashBitmap(1, 1, 1, splashModeBGR8, false, true)) {}

CPageScanDevice::~CPageScanDevice() = default;

void CPageScanDevice::BeginPage(int resolution_, const CRenderLimits& limits_, IObjectCollection* rasters_,
                                IObjectCollection* shadings_, IObjectCollection* drawings_) {
    const auto now = std::chrono::steady_clock::now();
    BeginPass(resolution_, limits_, limits_.timeLimit.count() > 0 ? now + limits_.timeLimit : now, rasters_, shadings_,
              drawings_);
    pageWidth = pageHeight = 0;
    clipper.reset();
}

bool CPageScanDevice::useShadedFills(int type) {
    // As the renderer answers: it paints types 1-5 itself.
    return type >= 1 && type <= 5;
}

// As the renderer answers while no soft mask is set and no group is open (a
// scan ends at either).
bool CPageScanDevice::checkTransparencyGroup(GfxState* state, bool knockout) {
    return state->getFillOpacity() != 1 || state->getStrokeOpacity() != 1 || state->getAlphaIsShape() ||
           state->getBlendMode() != gfxBlendNormal || knockout;
}

// The page's size and first clip as the renderer's bitmap would give them.
void CPageScanDevice::startPage(int, GfxState* state, XRef*) {
    pageWidth = state ? std::max(1, static_cast<int>(state->getPageWidth() + 0.5)) : 1;
    pageHeight = state ? std::max(1, static_cast<int>(state->getPageHeight() + 0.5)) : 1;
    clipper = std::make_unique<Splash>(clipBitmap.get(), false);
    clipper->clipResetToRect(0, 0, pageWidth, pageHeight);
    clipper->setFlatness(1);
    clipper->setStrokeAdjust(true);
}

void CPageScanDevice::saveState(GfxState*) {
    if (clipper) {
        clipper->saveState();
    }
}

void CPageScanDevice::restoreState(GfxState*) {
    if (clipper) {
        clipper->restoreState();
    }
}

namespace {

// The path in user space, as the renderer takes it.
SplashPath SplashPathOf(const GfxPath* path, bool dropEmptySubpaths) {
    SplashPath converted;
    const int fewest = dropEmptySubpaths ? 1 : 0;
    for (int i = 0; i < path->getNumSubpaths(); i++) {
        const GfxSubpath* subpath = path->getSubpath(i);
        if (subpath->getNumPoints() <= fewest) {
            continue;
        }
        converted.reserve(subpath->getNumPoints() + 1);
        converted.moveTo(subpath->getX(0), subpath->getY(0));
        for (int j = 1; j < subpath->getNumPoints();) {
            if (subpath->getCurve(j)) {
                converted.curveTo(subpath->getX(j), subpath->getY(j), subpath->getX(j + 1), subpath->getY(j + 1),
                                  subpath->getX(j + 2), subpath->getY(j + 2));
                j += 3;
            } else {
                converted.lineTo(subpath->getX(j), subpath->getY(j));
                j++;
            }
        }
        if (subpath->isClosed()) {
            converted.close();
        }
    }
    return converted;
}

void SetMatrix(Splash& splash, GfxState* state) {
    const double* ctm = state->getCTM();
    SplashCoord matrix[6] = {ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]};
    splash.setMatrix(matrix);
}

} // namespace

void CPageScanDevice::clip(GfxState* state) {
    if (Admit() && clipper) {
        SplashPath path = SplashPathOf(state->getPath(), true);
        SetMatrix(*clipper, state);
        clipper->clipToPath(&path, false);
    }
}

void CPageScanDevice::eoClip(GfxState* state) {
    if (Admit() && clipper) {
        SplashPath path = SplashPathOf(state->getPath(), true);
        SetMatrix(*clipper, state);
        clipper->clipToPath(&path, true);
    }
}

void CPageScanDevice::clipToStrokePath(GfxState* state) {
    if (Admit() && clipper) {
        SplashPath path = SplashPathOf(state->getPath(), false);
        SetMatrix(*clipper, state);
        clipper->setLineCap(state->getLineCap());
        clipper->setLineJoin(state->getLineJoin());
        clipper->setMiterLimit(state->getMiterLimit());
        std::unique_ptr<SplashPath> stroked(clipper->makeStrokePath(&path, state->getLineWidth()));
        clipper->clipToPath(stroked.get(), false);
    }
}

bool CPageScanDevice::Painted() {
    if (Admit()) {
        Shows();
    }
    return true;
}

// Modes 3 (invisible: a scan's text layer) paints nothing; text that clips
// ends the scan too.
void CPageScanDevice::drawChar(GfxState* state, double, double, double, double, double, double, CharCode, int,
                               const Unicode*, int) {
    if (Admit() && state->getRender() != 3) {
        Shows();
    }
}

// A glyph of a Type 3 font is a content stream of its own: it is not run.
bool CPageScanDevice::beginType3Char(GfxState*, double, double, double, double, CharCode, const Unicode*, int) {
    return Painted();
}

void CPageScanDevice::stroke(GfxState*) { Painted(); }
void CPageScanDevice::fill(GfxState*) { Painted(); }
void CPageScanDevice::eoFill(GfxState*) { Painted(); }
bool CPageScanDevice::functionShadedFill(GfxState*, GfxFunctionShading*) { return Painted(); }
bool CPageScanDevice::axialShadedFill(GfxState*, GfxAxialShading*, double, double) { return Painted(); }
bool CPageScanDevice::radialShadedFill(GfxState*, GfxRadialShading*, double, double) { return Painted(); }
bool CPageScanDevice::gouraudTriangleShadedFill(GfxState*, GfxGouraudTriangleShading*) { return Painted(); }
bool CPageScanDevice::patchMeshShadedFill(GfxState*, GfxPatchMeshShading*) { return Painted(); }
bool CPageScanDevice::tilingPatternFill(GfxState*, Gfx*, Catalog*, GfxTilingPattern*, const double*, int, int, int, int,
                                        double, double) {
    return Painted();
}

void CPageScanDevice::drawImageMask(GfxState*, Object*, Stream* stream, int width, int height, bool, bool, bool) {
    if (AdmitImage(stream, width, height, 1)) {
        Shows();
    }
}

void CPageScanDevice::drawImage(GfxState* state, Object* ref, Stream* stream, int width, int height,
                                GfxImageColorMap* colors, bool, const int* maskColors, bool) {
    imageDraws++;
    if (!AdmitImage(stream, width, height, colors ? colors->getNumPixelComps() * colors->getBits() : 1)) {
        return;
    }
    // Only an image that may be the page's raster is decoded (colours keyed
    // out let the paper through: such an image is not opaque); its pixels are
    // read straight from its stream, as nothing draws them.
    if (!Collecting() || maskColors != nullptr || !clipper ||
        !CouldBePageRaster(state, width, height, pageWidth, pageHeight, *clipper->getClip()) ||
        !CollectsPixels(width, height, colors)) {
        Shows();
        return;
    }
    OxObj::CPtr<Image::IImage> pixels = PixelsOf(stream, width, height, colors, resolution);
    if (pixels.IsNull()) {
        Shows();
        return;
    }
    TakePageRaster(state, ref, width, height, pixels);
    NotePageImage(state, ref, false, pageWidth, pageHeight, *clipper->getClip());
    AddRaster(state, width, height, std::move(pixels));
}

void CPageScanDevice::drawMaskedImage(GfxState*, Object*, Stream* stream, int width, int height,
                                      GfxImageColorMap* colors, bool, Stream* maskStream, int maskWidth, int maskHeight,
                                      bool, bool) {
    if (AdmitImage(stream, width, height, colors->getNumPixelComps() * colors->getBits()) &&
        AdmitImage(maskStream, maskWidth, maskHeight, 1)) {
        Shows();
    }
}

void CPageScanDevice::drawSoftMaskedImage(GfxState*, Object*, Stream* stream, int width, int height,
                                          GfxImageColorMap* colors, bool, Stream* maskStream, int maskWidth,
                                          int maskHeight, GfxImageColorMap* maskColors, bool) {
    if (AdmitImage(stream, width, height, colors->getNumPixelComps() * colors->getBits()) &&
        AdmitImage(maskStream, maskWidth, maskHeight, maskColors ? maskColors->getBits() : 8)) {
        Shows();
    }
}

void CPageScanDevice::beginTransparencyGroup(GfxState*, const double*, GfxColorSpace*, bool, bool, bool) {
    MarkTransparency();
}

void CPageScanDevice::setSoftMask(GfxState*, const double*, bool, Function*, GfxColor*) { MarkTransparency(); }

void CPageScanDevice::setSoftMaskFromImageMask(GfxState*, Object*, Stream*, int, int, bool, bool, double*) {
    MarkTransparency();
}

// The render.

CPageRenderDevice::CPageRenderDevice() : SplashOutputDev(splashModeBGR8, 1, false, whitePaper), CPagePass(false) {
    setFontAntialias(true);
    setVectorAntialias(true);
}

void CPageRenderDevice::BeginPage(const CPageScanDevice& scan, IObjectCollection* rasters_,
                                  IObjectCollection* shadings_, IObjectCollection* drawings_) {
    BeginPass(scan.resolution, scan.limits, scan.deadline, rasters_, shadings_, drawings_);
    scanned = scan.pageRaster.image;
    scannedDraw = scanned.IsNull() ? -1 : scan.pageRasterDraw;
    scannedWidth = scan.pageRaster.width;
    scannedHeight = scan.pageRaster.height;
}

void CPageRenderDevice::EndPage() {
    scanned.Release();
    CPagePass::EndPage();
}

bool CPageRenderDevice::useShadedFills(int type) {
    // Splash paints types 1-5 itself; the rest reach it as the pieces the
    // interpreter cuts them into, collected as one area each.
    return SplashOutputDev::useShadedFills(type);
}

template <class TDraw>
void CPageRenderDevice::DrawPath(GfxState* state, DWORD paint, TDraw draw) {
    if (!Admit()) {
        return;
    }
    Shows();
    AddDrawing(state, paint);
    if (!Stopped()) {
        draw();
    }
}

template <class TPaint>
bool CPageRenderDevice::PaintArea(GfxState* state, TPaint paint) {
    if (!Admit()) {
        return true;
    }
    Shows();
    AddShading(state);
    if (Stopped()) {
        return true;
    }
    return paint();
}

void CPageRenderDevice::stroke(GfxState* state) {
    DrawPath(state, strokePaint, [&] { SplashOutputDev::stroke(state); });
}

void CPageRenderDevice::fill(GfxState* state) {
    DrawPath(state, fillPaint, [&] { SplashOutputDev::fill(state); });
}

void CPageRenderDevice::eoFill(GfxState* state) {
    DrawPath(state, evenOddPaint, [&] { SplashOutputDev::eoFill(state); });
}

void CPageRenderDevice::clip(GfxState* state) {
    if (Admit()) {
        SplashOutputDev::clip(state);
    }
}

void CPageRenderDevice::eoClip(GfxState* state) {
    if (Admit()) {
        SplashOutputDev::eoClip(state);
    }
}

void CPageRenderDevice::clipToStrokePath(GfxState* state) {
    if (Admit()) {
        SplashOutputDev::clipToStrokePath(state);
    }
}

void CPageRenderDevice::drawChar(GfxState* state, double x, double y, double dx, double dy, double originX,
                                 double originY, CharCode code, int nBytes, const Unicode* u, int uLen) {
    if (Admit()) {
        // Modes 3 and 7 (invisible, clip only) paint nothing: a scan's text layer.
        if ((state->getRender() & 3) != 3) {
            Shows();
        }
        if (Stopped()) {
            return;
        }
        SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
    }
}

// A glyph of a Type 3 font is a content stream of its own: once the render
// has stopped it counts as drawn, and its stream is not run.
bool CPageRenderDevice::beginType3Char(GfxState* state, double x, double y, double dx, double dy, CharCode code,
                                       const Unicode* u, int uLen) {
    if (!Admit()) {
        return true;
    }
    Shows();
    if (Stopped()) {
        return true;
    }
    return SplashOutputDev::beginType3Char(state, x, y, dx, dy, code, u, uLen);
}

bool CPageRenderDevice::functionShadedFill(GfxState* state, GfxFunctionShading* shading) {
    return PaintArea(state, [&] { return SplashOutputDev::functionShadedFill(state, shading); });
}

bool CPageRenderDevice::axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) {
    return PaintArea(state, [&] { return SplashOutputDev::axialShadedFill(state, shading, tMin, tMax); });
}

bool CPageRenderDevice::radialShadedFill(GfxState* state, GfxRadialShading* shading, double tMin, double tMax) {
    return PaintArea(state, [&] { return SplashOutputDev::radialShadedFill(state, shading, tMin, tMax); });
}

bool CPageRenderDevice::gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) {
    return PaintArea(state, [&] { return SplashOutputDev::gouraudTriangleShadedFill(state, shading); });
}

bool CPageRenderDevice::patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) {
    return PaintArea(state, [&] { return SplashOutputDev::patchMeshShadedFill(state, shading); });
}

bool CPageRenderDevice::tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* pattern,
                                          const double* matrix, int x0, int y0, int x1, int y1, double xStep,
                                          double yStep) {
    // A stopped render takes the pattern as painted: its cell is not run.
    return PaintArea(state, [&] {
        // The pattern's own cell is drawn, not collected: its pieces are the pattern.
        IObjectCollection* collected[3] = {rasters, shadings, drawings};
        rasters = shadings = drawings = nullptr;
        const bool done =
                SplashOutputDev::tilingPatternFill(state, gfx, catalog, pattern, matrix, x0, y0, x1, y1, xStep, yStep);
        rasters = collected[0];
        shadings = collected[1];
        drawings = collected[2];
        return done;
    });
}

void CPageRenderDevice::drawImageMask(GfxState* state, Object* ref, Stream* stream, int width, int height, bool invert,
                                      bool interpolate, bool inlineImage) {
    if (!AdmitImage(stream, width, height, 1)) {
        return;
    }
    Shows();
    if (Stopped()) {
        return;
    }
    AddRaster(state, width, height, OxObj::CPtr<Image::IImage>());
    SplashOutputDev::drawImageMask(state, ref, stream, width, height, invert, interpolate, inlineImage);
}

void CPageRenderDevice::NoteDrawnImage(GfxState* state, Object* ref, const int* maskColors) {
    SplashBitmap* bitmap = getBitmap();
    Splash* splash = getSplash();
    if (bitmap && splash) {
        NotePageImage(state, ref, maskColors != nullptr, bitmap->getWidth(), bitmap->getHeight(), *splash->getClip());
    }
}

bool CPageRenderDevice::MayBePageRaster(GfxState* state, int width, int height) {
    SplashBitmap* bitmap = getBitmap();
    Splash* splash = getSplash();
    return bitmap && splash &&
           CouldBePageRaster(state, width, height, bitmap->getWidth(), bitmap->getHeight(), *splash->getClip());
}

void CPageRenderDevice::drawImage(GfxState* state, Object* ref, Stream* stream, int width, int height,
                                  GfxImageColorMap* colors, bool interpolate, const int* maskColors, bool inlineImage) {
    const int draw = imageDraws++;
    if (!AdmitImage(stream, width, height, colors ? colors->getNumPixelComps() * colors->getBits() : 1)) {
        return;
    }
    if (!Collecting()) {
        Shows();
        if (!Stopped()) {
            SplashOutputDev::drawImage(state, ref, stream, width, height, colors, interpolate, maskColors, inlineImage);
            NoteDrawnImage(state, ref, maskColors);
        }
        return;
    }
    if (!CollectsPixels(width, height, colors)) {
        Shows();
        if (Stopped()) {
            return;
        }
        AddRaster(state, width, height, OxObj::CPtr<Image::IImage>());
        SplashOutputDev::drawImage(state, ref, stream, width, height, colors, interpolate, maskColors, inlineImage);
        NoteDrawnImage(state, ref, maskColors);
        return;
    }
    // Whether the image may be the page's raster (colours keyed out let the
    // paper through: such an image is not opaque).
    const bool mayBePageRaster = maskColors == nullptr && MayBePageRaster(state, width, height);
    // The scan's raster is this same draw of the same image: its pixels are
    // taken as the scan read them.
    OxObj::CPtr<Image::IImage> pixels;
    if (draw == scannedDraw && width == scannedWidth && height == scannedHeight) {
        pixels = scanned;
        scanned.Release();
    }
    // Where the pixels are the image's samples, the renderer draws from them
    // and the image's data is read once, as its pixels; else the data is
    // decoded once for both.
    const bool fromPixels = PixelsKeepSamples(colors);
    CDecodedImage decoded;
    if (pixels.IsNull()) {
        if (fromPixels) {
            pixels = PixelsOf(stream, width, height, colors, resolution);
        } else {
            decoded = DecodeImage(stream, width, height, colors);
            MemStream memory(decoded.Data(), 0, static_cast<Goffset>(decoded.size), Object(objNull));
            pixels = PixelsOf(&memory, width, height, colors, resolution);
        }
    }
    if (mayBePageRaster && !pixels.IsNull()) {
        TakePageRaster(state, ref, width, height, pixels);
    } else {
        Shows();
    }
    AddRaster(state, width, height, pixels);
    if (fromPixels && !pixels.IsNull()) {
        CPixelSamples samples(pixels.Get(), colors->getNumPixelComps());
        SplashOutputDev::drawImage(state, ref, &samples, width, height, colors, interpolate, maskColors, inlineImage);
    } else if (decoded.bytes) {
        MemStream memory(decoded.Data(), 0, static_cast<Goffset>(decoded.size), Object(objNull));
        SplashOutputDev::drawImage(state, ref, &memory, width, height, colors, interpolate, maskColors, inlineImage);
    } else {
        // The scan's raster through a colour map that changes its samples:
        // the renderer reads the image's data itself.
        SplashOutputDev::drawImage(state, ref, stream, width, height, colors, interpolate, maskColors, inlineImage);
    }
    NoteDrawnImage(state, ref, maskColors);
}

template <class TDraw>
void CPageRenderDevice::DrawMaskedPixels(GfxState* state, Stream* stream, int width, int height,
                                         GfxImageColorMap* colors, TDraw draw) {
    if (!Collecting()) {
        draw(stream);
        return;
    }
    if (!CollectsPixels(width, height, colors)) {
        AddRaster(state, width, height, OxObj::CPtr<Image::IImage>());
        draw(stream);
        return;
    }
    const CDecodedImage decoded = DecodeImage(stream, width, height, colors);
    MemStream memory(decoded.Data(), 0, static_cast<Goffset>(decoded.size), Object(objNull));
    AddRaster(state, width, height, PixelsOf(&memory, width, height, colors, resolution));
    draw(&memory);
}

// A mask only hides parts of the image: the image is kept whole.
void CPageRenderDevice::drawMaskedImage(GfxState* state, Object* ref, Stream* stream, int width, int height,
                                        GfxImageColorMap* colors, bool interpolate, Stream* maskStream, int maskWidth,
                                        int maskHeight, bool maskInvert, bool maskInterpolate) {
    if (!AdmitImage(stream, width, height, colors->getNumPixelComps() * colors->getBits()) ||
        !AdmitImage(maskStream, maskWidth, maskHeight, 1)) {
        return;
    }
    Shows();
    if (Stopped()) {
        return;
    }
    DrawMaskedPixels(state, stream, width, height, colors, [&](Stream* samples) {
        SplashOutputDev::drawMaskedImage(state, ref, samples, width, height, colors, interpolate, maskStream, maskWidth,
                                         maskHeight, maskInvert, maskInterpolate);
    });
}

void CPageRenderDevice::drawSoftMaskedImage(GfxState* state, Object* ref, Stream* stream, int width, int height,
                                            GfxImageColorMap* colors, bool interpolate, Stream* maskStream,
                                            int maskWidth, int maskHeight, GfxImageColorMap* maskColors,
                                            bool maskInterpolate) {
    if (!AdmitImage(stream, width, height, colors->getNumPixelComps() * colors->getBits()) ||
        !AdmitImage(maskStream, maskWidth, maskHeight, maskColors ? maskColors->getBits() : 8)) {
        return;
    }
    Shows();
    if (Stopped()) {
        return;
    }
    DrawMaskedPixels(state, stream, width, height, colors, [&](Stream* samples) {
        SplashOutputDev::drawSoftMaskedImage(state, ref, samples, width, height, colors, interpolate, maskStream,
                                             maskWidth, maskHeight, maskColors, maskInterpolate);
    });
}

void CPageRenderDevice::beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* blendingColorSpace,
                                               bool isolated, bool knockout, bool forSoftMask) {
    MarkTransparency();
    SplashOutputDev::beginTransparencyGroup(state, bbox, blendingColorSpace, isolated, knockout, forSoftMask);
}

void CPageRenderDevice::setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc,
                                    GfxColor* backdropColor) {
    MarkTransparency();
    SplashOutputDev::setSoftMask(state, bbox, alpha, transferFunc, backdropColor);
}

void CPageRenderDevice::setSoftMaskFromImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                                                 bool invert, bool inlineImg, double* baseMatrix) {
    MarkTransparency();
    SplashOutputDev::setSoftMaskFromImageMask(state, ref, str, width, height, invert, inlineImg, baseMatrix);
}

void CPagePass::AddDrawing(GfxState* state, DWORD paint) {
    if (!Collecting() || !drawings) {
        return;
    }
    const GfxPath* path = state->getPath();
    OxObj::CPtr<EngineHost::CPageDrawing> drawing(new EngineHost::CPageDrawing);
    CBounds bounds;
    // One buffer of device points serves every subpath of the path.
    std::vector<CDevicePoint> points;
    for (int s = 0; s < path->getNumSubpaths(); s++) {
        const GfxSubpath* subpath = path->getSubpath(s);
        points.clear();
        points.reserve(static_cast<size_t>(std::max(subpath->getNumPoints(), 0)));
        for (int i = 0; i < subpath->getNumPoints(); i++) {
            double x = 0, y = 0;
            state->transform(subpath->getX(i), subpath->getY(i), &x, &y);
            bounds.Add(x, y);
            points.push_back({Round(x), Round(y)});
        }
        AddSubpath(*subpath, points, drawing->path);
    }
    if (drawing->path.empty()) {
        return;
    }
    const long long bytes = static_cast<long long>(sizeof(EngineHost::CPageDrawing)) +
                            static_cast<long long>(sizeof(EngineHost::CPageGraphicsState)) +
                            static_cast<long long>(drawing->path.capacity() * sizeof(CPathElement));
    if (!AdmitCollected(bytes)) {
        return;
    }
    const bool stroked = paint == strokePaint;
    // A line of width 0 is the thinnest line the device shows: one pixel.
    const double width = stroked ? std::max(state->getTransformedLineWidth(), 1.0) : 0.0;
    drawing->paintFlags = paint;
    drawing->rect = bounds.Rect(width / 2);
    OxObj::CPtr<EngineHost::CPageGraphicsState> graphics(new EngineHost::CPageGraphicsState);
    graphics->lineWidth = OxObj::rational(Round(width * 100), 100);
    GfxRGB rgb;
    graphics->stroke.Values[colorValue] = noColor;
    graphics->fill.Values[colorValue] = noColor;
    if (stroked) {
        state->getStrokeRGB(&rgb);
        graphics->stroke.Values[colorValue] = ColorRefOf(rgb);
    } else {
        state->getFillRGB(&rgb);
        graphics->fill.Values[colorValue] = ColorRefOf(rgb);
    }
    drawing->state = OxObj::CPtr<IPageGraphicsState>(graphics.Get());
    drawings->Add(static_cast<IPageDrawing*>(drawing.Get()));
}

void CPagePass::AddShading(GfxState* state) {
    if (!Collecting() || !shadings) {
        return;
    }
    double left = 0, top = 0, right = 0, bottom = 0;
    state->getClipBBox(&left, &top, &right, &bottom);
    CBounds bounds;
    bounds.Add(left, top);
    bounds.Add(right, bottom);
    if (!AdmitCollected(static_cast<long long>(sizeof(EngineHost::CPageImageObject)))) {
        return;
    }
    OxObj::CPtr<EngineHost::CPageImageObject> shading(new EngineHost::CPageImageObject(true));
    shading->rect = bounds.Rect();
    shading->resolution = resolution;
    shadings->Add(static_cast<IPageImageObject*>(shading.Get()));
}

// The image's place: the unit square under the current matrix.
void CPagePass::AddRaster(GfxState* state, int width, int height, OxObj::CPtr<Image::IImage> image) {
    if (!Collecting()) {
        return;
    }
    CBounds bounds;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
        double x = 0, y = 0;
        state->transform(u, v, &x, &y);
        bounds.Add(x, y);
    }
    OxObj::CPtr<EngineHost::CPageImageObject> raster(new EngineHost::CPageImageObject);
    raster->rect = bounds.Rect();
    // The resolution of the image's own pixels as placed on the page, along
    // its own rows and columns: on a page shown turned (its /Rotate) or an
    // image drawn turned, its rows run down the page.
    double originX = 0, originY = 0, rowX = 0, rowY = 0, columnX = 0, columnY = 0;
    state->transform(0, 0, &originX, &originY);
    state->transform(1, 0, &rowX, &rowY);
    state->transform(0, 1, &columnX, &columnY);
    const double placed = std::hypot(rowX - originX, rowY - originY);
    raster->resolution =
            placed >= 1 ? std::max(1, Round(static_cast<double>(width) * resolution / placed)) : resolution;
    const double placedHeight = std::hypot(columnX - originX, columnY - originY);
    raster->verticalResolution = placedHeight >= 1
                                         ? std::max(1, Round(static_cast<double>(height) * resolution / placedHeight))
                                         : resolution;
    raster->image = std::move(image);
    rasters->Add(static_cast<IPageImageObject*>(raster.Get()));
}

} // namespace Engine
