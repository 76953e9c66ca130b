// The COM side of a context-menu extension (see ShellContextMenuExtensionImpl.h).
#include "ShellContextMenuExtensionImpl.h"

#include "Com/Com.h"
#include "OxObj/Exception.h"
#include "SharedToolset/ComSupport.h"
#include "Win/CodePages.h"

using OxObj::CUnicodeString;

namespace {

// Smallest buffer, in characters, that ReadDroppedNames hands to DragQueryFileW; a longer name
// gets its own length plus one instead.
constexpr UINT shortPath = 260;

// Copies the text when it is shorter than the buffer (in characters).
HRESULT CopyText(const CUnicodeString& text, bool unicode, char* buffer, UINT size) {
    // The size counts the terminating zero, so a text as long as the buffer is refused rather than
    // cut. A text of 45 characters fails with size 45 and is copied whole with size 46.
    if (buffer == nullptr) {
        return E_INVALIDARG;
    }
    if (unicode) {
        if (static_cast<UINT>(text.Length()) >= size) {
            return E_INVALIDARG;
        }
        auto* target = reinterpret_cast<WCHAR*>(buffer);
        std::copy(text.Ptr(), text.Ptr() + text.Length() + 1, target);
        return S_OK;
    }
    // The narrow form is UTF-8, so the size is compared with its bytes: a text with non-ASCII
    // characters needs more room here than its character count suggests.
    const std::string narrow = Win::Utf16ToUtf8(text.View());
    if (narrow.size() >= size) {
        return E_INVALIDARG;
    }
    std::copy(narrow.c_str(), narrow.c_str() + narrow.size() + 1, buffer);
    return S_OK;
}

} // namespace

// The outer object is stored without taking a reference, as COM aggregation requires: the outer
// one holds the inner one, and a reference back would keep both alive for good. The count starts
// at 0, so the creator has to take the first reference.
CShellContextMenuExtensionImpl::CShellContextMenuExtensionImpl(IUnknown* outer) : outer(outer) {}

// A destructor must not let an exception out, since that would end the process. A failure while
// clearing is therefore passed on as a warning and the exception object is deleted here.
CShellContextMenuExtensionImpl::~CShellContextMenuExtensionImpl() {
    try {
        menu.Clear();
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
    }
}

// The object's own identity. IUnknown is answered with this inner object, the other interfaces
// with the owner's.
HRESULT CShellContextMenuExtensionImpl::CInnerUnknown::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown) {
        *object = this;
    } else if (iid == IID_IShellExtInit) {
        *object = static_cast<IShellExtInit*>(owner);
    } else if (iid == IID_IContextMenu || iid == IID_IContextMenu2 || iid == IID_IContextMenu3) {
        *object = static_cast<IContextMenu3*>(owner);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The reference is taken through the pointer handed out, not on this object directly. With an
    // outer object, a query for IContextMenu therefore counts on the outer one, while a query for
    // IUnknown counts here.
    static_cast<IUnknown*>(*object)->AddRef();
    return S_OK;
}

ULONG CShellContextMenuExtensionImpl::CInnerUnknown::AddRef() { return ++owner->references; }

ULONG CShellContextMenuExtensionImpl::CInnerUnknown::Release() {
    // The count is kept in a local because the delete destroys the owner together with this member
    // object; nothing of either may be touched afterwards.
    const ULONG left = --owner->references;
    if (left == 0) {
        delete owner;
    }
    return left;
}

// Without an outer object the inner one answers, so a query for IUnknown through either interface
// gives the same pointer, as COM identity demands.
HRESULT CShellContextMenuExtensionImpl::QueryInterface(REFIID iid, void** object) {
    return outer != nullptr ? outer->QueryInterface(iid, object) : inner.QueryInterface(iid, object);
}

ULONG CShellContextMenuExtensionImpl::AddRef() { return outer != nullptr ? outer->AddRef() : inner.AddRef(); }

ULONG CShellContextMenuExtensionImpl::Release() { return outer != nullptr ? outer->Release() : inner.Release(); }

