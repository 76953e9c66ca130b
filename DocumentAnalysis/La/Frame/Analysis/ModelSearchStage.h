// The analysis stages of the pass from the later folders of the library: the
// page-model search (the layout generator of the document models over the
// pass's request and store, handing out its instances best first), and the
// inversion, orientation and table-cell stages.
#pragma once

#include "Frame/Analysis/AnalysisStages.h"
#include "Frame/Analysis/DocumentAnalyzerRequest.h"
#include "Models/Search/DocumentModelContext.h"
#include "Stages/Orientation/CJKTools.h"

// What the document models read of an analysis request. A request made for a
// nested search is owned by its wrapper.
class CAnalyzerModelRequest : public IDocumentModelRequest {
public:
    explicit CAnalyzerModelRequest(CDocumentAnalyzerRequest* request);

    bool HasCJKLanguage() const override { return request->HasCJKLanguage(); }
    bool IsProcessingFlag80000Set() const override { return request->IsProcessingFlag80000Set(); }
    bool UsesLegacyBlocksOnly() const override { return request->UsesLegacyBlocksOnly(); }
    std::uint32_t GetFirstParamsFlags() const override { return request->GetProcessingFlags(); }
    IRecognizerParams* GetRecognizerParams() const override { return request->GetTextBlockParams(); }
    CImagePreprocessingData* GetPreprocessingData() const override { return request->GetPreprocessingData(); }
    CImagesAndObjectsStore* GetStore() const override;
    void SetStore(CImagesAndObjectsStore* value) override { store = value; }
    CImagesAndObjectsStore* GetPreparedObjects() override;
    OxObj::CPtr<IDocumentModelRequest> CreateNestedRequest(Image::IImageDocument* document,
                                                           Image::IRegion* area) const override;

private:
    OxObj::CPtr<CDocumentAnalyzerRequest> request;
    // A store set by a model in place of the request's own.
    OxObj::CPtr<CImagesAndObjectsStore> store;
    // The quarter-turned page, prepared on first use.
    CTurnedRequestPage turned;
};

// The search the pass runs: a layout generator over the pass's context.
std::unique_ptr<IPageModelSearch> CreateLayoutModelSearch();

// Makes the layout search the analysis pass's model search.
void ConnectModelSearchStage();

// The page stages of the pass from the picture, orientation and table stages:
// the inversion test of the prepared page, the orientation expert at the
// pass's level, and the inversion and orientation of the cells of found tables.
bool IsPreparedPageInverted(CImagesAndObjectsStore& store);
bool DetectPreparedPageOrientation(CDocumentAnalyzerRequest& request, int level, int& code);
void DetectFoundTableCellProperties(CDocumentAnalyzerRequest& request, CFoundTableBlock& table);
void ConnectPageStages();
