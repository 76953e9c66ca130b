#include "PageRenderDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <poppler/GfxState.h>
#include <poppler/Stream.h>
#include <poppler/splash/Splash.h>
#include <poppler/splash/SplashBitmap.h>
#include <poppler/splash/SplashClip.h>

#include "EngineHost/EngineHost.h"
#include "EngineHost/PageObjects.h"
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
        return OxObj::CRect(static_cast<int>(std::floor(left - margin)), static_cast<int>(std::floor(top - margin)),
                            static_cast<int>(std::ceil(right + margin)), static_cast<int>(std::ceil(bottom + margin)));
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

// An image's stream data, decoded once: the collector reads its pixels and
// the renderer draws from it.
struct CDecodedImage {
    // Room for the image's claim, of which size bytes hold data: the rest is
    // never written (nor cleared), so the pages of memory behind it are not
    // taken.
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    size_t claimed = 0;
    bool read = false; // false: too large to keep, the renderer reads the stream itself
    char* Data() const { return bytes.get(); }
};

CDecodedImage DecodeImage(Stream* stream, int width, int height, GfxImageColorMap* colors) {
    CDecodedImage decoded;
    if (!colors || !colors->isOk() || width <= 0 || height <= 0 ||
        static_cast<long long>(width) * height > maxImagePixels) {
        return decoded;
    }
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
    decoded.read = true;
    return decoded;
}

// The decoded image's pixels, grey or colour as its colour space is, one
// line at a time through the colour map's line conversions.
OxObj::CPtr<Image::IImage> PixelsOf(const CDecodedImage& decoded, int width, int height, GfxImageColorMap* colors,
                                    int resolution) {
    static_assert(sizeof(Image::CGrayColor) == 1 && sizeof(Image::CRGBColor) == 3);
    const bool grey = IsGreyColorSpace(colors->getColorSpace());
    // Every row is written below, the rows a short stream lacks white.
    OxObj::CPtr<Image::IImage> image =
            EngineHost::CreateUnsetImage(grey ? Image::CK_Gray : Image::CK_Color, width, height, resolution);
    OxObj::CPtr<Image::IImageWriter> writer = image->GetWriter();
    MemStream memory(decoded.Data(), 0, static_cast<Goffset>(decoded.size), Object(objNull));
    const int components = colors->getNumPixelComps();
    ImageStream pixels(&memory, width, components, colors->getBits());
    pixels.reset();
    const bool rgbLines = colors->useRGBLine();
    const bool greyLines = colors->getColorSpace()->useGetGrayLine();
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; y++) {
        unsigned char* line = pixels.getLine();
        if (!line) {
            // A short stream: the rest is white.
            for (; y < height; y++) {
                if (grey) {
                    auto* rows = static_cast<Image::IGrayImageWriter*>(writer.Get());
                    std::memset(rows->GetRow(y), 255, static_cast<size_t>(width));
                    rows->CommitRow(y);
                } else {
                    auto* rows = static_cast<Image::IRGBImageWriter*>(writer.Get());
                    std::memset(static_cast<void*>(rows->GetRow(y)), 255, static_cast<size_t>(width) * 3);
                    rows->CommitRow(y);
                }
                writer->ReleaseRow(y);
            }
            break;
        }
        if (grey) {
            auto* rows = static_cast<Image::IGrayImageWriter*>(writer.Get());
            auto* row = reinterpret_cast<unsigned char*>(rows->GetRow(y));
            if (greyLines) {
                colors->getGrayLine(line, row, width);
            } else {
                for (int x = 0; x < width; x++) {
                    GfxGray gray;
                    colors->getGray(line + x * components, &gray);
                    row[x] = colToByte(gray);
                }
            }
            rows->CommitRow(y);
        } else {
            auto* rows = static_cast<Image::IRGBImageWriter*>(writer.Get());
            Image::CRGBColor* row = rows->GetRow(y);
            if (rgbLines) {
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
            for (int x = 0; x < width; x++) {
                row[x] = {rgb[3 * x + 2], rgb[3 * x + 1], rgb[3 * x]};
            }
            rows->CommitRow(y);
        }
        writer->ReleaseRow(y);
    }
    pixels.close();
    return image;
}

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

