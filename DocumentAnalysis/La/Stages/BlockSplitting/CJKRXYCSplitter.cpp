/*
 * Cuts the block tree of a CJK page until no step can divide a mixed block further, then settles
 * each leaf on one direction. A block goes through TrySplit, whose steps fill a CRXYCSplitResult;
 * ApplySplit turns that into children or undoes it, and the recursion goes on with the children.
 * Direction flags steer it all, so they are set on the root before the first step and on new
 * children as soon as a split is accepted. Vertical text is handled through the turned store,
 * which must hold the same page turned by a quarter.
 */
#include "Stages/BlockSplitting/CJKRXYCSplitter.h"

#include "OxObj/Exception.h"
#include "Stages/BlockSplitting/RXYCPage.h"
#include "Stages/BlockSplitting/RXYCSplitterByBlackSeparators.h"
#include "Stages/BlockSplitting/RXYCSplitterByInversion.h"
#include "Stages/BlockSplitting/RXYCSplitterByLines.h"
#include "Stages/BlockSplitting/RXYCSplitterByObjects.h"
#include "Stages/BlockSplitting/RXYCSplitterBySeparatorsBoxes.h"
#include "Stages/BlockSplitting/RXYCSplitterBySeparatorsFrames.h"
#include "Stages/BlockSplitting/RXYCSplitterByTables.h"
#include "Stages/BlockSplitting/RXYCTools.h"
#include "Stages/CJK/CJKTextDirectionDetector.h"
#include "Stages/Orientation/CJKTools.h"
#include "Core/Session/LAProgressMonitor.h"
#include "Core/Session/LASession.h"

namespace {

const char* const sourceName = "CJKRXYCSplitter";

// Strict comparisons: rectangles that merely share an edge, such as one ending at 10 and one
// starting at 10, do not overlap.
bool Overlaps(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

const std::uint32_t directionFlags = CRXYCBlock::HorizontalFlag | CRXYCBlock::VerticalFlag;

// Both bits must be set; testing for a nonzero result would also accept blocks of a single
// direction.
bool IsMixed(const CRXYCBlock& block) { return (block.Flags() & directionFlags) == directionFlags; }

// The horizontal share of a mixed block in which the single-gap split by objects
// is tried: from 204/1024 to 819/1024 of the quality range.
const int lowShare = 204;
const int highShare = 819;

// Maps a share in 1/1024 onto the quality range, rounding down. With a range 100 wide, 204 gives
// 20400 >> 10 = 19 and 819 gives 79 above the minimum.
CQuality ShareBound(int part) {
    const int low = CQuality::Minimum;
    const int high = CQuality::Maximum;
    return CQuality(low + (((high - low) * part) >> 10));
}

} // namespace

CRectangularArea ObjectRectsUnion(const OxObj::CArray<CImageObject*>& list) {
    CRectangularArea bounds;
    for (const CImageObject* object : list) {
        bounds.Union(bounds, object->Rect());
    }
    return bounds;
}

CCJKRXYCSplitter::CCJKRXYCSplitter(CExtractedImageObjects& objects, CImagesAndObjectsStore& turnedStore,
                                   CRXYCPage& page, const CImageObjectList& horizontalLines,
                                   const CImageObjectList& verticalLines,
                                   const OxObj::CArray<CRectangularArea>& tableRects)
    : objects(objects), turnedStore(turnedStore), page(page), horizontalLines(horizontalLines),
      verticalLines(verticalLines), tableRects(tableRects) {
    // The turned store's objects are extracted from the turned page image: they are
    // this page's objects when their page is this page's extraction page turned.
    if (turnedStore.ExtractedObjects.IsNull()) {
        OX_INTERNAL_ERROR_AT(sourceName, 202);
        return;
    }
    const CRectangularArea& own = objects.PageRect();
    const CRectangularArea& turned = turnedStore.ExtractedObjects->PageRect();
    // The same object set passes whatever its size. Otherwise width and height must be swapped: a
    // page of 2000 x 3000 needs a turned page of 3000 x 2000.
    if (turnedStore.ExtractedObjects->UniqueId() != objects.UniqueId() &&
        (own.Width() != turned.Height() || own.Height() != turned.Width())) {
        OX_INTERNAL_ERROR_AT(sourceName, 202);
    }
}

// Only the size of the turned page is kept and its origin is moved to 0,0. The same rectangle has
// to serve for turning a region there and its split points back.
OxObj::CRect CCJKRXYCSplitter::TurnedPageRect() const {
    const CRectangularArea& rect = turnedStore.GetExtractedObjects().PageRect();
    return OxObj::CRect(0, 0, rect.Width(), rect.Height());
}

void CCJKRXYCSplitter::Split() {
    CRXYCBlock* root = page.Root();
    if (root == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 215);
        return;
    }
    if (root->left >= root->right || root->top >= root->bottom) {
        return;
    }
    // TrySplit leaves a block alone unless both direction flags are set, so without this call an
    // unflagged root would get no further than the inversion step.
    DetermineDirection(*root);
    SplitLeaves(*root);
}

