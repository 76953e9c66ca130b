/*
 * Turns the lines found by a line extractor into the line descriptions the host reads, and cuts a
 * line into side-by-side pieces when its letters stand at uneven heights. Each object is first
 * classed by its place in its line, and these states decide which lines are cut and which objects
 * may form a piece. A line to be cut goes through letter intervals, a nested extraction per
 * interval, repeated merging of the pieces and the handing out of the small objects left over.
 * Whenever fewer than two pieces remain or their bottoms do not fit, the line is described whole
 * instead. The states must be fresh before they are read, and the bottom of one line bounds the
 * pieces of the next from above.
 */
#include "Stages/RecognitionLines/LineSplitter.h"

#include <algorithm>
#include <cstdlib>

#include "Stages/RecognitionLines/RecLineObjects.h"
#include "OxObj/Exception.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Session/LASession.h"

namespace {

// The one empty array of vertical separator zones that every description returns.
class CEmptyVerticalSeparatorZoneArray : public IArray<IVerticalSeparatorZone> {
public:
    int GetCount() const override { return 0; }
    IVerticalSeparatorZone* GetItem(int) override {
        OX_INTERNAL_ERROR_AT("RecognizerBlock", 1018);
        return nullptr;
    }
};

// round(h x numerator / denominator) for h >= 0, halves up.
int RoundTimes(int h, int numerator, int denominator) {
    // The products are formed in 64 bits, so large heights do not overflow. For h = 20 and 3/8 the
    // exact value is 7.5, and (120 + 8) / 16 gives 8.
    return static_cast<int>((2LL * h * numerator + denominator) / (2LL * denominator));
}

// 8 x value compared with 3 x h: value < 3/8 h.
bool BelowThreeEighths(int value, int h) { return 8LL * value < 3LL * h; }

// The cast is unchecked and relies on the list holding nothing but the descriptions
// MakeDescription creates. The index must be in range, as At has no bounds test.
CTextLineImpl* PieceAt(CIArrayImpl<ITextLineDescription>& pieces, int index) {
    return static_cast<CTextLineImpl*>(pieces.At(index));
}

int WidthOf(const CTextLineImpl& piece) { return piece.RightLimit - piece.LeftLimit; }

OxObj::CRect UniteRects(const OxObj::CRect& a, const OxObj::CRect& b) {
    // An empty rectangle adds nothing; without these tests one at the origin would drag the left
    // and top edges to 0.
    if (a.IsEmpty()) {
        return b;
    }
    if (b.IsEmpty()) {
        return a;
    }
    return OxObj::CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                        std::max(a.bottom, b.bottom));
}

// Agreement in either the tops or the heights is enough, since the smaller difference is the one
// tested. Heights 20 and 24 with tops 100 and 110 give min(10, 4) = 4, and 8 x 4 < 3 x 20, so the
// bodies count as the same.
bool HaveSameBody(const CTextLineImpl& a, const CTextLineImpl& b) {
    return BelowThreeEighths(std::min(std::abs(a.Top - b.Top), std::abs(a.GetHeight() - b.GetHeight())),
                             std::min(a.GetHeight(), b.GetHeight()));
}

// a is the x-height part of b's line: a's body reaches its letters' tops and
// its bottom stands where b's letters with ascenders would put it.
bool IsXHeightPieceOf(const CTextLineImpl& a, const CTextLineImpl& b) {
    const int smaller = std::min(a.GetHeight(), b.GetHeight());
    // The body is stretched to 13/8 from its bottom to predict where the ascenders would end. A
    // body of height 16 with its bottom at 126 gives 126 - 26 = 100; b's top may lie at most 2
    // rows below that and, for a height of 26, less than 10 rows above it. The test is not
    // symmetric, so callers try both orders.
    const int scaled = RoundTimes(a.GetHeight(), 13, 8);
    const int offset = a.Bottom - b.Top - scaled;
    return std::abs(a.Top - a.Rect.top) <= RoundTimes(smaller, 3, 8) && offset >= -2 &&
           offset < RoundTimes(std::min(scaled, b.GetHeight()), 3, 8);
}

