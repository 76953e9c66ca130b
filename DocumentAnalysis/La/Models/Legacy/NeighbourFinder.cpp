/*
 * Builds the first document tree from the old image objects and links the root's children as
 * neighbours. The objects go in first, then the rules that underline none of them, then come the
 * links, the text margins and the sort, and each step reads what the earlier ones left. One search
 * that looks only to the right serves both axes: LinkChildren swaps the axes of the boxes to get
 * the vertical neighbours, relabels those links and searches again on the true boxes. The member
 * tolerance holds the overlap limit of the current pass, so it must be set before FindNeighbours
 * runs.
 */
#include "Models/Legacy/NeighbourFinder.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "OxObj/Exception.h"

namespace LA7 {

namespace {

constexpr std::uint32_t SeparatorMask = 0x3000003c;
constexpr std::uint32_t ExcludedBit = 0x400000;

CDocumentObject* Node(CGraphNode* node) { return static_cast<CDocumentObject*>(node); }

// The answer depends on the current axes: while the page is transposed, a horizontal rule is tall
// and a vertical one is flat. A rule 200 wide and 2 high therefore drops out of the search for
// left and right neighbours but takes part in the one for above and below.
bool IsFlatSeparator(const CDocumentObject& object) {
    return IsSeparatorObject(object) && object.Width() > object.Height();
}

// Swapping the axes is its own inverse, so a second call restores the box.
void Transpose(CDocumentObject& object) {
    object.SetRect(CRectangularArea(object.top, object.left, object.bottom, object.right));
}

// The parts of the old object as children, recursively, leaving out excluded parts.
void AddParts(CDocumentObject& target, const COldImageObject& source) {
    for (const CImageObject* part = source.Parts().First(); part != nullptr; part = part->Next()) {
        const auto* old = dynamic_cast<const COldImageObject*>(part);
        // An excluded part is dropped together with its own parts, since the recursion below is
        // not reached for it.
        if (old == nullptr || old->ClassBits().HasAny(ExcludedBit)) {
            continue;
        }
        auto* child = new CDocumentObject(*old);
        target.AddLast(child);
        AddParts(*child, *old);
    }
}

// A vertical rule of the list that meets the rectangle widened by the reach.
bool TouchesVerticalRule(const COldImageObject& rule, const CImageObjectList& separators) {
    const int reach = ScaleByResolution(1, 20);
    const auto isVertical = [](const COldImageObject& s) {
        return s.ClassBits().HasAny(0x8) && !s.ClassBits().HasAll(0x8000000);
    };
    bool after = false;
    for (const CImageObject* object = separators.First(); object != nullptr; object = object->Next()) {
        if (object == &rule) {
            after = true;
            continue;
        }
        // The early stop relies on the objects after the rule coming in order of their tops; those
        // before the rule are tested without it.
        if (after && object->top >= rule.bottom + reach) {
            break;
        }
        const auto* s = dynamic_cast<const COldImageObject*>(object);
        if (s != nullptr && isVertical(*s) && rule.IntersectsWithTolerance(s->Rect(), reach, reach)) {
            return true;
        }
    }
    return false;
}

// The rule may cut into the text from below, and it may be shorter than the text but hardly
// longer. With a line height of 30 and text from 100 to 500 ending at 200, the rule's top must be
// at most 214, its left at least 91 and its right at most 509.
bool LiesUnder(const CRectangularArea& t, int lineHeight, const CRectangularArea& s) {
    return t.top < s.top && s.top - t.bottom < lineHeight / 2 &&
           std::max(t.left - s.left, s.right - t.right) < lineHeight / 3;
}

bool LiesOver(const CRectangularArea& t, int lineHeight, const CRectangularArea& s) {
    return s.bottom < t.bottom && t.top - s.bottom < lineHeight / 2 &&
           std::max(t.left - s.left, s.right - t.right) < lineHeight / 3;
}

// A text block with a horizontal rule over it as well as under it, the two of one extent, is set off by
// them (a pull quote between rules): the rule under it underlines none of its lines.
bool SetOffByRules(const CDocumentObject& t, const COldImageObject& rule, const CImageObjectList& separators) {
    if (t.Kind() != DOK_TextBlock) {
        return false;
    }
    const int tolerance = t.LineHeight() / 3;
    for (const CImageObject* object = separators.First(); object != nullptr; object = object->Next()) {
        const auto* s = dynamic_cast<const COldImageObject*>(object);
        if (s != nullptr && s != &rule && s->ClassBits().HasAny(0x4) && LiesOver(t.Rect(), t.LineHeight(), s->Rect()) &&
            std::abs(s->left - rule.left) < tolerance && std::abs(s->right - rule.right) < tolerance) {
            return true;
        }
    }
    return false;
}

} // namespace

CNeighbourParameters::CNeighbourParameters()
    : horizontalTolerance(0), verticalTolerance(0), minimumMargin(ScaleByResolution(1, 72)),
      verticalMargin(ScaleByResolution(1, 72)), occlusionLimit(ScaleByResolution(1, 4)) {}

bool IsSeparatorObject(const CDocumentObject& object) { return (object.ClassBits() & SeparatorMask) != 0; }

// Text is keyed a little inside its edge, so boxes that overlap slightly still count as side by
// side: left 100 with a line height of 40 gives 130. Other kinds use their centre for both keys.
// In text narrower than one and a half line heights the left key lies right of the right key.
int LeftKey(const CDocumentObject& o) {
    if (o.Kind() == DOK_Group || o.Kind() == DOK_TextBlock) {
        return o.left + 3 * o.LineHeight() / 4;
    }
    return static_cast<std::int16_t>((o.left + o.right) / 2);
}

int RightKey(const CDocumentObject& o) {
    if (o.Kind() == DOK_Group || o.Kind() == DOK_TextBlock) {
        return o.right - 3 * o.LineHeight() / 4;
    }
    return static_cast<std::int16_t>((o.left + o.right) / 2);
}

bool CNeighbourFinder::IsUnderline(const CDocumentObject& root, const COldImageObject& rule,
                                   const CImageObjectList& separators) const {
    if (TouchesVerticalRule(rule, separators)) {
        return false;
    }
    for (const CDocumentObject* t = root.First(); t != nullptr; t = t->Next()) {
        // This relies on the order of the kind values: those after DOK_TextFragment are not
        // treated as text.
        if (t->Kind() > DOK_TextFragment) {
            continue;
        }
        CRectangularArea widened = t->Rect();
        // A coarse test comes first: text more than half a line height above or below the rule is
        // passed over before its children are looked at.
        widened.top = static_cast<std::int16_t>(widened.top - t->LineHeight() / 2);
        widened.bottom = static_cast<std::int16_t>(widened.bottom + t->LineHeight() / 2);
        if (!widened.Intersects(rule.Rect())) {
            continue;
        }
        if (t->Kind() != DOK_Group) {
            if (LiesUnder(t->Rect(), t->LineHeight(), rule.Rect()) && !SetOffByRules(*t, rule, separators)) {
                return true;
            }
            continue;
        }
        // Each child of a group is tested by itself but with the line height of the group, and
        // rules that set a block off are not considered here.
        for (const CDocumentObject* c = t->First(); c != nullptr; c = c->Next()) {
            if (LiesUnder(c->Rect(), t->LineHeight(), rule.Rect())) {
                return true;
            }
        }
    }
    return false;
}

CDocumentObject* CNeighbourFinder::BuildDocumentTree(const CImageObjectList& objects,
                                                     const CImageObjectList& separators) {
    auto* root = new CDocumentObject(DOK_Group);
    // The root covers the whole positive range of the 16 bit coordinates, so it needs no fitting
    // to its children.
    root->SetRect(CRectangularArea(0, 0, 32767, 32767));
    for (const CImageObject* object = objects.First(); object != nullptr; object = object->Next()) {
        const auto* old = dynamic_cast<const COldImageObject*>(object);
        if (old == nullptr || old->ClassBits().HasAny(ExcludedBit)) {
            continue;
        }
        auto* node = new CDocumentObject(*old);
        root->AddChild(node);
        AddParts(*node, *old);
        // A picture also keeps clones of its old parts, and here excluded parts are not left out
        // as they are in AddParts.
        if (node->Kind() == DOK_Picture) {
            for (const CImageObject* part = old->Parts().First(); part != nullptr; part = part->Next()) {
                node->SourceObjects().AddLast(part->Clone(false));
            }
        }
    }
    for (const CImageObject* object = separators.First(); object != nullptr; object = object->Next()) {
        const auto* s = dynamic_cast<const COldImageObject*>(object);
        if (s == nullptr) {
            continue;
        }
        // The underline test searches the children of the root, so the text must already be in the
        // tree. An underline gets no node, unless its class also has the bit 0x8.
        const bool horizontal = s->ClassBits().HasAny(0x4) && !IsUnderline(*root, *s, separators);
        if (!horizontal && !s->ClassBits().HasAny(0x8)) {
            continue;
        }
        auto* node = new CDocumentObject(*s);
        for (const CImageObject* part = s->Parts().First(); part != nullptr; part = part->Next()) {
            const auto* old = dynamic_cast<const COldImageObject*>(part);
            if (old != nullptr) {
                node->AddLast(new CDocumentObject(*old));
            }
        }
        root->AddChild(node);
    }
    // The links must exist before the margins, which are measured along them, and must be found on
    // the boxes before widening. The sort comes last because widening moves the top left corners.
    LinkChildren(*root);
    for (CDocumentObject* child = root->First(); child != nullptr; child = child->Next()) {
        if (child->Kind() == DOK_TextBlock || child->Kind() == DOK_TextFragment) {
            ApplyMargins(*child);
        }
    }
    SortTreeChildrenByTopLeft(*root);
    return root;
}

void CNeighbourFinder::RecomputeLinks(CDocumentObject& root) {
    for (CDocumentObject* child = root.First(); child != nullptr; child = child->Next()) {
        // The loop asks for the first link each time, so it ends only because a deleted link takes
        // itself off its node. LinkChildren needs this clean start: an old vertical link would
        // raise its internal error.
        while (CGraphLink* link = child->FirstLink()) {
            delete link;
        }
    }
    LinkChildren(root);
    SortTreeChildren(root);
}

void CNeighbourFinder::LinkChildren(CDocumentObject& root) {
    // The vertical neighbours are found as horizontal ones of the transposed page.
    for (CDocumentObject* child = root.First(); child != nullptr; child = child->Next()) {
        Transpose(*child);
    }
    tolerance = parameters.verticalTolerance;
    for (CDocumentObject* child = root.First(); child != nullptr; child = child->Next()) {
        FindNeighbours(root, *child);
    }
    for (CDocumentObject* child = root.First(); child != nullptr; child = child->Next()) {
        Transpose(*child);
    }
    // Until now the links carry the directions of the transposed page, where right stands for
    // below. They must be renamed before the next pass adds real left and right links, which could
    // not be told apart from them. Each link is met from both ends, and each end has its own
    // direction.
    for (CDocumentObject* child = root.First(); child != nullptr; child = child->Next()) {
        for (CGraphLink* link = child->FirstLink(); link != nullptr; link = child->NextLink(link)) {
            const int direction = child->GetDirection(link);
            if (direction == LD_Right) {
                child->SetDirection(link, LD_Below);
            } else if (direction == LD_Left) {
                child->SetDirection(link, LD_Above);
            } else {
                OX_INTERNAL_ERROR_AT("NeibFind", 26);
            }
        }
    }
    tolerance = parameters.horizontalTolerance;
    for (CDocumentObject* child = root.First(); child != nullptr; child = child->Next()) {
        FindNeighbours(root, *child);
    }
}

void CNeighbourFinder::FindNeighbours(CDocumentObject& root, CDocumentObject& x) {
    if (IsFlatSeparator(x)) {
        return;
    }
    std::vector<CDocumentObject*> candidates;
    // Both keys of a neighbour must lie further right, and the vertical overlap must exceed the
    // tolerance. The strict comparison of left keys means that a pair is found from one side only
    // and gets one link per pass.
    for (CDocumentObject* y = root.First(); y != nullptr; y = y->Next()) {
        if (y != &x && LeftKey(x) < LeftKey(*y) && y->bottom > x.top + tolerance && y->top < x.bottom - tolerance &&
            RightKey(x) < RightKey(*y) && !IsFlatSeparator(*y)) {
            candidates.push_back(y);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const CDocumentObject* a, const CDocumentObject* b) { return LeftKey(*a) < LeftKey(*b); });
    // A candidate is hidden when a nearer one stands clear between it and x and overlaps it by
    // more than g. For heights of 40 and 200 and a limit of 75, g is 20: with n from 100 to 140,
    // an m starting at 110 is dropped and one starting at 130 stays. Going from the far end keeps
    // the lower indices valid, and lets a candidate hide others even if it is dropped later
    // itself.
    for (int a = static_cast<int>(candidates.size()) - 1; a >= 1; a--) {
        const CDocumentObject& m = *candidates[a];
        for (int j = 0; j < a; j++) {
            const CDocumentObject& n = *candidates[j];
            const int g = std::min(parameters.occlusionLimit, std::min(n.Height(), m.Height()) / 2);
            if (m.bottom > n.top + tolerance && m.top < n.bottom - tolerance && RightKey(n) < RightKey(m) &&
                m.top + g < n.bottom && n.top < m.bottom - g && RightKey(n) < LeftKey(m) && RightKey(x) < LeftKey(n)) {
                candidates.erase(candidates.begin() + a);
                break;
            }
        }
    }
    for (CDocumentObject* candidate : candidates) {
        auto* link = new CGraphLink(&x, candidate);
        x.SetDirection(link, LD_Right);
        candidate->SetDirection(link, LD_Left);
    }
}

void CNeighbourFinder::ApplyMargins(CDocumentObject& x) const {
    // These start values stand for no neighbour on that side. Without one, the space on the left
    // counts from the page edge, and the space on the right is so large that the upper limit
    // applies.
    int highestBottom = INT_MIN;
    int largestRight = INT_MIN;
    int smallestLeft = INT_MAX;
    for (CGraphLink* link = x.FirstLink(); link != nullptr; link = x.NextLink(link)) {
        const CDocumentObject& n = *Node(x.OtherNode(link));
        switch (x.GetDirection(link)) {
        case LD_Above:
            highestBottom = std::max(highestBottom, static_cast<int>(n.bottom));
            break;
        case LD_Left:
            largestRight = std::max(largestRight, static_cast<int>(n.right));
            break;
        case LD_Right:
            smallestLeft = std::min(smallestLeft, static_cast<int>(n.left));
            break;
        default:
            break;
        }
    }
    const int lowest = parameters.minimumMargin;
    const int highest = 4 * parameters.minimumMargin;
    const int above = highestBottom == INT_MIN ? 0 : x.top - highestBottom;
    const int a = std::min(above / 2, x.LineHeight() / 4);
    // With a minimum margin of 4 the limits are 4 and 16, so a gap of 20 gives 10 and one of 100
    // gives 16. Blocks are widened one after another, so a later one measures its gap to a
    // neighbour that may already be wider.
    const int leftMargin = std::clamp((x.left - (largestRight == INT_MIN ? 0 : largestRight)) / 2, lowest, highest);
    // The wider type keeps the subtraction from overflowing when there is no right neighbour and
    // x.right is negative.
    const long long rightSpace = static_cast<long long>(smallestLeft) - x.right;
    const int rightMargin = static_cast<int>(std::clamp<long long>(rightSpace / 2, lowest, highest));
    const int topMargin = std::max(a, parameters.verticalMargin);
    const auto widen = [&](CRectangularArea& r, int up) {
        r.top = static_cast<std::int16_t>(std::max(0, r.top - up));
        r.left = static_cast<std::int16_t>(std::max(0, r.left - leftMargin));
        r.bottom = static_cast<std::int16_t>(r.bottom + parameters.verticalMargin);
        r.right = static_cast<std::int16_t>(r.right + rightMargin);
    };
    CRectangularArea rect = x.Rect();
    widen(rect, topMargin);
    x.SetRect(rect);
    // Only the first child shares the larger top margin, because it stands at the top edge of the
    // block.
    for (CDocumentObject* child = x.First(); child != nullptr; child = child->Next()) {
        CRectangularArea r = child->Rect();
        widen(r, child == x.First() ? topMargin : parameters.verticalMargin);
        child->SetRect(r);
    }
}

} // namespace LA7
