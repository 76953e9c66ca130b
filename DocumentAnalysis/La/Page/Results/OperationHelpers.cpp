/*
 * Stateless helpers around host layout blocks, the text tree, profiles and regions. The kind tests
 * and the As casts rest on two dynamic_cast templates that accept null, while the Cast functions
 * go through the base library's checked cast. The content tests build on one another, from a
 * single block up to a whole layout. The remaining routines stand alone and work only on their
 * arguments.
 */
#include "Page/Results/OperationHelpers.h"

#include <algorithm>
#include <cmath>

#include "Page/Results/LAText.h"
#include "Page/Images/HostRegions.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Images/ImagesAndObjectsStore.h"

namespace {

// A null block is of no kind, so the tests built on this need no null check by their callers.
template <class I>
bool IsOfKind(ILABlock* block) {
    return block != nullptr && dynamic_cast<I*>(block) != nullptr;
}

// Yields an empty pointer both for a null block and for a block of another kind; callers test the
// result with IsNull.
template <class I>
OxObj::CPtr<I> AsKind(ILABlock* block) {
    return OxObj::CPtr<I>(block != nullptr ? dynamic_cast<I*>(block) : nullptr);
}

} // namespace

bool IsTextBlock(ILABlock* block) { return IsOfKind<ILATextBlock>(block); }

bool IsTableBlock(ILABlock* block) { return IsOfKind<ILATableBlock>(block); }

bool IsPictureBlock(ILABlock* block) { return IsOfKind<ILAPictureBlock>(block); }

bool IsBarcodeBlock(ILABlock* block) { return IsOfKind<ILABarcodeBlock>(block); }

bool IsCheckmarkBlock(ILABlock* block) { return IsOfKind<ILACheckmarkBlock>(block); }

bool IsGroupCheckmarkBlock(ILABlock* block) { return IsOfKind<ILAGroupCheckmarkBlock>(block); }

OxObj::CPtr<ILATextBlock> AsTextBlock(ILABlock* block) { return AsKind<ILATextBlock>(block); }

OxObj::CPtr<ILATableBlock> AsTableBlock(ILABlock* block) { return AsKind<ILATableBlock>(block); }

OxObj::CPtr<ILAPictureBlock> AsPictureBlock(ILABlock* block) { return AsKind<ILAPictureBlock>(block); }

OxObj::CPtr<ILABarcodeBlock> AsBarcodeBlock(ILABlock* block) { return AsKind<ILABarcodeBlock>(block); }

OxObj::CPtr<ILAForAnalysisBlock> AsForAnalysisBlock(ILABlock* block) { return AsKind<ILAForAnalysisBlock>(block); }

OxObj::CPtr<ILATextBlock> CastToLATextBlock(ILABlock* block) { return OxObj::CastObject<ILATextBlock>(block); }

OxObj::CPtr<ILABarcodeBlock> CastToLABarcodeBlock(ILABlock* block) { return OxObj::CastObject<ILABarcodeBlock>(block); }

OxObj::CPtr<ILABlock> CastTextBlockToLABlock(ILATextBlock* block) { return OxObj::CastObject<ILABlock>(block); }

OxObj::CPtr<ILABlock> CastTableBlockToLABlock(ILATableBlock* block) { return OxObj::CastObject<ILABlock>(block); }

OxObj::CPtr<CImagePreprocessingData> CastToImagePreprocessingData(OxObj::IObject* object) {
    return OxObj::CastObject<CImagePreprocessingData>(object);
}

// A null block fails both casts and comes out as false. Text type 7 is the one text type left out,
// so a layout holding only such blocks counts as having no content.
bool IsTextOrTableContentBlock(ILABlock* block) {
    if (IsTableBlock(block)) {
        return true;
    }
    OxObj::CPtr<ILATextBlock> text = AsTextBlock(block);
    return !text.IsNull() && text->GetTextType() != 7;
}

