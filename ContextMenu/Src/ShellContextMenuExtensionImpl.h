// The COM side of a context-menu extension: the shell's initialisation with
// the selected files, the placing of the menu model into the shell's menu,
// the running of a chosen command and its help text. A derived class decides
// the content through ClearFiles, Init and InvokeMenuCommand.
//
// The object can be aggregated: with an outer object its interfaces hand
// their references and queries to the outer one, and GetInnerUnknown is the
// object's own identity that the outer one holds.
#pragma once

#include <atomic>

#include "OxObj/Array.h"
#include "ShellContextMenu.h"

class CShellContextMenuExtensionImpl : public IShellExtInit, public IContextMenu3 {
public:
    explicit CShellContextMenuExtensionImpl(IUnknown* outer);
    CShellContextMenuExtensionImpl(const CShellContextMenuExtensionImpl&) = delete;
    CShellContextMenuExtensionImpl& operator=(const CShellContextMenuExtensionImpl&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    IUnknown* GetInnerUnknown() { return &inner; }

    // IShellExtInit
    HRESULT Initialize(LPCITEMIDLIST folder, IDataObject* data, HKEY classKey) override;
    // IContextMenu
    HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstCommand, UINT lastCommand, UINT flags) override;
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) override;
    HRESULT GetCommandString(UINT_PTR offset, UINT kind, UINT* reserved, char* buffer, UINT size) override;
    // IContextMenu2, IContextMenu3
    HRESULT HandleMenuMsg(UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT HandleMenuMsg2(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // For the derived class: empties its list of files.
    virtual void ClearFiles() = 0;
    // Decides the menu for the files and builds it; false: no menu.
    virtual bool Init(const OxObj::CArray<OxObj::CUnicodeString>& files) = 0;
    // Carries out the command of the item; false when it could not.
    virtual bool InvokeMenuCommand(int id) = 0;

protected:
    virtual ~CShellContextMenuExtensionImpl();
    CShellContextMenu& GetMenu() { return menu; }

private:
    class CInnerUnknown final : public IUnknown {
    public:
        explicit CInnerUnknown(CShellContextMenuExtensionImpl* owner) : owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;

    private:
        CShellContextMenuExtensionImpl* owner;
    };

    // Collects the dropped names; false when one of them is empty.
    static bool ReadDroppedNames(HDROP drop, OxObj::CArray<OxObj::CUnicodeString>& names);
    HRESULT ProcessInvokeInfo(const CMINVOKECOMMANDINFO* info);

    CInnerUnknown inner{this};
    IUnknown* outer;
    std::atomic<ULONG> references{0};
    CShellContextMenu menu;
};
