/*
 * Keeps a text for each tool window in m_tools and mirrors it into the Qt widget's own tooltip, so
 * that Qt shows it on hover. m_active decides whether the widgets carry their texts or an empty
 * string; the map keeps the texts either way, which lets Activate bring them back. Tracking is
 * separate: TrackActivate shows a tip at the point last given to TrackPosition.
 */
#include "Tesk/ToolTip.h"

#include "Tesk/App.h"

#include "WindowRegistry.h"

#include <QToolTip>

namespace Tesk {

CToolTipCtrl::~CToolTipCtrl() {
    for (const auto& [tool, text] : m_tools) {
        // A tool may be gone before this control; its handle then yields no widget.
        if (QWidget* widget = Detail::WidgetOf(tool)) {
            widget->setToolTip(QString());
        }
    }
    if (m_tracking) {
        QToolTip::hideText();
    }
}

bool CToolTipCtrl::Create(HWND owner) {
    EnsureApplication();
    m_owner = owner;
    return true;
}

bool CToolTipCtrl::AddTool(HWND tool, const std::u16string& text) {
    QWidget* widget = Detail::WidgetOf(tool);
    if (widget == nullptr) {
        return false;
    }
    // Stored even while inactive; a second call for the same tool replaces the text.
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
    // AddTool would register a new tool, so unknown ones are dropped here.
    if (m_tools.count(tool) != 0) {
        AddTool(tool, text);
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
    m_trackPoint = POINT{x, y};
    if (m_tracking) {
        QToolTip::showText(QPoint(x, y), QToolTip::text());
    }
}

void CToolTipCtrl::TrackActivate(bool show, HWND tool) {
    m_tracking = show;
    if (!show) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(QPoint(m_trackPoint.x, m_trackPoint.y), Detail::ToQString(GetText(tool)),
                       Detail::WidgetOf(tool));
}

} // namespace Tesk
