/*
 * Implements set operations and outline cleaning on stacks of rectangles sorted by top. Queries
 * walk the rows downwards and rely on that order, so the first and last rectangles bound the stack
 * vertically. Union and intersection both go through one sweep, Combine, which cuts the two stacks
 * into common row bands and rebuilds the result with Append. Notch filling and bump cutting turn
 * each side into a profile, let SmoothRuns raise its low runs, and write the values back by index.
 */
#include "Core/Objects/RectStack.h"

#include <algorithm>
#include <vector>

namespace {

// One slab of a side profile: the rows [y0, y1) and one side x of a rectangle, or
// its negation, so that both sides are treated by the same code.
struct CSlab {
    int y0;
    int y1;
    int x;
};

// Raises the runs of slabs lower than both their neighbours whose gap between the
// neighbours is at most the limit to the lower neighbour.
void SmoothRuns(std::vector<CSlab>& p, int limit) {
    const int n = static_cast<int>(p.size());
    // The ends of the profile serve only as neighbours and are not changed, so i starts at 1 and
    // stops before n - 1.
    int i = 1;
    while (i < n - 1) {
        // The gap is measured between the neighbours, so uncovered rows around the slab count too.
        // With rows [0, 10), [10, 13), [13, 20), x values 100, 80, 90 and limit 5, the gap is 13 -
        // 10 = 3 and 80 <= 90, so slab 1 starts a run and is raised to 90.
        const bool startsRun = p[i + 1].y0 - p[i - 1].y1 <= limit && p[i].x <= std::min(p[i - 1].x, p[i + 1].x);
        if (!startsRun) {
            i++;
            continue;
        }
        int lo = i;
        int hi = i;
        // Widening one end changes the neighbour that the other end is compared with, so both
        // directions are retried until neither moves. A slab joins only if it is no higher than
        // the two slabs that would then frame the run, so the frame's lower side never sinks while
        // the run grows.
        for (bool widened = true; widened;) {
            widened = false;
            while (hi + 2 < n && p[hi + 2].y0 - p[lo - 1].y1 <= limit &&
                   p[hi + 1].x <= std::min(p[lo - 1].x, p[hi + 2].x)) {
                hi++;
                widened = true;
            }
            while (lo >= 2 && p[hi + 1].y0 - p[lo - 2].y1 <= limit &&
                   p[lo - 1].x <= std::min(p[lo - 2].x, p[hi + 1].x)) {
                lo--;
                widened = true;
            }
        }
        // Each slab of the run is at most e, so writing e can only raise it.
        const int e = std::min(p[lo - 1].x, p[hi + 1].x);
        // A run framed by the two open ends of a profile has nothing to be cut back
        // to: it is the whole outline and stays.
        if (p[i].x < e && e != INT_MAX) {
            for (int j = lo; j <= hi; j++) {
                p[j].x = e;
            }
        }
        // Slab hi + 1 framed this run, so the scan resumes behind it.
        i = hi + 2;
    }
}

// The side profile of the stack: x = right (or -left when negated is set, left
// otherwise; -right when negated and right).
std::vector<CSlab> ProfileOf(const CRectStack& stack, bool right, bool negate) {
    std::vector<CSlab> profile;
    for (const OxObj::CRect& rect : stack) {
        const int x = right ? rect.right : rect.left;
        profile.push_back({rect.top, rect.bottom, negate ? -x : x});
    }
    return profile;
}

// The x interval of the stack's rectangle covering row y, or none.
const OxObj::CRect* CoveringRow(const CRectStack& stack, int& index, int y) {
    // The index only moves forward and is kept by the caller between calls, so one sweep passes
    // over each stack once; the rows asked for must not decrease.
    while (index < stack.GetSize() && stack[index].bottom <= y) {
        index++;
    }
    if (index < stack.GetSize() && stack[index].top <= y) {
        return &stack[index];
    }
    return nullptr;
}

// Folds the rectangles covering [y0, y1) with take, starting from the value opposite
// the answer for a band that is not covered without gaps.
template <class TTake>
int CoveredExtreme(const CRectStack& stack, int y0, int y1, int uncovered, TTake take) {
    const int first = stack.IndexContainingY(0, y0);
    if (first >= stack.GetSize() || y0 >= y1) {
        return uncovered;
    }
    // Starts at the neutral value of the fold: INT_MIN for a maximum, whose failure value is
    // INT_MAX, and the reverse for a minimum.
    int best = uncovered == INT_MAX ? INT_MIN : INT_MAX;
    int covered = y0;
    for (int i = first; i < stack.GetSize() && covered < y1; i++) {
        // The next rectangle must begin no lower than the rows covered so far. For the band [5,
        // 15), rectangles over [0, 10) with left 5 and [10, 20) with left 8 give a largest left of
        // 8; if the second began at 12, 12 > 10 would end the search with the failure value.
        if (stack[i].top > covered) {
            return uncovered;
        }
        best = take(stack[i], best);
        covered = stack[i].bottom;
    }
    return covered >= y1 ? best : uncovered;
}

// The number of rectangles at one end of the stack whose union stays at most
// maxWidth wide.
int NarrowEndCount(const CRectStack& stack, bool fromEnd, int maxWidth) {
    int count = 0;
    int left = INT_MAX;
    int right = INT_MIN;
    while (count < stack.GetSize()) {
        const OxObj::CRect& item = stack[fromEnd ? stack.GetSize() - 1 - count : count];
        left = std::min(left, item.left);
        right = std::max(right, item.right);
        // The width is that of the hull of the rectangles taken so far, not of the single one: x
        // intervals [0, 4) and [6, 10) are each 4 wide but together 10, so a limit of 8 stops
        // after the first.
        if (right - left > maxWidth) {
            break;
        }
        count++;
    }
    return count;
}

enum class TCombine { Union, Intersection };

// Sweeps both stacks over the bands between consecutive distinct tops and bottoms. Take a with x
// [0, 10) on rows [0, 10) and b with x [20, 30) on rows [5, 15). The union has x [0, 10) on rows
// [0, 5), [0, 30) on [5, 10) and [20, 30) on [10, 15); the middle band also takes in the columns
// between the two. The intersection is empty, since its only shared band gives left 20 and right
// 10.
void Combine(const CRectStack& a, const CRectStack& b, TCombine how, CRectStack& result) {
    std::vector<int> rows;
    for (const CRectStack* stack : {&a, &b}) {
        for (const OxObj::CRect& rect : *stack) {
            rows.push_back(rect.top);
            rows.push_back(rect.bottom);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    CRectStack combined;
    int ia = 0;
    int ib = 0;
    for (size_t k = 0; k + 1 < rows.size(); k++) {
        const int y0 = rows[k];
        const int y1 = rows[k + 1];
        // No rectangle starts or ends inside a band, so testing its first row decides for the
        // whole band.
        const OxObj::CRect* ra = CoveringRow(a, ia, y0);
        const OxObj::CRect* rb = CoveringRow(b, ib, y0);
        int left = 0;
        int right = 0;
        if (ra != nullptr && rb != nullptr) {
            if (how == TCombine::Union) {
                left = std::min(ra->left, rb->left);
                right = std::max(ra->right, rb->right);
            } else {
                left = std::max(ra->left, rb->left);
                right = std::min(ra->right, rb->right);
            }
        } else if (how == TCombine::Union && (ra != nullptr || rb != nullptr)) {
            const OxObj::CRect* present = ra != nullptr ? ra : rb;
            left = present->left;
            right = present->right;
        }
        // Drops bands covered by neither stack, where both sides are still 0, and intersections
        // without a common column.
        if (left < right) {
            combined.Append(OxObj::CRect(left, y0, right, y1));
        }
    }
    // The result is assigned only after the sweep, because ra and rb point into the source stacks
    // while it runs.
    result = combined;
}

} // namespace

int CRectStack::FirstEndingBelow(int from, int y) const {
    int i = std::max(from, 0);
    while (i < GetSize() && (*this)[i].bottom <= y) {
        i++;
    }
    return i;
}

int CRectStack::IndexContainingY(int from, int y) const {
    const int i = FirstEndingBelow(from, y);
    return (i < GetSize() && (*this)[i].top <= y) ? i : GetSize();
}

bool CRectStack::ContainsRect(const OxObj::CRect& rect) const {
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        return true;
    }
    const int first = IndexContainingY(0, rect.top);
    // The bottom is exclusive, so the last row to look up is bottom - 1. Starting from first is
    // enough because later rows cannot lie in earlier rectangles; if first is already the count,
    // last becomes the count too.
    const int last = IndexContainingY(first, rect.bottom - 1);
    if (first >= GetSize() || last >= GetSize()) {
        return false;
    }
    for (int i = first; i <= last; i++) {
        const OxObj::CRect& item = (*this)[i];
        if (item.left > rect.left || item.right < rect.right) {
            return false;
        }
        // A gap between two rectangles leaves rows of the tested rectangle uncovered, even when
        // both are wide enough.
        if (i > first && (*this)[i - 1].bottom != item.top) {
            return false;
        }
    }
    return true;
}

bool CRectStack::IntersectsRect(const OxObj::CRect& rect) const {
    if (rect.left >= rect.right || rect.top >= rect.bottom || IsEmpty()) {
        return false;
    }
    if (rect.bottom <= (*this)[0].top || rect.top >= Last().bottom) {
        return false;
    }
    for (int i = FirstEndingBelow(0, rect.top); i < GetSize() && (*this)[i].top < rect.bottom; i++) {
        if ((*this)[i].left < rect.right && rect.left < (*this)[i].right) {
            return true;
        }
    }
    return false;
}

long long CRectStack::IntersectionArea(const OxObj::CRect& rect) const {
    long long area = 0;
    for (const OxObj::CRect& item : *this) {
        const long long w = std::min(item.right, rect.right) - std::max(item.left, rect.left);
        const long long h = std::min(item.bottom, rect.bottom) - std::max(item.top, rect.top);
        if (w > 0 && h > 0) {
            // Rectangles of a stack share no row, so the parts can be summed without counting a
            // pixel twice; the product is formed in 64 bits.
            area += w * h;
        }
    }
    return area;
}

int CRectStack::MaxLeftOver(int y0, int y1) const {
    return CoveredExtreme(*this, y0, y1, INT_MAX,
                          [](const OxObj::CRect& r, int best) { return std::max(best, r.left); });
}

int CRectStack::MinRightOver(int y0, int y1) const {
    return CoveredExtreme(*this, y0, y1, INT_MIN,
                          [](const OxObj::CRect& r, int best) { return std::min(best, r.right); });
}

OxObj::CRect CRectStack::BoundingRect() const {
    if (IsEmpty()) {
        return OxObj::CRect(0, 0, 0, 0);
    }
    // The order by rows gives top and bottom directly; only left and right need the loop.
    OxObj::CRect bounds((*this)[0].left, (*this)[0].top, (*this)[0].right, Last().bottom);
    for (const OxObj::CRect& item : *this) {
        bounds.left = std::min(bounds.left, item.left);
        bounds.right = std::max(bounds.right, item.right);
    }
    return bounds;
}

long long CRectStack::Area() const {
    long long area = 0;
    for (const OxObj::CRect& item : *this) {
        area += static_cast<long long>(item.right - item.left) * (item.bottom - item.top);
    }
    return area;
}

void CRectStack::Append(const OxObj::CRect& rect) {
    if (!IsEmpty()) {
        OxObj::CRect& last = Last();
        if (last.bottom == rect.top && last.left == rect.left && last.right == rect.right) {
            last.bottom = rect.bottom;
            return;
        }
    }
    Add(rect);
}

void CRectStack::AddRect(const OxObj::CRect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    if (IsEmpty() || rect.top >= Last().bottom) {
        Append(rect);
        return;
    }
    CRectStack single;
    single.Add(rect);
    // The rectangle starts above the last bottom, where Append would break the row order, so the
    // whole stack is swept again.
    Union(CRectStack(*this), single);
}

void CRectStack::UnionWith(const CRectStack& other) {
    if (other.IsEmpty()) {
        return;
    }
    if (IsEmpty()) {
        *this = other;
        return;
    }
    // A stack lying wholly below this one can be appended piece by piece without a sweep; Append
    // still joins the seam if the sides match.
    if (other[0].top >= Last().bottom) {
        for (const OxObj::CRect& item : other) {
            Append(item);
        }
        return;
    }
    Union(CRectStack(*this), other);
}

void CRectStack::Union(const CRectStack& a, const CRectStack& b) { Combine(a, b, TCombine::Union, *this); }

void CRectStack::Intersection(const CRectStack& a, const CRectStack& b) {
    Combine(a, b, TCombine::Intersection, *this);
}

void CRectStack::IntersectInPlace(const CRectStack& other) {
    if (IsEmpty() || other.IsEmpty() || other[0].top >= Last().bottom || (*this)[0].top >= other.Last().bottom) {
        SetSize(0);
        return;
    }
    Intersection(CRectStack(*this), other);
}

void CRectStack::AssignClipped(const CRectStack& other, const OxObj::CRect& rect) {
    *this = other;
    IntersectRect(rect);
}

void CRectStack::ClipY(int y0, int y1) {
    CRectStack clipped;
    for (const OxObj::CRect& item : *this) {
        const int top = std::max(item.top, y0);
        const int bottom = std::min(item.bottom, y1);
        if (top < bottom) {
            // Add instead of Append: clipping alone does not merge rectangles that were separate
            // before.
            clipped.Add(OxObj::CRect(item.left, top, item.right, bottom));
        }
    }
    *this = clipped;
}

void CRectStack::IntersectRect(const OxObj::CRect& rect) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        SetSize(0);
        return;
    }
    ClipY(rect.top, rect.bottom);
    CRectStack result;
    for (const OxObj::CRect& item : *this) {
        const OxObj::CRect cut(std::max(item.left, rect.left), item.top, std::min(item.right, rect.right), item.bottom);
        if (cut.left < cut.right) {
            result.Append(cut);
        }
    }
    *this = result;
}

