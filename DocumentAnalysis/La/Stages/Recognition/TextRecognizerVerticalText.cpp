// The vertical-text test of the text recogniser over the CJK line builder.
#include "Stages/Recognition/TextRecognizer.h"

#include "Stages/Recognition/HostParamsCopy.h"
#include "OxObj/Exception.h"
#include "Stages/CJK/CJKLineBuilder.h"
#include "Stages/CJK/CJKTextDirectionDetector.h"

namespace {

// With more candidates than this, whole non-rectangular objects are left out.
const int mostCandidatesWithPictures = 16;

} // namespace

bool CTextRecognizer::IsVerticalText(const CImagesAndObjectsStore& store, const Rgn::CRegion& region) {
    // The region is copied because it is changed in place: first moved into the store's
    // coordinates, then shrunk by the reduction factor to match the extracted objects. With a
    // factor of 2, an edge at 600 after the conversion becomes 300.
    Rgn::CRegion area = region;
    store.ConvertRegionFromPage(area);
    const int f = store.GetReductionFactor();
    if (f != 1) {
        area.Scale(1, f, 1, f);
    }
    const OxObj::CRect bounds = area.GetBoundingRect();
    const CRectangularArea rect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    CExtractedImageObjects& objects = store.GetExtractedObjects();
    // The map is built only if it is not there yet, so repeated tests on one store share it, and
    // it has to stand before the search.
    if (!objects.IsObjectsMapBuilt()) {
        objects.BuildObjectsMap();
    }
    OxObj::CArray<CImageObject*> found;
    objects.FindObjectsInRect(rect, found);
    OxObj::CArray<CImageObject*> kept;
    bool keptWhole = false;
    for (CImageObject* object : found) {
        const int kind = object->Kind();
        // A non-rectangular object counts only when it lies wholly inside the bounds, with no
        // tolerance; simple objects and supplied words are taken as the search returns them.
        const bool whole = kind == IOK_NonRectangularSimple && rect.ContainsWithTolerance(object->Rect(), 0, 0);
        if (kind == IOK_Simple || kind == IOK_XText || whole) {
            kept.Add(object);
            keptWhole = keptWhole || whole;
        }
    }
    OxObj::CArray<CImageObject*> horizontal;
    OxObj::CArray<CImageObject*> vertical;
    // The count covers everything kept: 16 objects keep their pictures, 17 lose them.
    const bool dropWhole = kept.Size() > mostCandidatesWithPictures && keptWhole;
    for (CImageObject* object : kept) {
        if (dropWhole && object->Kind() == IOK_NonRectangularSimple) {
            continue;
        }
        if (!object->IsVertical()) {
            horizontal.Add(object);
            continue;
        }
        if (object->Kind() != IOK_XText) {
            OX_INTERNAL_ERROR_AT("TextRecognizer", 271);
            continue;
        }
        vertical.Add(object);
    }
    if (!objects.IsSecondObjectsMapBuilt()) {
        objects.BuildSecondObjectsMap();
    }
    objects.FindObjectsInRectSecond(rect, vertical);
    CImageObjectList horizontalLines;
    CImageObjectList verticalLines;
    CCJKLineBuilder builder(objects, horizontal, vertical, area, horizontalLines, verticalLines);
    builder.BuildLines();
    // The detector takes both line lists, so it is made only after BuildLines has filled them.
    const CCJKTextDirectionDetector detector(store, area, horizontalLines, verticalLines,
                                             OxObj::CArray<CRectangularArea>());
    return detector.GetDirection(true) == CJKTD_Vertical;
}

OxObj::CPtr<IBlockPreprocessingParams> CTextRecognizer::TurnBlockParams(IBlockPreprocessingParams* params) {
    OxObj::CPtr<IBlockPreprocessingParams> copy = DuplicateHostParams(u"BlockPreprocessingParams", params);
    CCallerMemoryScope callerMemory;
    // Codes 0 = 0 degrees, 1 = 90, 2 = -90, 3 = 180; a further turn of -90 degrees.
    static const int turnedCode[] = {2, 0, 3, 1};
    // The code is tested before it indexes the four-entry table. Four turns lead back to the
    // start: 0 gives 2, 2 gives 3, 3 gives 1 and 1 gives 0.
    const int code = copy->GetRotation();
    if (code < 0 || code > 3) {
        OX_INTERNAL_ERROR_AT("TextRecognizer", 64);
        copy->SetRotation(0);
        return copy;
    }
    copy->SetRotation(turnedCode[code]);
    return copy;
}
