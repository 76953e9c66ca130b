/*
 * Splits a block along the vertical rules that form frames in it. Split lets BuildFrames find
 * frames of one kind, passes them with that kind to BuildBlocks and deletes them afterwards. Kind
 * 1 cuts its boxes out of one remainder; kinds 2 to 4 sort the frames by left edge, describe each
 * frame by a left and a right boundary and hand the row of boundaries to BuildStrips. A strip is
 * taken at its widest extent and then loses notches where a rule steps sideways, so that strips
 * and boxes fit together. New blocks and split points gather in the result passed through the
 * calls.
 */
#include "Stages/BlockSplitting/RXYCSplitterBySeparatorsFrames.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Stages/BlockSplitting/CutoutExpander.h"
#include "Stages/BlockSplitting/RXYCTools.h"

namespace {

const char* const sourceName = "RXYCSplitterBySeparatorsFrames";

// Gradient separators shorter than this share of an inch make no frame.
constexpr int gradientLengthNumerator = 2;
constexpr int gradientLengthDenominator = 3;

constexpr int allFrameKinds = SimpleFramesMask | ExtendedFramesMask | ZigzagFramesMask | ShiftedFramesMask;

OxObj::CPtr<CSplitPoint> VerticalPoint(const std::vector<CImageObject*>& separators) {
    OxObj::CArray<CSplitInterval> intervals;
    for (const CImageObject* separator : separators) {
        intervals.Add(MakeSeparatorInterval(*separator));
    }
    OxObj::CPtr<CSplitPoint> point(new CSplitPoint(false, intervals));
    point->Quality = CQuality::Maximum;
    return point;
}

// The cast checks that a frame has the class its kind promises. A mismatch is reported under the
// number the caller gives and comes back as null, which the caller must test before using the
// frame.
template <class TFrame>
TFrame* FrameOfClass(CSeparatorsFrame* frame, int line) {
    TFrame* typed = dynamic_cast<TFrame*>(frame);
    if (typed == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, line);
    }
    return typed;
}

// BuildStrips pairs neighbours in the list, so the frames must run from left to right. Frames with
// equal left edges keep the order they came in.
void SortByLeft(std::vector<CSeparatorsFrame*>& frames) {
    std::stable_sort(frames.begin(), frames.end(),
                     [](const CSeparatorsFrame* a, const CSeparatorsFrame* b) { return a->left < b->left; });
}

} // namespace

// Integer division rounds the middle: a separator from 100 to 105 stands at 102.
int CRXYCSplitterBySeparatorsFrames::CBoundary::Position(const CSegment& segment) const {
    return (segment.separator->left + segment.separator->right) / 2;
}

// Starts from front(), so the boundary must have at least one segment. MakeBoundary adds one for
// this purpose even when every range comes out without height.
int CRXYCSplitterBySeparatorsFrames::CBoundary::SmallestPosition() const {
    int smallest = Position(segments.front());
    for (const CSegment& segment : segments) {
        smallest = std::min(smallest, Position(segment));
    }
    return smallest;
}

int CRXYCSplitterBySeparatorsFrames::CBoundary::LargestPosition() const {
    int largest = Position(segments.front());
    for (const CSegment& segment : segments) {
        largest = std::max(largest, Position(segment));
    }
    return largest;
}

bool CRXYCSplitterBySeparatorsFrames::Split(CRXYCSplitResult& result) {
    OxObj::CArray<CSeparatorsFrame*> frames;
    const int kind = BuildFrames(frames);
    if (kind != 0) {
        BuildBlocks(frames, kind, result);
    }
    // The frames belong to this call and are deleted once the blocks are built, so nothing placed
    // in the result may point to a frame.
    for (CSeparatorsFrame* frame : frames) {
        delete frame;
    }
    return kind != 0;
}

