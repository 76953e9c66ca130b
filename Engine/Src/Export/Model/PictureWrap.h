// Whether text passes beside a picture anchored at its place on the page.
#pragma once

#include <algorithm>

#include "OxObj/Geometry.h"

namespace Engine::Export {

// Text passes beside an anchored picture only where its column leaves room
// for text there: at least a quarter of the column's width on one side. In a
// narrower strip a line would hold a word or two, and a line of the text
// above that a document's face sets a little lower would run down it a word
// a line.
inline bool LeavesRoomBeside(const OxObj::CRect& picture, const OxObj::CRect& column) {
    const int room = std::max(picture.left - column.left, column.right - picture.right);
    return room * 4 >= column.Width();
}

} // namespace Engine::Export
