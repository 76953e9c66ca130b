#include "Page/Images/PictureEdges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Host/Image.h"
#include "Page/Images/ImageLightness.h"

namespace {

// Lighter than this is paper: a white page scanned, blurred and stored as
// JPEG stays above it, the light tones of a photograph fall below it.
const int paperLightness = 232;
// A strip is picture when this share (in 1/100) of its pixels is picture
// (darker than paper or near a dot of ink); a text line inks a fifth of its
// strip at most.
const int pictureShare = 90;
// A strip is picture too when this share (in 1/100) of its own pixels is
// darker than paper, near ink or not: the light parts of a photograph (a
// white garment, a pale sky, a lit object against a grey backdrop) leave up
// to a quarter of a strip across it as light as paper, while a strip through
// a column of body text beside a picture darkens under half of its pixels.
const int darkPictureShare = 70;
// How far a side grows on one reading of the page image, in inches; only a
// side that took all of it reads on. The light part of a photograph the
// black-and-white image lost is picture all along, a neighbour beyond a gap
// of paper is not reached.
const int reachInches = 1;
// Darker than this is ink, a halftone's dot: the grain of a scanned paper
// stays far above it.
const int inkLightness = 192;
// A pixel this near ink (in 1/100 inch, each way) is picture: it bridges
// the white between the dots of a halftone's light tones (screens of 40
// lines an inch and finer), not the white of 3/100 inch (2 points) that
// parts a close caption from its picture.
const int dotReachHundredths = 1;
// How far, in 1/100 inch, a picture's edge may fade into the paper (the
// blur of a scan, a halftone's last ragged dot rows): farther than a scan
// blurs, nearer than the white that parts a caption from its picture.
const int fadeHundredths = 2;
// A strip the picture took beyond its outermost ink, where fewer than this
// share (in 1/100) of the pixels are darker than paper (a scanned paper's
// grain), goes back.
const int inkShare = 10;
// A stretch of the page is picture all over when this share (in 1/100) of
// its pixels is darker than paper and this share as dark as ink: a
// photograph's tones lie mostly below the ink's lightness, while body text,
// headings in heavy type and text on a tint ink a third of their blocks at
// most.
const int allOverDarkShare = 90;
const int allOverInkShare = 60;
// A strip beyond a side is the picture's shape going on when it holds at
// least this many dark pixels and this share (in 1/100) of the side's
// length: fewer are a speck or the grain of the paper.
const int shapeLeastPixels = 3;
// A frame's rule is dark along this share (in 1/100) of its side at least:
// a scan's breaks in a thin rule, not a text line's letters or a dashed line.
const int frameRuleShare = 95;
// A frame stands off its picture's side by this part of an inch at least.
const int frameOffTwentieths = 20;
const int shapeLeastShare = 1;
// Paper is judged against the paper around it: thin or aged paper scans
// grey, and unevenly so, and its grey is no picture. The paper's lightness is
// the median of cells of this side (in 1/100 inch), text lines inking far
// less than half a cell; a pixel's paper is the lightest cell within reach.
const int paperCellHundredths = 17;
// Darker than the paper around it by this much is no longer paper: more than
// a grey paper's grain and its slow change over the reach.
const int paperGrain = 20;
// The paper of a stretch of the page changes by less than this over it.
const int paperShade = 24;
// A drawing's stroke past a picture's side is taken when the part of it
// outside reaches this far (in 1/100 inch) along or across the side: farther
// than the letters of a heading are high, so that a letter touching the
// picture stays text.
const int drawingLeastHundredths = 30;
// A drawing's strokes followed past a picture's side ink less than this share
// (1/n) of the area they add: lines and arrows between boxes, not a photograph's
// dark masses.
const long long drawingInkShare = 6;
// A key's swatch is a patch of this side (in 1/100 inch) at least and at
// most, its sides within this ratio (in 1/10) of each other, and this share
// (in 1/100) of its bounding box is of its tone: a letter's strokes fill far
// less of their box, a bullet or a full stop is smaller, a tint behind text
// larger.
const int swatchLeastHundredths = 6;
const int swatchMostHundredths = 30;
const int swatchMostRatioTenths = 17;
const int swatchFillShare = 85;
// Of the swatch's inside (its box less a fifth of its side all round), this
// share (in 1/100) is of its tone.
const int swatchSolidShare = 98;
// A swatch's label stands this near its right side (in 1/100 inch).
const int swatchLabelHundredths = 25;
// A line chart's key sets a short stroke of each series' colour before its
// label instead of a patch: a straight level stroke this long (in 1/100
// inch) at least and at most, no thicker than this, filling this share (in
// 1/100) of its box at least (its blurred edges are lighter in the grey a
// colour turns to). A dash of text is shorter, an underline or a rule longer; a
// key holds such strokes one under the other, their left ends level, at
// least this many, where a line of text may start with a dash of its own.
const int keyLineLeastHundredths = 16;
const int keyLineMostHundredths = 60;
const int keyLineThickestHundredths = 5;
const int keyLinesLeast = 2;
const int keyLineFillShare = 70;

// A text block's ground is the colour that this share (in 1/100) of its
// pixels keep to at least: the paper between its letters and lines, which
// ink a third of a block at most. A photograph's tones spread wider.
const int groundShare = 60;
// A pixel keeps to a ground's colour when no channel of it differs from the
// ground's by more than this: a scan's noise and its JPEG's blur, not the step
// from a tinted ground to a photograph's sky of the same lightness but
// another hue.
const int groundTolerance = 16;
// The letters of a text block ink this share (in 1/100) of it at least.
const int groundLettersShare = 2;
// The ground is read on rows this far apart (in 1/100 inch).
const int groundRowStepHundredths = 2;
// The ground goes on round its text block for this far (in 1/100 inch) at least.
const int groundMarginHundredths = 10;

bool IsOfGround(const Image::CRGBColor& pixel, const Image::CRGBColor& ground) {
    return std::abs(pixel.Red - ground.Red) <= groundTolerance &&
           std::abs(pixel.Green - ground.Green) <= groundTolerance &&
           std::abs(pixel.Blue - ground.Blue) <= groundTolerance;
}

std::int64_t RectArea(const OxObj::CRect& rect) { return static_cast<std::int64_t>(rect.Width()) * rect.Height(); }

// Sets each entry of the rows x columns mask that lies within distance
// (each way) of a set entry of near.
void SetNear(std::vector<unsigned char>& mask, const std::vector<unsigned char>& near, int columns, int rows,
             int distance) {
    if (near.empty()) {
        return;
    }
    // Along the rows, then along the columns, by a running count of the set entries in the window.
    std::vector<unsigned char> across(near.size(), 0);
    for (int y = 0; y < rows; y++) {
        const unsigned char* in = &near[static_cast<size_t>(y) * columns];
        unsigned char* out = &across[static_cast<size_t>(y) * columns];
        int count = 0;
        for (int x = 0; x < std::min(columns, distance); x++) {
            count += in[x];
        }
        for (int x = 0; x < columns; x++) {
            count += x + distance < columns ? in[x + distance] : 0;
            count -= x - distance - 1 >= 0 ? in[x - distance - 1] : 0;
            out[x] = count > 0 ? 1 : 0;
        }
    }
    // The running counts of every column at once, row after row, so that the
    // pass reads the rows in the order they lie in memory.
    std::vector<int> counts(static_cast<size_t>(columns), 0);
    const auto row = [&](int y) { return &across[static_cast<size_t>(y) * columns]; };
    for (int y = 0; y < std::min(rows, distance); y++) {
        const unsigned char* in = row(y);
        for (int x = 0; x < columns; x++) {
            counts[x] += in[x];
        }
    }
    for (int y = 0; y < rows; y++) {
        if (y + distance < rows) {
            const unsigned char* entering = row(y + distance);
            for (int x = 0; x < columns; x++) {
                counts[x] += entering[x];
            }
        }
        if (y - distance - 1 >= 0) {
            const unsigned char* leaving = row(y - distance - 1);
            for (int x = 0; x < columns; x++) {
                counts[x] -= leaving[x];
            }
        }
        unsigned char* out = &mask[static_cast<size_t>(y) * columns];
        for (int x = 0; x < columns; x++) {
            out[x] |= counts[x] > 0 ? 1 : 0;
        }
    }
}

// The lightest of the cell values of a columns x rows grid within distance
// cells of each cell along its row (across) or along its column.
std::vector<unsigned char> LightestAlong(const std::vector<unsigned char>& cells, int columns, int rows, int distance,
                                         bool across) {
    const int length = across ? columns : rows;
    const size_t step = across ? 1 : static_cast<size_t>(columns);
    std::vector<unsigned char> lightestNear(cells.size(), 0);
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < columns; x++) {
            const int at = across ? x : y;
            const size_t start = static_cast<size_t>(y) * columns + x - static_cast<size_t>(at) * step;
            unsigned char lightest = 0;
            for (int near = std::max(0, at - distance); near <= std::min(length - 1, at + distance); near++) {
                lightest = std::max(lightest, cells[start + static_cast<size_t>(near) * step]);
            }
            lightestNear[static_cast<size_t>(y) * columns + x] = lightest;
        }
    }
    return lightestNear;
}

