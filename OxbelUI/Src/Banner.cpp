/*
 * Shows short messages in a strip, a bold heading over a body text, with two arrow glyphs at the
 * top right corner for stepping back and forth. The pane holds no message list: Start and the
 * arrow clicks ask the callback for a message, which fills heading and body in place, and a
 * repaint follows. The window passes left clicks on to the pane and the rest to its base class.
 * GetHeight and Paint follow the same layout arithmetic but measure text by different means, so a
 * layout change has to go into both. Create comes before Start, because it stores the callback.
 */
#include "OxbelUI/Banner.h"

#include "OxObj/Exception.h"
#include "Tesk/Bitmap.h"
#include "Tesk/Paint.h"
#include "Tesk/QtAccess.h"
#include "Tesk/Window.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace OxbelUI {

const WCHAR* const BannerPaneClassName = u"OxbelUI.BannerPaneClass";

namespace {

// The arrows' boxes at the top right corner, each this many pixels square.
constexpr int arrowSize = 14;
// Pixels between the heading block and the body; GetHeight adds them only when there is a body.
constexpr int headingGap = 3;

std::u16string Text(const OxObj::CUnicodeString& text) { return std::u16string(text.View()); }

class CBannerPane;

class CBannerWindow : public Tesk::CWindow {
public:
    explicit CBannerWindow(CBannerPane& pane) : pane(pane) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CBannerPane& pane;
};

class CBannerPane : public IBannerPane, public OxObj::CObject {
public:
    // Takes the window down while the pane's members still exist, since the paint handler set in
    // Create captures this.
    ~CBannerPane() override { Destroy(); }

    // Refuses a second window, an invalid parent and a null callback. The window starts hidden, as
    // wide as the parent's client area and 40 pixels high. The callback is kept as a plain
    // pointer, so it must live as long as the pane may call it.
    bool Create(HWND parent, IBannerPaneCallback* callback_, int, int margin_) override {
        if (window.IsWindow() || !::IsWindow(parent) || callback_ == nullptr) {
            return false;
        }
        callback = callback_;
        margin = std::max(0, margin_);
        const RECT client = Tesk::CWindow(parent).GetClientRect();
        if (!window.Create(u"OxbelBanner", u"", WS_CHILD, RECT{0, 0, client.right, 40}, parent)) {
            return false;
        }
        Tesk::SetPaintHandler(window, [this](Tesk::CPainter& painter) { Paint(painter); });
        return true;
    }
    HWND GetWindow() const override { return window.GetSafeHwnd(); }

    // Gives 0 without a window. With margin 8 and width 300 the text gets 300 - 16 - 28 = 256
    // pixels; a heading 16 high and a body 32 high then need 16 + 16 + 3 + 32 = 67.
    int GetHeight(int width) const override {
        QWidget* widget = Tesk::GetWidget(window);
        if (widget == nullptr) {
            return 0;
        }
        const int textWidth = std::max(1, width - 2 * margin - 2 * arrowSize);
        QFont bold = widget->font();
        bold.setBold(true);
        const int flags = Qt::TextWordWrap;
        // The height of 100000 is just room to wrap in: the measured text alone decides the
        // result.
        const int headingHeight =
                QFontMetrics(bold).boundingRect(QRect(0, 0, textWidth, 100000), flags, ToQ(heading)).height();
        const int bodyHeight = body.IsEmpty() ? 0
                                              : QFontMetrics(widget->font())
                                                        .boundingRect(QRect(0, 0, textWidth, 100000), flags, ToQ(body))
                                                        .height();
        // The heading counts as at least one arrow high, so that the arrow boxes fit beside a
        // short or empty heading.
        return 2 * margin + std::max(headingHeight, arrowSize) + (bodyHeight > 0 ? headingGap + bodyHeight : 0);
    }

    void Destroy() override {
        if (window.IsWindow()) {
            window.DestroyWindow();
        }
    }

    // Without a next message the pane keeps the texts it has.
    void Start() override {
        if (callback != nullptr && callback->HasNext()) {
            callback->ShowNext(heading, body);
            Refresh();
        }
    }

