/*
 * Lets windows paint themselves through a handler written against Windows drawing calls, with Qt
 * doing the drawing. SetPaintHandler stores the handler in one event filter shared by the whole
 * application and installs that filter on the window's widget. On a paint event the filter opens a
 * QPainter on the widget, wraps it in a CPainter and calls the handler; mouse, wheel and some key
 * events are turned into window messages for the same window. The measuring functions further down
 * work outside a paint event and use the widget's own font, so their results match what CPainter
 * draws later.
 */
#include "Tesk/Paint.h"

#include "Tesk/App.h"
#include "Tesk/OwnerDraw.h"
#include "Drawing/BitmapObjects.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>

namespace Tesk {

namespace {

QColor ToQColor(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

// Windows rectangles exclude their right and bottom edge, so the size is the plain difference:
// {10, 20, 60, 45} becomes a box of 50 by 25 at (10, 20), whose last column is 59. A reversed
// rectangle becomes an empty one instead of one with a negative size.
QRect ToQRect(const RECT& rect) {
    return QRect(rect.left, rect.top, std::max<LONG>(0, rect.right - rect.left),
                 std::max<LONG>(0, rect.bottom - rect.top));
}

// DT_CENTER wins over DT_RIGHT, and DT_VCENTER over DT_BOTTOM, when both are given; left and top
// apply when neither is.
int QtTextFlags(UINT format) {
    int flags = (format & DT_CENTER) != 0  ? Qt::AlignHCenter
                : (format & DT_RIGHT) != 0 ? Qt::AlignRight
                                           : Qt::AlignLeft;
    flags |= (format & DT_VCENTER) != 0 ? Qt::AlignVCenter : (format & DT_BOTTOM) != 0 ? Qt::AlignBottom : Qt::AlignTop;
    // DT_SINGLELINE cancels word wrapping.
    if ((format & DT_WORDBREAK) != 0 && (format & DT_SINGLELINE) == 0) {
        flags |= Qt::TextWordWrap;
    }
    return flags;
}

QString DrawnText(const std::u16string& text, UINT format) {
    QString shown = Detail::ToQString(text);
    // With the carriage returns gone, a "\r\n" pair leaves one "\n", which counts as a single line
    // break.
    shown.remove(QLatin1Char('\r'));
    if ((format & DT_NOPREFIX) == 0) {
        // A single "&" marks an access key and is not drawn; "&&" draws one.
        QString plain;
        for (int i = 0; i < shown.size(); ++i) {
            // The character after the mark is copied without being looked at, which is how "&&"
            // yields one "&". An "&" at the very end has nothing to mark and stays: "Save &As &&
            // Exit&" becomes "Save As & Exit&".
            if (shown[i] == QLatin1Char('&') && i + 1 < shown.size()) {
                ++i;
            }
            plain += shown[i];
        }
        shown = plain;
    }
    return shown;
}

// Gives the virtual key for the arrow keys, Space and both Enter keys; 0 means the release is not
// passed on as a message.
WORD ArrowKeyOf(int key) {
    switch (key) {
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    default:
        return 0;
    }
}

// Paints the windows that have a handler and passes their mouse and key
// releases to their window objects.
class CPaintFilter : public QObject {
public:
    using QObject::QObject;
    // Keyed by widget. SetPaintHandler adds and removes the entries together with the installed
    // filter.
    std::map<const QObject*, std::function<void(CPainter&)>> Handlers;

    // Returning true ends the event here, false lets the widget handle it too. The window code
    // that a message reaches may change or clear its handler, so the entry found must not be used
    // after a send.
    bool eventFilter(QObject* target, QEvent* event) override {
        const auto found = Handlers.find(target);
        if (found == Handlers.end()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(target);
        const HWND handle = Detail::HandleOf(widget);
        switch (event->type()) {
        case QEvent::Paint: {
            // The handler is copied because it may call SetPaintHandler for its own window, which
            // would replace or destroy the stored function while it is still running.
            const auto handler = found->second;
            // CPainter only refers to this painter, so it has to be declared first and thereby
            // destroyed last.
            QPainter qtPainter(widget);
            CPainter painter(qtPainter, handle);
            Detail::CallGuarded([&] { handler(painter); });
            // The widget's own painting is skipped; the handler draws the whole window.
            return true;
        }
        case QEvent::MouseMove: {
            // Qt sends moves with a button held to the widget the press was in,
            // as a captured mouse does.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if ((mouse->buttons() & Qt::LeftButton) == 0) {
                return false;
            }
            const QPoint at = mouse->position().toPoint();
            // The casts keep the low 16 bits, so a drag beyond the left or top edge survives: x =
            // -3 is sent as 0xFFFD and reads as -3 again when taken as a signed 16-bit value.
            const LPARAM where = MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y()));
            Detail::CallGuarded([=] { ::SendMessageW(handle, WM_MOUSEMOVE, MK_LBUTTON, where); });
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            const QPoint at = mouse->position().toPoint();
            const UINT message = event->type() == QEvent::MouseButtonPress     ? WM_LBUTTONDOWN
                                 : event->type() == QEvent::MouseButtonRelease ? WM_LBUTTONUP
                                                                               : WM_LBUTTONDBLCLK;
            const LPARAM where = MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y()));
            Detail::CallGuarded([=] { ::SendMessageW(handle, message, 0, where); });
            // A push button still clicks on its release.
            return false;
        }
        case QEvent::Wheel: {
            const int distance = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (distance == 0) {
                return false;
            }
            // The distance travels in the high word as a signed 16-bit value: one notch towards
            // the user, -120, is sent as 0xFF88.
            const WPARAM wParam = MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(distance)));
            Detail::CallGuarded([=] { ::SendMessageW(handle, WM_MOUSEWHEEL, wParam, 0); });
            // The widget's own handling (and a scrolling parent's) goes on.
            return false;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            const WORD virtualKey = ArrowKeyOf(key->key());
            // A held key produces repeated releases in Qt; skipping those leaves one WM_KEYUP for
            // the real release.
            if (virtualKey == 0 || key->isAutoRepeat()) {
                return false;
            }
            Detail::CallGuarded([=] { ::SendMessageW(handle, WM_KEYUP, virtualKey, 1); });
            return true;
        }
        case QEvent::Destroy:
            Handlers.erase(found);
            return false;
        default:
            return false;
        }
    }
};

