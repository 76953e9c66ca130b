/*
 * Joins connected components into words when two neighbours both carry the letter mark and
 * RatePair finds their gap, height and shape close enough. Build first groups the new components
 * in position order, adds the results to the target list and then runs the base builder's Build
 * over old and new objects together. IsSeed, TryMerge and the two range tests express the rules
 * for that second stage. The letter mark in each object's statistics links the stages, so it must
 * be set before a pair is rated, and options must be set before Build.
 */
#include "Stages/Separators/WordBuilder.h"

#include <algorithm>
#include <vector>

#include "Export/RationalFunctions.h"
#include "OxObj/Exception.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"
#include "Stages/Separators/SeparatorGeometry.h"
#include "UnSup/Quality.h"

namespace {

const CQuality acceptedPair = 512;
const CQuality acceptedLetter = 512;

// Shared by all builders; while it is null, Build skips this step.
TWordLetterBuilder registeredLetterBuilder = nullptr;

bool IsSimple(const CImageObject* object) {
    return object->Kind() == IOK_Simple || object->Kind() == IOK_NonRectangularSimple;
}

// Valid only for objects that pass IsSimple, since the cast is unchecked.
const CComponentStatistics& StatisticsOf(const CImageObject* object) {
    return static_cast<const CSimpleImageObject*>(object)->Statistics();
}

// Changes one bit in a copy and writes the copy back, so the other flags and counts survive.
void SetLetterMark(CSimpleImageObject* object, bool letter) {
    CComponentStatistics statistics = object->Statistics();
    statistics.flags = letter ? statistics.flags | WordBuilderLetterMark : statistics.flags & ~WordBuilderLetterMark;
    object->SetStatistics(statistics);
}

} // namespace

CWordBuilder::CWordBuilder(int resolution, CImageObjectList& target, const CConnectedComponentList& chain, bool mark,
                           bool horizontal)
    : CAbstractObjectBuilder<CImageObject>(target), resolution(resolution), chain(chain), mark(mark),
      horizontal(horizontal) {}

void CWordBuilder::SetFirstFactor(const OxObj::rational& points) {
    if (points.numerator < 0) {
        OX_INTERNAL_ERROR_AT("WordBuilder", 171);
        return;
    }
    firstFactor = points;
}

void CWordBuilder::SetSecondFactor(const OxObj::rational& factor) {
    if (factor.numerator < 0) {
        OX_INTERNAL_ERROR_AT("WordBuilder", 182);
        return;
    }
    secondFactor = factor;
}

void CWordBuilder::SetRequestOptions(bool legacyOnly, bool cjk) {
    if (legacyOnly) {
        // This doubles the current factor, so 1/2 becomes 1. A later SetSecondFactor replaces the
        // result, and a second call doubles it again.
        SetSecondFactor(RationalTimesInt(secondFactor, 2));
        lettersFirst = true;
        shapeTest = true;
    }
    if (cjk) {
        lettersFirst = true;
        cjkLetterPass = true;
        cjkRating = true;
        // Overrides a first factor set earlier.
        SetFirstFactor(OxObj::rational(1));
    }
}

void CWordBuilder::RegisterLetterBuilder(TWordLetterBuilder builder) { registeredLetterBuilder = builder; }

bool CWordBuilder::IsLetter(const CRectangularArea& rect, const CComponentStatistics& statistics) const {
    // The limit follows the resolution: one point at 300 dpi is about 4 pixels.
    const int minimumHeight = FractionOfPointsToPixels(firstFactor, resolution);
    if (!shapeTest) {
        return IsLetterShape(!horizontal, rect, statistics, minimumHeight, acceptedLetter) >= acceptedLetter;
    }
    // Vertical text is transposed, so the tests below are written once, for horizontal lines.
    const CRectangularArea r = TransposeIfVertical(horizontal, rect);
    const CComponentStatistics s = horizontal ? statistics : statistics.Transposed();
    const std::int64_t h = r.Height();
    const std::int64_t w = r.Width();
    const std::int64_t longer = std::max(w, h);
    const std::int64_t p = s.blackPixels;
    const std::int64_t v = s.horizontalRuns;
    const std::int64_t crossRuns = s.verticalRuns;
    // Ratios are compared by cross-multiplying, so nothing is divided. With h = 30, w = 20, p =
    // 240, v = 50 and 40 cross runs, the density tests read 7500 < 30720 and 30720 < 172500, and
    // maximum must stay below 38.4. A rectangle of zero height fails the second density test.
    return h >= minimumHeight && 5 * v * h < 128 * p && 128 * p < 115 * v * h && longer < 2 * v && v < 4 * longer &&
           2 * crossRuns < 7 * w && crossRuns + v - 2 * s.fourthCount < 6 * longer && v * s.maximum < 8 * p;
}

