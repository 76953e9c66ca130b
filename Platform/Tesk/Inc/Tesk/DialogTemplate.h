// Dialog templates, menus and accelerator tables as plain data, so that a
// generator can emit them as constant tables of the resource modules. Texts
// are NUL-terminated UTF-16; a null text is an empty one.
#pragma once

#include "Tesk/WinUser.h"
#include "Win/ResourceData.h"

#include <string>

namespace Tesk {

// Control class names of the templates.
inline constexpr const WCHAR* ButtonClass = u"Button";
inline constexpr const WCHAR* StaticClass = u"Static";
inline constexpr const WCHAR* EditClass = u"Edit";
inline constexpr const WCHAR* ComboBoxClass = u"ComboBox";
inline constexpr const WCHAR* ListBoxClass = u"ListBox";
inline constexpr const WCHAR* ScrollBarClass = u"ScrollBar";
inline constexpr const WCHAR* ListViewClass = u"SysListView32";
inline constexpr const WCHAR* TreeViewClass = u"SysTreeView32";
inline constexpr const WCHAR* ProgressClass = u"msctls_progress32";
inline constexpr const WCHAR* UpDownClass = u"msctls_updown32";
inline constexpr const WCHAR* RichEditClass = u"RichEdit20W";

// One control: its class, identifier (-1 for none), text, rectangle in dialog
// units and styles. An icon control's text names its icon ("#101" or a name).
struct CDialogControl {
    const WCHAR* ClassName;
    int Id;
    const WCHAR* Text;
    short X;
    short Y;
    short Width;
    short Height;
    DWORD Style;
    DWORD ExStyle;
};

// A dialog: name, caption, font, rectangle in dialog units, styles and its
// controls in tab order.
struct CDialogTemplate {
    const WCHAR* Name;
    const WCHAR* Caption;
    const WCHAR* FontName;
    short FontPointSize;
    short X;
    short Y;
    short Width;
    short Height;
    DWORD Style;
    DWORD ExStyle;
    const CDialogControl* Controls;
    int ControlCount;
};

// The kinds of control a template uses, derived from class and style.
enum TControlKind {
    CK_Unknown,
    CK_Text,
    CK_Icon,
    CK_Frame,
    CK_EtchedLine,
    CK_PushButton,
    CK_DefaultPushButton,
    CK_OwnerDrawnButton,
    CK_CheckBox,
    CK_RadioButton,
    CK_GroupBox,
    CK_Edit,
    CK_DropDownList,
    CK_DropDownCombo,
    CK_ListBox,
    CK_ListView,
    CK_TreeView,
    CK_ProgressBar,
    CK_UpDown,
    CK_RichEdit,
    CK_ScrollBar
};

TControlKind GetControlKind(const CDialogControl& control);

// Menu flags of the items.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_RADIOCHECK = 0x0200;
constexpr UINT MF_ENABLED = 0x0000;

// A menu item: flags (MF_POPUP for a sub-menu, MF_SEPARATOR), command, text
// and, for a sub-menu, its items.
struct CMenuItemTemplate {
    UINT Flags;
    UINT Id;
    const WCHAR* Text;
    const CMenuItemTemplate* SubItems;
    int SubItemCount;
};

// A menu resource by number; its items are the top-level entries.
struct CMenuTemplate {
    int Number;
    const CMenuItemTemplate* Items;
    int ItemCount;
};

// An accelerator entry in the platform's layout: flags (FVIRTKEY, FSHIFT,
// FCONTROL, FALT), key (a virtual key, or a character without FVIRTKEY), command.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct CAcceleratorTemplate {
    const WCHAR* Name;
    const ACCEL* Entries;
    int EntryCount;
};

// The templates one resource module carries.
struct CTemplateSet {
    const CDialogTemplate* Dialogs;
    int DialogCount;
    const CMenuTemplate* Menus;
    int MenuCount;
    const CAcceleratorTemplate* Accelerators;
    int AcceleratorCount;
};

// Template sets are searched in the order they were added, then the sets of
// the resource modules loaded in the process (modules that export
// OxGetTemplateSet), the most recently loaded first, as the base library asks
// its modules: the language module it loaded for the current language comes
// before the language-neutral module added earlier, the program's own come
// last, and a module it unloads drops out. The first set that carries a name wins. Added sets must outlive
// their registration.
void AddTemplateSet(const CTemplateSet* set);
void RemoveTemplateSet(const CTemplateSet* set);
const CDialogTemplate* FindDialogTemplate(const std::u16string& name);
const CMenuTemplate* FindMenuTemplate(int number);
const CAcceleratorTemplate* FindAcceleratorTemplate(const std::u16string& name);

// A binary resource of the loaded resource modules (those that export
// OxFindResource, the program among them), asked in the order of the
// template sets. The type and name
// are numbers (the RT_* types of Win/ResourceData.h) or texts ("#101" is the number 101; other texts ignore ASCII
// case). Null with size 0 when no module holds it.
const void* FindModuleResource(int type, const std::u16string& name, unsigned* size);

} // namespace Tesk
