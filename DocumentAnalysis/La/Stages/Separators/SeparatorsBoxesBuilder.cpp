/*
 * Finds closed frames among rules. Offered separators are filtered against the region and kept by
 * direction; the build joins them into longer borders, links borders whose ends meet, one link
 * table per corner, and follows the links from left to top, right, bottom and back to the left. A
 * chain that closes becomes a box, and cut or overlapping boxes are then removed. Separators
 * accumulate across calls, and building leaves them unchanged, so it can be repeated with another
 * join distance.
 */
#include "Stages/Separators/SeparatorsBoxesBuilder.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Stages/Separators/SeparatorGeometry.h"

namespace {

using CBorder = CSeparatorsBoxesBuilder::CBorder;
using CBox = CSeparatorsBoxesBuilder::CBox;

// The distance of a coordinate to an extent [lo, hi): outside, to the nearer end;
// inside, to the nearer end as well.
int Distance(int p, int lo, int hi) {
    if (p < lo) {
        return lo - p;
    }
    if (p > hi) {
        return p - hi;
    }
    // A coordinate inside a rule's thickness still costs the way to the nearer edge: for the
    // extent 100 to 110, 104 gives 4 and 120 gives 10.
    return std::min(p - lo, hi - p);
}

// The corner tolerance is a circle, not a square: with d = 39, dx = dy = 30 fails, since 1800
// exceeds 1521. The two plain comparisons come first so that far-apart coordinates are not
// squared.
bool Meets(int dx, int dy, int d) { return dx <= d && dy <= d && dx * dx + dy * dy <= d * d; }

// The links of one corner between two role lists.
template <class TDistances>
std::vector<std::vector<int>> Links(const std::vector<CBorder>& from, const std::vector<CBorder>& to, int d,
                                    TDistances distances, bool& any) {
    std::vector<std::vector<int>> links(from.size());
    // The caller reuses one flag for all four corners, so it has to be cleared here. The links
    // themselves are indexes into the second list, in ascending order.
    any = false;
    for (std::size_t i = 0; i < from.size(); i++) {
        for (std::size_t k = 0; k < to.size(); k++) {
            int dx = 0, dy = 0;
            distances(from[i].rect, to[k].rect, dx, dy);
            if (Meets(dx, dy, d)) {
                links[i].push_back(static_cast<int>(k));
                any = true;
            }
        }
    }
    return links;
}

// A rule cuts a box when, shrunk by d at its ends, it still overlaps the box and
// sticks out of it. An extent too short to shrink keeps its size, so thin rules are
// shortened only along their line.
bool Cuts(const CRectangularArea& border, const CRectangularArea& box, int d) {
    // The shrinking lets a box survive its own borders, which may overshoot a corner by up to d.
    // With d = 39, a rule 1000 wide and 6 high starting at 0 is tested as 39 to 961 at full
    // height; a box starting at 30 is not cut by its left end, one starting at 100 is if they
    // overlap.
    CRectangularArea shrunk = border;
    if (shrunk.Width() > 2 * d) {
        shrunk.left = static_cast<std::int16_t>(shrunk.left + d);
        shrunk.right = static_cast<std::int16_t>(shrunk.right - d);
    }
    if (shrunk.Height() > 2 * d) {
        shrunk.top = static_cast<std::int16_t>(shrunk.top + d);
        shrunk.bottom = static_cast<std::int16_t>(shrunk.bottom - d);
    }
    if (!shrunk.Intersects(box)) {
        return false;
    }
    return shrunk.left < box.left || shrunk.right > box.right || shrunk.top < box.top || shrunk.bottom > box.bottom;
}

} // namespace

CSeparatorsBoxesBuilder::CSeparatorsBoxesBuilder(const Rgn::CRegion& area, const OxObj::CArray<CImageObject*>*,
                                                 int resolution)
    : area(area), resolution(resolution) {
    const OxObj::CRect bounds = area.GetBoundingRect();
    areaRect = CRectangularArea(bounds.left, bounds.top, bounds.right, bounds.bottom);
}

