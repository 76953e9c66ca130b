// The coverage phase of the multi-column model: the blocks of the coverage laid out
// into N regular column slots over the work rectangle, and the blocks that span them.

#include <algorithm>

#include "Models/MultiColumn/MultyColumnDocumentModelGenerator.h"

namespace {

// Blocks of the coverage are sorted into columnCount equal slots across workRect, and those that
// fit no slot become spanning groups. FindColumnSlots runs the steps in order: build the slots,
// distribute the blocks, optionally set apart the lines at the top and bottom, then reassign
// groups and garbage blocks to the columns. The slots and groups hold plain pointers to blocks,
// while a rectangle passed from step to step tracks the extent of the column blocks. Distribution
// may expand blocks of the shared coverage, and that change remains even if the search then fails.
// Tolerances scale with textHeight and lineGap.
bool LiesInside(const CRectangularArea& inner, const CRectangularArea& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// 0 when the rectangles overlap; the distance along the other axis when they overlap
// on one; the smaller of the two distances otherwise.
int GapBetween(const CRectangularArea& a, const CRectangularArea& b) {
    const int dx = std::max(a.left, b.left) - std::min(a.right, b.right);
    const int dy = std::max(a.top, b.top) - std::min(a.bottom, b.bottom);
    // A negative dx or dy means overlap on that axis. For example, dx = 5 with dy = -10 gives 5,
    // and dx = 12 with dy = 30 gives 12.
    if (dx < 0 && dy < 0) {
        return 0;
    }
    if (dx < 0) {
        return dy;
    }
    if (dy < 0) {
        return dx;
    }
    return std::min(dx, dy);
}

// The vertical gap between a rectangle and the union of the content rectangles of
// the slot's blocks (0 when they overlap vertically).
int VerticalGapToSlot(const CRectangularArea& rect, const CColumnSlot& slot, const char* file, int line) {
    // An empty slot has no content to measure from, so callers must rule it out first. The file
    // and line are parameters so that the error names the place chosen by the caller.
    if (slot.Blocks.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(file, line);
        return 0;
    }
    CRectangularArea content;
    for (const CRXYCBlock* block : slot.Blocks) {
        content = CRectangularArea::UnionOf(content, block->ObjectsRect());
    }
    if (rect.bottom > content.top && content.bottom > rect.top) {
        return 0;
    }
    return rect.bottom <= content.top ? content.top - rect.bottom : rect.top - content.bottom;
}

// Measures to the nearest single block and not to the group's rectangle, because a merged group's
// rectangle can enclose wide empty space that would make the group seem closer than it is.
int GapToGroup(const CRectangularArea& rect, const CSpanningBlockGroup& group) {
    if (group.Blocks.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 1457);
        return 0;
    }
    int gap = INT32_MAX;
    for (const CRXYCBlock* block : group.Blocks) {
        gap = std::min(gap, GapBetween(rect, block->Rect()));
    }
    return gap;
}

// The number of blocks at the head of the list (sorted by their start along the axis)
// that lie before the first gap wider than the limit, when they end within the limit of
// the first one's start and some block lies after the gap; 0 otherwise. start and end
// give a block's extent along the axis.
template <typename Start, typename End>
size_t LeadingBand(const std::vector<CRXYCBlock*>& sorted, int limit, Start start, End end) {
    if (sorted.empty()) {
        return 0;
    }
    int bandEnd = end(*sorted[0]);
    size_t count = 1;
    // The band's end is the furthest end so far, so a long block bridges the gaps beside it. With
    // a limit of 40 and extents 0 to 12, 15 to 27 and 100 to 110, the third starts 73 after the
    // band's end; the band is 27 long, and the result is 2.
    while (count < sorted.size() && start(*sorted[count]) - bandEnd <= limit) {
        bandEnd = std::max(bandEnd, end(*sorted[count]));
        count++;
    }
    return count < sorted.size() && bandEnd - start(*sorted[0]) <= limit ? count : 0;
}

} // namespace

// The centre of r chooses the cell, and r may then stick out of that cell by at most lineGap on
// either side. The result is -1 when the centre is off the grid or the rectangle reaches too far.
int CMultyColumnDocumentModelGenerator::GetColumnIndex(const CRectangularArea& r) const {
    const int x0 = workRect.left;
    // Rounding the cell width up keeps a centre inside the work rectangle below columnCount: a
    // width of 1000 in 3 columns gives 334, and 999 / 334 is 2. With 333 the same centre would
    // land in a fourth cell.
    const int w = workRect.Width() / columnCount + 1;
    const int i = ((r.left + r.right) / 2 - x0) / w;
    if (i < 0 || i >= columnCount) {
        return -1;
    }
    const int t = std::max(lineGap, 0);
    if (r.left < i * w + x0 - t || r.right > (i + 1) * w + x0 + t) {
        return -1;
    }
    return i;
}

