// The width a document sets text in: the face a writer names for a paragraph's
// family (Times New Roman, Arial, Courier New, as the system's fonts stand in
// for them with faces of the same widths), its weight, slant and point size.
// A page's own face often sets wider or narrower than the document's, so a
// frame as wide as the text on the page can be too narrow for the same text in
// the document.
#pragma once

#include <string>
#include <vector>

#include "DocumentModel.h"

namespace Engine::Export {

class CTextWidthMeter {
public:
    // The slack a measured line's width gets, as a share of it (1/slackParts):
    // a reader's layout rounds each letter's advance to its own units.
    static constexpr int slackParts = 40;

    // The advance width in points of the text set on one line in the face of
    // the family at the size (points); 0 for empty text or a size of 0 or less.
    static double Points(const std::u16string& text, TDocFontFamily family, bool bold, bool italic, double size);
    // The advance widths in points of each of the texts set on one line, in
    // one measuring context.
    static std::vector<double> Points(const std::vector<std::u16string>& texts, TDocFontFamily family, bool bold,
                                      bool italic, double size);

    // The width in pixels at the resolution that the paragraph's widest line
    // takes in the document's face at the paragraph's size and style.
    static int WidestLine(const CDocParagraph& paragraph, int resolution);
    // The room in pixels at the resolution that each of the texts, set on a
    // line of its own in the document's face at the paragraph's size and
    // style, needs: its width with the slack (0 for no text).
    static std::vector<int> LineRooms(const std::vector<std::u16string>& texts, const CDocParagraph& paragraph,
                                      int resolution);
};

} // namespace Engine::Export
