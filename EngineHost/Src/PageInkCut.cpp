#include "PageInkCut.h"

#include <algorithm>

#include "EngineHost/GreyCounts.h"
#include "OxObj/Exception.h"

namespace EngineHost {

namespace {

// The cut of the plain conversion to black and white.
constexpr int middleGrey = 128;
// Tiles are this share of an inch square: a few letters of body text, so that
// most tiles of a text column hold both ink and the paper between its lines.
constexpr int tilesPerInch = 5;
// Tiles are at least this many pixels square, so that a page of unknown or
// tiny resolution still gives each tile a histogram worth reading.
constexpr int smallestTile = 8;
// A tile's paper level is the grey below which this share (in hundredths) of
// its pixels lie: ink covers less than a tenth of a text tile.
constexpr int paperPercent = 90;
// Pixels this many levels darker than their tile's paper are ink: shading,
// grain and a page's show-through stay lighter.
constexpr int inkDepth = 60;
// Pixels no more than this many levels darker than the paper level are paper.
constexpr int paperDepth = 25;
// A tile with ink on fewer than this share (in hundredths) of its pixels
// holds none: a speck, the soft edge of a neighbour's letter.
constexpr int leastInkPercent = 1;
// Ink is light when fewer than this share (1 in lightInkShare) of its pixels
// are darker than the middle grey: a sharp letter's core is a third to a half
// of it, a blurred letter's a tenth or less.
constexpr int lightInkShare = 3;
// A tile's ink reaches its dark level when this share (in hundredths) of its
// ink pixels are no lighter: the cores of its strokes, not a speck.
constexpr int darkInkPercent = 20;
// The light cut lies this share (1 in lightCutShare) of the way from the
// ink's dark level to its paper: close to the cores of the strokes, so that
// a blurred letter stays one stroke but the grey that the blur spreads
// between letters and lines stays paper (nearer the paper, the letters of a
// line run together into blots and the lines into each other).
constexpr int lightCutShare = 6;

// The light cut of a tile's ink from its paper and dark levels.
int LightCutOfInk(int paperLevel, int darkLevel) { return darkLevel + (paperLevel - darkLevel) / lightCutShare; }

// The grey levels of row y of a grey or colour image, by the luma rule of
// CImageBuffer::Luma.
void ReadGreys(const CImageBuffer& image, int y, BYTE* greys) {
    const BYTE* source = image.Row(y);
    const int width = image.Width();
    if (image.ColorKind() == Image::CK_Gray) {
        std::copy_n(source, width, greys);
        return;
    }
    for (int x = 0; x < width; x++) {
        const BYTE* pixel = source + 3 * x;
        greys[x] = static_cast<BYTE>((9798 * pixel[2] + 19235 * pixel[1] + 3735 * pixel[0]) >> 15);
    }
}

} // namespace

CPageInkCut::CPageInkCut(const CImageBuffer& image) : page(image) {
    if (page.ColorKind() == Image::CK_BlackWhite) {
        OX_INTERNAL_ERROR();
    }
    const int resolution = std::max(page.XResolution(), page.YResolution());
    tileSize = std::max(smallestTile, resolution / tilesPerInch);
    columns = (page.Width() + tileSize - 1) / tileSize;
    rows = (page.Height() + tileSize - 1) / tileSize;
    MeasureTiles();
    const auto lightTiles = std::count(kinds.begin(), kinds.end(), TTileKind::LightInk);
    const auto darkTiles = std::count(kinds.begin(), kinds.end(), TTileKind::DarkInk);
    blurred = lightTiles > darkTiles;
}

void CPageInkCut::MeasureTiles() {
    const size_t tileCount = static_cast<size_t>(columns) * rows;
    kinds.assign(tileCount, TTileKind::Paper);
    paperLevels.assign(tileCount, 255);
    darkLevels.assign(tileCount, 255);
    fewDarkInk.assign(tileCount, true);
    const int width = page.Width();
    const bool grey = page.ColorKind() == Image::CK_Gray;
    // A colour page's row is read as greys; a grey page's is read where it lies.
    std::vector<BYTE> greys(grey ? 0 : static_cast<size_t>(width));
    // The counts of each tile of a row of tiles, filled row after row of
    // pixels (the order they lie in memory) and read when the row of tiles ends.
    std::vector<CGreyCounts> tiles(static_cast<size_t>(columns));
    std::vector<int> histogram(256);
    for (int row = 0; row < rows; row++) {
        const int top = row * tileSize;
        const int bottom = std::min(page.Height(), top + tileSize);
        for (int y = top; y < bottom; y++) {
            const BYTE* line = page.Row(y);
            if (!grey) {
                ReadGreys(page, y, greys.data());
                line = greys.data();
            }
            for (int column = 0; column < columns; column++) {
                const int left = column * tileSize;
                tiles[static_cast<size_t>(column)].Add(line + left, std::min(width, left + tileSize) - left);
            }
        }
        for (int column = 0; column < columns; column++) {
            const int left = column * tileSize;
            const int right = std::min(width, left + tileSize);
            std::fill(histogram.begin(), histogram.end(), 0);
            tiles[static_cast<size_t>(column)].MoveTo(histogram.data());
            MeasureTile(row * columns + column, histogram.data(), (right - left) * (bottom - top));
        }
    }
}

void CPageInkCut::MeasureTile(int index, const int* histogram, int pixels) {
    int paperLevel = 0;
    for (int below = 0; paperLevel < 255; paperLevel++) {
        below += histogram[paperLevel];
        if (100 * below >= paperPercent * pixels) {
            break;
        }
    }
    int ink = 0;
    int core = 0;
    int paper = 0;
    for (int level = 0; level < 256; level++) {
        ink += level < paperLevel - inkDepth ? histogram[level] : 0;
        core += level < middleGrey ? histogram[level] : 0;
        paper += level >= paperLevel - paperDepth ? histogram[level] : 0;
    }
    paperLevels[index] = paperLevel;
    int darkLevel = 0;
    for (int dark = histogram[0]; darkLevel < paperLevel - inkDepth && 100 * dark < darkInkPercent * ink;) {
        dark += histogram[++darkLevel];
    }
    darkLevels[index] = darkLevel;
    fewDarkInk[index] = lightInkShare * core < ink;
    if (100 * ink < leastInkPercent * pixels) {
        kinds[index] = TTileKind::Paper;
    } else if (2 * paper < pixels) {
        kinds[index] = TTileKind::Dense;
    } else {
        kinds[index] = fewDarkInk[index] ? TTileKind::LightInk : TTileKind::DarkInk;
    }
}

bool CPageInkCut::BordersLightInk(int column, int row) const {
    for (int near = std::max(0, row - 1); near <= std::min(rows - 1, row + 1); near++) {
        for (int beside = std::max(0, column - 1); beside <= std::min(columns - 1, column + 1); beside++) {
            if (kinds[static_cast<size_t>(near) * columns + beside] == TTileKind::LightInk) {
                return true;
            }
        }
    }
    return false;
}

// A tile of light ink is cut lighter, and so is a tile beside one that holds
// no dark ink (paper, or light ink too dense to leave half of it paper), so
// that a blurred letter across a tile's edge stays whole and a text line on
// dense tiles keeps its letters. Sharp letters and photographs keep the
// middle grey.
bool CPageInkCut::TakesLightCut(int column, int row) const {
    const size_t index = static_cast<size_t>(row) * columns + column;
    if (kinds[index] == TTileKind::LightInk) {
        return true;
    }
    const bool noDarkInk = kinds[index] == TTileKind::Paper || fewDarkInk[index];
    return noDarkInk && BordersLightInk(column, row);
}

// Near the dark level of the tile's ink, however light the blur left the
// cores of its strokes (see lightCutShare). A tile with no ink of its own
// takes the mean cut of the tiles of light ink beside it.
int CPageInkCut::LightCutOf(int column, int row) const {
    const size_t index = static_cast<size_t>(row) * columns + column;
    if (kinds[index] != TTileKind::Paper) {
        return LightCutOfInk(paperLevels[index], darkLevels[index]);
    }
    int sum = 0;
    int count = 0;
    for (int near = std::max(0, row - 1); near <= std::min(rows - 1, row + 1); near++) {
        for (int beside = std::max(0, column - 1); beside <= std::min(columns - 1, column + 1); beside++) {
            const size_t other = static_cast<size_t>(near) * columns + beside;
            if (kinds[other] == TTileKind::LightInk) {
                sum += LightCutOfInk(paperLevels[other], darkLevels[other]);
                count++;
            }
        }
    }
    return count > 0 ? sum / count : middleGrey;
}

int CPageInkCut::CutOf(int column, int row) const {
    if (!TakesLightCut(column, row)) {
        return middleGrey;
    }
    const int paperLevel = paperLevels[static_cast<size_t>(row) * columns + column];
    return std::clamp(LightCutOf(column, row), middleGrey, std::max(middleGrey, paperLevel - paperDepth));
}

CImageBuffer CPageInkCut::BlackWhite() const {
    if (!blurred) {
        return page.ConvertedTo(Image::CK_BlackWhite);
    }
    CImageBuffer result = CImageBuffer::Unset(Image::CK_BlackWhite, page.Width(), page.Height(), page.XResolution(),
                                              page.YResolution());
    // Held apart from the page: a byte written could be its width as far as
    // the compiler knows, and the row loop then could not use the vector unit.
    const int width = page.Width();
    std::vector<BYTE> greys(static_cast<size_t>(width));
    std::vector<int> cuts(static_cast<size_t>(width));
    for (int row = 0; row < rows; row++) {
        for (int column = 0; column < columns; column++) {
            const int left = column * tileSize;
            std::fill(cuts.begin() + left, cuts.begin() + std::min(width, left + tileSize), CutOf(column, row));
        }
        const int bottom = std::min(page.Height(), (row + 1) * tileSize);
        for (int y = row * tileSize; y < bottom; y++) {
            ReadGreys(page, y, greys.data());
            BYTE* target = result.Row(y);
            for (int x = 0; x < width; x++) {
                target[x] = greys[x] < cuts[x] ? 1 : 0;
            }
        }
    }
    return result;
}

} // namespace EngineHost
