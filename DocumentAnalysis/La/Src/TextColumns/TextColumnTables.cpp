/*
 * Runs the table finder over a column and then sorts out which paragraphs stay in its text.
 * FindColumnTables packs the stage's options into a finder request and lets the finder fill the
 * record; CollectUnblockedParagraphs later tests paragraphs against object rectangles through
 * IsParagraphBlockedBy.
 */
#include "Src/TextColumns/TextColumnTables.h"

#include "Table/Finder/TableFinder.h"

CColumnTables::~CColumnTables() {
    // A table that has been handed on must have left the array by now, or it is deleted here.
    for (CTableDocumentModelObject* table : Tables) {
        delete table;
    }
}

void FindColumnTables(const Rgn::CRegion& objectArea, CImagesAndObjectsStore& store, const CParagraphList& paragraphs,
                      const CColumnTableOptions& options, CColumnTables& found) {
    if (objectArea.IsEmpty()) {
        return;
    }
    // Only the array is copied; its pointers lead to the same paragraphs.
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

bool IsParagraphBlockedBy(const CParagraphDocumentModelObject& paragraph, const CRectangularArea& object) {
    // With a line step of 40 the margin is 5: for an object starting at 100, a paragraph ending at
    // 105 is free and one ending at 106 is blocked.
    const int d = paragraph.LineStep();
    return object.top + d / 8 < paragraph.bottom && paragraph.top < object.bottom - d / 8;
}

namespace {

bool IsBlocked(const CParagraphDocumentModelObject& paragraph, const OxObj::CArray<CRectangularArea>& objects) {
    for (const CRectangularArea& object : objects) {
        if (IsParagraphBlockedBy(paragraph, object)) {
            return true;
        }
    }
    return false;
}

} // namespace

void CollectUnblockedParagraphs(const CParagraphList& paragraphs, const OxObj::CArray<CRectangularArea>& objects,
                                bool relaxed, OxObj::CArray<CDocumentModelObject*>& kept, CParagraphList& made) {
    OxObj::CArray<CDocumentModelObject*> rescued;
    for (CParagraphDocumentModelObject* paragraph : paragraphs) {
        if (!IsBlocked(*paragraph, objects)) {
            kept.Add(paragraph);
            continue;
        }
        if (paragraph->DropCap() != nullptr) {
            continue;
        }
        for (CLineDocumentModelObject* line : paragraph->Lines()) {
            CParagraphDocumentModelObject* single = CParagraphDocumentModelObject::Create(0, 0);
            single->AddLine(line);
            single->Finish(relaxed);
            // The line is tested with its own box and line step.
            if (IsBlocked(*single, objects)) {
                delete single;
                continue;
            }
            made.Add(single);
            rescued.Add(single);
        }
    }
    rescued.MoveTo(kept);
}
