/*
 * Lets window code written for Windows draw and track Qt widgets, and keeps the icons, cursors and
 * regions it needs for that. When a button or combo box item must be painted or measured, a record
 * goes to the control's parent as a message, and ReflectOwnerDraw can pass it back to the
 * control's own window object; an answer of 0 leads to Qt's default drawing. A mouse filter turns
 * Qt enter, move and leave events into window messages. Handles are pointers checked against sets
 * of live objects, and a painting context is valid only while its draw message runs.
 */
#include "Drawing/OwnerDrawWidgets.h"

#include "Drawing/CommandQtIcons.h"

#include "Tesk/App.h"
#include "Tesk/Controls.h"
#include "Tesk/Window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

// What an HICON points to. CreateIconFromImage stores the picture as 32-bit colour with alpha.
struct CIconBody {
    QImage Image;
};

struct CCursorBody {
    QCursor Cursor;
    // True for the shared cursors that LoadCursorW keeps; DestroyCursor refuses these, since later
    // loads return the same handle.
    bool System = false;
};

// What an HRGN points to: an outline rather than a pixel set, so it can serve directly as a clip
// path or be filled.
struct CRegionBody {
    QPainterPath Path;
};

namespace {

// The size a named icon is drawn at when the caller gives none.
constexpr int namedIconSide = 32;

// Set by MakeOwnerDrawnButton and read by the mouse filter, TrackMouseEvent and the image messages
// to tell such buttons from ordinary ones.
constexpr const char* OwnerDrawnProperty = "teskOwnerDrawn";
// A one-time request for WM_MOUSELEAVE: TrackMouseEvent sets it and the next Leave event clears
// it.
constexpr const char* TrackLeaveProperty = "teskTrackLeave";
// The item data of combo-box items (as the combo box keeps it).
constexpr int ItemDataRole = Qt::UserRole + 1;

std::set<CIconBody*>& Icons() {
    static auto* icons = new std::set<CIconBody*>();
    return *icons;
}

// Looks the address up before anything is read through it, so a handle that is not live gives
// null.
CIconBody* LiveIcon(HICON icon) { return Icons().count(icon) != 0 ? icon : nullptr; }

std::set<CRegionBody*>& Regions() {
    static auto* regions = new std::set<CRegionBody*>();
    return *regions;
}

CRegionBody* LiveRegion(HRGN region) { return Regions().count(region) != 0 ? region : nullptr; }

std::set<CCursorBody*>& Cursors() {
    static auto* cursors = new std::set<CCursorBody*>();
    return *cursors;
}

// The painters of the owner-draw calls running now; a painting context
// names one of them.
std::set<Tesk::CPainter*>& Painters() {
    static auto* painters = new std::set<Tesk::CPainter*>();
    return *painters;
}

// The window whose WM_SETCURSOR runs, and the cursor it chose.
HWND settingCursorOf = nullptr;
HCURSOR chosenCursor = nullptr;
// The cursor each window last chose in AskForCursor; a window that chose none has no entry.
std::map<HWND, HCURSOR>& WindowCursors() {
    static auto* cursors = new std::map<HWND, HCURSOR>();
    return *cursors;
}

// The pictures buttons and statics show, by window.
std::map<HWND, HICON>& WindowIcons() {
    static auto* icons = new std::map<HWND, HICON>();
    return *icons;
}

// Width and height are cut off at 0, so left 10 and right 5 give an empty rectangle instead of a
// negative width.
QRect ToQRect(const RECT& rect) {
    return QRect(rect.left, rect.top, std::max<LONG>(0, rect.right - rect.left),
                 std::max<LONG>(0, rect.bottom - rect.top));
}

// QRect's right and bottom name the last pixel inside, while RECT's name the one after it: a
// widget 80 wide has right() 79 and becomes 80.
RECT ToRect(const QRect& rect) { return RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}; }

