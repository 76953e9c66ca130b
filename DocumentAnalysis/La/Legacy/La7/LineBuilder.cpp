/*
 * Grows words into text lines and afterwards clears small or noisy objects out of a list. In
 * CLineBuilder the inherited loop offers pairs to TryMerge, which accepts a fragment by
 * containment or by size, reach and alignment together, and otherwise tries it as a punctuation
 * mark; AfterMerge then updates the seed's class from its grown box and run counts. Separators and
 * channel rules can veto a join, and their lists must be sorted by top because some scans stop
 * early. For Thai a further step attaches the marks above and below, and the loop runs again.
 * CMarkFilter is a separate pass that moves rejected objects to a target list and turns large
 * leftovers into pictures.
 */
#include "Legacy/La7/La7LineBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "Host/Params.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "OxObj/Exception.h"
#include "Core/Session/LASession.h"
#include "Core/Session/LAStartup.h"
#include "Core/Types/GlobalContext.h"
#include "UnSup/Histogram.h"

namespace LA7 {

namespace {

constexpr std::uint32_t PictureBit = 0x1;
constexpr std::uint32_t SetAsideBit = 0x2;
constexpr std::uint32_t HorizontalRuleBit = 0x4;
constexpr std::uint32_t VerticalRuleBit = 0x8;
constexpr std::uint32_t ChannelRuleBit = 0x20;
constexpr std::uint32_t DottedBit = 0x40;
constexpr std::uint32_t FragmentMask = 0x900;
constexpr std::uint32_t WordMask = 0x1200;
constexpr std::uint32_t LineMask = 0x2400;
constexpr std::uint32_t LineOfWordsBit = 0x2000;
constexpr std::uint32_t LineOfFragmentsBit = 0x400;
constexpr std::uint32_t WordBit = 0x1000;
constexpr std::uint32_t FragmentWordBit = 0x200;
constexpr std::uint32_t UnfinishedLowBit = 0x4000;
constexpr std::uint32_t UnfinishedBit = 0x8000;
constexpr std::uint32_t TableBit = 0x20000;
constexpr std::uint32_t TextBlockBit = 0x40000;
constexpr std::uint32_t GlyphKindBit = 0x80000;
constexpr std::uint32_t ExcludedBit = 0x400000;
// Objects with one of these bits are neither joined as fragments nor attached as marks.
constexpr std::uint32_t BlockedMask = TextBlockBit | TableBit | ExcludedBit;
constexpr std::uint32_t InvertedBit = 0x800000;
constexpr std::uint32_t PictureKeptBit = 0x4000000;
constexpr std::uint32_t TransparentRuleBit = 0x8000000;
// Includes the horizontal, vertical and channel rule bits, which keep an object out of a join when
// a CJK language is set.
constexpr std::uint32_t SeparatorMask = 0x3000003c;
constexpr std::uint32_t SuppliedBit = 0x40000000;
// Includes the supplied, inverted and dotted bits, which survive when CMarkFilter::Filter turns an
// object into a picture.
constexpr std::uint32_t InheritedMask = 0x42800040;

// The checked cast also catches null, so a wrong list entry is reported as an internal error here.
const COldImageObject& Old(const CImageObject* object) {
    const COldImageObject* old = dynamic_cast<const COldImageObject*>(object);
    if (old == nullptr) {
        OX_INTERNAL_ERROR();
    }
    return *old;
}

COldImageObject& Old(CImageObject* object) {
    // The cast only gives back the write access the caller's pointer already had.
    return const_cast<COldImageObject&>(Old(static_cast<const CImageObject*>(object)));
}

bool Meets(const COldImageObject& o, std::uint32_t mask) { return o.ClassBits().HasAny(mask); }
bool HasAll(const COldImageObject& o, std::uint32_t mask) { return o.ClassBits().HasAll(mask); }
bool Blocked(const COldImageObject& o) { return Meets(o, BlockedMask); }
bool IsWord(const COldImageObject& o) { return Meets(o, WordMask); }
bool IsLine(const COldImageObject& o) { return Meets(o, LineMask); }
bool IsSupplied(const COldImageObject& o) { return HasAll(o, SuppliedBit); }
bool SameGlyphKind(const COldImageObject& a, const COldImageObject& b) {
    return HasAll(a, GlyphKindBit) == HasAll(b, GlyphKindBit);
}

// The counts are widened to 64 bits because the tests below multiply several of them, and such
// products can exceed 32 bits on large objects.
std::int64_t Px(const COldImageObject& o) { return o.Statistics().blackPixels; }
std::int64_t Rr(const COldImageObject& o) { return o.Statistics().horizontalRuns; }
std::int64_t Cr(const COldImageObject& o) { return o.Statistics().verticalRuns; }
std::int64_t K(const COldImageObject& o) { return o.Statistics().fourthCount; }

bool OverlapHorizontally(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right;
}

// Within distance d of Q horizontally (strict on both sides).
bool WithinHorizontally(const COldImageObject& q, const COldImageObject& o, int d) {
    return q.left - d < o.right && o.left < q.right + d;
}

// Negative when the two share no row; the size is then the white between them.
int VerticalOverlap(const CRectangularArea& a, const CRectangularArea& b) {
    return std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
}

// Negative when the boxes overlap horizontally, so a mark above or below a word passes the gap
// limits of the mark tests.
int Gap(const COldImageObject& q, const COldImageObject& o) { return std::max(o.left - q.right, q.left - o.right); }

// Two supplied-text objects made from one supplied word: they share a letter record.
bool ShareSuppliedWord(const COldImageObject& q, const COldImageObject& o) {
    if (!IsSupplied(q) || !IsSupplied(o)) {
        return false;
    }
    for (const CXObject* a : q.Letters()) {
        for (const CXObject* b : o.Letters()) {
            // Letters are compared by address, so equal letters in different records do not count,
            // and an object without letters shares nothing.
            if (a == b) {
                return true;
            }
        }
    }
    return false;
}

// a and b within a factor num/den of each other: a x den <= b x num and b x den <= a x num.
bool WithinFactor(std::int64_t a, std::int64_t b, std::int64_t num, std::int64_t den) {
    return a * den <= b * num && b * den <= a * num;
}

// Compares black pixels per run, cross-multiplied to avoid division. With 600 pixels in 100 runs
// against 120 in 30, the products are 12000 and 18000, within a factor of two, so 6 and 4 pixels
// per run match.
bool DensityMatch(const COldImageObject& q, const COldImageObject& o) {
    return WithinFactor(Px(o) * (Rr(q) + Cr(q)), (Rr(o) + Cr(o)) * Px(q), 2, 1);
}

// min(X.px / (X.rr + 1), X.height): the stroke thickness.
std::int64_t Stroke(const COldImageObject& x) { return std::min<std::int64_t>(Px(x) / (Rr(x) + 1), x.Height()); }

bool SimilarGlyphs(const COldImageObject& q, const COldImageObject& o) {
    const std::int64_t tq = Stroke(q);
    const std::int64_t to = Stroke(o);
    // Strict on both sides, so two strokes of zero thickness do not count as similar.
    if (!(to < 2 * tq && tq < 2 * to)) {
        return false;
    }
    const std::int64_t mq = q.MaxSide();
    const std::int64_t mo = o.MaxSide();
    // The horizontal runs per pixel of the longer side must differ by less than a factor of 3/2.
    // Cross-multiplying keeps the test exact in integers.
    if (!(2 * Rr(o) * mq < 3 * Rr(q) * mo && 2 * Rr(q) * mo < 3 * Rr(o) * mq)) {
        return false;
    }
    return SameGlyphKind(q, o);
}

// In 64ths, 32 to 64.
int Similarity(const COldImageObject& p, const COldImageObject& q) {
    // Half of the score compares pixels per run, the other half runs relative to size. The added
    // ones keep the divisors above zero for empty statistics.
    const std::int64_t c = (Rr(q) + Cr(q)) * Px(p) + 1;
    const std::int64_t d = (Rr(p) + Cr(p)) * Px(q) + 1;
    const std::int64_t e = 64 * std::min(c, d) / std::max(c, d);
    const std::int64_t a = static_cast<std::int64_t>(q.MaxSide()) * (Rr(p) + p.Height() / 2) + 1;
    const std::int64_t b = static_cast<std::int64_t>(p.MaxSide()) * (Rr(q) + q.Height() / 2) + 1;
    const std::int64_t s = 64 * std::min(a, b) / std::max(a, b);
    // Both shares lie between 0 and 64, so the result runs from 131 / 4 = 32 to 259 / 4 = 64.
    // Shares of 32 and 16 give 179 / 4 = 44.
    return static_cast<int>((s + e + 131) / 4);
}

// Shrinks a reach by how alike the two objects look: 25 at a similarity of 44 becomes 17.
// Different glyph kinds or an unfinished object get a flat two thirds, here 16, because their
// statistics are not compared.
int ScaledReach(const COldImageObject& o, const COldImageObject& q, int r) {
    if (SameGlyphKind(o, q) && !HasAll(o, UnfinishedBit) && !HasAll(q, UnfinishedBit)) {
        return r * Similarity(o, q) / 64;
    }
    return 2 * r / 3;
}

int MinHeightRule(const COldImageObject& o, const COldImageObject& q) {
    if (SimilarGlyphs(q, o)) {
        if (IsLine(q) && IsLine(o)) {
            return std::max(q.Height(), o.Height());
        }
        if (IsLine(q)) {
            return q.Height();
        }
        if (IsLine(o)) {
            return o.Height();
        }
    }
    return std::min(q.Height(), o.Height());
}

// At least one is a line, their glyphs are similar and both reach the line-piece height.
bool SizeMatchOf(const COldImageObject& q, const COldImageObject& o, int minimumLinePieceHeight) {
    return (IsLine(q) || IsLine(o)) && SimilarGlyphs(q, o) &&
           std::min(q.Height(), o.Height()) >= minimumLinePieceHeight;
}

// Rounds up by flooring the negated product: 30 x 13/20 = 19.5 becomes 20.
int CeilingTimes(int value, const OxObj::rational& ratio) {
    return static_cast<int>(
            -OxObj::rational::FloorDivide(-static_cast<std::int64_t>(value) * ratio.numerator, ratio.denominator));
}

bool LineDominates(const COldImageObject& o, const COldImageObject& q) {
    if (IsLine(q)) {
        return IsLine(o) || o.Height() < q.Height();
    }
    return IsLine(o) && q.Height() < o.Height();
}

// 2 x overlap > ratio x H and 2d < 5/4 x (1 - ratio) x H, exactly; ratio capped at 1.
bool OverlapEnough(OxObj::rational ratio, const COldImageObject& q, const COldImageObject& o) {
    // At a ratio of 1 the second test compares against zero and cannot hold, so the cap makes
    // every larger ratio refuse as well.
    if (ratio > 1) {
        ratio = OxObj::rational(1);
    }
    const std::int64_t h = q.Height() + o.Height();
    const std::int64_t overlap = VerticalOverlap(q, o);
    const std::int64_t d = std::max(std::abs(q.top - o.top), std::abs(q.bottom - o.bottom));
    const std::int64_t num = ratio.numerator;
    const std::int64_t den = ratio.denominator;
    // The first test wants shared rows, the second limits how far the tops or bottoms differ.
    // Heights 20 and 40 with equal tops overlap by 20 and differ by 20: a ratio of 6/10 passes the
    // first test but fails the second, while 4/10 passes both.
    return 2 * overlap * den > num * h && 8 * d * den < 5 * (den - num) * h;
}

bool MostlyInside(const COldImageObject& o, const COldImageObject& q) {
    // Supplied objects may overlap without being one piece, so containment alone does not join two
    // of them.
    if (IsSupplied(o) && IsSupplied(q)) {
        return false;
    }
    const CRectangularArea common = CRectangularArea::IntersectionOf(q.Rect(), o.Rect());
    // More than nine tenths of the object must lie in the other one. An empty box fails, since
    // both sides are zero.
    return 9 * static_cast<std::int64_t>(o.Area()) < 10 * static_cast<std::int64_t>(common.Area());
}

// The gap between two objects side by side: horizontally from the left one's right to
// the right one's left, vertically from the lower top to the higher bottom.
CRectangularArea GapBetween(const COldImageObject& q, const COldImageObject& o) {
    const COldImageObject& leftOne = q.left <= o.left ? q : o;
    const COldImageObject& rightOne = q.left <= o.left ? o : q;
    return CRectangularArea(leftOne.right, std::max(q.top, o.top), rightOne.left, std::min(q.bottom, o.bottom));
}

} // namespace

// Both flags are cleared first, so a lacking session, recognizer or language list reads as neither
// language. One matching entry is enough to set a flag, whatever else the list holds.
void ReadSessionLanguages(bool& cjk, bool& thai) {
    cjk = false;
    thai = false;
    const CLASession* session = GetCurrentSession();
    if (session == nullptr) {
        return;
    }
    IRecognizerParams* recognizer = dynamic_cast<IRecognizerParams*>(session->GetParameter(2));
    if (recognizer == nullptr || recognizer->GetLanguages() == nullptr) {
        return;
    }
    ILanguageList* languages = recognizer->GetLanguages();
    for (int i = 0; i < languages->GetCount(); i++) {
        const ILanguageParams* language = languages->GetItem(i);
        if (language == nullptr) {
            continue;
        }
        const WORD id = language->GetLanguageId();
        cjk = cjk || GetCJKLanguages().Has(id);
        thai = thai || id == GetThaiLanguageId();
    }
}


// Lengths are taken at the resolution of the context that is open now, so that context must be in
// place before the parameters are made. The seed ratio of 0 lets a word of any shape be a seed.
CLineBuilderParameters::CLineBuilderParameters()
    : lineReach(ScaleByResolution(1, 2)), joinRatio(5, 2), alignmentRatio(6, 10), lineAlignmentRatio(4, 10),
      markOverlapRatio(1, 2), attachMarks(true), minimumLinePieceHeight(ScaleByResolution(1, 6)),
      markReachFactor(TestSessionParamsFlag() ? 4 : 2, 1), seedRatio(0, 1), wordGapLimit(ScaleByResolution(1, 12)),
      wordGapRatio(13, 20), keepColumnsApart(false) {}

int TwelfthOfInch() { return ScaleByResolution(1, 12); }

CLineBuilder::CLineBuilder(CImageObjectList& objects, const CImageObjectList& separators, const CImageObjectList& rules,
                           const CLineBuilderParameters& params)
    : CAbstractObjectBuilder(objects), separators(separators), rules(rules), params(params),
      markOverlapRatio(params.markOverlapRatio), legacyOnly(TestSessionParamsFlag()) {
    // The languages are read once, at construction, so a later change of the session's language
    // list does not reach this builder.
    ReadSessionLanguages(cjk, thai);
}

void CLineBuilder::Build() {
    markOverlapRatio = params.markOverlapRatio;
    CAbstractObjectBuilder::Build();
    // Attaching marks changes the boxes and class bits of the lines, so the growing loop runs a
    // second time to find joins that have become possible.
    if (thai) {
        AttachThaiMarks(EstimateWordHeight(static_cast<CImageObjectList&>(List())));
        CAbstractObjectBuilder::Build();
    }
}

// Cross-multiplied form of width / height >= seed ratio, which needs no division and so accepts a
// height of zero.
bool CLineBuilder::IsSeed(const CImageObject* element) const {
    const COldImageObject& o = Old(element);
    const std::int64_t minimumWidth = static_cast<std::int64_t>(o.Height()) * params.seedRatio.numerator;
    return IsWord(o) && static_cast<std::int64_t>(o.Width()) * params.seedRatio.denominator >= minimumWidth;
}

// An element that starts at the seed's bottom is already out of range, because the two share no
// row.
bool CLineBuilder::IsInForwardRange(const CImageObject* seed, const CImageObject* element) const {
    return element->top < seed->bottom;
}

bool CLineBuilder::IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const {
    return seed->top < element->bottom;
}

bool CLineBuilder::TryMerge(CImageObject*& seed, CImageObject* element) {
    COldImageObject& q = Old(seed);
    const COldImageObject& o = Old(element);
    if (Meets(q, InvertedBit) != Meets(o, InvertedBit)) {
        return false;
    }
    const bool candidate = !Blocked(o) && Meets(o, FragmentMask);
    // Containment is enough by itself. Otherwise size, distance and alignment must all agree,
    // where a dotted leader may stand in for the distance.
    bool joins = candidate &&
                 (MostlyInside(o, q) ||
                  (SizeCompatible(q, o) && (WithinReach(q, o) || JoinedByLeader(q, o)) && VerticallyAligned(q, o)));
    // Marks are the fallback and need no fragment bit, so an object that was no candidate above
    // can still be attached here.
    if (!joins && params.attachMarks) {
        joins = AttachMark(q, o);
    }
    if (!joins) {
        return false;
    }
    // The element is gone after this call, so o must not be read again. AfterMerge comes last
    // because it measures the grown seed.
    q.AbsorbAndDelete(element);
    AfterMerge(q);
    return true;
}

void CLineBuilder::AfterMerge(COldImageObject& q) {
    CImageObjectClassBits& bits = q.ClassBitsForUpdate();
    bits.Remove(UnfinishedBit);
    const std::int64_t h = q.Height();
    const std::int64_t w = q.Width();
    // The proportions are judged only once the piece is more than three times as wide as high: at
    // height 30 it must be wider than 90.
    if (3 * h >= w) {
        return;
    }
    bits.Remove(UnfinishedLowBit);
    // Run counts in proportion to the width are taken as text. At width 200 there must be 201 to
    // 599 horizontal runs and fewer than 600 vertical ones, otherwise the class stays as it is.
    if (!(w < Rr(q) && Rr(q) < 3 * w && Cr(q) < 3 * w)) {
        return;
    }
    // The word bit is tested first, so a piece that carries both bits becomes a line of words.
    if (bits.HasAll(WordBit)) {
        bits.Assign(LineOfWordsBit);
    } else if (bits.HasAll(FragmentWordBit)) {
        bits.Assign(LineOfFragmentsBit);
    }
}

bool CLineBuilder::SizeCompatible(const COldImageObject& q, const COldImageObject& o) const {
    if (Blocked(o) || Blocked(q) || (cjk && Meets(o, SeparatorMask))) {
        return false;
    }
    if (IsWord(o)) {
        return true;
    }
    if (thai && HasAll(o, FragmentMask)) {
        return true;
    }
    // A fragment that is no word needs similar glyphs and less than ten times the seed's area,
    // which keeps large foreign objects out of a line.
    return static_cast<std::int64_t>(o.Area()) < 10 * static_cast<std::int64_t>(q.Area()) && SimilarGlyphs(q, o);
}

bool CLineBuilder::WithinReach(const COldImageObject& q, const COldImageObject& o) const {
    // The line reach caps every join made by distance, however large the type is.
    if (!WithinHorizontally(q, o, params.lineReach)) {
        return false;
    }
    const int b = ScaledReach(o, q, params.wordGapLimit);
    if (WithinHorizontally(q, o, b)) {
        // At this short distance two words join without a look at the channel rules, unless a CJK
        // language is set. Other pairs must have no such rule between them.
        if ((cjk || !(IsWord(q) && IsWord(o))) && !NoRuleBetween(q, o)) {
            return false;
        }
    } else {
        int f;
        // Pieces of one supplied word get the wide join ratio without the similarity scaling. At
        // height 30 that is 75, where ordinary words get 30 x 13/20 rounded up to 20, and then at
        // most that after scaling.
        if (ShareSuppliedWord(q, o)) {
            f = CeilingTimes(MinHeightRule(o, q), params.joinRatio);
        } else {
            const OxObj::rational& ratio =
                    SizeMatchOf(q, o, params.minimumLinePieceHeight) ? params.joinRatio : params.wordGapRatio;
            f = ScaledReach(o, q, CeilingTimes(MinHeightRule(o, q), ratio));
        }
        if (!WithinHorizontally(q, o, f) || !NoRuleBetween(q, o)) {
            return false;
        }
    }
    // These two vetoes hold for the short and the long distance alike.
    return NoVerticalRuleBetween(q, o) && !(params.keepColumnsApart && OverOwnColumns(q, o));
}

const COldImageObject* CLineBuilder::NearestBelow(const COldImageObject& piece, int left, int right,
                                                  const COldImageObject& q, const COldImageObject& o) const {
    const COldImageObject* nearest = nullptr;
    const CImageObjectList& list = static_cast<const CImageObjectList&>(List());
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const COldImageObject& x = Old(object);
        const int under = std::min<int>(x.right, right) - std::max<int>(x.left, left);
        // An object counts as below only if it covers more than a quarter of the narrower of
        // itself and the range: for a range of 200 and an object 120 wide, more than 30. Pictures
        // and tables are returned too, so that the caller can see them and decline.
        if (&x == &q || &x == &o || x.top < piece.bottom || 4 * under <= std::min(x.Width(), right - left) ||
            Meets(x, UnfinishedBit) || !Meets(x, TextBlockBit | LineMask | WordMask | PictureBit | TableBit)) {
            continue;
        }
        // The strict comparison keeps the first object in the list when two start at the same
        // height.
        if (nearest == nullptr || x.top < nearest->top) {
            nearest = &x;
        }
    }
    return nearest;
}

