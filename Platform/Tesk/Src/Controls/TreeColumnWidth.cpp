/*
 * Keeps the first column of a tree view fitted to its items. A keeper object, owned by the view,
 * measures the whole model once and afterwards only rows that are inserted or changed, which can
 * widen the column but not narrow it. Removals, resets and changes of font or style ask for a full
 * fit, which runs once from the event loop however many requests came before it. The model has to
 * be set on the view beforehand, since the keeper connects to the one it finds when it is made.
 */
#include "Controls/TreeColumnWidth.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace Tesk::Detail {

namespace {

class CColumnWidthKeeper : public QObject {
public:
    explicit CColumnWidthKeeper(QTreeView* view) : QObject(view), m_view(view) {
        // A stretched last section takes its width from the view, which would override the width
        // set here when the tree has one column.
        m_view->header()->setStretchLastSection(false);
        m_view->header()->setSectionResizeMode(0, QHeaderView::Interactive);
        m_view->installEventFilter(this);
        Watch(m_view->model());
        FitAll();
    }

    bool eventFilter(QObject* target, QEvent* event) override {
        // A new font or style changes what every item needs.
        if (target == m_view && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
            // The filter runs before the view handles the event, so measuring waits until the view
            // has done so.
            FitAllLater();
        }
        // The event goes on to the view.
        return false;
    }

private:
    void Watch(QAbstractItemModel* model) {
        if (model == nullptr) {
            return;
        }
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) { WidenRows(parent, first, last, true); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                    if (topLeft.column() == 0 && Affects(roles)) {
                        WidenRows(topLeft.parent(), topLeft.row(), bottomRight.row(), false);
                    }
                });
        // Removing items may leave the column wider than needed; it is fitted
        // again once the removals of this turn of the event loop are done.
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { FitAllLater(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { FitAllLater(); });
    }

    // An empty list means that any role may have changed. Other roles, such as a tooltip, leave
    // the width as it is.
    static bool Affects(const QList<int>& roles) {
        return roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::DecorationRole) ||
               roles.contains(Qt::FontRole) || roles.contains(Qt::SizeHintRole);
    }

    // Widens the column to the given rows (and, for new rows, the items
    // already below them).
    void WidenRows(const QModelIndex& parent, int first, int last, bool withChildren) {
        const int widest = WidestOf(parent, first, last, withChildren);
        // With the column at 120, an item of 150 widens it to 150 and one of 90 changes nothing.
        if (widest > m_view->header()->sectionSize(0)) {
            m_view->header()->resizeSection(0, widest);
        }
    }

    int WidestOf(const QModelIndex& parent, int first, int last, bool withChildren) const {
        const QAbstractItemModel* model = m_view->model();
        int widest = 0;
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (!index.isValid()) {
                continue;
            }
            widest = std::max(widest, ItemColumnWidth(*m_view, index));
            // A changed row does not alter the width of its children, so only new rows are
            // followed downwards.
            const int children = withChildren ? model->rowCount(index) : 0;
            if (children > 0) {
                widest = std::max(widest, WidestOf(index, 0, children - 1, true));
            }
        }
        return widest;
    }

    void FitAll() {
        // Cleared first, so that a change from here on can ask for another fit.
        m_fitPending = false;
        const QAbstractItemModel* model = m_view->model();
        const int rows = model != nullptr ? model->rowCount() : 0;
        m_view->header()->resizeSection(0, rows > 0 ? WidestOf(QModelIndex(), 0, rows - 1, true) : 0);
    }

    void FitAllLater() {
        if (!m_fitPending) {
            m_fitPending = true;
            // The keeper is the timer's context: if it is destroyed first, the call is dropped.
            QTimer::singleShot(0, this, [this] { FitAll(); });
        }
    }

    QTreeView* m_view;
    bool m_fitPending = false;
};

} // namespace

// For an item with one parent, a decorated root and an indentation of 20, level is 2, so a size of
// 100 needs 140. Without root decoration, top-level items have no indentation.
int ItemColumnWidth(const QTreeView& view, const QModelIndex& index) {
    int level = view.rootIsDecorated() ? 1 : 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
        ++level;
    }
    return view.sizeHintForIndex(index).width() + level * view.indentation();
}

void KeepColumnWideEnoughForItems(QTreeView* view) { new CColumnWidthKeeper(view); }

} // namespace Tesk::Detail