int CRXYCSplitterBySeparatorsFrames::BuildFrames(OxObj::CArray<CSeparatorsFrame*>& frames) {
    frames.Empty();
    const int resolution = objects->ExtractionResolution();
    CSeparatorsFramesBuilder builder(block->GetRegion(), &block->HorizontalObjects(), resolution,
                                     block->MedianObjectHeight());
    int mask = allFrameKinds;
    if (gradientMode) {
        // Multiplying before dividing matters, as 2 / 3 alone would be 0 in integers. At a
        // resolution of 300 the limit is 2 * 300 / 3 = 200, and a separator of exactly 200 still
        // counts.
        const int minimalLength = gradientLengthNumerator * resolution / gradientLengthDenominator;
        for (CImageObject* separator = objects->GradientSeparators().First(); separator != nullptr;
             separator = CImageObjectList::Next(separator)) {
            const int length = separator->IsVertical() ? separator->Rect().Height() : separator->Rect().Width();
            if (length >= minimalLength) {
                builder.AddSeparator(separator);
            }
        }
        // Gradient separators are asked for simple frames alone; the other three kinds are left to
        // the black, dotted and white ones.
        mask = SimpleFramesMask;
    } else {
        builder.AddSeparators(objects->BlackSeparators());
        builder.AddSeparators(objects->DottedSeparators());
        if (withWhiteSeparators) {
            builder.AddSeparators(objects->WhiteSeparators());
        }
    }
    return builder.BuildFrames(frames, mask);
}

void CRXYCSplitterBySeparatorsFrames::BuildBlocks(const OxObj::CArray<CSeparatorsFrame*>& frames, int kind,
                                                  CRXYCSplitResult& result) {
    if (frames.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 257);
        return;
    }
    // Still in the order given. Each of the three strip builders takes this vector by value and
    // sorts its own copy by left edge, while simple frames need no order because they share one
    // remainder.
    std::vector<CSeparatorsFrame*> sorted(frames.begin(), frames.end());
    switch (kind) {
    case 1:
        BuildSimpleFrameBlocks(frames, result);
        return;
    case 2:
        BuildExtendedFrameBlocks(sorted, result);
        break;
    case 3:
        BuildZigzagFrameBlocks(sorted, result);
        break;
    case 4:
        BuildShiftedFrameBlocks(sorted, result);
        break;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 308);
        return;
    }
    if (gradientMode) {
        for (CRXYCBlock* made : result.NewBlocks) {
            made->AddFlags(CRXYCBlock::FinalFlag);
        }
    }
    // Comes after the switch because it is given the finished set of strips and boxes. Kind 1 has
    // returned by now and ends with AddRemainder instead.
    DistributeObjects(*block, result);
}

void CRXYCSplitterBySeparatorsFrames::BuildSimpleFrameBlocks(const OxObj::CArray<CSeparatorsFrame*>& frames,
                                                             CRXYCSplitResult& result) {
    OxObj::CArray<CRectangularArea> cuts;
    for (CSeparatorsFrame* frame : frames) {
        const CSimpleSeparatorsFrame* simple = FrameOfClass<CSimpleSeparatorsFrame>(frame, 323);
        if (simple == nullptr) {
            continue;
        }
        // The frame's block is made from the frame's own rectangle, and the expanded one only
        // shapes the hole in the remainder. A cut is recorded only if MakeFrameBlock made a block,
        // so an area without a block of its own is not taken out of the remainder.
        CRectangularArea cut = *simple;
        if (gradientMode) {
            cut = CCutoutExpander(*block).ExpandCutoutRect(cut);
            if (cut.IsEmpty()) {
                continue;
            }
        }
        if (MakeFrameBlock(*simple, simple->leftSeparator, simple->rightSeparator, result)) {
            cuts.Add(cut);
        }
    }
    // Flags the blocks before AddRemainder runs, so the remainder is not marked final along with
    // the frame blocks.
    if (gradientMode) {
        for (CRXYCBlock* made : result.NewBlocks) {
            made->AddFlags(CRXYCBlock::FinalFlag);
        }
    }
    AddRemainder(*block, cuts, result);
}