namespace {

// The row of the topmost part of X (a line of a text block) that reaches under
// [left, right): that part with the parts beside it on its row (a line the block holds
// in pieces); X's own rectangle when it has no such part, or when X is a line or a word
// itself (its own box is its top row). On a skewed page a column's bounding rectangle
// leans past its neighbour's, while its first line stays where the column starts.
CRectangularArea TopUnder(const COldImageObject& x, int left, int right) {
    if (!Meets(x, TextBlockBit)) {
        return x;
    }
    const CRectangularArea* top = nullptr;
    for (const CImageObject* part = x.Parts().First(); part != nullptr; part = CImageObjectList::Next(part)) {
        if (part->left < right && left < part->right && (top == nullptr || part->top < top->top)) {
            top = part;
        }
    }
    if (top == nullptr) {
        return x;
    }
    CRectangularArea row = *top;
    for (const CImageObject* part = x.Parts().First(); part != nullptr; part = CImageObjectList::Next(part)) {
        // Parts are compared with the chosen part and not with the growing row; otherwise a
        // slightly lower neighbour could draw in the next line, and so on down a skewed block.
        if (part->top < top->bottom && top->top < part->bottom) {
            row = CRectangularArea::UnionOf(row, *part);
        }
    }
    return row;
}

} // namespace

