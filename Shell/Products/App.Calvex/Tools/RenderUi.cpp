// render-ui: draws the main window's toolbar panes, the process dialog at its
// smallest and at twice that size, a resizable dialog with anchored controls,
// the digits-only edit with its balloon, the conversion pane for a
// word-processor and a PDF target, the open dialog with its page preview,
// the conversion pane with a news message in its banner, the stamp and Bates dialogs with
// their previews, the page image pane with the scanned sample at 100 % and fit
// to width, and the main window empty and with the scanned sample open (the
// thumbnail strip on the right and on the left), and the start-up picture,
// offscreen, into PNG pictures.
//
//     render-ui <folder>
//
// Prints the path of every picture it writes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Options/Stamps/BatesDialogs.h"
#include "Base/Controls/Buttons/ButtonExt.h"
#include "Base/Controls/Combos/CustomComboBoxExt.h"
#include "Base/Controls/Buttons/LinkButton.h"
#include "Runs/TaskWindows/MergeFrame.h"
#include "Base/Toolbars/CalvexDownPane.h"
#include "Base/Toolbars/CalvexUpPane.h"
#include "MainUi/News/AdvertisementManager.h"
#include "MainUi/Convert/ConvertOptionsPane.h"
#include "Engine/Support.h"
#include "MainUi/ImagePane/ImageViewPane.h"
#include "MainUi/OpenDialog/OpenImageDialog.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "OxObj/ResourceInfo.h"
#include "Options/Stamps/PdfStamps.h"
#include "TaskProcessor/Source/ProcessCancelCallback.h"
#include "TaskProcessor/Source/ProcessDialogImpl.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Controls/Edits/SpecialEdit.h"
#include "Base/Controls/Popups/SplashScreen.h"
#include "Options/Stamps/StampDialogs.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/RegisteredNames.h"
#include "TaskProcessor/Include/TaskProcessor.h"
#include "Tools/ToolRun.h"
#include "Runs/MainFrame/TransformFrame.h"
#include "Tesk/App.h"
#include "Tesk/CmdTarget.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/FrameWindow.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/QtAccess.h"
#include "Base/Toolbars/UICategories.h"
#include "Win/ModuleFiles.h"

// Qt after the library's headers: its keyword macros would change their code.
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QString>
#include <QWidget>

OXOBJ_MODULE(nullptr, nullptr)

namespace {

// The result is the exit code of a failed run, so a caller can report and leave in one statement.
int Fail(const std::string& text) {
    std::fprintf(stderr, "render-ui: %s\n", text.c_str());
    return 1;
}

// Handling one message can post further ones, and Qt keeps events of its own, so both queues are
// served in turn. Five rounds are a fixed limit: a window that keeps asking for repaints cannot
// hold the tool here.
void Pump() {
    for (int i = 0; i < 5; ++i) {
        Tesk::PumpMessages();
        QApplication::processEvents();
    }
}

// Pending layout and painting are pumped through first, as the picture is grabbed from the
// widget's present state. A missing widget and a failed write are both reported and give false,
// and the caller decides whether to go on with its other pictures.
bool Save(HWND window, const std::filesystem::path& picture) {
    Pump();
    QWidget* widget = Tesk::GetWidget(window);
    if (widget == nullptr || !widget->grab().toImage().save(QString::fromStdString(picture.string()), "PNG")) {
        std::fprintf(stderr, "render-ui: cannot write %s\n", picture.string().c_str());
        return false;
    }
    std::printf("%s\n", picture.string().c_str());
    return true;
}

// Takes the place of a running task behind the process dialog. There is nothing to stop while a
// picture is drawn, so both requests are ignored.
class CNoCancel : public IProcessCancelCallback {
public:
    void Cancel() override {}
    void EndModal() override {}
};

// The toolbar panes stacked in one frame, at a wide and a narrow width.
bool RenderToolbars(const std::filesystem::path& folder) {
    Tesk::CFrameWindow frame;
    frame.CreateEx(u"RenderUiFrame", u"Toolbars", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 900, 140});
    // The frame counts as the main window just while its panes are drawn. It is a local object, so
    // the registration is taken back before the function returns; otherwise later code would be
    // left with a window that is gone.
    OxObj::SetMainWindow(frame);
    CUICategories factory;
    factory.SetOwner(&frame);
    CCalvexUpPane up(&factory.GetCategories());
    CCalvexDownPane help(&factory.GetCategories(), true);
    CCalvexDownPane strip(&factory.GetCategories(), false);
    up.Create(frame);
    help.Create(frame);
    strip.Create(frame);
    bool saved = true;
    for (int width : {900, 330}) {
        ::MoveWindow(frame, 0, 0, width, 140, TRUE);
        // The heights are asked for again at each width. With an upper pane 30 high, the second
        // starts at 34 and the third at 68. The third offset counts the upper height twice, so the
        // gap of 4 stays even as long as the first two panes are equally tall.
        const int upHeight = static_cast<int>(up.GetPaneSize().cy);
        ::MoveWindow(up, 0, 0, width, upHeight, TRUE);
        ::MoveWindow(help, 0, upHeight + 4, width, static_cast<int>(help.GetPaneSize().cy), TRUE);
        ::MoveWindow(strip, 0, 2 * upHeight + 8, width, static_cast<int>(strip.GetPaneSize().cy), TRUE);
        // The frame's idle pass: undo and redo have nothing to do here.
        up.GetInnerPane().GetUndoBar().EnableButton(40000, false);
        // Save stands on the left of && here and in the other functions, so a picture is still
        // written after an earlier one has failed, while the failure is kept in `saved`.
        saved = Save(frame, folder / (width == 900 ? "toolbars.png" : "toolbars-narrow.png")) && saved;
    }
    OxObj::SetMainWindow(nullptr);
    return saved;
}

