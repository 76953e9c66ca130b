/*
 * Drives the main window: builds the conversion pane, the page views and the toolbars, turns
 * commands into calls on the task processor and shows the processor's page changes in the views.
 * SetFrameMode creates the window; WM_CREATE then runs OnCreate, which links the processor to the
 * panes, and OnDestroy unlinks it and stores the placement. Opening, converting and rotating share
 * the busy flag, held by a guard for their whole run and read by their update handlers. Unsaved
 * changes are kept in two places, the frame's modified flag and the current page's undo stack.
 */
#include "Runs/MainFrame/TransformFrame.h"
#include "Runs/Application/HelpSupport.h"

#include <algorithm>
#include <cstdio>

#include "Options/Stamps/BatesDialogs.h"
#include "Base/Controls/Bound/ControlNotifications.h"
#include "Engine/Batch.h"
#include "Engine/Support.h"
#include "Base/Support/EnvironmentTexts.h"
#include "Options/Settings/ExportOptions.h"
#include "Runs/PrintProcessor/FilePasswords.h"
#include "Runs/PrintProcessor/MergeHolder.h"
#include "TaskProcessor/Engine/ProcessPageImageCallback.h"
#include "MainUi/OpenDialog/OpenImageDialog.h"
#include "OxbelUI/PacketView.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/StartupSettings.h"
#include "TaskProcessor/Include/TaskProcessor.h"
#include "Tesk/App.h"
#include "Tesk/Foreground.h"
#include "Tesk/MessageBox.h"
#include "Tesk/OwnerDraw.h"

using OxObj::CArray;
using OxObj::CPtr;
using OxObj::CUnicodeString;

namespace {

constexpr const char* sourceName = "Ui\\TransformFrame";
// The conversion pane's button that gets the focus while no document is open.
constexpr int openButtonId = 1165;
// The conversion pane's button that gets the focus once a document has opened.
constexpr int convertButtonId = 1166;
// Serves both as the control id in the notification entries of the message map and as the command
// id of the update entry.
constexpr int pageNumberCommand = 40025;
constexpr int languageComboId = 1127;
constexpr int zoomComboCommand = 40020;
// A top-level window with a title bar, a sizing border and the three buttons.
constexpr DWORD mainWindowStyle =
        WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Marks an operation as running for as long as the guard lives, also when
// an exception leaves it.
class CReentryFlagGuard {
public:
    // The flag's old value is not kept: a second guard on the same flag would clear it while the
    // outer operation still runs. The flag is therefore tested before a guard is made.
    explicit CReentryFlagGuard(bool* flag) : flag(flag) { *flag = true; }
    ~CReentryFlagGuard() { *flag = false; }
    // A copy would clear the flag at the end of its own life, while the operation is still
    // running.
    CReentryFlagGuard(const CReentryFlagGuard&) = delete;
    CReentryFlagGuard& operator=(const CReentryFlagGuard&) = delete;

private:
    bool* flag;
};

// Equal or swapped edges count as empty, so (0, 0, 0, 0) does. SetFrameMode then uses the default
// rectangle and centres the window.
bool IsEmptyRect(const OxObj::CRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// The stored rectangle (work-area coordinates of the primary screen) moved to
// the work area nearest (1, 1) and clipped to the screens.
RECT PlaceStoredRect(const OxObj::CRect& stored) {
    const RECT area = Tesk::GetNearestWorkArea(POINT{1, 1});
    // With a work area that begins at (0, 30), a stored (100, 50, 900, 650) becomes (100, 80, 900,
    // 680). OnDestroy subtracts the same origin, so the window comes back where it was.
    RECT placed{stored.left + area.left, stored.top + area.top, stored.right + area.left, stored.bottom + area.top};
    // The area over all screens can begin at negative coordinates, when a screen stands left of or
    // above the primary one. The right and bottom edges are therefore origin plus size, not the
    // size alone.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Each edge is clipped by itself, so a window that reaches past the screens gets smaller
    // instead of being moved: a right edge of 2000 on a single 1920 wide screen becomes 1920.
    placed.left = std::max<LONG>(placed.left, left);
    placed.top = std::max<LONG>(placed.top, top);
    placed.right = std::min<LONG>(placed.right, right);
    placed.bottom = std::min<LONG>(placed.bottom, bottom);
    return placed;
}

// The conversion pane's Bates profile buttons and preview open the stamp dialogs'.
bool EditBatesProfile(HWND owner, const CUnicodeString& name) { return EditBatesTemplate(owner, name); }

void ManageBatesProfiles(HWND owner) {
    const CShellSettings& shell = GetShellSettings();
    const int current = shell.CurrentBatesTemplate;
    CUnicodeString selected;
    // An index outside the list, such as -1 or one equal to its size, is not used; the manager is
    // then given an empty name.
    if (current >= 0 && current < shell.BatesTemplates.Size()) {
        selected = shell.BatesTemplates[current]->GetName();
    }
    RunBatesTemplateManager(owner, selected);
}

} // namespace

// The toolbar panes take the address of the control factory's categories, so controlFactory has to
// be constructed before them. Members are built in the order of their declaration in the class,
// whatever the order written here.
CTransformFrame::CTransformFrame(ITaskProcessor* processor)
    : taskProcessor(processor), viewsPane(processor), helpPane(&controlFactory.GetCategories(), true),
      stripToolbarPane(&controlFactory.GetCategories(), false), upperPane(&controlFactory.GetCategories()) {
    if (processor == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 150);
    }
    // Rotate Left and Rotate Right turn the pages in their source files.
    CProcessPageImageCallback::SetSourcePageRotation(&RotatePdfPageInPlace);
}

// Destroying the window runs OnDestroy, which still uses the panes and the task processor. It has
// to happen here, before the members are gone, and the task processor must outlive the frame.
CTransformFrame::~CTransformFrame() {
    if (IsWindow()) {
        DestroyWindow();
    }
}

// ---- creation ----

void CTransformFrame::SetOfficeObjects(IDispatch* range, IDispatch* attachments) {
    // Both objects have to be set before SetFrameMode: mode 1 offers the open document as a target
    // only with a range, and mode 3 passes the attachments on. StartConversion uses the range
    // again later.
    wordRange = range;
    pendingAttachments = attachments;
}

