// Small pieces the barcode locators share: exact comparisons of fractions,
// the widening and clipping of candidate rectangles, the shape statistics and
// strokes of the page objects they start from, and the reading of a batch of
// areas by the host's recogniser.
#pragma once

#include <cstdint>
#include <vector>

#include "Core/Objects/ImageObject.h"
#include "Core/RunLength/RLEImageBody.h"
#include "Export/RectangularArea.h"
#include "Host/Params.h"
#include "OxObj/Object.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Page/Results/BarcodeText.h"

namespace BarcodeLocation {

// a/b < c/d for positive denominators, with 64-bit cross products.
inline bool FractionLess(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) { return a * d < c * b; }

// Rounds n/d to the nearest integer, halves away from zero (d > 0).
inline int RoundedDivision(std::int64_t n, std::int64_t d) {
    return static_cast<int>(n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d)));
}

// Order of candidates by top, then left.
template <class T>
bool ByTopThenLeft(const T* a, const T* b) {
    return a->top != b->top ? a->top < b->top : a->left < b->left;
}

inline std::int64_t AreaOf(const CRectangularArea& rect) {
    return rect.IsEmpty() ? 0 : std::int64_t(rect.Width()) * rect.Height();
}

// Widened by dx and dy on each side, keeping right >= left and bottom >= top.
CRectangularArea Widened(const CRectangularArea& rect, int dx, int dy);
// x and y exchanged.
CRectangularArea Transposed(const CRectangularArea& rect);
// Whether inner lies within outer.
bool IsInside(const CRectangularArea& inner, const CRectangularArea& outer);

// The shape statistics of a simple object or a black separator; false for the
// other kinds.
bool StatisticsOf(const CImageObject& object, CComponentStatistics& statistics);
// The bars an object is made of: the components of a simple object, the
// pieces of a black separator, or its own rectangle when it has neither.
std::vector<CRectangularArea> StrokesOf(const CImageObject& object);

// The page's run-length image in the coordinates of its extracted objects.
OxObj::CPtr<CRLEImageBody> ExtractionImageOf(const CImagesAndObjectsStore& store);

// The factor from the extraction to the analysis image; "source" line
// internal error when the resolutions do not allow one.
int ReductionFactorOf(const CImagesAndObjectsStore& store, const char* source, int errorLine);

// A new host barcode parameter object holding a copy of the caller's, with
// its own type mask.
OxObj::CPtr<IBarcodeParameters> CopyParametersWithMask(IBarcodeParameters* params, DWORD mask);

} // namespace BarcodeLocation
