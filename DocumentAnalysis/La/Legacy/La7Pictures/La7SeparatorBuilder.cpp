/*
 * Decides whether two separator pieces belong to one horizontal rule and, if so, joins them.
 * TryMerge compares class, shape and length first, then requires the pieces to be near each other
 * or linked by a bridge, and also aligned, before the seed absorbs the element.
 */
#include "Legacy/La7Pictures/La7SeparatorBuilder.h"

#include <algorithm>
#include <cstdlib>

#include "Core/Types/GlobalContext.h"
#include "Legacy/La7Pictures/PictureTerms.h"

namespace LA7 {

using PictureTerms::Contains;
using PictureTerms::GiveSelfAsPart;

namespace {

constexpr std::uint32_t InvertedClass = 0x800000;
constexpr std::uint32_t DottedClass = 0x40;
constexpr std::uint32_t OutlineStatisticsClass = 0x100000;

} // namespace

CSeparatorBuilderParams::CSeparatorBuilderParams()
    : verticalReach(ScaleByResolution(1, 50)), proximity(ScaleByResolution(1, 20)),
      minimumLength(ScaleByResolution(1, 1)) {}

CSeparatorBuilder::CSeparatorBuilder(CImageObjectList& list, const CSeparatorBuilderParams& params,
                                     const CImageObjectList* bridges)
    : CAbstractObjectBuilder<CImageObject>(list), params(params), bridges(bridges) {}

bool CSeparatorBuilder::AreAligned(const CRectangularArea& a, const CRectangularArea& b) const {
    if (Contains(a, b) || Contains(b, a)) {
        return true;
    }
    // A piece that overhangs the other on both sides runs parallel to it and does not continue it.
    if ((a.left < b.left && a.right > b.right) || (b.left < a.left && b.right > a.right)) {
        return false;
    }
    return std::abs(a.top - b.top) < params.verticalReach && std::abs(a.bottom - b.bottom) < params.verticalReach;
}

bool CSeparatorBuilder::IsBridged(const CRectangularArea& a, const CRectangularArea& b) const {
    if (bridges == nullptr) {
        return false;
    }
    // Ordered by left edge so that the gap runs from first to second. With a proximity of 15, a
    // gap of 100..180 accepts upright bridges within 85..195.
    const CRectangularArea& first = a.left <= b.left ? a : b;
    const CRectangularArea& second = a.left <= b.left ? b : a;
    for (const CImageObject* bridge = bridges->First(); bridge != nullptr; bridge = CImageObjectList::Next(bridge)) {
        if (bridge->Height() > bridge->Width() && bridge->left >= first.right - params.proximity &&
            bridge->right <= second.left + params.proximity && bridge->IntersectsVertically(first, 0) &&
            bridge->IntersectsVertically(second, 0)) {
            return true;
        }
    }
    return false;
}

bool CSeparatorBuilder::TryMerge(CImageObject*& seed, CImageObject* element) {
    auto& q = *static_cast<COldImageObject*>(seed);
    auto& o = *static_cast<COldImageObject*>(element);
    const std::uint32_t mustAgree = InvertedClass | DottedClass;
    if ((q.ClassBits() & mustAgree) != (o.ClassBits() & mustAgree)) {
        return false;
    }
    if (q.Width() < q.Height() || o.Width() < o.Height()) {
        return false;
    }
    // One long piece is enough, so short fragments can join a long rule but not each other.
    if (q.Width() < params.minimumLength && o.Width() < params.minimumLength) {
        return false;
    }
    const bool near = q.IntersectsHorizontally(o, params.proximity);
    if ((!near && !IsBridged(q, o)) || !AreAligned(q, o)) {
        return false;
    }
    if (q.ClassBits().HasAny(OutlineStatisticsClass) != o.ClassBits().HasAny(OutlineStatisticsClass) ||
        !q.Parts().IsEmpty() || !o.Parts().IsEmpty()) {
        // This must come before the absorption, which deletes the element; callers must not use it
        // after a true result.
        GiveSelfAsPart(q);
        GiveSelfAsPart(o);
    }
    q.AbsorbAndDelete(&o);
    return true;
}

} // namespace LA7
