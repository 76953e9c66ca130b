/*
 * Turns Win32 dialog templates into Qt widgets that still talk to the program in window messages.
 * A control's class name and style give its kind, the kind picks the widget, and registering the
 * widget yields the HWND and the record that later lookups use. Qt signals and filtered events are
 * then sent on as WM_COMMAND, WM_NOTIFY, reflected or plain messages to the control or its parent.
 * In a dialog, label buddies, texts and the tab order wait until its controls are all registered,
 * because they depend on neighbours in template order. The last part copies a progress dialog's
 * title, percentage and log rows to standard error.
 */
#include "Controls/DialogBuilder.h"

#include "Tesk/App.h"

#include "Controls/GroupBoxStyle.h"
#include "InterfaceLanguage.h"
#include "Controls/ItemToolTips.h"
#include "Drawing/OwnerDrawWidgets.h"
#include "Controls/TreeColumnWidth.h"
#include "Controls/UpDownWidget.h"
#include "WindowRegistry.h"
#include "WindowWidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextEdit>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace Tesk {

namespace {

// Window class names ignore case, so "BUTTON" matches "Button". Only A to Z are folded, without
// regard to the locale. A null name matches nothing, while expected must not be null.
bool SameClass(const WCHAR* name, const WCHAR* expected) {
    if (name == nullptr) {
        return false;
    }
    for (; *name != 0 && *expected != 0; ++name, ++expected) {
        char16_t a = *name >= u'A' && *name <= u'Z' ? static_cast<char16_t>(*name + 32) : *name;
        char16_t b = *expected >= u'A' && *expected <= u'Z' ? static_cast<char16_t>(*expected + 32) : *expected;
        if (a != b) {
            return false;
        }
    }
    // The loop stops at the end of the shorter name, so both must have ended here. Otherwise
    // "List" would match "ListBox".
    return *name == 0 && *expected == 0;
}

} // namespace

// The class name decides first, and for buttons, statics and combo boxes the type bits of the
// style refine it. A null or unfamiliar class name falls through to CK_Unknown, for which
// MakeControl still makes an empty widget.
TControlKind GetControlKind(const CDialogControl& control) {
    const DWORD style = control.Style;
    if (SameClass(control.ClassName, ButtonClass)) {
        // The button type is a number, not a set of flags, so it is masked and compared whole.
        // BS_AUTOCHECKBOX is 3, for example, and a test of single bits would also find
        // BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2) in it.
        switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
            return CK_PushButton;
        case BS_DEFPUSHBUTTON:
            return CK_DefaultPushButton;
        case BS_OWNERDRAW:
            return CK_OwnerDrawnButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return CK_CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return CK_RadioButton;
        case BS_GROUPBOX:
            return CK_GroupBox;
        default:
            return CK_PushButton;
        }
    }
    if (SameClass(control.ClassName, StaticClass)) {
        // Static types are numbers in the low bits too. Types not listed, such as SS_LEFT,
        // SS_CENTER and SS_RIGHT, are text, and MakeStatic reads their alignment from the style
        // again.
        switch (style & SS_TYPEMASK) {
        case SS_ICON:
        case SS_BITMAP:
            return CK_Icon;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT:
            return CK_Frame;
        case SS_ETCHEDHORZ:
        case SS_ETCHEDVERT:
        case SS_ETCHEDFRAME:
            return CK_EtchedLine;
        default:
            return CK_Text;
        }
    }
    if (SameClass(control.ClassName, EditClass)) {
        return CK_Edit;
    }
    if (SameClass(control.ClassName, ComboBoxClass)) {
        // CBS_DROPDOWNLIST (3) holds the bits of both CBS_SIMPLE (1) and CBS_DROPDOWN (2), hence
        // the comparison of the whole value. Combo types other than the drop-down list get the
        // editable kind.
        return (style & CBS_TYPEMASK) == CBS_DROPDOWNLIST ? CK_DropDownList : CK_DropDownCombo;
    }
    if (SameClass(control.ClassName, ListBoxClass)) {
        return CK_ListBox;
    }
    if (SameClass(control.ClassName, ListViewClass)) {
        return CK_ListView;
    }
    if (SameClass(control.ClassName, TreeViewClass)) {
        return CK_TreeView;
    }
    if (SameClass(control.ClassName, ProgressClass)) {
        return CK_ProgressBar;
    }
    if (SameClass(control.ClassName, UpDownClass)) {
        return CK_UpDown;
    }
    if (SameClass(control.ClassName, RichEditClass) || SameClass(control.ClassName, u"RICHEDIT50W") ||
        SameClass(control.ClassName, u"RichEdit")) {
        return CK_RichEdit;
    }
    if (SameClass(control.ClassName, ScrollBarClass)) {
        return CK_ScrollBar;
    }
    return CK_Unknown;
}

namespace Detail {

namespace {

// The handle, parent and id are looked up at each call, so a signal may be connected before the
// control is registered. The id goes in the low word and the code in the high word: id 5 with
// EN_CHANGE (0x0300) gives 0x03000005. The send is synchronous, so the parent's handler has
// finished when this returns.
void SendCommand(QWidget* control, WORD code) {
    HWND handle = HandleOf(control);
    HWND parent = ::GetParent(handle);
    const int id = ::GetDlgCtrlID(handle);
    CallGuarded([=] {
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code), reinterpret_cast<LPARAM>(handle));
    });
}

