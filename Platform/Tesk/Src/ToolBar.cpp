/*
 * Implements a toolbar as a Qt widget holding tool buttons, separator frames and control windows
 * placed in its items. The items carry styles, states, pictures and texts; the setters change them
 * and call Relayout, which brings the widgets' look and place in line. A click passes through
 * ClickButton to SendCommandOf, which sends a command or a drop-down notification to the notify
 * target. In the other direction, OnIdleUpdateCmdUI lets the command target set the state of the
 * buttons through CToolCmdUI.
 */
#include "Tesk/ToolBar.h"

#include "Tesk/App.h"

#include "Drawing/CommandQtIcons.h"
#include "WindowRegistry.h"

#include "Win/Errors.h"

#include <QEvent>
#include <QFrame>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QApplication>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace Tesk {

namespace {

// Frame around a button's picture, and the chevron's width.
constexpr int buttonFrameWidth = 7;
// With the width above, a 16 by 16 picture makes a button of 23 by 22 pixels.
constexpr int buttonFrameHeight = 6;
constexpr int captionGap = 4;
constexpr int chevronExtent = 14;
constexpr int separatorExtent = 8;

} // namespace

// One entry of the bar. InsertButton gives it either a Widget or a Separator, and SetButtonControl
// may put a Control in its place. The guarded pointers become null when Qt deletes the widgets
// along with the bar's window, so later code does not meet a dead pointer.
struct CToolBar::CItem {
    TBBUTTON Button{};
    std::u16string Text;
    HWND Control = nullptr;
    QPointer<QToolButton> Widget;
    QPointer<QFrame> Separator;
    // Place in the bar's coordinates; this and Clipped are results of Relayout and go stale until
    // it runs again.
    QRect Rect;
    bool Clipped = false;
};

// A toolbar button: a press on its drop-down part (or anywhere, for a whole
// drop-down) asks the notify target instead of clicking.
class CToolButtonWidget : public QToolButton {
public:
    CToolButtonWidget(QWidget* parent, CToolBar& bar, int id) : QToolButton(parent), m_bar(bar), m_id(id) {}

    void SetDropDown(bool dropDown, bool whole) {
        m_dropDown = dropDown;
        m_whole = whole;
        if (dropDown && menu() == nullptr) {
            // The menu only makes the style draw the drop-down arrow.
            setMenu(new QMenu(this));
        } else if (!dropDown && menu() != nullptr) {
            delete menu();
            setMenu(nullptr);
        }
        // The mode decides what the style draws and where: a split button gets an arrow part of
        // its own, whose rectangle InDropDownPart asks for, while a whole drop-down has no
        // separate part.
        setPopupMode(!dropDown ? QToolButton::DelayedPopup
                     : whole   ? QToolButton::InstantPopup
                               : QToolButton::MenuButtonPopup);
    }

    // Takes a point in the button's own coordinates. For a split button the style supplies the
    // arrow's rectangle, so the area that reacts follows the area that is drawn.
    bool InDropDownPart(const QPoint& point) const {
        if (!m_dropDown) {
            return false;
        }
        if (m_whole) {
            return true;
        }
        QStyleOptionToolButton option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this).contains(point);
    }

protected:
    // The drop-down request goes out at the press, not at the release. The press is kept from
    // QToolButton, so Qt neither opens the empty menu nor emits clicked, which would send a plain
    // command as well.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && InDropDownPart(event->position().toPoint())) {
            const int index = m_bar.CommandToIndex(m_id);
            if (index >= 0) {
                m_bar.ClickButton(m_id, true);
            }
            return;
        }
        QToolButton::mousePressEvent(event);
    }

private:
    // Presses call into the bar through this reference, so the bar must outlive the button.
    CToolBar& m_bar;
    int m_id;
    bool m_dropDown = false;
    bool m_whole = false;
};

