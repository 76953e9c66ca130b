/*
 * Lists what a PDF page paints without drawing it: images, areas filled by a shading or tiling
 * pattern, and stroked or filled paths. The reader opens its document once, and each page read
 * makes a short-lived collector that poppler calls back while it interprets the page. The
 * collector turns coordinates into device pixels through the current graphics state and appends an
 * object to one of three lists given by the caller, so paint order is kept within a list but not
 * between lists. A document that fails to open raises no error here; reading its pages simply adds
 * nothing.
 */
#include "PdfObjects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <poppler/GfxState.h>
#include <poppler/GlobalParams.h>
#include <poppler/OutputDev.h>
#include <poppler/PDFDoc.h>
#include <poppler/Stream.h>

#include "EngineHost/PageObjects.h"
#include "Host/ImageServices.h"

namespace Engine {

namespace {

// Paint flags of a drawing.
const DWORD strokePaint = 0x1;
const DWORD fillPaint = 0x2;    // non-zero winding
const DWORD evenOddPaint = 0x4; // even-odd rule

// Path element types.
enum TPathElementType {
    // Each element carries six numbers: a move or line uses the first two, a rectangle four (two
    // opposite corners), a curve all six and a close none. Unused ones are zero.
    PET_Move = 0,
    PET_Line = 1,
    PET_Curve = 2, // a cubic curve: two control points, then its end
    PET_Rectangle = 5,
    PET_Close = 6
};

// Images with more pixels than this keep their place but not their pixels:
// a file may claim any size, and the page image already shows them.
const long long maxImagePixels = 1LL << 26;

// The value of a description that holds a colour.
const int colorValue = 10;
// Cannot clash with a real colour: those are 0x00BBGGRR with a zero top byte, so they are never
// negative.
const int32_t noColor = -1;

// Replaces poppler's own reporting, which would print a message for each flaw in a damaged file.
void QuietErrors(ErrorCategory, Goffset, const char*) {}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double value) { return static_cast<int>(std::lround(value)); }

// 0x00BBGGRR, red in the low byte.
int32_t ColorRefOf(const GfxRGB& rgb) { return colToByte(rgb.r) | (colToByte(rgb.g) << 8) | (colToByte(rgb.b) << 16); }

// Grows a box around points in device pixels. The first point sets all four sides; without the
// flag, the zeros they start with would pull the box to the page's origin.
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
    // Rounds outwards so that no painted part is cut off: sides at 10.2 and 20.7 with a margin of
    // 0.5 become floor(9.7) = 9 and ceil(21.2) = 22.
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
    // Closing a subpath adds a line back to its start when needed, so a rectangle usually has five
    // points, the last equal to the first. Points are compared after rounding, so a tilt that
    // vanishes in whole pixels still counts as axis-aligned.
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
    // The first side may be vertical (first case) or horizontal (second). For (10,30), (50,30),
    // (50,10), (10,10) the second holds: y 30 = 30, x 50 = 50, y 10 = 10, x 10 = 10.
    return (a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y) ||
           (a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x);
}

// Collects what a page paints; draws nothing.
class CObjectCollector : public OutputDev {
public:
    CObjectCollector(int resolution_, IObjectCollection* rasters_, IObjectCollection* shadings_,
                     IObjectCollection* drawings_)
        : resolution(resolution_), rasters(rasters_), shadings(shadings_), drawings(drawings_),
          services(OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices")) {}

    // Device y grows downwards from the top of the page, as in the page image, so the smaller y is
    // the top of a box.
    bool upsideDown() override { return true; }
    // Text reaches no list: poppler then hands over whole strings, and the base class ignores
    // them.
    bool useDrawChar() override { return false; }
    // The glyph procedures of Type 3 fonts are not run; otherwise the paths and images that make
    // up their letters would be listed as page objects.
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return true; }
    // Every shading, and every tiling pattern, reaches the collector whole,
    // as the area it paints (not as its many pieces).
    bool useShadedFills(int) override { return true; }
    bool useTilingPatternFill() override { return true; }

    // Each callback passes a single flag, so a path that is both filled and stroked arrives twice
    // and gives two drawings.
    void stroke(GfxState* state) override { AddDrawing(state, strokePaint); }
    void fill(GfxState* state) override { AddDrawing(state, fillPaint); }
    void eoFill(GfxState* state) override { AddDrawing(state, evenOddPaint); }