bool RenderProcessDialog(const std::filesystem::path& folder) {
    // Declared before the dialog, which is given its address: locals are destroyed in reverse
    // order, so the callback outlives the dialog.
    CNoCancel cancel;
    CProcessDialog dialog;
    dialog.SetCancelCallback(&cancel);
    if (!dialog.CreateWindow(nullptr)) {
        return false;
    }
    dialog.SetCaption(u"Conversion");
    dialog.SetStepText(u"Recognising page 3 of 12");
    dialog.SetProgress(40);
    // The log lines hang under the handle of this group. One is long and one short, so both
    // pictures show how the list treats each kind.
    HTREEITEM group = dialog.AddGroupLine(TVI_ROOT, u"/home/user/Documents/Quarterly report.pdf", -1);
    dialog.AddLogLine(group,
                      u"Page 1: the text of this page was recognised with the languages English and "
                      u"German; two pictures and one table were kept as they are",
                      -1);
    dialog.AddLogLine(group, u"Page 2: done", -1);
    dialog.ShowWindow(SW_SHOW);
    Pump();
    // The size the dialog opens at is taken as its smallest one, so it has to be read before the
    // move below. A window of 400 by 300 becomes 800 by 600.
    const RECT smallest = dialog.GetWindowRect();
    bool saved = Save(dialog, folder / "process-smallest.png");
    ::MoveWindow(dialog, 0, 0, 2 * (smallest.right - smallest.left), 2 * (smallest.bottom - smallest.top), TRUE);
    saved = Save(dialog, folder / "process-double.png") && saved;
    dialog.DestroyWindow();
    return saved;
}

// RenderDigitBalloon finds the edit by its id 100, so the two have to change together.
const Tesk::CDialogControl digitsControls[] = {
        {Tesk::StaticClass, -1, u"Start number:", 6, 8, 60, 8, WS_CHILD | WS_VISIBLE, 0},
        {Tesk::EditClass, 100, u"", 70, 6, 80, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0},
        {Tesk::ButtonClass, IDOK, u"OK", 100, 60, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
};
// The closing 3 is the number of rows in digitsControls and has to follow when a row is added or
// removed.
const Tesk::CDialogTemplate digitsTemplate = {u"RENDER_DIGITS",
                                              u"Bates number",
                                              u"MS Shell Dlg",
                                              8,
                                              0,
                                              0,
                                              160,
                                              80,
                                              WS_POPUP | WS_CAPTION,
                                              0,
                                              digitsControls,
                                              3};

bool RenderDigitBalloon(const std::filesystem::path& folder) {
    Tesk::CDialog dialog(digitsTemplate);
    if (!dialog.Create(nullptr)) {
        return false;
    }
    CSpecialEdit digits;
    // The edit already exists, made from the template; the object takes it over and then filters
    // what is typed. This needs the created dialog, as GetDlgItem finds no control before that.
    digits.SubclassWindow(dialog.GetDlgItem(100));
    digits.SetAllowedCharacters(u"0123456789", MSG_CV_BATES_DIGITS_ERROR.UnicodeStr(),
                                MSG_CV_BATES_DIGITS_ERROR_TITLE.UnicodeStr(), TTI_ERROR);
    dialog.ShowWindow(SW_SHOW);
    // The digits are set as a whole text, not typed. The letter then arrives as a typed character
    // outside the allowed set, which is what brings up the balloon. SendMessage returns after the
    // edit has handled it, so the balloon is requested before Save pumps and grabs.
    digits.SetWindowText(u"12");
    // A letter typed into the box.
    digits.SendMessage(WM_CHAR, u'a', 1);
    const bool saved = Save(dialog, folder / "digits-balloon.png");
    // Released while both the edit and the object still exist; destroying the dialog takes the
    // edit with it.
    digits.UnsubclassWindow();
    dialog.DestroyWindow();
    return saved;
}

// The conversion pane as a new user sees it, for a word-processor target and
// for a searchable PDF with Bates stamping ticked and one profile.
bool RenderConversionPane(const std::filesystem::path& folder) {
    // Settings are made here if none exist yet, and then go away with this function, together with
    // what it adds to them. They are declared ahead of the frame and the pane, so they outlive
    // both.
    std::unique_ptr<CShellSettings> shell;
    if (!HasShellSettings()) {
        shell = std::make_unique<CShellSettings>();
    }
    // Added before the pane is created, so that there is a profile to offer when FillProfiles runs
    // further down.
    GetShellSettings().BatesTemplates.Add(OxObj::CPtr<CBatesTemplate>(new CBatesTemplate(u"Case 2026-114")));
    Tesk::CFrameWindow frame;
    frame.CreateEx(u"RenderUiFrame", u"Conversion", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 640});
    CConvertOptionsPane pane;
    CExportSettings settings;
    settings.ResetToDefaults();
    settings.doc.Mode = 3; // the newer file format: DOCX
    pane.SetSettings(settings);
    if (!pane.CreatePane(frame)) {
        return false;
    }
    // The pane decides its own width; the frame is then made exactly as wide. Just the height,
    // 640, is fixed here.
    const RECT size = pane.GetWindowRect();
    // The pane fills the side of the main window: as tall as the window.
    ::MoveWindow(frame, 0, 0, size.right - size.left, 640, TRUE);
    ::MoveWindow(pane, 0, 0, size.right - size.left, 640, TRUE);
    pane.ShowWindow(SW_SHOW);
    // getenv gives null when HOME is not set, and a std::string must not be built from null, hence
    // the test before it is used.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/tmp";
    pane.GetOutputPane().SetOutputPath(OxObj::CUnicodeString::FromUtf8(home + "/Documents/Quarterly report.pdf"));
    pane.SetTarget(ET_Doc);
    // No idle pass runs in this tool's plain frame, so the states of the controls are brought up
    // to date by hand after the target and the path have changed.
    pane.GetOutputPane().DoUpdateUI();
    bool saved = Save(pane, folder / "conversion-docx.png");
    pane.SetTarget(ET_Pdf);
    // The cast is not checked: it holds as long as the pane for ET_Pdf is a CPDFOptionsPane. A new
    // class for that target has to be changed here as well.
    auto* pdf = static_cast<CPDFOptionsPane*>(pane.GetExportPane().GetTargetPane(ET_Pdf));
    // CheckDlgButton changes the tick without a click notification, so what a click would have set
    // off is done by the calls that follow: the profiles are filled in, the preview is drawn again
    // and the controls are updated.
    pdf->CheckDlgButton(1103, BST_CHECKED);
    pdf->FillProfiles(OxObj::CUnicodeString());
    pdf->RefreshPreview();
    pdf->DoUpdateUI();
    pane.GetOutputPane().DoUpdateUI();
    saved = Save(pane, folder / "conversion-pdf.png") && saved;
    pane.DestroyWindow();
    frame.DestroyWindow();
    return saved;
}