// The toolbar's window: lays its items out when resized and asks for
// tooltip texts.
class CToolBarWidget : public QWidget {
public:
    CToolBarWidget(QWidget* parent, CToolBar& bar) : QWidget(parent), m_bar(bar) {
        m_chevron = new QToolButton(this);
        m_chevron->setObjectName(QStringLiteral("Chevron"));
        m_chevron->setText(QStringLiteral("\u00BB"));
        m_chevron->setAutoRaise(true);
        m_chevron->setFocusPolicy(Qt::NoFocus);
        // Relayout shows the chevron once the items need more room than the bar has.
        m_chevron->hide();
        QObject::connect(m_chevron, &QToolButton::clicked, [this] { m_bar.ClickChevron(); });
    }

    QToolButton* Chevron() const { return m_chevron; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The items are placed for the new size before WM_SIZE goes out, so its handlers read
        // current rectangles. CallGuarded keeps an exception of a handler out of Qt's event code;
        // the message loop raises it again later.
        m_bar.Relayout();
        HWND window = Detail::HandleOf(this);
        const QSize size = this->size();
        Detail::CallGuarded([=] {
            ::SendMessageW(window, WM_SIZE, 0,
                           MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
        });
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            // The tool buttons have no tooltip of their own, so Qt hands their requests up to the
            // bar with the position in the bar's coordinates, and the item is looked up by its
            // rectangle.
            for (int i = 0; i < m_bar.GetButtonCount(); ++i) {
                RECT rect;
                // Left and top edges belong to an item, right and bottom do not, so a point on the
                // border between two neighbours counts for the second.
                if (m_bar.GetItemRect(i, rect) && rect.left <= help->pos().x() && help->pos().x() < rect.right &&
                    rect.top <= help->pos().y() && help->pos().y() < rect.bottom) {
                    std::u16string text;
                    Detail::CallGuarded([&] { text = m_bar.RequestToolTipText(i); });
                    if (!text.empty()) {
                        QToolTip::showText(help->globalPos(), Detail::ToQString(text), this,
                                           QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
                    } else {
                        QToolTip::hideText();
                    }
                    return true;
                }
            }
            QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }

private:
    CToolBar& m_bar;
    QToolButton* m_chevron;
};

namespace {

// Carries what an update handler decides over to the bar. It addresses the button by command, and
// the bar's SetState lays out again only when a state really changes, so idle updates that repeat
// the same answer stay cheap.
class CToolCmdUI : public CCmdUI {
public:
    CToolCmdUI(CToolBar& bar, UINT index, UINT id) : CCmdUI(index, id), m_bar(bar) {}
    void Enable(bool enable) override {
        CCmdUI::Enable(enable);
        m_bar.EnableButton(static_cast<int>(m_nID), enable);
    }
    // Any nonzero check value shows as checked; there is no separate look for an undetermined
    // state.
    void SetCheck(int check) override { m_bar.CheckButton(static_cast<int>(m_nID), check != 0); }
    void Show(bool show) override { m_bar.HideButton(static_cast<int>(m_nID), !show); }

private:
    CToolBar& m_bar;
};

// Gives null when the handle's widget is not a toolbar widget, which callers use as the test that
// the bar's window exists.
CToolBarWidget* BarWidget(HWND window) { return dynamic_cast<CToolBarWidget*>(Detail::WidgetOf(window)); }

QIcon PictureIcon(HIMAGELIST normal, HIMAGELIST disabled, int image) {
    QIcon icon;
    const QImage picture = GetImageListImage(normal, image);
    if (!picture.isNull()) {
        icon.addPixmap(QPixmap::fromImage(picture), QIcon::Normal);
    }
    // Without a picture for the disabled state, Qt derives a greyed one from the normal picture.
    const QImage grey = GetImageListImage(disabled, image);
    if (!grey.isNull()) {
        icon.addPixmap(QPixmap::fromImage(grey), QIcon::Disabled);
    }
    return icon;
}

} // namespace

CToolBar::CToolBar() = default;

CToolBar::~CToolBar() = default;

bool CToolBar::CreateEx(HWND parent, DWORD style, DWORD extendedStyle, UINT id, SIZE pictureSize) {
    EnsureApplication();
    Detail::EnsureKeyFilter();
    QWidget* parentWidget = Detail::WidgetOf(parent);
    if (parentWidget == nullptr || IsWindow()) {
        SetLastError(parentWidget == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_FUNCTION);
        return false;
    }
    m_pictureSize = pictureSize;
    auto* widget = new CToolBarWidget(parentWidget, *this);
    Detail::CWindowRecord record;
    record.Object = this;
    record.Id = static_cast<int>(id);
    record.ClassName = u"ToolbarWindow32";
    record.Style = style | WS_CHILD;
    HWND handle = Detail::RegisterWindow(widget, record);
    // The object must hold its handle before WM_CREATE and Relayout, since both reach the window
    // through it.
    AdoptWindow(handle);
    SendMessage(WM_CREATE, 0, 0);
    Relayout();
    // A WM_CREATE handler may have destroyed the window, and the widget with it, so this is asked
    // again before the widget is touched.
    if ((style & WS_VISIBLE) != 0 && IsWindow()) {
        widget->show();
    }
    return IsWindow();
}

void CToolBar::SetImageList(int index, HIMAGELIST list) {
    if (index < 0) {
        return;
    }
    // The list grows to reach the index, with null in the gaps: setting index 2 on an empty bar
    // leaves 0 and 1 null. Relayout picks the list by the high word of a button's picture number.
    if (m_images.size() <= static_cast<size_t>(index)) {
        m_images.resize(static_cast<size_t>(index) + 1, nullptr);
    }
    m_images[static_cast<size_t>(index)] = list;
    Relayout();
}

HIMAGELIST CToolBar::GetImageList(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_images.size() ? m_images[static_cast<size_t>(index)] : nullptr;
}

void CToolBar::SetDisabledImageList(int index, HIMAGELIST list) {
    if (index < 0) {
        return;
    }
    if (m_disabledImages.size() <= static_cast<size_t>(index)) {
        m_disabledImages.resize(static_cast<size_t>(index) + 1, nullptr);
    }
    m_disabledImages[static_cast<size_t>(index)] = list;
    Relayout();
}

HIMAGELIST CToolBar::GetDisabledImageList(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_disabledImages.size()
                   ? m_disabledImages[static_cast<size_t>(index)]
                   : nullptr;
}

// Needs the bar's window, because the new button or separator becomes a child of its widget. A
// negative index or one past the end appends: with 3 items, both -1 and 7 give position 3.
bool CToolBar::InsertButton(int index, const TBBUTTON& button) {
    CToolBarWidget* widget = BarWidget(m_hWnd);
    if (widget == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    auto item = std::make_unique<CItem>();
    item->Button = button;
    if ((button.fsStyle & BTNS_SEP) != 0) {
        item->Separator = new QFrame(widget);
        // The line runs across the bar, so a vertical bar gets a horizontal one.
        item->Separator->setFrameStyle(((GetStyle() & CCS_VERT) != 0 ? QFrame::HLine : QFrame::VLine) | QFrame::Sunken);
    } else {
        auto* tool = new CToolButtonWidget(widget, *this, button.idCommand);
        tool->setObjectName(QStringLiteral("ToolButton%1").arg(button.idCommand));
        tool->setAutoRaise((GetStyle() & TBSTYLE_FLAT) != 0);
        tool->setFocusPolicy(Qt::NoFocus);
        // The click handler keeps the command, not the index, because indexes shift when items are
        // inserted or deleted.
        const int id = button.idCommand;
        QObject::connect(tool, &QToolButton::clicked, [this, id] { ClickButton(id, false); });
        item->Widget = tool;
    }
    const size_t position =
            index < 0 || static_cast<size_t>(index) > m_items.size() ? m_items.size() : static_cast<size_t>(index);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
    Relayout();
    return true;
}

// The control must already be a child of the bar. The item's own button is hidden but kept, and a
// separator that receives a control counts as a command item from then on.
bool CToolBar::SetButtonControl(int index, HWND control) {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size() || ::GetParent(control) != m_hWnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    CItem& item = *m_items[static_cast<size_t>(index)];
    item.Control = control;
    if (item.Widget != nullptr) {
        item.Widget->hide();
    }
    Relayout();
    return true;
}

bool CToolBar::DeleteButton(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) {
        return false;
    }
    CItem& item = *m_items[static_cast<size_t>(index)];
    // Only the widgets made by InsertButton are deleted here; a control placed in the item is left
    // to its owner. Deleting a null pointer is harmless, so the item's kind need not be checked.
    delete item.Widget.data();
    delete item.Separator.data();
    m_items.erase(m_items.begin() + index);
    Relayout();
    return true;
}

int CToolBar::GetButtonCount() const { return static_cast<int>(m_items.size()); }

bool CToolBar::GetButton(int index, TBBUTTON& button) const {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) {
        return false;
    }
    button = m_items[static_cast<size_t>(index)]->Button;
    return true;
}

// Gives the first item with the command, or -1. When two items share a command, the calls that go
// by command reach only the first.
int CToolBar::CommandToIndex(int id) const {
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Separators carry no command; a control item carries its command.
        const bool separator = (m_items[i]->Button.fsStyle & BTNS_SEP) != 0 && m_items[i]->Control == nullptr;
        if (!separator && m_items[i]->Button.idCommand == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CToolBar::CItem* CToolBar::ItemOfCommand(int id) {
    const int index = CommandToIndex(id);
    return index >= 0 ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

const CToolBar::CItem* CToolBar::ItemOfCommand(int id) const {
    const int index = CommandToIndex(id);
    return index >= 0 ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

bool CToolBar::GetItemRect(int index, RECT& rect) const {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) {
        return false;
    }
    const QRect& r = m_items[static_cast<size_t>(index)]->Rect;
    // QRect::right() is the last pixel inside, while a RECT ends one past it, so the edges come
    // from the size: left 23 and width 23 give right 46, not 45.
    rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
}

bool CToolBar::IsItemShown(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) {
        return false;
    }
    const CItem& item = *m_items[static_cast<size_t>(index)];
    // Clipped also covers items that are still partly drawn beside the chevron, so those count as
    // not shown.
    return (item.Button.fsState & TBSTATE_HIDDEN) == 0 && !item.Clipped;
}

int CToolBar::GetFocusedItem() const {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        const CItem& item = *m_items[i];
        // A control also has the focus when one of its descendants does, such as the edit field
        // inside a combo box.
        const QWidget* control = item.Control != nullptr ? Detail::WidgetOf(item.Control) : nullptr;
        if ((item.Widget != nullptr && item.Widget == focus) ||
            (control != nullptr && (control == focus || control->isAncestorOf(focus)))) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Moves the keyboard focus to an item and tells whether it could. Separators and disabled buttons
// refuse. The buttons' NoFocus policy is no obstacle, because setFocus works whatever the policy.
bool CToolBar::FocusItem(int index) {
    if (!IsItemShown(index)) {
        return false;
    }
    CItem& item = *m_items[static_cast<size_t>(index)];
    if (item.Control == nullptr &&
        ((item.Button.fsStyle & BTNS_SEP) != 0 || (item.Button.fsState & TBSTATE_ENABLED) == 0)) {
        return false;
    }
    QWidget* target = item.Control != nullptr ? Detail::WidgetOf(item.Control) : item.Widget.data();
    // Visibility is asked relative to the top-level window, so an item qualifies even while that
    // window itself is not on screen.
    if (target == nullptr || !target->isEnabled() || !target->isVisibleTo(target->window())) {
        return false;
    }
    // Buttons take the focus only from the keyboard moves of the bar.
    target->setFocus(Qt::TabFocusReason);
    return true;
}

HWND CToolBar::GetButtonControl(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_items.size() ? m_items[static_cast<size_t>(index)]->Control
                                                                     : nullptr;
}

bool CToolBar::SetButtonText(int id, const std::u16string& text) {
    CItem* item = ItemOfCommand(id);
    if (item == nullptr) {
        return false;
    }
    item->Text = text;
    Relayout();
    return true;
}

std::u16string CToolBar::GetButtonText(int id) const {
    const CItem* item = ItemOfCommand(id);
    return item != nullptr ? item->Text : std::u16string();
}

bool CToolBar::SetButtonStyle(int index, BYTE style) {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) {
        return false;
    }
    m_items[static_cast<size_t>(index)]->Button.fsStyle = style;
    Relayout();
    return true;
}

// Replaces the whole state byte; EnableButton, CheckButton and HideButton read it first and change
// a single bit. An equal state skips the layout, which matters because idle updates come through
// here often.
bool CToolBar::SetState(int id, BYTE state) {
    CItem* item = ItemOfCommand(id);
    if (item == nullptr) {
        return false;
    }
    if (item->Button.fsState != state) {
        item->Button.fsState = state;
        Relayout();
    }
    return true;
}

int CToolBar::GetState(int id) const {
    const CItem* item = ItemOfCommand(id);
    // A state is one byte, 0 to 255, so -1 cannot be mistaken for one and callers need only test
    // the sign.
    return item != nullptr ? item->Button.fsState : -1;
}

bool CToolBar::EnableButton(int id, bool enable) {
    const int state = GetState(id);
    if (state < 0) {
        return false;
    }
    return SetState(id, static_cast<BYTE>(enable ? (state | TBSTATE_ENABLED) : (state & ~TBSTATE_ENABLED)));
}

bool CToolBar::IsButtonEnabled(int id) const {
    const int state = GetState(id);
    return state >= 0 && (state & TBSTATE_ENABLED) != 0;
}

bool CToolBar::CheckButton(int id, bool check) {
    const int state = GetState(id);
    if (state < 0) {
        return false;
    }
    return SetState(id, static_cast<BYTE>(check ? (state | TBSTATE_CHECKED) : (state & ~TBSTATE_CHECKED)));
}

bool CToolBar::HideButton(int id, bool hide) {
    const int state = GetState(id);
    if (state < 0) {
        return false;
    }
    return SetState(id, static_cast<BYTE>(hide ? (state | TBSTATE_HIDDEN) : (state & ~TBSTATE_HIDDEN)));
}

bool CToolBar::SetImage(int index, int picture) {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) {
        return false;
    }
    m_items[static_cast<size_t>(index)]->Button.iBitmap = picture;
    Relayout();
    return true;
}

DWORD CToolBar::GetStyle() const { return ::GetWindowStyle(m_hWnd); }

DWORD CToolBar::SetExtendedStyle(DWORD style) {
    const DWORD previous = m_extendedStyle;
    m_extendedStyle = style;
    Relayout();
    return previous;
}

// Mode 2 puts a caption beside the picture of each button that has a text; with other values the
// buttons show pictures only.
void CToolBar::SetLabelMode(int mode) {
    m_labelMode = mode;
    Relayout();
}

// A target set explicitly takes precedence; otherwise the parent window receives the bar's
// commands and notifications.
HWND CToolBar::GetNotifyTarget() const { return m_notifyTarget != nullptr ? m_notifyTarget : GetParent(); }

int CToolBar::GetDefaultSeparatorWidth() { return separatorExtent; }

// Adds up the sizes left by the last Relayout, including clipped items but not hidden ones or the
// chevron. Three buttons of 23 by 22 and a separator of 8 in a horizontal bar give 77 by 22.
bool CToolBar::GetIdealSize(SIZE& size) const {
    if (!IsWindow()) {
        return false;
    }
    const bool vertical = (GetStyle() & CCS_VERT) != 0;
    int width = 0;
    int height = 0;
    for (const auto& item : m_items) {
        if ((item->Button.fsState & TBSTATE_HIDDEN) != 0) {
            continue;
        }
        if (vertical) {
            width = std::max(width, item->Rect.width());
            height += item->Rect.height();
        } else {
            width += item->Rect.width();
            height = std::max(height, item->Rect.height());
        }
    }
    // An empty bar still asks for the thickness of one button, so that it does not collapse to
    // nothing.
    if (m_items.empty()) {
        height = static_cast<int>(m_pictureSize.cy) + buttonFrameHeight;
        width = vertical ? static_cast<int>(m_pictureSize.cx) + buttonFrameWidth : 0;
    }
    size = SIZE{width, height};
    return true;
}

void CToolBar::AutoSize() {
    SIZE ideal{0, 0};
    if (!GetIdealSize(ideal)) {
        return;
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, ideal.cx, ideal.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CToolBar::RecalcItems() { Relayout(); }

// Works in three passes over the items: sizes and button looks, then places along the bar, then
// clipping, visibility and the chevron. Each pass needs the results of the one before. Without a
// window it does nothing, so settings made before CreateEx take effect in the layout that CreateEx
// runs.
void CToolBar::Relayout() {
    CToolBarWidget* widget = BarWidget(m_hWnd);
    if (widget == nullptr) {
        return;
    }
    const bool vertical = (GetStyle() & CCS_VERT) != 0;
    const QSize button(static_cast<int>(m_pictureSize.cx) + buttonFrameWidth,
                       static_cast<int>(m_pictureSize.cy) + buttonFrameHeight);
    const bool drawArrows = (m_extendedStyle & TBSTYLE_EX_DRAWDDARROWS) != 0;

    // Sizes first, then places along the bar.
    int crossExtent = vertical ? button.width() : button.height();
    for (auto& item : m_items) {
        QSize size = button;
        if ((item->Button.fsStyle & BTNS_SEP) != 0 && item->Control == nullptr) {
            size = vertical ? QSize(button.width(), separatorExtent) : QSize(separatorExtent, button.height());
        } else if (QWidget* control = Detail::WidgetOf(item->Control)) {
            size = control->size();
        } else if (CToolButtonWidget* tool = static_cast<CToolButtonWidget*>(item->Widget.data())) {
            const int picture = item->Button.iBitmap;
            const QIcon named = Detail::CommandIcon(static_cast<UINT>(item->Button.idCommand));
            // A named icon for the command takes precedence over the image lists, and I_IMAGENONE
            // suppresses both.
            if (!named.isNull() && picture != I_IMAGENONE) {
                tool->setIcon(named);
            } else if (picture == I_IMAGENONE || picture < 0) {
                tool->setIcon(QIcon());
            } else {
                // The high word selects the image list and the low word the picture in it:
                // 0x00010003 is picture 3 of list 1. Negative numbers were sorted out above, so
                // the shift gives a valid list index or one for which GetImageList returns null.
                tool->setIcon(PictureIcon(GetImageList(picture >> 16), GetDisabledImageList(picture >> 16),
                                          picture & 0xFFFF));
            }
            tool->setIconSize(QSize(static_cast<int>(m_pictureSize.cx), static_cast<int>(m_pictureSize.cy)));
            const bool caption = m_labelMode == 2 && !item->Text.empty();
            tool->setText(Detail::ToQString(item->Text));
            tool->setToolButtonStyle(caption ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
            // A split button always gets its arrow, a whole drop-down only with
            // TBSTYLE_EX_DRAWDDARROWS. Without that style a whole drop-down is set up as a plain
            // button, and its click sends WM_COMMAND.
            const bool dropDown = (item->Button.fsStyle & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN)) != 0 &&
                                  (drawArrows || (item->Button.fsStyle & BTNS_WHOLEDROPDOWN) == 0);
            tool->SetDropDown(dropDown, (item->Button.fsStyle & BTNS_WHOLEDROPDOWN) != 0);
            tool->setEnabled((item->Button.fsState & TBSTATE_ENABLED) != 0);
            // Qt ignores setChecked on a button that is not checkable, so this has to come first.
            // Setting the check from code does not emit clicked, so no command goes out.
            tool->setCheckable((item->Button.fsStyle & BTNS_CHECK) != 0);
            tool->setChecked((item->Button.fsState & TBSTATE_CHECKED) != 0);
            // Captions and arrows need the style's wider size. Plain picture buttons drop the hint
            // and keep the fixed size, so they line up evenly under any style.
            size = tool->sizeHint().expandedTo(button);
            if (!caption && !dropDown) {
                size = button;
            }
        }
        item->Rect.setSize(size);
        crossExtent = std::max(crossExtent, vertical ? size.width() : size.height());
    }
    int along = 0;
    for (auto& item : m_items) {
        if ((item->Button.fsState & TBSTATE_HIDDEN) != 0) {
            // A hidden item keeps its size but takes no room, so the items after it move up.
            item->Rect.moveTopLeft(QPoint(0, 0));
            continue;
        }
        const QSize size = item->Rect.size();
        if (vertical) {
            // In a vertical bar separators stretch over the full width, while other items keep
            // their own width at the left edge.
            item->Rect =
                    QRect(0, along, (item->Button.fsStyle & BTNS_SEP) != 0 ? crossExtent : size.width(), size.height());
            along += size.height();
        } else {
            // Items are centred across the bar: in a thickness of 30, a button 22 high starts at
            // 4.
            item->Rect = QRect(along, (crossExtent - size.height()) / 2, size.width(), size.height());
            along += size.width();
        }
    }

    // Items that do not fit go behind the chevron.
    const int available = vertical ? widget->height() : widget->width();
    const bool overflow = along > available;
    // Once anything overflows, the chevron's strip is lost to all items. Five buttons of 23 need
    // 115; in a bar of 100 the room is 100 - 14 = 86, so the fourth, ending at 92, is clipped
    // although it would fit without the chevron.
    const int room = overflow ? available - chevronExtent : available;
    const bool hideClipped = (m_extendedStyle & TBSTYLE_EX_HIDECLIPPEDBUTTONS) != 0;
    for (auto& item : m_items) {
        const bool hidden = (item->Button.fsState & TBSTATE_HIDDEN) != 0;
        const int end = vertical ? item->Rect.bottom() + 1 : item->Rect.right() + 1;
        item->Clipped = !hidden && end > room;
        // A clipped item that starts inside the room stays partly visible unless the extended
        // style hides clipped buttons. In the example above the fourth button starts at 69 and
        // shows in part, while the fifth starts at 92 and is hidden.
        const bool shown = !hidden && (!item->Clipped ||
                                       (!hideClipped && (vertical ? item->Rect.top() : item->Rect.left()) < room));
        QWidget* shownWidget = Detail::WidgetOf(item->Control);
        if (shownWidget == nullptr) {
            shownWidget = item->Widget != nullptr ? static_cast<QWidget*>(item->Widget.data())
                                                  : static_cast<QWidget*>(item->Separator.data());
        }
        if (item->Control != nullptr && item->Widget != nullptr) {
            item->Widget->hide();
        }
        if (shownWidget != nullptr) {
            shownWidget->setGeometry(item->Rect);
            shownWidget->setVisible(shown);
        }
    }
    QToolButton* chevron = widget->Chevron();
    if (overflow) {
        chevron->setGeometry(vertical ? QRect(0, available - chevronExtent, crossExtent, chevronExtent)
                                      : QRect(available - chevronExtent, 0, chevronExtent, widget->height()));
        chevron->show();
        // Buttons inserted later lie above the chevron in the stacking order, and a partly shown
        // one reaches under it, so the chevron is brought to the front.
        chevron->raise();
    } else {
        chevron->hide();
    }
}

bool CToolBar::IsChevronShown() const {
    CToolBarWidget* widget = BarWidget(m_hWnd);
    // isHidden reads the chevron's own flag, so the answer holds even while the bar or its parent
    // is not on screen.
    return widget != nullptr && !widget->Chevron()->isHidden();
}

RECT CToolBar::GetChevronRect() const {
    CToolBarWidget* widget = BarWidget(m_hWnd);
    if (widget == nullptr) {
        return RECT{0, 0, 0, 0};
    }
    const QRect r = widget->Chevron()->geometry();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Reports the chevron to the bar's own window, with its rectangle in the bar's coordinates. The
// record lives on the stack, so a handler must not keep the pointer after it returns.
void CToolBar::ClickChevron() {
    if (!IsChevronShown()) {
        return;
    }
    NMREBARCHEVRON chevron{};
    chevron.hdr = NMHDR{m_hWnd, static_cast<UINT_PTR>(static_cast<unsigned>(GetDlgCtrlID())), 0};
    chevron.rc = GetChevronRect();
    HWND window = m_hWnd;
    Detail::CallGuarded([&] { ::SendMessageW(window, WM_TOOLBARCHEVRON, 0, reinterpret_cast<LPARAM>(&chevron)); });
}

void CToolBar::ClickButton(int id, bool dropDownPart) {
    const int index = CommandToIndex(id);
    // Calls can come from code as well as from the mouse, so a disabled or unknown command is
    // dropped here.
    if (index < 0 || !IsButtonEnabled(id)) {
        return;
    }
    SendCommandOf(index, dropDownPart);
}

// Expects a valid index, which ClickButton has checked. A drop-down sends WM_NOTIFY with the
// button's rectangle in bar coordinates, and its result is not used; a plain click sends
// WM_COMMAND.
void CToolBar::SendCommandOf(int index, bool dropDown) {
    const CItem& item = *m_items[static_cast<size_t>(index)];
    HWND target = GetNotifyTarget();
    HWND bar = m_hWnd;
    // The command is copied out of the item, since the receiver may delete the item while the
    // message is handled.
    const int id = item.Button.idCommand;
    if (dropDown) {
        NMTOOLBARW record{};
        record.hdr = NMHDR{bar, static_cast<UINT_PTR>(static_cast<unsigned>(GetDlgCtrlID())), TBN_DROPDOWN};
        record.iItem = id;
        record.tbButton = item.Button;
        record.rcButton = RECT{item.Rect.left(), item.Rect.top(), item.Rect.left() + item.Rect.width(),
                               item.Rect.top() + item.Rect.height()};
        Detail::CallGuarded(
                [&] { ::SendMessageW(target, WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record)); });
        return;
    }
    Detail::CallGuarded([=] {
        ::SendMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                       reinterpret_cast<LPARAM>(bar));
    });
}

// Sends the request to the bar itself, so WindowProc offers it to the bar's own handlers before
// the notify target. Separators and bars without TBSTYLE_TOOLTIPS get an empty text.
std::u16string CToolBar::RequestToolTipText(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size() || (GetStyle() & TBSTYLE_TOOLTIPS) == 0) {
        return std::u16string();
    }
    const CItem& item = *m_items[static_cast<size_t>(index)];
    if ((item.Button.fsStyle & BTNS_SEP) != 0 && item.Control == nullptr) {
        return std::u16string();
    }
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.code = TTN_GETDISPINFOW;
    if (item.Control != nullptr) {
        // A control is identified by its window handle instead of a command, and this flag tells
        // the receiver so.
        info.uFlags = TTF_IDISHWND;
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(item.Control);
    } else {
        info.hdr.idFrom = static_cast<UINT_PTR>(static_cast<unsigned>(item.Button.idCommand));
    }
    SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    // A receiver may point to a text of its own, which must stay valid until it is copied here, or
    // fill the buffer in the record.
    if (info.lpszText != nullptr) {
        return std::u16string(info.lpszText);
    }
    // The last of the buffer's 80 characters is set to zero, so a text that fills it completely
    // still ends.
    info.szText[79] = 0;
    return std::u16string(info.szText);
}

CCmdTarget* CToolBar::GetCommandTarget() const { return dynamic_cast<CCmdTarget*>(FromHandle(GetNotifyTarget())); }

void CToolBar::OnUpdateCmdUI(CCmdTarget* target, bool disableIfNoHandler) {
    for (size_t i = 0; i < m_items.size(); ++i) {
        // A copy, because an update handler may insert or delete items while DoUpdate runs.
        const TBBUTTON button = m_items[i]->Button;
        if ((button.fsStyle & BTNS_SEP) != 0 || m_items[i]->Control != nullptr) {
            continue;
        }
        CToolCmdUI state(*this, static_cast<UINT>(i), static_cast<UINT>(button.idCommand));
        state.DoUpdate(target, disableIfNoHandler);
        if (i >= m_items.size()) {
            break;
        }
    }
}

void CToolBar::OnIdleUpdateCmdUI() {
    // Updates are skipped while the bar is not visible, so its button states may be old until the
    // first idle pass after it is shown.
    if (IsWindowVisible()) {
        OnUpdateCmdUI(GetCommandTarget(), m_autoDisable);
    }
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam != 0) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        LRESULT result = 0;
        // The bar's own notification handlers come first, and a handled notification goes no
        // further.
        if (OnMsgNotify(header, &result)) {
            return result;
        }
        // Tooltip requests the toolbar does not answer go to its notify target.
        if (header->code == TTN_GETDISPINFOW || header->code == TTN_GETDISPINFOA) {
            return ::SendMessageW(GetNotifyTarget(), WM_NOTIFY, wParam, lParam);
        }
    }
    return CWindow::WindowProc(message, wParam, lParam);
}

} // namespace Tesk
