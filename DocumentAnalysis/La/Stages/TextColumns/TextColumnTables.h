#pragma once

// The table stage of the text column extractor: the table finder runs over the
// column's object area on a copy of the column's paragraphs, so that a paragraph
// right above or below a table may become its caption. Which paragraphs a found
// table takes out of the column's text the extractor settles, as for its other
// found objects.

#include "Page/Images/ImagesAndObjectsStore.h"
#include "Stages/Lines/LineExtractor.h"
#include "Stages/Paragraphs/ParagraphMaker.h"
#include "Stages/TableFinder/TableObjectExtractor.h"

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
