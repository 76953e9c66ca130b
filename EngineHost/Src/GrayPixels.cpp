#include "GrayPixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "OxObj/Exception.h"

namespace EngineHost {

namespace {

const BYTE white = 255;

// Paints one black-and-white row of run pairs into a grey row.
void PaintRuns(const Image::CRLEPair* runs, int count, uint8_t* row, int width) {
    for (int i = 0; i < count && !runs[i].IsTerminator(); i++) {
        const int start = std::clamp<int>(runs[i].Start, 0, width);
        const int end = std::clamp<int>(runs[i].End, 0, width);
        if (end > start) {
            std::memset(row + start, 0, end - start);
        }
    }
}

// Collects the rows IRecognizerImage::ReadImage streams, top row first.
class CRowCollector : public IImageRowReceiver {
public:
    CRowCollector(CGrayPixels& pixels, bool gray) : pixels(pixels), gray(gray) {}
    void Begin(int, int, int) override {}
    void ReceiveRow(const void* data, int byteCount) override {
        if (next >= pixels.Height() || data == nullptr) {
            OX_INTERNAL_ERROR_AT("GrayPixels", 40);
            return;
        }
        uint8_t* row = pixels.Row(next++);
        if (gray) {
            if (byteCount != pixels.Width()) {
                OX_INTERNAL_ERROR_AT("GrayPixels", 45);
                return;
            }
            std::memcpy(row, data, byteCount);
        } else {
            PaintRuns(static_cast<const Image::CRLEPair*>(data), byteCount / 4, row, pixels.Width());
        }
    }

private:
    CGrayPixels& pixels;
    bool gray;
    int next = 0;
};

} // namespace

CGrayPixels::CGrayPixels(int width_, int height_)
    : width(std::max(0, width_)), height(std::max(0, height_)), pixels(static_cast<size_t>(width) * height, white) {}

CGrayPixels CGrayPixels::FromRecognizerImage(IRecognizerImage* image) {
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    CGrayPixels pixels(image->GetWidth(), image->GetHeight());
    const bool gray = (image->GetAttributes() & 0x1) != 0;
    OxObj::CPtr<CRowCollector> collector(new CRowCollector(pixels, gray));
    // Fill white: the parts of the block image outside the block read as paper.
    image->ReadImage(0, collector.Get(), gray ? RIF_FormatGray : RIF_FormatBlackWhite, 0, 0x00FFFFFF);
    return pixels;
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

CGrayPixels CGrayPixels::WithBorder(int border) const {
    const int margin = std::max(0, border);
    CGrayPixels framed(width + 2 * margin, height + 2 * margin);
    for (int y = 0; y < height; y++) {
        std::memcpy(framed.Row(y + margin) + margin, pixels.data() + static_cast<size_t>(y) * width, width);
    }
    return framed;
}

void CGrayPixels::KeepRegion(const Image::IRegion& region) {
    OxObj::CArray<Image::CRLEPair> runs;
    for (int y = 0; y < height; y++) {
        region.GetRowRuns(y, runs);
        uint8_t* row = Row(y);
        int x = 0;
        for (int i = 0; i < runs.Size() && !runs[i].IsTerminator(); i++) {
            const int start = std::clamp<int>(runs[i].Start, 0, width);
            const int end = std::clamp<int>(runs[i].End, 0, width);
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
    for (int y = std::max(0, bounds.top); y < std::min(height, bounds.bottom); y++) {
        region.GetRowRuns(y, runs);
        uint8_t* row = Row(y);
        for (int i = 0; i < runs.Size() && !runs[i].IsTerminator(); i++) {
            const int start = std::clamp<int>(runs[i].Start, 0, width);
            const int end = std::clamp<int>(runs[i].End, 0, width);
            if (end > start) {
                std::memset(row + start, white, end - start);
            }
        }
    }
}

int CGrayPixels::EraseSpecks(const OxObj::CRect& rect, int maxArea, int maxExtent) {
    const int left = std::max(0, rect.left);
    const int top = std::max(0, rect.top);
    const int right = std::min(width, rect.right);
    const int bottom = std::min(height, rect.bottom);
    if (left >= right || top >= bottom || maxArea <= 0 || maxExtent <= 0) {
        return 0;
    }
    const int zoneWidth = right - left;
    const auto at = [&](int x, int y) { return static_cast<size_t>(y - top) * zoneWidth + (x - left); };
    const uint8_t darkBelow = 128;
    std::vector<uint8_t> seen(static_cast<size_t>(zoneWidth) * (bottom - top), 0);
    std::vector<std::pair<int, int>> component;
    std::vector<std::pair<int, int>> pending;
    int erased = 0;
    for (int y = top; y < bottom; y++) {
        for (int x = left; x < right; x++) {
            if (seen[at(x, y)] != 0 || Row(y)[x] >= darkBelow) {
                continue;
            }
            // The whole component, followed out of the zone too: one that
            // reaches past the zone's edge is not wholly inside it.
            component.clear();
            pending.assign(1, {x, y});
            seen[at(x, y)] = 1;
            bool inside = true;
            int minX = x, maxX = x, minY = y, maxY = y;
            while (!pending.empty()) {
                const auto [px, py] = pending.back();
                pending.pop_back();
                component.emplace_back(px, py);
                minX = std::min(minX, px);
                maxX = std::max(maxX, px);
                minY = std::min(minY, py);
                maxY = std::max(maxY, py);
                for (int dy = -1; dy <= 1; dy++) {
                    for (int dx = -1; dx <= 1; dx++) {
                        const int nx = px + dx;
                        const int ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height || Row(ny)[nx] >= darkBelow) {
                            continue;
                        }
                        if (nx < left || ny < top || nx >= right || ny >= bottom) {
                            inside = false;
                            continue;
                        }
                        if (seen[at(nx, ny)] == 0) {
                            seen[at(nx, ny)] = 1;
                            pending.emplace_back(nx, ny);
                        }
                    }
                }
            }
            const bool small = static_cast<int>(component.size()) <= maxArea && maxX - minX + 1 <= maxExtent &&
                               maxY - minY + 1 <= maxExtent;
            if (inside && small) {
                for (const auto& [px, py] : component) {
                    Row(py)[px] = white;
                }
                erased++;
            }
        }
    }
    return erased;
}

} // namespace EngineHost
