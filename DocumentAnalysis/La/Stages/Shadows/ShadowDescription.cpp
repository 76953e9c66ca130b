/*
 * Keeps a flag and side record per object and turns the records into answers about which objects
 * lie inside or outside the rectangle of an analysis mode. The records live in infos, and the map
 * leads from an object to its latest one. RegisterObjects has to run before a cut piece is added,
 * because it reports an error once records exist. IsInside and IsOutside read the flags for
 * ordinary kinds and compare rectangles for the others, and GetSideQuality combines both answers
 * with the object's actual region.
 */
#include "Stages/Shadows/ShadowDescription.h"

#include "OxObj/Exception.h"
#include "Core/Regions/RegionN.h"

namespace {

constexpr int initialMapBuckets = 31;
// The inside masks widen from the base mode over kernel expansion to noise removal: 0x04 is inside
// for noise removal only, while 0x02 counts for kernel expansion as well.
constexpr std::int32_t insideNoiseRemovalFlags = SOF_TextKernel | SOF_InsideKernelExpansion | SOF_InsideNoiseRemoval;
constexpr std::int32_t insideKernelExpansionFlags = SOF_TextKernel | SOF_InsideKernelExpansion;
// The outside masks widen in another order: 0x10 means outside for noise removal and kernel
// expansion, but not for the base mode.
constexpr std::int32_t outsideNoiseRemovalFlags = SOF_OutsideNoiseRemoval | SOF_OutsideBase;
constexpr std::int32_t outsideKernelExpansionFlags =
        SOF_OutsideKernelExpansion | SOF_OutsideNoiseRemoval | SOF_OutsideBase;

bool IsWithin(const CRectangularArea& inner, const CRectangularArea& outer) {
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

} // namespace

CShadowDescription::CShadowDescription() { infoByObject.reserve(initialMapBuckets); }

CShadowDescription::~CShadowDescription() {
    for (CImageObject* piece : cutObjects) {
        delete piece;
    }
}

CShadowObjectInfo* CShadowDescription::NewInfo(const CImageObject* object) {
    infos.push_back(std::make_unique<CShadowObjectInfo>());
    CShadowObjectInfo* info = infos.back().get();
    // The old entry is erased first because emplace leaves an existing key alone. The replaced
    // record stays in infos, so pointers to it remain valid as long as the description lives.
    infoByObject.erase(object);
    infoByObject.emplace(object, info);
    return info;
}

void CShadowDescription::RegisterObjects() {
    if (areObjectsRegistered) {
        OX_INTERNAL_ERROR_AT("ShadowDescription", 36);
    }
    areObjectsRegistered = true;
    if (!infos.empty()) {
        OX_INTERNAL_ERROR_AT("ShadowDescription", 38);
    }
    for (CImageObject* object : objects) {
        NewInfo(object);
    }
}

void CShadowDescription::AddCutObject(CImageObject* piece) {
    cutObjects.Add(piece);
    NewInfo(piece);
}

bool CShadowDescription::IsRegistered(const CImageObject* object) const { return infoByObject.count(object) != 0; }

CShadowObjectInfo* CShadowDescription::Lookup(const CImageObject* object) const {
    const auto found = infoByObject.find(object);
    if (found == infoByObject.end()) {
        OX_INTERNAL_ERROR_AT("Map", 266);
        return nullptr;
    }
    return found->second;
}

bool CShadowDescription::HasSideMark(const CShadowObjectInfo& info, int side) {
    if (side < 0 || side > 3) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 89);
        return false;
    }
    return info.Sides[side] != 0;
}

void CShadowDescription::SetSideMark(CShadowObjectInfo& info, int side, bool value) {
    if (side < 0 || side > 3) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 68);
        return;
    }
    info.Sides[side] = value ? 1 : 0;
}

bool CShadowDescription::IsInside(const CImageObject* object, int mode) const {
    if (!IsOrdinaryShadowKind(*object)) {
        if (mode < 0 || mode > 2) {
            OX_INTERNAL_ERROR_AT("ShadowDescription", 122);
            return false;
        }
        return IsWithin(object->Rect(), unshadedRects[mode]);
    }
    const auto found = infoByObject.find(object);
    // An ordinary object without a record is not inside, and IsOutside answers true for it, so the
    // two answers stay opposite.
    if (found == infoByObject.end()) {
        return false;
    }
    const std::int32_t flags = found->second->Flags;
    switch (mode) {
    case SAM_Base:
        return (flags & SOF_TextKernel) != 0;
    case SAM_NoiseRemoval:
        return (flags & insideNoiseRemovalFlags) != 0;
    case SAM_KernelExpansion:
        return (flags & insideKernelExpansionFlags) != 0;
    default:
        OX_INTERNAL_ERROR_AT("ShadowDescription", 122);
        return false;
    }
}

bool CShadowDescription::IsOutside(const CImageObject* object, int mode) const {
    if (!IsOrdinaryShadowKind(*object)) {
        if (mode < 0 || mode > 2) {
            OX_INTERNAL_ERROR_AT("ShadowDescription", 86);
            return false;
        }
        // A separator that crosses the rectangle's edge is neither inside nor outside.
        return !object->Intersects(unshadedRects[mode]);
    }
    const auto found = infoByObject.find(object);
    if (found == infoByObject.end()) {
        return true;
    }
    const std::int32_t flags = found->second->Flags;
    switch (mode) {
    case SAM_Base:
        return (flags & SOF_OutsideBase) != 0;
    case SAM_NoiseRemoval:
        return (flags & outsideNoiseRemovalFlags) != 0;
    case SAM_KernelExpansion:
        return (flags & outsideKernelExpansionFlags) != 0;
    default:
        OX_INTERNAL_ERROR_AT("ShadowDescription", 86);
        return false;
    }
}

CQuality CShadowDescription::GetSideQuality(const CImageObject* object, int mode) const {
    if (object == nullptr) {
        OX_INTERNAL_ERROR_AT("ShadowDescription", 139);
        return CQuality::Maximum;
    }
    if (IsOrdinaryShadowKind(*object) && !IsRegistered(object)) {
        return CQuality::Maximum;
    }
    if (IsInside(object, mode)) {
        return CQuality::Minimum;
    }
    const CRectangularArea& unshaded = unshadedRects[mode];
    Rgn::CRegion shape;
    object->GetRegion(shape);
    Rgn::CRegion common = shape;
    // The region is clipped to the rectangle and compared with the unclipped one, so an object
    // without an inside flag still gets the minimum when it lies wholly in the rectangle. This
    // comes before IsOutside and therefore overrides an outside flag.
    common.Combine(Rgn::CRegion(unshaded.ToRect()), Rgn::IntersectRuns);
    if (common.IsEqual(shape)) {
        return CQuality::Minimum;
    }
    if (IsOutside(object, mode)) {
        return CQuality::Maximum;
    }
    if (!object->Rect().IntersectsWithTolerance(unshaded, 0, 0)) {
        return CQuality::Maximum;
    }
    return GetOutsideAreaQuality(object, unshaded);
}

CQuality CShadowDescription::GetOutsideAreaQuality(const CImageObject* object, const CRectangularArea& rect) {
    const int area = object->GetArea();
    const int inside = object->GetIntersectionArea(rect);
    // No overlap, or an area of zero, gives the maximum before the division. With an area of 200
    // and 50 of it inside, the ratio is 150 to 200.
    if (inside == 0 || area <= 0) {
        return CQuality::Maximum;
    }
    return CQuality::FromRatio(area - inside, area);
}