void CRectStack::MergeAdjacent() {
    // Runs from the end so that deleting entry i does not shift the entries still to be visited.
    for (int i = GetSize() - 1; i > 0; i--) {
        OxObj::CRect& previous = (*this)[i - 1];
        const OxObj::CRect& item = (*this)[i];
        if (previous.left == item.left && previous.right == item.right) {
            // Also takes in any rows between the two, so a gap between rectangles with equal sides
            // becomes covered.
            previous.bottom = item.bottom;
            DeleteAt(i);
        }
    }
}

void CRectStack::RemoveEmpty() {
    for (int i = GetSize() - 1; i >= 0; i--) {
        const OxObj::CRect& item = (*this)[i];
        if (item.top >= item.bottom || item.left >= item.right) {
            DeleteAt(i);
        }
    }
}

void CRectStack::Connect() {
    for (int i = GetSize() - 1; i > 0; i--) {
        // Both are copies, not references, because InsertAt below changes the array they come
        // from.
        const OxObj::CRect upper = (*this)[i - 1];
        const OxObj::CRect lower = (*this)[i];
        if (upper.bottom == lower.top) {
            continue;
        }
        int left = std::max(upper.left, lower.left);
        int right = std::min(upper.right, lower.right);
        if (left > right) {
            // For x intervals [0, 10) and [20, 30), left is 20 and right is 10; swapped, the
            // bridge spans the columns [10, 20) between them. For [0, 10) and [10, 20) both are
            // 10, and the bridge becomes [9, 10).
            std::swap(left, right);
        } else if (left == right) {
            left = right - 1;
        }
        InsertAt(i, OxObj::CRect(left, upper.bottom, right, lower.top));
    }
}

