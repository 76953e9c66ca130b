// The passes over a PDF page: a scan that draws nothing and finds a page
// that is one raster alone, and the render of its pixels by poppler's Splash
// renderer; a born-digital page's objects are collected on the way as the
// host's page objects.
#pragma once

#include <chrono>
#include <memory>

#include <poppler/OutputDev.h>
#include <poppler/SplashOutputDev.h>

#include "Host/ImageServices.h"
#include "Host/Layout.h"

class SplashClip;

namespace Engine {

// Limits that keep a small hostile file from forcing huge work on one page.
// They hold for everything the page draws: its own content, the forms it
// draws (nested or not), its patterns, Type 3 glyphs and the appearances of
// its annotations.
struct CRenderLimits {
    // Decoded image pixels a page may draw in all, over all its image draws
    // (a one-bit pixel counts a quarter, see bitonalPixelsPerCharge).
    long long imagePixelsPerPage = 1LL << 30;
    // The render stops after this long (none when zero).
    std::chrono::milliseconds timeLimit{0};
    // Painting operations (fills, strokes, clips, glyphs, images, shadings,
    // pattern fills) a page may make: a dense map has a few hundred thousand.
    long long operationsPerPage = 4'000'000;
    // Bytes the objects collected from a page may take (the drawings' paths
    // above all), beside the page's bitmap.
    long long collectedBytesPerPage = 128LL << 20;
};

// One-bit image pixels that count as one pixel against the budget.
constexpr long long bitonalPixelsPerCharge = 4;

// Why a render ended early.
enum TRenderFailure {
    RF_None,
    RF_ImageTooLarge,     // an image claims more pixels than its data or the page's budget allows
    RF_TimeLimit,         // the page took longer than the time limit
    RF_TooManyOperations, // the page paints more often than the operation limit allows
    RF_DrawingTooLarge    // the objects collected from the page outgrew their memory bound
};

// Whether every pixel of a row of width three-byte pixels is grey (its three
// bytes the same).
bool IsGreyRow(const unsigned char* row, int width);

// An image object of a PDF file, by its object number and generation
// (number 0: none).
struct CSourceImage {
    int number = 0;
    int generation = 0;
    bool IsSet() const { return number > 0; }
};

// The raster a page is made of alone: drawn over the whole page, opaque,
// one of its pixels to one of the page's (within a pixel), upright, flipped or
// turned by quarter turns, with nothing drawn after it that shows.
struct CPageRaster {
    OxObj::CPtr<Image::IImage> image; // its own decoded pixels, as collected (grey when they all are)
    int width = 0, height = 0;        // its size in pixels
    double matrix[6] = {};            // its unit square on the page's pixels (row 0 at v = 1)
    CSourceImage source;              // the file's image object it was drawn from (none: an inline image)
};

// What the two passes over a page share: the page's limits and what it has
// used of them, the collections of its objects (null: nothing is collected:
// each image as a raster (its own pixels when it has at most
// EngineHost::MaxPagePixels and is not a mask), each shading or tiling pattern
// as the area it paints, each stroke or fill of a path as a drawing with its
// graphics state; annotations are not collected), and the raster the page may
// be made of alone.
class CPagePass {
public:
    // Whether the pass must stop (poppler's abort check, made every few
    // operators at every level of nesting). Once stopped, every painting
    // operation, form, pattern, Type 3 glyph and annotation that is still
    // reached is skipped, so the interpreter leaves each level at once.
    bool ShouldStop();
    // Whether painting is over: a limit was passed or a scan met something
    // that shows.
    bool Stopped() const { return failure != RF_None || ended; }
    TRenderFailure Failure() const { return failure; }
    // Called before the first annotation is drawn: what follows is not the page's own.
    void BeginAnnotations() { inAnnotations = true; }
    // The raster the page just gone over is made of alone (see CPageRaster),
    // or null when it shows anything else: text, drawings, shadings, other
    // images, masks, transparency or annotations that draw.
    const CPageRaster* PageRaster() const;
    // The file's image object the page just gone over shows alone, drawn over
    // the whole page upright at any scale (the page image is that image's
    // pixels scaled to the page), opaque and unclipped; none when anything
    // else shows or the image is not upright.
    CSourceImage PageImage() const { return transparency ? CSourceImage() : pageImage; }
    // Lets go of the page: its raster and collections (the page has them).
    void EndPage();
    // The page's resolution, limits and deadline, for a pass after this one.
    int Resolution() const { return resolution; }
    const CRenderLimits& Limits() const { return limits; }
    std::chrono::steady_clock::time_point Deadline() const { return deadline; }

protected:
    // A scan (scanning) ends at the first thing that shows.
    explicit CPagePass(bool scanning) : scan(scanning) {}
    ~CPagePass() = default;
    void BeginPass(int resolution, const CRenderLimits& limits, std::chrono::steady_clock::time_point deadline,
                   IObjectCollection* rasters, IObjectCollection* shadings, IObjectCollection* drawings);

