/*
 * Turns sets of row and column split points into finished table structures, leaving the proposal
 * of those sets to derived generators. Control runs from GenerateForPairs through BuildStructure,
 * which splits borders from inner points, to MakeStructure, which gathers the table's objects, and
 * MakeStructureOf, which builds the structure and merges its cells. A derived class can enter at
 * any of these steps and steer the result through the PrepareCopies, AfterCuts and AfterFinish
 * hooks. A null structure means too few split points and is dropped from the output.
 */
#include "Stages/Tables/Generators/TableStructureGenerator.h"

#include "OxObj/Exception.h"
#include "Stages/Tables/TableLinesCutter.h"
#include "Stages/Tables/TableSplitPointMerging.h"
#include "Stages/Tables/TableTextLines.h"

CSplitPointArray CopySplitPoints(const CSplitPointArray& points) { return CSplitPointArray(points); }

CTableStructureGenerator::CTableStructureGenerator(const CRectangularArea& tableRect, CExtractedImageObjects& objectsIn,
                                                   const CTableBandArray& rowBandsIn,
                                                   const CTableBandArray& columnBandsIn,
                                                   const CImageObjectList& linesIn,
                                                   const CImageObjectList& additionalIn, int hIn,
                                                   TableStructureKind kindIn)
    : table(tableRect), objects(objectsIn), rowBands(rowBandsIn), columnBands(columnBandsIn), lines(linesIn),
      additional(additionalIn), h(hIn), kind(kindIn) {}

// Works on its own array, so a generator can call this repeatedly on one list with different
// tolerances. The sort comes after the merge, and release() hands the array over to the sets.
void CTableStructureGenerator::AddMergedSet(const CSplitPointArray& points, int tolerance, CSplitPointSets& sets) {
    auto set = std::make_unique<CSplitPointArray>(points);
    MergeSplitPoints(tolerance, 0, *set);
    SortSplitPointsByPosition(*set);
    if (!set->IsEmpty()) {
        sets.Add(set.release());
    }
}

void CTableStructureGenerator::GenerateForPairs(const CSplitPointSets& horz, const CSplitPointSets& vert,
                                                CTableStructureArray& out) {
    if (horz.IsEmpty() || vert.IsEmpty()) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Structures come out grouped by row set: two row sets and three column sets give up to six,
    // the first three sharing the first row set. Existing entries of out are kept.
    for (const CSplitPointArray* rows : horz) {
        for (const CSplitPointArray* columns : vert) {
            CTableStructurePtr structure = BuildStructure(*rows, *columns);
            if (structure) {
                out.Add(structure);
            }
        }
    }
}

CTableStructurePtr CTableStructureGenerator::BuildStructure(const CSplitPointArray& horzIn,
                                                            const CSplitPointArray& vertIn) {
    CSplitPointArray horz(horzIn);
    CSplitPointArray vert(vertIn);
    // The hook has to run before TakeBorders: a point it filters out can then no longer be picked
    // as a border, and the pair's original arrays stay complete for the next pair.
    PrepareCopies(horz, vert);
    CSplitPointPtr top;
    CSplitPointPtr bottom;
    CSplitPointPtr left;
    CSplitPointPtr right;
    TakeBorders(horz, vert, left, top, right, bottom);
    return MakeStructure(left, top, right, bottom, horz, vert);
}

void CTableStructureGenerator::TakeBorders(CSplitPointArray& horz, CSplitPointArray& vert, CSplitPointPtr& left,
                                           CSplitPointPtr& top, CSplitPointPtr& right, CSplitPointPtr& bottom) const {
    TakeRowEdgeSplitPoints(table, h, horz, top, bottom);
    TakeColumnEdgeSplitPoints(table, h, vert, left, right);
}

CTableStructurePtr CTableStructureGenerator::MakeStructure(const CSplitPointPtr& left, const CSplitPointPtr& top,
                                                           const CSplitPointPtr& right, const CSplitPointPtr& bottom,
                                                           const CSplitPointArray& horz, const CSplitPointArray& vert) {
    // MakeStructureOf makes the same test, since it can be called directly; testing here as well
    // spares the cloning and cutting for a hopeless set.
    if (!HasEnoughSplitPoints(left, top, right, bottom, horz, vert)) {
        return CTableStructurePtr();
    }
    CImageObjectList tableObjects;
    CloneObjectsInRect(lines, table, tableObjects);
    CutObjectsBySplitLines(table, h, horz, vert, tableObjects);
    // These objects join after the cut, so they enter the structure whole, whereas the text lines
    // above have already been divided at the split lines.
    CloneObjectsOffSplitLines(additional, table, horz, vert, tableObjects);
    return MakeStructureOf(left, top, right, bottom, horz, vert, tableObjects);
}

bool CTableStructureGenerator::HasEnoughSplitPoints(const CSplitPointPtr& left, const CSplitPointPtr& top,
                                                    const CSplitPointPtr& right, const CSplitPointPtr& bottom,
                                                    const CSplitPointArray& horz, const CSplitPointArray& vert) const {
    const bool hasColumns = left || right || !vert.IsEmpty();
    const bool hasRows = top || bottom || !horz.IsEmpty();
    // A border counts as much as an inner point. With just a left border and no row points,
    // ExplicitSeparators fails, while any other kind passes.
    return kind == TableStructureKind::ExplicitSeparators ? hasColumns && hasRows : hasColumns || hasRows;
}

CTableStructurePtr CTableStructureGenerator::MakeStructureOf(const CSplitPointPtr& left, const CSplitPointPtr& top,
                                                             const CSplitPointPtr& right, const CSplitPointPtr& bottom,
                                                             const CSplitPointArray& horz, const CSplitPointArray& vert,
                                                             CImageObjectList& tableObjects) {
    if (!HasEnoughSplitPoints(left, top, right, bottom, horz, vert)) {
        return CTableStructurePtr();
    }
    const auto borderLine = [](const CSplitPointPtr& point) {
        return point ? CSplitLineOwner(NewSplitLine(point.Get())) : CSplitLineOwner();
    };
    CSplitLineOwner leftLine = borderLine(left);
    CSplitLineOwner topLine = borderLine(top);
    CSplitLineOwner rightLine = borderLine(right);
    CSplitLineOwner bottomLine = borderLine(bottom);
    CSplitLineArray horzLines;
    CSplitLineArray vertLines;
    MakeSplitLines(horz, horzLines);
    MakeSplitLines(vert, vertLines);

    // The constructor takes plain pointers to the border lines, null where a border is absent,
    // while the local owners still hold them. SetSplitLines then receives the owners together with
    // the inner lines.
    CTableStructurePtr structure(new CTableStructure(table, h, kind, tableObjects, rowBands, columnBands,
                                                     leftLine.get(), topLine.get(), rightLine.get(), bottomLine.get()));
    structure->SetSplitLines(leftLine, topLine, rightLine, bottomLine, horzLines, vertLines);
    // This hook precedes MergeCells so that an override can record what the merging depends on,
    // such as header rows. Split lines are pruned after merging, because it is the merged cells
    // that decide which lines still matter.
    AfterCuts(*structure);
    structure->MergeCells();
    structure->RemoveUnusedSplitLines();
    structure->Finish();
    AfterFinish(*structure);
    return structure;
}
