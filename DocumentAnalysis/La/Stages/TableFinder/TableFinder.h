#pragma once

// The entry through which the page models and the text-column stage ask for the
// tables of a region. Each call runs one table object extractor over the region;
// the table objects (with their cells, captions and quality) go to the caller.

#include "Stages/TableFinder/TableObjectExtractor.h"

struct CTableFinderRequest {
    // The region searched and the page store with its extracted objects; both required.
    const Rgn::CRegion* Region = nullptr;
    CImagesAndObjectsStore* Store = nullptr;
    // The analysis call's table parameters (null: every kind of table).
    OxObj::IObject* TableFlags = nullptr;
    // Clear: only ruling lines propose tables (the CJK body model).
    bool TextHypothesesAllowed = true;
    // Set by the text-column caller.
    bool ColumnMode = false;
    // Handed to the table analysis and its quality measures.
    bool AnalyzerMode = false;
    // Regions the caller already knows (may be null).
    const OxObj::CArray<Rgn::CRegion>* ReferenceRegions = nullptr;
};

// Appends the tables of the request's region. Internal error without a region or a store.
void FindTablesInRegion(const CTableFinderRequest& request, CTableObjectArray& tables);

// The tables of one text column with their captions among the column's paragraphs
// (sorted by top and bottom), and the lines, paragraphs and objects found beside them.
void FindTablesInColumn(const CTableFinderRequest& request, const CParagraphPointers& paragraphs,
                        const CTableCaptionFlags& flags, CTableObjectArray& tables, CLineArray& sideLines,
                        CParagraphList& sideParagraphs, CImageObjectList& sideObjects);

// The structure of the one table the rectangle holds, read with all the generators
// the table flags allow and without early acceptance, as a structure for the page
// interpretation; null when the rectangle holds no table.
OxObj::CPtr<CTableModelStructure> AnalyzeTableInArea(const CRectangularArea& rect, CExtractedImageObjects& objects,
                                                     OxObj::IObject* tableFlags);
