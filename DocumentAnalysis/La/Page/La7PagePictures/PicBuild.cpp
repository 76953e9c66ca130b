/*
 * Grows pictures in place in an object list sorted by top. Build runs the inherited builder twice,
 * and each run finds seeds with IsSeed and offers them neighbours through TryMerge, which weighs
 * coverage, distance, dividing rules or gutters and the text a merge would swallow. The passes
 * differ only in mergeDistance and ratio, so both must be set before a run starts. UnionTest
 * leaves its trial merge in pendingUnion; TryMerge must either put it into the list or drop it
 * before the next pair is tested.
 */
#include "Page/La7PagePictures/PicBuild.h"

#include <algorithm>
#include <cmath>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7Pictures/PictureTerms.h"

namespace LA7 {

using namespace PictureTerms;

CPictureBuilderParams::CPictureBuilderParams()
    : firstReach(ScaleByResolution(0, 4)), secondReach(ScaleByResolution(1, 4)),
      minimumSeedHeight(ScaleByResolution(1, 5)), minimumSeedWidth(ScaleByResolution(1, 5)),
      smallStep(ScaleByResolution(1, 12)), smallSize(ScaleByResolution(1, 12)) {}

// The lists and the parameters are kept by reference and have to outlive the builder. The
// resolution is copied once, and widened before squaring so that the product is formed in 64 bits.
CPictureBuilder::CPictureBuilder(CImageSourceObjects& sourceObjects, CImageObjectList& objects,
                                 CImageObjectList& separators, CImageObjectList& rejected,
                                 const CPictureBuilderParams& params)
    : CAbstractObjectBuilder<CImageObject>(objects), sourceObjects(sourceObjects), objects(objects),
      resolution(CGlobalContext::Current().resolution),
      squaredResolution(static_cast<long long>(resolution) * resolution), params(params), separators(separators),
      rejected(rejected), ratio(params.firstRatio) {}

CPictureBuilder::~CPictureBuilder() { DropPendingUnion(); }

void CPictureBuilder::Build() {
    Prepare();

    // IsSeed, the forward range test and JoinTest all read these two values, so they are set
    // before the inherited builder starts.
    mergeDistance = params.firstReach;
    ratio = params.firstRatio;
    CAbstractObjectBuilder<CImageObject>::Build();
    DropPendingUnion();
    if (!boxes.IsEmpty()) {
        DissolveBoxedTextGroups();
    }
    // The second pass may merge or delete these pictures, so copies are put by now for
    // RestoreFirstPassPictures.
    for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (Old(o).ClassBits().HasAny(PictureClass)) {
            firstPassPictures.AddLast(o->Clone(false));
        }
    }

    mergeDistance = params.secondReach;
    ratio = params.secondRatio;
    CAbstractObjectBuilder<CImageObject>::Build();
    DropPendingUnion();
    // RuleBetween looks for black rules in the object list, so they may leave it only once both
    // passes are done.
    MoveObjectsOfClass(objects, separators, BlackRuleClasses);

    // Both lists are filtered before the restoring step, so that a first-pass picture judged bad
    // is not brought back.
    if (!TestSessionParamsFlag()) {
        RejectBadPictures(objects);
        RejectBadPictures(firstPassPictures);
    }
    RestoreFirstPassPictures();
    TakeInSmallObjects();
}

// Shape alone is not enough here, unlike in IsVerticalBar: an object without a rule class must
// also hold an inverted object. A box of 120 by 10 passes the shape test by length (120 > 110);
// one of 66 by 10 passes only when at least 330 of its pixels are black.
bool CPictureBuilder::IsHorizontalBar(const COldImageObject& x) const {
    if (x.ClassBits().HasAny(HorizontalRuleClass)) {
        return true;
    }
    const long long w = x.Width();
    const long long h = x.Height();
    const bool barShaped = w > 11 * h || (w >= 6 * h && 2LL * x.Statistics().blackPixels >= w * h);
    if (!barShaped) {
        return false;
    }
    // A light-on-dark object lying on it: a dark bar of inverted text.
    for (const CImageObject* next = CImageObjectList::Next(&x); next != nullptr && next->top < x.bottom;
         next = CImageObjectList::Next(next)) {
        if (Old(next).ClassBits().HasAll(InvertedClass) && Contains(x, *next)) {
            return true;
        }
    }
    return false;
}

