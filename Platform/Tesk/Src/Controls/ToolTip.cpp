/*
 * Gives widgets their tooltip texts and shows one separate tip at a point the caller chooses. The
 * texts are kept by tool handle in m_tools, apart from what the widgets show, so they outlast a
 * deactivation. The tracking tip is a label made when first shown and then reused; changes of its
 * point or text redraw it only while tracking is on.
 */
#include "Tesk/ToolTip.h"

#include "Tesk/App.h"

#include "WindowRegistry.h"

#include <QLabel>
#include <QToolTip>

namespace Tesk {

namespace {

// The margin between the tracking tip's frame and its text, in pixels.
constexpr int trackTipMargin = 3;

QLabel* MakeTrackingLabel() {
    // The label has no parent, so whoever calls this must delete it. The flags and the attribute
    // below let it appear without taking the focus from the window in use.
    auto* label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    label->setObjectName(QStringLiteral("TeskTrackingTip"));
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setMargin(trackTipMargin);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setPalette(QToolTip::palette());
    label->setFont(QToolTip::font());
    label->setAutoFillBackground(true);
    return label;
}

} // namespace

// A tool's window may be gone before this object, so each handle is looked up again.
CToolTipCtrl::~CToolTipCtrl() {
    for (const auto& [tool, text] : m_tools) {
        if (QWidget* widget = Detail::WidgetOf(tool)) {
            widget->setToolTip(QString());
        }
    }
    delete m_trackLabel;
}

bool CToolTipCtrl::Create(HWND owner) {
    EnsureApplication();
    m_owner = owner;
    return true;
}

// Adding a tool again replaces its text. While the tips are inactive the text is only stored, and
// Activate puts it on the widget.
bool CToolTipCtrl::AddTool(HWND tool, const std::u16string& text) {
    QWidget* widget = Detail::WidgetOf(tool);
    if (widget == nullptr) {
        return false;
    }
    m_tools[tool] = text;
    widget->setToolTip(m_active ? Detail::DisplayText(text, true) : QString());
    return true;
}

void CToolTipCtrl::DelTool(HWND tool) {
    if (QWidget* widget = Detail::WidgetOf(tool)) {
        widget->setToolTip(QString());
    }
    m_tools.erase(tool);
}

void CToolTipCtrl::UpdateTipText(const std::u16string& text, HWND tool) {
    // An update does not add a tool.
    if (m_tools.count(tool) == 0) {
        return;
    }
    AddTool(tool, text);
    if (m_tracking && tool == m_trackTool) {
        ShowTrackingTip();
    }
}

std::u16string CToolTipCtrl::GetText(HWND tool) const {
    auto found = m_tools.find(tool);
    return found != m_tools.end() ? found->second : std::u16string();
}

void CToolTipCtrl::Activate(bool active) {
    m_active = active;
    for (const auto& [tool, text] : m_tools) {
        if (QWidget* widget = Detail::WidgetOf(tool)) {
            widget->setToolTip(active ? Detail::ToQString(text) : QString());
        }
    }
}

void CToolTipCtrl::TrackPosition(int x, int y) {
    // Kept even when nothing is tracked, so the point can be set before TrackActivate.
    m_trackPoint = POINT{x, y};
    if (m_tracking) {
        ShowTrackingTip();
    }
}

void CToolTipCtrl::TrackActivate(bool show, HWND tool) {
    m_tracking = show;
    if (!show) {
        if (m_trackLabel != nullptr) {
            m_trackLabel->hide();
        }
        return;
    }
    m_trackTool = tool;
    ShowTrackingTip();
}

SIZE CToolTipCtrl::GetTrackSize(HWND tool) const {
    EnsureApplication();
    // A const method cannot keep a new label, so without one a temporary label does the measuring.
    // An existing label may be on screen and gets its text back afterwards.
    QLabel* label = m_trackLabel != nullptr ? m_trackLabel : MakeTrackingLabel();
    const QString shown = label->text();
    label->setText(Detail::ToQString(GetText(tool)));
    const QSize size = label->sizeHint();
    if (label == m_trackLabel) {
        label->setText(shown);
    } else {
        delete label;
    }
    return SIZE{size.width(), size.height()};
}

void CToolTipCtrl::ShowTrackingTip() {
    if (m_trackLabel == nullptr) {
        m_trackLabel = MakeTrackingLabel();
    }
    m_trackLabel->setText(Detail::ToQString(GetText(m_trackTool)));
    // The label is sized and placed before it is shown, so it does not appear at its former place
    // first.
    m_trackLabel->adjustSize();
    m_trackLabel->move(m_trackPoint.x, m_trackPoint.y);
    m_trackLabel->show();
    m_trackLabel->raise();
}

} // namespace Tesk
