// The growth of the unshaded rectangle back over the content the earlier steps left
// out (objects close to the text kernel, rules along the rectangle, white space
// around it) and the final inside and outside marks of a mode.

#include <algorithm>

#include "OxObj/Exception.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Export/RoundingDivisions.h"
#include "Stages/Separators/DottedSeparatorExtractor.h"
#include "Stages/Shadows/ShadowExpert.h"
#include "Stages/Shadows/ShadowTools.h"

namespace {

constexpr int closeObjectPoints = 4;
constexpr int whiteSpacePoints = 1;
constexpr int lineWordQuality = 384;

// The order matters: ExpandByCloseObjects uses the values as indexes into four lists and finds the
// clean class of a direction at twice its number and the doubtful one right after it. KRC_None
// must not be used as an index.
enum TKernelRuleClass {
    KRC_None = -1,
    KRC_CleanVertical = 0,
    KRC_DoubtfulVertical,
    KRC_CleanHorizontal,
    KRC_DoubtfulHorizontal
};

int BlackPixelsOf(const CImageObject& separator) {
    if (const auto* black = dynamic_cast<const CBlackSeparatorImageObject*>(&separator)) {
        return black->Statistics().blackPixels;
    }
    // Without pixel statistics the count is 0, which makes a black rule poor in IsPoorBlackRule
    // and fails the density test for long rules.
    return 0;
}

// Two rules of one direction on one line: their extents across differ by less than the tolerance.
bool IsOnSameLine(const CImageObject& a, const CImageObject& b, int tolerance) {
    if (a.IsVertical() != b.IsVertical()) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 3068);
        return false;
    }
    // Only the extents across the rule are compared, so pieces far apart along the line still
    // match. With a tolerance of 20, verticals at 100 to 104 and 115 to 119 are on one line.
    if (a.IsVertical()) {
        return std::abs(a.left - b.left) < tolerance && std::abs(a.right - b.right) < tolerance;
    }
    return std::abs(a.top - b.top) < tolerance && std::abs(a.bottom - b.bottom) < tolerance;
}

} // namespace

// Unites the rectangle with the rule plus a margin of half a text height sideways and a quarter
// above and below. With a text height of 20, a rule at 100, 50, 300, 54 counts as 90, 45, 310, 59.
// The margin is clipped to the region before the union, so it cannot carry the rectangle past the
// region's edge.
void CShadowExpert::ExpandBySeparator(const CImageObject& s) {
    const int l = textHeight;
    const int right = std::max<int>(s.right + l / 2, s.left - l / 2);
    const int bottom = std::max<int>(s.bottom + l / 4, s.top - l / 4);
    const CRectangularArea grown(s.left - l / 2, s.top - l / 4, right, bottom);
    unshadedRect = UniteRects(unshadedRect, IntersectRects(grown, regionRect));
}

