#pragma once

// Proposes the row boundaries of one table: horizontal split points inside the table
// rectangle. Explicit evidence is the table's horizontal black, dotted and gradient
// separators and the top and bottom edges of inverted zones (a black bar thicker than
// the text with text inside gives its two edges as gradient split points); white
// evidence is the deep minima of two vertical projection profiles of the table's
// words. Extract returns the explicit group and then the white group, each sorted and
// merged in itself.

#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Stages/Separators/DottedSeparatorExtractor.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "Stages/Tables/TableTypes.h"

class CDottedSeparatorImageObject;

class CHorzTableSplitPointExtractor {
public:
    // Internal error for a mean line height of 0 or less.
    CHorzTableSplitPointExtractor(const CRectangularArea& table, CExtractedImageObjects& objects,
                                  const CObjectsMap<CImageObject>& linesMap,
                                  const OxObj::CArray<CImageObject*>& separators, int resolution, int lineHeight);
    // Empties out and appends the explicit split points, then (unless explicitOnly) the white ones.
    void Extract(bool explicitOnly, CSplitPointArray& out);

private:
    CRectangularArea table;
    CExtractedImageObjects& objects;
    const CObjectsMap<CImageObject>& linesMap;
    const OxObj::CArray<CImageObject*>& separators;
    int resolution;
    int lineHeight;

    void ExtractExplicitSplitPoints(CSplitPointArray& out);
    void CollectSeparatorSplitPoints(CSplitPointArray& black, CSplitPointArray& dotted, CSplitPointArray& gradient,
                                     OxObj::CArray<CImageObject*>& rejected);
    bool AddSeparatorSplitPoints(CImageObject& object, bool dottedCheck, CSplitPointArray& black,
                                 CSplitPointArray& dotted, CSplitPointArray& gradient);
    bool IsTextInsideBand(const CRectangularArea& clip) const;
    void ExtractInversionSplitPoints(CSplitPointArray& out);
    void ExtractWhiteSplitPoints(CSplitPointArray& out);
    // A line of turned text reads across the whole ruled row it stands in: the white
    // gaps between the rules just above and below it divide no row there.
    void RemoveWhiteBesideTurnedLines(const CSplitPointArray& explicitPoints, CSplitPointArray& white) const;
    void BuildTextProfiles(OxObj::CArray<int>& widths, OxObj::CArray<int>& triangles) const;
    void FindWhiteGaps(CTableGapArray& gaps) const;
};

// Walking from the last split point, each absorbs the following ones that overlap or
// touch it across the line (or lie within the tolerance of its position). Internal
// error unless sorted by the top of the union rectangles.
void MergeHorzSplitPoints(CSplitPointArray& points, int tolerance);
// The gaps of a profile between its deep minima; the fractions are the weak-maximum
// level, the depth and the edge level.
void FindProfileGaps(const OxObj::CArray<int>& profile, const OxObj::rational& k1, const OxObj::rational& k2,
                     const OxObj::rational& k3, CTableGapArray& gaps);
// Joins gaps sorted by start that overlap or come within the tolerance.
void MergeGapIntervals(CTableGapArray& gaps, int tolerance);
// A dotted separator whose dots are too far apart or too tall to be a rule.
bool IsSparseDottedSeparator(const CDottedSeparatorImageObject& separator, int h);
// A word's rectangle narrowed halfway to its references.
CRectangularArea GetWordBodyRect(const CImageObject& word);
