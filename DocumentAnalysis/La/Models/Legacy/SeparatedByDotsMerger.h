#pragma once

// The dot-separated column merger of the legacy document tree: where a vertical
// dotted rule stands between two text objects whose lines pair up row by row (the
// entries of a contents page and their page numbers, joined by a column of dots),
// the rule and the left object are merged into the right one, so that each entry
// stack becomes one block. Internal errors are raised under the source name
// "SeparatedByDotsMerger".

#include "Legacy/La7/DocumentObject.h"

namespace LA7 {

// Merges across every vertical dotted rule among the group's children; the scan starts
// again at the first child after each merge.
void MergeDotSeparatedColumns(CDocumentObject& group);
// One rule: true when its left and right text objects were merged into the right one.
bool MergeAcrossDottedRule(CDocumentObject& rule);

// How line p stands to line q: 2 on the same row, 3 in conflict (overlapping too little
// for one row, too much for two), 1 above q, 0 below it.
int RowRelation(const CRectangularArea& p, const CRectangularArea& q);

} // namespace LA7
