// The analysis stages an analysis pass calls that live in later folders of the
// library or are connected at start-up: the page-model search, the inversion
// test of the page, the orientation detection, and the table-cell properties.
// Each is a named connection point; a stage that is not connected is not run:
// no page counts as inverted or turned, no model proposes an instance (the
// result holds no block), table cells keep what the table analysis decided.
//
// The model search is the one seam the pass owns: the frame creates one search
// for the page, lets it generate over the context and takes its best instance.
#pragma once

#include <functional>
#include <memory>

#include "Models/Search/DocumentModelContext.h"
#include "OxObj/Object.h"
#include "Core/Regions/RegionN.h"
#include "Page/Results/DocumentAnalysisResult.h"
#include "UnSup/Quality.h"

class CDocumentAnalyzerRequest;
class CImagesAndObjectsStore;
class CFoundTableBlock;

// What the page-model search works on: the area (extraction coordinates), the
// allowed-model mask, the generation flags, the request and its store.
struct CModelSearchContext {
    Rgn::CRegion Region;
    DWORD AllowedModels = DefaultDocumentModelMask;
    DWORD ModeFlags = 0;
    CDocumentAnalyzerRequest* Request = nullptr;
    CImagesAndObjectsStore* Store = nullptr;
};

// One page interpretation chosen by the search: its analysis result, made once
// and kept, and its quality.
class IPageModelInstance : public OxObj::IObject {
public:
    virtual OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() = 0;
    virtual CQuality GetQuality() const = 0;
};

// The search over whole-page interpretations of one page.
class IPageModelSearch {
public:
    virtual ~IPageModelSearch() = default;
    // Runs once over the context.
    virtual void Generate(const CModelSearchContext& context) = 0;
    // The best remaining instance, or null when none is left.
    virtual OxObj::CPtr<IPageModelInstance> GetNextInstance() = 0;
    // The quality bound of the instances not yet handed out.
    virtual CQuality GetQualityBound() const = 0;
};

using TPageModelSearchFactory = std::function<std::unique_ptr<IPageModelSearch>()>;

struct CAnalysisStages {
    // Makes the layout search of a page; null: no search.
    TPageModelSearchFactory CreateModelSearch;
    // True when the prepared page is light on dark.
    std::function<bool(CImagesAndObjectsStore& store)> IsPageInverted;
    // The orientation code 0..3 of the prepared page (0 upright) at the level
    // (0 the orientation operations, 1 photos, 2 the analysis, 3 the strict
    // analysis); false when it cannot tell.
    std::function<bool(CDocumentAnalyzerRequest& request, int level, int& code)> DetectOrientation;
    // Sets the inverted flag and the orientation of every cell.
    std::function<void(CDocumentAnalyzerRequest& request, CFoundTableBlock& table)> DetectTableCellProperties;
};

// The process-wide connections; the module's start-up and the tests set them,
// never while a call runs, so that calls on several threads read them alone.
CAnalysisStages& AnalysisStages();

// Sets the stages for its lifetime and puts the previous ones back.
class CAnalysisStagesScope {
public:
    explicit CAnalysisStagesScope(const CAnalysisStages& stages);
    ~CAnalysisStagesScope();
    CAnalysisStagesScope(const CAnalysisStagesScope&) = delete;
    CAnalysisStagesScope& operator=(const CAnalysisStagesScope&) = delete;

private:
    CAnalysisStages saved;
};
