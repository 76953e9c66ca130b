#pragma once

// Small geometric and quality rules the parts of the business-letter model share.

#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "Export/RectangularArea.h"
#include "Models/Search/DocumentModelContext.h"
#include "Stages/Lines/LineExtractor.h"
#include "UnSup/Quality.h"

// The line extraction switches of the context's mode flags and CJK flag.
CLineExtractionOptions LetterLineOptions(const CDocumentModelContext& context);
// The object's shape lies entirely inside the region.
bool LiesInsideRegion(const CImageObject& object, const Rgn::CRegion& region);
// Strict overlap on both axes.
bool RectsOverlap(const CRectangularArea& a, const CRectangularArea& b);
// outer contains inner, all bounds inclusive.
bool RectContains(const CRectangularArea& outer, const CRectangularArea& inner);
// Max for x <= a, Min for x >= b, the ratio (b - x) / (b - a) between.
CQuality FallingOver(long long x, long long a, long long b);
// Min for x <= a, Max for x >= b, the ratio (x - a) / (b - a) between.
CQuality RisingOver(long long x, long long a, long long b);
// The fixed-point product of two qualities.
CQuality LetterTimes(CQuality a, CQuality b);
