/*
 * Estimates how far the text of a block slopes and turns the block level. Slopes between
 * neighbouring pieces of text are gathered in a histogram, its peak is checked against several
 * limits, and a slope that passes is applied to the block's objects and separators. Slopes are in
 * thousandths, which serve directly as the sine a / b of the rotation with b = 1000. The block
 * adds up the rotations applied to it, so that a single object can later be turned back.
 */
#include "Legacy/La7/BlockSkew.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "Export/RoundingDivisions.h"
#include "Core/Objects/OldObjectLists.h"
#include "OxObj/Rational.h"

namespace LA7 {

namespace {

// Both the unit of the slopes and the limit of the histogram, which thus covers slopes from -1 to
// 1.
constexpr int slopeRange = 1000;
constexpr std::uint32_t TextObjectMask = 0x1200;
constexpr std::uint32_t TextAndBlockMask = 0x41200;
constexpr std::uint32_t DottedBit = 0x40;
constexpr std::uint32_t VerticalSeparatorMask = 0x20000028;
constexpr std::uint32_t SuppliedBit = 0x40000000;
// Pieces that are less sure to be words weigh less.
constexpr std::uint32_t UncertainPieceMask = 0x4000 | 0x800;
// Slopes outside [3, 200] thousandths are not applied.
constexpr int smallestSlope = 3;
constexpr int largestSlope = 200;

const COldImageObject& Old(const CImageObject* object) { return *static_cast<const COldImageObject*>(object); }

// (x, y) rotated by the sine a / b and the cosine 1 - a^2 / (2 b^2), floored.
void RotatePoint(int x, int y, int a, int b, int& rx, int& ry) {
    // For a = 100 and b = 1000, d is 2000000, c is 1990000 and s is 200000, so the point (1000, 0)
    // goes to (995, -100). A positive sine lifts points on the right, which levels text that falls
    // to the right. The products need 64 bits: 2000 * c is already too large for an int.
    const std::int64_t d = 2LL * b * b;
    const std::int64_t c = d - static_cast<std::int64_t>(a) * a; // the cosine times d
    const std::int64_t s = 2LL * a * b;                          // the sine times d
    rx = static_cast<int>(DivideFloor(x * c + y * s, d));
    ry = static_cast<int>(DivideFloor(y * c - x * s, d));
}

// The box around the four rotated corners. The first corner sets the limits, since starting from 0
// would pull the origin into the box.
CRectangularArea RotateRect(const CRectangularArea& rect, int a, int b) {
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool firstCorner = true;
    for (const int x : {static_cast<int>(rect.left), static_cast<int>(rect.right)}) {
        for (const int y : {static_cast<int>(rect.top), static_cast<int>(rect.bottom)}) {
            int rx = 0, ry = 0;
            RotatePoint(x, y, a, b, rx, ry);
            minX = firstCorner ? rx : std::min(minX, rx);
            maxX = firstCorner ? rx : std::max(maxX, rx);
            minY = firstCorner ? ry : std::min(minY, ry);
            maxY = firstCorner ? ry : std::max(maxY, ry);
            firstCorner = false;
        }
    }
    // Keeps the result at least one unit wide and high.
    return CRectangularArea(minX, minY, std::max(maxX, minX + 1), std::max(maxY, minY + 1));
}

// dy / dx in thousandths, rounded with halves away from zero whichever side the
// neighbour lies on (dx != 0).
int SlopeInThousandths(int dy, int dx) {
    return dx > 0 ? DivideRoundedAwayFromZero(dy * slopeRange, dx) : DivideRoundedAwayFromZero(-dy * slopeRange, -dx);
}

// Both limits are included: 10 and 20 pass, 10 and 21 do not.
bool WithinFactorTwo(int a, int b) { return 2 * a >= b && 2 * b >= a; }

} // namespace

// An object without parts gets the box of its rotated rectangle. One with parts gets the union of
// its rotated parts, which avoids the slack that turning the whole rectangle would add.
void RotateObject(COldImageObject& object, int a, int b) {
    if (a == 0) {
        return;
    }
    if (object.Parts().IsEmpty()) {
        object.SetRect(RotateRect(object.Rect(), a, b));
        return;
    }
    CRectangularArea bounds;
    for (CImageObject* part = object.Parts().First(); part != nullptr; part = CImageObjectList::Next(part)) {
        COldImageObject& old = static_cast<COldImageObject&>(*part);
        RotateObject(old, a, b);
        bounds.Union(bounds, old.Rect());
    }
    object.SetRect(bounds);
    // Rotation changes the tops of the parts, so their order has to be restored.
    SortObjectsByTopLeft(object.Parts());
}

// Negating the numerator flips the sine and leaves the cosine alone, as that depends on the square
// of a. Rectangles need not return exactly, because of the floors and the boxes taken around
// rotated corners.
void RotateObjectBack(COldImageObject& object, const CRXYCBlock& block) {
    RotateObject(object, -block.rotation.numerator, block.rotation.denominator);
}

void RotateBlock(CRXYCBlock& block, int a, int b) {
    if (a == 0) {
        return;
    }
    CRectangularArea text;
    for (CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        COldImageObject& old = static_cast<COldImageObject&>(*o);
        RotateObject(old, a, b);
        // Objects outside the mask are rotated too but do not stretch the block. If none is inside
        // it, the block keeps its rectangle.
        if (old.ClassBits().HasAny(TextAndBlockMask)) {
            text.Union(text, old.Rect());
        }
    }
    if (!text.IsEmpty()) {
        block.SetRect(text);
    }
    // The neighbour search in CollectSlopes relies on objects ordered by their top.
    SortObjectsByTopLeft(block.objects);
    for (CImageObject* s = block.separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        int cx = 0, cy = 0;
        RotatePoint((s->left + s->right) / 2, (s->top + s->bottom) / 2, a, b, cx, cy);
        const int dx = cx - (s->left + s->right) / 2;
        const int dy = cy - (s->top + s->bottom) / 2;
        s->SetRect(CRectangularArea(s->left + dx, s->top + dy, s->right + dx, s->bottom + dy));
    }
    // Adds the new sine to the sum so far as fractions, for example 1/50 + 3/100 = 250/5000 =
    // 1/20. Adding sines in place of angles is close enough for small slopes.
    const OxObj::rational added(a, b);
    block.rotation = OxObj::rational(static_cast<std::int64_t>(block.rotation.numerator) * added.denominator +
                                             static_cast<std::int64_t>(added.numerator) * block.rotation.denominator,
                                     static_cast<std::int64_t>(block.rotation.denominator) * added.denominator);
}

CBlockSkewPass::CBlockSkewPass() : histogram(-slopeRange, slopeRange) {}

// Fills the histogram with the weight that supports each slope and returns the number of pairs
// used. One object with the supplied bit gives -1, which the caller treats as too few pairs.
int CBlockSkewPass::CollectSlopes(const CRXYCBlock& block) {
    histogram.Clear();
    const int ch = block.charHeight;
    for (const CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (Old(o).ClassBits().HasAll(SuppliedBit)) {
            return -1;
        }
    }
    int pairs = 0;
    for (const CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (!Old(o).ClassBits().HasAny(TextObjectMask) || !WithinFactorTwo(o->Height(), ch)) {
            continue;
        }
        const CImageObject* p = nullptr;
        int e = 0;
        // Finds the nearest text piece of similar height on either side. With objects ordered by
        // top, the first one that starts below o ends the search, as those after it start no
        // higher.
        for (const CImageObject* x = CImageObjectList::Next(o);
             x != nullptr && x->top < o->bottom && o->top < x->bottom; x = CImageObjectList::Next(x)) {
            // Positive only when the two lie apart horizontally: 0 to 10 and 14 to 24 give 4,
            // overlapping pieces give 0 or less.
            const int gap = std::max(o->left - x->right, x->left - o->right);
            if (Old(x).ClassBits().HasAny(TextObjectMask) && WithinFactorTwo(o->Height(), x->Height()) && gap > 0 &&
                (p == nullptr || gap < e)) {
                p = x;
                e = gap;
            }
        }
        // The gap must lie between a quarter of the word gap and the whole of it, so 5 to 20 for a
        // word gap of 20, and must not exceed the longest side of the two pieces.
        if (p == nullptr || !WithinFactorTwo(p->Height(), ch) || 4 * e < block.wordGap || e > block.wordGap ||
            std::max(o->MaxSide(), p->MaxSide()) < e) {
            continue;
        }
        const CRectangularArea u = CRectangularArea::UnionOf(*o, *p);
        bool crossed = false;
        for (const CImageObject* s = block.separators.First(); s != nullptr && !crossed;
             s = CImageObjectList::Next(s)) {
            // A separator between the pieces means they belong to different columns. One that
            // touches only the outer quarter height at either end of the pair does not count.
            crossed = Old(s).ClassBits().HasAny(VerticalSeparatorMask) && s->right > u.left + u.Height() / 4 &&
                      s->left < u.right - u.Height() / 4 && s->top < u.bottom && u.top < s->bottom;
        }
        if (crossed) {
            continue;
        }
        // Long flat pairs give a surer slope and weigh more: a pair 100 wide and 30 high weighs 4,
        // or 3 if one piece is uncertain.
        int m = static_cast<int>(DivideCeiling(u.Width(), u.Height()));
        m -= Old(o).ClassBits().HasAny(UncertainPieceMask) ? 1 : 0;
        m -= Old(p).ClassBits().HasAny(UncertainPieceMask) ? 1 : 0;
        if (m <= 0) {
            continue;
        }
        // The distance between the centres. It is not 0, because the gap between the pieces is
        // positive.
        const int dx = (p->left + p->right - o->left - o->right) / 2;
        // Tops and bottoms are measured apart, since letters of different height shift one edge
        // and not the other. The pair then supports the slopes from one value to the other.
        const int u1 = SlopeInThousandths(p->top - o->top, dx);
        const int v1 = SlopeInThousandths(p->bottom - o->bottom, dx);
        const int spread = m * std::abs(dx);
        // Rounds 2000 / spread, at least 1: a weight of 4 over a distance of 50 gives a spread of
        // 200 and a tolerance of 10 thousandths.
        const int tolerance = std::max((spread / 2 + 2 * slopeRange) / spread, 1);
        const auto add = [&](int at, int value) { histogram.Bin(std::clamp(at, -slopeRange, slopeRange)) += value; };
        // Adds the weight where the range starts and takes it off where it ends. For slopes 10 and
        // 20 with tolerance 10, the running sum then holds the weight in bins 0 to 29.
        add(std::min(u1, v1) - tolerance, m);
        add(std::max(u1, v1) + tolerance, -m);
        pairs++;
    }
    // Turns the marked starts and ends into the weight at each slope. The peak can be read only
    // after this.
    histogram.Accumulate(-slopeRange, slopeRange);
    return pairs;
}

// Returns the slope in thousandths, or 0 when the block is to be left as it is.
int CBlockSkewPass::EstimateSlope(const CRXYCBlock& block) {
    const int ch = block.charHeight;
    if (ch <= 0 || block.Width() < 4 * ch) {
        return 0;
    }
    int flatDotted = 0;
    for (const CImageObject* s = block.separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (Old(s).ClassBits().HasAny(DottedBit) && s->Width() > s->Height()) {
            flatDotted += s->Width();
        }
    }
    // Wide dotted separators that add up to more than twice the block's height rule out a
    // rotation.
    if (flatDotted > 2 * block.Height()) {
        return 0;
    }
    const int pairs = CollectSlopes(block);
    // Up to 4 pairs are too few, -1 included. From 5 to 14 pairs there must be one for every five
    // text objects: 10 pairs do for 50 objects but not for 51.
    if (pairs <= 4 || (pairs <= 14 && 5 * pairs < CountObjectsOfClass(block.objects, TextObjectMask))) {
        return 0;
    }
    const int first = histogram.FindMaximumIndex(-slopeRange, slopeRange);
    const std::int64_t peak = histogram.Value(first);
    // The peak must reach a quarter of the pairs times the overall ratio of width to height. For
    // 20 pairs, total width 3000 and total height 1000 it must be at least 15.
    if (4 * peak * TotalHeightOfClass(block.objects, TextAndBlockMask) <
        static_cast<std::int64_t>(pairs) * TotalWidthOfClass(block.objects, TextAndBlockMask)) {
        return 0;
    }
    int slope = 0;
    // Takes the mildest slope the first and last maxima allow: 4 to 9 gives 4, -12 to -5 gives -5,
    // and -12 to 6 gives 0.
    if (first >= 0) {
        slope = first;
    } else {
        const int last = histogram.FindLastMaximumIndex(-slopeRange, slopeRange);
        slope = last < 0 ? last : 0;
    }
    // The shift that the slope causes along the longer side. A slope of 5 over 1000 gives 5, which
    // is not enough for a character height of 40, whose limit is also 5.
    const int drift = std::abs(slope) * std::max(block.Width(), block.Height()) / slopeRange;
    if (std::abs(slope) < smallestSlope || std::abs(slope) > largestSlope || std::max(ch / 8, 2) >= drift) {
        return 0;
    }
    return slope;
}

// Returns whether the block was changed, so a caller knows that rectangles and object order may
// differ.
bool CBlockSkewPass::Run(CRXYCBlock& block) {
    const int slope = EstimateSlope(block);
    if (slope == 0) {
        return false;
    }
    RotateBlock(block, slope, slopeRange);
    return true;
}

} // namespace LA7