// Two headlines side by side, each heading its own column: the text nearest below each
// (under the ends that face each other) reaches under it alone, a gutter parts the two
// columns' first lines, and the white between the headlines is at least as wide as that
// gutter and wider than their type is high (a headline's own word gaps, even in large or
// spaced type, are narrower). The gutter must run down beside both columns for more than
// that height. A picture or a table nearest below either side, or one text under both,
// leaves the row whole.
bool CLineBuilder::OverOwnColumns(const COldImageObject& q, const COldImageObject& o) const {
    const COldImageObject& leftOne = q.left <= o.left ? q : o;
    const COldImageObject& rightOne = q.left <= o.left ? o : q;
    const int white = rightOne.left - leftOne.right;
    const int height = std::max(q.Height(), o.Height());
    if (white <= height) {
        return false;
    }
    // The facing ends: a headline over two columns has the first of them under its start.
    const int leftEnd = std::max<int>(leftOne.left, leftOne.right - 4 * leftOne.Height());
    // The right headline is looked under only at its start, at most four of its heights wide, so
    // that a far column does not decide.
    const int rightEnd = std::min<int>(rightOne.right, rightOne.left + 4 * rightOne.Height());
    const COldImageObject* underLeft = NearestBelow(leftOne, leftEnd, leftOne.right, q, o);
    const COldImageObject* underRight = NearestBelow(rightOne, rightOne.left, rightEnd, q, o);
    constexpr std::uint32_t TextMask = TextBlockBit | LineMask | WordMask;
    // The same object under both headlines means they share one text, so the row is not split.
    if (underLeft == nullptr || underRight == nullptr || underLeft == underRight || !Meets(*underLeft, TextMask) ||
        !Meets(*underRight, TextMask)) {
        return false;
    }
    const CRectangularArea leftTop = TopUnder(*underLeft, leftEnd, leftOne.right);
    const CRectangularArea rightTop = TopUnder(*underRight, rightOne.left, rightEnd);
    const int gutter = rightTop.left - leftTop.right;
    // Neither first row may reach under the opposite headline. With headlines ending at 400 and
    // starting at 460, rows ending at 405 and starting at 450 leave a gutter of 45, which fits in
    // the white of 60.
    if (leftTop.right > rightOne.left || rightTop.left < leftOne.right || gutter <= 0 || gutter > white) {
        return false;
    }
    // Where a column's text is still its lines, the gutter runs down beside the lines under its first.
    const int top = std::max<int>(underLeft->top, underRight->top);
    const int leftFoot = TextFootUnder(*underLeft, leftEnd, leftOne.right, height, top + height, q, o);
    const int rightFoot = TextFootUnder(*underRight, rightOne.left, rightEnd, height, top + height, q, o);
    return std::min(leftFoot, rightFoot) - top > height;
}

