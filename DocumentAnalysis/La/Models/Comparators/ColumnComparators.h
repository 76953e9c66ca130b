#pragma once

// The comparator criteria that weigh column readings against each other: text lines
// and table rulings that a multi-column reading would cut, tables that the other
// reading's columns cut, and pictures that the other reading breaks up. Each returns
// a signed opinion (positive favours the first instance) that negates when the
// instances are swapped.

#include "Models/MultiColumn/MultyColumnDocumentModelInstance.h"
#include "Models/Search/DocumentModelInstanceComparator.h"
#include "Models/Search/PagePartitionInstances.h"
#include "Page/Results/FoundTableBlock.h"

// "CompareByTextColumns": single column against multi column or compound page,
// compound page against multi column, two pages against multi column.
int CompareByTextColumns(const CDocumentModelContext& context, CDocumentModelInstance* first,
                         CDocumentModelInstance* second);
// "CompareByTables".
int CompareByTables(const CDocumentModelContext& context, CDocumentModelInstance* first,
                    CDocumentModelInstance* second);
// "CompareBySplittedPictures".
int CompareBySplittedPictures(const CDocumentModelContext& context, CDocumentModelInstance* first,
                              CDocumentModelInstance* second);
// "CompareByRunningTitles": the lines another reading keeps in the title bands of a
// running-titles reading, against the body text; internal error for a null instance.
int CompareByRunningTitles(const CDocumentModelContext& context, CDocumentModelInstance* first,
                           CDocumentModelInstance* second);
// "CompareByDoublePage": content of the one-page reading across the spread's gutter.
int CompareByDoublePage(const CDocumentModelContext& context, CDocumentModelInstance* first,
                        CDocumentModelInstance* second);
// "CompareBusinessLetterWithTableOfContents": 0 to 20 for a table-of-contents reading
// against a letter reading, by its quality; internal error for a null instance.
int CompareBusinessLetterWithTableOfContents(const CDocumentModelContext& context, CDocumentModelInstance* first,
                                             CDocumentModelInstance* second);
// "CompareBusinessLetterWithIncutModel": -24 to 24; internal error for a null instance.
int CompareBusinessLetterWithIncutModel(const CDocumentModelContext& context, CDocumentModelInstance* first,
                                        CDocumentModelInstance* second);

namespace ColumnComparators {

// Positive favours the single column: lines of its paragraph bands that the columns
// would cut, and rulings of its tables that run across the column gaps.
int SingleVsMulti(const CSingleColumnDocumentModelInstance& single, const CMultyColumnDocumentModelInstance& multi);
// The lines of the band over all columns, less ten per interleaved pair that overlaps
// across a column gap. Internal error for fewer than two columns.
int CountCrossColumnLines(const CMultyColumnDocumentModelInstance& multi, int top, int bottom);
// Positive favours the single column: stacked single-column sections close to each
// other that continue one column (overlapping, of like text heights). 0 when
// sections overlap vertically.
int SingleVsCompound(const CSingleColumnDocumentModelInstance& single, const CCompoundPageDocumentModelInstance& page);
// Positive favours the multi column: an outer section standing beside the others as
// a column like the multi-column reading's.
int CompoundVsMulti(const CCompoundPageDocumentModelInstance& page, const CMultyColumnDocumentModelInstance& multi);
// Negative (favours the multi column) when the spread's gutter is no wider than two
// ordinary column gaps of a reading of three or more columns. Internal errors for
// fewer than two columns and a missing half.
int TwoPagesVsMulti(CTwoPagesDocumentModelInstance& pages, const CMultyColumnDocumentModelInstance& multi);
int TableLinesInColumn(const CTextColumnDocumentModelObject& column, const CDocumentModelObject& table);

// The evidence, against the reading y, of x's tables.
int GetTablesScore(CDocumentModelInstance* x, CDocumentModelInstance* y);
int GetSingleColumnTableScore(const CFoundTableBlock& table, const CSingleColumnDocumentModelInstance& single);
int GetMultyColumnTableScore(const CFoundTableBlock& table, const CTextColumnArray& columns);
// 0 (the table fits the letter's column within half a text height) to 16 (it
// overhangs it by three text heights or more).
int GetLetterTableScore(const CFoundTableBlock& table, const CBusinessLetterDocumentModelInstance& letter);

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
// The evidence, -24 to 24, that x's letter incuts are real incuts against the reading
// y: an incut y covers with nothing counts for x, one that is y's drop capital or lies
// in a wide text line of y counts against it; when every incut lies in y's pictures,
// -(10 + the lines of y's incuts). 0 unless x is a letter and y is not.
int GetIncutScore(CDocumentModelInstance* x, CDocumentModelInstance* y);

} // namespace ColumnComparators

// Sets the criteria of the column, running-title, shadow, table, picture, spread and
// letter readings in the comparator's table.
void RegisterColumnComparators();
// The start-up registration of the multi-column model and its criteria.
void RegisterMultiColumnDocumentModels();
