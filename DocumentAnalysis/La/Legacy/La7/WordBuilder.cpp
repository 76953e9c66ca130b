/*
 * Joins the letter-like components of a list into words, in place, so an absorbed component leaves
 * the list. Build first sets the seed bit, which the later join tests require on both partners,
 * then makes one cheap pass over list neighbours, sorts, and hands over to the base builder, which
 * works through the seed, range and merge functions defined here. Both merging passes share one
 * decision: a close pair on the same bottom line joins at once, and others must keep a product of
 * gap, height and shape qualities above one half.
 */
#include "Legacy/La7/La7WordBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "OxObj/Exception.h"
#include "Core/Objects/OldObjectLists.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"
#include "Core/Types/GlobalContext.h"
#include "UnSup/Quality.h"

namespace LA7 {

namespace {

// Marks a letter-like component that may start a word.
constexpr std::uint32_t SeedBit = ClassBit16;
// Light-on-dark objects never join dark-on-light ones.
constexpr std::uint32_t InvertedBit = ClassBit23;

// Lists hold the base type while the measures used here exist on old objects alone. A failed cast
// raises an internal error, so callers can use the reference without a check.
const COldImageObject& Old(const CImageObject* object) {
    const COldImageObject* old = dynamic_cast<const COldImageObject*>(object);
    if (old == nullptr) {
        OX_INTERNAL_ERROR();
    }
    return *old;
}

bool SameInversion(const COldImageObject& a, const COldImageObject& b) {
    return a.ClassBits().HasAny(InvertedBit) == b.ClassBits().HasAny(InvertedBit);
}

// One half of the quality scale; every stage of the join test must stay strictly above it.
const CQuality halfQuality = CQuality::Level(512);

// Whether the component looks like a letter: tall enough, with row runs of a letter's
// mean length, a run count that fits its size and a longest run that is not a rule.
bool LooksLikeLetter(const COldImageObject& object, int seedHeight) {
    const std::int64_t h = object.Height();
    const std::int64_t w = object.Width();
    const std::int64_t s = std::max(w, h);
    const CComponentStatistics& stats = object.Statistics();
    const std::int64_t b = stats.blackPixels;
    const std::int64_t r = stats.horizontalRuns;
    const std::int64_t v = stats.verticalRuns;
    const std::int64_t f = stats.fourthCount;
    const std::int64_t m = stats.maximum;
    // Dividing by r and h, the mean row run b / r must lie strictly between 5/128 and 115/128 of
    // the height: for h = 32, above 1.25 and below 28.75 pixels. The last test keeps m below eight
    // mean runs. Products in place of quotients avoid rounding, and a component with no black
    // pixels fails.
    return h >= seedHeight && 5 * r * h < 128 * b && 128 * b < 115 * r * h && s < 2 * r && r < 4 * s && v < 3 * w &&
           v + r - 2 * f < 6 * s && m * r < 8 * b;
}

} // namespace

CWordBuilderParams::CWordBuilderParams()
    : nearGap(ScaleByResolution(1, 35)), reach(ScaleByResolution(1, 15)), gapRatio(1, 4), overlapRatio(1, 2),
      seedHeight(ScaleByResolution(4, 75)) {}

CWordBuilder::CWordBuilder(CImageObjectList& list, const CWordBuilderParams& params)
    : CAbstractObjectBuilder(list), params(params) {}

void CWordBuilder::Build() {
    MarkSeeds();
    FastMerge();
    // A joined object covers both rectangles and may now start higher or further left than its
    // place in the list says, so the order is restored before the base builder runs.
    SortObjectsByTopLeft(static_cast<CImageObjectList&>(List()));
    CAbstractObjectBuilder::Build();
}

void CWordBuilder::MarkSeeds() {
    for (CImageObject* object = List().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        COldImageObject& old = const_cast<COldImageObject&>(Old(object));
        if (LooksLikeLetter(old, params.seedHeight)) {
            old.ClassBitsForUpdate().Assign(SeedBit);
        }
    }
}

// Compares an object with its direct successor only, so it finds words whose letters already
// follow one another in the list; the rest is left to TryMerge. The gap may be negative when the
// two overlap, which passes both distance limits.
void CWordBuilder::FastMerge() {
    CImageObject* current = List().First();
    while (current != nullptr) {
        CImageObject* next = CImageObjectList::Next(current);
        if (next == nullptr) {
            break;
        }
        const COldImageObject& p = Old(current);
        const COldImageObject& n = Old(next);
        const int gap = n.left - p.right;
        if (p.ClassBits().HasAll(SeedBit) && gap <= params.reach && gap <= p.Height() &&
            n.ClassBits().HasAll(SeedBit) && SameInversion(p, n) && (IsNearOnSameBottom(p, n) || AcceptJoin(p, n))) {
            current->AbsorbAndDelete(next);
            // The grown object stays current and meets its new successor next; both references are
            // taken afresh because the old successor is gone.
            continue;
        }
        current = next;
    }
}

// Measures from the right side of current to the left side of other, so an element on the seed's
// left normally has to pass AcceptJoin instead.
bool CWordBuilder::IsNearOnSameBottom(const COldImageObject& current, const COldImageObject& other) const {
    return current.bottom == other.bottom && std::abs(other.left - current.right) <= params.nearGap;
}

bool CWordBuilder::IsSeed(const CImageObject* element) const { return Old(element).ClassBits().HasAll(SeedBit); }

bool CWordBuilder::TryMerge(CImageObject*& seed, CImageObject* element) {
    const COldImageObject& q = Old(seed);
    const COldImageObject& o = Old(element);
    if (!o.ClassBits().HasAll(SeedBit)) {
        return false;
    }
    // The gap on either side must be below both the reach and the seed's own height: with reach 30
    // and height 20, a gap of 19 passes and 20 does not.
    const bool withinReach = q.left - params.reach < o.right && o.left < q.right + params.reach;
    const bool withinHeight = q.left - q.Height() < o.right && o.left < q.right + q.Height();
    if (!withinReach || !withinHeight || !SameInversion(q, o)) {
        return false;
    }
    if (IsNearOnSameBottom(q, o) || AcceptJoin(q, o)) {
        seed->AbsorbAndDelete(element);
        return true;
    }
    return false;
}

// The element must start above the seed's vertical centre: for a seed from 100 to 140, a top of
// 119 is in range and 120 is not.
bool CWordBuilder::IsInForwardRange(const CImageObject* seed, const CImageObject* element) const {
    return 2 * element->top < seed->top + seed->bottom;
}

bool CWordBuilder::IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const {
    return seed->top < element->bottom;
}

// The qualities are multiplied step by step, and the test stops once the running product is at one
// half or below, so height and shape are not measured for pairs that have already failed.
bool CWordBuilder::AcceptJoin(const COldImageObject& current, const COldImageObject& other) const {
    const CQuality gap = GapQuality(current, other);
    if (gap <= halfQuality) {
        return false;
    }
    const CQuality height = CQuality::Product(gap, HeightQuality(current, other));
    if (height <= halfQuality) {
        return false;
    }
    return CQuality::Product(height, ShapeQuality(current, other)) > halfQuality;
}

CQuality CWordBuilder::GapQuality(const COldImageObject& current, const COldImageObject& other) const {
    const int smallerHeight = std::min(current.Height(), other.Height());
    // With a smaller height of 40, a ratio of 1/4 and a nearGap of 5 the unit is 10: gaps up to 10
    // get full quality, 13 gets 7/10, and 20 or more the minimum. Overlap gives a negative gap and
    // full quality.
    const int unit = std::max(smallerHeight * params.gapRatio.numerator / params.gapRatio.denominator, params.nearGap);
    const int gap = std::max(other.left - current.right, current.left - other.right);
    if (gap <= unit) {
        return CQuality::Maximum;
    }
    if (gap < 2 * unit) {
        return CQuality::FromRatio(2 * unit - gap, unit);
    }
    return CQuality::Minimum;
}

CQuality CWordBuilder::HeightQuality(const COldImageObject& current, const COldImageObject& other) const {
    return LetterHeightSimilarity(current.Rect(), other.Rect(), params.overlapRatio);
}

CQuality CWordBuilder::ShapeQuality(const COldImageObject& current, const COldImageObject& other) {
    return LetterShapeSimilarity(current.Rect(), current.Statistics(), other.Rect(), other.Statistics());
}

} // namespace LA7
