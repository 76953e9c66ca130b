// HTML (formats 14 and 15): a well-formed HTML5 document in UTF-8. With the
// layout kept (format 14, layout value 2) each section is a row of its
// columns; otherwise the items flow. Tables keep their merged cells;
// pictures are embedded as PNG data.
#pragma once

#include <string>

#include "DocumentModel.h"
#include "ExportParams.h"

namespace Engine::Export {

class CHtmlWriter {
public:
    // title: the document's title (the result's name).
    static std::string Write(const CDocument& document, const CExportOptions& options, const std::u16string& title);
};

} // namespace Engine::Export
