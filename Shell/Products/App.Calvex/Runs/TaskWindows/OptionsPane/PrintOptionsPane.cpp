/*
 * Lets the user pick the PDF size through three radio buttons, or shows a note in their place. The
 * choice is written straight into an int owned by the caller, so a click takes effect at once. The
 * container creates both inner panes up front, hides them, and swaps them on request; the outgoing
 * pane is saved before the incoming one is loaded. Data exchange reaches just the pane on show,
 * while UI updates go to both.
 */
#include "Runs/TaskWindows/OptionsPane/PrintOptionsPane.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Runs/PrintProcessor/PrintRequest.h"

namespace {

// The size choices and the descriptions under them.
struct CSizeRadio {
    int RadioId;
    int LabelId;
    int Size;
};
// One row ties a radio button to its description and the size it stands for. The loops below walk
// this table for loading, saving and clicks, so a new size needs its row here.
constexpr CSizeRadio sizeRadios[] = {{CPDFSizeOptionsPane::CompressedId, 1219, PS_Compressed},
                                     {CPDFSizeOptionsPane::NotCompressedId, 1220, PS_NotCompressed},
                                     {CPDFSizeOptionsPane::PdfAId, 1221, PS_PdfA}};
// Must stay equal to the label id in the PDF/A row above, since it is used to remove or grey that
// same label.
constexpr int pdfALabelId = 1221;

} // namespace

// The pointer is kept, not the value: the int must outlive the pane, and whoever owns it sees
// changes immediately.
CPDFSizeOptionsPane::CPDFSizeOptionsPane(int* size, bool appendMode)
    : CLocateDialogPane(u"IDD_CV_PRINT_OPTIONS_YES"), size(size), appendMode(appendMode) {}

bool CPDFSizeOptionsPane::IsPdfASelected() const {
    if (!IsWindow()) {
        OX_INTERNAL_ERROR();
        return false;
    }
    // Append mode is tested first because OnInitDialog has then destroyed the PDF/A button.
    return !appendMode && IsDlgButtonChecked(PdfAId) != 0;
}

void CPDFSizeOptionsPane::SetPdfAAllowed(bool allowed) {
    if (appendMode) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Remembered even without a window; DoUpdateUI uses it to grey the PDF/A button and label.
    pdfAAllowed = allowed;
    // With a window the ticked button decides, and LoadData then moves the tick to the new size.
    // Without one there is just the stored value to correct.
    if (!allowed && IsWindow() && IsDlgButtonChecked(PdfAId) != 0) {
        *size = PS_Compressed;
        LoadData();
    } else if (!allowed && !IsWindow() && *size == PS_PdfA) {
        *size = PS_Compressed;
    }
}

bool CPDFSizeOptionsPane::OnInitDialog(HWND focus) {
    // Runs before the append branch, while all three buttons still exist.
    for (const CSizeRadio& radio : sizeRadios) {
        GetBoldFont().ApplyTo(GetDlgItem(radio.RadioId));
    }
    if (appendMode) {
        if (*size == PS_PdfA) {
            *size = PS_Compressed;
        }
        // Both rectangles must be measured before the PDF/A controls are destroyed. Their
        // difference is the strip to cut off: with label bottoms at 120 and 90, the pane becomes
        // 30 pixels lower.
        const OxObj::CRect pdfA = GetChildRect(m_hWnd, GetDlgItem(pdfALabelId));
        const OxObj::CRect notCompressed = GetChildRect(m_hWnd, GetDlgItem(1220));
        ::DestroyWindow(GetDlgItem(PdfAId));
        ::DestroyWindow(GetDlgItem(pdfALabelId));
        const RECT pane = GetWindowRect();
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, static_cast<int>(pane.right - pane.left),
                       static_cast<int>(pane.bottom - pane.top) - (pdfA.bottom - notCompressed.bottom),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return CLocateDialogPane::OnInitDialog(focus);
}

void CPDFSizeOptionsPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    // Repeated here although OnInitDialog did it, because the owner of the int can store PDF/A in
    // it later, before another load.
    if (appendMode && *size == PS_PdfA) {
        *size = PS_Compressed;
    }
    for (const CSizeRadio& radio : sizeRadios) {
        if (appendMode && radio.Size == PS_PdfA) {
            continue;
        }
        // Loading ticks the one button whose size matches and unticks the others. Saving takes the
        // size of the ticked button, and leaves the value alone if none is ticked.
        if (exchange.Status == Tesk::UDS_Load) {
            CheckDlgButton(radio.RadioId, *size == radio.Size ? 1 : 0);
        } else if (exchange.Status == Tesk::UDS_Save && IsDlgButtonChecked(radio.RadioId) != 0) {
            *size = radio.Size;
        }
    }
}

