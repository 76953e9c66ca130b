#include "CellSizes.h"

#include <cmath>
#include <map>
#include <utility>

#include "FontSizeMeter.h"

namespace Engine::Export {

namespace {

// A column takes its own median from at least this many measured paragraphs.
constexpr size_t columnSizeParagraphs = 3;

int HalfPoints(double points) { return static_cast<int>(std::lround(points * 2)); }

double MedianPoints(std::vector<int> halfPoints) { return Median(std::move(halfPoints)) / 2.0; }

} // namespace

void EvenMeasuredCellSizes(CDocTable& table, const std::vector<bool>& measured) {
    const auto isMeasured = [&](size_t i) { return i < measured.size() && measured[i]; };
    std::map<int, std::vector<int>> columns;
    std::vector<int> whole;
    for (size_t i = 0; i < table.Cells.size(); i++) {
        if (!isMeasured(i)) {
            continue;
        }
        for (const CDocParagraph& paragraph : table.Cells[i].Paragraphs) {
            if (paragraph.FontSize > 0) {
                whole.push_back(HalfPoints(paragraph.FontSize));
                if (table.Cells[i].ColumnSpan == 1) {
                    columns[table.Cells[i].Column].push_back(HalfPoints(paragraph.FontSize));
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
        const auto column = columns.find(cell.Column);
        const bool ownColumn =
                cell.ColumnSpan == 1 && column != columns.end() && column->second.size() >= columnSizeParagraphs;
        const double size = ownColumn ? MedianPoints(column->second) : tableSize;
        for (CDocParagraph& paragraph : cell.Paragraphs) {
            paragraph.FontSize = size;
        }
    }
}

} // namespace Engine::Export