// A seam between two photographs set edge to edge: the colours of the two
// sides of a line, each read over the two pixels next to it, step apart by
// this much at least on a row (the sum of the three channels' steps), and by
// twice the step this many pixels off the line on either side, so that the
// line is where the picture changes, not a stretch of busy detail or the
// blur of a soft edge.
const int seamStep = 40;
const int seamOff = 4;
// The share (in 1/100) of the seam's rows that step so, over its whole
// length and over each of its eighths: two photographs differ nearly all
// along their seam, while one photograph's edge (a wall, a horizon, a
// shadow) fades out or has something crossing it somewhere (a rocket's
// smoke against its tower, a tree standing over a horizon).
const int seamShare = 80;
const int seamEighthShare = 50;
const int seamEighths = 8;
// The detail of the two sides of a seam (the change of their lightness
// from row to row) goes together by less than this correlation (in 1/100),
// and so do the sizes of those changes: a photograph darker on one side of a
// line carries its detail across, and a chart of cells of flat colour (a
// heat map) changes on both sides of a line between its cells at the same
// rows.
const int seamMostCorrelation = 50;
// The detail is read over runs of rows this long (in 1/100 inch).
const int seamDetailHundredths = 2;
// A photograph cut off by a seam is a quarter of an inch and a fifth of the
// picture across at least, and a seam a quarter of an inch long.
const int seamPartFifths = 5;
// The picture's edges are read this far in (in 1/100 inch): a picture found
// may take in a pixel or two of the paper round it.
const int seamInsetHundredths = 2;

// The correlation (in 1/100) of two series; 100 when either holds no change
// (a flat panel carries no detail that could tell it from its neighbour's).
int Correlation(const std::vector<int>& first, const std::vector<int>& second) {
    const double count = static_cast<double>(first.size());
    double sumFirst = 0, sumSecond = 0;
    for (size_t i = 0; i < first.size(); i++) {
        sumFirst += first[i];
        sumSecond += second[i];
    }
    double product = 0, squareFirst = 0, squareSecond = 0;
    for (size_t i = 0; i < first.size(); i++) {
        const double a = first[i] - sumFirst / count;
        const double b = second[i] - sumSecond / count;
        product += a * b;
        squareFirst += a * a;
        squareSecond += b * b;
    }
    if (squareFirst <= 0 || squareSecond <= 0) {
        return 100;
    }
    return static_cast<int>(100 * product / std::sqrt(squareFirst * squareSecond));
}

} // namespace

CPictureEdges::CPictureEdges(Image::IImageDocument* document) {
    Image::IImage* colour = document != nullptr ? document->GetColorImage() : nullptr;
    if (colour == nullptr || colour->GetInfo()->GetBitsPerPixel() < 8) {
        return;
    }
    image = colour;
    width = colour->GetInfo()->GetWidth();
    height = colour->GetInfo()->GetHeight();
    resolution = colour->GetInfo()->GetHorizontalResolution();
    reach = std::max(1, colour->GetInfo()->GetHorizontalResolution() * reachInches);
    paperCell = std::max(1, colour->GetInfo()->GetHorizontalResolution() * paperCellHundredths / 100);
    dotReach = std::max(1, colour->GetInfo()->GetHorizontalResolution() * dotReachHundredths / 100);
    fadeReach = std::max(1, colour->GetInfo()->GetHorizontalResolution() * fadeHundredths / 100);
}

