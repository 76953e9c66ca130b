/*
 * Sorts connected shapes on a page into CJK letter sizes and levels, punctuation, strokes or
 * non-letters, and records the result as class bits on each object. ClassifyShape compares exact
 * rational features with limits and feature boxes in coordinates along the text; ClassifyObject
 * then lets the stroke tests, which work in page coordinates, replace that result.
 * ClassifyAndReview classifies the whole list before it reviews, because the review reads the bits
 * just set and downgrades or reclassifies large objects by what lies inside them. The accessors
 * for bits and statistics are separate methods, so the same rules serve two kinds of image object.
 */
#include "Stages/CJK/CJKSimpleImageObjectClassifier.h"

#include <algorithm>
#include <cstdint>

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "OxObj/PtrOwner.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Separators/SeparatorGeometry.h"

namespace {

using OxObj::rational;

// The classes the bucket rules give.
constexpr std::uint32_t letterBase = ClassBit7;
constexpr std::uint32_t mediumLetter = ClassBit8;
constexpr std::uint32_t mediumLevel2 = ClassBit9;
constexpr std::uint32_t mediumLevel3 = ClassBit10;
constexpr std::uint32_t largeLetter = ClassBit11;
constexpr std::uint32_t largeLevel2 = ClassBit12;
constexpr std::uint32_t largeLevel3 = ClassBit13;
constexpr std::uint32_t squareLetter = ClassBit14;
constexpr std::uint32_t punctuation = ClassBit15;
constexpr std::uint32_t noLetter = ClassBit0;
constexpr std::uint32_t horizontalStroke = ClassBit2;
constexpr std::uint32_t verticalStroke = ClassBit3;
constexpr std::uint32_t dashAttribute = ClassBit6;
// An object carrying this bit skips both the noLetter fallback and the enclosed-object review in
// ReviewLargeObjects; ReviewEnclosingAreas does not test it.
constexpr std::uint32_t keptClass = ClassBit22;

// Unions the rules test.
constexpr std::uint32_t level2Letters = mediumLevel2 | largeLevel2;                       // 0x1200
constexpr std::uint32_t level3Letters = mediumLevel3 | largeLevel3;                       // 0x2400
constexpr std::uint32_t level2OrBit18 = level2Letters | ClassBit18;                       // 0x41200
constexpr std::uint32_t level1Letters = mediumLetter | largeLetter;                       // 0x900
constexpr std::uint32_t strokesAndPairs = ClassPairsMask;                                 // 0x3000003C
constexpr std::uint32_t lettersKeptWhenCrowded = letterBase | mediumLetter | largeLetter; // 0x980

// Size buckets by feature 24 (twice the height in 75-dpi pixels).
const int largeAbove = 26;
const int mediumAbove = 10;
// The small bucket starts at 10 but accepts only values below 9, so a shape with feature 24 from 9
// to 10 gets nothing from the buckets and depends on the punctuation and rescue rules.
const int smallBelow = 9;

// The features of a shape, or none when they are undefined.
bool Features(const CRectangularArea& rect, const CComponentStatistics& statistics, const CCJKScale& scale,
              CCJKFeatureVector& vector) {
    // On failure the vector is left unfilled, so callers must test the result before they read a
    // feature.
    if (!CanComputeCJKFeatures(rect, statistics)) {
        return false;
    }
    vector = ComputeCJKFeatures(rect, statistics, scale.scale);
    return true;
}

// What the stroke tests read of an object as it lies on the page.
struct CStrokeShape {
    // Must stay declared before valid: members are initialised in declaration order, and the
    // initialiser of valid fills f through Features.
    CCJKFeatureVector f;
    bool valid;
    int r;
    std::int64_t w;
    int h;