// The application object must exist before the filter is created, since it becomes the filter's
// parent.
CPaintFilter& PaintFilter() {
    EnsureApplication();
    static CPaintFilter* filter = new CPaintFilter(QCoreApplication::instance());
    return *filter;
}

} // namespace

// Shapes are drawn without smoothing so that the edges of rectangles stay sharp, while text is
// smoothed. Without a widget the painter keeps the font it came with.
CPainter::CPainter(QPainter& painter_, HWND window_) : painter(painter_), window(window_) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (QWidget* widget = Detail::WidgetOf(window)) {
        painter.setFont(widget->font());
    }
}

CPainter::~CPainter() = default;

void CPainter::FillRect(const RECT& rect, COLORREF colour) { painter.fillRect(ToQRect(rect), ToQColor(colour)); }

void CPainter::FillRoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight, COLORREF colour) {
    QPainterPath path;
    // The corner sizes are the full width and height of the corner's ellipse, but Qt takes radii.
    // Dividing by 2.0 keeps the half pixel of odd sizes: 9 gives 4.5.
    path.addRoundedRect(QRectF(ToQRect(rect)), ellipseWidth / 2.0, ellipseHeight / 2.0);
    painter.fillPath(path, ToQColor(colour));
}

void CPainter::DrawImage(HIMAGELIST list, int index, int x, int y) {
    const QImage image = GetImageListImage(list, index);
    if (!image.isNull()) {
        painter.drawImage(QPoint(x, y), image);
    }
}

