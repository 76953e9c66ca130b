// The tables the peer table finder wrote beside a PDF (its ".peer.tsv":
// "algorithm, page, row, column, text" per cell), one table per page that
// has a cell, for one of the peer's extraction algorithms.
#pragma once

#include <string>
#include <vector>

#include "TablePageSet.h"

namespace TablesBench {

// The peer's extraction algorithms, in the order the benchmark prints them.
const std::vector<std::string>& PeerAlgorithms();

// The tables of the algorithm in page order; none when the file is missing.
std::vector<EngineTesting::CTruthTable> PeerTables(const std::string& tsv, const std::string& algorithm);

} // namespace TablesBench
