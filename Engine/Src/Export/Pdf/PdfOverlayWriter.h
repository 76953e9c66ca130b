// The source PDF with a text layer (format 21): each exported page is its
// source file's own page, content, resources and annotations kept, and a
// page whose words were recognised (not a born-digital page with its own
// text) gets the invisible text layer on top. The file keeps the source's
// encryption. The PDF group's source file and password open the source; a
// page without a PDF source is ERR_ENGINE_EXPORT_NO_SOURCE_PDF.
#pragma once

#include <string>
#include <vector>

#include "AtomicFile.h"
#include "Engine/Batch.h"
#include "ExportParamsImpl.h"
#include "ExportProgress.h"

namespace Engine::Export {

class CPdfOverlayWriter {
public:
    // false when progress asked to stop; a qpdf failure (a source that
    // cannot be read) is ERR_ENGINE_EXPORT_PDF_FAILED.
    static bool Write(const std::vector<IBatchPage*>& pages, const CExportOptions& options, CAtomicFile& file,
                      CExportProgress& progress);
};

} // namespace Engine::Export