void CShadowExpert::ExpandBySeparators() {
    const CRectangularArea u = unshadedRect;
    const int l = textHeight;
    std::vector<CImageObject*> vertical;
    std::vector<CImageObject*> horizontal;
    for (CImageObjectList* list :
         {&objects.BlackSeparators(), &objects.DottedSeparators(), &objects.GradientSeparators()}) {
        for (CImageObject* s = list->First(); s != nullptr; s = CImageObjectList::Next(s)) {
            if (!IsRectWithin(s->Rect(), regionRect)) {
                continue;
            }
            if (s->IsVertical()) {
                // A vertical rule must be thin and lie between the left and right edges, yet only
                // has to overlap the rectangle in height. It can thus stick out at the top or
                // bottom, which is where it makes the rectangle grow. Horizontal rules are tested
                // the same way with the axes exchanged.
                if (s->Width() <= l / 2 && u.left <= s->left && s->right <= u.right && s->top < u.bottom &&
                    u.top < s->bottom) {
                    vertical.push_back(s);
                }
            } else if (s->Height() <= l / 2 && u.top <= s->top && s->bottom <= u.bottom && s->left < u.right &&
                       u.left < s->right) {
                horizontal.push_back(s);
            }
        }
    }
    std::stable_sort(vertical.begin(), vertical.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
    std::stable_sort(horizontal.begin(), horizontal.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
    // Pieces of one rule on one line show that the rule belongs to the page.
    for (std::vector<CImageObject*>* rules : {&vertical, &horizontal}) {
        if (rules->size() < 2) {
            continue;
        }
        std::vector<bool> used(rules->size(), false);
        for (std::size_t i = 0; i < rules->size(); i++) {
            if (used[i]) {
                continue;
            }
            used[i] = true;
            const CImageObject* partner = nullptr;
            // Each later piece on the line is marked used, but partner keeps only the last one in
            // sort order, so a group expands the rectangle by its first and last piece. A rule
            // without a partner adds nothing here.
            for (std::size_t j = i + 1; j < rules->size(); j++) {
                if (!used[j] && IsOnSameLine(*(*rules)[i], *(*rules)[j], l)) {
                    used[j] = true;
                    partner = (*rules)[j];
                }
            }
            if (partner != nullptr) {
                ExpandBySeparator(*(*rules)[i]);
                ExpandBySeparator(*partner);
            }
        }
    }
    // Long solid rules as wide as the kernel.
    const CRectangularArea& k = kernelRect;
    for (const CImageObject* s : horizontal) {
        if (s->IsVertical()) {
            OX_INTERNAL_ERROR_AT("ShadowExpert", 3026);
            continue;
        }
        // One rule is enough here if it is solid and nearly spans the kernel. With a kernel 800
        // wide and a text height of 20, it must be at least 700 wide and under 5 high, be more
        // than a third black, and fall short of either kernel edge by no more than 60.
        if (s->Kind() == IOK_BlackSeparator && 8 * s->Width() >= 7 * k.Width() && s->left - 3 * l <= k.left &&
            k.right <= s->right + 3 * l && 3 * BlackPixelsOf(*s) > s->Area() && s->Height() < l / 4) {
            ExpandBySeparator(*s);
        }
    }
}

bool CShadowExpert::IsCoarseDottedRule(const CImageObject& separator) const {
    const auto* dotted = dynamic_cast<const CDottedSeparatorImageObject*>(&separator);
    // Coarse means an average dot longer than one and a half text heights, so over 30 for a text
    // height of 20.
    return dotted != nullptr && 2 * GetAverageDotLength(*dotted) > 3 * textHeight;
}

bool CShadowExpert::IsPoorBlackRule(const CImageObject& separator) const {
    if (separator.Kind() != IOK_BlackSeparator) {
        return false;
    }
    // A rule under a quarter black is poor whatever its shape. Otherwise it must be at least 32
    // times as long as thick, so a horizontal rule 5 high needs a width of 160. Only vertical
    // rules also have a thickness limit, half a text height.
    if (4 * BlackPixelsOf(separator) < separator.Area()) {
        return true;
    }
    if (!separator.IsVertical()) {
        return separator.Width() < 32 * separator.Height();
    }
    return !(separator.Width() <= textHeight / 2 && separator.Height() >= 32 * separator.Width());
}

// Decides whether a rule runs along the kernel and how reliable it looks. The overlap must reach
// the smaller of three quarters of the rule and half the kernel: a vertical rule 400 high beside a
// kernel 500 high needs min(300, 250), that is 250. It must also lie within two text heights of
// the kernel sideways, or one and a half above or below for a horizontal rule. Callers must pass a
// black or dotted separator.
int CShadowExpert::ClassifyKernelSeparator(const CImageObject& s) const {
    if (!IsBlackOrDottedSeparator(s)) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 2433);
        return KRC_None;
    }
    const CRectangularArea& k = kernelRect;
    const int l = textHeight;
    const bool doubtful = IsCoarseDottedRule(s) || IsPoorBlackRule(s);
    if (s.IsVertical()) {
        const int overlap = std::max(0, std::min<int>(s.bottom, k.bottom) - std::max<int>(s.top, k.top));
        if (overlap < std::min(3 * s.Height() / 4, k.Height() / 2) ||
            !(s.left - 2 * l < k.right && k.left < s.right + 2 * l)) {
            return KRC_None;
        }
        return doubtful ? KRC_DoubtfulVertical : KRC_CleanVertical;
    }
    const int overlap = std::max(0, std::min<int>(s.right, k.right) - std::max<int>(s.left, k.left));
    if (overlap < std::min(3 * s.Width() / 4, k.Width() / 2) ||
        !(s.top - 3 * l / 2 < k.bottom && k.top < s.bottom + 3 * l / 2)) {
        return KRC_None;
    }
    return doubtful ? KRC_DoubtfulHorizontal : KRC_CleanHorizontal;
}