    CStrokeShape(const CRectangularArea& rect, const CComponentStatistics& statistics, const CCJKScale& scale)
        : valid(Features(rect, statistics, scale, f)), r(scale.resolution), w(rect.Width()), h(rect.Height()) {}
};

// Boxes 1 to 5 serve the medium bucket in order of growing feature 0, 6 to 8 the large one in the
// same way, 9 the rescue in ClassifyShape and 10 small punctuation.
bool InBox(const CCJKFeatureVector& f, int box) { return IsInFeatureBox(f, GetCJKFeatureBox(box)); }

// A solid bar: one run spans the width, no holes, and ink and runs of a plain
// rectangle rather than of a letter.
bool IsPlainBar(const CRectangularArea& rect, const CComponentStatistics& s) {
    // The 64-bit copies keep products such as w * h and 15 * b from overflowing int on large
    // shapes.
    const std::int64_t w = rect.Width();
    const std::int64_t h = rect.Height();
    const std::int64_t b = s.blackPixels;
    return s.maximum == w && s.fourthCount == 0 && 7 * b < w * h && 15LL * s.horizontalRuns < 16 * h &&
           15 * b < 2 * s.horizontalRuns * w && 15 * b < 2 * s.verticalRuns * h;
}

// Feature 0 chooses one box, and a shape outside that box gets no bits at all; the neighbouring
// boxes are not tried. A value of 2 is tested against box 7 and can reach level 2, a value of 5
// against box 8 and can reach level 3.
std::uint32_t LargeBucket(const CCJKFeatureVector& f, const CRectangularArea& rect, const CComponentStatistics& s) {
    if (f[0] < rational(127, 100)) {
        if (!InBox(f, 6)) {
            return 0;
        }
        return letterBase | largeLetter | (IsPlainBar(rect, s) ? 0 : largeLevel2);
    }
    if (f[0] < rational(15, 4)) {
        return InBox(f, 7) ? letterBase | largeLetter | largeLevel2 : 0;
    }
    return InBox(f, 8) ? letterBase | largeLetter | largeLevel2 | largeLevel3 : 0;
}

// Rule M1: square medium letters.
std::uint32_t SquareMediumLetter(const CCJKFeatureVector& f, const CComponentStatistics& s, int resolution) {
    std::uint32_t c = letterBase | mediumLetter;
    // One run in every row and column, no holes and short runs: a blob, not a letter.
    if (f[6] == 1 && f[10] == 1 && s.fourthCount == 0 && 50 * s.maximum < resolution) {
        // At 300 dpi this exit needs s.maximum below 6, since 50 * 6 is no longer less than 300.
        // The shape stays a level-1 letter.
        return c;
    }
    // From here every outcome is level 2, and the remaining tests decide only whether squareLetter
    // is added. That bit matters later: PunctuationRule leaves level-2 letters alone unless they
    // are square.
    c |= mediumLevel2;
    if (f[0] > 1 && f[10] < 2) {
        return c;
    }
    if (f[14] < 6) {
        if (f[1] > rational(534, 100) && f[6] < rational(988, 1000)) {
            return c;
        }
        if (f[1] > rational(5034, 1000) && f[11] > rational(1776, 1000)) {
            return c;
        }
    }
    return c | squareLetter;
}

// The upper limits 1.3, 2.15, 3.1 and 4.1 of feature 0 are inclusive, and each range has its own
// box. As with large letters, missing that box gives 0 rather than a try at the next range.
std::uint32_t MediumBucket(const CCJKFeatureVector& f, const CComponentStatistics& s, int resolution) {
    if (f[0] <= rational(13, 10)) {
        return InBox(f, 1) ? SquareMediumLetter(f, s, resolution) : 0;
    }
    if (f[0] <= rational(43, 20)) {
        if (!InBox(f, 2)) {
            return 0;
        }
        // Withholds level 2 when both limits are passed: feature 0 of 2 with feature 1 of 7 leaves
        // a level-1 letter, while feature 1 of 6 gives level 2.
        const bool longRuns = f[1] > rational(638, 100) && f[0] > rational(187, 100);
        return letterBase | mediumLetter | (longRuns ? 0 : mediumLevel2);
    }
    if (f[0] <= rational(31, 10)) {
        if (!InBox(f, 3)) {
            return 0;
        }
        // This branch begins above 2.15, so level 2 can be withheld only for feature 0 between
        // 2.15 and 2.385.
        const bool manyColumns = f[10] > rational(359, 100) && f[0] < rational(2385, 1000);
        return letterBase | mediumLetter | (manyColumns ? 0 : mediumLevel2);
    }
    if (f[0] <= rational(41, 10)) {
        return InBox(f, 4) ? letterBase | mediumLetter | mediumLevel2 : 0;
    }
    return InBox(f, 5) ? letterBase | mediumLetter | mediumLevel2 | mediumLevel3 : 0;
}

std::uint32_t SmallBucket(const CCJKFeatureVector& f) {
    return f[0] < rational(21, 10) && f[24] < smallBelow && InBox(f, 10) ? punctuation : 0;
}

// Post rule 1: small compact marks, and thin upright ones, are punctuation.
std::uint32_t PunctuationRule(std::uint32_t c, const CCJKFeatureVector& f, const CRectangularArea& rect, int r) {
    // Shapes that are already punctuation pass through unchanged, and so do level-2 letters
    // without the square bit, so a well recognised letter is not lost to a size test.
    const bool applies = (c & punctuation) == 0 && ((c & level2Letters) == 0 || (c & squareLetter) != 0);
    if (!applies) {
        return c;
    }
    if (rect.Width() > r / 3 || f[0] > 20 || f[3] < rational(13, 40) || f[6] < rational(9, 10)) {
        return c;
    }
    const int h = rect.Height();
    // At 300 dpi a compact mark may be up to 100 pixels high. The upright form below needs 9 * h <
    // 1200, so at most 133 pixels, and a much smaller feature 0. Shapes with feature 0 from 1/4 up
    // to 1/2 match neither form.
    const bool compact = h <= r / 3 && f[0] >= rational(1, 2) && f[6] <= rational(11, 10) && f[16] <= 2;
    if (compact) {
        // Returns the bare punctuation bit, which drops the letter bits of the bucket and any bits
        // the object came in with.
        return punctuation;
    }
    const bool upright = 9 * h < 4 * r && f[0] >= rational(1, 8) && f[0] < rational(1, 4) && f[6] < rational(5, 4);
    return upright ? punctuation : c;
}

} // namespace

