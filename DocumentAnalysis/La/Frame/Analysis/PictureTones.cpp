#include "Frame/Analysis/PictureTones.h"

#include <memory>

#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Stages/Pictures/PictureObjectExtractor.h"

namespace {

// A picture's tone spans half an inch each way at least: a tint of a table's row
// or a shaded field of a form is thinner.
const int minToneSideFraction = 2;
// A zone rates as a picture from this quality on, as a picture hypothesis does.
const int acceptedPictureLevel = 512;
// A found picture that covers this share (1/n) of a zone has taken it.
const int coveredShare = 2;

void AddObjectsInside(CImageObjectList& list, const CRectangularArea& zone, OxObj::CArray<CImageObject*>& inside) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (zone.ContainsWithTolerance(object->Rect(), 0, 0)) {
            inside.Add(object);
        }
    }
}

} // namespace

CPictureTones::CPictureTones(CExtractedImageObjects& objects) : objects(objects) {}

bool CPictureTones::RatesAsPicture(const CRectangularArea& zone) const {
    const int resolution = objects.ExtractionResolution();
    if (resolution <= 0 || minToneSideFraction * zone.MinSide() < resolution) {
        return false;
    }
    OxObj::CArray<CImageObject*> inside;
    AddObjectsInside(objects.Objects(), zone, inside);
    AddObjectsInside(objects.Noise(), zone, inside);
    const Rgn::CRegion region(zone.ToRect());
    const CParagraphArray noParagraphs;
    const CPictureExtractionParams params{region, objects, noParagraphs, inside};
    CPictureObjectExtractor extractor(params);
    extractor.findTextInPictures = false;
    extractor.toneErased = true;
    CLineArray lines;
    COwnedParagraphArray paragraphs;
    CImageObjectList noise;
    const std::unique_ptr<CPictureDocumentModelObject> picture(extractor.Extract(lines, paragraphs, noise));
    // Nothing left once the tone was erased: no text can lie there.
    return picture == nullptr || picture->Quality() >= CQuality::Level(acceptedPictureLevel);
}

OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>
CPictureTones::LostPictures(const OxObj::CArray<const CFoundBlock*>& blocks) const {
    OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>> lost;
    for (const CRectangularArea& zone : objects.PictureTextures()) {
        long long covered = 0;
        for (const CFoundBlock* block : blocks) {
            if (block->GetKind() == FBK_Picture) {
                covered += CRectangularArea::IntersectionOf(
                                   zone, CRectangularArea::FromRect(block->GetRegion().GetBoundingRect()))
                                   .Area();
            }
        }
        if (coveredShare * covered < zone.Area() && RatesAsPicture(zone)) {
            lost.Add(OxObj::CPtr<CFoundPictureBlock>(new CFoundPictureBlock(Rgn::CRegion(zone.ToRect()))));
        }
    }
    return lost;
}
