/*
 * Compares found tables with the true ones in two independent ways. AddPage pairs whole tables by
 * the texts they share, and apart from that compares the neighbour relations of all tables on the
 * page, so a table that was split or joined can still earn the relations it kept. It only adds to
 * the counts and notes; F1 and Print work out their ratios from these totals, which makes the
 * figures those of the whole set and not a mean over pages.
 */
#include "TableScore.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace TablesBench {

using EngineTesting::CTruthTable;

namespace {

// A table matches when the texts they share are at least this share of the
// cell texts of each.
constexpr double matchingShare = 0.5;

// Drops spaces, tabs and line feeds altogether, so "a b" and "ab" are the same text. An empty
// result marks a blank cell.
std::string Normal(const std::string& text) {
    std::string normal;
    for (char code : text) {
        if (code != ' ' && code != '\t' && code != '\n') {
            normal += code;
        }
    }
    return normal;
}

using TRelation = std::tuple<std::string, std::string, char>;

// The relations of a table: every cell with the nearest filled cell right of
// it on each of its rows and below it on each of its columns.
std::multiset<TRelation> Relations(const CTruthTable& table) {
    // The grid is as large as the cells with their spans reach: a cell in row 1 with a RowSpan of
    // 2 makes it at least 3 rows high.
    int rows = 0;
    int columns = 0;
    for (const auto& cell : table.Cells) {
        rows = std::max(rows, cell.Row + cell.RowSpan);
        columns = std::max(columns, cell.Column + cell.ColumnSpan);
    }
    std::vector<int> grid(static_cast<size_t>(rows * columns), -1);
    for (size_t i = 0; i < table.Cells.size(); i++) {
        const auto& cell = table.Cells[i];
        // Blank cells leave their places at -1, so the search for a neighbour passes over them.
        if (Normal(cell.Text).empty()) {
            continue;
        }
        for (int r = cell.Row; r < cell.Row + cell.RowSpan; r++) {
            for (int c = cell.Column; c < cell.Column + cell.ColumnSpan; c++) {
                grid[static_cast<size_t>(r * columns + c)] = static_cast<int>(i);
            }
        }
    }
    // Pairs of cell indices, each kept once: when two cells lie side by side over the same two
    // rows, both rows find the pair, yet it is one relation.
    std::set<std::tuple<int, int, char>> pairs;
    const auto at = [&](int r, int c) { return grid[static_cast<size_t>(r * columns + c)]; };
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) {
            const int cell = at(r, c);
            if (cell < 0) {
                continue;
            }
            for (int next = c + 1; next < columns; next++) {
                // The other places of a spanning cell hold its own index and are no neighbours.
                if (at(r, next) >= 0 && at(r, next) != cell) {
                    pairs.insert({cell, at(r, next), 'r'});
                    break;
                }
            }
            for (int next = r + 1; next < rows; next++) {
                if (at(next, c) >= 0 && at(next, c) != cell) {
                    pairs.insert({cell, at(next, c), 'd'});
                    break;
                }
            }
        }
    }
    // A multiset, because different pairs of cells may have equal texts and each of them counts.
    std::multiset<TRelation> relations;
    for (const auto& [from, to, direction] : pairs) {
        relations.insert({Normal(table.Cells[static_cast<size_t>(from)].Text),
                          Normal(table.Cells[static_cast<size_t>(to)].Text), direction});
    }
    return relations;
}

// The size of the intersection with repeats: {a, a, b} and {a, b, b} have 2 in common. The
// multisets supply the sorted order that set_intersection needs.
template <class T>
long Common(const std::multiset<T>& a, const std::multiset<T>& b) {
    std::vector<T> both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return static_cast<long>(both.size());
}

std::multiset<std::string> Texts(const CTruthTable& table) {
    std::multiset<std::string> texts;
    for (const auto& cell : table.Cells) {
        if (!Normal(cell.Text).empty()) {
            texts.insert(Normal(cell.Text));
        }
    }
    return texts;
}

