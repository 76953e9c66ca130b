/*
 * Adds a preview pane to the file dialog and keeps it in step with the name field. A name change
 * runs through UpdatePreviewFromName and PreviewFile to the pane, which loads the file into the
 * preview control if its box is ticked; the dialog's idle step is passed on so that the control
 * can make its pictures. examinedPath is the last existing file tried and prevents a reload of the
 * same name, while previewedPath is set only when the pane took the file without raising a check.
 * The box and the last folder are kept in the shell settings.
 */
#include "MainUi/OpenDialog/OpenImageDialog.h"

#include <memory>

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/Controls.h"

namespace {

const char* const sourceName = "Ui\\OpenDialog\\OpenImageDialog";

constexpr int previewPlaceId = 1003;
constexpr int showPreviewId = 1004;

constexpr DWORD openFlags =
        Tesk::OFN_HIDEREADONLY | Tesk::OFN_FILEMUSTEXIST | Tesk::OFN_EXPLORER | Tesk::OFN_ENABLESIZING;

OxObj::CRect ToCRect(const RECT& rect) { return OxObj::CRect(rect.left, rect.top, rect.right, rect.bottom); }

} // namespace

Tesk::CFileDialogContext& GetOpenFormats() {
    static std::unique_ptr<Tesk::CFileDialogContext> formats;
    // The type list is built at the first call only. The static context is what every caller gets
    // a reference to, so a change made through one reference is seen by the others.
    if (formats == nullptr) {
        formats = std::make_unique<Tesk::CFileDialogContext>();
        formats->Formats.push_back({0, std::u16string(MSG_CV_PDF_DESCRIPTION.GetText().View()), u"*.pdf", u"pdf"});
        formats->InitialName.clear();
    }
    formats->SelectedIndex = 0;
    formats->InitialFolder = std::u16string(GetShellSettings().TransformOpenPath.View());
    return *formats;
}

// ---- the pane ----

CImagePreviewPane::CImagePreviewPane() : CDialogPane(u"IDD_CV_IMAGE_PREVIEW_PANE") {}

CImagePreviewPane::~CImagePreviewPane() {
    // The window goes here, while preview and controls still exist: members are destroyed only
    // after this body, and messages sent during the destruction still reach this class.
    if (IsWindow()) {
        DestroyWindow();
    }
}

bool CImagePreviewPane::CreatePane(HWND parent) {
    // The engine's PDF reading needs no preparation here: the preview opens
    // each file with the reader itself.
    return Create(parent);
}

bool CImagePreviewPane::OnInitDialog(HWND focus) {
    // The template contains a placeholder control whose rectangle decides where the preview is
    // created.
    const OxObj::CRect place = GetChildRect(GetSafeHwnd(), GetDlgItem(previewPlaceId));
    preview.Create(GetSafeHwnd(), RECT{place.left, place.top, place.right, place.bottom});
    controls.Add(&preview, DCS_STRETCH_BOTH);
    controls.Add(GetDlgItem(showPreviewId), DCS_MOVE_CORNER);
    return CDialogPane::OnInitDialog(focus);
}

void CImagePreviewPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    // A reference into the settings, so the Save step below writes the setting itself.
    bool& shown = GetShellSettings().ShowOpenImagePreview;
    if (exchange.Status == Tesk::UDS_Load) {
        CheckDlgButton(showPreviewId, shown ? BST_CHECKED : BST_UNCHECKED);
    } else if (exchange.Status == Tesk::UDS_Save) {
        shown = IsDlgButtonChecked(showPreviewId) == BST_CHECKED;
    }
}

LRESULT CImagePreviewPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CDialogPane::WindowProc(message, wParam, lParam);
    // A WM_SIZE that arrives before OnInitDialog has created the preview is not laid out.
    if (message == WM_SIZE && preview.IsWindow()) {
        controls.Layout();
    }
    return result;
}