// Sends the record through the painter to the control's parent; the answer
// of the message.
LRESULT SendOwnerDraw(QPainter& qtPainter, DRAWITEMSTRUCT& item) {
    // The wrapper lives on the stack, and its address serves as the context handle while the
    // message runs.
    Tesk::CPainter painter(qtPainter, item.hwndItem);
    Painters().insert(&painter);
    item.hDC = &painter;
    // Starts at 0, so a call that ends without an answer counts as not drawn.
    LRESULT answer = 0;
    const HWND parent = ::GetParent(item.hwndItem);
    Tesk::Detail::CallGuarded(
            [&] { answer = ::SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item)); });
    // Must happen before the wrapper goes out of scope; afterwards PainterOf gives null for a
    // handle the parent has kept.
    Painters().erase(&painter);
    return answer;
}

// A QIcon of a normal picture with its disabled form.
QIcon ButtonIcon(const QImage& normal, const QImage& disabled) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
    // Without a disabled picture of its own, the icon gets an embossed one made from the normal
    // picture.
    icon.addPixmap(QPixmap::fromImage(disabled.isNull() ? Tesk::MakeDisabledPicture(normal) : disabled),
                   QIcon::Disabled);
    return icon;
}

// Asks the control's window object for its cursor and shows it.
void AskForCursor(QWidget* widget) {
    const HWND handle = Tesk::Detail::HandleOf(widget);
    Tesk::Detail::CWindowRecord* record = Tesk::Detail::FindWindowRecord(handle);
    if (record == nullptr || record->Object == nullptr) {
        return;
    }
    // A message handler may lead to another cursor request, so the outer owner is kept and put
    // back afterwards.
    const HWND previousOwner = settingCursorOf;
    settingCursorOf = handle;
    // Cleared first, so that a cursor set earlier is not taken for this window's choice.
    chosenCursor = nullptr;
    LRESULT answer = 0;
    Tesk::Detail::CallGuarded([&] {
        // The low word says the mouse is in the client area, the high word which mouse message
        // caused the request.
        answer = ::SendMessageW(handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle),
                                MAKELPARAM(1 /* HTCLIENT */, static_cast<WORD>(WM_MOUSEMOVE)));
    });
    settingCursorOf = previousOwner;
    // Three things must hold: the window answered, it called SetCursor with a cursor, and that
    // cursor is still live. Otherwise the widget goes back to the cursor it inherits.
    if (answer != 0 && chosenCursor != nullptr && Cursors().count(chosenCursor) != 0) {
        widget->setCursor(chosenCursor->Cursor);
        WindowCursors()[handle] = chosenCursor;
    } else {
        widget->unsetCursor();
        WindowCursors().erase(handle);
    }
}

// Mouse entering, moving over and leaving owner-drawn buttons and watched
// statics.
class CMouseFilter : public QObject {
public:
    using QObject::QObject;
    // Returns false on every path, so the widget still handles the event itself after the messages
    // have been sent.
    bool eventFilter(QObject* target, QEvent* event) override {
        // The cast relies on the filter being installed on widgets only, as MakeOwnerDrawnButton
        // and WatchCursor do.
        auto* widget = static_cast<QWidget*>(target);
        const bool ownerDrawn = widget->property(OwnerDrawnProperty).toBool();
        switch (event->type()) {
        case QEvent::Enter: {
            AskForCursor(widget);
            if (ownerDrawn) {
                // Reports the position at once, so the button can show its hot state before the
                // mouse moves again.
                SendMove(widget, widget->mapFromGlobal(QCursor::pos()));
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Moves with a button held reach painted windows through their paint handler.
            if (ownerDrawn && mouse->buttons() == Qt::NoButton) {
                SendMove(widget, mouse->position().toPoint());
            }
            return false;
        }
        case QEvent::Leave:
            if (widget->property(TrackLeaveProperty).toBool()) {
                // Cleared before the message is sent, so a handler that calls TrackMouseEvent
                // again keeps its new request.
                widget->setProperty(TrackLeaveProperty, false);
                const HWND handle = Tesk::Detail::HandleOf(widget);
                Tesk::Detail::CallGuarded([=] { ::SendMessageW(handle, WM_MOUSELEAVE, 0, 0); });
            }
            return false;
        default:
            return false;
        }
    }

private:
    static void SendMove(QWidget* widget, const QPoint& at) {
        const HWND handle = Tesk::Detail::HandleOf(widget);
        // Both coordinates are packed into 16 bits; -1 becomes 0xFFFF, so a receiver must read
        // them back as signed values.
        const LPARAM where = MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y()));
        Tesk::Detail::CallGuarded([=] { ::SendMessageW(handle, WM_MOUSEMOVE, 0, where); });
    }
};

