#include "Stages/TextColumns/TextColumnTables.h"

#include "Stages/TableFinder/TableFinder.h"

CColumnTables::~CColumnTables() {
    for (CTableDocumentModelObject* table : Tables) {
        delete table;
    }
}

void FindColumnTables(const Rgn::CRegion& objectArea, CImagesAndObjectsStore& store, const CParagraphList& paragraphs,
                      const CColumnTableOptions& options, CColumnTables& found) {
    if (objectArea.IsEmpty()) {
        return;
    }
    CParagraphPointers copy;
    for (CParagraphDocumentModelObject* paragraph : paragraphs) {
        copy.Add(paragraph);
    }
    CTableFinderRequest request;
    request.Region = &objectArea;
    request.Store = &store;
    request.TextHypothesesAllowed = options.TextHypotheses;
    request.ColumnMode = true;
    request.AnalyzerMode = options.AnalyzerMode;
    FindTablesInColumn(request, copy, options.CaptionFlags, found.Tables, found.SideLines, found.SideParagraphs,
                       found.SideObjects);
}