void CSeparatorsBoxesBuilder::SetJoinDistance(const OxObj::rational& points) {
    if (points.numerator < 0) {
        OX_INTERNAL_ERROR_AT("SeparatorsBoxesBuilder", 223);
        // A refused value leaves the previous distance in force.
        return;
    }
    joinDistance = points;
}

void CSeparatorsBoxesBuilder::SetSecondRatio(const OxObj::rational& ratio) {
    if (ratio.numerator < 0) {
        OX_INTERNAL_ERROR_AT("SeparatorsBoxesBuilder", 234);
        return;
    }
    secondRatio = ratio;
}

void CSeparatorsBoxesBuilder::AddSeparators(const CImageObjectList& list) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        AddSeparator(object);
    }
}

void CSeparatorsBoxesBuilder::AddSeparatorsFromArray(const OxObj::CArray<CImageObject*>& objects) {
    for (CImageObject* object : objects) {
        AddSeparator(object);
    }
}

void CSeparatorsBoxesBuilder::AddSeparator(CImageObject* object) {
    // Objects failing the area test are dropped silently. Accepted ones are stored as pointers
    // without a check for duplicates.
    if (!LiesMostlyInArea(*object, areaRect, area)) {
        return;
    }
    (object->IsVertical() ? vertical : horizontal).Add(object);
}

std::vector<CBorder> CSeparatorsBoxesBuilder::BuildBorders(const OxObj::CArray<CImageObject*>& separators,
                                                           bool isHorizontal, int join) const {
    std::vector<CBorder> borders;
    for (CImageObject* separator : separators) {
        CBorder border;
        border.rect = separator->Rect();
        border.separators.Add(separator);
        borders.push_back(border);
    }
    // Border i absorbs later borders that it reaches when widened along its line, and is scanned
    // again after any success because its larger rectangle may now reach ones it missed. With a
    // join of 39, pieces at 0 to 100 and 130 to 300 on one row become one border.
    std::size_t i = 0;
    while (i < borders.size()) {
        bool absorbed = false;
        // Running k downwards keeps the indexes still to be visited valid after an erase.
        for (std::size_t k = borders.size(); k-- > i + 1;) {
            CRectangularArea widened = borders[i].rect;
            widened.Inflate(isHorizontal ? join : 0, isHorizontal ? 0 : join);
            if (!widened.Intersects(borders[k].rect)) {
                continue;
            }
            for (CImageObject* s : borders[k].separators) {
                borders[i].separators.Add(s);
            }
            borders[i].rect.Union(borders[i].rect, borders[k].rect);
            borders.erase(borders.begin() + static_cast<std::ptrdiff_t>(k));
            absorbed = true;
        }
        if (!absorbed) {
            i++;
        }
    }
    const CRectangularArea::CompareByPosition before(isHorizontal);
    std::stable_sort(borders.begin(), borders.end(),
                     [&](const CBorder& a, const CBorder& b) { return before(a.rect, b.rect); });
    return borders;
}

