#include "GrayPixels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <vector>

#include "OxObj/Exception.h"

namespace EngineHost {

namespace {

const BYTE white = 255;
// Pixels darker than the middle grey are ink.
const uint8_t darkBelow = 128;
// The least letter height is this fraction of an inch, and noise spans
// less than this share of the letters' middle height (see EraseNoise).
const int letterFloorPerInch = 50;
const int noiseShareOfLetter = 8;

// Pixels at or above the middle grey have their top bit set: eight of them
// in a row are one word with every byte's top bit set.
constexpr uint64_t topBits = 0x8080808080808080ull;
static_assert(darkBelow == 0x80);

// The first column from x on (below end) whose pixel is dark, or end: paper
// is passed eight pixels at a time.
int NextDark(const uint8_t* row, int x, int end) {
    for (; x + 8 <= end; x += 8) {
        uint64_t word = 0;
        std::memcpy(&word, row + x, sizeof(word));
        if ((word & topBits) != topBits) {
            break;
        }
    }
    while (x < end && row[x] >= darkBelow) {
        x++;
    }
    return x;
}

// The number of dark pixels of a row from column x to end, eight at a time.
int DarkCount(const uint8_t* row, int x, int end) {
    int count = 0;
    for (; x + 8 <= end; x += 8) {
        uint64_t word = 0;
        std::memcpy(&word, row + x, sizeof(word));
        count += 8 - std::popcount(word & topBits);
    }
    for (; x < end; x++) {
        count += row[x] < darkBelow ? 1 : 0;
    }
    return count;
}

// Paints one black-and-white row of run pairs into a grey row that starts at
// column left of the runs' row.
void PaintRuns(const Image::CRLEPair* runs, int count, uint8_t* row, int width, int left = 0) {
    for (int i = 0; i < count && !runs[i].IsTerminator(); i++) {
        const int start = std::clamp<int>(runs[i].Start - left, 0, width);
        const int end = std::clamp<int>(runs[i].End - left, 0, width);
        if (end > start) {
            std::memset(row + start, 0, end - start);
        }
    }
}

// Collects the rows IRecognizerImage::ReadImage streams, top row first: those
// of the window the pixels stand for, from its first column on.
class CRowCollector : public IImageRowReceiver {
public:
    // The window's first pixel lies border pixels inside the pixels' first one.
    CRowCollector(CGrayPixels& pixels, bool gray, int imageWidth, int border)
        : pixels(pixels), gray(gray), imageWidth(imageWidth), border(border) {}
    void Begin(int, int, int) override {}
    void ReceiveRow(const void* data, int byteCount) override {
        const int imageRow = next++;
        if (imageRow >= pixels.ImageHeight() || data == nullptr) {
            OX_INTERNAL_ERROR_AT("GrayPixels", 40);
            return;
        }
        const int y = imageRow - pixels.Top();
        if (y < border || y >= pixels.Height() - border) {
            return;
        }
        uint8_t* row = pixels.Row(y) + border;
        const int windowLeft = pixels.Left() + border;
        const int windowWidth = pixels.Width() - 2 * border;
        if (gray) {
            if (byteCount != imageWidth) {
                OX_INTERNAL_ERROR_AT("GrayPixels", 45);
                return;
            }
            std::memcpy(row, static_cast<const uint8_t*>(data) + windowLeft, windowWidth);
        } else {
            PaintRuns(static_cast<const Image::CRLEPair*>(data), byteCount / 4, row, windowWidth, windowLeft);
        }
    }

private:
    CGrayPixels& pixels;
    bool gray;
    int imageWidth;
    int border;
    int next = 0;
};

} // namespace

CGrayPixels::CGrayPixels(int width_, int height_)
    : width(std::max(0, width_)), height(std::max(0, height_)), imageWidth(width), imageHeight(height),
      pixels(static_cast<size_t>(width) * height, white) {}

CGrayPixels CGrayPixels::FromRecognizerImage(IRecognizerImage* image, bool greyWanted) {
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    return FromRecognizerImage(image, greyWanted, OxObj::CRect(0, 0, image->GetWidth(), image->GetHeight()));
}

CGrayPixels CGrayPixels::FromRecognizerImage(IRecognizerImage* image, bool greyWanted, const OxObj::CRect& window,
                                             int border) {
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    const int fullWidth = std::max(0, image->GetWidth());
    const int fullHeight = std::max(0, image->GetHeight());
    const int windowLeft = std::clamp<int>(window.left, 0, fullWidth);
    const int windowTop = std::clamp<int>(window.top, 0, fullHeight);
    const int windowRight = std::clamp<int>(window.right, windowLeft, fullWidth);
    const int windowBottom = std::clamp<int>(window.bottom, windowTop, fullHeight);
    if (windowRight == windowLeft || windowBottom == windowTop) {
        CGrayPixels empty(0, 0);
        empty.left = windowLeft;
        empty.top = windowTop;
        empty.imageWidth = fullWidth;
        empty.imageHeight = fullHeight;
        return empty;
    }
    const int margin = std::max(0, border);
    CGrayPixels pixels(windowRight - windowLeft + 2 * margin, windowBottom - windowTop + 2 * margin);
    pixels.left = windowLeft - margin;
    pixels.top = windowTop - margin;
    pixels.imageWidth = fullWidth;
    pixels.imageHeight = fullHeight;
    const bool gray = greyWanted && (image->GetAttributes() & 0x1) != 0;
    OxObj::CPtr<CRowCollector> collector(new CRowCollector(pixels, gray, fullWidth, margin));
    // Fill white: the parts of the block image outside the block read as paper.
    image->ReadImage(0, collector.Get(), gray ? RIF_FormatGray : RIF_FormatBlackWhite, 0, 0x00FFFFFF);
    return pixels;
}

uint8_t CGrayPixels::At(int x, int y) const {
    const int column = x - left;
    const int row = y - top;
    if (column < 0 || row < 0 || column >= width || row >= height) {
        return white;
    }
    return pixels[static_cast<size_t>(row) * width + column];
}

CGrayPixels CGrayPixels::FromImage(Image::IImage* image) {
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    Image::IImageInfo* info = image->GetInfo();
    CGrayPixels pixels(info->GetWidth(), info->GetHeight());
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    for (int y = 0; y < pixels.height; y++) {
        uint8_t* row = pixels.Row(y);
        if (auto* runs = dynamic_cast<Image::IRLEImageReader*>(reader.Get())) {
            const Image::CRLEPair* pairs = runs->GetRow(y);
            PaintRuns(pairs, pixels.width + 2, row, pixels.width);
        } else if (auto* grays = dynamic_cast<Image::IGrayImageReader*>(reader.Get())) {
            std::memcpy(row, grays->GetRow(y), pixels.width);
        } else if (auto* colors = dynamic_cast<Image::IRGBImageReader*>(reader.Get())) {
            const Image::CRGBColor* source = colors->GetRow(y);
            for (int x = 0; x < pixels.width; x++) {
                // Luma with the weights 0.299, 0.587, 0.114 in units of 1/1024.
                row[x] = static_cast<uint8_t>((306 * source[x].Red + 601 * source[x].Green + 117 * source[x].Blue) >>
                                              10);
            }
        } else {
            OX_INTERNAL_ERROR_AT("Errors.h", 128);
        }
        reader->ReleaseRow(y);
    }
    return pixels;
}

bool CGrayPixels::HoldsDarkGround(int tile) const {
    if (tile < 1) {
        return false;
    }
    // Three fifths of a square's pixels, at least one; three squares side by side.
    const int darkest = std::max(1, tile * tile * 3 / 5);
    const int side = 3;
    const int columns = (width + tile - 1) / tile;
    std::vector<int> dark(static_cast<size_t>(columns));
    for (int y = 0; y < height; y++) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * width;
        for (int column = 0, x = 0; column < columns; column++) {
            const int end = std::min(width, x + tile);
            dark[static_cast<size_t>(column)] += DarkCount(row, x, end);
            x = end;
        }
        // A row of squares ends (or the window does): its squares are counted.
        if ((y + 1) % tile != 0 && y + 1 != height) {
            continue;
        }
        int run = 0;
        for (const int count : dark) {
            run = count >= darkest ? run + 1 : 0;
            if (run == side) {
                return true;
            }
        }
        std::fill(dark.begin(), dark.end(), 0);
    }
    return false;
}

