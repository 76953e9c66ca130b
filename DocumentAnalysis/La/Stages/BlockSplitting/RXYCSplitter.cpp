/*
 * Splits the blocks of a page recursively by trying a fixed series of split steps on each leaf. A
 * step fills a result with new blocks and split points, and ApplySplit turns them into children,
 * trims them and drops the useless ones. When a split holds, its children go through the whole
 * series again; when no step succeeds, the block is marked final. Flags for blocks that kept their
 * parent's rectangle stop a step from repeating itself without end.
 */
#include "Stages/BlockSplitting/RXYCSplitter.h"

#include "OxObj/Exception.h"
#include "Stages/BlockSplitting/RXYCPage.h"
#include "Stages/BlockSplitting/RXYCSplitterByBlackSeparators.h"
#include "Stages/BlockSplitting/RXYCSplitterByInversion.h"
#include "Stages/BlockSplitting/RXYCSplitterByObjects.h"
#include "Stages/BlockSplitting/RXYCSplitterBySeparatorsBoxes.h"
#include "Stages/BlockSplitting/RXYCSplitterBySeparatorsFrames.h"
#include "Stages/BlockSplitting/RXYCSplitterByWhiteSeparators.h"
#include "Core/Session/LAProgressMonitor.h"
#include "Core/Session/LASession.h"

