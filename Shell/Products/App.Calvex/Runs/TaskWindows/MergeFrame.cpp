/*
 * Keeps an ordered list of files and writes them into one PDF. The entries array is the truth:
 * each change goes there first, and RefreshList copies it to the list control, so a row number is
 * also an entry index. Files arrive from StartTask or the open dialog through AddFiles, which also
 * suggests a target. OK goes through MergeChecked, which must refuse a source equal to the target,
 * because RunMerge deletes an existing target before it reads the first source.
 */
#include "Runs/TaskWindows/MergeFrame.h"

#include <algorithm>
#include <string>

#include "Base/Support/EnvironmentTexts.h"
#include "Runs/PrintProcessor/MergeHolder.h"
#include "Runs/TaskWindows/Dialogs/MergeProcessDialog.h"
#include "OxObj/Exception.h"
#include "OxObj/File.h"
#include "OxObj/FileSystem.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Runs/TaskWindows/Dialogs/PrintFileDialogs.h"
#include "Runs/PrintProcessor/PrintProcessor.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Runs/TaskWindows/TaskRequest.h"
#include "Tesk/Controls.h"
#include "Tesk/Menu.h"
#include "Tesk/MessageLoop.h"

using OxObj::CUnicodeString;

namespace {

constexpr int mergeHeaderIcon = 120;
constexpr int separatorId = 1087;
constexpr int selectAllCommand = 40490;
constexpr int removeCommand = 40491;
constexpr int moveUpCommand = 40504;
constexpr int moveDownCommand = 40505;
constexpr int addFilesCommand = 40506;
constexpr UINT okCancelExclamation = 0x31;
constexpr int bytesPerUnit = 1024;

// Goes by the extension alone and ignores case, so Report.PDF counts as a PDF.
bool IsPdfName(const CUnicodeString& path) { return OxObj::FileSystem::GetExt(path).CompareNoCase(u".pdf") == 0; }

bool IsPresentationName(const CUnicodeString& path) {
    const CUnicodeString extension = OxObj::FileSystem::GetExt(path);
    return extension.CompareNoCase(u".ppt") == 0 || extension.CompareNoCase(u".pptx") == 0;
}

// The target of a merge run, removed unless the run finished.
class CPartialTarget {
public:
    explicit CPartialTarget(const CUnicodeString& path) : path(path) {}
    // Being a destructor, this covers early returns and exceptions alike. Unless Keep was called,
    // the path is removed, and errors are ignored because the run has already failed.
    ~CPartialTarget() {
        if (!kept) {
            OxObj::FileSystem::RemoveIgnoreErrors(path);
        }
    }
    // A copy would remove the same file a second time, possibly after the original was told to
    // keep it.
    CPartialTarget(const CPartialTarget&) = delete;
    CPartialTarget& operator=(const CPartialTarget&) = delete;
    void Keep() { kept = true; }

private:
    CUnicodeString path;
    bool kept = false;
};

// One source through the print processor; a source that raises (a file gone
// since it was listed) fails with the error's text like any other.
bool ProcessSource(CPrintProcessor& processor, const CPrintRequest& request, CUnicodeString& errorText) {
    // An exception is turned into a false result with its text, so one bad source leads to the
    // question in RunMerge instead of ending the whole merge. The text is taken before the
    // exception is deleted.
    try {
        const bool done = processor.Process(request, nullptr);
        errorText = processor.GetErrorText();
        return done;
    } catch (OxObj::CException* exception) {
        errorText = exception->GetErrorText();
        exception->Delete();
        return false;
    }
}

} // namespace

CMergeFrame::CMergeFrame() : CUI2Frame(u"IDD_CV_MERGE", mergeHeaderIcon), printPane(0) {}