// The open dialog in the samples folder with the born-digital sample under
// the cursor, once its preview shows the first page's picture.
bool RenderOpenDialog(const std::filesystem::path& folder) {
    std::unique_ptr<CShellSettings> shell;
    if (!HasShellSettings()) {
        shell = std::make_unique<CShellSettings>();
    }
    // The preview needs the engine to draw a page. The result is not looked at: without a picture
    // the timer below runs to its limit and the dialog is saved as it is.
    OxObj::LoadModule(OxObj::CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
    // Set before the dialog is constructed, so that it starts in the samples folder with its
    // preview switched on.
    GetShellSettings().TransformOpenPath = OxObj::CUnicodeString::FromUtf8(CALVEX_SAMPLES_DIR);
    GetShellSettings().ShowOpenImagePreview = true;
    COpenImageDialog dialog(nullptr);
    bool saved = false;
    int steps = 0;
    // DoModal does not return until the dialog is closed, so a timer running inside its message
    // loop plays the user: it selects a file, waits for the preview, saves the picture and closes
    // the dialog. The timer is declared after the variables its handler uses, so it is destroyed
    // before them.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QFileDialog* shown = nullptr;
        // The file dialog comes into being inside DoModal, so it is searched for among the visible
        // top-level windows at each tick. Ticks before it appears are not counted in `steps`.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<QFileDialog*>(widget); candidate != nullptr && candidate->isVisible()) {
                shown = candidate;
            }
        }
        if (shown == nullptr) {
            return;
        }
        // The first tick that finds the dialog just selects the file. Returning to the message
        // loop afterwards lets the selection reach the preview pane.
        if (++steps == 1) {
            shown->resize(900, 560);
            shown->selectFile(QStringLiteral(CALVEX_SAMPLES_DIR "/born-digital.pdf"));
            return;
        }
        CImagePreviewCtrl& preview = dialog.GetPreviewPane().GetPreview();
        // Waits for the picture of the first page, index 0. The limit keeps a preview that fails
        // from blocking the tool: at 30 ms a tick, step 201 comes after about 6 seconds, and the
        // dialog is then saved without the picture.
        if (preview.HasPicture(0) || steps > 200) {
            saved = Save(dialog.GetDialogWindow(), folder / "open-dialog.png");
            // Closing the dialog is what lets DoModal return, and it comes after Save because the
            // window must still be there to be grabbed.
            shown->reject();
        }
    });
    // Has to be started before DoModal, as the next statement is not reached while the dialog is
    // open.
    user.start(30);
    dialog.DoModal();
    return saved;
}

// The application data of the news goes to a fresh folder whose messages
// file holds one unread message.
void StoreOneNewsMessage(const std::filesystem::path& data, int id, const char16_t* heading, const char16_t* body,
                         const char16_t* link) {
    // Everything under `data` is deleted first, so that no message of an earlier run is left. A
    // caller has to pass a folder that holds nothing else.
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    // The path is changed before the store is saved, because GetMessagesFilePath is asked for the
    // file's place afterwards. The change lasts beyond this function; both callers set the path
    // again when they are done.
    OxObj::FileSystem::SetApplicationDataPath(OxObj::FileSystem::ADPT_Roaming,
                                              OxObj::CUnicodeString::FromUtf8(data.string()));
    OxbelUI::CAdvertisementStore store;
    // The last known id equals that of the one message in the store: 1 for RenderBanner, 2 for
    // RenderMainWindow.
    store.LastMessageId = id;
    OxbelUI::CAdvertisementMessage message;
    message.Id = id;
    message.Heading = heading;
    message.Body = body;
    message.Link = link;
    store.Messages.push_back(message);
    OxObj::CreateObject<OxbelUI::IXMLAdvertisementProcessor>(OxbelUI::XMLAdvertisementProcessorClassName)
            ->Save(CAdvertisementManager::GetMessagesFilePath(), store);
}

