#include "Page/Images/PaperSpeckle.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// A page is dithered when this share (in 1/100) of its squares holds this
// many lone dots at least: a clean page or a scan's grain leaves lone dots in
// a quarter of them at most, gathered in its pictures.
const int ditheredPageShare = 50;
const int squareDots = 2;
// A lone dot is paper where such dots cover less than one pixel in this many
// of the square round it; a pale photograph's dots cover several times more.
const int paperDotShare = 20;
// The square's half side, in 1/100 inch.
const int reachHundredths = 5;

} // namespace

OxObj::CPtr<CRLEImageBody> WithoutPaperSpeckle(const OxObj::CPtr<CRLEImageBody>& image, int resolution) {
    if (image.IsNull() || resolution <= 0) {
        return image;
    }
    const int width = image->Width();
    const int height = image->Height();
    if (width < 3 || height < 3) {
        return image;
    }
    const size_t stride = static_cast<size_t>(width);
    // The lone dots: runs of one pixel with no black pixel in the rows above
    // and below, from the column before to the one after. Each neighbouring
    // row is read through a cursor over its runs, moved on as the dots go
    // right, so no page-sized raster is made for a page that is not dithered.
    std::vector<std::pair<int, int>> dots; // (row, column), row by row, left to right
    // The page is dithered when lone dots lie all over it: in most of its
    // squares of a fifth of an inch, two or more. The dots of a scan's grain
    // or of a photograph binarised without dithering gather in the pictures.
    const int side = std::max(1, resolution / 5);
    const int columns = (width + side - 1) / side;
    const int rows = (height + side - 1) / side;
    std::vector<int> squares(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    // Whether the row of the cursor holds no ink from `from` to `to`.
    const auto clearFrom = [](const RLELine::CRun*& cursor, int from, int to) {
        while (!cursor->IsTerminator() && cursor->End() <= from) {
            cursor++;
        }
        return cursor->IsTerminator() || cursor->start > to;
    };
    for (int y = 0; y < height; y++) {
        const RLELine::CRun* above = y > 0 ? image->RowStart(y - 1) : nullptr;
        const RLELine::CRun* below = y + 1 < height ? image->RowStart(y + 1) : nullptr;
        for (const RLELine::CRun* run = image->RowStart(y); !run->IsTerminator(); run++) {
            const int x = run->start;
            if (run->End() - x == 1 && (above == nullptr || clearFrom(above, x - 1, x + 1)) &&
                (below == nullptr || clearFrom(below, x - 1, x + 1))) {
                dots.emplace_back(y, x);
                squares[static_cast<size_t>(y / side) * columns + x / side]++;
            }
        }
    }
    const auto dotted = std::count_if(squares.begin(), squares.end(), [](int dots) { return dots >= squareDots; });
    if (dotted * 100 < static_cast<std::ptrdiff_t>(squares.size()) * ditheredPageShare) {
        return image;
    }
    std::vector<std::uint8_t> lone(stride * static_cast<size_t>(height), 0);
    for (const auto& [y, x] : dots) {
        lone[y * stride + x] = 1;
    }
    // Lone dots per square, from sums over the rectangles from the origin.
    const size_t sumStride = stride + 1;
    std::vector<int> sums(sumStride * static_cast<size_t>(height + 1), 0);
    for (int y = 0; y < height; y++) {
        int row = 0;
        for (int x = 0; x < width; x++) {
            row += lone[y * stride + x];
            sums[(y + 1) * sumStride + x + 1] = sums[y * sumStride + x + 1] + row;
        }
    }
    const int reach = std::max(1, resolution * reachHundredths / 100);
    const OxObj::CPtr<CRLEImageBody> result(new CRLEImageBody(width, height));
    std::vector<RLELine::CRun> row;
    for (int y = 0; y < height; y++) {
        row.clear();
        const int top = std::max(0, y - reach);
        const int bottom = std::min(height, y + reach + 1);
        for (const RLELine::CRun* run = image->RowStart(y); !run->IsTerminator(); run++) {
            if (lone[y * stride + run->start] != 0) {
                const int left = std::max(0, run->start - reach);
                const int right = std::min(width, run->start + reach + 1);
                const int dots = sums[bottom * sumStride + right] - sums[top * sumStride + right] -
                                 sums[bottom * sumStride + left] + sums[top * sumStride + left];
                if (dots * paperDotShare < (right - left) * (bottom - top)) {
                    continue;
                }
            }
            row.push_back(*run);
        }
        row.push_back(RLELine::Terminator);
        result->AppendRow(row.data());
    }
    return result;
}