// Walks the tree as it stood before the split and starts cutting at its leaves. The children a
// leaf gains are handled by SplitRecursively, so they are not visited a second time here.
void CCJKRXYCSplitter::SplitLeaves(CRXYCBlock& block) {
    if (block.IsLeaf()) {
        SplitRecursively(block);
        return;
    }
    for (CRXYCBlock* child = block.First(); child != nullptr; child = child->Next()) {
        SplitLeaves(*child);
    }
}

void CCJKRXYCSplitter::SplitRecursively(CRXYCBlock& block) {
    // A refusal makes the block a final leaf, the only moment when a mixed direction may be forced
    // to one side; doing it earlier would stop the mixed-text steps from running.
    if (!TrySplit(block)) {
        FixLeafDirection(block);
        return;
    }
    for (CRXYCBlock* child = block.First(); child != nullptr; child = child->Next()) {
        SplitRecursively(*child);
    }
}

void CCJKRXYCSplitter::DetermineDirection(CRXYCBlock& block) {
    const CCJKTextDirectionDetector detector(*page.Store(), block.GetRegion(), horizontalLines, verticalLines,
                                             tableRects);
    // With false the detector may answer that both directions occur, which is what marks a block
    // for further cutting.
    switch (detector.GetDirection(false)) {
    case CJKTD_Horizontal:
        block.AddFlags(CRXYCBlock::HorizontalFlag);
        break;
    case CJKTD_Vertical:
        block.AddFlags(CRXYCBlock::VerticalFlag);
        break;
    case CJKTD_Both:
        block.AddFlags(directionFlags);
        break;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 133);
        return;
    }
    block.SetDirectionKnown(true);
}

void CCJKRXYCSplitter::FixLeafDirection(CRXYCBlock& block) {
    if (!IsMixed(block)) {
        return;
    }
    const CCJKTextDirectionDetector detector(*page.Store(), block.GetRegion(), horizontalLines, verticalLines,
                                             tableRects);
    // With true an answer of both is no longer acceptable. The losing flag is cleared rather than
    // the winner added, because a mixed block already carries the two.
    switch (detector.GetDirection(true)) {
    case CJKTD_Horizontal:
        block.ClearFlags(CRXYCBlock::VerticalFlag);
        break;
    case CJKTD_Vertical:
        block.ClearFlags(CRXYCBlock::HorizontalFlag);
        break;
    case CJKTD_Both:
        OX_INTERNAL_ERROR_AT(sourceName, 160);
        return;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 163);
        return;
    }
    block.SetDirectionKnown(true);
}

bool CCJKRXYCSplitter::TrySplit(CRXYCBlock& block) {
    CLASession* session = GetCurrentSession();
    if (session != nullptr && session->GetTopMonitor() != nullptr) {
        session->GetTopMonitor()->ReportCurrent();
    }
    if (block.HasFlag(CRXYCBlock::FinalFlag)) {
        return false;
    }
    // Inversion comes before the direction test, so blocks of one direction are also tried for it.
    if (TrySplitByInversion(block)) {
        return true;
    }
    if (!IsMixed(block)) {
        // Text of one direction is read by the page models as it is.
        return false;
    }
    // The order matters: the first step that succeeds ends the chain, and each child then starts
    // again from inversion. The boxes step runs early in mode 0, without and then with
    // gradientOnly, and in mode 1 only after the plain split by objects. The single-gap split and
    // the second frames mode are last resorts.
    if (TrySplitByRegionParts(block) || TrySplitByLines(block) || TrySplitByBlackSeparators(block) ||
        TrySplitBySeparatorsBoxes(block, 0, false) || TrySplitBySeparatorsBoxes(block, 0, true) ||
        TrySplitByAdditionalLines(block) || TrySplitByObjects(block, false) ||
        TrySplitBySeparatorsBoxes(block, 1, false) || TrySplitBySeparatorsFrames(block, false) ||
        TrySplitByTables(block) || TrySplitByObjects(block, true) || TrySplitBySeparatorsFrames(block, true)) {
        return true;
    }
    // Remembers that the whole chain failed, so another call for this block returns at once
    // instead of repeating the costly steps.
    block.AddFlags(CRXYCBlock::FinalFlag);
    return false;
}

