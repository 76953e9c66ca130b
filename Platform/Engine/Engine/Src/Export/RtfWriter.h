// Rich text (format 0): paragraphs with their font sizes and styles, tables
// as table rows with merged cells, pictures as PNG pictures, a section per
// section of the page with its columns (flowing text without the layout),
// a page break between pages.
#pragma once

#include <string>

#include "DocumentModel.h"
#include "ExportParams.h"

namespace Engine::Export {

class CRtfWriter {
public:
    static std::string Write(const CDocument& document, const CExportOptions& options);
};

} // namespace Engine::Export
