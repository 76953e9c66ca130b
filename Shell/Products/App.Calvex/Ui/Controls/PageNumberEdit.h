// The page-number box of the page toolbar: it shows "current of count",
// and a number typed and confirmed with Enter goes to that page through the
// handler (CTLN_GETPAGES, CTLN_SETPAGE). An invalid number is answered with
// a balloon and the current page's text.
#pragma once

#include "EditExt.h"

class CPageNumberEdit : public CEditExt {
public:
    CPageNumberEdit();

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
    bool AskPages(int& current, int& count, Tesk::CCmdTarget* handler);
};
