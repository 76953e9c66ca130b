#pragma once

// The first structure generator: grids of ruled tables made from explicit split
// points only (separator lines and edges of inverted zones; white gaps are ignored).
// Each direction gets its full set of rules and, when some short rules cross few
// rules of the other direction, a sure set without them; one structure is made per
// pair of sets.

#include "Stages/Tables/Generators/TableStructureGenerator.h"

class CExplicitSeparatorsTableStructureGenerator : public CTableStructureGenerator {
public:
    CExplicitSeparatorsTableStructureGenerator(const CRectangularArea& table, CExtractedImageObjects& objects,
                                               const CTableBandArray& rowBands, const CTableBandArray& columnBands,
                                               const CImageObjectList& lines, const CImageObjectList& additional,
                                               int h);
    void Generate(const CSplitPointArray& horz, const CSplitPointArray& vert, CTableStructureArray& out) override;

private:
    CSplitPointArray PrepareSplitPoints(const CSplitPointArray& input) const;
    void RemoveIsolatedSplitPoints(CSplitPointArray& horz, CSplitPointArray& vert) const;
    void MakeAlternatives(const CSplitPointArray& points, const CSplitPointArray& others, CSplitPointSets& sets) const;
};
