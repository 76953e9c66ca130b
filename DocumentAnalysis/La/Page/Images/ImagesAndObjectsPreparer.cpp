/*
 * Prepares the image of a page or block and the objects found on it, and keeps both in a
 * CImagesAndObjectsStore. Prepare makes the image, takes out the known textures, then extracts the
 * objects or copies them from a parent store; when the inversion is undecided, both polarities are
 * prepared and scored. CreatePreprocessingData finds the texture zones and closing settings that
 * later preparations need. CopyPageLists derives a new store from an existing one. Scoring,
 * texture work and matrix print tests come from services that may be absent.
 */
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Images/HostRegions.h"
#include "Core/Session/LAHeapManager.h"

#include <algorithm>
#include <vector>

#include "Host/ImageServices.h"
#include "OxObj/Exception.h"
#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "Core/Extraction/IndexedRLEImage.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/RunLength/RLELine.h"

namespace {

const char* const sourceName = "ImagesAndObjectsPreparer";

// Attribute bits of the document mode.
constexpr DWORD keepImageModeBits = 0x3F;
// The bits that ask the host to keep the grey or colour of the source: a new
// mode object has none set, and without them the copy is black-and-white.
constexpr DWORD keepGrayOrColorBits = 0x30;
constexpr DWORD invertedBit = 0x100;
// Set when the lowest attribute bit of the block's parameters is set. It is enough by itself to
// make PrepareImage create a modified document.
constexpr DWORD detectedRegionBit = 0x200;
// Set only when AddDocumentModeBit16 asks for it; by itself it does not lead to a modified
// document.
constexpr DWORD bit16 = 0x10000;
// Attribute bits of the page-analysis parameters.
constexpr DWORD findTextureBit = 0x100000;
// Asks for the search on the negative, independently of the search on the plain image.
constexpr DWORD findInvertedTextureBit = 0x200000;
// Attribute bits of a texture description: found on the negative, the tone of a picture.
constexpr DWORD invertedTextureBit = 0x1;
// Carried on as the picture mark of a texture rectangle, which decides whether the rectangle also
// enters the store's PictureTextureRegion.
constexpr DWORD pictureTextureBit = 0x2;
// The texture search parts a halftone into zones of its light tones, its dark
// tones (dots of paper on ink, no specks on the page) left between them; the
// zones of one picture come within this share (1/n) of an inch of each other.
// Two pictures, or a picture and a tint behind text, stand further apart.
constexpr int pictureToneGapFraction = 50;

// The zone's measures over another rectangle.
CTextureRect WithRect(const CTextureRect& zone, const OxObj::CRect& rect) {
    // The coordinates are narrowed to 16 bits and so have to lie between -32768 and 32767. The
    // measures and the picture mark come over unchanged.
    CTextureRect moved = zone;
    moved.left = static_cast<std::int16_t>(rect.left);
    moved.top = static_cast<std::int16_t>(rect.top);
    moved.right = static_cast<std::int16_t>(rect.right);
    moved.bottom = static_cast<std::int16_t>(rect.bottom);
    return moved;
}
// Page-analysis bits again: this one asks CreatePreprocessingData for a closing over the whole
// region, the next one for a closing limited to matrix print zones.
constexpr DWORD dotClosingBit = 0x400000;
constexpr DWORD matrixPrintBit = 0x800000;

// Outside the region the modified image is almost white.
constexpr Image::CColorValue fillRecord = {254, 254, 254, 1, 1, 0x00FEFEFE};

template <class T>
OxObj::CPtr<T> MakeHostObject(const WCHAR* name) {
    // A missing object is an internal error, so callers use the result without a null test.
    OxObj::CPtr<T> object = OxObj::CreateObject<T>(name);
    if (object.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    return object;
}

// The region scaled by 1 / factor.
Rgn::CRegion Reduced(Rgn::CRegion region, int factor) {
    // The region is taken by value, so the caller's own keeps its scale. A factor of 2 turns a
    // rectangle from 100 to 200 into one from 50 to 100.
    if (factor > 1 && !region.IsEmpty()) {
        region.Scale(1, factor, 1, factor);
    }
    return region;
}

// Needs at least one value. For an even count it returns the upper of the two middle values: 1, 2,
// 3, 4 gives 3. The vector is a copy, so the caller's order is not disturbed.
double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

CImagesAndObjectsPreparer::CImagesAndObjectsPreparer(Image::IImageDocument* document) : document(document) {}

// A preparer with a parent store works on the parent's document, may copy objects from it instead
// of extracting them, and lets the parent's words decide in KeepImageMode.
CImagesAndObjectsPreparer::CImagesAndObjectsPreparer(CImagesAndObjectsStore& parent)
    : document(parent.Document), parentStore(&parent) {}

// One set of services is shared by all preparers, so a service installed once applies to each
// later preparation. The code here tests a service for null before calling it.
CPreparerServices& CImagesAndObjectsPreparer::Services() {
    static CPreparerServices services;
    return services;
}

// The data can be set once: a second call, or a call after CreatePreprocessingData has made its
// own, is an internal error.
void CImagesAndObjectsPreparer::SetPreprocessingData(CImagePreprocessingData* data) {
    if (data == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 226);
    }
    if (preprocessingData != nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 227);
    }
    preprocessingData = data;
}

void CImagesAndObjectsPreparer::Prepare(const Rgn::CRegion& region, Image::IImage* image,
                                        const OxObj::CPtr<CImagesAndObjectsStore>& store) {
    Prepare(region, static_cast<IBlockPreprocessingParams*>(nullptr), store);
}

