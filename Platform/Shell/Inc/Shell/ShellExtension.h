// The interfaces between the shell and a context-menu extension: the data
// object that carries the selected files as a file drop, the extension's
// initialisation with it, and the context menu the extension fills, runs and
// describes. The command-line host (ContextMenuHost.h) is the shell here.
#pragma once

#include <string>
#include <vector>

#include "Com/Unknown.h"
#include "Shell/ShellMenu.h"
#include "Win/Types.h"

// ---- data objects and the file drop ----

using HGLOBAL = void*;
using HDROP = void*;
using CLIPFORMAT = WORD;

constexpr CLIPFORMAT CF_HDROP = 15;
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);

struct FORMATETC {
    CLIPFORMAT cfFormat;
    void* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

struct STGMEDIUM {
    DWORD tymed;
    HGLOBAL hGlobal;
    IUnknown* pUnkForRelease;
};

constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// What an extension asks of the shell's data object: its data in one format.
class IDataObject : public IUnknown {
public:
    virtual HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) = 0;

protected:
    ~IDataObject() = default;
};

// Global memory blocks as the medium of a file drop.
void* GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);
// Frees the medium's memory (or releases its owner).
void ReleaseStgMedium(STGMEDIUM* medium);

// The drop is the locked memory of the medium. With index 0xFFFFFFFF the
// number of names in the drop; otherwise copies the
// name at the index into the buffer (at most size - 1 units and the ending
// null; a null buffer asks for the length) and gives its length. 0 for a bad
// index or drop.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);

namespace Shell {

// A data object that holds the files as a file drop (CF_HDROP in global
// memory), with one reference.
IDataObject* CreateFileDropObject(const std::vector<std::u16string>& paths);

} // namespace Shell

// ---- the extension's interfaces ----

using LPCITEMIDLIST = const void*;

constexpr IID IID_IShellExtInit = {0x000214E8, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IContextMenu = {0x000214E4, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IContextMenu2 = {0x000214F4, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IContextMenu3 = {0xBCFCE0A0, 0xEC17, 0x11D0, {0x8D, 0x10, 0x00, 0xA0, 0xC9, 0x0F, 0x27, 0x19}};

class IShellExtInit : public IUnknown {
public:
    virtual HRESULT Initialize(LPCITEMIDLIST folder, IDataObject* data, HKEY classKey) = 0;

protected:
    ~IShellExtInit() = default;
};

// Flags of QueryContextMenu.
constexpr UINT CMF_NORMAL = 0x0000;
constexpr UINT CMF_DEFAULTONLY = 0x0001;

// Kinds of GetCommandString.
constexpr UINT GCS_VERBA = 0x0000;
constexpr UINT GCS_HELPTEXTA = 0x0001;
constexpr UINT GCS_VALIDATEA = 0x0002;
constexpr UINT GCS_VERBW = 0x0004;
constexpr UINT GCS_HELPTEXTW = 0x0005;
constexpr UINT GCS_VALIDATEW = 0x0006;
constexpr UINT GCS_UNICODE = 0x0004;

// The window messages of owner-drawn entries.
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUCHAR = 0x0120;

// The chosen command: lpVerb is a command offset from the first command
// number (a value below 65536) or the text of a verb.
struct CMINVOKECOMMANDINFO {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    const char* lpVerb;
    const char* lpParameters;
    const char* lpDirectory;
    int nShow;
    DWORD dwHotKey;
    HANDLE hIcon;
};

// The longer record: the same fields first, then the texts as wide texts.
struct CMINVOKECOMMANDINFOEX : CMINVOKECOMMANDINFO {
    const char* lpTitle;
    LPCWSTR lpVerbW;
    LPCWSTR lpParametersW;
    LPCWSTR lpDirectoryW;
    LPCWSTR lpTitleW;
    LONG ptInvokeX;
    LONG ptInvokeY;
};

// The command offset as the verb of an invocation record.
inline const char* MAKEINTRESOURCEA(UINT offset) {
    return reinterpret_cast<const char*>(static_cast<UINT_PTR>(offset));
}

class IContextMenu : public IUnknown {
public:
    // Inserts the extension's entries from position index on, numbered from
    // firstCommand up to lastCommand; success carries the count of numbers used.
    virtual HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstCommand, UINT lastCommand, UINT flags) = 0;
    virtual HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) = 0;
    // The verb or help text of the command at the offset.
    virtual HRESULT GetCommandString(UINT_PTR offset, UINT kind, UINT* reserved, char* buffer, UINT size) = 0;

protected:
    ~IContextMenu() = default;
};

class IContextMenu2 : public IContextMenu {
public:
    virtual HRESULT HandleMenuMsg(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IContextMenu2() = default;
};

class IContextMenu3 : public IContextMenu2 {
public:
    virtual HRESULT HandleMenuMsg2(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;

protected:
    ~IContextMenu3() = default;
};

// The success code that carries a count.
constexpr HRESULT MakeSuccessCount(UINT count) { return static_cast<HRESULT>(count & 0xFFFF); }
