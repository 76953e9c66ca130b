// Child controls anchored to the right and bottom edges of their parent: each
// control is measured when it is added, and Layout moves and stretches all
// of them in one deferred batch so that each keeps its distances to those
// edges.
#pragma once

#include "OxObj/Array.h"
#include "Tesk/Window.h"

// Anchor flags.
constexpr DWORD DCS_KEEP_WIDTH = 0x1;
constexpr DWORD DCS_KEEP_HEIGHT = 0x2;
constexpr DWORD DCS_ANCHOR_RIGHT = 0x4;
constexpr DWORD DCS_ANCHOR_BOTTOM = 0x8;
// Reserved for a rectangle given by the caller; Add rejects it.
constexpr DWORD DCS_INITIAL_RECT = 0x10;

// The combinations in use.
constexpr DWORD DCS_FIXED = DCS_KEEP_WIDTH | DCS_KEEP_HEIGHT;                     // 3
constexpr DWORD DCS_MOVE_RIGHT = DCS_KEEP_WIDTH | DCS_ANCHOR_RIGHT;               // 5
constexpr DWORD DCS_STRETCH_RIGHT = DCS_KEEP_HEIGHT | DCS_ANCHOR_RIGHT;           // 6
constexpr DWORD DCS_MOVE_RIGHT_FIXED = DCS_FIXED | DCS_ANCHOR_RIGHT;              // 7
constexpr DWORD DCS_STRETCH_DOWN = DCS_KEEP_WIDTH | DCS_ANCHOR_BOTTOM;            // 9
constexpr DWORD DCS_MOVE_DOWN_FIXED = DCS_FIXED | DCS_ANCHOR_BOTTOM;              // 11
constexpr DWORD DCS_STRETCH_BOTH = DCS_ANCHOR_RIGHT | DCS_ANCHOR_BOTTOM;          // 12
constexpr DWORD DCS_MOVE_RIGHT_STRETCH_DOWN = DCS_KEEP_WIDTH | DCS_STRETCH_BOTH;  // 13
constexpr DWORD DCS_STRETCH_RIGHT_MOVE_DOWN = DCS_KEEP_HEIGHT | DCS_STRETCH_BOTH; // 14
constexpr DWORD DCS_MOVE_CORNER = DCS_FIXED | DCS_STRETCH_BOTH;                   // 15

class CDynamicControlSet {
public:
    struct CItem {
        HWND Control = nullptr;
        DWORD Flags = 0;
        int Width = 0;
        int Height = 0;
        int RightDistance = 0;
        int BottomDistance = 0;
    };

    // Measures the control at its place in its parent and appends it. A null
    // handle, a control already in the set, DCS_INITIAL_RECT and a control
    // without a parent are internal errors.
    void Add(HWND control, DWORD flags);
    void Add(const Tesk::CWindow* control, DWORD flags);
    // Moves every control of the set in one deferred batch; nothing (and no
    // batch) for an empty set.
    void Layout() const;
    void RemoveAll() { items.Empty(); }
    // The index of the control's item, or -1.
    int Find(HWND control) const;
    int GetCount() const { return items.GetSize(); }
    const CItem& GetItem(int index) const { return items[index]; }

private:
    OxObj::CArray<CItem> items;
};