void CImagesAndObjectsPreparer::Prepare(const Rgn::CRegion& region, IBlockPreprocessingParams* blockParams,
                                        const OxObj::CPtr<CImagesAndObjectsStore>& store) {
    // The data is needed even for a region without textures, because CollectTextureRects reads it
    // in each preparation.
    if (preprocessingData == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 326);
    }
    if (store.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    // Inversion 2 means undecided, so both polarities are tried; 0 and 1 are fixed answers for
    // normal and inverted.
    if (blockParams != nullptr && blockParams->GetInversion() == 2) {
        InversionTest(region, blockParams, *store);
    } else {
        SinglePreparation(region, blockParams, *store);
    }
    store->GetExtractedObjects();
}

void CImagesAndObjectsPreparer::SinglePreparation(const Rgn::CRegion& region, IBlockPreprocessingParams* blockParams,
                                                  CImagesAndObjectsStore& store) {
    bool inverted = false;
    if (blockParams != nullptr) {
        if (blockParams->GetInversion() == 2) {
            OX_INTERNAL_ERROR_AT(sourceName, 342);
        }
        inverted = blockParams->GetInversion() == 1;
    }
    // The order is fixed: the texture rectangles are mapped through the image that PrepareImage
    // sets, and the objects have to be extracted after the textures are gone from it.
    PrepareImage(region, blockParams, inverted, store);
    OxObj::CArray<CTextureRect> records;
    CollectTextureRects(region, inverted, records);
    EraseTextures(store, records);
    PrepareObjects(store);
}

void CImagesAndObjectsPreparer::InversionTest(const Rgn::CRegion& region, IBlockPreprocessingParams* blockParams,
                                              CImagesAndObjectsStore& store) {
    if (blockParams->GetInversion() != 2) {
        OX_INTERNAL_ERROR_AT(sourceName, 381);
    }
    const OxObj::CRect bounds = region.GetBoundingRect();
    // Both variants are built in stores of their own, so the caller's store stays untouched until
    // the winner is known.
    OxObj::CPtr<CImagesAndObjectsStore> normal(new CImagesAndObjectsStore(document, bounds));
    OxObj::CPtr<CImagesAndObjectsStore> inverted(new CImagesAndObjectsStore(document, bounds));
    OxObj::CPtr<CExtractedImageObjects> normalObjects(new CExtractedImageObjects());
    OxObj::CPtr<CExtractedImageObjects> invertedObjects(new CExtractedImageObjects());
    PrepareVariant(region, blockParams, false, *normal, *normalObjects);
    PrepareVariant(region, blockParams, true, *inverted, *invertedObjects);
    const auto score = Services().ScoreInversion;
    const int normalScore = score != nullptr ? score(normal->Region, *normal->ImageView, *normalObjects) : 0;
    const int invertedScore = score != nullptr ? score(inverted->Region, *inverted->ImageView, *invertedObjects) : 0;
    // Equal scores keep the normal image, which is also the outcome when no scoring service is
    // installed and both scores are 0.
    const bool invertedWins = normalScore > invertedScore;
    CImagesAndObjectsStore& winner = invertedWins ? *inverted : *normal;
    CExtractedImageObjects& winnerObjects = invertedWins ? *invertedObjects : *normalObjects;
    store.CopyFrom(winner);
    store.SetObjects(&winnerObjects);
    // White and gradient separators play no part in the comparison, so they are extracted for the
    // winner only.
    RunPasses(store, winnerObjects, true);
    // Writing the answer back replaces the 2 by 0 or 1, so a later Prepare with the same
    // parameters goes straight to SinglePreparation.
    blockParams->SetInversion(invertedWins ? 1 : 0);
}

// Goes the way of SinglePreparation, but asks for the object lists whatever the Need flags say, so
// that both polarities are scored on the same kinds of objects. It extracts from the image and
// does not copy from a parent store.
void CImagesAndObjectsPreparer::PrepareVariant(const Rgn::CRegion& region, IBlockPreprocessingParams* blockParams,
                                               bool inverted, CImagesAndObjectsStore& store,
                                               CExtractedImageObjects& objects) {
    PrepareImage(region, blockParams, inverted, store);
    OxObj::CArray<CTextureRect> records;
    CollectTextureRects(region, inverted, records);
    EraseTextures(store, records);
    int resolution = 0;
    const OxObj::CPtr<CRLEImageBody> image = BuildExtractionImage(store, resolution);
    CImageObjectsExtractor extractor(store.ImageView.Get());
    SetOptions(extractor, true);
    extractor.Extract(image, resolution, objects);
    SetPictureTextures(store, objects);
    store.SetObjects(&objects);
}

