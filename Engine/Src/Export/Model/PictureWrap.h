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

// The sides of an anchored picture that the text of its column passes on.
enum class TWrapSides { Both, LeftOnly, RightOnly };

// Text passes a picture that keeps within its column only on a side that leaves room for it: a
// reader sets words into a strip of the column too narrow for its lines (a chart's box that starts
// at its axis a little right of the margin), one a line down the picture's edge. A picture that
// reaches past its column has text of the columns beside it on either side.
inline TWrapSides SidesTextPasses(const OxObj::CRect& picture, const OxObj::CRect& column) {
    if (!KeepsWithinColumn(picture, column)) {
        return TWrapSides::Both;
    }
    const bool left = (picture.left - column.left) * 4 >= column.Width();
    const bool right = (column.right - picture.right) * 4 >= column.Width();
    if (left == right) {
        return TWrapSides::Both;
    }
    return left ? TWrapSides::LeftOnly : TWrapSides::RightOnly;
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

// Whether the frame stands under or over the picture within its width, no farther from it than its
// own height: where a picture's caption stands.
inline bool IsCaptionFrameOf(const OxObj::CRect& frame, const OxObj::CRect& picture) {
    const int height = frame.Height();
    return !frame.IsEmpty() && frame.left >= picture.left - height && frame.right <= picture.right + height &&
           ((frame.top >= picture.bottom - height && frame.top - picture.bottom <= height) ||
            (frame.bottom <= picture.top + height && picture.top - frame.bottom <= height));
}
// Whether the picture shares some of the column's width: it meets the column.
inline bool MeetsColumn(const OxObj::CRect& picture, const OxObj::CRect& column) {
    return std::min(column.right, picture.right) > std::max(column.left, picture.left);
}

// Whether the picture meets more than one of the section's columns.
inline bool MeetsSeveralColumns(const CDocSection& section, const OxObj::CRect& picture) {
    return std::count_if(section.Columns.begin(), section.Columns.end(),
                         [&picture](const CDocColumn& each) { return MeetsColumn(picture, each.Rect); }) > 1;
}

// Whether the column is the first of the section's columns that the picture meets, left to right.
inline bool IsFirstColumnMet(const CDocSection& section, const OxObj::CRect& column, const OxObj::CRect& picture) {
    for (const CDocColumn& each : section.Columns) {
        if (MeetsColumn(picture, each.Rect)) {
            return &each.Rect == &column;
        }
    }
    return false;
}

// The pictures of a section of columns, with the frame of the column that holds each, that stand at
// their place with the text passing beside them and meet more than one of its columns. The readers
// wrap round such a picture only the text of its own column and the text that follows its anchor:
// anchored in a later column (or after the columns) it would lie over the text of those before.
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
            if (MeetsSeveralColumns(section, picture->Rect)) {
                across.emplace_back(picture, &column.Rect);
            }
        }
    }
    return across;
}

// Of those, the pictures a document anchors at the head of the section: the ones held by a column
// right of the first they meet. One held by its first column is anchored at its place in that
// column's flow (after the paragraph it interrupts, as the page reads it): the text before the
// anchor in its own column and all the text of the columns after it wrap round it.
inline std::vector<std::pair<const CDocPicture*, const OxObj::CRect*>>
PicturesAnchoredAtHead(const CDocSection& section) {
    std::vector<std::pair<const CDocPicture*, const OxObj::CRect*>> head = PicturesAcrossColumns(section);
    std::erase_if(head,
                  [&section](const auto& each) { return IsFirstColumnMet(section, *each.second, each.first->Rect); });
    return head;
}

} // namespace Engine::Export
