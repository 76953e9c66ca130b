#pragma once

// The table stage of the text column extractor: the table finder runs over the
// column's object area on a copy of the column's paragraphs, so that a paragraph
// right above or below a table may become its caption. The paragraphs that a found
// object (a table, or any other object the column holds beside its text) covers
// are then taken out of the column's text; the lines of such a paragraph that lie
// clear of every object are kept as one-line paragraphs.

#include "Src/Images/ImagesAndObjectsStore.h"
#include "Src/Lines/LineExtractor.h"
#include "Src/Paragraphs/ParagraphMaker.h"
#include "Table/Finder/TableObjectExtractor.h"

// What the table stage found: the tables, and the lines, paragraphs and image
// objects the finder made beside them. Everything is owned until handed on.
struct CColumnTables {
    CColumnTables() = default;
    CColumnTables(const CColumnTables&) = delete;
    CColumnTables& operator=(const CColumnTables&) = delete;
    ~CColumnTables();

    CTableObjectArray Tables;
    CLineArray SideLines;
    CParagraphList SideParagraphs;
    CImageObjectList SideObjects;
};

struct CColumnTableOptions {
    // Clear: only ruling lines propose tables.
    bool TextHypotheses = true;
    // Handed to the table analysis and its quality measures.
    bool AnalyzerMode = false;
    // The column's analysis flags, handed to the caption finder.
    CTableCaptionFlags CaptionFlags;
};

// The tables of the object area, with their captions among the paragraphs (sorted
// by top and left). The results are appended to the empty record.
void FindColumnTables(const Rgn::CRegion& objectArea, CImagesAndObjectsStore& store, const CParagraphList& paragraphs,
                      const CColumnTableOptions& options, CColumnTables& found);

// Whether the paragraph runs beside the object: their rectangles overlap vertically
// by more than an eighth of the paragraph's line step at both ends.
bool IsParagraphBlockedBy(const CParagraphDocumentModelObject& paragraph, const CRectangularArea& object);

// The paragraphs of the column's text, in order, leaving out those that an object
// blocks: a blocked paragraph without a drop cap is cut into one-line paragraphs
// (finished with relaxed) and those of them that no object blocks are kept, after
// the others; they are appended to made, which owns them. A blocked paragraph with a
// drop cap is left out whole.
void CollectUnblockedParagraphs(const CParagraphList& paragraphs, const OxObj::CArray<CRectangularArea>& objects,
                                bool relaxed, OxObj::CArray<CDocumentModelObject*>& kept, CParagraphList& made);
