// The program's toolbar: a window-library toolbar whose buttons come from a
// command list and whose pictures, texts and embedded controls come from a
// command family. Tooltips are the commands' texts (asked of the notify
// target with CTLN_GETTOOLTIP when a command has none) followed by their
// accelerator's name (CTLN_GETACCELNAME); buttons that do not fit are
// offered in an overflow menu behind the chevron.
#pragma once

#include "Base/Support/Categories.h"
#include "Base/Support/CommandsSet.h"
#include "OxObj/Array.h"
#include "Tesk/Menu.h"
#include "Tesk/ToolBar.h"

#include <vector>

class CCommandBar : public Tesk::CToolBar {
public:
    // A null family is an internal error.
    explicit CCommandBar(CCategories* categories);

    // Inserts the command (0: a separator) into the list at the position;
    // a non-zero id the family does not have is an internal error. With a
    // window the item is added at once.
    void InsertCommand(int position, int id);
    void InsertCommands(int start, const CCommandsSet& commands);
    // Creates the window and every item of the list.
    bool Create(HWND parent, UINT id, DWORD style, DWORD extendedStyle);

    // Updates the buttons' states once (not from inside an update).
    virtual void UpdateButtonsOnce();
    // The commands of the shown, not hidden buttons that are not entirely
    // visible; answers the button count.
    virtual int GetClippedCommands(OxObj::CArray<int>& ids) const;
    virtual void OnCreated();
    // Destroys the window and creates it again from the stored list.
    virtual void Recreate();
    bool IsVertical() const;
    // Dialog-style keyboard moves over the bar: Tab and Shift+Tab go to the
    // next and previous item that can take the focus (buttons and embedded
    // controls, wrapping); the arrow keys along the bar do the same from a
    // button; Enter clicks the focused button.
    bool PreTranslateMessage(MSG& message) override;

    // The overflow menu of the buttons that do not show whole; the ids it
    // lists in order (0 for a separator).
    std::vector<int> FillOverflowMenu(Tesk::CMenu& menu) const;
    const std::vector<int>& GetCommandIds() const { return commandIds; }
    CCategories* GetCategories() const { return categories; }
    // The message that marks the end of an overflow menu.
    static UINT GetPopupMenuClosingMessage();

    DECLARE_MESSAGE_MAP()

protected:
    void OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    LRESULT OnChevron(WPARAM wParam, LPARAM lParam);

private:
    void AddItem(int position, int id);
    void AddButton(int position, int id);
    void AddSeparator(int position);
    void AddControl(int position, int id);
    const CCommand& CommandOnBar(int id, int missingLine, int notOnToolbarLine, int* categoryIndex = nullptr) const;

    CCategories* categories;
    std::vector<int> commandIds;
    bool updating = false;
};