bool IsNarrowPiece(const CTextLineImpl& piece, int widthLimit, int heightLimit) {
    const int h = piece.GetHeight();
    const int width = WidthOf(piece);
    // There are three ways to be narrow, and the last ignores both limits: a piece narrower than
    // its own height. With limits of 40 wide and 24 high, a piece 8 high passes at a width of 39,
    // while one 12 high has to be under 20 wide.
    return (BelowThreeEighths(h, heightLimit) && width < widthLimit) || (h < heightLimit && 2 * width < widthLimit) ||
           width < h;
}

void MergeDescriptions(CTextLineImpl& target, const CTextLineImpl& other) {
    int top = 0;
    if (IsXHeightPieceOf(target, other)) {
        // The x-height side enters the average with its predicted ascender top, not its own. A
        // target from 110 to 126, height 16, merged with a top of 98 gives (126 - 26 + 98) / 2 =
        // 99, where the plain average would be 104.
        top = (target.Bottom - RoundTimes(target.GetHeight(), 13, 8) + other.Top) / 2;
    } else if (IsXHeightPieceOf(other, target)) {
        top = (other.Bottom - RoundTimes(other.GetHeight(), 13, 8) + target.Top) / 2;
    } else {
        top = (target.Top + other.Top) / 2;
    }
    // The new top has to be worked out before this line, because the branches above read the
    // target's old bottom and height.
    target.Bottom = (target.Bottom + other.Bottom) / 2;
    target.Top = top;
    target.OuterTop = std::min(target.OuterTop, other.OuterTop);
    target.OuterBottom = std::max(target.OuterBottom, other.OuterBottom);
    target.LeftLimit = std::min(target.LeftLimit, other.LeftLimit);
    target.RightLimit = std::max(target.RightLimit, other.RightLimit);
    target.Rect = UniteRects(target.Rect, other.Rect);
}

// A found line B merged into the piece A: the body closer to the line's bottom wins.
void MergeFoundLine(CTextLineImpl& a, const CTextLineImpl& b, int lineBottom) {
    const bool closer = std::abs(b.Bottom - lineBottom) < std::abs(a.Bottom - lineBottom);
    const bool aHolds = a.Top <= lineBottom && lineBottom <= a.Bottom;
    const bool bHolds = b.Top <= lineBottom && lineBottom <= b.Bottom;
    // A body that spans the line's bottom beats one that does not, whatever the distances; the
    // distance decides only when both or neither span it, and a tie keeps A. With the line's
    // bottom at 100, B from 95 to 120 replaces A from 60 to 90 although A's bottom is nearer.
    if ((bHolds && (closer || !aHolds)) || (!bHolds && closer && !aHolds)) {
        a.Top = b.Top;
        a.Bottom = b.Bottom;
    }
    a.OuterTop = std::min(a.OuterTop, b.OuterTop);
    a.OuterBottom = std::max(a.OuterBottom, b.OuterBottom);
    a.LeftLimit = std::min(a.LeftLimit, b.LeftLimit);
    a.RightLimit = std::max(a.RightLimit, b.RightLimit);
    a.Rect = UniteRects(a.Rect, b.Rect);
}

