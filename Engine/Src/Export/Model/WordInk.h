// The height of a recognised word's ink, measured on the page image.
//
// On a blurred scan the recogniser boxes a word as tall as its whole line
// (its letters' grey halo and the line's pitch), far taller than the ink of
// its letters; a size measured from that box sets the text half as large
// again as the page has it. The ink's height is where the rows inside the
// box darken past the middle between the box's paper and its letters' ink:
// that middle sits at the letters' own edges however wide the blur spreads
// them. Only a box much taller than its ink takes the measure, so a sharp
// scan's tight boxes keep their sizes.
#pragma once

#include <vector>

#include "DocumentModel.h"
#include "PageInk.h"
#include "PageRaster.h"

namespace Engine::Export {

class CWordInk {
public:
    // A box drawn at a letter's size, as a form's checkbox: none, empty or ticked.
    enum TBoxMark { NoBox = 0, EmptyBox = 1, TickedBox = 2 };
    // Whether the ink inside the word's box is such a box: a square of ink
    // whose four sides each run along most of its length, its inside paper
    // (empty) or crossed by a tick (ticked). The recogniser reads a checkbox
    // as letters ("rq", "C1", "[_]"); a letter's ink never has four straight
    // sides round an empty inside.
    static TBoxMark BoxMarkOf(const OxObj::CRect& word, const CPageRaster& page);
    // The height in pixels of the ink inside the word's box, or 0 when the
    // box holds no clear ink or its ink fills most of its height.
    static int HeightOf(const OxObj::CRect& word, const CPageRaster& page);
    // Sets the ink height of each word of the lines; a short word whose ink
    // is a box (BoxMarkOf) becomes the box's character, which tells no size.
    static void MeasureWords(std::vector<CDocLine>& lines, const CPageInk& page);
};

} // namespace Engine::Export