bool CShadowExpert::SitsOnKernelLine(const CImageObject& b) const {
    const CImageObjectList& lines = IsLightOnDark(b) ? whiteTextLines : blackTextLines;
    const CRectangularArea& k = kernelRect;
    // Half the smaller height is the vertical overlap that a line must exceed to be a candidate
    // for this object.
    const int c = std::min(b.Height(), textHeight) / 2;
    const int centreY = (b.top + b.bottom) / 2;
    std::vector<const CImageObject*> candidates;
    // The scan ends at the first line that starts below the object's centre, so it relies on the
    // list being ordered from top to bottom.
    for (const CImageObject* line = lines.First(); line != nullptr && line->top <= centreY;
         line = CImageObjectList::Next(line)) {
        if (k.top <= line->top && line->bottom <= k.bottom && line->left < k.right && k.left < line->right &&
            line->top + c < b.bottom && b.top < line->bottom - c) {
            candidates.push_back(line);
        }
    }
    if (candidates.empty()) {
        return false;
    }
    const CImageObject* chosen = nullptr;
    for (const CImageObject* line : candidates) {
        if (line->left < b.right && b.left < line->right) {
            chosen = line;
            break;
        }
    }
    // No candidate shares columns with the object, so the one with the smallest horizontal gap is
    // taken; on a tie the earlier line stays.
    if (chosen == nullptr) {
        int bestGap = 0;
        for (const CImageObject* line : candidates) {
            const int gap = std::min(std::abs(b.left - line->right), std::abs(line->left - b.right));
            if (chosen == nullptr || gap < bestGap) {
                chosen = line;
                bestGap = gap;
            }
        }
    }
    const int middle = (chosen->top + chosen->bottom) / 2;
    // The object must straddle the line's middle and end above its bottom, while its top may rise
    // by less than one line height above the line. For a line from 100 to 140 the top must be
    // within 61 to 119 and the bottom within 121 to 139.
    return b.top < middle && b.top > chosen->top - chosen->Height() && b.bottom > middle && b.bottom < chosen->bottom;
}

bool CShadowExpert::IsLineHeightWord(const CImageObject& b, bool lineTest) const {
    const int h = b.Height();
    const int l = textHeight;
    // The height must lie strictly between four fifths and four thirds of the text height, so 25
    // to 39 for a text height of 30. Non-rectangular simple objects fail here and can only be
    // accepted as an initial.
    if (b.Kind() != IOK_Simple || !(3 * h < 4 * l && 4 * l < 5 * h) || ShadowClassQuality(b) < lineWordQuality) {
        return false;
    }
    return !lineTest || SitsOnKernelLine(b);
}

bool CShadowExpert::IsKernelEdgeInitial(const CImageObject& b) const {
    const CRectangularArea& k = kernelRect;
    const int l = textHeight;
    const int h = b.Height();
    const int w = b.Width();
    // The initial straddles the kernel's left edge, ends above its bottom and hangs
    // below its top: its vertical centre lies inside the kernel.
    return 2 * w < 3 * h && h < 2 * w && b.left < k.left && k.left < b.right && b.bottom < k.bottom && 2 * l < h &&
           h < 6 * l && (b.top + b.bottom) / 2 > k.top;
}