bool CImagePreviewPane::SetFile(const OxObj::CUnicodeString& path) {
    // Stored before the box is looked at, so that a file picked while the preview is off appears
    // once the box is ticked.
    rememberedPath = path;
    if (IsDlgButtonChecked(showPreviewId) == BST_CHECKED) {
        return preview.Load(path);
    }
    return false;
}

void CImagePreviewPane::ShowError(const OxObj::CUnicodeString& text) {
    preview.ShowMessage(text);
    rememberedPath.Empty();
}

bool CImagePreviewPane::OnCommand(WORD id, WORD notifyCode, HWND control) {
    if (id == showPreviewId && notifyCode == BN_CLICKED) {
        OnShowPreview();
        return true;
    }
    return CDialogPane::OnCommand(id, notifyCode, control);
}

// The setting is written at each click and does not wait for the Save step of DoDataExchange.
void CImagePreviewPane::OnShowPreview() {
    if (IsDlgButtonChecked(showPreviewId) == BST_CHECKED) {
        if (!rememberedPath.IsEmpty()) {
            SetFile(rememberedPath);
        }
        GetShellSettings().ShowOpenImagePreview = true;
    } else {
        // The path stays: ticking the box again shows the same file.
        preview.ShowMessage(OxObj::CUnicodeString());
        GetShellSettings().ShowOpenImagePreview = false;
    }
}

// ---- the dialog ----

COpenImageDialog::COpenImageDialog(HWND parent)
    : CFileDialogExt(true, parent, openFlags, &GetOpenFormats(),
                     std::u16string(MSG_CV_OPEN_DIALOG_CAPTION.GetText().View())) {}

COpenImageDialog::~COpenImageDialog() = default;

void COpenImageDialog::OnInitDone() {
    CFileDialogExt::OnInitDone();
    HWND host = GetDialogWindow();
    if (pane.IsWindow()) {
        OX_INTERNAL_ERROR_AT(sourceName, 210);
        return;
    }
    if (host == nullptr || !pane.CreatePane(host)) {
        return;
    }
    // FirstLayout measures the preview's window, so the pane has to be created and placed before
    // it runs.
    PlaceSidePane(pane.GetSafeHwnd());
    // SW_SHOWNA shows the pane without activating it, so the file dialog keeps the activation.
    pane.ShowWindow(SW_SHOWNA);
    FirstLayout();
}

void COpenImageDialog::FirstLayout() {
    if (!firstLayout) {
        return;
    }
    // Cleared before the windows are tested: the dialog is grown at most once, even if this
    // attempt finds no preview.
    firstLayout = false;
    HWND host = GetDialogWindow();
    if (host == nullptr || !pane.GetPreview().IsWindow()) {
        return;
    }
    const RECT preview = pane.GetPreview().GetWindowRect();
    const int width = preview.right - preview.left;
    const int height = preview.bottom - preview.top;
    // width × 297 / 210, halves rounded up.
    const int needed = static_cast<int>((static_cast<long long>(width) * 297 * 2 + 210) / (2 * 210));
    RECT dialog;
    ::GetWindowRect(host, &dialog);
    // A preview 300 wide and 350 high needs (300 * 594 + 210) / 420 = 424, so the bottom edge
    // moves down by 74. A preview that is already high enough leaves the dialog's size alone.
    if (needed > height) {
        dialog.bottom += needed - height;
    }
    // Centred on the owner, inside the work area of its screen.
    if (HWND owner = ::GetParent(host)) {
        RECT ownerRect;
        ::GetWindowRect(owner, &ownerRect);
        // The sum of two opposite edges is twice the centre, so half the difference of the sums
        // moves one centre onto the other: an owner from 0 to 1000 and a dialog from 100 to 500
        // give 200, and the dialog lands at 300 to 700.
        const int dx = (ownerRect.left + ownerRect.right - dialog.left - dialog.right) / 2;
        const int dy = (ownerRect.top + ownerRect.bottom - dialog.top - dialog.bottom) / 2;
        dialog = RECT{dialog.left + dx, dialog.top + dy, dialog.right + dx, dialog.bottom + dy};
    }
    // Fitting comes last because both the growth and the centring can push the dialog over the
    // edge of the screen.
    const OxObj::CRect fitted = FitRectToWorkArea(ToCRect(dialog), host);
    ::MoveWindow(host, fitted.left, fitted.top, fitted.Width(), fitted.Height(), TRUE);
}

