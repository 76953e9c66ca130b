/*
 * Routes commands, notifications and window messages to member functions through tables of entries
 * chained from a class to its base. Each dispatcher looks up an entry, casts its stored handler
 * back to the signature that belongs to the entry's kind, and calls it on this object. Updating a
 * command's user interface takes the same command path with a special code, and falls back to
 * enabling the command by whether a handler for it exists. At idle time the windows with an
 * attached object are told to run such updates.
 */
#include "Tesk/CmdTarget.h"

#include "Tesk/Window.h"

#include "WindowRegistry.h"

#include <vector>

namespace Tesk {

namespace {

using TCommand = void (CCmdTarget::*)();
using TCommandRange = void (CCmdTarget::*)(UINT);
using TUpdate = void (CCmdTarget::*)(CCmdUI*);
using TNotify = void (CCmdTarget::*)(NMHDR*, LRESULT*);
using TNotifyRange = void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*);
using TMessage = LRESULT (CCmdTarget::*)(WPARAM, LPARAM);

// Both ends belong to the range, so an entry for a single id has the same value in both.
bool InRange(const CMessageMapEntry& entry, UINT id) { return id >= entry.FirstId && id <= entry.LastId; }

} // namespace

const CMessageMap* CCmdTarget::GetThisMessageMap() {
    // The root of the chain has no base map and a count of 0. The one element is there because an
    // array cannot be empty; the search does not read it.
    static const CMessageMapEntry end[] = {{0, 0, 0, 0, MMK_Message, nullptr}};
    static const CMessageMap map = {nullptr, end, 0};
    return &map;
}

const CMessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the object's own map before its base maps and stops at the first match, so a derived
// entry hides a base entry, and an earlier entry hides a later one in the same map.
const CMessageMapEntry* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
    for (const CMessageMap* map = GetMessageMap(); map != nullptr;
         map = map->GetBaseMap != nullptr ? map->GetBaseMap() : nullptr) {
        for (int i = 0; i < map->Count; ++i) {
            const CMessageMapEntry& entry = map->Entries[i];
            if (entry.Message != message) {
                continue;
            }
            // Commands and notifications must match in code and id as well. Other messages match
            // by number alone, which is why DispatchMapMessage can pass zeros.
            if (message == WM_COMMAND || message == WM_NOTIFY) {
                if (entry.Code == code && InRange(entry, id)) {
                    return &entry;
                }
            } else {
                return &entry;
            }
        }
    }
    return nullptr;
}

// The result says whether an entry exists. With handlerOnly the question is answered without
// running anything.
bool CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, bool handlerOnly) {
    if (code == CN_UPDATE_COMMAND_UI) {
        const CMessageMapEntry* entry = FindEntry(WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), id);
        if (entry == nullptr) {
            return false;
        }
        if (!handlerOnly && extra != nullptr) {
            auto* ui = static_cast<CCmdUI*>(extra);
            (this->*reinterpret_cast<TUpdate>(entry->Handler))(ui);
        }
        return true;
    }
    const CMessageMapEntry* entry = FindEntry(WM_COMMAND, static_cast<UINT>(code), id);
    if (entry == nullptr) {
        return false;
    }
    if (!handlerOnly) {
        // The kind decides which signature the pointer is cast back to. Calling through the wrong
        // one is undefined behaviour, so a new kind needs its own branch.
        if (entry->Kind == MMK_CommandRange) {
            (this->*reinterpret_cast<TCommandRange>(entry->Handler))(id);
        } else {
            (this->*reinterpret_cast<TCommand>(entry->Handler))();
        }
    }
    return true;
}

bool CCmdTarget::OnMsgNotify(NMHDR* header, LRESULT* result) {
    if (header == nullptr) {
        return false;
    }
    const CMessageMapEntry* entry = FindEntry(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
    if (entry == nullptr) {
        return false;
    }
    LRESULT ignored = 0;
    // Handlers get a valid place for their result even when the caller passed none.
    LRESULT* answer = result != nullptr ? result : &ignored;
    if (entry->Kind == MMK_NotifyRange) {
        (this->*reinterpret_cast<TNotifyRange>(entry->Handler))(static_cast<UINT>(header->idFrom), header, answer);
    } else {
        (this->*reinterpret_cast<TNotify>(entry->Handler))(header, answer);
    }
    return true;
}

bool CCmdTarget::DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // These two need a code and an id and have handlers of other signatures, so they go through
    // OnCmdMsg and OnMsgNotify. The result is left untouched whenever false is returned.
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        return false;
    }
    const CMessageMapEntry* entry = FindEntry(message, 0, 0);
    if (entry == nullptr) {
        return false;
    }
    result = (this->*reinterpret_cast<TMessage>(entry->Handler))(wParam, lParam);
    return true;
}

// Notes that the enabled state has been decided, which DoUpdate checks before applying its own
// default.
void CCmdUI::Enable(bool enable) { m_bEnableChanged = true; }

void CCmdUI::Show(bool show) {}

void CCmdUI::SetText(const std::u16string& text) {}

void CCmdUI::SetCheck(int check) {}

void CCmdUI::SetRadio(bool on) { SetCheck(on ? 1 : 0); }

bool CCmdUI::DoUpdate(CCmdTarget* target, bool disableIfNoHandler) {
    if (target == nullptr) {
        return false;
    }
    // Cleared first, so that the flag speaks for this update alone and not for an earlier one on
    // the same object.
    m_bEnableChanged = false;
    // The return value tells whether an update handler ran. It stays false when the fallback below
    // enables or disables the command.
    const bool handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        // A command nobody handles cannot be chosen.
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, true));
    }
    return handled;
}

void UpdateWindowsAtIdle() {
    // Handles are collected before any message goes out, because an update may create or destroy
    // windows while the registry is being walked.
    std::vector<HWND> windows;
    Detail::ForEachWindow([&](HWND handle, Detail::CWindowRecord& record) {
        if (record.Object != nullptr) {
            windows.push_back(handle);
        }
        return true;
    });
    // A window an update destroys is skipped (its handle no longer names a window).
    for (HWND window : windows) {
        if (::IsWindow(window)) {
            ::SendMessageW(window, WM_IDLEUPDATECMDUI, TRUE, 0);
        }
    }
}

} // namespace Tesk
