/*
 * Builds a picture from its region and, on Finish, joins the caption area to its rectangle and
 * multiplies the two qualities. The captions are inherited, so they must be in place before
 * Finish, which must in turn run before Quality is read.
 */
#include "Page/Interpretation/PictureDocumentModelObject.h"

#include "Core/Session/UniqueIdGenerator.h"

namespace {

thread_local CUniqueIdGenerator pictureIds;

} // namespace

CPictureDocumentModelObject::CPictureDocumentModelObject()
    : CCaptionedDocumentModelObject(DMOK_Picture, pictureIds.GetNextId()) {}

CPictureDocumentModelObject*
CPictureDocumentModelObject::Create(const Rgn::CRegion& region, CQuality pictureQuality,
                                    const OxObj::CArray<const CImageObject*>& frameSeparators,
                                    const OxObj::CArray<CLineDocumentModelObject*>& innerLines) {
    CPictureDocumentModelObject* picture = new CPictureDocumentModelObject();
    picture->region = region;
    picture->pictureQuality = pictureQuality;
    for (const CImageObject* separator : frameSeparators) {
        picture->frameSeparators.Add(separator);
    }
    for (CLineDocumentModelObject* line : innerLines) {
        picture->innerLines.Add(line);
    }
    const OxObj::CRect bounds = region.GetBoundingRect();
    picture->pictureRect = CRectangularArea(bounds.left, bounds.top, bounds.right, bounds.bottom);
    return picture;
}

void CPictureDocumentModelObject::Finish() {
    quality = CQuality();
    isFinished = false;
    // Starts from pictureRect, not from the current rectangle, so a repeated Finish does not keep
    // room for captions that have gone.
    SetRect(captions.UniteWith(pictureRect));
    quality = CQuality::Product(pictureQuality, captions.CalculateCaptionQuality());
    isFinished = true;
}