void SendNotify(QWidget* control, UINT code) {
    HWND handle = HandleOf(control);
    HWND parent = ::GetParent(handle);
    // The header lives on this stack frame, which is enough because SendMessageW returns only
    // after the handler has run. A handler must not keep the pointer. The id passes through
    // unsigned so that a negative one is not sign-extended into the wider idFrom.
    NMHDR header{handle, static_cast<UINT_PTR>(static_cast<unsigned>(::GetDlgCtrlID(handle))), code};
    CallGuarded([&] { ::SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)); });
}

// A notification of a control to the control's own window object
// (reflected), for controls that handle their own notifications.
void SendReflected(QWidget* control, WORD code) {
    // Unlike SendCommand, this goes to the control's own handle, and only if its record has a
    // window object. Without one there is nobody to handle the reflection and nothing is sent.
    HWND handle = HandleOf(control);
    CWindowRecord* record = FindWindowRecord(handle);
    if (record == nullptr || record->Object == nullptr) {
        return;
    }
    const int id = ::GetDlgCtrlID(handle);
    CallGuarded([=] {
        ::SendMessageW(handle, OCM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code), reinterpret_cast<LPARAM>(handle));
    });
}

// A combo box that tells when its list drops down and closes up.
class CComboWidget : public QComboBox {
public:
    using QComboBox::QComboBox;
    bool IsDropped() const { return m_dropped; }
    // The selection field of a drop-down list is drawn by the owner too.
    void SetOwnerDrawn(bool ownerDrawn) { m_ownerDrawn = ownerDrawn; }
    void showPopup() override {
        // Sent before the list opens, so that a handler can still change the items that are about
        // to be shown.
        SendReflected(this, CBN_DROPDOWN);
        m_dropped = true;
        setProperty(DroppedProperty, true);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        setProperty(DroppedProperty, false);
        // Qt may call hidePopup when no list is open. The flag pairs each CBN_CLOSEUP with an
        // earlier CBN_DROPDOWN.
        if (m_dropped) {
            m_dropped = false;
            // After the choice that closed the list has been reported.
            QPointer<QComboBox> self(this);
            // A zero delay runs the call on a later pass of the event loop, when the signals of
            // the choice have been delivered. The combo may be destroyed in between, hence the
            // context object and the guarded pointer.
            QTimer::singleShot(0, this, [self] {
                if (self != nullptr) {
                    SendReflected(self, CBN_CLOSEUP);
                }
            });
        }
    }

protected:
    // For an owner-drawn list the style paints only the frame and arrow, from an option stripped
    // of text and icon, and the owner then draws the field. If DrawOwnerDrawnComboField reports
    // false, the saved text goes back into the option and the style draws the label. Editable
    // combos keep Qt's painting, since their field is a line edit.
    void paintEvent(QPaintEvent* event) override {
        if (!m_ownerDrawn || isEditable()) {
            QComboBox::paintEvent(event);
            return;
        }
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QString text = option.currentText;
        option.currentText.clear();
        option.currentIcon = QIcon();
        QStylePainter painter(this);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        if (!DrawOwnerDrawnComboField(this, painter, field)) {
            option.currentText = text;
            painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        }
    }

private:
    bool m_dropped = false;
    bool m_ownerDrawn = false;
};

// Enter in a list or tree view is NM_RETURN to the parent.
class CReturnKeyFilter : public QObject {
public:
    using QObject::QObject;
    // Both the main Enter key and the one on the keypad count. The notification is sent in the
    // name of the filter's parent, so the filter must be created with the view it watches as its
    // parent. Returning true consumes the key, and the view does not act on it as well.
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                SendNotify(static_cast<QWidget*>(parent()), NM_RETURN);
                return true;
            }
        }
        return false;
    }
};

