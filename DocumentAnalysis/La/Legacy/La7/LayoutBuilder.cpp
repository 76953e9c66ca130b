/*
 * Joins pieces of text that stand in one row and lets text blocks take in the line pieces that
 * continue them. The inherited growing loop offers pairs to TryMerge, which first compares
 * polarity, then works out the widest gap the pair may leave, and passes that gap down to
 * ContinuesBlockLine or ContinuesLine. A row test thus ends at the cloned vertical rules, while a
 * block join is also weighed against the other objects in the shared list, which Crowded and
 * SwallowsOthers scan in full. An absorbed element must not be used after a successful join.
 */
#include "Legacy/La7/LayoutBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/ImagePar.h"

namespace LA7 {

namespace {

// The word bits 0x1200 together with the text block bit 0x40000.
constexpr std::uint32_t TextMask = 0x41200;
constexpr std::uint32_t LineMask = 0x2400;
constexpr std::uint32_t InvertedBit = 0x800000;
constexpr std::uint32_t VerticalRuleBit = 0x8;
constexpr std::uint32_t TransparentRuleBits = 0x8000000;
// Objects whose overlap with a text block makes it crowded.
constexpr std::uint32_t CrowdingMask = 0x1 | 0x40000 | 0x20000;

const COldImageObject& Old(const CImageObject* object) { return *static_cast<const COldImageObject*>(object); }

bool IsTextBlock(const COldImageObject& o) { return o.ClassBits().HasAll(TextBlockBit); }
bool IsInverted(const COldImageObject& o) { return o.ClassBits().HasAll(InvertedBit); }

// Line spacing and line height of a piece: a text block's means, else its height.
void PitchOf(const COldImageObject& o, int& spacing, int& height) {
    // The cast is checked because the class bit alone does not prove the type: a piece with the
    // bit but another class falls back to its height.
    const CImageParagraph* block = IsTextBlock(o) ? dynamic_cast<const CImageParagraph*>(&o) : nullptr;
    if (block != nullptr) {
        spacing = block->LineSpacing();
        height = block->LineHeight();
    } else {
        spacing = height = o.Height();
    }
}

// Negative when the two overlap horizontally, so such a pair passes a gap limit of zero or more.
int HorizontalGap(const CRectangularArea& p, const CRectangularArea& n) {
    return std::max(n.left - p.right, p.left - n.right);
}

bool OverlapStrictly(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

long long IntersectionArea(const CRectangularArea& a, const CRectangularArea& b) {
    return CRectangularArea::IntersectionOf(a, b).Area();
}

} // namespace

CLayoutBuilderParameters::CLayoutBuilderParameters() : gapLimit(ScaleByResolution(1, 5)) {}

CLayoutBuilder::CLayoutBuilder(CImageObjectList& objects, const CImageObjectList& separators,
                               const CLayoutBuilderParameters& params)
    : CAbstractObjectBuilder<CImageObject>(objects), objects(objects), params(params) {
    for (const CImageObject* s = separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (Old(s).ClassBits().HasAny(VerticalRuleBit)) {
            // A clone is stored, so the caller's list keeps its own objects.
            verticalSeparators.AddLast(s->Clone(false));
        }
    }
}

bool CLayoutBuilder::IsSeed(const CImageObject* element) const {
    const COldImageObject& o = Old(element);
    return o.ClassBits().HasAny(TextMask) && !IsInverted(o);
}

bool CLayoutBuilder::IsInForwardRange(const CImageObject* seed, const CImageObject* element) const {
    return element->top < seed->bottom;
}

bool CLayoutBuilder::IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const {
    return seed->top < element->bottom;
}

// For a block with spacing 50 and line height 25 beside a piece 30 high, the limit is max(3 * 50 /
// 2, 2 * 30) = 75.
int CLayoutBuilder::PitchLimit(const COldImageObject& q, const COldImageObject& o) {
    int sq = 0, hq = 0, so = 0, ho = 0;
    PitchOf(q, sq, hq);
    PitchOf(o, so, ho);
    return std::max(3 * std::max(sq, so) / 2, 2 * std::max(hq, ho));
}

bool CLayoutBuilder::ContinuesLine(const COldImageObject& p, const COldImageObject& n, int a) const {
    if (!(p.top < n.bottom && n.top < p.bottom)) {
        return false;
    }
    if (HorizontalGap(p, n) > a) {
        return false;
    }
    // Rows 100 to 130 and 105 to 135 overlap by 25 of 35, which is above 2/3. Shifted by 6 instead
    // they give 24 of 36, exactly 2/3, and are refused because the comparison is strict.
    const std::int64_t overlap = std::min(p.bottom - n.top, n.bottom - p.top);
    const std::int64_t unionHeight = std::max(n.bottom - p.top, p.bottom - n.top);
    if (!(OxObj::rational(overlap, unionHeight) > params.overlapRatio)) {
        return false;
    }
    const int o = std::min(p.Height(), n.Height());
    const int d = std::abs(p.Height() - n.Height());
    if (o <= 0 || static_cast<std::int64_t>(d / o) * params.heightRatio.denominator >= params.heightRatio.numerator) {
        return false;
    }
    // Pieces that overlap horizontally leave no gap in which a rule could stand, so the separators
    // are not searched.
    if (p.left < n.right && n.left < p.right) {
        return true;
    }
    const int gapLeft = std::min(p.right, n.right);
    const int gapRight = std::max(p.left, n.left);
    const int minBottom = std::min(p.bottom, n.bottom);
    const int maxTop = std::max(p.top, n.top);
    for (const CImageObject* s = verticalSeparators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (Old(s).ClassBits().HasAll(TransparentRuleBits)) {
            continue;
        }
        // A rule counts only if it reaches into both the gap and the rows the two pieces share;
        // merely touching an edge is not enough.
        if (s->left < gapRight && gapLeft < s->right && s->top < minBottom && maxTop < s->bottom) {
            return false;
        }
    }
    return true;
}

// Sums the overlap per object, so area covered by two objects counts twice. With a line height of
// 25 the block is crowded from 400 pixels on.
bool CLayoutBuilder::Crowded(const COldImageObject& block, int lineHeight) const {
    long long covered = 0;
    for (const CImageObject* x = objects.First(); x != nullptr; x = CImageObjectList::Next(x)) {
        if (x != &block && Old(x).ClassBits().HasAny(CrowdingMask)) {
            covered += IntersectionArea(block, *x);
        }
    }
    return covered >= 16LL * lineHeight;
}

bool CLayoutBuilder::ContinuesBlockLine(const COldImageObject& block, const COldImageObject& line, int a) const {
    const int gap = HorizontalGap(block, line);
    // With a = 60 the gap may be at most 30, or at most 15 when the block is less than twice as
    // wide as the line.
    if (gap > a / 2 || (block.Width() < 2 * line.Width() && gap > a / 4)) {
        return false;
    }
    int spacing = 0, lineHeight = 0;
    PitchOf(block, spacing, lineHeight);
    // A crowded block gets the tightest reach to its parts. For a = 60 that is 30, against 60 in
    // an uncrowded block and 120 when the line's box also overlaps the block's.
    int c = a / 2;
    if (!Crowded(block, lineHeight)) {
        c = OverlapStrictly(block, line) ? 2 * a : a;
    }
    for (const CImageObject* part = block.Parts().First(); part != nullptr; part = CImageObjectList::Next(part)) {
        if (ContinuesLine(Old(part), line, c)) {
            return true;
        }
    }
    return false;
}

bool CLayoutBuilder::SwallowsOthers(const COldImageObject& block, const COldImageObject& line) const {
    const CRectangularArea u = CRectangularArea::UnionOf(block, line);
    long long t = 0;
    long long b = 0;
    for (const CImageObject* x = objects.First(); x != nullptr; x = CImageObjectList::Next(x)) {
        if (x == &block || x == &line) {
            continue;
        }
        // The difference t - b is the area of other objects that only the enlarged box would
        // cover; what the block already overlaps is not held against the line. A line of 1000
        // pixels is refused once that area exceeds 8000.
        t += IntersectionArea(*x, u);
        b += IntersectionArea(*x, block);
    }
    return 8LL * line.Area() < t - b;
}

bool CLayoutBuilder::TryMerge(CImageObject*& seed, CImageObject* element) {
    COldImageObject& q = static_cast<COldImageObject&>(*seed);
    const COldImageObject& o = Old(element);
    if (IsInverted(q) != IsInverted(o)) {
        return false;
    }
    // The gap limit is a floor, so small type may still bridge that distance.
    const int e = std::max(PitchLimit(q, o), params.gapLimit);
    if (IsTextBlock(q) && o.ClassBits().HasAny(LineMask)) {
        CImageParagraph* block = dynamic_cast<CImageParagraph*>(&q);
        if (block != nullptr && ContinuesBlockLine(q, o, e) && !SwallowsOthers(q, o)) {
            block->AbsorbLine(element);
            return true;
        }
    }
    if (q.ClassBits().HasAny(LineMask) && o.ClassBits().HasAny(LineMask) && ContinuesLine(o, q, e)) {
        q.AbsorbAndDelete(element);
        return true;
    }
    return false;
}

} // namespace LA7
