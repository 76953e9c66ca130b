/*
 * Stores each control's size and its distances to the right and bottom of the parent's client
 * area, then derives new places from them in Layout. The distances are fixed by Add, so a control
 * must be added while it stands in its designed place. A control must also still have its window
 * and parent when Layout runs, because ParentClient raises an internal error otherwise; RemoveAll
 * drops controls that are going away.
 */
#include "Base/Controls/Layout/DynamicControlSet.h"

#include "OxObj/Exception.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Win/Errors.h"

#include <algorithm>

namespace {

constexpr const char* sourceName = "DynamicControlSet";

// The parent and its client rectangle; a control without a parent is an
// internal error with the line given.
RECT ParentClient(HWND control, HWND& parent, int noParentLine) {
    parent = ::GetParent(control);
    RECT client{0, 0, 0, 0};
    if (parent == nullptr || !::GetClientRect(parent, &client)) {
        ::OxObj::GenerateInternalError(::OxObj::IET_AssertLastError, u"", u"", sourceName, noParentLine,
                                       GetLastError());
    }
    return client;
}

} // namespace

void CDynamicControlSet::Add(HWND control, DWORD flags) {
    if (control == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 33);
    }
    if (Find(control) >= 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 34);
    }
    if ((flags & DCS_INITIAL_RECT) != 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 127);
    }
    CItem item;
    item.Control = control;
    item.Flags = flags;
    HWND parent = nullptr;
    const RECT client = ParentClient(control, parent, 122);
    const OxObj::CRect place = GetChildRect(parent, control);
    item.Width = place.Width();
    item.Height = place.Height();
    // In a client area 400 wide, a control whose right edge is at 390 gets a distance of 10.
    item.RightDistance = static_cast<int>(client.right) - place.right;
    item.BottomDistance = static_cast<int>(client.bottom) - place.bottom;
    items.Add(item);
}

void CDynamicControlSet::Add(const Tesk::CWindow* control, DWORD flags) {
    // A null object is passed on as a null handle, so it ends in the same internal error.
    Add(control != nullptr ? control->GetSafeHwnd() : nullptr, flags);
}

int CDynamicControlSet::Find(HWND control) const {
    for (int i = 0; i < items.GetSize(); ++i) {
        if (items[i].Control == control) {
            return i;
        }
    }
    return -1;
}

void CDynamicControlSet::Layout() const {
    if (items.IsEmpty()) {
        return;
    }
    HDWP batch = ::BeginDeferWindowPos(items.GetSize());
    for (const CItem& item : items) {
        HWND parent = nullptr;
        const RECT client = ParentClient(item.Control, parent, 141);
        // The current place is the starting point: an edge that no flag moves stays where it is
        // now.
        OxObj::CRect place = GetChildRect(parent, item.Control);
        if ((item.Flags & DCS_ANCHOR_RIGHT) != 0) {
            // With a distance of 10, a client area grown to 500 puts the right edge at 490. A kept
            // width of 80 then moves the left edge to 410; without DCS_KEEP_WIDTH the left edge
            // stays and the control stretches.
            place.right = static_cast<int>(client.right) - item.RightDistance;
            if ((item.Flags & DCS_KEEP_WIDTH) != 0) {
                place.left = place.right - item.Width;
            }
        } else if ((item.Flags & DCS_KEEP_WIDTH) != 0) {
            place.right = place.left + item.Width;
        }
        if ((item.Flags & DCS_ANCHOR_BOTTOM) != 0) {
            place.bottom = static_cast<int>(client.bottom) - item.BottomDistance;
            if ((item.Flags & DCS_KEEP_HEIGHT) != 0) {
                place.top = place.bottom - item.Height;
            }
        } else if ((item.Flags & DCS_KEEP_HEIGHT) != 0) {
            place.bottom = place.top + item.Height;
        }
        // A parent smaller than the control's left edge would give a negative width: left 100 and
        // right 50 make -50, which becomes 0. The left edge stays at 100, so the control gets its
        // width back when the parent grows.
        batch = ::DeferWindowPos(batch, item.Control, nullptr, place.left, place.top, std::max(0, place.Width()),
                                 std::max(0, place.Height()), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    }
    ::EndDeferWindowPos(batch);
}