CGrayPixels CGrayPixels::WithBorder(int border) const {
    const int margin = std::max(0, border);
    CGrayPixels framed(width + 2 * margin, height + 2 * margin);
    for (int y = 0; y < height; y++) {
        std::memcpy(framed.Row(y + margin) + margin, pixels.data() + static_cast<size_t>(y) * width, width);
    }
    framed.left = left - margin;
    framed.top = top - margin;
    return framed;
}

CGrayPixels CGrayPixels::Shrunk(int factor) const {
    if (factor < 2) {
        return *this;
    }
    CGrayPixels small(width / factor, height / factor);
    for (int y = 0; y < small.height; y++) {
        uint8_t* target = small.Row(y);
        for (int x = 0; x < small.width; x++) {
            int sum = 0;
            for (int dy = 0; dy < factor; dy++) {
                const uint8_t* source = pixels.data() + static_cast<size_t>(y * factor + dy) * width + x * factor;
                for (int dx = 0; dx < factor; dx++) {
                    sum += source[dx];
                }
            }
            target[x] = static_cast<uint8_t>(sum / (factor * factor));
        }
    }
    return small;
}

void CGrayPixels::KeepRegion(const Image::IRegion& region) {
    OxObj::CArray<Image::CRLEPair> runs;
    for (int y = 0; y < height; y++) {
        region.GetRowRuns(y + top, runs);
        uint8_t* row = Row(y);
        int x = 0;
        for (int i = 0; i < runs.Size() && !runs[i].IsTerminator(); i++) {
            const int start = std::clamp<int>(runs[i].Start - left, 0, width);
            const int end = std::clamp<int>(runs[i].End - left, 0, width);
            if (start > x) {
                std::memset(row + x, white, start - x);
            }
            x = std::max(x, end);
        }
        if (width > x) {
            std::memset(row + x, white, width - x);
        }
    }
}

