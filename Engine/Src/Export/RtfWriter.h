// Rich text (format 0): paragraphs with their faces, font sizes and styles,
// tables as table rows with merged cells, pictures as PNG pictures, a section
// per section of the page with its columns, pictures and the paragraphs out
// of the text flow in frames at their place on the page (flowing text
// without the layout), a page break between pages.
#pragma once

#include <string>

#include "DocumentModel.h"
#include "ExportParamsImpl.h"

namespace Engine::Export {

class CRtfWriter {
public:
    static std::string Write(const CDocument& document, const CExportOptions& options);
};

} // namespace Engine::Export