// The conversion pane with a news message in its banner.
bool RenderBanner(const std::filesystem::path& folder) {
    std::unique_ptr<CShellSettings> shell;
    if (!HasShellSettings()) {
        shell = std::make_unique<CShellSettings>();
    }
    const std::filesystem::path data = folder / "news-data";
    StoreOneNewsMessage(data, 1, u"Tables come out as tables",
                        u"The new version keeps the rows and columns of scanned tables in the spreadsheet.",
                        u"https://www.zentu.example/tables");
    // Started after the messages file has been written, so that Initialize finds the message
    // there.
    CAdvertisementManager manager;
    manager.Initialize();
    Tesk::CFrameWindow frame;
    frame.CreateEx(u"RenderUiFrame", u"Tips", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 640});
    CConvertOptionsPane pane;
    bool saved = false;
    // The pane is created just when there is a message to show. In any other case `saved` stays
    // false, and the clean-up after the block still runs.
    if (manager.IsReady() && manager.HasNewMessage() && pane.CreatePane(frame)) {
        const RECT size = pane.GetWindowRect();
        ::MoveWindow(frame, 0, 0, size.right - size.left, 760, TRUE);
        ::MoveWindow(pane, 0, 0, size.right - size.left, 760, TRUE);
        pane.ShowWindow(SW_SHOW);
        // The main window starts its banner at idle; this plain frame has no such pass, so it is
        // started directly.
        pane.StartBanner();
        // A path much longer than the pane is wide, to show how the output box copes with it.
        pane.GetOutputPane().SetOutputPath(OxObj::CUnicodeString::FromUtf8(
                data.string() + "/Annual reports of the regional offices/2026/North-west region/summary.pdf"));
        pane.GetOutputPane().DoUpdateUI();
        saved = Save(pane, folder / "conversion-tips.png");
        pane.DestroyWindow();
    }
    frame.DestroyWindow();
    // Shut down before the application data path changes again, so the manager works with one
    // folder from start to end.
    manager.Shutdown();
    OxObj::FileSystem::SetApplicationDataPath(OxObj::FileSystem::ADPT_Roaming, OxObj::CUnicodeString());
    return saved;
}

// Shows a dialog made from its template modeless, saves its picture and closes it.
bool SaveDialog(Tesk::CDialog& dialog, const std::filesystem::path& picture,
                const std::function<void(HWND)>& prepare = nullptr) {
    if (!dialog.Create(nullptr)) {
        return false;
    }
    dialog.ShowWindow(SW_SHOW);
    // Runs once the controls exist and the dialog is shown, but before Save pumps, so the changes
    // it makes are part of the picture. An empty function counts as false and is skipped.
    if (prepare) {
        prepare(dialog);
    }
    const bool saved = Save(dialog, picture);
    dialog.DestroyWindow();
    return saved;
}

void TypeInto(HWND dialog, int id, const std::u16string& text) {
    ::SetWindowTextW(::GetDlgItem(dialog, id), text.c_str());
}

bool RenderStampDialogs(const std::filesystem::path& folder) {
    CStampTemplates stamps;
    OxObj::CPtr<CStampTemplate> paid(new CStampTemplate(u"Paid"));
    paid->SetText(u"PAID <d/>");
    paid->SetColor(RGB(192, 0, 0));
    paid->SetSize(24);
    paid->SetAttributes(SA_Bold | SA_Border);
    // The list takes pointers to the interface, so a second CPtr is made from the same object.
    // `paid` and the list entry are one template, which is why it can be given to the edit dialog
    // below as a member of `stamps`.
    stamps.Add(OxObj::CPtr<IStampTemplate>(paid.Get()));
    stamps.Add(OxObj::CPtr<IStampTemplate>(new CStampTemplate(u"Received")));

    bool saved = true;
    // The properties dialog is drawn in four states: for a new template, for an existing one, and
    // twice for a stamp block on a page, with the last argument true and then false.
    CStampPropertiesDialog fresh(stamps, nullptr, true);
    saved = SaveDialog(fresh, folder / "stamp-new.png") && saved;
    CStampPropertiesDialog edited(stamps, paid.Get(), false);
    saved = SaveDialog(edited, folder / "stamp-edit.png") && saved;
    CStampBlock page;
    // The block takes its content from the template first and is measured afterwards, as its size
    // follows from that content. Both dialogs below are given the measured block.
    paid->ApplyTo(page);
    MeasureStampBlock(page);
    CStampPropertiesDialog locked(stamps, page, true);
    saved = SaveDialog(locked, folder / "stamp-page-locked.png") && saved;
    CStampPropertiesDialog empty(stamps, page, false);
    // The text is cleared after the dialog has been shown, so the picture has the state a user
    // reaches by deleting it, not the one it opens in.
    saved = SaveDialog(empty, folder / "stamp-page-no-text.png",
                       [](HWND dialog) { TypeInto(dialog, StampControls::Text, u""); }) &&
            saved;
    CManageStampDialog manager(stamps);
    saved = SaveDialog(manager, folder / "stamp-manager.png") && saved;
    CNewStampDialog save(stamps, paid);
    saved = SaveDialog(save, folder / "stamp-save.png") && saved;
    CStampLimitDialog limit;
    saved = SaveDialog(limit, folder / "stamp-limit.png") && saved;

    CBatesTemplates bates;
    OxObj::CPtr<CBatesTemplate> exhibit(new CBatesTemplate(u"Exhibit"));
    exhibit->SetText(u"Smith v. Jones EX-<n/> page <p/>");
    exhibit->SetDigitCount(6);
    exhibit->SetPosition(BP_BottomRight);
    exhibit->SetAttributes(SA_Bold | SA_Border);
    bates.Add(exhibit);
    CBatesPropertiesDialog properties(bates, *exhibit, false, 41);
    saved = SaveDialog(properties, folder / "bates-properties.png") && saved;
    // The name is worked out from the list, which already holds "Exhibit". Unlike that one, the
    // new profile is not added to the list before its dialog is shown.
    OxObj::CPtr<CBatesTemplate> profile(new CBatesTemplate(CManageBatesDialog::ProposeName(bates)));
    CBatesPropertiesDialog created(bates, *profile, true, -1);
    saved = SaveDialog(created, folder / "bates-new.png") && saved;
    CBatesNumberDialog number(*exhibit, 41);
    saved = SaveDialog(number, folder / "bates-number.png") && saved;
    CManageBatesDialog batesManager(bates);
    saved = SaveDialog(batesManager, folder / "bates-manager.png") && saved;
    return saved;
}

