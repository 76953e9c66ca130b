// What a page's redacted areas take out of its export: the page image is
// black inside them, and no word, barcode or table text that meets one is
// written, so that no output shows or holds what the user marked as redacted.
#pragma once

#include <vector>

#include "DocumentModel.h"
#include "Host/Layout.h"

namespace Engine::Export {

// The page's redacted rectangles in page-image pixels (none for a page
// whose layout keeps no marked areas).
std::vector<OxObj::CRect> RedactedRectsOf(IAnalysisPage* page);

// Leaves out of the item every word that meets a rectangle. A word without a
// place of its own is judged by its line's place, a line without one by its
// paragraph's, and text with no place at all is left out. Lines and
// paragraphs that lose all their words go. False when nothing of the item is
// left to write (an emptied paragraph, a barcode that meets a rectangle).
bool RedactItem(CDocItem& item, const std::vector<OxObj::CRect>& rects);

} // namespace Engine::Export
