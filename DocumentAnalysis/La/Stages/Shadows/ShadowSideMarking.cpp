// The second half of the shadow expert's base mode: low-quality blobs are cut along
// the kernel's edges, the objects of each side's shadow band are marked, the unshaded
// rectangle is trimmed by the shadow beside the kernel and the objects outside it
// are marked.

#include <algorithm>

#include "OxObj/Exception.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Export/RoundingDivisions.h"
#include "Stages/Shadows/ShadowExpert.h"
#include "Stages/Shadows/ShadowTools.h"

namespace {

constexpr int lowPictureQuality = 512;
constexpr int sideTextQuality = 501;
constexpr int sideTextPoints = 4;

// Returns a heap object that MakePiece itself keeps no hold of. A region that is a plain rectangle
// becomes a simple object and needs no region of its own; anything else keeps its exact shape. Of
// the source's flags, only the light-on-dark and vertical ones are carried over.
CImageObject* MakePiece(const CImageObject& source, const Rgn::CRegion& shape, const CRectangularArea& bounds) {
    CSimpleImageObject* piece = nullptr;
    if (shape.IsRectangle()) {
        piece = new CSimpleImageObject();
    } else {
        auto* regionPiece = new CNonRectangularSimpleImageObject();
        regionPiece->SetRegion(shape);
        piece = regionPiece;
    }
    // Class bits and statistics are copied as they stand, not recomputed for the smaller area. A
    // source that is not a simple image object leaves the piece with what its constructor gave it.
    if (const auto* simple = dynamic_cast<const CSimpleImageObject*>(&source)) {
        piece->ClassBitsForUpdate() = simple->ClassBits();
        piece->SetStatistics(simple->Statistics());
    }
    piece->SetFlags(source.Flags() & (ImageObjectLightOnDarkFlag | ImageObjectVerticalFlag));
    piece->SetRect(bounds);
    return piece;
}

// The comparison is strict, so a quality of 511 qualifies and 512 does not. The same test picks
// the blobs to cut and, at the end, those judged by overlap in MarkObjectsOutsideBase.
bool IsLowQualityBlob(const CImageObject& object) {
    return object.Kind() == IOK_NonRectangularSimple && ShadowClassQuality(object) < lowPictureQuality;
}

} // namespace

// The order matters: blobs are cut first so that the map and all four side passes see the pieces,
// the side strips use unshadedRect as it was on entry, and only then is the rectangle trimmed and
// used for the final marking.
void CShadowExpert::CutPicturesAndMarkSides() {
    std::vector<CImageObject*> working;
    CObjectsMap<CImageObject> map;
    for (CImageObject* object : description.Objects()) {
        // A blob that goes to be cut is not added to the working list itself; its pieces stand in
        // for it, so one part can be marked as shadow while another is left alone.
        if (!description.IsInside(object, mode) && IsLowQualityBlob(*object)) {
            CutObjectByKernel(object, working);
        } else {
            working.push_back(object);
        }
    }
    for (CImageObject* object : working) {
        map.AddObject(object);
    }
    // One build serves all four sides, because the side passes change marks and not the geometry
    // of objects.
    map.Build(regionRect.ToRect());
    for (int side = SS_Left; side <= SS_Bottom; side++) {
        MarkShadowSide(side, regionRect, working, map);
    }
    if (!IsRectWithin(unshadedRect, regionRect)) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 2692);
    }
    for (CImageObject* object : working) {
        CShadowObjectInfo* info = description.Lookup(object);
        // Side marks turn into the flag only after all four sides are done. MarkSideCandidates
        // skips objects with any flag set, so flagging earlier would keep an object from being
        // marked for a second side.
        if (info->HasSide()) {
            info->Flags |= SOF_OutsideBase;
        }
    }
    TrimByShadowRegion(working);
    // Checked again because the trim has moved the edges, although it moves each of them inward
    // only.
    if (!IsRectWithin(unshadedRect, regionRect)) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 2698);
    }
    MarkObjectsOutsideBase();
}