// Saves a resizable dialog at its smallest size and at twice that size.
bool SaveSmallestAndDouble(CDynamicLayoutDialog& dialog, const std::filesystem::path& folder, const std::string& name) {
    // The minimum comes from the dialog itself, not from the size it happens to have, so the first
    // move may shrink it. A minimum of 300 by 200 gives a second picture of 600 by 400.
    const SIZE smallest = dialog.GetMinSize();
    const RECT at = dialog.GetWindowRect();
    ::MoveWindow(dialog, static_cast<int>(at.left), static_cast<int>(at.top), static_cast<int>(smallest.cx),
                 static_cast<int>(smallest.cy), TRUE);
    Pump();
    bool saved = Save(dialog, folder / (name + "-smallest.png"));
    ::MoveWindow(dialog, 0, 0, static_cast<int>(2 * smallest.cx), static_cast<int>(2 * smallest.cy), TRUE);
    Pump();
    saved = Save(dialog, folder / (name + "-double.png")) && saved;
    return saved;
}

// The Bates profile and merge windows at their smallest and at twice that size.
bool RenderResizedDialogs(const std::filesystem::path& folder) {
    CBatesTemplates bates;
    OxObj::CPtr<CBatesTemplate> exhibit(new CBatesTemplate(u"Exhibit"));
    exhibit->SetText(u"Smith v. Jones EX-<n/> page <p/>");
    bates.Add(exhibit);
    CBatesPropertiesDialog properties(bates, *exhibit, false, 41);
    if (!properties.Create(nullptr)) {
        return false;
    }
    properties.ShowWindow(SW_SHOW);
    bool saved = SaveSmallestAndDouble(properties, folder, "bates");
    // `saved` keeps the outcome of the two Bates pictures while the merge window is drawn, so a
    // failure there does not leave the other pair out.
    properties.DestroyWindow();

    // Needed for the merge window; the Bates dialog before it is drawn from its own list and
    // number.
    std::unique_ptr<CShellSettings> shell;
    if (!HasShellSettings()) {
        shell = std::make_unique<CShellSettings>();
    }
    CMergeFrame merge;
    // Two files, so that the list in the merge window has more than one row.
    OxObj::CArray<OxObj::CUnicodeString> names;
    for (const char* sample : {"born-digital.pdf", "scanned.pdf"}) {
        names.Add(OxObj::CUnicodeString::FromUtf8(std::string(CALVEX_SAMPLES_DIR) + "/" + sample));
    }
    // The window is created with its files, shown, and then has its task started, before it is
    // resized for the two pictures.
    merge.CreateTaskWindow(0, names);
    merge.ShowWindow(SW_SHOW);
    merge.StartTask();
    saved = SaveSmallestAndDouble(merge, folder, "merge") && saved;
    merge.DestroyWindow();
    return saved;
}

// Buttons 101 to 104 and the combo box 107 are owner-drawn: the classes that RenderButtons puts
// over them do the painting. 105 and 106 are left as plain icon buttons. 102, 104 and 106 are the
// disabled partners of 101, 103 and 105.
const Tesk::CDialogControl buttonControls[] = {
        {Tesk::ButtonClass, 101, u"Open the output folder", 6, 6, 110, 12, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0},
        {Tesk::ButtonClass, 102, u"Disabled link", 6, 22, 110, 12, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0},
        {Tesk::ButtonClass, 103, u"Convert", 124, 6, 70, 28, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | WS_TABSTOP, 0},
        {Tesk::ButtonClass, 104, u"Convert", 200, 6, 70, 28, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0},
        {Tesk::ButtonClass, 105, u"", 124, 40, 24, 22, WS_CHILD | WS_VISIBLE, 0},
        {Tesk::ButtonClass, 106, u"", 152, 40, 24, 22, WS_CHILD | WS_VISIBLE, 0},
        {Tesk::ComboBoxClass, 107, u"", 6, 42, 110, 60,
         WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0},
};
// The closing 7 is the number of rows in buttonControls and has to follow any change there.
const Tesk::CDialogTemplate buttonsTemplate = {u"RENDER_BUTTONS",     u"Buttons", u"MS Shell Dlg", 8, 0, 0, 280, 70,
                                               WS_POPUP | WS_CAPTION, 0,          buttonControls,  7};

