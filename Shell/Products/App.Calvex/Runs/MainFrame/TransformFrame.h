// The main window of the interactive run: one PDF document open at a time,
// its pages in the views pane, the conversion pane at one side and the
// toolbars above. The frame creates and docks its panes, keeps its placement
// in the user settings, shows the document's name in its title, takes one
// dropped PDF file, asks before unsaved changes are lost and carries out the
// commands of its menus, toolbars and keys.
#pragma once

#include <memory>

#include "MainUi/News/AdvertisementManager.h"
#include "Base/Toolbars/CalvexDownPane.h"
#include "Base/Toolbars/CalvexUpPane.h"
#include "MainUi/Convert/ConvertOptionsPane.h"
#include "Base/Support/FilesDropTarget.h"
#include "MainUi/OpenDialog/MailAttachmentHolder.h"
#include "OxObj/Object.h"
#include "TaskProcessor/Source/PagesChangesNotificationCallback.h"
#include "Tesk/FrameWindow.h"
#include "Base/Toolbars/UICategories.h"
#include "Runs/MainFrame/ViewsPane.h"

class IBatchPage;
class ITaskProcessor;
class IUndoStack;

// The frame's commands.
enum TFrameCommand : UINT {
    ID_FRAME_OPEN = 40446,
    ID_FRAME_CONVERT = 40447,
    ID_FRAME_CONVERT_SELECTED = 40058,
    ID_FRAME_FIRST_PAGE = 40023,
    ID_FRAME_PREVIOUS_PAGE = 40024,
    ID_FRAME_PREVIOUS_PAGE_KEY = 40037,
    ID_FRAME_NEXT_PAGE = 40026,
    ID_FRAME_NEXT_PAGE_KEY = 40038,
    ID_FRAME_LAST_PAGE = 40027,
    ID_FRAME_DOCK_LEFT = 40028,
    ID_FRAME_DOCK_RIGHT = 40029,
    ID_FRAME_HIDE_PAGES = 40032,
    ID_FRAME_NEXT_PANE = 40492,
    ID_FRAME_PREVIOUS_PANE = 40493,
    ID_FRAME_TARGET_CHANGED = 40502,
    ID_FRAME_RESET_DEFAULTS = 40501,
    ID_FRAME_SHOW_TIPS = 40503,
    ID_FRAME_ROTATE_LEFT = 40497,
    ID_FRAME_ROTATE_RIGHT = 40498,
    ID_FRAME_DELETE_AREAS = 40011,
    ID_FRAME_SHOW_AREAS = 40002,
    ID_FRAME_SHOW_AREAS_MENU = 40057,
    ID_FRAME_TABLE_STRUCTURE = 40015,
    ID_FRAME_ADD_STAMP = 40035,
    ID_FRAME_PAGES_MENU = 40039,
    ID_FRAME_SHOW_HELP = 40040,
    ID_FRAME_STAMP_PROPERTIES = 40066,
    ID_FRAME_NEW_STAMP_TEMPLATE = 40445,
    ID_FRAME_FIRST_STAMP_TEMPLATE = 40460,
    ID_FRAME_LAST_STAMP_TEMPLATE = 40479,
    ID_FRAME_MANAGE_STAMP_TEMPLATES = 40480,
    ID_FRAME_BATES_PREVIEW = 40481,
    ID_FRAME_BATES_NUMBERING = 40482,
    ID_FRAME_COPY = 40054,
};

// The menus of the frame's drop-down buttons.
constexpr int StampMenuNumber = 116;
constexpr int PagesMenuNumber = 119;

// The window class of the main window.
inline constexpr const WCHAR* TransformFrameClass = u"CalvexTransformFrame";

class CTransformFrame : public Tesk::CFrameWindow, public IPagesChangesNotificationCallback, public CFilesDropTarget {
public:
    // A null task processor is an internal error.
    explicit CTransformFrame(ITaskProcessor* taskProcessor);
    ~CTransformFrame() override;

