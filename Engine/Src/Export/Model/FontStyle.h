// Bold and italic words of recognised text, found from what the page shows.
//
// Bold: a bold face draws its strokes far heavier than the regular face of
// its family at the same size. A word's stroke width is measured as twice
// its ink over the edges of its ink (a stroke of width w and length l has
// ink w * l and edges 2 * l along its sides) and taken as a share of the
// em of its paragraph's size, so that a larger heading is not bold for its
// size alone; a word whose share stands well above the middle share of the
// page's words is bold. A word in capitals, whose stems run the height of a
// capital, measures heavier than small letters of its face and is weighed so
// much lighter. A face without serifs measures heavier for its em
// than one with serifs: where the page holds running text in it, that text's
// middle share weighs its paragraphs. A table's cells weigh against the
// middle share of the table's own words where it holds enough of them: a
// column of figures or a cell of a few letters measures off the page's
// running text, but a bold heading row stands out of its table. A word of a
// bold paragraph whose share
// neither tells bold nor plainly regular takes its paragraph's bold. A page
// set all in bold shows no such difference and keeps its text plain.
//
// Italic: the strokes of an italic or oblique face lean to the right. The
// word's ink is sheared back by a few slants; where its stems stand upright
// its columns of ink are the most uneven (the stems pile up in few columns),
// and a word that is most uneven when sheared back by a clear slant leans.
// A word of upright text leans on its own only where sheared back it stands
// clearly more upright than as it stands: the diagonal strokes of an upright
// "W", "V" or "y" lift a slanted shear a little, the leaning stems of all
// letters of an italic word much more.
//
// Words too short to measure (of one or two characters) take the style of
// the words on both sides of them in their paragraph when those agree. A
// paragraph is bold (italic) when all its words are.
#pragma once

#include <vector>

#include "DocumentModel.h"
#include "PageInk.h"
#include "PageRaster.h"

namespace Engine::Export {

class CFontStyleFinder {
public:
    // Marks the words of the paragraphs bold and italic as the page's pixels
    // show them (the paragraphs' sizes give the em); the paragraphs of all
    // their words so become bold or italic paragraphs. `tableOf` gives, for
    // each paragraph, the table whose cell holds it (-1, or no entry: none).
    static void MarkWords(const std::vector<CDocParagraph*>& paragraphs, const CPageInk& page, int resolution,
                          const std::vector<int>& tableOf = {});
    // Whether the word is long enough for its weight and lean to be measured.
    static bool Measurable(const CDocWord& word);
    // A word's stroke width as a share of the em (0 when it shows no ink).
    static double StrokeShare(const CDocWord& word, const CPageInk& page, double emPixels);
    // Twice the dark pixels inside the word's box over their edges: the width
    // in pixels of its strokes (0 when it shows no ink).
    static double StrokeWidth(const OxObj::CRect& word, const CPageRaster& page);
    // The slant (horizontal shift per pixel up) by which the ink inside the
    // word's box sheared back stands most upright, among the slants looked at.
    static double Slant(const OxObj::CRect& word, const CPageRaster& page);
    // How much more upright the ink inside the word's box stands sheared back
    // by the slant than as it stands: the share by which the unevenness of its
    // columns grows (0 when it shows no ink).
    static double LeanGain(const OxObj::CRect& word, const CPageRaster& page, double slant);
    // Measures on the page what the word's lean is told from: its slant and,
    // where it leans, how clearly (so that kept measures hold all MarkWords asks).
    static void MeasureLean(const OxObj::CRect& word, const CPageInk& page);
};

} // namespace Engine::Export
