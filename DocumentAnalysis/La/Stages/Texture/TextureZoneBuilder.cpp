/*
 * Grows texture cells into larger zone candidates by single merges, repeated until no side finds a
 * fitting neighbour. Build sorts both lists, joins the sure cells among themselves, then
 * alternates one merge with context cells and a full round among the sure ones. Both lists must
 * stay in CellBefore order, because the containment checks stop early on it. A cell moves out of
 * its list when absorbed, so each merge shortens the two lists taken together and the loops end.
 */
#include "Stages/Texture/TextureZoneBuilder.h"

#include <algorithm>
#include <cstdint>

namespace {

// Adds z and the absorbed cells into a new cell and leaves the sources unchanged. The rectangle is
// set first so that the union starts from z's own, not from the default one.
std::unique_ptr<CTextureCell> MergedZone(const CTextureCell& z, const TTextureCells& absorbed) {
    auto merged = std::make_unique<CTextureCell>();
    merged->rect = z.rect;
    merged->Absorb(z);
    for (const auto& cell : absorbed) {
        merged->Absorb(*cell);
    }
    return merged;
}

} // namespace

bool CellBefore(const std::unique_ptr<CTextureCell>& a, const std::unique_ptr<CTextureCell>& b) {
    return CRectangularArea::CompareByPosition(true)(a->rect, b->rect);
}

// narrowLimit is three and a half inches in pixels, 1050 at a resolution of 300. Build sets both
// ratios again before it merges.
CTextureZoneBuilder::CTextureZoneBuilder(int resolution, bool legacyMode)
    : legacyMode(legacyMode), narrowLimit(resolution * 7 / 2), ratio1{3, 5}, ratio2{1, 3} {}

void CTextureZoneBuilder::Build(TTextureCells& sure, TTextureCells& context, bool highDensity) {
    ratio1 = legacyMode ? CRatio{3, 4} : CRatio{3, 5};
    ratio2 = legacyMode ? CRatio{3, 5} : CRatio{1, 3};
    std::sort(sure.begin(), sure.end(), CellBefore);
    std::sort(context.begin(), context.end(), CellBefore);
    MergeSure(sure, highDensity);
    for (const auto& z : sure) {
        RemoveContainedIn(*z, context, 0);
    }
    // From here on sure zones must fit each other more closely. An overlap of 57 on a side of 90
    // passed 3/5 (285 >= 270) but fails 2/3 (171 < 180).
    if (highDensity && !legacyMode) {
        ratio1 = CRatio{2, 3};
    }
    // One context merge per round: the grown zone may now cover other zones or touch a new sure
    // neighbour, which is settled before more context is taken.
    while (MergeStep(sure, &context, highDensity)) {
        RemoveContained(sure);
        MergeSure(sure, highDensity);
        for (const auto& z : sure) {
            RemoveContainedIn(*z, context, 0);
        }
    }
}

void CTextureZoneBuilder::MergeSure(TTextureCells& sure, bool highDensity) {
    while (MergeStep(sure, nullptr, highDensity)) {
        RemoveContained(sure);
    }
}

// Returns after the first merge, since the list has changed under i; the callers start again from
// the front.
bool CTextureZoneBuilder::MergeStep(TTextureCells& sure, TTextureCells* context, bool highDensity) {
    for (std::size_t i = 0; i < sure.size(); i++) {
        // The ends of the longer axis are tried first; a square counts as wide.
        const bool tall = sure[i]->rect.Width() < sure[i]->rect.Height();
        if (TryMerge(sure, i, context, tall, highDensity) || TryMerge(sure, i, context, !tall, highDensity)) {
            return true;
        }
    }
    return false;
}

bool CTextureZoneBuilder::TryMerge(TTextureCells& sure, std::size_t i, TTextureCells* context, bool vertical,
                                   bool highDensity) {
    const TSide first = vertical ? SideTop : SideLeft;
    const TSide second = vertical ? SideBottom : SideRight;
    // Here z and its candidates share one list, and Absorb erases from it, so z is taken out
    // beforehand and put back at i when nothing fits.
    if (context == nullptr) {
        std::unique_ptr<CTextureCell> z = std::move(sure[i]);
        sure.erase(sure.begin() + static_cast<std::ptrdiff_t>(i));
        TTextureCells absorbed = Absorb(*z, sure, first, ratio1, highDensity);
        if (absorbed.empty()) {
            absorbed = Absorb(*z, sure, second, ratio1, highDensity);
        }
        if (absorbed.empty()) {
            sure.insert(sure.begin() + static_cast<std::ptrdiff_t>(i), std::move(z));
            return false;
        }
        Insert(sure, MergedZone(*z, absorbed));
        return true;
    }
    const CTextureCell& z = *sure[i];
    TTextureCells absorbed = Absorb(z, *context, first, ratio2, highDensity);
    if (absorbed.empty()) {
        absorbed = Absorb(z, *context, second, ratio2, highDensity);
    }
    if (absorbed.empty()) {
        return false;
    }
    // z still belongs to sure, so the merged cell must be built before the erase destroys it.
    std::unique_ptr<CTextureCell> merged = MergedZone(z, absorbed);
    sure.erase(sure.begin() + static_cast<std::ptrdiff_t>(i));
    Insert(sure, std::move(merged));
    return true;
}

