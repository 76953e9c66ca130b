// Scans made from PDF pages: a page drawn by poppler as a grey picture, and a
// PDF of one grey picture over the whole page, as a scanner hands it over.
#pragma once

#include <leptonica/allheaders.h>

#include <memory>
#include <string>

namespace EngineTesting {

struct CPixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using CPix = std::unique_ptr<PIX, CPixDeleter>;

// The first page of the PDF drawn at dpi as an 8-bit grey picture; none when
// the file does not open.
CPix RenderGreyPage(const std::string& pdf, int dpi);
// The same at unequal resolutions across and down the page.
CPix RenderGreyPage(const std::string& pdf, int xDpi, int yDpi);

// Writes a PDF of one page as large as the picture at dpi, the picture on it
// as a JPEG.
void WriteGreyPicturePdf(const std::string& path, PIX* grey, int dpi);
// The JPEG quality of the scans: a scanner's usual setting.
constexpr int scanJpegQuality = 90;
// The same for an 8-bit grey or a 32-bit colour picture (a colour scan);
// hiddenText, when given, is content drawn over the picture invisible (text
// render mode 3), with /F1 Helvetica: the text layer of an earlier recognition.
void WritePicturePdf(const std::string& path, PIX* picture, int dpi, const std::string& hiddenText = std::string(),
                     int quality = scanJpegQuality);

// Content operators that draw the 8-bit grey picture's ink (pixels darker
// than the middle grey) at dpi as filled black rectangles, one for each run
// of a row, on a page as large as the picture: the page's letters as drawn
// shapes, with no text of their own.
std::string InkAsShapes(PIX* grey, int dpi);

} // namespace EngineTesting