// Joins intervals that stand at the same height, looking past small ones between them, and then
// absorbs short remainders at both ends. Empty and single-element lists pass through unchanged.
// The order from left to right is kept, because only neighbouring runs are united.
void MergeCutIntervals(OxObj::CArray<OxObj::CRect>& intervals) {
    auto overlapOf = [&](int i, int j) {
        return std::min(intervals[i].bottom, intervals[j].bottom) - std::max(intervals[i].top, intervals[j].top);
    };
    auto uniteRange = [&](int into, int from, int to) {
        for (int k = from; k <= to; k++) {
            intervals[into] = UniteRects(intervals[into], intervals[k]);
        }
    };
    for (int i = 0; i < intervals.Size() - 1;) {
        int match = -1;
        for (int j = i + 1; j < intervals.Size(); j++) {
            const int overlap = overlapOf(i, j);
            if (overlap >= 0 && 8LL * std::abs(intervals[i].top - intervals[j].top) <= 3LL * overlap) {
                match = j;
                break;
            }
        }
        if (match >= 0) {
            const int overlap = overlapOf(i, match);
            int between = 0;
            int tallest = 0;
            for (int k = i + 1; k < match; k++) {
                between += intervals[k].Width();
                tallest = std::max(tallest, intervals[k].Height());
            }
            // A match further on swallows what lies between only if that is small. For an overlap
            // of 20 rows the intervals between must total less than 30 in width, and none may
            // reach 28 in height. After a merge the same i is tried again with its larger
            // rectangle.
            if (match == i + 1 || (2 * between < 3 * overlap && tallest < overlap + RoundTimes(overlap, 3, 8))) {
                uniteRange(i, i + 1, match);
                intervals.DeleteAt(i + 1, match - i);
                continue;
            }
            i++;
            continue;
        }
        // Interval i matches nothing, but everything to its right reaches less than half its
        // height beyond it, too little for a piece of its own, so the tail is taken in.
        if (2 * (intervals.Last().right - intervals[i].right) < intervals[i].Height()) {
            uniteRange(i, i + 1, intervals.Size() - 1);
            intervals.DeleteAt(i + 1, intervals.Size() - i - 1);
        }
        i++;
    }
    for (int k = 1; k < intervals.Size();) {
        // The same at the left end: when interval k starts less than half its height after the
        // first one, all before it join k. The union moves to index 0, so the scan restarts at 1.
        if (2 * (intervals[k].left - intervals[0].left) < intervals[k].Height()) {
            uniteRange(k, 0, k - 1);
            intervals.DeleteAt(0, k);
            k = 1;
        } else {
            k++;
        }
    }
}

} // namespace

// Overlapping neighbours always fit. Otherwise the larger height may be at most 2.25 times the
// smaller, and the gap is limited by the sum of both. Heights 20 and 28 pass with 32 <= 100 and
// allow a gap of 63 / 16 + 1 = 4.
bool CLineSplitter::AreNeighboursCompatible(int a, int b, int rightOfFirst, int leftOfSecond) {
    if (rightOfFirst >= leftOfSecond) {
        return true;
    }
    const int sum = a + b;
    return 4 * std::abs(a - b) <= 5 * std::min(a, b) && leftOfSecond - rightOfFirst <= (sum + 15) / 16 + 1;
}

IArray<IVerticalSeparatorZone>* CTextLineImpl::GetEmptyZones() {
    static OxObj::CPtr<CEmptyVerticalSeparatorZoneArray> empty(new CEmptyVerticalSeparatorZoneArray);
    return empty.Get();
}

CLineSplitter::CLineSplitter(const CRecLinesExtractor& extractor, const Rgn::CRegion& region)
    : extractor(extractor), region(region), result(new CIArrayImpl<ITextLineDescription>) {}

bool CLineSplitter::IsLineSplittingAllowed(const IRecognizerParams& params) {
    return params.GetTextType() == 0 && (params.GetAttributes() & 0x400000) == 0 &&
           (params.GetTextTypeMask() & 0x10) == 0;
}

// Only the vertical measures and the rectangle are filled in. The left and right limits keep the
// class's initial values, which stay in force for a line that is not cut; ExtractPieces and
// SplitLine set them for pieces.
OxObj::CPtr<CTextLineImpl> CLineSplitter::MakeDescription(const CRecLineHypothesis& line) {
    OxObj::CPtr<CTextLineImpl> description(new CTextLineImpl);
    description->Bottom = line.bottom;
    description->Top = line.top;
    description->OuterTop = line.outerTop;
    description->OuterBottom = line.outerBottom;
    description->Rect = line.rect;
    return description;
}

bool CLineSplitter::IsSplitModeAsked(bool allowSplitting) const {
    return allowSplitting && (GetSessionParameterAttributes(0) & 0x20) == 0 &&
           IsLineSplittingAllowed(*extractor.GetParams());
}

// The descriptions are appended to the result in the extractor's line order, so a second call on
// the same object would add them again.
void CLineSplitter::Split(bool allowSplitting) {
    if (IsSplitModeAsked(allowSplitting)) {
        SplitLines();
    } else {
        DescribeLines();
    }
}

void CLineSplitter::DescribeLines() {
    for (int i = 0; i < extractor.GetLineCount(); i++) {
        result->Add(MakeDescription(extractor.GetLine(i)).Get());
    }
}