// Tests r against one column's cell and against u, the extent of the columns so far. The loose
// form accepts r up to 4 text heights above or below u; the strict form wants it to overlap u,
// with 2 text heights passed as the tolerance for containment.
bool CMultyColumnDocumentModelGenerator::FitsColumnGrid(const CRectangularArea& r, const CRectangularArea& u,
                                                        bool loose) const {
    const int w = workRect.Width() / columnCount + 1;
    const int h = textHeight;
    if (r.Width() > w) {
        return false;
    }
    if (loose) {
        if (!(r.bottom > u.top - 4 * h && r.top < u.bottom + 4 * h)) {
            return false;
        }
    } else if (!(u.top < r.bottom && r.top < u.bottom && u.ContainsVertically(r, 2 * h))) {
        return false;
    }
    const int i = GetColumnIndex(r);
    if (i == -1) {
        return false;
    }
    const int x0 = workRect.left;
    // The slack grows with the index, as an error in the cell width adds up across the page. With
    // w = 334, h = 20 and i = 2, the left side may start at 628 instead of 668 and the right side
    // may end at 1062 instead of 1002. GetColumnIndex has already applied its own limit, so both
    // must hold.
    return r.left - x0 >= i * (w - h) && r.right - x0 <= (i + 1) * (w + h);
}

// Decides whether a block looks like a full column of body text: nearly a cell wide, its objects
// at most one and a half text heights tall, and its sides less than g inside the cell. A height of
// -1 rejects the block.
bool CMultyColumnDocumentModelGenerator::IsColumnBlock(const CRectangularArea& e, int h) const {
    if (h == -1) {
        return false;
    }
    const int c = workRect.Width() / columnCount;
    const int g = std::max(5 * textHeight / 2, 3 * lineGap / 2);
    // With textHeight = 20 and lineGap = 30, g is 50, so a cell of 300 accepts widths from 200 to
    // 325. The test for c <= 0 has to come before the division by c below.
    if (e.Width() > c + g / 2 || e.Width() < c - 2 * g || 2 * h > 3 * textHeight || c <= 0) {
        return false;
    }
    const int x0 = workRect.left;
    const int o = ((e.left + e.right) / 2 - x0) / c;
    return e.left - (x0 + c * o) < g && (x0 + c * (o + 1)) - e.right < g;
}

// Tells whether a block straddles columns in a way that makes it worth splitting. Reaching over
// more than one cell boundary is enough by itself; a block in two adjacent cells must also have a
// side near a grid line.
bool CMultyColumnDocumentModelGenerator::CrossesColumnBoundary(const CRectangularArea& d) const {
    const int c = workRect.Width() / columnCount;
    if (c <= 0) {
        return false;
    }
    const int x0 = workRect.left;
    const int leftCell = (d.left - x0) / c;
    const int rightCell = (d.right - x0) / c;
    if (leftCell == rightCell) {
        return false;
    }
    if (std::abs(rightCell - leftCell) > 1) {
        return true;
    }
    const int limit = std::max(3 * lineGap / 2, 5 * textHeight / 2);
    const auto distance = [&](int edge) {
        const int m = (edge - x0) % c;
        return std::min(m, c - m);
    };
    // With c = 300 and a limit of 50, a block from 20 to 580 counts as crossing because its left
    // side is 20 from a line. One from 100 to 450 does not, as its sides are 100 and 150 away.
    return distance(d.left) < limit || distance(d.right) < limit;
}

// Replaces the slots with one per column, widened by b on both sides so that neighbours overlap.
// The lower bound on b exceeds by one the margin used in IsColumnBlock, so the slot's edge is the
// more tolerant of the two.
void CMultyColumnDocumentModelGenerator::BuildColumnSlots(CColumnSlots& slots) const {
    int b = std::min(5 * lineGap, PointsToPixels(10, GetResolution()));
    b = std::max(b, std::max(3 * lineGap / 2, 5 * textHeight / 2) + 1);
    const int x0 = workRect.left;
    const int w0 = workRect.Width();
    slots.clear();
    for (int i = 0; i < columnCount; i++) {
        auto slot = std::make_unique<CColumnSlot>();
        // Multiplying before dividing keeps rounding errors from adding up: a width of 1000 in 3
        // columns gives boundaries at 0, 333, 666 and exactly 1000.
        slot->Left = x0 + w0 * i / columnCount - b;
        slot->Right = x0 + w0 * (i + 1) / columnCount + b;
        slot->Index = i;
        slots.push_back(std::move(slot));
    }
}