CPictureEdges::CBand CPictureEdges::Read(const OxObj::CRect& rect, const std::vector<Image::CRGBColor>& grounds,
                                         const OxObj::CRect& picture) const {
    CBand band;
    band.rect = rect;
    const std::vector<unsigned char> lightness = ReadLightness(*image, rect);
    const OxObj::CRect apart = picture.IsEmpty() ? picture
                                                 : OxObj::CRect(picture.left - rect.left, picture.top - rect.top,
                                                                picture.right - rect.left, picture.bottom - rect.top);
    const std::vector<unsigned char> darkerThan = PaperLimits(lightness, rect.Width(), rect.Height(), apart);
    band.dark.resize(lightness.size());
    std::vector<unsigned char> ink(lightness.size());
    for (size_t i = 0; i < lightness.size(); i++) {
        band.dark[i] = lightness[i] < darkerThan[i] ? 1 : 0;
        ink[i] = lightness[i] < inkLightness ? 1 : 0;
    }
    if (!grounds.empty()) {
        const std::vector<Image::CRGBColor> colours = ReadColours(*image, rect);
        for (size_t i = 0; i < colours.size(); i++) {
            // On a ground as dark as ink the paper around is the ground: what
            // is not of its colour and as dark as ink is darker than paper.
            const bool ofGround = std::any_of(grounds.begin(), grounds.end(), [&](const Image::CRGBColor& ground) {
                return IsOfGround(colours[i], ground);
            });
            band.dark[i] = ofGround ? 0 : band.dark[i] | ink[i];
            ink[i] = ofGround ? 0 : ink[i];
        }
    }
    band.picture = band.dark;
    SetNear(band.picture, ink, rect.Width(), rect.Height(), dotReach);
    return band;
}

std::vector<unsigned char> CPictureEdges::PaperLimits(const std::vector<unsigned char>& lightness, int columns,
                                                      int rows, const OxObj::CRect& picture) const {
    const int cellColumns = (columns + paperCell - 1) / paperCell;
    const int cellRows = (rows + paperCell - 1) / paperCell;
    std::vector<unsigned char> medians(static_cast<size_t>(cellColumns) * cellRows, 255);
    for (int cellY = 0; cellY < cellRows; cellY++) {
        for (int cellX = 0; cellX < cellColumns; cellX++) {
            int histogram[256] = {};
            int count = 0;
            for (int y = cellY * paperCell; y < std::min(rows, (cellY + 1) * paperCell); y++) {
                for (int x = cellX * paperCell; x < std::min(columns, (cellX + 1) * paperCell); x++) {
                    histogram[lightness[static_cast<size_t>(y) * columns + x]]++;
                    count++;
                }
            }
            int value = 0;
            for (int seen = histogram[0]; seen * 2 < count; seen += histogram[++value]) {
            }
            medians[static_cast<size_t>(cellY) * cellColumns + cellX] = static_cast<unsigned char>(value);
        }
    }
    const int distance = reach / paperCell;
    std::vector<unsigned char> paper = LightestAlong(LightestAlong(medians, cellColumns, cellRows, distance, true),
                                                     cellColumns, cellRows, distance, false);
    // A pale tone of a photograph wider than the reach (a grey backdrop, a
    // sky) is the lightest cell around itself, and would pass for paper:
    // beside a picture, paper is never darker than the lightest paper beyond
    // the picture by more than a paper's slow change.
    int lightest = 0;
    for (int cellY = 0; cellY < cellRows && !picture.IsEmpty(); cellY++) {
        for (int cellX = 0; cellX < cellColumns; cellX++) {
            const bool beyond = (cellX + 1) * paperCell <= picture.left || cellX * paperCell >= picture.right ||
                                (cellY + 1) * paperCell <= picture.top || cellY * paperCell >= picture.bottom;
            if (beyond) {
                lightest = std::max<int>(lightest, medians[static_cast<size_t>(cellY) * cellColumns + cellX]);
            }
        }
    }
    for (unsigned char& cell : paper) {
        cell = static_cast<unsigned char>(std::max(static_cast<int>(cell), lightest - paperShade));
    }
    // Every row of a cell row has the same limits: one row of them is worked
    // out per cell row and copied to the others.
    std::vector<unsigned char> limits(lightness.size());
    if (limits.empty()) {
        return limits;
    }
    for (int cellY = 0; cellY < cellRows; cellY++) {
        const int first = cellY * paperCell;
        const int last = std::min(rows, first + paperCell);
        unsigned char* out = &limits[static_cast<size_t>(first) * columns];
        const unsigned char* cells = &paper[static_cast<size_t>(cellY) * cellColumns];
        for (int x = 0; x < columns; x++) {
            out[x] = static_cast<unsigned char>(
                    std::max(0, std::min(paperLightness, cells[x / paperCell] - paperGrain)));
        }
        for (int y = first + 1; y < last; y++) {
            std::copy(out, out + columns, &limits[static_cast<size_t>(y) * columns]);
        }
    }
    return limits;
}

int CPictureEdges::OverShape(const CBand& band, bool row, int outside, int step, int stop, int from, int to) {
    const auto dark = [&](int at, int i) { return band.dark[row ? band.Index(i, at) : band.Index(at, i)] != 0; };
    const auto count = [&](int at) {
        int set = 0;
        for (int i = from; i < to; i++) {
            set += dark(at, i) ? 1 : 0;
        }
        return set;
    };
    const int least = std::max(shapeLeastPixels, (to - from) * shapeLeastShare / 100);
    int previous = count(outside - step);
    for (; outside != stop; outside += step) {
        const int set = count(outside);
        if (set < least || set > previous) {
            break;
        }
        // Every dark pixel of the strip touches a dark pixel of the strip inside it.
        bool joined = true;
        for (int i = from; joined && i < to; i++) {
            if (dark(outside, i)) {
                joined = dark(outside - step, i) || (i > from && dark(outside - step, i - 1)) ||
                         (i + 1 < to && dark(outside - step, i + 1));
            }
        }
        if (!joined) {
            break;
        }
        previous = set;
    }
    return outside;
}

int CPictureEdges::Share(const CBand& band, const std::vector<unsigned char>& mask, bool row, int at, int from,
                         int to) {
    int set = 0;
    for (int i = from; i < to; i++) {
        set += mask[row ? band.Index(i, at) : band.Index(at, i)];
    }
    return to > from ? set * 100 / (to - from) : 0;
}

