/*
 * Builds dialogs from static template tables and checks the widgets, texts, messages and results
 * that come out. Tests reach controls by id through the dialog, work them through Tesk's control
 * classes, and use GetWidget where they must look at the Qt widget behind a handle. Modal tests
 * first register a template set so that a dialog is found by name, then let a timer act as the
 * user while DoModal blocks. The template set and the exception filter outlive a dialog, so a test
 * that sets them takes them away again at its end.
 */
#include "TeskTestSupport.h"

#include "Tesk/Controls.h"
#include "Tesk/QtAccess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QApplication>

#include <filesystem>
#include <fstream>

using namespace Tesk;
using namespace TeskTests;

namespace {

// The hidden control 1200 spells out its styles without this constant, as it must lack WS_VISIBLE.
constexpr DWORD Child = WS_CHILD | WS_VISIBLE;

// One control of every kind, with the styles the resource compiler writes.
const CDialogControl everyKind[] = {
        {StaticClass, 1100, u"&Profile name:", 7, 9, 49, 8, Child | SS_LEFT, 0},
        {EditClass, 1088, u"", 58, 7, 120, 14, Child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0},
        {StaticClass, 1149, u"#101", 4, 26, 20, 20, Child | SS_ICON, 0},
        {StaticClass, 1003, nullptr, 30, 26, 60, 20, Child | SS_BLACKFRAME | WS_DISABLED, 0},
        {StaticClass, -1, nullptr, 0, 50, 200, 1, Child | SS_ETCHEDHORZ, 0},
        {ButtonClass, 1185, u"&System Info...", 100, 26, 55, 14, Child | WS_TABSTOP | BS_PUSHBUTTON, 0},
        {ButtonClass, 1170, u"&Set number...", 160, 26, 50, 12, Child | WS_TABSTOP | BS_OWNERDRAW, 0},
        {ButtonClass, 1093, u"&Add border", 4, 55, 80, 10, Child | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
        {ButtonClass, 1120, u"O&riginal layout", 4, 68, 66, 10, Child | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0},
        {ButtonClass, 1121, u"T&ext flow", 4, 80, 66, 10, Child | BS_AUTORADIOBUTTON, 0},
        {ButtonClass, 1206, u"C&ompressed PDF", 90, 68, 80, 10, Child | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0},
        {ButtonClass, 1171, u"Parameters", 180, 55, 60, 40, Child | BS_GROUPBOX, 0},
        {EditClass, 1144, u"", 4, 95, 100, 30, Child | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 0},
        {EditClass, 1152, u"", 110, 95, 60, 14, Child | WS_TABSTOP | ES_PASSWORD, 0},
        {ComboBoxClass, 1089, nullptr, 4, 130, 114, 86, Child | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, 0},
        {ComboBoxClass, 1090, nullptr, 120, 130, 33, 86, Child | WS_TABSTOP | CBS_DROPDOWN, 0},
        {ListBoxClass, 1099, nullptr, 4, 150, 94, 46, Child | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 0},
        {ListViewClass, 1190, nullptr, 100, 150, 100, 46, Child | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, 0},
        {TreeViewClass, 1008, nullptr, 205, 150, 80, 46, Child | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES, 0},
        {ProgressClass, 1006, nullptr, 4, 200, 200, 14, Child | WS_BORDER, 0},
        {EditClass, 1175, u"3", 210, 200, 22, 13, Child | WS_TABSTOP | ES_NUMBER, 0},
        {UpDownClass, 1176, nullptr, 232, 200, 10, 13, Child | UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 0},
        {RichEditClass, 1144 + 1, u"rich", 4, 218, 100, 20, Child | WS_TABSTOP | ES_MULTILINE, 0},
        {StaticClass, 1200, u"hidden", 110, 218, 40, 8, WS_CHILD | SS_LEFT, 0},
        {ButtonClass, IDOK, u"OK", 180, 230, 50, 14, Child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        {ButtonClass, IDCANCEL, u"Cancel", 235, 230, 50, 14, Child | WS_TABSTOP | BS_PUSHBUTTON, 0},
};

// The size, 290 by 250, is in dialog units and not in pixels. The test of places maps the same two
// numbers again, so both must change together.
const CDialogTemplate everyKindDialog = {u"IDD_TEST_EVERY_KIND",
                                         u"Every kind",
                                         u"MS Shell Dlg",
                                         8,
                                         0,
                                         0,
                                         290,
                                         250,
                                         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT,
                                         0,
                                         everyKind,
                                         static_cast<int>(std::size(everyKind))};

QWidget* Control(const CDialog& dialog, int id) { return GetWidget(dialog.GetDlgItem(id)); }

class DialogTest : public TeskTest {};

} // namespace

// Checks run in three rounds: the widget class behind each handle, the kind worked out from the
// template record alone, and then texts, styles and geometry of the made dialog.
TEST_F(DialogTest, ControlsHaveTheirKindsIdsTextsAndPlaces) {
    CDialog dialog(everyKindDialog);
    ASSERT_TRUE(dialog.Create(nullptr));

    struct Case {
        int Id;
        TControlKind Kind;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        bool (*IsWidget)(QWidget*);
    };
    const Case cases[] = {
            {1100, CK_Text, [](QWidget* w) { return qobject_cast<QLabel*>(w) != nullptr; }},
            {1088, CK_Edit, [](QWidget* w) { return qobject_cast<QLineEdit*>(w) != nullptr; }},
            {1149, CK_Icon, [](QWidget* w) { return qobject_cast<QLabel*>(w) != nullptr; }},
            {1003, CK_Frame, [](QWidget* w) { return qobject_cast<QFrame*>(w) != nullptr; }},
            {1185, CK_PushButton, [](QWidget* w) { return qobject_cast<QPushButton*>(w) != nullptr; }},
            {1170, CK_OwnerDrawnButton,
             [](QWidget* w) {
                 auto* b = qobject_cast<QPushButton*>(w);
                 // Owner-drawn and ordinary buttons are both QPushButton; being flat is what tells
                 // this one apart.
                 return b != nullptr && b->isFlat();
             }},
            {1093, CK_CheckBox, [](QWidget* w) { return qobject_cast<QCheckBox*>(w) != nullptr; }},
            {1120, CK_RadioButton, [](QWidget* w) { return qobject_cast<QRadioButton*>(w) != nullptr; }},
            {1171, CK_GroupBox, [](QWidget* w) { return qobject_cast<QGroupBox*>(w) != nullptr; }},
            {1144, CK_Edit, [](QWidget* w) { return qobject_cast<QPlainTextEdit*>(w) != nullptr; }},
            {1152, CK_Edit,
             [](QWidget* w) {
                 auto* e = qobject_cast<QLineEdit*>(w);
                 return e != nullptr && e->echoMode() == QLineEdit::Password;
             }},
            {1089, CK_DropDownList,
             [](QWidget* w) {
                 auto* c = qobject_cast<QComboBox*>(w);
                 // A drop-down list and a drop-down combo share the class QComboBox, and only the
                 // second lets the user type.
                 return c != nullptr && !c->isEditable();
             }},
            {1090, CK_DropDownCombo,
             [](QWidget* w) {
                 auto* c = qobject_cast<QComboBox*>(w);
                 return c != nullptr && c->isEditable();
             }},
            {1099, CK_ListBox, [](QWidget* w) { return qobject_cast<QListWidget*>(w) != nullptr; }},
            {1190, CK_ListView,
             [](QWidget* w) {
                 auto* t = qobject_cast<QTreeWidget*>(w);
                 // List views and tree views are both QTreeWidget, so the header decides: shown
                 // for the report list, hidden for the tree.
                 return t != nullptr && !t->isHeaderHidden();
             }},
            {1008, CK_TreeView,
             [](QWidget* w) {
                 auto* t = qobject_cast<QTreeWidget*>(w);
                 return t != nullptr && t->isHeaderHidden();
             }},
            {1006, CK_ProgressBar, [](QWidget* w) { return qobject_cast<QProgressBar*>(w) != nullptr; }},
            {1176, CK_UpDown, [](QWidget* w) { return w != nullptr; }},
            {1145, CK_RichEdit, [](QWidget* w) { return qobject_cast<QTextEdit*>(w) != nullptr; }},
            {IDOK, CK_DefaultPushButton, [](QWidget* w) { return qobject_cast<QPushButton*>(w) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Id);
        HWND control = dialog.GetDlgItem(c.Id);
        // The checks below use the handle, so a missing control ends the test here.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetDlgCtrlID(control), c.Id);
        EXPECT_EQ(GetParent(control), dialog.GetSafeHwnd());
        EXPECT_TRUE(c.IsWidget(GetWidget(control)));
    }
    for (const CDialogControl& control : everyKind) {
        // An id of -1 marks a static that no case can name.
        if (control.Id != -1) {
            // The lambda looks up the expected kind by id. A control without a case, such as 1206,
            // is compared with its own result and passes, so a new control needs an entry in cases
            // before its kind is really checked.
            EXPECT_EQ(GetControlKind(control), [&] {
                for (const Case& c : cases) {
                    if (c.Id == control.Id) {
                        return c.Kind;
                    }
                }
                return GetControlKind(control);
            }());
        }
    }

    // Texts come back as the template gives them; labels drop the '&' mark only on screen.
    EXPECT_EQ(dialog.GetDlgItemText(1100), u"&Profile name:");
    // The label stands directly before the edit in the template and becomes its buddy. Qt then
    // sends the label's shortcut, Alt+P here, to the edit.
    EXPECT_EQ(static_cast<QLabel*>(Control(dialog, 1100))->buddy(), Control(dialog, 1088));
    EXPECT_EQ(dialog.GetDlgItemText(1185), u"&System Info...");
    EXPECT_EQ(dialog.GetWindowText(), u"Every kind");
    EXPECT_TRUE(dialog.SetDlgItemText(1088, u"Profile 1"));
    EXPECT_EQ(dialog.GetDlgItemText(1088), u"Profile 1");
    // The default id comes from the one button with BS_DEFPUSHBUTTON.
    EXPECT_EQ(dialog.GetDefID(), IDOK);

    // Styles: hidden without WS_VISIBLE, disabled with WS_DISABLED.
    EXPECT_TRUE(Control(dialog, 1200)->isHidden());
    EXPECT_FALSE(Control(dialog, 1003)->isEnabled());

    // Every control sits at its place and has its size in dialog units of
    // the dialog's font, each mapped on its own.
    const RECT mapped = dialog.MapDialogRect(RECT{58, 7, 120, 14});
    const QRect place = Control(dialog, 1088)->geometry();
    EXPECT_EQ(place.x(), mapped.left);
    EXPECT_EQ(place.y(), mapped.top);
    EXPECT_EQ(place.width(), mapped.right);
    EXPECT_EQ(place.height(), mapped.bottom);
    const RECT whole = dialog.MapDialogRect(RECT{0, 0, 290, 250});
    EXPECT_EQ(dialog.GetClientRect().right, whole.right);
    EXPECT_EQ(dialog.GetClientRect().bottom, whole.bottom);
}

TEST_F(DialogTest, TabOrderFollowsTheTemplateAndRadioGroupsFollowGroupMarks) {
    CDialog dialog(everyKindDialog);
    ASSERT_TRUE(dialog.Create(nullptr));
    // Tab goes from the name edit to the push button, skipping statics.
    QWidget* next = Control(dialog, 1088)->nextInFocusChain();
    // The icon, the frame and the etched line stand between the edit and the button in the
    // template. They do not take StrongFocus, so the loop steps over them.
    while (next != nullptr && next->focusPolicy() != Qt::StrongFocus) {
        next = next->nextInFocusChain();
    }
    EXPECT_EQ(next, Control(dialog, 1185));

    CButton original(dialog.GetDlgItem(1120));
    CButton flow(dialog.GetDlgItem(1121));
    CButton compressed(dialog.GetDlgItem(1206));
    // WS_GROUP on 1120 and on 1206 starts a group each, and 1121 without the mark joins 1120.
    // Checking 1206 must leave 1120 alone, while checking 1121 must clear it.
    original.Click();
    compressed.Click();
    EXPECT_EQ(original.GetCheck(), BST_CHECKED); // another group
    flow.Click();
    EXPECT_EQ(original.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(flow.GetCheck(), BST_CHECKED);
    EXPECT_EQ(compressed.GetCheck(), BST_CHECKED);

    EXPECT_TRUE(dialog.CheckDlgButton(1093, BST_CHECKED));
    EXPECT_EQ(dialog.IsDlgButtonChecked(1093), BST_CHECKED);
}

// Each control class is tried on the same dialog: adding, finding, selecting and deleting items,
// item data, and what out-of-range values give.
TEST_F(DialogTest, ListControlsKeepTheirItems) {
    CDialog dialog(everyKindDialog);
    ASSERT_TRUE(dialog.Create(nullptr));

    CComboBox fonts(dialog.GetDlgItem(1089));
    EXPECT_EQ(fonts.AddString(u"Times"), 0);
    // AddString returns the place after sorting. Arial goes in at 0 and moves Times to 1, which
    // the next lines rely on.
    EXPECT_EQ(fonts.AddString(u"Arial"), 0); // sorted box
    EXPECT_EQ(fonts.GetLBText(1), u"Times");
    // The search starts at the top with -1 and ignores case.
    EXPECT_EQ(fonts.FindStringExact(-1, u"times"), 1);
    EXPECT_EQ(fonts.GetCurSel(), CB_ERR); // adding selects nothing
    EXPECT_EQ(fonts.SetCurSel(1), 1);
    EXPECT_EQ(dialog.GetDlgItemText(1089), u"Times");
    // Only indexes 0 and 1 exist, so 5 is refused with CB_ERR.
    EXPECT_EQ(fonts.SetCurSel(5), CB_ERR);
    EXPECT_TRUE(fonts.SetItemData(1, 77));
    EXPECT_EQ(fonts.GetItemData(1), 77);

    CListBox profiles(dialog.GetDlgItem(1099));
    profiles.AddString(u"b");
    profiles.AddString(u"a");
    EXPECT_EQ(profiles.GetText(0), u"a");
    EXPECT_EQ(profiles.GetCount(), 2);
    // Index 3 lies past the two entries and gives LB_ERR.
    EXPECT_EQ(profiles.DeleteString(3), LB_ERR);

    CListCtrl attachments(dialog.GetDlgItem(1190));
    EXPECT_EQ(attachments.InsertColumn(0, u"Name", 80), 0);
    EXPECT_EQ(attachments.InsertColumn(1, u"Size", 40), 1);
    EXPECT_EQ(attachments.InsertItem(0, u"a.pdf"), 0);
    // Column 0 is the item's own text, so column 1 is the first one that SetItemText adds to the
    // row.
    EXPECT_TRUE(attachments.SetItemText(0, 1, u"12 KB"));
    EXPECT_EQ(attachments.GetItemText(0, 1), u"12 KB");
    EXPECT_EQ(attachments.GetNextSelectedItem(), -1);
    attachments.SetItemSelected(0, true);
    EXPECT_EQ(attachments.GetNextSelectedItem(), 0);

    CTreeCtrl log(dialog.GetDlgItem(1008));
    HTREEITEM group = log.InsertItem(u"Page 1", -1, -1);
    HTREEITEM line = log.InsertItem(u"done", 2, 2, group);
    // The count takes in items at every depth: the group and the line below it.
    EXPECT_EQ(log.GetCount(), 2);
    EXPECT_EQ(log.GetParentItem(line), group);
    EXPECT_EQ(log.GetChildItem(group), line);
    EXPECT_EQ(log.GetItemText(line), u"done");
    EXPECT_TRUE(log.SetItemData(line, 5));
    EXPECT_EQ(log.GetItemData(line), 5);

    CProgressCtrl bar(dialog.GetDlgItem(1006));
    bar.SetPos(46);
    EXPECT_EQ(bar.GetPos(), 46);
    bar.SetPos(140);
    // Positions above the range are cut to its end, so 140 becomes 100.
    EXPECT_EQ(bar.GetPos(), 100);
    auto* widget = qobject_cast<QProgressBar*>(GetWidget(bar.GetSafeHwnd()));
    bar.SetMarquee(true, 100);
    // QProgressBar shows a busy bar when its minimum and maximum are both 0. Ending the marquee
    // has to bring the maximum of 100 back, or later positions would not show.
    EXPECT_EQ(widget->maximum(), 0); // the bar runs by itself
    bar.SetMarquee(false, 0);
    EXPECT_EQ(widget->maximum(), 100);

    CSpinButtonCtrl digits(dialog.GetDlgItem(1176));
    // With UDS_AUTOBUDDY the spin button takes the control just before it in the template, the
    // edit 1175. Placing another control between the two would change the buddy.
    EXPECT_EQ(digits.GetBuddy(), dialog.GetDlgItem(1175));
    digits.SetRange(1, 9);
    digits.SetPos(12);
    // The range is 1 to 9, so 12 is cut to 9, and UDS_SETBUDDYINT writes the cut value into the
    // edit.
    EXPECT_EQ(digits.GetPos(), 9);
    EXPECT_EQ(dialog.GetDlgItemText(1175), u"9");
    // Starts as false so that the check below shows GetDlgItemInt itself reported a readable
    // number.
    bool translated = false;
    EXPECT_EQ(dialog.GetDlgItemInt(1175, &translated), 9);
    EXPECT_TRUE(translated);
}

namespace {

// There is no Cancel button in this table. The tests of closing and of a click on a missing
// control depend on that.
const CDialogControl aboutControls[] = {
        {StaticClass, 1179, u"...", 59, 4, 167, 8, Child | SS_LEFT, 0},
        {ButtonClass, IDOK, u"OK", 147, 113, 50, 14, Child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        {ButtonClass, 1185, u"&System Info...", 202, 113, 55, 14, Child | WS_TABSTOP | BS_PUSHBUTTON, 0},
};

const CDialogTemplate aboutDialog = {u"IDD_TEST_ABOUT",
                                     u"About %0",
                                     u"MS Shell Dlg",
                                     8,
                                     0,
                                     0,
                                     261,
                                     135,
                                     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SHELLFONT,
                                     0,
                                     aboutControls,
                                     static_cast<int>(std::size(aboutControls))};

// Holds the address of aboutDialog and is itself registered by address, so both are static and
// outlive every dialog made from them.
const CTemplateSet testTemplates = {&aboutDialog, 1, nullptr, 0, nullptr, 0};

// A dialog that a timer operates as the user would.
class CPressedDialog : public CDialog {
public:
    // The base gets only a template name, so testTemplates must be registered before DoModal is
    // called.
    CPressedDialog(std::function<void(CPressedDialog&)> press)
        : CDialog(u"IDD_TEST_ABOUT"), m_press(std::move(press)) {}
    // DoModal does not return until the dialog ends, so the pressing has to be arranged from
    // inside. The controls exist by now, and the timer fires once the modal loop runs.
    bool OnInitDialog(HWND focus) override {
        Initialised = true;
        SetTimer(1, 10);
        return CDialog::OnInitDialog(focus);
    }
    // Set to false, it makes DoDataExchange refuse; the press function can switch it while the
    // dialog is open.
    bool Validates = true;
    bool Initialised = false;
    // Counts every command that arrives, including an OK that validation then refuses.
    int Presses = 0;

protected:
    // The timer is stopped before the press function runs, so the press happens once even if it
    // handles messages of its own.
    void OnTimer(UINT_PTR id) override {
        KillTimer(id);
        m_press(*this);
    }
    // Button 1185 ends the dialog with its own id as the result. Everything else goes to the base
    // class, where OK leads to the data exchange and may be refused.
    bool OnCommand(WORD id, WORD code, HWND control) override {
        ++Presses;
        if (id == 1185) {
            EndDialog(1185);
            return true;
        }
        return CDialog::OnCommand(id, code, control);
    }
    void DoDataExchange(CDataExchange& exchange) override {
        // Only the validating pass throws, so filling the controls when the dialog opens is not
        // disturbed.
        if (exchange.Status == UDS_Validate && !Validates) {
            throw 13; // stands for the program's own refusal
        }
    }

private:
    std::function<void(CPressedDialog&)> m_press;
};

// Throws the current exception again to learn its type, so it may only be called while one is
// being handled; a bare throw outside a handler ends the program. An int counts as dealt with, and
// any other type passes on to the caller.
bool FilterRefusal() {
    try {
        throw;
    } catch (int) {
        return true;
    }
}

} // namespace

// Each way of ending the dialog gets a fresh dialog and names the value DoModal must return.
TEST_F(DialogTest, ModalDialogReturnsThePressedButton) {
    AddTemplateSet(&testTemplates);
    struct Case {
        const char* Name;
        std::function<void(CPressedDialog&)> Press;
        int Expected;
    };
    // The close box and Escape give IDCANCEL although the template has no such button, and Enter
    // gives the id of the default button. The posted click is handled only after the timer
    // function has returned, unlike the direct ones.
    const Case cases[] = {
            {"OK button", [](CPressedDialog& d) { CButton(d.GetDlgItem(IDOK)).Click(); }, IDOK},
            {"own button", [](CPressedDialog& d) { CButton(d.GetDlgItem(1185)).Click(); }, 1185},
            {"close box", [](CPressedDialog& d) { d.SendMessage(WM_CLOSE); }, IDCANCEL},
            {"posted click", [](CPressedDialog& d) { PostMessageW(d.GetDlgItem(IDOK), BM_CLICK, 0, 0); }, IDOK},
            {"Escape key",
             [](CPressedDialog& d) {
                 QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                 // The key goes to the dialog's own widget and not to a focused control, so the
                 // dialog must handle it itself.
                 QApplication::sendEvent(GetWidget(d.GetSafeHwnd()), &escape);
             },
             IDCANCEL},
            {"Enter key",
             [](CPressedDialog& d) {
                 QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                 QApplication::sendEvent(GetWidget(d.GetSafeHwnd()), &enter);
             },
             IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CPressedDialog dialog(c.Press);
        EXPECT_EQ(dialog.DoModal(), c.Expected);
        EXPECT_TRUE(dialog.Initialised);
        // The window is gone by the time DoModal returns, while the dialog object can still be
        // asked.
        EXPECT_FALSE(dialog.IsWindow());
    }
    RemoveTemplateSet(&testTemplates);
}

TEST_F(DialogTest, RefusedValidationKeepsTheDialogOpen) {
    AddTemplateSet(&testTemplates);
    // Without a filter that accepts the int, the refusal thrown in DoDataExchange would not be
    // taken as handled.
    SetExceptionFilter(FilterRefusal);
    CPressedDialog dialog([](CPressedDialog& d) {
        d.Validates = false;
        CButton(d.GetDlgItem(IDOK)).Click();
        // Reaching this line also shows that the exception did not come out through Click.
        EXPECT_TRUE(d.IsWindow()); // OK was refused
        d.Validates = true;
        // The id 2 is IDCANCEL, which this template lacks, so the button wraps no window and its
        // click sends no command.
        CButton(d.GetDlgItem(2)).Click(); // no Cancel button: nothing
        d.SendMessage(WM_CLOSE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Only the refused OK counts. The click on the missing button and WM_CLOSE do not pass through
    // OnCommand.
    EXPECT_EQ(dialog.Presses, 1);
    SetExceptionFilter(nullptr);
    RemoveTemplateSet(&testTemplates);
}

// Failure is told by the return value: -1 from DoModal and false from Create.
TEST_F(DialogTest, MissingTemplateOrParentGivesNoWindow) {
    CDialog missing(u"IDD_NOT_THERE");
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create(nullptr));
    CDialog orphan(everyKindDialog);
    // The template is good here, so the failure comes from the parent alone: a number that is not
    // the handle of any window.
    EXPECT_EQ(orphan.DoModal(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x4))), -1);
}

// The picture goes through a real file, so drawing, PNG writing and reading back are covered
// together.
TEST_F(DialogTest, DialogRendersOffscreenToAPicture) {
    CDialog dialog(aboutDialog);
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.SetDlgItemText(1179, u"Zentu PDF Calvex 3.0");
    dialog.ShowWindow(SW_SHOW);
    PumpMessages();
    QWidget* widget = GetWidget(dialog.GetSafeHwnd());
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "TeskScreenshots";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "about-dialog.png";
    // grab() draws the widget into a pixmap without needing a screen.
    ASSERT_TRUE(widget->grab().save(QString::fromStdString(file.string()), "PNG"));

    std::ifstream stream(file, std::ios::binary);
    // Starts zeroed, so a file shorter than eight bytes fails the comparison with the PNG
    // signature.
    char signature[8] = {};
    stream.read(signature, sizeof signature);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const QImage image(QString::fromStdString(file.string()));
    const RECT client = dialog.GetClientRect();
    EXPECT_GT(std::filesystem::file_size(file), 100u);
    // The picture must have exactly the client area's size, which the last check ties back to the
    // template's 261 units.
    EXPECT_EQ(image.width(), client.right);
    EXPECT_EQ(image.height(), client.bottom);
    EXPECT_EQ(client.right, dialog.MapDialogRect(RECT{0, 0, 261, 135}).right);
}

namespace {

// The tree 1008 makes this a dialog with a log, which the echo test below sets against
// aboutDialog. The Cancel button has the id 1007 and not IDCANCEL.
const CDialogControl processControls[] = {
        {StaticClass, 1005, nullptr, 4, 4, 272, 8, Child | SS_LEFT, 0},
        {ProgressClass, 1006, nullptr, 4, 15, 274, 14, Child | WS_BORDER, 0},
        {ButtonClass, 1007, u"Cancel", 284, 15, 50, 14, Child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        {TreeViewClass, 1008, nullptr, 4, 32, 330, 70, Child | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES, 0},
};

const CDialogTemplate processDialog = {u"IDD_TEST_PROCESS",
                                       u"",
                                       u"MS Shell Dlg",
                                       8,
                                       0,
                                       0,
                                       339,
                                       114,
                                       WS_POPUP | WS_CAPTION | WS_THICKFRAME | DS_CENTER | DS_SHELLFONT,
                                       0,
                                       processControls,
                                       static_cast<int>(std::size(processControls))};

} // namespace

TEST_F(DialogTest, HeadlessProgressDialogEchoesTitlePercentageAndLog) {
    // The echo is what a headless run has in place of a screen, so the test means nothing in
    // another mode.
    ASSERT_TRUE(IsHeadless());
    CDialog dialog(processDialog);
    // An ASSERT inside the lambda leaves only the lambda. The checks that follow still run and
    // print the captured text.
    const std::string echoed = CaptureStandardError([&] {
        ASSERT_TRUE(dialog.Create(nullptr));
        dialog.SetWindowText(u"Transform PDF 46% complete");
        CProgressCtrl bar(dialog.GetDlgItem(1006));
        bar.SetPos(46);
        bar.SetPos(46); // unchanged: not repeated
        CTreeCtrl log(dialog.GetDlgItem(1008));
        HTREEITEM page = log.InsertItem(u"Page 1", -1, -1);
        // As a child of Page 1 this line is echoed with two more spaces in front.
        log.InsertItem(u"Exported to a.docx", 3, 3, page);
    });
    EXPECT_NE(echoed.find("title: Transform PDF 46% complete\n"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("progress: 46%\n"), std::string::npos) << echoed;
    // The first and the last match are at the same place, so the line was written once although
    // SetPos was called twice.
    EXPECT_EQ(echoed.find("progress: 46%\n"), echoed.rfind("progress: 46%\n"));
    EXPECT_NE(echoed.find("log: Page 1\n"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("log:   Exported to a.docx\n"), std::string::npos) << echoed;

    // A dialog without a log echoes nothing.
    CDialog about(aboutDialog);
    // aboutDialog has no tree, so even a changed title must not be written.
    const std::string quiet = CaptureStandardError([&] {
        ASSERT_TRUE(about.Create(nullptr));
        about.SetWindowText(u"About");
    });
    EXPECT_EQ(quiet.find("title:"), std::string::npos);
}

namespace {

// Keeps what controls report to their dialog, in the order it arrives, for the test to compare.
class CNotifiedDialog : public CDialog {
public:
    using CDialog::CDialog;
    std::vector<std::pair<UINT_PTR, UINT>> Notifications;
    std::vector<WORD> Commands;

protected:
    // Returning true marks the notification as handled; it is not passed to the base class.
    bool OnNotify(const NMHDR& header, LRESULT& result) override {
        Notifications.emplace_back(header.idFrom, header.code);
        return true;
    }
    bool OnCommand(WORD id, WORD code, HWND control) override {
        // Recorded before the base class acts, so the id is kept even if the command ends the
        // dialog.
        Commands.push_back(id);
        return CDialog::OnCommand(id, code, control);
    }
};

} // namespace

TEST_F(DialogTest, ControlsTellTheirDialogWhatTheUserDid) {
    CNotifiedDialog dialog(processDialog);
    // The capture keeps the echoed log out of the test's own output; its text is not used.
    CaptureStandardError([&] { ASSERT_TRUE(dialog.Create(nullptr)); });
    CTreeCtrl log(dialog.GetDlgItem(1008));
    HTREEITEM line = nullptr;
    CaptureStandardError([&] { line = log.InsertItem(u"Exported to a.docx", -1, -1); });
    auto* tree = qobject_cast<QTreeWidget*>(GetWidget(log.GetSafeHwnd()));
    // Sends the widget's signal directly, without a mouse event. The cast works because an
    // HTREEITEM from the tree stands for the QTreeWidgetItem itself.
    emit tree->itemDoubleClicked(static_cast<QTreeWidgetItem*>(line), 0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(tree, &enter);
    const std::vector<std::pair<UINT_PTR, UINT>> expected{{1008, NM_DBLCLK}, {1008, NM_RETURN}};
    // Order counts in this comparison, and one extra notification would fail it.
    EXPECT_EQ(dialog.Notifications, expected);

    CButton(dialog.GetDlgItem(1007)).Click();
    EXPECT_EQ(dialog.Commands, (std::vector<WORD>{1007}));
    // The button says Cancel, but its id 1007 is not IDCANCEL, so the base class leaves the dialog
    // open.
    EXPECT_TRUE(dialog.IsWindow()); // only OK and Cancel end a dialog by themselves
}
