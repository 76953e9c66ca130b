/*
 * Goes once through the object list and replaces a text block by the objects of its upper and
 * lower lines when another sizeable text object lies over it and the cut saves enough area. Run
 * sorts a block's parts, FindSplitLine tries the top of each part as the cut and picks the
 * cheapest, and Split moves the parts out and deletes the block. The sort must come first, because
 * Split keeps the order of the parts and InsertGroup builds the new blocks in that order.
 */
#include "Legacy/La7Cuts/ParagraphSplitter.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/ImagePar.h"

namespace LA7 {

namespace {

// The other objects that may overlap a block: text lines and words, or text blocks.
constexpr std::uint32_t OverlappingTextMask = 0x2400;
constexpr std::uint32_t InvertedBit = 0x800000;

const COldImageObject& Old(const CImageObject* object) { return *static_cast<const COldImageObject*>(object); }

std::int64_t AreaOf(const CRectangularArea& rect) { return static_cast<std::int64_t>(rect.Area()); }

// Makes one object of a group of lines: a text block of its lines, or the lines
// themselves as separate objects when the first two differ in being light on dark
// (a block may not mix the two). The objects go before the position in its list.
void InsertGroup(std::vector<COldImageObject*>& group, CImageObjectList& list, CImageObject* position) {
    if (group.empty()) {
        return;
    }
    // The size is tested first, so that group[1] is read just when it exists. A group of one line
    // goes into the list as the line itself, with no block around it.
    if (group.size() < 2 || group[0]->ClassBits().HasAll(InvertedBit) != group[1]->ClassBits().HasAll(InvertedBit)) {
        for (COldImageObject* line : group) {
            list.InsertBefore(position, line);
        }
        return;
    }
    CImageParagraph* block = new CImageParagraph(group[0], group[1]);
    for (std::size_t i = 2; i < group.size(); i++) {
        block->AppendLineBelow(group[i]);
    }
    list.InsertBefore(position, block);
}

} // namespace

CParagraphSplitterParameters::CParagraphSplitterParameters()
    : minimumHeight(ScaleByResolution(1, 1)), minimumWidth(ScaleByResolution(1, 1)),
      minimumOverlap(static_cast<std::int64_t>(ScaleByResolution(1, 1)) * ScaleByResolution(1, 1)),
      minimumMisalignment(ScaleByResolution(2, 3)) {}

// Both arguments are kept by reference, so the parameters and the list must outlive the splitter.
CParagraphSplitter::CParagraphSplitter(const CParagraphSplitterParameters& parameters, CImageObjectList& list)
    : params(parameters), objects(list) {}

void CParagraphSplitter::Run() {
    CImageObject* next = nullptr;
    for (CImageObject* o = objects.First(); o != nullptr; o = next) {
        // The successor is taken before Split deletes the block. The new objects go in front of
        // the old block, so this loop doesn't visit them, but the overlap tests of later blocks
        // see them.
        next = CImageObjectList::Next(o);
        COldImageObject* block = static_cast<COldImageObject*>(o);
        if (!block->ClassBits().HasAll(TextBlockBit)) {
            continue;
        }
        SortObjectsByTopLeft(block->Parts());
        const int y = FindSplitLine(*block);
        if (y != 0) {
            Split(block, y);
        }
    }
}

bool CParagraphSplitter::IsOverlapped(const COldImageObject& block) const {
    for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        const COldImageObject& other = Old(o);
        if (&other == &block ||
            !(other.ClassBits().HasAny(OverlappingTextMask) || other.ClassBits().HasAll(TextBlockBit))) {
            continue;
        }
        if (!other.Intersects(block.Rect()) || other.Height() < params.minimumHeight ||
            other.Width() < params.minimumWidth) {
            continue;
        }
        if (IntersectionAreaWithRect(other, block.Rect()) > params.minimumOverlap) {
            return true;
        }
    }
    return false;
}

int CParagraphSplitter::FindSplitLine(const COldImageObject& block) const {
    if (!IsOverlapped(block)) {
        return 0;
    }
    // The height is scaled first, in whole pixels: a block 101 high and 300 wide gives 101 * 4 / 5
    // = 80 and a limit of 24000.
    const std::int64_t limit =
            static_cast<std::int64_t>(block.Height() * params.areaRatioNumerator / params.areaRatioDenominator) *
            block.Width();
    bool found = false;
    std::int64_t bestCost = 0;
    int bestY = 0;
    const CImageObjectList& parts = block.Parts();
    for (const CImageObject* q = parts.First(); q != nullptr; q = CImageObjectList::Next(q)) {
        CRectangularArea upper;
        CRectangularArea lower;
        // The two groups a split at q's top makes: q opens the lower one.
        for (const CImageObject* p = parts.First(); p != nullptr; p = CImageObjectList::Next(p)) {
            if (p->top < q->top) {
                upper.Union(upper, p->Rect());
            } else {
                lower.Union(lower, p->Rect());
            }
        }
        if (upper.IsEmpty() || lower.IsEmpty()) {
            continue;
        }
        const int dl = std::abs(upper.left - lower.left);
        const int dr = std::abs(upper.right - lower.right);
        // For groups spanning 100 to 700 and 100 to 400, dl is 0 and dr is 300. A third of the
        // wider group is 200, so the cut stands if minimumMisalignment is at most 300.
        if (std::max(dl, dr) < std::max(std::max(upper.Width(), lower.Width()) / 3, params.minimumMisalignment)) {
            continue;
        }
        const std::int64_t cost = AreaOf(upper) + AreaOf(lower);
        // Both comparisons are strict: a cut that just reaches the limit is refused, and of
        // equally cheap cuts the first in list order wins.
        if (cost < limit && (!found || cost < bestCost)) {
            found = true;
            bestCost = cost;
            bestY = q->top;
        }
    }
    return found ? bestY : 0;
}

void CParagraphSplitter::Split(COldImageObject* block, int y) {
    std::vector<COldImageObject*> upper;
    std::vector<COldImageObject*> lower;
    while (!block->Parts().IsEmpty()) {
        COldImageObject* part = static_cast<COldImageObject*>(block->Parts().First());
        part->Detach();
        (part->top < y ? upper : lower).push_back(part);
    }
    // The old block marks the insertion place for both groups, so it is deleted last; this order
    // puts the upper group before the lower one.
    InsertGroup(upper, objects, block);
    InsertGroup(lower, objects, block);
    delete block;
}

} // namespace LA7