// Follows the text downwards from the first object and returns the lowest bottom reached. Each new
// piece must start no more than the reach below the current foot: from 230 with a reach of 40, a
// line from 240 to 270 moves the foot to 270.
int CLineBuilder::TextFootUnder(const COldImageObject& first, int left, int right, int reach, int until,
                                const COldImageObject& q, const COldImageObject& o) const {
    constexpr std::uint32_t TextMask = TextBlockBit | LineMask | WordMask;
    const CImageObjectList& list = static_cast<const CImageObjectList&>(List());
    int foot = first.bottom;
    // A list pass is repeated while the foot moves, since a piece skipped earlier may have come
    // within reach. The foot only grows, and the search ends once it has passed the wanted depth.
    for (bool grew = true; grew && foot <= until;) {
        grew = false;
        for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
            const COldImageObject& x = Old(object);
            const int under = std::min<int>(x.right, right) - std::max<int>(x.left, left);
            if (&x == &q || &x == &o || x.top < first.top || x.top > foot + reach || x.bottom <= foot ||
                4 * under <= std::min(x.Width(), right - left) || Meets(x, UnfinishedBit) || !Meets(x, TextMask)) {
                continue;
            }
            foot = x.bottom;
            grew = true;
        }
    }
    return foot;
}

bool CLineBuilder::NoRuleBetween(const COldImageObject& q, const COldImageObject& o) const {
    if (rules.IsEmpty() || OverlapHorizontally(q, o)) {
        return true;
    }
    const CRectangularArea gap = GapBetween(q, o);
    const int g = MinHeightRule(o, q);
    for (const CImageObject* rule = rules.First(); rule != nullptr; rule = CImageObjectList::Next(rule)) {
        // Rules below the gap end the scan, which holds only while the list is sorted by top.
        if (rule->top > gap.bottom) {
            break;
        }
        const COldImageObject& r = Old(rule);
        if (!Meets(r, ChannelRuleBit) || r.bottom < gap.top) {
            continue;
        }
        // The rule must cover more than half of the governing height within the gap, so at height
        // 30 more than 15 rows; shorter strokes do not part the pieces.
        if (r.left < gap.right && gap.left < r.right && VerticalOverlap(r, gap) > g / 2) {
            return false;
        }
    }
    return true;
}

