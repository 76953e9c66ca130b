// Presentations (the source of the converter's formats 16 and 17): a flat
// OpenDocument presentation, one XML file. Each page is a slide of the
// page's size; each paragraph stands in a text frame at its place, its lines
// the page's lines at their point sizes; a table's cells are text frames at
// the cells' places, with lines where the page rules the table; a picture is
// the page's pixels there, embedded. The slide shows the page's content
// once, as editable text.
#pragma once

#include <string>

#include "DocumentModel.h"

namespace Engine::Export {

class CFodpWriter {
public:
    static std::string Write(const CDocument& document);
};

} // namespace Engine::Export