CCJKSimpleImageObjectClassifier::CCJKSimpleImageObjectClassifier(int resolution, bool horizontal)
    : resolution(resolution), horizontal(horizontal) {}

// The null and kind test is what makes the static casts in the accessors below valid, so it has to
// come before them.
bool CCJKSimpleImageObjectClassifier::IsClassifiable(const CImageObject* object) const {
    return object != nullptr && object->Kind() == IOK_Old;
}

CImageObjectClassBits CCJKSimpleImageObjectClassifier::GetClassBits(const CImageObject* object) const {
    return static_cast<const COldImageObject*>(object)->ClassBits();
}

CImageObjectClassBits& CCJKSimpleImageObjectClassifier::GetClassBitsRef(CImageObject* object) const {
    return static_cast<COldImageObject*>(object)->ClassBitsForUpdate();
}

const CComponentStatistics& CCJKSimpleImageObjectClassifier::GetStatistics(const CImageObject* object) const {
    return static_cast<const COldImageObject*>(object)->Statistics();
}

void CCJKSimpleImageObjectClassifier::SetStatistics(CImageObject* object,
                                                    const CComponentStatistics& statistics) const {
    static_cast<COldImageObject*>(object)->SetStatistics(statistics);
}

// This and the next four methods give the rules access to simple image objects. Here too the
// object must have passed the test before its bits or statistics are used.
bool CCJKSimpleImageObjectClassifierForLA8::IsClassifiable(const CImageObject* object) const {
    return IsSimpleImageObject(object);
}

CImageObjectClassBits CCJKSimpleImageObjectClassifierForLA8::GetClassBits(const CImageObject* object) const {
    // The qualified name is needed: a plain GetClassBits call would find this very method and
    // recurse without end.
    return CImageObjectClassifierBase::GetClassBits(object);
}

CImageObjectClassBits& CCJKSimpleImageObjectClassifierForLA8::GetClassBitsRef(CImageObject* object) const {
    return GetClassBitsForUpdate(object);
}

const CComponentStatistics& CCJKSimpleImageObjectClassifierForLA8::GetStatistics(const CImageObject* object) const {
    return CImageObjectClassifierBase::GetStatistics(object);
}

void CCJKSimpleImageObjectClassifierForLA8::SetStatistics(CImageObject* object,
                                                          const CComponentStatistics& statistics) const {
    static_cast<CSimpleImageObject*>(object)->SetStatistics(statistics);
}