bool CLineBuilder::NoVerticalRuleBetween(const COldImageObject& q, const COldImageObject& o) const {
    if (separators.IsEmpty() || OverlapHorizontally(q, o)) {
        return true;
    }
    const CRectangularArea gap = GapBetween(q, o);
    const int band = gap.bottom - gap.top;
    for (const CImageObject* separator = separators.First(); separator != nullptr;
         separator = CImageObjectList::Next(separator)) {
        // As with the channel rules, stopping here relies on the order by top.
        if (separator->top > gap.bottom) {
            break;
        }
        const COldImageObject& s = Old(separator);
        if (!Meets(s, VerticalRuleBit) || HasAll(s, TransparentRuleBit) || s.bottom < gap.top) {
            continue;
        }
        // Touching the gap is enough here, but the separator must be at least twice as high as the
        // rows the pieces share: 60 for a band of 30. Strokes of about letter height therefore do
        // not split a line.
        if (s.left <= gap.right && gap.left <= s.right && s.Height() >= 2 * band) {
            return false;
        }
    }
    return true;
}

// Lets two similar words, one of them already a line, join across a gap of any width when a dotted
// rule fills it. It replaces only the distance test, so TryMerge still checks size and alignment.
bool CLineBuilder::JoinedByLeader(const COldImageObject& q, const COldImageObject& o) const {
    if (separators.IsEmpty() || VerticalOverlap(q, o) <= 0 || !(IsLine(q) || IsLine(o)) || !(IsWord(q) && IsWord(o)) ||
        !SimilarGlyphs(q, o) || OverlapHorizontally(q, o)) {
        return false;
    }
    const COldImageObject& leftOne = q.left <= o.left ? q : o;
    const COldImageObject& rightOne = q.left <= o.left ? o : q;
    const int gapLeft = leftOne.right;
    const int gapRight = rightOne.left;
    const int r = std::min(q.top, o.top);
    const int m = std::max(q.bottom, o.bottom);
    // The leader may fall short of each word by less than twice their joint height. For rows 100
    // to 130 and a gap from 400 to 900 it must start before 460, end after 840 and have its top
    // between 115 and 130.
    const int slack = 2 * (m - r);
    for (const CImageObject* separator = separators.First(); separator != nullptr;
         separator = CImageObjectList::Next(separator)) {
        const COldImageObject& s = Old(separator);
        if (!Meets(s, HorizontalRuleBit) || !Meets(s, DottedBit)) {
            continue;
        }
        const bool inLowerHalf = s.top >= (r + m) / 2 && s.top <= m;
        const bool overGap = s.left < gapRight && gapLeft < s.right;
        if (inLowerHalf && overGap && s.left < gapLeft + slack && s.right > gapRight - slack) {
            // The first fitting leader settles the answer; a vertical rule in the gap still
            // refuses the join.
            return NoVerticalRuleBetween(q, o);
        }
    }
    return false;
}