bool CShellContextMenuExtensionImpl::ReadDroppedNames(HDROP drop, OxObj::CArray<CUnicodeString>& names) {
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; i++) {
        // Without a buffer the call returns the length without the terminating zero, hence the one
        // added below. A name of 407 characters gets a buffer of 408.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        const UINT size = std::max(shortPath, length + 1);
        CUnicodeString name;
        const UINT copied = DragQueryFileW(drop, i, name.GetBuffer(static_cast<int>(size)), size);
        name.ReleaseBuffer(static_cast<int>(copied));
        // Names read before the empty one stay in the list; the caller must go by the result, not
        // by the list.
        if (name.IsEmpty()) {
            return false;
        }
        names.Add(name);
    }
    return true;
}

HRESULT CShellContextMenuExtensionImpl::Initialize(LPCITEMIDLIST folder, IDataObject* data, HKEY classKey) {
    // Drops an error object left on this thread by an earlier call, so that one found after this
    // call is not a stale one.
    SetErrorInfo(0, nullptr);
    try {
        WriteComponentLog(u"Initialize");
        // The model and the files of the previous selection go first, so a call that fails later
        // does not leave them in place.
        menu.Clear();
        ClearFiles();
        OxObj::CArray<CUnicodeString> names;
        bool collected = false;
        if (data != nullptr) {
            FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
            STGMEDIUM medium{};
            const HRESULT hr = data->GetData(&format, &medium);
            if (FAILED(hr)) {
                ThrowComErrorWithInfo(hr);
            }
            if (medium.tymed == TYMED_HGLOBAL) {
                auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
                // The lock and the medium have to be given back before the exception travels on to
                // the boundary handler at the end of the method.
                try {
                    collected = ReadDroppedNames(drop, names);
                } catch (...) {
                    GlobalUnlock(medium.hGlobal);
                    ReleaseStgMedium(&medium);
                    throw;
                }
                GlobalUnlock(medium.hGlobal);
            }
            ReleaseStgMedium(&medium);
        }
        // Init runs only for a complete list with at least one name. No data object, another kind
        // of medium, an empty name and a refusal by Init all end in E_INVALIDARG.
        if (collected && !names.IsEmpty() && Init(names)) {
            WriteComponentLog(u"Initialize ---- OK ");
            return S_OK;
        }
        WriteComponentLog(u"Initialize ---- FAILED ");
        return E_INVALIDARG;
    }
    TOOLSET_COM_BOUNDARY_CATCH
}

HRESULT CShellContextMenuExtensionImpl::QueryContextMenu(HMENU shellMenu, UINT index, UINT firstCommand,
                                                         UINT lastCommand, UINT flags) {
    SetErrorInfo(0, nullptr);
    try {
        WriteComponentLog(CUnicodeString::Format(u" QueryContextMenu %u", index));
        if ((flags & CMF_DEFAULTONLY) != 0) {
            return MakeSuccessCount(0);
        }
        const UINT next = menu.Build(shellMenu, index, firstCommand, lastCommand);
        // The number after the last one used may be one past the range when the range is used up:
        // with 10 to 11 the result may be 12, and with the empty range 10 to 9 it is 10.
        if (next < firstCommand || next > lastCommand + 1) {
            OX_INTERNAL_ERROR();
        }
        // The shell expects the count of numbers used, not of entries placed. If 100 to 104 were
        // used, next is 105 and the count 5.
        const UINT used = next - firstCommand;
        WriteComponentLog(CUnicodeString::Format(u" QueryContextMenu OK %u", used));
        return MakeSuccessCount(used);
    }
    TOOLSET_COM_BOUNDARY_CATCH
}