OxObj::CRect CPictureEdges::FrameAround(const OxObj::CRect& rect, int reach) const {
    const OxObj::CRect area(std::max(0, rect.left - reach), std::max(0, rect.top - reach),
                            std::min(width, rect.right + reach), std::min(height, rect.bottom + reach));
    if (!CanRead() || area.Width() <= rect.Width() || area.Height() <= rect.Height() || rect.IsEmpty()) {
        return rect;
    }
    const int off = resolution / frameOffTwentieths;
    const OxObj::CRect inside(std::max(rect.left, area.left), std::max(rect.top, area.top),
                              std::min(rect.right, area.right), std::min(rect.bottom, area.bottom));
    // A side nearer the page's edge than a frame stands off has no room for
    // a rule beyond it; the search for one would start outside the page.
    if (inside.top - off < area.top || inside.bottom - 1 + off >= area.bottom || inside.left - off < area.left ||
        inside.right - 1 + off >= area.right) {
        return rect;
    }
    const CBand band = Read(area);
    // The first rule from the side outward over the side's whole length, or
    // stop when there is none.
    const auto rule = [&](bool row, int from, int step, int stop, int along, int alongEnd) {
        for (int at = from; at != stop; at += step) {
            if (Share(band, band.dark, row, at, along, alongEnd) >= frameRuleShare) {
                return at;
            }
        }
        return stop;
    };
    const int top = rule(true, inside.top - off, -1, area.top - 1, inside.left, inside.right);
    const int bottom = rule(true, inside.bottom - 1 + off, 1, area.bottom, inside.left, inside.right);
    const int left = rule(false, inside.left - off, -1, area.left - 1, inside.top, inside.bottom);
    const int right = rule(false, inside.right - 1 + off, 1, area.right, inside.top, inside.bottom);
    if (top < area.top || bottom >= area.bottom || left < area.left || right >= area.right) {
        return rect;
    }
    // The rules close round the frame: each runs the frame's whole side.
    if (Share(band, band.dark, true, top, left, right + 1) < frameRuleShare ||
        Share(band, band.dark, true, bottom, left, right + 1) < frameRuleShare ||
        Share(band, band.dark, false, left, top, bottom + 1) < frameRuleShare ||
        Share(band, band.dark, false, right, top, bottom + 1) < frameRuleShare) {
        return rect;
    }
    return OxObj::CRect(left, top, right + 1, bottom + 1);
}

bool CPictureEdges::IsPictureAllOver(const OxObj::CRect& rect) const {
    const OxObj::CRect inside(std::max(0, rect.left), std::max(0, rect.top), std::min(width, rect.right),
                              std::min(height, rect.bottom));
    if (!CanRead() || inside.IsEmpty()) {
        return false;
    }
    const std::int64_t area = static_cast<std::int64_t>(inside.Width()) * inside.Height();
    const std::vector<unsigned char> lightness = ReadLightness(*image, inside);
    const std::int64_t ink =
            std::count_if(lightness.begin(), lightness.end(), [](unsigned char value) { return value < inkLightness; });
    if (ink * 100 < area * allOverInkShare) {
        return false; // the usual answer for text, before the paper around is read
    }
    return DarkShare(inside) >= allOverDarkShare;
}

bool CPictureEdges::IsToneAllOver(const OxObj::CRect& rect) const {
    const OxObj::CRect inside(std::max(0, rect.left), std::max(0, rect.top), std::min(width, rect.right),
                              std::min(height, rect.bottom));
    return CanRead() && !inside.IsEmpty() && DarkShare(inside) >= allOverDarkShare;
}

int CPictureEdges::DarkShare(const OxObj::CRect& inside) const {
    // The paper is judged around the stretch, as the picture's edges are.
    const OxObj::CRect around(std::max(0, inside.left - reach), std::max(0, inside.top - reach),
                              std::min(width, inside.right + reach), std::min(height, inside.bottom + reach));
    const CBand band = Read(around);
    std::int64_t dark = 0;
    for (int y = inside.top; y < inside.bottom; y++) {
        for (int x = inside.left; x < inside.right; x++) {
            dark += band.dark[band.Index(x, y)];
        }
    }
    return static_cast<int>(dark * 100 / RectArea(inside));
}

bool CPictureEdges::AreOnePicture(const OxObj::CRect& first, const OxObj::CRect& second) const {
    const bool sideBySide = std::max(first.top, second.top) < std::min(first.bottom, second.bottom);
    const bool stacked = std::max(first.left, second.left) < std::min(first.right, second.right);
    if (!CanRead() || (!sideBySide && !stacked)) {
        return false;
    }
    OxObj::CRect both;
    both.Union(first, second);
    if (!IsPictureAllOver(both)) {
        return false;
    }
    // The gap between them over the span they share, strip by strip across it.
    OxObj::CRect gap = sideBySide
                               ? OxObj::CRect(std::min(first.right, second.right), std::max(first.top, second.top),
                                              std::max(first.left, second.left), std::min(first.bottom, second.bottom))
                               : OxObj::CRect(std::max(first.left, second.left), std::min(first.bottom, second.bottom),
                                              std::min(first.right, second.right), std::max(first.top, second.top));
    gap = OxObj::CRect(std::max(0, gap.left), std::max(0, gap.top), std::min(width, gap.right),
                       std::min(height, gap.bottom));
    if (gap.IsEmpty()) {
        // They meet: one photograph, unless a seam parts two photographs there.
        return PhotographsIn(both).size() == 1;
    }
    const std::vector<unsigned char> lightness = ReadLightness(*image, gap);
    const int strips = sideBySide ? gap.Width() : gap.Height();
    const int length = sideBySide ? gap.Height() : gap.Width();
    for (int strip = 0; strip < strips; strip++) {
        int paper = 0;
        for (int i = 0; i < length; i++) {
            const size_t at = sideBySide ? static_cast<size_t>(i) * gap.Width() + strip
                                         : static_cast<size_t>(strip) * gap.Width() + i;
            paper += lightness[at] >= paperLightness ? 1 : 0;
        }
        if (paper * 100 >= length * (100 - allOverDarkShare)) {
            return false;
        }
    }
    return true;
}

