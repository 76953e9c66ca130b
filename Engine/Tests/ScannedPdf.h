// Scans written by the tests: a page of a PDF drawn as a grey picture, the
// way a scanner hands it over.
#pragma once

#include <functional>
#include <string>

#include "PageScan.h"
#include "TestPdfWriter.h"

namespace EngineTesting {

// A line of plain words at least length characters long, a different one for
// every seed: the text of the drawn pages that are scanned.
std::string ScanProseLine(int seed, size_t length);

// An A4 page of prose lines in Helvetica of the size, the first baseline at
// top points from the page's foot and each next one pitch points below,
// each line about length characters (ScanProseLine from the seed on); the
// lines joined by spaces in text.
CTestPage ProsePage(int lines, int firstSeed, size_t length, int fontSize, int top, int pitch, std::string& text);

// The picture turned by degrees (clockwise) and then by quarter turns.
CPix Turned(const CPix& pix, double degrees, int quarters);

// A scan of the first page of textPdf: drawn by poppler at dpi, turned as
// quarters and skewed by skew degrees (clockwise), as one grey JPEG picture
// over the whole page of the PDF written to path. mark, when given, draws on
// the grey picture first (what the scanner saw besides the page: a shade).
void WriteScan(const std::string& textPdf, const std::string& path, int dpi, int quarters = 0, double skew = 0,
               const std::function<void(PIX*)>& mark = nullptr);

// A black-and-white scan of the first page of textPdf drawn by poppler at
// xDpi across and yDpi down (a fax machine's 200 x 100 dpi, a 2400 dpi
// archive scan), as one Flate-packed 1-bit picture over the whole page of the
// PDF written to path. mark, when given, draws on the black-and-white picture
// first (set bits are ink).
void WriteBitonalScan(const std::string& textPdf, const std::string& path, int xDpi, int yDpi,
                      const std::function<void(PIX*)>& mark = nullptr);

} // namespace EngineTesting
