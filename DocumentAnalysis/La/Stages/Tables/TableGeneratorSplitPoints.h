#pragma once

// The split-point preparation the table structure generators share: weak and
// dropped split points and the row and column split points a generator takes.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Objects/LineImageObject.h"
#include "Stages/Tables/TableStructure.h"
#include "Stages/Tables/TableTypes.h"

bool IsWeakSplitPoint(const CSplitPoint& p, int black, int dotted, int inversion, int gradient, int white);
void FilterWhiteByExplicit(const CSplitPointArray& explicitPoints, CSplitPointArray& white);
bool IsInBodyRect(const CTableCell* cell, CTableStructure& structure, const OxObj::CArray<CTableCell*>& cells);
// A row split point a generator does not take: shorter than h; or, unless it is
// explicit and crosses an explicit column split point exactly (or two within h/8),
// shorter than half the table or covering less than a quarter of it.
bool IsGeneratorHorzSplitPointDropped(const CRectangularArea& table, const CSplitPoint& point,
                                      const CSplitPointArray& vertInput, int h);
// The row split points of a generator: the explicit ones merged within [h/2], both
// kinds filtered, the white ones near two explicit ones dropped, merged within
// [3h/4] and filtered again; explicit first, then white.
CSplitPointArray PrepareGeneratorHorzSplitPoints(const CRectangularArea& table, const CSplitPointArray& points,
                                                 const CSplitPointArray& vertInput, int h);
// The column split points of a generator alike: short or weak ones (thresholds for
// black, dotted, inversion, gradient and white) dropped, white ones merged within [2h/3].
CSplitPointArray PrepareGeneratorVertSplitPoints(const CSplitPointArray& points, int h, const int (&weakLevels)[5]);
