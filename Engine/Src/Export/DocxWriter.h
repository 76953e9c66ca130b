// Word-processor documents (format 3, and the source of the converter's
// format 1): a WordprocessingML package. Paragraphs keep their faces, font
// sizes and styles; tables are tables on the page's grid with merged cells;
// pictures are PNG pictures. With the layout kept each section of a page is a
// document section with its number of columns, pictures are anchored at their
// place on the page and paragraphs out of the text flow stand in frames there;
// otherwise the text flows, pictures inline, with a page break between pages.
#pragma once

#include "DocumentModel.h"
#include "ExportParamsImpl.h"
#include "ZipPackage.h"

namespace Engine::Export {

class CDocxWriter {
public:
    static CZipPackage Write(const CDocument& document, const CExportOptions& options);
};

} // namespace Engine::Export
