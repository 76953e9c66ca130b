// The invisible text layer of searchable PDF pages: every positioned word of
// a page drawn in text render mode 3 (neither filled nor stroked) over its
// place, each word stretched to its rectangle, so that a reader finds,
// selects and copies the text where the page image shows it.
//
// The layer's font is a composite font whose character codes are the UTF-16
// code units of the text, each drawn with the one empty glyph (500 units
// wide) of an embedded glyphless TrueType program, with a map back to
// Unicode for text extraction.
#pragma once

#include <string>

#include <qpdf/QPDF.hh>

#include "DocumentModel.h"

namespace Engine::Export {

class CPdfTextLayer {
public:
    // The name of the font in a page's /Font resources.
    static constexpr const char* FontResourceName = "/CalvexText";

    // The font objects (made once per file).
    static QPDFObjectHandle MakeFont(QPDF& pdf);
    // The content operators of the page's words, in the space of the page
    // image measured in points (origin bottom left). Empty when the page has
    // no positioned word.
    static std::string Content(const CDocPage& page);
};

} // namespace Engine::Export