// Decides between the document itself and a modified copy of it. Parameters that fix the inversion
// must agree with the inverted argument, and a contradiction is an internal error. Undecided
// parameters pass with either value, which PrepareVariant depends on.
void CImagesAndObjectsPreparer::PrepareImage(const Rgn::CRegion& region, IBlockPreprocessingParams* blockParams,
                                             bool inverted, CImagesAndObjectsStore& store) {
    OxObj::CPtr<Image::IRegion> hostRegion = CreateHostRegion(region);
    OxObj::CPtr<Image::ICreateDocumentMode> mode =
            MakeHostObject<Image::ICreateDocumentMode>(u"Image.CreateDocumentMode");
    if (blockParams != nullptr && (blockParams->GetAttributes() & 1) != 0) {
        // The first argument of ModifyAttributes holds the bits to clear, the second the bits to
        // set.
        mode->ModifyAttributes(0, detectedRegionBit);
    }
    if (inverted) {
        if (blockParams != nullptr && blockParams->GetInversion() == 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 547);
        }
        mode->ModifyAttributes(0, invertedBit);
    } else if (blockParams != nullptr && blockParams->GetInversion() == 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 550);
    }
    // A kept grey or colour layer lets the recogniser read the block's own
    // greys (the faint tail of a comma on a worn scan) instead of one cut.
    const bool keep = KeepImageMode(region, blockParams);
    if (keep) {
        mode->ModifyAttributes(0, keepGrayOrColorBits);
    } else {
        mode->ModifyAttributes(keepImageModeBits, 0);
    }
    if (AddDocumentModeBit16) {
        mode->ModifyAttributes(0, bit16);
    }
    const int rotation = blockParams != nullptr ? blockParams->GetRotation() : 0;
    const bool repaint = blockParams != nullptr &&
                         (blockParams->GetFirstRepaintValue() != 0 || blockParams->GetSecondRepaintValue() != 0);
    // Nothing about the picture has to change in this case, so no modified document is made. Bit
    // 16 is not part of the test and has an effect only when a copy is made for another reason.
    if (rotation == 0 && !repaint && !keep && (mode->GetAttributes() & (detectedRegionBit | invertedBit)) == 0) {
        if (inverted) {
            OX_INTERNAL_ERROR_AT(sourceName, 608);
        }
        store.SetImage(nullptr, hostRegion.Get(), false, OxObj::rational(0));
        return;
    }
    int angle = 0;
    switch (rotation) {
    case 0:
        angle = 0;
        break;
    case 1:
        angle = 90;
        break;
    case 2:
        angle = -90;
        break;
    case 3:
        angle = 180;
        break;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 590);
    }
    mode->SetRotation(angle, 1);
    mode->SetFill(fillRecord);
    OxObj::CPtr<Image::IImageDocument> modified =
            document->CreateModifiedDocument(hostRegion.Get(), mode.Get(), Image::MDF_Crop, u"");
    if (modified.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    // From here on hostRegion is in the coordinates of the modified document, after crop and
    // rotation. The repaint below and the store both need it in that form.
    modified->RegionFromSource(1, 1, hostRegion.Get());
    if (repaint) {
        const DWORD first = blockParams->GetFirstRepaintValue();
        const DWORD second = blockParams->GetSecondRepaintValue();
        OxObj::CPtr<Image::ICreateDocumentMode> repaintMode =
                MakeHostObject<Image::ICreateDocumentMode>(u"Image.CreateDocumentMode");
        repaintMode->ModifyAttributes(keepImageModeBits, 0);
        // A value of 0 means that there is nothing to repaint for it, so either value can be given
        // without the other.
        if (first != 0) {
            repaintMode->GetRepaintList()->Add(hostRegion.Get(), first, 0);
        }
        if (second != 0) {
            repaintMode->GetRepaintList()->Add(hostRegion.Get(), second, 1);
        }
        OxObj::CPtr<Image::IRegion> whole = MakeHostObject<Image::IRegion>(u"Image.Region");
        whole->SetRect(OxObj::CRect(0, 0, modified->GetWidth(), modified->GetHeight()));
        OxObj::CPtr<Image::IImageDocument> repainted =
                modified->CreateModifiedDocument(whole.Get(), repaintMode.Get(), Image::MDF_Repaint | 0x8, u"");
        // A repaint that yields no document is tolerated and the copy made before it is used,
        // whereas that first copy is required.
        if (!repainted.IsNull()) {
            modified = repainted;
        }
    }
    store.SetImage(modified.Get(), hostRegion.Get(), inverted, OxObj::rational(angle));
}

bool CImagesAndObjectsPreparer::KeepImageMode(const Rgn::CRegion& region,
                                              IBlockPreprocessingParams* blockParams) const {
    // A word read well in the parent store settles the question before the block's own image mode
    // is looked at: one word with a letter quality above one half is enough to answer no. It has
    // to lie wholly inside the region, not just meet it.
    if (parentStore != nullptr) {
        CExtractedImageObjects& objects = parentStore->GetExtractedObjects();
        const OxObj::CRect bounds = region.GetBoundingRect();
        const CQuality half = CQuality::FromRatio(512, 1024);
        for (CExtractedImageObjectList* list : {&objects.Objects(), &objects.WhiteObjects()}) {
            for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
                if (object->Kind() != IOK_XText) {
                    continue;
                }
                const OxObj::CRect rect = object->Rect().ToRect();
                Rgn::CRegion shape;
                object->GetRegion(shape);
                if (rect.left >= bounds.left && rect.top >= bounds.top && rect.right <= bounds.right &&
                    rect.bottom <= bounds.bottom && region.Contains(shape) &&
                    half < static_cast<CWordImageObject*>(object)->GetLetterQuality()) {
                    return false;
                }
            }
        }
    }
    // Without parameters the answer is no. Modes 1 and 2 are fixed answers, and mode 0 leaves the
    // choice to the document.
    if (blockParams == nullptr) {
        return false;
    }
    switch (blockParams->GetImageMode()) {
    case 1:
        return true;
    case 2:
        return false;
    case 0:
        return document->KeepsImageMode();
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 499);
        return false;
    }
}

