// Searchable PDF (format 6) and archive PDF (format 20): each page its page
// image, with the invisible text layer of its words on top. The image is
// reduced to the PDF group's resolution when that is lower than the page's.
// An archive file is PDF 1.7 without object streams, with XMP metadata
// naming it PDF/A-2b, an RGB output intent and every font embedded.
#pragma once

#include <string>
#include <vector>

#include "Engine/Batch.h"
#include "ExportParams.h"
#include "ExportProgress.h"

namespace Engine::Export {

class CSearchablePdfWriter {
public:
    // Writes the pages to path; false when progress asked to stop (the file
    // is then incomplete). A qpdf failure is ERR_ENGINE_EXPORT_PDF_FAILED.
    static bool Write(const std::vector<IBatchPage*>& pages, const CExportOptions& options, const std::string& path,
                      CExportProgress& progress);
};

} // namespace Engine::Export