void CGrayPixels::ClearRegion(const Image::IRegion& region) {
    OxObj::CArray<Image::CRLEPair> runs;
    const OxObj::CRect bounds = region.GetBoundingRect();
    for (int y = std::max(0, bounds.top - top); y < std::min(height, bounds.bottom - top); y++) {
        region.GetRowRuns(y + top, runs);
        uint8_t* row = Row(y);
        for (int i = 0; i < runs.Size() && !runs[i].IsTerminator(); i++) {
            const int start = std::clamp<int>(runs[i].Start - left, 0, width);
            const int end = std::clamp<int>(runs[i].End - left, 0, width);
            if (end > start) {
                std::memset(row + start, white, end - start);
            }
        }
    }
}

void CGrayPixels::ForEachComponent(const OxObj::CRect& rect,
                                   const std::function<void(const CComponent&)>& visit) const {
    const int zoneLeft = std::max(0, rect.left);
    const int zoneTop = std::max(0, rect.top);
    const int zoneRight = std::min(width, rect.right);
    const int zoneBottom = std::min(height, rect.bottom);
    if (zoneLeft >= zoneRight || zoneTop >= zoneBottom) {
        return;
    }
    const int zoneWidth = zoneRight - zoneLeft;
    const auto at = [&](int x, int y) { return static_cast<size_t>(y - zoneTop) * zoneWidth + (x - zoneLeft); };
    const auto dark = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x] < darkBelow; };
    std::vector<uint8_t> seen(static_cast<size_t>(zoneWidth) * (zoneBottom - zoneTop), 0);
    CComponent component;
    std::vector<std::pair<int, int>> pending;
    for (int y = zoneTop; y < zoneBottom; y++) {
        for (int x = zoneLeft; x < zoneRight; x++) {
            if (seen[at(x, y)] != 0 || !dark(x, y)) {
                continue;
            }
            // The whole component, followed out of the zone too: one that
            // reaches past the zone's edge is not wholly inside it.
            component.pixels.clear();
            component.inside = true;
            component.bounds = OxObj::CRect(x, y, x + 1, y + 1);
            pending.assign(1, {x, y});
            seen[at(x, y)] = 1;
            while (!pending.empty()) {
                const auto [px, py] = pending.back();
                pending.pop_back();
                component.pixels.emplace_back(px, py);
                component.bounds.left = std::min<int>(component.bounds.left, px);
                component.bounds.right = std::max<int>(component.bounds.right, px + 1);
                component.bounds.top = std::min<int>(component.bounds.top, py);
                component.bounds.bottom = std::max<int>(component.bounds.bottom, py + 1);
                for (int dy = -1; dy <= 1; dy++) {
                    for (int dx = -1; dx <= 1; dx++) {
                        const int nx = px + dx;
                        const int ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height || !dark(nx, ny)) {
                            continue;
                        }
                        if (nx < zoneLeft || ny < zoneTop || nx >= zoneRight || ny >= zoneBottom) {
                            component.inside = false;
                            continue;
                        }
                        if (seen[at(nx, ny)] == 0) {
                            seen[at(nx, ny)] = 1;
                            pending.emplace_back(nx, ny);
                        }
                    }
                }
            }
            visit(component);
        }
    }
}