// Each piece goes both to the working list and to the description, since later steps look up every
// working object there and use the result without a null check.
void CShadowExpert::CutObjectByKernel(CImageObject* object, std::vector<CImageObject*>& working) {
    const CRectangularArea& page = objects.PageRect();
    const CRectangularArea& k = kernelRect;
    // The kernel's edges, extended across the page, give eight cells around it plus the kernel.
    // With a page of 0,0,1000,1400 and a kernel of 100,200,900,1200, the first cell is 0,0,100,200
    // and the fourth is 900,200,1000,1200.
    const CRectangularArea cells[9] = {{page.left, page.top, k.left, k.top},
                                       {k.left, page.top, k.right, k.top},
                                       {k.right, page.top, page.right, k.top},
                                       {k.right, k.top, page.right, k.bottom},
                                       {k.right, k.bottom, page.right, page.bottom},
                                       {k.left, k.bottom, k.right, page.bottom},
                                       {page.left, k.bottom, k.left, page.bottom},
                                       {page.left, k.top, k.left, k.bottom},
                                       k};
    Rgn::CRegion shape;
    object->GetRegion(shape);
    for (const CRectangularArea& cell : cells) {
        // A kernel that reaches a page edge leaves no room on that side, so those cells are empty.
        if (cell.IsEmpty()) {
            continue;
        }
        const CRectangularArea bounds = GetClippedObjectBounds(*object, cell);
        if (bounds.IsEmpty()) {
            continue;
        }
        Rgn::CRegion pieceShape(cell.ToRect());
        pieceShape.Combine(shape, Rgn::IntersectRuns);
        CImageObject* piece = MakePiece(*object, pieceShape, bounds);
        working.push_back(piece);
        description.AddCutObject(piece);
    }
}

// The strip runs from the outer edge of r to one pixel inside the unshaded rectangle. With r =
// 0,0,1000,1400 and u = 120,80,900,1300, the left strip is 0,0,121,1400 and the right one is
// 899,0,1000,1400. The extra pixel keeps the strip one pixel wide even where both edges coincide.
CRectangularArea CShadowExpert::GetSideStrip(int side, const CRectangularArea& r) const {
    const CRectangularArea& u = unshadedRect;
    CRectangularArea strip;
    switch (side) {
    case SS_Left:
        strip = CRectangularArea(r.left, std::min(r.top, u.top), std::max(r.left, u.left) + 1,
                                 std::max(r.bottom, u.bottom));
        break;
    case SS_Top:
        strip = CRectangularArea(std::min(u.left, r.left), r.top, std::max(r.right, u.right),
                                 std::max(r.top, u.top) + 1);
        break;
    case SS_Right:
        strip = CRectangularArea(std::min(u.right, r.right) - 1, std::min(u.top, r.top), r.right,
                                 std::max(r.bottom, u.bottom));
        break;
    case SS_Bottom:
        strip = CRectangularArea(std::min(u.left, r.left), std::min(u.bottom, r.bottom) - 1, std::max(u.right, r.right),
                                 r.bottom);
        break;
    default:
        OX_INTERNAL_ERROR_AT("ShadowExpert", 1307);
        return strip;
    }
    // The extra pixel already guarantees the thickness, so this can only fire when the extent
    // along the side is empty.
    if (strip.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 1309);
    }
    return strip;
}

// The first attempt lets text join the band; the second takes text only where it meets the strip
// itself. If text still outweighs the rest after that, the marks are withdrawn again.
void CShadowExpert::MarkShadowSide(int side, const CRectangularArea& bounds, const std::vector<CImageObject*>& working,
                                   const CObjectsMap<CImageObject>& map) {
    MarkSideCandidates(side, 0, bounds, working, map);
    if (!HasTooMuchTextInSide(side, working)) {
        return;
    }
    // The marks hold much text: redo them without the text beyond the strip.
    ClearSideMarks(side, working);
    MarkSideCandidates(side, 1, bounds, working, map);
    if (HasMoreTextThanNoiseInSide(side, working)) {
        ClearSideMarks(side, working);
    }
}