void CRXYCSplitterBySeparatorsFrames::BuildExtendedFrameBlocks(std::vector<CSeparatorsFrame*> frames,
                                                               CRXYCSplitResult& result) {
    SortByLeft(frames);
    std::vector<CBoundary> boundaries;
    for (CSeparatorsFrame* frame : frames) {
        const CExtendedSeparatorsFrame* extended = FrameOfClass<CExtendedSeparatorsFrame>(frame, 369);
        if (extended == nullptr) {
            return;
        }
        const CRectangularArea box(extended->left, extended->commonTop, extended->right, extended->commonBottom);
        MakeFrameBlock(box, extended->leftSeparator, extended->rightSeparator, result);
        // Both sides share the rules above and below and differ between the two levels. With the
        // upper and lower rules at 100 and the sides at 80 and 120, the left boundary stands at
        // 100, 80, 100 and the right one at 100, 120, 100; the box fills the gap between them.
        const std::vector<int> levels{extended->commonTop, extended->commonBottom};
        boundaries.push_back(MakeBoundary({extended->upper, extended->leftSeparator, extended->lower}, levels, result));
        boundaries.push_back(
                MakeBoundary({extended->upper, extended->rightSeparator, extended->lower}, levels, result));
    }
    BuildStrips(boundaries, result);
}

void CRXYCSplitterBySeparatorsFrames::BuildZigzagFrameBlocks(std::vector<CSeparatorsFrame*> frames,
                                                             CRXYCSplitResult& result) {
    SortByLeft(frames);
    std::vector<CBoundary> boundaries;
    for (CSeparatorsFrame* frame : frames) {
        const CZigzagSeparatorsFrame* zigzag = FrameOfClass<CZigzagSeparatorsFrame>(frame, 420);
        if (zigzag == nullptr) {
            return;
        }
        // One rule: a left and a right boundary that are the same.
        const CBoundary rule = MakeBoundary({zigzag->upper, zigzag->bridge, zigzag->lower},
                                            {zigzag->bridgeTop, zigzag->bridgeBottom}, result);
        // Pushing the boundary twice keeps the pairing that BuildStrips relies on. No box lies
        // between the two, so the strips on either side meet at the same rule and share its one
        // split point.
        boundaries.push_back(rule);
        boundaries.push_back(rule);
    }
    BuildStrips(boundaries, result);
}

void CRXYCSplitterBySeparatorsFrames::BuildShiftedFrameBlocks(std::vector<CSeparatorsFrame*> frames,
                                                              CRXYCSplitResult& result) {
    SortByLeft(frames);
    std::vector<CBoundary> boundaries;
    for (CSeparatorsFrame* frame : frames) {
        const CShiftedSeparatorsFrame* shifted = FrameOfClass<CShiftedSeparatorsFrame>(frame, 461);
        if (shifted == nullptr) {
            return;
        }
        const CRectangularArea box(shifted->left, shifted->commonTop, shifted->right, shifted->commonBottom);
        MakeFrameBlock(box, shifted->leftSeparator, shifted->rightSeparator, result);
        // The rule above runs down to where its partner takes over: on the side of the
        // rule above that is the box's bottom, on the other side its top.
        int leftLevel = 0, rightLevel = 0;
        // Say the left rule at 100 comes from above, the right one at 200 goes on below, and they
        // overlap from 300 to 400. The left boundary then stands at 100 down to 400 and at 200
        // below it, the right boundary at 100 down to 300 and at 200 below it. They differ from
        // 300 to 400, which is where the box lies.
        if (shifted->freeAbove == shifted->leftSeparator && shifted->freeBelow == shifted->rightSeparator) {
            leftLevel = shifted->commonBottom;
            rightLevel = shifted->commonTop;
        } else if (shifted->freeAbove == shifted->rightSeparator && shifted->freeBelow == shifted->leftSeparator) {
            leftLevel = shifted->commonTop;
            rightLevel = shifted->commonBottom;
        } else {
            OX_INTERNAL_ERROR_AT(sourceName, shifted->freeAbove == shifted->leftSeparator ? 101 : 110);
            return;
        }
        boundaries.push_back(MakeBoundary({shifted->freeAbove, shifted->freeBelow}, {leftLevel}, result));
        boundaries.push_back(MakeBoundary({shifted->freeAbove, shifted->freeBelow}, {rightLevel}, result));
    }
    BuildStrips(boundaries, result);
}