void CImagesAndObjectsPreparer::CollectTextureRects(const Rgn::CRegion& region, bool inverted,
                                                    OxObj::CArray<CTextureRect>& records) const {
    if (preprocessingData == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 631);
    }
    for (int i = 0; i < preprocessingData->GetTextureRegionCount(); i++) {
        ITextureRegionDescription* description = preprocessingData->GetTextureRegion(i);
        // Descriptions found on the negative apply to an inverted image only, the others to a
        // normal one only.
        if (description == nullptr || ((description->GetAttributes() & invertedTextureBit) != 0) != inverted) {
            continue;
        }
        Rgn::CRegion part;
        // Each description is cut to the region and split into rectangles, and each rectangle
        // repeats the measures of its description. The records stay in page coordinates;
        // EraseTextures maps them to the store's image.
        Rgn::Intersect(part, RegionOfHost(description->GetRegion()), region);
        OxObj::CArray<OxObj::CRect> rects;
        part.GetRects(rects);
        for (const OxObj::CRect& rect : rects) {
            records.Add(CTextureRect{static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top),
                                     static_cast<std::int16_t>(rect.right), static_cast<std::int16_t>(rect.bottom),
                                     description->GetFirstMeasure(), description->GetSecondMeasure(),
                                     description->GetThirdMeasure(),
                                     (description->GetAttributes() & pictureTextureBit) != 0});
        }
    }
}

void CImagesAndObjectsPreparer::EraseTextures(CImagesAndObjectsStore& store, const OxObj::CArray<CTextureRect>& records,
                                              bool erased) {
    // The result is not used here: the call makes the view provide its black-and-white pixels
    // before the eraser works on them, and it is made even when there is nothing to erase.
    store.GetImageView().GetBinarisedImage();
    const auto erase = Services().EraseTextures;
    // Leaving at this point keeps the store's texture regions as they were.
    if (erase == nullptr || records.Size() == 0) {
        return;
    }
    OxObj::CArray<CTextureRect> mapped;
    OxObj::CArray<OxObj::CRect> rects;
    OxObj::CArray<OxObj::CRect> pictureRects;
    for (const CTextureRect& record : records) {
        OxObj::CRect rect(record.left, record.top, record.right, record.bottom);
        // The records come in page coordinates, while the eraser and both regions use those of the
        // store's image, which may be cropped or turned.
        store.RectFromPage(rect);
        mapped.Add(WithRect(record, rect));
        rects.Add(rect);
        if (record.picture) {
            pictureRects.Add(rect);
        }
    }
    // With erased set the pixels have been cleaned already, as in a view that shares the image of
    // another store, and only the regions are recorded.
    if (!erased) {
        erase(store, mapped);
    }
    store.TextureRegion = Rgn::CRegion(rects);
    store.PictureTextureRegion = Rgn::CRegion(pictureRects);
}

// Fills small gaps between black pixels inside the region by a closing: rows and columns grow by
// the radius, then shrink by the same amount. The growing works on rows, so the axes are swapped
// to reach the columns and swapped back afterwards. A radius of 0 or less is an internal error.
OxObj::CPtr<CRLEImageBody> CImagesAndObjectsPreparer::CloseImage(int radius, const OxObj::CPtr<CRLEImageBody>& image,
                                                                 const Rgn::CRegion& region) {
    if (radius <= 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 137);
    }
    OxObj::CPtr<CRLEImageBody> closed = image;
    CRLEImage::ClipToRegion(closed, region);
    CRLEImage::DilateRows(closed, radius, 1);
    CRLEImage::SwapAxes(closed);
    CRLEImage::DilateRows(closed, radius, 1);
    CRLEImage::SwapAxes(closed);
    CRLEImage::DilateRows(closed, -radius, 0);
    CRLEImage::SwapAxes(closed);
    CRLEImage::DilateRows(closed, -radius, 0);
    CRLEImage::SwapAxes(closed);
    if (closed->Width() != image->Width() || closed->Height() != image->Height()) {
        OX_INTERNAL_ERROR_AT(sourceName, 108);
    }
    // The closed image holds only what lies inside the region. Joining it with the original brings
    // back the rest and makes sure that the closing adds black pixels without losing one.
    const OxObj::CPtr<CRLEImageBody> result(new CRLEImageBody(image->Width(), image->Height()));
    OxObj::CArray<RLELine::CRun> row;
    // Runs are parted by at least one white pixel, so a row of 100 pixels has at most 50 of them;
    // width + 4 entries leave ample room for the runs and the terminator.
    row.SetSize(image->Width() + 4);
    for (int y = 0; y < image->Height(); y++) {
        RLELine::Or(image->RowStart(y), closed->RowStart(y), row.Ptr());
        result->AppendRow(row.Ptr());
    }
    return result;
}

