// The analyzer that works from the page image alone, and its variant for
// photo preprocessing, restricted to the two-page and legacy models.
#pragma once

#include <memory>
#include <vector>

#include "Frame/Analysis/AnalysisStages.h"
#include "Frame/Analysis/DocumentAnalyzerBase.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Interpretation/BarcodeDocumentModelObject.h"

class CGeneralDocumentAnalyzer : public CDocumentAnalyzerBase {
public:
    using CDocumentAnalyzerBase::CDocumentAnalyzerBase;
    ~CGeneralDocumentAnalyzer() override;

protected:
    // Prepares the request's store (reusing the request's preprocessing data
    // when it was made at the page's resolution, else building new data the
    // request keeps) and signals an inverted page when the check is on.
    void PrepareImagesAndObjects(const Rgn::CRegion& region, bool notCJK, bool notFlag80000,
                                 bool inversionCheck) override;
    // Signals a turned page when the check is on and the page is not upright.
    bool DetectOrientation(bool check) override;
    // A second generation is an internal error.
    void GenerateDocumentModels(const Rgn::CRegion& area, DWORD allowedModels, DWORD generationFlags) override;
    // The best instance's result, or an empty result when there is none.
    void BuildResult(CAnalysisResultRecord& record) override;
    // The objects lying mostly inside a found barcode leave the object lists,
    // so that the layout does not take bars or modules for text.
    void ExcludeBarcodeAreas() override;
    // When the request asks for barcodes: finds them into the barcode list.
    void FindBarcodes();
    // The found barcodes as barcode blocks of the record's result.
    void AddBarcodeBlocks(CAnalysisResultRecord& record);
    // The rectangles of the page's horizontal black rules, in the result's coordinates.
    std::vector<OxObj::CRect> HorizontalRules();
    // The rectangles of the page's horizontal letters and words.
    std::vector<OxObj::CRect> Words();

    void PrepareStore(CImagesAndObjectsPreparer& preparer, const Rgn::CRegion& region, bool alwaysNewData);
    std::unique_ptr<IPageModelSearch> search;
    OxObj::CPointerArray<CBarcodeDocumentModelObject> barcodes;
};

class CPhotoPreprocessingDocumentAnalyzer : public CGeneralDocumentAnalyzer {
public:
    using CGeneralDocumentAnalyzer::CGeneralDocumentAnalyzer;

protected:
    // Always new preprocessing data; no inversion test and no barcodes.
    void PrepareImagesAndObjects(const Rgn::CRegion& region, bool notCJK, bool notFlag80000,
                                 bool inversionCheck) override;
    // Signals a page turned by 90 degrees when its text does not lie horizontally.
    bool DetectOrientation(bool check) override;
    // Only the two-page and the legacy models, with the photo generation flags.
    void GenerateDocumentModels(const Rgn::CRegion& area, DWORD allowedModels, DWORD generationFlags) override;
};