// The kind picks the widget and the style its look. The text is not set here: the callers write it
// through WriteWindowText once the control is registered.
QWidget* MakeStatic(QWidget* parent, const CDialogControl& control, TControlKind kind) {
    const DWORD style = control.Style;
    if (kind == CK_Icon) {
        auto* label = new QLabel(parent);
        label->setAlignment((style & SS_CENTERIMAGE) != 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        WatchCursor(label);
        return label;
    }
    if (kind == CK_Frame || kind == CK_EtchedLine) {
        auto* frame = new QFrame(parent);
        // The kind does not tell one edge or frame from another, so the type bits are read again.
        // The black, gray and white frames and rectangles share the plain box of the default case.
        switch (style & SS_TYPEMASK) {
        case SS_ETCHEDHORZ:
            frame->setFrameStyle(QFrame::HLine | QFrame::Sunken);
            break;
        case SS_ETCHEDVERT:
            frame->setFrameStyle(QFrame::VLine | QFrame::Sunken);
            break;
        case SS_ETCHEDFRAME:
            frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
            break;
        default:
            frame->setFrameStyle(QFrame::Box | QFrame::Plain);
            break;
        }
        return frame;
    }
    auto* label = new QLabel(parent);
    Qt::Alignment alignment = Qt::AlignTop;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        alignment |= Qt::AlignHCenter;
        break;
    case SS_RIGHT:
        alignment |= Qt::AlignRight;
        break;
    default:
        alignment |= Qt::AlignLeft;
        break;
    }
    label->setAlignment(alignment);
    if ((style & SS_NOTIFY) != 0) {
        WatchCursor(label);
    }
    // SS_LEFTNOWORDWRAP is a type value and needs the mask, while SS_ENDELLIPSIS is a separate bit
    // above it. SS_WORDELLIPSIS (0xC000) contains that bit (0x4000), so it turns wrapping off too.
    label->setWordWrap((style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP && (style & SS_ENDELLIPSIS) == 0);
    if ((style & (SS_SUNKEN | WS_BORDER)) != 0) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    return label;
}

// A group box is not a QAbstractButton, so its case returns early and it never reports clicks. The
// other kinds leave the switch and share the connection at the end.
QWidget* MakeButton(QWidget* parent, const CDialogControl& control, TControlKind kind) {
    QAbstractButton* button = nullptr;
    switch (kind) {
    case CK_GroupBox: {
        auto* box = new QGroupBox(parent);
        box->setStyle(GroupBoxStyle());
        return box;
    }
    case CK_CheckBox:
        button = new QCheckBox(parent);
        static_cast<QCheckBox*>(button)->setTristate((control.Style & BS_TYPEMASK) == BS_3STATE ||
                                                     (control.Style & BS_TYPEMASK) == BS_AUTO3STATE);
        break;
    case CK_RadioButton:
        button = new QRadioButton(parent);
        // Groups are made from the WS_GROUP marks, not from the common parent.
        button->setAutoExclusive(false);
        break;
    default: {
        // Owner-drawn buttons (links, pictures) are drawn by the program.
        auto* push = kind == CK_OwnerDrawnButton ? MakeOwnerDrawnButton(parent) : new QPushButton(parent);
        // In a QDialog, Qt would let an auto-default button become the default one when it gets
        // the focus. With that off, only the template's BS_DEFPUSHBUTTON is marked as default.
        push->setAutoDefault(false);
        push->setDefault(kind == CK_DefaultPushButton);
        button = push;
        break;
    }
    }
    // Qt emits clicked for the user's clicks and for click(), but not for setChecked. A program
    // that sets a check mark itself therefore causes no BN_CLICKED.
    QObject::connect(button, &QAbstractButton::clicked, [button] { SendCommand(button, BN_CLICKED); });
    return button;
}

// A rich edit gets the multi-line editor whether or not ES_MULTILINE is set. The three editors
// report EN_CHANGE from textChanged, which Qt also emits when code changes the text, so a handler
// that writes to its own control must expect to be called again.
QWidget* MakeEdit(QWidget* parent, const CDialogControl& control, TControlKind kind) {
    const DWORD style = control.Style;
    if (kind == CK_RichEdit || (style & ES_MULTILINE) != 0) {
        QWidget* editor = nullptr;
        if (kind == CK_RichEdit) {
            auto* rich = new QTextEdit(parent);
            rich->setReadOnly((style & ES_READONLY) != 0);
            QObject::connect(rich, &QTextEdit::textChanged, [rich] { SendCommand(rich, EN_CHANGE); });
            editor = rich;
        } else {
            auto* plain = new QPlainTextEdit(parent);
            plain->setReadOnly((style & ES_READONLY) != 0);
            // Tab moves on to the next control here. The rich editor above is left at Qt's
            // default, where Tab belongs to the text.
            plain->setTabChangesFocus(true);
            QObject::connect(plain, &QPlainTextEdit::textChanged, [plain] { SendCommand(plain, EN_CHANGE); });
            editor = plain;
        }
        return editor;
    }
    auto* line = new QLineEdit(parent);
    if ((style & ES_PASSWORD) != 0) {
        line->setEchoMode(QLineEdit::Password);
    }
    line->setReadOnly((style & ES_READONLY) != 0);
    // ES_CENTER (1) and ES_RIGHT (2) are tested together. With neither bit, or with both, no case
    // matches and the line keeps Qt's default alignment.
    switch (style & (ES_CENTER | ES_RIGHT)) {
    case ES_CENTER:
        line->setAlignment(Qt::AlignHCenter);
        break;
    case ES_RIGHT:
        line->setAlignment(Qt::AlignRight);
        break;
    default:
        break;
    }
    line->setFrame((style & WS_BORDER) != 0 || (control.ExStyle & WS_EX_CLIENTEDGE) != 0);
    QObject::connect(line, &QLineEdit::textChanged, [line] { SendCommand(line, EN_CHANGE); });
    return line;
}

// Handles the combo, list box, list view and tree view kinds that MakeControl passes on. Any other
// kind gets null, which the callers of MakeControl do not check for.
QWidget* MakeList(QWidget* parent, const CDialogControl& control, TControlKind kind) {
    const DWORD style = control.Style;
    switch (kind) {
    case CK_DropDownList:
    case CK_DropDownCombo: {
        auto* combo = new CComboWidget(parent);
        combo->setEditable(kind == CK_DropDownCombo);
        if ((style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0) {
            MakeComboOwnerDrawn(combo, (style & CBS_OWNERDRAWVARIABLE) != 0);
            combo->SetOwnerDrawn(true);
        }
        // A choice ends the selection with OK (the list closes up after it).
        QObject::connect(combo, &QComboBox::activated, [combo](int) { SendReflected(combo, CBN_SELENDOK); });
        // Qt calls slots in the order of their connection, so these lines fix the message order:
        // reflected CBN_SELENDOK, then CBN_SELCHANGE and CBN_SELENDOK to the dialog. The activated
        // signal comes from a choice by the user, even of the same item, and not from
        // setCurrentIndex.
        QObject::connect(combo, &QComboBox::activated, [combo](int) { SendCommand(combo, CBN_SELCHANGE); });
        // The dialog hears of the ended selection too, after the change.
        QObject::connect(combo, &QComboBox::activated, [combo](int) { SendCommand(combo, CBN_SELENDOK); });
        if (kind == CK_DropDownCombo) {
            QObject::connect(combo, &QComboBox::editTextChanged,
                             [combo](const QString&) { SendCommand(combo, CBN_EDITCHANGE); });
        }
        return combo;
    }
    case CK_ListBox: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode((style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0 ? QAbstractItemView::ExtendedSelection
                                                                                  : QAbstractItemView::SingleSelection);
        // As with a native list box, the parent hears of selections and double clicks only if
        // LBS_NOTIFY is set.
        if ((style & LBS_NOTIFY) != 0) {
            QObject::connect(list, &QListWidget::currentRowChanged, [list](int) { SendCommand(list, LBN_SELCHANGE); });
            QObject::connect(list, &QListWidget::itemDoubleClicked,
                             [list](QListWidgetItem*) { SendCommand(list, LBN_DBLCLK); });
        }
        ShowCutItemTextsAsToolTips(list);
        return list;
    }
    case CK_ListView:
    case CK_TreeView: {
        // List views and tree views share this widget class. AttachProgressEcho relies on that
        // when it casts either kind to QTreeWidget.
        auto* view = new QTreeWidget(parent);
        view->setColumnCount(1);
        // Lets the view measure one row instead of all of them, which speeds up long lists. It
        // holds only while the rows really are equally high.
        view->setUniformRowHeights(true);
        if (kind == CK_ListView) {
            view->setRootIsDecorated(false);
            // A header belongs to the report view alone. Other list view modes hide it, and so
            // does a report list with LVS_NOCOLUMNHEADER.
            const bool report = (style & LVS_TYPEMASK) == LVS_REPORT;
            view->setHeaderHidden(!report || (style & LVS_NOCOLUMNHEADER) != 0);
            view->setSelectionMode((style & LVS_SINGLESEL) != 0 ? QAbstractItemView::SingleSelection
                                                                : QAbstractItemView::ExtendedSelection);
        } else {
            view->setHeaderHidden(true);
            view->setRootIsDecorated((style & (TVS_HASBUTTONS | TVS_LINESATROOT)) != 0);
            view->setSelectionMode(QAbstractItemView::SingleSelection);
            // The column is as wide as its longest item, and the tree
            // scrolls sideways to it, instead of cutting long lines.
            KeepColumnWideEnoughForItems(view);
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        }
        ShowCutItemTextsAsToolTips(view);
        QObject::connect(view, &QTreeWidget::itemDoubleClicked,
                         [view](QTreeWidgetItem*, int) { SendNotify(view, NM_DBLCLK); });
        QObject::connect(view, &QTreeWidget::itemClicked,
                         [view](QTreeWidgetItem*, int) { SendNotify(view, NM_CLICK); });
        // The view is the filter's parent, so it deletes the filter with itself and is also the
        // control that NM_RETURN is sent from.
        view->installEventFilter(new CReturnKeyFilter(view));
        return view;
    }
    default:
        return nullptr;
    }
}

// Makes the widget as a child of parent, which owns it, but does not register, place or label it.
// Callers use the result without a null check, so every kind must yield a widget. That is why
// unknown kinds get an empty one.
QWidget* MakeControl(QWidget* parent, const CDialogControl& control, TControlKind kind) {
    switch (kind) {
    case CK_Text:
    case CK_Icon:
    case CK_Frame:
    case CK_EtchedLine:
        return MakeStatic(parent, control, kind);
    case CK_PushButton:
    case CK_DefaultPushButton:
    case CK_OwnerDrawnButton:
    case CK_CheckBox:
    case CK_RadioButton:
    case CK_GroupBox:
        return MakeButton(parent, control, kind);
    case CK_Edit:
    case CK_RichEdit:
        return MakeEdit(parent, control, kind);
    case CK_DropDownList:
    case CK_DropDownCombo:
    case CK_ListBox:
    case CK_ListView:
    case CK_TreeView:
        return MakeList(parent, control, kind);
    case CK_ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        if ((control.Style & PBS_VERTICAL) != 0) {
            bar->setOrientation(Qt::Vertical);
        }
        if ((control.Style & PBS_MARQUEE) != 0) {
            // An empty range is Qt's sign for a busy bar without a percentage. AttachProgressEcho
            // skips a bar in this state.
            bar->setRange(0, 0);
        }
        return bar;
    }
    case CK_UpDown: {
        auto* upDown = new CUpDownWidget(parent, (control.Style & UDS_HORZ) != 0);
        upDown->Horizontal = (control.Style & UDS_HORZ) != 0;
        upDown->Wrap = (control.Style & UDS_WRAP) != 0;
        upDown->SetsBuddyInt = (control.Style & UDS_SETBUDDYINT) != 0;
        return upDown;
    }
    case CK_ScrollBar:
        // SBS_VERT is style bit 1.
        return new QScrollBar((control.Style & 0x1) != 0 ? Qt::Vertical : Qt::Horizontal, parent);
    default:
        // A class the library does not know: an empty child the program may fill.
        return new QWidget(parent);
    }
}

bool UsesMnemonicText(TControlKind kind) { return kind == CK_Text || kind == CK_GroupBox; }

// Decides both the focus policy of a new control and which control a label's access key may jump
// to. Kinds listed here get Qt::NoFocus and so stay out of the tab order whatever their WS_TABSTOP
// bit says.
bool TakesFocus(TControlKind kind) {
    switch (kind) {
    case CK_Text:
    case CK_Icon:
    case CK_Frame:
    case CK_EtchedLine:
    case CK_GroupBox:
    case CK_UpDown:
    case CK_Unknown:
        return false;
    default:
        return true;
    }
}

Qt::WindowFlags DialogWindowFlags(DWORD style) {
    // With CustomizeWindowHint Qt drops its default title bar parts, so the window shows only
    // those asked for below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing the whole value keeps a dialog
    // with just a border from counting as one with a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    // The minimize and maximize buttons depend on the system menu, so their style bits have no
    // effect without WS_SYSMENU.
    if ((style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((style & WS_MINIMIZEBOX) != 0) {
            flags |= Qt::WindowMinimizeButtonHint;
        }
        if ((style & WS_MAXIMIZEBOX) != 0) {
            flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    return flags;
}

} // namespace

namespace {

// The dialog's font, and the ratio of its size to the template's own size.
struct CDialogFont {
    QFont Font;
    double Scale = 1.0;
};

// Starts from the desktop font and applies the template's face and size. If the desktop's size was
// set, the result is also scaled by its ratio to the standard dialog size: a desktop font half as
// large again gives Scale 1.5, and a 10-point template then gets 15 points. DialogUnitsOf passes
// the same Scale on to the layout, so that text and controls grow together.
CDialogFont DialogFontAndScale(const CDialogTemplate& dialogTemplate) {
    const QFont desktop = QApplication::font();
    CDialogFont dialogFont{desktop, 1.0};
    QFont& font = dialogFont.Font;
    const std::u16string face = dialogTemplate.FontName != nullptr ? dialogTemplate.FontName : u"";
    // The platform's logical dialog fonts mean the desktop's own sans-serif face.
    const bool logical =
            face.empty() || face == u"MS Shell Dlg" || face == u"MS Shell Dlg 2" || face == u"MS Sans Serif";
    if (!logical) {
        font.setFamily(ToQString(face));
    }
    const int templateSize = dialogTemplate.FontPointSize > 0 ? dialogTemplate.FontPointSize : standardDialogPointSize;
    font.setPointSize(templateSize);
    // Without this bit nobody set a size on the application font, so there is nothing to scale by.
    // The template's size stands and Scale stays 1.
    if ((desktop.resolveMask() & QFont::SizeResolved) == 0) {
        return dialogFont;
    }
    // The desktop's font size stands for the standard dialog size.
    if (desktop.pointSizeF() > 0) {
        dialogFont.Scale = desktop.pointSizeF() / standardDialogPointSize;
        font.setPointSizeF(templateSize * dialogFont.Scale);
    } else {
        // A font set in pixels has no point size (Qt returns -1), so the ratio is formed in
        // pixels, against what the standard point size comes to on this screen. The lower limits
        // of 1 prevent a division by zero and a pixel size that Qt would refuse.
        QFont standard = font;
        standard.setPointSize(standardDialogPointSize);
        dialogFont.Scale = static_cast<double>(desktop.pixelSize()) / std::max(1, QFontInfo(standard).pixelSize());
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(QFontInfo(font).pixelSize() * dialogFont.Scale))));
    }
    return dialogFont;
}

// Rounds units x base x scale / divisor to the nearest, halves away from zero.
int ScaleUnits(int units, int base, double scale, int divisor) {
    return static_cast<int>(std::lround(static_cast<double>(units) * base * scale / divisor));
}

} // namespace

