#pragma once

// The single-column model: the region of the context read as one text column, which
// may hold incuts (areas set into the column beside its text, outside its text flow).
// The generator finds the column's rectangle, proposes up to three readings (incuts
// found narrowly, incuts found widely, no incuts) and interprets every incut by a
// nested layout search over the incut's area. A nested search runs it again with the
// mode flag 0x1, which leaves only the reading without incuts.

#include <memory>

#include "Models/Search/DocumentModelGenerator.h"
#include "Models/SingleColumn/TextColumnServices.h"

// The mode flags the model reads and sets.
constexpr std::uint32_t NestedSearchMode = 0x1;
constexpr std::uint32_t IncutSearchMode = 0x20;

// An incut with the interpretation its nested search found.
struct CAnalysedIncut {
    CTextColumnIncut Incut;
    CDocumentModelInstancePtr Instance;
};

class CSingleColumnDocumentModelInstance : public CDocumentModelInstance {
public:
    // Takes over the column, its objects and list; the incut instances are shared.
    CSingleColumnDocumentModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                       CTextColumnDocumentModelObject* column, CModelObjectArray& columnObjects,
                                       CImageObjectList& columnList, const OxObj::CArray<CAnalysedIncut>& incuts,
                                       CQuality generationQuality);
    ~CSingleColumnDocumentModelInstance() override;

    int GetTextHeight() const override { return column->TextHeight(); }
    int GetLineSpan() const override { return column->LineGap(); }
    const CTextColumnDocumentModelObject& Column() const { return *column; }
    const OxObj::CArray<CAnalysedIncut>& AnalysedIncuts() const { return incuts; }
    CQuality GetGenerationQuality() const { return generationQuality; }

    // The alignment bonus of a dominant alignment code; internal error
    // ("SingleColumnDocumentModelInstance" 38) for an unknown code, which counts as none.
    static CQuality AlignmentBonus(int alignment);

protected:
    CQuality CalculateQuality() override;
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override;
    Rgn::CRegion GetObjectsRegion() override;

private:
    CTextColumnDocumentModelObject* column;
    CModelObjectArray columnObjects;
    CImageObjectList columnList;
    OxObj::CArray<CAnalysedIncut> incuts;
    CQuality generationQuality;
};

class CSingleColumnDocumentModelGenerator : public CDocumentModelGenerator {
public:
    CSingleColumnDocumentModelGenerator() = default;
    ~CSingleColumnDocumentModelGenerator() override;

    // The column rectangle: the region's bounding rectangle with every garbage block
    // beyond the content of the remaining blocks moving its edges inwards.
    static CRectangularArea FindColumnRect(const CRectangularArea& regionRect, const CRXYCCoverage& coverage,
                                           const OxObj::CArray<CRXYCBlock*>& garbage);
    // The generation quality of a column with its incuts over the coverage; analysed are
    // the incuts that a nested reading takes.
    CQuality RateGeneration(const CTextColumnDocumentModelObject& column, const CTextColumnIncutArray& incuts,
                            const OxObj::CArray<CAnalysedIncut>& analysed);
    // The generation quality of a column that holds no text. A single picture is the
    // one-picture reading's to give, and rates the minimum here; two or more pictures
    // and nothing else (a row of charts or photographs over the columns, each holding
    // its labels) are the reading that one refuses, since its pictures stand apart: they
    // rate as it rates its picture, by how fully they cover the objects of the region.
    CQuality RatePicturesOnly(const CTextColumnDocumentModelObject& column);

    const Rgn::CRegion& ColumnRegion() const { return columnRegion; }
    bool IsNarrowModePending() const { return narrowPending; }
    bool IsWideModePending() const { return widePending; }
    bool IsPlainModePending() const { return plainPending; }

protected:
    void Initialize() override;
    CDocumentModelInstancePtr GenerateNextInstance() override;
    CQuality GetQualityUpperBound() const override;

private:
    std::unique_ptr<CRXYCCoverage> coverage;
    OxObj::CArray<CRXYCBlock*> garbage;
    Rgn::CRegion columnRegion;
    CTextMaterial material;
    bool prepared = false;
    bool narrowPending = true;
    bool widePending = true;
    bool plainPending = true;

    bool Prepare();
    CColumnExtractorSettings ExtractorSettings() const;
    CTextColumnDocumentModelObject* ExtractNextColumn(CTextColumnIncutArray& incuts, CModelObjectArray& objects,
                                                      CImageObjectList& list);
    CTextColumnDocumentModelObject* ExtractWithIncuts(bool narrow, CTextColumnIncutArray& incuts,
                                                      CModelObjectArray& objects, CImageObjectList& list);
    CDocumentModelInstancePtr AnalyseIncut(const CTextColumnIncut& incut);
};

// The single-column reading of an instance, under the wrappers the comparator looks
// through; null when there is none.
CSingleColumnDocumentModelInstance* FindSingleColumnInstance(CDocumentModelInstance* instance);

// Registers the generator under its mask bit.
void RegisterSingleColumnModel();
