#pragma once

// The objects of a black-and-white page for the text-line stages, made the way the
// extraction makes them: the page's connected components (with the indexed image
// whose runs carry their numbers) become simple objects, which get their class from
// their size, since the line stages need letters, marks and specks told apart:
//   - at most a twelfth of a point high and wide (specks): no class;
//   - smaller than a text line's x-height (dots, commas, quotes): punctuation with
//     a weak letter quality;
//   - larger than a text letter can be (pictures, boxes): no class;
//   - everything else: a sure letter.
// Used by the tests of the line stages and by la-host's line listing.

#include "Export/RoundingDivisions.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Extraction/IndexedRLEImage.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/ImageObjectClassBits.h"
#include "Core/Objects/SimpleImageObject.h"

// The size class of a component of the given rectangle at a resolution.
inline std::uint32_t SizeClassOf(const CRectangularArea& rect, int resolution) {
    const int speck = FractionOfPointsToPixels(1, 3, resolution);
    const int mark = PointsToPixels(4, resolution);
    const int largestLetter = PointsToPixels(60, resolution);
    const int largestArea = PointsToPixels(30, resolution) * PointsToPixels(30, resolution);
    if (rect.MaxSide() <= speck) {
        return 0;
    }
    if (rect.Height() > largestLetter || rect.Area() > largestArea) {
        return 0;
    }
    if (rect.Height() < mark) {
        return ClassBit7 | ClassBit15;
    }
    return ClassBit10;
}

// Fills the set's resolution, page rectangle, components and component image from
// the page, every component kept.
inline void ExtractTextPageComponents(const OxObj::CPtr<CRLEImageBody>& page, int resolution,
                                      CExtractedImageObjects& objects) {
    CRLSAExtractor extractor(page, resolution, false);
    extractor.SetRemoveSmallComponents(false);
    extractor.SetStatisticalFilter(false);
    CConnectedComponentList noise;
    extractor.ExtractIndexedComponents(objects.BlackComponents(), noise, objects.BlackComponentsImage());
    objects.BlackComponents().MarkExtracted();
    objects.SetExtractionResolution(resolution);
    objects.SetPageRect(CRectangularArea(0, 0, page->Width(), page->Height()));
}

// Fills the set from the page: resolution, page rectangle, the component image and
// one classified simple object per component in the page objects.
inline void FillTextPageObjects(const OxObj::CPtr<CRLEImageBody>& page, int resolution,
                                CExtractedImageObjects& objects) {
    ExtractTextPageComponents(page, resolution, objects);
    for (const CConnectedComponentList::CNode* node = objects.BlackComponents().First(); node != nullptr;
         node = node->next) {
        CSimpleImageObject* object = CSimpleImageObject::CreateFromComponents(*node);
        object->ClassBitsForUpdate().Assign(SizeClassOf(object->Rect(), resolution));
        objects.Objects().AddLast(object);
    }
    objects.Objects().MarkFilled();
}
