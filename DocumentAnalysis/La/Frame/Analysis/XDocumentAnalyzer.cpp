#include "Frame/Analysis/XDocumentAnalyzer.h"

#include <vector>

#include "Frame/Analysis/GeneralDocumentAnalyzer.h"
#include "Page/Images/XObjectsSet.h"
#include "Core/Session/LAProgressMonitor.h"
#include "Stages/Lines/WhiteSeparatorStage.h"
#include "Stages/ObjectLayer/ObjectLayerAnalysis.h"

namespace {

const char* const sourceName = "XDocumentAnalyzer";

// Words the page's fonts do not spell readably, or that a drawing repeats, are
// read from the page image instead; the caller's log says so once per page.
const char16_t* const untrustedTextWarning =
        u"Some of the page's own text cannot be trusted; that text is recognised from the page image.";
constexpr int untrustedTextCode = 16;

int PageResolution(const CDocumentAnalyzerRequest& request) {
    Image::IImageInfo* info = request.GetImageDocument()->GetImage()->GetInfo();
    if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
        OX_INTERNAL_ERROR_AT("ImageInfo", 41);
    }
    return info->GetHorizontalResolution();
}

} // namespace

CXDocumentAnalyzer::~CXDocumentAnalyzer() { inner.reset(); }

void CXDocumentAnalyzer::SetInnerAnalyzer(std::unique_ptr<CDocumentAnalyzerBase> analyzer) {
    inner = std::move(analyzer);
}

CDocumentAnalyzerBase& CXDocumentAnalyzer::Inner() const {
    if (inner == nullptr) {
        OX_INTERNAL_ERROR_AT("PtrOwner", 35);
        OxObj::ThrowUserException();
    }
    return *inner;
}

void CXDocumentAnalyzer::PrepareImagesAndObjects(const Rgn::CRegion& region, bool notCJK, bool secondFlag, bool) {
    CDocumentAnalyzerRequest& request = GetRequest();
    CDocumentAnalyzerBase& analyzer = Inner();
    IPageObjectSource* source = request.GetOwnObjects();
    if (source == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 158);
        OxObj::ThrowUserException();
    }
    CXObjectsSet set;
    const CObjectLayerPreparation preparation =
            PrepareObjectLayer(source, region, PageResolution(request), secondFlag, set);
    allWordsSuspicious = preparation.AllWordsSuspicious;
    if (preparation.ReplacePreprocessingData) {
        // Data an earlier analysis stored on the page covered the whole image;
        // this analysis prepares only what the page's objects leave open.
        OxObj::CPtr<CImagePreprocessingData> fresh(new CImagePreprocessingData);
        request.SetPreprocessingData(fresh.Get());
    }
    // The open part is prepared as the page's languages ask (a Latin page's
    // scan is not read with the letter rules of Chinese or Japanese text).
    analyzer.PrepareImagesAndObjects(preparation.AnalysisRegion, notCJK, preparation.SecondPreparation, false);
    if (!allWordsSuspicious) {
        set.ApplyToStore(*request.GetStore());
        // The white gaps between the columns of a page (and of a table without
        // rules) are found between its objects; the page's own words came in
        // after the image preparation, so the gaps are found again among all of them.
        CExtractedImageObjects& objects = request.GetStore()->GetExtractedObjects();
        objects.WhiteSeparators().DeleteAll();
        ExtractPageWhiteSeparators(objects, region, PageResolution(request), !notCJK);
        analyzer.ExcludeBarcodeAreas();
        std::vector<CXTextObject> words;
        std::vector<OxObj::CRect> untrusted;
        for (const auto& word : set.TextWords) {
            if (CXObjectsSet::IsUsable(*word)) {
                words.push_back(*word);
            } else if (!word->GetRect().IsEmpty()) {
                untrusted.push_back(word->GetRect().ToRect());
            }
        }
        const bool warn = !untrusted.empty();
        request.SetOwnText(std::move(words), std::move(untrusted), preparation.AnalysisRegion);
        if (warn) {
            ReportWarning(untrustedTextWarning, untrustedTextCode);
        }
    }
}

bool CXDocumentAnalyzer::DetectOrientation(bool check) { return Inner().DetectOrientation(check); }

void CXDocumentAnalyzer::GenerateDocumentModels(const Rgn::CRegion& area, DWORD allowedModels, DWORD generationFlags) {
    Inner().GenerateDocumentModels(area, ObjectLayerModelMask(allowedModels, allWordsSuspicious), generationFlags);
}

void CXDocumentAnalyzer::BuildResult(CAnalysisResultRecord& record) {
    CDocumentAnalyzerBase& analyzer = Inner();
    std::vector<std::unique_ptr<CAnalysisResultRecord>> records;
    const CObjectLayerResult best = ChooseBestObjectLayerResult([&]() {
        auto next = std::make_unique<CAnalysisResultRecord>();
        analyzer.BuildResult(*next);
        CObjectLayerResult summary;
        summary.HasResult = !next->Instance.IsNull();
        summary.Quality = next->InstanceQuality;
        summary.Bound = next->QualityBound;
        summary.Index = static_cast<int>(records.size());
        records.push_back(std::move(next));
        return summary;
    });
    const CAnalysisResultRecord& chosen = *records[static_cast<size_t>(best.Index)];
    record.Result = chosen.Result;
    record.Instance = chosen.Instance;
    record.InstanceQuality = chosen.InstanceQuality;
    record.QualityBound = chosen.QualityBound;
}

void CXDocumentAnalyzer::ExcludeBarcodeAreas() { Inner().ExcludeBarcodeAreas(); }

std::unique_ptr<CDocumentAnalyzerBase> CreatePageAnalyzer(CDocumentAnalyzerRequest& request,
                                                          const CProgressRange& range) {
    if (!UseObjectLayerAnalyzer(request.GetOwnObjects())) {
        return std::unique_ptr<CDocumentAnalyzerBase>(new CGeneralDocumentAnalyzer(range));
    }
    // The wrapping analyzer first: its progress monitor opens before the inner
    // one's and closes after it, also when a restart ends the pass.
    auto analyzer = std::make_unique<CXDocumentAnalyzer>(range);
    std::unique_ptr<CDocumentAnalyzerBase> general(new CGeneralDocumentAnalyzer(range));
    general->AttachRequest(&request);
    analyzer->SetInnerAnalyzer(std::move(general));
    return analyzer;
}