// Works in three steps: objects that meet the strip are marked at once, big ones then join by
// contact, and small ones join last by position. Strictness 1 only changes which objects may
// become candidates for the last two steps.
void CShadowExpert::MarkSideCandidates(int side, int strictness, const CRectangularArea& bounds,
                                       const std::vector<CImageObject*>& working,
                                       const CObjectsMap<CImageObject>& map) {
    const CRectangularArea strip = GetSideStrip(side, bounds);
    const int textSize = Points(sideTextPoints);
    std::vector<CImageObject*> big;
    std::vector<CImageObject*> small;
    for (CImageObject* object : working) {
        CShadowObjectInfo* info = description.Lookup(object);
        // Objects already marked for this side are not candidates, but they still act as seeds for
        // the contact test and count towards the band below.
        if (info->Flags != 0 || CShadowDescription::HasSideMark(*info, side)) {
            continue;
        }
        if (IsPictureInKernel(kernelRect, *object) || IsSeparatorExempt(side, *object, bounds, map)) {
            continue;
        }
        if (object->Intersects(strip)) {
            CShadowDescription::SetSideMark(*info, side, true);
            continue;
        }
        // This comes after the strip test on purpose: text that meets the strip is marked at
        // either strictness.
        if (strictness == 1 && IsTextObject(*object, sideTextQuality, textSize)) {
            continue;
        }
        if (GetSideOfKernel(object->Rect(), kernelRect) != side) {
            continue;
        }
        // With a textHeight of 20, an object is big if its shorter side is at least 21 or its area
        // is above 1200. A long thin one with a shorter side of 15 and an area of 1500 is
        // therefore big.
        const bool isBig = object->MinSide() > textHeight || object->Area() > 3 * textHeight * textHeight;
        (isBig ? big : small).push_back(object);
    }
    // Big candidates join the band when they touch a marked object.
    std::vector<bool> marked(big.size(), false);
    // Repeats until a full pass adds nothing, so chains of touching objects join whatever their
    // order in the list. Every pass but the last marks at least one object, which bounds the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < big.size(); i++) {
            if (!marked[i] && TouchesMarkedObject(*big[i], side, map)) {
                CShadowDescription::SetSideMark(*description.Lookup(big[i]), side, true);
                marked[i] = true;
                grew = true;
            }
        }
    }
    // Small candidates join when they lie in the band the marked objects span beside the kernel.
    const bool acrossRows = side == SS_Left || side == SS_Right;
    CRectangularArea band;
    for (const CImageObject* object : working) {
        if (!CShadowDescription::HasSideMark(*description.Lookup(object), side)) {
            continue;
        }
        // Only objects wholly within the kernel's rows or columns set the band's thickness. A long
        // shadow along the top that is also marked for the left would otherwise stretch the left
        // band across the page.
        const bool beside = acrossRows ? (kernelRect.top <= object->top && object->bottom <= kernelRect.bottom)
                                       : (kernelRect.left <= object->left && object->right <= kernelRect.right);
        if (beside) {
            band = UniteRects(band, object->Rect());
        }
    }
    if (band.IsEmpty()) {
        return;
    }
    // The marked objects give only the thickness; the length is that of the whole bounds. For a
    // left side, marked objects at columns 0 to 40 and 10 to 65 give a band of columns 0 to 65
    // over all rows of the bounds.
    if (acrossRows) {
        band.top = bounds.top;
        band.bottom = bounds.bottom;
    } else {
        band.left = bounds.left;
        band.right = bounds.right;
    }
    for (CImageObject* object : small) {
        if (object->Intersects(band)) {
            CShadowDescription::SetSideMark(*description.Lookup(object), side, true);
        }
    }
}

// Growing by one pixel turns adjacency into overlap: an object ending at column 50 and another
// starting at 50 share no pixel, but the grown one ends at 51 and meets it.
bool CShadowExpert::TouchesMarkedObject(const CImageObject& object, int side,
                                        const CObjectsMap<CImageObject>& map) const {
    CRectangularArea grown = object.Rect();
    grown.Inflate(1, 1);
    OxObj::CArray<CImageObject*> near;
    map.FindObjects(grown.ToRect(), near);
    Rgn::CRegion shape;
    if (!object.IsRectangular()) {
        object.GetRegion(shape);
        shape.Inflate(1, 1);
    }
    for (CImageObject* other : near) {
        if (other == &object || !CShadowDescription::HasSideMark(*description.Lookup(other), side)) {
            continue;
        }
        if (!other->Intersects(grown)) {
            continue;
        }
        // For a non-rectangular object the rectangle test is only a first filter; the marked
        // object must also meet the grown shape, so lying in an empty corner of its rectangle is
        // not contact.
        if (object.IsRectangular() || other->Intersects(shape)) {
            return true;
        }
    }
    return false;
}