int CPictureEdges::SeamIn(const OxObj::CRect& rect, bool across) const {
    const int inset = std::max(1, resolution * seamInsetHundredths / 100);
    const OxObj::CRect inside(std::max(0, rect.left + inset), std::max(0, rect.top + inset),
                              std::min(width, rect.right - inset), std::min(height, rect.bottom - inset));
    if (inside.IsEmpty()) {
        return -1;
    }
    // Positions run across the seam, rows along it.
    const int span = across ? inside.Height() : inside.Width();
    const int length = across ? inside.Width() : inside.Height();
    const int part = std::max({resolution / 4, span / seamPartFifths, seamOff + 2});
    if (span < 2 * part || length < std::max(resolution / 4, seamEighths)) {
        return -1;
    }
    const std::vector<Image::CRGBColor> colours = ReadColours(*image, inside);
    const auto pixel = [&](int position, int row) -> const Image::CRGBColor& {
        return across ? colours[static_cast<size_t>(position) * inside.Width() + row]
                      : colours[static_cast<size_t>(row) * inside.Width() + position];
    };
    // The step across the line before each position, row by row.
    std::vector<int> steps(static_cast<size_t>(length) * span, 0);
    for (int row = 0; row < length; row++) {
        for (int position = 2; position <= span - 2; position++) {
            const Image::CRGBColor& a = pixel(position - 2, row);
            const Image::CRGBColor& b = pixel(position - 1, row);
            const Image::CRGBColor& c = pixel(position, row);
            const Image::CRGBColor& d = pixel(position + 1, row);
            steps[static_cast<size_t>(row) * span + position] =
                    (std::abs(a.Red + b.Red - c.Red - d.Red) + std::abs(a.Green + b.Green - c.Green - d.Green) +
                     std::abs(a.Blue + b.Blue - c.Blue - d.Blue)) /
                    2;
        }
    }
    // The detail along the two pixels from `at` on: how their lightness,
    // summed over rows a fiftieth of an inch long, changes from one such run
    // of rows to the next (a scan's grain, different on every pixel, averages
    // out); and how much their colour changes so, whichever way each channel
    // goes.
    const int run = std::max(1, resolution * seamDetailHundredths / 100);
    struct CDetail {
        std::vector<int> lightness;
        std::vector<int> colour;
    };
    const auto detailAlong = [&](int at) {
        std::vector<std::array<int, 3>> sums(length + 1, {0, 0, 0});
        for (int row = 0; row < length; row++) {
            const Image::CRGBColor& a = pixel(at, row);
            const Image::CRGBColor& b = pixel(at + 1, row);
            sums[row + 1] = {sums[row][0] + a.Red + b.Red, sums[row][1] + a.Green + b.Green,
                             sums[row][2] + a.Blue + b.Blue};
        }
        CDetail detail;
        for (int row = 0; row + 2 * run <= length; row++) {
            int lightness = 0;
            int colour = 0;
            for (size_t c = 0; c < 3; c++) {
                const int change = sums[row + 2 * run][c] - 2 * sums[row + run][c] + sums[row][c];
                lightness += change;
                colour += std::abs(change);
            }
            detail.lightness.push_back(lightness);
            detail.colour.push_back(colour);
        }
        return detail;
    };
    int seam = -1;
    int seamRows = 0;
    for (int position = part; position <= span - part; position++) {
        std::vector<int> eighths(seamEighths, 0);
        int rows = 0;
        for (int row = 0; row < length; row++) {
            const size_t at = static_cast<size_t>(row) * span + position;
            const int step = steps[at];
            if (step >= seamStep && step >= 2 * std::max(steps[at - seamOff], steps[at + seamOff])) {
                rows++;
                eighths[static_cast<size_t>(row) * seamEighths / length]++;
            }
        }
        if (rows * 100 < length * seamShare || rows <= seamRows) {
            continue;
        }
        bool everywhere = true;
        for (int eighth = 0; eighth < seamEighths; eighth++) {
            const int rowsInEighth = (eighth + 1) * length / seamEighths - eighth * length / seamEighths;
            everywhere = everywhere && eighths[eighth] * 100 >= rowsInEighth * seamEighthShare;
        }
        if (!everywhere) {
            continue;
        }
        const CDetail before = detailAlong(position - seamOff);
        const CDetail after = detailAlong(position + 2);
        // Where the two sides change, whichever way: a chart's cells of flat
        // colour change on both sides at the rows of their common grid.
        if (Correlation(before.lightness, after.lightness) < seamMostCorrelation &&
            Correlation(before.colour, after.colour) < seamMostCorrelation) {
            seam = position;
            seamRows = rows;
        }
    }
    return seam == -1 ? -1 : (across ? inside.top : inside.left) + seam;
}

std::vector<OxObj::CRect> CPictureEdges::PhotographsIn(const OxObj::CRect& rect) const {
    if (!IsToneAllOver(rect)) {
        return {rect};
    }
    std::vector<OxObj::CRect> photographs;
    std::vector<OxObj::CRect> pending{rect};
    while (!pending.empty()) {
        const OxObj::CRect piece = pending.back();
        pending.pop_back();
        // The later piece goes on the stack first: the photographs come out
        // from left to right and from top to bottom.
        if (const int column = SeamIn(piece, false); column != -1) {
            pending.emplace_back(column, piece.top, piece.right, piece.bottom);
            pending.emplace_back(piece.left, piece.top, column, piece.bottom);
        } else if (const int row = SeamIn(piece, true); row != -1) {
            pending.emplace_back(piece.left, row, piece.right, piece.bottom);
            pending.emplace_back(piece.left, piece.top, piece.right, row);
        } else {
            photographs.push_back(piece);
        }
    }
    return photographs;
}

