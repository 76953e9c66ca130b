/*
 * Turns the pixels of a page into one dpi estimate by a weighted vote among its extracted objects.
 * Calculate drives the steps: it fills a fresh object set, takes the median height, and scales
 * that to dots per inch within limits drawn from the page size. The constructor settles which
 * document the later steps read. White objects join the vote only after a second extraction, which
 * a large dark object triggers.
 */
#include "Page/Images/ResolutionCalculator.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Export/RoundingDivisions.h"
#include "Page/Images/ImageForAnalysis.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/RunLength/ImageReader.h"
#include "UnSup/Histogram.h"

namespace {

const int lowestTrustedResolution = 50;
const int highestTrustedResolution = 600;
const int assumedResolution = 300;
// Sixteen objects twice as wide as high, with k at 40, weigh 80 each and just reach this total;
// fifteen give 1200 and no estimate.
const int leastTotalWeight = 1280;

void AddPairs(CExtractedImageObjectList& list, OxObj::CArray<CHistogramEntry>& pairs, int& total) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Kind() != IOK_Simple) {
            continue;
        }
        const int weight = CResolutionCalculator::WordWeight(object);
        if (weight < 0) {
            OX_INTERNAL_ERROR_AT("ResolutionCalculator", __LINE__);
        }
        if (weight == 0) {
            continue;
        }
        pairs.Add(CHistogramEntry{object->bottom - object->top, weight});
        total += weight;
    }
}

} // namespace

CResolutionCalculator::CResolutionCalculator(Image::IImageDocument* page) : document(page) {
    if (page == nullptr) {
        OX_INTERNAL_ERROR_AT("ResolutionCalculator", __LINE__);
    }
    Image::IImageInfo* info = page->GetImage()->GetInfo();
    const int resolution = info->GetHorizontalResolution();
    if (resolution != info->GetVerticalResolution()) {
        OX_INTERNAL_ERROR_AT("ResolutionCalculator", __LINE__);
    }
    if (resolution < lowestTrustedResolution || resolution > highestTrustedResolution) {
        // The claimed resolution is changed on a copy, so the caller's document keeps its own; 50
        // and 600 themselves are still accepted.
        document = page->Copy();
        document->SetResolution(assumedResolution, assumedResolution);
    }
}

int CResolutionCalculator::Calculate() {
    OxObj::CPtr<CExtractedImageObjects> objects(new CExtractedImageObjects());
    ExtractObjects(*objects);
    const int height = MediumWordHeight(*objects);
    // The -1 must stop here, since ResolutionFromWordHeight raises an internal error for a height
    // that is not positive.
    return height == -1 ? -1 : ResolutionFromWordHeight(height);
}

void CResolutionCalculator::ExtractObjects(CExtractedImageObjects& objects) {
    Image::IImage* image = document->GetImage();
    OxObj::CArray<OxObj::CRect> page;
    page.Add(OxObj::CRect(0, 0, image->GetInfo()->GetWidth(), image->GetInfo()->GetHeight()));
    OxObj::CPtr<CImageForAnalysis> view(new CImageForAnalysis(document.Get()));
    view->SetBinarisedImage(ImageDataOfBody(*CImageReader::Read(image, page, 0, 0)));
    int resolution = 0;
    const OxObj::CPtr<CRLEImageBody> extractionImage =
            CImageObjectsExtractor::ReadExtractionImage(*view, false, resolution);
    {
        CImageObjectsExtractor extractor(view.Get());
        extractor.ExtractObjects = true;
        extractor.Extract(extractionImage, resolution, objects);
    }
    if (!HasLargeDarkObject(objects)) {
        return;
    }
    OxObj::CPtr<CExtractedImageObjects> white(new CExtractedImageObjects());
    CImageObjectsExtractor extractor(view.Get());
    extractor.ExtractWhite = true;
    extractor.Extract(extractionImage, resolution, *white);
    // MediumWordHeight counts the white list only when it is marked filled, so without this mark
    // the second pass would not affect the result.
    objects.WhiteObjects().MarkFilled();
    objects.ResetObjectsMap();
    white->ResetObjectsMap();
    MoveObjects(white->WhiteObjects(), objects.WhiteObjects());
}

bool CResolutionCalculator::HasLargeDarkObject(CExtractedImageObjects& objects) {
    const int third = objects.PageRect().Width() * objects.PageRect().Height() / 3;
    for (CImageObject* object = objects.Objects().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Kind() != IOK_Simple) {
            continue;
        }
        const int area = object->GetArea();
        // Both tests are strict: on a 900 by 1200 page the third is 360000, so an object of area
        // 400000 passes with 200001 black pixels and fails with 200000.
        if (area > third && static_cast<CSimpleImageObject*>(object)->Statistics().blackPixels > area / 2) {
            return true;
        }
    }
    return false;
}

int CResolutionCalculator::MediumWordHeight(CExtractedImageObjects& objects) {
    OxObj::CArray<CHistogramEntry> pairs;
    int total = 0;
    AddPairs(objects.Objects(), pairs, total);
    if (objects.WhiteObjects().IsFilled()) {
        AddPairs(objects.WhiteObjects(), pairs, total);
    }
    if (pairs.Size() == 0 || total < leastTotalWeight) {
        return -1;
    }
    return CHistogram::GetMedian(pairs);
}

int CResolutionCalculator::WordWeight(const CImageObject* object) {
    if (object == nullptr) {
        OX_INTERNAL_ERROR_AT("ResolutionCalculator", __LINE__);
    }
    const int k = static_cast<const CWordImageObject*>(object)->GetLetterQuality().Interpolate(0, 40);
    const int height = object->Height();
    // Wide, low objects weigh most: width 60, height 20 and k 40 give 120, while a 20 by 20 object
    // with the same k gives 40.
    return height > 0 ? DivideRounded(static_cast<std::int64_t>(object->Width()) * k, height) : 0;
}

int CResolutionCalculator::ResolutionFromWordHeight(int height) const {
    if (height <= 0) {
        OX_INTERNAL_ERROR_AT("ResolutionCalculator", __LINE__);
    }
    const int width = document->GetWidth();
    const int pageHeight = document->GetHeight();
    const std::int64_t longSide = std::max(width, pageHeight);
    const std::int64_t shortSide = std::min(width, pageHeight);
    // The long side taken as 16.5 inches, the short one as 11.7.
    const std::int64_t a = longSide * 2 / 33;
    const std::int64_t b = shortSide * 10 / 117;
    std::int64_t r = std::max(a, b);
    r = std::max<std::int64_t>(r, lowestTrustedResolution);
    // The page size sets a floor and eleven times the word height can raise it: 2480 by 3508
    // pixels give 211 and 212, so a height of 15 leaves 212, returned as 210, and a height of 30
    // gives 330.
    r = std::max<std::int64_t>(r, 11 * static_cast<std::int64_t>(height));
    if (r >= highestTrustedResolution) {
        return highestTrustedResolution;
    }
    // Rounding to tens would turn 72 into 70 and 96 into 100, so these two are returned as they
    // are.
    if (r == 72 || r == 96) {
        return static_cast<int>(r);
    }
    return static_cast<int>((r + 5) / 10 * 10);
}