// Gives each block that matters one of three outcomes: a place in its slot, expansion into its
// children, or a spanning group of its own. It expects slots from BuildColumnSlots and no groups,
// and returns in u the joint bounds of the blocks placed in slots. False means that this column
// count cannot be laid out.
bool CMultyColumnDocumentModelGenerator::DistributeBlocks(CColumnSlots& slots, CSpanningGroups& groups,
                                                          CRectangularArea& u) {
    if (!groups.empty()) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 638);
        return false;
    }
    u = CRectangularArea();
    const Rgn::CRegion& region = Context().Region;
    const int x0 = workRect.left;
    const int w = workRect.Width() / columnCount + 1;
    // The index is advanced by hand and the count is read again on each round, because an
    // expansion changes the list while it is being walked.
    for (int index = 0; index < coverage->GetBlockCount();) {
        CRXYCBlock* block = coverage->GetBlock(index);
        CRectangularArea qRect;
        const CRectangularArea d = BlockBounds(*block, qRect);
        const CRectangularArea e = CRectangularArea::IntersectionOf(block->ObjectsRect(), workRect);
        bool inPageIncut = false;
        bool meetsPageIncut = false;
        for (const CIncutLayout& incut : pageIncuts) {
            // A block wholly inside a page incut belongs to the incut and is skipped. One that
            // merely meets it is remembered, since it can still be a column block or be split
            // before it makes the layout fail.
            inPageIncut = inPageIncut || LiesInside(e, incut.Incut.rect);
            meetsPageIncut = meetsPageIncut || e.Intersects(incut.Incut.rect);
        }
        if (e.IsEmpty() || d.IsEmpty() || !region.IntersectsRect(d.ToRect()) || inPageIncut) {
            index++;
            continue;
        }
        // A block that fills the whole work rectangle leaves no column structure to find.
        if (d == workRect) {
            return false;
        }
        const int s = ((e.left + e.right) / 2 - x0) / w;
        if (s < 0 || s >= static_cast<int>(slots.size())) {
            OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 662);
            return false;
        }
        CColumnSlot& slot = *slots[s];
        if (slot.Left < e.left && e.right < slot.Right && IsColumnBlock(e, block->MedianObjectHeight())) {
            u = CRectangularArea::UnionOf(u, d);
            // A leaf has no children to put in its place, so it goes on to the branches below even
            // when it crosses a boundary.
            slot.Blocks.Add(block);
        } else if (CrossesColumnBoundary(d) && !block->IsLeaf()) {
            // The children take the block's place at the end; the same index is read again.
            coverage->ExpandBlock(index);
            continue;
        } else if (meetsPageIncut) {
            return false;
        } else {
            auto group = std::make_unique<CSpanningBlockGroup>();
            // The group keeps the bounds before clipping to the work rectangle, whereas u is built
            // from the clipped ones.
            group->Rect = qRect;
            group->Blocks.Add(block);
            groups.push_back(std::move(group));
        }
        index++;
    }
    return true;
}

// Returns the bounds of the block's part in the context region, clipped to workRect, and hands
// back the unclipped bounds through whole.
CRectangularArea CMultyColumnDocumentModelGenerator::BlockBounds(CRXYCBlock& block, CRectangularArea& whole) const {
    Rgn::CRegion q;
    Rgn::Intersect(q, block.GetRegion(), Context().Region);
    whole = CRectangularArea::FromRect(q.GetBoundingRect());
    return CRectangularArea::IntersectionOf(whole, workRect);
}

