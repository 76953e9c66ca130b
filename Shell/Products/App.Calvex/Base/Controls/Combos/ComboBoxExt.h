// A combo box bound to a notification target that commits a choice only when
// the user confirms it (Enter, or a choice in the dropped list), then gives
// the focus to the window the target names, and refreshes itself from its
// handler while it does not have the focus. It sizes itself to a text.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Tesk/CmdTarget.h"
#include "Tesk/Controls.h"
#include "Tesk/Font.h"

class CComboBoxExt : public Tesk::CComboBox {
public:
    explicit CComboBoxExt(const OxObj::CUnicodeString& text);

    // Creates the combo box at (0, 0) as wide as GetCurrentText in the font
    // (else the parent's), its dropped list a third of the screen high. A null
    // parent, a parent without a window and an empty text are internal errors.
    bool CreateControl(HWND parent, int id, DWORD style, const Tesk::CFont* font = nullptr);
    Tesk::CCmdTarget* QueryHandler() const;
    // The handler's update routine sets the control's state and text.
    void UpdateFromHandler();

    // Applies a confirmed choice; nothing here.
    virtual void OnCommit() {}
    // The text that sizes the control.
    virtual OxObj::CUnicodeString GetCurrentText() const { return text; }
    static UINT GetCommitMessage();

    bool PreTranslateMessage(MSG& message) override;
    void OnIdleUpdateCmdUI() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    Tesk::CCmdTarget* NotifyTarget = nullptr;
    int CommandCode = -1;
    bool AutoDelete = false;
    bool IdleUpdate = false;

protected:
    // Reflected notifications of the control (CBN_ codes).
    virtual void OnReflectedCommand(WORD code);
    void PostCommit();
    bool HasFocusInside() const;

private:
    void OnCommitMessage();

    OxObj::CUnicodeString text;
    Tesk::CCmdTarget* focusHandler = nullptr;
    bool pendingCommit = false;
    bool changedWhileClosed = false;
    bool commitPosted = false;
    // The list is dropped, from its drop-down to its close-up notification
    // (which follows the choice made in it).
    bool listDropped = false;
};

// The width the dropped list needs for its longest item (with a scroll bar
// when not all items fit), at most two fifths of the screen. A null combo
// box is an internal error.
int CalcComboDroppedWidth(Tesk::CComboBox* combo, const Tesk::CFont* font = nullptr);
// A font like the given one (else the default GUI font) whose height is
// moved towards zero by the change. The caller owns it.
Tesk::CFont* CreateAdjustedFont(const Tesk::CFont* font, int heightChange);
