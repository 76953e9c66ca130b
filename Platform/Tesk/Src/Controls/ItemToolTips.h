// Item texts that a list or tree cuts off (elided, or beyond the visible part
// of the view) are shown in full as the item's tool tip, so that every log
// line and list entry can be read whatever the view's width.
#pragma once

class QAbstractItemView;
class QModelIndex;

namespace Tesk::Detail {

// Whether the item's text is shown whole inside the view's visible area.
bool ItemTextFits(const QAbstractItemView& view, const QModelIndex& index);

// Shows the full text of a cut item as its tool tip when the pointer rests on
// it; items with a tool tip of their own keep it.
void ShowCutItemTextsAsToolTips(QAbstractItemView* view);

} // namespace Tesk::Detail
