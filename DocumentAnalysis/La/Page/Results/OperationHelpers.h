// Small routines of the analyzer frame shared by the operations, the layout
// writer and the stages: kind tests and casts of host layout blocks, tests on
// the page layout and the text tree, a host table cell's rectangle, rounding,
// the peak extent of a profile, the table-analysis parameter check, grown
// region rectangles and a recognised word's best variant.
#pragma once

#include <cstdint>

#include "Host/Blocks.h"
#include "Host/Layout.h"
#include "Host/Text.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "OxObj/Geometry.h"
#include "Export/RectangularArea.h"
#include "Core/Regions/RegionN.h"

class CLATextTable;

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
OxObj::CPtr<CImagePreprocessingData> CastToImagePreprocessingData(OxObj::IObject* object);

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

// Whether a table node of the text tree is a found table whose cells were
// all synthesised: false for a table made from a host table; a child that is
// not a table cell is an internal error.
bool IsSynthesizedFoundTable(const CLATextTable* table);

// x + 0.5 for x > 0, x - 0.5 otherwise, converted toward zero.
std::int64_t RoundToNearest(double x);

// The extent of the peak of values[a, n): the largest value's index and the
// nearest indexes on both sides where the values fall below peak x p / q
// (floor). False (nothing set) when a = n; otherwise whether right != left.
bool PeakExtent(const int* values, int a, int n, int p, int q, int& left, int& peak, int& right);

// The table-block analysis needs parameters with a first sub-object whose flag
// word has 0x20 set and 0x1, 0x2, 0x4 clear; each failure is an internal error.
void CheckTableAnalysisParameters(IPageProcessingParams* params);

// New preprocessing data for the region of the image document's page: a
// store over the region's bounding rectangle prepared with every object list,
// the extraction options taken from the flag word (0x80000 low extraction
// resolution, 0x20 the extractor's sixth option), and the texture, closing and
// matrix-print steps the word asks for. The store is released afterwards.
OxObj::CPtr<CImagePreprocessingData> CreatePreprocessingDataForRegion(Image::IImageDocument* document,
                                                                      IBinaryAttributes* flags, Image::IRegion* region);

// The region's bounding rectangle grown by margin on every side, in 16-bit
// coordinates; right and bottom never fall below the grown left and top.
CRectangularArea InflateRegionBoundingRect(const Rgn::CRegion& region, std::int16_t margin);

// Makes output a copy of input grown by margin horizontally and vertically
// (shrunk for a negative margin); returns output.
Rgn::CRegion& InflateRegion(std::int16_t margin, Rgn::CRegion& output, const Rgn::CRegion& input);

namespace RecognizedWord {
// The word's first recognition variant, the one the recogniser rates best;
// a word without variants is an internal error ("RecognizerText").
IRecognizedVariant* GetBestVariant(IRecognizedWord* word);
} // namespace RecognizedWord

// The smallest image side the gradient-separator extraction accepts.
constexpr int GradientSeparatorMinimumSide() { return 7; }