bool CCJKRXYCSplitter::TrySplitByInversion(CRXYCBlock& block) {
    // A block marked by an earlier pass skips this step, which keeps the recursion from repeating
    // it on the same area. The boxes and frames steps use flags of their own in the same way.
    if (block.HasFlag(CRXYCBlock::SameRectByInversionFlag)) {
        return false;
    }
    CRXYCSplitterByInversion step(&objects, &block);
    CRXYCSplitResult result;
    if (!step.Split(result)) {
        return false;
    }
    // Marking has to precede ApplySplit, which shrinks the new blocks and takes them out of the
    // result.
    CRXYCSplitter::MarkSameRectBlocks(block, result, CRXYCBlock::SameRectByInversionFlag);
    return ApplySplit(block, result, false);
}

bool CCJKRXYCSplitter::TrySplitByRegionParts(CRXYCBlock& block) {
    CRXYCSplitterByRegionParts step(&block);
    CRXYCSplitResult result;
    // A step counts as successful only if ApplySplit also accepts its blocks; otherwise the block
    // is a leaf again and the next step gets its turn.
    return step.Split(result) && ApplySplit(block, result, false);
}

bool CCJKRXYCSplitter::TrySplitByLines(CRXYCBlock& block) {
    const CRXYCLinesSplitParams params{objects, block, horizontalLines, verticalLines, tableRects};
    CRXYCSplitterByLines step(params);
    CRXYCSplitResult result;
    return step.Split(result) && ApplySplit(block, result, false);
}

bool CCJKRXYCSplitter::TrySplitByAdditionalLines(CRXYCBlock& block) {
    const CRXYCLinesSplitParams params{objects, block, horizontalLines, verticalLines, tableRects};
    CAdditionalRXYCSplitterByLines step(params);
    CRXYCSplitResult result;
    return step.Split(result) && ApplySplit(block, result, false);
}

bool CCJKRXYCSplitter::TrySplitByBlackSeparators(CRXYCBlock& block) {
    CRXYCSplitterByBlackSeparators step(&objects, &block, false, false, OxObj::rational(2, 3));
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> points;
    // Choosing and cutting are separate calls here because the table rectangles are needed only
    // for the cut.
    if (!step.ChooseSplitPoints(points)) {
        return false;
    }
    CRXYCSplitResult result;
    return step.SplitBySplitPoints(points, tableRects, result) && ApplySplit(block, result, false);
}

bool CCJKRXYCSplitter::TrySplitBySeparatorsBoxes(CRXYCBlock& block, int mode, bool gradientOnly) {
    if (block.HasFlag(CRXYCBlock::SameRectByBoxesFlag)) {
        return false;
    }
    CRXYCSplitterBySeparatorsBoxes step(&objects, &block, mode, true, gradientOnly);
    CRXYCSplitResult result;
    if (!step.Split(result)) {
        return false;
    }
    CRXYCSplitter::MarkSameRectBlocks(block, result, CRXYCBlock::SameRectByBoxesFlag);
    return ApplySplit(block, result, false);
}

bool CCJKRXYCSplitter::TrySplitBySeparatorsFrames(CRXYCBlock& block, bool gradientMode) {
    if (block.HasFlag(CRXYCBlock::SameRectByFramesFlag)) {
        return false;
    }
    CRXYCSplitterBySeparatorsFrames step(&objects, &block, gradientMode, false);
    CRXYCSplitResult result;
    if (!step.Split(result)) {
        return false;
    }
    CRXYCSplitter::MarkSameRectBlocks(block, result, CRXYCBlock::SameRectByFramesFlag);
    return ApplySplit(block, result, false);
}

bool CCJKRXYCSplitter::TrySplitByTables(CRXYCBlock& block) {
    if (block.HasFlag(CRXYCBlock::FromTablesFlag)) {
        return false;
    }
    CRXYCSplitterByTables step(block, tableRects, horizontalLines, verticalLines);
    CRXYCSplitResult result;
    if (!step.Split(result)) {
        return false;
    }
    for (CRXYCBlock* created : result.NewBlocks) {
        // Keeps the children, should they still be mixed, from being cut by tables again. It is
        // done while the result still holds them.
        created->AddFlags(CRXYCBlock::FromTablesFlag);
    }
    // The only step allowed to leave a table divided between blocks, since its cuts come from the
    // tables themselves.
    return ApplySplit(block, result, true);
}