CQuality CWordBuilder::RatePair(const CRectangularArea& a, const CComponentStatistics& sa, const CRectangularArea& b,
                                const CComponentStatistics& sb) const {
    const CRectangularArea ra = TransposeIfVertical(horizontal, a);
    const CRectangularArea rb = TransposeIfVertical(horizontal, b);
    // Measuring by the smaller height makes the result independent of the order of the two and
    // keeps a tall neighbour from bridging a wide gap.
    const int h = std::min(ra.Height(), rb.Height());
    if (h <= 0) {
        return CQuality::Minimum;
    }
    // Negative when the two overlap along the line.
    const int gap = std::max(ra.left - rb.right, rb.left - ra.right);
    // x = gap / (h x second factor); a zero factor lets only touching letters join.
    CQuality q = CQuality::Minimum;
    if (secondFactor.numerator == 0) {
        q = gap <= 0 ? CQuality::Maximum : CQuality::Minimum;
    } else if (static_cast<std::int64_t>(gap) * secondFactor.denominator >
               static_cast<std::int64_t>(h) * secondFactor.numerator) {
        // x > 1: the cut gives 0. Most pairs a seed meets along its line end here,
        // before any fraction is built.
        return CQuality::Minimum;
    } else {
        // With a factor of 1/2 and heights 30 and 40, a gap of 12 gives x = 12/15 = 0.8, which is
        // 0.3 of the way down the slope; a gap of 16 was already turned away above.
        const OxObj::rational x(static_cast<std::int64_t>(gap) * secondFactor.denominator,
                                static_cast<std::int64_t>(h) * secondFactor.numerator);
        const CQualityRange<OxObj::rational> cut(OxObj::rational(1), OxObj::rational(1));
        const CQualityRange<OxObj::rational> slope(OxObj::rational(1, 2), OxObj::rational(3, 2));
        q = CQuality::Product(cut.FallingQuality(x), slope.FallingQuality(x));
    }
    // Further factors cannot raise the product, so a pair that is too weak leaves here and saves
    // the costlier comparisons below.
    if (q < acceptedPair) {
        return CQuality::Minimum;
    }
    q = CQuality::Product(q, LetterHeightSimilarity(ra, rb, OxObj::rational(1, 2)));
    if (q < acceptedPair) {
        return CQuality::Minimum;
    }
    const CComponentStatistics ta = horizontal ? sa : sa.Transposed();
    const CComponentStatistics tb = horizontal ? sb : sb.Transposed();
    q = CQuality::Product(q, LetterShapeSimilarity(ra, ta, rb, tb));
    return q < acceptedPair ? CQuality(CQuality::Minimum) : q;
}

bool CWordBuilder::IsLetterObject(const CImageObject* object) const {
    return IsSimple(object) && (StatisticsOf(object).flags & WordBuilderLetterMark) != 0;
}

bool CWordBuilder::PairPasses(const CImageObject& a, const CImageObject& b) const {
    // The mark test comes first because it also establishes that both casts in StatisticsOf are
    // valid.
    return IsLetterObject(&a) && IsLetterObject(&b) &&
           RatePair(a.Rect(), StatisticsOf(&a), b.Rect(), StatisticsOf(&b)) >= acceptedPair;
}

CImageObject* CWordBuilder::MakeObject(const CConnectedComponentList::CNode& node) const {
    CSimpleImageObject* object = CSimpleImageObject::CreateFromComponents(node);
    // TryMerge compares both of these flags, so later merging stays within one mark and one
    // direction.
    object->SetFlags((mark ? WordBuilderObjectMark : 0) | (horizontal ? 0 : ImageObjectVerticalFlag));
    return object;
}

void CWordBuilder::RateLetter(CImageObject* object) const {
    CSimpleImageObject* simple = static_cast<CSimpleImageObject*>(object);
    SetLetterMark(simple, IsLetter(simple->Rect(), simple->Statistics()));
}

// Empties the first list. Each object is compared only with the last word, so a speck between two
// letters ends the word; rejoining the parts is left to the base builder.
void CWordBuilder::GroupInOrder(CImageObjectList& objects, CImageObjectList& words) const {
    while (CImageObject* object = objects.First()) {
        object->Detach();
        CImageObject* word = words.Last();
        if (word != nullptr && PairPasses(*word, *object)) {
            word->AbsorbAndDelete(object);
        } else {
            words.AddLast(object);
        }
    }
}

