/*
 * Finds the rectangles enclosed by rules by walking a grid of merged rule lines. Run turns each
 * rule into a line, merges the lines that overlap across their direction, and hands both sorted
 * sets to CGrid, where rows and columns cross at nodes joined by sides. Coverage has to be marked
 * and then passed on to narrow gaps before the walk, which reads it and records used and dead
 * sides so that it comes to an end. SortBoxes then divides the found boxes by the size of their
 * touching cluster. The line vectors are filled without being cleared first, so one builder serves
 * one Run.
 */
#include "Legacy/La7Pictures/BoxesBuilder.h"

#include <algorithm>
#include <tuple>

#include "OxObj/Exception.h"

namespace LA7 {

namespace {

constexpr char SourceName[] = "BoxesBuilder";
// Rules are lengthened by this at both ends, so that rules stopping just short of a
// crossing still meet it.
constexpr int ruleExtension = 10;
// Positions at most this far apart are two rules drawn close together (a double edge),
// and boxes not wider and higher than this are no boxes.
constexpr int narrowGap = 10;
// Boxes lining up along an edge touch when they come this close.
constexpr int touchSlack = 5;
// Clusters of more touching boxes than this are grids of cells.
constexpr int largestSmallCluster = 3;

// Length shared by the stretches s to e and a to b; the outer max turns the negative result of
// disjoint stretches into 0.
int Overlap(int s, int e, int a, int b) { return std::max(0, std::min(e, b) - std::max(s, a)); }

// The covered length of the stretch between the centres of two neighbouring lines.
int GapCoverage(const CSeparatorLine& a, int s, int e, const CSeparatorLine& b) {
    if (b.crossStart < a.crossEnd) {
        OX_INTERNAL_ERROR_AT(SourceName, 494);
    }
    // Half of each line's thickness and the whole space between them count, which makes full
    // coverage equal to the distance of the centres. For lines at 100 to 104 and 200 to 206, a
    // piece from 0 to 300 gives (4 + 2 * 96 + 6) / 2 = 101, and the centres 102 and 203 are 101
    // apart.
    return (Overlap(s, e, a.crossStart, a.crossEnd) + 2 * Overlap(s, e, a.crossEnd, b.crossStart) +
            Overlap(s, e, b.crossStart, b.crossEnd)) /
           2;
}

bool IsGapCovered(const CSeparatorLine& a, int covered, const CSeparatorLine& b) {
    if (b.crossStart < a.crossEnd) {
        OX_INTERNAL_ERROR_AT(SourceName, 509);
    }
    const int length = b.Centre() - a.Centre();
    // A narrow gap needs more than half of its length covered, a wider one more than four fifths:
    // 6 of 10 pixels, but 81 of 100. The products avoid the rounding of a division.
    return length <= narrowGap ? 2 * covered > length : 5 * covered > 4 * length;
}

// Directions of the walk.
constexpr int Down = 0;
// The four values run clockwise on a page whose rows go downwards, so adding 1 modulo 4 is a
// clockwise turn. CHorSide and CVerSide compare with the plain numbers 1 and 2 for left and up, so
// renumbering has to change them too.
constexpr int Left = 1;
constexpr int Up = 2;
constexpr int Right = 3;

// Here x counts rows downwards and y counts columns to the right, the reverse of the usual pixel
// coordinates.
struct CNode {
    int x = 0; // row
    int y = 0; // column
    bool operator==(const CNode&) const = default;
};

// A corner of the walk: the node where it turned and the direction in which it leaves that node.
struct CTurn {
    CNode node;
    int direction = Right;
};

CNode Step(const CNode& n, int direction) {
    switch (direction) {
    case Down:
        return {n.x + 1, n.y};
    case Left:
        return {n.x, n.y - 1};
    case Up:
        return {n.x - 1, n.y};
    default:
        return {n.x, n.y + 1};
    }
}

// The rows (horizontal lines) and columns (vertical lines) with their sides.
class CGrid {
public:
    // The side vectors are sized from rowCount and columnCount, so those members must stay
    // declared before them. Three rows and four columns give 3 * 3 = 9 horizontal and 2 * 4 = 8
    // vertical sides. The lines are held by reference and must outlive the grid.
    CGrid(const std::vector<CSeparatorLine>& rows, const std::vector<CSeparatorLine>& columns)
        : rows(rows), columns(columns), rowCount(static_cast<int>(rows.size())),
          columnCount(static_cast<int>(columns.size())), horizontal(rowCount * (columnCount - 1)),
          vertical((rowCount - 1) * columnCount) {}