bool CShadowExpert::IsCloseObject(const CImageObject& b, const std::vector<CImageObject*>& sideWhiteSeparators) const {
    if (b.Kind() != IOK_Simple && b.Kind() != IOK_NonRectangularSimple) {
        return false;
    }
    const CRectangularArea& k = kernelRect;
    const int l = textHeight;
    // Above or below the kernel, within its columns, an object needs only the right height and a
    // gap under one text height. The line test would fail there, since it accepts only lines
    // within the kernel's top and bottom.
    if (k.left <= b.left && b.right <= k.right) {
        return b.top - l < k.bottom && k.top < b.bottom + l && IsLineHeightWord(b, false);
    }
    // Beside the kernel the object must lie within its rows, so anything diagonal to a corner is
    // rejected.
    if (!(k.top <= b.top && b.bottom <= k.bottom)) {
        return false;
    }
    const int centreX = (b.left + b.right) / 2;
    for (const CImageObject* s : sideWhiteSeparators) {
        if (!(s->top < b.bottom && b.top < s->bottom)) {
            continue;
        }
        const int separatorCentre = (s->left + s->right) / 2;
        // A white separator in the same rows cuts off whatever has its centre on the far side from
        // the kernel.
        const bool beyond = separatorCentre < k.left ? centreX < separatorCentre : centreX > separatorCentre;
        if (beyond) {
            return false;
        }
    }
    // The allowed gap is the object's longer side, capped at one text height, so smaller objects
    // must stand closer.
    const int d = std::min(std::max(b.Height(), b.Width()), l);
    if (!(b.left - d < k.right && k.left < b.right + d)) {
        return false;
    }
    return IsLineHeightWord(b, true) || IsKernelEdgeInitial(b);
}

// Collects the objects and rules near the kernel first and unites them with the rectangle
// afterwards. Every test uses the unchanged kernel, so the order of the objects does not matter
// and one accepted object cannot draw in the next.
void CShadowExpert::ExpandByCloseObjects() {
    const CRectangularArea& k = kernelRect;
    std::vector<CImageObject*> sideWhiteSeparators;
    for (CImageObject* s : whiteSeparators) {
        if (s->IsVertical() && (s->left < k.left || k.right < s->right) && s->top < k.bottom && k.top < s->bottom) {
            sideWhiteSeparators.push_back(s);
        }
    }
    std::vector<const CImageObject*> close;
    std::vector<const CImageObject*> rules[4];
    const int minSide = Points(closeObjectPoints);
    for (const CImageObject* b : description.Objects()) {
        // The base mode must have stored its rectangle by now, because objects that are not wholly
        // within it are ignored. Kernel content adds nothing new, and small specks are skipped.
        if (IsRectWithin(b->Rect(), k) || b->MaxSide() <= minSide ||
            !IsRectWithin(b->Rect(), description.unshadedRects[SAM_Base])) {
            continue;
        }
        if (IsBlackOrDottedSeparator(*b)) {
            const int kind = ClassifyKernelSeparator(*b);
            if (kind != KRC_None) {
                rules[kind].push_back(b);
            }
        }
        if (IsCloseObject(*b, sideWhiteSeparators)) {
            close.push_back(b);
        }
    }
    // Clean rules beside the kernel belong to it unless a doubtful rule runs with them.
    for (int direction = 0; direction < 2; direction++) {
        // Direction 0 takes the vertical classes 0 and 1, direction 1 the horizontal classes 2 and
        // 3.
        const auto& clean = rules[2 * direction];
        const auto& doubtful = rules[2 * direction + 1];
        for (const CImageObject* rule : clean) {
            const bool accompanied = std::any_of(doubtful.begin(), doubtful.end(), [&](const CImageObject* other) {
                if (other->IsVertical() != rule->IsVertical()) {
                    OX_INTERNAL_ERROR_AT("ShadowExpert", 2498);
                }
                // Rules run together when their extents across overlap, wherever they lie along
                // the line. A doubtful vertical rule at 102 to 110 therefore keeps out a clean one
                // at 100 to 104.
                return rule->IsVertical() ? (other->left < rule->right && rule->left < other->right)
                                          : (other->top < rule->bottom && rule->top < other->bottom);
            });
            if (!accompanied) {
                close.push_back(rule);
            }
        }
    }
    for (const CImageObject* object : close) {
        unshadedRect = UniteRects(unshadedRect, object->Rect());
    }
    unshadedRect = IntersectRects(unshadedRect, regionRect);
}

