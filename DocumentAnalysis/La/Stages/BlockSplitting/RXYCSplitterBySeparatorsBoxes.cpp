/*
 * Turns the boxes that ruling lines enclose within one block into separate blocks. Split first has
 * BuildBoxes feed separators to a box builder, then passes the boxes to BuildBlocks, which clips
 * each one to the block, makes a split point for each of its four sides and appends points and
 * block to the result. The areas to cut out are collected alongside, and AddRemainder receives
 * them at the end, once the list is complete.
 */
#include "Stages/BlockSplitting/RXYCSplitterBySeparatorsBoxes.h"

#include "OxObj/Exception.h"
#include "Stages/BlockSplitting/CutoutExpander.h"
#include "Stages/BlockSplitting/RXYCTools.h"

namespace {

const char* const sourceName = "RXYCSplitterBySeparatorsBoxes";

// Both tolerances of the builder multiplied by two.
void DoubleTolerances(CSeparatorsBoxesBuilder& builder) {
    // Both values grow through their numerators, so 1/4 would become 2/4. The builder keeps the
    // new values, so a second call on it doubles again, to 4/4.
    const OxObj::rational join = builder.JoinDistance();
    const OxObj::rational second = builder.SecondRatio();
    builder.SetJoinDistance(OxObj::rational(join.numerator * 2, join.denominator));
    builder.SetSecondRatio(OxObj::rational(second.numerator * 2, second.denominator));
}

} // namespace

bool CRXYCSplitterBySeparatorsBoxes::Split(CRXYCSplitResult& result) {
    OxObj::CArray<CSeparatorsBoxesBuilder::CBox> boxes;
    BuildBoxes(boxes);
    if (boxes.IsEmpty()) {
        return false;
    }
    BuildBlocks(boxes, result);
    return true;
}

void CRXYCSplitterBySeparatorsBoxes::BuildBoxes(OxObj::CArray<CSeparatorsBoxesBuilder::CBox>& boxes) {
    boxes.Empty();
    CSeparatorsBoxesBuilder builder(block->GetRegion(), &block->HorizontalObjects(), objects->ExtractionResolution());
    if (gradientOnly) {
        builder.AddSeparators(objects->GradientSeparators());
    } else {
        builder.AddSeparators(objects->BlackSeparators());
        builder.AddSeparators(objects->DottedSeparators());
    }
    if (mode == 0) {
        builder.BuildBoxes(boxes);
        return;
    }
    // Any mode other than 0 comes here. The first attempt runs at twice the builder's own
    // tolerances and the second, made if no box turned up, at four times, because the same builder
    // carries the first doubling over.
    DoubleTolerances(builder);
    builder.BuildBoxes(boxes);
    if (boxes.IsEmpty()) {
        DoubleTolerances(builder);
        builder.BuildBoxes(boxes);
    }
}

OxObj::CPtr<CSplitPoint> CRXYCSplitterBySeparatorsBoxes::MakeSidePoint(const CSeparatorsBoxesBuilder::CBorder& side,
                                                                       bool horizontal) {
    OxObj::CArray<CSplitInterval> intervals;
    // One interval for each separator, so a side pieced together from several rules still yields a
    // single split point.
    for (const CImageObject* separator : side.separators) {
        intervals.Add(MakeSeparatorInterval(*separator));
    }
    OxObj::CPtr<CSplitPoint> point(new CSplitPoint(horizontal, intervals));
    point->Quality = CQuality::Maximum;
    return point;
}

void CRXYCSplitterBySeparatorsBoxes::BuildBlocks(const OxObj::CArray<CSeparatorsBoxesBuilder::CBox>& boxes,
                                                 CRXYCSplitResult& result) {
    if (boxes.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 110);
        return;
    }
    OxObj::CArray<CRectangularArea> cuts;
    for (const CSeparatorsBoxesBuilder::CBox& box : boxes) {
        const CRectangularArea r = CRectangularArea::IntersectionOf(box.rect, block->Rect());
        if (r.IsEmpty()) {
            OX_INTERNAL_ERROR_AT(sourceName, 136);
            continue;
        }
        // The new block keeps the clipped rectangle r; the expanded one serves the remainder
        // alone. An empty expansion drops the box here, before any split point or block of it has
        // entered the result.
        CRectangularArea cut = r;
        if (expandCutouts) {
            cut = CCutoutExpander(*block).ExpandCutoutRect(r);
            if (cut.IsEmpty()) {
                continue;
            }
        }
        const OxObj::CPtr<CSplitPoint> left = MakeSidePoint(box.left, false);
        const OxObj::CPtr<CSplitPoint> top = MakeSidePoint(box.top, true);
        const OxObj::CPtr<CSplitPoint> right = MakeSidePoint(box.right, false);
        const OxObj::CPtr<CSplitPoint> bottom = MakeSidePoint(box.bottom, true);
        result.SplitPoints.Add(left);
        result.SplitPoints.Add(top);
        result.SplitPoints.Add(right);
        result.SplitPoints.Add(bottom);
        CRXYCBlock* boxBlock = new CRXYCBlock(block->Page(), r);
        boxBlock->LeftSplitPoint = left.Get();
        boxBlock->TopSplitPoint = top.Get();
        boxBlock->RightSplitPoint = right.Get();
        boxBlock->BottomSplitPoint = bottom.Get();
        result.NewBlocks.Add(boxBlock);
        cuts.Add(cut);
    }
    AddRemainder(*block, cuts, result);
}
