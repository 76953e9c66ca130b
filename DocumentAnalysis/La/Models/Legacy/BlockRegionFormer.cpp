/*
 * Gives the direct children of the root their region rectangles in passes that run in a fixed
 * order. Fragments and tables are outlined at once, while text blocks and pictures get a work
 * record with an initial outline, neighbours, obstacles and free area. Text blocks are shaped
 * before pictures, because a picture is cut against the finished regions of the text beside it.
 * Both repeat collecting obstacles and stretching until nothing more drops out. Top-level objects
 * taken out move to the removed list, so pointers still held by records stay valid, and a closing
 * pass settles overlaps between finished regions.
 */
#include "Models/Legacy/BlockRegionFormer.h"

#include <algorithm>
#include <climits>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "OxObj/Exception.h"

namespace LA7 {

namespace {

// Neighbours with this bit do not limit the stretching of a text block, though
// AbsorbCoveredNeighbours may still remove them.
constexpr std::uint32_t RuleBit = 0x4;
// Spares a neighbour from AbsorbCoveredNeighbours, however much of it the block covers.
constexpr std::uint32_t KeepBit = 0x2000000;
// Text with this bit takes its outline from the inverted zones, and text blocks and fragments with
// it are split in Finish.
constexpr std::uint32_t InvertedBit = 0x800000;

int Dpi() { return CGlobalContext::Current().resolution; }

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap: columns 0
// to 100 and 100 to 200 give false.
bool Overlap(const OxObj::CRect& a, const OxObj::CRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// One side is widened to 64 bits before multiplying, which leaves room for the factors of up to 10
// in the coverage tests.
long long RectArea(const OxObj::CRect& r) { return static_cast<long long>(r.Width()) * r.Height(); }

OxObj::CRect Bounding(const OxObj::CRect& a, const OxObj::CRect& b) {
    return OxObj::CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                        std::max(a.bottom, b.bottom));
}

// Tables count as text here: they get the wider margin as obstacles and also bound the pictures
// beside them. ResolveOverlaps makes its own, narrower test without tables.
bool IsText(const CDocumentObject& n) {
    return n.Kind() == DOK_TextBlock || n.Kind() == DOK_TextFragment || n.Kind() == DOK_Table;
}

// Caps the notch depth at a third of an inch, so large type does not fill deep notches. At 300 dpi
// a line height of 40 gives min(100, 30) = 30, and a line height of 200 gives 100.
int TextNotch(const CDocumentObject& t) { return std::min(Dpi() / 3, 3 * t.LineHeight() / 4); }

void Erase(std::vector<CDocumentObject*>& list, const CDocumentObject* object) {
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

} // namespace

// The two margins are fixed here from the resolution of the context open at construction, 75 and
// 37 pixels at 300 dpi, while the other limits are read from the context when used.
CBlockRegionFormer::CBlockRegionFormer(CDocumentObject& root, CImageObjectList& looseObjects,
                                       const CImageObjectList& invertedZones)
    : root(root), looseObjects(looseObjects), invertedZones(invertedZones), textWidening(Dpi() / 4),
      otherWidening(Dpi() / 8) {
    // CollectLooseNeighbours stops at the first object that starts below the block, so it would
    // miss neighbours in an unsorted list.
    SortObjectsByTopLeft(looseObjects);
}

CBlockRegionFormer::~CBlockRegionFormer() = default;

// InitRegions must come first, as the two forming passes walk the records it makes.
// FormPictureRegions reads the regions left by FormTextRegions, and Finish compares the regions of
// all kinds.
void CBlockRegionFormer::Run() {
    InitRegions();
    FormTextRegions();
    FormPictureRegions();
    Finish();
}

// The object leaves its parent but lives on in the removed list. Later passes recognise a removed
// block by its parent no longer being the root.
void CBlockRegionFormer::Remove(CDocumentObject* object) {
    object->Detach();
    removed.AddLast(object);
}

void CBlockRegionFormer::InitRegions() {
    for (CDocumentObject* t = root.First(); t != nullptr; t = t->Next()) {
        switch (t->Kind()) {
        case DOK_Group:
            OX_INTERNAL_ERROR_AT("BlockRegionFormer", 52);
            break;
        case DOK_TextFragment:
        case DOK_Table:
            // Fragments and tables get no record and are not stretched: their own rectangle is the
            // outline, or nothing if they are empty.
            t->RegionRects().SetSize(0);
            if (!t->IsEmpty()) {
                t->RegionRects().Add(t->Rect().ToRect());
            }
            // The region has to be set before this call, because FormInvertedRegion uses it to
            // choose the zones.
            if ((t->ClassBits() & InvertedBit) != 0) {
                FormInvertedRegion(*t);
            }
            break;
        case DOK_TextBlock:
        case DOK_Picture: {
            // Only the initial outline and its bands are made here; the region itself waits for
            // the forming pass of its kind.
            auto record = std::make_unique<CRegionWorkRecord>();
            record->block = t;
            InitialOutline(*record);
            NotchBands(*record);
            records.push_back(std::move(record));
            break;
        }
        default:
            break;
        }
    }
}

// Builds the outline from the rectangles of the children, or from the block's own rectangle when
// it has none. The notch limit for text follows the line height, while a picture uses a tenth of
// an inch.
void CBlockRegionFormer::InitialOutline(CRegionWorkRecord& record) const {
    const CDocumentObject& t = *record.block;
    CRectStack& outline = record.initial;
    outline.SetSize(0);
    // A picture that keeps the letters in it (a mark with its initials) covers all of
    // itself, the letters' pixels too, not its drawn parts alone.
    if (t.First() == nullptr || (t.Kind() == DOK_Picture && (t.ClassBits() & KeepInPictureBit) == KeepInPictureBit)) {
        outline.AddRect(t.Rect().ToRect());
    }
    for (const CDocumentObject* e = t.First(); e != nullptr; e = e->Next()) {
        // A picture's child with this bit is represented by its own children, so the space between
        // them stays out of the outline; if it has no children it adds nothing.
        if (t.Kind() == DOK_Picture && (e->ClassBits() & 0x40000) == 0x40000) {
            for (const CDocumentObject* c = e->First(); c != nullptr; c = c->Next()) {
                outline.AddRect(c->Rect().ToRect());
            }
        } else {
            outline.AddRect(e->Rect().ToRect());
        }
    }
    outline.Connect();
    outline.FillNotches(t.Kind() == DOK_TextBlock ? TextNotch(t) : Dpi() / 10);
}

// Must be called again whenever the initial outline changes, since the bands are derived from it
// one for one and decide which neighbours count as left or right obstacles.
void CBlockRegionFormer::NotchBands(CRegionWorkRecord& record) {
    const CDocumentObject& t = *record.block;
    record.leftBand.SetSize(0);
    record.rightBand.SetSize(0);
    for (int i = 0; i < record.initial.GetSize(); i++) {
        const OxObj::CRect& r = record.initial[i];
        OxObj::CRect left(t.left, r.top, r.left, r.bottom);
        // Where the outline already reaches the side, the strip would be empty, so a one-pixel
        // column inside the block stands in for it. With both lefts at 100 the band spans columns
        // 100 to 101, and an obstacle over that edge still meets it.
        if (t.left >= r.left) {
            left.right = t.left + 1;
        }
        OxObj::CRect right(r.right, r.top, t.right, r.bottom);
        if (r.right >= t.right) {
            right.left = t.right - 1;
        }
        record.leftBand.Add(left);
        record.rightBand.Add(right);
    }
}

void CBlockRegionFormer::FormTextRegions() {
    for (const auto& record : records) {
        CDocumentObject& t = *record->block;
        // A block an earlier one has swallowed is out of the document: it shapes nothing.
        if (t.Kind() != DOK_TextBlock || t.Parent() != &root) {
            continue;
        }
        CollectLooseNeighbours(*record);
        CollectOverlappingSiblings(*record);
        // Swallowing a neighbour frees space, so obstacles and outline are worked out again. A
        // further round needs at least one neighbour to have left the list, which bounds the loop.
        do {
            CollectTextObstacles(*record);
            StretchOutline(*record);
            t.RegionRects().FillNotches(TextNotch(t));
            record->widened = t.RegionRects();
            // The copy used for the coverage test has deeper notches filled, up to a line height
            // plus a line spacing but at most half an inch; the region itself keeps the tighter
            // limit.
            record->widened.FillNotches(std::min(Dpi() / 2, t.LineHeight() + t.LineSpacing()));
        } while (AbsorbCoveredNeighbours(*record));
        // Done after the loop, as the stretched region selects the zones that then replace it.
        if ((t.ClassBits() & InvertedBit) != 0) {
            FormInvertedRegion(t);
        }
    }
}

// The neighbours are copies, so absorbing one leaves the loose list untouched. The copies belong
// to neighbourHolder until Remove moves them, and the parts become children so that they can act
// as separate obstacles.
void CBlockRegionFormer::CollectLooseNeighbours(CRegionWorkRecord& record) {
    const CDocumentObject& t = *record.block;
    for (const CImageObject* object = looseObjects.First(); object != nullptr && object->top <= t.bottom;
         object = object->Next()) {
        const auto* o = dynamic_cast<const COldImageObject*>(object);
        if (o == nullptr || !Overlap(o->Rect().ToRect(), t.Rect().ToRect())) {
            continue;
        }
        auto* node = new CDocumentObject(*o);
        neighbourHolder.AddLast(node);
        for (const CImageObject* part = o->Parts().First(); part != nullptr; part = part->Next()) {
            if (const auto* p = dynamic_cast<const COldImageObject*>(part)) {
                node->AddLast(new CDocumentObject(*p));
            }
        }
        record.neighbours.push_back(node);
    }
}

// Adds pointers to objects the tree still owns. It reads the root's current children, so whatever
// earlier blocks have swallowed is not collected.
void CBlockRegionFormer::CollectOverlappingSiblings(CRegionWorkRecord& record) const {
    const CDocumentObject& t = *record.block;
    for (CDocumentObject* n = root.First(); n != nullptr; n = n->Next()) {
        if (n != &t && Overlap(n->Rect().ToRect(), t.Rect().ToRect())) {
            record.neighbours.push_back(n);
        }
    }
}

// Sorts what overlaps the block into left and right obstacles. The stretching test uses the
// obstacles at their true size, while the free area is computed from copies grown towards the
// block's inside by the margin.
void CBlockRegionFormer::CollectTextObstacles(CRegionWorkRecord& record) const {
    const CDocumentObject& t = *record.block;
    const OxObj::CRect tr = t.Rect().ToRect();
    record.leftObstacles.SetSize(0);
    record.rightObstacles.SetSize(0);
    CRectStack wl;
    CRectStack wr;
    const auto contribute = [&](const OxObj::CRect& r, int w) {
        if (!Overlap(r, tr)) {
            return;
        }
        // An obstacle belongs to a side if it covers that edge of the block or reaches into the
        // band beside the outline; one object can count for both sides. With a margin of 75, a
        // left obstacle ending at column 200 makes the free columns start at 275.
        if ((r.left <= tr.left && tr.left < r.right) || record.leftBand.IntersectsRect(r)) {
            record.leftObstacles.AddRect(r);
            wl.AddRect(OxObj::CRect(r.left, r.top, r.right + w, r.bottom));
        }
        if ((r.left < tr.right && tr.right <= r.right) || record.rightBand.IntersectsRect(r)) {
            record.rightObstacles.AddRect(r);
            wr.AddRect(OxObj::CRect(r.left - w, r.top, r.right, r.bottom));
        }
    };
    for (const CDocumentObject* n : record.neighbours) {
        if ((n->ClassBits() & RuleBit) == RuleBit) {
            continue;
        }
        const int w = IsText(*n) ? textWidening : otherWidening;
        // These count as one solid rectangle. Text blocks and objects with children contribute
        // child by child, so that the block can still stretch into the gaps between those
        // children.
        if (n->Kind() == DOK_TextFragment || n->Kind() == DOK_Table ||
            (n->Kind() != DOK_TextBlock && n->First() == nullptr)) {
            contribute(n->Rect().ToRect(), w);
        } else {
            for (const CDocumentObject* c = n->First(); c != nullptr; c = c->Next()) {
                contribute(c->Rect().ToRect(), w);
            }
        }
    }
    ComputeFreeArea(record, wl, wr);
}

// Makes one set of row bands per side and intersects them. For a block over columns 100 to 500 and
// rows 0 to 100, a left obstacle ending at column 160 on rows 20 to 40 gives full-width bands for
// rows 0 to 20 and 40 to 100, and columns 160 to 500 between them.
void CBlockRegionFormer::ComputeFreeArea(CRegionWorkRecord& record, const CRectStack& l, const CRectStack& g) {
    const CDocumentObject& t = *record.block;
    // The rows beside each obstacle keep the side away from it; the rows between stay whole.
    const auto build = [&](const CRectStack& obstacles, bool onLeft) {
        CRectStack bands;
        if (obstacles.GetSize() == 0) {
            bands.Add(t.Rect().ToRect());
            return bands;
        }
        // The walk moves y down from obstacle to obstacle, so it relies on the stack holding them
        // from top to bottom with no shared rows.
        int y = t.top;
        for (int i = 0; i < obstacles.GetSize(); i++) {
            const OxObj::CRect& a = obstacles[i];
            if (y < a.top) {
                bands.Add(OxObj::CRect(t.left, y, t.right, a.top));
            }
            OxObj::CRect beside = onLeft ? OxObj::CRect(a.right, a.top, t.right, a.bottom)
                                         : OxObj::CRect(t.left, a.top, a.left, a.bottom);
            // An obstacle right across the block leaves a one-pixel column at the far side, so the
            // band keeps a valid width and the rows stay present.
            if (onLeft && beside.left >= beside.right) {
                beside.left = beside.right - 1;
            }
            if (!onLeft && beside.right <= beside.left) {
                beside.right = beside.left + 1;
            }
            bands.Add(beside);
            y = a.bottom;
        }
        if (y < t.bottom) {
            bands.Add(OxObj::CRect(t.left, y, t.right, t.bottom));
        }
        return bands;
    };
    record.freeArea = build(l, true);
    record.freeArea.IntersectInPlace(build(g, false));
}

// Evens out the sides of the initial outline in two passes, one down and one up. Edges only move
// outwards here, so the result still covers the initial outline; pictures are cut back to the free
// area afterwards by the caller.
void CBlockRegionFormer::StretchOutline(CRegionWorkRecord& record) {
    if (record.initial.GetSize() == 0) {
        return;
    }
    const CDocumentObject& t = *record.block;
    CRectStack& region = record.block->RegionRects();
    region.SetSize(0);
    const int lMax = record.freeArea.MaxLeftOver(t.top, t.bottom);
    const int rMin = record.freeArea.MinRightOver(t.top, t.bottom);
    region.Add(record.initial[0]);
    for (int i = 1; i < record.initial.GetSize(); i++) {
        region.Add(record.initial[i]);
        OxObj::CRect& a = region[i - 1];
        OxObj::CRect& b = region[i];
        const OxObj::CRect u = Bounding(a, b);
        // With no obstacle in the box around both rectangles, the two share the outer edge.
        // Otherwise the lower one moves only as far as the limit from the free area, and stays put
        // if it is already beyond it.
        if (record.rightObstacles.IntersectsRect(u)) {
            b.right = std::max(b.right, rMin);
        } else {
            a.right = b.right = u.right;
        }
        if (record.leftObstacles.IntersectsRect(u)) {
            b.left = std::min(b.left, lMax);
        } else {
            a.left = b.left = u.left;
        }
    }
    // The pass down cannot carry a wide lower rectangle to those further up. Right edges 400, 300
    // and 450 without obstacles become 400, 450 and 450 on the way down, and this pass makes the
    // first 450 too.
    for (int i = region.GetSize() - 1; i >= 1; i--) {
        OxObj::CRect& a = region[i - 1];
        OxObj::CRect& b = region[i];
        const OxObj::CRect u = Bounding(a, b);
        if (a.right != b.right && record.rightObstacles.GetSize() > 0 && record.rightObstacles.IntersectsRect(u)) {
            a.right = std::max(a.right, rMin);
        } else {
            a.right = b.right = u.right;
        }
        if (a.left != b.left && record.leftObstacles.GetSize() > 0 && record.leftObstacles.IntersectsRect(u)) {
            a.left = std::min(a.left, lMax);
        } else {
            a.left = b.left = u.left;
        }
    }
}

// Removes neighbours of which the widened outline covers more than 70 percent: one of area 10000
// goes when over 7000 is covered. A neighbour may itself be a text block with a record, which
// FormTextRegions then skips.
bool CBlockRegionFormer::AbsorbCoveredNeighbours(CRegionWorkRecord& record) {
    bool any = false;
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (int i = static_cast<int>(record.neighbours.size()) - 1; i >= 0; i--) {
        CDocumentObject* n = record.neighbours[i];
        if ((n->ClassBits() & KeepBit) == KeepBit) {
            continue;
        }
        CRectStack k;
        k.AssignClipped(record.widened, n->Rect().ToRect());
        if (RectArea(n->Rect().ToRect()) * 7 < k.Area() * 10) {
            Remove(n);
            record.neighbours.erase(record.neighbours.begin() + i);
            any = true;
        }
    }
    return any;
}

// The old region only selects zones: one that touches it is taken whole and then clipped to the
// object's rectangle. If no zone touches it, the outline ends up empty.
void CBlockRegionFormer::FormInvertedRegion(CDocumentObject& n) const {
    const CRectStack saved = n.RegionRects();
    CRectStack& region = n.RegionRects();
    region.SetSize(0);
    for (const CImageObject* o = invertedZones.First(); o != nullptr; o = o->Next()) {
        if (n.top < o->bottom && saved.IntersectsRect(o->Rect().ToRect())) {
            region.AddRect(o->Rect().ToRect());
        }
    }
    region.IntersectRect(n.Rect().ToRect());
    region.FillNotches(std::min(n.LineHeight(), n.LineSpacing()));
}

void CBlockRegionFormer::FormPictureRegions() {
    const int dpi = Dpi();
    for (const auto& record : records) {
        CDocumentObject& t = *record->block;
        if (t.Kind() != DOK_Picture || t.Parent() != &root) {
            continue;
        }
        // Only siblings are gathered for pictures; loose objects do not limit them.
        CollectOverlappingSiblings(*record);
        do {
            CollectPictureObstacles(*record);
            StretchOutline(*record);
            CRectStack& region = t.RegionRects();
            // Stretching may have carried the outline over text, so it is cut to the free area
            // before notches, bumps and thin ends are smoothed.
            region.IntersectInPlace(record->freeArea);
            region.Connect();
            region.FillNotches(dpi / 10);
            region.CutBumps(dpi / 15);
            region.TrimEnds(dpi / 15, dpi / 20);
            record->widened = region;
            record->widened.FillNotches(dpi / 5);
        } while (PrunePictureNeighbours(*record));
        t.RegionRects().Connect();
        const OxObj::CRect b = t.RegionRects().BoundingRect();
        // A picture left with no region, or with one under a tenth of an inch in either direction,
        // is dropped: at 300 dpi that means under 30 pixels.
        if (t.RegionRects().GetSize() == 0 || b.Width() < dpi / 10 || b.Height() < dpi / 10) {
            Remove(&t);
        }
    }
}

// Only text and tables act as obstacles, by their region rectangles rather than their bounding
// boxes, so a picture may fill a recess in a text outline. No margin is added, unlike for text
// blocks.
void CBlockRegionFormer::CollectPictureObstacles(CRegionWorkRecord& record) const {
    const OxObj::CRect tr = record.block->Rect().ToRect();
    record.leftObstacles.SetSize(0);
    record.rightObstacles.SetSize(0);
    for (const CDocumentObject* n : record.neighbours) {
        if (n == nullptr) {
            OX_INTERNAL_ERROR_AT("BlockRegionFormer", 610);
            continue;
        }
        if (!IsText(*n)) {
            continue;
        }
        for (int i = 0; i < n->RegionRects().GetSize(); i++) {
            const OxObj::CRect& r = n->RegionRects()[i];
            if (!Overlap(r, tr)) {
                continue;
            }
            if ((r.left <= tr.left && tr.left < r.right) || record.leftBand.IntersectsRect(r)) {
                record.leftObstacles.AddRect(r);
            }
            if ((r.left < tr.right && tr.right <= r.right) || record.rightBand.IntersectsRect(r)) {
                record.rightObstacles.AddRect(r);
            }
        }
    }
    ComputeFreeArea(record, record.leftObstacles, record.rightObstacles);
}

// Returns true if a neighbour or a child went, so that the caller shapes the picture again.
// Neighbours covered by more than 90 percent merely stop being obstacles; they stay in the tree
// for ResolveOverlaps to judge.
bool CBlockRegionFormer::PrunePictureNeighbours(CRegionWorkRecord& record) {
    bool changed = false;
    for (int i = static_cast<int>(record.neighbours.size()) - 1; i >= 0; i--) {
        const CDocumentObject* n = record.neighbours[i];
        CRectStack k;
        k.AssignClipped(record.widened, n->Rect().ToRect());
        if (RectArea(n->Rect().ToRect()) * 9 < k.Area() * 10) {
            record.neighbours.erase(record.neighbours.begin() + i);
            changed = true;
        }
    }
    CDocumentObject& t = *record.block;
    if (t.First() == nullptr) {
        return changed;
    }
    CRectStack outline;
    bool deleted = false;
    CDocumentObject* e = t.First();
    while (e != nullptr) {
        CDocumentObject* next = e->Next();
        CRectStack k;
        k.AssignClipped(t.RegionRects(), e->Rect().ToRect());
        // A child with less than a fifth of its area inside the region is deleted outright: one of
        // area 10000 goes when under 2000 remains. Its successor was read beforehand.
        if (k.Area() * 5 < RectArea(e->Rect().ToRect())) {
            delete e;
            deleted = true;
        } else {
            outline.AddRect(e->Rect().ToRect());
        }
        e = next;
    }
    if (deleted) {
        // The surviving children define a new initial outline, and the bands have to follow it
        // before the next round collects obstacles.
        record.initial = outline;
        record.initial.Connect();
        NotchBands(record);
    }
    return changed || deleted;
}

void CBlockRegionFormer::Finish() {
    for (CDocumentObject* t = root.First(); t != nullptr;) {
        // The successor is read first, so the walk does not depend on what splitting does to t.
        CDocumentObject* next = t->Next();
        if (t->Kind() == DOK_Group) {
            OX_INTERNAL_ERROR_AT("BlockRegionFormer", 383);
        } else if ((t->Kind() == DOK_TextBlock || t->Kind() == DOK_TextFragment) &&
                   (t->ClassBits() & InvertedBit) != 0) {
            t->SplitDisconnected();
        }
        t = next;
    }
    // A separate walk after the splitting, so that it covers the root's children as they stand
    // once the splits are done.
    for (CDocumentObject* t = root.First(); t != nullptr; t = t->Next()) {
        BridgeCorners(t->RegionRects());
    }
    ResolveOverlaps();
}

void BridgeCorners(CRectStack& stack) {
    for (int i = 0; i + 1 < stack.GetSize(); i++) {
        OxObj::CRect& a = stack[i];
        const OxObj::CRect b = stack[i + 1];
        // Rectangles with rows between them are left apart (an inverted zone's outline
        // may hold separate zones).
        if (a.bottom != b.top || (b.left < a.right && a.left < b.right)) {
            continue;
        }
        const bool onLeft = b.right <= a.left;
        // A rectangle one row high has no row to give up, so it is widened to the lower one's
        // outer edge instead.
        if (a.Height() < 2) {
            (onLeft ? a.left : a.right) = onLeft ? b.left : b.right;
            continue;
        }
        a.bottom -= 1;
        const OxObj::CRect bridge = onLeft ? OxObj::CRect(b.left, a.bottom, a.right, b.top)
                                           : OxObj::CRect(a.left, a.bottom, b.right, b.top);
        stack.InsertAt(i + 1, bridge);
        // Steps over the new bridge, so the next pair starts with the lower rectangle.
        i++;
    }
    stack.MergeAdjacent();
}

// Moves the children over before the source is removed, since they would otherwise be deleted with
// it. The target keeps its own kind and takes the united rectangle and region.
void CBlockRegionFormer::MergeInto(CDocumentObject& into, CDocumentObject* from, const CRectStack& united) {
    // If the source starts higher, the target takes its place among the siblings, which keeps the
    // order by top.
    if (from->top < into.top) {
        into.Detach();
        from->InsertPrev(&into);
    }
    while (CDocumentObject* child = from->First()) {
        child->Detach();
        into.AddLast(child);
    }
    SortTreeChildrenByTopLeft(into);
    into.SetRect(CRectangularArea::UnionOf(into.Rect(), from->Rect()));
    into.RegionRects() = united;
    into.RegionRects().FillNotches(Dpi() / 10);
    BridgeCorners(into.RegionRects());
    Remove(from);
}

// Compares objects whose rectangles overlap, using their regions. A merge or removal ends the
// inner walk, because f has then left the root's list and its successor can no longer be followed.
void CBlockRegionFormer::ResolveOverlaps() {
    CDocumentObject* i = root.First();
    while (i != nullptr) {
        if (i->Kind() == DOK_Other) {
            i = i->Next();
            continue;
        }
        for (CDocumentObject* f = root.First(); f != nullptr; f = f->Next()) {
            if (f == i || !Overlap(f->Rect().ToRect(), i->Rect().ToRect())) {
                continue;
            }
            const CRectStack& ri = i->RegionRects();
            const CRectStack& rf = f->RegionRects();
            if (i->Kind() == DOK_TextBlock || i->Kind() == DOK_TextFragment) {
                CRectStack x;
                x.Intersection(ri, rf);
                const long long af = rf.Area();
                // Text whose region is more than half covered is merged: area 1000 with 501 shared
                // qualifies. The 70 percent removal below therefore only takes effect on other
                // kinds, such as pictures and tables.
                if ((f->Kind() == DOK_TextBlock || f->Kind() == DOK_TextFragment) && af < 2 * x.Area()) {
                    CRectStack u = ri;
                    u.UnionWith(rf);
                    u.Connect();
                    MergeInto(*i, f, u);
                    break;
                }
                if (af * 7 < x.Area() * 10) {
                    Remove(f);
                    break;
                }
            } else if (i->Kind() == DOK_Picture && f->Kind() == DOK_Picture) {
                // Pictures are compared only if they share more than two thirds of the smaller
                // width, or failing that of the smaller height. For columns 0 to 300 and 100 to
                // 340, m is 160 and the shared 200 columns suffice.
                int m = 2 * std::min(i->Width(), f->Width()) / 3;
                bool considered = i->left + m < f->right && f->left < i->right - m;
                if (!considered) {
                    m = 2 * std::min(i->Height(), f->Height()) / 3;
                    considered = i->top + m < f->bottom && f->top < i->bottom - m;
                }
                if (!considered) {
                    continue;
                }
                CRectStack x;
                x.Intersection(ri, rf);
                CRectStack u = ri;
                u.UnionWith(rf);
                u.Connect();
                const long long g = ri.Area();
                const long long h = rf.Area();
                const long long l = x.Area();
                // The regions must share a tenth of the smaller area, and connecting their union
                // may add at most one percent. Areas 10000 and 6000 sharing 1000 pass the first
                // test, and the union of 15000 may grow to 15150.
                if (l >= std::min(g, h) / 10 && u.Area() <= (g + h - l) + (g + h - l) / 100) {
                    MergeInto(*i, f, u);
                    break;
                }
            }
        }
        i = i->Next();
    }
}

} // namespace LA7
