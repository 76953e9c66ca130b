// The scores of one road over the pages: a found table is the page's table
// when they share at least half of the cell texts of each; the adjacency
// relations are each cell with its nearest filled neighbour to the right
// and below, compared by their texts (white space left out).
#pragma once

#include <string>
#include <vector>

#include "TablePageSet.h"

namespace TablesBench {

class CTableScore {
public:
    // Adds a page: its tables and the ones found; what was missed and what
    // was found wrongly is described in the page's notes.
    void AddPage(const std::string& name, const std::vector<EngineTesting::CTruthTable>& truth,
                 const std::vector<EngineTesting::CTruthTable>& found);
    // The summary lines of the road, with the pages' notes when asked.
    void Print(const char* road, bool withNotes = true) const;
    double F1() const;

private:
    int truthTables = 0;
    int foundTables = 0;
    int matchedTruth = 0;
    int matchedFound = 0;
    long truthRelations = 0;
    long foundRelations = 0;
    long matchedRelations = 0;
    std::vector<std::string> notes;
};

} // namespace TablesBench