    // Counts one painting operation; false (the operation is skipped) once
    // the pass has stopped or this operation passes a limit.
    bool Admit();
    // Whether a form is entered (poppler asks before each form it draws):
    // each counts as an operation and the clock is read, since forms that
    // draw forms multiply the work while painting nothing (poppler checks
    // for a stop only after painting operators).
    bool AdmitForm() { return Admit() && !ShouldStop(); }
    // Charges bytes of collected objects to the page's bound; false (and the
    // pass stops) past it.
    bool AdmitCollected(long long bytes);
    bool Collecting() const { return rasters != nullptr && !inAnnotations && !ended; }
    // Charges an image draw to the page's budget; false (and the pass
    // stops) when the image claims more than its data or the budget allows.
    bool AdmitImage(Stream* stream, int width, int height, int componentBits);
    void AddDrawing(GfxState* state, DWORD paint);
    void AddShading(GfxState* state);
    void AddRaster(GfxState* state, int width, int height, OxObj::CPtr<Image::IImage> image);
    // Something that shows was drawn: the page is no longer its raster alone.
    // A scan ends there.
    void Shows() {
        drawnOver = true;
        pageImage = CSourceImage();
        ended = scan;
    }
    void MarkTransparency() {
        transparency = true;
        Shows();
    }
    // Whether an image drawn now, under the clip, would lie on the page of
    // the size one to one, opaque and unclipped, before any annotation or
    // transparency.
    bool CouldBePageRaster(GfxState* state, int width, int height, int pageWidth, int pageHeight,
                           SplashClip& clip) const;
    // Takes an image drawn with its own pixels that could be the page's
    // raster (CouldBePageRaster) as the page's raster.
    void TakePageRaster(GfxState* state, Object* ref, int width, int height, const OxObj::CPtr<Image::IImage>& image);
    // An image was just drawn as the page's last thing that shows: it is the
    // page's image (PageImage) when it is the file's image object drawn over
    // the whole page upright, opaque, unclipped and with no colours keyed out.
    void NotePageImage(GfxState* state, Object* ref, bool keyed, int pageWidth, int pageHeight, SplashClip& clip);