    int RowCount() const { return rowCount; }
    int ColumnCount() const { return columnCount; }
    // A side is indexed by its left or upper end: Horizontal(x, y) joins columns y and y + 1 on
    // row x, and Vertical(x, y) joins rows x and x + 1 on column y.
    CSide& Horizontal(int x, int y) { return horizontal[x * (columnCount - 1) + y]; }
    CSide& Vertical(int x, int y) { return vertical[x * columnCount + y]; }

    // The side from a node in a direction, null where the grid ends.
    CSide* SideFrom(const CNode& n, int direction) {
        // Going left or up leads to the side stored under the previous node, so both ends of a
        // side reach the same object and share its coverage.
        switch (direction) {
        case Down:
            return n.x < rowCount - 1 ? &Vertical(n.x, n.y) : nullptr;
        case Left:
            return n.y > 0 ? &Horizontal(n.x, n.y - 1) : nullptr;
        case Up:
            return n.x > 0 ? &Vertical(n.x - 1, n.y) : nullptr;
        default:
            return n.y < columnCount - 1 ? &Horizontal(n.x, n.y) : nullptr;
        }
    }
    // Used and dead are asked for this direction alone. Two neighbouring boxes share a side, which
    // the clockwise walk follows down for the left box and up for the right one, so use by one
    // must not close it to the other.
    bool IsFree(const CNode& n, int direction) {
        const CSide* side = SideFrom(n, direction);
        return side != nullptr && side->covered && !side->IsUsed(direction) && !side->IsDead(direction);
    }
    bool Contains(const CNode& n) const { return n.x >= 0 && n.x < rowCount && n.y >= 0 && n.y < columnCount; }
    int RowCentre(int x) const { return rows[x].Centre(); }
    int ColumnCentre(int y) const { return columns[y].Centre(); }

    // Marks the sides from one node to another in a direction.
    template <class TMark>
    void MarkSides(CNode from, const CNode& to, int direction, TMark mark) {
        // The two nodes are expected on one straight line in the given direction; otherwise the
        // marking runs on to the edge of the grid. Equal nodes mark nothing.
        while (!(from == to) && Contains(from)) {
            CSide* side = SideFrom(from, direction);
            if (side == nullptr) {
                break;
            }
            mark(*side, direction);
            from = Step(from, direction);
        }
    }

    void MarkCoveredSides();
    void InheritNarrowGaps();
    std::vector<CRectangularArea> WalkGrid();

private:
    const std::vector<CSeparatorLine>& rows;
    const std::vector<CSeparatorLine>& columns;
    int rowCount;
    int columnCount;
    std::vector<CHorSide> horizontal;
    std::vector<CVerSide> vertical;

