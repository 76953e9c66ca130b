/*
 * Adapts the light-on-dark extraction to the image-objects extractor as two callbacks that share
 * the context's set: the first fills its zone list, the second reads that list, so it has to run
 * later.
 */
#include "Stages/Pictures/InvertedZoneStages.h"

#include "Page/Images/ImageObjectsExtractor.h"
#include "Stages/Pictures/InvertedObjectsExtractor.h"

namespace {

void InvertedZonesStage(CExtractionStageContext& context) {
    CInvertedObjectsExtractor extractor;
    extractor.option1 = context.Extractor.Option6;
    extractor.option2 = context.Extractor.CJKText;
    extractor.Init(context.Image, context.Resolution);
    CExtractedImageObjects& set = context.Set;
    extractor.ExtractComponents(set.WhiteComponents(), set.InvertedZones(), set.WhiteObjects(),
                                context.Extractor.ExtractVertical ? &set.VerticalWhiteObjects() : nullptr);
}

void InvertedZoneFilterStage(CExtractionStageContext& context) {
    // The image is passed by reference and swapped for the whited-out copy, so later readers of
    // the context get the erased page.
    EraseInvertedZones(context.Set.InvertedZones(), context.Resolution, context.Image);
}

} // namespace

// The callbacks have internal linkage, so other files reach them only through this connection.
void ConnectInvertedZoneStages() {
    CImageObjectsExtractor::ConnectStage(ES_InvertedZones, &InvertedZonesStage);
    CImageObjectsExtractor::ConnectStage(ES_InvertedZoneFilter, &InvertedZoneFilterStage);
}
