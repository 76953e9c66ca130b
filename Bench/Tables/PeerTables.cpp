/*
 * Reads the peer's tab-separated lines, keeps those of one algorithm and gathers their cells in a
 * map ordered by page number, so the tables come out in page order whatever the order of the
 * lines.
 */
#include "PeerTables.h"

#include <fstream>
#include <map>
#include <sstream>

namespace TablesBench {

const std::vector<std::string>& PeerAlgorithms() {
    static const std::vector<std::string> algorithms = {"y-groups", "header-position", "rects-boundaries"};
    return algorithms;
}

std::vector<EngineTesting::CTruthTable> PeerTables(const std::string& tsv, const std::string& algorithm) {
    std::map<int, EngineTesting::CTruthTable> pages;
    std::ifstream file(tsv);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string name, page, row, column, text;
        // The last field is read to the end of the line, so it may hold tabs itself. A line with
        // too few fields, or with an empty text, is passed over.
        if (!std::getline(fields, name, '\t') || name != algorithm || !std::getline(fields, page, '\t') ||
            !std::getline(fields, row, '\t') || !std::getline(fields, column, '\t') || !std::getline(fields, text)) {
            continue;
        }
        EngineTesting::CTruthCell cell;
        cell.Row = std::stoi(row);
        cell.Column = std::stoi(column);
        cell.Text = text;
        pages[std::stoi(page)].Cells.push_back(cell);
    }
    std::vector<EngineTesting::CTruthTable> tables;
    for (auto& [page, table] : pages) {
        tables.push_back(std::move(table));
    }
    return tables;
}

} // namespace TablesBench
