// Word-processor documents (format 3, and the source of the converter's
// format 1): a WordprocessingML package. Paragraphs keep their font sizes and
// styles; tables are tables on the page's grid with merged cells; pictures
// are inline PNG pictures. With the layout kept each section of a page is a
// document section with its number of columns; otherwise the text flows with
// a page break between pages.
#pragma once

#include "DocumentModel.h"
#include "ExportParams.h"
#include "ZipPackage.h"

namespace Engine::Export {

class CDocxWriter {
public:
    static CZipPackage Write(const CDocument& document, const CExportOptions& options);
};

} // namespace Engine::Export