void CPDFSizeOptionsPane::DoUpdateUI() {
    CLocateDialogPane::DoUpdateUI();
    const bool pdfA = IsEnabledWithParents() && pdfAAllowed && !appendMode;
    ::EnableWindow(GetDlgItem(PdfAId), pdfA ? TRUE : FALSE);
    ::EnableWindow(GetDlgItem(pdfALabelId), pdfA ? TRUE : FALSE);
}

bool CPDFSizeOptionsPane::OnCommand(WORD id, WORD notifyCode, HWND control) {
    for (const CSizeRadio& radio : sizeRadios) {
        if (id == radio.RadioId) {
            SaveData();
            return true;
        }
        // A click on the description works like a click on its button. The window check makes the
        // click fall through to the base class when the button has been destroyed in append mode.
        if (id == radio.LabelId && ::IsWindow(GetDlgItem(radio.RadioId))) {
            *size = radio.Size;
            LoadData();
            ::SetFocus(GetDlgItem(radio.RadioId));
            return true;
        }
    }
    return CLocateDialogPane::OnCommand(id, notifyCode, control);
}

CPrintOptionsPane::CPrintOptionsPane(int* size, bool appendMode)
    : CLocateDialogPane(u"IDD_CV_PRINT_OPTIONS"), sizePane(size, appendMode), appendMode(appendMode) {}

bool CPrintOptionsPane::CreatePane(HWND parent) {
    // The order matters: the container's window is the parent of the other two. The first failure
    // stops the chain.
    if (!Create(parent) || !notePane.CreatePane(m_hWnd) || !sizePane.CreatePane(m_hWnd)) {
        return false;
    }
    // The container is as large as the larger of its two panes.
    int width = 0;
    int height = 0;
    // Both panes are moved to the origin and hidden while their sizes are collected. Panes of 300
    // x 80 and 280 x 120 need a container of 300 x 120; a container that is already larger keeps
    // its size.
    for (CLocateDialogPane* pane :
         {static_cast<CLocateDialogPane*>(&notePane), static_cast<CLocateDialogPane*>(&sizePane)}) {
        const RECT rect = pane->GetWindowRect();
        ::SetWindowPos(*pane, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        width = std::max(width, static_cast<int>(rect.right - rect.left));
        height = std::max(height, static_cast<int>(rect.bottom - rect.top));
    }
    const RECT own = GetWindowRect();
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, std::max(width, static_cast<int>(own.right - own.left)),
                   std::max(height, static_cast<int>(own.bottom - own.top)),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void CPrintOptionsPane::ShowSizeOptions(bool show) {
    CLocateDialogPane* next = show ? static_cast<CLocateDialogPane*>(&sizePane) : &notePane;
    // Asking for the pane already on show doesn't save it but reloads it, so its controls take the
    // values stored now.
    if (next == shown) {
        if (next->IsWindow()) {
            next->LoadData();
        }
        return;
    }
    if (!next->IsWindow()) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Saving comes first so that a refusal leaves the old pane visible and current.
    if (shown != nullptr && !shown->SaveData()) {
        return;
    }
    // Loaded while still hidden, so it doesn't appear with old values.
    next->LoadData();
    if (shown != nullptr) {
        shown->ShowWindow(SW_HIDE);
    }
    const RECT client = GetClientRect();
    ::SetWindowPos(*next, nullptr, 0, 0, static_cast<int>(client.right - client.left),
                   static_cast<int>(client.bottom - client.top), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Set last: the early returns above leave the previous pane recorded as the one shown.
    shown = next;
}

void CPrintOptionsPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    // Before the first ShowSizeOptions call no pane is shown and nothing is exchanged.
    if (shown != nullptr && shown->IsWindow()) {
        ExchangePaneData(exchange, shown);
    }
}

void CPrintOptionsPane::DoUpdateUI() {
    CLocateDialogPane::DoUpdateUI();
    notePane.DoUpdateUI();
    sizePane.DoUpdateUI();
}
