#include "Stages/Texture/PictureTextureJudge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "Page/Images/ImageLightness.h"

namespace {

// The side of the squares a photograph's smoothness is measured in, as a fraction
// of an inch (1/25): larger than a halftone's dot pitch (screens of 40 lines an
// inch and finer), smaller than a photograph's shapes.
const int toneCellsPerInch = 25;
// A photograph's pixels spread by about 6-9 levels around their square's tone
// (its grain and JPEG noise); a halftone's dots and a screen's by 30 and more.
const double smoothSpread = 16.0;
// Darker than the paper by this much is a picture's tone, not paper's grain.
const int paperMargin = 24;
// The share (in 1/100) of a photograph's squares that are darker than paper.
const int photographDarkShare = 90;
// The paper is the lightness that this share (in 1/100) of the page's pixels
// reach: most of a page is paper, even beside a photograph or a column of text.
const int paperPercentile = 75;
// A screen shows itself in this many dots at least.
const int minScreenDots = 64;
// A dot's nearest neighbour lies within this share (in 1/100) of the screen's
// pitch (the median nearest distance) on a regular screen...
const int pitchTolerance = 25;
// ...for this share (in 1/100) of the dots: scattered specks and a photograph's
// grain reach about half.
const int regularShare = 80;

// One connected component of the zone: its pixel count, bounds and the sums of its
// pixels' coordinates.
struct CSpeck {
    long long pixels = 0;
    double sumX = 0;
    double sumY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

int Root(std::vector<int>& parent, int i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The 8-connected components of the image inside zone.
std::vector<CSpeck> ComponentsIn(const CRLEImageBody& image, const CRectangularArea& zone) {
    struct CPiece {
        int start, end, id;
    };
    std::vector<int> parent;
    std::vector<CSpeck> parts;
    std::vector<CPiece> previous;
    std::vector<CPiece> current;
    const int top = std::max(0, static_cast<int>(zone.top));
    const int bottom = std::min(image.Height(), static_cast<int>(zone.bottom));
    for (int y = top; y < bottom; y++) {
        current.clear();
        size_t above = 0;
        for (const RLELine::CRun* run = image.RowStart(y); !run->IsTerminator(); run++) {
            const int start = std::max(static_cast<int>(run->start), static_cast<int>(zone.left));
            const int end = std::min(run->End(), static_cast<int>(zone.right));
            if (start >= end) {
                continue;
            }
            const int id = static_cast<int>(parent.size());
            parent.push_back(id);
            CSpeck part;
            part.pixels = end - start;
            part.sumX = 0.5 * (start + end - 1) * (end - start);
            part.sumY = static_cast<double>(y) * (end - start);
            part.left = start;
            part.right = end;
            part.top = y;
            part.bottom = y + 1;
            parts.push_back(part);
            while (above < previous.size() && previous[above].end < start) {
                above++;
            }
            for (size_t k = above; k < previous.size() && previous[k].start <= end; k++) {
                const int a = Root(parent, id);
                const int b = Root(parent, previous[k].id);
                if (a != b) {
                    parent[b] = a;
                }
            }
            current.push_back(CPiece{start, end, id});
        }
        std::swap(previous, current);
    }
    std::vector<int> slot(parent.size(), -1);
    std::vector<CSpeck> components;
    for (size_t i = 0; i < parts.size(); i++) {
        const int root = Root(parent, static_cast<int>(i));
        if (slot[root] < 0) {
            slot[root] = static_cast<int>(components.size());
            components.push_back(parts[i]);
            continue;
        }
        CSpeck& into = components[slot[root]];
        into.pixels += parts[i].pixels;
        into.sumX += parts[i].sumX;
        into.sumY += parts[i].sumY;
        into.left = std::min(into.left, parts[i].left);
        into.right = std::max(into.right, parts[i].right);
        into.top = std::min(into.top, parts[i].top);
        into.bottom = std::max(into.bottom, parts[i].bottom);
    }
    return components;
}

// The distance from each point to its nearest other point, found through a grid of
// square buckets of side bucket.
std::vector<double> NearestDistances(const std::vector<double>& xs, const std::vector<double>& ys, double bucket) {
    const double minX = *std::min_element(xs.begin(), xs.end());
    const double minY = *std::min_element(ys.begin(), ys.end());
    const int columns = static_cast<int>((*std::max_element(xs.begin(), xs.end()) - minX) / bucket) + 1;
    const int rows = static_cast<int>((*std::max_element(ys.begin(), ys.end()) - minY) / bucket) + 1;
    std::vector<std::vector<int>> buckets(static_cast<size_t>(columns) * rows);
    const auto cellOf = [&](size_t i) {
        return std::pair<int, int>{static_cast<int>((xs[i] - minX) / bucket),
                                   static_cast<int>((ys[i] - minY) / bucket)};
    };
    for (size_t i = 0; i < xs.size(); i++) {
        const auto [cx, cy] = cellOf(i);
        buckets[static_cast<size_t>(cy) * columns + cx].push_back(static_cast<int>(i));
    }
    // Two rings of buckets hold the nearest neighbour of any point of a screen
    // whose pitch is below the bucket side; farther points count as lone.
    const int ring = 2;
    std::vector<double> distances(xs.size(), std::numeric_limits<double>::infinity());
    for (size_t i = 0; i < xs.size(); i++) {
        const auto [cx, cy] = cellOf(i);
        for (int y = std::max(0, cy - ring); y <= std::min(rows - 1, cy + ring); y++) {
            for (int x = std::max(0, cx - ring); x <= std::min(columns - 1, cx + ring); x++) {
                for (const int j : buckets[static_cast<size_t>(y) * columns + x]) {
                    if (j != static_cast<int>(i)) {
                        distances[i] = std::min(distances[i], std::hypot(xs[i] - xs[j], ys[i] - ys[j]));
                    }
                }
            }
        }
    }
    return distances;
}

} // namespace

CPictureTextureJudge::CPictureTextureJudge(const CRLEImageBody& image, Image::IImage* tones, int resolution)
    : image(image), resolution(resolution) {
    if (tones != nullptr && tones->GetInfo()->GetBitsPerPixel() >= 8 && tones->GetInfo()->GetWidth() > 0 &&
        image.Width() > 0) {
        this->tones = tones;
        // A black-and-white scan held as a grey image (straightened, or read
        // from a file of grey pixels) has no tones to judge by.
        if (OnlyBlackAndWhite()) {
            this->tones = nullptr;
        }
    }
}

bool CPictureTextureJudge::OnlyBlackAndWhite() const {
    const int width = tones->GetInfo()->GetWidth();
    const int height = tones->GetInfo()->GetHeight();
    const int step = std::max(1, resolution / toneCellsPerInch);
    for (int y = 0; y < height; y += step) {
        const std::vector<unsigned char> row = ReadTones(OxObj::CRect(0, y, width, y + 1));
        for (const unsigned char value : row) {
            if (value != 0 && value != 255) {
                return false;
            }
        }
    }
    return true;
}

bool CPictureTextureJudge::IsPictureTexture(const CRectangularArea& zone, int maxArea, int maxExtent) const {
    return !zone.IsEmpty() && (IsDotScreen(zone, maxArea, maxExtent) || IsPhotograph(zone));
}

std::vector<unsigned char> CPictureTextureJudge::ReadTones(const OxObj::CRect& rect) const {
    return ReadLightness(*tones, rect);
}

int CPictureTextureJudge::PaperLightness() const {
    if (paper >= 0) {
        return paper;
    }
    const int width = tones->GetInfo()->GetWidth();
    const int height = tones->GetInfo()->GetHeight();
    const int step = std::max(1, resolution / toneCellsPerInch);
    std::vector<long long> counts(256, 0);
    long long total = 0;
    for (int y = 0; y < height; y += step) {
        const std::vector<unsigned char> row = ReadTones(OxObj::CRect(0, y, width, y + 1));
        for (int x = 0; x < width; x += step) {
            counts[row[x]]++;
            total++;
        }
    }
    long long below = 0;
    paper = 255;
    for (int value = 0; value < 256; value++) {
        below += counts[value];
        if (100 * below >= paperPercentile * total) {
            paper = value;
            break;
        }
    }
    return paper;
}

bool CPictureTextureJudge::IsPhotograph(const CRectangularArea& zone) const {
    if (tones == nullptr) {
        return false;
    }
    // The tone image may be kept at another resolution than the binarised one.
    const int toneWidth = tones->GetInfo()->GetWidth();
    const int toneHeight = tones->GetInfo()->GetHeight();
    const double scale = static_cast<double>(toneWidth) / image.Width();
    const OxObj::CRect rect(std::clamp(static_cast<int>(zone.left * scale), 0, toneWidth),
                            std::clamp(static_cast<int>(zone.top * scale), 0, toneHeight),
                            std::clamp(static_cast<int>(zone.right * scale), 0, toneWidth),
                            std::clamp(static_cast<int>(zone.bottom * scale), 0, toneHeight));
    const int cell = std::max(2, static_cast<int>(resolution * scale) / toneCellsPerInch);
    const int columns = rect.Width() / cell;
    const int rows = rect.Height() / cell;
    if (columns <= 0 || rows <= 0) {
        return false;
    }
    const int paperLevel = PaperLightness();
    const std::vector<unsigned char> lightness = ReadTones(rect);
    std::vector<double> spreads;
    int darkCells = 0;
    for (const CCellTone& tone : CellTones(lightness, rect.Width(), columns, rows, cell)) {
        spreads.push_back(tone.Spread);
        darkCells += tone.Mean <= paperLevel - paperMargin ? 1 : 0;
    }
    std::nth_element(spreads.begin(), spreads.begin() + spreads.size() / 2, spreads.end());
    const bool smooth = spreads[spreads.size() / 2] <= smoothSpread;
    return smooth && 100LL * darkCells >= static_cast<long long>(photographDarkShare) * columns * rows;
}

bool CPictureTextureJudge::IsDotScreen(const CRectangularArea& zone, int maxArea, int maxExtent) const {
    std::vector<double> xs;
    std::vector<double> ys;
    for (const CSpeck& speck : ComponentsIn(image, zone)) {
        const int extent = std::max(speck.right - speck.left, speck.bottom - speck.top);
        if (speck.pixels <= maxArea && extent <= maxExtent) {
            xs.push_back(speck.sumX / speck.pixels);
            ys.push_back(speck.sumY / speck.pixels);
        }
    }
    if (static_cast<int>(xs.size()) < minScreenDots) {
        return false;
    }
    // Buckets of the mean spacing of the dots over the zone: the pitch of a screen
    // that fills it.
    const double spacing = std::sqrt(static_cast<double>(zone.Area()) / xs.size());
    std::vector<double> distances = NearestDistances(xs, ys, std::max(2.0, spacing));
    std::vector<double> sorted = distances;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double pitch = sorted[sorted.size() / 2];
    if (!std::isfinite(pitch) || pitch < 2.0) {
        return false;
    }
    const long long regular = std::count_if(distances.begin(), distances.end(), [&](double distance) {
        return 100.0 * std::abs(distance - pitch) <= pitchTolerance * pitch;
    });
    return 100 * regular >= static_cast<long long>(regularShare) * static_cast<long long>(distances.size());
}