OxObj::CPtr<CRLEImageBody> CImagesAndObjectsPreparer::BuildExtractionImage(CImagesAndObjectsStore& store,
                                                                           int& resolution) const {
    CImageForAnalysis& view = store.GetImageView();
    OxObj::CPtr<CRLEImageBody> image =
            CImageObjectsExtractor::ReadExtractionImage(view, LowExtractionResolution, resolution);
    if (preprocessingData == nullptr) {
        return image;
    }
    // A view at 300 dots per inch and an extraction at 150 give a factor of 2. The lower limit of
    // 1 covers an extraction image finer than the view, where the division would give 0.
    const int factor = std::max(1, view.GetResolution() / resolution);
    const OxObj::CRect bounds = store.Region.GetBoundingRect();
    const int radius = preprocessingData->GetClosingRadius();
    Image::IRegion* closing = preprocessingData->GetClosingRegion();
    // The closings repeat what CreatePreprocessingData chose, and in the same order: the matrix
    // zones were judged on an image that had already gone through this first closing.
    if (radius > 0 && closing != nullptr && closing->IntersectsRect(bounds)) {
        Rgn::CRegion zone = Reduced(RegionOfHost(closing), factor);
        store.ConvertRegionFromPage(zone);
        image = CloseImage(radius, image, zone);
    }
    Image::IRegion* matrix = preprocessingData->GetMatrixRegion();
    if (matrix != nullptr && matrix->IntersectsRect(bounds)) {
        const int pointRadius = PointsToPixels(1, resolution);
        // One point is about 2 pixels at 150 dots per inch. At a resolution where it comes to 0
        // the step is left out, since CloseImage does not accept that radius.
        if (pointRadius > 0) {
            Rgn::CRegion zone = Reduced(RegionOfHost(matrix), factor);
            store.ConvertRegionFromPage(zone);
            image = CloseImage(pointRadius, image, zone);
        }
    }
    return image;
}

// allLists overrides the flags for objects, white objects and black separators, while dotted
// separators still follow their own flag. White and gradient separators are not set here because
// RunPasses extracts them.
void CImagesAndObjectsPreparer::SetOptions(CImageObjectsExtractor& extractor, bool allLists) const {
    extractor.ExtractWhite = NeedWhiteObjects || allLists;
    extractor.ExtractObjects = NeedObjects || allLists;
    extractor.DetectMatrixPrint = NeedObjects || allLists;
    extractor.ExtractBlackSeparators = NeedBlackSeparators || allLists;
    extractor.ExtractDottedSeparators = NeedDottedSeparators;
    extractor.LowResolution = LowExtractionResolution;
    extractor.Option6 = ExtractorOption6;
    extractor.CJKText = CJKText;
    extractor.ExtractVertical = NeedVertical;
}

void CImagesAndObjectsPreparer::RunPasses(CImagesAndObjectsStore& store, CExtractedImageObjects& set,
                                          bool onFlagsAlone) const {
    CImageObjectsExtractor extractor(store.ImageView.Get());
    extractor.LowResolution = LowExtractionResolution;
    extractor.Option6 = ExtractorOption6;
    extractor.CJKText = CJKText;
    // A list copied from a parent store may already be filled. Unless onFlagsAlone is set, such a
    // list is kept and not extracted a second time.
    if (NeedWhiteSeparators && (onFlagsAlone || !set.WhiteSeparators().IsFilled())) {
        extractor.ExtractWhiteSeparators(store.Region, set);
    }
    if (NeedGradientSeparators && (onFlagsAlone || !set.GradientSeparators().IsFilled())) {
        extractor.ExtractGradientSeparators(store.Region, set);
    }
}

void CImagesAndObjectsPreparer::SetPictureTextures(const CImagesAndObjectsStore& store, CExtractedImageObjects& set) {
    // The list is emptied before the early return, so a set that is used again does not keep zones
    // from before.
    set.PictureTextures().SetSize(0);
    if (set.ExtractionResolution() <= 0 || store.PictureTextureRegion.IsEmpty()) {
        return;
    }
    const int factor = std::max(1, store.GetImageView().GetResolution() / set.ExtractionResolution());
    // Zones that overlap or nearly touch are parts of one picture's tone: each
    // such group is one zone, its bounding rectangle.
    OxObj::CArray<OxObj::CRect> rects;
    Reduced(store.PictureTextureRegion, factor).GetRects(rects);
    std::vector<CRectangularArea> zones;
    for (const OxObj::CRect& rect : rects) {
        zones.push_back(CRectangularArea::FromRect(rect));
    }
    // At 150 dots per inch this is 3 pixels. The lower limit of 1 still joins zones that touch
    // when the resolution is below 50.
    const int near = std::max(1, set.ExtractionResolution() / pictureToneGapFraction);
    // After each join the search starts again, because the bounding rectangle may reach zones that
    // it did not reach before. With near = 3, zones from 0 to 10 and 12 to 20 side by side become
    // 0 to 20, which then takes in one from 22 to 30. Each join removes a zone, so the loop ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < zones.size() && !joined; i++) {
            for (size_t j = i + 1; j < zones.size() && !joined; j++) {
                CRectangularArea touching = zones[i];
                touching.Inflate(near, near);
                if (touching.Intersects(zones[j])) {
                    zones[i] = CRectangularArea::UnionOf(zones[i], zones[j]);
                    zones.erase(zones.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
            }
        }
    }
    for (const CRectangularArea& zone : zones) {
        set.PictureTextures().Add(zone);
    }
}

void CImagesAndObjectsPreparer::PrepareObjects(CImagesAndObjectsStore& store) {
    OxObj::CPtr<CExtractedImageObjects> set(new CExtractedImageObjects());
    // RunPasses uses the ImageView field directly, so the view is asked for here, whichever branch
    // follows.
    store.GetImageView();
    if (CanReuseParent(store)) {
        CopyFromParent(store.Region, *set);
    } else {
        int resolution = 0;
        const OxObj::CPtr<CRLEImageBody> image = BuildExtractionImage(store, resolution);
        CImageObjectsExtractor extractor(store.ImageView.Get());
        SetOptions(extractor, false);
        extractor.Extract(image, resolution, *set);
    }
    // With false, white and gradient separators that came over from the parent are kept, and only
    // lists still missing are extracted.
    RunPasses(store, *set, false);
    SetPictureTextures(store, *set);
    store.SetObjects(set.Get());
}