    int resolution = 0;
    CRenderLimits limits;
    std::chrono::steady_clock::time_point deadline;
    long long imagePixels = 0;
    long long operations = 0;
    long long collectedBytes = 0;
    TRenderFailure failure = RF_None;
    bool inAnnotations = false;
    const bool scan;
    bool ended = false; // a scan met something that shows
    CPageRaster pageRaster;
    int pageRasterDraw = -1;   // the image draw (counted from 0) the page's raster came from
    int imageDraws = 0;        // images drawn so far (drawImage calls)
    bool drawnOver = false;    // something showed after the page's raster (or with none)
    CSourceImage pageImage;    // see PageImage (none once something showed after it)
    bool transparency = false; // a transparency group or soft mask: the page is rendered
    IObjectCollection* rasters = nullptr;
    IObjectCollection* shadings = nullptr;
    IObjectCollection* drawings = nullptr;
};

// The first pass over a page: it draws nothing and allocates no page
// bitmap. It answers the interpreter as the renderer does, follows the clip
// as the renderer would, decodes and collects the images that may be the
// page's raster (their own pixels read straight from their streams) and ends
// at the first thing that shows otherwise (a born-digital page stops at its
// first text or drawing, before any font is loaded). RasterOnly() then tells
// whether the page is its raster alone; else the page is rendered in full by
// CPageRenderDevice, which takes the raster this pass decoded.
class CPageScanDevice : public OutputDev, public CPagePass {
public:
    CPageScanDevice();
    ~CPageScanDevice() override;
    // Starts a page: its resolution, limits (the time limit starts now) and
    // the collections of its objects.
    void BeginPage(int resolution, const CRenderLimits& limits, IObjectCollection* rasters, IObjectCollection* shadings,
                   IObjectCollection* drawings);
    // Whether the pass ran to the end of the page and found it one raster
    // alone (PageRaster() holds it).
    bool RasterOnly() const { return !ended && failure == RF_None && PageRaster() != nullptr; }
    // Whether the pass ran to the end of the page and met nothing drawn on
    // it (no painting, no image): the page is its blank paper.
    bool DrawsNothing() const { return !ended && failure == RF_None && imageDraws == 0 && pageRaster.image.IsNull(); }
    // The page's size in pixels, as the renderer's bitmap would have it (0 before the page started).
    int PageWidth() const { return pageWidth; }
    int PageHeight() const { return pageHeight; }

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return true; }
    bool useTilingPatternFill() override { return true; }
    bool useShadedFills(int type) override;
    bool useDrawForm() override { return !AdmitForm(); }
    void drawForm(Ref) override {}
    bool checkTransparencyGroup(GfxState* state, bool knockout) override;

    void startPage(int pageNum, GfxState* state, XRef* xref) override;
    void saveState(GfxState* state) override;
    void restoreState(GfxState* state) override;
    void clip(GfxState* state) override;
    void eoClip(GfxState* state) override;
    void clipToStrokePath(GfxState* state) override;
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                  CharCode code, int nBytes, const Unicode* u, int uLen) override;
    bool beginType3Char(GfxState* state, double x, double y, double dx, double dy, CharCode code, const Unicode* u,
                        int uLen) override;
    void stroke(GfxState* state) override;
    void fill(GfxState* state) override;
    void eoFill(GfxState* state) override;
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override;
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) override;
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double tMin, double tMax) override;
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override;
    bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) override;
    bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* pattern, const double* matrix,
                           int x0, int y0, int x1, int y1, double xStep, double yStep) override;
    void drawImageMask(GfxState* state, Object* ref, Stream* stream, int width, int height, bool invert,
                       bool interpolate, bool inlineImage) override;
    void drawImage(GfxState* state, Object* ref, Stream* stream, int width, int height, GfxImageColorMap* colors,
                   bool interpolate, const int* maskColors, bool inlineImage) override;
    void drawMaskedImage(GfxState* state, Object* ref, Stream* stream, int width, int height, GfxImageColorMap* colors,
                         bool interpolate, Stream* maskStream, int maskWidth, int maskHeight, bool maskInvert,
                         bool maskInterpolate) override;
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* stream, int width, int height,
                             GfxImageColorMap* colors, bool interpolate, Stream* maskStream, int maskWidth,
                             int maskHeight, GfxImageColorMap* maskColors, bool maskInterpolate) override;
    void beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* blendingColorSpace, bool isolated,
                                bool knockout, bool forSoftMask) override;
    void setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc,
                     GfxColor* backdropColor) override;
    void setSoftMaskFromImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                                  bool inlineImg, double* baseMatrix) override;

private:
    friend class CPageRenderDevice;
    // Painting that shows: counted, and the pass ends.
    bool Painted();

    int pageWidth = 0, pageHeight = 0;
    // The clip as the renderer keeps it, on a one-pixel bitmap: a Splash of
    // its own only ever clips (it never draws), so the clip's rectangle may
    // be the page's.
    std::unique_ptr<SplashBitmap> clipBitmap;
    std::unique_ptr<Splash> clipper;
};