bool CPictureBuilder::IsVerticalBar(const COldImageObject& x) {
    if (x.ClassBits().HasAny(VerticalRuleClass)) {
        return true;
    }
    const long long w = x.Width();
    const long long h = x.Height();
    return h > 11 * w || (h >= 6 * w && 2LL * x.Statistics().blackPixels >= w * h);
}

bool CPictureBuilder::IsBigEnough(const CRectangularArea& x) const {
    // At 300 dots per inch both small lengths are 25, so the least side is min(50 * 5 / 2, 150) =
    // 125 pixels, which outweighs the default seed minimum of 60.
    const int least = std::min((params.smallSize + params.smallStep) * 5 / 2, resolution / 2);
    return x.Width() >= std::max(least, params.minimumSeedWidth) &&
           x.Height() >= std::max(least, params.minimumSeedHeight);
}

bool CPictureBuilder::IsPictureLike(const COldImageObject& x) const {
    const CImageObjectClassBits c = x.ClassBits();
    // A supplied object counts only if it is already a picture; its other content is left as it
    // was supplied.
    if (c.HasAny(SuppliedClass) && !c.HasAny(PictureClass)) {
        return false;
    }
    if (c.HasAny(FragmentClass) && !c.HasAny(LineClasses) && x.Width() < 2 * x.Height()) {
        return true;
    }
    if (!c.HasAll(TextBlockClass)) {
        return false;
    }
    // A text block is picture-like unless its rows are busy with letters of text size.
    const int lineHeight = LineHeightOf(x);
    // This fails only for a block narrower than four line heights whose lines are also taller than
    // twice the minimum seed height. Such a block is picture-like however many runs it has;
    // otherwise three runs per row make it text, as with 600 runs in 200 rows.
    const bool textSized = x.Width() >= 4 * lineHeight || 2 * params.minimumSeedHeight >= lineHeight;
    return !(textSized && x.Statistics().horizontalRuns >= 3 * x.Height());
}

// A looser test than IsPictureLike, whose positive answers it takes over. TryMerge pairs it with
// the non-strict JoinTest, so doubtful objects must lie closer, and TextAreaUnder uses it to leave
// such objects out of the text count.
bool CPictureBuilder::IsPictureCandidate(const COldImageObject& x) const {
    const CImageObjectClassBits c = x.ClassBits();
    const int w = x.Width();
    const int h = x.Height();
    if (c.HasAny(SuppliedClass) && !c.HasAny(PictureClass)) {
        return false;
    }
    if (IsPictureLike(x)) {
        return true;
    }
    if (c.HasAny(FragmentClass) && !c.HasAny(LineClasses) && (2 * w < 5 * h || w - h / 2 < x.Statistics().maximum)) {
        return true;
    }
    const int runs = x.Statistics().horizontalRuns;
    if (c.HasAll(TextBlockClass)) {
        const int lineHeight = LineHeightOf(x);
        if (!(2 * w >= 5 * lineHeight && (w >= 8 * lineHeight || lineHeight >= resolution / 12))) {
            return false;
        }
        // The parts of a short block together span less than one and a half times its height, too
        // little for rows of text.
        if (w < 8 * lineHeight && 2 * TotalWidthOfClass(x.Parts(), AllClassBits) < 3 * h) {
            return true;
        }
        return !(runs >= 4 * h && runs >= w);
    }
    if (!c.HasAny(WordClasses)) {
        return c.HasAll(TableClass) && w < resolution / 2;
    }
    // A word stays text when it is long and busy. At 100 by 20 it needs at least 33 runs: with 40
    // it is no candidate, with 30 it is.
    return !(w >= 2 * h && (w >= 5 * h || runs >= w / 2) && runs >= w / 3);
}