void CMergeFrame::CreateTaskWindow(int kind, const OxObj::CArray<CUnicodeString>& given) {
    if (!Create(nullptr)) {
        OX_INTERNAL_ERROR();
        return;
    }
    CCreatePDFOptions options;
    options.RequestKind = kind;
    options.Load();
    printPane.SetOptions(options);
    // The names are only stored here; StartTask passes them to AddFiles, which needs the list and
    // the pane and may ask for passwords.
    names = given;
}

void CMergeFrame::StartTask() {
    if (!names.IsEmpty()) {
        AddFiles(names);
    }
}

bool CMergeFrame::OnInitDialog(HWND focus) {
    // Measured before the pane takes this place, because GrowForPane needs the original rectangle.
    const OxObj::CRect placeholder = GetChildRect(m_hWnd, GetDlgItem(PanePlaceholderId));
    if (!printPane.CreatePane(m_hWnd)) {
        OX_INTERNAL_ERROR();
    }
    printPane.SetSaveTitle(MSG_CV_SAVE_AS_MERGE.UnicodeStr());
    PlacePaneAtControl(*this, &printPane, PanePlaceholderId);
    ::ShowWindow(GetDlgItem(PanePlaceholderId), SW_HIDE);
    printPane.ShowWindow(SW_SHOW);
    // The size options are shown before the growth is worked out; UpdateOptionPanes hides them
    // later for a list of PDFs only.
    printPane.GetOptionsPane().ShowSizeOptions(true);
    // The list gets the same extra height, so it grows along with the window.
    const int extra = GrowForPane(printPane, placeholder);
    const OxObj::CRect list = GetChildRect(m_hWnd, GetDlgItem(ListId));
    ::SetWindowPos(GetDlgItem(ListId), nullptr, 0, 0, list.Width(), list.Height() + extra,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The size reached after the growth becomes the smallest one allowed, so it is read before a
    // stored or widened size is applied below.
    const RECT window = GetWindowRect();
    const int width = static_cast<int>(window.right - window.left);
    const int height = static_cast<int>(window.bottom - window.top);
    MinTrackSize = SIZE{width, height};
    MaxTrackSize = SIZE{0, 0};

    const bool result = CUI2Frame::OnInitDialog(focus);
    Tesk::CListCtrl files(GetDlgItem(ListId));
    const OxObj::CRect add = GetChildRect(m_hWnd, GetDlgItem(AddFilesId));
    const int buttonWidth = add.Width();
    // The widths follow the Add button: at 80 pixels the columns are 160, 40 and 80 wide.
    files.InsertColumn(0, MSG_CV_MERGE_FILES_NAME.UnicodeStr().Ptr(), 2 * buttonWidth);
    files.InsertColumn(1, MSG_CV_MERGE_FILES_SIZE.UnicodeStr().Ptr(), buttonWidth / 2);
    files.InsertColumn(2, MSG_CV_MERGE_FILES_PATH.UnicodeStr().Ptr(), buttonWidth);
    Controls.Add(GetDlgItem(separatorId), DCS_STRETCH_RIGHT);
    Controls.Add(GetDlgItem(AddFilesId), DCS_FIXED);
    for (int id : {RemoveId, UpId, DownId}) {
        Controls.Add(GetDlgItem(id), DCS_FIXED);
    }
    Controls.Add(GetDlgItem(ListId), DCS_STRETCH_BOTH);
    Controls.Add(printPane.GetSafeHwnd(), DCS_MOVE_RIGHT_STRETCH_DOWN);
    Controls.Add(GetDlgItem(IDOK), DCS_MOVE_CORNER);
    for (int id : {RemoveId, AddFilesId, DownId, UpId, IDOK}) {
        const_cast<Tesk::CToolTipCtrl&>(GetToolTips()).AddTool(GetDlgItem(id), LoadTipText(id));
    }
    Tesk::CAcceleratorTable keys;
    if (keys.Load(u"IDR_CV_MERGE")) {
        SetAccelerators(keys);
    }
    const OxObj::CRect& stored = GetShellSettings().MergeRect;
    // Without a stored rectangle the window opens one button width wider than its minimum and
    // centred; otherwise it returns to where the last OK found it.
    if (stored.IsEmpty()) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, width + buttonWidth, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CenterWindow();
    } else {
        ::SetWindowPos(m_hWnd, nullptr, stored.left, stored.top, stored.Width(), stored.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return result;
}

std::u16string CMergeFrame::LoadTipText(int id) const {
    struct CTip {
        int Id;
        const OxObj::CMessage* Text;
        int Command;
    };
    static const CTip tips[] = {{AddFilesId, &MSG_CV_MERGE_TOOLTIP_ADD, addFilesCommand},
                                {RemoveId, &MSG_CV_MERGE_TOOLTIP_DELETE, removeCommand},
                                {UpId, &MSG_CV_MERGE_TOOLTIP_UP, moveUpCommand},
                                {DownId, &MSG_CV_MERGE_TOOLTIP_DOWN, moveDownCommand}};
    // OK has no keyboard command in the table, so its tip is the plain text without a key name.
    if (id == IDOK) {
        return MSG_CV_MERGE_TOOLTIP_CREATE.UnicodeStr().Ptr();
    }
    for (const CTip& tip : tips) {
        if (tip.Id == id) {
            return std::u16string(tip.Text->UnicodeStr().Ptr()) + u" (" +
                   GetCommandKeyName(GetAccelerators(), tip.Command) + u")";
        }
    }
    return CUI2Frame::LoadTipText(id);
}

// A button and its keyboard command have different ids but share a handler. A key command does not
// depend on the button being enabled, so the handlers check the selection themselves.
bool CMergeFrame::OnCommand(WORD id, WORD notifyCode, HWND control) {
    switch (id) {
    case AddFilesId:
    case addFilesCommand:
        AddFilesFromDialog();
        return true;
    case RemoveId:
    case removeCommand:
        RemoveSelected();
        return true;
    case UpId:
    case moveUpCommand:
        MoveSelectedUp();
        return true;
    case DownId:
    case moveDownCommand:
        MoveSelectedDown();
        return true;
    case selectAllCommand:
        SelectAll();
        return true;
    case ResetDefaultsCommand: {
        CCreatePDFOptions options = printPane.GetOptions();
        ResetTaskWindowDefaults(options, printPane);
        return true;
    }
    default:
        return CUI2Frame::OnCommand(id, notifyCode, control);
    }
}

CUnicodeString CMergeFrame::FormatFileSize(const CUnicodeString& path) {
    static const OxObj::CMessage* const units[] = {&MSG_CV_BYTE, &MSG_CV_KBYTE, &MSG_CV_MBYTE, &MSG_CV_GBYTE};
    std::int64_t value = 0;
    try {
        // Denying nothing to others lets a file be measured while another program has it open for
        // shared use.
        OxObj::CFile file(path, OxObj::FileMode::Read | OxObj::FileMode::ShareDenyNone);
        value = static_cast<std::int64_t>(file.GetLength());
    } catch (OxObj::CException* exception) {
        exception->Delete(); // an unreadable file shows no size
        return u"-";
    }
    int unit = 0;
    // Whole division drops the remainder: 1500000 bytes become 1464 and then 1, shown in
    // megabytes. The unit stops at gigabytes, so larger files just show a larger number.
    while (value >= bytesPerUnit && unit < 3) {
        value /= bytesPerUnit;
        unit++;
    }
    return CUnicodeString::FromUtf8(std::to_string(value)) + u" " + units[unit]->UnicodeStr();
}

void CMergeFrame::AddFiles(const OxObj::CArray<CUnicodeString>& added) {
    if (added.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("MergeFrame", 339);
        return;
    }
    // A target is suggested only for the first files of an empty list; an empty folder name means
    // no suggestion.
    CUnicodeString commonFolder = entries.IsEmpty() ? OxObj::FileSystem::GetDrivePath(added[0]) : CUnicodeString();
    for (const CUnicodeString& path : added) {
        CMergeFileEntry entry;
        entry.Path = path;
        entry.Name = OxObj::FileSystem::GetNameExt(path);
        entry.SizeText = FormatFileSize(path);
        entry.Folder = OxObj::FileSystem::GetDrivePath(path);
        // The check also fills in the entry's password, which RunMerge later hands to the
        // processor.
        if (IsPdfName(path) && !CheckMergeSourcePassword(path, m_hWnd, entry.Password)) {
            continue;
        }
        entries.Add(entry);
        // Once emptied the name stays empty: with folders A, A and B, the third file clears it and
        // no later one can restore it.
        if (!commonFolder.IsEmpty() && OxObj::FileSystem::CmpNames(commonFolder, entry.Folder) != 0) {
            commonFolder = CUnicodeString();
        }
    }
    CSaveOptionsPane& savePane = printPane.GetSavePane();
    // A target the user picked is never replaced by a suggestion. If the sources' folder cannot be
    // written, the documents folder takes its place.
    if (!commonFolder.IsEmpty() && !savePane.IsChosenByUser()) {
        if (!IsFolderWritable(commonFolder)) {
            commonFolder = CShellSettings::GetDefaultDocumentsFolder();
        }
        savePane.SetSourceFile(OxObj::FileSystem::MergePath(commonFolder, MSG_CV_MERGE_RESULT.UnicodeStr() + u".pdf"));
    }
    RefreshList();
    UpdateOptionPanes();
}

void CMergeFrame::AddFilesFromDialog() {
    CPrintOpenFileDialog dialog(m_hWnd, true);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    OxObj::CArray<CUnicodeString> chosen;
    for (const std::u16string& path : dialog.GetPathNames()) {
        chosen.Add(CUnicodeString(path.c_str()));
    }
    if (!chosen.IsEmpty()) {
        AddFiles(chosen);
    }
}

void CMergeFrame::UpdateOptionPanes() {
    // An empty list does not count as all PDF, so the size options show and PDF/A stays allowed.
    // One PDF beside one document keeps the size options but rules out PDF/A.
    bool allPdf = !entries.IsEmpty();
    bool anyPdf = false;
    for (const CMergeFileEntry& entry : entries) {
        allPdf = allPdf && IsPdfName(entry.Path);
        anyPdf = anyPdf || IsPdfName(entry.Path);
    }
    printPane.GetOptionsPane().ShowSizeOptions(!allPdf);
    printPane.GetOptionsPane().SetPdfAAllowed(!anyPdf);
}

void CMergeFrame::RefreshList() {
    Tesk::CListCtrl files(GetDlgItem(ListId));
    // Rows are reused: surplus ones are deleted from the end, existing ones overwritten and
    // missing ones inserted. Rows that stay keep their selection state whatever text they now
    // hold, so callers that move or remove entries set the selection afterwards.
    while (files.GetItemCount() > entries.Size()) {
        files.DeleteItem(files.GetItemCount() - 1);
    }
    for (int i = 0; i < entries.Size(); i++) {
        if (i >= files.GetItemCount()) {
            files.InsertItem(i, entries[i].Name.Ptr());
        } else {
            files.SetItemText(i, 0, entries[i].Name.Ptr());
        }
        files.SetItemText(i, 1, entries[i].SizeText.Ptr());
        files.SetItemText(i, 2, entries[i].Folder.Ptr());
    }
}

std::vector<int> CMergeFrame::GetSelection() const {
    std::vector<int> selected;
    Tesk::CListCtrl files(GetDlgItem(ListId));
    for (int item = files.GetNextSelectedItem(-1); item >= 0; item = files.GetNextSelectedItem(item)) {
        selected.push_back(item);
    }
    return selected;
}

void CMergeFrame::SetSelection(const std::vector<int>& indexes) {
    Tesk::CListCtrl files(GetDlgItem(ListId));
    for (int i = files.GetItemCount(); i-- > 0;) {
        // Each row is set either way, so rows not in the indexes lose their selection.
        files.SetItemSelected(i, std::find(indexes.begin(), indexes.end(), i) != indexes.end());
    }
}

void CMergeFrame::SelectAll() {
    std::vector<int> all;
    for (int i = 0; i < entries.Size(); i++) {
        all.push_back(i);
    }
    SetSelection(all);
}

bool CMergeFrame::CanMove(bool up) const {
    const std::vector<int> selected = GetSelection();
    if (selected.empty() || entries.Size() < 2) {
        return false;
    }
    // A selection touching the edge cannot move at all, even if other selected rows have room;
    // this also keeps the neighbour index in MoveSelected within range.
    const int edge = up ? 0 : entries.Size() - 1;
    return std::find(selected.begin(), selected.end(), edge) == selected.end();
}

void CMergeFrame::MoveSelectedUp() { MoveSelected(true); }

void CMergeFrame::MoveSelectedDown() { MoveSelected(false); }

void CMergeFrame::MoveSelected(bool up) {
    if (!CanMove(up)) {
        return;
    }
    std::vector<int> moved = GetSelection();
    // The row nearest the target edge must go first. Moving rows 1 and 2 of A B C D up gives B A C
    // D and then B C A D; starting with row 2 would swap B and C with each other instead.
    if (up) {
        std::sort(moved.begin(), moved.end());
    } else {
        std::sort(moved.rbegin(), moved.rend());
    }
    for (int& index : moved) {
        const int neighbour = up ? index - 1 : index + 1;
        std::swap(entries[index], entries[neighbour]);
        // The index is a reference, so the vector ends up holding the new rows and the selection
        // follows the files.
        index = neighbour;
    }
    RefreshList();
    SetSelection(moved);
}

void CMergeFrame::RemoveSelected() {
    std::vector<int> selected = GetSelection();
    if (selected.empty()) {
        return;
    }
    // Deleting from the highest index down leaves the remaining indexes valid.
    std::sort(selected.rbegin(), selected.rend());
    for (int index : selected) {
        entries.DeleteAt(index);
    }
    RefreshList();
    if (entries.IsEmpty()) {
        ::SetFocus(GetDlgItem(AddFilesId));
    } else {
        // The descending order puts the smallest index last. Removing rows 1 and 3 of five selects
        // row 1; removing row 4 of five leaves no such row, so row 0 is selected.
        const int smallest = selected.back();
        SetSelection({smallest < entries.Size() ? smallest : 0});
        ::SetFocus(GetDlgItem(ListId));
    }
    UpdateOptionPanes();
}

void CMergeFrame::DoUpdateUI() {
    const bool any = !entries.IsEmpty();
    ::EnableWindow(GetDlgItem(RemoveId), GetSelection().empty() ? FALSE : TRUE);
    ::EnableWindow(GetDlgItem(UpId), CanMove(true) ? TRUE : FALSE);
    ::EnableWindow(GetDlgItem(DownId), CanMove(false) ? TRUE : FALSE);
    ::EnableWindow(GetDlgItem(IDOK), any ? TRUE : FALSE);
    printPane.EnableWindow(any);
    printPane.DoUpdateUI();
    CUI2Frame::DoUpdateUI();
}

void CMergeFrame::OnOK() {
    if (entries.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("MergeFrame", 145);
        return;
    }
    // Messages are pumped during a merge, so a second OK can arrive while the first is still
    // running.
    if (busy) {
        return;
    }
    CBusyFlag running(busy);
    bool done = false;
    try {
        StoreWindowRect(GetShellSettings().MergeRect);
        if (printPane.SaveData()) {
            done = MergeChecked();
        }
    } catch (OxObj::CException* exception) {
        // Checks that raise, such as a target that is also a source, end here as a warning with
        // done still false.
        OxObj::Warning(exception);
        exception->Delete();
    }
    // A later failed run does not take back an earlier success, which OnClose reports.
    merged = merged || done;
    if (EndsAfterTask()) {
        EndTask(done ? IDOK : IDCANCEL);
    }
}

bool CMergeFrame::MergeChecked() {
    printPane.GetOptions().Store();
    const CUnicodeString target = printPane.GetSavePane().GetOutputPath();
    for (const CMergeFileEntry& entry : entries) {
        if (OxObj::FileSystem::CmpNames(entry.Path, target) == 0) {
            OxObj::GenerateCheck(ERR_CV_MERGE_OTHER_FILE, OxObj::FileSystem::GetNameExt(target));
        }
    }
    return RunMerge();
}

bool CMergeFrame::RunMerge() {
    CPrintProcessor processor;
    CPrintRequest request = MakePrintRequest(printPane);
    const CUnicodeString target = request.OutputPath;
    if (OxObj::FileSystem::Exists(target)) {
        try {
            // Removing the old file first shows a locked target before any source is processed,
            // and lets the first source start a fresh one.
            OxObj::FileSystem::Remove(target);
        } catch (OxObj::CException* exception) {
            exception->Delete(); // reported as the locked output below
            OxObj::GenerateCheck(ERR_CV_CHECK_WRITE_ACCESS, OxObj::FileSystem::GetNameExt(target));
        }
    }
    CheckOutputFolder(target);
    CheckDifferentPasswords(request);
    // Whatever ends the run early, no part of a target stays behind.
    CPartialTarget partial(target);
    CMergeProcessDialog progress(entries.Size());
    progress.Show(m_hWnd);
    bool written = false;
    bool stopped = false;
    for (int i = 0; i < entries.Size() && !progress.IsCancelled() && !stopped; i++) {
        // The presentation application is kept while the current or a later entry needs it. For
        // a.pptx, b.doc, c.ppt, d.doc it stays through index 2 and is released before d.doc.
        bool presentationLater = false;
        for (int later = i; later < entries.Size(); later++) {
            presentationLater = presentationLater || IsPresentationName(entries[later].Path);
        }
        if (!presentationLater) {
            processor.ReleasePresentationApp();
        }
        progress.StepFile(entries[i].Path);
        // A file left out after a failure does not count: the next one starts the target.
        request.Append = written;
        // The one request is reused for the whole run, so the name and password are set anew each
        // time; an empty password clears that of the previous PDF.
        request.SourceName = entries[i].Path;
        request.SourcePassword = entries[i].Password;
        CUnicodeString errorText;
        if (ProcessSource(processor, request, errorText)) {
            written = true;
            // Lets a waiting click on Cancel reach the progress dialog before the loop tests it
            // again.
            Tesk::PumpMessages();
            continue;
        }
        // Tested before the error text, so a source that fails after a cancel raises no question.
        if (progress.IsCancelled()) {
            break;
        }
        if (errorText.IsEmpty()) {
            stopped = true; // not saved by the user's choice: the merge ends quietly
            break;
        }
        CUnicodeString text = MSG_CV_PRINTER_FAILED.SubstParam(entries[i].Path);
        if (!errorText.IsEmpty()) {
            text += u"\n";
            text += errorText;
        }
        text += u"\n";
        text += MSG_CV_CONTINUE_WITHOUT_FILE.UnicodeStr();
        // OK goes on without this file; any other answer ends the run, and the target written so
        // far is removed.
        stopped = OxObj::MessageBoxW(text, okCancelExclamation) != IDOK;
    }
    const bool finished = !progress.IsCancelled() && !stopped;
    // When each source failed and was skipped, the run is finished but nothing was written, and it
    // counts as unsuccessful.
    if (finished && written) {
        // Comes before the file is opened, so a failure there cannot remove the finished PDF.
        partial.Keep();
        progress.Complete();
        OpenFile(target);
        return true;
    }
    return false;
}
