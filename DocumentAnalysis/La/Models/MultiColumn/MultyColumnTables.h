#pragma once

// The two table factors of a multi-column rating: tables in neighbouring columns
// whose rows line up but whose columns differ (one table cut by the column boundary),
// and incut tables that continue a table of a column above, below or beside it. Both
// are qualities of 0 to 1024; h is the reading's text height.

#include "Models/MultiColumn/MultyColumnDocumentModelInstance.h"
#include "Page/Interpretation/TableModelStructure.h"
#include "Page/Results/FoundTableBlock.h"

namespace MultyColumnTables {

CQuality SideBySideTables(const CTextColumnArray& columns, int h);
CQuality TwoTables(const CTableModelStructure& a, const CTableModelStructure& b, int h);
CQuality RowsMatch(const CTableModelStructure& a, const CTableModelStructure& b);
CQuality BoundaryOverlap(const CSplitPoint& x, const CSplitPoint& y);
CQuality SameColumns(const CTableModelStructure& a, const CTableModelStructure& b, int h);
CQuality IncutTables(const CTextColumnArray& columns, const CIncutLayoutArray& incuts, int h, int resolution);
CQuality Continuation(const CFoundTableBlock& f, const CTableModelStructure& s, int h, int resolution);

} // namespace MultyColumnTables