// The parent serves only if it has the same document, its region contains the store's, and each
// requested list was really extracted there. White and gradient separators are not asked about,
// since RunPasses can add them afterwards.
bool CImagesAndObjectsPreparer::CanReuseParent(CImagesAndObjectsStore& store) const {
    if (parentStore == nullptr || parentStore->ExtractedObjects.IsNull() ||
        parentStore->GetImageDocument() != store.GetImageView().GetImageDocument() ||
        !parentStore->Region.Contains(store.Region)) {
        return false;
    }
    CExtractedImageObjects& parent = *parentStore->ExtractedObjects;
    return (!NeedBlackSeparators || parent.BlackSeparators().IsFilled()) &&
           (!NeedDottedSeparators || parent.DottedSeparators().IsFilled()) &&
           (!NeedObjects || parent.Objects().IsFilled()) && (!NeedWhiteObjects || parent.WhiteObjects().IsFilled());
}

namespace {

// An object that only partly meets the region is cloned whole, not cut. The filled mark is copied
// even when nothing was cloned, because a list that was extracted and is empty differs from one
// that was not extracted.
void CloneMeeting(CExtractedImageObjectList& source, const Rgn::CRegion& region, CExtractedImageObjectList& target) {
    for (CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Intersects(region)) {
            target.AddLast(object->Clone(false));
        }
    }
    target.SetFilled(source.IsFilled());
}

// Unlike the objects, the component records are not cloned: both lists refer to the same record,
// so a change made through one shows in the other.
void ShareMeeting(CExtractedComponentList& source, const Rgn::CRegion& region, CExtractedComponentList& target) {
    for (const CConnectedComponentList::CNode* node = source.First(); node != nullptr; node = node->next) {
        if (region.IntersectsRect(node->payload->Rect().ToRect())) {
            target.AddLast(node->payload);
        }
    }
    target.SetExtracted(source.IsExtracted());
}

} // namespace

void CImagesAndObjectsPreparer::CopyFromParent(const Rgn::CRegion& region, CExtractedImageObjects& set) const {
    CExtractedImageObjects& parent = *parentStore->ExtractedObjects;
    if (parent.PageRect().IsEmpty()) {
        OX_INTERNAL_ERROR_AT("ExtractedImageObjects.h", 242);
    }
    if (parent.ExtractionResolution() <= 0) {
        OX_INTERNAL_ERROR_AT("ExtractedImageObjects.h", 231);
    }
    const int factor = std::max(1, parentStore->GetImageView().GetResolution() / parent.ExtractionResolution());
    // The parent's lists are in extraction pixels, so the region is brought to that scale before
    // objects are compared with it.
    const Rgn::CRegion r = Reduced(region, factor);
    // The black components, their image and the page figures are taken over whatever the flags
    // say; the lists below follow the flags.
    set.BlackComponentsImage() = parent.BlackComponentsImage();
    set.SetPageRect(parent.PageRect());
    set.SetExtractionResolution(parent.ExtractionResolution());
    set.SetSkewTangent(parent.SkewTangent());
    ShareMeeting(parent.BlackComponents(), r, set.BlackComponents());
    if (NeedObjects) {
        set.ResetObjectsMap();
        CloneMeeting(parent.Objects(), r, set.Objects());
    }
    if (NeedWhiteObjects) {
        CloneMeeting(parent.InvertedZones(), r, set.InvertedZones());
        set.ResetObjectsMap();
        CloneMeeting(parent.WhiteObjects(), r, set.WhiteObjects());
        set.WhiteComponentsImage() = parent.WhiteComponentsImage();
        ShareMeeting(parent.WhiteComponents(), r, set.WhiteComponents());
    }
    if (NeedBlackSeparators) {
        set.ResetObjectsMap();
        CloneMeeting(parent.BlackSeparators(), r, set.BlackSeparators());
    }
    if (NeedDottedSeparators) {
        set.ResetObjectsMap();
        CloneMeeting(parent.DottedSeparators(), r, set.DottedSeparators());
        // The dots belong to the dotted separators and come only with them; their records are
        // shared, as in ShareMeeting.
        for (const CConnectedComponentList::CNode* node = parent.Dots().First(); node != nullptr; node = node->next) {
            if (r.IntersectsRect(node->payload->Rect().ToRect())) {
                set.Dots().AddLast(node->payload);
            }
        }
    }
    if (NeedWhiteSeparators) {
        CloneMeeting(parent.WhiteSeparators(), r, set.WhiteSeparators());
    }
    if (NeedGradientSeparators) {
        CloneMeeting(parent.GradientSeparators(), r, set.GradientSeparators());
    }
}

