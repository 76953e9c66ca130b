#include "Frame/Analysis/LightPictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "Page/Images/ImageLightness.h"

namespace {

// The page is read in cells of 1/25 inch: a text line's letters ink every cell
// they cross, a drawing's strokes lie a few cells apart.
const int cellsPerInch = 25;
// The paper's lightness is this percentile of the page's pixels: a page is
// mostly paper, its ink and pictures cover less than a quarter of it.
const int paperPercentile = 75;
// A pixel darker than the paper by this much is no paper: more than the grain
// of a scanned white page, less than the step from paper to a light panel.
const int paperGrain = 12;
// Darker than this is ink, black on the page's black-and-white image after
// a scan's blur; a pencil stroke and a light panel stay lighter.
const int inkLightness = 160;
// ... but a pixel of a clear colour that the black-and-white image leaves
// white (lighter than its cut at mid grey) is no ink's blurred edge, which is
// grey: it is a light picture's colour, as a logo's green or orange panel.
const int binaryCut = 128;
const int colouredStep = 60;
// A cell filled more than half with grey about that cut or lighter, up to
// ink's limit, with next to none of it darker than the cut by more than a
// paper's grain (fewer than an inked cell's share), is a flat mid-grey panel,
// as a chart's grey bars: no letter's edge, which is a fringe round black,
// fills a cell so. The black-and-white image leaves it white, or white with
// the specks of its grain, so it is light here too.
const int midPanelShare = 50;
// Such panels make a picture (a chart's grey bars, a grey shape) when they
// are most of its panels and fewer than one cell in this many of its bounds is
// inked within them (panels of the group on each side of it, in its row and
// in its column): a tint behind text holds its letters' ink in every line,
// while a chart's axes and labels stand round its bars or its area.
const int inkedPanelShare = 20;
// A group of panels whose cells fill less than this share (in 1/100) of its
// bounds is a shape drawn in flat tones, not a box.
const int shapeFillShare = 92;
// Such a shape or panel is solid: this share (in 1/100) of its cells lies
// within it, panels all round. A heading's coloured letters are strokes a
// cell or two wide.
const int solidShare = 50;
// A cell is inked when this share (in 1/100) of its pixels is ink: a letter's
// stem crossing it, not a drawing's darkest stroke point.
const int inkedShare = 2;
// A cell is light when this share (in 1/100) of its pixels lies between ink
// and paper: a pencil stroke crossing it or a panel filling it, not the grain
// of paper.
const int lightShare = 12;
// Light cells this many cells apart (each way) are parts of one picture: a
// sketch's strokes leave paper between them.
const int groupReach = 4;
// ... and mid-grey panels this many: a chart's bars stand apart by up to a
// third of an inch.
const int panelReach = 8;
// A light cell is a stroke on paper when this share (in 1/100) of its pixels
// is paper; a panel's cells are filled.
const int strokePaperShare = 40;
// ... and this share (in 1/100) of its pixels lies well below the paper, by
// twice the paper's grain: a drawn stroke does, while a paper's shade or
// stain fades from the paper's lightness so slowly that it hovers just under it.
const int strokeDeepShare = 5;
// A drawing's light cells are strokes on paper in this share (in 1/100) at least.
const int drawingStrokeShare = 50;
// A flat picture's panel cells differ by this much lightness between their
// lighter and darker tenth: a tinted box around text is one tone, its cells
// within a few levels of each other.
const int panelToneSpread = 12;
// The lighter and darker tenth of the panel cells' tones.
const int toneTail = 10;
// A flat picture's panels are flat: this share (in 1/100) of its panel cells
// lies within a few levels (toneBand) of its lighter or its darker tone. A
// shade across the paper passes through every tone between.
const int flatPanelShare = 60;
const int toneBand = 4;
// A photograph's tones: a cell filled with greys between the paper and the
// black-and-white image's cut (next to none of its pixels darker than the cut,
// fewer than a stroke's share of paper), as a pale or faded photograph's mid
// tones are, is a tone of the picture, not ink, whatever share of it is darker
// than ink's limit: no letter fills a cell so without black at its core, and a
// letter's fringe lies beside its inked core.
// A photograph's tones change from cell to cell: this share (in 1/100) of its
// panel cells differs by photoToneStep levels or more from a panel beside it
// (right or below), where a tint is one tone and a scanner's shade fades by
// a level or less a cell; and its tones spread as a flat picture's panels do.
const int photoTextureShare = 25;
const int photoToneStep = 8;
// A coloured picture's panels are coloured: this share (in 1/100) of its panel
// cells is mostly (more than half) light pixels of a clear colour. A logo's
// panels carry a drawing and its letters, and are not flat; a tinted box
// around text is coloured too, but one tone.
const int colouredPanelShare = 60;
// A dark photograph's cells are filled with tones darker than the cut: more
// than half of their pixels darker than it by a paper's grain, fewer than this
// share (in 1/100) paper. A letter or a black rule leaves paper beside its
// stroke in nearly every cell it crosses.
const int darkPaperShare = 10;
// Dark cells this many cells apart (each way) are parts of one photograph: a
// brick wall's light joints are a cell wide.
const int darkReach = 2;
// A dark photograph fills this share (in 1/100) of its bounds with its dark
// cells ...
const int darkFillShare = 60;
// ... and fewer than one cell in this many of its bounds holds paper.
const int darkPaperedShare = 10;
// A dark photograph's tones change from cell to cell in this share (in 1/100)
// of its cells at least: less than a pale one's, for a night sky or a dusk is
// smooth between its lights, but a black field is one tone and a dark band
// fading to grey changes by a level or two a cell.
const int darkTextureShare = 12;
// ... or, in a large one, its detail (the edges of its shapes, its lights)
// crosses it: that many textured cells for each cell of its width and height.
// Its edges are lines, so on a large photograph of a broad dark ground (a
// lit shape on black, a night harbour) they are a small share of its cells,
// while a black field and a fade have next to none at all.
const int darkDetailPerSide = 2;
// A letter's core is this dark: printed text, black or grey, blurred or not,
// leaves some of it in every cell its strokes cross.
const int blackLightness = 80;
// A photograph taken in low light is flat: its greys about the cut change by
// a few levels from cell to cell (this many at least, a fade across the page
// by a level or two), in this share (in 1/100) of its cells at least.
const int flatToneStep = 4;
const int flatTextureShare = 15;
// Mid tones that run to within this many cells of the page's edge, along
// this share (in 1/100) of that edge at least, are the scan's shadow or the
// binding's band fading from the edge, not a photograph: a photograph that
// bleeds off the page meets the edge along its own side only.
const int edgeReach = 3;
const int edgeRunShare = 50;

// A lamp or a camera lights a page unevenly: its paper fades from one side or
// corner to the other, by up to a fifth of its lightness and more. The paper's
// lightness is measured in squares of this many cells (an inch) ...
const int fadeSquareCells = 25;
// ... on at least this many squares each way: a smaller rectangle is read at
// one paper.
const int fadeSquaresEachWay = 3;
// The paper of the squares lies on a plane across the page, within a paper's
// grain (paperGrain) of it, in this share (in 1/100) of the squares at least:
// the rest hold pictures, tints, shadows at the edge.
const int fadeFitShare = 67;
// The squares fitted again after those off the plane are set aside.
const int fadeFits = 4;
// A gain is in 1/fadeGainUnit.
const int fadeGainUnit = 256;

int Percentile(std::vector<int>& values, int percent) {
    const size_t at = std::min(values.size() - 1, values.size() * static_cast<size_t>(percent) / 100);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// The paper's lightness a + b x + c y at a place x, y (in cells) of a page.
struct CPaperPlane {
    double a = 0;
    double b = 0;
    double c = 0;
    double At(double x, double y) const { return a + b * x + c * y; }
};

// The least-squares plane through the papers of the squares that keep[] marks,
// at their centres (in cells); none when they do not span a plane.
std::optional<CPaperPlane> FitPlane(const std::vector<int>& papers, const std::vector<bool>& keep, int across,
                                    int side) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, sz = 0, sxz = 0, syz = 0;
    for (size_t i = 0; i < papers.size(); i++) {
        if (!keep[i]) {
            continue;
        }
        const double x = (static_cast<double>(i % static_cast<size_t>(across)) + 0.5) * side;
        const double y = (static_cast<double>(i / static_cast<size_t>(across)) + 0.5) * side;
        const double z = papers[i];
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        sz += z;
        sxz += x * z;
        syz += y * z;
    }
    // The normal equations, solved by Cramer's rule.
    const double det = n * (sxx * syy - sxy * sxy) - sx * (sx * syy - sxy * sy) + sy * (sx * sxy - sxx * sy);
    if (n < 3 || std::abs(det) < 1e-9) {
        return std::nullopt;
    }
    CPaperPlane plane;
    plane.a = (sz * (sxx * syy - sxy * sxy) - sx * (sxz * syy - sxy * syz) + sy * (sxz * sxy - sxx * syz)) / det;
    plane.b = (n * (sxz * syy - syz * sxy) - sz * (sx * syy - sxy * sy) + sy * (sx * syz - sxz * sy)) / det;
    plane.c = (n * (sxx * syz - sxy * sxz) - sx * (sx * syz - sxz * sy) + sz * (sx * sxy - sxx * sy)) / det;
    return plane;
}

// The gain (in 1/fadeGainUnit) that lifts each cell of a grid of columns x rows
// cells to the lightest paper of the page, where the paper fades across it by
// more than its grain: samples holds one pixel of each cell, row by row. Empty
// where the paper is even, or where too little of the page is paper to say.
std::vector<int> PaperFadeGains(const std::vector<unsigned char>& samples, int columns, int rows) {
    const int across = columns / fadeSquareCells;
    const int down = rows / fadeSquareCells;
    if (across < fadeSquaresEachWay || down < fadeSquaresEachWay) {
        return {};
    }
    std::vector<int> papers;
    std::vector<int> values;
    for (int sy = 0; sy < down; sy++) {
        for (int sx = 0; sx < across; sx++) {
            values.clear();
            for (int y = sy * fadeSquareCells; y < (sy + 1) * fadeSquareCells; y++) {
                const unsigned char* row = &samples[static_cast<size_t>(y) * columns];
                values.insert(values.end(), row + sx * fadeSquareCells, row + (sx + 1) * fadeSquareCells);
            }
            papers.push_back(Percentile(values, paperPercentile));
        }
    }
    // The plane through all the squares, then again through those on it.
    std::vector<bool> keep(papers.size(), true);
    std::optional<CPaperPlane> plane;
    for (int fit = 0; fit < fadeFits; fit++) {
        plane = FitPlane(papers, keep, across, fadeSquareCells);
        if (!plane) {
            return {};
        }
        for (size_t i = 0; i < papers.size(); i++) {
            const double x = (static_cast<double>(i % static_cast<size_t>(across)) + 0.5) * fadeSquareCells;
            const double y = (static_cast<double>(i / static_cast<size_t>(across)) + 0.5) * fadeSquareCells;
            keep[i] = std::abs(papers[i] - plane->At(x, y)) <= paperGrain;
        }
    }
    const auto kept = std::count(keep.begin(), keep.end(), true);
    if (100 * kept < fadeFitShare * static_cast<std::ptrdiff_t>(papers.size())) {
        return {};
    }
    const double corners[] = {plane->At(0, 0), plane->At(columns, 0), plane->At(0, rows), plane->At(columns, rows)};
    const double lightest = std::min(255.0, *std::max_element(std::begin(corners), std::end(corners)));
    const double darkest = *std::min_element(std::begin(corners), std::end(corners));
    if (lightest - darkest <= paperGrain || darkest <= inkLightness) {
        return {};
    }
    std::vector<int> gains(static_cast<size_t>(columns) * rows);
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < columns; x++) {
            const double paper = std::clamp(plane->At(x + 0.5, y + 0.5), darkest, lightest);
            gains[static_cast<size_t>(y) * columns + x] =
                    static_cast<int>(std::lround(fadeGainUnit * lightest / paper));
        }
    }
    return gains;
}