    OxObj::CUnicodeString GetHeading() const override { return heading; }
    OxObj::CUnicodeString GetBody() const override { return body; }

    // Takes client coordinates. The arrow boxes are tested first, so a click on a greyed arrow
    // ends there and does not count as a click on the message.
    void ClickAt(int x, int y) override {
        if (callback == nullptr) {
            return;
        }
        const RECT previous = ArrowRect(1);
        const RECT next = ArrowRect(0);
        // Right and bottom edges are outside, so a click on the edge the two boxes share belongs
        // to one of them.
        auto inside = [x, y](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
        if (inside(previous)) {
            if (callback->CanShowPrevious()) {
                callback->ShowPrevious(heading, body);
                Refresh();
            }
        } else if (inside(next)) {
            if (callback->CanShowNext()) {
                callback->ShowNext(heading, body);
                Refresh();
            }
        } else if (!heading.IsEmpty() || !body.IsEmpty()) {
            callback->OnClick();
        }
    }

private:
    static QString ToQ(const OxObj::CUnicodeString& text) {
        return QString::fromUtf16(text.View().data(), static_cast<qsizetype>(text.View().size()));
    }

    // The arrow boxes from the right edge: 0 the next, 1 the previous one.
    RECT ArrowRect(int fromRight) const {
        // With a client width of 300 and margin 8 the next arrow spans 278 to 292 and the previous
        // one 264 to 278.
        const RECT client = window.IsWindow() ? window.GetClientRect() : RECT{0, 0, 0, 0};
        const int right = client.right - margin - fromRight * arrowSize;
        return RECT{right - arrowSize, margin, right, margin + arrowSize};
    }

    void Refresh() {
        if (window.IsWindow()) {
            ::InvalidateRect(window, nullptr, FALSE);
        }
    }

    // Arrows that lead nowhere are drawn grey, not left out, so the text width stays the same for
    // each message.
    void Paint(Tesk::CPainter& painter) {
        const RECT client = window.GetClientRect();
        painter.FillRect(client, GetSysColor(COLOR_WINDOW));
        const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
        const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
        const bool previous = callback != nullptr && callback->CanShowPrevious();
        const bool next = callback != nullptr && callback->CanShowNext();
        painter.DrawText(u"\u2039", ArrowRect(1), DT_CENTER | DT_VCENTER | DT_SINGLELINE, previous ? text : grey);
        painter.DrawText(u"\u203A", ArrowRect(0), DT_CENTER | DT_VCENTER | DT_SINGLELINE, next ? text : grey);
        const int textRight = client.right - margin - 2 * arrowSize;
        const int width = std::max(1, textRight - margin);
        Tesk::CFontSpec bold;
        bold.Bold = true;
        painter.SelectFont(bold);
        const int headingHeight = painter.MeasureTextHeight(Text(heading), width, DT_WORDBREAK | DT_NOPREFIX);
        painter.DrawText(Text(heading), RECT{margin, margin, textRight, margin + headingHeight},
                         DT_WORDBREAK | DT_NOPREFIX, text);
        painter.SelectFont(Tesk::CFontSpec());
        const int top = margin + std::max(headingHeight, arrowSize) + headingGap;
        painter.DrawText(Text(body), RECT{margin, top, textRight, client.bottom - margin}, DT_WORDBREAK | DT_NOPREFIX,
                         text);
    }

    IBannerPaneCallback* callback = nullptr;
    int margin = 0;
    OxObj::CUnicodeString heading;
    OxObj::CUnicodeString body;
    // Declared last and so destroyed first, before the texts its paint handler reads.
    CBannerWindow window{*this};
};

LRESULT CBannerWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        // The casts to short keep the sign of the packed 16-bit coordinates: -1 would otherwise
        // arrive as 65535.
        pane.ClickAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}

const OxObj::CRegisterCreateObject<CBannerPane> registerBanner(BannerPaneClassName);

} // namespace

} // namespace OxbelUI