// Counts how many objects cover each row and column around the rectangle, then moves each edge
// outward while the counts stay low. The profiles are complete before the first edge moves, so
// moving one edge does not change the counts used for the others.
void CShadowExpert::ExpandByWhiteSpace() {
    const CRectangularArea& r = regionRect;
    const int l = textHeight;
    CRectangularArea& u = unshadedRect;
    const CRectangularArea window =
            IntersectRects(CRectangularArea(u.left - 4 * l, u.top - 2 * l, u.right + 4 * l, u.bottom + 2 * l), r);
    // The extra element takes the decrement of an object that ends exactly at the region's edge.
    std::vector<int> columns(r.Width() + 1, 0);
    std::vector<int> rows(r.Height() + 1, 0);
    const int minSide = Points(whiteSpacePoints);
    for (const CImageObject* object : description.Objects()) {
        if (IsRectWithin(object->Rect(), kernelRect) || object->MaxSide() <= minSide) {
            continue;
        }
        const CRectangularArea c = IntersectRects(object->Rect(), r);
        if (c.IsEmpty()) {
            continue;
        }
        if (c.left < window.right && window.left < c.right) {
            // Only the start and end are noted, and the running sums below turn them into counts.
            // An object on rows 10 to 13 adds 1 at 10 and takes it off at 13, so rows 10, 11 and
            // 12 count it.
            rows[c.top - r.top]++;
            rows[c.bottom - r.top]--;
        }
        if (c.top < window.bottom && window.top < c.bottom) {
            columns[c.left - r.left]++;
            columns[c.right - r.left]--;
        }
    }
    for (std::size_t i = 1; i < rows.size(); i++) {
        rows[i] += rows[i - 1];
    }
    for (std::size_t i = 1; i < columns.size(); i++) {
        columns[i] += columns[i - 1];
    }
    const auto rowCount = [&](int y) { return rows[y - r.top]; };
    const auto columnCount = [&](int x) { return columns[x - r.left]; };
    // Walks from start by step up to the bound (inclusive); the position where the walk
    // stopped, or one beyond the bound when it ran out. Last accepted goes to accepted.
    const auto walk = [](int start, int bound, int step, int startMinimum, int patience, const auto& count,
                         int& accepted) {
        // The minimum starts at a tolerated level and only falls. One above it is accepted until
        // patience runs out, two above stops the walk at once. From 2, with patience left, the
        // counts 3, 1, 2, 3 pass three times and stop at the last, because the minimum has dropped
        // to 1.
        int minimum = startMinimum;
        int walked = 0;
        accepted = start - step;
        for (int p = start; step > 0 ? p <= bound : p >= bound; p += step) {
            const int v = count(p);
            walked++;
            minimum = std::min(minimum, v);
            if (v > minimum + 1 || (v > minimum && walked > patience)) {
                return p;
            }
            accepted = p;
        }
        return bound + step;
    };
    int accepted = 0;
    // Top and bottom over the rows.
    {
        const int bound = std::max<int>(r.top, u.top - 2 * l);
        const int stop = u.top - 1 >= bound ? walk(u.top - 1, bound, -1, 2, l / 2, rowCount, accepted) : u.top - 1;
        // The edge moves two thirds of the way to the row where the walk stopped: from 100 with a
        // stop at 70 it becomes (100 + 140) / 3 = 80.
        u.top = static_cast<std::int16_t>((u.top + 2 * stop) / 3);
    }
    {
        const int bound = std::min<int>(r.bottom - 1, u.bottom + 2 * l);
        const int stop =
                u.bottom + 1 <= bound ? walk(u.bottom + 1, bound, 1, 2, l / 2, rowCount, accepted) : u.bottom + 1;
        u.bottom = static_cast<std::int16_t>((u.bottom + 2 * stop) / 3);
    }
    {
        const int bound = std::max<int>(r.left, u.left - 4 * l);
        int edge = u.left;
        if (u.left - 1 >= bound) {
            walk(u.left - 1, bound, -1, 3, l, columnCount, accepted);
            // A refused first step leaves accepted at the old edge, which then stays. Sideways the
            // target comes from the last accepted column, not from the stop: 70 accepted from 100
            // gives an edge of 71 and a new left of 80.
            if (accepted != u.left) {
                edge = accepted + 1;
            }
        }
        u.left = static_cast<std::int16_t>((u.left + 2 * edge) / 3);
    }
    {
        const int bound = std::min<int>(r.right - 1, u.right + 4 * l);
        int edge = u.right;
        if (u.right + 1 <= bound) {
            walk(u.right + 1, bound, 1, 3, l, columnCount, accepted);
            if (accepted != u.right) {
                edge = accepted - 1;
            }
        }
        u.right = static_cast<std::int16_t>((u.right + 2 * edge) / 3);
    }
    // With no room left to walk, stop lies one beyond the old edge, so the result is clipped to
    // the region again.
    u = IntersectRects(u, r);
}