std::vector<CGrayPixels::CComponentSize> CGrayPixels::ComponentSizes() const {
    // The dark runs of every row, top row first and left to right, each
    // joined to the runs it touches in the row above (eight-connected: a
    // run touches those that reach the column before its start or after
    // its end) through a union-find of the run indexes.
    struct CDarkRun {
        int y, start, end;
    };
    std::vector<CDarkRun> runs;
    std::vector<int> parent;
    const auto root = [&parent](int i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    std::size_t above = 0; // the first run of the row above
    for (int y = 0; y < height; y++) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * width;
        const std::size_t first = runs.size();
        for (int x = NextDark(row, 0, width); x < width; x = NextDark(row, x, width)) {
            const int start = x;
            while (x < width && row[x] < darkBelow) {
                x++;
            }
            const int index = static_cast<int>(runs.size());
            runs.push_back({y, start, x});
            parent.push_back(index);
            // The runs above that end before this one's start column - 1
            // touch neither it nor any later run of this row.
            while (above < first && runs[above].end < start) {
                above++;
            }
            for (std::size_t k = above; k < first && runs[k].start <= x; k++) {
                const int a = root(static_cast<int>(k));
                const int b = root(index);
                // The earlier run stays the root: the root is the
                // component's first run in reading order.
                parent[std::max(a, b)] = std::min(a, b);
            }
        }
        above = first;
    }
    // One entry per component, in the order of its first run, the order
    // in which a walk over the rows meets the components.
    std::vector<int> slot(runs.size(), -1);
    std::vector<CComponentSize> sizes;
    for (std::size_t i = 0; i < runs.size(); i++) {
        const int r = root(static_cast<int>(i));
        const CDarkRun& run = runs[i];
        if (slot[r] < 0) {
            slot[r] = static_cast<int>(sizes.size());
            sizes.push_back({OxObj::CRect(run.start, run.y, run.end, run.y + 1), 0});
        }
        CComponentSize& size = sizes[slot[r]];
        size.bounds.left = std::min<int>(size.bounds.left, run.start);
        size.bounds.right = std::max<int>(size.bounds.right, run.end);
        size.bounds.bottom = std::max<int>(size.bounds.bottom, run.y + 1);
        size.area += run.end - run.start;
    }
    return sizes;
}

int CGrayPixels::EraseSmall(const OxObj::CRect& rect, int maxArea, int maxExtent) {
    std::vector<std::pair<int, int>> erased;
    int count = 0;
    ForEachComponent(rect, [&](const CComponent& component) {
        const bool small = static_cast<int>(component.pixels.size()) <= maxArea &&
                           component.bounds.Width() <= maxExtent && component.bounds.Height() <= maxExtent;
        if (component.inside && small) {
            erased.insert(erased.end(), component.pixels.begin(), component.pixels.end());
            count++;
        }
    });
    for (const auto& [x, y] : erased) {
        Row(y)[x] = white;
    }
    return count;
}

void CGrayPixels::ClearRect(const OxObj::CRect& rect) {
    const int from = std::clamp<int>(rect.left - left, 0, width);
    const int to = std::clamp<int>(rect.right - left, 0, width);
    for (int y = std::max(0, rect.top - top); y < std::min(height, rect.bottom - top) && to > from; y++) {
        std::memset(Row(y) + from, white, to - from);
    }
}

int CGrayPixels::EraseSpecks(const OxObj::CRect& rect, int maxArea, int maxExtent) {
    if (maxArea <= 0 || maxExtent <= 0) {
        return 0;
    }
    return EraseSmall(OxObj::CRect(rect.left - left, rect.top - top, rect.right - left, rect.bottom - top), maxArea,
                      maxExtent);
}

int CGrayPixels::EraseNoise(int resolution) {
    // Letters are taken as the components at least a fiftieth of an inch
    // high (six pixels at 300 dpi): below that lie specks, dots and dust,
    // whose number on a noisy scan would drag the middle down to them.
    const int leastLetterHeight = std::max(2, resolution / letterFloorPerInch);
    std::vector<int> heights;
    // The image is labelled once, run by run: each component's bounds and
    // size are kept, and only the small ones are followed again to be erased.
    const std::vector<CComponentSize> found = ComponentSizes();
    for (const CComponentSize& component : found) {
        if (component.bounds.Height() >= leastLetterHeight) {
            heights.push_back(component.bounds.Height());
        }
    }
    if (heights.empty()) {
        return 0;
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const int letterHeight = heights[heights.size() / 2];
    // A period or the dot of an i is about a fifth of the letters' middle
    // height; what spans less than an eighth of it either way is noise.
    const int maxExtent = (letterHeight - 1) / noiseShareOfLetter;
    if (maxExtent <= 0) {
        return 0;
    }
    const int maxArea = maxExtent * maxExtent;
    int count = 0;
    for (const CComponentSize& component : found) {
        // Within a small component's bounds lie only it and components
        // smaller still, which are noise as well.
        if (component.area <= maxArea && component.bounds.Width() <= maxExtent &&
            component.bounds.Height() <= maxExtent) {
            count += EraseSmall(component.bounds, maxArea, maxExtent);
        }
    }
    return count;
}

} // namespace EngineHost
