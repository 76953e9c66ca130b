/*
 * Keeps a page image together with how it was derived from another document, and makes new
 * documents from it. CreateModifiedDocument crops, fills, repaints, converts, inverts and turns a
 * copy of the pixels as its mode object asks, then stores the crop and the turn in the new
 * document beside a pointer to its source. The mapping calls walk those pointers to carry points,
 * rectangles and regions between a document and its ancestors. GetImage keeps a black-and-white
 * form of a grey or colour image, which has to be dropped whenever the image is replaced or its
 * resolution changes.
 */
#include "ImageDocumentImpl.h"

#include <algorithm>

#include "HostRegion.h"
#include "OxObj/Exception.h"
#include "OxObj/Memory.h"

namespace EngineHost {

namespace {

// The cut of a black-and-white form where nothing finds a better one.
constexpr int middleGrey = 128;

} // namespace

using OxObj::CPoint;
using OxObj::CPtr;
using OxObj::CRect;

// The region is copied into a new one, so the caller may change or reuse its own afterwards. A
// null region or a which other than 0 and 1 is an internal error.
void CRepaintList::Add(const Image::IRegion* region, DWORD value, int which) {
    if (region == nullptr || (which != 0 && which != 1)) {
        OX_INTERNAL_ERROR();
    }
    CPtr<Image::IRegion> copy(new CHostRegion);
    copy->Assign(region);
    items.push_back({copy, value, which});
}

// The region handed out is the list's own copy, not a fresh one: changing it changes what
// PaintInto paints.
void CRepaintList::GetItem(int index, CPtr<Image::IRegion>& region, DWORD& value, int& which) const {
    if (index < 0 || index >= GetCount()) {
        OX_INTERNAL_ERROR();
    }
    region = items[index].region;
    value = items[index].value;
    which = items[index].which;
}

// The regions are in page pixels and the offset is the page position of the buffer's top left
// pixel: with offset (100, 40), page pixel (120, 50) is painted at (20, 10). Parts outside the
// buffer are clipped by ForEachPixelIn. Items are painted in the order they were added, so a later
// one covers an earlier one where they overlap.
void CRepaintList::PaintInto(CImageBuffer& buffer, int offsetX, int offsetY) const {
    for (const CItem& item : items) {
        // The value is a colour reference plus one, which leaves 0 free to mean that nothing is
        // painted: 1 stands for colour reference 0, black.
        if (item.value == 0) {
            continue;
        }
        const Image::CColorValue color = Image::ColorValueFromColorRef(item.value - 1);
        for (const CRect& rect : CHostRegion::RectsOf(item.region.Get())) {
            CRect area = rect;
            area.Offset(-offsetX, -offsetY);
            buffer.ForEachPixelIn(area, [&](int x, int y) { buffer.Paint(x, y, color); });
        }
    }
}

// Takes any angle in degrees with a denominator other than 0. Whether it is a quarter turn is
// checked only when RotationCode is asked.
void CCreateDocumentMode::SetRotation(int numerator, int denominator) {
    if (denominator == 0) {
        OX_INTERNAL_ERROR();
    }
    rotation = OxObj::rational(numerator, denominator);
}

void CCreateDocumentMode::SetScale(int numerator, int denominator) {
    if (numerator <= 0 || denominator <= 0) {
        OX_INTERNAL_ERROR();
    }
    scaleNumerator = numerator;
    scaleDenominator = denominator;
}

void CCreateDocumentMode::GetScale(int& numerator, int& denominator) const {
    numerator = scaleNumerator;
    denominator = scaleDenominator;
}

void CCreateDocumentMode::Reset() {
    attributes = 0;
    rotation = OxObj::rational();
    fill = Image::WhiteColorValue;
    scaleNumerator = scaleDenominator = 1;
    resolution = 0;
    repaint->Clear();
}

// Translates the angle when the document is made: 90 gives a code, 45 gives -1 from
// RotationCodeOfAngle and so an internal error.
int CCreateDocumentMode::RotationCode() const {
    const int code = RotationCodeOfAngle(rotation);
    if (code < 0) {
        OX_INTERNAL_ERROR(); // only quarter turns are offered
    }
    return code;
}

// The null test must come before the size is read, as GetWidth and GetHeight go through the image.
// The crop starts as the whole image; CreateModifiedDocument overwrites it with the part kept of
// the source.
CImageDocument::CImageDocument(Image::IImage* image, const OxObj::CUnicodeString& name) : image(image), name(name) {
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    crop = CRect(0, 0, GetWidth(), GetHeight());
}

int CImageDocument::GetWidth() const { return image->GetInfo()->GetWidth(); }

int CImageDocument::GetHeight() const { return image->GetInfo()->GetHeight(); }

int CImageDocument::GetColorKind() const { return image->GetColorKind(); }

Image::IImage* CImageDocument::GetColorImage() {
    return GetColorKind() == Image::CK_BlackWhite ? nullptr : image.Get();
}

// A black-and-white image is returned as it is. Otherwise the kept form is returned while the
// change count of the host image still equals the one it was made at, and is made anew when the
// count has moved on.
Image::IImage* CImageDocument::GetImage() {
    if (GetColorKind() == Image::CK_BlackWhite) {
        return image.Get();
    }
    // Made again when the image was written since.
    auto* host = dynamic_cast<CHostImage*>(image.Get());
    // Read before the conversion: if the count moves while the form is being made, the older count
    // is what gets stored, and the next call converts again.
    const uint64_t changes = host != nullptr ? host->Buffer().Changes() : 0;
    // Asked for often: the lock is taken only to make it.
    if (Image::IImage* made = blackWhiteMade.load(std::memory_order_acquire);
        made != nullptr && host != nullptr && changes == blackWhiteMadeChanges.load(std::memory_order_acquire)) {
        return made;
    }
    const std::lock_guard<std::mutex> guard(blackWhiteLock);
    // Tested again under the lock, since another thread may have made the form while this one
    // waited. An image that is not a host image has no change count, so it is converted on each
    // call.
    if (blackWhite.IsNull() || host == nullptr || changes != blackWhiteChanges) {
        // The document keeps the image: it is made under the process's own
        // manager, not under a caller's call-long heap.
        OxObj::CMemoryManagerSwitcher defaultManager(nullptr);
        // A host image is converted from its own pixels, without a copy first,
        // and shares the conversion with its black-and-white reads.
        if (host != nullptr && inkCut != middleGrey) {
            // The form shared through BlackWhite takes no cut from this document, so a document
            // with a cut of its own makes its own form here.
            blackWhite = CHostImage::Create(host->Buffer().Binarized(inkCut));
        } else {
            blackWhite =
                    host != nullptr
                            ? host->BlackWhite()
                            : CHostImage::Create(CHostImage::BufferOf(image.Get()).ConvertedTo(Image::CK_BlackWhite));
        }
        blackWhiteChanges = changes;
    }
    // Published for host images alone, because the test without the lock needs a change count to
    // compare.
    if (host != nullptr) {
        blackWhiteMadeChanges.store(changes, std::memory_order_release);
        blackWhiteMade.store(blackWhite.Get(), std::memory_order_release);
    }
    return blackWhite.Get();
}

// blackWhiteChanges can keep its old value: the null blackWhite is enough to make GetImage convert
// again.
void CImageDocument::ForgetBlackWhite() {
    const std::lock_guard<std::mutex> guard(blackWhiteLock);
    blackWhiteMade.store(nullptr, std::memory_order_release);
    blackWhite.Release();
}

// A host image is changed in place; any other is replaced by a host copy carrying the new
// resolution. The ink cut stays, as the pixels are the same.
void CImageDocument::SetResolution(int horizontal, int vertical) {
    if (horizontal <= 0 || vertical <= 0) {
        OX_INTERNAL_ERROR();
    }
    if (auto* host = dynamic_cast<CHostImage*>(image.Get())) {
        host->SetResolution(horizontal, vertical);
    } else {
        CImageBuffer buffer = CHostImage::BufferOf(image.Get());
        buffer.SetResolution(horizontal, vertical);
        image = CHostImage::Create(std::move(buffer));
    }
    // Setting the resolution of a CImageBuffer does not raise its change count, so GetImage would
    // not notice that its form has the old resolution.
    ForgetBlackWhite();
}

// The copy gets an image of its own but shares the source. With the same source, crop and turn,
// its mapping calls give the same results as this document's. The black-and-white form is not
// carried over: it is made on demand, with the same ink cut.
CPtr<Image::IImageDocument> CImageDocument::Copy() const {
    CPtr<Image::IImage> copy = CHostImage::Create(CHostImage::BufferOf(image.Get()));
    auto* document = new CImageDocument(copy.Get(), name);
    document->source = source;
    document->crop = crop;
    document->rotationCode = rotationCode;
    document->inverted = inverted;
    document->cleanBackground = cleanBackground;
    document->skew = skew;
    document->transformations = transformations;
    document->inkCut = inkCut;
    return CPtr<IImageDocument>(document);
}

void CImageDocument::GetTransformations(OxObj::CArray<Image::CImageTransformation>& steps) const {
    steps.DeleteAll();
    for (const Image::CImageTransformation& step : transformations) {
        steps.Add(step);
    }
}

// Kind 1 gives a region covering the whole page; for another kind out is emptied.
void CImageDocument::GetReferenceObject(CPtr<OxObj::IObject>& out, int kind) {
    if (kind != 1) {
        out.Release();
        return;
    }
    out = CPtr<OxObj::IObject>(new CHostRegion(CRect(0, 0, GetWidth(), GetHeight())));
}

// Source, crop and turn are kept, so the mapping calls go on using the geometry the document was
// made with, whatever the size of the new image.
void CImageDocument::SetImage(Image::IImage* newImage) {
    if (newImage == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    image = newImage;
    // The cut was found on the pixels replaced.
    inkCut = middleGrey;
    ForgetBlackWhite();
}

// The region and the repaint list are in pixels of this document. The order of the steps matters:
// the ink level is measured before the fill and the repaint alter the pixels, both are painted
// before the conversion and the inversion so that they go through them too, and the turn comes
// last because everything before it counts in unturned coordinates.
CPtr<Image::IImageDocument> CImageDocument::CreateModifiedDocument(const Image::IRegion* region,
                                                                   Image::ICreateDocumentMode* mode, DWORD flags,
                                                                   const OxObj::CUnicodeString& newName) {
    auto* creation = dynamic_cast<CCreateDocumentMode*>(mode);
    if (creation == nullptr) {
        OX_INTERNAL_ERROR_AT("Errors.h", 128);
    }
    int scaleNumerator = 1;
    int scaleDenominator = 1;
    creation->GetScale(scaleNumerator, scaleDenominator);
    // Compared as numbers, not as a ratio reduced: 2/2 passes, 1/2 is an internal error.
    if (scaleNumerator != scaleDenominator) {
        OX_INTERNAL_ERROR(); // a modified document keeps the size of its source
    }
    // The source's pixels are read in place: only the kept part is copied.
    const std::shared_ptr<const CImageBuffer> pixels = CHostImage::PixelsOf(image.Get());
    const CImageBuffer& original = *pixels;
    const CRect page(0, 0, original.Width(), original.Height());
    std::vector<Image::CImageTransformation> steps;

    // Crop to the region's bounds; outside the region the fill.
    CRect kept = page;
    if ((flags & Image::MDF_Crop) != 0 && region != nullptr) {
        kept.Intersect(region->GetBoundingRect(), page);
    }
    // From here a pixel of the page is found in the buffer at its position less kept.left and
    // kept.top.
    CImageBuffer buffer = original.Cropped(kept);
    // A black-and-white copy is cut at the grey levels of the region itself,
    // read before the fill paints around it; a grey or colour copy keeps the
    // same cut for its own black-and-white form.
    const bool blackWhite = (creation->GetAttributes() & Image::CDM_KeepImageModeMask) == 0 &&
                            buffer.ColorKind() != Image::CK_BlackWhite;
    // Stays at the middle for a black-and-white source, which has no grey levels to measure.
    int inkThreshold = middleGrey;
    if (buffer.ColorKind() != Image::CK_BlackWhite) {
        std::vector<CRect> inside;
        if ((flags & Image::MDF_Crop) != 0 && region != nullptr) {
            for (const CRect& rect : CHostRegion::RectsOf(region)) {
                // Moved into the buffer's coordinates: with kept.left at 100, a rectangle from 120
                // to 150 runs from 20 to 50.
                inside.push_back(CRect(rect.left - kept.left, rect.top - kept.top, rect.right - kept.left,
                                       rect.bottom - kept.top));
            }
        } else {
            inside.push_back(CRect(0, 0, buffer.Width(), buffer.Height()));
        }
        inkThreshold = buffer.InkThreshold(inside);
    }
    // Recorded only when the crop removes something. A region whose bounds are the whole page adds
    // no crop step, though the fill is still painted around it.
    if (kept != page) {
        steps.push_back({Image::TK_Crop, kept, {}, 0, 0});
    }
    if ((flags & Image::MDF_Crop) != 0 && region != nullptr) {
        // What is left of the bounds once the region is taken out, such as the notch of an
        // L-shaped region; a region that is one rectangle within the page leaves nothing to fill.
        CHostRegion outside(kept);
        outside.Subtract(region);
        for (const CRect& rect : CHostRegion::RectsOf(&outside)) {
            for (int y = rect.top; y < rect.bottom; y++) {
                for (int x = rect.left; x < rect.right; x++) {
                    buffer.Paint(x - kept.left, y - kept.top, creation->GetFill());
                }
            }
        }
    }
    if ((flags & Image::MDF_Repaint) != 0 && creation->Repaint().GetCount() > 0) {
        creation->Repaint().PaintInto(buffer, kept.left, kept.top);
        steps.push_back({Image::TK_Repaint, {}, {}, 0, 0});
    }
    // Without any keep-mode bit the new document is black-and-white.
    if (blackWhite) {
        buffer = inkThreshold == middleGrey ? buffer.ConvertedTo(Image::CK_BlackWhite) : buffer.Binarized(inkThreshold);
        steps.push_back({Image::TK_ColorChange, {}, {}, 0, Image::CK_BlackWhite});
    }
    const bool invert = (creation->GetAttributes() & Image::CDM_Inverted) != 0;
    if (invert) {
        buffer = buffer.Inverted();
        steps.push_back({Image::TK_Inversion, {}, {}, 0, 0});
    }
    const int code = creation->RotationCode();
    if (code != Image::RC_None) {
        buffer = buffer.Rotated(code);
        steps.push_back({Image::TK_QuarterTurn, {}, creation->GetRotation(), code, 0});
    }
    // A resolution of 0 in the mode leaves the buffer's own.
    if (creation->GetResolution() > 0) {
        buffer.SetResolution(creation->GetResolution(), creation->GetResolution());
    }

    CPtr<Image::IImage> newImage = CHostImage::Create(std::move(buffer));
    auto* document = new CImageDocument(newImage.Get(), newName);
    CPtr<IImageDocument> result(document);
    // The new document holds its source. Its crop is in the source's pixels and its turn applies
    // after the crop; MapOnce relies on both.
    document->source = this;
    document->crop = kept;
    document->rotationCode = code;
    document->inverted = invert;
    document->cleanBackground = cleanBackground;
    document->skew = skew;
    // These are the steps from the direct source to this document; the source's own steps are not
    // included.
    document->transformations = std::move(steps);
    if (!blackWhite) {
        // Inverted, the ink of the cut is the paper: a pixel of the new image
        // is ink below the mirrored level.
        document->inkCut = invert ? 2 * middleGrey - inkThreshold : inkThreshold;
    }
    return result;
}

namespace {

// RotateRect and RotatePoint under one name for the mapping below.
CRect Rotated(const CRect& rect, int width, int height, int rotationCode) {
    return RotateRect(rect, width, height, rotationCode);
}

CPoint Rotated(const CPoint& point, int width, int height, int rotationCode) {
    return RotatePoint(point, width, height, rotationCode);
}

} // namespace

// Maps across one derivation, between this document and its direct source. From the source, the
// crop's corner is subtracted and then the turn applied; towards it, the turn is undone first and
// the corner added last. Nothing is clipped: without a turn, a crop starting at (100, 50) takes
// (120, 60) to (20, 10) and (90, 40) to (-10, -10).
template <typename Value>
Value CImageDocument::MapOnce(const Value& value, bool toSource) const {
    if (toSource) {
        // The value lies in the turned image, so undoing the turn needs the turned size: a crop of
        // 200 x 100 after a 90 degree turn is 100 x 200.
        const OxObj::CSize size = RotatedSize(crop.Width(), crop.Height(), rotationCode);
        Value result = Rotated(value, size.cx, size.cy, InverseRotation(rotationCode));
        result.Offset(crop.left, crop.top);
        return result;
    }
    Value moved = value;
    moved.Offset(-crop.left, -crop.top);
    return Rotated(moved, crop.Width(), crop.Height(), rotationCode);
}

// Collects the documents whose mappings lead over the given number of steps, this one first. For 2
// steps that is this document and its source; the document arrived at is not in the list. Returns
// false for 0 steps or when the sources run out too early.
bool CImageDocument::Chain(int steps, int reserved, std::vector<const CImageDocument*>& chain) const {
    if (reserved != 1 || steps < 0) {
        OX_INTERNAL_ERROR(); // the leading arguments are (steps, 1)
    }
    const CImageDocument* document = this;
    for (int i = 0; i < steps; i++) {
        if (document == nullptr || document->source.IsNull()) {
            return false;
        }
        chain.push_back(document);
        document = dynamic_cast<const CImageDocument*>(document->source.Get());
        // The last source may be some other kind of document, as its own crop and turn are not
        // needed; one in the middle must be a CImageDocument to go on from.
        if (document == nullptr && i + 1 < steps) {
            return false;
        }
    }
    return steps > 0;
}

// The chain is complete before the first value is touched, so a false result leaves the values as
// they were.
template <typename Value>
bool CImageDocument::MapThroughChain(int steps, int reserved, bool toSource, std::span<Value> values) const {
    std::vector<const CImageDocument*> chain;
    if (!Chain(steps, reserved, chain)) {
        return false;
    }
    // Towards the source the nearest document maps first; back from it, the farthest.
    if (!toSource) {
        // If C was made from B and B from A, the chain from C is C, B. A value coming from A has
        // to pass B's crop and turn before C's.
        std::reverse(chain.begin(), chain.end());
    }
    for (Value& value : values) {
        for (const CImageDocument* document : chain) {
            value = document->MapOnce(value, toSource);
        }
    }
    return true;
}

bool CImageDocument::MapRegionThroughChain(int steps, int reserved, bool toSource, Image::IRegion* region) const {
    if (region == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    // Works on a copy of the rectangles, and the region is written only after the mapping
    // succeeded. Quarter turns and shifts take rectangles to rectangles, so the region can be
    // mapped one by one.
    std::vector<CRect> mapped = CHostRegion::RectsOf(region);
    if (!MapThroughChain(steps, reserved, toSource, std::span<CRect>(mapped))) {
        return false;
    }
    OxObj::CArray<CRect> rects;
    for (const CRect& rect : mapped) {
        rects.Add(rect);
    }
    region->SetRects(rects);
    return true;
}

bool CImageDocument::RegionToSource(int steps, int reserved, Image::IRegion* region) const {
    return MapRegionThroughChain(steps, reserved, true, region);
}

// The span of one lies over the caller's own rectangle, which is therefore changed in place, and
// only when the result is true.
bool CImageDocument::RectToSource(int steps, int reserved, CRect& rect) const {
    return MapThroughChain(steps, reserved, true, std::span<CRect>(&rect, 1));
}

bool CImageDocument::PointToSource(int steps, int reserved, CPoint& point) const {
    return MapThroughChain(steps, reserved, true, std::span<CPoint>(&point, 1));
}

// The region is given in the pixels of the ancestor the given number of steps back and comes out
// in this document's pixels.
bool CImageDocument::RegionFromSource(int steps, int reserved, Image::IRegion* region) const {
    return MapRegionThroughChain(steps, reserved, false, region);
}

bool CImageDocument::RectFromSource(int steps, int reserved, CRect& rect) const {
    return MapThroughChain(steps, reserved, false, std::span<CRect>(&rect, 1));
}

bool CImageDocument::PointFromSource(int steps, int reserved, CPoint& point) const {
    return MapThroughChain(steps, reserved, false, std::span<CPoint>(&point, 1));
}

// Gives the band of the given width along the page edges: on a 100 x 80 page a margin of 10 leaves
// out the inside from (10, 10) to (90, 70). A margin of 0 or less gives an empty region, not a
// null one.
void CImageDocument::GetBorderRegion(CPtr<Image::IRegion>& out, int margin) const {
    auto* border = new CHostRegion;
    out = CPtr<Image::IRegion>(border);
    if (margin <= 0) {
        return;
    }
    const CRect page(0, 0, GetWidth(), GetHeight());
    border->SetRect(page);
    CRect inner = page;
    inner.Inflate(-margin, -margin);
    border->SubtractRect(inner);
}

// The buffer is moved into the image, so a caller that moves it in as well avoids a copy of the
// pixels. The document has no source, so mapping calls on it return false for a valid number of
// steps.
CPtr<Image::IImageDocument> CreatePageDocument(CImageBuffer buffer, const OxObj::CUnicodeString& name) {
    CPtr<Image::IImage> image = CHostImage::Create(std::move(buffer));
    return CPtr<Image::IImageDocument>(new CImageDocument(image.Get(), name));
}

} // namespace EngineHost