int CPictureEdges::KeySwatches(const OxObj::CRect& rect, std::vector<OxObj::CRect>* boxes) const {
    const int least = std::max(2, resolution * swatchLeastHundredths / 100);
    const int most = resolution * swatchMostHundredths / 100;
    const int labelReach = resolution * swatchLabelHundredths / 100;
    const int lineLeast = resolution * keyLineLeastHundredths / 100;
    const int lineMost = resolution * keyLineMostHundredths / 100;
    // A swatch stands before its label, in the rectangle or left of it: the
    // layout may leave a key's swatches out of the block of its labels (a
    // line chart's strokes, a patch the picture took).
    const int lead = std::max(most, lineMost) + labelReach;
    const OxObj::CRect inside(std::max(0, rect.left - lead), std::max(0, rect.top), std::min(width, rect.right),
                              std::min(height, rect.bottom));
    if (!CanRead() || inside.IsEmpty() || rect.IsEmpty()) {
        return 0;
    }
    const int lineThickest = std::max(2, resolution * keyLineThickestHundredths / 100);
    // The paper is judged around the rectangle, as a picture's edges are.
    const OxObj::CRect around(std::max(0, inside.left - reach), std::max(0, inside.top - reach),
                              std::min(width, inside.right + reach), std::min(height, inside.bottom + reach));
    const CBand band = Read(around);
    const auto dark = [&band](int x, int y) { return band.dark[band.Index(x, y)] != 0; };
    // Whether ink stands right of the box, level with it (rows reaching a
    // letter's half height above and below a thin stroke), as a label does.
    const auto labelled = [&](const OxObj::CRect& box, int spread) {
        int label = 0;
        for (int ly = std::max(around.top, box.top - spread); ly < std::min(around.bottom, box.bottom + spread); ly++) {
            for (int lx = box.right + 1; lx < std::min(around.right, box.right + labelReach); lx++) {
                label += dark(lx, ly) ? 1 : 0;
            }
        }
        return label >= std::min(box.Width(), box.Height()) + spread;
    };
    std::vector<unsigned char> seen(band.dark.size(), 0);
    std::vector<std::pair<int, int>> stack;
    std::vector<OxObj::CRect> patches;
    std::vector<OxObj::CRect> lines;
    for (int y = inside.top; y < inside.bottom; y++) {
        for (int x = inside.left; x < inside.right; x++) {
            if (!dark(x, y) || seen[band.Index(x, y)] != 0) {
                continue;
            }
            // The patch of dark pixels joined to this one, within the band.
            OxObj::CRect box(x, y, x + 1, y + 1);
            std::int64_t pixels = 0;
            bool tooLarge = false;
            seen[band.Index(x, y)] = 1;
            stack.assign(1, {x, y});
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                pixels++;
                box = OxObj::CRect(std::min(box.left, px), std::min(box.top, py), std::max(box.right, px + 1),
                                   std::max(box.bottom, py + 1));
                tooLarge = tooLarge || box.Height() > most || box.Width() > std::max(most, lineMost);
                const std::pair<int, int> next[] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
                for (const auto& [nx, ny] : next) {
                    if (nx >= around.left && nx < around.right && ny >= around.top && ny < around.bottom &&
                        dark(nx, ny) && seen[band.Index(nx, ny)] == 0) {
                        seen[band.Index(nx, ny)] = 1;
                        stack.push_back({nx, ny});
                    }
                }
            }
            const int shorter = std::min(box.Width(), box.Height());
            const int longer = std::max(box.Width(), box.Height());
            // Its label, right of it, in the rectangle.
            if (tooLarge || box.right + labelReach <= rect.left || box.left >= rect.right) {
                continue;
            }
            if (box.Height() <= lineThickest && box.Width() >= lineLeast && box.Width() <= lineMost) {
                if (pixels * 100 >= RectArea(box) * keyLineFillShare &&
                    labelled(box, resolution * swatchLeastHundredths / 100)) {
                    lines.push_back(box);
                }
                continue;
            }
            if (longer > most || shorter < least || longer * 10 > shorter * swatchMostRatioTenths ||
                pixels * 100 < RectArea(box) * swatchFillShare) {
                continue;
            }
            // Solid within: a heavy letter blurred fills its box nearly as
            // much, but the white of its counters stays inside it.
            const int inset = std::max(1, shorter / 5);
            std::int64_t within = 0;
            for (int wy = box.top + inset; wy < box.bottom - inset; wy++) {
                for (int wx = box.left + inset; wx < box.right - inset; wx++) {
                    within += dark(wx, wy) ? 0 : 1;
                }
            }
            if (within * 100 > RectArea(OxObj::CRect(0, 0, box.Width() - 2 * inset, box.Height() - 2 * inset)) *
                                       (100 - swatchSolidShare)) {
                continue;
            }
            if (labelled(box, 0)) {
                patches.push_back(box);
            }
        }
    }
    // The strokes count where several start level one under the other.
    const int slack = std::max(2, resolution / 50);
    std::erase_if(lines, [&lines, slack](const OxObj::CRect& line) {
        return std::count_if(lines.begin(), lines.end(), [&line, slack](const OxObj::CRect& other) {
                   return std::abs(other.left - line.left) <= slack;
               }) < keyLinesLeast;
    });
    patches.insert(patches.end(), lines.begin(), lines.end());
    if (boxes != nullptr) {
        boxes->insert(boxes->end(), patches.begin(), patches.end());
    }
    return static_cast<int>(patches.size());
}

bool CPictureEdges::IsPagePaper(const Image::CRGBColor& ground) const {
    if (!CanRead() || width <= 0 || height <= 0) {
        return false;
    }
    const int inset = std::min(height / 2, std::max(1, resolution / 10));
    std::int64_t pixels = 0;
    std::int64_t kept = 0;
    for (const int y : {inset, height - 1 - inset}) {
        for (const Image::CRGBColor& pixel : ReadColours(*image, OxObj::CRect(0, y, width, y + 1))) {
            pixels++;
            kept += IsOfGround(pixel, ground) ? 1 : 0;
        }
    }
    return pixels > 0 && kept * 100 >= pixels * groundShare;
}

std::optional<Image::CRGBColor> CPictureEdges::GroundUnder(const OxObj::CRect& text) const {
    const OxObj::CRect inside(std::max(0, text.left), std::max(0, text.top), std::min(width, text.right),
                              std::min(height, text.bottom));
    if (!CanRead() || inside.IsEmpty()) {
        return std::nullopt;
    }
    // Rows a fiftieth of an inch apart tell the ground as well as all of them.
    const int step = std::max(1, resolution * groundRowStepHundredths / 100);
    const auto sampled = [this, step](const OxObj::CRect& rect) {
        std::vector<Image::CRGBColor> colours;
        for (int y = rect.top; y < rect.bottom; y += step) {
            const std::vector<Image::CRGBColor> row =
                    ReadColours(*image, OxObj::CRect(rect.left, y, rect.right, y + 1));
            colours.insert(colours.end(), row.begin(), row.end());
        }
        return colours;
    };
    const std::vector<Image::CRGBColor> colours = sampled(inside);
    // The median of each channel: the paper's, as the letters ink the lesser part.
    const auto median = [&colours](BYTE Image::CRGBColor::*channel) {
        size_t histogram[256] = {};
        for (const Image::CRGBColor& pixel : colours) {
            histogram[pixel.*channel]++;
        }
        size_t seen = 0;
        int value = 0;
        for (; value < 255 && (seen + histogram[value]) * 2 < colours.size(); value++) {
            seen += histogram[value];
        }
        return static_cast<BYTE>(value);
    };
    const Image::CRGBColor ground{median(&Image::CRGBColor::Blue), median(&Image::CRGBColor::Green),
                                  median(&Image::CRGBColor::Red)};
    const int lightness = (ground.Red * 30 + ground.Green * 59 + ground.Blue * 11) / 100;
    const auto kept = static_cast<std::int64_t>(
            std::count_if(colours.begin(), colours.end(),
                          [&ground](const Image::CRGBColor& pixel) { return IsOfGround(pixel, ground); }));
    // Text inks its ground: a block all of one dark tone (a piece of a
    // silhouette read as text) stands on no ground.
    const auto letters = static_cast<std::int64_t>(
            std::count_if(colours.begin(), colours.end(), [lightness](const Image::CRGBColor& pixel) {
                return (pixel.Red * 30 + pixel.Green * 59 + pixel.Blue * 11) / 100 < lightness - paperGrain;
            }));
    if (lightness >= paperLightness || kept * 100 < static_cast<std::int64_t>(colours.size()) * groundShare ||
        letters * 100 < static_cast<std::int64_t>(colours.size()) * groundLettersShare) {
        return std::nullopt;
    }
    // The ground goes on round the block, as a tinted band or box holds its
    // text with a margin; the pale part of a photograph read as text ends
    // where the photograph's other tones or the paper begin.
    const int margin = std::max(1, resolution * groundMarginHundredths / 100);
    const OxObj::CRect around(std::max(0, inside.left - margin), std::max(0, inside.top - margin),
                              std::min(width, inside.right + margin), std::min(height, inside.bottom + margin));
    std::int64_t ringPixels = 0;
    std::int64_t ringKept = 0;
    const auto count = [&](const OxObj::CRect& strip) {
        if (strip.IsEmpty()) {
            return;
        }
        for (const Image::CRGBColor& pixel : sampled(strip)) {
            ringPixels++;
            ringKept += IsOfGround(pixel, ground) ? 1 : 0;
        }
    };
    count(OxObj::CRect(around.left, around.top, around.right, inside.top));
    count(OxObj::CRect(around.left, inside.bottom, around.right, around.bottom));
    count(OxObj::CRect(around.left, inside.top, inside.left, inside.bottom));
    count(OxObj::CRect(inside.right, inside.top, around.right, inside.bottom));
    if (ringPixels == 0 || ringKept * 100 < ringPixels * groundShare) {
        return std::nullopt;
    }
    return ground;
}