CMouseFilter& MouseFilter() {
    // One filter serves all watched widgets. The application object becomes its parent, so it
    // should exist before the first call.
    static auto* filter = new CMouseFilter(QCoreApplication::instance());
    return *filter;
}

// A push button that its parent paints through WM_DRAWITEM, with Qt's own drawing when the parent
// gives no answer.
class COwnerDrawnButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        const HWND handle = Tesk::Detail::HandleOf(this);
        LRESULT answer = 0;
        if (handle != nullptr) {
            // Lives inside this block so that it ends before the base class paints below; Qt
            // allows one active painter on a widget at a time.
            QPainter qtPainter(this);
            UINT state = 0;
            if (isDown()) {
                state |= ODS_SELECTED;
            }
            if (hasFocus()) {
                state |= ODS_FOCUS;
            }
            if (!isEnabled()) {
                state |= ODS_DISABLED;
            }
            if (isDefault()) {
                state |= ODS_DEFAULT;
            }
            // A button has no items, so item number and item data are 0; the null context is
            // filled in by SendOwnerDraw.
            DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(::GetDlgCtrlID(handle)),
                                0,          ODA_DRAWENTIRE,
                                state,      handle,
                                nullptr,    ToRect(rect()),
                                0};
            answer = SendOwnerDraw(qtPainter, item);
        }
        if (answer == 0) {
            QPushButton::paintEvent(event);
        }
    }
};

// Measures and draws a combo box's list items through its owner.
class COwnerDrawDelegate : public QStyledItemDelegate {
public:
    // The combo box is also the delegate's parent and deletes it, so the plain pointer stays valid
    // for the delegate's lifetime.
    COwnerDrawDelegate(QComboBox* combo_, bool variable_)
        : QStyledItemDelegate(combo_), combo(combo_), variable(variable_) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        const HWND handle = Tesk::Detail::HandleOf(combo);
        if (handle == nullptr) {
            return base;
        }
        // A fixed-height list is measured once.
        if (!variable && fixedHeight >= 0) {
            return QSize(base.width(), fixedHeight);
        }
        // The height starts as the font's height, so a parent that answers without setting it gets
        // that. The item number is the row in a variable list and 0 in a fixed one.
        MEASUREITEMSTRUCT item{ODT_COMBOBOX,
                               static_cast<UINT>(::GetDlgCtrlID(handle)),
                               variable ? static_cast<UINT>(index.row()) : 0,
                               static_cast<UINT>(std::max(0, combo->width())),
                               static_cast<UINT>(option.fontMetrics.height()),
                               static_cast<std::uintptr_t>(index.data(ItemDataRole).toLongLong())};
        LRESULT answer = 0;
        const HWND parent = ::GetParent(handle);
        Tesk::Detail::CallGuarded(
                [&] { answer = ::SendMessageW(parent, WM_MEASUREITEM, item.CtlID, reinterpret_cast<LPARAM>(&item)); });
        // Just the height comes from the parent; the width stays Qt's own.
        const int height = answer != 0 ? static_cast<int>(item.itemHeight) : base.height();
        if (!variable) {
            // Kept even when the parent gave no answer, so a fixed list does not ask again: if
            // Qt's 18 was used for the first item, it holds for the rest.
            fixedHeight = height;
        }
        return QSize(base.width(), height);
    }

    void paint(QPainter* qtPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const HWND handle = Tesk::Detail::HandleOf(combo);
        LRESULT answer = 0;
        if (handle != nullptr) {
            UINT state = 0;
            // The item under the mouse is the list's current one.
            if ((option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) != 0) {
                state |= ODS_SELECTED;
            }
            if ((option.state & QStyle::State_HasFocus) != 0) {
                state |= ODS_FOCUS;
            }
            if (!combo->isEnabled()) {
                state |= ODS_DISABLED;
            }
            DRAWITEMSTRUCT item{ODT_COMBOBOX,
                                static_cast<UINT>(::GetDlgCtrlID(handle)),
                                static_cast<UINT>(index.row()),
                                ODA_DRAWENTIRE,
                                state,
                                handle,
                                nullptr,
                                ToRect(option.rect),
                                static_cast<std::uintptr_t>(index.data(ItemDataRole).toLongLong())};
            // Saved and restored around the message so that a pen, font or clip set by the owner
            // does not carry over to the next item or to the default drawing.
            qtPainter->save();
            answer = SendOwnerDraw(*qtPainter, item);
            qtPainter->restore();
        }
        if (answer == 0) {
            QStyledItemDelegate::paint(qtPainter, option, index);
        }
    }

