// Every name under which the engine host registers a creatable object, with
// the interface the object casts to.
#pragma once

#include "Win/Types.h"

namespace EngineHost {

// Pairs a creation name with the spelling of an interface, as constant text that a compile-time
// table can hold. Both pointers refer to string literals, so an entry owns nothing and can be
// copied freely without releasing anything.
struct CHostName {
    // UTF-16 text, hence the u prefix on the literals below. The dot in "Image.Region" is part of
    // the key, not a C++ scope.
    const WCHAR* Name;
    // Narrow text, not a type: the compiler does not check it, so renaming an interface means
    // editing its string here too.
    const char* Interface;
};

// The array has no terminating entry, so loops must take their bound from its size. Entries are
// not in alphabetical order, which rules out a binary search. An interface cannot be derived from
// its name: "TypographicRecognizerInfo" pairs with IRecognizerInfo. One interface is listed per
// name, although "Image.ImageServices" also casts to Image::IImageFormatServices.
inline constexpr CHostName HostNames[] = {
        {u"PageProcessingParams", "IPageProcessingParams"},
        {u"PageAnalysisParams", "IPageAnalysisParams"},
        {u"PageSynthesisParams", "IPageSynthesisParams"},
        {u"PageFlagsParams", "IPageFlagsParams"},
        {u"TableParams", "ITableParams"},
        {u"RecognizerParams", "IRecognizerParams"},
        {u"BarcodeParameters", "IBarcodeParameters"},
        {u"BlockPreprocessingParams", "IBlockPreprocessingParams"},
        {u"TextureRegionDescription", "ITextureRegionDescription"},
        {u"CharParams", "ICharParams"},
        {u"EnhancementParams", "IEnhancementParams"},
        {u"Image.Region", "Image::IRegion"},
        {u"Image.ImageServices", "Image::IImageServices"},
        {u"Image.CreateDocumentMode", "Image::ICreateDocumentMode"},
        {u"Image.ImageModification", "Image::IImageModification"},
        {u"Image.ImageTransformationServices", "Image::IImageTransformationServices"},
        {u"Image.ReplacePaintRegion", "Image::IReplacePaintRegion"},
        {u"Image.ReplacePaintRegions", "Image::IReplacePaintRegions"},
        {u"LATextBlock", "ILATextBlock"},
        {u"LATableBlock", "ILATableBlock"},
        {u"LAPictureBlock", "ILAPictureBlock"},
        {u"LABarcodeBlock", "ILABarcodeBlock"},
        {u"LARasterPicture", "ILARasterPicture"},
        {u"LACheckmarkBlock", "ILACheckmarkBlock"},
        {u"LAGroupCheckmarkBlock", "ILAGroupCheckmarkBlock"},
        {u"LAForAnalysisBlock", "ILAForAnalysisBlock"},
        {u"LABlockArray", "ILABlockArray"},
        {u"AnalysisPage", "IAnalysisPage"},
        {u"PageLayout", "IPageLayout"},
        {u"PageObjectSource", "IPageObjectSource"},
        {u"HostText", "IHostText"},
        {u"RecognizerText", "IRecognizerText"},
        {u"RecognizerSession", "IRecognizerSession"},
        {u"TypographicRecognizerInfo", "IRecognizerInfo"},
        {u"Synthesis.TextSynthezer", "ITextSynthezer"},
        {u"BarcodeRecognizerSession", "Barcodes::IBarcodeRecognizerSession"},
        {u"CheckmarkRecognizerSession", "ICheckmarkRecognizerSession"},
};

} // namespace EngineHost