int CRectStack::TrimEnds(int maxWidth, int maxHeight) {
    int height = 0;
    for (const bool fromEnd : {false, true}) {
        // The second pass counts on what the first one left, so a stack removed entirely from the
        // top gives a count of 0 and a returned height of 0.
        const int count = NarrowEndCount(*this, fromEnd, maxWidth);
        const int first = fromEnd ? GetSize() - count : 0;
        // Measured from the first top to the last bottom of the group, so gaps inside it add to
        // the height.
        height = count > 0 ? (*this)[first + count - 1].bottom - (*this)[first].top : 0;
        if (count > 0 && height <= maxHeight) {
            DeleteAt(first, count);
        }
    }
    return height;
}

void CRectStack::FillNotches(int limit) {
    std::vector<CSlab> right = ProfileOf(*this, true, false);
    SmoothRuns(right, limit);
    for (int i = 0; i < GetSize(); i++) {
        (*this)[i].right = right[i].x;
    }
    // The left side is negated so that raising a value moves the side outwards, as it does on the
    // right; the sign is turned back when written.
    std::vector<CSlab> left = ProfileOf(*this, false, true);
    SmoothRuns(left, limit);
    for (int i = 0; i < GetSize(); i++) {
        (*this)[i].left = -left[i].x;
    }
    RemoveEmpty();
}