void CSeparatorsBoxesBuilder::BuildBoxes(OxObj::CArray<CBox>& boxes) const {
    boxes.Empty();
    // Points become pixels at 72 points to the inch, rounded down: 19/2 points at resolution 300
    // give 5700 / 144 = 39.
    const int d = joinDistance.numerator * resolution / (joinDistance.denominator * 72);
    if (d < 0) {
        OX_INTERNAL_ERROR_AT("SeparatorsBoxesBuilder", 0);
    }
    const std::vector<CBorder> horizontalBorders = BuildBorders(horizontal, true, d);
    // A box needs two different borders in each direction, so fewer than two end the build with
    // the output already emptied.
    if (horizontalBorders.size() <= 1) {
        return;
    }
    const std::vector<CBorder> verticalBorders = BuildBorders(vertical, false, d);
    if (verticalBorders.size() <= 1) {
        return;
    }
    bool any = false;
    // The four tables alternate between the two directions, so an index found in one selects the
    // row of the next. A corner without a single link means that no chain can close, hence the
    // early returns.
    const auto topLeft = Links(
            verticalBorders, horizontalBorders, d,
            [](const CRectangularArea& l, const CRectangularArea& t, int& dx, int& dy) {
                dx = Distance(t.left, l.left, l.right);
                dy = Distance(l.top, t.top, t.bottom);
            },
            any);
    if (!any) {
        return;
    }
    const auto topRight = Links(
            horizontalBorders, verticalBorders, d,
            [](const CRectangularArea& t, const CRectangularArea& r, int& dx, int& dy) {
                dx = Distance(t.right, r.left, r.right);
                dy = Distance(r.top, t.top, t.bottom);
            },
            any);
    if (!any) {
        return;
    }
    const auto bottomRight = Links(
            verticalBorders, horizontalBorders, d,
            [](const CRectangularArea& r, const CRectangularArea& b, int& dx, int& dy) {
                dx = Distance(b.right, r.left, r.right);
                dy = Distance(r.bottom, b.top, b.bottom);
            },
            any);
    if (!any) {
        return;
    }
    const auto bottomLeft = Links(
            horizontalBorders, verticalBorders, d,
            [](const CRectangularArea& b, const CRectangularArea& l, int& dx, int& dy) {
                dx = Distance(b.left, l.left, l.right);
                dy = Distance(l.bottom, b.top, b.bottom);
            },
            any);
    if (!any) {
        return;
    }
    for (std::size_t l = 0; l < verticalBorders.size(); l++) {
        for (const int t : topLeft[l]) {
            for (const int r : topRight[t]) {
                if (r == static_cast<int>(l)) {
                    continue;
                }
                for (const int b : bottomRight[r]) {
                    // The chain closes when the bottom border links back to the left border it
                    // started from; the top border cannot serve as the bottom one too.
                    if (b == t || std::find(bottomLeft[b].begin(), bottomLeft[b].end(), static_cast<int>(l)) ==
                                          bottomLeft[b].end()) {
                        continue;
                    }
                    CBox box;
                    box.rect = CRectangularArea(verticalBorders[l].rect.left, horizontalBorders[t].rect.top,
                                                verticalBorders[r].rect.right, horizontalBorders[b].rect.bottom);
                    // The corner tests measure distances and do not check that right lies beyond
                    // left or bottom below top; such combinations are left to this test.
                    if (box.rect.IsEmpty()) {
                        continue;
                    }
                    box.left = verticalBorders[l];
                    box.top = horizontalBorders[t];
                    box.right = verticalBorders[r];
                    box.bottom = horizontalBorders[b];
                    boxes.Add(box);
                }
            }
        }
    }
    // Boxes cut by a rule running through and beyond them.
    for (int i = boxes.Size() - 1; i >= 0; i--) {
        // Borders of both directions are tried, the box's own four included. The surrounding loop
        // runs backwards so that a deletion does not shift boxes still to be tested.
        const auto cuts = [&](const std::vector<CBorder>& borders) {
            return std::any_of(borders.begin(), borders.end(),
                               [&](const CBorder& border) { return Cuts(border.rect, boxes[i].rect, d); });
        };
        if (cuts(horizontalBorders) || cuts(verticalBorders)) {
            boxes.DeleteAt(i);
        }
    }
    // Of overlapping boxes the largest stays.
    bool overlapping = true;
    while (overlapping) {
        overlapping = false;
        for (int i = 0; i < boxes.Size() && !overlapping; i++) {
            // The group is box i and the later boxes that overlap it, which need not overlap one
            // another. Areas of 100, 150 and 120 leave the 150 one, and on a tie the earliest
            // stays. Indexes shift after the deletion, so the scan restarts; each round removes at
            // least one box, which ends the loop.
            std::vector<int> group{i};
            for (int k = i + 1; k < boxes.Size(); k++) {
                if (boxes[k].rect.Intersects(boxes[i].rect)) {
                    group.push_back(k);
                }
            }
            if (group.size() == 1) {
                continue;
            }
            overlapping = true;
            int largest = group[0];
            for (const int k : group) {
                if (boxes[k].rect.Area() > boxes[largest].rect.Area()) {
                    largest = k;
                }
            }
            for (std::size_t g = group.size(); g-- > 0;) {
                if (group[g] != largest) {
                    boxes.DeleteAt(group[g]);
                }
            }
        }
    }
}