bool CLineBuilder::VerticallyAligned(const COldImageObject& q, const COldImageObject& o) const {
    if (ShareSuppliedWord(q, o)) {
        return true;
    }
    const OxObj::rational& ratio =
            LineDominates(o, q) && SimilarGlyphs(q, o) ? params.lineAlignmentRatio : params.alignmentRatio;
    return OverlapEnough(ratio, q, o);
}

bool CLineBuilder::AttachMark(const COldImageObject& q, const COldImageObject& o) const {
    if (Blocked(o) || Blocked(q) || (cjk && Meets(o, SeparatorMask)) || Meets(o, PictureBit | SetAsideBit)) {
        return false;
    }
    // Each shape test also checks the distance to the word, so only the rules in between remain to
    // be looked at afterwards.
    if (!(DotLike(q, o) || CommaLike(q, o) || DashLike(q, o) || (legacyOnly && SmallLetterPiece(q, o)))) {
        return false;
    }
    return (legacyOnly || NoRuleBetween(q, o)) && NoVerticalRuleBetween(q, o);
}

// The reach is the word height times the two ratios, divided by f and rounded down. With height
// 30, 13/20 and a factor of 2, f = 4 gives 780 / 80 = 9 and f = 1 gives 39.
int CLineBuilder::MarkReach(const COldImageObject& q, int f) const {
    const std::int64_t num =
            static_cast<std::int64_t>(q.Height()) * params.wordGapRatio.numerator * params.markReachFactor.numerator;
    const std::int64_t den =
            static_cast<std::int64_t>(params.wordGapRatio.denominator) * params.markReachFactor.denominator * f;
    return static_cast<int>(OxObj::rational::FloorDivide(num, den));
}

namespace {

// The vertical overlap of the mark and the word exceeds ratio x factor times the
// smaller height.
bool MarkOverlaps(const COldImageObject& q, const COldImageObject& o, const OxObj::rational& ratio, int num, int den) {
    const std::int64_t overlap = VerticalOverlap(q, o);
    const std::int64_t smaller = std::min(q.Height(), o.Height());
    return overlap * ratio.denominator * den > smaller * ratio.numerator * num;
}

// Bounds the mark from both sides. For a word 48 high with factors 2 and 3, the mark's longer side
// may be at most 32 and its shorter side must be at least 2, which drops specks and hairlines.
bool MarkSizeAgainstWord(const COldImageObject& q, const COldImageObject& o, int wordFactor, int markFactor) {
    return wordFactor * q.Height() >= markFactor * o.MaxSide() && q.Height() < 32 * o.MinSide();
}

} // namespace

bool CLineBuilder::DotLike(const COldImageObject& q, const COldImageObject& o) const {
    const std::int64_t w = o.Width();
    // The gap limit is the smaller of a quarter of the word's mark reach and five mark widths: a
    // mark 6 wide beside a word 30 high may stand min(9, 35) = 9 away. Tiny marks therefore must
    // stand closer.
    const std::int64_t h = o.Height();
    const std::int64_t dpi = CGlobalContext::Current().resolution;
    return 3 * w >= 2 * h && 4 * h >= 3 * w && 5 * Px(o) >= 2 * h * w && 5 * h <= 3 * Rr(o) && 3 * Rr(o) <= 7 * h &&
           4 * Cr(o) <= 7 * w && 5 * h <= 2 * dpi && 5 * w <= 2 * dpi && K(o) <= 4 && DensityMatch(q, o) &&
           MarkSizeAgainstWord(q, o, 2, 3) && std::min<std::int64_t>(MarkReach(q, 4), 5 * (w + 1)) >= Gap(q, o) &&
           MarkOverlaps(q, o, markOverlapRatio, 1, 1);
}