// The picture covers the object: a share of the object's area (all of it for supplied
// objects, 4/5 next to a supplied picture, else a third) lies under the picture.
bool CPictureBuilder::Covers(const COldImageObject& picture, const COldImageObject& x) {
    const CImageObjectClassBits c = x.ClassBits();
    const OxObj::rational share = c.HasAny(SuppliedClass)                     ? OxObj::rational(1, 1)
                                  : picture.ClassBits().HasAny(SuppliedClass) ? OxObj::rational(4, 5)
                                                                              : OxObj::rational(1, 3);
    // Cross-multiplying keeps the comparison exact in integers. With a share of one third, an
    // object of area 300 needs more than 100 covered: 101 * 3 = 303 passes, 100 * 3 = 300 does
    // not.
    const auto exceeds = [&](long long covered, long long area) {
        return covered * share.denominator > share.numerator * area;
    };
    // The rectangle stands for text objects without parts and for tables. Text blocks are measured
    // by their parts, so the white between these does not count; other objects are never covered
    // and have to pass JoinTest.
    const bool rectangleRule =
            (c.HasAny(TextObjectClasses) && x.Parts().IsEmpty()) || (!c.HasAll(TextBlockClass) && c.HasAll(TableClass));
    if (rectangleRule) {
        return exceeds(IntersectionAreaWithRect(picture, x.Rect()), x.Area());
    }
    if (c.HasAll(TextBlockClass)) {
        return exceeds(PartsIntersectionArea(picture, x), TotalAreaOfClass(x.Parts(), AllClassBits));
    }
    return false;
}

// A black rule lying between the picture and the object (and reaching into neither
// by more than its thickness) keeps them apart.
bool CPictureBuilder::RuleBetween(const COldImageObject& q, const COldImageObject& x) const {
    if (q.Rect().Intersects(x.Rect())) {
        return false;
    }
    const CRectangularArea u = CRectangularArea::UnionOf(q, x);
    for (const CImageObject* node = objects.First(); node != nullptr; node = CImageObjectList::Next(node)) {
        // The list is sorted by top, so no later rule can reach the joint box of the two objects.
        if (node->top >= u.bottom) {
            return false;
        }
        const COldImageObject& rule = Old(node);
        if (!rule.ClassBits().HasAny(BlackRuleClasses)) {
            continue;
        }
        // A quarter is added to the rule's thickness, so a slight overlap with either object is
        // tolerated: a rule 8 thick may reach 10 pixels into it.
        const int thickness = std::min(rule.Width(), rule.Height()) * 5 / 4;
        if (rule.ClassBits().HasAny(HorizontalKinds)) {
            const auto depth = [&](const CRectangularArea& o) {
                return rule.IntersectsHorizontally(o, 0) ? rule.GetVerticalOverlap(o, 0) : 0;
            };
            const int slack = thickness - std::min(q.Height(), x.Height());
            // The rule must also run along more than three quarters of the joint box; under a box
            // 400 wide that is an overlap of over 300 pixels.
            if (depth(q) <= thickness && depth(x) <= thickness && 4 * u.GetHorizontalOverlap(rule, 0) > 3 * u.Width() &&
                rule.IntersectsVertically(u, slack)) {
                return true;
            }
        } else if (rule.ClassBits().HasAny(VerticalKinds)) {
            const auto depth = [&](const CRectangularArea& o) {
                return rule.IntersectsVertically(o, 0) ? rule.GetHorizontalOverlap(o, 0) : 0;
            };
            const int slack = thickness - std::min(q.Width(), x.Width());
            if (depth(q) <= thickness && depth(x) <= thickness && 4 * u.GetVerticalOverlap(rule, 0) > 3 * u.Height() &&
                rule.IntersectsHorizontally(u, slack)) {
                return true;
            }
        }
    }
    return false;
}

