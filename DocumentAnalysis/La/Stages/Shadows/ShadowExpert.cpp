/*
 * Drives the search for the unshaded rectangle: it gathers the objects that meet the region, finds
 * the text kernel once and derives each further mode from the stored base rectangle. The
 * constructor fills and registers the description's objects, Analyse runs the base step when the
 * description lacks it, and the mode methods then work on the shared unshadedRect and kernelRect.
 * An empty kernelRect makes both later modes return without storing a rectangle. Each result is
 * checked against regionRect before it is written to the description.
 */
#include "Stages/Shadows/ShadowExpert.h"

#include <algorithm>
#include <cmath>

#include "OxObj/Exception.h"
#include "Core/Objects/LineImageObject.h"
#include "Export/RoundingDivisions.h"
#include "Stages/Shadows/ShadowTextKernelExtractor.h"
#include "Stages/Shadows/ShadowTools.h"

namespace {

constexpr int defaultTextHeightPoints = 10;

void AppendMeeting(CImageObjectList& list, const Rgn::CRegion& region, OxObj::CArray<CImageObject*>& out,
                   bool onlyNonRectangular = false) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (onlyNonRectangular && object->Kind() != IOK_NonRectangularSimple) {
            continue;
        }
        if (object->Intersects(region)) {
            out.Add(object);
        }
    }
}

// Sorts a line list by top, then by left.
void SortByTopThenLeft(CImageObjectList& list) {
    // The pointers are copied out first, because detaching a line during the walk would break the
    // links that the walk follows.
    std::vector<CImageObject*> lines;
    for (CImageObject* line = list.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        lines.push_back(line);
    }
    // The sort is stable, so lines with the same top and left keep the order in which they came.
    std::stable_sort(lines.begin(), lines.end(), [](const CImageObject* a, const CImageObject* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
    for (CImageObject* line : lines) {
        line->Detach();
        list.AddLast(line);
    }
}

} // namespace

CShadowExpert::CShadowExpert(CExtractedImageObjects& objects, const Rgn::CRegion& region, int textHeight, bool isCJK,
                             CShadowDescription& description)
    : objects(objects), region(region), regionRect(CRectangularArea::FromRect(region.GetBoundingRect())),
      textHeight(textHeight != -1 ? textHeight
                                  : PointsToPixels(defaultTextHeightPoints, objects.ExtractionResolution())),
      isCJK(isCJK), description(description) {
    if (description.areObjectsRegistered) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 1910);
        return;
    }
    OxObj::CArray<CImageObject*>& regionObjects = description.Objects();
    regionObjects.Empty();
    // White separators stay out of the description's objects, so they never enter the text and
    // noise profiles; noise removal uses them as candidate cuts.
    whiteSeparators.Empty();
    AppendMeeting(objects.Objects(), region, regionObjects);
    AppendMeeting(objects.WhiteObjects(), region, regionObjects);
    AppendMeeting(objects.BlackSeparators(), region, regionObjects);
    AppendMeeting(objects.DottedSeparators(), region, regionObjects);
    AppendMeeting(objects.WhiteSeparators(), region, whiteSeparators);
    if (isCJK) {
        // Only CJK regions fill this list; for others it stays empty and the kernel extractor
        // receives it that way.
        extraObjects.Empty();
        AppendMeeting(objects.VerticalObjects(), region, extraObjects);
        AppendMeeting(objects.VerticalWhiteObjects(), region, extraObjects);
        AppendMeeting(objects.BlackSeparators(), region, extraObjects);
        AppendMeeting(objects.DottedSeparators(), region, extraObjects);
        AppendMeeting(objects.Objects(), region, extraObjects, true);
    }
    description.RegisterObjects();
}

int CShadowExpert::Points(int points) const { return PointsToPixels(points, Resolution()); }

void CShadowExpert::Analyse(int newMode) {
    mode = newMode;
    if (!description.isBaseDone) {
        AnalyseBase();
        description.isBaseDone = true;
    }
    // Every mode restarts from the stored base rectangle, so the result of noise removal does not
    // leak into kernel expansion or the other way round.
    unshadedRect = description.unshadedRects[SAM_Base];
    switch (mode) {
    case SAM_Base:
        return;
    case SAM_NoiseRemoval:
        if (description.isNoiseRemovalDone) {
            OX_INTERNAL_ERROR_AT("ShadowExpert", 2089);
            return;
        }
        RemoveNoise();
        description.isNoiseRemovalDone = true;
        return;
    case SAM_KernelExpansion:
        if (description.isKernelExpansionDone) {
            OX_INTERNAL_ERROR_AT("ShadowExpert", 2094);
            return;
        }
        ExpandKernel();
        description.isKernelExpansionDone = true;
        return;
    default:
        OX_INTERNAL_ERROR_AT("ShadowExpert", 2099);
    }
}