// A horizontal dialog unit is a quarter of the average letter width. With BaseX 7 and Scale 1, 10
// units are 70 / 4 = 17.5, which rounds to 18 pixels.
int CDialogUnits::X(int units) const { return ScaleUnits(units, BaseX, Scale, 4); }

// A vertical dialog unit is an eighth of the line height. With BaseY 13 and Scale 1, 14 units are
// 182 / 8 = 22.75, which rounds to 23 pixels.
int CDialogUnits::Y(int units) const { return ScaleUnits(units, BaseY, Scale, 8); }

QFont DialogFontOf(const CDialogTemplate& dialogTemplate) { return DialogFontAndScale(dialogTemplate).Font; }

CDialogUnits DialogUnitsOf(const CDialogTemplate& dialogTemplate) {
    const CDialogFont dialogFont = DialogFontAndScale(dialogTemplate);
    // The template's font at its own size, measured as the platform measures
    // its dialog fonts: the average width of the letters and the line height.
    QFont measured = dialogFont.Font;
    // Undoes the scaling that DialogFontAndScale put into the font. Scale is handed over
    // separately below, and measuring the enlarged font would count it twice.
    measured.setPointSize(dialogTemplate.FontPointSize > 0 ? dialogTemplate.FontPointSize : standardDialogPointSize);
    const QFontMetrics metrics(measured);
    const int letters =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    CDialogUnits units;
    // Averages the 52 letters and rounds to the nearest in whole numbers. A total of 338 pixels
    // gives 338 / 26 = 13 and (13 + 1) / 2 = 7, for a true average of 6.5.
    units.BaseX = std::max(1, (letters / 26 + 1) / 2);
    units.BaseY = std::max(1, metrics.height());
    units.Scale = dialogFont.Scale;
    return units;
}

