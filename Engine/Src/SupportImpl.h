// The smaller engine objects.
#pragma once

#include <vector>

#include "Engine/Support.h"

namespace Engine {

// Whether the session is open is not stored apart: it is open exactly while folder is not empty.
// Open may be called again and then takes the root of that moment.
class CUserSession : public IUserSession, public OxObj::CObject {
public:
    ENGINE_RESERVED_BODY(0)
    ENGINE_RESERVED_BODY(1)
    ENGINE_RESERVED_BODY(2)
    ENGINE_RESERVED_BODY(3)
    ENGINE_RESERVED_BODY(4)
    ENGINE_RESERVED_BODY(5)
    ENGINE_RESERVED_BODY(6)
    ENGINE_RESERVED_BODY(7)
    ENGINE_RESERVED_BODY(8)
    ENGINE_RESERVED_BODY(9)
    OxObj::CUnicodeString GetUserFolder() const override { return folder; }
    bool IsOpen() const override { return !folder.IsEmpty(); }
    void Open() override;

private:
    OxObj::CUnicodeString folder;
};

// Keeps no state of its own; the language methods make their database anew for a call.
class CBatchSupport : public IBatchSupport, public OxObj::CObject {
public:
    OxObj::CUnicodeString GetEngineVersion() const override { return u"1.0"; }
    int GetRenderResolution() const override;
    bool CanAddFile(const OxObj::CUnicodeString& path) override;
    void GetLanguageNames(OxObj::CArray<OxObj::CUnicodeString>& names) override;
    OxObj::CPtr<IBatchOptionsLanguage> GetDefaultLanguages() override;
    void GetAutomaticLanguages(OxObj::CArray<OxObj::CUnicodeString>& preferred,
                               OxObj::CArray<OxObj::CUnicodeString>& candidates) override;
};

// The PDF format of the image services' format check.
class CPdfFormat : public Image::IImageFormat, public OxObj::CObject {
public:
    int GetFormat() const override { return Image::IF_PDF; }
    OxObj::CUnicodeString GetName() const override { return u"PDF"; }
    ENGINE_RESERVED_BODY(2)
    ENGINE_RESERVED_BODY(3)
    ENGINE_RESERVED_BODY(4)
    ENGINE_RESERVED_BODY(5)
    ENGINE_RESERVED_BODY(6)
    bool IsFileOfFormat(const OxObj::CUnicodeString& path) override;
};

// A list of actions with a position in it: those before done can be undone, those from done on can
// be redone. The methods keep done between 0 and the list's size.
class CUndoStack : public IUndoStack, public OxObj::CObject {
public:
    bool CanUndo() const override { return done > 0; }
    bool CanRedo() const override { return done < static_cast<int>(actions.size()); }
    void Undo() override;
    void Redo() override;
    void Push(IUndoAction* action) override;
    void Clear() override;
    // Compares positions, not contents. Saved at 2, one push gives 3 and reports changes; one undo
    // brings done back to 2 and the page counts as saved again.
    bool HasChanges() const override { return done != saved; }
    void MarkSaved() override { saved = done; }

private:
    // The stack holds a reference to its actions, the undone ones included, until Push drops them
    // or Clear empties the list.
    std::vector<OxObj::CPtr<IUndoAction>> actions;
    int done = 0; // actions[0..done) are done
    // The number of done actions at the saved state; -1 once no undo or redo can reach it.
    int saved = 0;
};

class CShellLayoutSupport : public IShellLayoutSupport, public OxObj::CObject {
public:
    void CreateLayout(OxObj::CPtr<IPageLayout>& out, int width, int height, int resolution) override;
};

class CDataObjectSupport : public IDataObjectSupport, public OxObj::CObject {
public:
    OxObj::CUnicodeString GetUriList(const OxObj::CUnicodeString& path) const override;
    OxObj::CUnicodeString GetAreaText(IBatchPage* page, int block, IExportParams* params) const override;
};

// Way 0 is the one way offered; other values are turned down.
class CSendToSupport : public ISendToSupport, public OxObj::CObject {
public:
    bool CanSendTo(int way) const override { return way == 0; }
};

// The cache's path is worked out at every call and not remembered. If the user folder's root
// changes between Install and Uninstall, Uninstall looks in the new folder and leaves the first
// cache where it was.
class CInstallSupport : public IInstallSupport, public OxObj::CObject {
public:
    OxObj::CUnicodeString GetFontCachePath() const override;
    ENGINE_RESERVED_BODY(1)
    bool Install() override;
    void Uninstall() override;
};

} // namespace Engine
