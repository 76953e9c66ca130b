// The pass that reads a born-digital page's own words: poppler's text
// device, held to the page's limits like the passes that draw the page.
#pragma once

// The word list of poppler's text device, as the library is built with it
// (it adds members to the device's classes).
#ifndef TEXTOUT_WORD_LIST
#define TEXTOUT_WORD_LIST 1
#endif

#include <string>
#include <vector>

#include <poppler/TextOutputDev.h>
#include <poppler/cpp/poppler-rectangle.h>

#include "PageRenderDevice.h"

namespace Engine {

// A word of the page in points of the page as it shows (its crop box, its
// own rotation): its characters, one box each, its font's name and size.
struct CPageWord {
    std::u32string text;
    std::vector<poppler::rectf> charBoxes; // one for each character of text
    poppler::rectf box;
    std::string fontName;
    double fontSize = 0;
    // Not drawn (text render mode 3 or 7): a text layer laid over the
    // page's ink, as an earlier recognition leaves it. Told for the page as
    // a whole: set on every word when nine in ten of its characters are so.
    bool invisible = false;
    // The quarter turns its line runs at on the page as it shows: 0 left to
    // right, 1 top to bottom (turned a quarter clockwise), 2 upside down, 3
    // bottom to top.
    int rotation = 0;
};

// The text device over one page after its render: the painting operations
// it is handed (glyphs, strokes, fills) count against the page's operation
// limit, the time limit runs on from the render (the page's deadline), and
// once a limit is passed every form still reached is skipped, so the
// interpreter leaves each level of nesting at once.
class CPageWordsDevice : public TextOutputDev, public CPagePass {
public:
    CPageWordsDevice();
    // Starts the page's words pass with the page's limits and deadline, as
    // the pass before it had them.
    void BeginPage(const CPagePass& render);
    // The words of the page gone over, in reading order (empty when the
    // pass stopped at a limit: see Failure()).
    std::vector<CPageWord> TakeWords();

    bool useDrawForm() override { return !AdmitForm(); }
    void drawForm(Ref) override {}
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                  CharCode code, int nBytes, const Unicode* u, int uLen) override;
    void stroke(GfxState* state) override;
    void fill(GfxState* state) override;
    void eoFill(GfxState* state) override;

private:
    int characters = 0;
    int invisibleCharacters = 0;
};

} // namespace Engine
