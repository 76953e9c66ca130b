/*
 * Absorbs narrow pieces of text into a wider group or text block beside them, following the graph
 * links between objects. MergeAlongLinks offers each large enough child as a receiver, and
 * TryMergeNeighbours collects its linked candidates for one direction. Each candidate passes
 * Compatible, on line metrics, and GeometryAllows, on size, gap, line alignment and objects in the
 * way. The candidates are then judged together, and either all of them merge or none.
 * MergeIntoNeighbour hands links and leaves to the receiver, so a candidate's pointer must not be
 * used afterwards.
 */
#include "Models/Legacy/LinkMerger.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"

namespace LA7 {

namespace {

// One of these three bits is enough for an object to count as text.
constexpr std::uint32_t TextObjectMask = 0x41200;
constexpr std::uint32_t InvertedBit = 0x800000;

CDocumentObject* Node(CGraphNode* node) { return static_cast<CDocumentObject*>(node); }

void Widen(CDocumentObject& target, const CRectangularArea& by) {
    target.SetRect(CRectangularArea::UnionOf(target.Rect(), by));
}

// The text elements of an object: a group's of its children, a text block's children
// of a text class, a text fragment of a text class itself.
void CollectTextElements(const CDocumentObject& object, std::vector<const CDocumentObject*>& elements) {
    switch (object.Kind()) {
    case DOK_Group:
        for (const CDocumentObject* child = object.First(); child != nullptr; child = child->Next()) {
            CollectTextElements(*child, elements);
        }
        break;
    case DOK_TextBlock:
        for (const CDocumentObject* child = object.First(); child != nullptr; child = child->Next()) {
            if ((child->ClassBits() & TextObjectMask) != 0) {
                elements.push_back(child);
            }
        }
        break;
    case DOK_TextFragment:
        if ((object.ClassBits() & TextObjectMask) != 0) {
            elements.push_back(&object);
        }
        break;
    default:
        break;
    }
}

void CollectLeaves(CDocumentObject* node, std::vector<CDocumentObject*>& leaves) {
    if (node->First() == nullptr) {
        leaves.push_back(node);
        return;
    }
    for (CDocumentObject* child = node->First(); child != nullptr; child = child->Next()) {
        CollectLeaves(child, leaves);
    }
}

bool OverlapVertically(const CRectangularArea& a, const CRectangularArea& b) {
    return a.top < b.bottom && b.top < a.bottom;
}

// A leaf of a merged object placed into a group: into the first text block beside it.
void PlaceLeaf(CDocumentObject& x, CDocumentObject* leaf) {
    Widen(x, leaf->Rect());
    for (CDocumentObject* z = x.First(); z != nullptr; z = z->Next()) {
        if (!OverlapVertically(z->Rect(), leaf->Rect())) {
            continue;
        }
        Widen(*z, leaf->Rect());
        if (z->Kind() == DOK_TextBlock) {
            z->AddLast(leaf);
            return;
        }
        if (z->Kind() == DOK_TextFragment) {
            delete leaf;
            return;
        }
    }
    x.AddChild(new CDocumentObject(*leaf));
    delete leaf;
}

} // namespace

// The lengths are computed once, when the object is made, so a later change of resolution does not
// reach them.
CLinkMergeParameters::CLinkMergeParameters()
    : neighbourWidthLimit(ScaleByResolution(5, 5)), groupMinimumWidth(ScaleByResolution(1, 1)),
      groupMinimumHeight(ScaleByResolution(1, 4)), reach(ScaleByResolution(1, 2)), widthRatio(2, 1),
      lineHeightTolerance(1, 2), lineSpacingTolerance(1, 5) {}

void CLinkMerger::MergeAlongLinks(CDocumentObject& group) {
    for (const int mode : {LD_Left, LD_Right, LD_Overlapping}) {
        bool merged = true;
        // A merge widens x and gives it new links, which can bring further neighbours into reach,
        // so passes repeat until one changes nothing. The loop over the children survives a merge
        // because x stays in place and only its neighbours are detached.
        while (merged) {
            merged = false;
            for (CDocumentObject* x = group.First(); x != nullptr; x = x->Next()) {
                if ((x->Kind() == DOK_Group || x->Kind() == DOK_TextBlock) &&
                    x->Width() > parameters.groupMinimumWidth && x->Height() > parameters.groupMinimumHeight &&
                    TryMergeNeighbours(*x, mode)) {
                    merged = true;
                }
            }
        }
    }
}

bool CLinkMerger::TryMergeNeighbours(CDocumentObject& x, int mode) {
    std::vector<CDocumentObject*> found;
    const int widthLimit = std::min(parameters.neighbourWidthLimit, 12 * x.LineHeight());
    // Candidates are only collected here, since merging changes the very links being walked. An
    // object reached over several links is taken once; a second merge would work on a node already
    // absorbed.
    for (CGraphLink* link = x.FirstLink(); link != nullptr; link = x.NextLink(link)) {
        CDocumentObject* n = Node(x.OtherNode(link));
        // The comparison relies on the order of the kinds: those after DOK_TextFragment are never
        // absorbed.
        if (n->Kind() > DOK_TextFragment || n->GetDirection(link) != mode || n->Width() > widthLimit ||
            std::find(found.begin(), found.end(), n) != found.end()) {
            continue;
        }
        if (Compatible(*n, x) && GeometryAllows(*n, x)) {
            found.push_back(n);
        }
    }
    if (found.empty()) {
        return false;
    }
    std::stable_sort(found.begin(), found.end(), [](const CDocumentObject* a, const CDocumentObject* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
    // After sorting, the front is the topmost candidate and the back the one that starts lowest.
    // Together they must fit x as a column, sharing its neighbour above and below.
    if (!SharesNeighbour(*found.front(), x, LD_Above) || !SharesNeighbour(*found.back(), x, LD_Below)) {
        return false;
    }
    CRectangularArea u;
    for (const CDocumentObject* n : found) {
        u.Union(u, n->Rect());
    }
    // Candidates that all start below the middle of x are refused: with x from 100 to 300, a union
    // starting at 210 fails.
    if (mode == LD_Right && static_cast<std::int16_t>((x.top + x.bottom) / 2) < u.top) {
        return false;
    }
    // Here the candidates must span at least half of x: for a height of 200, a union of 99 fails
    // and one of 100 passes.
    if (mode == LD_Left && 2 * u.Height() < x.Height()) {
        return false;
    }
    for (CDocumentObject* n : found) {
        MergeIntoNeighbour(n, &x);
    }
    return true;
}

bool CLinkMerger::Compatible(const CDocumentObject& n, const CDocumentObject& x) const {
    const int lineHeights = std::max(n.LineHeight(), x.LineHeight());
    const OxObj::rational& ht = parameters.lineHeightTolerance;
    // Multiplying out avoids division, and long long avoids overflow. With the tolerance 1/2, line
    // heights 20 and 10 pass (20 > 20 is false), while 20 and 9 fail (22 > 20).
    if (static_cast<long long>(std::abs(n.LineHeight() - x.LineHeight())) * ht.denominator >
        static_cast<long long>(lineHeights) * ht.numerator) {
        return false;
    }
    // A spacing of zero in n gives nothing to compare. Otherwise equality already refuses: at 1/5,
    // spacings 10 for x and 8 for n give 10 >= 10.
    if (n.LineSpacing() != 0) {
        const int spacings = std::max(n.LineSpacing(), x.LineSpacing());
        const OxObj::rational& st = parameters.lineSpacingTolerance;
        if (static_cast<long long>(x.LineSpacing() - n.LineSpacing()) * st.denominator >=
            static_cast<long long>(spacings) * st.numerator) {
            return false;
        }
    }
    return ((n.ClassBits() ^ x.ClassBits()) & InvertedBit) == 0;
}

bool CLinkMerger::GeometryAllows(const CDocumentObject& n, const CDocumentObject& x) const {
    const int pitch = std::max(n.LineSpacing() + n.LineHeight(), x.LineSpacing() + x.LineHeight());
    const int side = std::min(n.left - pageRect.left, pageRect.right - n.right);
    if (side < x.LineHeight() / 4) {
        return false;
    }
    // The cap by the width of n comes after the doubling, so a narrow n gains little from the
    // flag. With reach 150, line height 20 and n 30 wide, g is 100, doubled to 200, then cut to
    // 150.
    int g = std::min(parameters.reach, 5 * x.LineHeight());
    if (CGlobalContext::Current().singDetFlag) {
        g *= 2;
    }
    g = std::min(g, 5 * n.Width());
    if (!x.IntersectsWithTolerance(n.Rect(), g, 7 * n.Height() / 8)) {
        return false;
    }
    // With the ratio 2/1, x must be more than twice as wide as n, and n may exceed the height of x
    // by one line pitch at most.
    if (static_cast<long long>(x.Width()) * parameters.widthRatio.denominator <=
                static_cast<long long>(n.Width()) * parameters.widthRatio.numerator ||
        x.Height() + pitch < n.Height()) {
        return false;
    }
    // The horizontal gap, negative when the two overlap sideways. With n 30 wide, g 150 and side
    // 40, a gap of up to 110 is accepted; an n nearer the page edge is allowed less.
    const int m = std::max(x.left - n.right, n.left - x.right);
    return (n.Width() + g + side) / 2 >= m && LinesContinue(n, x) && NothingBetween(n, x);
}

// Bottoms may differ by half the smaller height and a third of the larger, and the middle of p
// must lie well inside q. For p 100 to 120, q 100 to 124 passes, but q 100 to 131 fails, as 2 * 11
// > 20. The test is not symmetric.
bool SameLine(const CRectangularArea& p, const CRectangularArea& q) {
    const int e = std::abs(q.bottom - p.bottom);
    if (2 * e > std::min(p.Height(), q.Height()) || 3 * e > std::max(p.Height(), q.Height())) {
        return false;
    }
    const int c = static_cast<std::int16_t>((p.top + p.bottom) / 2);
    if (4 * (q.bottom - c) < q.Height()) {
        return false;
    }
    const int k = q.Height() <= p.Height() ? 8 : 5;
    return k * (c - q.top) >= q.Height();
}

bool LinesContinue(const CDocumentObject& n, const CDocumentObject& x) {
    std::vector<const CDocumentObject*> own;
    std::vector<const CDocumentObject*> other;
    CollectTextElements(n, own);
    CollectTextElements(x, other);
    std::size_t cursor = 0;
    int unmatched = 0;
    for (const CDocumentObject* p : own) {
        // The cursor never moves back, so both lists must run from top to bottom. It skips
        // elements of x that end at or above the middle of p.
        while (cursor < other.size() && (p->top + p->bottom) / 2 >= other[cursor]->bottom) {
            cursor++;
        }
        if (cursor >= other.size() || !SameLine(p->Rect(), other[cursor]->Rect())) {
            unmatched++;
        }
    }
    // Up to 7 elements must all match, 8 to 15 may miss one, and 16 or more may miss two. An n
    // without text elements passes.
    return unmatched <= std::min(static_cast<int>(own.size()) / 8, 2);
}

bool NothingBetween(const CDocumentObject& n, const CDocumentObject& x) {
    const CDocumentObject* parent = x.Parent();
    if (parent == nullptr) {
        return true;
    }
    const int cx = (n.left + n.right) / 2;
    const int cy = (n.top + n.bottom) / 2;
    const int nCentre = cx;
    const int xCentre = (x.left + x.right) / 2;
    for (const CDocumentObject* s = parent->First(); s != nullptr; s = s->Next()) {
        if (s == &n || s == &x) {
            continue;
        }
        const bool text = (s->ClassBits() & TextObjectMask) != 0;
        const bool picture = (s->ClassBits() & 0x1) != 0;
        if (text && s->left <= cx && cx < s->right && s->top <= cy && cy < s->bottom) {
            return false;
        }
        if (picture && s->Intersects(n.Rect())) {
            return false;
        }
        if (text || picture) {
            const int h = std::min(s->Height(), x.Height());
            const int sc = (s->left + s->right) / 2;
            // An object blocks the merge when its centre lies strictly between those of n and x
            // and it overlaps both vertically by more than a third of h. For h 90 that means more
            // than 30 with each.
            if (s->GetVerticalOverlap(n.Rect(), 0) > h / 3 && s->GetVerticalOverlap(x.Rect(), 0) > h / 3 &&
                std::min(nCentre, xCentre) < sc && sc < std::max(nCentre, xCentre)) {
                return false;
            }
        }
    }
    return true;
}

bool SharesNeighbour(const CDocumentObject& n, const CDocumentObject& x, int k) {
    bool any = false;
    for (CGraphLink* link = n.FirstLink(); link != nullptr; link = n.NextLink(link)) {
        if (n.GetDirection(link) != k) {
            continue;
        }
        any = true;
        const CGraphNode* other = n.OtherNode(link);
        if (other == &x) {
            return true;
        }
        for (CGraphLink* own = x.FirstLink(); own != nullptr; own = x.NextLink(own)) {
            if (x.GetDirection(own) == k && x.OtherNode(own) == other) {
                return true;
            }
        }
    }
    // With no link in direction k nothing contradicts the merge; with links, none led to x or to a
    // neighbour x has on that side.
    return !any;
}

void MergeIntoNeighbour(CDocumentObject* n, CDocumentObject* x) {
    // Links move first, while n still exists.
    RetargetLinks(n, x);
    n->Detach();
    std::vector<CDocumentObject*> leaves;
    CollectLeaves(n, leaves);
    // Must be read before the leaves are detached. A childless n is its own single leaf, so it is
    // passed on below instead of being deleted here.
    const bool hadChildren = n->First() != nullptr;
    for (CDocumentObject* leaf : leaves) {
        if (hadChildren) {
            leaf->Detach();
        }
    }
    if (hadChildren) {
        delete n;
    }
    for (CDocumentObject* leaf : leaves) {
        if (x->Kind() == DOK_Group) {
            PlaceLeaf(*x, leaf);
        } else {
            Widen(*x, leaf->Rect());
            x->AddLast(leaf);
        }
    }
    // Leaves were appended at the end, so the order that LinesContinue depends on is restored
    // before x is compared again.
    SortTreeChildrenByTopLeft(*x);
}

} // namespace LA7