// Link and push buttons drawn by the program, icon buttons enabled and
// disabled, and a combo box showing a free text.
bool RenderButtons(const std::filesystem::path& folder) {
    Tesk::CDialog dialog(buttonsTemplate);
    if (!dialog.Create(nullptr)) {
        return false;
    }
    CLinkButton link(false);
    CLinkButton greyLink(false);
    CButtonExt push(false);
    CButtonExt greyPush(false);
    CCustomComboBoxExt combo(u"Russian and English", CCB_UPPER_LL | CCB_LOWER | CCB_MARGIN | CCB_FREE_TEXT);
    // Each object takes over a control the template has already made, found by its id. The objects
    // are set up before the window is shown, so the first painting is already theirs.
    link.SubclassWindow(dialog.GetDlgItem(101));
    greyLink.SubclassWindow(dialog.GetDlgItem(102));
    push.SubclassWindow(dialog.GetDlgItem(103));
    greyPush.SubclassWindow(dialog.GetDlgItem(104));
    combo.SubclassWindow(dialog.GetDlgItem(107));
    // Switched on by hand, as no mouse pointer moves over the link when it is drawn offscreen.
    link.HoverHighlight = true;
    // Each icon is shared by two buttons. BM_SETIMAGE does not hand over ownership, so both are
    // destroyed at the end of the function, after the dialog that shows them is gone.
    HICON icon = LoadIconResource(u"#150", 24, 24);
    HICON small = LoadIconResource(u"#125", 16, 16);
    for (HWND button : {push.GetSafeHwnd(), greyPush.GetSafeHwnd()}) {
        ::SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    }
    for (int id : {105, 106}) {
        ::SendMessageW(dialog.GetDlgItem(id), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(small));
    }
    greyLink.EnableWindow(false);
    greyPush.EnableWindow(false);
    ::EnableWindow(dialog.GetDlgItem(106), FALSE);
    // A drop-down list can normally show just one of its own entries. "Russian and English" is not
    // among the two added here, so the picture proves that the box displays a free text.
    combo.AddString(u"English");
    combo.AddString(u"German");
    combo.SetWindowText(u"Russian and English");
    dialog.ShowWindow(SW_SHOW);
    Pump();
    const bool saved = Save(dialog, folder / "buttons.png");
    // All five are detached before the dialog destroys their controls. The list type is written
    // out because pointers to different window classes do not give the loop a common type.
    for (Tesk::CWindow* each : std::initializer_list<Tesk::CWindow*>{&link, &greyLink, &push, &greyPush, &combo}) {
        each->UnsubclassWindow();
    }
    dialog.DestroyWindow();
    DestroyIcon(icon);
    DestroyIcon(small);
    return saved;
}

// The start-up picture as the program shows it.
bool RenderSplash(const std::filesystem::path& folder) {
    CSplashScreen splash;
    // A start-up picture that could not be shown is not saved, and the function returns false.
    return splash.Show(u"IDB_CV_SPLASH_LOW", u"IDB_CV_SPLASH", u"Zentu PDF Calvex 3.0") &&
           Save(splash, folder / "splash.png");
}

