#pragma once

// The page model of a table of contents: the text lines of the region go to the
// table-of-contents extractor, and the one table it finds, rated as a text column,
// is the page's single block. The model proposes at most one instance.

#include <memory>

#include "Models/Search/DocumentModelGenerator.h"
#include "Models/Search/PagePartitionInstances.h"
#include "OxObj/Array.h"
#include "Page/Interpretation/LineDocumentModelObject.h"
#include "Page/Interpretation/TableOfContentsDocumentModelObject.h"
#include "Stages/BlockSplitting/RXYCCoverage.h"

class CTableOfContentsPageInstance : public CTableOfContentsDocumentModelInstance {
public:
    // Takes over the contents object, the lines and the image objects the extractor
    // made (the list is emptied). Internal error ("TableOfContentsDocumentModel" 30)
    // for a null or unbuilt contents object.
    CTableOfContentsPageInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                 CTableOfContentsDocumentModelObject* contents,
                                 OxObj::CPointerArray<CLineDocumentModelObject>& lines, CImageObjectList& objects,
                                 CQuality columnQuality);
    ~CTableOfContentsPageInstance() override;

    int GetTextHeight() const override;
    int GetLineSpan() const override;
    const CTableOfContentsDocumentModelObject& Contents() const { return *contents; }

    // The contents quality raised by a floor of a quarter, times the column quality.
    static CQuality CombineQualities(CQuality contentsQuality, CQuality columnQuality);

protected:
    CQuality CalculateQuality() override;
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override;
    Rgn::CRegion GetObjectsRegion() override;

private:
    std::unique_ptr<CTableOfContentsDocumentModelObject> contents;
    OxObj::CPointerArray<CLineDocumentModelObject> lines;
    CImageObjectList objects;
    CQuality columnQuality;
};

class CTableOfContentsDocumentModelGenerator : public CDocumentModelGenerator {
public:
    CTableOfContentsDocumentModelGenerator();
    ~CTableOfContentsDocumentModelGenerator() override;

protected:
    void Initialize() override;
    CDocumentModelInstancePtr GenerateNextInstance() override;
    CQuality GetQualityUpperBound() const override { return CQuality::Maximum; }

private:
    std::unique_ptr<CRXYCCoverage> coverage;
    OxObj::CArray<CRXYCBlock*> garbage;

    bool PrepareCoverage();
    CDocumentModelInstancePtr BuildInstance();
};

// Registers the generator under the table-of-contents bit of the model mask.
void RegisterTableOfContentsDocumentModel();
