#include "CellSizes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

#include "FontSizeMeter.h"

namespace Engine::Export {

namespace {

// A row keeps a size of its own from this many measured paragraphs: one cell
// alone measuring large is a misread more often than a heading.
constexpr size_t rowSizeParagraphs = 2;
// A row whose median size is this many times the table's is set larger: a
// bold heading row of the table's size measures up to a half point (a
// twentieth) above it, a heading in larger type a fifth and more.
constexpr double largerRowRatio = 1.2;

int HalfPoints(double points) { return static_cast<int>(std::lround(points * 2)); }

double MedianPoints(std::vector<int> halfPoints) { return Median(std::move(halfPoints)) / 2.0; }

// The lower middle of a row's sizes: of two cells the smaller, so that one
// misread cell does not lift its row.
double LowerMedianPoints(std::vector<int> halfPoints) {
    const auto middle = halfPoints.begin() + static_cast<std::ptrdiff_t>((halfPoints.size() - 1) / 2);
    std::nth_element(halfPoints.begin(), middle, halfPoints.end());
    return *middle / 2.0;
}

} // namespace

bool PlainlyLargerCellSize(double points, double tableSize) {
    return tableSize > 0 && points >= largerRowRatio * tableSize;
}

void EvenMeasuredCellSizes(CDocTable& table, const std::vector<bool>& measured) {
    const auto isMeasured = [&](size_t i) { return i < measured.size() && measured[i]; };
    std::map<int, std::vector<int>> rows;
    std::vector<int> whole;
    for (size_t i = 0; i < table.Cells.size(); i++) {
        if (!isMeasured(i)) {
            continue;
        }
        for (const CDocParagraph& paragraph : table.Cells[i].Paragraphs) {
            if (paragraph.FontSize > 0) {
                whole.push_back(HalfPoints(paragraph.FontSize));
                if (table.Cells[i].RowSpan == 1) {
                    rows[table.Cells[i].Row].push_back(HalfPoints(paragraph.FontSize));
                }
            }
        }
    }
    if (whole.empty()) {
        return;
    }
    const double tableSize = MedianPoints(whole);
    for (size_t i = 0; i < table.Cells.size(); i++) {
        if (!isMeasured(i)) {
            continue;
        }
        CDocCell& cell = table.Cells[i];
        double size = tableSize;
        if (const auto row = rows.find(cell.Row);
            cell.RowSpan == 1 && row != rows.end() && row->second.size() >= rowSizeParagraphs) {
            const double rowSize = LowerMedianPoints(row->second);
            size = PlainlyLargerCellSize(rowSize, tableSize) ? rowSize : tableSize;
        }
        for (CDocParagraph& paragraph : cell.Paragraphs) {
            paragraph.FontSize = size;
        }
    }
}

} // namespace Engine::Export
