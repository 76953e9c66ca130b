#pragma once

// Whole-image operations on run-length images (crop, margins, axis swap, inversion,
// run filters, clipping, output into a host image document), and the indexed
// run-length image whose runs also carry the number of the connected component they
// belong to, with its conversions back to plain images.

#include <cstdint>

#include "Host/ImageDocument.h"
#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/Map.h"
#include "OxObj/Object.h"
#include "Core/RunLength/RLEImageBody.h"
#include "Core/RunLength/RLERowStorage.h"
#include "Export/RectangularArea.h"
#include "Core/Regions/RegionN.h"

// Every operation replaces the body it is given by a new or rewritten one and checks
// the result: an invalid result is an internal error of source "IndexedRLEImage" and
// leaves the caller's body as it was. An empty body is an internal error ("Object.h"
// 252). Operations whose rows never get longer rewrite an unshared body in place.
class CRLEImage {
public:
    using TBody = OxObj::CPtr<CRLEImageBody>;

    // The part inside rect ∩ the image, moved to the origin; nothing when that is the
    // whole image. An empty intersection gives an invalid image.
    static void Crop(TBody& body, const OxObj::CRect& rect);
    // The image grown by the margins, its content moved by (left, top); nothing when
    // all are 0. A negative margin is an internal error.
    static void AddMargins(TBody& body, int left, int top, int right, int bottom);
    // The image with x and y exchanged.
    static void SwapAxes(TBody& body);
    // Every row complemented within the width.
    static void Invert(TBody& body);
    // Runs not longer than length removed.
    static void RemoveShortRuns(TBody& body, int length);
    // Consecutive runs whose gap (next start - previous end) is at most gap joined.
    static void CloseGaps(TBody& body, int gap);
    // a > 0: every run's end moves right by a and absorbs the runs it reaches; a <= 0:
    // every end moves left by -a and runs that become empty vanish. Starts never move.
    // Runs are then cut at the width and gaps of at most gap closed.
    static void DilateRows(TBody& body, int a, int gap);
    // Runs outside rect ∩ the image removed (cut at its sides), coordinates unchanged;
    // nothing when that is the whole image.
    static void ClipToRect(TBody& body, const OxObj::CRect& rect);
    // Runs outside the region removed.
    static void ClipToRegion(TBody& body, const Rgn::CRegion& region);

    // A new black-and-white host document of the body's size holding its rows, made
    // through "Image.ImageServices" (internal error 604 when that cannot be made);
    // parameter is the document's resolution.
    static OxObj::CPtr<Image::IImageDocument> ToImageDocument(const CRLEImageBody& body, int parameter);
};

// One run of an indexed row and the number of the component it belongs to.
struct CIndexedRun {
    RLELine::CRun run;
    std::int32_t component;
};

struct CIndexedRunTraits {
    using TEntry = CIndexedRun;
    static constexpr TEntry Terminator() { return CIndexedRun{RLELine::Terminator, 0}; }
    static RLELine::CRun RunOf(const TEntry& entry) { return entry.run; }
};

// A set of component numbers.
using TComponentSet = OxObj::CMap<std::int32_t, bool>;

// A run-length image whose runs carry their component numbers; rows are filled in
// order as in CRLEImageBody (AllocRow, write, CommitRow, or AppendRow).
class CIndexedRLEImage : public OxObj::CFastObject {
public:
    static constexpr int DefaultChunkSize = -1;

    CIndexedRLEImage(int width, int height, int chunkSize = DefaultChunkSize);

    int Width() const { return width; }
    int Height() const { return height; }
    int RowsFilled() const { return rows.RowsFilled(); }

    CIndexedRun* AllocRow(int n) { return rows.AllocRow(n); }
    void CommitRow(const CIndexedRun* end) { rows.CommitRow(end); }
    void AppendRow(const CIndexedRun* row) { rows.AppendRow(row); }
    const CIndexedRun* RowStart(int row) const { return rows.RowStart(row); }
    const CIndexedRun* RowEnd(int row) const { return rows.RowEnd(row); }

    // Size positive, width below 32767, every row filled and valid for the width.
    bool IsValid() const;

    // All runs, component numbers dropped (internal error 699 when invalid).
    OxObj::CPtr<CRLEImageBody> ToRLEImage() const;
    // Rows above and below the rectangle empty; inside it the runs clipped to its
    // columns; coordinates unchanged (internal error 721 when invalid).
    OxObj::CPtr<CRLEImageBody> ToRLEImageInRect(const CRectangularArea& rect) const;
    // As ToRLEImageInRect, keeping only the runs whose component is in the set
    // (internal error 792 when invalid).
    OxObj::CPtr<CRLEImageBody> ToRLEImageOfIndexes(const CRectangularArea& rect, const TComponentSet& components) const;
    // As ToRLEImageOfIndexes for the components of the list.
    OxObj::CPtr<CRLEImageBody> ToRLEImageOfList(const CRectangularArea& rect,
                                                const OxObj::CArray<std::int32_t>& components) const;

private:
    int width;
    int height;
    CRLERowStorage<CIndexedRunTraits> rows;

    template <class TKeep>
    OxObj::CPtr<CRLEImageBody> PlainImageOf(int left, int top, int right, int bottom, TKeep keep, int line) const;
};

// An indexed image kept together with a value (the number of its components).
class CRLEImageHolder {
public:
    CRLEImageHolder(const OxObj::CPtr<CIndexedRLEImage>& image, int value) : image(image), value(value) {}

    const OxObj::CPtr<CIndexedRLEImage>& Image() const { return image; }
    int Value() const { return value; }

private:
    OxObj::CPtr<CIndexedRLEImage> image;
    int value;
};
