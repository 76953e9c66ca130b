// Scans written by the tests: a page of a PDF drawn as a grey picture, the
// way a scanner hands it over.
#pragma once

#include <functional>
#include <string>

#include "PageScan.h"

namespace EngineTesting {

// A line of plain words at least length characters long, a different one for
// every seed: the text of the drawn pages that are scanned.
std::string ScanProseLine(int seed, size_t length);

// The picture turned by degrees (clockwise) and then by quarter turns.
CPix Turned(const CPix& pix, double degrees, int quarters);

// A scan of the first page of textPdf: drawn by poppler at dpi, turned as
// quarters and skewed by skew degrees (clockwise), as one grey JPEG picture
// over the whole page of the PDF written to path. mark, when given, draws on
// the grey picture first (what the scanner saw besides the page: a shade).
void WriteScan(const std::string& textPdf, const std::string& path, int dpi, int quarters = 0, double skew = 0,
               const std::function<void(PIX*)>& mark = nullptr);

} // namespace EngineTesting