// Takes off each side the sideways drift that the skew causes over the page height. A tangent of
// 0.02 on a page 3000 high gives 60, so a page from 0 to 2000 keeps 60 to 1940. The cap of a
// quarter of the width leaves at least half the page.
CRectangularArea CShadowExpert::GetSuperRect() const {
    const CRectangularArea& page = objects.PageRect();
    const int shift =
            std::min(page.Width() / 4, RoundHalfAwayFromZero(std::fabs(objects.SkewTangent()) * page.Height()));
    return CRectangularArea(std::min<int>(page.left + shift, page.right), std::min(page.top, page.bottom),
                            std::max<int>(page.right - shift, page.left), std::max(page.top, page.bottom));
}

void CShadowExpert::AnalyseBase() {
    unshadedRect = IntersectRects(GetSuperRect(), regionRect);
    if (unshadedRect.IsEmpty()) {
        return;
    }
    CShadowTextKernelExtractor extractor(objects, description.Objects(), extraObjects, whiteSeparators, regionRect,
                                         unshadedRect, isCJK);
    const CRectangularArea kernel = extractor.Extract();
    if (kernel.IsEmpty() || extractor.KernelObjects().IsEmpty()) {
        kernelRect = CRectangularArea();
        return;
    }
    if (!IsRectWithin(kernel, regionRect)) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 2165);
    }
    kernelRect = kernel;
    for (const CImageObject* object : extractor.KernelObjects()) {
        // The extractor also receives the extra objects and white separators, which need not be
        // registered, so this is tested before Lookup.
        if (description.IsRegistered(object)) {
            description.Lookup(object)->Flags |= SOF_TextKernel;
        }
    }
    whiteTextLines.AddListLast(extractor.WhiteLines());
    blackTextLines.AddListLast(extractor.BlackLines());
    SortByTopThenLeft(whiteTextLines);
    SortByTopThenLeft(blackTextLines);
    // The kernel may reach past the area that the skew leaves, so the two are united. Both lie
    // within regionRect, and so does their union.
    unshadedRect = UniteRects(unshadedRect, kernelRect);
    CutPicturesAndMarkSides();
    if (!IsRectWithin(unshadedRect, regionRect)) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 2181);
    }
    description.unshadedRects[SAM_Base] = unshadedRect;
}

void CShadowExpert::ExpandKernel() {
    if (!description.isBaseDone) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 2621);
        return;
    }
    if (kernelRect.IsEmpty()) {
        return;
    }
    // Starts from no more than the kernel; the two steps below then grow the rectangle outwards.
    unshadedRect = IntersectRects(unshadedRect, kernelRect);
    ExpandByCloseObjects();
    ExpandByWhiteSpace();
    if (!IsRectWithin(unshadedRect, regionRect)) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 2637);
    }
    description.unshadedRects[SAM_KernelExpansion] = unshadedRect;
    MarkObjectsForMode();
}

void CShadowExpert::RemoveNoise() {
    if (!description.isBaseDone) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 2188);
        return;
    }
    if (kernelRect.IsEmpty()) {
        return;
    }
    CRectangularArea leftSeparator;
    CRectangularArea rightSeparator;
    ChooseBoundingWhiteSeparators(leftSeparator, rightSeparator);
    RemoveNoiseByProfiles(leftSeparator, rightSeparator);
    // An empty rectangle ends the mode here, before the stored result and the object marks are
    // touched.
    if (unshadedRect.IsEmpty()) {
        return;
    }
    // Uniting gives back any part of the kernel that the trimming lost, and intersecting keeps the
    // rectangle within the base result before the growing steps start.
    unshadedRect = IntersectRects(UniteRects(unshadedRect, kernelRect), description.unshadedRects[SAM_Base]);
    ExpandBySeparators();
    ExpandByWhiteSpace();
    if (!IsRectWithin(unshadedRect, regionRect)) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 2218);
    }
    description.unshadedRects[SAM_NoiseRemoval] = unshadedRect;
    MarkObjectsForMode();
}