HRESULT CShellContextMenuExtensionImpl::GetCommandString(UINT_PTR offset, UINT kind, UINT* reserved, char* buffer,
                                                         UINT size) {
    SetErrorInfo(0, nullptr);
    try {
        // The shell passes an offset from the first command placed, while the model is keyed by
        // command number: offset 4 with first command 100 looks up 104.
        const int id = menu.FindCommand(static_cast<UINT>(offset) + menu.GetFirstCommand());
        WriteComponentLog(
                CUnicodeString::Format(u" GetCommandString : %u : %u -> %d", kind, static_cast<unsigned>(offset), id));
        // Validation is answered before the item and the buffer are looked at, so the caller may
        // pass a null buffer.
        if (kind == GCS_VALIDATEA || kind == GCS_VALIDATEW) {
            return id != 0 ? S_OK : S_FALSE;
        }
        const CShellMenuItem* item = id != 0 ? menu.FindItem(id) : nullptr;
        if (item == nullptr) {
            return E_INVALIDARG;
        }
        CUnicodeString text;
        if (kind == GCS_VERBA || kind == GCS_VERBW) {
            text = item->Verb;
        } else if (kind == GCS_HELPTEXTA || kind == GCS_HELPTEXTW) {
            text = item->Description;
        } else {
            return E_INVALIDARG;
        }
        if (text.IsEmpty()) {
            return E_NOTIMPL;
        }
        return CopyText(text, (kind & GCS_UNICODE) != 0, buffer, size);
    }
    TOOLSET_COM_BOUNDARY_CATCH
}

HRESULT CShellContextMenuExtensionImpl::ProcessInvokeInfo(const CMINVOKECOMMANDINFO* info) {
    WriteComponentLog(u"processInvokeInfo");
    // The field holds either a pointer to a verb string or, when its value fits in 16 bits, a
    // command offset. Strings are refused, so they are never dereferenced.
    const auto verb = reinterpret_cast<UINT_PTR>(info->lpVerb);
    if (verb >= 0x10000) {
        WriteComponentLog(u"Uses werbs : Failed");
        return E_FAIL;
    }
    const int id = menu.FindCommand(static_cast<UINT>(verb) + menu.GetFirstCommand());
    WriteComponentLog(
            CUnicodeString::Format(u"Command offset : %u -> command ID : %d", static_cast<unsigned>(verb), id));
    return id != 0 && InvokeMenuCommand(id) ? S_OK : E_FAIL;
}

HRESULT CShellContextMenuExtensionImpl::InvokeCommand(CMINVOKECOMMANDINFO* info) {
    SetErrorInfo(0, nullptr);
    try {
        WriteComponentLog(u" Invoke Command Start ");
        if (info == nullptr) {
            OX_INTERNAL_ERROR();
            return E_UNEXPECTED;
        }
        // The extended record begins with the plain one and only those common fields are read, so
        // both sizes take the same path and differ just in the log.
        if (info->cbSize >= sizeof(CMINVOKECOMMANDINFOEX)) {
            WriteComponentLog(u"processInvokeInfoEx");
            return ProcessInvokeInfo(info);
        }
        if (info->cbSize >= sizeof(CMINVOKECOMMANDINFO)) {
            return ProcessInvokeInfo(info);
        }
        WriteComponentLog(CUnicodeString::Format(u" Unknown Strict size : %u", info->cbSize));
        WriteComponentLog(u" Invoke Command Failed : Invalid Arg");
        return E_INVALIDARG;
    }
    TOOLSET_COM_BOUNDARY_CATCH
}

HRESULT CShellContextMenuExtensionImpl::HandleMenuMsg2(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    SetErrorInfo(0, nullptr);
    try {
        switch (message) {
        case WM_INITMENUPOPUP:
        case WM_MENUCHAR:
            break;
        default:
            // Measuring and drawing belong to owner-drawn entries, which this
            // model never places; any other message is not for a menu.
            OX_INTERNAL_ERROR();
            return E_UNEXPECTED;
        }
        if (result != nullptr) {
            *result = 0;
        }
        return S_OK;
    }
    TOOLSET_COM_BOUNDARY_CATCH
}

HRESULT CShellContextMenuExtensionImpl::HandleMenuMsg(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT ignored = 0;
    return HandleMenuMsg2(message, wParam, lParam, &ignored);
}
