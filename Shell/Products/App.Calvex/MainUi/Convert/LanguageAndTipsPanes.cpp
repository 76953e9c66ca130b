/*
 * Runs two sections of the conversion pane. The language section replaces the combo box of its
 * dialog template with an owner-drawn one that the command target at the top of the window chain
 * fills, and keeps a tooltip in step with the chosen text. The tips section owns a banner object:
 * it creates the banner's window while the dialog is initialised and lays it out on starting, on
 * resizing and on the banner's own layout message.
 */
#include "MainUi/Convert/LanguageAndTipsPanes.h"

#include "OxObj/Exception.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"

namespace {

constexpr DWORD languageComboStyle =
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
// The height of the combo box with its dropped list.
constexpr int droppedHeight = 512;

} // namespace

Tesk::CCmdTarget* GetPaneCommandTarget(HWND pane) {
    return dynamic_cast<Tesk::CCmdTarget*>(Tesk::CWindow::FromHandle(GetPaneCommandWindow(pane)));
}

CLanguageOptionsPane::CLanguageOptionsPane()
    : CTransDialogPane(u"IDD_CV_CONVERT_LANGUAGE"), combo(u"Russian and English", 0x11F) {}

bool CLanguageOptionsPane::OnInitDialog(HWND focus) {
    // The combo box takes the place and the identifier of the template's own.
    HWND placeholder = GetDlgItem(ComboId);
    // Measured before the placeholder is destroyed, since its rectangle is gone afterwards.
    // Without a placeholder the combo box keeps its own width and takes the fallback height.
    const OxObj::CRect place = placeholder != nullptr ? GetChildRect(GetSafeHwnd(), placeholder) : OxObj::CRect();
    if (placeholder != nullptr) {
        ::DestroyWindow(placeholder);
    }
    if (combo.CreateControl(GetSafeHwnd(), ComboId, languageComboStyle)) {
        combo.NotifyTarget = GetPaneCommandTarget(GetSafeHwnd());
        combo.IdleUpdate = true;
        // The first fill comes before the tooltip is added below, so that the tooltip starts with
        // the text already shown.
        combo.UpdateFromHandler();
        const RECT own = combo.GetWindowRect();
        const int width = placeholder != nullptr ? place.Width() : static_cast<int>(own.right - own.left);
        // The window system drops the list at its own height: the box keeps
        // the height of the template's (a box as high as its list would show
        // its text far below the pane's edge).
        const int height = placeholder != nullptr && place.Height() > 0 ? place.Height() : droppedHeight;
        combo.MoveWindow(RECT{place.left, place.top, place.left + width, place.top + height});
        controls.Add(&combo, DCS_STRETCH_RIGHT);
        toolTip.Create(GetSafeHwnd());
        toolTip.AddTool(combo, combo.GetWindowText());
    }
    return CTransDialogPane::OnInitDialog(focus);
}

void CLanguageOptionsPane::DoUpdateUI() {
    if (combo.IsWindow()) {
        const std::u16string text = combo.GetWindowText();
        // This runs on each idle pass, so the tooltip is touched only when the text differs.
        if (toolTip.GetText(combo) != text) {
            toolTip.UpdateTipText(text, combo);
        }
    }
    CTransDialogPane::DoUpdateUI();
}

CTipsOptionsPane::CTipsOptionsPane() : CTransDialogPane(u"IDD_CV_CONVERT_EXPORT") {
    banner = OxObj::CreateObject<OxbelUI::IBannerPane>(OxbelUI::BannerPaneClassName);
    if (banner == nullptr) {
        OX_INTERNAL_ERROR();
    }
}

CTipsOptionsPane::~CTipsOptionsPane() {
    if (banner != nullptr) {
        banner->Destroy();
    }
}

bool CTipsOptionsPane::OnInitDialog(HWND focus) {
    MoveWindow(RECT{0, 0, 150, 150});
    // The callback knows its window before Create hands it to the banner, so it can already pass
    // on what is reported during creation.
    callback.SetNotifyWindow(GetSafeHwnd());
    if (banner->Create(GetSafeHwnd(), &callback, 0, 5)) {
        ::EnableWindow(banner->GetWindow(), TRUE);
        ::ShowWindow(banner->GetWindow(), SW_SHOWNA);
    }
    return CTransDialogPane::OnInitDialog(focus);
}

void CTipsOptionsPane::StartBanner() {
    if (banner != nullptr && banner->GetWindow() != nullptr) {
        banner->Start();
        LayoutBanner();
    }
}

void CTipsOptionsPane::LayoutBanner() {
    if (banner == nullptr || banner->GetWindow() == nullptr) {
        return;
    }
    const RECT client = GetClientRect();
    const int width = client.right - client.left;
    // The message gets the height it asks for at this width, but no more than the pane has: 180
    // wanted in a pane 150 high gives 150, while 60 wanted gives 60.
    const int height = std::min(banner->GetHeight(width), static_cast<int>(client.bottom - client.top));
    ::MoveWindow(banner->GetWindow(), 0, 0, width, height, TRUE);
}

LRESULT CTipsOptionsPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == GetBannerLayoutMessage()) {
        LayoutBanner();
        return 0;
    }
    // The base class goes first, so the banner is laid out after the pane has dealt with its new
    // size.
    const LRESULT result = CTransDialogPane::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE) {
        LayoutBanner();
    }
    return result;
}