namespace {
// Declared ahead because BuildDialogWindow calls it, while the body has to follow the filter class
// further down.
void BridgeControlMessages(QWidget* widget);
} // namespace

// Builds the dialog and its controls but does not show the window. It returns null for a parent
// handle without a widget, and for a child dialog without a parent. Only the dialog's own record
// gets the window object. The controls' records are filled without one, and reflected and bridged
// messages for a control start once its record has an object.
HWND BuildDialogWindow(const CDialogTemplate& dialogTemplate, HWND parent, CWindow* object) {
    EnsureApplication();
    QWidget* parentWidget = WidgetOf(parent);
    if (parent != nullptr && parentWidget == nullptr) {
        return nullptr;
    }
    const DWORD style = dialogTemplate.Style;
    const bool child = (style & WS_CHILD) != 0;
    if (child && parentWidget == nullptr) {
        return nullptr;
    }
    FollowInterfaceLanguage();
    // A dialog that is not a child is attached to the top-level window around its parent, because
    // a popup's owner is a top-level window even when the caller names a control inside it.
    auto* window =
            new CWindowWidget(child ? parentWidget : (parentWidget != nullptr ? parentWidget->window() : nullptr),
                              child ? Qt::WindowFlags() : DialogWindowFlags(style), !child);
    // Set before the controls are made: they inherit this font, and the height of a combo box is
    // taken from a size hint that depends on it.
    window->setFont(DialogFontOf(dialogTemplate));
    const CDialogUnits units = DialogUnitsOf(dialogTemplate);
    window->SetDialogUnits(units);

    CWindowRecord dialogRecord;
    dialogRecord.Object = object;
    dialogRecord.ClassName = u"#32770";
    dialogRecord.Style = style;
    dialogRecord.Text = dialogTemplate.Caption != nullptr ? dialogTemplate.Caption : u"";
    HWND dialog = RegisterWindow(window, dialogRecord);
    window->setWindowTitle(DisplayText(dialogRecord.Text, true));

    const QSize size(units.X(dialogTemplate.Width), units.Y(dialogTemplate.Height));
    window->resize(size);
    // The template's position is used for a child only. A top-level dialog is not placed here, and
    // without WS_THICKFRAME its size is locked.
    if (child) {
        window->move(units.X(dialogTemplate.X), units.Y(dialogTemplate.Y));
    } else if (!(style & WS_THICKFRAME)) {
        window->setFixedSize(size);
    }
    if ((style & WS_DISABLED) != 0) {
        window->setEnabled(false);
    }

    // Controls in template order; buddies, groups and the tab order need all of them.
    std::vector<QWidget*> widgets;
    std::vector<TControlKind> kinds;
    QButtonGroup* radioGroup = nullptr;
    for (int i = 0; i < dialogTemplate.ControlCount; ++i) {
        const CDialogControl& control = dialogTemplate.Controls[i];
        const TControlKind kind = GetControlKind(control);
        QWidget* widget = MakeControl(window, control, kind);
        CWindowRecord record;
        record.Id = control.Id;
        record.ClassName = control.ClassName != nullptr ? control.ClassName : u"";
        record.Kind = kind;
        record.Style = control.Style;
        record.Text = control.Text != nullptr ? control.Text : u"";
        HWND handle = RegisterWindow(widget, record);

        QRect rect(units.X(control.X), units.Y(control.Y), units.X(control.Width), units.Y(control.Height));
        if (kind == CK_DropDownList || kind == CK_DropDownCombo) {
            // The template's height includes the dropped list; the box shows one line.
            rect.setHeight(widget->sizeHint().height());
        }
        widget->setGeometry(rect);
        widget->setVisible((control.Style & WS_VISIBLE) != 0);
        widget->setEnabled((control.Style & WS_DISABLED) == 0);
        if (!TakesFocus(kind)) {
            widget->setFocusPolicy(Qt::NoFocus);
        } else {
            // StrongFocus also serves as the mark for the tab order pass below. Without WS_TABSTOP
            // a control can still take the focus by a mouse click.
            widget->setFocusPolicy((control.Style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
        }
        // A radio button joins the open group unless it carries WS_GROUP itself, and another kind
        // of control with WS_GROUP closes the group. For radio A (WS_GROUP), radio B, an edit with
        // WS_GROUP and radio C, A and B exclude each other and C starts a new group. Controls
        // without the mark between two radio buttons do not part them.
        if (kind == CK_RadioButton) {
            if (radioGroup == nullptr || (control.Style & WS_GROUP) != 0) {
                radioGroup = new QButtonGroup(window);
                radioGroup->setExclusive(true);
            }
            radioGroup->addButton(static_cast<QAbstractButton*>(widget));
        } else if ((control.Style & WS_GROUP) != 0) {
            radioGroup = nullptr;
        }
        widgets.push_back(widget);
        kinds.push_back(kind);
        BridgeControlMessages(widget);
        (void)handle;
    }

    // The first loop added one entry per template control and skipped none, so index i means the
    // same control in widgets, kinds and Controls. Each was registered there too, which is why the
    // record is used without a null check.
    for (size_t i = 0; i < widgets.size(); ++i) {
        const CDialogControl& control = dialogTemplate.Controls[i];
        HWND handle = HandleOf(widgets[i]);
        CWindowRecord* record = FindWindowRecord(handle);
        // A static's access key moves to the next control that takes the focus.
        QWidget* buddy = nullptr;
        if (UsesMnemonicText(kinds[i]) && (control.Style & SS_NOPREFIX) == 0) {
            // The search passes over controls that cannot take the focus: for a label followed by
            // an icon and an edit, the edit is chosen. If none follows, the label has no buddy.
            for (size_t j = i + 1; j < widgets.size() && buddy == nullptr; ++j) {
                if (TakesFocus(kinds[j])) {
                    buddy = widgets[j];
                }
            }
        }
        if (kinds[i] == CK_Text) {
            auto* label = static_cast<QLabel*>(widgets[i]);
            if (buddy != nullptr) {
                label->setBuddy(buddy);
            }
        }
        // UDS_AUTOBUDDY means the control just before this one in the template, so the first
        // control can have none. The handle is kept in both the widget and the record, and the two
        // must stay the same.
        if (kinds[i] == CK_UpDown && (control.Style & UDS_AUTOBUDDY) != 0 && i > 0) {
            auto* upDown = static_cast<CUpDownWidget*>(widgets[i]);
            upDown->Buddy = HandleOf(widgets[i - 1]);
            record->Buddy = upDown->Buddy;
        }
        WriteWindowText(*record, record->Text);
    }

    // Chains the tab stops in template order. For an edit, a label and a button, the label is left
    // out and Tab goes from the edit to the button.
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (widget->focusPolicy() == Qt::StrongFocus) {
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, widget);
            }
            previous = widget;
        }
    }
    return dialog;
}