bool CCJKRXYCSplitter::TrySplitByObjects(CRXYCBlock& block, bool singleGap) {
    if (singleGap) {
        const CCJKTextDirectionDetector detector(*page.Store(), block.GetRegion(), horizontalLines, verticalLines,
                                                 tableRects);
        const CQuality share = detector.GetHorizontalShare();
        // The single-gap split is limited to blocks with a real mixture. A share outside the
        // bounds, or one that is not set, means one direction dominates or nothing could be
        // measured.
        if (!share.IsSet() || share < ShareBound(lowShare) || share > ShareBound(highShare)) {
            return false;
        }
    }
    const CQuality horizontal = RateObjectsSplit(block, true, singleGap);
    const CQuality vertical = RateObjectsSplit(block, false, singleGap);
    if (horizontal == CQuality::Minimum && vertical == CQuality::Minimum) {
        return false;
    }
    // The comparison is strict, so equal ratings choose the vertical cut.
    return SplitByObjectsInDirection(block, horizontal > vertical, singleGap);
}

bool CCJKRXYCSplitter::ChooseTurnedSplitPoints(CRXYCBlock& block, bool singleGap, bool noRowGaps,
                                               OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points) {
    const OxObj::CRect turnedPage = TurnedPageRect();
    Rgn::CRegion turned = block.GetRegion();
    RotateRegionQuarterTurn(turnedPage, turned);
    // Declared outside the inner scope because the temporary page is gone by the time the points
    // are turned back.
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> found;
    {
        CRXYCPage temporary(turned, &turnedStore, nullptr);
        CRXYCBlock& root = *temporary.Root();
        root.SetDirectionKnown(true);
        // On the turned page the vertical text runs in rows, so the root is declared horizontal
        // without asking the detector. The size statistics are computed from the turned objects
        // before the step is built on this root.
        root.AddFlags(CRXYCBlock::HorizontalFlag);
        CExtractedImageObjects& turnedObjects = turnedStore.GetExtractedObjects();
        root.CalculateSizeStatistics(turnedObjects, true);
        CRXYCSplitterByObjects step(&turnedObjects, &root, singleGap, noRowGaps, false, false);
        if (!step.ChooseSplitPoints(found) || found.IsEmpty()) {
            return false;
        }
    }
    RotateSplitPointsQuarterTurn(turnedPage, found, points);
    return !points.IsEmpty();
}

// A trial only: the tree is not touched. Both directions are rated against the same unturned
// block, so their results can be compared. Row gaps are left out here, while the real cut in
// SplitByObjectsInDirection chooses its points anew with them allowed.
CQuality CCJKRXYCSplitter::RateObjectsSplit(CRXYCBlock& block, bool horizontal, bool singleGap) {
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> points;
    if (horizontal) {
        CRXYCSplitterByObjects step(&objects, &block, singleGap, true, false, false);
        if (!step.ChooseSplitPoints(points) || points.IsEmpty()) {
            return CQuality::Minimum;
        }
    } else if (!ChooseTurnedSplitPoints(block, singleGap, true, points)) {
        return CQuality::Minimum;
    }
    return SplitSetQuality(block, points);
}

bool CCJKRXYCSplitter::SplitByObjectsInDirection(CRXYCBlock& block, bool horizontal, bool singleGap) {
    CRXYCSplitResult result;
    if (horizontal) {
        CRXYCSplitterByObjects step(&objects, &block, singleGap, false, false, false);
        return step.Split(result) && ApplySplit(block, result, false);
    }
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> points;
    if (!ChooseTurnedSplitPoints(block, singleGap, false, points)) {
        return false;
    }
    // The points are already back in page coordinates, so the blocks are built from the page's own
    // objects, not the turned ones.
    CRXYCSplitterByObjects step(&objects, &block, singleGap, false, false, false);
    return step.SplitBySplitPoints(points, result) && ApplySplit(block, result, false);
}

bool CCJKRXYCSplitter::CutsThroughTable(CRXYCBlock& child) const {
    for (const CRectangularArea& table : tableRects) {
        if (!Overlaps(table, child.Rect())) {
            continue;
        }
        const Rgn::CRegion& region = child.GetRegion();
        const OxObj::CRect rect = table.ToRect();
        // A table wholly inside or wholly outside the region is fine; only a partial overlap
        // counts. A table from 0 to 100 is cut by a region that ends at 50.
        if (region.IntersectsRect(rect) && !region.ContainsRect(rect)) {
            return true;
        }
    }
    return false;
}