void COpenImageDialog::OnIdleUpdate() {
    // The dialog's layout follows its size by itself; the preview's idle step remains.
    CFileDialogExt::OnIdleUpdate();
    if (pane.GetPreview().IsWindow()) {
        pane.GetPreview().OnIdleUpdate();
    }
}

void COpenImageDialog::OnFileNameChange() {
    // A name change that arrives while another is being handled is dropped.
    if (inFileNameChange) {
        return;
    }
    inFileNameChange = true;
    try {
        UpdatePreviewFromName();
        CFileDialogExt::OnFileNameChange();
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
    }
    // Reached after a CException as well, since the handler does not pass it on; otherwise the
    // flag would block all later name changes.
    inFileNameChange = false;
}

void COpenImageDialog::UpdatePreviewFromName() {
    const OxObj::CUnicodeString name(GetFileNameText().c_str());
    if (name.IsEmpty() || name.Find(u'"') >= 0) {
        // No name, or a list of several names.
        ClearPreview();
        // Forgotten too, so that entering the same name again reads the file anew.
        examinedPath.Empty();
        return;
    }
    const OxObj::CUnicodeString path =
            OxObj::FileSystem::CombinePath(OxObj::CUnicodeString(GetFolderPath().c_str()), name);
    // PreviewFile would clear and reload the page already shown, so an unchanged path is passed
    // over.
    if (examinedPath.IsEmpty() || OxObj::FileSystem::CmpNames(examinedPath, path) != 0) {
        PreviewFile(path);
    }
}

void COpenImageDialog::PreviewFile(const OxObj::CUnicodeString& path) {
    ClearPreview();
    if (path.IsEmpty() || !OxObj::FileSystem::CheckName(path) || !OxObj::FileSystem::Exists(path) ||
        OxObj::FileSystem::AccessDir(path)) {
        return;
    }
    // Set before the attempt, so that an unreadable file is tried once and not again at each name
    // change.
    examinedPath = path;
    try {
        pane.SetFile(path);
        // Also reached with the preview switched off, when SetFile merely remembers the path.
        previewedPath = path;
    } catch (OxObj::CCheckException* exception) {
        // Only checks are shown in the pane, with previewedPath left empty by the clearing above;
        // other exceptions go on to the handler in OnFileNameChange.
        pane.ShowError(exception->GetErrorText());
        exception->Delete();
    }
}

void COpenImageDialog::ClearPreview() {
    previewedPath.Empty();
    if (pane.IsWindow()) {
        // An empty text blanks the preview and makes the pane forget its path. examinedPath is not
        // touched here; callers that want the same name read again empty it themselves.
        pane.ShowError(OxObj::CUnicodeString());
    }
}

void COpenImageDialog::OnFolderChange() {
    ClearPreview();
    SetFileNameText(u"");
    examinedPath.Empty();
}

bool COpenImageDialog::OnFileNameOK() {
    if (!previewedPath.IsEmpty()) {
        const std::vector<std::u16string>& files = GetPathNames();
        // The confirmed choice can differ from the previewed file, for instance when several files
        // are marked. GetPreviewedPath must then not name a file that was not the one chosen.
        if (files.size() != 1 ||
            OxObj::FileSystem::CmpNames(OxObj::CUnicodeString(files.front().c_str()), previewedPath) != 0) {
            ClearPreview();
        }
    }
    // The folder of the confirmed file is offered first next time.
    const std::vector<std::u16string>& files = GetPathNames();
    if (!files.empty()) {
        GetShellSettings().TransformOpenPath =
                OxObj::FileSystem::GetDrivePath(OxObj::CUnicodeString(files.front().c_str()));
    }
    return CFileDialogExt::OnFileNameOK();
}
