#pragma once

// The recognised text of a block made from the page's own words, for a block
// of a born-digital page that lies where its reliable words explain the page:
// its words are its text, and the recogniser is not asked.

#include <functional>
#include <vector>

#include "Core/Objects/XTextObject.h"
#include "Core/Regions/RegionN.h"
#include "Host/Text.h"

struct CSuppliedWordsText {
    // The reliable words of the page (page coordinates).
    const std::vector<CXTextObject>* Words = nullptr;
    // The rectangles of its words that are not to be trusted (page coordinates).
    const std::vector<OxObj::CRect>* Untrusted = nullptr;
    // The part of the page read from the image (page coordinates).
    Rgn::CRegion ReadArea;

    bool IsEmpty() const { return Words == nullptr || Words->empty(); }
    // The words whose centre lies in the block rectangle (page coordinates),
    // when the block lies outside the area read from the image (at most a
    // tenth of it inside), holds no untrusted word and all of them read left
    // to right; none otherwise.
    std::vector<const CXTextObject*> WordsOfBlock(const OxObj::CRect& pageRect) const;
};

// Fills the text with the words as lines top to bottom, words left to right;
// toBlock maps a page rectangle into the block's coordinates. The text is
// marked recognised.
void FillTextFromWords(const std::vector<const CXTextObject*>& words, const OxObj::CRect& blockRect,
                       const std::function<OxObj::CRect(const OxObj::CRect&)>& toBlock, IRecognizerText& text);