// Chooses the target for the mode, creates the window and shows it. The result is that of bringing
// the window to the foreground, so false can mean that no window was made or that an existing one
// did not come to the front.
bool CTransformFrame::SetFrameMode(int mode) {
    if (mode == 3) {
        mailAttachments.SetAttachments(pendingAttachments);
    }
    frameMode = mode;
    CExportSettings settings;
    settings.mode = mode;
    settings.LoadTarget();
    if (mode == 1) {
        // The word-processor file, and the open word-processor document when
        // the add-in handed over where its cursor is.
        convertPane.SetFormatMask(wordRange.IsNull() ? 0x1 : 0x5);
        // The loaded target stays if the mode offers it. Otherwise the open document is taken when
        // there is a range, else the file: a loaded ET_Xls becomes ET_WordDocument with a range,
        // and a loaded ET_WordDocument becomes ET_Doc without one.
        if (settings.target != ET_Doc && (wordRange.IsNull() || settings.target != ET_WordDocument)) {
            settings.target = wordRange.IsNull() ? ET_Doc : ET_WordDocument;
        }
    } else if (mode == 2) {
        convertPane.SetFormatMask(0x8);
        settings.target = ET_Xls;
    }
    // The pane gets its settings before it has a window; OnCreate makes that window during
    // CreateEx below.
    convertPane.SetSettings(settings);

    const OxObj::CRect stored = GetShellSettings().FrameRect;
    RECT rect = Tesk::DefaultWindowRect;
    if (!IsEmptyRect(stored)) {
        rect = PlaceStoredRect(stored);
    } else {
        SetCenterOnFirstShow();
    }
    // WM_CREATE is handled inside this call, so after it the panes exist and the steps below can
    // reach their controls.
    if (!CreateEx(TransformFrameClass, Tesk::TeskGetAppTitle().c_str(),
                  mainWindowStyle | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect)) {
        return false;
    }
    SetWindowIcons();
    const int show = GetShellSettings().FrameCmdShow;
    // Only the normal and the maximized state are taken from the settings. Another stored value,
    // such as SW_HIDE, falls back to SW_SHOWDEFAULT.
    ShowWindow(show == SW_SHOWNORMAL || show == SW_SHOWMAXIMIZED ? show : SW_SHOWDEFAULT);
    // No target command has been sent for the target loaded above, so the handler is called
    // directly to give the page view the matching redaction offer.
    OnTargetChanged();
    ::SetFocus(convertPane.GetDlgItem(openButtonId));
    return ::SetForegroundWindow(m_hWnd) != FALSE;
}