// Whether the clip is a plain rectangle that holds the whole page.
bool ClipHoldsPage(SplashClip& clip, int pageWidth, int pageHeight) {
    return clip.getNumPaths() == 0 && clip.getXMin() <= 0.5 && clip.getYMin() <= 0.5 &&
           clip.getXMax() >= pageWidth - 0.5 && clip.getYMax() >= pageHeight - 0.5;
}

// The clock is read once in this many painting operations: reading it costs
// more than a small fill.
const long long operationsPerClockReading = 256;

// What a collected object costs beyond its own size: its allocation, its
// place in the collection and its reference count.
const long long collectedOverhead = 64;

} // namespace

CPageRenderDevice::CPageRenderDevice() : SplashOutputDev(splashModeBGR8, 1, false, whitePaper) {
    setFontAntialias(true);
    setVectorAntialias(true);
}

void CPageRenderDevice::BeginPage(int resolution_, const CRenderLimits& limits_, IObjectCollection* rasters_,
                                  IObjectCollection* shadings_, IObjectCollection* drawings_, bool rasterOnly_) {
    resolution = resolution_;
    limits = limits_;
    if (limits.timeLimit.count() > 0) {
        deadline = std::chrono::steady_clock::now() + limits.timeLimit;
    }
    RenderInFull(rasters_, shadings_, drawings_);
    rasterOnly = rasterOnly_;
}

void CPageRenderDevice::RenderInFull(IObjectCollection* rasters_, IObjectCollection* shadings_,
                                     IObjectCollection* drawings_) {
    rasters = rasters_;
    shadings = shadings_;
    drawings = drawings_;
    imagePixels = 0;
    operations = 0;
    collectedBytes = 0;
    failure = RF_None;
    inAnnotations = false;
    rasterOnly = false;
    rasterOnlyEnded = false;
    pageRaster = CPageRaster();
    drawnOver = false;
    transparency = false;
}

bool CPageRenderDevice::ShouldStop() {
    if (failure == RF_None && limits.timeLimit.count() > 0 && std::chrono::steady_clock::now() > deadline) {
        failure = RF_TimeLimit;
    }
    return Stopped();
}

bool CPageRenderDevice::Admit() {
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

bool CPageRenderDevice::AdmitCollected(long long bytes) {
    collectedBytes += bytes + collectedOverhead;
    if (collectedBytes > limits.collectedBytesPerPage) {
        failure = RF_DrawingTooLarge;
        return false;
    }
    return true;
}

bool CPageRenderDevice::AdmitImage(Stream* stream, int width, int height, int componentBits) {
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

bool CPageRenderDevice::useShadedFills(int type) {
    // Splash paints types 1-5 itself; the rest reach it as the pieces the
    // interpreter cuts them into, collected as one area each.
    return SplashOutputDev::useShadedFills(type);
}

void CPageRenderDevice::stroke(GfxState* state) {
    if (!Admit()) {
        return;
    }
    Shows();
    AddDrawing(state, strokePaint);
    if (!Stopped()) {
        SplashOutputDev::stroke(state);
    }
}

void CPageRenderDevice::fill(GfxState* state) {
    if (!Admit()) {
        return;
    }
    Shows();
    AddDrawing(state, fillPaint);
    if (!Stopped()) {
        SplashOutputDev::fill(state);
    }
}

void CPageRenderDevice::eoFill(GfxState* state) {
    if (!Admit()) {
        return;
    }
    Shows();
    AddDrawing(state, evenOddPaint);
    if (!Stopped()) {
        SplashOutputDev::eoFill(state);
    }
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
        // A raster-only pass ends at text that clips too.
        if ((state->getRender() & 3) != 3 || (rasterOnly && state->getRender() != 3)) {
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
    if (!Admit()) {
        return true;
    }
    Shows();
    AddShading(state);
    if (Stopped()) {
        return true;
    }
    return SplashOutputDev::functionShadedFill(state, shading);
}

bool CPageRenderDevice::axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) {
    if (!Admit()) {
        return true;
    }
    Shows();
    AddShading(state);
    if (Stopped()) {
        return true;
    }
    return SplashOutputDev::axialShadedFill(state, shading, tMin, tMax);
}

bool CPageRenderDevice::radialShadedFill(GfxState* state, GfxRadialShading* shading, double tMin, double tMax) {
    if (!Admit()) {
        return true;
    }
    Shows();
    AddShading(state);
    if (Stopped()) {
        return true;
    }
    return SplashOutputDev::radialShadedFill(state, shading, tMin, tMax);
}

bool CPageRenderDevice::gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) {
    if (!Admit()) {
        return true;
    }
    Shows();
    AddShading(state);
    if (Stopped()) {
        return true;
    }
    return SplashOutputDev::gouraudTriangleShadedFill(state, shading);
}

bool CPageRenderDevice::patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) {
    if (!Admit()) {
        return true;
    }
    Shows();
    AddShading(state);
    if (Stopped()) {
        return true;
    }
    return SplashOutputDev::patchMeshShadedFill(state, shading);
}