// With blending on, the image is mixed half and half with the blend colour: an opaque channel
// value of 200 over a blend value of 100 comes out as 150.
void CPainter::DrawImage(HIMAGELIST list, int index, int x, int y, const RECT& clip, bool blended, COLORREF blend) {
    const QImage image = GetImageListImage(list, index);
    if (image.isNull()) {
        return;
    }
    // Clip and opacity are set on the shared painter, so they have to be restored or they would
    // affect everything the handler draws next.
    painter.save();
    painter.setClipRect(ToQRect(clip));
    if (blended) {
        // The fill comes before the opacity is lowered, so the blend colour itself is laid down at
        // full strength.
        painter.fillRect(QRect(QPoint(x, y), image.size()).intersected(ToQRect(clip)), ToQColor(blend));
        painter.setOpacity(0.5);
    }
    painter.drawImage(QPoint(x, y), image);
    painter.restore();
}

void CPainter::DrawDisabledImage(HIMAGELIST list, int index, int x, int y) {
    const QImage image = GetImageListImage(list, index);
    if (!image.isNull()) {
        painter.drawImage(QPoint(x, y), MakeDisabledPicture(image));
    }
}

void CPainter::DrawIcon(CIconBody* icon, int x, int y, bool disabled) {
    const QImage image = GetIconImage(icon);
    if (!image.isNull()) {
        painter.drawImage(QPoint(x, y), disabled ? MakeDisabledPicture(image) : image);
    }
}

// Opacity runs from 0, which draws nothing, to 255, which covers what is below; 128 is about half.
void CPainter::BlendRect(const RECT& rect, COLORREF colour, BYTE opacity) {
    if (opacity == 0) {
        return;
    }
    QColor blended = ToQColor(colour);
    blended.setAlpha(opacity);
    painter.fillRect(ToQRect(rect), blended);
}

// Uses the colour the widget itself would have as background, and the system's button face when
// the window has no widget.
void CPainter::FillBackground(const RECT& rect) {
    QWidget* widget = Detail::WidgetOf(window);
    const QColor colour = widget != nullptr ? widget->palette().color(widget->backgroundRole())
                                            : QColor(ToQColor(GetSysColor(COLOR_BTNFACE)));
    painter.fillRect(ToQRect(rect), colour);
}

void CPainter::DrawBitmap(HBITMAP bitmap, int x, int y) {
    QImage image;
    if (Detail::GetBitmapImage(bitmap, image)) {
        painter.drawImage(QPoint(x, y), image);
    }
}

void CPainter::DrawFocusRect(const RECT& rect) {
    const QRect box = ToQRect(rect);
    // A box less than two pixels wide or high has no room for two opposite edges and is left
    // undrawn.
    if (box.width() < 2 || box.height() < 2) {
        return;
    }
    painter.save();
    QPen pen(ToQColor(GetSysColor(COLOR_WINDOWTEXT)));
    pen.setStyle(Qt::DotLine);
    // A cosmetic pen keeps its width whatever scaling the painter has.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt's outline reaches one pixel beyond the given width and height. Shrinking the box by one
    // keeps it inside: for a width of 10 the side lines are at 0 and 9.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.restore();
}

// Draws the frame in the widget's style, or the application's without a widget, and returns the
// area left for the contents. The look follows the ODS_ flags passed in, not the widget's current
// state.
RECT CPainter::DrawPushButtonFrame(const RECT& rect, UINT state) {
    QWidget* widget = Detail::WidgetOf(window);
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    QStyleOptionButton option;
    if (widget != nullptr) {
        option.initFrom(widget);
    }
    // initFrom has also filled in the widget's own rectangle and state, so both are overwritten
    // after it; palette, font metrics and layout direction are kept from the widget.
    option.rect = ToQRect(rect);
    option.state = QStyle::State_None;
    if ((state & ODS_DISABLED) == 0) {
        option.state |= QStyle::State_Enabled;
    }
    option.state |= (state & ODS_SELECTED) != 0 ? QStyle::State_Sunken : QStyle::State_Raised;
    if ((state & ODS_HOTLIGHT) != 0) {
        option.state |= QStyle::State_MouseOver;
    }
    if ((state & ODS_FOCUS) != 0) {
        option.state |= QStyle::State_HasFocus;
    }
    // A focused button is drawn as the default button as well.
    if ((state & (ODS_DEFAULT | ODS_FOCUS)) != 0) {
        option.features |= QStyleOptionButton::DefaultButton;
    }
    style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, widget);
    const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, widget);
    // QRect's right and bottom are the last pixels inside, whereas a RECT ends one past them,
    // hence the added 1.
    return RECT{contents.left(), contents.top(), contents.right() + 1, contents.bottom() + 1};
}