// The full render of a page after a scan that met something else: its
// pixels drawn by poppler's Splash renderer, top row first in blue, green,
// red bytes, rows without padding (the host image's own layout), and the
// objects it paints collected on the way. An image is decoded once: the
// renderer draws the pixels the collector read, and the raster the scan
// decoded is not decoded again where the renderer can draw it from its pixels.
class CPageRenderDevice : public SplashOutputDev, public CPagePass {
public:
    CPageRenderDevice();
    // Renders the page the scan went over: the counts start anew, the time
    // limit runs on. The device (and its bitmap and fonts) serves page after
    // page of one document: the bitmap is reused when the size stays.
    void BeginPage(const CPageScanDevice& scan, IObjectCollection* rasters, IObjectCollection* shadings,
                   IObjectCollection* drawings);
    // Lets go of the page, and of the scan's raster when it was not drawn.
    void EndPage();

    // Every shading, and every tiling pattern, reaches the device whole.
    bool useShadedFills(int type) override;
    // Forms are entered only while the render goes on: a stopped render
    // takes the form as drawn (drawForm, which draws nothing).
    bool useDrawForm() override { return !AdmitForm(); }
    void drawForm(Ref) override {}

    void clip(GfxState* state) override;
    void eoClip(GfxState* state) override;
    void clipToStrokePath(GfxState* state) override;
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                  CharCode code, int nBytes, const Unicode* u, int uLen) override;
    bool beginType3Char(GfxState* state, double x, double y, double dx, double dy, CharCode code, const Unicode* u,
                        int uLen) override;

    void stroke(GfxState* state) override;
    void fill(GfxState* state) override;
    void eoFill(GfxState* state) override;
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override;
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) override;
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double tMin, double tMax) override;
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override;
    bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) override;
    bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* pattern, const double* matrix,
                           int x0, int y0, int x1, int y1, double xStep, double yStep) override;
    void drawImageMask(GfxState* state, Object* ref, Stream* stream, int width, int height, bool invert,
                       bool interpolate, bool inlineImage) override;
    void drawImage(GfxState* state, Object* ref, Stream* stream, int width, int height, GfxImageColorMap* colors,
                   bool interpolate, const int* maskColors, bool inlineImage) override;
    void drawMaskedImage(GfxState* state, Object* ref, Stream* stream, int width, int height, GfxImageColorMap* colors,
                         bool interpolate, Stream* maskStream, int maskWidth, int maskHeight, bool maskInvert,
                         bool maskInterpolate) override;
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* stream, int width, int height,
                             GfxImageColorMap* colors, bool interpolate, Stream* maskStream, int maskWidth,
                             int maskHeight, GfxImageColorMap* maskColors, bool maskInterpolate) override;
    void beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* blendingColorSpace, bool isolated,
                                bool knockout, bool forSoftMask) override;
    void setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc,
                     GfxColor* backdropColor) override;
    void setSoftMaskFromImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                                  bool inlineImg, double* baseMatrix) override;

private:
    // A stroke or fill of the path: counted, collected as a drawing, and
    // drawn (draw) while the render goes on.
    template <class TDraw>
    void DrawPath(GfxState* state, DWORD paint, TDraw draw);
    // A shading or pattern: counted, collected as the area it paints, and
    // painted (paint, its answer returned) while the render goes on; once
    // stopped it counts as painted.
    template <class TPaint>
    bool PaintArea(GfxState* state, TPaint paint);
    // An image under a mask, once admitted: its pixels collected where they
    // are, its data then decoded once for both, and drawn (draw) from the
    // samples given.
    template <class TDraw>
    void DrawMaskedPixels(GfxState* state, Stream* stream, int width, int height, GfxImageColorMap* colors, TDraw draw);
    // Whether an image drawn now could be the page's raster (CouldBePageRaster).
    bool MayBePageRaster(GfxState* state, int width, int height);
    // An image was just drawn on the bitmap: see NotePageImage.
    void NoteDrawnImage(GfxState* state, Object* ref, const int* maskColors);

    // The raster the scan decoded and the image draw it came from (-1: none).
    OxObj::CPtr<Image::IImage> scanned;
    int scannedDraw = -1;
    int scannedWidth = 0, scannedHeight = 0;
};

} // namespace Engine