// Adds to the incoming bits, so old classes survive unless the punctuation or dash rule replaces
// them; clear the bits first for a fresh result. When the features are undefined the bits come
// back unchanged. The order counts: bucket, punctuation, rescue, then the two rules that refine
// medium letters.
std::uint32_t CCJKSimpleImageObjectClassifier::ClassifyShape(std::uint32_t classBits, const CRectangularArea& rect,
                                                             const CComponentStatistics& statistics,
                                                             const CCJKScale& scale) {
    CCJKFeatureVector f;
    if (!Features(rect, statistics, scale, f)) {
        return classBits;
    }
    const int r = scale.resolution;
    std::uint32_t c = classBits;
    if (f[24] > largeAbove) {
        c |= LargeBucket(f, rect, statistics);
    } else if (f[24] > mediumAbove) {
        c |= MediumBucket(f, statistics, r);
    } else {
        c |= SmallBucket(f);
    }
    c = PunctuationRule(c, f, rect, r);
    // Rescue: an object no bucket took that still looks like a letter of any size.
    if ((c & (letterBase | punctuation)) == 0 && InBox(f, 9)) {
        // The rescue gives a medium letter whatever the size bucket was, and it precedes the next
        // two rules so that they can still promote the object or turn it into a dash.
        c |= letterBase | mediumLetter;
    }
    // The promotion needs 25 * f[24] >= r and the dash rule below needs the opposite, so a letter
    // promoted here cannot become a dash.
    const bool lowLevelMedium = (c & mediumLetter) != 0 && (c & level2Letters) == 0;
    // Wide medium objects of a text height between r/25 and r/15 are level-2 letters.
    if (lowLevelMedium && 25 * f[24] >= r && 15 * f[24] <= r && f[0] > 3) {
        c |= mediumLevel2;
    }
    // Low long objects of a half-filled rectangle are dashes.
    if ((c & mediumLetter) != 0 && (c & level2Letters) == 0 && 25 * f[24] < r && f[0] > 15 && f[3] > rational(2, 5) &&
        f[3] < rational(3, 5)) {
        // Assignment instead of |= is deliberate in effect: the letter bits must go, or the dash
        // would still count as a medium letter.
        c = horizontalStroke | dashAttribute;
    }
    return c;
}

bool CCJKSimpleImageObjectClassifier::IsVerticalStroke(const CRectangularArea& rect,
                                                       const CComponentStatistics& statistics, const CCJKScale& scale) {
    const CStrokeShape s(rect, statistics, scale);
    // valid comes first so that no feature is read when none were computed. At 300 dpi the height
    // must be 60 to 12000 pixels and the width at most 60, while feature 0 keeps the shape at
    // least ten times as high as wide.
    return s.valid && s.f[0] <= rational(1, 10) && s.f[6] <= rational(11, 10) && s.h >= s.r / 5 && s.h <= 40 * s.r &&
           s.w <= s.r / 5 && s.f[2] <= rational(1, 15);
}

bool CCJKSimpleImageObjectClassifier::IsHorizontalStroke(const CRectangularArea& rect,
                                                         const CComponentStatistics& statistics,
                                                         const CCJKScale& scale) {
    const CStrokeShape s(rect, statistics, scale);
    if (!s.valid) {
        return false;
    }
    // Very low shapes pass whatever feature 1 is: at 300 dpi 300 / 35 gives 8, so a height of 7 is
    // enough. Higher ones need feature 1 below 4 or from 50 to 1000.
    const bool runsOfAStroke = s.f[1] < 4 || s.h < s.r / 35 || (s.f[1] >= 50 && s.f[1] <= 1000);
    return s.f[0] >= 10 && s.f[0] <= 3000 && s.w >= s.r / 4 && s.w <= 12 * s.r && s.h <= s.r / 10 && s.f[2] > 2 &&
           runsOfAStroke;
}