bool CLineBuilder::CommaLike(const COldImageObject& q, const COldImageObject& o) const {
    const std::int64_t w = o.Width();
    const std::int64_t h = o.Height();
    const std::int64_t dpi = CGlobalContext::Current().resolution;
    // The two products compare pixels per run plus one, so thin strokes are judged more leniently
    // than by the plain density test.
    const std::int64_t a = (Rr(q) + Cr(q)) * (Cr(o) + Rr(o) + Px(o));
    const std::int64_t b = (Cr(o) + Rr(o)) * (Rr(q) + Cr(q) + Px(q));
    // The floor of two fifths of the word height keeps narrow marks attachable: at height 30 it
    // gives 12, where the mark reach with a factor of 2 gives only 9.
    const std::int64_t reach =
            std::max<std::int64_t>(std::min<std::int64_t>(MarkReach(q, 4), 10 * (w + 1)), 6 * q.Height() / 15);
    const int centre = (q.top + q.bottom) / 2;
    // The mark must lie wholly in the upper or the lower half of the word, as an apostrophe or a
    // comma does. The overlap needed is two thirds of the mark ratio, or one third of it in legacy
    // mode, so with 1/2 it is 1/3 or 1/6 of the smaller height.
    return 3 * w >= h && 4 * h >= 3 * w && 10 * Px(o) >= 3 * h * w && 4 * h <= 5 * Rr(o) &&
           5 * Rr(o) <= (legacyOnly ? 9 : 6) * h && 4 * Cr(o) <= (legacyOnly ? 8 : 7) * w && 5 * h <= 2 * dpi &&
           3 * w <= dpi && K(o) <= 3 && WithinFactor(a, b, 19, 10) && MarkSizeAgainstWord(q, o, 2, 3) &&
           reach >= Gap(q, o) && MarkOverlaps(q, o, markOverlapRatio, legacyOnly ? 1 : 2, 3) &&
           (o.bottom <= centre || o.top >= centre);
}

bool CLineBuilder::DashLike(const COldImageObject& q, const COldImageObject& o) const {
    const std::int64_t w = o.Width();
    const std::int64_t h = o.Height();
    const std::int64_t dpi = CGlobalContext::Current().resolution;
    const int centre = (q.top + q.bottom) / 2;
    // About one vertical run per column describes a single flat stroke. For a word from 100 to 130
    // the centre is 115, and a dash 4 high may start at 107 but not at 106, since its bottom plus
    // its own height must reach the centre.
    return 2 * w >= 3 * h && 10 * Px(o) >= 5 * h * w && Rr(o) < (legacyOnly ? 4 : 2) * h && 9 * w <= 10 * Cr(o) &&
           10 * Cr(o) <= (legacyOnly ? 13 : 11) * w && 6 * h <= dpi && 2 * w <= dpi && K(o) <= 3 &&
           DensityMatch(q, o) && MarkSizeAgainstWord(q, o, 2, 1) &&
           std::min<std::int64_t>(MarkReach(q, 1), 3 * (w + 1)) >= Gap(q, o) && q.top < o.top &&
           2 * o.bottom - o.top >= centre;
}

bool CLineBuilder::SmallLetterPiece(const COldImageObject& q, const COldImageObject& o) const {
    const std::int64_t w = o.Width();
    const std::int64_t h = o.Height();
    if (w <= 0 || h <= 0) {
        return false;
    }
    // x / y rounds to 1: y <= 2x < 3y.
    const auto roundsToOne = [](std::int64_t x, std::int64_t y) { return y <= 2 * x && 2 * x < 3 * y; };
    const int centreO = (o.top + o.bottom) / 2;
    const int centreQ = (q.top + q.bottom) / 2;
    // The piece must be between half and two thirds of the word's height, so 15 to 20 for a word
    // 30 high, with its centre within a third of that height of the word's centre.
    return w >= h && 3 * h >= 2 * w && K(o) == 0 && roundsToOne(Rr(o), h) && roundsToOne(Cr(o), w) &&
           DensityMatch(q, o) && q.Height() <= 2 * h && 3 * h <= 2 * q.Height() &&
           std::abs(centreO - centreQ) <= q.Height() / 3 &&
           std::min<std::int64_t>(MarkReach(q, 1), 3 * (w + 1)) >= Gap(q, o);
}

// Takes the median height weighted by width, with words and lines counting double, so many narrow
// specks do not pull it down. Without a usable object the result is -1.
int CLineBuilder::EstimateWordHeight(const CImageObjectList& objects) {
    OxObj::CArray<CHistogramEntry> heights;
    for (const CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const COldImageObject& o = Old(object);
        if (Blocked(o) || !Meets(o, 0x800 | 0x100 | WordMask | LineMask) ||
            Meets(o, PictureBit | UnfinishedBit | SetAsideBit)) {
            continue;
        }
        const int weight = IsWord(o) || IsLine(o) ? 2 * o.Width() : o.Width();
        heights.Add(CHistogramEntry{o.Height(), weight});
    }
    if (heights.IsEmpty()) {
        return -1;
    }
    return CHistogram::GetMedian(heights);
}

void CLineBuilder::AttachThaiMarks(int wordHeight) {
    CImageObjectList& list = static_cast<CImageObjectList&>(List());
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        COldImageObject& x = Old(object);
        const int h = x.Height();
        // Only wide pieces of at least half the estimated height serve as a base. An estimate of
        // -1 switches the height condition off.
        if (!Meets(x, LineMask | WordMask | 0x100) || 2 * h < wordHeight || !(3 * h < 2 * x.Width())) {
            continue;
        }
        // The box is copied before anything is absorbed; otherwise each mark taken in would widen
        // the search for the next one.
        const int top = x.top;
        const int bottom = x.bottom;
        const int left = x.left;
        const int right = x.right;
        const int centre = (top + bottom) / 2;
        const auto inside = [&](const COldImageObject& p) { return p.left >= left && p.right <= right; };
        for (CImageObject* previous = CImageObjectList::Prev(object); previous != nullptr && previous->top > top - h;) {
            // The neighbour is fetched first because absorbing deletes the current object.
            CImageObject* before = CImageObjectList::Prev(previous);
            const COldImageObject& p = Old(previous);
            // For a base from 100 to 130, an upper mark must be less than 20 high and end between
            // 91 and 104.
            if (!Blocked(p) && inside(p) && 3 * p.Height() < 2 * h && top - h / 3 < p.bottom &&
                p.bottom < centre - h / 3) {
                x.AbsorbAndDelete(previous);
            }
            previous = before;
        }
        for (CImageObject* next = CImageObjectList::Next(object); next != nullptr && next->top < bottom + h / 4;) {
            CImageObject* after = CImageObjectList::Next(next);
            const COldImageObject& n = Old(next);
            // For the same base, a lower mark must be less than 10 high and start between 126 and
            // 136.
            if (!Blocked(n) && inside(n) && 3 * n.Height() < h && n.top > centre + h / 3) {
                x.AbsorbAndDelete(next);
            }
            next = after;
        }
        x.ClassBitsForUpdate().Remove(UnfinishedBit);
    }
}

