// Paragraphs of a text block, found from the geometry of its lines, and the
// place of a paragraph in its column.
//
// A new paragraph starts before a line
//   - below a gap clearly larger than the block's usual gap between lines;
//   - of a clearly other size than the line above (a heading and its text);
//   - that begins with a list mark ("•", "-", "1.", "a)") while the line
//     above does not continue it;
//   - when the line above ends so short of the block's right edge that the
//     first word of this line would have fitted there, with the white the
//     block's lines leave between their words;
//   - that is indented against the block's usual left edge while the line
//     above is not;
//   - after a line whose last words stand apart from the others by a white
//     far wider than a space (a name, then a date at the right).
// A line above that ends with a word broken by a hyphen goes on in the next
// line: neither its shortness nor the next line's indent ends the paragraph.
// Lengths are pixels at the page's resolution; the tolerances are shares of
// the text's height, so that they hold at every size and resolution.
#pragma once

#include <vector>

#include "DocumentModel.h"

namespace Engine::Export {

class CParagraphFinder {
public:
    // The paragraphs of the lines of one block (in reading order), each with
    // its font size (the lines' own sizes where they have them, else
    // measured), rectangle and line pitch: the pitch of the block's run of
    // lines of one body text where the paragraph's own lines keep to it, so
    // that a column of short paragraphs shares one pitch. The block's frame
    // is the rectangle of its area on the page.
    static std::vector<CDocParagraph> Split(std::vector<CDocLine> lines, const OxObj::CRect& frame, int resolution);

    // Whether the paragraph's lines are short lines set one under the other
    // (a list, an address, verse): each starts at one left edge and ends well
    // short of its column's right one, and they are not justified to one
    // right edge. Running text fills its measure but for its last line.
    static bool KeepsLineBreaks(const CDocParagraph& paragraph, int columnLeft, int columnRight, int resolution);

    // Each line of the paragraphs as a paragraph of its own, with the face
    // and size of the paragraph it was in.
    static std::vector<CDocParagraph> OnePerLine(std::vector<CDocParagraph> paragraphs);

    // Sets the paragraph's alignment and indents against the column that
    // holds it (its left and right edges).
    static void Place(CDocParagraph& paragraph, int columnLeft, int columnRight, int resolution);

    // Where a document's box of the paragraph's first line starts and that
    // of its last line ends, as y on the page. A document stands its lines
    // on their base lines, and a line's box reaches the written face's
    // ascent above its base line and its descent below it, wherever the ink
    // ends: a line without descenders ends on its base line, its box a
    // descent lower. A line pitch taller than the face's own line adds its
    // extra white above the line.
    static int BoxTop(const CDocParagraph& paragraph, int resolution);
    static int BoxBottom(const CDocParagraph& paragraph, int resolution);
    // Where the document's box of the paragraph's line (an index into its lines) ends.
    static int LineBoxBottom(const CDocParagraph& paragraph, size_t line, int resolution);
    // Whether the paragraph's lines are written at exactly its pitch rather than at least it: a pitch
    // closer than the written face's own line (tight leading) would be set at the face's line, a
    // little taller than on the page at every line, so that a column runs longer than the page. A
    // pitch under the type's size (lines that would overlap) is no leading to keep and stays a least.
    static bool SetsExactPitch(const CDocParagraph& paragraph, int resolution);
};

// Whether the word would have fitted in the room at the end of the line above it: its ink (half an
// em a letter where it has no place) and the white the lines leave between words (the usual space
// measured, at least a share of the em). A line that leaves such room ends its paragraph.
bool FitsInRoom(const CDocWord& word, int room, double em, int usualSpace = 0);

// The paragraphs with each line that starts with a bullet made the start of
// a list item of its own (its paragraph's lines up to the next such line).
std::vector<CDocParagraph> SplitListItems(std::vector<CDocParagraph> paragraphs);

} // namespace Engine::Export