namespace {

// Focus changes, typed characters and pastes of a control whose window has a
// window object reach the object as messages: WM_SETFOCUS and WM_KILLFOCUS
// with the reflected EN_/CBN_ SETFOCUS and KILLFOCUS, WM_CHAR and WM_PASTE
// (an edit's own handling of them inserts the text).
class CControlMessageBridge : public QObject {
public:
    using QObject::QObject;
    // The record is looked up for each event, so a window object attached after the filter was
    // installed is found too. False leaves the event to Qt as well, while true means that the
    // message has taken its place.
    bool eventFilter(QObject* target, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(target);
        HWND handle = HandleOf(widget);
        CWindowRecord* record = FindWindowRecord(handle);
        if (record == nullptr || record->Object == nullptr) {
            return false;
        }
        const bool edit = record->Kind == CK_Edit;
        const bool combo = record->Kind == CK_DropDownList || record->Kind == CK_DropDownCombo;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // A popup (a dropped list, a menu) does not take the focus from
            // the window that opened it.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) {
                return false;
            }
            const bool in = event->type() == QEvent::FocusIn;
            // The plain focus message goes first and the reflected code follows. Rich edits and
            // other kinds get only the plain one. The event still reaches Qt afterwards, which
            // needs it for the caret and focus frame.
            CallGuarded([=] { ::SendMessageW(handle, in ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0); });
            if (edit || combo) {
                const WORD code = edit ? (in ? EN_SETFOCUS : EN_KILLFOCUS) : (in ? CBN_SETFOCUS : CBN_KILLFOCUS);
                SendReflected(widget, code);
            }
            return false;
        }
        case QEvent::KeyPress: {
            // Only single-line edits have their typing turned into messages. Multi-line editors
            // keep Qt's own key handling.
            if (!edit || qobject_cast<QLineEdit*>(widget) == nullptr) {
                return false;
            }
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Paste)) {
                // The handling of WM_PASTE inserts the text, so the key must not reach the line
                // edit as well, or it would paste twice.
                CallGuarded([=] { ::SendMessageW(handle, WM_PASTE, 0, 0); });
                return true;
            }
            const QString text = key->text();
            // Only a single printable character becomes WM_CHAR. Arrow keys have no text,
            // Backspace is 0x08, Delete is 0x7F, and a character outside the basic plane takes two
            // units. These, and combinations with Ctrl or Alt, are left to Qt.
            if (text.size() != 1 || text[0].unicode() < 0x20 || text[0].unicode() == 0x7F ||
                (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
                return false;
            }
            const WPARAM character = text[0].unicode();
            CallGuarded([=] { ::SendMessageW(handle, WM_CHAR, character, 1); });
            return true;
        }
        default:
            return false;
        }
    }
};