// True means the separator must stay unmarked for this side. That holds when it runs across the
// side's direction, crosses the kernel, or lies much closer to the kernel than to the shadow or
// outer edge behind it.
bool CShadowExpert::IsSeparatorExempt(int side, const CImageObject& separator, const CRectangularArea& bounds,
                                      const CObjectsMap<CImageObject>& map) const {
    if (!IsBlackOrDottedSeparator(separator)) {
        return false;
    }
    const bool acrossRows = side == SS_Left || side == SS_Right;
    if (separator.IsVertical() != acrossRows) {
        return true;
    }
    if (separator.Intersects(kernelRect)) {
        return true;
    }
    // The distances are measured for the side the separator really faces, which may differ from
    // the side being marked.
    const int facing = GetSideOfKernel(separator.Rect(), kernelRect);
    if (facing > SS_Bottom) {
        return false;
    }
    // Cutting the bounds at the kernel's edge makes the ray towards the kernel end there, so its
    // length is the gap to the kernel.
    CRectangularArea outer = bounds;
    switch (facing) {
    case SS_Left:
        outer.right = kernelRect.left;
        break;
    case SS_Top:
        outer.bottom = kernelRect.top;
        break;
    case SS_Right:
        outer.left = kernelRect.right;
        break;
    case SS_Bottom:
        outer.top = kernelRect.bottom;
        break;
    default:
        break;
    }
    const int cx = (separator.left + separator.right) / 2;
    const int cy = (separator.top + separator.bottom) / 2;
    // One-pixel-thick rays leave the separator's middle in the order left, top, right, bottom, so
    // a side value also indexes its ray. The min and max keep each ray at least one pixel long
    // when the separator reaches the outer edge.
    const CRectangularArea rays[4] = {
            {std::min<int>(outer.left, separator.left - 1), cy, separator.left, cy + 1},
            {cx, std::min<int>(outer.top, separator.top - 1), cx + 1, separator.top},
            {separator.right, cy, std::max<int>(outer.right, separator.right + 1), cy + 1},
            {cx, separator.bottom, cx + 1, std::max<int>(outer.bottom, separator.bottom + 1)}};
    int lengths[4];
    int distances[4];
    for (int i = 0; i < 4; i++) {
        if (rays[i].IsEmpty()) {
            OX_INTERNAL_ERROR_AT("ShadowExpert", 1435 + i);
        }
        lengths[i] = i % 2 == 0 ? rays[i].Width() : rays[i].Height();
        OxObj::CArray<CImageObject*> onRay;
        map.FindObjects(rays[i].ToRect(), onRay);
        CRectangularArea hits;
        for (const CImageObject* object : onRay) {
            // Only objects already counted as outside, and not text, stop a ray.
            if (object == &separator || !description.IsOutside(object, mode) ||
                IsTextObject(*object, CQuality::Minimum, 0)) {
                continue;
            }
            hits = UniteRects(hits, GetClippedObjectBounds(*object, rays[i]));
        }
        if (hits.IsEmpty()) {
            // Here -1 stands for no hit, since 0 is a real distance: the shadow touches the
            // separator.
            distances[i] = -1;
            continue;
        }
        switch (i) {
        case SS_Left:
            distances[i] = rays[i].right - hits.right;
            break;
        case SS_Top:
            distances[i] = rays[i].bottom - hits.bottom;
            break;
        case SS_Right:
            distances[i] = hits.left - rays[i].left;
            break;
        default:
            distances[i] = hits.top - rays[i].top;
            break;
        }
    }
    // The opposite side is two steps on. For a separator at columns 180 to 184 left of a kernel
    // starting at 200, the inner gap is 16. With bounds starting at 0 and no shadow, 16 < 90
    // exempts it; with shadow ending at 150, the outward gap is 30 and 16 < 15 fails.
    const int toKernel = lengths[(facing + 2) % 4];
    const int outward = distances[facing] != -1 ? distances[facing] : lengths[facing];
    return toKernel < outward / 2;
}

// Text counts only where it meets the unshaded rectangle; other text is left out of both sums. The
// limit is a fifth of the non-text area: against 1000, text of 200 passes and 201 is too much. A
// side without marks gives false.
bool CShadowExpert::HasTooMuchTextInSide(int side, const std::vector<CImageObject*>& working) const {
    std::int64_t textArea = 0;
    std::int64_t otherArea = 0;
    const int size = Points(sideTextPoints) / 2;
    for (const CImageObject* object : working) {
        if (!CShadowDescription::HasSideMark(*description.Lookup(object), side)) {
            continue;
        }
        if (IsTextObject(*object, sideTextQuality, size)) {
            if (object->Intersects(unshadedRect)) {
                textArea += object->GetArea();
            }
        } else {
            otherArea += object->GetArea();
        }
    }
    return 5 * textArea > otherArea;
}

