#pragma once

// The rectangular boxes that horizontal and vertical rules enclose on a page of the
// legacy pipeline. The rules are laid out as a grid, one row per horizontal line and
// one column per vertical line; a grid side is covered when the rule pieces on it
// span most of it. A walker goes clockwise around the covered sides and closes the
// smallest rectangles; the boxes found are then sorted into single boxes and small
// clusters of touching boxes (at most three) on one side, and the cells of larger
// clusters (ruled grids) on the other.
//
// All lengths are pixels of the legacy image; the limits are fixed pixel counts, not
// scaled by the resolution. Misuse raises internal errors under "BoxesBuilder".

#include <vector>

#include "Core/Objects/ImageObjectLegacy.h"
#include "OxObj/Array.h"

namespace LA7 {

// One piece of a separator line: its extent across the line and along it (along is
// left and right for a horizontal line, top and bottom for a vertical one).
struct CSeparatorRect {
    int crossStart = 0;
    int crossEnd = 0;
    int alongStart = 0;
    int alongEnd = 0;
};

// The rules lying at one position: the extent across the line and its pieces.
struct CSeparatorLine {
    int crossStart = 0;
    int crossEnd = 0;
    std::vector<CSeparatorRect> pieces;

    int Centre() const { return (crossStart + crossEnd) / 2; }
};

// A side of the grid: whether rules cover it, and per walking direction whether the
// walker has used it for a box or found it leads nowhere.
class CSide {
public:
    virtual ~CSide() = default;
    virtual bool IsUsed(int direction) const = 0;
    virtual void SetUsed(int direction) = 0;
    virtual bool IsDead(int direction) const = 0;
    virtual void SetDead(int direction) = 0;

    bool covered = false;

protected:
    bool firstUsed = false;
    bool secondUsed = false;
    bool firstDead = false;
    bool secondDead = false;
};

// A side on a row: walking left (direction 1) uses the first flags.
class CHorSide : public CSide {
public:
    bool IsUsed(int direction) const override { return direction == 1 ? firstUsed : secondUsed; }
    void SetUsed(int direction) override { (direction == 1 ? firstUsed : secondUsed) = true; }
    bool IsDead(int direction) const override { return direction == 1 ? firstDead : secondDead; }
    void SetDead(int direction) override { (direction == 1 ? firstDead : secondDead) = true; }
};

// A side on a column: walking up (direction 2) uses the first flags.
class CVerSide : public CSide {
public:
    bool IsUsed(int direction) const override { return direction == 2 ? firstUsed : secondUsed; }
    void SetUsed(int direction) override { (direction == 2 ? firstUsed : secondUsed) = true; }
    bool IsDead(int direction) const override { return direction == 2 ? firstDead : secondDead; }
    void SetDead(int direction) override { (direction == 2 ? firstDead : secondDead) = true; }
};

class CBoxesBuilder {
public:
    // Keeps the two arrays of rules (only their rectangles are read).
    CBoxesBuilder(const OxObj::CArray<const COldImageObject*>& horizontalRules,
                  const OxObj::CArray<const COldImageObject*>& verticalRules);

    // Fills both arrays, which must be empty (internal errors 1187, 1188): boxes gets
    // the single boxes and those of clusters of at most three touching boxes, gridBoxes
    // the boxes of larger clusters. Nothing when either direction has fewer than two lines.
    void Run(OxObj::CArray<CRectangularArea>& boxes, OxObj::CArray<CRectangularArea>& gridBoxes);

    // Whether two boxes share an edge (or nearly line up along one) without one
    // containing the other.
    static bool BoxesTouch(const CRectangularArea& a, const CRectangularArea& b);
    // The coverage flags of the gaps between neighbouring positions by the pieces of
    // one line (sorted by along start; internal error 526 for a line without pieces).
    static std::vector<bool> CoverGaps(const std::vector<CSeparatorRect>& pieces,
                                       const std::vector<CSeparatorLine>& positions);

private:
    const OxObj::CArray<const COldImageObject*>& horizontalRules;
    const OxObj::CArray<const COldImageObject*>& verticalRules;
    std::vector<CSeparatorLine> horizontalLines;
    std::vector<CSeparatorLine> verticalLines;

    void MakeLines();
    static void MergeLines(std::vector<CSeparatorLine>& lines);
    void FindBoxes(OxObj::CArray<CRectangularArea>& boxes, OxObj::CArray<CRectangularArea>& gridBoxes) const;
    static void SortBoxes(const std::vector<CRectangularArea>& raw, OxObj::CArray<CRectangularArea>& boxes,
                          OxObj::CArray<CRectangularArea>& gridBoxes);
};

} // namespace LA7