bool IsContentBlock(ILABlock* block) {
    return IsBarcodeBlock(block) || IsTextOrTableContentBlock(block) || IsCheckmarkBlock(block) ||
           IsGroupCheckmarkBlock(block);
}

bool LayoutHasContentBlocks(IPageLayout* layout) {
    ILABlockList* blocks = layout->GetBlocks();
    const int count = blocks->GetCount();
    for (int i = 0; i < count; i++) {
        if (IsContentBlock(blocks->GetItem(i))) {
            return true;
        }
    }
    return false;
}

// The cell's members are indexes of boundary lines, not of columns and rows: with vertical lines
// at 0, 40, 90 and 150, left 1 and right 3 give the x range 40 to 150, two columns wide. The
// indexes must exist in the table's lists.
OxObj::CRect GetHostTableCellRect(ILATableBlock* table, const OxObj::CRect& cell) {
    ITableBoundaryList* columns = table->GetVerticalLines();
    ITableBoundaryList* rows = table->GetHorizontalLines();
    return OxObj::CRect(columns->GetItem(cell.left)->GetPosition(), rows->GetItem(cell.top)->GetPosition(),
                        columns->GetItem(cell.right)->GetPosition(), rows->GetItem(cell.bottom)->GetPosition());
}

// Each item has to be a picture block, since the checked cast raises an internal error on another
// kind; the status itself is set through the general block interface.
void SetPictureBlocksValue(ILABlockArray* blocks, int value) {
    const int count = blocks->GetCount();
    for (int i = 0; i < count; i++) {
        OxObj::CPtr<ILAPictureBlock> picture = OxObj::CastObject<ILAPictureBlock>(blocks->GetItem(i));
        OxObj::CPtr<ILABlock> block = OxObj::CastObject<ILABlock>(picture.Get());
        block->SetStatus(value);
    }
}

OxObj::CPtr<CImagePreprocessingData>
CreatePreprocessingDataForRegion(Image::IImageDocument* document, IBinaryAttributes* flags, Image::IRegion* region) {
    if (document == nullptr || flags == nullptr || region == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
        return {};
    }
    const Rgn::CRegion area = RegionOfHost(region);
    // The store spans the bounding rectangle, while the preparer below also receives the exact
    // area, so the shape of a region that is not a rectangle is not lost.
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document, area.GetBoundingRect()));
    CImagesAndObjectsPreparer preparer(document);
    const DWORD word = flags->GetAttributes();
    preparer.LowExtractionResolution = (word & 0x80000) != 0;
    preparer.ExtractorOption6 = (word & 0x20) != 0;
    // Every list is extracted: the closing test measures the region's letters.
    return preparer.CreatePreprocessingData(area, flags, false, store);
}