void CShadowExpert::MarkObjectsForMode() {
    if (mode != SAM_NoiseRemoval && mode != SAM_KernelExpansion) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 3734);
        return;
    }
    const std::int32_t insideFlag = mode == SAM_NoiseRemoval ? SOF_InsideNoiseRemoval : SOF_InsideKernelExpansion;
    const std::int32_t outsideFlag = mode == SAM_NoiseRemoval ? SOF_OutsideNoiseRemoval : SOF_OutsideKernelExpansion;
    const CRectangularArea& u = unshadedRect;
    const int onePoint = Points(1);
    for (const CImageObject* s : description.Objects()) {
        // Objects that an earlier decision already settles for this mode keep their marks. An
        // ordinary object without a record answers as outside and is skipped here, before Lookup
        // would raise its error.
        if (description.IsOutside(s, mode) || description.IsInside(s, mode)) {
            continue;
        }
        CShadowObjectInfo* info = description.Lookup(s);
        // Objects may stick out slightly and still be inside, by one point at most and less for
        // small ones. If a point is 4 pixels, an object 9 wide and 8 high gets 3 sideways and 2 up
        // and down.
        const int tx = std::min(s->Width() / 3, onePoint);
        const int ty = std::min(s->Height() / 4, onePoint);
        if (u.left <= s->left + tx && s->right - tx <= u.right && u.top <= s->top + ty && s->bottom - ty <= u.bottom) {
            info->Flags |= insideFlag;
            continue;
        }
        const bool mostlyInside =
                s->Kind() == IOK_NonRectangularSimple &&
                4 * static_cast<std::int64_t>(s->GetIntersectionArea(u)) > 3 * static_cast<std::int64_t>(s->GetArea());
        // An object that still reaches into the rectangle gets neither flag, so GetSideQuality
        // later rates it by the share of its area outside. The products above are widened to 64
        // bits to keep large areas from overflowing.
        if (mostlyInside || s->Rect().Intersects(u)) {
            continue;
        }
        info->Flags |= outsideFlag;
        const bool separator = IsBlackOrDottedSeparator(*s);
        if (s->right > u.right) {
            // A horizontal rule above or below the rectangle may run past its right edge without
            // belonging to the right band; it does so only when it starts beyond that edge. Right
            // is tested before left, so an object above that sticks out on both sides gets the
            // right mark, not the left.
            if (!separator || s->IsVertical() || s->left > u.right) {
                info->Sides[SS_Right] = 1;
            }
        } else if (s->left < u.left && (!separator || s->IsVertical() || s->right < u.left)) {
            info->Sides[SS_Left] = 1;
        }
        // The vertical sides are decided separately, so an object beyond a corner can carry two
        // marks, such as right and bottom. Here vertical rules are the ones that must lie wholly
        // beyond the edge.
        if (s->bottom > u.bottom) {
            if (!separator || !s->IsVertical() || s->top > u.bottom) {
                info->Sides[SS_Bottom] = 1;
            }
        } else if (s->top < u.top && (!separator || !s->IsVertical() || s->bottom < u.top)) {
            info->Sides[SS_Top] = 1;
        }
    }
}
