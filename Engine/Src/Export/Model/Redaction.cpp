/*
 * Edits an export item in place, taking out text and barcodes that meet the given rectangles.
 * RedactItem picks the treatment by the item's kind; paragraphs and table cells share one word
 * filter, which then drops emptied lines and reports whether the paragraph still has text.
 * RedactedRectsOf supplies a page's rectangles, and callers pass them in.
 */
#include "Redaction.h"

#include <algorithm>

#include "Host/MarkedAreas.h"

namespace Engine::Export {

namespace {

bool Meets(const OxObj::CRect& place, const std::vector<OxObj::CRect>& rects) {
    return std::any_of(rects.begin(), rects.end(), [&place](const OxObj::CRect& rect) {
        // Strict comparisons: a word spanning x 10 to 20 does not meet a rectangle that starts at
        // 20.
        return place.left < rect.right && rect.left < place.right && place.top < rect.bottom && rect.top < place.bottom;
    });
}

// The first place that is known, else an empty one.
OxObj::CRect KnownPlace(const OxObj::CRect& own, const OxObj::CRect& line, const OxObj::CRect& paragraph) {
    return !own.IsEmpty() ? own : !line.IsEmpty() ? line : paragraph;
}

// False when the paragraph has no word left.
bool RedactParagraph(CDocParagraph& paragraph, const std::vector<OxObj::CRect>& rects) {
    for (CDocLine& line : paragraph.Lines) {
        std::erase_if(line.Words, [&](const CDocWord& word) {
            const OxObj::CRect place = KnownPlace(word.Rect, line.Rect, paragraph.Rect);
            return place.IsEmpty() || Meets(place, rects);
        });
    }
    std::erase_if(paragraph.Lines, [](const CDocLine& line) { return line.Words.empty(); });
    return !paragraph.Lines.empty();
}

void RedactParagraphs(std::vector<CDocParagraph>& paragraphs, const std::vector<OxObj::CRect>& rects) {
    std::erase_if(paragraphs, [&rects](CDocParagraph& paragraph) { return !RedactParagraph(paragraph, rects); });
}

} // namespace

std::vector<OxObj::CRect> RedactedRectsOf(IAnalysisPage* page) {
    return page != nullptr ? MarkedRectsOf(page->GetLayout(), MAK_Redacted) : std::vector<OxObj::CRect>();
}

bool RedactItem(CDocItem& item, const std::vector<OxObj::CRect>& rects) {
    // Without this return, words that have no place would be dropped even where nothing is
    // redacted.
    if (rects.empty()) {
        return true;
    }
    if (auto* paragraph = std::get_if<CDocParagraph>(&item)) {
        return RedactParagraph(*paragraph, rects);
    }
    if (auto* table = std::get_if<CDocTable>(&item)) {
        for (CDocCell& cell : table->Cells) {
            for (CDocParagraph& paragraph : cell.Paragraphs) {
                // Must run before the filter, which knows nothing of the cell: where neither line
                // nor paragraph has a place, one rectangle touching the cell removes all its
                // unplaced words.
                for (CDocLine& line : paragraph.Lines) {
                    // A cell's text without places of its own is judged by the cell.
                    line.Rect = KnownPlace(line.Rect, paragraph.Rect, cell.Rect);
                }
            }
            RedactParagraphs(cell.Paragraphs, rects);
        }
        // True even when every cell lost its text: the cells themselves stay.
        return true;
    }
    if (auto* barcode = std::get_if<CDocBarcode>(&item)) {
        // A barcode without a place cannot be checked against the rectangles, so it is left out.
        return !barcode->Rect.IsEmpty() && !Meets(barcode->Rect, rects);
    }
    return true; // a picture: its pixels come from the blackened page image
}

} // namespace Engine::Export
