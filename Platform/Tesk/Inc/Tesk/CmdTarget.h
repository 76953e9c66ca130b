// Command targets and their static message maps, command routing and the
// command-state update of controls at idle time.
//
// A message map is a table of entries {message, notification code, first id,
// last id, handler kind, handler}. Each class that declares one links it to
// its base class's map, so a lookup walks from the most derived class to
// CCmdTarget. Commands (WM_COMMAND) and command-state updates are looked up
// through the virtual OnCmdMsg, which a frame overrides to route a command
// to other targets first; notifications (WM_NOTIFY) through OnMsgNotify.
#pragma once

#include "Tesk/WinUser.h"

#include <string>

namespace Tesk {

class CCmdTarget;
class CCmdUI;
class CWindow;

// The handler kinds of the message-map entries.
enum TMessageMapKind {
    MMK_Command,       // void ()             WM_COMMAND of one id
    MMK_CommandRange,  // void (UINT id)      WM_COMMAND of an id range
    MMK_UpdateCommand, // void (CCmdUI*)      command-state update of an id range
    MMK_Notify,        // void (NMHDR*, LRESULT*)        WM_NOTIFY of a code and an id range
    MMK_NotifyRange,   // void (UINT id, NMHDR*, LRESULT*)
    MMK_Message        // LRESULT (WPARAM, LPARAM)       any other message
};

using TCmdHandler = void (CCmdTarget::*)();

struct CMessageMapEntry {
    UINT Message;
    UINT Code;
    UINT FirstId;
    UINT LastId;
    TMessageMapKind Kind;
    TCmdHandler Handler;
};

struct CMessageMap {
    // The base class's map, or null for CCmdTarget's.
    const CMessageMap* (*GetBaseMap)();
    const CMessageMapEntry* Entries;
    int Count;
};

// Codes of OnCmdMsg: a command, or the update of its state (extra: CCmdUI*).
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// Sent to every window at idle time (wParam TRUE); windows update the state
// of the controls they show.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Looks the command up in the message maps: a command handler runs (code
    // CN_COMMAND) or an update handler gets the CCmdUI (code
    // CN_UPDATE_COMMAND_UI, extra). With extra null for CN_COMMAND the
    // handler runs; with handlerOnly true it only answers whether one exists.
    // True when a handler was found.
    virtual bool OnCmdMsg(UINT id, int code, void* extra, bool handlerOnly = false);
    // Looks a WM_NOTIFY record up by its code and identifier; true when a
    // handler took it (result: the handler's answer, which starts at 0).
    virtual bool OnMsgNotify(NMHDR* header, LRESULT* result);
    // A message-map entry of kind MMK_Message for the message, run with the
    // parameters; true when one exists.
    bool DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    virtual const CMessageMap* GetMessageMap() const;
    static const CMessageMap* GetThisMessageMap();

protected:
    // The first entry of the maps (most derived first) that matches.
    const CMessageMapEntry* FindEntry(UINT message, UINT code, UINT id) const;
};

// The state of one command's user-interface element (a button, a control, a
// menu item) that an update handler sets.
class CCmdUI {
public:
    CCmdUI(UINT index, UINT id) : m_nIndex(index), m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool enable = true);
    virtual void Show(bool show = true);
    virtual void SetText(const std::u16string& text);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(bool on = true);
    virtual CWindow* GetControl() const { return nullptr; }
    virtual void* GetMenu() const { return nullptr; }
    virtual UINT GetIndexCount() const { return 0; }

    // Runs the target's update handler for the id. With disableIfNoHandler,
    // an id without update handler and without command handler is disabled.
    // True when an update handler ran.
    bool DoUpdate(CCmdTarget* target, bool disableIfNoHandler);

    UINT m_nIndex;
    UINT m_nID;
    // Whether a handler called Enable.
    bool m_bEnableChanged = false;
};

// Sends WM_IDLEUPDATECMDUI to every window that has a window object.
void UpdateWindowsAtIdle();

} // namespace Tesk