// Two pictures side by side in neighbouring columns of text are parted by the
// columns' gutter: the white between them is free of ink all along the rows they
// share, and within an inch above or below them text blocks stand level with each
// other left and right of it, over the columns of the two pictures, none of them
// reaching across it. The gutter's white is no wider than the second pass's reach
// when a photograph fills one column to its edge and a drawing the next.
bool CPictureBuilder::GutterBetween(const COldImageObject& q, const COldImageObject& x) const {
    const COldImageObject& left = q.left <= x.left ? q : x;
    const COldImageObject& right = q.left <= x.left ? x : q;
    const CRectangularArea gap(left.right, std::max(q.top, x.top), right.left, std::min(q.bottom, x.bottom));
    // An empty gap means that the two overlap in columns or share no rows, so there is no gutter
    // to look for.
    if (gap.left >= gap.right || gap.top >= gap.bottom) {
        return false;
    }
    const int nearRows = resolution;
    const CRectangularArea u = CRectangularArea::UnionOf(q, x);
    OxObj::CArray<const COldImageObject*> leftText;
    OxObj::CArray<const COldImageObject*> rightText;
    for (const CImageObject* node = objects.First(); node != nullptr; node = CImageObjectList::Next(node)) {
        if (node->top >= u.bottom + nearRows) {
            break;
        }
        const COldImageObject& y = Old(node);
        if (&y == &q || &y == &x) {
            continue;
        }
        // Ink in the gap: a speck of the size of a dot may lie there.
        if (y.Intersects(gap) && y.MaxSide() > params.smallStep / 2) {
            return false;
        }
        if (!y.ClassBits().HasAll(TextBlockClass) || y.bottom <= u.top - nearRows || IsPictureCandidate(y)) {
            continue;
        }
        // A text block counts for the left column only if it lies over the left picture's columns
        // and ends before the right picture begins; the right side mirrors this. A block reaching
        // across the gutter thus lands in neither list.
        if (y.right <= right.left && y.left < left.right && y.right > left.left) {
            leftText.Add(&y);
        } else if (y.left >= left.right && y.right > right.left && y.left < right.right) {
            rightText.Add(&y);
        }
    }
    for (const COldImageObject* a : leftText) {
        for (const COldImageObject* b : rightText) {
            // One pair sharing a row with white between them is enough to prove the columns.
            if (a->right < b->left && std::max(a->top, b->top) < std::min(a->bottom, b->bottom)) {
                return true;
            }
        }
    }
    return false;
}