bool CPageRenderDevice::tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* pattern,
                                          const double* matrix, int x0, int y0, int x1, int y1, double xStep,
                                          double yStep) {
    // A stopped render takes the pattern as painted: its cell is not run.
    if (!Admit()) {
        return true;
    }
    Shows();
    AddShading(state);
    if (Stopped()) {
        return true;
    }
    // The pattern's own cell is drawn, not collected: its pieces are the pattern.
    IObjectCollection* collected[3] = {rasters, shadings, drawings};
    rasters = shadings = drawings = nullptr;
    const bool done =
            SplashOutputDev::tilingPatternFill(state, gfx, catalog, pattern, matrix, x0, y0, x1, y1, xStep, yStep);
    rasters = collected[0];
    shadings = collected[1];
    drawings = collected[2];
    return done;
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
    AddRaster(state, width, OxObj::CPtr<Image::IImage>());
    SplashOutputDev::drawImageMask(state, ref, stream, width, height, invert, interpolate, inlineImage);
}

void CPageRenderDevice::drawImage(GfxState* state, Object* ref, Stream* stream, int width, int height,
                                  GfxImageColorMap* colors, bool interpolate, const int* maskColors, bool inlineImage) {
    if (!AdmitImage(stream, width, height, colors ? colors->getNumPixelComps() * colors->getBits() : 1)) {
        return;
    }
    // Whether the image may be the page's raster (colours keyed out let the
    // paper through: such an image is not opaque).
    const bool mayBePageRaster = Collecting() && maskColors == nullptr && CouldBePageRaster(state, width, height);
    // A raster-only pass decodes only an image that may be the page's raster.
    if (!Collecting() || (rasterOnly && !mayBePageRaster)) {
        Shows();
        if (!Stopped()) {
            SplashOutputDev::drawImage(state, ref, stream, width, height, colors, interpolate, maskColors, inlineImage);
        }
        return;
    }
    const CDecodedImage decoded = DecodeImage(stream, width, height, colors);
    if (!decoded.read) {
        Shows();
        if (Stopped()) {
            return;
        }
        AddRaster(state, width, OxObj::CPtr<Image::IImage>());
        SplashOutputDev::drawImage(state, ref, stream, width, height, colors, interpolate, maskColors, inlineImage);
        return;
    }
    OxObj::CPtr<Image::IImage> pixels = PixelsOf(decoded, width, height, colors, resolution);
    if (mayBePageRaster && !pixels.IsNull()) {
        TakePageRaster(state, width, height, pixels);
    } else {
        Shows();
    }
    AddRaster(state, width, std::move(pixels));
    if (rasterOnly) {
        return; // the page image is the raster itself: nothing is drawn
    }
    MemStream memory(decoded.Data(), 0, static_cast<Goffset>(decoded.size), Object(objNull));
    SplashOutputDev::drawImage(state, ref, &memory, width, height, colors, interpolate, maskColors, inlineImage);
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
    if (!Collecting()) {
        SplashOutputDev::drawMaskedImage(state, ref, stream, width, height, colors, interpolate, maskStream, maskWidth,
                                         maskHeight, maskInvert, maskInterpolate);
        return;
    }
    const CDecodedImage decoded = DecodeImage(stream, width, height, colors);
    if (!decoded.read) {
        AddRaster(state, width, OxObj::CPtr<Image::IImage>());
        SplashOutputDev::drawMaskedImage(state, ref, stream, width, height, colors, interpolate, maskStream, maskWidth,
                                         maskHeight, maskInvert, maskInterpolate);
        return;
    }
    AddRaster(state, width, PixelsOf(decoded, width, height, colors, resolution));
    MemStream memory(decoded.Data(), 0, static_cast<Goffset>(decoded.size), Object(objNull));
    SplashOutputDev::drawMaskedImage(state, ref, &memory, width, height, colors, interpolate, maskStream, maskWidth,
                                     maskHeight, maskInvert, maskInterpolate);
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
    if (!Collecting()) {
        SplashOutputDev::drawSoftMaskedImage(state, ref, stream, width, height, colors, interpolate, maskStream,
                                             maskWidth, maskHeight, maskColors, maskInterpolate);
        return;
    }
    const CDecodedImage decoded = DecodeImage(stream, width, height, colors);
    if (!decoded.read) {
        AddRaster(state, width, OxObj::CPtr<Image::IImage>());
        SplashOutputDev::drawSoftMaskedImage(state, ref, stream, width, height, colors, interpolate, maskStream,
                                             maskWidth, maskHeight, maskColors, maskInterpolate);
        return;
    }
    AddRaster(state, width, PixelsOf(decoded, width, height, colors, resolution));
    MemStream memory(decoded.Data(), 0, static_cast<Goffset>(decoded.size), Object(objNull));
    SplashOutputDev::drawSoftMaskedImage(state, ref, &memory, width, height, colors, interpolate, maskStream, maskWidth,
                                         maskHeight, maskColors, maskInterpolate);
}