namespace {

const char* const sourceName = "RXYCSplitter";

// Shared edges do not count, so a parent's cut-out that only borders a child is not handed down to
// it.
bool Overlaps(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// Frees the blocks that were never applied, for example when a step gives up. ApplySplit sets each
// entry to null as it takes the block over, and deleting null does nothing.
CRXYCSplitResult::~CRXYCSplitResult() {
    for (CRXYCBlock* block : NewBlocks) {
        delete block;
    }
}

void CRXYCSplitter::SplitPage() {
    CRXYCBlock* root = page->Root();
    if (root == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 125);
        return;
    }
    // An empty root rectangle leaves the tree as a single leaf.
    if (root->left < root->right && root->top < root->bottom) {
        SplitLeaves(*root);
    }
}

// Walks down to the existing leaves first, so a tree that is already partly split is continued and
// its inner blocks are not split again.
void CRXYCSplitter::SplitLeaves(CRXYCBlock& block) {
    if (block.IsLeaf()) {
        SplitRecursively(block);
        return;
    }
    for (CRXYCBlock* child = block.First(); child != nullptr; child = child->Next()) {
        SplitLeaves(*child);
    }
}

void CRXYCSplitter::SplitRecursively(CRXYCBlock& block) {
    if (!TrySplit(block)) {
        return;
    }
    // Splitting a child adds blocks below that child only, so the walk over its siblings stays
    // valid.
    for (CRXYCBlock* child = block.First(); child != nullptr; child = child->Next()) {
        SplitRecursively(*child);
    }
}

bool CRXYCSplitter::TrySplit(CRXYCBlock& block) {
    CLASession* session = GetCurrentSession();
    if (session != nullptr && session->GetTopMonitor() != nullptr) {
        session->GetTopMonitor()->ReportCurrent();
    }
    if (block.HasFlag(CRXYCBlock::FinalFlag)) {
        return false;
    }
    // The first step whose split holds ends the chain, so the order sets the priority. A step
    // whose result ApplySplit rejects leaves the block a leaf, and the next one can try. The boxes
    // step runs twice, with mode 1 only after the white-separator and object steps have failed.
    if (TrySplitByInversion(block) || TrySplitByRegionParts(block) || TrySplitByBlackSeparators(block) ||
        TrySplitBySeparatorsBoxes(block, 0) || TrySplitByWhiteSeparators(block) || TrySplitByObjects(block) ||
        TrySplitBySeparatorsBoxes(block, 1) || TrySplitBySeparatorsFrames(block)) {
        return true;
    }
    block.AddFlags(CRXYCBlock::FinalFlag);
    return false;
}

// Compares the rectangles as the step made them, so it must run before ApplySplit shrinks them.
void CRXYCSplitter::MarkSameRectBlocks(const CRXYCBlock& parent, CRXYCSplitResult& result, std::uint32_t flag) {
    for (CRXYCBlock* block : result.NewBlocks) {
        if (block->Rect() == parent.Rect()) {
            block->AddFlags(flag);
        } else {
            block->ClearFlags(flag);
        }
    }
}

bool CRXYCSplitter::TrySplitByInversion(CRXYCBlock& block) {
    if (block.HasFlag(CRXYCBlock::SameRectByInversionFlag)) {
        return false;
    }
    CRXYCSplitterByInversion step(objects, &block);
    CRXYCSplitResult result;
    if (!step.Split(result)) {
        return false;
    }
    MarkSameRectBlocks(block, result, CRXYCBlock::SameRectByInversionFlag);
    return ApplySplit(block, result);
}

bool CRXYCSplitter::TrySplitByRegionParts(CRXYCBlock& block) {
    CRXYCSplitterByRegionParts step(&block);
    CRXYCSplitResult result;
    return step.Split(result) && ApplySplit(block, result);
}

bool CRXYCSplitter::TrySplitByBlackSeparators(CRXYCBlock& block) {
    CRXYCSplitterByBlackSeparators step(objects, &block, false, false, OxObj::rational(1, 4));
    CRXYCSplitResult result;
    return step.Split(result) && ApplySplit(block, result);
}

// One flag covers both modes: a block marked by a split in mode 0 is not tried in mode 1 either.
bool CRXYCSplitter::TrySplitBySeparatorsBoxes(CRXYCBlock& block, int mode) {
    if (block.HasFlag(CRXYCBlock::SameRectByBoxesFlag)) {
        return false;
    }
    CRXYCSplitterBySeparatorsBoxes step(objects, &block, mode, false, false);
    CRXYCSplitResult result;
    if (!step.Split(result)) {
        return false;
    }
    MarkSameRectBlocks(block, result, CRXYCBlock::SameRectByBoxesFlag);
    return ApplySplit(block, result);
}

bool CRXYCSplitter::TrySplitBySeparatorsFrames(CRXYCBlock& block) {
    if (block.HasFlag(CRXYCBlock::SameRectByFramesFlag)) {
        return false;
    }
    CRXYCSplitterBySeparatorsFrames step(objects, &block, false, true);
    CRXYCSplitResult result;
    if (!step.Split(result)) {
        return false;
    }
    MarkSameRectBlocks(block, result, CRXYCBlock::SameRectByFramesFlag);
    return ApplySplit(block, result);
}

bool CRXYCSplitter::TrySplitByWhiteSeparators(CRXYCBlock& block) {
    CRXYCSplitterByWhiteSeparators step(objects, &block);
    CRXYCSplitResult result;
    return step.Split(result) && ApplySplit(block, result);
}

bool CRXYCSplitter::TrySplitByObjects(CRXYCBlock& block) {
    CRXYCSplitterByObjects step(objects, &block, false, false, false, false);
    CRXYCSplitResult result;
    return step.Split(result) && ApplySplit(block, result);
}

// Returns true only if the parent really has a useful new division; otherwise the parent is a leaf
// again. Ownership of the blocks passes to the tree one by one, while the split points move to the
// page only on success.
bool CRXYCSplitter::ApplySplit(CRXYCBlock& parent, CRXYCSplitResult& result) {
    for (int i = 0; i < result.NewBlocks.Size(); i++) {
        CRXYCBlock* child = result.NewBlocks[i];
        // Cleared before the tree takes the child, so that the result's destructor cannot delete
        // it a second time.
        result.NewBlocks[i] = nullptr;
        parent.AddLast(child);
        // A hole in the parent is also a hole in the child, so the overlapping ones join those the
        // step gave the child.
        OxObj::CArray<CRectangularArea> cutouts(child->Cutouts());
        for (const CRectangularArea& cut : parent.Cutouts()) {
            if (Overlaps(child->Rect(), cut)) {
                cutouts.Add(cut);
            }
        }
        child->SetCutouts(cutouts);
        CRectangularArea objectsUnion;
        for (const CImageObject* object : child->HorizontalObjects()) {
            objectsUnion.Union(objectsUnion, object->Rect());
        }
        // Cut-outs can shorten the child: a child 0..100 with its strip 0..20 cut out over the
        // full height has region bounds 20..100. With objects at 30..120 the new rectangle becomes
        // 30..100.
        const OxObj::CRect bounds = child->GetRegion().GetBoundingRect();
        const CRectangularArea regionRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
        const CRectangularArea shrunk = objectsUnion.IsEmpty()
                                                ? CRectangularArea()
                                                : CRectangularArea::IntersectionOf(regionRect, objectsUnion);
        child->SetRect(shrunk);
        // Tested after the shrinking, because only the trimmed rectangle shows whether anything is
        // left, or whether the child is just the gap of a split point. GetRegion notices a changed
        // rectangle and rebuilds.
        if (shrunk.IsEmpty() || child->GetRegion().IsEmpty() || child->IsInsideBoundingSplitPoint()) {
            delete child;
        }
    }
    result.NewBlocks.Empty();
    if (parent.IsLeaf()) {
        return false;
    }
    // A single child with the same rectangle is no progress and would be split the same way again.
    // Deleting it makes the parent a leaf for the next step.
    if (parent.NumberOfChildren() == 1 && parent.First()->Rect() == parent.Rect()) {
        delete parent.First();
        return false;
    }
    // The blocks hold plain pointers to their split points, so the page must keep these alive
    // after the result is gone.
    for (OxObj::CPtr<CSplitPoint>& point : result.SplitPoints) {
        if (parent.Page() != nullptr) {
            parent.Page()->UsedSplitPoints().Add(point);
        }
    }
    result.SplitPoints.Empty();
    for (CRXYCBlock* child = parent.First(); child != nullptr; child = child->Next()) {
        if (objects != nullptr) {
            child->CalculateSizeStatistics(*objects, false);
        }
        InheritFlags(*child);
    }
    return true;
}

// The child must already be linked to its parent. Inversion always passes down, but the final and
// direction flags do not, so each child is tried afresh.
void CRXYCSplitter::InheritFlags(CRXYCBlock& child) {
    const CRXYCBlock* parent = child.Parent();
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 416);
        return;
    }
    child.AddFlags(parent->Flags() & CRXYCBlock::InvertedFlag);
    // With an unchanged rectangle the marks of earlier steps still apply. If inversion and then
    // boxes both reproduce the rectangle, the grandchild carries both marks, so the two steps
    // cannot alternate forever. A smaller child starts without its parent's marks.
    if (child.Rect() == parent->Rect()) {
        child.AddFlags(parent->Flags() & (CRXYCBlock::SameRectByInversionFlag | CRXYCBlock::SameRectByBoxesFlag |
                                          CRXYCBlock::SameRectByFramesFlag));
    }
}
