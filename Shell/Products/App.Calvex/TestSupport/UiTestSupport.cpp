/*
 * Plays the user and the main frame for tests of controls and toolbars. The fixture prepares the
 * resource modules and an empty message queue; CTestFrame then answers the controls' notifications
 * from its public fields and appends each command, page, scale or drop-down to a list. Focus,
 * TypeText and PressKey send input straight to Qt widgets and end with Pump, so the resulting
 * messages have been given a chance to run when a test reads those lists.
 */
#include "TestSupport/UiTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>

#include <new>
#include <vector>

#include "OxObj/Module.h"
#include "Tesk/QtAccess.h"
#include "Tesk/ToolBar.h"

namespace UiTest {

void CUiTest::SetUp() {
    AppTest::CProgramResourceModulesTest::SetUp();
    Tesk::EnsureApplication();
    Tesk::ResetMessageQueue();
}

void CUiTest::TearDown() {
    // Pending messages are delivered while the resource modules are still loaded; what remains is
    // dropped before the modules go.
    Pump();
    Tesk::ResetMessageQueue();
    OxObj::SetMainWindow(nullptr);
    AppTest::CProgramResourceModulesTest::TearDown();
}

// clang-format off
BEGIN_MESSAGE_MAP(CTestFrame, Tesk::CFrameWindow)
    ON_COMMAND(40002, OnSelectText)
    ON_COMMAND(40040, OnHelp)
    ON_UPDATE_COMMAND_UI(40000, OnUpdateUndo)
    ON_UPDATE_COMMAND_UI(40020, OnUpdateControl)
    ON_UPDATE_COMMAND_UI(40025, OnUpdateControl)
    ON_NOTIFY_RANGE(CTLN_GETACCELNAME, 0, 0xFFFF, OnAcceleratorName)
    ON_NOTIFY_RANGE(CTLN_GETHANDLER, 0, 0xFFFF, OnGetHandler)
    ON_NOTIFY_RANGE(CTLN_GETPAGES, 0, 0xFFFF, OnGetPages)
    ON_NOTIFY_RANGE(CTLN_SETPAGE, 0, 0xFFFF, OnSetPage)
    ON_NOTIFY_RANGE(CTLN_GETSCALES, 0, 0xFFFF, OnGetScales)
    ON_NOTIFY_RANGE(CTLN_SETSCALE, 0, 0xFFFF, OnSetScale)
    ON_NOTIFY_RANGE(TBN_DROPDOWN, 0, 0xFFFF, OnDropDown)
END_MESSAGE_MAP()
// clang-format on

CTestFrame::CTestFrame() = default;

// Keeps the library from holding the handle of a frame that no longer exists.
CTestFrame::~CTestFrame() { OxObj::SetMainWindow(nullptr); }

bool CTestFrame::Create(int width, int height) {
    if (!CreateEx(u"CalvexTestFrame", u"Test", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, width, height})) {
        return false;
    }
    // Set only after creation succeeded, when the handle is valid.
    OxObj::SetMainWindow(m_hWnd);
    // A real edit control near the bottom edge, able to take the focus; with a height of 600 it
    // spans 570 to 595.
    WorkArea.CreateControlWindow(Tesk::EditClass, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
                                 RECT{0, height - 30, 100, height - 5}, m_hWnd, 999);
    return true;
}

void CTestFrame::OnSelectText() { Commands.push_back(40002); }

void CTestFrame::OnHelp() { Commands.push_back(40040); }

void CTestFrame::OnUpdateUndo(Tesk::CCmdUI* state) { state->Enable(UndoEnabled); }

void CTestFrame::OnUpdateControl(Tesk::CCmdUI* state) {
    state->Enable(true);
    // The zoom box shows 100% only until a scale has been chosen. Once OnSetScale has recorded a
    // value, the text is left alone, so an idle update does not overwrite the choice.
    if (state->m_nID == 40020 && ScaleValues.empty()) {
        state->SetText(u"100%");
    }
}

void CTestFrame::OnAcceleratorName(UINT id, NMHDR* header, LRESULT*) {
    // For other commands the text stays as the sender set it.
    if (id == 40002) {
        reinterpret_cast<NMCTLTEXT*>(header)->Text = u"Ctrl+T";
    }
}

void CTestFrame::OnGetHandler(UINT, NMHDR* header, LRESULT*) {
    auto* query = reinterpret_cast<NMCTLGETHANDLER*>(header);
    // Names the frame as the handler and the edit control as the window to activate, so a test can
    // see where the focus goes after a choice.
    query->Handler = this;
    query->ActivateWindow = &WorkArea;
}

void CTestFrame::OnGetPages(UINT, NMHDR* header, LRESULT*) {
    auto* pages = reinterpret_cast<NMCTLGETPAGES*>(header);
    pages->CurrentPage = CurrentPage;
    pages->PageCount = PageCount;
}