void BridgeControlMessages(QWidget* widget) {
    // One filter serves all controls, which works because it keeps no state and finds the control
    // from the event's target. The application owns it, so the application must exist before the
    // first call.
    static CControlMessageBridge* bridge = new CControlMessageBridge(QCoreApplication::instance());
    widget->installEventFilter(bridge);
}

} // namespace

// Makes a single control outside any template. Unlike in BuildDialogWindow, rect is in pixels of
// the parent and the record gets its window object at once. Returns null if the parent handle has
// no widget.
HWND CreateControlWindow(const WCHAR* className, const std::u16string& text, DWORD style, DWORD exStyle,
                         const RECT& rect, HWND parent, int id, CWindow* object) {
    EnsureKeyFilter();
    QWidget* parentWidget = WidgetOf(parent);
    if (parentWidget == nullptr) {
        return nullptr;
    }
    // Wraps the arguments as a template entry so that GetControlKind and MakeControl can be
    // shared. The zeros fill the template's place and size, which neither of them reads. The text
    // pointer is borrowed from the caller's string and is valid only during this call.
    const CDialogControl control{className, id, text.c_str(), 0, 0, 0, 0, style, exStyle};
    const TControlKind kind = GetControlKind(control);
    QWidget* widget = MakeControl(parentWidget, control, kind);
    widget->setFont(parentWidget->font());
    CWindowRecord record;
    record.Object = object;
    record.Id = id;
    record.ClassName = className != nullptr ? className : u"";
    record.Kind = kind;
    record.Style = style;
    HWND handle = RegisterWindow(widget, record);
    // A reversed rectangle becomes an empty one: left 30 and right 10 give a width of -20, which
    // is raised to 0.
    QRect place(rect.left, rect.top, std::max<LONG>(0, rect.right - rect.left),
                std::max<LONG>(0, rect.bottom - rect.top));
    if (kind == CK_DropDownList || kind == CK_DropDownCombo) {
        // The height given includes the dropped list; the box shows one line.
        place.setHeight(widget->sizeHint().height());
    }
    widget->setGeometry(place);
    widget->setEnabled((style & WS_DISABLED) == 0);
    if (!TakesFocus(kind)) {
        widget->setFocusPolicy(Qt::NoFocus);
    } else {
        widget->setFocusPolicy((style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    }
    WriteWindowText(*FindWindowRecord(handle), text);
    BridgeControlMessages(widget);
    // An explicit hide keeps the control from appearing along with its parent, even with
    // WS_VISIBLE in the style. The caller has to show it.
    widget->hide();
    return handle;
}

namespace {

void EchoLine(const QString& line) {
    const QByteArray text = line.toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fputc('\n', stderr);
    // Flushed line by line, so that someone reading through a pipe sees the progress as it
    // happens.
    std::fflush(stderr);
}

} // namespace

// Does nothing unless the dialog has both a progress bar and a list or tree view, so they must
// exist before the call. Apart from the current title, only later changes are echoed. Each call
// adds new connections, so a second call for the same dialog would print every line twice.
void AttachProgressEcho(HWND dialog) {
    QWidget* window = WidgetOf(dialog);
    if (window == nullptr) {
        return;
    }
    QProgressBar* bar = nullptr;
    QTreeWidget* log = nullptr;
    ForEachWindow([&](HWND handle, CWindowRecord& record) {
        if (HandleOf(record.Widget->parentWidget(), true) == dialog) {
            if (record.Kind == CK_ProgressBar && bar == nullptr) {
                bar = static_cast<QProgressBar*>(record.Widget.data());
            } else if ((record.Kind == CK_TreeView || record.Kind == CK_ListView) && log == nullptr) {
                log = static_cast<QTreeWidget*>(record.Widget.data());
            }
        }
        return true;
    });
    if (bar == nullptr || log == nullptr) {
        return;
    }
    // A command-line user sees the progress of the operation on standard error.
    if (!window->windowTitle().isEmpty()) {
        // The signal below reports only changes, so the title already set is printed here.
        EchoLine(QStringLiteral("title: ") + window->windowTitle());
    }
    QObject::connect(window, &QWidget::windowTitleChanged, [](const QString& title) {
        if (!title.isEmpty()) {
            EchoLine(QStringLiteral("title: ") + title);
        }
    });
    // The handler needs to remember the last value between calls, and the shared pointer keeps
    // that number alive as long as the connection. It starts at -1 so that a first value of 0 is
    // printed.
    auto lastShown = std::make_shared<int>(-1);
    QObject::connect(bar, &QProgressBar::valueChanged, [bar, lastShown](int value) {
        // A busy bar has the range 0 to 0, which would make the division below one by zero.
        if (bar->maximum() <= bar->minimum() || value == *lastShown) {
            return;
        }
        *lastShown = value;
        // The division drops the fraction. In a range of 0 to 200, the value 50 gives 25% and 199
        // gives 99%, so 100% appears only at the maximum.
        const int percent = (value - bar->minimum()) * 100 / (bar->maximum() - bar->minimum());
        EchoLine(QStringLiteral("progress: %1%").arg(percent));
    });
    QAbstractItemModel* model = log->model();
    // The depth is the number of ancestors: a top-level row has an invalid parent and no indent,
    // and its child is indented by two spaces. Both first and last are included. The text is read
    // at the moment of insertion, so an item must have its text before it is added to the view.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [model](const QModelIndex& parent, int first, int last) {
        int depth = 0;
        for (QModelIndex up = parent; up.isValid(); up = up.parent()) {
            ++depth;
        }
        for (int row = first; row <= last; ++row) {
            const QString text = model->index(row, 0, parent).data().toString();
            EchoLine(QStringLiteral("log: ") + QString(depth * 2, QLatin1Char(' ')) + text);
        }
    });
}

} // namespace Detail

} // namespace Tesk