// The page image pane over the first page of the scanned sample, as the
// main window shows it, at 100 % and fit to width.
bool RenderImagePane(const std::filesystem::path& folder) {
    const std::filesystem::path sample = std::filesystem::path(CALVEX_SAMPLES_DIR) / "scanned.pdf";
    // Without the engine no page can be opened, so a failed load ends this function before
    // anything else is set up.
    if (OxObj::LoadModule(OxObj::CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" +
                                                          Win::ModuleFileName("Engine"))) == nullptr) {
        return false;
    }
    // Called before CreateObject asks for the task processor by its class name.
    LinkTaskProcessorClasses();
    // Nobody is there to close a finished progress dialog, so it must not wait for that, or
    // OpenFiles would not return. The setting is static and stays in force, so RenderMainWindow,
    // which opens a file later, relies on it too.
    CProcessDialog::SetWaitWhenFinished(false);
    std::unique_ptr<CShellSettings> shell;
    if (!HasShellSettings()) {
        shell = std::make_unique<CShellSettings>();
    }
    OxObj::CPtr<ITaskProcessor> processor = OxObj::CreateObject<ITaskProcessor>(TaskProcessorClassName);
    OxObj::CArray<OxObj::CUnicodeString> files;
    files.Add(OxObj::CUnicodeString::FromUtf8(sample.string()));
    // The password list is empty: the sample has to open without one.
    if (!processor->OpenFiles(nullptr, files, OxObj::CArray<OxObj::CString>())) {
        return false;
    }
    Tesk::CFrameWindow frame;
    frame.CreateEx(u"RenderUiFrame", u"Pages", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 720, 560});
    bool saved = false;
    {
        // The pane holds a plain pointer to the processor. The block ends its life before the
        // frame is destroyed and the processor is released.
        CImageViewPane pane(processor.Get());
        if (pane.CreatePane(frame)) {
            pane.MoveWindow(RECT{0, 0, 720, 560});
            // The view is connected before a page is selected, so that it is there to receive the
            // page.
            processor->SetPageView(pane.GetCmdTarget().GetOverViewBase());
            processor->SelectPageByIndex(0);
            pane.OnCmdMsg(40021, Tesk::CN_COMMAND, nullptr); // from fit to page up to the next step
            // The exact scale is set after the zoom command, whose step depends on the size of the
            // window. Scrolling to the top follows, because a new scale moves the visible part of
            // the page.
            OxObj::CPtr<OxbelUI::IScale> actual = OxObj::CreateObject<OxbelUI::IScale>(OxbelUI::ScaleClassName);
            actual->Set(OxbelUI::SK_Percent, 100);
            pane.GetCmdTarget().GetImageView()->SetScale(*actual);
            pane.GetCmdTarget().GetImageView()->ScrollToPageEdge(OxbelUI::PE_Top);
            // The tool has no running message loop, so the idle work that updates the controls and
            // the windows is called directly before each picture.
            pane.OnIdleUpdateCmdUI();
            Tesk::UpdateWindowsAtIdle();
            saved = Save(pane, folder / "page-100.png");
            // The same command that RenderMarkedPage sends for fit to width, here handed straight
            // to the pane.
            pane.OnCmdMsg(40018, Tesk::CN_COMMAND, nullptr);
            pane.OnIdleUpdateCmdUI();
            Tesk::UpdateWindowsAtIdle();
            saved = Save(pane, folder / "page-fit-width.png") && saved;
            // The processor outlives the pane, so it has to let go of the pane's view before the
            // block ends.
            processor->SetPageView(nullptr);
        }
    }
    frame.DestroyWindow();
    processor.Release();
    return saved;
}

// The main window's page with a stamp placed on it, a redacted area and the
// Bates number the conversion adds shown as a preview, at fit to width.
bool RenderMarkedPage(CTransformFrame& frame, const std::filesystem::path& picture) {
    // The caller must have a document open in the frame, as the resolution of the page and the
    // view's areas are used below. The marks made here stay on the page after the picture is
    // saved.
    COverViewCmdTarget& target = frame.GetViewsPane().GetGripperPane().GetImageViewPane().GetCmdTarget();
    OxbelUI::IBoxImageView* view = target.GetBoxImageView();
    frame.SendMessage(WM_COMMAND, 40018, 0); // fit width
    // Redacted areas are offered for PDF outputs.
    frame.GetConvertPane().SetTarget(ET_Pdf);
    Tesk::PumpMessages();
    CStampTemplate stamp(u"Approved");
    stamp.SetText(u"APPROVED");
    stamp.SetFontName(u"Helvetica");
    stamp.SetSize(36);
    // A colour value with red in the lowest byte, so this is RGB(192, 32, 32), a dark red.
    stamp.SetColor(0x2020C0);
    stamp.SetAttributes(SA_Bold | SA_Border);
    CStampBlock block;
    stamp.ApplyTo(block);
    // The block becomes an area of the page image by way of the page's resolution, so the stamp
    // has its proper size on this scan. It is then moved 1500 to the right and 300 down, in the
    // same coordinates.
    CMarkedArea placed = PlacedStampOf(block, view->GetPageResolution());
    placed.Rect.Offset(1500, 300);
    view->SetStampToPlace(placed);
    // The area is given in page coordinates as left, top, right and bottom: 1300 wide and 150
    // high.
    view->AddArea(OxbelUI::AK_Redacted, OxObj::CRect(300, 900, 1600, 1050));
    OxObj::CPtr<CBatesTemplate> bates(new CBatesTemplate(u"Exhibit"));
    bates->SetText(u"EXHIBIT <n/>");
    bates->SetSize(12);
    bates->SetDigitCount(6);
    bates->SetPosition(BP_BottomRight);
    bates->CreateIdentificator();
    CShellSettings& shell = GetShellSettings();
    shell.BatesTemplates.Add(bates);
    // Selects the template just added, whatever the list held before: with two entries the index
    // is 1.
    shell.CurrentBatesTemplate = shell.BatesTemplates.Size() - 1;
    shell.EnableBatesStamping = true;
    // The preview is asked for after the template, the index and the switch are all set, as it is
    // drawn from these settings.
    frame.UpdateBatesPreview();
    // The stamp goes where a click would put it.
    view->StartPlaceStamp();
    // The stamp's corner is followed from the page to the screen and from there into the canvas,
    // since the mouse event needs both canvas and screen positions. This keeps the press on the
    // intended spot at whatever scale fit to width has chosen.
    QWidget* canvas = Tesk::GetWidget(target.GetViewWindow());
    const OxObj::CRect screen = target.GetImageView()->ImageRectToScreen(placed.Rect);
    const QPoint local = canvas->mapFromGlobal(QPoint(screen.left, screen.top));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), canvas->mapToGlobal(QPointF(local)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the canvas has handled the press, so the stamp is on the page before
    // Save grabs the window.
    QApplication::sendEvent(canvas, &press);
    const bool saved = Save(frame, picture);
    // The frame and its settings are used for a further picture by the caller, so stamping is
    // switched off again and the preview is refreshed to match.
    shell.EnableBatesStamping = false;
    frame.UpdateBatesPreview();
    return saved;
}