// The pixels of a band of cells (cell rows of width pixels, of which the first
// columns x cell are cells) lifted by the gains of the band's cells.
void Lift(std::vector<unsigned char>& band, int width, int cell, int columns, const int* gains) {
    for (size_t y = 0; y < band.size() / static_cast<size_t>(width); y++) {
        unsigned char* row = &band[y * static_cast<size_t>(width)];
        for (int column = 0; column < columns; column++) {
            const int gain = gains[column];
            for (int x = column * cell; x < (column + 1) * cell; x++) {
                row[x] = static_cast<unsigned char>(std::min(255, row[x] * gain / fadeGainUnit));
            }
        }
    }
}

// Whether tones spread as a picture's do: the lighter tail stands far from the darker.
bool SpreadsAsPicture(std::vector<int>& tones) {
    return Percentile(tones, 100 - toneTail) - Percentile(tones, toneTail) >= panelToneSpread;
}

// Adds to each of counts' n places 1 where row's pixel there is darker than the cut.
void AddBelow(const unsigned char* row, unsigned char* counts, int n, unsigned char cut) {
    for (int x = 0; x < n; x++) {
        counts[x] += row[x] < cut ? 1 : 0;
    }
}

void AddValues(const unsigned char* row, std::uint16_t* sums, int n) {
    for (int x = 0; x < n; x++) {
        sums[x] += row[x];
    }
}