bool CCJKSimpleImageObjectClassifier::IsFlatDash(const CRectangularArea& rect, const CComponentStatistics& statistics,
                                                 const CCJKScale& scale) {
    const CStrokeShape s(rect, statistics, scale);
    if (!s.valid) {
        return false;
    }
    const std::int64_t black = statistics.blackPixels;
    const std::int64_t columnRuns = statistics.verticalRuns;
    const bool runsOfAStroke = s.f[1] < 4 || s.h < s.r / 35 || s.f[1] > 50;
    // The last two tests bound the mean column run. A solid dash of 100 by 4 pixels at 300 dpi has
    // 400 black pixels in 100 column runs: 400 < 100 * 300 / 50 = 600, and 20 * 400 = 8000 < 100 *
    // 100 = 10000, so it passes both.
    return statistics.fourthCount == 0 && s.f[0] >= 10 && s.w > s.r / 5 && s.w < 12 * s.r && s.h < s.r / 20 &&
           s.f[2] > 2 && runsOfAStroke && s.f[10] > rational(7, 8) && s.f[10] < rational(17, 16) &&
           black < columnRuns * s.r / 50 && 20 * black < columnRuns * s.w;
}

void CCJKSimpleImageObjectClassifier::ClassifyObject(CImageObject* object) const {
    if (!IsClassifiable(object)) {
        OX_INTERNAL_ERROR_AT("CJKSimpleImageObjectClassifier", 79);
        return;
    }
    const CComponentStatistics& statistics = GetStatistics(object);
    // Rectangle and statistics must be transposed together, so that vertical text meets the same
    // rules as horizontal text; turning only one would mix rows with columns.
    const CRectangularArea along = TransposeIfVertical(horizontal, object->Rect());
    const CComponentStatistics statisticsAlong = horizontal ? statistics : statistics.Transposed();
    const CCJKScale scale(resolution);
    CImageObjectClassBits& bits = GetClassBitsRef(object);
    bits = ClassifyShape(bits, along, statisticsAlong, scale);
    if (bits.HasAll(level2Letters)) {
        return;
    }
    // Strokes are tested on the untransposed rectangle, so horizontal and vertical here mean
    // directions on the page whatever the text direction. A match overwrites all bits from
    // ClassifyShape.
    if (IsHorizontalStroke(object->Rect(), statistics, scale) || IsFlatDash(object->Rect(), statistics, scale)) {
        bits = horizontalStroke;
    } else if (IsVerticalStroke(object->Rect(), statistics, scale)) {
        bits = verticalStroke;
    }
}

void CCJKSimpleImageObjectClassifier::ClassifyList(CImageObjectList& objects) {
    // Each object must be classifiable: ClassifyObject raises an internal error for others,
    // whereas the review methods just skip them.
    for (CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        ClassifyObject(object);
    }
}

void CCJKSimpleImageObjectClassifier::ClassifyAndReview(CImageObjectList& objects, const CImageObjectList& second) {
    ClassifyList(objects);
    ReviewLargeObjects(objects, second);
}

void CCJKSimpleImageObjectClassifier::ReviewLargeObjects(CImageObjectList& objects, const CImageObjectList& second) {
    const std::uint32_t classified = keptClass | strokesAndPairs | letterBase | punctuation;
    // Includes noLetter, so an object that found no class just above is not reviewed any further.
    const std::uint32_t notReviewed = strokesAndPairs | noLetter | keptClass | punctuation;
    for (CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (!IsClassifiable(object)) {
            continue;
        }
        CImageObjectClassBits& bits = GetClassBitsRef(object);
        if (!bits.HasAny(classified)) {
            bits = noLetter;
        }
        if (bits.HasAny(notReviewed)) {
            continue;
        }
        // At 300 dpi the smaller side must exceed 37 pixels.
        if (!bits.HasAny(mediumLevel3) && object->MinSide() > resolution / 8) {
            ReviewEnclosedObjects(object);
        }
    }
    // Runs after the loop because it sorts the list, which would disturb the walk and the forward
    // scan in ReviewEnclosedObjects.
    ReviewEnclosingAreas(objects, second);
}