// Moves a short band of blocks at the top and another at the bottom out of the slots and into
// spanning groups, when a gap of more than 4 text heights divides them from the rest. It returns
// false and leaves everything untouched in nested mode or when there is no such band.
bool CMultyColumnDocumentModelGenerator::SetApartRunningLines(CColumnSlots& slots, CSpanningGroups& groups,
                                                              CRectangularArea& u) {
    if (Context().HasMode(MultyColumnNestedMode)) {
        return false;
    }
    std::vector<CRXYCBlock*> blocks;
    for (const auto& slot : slots) {
        for (CRXYCBlock* block : slot->Blocks) {
            blocks.push_back(block);
        }
    }
    const int limit = 4 * textHeight;
    std::vector<CRXYCBlock*> apart;
    std::stable_sort(blocks.begin(), blocks.end(), [](const CRXYCBlock* a, const CRXYCBlock* b) {
        return a->ObjectsRect().top < b->ObjectsRect().top;
    });
    const size_t above = LeadingBand(
            blocks, limit, [](const CRXYCBlock& b) -> int { return b.ObjectsRect().top; },
            [](const CRXYCBlock& b) -> int { return b.ObjectsRect().bottom; });
    apart.insert(apart.end(), blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(above));
    // The upper band is removed before the lower one is sought, so no block can be taken twice. As
    // LeadingBand requires a block beyond the gap, at least one block stays in the slots.
    blocks.erase(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(above));
    // The same from the bottom up, along the reversed axis.
    std::stable_sort(blocks.begin(), blocks.end(), [](const CRXYCBlock* a, const CRXYCBlock* b) {
        return a->ObjectsRect().bottom > b->ObjectsRect().bottom;
    });
    // Negated coordinates let the same function read upwards: a block from 900 to 912 starts at
    // -912 and ends at -900, and one from 700 to 800 follows at -800, a gap of 100.
    const size_t below = LeadingBand(
            blocks, limit, [](const CRXYCBlock& b) -> int { return -b.ObjectsRect().bottom; },
            [](const CRXYCBlock& b) -> int { return -b.ObjectsRect().top; });
    apart.insert(apart.end(), blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(below));
    if (apart.empty()) {
        return false;
    }
    u = CRectangularArea();
    for (auto& slot : slots) {
        // Walking backwards keeps DeleteAt from shifting blocks not yet visited. The extent u is
        // rebuilt from the blocks that stay, since a union cannot be shrunk.
        for (int i = slot->Blocks.Size() - 1; i >= 0; i--) {
            CRXYCBlock* block = slot->Blocks[i];
            CRectangularArea whole;
            const CRectangularArea d = BlockBounds(*block, whole);
            if (std::find(apart.begin(), apart.end(), block) == apart.end()) {
                u = CRectangularArea::UnionOf(u, d);
                continue;
            }
            slot->Blocks.DeleteAt(i);
            auto group = std::make_unique<CSpanningBlockGroup>();
            group->Rect = whole;
            // One block per group is what ReassignBlocks demands at its start.
            group->Blocks.Add(block);
            groups.push_back(std::move(group));
        }
    }
    return true;
}

// Collects the area taken by the page incuts and the column blocks, which merged groups must not
// cover. Each block's region is refreshed before it is read, so the call affects the blocks as
// well.
Rgn::CRegion CMultyColumnDocumentModelGenerator::SlotBlocksRegion(CColumnSlots& slots) const {
    Rgn::CRegion region = pageIncutRegion;
    for (auto& slot : slots) {
        for (CRXYCBlock* block : slot->Blocks) {
            block->UpdateRegion();
            Rgn::CRegion united;
            Rgn::Unite(united, region, block->GetRegion());
            region = united;
        }
    }
    return region;
}

// Joins groups whose common rectangle would cover little of the given region. The first pass takes
// groups side by side, the second those above one another, the third any pair, so closer relations
// are settled before looser ones.
void CMultyColumnDocumentModelGenerator::MergeSpanningGroups(const Rgn::CRegion& region,
                                                             CSpanningGroups& groups) const {
    const int limit = 4 * textHeight * textHeight;
    for (int pass = 1; pass <= 3; pass++) {
        for (int i = 0; i < static_cast<int>(groups.size()); i++) {
            for (int j = static_cast<int>(groups.size()) - 1; j > i; j--) {
                const CRectangularArea& a = groups[i]->Rect;
                const CRectangularArea& b = groups[j]->Rect;
                const bool qualifies = pass == 3 || (pass == 1 && a.top < b.bottom && b.top < a.bottom) ||
                                       (pass == 2 && a.left < b.right && b.left < a.right);
                if (!qualifies) {
                    continue;
                }
                const CRectangularArea u = CRectangularArea::UnionOf(a, b);
                // The limit is the area of a square two text heights wide: 1600 pixels for a text
                // height of 20. Reaching it means that column text lies between the groups, and
                // they stay separate.
                if (region.IntersectionAreaWithRect(u.ToRect()) >= limit) {
                    continue;
                }
                // The rectangle grows at once, so the remaining candidates are tested against the
                // enlarged group. The blocks are copied before the erase, which destroys the group
                // that listed them; j runs downwards, so the erase does not disturb the indexes
                // still to come.
                groups[i]->Rect = u;
                for (CRXYCBlock* block : groups[j]->Blocks) {
                    groups[i]->Blocks.Add(block);
                }
                groups.erase(groups.begin() + j);
            }
        }
    }
}