private:
    QComboBox* combo;
    bool variable;
    // -1 means not measured yet; mutable because sizeHint, which fills it, is const.
    mutable int fixedHeight = -1;
};

} // namespace

namespace Tesk {

// Finds a painter just while SendOwnerDraw is running with it; a context from GetDC is not in this
// set and gives null.
CPainter* PainterOf(HDC dc) {
    auto* painter = static_cast<CPainter*>(dc);
    return Painters().count(painter) != 0 ? painter : nullptr;
}

QImage GetIconImage(HICON icon) {
    CIconBody* body = LiveIcon(icon);
    return body != nullptr ? body->Image : QImage();
}

// The caller owns the new handle and ends it with DestroyIcon; a null image gives a null handle.
HICON CreateIconFromImage(const QImage& image) {
    if (image.isNull()) {
        return nullptr;
    }
    auto* icon = new CIconBody{image.convertToFormat(QImage::Format_ARGB32)};
    Icons().insert(icon);
    return icon;
}

// Draws the picture's shape twice, first in the highlight colour one pixel down and right, then in
// the shadow colour in place. The second pass covers the first where they overlap, which leaves a
// light edge as on an engraved picture.
QImage MakeDisabledPicture(const QImage& picture) {
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    // One pixel larger each way so the shifted pass stays inside: in a 16 by 16 picture, pixel
    // (15, 15) lands at (16, 16) and is cut off again by the final copy.
    QImage result(source.width() + 1, source.height() + 1, QImage::Format_ARGB32);
    result.fill(Qt::transparent);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const QRgb lightPixel = qRgb(GetRValue(light), GetGValue(light), GetBValue(light));
    const QRgb shadowPixel = qRgb(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow));
    // The icon's mask: every pixel that is not (nearly) transparent.
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pass == 0 ? 1 : 0;
        const QRgb colour = pass == 0 ? lightPixel : shadowPixel;
        for (int y = 0; y < source.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            auto* target = reinterpret_cast<QRgb*>(result.scanLine(y + offset));
            for (int x = 0; x < source.width(); ++x) {
                if (qAlpha(row[x]) >= 128) {
                    target[x + offset] = colour;
                }
            }
        }
    }
    return result.copy(0, 0, source.width(), source.height());
}

} // namespace Tesk

