// The picture services of the one-picture model, from the picture stage.

#include "Models/OnePicture/OnePictureDocumentModel.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Stages/Pictures/PictureObjectExtractor.h"
#include "Stages/Pictures/PictureQualityCalculator.h"

namespace {

// A region whose good text lines make up most of its lines and cover a good part of
// its area is text, however its words rate as pictures.
bool IsMostlyText(const CTextLineCover& cover, const CRectangularArea& rect) {
    return 2 * cover.goodArea >= cover.allArea && 4 * cover.goodArea >= rect.Area();
}

CQuality RateObjectsAsPictures(const CDocumentModelContext& context, const CRectangularArea& rect,
                               const OxObj::CArray<CImageObject*>& objects) {
    // Without a typical text height the calculator reads the lines at their own height.
    const CPictureQualityCalculator calculator(context.GetObjects(), -1, context.IsCJK());
    return calculator.RateObjects(rect, objects);
}

CPictureDocumentModelObject* ExtractPicture(const CDocumentModelContext& context,
                                            const OxObj::CArray<CImageObject*>& objects, bool secondSwitch,
                                            OxObj::CArray<CImageObject*>& first, OxObj::CArray<CImageObject*>& second,
                                            CImageObjectList& list, CModelObjectArray& made) {
    first.Empty();
    second.Empty();
    const CParagraphArray noParagraphs;
    const CPictureExtractionParams params{context.Region,  context.GetObjects(),  noParagraphs,
                                          objects,         context.HasMode(0x40), context.HasMode(0x80),
                                          context.IsCJK(), context.HasMode(0x100)};
    CPictureObjectExtractor extractor(params);
    extractor.findTextInPictures = secondSwitch;
    // The white between pictures stacked one over the other is told from a light part
    // of one picture on the page's grey or colour image, as in a text column.
    Image::IImageDocument* document = context.Store != nullptr ? context.Store->GetImageDocument() : nullptr;
    extractor.tones = document != nullptr ? document->GetColorImage() : nullptr;
    CLineArray lines;
    COwnedParagraphArray paragraphs;
    CImageObjectList noise(context.GetObjects().ExtractionResolution());
    CPictureDocumentModelObject* picture = extractor.Extract(lines, paragraphs, noise);
    const CRectangularArea regionRect = CRectangularArea::FromRect(context.Region.GetBoundingRect());
    // Read as one picture, the region would lose every word of its text. A picture the
    // extractor rates at the minimum is none by its own rating (its rectangle rated below
    // the accepted picture quality: too small, or its lines read as text), and would still
    // win with the floor of the one-picture reading over a text reading rated low, as a page
    // of good text lines filling less than a quarter of it does.
    // Nor is the region one picture where text lines stand apart above or below its
    // photograph (a byline, a caption): they would be only in the picture's image; nor
    // where pictures stand side by side, white as wide as a gutter between them.
    if (picture != nullptr &&
        (picture->Quality() <= CQuality::Minimum || extractor.LeavesTextApart() || extractor.HoldsPicturesApart() ||
         IsMostlyText(extractor.TextLineCover(regionRect), regionRect))) {
        delete picture;
        return nullptr;
    }
    // The picture refers to its captions and inner lines: they live as long as it.
    MoveModelObjects(lines, made);
    MoveModelObjects(paragraphs, made);
    list.AddListLast(noise);
    return picture;
}

} // namespace

void ConnectPictureModelServices() {
    CPictureServices& services = PictureServices();
    services.RateModelPictures = RateObjectsAsPictures;
    services.ExtractOnePicture = ExtractPicture;
}