void CTransformFrame::SetWindowIcons() {
    // The handles stay valid for as long as the window shows them.
    static HICON const big =
            LoadIconResource(u"IDR_CALVEX", ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
    static HICON const small =
            LoadIconResource(u"IDR_CALVEX", ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

// Runs after the base class has handled WM_CREATE. The order matters: owners are set first, then
// CreatePanes makes the panes, and only then can the task processor be given the views that live
// in them.
void CTransformFrame::OnCreate() {
    // The maker's news: loaded now, the first download after a random delay.
    if (GetShellSettings().ReceiveAdvertising) {
        advertisementManager.Initialize();
        if (advertisementManager.IsReady()) {
            advertisementManager.Enable(true, StartupSettings::AdvertisementDownloadTimeout.Get());
        }
    }
    OxObj::SetMainWindow(m_hWnd);
    controlFactory.SetOwner(this);
    // The page-number box of the pages pane is made with the panes and asks
    // its owner for the pages from then on: the owner is set before.
    viewsPane.GetGripperPane().GetPagesPane().SetOwner(this);
    CreatePanes();
    CGripperPane& views = viewsPane.GetGripperPane();
    // The task processor and the preview handler below need the page view, so the creation is
    // given up here without one.
    if (views.GetPageView() == nullptr) {
        OxObj::ThrowUserException();
    }
    taskProcessor->SetPageView(views.GetPageView());
    // The Bates preview follows the page shown.
    views.GetImageViewPane().GetCmdTarget().SetPageShownHandler([this] { UpdateBatesPreview(); });
    // From here on PagesAdded, DocumentReplaced, BeforePageChange and AfterPageChange can be
    // called, which is why the panes they use are made first. OnDestroy takes the listener off
    // again.
    taskProcessor->SetPagesListener(this);
    if (OxbelUI::IPacketView* strip = views.GetPagesPane().GetStrip()) {
        // The strip is known here by another interface, hence the cast across. If the strip does
        // not implement IBatchView the processor gets null, the same value OnDestroy passes to
        // unlink it.
        taskProcessor->SetImageView(dynamic_cast<IBatchView*>(strip));
    }
    for (const char16_t* table : {u"IDR_CV_NAVIGATOR", u"IDR_CV_ZOOM", u"IDR_CV_VIEW", u"IDR_CV_HELP"}) {
        AddAccelerators(table);
    }
    // Kept so that OnDestroy revokes the drop target only if the registration succeeded.
    dropTargetRegistered = Register(m_hWnd);
}

// Docks the conversion pane at the side of the frame and gives the views pane the rest as its work
// area. The three toolbars are docked inside the views, not in the frame itself.
void CTransformFrame::CreatePanes() {
    SetBatesProfileDialogs(EditBatesProfile, ManageBatesProfiles);
    convertPane.CreatePane(m_hWnd);
    convertPane.ShowWindow(SW_SHOW);
    AddDockedPane(convertPane, GetShellSettings().BatchViewInverse ? Tesk::DOCK_RIGHT : Tesk::DOCK_LEFT);

    // The page-strip toolbar is made here first: the strip is never narrower.
    stripToolbarPane.Create(m_hWnd);
    const SIZE stripBar = stripToolbarPane.GetPaneSize();
    CGripperPane& views = viewsPane.GetGripperPane();
    // Set before the views pane gets its window, so the minimum already holds when the pane is
    // first laid out.
    views.SetMinimumPagesWidth(static_cast<int>(stripBar.cx));
    viewsPane.CreatePane(m_hWnd);
    viewsPane.ShowWindow(SW_SHOW);
    SetWorkAreaWindow(&viewsPane);

    struct CDocking {
        CToolbarPaneFrame& Pane;
        Tesk::CFrameWindow& Holder;
    } const dockings[] = {{upperPane, views.GetImagePane()},
                          {stripToolbarPane, views.GetPagesPane()},
                          {helpPane, views.GetPlaceholder()}};
    for (const CDocking& docking : dockings) {
        // This toolbar got its window above, with the frame as its parent, to be measured. It is
        // only moved to its holder here; the other two are created directly in theirs.
        if (&docking.Pane == &stripToolbarPane) {
            ::SetParentWindow(stripToolbarPane, docking.Holder);
        } else {
            docking.Pane.Create(docking.Holder);
        }
        // The toolbar is given its own size before docking. Its position is left alone, as the
        // holder's layout decides that.
        const SIZE size = docking.Pane.GetPaneSize();
        ::SetWindowPos(docking.Pane, nullptr, 0, 0, static_cast<int>(size.cx), static_cast<int>(size.cy),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        docking.Holder.AddDockedPane(docking.Pane, Tesk::DOCK_TOP);
        docking.Holder.RecalcLayout();
    }

    // The cycle is filled once, so an entry already set means that the panes are being created a
    // second time.
    if (paneCycle[0] != nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 1334);
    }
    // The order here is the order in which OnNextPane visits the panes. FindNeighbourPane expects
    // all three entries to be set and to have windows.
    paneCycle[0] = &views.GetImagePane();
    paneCycle[1] = &views.GetPagesPane();
    paneCycle[2] = &convertPane;
    RecalcLayout();
}

RECT CTransformFrame::DoRecalcLayout(const RECT& client) { return CFrameWindow::DoRecalcLayout(client); }

// ---- queries ----

bool CTransformFrame::HasDocument() const {
    // An index of -1 means that no page is current; pages alone, without a current one, do not
    // count as a document here.
    return taskProcessor->GetCurrentPageIndex() != -1 && taskProcessor->GetPageCount() > 0;
}

bool CTransformFrame::HasCurrentPage() const { return taskProcessor->GetCurrentPage() != nullptr; }

// Needs a current page: without one the cast gives null and an internal error is reported. Callers
// therefore ask HasCurrentPage first, and they also test the result, since the page may return no
// stack.
IUndoStack* CTransformFrame::CurrentUndoStack() const {
    auto* undoable = dynamic_cast<IUndoable*>(taskProcessor->GetCurrentPage());
    if (undoable == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 0);
        return nullptr;
    }
    return undoable->GetUndoStack();
}

// The modified flag stands for pages left earlier, the undo stack for the page shown now. After an
// edit on page 1 and a move to page 2, BeforePageChange has set the flag, so the change still
// counts although page 2's stack has none.
bool CTransformFrame::HasUnsavedChanges() const {
    if (!HasDocument()) {
        return false;
    }
    if (modified) {
        return true;
    }
    if (!HasCurrentPage()) {
        return false;
    }
    IUndoStack* stack = CurrentUndoStack();
    return stack != nullptr && stack->HasChanges();
}

// Both records of changes are cleared together; with one left, HasUnsavedChanges would still
// report changes. Without a current page nothing is cleared, not even the flag.
void CTransformFrame::MarkSaved() {
    if (!HasCurrentPage()) {
        return;
    }
    modified = false;
    if (IUndoStack* stack = CurrentUndoStack()) {
        stack->MarkSaved();
    }
}

// True means go on: either there is nothing to lose or the user pressed OK. Cancel, or closing the
// question, gives false.
bool CTransformFrame::ConfirmDiscardChanges() {
    if (!HasUnsavedChanges()) {
        return true;
    }
    return OxObj::MessageBoxW(MSG_CV_HAS_UNSAVED_CHANGES, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void CTransformFrame::UpdateTitle() {
    // The window's own title is read once, before a file name is put in front of it. Read again
    // later, it would already hold a name, and the second file would give "b.pdf - a.pdf - Title".
    if (!titleBaseKept) {
        titleBase = GetWindowText();
        titleBaseKept = true;
    }
    if (taskProcessor->GetPageCount() < 1) {
        SetWindowText(titleBase);
        return;
    }
    const CUnicodeString name = OxObj::FileSystem::GetNameExt(displayName);
    SetWindowText(std::u16string(name.Ptr()) + u" - " + titleBase);
}

// ---- opening ----

void CTransformFrame::OpenFile(const CUnicodeString& path, const CUnicodeString& display) {
    // Here busy must already be set, the opposite of the check in the callers: they hold the guard
    // around the whole open. The path is the file to read, while display is the name shown to the
    // user, which differs for a mail attachment.
    if (!busy) {
        OX_INTERNAL_ERROR_AT(sourceName, 326);
    }
    if (HasUnsavedChanges() && OxObj::MessageBoxW(MSG_CV_HAS_UNSAVED_CHANGES, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        // Nothing has been touched yet, so after a refusal the old document, its title and its
        // output path stay as they are.
        return;
    }
    displayName = display.Compare(path) != 0 ? display : path;
    // The old document is given up before any password is asked for; a refused password does not
    // bring it back.
    taskProcessor->NewDocument();
    UpdateTitle();

    CUnicodeString output = displayName;
    CUnicodeString folder = OxObj::FileSystem::GetDrivePath(path);
    // A bare name such as "a.pdf" has no folder part. The dot lets the write test below look at
    // the current folder.
    if (folder.IsEmpty()) {
        folder = u".";
    }
    // The result is proposed beside the source only when the path is the user's own file and its
    // folder can be written to. An attachment read from a temporary x1.pdf but displayed as
    // report.pdf is proposed as report.pdf in the default documents folder.
    if (displayName.Compare(path) != 0 || !IsFolderWritable(folder)) {
        output = OxObj::FileSystem::JoinPath(CShellSettings::GetDefaultDocumentsFolder(),
                                             OxObj::FileSystem::GetNameExt(displayName));
    }
    convertPane.GetOutputPane().SetOutputPath(output);

    CArray<CUnicodeString> names;
    names.Add(path);
    CArray<OxObj::CString> passwords;
    // A file whose password is not given is taken out of the list, so an empty list afterwards
    // means there is nothing to open.
    CollectPdfPasswords(m_hWnd, names, passwords);
    if (!names.IsEmpty()) {
        taskProcessor->OpenFiles(m_hWnd, names, passwords);
    } else {
        // The password was not given: the user learns why nothing opened.
        OxObj::MessageBoxW(MSG_CV_FILE_PASSWORD_PROTECTED.SubstParam(path), MB_ICONEXCLAMATION);
    }
    // The window can be gone by the time the open returns, so it is checked before the panes are
    // used.
    if (IsWindow()) {
        // Success is judged by whether there are pages now, which also covers the refused password
        // above.
        if (HasDocument()) {
            UpdateTitle();
            ::SetForegroundWindow(m_hWnd);
            // Enabled now, while the open still counts as busy, so the focus can go to Convert.
            convertPane.EnableControls(true);
            ::SetFocus(convertPane.GetDlgItem(convertButtonId));
        } else {
            // Takes back the output path proposed above, as no document belongs to it.
            convertPane.GetOutputPane().SetOutputPath(CUnicodeString());
            ::SetForegroundWindow(m_hWnd);
            ::SetFocus(convertPane.GetDlgItem(openButtonId));
        }
    }
    // The flag may still stand for changes in the old document, which the user has agreed to lose.
    // Left set, it would bring up the question again for an untouched file.
    modified = false;
}

void CTransformFrame::OpenStartFile(const CUnicodeString& path) {
    if (busy) {
        OX_INTERNAL_ERROR_AT(sourceName, 255);
    }
    CReentryFlagGuard guard(&busy);
    OpenFile(path, path);
}

void CTransformFrame::OpenStartAttachment() {
    if (busy) {
        OX_INTERNAL_ERROR_AT(sourceName, 300);
    }
    // Only mode 3 gives mailAttachments its attachments, in SetFrameMode, so this call makes sense
    // in no other mode.
    if (frameMode != 3) {
        OX_INTERNAL_ERROR_AT(sourceName, 304);
    }
    CReentryFlagGuard guard(&busy);
    OpenMailAttachment(false);
}

// Gets an attachment as a file and opens it under the attachment's name. Because that name differs
// from the file's path, OpenFile proposes the output in the documents folder. Expects busy to be
// set by the caller, as OpenFile does.
void CTransformFrame::OpenMailAttachment(bool forceChooser) {
    CUnicodeString file;
    try {
        file = mailAttachments.GetAttachmentFile(forceChooser, m_hWnd);
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        // The exception was caught by pointer and is not passed on, so it is released here once it
        // has been reported.
        exception->Delete();
        // Without a document the frame has nothing to show and the program is told to end. With
        // one open, the failure ends only this command and the document stays.
        if (!HasDocument()) {
            PostQuitMessage(0);
        }
        OxObj::ThrowUserException();
    }
    // An empty name means that no attachment was chosen; the present document is kept.
    if (!file.IsEmpty()) {
        OpenFile(file, mailAttachments.GetAttachmentName());
    }
}

void CTransformFrame::OnOpen() {
    if (busy) {
        OX_INTERNAL_ERROR_AT(sourceName, 263);
        return;
    }
    // Held while the dialogs are up, not just while the file loads: their message loops still
    // deliver drops and keys to the frame, and those must find it busy.
    CReentryFlagGuard guard(&busy);
    if (frameMode == 3) {
        // The message's PDF attachments, always through the chooser.
        OpenMailAttachment(true);
        return;
    }
    COpenImageDialog dialog(m_hWnd);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    // The frame works on a single file, so the dialog is expected to return exactly one path.
    if (dialog.GetPathNames().size() != 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 291);
        return;
    }
    const CUnicodeString path(dialog.GetPathNames().front().c_str());
    OpenFile(path, path);
}

void CTransformFrame::GetDropExtensions(CArray<CUnicodeString>& extensions) {
    extensions.Empty();
    extensions.Add(u"pdf");
}

void CTransformFrame::OnFilesDropped(const CArray<CUnicodeString>& paths) {
    // A drop can come at a moment when no command could, so it is ignored quietly instead of being
    // reported as an internal error.
    if (busy) {
        return;
    }
    CReentryFlagGuard guard(&busy);
    // When several files are dropped together none of them is opened.
    if (paths.Size() == 1) {
        OpenFile(paths[0], paths[0]);
    }
}

// ---- conversion ----

void CTransformFrame::StartConversion(bool selectedPagesOnly) {
    if (busy) {
        OX_INTERNAL_ERROR_AT(sourceName, 385);
        return;
    }
    CReentryFlagGuard guard(&busy);
    // Takes the present state of the controls into the pane's settings. It must come before the
    // copy on the next line, or the conversion would run with older choices.
    convertPane.SaveData();
    CExportSettings settings = convertPane.GetSettings();
    // Into the open word-processor document: the result is made in a
    // temporary file and then goes into that document.
    const bool intoWordDocument = settings.target == ET_WordDocument;
    const CUnicodeString output =
            intoWordDocument ? OxObj::TempFile::New(u"p3d") : convertPane.GetOutputPane().GetOutputPath();
    const int formatCode = settings.GetFormatCode(settings.target);
    // A result another program holds open would fail at the very end: find it first.
    if (OxObj::FileSystem::AccessFile(output, OxObj::FileSystem::AccessExists)) {
        // The mode "r+b" asks for write access without emptying the file; "wb" would destroy the
        // old result even if the conversion failed later. It needs an existing file, hence the
        // test before it.
        std::FILE* probe = std::fopen(output.ToUtf8().c_str(), "r+b");
        if (probe == nullptr) {
            OxObj::GenerateCheck(ERR_CV_CHECK_WRITE_ACCESS, OxObj::FileSystem::GetNameExt(output));
        }
        std::fclose(probe);
    }
    IBatesTemplate* bates = nullptr;
    CShellSettings& shell = GetShellSettings();
    const int current = shell.CurrentBatesTemplate;
    // Stamping needs all of these: the option switched on, a PDF result and a valid index. The
    // pointer is borrowed from the settings' list, so the template must stay there until RunTask
    // returns.
    if (shell.EnableBatesStamping && IsPdfFormat(formatCode) && current >= 0 && current < shell.BatesTemplates.Size()) {
        bates = shell.BatesTemplates[current].Get();
    }
    // Page n is bit n - 1; no selection converts all pages.
    OxObj::CDynamicBitSet pages;
    if (selectedPagesOnly) {
        for (const CPtr<IBatchPage>& page : GetSelectedPages()) {
            // Selected pages 2 and 5 set bits 1 and 4. If this command runs with nothing selected,
            // the set stays empty and all pages are converted.
            pages.Set(page->GetPageNumber() - 1);
        }
    }
    // The task refers to the local settings by address, so it must not be used after this method
    // returns.
    CTaskDescription task(formatCode, &settings, output, pages);
    task.BatesTemplate = bates;
    // An existing file is replaced only when the user chose its name in the
    // save dialog and answered its question; otherwise the result gets a
    // numbered name.
    task.OverwriteExisting = convertPane.GetOutputPane().IsOutputChosen();
    if (intoWordDocument) {
        task.WordRange = wordRange.Get();
        // The output is the frame's own temporary file, so a numbered name beside it would serve
        // nobody and replacing it needs no question.
        task.OverwriteExisting = true;
    }
    if (formatCode == OF_PdfWithText) {
        task.SourceName = displayName;
    }
    const bool done = taskProcessor->RunTask(m_hWnd, task);
    // The window may have been closed while the task ran; its panes are touched only if it is
    // still there.
    if (done && IsWindow()) {
        // The next conversion is offered the next free name.
        if (!intoWordDocument) {
            convertPane.GetOutputPane().ProposeFreeName();
        }
        // A finished conversion counts as saving, also when only selected pages were converted. A
        // failed or cancelled one leaves the changes unsaved.
        MarkSaved();
    }
}

void CTransformFrame::OnConvert() { StartConversion(false); }

void CTransformFrame::OnConvertSelected() { StartConversion(true); }

void CTransformFrame::OnUpdateOpen(Tesk::CCmdUI* state) { state->Enable(!busy); }

// Serves both convert commands. The selection is not looked at, since converting selected pages
// without a selection converts all of them.
void CTransformFrame::OnUpdateConvert(Tesk::CCmdUI* state) {
    state->Enable(taskProcessor->GetPageCount() > 0 && !busy);
}

void CTransformFrame::OnTargetChanged() {
    if (!convertPane.IsWindow()) {
        return;
    }
    // The settings read below are the pane's own, so the newly chosen target has to be taken from
    // the controls first.
    convertPane.SaveData();
    // Redacted areas are offered for PDF outputs only.
    const CExportSettings& settings = convertPane.GetSettings();
    if (OxbelUI::IBoxImageView* view = GetBoxView()) {
        view->OfferRedaction(IsPdfFormat(settings.GetFormatCode(settings.target)));
    }
}

void CTransformFrame::OnResetDefaults() {
    GetShellSettings().ResetToDefaults();
    taskProcessor->ResetLanguageSupport();
    CExportSettings settings = convertPane.GetSettings();
    // The mode tells how the frame was started and is not a user's choice, so it is carried over
    // the reset, which would otherwise replace it too.
    const int mode = settings.mode;
    settings.ResetToDefaults();
    settings.mode = mode;
    settings.target = 0;
    convertPane.SetSettings(settings);
}

void CTransformFrame::OnShowTips() { StartupSettings::ShowZENTUTips.Set(!StartupSettings::ShowZENTUTips.Get()); }

// ---- pages ----

void CTransformFrame::GoToPage(int index) { taskProcessor->SelectPageByIndex(index); }

void CTransformFrame::OnFirstPage() {
    if (taskProcessor->GetPageCount() < 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 645);
        return;
    }
    GoToPage(0);
}

void CTransformFrame::OnPreviousPage() {
    const int index = taskProcessor->GetCurrentPageIndex();
    // An index below 1 covers both the first page (0) and no current page (-1).
    if (taskProcessor->GetPageCount() < 1 || index < 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 652);
        return;
    }
    GoToPage(index - 1);
}

void CTransformFrame::OnNextPage() {
    const int index = taskProcessor->GetCurrentPageIndex();
    // With 5 pages, index 4 is refused, as 4 + 1 reaches the count. With no pages, index -1 is
    // refused as well, since 0 reaches 0, so no separate test for an empty document is needed.
    if (index + 1 >= taskProcessor->GetPageCount()) {
        OX_INTERNAL_ERROR_AT(sourceName, 666);
        return;
    }
    GoToPage(index + 1);
}

void CTransformFrame::OnLastPage() {
    if (taskProcessor->GetPageCount() < 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 674);
        return;
    }
    GoToPage(taskProcessor->GetPageCount() - 1);
}

// Shared by the first-page and previous-page commands: on the first page neither has anywhere to
// go.
void CTransformFrame::OnUpdatePreviousPages(Tesk::CCmdUI* state) {
    state->Enable(taskProcessor->GetPageCount() >= 1 && taskProcessor->GetCurrentPageIndex() > 0);
}

// Shared by the next-page and last-page commands. With 3 pages they are enabled up to index 1 and
// disabled at index 2.
void CTransformFrame::OnUpdateNextPages(Tesk::CCmdUI* state) {
    const int count = taskProcessor->GetPageCount();
    state->Enable(count >= 1 && taskProcessor->GetCurrentPageIndex() < count - 1);
}

void CTransformFrame::Rotate(bool left) {
    if (busy) {
        OX_INTERNAL_ERROR_AT(sourceName, left ? 749 : 765);
        return;
    }
    CReentryFlagGuard guard(&busy);
    // A selection comes before the current page, even if the current page is not part of it. The
    // current page is turned only when nothing is selected.
    CArray<CPtr<IBatchPage>> pages = GetSelectedPages();
    if (pages.IsEmpty()) {
        IBatchPage* page = taskProcessor->GetCurrentPage();
        if (page == nullptr) {
            OX_INTERNAL_ERROR_AT(sourceName, left ? 757 : 773);
            return;
        }
        pages.Add(CPtr<IBatchPage>(page));
    }
    taskProcessor->RotatePages(m_hWnd, pages, left);
    // The same list is used for the redraw, so the strip shows each turned page anew and leaves
    // the others alone.
    if (OxbelUI::IPacketView* strip = viewsPane.GetGripperPane().GetPagesPane().GetStrip()) {
        strip->RedrawPages(pages);
    }
}

void CTransformFrame::OnRotateLeft() { Rotate(true); }

void CTransformFrame::OnRotateRight() { Rotate(false); }

void CTransformFrame::OnUpdateRotate(Tesk::CCmdUI* state) { state->Enable(HasCurrentPage() && !busy); }

void CTransformFrame::OnShowAreas() {
    const CArray<CPtr<IBatchPage>> selected = GetSelectedPages();
    // One selected page that is also the page shown is recognized as the current page. A single
    // selected page other than the current one goes the way of several pages below.
    if (IsCurrentPageCase(selected)) {
        taskProcessor->RecognizeCurrentPage();
    } else if (!selected.IsEmpty()) {
        taskProcessor->RecognizePages(m_hWnd, selected);
    }
}

void CTransformFrame::OnUpdateShowAreas(Tesk::CCmdUI* state) {
    state->Enable(IsCurrentPageCase(GetSelectedPages()) || (taskProcessor->GetPageCount() > 0 && !busy));
}

void CTransformFrame::OnDeleteAreas() {
    CArray<CPtr<IBatchPage>> pages = GetSelectedPages();
    // With nothing selected the list would be empty, so the current page is put in. If it was
    // itself the selection, the list comes out the same, and one call below serves all cases.
    if (IsCurrentPageCase(pages)) {
        pages.Empty();
        pages.Add(CPtr<IBatchPage>(taskProcessor->GetCurrentPage()));
    }
    if (!pages.IsEmpty()) {
        taskProcessor->DeleteAreasOfPages(m_hWnd, pages);
    }
}

void CTransformFrame::OnUpdateDeleteAreas(Tesk::CCmdUI* state) { state->Enable(HasCurrentPage()); }

// ---- docking and panes ----

void CTransformFrame::DockOn(bool right) {
    CShellSettings& shell = GetShellSettings();
    // The side named, also when the pane is there already.
    if (shell.BatchViewInverse == right && GetDockSide(convertPane) >= 0) {
        return;
    }
    RemoveDockedPane(convertPane);
    shell.BatchViewInverse = right;
    AddDockedPane(convertPane, right ? Tesk::DOCK_RIGHT : Tesk::DOCK_LEFT);
    // The frame is laid out first because that settles the room left for the views pane; only then
    // can the gripper pane divide this room anew.
    RecalcLayout();
    viewsPane.GetGripperPane().RelayoutAfterDock();
    viewsPane.GetGripperPane().RecalcLayout();
}

void CTransformFrame::OnDockLeft() { DockOn(false); }

void CTransformFrame::OnDockRight() { DockOn(true); }

void CTransformFrame::OnUpdateDockLeft(Tesk::CCmdUI* state) {
    state->Enable(true);
    state->SetCheck(GetShellSettings().BatchViewInverse ? 0 : 1);
}

void CTransformFrame::OnUpdateDockRight(Tesk::CCmdUI* state) {
    state->Enable(true);
    state->SetCheck(GetShellSettings().BatchViewInverse ? 1 : 0);
}

void CTransformFrame::OnHidePages() { viewsPane.GetGripperPane().TogglePages(); }

// An index out of range gives null, so the -1 of FindFocusedPane or FindNeighbourPane can be
// passed on and ActivatePane then leaves the focus where it is.
Tesk::CWindow* CTransformFrame::GetCyclePane(int index) const {
    return index >= 0 && index < 3 ? paneCycle[index] : nullptr;
}

int CTransformFrame::FindFocusedPane() const {
    const HWND focus = ::GetFocus();
    for (int i = 0; i < 3; ++i) {
        if (paneCycle[i] == nullptr) {
            continue;
        }
        // The focus is usually in a control deep inside a pane, so the search climbs from it
        // through the parents. Without a focus window the loop does not run and the result is -1.
        for (HWND window = focus; window != nullptr; window = ::GetParent(window)) {
            if (window == paneCycle[i]->GetSafeHwnd()) {
                return i;
            }
        }
    }
    return -1;
}

int CTransformFrame::FindNeighbourPane(int start, bool forwards) const {
    constexpr int count = 3;
    if (start >= count) {
        OX_INTERNAL_ERROR_AT(sourceName, 1359);
        return -1;
    }
    // With no pane focused the search begins at the last one, so that going forwards tries index 0
    // first: (2 + 1) % 3 is 0.
    const int base = start < 0 ? count - 1 : start;
    for (int step = 1; step <= count; ++step) {
        // In C++ the remainder of a negative number is negative, hence the second addition. Going
        // back from pane 0 gives -1 % 3 = -1, then -1 + 3 = 2, the last pane.
        const int index = ((forwards ? base + step : base - step) % count + count) % count;
        Tesk::CWindow* pane = paneCycle[index];
        if (pane == nullptr || !pane->IsWindow()) {
            OX_INTERNAL_ERROR_AT(sourceName, 1363);
            return -1;
        }
        // Hidden or disabled panes are passed over. The third step comes back to the start, so a
        // pane that is the only usable one is found again instead of giving -1.
        if (pane->IsWindowVisible() && pane->IsEnabledWithParents()) {
            return index;
        }
    }
    return -1;
}

void CTransformFrame::ActivatePane(int index) {
    if (Tesk::CWindow* pane = GetCyclePane(index)) {
        ::SetFocus(*pane);
    }
}

void CTransformFrame::OnNextPane() { ActivatePane(FindNeighbourPane(FindFocusedPane(), true)); }

void CTransformFrame::OnPreviousPane() { ActivatePane(FindNeighbourPane(FindFocusedPane(), false)); }

// ---- notifications of the controls ----

void CTransformFrame::OnGetHandler(UINT, NMHDR* header, LRESULT*) {
    // The answer is written into the sender's own record: the frame handles the control's
    // commands, and the window to activate is the work area set in CreatePanes.
    auto* record = reinterpret_cast<NMCTLGETHANDLER*>(header);
    record->Handler = this;
    record->ActivateWindow = GetWorkAreaWindow();
}

void CTransformFrame::OnSetPage(UINT, NMHDR* header, LRESULT*) {
    GoToPage(reinterpret_cast<NMCTLSETPAGE*>(header)->PageIndex);
}

void CTransformFrame::OnGetPages(NMHDR* header, LRESULT*) {
    auto* record = reinterpret_cast<NMCTLGETPAGES*>(header);
    record->PageCount = taskProcessor->GetPageCount();
    // The index counts from 0 and is -1 when no page is current; the receiver gets it unchanged.
    record->CurrentPage = taskProcessor->GetCurrentPageIndex();
}

void CTransformFrame::OnGetAccelName(UINT, NMHDR* header, LRESULT* result) {
    auto* record = reinterpret_cast<NMCTLTEXT*>(header);
    // The sender's id is taken as the command id. A command without a key gives an empty text.
    record->Text = CUnicodeString(FindAccelName(header->idFrom).c_str());
    *result = 0;
}

void CTransformFrame::OnUpdatePageNumber(Tesk::CCmdUI* state) { state->Enable(taskProcessor->GetPageCount() > 0); }

// ---- the task processor's page changes ----

void CTransformFrame::PagesAdded() {
    if (!IsWindow()) {
        OX_INTERNAL_ERROR_AT(sourceName, 566);
        return;
    }
    CGripperPane& views = viewsPane.GetGripperPane();
    if (OxbelUI::IPacketView* strip = views.GetPagesPane().GetStrip()) {
        strip->GetSettings()->SetHasPages(true);
        strip->ApplySettings();
    }
    // The strip has already been told that it has pages when the views appear. The layout follows
    // last, as it has to count the views now shown.
    views.ShowViews(true);
    views.RecalcLayout();
}

void CTransformFrame::DocumentReplaced() {
    if (!IsWindow()) {
        OX_INTERNAL_ERROR_AT(sourceName, 576);
        return;
    }
    CGripperPane& views = viewsPane.GetGripperPane();
    // The opposite order of PagesAdded: the views are hidden before the strip is told that it has
    // no pages.
    views.ShowViews(false);
    if (OxbelUI::IPacketView* strip = views.GetPagesPane().GetStrip()) {
        strip->GetSettings()->SetHasPages(false);
        strip->ApplySettings();
    }
}

// Called while the old page is still current, the last moment at which its undo stack can be asked
// for changes.
void CTransformFrame::BeforePageChange() {
    if (!HasCurrentPage()) {
        return;
    }
    viewsPane.GetGripperPane().GetImageViewPane().GetCmdTarget().HidePopups();
    IUndoStack* stack = CurrentUndoStack();
    if (stack != nullptr && stack->HasChanges()) {
        // The flag is only ever set here, never cleared, so moving on from an unchanged page does
        // not forget the changes of an earlier one.
        modified = true;
    }
}

void CTransformFrame::AfterPageChange() {
    if (HasCurrentPage()) {
        if (IUndoStack* stack = CurrentUndoStack()) {
            // Changes made on this page during an earlier visit are already in the modified flag.
            // From here on the stack tells only of changes made since the page was shown.
            stack->MarkSaved();
        }
    }
    viewsPane.GetGripperPane().GetPagesPane().RefreshPageNumber();
}

// ---- routing, keys, idle and life ----

bool CTransformFrame::OnCmdMsg(UINT id, int code, void* extra, bool handlerOnly) {
    // The views pane first: the view commands (zoom, fits, areas) from the
    // menus and keys reach the page image through it; then the frame, then
    // the application.
    if (viewsPane.IsWindow() && viewsPane.OnCmdMsg(id, code, extra, handlerOnly)) {
        return true;
    }
    if (CFrameWindow::OnCmdMsg(id, code, extra, handlerOnly)) {
        return true;
    }
    // The Help menu's commands are the application's: help, About, the maker's pages, languages.
    if (!IsHelpCommand(id)) {
        return false;
    }
    // With handlerOnly the caller just asks whether a handler exists, so the command is not
    // carried out, yet the answer is still true. Other codes, such as updates, are not handled
    // here and return false.
    if (code == Tesk::CN_COMMAND && !handlerOnly) {
        HandleHelpCommand(id);
    }
    return code == Tesk::CN_COMMAND;
}

std::u16string CTransformFrame::FindAccelName(UINT command) {
    std::u16string name = CFrameWindow::FindAccelName(command);
    if (command == ID_FRAME_SHOW_HELP) {
        // The Help button shows the key of its hidden table, not the F1 of Help.
        static const std::u16string helpKey = [] {
            Tesk::CAcceleratorTable hidden;
            return hidden.Load(u"IDR_CV_HELP_HIDDEN") ? hidden.GetKeyName(ID_FRAME_SHOW_HELP) : std::u16string();
        }();
        name = helpKey;
    }
    CImageViewPane& pages = viewsPane.GetGripperPane().GetImageViewPane();
    // The page pane is asked only for names the frame does not know. The flag stops a request that
    // comes back to the frame during that search from starting the search again.
    if (name.empty() && !findingAccelName && pages.IsWindow()) {
        CReentryFlagGuard guard(&findingAccelName);
        name = pages.FindAccelName(command);
    }
    return name;
}

bool CTransformFrame::OnMsgNotify(NMHDR* header, LRESULT* result) {
    if (CFrameWindow::OnMsgNotify(header, result)) {
        return true;
    }
    // Only these two codes, the list of scales and the choice of one, are passed to the page pane;
    // others end here unhandled.
    if (header->code != CTLN_GETSCALES && header->code != CTLN_SETSCALE) {
        return false;
    }
    CImageViewPane& pages = viewsPane.GetGripperPane().GetImageViewPane();
    return pages.IsWindow() && pages.OnMsgNotify(header, result);
}

void CTransformFrame::OnIdleUpdateCmdUI() {
    if (!convertPane.IsWindow()) {
        return;
    }
    // The pane's controls need a document, but the Open button set next depends on busy alone: it
    // must work in an empty frame too.
    convertPane.EnableControls(HasDocument() && !busy);
    ::EnableWindow(convertPane.GetDlgItem(openButtonId), !busy);
    if (!bannerShown && HasNewsMessage()) {
        // Set before the banner starts, so later idle calls do not start it a second time.
        bannerShown = true;
        convertPane.StartBanner();
    }
}

bool CTransformFrame::HasNewsMessage() const {
    return advertisementManager.IsReady() && advertisementManager.HasNewMessage();
}

bool CTransformFrame::DoIdleWork() {
    if (!IsWindow()) {
        return false;
    }
    OxbelUI::IPacketView* strip = viewsPane.GetGripperPane().GetPagesPane().GetStrip();
    return strip != nullptr && strip->OnIdle();
}

// The views are reached through accessors that are not const, hence the cast; only the selection
// is read. Without a strip the list is empty, which callers treat as nothing selected.
CArray<CPtr<IBatchPage>> CTransformFrame::GetSelectedPages() const {
    CArray<CPtr<IBatchPage>> pages;
    if (OxbelUI::IPacketView* strip =
                const_cast<CTransformFrame*>(this)->viewsPane.GetGripperPane().GetPagesPane().GetStrip()) {
        strip->GetSelectedPages(pages);
    }
    return pages;
}

// True when a page command concerns just the page shown: it is the only one selected, or nothing
// is selected and there is a current page. With no current page an empty selection gives false.
bool CTransformFrame::IsCurrentPageCase(const CArray<CPtr<IBatchPage>>& selected) const {
    IBatchPage* current = taskProcessor->GetCurrentPage();
    return (selected.Size() == 1 && selected[0].Get() == current) || (selected.IsEmpty() && current != nullptr);
}

bool CTransformFrame::IsInFrame(HWND window) const {
    for (HWND each = window; each != nullptr; each = ::GetParent(each)) {
        if (each == m_hWnd) {
            return true;
        }
        // The parent of an owned dialog is its owner, so without this test a dialog opened by the
        // frame would count as part of it. The frame itself is no child window either, which is
        // why it is compared first.
        if ((::GetWindowStyle(each) & WS_CHILD) == 0) {
            return false; // a dialog or message box of its own
        }
    }
    return false;
}

bool CTransformFrame::PreTranslateMessage(MSG& message) {
    // Return typed into a dialog is the dialog's (its OK, the next password
    // question); while an open or a conversion runs, an Open posted now would
    // come to the frame still busy.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && !HasDocument() && !busy &&
        IsInFrame(message.hwnd)) {
        // Posted, so the dialog opens after this key has been dealt with. Returning true takes the
        // key away from the focused control, which could otherwise act on it as well.
        PostMessage(WM_COMMAND, ID_FRAME_OPEN, 0);
        return true;
    }
    return CFrameWindow::PreTranslateMessage(message);
}