// The tests run from cheap to costly, with the trial merge of UnionTest last. The strict form is
// for objects known not to be text; the other halves the permitted gaps and refuses unions that
// leave much empty space.
bool CPictureBuilder::JoinTest(COldImageObject& q, COldImageObject& x, bool strict) {
    const int d = mergeDistance;
    // A small object may not be pulled in from afar: with a merge distance of 75, a speck of 5
    // pixels reaches only 20. In the first pass the reach is 0, so a positive gap on either axis
    // refuses the pair.
    int reach = std::min(d, 4 * x.MaxSide());
    if (q.ClassBits().HasAny(SpecialShapeClass) || x.ClassBits().HasAny(SpecialShapeClass)) {
        reach = std::min({reach, q.MaxSide(), x.MaxSide()});
    }
    const int horizontalLimit = CGlobalContext::Current().singDetFlag ? 2 * reach : reach;
    const int verticalLimit = reach;
    // These are signed gaps, negative when the ranges overlap. Columns 0 to 100 and 110 to 150
    // give 110 - 100 = 10.
    const int gx = std::max(q.left, x.left) - std::min(q.right, x.right);
    const int gy = std::max(q.top, x.top) - std::min(q.bottom, x.bottom);
    if (gx > horizontalLimit || gy > verticalLimit ||
        (!strict && (gx > horizontalLimit / 2 || gy > verticalLimit / 2))) {
        return false;
    }
    // A long bar may overhang the picture only by a share of its length.
    if (x.MaxSide() > resolution) {
        // The merge distance is forgiven before the share is taken. With a distance of 75 and a
        // ratio of 1/2, a rule 400 long may overhang by 275, as (275 - 75) * 2 does not exceed
        // 400; at 276 it is refused.
        const auto overhangs = [&](long long overhang, long long length) {
            return (overhang - d) * ratio.denominator > ratio.numerator * length;
        };
        if (IsVerticalBar(x) && overhangs(std::max(q.top - x.top, x.bottom - q.bottom), x.Height())) {
            return false;
        }
        if (IsHorizontalBar(x) &&
            (overhangs(std::max(q.left - x.left, x.right - q.right), x.Width()) || 2 * x.Height() < gy)) {
            return false;
        }
    }
    const long long unionArea = CRectangularArea::UnionOf(q, x).Area();
    const long long overlap = CRectangularArea::IntersectionOf(q, x).Area();
    const long long areaQ = q.Area();
    const long long areaX = x.Area();
    const long long smaller = std::max(1LL, std::min(areaQ, areaX));
    // Gaps weigh more when the joint box is much larger than its contents. Two squares of side
    // 100, set diagonally with gaps of 20, have a box of 48400, a spread of 1.42 and a scale of
    // about 1.19, so each gap counts as nearly 24. The factor stays between 1 and 3, and the floor
    // of 1 on the smaller area prevents a division by zero.
    const double spread = std::max(static_cast<double>(unionArea - areaQ - areaX) / 2 / smaller, 1.0);
    const double scale = std::min(std::sqrt(spread), 3.0);
    if (scale * gx > d || scale * gy > d) {
        return false;
    }
    // The excess is the part of the joint box that neither rectangle covers. When it is under one
    // and a half times the overlap, the two are so entangled that near outlines suffice, and the
    // rule, gutter and text tests are skipped.
    const long long excess = overlap + unionArea - areaQ - areaX;
    if (excess != 0 && 2 * excess < 3 * overlap) {
        return OutlinesWithin(q, x, 2 * d);
    }
    // The joint box is at least half as large again as both areas together, a loose fit. A strict
    // join may still go on, but a box of twice the larger picture also demands similar ink: one
    // density being double the other refuses it.
    if (2 * unionArea >= 3 * (areaQ + areaX)) {
        if (!strict) {
            return false;
        }
        const long long larger = std::max(areaQ, areaX);
        if (unionArea >= 2 * larger && (gx >= -std::min(q.Width(), x.Width()) ||
                                        gy >= -std::min(q.Height(), x.Height()) || unionArea >= 4 * larger)) {
            const long long blackQ = q.Statistics().blackPixels;
            const long long blackX = x.Statistics().blackPixels;
            if (unionArea >= 2 * (areaQ + areaX) || areaQ * blackX >= 2 * areaX * blackQ ||
                areaX * blackQ >= 2 * areaQ * blackX) {
                return false;
            }
        }
    }
    if (RuleBetween(q, x) || GutterBetween(q, x)) {
        return false;
    }
    // Must stay last: UnionTest copies and merges both objects, and a trial it builds stays in
    // pendingUnion for TryMerge.
    return OutlinesWithin(q, x, 2 * d) && UnionTest(q, x);
}

