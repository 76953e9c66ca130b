/*
 * Holds the shared state of one analysis pass and maps the analysed rectangle back to page-image
 * pixels. The constructor makes the store from the document and the region's bounds; preprocessing
 * data and the page's own text arrive later through setters. The flag queries read through the
 * optional parameters at each call instead of caching them. The rectangle calculator works from
 * the store's extracted objects, so it belongs after the store has been filled.
 */
#include "Frame/Analysis/DocumentAnalyzerRequest.h"

#include <algorithm>

#include "Frame/Analysis/AnalysisLanguages.h"

CDocumentAnalyzerRequest::CDocumentAnalyzerRequest(Image::IImageDocument* document, Image::IRegion* region,
                                                   IPageProcessingParams* params, IPageObjectSource* ownObjects,
                                                   CImagePreprocessingData* data, bool inversionCheck,
                                                   bool orientationCheck)
    : document(document), region(region), params(params), ownObjects(ownObjects), currentData(data),
      inversionCheck(inversionCheck), orientationCheck(orientationCheck) {
    if (document == nullptr || region == nullptr) {
        OX_INTERNAL_ERROR_AT("DocumentAnalyzerRequest", 40);
    }
    store = new CImagesAndObjectsStore(document, region->GetBoundingRect());
}

CDocumentAnalyzerRequest::~CDocumentAnalyzerRequest() {
    // The store was made from the document, so it is let go first and the document last.
    store.Release();
    builtData.Release();
    ownObjects.Release();
    params.Release();
    region.Release();
    document.Release();
}

void CDocumentAnalyzerRequest::SetPreprocessingData(CImagePreprocessingData* data) {
    // The counted pointer keeps the data alive and the raw one only follows it. Replacing built
    // data drops the request's count on the old one, so a pointer fetched earlier may no longer be
    // valid.
    builtData = data;
    currentData = data;
}

DWORD CDocumentAnalyzerRequest::GetProcessingFlags() const {
    if (params.IsNull() || params->GetPageFlags() == nullptr) {
        return 0;
    }
    return params->GetPageFlags()->GetAttributes();
}

IRecognizerParams* CDocumentAnalyzerRequest::GetTextBlockParams() const {
    return params.IsNull() ? nullptr : params->GetRecognizerParams();
}

DWORD CDocumentAnalyzerRequest::GetTextBlockFlags() const {
    IRecognizerParams* textParams = GetTextBlockParams();
    return textParams == nullptr ? 0 : textParams->GetAttributes();
}

bool CDocumentAnalyzerRequest::UsesLegacyBlocksOnly() const {
    return (GetProcessingFlags() & 0x20) != 0 || (GetTextBlockFlags() & 0x400000) != 0;
}

// Without the leading :: the name would find this member, which takes no argument, and not the
// free function.
bool CDocumentAnalyzerRequest::HasCJKLanguage() const { return ::HasCJKLanguage(GetTextBlockParams()); }

bool CDocumentAnalyzerRequest::HasThaiOrJapaneseLanguage() const {
    return ::HasThaiOrJapaneseLanguage(GetTextBlockParams());
}

CRect16 CEffectiveRectCalculator::GetAnalysisRect() const {
    const CImagesAndObjectsStore& store = *request.GetStore();
    const CRectangularArea page = store.GetExtractedObjects().PageRect();
    OxObj::CRect rect(page.left, page.top, page.right, page.bottom);
    const CRect16& second = result.SecondRect;
    // A split position of -1 means no split. An empty second rectangle is passed over, because
    // cutting to it would leave nothing of the page.
    if (result.ProposedPageSplitPosition == -1 && second.Left < second.Right && second.Top < second.Bottom) {
        rect.Intersect(OxObj::CRect(rect), second.ToRect());
    }
    return CRect16::FromRect(rect);
}

CRect16 CEffectiveRectCalculator::ToPageImage(const CRect16& rect) const {
    // With factor 2, a rectangle 10, 20, 300, 400 becomes 20, 40, 600, 800; on an image 580 pixels
    // wide the right edge is then cut to 580.
    const int factor = request.GetStore()->GetReductionFactor();
    Image::IImageDocument* document = request.GetImageDocument();
    // 16-bit products, as the page rectangle's own values.
    OxObj::CRect scaled(static_cast<std::int16_t>(rect.Left * factor), static_cast<std::int16_t>(rect.Top * factor),
                        static_cast<std::int16_t>(rect.Right * factor),
                        static_cast<std::int16_t>(rect.Bottom * factor));
    scaled.Intersect(OxObj::CRect(scaled), OxObj::CRect(0, 0, document->GetWidth(), document->GetHeight()));
    return CRect16::FromRect(scaled);
}

void CDocumentAnalyzerRequest::SetOwnText(std::vector<CXTextObject> words, std::vector<OxObj::CRect> untrusted,
                                          const Rgn::CRegion& area) {
    // Each call replaces the words, rectangles and area of an earlier one.
    ownWords = std::move(words);
    untrustedWords = std::move(untrusted);
    readArea = area;
}