    bool TryClose(std::vector<CTurn>& turns, CNode& node, bool& blocked, std::vector<CRectangularArea>& boxes);
};

void CGrid::MarkCoveredSides() {
    for (int x = 0; x < rowCount; x++) {
        // A row's pieces are measured against the columns, and below a column's pieces against the
        // rows; flag y belongs to the gap between positions y and y + 1.
        const std::vector<bool> flags = CBoxesBuilder::CoverGaps(rows[x].pieces, columns);
        if (static_cast<int>(flags.size()) != columnCount - 1) {
            OX_INTERNAL_ERROR_AT(SourceName, 574);
        }
        for (int y = 0; y + 1 < columnCount; y++) {
            Horizontal(x, y).covered = flags[y];
        }
    }
    for (int y = 0; y < columnCount; y++) {
        const std::vector<bool> flags = CBoxesBuilder::CoverGaps(columns[y].pieces, rows);
        if (static_cast<int>(flags.size()) != rowCount - 1) {
            OX_INTERNAL_ERROR_AT(SourceName, 587);
        }
        for (int x = 0; x + 1 < rowCount; x++) {
            Vertical(x, y).covered = flags[x];
        }
    }
}

// Lets the walk cross the narrow gap of a double edge when the rule covers the wide gap beside it.
// With columns at 100, 106 and 300, a row covered just from 106 to 300 also gets its side from 100
// to 106. Coverage is taken from wide gaps alone and given to narrow ones alone, so it can't
// spread along a chain of narrow gaps, and the order of the four loops doesn't matter.
void CGrid::InheritNarrowGaps() {
    const auto narrowColumnGap = [&](int y) { return columns[y + 1].Centre() - columns[y].Centre() <= narrowGap; };
    const auto narrowRowGap = [&](int x) { return rows[x + 1].Centre() - rows[x].Centre() <= narrowGap; };
    for (int y = 0; y <= columnCount - 3; y++) {
        if (narrowColumnGap(y) && !narrowColumnGap(y + 1)) {
            for (int x = 0; x < rowCount; x++) {
                if (!Horizontal(x, y).covered && Horizontal(x, y + 1).covered) {
                    Horizontal(x, y).covered = true;
                }
            }
        }
    }
    for (int y = 1; y <= columnCount - 2; y++) {
        if (narrowColumnGap(y) && !narrowColumnGap(y - 1)) {
            for (int x = 0; x < rowCount; x++) {
                if (!Horizontal(x, y).covered && Horizontal(x, y - 1).covered) {
                    Horizontal(x, y).covered = true;
                }
            }
        }
    }
    for (int x = 0; x <= rowCount - 3; x++) {
        if (narrowRowGap(x) && !narrowRowGap(x + 1)) {
            for (int y = 0; y < columnCount; y++) {
                if (!Vertical(x, y).covered && Vertical(x + 1, y).covered) {
                    Vertical(x, y).covered = true;
                }
            }
        }
    }
    for (int x = 1; x <= rowCount - 2; x++) {
        if (narrowRowGap(x) && !narrowRowGap(x - 1)) {
            for (int y = 0; y < columnCount; y++) {
                if (!Vertical(x, y).covered && Vertical(x - 1, y).covered) {
                    Vertical(x, y).covered = true;
                }
            }
        }
    }
}

// Closes the walk when its last turn came back onto the line of the turn four turns
// earlier; the box between the corners is kept when it is larger than a double edge.
bool CGrid::TryClose(std::vector<CTurn>& turns, CNode& node, bool& blocked, std::vector<CRectangularArea>& boxes) {
    const int count = static_cast<int>(turns.size());
    // The test is made right after a turn, while the walk still stands on it. A box needs five
    // turns: the run-up, three corners, and the fourth corner, where the walk heads in the first
    // direction again.
    if (blocked || count < 5 || !(turns.back().node == node)) {
        return false;
    }
    const CTurn& t1 = turns[count - 1];
    const CTurn& t5 = turns[count - 5];
    // Each turn adds one clockwise step to the one before, so turns four apart must have the same
    // direction.
    if (t1.direction != t5.direction) {
        OX_INTERNAL_ERROR_AT(SourceName, 708);
    }
    bool closed = false;
    switch (t1.direction) {
    case Down:
        closed = t1.node.y == t5.node.y && t1.node.x >= t5.node.x;
        break;
    case Left:
        closed = t1.node.x == t5.node.x && t1.node.y <= t5.node.y;
        break;
    case Up:
        closed = t1.node.y == t5.node.y && t1.node.x <= t5.node.x;
        break;
    default:
        closed = t1.node.x == t5.node.x && t1.node.y >= t5.node.y;
        break;
    }
    if (!closed) {
        return false;
    }
    // The last turn and the one two before it are opposite corners. A walk that runs right along
    // row 0 from column 0, turns down at column 3, left at row 2 and up at column 1 closes at row
    // 0, column 1; the box spans columns 1 to 3 and rows 0 to 2.
    const CTurn& t3 = turns[count - 3];
    const CRectangularArea box(ColumnCentre(std::min(t1.node.y, t3.node.y)), RowCentre(std::min(t1.node.x, t3.node.x)),
                               ColumnCentre(std::max(t1.node.y, t3.node.y)), RowCentre(std::max(t1.node.x, t3.node.x)));
    if (box.Width() > narrowGap && box.Height() > narrowGap) {
        // Just the four edges of the box are marked, the last one leading from the closing corner
        // back to the first; the run-up before the box stays unmarked.
        for (int i = count - 4; i < count; i++) {
            const CTurn& next = turns[i + 1 < count ? i + 1 : count - 4];
            MarkSides(turns[i].node, next.node, turns[i].direction, [](CSide& s, int d) { s.SetUsed(d); });
        }
        boxes.push_back(box);
    } else {
        // The sides of a box that is too small stay unused, so the walk would turn into the same
        // loop again. The flag forbids a turn until the walk has stepped on or backed out.
        blocked = true;
    }
    // The walk resumes at the first corner in the run-up direction. The node has to be read before
    // the resize drops that turn; at least one turn remains, because count is 5 or more.
    node = turns[count - 4].node;
    turns.resize(count - 4);
    return true;
}

std::vector<CRectangularArea> CGrid::WalkGrid() {
    if (rowCount < 2 || columnCount < 2) {
        OX_INTERNAL_ERROR_AT(SourceName, 1200);
    }
    std::vector<CRectangularArea> boxes;
    // The first turn is the starting point. Starts are tried in reading order, each heading right,
    // and the loop ends when the next start lies below the last row.
    std::vector<CTurn> turns{CTurn{CNode{0, 0}, Right}};
    CNode node{0, 0};
    bool blocked = false;
    while (Contains(node)) {
        if (TryClose(turns, node, blocked, boxes)) {
            continue;
        }
        // A clockwise turn is tried before going straight on, which leads to the smallest boxes.
        // It needs at least one step since the last turn, so two turns can't share a node.
        if (!(turns.back().node == node) && !blocked) {
            const int clockwise = (turns.back().direction + 1) % 4;
            if (IsFree(node, clockwise)) {
                turns.push_back(CTurn{node, clockwise});
                continue;
            }
        }
        if (IsFree(node, turns.back().direction)) {
            node = Step(node, turns.back().direction);
            blocked = false;
            continue;
        }
        // Back out of a dead end: the sides walked since the last turn lead nowhere.
        const CTurn last = turns.back();
        // Dead sides are not free any more, so the walk can't take the same branch again after
        // returning to the earlier turn. If no step was made since the turn, nothing is marked and
        // the turn is just dropped.
        MarkSides(last.node, node, last.direction, [](CSide& s, int d) { s.SetDead(d); });
        turns.pop_back();
        if (turns.empty()) {
            // The bottom turn of the stack is a start, and starts head right.
            if (last.direction != Right) {
                OX_INTERNAL_ERROR_AT(SourceName, 843);
            }
            node = last.node.y + 1 < columnCount ? CNode{last.node.x, last.node.y + 1} : CNode{last.node.x + 1, 0};
            turns.push_back(CTurn{node, Right});
        } else {
            node = last.node;
        }
        blocked = false;
    }
    return boxes;
}

bool SameBox(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Compares all four coordinates, so boxes that are equivalent in this order are the same box; the
// binary searches and the removal of duplicates in SortBoxes depend on that.
bool ByTopLeft(const CRectangularArea& a, const CRectangularArea& b) {
    return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
}

} // namespace

CBoxesBuilder::CBoxesBuilder(const OxObj::CArray<const COldImageObject*>& horizontalRules,
                             const OxObj::CArray<const COldImageObject*>& verticalRules)
    : horizontalRules(horizontalRules), verticalRules(verticalRules) {}

void CBoxesBuilder::Run(OxObj::CArray<CRectangularArea>& boxes, OxObj::CArray<CRectangularArea>& gridBoxes) {
    MakeLines();
    MergeLines(horizontalLines);
    MergeLines(verticalLines);
    // Counted after merging, since several rules on one line make a single row or column. The grid
    // needs two of each, and with fewer both arrays are left as they were.
    if (horizontalLines.size() < 2 || verticalLines.size() < 2) {
        return;
    }
    FindBoxes(boxes, gridBoxes);
}

void CBoxesBuilder::MakeLines() {
    for (const COldImageObject* rule : horizontalRules) {
        // A rectangle with its edges reversed gets a thickness of zero, so that the end doesn't
        // come before the start.
        const int bottom = std::max<int>(rule->bottom, rule->top);
        CSeparatorLine line{rule->top, bottom, {}};
        // Only the length along the rule is extended: a rule from 5 to 200 becomes -5 to 210. The
        // negative part is cut off later, in CoverGaps.
        line.pieces.push_back(CSeparatorRect{rule->top, bottom, rule->left - ruleExtension,
                                             std::max(rule->right + ruleExtension, rule->left - ruleExtension)});
        horizontalLines.push_back(std::move(line));
    }
    for (const COldImageObject* rule : verticalRules) {
        const int right = std::max<int>(rule->right, rule->left);
        CSeparatorLine line{rule->left, right, {}};
        line.pieces.push_back(CSeparatorRect{rule->left, right, rule->top - ruleExtension,
                                             std::max(rule->bottom + ruleExtension, rule->top - ruleExtension)});
        verticalLines.push_back(std::move(line));
    }
}

// Lines whose cross ranges overlap are one line; its pieces are sorted along it.
void CBoxesBuilder::MergeLines(std::vector<CSeparatorLine>& lines) {
    // Sorting by the start lets each line be compared with the last merged one alone, and gives
    // the grid its rows and columns in ascending order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const CSeparatorLine& a, const CSeparatorLine& b) { return a.crossStart < b.crossStart; });
    std::vector<CSeparatorLine> merged;
    for (CSeparatorLine& line : lines) {
        if (!merged.empty()) {
            CSeparatorLine& last = merged.back();
            // Overlap carries on through the growing line: 10 to 14, 13 to 17 and 16 to 20 become
            // one line from 10 to 20. Lines that merely meet, such as 10 to 14 and 14 to 18, stay
            // separate.
            if (last.crossStart < line.crossEnd && line.crossStart < last.crossEnd) {
                last.pieces.insert(last.pieces.end(), line.pieces.begin(), line.pieces.end());
                if (last.crossStart >= last.crossEnd) {
                    last.crossStart = line.crossStart;
                    last.crossEnd = line.crossEnd;
                } else {
                    last.crossStart = std::min(last.crossStart, line.crossStart);
                    last.crossEnd = std::max(last.crossEnd, line.crossEnd);
                }
                continue;
            }
        }
        merged.push_back(std::move(line));
    }
    for (CSeparatorLine& line : merged) {
        std::stable_sort(line.pieces.begin(), line.pieces.end(),
                         [](const CSeparatorRect& a, const CSeparatorRect& b) { return a.alongStart < b.alongStart; });
    }
    lines = std::move(merged);
}

std::vector<bool> CBoxesBuilder::CoverGaps(const std::vector<CSeparatorRect>& pieces,
                                           const std::vector<CSeparatorLine>& positions) {
    if (pieces.empty()) {
        OX_INTERNAL_ERROR_AT(SourceName, 526);
    }
    const int gaps = static_cast<int>(positions.size()) - 1;
    std::vector<bool> flags(std::max(gaps, 0), false);
    // The open gap i and its covered length carry over from piece to piece, so several pieces can
    // cover one gap together. With centres at 100 and 200, pieces from 90 to 150 and 155 to 310
    // add 50 and 45, and 95 of 100 is enough.
    int covered = 0;
    int i = 0;
    for (const CSeparatorRect& piece : pieces) {
        const int s = std::max(piece.alongStart, 0);
        const int e = std::max(piece.alongEnd, s);
        while (s < e && i < gaps) {
            // The piece ends before the open gap begins, so it adds nothing and the next piece is
            // tried.
            if (e < positions[i].Centre()) {
                break;
            }
            if (positions[i + 1].Centre() >= s) {
                covered += GapCoverage(positions[i], s, e, positions[i + 1]);
                // The piece ends within this gap, which stays open because a later piece may cover
                // more of it.
                if (positions[i + 1].Centre() >= e) {
                    break;
                }
            }
            flags[i] = IsGapCovered(positions[i], covered, positions[i + 1]);
            covered = 0;
            i++;
        }
    }
    // The pieces ran out while a gap was open, so it is judged by what it has so far; the gaps
    // after it stay uncovered.
    if (i < gaps) {
        flags[i] = IsGapCovered(positions[i], covered, positions[i + 1]);
    }
    return flags;
}

void CBoxesBuilder::FindBoxes(OxObj::CArray<CRectangularArea>& boxes,
                              OxObj::CArray<CRectangularArea>& gridBoxes) const {
    CGrid grid(horizontalLines, verticalLines);
    grid.MarkCoveredSides();
    grid.InheritNarrowGaps();
    SortBoxes(grid.WalkGrid(), boxes, gridBoxes);
}

bool CBoxesBuilder::BoxesTouch(const CRectangularArea& a, const CRectangularArea& b) {
    const CRectangularArea common = CRectangularArea::IntersectionOf(a, b);
    // A box that contains the other, or equals it, doesn't count as touching, so nested frames
    // don't form a cluster by themselves.
    if (SameBox(common, a) || SameBox(common, b)) {
        return false;
    }
    // The shared edge must have some length: the strict comparisons leave out boxes that meet at a
    // corner alone. Exact equality works because the walk takes box edges from the centres of the
    // grid lines.
    if ((a.right == b.left || a.left == b.right) && a.top < b.bottom && b.top < a.bottom) {
        return true;
    }
    if ((a.top == b.bottom || a.bottom == b.top) && a.left < b.right && b.left < a.right) {
        return true;
    }
    // Both boxes are widened by touchSlack, so the limits add up: with equal left edges, a box
    // ending at 100 touches one starting at 109 but not one starting at 110.
    if ((a.left == b.left || a.right == b.right) && a.top - touchSlack < b.bottom + touchSlack &&
        b.top - touchSlack < a.bottom + touchSlack) {
        return true;
    }
    return (a.top == b.top || a.bottom == b.bottom) && a.left - touchSlack < b.right + touchSlack &&
           b.left - touchSlack < a.right + touchSlack;
}

// Single boxes and small clusters of touching boxes go to the box list, the cells of
// larger clusters to the grid-box list, each cluster in breadth-first order.
void CBoxesBuilder::SortBoxes(const std::vector<CRectangularArea>& raw, OxObj::CArray<CRectangularArea>& boxes,
                              OxObj::CArray<CRectangularArea>& gridBoxes) {
    if (!boxes.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(SourceName, 1187);
    }
    if (!gridBoxes.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(SourceName, 1188);
    }
    std::vector<CRectangularArea> touching;
    std::vector<std::pair<CRectangularArea, CRectangularArea>> pairs;
    for (size_t i = 0; i < raw.size(); i++) {
        for (size_t j = i + 1; j < raw.size(); j++) {
            if (BoxesTouch(raw[i], raw[j])) {
                touching.push_back(raw[i]);
                touching.push_back(raw[j]);
                pairs.emplace_back(raw[i], raw[j]);
            }
        }
    }
    std::stable_sort(touching.begin(), touching.end(), ByTopLeft);
    // After this each touching box occurs once, and its position in the sorted vector is its
    // number in the neighbour lists.
    touching.erase(std::unique(touching.begin(), touching.end(), SameBox), touching.end());
    const auto indexOf = [&](const CRectangularArea& box) {
        const auto found = std::lower_bound(touching.begin(), touching.end(), box, ByTopLeft);
        if (found == touching.end() || !SameBox(*found, box)) {
            OX_INTERNAL_ERROR_AT(SourceName, 1050);
        }
        return static_cast<int>(found - touching.begin());
    };
    for (const CRectangularArea& box : raw) {
        // Boxes without a touching partner go first, in the order in which the walk found them.
        if (!std::binary_search(touching.begin(), touching.end(), box, ByTopLeft)) {
            boxes.Add(box);
        }
    }
    std::vector<std::vector<int>> neighbours(touching.size());
    const auto link = [&](int a, int b) {
        // Keeps each neighbour listed once; the caller links both ways, which the component search
        // relies on.
        if (std::find(neighbours[a].begin(), neighbours[a].end(), b) == neighbours[a].end()) {
            neighbours[a].push_back(b);
        }
    };
    for (const auto& [first, second] : pairs) {
        const int a = indexOf(first);
        const int b = indexOf(second);
        link(a, b);
        link(b, a);
    }
    std::vector<int> component(touching.size(), -1);
    for (size_t start = 0; start < touching.size(); start++) {
        if (component[start] != -1) {
            continue;
        }
        const int number = static_cast<int>(start);
        std::vector<int> members{static_cast<int>(start)};
        component[start] = number;
        // The vector is also the queue of the search and grows inside the loop, so it is read by
        // index: push_back may move its elements and would invalidate iterators.
        for (size_t next = 0; next < members.size(); next++) {
            for (int neighbour : neighbours[members[next]]) {
                if (component[neighbour] == -1) {
                    component[neighbour] = number;
                    members.push_back(neighbour);
                } else if (component[neighbour] != number) {
                    OX_INTERNAL_ERROR_AT(SourceName, 1093);
                }
            }
        }
        // A cluster of three goes to boxes, one of four to gridBoxes.
        OxObj::CArray<CRectangularArea>& target =
                static_cast<int>(members.size()) > largestSmallCluster ? gridBoxes : boxes;
        for (int member : members) {
            target.Add(touching[member]);
        }
    }
    // Each raw box must end up in exactly one list. A touching box found twice would have been
    // reduced to one above, and the totals would differ here.
    if (boxes.Size() + gridBoxes.Size() != static_cast<int>(raw.size())) {
        OX_INTERNAL_ERROR_AT(SourceName, 1193);
    }
}

} // namespace LA7
