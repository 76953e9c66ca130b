#pragma once

// Letter pieces: some letters (CJK letters above all) fall apart into a few narrow
// upright strokes that no letter builder joins. The grouper finds narrow
// single-component pieces of about letter height that touch no obstacle and joins up
// to three aligned neighbours into one letter-sized group; the row builder collects
// groups that share a line band into rows; IsRegularRow tells whether the members of
// a row stand as evenly as letters do.

#include <memory>
#include <vector>

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Core/ObjectsMap/ObjectsMap.h"

struct CLetterPieceGroup {
    // The union of the pieces.
    CRectangularArea rect;
    std::vector<CImageObject*> pieces;
    // The union of the pieces, widened along the text to the letter size when shorter.
    CRectangularArea cell;
};

struct CPieceRow {
    // The union of its groups' rectangles.
    CRectangularArea rect;
    // The groups' rectangles, sorted by left.
    std::vector<CRectangularArea> members;
    // The union of the members' cells.
    CRectangularArea cell;
    // The groups of the row (owned by the groups array given to the row builder).
    std::vector<const CLetterPieceGroup*> groups;
};

class CLetterPieceGrouper {
public:
    // Sources and obstacles are not owned; letterSize in pixels.
    CLetterPieceGrouper(const OxObj::CArray<CImageObject*>& sources, const OxObj::CArray<CImageObject*>& obstacles,
                        int letterSize, bool horizontal);

    // Appends the groups found.
    void CollectGroups(std::vector<std::unique_ptr<CLetterPieceGroup>>& groups);

private:
    const OxObj::CArray<CImageObject*>& sources;
    const OxObj::CArray<CImageObject*>& obstacles;
    int letterSize;
    bool horizontal;
    CObjectsMap<CImageObject> obstaclesMap;

    std::vector<CImageObject*> FindPieceCandidates();
    bool TouchesObstacle(const CImageObject& object);
    void GroupPieces(std::vector<CImageObject*>& candidates, std::vector<std::unique_ptr<CLetterPieceGroup>>& groups);
    void WidenGroupCells(CLetterPieceGroup& group) const;
};

class CPieceRowBuilder {
public:
    explicit CPieceRowBuilder(const std::vector<std::unique_ptr<CLetterPieceGroup>>& groups) : groups(groups) {}

    // Appends the rows; of two rows that overlap in rows the lower one goes.
    void BuildRows(std::vector<std::unique_ptr<CPieceRow>>& rows) const;

private:
    const std::vector<std::unique_ptr<CLetterPieceGroup>>& groups;
};

// The largest gap between consecutive members is below the smallest member width
// (a row of one member: the member is not empty).
bool IsRegularRow(const CPieceRow& row);
