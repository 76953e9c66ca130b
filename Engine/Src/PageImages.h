// A PDF page as the host's page: its image at a resolution and a
// born-digital page's own objects.
#pragma once

#include "Host/Layout.h"
#include "PageRenderDevice.h"

class PDFDoc;

namespace Engine {

// Makes page index (0-based) of the document at the resolution: a scan
// (CPageScanDevice) finds whether it is one raster alone; else it is
// rendered through the device started for the document
// (CPageRenderDevice::startDoc) once at the resolution into
// a grey document when every pixel is grey, else a colour one (the host
// derives the black-and-white image when it is asked for); a page that is
// one raster alone (see CPageRaster) is its raster's own decoded pixels
// instead, placed as the page shows them, under the same grey or colour rule
// (one buffer with the raster's own-object record where the raster already
// stands as the page shows it). It keeps the
// page's own objects: its words when readWords (read by a third pass under
// the page's limits, the time limit running on; one text run per word with
// its characters' boxes, font name and size), its raster images, shadings
// and drawings. Raises ERR_ENGINE_PDF_IMAGE_TOO_LARGE,
// ERR_ENGINE_PDF_RENDER_TIME_LIMIT (the time or the operation limit of the
// render or of the words' pass) or
// ERR_ENGINE_PDF_DRAWING_TOO_LARGE when a limit ends the render,
// ERR_ENGINE_PDF_RENDER_FAILED when nothing was drawn; returns null where
// errors cannot be thrown. The page is drawn turned on by turn degrees
// clockwise (0, 90, 180 or 270) from the way it shows, its objects with it;
// uprightTurn, when given, is told the turn on from there that stands its
// words upright: the turn of the lines more than half of their characters
// stand on, else 0 (a page of upright text with a line set sideways).
OxObj::CPtr<IAnalysisPage> MakeHostPage(PDFDoc& document, CPageScanDevice& scan, CPageRenderDevice& device,
                                        bool readWords, int index, int resolution, const CRenderLimits& limits,
                                        const OxObj::CUnicodeString& name, bool* drewNothing = nullptr,
                                        CSourceImage* sourceImage = nullptr, int turn = 0, int* uprightTurn = nullptr);

// Whether page index draws nothing at all (white paper, no words), found by
// the first pass of MakeHostPage and the words' pass alone, without a page
// image; false also when a limit stops a pass (the render then says why).
bool PageDrawsNothing(PDFDoc& document, CPageScanDevice& scan, int index, int resolution, const CRenderLimits& limits);

} // namespace Engine