// Returns the first group, not the nearest, that comes within a of r vertically and can be joined
// with it without covering much of the region. The index holds until groups is next changed.
int CMultyColumnDocumentModelGenerator::FindNearGroup(const CRectangularArea& r, int a, const Rgn::CRegion& region,
                                                      const CSpanningGroups& groups) const {
    for (int k = 0; k < static_cast<int>(groups.size()); k++) {
        const CRectangularArea& p = groups[k]->Rect;
        if (p.top - a < r.bottom && r.top < a + p.bottom &&
            region.IntersectionAreaWithRect(CRectangularArea::UnionOf(p, r).ToRect()) < 4 * textHeight * textHeight) {
            return k;
        }
    }
    return -1;
}

// Hands spanning blocks back to the columns where they fit, and merges the others. On entry each
// group must hold exactly one block. False means an internal error or, from the last step,
// overlapping columns. Without groups it returns at once, so garbage blocks are not considered
// either.
bool CMultyColumnDocumentModelGenerator::ReassignBlocks(CRectangularArea& u, CColumnSlots& slots,
                                                        CSpanningGroups& groups) {
    if (groups.empty()) {
        return true;
    }
    // 1: groups that fit the grid stay; the others are set aside.
    CRectangularArea working = u;
    CSpanningGroups rejected;
    for (int g = static_cast<int>(groups.size()) - 1; g >= 0; g--) {
        if (groups[g]->Blocks.Size() != 1) {
            OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 726);
            return false;
        }
        const CRectangularArea r = CRectangularArea::IntersectionOf(groups[g]->Blocks[0]->Rect(), workRect);
        if (FitsColumnGrid(r, working, true)) {
            // The extent grows with each fitting group, so a block too far from the columns can
            // still qualify through one accepted before it. A copy is used because u must cover
            // just the blocks that really join a column.
            working = CRectangularArea::UnionOf(working, r);
        } else {
            rejected.push_back(std::move(groups[g]));
            groups.erase(groups.begin() + g);
        }
    }
    // 2: the set-aside groups merged over the column blocks.
    const Rgn::CRegion s = SlotBlocksRegion(slots);
    MergeSpanningGroups(s, rejected);
    // 3: the fitting groups join their column unless they are nearer to a set-aside group.
    const CRectangularArea u0 = u;
    // A block that joins changes its slot's gaps and heights, which may let in another one refused
    // before, so the round is repeated. Each change removes a group, and this ends the loop.
    for (bool changed = true; changed;) {
        changed = false;
        for (int g = static_cast<int>(groups.size()) - 1; g >= 0; g--) {
            if (groups[g]->Blocks.Size() != 1) {
                OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 754);
                return false;
            }
            CRXYCBlock* c = groups[g]->Blocks[0];
            const CRectangularArea r = CRectangularArea::IntersectionOf(c->Rect(), workRect);
            const int i = GetColumnIndex(r);
            if (i == -1) {
                OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 759);
                return false;
            }
            CColumnSlot& slot = *slots[i];
            if (slot.Blocks.IsEmpty()) {
                continue;
            }
            int tallest = -1;
            int widestGap = -1;
            for (const CRXYCBlock* block : slot.Blocks) {
                tallest = std::max(tallest, block->MedianObjectHeight());
                widestGap = std::max(widestGap, block->GapAlongLines());
            }
            const bool apart = c->Rect().bottom <= u0.top || c->Rect().top >= u0.bottom;
            // Text more than twice as tall as anything in the slot stays out when it lies above or
            // below the columns: with a tallest median of 20, a height of 41 is refused.
            if (apart && tallest != -1 && c->MedianObjectHeight() > 2 * tallest) {
                continue;
            }
            const int f = VerticalGapToSlot(c->ObjectsRect(), slot, "MultyColumnDocumentModelGenerator", 1442);
            const int k = FindNearGroup(r, f / 2, s, rejected);
            // A nearby set-aside group keeps the block if it is closer than the column, or if the
            // column is far by the slot's own measure. With a widest gap of 5 and a distance of
            // 30, 20 < 30 holds the block back.
            if (k != -1 && ((widestGap != -1 && 4 * widestGap < f) || GapToGroup(c->Rect(), *rejected[k]) < f)) {
                continue;
            }
            slot.Blocks.Add(c);
            u = CRectangularArea::UnionOf(u, r);
            groups.erase(groups.begin() + g);
            changed = true;
        }
    }
    // 4, 5: the set-aside groups come back and all groups are merged again.
    for (auto& group : rejected) {
        groups.push_back(std::move(group));
    }
    rejected.clear();
    // The region is computed again because the slots gained blocks in step 3, and merging over the
    // old one could cover them.
    const Rgn::CRegion s2 = SlotBlocksRegion(slots);
    MergeSpanningGroups(s2, groups);
    // 6: merged groups that fit a column strictly join it.
    for (int g = static_cast<int>(groups.size()) - 1; g >= 0; g--) {
        const CRectangularArea rect = groups[g]->Rect;
        const int i = GetColumnIndex(rect);
        // The strict test is used because a merged group can be large. An empty slot is no
        // obstacle here, unlike in step 3, so this can give a column its first blocks.
        if (i == -1 || !FitsColumnGrid(rect, u, false)) {
            continue;
        }
        for (CRXYCBlock* block : groups[g]->Blocks) {
            slots[i]->Blocks.Add(block);
        }
        u = CRectangularArea::UnionOf(u, rect);
        groups.erase(groups.begin() + g);
    }
    // 7: garbage blocks that fit a column and are not nearer to a spanning group.
    for (CRXYCBlock* e : garbage) {
        const CRectangularArea& rect = e->Rect();
        if (!LiesInside(rect, workRect)) {
            continue;
        }
        const int i = GetColumnIndex(rect);
        // The test for an empty slot guards VerticalGapToSlot, which needs content to measure
        // from.
        if (i == -1 || !FitsColumnGrid(rect, u, true) || slots[i]->Blocks.IsEmpty()) {
            continue;
        }
        const int l = VerticalGapToSlot(e->ObjectsRect(), *slots[i], "MultyColumnDocumentModelGenerator", 1442);
        const int k = FindNearGroup(rect, l / 2, s2, groups);
        if (k == -1 || GapToGroup(rect, *groups[k]) >= l) {
            slots[i]->Blocks.Add(e);
            u = CRectangularArea::UnionOf(u, rect);
        }
    }
    // 8: neighbouring columns must not overlap.
    for (size_t i = 1; i < slots.size(); i++) {
        CRectangularArea a;
        CRectangularArea b;
        for (const CRXYCBlock* block : slots[i - 1]->Blocks) {
            a = CRectangularArea::UnionOf(a, block->Rect());
        }
        for (const CRXYCBlock* block : slots[i]->Blocks) {
            b = CRectangularArea::UnionOf(b, block->Rect());
        }
        // Whole block rectangles are compared, and touching is allowed. An empty slot passes here
        // and is left for FindColumnSlots to reject.
        if (!a.IsEmpty() && !b.IsEmpty() && a.left < b.right && b.left < a.right) {
            return false;
        }
    }
    return true;
}

// Succeeds when every slot has at least one block at the end and, in nested mode, no spanning
// group is left. After a failure the slots and groups may be partly filled and should not be read
// as a layout. The flag setApart may be null, and it is written only once the blocks have been
// distributed.
bool CMultyColumnDocumentModelGenerator::FindColumnSlots(CColumnSlots& slots, CSpanningGroups& groups,
                                                         CRectangularArea& columns, bool runningLinesApart,
                                                         bool* setApart) {
    BuildColumnSlots(slots);
    // DistributeBlocks treats leftover groups as an internal error, so those of an earlier attempt
    // must go first.
    groups.clear();
    if (!coverage || !DistributeBlocks(slots, groups, columns)) {
        return false;
    }
    const bool apart = runningLinesApart && SetApartRunningLines(slots, groups, columns);
    if (setApart != nullptr) {
        *setApart = apart;
    }
    if (!ReassignBlocks(columns, slots, groups)) {
        return false;
    }
    if (Context().HasMode(MultyColumnNestedMode) && !groups.empty()) {
        return false;
    }
    for (const auto& slot : slots) {
        if (slot->Blocks.IsEmpty()) {
            return false;
        }
    }
    return true;
}
