// Scroll bar controls: a bar that tells its parent of every request
// (WM_VSCROLL or WM_HSCROLL with the SB_ code in the low word and, for the
// thumb codes, the track position in the high word; lParam the bar's
// handle) and moves only when its owner sets its position, as the owner
// decides what a request does.
#pragma once

#include "Tesk/Window.h"

constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_ENDSCROLL = 8;

constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr DWORD SBS_BOTTOMALIGN = 0x0004;
constexpr DWORD SBS_RIGHTALIGN = 0x0004;

namespace Tesk {

// The range, page and position of a bar, as Windows counts them: the
// position runs from Min to Max - Page + 1.
struct CScrollBarState {
    int Min = 0;
    int Max = 0;
    int Page = 0;
    int Pos = 0;
    bool operator==(const CScrollBarState&) const = default;
};

class CScrollBar : public CWindow {
public:
    // A vertical bar with SBS_VERT, else horizontal; hidden without
    // WS_VISIBLE, disabled with WS_DISABLED. False when the parent is not a
    // window or this object has one already.
    bool Create(DWORD style, const RECT& rect, HWND parent, UINT id);
    void SetState(const CScrollBarState& state);
    CScrollBarState GetState() const;
    void SetPos(int position);
    int GetPos() const;
    // Where the thumb is while it is dragged (the position otherwise).
    int GetTrackPos() const;
    bool IsVertical() const;
    // True while the user drags the thumb.
    bool IsTracking() const;
    // Where the thumb is drawn now, in screen coordinates (empty without a bar).
    RECT GetThumbRect() const;
};

} // namespace Tesk