void CPageRenderDevice::beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* blendingColorSpace,
                                               bool isolated, bool knockout, bool forSoftMask) {
    transparency = true;
    Shows();
    SplashOutputDev::beginTransparencyGroup(state, bbox, blendingColorSpace, isolated, knockout, forSoftMask);
}

void CPageRenderDevice::setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc,
                                    GfxColor* backdropColor) {
    transparency = true;
    Shows();
    SplashOutputDev::setSoftMask(state, bbox, alpha, transferFunc, backdropColor);
}

void CPageRenderDevice::setSoftMaskFromImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                                                 bool invert, bool inlineImg, double* baseMatrix) {
    transparency = true;
    Shows();
    SplashOutputDev::setSoftMaskFromImageMask(state, ref, str, width, height, invert, inlineImg, baseMatrix);
}

const CPageRaster* CPageRenderDevice::PageRaster() const {
    return pageRaster.image.IsNull() || drawnOver || transparency ? nullptr : &pageRaster;
}

bool CPageRenderDevice::CouldBePageRaster(GfxState* state, int width, int height) {
    SplashBitmap* bitmap = getBitmap();
    Splash* splash = getSplash();
    const bool opaque = state->getFillOpacity() >= 1 && state->getBlendMode() == gfxBlendNormal;
    return !inAnnotations && !transparency && opaque && bitmap && splash &&
           CoversPageOneToOne(state->getCTM(), width, height, bitmap->getWidth(), bitmap->getHeight()) &&
           ClipHoldsPage(*splash->getClip(), bitmap->getWidth(), bitmap->getHeight());
}

void CPageRenderDevice::TakePageRaster(GfxState* state, int width, int height,
                                       const OxObj::CPtr<Image::IImage>& image) {
    const double* matrix = state->getCTM();
    // It hides everything drawn before it.
    pageRaster.image = image;
    pageRaster.width = width;
    pageRaster.height = height;
    std::copy(matrix, matrix + 6, pageRaster.matrix);
    drawnOver = false;
}

void CPageRenderDevice::AddDrawing(GfxState* state, DWORD paint) {
    if (!Collecting() || !drawings) {
        return;
    }
    const GfxPath* path = state->getPath();
    OxObj::CPtr<EngineHost::CPageDrawing> drawing(new EngineHost::CPageDrawing);
    CBounds bounds;
    for (int s = 0; s < path->getNumSubpaths(); s++) {
        const GfxSubpath* subpath = path->getSubpath(s);
        std::vector<CDevicePoint> points;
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

void CPageRenderDevice::AddShading(GfxState* state) {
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
void CPageRenderDevice::AddRaster(GfxState* state, int width, OxObj::CPtr<Image::IImage> image) {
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
    // The resolution of the image's own pixels as placed on the page.
    const int placed = raster->rect.Width();
    raster->resolution = placed > 0 ? std::max(1, Round(static_cast<double>(width) * resolution / placed)) : resolution;
    raster->image = std::move(image);
    rasters->Add(static_cast<IPageImageObject*>(raster.Get()));
}

} // namespace Engine