// The merge may not take in much more text than the two pictures held before.
bool CPictureBuilder::UnionTest(COldImageObject& q, COldImageObject& x) {
    EnsureOutline(q);
    EnsureOutline(x);
    // Nothing would be added to the outline, so no trial is built and TryMerge merges into the
    // seed directly.
    if (q.RegionRects().ContainsRect(x.ToRect())) {
        return true;
    }
    // A trial may already exist when the strict JoinTest of the same pair built it and then
    // refused; the non-strict call reuses it. It is made from copies because the merge takes over
    // its second object.
    if (pendingUnion == nullptr) {
        pendingUnion = PlainCopy(q);
        MergeIntoPicture(*pendingUnion, PlainCopy(x));
    }
    const long long a = q.RegionRects().Area();
    const long long b = x.RegionRects().Area();
    CRectStack both;
    both.Union(q.RegionRects(), x.RegionRects());
    const long long v = both.Area();
    const long long p = pendingUnion->RegionRects().Area();
    const long long tq = TextAreaUnder(q);
    const long long tx = TextAreaUnder(x);
    const long long tp = TextAreaUnder(*pendingUnion);
    // Even pictures free of text may gain a little: a twenty-fifth of the smaller outline, at most
    // 10000 pixels at 300 dots per inch.
    long long allowance = std::min(a, b) / 25;
    const long long cap = 4LL * (params.smallSize + params.smallStep) * (params.smallSize + params.smallStep);
    if (cap > 0) {
        allowance = std::min(allowance, cap);
    }
    const long long text = std::max(tq + tx, allowance);
    const OxObj::rational& growth = params.textGrowthFactor;
    // Limits the text newly covered. With a growth factor of 1/4, two separate outlines of 40000
    // merging into 90000 give v = 80000 and a right side of 560000 + 20000, so up to 580000 / 8 =
    // 72500 pixels of new text pass.
    if ((tp - tq - tx) * 2 * growth.denominator > (7 * v + 2 * (p - a - b)) * growth.numerator) {
        return false;
    }
    const OxObj::rational& slack = params.textSlackFactor;
    // With the default slack of 3/2 the text under the result may not exceed the joint outline
    // plus one and a half times the text allowed for: 80000 and 10000 give a limit of 95000.
    return tp * slack.denominator <= v * slack.denominator + text * slack.numerator;
}

bool CPictureBuilder::OutlinesWithin(COldImageObject& q, const COldImageObject& x, int distance) {
    EnsureOutline(q);
    if (q.Parts().IsEmpty() && x.Parts().IsEmpty() && q.IntersectsWithTolerance(x, distance, distance)) {
        return true;
    }
    // The comparisons are strict: at distance 0 the boxes must share a pixel, and at distance 150
    // a gap of 149 passes while 150 fails. Only the outline of q is needed, as x is measured by
    // its rectangle or its parts.
    const auto near = [&](const OxObj::CRect& row, const CRectangularArea& o) {
        return row.top - distance < o.bottom && o.top < row.bottom + distance && o.left < row.right + distance &&
               row.left - distance < o.right;
    };
    for (const OxObj::CRect& row : q.RegionRects()) {
        if (x.Parts().IsEmpty()) {
            if (near(row, x)) {
                return true;
            }
            continue;
        }
        for (const CImageObject* part = x.Parts().First(); part != nullptr; part = CImageObjectList::Next(part)) {
            if (near(row, *part)) {
                return true;
            }
        }
    }
    return false;
}

// The area of the object's outline lying on text of the object list that is too big
// to be a picture's own lettering.
long long CPictureBuilder::TextAreaUnder(const COldImageObject& x) const {
    long long total = 0;
    const long long leastArea = squaredResolution / 5;
    for (CImageObject* node = objects.First(); node != nullptr; node = CImageObjectList::Next(node)) {
        COldImageObject& y = *static_cast<COldImageObject*>(node);
        if (&y == &x || !y.ClassBits().HasAny(TextObjectClasses | TableClass) || !y.Rect().Intersects(x.Rect())) {
            continue;
        }
        // For a text block the mean of line pitch and line height is used, since the block's own
        // height says nothing about the size of its letters.
        long long h = y.Height();
        if (y.ClassBits().HasAll(TextBlockClass)) {
            h = (LinePitchOf(y) + LineHeightOf(y)) / 2;
        }
        // At 300 dots per inch the fixed bound is 18000 pixels. Text with a height of 20 has the
        // lower bound 40 * 400 = 16000 and counts from there on.
        if (y.Area() < std::min(leastArea, 40 * h * h) || IsPictureCandidate(y)) {
            continue;
        }
        if (y.ClassBits().HasAll(TableClass)) {
            total += x.RegionRects().IntersectionArea(y.ToRect());
        } else {
            // Builds the outline on the listed object itself, where it remains for later calls;
            // this is why the loop needs non-const access.
            EnsureOutline(y);
            CRectStack common;
            common.Intersection(x.RegionRects(), y.RegionRects());
            total += common.Area();
        }
    }
    return total;
}