// Takes all the fitting neighbours on one side or none: candidates stays untouched unless both
// ratio tests pass. Only edges with equal coordinates touch; a gap of one pixel rules a cell out.
TTextureCells CTextureZoneBuilder::Absorb(const CTextureCell& z, TTextureCells& candidates, TSide side, const CRatio& k,
                                          bool narrowOnly) const {
    const bool across = side == SideLeft || side == SideRight;
    // The length of z's side and the extent of z across it.
    const int zLength = across ? z.rect.Height() : z.rect.Width();
    const int zDepth = across ? z.rect.Width() : z.rect.Height();
    TTextureCells absorbed;
    if (narrowOnly && zDepth >= narrowLimit) {
        return absorbed;
    }
    std::vector<std::size_t> noted;
    std::int64_t overlapSum = 0;
    std::int64_t lengthSum = 0;
    for (std::size_t j = 0; j < candidates.size(); j++) {
        const CRectangularArea& c = candidates[j]->rect;
        bool touches = false;
        switch (side) {
        case SideLeft:
            touches = c.right == z.rect.left;
            break;
        case SideRight:
            touches = c.left == z.rect.right;
            break;
        case SideTop:
            touches = c.bottom == z.rect.top;
            break;
        case SideBottom:
            touches = c.top == z.rect.bottom;
            break;
        }
        if (!touches) {
            continue;
        }
        const int cDepth = across ? c.Width() : c.Height();
        if (narrowOnly && cDepth >= narrowLimit) {
            continue;
        }
        const int overlap = across ? std::min(c.bottom, z.rect.bottom) - std::max(c.top, z.rect.top)
                                   : std::min(c.right, z.rect.right) - std::max(c.left, z.rect.left);
        if (overlap <= 0) {
            continue;
        }
        noted.push_back(j);
        overlapSum += overlap;
        lengthSum += across ? c.Height() : c.Width();
    }
    // With 3/5 and a side of 100, neighbours 80 and 60 long that overlap it by 40 and 30 pass: 350
    // >= 300 and 500 >= 420. A single neighbour 180 long fails the second test, 500 < 540, as it
    // reaches too far past the side.
    if (noted.empty() || overlapSum * k.d < static_cast<std::int64_t>(zLength) * k.n ||
        static_cast<std::int64_t>(zLength) * k.d < lengthSum * k.n) {
        return absorbed;
    }
    // Erasing from the back keeps the smaller noted indices valid.
    for (auto j = noted.rbegin(); j != noted.rend(); ++j) {
        absorbed.push_back(std::move(candidates[*j]));
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(*j));
    }
    return absorbed;
}

void CTextureZoneBuilder::RemoveContainedIn(const CTextureCell& z, TTextureCells& zones, std::size_t start) {
    const CRectangularArea outer = z.rect;
    for (std::size_t j = start; j < zones.size();) {
        const CRectangularArea& r = zones[j]->rect;
        // Zones are sorted by top, so no later one can lie inside either.
        if (outer.bottom < r.top) {
            break;
        }
        if (zones[j].get() != &z && (r.IsEmpty() || LiesInside(r, outer))) {
            zones.erase(zones.begin() + static_cast<std::ptrdiff_t>(j));
        } else {
            j++;
        }
    }
}

// A united rectangle can cover cells that were never absorbed; they are dropped here without
// adding their counters.
void CTextureZoneBuilder::RemoveContained(TTextureCells& zones) {
    for (std::size_t i = 0; i < zones.size(); i++) {
        RemoveContainedIn(*zones[i], zones, i + 1);
    }
}

void CTextureZoneBuilder::Insert(TTextureCells& zones, std::unique_ptr<CTextureCell> zone) {
    const auto at = std::upper_bound(zones.begin(), zones.end(), zone, CellBefore);
    zones.insert(at, std::move(zone));
}
