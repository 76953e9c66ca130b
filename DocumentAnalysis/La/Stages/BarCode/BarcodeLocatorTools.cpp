/*
 * Supplies the locators with rectangle arithmetic, access to the pixels and strokes of page
 * objects, and parameter copies. The functions keep no state between calls, and rectangles come
 * back as new values. StatisticsOf and StrokesOf recognise the same object kinds, and each cast in
 * them rests on the Kind test before it.
 */
#include "Stages/BarCode/BarcodeLocatorTools.h"

#include <algorithm>

#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LASession.h"
#include "OxObj/Exception.h"

namespace BarcodeLocation {

namespace {

void AddComponentRects(const CConnectedComponentList& components, std::vector<CRectangularArea>& strokes) {
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        strokes.push_back(node->payload->Rect());
    }
}

} // namespace

CRectangularArea Widened(const CRectangularArea& rect, int dx, int dy) {
    CRectangularArea widened(rect.left - dx, rect.top - dy, rect.right + dx, rect.bottom + dy);
    // Negative dx or dy shrinks the rectangle and may turn it inside out, so the far edge is held
    // at the near one. With left 10, right 14 and dx -3 the edges come to 13 and 11, and right is
    // raised to 13.
    widened.right = std::max(widened.right, widened.left);
    widened.bottom = std::max(widened.bottom, widened.top);
    return widened;
}

CRectangularArea Transposed(const CRectangularArea& rect) {
    return CRectangularArea(rect.top, rect.left, rect.bottom, rect.right);
}

bool IsInside(const CRectangularArea& inner, const CRectangularArea& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

bool StatisticsOf(const CImageObject& object, CComponentStatistics& statistics) {
    switch (object.Kind()) {
    case IOK_Simple:
    case IOK_NonRectangularSimple:
        statistics = static_cast<const CSimpleImageObject&>(object).Statistics();
        return true;
    case IOK_BlackSeparator:
        statistics = static_cast<const CBlackSeparatorImageObject&>(object).Statistics();
        return true;
    default:
        return false;
    }
}

std::vector<CRectangularArea> StrokesOf(const CImageObject& object) {
    std::vector<CRectangularArea> strokes;
    if (object.Kind() == IOK_Simple || object.Kind() == IOK_NonRectangularSimple) {
        AddComponentRects(static_cast<const CSimpleImageObject&>(object).Components(), strokes);
    } else if (object.Kind() == IOK_BlackSeparator) {
        AddComponentRects(static_cast<const CBlackSeparatorImageObject&>(object).Components(), strokes);
    }
    // Covers both the other kinds and a known kind without components, so callers can count on at
    // least one stroke.
    if (strokes.empty()) {
        strokes.push_back(object.Rect());
    }
    return strokes;
}

OxObj::CPtr<CRLEImageBody> ExtractionImageOf(const CImagesAndObjectsStore& store) {
    return store.GetExtractedObjects().GetComponentsImage().ToRLEImage();
}

int ReductionFactorOf(const CImagesAndObjectsStore& store, const char* source, int errorLine) {
    const int extraction = store.GetExtractedObjects().ExtractionResolution();
    const int analysis = store.GetImageView().GetResolution();
    // Besides ruling out a division by zero, this keeps the quotient at 1 or more. The division
    // drops the remainder: 300 over 100 gives 3, while 300 over 200 gives 1.
    if (extraction <= 0 || analysis < extraction) {
        OX_INTERNAL_ERROR_AT(source, errorLine);
        return 1;
    }
    return analysis / extraction;
}

OxObj::CPtr<IBarcodeParameters> CopyParametersWithMask(IBarcodeParameters* params, DWORD mask) {
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<IBarcodeParameters> copy = OxObj::CreateObject<IBarcodeParameters>(u"BarcodeParameters");
    CopyParameterObject(params, copy.Get());
    // Set after the copy, so this mask stands whatever the copy brought over; the caller's object
    // keeps its own.
    copy->SetTypeMask(mask);
    return copy;
}

} // namespace BarcodeLocation