void CWordBuilder::Build() {
    CImageObjectList words;
    if (lettersFirst) {
        CImageObjectList letters;
        for (const CConnectedComponentList::CNode* node = chain.First(); node != nullptr; node = node->next) {
            letters.AddLast(MakeObject(*node));
        }
        if (registeredLetterBuilder != nullptr) {
            registeredLetterBuilder(resolution, letters, largerLetters, cjkLetterPass);
        }
        for (CImageObject* object = letters.First(); object != nullptr; object = CImageObjectList::Next(object)) {
            // The registered builder works on the list itself, so the kind is checked again before
            // the cast in RateLetter.
            if (IsSimple(object)) {
                RateLetter(object);
            }
        }
        SortByPosition(letters, horizontal);
        GroupInOrder(letters, words);
    } else {
        // The chain's records get their letter marks, then are taken in position order.
        std::vector<const CConnectedComponentList::CNode*> nodes;
        for (const CConnectedComponentList::CNode* node = chain.First(); node != nullptr; node = node->next) {
            CComponentStatistics statistics = node->payload->Statistics();
            const bool letter = IsLetter(node->payload->Rect(), statistics);
            statistics.flags =
                    letter ? statistics.flags | WordBuilderLetterMark : statistics.flags & ~WordBuilderLetterMark;
            // The mark goes into the chain's own payload and must be there before MakeObject,
            // because this path does not rate the finished objects again.
            node->payload->SetStatistics(statistics);
            nodes.push_back(node);
        }
        const CRectangularArea::CompareByPosition before(horizontal);
        // A stable sort keeps components at equal positions in chain order, so the grouping is
        // repeatable.
        std::stable_sort(nodes.begin(), nodes.end(), [&before](const auto* a, const auto* b) {
            return before(a->payload->Rect(), b->payload->Rect());
        });
        CImageObjectList components;
        for (const CConnectedComponentList::CNode* node : nodes) {
            components.AddLast(MakeObject(*node));
        }
        GroupInOrder(components, words);
    }

    OxObj::CList<CImageObject>& target = List();
    for (CImageObject* object = target.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (!IsSimple(object)) {
            continue;
        }
        const CSimpleImageObject* simple = static_cast<const CSimpleImageObject*>(object);
        const CConnectedComponentList::CNode* first = simple->Components().First();
        // An object of several components counts as a letter whatever its shape, since the shape
        // limits would often fail for a joined word. A single component is rated afresh with this
        // builder's settings.
        if (first != nullptr && first->next != nullptr) {
            SetLetterMark(static_cast<CSimpleImageObject*>(object), true);
        } else {
            RateLetter(object);
        }
    }
    // The new words join only after the loop above, so they keep the marks they were grouped with.
    // The sort must follow, as they were appended at the end.
    target.AddListLast(words);
    SortByPosition(target, horizontal);
    CAbstractObjectBuilder<CImageObject>::Build();
}

bool CWordBuilder::IsSeed(const CImageObject* element) const {
    // The inequality means that the directions agree: a horizontal builder accepts only objects
    // that are not vertical.
    return IsSimple(element) && element->IsVertical() != horizontal && IsLetterObject(element);
}

// On success one of the two objects is deleted, possibly the one passed as seed, so callers must
// continue with the updated seed. On failure nothing changes.
bool CWordBuilder::TryMerge(CImageObject*& seed, CImageObject* element) {
    if (!IsSimple(element) || (element->Flags() & WordBuilderObjectMark) != (seed->Flags() & WordBuilderObjectMark) ||
        element->IsVertical() != seed->IsVertical() || element->IsVertical() == horizontal ||
        !PairPasses(*seed, *element)) {
        return false;
    }
    CImageObject* absorbing = seed;
    CImageObject* absorbed = element;
    // The non-rectangular object always absorbs the plain one, even when the plain one is the
    // seed.
    if (seed->Kind() == IOK_Simple && element->Kind() == IOK_NonRectangularSimple) {
        absorbing = element;
        absorbed = seed;
    }
    // The absorbing object takes the earlier list position of the two.
    if (Precedes(absorbed, absorbing)) {
        // The move has to happen before the absorption, while the absorbed object still marks the
        // place in the list.
        absorbing->Detach();
        List().InsertBefore(absorbed, absorbing);
    }
    absorbing->AbsorbAndDelete(absorbed);
    seed = absorbing;
    return true;
}

// Expects two different objects of the same list; three places apart, they are found in three
// rounds. If second is never met, the result is false.
bool CWordBuilder::Precedes(const CImageObject* first, const CImageObject* second) {
    // Both ways at once from the first, so the walk ends after the distance between
    // the two (they are near each other in the list), not at an end of the page's list.
    const CImageObject* forward = first;
    const CImageObject* backward = first;
    while (forward != nullptr || backward != nullptr) {
        if (forward != nullptr) {
            forward = CImageObjectList::Next(forward);
            if (forward == second) {
                return true;
            }
        }
        if (backward != nullptr) {
            backward = CImageObjectList::Prev(backward);
            if (backward == second) {
                return false;
            }
        }
    }
    return false;
}

bool CWordBuilder::IsInForwardRange(const CImageObject* seed, const CImageObject* element) const {
    // The element must start before the seed's middle. For a seed with rows 100 to 140, a top of
    // 119 is in range (238 < 240) and 120 is not; doubling avoids a rounded middle.
    return horizontal ? element->top * 2 < seed->top + seed->bottom : element->left * 2 < seed->left + seed->right;
}

bool CWordBuilder::IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const {
    // Looser than the forward test: the element only has to end beyond the seed's start, so a tall
    // neighbour that begins well before the seed still counts.
    return horizontal ? seed->top < element->bottom : seed->left < element->right;
}