HICON LoadIconResource(const std::u16string& name, int cx, int cy) {
    Tesk::EnsureApplication();
    const QIcon named = Tesk::Detail::ResourceIcon(name);
    if (!named.isNull()) {
        // A missing side falls back to 32 on its own, so cx 16 with cy 0 asks for 16 by 32.
        return Tesk::CreateIconFromImage(
                named.pixmap(cx > 0 ? cx : namedIconSide, cy > 0 ? cy : namedIconSide).toImage());
    }
    const QPixmap picture = Tesk::Detail::LoadResourcePicture(name, SS_ICON, QSize(std::max(cx, 0), std::max(cy, 0)));
    if (picture.isNull()) {
        return nullptr;
    }
    QImage image = picture.toImage();
    // Scales only when both sides are given. The proportions are kept, so a 32 by 16 picture asked
    // for at 16 by 16 becomes 16 by 8.
    if (cx > 0 && cy > 0 && image.size() != QSize(cx, cy)) {
        image = image.scaled(cx, cy, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return Tesk::CreateIconFromImage(image);
}

// Makes a new icon that the caller must destroy; it does not depend on the list afterwards. A dead
// list or an index out of range gives a null image and so a null handle.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT /*flags*/) {
    return Tesk::CreateIconFromImage(Tesk::GetImageListImage(list, index));
}

BOOL DestroyIcon(HICON icon) {
    if (LiveIcon(icon) == nullptr) {
        return FALSE;
    }
    Icons().erase(icon);
    delete icon;
    return TRUE;
}

BOOL GetIconSize(HICON icon, SIZE* size) {
    CIconBody* body = LiveIcon(icon);
    if (body == nullptr || size == nullptr) {
        return FALSE;
    }
    *size = SIZE{body->Image.width(), body->Image.height()};
    return TRUE;
}

// Knows the arrow and the hand, and only with a null instance. Each is made on first use and the
// same handle is returned from then on.
HCURSOR LoadCursorW(void* instance, UINT_PTR id) {
    if (instance != nullptr || (id != IDC_ARROW && id != IDC_HAND)) {
        return nullptr;
    }
    static CCursorBody* arrow = nullptr;
    static CCursorBody* hand = nullptr;
    // A reference to the chosen static, so the cursor created below is remembered for the next
    // call.
    CCursorBody*& kept = id == IDC_HAND ? hand : arrow;
    if (kept == nullptr) {
        Tesk::EnsureApplication();
        kept = new CCursorBody{QCursor(id == IDC_HAND ? Qt::PointingHandCursor : Qt::ArrowCursor), true};
        Cursors().insert(kept);
    }
    return kept;
}

HCURSOR LoadCursorResource(const std::u16string& name) {
    Tesk::EnsureApplication();
    unsigned size = 0;
    // RT_GROUP_CURSOR; the images of a cursor group are bitmaps with a hot
    // spot, which the system hand stands for.
    if (Tesk::FindModuleResource(12, name, &size) == nullptr) {
        return nullptr;
    }
    return LoadCursorW(nullptr, IDC_HAND);
}

BOOL DestroyCursor(HCURSOR cursor) {
    if (cursor == nullptr || Cursors().count(cursor) == 0 || cursor->System) {
        return FALSE;
    }
    Cursors().erase(cursor);
    delete cursor;
    return TRUE;
}

// During WM_SETCURSOR this just records the choice, and AskForCursor applies it once the window
// has answered.
HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = chosenCursor;
    chosenCursor = cursor;
    if (settingCursorOf == nullptr) {
        // Outside WM_SETCURSOR: the window under the mouse shows it now.
        if (QWidget* widget = QApplication::widgetAt(QCursor::pos());
            widget != nullptr && cursor != nullptr && Cursors().count(cursor) != 0) {
            widget->setCursor(cursor->Cursor);
        }
    }
    return previous;
}

HCURSOR GetWindowCursor(HWND window) {
    const auto found = WindowCursors().find(window);
    return found != WindowCursors().end() ? found->second : nullptr;
}

// Works for owner-drawn buttons alone, and the request must be made anew after each leave message.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (track == nullptr) {
        return FALSE;
    }
    QWidget* widget = Tesk::Detail::WidgetOf(track->hwndTrack);
    if (widget == nullptr || !widget->property(OwnerDrawnProperty).toBool()) {
        return FALSE;
    }
    // A call without TME_LEAVE withdraws an earlier request.
    widget->setProperty(TrackLeaveProperty, (track->dwFlags & TME_LEAVE) != 0);
    return TRUE;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* region = new CRegionBody;
    region->Path.addRect(QRectF(ToQRect(RECT{left, top, right, bottom})));
    Regions().insert(region);
    return region;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
    auto* region = new CRegionBody;
    // The ellipse sizes are full diameters while Qt wants radii, so an ellipse width of 8 gives a
    // corner radius of 4.
    region->Path.addRoundedRect(QRectF(ToQRect(RECT{left, top, right, bottom})), ellipseWidth / 2.0,
                                ellipseHeight / 2.0);
    Regions().insert(region);
    return region;
}

BOOL DeleteRegion(HRGN region) {
    if (LiveRegion(region) == nullptr) {
        return FALSE;
    }
    Regions().erase(region);
    delete region;
    return TRUE;
}

// Answers -1 for a dead handle, 0 when nothing is clipped, which leaves the region as it was, and
// 1 when the clip was copied into it. The region must already exist.
int GetClipRgn(HDC dc, HRGN region) {
    Tesk::CPainter* painter = Tesk::PainterOf(dc);
    CRegionBody* body = LiveRegion(region);
    if (painter == nullptr || body == nullptr) {
        return -1;
    }
    QPainter& qtPainter = painter->GetQPainter();
    if (!qtPainter.hasClipping()) {
        return 0;
    }
    body->Path = qtPainter.clipPath();
    return 1;
}

