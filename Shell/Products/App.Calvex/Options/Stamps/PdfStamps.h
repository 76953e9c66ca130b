// Stamps drawn into a written PDF file: the Bates stamp of a template on
// every page, numbered from the template's counter, and single stamps on
// chosen pages. The file is rewritten in place (through a temporary file
// beside it, so that a failure leaves it as it was).
#pragma once

#include <vector>

#include "Host/MarkedAreas.h"
#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Options/Stamps/StampTemplates.h"

// One stamp of a page: the page (from 1) and the block, its rectangle in
// points from the page's top left corner.
struct CPageStamp {
    int Page = 1;
    CStampBlock Block;
};

class IPdfStampWriter {
public:
    virtual ~IPdfStampWriter() = default;
    // The size of every page in points (as shown); false with the reason
    // when the file cannot be read.
    virtual bool ReadPageSizes(const OxObj::CUnicodeString& path, OxObj::CArray<CStampRect>& sizes,
                               OxObj::CUnicodeString& error) = 0;
    // Draws the stamps on their pages; false with the reason when the file stays as it was.
    virtual bool DrawStamps(const OxObj::CUnicodeString& path, const OxObj::CArray<CPageStamp>& stamps,
                            OxObj::CUnicodeString& error) = 0;
};

// The writer on qpdf.
IPdfStampWriter& GetPdfStampWriter();

// The room in points between a stamp's border and its text.
constexpr int StampBorderPad = 3;

// The size in points a stamp's text takes in the standard fonts the writer uses.
void MeasureStampText(const CStampBlock& block, int& width, int& height);

// The numbers a stamped file took from its template's counter.
struct CTakenBatesNumbers {
    int64_t first = -1;
    int pageCount = 0;
};

// Numbers every page of the file with the template (the numbers taken from
// its counter) and draws the stamps; false with the reason on failure. The
// numbers of a file that was not stamped are given back
// (IBatesTemplate::ReturnNumbers: unless another run has taken the following
// ones, the counter stands as before; the count may skip, it never repeats).
// taken (if given) receives the numbers of a stamped file, for a caller that
// may still drop the file to give them back.
bool StampBatesPdf(const OxObj::CUnicodeString& path, IBatesTemplate& batesTemplate, OxObj::CUnicodeString& error,
                   IPdfStampWriter& writer = GetPdfStampWriter(), CTakenBatesNumbers* taken = nullptr);

// The stamps a user placed on one page of a written file, in page-image
// pixels at the page image's resolution.
struct CPlacedPageStamps {
    int Resolution = 0;
    std::vector<CMarkedArea> Stamps;
};

// Draws the placed stamps on the file's pages (pages[n - 1] on its page n)
// where they lie on the page images; nothing to draw leaves the file as it
// is. False with the reason on failure (the file then stays as it was).
bool StampPlacedPdf(const OxObj::CUnicodeString& path, const std::vector<CPlacedPageStamps>& pages,
                    OxObj::CUnicodeString& error, IPdfStampWriter& writer = GetPdfStampWriter());

// A stamp block's text and look as a stamp placed on a page image of that
// resolution, its rectangle (at the origin) as large as its text in the
// fonts the writer draws with.
CMarkedArea PlacedStampOf(const CStampBlock& block, int resolution);
// A placed stamp as the block of a page image of that size and resolution.
CStampBlock StampBlockOf(const CMarkedArea& stamp, int pageWidth, int pageHeight, int resolution);
