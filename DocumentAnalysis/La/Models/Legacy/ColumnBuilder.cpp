/*
 * Groups the children of a root into columns and puts siblings into reading order. The builder
 * works on three levels: the root is split at a central gutter, each side at horizontal gaps, and
 * blocks inside each piece are chained downwards when each is the other's clear neighbour.
 * Neighbours come from graph links, so links leaving a group are cut at each split and moved onto
 * the new group at each merge. Flatten dissolves the groups again but keeps their order. The
 * reading order works level by level, using pieces of vertical rules recomputed for each tree.
 */
#include "Models/Legacy/ColumnBuilder.h"

#include <algorithm>
#include <cstdlib>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Models/Legacy/NeighbourFinder.h"
#include "OxObj/Exception.h"

namespace LA7 {

namespace {

constexpr std::uint32_t GroupClass = 0x40000;
constexpr std::uint32_t InheritedMask = 0x42800040;
constexpr std::uint32_t ProfileMask = 0x41200 | 0x1 | 0x20000;

CDocumentObject* Node(CGraphNode* node) { return static_cast<CDocumentObject*>(node); }

bool IsHorizontalRule(const CDocumentObject& o) { return o.Kind() == DOK_Other && (o.ClassBits() & 0x4) != 0; }

bool IsChainable(const CDocumentObject& o) { return o.Kind() <= DOK_TextFragment || IsHorizontalRule(o); }

// The halved sum is narrowed to 16 bits, so centres must stay within -32768 to 32767.
int CentreX(const CRectangularArea& r) { return static_cast<std::int16_t>((r.left + r.right) / 2); }
int CentreY(const CRectangularArea& r) { return static_cast<std::int16_t>((r.top + r.bottom) / 2); }

// Positive for the distance between the two, negative for the depth of an overlap: 0-10 and 15-25
// give 5, 0-10 and 8-20 give -2.
int VerticalGap(const CRectangularArea& a, const CRectangularArea& b) {
    return std::max(b.top - a.bottom, a.top - b.bottom);
}

int HorizontalOverlap(const CRectangularArea& a, const CRectangularArea& b) {
    return std::min(a.right, b.right) - std::max(a.left, b.left);
}

// The distinct chainable nodes linked to the object with the direction at its end.
std::vector<CDocumentObject*> LinkedChainable(const CDocumentObject& object, int direction) {
    std::vector<CDocumentObject*> found;
    for (CGraphLink* link = object.FirstLink(); link != nullptr; link = object.NextLink(link)) {
        if (object.GetDirection(link) != direction) {
            continue;
        }
        CDocumentObject* other = Node(object.OtherNode(link));
        // Two nodes can share several links, for instance after links have been moved onto a
        // group. Callers test whether exactly one neighbour is left, so each node may be listed
        // only once.
        if (IsChainable(*other) && std::find(found.begin(), found.end(), other) == found.end()) {
            found.push_back(other);
        }
    }
    return found;
}

void Widen(CDocumentObject& target, const CRectangularArea& by) {
    CRectangularArea rect = target.Rect();
    rect.Union(rect, by);
    target.SetRect(rect);
}

// A group hands over its children and is deleted, so chains stay one level deep. Links of x that
// are still needed must have been moved to q beforehand.
void Absorb(CDocumentObject& q, CDocumentObject* x) {
    Widen(q, x->Rect());
    if (x->Kind() != DOK_Group) {
        x->Detach();
        q.AddChild(x);
    } else {
        while (CDocumentObject* child = x->First()) {
            child->Detach();
            q.AddChild(child);
        }
        delete x;
    }
    SortTreeChildrenByTopLeft(q);
}

CRectangularArea ChildrenBounds(const CDocumentObject& group) {
    CRectangularArea bounds;
    for (const CDocumentObject* child = group.First(); child != nullptr; child = child->Next()) {
        bounds.Union(bounds, child->Rect());
    }
    return bounds;
}

// The horizontal extent of the object's leaves that meet the rows [y0, y1).
CRectangularArea LeafExtent(const CDocumentObject& object, int y0, int y1) {
    // An object without children gives its whole rectangle, whatever rows were asked for.
    // Otherwise the result is empty when no leaf meets the rows, and callers have to check that.
    if (!object.First()) {
        return object.Rect();
    }
    CRectangularArea extent;
    std::vector<const CDocumentObject*> stack{&object};
    while (!stack.empty()) {
        const CDocumentObject* node = stack.back();
        stack.pop_back();
        if (!node->First()) {
            if (node->bottom > y0 && node->top < y1) {
                extent.Union(extent, node->Rect());
            }
            continue;
        }
        for (const CDocumentObject* child = node->First(); child != nullptr; child = child->Next()) {
            stack.push_back(child);
        }
    }
    return extent;
}

void Dissolve(CDocumentObject* group) {
    // Children move in front of the group one after another and nested groups are dissolved where
    // they land, so the leaves keep their order.
    while (CDocumentObject* child = group->First()) {
        group->InsertPrev(child);
        if (child->Kind() == DOK_Group) {
            Dissolve(child);
        }
    }
    delete group;
}

} // namespace

CDocumentObject* NewColumnGroup() {
    auto* group = new CDocumentObject(DOK_Group);
    group->SetClassBits(GroupClass);
    return group;
}

void DropOutsideLinks(CDocumentObject* group) {
    if (group == nullptr) {
        OX_INTERNAL_ERROR_AT("ColBuild", 275);
        return;
    }
    for (CDocumentObject* child = group->First(); child != nullptr; child = child->Next()) {
        CGraphLink* link = child->FirstLink();
        while (link != nullptr) {
            CGraphLink* next = child->NextLink(link);
            // Tests the current parent, so it must run after the children have been moved into
            // their groups. Afterwards neighbour searches inside the group cannot reach another
            // part. The next link is read before the current one is deleted.
            if (Node(child->OtherNode(link))->Parent() != group) {
                delete link;
            }
            link = next;
        }
    }
}

void AddOverlapLinks(CDocumentObject& parent) {
    for (CDocumentObject* i = parent.First(); i != nullptr; i = i->Next()) {
        for (CDocumentObject* j = i->Next(); j != nullptr; j = j->Next()) {
            if (i->Intersects(j->Rect())) {
                auto* link = new CGraphLink(i, j);
                i->SetDirection(link, LD_Overlapping);
                j->SetDirection(link, LD_Overlapping);
            }
        }
    }
}

bool JoinedToVerticalSeparator(const CDocumentObject& x) {
    if ((x.ClassBits() & 0x4) == 0) {
        return false;
    }
    const int reach = ScaleByResolution(1, 20);
    const auto isVertical = [](const CDocumentObject& s) {
        return (s.ClassBits() & 0x8) != 0 && (s.ClassBits() & 0x8000000) != 0x8000000;
    };
    // Earlier siblings are all checked, because a tall separator may start far above and still
    // reach x. The forward scan stops at the first sibling starting below the reach, which needs
    // siblings sorted by top.
    for (const CDocumentObject* s = x.Prev(); s != nullptr; s = s->Prev()) {
        if (isVertical(*s) && x.IntersectsWithTolerance(s->Rect(), reach, reach)) {
            return true;
        }
    }
    for (const CDocumentObject* s = x.Next(); s != nullptr && s->top < x.bottom + reach; s = s->Next()) {
        if (isVertical(*s) && x.IntersectsWithTolerance(s->Rect(), reach, reach)) {
            return true;
        }
    }
    return false;
}

void CColumnBuilder::BuildColumns() {
    // Afterwards the root holds one or two parts, and each part holds the blocks cut from it. The
    // chaining works inside those blocks, so no chain crosses the gutter or a cut.
    SplitAtGutter();
    for (CDocumentObject* part = root.First(); part != nullptr; part = part->Next()) {
        SplitAtGaps(*part);
        for (CDocumentObject* block = part->First(); block != nullptr; block = block->Next()) {
            ChainBlocks(*block);
        }
    }
}

void CColumnBuilder::SplitAtGutter() {
    // All children first go into one group, so an early return still leaves the level that
    // BuildColumns expects under the root.
    CDocumentObject* g = NewColumnGroup();
    while (CDocumentObject* child = root.First()) {
        child->Detach();
        g->AddChild(child);
    }
    root.AddLast(g);
    if (CGlobalContext::Current().singDetFlag || g->Width() < g->Height() || g->Width() <= 0) {
        return;
    }
    const int l = g->left;
    const int w = g->Width();
    // Adds up object heights per column through their left and right edges; objects without a
    // ProfileMask bit do not block the gutter.
    std::vector<int> profile(static_cast<std::size_t>(w) + 2, 0);
    for (const CDocumentObject* child = g->First(); child != nullptr; child = child->Next()) {
        if ((child->ClassBits() & ProfileMask) == 0) {
            continue;
        }
        profile[std::clamp(child->left - l, 0, w)] += child->Height();
        profile[std::clamp(child->right - l, 0, w)] -= child->Height();
    }
    for (int x = 1; x <= w; x++) {
        profile[x] += profile[x - 1];
    }
    // The gutter must begin between a third and half of the width and is followed no further than
    // two thirds.
    int c = l + w / 3;
    while (c <= l + w / 2 && profile[c - l] >= 1) {
        c++;
    }
    int f = c;
    while (f <= l + 2 * w / 3 && f - l <= w && profile[f - l] == 0) {
        f++;
    }
    // The gutter must be at least a sixteenth of the width, and its centre may miss the group's
    // centre by at most a sixth of the gutter's own width. In a group from 0 to 1600, a gutter
    // from 760 to 880 is 120 wide (100 needed) and f + c differs from 1600 by 40, which is just
    // allowed.
    if (f - c < w / 16 || f - c <= 0 || std::abs(f + c - l - g->right) > (f - c) / 3) {
        return;
    }
    CDocumentObject* first = NewColumnGroup();
    CDocumentObject* second = NewColumnGroup();
    // Only objects ending before f go to the left part, so anything that crosses the gutter
    // without counting in the profile ends up on the right.
    while (CDocumentObject* child = g->First()) {
        child->Detach();
        (child->right < f ? first : second)->AddChild(child);
    }
    DropOutsideLinks(first);
    DropOutsideLinks(second);
    delete g;
    for (CDocumentObject* part : {first, second}) {
        if (part->First()) {
            root.AddLast(part);
        } else {
            delete part;
        }
    }
}

void CColumnBuilder::SplitAtGaps(CDocumentObject& t) {
    CDocumentObject* g2 = NewColumnGroup();
    while (CDocumentObject* child = t.First()) {
        child->Detach();
        g2->AddChild(child);
    }
    t.AddLast(g2);
    if (CGlobalContext::Current().singDetFlag || g2->Height() <= 0) {
        return;
    }
    const int top = g2->top;
    const int h = g2->Height();
    // Counts how many objects lie side by side at each row. A horizontal rule wider than three
    // quarters of the group is left out, so it cannot fill the gap in which it stands.
    std::vector<int> profile(static_cast<std::size_t>(h) + 2, 0);
    long long totalHeight = 0;
    for (const CDocumentObject* child = g2->First(); child != nullptr; child = child->Next()) {
        totalHeight += child->Height();
        if ((child->ClassBits() & 0x4) == 0 || 8 * child->Width() <= 6 * g2->Width()) {
            profile[std::clamp(child->top - top, 0, h)] += 1;
            profile[std::clamp(child->bottom - top, 0, h)] -= 1;
        }
    }
    for (int y = 1; y <= h; y++) {
        profile[y] += profile[y - 1];
    }
    // True when the objects' heights add up to less than the group's height; the larger gap is
    // then required everywhere.
    const bool sparse = totalHeight < h;
    // With a line spacing of 24, a line height of 20 and a lower minimum gap, small is 15 and big
    // is 30.
    const int small = std::max({t.LineSpacing() / 2, 3 * t.LineHeight() / 4, parameters.minimumGap});
    const int big = std::max({5 * t.LineSpacing() / 4, 5 * t.LineHeight() / 4, parameters.minimumGap});
    const auto value = [&](int y) { return profile[y - top]; };
    const int last = top + h;
    std::vector<int> cuts;
    int lastCutPeak = -1;
    int m = top;
    int o = m;
    while (o <= last && value(o) >= 1) {
        o++;
    }
    while (o < last) {
        // The largest number of objects side by side in the stretch above the gap that is about to
        // be measured.
        int peak = value(m);
        for (int y = m; y <= o; y++) {
            peak = std::max(peak, value(y));
        }
        m = o;
        while (m <= last && value(m) == 0) {
            m++;
        }
        if (m > last) {
            break;
        }
        // A gap at least three line heights away from both ends needs the big threshold, while
        // near the top or bottom the small one is enough.
        const bool inside = o >= t.top + 3 * t.LineHeight() && t.bottom - 3 * t.LineHeight() >= m;
        const int threshold = sparse || inside ? big : small;
        if (m - o > threshold) {
            const int cut = (o + m) / 2;
            // If the stretches above this cut and above the previous one were both a single object
            // deep, the earlier cut moves down here. A plain stack is thus kept together instead
            // of being cut at each wide gap.
            if (!cuts.empty() && peak == lastCutPeak && peak == 1) {
                cuts.back() = cut;
            } else {
                cuts.push_back(cut);
            }
            lastCutPeak = peak;
        }
        o = m;
        while (o <= last && value(o) >= 1) {
            o++;
        }
    }
    // The cuts run from top to bottom. Each part takes what ends above its cut and is inserted
    // before g2, so the parts stay in order and g2 keeps whatever lies below the last cut.
    for (const int cut : cuts) {
        CDocumentObject* part = NewColumnGroup();
        CDocumentObject* child = g2->First();
        while (child != nullptr) {
            CDocumentObject* next = child->Next();
            if (child->bottom < cut) {
                child->Detach();
                part->AddChild(child);
            }
            child = next;
        }
        if (!part->First()) {
            delete part;
            continue;
        }
        part->SetRect(ChildrenBounds(*part));
        g2->InsertPrev(part);
        DropOutsideLinks(part);
    }
    if (!g2->First()) {
        delete g2;
        return;
    }
    g2->SetRect(ChildrenBounds(*g2));
    DropOutsideLinks(g2);
}

bool CColumnBuilder::LinesOverlapAcrossGap(const CDocumentObject& a, const CDocumentObject& b) const {
    const int gap = VerticalGap(a.Rect(), b.Rect());
    const int m = std::min(a.LineHeight(), b.LineHeight());
    if (gap < -3 * m || gap > std::max(parameters.minimumGap, m / 2)) {
        return false;
    }
    // Compares the last two lines of the upper object with the first two of the lower one, so a
    // long block is judged by the text next to the gap and not by its full width. The shared width
    // must exceed half of the narrower extent: for widths of 200 and 120, more than 60.
    const CDocumentObject& u = CentreY(b.Rect()) < CentreY(a.Rect()) ? b : a;
    const CDocumentObject& v = &u == &a ? b : a;
    const CRectangularArea e1 = LeafExtent(u, u.bottom - 2 * m, u.bottom + 1);
    const CRectangularArea e2 = LeafExtent(v, v.top - 1, v.top + 2 * m);
    if (e1.IsEmpty() || e2.IsEmpty()) {
        return false;
    }
    return std::min(e1.Width(), e2.Width()) / 2 < HorizontalOverlap(e1, e2);
}

bool CColumnBuilder::VerticallyCompatible(const CDocumentObject& a, const CDocumentObject& b) const {
    const bool fa = (a.ClassBits() & 0x80000) != 0;
    const bool fb = (b.ClassBits() & 0x80000) != 0;
    const int la = a.LineHeight();
    const int lb = b.LineHeight();
    const int widest = std::max(a.Width(), b.Width());
    const int sideShift = std::min(std::abs(a.left - b.left), std::abs(a.right - b.right));
    bool skipSizes = false;
    if (fa == fb) {
        skipSizes = IsSeparatorObject(a) || IsSeparatorObject(b) ||
                    a.IntersectsHorizontally(b.Rect(), -3 * widest / 4) ||
                    (5 * HorizontalOverlap(a.Rect(), b.Rect()) > 3 * widest && sideShift < std::min(la, lb) / 3);
    }
    if (!skipSizes) {
        // Line heights may differ by a factor of two, but only by one and a half if the object
        // with the larger lines is under six of its lines high. For 30 against 18, the pair fails
        // when the first object is less than 180 high.
        if (2 * lb < la || 2 * la < lb || (3 * lb < 2 * la && a.Height() < 6 * la) ||
            (3 * la < 2 * lb && b.Height() < 6 * lb)) {
            return false;
        }
    }
    const int limit = fa != fb ? std::max(a.LineSpacing(), b.LineSpacing()) * 3 / 2 : parameters.verticalGapLimit;
    const int gap = VerticalGap(a.Rect(), b.Rect());
    // A negative gap is an overlap, and its limit is the deeper of 16 times the line height
    // difference and 8 times the smaller line height. Two objects with lines of 20 may overlap by
    // less than 160.
    if (gap >= limit || gap <= std::min(-16 * std::abs(la - lb), -8 * std::min(la, lb))) {
        return false;
    }
    if (3 * HorizontalOverlap(a.Rect(), b.Rect()) <= 2 * std::min(a.Width(), b.Width())) {
        return false;
    }
    if (fa == fb) {
        return true;
    }
    // Objects that differ in the 0x80000 bit must also have widths within a factor of three and
    // agree at one side to within a third of a line.
    if (widest >= 3 * std::min(a.Width(), b.Width())) {
        return false;
    }
    return sideShift < std::min(la, lb) / 3;
}

// The same narrowing as in FindLowerPartner, seen from the lower object. Both must agree,
// otherwise a block below two columns could be chained to one of them.
bool CColumnBuilder::IsOnlyUpperNeighbour(const CDocumentObject& a, const CDocumentObject& b) const {
    std::vector<CDocumentObject*> above = LinkedChainable(b, LD_Above);
    int largestBottom = 0;
    for (const CDocumentObject* n : above) {
        largestBottom = std::max(largestBottom, static_cast<int>(n->bottom));
    }
    // Capped at b's top, so a neighbour reaching into b does not raise the bar for the others.
    // With b.top at 500, lines of 20 and neighbours ending at 495 and 380, y is 495 and the second
    // one goes because 380 is below 415.
    const int y = std::min(largestBottom, static_cast<int>(b.top));
    if (above.size() == 1) {
        return above[0] == &a;
    }
    std::erase_if(above, [&](const CDocumentObject* n) {
        return n->bottom < y - 4 * std::min(b.LineHeight(), n->LineHeight());
    });
    if (above.size() == 1) {
        return above[0] == &a;
    }
    std::erase_if(above, [&](const CDocumentObject* n) {
        return n->bottom < y - std::min(b.LineHeight(), n->LineHeight()) ||
               std::abs(a.LineHeight() - n->LineHeight()) > std::min(a.LineHeight(), n->LineHeight()) / 3;
    });
    if (above.size() != 1) {
        return false;
    }
    const CDocumentObject& r = *above[0];
    if (std::min(b.LineHeight(), r.LineHeight()) < std::min(std::abs(b.left - r.left), std::abs(b.right - r.right)) ||
        !LinesOverlapAcrossGap(b, r)) {
        return false;
    }
    return &r == &a;
}

CGraphLink* CColumnBuilder::FindLowerPartner(CDocumentObject& a) const {
    std::vector<CDocumentObject*> below = LinkedChainable(a, LD_Below);
    int smallestTop = 32767;
    for (const CDocumentObject* n : below) {
        smallestTop = std::min(smallestTop, static_cast<int>(n->top));
    }
    const int y = std::max(smallestTop, static_cast<int>(a.bottom));
    if (below.size() != 1) {
        std::erase_if(below, [&](const CDocumentObject* n) {
            return n->top > y + 4 * std::min(a.LineHeight(), n->LineHeight());
        });
    }
    // Remembers whether distance alone left one candidate. If it did not, the stricter filter on
    // distance and line height has to leave exactly one, and the alignment and line overlap tests
    // apply too. With no neighbour at all the function returns here, so below[0] always exists
    // further down.
    const std::size_t count1 = below.size();
    if (count1 != 1) {
        std::erase_if(below, [&](const CDocumentObject* n) {
            return n->top > y + std::min(a.LineHeight(), n->LineHeight()) ||
                   std::abs(a.LineHeight() - n->LineHeight()) > std::min(a.LineHeight(), n->LineHeight()) / 3;
        });
        if (below.size() != 1) {
            return nullptr;
        }
        const CDocumentObject& r = *below[0];
        if (std::min(a.LineHeight(), r.LineHeight()) <
            std::min(std::abs(a.left - r.left), std::abs(a.right - r.right))) {
            return nullptr;
        }
    }
    const CDocumentObject& b = *below[0];
    if (IsSeparatorObject(a) || IsSeparatorObject(b)) {
        const int span = std::max(a.right, b.right) - std::min(a.left, b.left);
        // A pair involving a separator must share at least two thirds of its joint width.
        if (HorizontalOverlap(a.Rect(), b.Rect()) * 3 / 2 < span) {
            return nullptr;
        }
    }
    if ((count1 != 1 && !LinesOverlapAcrossGap(a, b)) || !VerticallyCompatible(a, b) || !IsOnlyUpperNeighbour(a, b) ||
        JoinedToVerticalSeparator(b)) {
        return nullptr;
    }
    // Returns the link instead of the node because the caller deletes it before merging the two
    // ends.
    for (CGraphLink* link = a.FirstLink(); link != nullptr; link = a.NextLink(link)) {
        if (a.GetDirection(link) == LD_Below && a.OtherNode(link) == &b) {
            return link;
        }
    }
    return nullptr;
}

void CColumnBuilder::ChainBlocks(CDocumentObject& block) {
    CDocumentObject* x = block.First();
    while (x != nullptr) {
        if (IsChainable(*x) && !JoinedToVerticalSeparator(*x)) {
            if (CGraphLink* link = FindLowerPartner(*x)) {
                CDocumentObject* b = Node(x->OtherNode(link));
                CDocumentObject* q = NewColumnGroup();
                // The joining link goes before the others are moved to q; otherwise both of its
                // ends would land on q. The links must also be moved before Absorb, which may
                // delete the absorbed node.
                delete link;
                RetargetLinks(x, q);
                RetargetLinks(b, q);
                x->InsertPrev(q);
                Absorb(*q, x);
                Absorb(*q, b);
                // The walk continues from the group, since the old x is now its child. The group
                // keeps looking for a partner below with its enlarged rectangle until none
                // qualifies.
                x = q;
                while ((link = FindLowerPartner(*x)) != nullptr) {
                    b = Node(x->OtherNode(link));
                    Widen(*x, b->Rect());
                    x->SetClassBits((x->ClassBits() & InheritedMask) | GroupClass);
                    delete link;
                    RetargetLinks(b, x);
                    Absorb(*x, b);
                }
            }
        }
        x = x->Next();
    }
    AddOverlapLinks(block);
    // Small specks overlapping a text object go into it.
    for (CDocumentObject* y = block.First(); y != nullptr; y = y->Next()) {
        if (y->Kind() != DOK_TextBlock && y->Kind() != DOK_TextFragment) {
            continue;
        }
        // Specks are collected first, because deleting one while walking y's links would disturb
        // the walk, and listed once so that none is deleted twice. With a line height of 20 a
        // speck is at most 10 high and 20 wide.
        std::vector<CDocumentObject*> specks;
        for (CGraphLink* link = y->FirstLink(); link != nullptr; link = y->NextLink(link)) {
            CDocumentObject* other = Node(y->OtherNode(link));
            if (y->GetDirection(link) == LD_Overlapping && other->Height() <= y->LineHeight() / 2 &&
                other->Width() <= y->LineHeight() && std::find(specks.begin(), specks.end(), other) == specks.end()) {
                specks.push_back(other);
            }
        }
        for (CDocumentObject* speck : specks) {
            if (y->Kind() == DOK_TextFragment) {
                Widen(*y, speck->Rect());
            }
            delete speck;
        }
    }
}

void CColumnBuilder::Flatten() {
    CDocumentObject* child = root.First();
    while (child != nullptr) {
        // Read before dissolving, which deletes the child; its former contents already stand in
        // front of next and are not visited again.
        CDocumentObject* next = child->Next();
        if (child->Kind() == DOK_Group) {
            Dissolve(child);
        }
        child = next;
    }
    AddOverlapLinks(root);
}

void CReadingOrder::OrderTree(CDocumentObject& tree) {
    // Both following steps need the children sorted by top. The pieces are shared by all levels
    // and cleared for each tree, so this level must be ordered before descending into its groups.
    SortTreeChildrenByTopLeft(tree);
    CutRulePieces(tree);
    OrderChildren(tree);
    for (CDocumentObject* child = tree.First(); child != nullptr; child = child->Next()) {
        if (child->Kind() == DOK_Group) {
            OrderTree(*child);
        }
    }
}

void CReadingOrder::CutRulePieces(const CDocumentObject& tree) {
    pieces.clear();
    int heights = 0;
    int count = 0;
    for (const CDocumentObject* child = tree.First(); child != nullptr; child = child->Next()) {
        if ((child->ClassBits() & ProfileMask) != 0) {
            heights += child->Height();
            count++;
        }
    }
    // A third of the average object height, where the extra 1 in the divisor covers a tree without
    // counted objects. Nine objects with heights adding up to 600 give a = 20 and g = 10; in a
    // tree 900 high, c is then max(60, 600) = 600.
    const int a = heights / (count + 1) / 3;
    const int c = std::max(3 * a, 2 * tree.Height() / 3);
    const int g = a / 2;
    for (const CImageObject* object = separators.First(); object != nullptr; object = object->Next()) {
        const auto* rule = dynamic_cast<const COldImageObject*>(object);
        if (rule == nullptr || !rule->ClassBits().HasAny(0x20) || rule->Height() < c) {
            continue;
        }
        const int w = rule->Width();
        // The rule is reduced to a line one pixel wide and followed downwards. Each object
        // reaching well past it on both sides ends the current piece, and the next begins below
        // that object. Pieces not longer than c are dropped; the others are trimmed by g at
        // objects and kept a away from the tree's edges.
        CRectangularArea q(CentreX(rule->Rect()), rule->top, CentreX(rule->Rect()) + 1, rule->bottom);
        for (const CDocumentObject* k = tree.First(); k != nullptr; k = k->Next()) {
            if ((k->ClassBits() & (ProfileMask | 0x4)) == 0 || !(q.left + 4 * w < k->right) ||
                !(k->left < q.right - 4 * w) || !(k->top < q.bottom && q.top < k->bottom)) {
                continue;
            }
            if (k->top - q.top > c) {
                pieces.emplace_back(q.left, std::max(q.top + g, tree.top + a), q.right,
                                    std::min(k->top - g, tree.bottom - a));
            }
            q.top = k->bottom;
        }
        if (q.Height() > c) {
            pieces.emplace_back(q.left, std::max(tree.top + a, q.top + g), q.right,
                                std::min(q.bottom - g, tree.bottom - a));
        }
    }
}

bool CReadingOrder::ComesBefore(const CDocumentObject& p, const CDocumentObject& z) const {
    const int pcx = CentreX(p.Rect());
    const int zcx = CentreX(z.Rect());
    // True means z belongs before p. The tests run from strong to weak, so their order matters:
    // clear vertical separation first, then for objects sharing rows the vertical centres and the
    // left-to-right position, then rule pieces, and last a plain height comparison. An object
    // above p but clearly off to its right is not decided here, since it may belong to the next
    // column.
    if (z.bottom < p.top && (z.left < pcx || zcx < p.right)) {
        return true;
    }
    if (p.bottom < z.top && (p.left < zcx || pcx < z.right)) {
        return false;
    }
    if (p.top < z.bottom && z.top < p.bottom) {
        if (CentreY(p.Rect()) > z.bottom && (z.left < pcx || zcx < p.right)) {
            return true;
        }
        if (CentreY(z.Rect()) > p.bottom && (p.left < zcx || pcx < z.right)) {
            return false;
        }
        if (p.left > zcx) {
            return true;
        }
        if (z.left > pcx) {
            return false;
        }
    }
    for (const CRectangularArea& s : pieces) {
        // Only a piece running alongside both objects counts; whichever lies to its left is read
        // first.
        if (!(s.top < p.bottom && p.top < s.bottom && s.top < z.bottom && z.top < s.bottom)) {
            continue;
        }
        const int scx = CentreX(s);
        if (p.right < scx && scx < z.left) {
            return false;
        }
        if (z.right < scx && scx < p.left) {
            return true;
        }
    }
    return z.bottom < CentreY(p.Rect());
}

void CReadingOrder::OrderChildren(CDocumentObject& tree) {
    CDocumentObject* restart = nullptr;
    CDocumentObject* z = tree.First();
    while (z != nullptr) {
        // An insertion sort: z moves in front of the first earlier sibling that it precedes, or
        // stays where it is. The next sibling is read first because z may move.
        CDocumentObject* following = z->Next();
        // A horizontal rule wider than nine tenths of the tree closes off what stands before it.
        // Later objects are compared from the rule onwards, so they can move directly in front of
        // it but no further up.
        if ((z->ClassBits() & 0x4) != 0 && 10 * z->Width() > 9 * tree.Width()) {
            restart = z;
        } else {
            for (CDocumentObject* p = restart != nullptr ? restart : tree.First(); p != nullptr && p != z;
                 p = p->Next()) {
                if (ComesBefore(*p, *z)) {
                    p->InsertPrev(z);
                    break;
                }
            }
        }
        z = following;
    }
}

} // namespace LA7