    // The office objects of the office add-in's request, before the mode is
    // set: the word-processor range a conversion to the open word-processor
    // document goes into, and the attachments of an e-mail message.
    void SetOfficeObjects(IDispatch* wordRange, IDispatch* mailAttachments);
    // Creates the window at its stored placement and applies the run mode
    // (0 normal; 1 for a word-processor document: word-processor targets
    // only; 2 spreadsheet only; 3 the PDF attachments of an e-mail message,
    // ERR_CV_INVALID_MAIL when it has none). True when the frame came to the
    // foreground.
    bool SetFrameMode(int mode);
    // Opens the file given on the command line (internal error while busy).
    void OpenStartFile(const OxObj::CUnicodeString& path);
    // Mode 3: opens the message's PDF attachment (the user chooses when
    // there are several); a failure is shown and, with no document open,
    // ends the program.
    void OpenStartAttachment();
    // One idle step of the panes; true while they have more to do.
    bool DoIdleWork();
    // Closing skips the unsaved-changes question.
    void SetCloseWithoutAsking(bool value) { closeWithoutAsking = value; }

    // The document queries of the commands.
    bool HasDocument() const;
    // Whether the window is the frame or one inside it (not a dialog or
    // message box it owns).
    bool IsInFrame(HWND window) const;
    bool HasCurrentPage() const;
    bool HasUnsavedChanges() const;
    // The open document counts as saved from now on.
    void MarkSaved();
    // Asks before unsaved changes are lost; false when the user cancels.
    bool ConfirmDiscardChanges();
    // Replaces the open document by the file; every caller holds the busy flag.
    void OpenFile(const OxObj::CUnicodeString& path, const OxObj::CUnicodeString& displayName);
    // Mode 3: opens a PDF attachment of the message (the chooser always when
    // forced); a failure is shown, ends the program when no document is
    // open, and ends the command.
    void OpenMailAttachment(bool forceChooser);
    // Converts the open document (or its selected pages) as the conversion pane says.
    void StartConversion(bool selectedPagesOnly);
    // Docks the conversion pane on the named side; the strip follows it.
    void DockOn(bool right);
    // Opens the Help pop-up at the lower right corner of the help toolbar
    // pane (the upper toolbar pane while a document is open).
    void ShowHelpPopup();
    // Shows the current Bates template on the shown page while Bates stamping
    // is on (none while it is off).
    void UpdateBatesPreview();
    // The first window of the pane cycle that has the focus, or -1.
    int FindFocusedPane() const;
    // The next visible and enabled pane of the cycle from the one given (-1:
    // none), forwards or backwards; -1 when none qualifies.
    int FindNeighbourPane(int start, bool forwards) const;
    Tesk::CWindow* GetCyclePane(int index) const;

    const OxObj::CUnicodeString& GetDocumentDisplayName() const { return displayName; }
    bool IsBusy() const { return busy; }
    CViewsPane& GetViewsPane() { return viewsPane; }
    CConvertOptionsPane& GetConvertPane() { return convertPane; }
    CCalvexDownPane& GetHelpPane() { return helpPane; }
    CCalvexUpPane& GetUpperPane() { return upperPane; }
    CCalvexDownPane& GetStripToolbarPane() { return stripToolbarPane; }
    CAdvertisementManager& GetAdvertisementManager() { return advertisementManager; }
    // Whether the news manager is ready and holds a message to offer.
    bool HasNewsMessage() const;

    // IPagesChangesNotificationCallback
    void PagesAdded() override;
    void DocumentReplaced() override;
    void BeforePageChange() override;
    void AfterPageChange() override;

    // CFilesDropTarget: PDF files only; exactly one dropped file is opened.
    void GetDropExtensions(OxObj::CArray<OxObj::CUnicodeString>& extensions) override;
    void OnFilesDropped(const OxObj::CArray<OxObj::CUnicodeString>& paths) override;