// States: 1 is a letter, 2 a non-letter ending well above the line's bottom, 3 another non-letter,
// and 4 an object met more than once. All entries are set to 0 first, so that a non-zero state in
// the second pass means the object was already seen.
void CLineSplitter::ClassifyLineObjects() {
    states.clear();
    for (int l = 0; l < extractor.GetLineCount(); l++) {
        for (const CImageObject* object : extractor.GetLine(l).objects) {
            states[object] = 0;
        }
    }
    for (int l = 0; l < extractor.GetLineCount(); l++) {
        const CRecLineHypothesis& line = extractor.GetLine(l);
        const int h = line.Height();
        for (const CImageObject* object : line.objects) {
            int& state = states[object];
            if (state != 0) {
                state = 4;
                continue;
            }
            const std::uint32_t bits = RecLines::ClassBitsOf(*object);
            const bool letterKind = RecLines::IsSuppliedWord(*object) ||
                                    ((bits & RecLines::letterClasses) != 0 && (bits & RecLines::noiseClass) == 0);
            const auto* word = AsWordObject(object);
            const bool goodQuality = word != nullptr && word->GetLetterQuality() >= CQuality::Maximum / 2;
            // A letter must reach the bottom zone of the line and be large enough both ways. For h
            // = 24 each threshold is 9 rows: its top lies more than 9 above the line's bottom, its
            // bottom less than 9 above it, and its height and width both exceed 9.
            const bool letter = letterKind && goodQuality && 8LL * (line.bottom - object->top) > 3LL * h &&
                                8LL * (object->bottom - line.bottom) > -3LL * h && 8LL * object->Height() > 3LL * h &&
                                8LL * object->Width() > 3LL * h;
            if (letter) {
                state = 1;
            } else {
                // With h = 24, a mark ending 15 rows above the bottom gets 2, and a dot standing
                // on the bottom gets 3.
                state = 8LL * (object->bottom - line.bottom) >= -3LL * h ? 3 : 2;
            }
        }
    }
}

void CLineSplitter::SplitLines() {
    ClassifyLineObjects();
    int previousBottom = 0;
    for (int l = 0; l < extractor.GetLineCount(); l++) {
        const CRecLineHypothesis& line = extractor.GetLine(l);
        // A forced line is passed on whole and leaves previousBottom as it was.
        if (line.forced) {
            result->Add(MakeDescription(line).Get());
            continue;
        }
        const int h = line.Height();
        const int tolerance = RoundTimes(h, 3, 8);
        std::int64_t letterWidth = 0, highWidth = 0, deviation = 0, misaligned = 0, aligned = 0;
        for (const CImageObject* object : line.objects) {
            const int state = states[object];
            const int width = object->Width();
            // m is the distance of the object's top from the ascender height predicted from the
            // line's body, so capitals over an x-height body do not count as uneven. For a line
            // from 76 to 100 that height is 61: a top at 61 gives m = 0 and is aligned, while a
            // top at 50 gives -11 and is misaligned.
            const int m = object->top - line.bottom + RoundTimes(h, 13, 8);
            if (state == 1) {
                letterWidth += width;
                deviation += std::int64_t(width) * std::min(std::abs(object->top - line.top), std::abs(m));
                if (std::abs(object->top - line.top) > tolerance &&
                    (3 * m < -tolerance || m > tolerance || width > 3 * object->Height())) {
                    misaligned += width;
                    continue;
                }
            } else if (state == 2) {
                highWidth += width;
            }
            aligned += width;
        }
        // Only a line with enough letters and few high marks is cut. With h = 24 and a letter
        // width of 600, the high marks must total under 100; then either a misaligned width above
        // a sixth of the aligned one (90 against 510) or a mean deviation above 4.5 rows, half the
        // tolerance of 9, is enough.
        const bool cut = letterWidth > 7LL * h && 6 * highWidth < letterWidth &&
                         (6 * misaligned > aligned || 2 * deviation > letterWidth * tolerance);
        if (cut) {
            previousBottom = SplitLine(line, previousBottom);
        } else {
            result->Add(MakeDescription(line).Get());
            previousBottom = line.bottom;
        }
    }
}