LRESULT CTransformFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CFrameWindow::WindowProc(message, wParam, lParam);
        OnCreate();
        return result;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            OnDeactivate(reinterpret_cast<HWND>(lParam));
        }
        break;
    case WM_WINDOWPOSCHANGED:
        // The popups are windows of their own and would stay behind when the frame moves or
        // changes size.
        viewsPane.GetGripperPane().GetImageViewPane().GetCmdTarget().HidePopups();
        break;
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        SetSizeMoveLoop(message == WM_ENTERSIZEMOVE);
        break;
    default:
        break;
    }
    return CFrameWindow::WindowProc(message, wParam, lParam);
}

// Hides the popups when another window becomes active, except when it is one of the popups or lies
// within the page view. Otherwise a click into a popup would close it before it could be used.
void CTransformFrame::OnDeactivate(HWND activated) {
    COverViewCmdTarget& view = viewsPane.GetGripperPane().GetImageViewPane().GetCmdTarget();
    if (view.IsPopupWindow(activated)) {
        return;
    }
    const HWND viewWindow = view.HasView() ? view.GetViewWindow() : nullptr;
    // Climbs from the activated window through its parents. If no window is given or there is no
    // view, the loop is skipped and the popups are hidden.
    for (HWND window = activated; window != nullptr && viewWindow != nullptr; window = ::GetParent(window)) {
        if (window == viewWindow) {
            return;
        }
    }
    view.HidePopups();
}

