// The batch's export (IBatch slot 36): the pages in one output format.
//
// Format codes: 0 RTF, 1 DOC, 3 DOCX, 4 XLS, 5 XLSX, 6 searchable PDF,
// 8/9/10 text (UTF-16, Latin-1, UTF-8), 14/15 HTML (14 with the layout kept
// when the HTML group says so), 16 PPT, 17 PPTX, 20 archive PDF (PDF/A-2b),
// 21 the source PDF with a text layer, 22 the word-processor document that
// an open document receives (rich text). DOC, XLS, PPT and PPTX come from
// DOCX, XLSX and the searchable PDF through LibreOffice's converter.
//
// The result is written to a temporary file beside the target and renamed
// into place only when complete: a failure, a stop or a killed process
// leaves the previous file as it was. An existing target is replaced only
// when the callback's MayOverwrite allows it.
#pragma once

#include <vector>

#include "Engine/Batch.h"
#include "Engine/ExportParams.h"

namespace Engine::Export {

class CExporter {
public:
    explicit CExporter(IExportParams* params) : params(params) {}

    // Returns 0 when the file was written, BR_Failed | BR_Incomplete when the
    // callback stopped the export (nothing written). Errors are check errors:
    // ERR_ENGINE_EXPORT_FORMAT_UNKNOWN, ERR_ENGINE_EXPORT_NOT_REPLACED,
    // ERR_ENGINE_EXPORT_WRITE_FAILED, ERR_ENGINE_EXPORT_PDF_FAILED,
    // ERR_ENGINE_EXPORT_NO_SOURCE_PDF, ERR_ENGINE_EXPORT_CONVERTER_MISSING,
    // ERR_ENGINE_EXPORT_CONVERTER_FAILED.
    DWORD Export(int format, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, const OxObj::CUnicodeString& path,
                 IBatchExportCallback* callback);

    // Whether the engine knows the format code.
    static bool IsKnownFormat(int format);
    // Whether the format's export measures recognised words on the page
    // image (their sizes, faces, weight and lean): the word-processor, HTML
    // and presentation documents.
    static bool MeasuresWords(int format);

    // Called before the pages to be exported in the format are recognised:
    // an office format's converter is started then, so that its start does
    // not hold up the export once the pages are done.
    static void PrepareFor(int format);

private:
    IExportParams* params;
};

} // namespace Engine::Export