void CPictureBuilder::DropPendingUnion() {
    delete pendingUnion;
    pendingUnion = nullptr;
}

bool CPictureBuilder::IsSeed(const CImageObject* element) const {
    const COldImageObject& x = Old(element);
    const CImageObjectClassBits c = x.ClassBits();
    // A merge distance of 0 marks the first pass, where large objects that are not text may start
    // a picture. In the second pass only existing pictures longer than a quarter inch (75 pixels
    // at 300 dots per inch) may grow.
    if (mergeDistance == 0) {
        if (c.HasAll(TextBlockClass) || c.HasAny(WordClasses | SetAsideClass) || c.HasAll(TableClass) ||
            c.HasAny(ExcludedClass | SeparatorClasses | InvertedClass) || !IsBigEnough(x)) {
            return false;
        }
    } else if (!c.HasAny(PictureClass) || c.HasAny(ExcludedClass | SeparatorClasses | InvertedClass) ||
               x.MaxSide() <= params.smallSize + 2 * params.smallStep) {
        return false;
    }
    return !IsHorizontalBar(x) && !IsVerticalBar(x);
}

// Whether x is a letter left over at a text line's end, beside the line and apart
// from the picture across white: the last letter of a caption set under a photograph,
// which the line building left out of its line. It goes with its line, not with the
// picture. A line is a sentence when it runs over eight of its line heights; a
// chart's scale figures are shorter and are still taken with the chart.
bool CPictureBuilder::EndsTextLineApart(const COldImageObject& picture, const COldImageObject& x) const {
    const CRectangularArea& area = picture;
    if (x.Intersects(area) || x.ClassBits().HasAll(TextBlockClass) || x.ClassBits().HasAny(LineClasses)) {
        return false;
    }
    for (const CImageObject* o = objects.First(); o != nullptr && o->top <= x.bottom; o = CImageObjectList::Next(o)) {
        const COldImageObject& line = Old(o);
        if (&line == &x || !(line.ClassBits().HasAll(TextBlockClass) || line.ClassBits().HasAny(LineClasses)) ||
            line.Intersects(area)) {
            continue;
        }
        const int height = LineHeightOf(line);
        // With a line height of 30 the line must be at least 240 wide and the letter at most 60 on
        // its longer side; the gap tested below may then be at most 30.
        if (height <= 0 || line.Width() < 8 * height || x.MaxSide() > 2 * height) {
            continue;
        }
        const int gap = std::max(line.left - x.right, x.left - line.right);
        if (x.top >= line.top && x.bottom <= line.bottom && gap <= height) {
            return true;
        }
    }
    return false;
}

bool CPictureBuilder::TryMerge(CImageObject*& seed, CImageObject* element) {
    auto* q = static_cast<COldImageObject*>(seed);
    auto* x = static_cast<COldImageObject*>(element);
    if (x->ClassBits().HasAll(ExcludedClass) || x->ClassBits().HasAll(InvertedClass)) {
        return false;
    }
    const bool nonText = IsNonTextClass(x->ClassBits()) || IsPictureLike(*x);
    // The order matters: coverage needs no trial merge, and the strict test comes before the
    // closer-range one. An object inside the seed's rectangle gets no non-strict attempt.
    const bool merge = Covers(*q, *x) || (nonText && JoinTest(*q, *x, true)) ||
                       (!Contains(*q, *x) && IsPictureCandidate(*x) && JoinTest(*q, *x, false));
    // Asked only of a merge the tests allow: it walks the page's objects down to x.
    if (!merge || EndsTextLineApart(*q, *x)) {
        DropPendingUnion();
        return false;
    }
    // The merged picture will begin at the top of x, so the seed moves to that place first to keep
    // the list sorted by top.
    if (x->top < q->top) {
        q->Detach();
        objects.InsertBefore(x, q);
    }
    // The accepted trial replaces both originals. It is linked in while q still marks the place,
    // and the caller's seed pointer is then moved to it because the old seed is deleted.
    if (pendingUnion != nullptr) {
        COldImageObject* merged = pendingUnion;
        pendingUnion = nullptr;
        objects.InsertBefore(q, merged);
        delete q;
        delete x;
        seed = merged;
        return true;
    }
    // Reached when coverage alone decided or the outline already held x; the seed object itself
    // survives.
    MergeIntoPicture(*q, x);
    return true;
}

