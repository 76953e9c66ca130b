// The place of a page's content for the writers: the page's text area (its
// margins), the frame of every column of a section, and each paragraph's
// alignment, indents and the white above it, all taken from where the
// content stands on the page.
#pragma once

#include <vector>

#include "DocumentModel.h"

namespace Engine::Export {

class CPageLayout {
public:
    // Sets the page's Body, turns every column's rectangle into its frame
    // (a section of one column spans the text area; the outer columns of a
    // section reach its edges, the gaps between columns stay) and places the
    // paragraphs in their columns and table cells.
    static void Place(CDocPage& page);

    // The rectangle of an item on the page.
    static OxObj::CRect RectOf(const CDocItem& item);

    // The width of each of the section's columns and the gap after it (none after the last), in
    // pixels, as the documents set them: every column at least a pixel wide and no gap below
    // nothing, a column that reaches over the next taking its room from the next.
    struct CColumnSpan {
        int Width = 0;
        int Gap = 0;
    };
    static std::vector<CColumnSpan> ColumnSpans(const CDocSection& section);
};

} // namespace Engine::Export
