// The shell's side of the context menu of files (see ContextMenuHost.h).
#include "Shell/ContextMenuHost.h"

#include <sys/stat.h>

#include <algorithm>
#include <cwctype>

#include "Com/Com.h"
#include "Win/Registry.h"
#include "Win/CodePages.h"

namespace {

const char16_t* const handlersKey = u"*\\shellex\\ContextMenuHandlers";
const char16_t* const approvedKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
constexpr UINT lastCommand = 0x7FFF;

// A key that cannot be opened gives an empty list. The names are sorted because this order later
// decides where the extensions' entries stand and which command numbers they get.
std::vector<std::u16string> SubKeyNames(HKEY root, const std::u16string& path) {
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return names;
    }
    for (DWORD index = 0;; index++) {
        WCHAR name[256];
        // RegEnumKeyExW takes the buffer size here and puts the name's length back, so it is set
        // again for each key. Key names have at most 255 characters, which leaves room for the
        // terminator.
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    std::sort(names.begin(), names.end());
    return names;
}

std::u16string Trimmed(const std::u16string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] == u' ') {
        first++;
    }
    while (last > first && text[last - 1] == u' ') {
        last--;
    }
    return text.substr(first, last - first);
}

bool SameText(const std::u16string& a, const std::u16string& b) {
    // Sizes are compared first because this form of std::equal reads as many characters from b as
    // a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

// Walks the tree depth first and gathers the numbers of commands whose title or full path is text.
// With Zip inside Send, both "zip" and "send/zip" find it. One test covers title and path, so a
// top-level command, where both are equal, is added once.
void Collect(const std::vector<Shell::CHostMenuItem>& items, const std::u16string& path, const std::u16string& text,
             std::vector<UINT>& found) {
    for (const Shell::CHostMenuItem& item : items) {
        const std::u16string title = Trimmed(item.Title);
        const std::u16string itemPath = path.empty() ? title : path + u"/" + title;
        if (!item.Children.empty()) {
            Collect(item.Children, itemPath, text, found);
        } else if (!item.Separator && (SameText(title, text) || SameText(itemPath, text))) {
            found.push_back(item.Command);
        }
    }
}

} // namespace

std::vector<CLSID> Shell::FindContextMenuExtensions() {
    std::vector<CLSID> classes;
    for (const std::u16string& name : SubKeyNames(HKEY_CLASSES_ROOT, handlersKey)) {
        std::u16string value;
        if (!Win::RegGetString(HKEY_CLASSES_ROOT, std::u16string(handlersKey) + u"\\" + name, u"", value) ||
            value.empty()) {
            value = name;
        }
        CLSID clsid{};
        std::u16string approval;
        // Only the presence of the approval value counts; its text is not used. The lookup goes by
        // the id written out again from clsid, not by the text found in the handler key.
        if (Com::GuidFromString(value, clsid) &&
            Win::RegGetString(HKEY_LOCAL_MACHINE, approvedKey, Com::GuidToString(clsid), approval)) {
            classes.push_back(clsid);
        }
    }
    return classes;
}

Shell::CContextMenuHost::~CContextMenuHost() { Close(); }

// Releases the reference held for each extension and leaves the host empty, so it can run again
// from Open or the destructor.
void Shell::CContextMenuHost::Close() {
    for (CExtension& extension : extensions) {
        extension.Menu->Release();
    }
    extensions.clear();
    items.clear();
    if (menu != nullptr) {
        DestroyMenu(menu);
        menu = nullptr;
    }
}

