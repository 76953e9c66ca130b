// Small routines of the analyzer frame shared by the operations, the layout
// writer and the stages: kind tests and casts of host layout blocks, tests on
// the page layout, a host table cell's rectangle, rounding, the peak extent
// of a profile and the table-analysis parameter check.
#pragma once

#include <cstdint>

#include "Host/Blocks.h"
#include "Host/Layout.h"
#include "OxObj/Geometry.h"

bool IsTextBlock(ILABlock* block);
bool IsTableBlock(ILABlock* block);
bool IsPictureBlock(ILABlock* block);
bool IsBarcodeBlock(ILABlock* block);
bool IsCheckmarkBlock(ILABlock* block);
bool IsGroupCheckmarkBlock(ILABlock* block);

OxObj::CPtr<ILATextBlock> AsTextBlock(ILABlock* block);
OxObj::CPtr<ILATableBlock> AsTableBlock(ILABlock* block);
OxObj::CPtr<ILAPictureBlock> AsPictureBlock(ILABlock* block);
OxObj::CPtr<ILABarcodeBlock> AsBarcodeBlock(ILABlock* block);
OxObj::CPtr<ILAForAnalysisBlock> AsForAnalysisBlock(ILABlock* block);

// Checked casts: a failed cast is the base library's internal error.
OxObj::CPtr<ILATextBlock> CastToLATextBlock(ILABlock* block);
OxObj::CPtr<ILABarcodeBlock> CastToLABarcodeBlock(ILABlock* block);
OxObj::CPtr<ILABlock> CastTextBlockToLABlock(ILATextBlock* block);
OxObj::CPtr<ILABlock> CastTableBlockToLABlock(ILATableBlock* block);

// A text block of any type but 7 (recognised only on request), or a table
// block: a block whose content the recogniser counts.
bool IsTextOrTableContentBlock(ILABlock* block);
// A barcode, text-or-table content, check-mark or group check-mark block.
bool IsContentBlock(ILABlock* block);
// True at the first content block of the layout's list.
bool LayoutHasContentBlocks(IPageLayout* layout);

// The cell (left column, top row, right column, bottom row boundary indexes)
// in the table's boundary coordinates.
OxObj::CRect GetHostTableCellRect(ILATableBlock* table, const OxObj::CRect& cell);

// Passes the value to the status operation of every block of the array.
void SetPictureBlocksValue(ILABlockArray* blocks, int value);

// x + 0.5 for x > 0, x - 0.5 otherwise, converted toward zero.
std::int64_t RoundToNearest(double x);

// The extent of the peak of values[a, n): the largest value's index and the
// nearest indexes on both sides where the values fall below peak x p / q
// (floor). False (nothing set) when a = n; otherwise whether right != left.
bool PeakExtent(const int* values, int a, int n, int p, int q, int& left, int& peak, int& right);

// The table-block analysis needs parameters with a first sub-object whose flag
// word has 0x20 set and 0x1, 0x2, 0x4 clear; each failure is an internal error.
void CheckTableAnalysisParameters(IPageProcessingParams* params);

// The smallest image side the gradient-separator extraction accepts.
constexpr int GradientSeparatorMinimumSide() { return 7; }