    bool functionShadedFill(GfxState* state, GfxFunctionShading*) override { return AddShading(state); }
    bool axialShadedFill(GfxState* state, GfxAxialShading*, double, double) override { return AddShading(state); }
    bool radialShadedFill(GfxState* state, GfxRadialShading*, double, double) override { return AddShading(state); }
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading*) override { return AddShading(state); }
    bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading*) override { return AddShading(state); }
    bool tilingPatternFill(GfxState* state, Gfx*, Catalog*, GfxTilingPattern*, const double*, int, int, int, int,
                           double, double) override {
        return AddShading(state);
    }

    // A stencil mask has no colours of its own, so only its place is recorded, with a null image.
    void drawImageMask(GfxState* state, Object*, Stream*, int width, int, bool, bool, bool) override {
        AddRaster(state, width, OxObj::CPtr<Image::IImage>());
    }
    void drawImage(GfxState* state, Object*, Stream* stream, int width, int height, GfxImageColorMap* colors, bool,
                   const int*, bool) override {
        AddRaster(state, width, ReadPixels(stream, width, height, colors));
    }
    // A mask only hides parts of the image: the image is kept whole.
    void drawMaskedImage(GfxState* state, Object*, Stream* stream, int width, int height, GfxImageColorMap* colors,
                         bool, Stream*, int, int, bool, bool) override {
        AddRaster(state, width, ReadPixels(stream, width, height, colors));
    }
    void drawSoftMaskedImage(GfxState* state, Object*, Stream* stream, int width, int height, GfxImageColorMap* colors,
                             bool, Stream*, int, int, GfxImageColorMap*, bool) override {
        AddRaster(state, width, ReadPixels(stream, width, height, colors));
    }

