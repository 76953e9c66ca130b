#pragma once

// The separator stages as the image-objects extractor calls them: one call each
// fills one list of the page's extracted objects and marks it extracted.

#include <cstdint>

#include "Host/ImageDocument.h"
#include "OxObj/Object.h"
#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/RunLength/RLEImageBody.h"

// The analysis options the extractor hands to the separator stages.
struct CSeparatorStageOptions {
    // The request builds only the legacy block model.
    bool legacyOnly = false;
    // A recognition language is Chinese, Japanese or Korean.
    bool cjk = false;
    // Host page flag 0x80000, and always for the blocks the orientation detection prepares.
    bool skipFilters = false;
};

// The black-separator stage: the page's black separators of both directions (the
// horizontal ones first) from the image, with the page's inverted zones counted as
// black, at the extraction resolution. Replaces the list, resets the objects map and
// marks the list extracted.
void ExtractPageBlackSeparators(CExtractedImageObjects& objects, const OxObj::CPtr<CRLEImageBody>& image,
                                const CSeparatorStageOptions& options);

// The image reference without the page's black separators, for the collection of the
// page's components.
void RemovePageBlackSeparators(CExtractedImageObjects& objects, OxObj::CPtr<CRLEImageBody>& image);

// The dotted-separator stage: the page's dotted separators (horizontal ones first)
// from the black components inside the page rectangle; their dots move from the
// component list to the page's dots. Marks the list extracted.
void ExtractPageDottedSeparators(CExtractedImageObjects& objects, const CSeparatorStageOptions& options);

// Bit of the first processing parameter's flag word that switches gradient separators off.
constexpr std::uint32_t GradientSeparatorsOffBit = 0x10000;

// The region of a pass (given at the view resolution) at the extraction resolution:
// halved once per doubling while the doubling is below view / extraction resolution.
Rgn::CRegion RegionAtExtraction(const Rgn::CRegion& region, int viewResolution, int extractionResolution);

// The letters of the lists (at least a quarter of the letter quality) whose
// shape meets the region.
void CollectLettersMeeting(const CImageObjectList& list, const Rgn::CRegion& region,
                           OxObj::CArray<CImageObject*>& letters);

// The gradient-separator pass: the page's gradient separators inside the region
// (extraction resolution) from the document's grey or colour image; nothing for a
// black-and-white document or when the first processing parameter's flag word has
// bit 0x10000. The typical letter height is estimated in the region first when unknown.
void ExtractPageGradientSeparators(CExtractedImageObjects& objects, Image::IImageDocument* document,
                                   const Rgn::CRegion& region);

// The word stage: the words of the component chain join the page's objects of the
// direction (Objects for horizontal text, VerticalObjects for vertical text; simple
// objects already there take part); marks that list extracted.
void BuildPageWords(CExtractedImageObjects& objects, const CConnectedComponentList& chain, bool horizontal,
                    const CSeparatorStageOptions& options);

// Connects the black-separator, separator-filter, dotted-separator, gradient-separator,
// matrix-print, word and vertical-word stages of
// the image-objects extractor to the calls above; the extractor's option 6 is the
// legacy-only option and its CJK option the CJK option.
void ConnectSeparatorStages();