// Message-map declaration in a class and definition in its source file.
#define DECLARE_MESSAGE_MAP()                                                                                          \
public:                                                                                                                \
    const ::Tesk::CMessageMap* GetMessageMap() const override;                                                         \
    static const ::Tesk::CMessageMap* GetThisMessageMap();

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const ::Tesk::CMessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }                         \
    const ::Tesk::CMessageMap* theClass::GetThisMessageMap() {                                                         \
        using ThisClass = theClass;                                                                                    \
        using TheBaseClass = baseClass;                                                                                \
        static const ::Tesk::CMessageMapEntry entries[] = {
#define END_MESSAGE_MAP()                                                                                              \
    { 0, 0, 0, 0, ::Tesk::MMK_Message, nullptr }                                                                       \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const ::Tesk::CMessageMap map = {&TheBaseClass::GetThisMessageMap, entries,                                 \
                                            static_cast<int>(sizeof(entries) / sizeof(entries[0])) - 1};               \
    return &map;                                                                                                       \
    }

#define TESK_HANDLER(type, function)                                                                                   \
    reinterpret_cast<::Tesk::TCmdHandler>(static_cast<void (::Tesk::CCmdTarget::*)()>(                                 \
            reinterpret_cast<void (ThisClass::*)()>(static_cast<type>(&ThisClass::function))))

#define ON_COMMAND(id, function)                                                                                       \
    {WM_COMMAND,                                                                                                       \
     0,                                                                                                                \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(id),                                                                                            \
     ::Tesk::MMK_Command,                                                                                              \
     TESK_HANDLER(void(ThisClass::*)(), function)},
#define ON_COMMAND_RANGE(first, last, function)                                                                        \
    {WM_COMMAND,                                                                                                       \
     0,                                                                                                                \
     static_cast<UINT>(first),                                                                                         \
     static_cast<UINT>(last),                                                                                          \
     ::Tesk::MMK_CommandRange,                                                                                         \
     TESK_HANDLER(void(ThisClass::*)(UINT), function)},
#define ON_UPDATE_COMMAND_UI(id, function)                                                                             \
    {WM_COMMAND,                                                                                                       \
     static_cast<UINT>(::Tesk::CN_UPDATE_COMMAND_UI),                                                                  \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(id),                                                                                            \
     ::Tesk::MMK_UpdateCommand,                                                                                        \
     TESK_HANDLER(void(ThisClass::*)(::Tesk::CCmdUI*), function)},
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, function)                                                              \
    {WM_COMMAND,                                                                                                       \
     static_cast<UINT>(::Tesk::CN_UPDATE_COMMAND_UI),                                                                  \
     static_cast<UINT>(first),                                                                                         \
     static_cast<UINT>(last),                                                                                          \
     ::Tesk::MMK_UpdateCommand,                                                                                        \
     TESK_HANDLER(void(ThisClass::*)(::Tesk::CCmdUI*), function)},
#define ON_NOTIFY(code, id, function)                                                                                  \
    {WM_NOTIFY,                                                                                                        \
     static_cast<UINT>(code),                                                                                          \
     static_cast<UINT>(id),                                                                                            \
     static_cast<UINT>(id),                                                                                            \
     ::Tesk::MMK_Notify,                                                                                               \
     TESK_HANDLER(void(ThisClass::*)(NMHDR*, LRESULT*), function)},
#define ON_NOTIFY_RANGE(code, first, last, function)                                                                   \
    {WM_NOTIFY,                                                                                                        \
     static_cast<UINT>(code),                                                                                          \
     static_cast<UINT>(first),                                                                                         \
     static_cast<UINT>(last),                                                                                          \
     ::Tesk::MMK_NotifyRange,                                                                                          \
     TESK_HANDLER(void(ThisClass::*)(UINT, NMHDR*, LRESULT*), function)},
#define ON_MESSAGE(message, function)                                                                                  \
    {static_cast<UINT>(message),                                                                                       \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     ::Tesk::MMK_Message,                                                                                              \
     TESK_HANDLER(LRESULT(ThisClass::*)(WPARAM, LPARAM), function)},
