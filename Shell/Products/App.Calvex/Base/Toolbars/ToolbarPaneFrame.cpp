/*
 * Creates a toolbar pane inside its frame and keeps it as wide as the frame's client area and as
 * high as the pane's ideal size.
 */
#include "Base/Toolbars/ToolbarPaneFrame.h"

#include "OxObj/Exception.h"
#include "OxObj/Module.h"

bool CToolbarPane::CreatePaneWindow(HWND parent) {
    return CWindow::Create(ToolbarPaneClass, u"",
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DLGFRAME,
                           Tesk::DefaultWindowRect, parent);
}

bool CToolbarPaneFrame::Create(HWND parent) {
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, nullParentLine);
    }
    if (!CreateEx(ToolbarPaneClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                  Tesk::DefaultWindowRect, parent)) {
        return false;
    }
    // The target is set before CreatePane, so the pane already knows it while building its
    // content.
    pane.SetNotifyTarget(OxObj::GetMainWindow());
    const bool created = pane.CreatePane(m_hWnd);
    RecalcLayout();
    return created;
}

RECT CToolbarPaneFrame::DoRecalcLayout(const RECT& client) {
    // Layout can run before the pane has a window, in which case nothing is placed.
    if (pane.IsWindow()) {
        // The pane has no frame of its own here: its client area is all of it.
        ::SetWindowPos(pane, nullptr, 0, 0, static_cast<int>(client.right - client.left),
                       static_cast<int>(pane.GetIdealSize().cy), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return client;
}