    bool OnCmdMsg(UINT id, int code, void* extra, bool handlerOnly = false) override;
    // The key of a command for its tooltip: the frame's tables, the hidden
    // Help key for Show Help, else the page view's keys.
    std::u16string FindAccelName(UINT command) override;
    // The zoom box's notifications (its list, the zoom to apply) that the
    // frame does not answer itself go on to the page image pane.
    bool OnMsgNotify(NMHDR* header, LRESULT* result) override;
    void OnIdleUpdateCmdUI() override;
    bool PreTranslateMessage(MSG& message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    RECT DoRecalcLayout(const RECT& client) override;

    DECLARE_MESSAGE_MAP()

protected:
    void OnClose() override;
    void OnDestroy() override;

private:
    void OnCreate();
    void SetWindowIcons();
    void CreatePanes();
    // The window stops being active: the pop-ups of the page view go away
    // unless the window taking over is one of them or lies in the view.
    void OnDeactivate(HWND activated);
    void SetSizeMoveLoop(bool inLoop);
    void UpdateTitle();
    IUndoStack* CurrentUndoStack() const;
    // The strip's selected pages, in page order.
    OxObj::CArray<OxObj::CPtr<IBatchPage>> GetSelectedPages() const;
    // One selected page that is the current page, or none selected and a current page.
    bool IsCurrentPageCase(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& selected) const;
    void GoToPage(int index);

    void OnOpen();
    void OnConvert();
    void OnConvertSelected();
    void OnUpdateOpen(Tesk::CCmdUI* state);
    void OnUpdateConvert(Tesk::CCmdUI* state);
    void OnFirstPage();
    void OnPreviousPage();
    void OnNextPage();
    void OnLastPage();
    void OnUpdatePreviousPages(Tesk::CCmdUI* state);
    void OnUpdateNextPages(Tesk::CCmdUI* state);
    void OnDockLeft();
    void OnDockRight();
    void OnUpdateDockLeft(Tesk::CCmdUI* state);
    void OnUpdateDockRight(Tesk::CCmdUI* state);
    void OnHidePages();
    void OnNextPane();
    void OnPreviousPane();
    void OnTargetChanged();
    void OnResetDefaults();
    void OnShowTips();
    void OnRotateLeft();
    void OnRotateRight();
    void OnUpdateRotate(Tesk::CCmdUI* state);
    void OnShowAreas();
    void OnUpdateShowAreas(Tesk::CCmdUI* state);
    void OnDeleteAreas();
    void OnUpdateDeleteAreas(Tesk::CCmdUI* state);
    void OnGetHandler(UINT id, NMHDR* header, LRESULT* result);
    void OnSetPage(UINT id, NMHDR* header, LRESULT* result);
    void OnGetPages(NMHDR* header, LRESULT* result);
    void OnGetAccelName(UINT id, NMHDR* header, LRESULT* result);
    void OnUpdatePageNumber(Tesk::CCmdUI* state);
    void Rotate(bool left);
    void ActivatePane(int index);

    // Stamps, Bates numbers, tables and the drop-down buttons.
    OxbelUI::IBoxImageView* GetBoxView();
    void OnToolbarDropDown(UINT id, NMHDR* header, LRESULT* result);
    void ShowStampMenu(HWND toolbar, const RECT& button);
    void ShowPagesMenu(HWND toolbar, const RECT& button);
    void OnChooseStampTemplate(UINT id);
    void OnNewStampTemplate();
    void OnManageStampTemplates();
    void OnStampProperties();
    void OnUpdateStampProperties(Tesk::CCmdUI* state);
    void OnBatesPreview();
    void OnBatesNumbering();
    void OnShowHelp();
    void OnTableStructure();
    void OnUpdateTableStructure(Tesk::CCmdUI* state);
    // The layout index of the one selected area when it is a table area; -1 otherwise.
    int SelectedTableBlock();
    // The layout index of the one selected area when it is of the kind (a
    // view area kind); -1 otherwise. Rects receives the area's rectangles.
    int SelectedBlock(int kind, OxObj::CArray<OxObj::CRect>* rects = nullptr);

    // Copy, and the recognition-language box.
    void OnCopy();
    void OnUpdateCopy(Tesk::CCmdUI* state);
    void OnUpdateLanguages(Tesk::CCmdUI* state);
    void OnGetLanguageList(NMHDR* header, LRESULT* result);
    void OnSelectLanguage(NMHDR* header, LRESULT* result);

    bool dropTargetRegistered = false;
    bool busy = false;
    OxObj::CPtr<ITaskProcessor> taskProcessor;
    CUICategories controlFactory;
    OxObj::CUnicodeString displayName;
    std::u16string titleBase;
    bool titleBaseKept = false;
    CViewsPane viewsPane;
    CConvertOptionsPane convertPane;
    CCalvexDownPane helpPane;
    CCalvexDownPane stripToolbarPane;
    CCalvexUpPane upperPane;
    Tesk::CWindow* paneCycle[3] = {nullptr, nullptr, nullptr};
    bool modified = false;
    bool closeWithoutAsking = false;
    // FindAccelName is asking the page view, which may ask back.
    bool findingAccelName = false;
    int frameMode = 0;
    Com::CComPtr<IDispatch> wordRange;
    Com::CComPtr<IDispatch> pendingAttachments;
    CMailAttachmentHolder mailAttachments;
    CAdvertisementManager advertisementManager;
    // The news message went to the conversion pane once.
    bool bannerShown = false;
};
