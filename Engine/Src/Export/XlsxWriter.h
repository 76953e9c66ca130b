// Spreadsheets (format 5, and the source of the converter's format 4): a
// SpreadsheetML package with one sheet per table, its cells in their cells
// (merged cells kept), and, unless EGB_SheetIgnoreOuterText, a first sheet
// "Text" with one row per paragraph outside tables. With EGB_SheetNumbers a
// cell whose text is a number is written as a number, with a number format
// that shows it as the page did (see NumberCell.h). The pages' pictures are a
// drawing over the first sheet, each where it stood on its page, the pages
// one below the other.
#pragma once

#include <string>

#include "DocumentModel.h"
#include "ExportParamsImpl.h"
#include "ZipPackage.h"

namespace Engine::Export {

class CXlsxWriter {
public:
    static CZipPackage Write(const CDocument& document, const CExportOptions& options);
    // The cell reference of a place: (0, 0) is "A1", column 26 is "AA".
    static std::string CellReference(int row, int column);
};

} // namespace Engine::Export
