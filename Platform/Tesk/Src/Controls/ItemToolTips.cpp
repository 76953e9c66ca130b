#include "Controls/ItemToolTips.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

namespace Tesk::Detail {

namespace {

class CCutItemToolTips : public QObject {
public:
    explicit CCutItemToolTips(QAbstractItemView* view) : QObject(view), m_view(view) {}

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) {
            return false;
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        // No item, or one with its own tip: the view handles it as usual.
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) {
            return false;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty() || ItemTextFits(*m_view, index)) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, m_view->viewport(), m_view->visualRect(index));
        }
        return true;
    }

private:
    QAbstractItemView* m_view;
};

} // namespace

bool ItemTextFits(const QAbstractItemView& view, const QModelIndex& index) {
    // The part of the item's cell the view shows, against what the item
    // needs to be drawn without eliding.
    const QRect shown = view.visualRect(index).intersected(view.viewport()->rect());
    return shown.width() >= view.sizeHintForIndex(index).width();
}

void ShowCutItemTextsAsToolTips(QAbstractItemView* view) {
    view->viewport()->installEventFilter(new CCutItemToolTips(view));
}

} // namespace Tesk::Detail