// One cell that was not synthesised settles the answer as false. A table with a non-zero origin
// and no children passes the loop untouched and gives true.
bool IsSynthesizedFoundTable(const CLATextTable* table) {
    const int fromHostTable = 0;
    if (table->GetOrigin() == fromHostTable) {
        return false;
    }
    for (const CLeafTree* child = table->First(); child != nullptr; child = child->Next()) {
        const CLATextTableCell* cell = dynamic_cast<const CLATextTableCell*>(child);
        if (cell == nullptr) {
            OX_INTERNAL_ERROR();
            return false;
        }
        if (!cell->IsSynthesized()) {
            return false;
        }
    }
    return true;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. Zero takes the second branch, and
// -0.5 is cut back to 0.
std::int64_t RoundToNearest(double x) { return static_cast<std::int64_t>(x > 0 ? x + 0.5 : x - 0.5); }

// The extent is half-open. For values 1, 4, 10, 6, 2 with a = 0, n = 5 and p / q = 1 / 2, the peak
// is index 2 and the threshold 5; 4 falls below it on the left and 2 on the right, so left is 2
// and right is 4.
bool PeakExtent(const int* values, int a, int n, int p, int q, int& left, int& peak, int& right) {
    if (a == n) {
        return false;
    }
    peak = a;
    for (int i = a + 1; i < n; i++) {
        // The strict comparison keeps the first of several equal maxima.
        if (values[i] > values[peak]) {
            peak = i;
        }
    }
    // The product is taken in 64 bits because two ints can overflow 32. C++ division cuts toward
    // zero, so a negative product is rounded down by hand: -7 over 2 gives -4 instead of -3. This
    // relies on a positive q.
    const std::int64_t product = static_cast<std::int64_t>(values[peak]) * p;
    const std::int64_t threshold = product >= 0 ? product / q : -((-product + q - 1) / q);
    left = peak;
    if (a < peak) {
        int i = peak;
        while (i > a && values[i] >= threshold) {
            i--;
        }
        // The loop also ends on reaching a, whose value it has not tested; this test decides
        // whether a itself belongs to the extent.
        left = values[i] < threshold ? i + 1 : i;
    }
    right = peak;
    if (peak < n) {
        int i = peak;
        while (i < n && values[i] >= threshold) {
            i++;
        }
        right = i;
    }
    return right != left;
}

void CheckTableAnalysisParameters(IPageProcessingParams* params) {
    // The operation runner's checks: their source is the runner's, whatever file holds them.
    constexpr const char* runnerSource = "DocumentAnalyzerManager";
    if (params == nullptr) {
        OX_INTERNAL_ERROR_AT(runnerSource, 368);
        return;
    }
    IPageFlagsParams* flags = params->GetPageFlags();
    if (flags == nullptr) {
        OX_INTERNAL_ERROR_AT(runnerSource, 370);
        return;
    }
    const DWORD word = flags->GetAttributes();
    struct CFlagRule {
        DWORD bit;
        bool mustBeSet;
        int line;
    };
    // Inversion check, legacy blocks only, orientation check, barcodes.
    const CFlagRule rules[] = {{0x2, false, 371}, {0x20, true, 372}, {0x1, false, 373}, {0x4, false, 374}};
    // Each rule carries its own error number, so the report tells which flag was wrong: the word
    // 0x21 passes the first two rules and fails at 373 because 0x1 is set.
    for (const CFlagRule& rule : rules) {
        if (((word & rule.bit) != 0) != rule.mustBeSet) {
            OX_INTERNAL_ERROR_AT(runnerSource, rule.line);
        }
    }
}

CRectangularArea InflateRegionBoundingRect(const Rgn::CRegion& region, std::int16_t margin) {
    const OxObj::CRect bounds = region.GetBoundingRect();
    // The sums are taken in 16 bits, as the rectangle holds them.
    const auto grown = [](int value, int by) { return static_cast<std::int16_t>(value + by); };
    const std::int16_t left = grown(bounds.left, -margin);
    const std::int16_t top = grown(bounds.top, -margin);
    // A negative margin can push the sides past each other: bounds 10 to 20 with margin -8 give
    // left 18 and right 12, and right is then raised to 18, leaving zero width.
    const std::int16_t right = std::max(grown(bounds.right, margin), left);
    const std::int16_t bottom = std::max(grown(bounds.bottom, margin), top);
    return CRectangularArea(left, top, right, bottom);
}

// Inflate works in place, so the copy comes first; input keeps its shape unless it is the same
// object as output.
Rgn::CRegion& InflateRegion(std::int16_t margin, Rgn::CRegion& output, const Rgn::CRegion& input) {
    output = input;
    output.Inflate(margin, margin);
    return output;
}

namespace RecognizedWord {

// The choice rests on the order of the variants alone; no scores are compared here.
IRecognizedVariant* GetBestVariant(IRecognizedWord* word) {
    if (word->GetVariantCount() < 1) {
        OX_INTERNAL_ERROR_AT("RecognizerText", 396);
        return nullptr;
    }
    return word->GetVariant(0);
}

} // namespace RecognizedWord