void CTestFrame::OnSetPage(UINT, NMHDR* header, LRESULT*) {
    Pages.push_back(reinterpret_cast<NMCTLSETPAGE*>(header)->PageIndex);
}

void CTestFrame::OnGetScales(UINT, NMHDR* header, LRESULT*) {
    auto* request = reinterpret_cast<NMCTLGETSCALES*>(header);
    // The order of both loops is the order of the request's list: percentages from 800 down to 50,
    // then the three fitting kinds, whose value is set to 100.
    for (int percent : {800, 400, 200, 100, 50}) {
        OxObj::CPtr<OxbelUI::IScale> scale = OxObj::CreateObject<OxbelUI::IScale>(OxbelUI::ScaleClassName);
        scale->Set(OxbelUI::SK_Percent, percent);
        request->Scales.Add(scale);
    }
    for (int kind : {OxbelUI::SK_FitWidth, OxbelUI::SK_FitHeight, OxbelUI::SK_FitPage}) {
        OxObj::CPtr<OxbelUI::IScale> scale = OxObj::CreateObject<OxbelUI::IScale>(OxbelUI::ScaleClassName);
        scale->Set(kind, 100);
        request->Scales.Add(scale);
    }
}

void CTestFrame::OnSetScale(UINT, NMHDR* header, LRESULT*) {
    const auto* apply = reinterpret_cast<NMCTLSETSCALE*>(header);
    // Kind and value go to parallel lists: entries with the same index belong to one choice.
    ScaleKinds.push_back(apply->Scale->GetKind());
    ScaleValues.push_back(apply->Scale->GetValue());
}

void CTestFrame::OnDropDown(UINT, NMHDR* header, LRESULT*) {
    DropDowns.push_back(reinterpret_cast<NMTOOLBARW*>(header)->iItem);
}

void Pump() {
    // Handling one message may post another or raise a Qt event, so both queues are served in
    // turn. The fixed five rounds end even if something keeps posting.
    for (int i = 0; i < 5; ++i) {
        Tesk::PumpMessages();
        QApplication::processEvents();
    }
}

void Focus(HWND window) {
    QWidget* widget = Tesk::GetWidget(window);
    // A failed check leaves only this function; the calling test goes on.
    ASSERT_NE(widget, nullptr);
    QWidget* top = widget->window();
    // The top-level window is shown and made active first, because a Qt widget gets the keyboard
    // focus only in an active window.
    top->show();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    widget->setFocus(Qt::OtherFocusReason);
    Pump();
}

namespace {

// Keys arrive as the window system hands them: every event in one object at
// one address, so a test sees what the program sees.
template <class... TArguments>
QKeyEvent* NewKeyEvent(TArguments... arguments) {
    alignas(QKeyEvent) static unsigned char storage[sizeof(QKeyEvent)];
    static QKeyEvent* current = nullptr;
    // The previous event is destroyed before the next is built in its place. A returned event is
    // therefore valid only until the next call with the same argument types, which suffices
    // because sendEvent delivers it before returning.
    if (current != nullptr) {
        current->~QKeyEvent();
    }
    current = new (storage) QKeyEvent(arguments...);
    return current;
}

QWidget* FocusTarget(HWND window) {
    // Looked up anew for each event, since a key press may move the focus and the release then
    // goes to the new widget. Without a focused widget the window's own one is used.
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : Tesk::GetWidget(window);
}

} // namespace

void TypeText(HWND window, const std::u16string& text) {
    for (char16_t unit : text) {
        const QString character(QChar(static_cast<ushort>(unit)));
        // Qt numbers letter keys by their capitals, so 'c' becomes Key_A + 2, which is Key_C.
        // Other units serve as the key code unchanged: '5' is 0x35, the value of Key_5. Capitals
        // are sent without the Shift modifier.
        const int key = unit >= u'a' && unit <= u'z' ? Qt::Key_A + (unit - u'a') : static_cast<int>(unit);
        QApplication::sendEvent(FocusTarget(window), NewKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, character));
        QApplication::sendEvent(FocusTarget(window), NewKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, character));
    }
    Pump();
}

void PressKey(HWND window, int qtKey) {
    // The event carries no text, so this suits keys such as Enter or the arrows; TypeText is for
    // characters.
    QApplication::sendEvent(FocusTarget(window), NewKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier));
    QApplication::sendEvent(FocusTarget(window), NewKeyEvent(QEvent::KeyRelease, qtKey, Qt::NoModifier));
    Pump();
}

bool SavePicture(HWND window, const std::string& path) {
    QWidget* widget = Tesk::GetWidget(window);
    // A window without a widget gives false before anything is drawn.
    return widget != nullptr && widget->grab().save(QString::fromStdString(path), "PNG");
}

} // namespace UiTest
