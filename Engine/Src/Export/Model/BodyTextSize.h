// The type size of a page's body text read from its image: one size for all
// of it. Each paragraph is sized from its own lines, and a paragraph of a
// line or two measures off the rest by a half point or a point (a blurred
// scan, a line of few letters whose widths do not tell the size), so that a
// page set in one size came out in two or three. The body text is the
// paragraphs in the face (family, bold, italic) of most of the page's lines
// whose letters' heights give the size most of those lines' heights give,
// or one half point off it; they take the size most of their lines are set
// at. Headings, captions and notes in another face or a size of their own
// keep theirs. A table in the body's face whose cells' letters' heights give
// the body's size, or one half point off it, is set at the body's size too:
// the body's size is what its lines' widths take in the document's face,
// larger than their heights give where the page's face is a wide one, and a
// table beside it at its heights' size reads much smaller than on the page.
// The body is set no larger than its lines stand apart on the page allow: a
// face with long rises and falls reads large by its heights, and at that
// size its lines would stand taller in the document and run onto a page more.
#pragma once

#include <vector>

#include "DocumentModel.h"

namespace Engine::Export {

// The paragraphs and the tables, all recognised at the page's resolution, of
// one page.
void EvenBodyTextSize(const std::vector<CDocParagraph*>& paragraphs, int resolution,
                      const std::vector<CDocTable*>& tables = {});

} // namespace Engine::Export