void CPictureBuilder::MergeIntoPicture(COldImageObject& q, COldImageObject* x) {
    // Both values are read first, because x may be deleted and the class of q is overwritten at
    // the end.
    const bool supplied = q.ClassBits().HasAll(SuppliedClass) || x->ClassBits().HasAll(SuppliedClass);
    const std::uint32_t inherited = static_cast<std::uint32_t>(q.ClassBits()) & InheritedClasses;
    // An existing outline is extended only where x sticks out of it. A missing one is left to
    // EnsureOutline below, which builds it once the parts are complete.
    if (!q.RegionRects().IsEmpty() && !q.RegionRects().ContainsRect(x->ToRect())) {
        if (x->Parts().IsEmpty()) {
            q.RegionRects().AddRect(x->ToRect());
        } else if (!x->RegionRects().IsEmpty()) {
            q.RegionRects().UnionWith(x->RegionRects());
        } else {
            for (const CImageObject* part = x->Parts().First(); part != nullptr; part = CImageObjectList::Next(part)) {
                q.RegionRects().AddRect(part->ToRect());
            }
        }
        q.RegionRects().Connect();
        CutOutlineIntoBands(q);
        q.SmoothRegionEdges();
    }
    GiveSelfAsPart(q);
    if (x->Parts().IsEmpty()) {
        // The object leaves its present list before the picture takes it over as a part; from here
        // on the picture owns it.
        x->Detach();
        q.Parts().AddLast(x);
        q.SetRect(CRectangularArea::UnionOf(q, *x));
        CComponentStatistics statistics = q.Statistics();
        statistics.Merge(x->Statistics());
        q.SetStatistics(statistics);
    } else {
        // The object no longer exists after this call, so nothing below may touch it.
        q.AbsorbAndDelete(x);
    }
    SortObjectsByTopLeft(q.Parts());
    EnsureOutline(q);
    q.ClassBitsForUpdate() = PictureClass | inherited | (supplied ? SuppliedClass : 0);
}

void CPictureBuilder::EnsureOutline(COldImageObject& object) {
    if (object.RegionRects().IsEmpty()) {
        object.UpdateRegion();
        object.SmoothRegionEdges();
    }
}

void CutOutlineIntoBands(COldImageObject& object) {
    CRectStack& outline = object.RegionRects();
    const int band = std::max(1, CGlobalContext::Current().resolution / 6);
    // Going backwards keeps the indices still to be visited valid, as new bands are inserted only
    // behind the current one.
    for (int i = outline.GetSize() - 1; i >= 0; i--) {
        // A copy is needed because the entry is shortened and the stack grows while its old edges
        // are still in use.
        const OxObj::CRect rect = outline[i];
        if (rect.Height() <= band * 3 / 2) {
            continue;
        }
        // Subtracting one keeps the top band from becoming empty. With bands of 50, a height of
        // 130 gives 30 + 50 + 50 and a height of 100 gives 50 + 50.
        const int bands = (rect.Height() - 1) / band;
        const int remainder = rect.Height() - bands * band;
        outline[i].bottom = rect.top + remainder;
        for (int k = 0; k < bands; k++) {
            const int bandTop = rect.top + remainder + k * band;
            outline.InsertAt(i + 1 + k, OxObj::CRect(rect.left, bandTop, rect.right, bandTop + band));
        }
    }
}

} // namespace LA7
