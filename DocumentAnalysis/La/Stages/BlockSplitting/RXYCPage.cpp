/*
 * Builds the root block from the extracted objects and hands out coverages of the tree below it.
 * The constructor fixes the page rectangle, fills the root and registers the page. The first
 * coverage request runs the splitter; later ones reuse the tree, whatever region or strength they
 * ask for.
 */
#include "Stages/BlockSplitting/RXYCPage.h"

#include "Stages/BlockSplitting/RXYCSplitter.h"
#include "Stages/BlockSplitting/RXYCTools.h"
#include "Page/Images/PageImageSourceObjects.h"
#include "Core/Objects/XTextImageObject.h"

namespace {

// The bounding rectangle of every object of the list.
CRectangularArea BoundsOfList(const CImageObjectList& list) {
    CRectangularArea bounds;
    for (const CImageObject* object = list.First(); object != nullptr; object = object->Next()) {
        bounds.Union(bounds, object->Rect());
    }
    return bounds;
}

} // namespace

CRXYCPage::CRXYCPage(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                     const OxObj::CArray<CRectangularArea>* rectangles)
    : store(store) {
    if (rectangles != nullptr) {
        extraRectangles = *rectangles;
    }
    const OxObj::CRect bounds = region.GetBoundingRect();
    static_cast<CRectangularArea&>(*this) = CRectangularArea(bounds.left, bounds.top, bounds.right, bounds.bottom);
    // Must follow the assignments above, because BuildRoot reads the page rectangle and the extra
    // rectangles.
    BuildRoot(region);
    RegisterPageImageSource(this, store);
}

CRXYCPage::~CRXYCPage() {
    // Unregisters before the tree goes, while the store is still held. The used split points are
    // members and are released after this body, so they outlast the blocks that point to them.
    UnregisterPageImageSource(this, store.Get());
    delete root;
}

void CRXYCPage::BuildRoot(const Rgn::CRegion& region) {
    delete root;
    const CRectangularArea pageRect(*this);
    root = new CRXYCBlock(this, pageRect);
    CExtractedImageObjects& extracted = store->GetExtractedObjects();
    OxObj::CArray<const CExtractedImageObjectList*> lists;
    lists.Add(&extracted.Objects());
    lists.Add(&extracted.WhiteObjects());
    if (extracted.VerticalObjects().IsFilled()) {
        lists.Add(&extracted.VerticalObjects());
    }
    if (extracted.VerticalWhiteObjects().IsFilled()) {
        lists.Add(&extracted.VerticalWhiteObjects());
    }
    for (const CExtractedImageObjectList* list : lists) {
        for (CImageObject* object = list->First(); object != nullptr; object = object->Next()) {
            // Objects are tested against the full page rectangle, as the root's own rectangle is
            // narrowed only later.
            if (!ObjectBelongsToBlock(*object, pageRect, region)) {
                continue;
            }
            // Such a text object enters both lists, so the work on either direction finds it. The
            // two lists are therefore not disjoint.
            if (object->Kind() == IOK_XText && static_cast<const CXTextImageObject*>(object)->HasAtMostOneCharacter()) {
                root->VerticalObjects().Add(object);
                root->HorizontalObjects().Add(object);
            } else if (object->IsVertical()) {
                root->VerticalObjects().Add(object);
            } else {
                root->HorizontalObjects().Add(object);
            }
        }
    }
    CRectangularArea rootRect = BoundsOfList(extracted.Objects());
    rootRect.Union(rootRect, BoundsOfList(extracted.WhiteObjects()));
    rootRect.Union(rootRect, BoundsOfList(extracted.InvertedZones()));
    for (const CRectangularArea& extra : extraRectangles) {
        rootRect.Union(rootRect, extra);
    }
    // The bounds were taken over whole lists, including objects the region excludes, so they are
    // clipped: bounds 50..700 on a page 0..600 become 50..600. The statistics follow because they
    // clip the objects rectangle to this one.
    root->SetRect(CRectangularArea::IntersectionOf(rootRect, pageRect));
    root->CalculateSizeStatistics(extracted, false);
}

void CRXYCPage::Split() {
    CRXYCSplitter splitter(&store->GetExtractedObjects(), this);
    splitter.SplitPage();
    // A repeated call would find the remaining leaves marked final and leave the tree as it is.
    needsSplit = false;
}

CRXYCCoverage* CRXYCPage::GetCoverage(const Rgn::CRegion& region, CQuality minimumStrength) {
    if (needsSplit) {
        Split();
    }
    CRXYCCoverage* coverage = new CRXYCCoverage(this);
    coverage->Build(root, region, minimumStrength);
    return coverage;
}
