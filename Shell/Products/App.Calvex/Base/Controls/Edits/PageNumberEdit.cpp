/*
 * Fills the box from whatever handler answers CTLN_GETPAGES and sends a typed number back as
 * CTLN_SETPAGE. Refresh and OnCommit both begin with AskPages, so the page and count are asked
 * afresh and no copy is kept here. Page indexes are 0-based in the notifications and 1-based in
 * the text; FormatPageText and ParsePageNumber convert between the two. The idle pass rewrites the
 * text only while the box lacks the focus.
 */
#include "Base/Controls/Edits/PageNumberEdit.h"

#include "Base/Controls/Bound/ControlNotifications.h"
#include "Base/Application/StartupMessages.h"

namespace {

OxObj::CUnicodeString SampleText() {
    return MSG_CV_NUMBER_COUNT_PAGES_DELIMETER.SubstParam(OxObj::CUnicodeString(u"999 "),
                                                          OxObj::CUnicodeString(u" 1999"));
}

OxObj::CUnicodeString Number(int value) { return OxObj::CUnicodeString::Format(u"%d", value); }

} // namespace

CPageNumberEdit::CPageNumberEdit() : CEditExt(SampleText()) {}

CPageNumberEdit* CPageNumberEdit::CreateBound(HWND parent, Tesk::CCmdTarget* owner) {
    auto* edit = new CPageNumberEdit;
    edit->AutoDelete = true;
    edit->NotifyTarget = owner;
    constexpr int pageNumberCommand = 40025;
    if (!edit->CreateControl(parent, pageNumberCommand, WS_CHILD | ES_CENTER, WS_EX_CLIENTEDGE)) {
        delete edit;
        return nullptr;
    }
    return edit;
}

OxObj::CUnicodeString CPageNumberEdit::FormatPageText(int current, int count) {
    // This test must come first: the next one also matches -1 and would show it as a number of
    // pages.
    if (count == -1) {
        return OxObj::CUnicodeString();
    }
    if (current == -1 || count < 1) {
        return MSG_CV_COUNT_PAGES.SubstParam(Number(count));
    }
    return MSG_CV_NUMBER_COUNT_PAGES_DELIMETER.SubstParam(Number(current + 1), Number(count));
}

int CPageNumberEdit::ParsePageNumber(const OxObj::CUnicodeString& text) {
    int number = 0;
    // "12" gives 11. "3 of 20" is no number as a whole, so the part before the space gives 2. "0"
    // gives -1, which OnCommit refuses.
    if (text.Value(number, 10)) {
        return number - 1;
    }
    OxObj::CUnicodeString trimmed = text;
    trimmed.Trim();
    const int space = trimmed.Find(u' ');
    if (space >= 0 && trimmed.Left(space).Value(number, 10)) {
        return number - 1;
    }
    return -1;
}

Tesk::CCmdTarget* CPageNumberEdit::AskPages(int& current, int& count) {
    // Without a handler these values stand.
    current = -1;
    count = 0;
    Tesk::CCmdTarget* handler = QueryHandler();
    if (handler != nullptr) {
        NMCTLGETPAGES pages;
        // The identifier goes through unsigned so that a negative one is not sign-extended into a
        // 64-bit idFrom.
        pages.hdr = NMHDR{m_hWnd, static_cast<UINT_PTR>(static_cast<unsigned>(GetDlgCtrlID())), CTLN_GETPAGES};
        SendControlNotify(handler, pages.hdr);
        current = pages.CurrentPage;
        count = pages.PageCount;
    }
    return handler;
}

void CPageNumberEdit::Refresh() {
    int current = -1;
    int count = 0;
    if (AskPages(current, count) != nullptr) {
        SetWindowText(FormatPageText(current, count).Ptr());
    }
}

void CPageNumberEdit::OnCommit() {
    int current = -1;
    int count = 0;
    Tesk::CCmdTarget* handler = AskPages(current, count);
    if (handler == nullptr) {
        return;
    }
    const int index = ParsePageNumber(GetWindowText().c_str());
    // With a count of 20, a typed 20 becomes 19 and passes, while 21 becomes 20 and is refused. A
    // count of 0 or -1 refuses any number.
    if (index < 0 || index >= count) {
        SetWindowText(FormatPageText(current, count).Ptr());
        // Selecting comes after the text is set, since setting it drops the selection; the next
        // keystroke then replaces the whole text.
        SetSel(0, -1);
        ShowBalloonTip(MSG_CV_PAGE_INVALID_NUMBER_TITLE.UnicodeStr(),
                       MSG_CV_PAGE_INVALID_NUMBER_MAX_PAGE.SubstParam(Number(count)), TTI_ERROR);
        return;
    }
    NMCTLSETPAGE page;
    page.hdr = NMHDR{m_hWnd, static_cast<UINT_PTR>(static_cast<unsigned>(GetDlgCtrlID())), CTLN_SETPAGE};
    page.PageIndex = index;
    SendControlNotify(handler, page.hdr);
}

void CPageNumberEdit::OnAttach() {
    CEditExt::OnAttach();
    SetLimitText(GetSampleText().Length());
}

LRESULT CPageNumberEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CEditExt::WindowProc(message, wParam, lParam);
    if (message == WM_CREATE) {
        // A created edit is attached to its window as a subclassed one is.
        OnAttach();
    }
    return result;
}

bool CPageNumberEdit::PreTranslateMessage(MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        HideBalloonTip();
        // The handler's text is put back before the posted message is handled, so the abandoned
        // input is gone by then.
        Refresh();
        PostMessage(GetCommitMessage());
    }
    return CEditExt::PreTranslateMessage(message);
}

void CPageNumberEdit::OnIdleUpdateCmdUI() {
    CEditExt::OnIdleUpdateCmdUI();
    // Refreshing a focused box would overwrite a number still being typed.
    if (::GetFocus() != m_hWnd) {
        Refresh();
    }
}
