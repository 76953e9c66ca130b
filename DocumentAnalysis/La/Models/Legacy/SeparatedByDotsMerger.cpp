/*
 * Joins two text columns that a vertical dotted rule separates, when the rule's dots show that
 * they are rows of one text. The scan of a group hands each such rule to MergeAcrossDottedRule,
 * which finds one column on each side through the rule's links, compares their sizes and then
 * their lines, and at last checks the dots against the right column's lines. Nothing is changed
 * until all tests have passed; then the rule and the left column are merged into the right one.
 * The neighbour links must therefore be up to date, and the line lists must run from top to
 * bottom.
 */
#include "Models/Legacy/SeparatedByDotsMerger.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Models/Legacy/LinkMerger.h"

namespace LA7 {

namespace {

// Results of RowRelation, read from its first argument: RowAbove means that the first box lies
// above the second. RowConflict is an overlap too large for separate rows and too small for one
// row.
constexpr int RowBelow = 0;
constexpr int RowAbove = 1;
constexpr int SameRow = 2;
constexpr int RowConflict = 3;

CDocumentObject* Node(CGraphNode* node) { return static_cast<CDocumentObject*>(node); }

bool IsVerticalDottedRule(const CDocumentObject& object) {
    return (object.ClassBits() & 0x8) != 0 && (object.ClassBits() & 0x40) == 0x40;
}

// The gap is negative when the two overlap sideways: 100 to 200 against 230 to 300 gives 30,
// against 180 to 300 it gives -20.
int HorizontalGap(const CRectangularArea& a, const CRectangularArea& b) {
    return std::max(b.left - a.right, a.left - b.right);
}

// The text lines of an object in tree order.
void CollectLines(const CDocumentObject& object, std::vector<const CDocumentObject*>& lines) {
    if (object.Kind() == DOK_Group) {
        for (const CDocumentObject* child = object.First(); child != nullptr; child = child->Next()) {
            CollectLines(*child, lines);
        }
    } else if (object.Kind() == DOK_TextBlock) {
        for (const CDocumentObject* child = object.First(); child != nullptr; child = child->Next()) {
            // Fragments without either of these class bits are not counted as lines, so they
            // neither need a partner nor spoil the pairing.
            if (child->Kind() == DOK_TextFragment && (child->ClassBits() & 0x1200) != 0) {
                lines.push_back(child);
            }
        }
    } else if (object.Kind() == DOK_TextFragment && (object.ClassBits() & 0x1200) != 0) {
        lines.push_back(&object);
    }
}

// The nearest candidate, alone among those within its width of it, or null.
CDocumentObject* SingleNearest(const std::vector<CDocumentObject*>& candidates, const CDocumentObject& rule) {
    const CDocumentObject* nearest = nullptr;
    int nearestGap = INT_MAX;
    for (const CDocumentObject* c : candidates) {
        const int gap = HorizontalGap(c->Rect(), rule.Rect());
        if (gap < nearestGap) {
            nearestGap = gap;
            nearest = c;
        }
    }
    if (nearest == nullptr) {
        return nullptr;
    }
    CDocumentObject* single = nullptr;
    for (CDocumentObject* c : candidates) {
        // The nearest candidate passes this itself, so a second one in the window makes the choice
        // ambiguous. With the nearest at gap 10 and 200 wide, another at 150 gives null, while one
        // at 300 does not matter.
        if (HorizontalGap(c->Rect(), rule.Rect()) <= nearestGap + nearest->Width()) {
            if (single != nullptr) {
                return nullptr;
            }
            single = c;
        }
    }
    return single;
}

bool ColumnsCompatible(const CDocumentObject& r, const CDocumentObject& l, const CDocumentObject& s) {
    return &r != &l && r.bottom >= l.bottom - l.LineHeight() / 2 && 2 * r.Height() >= l.Height() && s.top >= r.top &&
           s.bottom <= r.bottom && 3 * r.Width() >= l.Width() && 5 * l.Width() >= r.Width() &&
           3 * l.LineHeight() >= 2 * r.LineHeight() && 3 * r.LineHeight() >= 2 * l.LineHeight() &&
           std::max(r.Width(), l.Width()) >= HorizontalGap(r.Rect(), l.Rect());
}

// Every left line finds its row among the right lines.
bool RowsPairUp(const std::vector<const CDocumentObject*>& right, const std::vector<const CDocumentObject*>& left) {
    std::size_t i = 0;
    std::size_t j = 0;
    bool paired = false;
    while (i < right.size() && j < left.size()) {
        const CRectangularArea& r = right[i]->Rect();
        const CRectangularArea& l = left[j]->Rect();
        // Right lines without a partner are passed over anywhere. Left lines without one are
        // passed over only before the first pair, as with a heading on top; after it they end the
        // test.
        switch (RowRelation(r, l)) {
        case RowAbove:
            i++;
            break;
        case RowBelow:
            if (paired) {
                return false;
            }
            j++;
            break;
        case SameRow:
            paired = true;
            // A row may be broken into several pieces, so the pieces that share a row with its
            // first one are used up together on both sides.
            for (i++; i < right.size() && RowRelation(right[i]->Rect(), r) == SameRow; i++) {
            }
            for (j++; j < left.size() && RowRelation(left[j]->Rect(), l) == SameRow; j++) {
            }
            break;
        default:
            return false;
        }
    }
    return j >= left.size();
}

// The longer side must stay under three times the shorter: 10 by 29 passes, 10 by 30 does not, and
// neither does a box with an empty side.
bool IsCompact(const CRectangularArea& d) {
    return std::max(d.Width(), d.Height()) < 3 * std::min(d.Width(), d.Height());
}

bool WithinVertically(const CRectangularArea& inner, const CRectangularArea& outer) {
    return inner.top >= outer.top && inner.bottom <= outer.bottom;
}

// The rule's dots stand in pairs on the right column's rows.
bool DotsOnRows(const CDocumentObject& rule, const std::vector<const CDocumentObject*>& right) {
    const CDocumentObject* d = rule.First();
    if (d == nullptr) {
        return false;
    }
    std::size_t i = 0;
    const int centre = (d->top + d->bottom) / 2;
    // Rows that end above the centre of the first dot carry no dots and are skipped; from there on
    // no row may be left out.
    while (i < right.size() && right[i]->bottom < centre) {
        i++;
    }
    while (d != nullptr) {
        if (i >= right.size()) {
            return false;
        }
        const CRectangularArea& r = right[i]->Rect();
        const CDocumentObject* next = d->Next();
        // Each row uses up two dots, so an odd number fails for want of a second one. Six dots
        // need three rows in succession; rows below the last pair are not looked at.
        if (!IsCompact(d->Rect()) || !WithinVertically(d->Rect(), r) || next == nullptr ||
            !WithinVertically(next->Rect(), r)) {
            return false;
        }
        for (i++; i < right.size() && RowRelation(right[i]->Rect(), r) == SameRow; i++) {
        }
        d = next->Next();
    }
    return true;
}

} // namespace

int RowRelation(const CRectangularArea& p, const CRectangularArea& q) {
    // The common height is compared with the larger height. For 100 to 130, a box at 105 to 135
    // shares 25 of 30 and is on the same row, one at 115 to 145 shares 15 and conflicts, and one
    // at 125 to 155 shares 5, so the centres decide and the first is above.
    const int h = std::max(0, std::min(p.bottom, q.bottom) - std::max(p.top, q.top));
    const int g = std::max(p.Height(), q.Height());
    if (3 * h >= 2 * g) {
        return SameRow;
    }
    if (4 * h >= g) {
        return RowConflict;
    }
    return p.top + p.bottom < q.top + q.bottom ? RowAbove : RowBelow;
}

bool MergeAcrossDottedRule(CDocumentObject& rule) {
    std::vector<CDocumentObject*> rights;
    std::vector<CDocumentObject*> lefts;
    for (CGraphLink* link = rule.FirstLink(); link != nullptr; link = rule.NextLink(link)) {
        CDocumentObject* other = Node(rule.OtherNode(link));
        const int direction = rule.GetDirection(link);
        if (other->Kind() > DOK_TextFragment || (direction != LD_Right && direction != LD_Left)) {
            continue;
        }
        std::vector<CDocumentObject*>& side = direction == LD_Right ? rights : lefts;
        // An object linked twice to the rule must be listed once, or SingleNearest would take it
        // for two rivals and give null.
        if (std::find(side.begin(), side.end(), other) == side.end()) {
            side.push_back(other);
        }
    }
    CDocumentObject* r = SingleNearest(rights, rule);
    CDocumentObject* l = SingleNearest(lefts, rule);
    if (r == nullptr || l == nullptr || !ColumnsCompatible(*r, *l, rule)) {
        return false;
    }
    std::vector<const CDocumentObject*> rightLines;
    std::vector<const CDocumentObject*> leftLines;
    CollectLines(*r, rightLines);
    CollectLines(*l, leftLines);
    if (!RowsPairUp(rightLines, leftLines) || !DotsOnRows(rule, rightLines)) {
        return false;
    }
    // Merging the rule first moves its link with the left column over to r, so the second merge
    // finds the two as direct neighbours. Both calls delete their first argument, and only r may
    // be used afterwards.
    MergeIntoNeighbour(&rule, r);
    MergeIntoNeighbour(l, r);
    return true;
}

void MergeDotSeparatedColumns(CDocumentObject& group) {
    CDocumentObject* child = group.First();
    while (child != nullptr) {
        if (IsVerticalDottedRule(*child) && MergeAcrossDottedRule(*child)) {
            // The merge has deleted this child and one of its siblings, so its successor cannot be
            // asked for and the scan starts again. It ends because each merge leaves fewer
            // children.
            child = group.First();
        } else {
            child = child->Next();
        }
    }
}

} // namespace LA7