template <typename T>
int SumOf(const T* values, int n) {
    int sum = 0;
    for (int x = 0; x < n; x++) {
        sum += values[x];
    }
    return sum;
}

} // namespace

CLightPictures::CLightPictures(Image::IImage* image, int imageWidth, int resolution) {
    if (image == nullptr || image->GetInfo()->GetBitsPerPixel() < 8 || imageWidth <= 0 || resolution <= 0) {
        return;
    }
    tones = image;
    width = image->GetInfo()->GetWidth();
    height = image->GetInfo()->GetHeight();
    scale = std::max(1, width * 1024 / imageWidth);
    const int toneResolution = resolution * scale / 1024;
    cell = std::max(2, toneResolution / cellsPerInch);
    smallestSide = toneResolution / 2;
}

CLightPictures::CGrid CLightPictures::Measure(const OxObj::CRect& rect) const {
    CGrid grid;
    grid.columns = rect.Width() / cell;
    grid.rows = rect.Height() / cell;
    grid.cellArea = cell * cell;
    if (grid.columns <= 0 || grid.rows <= 0) {
        return grid;
    }
    // The paper from a sample of the rows, then the cells a band of rows at a
    // time: a grey page at a high resolution is never read whole.
    // Where the paper fades across the page (a lamp's or a camera's uneven
    // light), the cells are lifted to its lightest paper first, else the
    // fade's darker side reads as a light picture over all the page: the fade
    // is read from one pixel of each cell.
    std::vector<int> sample;
    std::vector<unsigned char> cellSamples(static_cast<size_t>(grid.columns) * grid.rows);
    for (int y = rect.top; y < rect.bottom; y += cell) {
        const std::vector<unsigned char> row = ReadLightness(*tones, OxObj::CRect(rect.left, y, rect.right, y + 1));
        for (size_t x = 0; x < row.size(); x += static_cast<size_t>(cell)) {
            sample.push_back(row[x]);
        }
        const int cellRow = (y - rect.top) / cell;
        for (int column = 0; column < grid.columns && cellRow < grid.rows; column++) {
            cellSamples[static_cast<size_t>(cellRow) * grid.columns + column] = row[static_cast<size_t>(column) * cell];
        }
    }
    const std::vector<int> gains = PaperFadeGains(cellSamples, grid.columns, grid.rows);
    if (!gains.empty()) {
        sample.assign(cellSamples.begin(), cellSamples.end());
        for (size_t i = 0; i < gains.size(); i++) {
            sample[i] = std::min(255, sample[i] * gains[i] / fadeGainUnit);
        }
    }
    const int paper = Percentile(sample, paperPercentile);
    // What a pixel adds to its cell's counts depends on its lightness and on
    // whether its colour is clear, nothing else: the counts of each of the 512
    // cases are set once, packed one count a 12-bit lane, and a cell's row adds
    // them up without a branch. A lane holds at most a row of a cell.
    constexpr int inkLane = 0, paperLane = 12, lightLane = 24, deepLane = 36, darkLane = 48;
    std::array<std::uint64_t, 512> counts{};
    std::array<std::uint8_t, 512> colouredCounts{};
    for (int clear = 0; clear < 2; clear++) {
        for (int value = 0; value < 256; value++) {
            const bool ink = value < inkLightness && (value < binaryCut || clear == 0);
            const bool light = !ink && value < paper - paperGrain;
            std::uint64_t packed = std::uint64_t(ink ? 1 : 0) << inkLane;
            packed |= std::uint64_t(value >= paper - paperGrain ? 1 : 0) << paperLane;
            packed |= std::uint64_t(light ? 1 : 0) << lightLane;
            packed |= std::uint64_t(!ink && value < paper - 2 * paperGrain ? 1 : 0) << deepLane;
            packed |= std::uint64_t(value < binaryCut - paperGrain ? 1 : 0) << darkLane;
            counts[size_t(clear) * 256 + value] = packed;
            colouredCounts[size_t(clear) * 256 + value] = light && clear != 0 ? 1 : 0;
        }
    }
    const auto lane = [](std::uint64_t packed, int shift) { return static_cast<int>((packed >> shift) & 0xFFF); };
    // An image read without colour (a grey one) has none of a clear colour: its
    // colourfulness is not read.
    const bool grey = dynamic_cast<Image::IRGBImageReader*>(tones->GetReader().Get()) == nullptr;
    grid.cells.resize(static_cast<size_t>(grid.columns) * grid.rows);
    // A grey pixel's counts are those of the cuts it lies below: a cell's
    // counts are read from how many of its pixels lie below each cut, counted
    // a whole row at a time into each pixel column of a band (one byte a
    // column holds a band of up to 255 rows).
    const bool byCuts = grey && cell <= 255;
    const auto cutAt = [](int value) { return static_cast<unsigned char>(std::clamp(value, 0, 255)); };
    // Ink, paper, the light and the deep (lighter than ink), dark and black.
    enum { InkCut, PaperCut, LightCut, DeepCut, DarkCut, BlackCut, CutCount };
    const std::array<unsigned char, CutCount> cuts = {cutAt(inkLightness),
                                                      cutAt(paper - paperGrain),
                                                      cutAt(std::max(paper - paperGrain, inkLightness)),
                                                      cutAt(std::max(paper - 2 * paperGrain, inkLightness)),
                                                      cutAt(binaryCut - paperGrain),
                                                      cutAt(blackLightness)};
    // Cuts that fall together (the light and the paper's on white paper) are counted once.
    std::array<int, CutCount> slotOf{};
    std::vector<unsigned char> distinct;
    for (int c = 0; c < CutCount; c++) {
        const auto at = std::find(distinct.begin(), distinct.end(), cuts[c]);
        slotOf[c] = static_cast<int>(at - distinct.begin());
        if (at == distinct.end()) {
            distinct.push_back(cuts[c]);
        }
    }
    const int used = grid.columns * cell;
    std::vector<unsigned char> below(byCuts ? distinct.size() * used : 0);
    std::vector<std::uint16_t> sums(byCuts ? used : 0);
    for (int band = 0; band < grid.rows; band++) {
        const int top = rect.top + band * cell;
        const OxObj::CRect bandRect(rect.left, top, rect.right, top + cell);
        std::vector<unsigned char> lightness = ReadLightness(*tones, bandRect);
        if (!gains.empty()) {
            Lift(lightness, rect.Width(), cell, grid.columns, &gains[static_cast<size_t>(band) * grid.columns]);
        }
        CCell* cells = &grid.cells[static_cast<size_t>(band) * grid.columns];
        if (byCuts) {
            std::fill(below.begin(), below.end(), 0);
            std::fill(sums.begin(), sums.end(), 0);
            for (int y = 0; y < cell; y++) {
                const unsigned char* row = &lightness[static_cast<size_t>(y) * rect.Width()];
                for (size_t slot = 0; slot < distinct.size(); slot++) {
                    AddBelow(row, &below[slot * used], used, distinct[slot]);
                }
                AddValues(row, sums.data(), used);
            }
            const auto count = [&](int c, int column) {
                return SumOf(&below[static_cast<size_t>(slotOf[c]) * used + static_cast<size_t>(column) * cell], cell);
            };
            for (int column = 0; column < grid.columns; column++) {
                CCell& at = cells[column];
                const int ink = count(InkCut, column);
                at.ink = ink;
                at.paper = grid.cellArea - count(PaperCut, column);
                at.light = count(LightCut, column) - ink;
                at.deep = count(DeepCut, column) - ink;
                at.dark = count(DarkCut, column);
                at.black = count(BlackCut, column);
                at.sum = SumOf(&sums[static_cast<size_t>(column) * cell], cell);
            }
            continue;
        }
        const std::vector<unsigned char> colourfulness =
                grey ? std::vector<unsigned char>() : ReadColourfulness(*tones, bandRect);
        // Cell by cell along each row: every pixel of a colour page (and of a grey
        // one whose cells pass 255 rows) passes here.
        for (int y = 0; y < cell; y++) {
            const unsigned char* row = &lightness[static_cast<size_t>(y) * rect.Width()];
            const unsigned char* colours = grey ? nullptr : &colourfulness[static_cast<size_t>(y) * rect.Width()];
            for (int column = 0; column < grid.columns; column++) {
                CCell& at = cells[column];
                const size_t start = static_cast<size_t>(column) * cell;
                const unsigned char* part = row + start;
                std::uint64_t packed = 0;
                int sum = 0, coloured = 0, black = 0;
                if (grey) {
                    for (int x = 0; x < cell; x++) {
                        sum += part[x];
                        black += part[x] < blackLightness ? 1 : 0;
                        packed += counts[part[x]];
                    }
                } else {
                    const unsigned char* partColours = colours + start;
                    for (int x = 0; x < cell; x++) {
                        const size_t index = size_t(partColours[x] >= colouredStep ? 256 : 0) + part[x];
                        sum += part[x];
                        black += part[x] < blackLightness ? 1 : 0;
                        packed += counts[index];
                        coloured += colouredCounts[index];
                    }
                }
                at.sum += sum;
                at.ink += lane(packed, inkLane);
                at.paper += lane(packed, paperLane);
                at.light += lane(packed, lightLane);
                at.deep += lane(packed, deepLane);
                at.dark += lane(packed, darkLane);
                at.coloured += coloured;
                at.black += black;
            }
        }
    }
    // Mid grey is well below a paper that is no darker than it.
    const bool midIsDeep = paper - 2 * paperGrain > inkLightness;
    for (CCell& at : grid.cells) {
        const int mid = at.ink - at.dark;
        if (midIsDeep && 100 * at.dark < inkedShare * grid.cellArea && 100 * mid > midPanelShare * grid.cellArea) {
            at.ink = at.dark;
            at.light += mid;
            at.deep += mid;
            at.mid = mid;
        } else if (midIsDeep && 100 * at.dark < inkedShare * grid.cellArea &&
                   100 * at.paper < strokePaperShare * grid.cellArea) {
            at.ink = at.dark;
            at.light += mid;
            at.deep += mid;
        }
    }
    MarkLight(grid);
    return grid;
}

