// A window object of the library: owns or attaches to a window handle and
// receives the window's messages through its virtual window procedure.
#pragma once

#include "Tesk/WinUser.h"

#include <string>

namespace Tesk {

class CAcceleratorTable;

class CWindow {
public:
    CWindow();
    // A window object that only names an existing window (a control of a dialog).
    explicit CWindow(HWND window);
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;
    // Destroys the window when this object created it.
    virtual ~CWindow();

    // Creates a window of this object: a top-level window without WS_CHILD, a
    // child of parent with it. The class name is kept for FindWindowByClass.
    // Sends WM_CREATE. False (last error set) when the object already has a window.
    bool Create(const WCHAR* className, const WCHAR* title, DWORD style, const RECT& rect, HWND parent = nullptr,
                UINT id = 0);
    // Creates a control of a template class (EditClass, ComboBoxClass ...) as
    // this object's own window, a child of parent. Sends WM_CREATE; shows it
    // with WS_VISIBLE. False when the parent is not a window or this object
    // has a window already.
    bool CreateControlWindow(const WCHAR* className, const std::u16string& text, DWORD style, DWORD extendedStyle,
                             const RECT& rect, HWND parent, UINT id);
    bool DestroyWindow();
    // Names a window without owning it; Detach forgets it.
    void Attach(HWND window);
    HWND Detach();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    bool IsWindow() const;
    // The window object that receives the messages of the window, or null.
    static CWindow* FromHandle(HWND window);

    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds);
    BOOL KillTimer(UINT_PTR id);

    void SetWindowText(const std::u16string& text);
    std::u16string GetWindowText() const;
    bool ShowWindow(int command);
    bool IsWindowVisible() const;
    bool EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    // True when this window and every parent of it are enabled.
    bool IsEnabledWithParents() const;
    HWND GetParent() const;
    int GetDlgCtrlID() const;
    RECT GetClientRect() const;
    RECT GetWindowRect() const;
    bool MoveWindow(const RECT& rect, bool repaint = true);
    void CenterWindow(HWND alternateOwner = nullptr);
    HWND GetDlgItem(int id) const;

    // Accelerators of this window: WM_COMMAND of the first matching entry is
    // posted when a key goes down in this window or one of its children.
    // The table is copied.
    void SetAccelerators(const CAcceleratorTable& table);
    const CAcceleratorTable* GetAccelerators() const;

    // Window procedure: the default handles WM_COMMAND (OnCommand), WM_NOTIFY
    // (OnNotify), WM_TIMER (OnTimer), WM_CLOSE (OnClose) and WM_DESTROY (OnDestroy).
    // A window object that is also a command target first looks the message
    // up in its message map (WM_COMMAND through OnCmdMsg, WM_NOTIFY through
    // OnMsgNotify); WM_IDLEUPDATECMDUI calls OnIdleUpdateCmdUI.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Called with a key message before the window's control sees it, for this
    // window and then each of its parents; true when the message is handled
    // (the control does not get it).
    virtual bool PreTranslateMessage(MSG& message);
    // The idle pass: a window updates the state of what it shows.
    virtual void OnIdleUpdateCmdUI();

    // Makes this object receive the messages of an existing window (a control
    // of a dialog) without owning it, then calls OnAttach. False for a window
    // that does not exist or when this object names a window already.
    bool SubclassWindow(HWND window);
    // Stops receiving the window's messages (OnDetach first) and forgets it.
    HWND UnsubclassWindow();

protected:
    // True when the command was handled.
    virtual bool OnCommand(WORD id, WORD notifyCode, HWND control);
    // True when the notification was handled; result is the message's result.
    virtual bool OnNotify(const NMHDR& header, LRESULT& result);
    virtual void OnTimer(UINT_PTR id);
    // The default destroys the window.
    virtual void OnClose();
    virtual void OnDestroy();
    virtual void OnAttach();
    virtual void OnDetach();

    // Takes a window made by the library (a dialog) as this object's own.
    void AdoptWindow(HWND window);

    HWND m_hWnd = nullptr;

private:
    friend struct CWindowAccess;
    bool m_ownsWindow = false;
    CAcceleratorTable* m_accelerators = nullptr;
};

// The first live top-level window created with this class name, or null.
HWND FindWindowByClass(const WCHAR* className);

} // namespace Tesk
