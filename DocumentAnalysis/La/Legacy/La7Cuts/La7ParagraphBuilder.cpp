/*
 * Groups text lines and existing text blocks into paragraphs by working on one sorted list in
 * place. Run takes objects as seeds; GatherRows collects around a seed the members of two
 * successive rows, RowsMayMerge judges the rows as wholes, and MergeRows turns them into one text
 * block, which becomes the next seed and can go on growing. Init must come first, as it sets the
 * lists, the limits and the block rectangle. For one seed the functions share the gap measures and
 * a set of adaptive ranges, which values already seen can narrow.
 */
#include "Legacy/La7Cuts/La7ParagraphBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/ImagePar.h"

namespace LA7 {

namespace {

using OxObj::rational;

constexpr std::uint32_t LineMask = 0x1200;
constexpr std::uint32_t LineOrBlockMask = 0x41200;
constexpr std::uint32_t HorizontalRuleBit = 0x4;
constexpr std::uint32_t RuleInTextBit = 0x40;
constexpr std::uint32_t TextObjectMask = 0x42400;
constexpr std::uint32_t ThickTextBit = 0x80000;
constexpr std::uint32_t InvertedBit = 0x800000;
constexpr std::uint32_t SeparatorMask = 0x3000003c;
constexpr std::uint32_t VerticalSeparatorMask = 0x20000028;
constexpr std::uint32_t WhiteChannelBit = 0x20;
constexpr std::uint32_t ExcludedSeparatorBit = 0x8000000;
// Stands for no limit: far beyond pixel coordinates, yet small enough for the sums and products in
// Trim to fit 64 bits.
constexpr std::int64_t Far = std::int64_t{1} << 40;

// Selects how CAdaptiveRange::Test treats a value between its bounds: true accepts it and changes
// nothing, false lets it move a bound. One variable serves all ranges, so code that clears it must
// set it again.
bool Strict = true;

// a / b rounded up, b > 0.
std::int64_t CeilDivide(std::int64_t a, std::int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

// Both the class bit and the real type are required, so a non-null result can be used for line
// height and spacing at once.
const CImageParagraph* AsBlock(const COldImageObject& o) {
    if (!o.ClassBits().HasAll(TextBlockBit)) {
        return nullptr;
    }
    return dynamic_cast<const CImageParagraph*>(&o);
}
CImageParagraph* AsBlock(COldImageObject* o) {
    return const_cast<CImageParagraph*>(AsBlock(static_cast<const COldImageObject&>(*o)));
}
bool IsBlock(const COldImageObject& o) { return AsBlock(o) != nullptr; }

// The line height: a block's mean line height, else the height.
int H(const COldImageObject& o) {
    const CImageParagraph* block = AsBlock(o);
    return block != nullptr ? block->LineHeight() : o.Height();
}
// For a block from 100 to 200 with lines of 20 the lower centre is 190 and the upper centre 110;
// for a single line both are about its middle.
int LowerCentre(const COldImageObject& o) { return o.bottom - H(o) / 2; }
int UpperCentre(const COldImageObject& o) { return o.top + H(o) / 2; }
// The distance from the centre of u's last line to the centre of l's first.
int Pitch(const COldImageObject& u, const COldImageObject& l) { return l.top + H(l) / 2 + H(u) / 2 - u.bottom; }

bool HasSeparatorClass(const COldImageObject& o) { return o.ClassBits().HasAny(SeparatorMask); }
bool AgreeOn(const COldImageObject& a, const COldImageObject& b, std::uint32_t bit) {
    return a.ClassBits().HasAll(bit) == b.ClassBits().HasAll(bit);
}

std::int64_t Stroke(const COldImageObject& o) {
    // The added 1 avoids division by zero for objects without runs, and the height caps the result
    // for solid shapes.
    return std::min<std::int64_t>(o.Statistics().blackPixels / (o.Statistics().horizontalRuns + 1), o.Height());
}
std::int64_t Size(const COldImageObject& o) { return o.MaxSide(); }

bool TexturesAlike(const COldImageObject& u, const COldImageObject& l) {
    if (HasSeparatorClass(u) || HasSeparatorClass(l)) {
        return false;
    }
    const std::int64_t su = Stroke(u);
    const std::int64_t sl = Stroke(l);
    const std::int64_t ru = u.Statistics().horizontalRuns;
    const std::int64_t rl = l.Statistics().horizontalRuns;
    // Strokes must differ by less than a factor of 2 and runs per unit of the longer side by less
    // than 3/2. With equal sizes, 90 runs against 60 already fail. Two strokes of 0 fail as well,
    // since the comparison is strict.
    return su < 2 * sl && sl < 2 * su && 2 * ru * Size(l) < 3 * rl * Size(u) && 2 * rl * Size(u) < 3 * ru * Size(l) &&
           AgreeOn(u, l, ThickTextBit);
}

// 128 (unlike) to 256 (alike).
std::int64_t TextureSimilarity(const COldImageObject& u, const COldImageObject& l) {
    const std::int64_t su = Stroke(u) + 1;
    const std::int64_t sl = Stroke(l) + 1;
    const std::int64_t du = u.Statistics().horizontalRuns * Size(l) + 1;
    const std::int64_t dl = l.Statistics().horizontalRuns * Size(u) + 1;
    const std::int64_t s1 = 256 * std::min(su, sl) / std::max(su, sl);
    const std::int64_t s2 = 256 * std::min(du, dl) / std::max(du, dl);
    // Strokes 3 and 6 give s1 = 128, equal densities give s2 = 256, and the result is 192, so
    // HorizontallyClose keeps three quarters of its reach.
    return ((s1 * s2 + 255) / 256 + 256) / 2;
}

// More than eight lines high and narrower than tall; such a column gets a shorter horizontal
// reach.
bool TallColumn(const COldImageObject& o) { return H(o) * 8 < o.Height() && o.Width() < o.Height(); }

bool RangesMeet(const COldImageObject& u, const COldImageObject& l, std::int64_t r) {
    // Both ranges are widened by r, so a gap below 2r is bridged: with r = 10, a gap of 19 meets
    // and 20 does not.
    return u.left - r < l.right + r && l.left - r < u.right + r;
}

int MulFloor(std::int64_t value, const rational& r) {
    return static_cast<int>(rational(value * r.numerator, static_cast<std::int64_t>(r.denominator)).Floor());
}
int MulCeil(std::int64_t value, const rational& r) {
    return static_cast<int>(rational(value * r.numerator, static_cast<std::int64_t>(r.denominator)).Ceiling());
}
// The factor counts tenths: 9/10 scaled by 8 becomes 72/100.
rational Scaled(const rational& r, int factor) {
    return rational(static_cast<std::int64_t>(r.numerator) * factor, static_cast<std::int64_t>(r.denominator) * 10);
}
// a x (1 + r) and a x (1 - r) as fractions.
rational Times(std::int64_t a, const rational& r, int sign) {
    return rational(a * (r.denominator + sign * static_cast<std::int64_t>(r.numerator)),
                    static_cast<std::int64_t>(r.denominator));
}

// The reference height of a pair: the text object's height where both look alike.
int ReferenceHeight(const COldImageObject& u, const COldImageObject& l) {
    const bool uText = u.ClassBits().HasAny(TextObjectMask);
    const bool lText = l.ClassBits().HasAny(TextObjectMask);
    // If the textures differ, or neither object is text, the smaller height is used, which keeps
    // the reach derived from it short.
    if (TexturesAlike(u, l) && (uText || lText)) {
        if (uText && lText) {
            return std::max(H(u), H(l));
        }
        return uText ? H(u) : H(l);
    }
    return std::min(H(u), H(l));
}

bool Contains(const std::vector<COldImageObject*>& row, const COldImageObject* o) {
    return std::find(row.begin(), row.end(), o) != row.end();
}
bool HoldsBlock(const std::vector<COldImageObject*>& row) {
    return std::any_of(row.begin(), row.end(), [](const COldImageObject* o) { return IsBlock(*o); });
}

int RowMean(const std::vector<COldImageObject*>& row, int (*measure)(const COldImageObject&)) {
    std::int64_t sum = 0;
    std::int64_t width = 0;
    for (const COldImageObject* o : row) {
        // Weighted by width so that specks hardly count: a word 100 wide and 10 high with a speck
        // 10 wide and 30 high gives 1300 / 110 = 11. An empty row gives 0.
        sum += static_cast<std::int64_t>(measure(*o)) * o->Width();
        width += o->Width();
    }
    return width > 0 ? static_cast<int>(sum / width) : 0;
}
int RowMeanHeight(const std::vector<COldImageObject*>& row) { return RowMean(row, H); }
int RowMeanLowerCentre(const std::vector<COldImageObject*>& row) { return RowMean(row, LowerCentre); }
int RowMeanUpperCentre(const std::vector<COldImageObject*>& row) { return RowMean(row, UpperCentre); }
// Both row edges need a non-empty row sorted by left; the right edge is that of the member that
// starts last.
int RowLeft(const std::vector<COldImageObject*>& row) { return row.front()->left; }
int RowRight(const std::vector<COldImageObject*>& row) { return row.back()->right; }

void SortByLeft(std::vector<COldImageObject*>& row) {
    std::stable_sort(row.begin(), row.end(),
                     [](const COldImageObject* a, const COldImageObject* b) { return a->left < b->left; });
}

// Rows whose type differs this many times over (their mean heights), across white of the smaller type's
// height, are two paragraphs: a title's last line and the byline under it. The rows of one paragraph keep
// one type; a row's words vary in height, but their mean does not halve from one row to the next.
const int otherTypeRatio = 2;
// Type that much larger has strokes as much wider: the strokes of the two rows differ by at least 3/2. A
// paragraph's last line of short letters alone (no ascenders or descenders) is half as high as the line
// over it, with strokes as wide.
const int otherTypeStrokeNumerator = 3;
const int otherTypeStrokeDenominator = 2;

// The mean stroke width of a row's objects, black pixels per horizontal run, in sixteenths of a pixel.
std::int64_t RowStroke(const std::vector<COldImageObject*>& row) {
    std::int64_t black = 0;
    std::int64_t runs = 0;
    for (const COldImageObject* o : row) {
        black += o->Statistics().blackPixels;
        runs += o->Statistics().horizontalRuns;
    }
    // Sixteenths keep the fraction that whole pixels would lose: 50 black pixels in 19 runs give
    // 800 / 20 = 40, or 2.5 pixels.
    return 16 * black / (runs + 1);
}

// Whether the rows are set in type of two sizes (heights and strokes) with white of the smaller type's height
// between them.
bool InTypeApart(const std::vector<COldImageObject*>& upper, const std::vector<COldImageObject*>& lower) {
    const int above = RowMeanHeight(upper);
    const int below = RowMeanHeight(lower);
    const int small = std::min(above, below);
    if (small <= 0 || std::max(above, below) < otherTypeRatio * small) {
        return false;
    }
    // The row with the smaller mean height supplies the thin stroke. Heights of 12 and 30 with
    // strokes of 32 and 48 sixteenths just count as two types, as 2 * 48 equals 3 * 32.
    const std::int64_t thin = RowStroke(above < below ? upper : lower);
    const std::int64_t thick = RowStroke(above < below ? lower : upper);
    if (thin <= 0 || otherTypeStrokeDenominator * thick < otherTypeStrokeNumerator * thin) {
        return false;
    }
    // The lowest bottom and the highest top give the narrowest white between the rows, so one tall
    // member can close the gap.
    int bottom = upper.front()->bottom;
    for (const COldImageObject* o : upper) {
        bottom = std::max<int>(bottom, o->bottom);
    }
    int top = lower.front()->top;
    for (const COldImageObject* o : lower) {
        top = std::min<int>(top, o->top);
    }
    return top - bottom >= small;
}

// The objects counted by the row gap and the trim: not tiny against the rows.
bool CountsForRows(const COldImageObject& o, int a) { return o.Width() > 2 * a || o.Height() > a / 2; }

COldImageObject* NextOld(const COldImageObject* o) { return static_cast<COldImageObject*>(CImageObjectList::Next(o)); }
COldImageObject* PrevOld(const COldImageObject* o) { return static_cast<COldImageObject*>(CImageObjectList::Prev(o)); }

} // namespace

bool IsParagraphCriteriaStrict() { return Strict; }

// The midpoint is stored along with the bounds, so a bound must be changed through here or Test
// would compare with an outdated middle.
template <class T>
void CAdaptiveRange<T>::Set(const T& lowBound, const T& highBound, bool isUpperBound) {
    low = lowBound;
    high = highBound;
    upperBound = isUpperBound;
    if constexpr (std::is_same_v<T, rational>) {
        // The sum is formed over the common denominator: 1/2 and 3/4 give 10/16.
        midpoint = rational(static_cast<std::int64_t>(low.numerator) * high.denominator +
                                    static_cast<std::int64_t>(high.numerator) * low.denominator,
                            2 * static_cast<std::int64_t>(low.denominator) * high.denominator);
    } else {
        midpoint = (low + high) / 2;
    }
}

// Outside the bounds the answer is fixed; between them it depends on Strict. Take an upper-bound
// range from 18 to 22 with Strict off: 19 lies below the middle, is accepted and becomes the low
// bound; 21 then lies above the middle, is refused and becomes the high bound. From then on 21 is
// refused in strict mode too.
template <class T>
bool CAdaptiveRange<T>::Test(const T& value) {
    const bool belowLow = value <= low;
    const bool aboveHigh = value >= high;
    if (upperBound) {
        if (belowLow) {
            return true;
        }
        if (aboveHigh) {
            return false;
        }
    } else {
        if (aboveHigh) {
            return true;
        }
        if (belowLow) {
            return false;
        }
    }
    if (Strict) {
        return true;
    }
    const bool lower = value < midpoint;
    if (lower) {
        Set(value, high, upperBound);
    } else {
        Set(low, value, upperBound);
    }
    // An upper-bound range keeps what moved its low bound; a lower-bound range what
    // moved its high bound.
    return upperBound ? lower : !lower;
}

// The members are defined in this source file, so the two types used elsewhere must be
// instantiated here.
template struct CAdaptiveRange<rational>;
template struct CAdaptiveRange<int>;

void CParagraphCriteria::Init(const CParagraphBuilderParams& p) {
    // Each limit is spread by 10 or 20 percent to both sides, and the width between is what the
    // data may settle. A height tolerance of 9/10 gives 0.72 to 1.08. The minimum pitch is the one
    // lower bound, hence its false flag.
    heightDifference.Set(Scaled(p.heightTolerance, 8), Scaled(p.heightTolerance, 12), true);
    minimumPitch.Set(p.minimumPitch * 8 / 10, p.minimumPitch * 12 / 10, false);
    maximumPitch.Set(p.maximumPitch * 9 / 10, p.maximumPitch * 11 / 10, true);
    pitchPerHeight.Set(Scaled(p.pitchCeiling, 9), Scaled(p.pitchCeiling, 11), true);
    slackPerHeight.Set(Scaled(p.pitchSlack, 8), Scaled(p.pitchSlack, 12), true);
    pitchChange.Set(Scaled(p.pitchDrift, 8), Scaled(p.pitchDrift, 12), true);
}

// The four reach fields are not set here and keep their defaults; WholePageParameters fills them
// from the base lengths and ratios.
CParagraphBuilderParams CParagraphBuilderParams::LeafBlockParameters() {
    CParagraphBuilderParams p;
    p.heightTolerance = rational(9, 10);
    p.pitchDrift = rational(1, 2);
    p.pitchSlack = rational(11, 20);
    p.pitchCeiling = rational(18, 4);
    p.bigParagraphMargin = ScaleByResolution(1, 12);
    p.baseLength = ScaleByResolution(1, 4);
    p.baseRatio = rational(13, 20);
    p.secondBaseRatio = rational(3, 2);
    p.minimumPitch = ScaleByResolution(1, 20);
    p.maximumPitch = ScaleByResolution(2, 3);
    p.marginForShortLines = ScaleByResolution(3, 4);
    p.narrowBlock = ScaleByResolution(2, 1);
    return p;
}

CParagraphBuilderParams CParagraphBuilderParams::WholePageParameters(int reachFloor) {
    CParagraphBuilderParams p = LeafBlockParameters();
    p.reachFloor = reachFloor;
    p.reachFactor = p.baseRatio;
    p.secondReachFloor = p.baseLength;
    p.secondReachFactor = p.secondBaseRatio;
    return p;
}

// Both lists are kept by pointer and must outlive Run. Only the object list is sorted here; the
// other list has to arrive ordered by top, as the separator search stops early.
void CParagraphBuilder::Init(CImageObjectList& objectList, const CImageObjectList& otherObjects,
                             const CParagraphBuilderParams& parameters) {
    objects = &objectList;
    others = &otherObjects;
    params = parameters;
    initialCriteria.Init(params);
    criteria = initialCriteria;
    SortObjectsByTopLeft(*objects);
    blockRect = CRectangularArea();
    for (const CImageObject* o = objects->First(); o != nullptr; o = CImageObjectList::Next(o)) {
        bool alsoOther = false;
        for (const CImageObject* s = others->First(); s != nullptr && !alsoOther; s = CImageObjectList::Next(s)) {
            // Objects are matched by equal rectangles, not by address. Those also found among the
            // others do not widen the block rectangle, against which margins and widths are
            // judged.
            alsoOther = s->Rect() == o->Rect();
        }
        if (!alsoOther) {
            blockRect.Union(blockRect, o->Rect());
        }
    }
}

bool CParagraphBuilder::NoVerticalSeparatorBetween(const COldImageObject& u, const COldImageObject& l,
                                                   bool strict) const {
    // A block is represented by its middle, so a separator counts against it only when it passes
    // between the middles. For lines x1 and x0 are the two sides of the gap.
    const auto leftOf = [](const COldImageObject& o) { return IsBlock(o) ? (o.left + o.right) / 2 : o.left; };
    const auto rightOf = [](const COldImageObject& o) { return IsBlock(o) ? (o.left + o.right) / 2 : o.right; };
    const int x0 = std::max(leftOf(u), leftOf(l));
    const int x1 = std::min(rightOf(u), rightOf(l));
    const int t = std::max(H(u), H(l)) / 2;
    const int ytop = std::max(u.top, l.top);
    const int ybot = std::min(u.bottom, l.bottom);
    for (const CImageObject* o = others->First(); o != nullptr; o = CImageObjectList::Next(o)) {
        const COldImageObject& s = *static_cast<const COldImageObject*>(o);
        // Separators are ordered by top, so the search ends at the first one starting this low.
        if (s.top > ybot - t) {
            break;
        }
        if (!s.ClassBits().HasAny(VerticalSeparatorMask) || s.ClassBits().HasAll(ExcludedSeparatorBit)) {
            continue;
        }
        // A white channel counts in strict mode only, and must cross the gap with no horizontal
        // allowance. Other separators get half a line height sideways and twice that vertically,
        // as they are firmer evidence.
        if (s.ClassBits().HasAny(WhiteChannelBit)) {
            if (strict && s.left < x0 && s.right > x1 && s.top < ytop + t && s.bottom > ybot - t) {
                return false;
            }
        } else if (s.left < x0 + t && s.right > x1 - t && s.top < ytop + 2 * t && s.bottom > ybot - 2 * t) {
            return false;
        }
    }
    return true;
}

bool CParagraphBuilder::HorizontallyClose(const COldImageObject& u, const COldImageObject& l, int reach) const {
    std::int64_t r = reach;
    // The later steps can only shorten the reach, so a pair that fails here needs no texture
    // measures.
    if (!RangesMeet(u, l, r)) {
        return false;
    }
    if (TallColumn(u) || TallColumn(l) || !AgreeOn(u, l, ThickTextBit)) {
        r = 2 * r / 3;
    }
    // A separator gets no reach and must overlap the other object. For text, a reach of 30 with
    // similarity 192 becomes 22, so gaps below 44 are bridged.
    r = HasSeparatorClass(u) || HasSeparatorClass(l) ? 0 : r * TextureSimilarity(u, l) / 256;
    return RangesMeet(u, l, r);
}

bool CParagraphBuilder::WideOrAtEdge(const COldImageObject& u, const COldImageObject& l) const {
    if (!u.ClassBits().HasAny(TextObjectMask) && !l.ClassBits().HasAny(TextObjectMask)) {
        return false;
    }
    const int width = blockRect.Width();
    // In a narrow block, or when one object spans two thirds of the width, position does not
    // matter.
    if (width < params.narrowBlock || 3 * u.Width() >= 2 * width || 3 * l.Width() >= 2 * width) {
        return true;
    }
    // Fails when the later left edge is at least a margin inside the block and the earlier right
    // edge is also at least a margin short of the right side.
    return !(std::max(u.left, l.left) >= blockRect.left + params.marginForShortLines &&
             blockRect.right >= params.marginForShortLines + std::min(u.right, l.right));
}

// Tries up to three growing reaches: one from the text height, one from the gaps measured so far,
// and a last one for pairs that are wide or near the block's edge. The gap measures start at 0 for
// a new seed, so at first the height alone decides.
bool CParagraphBuilder::NeighboursCompatible(const COldImageObject& u, const COldImageObject& l) const {
    if (!NoVerticalSeparatorBetween(u, l, true)) {
        return false;
    }
    const int a = ReferenceHeight(u, l);
    const int d = std::max(MulCeil(a, params.reachFactor), params.reachFloor);
    const bool firstBranch = TexturesAlike(u, l) || HasSeparatorClass(u) || HasSeparatorClass(l);
    if (firstBranch && HorizontallyClose(u, l, d)) {
        return true;
    }
    // With rowGap 30, wordGap 20 and d = 25 the candidates are 18, 28 and 25, so the reach is 28.
    const int h = std::max({rowGap * 3 / 5, wordGap * 14 / 10, d});
    // The same reach has just failed, and such a pair does not go on to the widest one.
    if (firstBranch && d >= h) {
        return false;
    }
    if (HorizontallyClose(u, l, h)) {
        return true;
    }
    if (!WideOrAtEdge(u, l)) {
        return false;
    }
    const int e = std::max(MulCeil(a, params.secondReachFactor), params.secondReachFloor);
    return e > h && HorizontallyClose(u, l, e);
}

bool CParagraphBuilder::HeightsSimilar(const COldImageObject& u, const COldImageObject& l) const {
    const int mean = (H(u) + H(l)) / 2;
    // With a tolerance of 9/10, heights of 20 and 50 have mean 35 and may differ by 31, so they
    // pass; 20 and 60 may differ by 36 and fail.
    return std::abs(H(u) - H(l)) <= MulFloor(mean, params.heightTolerance);
}

// Uses the fixed parameters, not the adaptive ranges, so it leaves no trace. MergeRows asks it
// whether a pitch is regular enough to enter a block's line spacing.
bool CParagraphBuilder::PitchFitsParagraphs(const COldImageObject& u, const COldImageObject& l) const {
    const int p = Pitch(u, l);
    if (p < params.minimumPitch || p > params.maximumPitch) {
        return false;
    }
    const int b = ReferenceHeight(l, u);
    const int e = MulCeil(b, params.pitchSlack);
    // For b = 20, a slack of 11/20 and a ceiling of 18/4, e is 11 and the pitch must be above 9
    // and at most 90.
    if (!(p > b - e && p <= MulFloor(b, params.pitchCeiling))) {
        return false;
    }
    for (const COldImageObject* o : {&u, &l}) {
        const CImageParagraph* block = AsBlock(*o);
        if (block == nullptr) {
            continue;
        }
        const int q = block->LineSpacing();
        // Against a block spacing of 30, with e = 11 and a drift of 1/2, the pitch must lie
        // strictly between 19 and 41; the drift alone would allow 15 to 45.
        if (!(q - e < p && p < q + e && rational(p) > Times(q, params.pitchDrift, -1) &&
              rational(p) < Times(q, params.pitchDrift, 1))) {
            return false;
        }
    }
    return true;
}

// With Strict off these tests also teach the ranges, and the first failure ends them, so their
// order decides which ranges a refused pair can still move.
bool CParagraphBuilder::LineCriteria(const COldImageObject& u, const COldImageObject& l) {
    const int hu = H(u);
    const int hl = H(l);
    const int m = (hu + hl) / 2;
    if (m <= 0 || !criteria.heightDifference.Test(rational(std::abs(hu - hl), m))) {
        return false;
    }
    const int p = Pitch(u, l);
    if (!criteria.minimumPitch.Test(p) || !criteria.maximumPitch.Test(p)) {
        return false;
    }
    const int c = std::min(hu, hl);
    // The slack c - p is positive only when lines stand closer than their height: c = 20 and p =
    // 10 give 1/2, between the leaf limits 0.44 and 0.66. The same range later judges the
    // deviation from a block's spacing.
    if (c <= 0 || !criteria.pitchPerHeight.Test(rational(p, c)) || !criteria.slackPerHeight.Test(rational(c - p, c))) {
        return false;
    }
    for (const COldImageObject* o : {&u, &l}) {
        const CImageParagraph* block = AsBlock(*o);
        if (block == nullptr) {
            continue;
        }
        const int q = block->LineSpacing();
        const int g = std::abs(q - p);
        // The check of q comes before the quotient that divides by it.
        if (!criteria.slackPerHeight.Test(rational(g, c)) || q <= 0 || !criteria.pitchChange.Test(rational(g, q))) {
            return false;
        }
    }
    return true;
}

bool CParagraphBuilder::AcceptAsNextLine(const COldImageObject& u, const COldImageObject& l) {
    // The strict pass changes nothing and turns away pairs that lie beyond a bound, so they cannot
    // narrow the ranges. The second pass may adjust them and may still refuse. Strict is set back
    // to true for the next caller.
    Strict = true;
    if (!LineCriteria(u, l)) {
        return false;
    }
    Strict = false;
    const bool accepted = LineCriteria(u, l);
    Strict = true;
    return accepted;
}

bool CParagraphBuilder::SameRow(const COldImageObject& s, const COldImageObject& r, bool strict) const {
    const CImageParagraph* bs = AsBlock(s);
    const CImageParagraph* br = AsBlock(r);
    // Two blocks of five or more lines side by side are columns, not parts of one row.
    if (bs != nullptr && br != nullptr && bs->LineHeight() > 0 && br->LineHeight() > 0 &&
        s.Height() / bs->LineHeight() >= 5 && r.Height() / br->LineHeight() >= 5) {
        return false;
    }
    // The one-line test is for pairs of lines; a block spans several lines, so with a block only
    // separators decide.
    if (bs == nullptr && br == nullptr && !OldImageObjectsOnOneLine(s, r)) {
        return false;
    }
    return NoVerticalSeparatorBetween(s, r, strict);
}

void CParagraphBuilder::GatherLevel(COldImageObject* o, TRow& row) const {
    if (!o->ClassBits().HasAny(LineMask)) {
        return;
    }
    const auto consider = [&](COldImageObject* c) {
        if (Contains(row, c) || !AgreeOn(*o, *c, InvertedBit)) {
            return;
        }
        // The compatibility tests get the left object first, whichever side the walk came from.
        const bool cLeft = c->left < o->left;
        const COldImageObject& u = cLeft ? *c : *o;
        const COldImageObject& l = cLeft ? *o : *c;
        if (NeighboursCompatible(u, l) && HeightsSimilar(u, l)) {
            row.push_back(c);
        }
    };
    for (COldImageObject* c = PrevOld(o); c != nullptr; c = PrevOld(c)) {
        if (!c->ClassBits().HasAny(LineMask)) {
            continue;
        }
        // The list runs from top to bottom, so the walk ends at the first line not level with o.
        // The walk below does the same in the other direction.
        if (!OldImageObjectsOnOneLine(*o, *c)) {
            break;
        }
        consider(c);
    }
    for (COldImageObject* c = NextOld(o); c != nullptr; c = NextOld(c)) {
        if (!c->ClassBits().HasAny(LineMask)) {
            continue;
        }
        if (!OldImageObjectsOnOneLine(*o, *c)) {
            break;
        }
        consider(c);
    }
}

CParagraphBuilder::TStep CParagraphBuilder::VerticalStep(const COldImageObject& o, const COldImageObject& c, bool above,
                                                         const TRow& row) {
    if (!(c.ClassBits().HasAny(LineOrBlockMask) || c.ClassBits().HasAny(HorizontalRuleBit)) ||
        !AgreeOn(o, c, InvertedBit)) {
        return TStep::Skip;
    }
    const COldImageObject& u = above ? c : o;
    const COldImageObject& l = above ? o : c;
    if ((above && c.top - o.bottom > params.maximumPitch) || OldImageObjectsOnOneLine(o, c) ||
        !NeighboursCompatible(u, l)) {
        return TStep::Skip;
    }
    // A rule ends the walk unless it belongs to the text.
    if (c.ClassBits().HasAny(HorizontalRuleBit)) {
        // Reached only for rules that passed the neighbour test, so a rule in a distant column
        // does not stop the walk.
        return c.ClassBits().HasAny(RuleInTextBit) ? TStep::Skip : TStep::Stop;
    }
    // The line test comes last because it can narrow the criteria; objects already in the row or
    // failing other tests must not influence them.
    return !Contains(row, &c) && AcceptAsNextLine(u, l) ? TStep::Take : TStep::Skip;
}

void CParagraphBuilder::GatherUpper(COldImageObject* o, TRow& row) {
    for (COldImageObject* c = PrevOld(o); c != nullptr; c = PrevOld(c)) {
        // Earlier objects start higher, and tallestSeed allows for their height. With a maximum
        // pitch of 200, a tallest seed of 50 and o starting at 1000, the walk ends at tops above
        // 750.
        if (params.maximumPitch < o->top - c->top - tallestSeed) {
            break;
        }
        const TStep step = VerticalStep(*o, *c, true, row);
        if (step == TStep::Stop) {
            break;
        }
        if (step == TStep::Take) {
            row.push_back(c);
        }
    }
}

void CParagraphBuilder::GatherLower(COldImageObject* o, TRow& row) {
    std::int64_t limit = Far;
    for (COldImageObject* c = NextOld(o); c != nullptr; c = NextOld(c)) {
        if (c->top >= limit || c->top - o->bottom > params.maximumPitch) {
            break;
        }
        const TStep step = VerticalStep(*o, *c, false, row);
        if (step == TStep::Stop) {
            break;
        }
        if (step == TStep::Take) {
            row.push_back(c);
            // A taken object wider than four heights of o is treated as a full next line: whatever
            // starts at or below its bottom belongs to a later one.
            if (c->Width() > 4 * o->Height()) {
                limit = std::min<std::int64_t>(limit, c->bottom);
            }
        }
    }
}

// Drops members that belong to rows further away. The nearest pair of centres gives the pitch, and
// members lying more than w from the opposite row are removed. A single pair has nothing to
// compare and stays.
void CParagraphBuilder::Trim(TRow& upper, TRow& lower) const {
    if (lower.empty() || upper.empty() || (upper.size() == 1 && lower.size() == 1)) {
        return;
    }
    const int a = std::min(RowMeanHeight(lower), RowMeanHeight(upper));
    // If neither row has a counted member, these values make the gap so large that nothing is
    // dropped.
    std::int64_t d = -Far;
    std::int64_t c = Far;
    for (const COldImageObject* o : upper) {
        if (CountsForRows(*o, a)) {
            d = std::max<std::int64_t>(d, LowerCentre(*o));
        }
    }
    for (const COldImageObject* o : lower) {
        if (CountsForRows(*o, a)) {
            c = std::min<std::int64_t>(c, UpperCentre(*o));
        }
    }
    const std::int64_t gap = c - d;
    const rational& drift = params.pitchDrift;
    const std::int64_t w1 =
            CeilDivide(std::max<std::int64_t>(a, gap) * (drift.denominator + drift.numerator), drift.denominator);
    const std::int64_t w2 = gap + MulCeil(a, params.pitchSlack);
    // For a = 20, gap = 30, drift 1/2 and slack 11/20, w1 is 45 and w2 is 41, so centres up to 41
    // pixels away stay.
    const std::int64_t w = std::min(w1, w2);
    std::erase_if(upper, [&](const COldImageObject* o) { return LowerCentre(*o) < c - w; });
    std::erase_if(lower, [&](const COldImageObject* o) { return UpperCentre(*o) > d + w; });
}

// Keeps an estimate of the white between words, which widens the reach of NeighboursCompatible and
// RowCoherent. The lower row is the first argument here, unlike in Trim.
void CParagraphBuilder::UpdateWordGap(const TRow& lower, const TRow& upper) {
    std::int64_t g = Far;
    int lineShaped = 0;
    const auto scan = [&](const TRow& row) {
        for (std::size_t i = 0; i < row.size(); i++) {
            const COldImageObject& a = *row[i];
            // Only objects between 4 and 16 times as wide as high count as evidence that the rows
            // hold real text.
            if (4 * a.Height() < a.Width() && a.Width() < 16 * a.Height()) {
                lineShaped++;
            }
            for (std::size_t j = i + 1; j < row.size(); j++) {
                const COldImageObject& b = *row[j];
                const int gap = std::max(b.left - a.right, a.left - b.right);
                if (gap > 0) {
                    g = std::min<std::int64_t>(g, gap);
                }
            }
        }
    };
    const bool lowerHoldsBlock = HoldsBlock(lower);
    scan(lower);
    if (!lowerHoldsBlock) {
        scan(upper);
    }
    if (g == Far) {
        return;
    }
    // The first estimate needs rows without blocks and at least three line-shaped members; until
    // then the gap stays 0.
    if (!lowerHoldsBlock && !HoldsBlock(upper) && wordGap == 0 && lineShaped > 2) {
        wordGap = static_cast<int>(g);
        return;
    }
    // Later the estimate can only stay or fall: from 20, a new gap of 10 gives 14 and is taken,
    // while 15 gives 21 and is ignored.
    const int widened = static_cast<int>(g * 14 / 10);
    if (widened <= wordGap) {
        wordGap = widened;
    }
}

void CParagraphBuilder::UpdateRowGap(const TRow& lower, const TRow& upper) {
    if (lower.empty() || upper.empty()) {
        return;
    }
    const int a = std::min(RowMeanHeight(lower), RowMeanHeight(upper));
    std::int64_t c = Far;
    std::int64_t d = -Far;
    for (const COldImageObject* o : lower) {
        if (CountsForRows(*o, a)) {
            c = std::min<std::int64_t>(c, UpperCentre(*o));
        }
    }
    for (const COldImageObject* o : upper) {
        if (CountsForRows(*o, a)) {
            d = std::max<std::int64_t>(d, LowerCentre(*o));
        }
    }
    // Without a counted member on both sides the previous row gap is kept.
    if (c != Far && d != -Far) {
        rowGap = static_cast<int>(c - d);
    }
}

// Checks the neighbours of a row sorted by left for signs that it runs across two columns. The
// other row serves as a guide to where the text should begin and end.
bool CParagraphBuilder::RowCoherent(const TRow& row, const TRow& other, bool flag) const {
    if (row.size() < 2) {
        return true;
    }
    const int b = RowMeanHeight(row);
    const int rl = RowLeft(row);
    const int rr = RowRight(row);
    const int sl = other.empty() ? rl : RowLeft(other);
    const int sr = other.empty() ? rr : RowRight(other);
    const int l = std::max({MulFloor(b, params.reachFactor), params.reachFloor, rowGap / 2, wordGap * 11 / 10});
    for (std::size_t i = 0; i + 1 < row.size(); i++) {
        const COldImageObject& s = *row[i];
        const COldImageObject& r = *row[i + 1];
        int g = r.left - s.right;
        if (g > 4 * l) {
            // After a wide gap, a right part that begins near or beyond the other row's end and
            // sticks out by more than 4l, or a left part doing the same at the start, is taken as
            // foreign text.
            if ((r.left > sr - l && r.right > sr + 4 * l) || (s.right < sl + l && s.left < sl - 4 * l)) {
                return false;
            }
            if (!TexturesAlike(s, r) && !HeightsSimilar(s, r)) {
                return false;
            }
        }
        // Overlapping blocks are measured between their middles, the same reference points the
        // separator test uses.
        if (g < 0) {
            const int xr = IsBlock(r) ? (r.left + r.right) / 2 : r.left;
            const int xs = IsBlock(s) ? (s.left + s.right) / 2 : s.right;
            g = xr - xs;
        }
        const bool near = ((s.right > rr - 16 * b && r.left < sr) || (r.left < rl + 16 * b && s.right > sl)) &&
                          !(IsBlock(s) && IsBlock(r));
        // White channels are ignored only for a small gap between like textures, and, when flag is
        // set, only for a pair near the row's ends. All other pairs must be free of them.
        const bool strict = !(g <= 2 * l && TexturesAlike(s, r) && (!flag || near));
        if (!SameRow(s, r, strict)) {
            return false;
        }
    }
    return true;
}

// Looks one row ahead: if the row below lower is clearly nearer to it than upper is, lower starts
// a new paragraph. No such row means no objection.
bool CParagraphBuilder::SpacingConsistent(const TRow& upper, const TRow& lower) {
    TRow next;
    for (COldImageObject* o : lower) {
        GatherLower(o, next);
    }
    if (next.empty()) {
        return true;
    }
    // Trim may remove members, so it works on a copy and the caller's lower row stays whole.
    TRow copy = lower;
    Trim(copy, next);
    if (next.empty()) {
        return true;
    }
    SortByLeft(next);
    TRow sortedLower = lower;
    SortByLeft(sortedLower);
    // A next row standing beside this one says nothing about its spacing.
    if (!(RowLeft(sortedLower) < RowRight(next) && RowLeft(next) < RowRight(sortedLower))) {
        return true;
    }
    const std::int64_t a = RowMeanLowerCentre(upper);
    const std::int64_t b = RowMeanUpperCentre(lower);
    const std::int64_t e = RowMeanUpperCentre(next) - RowMeanLowerCentre(lower);
    const std::int64_t d = std::min(RowMeanHeight(upper), RowMeanHeight(lower));
    if (e < 1 || d < 1) {
        return false;
    }
    // k is how much the upper pitch exceeds the next. With a height of 20, slack 11/20 and drift
    // 1/2, pitches of 40 and 30 give 10/20 and 10/30 and pass; 50 and 30 give 20/20 and fail. A
    // smaller upper pitch gives a negative k and passes.
    const std::int64_t k = b - a - e;
    if (rational(k, d) > params.pitchSlack) {
        return false;
    }
    return rational(k, e) <= params.pitchDrift;
}

bool CParagraphBuilder::RowsMayMerge(const TRow& upper, const TRow& lower) {
    if (upper.empty() || lower.empty() || (upper.size() == 1 && lower.size() == 1 && upper[0] == lower[0])) {
        return false;
    }
    // A lower row of nothing but the upper row's first member, a line, leaves the merge
    // nothing to join: the list would stay as it is and the same seed be tried again
    // for ever. Such rows come from specks level with the seed that also stand above it.
    const bool onlyTheTarget =
            std::all_of(lower.begin(), lower.end(), [&](const COldImageObject* o) { return o == upper[0]; });
    if (onlyTheTarget && AsBlock(upper[0]) == nullptr) {
        return false;
    }
    if (InTypeApart(upper, lower)) {
        return false;
    }
    const int a = RowLeft(upper);
    const int b = RowRight(upper);
    const int d = RowLeft(lower);
    const int c = RowRight(lower);
    // A third of the larger mean height serves as the allowance for the overlap and width tests.
    const int e = std::max(RowMeanHeight(upper), RowMeanHeight(lower)) / 3;
    if (!CGlobalContext::Current().singDetFlag) {
        const std::int64_t wu = b - a;
        const std::int64_t wl = c - d;
        // Rows must overlap sideways by about e. A short upper row over one more than eight times
        // as wide is refused: with e = 10, a width of 79 over 640.
        if (b - e < d || c - e < a || (wu * 8 < wl && wu < 8 * e)) {
            return false;
        }
        // At such unequal widths the rows must also have mean strokes within a factor of 3/2,
        // compared by cross products over their totals.
        if (wu > 16 * wl || wl > 16 * wu) {
            std::int64_t pu = 0, ru = 0, pl = 0, rl = 0;
            for (const COldImageObject* o : upper) {
                pu += o->Statistics().blackPixels;
                ru += o->Statistics().horizontalRuns;
            }
            for (const COldImageObject* o : lower) {
                pl += o->Statistics().blackPixels;
                rl += o->Statistics().horizontalRuns;
            }
            const bool alike = 2 * pu * rl < 3 * pl * ru && 2 * pl * ru < 3 * pu * rl;
            if (!alike) {
                return false;
            }
        }
    }
    const auto bigBlock = [](const TRow& row) {
        if (row.size() != 1) {
            return false;
        }
        const CImageParagraph* block = AsBlock(*row[0]);
        return block != nullptr && row[0]->Height() > 4 * block->LineSpacing();
    };
    const auto within = [&](const TRow& row, const TRow& span) {
        return RowLeft(row) >= RowLeft(span) - params.bigParagraphMargin &&
               RowRight(row) <= RowRight(span) + params.bigParagraphMargin;
    };
    bool coherent = false;
    // A big block is a row of one and coherent by itself, so only the other row is tested, and
    // less strictly when it stays within the block's width plus a margin.
    if (bigBlock(upper)) {
        coherent = RowCoherent(lower, upper, !within(lower, upper));
    } else if (bigBlock(lower)) {
        coherent = RowCoherent(upper, lower, !within(upper, lower));
    } else {
        coherent = RowCoherent(upper, lower, true) && RowCoherent(lower, upper, true);
    }
    // Comes last because looking for the next row costs another walk and can narrow the criteria
    // further.
    return coherent && SpacingConsistent(upper, lower);
}

// Joins the lower row to the upper row's first member, then the remaining upper members to the
// result. Run continues from the returned object, so it must be a member of the object list.
COldImageObject* CParagraphBuilder::MergeRows(const TRow& upper, const TRow& lower) {
    COldImageObject* target = upper[0];
    for (COldImageObject* x : lower) {
        if (x == target) {
            continue;
        }
        CImageParagraph* targetBlock = AsBlock(target);
        CImageParagraph* xBlock = AsBlock(x);
        if (targetBlock != nullptr && xBlock == nullptr) {
            // The pitch enters the block's spacing only if it is regular and x is really on
            // another line; otherwise the line is absorbed without affecting it.
            if (PitchFitsParagraphs(*target, *x) && !OldImageObjectsOnOneLine(*target, *x)) {
                targetBlock->AbsorbLineWithSpacing(x, Pitch(*target, *x));
            } else {
                targetBlock->AbsorbLine(x);
            }
        } else if (targetBlock != nullptr) {
            if (xBlock != targetBlock) {
                targetBlock->AbsorbBlock(xBlock);
            }
        } else if (xBlock == nullptr) {
            const int pitch = Pitch(*target, *x);
            target = new CImageParagraph(target, x, pitch);
        } else {
            // The block stays and takes in the line, so it becomes the target for everything that
            // follows.
            xBlock->AbsorbLine(target);
            target = xBlock;
        }
    }
    CImageParagraph* targetBlock = AsBlock(target);
    if (targetBlock == nullptr) {
        return target;
    }
    for (std::size_t i = 1; i < upper.size(); i++) {
        COldImageObject* o = upper[i];
        // Members of both rows were absorbed in the first loop and must not be touched again;
        // Contains compares addresses only. The remaining lines carry no new pitch, as they stand
        // level with the first.
        if (Contains(lower, o) || o == target) {
            continue;
        }
        if (CImageParagraph* block = AsBlock(o)) {
            targetBlock->AbsorbBlock(block);
        } else {
            targetBlock->AbsorbLine(o);
        }
    }
    return target;
}

// The seed starts as a candidate for the lower row. Then the sides alternate: new lower members
// bring in objects above them, new upper members objects below, until one side gains nothing. The
// work lists a and b hold candidates for the upper and lower rows.
void CParagraphBuilder::GatherRows(COldImageObject* seed, TRow& upper, TRow& lower) {
    rowGap = 0;
    wordGap = 0;
    TRow a;
    TRow b{seed};
    // Moves the new members of a work list into its row: each brings its neighbours
    // on the other side into the other work list and its level neighbours into its own.
    const auto moveNew = [&](TRow& work, TRow& row, bool lowerRow) {
        for (COldImageObject* o : row) {
            GatherLevel(o, work);
        }
        bool moved = false;
        // Counted by index because the list grows and shrinks inside the loop, which would
        // invalidate iterators.
        for (std::size_t i = 0; i < work.size(); i++) {
            COldImageObject* o = work[i];
            if (Contains(row, o)) {
                continue;
            }
            row.push_back(o);
            moved = true;
            // Updated before the next search, since its reach depends on the word and row gaps.
            UpdateWordGap(lower, upper);
            if (lowerRow) {
                GatherUpper(o, a);
            } else {
                GatherLower(o, b);
            }
            UpdateRowGap(lower, upper);
            GatherLevel(o, work);
            Trim(a, b);
        }
        return moved;
    };
    while (moveNew(b, lower, true) && moveNew(a, upper, false)) {
    }
    // The rows have grown since their candidates were trimmed, so they are trimmed as wholes and
    // measured again. The sort prepares them for RowLeft, RowRight and RowCoherent, and makes
    // upper[0] the leftmost member.
    Trim(upper, lower);
    UpdateWordGap(lower, upper);
    UpdateRowGap(lower, upper);
    SortByLeft(upper);
    SortByLeft(lower);
}

void CParagraphBuilder::Run() {
    if (objects == nullptr) {
        return;
    }
    tallestSeed = 0;
    COldImageObject* o = static_cast<COldImageObject*>(objects->First());
    while (o != nullptr) {
        if (!o->ClassBits().HasAny(LineOrBlockMask)) {
            o = NextOld(o);
            continue;
        }
        // Raised before gathering, since the upward walk uses it to decide where to stop.
        tallestSeed = std::max(tallestSeed, o->Height());
        TRow upper;
        TRow lower;
        // What one seed taught the ranges must not carry over to the next, so the limits from Init
        // are restored.
        criteria = initialCriteria;
        GatherRows(o, upper, lower);
        if (RowsMayMerge(upper, lower)) {
            // The merged block is tried again at once with its new line height and spacing, and
            // the walk moves on only when it can grow no more.
            o = MergeRows(upper, lower);
        } else {
            o = NextOld(o);
        }
    }
}

} // namespace LA7