void CTransformFrame::SetSizeMoveLoop(bool inLoop) {
    // The view draws the page the quick way while the window is dragged or sized.
    if (!viewsPane.IsWindow() || !viewsPane.IsWindowVisible()) {
        return;
    }
    COverViewCmdTarget& view = viewsPane.GetGripperPane().GetImageViewPane().GetCmdTarget();
    if (view.HasView()) {
        view.GetImageView()->SetSizeMoveLoop(inLoop);
    }
}

void CTransformFrame::OnClose() {
    // If the user refuses, the base class is not called and the window stays open. With
    // closeWithoutAsking set the question is never asked.
    if (closeWithoutAsking || ConfirmDiscardChanges()) {
        CFrameWindow::OnClose();
    }
}

void CTransformFrame::OnDestroy() {
    // The processor is unlinked first, so that none of the steps below can lead it to views that
    // are being taken down. The child windows still exist at this point, which the saving of the
    // pane's data relies on.
    taskProcessor->SetPageView(nullptr);
    taskProcessor->SetPagesListener(nullptr);
    taskProcessor->SetImageView(nullptr);
    Tesk::CWindowPlacement placement;
    if (Tesk::GetWindowPlacement(m_hWnd, placement)) {
        // Stored in work-area coordinates of the nearest screen.
        const RECT area = Tesk::GetNearestWorkArea(POINT{1, 1});
        // The rectangle of the restored window is stored, not the present one, so a maximized
        // frame keeps its normal size for later.
        const RECT& normal = placement.NormalRect;
        // The reverse of PlaceStoredRect: with a work area that begins at 30, a top edge of 80 is
        // stored as 50, and adding 30 at the next start gives 80 again.
        GetShellSettings().FrameRect = OxObj::CRect(normal.left - area.left, normal.top - area.top,
                                                    normal.right - area.left, normal.bottom - area.top);
        int show = placement.ShowCommand;
        // A minimized frame is stored in the state it would return to, as SetFrameMode accepts
        // only the normal and the maximized state.
        if (show == SW_SHOWMINIMIZED) {
            show = placement.RestoreMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        }
        GetShellSettings().FrameCmdShow = show;
    }
    if (convertPane.IsWindow()) {
        // The controls are read first, so that StoreTarget keeps the target last chosen;
        // LoadTarget in SetFrameMode reads it at the next start.
        convertPane.SaveData();
        convertPane.GetSettings().StoreTarget();
    }
    if (dropTargetRegistered) {
        Revoke();
        dropTargetRegistered = false;
    }
    // The shown messages are stored as read for the next run.
    if (advertisementManager.IsReady()) {
        advertisementManager.Shutdown();
    }
    CFrameWindow::OnDestroy();
}