// The legacy limits for words are smaller than the regular ones, so legacy mode sets fewer words
// aside. All lengths depend on the resolution of the open context.
CMarkFilterParameters::CMarkFilterParameters()
    : pictureSide(ScaleByResolution(1, 3)), blockHeightLimit(ScaleByResolution(1, 8)),
      blockWidthFloor(ScaleByResolution(1, 15)), wordWidthLimit(ScaleByResolution(1, 12)),
      legacyWordWidthLimit(ScaleByResolution(1, 20)), smallHeight(ScaleByResolution(1, 15)),
      legacySmallHeight(ScaleByResolution(1, 20)) {}

CMarkFilter::CMarkFilter(CImageObjectList& target, const CMarkFilterParameters& params)
    : target(target), params(params), legacyOnly(TestSessionParamsFlag()) {}

bool CMarkFilter::TextBlockLineMeasures(const COldImageObject& block, int& lineHeight, int& lineSpacing) const {
    return false;
}

// The first matching case decides, so the order matters: tables and excluded objects stay whatever
// their size, and a small word may be saved by a neighbour before the general rule for text is
// reached. Objects moved earlier are no longer in the list and cannot save a later word.
void CMarkFilter::Filter(CImageObjectList& objects) {
    CImageObject* object = objects.First();
    while (object != nullptr) {
        // The successor is taken before the object can leave the list, since afterwards its links
        // belong to the target.
        CImageObject* next = CImageObjectList::Next(object);
        COldImageObject& o = Old(object);
        bool moves = false;
        if (Meets(o, TableBit | ExcludedBit)) {
            moves = false;
        } else if (HasAll(o, SetAsideBit) || (Meets(o, TextBlockBit) && SmallBlock(o))) {
            moves = true;
        } else if (IsWord(o) && SmallWord(o) && !KeptByNeighbour(objects, o)) {
            moves = true;
        } else if (Meets(o, WordMask | TextBlockBit) && !Meets(o, PictureBit)) {
            moves = false;
        } else if (!legacyOnly && Noise(o)) {
            moves = true;
        } else if (!(o.MinSide() <= params.pictureSide || HasAll(o, InvertedBit))) {
            // A large object that is neither text nor inverted becomes a picture. Its other class
            // bits are dropped, except the inherited ones and the kept mark.
            const std::uint32_t old = o.ClassBits();
            o.ClassBitsForUpdate() = PictureBit | (old & InheritedMask) | (old & PictureKeptBit);
        }
        if (moves) {
            object->Detach();
            target.AddLast(object);
        }
        object = next;
    }
}

// Regular mode looks at the height alone; legacy mode also wants the block to be narrow or flat
// and short, so a low but long line of text survives.
bool CMarkFilter::SmallBlock(const COldImageObject& o) const {
    if (!legacyOnly) {
        return o.Height() < params.blockHeightLimit;
    }
    return o.Height() < params.blockHeightLimit &&
           (o.Width() < params.wordWidthLimit || (o.Height() < params.smallHeight && o.Width() < 8 * o.Height()));
}

bool CMarkFilter::SmallWord(const COldImageObject& o) const {
    if (!legacyOnly) {
        // A flat word is spared when it is long: at height 15, under a small height of 20, it is
        // small up to a width of 119 but not at 120.
        return o.Width() < params.wordWidthLimit || (o.Height() < params.smallHeight && o.Width() < 8 * o.Height());
    }
    if (Meets(o, UnfinishedLowBit)) {
        return false;
    }
    return o.Width() < params.legacyWordWidthLimit ||
           (o.Height() < params.legacySmallHeight && o.Width() < 8 * o.Height());
}

bool CMarkFilter::KeptByNeighbour(const CImageObjectList& objects, const COldImageObject& o) const {
    for (const CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object == &o) {
            continue;
        }
        const COldImageObject& x = Old(object);
        int k = 0;
        int t = 0;
        if (Meets(x, TextBlockBit)) {
            int lineHeight = 0;
            int lineSpacing = 0;
            if (!(x.Height() > 2 * params.blockHeightLimit && x.Width() > 2 * params.blockWidthFloor) ||
                !TextBlockLineMeasures(x, lineHeight, lineSpacing)) {
                continue;
            }
            k = lineHeight;
            t = lineHeight + lineSpacing;
        } else if (IsLine(x) && x.Height() > params.smallHeight && x.Width() > 2 * params.wordWidthLimit) {
            k = x.Height();
            t = 3 * k / 2;
        } else {
            continue;
        }
        if (2 * o.Height() < 3 * k && 2 * k < 3 * o.Height() && x.left - k < o.left && o.right < x.right + k &&
            x.top - t < o.bottom && o.top < x.bottom + t) {
            return true;
        }
    }
    return false;
}

bool CMarkFilter::Noise(const COldImageObject& o) const {
    // The size limit depends on the class: with a picture side of 100, a picture is noise when its
    // shorter side is below 100, another object when its longer side is below 60.
    if (!Meets(o, PictureBit) ? 5 * o.MaxSide() < 3 * params.pictureSide : o.MinSide() < params.pictureSide) {
        return true;
    }
    // Larger objects are noise when they are thin and sparse. In a box of 200 by 200 that means
    // fewer than 250 runs in each direction and fewer than 5000 black pixels, as a long slanted
    // scratch would have.
    return Rr(o) < 5 * o.Height() / 4 && Cr(o) < 5 * o.Width() / 4 &&
           Px(o) < static_cast<std::int64_t>(o.Height()) * o.Width() / 8;
}

} // namespace LA7