void CRXYCSplitterBySeparatorsFrames::BuildStrips(const std::vector<CBoundary>& boundaries,
                                                  CRXYCSplitResult& result) const {
    // The boundaries come in pairs: the left and the right side of each frame.
    if (boundaries.empty()) {
        return;
    }
    MakeLeftStrip(boundaries.front(), result);
    // Steps over the inside of each frame and joins the right side of one to the left side of the
    // next. With two frames, boundaries 0 to 3, the single middle strip lies between 1 and 2; with
    // one frame there is none.
    for (std::size_t i = 1; i + 1 < boundaries.size(); i += 2) {
        MakeMiddleStrip(boundaries[i], boundaries[i + 1], result);
    }
    MakeRightStrip(boundaries.back(), result);
}

CRXYCSplitterBySeparatorsFrames::CBoundary
CRXYCSplitterBySeparatorsFrames::MakeBoundary(const std::vector<CImageObject*>& separators,
                                              const std::vector<int>& levels, CRXYCSplitResult& result) const {
    CBoundary boundary;
    if (separators.size() != levels.size() + 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 123);
        return boundary;
    }
    // Each segment starts where the last kept one ended, so the segments cover the block without
    // gaps. In a block from 0 to 1000, levels 300 and 600 give 0 to 300, 300 to 600 and 600 to
    // 1000; levels -50 and 600 drop the first segment and let the second run from 0 to 600.
    int top = block->top;
    for (std::size_t i = 0; i < separators.size(); i++) {
        if (separators[i] == nullptr) {
            OX_INTERNAL_ERROR_AT(sourceName, 124);
            return boundary;
        }
        const int level = i < levels.size() ? levels[i] : block->bottom;
        // Compares the levels as given, before clamping, so two rising levels that both lie above
        // the block pass and merely lose their segments.
        if (i > 0 && i < levels.size() && level <= levels[i - 1]) {
            OX_INTERNAL_ERROR_AT(sourceName, 123);
            return boundary;
        }
        // A rule that reaches beyond the block gives up the part outside it.
        const int bottom = std::clamp(level, static_cast<int>(block->top), static_cast<int>(block->bottom));
        if (bottom > top) {
            boundary.segments.push_back({top, bottom, separators[i]});
            top = bottom;
        }
    }
    if (boundary.segments.empty()) {
        // A block without height: the rule's first separator stands for the whole of it.
        boundary.segments.push_back({block->top, block->bottom, separators.front()});
    }
    // The split point takes in all the separators, including those whose segment was dropped for
    // lack of height.
    boundary.point = VerticalPoint(separators);
    result.SplitPoints.Add(boundary.point);
    return boundary;
}

// Sets split points at the left and right alone, since the frame has vertical rules but none
// across its top or bottom. Callers that build strips can ignore the return value, because their
// notches come from the boundaries and not from this box.
bool CRXYCSplitterBySeparatorsFrames::MakeFrameBlock(const CRectangularArea& rect, CImageObject* left,
                                                     CImageObject* right, CRXYCSplitResult& result) const {
    const CRectangularArea r = CRectangularArea::IntersectionOf(rect, block->Rect());
    if (r.IsEmpty()) {
        return false;
    }
    const OxObj::CPtr<CSplitPoint> leftPoint = VerticalPoint({left});
    const OxObj::CPtr<CSplitPoint> rightPoint = VerticalPoint({right});
    result.SplitPoints.Add(leftPoint);
    result.SplitPoints.Add(rightPoint);
    CRXYCBlock* frameBlock = new CRXYCBlock(block->Page(), r);
    frameBlock->LeftSplitPoint = leftPoint.Get();
    frameBlock->RightSplitPoint = rightPoint.Get();
    result.NewBlocks.Add(frameBlock);
    return true;
}

