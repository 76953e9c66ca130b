/*
 * Builds the options column by creating section panes over placeholder controls, and passes loads,
 * saves and UI updates on to them. The mode bits decide which sections are created; later loops
 * test IsWindow and so skip the others. One options object is shared: the size and security panes
 * hold pointers into it and write to it directly. A PDF/A choice in the size pane switches the
 * security pane off on the next UI update.
 */
#include "Runs/TaskWindows/OptionsPane/PrintPane.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Options/Settings/ShellSettings.h"

namespace {

// The section titles (bold) and the placeholders of their panes.
constexpr int saveTitleId = 1130;
constexpr int savePlaceholderId = 1131;
constexpr int saveLineId = 1194;
constexpr int optionsTitleId = 1198;
constexpr int optionsPlaceholderId = 1199;
constexpr int securityTitleId = 1200;
constexpr int securityPlaceholderId = 1201;
constexpr int batesTitleId = 1202;
constexpr int batesPlaceholderId = 1203;
constexpr int batesLineId = 1087;

} // namespace

// The panes receive pointers into the options member, which is declared before them and so is
// constructed first and destroyed last. The bits are read from the parameter, because the member
// of the same name is initialized after the panes.
CPrintPane::CPrintPane(int mode)
    : CLocateDialogPane(u"IDD_CV_PRINT"), savePane((mode & PPM_Append) != 0),
      optionsPane(&options.Size, (mode & PPM_Append) != 0), securityPane(&options), mode(mode) {}

bool CPrintPane::CreatePane(HWND parent) { return Create(parent); }

// Assigns into the existing object, so the pointers held by the panes stay valid; the load then
// brings the controls into line.
void CPrintPane::SetOptions(const CCreatePDFOptions& newOptions) {
    options = newOptions;
    if (IsWindow()) {
        LoadData();
    }
}

void CPrintPane::SetSaveTitle(const OxObj::CUnicodeString& title) {
    if (!IsWindow()) {
        OX_INTERNAL_ERROR();
        return;
    }
    SetDlgItemText(SaveTitleId, title.Ptr());
}

int CPrintPane::GetContentHeight() const {
    const RECT own = GetWindowRect();
    // Starting at the pane's own top gives 0 when there are no children. A top of 100 and a lowest
    // bottom of 460 give 360.
    int bottom = static_cast<int>(own.top);
    // Every child counts, shown or not yet: the sections that are left out
    // are gone or lie above the others.
    for (HWND child : ::GetChildWindows(m_hWnd)) {
        RECT rect{};
        ::GetWindowRect(child, &rect);
        bottom = std::max(bottom, static_cast<int>(rect.bottom));
    }
    return bottom - static_cast<int>(own.top);
}

bool CPrintPane::OnInitDialog(HWND focus) {
    for (int id : {saveTitleId, optionsTitleId, securityTitleId, batesTitleId}) {
        GetBoldFont().ApplyTo(GetDlgItem(id));
    }
    // The save section is settled first: removing it moves the placeholders over which the
    // following sections are then placed.
    if ((mode & PPM_NoSaveAs) != 0) {
        RemoveSaveSection();
    } else {
        PlaceSection(savePane, savePlaceholderId, saveTitleId);
    }
    PlaceSection(optionsPane, optionsPlaceholderId, optionsTitleId);
    PlaceSection(securityPane, securityPlaceholderId, securityTitleId);
    if (HasBates()) {
        PlaceSection(batesPane, batesPlaceholderId, batesTitleId);
    } else {
        ::DestroyWindow(GetDlgItem(batesTitleId));
        ::DestroyWindow(GetDlgItem(batesLineId));
    }
    const bool result = CLocateDialogPane::OnInitDialog(focus);
    // By now the created sections have their windows, so this load can reach them.
    LoadData();
    return result;
}

void CPrintPane::PlaceSection(CLocateDialogPane& pane, int placeholderId, int) {
    if (!pane.CreatePane(m_hWnd)) {
        OX_INTERNAL_ERROR();
        return;
    }
    PlacePaneAtControl(*this, &pane, placeholderId);
    LocateDialogPane(m_hWnd, &pane, true);
}

void CPrintPane::RemoveSaveSection() {
    const OxObj::CRect title = GetChildRect(m_hWnd, GetDlgItem(saveTitleId));
    const OxObj::CRect next = GetChildRect(m_hWnd, GetDlgItem(optionsTitleId));
    // The distance between the two titles is what the rest moves up. With titles at 10 and 90 the
    // shift is 80, and a control at 200 goes to 120.
    const int shift = next.top - title.top;
    // These controls are hidden and disabled but still exist, so GetContentHeight goes on counting
    // them.
    for (int id : {saveTitleId, savePlaceholderId, saveLineId}) {
        ::EnableWindow(GetDlgItem(id), FALSE);
        ::ShowWindow(GetDlgItem(id), SW_HIDE);
    }
    for (HWND child : ::GetChildWindows(m_hWnd)) {
        const OxObj::CRect rect = GetChildRect(m_hWnd, child);
        // Compared with the position measured before any move, so the controls of the removed
        // section, which lie above it, stay where they are.
        if (rect.top >= next.top) {
            ::SetWindowPos(child, nullptr, rect.left, rect.top - shift, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void CPrintPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    for (CLocateDialogPane* pane :
         {static_cast<CLocateDialogPane*>(&optionsPane), static_cast<CLocateDialogPane*>(&securityPane),
          static_cast<CLocateDialogPane*>(&savePane), static_cast<CLocateDialogPane*>(&batesPane)}) {
        // The save pane has no window under PPM_NoSaveAs, nor has the Bates pane without
        // PPM_Bates.
        if (pane->IsWindow()) {
            ExchangePaneData(exchange, pane);
        }
    }
}

void CPrintPane::DoUpdateUI() {
    CLocateDialogPane::DoUpdateUI();
    // PDF/A documents carry no passwords: the security choices rest meanwhile.
    const bool pdfA = optionsPane.IsWindow() && optionsPane.IsPdfASelected();
    // Cheap to call on each update, as it returns at once when the state is the same. On a change
    // it keeps the user's ticks, so they come back when PDF/A is given up.
    securityPane.SetEnabled(!pdfA);
    if (pdfA) {
        securityPane.EnableWindow(false);
    }
    for (CLocateDialogPane* pane :
         {static_cast<CLocateDialogPane*>(&savePane), static_cast<CLocateDialogPane*>(&optionsPane),
          static_cast<CLocateDialogPane*>(&securityPane), static_cast<CLocateDialogPane*>(&batesPane)}) {
        if (pane->IsWindow()) {
            pane->DoUpdateUI();
        }
    }
}

void ResetTaskWindowDefaults(CCreatePDFOptions& options, CPrintPane& pane) {
    // The shell settings are reset before the pane reloads, because the Bates section reads its
    // switch and profile from them and not from the options.
    GetShellSettings().ResetToDefaults();
    options.Reset();
    pane.SetOptions(options);
}
