// Plain text (formats 8, 9 and 10): one line per paragraph (or per line of
// the page with EGB_TextKeepLines), table rows with their cells apart by
// tabs, pages apart by an empty line (a form feed with EGB_TextPageBreaks).
// Format 10 is UTF-8, 8 UTF-16 (little-endian, with its byte-order mark), 9
// Latin-1 (characters beyond it become '?').
#pragma once

#include <string>

#include "DocumentModel.h"
#include "ExportParamsImpl.h"

namespace Engine::Export {

class CTextWriter {
public:
    // The file's bytes.
    static std::string Write(const CDocument& document, const CExportOptions& options, int format);
    // The text before encoding.
    static std::u16string Text(const CDocument& document, const CExportOptions& options);
};

} // namespace Engine::Export