// The main window as a user first sees it, then with the scanned sample open,
// its strip docked on the right and then on the left.
bool RenderMainWindow(const std::filesystem::path& folder) {
    std::unique_ptr<CShellSettings> shell;
    if (!HasShellSettings()) {
        shell = std::make_unique<CShellSettings>();
    }
    GetShellSettings().BatchViewInverse = true;
    // One unread message of the maker's news: the window starts its banner at idle.
    StoreOneNewsMessage(folder / "main-news", 2, u"Copy straight from the page",
                        u"Mark an area and press Ctrl+C: its text or picture goes to the clipboard.", u"");
    // Both switches are set before the frame is made, so that it finds them on when its banner is
    // due.
    GetShellSettings().ReceiveAdvertising = true;
    GetShellSettings().ShowTips = true;
    OxObj::LoadModule(OxObj::CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName("Engine")));
    LinkTaskProcessorClasses();
    OxObj::CreateObject<IUserSession>(u"UserSession")->Open();
    OxObj::CPtr<ITaskProcessor> processor = OxObj::CreateObject<ITaskProcessor>(TaskProcessorClassName);
    bool saved = true;
    {
        // The frame is built on a plain pointer to the processor, so the block ends its life
        // before the processor is released.
        CTransformFrame frame(processor.Get());
        frame.SetFrameMode(0);
        frame.ShowWindow(SW_SHOWNORMAL);
        ::MoveWindow(frame, 0, 0, 1100, 720, TRUE);
        // The program's idle pass: without a document the conversion pane is greyed.
        frame.OnIdleUpdateCmdUI();
        Tesk::UpdateWindowsAtIdle();
        saved = Save(frame, folder / "main-empty.png");
        // Opening the file leaves the buttons and thumbnails to idle passes. The loop below runs
        // them until DoIdleWork reports that nothing is left, and stops after 100 at the latest,
        // so work that keeps renewing itself cannot hang the tool.
        frame.OpenStartFile(OxObj::CUnicodeString::FromUtf8(CALVEX_SAMPLES_DIR "/scanned.pdf"));
        // The idle passes of the message loop: the buttons' states and the thumbnails.
        for (int step = 0; step < 100 && frame.DoIdleWork(); ++step) {
        }
        Tesk::UpdateWindowsAtIdle();
        saved = Save(frame, folder / "main-strip-right.png") && saved;
        // Sent as the window's own command, so the strip moves the way it does for a user.
        // SendMessage waits until the command is done, and Save then pumps the new layout through.
        frame.SendMessage(WM_COMMAND, ID_FRAME_DOCK_LEFT, 0);
        saved = Save(frame, folder / "main-strip-left.png") && saved;
        saved = RenderMarkedPage(frame, folder / "main-stamp-bates.png") && saved;
        // The strip goes back to the right, so the tall picture can be compared with the first one
        // taken with the document open.
        frame.SendMessage(WM_COMMAND, ID_FRAME_DOCK_RIGHT, 0);
        // A taller window: the tips stay at the bottom of the pane.
        ::MoveWindow(frame, 0, 0, 1100, 1000, TRUE);
        saved = Save(frame, folder / "main-tall.png") && saved;
        frame.DestroyWindow();
    }
    processor.Release();
    // Comes after the frame is destroyed, so the window keeps its news folder for as long as it
    // lives.
    OxObj::FileSystem::SetApplicationDataPath(OxObj::FileSystem::ADPT_Roaming, OxObj::CUnicodeString());
    return saved;
}

int Render(const std::filesystem::path& folder) {
    // The resource modules are added before any window is made, because the dialogs and pictures
    // are loaded from them.
    for (const char* name : {"Res.Shared.Calvex", "Res.Calvex0"}) {
        OxObj::AddResourceModule(
                OxObj::CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName(name)));
    }
    // Qt needs its application object before the first widget, so this comes ahead of all the
    // drawing.
    Tesk::EnsureApplication();
    std::filesystem::create_directories(folder);
    // Each outcome is stored by itself instead of being chained with &&, so one failed group does
    // not keep the others from being drawn. The order matters in one place: RenderImagePane turns
    // off the waiting of the process dialog, on which RenderMainWindow depends.
    const bool toolbars = RenderToolbars(folder);
    const bool process = RenderProcessDialog(folder);
    const bool balloon = RenderDigitBalloon(folder);
    const bool conversion = RenderConversionPane(folder);
    const bool open = RenderOpenDialog(folder);
    const bool banner = RenderBanner(folder);
    const bool stamps = RenderStampDialogs(folder);
    const bool resized = RenderResizedDialogs(folder);
    const bool buttons = RenderButtons(folder);
    const bool splash = RenderSplash(folder);
    const bool pages = RenderImagePane(folder);
    // Lets the windows closed so far finish their pending messages before the main window is
    // built.
    Pump();
    const bool mainWindow = RenderMainWindow(folder);
    Pump();
    // The exit code is 0 if all twelve groups succeeded; one missing picture is enough for 1,
    // though the others have been written.
    return toolbars && process && balloon && conversion && open && banner && stamps && resized && buttons && splash &&
                           pages && mainWindow
                   ? 0
                   : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return Fail("usage: render-ui <folder>");
    }
    return RunWithLibrary([&] { return Render(argv[1]); });
}
