// Toolbars: a row (or, with CCS_VERT, a column) of buttons, separators and
// embedded control windows. Button pictures come from image lists (picture
// = list index × 65536 + image index); commands, drop-down clicks and
// tooltip requests go to the notify target (the parent unless one is set).
// Buttons that do not fit are hidden and offered behind a chevron button,
// whose click sends WM_TOOLBARCHEVRON to the toolbar.
#pragma once

#include "Tesk/CmdTarget.h"
#include "Tesk/ImageList.h"
#include "Tesk/Window.h"

#include <memory>
#include <string>
#include <vector>

// Button states and styles.
constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTATE_WRAP = 0x20;
constexpr BYTE BTNS_BUTTON = 0x00;
constexpr BYTE BTNS_SEP = 0x01;
constexpr BYTE BTNS_CHECK = 0x02;
constexpr BYTE BTNS_GROUP = 0x04;
constexpr BYTE BTNS_DROPDOWN = 0x08;
constexpr BYTE BTNS_AUTOSIZE = 0x10;
constexpr BYTE BTNS_SHOWTEXT = 0x40;
constexpr BYTE BTNS_WHOLEDROPDOWN = 0x80;
constexpr int I_IMAGENONE = -2;

// Toolbar and common-control window styles.
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_WRAPABLE = 0x0200;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_LIST = 0x1000;
constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;
constexpr DWORD CCS_NORESIZE = 0x0004;
constexpr DWORD CCS_NOPARENTALIGN = 0x0008;
constexpr DWORD CCS_NODIVIDER = 0x0040;
constexpr DWORD CCS_VERT = 0x0080;
constexpr DWORD TBSTYLE_EX_DRAWDDARROWS = 0x0001;
constexpr DWORD TBSTYLE_EX_HIDECLIPPEDBUTTONS = 0x0010;

// Notifications.
constexpr UINT TTN_GETDISPINFOA = static_cast<UINT>(-520);
constexpr UINT TTN_GETDISPINFOW = static_cast<UINT>(-530);
constexpr UINT TBN_DROPDOWN = static_cast<UINT>(-710);
constexpr UINT TTF_IDISHWND = 0x0001;
// The chevron of a toolbar was clicked; lParam: NMREBARCHEVRON.
constexpr UINT WM_TOOLBARCHEVRON = 0x037E;

struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    std::uintptr_t dwData;
    std::intptr_t iString;
};

// A tooltip text request: the answerer sets lpszText or fills szText.
struct NMTTDISPINFOW {
    NMHDR hdr;
    const WCHAR* lpszText;
    WCHAR szText[80];
    void* hinst;
    UINT uFlags;
    LPARAM lParam;
};

struct NMTOOLBARW {
    NMHDR hdr;
    int iItem;
    TBBUTTON tbButton;
    int cchText;
    WCHAR* pszText;
    RECT rcButton;
};

struct NMREBARCHEVRON {
    NMHDR hdr;
    UINT uBand;
    UINT wID;
    LPARAM lParam;
    RECT rc;
    LPARAM lParamNM;
};

namespace Tesk {

class CToolBar : public CWindow, public CCmdTarget {
public:
    CToolBar();
    ~CToolBar() override;

    // Creates the toolbar as a child of parent with buttons of the size
    // (pictures of that size plus the frame). False when the parent is not a
    // window or the toolbar exists already.
    bool CreateEx(HWND parent, DWORD style, DWORD extendedStyle, UINT id, SIZE pictureSize);

    // The picture lists; the toolbar does not own them.
    void SetImageList(int index, HIMAGELIST list);
    HIMAGELIST GetImageList(int index) const;
    void SetDisabledImageList(int index, HIMAGELIST list);
    HIMAGELIST GetDisabledImageList(int index) const;

    // Inserts a button or separator before index (at the end for -1 or a
    // position past the end). False without a window.
    bool InsertButton(int index, const TBBUTTON& button);
    // Embeds the control window (its parent must be the toolbar) as the item
    // of index; the item is as wide as the control.
    bool SetButtonControl(int index, HWND control);
    bool DeleteButton(int index);
    int GetButtonCount() const;
    bool GetButton(int index, TBBUTTON& button) const;
    // The index of the command's first item, or -1.
    int CommandToIndex(int id) const;
    // The item's rectangle in the toolbar's client coordinates.
    bool GetItemRect(int index, RECT& rect) const;
    HWND GetButtonControl(int index) const;
    // Whether the item shows whole (not hidden, not behind the chevron).
    bool IsItemShown(int index) const;

    bool SetButtonText(int id, const std::u16string& text);
    std::u16string GetButtonText(int id) const;
    bool SetButtonStyle(int index, BYTE style);
    bool SetState(int id, BYTE state);
    // The state of the command's button, or -1.
    int GetState(int id) const;
    bool EnableButton(int id, bool enable);
    bool IsButtonEnabled(int id) const;
    bool CheckButton(int id, bool check);
    bool HideButton(int id, bool hide);
    bool SetImage(int index, int picture);

    // The size that shows every item.
    bool GetIdealSize(SIZE& size) const;
    // Resizes to the ideal size, keeping the position.
    void AutoSize();
    // The correction after creation (items laid out).
    void RecalcItems();

    DWORD GetExtendedStyle() const { return m_extendedStyle; }
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetStyle() const;
    // 0: pictures only; 2: captions beside the pictures.
    void SetLabelMode(int mode);
    int GetLabelMode() const { return m_labelMode; }
    void SetNotifyTarget(HWND target) { m_notifyTarget = target; }
    // The notify target, or the parent when none was set.
    HWND GetNotifyTarget() const;
    // Commands without update or command handler are disabled at idle
    // (on by default).
    void SetAutoDisable(bool on) { m_autoDisable = on; }
    bool GetAutoDisable() const { return m_autoDisable; }
    // The default separator width.
    static int GetDefaultSeparatorWidth();

    // The tooltip text of the item, asked of the toolbar and then of its
    // notify target with TTN_GETDISPINFOW; empty when nobody answers.
    std::u16string RequestToolTipText(int index);
    // Whether the chevron shows (some items do not fit) and its rectangle.
    bool IsChevronShown() const;
    RECT GetChevronRect() const;
    // Keyboard focus of the items: the item whose button or embedded control
    // has the focus (-1: none), and giving it to an item that shows, is
    // enabled and is no separator (false for any other).
    int GetFocusedItem() const;
    bool FocusItem(int index);
    // Clicks the chevron as the user does.
    void ClickChevron();
    // Clicks the command's button (or its drop-down part) as the user does.
    void ClickButton(int id, bool dropDownPart = false);

    // Runs the update handlers of every button's command against the target.
    virtual void OnUpdateCmdUI(CCmdTarget* target, bool disableIfNoHandler);
    // The command target that serves the buttons: the notify target's object.
    CCmdTarget* GetCommandTarget() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnIdleUpdateCmdUI() override;

    struct CItem;

private:
    friend class CToolBarWidget;
    void Relayout();
    void SendCommandOf(int index, bool dropDown);
    CItem* ItemOfCommand(int id);
    const CItem* ItemOfCommand(int id) const;

    std::vector<std::unique_ptr<CItem>> m_items;
    std::vector<HIMAGELIST> m_images;
    std::vector<HIMAGELIST> m_disabledImages;
    SIZE m_pictureSize = {16, 16};
    DWORD m_extendedStyle = 0;
    int m_labelMode = 0;
    HWND m_notifyTarget = nullptr;
    bool m_autoDisable = true;
};

} // namespace Tesk
