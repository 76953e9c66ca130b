#pragma once

// The last and most permissive structure generator: grids from explicit and white
// split points together, so that tables without rules or ruled in one direction only
// are found too. It proposes several row sets that differ in how thick a white gap
// must be, and column sets that differ in how weak points are dropped. The one-cell
// structure the analyzer falls back to is made here too.

#include "Stages/Tables/Generators/TableStructureGenerator.h"

class CGeneralTableStructureGenerator : public CTableStructureGenerator {
public:
    CGeneralTableStructureGenerator(const CRectangularArea& table, CExtractedImageObjects& objects,
                                    const CTableBandArray& rowBands, const CTableBandArray& columnBands,
                                    const CImageObjectList& lines, const CImageObjectList& additional, int h);
    void Generate(const CSplitPointArray& horz, const CSplitPointArray& vert, CTableStructureArray& out) override;

    // The thickness thresholds of white row gaps; pureYielded tells whether the pure
    // histogram gave any.
    void FindThicknessThresholds(const CSplitPointArray& pure, const CSplitPointArray& confirmed,
                                 OxObj::CArray<int>& thresholds, bool& pureYielded) const;
    // The thresholds between well separated clusters of a thickness histogram.
    static void FindHistogramThresholds(const OxObj::CArray<int>& histogram, int h, OxObj::CArray<int>& thresholds);

protected:
    void PrepareCopies(CSplitPointArray& horz, CSplitPointArray& vert) override;

private:
    CSplitPointArray PrepareHorzSplitPoints(const CSplitPointArray& points, const CSplitPointArray& others) const;
    CSplitPointArray PrepareVertSplitPoints(const CSplitPointArray& points, const CSplitPointArray& others) const;
    void MakeHorzAlternatives(const CSplitPointArray& points, CSplitPointSets& sets) const;
    void MakeVertAlternatives(const CSplitPointArray& points, CSplitPointSets& sets) const;
};

// A structure of kind General with one cell and no split lines over the rectangle,
// holding clones of the lines and of the additional objects that meet it.
CTableStructurePtr MakeSingleCellStructure(const CRectangularArea& table, const CImageObjectList& lines,
                                           const CImageObjectList& additional, int h);

// The column sets shared by the general and single-line generators: all points, and
// the points that survive the weakness, width and quality tests (with the weakness
// thresholds of black, dotted, inversion, gradient and white points). Tells whether
// some pure white point passed the width and quality limits.
bool MakeVertAlternativeSets(const CSplitPointArray& points, int h, const int (&weakLevels)[5], CSplitPointSets& sets);