OxObj::CRect CPictureEdges::Grown(const OxObj::CRect& rect, const std::vector<Image::CRGBColor>& grounds) const {
    OxObj::CRect grown(std::max(0, rect.left), std::max(0, rect.top), std::min(width, rect.right),
                       std::min(height, rect.bottom));
    if (!CanRead() || grown.IsEmpty()) {
        return rect;
    }
    // A side that grew by the whole reach reads on: a photograph the black-and-white image kept
    // only a part of grows strip by strip over all of it.
    CBand band;
    OxObj::CRect limit;
    for (bool atLimit = true; atLimit;) {
        limit = OxObj::CRect(std::max(0, grown.left - reach), std::max(0, grown.top - reach),
                             std::min(width, grown.right + reach), std::min(height, grown.bottom + reach));
        band = Read(limit, grounds, grown);
        const auto isPicture = [&band](bool row, int at, int from, int to) {
            return Share(band, band.picture, row, at, from, to) >= pictureShare ||
                   Share(band, band.dark, row, at, from, to) >= darkPictureShare;
        };
        for (bool moved = true; moved;) {
            moved = false;
            if (grown.top > limit.top && isPicture(true, grown.top - 1, grown.left, grown.right)) {
                grown.top--;
                moved = true;
            }
            if (grown.bottom < limit.bottom && isPicture(true, grown.bottom, grown.left, grown.right)) {
                grown.bottom++;
                moved = true;
            }
            if (grown.left > limit.left && isPicture(false, grown.left - 1, grown.top, grown.bottom)) {
                grown.left--;
                moved = true;
            }
            if (grown.right < limit.right && isPicture(false, grown.right, grown.top, grown.bottom)) {
                grown.right++;
                moved = true;
            }
        }
        atLimit = (grown.top == limit.top && limit.top > 0) || (grown.left == limit.left && limit.left > 0) ||
                  (grown.bottom == limit.bottom && limit.bottom < height) ||
                  (grown.right == limit.right && limit.right < width);
    }
    // Where a side fades into the paper, each strip lighter than the one
    // inside it and not yet paper, the fade is picture too: left out, its ink
    // would be read as a line of junk beside the picture.
    const auto overFade = [&](bool row, int outside, int step, int stop, int from, int to) {
        int previous = Share(band, band.dark, row, outside - step, from, to);
        for (int taken = 0; taken < fadeReach && outside != stop; taken++, outside += step) {
            const int share = Share(band, band.dark, row, outside, from, to);
            if (share < inkShare || share > previous) {
                break;
            }
            previous = share;
        }
        return outside;
    };
    grown.top = overFade(true, grown.top - 1, -1, limit.top - 1, grown.left, grown.right) + 1;
    grown.bottom = overFade(true, grown.bottom, 1, limit.bottom, grown.left, grown.right);
    grown.left = overFade(false, grown.left - 1, -1, limit.left - 1, grown.top, grown.bottom) + 1;
    grown.right = overFade(false, grown.right, 1, limit.right, grown.top, grown.bottom);
    // Where the picture's own shape reaches past a side (the round edge of a
    // pie chart, a slanted edge the found picture cut through), the strips
    // beyond it hold ink that goes on from the ink at the side and narrows
    // outward: they are picture down to the shape's last strip.
    grown.top = OverShape(band, true, grown.top - 1, -1, limit.top - 1, grown.left, grown.right) + 1;
    grown.bottom = OverShape(band, true, grown.bottom, 1, limit.bottom, grown.left, grown.right);
    grown.left = OverShape(band, false, grown.left - 1, -1, limit.left - 1, grown.top, grown.bottom) + 1;
    grown.right = OverShape(band, false, grown.right, 1, limit.right, grown.top, grown.bottom);
    // The white taken beyond the outermost ink goes back, never past the picture found.
    const auto isPaper = [&band](bool row, int at, int from, int to) {
        return Share(band, band.dark, row, at, from, to) < inkShare;
    };
    while (grown.top < std::max(rect.top, 0) && isPaper(true, grown.top, grown.left, grown.right)) {
        grown.top++;
    }
    while (grown.bottom > std::min(rect.bottom, height) && isPaper(true, grown.bottom - 1, grown.left, grown.right)) {
        grown.bottom--;
    }
    while (grown.left < std::max(rect.left, 0) && isPaper(false, grown.left, grown.top, grown.bottom)) {
        grown.left++;
    }
    while (grown.right > std::min(rect.right, width) && isPaper(false, grown.right - 1, grown.top, grown.bottom)) {
        grown.right--;
    }
    return grown;
}

