#pragma once

// What the single-column model needs of the paragraph and text-column stage: the text
// material of a region, the incut finder, the column extractor and the column quality
// calculator. The column building from prepared material is the text-column
// extractor's; the text-column stage fills the other entries at start-up. A null
// entry is a service that is not there, and the model then proposes nothing.

#include <cstdint>

#include "Export/RectangularArea.h"
#include "Models/Search/DocumentModelContext.h"
#include "OxObj/Array.h"
#include "OxObj/Rational.h"
#include "Stages/BlockSplitting/RXYCCoverage.h"
#include "Core/Objects/ImageObject.h"
#include "Stages/TextColumns/TextColumnExtractor.h"

// The text material of a region: its lines, drop caps, failure intervals and noise,
// and the objects the line extraction made.
struct CTextMaterial {
    CLineArray Lines;
    CDropCapArray DropCaps;
    OxObj::CArray<CLineInterval> FailureIntervals;
    OxObj::CArray<CImageObject*> Noise;
    CImageObjectList Remaining;
};

// The column extractor's settings: the four flags it is made with and its seven switches.
struct CColumnExtractorSettings {
    bool ModeFlag40 = false;
    bool ModeFlag80 = false;
    bool CJK = false;
    bool ModeFlag100 = false;
    // In order: paragraph and drop-cap correction, contents, tables, the table
    // finder's first flag, pictures, the picture extractor's second switch, the table
    // finder's third flag.
    bool Switches[7] = {};
};

// The incut finder's limits.
struct CIncutFinderLimits {
    int MinimumWidth = 0;
    int MaximumWidth = 0;
    OxObj::rational FirstFactor = OxObj::rational(0);
    OxObj::rational SecondFactor = OxObj::rational(0);
    // The finder's source flags; -1 leaves its defaults.
    int Flags = -1;
    // Not -1: the finder works from this text height alone, without the text material.
    int TextHeight = -1;
};

// The flags and switches the column models give the column extractor under the
// context's mode flags and request.
CColumnExtractorSettings ColumnExtractorSettingsOf(const CDocumentModelContext& context);

struct CTextColumnServices {
    // Fills the text material of the context's region over its block tree.
    void (*ExtractColumns)(const CDocumentModelContext& context, const CColumnExtractorSettings& settings,
                           CTextMaterial& material) = nullptr;
    // Appends the incuts of the column region found from the material.
    void (*FindIncuts)(const CDocumentModelContext& context, const Rgn::CRegion& columnRegion,
                       const CTextMaterial& material, const CIncutFinderLimits& limits,
                       CTextColumnIncutArray& incuts) = nullptr;
    // The column of the context's region without the incuts (which it may correct),
    // or null; the model objects made with it go into objects, set-aside image objects
    // into list.
    CTextColumnDocumentModelObject* (*ExtractColumn)(const CDocumentModelContext& context,
                                                     const CColumnExtractorSettings& settings,
                                                     CTextColumnIncutArray& incuts, CModelObjectArray& objects,
                                                     CImageObjectList& list) = nullptr;
    // The column quality calculator, bound to the context's objects, CJK flag and mode
    // flag 0x100.
    CQuality (*BlocksQuality)(const CDocumentModelContext& context, CRXYCCoverage& coverage,
                              const CTextColumnDocumentModelObject& column) = nullptr;
    CQuality (*SetQuality)(const CDocumentModelContext& context, const OxObj::CArray<CDocumentModelObject*>& paragraphs,
                           const CTextColumnDocumentModelObject& column) = nullptr;
    CQuality (*LayoutQuality)(const CDocumentModelContext& context,
                              const OxObj::CArray<CDocumentModelObject*>& paragraphs,
                              const CTextColumnDocumentModelObject& column) = nullptr;
    // The content region of the paragraphs of the column.
    Rgn::CRegion (*ContentRegion)(const CDocumentModelContext& context,
                                  const OxObj::CArray<CDocumentModelObject*>& paragraphs,
                                  const CTextColumnDocumentModelObject& column) = nullptr;
    // Falls with the sizeable objects of the free region outside the content region;
    // a length of -1 stands for 8 points.
    CQuality (*PairQuality)(const CDocumentModelContext& context, const Rgn::CRegion& freeRegion,
                            const Rgn::CRegion& contentRegion, int length) = nullptr;
    CQuality (*ObjectSequence)(const CDocumentModelContext& context,
                               const CTextColumnDocumentModelObject& column) = nullptr;
};
CTextColumnServices& TextColumnServices();
// True when every entry is filled.
bool HasTextColumnServices();

// The column of the context's region built by the text-column extractor from prepared
// material (taken over), with the settings' flags and switches.
CTextColumnDocumentModelObject* ExtractColumnFromMaterial(const CDocumentModelContext& context,
                                                          const CColumnExtractorSettings& settings,
                                                          CTextMaterial& material, CTextColumnIncutArray& incuts,
                                                          CModelObjectArray& objects, CImageObjectList& list);