// Unlike the first check, this one counts all marked text wherever it lies and tolerates it up to
// the full non-text area; a tie keeps the marks.
bool CShadowExpert::HasMoreTextThanNoiseInSide(int side, const std::vector<CImageObject*>& working) const {
    std::int64_t textArea = 0;
    std::int64_t otherArea = 0;
    const int size = Points(sideTextPoints);
    for (const CImageObject* object : working) {
        if (!CShadowDescription::HasSideMark(*description.Lookup(object), side)) {
            continue;
        }
        (IsTextObject(*object, sideTextQuality, size) ? textArea : otherArea) += object->GetArea();
    }
    return textArea > otherArea;
}

void CShadowExpert::ClearSideMarks(int side, const std::vector<CImageObject*>& working) {
    for (const CImageObject* object : working) {
        // Objects the description already counts as outside keep their marks, so a retry does not
        // undo earlier decisions.
        if (!description.IsOutside(object, mode)) {
            CShadowDescription::SetSideMark(*description.Lookup(object), side, false);
        }
    }
}

void CShadowExpert::TrimByShadowRegion(const std::vector<CImageObject*>& working) {
    Rgn::CRegion shadow;
    for (const CImageObject* object : working) {
        if (description.IsOutside(object, mode)) {
            Rgn::CRegion shape;
            object->GetRegion(shape);
            shadow.Combine(shape, Rgn::UniteRuns);
        }
    }
    const CRectangularArea& k = kernelRect;
    // Only the middle half of each kernel side is searched, so shadow near the corners does not
    // trim. For a kernel with rows 200 to 1000, the left and right searches cover rows 400 to 800.
    const int h = k.Height() / 4;
    const int w = k.Width() / 4;
    const auto shadowIn = [&shadow](const CRectangularArea& search) {
        if (search.IsEmpty()) {
            return CRectangularArea();
        }
        Rgn::CRegion part(search.ToRect());
        part.Combine(shadow, Rgn::IntersectRuns);
        return part.IsEmpty() ? CRectangularArea() : CRectangularArea::FromRect(part.GetBoundingRect());
    };
    CRectangularArea b = shadowIn({regionRect.left, k.top + h, k.left, k.bottom - h});
    if (!b.IsEmpty()) {
        // The inner edge of the shadow's bounding box sets the new limit, so even a small spot
        // near the kernel decides it. The search stops at the kernel, so b.right cannot pass
        // k.left, and the max keeps an edge that is already further in.
        unshadedRect.left = std::max(unshadedRect.left, b.right);
    }
    b = shadowIn({k.left + w, regionRect.top, k.right - w, k.top});
    if (!b.IsEmpty()) {
        unshadedRect.top = std::max(unshadedRect.top, b.bottom);
    }
    b = shadowIn({k.right, k.top + h, regionRect.right, k.bottom - h});
    if (!b.IsEmpty()) {
        unshadedRect.right = std::min(unshadedRect.right, b.left);
    }
    b = shadowIn({k.left + w, k.bottom, k.right - w, regionRect.bottom});
    if (!b.IsEmpty()) {
        unshadedRect.bottom = std::min(unshadedRect.bottom, b.top);
    }
}

// Must run after the trim, since it judges objects by the final rectangle, and it covers all the
// description's objects rather than the working list.
void CShadowExpert::MarkObjectsOutsideBase() {
    const CRectangularArea& u = unshadedRect;
    for (const CImageObject* object : description.Objects()) {
        CShadowObjectInfo* info = description.Lookup(object);
        if (info->Flags != 0) {
            continue;
        }
        // A blob of area 500 is flagged with an overlap of 49 but not of 50. Below an area of 10
        // the integer division gives 0, so such a blob is left to the plain position test.
        if (IsLowQualityBlob(*object) && object->GetIntersectionArea(u) < object->GetArea() / 10) {
            info->Flags |= SOF_OutsideBase;
            continue;
        }
        // Right and bottom edges are exclusive: an object ending exactly at u.left is outside,
        // while one pixel of overlap in both directions keeps it unflagged.
        if (object->left >= u.right || u.left >= object->right || object->top >= u.bottom || u.top >= object->bottom) {
            info->Flags |= SOF_OutsideBase;
        }
    }
}