// The line is two pixels high and lies inside the rectangle: for one from 0 to 20 the shadow is on
// row 18 and the highlight on row 19.
void CPainter::DrawEtchedBottomLine(const RECT& rect) {
    const QRect box = ToQRect(rect);
    if (box.isEmpty()) {
        return;
    }
    painter.save();
    painter.setPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
    painter.drawLine(box.left(), box.bottom() - 1, box.right(), box.bottom() - 1);
    painter.setPen(ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
    painter.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
    painter.restore();
}

void CPainter::SelectWindowFont() {
    if (QWidget* widget = Detail::WidgetOf(window)) {
        painter.setFont(widget->font());
    }
}

// An empty face or a height of 0 or less keeps the window font's value. Bold, italic and underline
// are always taken from the spec, so a false there removes them even if the window's font has
// them.
void CPainter::SelectFont(const CFontSpec& spec) {
    QFont font;
    if (QWidget* widget = Detail::WidgetOf(window)) {
        font = widget->font();
    }
    if (!spec.Face.empty()) {
        font.setFamily(Detail::ToQString(spec.Face));
    }
    if (spec.PixelHeight > 0) {
        font.setPixelSize(spec.PixelHeight);
    }
    font.setBold(spec.Bold);
    font.setItalic(spec.Italic);
    font.setUnderline(spec.Underline);
    painter.setFont(font);
}

// Text is cut off at the rectangle's edges. Line breaks become spaces only with DT_SINGLELINE, and
// only then can an ellipsis be added.
void CPainter::DrawText(const std::u16string& text, const RECT& rect, UINT format, COLORREF colour) {
    painter.save();
    painter.setClipRect(ToQRect(rect));
    painter.setPen(ToQColor(colour));
    QString shown = DrawnText(text, format);
    if ((format & DT_SINGLELINE) != 0) {
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // A text as wide as its measured width fits: Qt's eliding works in
        // fractions of a pixel and would cut a text measured to fit.
        const int width = std::max<LONG>(0, rect.right - rect.left);
        if ((format & DT_END_ELLIPSIS) != 0 && painter.fontMetrics().horizontalAdvance(shown) > width) {
            shown = painter.fontMetrics().elidedText(shown, Qt::ElideRight, width);
        }
    }
    painter.drawText(ToQRect(rect), QtTextFlags(format), shown);
    painter.restore();
}

int CPainter::MeasureTextHeight(const std::u16string& text, int width, UINT format) {
    // The box is made far taller than needed so that only the width decides where lines wrap. A
    // width below 1 is raised to 1.
    const QRect bounds = painter.fontMetrics().boundingRect(QRect(0, 0, std::max(width, 1), 100000),
                                                            QtTextFlags(format), DrawnText(text, format));
    return bounds.height();
}

// Measures one line of text exactly as given: an "&" counts with its width here, unlike in
// MeasureTextHeight, which removes access-key marks.
SIZE CPainter::MeasureText(const std::u16string& text) {
    const QFontMetrics metrics = painter.fontMetrics();
    return SIZE{metrics.horizontalAdvance(Detail::ToQString(text)), metrics.height()};
}

namespace {

// The window's font and its metrics on the window itself, as its painter
// measures them (the screen's resolution alone may differ from the window's).
QFont WindowFont(HWND window) {
    EnsureApplication();
    QWidget* widget = Detail::WidgetOf(window);
    return widget != nullptr ? widget->font() : QApplication::font();
}

QFontMetrics WindowFontMetrics(HWND window) {
    QWidget* widget = Detail::WidgetOf(window);
    return widget != nullptr ? QFontMetrics(widget->font(), widget) : QFontMetrics(WindowFont(window));
}

} // namespace

// Only text with DT_WORDBREAK, without DT_SINGLELINE and with a positive width is wrapped; any
// other text is measured as one line with its line breaks turned into spaces.
SIZE MeasureWindowText(HWND window, const std::u16string& text, int width, UINT format) {
    const QFontMetrics metrics = WindowFontMetrics(window);
    const QString shown = DrawnText(text, format);
    if ((format & DT_SINGLELINE) != 0 || (format & DT_WORDBREAK) == 0 || width <= 0) {
        QString line = shown;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return SIZE{metrics.horizontalAdvance(line), metrics.height()};
    }
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 100000), QtTextFlags(format), shown);
    // An empty text still takes the height of one line.
    return SIZE{bounds.width(), std::max(bounds.height(), metrics.height())};
}

