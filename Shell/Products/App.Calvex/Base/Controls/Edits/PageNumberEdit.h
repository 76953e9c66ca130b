// The page-number box of the page toolbar: it shows "current of count",
// and a number typed and confirmed with Enter goes to that page through the
// handler (CTLN_GETPAGES, CTLN_SETPAGE). An invalid number is answered with
// a balloon and the current page's text.
#pragma once

#include "Base/Controls/Edits/EditExt.h"

class CPageNumberEdit : public CEditExt {
public:
    CPageNumberEdit();

    // A page-number box on a toolbar (identifier 40025), bound to the owner,
    // that deletes itself with its window; null when it cannot be made.
    static CPageNumberEdit* CreateBound(HWND parent, Tesk::CCmdTarget* owner);

    // Shows the handler's current page and count.
    void Refresh();
    // Empty for a count of -1; "%0 pages" without a current page or with a
    // count below 1; else "%0 of %1" with the 1-based current page.
    static OxObj::CUnicodeString FormatPageText(int current, int count);
    // The 0-based index of the number the text holds (the whole text, or the
    // part before the first space), or -1.
    static int ParsePageNumber(const OxObj::CUnicodeString& text);

    void OnCommit() override;
    void OnAttach() override;
    bool PreTranslateMessage(MSG& message) override;
    void OnIdleUpdateCmdUI() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The handler (null: none) and the current page and count it answers.
    Tesk::CCmdTarget* AskPages(int& current, int& count);
};
