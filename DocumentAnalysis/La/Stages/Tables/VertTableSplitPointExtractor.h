#pragma once

// Proposes the column boundaries of one table: vertical split points inside the table
// rectangle. Explicit split points come from the vertical separators (accepted by
// length and quality, weighted by their length, not merged across kinds) and the left
// and right edges of inverted zones; white split points from one smoothed projection
// profile of the text lines, whose extremums are filtered by combined qualities and
// corrected by the table's text columns and by its white separators.

#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Stages/Tables/TableColumnsBuilder.h"
#include "Stages/Tables/TableTypes.h"

class CVertTableSplitPointExtractor {
public:
    struct CPlateauExtremum {
        std::int16_t start;
        std::int16_t end;
        std::int32_t value;
        std::uint8_t isMaximum;
    };

    // Internal error for h of 0 or less; builds the table's text columns.
    CVertTableSplitPointExtractor(const CRectangularArea& table, CExtractedImageObjects& objects,
                                  const CImageObjectList& lines, const OxObj::CArray<CImageObject*>& separators,
                                  int resolution, int h);
    // Empties out and appends the explicit split points, then (unless explicitOnly) the white ones.
    void Extract(bool explicitOnly, CSplitPointArray& out);
    const OxObj::CArray<CTableColumnRecord>& Columns() const { return columns; }

private:
    CRectangularArea table;
    CExtractedImageObjects& objects;
    const CImageObjectList& lines;
    const OxObj::CArray<CImageObject*>& separators;
    int resolution;
    int h;
    OxObj::CArray<CTableColumnRecord> columns;

    void BuildColumns();
    void ExtractExplicitSplitPoints(CSplitPointArray& out);
    void ExtractWhiteSplitPoints(CSplitPointArray& out);
    void BuildSmoothedProfile(OxObj::CArray<int>& profile) const;
    void FindWhiteGaps(const OxObj::CArray<CImageObject*>& whiteSeparators, CTableGapArray& gaps) const;
    void FilterWeakMaxima(OxObj::CArray<CPlateauExtremum>& extremums) const;
    void FilterWeakMinima(OxObj::CArray<CPlateauExtremum>& extremums, int meanMax,
                          const OxObj::CArray<CImageObject*>& whiteSeparators) const;
    bool IsInsignificantMaximum(const CPlateauExtremum& max, const CPlateauExtremum& min) const;
    bool IsInsignificantMinimum(const CPlateauExtremum& min, const CPlateauExtremum& weaker, int meanMax,
                                const OxObj::CArray<CImageObject*>& whiteSeparators) const;
    bool AreColumnsAtMaximum(const CPlateauExtremum& max) const;
    bool HasWhiteSeparatorsAtMinimum(const CPlateauExtremum& min,
                                     const OxObj::CArray<CImageObject*>& whiteSeparators) const;
    void CorrectGapsByColumns(CTableGapArray& gaps) const;
    void MakeVertWhiteSplitPoints(const CTableGapArray& gaps, CSplitPointArray& out) const;
    CQuality GetCrossingObjectsQuality(const CRectangularArea& rect) const;
    void CorrectWhiteSplitPointsBySeparators(const OxObj::CArray<CImageObject*>& whiteSeparators,
                                             CSplitPointArray& points) const;
};

// Walking from the last split point, each absorbs the following ones that overlap or
// touch it along x (or lie within the tolerance of its position); a white split point
// takes the position of a separator it absorbs.
void MergeVertSplitPoints(CSplitPointArray& points, int tolerance);
// The line's rectangle narrowed halfway to its word references (vertical lines).
CRectangularArea GetLineBodyRect(const CImageObject& line);