void CLineSplitter::FindCutIntervals(const CRecLineHypothesis& line, const OxObj::CArray<CImageObject*>& sorted,
                                     OxObj::CArray<OxObj::CRect>& intervals) {
    const int tolerance = RoundTimes(line.Height(), 3, 8);
    for (const CImageObject* object : sorted) {
        if (states[object] != 1) {
            continue;
        }
        const OxObj::CRect rect = object->ToRect();
        if (intervals.IsEmpty()) {
            intervals.Add(rect);
            continue;
        }
        OxObj::CRect& last = intervals.Last();
        // The interval's top is that of its highest letter so far. A letter that overlaps the
        // interval sideways joins whatever its height, as AreNeighboursCompatible accepts overlap
        // at once.
        if (std::abs(rect.top - last.top) < tolerance ||
            AreNeighboursCompatible(rect.Height(), last.Height(), last.right, rect.left)) {
            last = UniteRects(last, rect);
        } else {
            intervals.Add(rect);
        }
    }
    MergeCutIntervals(intervals);
    if (intervals.Size() <= 1) {
        return;
    }
    // Small objects never start an interval but widen each one they touch sideways, and this can
    // close gaps. The neighbours are therefore tested again below, from the right, so that a
    // deletion does not shift the indices still to be visited.
    for (const CImageObject* object : sorted) {
        const int state = states[object];
        if (state != 2 && state != 3) {
            continue;
        }
        for (OxObj::CRect& interval : intervals) {
            if (object->left <= interval.right && object->right >= interval.left) {
                interval = UniteRects(interval, object->ToRect());
            }
        }
    }
    for (int k = intervals.Size() - 1; k >= 1; k--) {
        if (AreNeighboursCompatible(intervals[k].Height(), intervals[k - 1].Height(), intervals[k - 1].right,
                                    intervals[k].left)) {
            intervals[k - 1] = UniteRects(intervals[k - 1], intervals[k]);
            intervals.DeleteAt(k);
        }
    }
}

void CLineSplitter::ExtractPieces(const OxObj::CArray<OxObj::CRect>& intervals, int lineBottom, int previousBottom,
                                  TPieces& pieces) {
    const int resolution = extractor.GetStore().GetImageView().GetResolution();
    const int extraction = extractor.GetExtractionResolution();
    // The check also guards the division below. On failure no pieces are added, and SplitLine
    // falls back to the whole line.
    if (extraction <= 0 || extraction > resolution) {
        OX_INTERNAL_ERROR_AT("LineSplitter", 178);
        return;
    }
    const int f = resolution / extraction;
    for (const OxObj::CRect& interval : intervals) {
        // The piece's band never reaches above the previous cut line.
        const OxObj::CRect band(f * interval.left, std::max(f * interval.top - 5, f * previousBottom),
                                f * interval.right, f * interval.bottom + 5);
        Rgn::CRegion pieceRegion(band);
        pieceRegion.Combine(region, Rgn::IntersectRuns);
        OxObj::CArray<int> noBoundaries;
        CRecLinesExtractor nested(extractor.GetStore(), nullptr, extractor.GetParams(), pieceRegion, noBoundaries);
        nested.Run();
        // An interval without a line yields no piece, so there can be fewer pieces than intervals.
        // Several lines are folded into one, so there are never more.
        if (nested.GetLineCount() == 0) {
            continue;
        }
        OxObj::CPtr<CTextLineImpl> piece = MakeDescription(nested.GetLine(0));
        for (int i = 1; i < nested.GetLineCount(); i++) {
            MergeFoundLine(*piece, *MakeDescription(nested.GetLine(i)), lineBottom);
        }
        // The limits come from the interval, not from the nested line, so that widths and gaps are
        // measured on the cut itself.
        piece->LeftLimit = interval.left;
        piece->RightLimit = interval.right;
        pieces.Add(piece.Get());
    }
}

