// Windows drawn by their own code: a paint handler replaces a window's own
// look and draws it through a painter (filled rectangles, rounded boxes,
// pictures of image lists and text), and the window's left-button presses,
// moves with the button held, releases and double clicks and its key releases
// reach its window object as WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP,
// WM_LBUTTONDBLCLK and WM_KEYUP (mouse positions in client coordinates), its
// wheel turns as WM_MOUSEWHEEL (the distance in the high word of wParam,
// positive away from the user, WHEEL_DELTA a notch).
#pragma once

#include "Tesk/Bitmap.h"
#include "Tesk/ImageList.h"
#include "Tesk/WinUser.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;
struct CIconBody;

// A static control's clicks (WM_COMMAND of a control with SS_NOTIFY).
constexpr WORD STN_CLICKED = 0;
constexpr WORD STN_DBLCLK = 1;

// The colour of disabled text (GetSysColor).
constexpr int COLOR_GRAYTEXT = 17;

// Text drawing flags.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

constexpr int WHEEL_DELTA = 120;

namespace Tesk {

// A font described for drawing: a face, a character height in pixels and
// its style. An empty face is the window's own font.
struct CFontSpec {
    std::u16string Face;
    int PixelHeight = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

class CPainter {
public:
    // Draws on the window's widget while it paints (used by the paint handler).
    explicit CPainter(QPainter& painter, HWND window);
    CPainter(const CPainter&) = delete;
    CPainter& operator=(const CPainter&) = delete;
    ~CPainter();

    HWND GetWindow() const { return window; }
    void FillRect(const RECT& rect, COLORREF colour);
    // The rectangle with corners rounded by an ellipse of the given size.
    void FillRoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight, COLORREF colour);
    // The picture of the list at the point; nothing for an unknown picture.
    void DrawImage(HIMAGELIST list, int index, int x, int y);
    // As DrawImage, clipped to the rectangle; a blended picture is drawn half
    // transparent over the blend colour (as a disabled picture shows).
    void DrawImage(HIMAGELIST list, int index, int x, int y, const RECT& clip, bool blended, COLORREF blend);
    // The picture of the list in its embossed grey (disabled) form.
    void DrawDisabledImage(HIMAGELIST list, int index, int x, int y);
    // The icon at the point, as it is or in its embossed grey (disabled) form.
    void DrawIcon(CIconBody* icon, int x, int y, bool disabled = false);
    // The colour blended over what is there with the opacity (0 transparent,
    // 255 a plain fill).
    void BlendRect(const RECT& rect, COLORREF colour, BYTE opacity);
    // Fills the rectangle with the window's background, as its parent shows it.
    void FillBackground(const RECT& rect);
    // The bitmap's picture at the point.
    void DrawBitmap(HBITMAP bitmap, int x, int y);
    // The dotted rectangle of a focused control.
    void DrawFocusRect(const RECT& rect);
    // The frame and face of a push button in the desktop's style (ODS_ state:
    // pressed, disabled, hot, focused or default); returns the rectangle
    // inside the frame.
    RECT DrawPushButtonFrame(const RECT& rect, UINT state);
    // An etched line along the bottom edge of the rectangle.
    void DrawEtchedBottomLine(const RECT& rect);
    // Selects the font the text below is drawn and measured in.
    void SelectFont(const CFontSpec& font);
    // Draws the text in the rectangle, clipped to it, in the colour (DT_ flags;
    // line breaks of the text are kept; with DT_SINGLELINE and DT_END_ELLIPSIS
    // a text too wide ends in "...").
    void DrawText(const std::u16string& text, const RECT& rect, UINT format, COLORREF colour);
    // The height the text takes drawn in the width with the flags.
    int MeasureTextHeight(const std::u16string& text, int width, UINT format);
    // The width and height of the text on one line.
    SIZE MeasureText(const std::u16string& text);
    // Selects the window's font again (after SelectFont).
    void SelectWindowFont();

    // For layers drawn with Qt: the painter underneath.
    QPainter& GetQPainter() { return painter; }

private:
    QPainter& painter;
    HWND window;
};

// The size a text takes in the window's font: on one line (DT_SINGLELINE),
// or wrapped into the width (DT_WORDBREAK); a width of 0 or less does not
// wrap. An empty text has the height of one line and width 0.
SIZE MeasureWindowText(HWND window, const std::u16string& text, int width, UINT format);
// The metrics of the window's font: the height above the base line, below
// it, and of a line.
struct CFontMetrics {
    int Ascent = 0;
    int Descent = 0;
    int Height = 0;
};
CFontMetrics GetWindowFontMetrics(HWND window);
// The height of the visible glyphs of the text in the window's font (the
// bounding box of their outlines); 0 for a text without glyph area.
int GetGlyphHeight(HWND window, const std::u16string& text);

// Every paint of the window runs the handler in place of the window's own
// drawing; an empty handler gives the window its own look back. False for a
// window that is not live.
bool SetPaintHandler(HWND window, std::function<void(CPainter&)> handler);

// The colour depth of the screen in bits per pixel.
int GetScreenBitsPerPixel();

// The font families the screen offers, as the font list shows them.
std::vector<std::u16string> GetFontFamilies();

// The colour picker over the owner, starting at the colour; false (colour
// unchanged) when the user cancels or nobody can answer (no display).
bool ChooseColor(HWND owner, COLORREF& colour);

} // namespace Tesk