int SelectClipRgn(HDC dc, HRGN region) {
    Tesk::CPainter* painter = Tesk::PainterOf(dc);
    if (painter == nullptr) {
        return 0;
    }
    QPainter& qtPainter = painter->GetQPainter();
    // A null region removes the clip, so a caller that got 0 from GetClipRgn can restore the
    // unclipped state this way.
    if (region == nullptr) {
        qtPainter.setClipping(false);
        return 1;
    }
    CRegionBody* body = LiveRegion(region);
    if (body == nullptr) {
        return 0;
    }
    // Replaces the current clip rather than narrowing it; the painter takes the path, so the
    // region can be deleted afterwards.
    qtPainter.setClipPath(body->Path);
    return 2;
}

BOOL FrameRgn(HDC dc, HRGN region, COLORREF colour, int width, int height) {
    Tesk::CPainter* painter = Tesk::PainterOf(dc);
    CRegionBody* body = LiveRegion(region);
    if (painter == nullptr || body == nullptr || width < 1 || height < 1) {
        return FALSE;
    }
    // The frame is the part of the region that does not stay inside it when
    // moved by the frame's thickness in any direction.
    const QPainterPath& path = body->Path;
    // For a 100 by 50 rectangle with width 2 and height 1, the inner part runs from 2 to 98 across
    // and from 1 to 49 down; the frame is what lies outside that.
    const QPainterPath inner = path.intersected(path.translated(width, 0))
                                       .intersected(path.translated(-width, 0))
                                       .intersected(path.translated(0, height))
                                       .intersected(path.translated(0, -height));
    painter->GetQPainter().fillPath(path.subtracted(inner),
                                    QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    return TRUE;
}

namespace Tesk::Detail {

QPushButton* MakeOwnerDrawnButton(QWidget* parent) {
    auto* button = new COwnerDrawnButton(parent);
    button->setFlat(true);
    button->setProperty(OwnerDrawnProperty, true);
    // Without tracking Qt reports moves only while a button is held, and the mouse filter passes
    // none of those on.
    button->setMouseTracking(true);
    button->installEventFilter(&MouseFilter());
    return button;
}

void MakeComboOwnerDrawn(QComboBox* combo, bool variableHeight) {
    combo->setItemDelegate(new COwnerDrawDelegate(combo, variableHeight));
}

// Draws the closed combo box's field through the parent; false means nothing was drawn and the
// caller has to do it.
bool DrawOwnerDrawnComboField(QComboBox* combo, QPainter& painter, const QRect& field) {
    const HWND handle = HandleOf(combo);
    if (handle == nullptr) {
        return false;
    }
    UINT state = ODS_COMBOBOXEDIT;
    if (combo->hasFocus()) {
        state |= ODS_SELECTED | ODS_FOCUS;
    }
    if (!combo->isEnabled()) {
        state |= ODS_DISABLED;
    }
    // With nothing selected this is -1, which the record carries as the largest UINT, together
    // with item data 0.
    const int current = combo->currentIndex();
    DRAWITEMSTRUCT item{ODT_COMBOBOX,
                        static_cast<UINT>(::GetDlgCtrlID(handle)),
                        static_cast<UINT>(current),
                        ODA_DRAWENTIRE,
                        state,
                        handle,
                        nullptr,
                        ToRect(field),
                        current >= 0 ? static_cast<std::uintptr_t>(combo->itemData(current, ItemDataRole).toLongLong())
                                     : 0};
    painter.save();
    const LRESULT answer = SendOwnerDraw(painter, item);
    painter.restore();
    return answer != 0;
}

// For a control that is not owner-drawn, the filter asks for its cursor when the mouse enters and
// sends no move messages.
void WatchCursor(QWidget* control) { control->installEventFilter(&MouseFilter()); }

// Turns a message sent to the parent into its OCM_ form for the control itself. The record is
// passed on by address, so a height set by the control reaches the sender; 0 means no window
// object could answer.
LRESULT ReflectOwnerDraw(HWND parent, UINT message, LPARAM lParam) {
    if (lParam == 0) {
        return 0;
    }
    // A measured item names its control by its identifier only.
    const HWND control =
            message == WM_DRAWITEM
                    ? reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem
                    : ::GetDlgItem(parent, static_cast<int>(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID));
    CWindowRecord* record = FindWindowRecord(control);
    if (record == nullptr || record->Object == nullptr) {
        return 0;
    }
    return ::SendMessageW(control, message == WM_DRAWITEM ? OCM_DRAWITEM : OCM_MEASUREITEM, 0, lParam);
}

// True means the message was handled and result is set; false leaves result untouched for the
// caller to go on.
bool PictureControlProc(HWND window, CWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result) {
    QWidget* widget = record.Widget.data();
    switch (message) {
    case WM_GETTEXT: {
        const std::u16string text = ReadWindowText(record);
        auto* buffer = reinterpret_cast<WCHAR*>(lParam);
        // A size of 0 has to be caught here, because the subtraction below would wrap around.
        if (wParam == 0 || buffer == nullptr) {
            result = 0;
            return true;
        }
        // The size counts the closing zero: with room for 5, "Hello" is cut to "Hell" and the
        // answer is 4.
        const size_t count = std::min<size_t>(text.size(), static_cast<size_t>(wParam) - 1);
        std::copy_n(text.data(), count, buffer);
        buffer[count] = 0;
        result = static_cast<LRESULT>(count);
        return true;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        result = ReflectOwnerDraw(window, message, lParam);
        return true;
    case BM_GETIMAGE:
    case STM_GETIMAGE: {
        const auto found = WindowIcons().find(window);
        result = wParam == IMAGE_ICON && found != WindowIcons().end() ? reinterpret_cast<LRESULT>(found->second) : 0;
        return true;
    }
    case BM_SETIMAGE:
    case STM_SETIMAGE: {
        if (wParam != IMAGE_ICON) {
            result = 0;
            return true;
        }
        auto icon = reinterpret_cast<HICON>(lParam);
        const auto found = WindowIcons().find(window);
        // The old handle is read before the table changes, since the caller gets it back and the
        // table does not free it.
        result = found != WindowIcons().end() ? reinterpret_cast<LRESULT>(found->second) : 0;
        if (icon != nullptr) {
            WindowIcons()[window] = icon;
        } else {
            WindowIcons().erase(window);
        }
        // A null or dead handle gives a null image, which clears the label's picture or the
        // button's icon below.
        const QImage image = GetIconImage(icon);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setPixmap(QPixmap::fromImage(image));
        } else if (auto* button = qobject_cast<QPushButton*>(widget);
                   button != nullptr && !button->property(OwnerDrawnProperty).toBool()) {
            button->setIcon(image.isNull() ? QIcon() : ButtonIcon(image, QImage()));
            button->setIconSize(image.size());
        } else if (widget != nullptr) {
            // Owner-drawn buttons get no Qt icon; they are repainted, and their drawing code can
            // fetch the handle with BM_GETIMAGE.
            widget->update();
        }
        return true;
    }
    case BCM_SETIMAGELIST: {
        const auto* pictures = reinterpret_cast<const BUTTON_IMAGELIST*>(lParam);
        auto* button = qobject_cast<QPushButton*>(widget);
        if (pictures == nullptr || button == nullptr) {
            result = FALSE;
            return true;
        }
        // The count is 0 for a null list, a dead one and an empty one alike.
        const int count = ImageList_GetImageCount(pictures->himl);
        if (count <= 0) {
            button->setIcon(QIcon());
            // The icon is cleared in all these cases, but only a null list is a proper request to
            // remove it and answers TRUE.
            result = pictures->himl == nullptr ? TRUE : FALSE;
            return true;
        }
        const QImage normal = GetImageListImage(pictures->himl, 0);
        // Button image lists run normal, hot, pressed, disabled, so the disabled picture is at
        // index 3. A list with fewer than 4 pictures gets one made from the normal picture.
        const QImage disabled = count >= 4 ? GetImageListImage(pictures->himl, 3) : QImage();
        button->setIcon(ButtonIcon(normal, disabled));
        button->setIconSize(normal.size());
        result = TRUE;
        return true;
    }
    default:
        return false;
    }
}

} // namespace Tesk::Detail