private:
    // Makes one drawing of the current path, all its subpaths together. The box is taken from the
    // exact points and the elements from the rounded ones. Curve control points count towards the
    // box, so it may be larger than the curve but never cuts it.
    void AddDrawing(GfxState* state, DWORD paint) {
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
        const bool stroked = paint == strokePaint;
        // A line of width 0 is the thinnest line the device shows: one pixel.
        const double width = stroked ? std::max(state->getTransformedLineWidth(), 1.0) : 0.0;
        drawing->paintFlags = paint;
        // Half of a stroke's width lies on each side of its path, hence the margin; a fill has
        // width 0 and gets none.
        drawing->rect = bounds.Rect(width / 2);
        OxObj::CPtr<EngineHost::CPageGraphicsState> graphics(new EngineHost::CPageGraphicsState);
        // Kept to a hundredth of a pixel: a width of 1.25 is stored as 125/100.
        graphics->lineWidth = OxObj::rational(Round(width * 100), 100);
        GfxRGB rgb;
        // Both colours start as absent and just the one in use is set below, so a reader can tell
        // a stroke from a fill by its colours too.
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

    static void AddSubpath(const GfxSubpath& subpath, const std::vector<CDevicePoint>& points,
                           std::vector<CPathElement>& elements) {
        if (points.empty()) {
            return;
        }
        if (IsRectangle(subpath, points)) {
            // Opposite corners in path order, not sorted: a path that starts at the lower left
            // gives the lower left, then the upper right corner.
            elements.push_back({PET_Rectangle, {points[0].x, points[0].y, points[2].x, points[2].y, 0, 0}});
            return;
        }
        elements.push_back({PET_Move, {points[0].x, points[0].y, 0, 0, 0, 0}});
        for (size_t i = 1; i < points.size();) {
            // Poppler flags the two control points of a curve but not its end, so a flagged point
            // starts a group of three. The size check keeps the group inside the array.
            if (subpath.getCurve(static_cast<int>(i)) && i + 2 < points.size()) {
                elements.push_back({PET_Curve,
                                    {points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, points[i + 2].x,
                                     points[i + 2].y}});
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

    // Poppler narrows the clip to the area being painted before it calls, so the box of the clip
    // is the place of the shading or pattern. Returning true says the fill is done; on false
    // poppler would paint it piece by piece, and the pieces would arrive as separate objects.
    bool AddShading(GfxState* state) {
        double left = 0, top = 0, right = 0, bottom = 0;
        state->getClipBBox(&left, &top, &right, &bottom);
        CBounds bounds;
        bounds.Add(left, top);
        bounds.Add(right, bottom);
        OxObj::CPtr<EngineHost::CPageImageObject> shading(new EngineHost::CPageImageObject(true));
        shading->rect = bounds.Rect();
        shading->resolution = resolution;
        shadings->Add(static_cast<IPageImageObject*>(shading.Get()));
        return true;
    }

    // The image's place: the unit square under the current matrix.
    void AddRaster(GfxState* state, int width, OxObj::CPtr<Image::IImage> image) {
        // All four corners are needed because the matrix may turn, mirror or skew the image.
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
        // A 600-pixel-wide image placed 1200 pixels wide on a page at 300 gets 600 * 300 / 1200 =
        // 150. A place without width would divide by zero and takes the page's resolution; the
        // result is at least 1.
        raster->resolution =
                placed > 0 ? std::max(1, Round(static_cast<double>(width) * resolution / placed)) : resolution;
        raster->image = std::move(image);
        rasters->Add(static_cast<IPageImageObject*>(raster.Get()));
    }

    // Indexed and separation spaces count as colour, even when their colours happen to be grey.
    static bool IsGreyColorSpace(GfxColorSpace* space) {
        const GfxColorSpaceMode mode = space->getMode();
        return mode == csDeviceGray || mode == csCalGray || (mode == csICCBased && space->getNComps() == 1);
    }

    // The image's pixels, grey or colour as its colour space is.
    OxObj::CPtr<Image::IImage> ReadPixels(Stream* stream, int width, int height, GfxImageColorMap* colors) {
        // Returns null when there is nothing usable to read or the image is too large; the caller
        // still records the place. The product is taken in 64 bits, since two large ints would
        // overflow. An image of 8192 by 8192 is exactly at the limit and is read.
        if (!colors || !colors->isOk() || width <= 0 || height <= 0 ||
            static_cast<long long>(width) * height > maxImagePixels) {
            return OxObj::CPtr<Image::IImage>();
        }
        const bool grey = IsGreyColorSpace(colors->getColorSpace());
        const int dpi = resolution;
        OxObj::CPtr<Image::IImageInfo> info;
        // The image is labelled with the page's resolution; the resolution it has as placed is
        // kept on the page object by AddRaster.
        services->CreateImageInfo(info, grey ? Image::CK_Gray : Image::CK_Color, width, height, dpi, dpi);
        OxObj::CPtr<Image::IImage> image;
        services->CreateImage(image, info.Get());
        OxObj::CPtr<Image::IImageWriter> writer = image->GetWriter();
        // Unpacks the samples to one byte per component whatever their bit depth, so pixel x
        // starts at x * components: with three components, pixel 2 starts at byte 6.
        ImageStream pixels(stream, width, colors->getNumPixelComps(), colors->getBits());
        pixels.reset();
        for (int y = 0; y < height; y++) {
            const unsigned char* line = pixels.getLine();
            if (!line) {
                break; // a short stream: the rest stays white
            }
            const int components = colors->getNumPixelComps();
            if (grey) {
                // The kind passed to CreateImageInfo decides which writer interface is present, so
                // this test must stay in step with that choice.
                auto* rows = dynamic_cast<Image::IGrayImageWriter*>(writer.Get());
                Image::CGrayColor* row = rows->GetRow(y);
                for (int x = 0; x < width; x++) {
                    GfxGray gray;
                    colors->getGray(line + x * components, &gray);
                    row[x].Value = colToByte(gray);
                }
                rows->CommitRow(y);
            } else {
                auto* rows = dynamic_cast<Image::IRGBImageWriter*>(writer.Get());
                Image::CRGBColor* row = rows->GetRow(y);
                for (int x = 0; x < width; x++) {
                    GfxRGB rgb;
                    colors->getRGB(line + x * components, &rgb);
                    // Blue is stored first, red last.
                    row[x] = {colToByte(rgb.b), colToByte(rgb.g), colToByte(rgb.r)};
                }
                rows->CommitRow(y);
            }
            writer->ReleaseRow(y);
        }
        pixels.close();
        return image;
    }

    int resolution;
    // Borrowed from the caller of ReadPage for the length of one page; the collector adds to them
    // and never clears them.
    IObjectCollection* rasters;
    IObjectCollection* shadings;
    IObjectCollection* drawings;
    OxObj::CPtr<Image::IImageServices> services;
};

// Answers no for each annotation, so stamps, notes and form fields stay out of the lists.
bool SkipAnnotations(Annot*, void*) { return false; }

} // namespace

struct CPdfObjectReader::CState {
    // Declared before the document so that it is made first and destroyed last: poppler's global
    // parameters must exist as long as a document uses them.
    GlobalParamsIniter params{&QuietErrors};
    std::unique_ptr<PDFDoc> document;
};

// The one password is tried as both owner and user password; an empty one is passed as none. If
// the document cannot be opened it is dropped, and the null pointer is what ReadPage tests.
CPdfObjectReader::CPdfObjectReader(const std::string& path, const std::string& password) : state(new CState) {
    std::optional<GooString> key;
    if (!password.empty()) {
        key.emplace(password.c_str());
    }
    state->document = std::make_unique<PDFDoc>(std::make_unique<GooString>(path.c_str()), key, key);
    if (!state->document->isOk()) {
        state->document.reset();
    }
}

CPdfObjectReader::~CPdfObjectReader() = default;

// The index counts from 0, while poppler counts pages from 1. An index out of range leaves the
// lists as they were. The callbacks run inside displayPage, so the lists are complete on return.
void CPdfObjectReader::ReadPage(int index, int resolution, IObjectCollection* rasters, IObjectCollection* shadings,
                                IObjectCollection* drawings) {
    if (!state->document || index < 0 || index >= state->document->getNumPages()) {
        return;
    }
    CObjectCollector collector(resolution, rasters, shadings, drawings);
    // The same boxes and turn as the page image: the crop box, the page's own rotation.
    state->document->displayPage(&collector, index + 1, resolution, resolution, 0, false, true, false, nullptr, nullptr,
                                 &SkipAnnotations, nullptr);
}

} // namespace Engine