bool CCJKRXYCSplitter::ApplySplit(CRXYCBlock& block, CRXYCSplitResult& result, bool tablesMayBeCut) {
    for (int i = 0; i < result.NewBlocks.Size(); i++) {
        CRXYCBlock* child = result.NewBlocks[i];
        // Ownership passes to the tree; clearing the slot keeps the result from holding a block
        // that the tree will delete.
        result.NewBlocks[i] = nullptr;
        block.AddLast(child);
        OxObj::CArray<CRectangularArea> cutouts(child->Cutouts());
        for (const CRectangularArea& cut : block.Cutouts()) {
            // The child keeps its own cutouts and takes over those of the parent that reach into
            // it, so areas excluded before stay excluded.
            if (Overlaps(child->Rect(), cut)) {
                cutouts.Add(cut);
            }
        }
        child->SetCutouts(cutouts);
        CRectangularArea content = ObjectRectsUnion(child->VerticalObjects());
        content.Union(content, ObjectRectsUnion(child->HorizontalObjects()));
        for (const CRectangularArea& table : tableRects) {
            // Tables count as content, so trimming to the objects does not shave off the empty
            // margins of a table lying fully in the child.
            if (child->Rect().ContainsWithTolerance(table, 0, 0)) {
                content.Union(content, table);
            }
        }
        const OxObj::CRect bounds = child->GetRegion().GetBoundingRect();
        const CRectangularArea regionRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
        // Trims the child to its content without leaving its region: a region from 0 to 100 with
        // content from 20 to 130 gives 20 to 100. Without content the rectangle is empty and the
        // child is dropped below.
        const CRectangularArea shrunk =
                content.IsEmpty() ? CRectangularArea() : CRectangularArea::IntersectionOf(regionRect, content);
        child->SetRect(shrunk);
        if (shrunk.IsEmpty() || child->GetRegion().IsEmpty() || child->IsInsideBoundingSplitPoint()) {
            delete child;
            continue;
        }
        if (!tablesMayBeCut && CutsThroughTable(*child)) {
            // The blocks not hung in yet go with the result.
            while (block.First() != nullptr) {
                // The loop relies on a deleted child unhooking itself from its parent. It also
                // removes the children accepted earlier, so the block is a leaf again.
                delete block.First();
            }
            return false;
        }
    }
    result.NewBlocks.Empty();
    if (block.IsLeaf()) {
        return false;
    }
    // A lone child of the same size means no progress; keeping it would send the same area through
    // the steps again.
    if (block.NumberOfChildren() == 1 && block.First()->Rect() == block.Rect()) {
        delete block.First();
        return false;
    }
    for (OxObj::CPtr<CSplitPoint>& point : result.SplitPoints) {
        // Points reach the page only now, so an undone split leaves no trace among the used ones.
        page.UsedSplitPoints().Add(point);
    }
    result.SplitPoints.Empty();
    for (CRXYCBlock* child = block.First(); child != nullptr; child = child->Next()) {
        // Done in a second pass, after the split is certain, so no statistics or direction
        // detection are spent on children that would be thrown away.
        child->CalculateSizeStatistics(objects, true);
        InitChild(*child);
    }
    return true;
}

void CCJKRXYCSplitter::InitChild(CRXYCBlock& child) {
    if (child.Parent() == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 905);
        return;
    }
    // Flags are inherited from the parent, hence the child must already hang in the tree. The
    // detector then judges the child's own, smaller region.
    CRXYCSplitter::InheritFlags(child);
    DetermineDirection(child);
}

CRXYCCoverage* GetCJKCoverage(CRXYCPage& page, CImagesAndObjectsStore& turnedStore,
                              const CImageObjectList& horizontalLines, const CImageObjectList& verticalLines,
                              const OxObj::CArray<CRectangularArea>&) {
    CExtractedImageObjects& objects = page.Store()->GetExtractedObjects();
    // Called before the splitter is built, because its constructor reads ExtractedObjects directly
    // and reports error 202 when it is null.
    turnedStore.GetExtractedObjects();
    // The table rectangles come from the page's extra rectangles, not from the last parameter.
    CCJKRXYCSplitter splitter(objects, turnedStore, page, horizontalLines, verticalLines, page.ExtraRectangles());
    splitter.Split();
    CRXYCCoverage* coverage = new CRXYCCoverage(&page);
    // The coverage is built from the tree, so the split has to be finished first.
    coverage->Build(page.Root(), CQuality(0));
    return coverage;
}