OxObj::CRect CPictureEdges::OverDrawing(const OxObj::CRect& rect, const std::vector<Image::CRGBColor>& grounds) const {
    const OxObj::CRect inside(std::max(0, rect.left), std::max(0, rect.top), std::min(width, rect.right),
                              std::min(height, rect.bottom));
    if (!CanRead() || inside.IsEmpty()) {
        return rect;
    }
    const int least = std::max(2, resolution * drawingLeastHundredths / 100);
    OxObj::CRect limit(std::max(0, inside.left - reach), std::max(0, inside.top - reach),
                       std::min(width, inside.right + reach), std::min(height, inside.bottom + reach));
    OxObj::CRect grown = inside;
    // A stroke followed up to a side of the band read goes on past it (the
    // far boxes of a flow diagram found from its middle): that side reads on
    // by the reach, and the strokes are followed again over the wider band.
    for (bool atLimit = true; atLimit;) {
        const CBand band = Read(limit, grounds);
        const std::vector<unsigned char> lightness = ReadLightness(*image, limit);
        // Ink: darker than the paper around and as dark as a stroke of ink.
        const auto ink = [&](int x, int y) {
            const size_t at = band.Index(x, y);
            return band.dark[at] != 0 && lightness[at] < inkLightness;
        };
        const auto within = [&inside](int x, int y) {
            return x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
        };
        std::vector<unsigned char> seen(band.dark.size(), 0);
        std::vector<std::pair<int, int>> stack;
        grown = inside;
        long long followed = 0;
        // Each stroke that crosses a side: the ink at the side's outer strip, and all the ink joined to it.
        const auto follow = [&](int x, int y) {
            if (!ink(x, y) || seen[band.Index(x, y)] != 0) {
                return;
            }
            OxObj::CRect outside(x, y, x + 1, y + 1);
            seen[band.Index(x, y)] = 1;
            stack.assign(1, {x, y});
            long long pixels = 0;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                pixels++;
                outside = OxObj::CRect(std::min(outside.left, px), std::min(outside.top, py),
                                       std::max(outside.right, px + 1), std::max(outside.bottom, py + 1));
                for (int ny = std::max(limit.top, py - 1); ny <= std::min(limit.bottom - 1, py + 1); ny++) {
                    for (int nx = std::max(limit.left, px - 1); nx <= std::min(limit.right - 1, px + 1); nx++) {
                        if (!within(nx, ny) && ink(nx, ny) && seen[band.Index(nx, ny)] == 0) {
                            seen[band.Index(nx, ny)] = 1;
                            stack.emplace_back(nx, ny);
                        }
                    }
                }
            }
            if (outside.Width() >= least || outside.Height() >= least) {
                grown = OxObj::CRect(std::min(grown.left, outside.left), std::min(grown.top, outside.top),
                                     std::max(grown.right, outside.right), std::max(grown.bottom, outside.bottom));
                followed += pixels;
            }
        };
        // The strips just outside the sides, where their pixels touch ink at the side inside.
        for (int x = inside.left; x < inside.right; x++) {
            if (inside.top > limit.top && ink(x, inside.top)) {
                follow(x, inside.top - 1);
            }
            if (inside.bottom < limit.bottom && ink(x, inside.bottom - 1)) {
                follow(x, inside.bottom);
            }
        }
        for (int y = inside.top; y < inside.bottom; y++) {
            if (inside.left > limit.left && ink(inside.left, y)) {
                follow(inside.left - 1, y);
            }
            if (inside.right < limit.right && ink(inside.right - 1, y)) {
                follow(inside.right, y);
            }
        }
        const OxObj::CRect read = limit;
        if (grown.left == read.left && read.left > 0) {
            limit.left = std::max(0, read.left - reach);
        }
        if (grown.top == read.top && read.top > 0) {
            limit.top = std::max(0, read.top - reach);
        }
        if (grown.right == read.right && read.right < width) {
            limit.right = std::min(width, read.right + reach);
        }
        if (grown.bottom == read.bottom && read.bottom < height) {
            limit.bottom = std::min(height, read.bottom + reach);
        }
        // Only a drawing's thin strokes read on: the dark masses of a photograph
        // the ink ran through stop at the inch.
        const long long beyond = RectArea(grown) - RectArea(inside);
        atLimit = limit != read && followed * drawingInkShare < beyond;
    }
    return grown == inside ? rect : grown;
}

OxObj::CRect CPictureEdges::OverCutWords(const OxObj::CRect& rect, int gap, int most) const {
    const OxObj::CRect inside(std::max(0, rect.left), std::max(0, rect.top), std::min(width, rect.right),
                              std::min(height, rect.bottom));
    if (!CanRead() || inside.IsEmpty()) {
        return rect;
    }
    const OxObj::CRect limit(std::max(0, inside.left - most), inside.top, std::min(width, inside.right + most),
                             inside.bottom);
    const CBand band = Read(limit);
    const std::vector<unsigned char> lightness = ReadLightness(*image, limit);
    const auto ink = [&](int x, int y) {
        const size_t at = band.Index(x, y);
        return band.dark[at] != 0 && lightness[at] < inkLightness;
    };
    // A cut word's letters stand above and below the rows where it meets
    // the side by up to a letter's height.
    const int letter = std::max(1, resolution / 20);
    OxObj::CRect grown = inside;
    // Whether the row holds ink within `gap` of the side's strip `side`, on
    // the side of it step leads to (outside when step leads out, else inside).
    const auto inkNear = [&](int side, int step, int stop, int y) {
        for (int x = side, k = 0; x != stop && k <= gap; x += step, k++) {
            if (ink(x, y)) {
                return true;
            }
        }
        return false;
    };
    // The side at `side` (its outer strip at side + step), moving by step.
    const auto over = [&](int side, int step, int stop) {
        const int back = step > 0 ? inside.left - 1 : inside.right;
        const auto meets = [&](int y) {
            return side + step != stop && inkNear(side, -step, back, y) && inkNear(side + step, step, stop, y);
        };
        int farthest = side;
        for (int y = inside.top; y < inside.bottom; y++) {
            if (!meets(y)) {
                continue;
            }
            int last = y;
            while (last + 1 < inside.bottom && meets(last + 1)) {
                last++;
            }
            const int top = std::max(inside.top, y - letter);
            const int bottom = std::min(inside.bottom, last + 1 + letter);
            int inked = side;
            for (int x = side + step; x != stop && (x - inked) * step <= gap; x += step) {
                for (int row = top; row < bottom; row++) {
                    if (ink(x, row)) {
                        inked = x;
                        break;
                    }
                }
            }
            farthest = step > 0 ? std::max(farthest, inked) : std::min(farthest, inked);
            y = last;
        }
        return farthest;
    };
    grown.right = over(inside.right - 1, 1, limit.right) + 1;
    grown.left = over(inside.left, -1, limit.left - 1);
    return grown == inside ? rect : grown;
}