HRESULT Shell::CContextMenuHost::Open(const std::vector<std::u16string>& paths) {
    Close();
    menu = CreatePopupMenu();
    // The extensions registered for all files are for files only: a
    // selection that holds a folder is not theirs.
    for (const std::u16string& path : paths) {
        struct stat status {};
        // A path that stat cannot read does not stop the menu; only a known folder does, and then
        // GetItems stays empty.
        if (stat(Win::Utf16ToUtf8(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            return S_OK;
        }
    }
    IDataObject* data = CreateFileDropObject(paths);
    // Numbers start at 1 so that FindCommand can return 0 for no match.
    UINT next = 1;
    for (const CLSID& clsid : FindContextMenuExtensions()) {
        IShellExtInit* init = nullptr;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit,
                                    reinterpret_cast<void**>(&init)))) {
            continue;
        }
        IContextMenu* contextMenu = nullptr;
        if (SUCCEEDED(init->Initialize(nullptr, data, nullptr)) &&
            SUCCEEDED(init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&contextMenu)))) {
            const HRESULT hr = contextMenu->QueryContextMenu(menu, static_cast<UINT>(GetMenuItemCount(menu)), next,
                                                             lastCommand, CMF_NORMAL);
            if (SUCCEEDED(hr)) {
                // On success the low word is the highest offset used plus one, which is the size
                // of the number range. An extension reporting 3 at next 1 owns 1 to 3, and the
                // following one starts at 4.
                const UINT count = static_cast<UINT>(hr & 0xFFFF);
                extensions.push_back({contextMenu, next, count});
                next += count;
                // The reference now belongs to extensions; clearing the pointer keeps the release
                // below for the failed cases.
                contextMenu = nullptr;
            }
        }
        if (contextMenu != nullptr) {
            contextMenu->Release();
        }
        init->Release();
    }
    data->Release();
    // Runs after the loop because ReadMenu looks up the owners of numbers in extensions.
    ReadMenu(menu, items);
    return S_OK;
}

void Shell::CContextMenuHost::ReadMenu(HMENU from, std::vector<CHostMenuItem>& into) {
    const int count = GetMenuItemCount(from);
    for (int position = 0; position < count; position++) {
        CMenuEntry entry;
        GetMenuEntry(from, position, entry);
        CHostMenuItem item;
        item.Separator = entry.Type == MFT_SEPARATOR;
        item.Title = entry.Title;
        if (entry.SubMenu != nullptr) {
            ReadMenu(entry.SubMenu, item.Children);
        } else if (!item.Separator) {
            item.Command = entry.Id;
        }
        // The help text comes from the extension that owns the number.
        for (const CExtension& extension : extensions) {
            if (entry.Id >= extension.First && entry.Id < extension.First + extension.Count) {
                WCHAR text[1024] = {};
                // Extensions count their commands from 0, so First is taken off. The interface
                // declares a char buffer even for the wide text, hence the cast; 1024 counts
                // characters.
                if (extension.Menu->GetCommandString(entry.Id - extension.First, GCS_HELPTEXTW, nullptr,
                                                     reinterpret_cast<char*>(text), 1024) == S_OK) {
                    item.HelpText = text;
                }
            }
        }
        into.push_back(std::move(item));
    }
}

HRESULT Shell::CContextMenuHost::Invoke(UINT command) {
    for (const CExtension& extension : extensions) {
        if (command >= extension.First && command < extension.First + extension.Count) {
            CMINVOKECOMMANDINFOEX info{};
            info.cbSize = sizeof(info);
            // A verb holding a small number instead of a string pointer names a command by its
            // offset: with First 4, number 5 is sent as 1.
            info.lpVerb = MAKEINTRESOURCEA(command - extension.First);
            info.nShow = 1;
            return extension.Menu->InvokeCommand(&info);
        }
    }
    return E_INVALIDARG;
}

UINT Shell::CContextMenuHost::FindCommand(const std::u16string& text) const {
    const std::u16string wanted = Trimmed(text);
    std::vector<UINT> found;
    Collect(items, u"", wanted, found);
    // Numbers are tried only when no title matched, so a command titled 7 wins over command number
    // 7. The empty check matters: all_of is true for empty text, and stoul would then throw.
    if (found.empty() && !wanted.empty() &&
        std::all_of(wanted.begin(), wanted.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        const unsigned long number = std::stoul(std::string(wanted.begin(), wanted.end()));
        for (const CExtension& extension : extensions) {
            if (number >= extension.First && number < extension.First + extension.Count) {
                found.push_back(static_cast<UINT>(number));
            }
        }
    }
    // Two commands with the same title give 0 rather than a guess; their paths can tell them
    // apart.
    return found.size() == 1 ? found[0] : 0;
}