// Looks only at objects after the large one and stops at the first whose top reaches its bottom,
// so the list has to be ordered by top. It first counts and joins the enclosed objects, then
// judges crowding, and last classifies the joined shape.
void CCJKSimpleImageObjectClassifier::ReviewEnclosedObjects(CImageObject* large) {
    const CRectangularArea p = large->Rect();
    const std::int64_t pw = p.Width();
    const std::int64_t ph = p.Height();
    const CComponentStatistics& ps = GetStatistics(large);
    // The objects that lie in the large one, put together, are classified as one.
    OxObj::CPtrOwner<CImageObject> joined(large->Clone(false));
    // ClassifyShape adds to existing bits, so the clone must start empty or the old class of the
    // large object would return through it.
    GetClassBitsRef(joined.Get()) = 0;
    CComponentStatistics joinedStatistics = ps;
    // An eighth of the mean ink per run, in whole pixels: 4800 black pixels in 400 runs give 12
    // and then 1, so objects with a longer side of 1 pixel are not counted.
    const int smallest = ps.blackPixels / (ps.horizontalRuns + ps.verticalRuns) / 8;
    const bool letterLike = GetClassBits(large).HasAny(level2OrBit18);
    // Letter-like objects may collect parts that stick out by up to a quarter of their smaller
    // side; others take only what lies fully inside.
    const int margin = letterLike ? std::min(p.Width(), p.Height()) / 4 : 0;
    const int areaWeight = ps.fourthCount > 0 ? 2 : 1;
    int enclosed = 0;
    int joinedCount = 0;
    std::int64_t enclosedArea = 0;
    for (CImageObject* q = CImageObjectList::Next(large); q != nullptr && q->top < p.bottom;
         q = CImageObjectList::Next(q)) {
        if (!IsClassifiable(q)) {
            continue;
        }
        if (p.ContainsWithTolerance(q->Rect(), 0, 0) && q->MaxSide() > smallest) {
            enclosed++;
            enclosedArea += static_cast<std::int64_t>(q->Width()) * q->Height() * areaWeight;
        }
        const int cx = (q->left + q->right) / 2;
        const int cy = (q->top + q->bottom) / 2;
        const bool centreInside = cx >= p.left && cx < p.right && cy >= p.top && cy < p.bottom;
        // Parts of three quarters of the height or more are not joined: for a height of 100, a
        // part 75 high is left out.
        if (!centreInside || !p.ContainsWithTolerance(q->Rect(), margin, 0) || 3 * ph <= 4LL * q->Height()) {
            continue;
        }
        const CImageObjectClassBits qBits = GetClassBits(q);
        // Small punctuation is kept out of the joined shape. In an object of 80 by 100 pixels that
        // means marks of at most 10 pixels.
        if (!qBits.HasAny(level2OrBit18) && qBits.HasAny(punctuation) &&
            q->MaxSide() <= std::min(p.Width(), p.Height()) / 8) {
            continue;
        }
        joinedCount++;
        joinedStatistics.Merge(GetStatistics(q));
    }
    CImageObjectClassBits& bits = GetClassBitsRef(large);
    // For 90 by 60 pixels this gives 180 / 60 = 3, so four enclosed objects that cover more than
    // half the area make it a non-letter.
    const int expected = std::max(DivideRoundedAwayFromZero(2 * p.Width(), p.Height()), 1);
    if (enclosed > expected && 2 * enclosedArea > pw * ph) {
        bits = noLetter;
    } else {
        // The whole-number aspect is raised to at least 2 and the limit capped at 20: 90 by 60
        // allows 4 objects, 900 by 60 would allow 30 and gets 20.
        const std::int64_t allowed = std::min<std::int64_t>(2 * std::max<std::int64_t>(pw / ph, 2), 20);
        const bool crowded =
                enclosed > allowed ||
                (enclosed > 1 && (4 * enclosedArea > pw * ph || 11 * enclosedArea > 4 * std::max(pw, ph) * ph));
        if (crowded) {
            bits = bits.HasAny(level2OrBit18) ? CImageObjectClassBits(bits & lettersKeptWhenCrowded)
                                              : CImageObjectClassBits(noLetter);
        }
    }
    // Objects just turned into noLetter have no level-1 bit left and stop here. A crowded letter
    // that kept its level-1 bit can regain a higher level from the joined shape.
    if (joinedCount >= 1 && bits.HasAny(level1Letters)) {
        SetStatistics(joined.Get(), joinedStatistics);
        ClassifyObject(joined.Get());
        CImageObjectClassBits& updated = GetClassBitsRef(large);
        updated = (updated | GetClassBits(joined.Get())) & ~noLetter;
    }
}