CFontMetrics GetWindowFontMetrics(HWND window) {
    const QFontMetrics metrics = WindowFontMetrics(window);
    return CFontMetrics{metrics.ascent(), metrics.descent(), metrics.height()};
}

// Gives the height of the visible outlines, not of the font's line. The edges are rounded
// outwards: a top of -11.3 and a bottom of 0.2 give 1 - (-12) = 13. Text without outlines, such as
// spaces, gives 0.
int GetGlyphHeight(HWND window, const std::u16string& text) {
    QFont font = WindowFont(window);
    if (QWidget* widget = Detail::WidgetOf(window)) {
        // The outline in the window's own resolution.
        font = QFont(font, widget);
    }
    QPainterPath path;
    path.addText(0, 0, font, Detail::ToQString(text));
    const QRectF bounds = path.boundingRect();
    return bounds.isEmpty() ? 0 : static_cast<int>(std::ceil(bounds.bottom()) - std::floor(bounds.top()));
}

// An empty handler hands painting back to the widget. Returns false only when the window has no
// widget.
bool SetPaintHandler(HWND window, std::function<void(CPainter&)> handler) {
    QWidget* widget = Detail::WidgetOf(window);
    if (widget == nullptr) {
        return false;
    }
    CPaintFilter& filter = PaintFilter();
    if (handler) {
        // Installing a filter again would move it ahead of the widget's other filters, so
        // replacing a handler leaves it where it is.
        if (filter.Handlers.find(widget) == filter.Handlers.end()) {
            widget->installEventFilter(&filter);
        }
        filter.Handlers[widget] = std::move(handler);
    } else {
        filter.Handlers.erase(widget);
        widget->removeEventFilter(&filter);
    }
    // Schedules a repaint, so that what the previous handler or the widget drew does not stay on
    // screen.
    widget->update();
    return true;
}

int GetScreenBitsPerPixel() {
    EnsureApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 32 bits are assumed.
    return screen != nullptr ? screen->depth() : 32;
}

std::vector<std::u16string> GetFontFamilies() {
    EnsureApplication();
    std::vector<std::u16string> families;
    for (const QString& family : QFontDatabase::families()) {
        families.push_back(Detail::FromQString(family));
    }
    return families;
}

// The colour passed in is the dialog's first choice and receives the result. It is left unchanged
// when the user cancels or when running headless, where no dialog is opened.
bool ChooseColor(HWND owner, COLORREF& colour) {
    if (IsHeadless()) {
        return false;
    }
    const QColor chosen = QColorDialog::getColor(ToQColor(colour), Detail::WidgetOf(owner));
    if (!chosen.isValid()) {
        return false;
    }
    colour = RGB(static_cast<BYTE>(chosen.red()), static_cast<BYTE>(chosen.green()), static_cast<BYTE>(chosen.blue()));
    return true;
}

} // namespace Tesk