// Both shares must be reached. With 10 true texts, a found table of 8 that shares 5 matches (5 of
// 10, 5 of 8), while one of 4 that shares all 4 does not (4 of 10). Without the test for empty,
// two tables without text would match at 0 of 0.
bool Matches(const CTruthTable& truth, const CTruthTable& found) {
    const auto truthTexts = Texts(truth);
    const auto foundTexts = Texts(found);
    const long common = Common(truthTexts, foundTexts);
    return !foundTexts.empty() && common >= matchingShare * static_cast<double>(truthTexts.size()) &&
           common >= matchingShare * static_cast<double>(foundTexts.size());
}

double Ratio(long part, long whole) { return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0; }

} // namespace

void CTableScore::AddPage(const std::string& name, const std::vector<CTruthTable>& truth,
                          const std::vector<CTruthTable>& found) {
    truthTables += static_cast<int>(truth.size());
    foundTables += static_cast<int>(found.size());
    // Each found table can be used up by one true table only; the first that matches in page order
    // is taken, not the best.
    std::vector<bool> used(found.size(), false);
    for (size_t t = 0; t < truth.size(); t++) {
        bool matched = false;
        for (size_t f = 0; f < found.size() && !matched; f++) {
            if (!used[f] && Matches(truth[t], found[f])) {
                used[f] = matched = true;
            }
        }
        matchedTruth += matched ? 1 : 0;
        if (!matched) {
            notes.push_back(name + ": table " + std::to_string(t + 1) + " not found");
        }
    }
    for (size_t f = 0; f < found.size(); f++) {
        matchedFound += used[f] ? 1 : 0;
        if (!used[f]) {
            const auto texts = Texts(found[f]);
            notes.push_back(name + ": a table that is none (" + std::to_string(texts.size()) + " cells, first \"" +
                            (found[f].Cells.empty() ? "" : found[f].Cells.front().Text) + "\")");
        }
    }
    // The relations of the page's tables are pooled, whether or not the tables were paired above.
    std::multiset<TRelation> truthSet;
    std::multiset<TRelation> foundSet;
    for (const auto& table : truth) {
        truthSet.merge(Relations(table));
    }
    for (const auto& table : found) {
        foundSet.merge(Relations(table));
    }
    const long common = Common(truthSet, foundSet);
    truthRelations += static_cast<long>(truthSet.size());
    foundRelations += static_cast<long>(foundSet.size());
    matchedRelations += common;
    char line[160];
    // A very long page name cuts the line short at the buffer's size.
    std::snprintf(line, sizeof line, "%s: relations %ld of %ld found, %ld of %ld right", name.c_str(), common,
                  static_cast<long>(truthSet.size()), common, static_cast<long>(foundSet.size()));
    notes.push_back(line);
}

// The harmonic mean of precision and recall: 6 right of 8 found and 12 true give 0.75 and 0.5, so
// 0.6. With nothing right it is 0, without a division by zero.
double CTableScore::F1() const {
    const double precision = Ratio(matchedRelations, foundRelations);
    const double recall = Ratio(matchedRelations, truthRelations);
    return precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
}

void CTableScore::Print(const char* road, bool withNotes) const {
    const double precision = Ratio(matchedRelations, foundRelations);
    const double recall = Ratio(matchedRelations, truthRelations);
    const double f1 = F1();
    std::printf("%s: tables %d, found %d; detection precision %.3f, recall %.3f\n", road, truthTables, foundTables,
                Ratio(matchedFound, foundTables), Ratio(matchedTruth, truthTables));
    std::printf("%s: adjacency relations %ld, found %ld, right %ld; precision %.3f, recall %.3f, F1 %.3f\n", road,
                truthRelations, foundRelations, matchedRelations, precision, recall, f1);
    for (size_t i = 0; withNotes && i < notes.size(); i++) {
        std::printf("    %s\n", notes[i].c_str());
    }
}

} // namespace TablesBench