void CLightPictures::MarkLight(CGrid& grid) {
    grid.light.assign(grid.cells.size(), 0);
    for (int y = 0; y < grid.rows; y++) {
        for (int x = 0; x < grid.columns; x++) {
            const CCell& at = grid.cells[static_cast<size_t>(y) * grid.columns + x];
            if (100 * at.light < lightShare * grid.cellArea) {
                continue;
            }
            // A mid-grey panel is no letter's fringe, whatever ink stands beside it
            // (a bar's edge, the axis it stands on).
            const bool midPanel = at.mid > 0;
            bool nearInk = false;
            for (int ny = std::max(0, y - 1); ny <= std::min(grid.rows - 1, y + 1) && !nearInk && !midPanel; ny++) {
                for (int nx = std::max(0, x - 1); nx <= std::min(grid.columns - 1, x + 1) && !nearInk; nx++) {
                    nearInk = 100 * grid.cells[static_cast<size_t>(ny) * grid.columns + nx].ink >=
                              inkedShare * grid.cellArea;
                }
            }
            grid.light[static_cast<size_t>(y) * grid.columns + x] = nearInk ? 0 : 1;
        }
    }
}

std::vector<CLightPictures::CGroup> CLightPictures::Group(const CGrid& grid) {
    std::vector<CGroup> groups;
    std::vector<unsigned char> seen(grid.light.size(), 0);
    for (size_t start = 0; start < grid.light.size(); start++) {
        if (grid.light[start] == 0 || seen[start] != 0) {
            continue;
        }
        CGroup group;
        const int startX = static_cast<int>(start % grid.columns);
        const int startY = static_cast<int>(start / grid.columns);
        group.bounds = OxObj::CRect(startX, startY, startX + 1, startY + 1);
        seen[start] = 1;
        group.members.push_back(static_cast<int>(start));
        for (size_t next = 0; next < group.members.size(); next++) {
            const int x = group.members[next] % grid.columns;
            const int y = group.members[next] / grid.columns;
            const int reach = grid.cells[static_cast<size_t>(group.members[next])].mid > 0 ? panelReach : groupReach;
            for (int ny = std::max(0, y - reach); ny <= std::min(grid.rows - 1, y + reach); ny++) {
                for (int nx = std::max(0, x - reach); nx <= std::min(grid.columns - 1, x + reach); nx++) {
                    const size_t index = static_cast<size_t>(ny) * grid.columns + nx;
                    if (grid.light[index] != 0 && seen[index] == 0) {
                        seen[index] = 1;
                        group.members.push_back(static_cast<int>(index));
                        group.bounds.left = std::min<int>(group.bounds.left, nx);
                        group.bounds.top = std::min<int>(group.bounds.top, ny);
                        group.bounds.right = std::max<int>(group.bounds.right, nx + 1);
                        group.bounds.bottom = std::max<int>(group.bounds.bottom, ny + 1);
                    }
                }
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

bool CLightPictures::HasPictureTexture(const CGrid& grid, const CGroup& group) {
    int strokes = 0;
    int colouredPanels = 0;
    int midPanels = 0;
    std::vector<int> panelTones;
    for (const int index : group.members) {
        const CCell& at = grid.cells[static_cast<size_t>(index)];
        if (100 * at.paper >= strokePaperShare * grid.cellArea) {
            strokes += 100 * at.deep >= strokeDeepShare * grid.cellArea ? 1 : 0;
        } else {
            panelTones.push_back(at.sum / grid.cellArea);
            colouredPanels += 2 * at.coloured > grid.cellArea ? 1 : 0;
            midPanels += at.mid > 0 ? 1 : 0;
        }
    }
    const int members = static_cast<int>(group.members.size());
    if (100 * strokes >= drawingStrokeShare * members) {
        return true;
    }
    if (panelTones.empty()) {
        return false;
    }
    const int panels = static_cast<int>(panelTones.size());
    const int darker = Percentile(panelTones, toneTail);
    const int lighter = Percentile(panelTones, 100 - toneTail);
    const auto flat = std::count_if(panelTones.begin(), panelTones.end(), [&](int tone) {
        return std::abs(tone - darker) <= toneBand || std::abs(tone - lighter) <= toneBand;
    });
    const bool flatPanels = 100 * flat >= flatPanelShare * static_cast<std::ptrdiff_t>(panels);
    // A flat shape of panels, not a box: the grey bars of a chart, or the
    // area under a chart's curve, fill part of their bounds only; a tint or a
    // shaded field of a form fills its box, and a shade is not flat.
    const std::ptrdiff_t bounds = static_cast<std::ptrdiff_t>(group.bounds.Width()) * group.bounds.Height();
    const bool shape = 100 * static_cast<std::ptrdiff_t>(members) < shapeFillShare * bounds;
    if (flatPanels && (shape || 100 * midPanels >= flatPanelShare * panels) &&
        100 * panels >= flatPanelShare * members && IsSolid(grid, group) && IsEmptyOfInk(grid, group)) {
        return true;
    }
    if (lighter - darker >= panelToneSpread && 100 * colouredPanels >= colouredPanelShare * panels) {
        return true;
    }
    return lighter - darker >= panelToneSpread && flatPanels;
}

bool CLightPictures::IsPanel(const CGrid& grid, size_t index) {
    return grid.light[index] != 0 && 100 * grid.cells[index].paper < strokePaperShare * grid.cellArea;
}

std::optional<OxObj::CRect> CLightPictures::PhotographIn(const CGrid& grid, const CGroup& group) {
    int panels = 0, textured = 0;
    std::vector<int> tones;
    OxObj::CRect bounds;
    for (const int member : group.members) {
        const size_t index = static_cast<size_t>(member);
        if (!IsPanel(grid, index)) {
            continue;
        }
        panels++;
        const int x = member % grid.columns;
        const int y = member / grid.columns;
        tones.push_back(grid.ToneOf(index));
        // The photograph is where its tones change: a shade of grey paper
        // round it, panels too, is no part of it.
        if (StepsFrom(
                    grid, index, [&](size_t other) { return IsPanel(grid, other); }, photoToneStep)) {
            textured++;
            bounds.Union(bounds, OxObj::CRect(x, y, x + 1, y + 1));
        }
    }
    if (panels == 0 || 100 * textured < photoTextureShare * panels || !SpreadsAsPicture(tones)) {
        return std::nullopt;
    }
    // The cells along its bounds hold the photograph's edge and paper beside
    // it: the photograph is the cells within them, its edge the picture's
    // growth over the page finds.
    return OxObj::CRect(bounds.left + 1, bounds.top + 1, bounds.right - 1, bounds.bottom - 1);
}

bool CLightPictures::StepsFrom(const CGrid& grid, size_t index, const std::function<bool(size_t)>& alike, int step) {
    const int x = static_cast<int>(index % grid.columns);
    const int y = static_cast<int>(index / grid.columns);
    const int tone = grid.ToneOf(index);
    const size_t right = index + 1;
    const size_t below = index + static_cast<size_t>(grid.columns);
    return (x + 1 < grid.columns && alike(right) && std::abs(grid.ToneOf(right) - tone) >= step) ||
           (y + 1 < grid.rows && alike(below) && std::abs(grid.ToneOf(below) - tone) >= step);
}

bool CLightPictures::IsDarkPanel(const CGrid& grid, size_t index) {
    const CCell& at = grid.cells[index];
    return 100 * at.paper < darkPaperShare * grid.cellArea && 2 * at.dark > grid.cellArea;
}

bool CLightPictures::IsMidPanel(const CGrid& grid, size_t index) {
    const CCell& at = grid.cells[index];
    return 100 * at.paper < darkPaperShare * grid.cellArea && 100 * at.black < inkedShare * grid.cellArea &&
           grid.ToneOf(index) < inkLightness;
}

std::vector<OxObj::CRect> CLightPictures::DarkPhotographs(const CGrid& grid) {
    std::vector<OxObj::CRect> found;
    std::vector<unsigned char> seen(grid.cells.size(), 0);
    // A photograph in low light runs from its dark cells into mid tones about
    // the cut: both are its cells.
    const auto dark = [&](size_t index) { return IsDarkPanel(grid, index) || IsMidPanel(grid, index); };
    for (size_t start = 0; start < grid.cells.size(); start++) {
        if (seen[start] != 0 || !dark(start)) {
            continue;
        }
        // The dark cells near each other: a brick wall's light joints or a
        // star between them part no photograph.
        std::vector<size_t> members{start};
        seen[start] = 1;
        OxObj::CRect bounds(static_cast<int>(start % grid.columns), static_cast<int>(start / grid.columns),
                            static_cast<int>(start % grid.columns) + 1, static_cast<int>(start / grid.columns) + 1);
        for (size_t next = 0; next < members.size(); next++) {
            const int x = static_cast<int>(members[next] % grid.columns);
            const int y = static_cast<int>(members[next] / grid.columns);
            for (int ny = std::max(0, y - darkReach); ny <= std::min(grid.rows - 1, y + darkReach); ny++) {
                for (int nx = std::max(0, x - darkReach); nx <= std::min(grid.columns - 1, x + darkReach); nx++) {
                    const size_t index = static_cast<size_t>(ny) * grid.columns + nx;
                    if (seen[index] == 0 && dark(index)) {
                        seen[index] = 1;
                        members.push_back(index);
                        bounds.Union(bounds, OxObj::CRect(nx, ny, nx + 1, ny + 1));
                    }
                }
            }
        }
        const std::ptrdiff_t area = static_cast<std::ptrdiff_t>(bounds.Width()) * bounds.Height();
        if (100 * static_cast<std::ptrdiff_t>(members.size()) < darkFillShare * area) {
            continue;
        }
        // Light letters on a dark field (a title set in white on black) leave
        // paper in the cells they cross; a photograph's lights are a few specks.
        std::ptrdiff_t papered = 0;
        for (int y = bounds.top; y < bounds.bottom; y++) {
            for (int x = bounds.left; x < bounds.right; x++) {
                const CCell& at = grid.cells[static_cast<size_t>(y) * grid.columns + x];
                papered += 100 * at.paper >= darkPaperShare * grid.cellArea ? 1 : 0;
            }
        }
        std::vector<int> tones;
        int textured = 0, flat = 0, mid = 0;
        for (const size_t index : members) {
            mid += IsDarkPanel(grid, index) ? 0 : 1;
            tones.push_back(grid.ToneOf(index));
            textured += StepsFrom(grid, index, dark, photoToneStep) ? 1 : 0;
            flat += StepsFrom(grid, index, dark, flatToneStep) ? 1 : 0;
        }
        const int count = static_cast<int>(members.size());
        const bool alongSide = 100 * bounds.Height() >= edgeRunShare * grid.rows &&
                               (bounds.left <= edgeReach || bounds.right >= grid.columns - edgeReach);
        const bool alongTopOrBottom = 100 * bounds.Width() >= edgeRunShare * grid.columns &&
                                      (bounds.top <= edgeReach || bounds.bottom >= grid.rows - edgeReach);
        if ((mid > 0 && (alongSide || alongTopOrBottom)) || darkPaperedShare * papered >= area ||
            (100 * textured < darkTextureShare * count && 100 * flat < flatTextureShare * count &&
             textured < darkDetailPerSide * (bounds.Width() + bounds.Height())) ||
            !SpreadsAsPicture(tones)) {
            continue;
        }
        found.push_back(bounds);
    }
    return found;
}

bool CLightPictures::IsSolid(const CGrid& grid, const CGroup& group) {
    const auto isPanel = [&](int x, int y) { return IsPanel(grid, static_cast<size_t>(y) * grid.columns + x); };
    int inner = 0;
    for (const int index : group.members) {
        const int x = index % grid.columns;
        const int y = index / grid.columns;
        bool surrounded = x > 0 && y > 0 && x + 1 < grid.columns && y + 1 < grid.rows;
        for (int ny = y - 1; ny <= y + 1 && surrounded; ny++) {
            for (int nx = x - 1; nx <= x + 1 && surrounded; nx++) {
                surrounded = isPanel(nx, ny);
            }
        }
        inner += surrounded ? 1 : 0;
    }
    return 100 * inner >= solidShare * static_cast<int>(group.members.size());
}

bool CLightPictures::IsEmptyOfInk(const CGrid& grid, const CGroup& group) {
    const OxObj::CRect& bounds = group.bounds;
    // The first and last member of each row and of each column of the bounds.
    std::vector<int> rowFirst(bounds.Height(), bounds.right), rowLast(bounds.Height(), bounds.left - 1);
    std::vector<int> columnFirst(bounds.Width(), bounds.bottom), columnLast(bounds.Width(), bounds.top - 1);
    for (const int index : group.members) {
        const int x = index % grid.columns;
        const int y = index / grid.columns;
        rowFirst[y - bounds.top] = std::min(rowFirst[y - bounds.top], x);
        rowLast[y - bounds.top] = std::max(rowLast[y - bounds.top], x);
        columnFirst[x - bounds.left] = std::min(columnFirst[x - bounds.left], y);
        columnLast[x - bounds.left] = std::max(columnLast[x - bounds.left], y);
    }
    int inked = 0;
    for (int y = bounds.top; y < bounds.bottom; y++) {
        for (int x = bounds.left; x < bounds.right; x++) {
            const bool enclosed = rowFirst[y - bounds.top] < x && x < rowLast[y - bounds.top] &&
                                  columnFirst[x - bounds.left] < y && y < columnLast[x - bounds.left];
            const bool isInked =
                    100 * grid.cells[static_cast<size_t>(y) * grid.columns + x].ink >= inkedShare * grid.cellArea;
            inked += enclosed && isInked ? 1 : 0;
        }
    }
    return inkedPanelShare * inked < bounds.Width() * bounds.Height();
}

std::vector<OxObj::CRect> CLightPictures::Find(const OxObj::CRect& rect, std::vector<OxObj::CRect>* photographs) const {
    std::vector<OxObj::CRect> found;
    if (!CanRead()) {
        return found;
    }
    // The rectangle in the grey image's pixels, within it.
    const OxObj::CRect area(
            std::clamp(rect.left * scale / 1024, 0, width), std::clamp(rect.top * scale / 1024, 0, height),
            std::clamp(rect.right * scale / 1024, 0, width), std::clamp(rect.bottom * scale / 1024, 0, height));
    const CGrid grid = Measure(area);
    // Cells back to the analysed image's pixels.
    const auto pixelsOf = [&](const OxObj::CRect& cells) {
        return OxObj::CRect(
                (area.left + cells.left * cell) * 1024 / scale, (area.top + cells.top * cell) * 1024 / scale,
                (area.left + cells.right * cell) * 1024 / scale, (area.top + cells.bottom * cell) * 1024 / scale);
    };
    for (const CGroup& group : Group(grid)) {
        // The group's cells, one cell wider each way: its strokes' ends.
        const OxObj::CRect cells(std::max(0, group.bounds.left - 1), std::max(0, group.bounds.top - 1),
                                 std::min(grid.columns, group.bounds.right + 1),
                                 std::min(grid.rows, group.bounds.bottom + 1));
        if (std::min(cells.Width(), cells.Height()) * cell < smallestSide) {
            continue;
        }
        if (!HasPictureTexture(grid, group)) {
            // A photograph is its filled cells alone: the light strokes round
            // it (a page's show-through, a drawing's light lines) are no part
            // of it.
            const std::optional<OxObj::CRect> photograph = PhotographIn(grid, group);
            if (!photograph || std::min(photograph->Width(), photograph->Height()) * cell < smallestSide) {
                continue;
            }
            (photographs != nullptr ? *photographs : found).push_back(pixelsOf(*photograph));
            continue;
        }
        found.push_back(pixelsOf(cells));
    }
    for (const OxObj::CRect& photograph : DarkPhotographs(grid)) {
        if (std::min(photograph.Width(), photograph.Height()) * cell < smallestSide) {
            continue;
        }
        (photographs != nullptr ? *photographs : found).push_back(pixelsOf(photograph));
    }
    return found;
}
