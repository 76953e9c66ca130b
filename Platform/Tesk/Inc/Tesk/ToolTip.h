// Tooltips: texts shown for tool windows, and a tracking tip shown at a point.
#pragma once

#include "Tesk/WinUser.h"

#include <map>
#include <string>

class QLabel;

namespace Tesk {

class CToolTipCtrl {
public:
    CToolTipCtrl() = default;
    ~CToolTipCtrl();
    // The owner whose tools this control serves.
    bool Create(HWND owner);
    bool AddTool(HWND tool, const std::u16string& text);
    void DelTool(HWND tool);
    void UpdateTipText(const std::u16string& text, HWND tool);
    std::u16string GetText(HWND tool) const;
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    // Tips show only while active.
    void Activate(bool active);
    bool IsActive() const { return m_active; }
    // Tracking tip: the tool's text in a tip whose top left corner lies at
    // the point (screen coordinates). It stays until it is deactivated; a new
    // text or point of the shown tool shows at once.
    void TrackPosition(int x, int y);
    void TrackActivate(bool show, HWND tool);
    bool IsTracking() const { return m_tracking; }
    // The size the tracking tip takes for the tool's present text.
    SIZE GetTrackSize(HWND tool) const;

private:
    void ShowTrackingTip();

    HWND m_owner = nullptr;
    bool m_active = true;
    bool m_tracking = false;
    HWND m_trackTool = nullptr;
    POINT m_trackPoint = {0, 0};
    std::map<HWND, std::u16string> m_tools;
    QLabel* m_trackLabel = nullptr;
};

} // namespace Tesk