OxObj::CPtr<CImagesAndObjectsStore> CImagesAndObjectsPreparer::CopyPageLists(CImagesAndObjectsStore& source,
                                                                             CImagePreprocessingData* data,
                                                                             bool withLetters) {
    Image::IImageDocument* document = source.Document;
    const OxObj::CRect page(0, 0, document->GetWidth(), document->GetHeight());
    OxObj::CPtr<CImagesAndObjectsStore> copy(new CImagesAndObjectsStore(document, page));
    // The source becomes the parent, so the lists it holds are copied where CanReuseParent allows
    // it and extracted where it does not.
    CImagesAndObjectsPreparer preparer(source);
    preparer.NeedObjects = withLetters;
    preparer.NeedWhiteObjects = withLetters;
    preparer.NeedBlackSeparators = true;
    preparer.NeedDottedSeparators = true;
    // The data must not be null, as SetPreprocessingData would raise an internal error.
    preparer.SetPreprocessingData(data);
    const Rgn::CRegion whole(page);
    // The source's pixels can stand in for a new reading only if they show the plain page: no
    // modified document, no inversion, an existing view and a region that is the whole page.
    if (source.ModifiedDocument.IsNull() && !source.IsInverted && !source.ImageView.IsNull() &&
        source.Region.IsEqual(whole) && data != nullptr) {
        preparer.PrepareOnSourceView(whole, *copy);
    } else {
        preparer.Prepare(whole, static_cast<IBlockPreprocessingParams*>(nullptr), copy);
    }
    if (!withLetters) {
        // The rules are read without the page's pixels and without its image
        // of labelled components: the copy, which lives through the
        // recognition, does not hold them.
        copy->GetImageView().SetBinarisedImage(OxObj::CPtr<CRLEImageData>());
        copy->GetExtractedObjects().BlackComponentsImage() = OxObj::CPtr<CIndexedRLEImage>();
    }
    return copy;
}

void CImagesAndObjectsPreparer::PrepareOnSourceView(const Rgn::CRegion& region, CImagesAndObjectsStore& store) {
    // The source's view is the page's own image read over the whole page and
    // cleaned of the data's textures, as the copy's own reading would be: the
    // copy takes its pixels, shared, instead of reading the page again. A
    // stage that changes the source later gives it new pixels (or a private
    // copy of them), so the copy keeps these.
    store.ImageView = new CImageForAnalysis(document);
    store.ImageView->SetBinarisedImage(OxObj::CPtr<CRLEImageData>(parentStore->ImageView->GetBinarisedImage()));
    store.Region = region;
    OxObj::CArray<CTextureRect> records;
    CollectTextureRects(region, false, records);
    // The last argument records the texture regions without erasing, because the shared pixels
    // have been cleaned already.
    EraseTextures(store, records, true);
    PrepareObjects(store);
    store.GetExtractedObjects();
}

// Judges by the letter-like objects whether the print needs closing. It returns 0 and leaves zones
// empty when no object qualifies or the median density is not above 50 per inch; otherwise zones
// becomes the whole region and the result is a radius in extraction pixels. zones has to be passed
// in empty.
int CImagesAndObjectsPreparer::ComputeClosingRadius(CExtractedImageObjects& set, const Rgn::CRegion& region,
                                                    Rgn::CRegion& zones) {
    if (!zones.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 721);
    }
    const int resolution = set.ExtractionResolution();
    const CQuality threshold = CQuality::FromRatio(307, 1024);
    const double pixelsPerInch = PointsToPixels(72, resolution);
    std::vector<double> densities;
    for (CExtractedImageObjectList* list : {&set.Objects(), &set.WhiteObjects()}) {
        for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            if (object->Kind() != IOK_Simple && object->Kind() != IOK_NonRectangularSimple) {
                continue;
            }
            const CSimpleImageObject* simple = static_cast<const CSimpleImageObject*>(object);
            // 307 of 1024 is about 0.30. The tests on width and resolution also keep the division
            // below defined.
            if (simple->GetLetterQuality() < threshold || object->Width() <= 0 || pixelsPerInch <= 0) {
                continue;
            }
            // At 150 dots per inch an object 300 pixels wide measures 2 inches, so a fourthCount
            // of 120 gives 60 per inch, which is above the limit.
            densities.push_back(simple->Statistics().fourthCount / (object->Width() / pixelsPerInch));
        }
    }
    if (densities.empty() || !(MedianOf(densities) > 50.0)) {
        return 0;
    }
    zones = region;
    std::vector<double> sides;
    for (const CConnectedComponentList::CNode* node = set.WhiteComponents().First(); node != nullptr;
         node = node->next) {
        const CRectangularArea rect = node->payload->Rect();
        // Sides of a single pixel are left out, so that white specks do not pull the median down.
        if (rect.Width() >= 2) {
            sides.push_back(rect.Width());
        }
        if (rect.Height() >= 2) {
            sides.push_back(rect.Height());
        }
    }
    // Without a usable side m is -1, and -1 / 2 is 0 in integer division, so the fixed radius c is
    // returned in the end.
    const int m = sides.empty() ? -1 : static_cast<int>(MedianOf(sides));
    const int h = m / 2;
    const int c = FractionOfPointsToPixels(OxObj::rational(50, 72), resolution);
    // Half of the typical white side is used only if twice its value lies strictly between c and
    // 3c. With c = 3 a median of 8 gives h = 4, and since 3 < 8 < 9 the result is 4; a median of
    // 10 gives h = 5, and 10 is too large, so the result is 3.
    return c < 2 * h && 2 * h < 3 * c ? h : c;
}

