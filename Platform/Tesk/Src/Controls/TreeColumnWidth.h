// The column of a tree is as wide as its widest item, so that long lines are
// shown whole and the tree scrolls sideways to them. The width follows each
// item as it is added or changed, instead of measuring every item again on
// each change, so a log of many thousand lines costs the same per line.
#pragma once

class QModelIndex;
class QTreeView;

namespace Tesk::Detail {

// The width the item needs in the tree's first column: its own size and the
// indentation of its level.
int ItemColumnWidth(const QTreeView& view, const QModelIndex& index);

// Keeps the tree's first column at least as wide as each of its items.
void KeepColumnWideEnoughForItems(QTreeView* view);

} // namespace Tesk::Detail
