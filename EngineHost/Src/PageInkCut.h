// The black-and-white form of a grey or colour page, which the layout analysis
// reads. Most pages are cut at the middle grey. A blurred scan at a low
// resolution draws its letters in greys that never reach the middle grey
// (blurred 10-point letters at 150 dpi go no darker than about 100 to 170): cut
// there they fall apart into specks, no text line is found and the page reads
// as one picture. Such a page is told by its tiles: where ink lies on paper,
// its darkest pixels stay lighter than the middle grey in most tiles of the
// page. On such a page the tiles of that light ink, and the tiles beside them
// that hold no dark ink, are cut a little lighter than the darker part of
// their ink (never darker than the middle grey); the rest (sharp letters,
// photographs, dark fields) keeps the middle grey. Every other page is cut at
// the middle grey alone.
#pragma once

#include <vector>

#include "ImageBuffer.h"

namespace EngineHost {

class CPageInkCut {
public:
    // Measures the tiles of a grey or colour page (internal error "PageInkCut"
    // for a black-and-white one).
    explicit CPageInkCut(const CImageBuffer& page);

    // Whether most tiles that hold ink on paper hold it lighter than the
    // middle grey: the page's letters are blurred.
    bool IsBlurred() const { return blurred; }
    // The page's black-and-white form (1 ink, 0 paper), cut as the class
    // comment says.
    CImageBuffer BlackWhite() const;

private:
    // What a tile holds.
    enum class TTileKind { Paper, LightInk, DarkInk, Dense };

    const CImageBuffer& page;
    int tileSize = 0;
    int columns = 0;
    int rows = 0;
    std::vector<TTileKind> kinds;
    // Each tile's paper level: most of its pixels are no lighter.
    std::vector<int> paperLevels;
    // The level of the darker part of each tile's ink (see darkInkPercent).
    std::vector<int> darkLevels;
    // Whether few of a tile's ink pixels are darker than the middle grey.
    std::vector<bool> fewDarkInk;
    bool blurred = false;

    // Fills the tiles' kinds and paper levels from their grey histograms.
    void MeasureTiles();
    // The tile's kind and levels from its histogram of 256 grey levels.
    void MeasureTile(int index, const int* histogram, int pixels);
    // Whether the tile is cut lighter than the middle grey on a blurred page.
    bool TakesLightCut(int column, int row) const;
    // Whether a tile next to (column, row), or the tile itself, holds light ink.
    bool BordersLightInk(int column, int row) const;
    // The light cut of a tile (see the source).
    int LightCutOf(int column, int row) const;
    // The grey level below which a pixel of the tile is ink.
    int CutOf(int column, int row) const;
};

} // namespace EngineHost
