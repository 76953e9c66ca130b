// What one analysis pass works on: the page image, the region to analyse,
// the pass's processing parameters, the page's own objects, the preprocessing
// data given and the one the analysis built, the two check flags and the
// images-and-objects store of the region. Every analysis stage and document
// model reads its page, parameters and flags from here.
#pragma once

#include <vector>

#include "Core/Objects/XTextObject.h"
#include "Core/Regions/RegionN.h"
#include "Host/ImageDocument.h"
#include "Host/Layout.h"
#include "Host/Params.h"
#include "Host/Region.h"
#include "OxObj/Object.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Page/Results/DocumentAnalysisResult.h"

class CDocumentAnalyzerRequest : public OxObj::IObject {
public:
    // Takes counted references to image, region, parameters and own objects and
    // makes the store for the image and the region's bounding rectangle. The
    // data is not counted: the caller keeps it alive for the request's life.
    CDocumentAnalyzerRequest(Image::IImageDocument* document, Image::IRegion* region, IPageProcessingParams* params,
                             IPageObjectSource* ownObjects, CImagePreprocessingData* data, bool inversionCheck,
                             bool orientationCheck);
    ~CDocumentAnalyzerRequest() override;

    Image::IImageDocument* GetImageDocument() const { return document.Get(); }
    Image::IRegion* GetRegion() const { return region.Get(); }
    IPageProcessingParams* GetParams() const { return params.Get(); }
    IPageObjectSource* GetOwnObjects() const { return ownObjects.Get(); }
    bool IsInversionCheckOn() const { return inversionCheck; }
    bool IsOrientationCheckOn() const { return orientationCheck; }
    OxObj::CPtr<CImagesAndObjectsStore> GetStore() const { return store; }

    // The current preprocessing data (given or built); may be null.
    CImagePreprocessingData* GetPreprocessingData() const { return currentData; }
    // The data the analysis built; null when it used the given data.
    CImagePreprocessingData* GetBuiltPreprocessingData() const { return builtData.Get(); }
    // Keeps the data as the built data and makes it the current one.
    void SetPreprocessingData(CImagePreprocessingData* data);

    // The page's own words that the analysis took as its text (page
    // coordinates) and the part of the region it had to read from the image;
    // no words when the page's own text was not used.
    void SetOwnText(std::vector<CXTextObject> words, std::vector<OxObj::CRect> untrusted, const Rgn::CRegion& readArea);
    const std::vector<CXTextObject>& GetOwnWords() const { return ownWords; }
    // The rectangles of the own words that are not to be trusted (page coordinates).
    const std::vector<OxObj::CRect>& GetUntrustedWords() const { return untrustedWords; }
    const Rgn::CRegion& GetReadArea() const { return readArea; }

    // Asks the preparation of the page's store to keep a copy of the objects
    // a recognition of the same page reads (letters and words, white objects,
    // solid and dotted rules), made before any stage of the analysis changes
    // the store's lists; null until made, and when the preparation could not
    // give what a recognition's own extraction gives.
    void KeepPageObjectsCopy() { keepPageObjectsCopy = true; }
    bool KeepsPageObjectsCopy() const { return keepPageObjectsCopy; }
    void SetPageObjectsCopy(const OxObj::CPtr<CImagesAndObjectsStore>& copy) { pageObjectsCopy = copy; }
    OxObj::CPtr<CImagesAndObjectsStore> GetPageObjectsCopy() const { return pageObjectsCopy; }

    // The flag word of the first sub-object (page flags); 0 without one.
    DWORD GetProcessingFlags() const;
    // The flag word of the third sub-object (text-block parameters); 0 without one.
    DWORD GetTextBlockFlags() const;
    IRecognizerParams* GetTextBlockParams() const;

    bool IsProcessingFlag80000Set() const { return (GetProcessingFlags() & 0x80000) != 0; }
    bool IsProcessingFlag2000000Set() const { return (GetProcessingFlags() & 0x2000000) != 0; }
    // Processing flag 0x20, or else text-block flag 0x400000.
    bool UsesLegacyBlocksOnly() const;
    bool HasCJKLanguage() const;
    bool HasThaiOrJapaneseLanguage() const;

private:
    OxObj::CPtr<Image::IImageDocument> document;
    OxObj::CPtr<Image::IRegion> region;
    OxObj::CPtr<IPageProcessingParams> params;
    OxObj::CPtr<IPageObjectSource> ownObjects;
    CImagePreprocessingData* currentData;
    OxObj::CPtr<CImagePreprocessingData> builtData;
    bool inversionCheck;
    bool orientationCheck;
    OxObj::CPtr<CImagesAndObjectsStore> store;
    std::vector<CXTextObject> ownWords;
    std::vector<OxObj::CRect> untrustedWords;
    Rgn::CRegion readArea;
    bool keepPageObjectsCopy = false;
    OxObj::CPtr<CImagesAndObjectsStore> pageObjectsCopy;
};

// What a pass returns: its request and its result (either may be null before
// the pass has filled them).
struct CRequestAndResult {
    OxObj::CPtr<CDocumentAnalyzerRequest> Request;
    OxObj::CPtr<CDocumentAnalysisResult> Result;

    CRequestAndResult() = default;
    CRequestAndResult(const CRequestAndResult&) = default;
    CRequestAndResult& operator=(const CRequestAndResult&) = default;
    // The result goes first, then the request.
    ~CRequestAndResult() {
        Result.Release();
        Request.Release();
    }
};

// The rectangle of the page the analysis covered, in page-image pixels.
class CEffectiveRectCalculator {
public:
    CEffectiveRectCalculator(const CDocumentAnalyzerRequest& request, const CDocumentAnalysisResult& result)
        : request(request), result(result) {}
    CRect16 GetEffectiveRect() const { return ToPageImage(GetAnalysisRect()); }
    // The extracted objects' page rectangle, cut to the result's second
    // rectangle when the result proposes no page split and that one is not empty.
    CRect16 GetAnalysisRect() const;
    // Each value times the store's reduction factor, cut to the page image.
    CRect16 ToPageImage(const CRect16& rect) const;

private:
    const CDocumentAnalyzerRequest& request;
    const CDocumentAnalysisResult& result;
};