void CCJKSimpleImageObjectClassifier::ReviewEnclosingAreas(CImageObjectList& objects, const CImageObjectList& second) {
    SortByPosition(objects, horizontal);
    // The cursor only moves forward through the second list, so both lists must be in order of top
    // for every enclosed object to be found.
    const CImageObject* cursor = second.First();
    if (cursor == nullptr) {
        return;
    }
    for (CImageObject* p = objects.First(); p != nullptr; p = CImageObjectList::Next(p)) {
        if (!IsClassifiable(p) || GetClassBits(p).HasAny(mediumLevel3) || p->MinSide() <= resolution / 8) {
            continue;
        }
        while (cursor != nullptr && cursor->top < p->top) {
            cursor = CImageObjectList::Next(cursor);
        }
        if (cursor == nullptr) {
            // No object of the second list starts at or below this top, so later areas cannot
            // enclose any either.
            return;
        }
        int inside = 0;
        int larger = 0;
        int busy = 0;
        std::int64_t busyArea = 0;
        std::int64_t insideBlack = 0;
        std::int64_t insideRowRuns = 0;
        for (const CImageObject* q = cursor; q != nullptr && q->top <= p->bottom; q = CImageObjectList::Next(q)) {
            if (!IsClassifiable(q) || !p->ContainsWithTolerance(q->Rect(), 0, 0)) {
                continue;
            }
            const CComponentStatistics& qs = GetStatistics(q);
            inside++;
            insideBlack += qs.blackPixels;
            insideRowRuns += qs.horizontalRuns;
            if (q->MaxSide() > 2) {
                larger++;
            }
            // Busy means more than one and a half runs per row or column: an object 20 pixels high
            // needs more than 30 row runs.
            if (3 * q->Height() < 2 * qs.horizontalRuns || 3 * q->Width() < 2 * qs.verticalRuns) {
                busyArea += static_cast<std::int64_t>(q->Width()) * q->Height();
                busy++;
            }
        }
        if (inside == 0) {
            continue;
        }
        const CComponentStatistics& ps = GetStatistics(p);
        const std::int64_t pw = p->Width();
        const std::int64_t ph = p->Height();
        const std::int64_t pArea = pw * ph;
        // The floor of 2/3 keeps the limits from shrinking to nothing for narrow areas. An area of
        // 200 by 100 has aspect 2: more than 10 larger objects demote it, and more than 6 cost it
        // its level bits.
        const rational aspect = std::max(SafeMakeRational(pw, ph), rational(2, 3));
        const std::int64_t total = insideBlack + ps.blackPixels;
        const std::int64_t ownRowRuns = ps.horizontalRuns - insideRowRuns;
        CImageObjectClassBits& bits = GetClassBitsRef(p);
        // The last test grows stricter with the number of busy objects: two of them in an area of
        // 20000 pixels demote it once they cover more than 2000, since 5 * 2000 * 2 = 20000.
        const bool demoted = 100 * total > 99 * pArea || 5 * ph * ownRowRuns < total ||
                             rational(larger) > RationalTimesInt(aspect, 5) || 6 * busyArea > pArea ||
                             5 * busyArea * busy > pArea;
        if (demoted) {
            bits.Reclassify(noLetter);
        }
        if (4 * ph * ownRowRuns < total || rational(larger) > RationalTimesInt(aspect, 3)) {
            // The milder step: the higher levels and the square bit go, while a level-1 letter bit
            // stays.
            bits.Remove(level3Letters | level2Letters | squareLetter);
        }
    }
}

// Has to run before a classifier of either kind is requested from the registry. Bit 0 of the mode
// gives the direction, so mode 3 creates a horizontal classifier and mode 2 a vertical one.
void RegisterCJKImageObjectClassifiers() {
    CSimpleImageObjectClassifier::RegisterCreator(
            SOCK_CJK, [](int resolution, int mode) -> CImageObjectClassifierBase* {
                return new CCJKSimpleImageObjectClassifier(resolution, (mode & 1) != 0);
            });
    CSimpleImageObjectClassifier::RegisterCreator(
            SOCK_CJKForLA8, [](int resolution, int mode) -> CImageObjectClassifierBase* {
                return new CCJKSimpleImageObjectClassifierForLA8(resolution, (mode & 1) != 0);
            });
}
