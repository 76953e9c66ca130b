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

// How many words of a text are words of letters (three or more) and how many
// of them a dictionary knows; Asked is false when there was no dictionary.
struct CSpelling {
    int Words = 0;
    int Known = 0;
    bool Asked = false;
};

// The spelling of the page's own words, each asked of the dictionary (1 known,
// 0 not, -1 no dictionary).
CSpelling SpellOwnWords(const std::vector<const CXTextObject*>& words,
                        const std::function<int(const OxObj::CUnicodeString&)>& dictionary);
// The spelling of a recognised text: its letter words and those the
// recogniser marked dictionary words.
CSpelling SpellRecognisedText(IRecognizerText& text);
// A font that maps its glyphs to wrong letters gives words no dictionary
// knows: own words are doubtful when at least four are letter words and fewer
// than a fifth of them are known.
bool IsDoubtfulSpelling(const CSpelling& own);
// The recognised text replaces doubtful own words when the recogniser finds
// many dictionary words there: at least three, half its letter words, and
// more than twice as many as the own words had.
bool RecognitionOutspells(const CSpelling& recognised, const CSpelling& own);

// Fills the text with the words as lines top to bottom, words left to right;
// toBlock maps a page rectangle into the block's coordinates. The text is
// marked recognised.
void FillTextFromWords(const std::vector<const CXTextObject*>& words, const OxObj::CRect& blockRect,
                       const std::function<OxObj::CRect(const OxObj::CRect&)>& toBlock, IRecognizerText& text);
