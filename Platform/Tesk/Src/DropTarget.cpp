// Drop targets over Qt's drag and drop.
#include "Tesk/DropTarget.h"

#include "Tesk/QtAccess.h"

#include "WindowRegistry.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace Tesk {

namespace {

// Qt reports the position relative to the widget; the target gets it in screen coordinates.
POINT ScreenPoint(QWidget* widget, const QDropEvent* event) {
    const QPoint point = widget->mapToGlobal(event->position().toPoint());
    return POINT{point.x(), point.y()};
}

// Copy wins when several actions are allowed, so copy and move together give DROPEFFECT_COPY. A
// link alone gives DROPEFFECT_NONE.
DWORD EffectOf(Qt::DropActions action) {
    if (action & Qt::CopyAction) {
        return DROPEFFECT_COPY;
    }
    return (action & Qt::MoveAction) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

// Combines the bits of the held button and keys: left button with Control gives 0x1 | 0x8 = 0x9.
DWORD KeyStateOf(const QDropEvent* event) {
    constexpr DWORD leftButton = 0x1, shiftKey = 0x4, controlKey = 0x8;
    DWORD state = (event->buttons() & Qt::LeftButton) ? leftButton : 0;
    state |= (event->modifiers() & Qt::ShiftModifier) ? shiftKey : 0;
    state |= (event->modifiers() & Qt::ControlModifier) ? controlKey : 0;
    return state;
}

} // namespace

// Builds the name under which Qt offers a native Windows clipboard format. Index 0 adds no suffix;
// the name "Sample" with index 2 ends in value="Sample";index=2.
std::string DropFormatMimeType(const std::u16string& formatName, int index) {
    std::string type = "application/x-qt-windows-mime;value=\"" + Detail::ToQString(formatName).toStdString() + "\"";
    if (index > 0) {
        type += ";index=" + std::to_string(index);
    }
    return type;
}

bool CDropData::HasFileDrop() const { return !GetDroppedPaths().empty(); }

// Web addresses and other URLs that are not local files are left out, so a drop of links alone
// counts as no file drop.
std::vector<std::u16string> CDropData::GetDroppedPaths() const {
    std::vector<std::u16string> paths;
    if (m_data == nullptr || !m_data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : m_data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths.push_back(Detail::FromQString(url.toLocalFile()));
        }
    }
    return paths;
}

bool CDropData::HasFormat(const std::u16string& formatName, int index) const {
    return m_data != nullptr && m_data->hasFormat(QString::fromStdString(DropFormatMimeType(formatName, index)));
}

bool CDropData::GetData(const std::u16string& formatName, int index, std::string& bytes) const {
    // Clearing first means a missing format leaves no old bytes behind.
    bytes.clear();
    if (!HasFormat(formatName, index)) {
        return false;
    }
    const QByteArray data = m_data->data(QString::fromStdString(DropFormatMimeType(formatName, index)));
    // The length is passed along because the data may contain zero bytes. An empty format still
    // counts as success.
    bytes.assign(data.constData(), static_cast<size_t>(data.size()));
    return true;
}

// A registration lasts as long as this object: the constructor turns drops on for the widget, the
// destructor turns them off.
class COleDropTarget::CFilter : public QObject {
public:
    CFilter(COleDropTarget& target, QWidget* widget) : m_target(target), m_widget(widget) {
        m_widget->setAcceptDrops(true);
        m_widget->installEventFilter(this);
    }
    ~CFilter() override {
        // The widget may be deleted before the target; the guarded pointer is then null and
        // nothing is left to undo.
        if (m_widget) {
            m_widget->removeEventFilter(this);
            m_widget->setAcceptDrops(false);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_widget) {
            return false;
        }
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt's enter event derives from its move event, so one cast serves both.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const CDropData data(drag->mimeData());
            const DWORD effect = event->type() == QEvent::DragEnter
                                         ? m_target.OnDragEnter(data, KeyStateOf(drag), ScreenPoint(m_widget, drag))
                                         : m_target.OnDragOver(data, KeyStateOf(drag), ScreenPoint(m_widget, drag));
            // Only a copy is accepted; an answer of DROPEFFECT_MOVE alone refuses the drag.
            if (effect & DROPEFFECT_COPY) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const CDropData data(drop->mimeData());
            // The proposed action is joined with the possible ones, so a proposed move still
            // reaches the target as a copy if the source allows copying.
            if (m_target.OnDrop(data, EffectOf(drop->proposedAction() | drop->possibleActions()),
                                ScreenPoint(m_widget, drop))) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    COleDropTarget& m_target;
    QPointer<QWidget> m_widget;
};

COleDropTarget::COleDropTarget() = default;

// Defined here, where CFilter is complete, because deleting the filter needs its full type.
COleDropTarget::~COleDropTarget() { Revoke(); }

// An earlier registration ends first, even if the new window turns out to have no widget. The
// filter keeps a reference to this object, so the target must stay at its address while
// registered.
bool COleDropTarget::Register(HWND window) {
    Revoke();
    QWidget* widget = GetWidget(window);
    if (widget == nullptr) {
        return false;
    }
    m_filter = std::make_unique<CFilter>(*this, widget);
    m_window = window;
    return true;
}

void COleDropTarget::Revoke() {
    m_filter.reset();
    m_window = nullptr;
}

DWORD COleDropTarget::OnDragEnter(const CDropData&, DWORD, POINT) { return DROPEFFECT_NONE; }

// Repeats the enter question on each move, so OnDragEnter can run many times during one drag.
DWORD COleDropTarget::OnDragOver(const CDropData& data, DWORD keyState, POINT point) {
    return OnDragEnter(data, keyState, point);
}

bool COleDropTarget::OnDrop(const CDropData&, DWORD, POINT) { return false; }

bool IsWindowMinimized(HWND window) {
    QWidget* widget = GetWidget(window);
    return widget != nullptr && widget->isMinimized();
}

} // namespace Tesk