namespace {

// The notches a boundary leaves in the strip on its left: where the rule steps left
// of its rightmost position, the strip loses the part between.
void AddLeftStripNotches(const CRXYCSplitterBySeparatorsFrames::CBoundary& boundary,
                         OxObj::CArray<CRectangularArea>& cutouts) {
    // For positions 100, 80, 100 the strip reaches to 100 and loses 80 to 100 over the height of
    // the middle segment. A straight boundary leaves no notch.
    const int largest = boundary.LargestPosition();
    for (const auto& segment : boundary.segments) {
        const int position = boundary.Position(segment);
        if (position < largest) {
            cutouts.Add(CRectangularArea(position, segment.top, largest, segment.bottom));
        }
    }
}

// The same for the strip on a boundary's right.
void AddRightStripNotches(const CRXYCSplitterBySeparatorsFrames::CBoundary& boundary,
                          OxObj::CArray<CRectangularArea>& cutouts) {
    // For positions 100, 120, 100 the strip begins at 100 and loses 100 to 120 beside the middle
    // segment.
    const int smallest = boundary.SmallestPosition();
    for (const auto& segment : boundary.segments) {
        const int position = boundary.Position(segment);
        if (position > smallest) {
            cutouts.Add(CRectangularArea(smallest, segment.top, position, segment.bottom));
        }
    }
}

} // namespace

// The outer side of this strip is the block's own left edge, so it inherits the block's left split
// point; the right side gets the boundary's.
void CRXYCSplitterBySeparatorsFrames::MakeLeftStrip(const CBoundary& right, CRXYCSplitResult& result) const {
    const int stripRight = std::min<int>(right.LargestPosition(), block->right);
    OxObj::CArray<CRectangularArea> cutouts;
    AddLeftStripNotches(right, cutouts);
    AddStrip(CRectangularArea(block->left, block->top, stripRight, block->bottom), cutouts, block->LeftSplitPoint,
             right.point.Get(), result);
}

void CRXYCSplitterBySeparatorsFrames::MakeMiddleStrip(const CBoundary& left, const CBoundary& right,
                                                      CRXYCSplitResult& result) const {
    // Takes the widest extent, from the leftmost position of the left boundary to the rightmost of
    // the right one, limited to the block. The notches of both boundaries then give back what lies
    // beyond the rules.
    const int stripLeft = std::max<int>(left.SmallestPosition(), block->left);
    const int stripRight = std::min<int>(right.LargestPosition(), block->right);
    OxObj::CArray<CRectangularArea> cutouts;
    AddRightStripNotches(left, cutouts);
    AddLeftStripNotches(right, cutouts);
    AddStrip(CRectangularArea(stripLeft, block->top, stripRight, block->bottom), cutouts, left.point.Get(),
             right.point.Get(), result);
}

void CRXYCSplitterBySeparatorsFrames::MakeRightStrip(const CBoundary& left, CRXYCSplitResult& result) const {
    const int stripLeft = std::max<int>(left.SmallestPosition(), block->left);
    OxObj::CArray<CRectangularArea> cutouts;
    AddRightStripNotches(left, cutouts);
    AddStrip(CRectangularArea(stripLeft, block->top, block->right, block->bottom), cutouts, left.point.Get(),
             block->RightSplitPoint, result);
}

void CRXYCSplitterBySeparatorsFrames::AddStrip(const CRectangularArea& rect,
                                               const OxObj::CArray<CRectangularArea>& cutouts, CSplitPoint* left,
                                               CSplitPoint* right, CRXYCSplitResult& result) const {
    // A boundary at or beyond the block's edge, or two neighbours without room between them,
    // leaves no width here, and then no strip is made.
    if (rect.IsEmpty()) {
        return;
    }
    CRXYCBlock* strip = new CRXYCBlock(block->Page(), rect);
    strip->LeftSplitPoint = left;
    // A strip spans the full height of the block, so it shares the block's split points above and
    // below.
    strip->TopSplitPoint = block->TopSplitPoint;
    strip->RightSplitPoint = right;
    strip->BottomSplitPoint = block->BottomSplitPoint;
    strip->SetCutouts(cutouts);
    result.NewBlocks.Add(strip);
}