// One round of merging: equal neighbours, then equal pieces around a narrow one, then a narrow
// first and last piece. SplitLine repeats it until it returns false; that ends because each true
// result means at least one piece fewer.
bool CLineSplitter::MergePieces(TPieces& pieces) {
    const int before = pieces.GetCount();
    for (int i = pieces.GetCount() - 1; i >= 1; i--) {
        CTextLineImpl& previous = *PieceAt(pieces, i - 1);
        const CTextLineImpl& current = *PieceAt(pieces, i);
        if (HaveSameBody(current, previous) || IsXHeightPieceOf(previous, current) ||
            IsXHeightPieceOf(current, previous)) {
            // The merge comes before the removal because current refers to the element that is
            // removed.
            MergeDescriptions(previous, current);
            pieces.RemoveAt(i);
        }
    }
    for (int j = pieces.GetCount() - 1; j >= 2 && j < pieces.GetCount(); j--) {
        CTextLineImpl& first = *PieceAt(pieces, j - 2);
        const CTextLineImpl& middle = *PieceAt(pieces, j - 1);
        const CTextLineImpl& last = *PieceAt(pieces, j);
        // The middle piece may be up to a sixth as wide as its two neighbours together, 50 for
        // widths of 120 and 180. It is dropped without adding its own body, since the merged
        // limits already span it.
        const int widthLimit = RoundTimes(WidthOf(last) + WidthOf(first), 1, 6);
        if ((HaveSameBody(last, first) || IsXHeightPieceOf(first, last) || IsXHeightPieceOf(last, first)) &&
            IsNarrowPiece(middle, widthLimit, std::min(first.GetHeight(), last.GetHeight()))) {
            MergeDescriptions(first, last);
            pieces.RemoveAt(j);
            pieces.RemoveAt(j - 1);
            j--;
        }
    }
    if (pieces.GetCount() >= 2) {
        const CTextLineImpl& second = *PieceAt(pieces, 1);
        if (IsNarrowPiece(*PieceAt(pieces, 0), RoundTimes(WidthOf(second), 1, 6), second.GetHeight())) {
            MergeDescriptions(*PieceAt(pieces, 1), *PieceAt(pieces, 0));
            pieces.RemoveAt(0);
        }
    }
    if (pieces.GetCount() >= 2) {
        const int n = pieces.GetCount();
        const CTextLineImpl& secondToLast = *PieceAt(pieces, n - 2);
        if (IsNarrowPiece(*PieceAt(pieces, n - 1), RoundTimes(WidthOf(secondToLast), 1, 6), secondToLast.GetHeight())) {
            MergeDescriptions(*PieceAt(pieces, n - 2), *PieceAt(pieces, n - 1));
            pieces.RemoveAt(n - 1);
        }
    }
    return pieces.GetCount() != before;
}

// Pieces may differ in their tops but not much in their bottoms. For two heights of 24, bottoms 8
// rows apart fail (32 > 24) unless the tops differ by more than 32; bottoms 6 apart pass. One
// failing pair rejects the whole split.
bool CLineSplitter::ArePiecesMisaligned(TPieces& pieces) {
    for (int i = 1; i < pieces.GetCount(); i++) {
        const CTextLineImpl& a = *PieceAt(pieces, i - 1);
        const CTextLineImpl& b = *PieceAt(pieces, i);
        const int bottoms = std::abs(a.Bottom - b.Bottom);
        if (4 * bottoms > std::min(a.GetHeight(), b.GetHeight()) && 4 * bottoms >= std::abs(a.Top - b.Top)) {
            return true;
        }
    }
    return false;
}