// clang-format off
BEGIN_MESSAGE_MAP(CTransformFrame, Tesk::CFrameWindow)
    ON_COMMAND(ID_FRAME_OPEN, OnOpen)
    ON_UPDATE_COMMAND_UI(ID_FRAME_OPEN, OnUpdateOpen)
    ON_COMMAND(ID_FRAME_CONVERT, OnConvert)
    ON_UPDATE_COMMAND_UI(ID_FRAME_CONVERT, OnUpdateConvert)
    ON_COMMAND(ID_FRAME_CONVERT_SELECTED, OnConvertSelected)
    ON_UPDATE_COMMAND_UI(ID_FRAME_CONVERT_SELECTED, OnUpdateConvert)
    ON_COMMAND(ID_FRAME_FIRST_PAGE, OnFirstPage)
    ON_UPDATE_COMMAND_UI(ID_FRAME_FIRST_PAGE, OnUpdatePreviousPages)
    ON_COMMAND(ID_FRAME_PREVIOUS_PAGE, OnPreviousPage)
    ON_COMMAND(ID_FRAME_PREVIOUS_PAGE_KEY, OnPreviousPage)
    ON_UPDATE_COMMAND_UI(ID_FRAME_PREVIOUS_PAGE, OnUpdatePreviousPages)
    ON_UPDATE_COMMAND_UI(ID_FRAME_PREVIOUS_PAGE_KEY, OnUpdatePreviousPages)
    ON_COMMAND(ID_FRAME_NEXT_PAGE, OnNextPage)
    ON_COMMAND(ID_FRAME_NEXT_PAGE_KEY, OnNextPage)
    ON_UPDATE_COMMAND_UI(ID_FRAME_NEXT_PAGE, OnUpdateNextPages)
    ON_UPDATE_COMMAND_UI(ID_FRAME_NEXT_PAGE_KEY, OnUpdateNextPages)
    ON_COMMAND(ID_FRAME_LAST_PAGE, OnLastPage)
    ON_UPDATE_COMMAND_UI(ID_FRAME_LAST_PAGE, OnUpdateNextPages)
    ON_COMMAND(ID_FRAME_DOCK_LEFT, OnDockLeft)
    ON_UPDATE_COMMAND_UI(ID_FRAME_DOCK_LEFT, OnUpdateDockLeft)
    ON_COMMAND(ID_FRAME_DOCK_RIGHT, OnDockRight)
    ON_UPDATE_COMMAND_UI(ID_FRAME_DOCK_RIGHT, OnUpdateDockRight)
    ON_COMMAND(ID_FRAME_HIDE_PAGES, OnHidePages)
    ON_COMMAND(ID_FRAME_NEXT_PANE, OnNextPane)
    ON_COMMAND(ID_FRAME_PREVIOUS_PANE, OnPreviousPane)
    ON_COMMAND(ID_FRAME_TARGET_CHANGED, OnTargetChanged)
    ON_COMMAND(ID_FRAME_RESET_DEFAULTS, OnResetDefaults)
    ON_COMMAND(ID_FRAME_SHOW_TIPS, OnShowTips)
    ON_COMMAND(ID_FRAME_ROTATE_LEFT, OnRotateLeft)
    ON_UPDATE_COMMAND_UI(ID_FRAME_ROTATE_LEFT, OnUpdateRotate)
    ON_COMMAND(ID_FRAME_ROTATE_RIGHT, OnRotateRight)
    ON_UPDATE_COMMAND_UI(ID_FRAME_ROTATE_RIGHT, OnUpdateRotate)
    ON_COMMAND(ID_FRAME_SHOW_AREAS, OnShowAreas)
    ON_COMMAND(ID_FRAME_SHOW_AREAS_MENU, OnShowAreas)
    ON_UPDATE_COMMAND_UI(ID_FRAME_SHOW_AREAS, OnUpdateShowAreas)
    ON_UPDATE_COMMAND_UI(ID_FRAME_SHOW_AREAS_MENU, OnUpdateShowAreas)
    ON_COMMAND(ID_FRAME_DELETE_AREAS, OnDeleteAreas)
    ON_UPDATE_COMMAND_UI(ID_FRAME_DELETE_AREAS, OnUpdateDeleteAreas)
    ON_NOTIFY_RANGE(CTLN_GETHANDLER, pageNumberCommand, pageNumberCommand, OnGetHandler)
    ON_NOTIFY_RANGE(CTLN_GETHANDLER, languageComboId, languageComboId, OnGetHandler)
    ON_NOTIFY_RANGE(CTLN_GETHANDLER, zoomComboCommand, zoomComboCommand, OnGetHandler)
    ON_NOTIFY_RANGE(CTLN_SETPAGE, pageNumberCommand, pageNumberCommand, OnSetPage)
    ON_NOTIFY_RANGE(CTLN_SETPAGE, 1008, 1008, OnSetPage)
    ON_NOTIFY(CTLN_GETPAGES, pageNumberCommand, OnGetPages)
    ON_NOTIFY_RANGE(CTLN_GETACCELNAME, 0, 0xFFFF, OnGetAccelName)
    ON_UPDATE_COMMAND_UI(pageNumberCommand, OnUpdatePageNumber)
    ON_NOTIFY_RANGE(TBN_DROPDOWN, 0, 0xFFFF, OnToolbarDropDown)
    ON_COMMAND_RANGE(ID_FRAME_FIRST_STAMP_TEMPLATE, ID_FRAME_LAST_STAMP_TEMPLATE, OnChooseStampTemplate)
    ON_COMMAND(ID_FRAME_NEW_STAMP_TEMPLATE, OnNewStampTemplate)
    ON_COMMAND(ID_FRAME_MANAGE_STAMP_TEMPLATES, OnManageStampTemplates)
    ON_COMMAND(ID_FRAME_STAMP_PROPERTIES, OnStampProperties)
    ON_UPDATE_COMMAND_UI(ID_FRAME_STAMP_PROPERTIES, OnUpdateStampProperties)
    ON_COMMAND(ID_FRAME_BATES_PREVIEW, OnBatesPreview)
    ON_COMMAND(ID_FRAME_BATES_NUMBERING, OnBatesNumbering)
    ON_COMMAND(ID_FRAME_SHOW_HELP, OnShowHelp)
    ON_COMMAND(ID_FRAME_COPY, OnCopy)
    ON_UPDATE_COMMAND_UI(ID_FRAME_COPY, OnUpdateCopy)
    ON_UPDATE_COMMAND_UI(languageComboId, OnUpdateLanguages)
    ON_NOTIFY(CTLN_GETLIST, languageComboId, OnGetLanguageList)
    ON_NOTIFY(CTLN_SELECT, languageComboId, OnSelectLanguage)
    ON_COMMAND(ID_FRAME_TABLE_STRUCTURE, OnTableStructure)
    ON_UPDATE_COMMAND_UI(ID_FRAME_TABLE_STRUCTURE, OnUpdateTableStructure)
END_MESSAGE_MAP()
// clang-format on
