// An edit bound to a notification target: Enter hands the focus to the
// window the target names, and OnCommit runs when the focus leaves after
// such a confirmation (leaving with Tab or the mouse applies nothing). It
// sizes itself to a sample text.
#pragma once

#include "Base/Controls/Edits/BallonEdit.h"
#include "Tesk/CmdTarget.h"

class CEditExt : public CBallonEdit {
public:
    explicit CEditExt(const OxObj::CUnicodeString& sampleText);

    // Creates the edit at (0, 0) sized to the sample text in the parent's
    // font. A null parent and an empty sample text are internal errors.
    bool CreateControl(HWND parent, int id, DWORD style, DWORD extendedStyle);
    // The handler the notification target names now, or null.
    Tesk::CCmdTarget* QueryHandler() const;

    // Applies the confirmed text; nothing here.
    virtual void OnCommit() {}
    virtual OxObj::CUnicodeString GetSampleText() const { return sampleText; }
    // The window message that carries a confirmation to the edit.
    static UINT GetCommitMessage();

    bool PreTranslateMessage(MSG& message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    Tesk::CCmdTarget* NotifyTarget = nullptr;
    int CommandCode = -1;
    bool AutoDelete = false;

protected:
    bool IsCommitted() const { return committed; }

private:
    OxObj::CUnicodeString sampleText;
    Tesk::CCmdTarget* focusHandler = nullptr;
    bool committed = false;
};