void CRectStack::CutBumps(int limit) {
    if (IsEmpty()) {
        return;
    }
    // Open ends placed directly against the stack let the first and last rectangles be framed like
    // inner ones. At INT_MAX they are never the lower neighbour unless both ends frame the run,
    // and SmoothRuns leaves that case alone.
    const CSlab above{(*this)[0].top - 1, (*this)[0].top, INT_MAX};
    const CSlab below{Last().bottom, Last().bottom + 1, INT_MAX};
    for (const bool rightSide : {false, true}) {
        std::vector<CSlab> profile{above};
        // Here the right side is the negated one, since a bump is cut by moving a side inwards.
        // Lefts of 10, 4, 10 with a middle rectangle 3 rows high and a limit of 5 become 10, 10,
        // 10.
        for (const CSlab& slab : ProfileOf(*this, rightSide, rightSide)) {
            profile.push_back(slab);
        }
        profile.push_back(below);
        SmoothRuns(profile, limit);
        for (int i = 0; i < GetSize(); i++) {
            // The profile has the upper open end at index 0, so rectangle i is slab i + 1.
            if (rightSide) {
                (*this)[i].right = -profile[i + 1].x;
            } else {
                (*this)[i].left = profile[i + 1].x;
            }
        }
    }
    // Cutting can push a side past the opposite one: a rectangle with x [4, 8) whose left is
    // raised to 10 has no columns left and goes.
    RemoveEmpty();
}
