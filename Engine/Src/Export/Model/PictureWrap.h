// Whether text passes beside a picture anchored at its place on the page.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "DocumentModel.h"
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

// Whether the picture keeps within its column, reaching past its edges by no more than a little.
inline bool KeepsWithinColumn(const OxObj::CRect& picture, const OxObj::CRect& column) {
    // The share of the column's width a picture may reach past its edges.
    constexpr int overhangParts = 20;
    const int overhang = column.Width() / overhangParts;
    return picture.left >= column.left - overhang && picture.right <= column.right + overhang;
}

// Whether the text of the column passes beside the anchored picture.
inline bool TextPassesBeside(const CDocPicture& picture, const OxObj::CRect& column) {
    return !picture.ClearBeside && LeavesRoomBeside(picture.Rect, column);
}

// An anchored picture that leaves no room beside it and keeps within its
// column is written in the text flow, in a paragraph of its own at its place
// in the reading order. Anchored at its place with the text above and below
// it, a document's face sets the lines that follow it in the white above it
// wherever they fit there: a caption or the column's next line above its
// picture. A picture reaching across columns stays anchored.
inline bool StandsInTheFlow(const OxObj::CRect& picture, const OxObj::CRect& column) {
    return !LeavesRoomBeside(picture, column) && KeepsWithinColumn(picture, column);
}

// The pictures of a section of columns, with the frame of the column that holds each, that stand at
// their place with the text passing beside them and meet more than one of its columns. A document
// anchors them at the head of the section: the readers wrap round a picture only the text that
// follows its anchor, so anchored in a later column (or after the columns) it would lie over the
// text of those before.
inline std::vector<std::pair<const CDocPicture*, const OxObj::CRect*>>
PicturesAcrossColumns(const CDocSection& section) {
    std::vector<std::pair<const CDocPicture*, const OxObj::CRect*>> across;
    if (section.Columns.size() < 2) {
        return across;
    }
    for (const CDocColumn& column : section.Columns) {
        for (const CDocItem& item : column.Items) {
            const auto* picture = std::get_if<CDocPicture>(&item);
            if (picture == nullptr || !picture->Anchored || picture->InFlow ||
                !TextPassesBeside(*picture, column.Rect)) {
                continue;
            }
            const auto met =
                    std::count_if(section.Columns.begin(), section.Columns.end(), [picture](const CDocColumn& each) {
                        return std::min(each.Rect.right, picture->Rect.right) >
                               std::max(each.Rect.left, picture->Rect.left);
                    });
            if (met > 1) {
                across.emplace_back(picture, &column.Rect);
            }
        }
    }
    return across;
}

} // namespace Engine::Export
