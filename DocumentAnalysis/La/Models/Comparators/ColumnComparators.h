#pragma once

// The comparator criteria that weigh column readings against each other: text lines
// and table rulings that a multi-column reading would cut, tables that the other
// reading's columns cut, and pictures that the other reading breaks up. Each returns
// a signed opinion (positive favours the first instance) that negates when the
// instances are swapped.

#include "Models/MultiColumn/MultyColumnDocumentModelInstance.h"
#include "Models/Search/DocumentModelInstanceComparator.h"
#include "Src/Results/FoundTableBlock.h"

// "CompareByTextColumns": single column against multi column.
int CompareByTextColumns(const CDocumentModelContext& context, CDocumentModelInstance* first,
                         CDocumentModelInstance* second);
// "CompareByTables".
int CompareByTables(const CDocumentModelContext& context, CDocumentModelInstance* first,
                    CDocumentModelInstance* second);
// "CompareBySplittedPictures".
int CompareBySplittedPictures(const CDocumentModelContext& context, CDocumentModelInstance* first,
                              CDocumentModelInstance* second);

namespace ColumnComparators {

// Positive favours the single column: lines of its paragraph bands that the columns
// would cut, and rulings of its tables that run across the column gaps.
int SingleVsMulti(const CSingleColumnDocumentModelInstance& single, const CMultyColumnDocumentModelInstance& multi);
// The lines of the band over all columns, less ten per interleaved pair that overlaps
// across a column gap. Internal error for fewer than two columns.
int CountCrossColumnLines(const CMultyColumnDocumentModelInstance& multi, int top, int bottom);
int TableLinesInColumn(const CTextColumnDocumentModelObject& column, const CDocumentModelObject& table);

// The evidence, against the reading y, of x's tables.
int GetTablesScore(CDocumentModelInstance* x, CDocumentModelInstance* y);
int GetSingleColumnTableScore(const CFoundTableBlock& table, const CSingleColumnDocumentModelInstance& single);
int GetMultyColumnTableScore(const CFoundTableBlock& table, const CTextColumnArray& columns);

// How much of the reading's content straddles the gutter at x: the straddling
// share of text lines, tables with column lines or cell centres on both sides, and
// barcodes, against the height of its content (0 when nothing straddles).
int GetStraddleScore(const CDocumentModelContext& context, CDocumentModelInstance& instance, int x);

// -12 for every picture of y's result that x breaks up.
int GetSplitScore(CDocumentModelInstance* x, CDocumentModelInstance* y);

// The business letter's count of the lines of a single column's incuts: two thirds of
// each incut's height in line pitches, at most 14. An incut whose pitch (line span
// plus text height) is not positive adds nothing.
int CountIncutLines(const CSingleColumnDocumentModelInstance& single);

} // namespace ColumnComparators

// Sets the three criteria in the comparator's table.
void RegisterColumnComparators();
// The start-up registration of the multi-column model and its criteria.
void RegisterMultiColumnDocumentModels();