// Moves a limit of the piece an object belongs to, so that the later cut does not run through it.
// An object already covered, or one that reaches both neighbours, changes nothing; one beyond the
// outer ends needs nothing, because SplitLine opens those limits.
void CLineSplitter::AttachObjectToPieces(const CImageObject& object, TPieces& pieces) {
    for (int k = 1; k < pieces.GetCount(); k++) {
        CTextLineImpl& previous = *PieceAt(pieces, k - 1);
        CTextLineImpl& current = *PieceAt(pieces, k);
        if (previous.RightLimit >= object.right) {
            return;
        }
        if (previous.RightLimit >= object.left && object.right >= current.LeftLimit) {
            return;
        }
        if (previous.RightLimit >= object.left) {
            previous.RightLimit = object.right;
            continue;
        }
        if (current.LeftLimit >= object.left && object.right >= current.LeftLimit) {
            current.LeftLimit = object.left;
            continue;
        }
        if (object.left < previous.RightLimit || current.LeftLimit < object.right) {
            continue;
        }
        const bool g1 =
                AreNeighboursCompatible(object.Height(), previous.GetHeight(), previous.RightLimit, object.left);
        const bool g2 = AreNeighboursCompatible(current.GetHeight(), object.Height(), object.right, current.LeftLimit);
        // The object lies in the gap, and the cost is the sideways distance plus half the
        // difference of the tops. An object at 206 to 210 with top 104, between a piece ending at
        // 200 with top 100 and one starting at 214 with top 80, costs 2 + 6 = 8 against 12 + 4 =
        // 16. The cases below can overrule this result.
        const int toPrevious = std::abs(object.top - previous.Top) / 2 + (object.left - previous.RightLimit);
        const int toCurrent = std::abs(object.top - current.Top) / 2 + (current.LeftLimit - object.right);
        bool toPreviousPiece = toPrevious < toCurrent;
        if (previous.Top < current.Top && previous.Top >= object.top && !g2) {
            toPreviousPiece = true;
        } else if (current.Top < previous.Top && current.Top >= object.top) {
            toPreviousPiece = !g1 ? false : (!g2 ? true : toPreviousPiece);
        } else if (g1 != g2) {
            toPreviousPiece = g1;
        }
        if (toPreviousPiece) {
            previous.RightLimit = object.right;
        } else {
            current.LeftLimit = object.left;
        }
        return;
    }
}

int CLineSplitter::SplitLine(const CRecLineHypothesis& line, int previousBottom) {
    OxObj::CArray<CImageObject*> sorted;
    for (CImageObject* object : line.objects) {
        sorted.Add(object);
    }
    // FindCutIntervals compares each letter only with the last interval, so it needs the objects
    // from left to right.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
    OxObj::CArray<OxObj::CRect> intervals;
    FindCutIntervals(line, sorted, intervals);
    if (intervals.Size() <= 1) {
        result->Add(MakeDescription(line).Get());
        return line.bottom;
    }
    OxObj::CPtr<TPieces> pieces(new TPieces);
    ExtractPieces(intervals, line.bottom, previousBottom, *pieces);
    // The nested extractors rewrote the marks; the states are read afresh.
    ClassifyLineObjects();
    while (MergePieces(*pieces)) {
    }
    if (pieces->GetCount() < 2 || ArePiecesMisaligned(*pieces)) {
        result->Add(MakeDescription(line).Get());
        return line.bottom;
    }
    // High marks are placed before the other small and shared objects. The order matters, because
    // each attachment can move the limits the next object is measured against.
    for (const int wanted : {2, 3}) {
        for (const CImageObject* object : sorted) {
            const int state = states[object];
            if (state == wanted || (wanted == 3 && state == 4)) {
                AttachObjectToPieces(*object, *pieces);
            }
        }
    }
    int bottom = 0;
    for (int k = 0; k < pieces->GetCount(); k++) {
        CTextLineImpl& piece = *PieceAt(*pieces, k);
        piece.ModifyAttributes(0, 0x2);
        if (k == 0) {
            piece.LeftLimit = 0;
        } else {
            CTextLineImpl& previous = *PieceAt(*pieces, k - 1);
            const int right = previous.RightLimit;
            const int heights = previous.GetHeight() + piece.GetHeight();
            // The gap is divided in proportion to the heights: heights 20 and 40 around a gap from
            // 200 to 230 give 200 + 20 x 30 / 60 = 210. Both pieces get the same boundary, so
            // together with the open outer ends they cover the line's full width.
            const int cutAt = heights <= 0 ? right : right + previous.GetHeight() * (piece.LeftLimit - right) / heights;
            previous.RightLimit = cutAt;
            piece.LeftLimit = cutAt;
        }
        if (k + 1 == pieces->GetCount()) {
            piece.RightLimit = CTextLineImpl::NoRightLimit;
        }
        bottom = std::max(bottom, piece.Bottom);
    }
    for (int k = 0; k < pieces->GetCount(); k++) {
        result->Add(pieces->At(k));
    }
    // The lowest bottom of all pieces goes back to SplitLines as the upper bound for the bands of
    // the next line.
    return bottom;
}