OxObj::CPtr<CImagePreprocessingData>
CImagesAndObjectsPreparer::CreatePreprocessingData(const Rgn::CRegion& region, IBinaryAttributes* pageParams,
                                                   bool restrictToFlags,
                                                   const OxObj::CPtr<CImagesAndObjectsStore>& store) {
    // Works only on a preparer without a parent store and without data, and so only once for each
    // preparer.
    if (parentStore != nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 244);
    }
    if (preprocessingData != nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 245);
    }
    if (store.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    const DWORD attributes = pageParams != nullptr ? pageParams->GetAttributes() : 0;
    // Null parameters stand for no rotation, no repaint and no kept grey, so the page is examined
    // as it is.
    PrepareImage(region, nullptr, false, *store);
    // ownedData keeps the object alive and is what the caller gets; preprocessingData is the
    // pointer through which the other methods read it.
    ownedData = new CImagePreprocessingData();
    preprocessingData = ownedData.Get();
    // Texture zones, found on the image and on its inverse.
    const auto extractTextures = Services().ExtractTextures;
    const bool plainWanted = (attributes & findTextureBit) != 0;
    const bool negativeWanted = (attributes & findInvertedTextureBit) != 0;
    OxObj::CArray<CTextureRect> found[2];
    if (extractTextures != nullptr && (plainWanted || negativeWanted)) {
        extractTextures(*store, plainWanted, negativeWanted, found[0], found[1]);
    }
    OxObj::CArray<CTextureRect> plainZones;
    for (bool inverted : {false, true}) {
        for (const CTextureRect& zone : found[inverted ? 1 : 0]) {
            OxObj::CRect rect(zone.left, zone.top, zone.right, zone.bottom);
            // The search reports zones in the store's image, while the descriptions have to be in
            // page coordinates to serve later stores as well.
            store->RectToPage(rect);
            // The descriptions stay with the page's layout after the call.
            CCallerMemoryScope callerMemory;
            OxObj::CPtr<ITextureRegionDescription> description =
                    MakeHostObject<ITextureRegionDescription>(u"TextureRegionDescription");
            OxObj::CPtr<Image::IRegion> zoneRegion = MakeHostObject<Image::IRegion>(u"Image.Region");
            zoneRegion->SetRect(rect);
            description->SetRegion(zoneRegion.Get());
            description->SetFirstMeasure(zone.firstMeasure);
            description->SetSecondMeasure(zone.secondMeasure);
            description->SetThirdMeasure(zone.thirdMeasure);
            description->ModifyAttributes(invertedTextureBit, inverted ? invertedTextureBit : 0);
            description->ModifyAttributes(pictureTextureBit, zone.picture ? pictureTextureBit : 0);
            preprocessingData->AddTextureRegion(description.Get());
            // This store holds the normal image, so only the plain zones are erased from it. Those
            // of the negative are used later, when CollectTextureRects is called for an inverted
            // block.
            if (!inverted) {
                // The eraser maps page rectangles back to the store's image.
                plainZones.Add(WithRect(zone, rect));
            }
        }
    }
    EraseTextures(*store, plainZones);
    preprocessingData->SetResolution(store->GetImageView().GetResolution());

    int resolution = 0;
    OxObj::CPtr<CRLEImageBody> image =
            CImageObjectsExtractor::ReadExtractionImage(store->GetImageView(), LowExtractionResolution, resolution);
    // Each call makes a fresh set from the image it is given, so results from before and after a
    // closing can be compared or exchanged. The resolution is the same for each of them.
    const auto extract = [&](const OxObj::CPtr<CRLEImageBody>& from) {
        OxObj::CPtr<CExtractedImageObjects> set(new CExtractedImageObjects());
        CImageObjectsExtractor extractor(store->ImageView.Get());
        SetOptions(extractor, !restrictToFlags);
        extractor.Extract(from, resolution, *set);
        return set;
    };
    OxObj::CPtr<CExtractedImageObjects> set = extract(image);
    if ((attributes & dotClosingBit) != 0) {
        Rgn::CRegion zones;
        const int radius = ComputeClosingRadius(*set, store->Region, zones);
        if (radius > 0) {
            if (zones.IsEmpty()) {
                OX_INTERNAL_ERROR_AT(sourceName, 845);
            }
            // The closed image replaces the first one for the rest of the method, so the matrix
            // print step below builds on it, and the objects are extracted anew to match.
            image = CloseImage(radius, image, zones);
            set = extract(image);
            store->ConvertRegionToPage(zones);
        }
        // Recorded even when no closing is needed: a radius of 0 with an empty region makes
        // BuildExtractionImage leave the step out.
        preprocessingData->SetClosing(CreateHostRegion(radius > 0 ? zones : Rgn::CRegion()).Get(), radius);
    }
    if ((attributes & matrixPrintBit) != 0) {
        Rgn::CRegion zones;
        const int factor = std::max(1, store->GetImageView().GetResolution() / set->ExtractionResolution());
        if (Services().FindMatrixZones != nullptr) {
            // The region is handed over at extraction scale, and the zones are used in the same
            // pixels by CloseImage below.
            Services().FindMatrixZones(*set, Reduced(store->Region, factor), zones);
        }
        const int pointRadius = PointsToPixels(1, resolution);
        if (!zones.IsEmpty() && pointRadius > 0) {
            // This closing is a trial, and both sets are kept until the service has compared them.
            // Without that service, or when it prefers the set made before, the zones are emptied
            // and later preparations do no matrix closing.
            OxObj::CPtr<CExtractedImageObjects> closed = extract(CloseImage(pointRadius, image, zones));
            const auto prefer = Services().PreferClosedLines;
            if (prefer != nullptr && prefer(zones, *set, *closed)) {
                set = closed;
                // The zones go from extraction pixels to the view's resolution and then to page
                // coordinates, in which the data keeps them.
                zones.Scale(factor, 1, factor, 1);
                store->ConvertRegionToPage(zones);
            } else {
                zones = Rgn::CRegion();
            }
        }
        preprocessingData->SetMatrixRegion(CreateHostRegion(zones).Get());
    }
    // The set was freshly extracted, so the Need flags alone decide which passes run.
    RunPasses(*store, *set, true);
    SetPictureTextures(*store, *set);
    store->SetObjects(set.Get());
    store->GetExtractedObjects();
    return ownedData;
}
