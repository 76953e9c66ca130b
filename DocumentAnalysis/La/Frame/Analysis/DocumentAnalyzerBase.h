// An analyzer turns one analysis request into one analysis result. The fixed
// sequence lives in CDocumentAnalyzerBase::Analyze: prepare the page's images
// and objects, detect the orientation, choose the allowed document models and
// the generation flags, generate the page models over the model area and build
// the result of the best one. The variants replace the steps.
//
// Order of calls: construct with a progress range, AttachRequest, Analyze once.
// A pass that finds the page inverted or turned leaves Analyze with the
// restart signal (CAnalyzeTerminateException).
#pragma once

#include "Frame/Analysis/DocumentAnalyzerRequest.h"
#include "Models/Search/DocumentModelContext.h"
#include "Core/Regions/RegionN.h"
#include "Core/Session/LAProgressMonitor.h"
#include "UnSup/Quality.h"

class IPageModelInstance;

// What BuildResult fills: the result, the chosen instance (may be null), its
// quality and the search's quality bound.
struct CAnalysisResultRecord {
    OxObj::CPtr<CDocumentAnalysisResult> Result;
    OxObj::CPtr<IPageModelInstance> Instance;
    CQuality InstanceQuality;
    CQuality QualityBound;
    ~CAnalysisResultRecord();
};

class CDocumentAnalyzerBase {
public:
    explicit CDocumentAnalyzerBase(const CProgressRange& range);
    virtual ~CDocumentAnalyzerBase();
    CDocumentAnalyzerBase(const CDocumentAnalyzerBase&) = delete;
    CDocumentAnalyzerBase& operator=(const CDocumentAnalyzerBase&) = delete;

    // A null request is an internal error.
    void AttachRequest(CDocumentAnalyzerRequest* request);
    // The attached request; reading it while none is attached is an internal error.
    CDocumentAnalyzerRequest& GetRequest() const;
    bool HasRequest() const { return !request.IsNull(); }

    // The template method: one result, with one reference for the caller.
    OxObj::CPtr<CDocumentAnalysisResult> Analyze();

    // The allowed-model mask and the generation flags of the request.
    void ChooseModels(DWORD& allowedModels, DWORD& generationFlags) const;
    bool HasGenerationFlag10() const { return (GetRequest().GetProcessingFlags() & 0x10) != 0; }
    bool HasGenerationFlag8() const { return (GetRequest().GetProcessingFlags() & 0x8) != 0; }
    bool HasLegacyModelFlag() const { return (GetRequest().GetProcessingFlags() & (0x20 | 0x4000)) != 0; }
    // The request's region as a region of the page image.
    Rgn::CRegion GetAnalysisRegion() const;
    // The analysis region in the extracted objects' coordinates, cut to their
    // page rectangle; the whole page rectangle when nothing is left.
    Rgn::CRegion GetModelArea() const;

protected:
    virtual void PrepareImagesAndObjects(const Rgn::CRegion& region, bool notCJK, bool notFlag80000,
                                         bool inversionCheck) = 0;
    virtual bool DetectOrientation(bool check) = 0;
    virtual void GenerateDocumentModels(const Rgn::CRegion& area, DWORD allowedModels, DWORD generationFlags) = 0;
    virtual void BuildResult(CAnalysisResultRecord& record) = 0;
    virtual void ExcludeBarcodeAreas() = 0;

    CAnalysisProgressMonitor& GetMonitor() { return monitor; }

private:
    // The object-layer analyzer runs the steps of the analyzer it wraps.
    friend class CXDocumentAnalyzer;

    OxObj::CPtr<CDocumentAnalyzerRequest> request;
    CAnalysisProgressMonitor monitor;
};
