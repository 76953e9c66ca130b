// Thin views on the controls of a dialog. Each names a control window
// (usually GetDlgItem of a dialog) and never owns it; a view on a window that
// is not a control of its kind does nothing and answers empty values.
#pragma once

#include "Tesk/ImageList.h"

#include "Tesk/Window.h"

#include <string>

using HTREEITEM = void*;
inline HTREEITEM const TVI_ROOT = nullptr;

// The text a combo box shows while none of its items is selected (lParam: the text).
constexpr UINT CB_SETCUEBANNER = 0x1703;

namespace Tesk {

constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

class CButton : public CWindow {
public:
    using CWindow::CWindow;
    int GetCheck() const;
    void SetCheck(int state);
    // Clicks the button as the user does: the parent receives BN_CLICKED.
    void Click();
};

class CStatic : public CWindow {
public:
    using CWindow::CWindow;
};

class CEdit : public CWindow {
public:
    using CWindow::CWindow;
    void SetReadOnly(bool readOnly);
    void SetSel(int start, int end);
    // The selection, or the caret position as an empty selection.
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const std::u16string& text);
    void SetLimitText(int limit);
};

// Combo boxes: drop-down lists and drop-down combo boxes.
class CComboBox : public CWindow {
public:
    using CWindow::CWindow;
    int AddString(const std::u16string& text);
    int InsertString(int index, const std::u16string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    // Whether the list is dropped; drops or closes it.
    bool GetDroppedState() const;
    void ShowDropDown(bool show = true);
    int SetDroppedWidth(int width);
    std::u16string GetLBText(int index) const;
    int FindStringExact(int startAfter, const std::u16string& text) const;
    bool SetItemData(int index, std::intptr_t data);
    std::intptr_t GetItemData(int index) const;
};

class CListBox : public CWindow {
public:
    using CWindow::CWindow;
    int AddString(const std::u16string& text);
    int InsertString(int index, const std::u16string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    std::u16string GetText(int index) const;
    bool SetItemData(int index, std::intptr_t data);
    std::intptr_t GetItemData(int index) const;
};

class CProgressCtrl : public CWindow {
public:
    using CWindow::CWindow;
    void SetRange(int low, int high);
    int SetPos(int position);
    int GetPos() const;
    // Marquee mode: the bar moves by itself every period (milliseconds).
    void SetMarquee(bool on, UINT period);
};

// Up-down control: a value in a range; with UDS_SETBUDDYINT the buddy shows it.
class CSpinButtonCtrl : public CWindow {
public:
    using CWindow::CWindow;
    void SetRange(int low, int high);
    void GetRange(int& low, int& high) const;
    int SetPos(int position);
    int GetPos() const;
    HWND SetBuddy(HWND buddy);
    HWND GetBuddy() const;
};

class CTreeCtrl : public CWindow {
public:
    using CWindow::CWindow;
    // Inserts the item as the last child of parent (TVI_ROOT: top level); an
    // image of -1 gives no image.
    HTREEITEM InsertItem(const std::u16string& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT);
    bool DeleteItem(HTREEITEM item);
    bool DeleteAllItems();
    int GetCount() const;
    std::u16string GetItemText(HTREEITEM item) const;
    bool SetItemText(HTREEITEM item, const std::u16string& text);
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    bool SelectItem(HTREEITEM item);
    bool EnsureVisible(HTREEITEM item);
    bool Expand(HTREEITEM item, bool expand);
    bool SetItemData(HTREEITEM item, std::intptr_t data);
    std::intptr_t GetItemData(HTREEITEM item) const;
};

class CListCtrl : public CWindow {
public:
    using CWindow::CWindow;
    int InsertColumn(int column, const std::u16string& heading, int width);
    int InsertItem(int index, const std::u16string& text, int image = -1);
    bool SetItemText(int index, int column, const std::u16string& text);
    std::u16string GetItemText(int index, int column) const;
    bool DeleteItem(int index);
    bool DeleteAllItems();
    int GetItemCount() const;
    // The selected item after start (-1: from the first), or -1.
    int GetNextSelectedItem(int start = -1) const;
    int GetSelectedCount() const;
    bool SetItemSelected(int index, bool selected);
    bool SetItemData(int index, std::intptr_t data);
    std::intptr_t GetItemData(int index) const;
    // The pictures of the items (their image index into the list) beside
    // their text; the list is borrowed and must outlive the control. The
    // previous list, or null.
    HIMAGELIST SetImageList(HIMAGELIST list, int which);
    HIMAGELIST GetImageList(int which) const;
};

// The image list a list view shows beside its items' text.
constexpr int LVSIL_SMALL = 1;

} // namespace Tesk
