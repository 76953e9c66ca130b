// The engine's smaller named objects: user session, batch support, undo
// stack, shell layouts, data objects, send-to and install.
//
// "Image.ImageServices" and "Image.ImageModification" are the host's
// (Host/ImageServices.h), registered by EngineHost.so, which Engine.so loads
// first. The format check of files to be added is "Image.ImageServices" cast
// to Image::IImageFormatServices; the engine brings its PDF format
// (Image::IF_PDF) to it.
#pragma once

#include "Engine/Batch.h"
#include "Engine/Slots.h"
#include "Host/ImageServices.h"

// "UserSession": the user's engine folder.
class IUserSession : public virtual OxObj::IObject {
public:
    ENGINE_RESERVED_SLOT(0)
    ENGINE_RESERVED_SLOT(1)
    ENGINE_RESERVED_SLOT(2)
    ENGINE_RESERVED_SLOT(3)
    ENGINE_RESERVED_SLOT(4)
    ENGINE_RESERVED_SLOT(5)
    ENGINE_RESERVED_SLOT(6)
    ENGINE_RESERVED_SLOT(7)
    ENGINE_RESERVED_SLOT(8)
    ENGINE_RESERVED_SLOT(9)
    virtual OxObj::CUnicodeString GetUserFolder() const = 0; // slot 10: empty before Open
    virtual bool IsOpen() const = 0;                         // slot 11
    // slot 12: makes the user's engine folder (mode 0700, owner checked: a
    // folder of another owner or a link is the check error ERR_ENGINE_UNSAFE_FOLDER).
    virtual void Open() = 0;
};

// "Engine:BatchSupport".
class IBatchSupport : public virtual OxObj::IObject {
public:
    virtual OxObj::CUnicodeString GetEngineVersion() const = 0; // slot 0
    virtual int GetRenderResolution() const = 0;                // slot 1: 300
    // slot 2: whether the file can be added to a batch (a readable PDF).
    virtual bool CanAddFile(const OxObj::CUnicodeString& path) = 0;
    // slot 3: the names of the installed recognition languages.
    virtual void GetLanguageNames(OxObj::CArray<OxObj::CUnicodeString>& names) = 0;
    // slot 4: the set a new user starts with (English when installed), or null.
    virtual OxObj::CPtr<IBatchOptionsLanguage> GetDefaultLanguages() = 0;
    // slot 5: the languages of an automatic choice: the preferred ones first,
    // then every installed language the recogniser may choose among.
    virtual void GetAutomaticLanguages(OxObj::CArray<OxObj::CUnicodeString>& preferred,
                                       OxObj::CArray<OxObj::CUnicodeString>& candidates) = 0;
};

// One step of an undo stack.
class IUndoAction : public virtual OxObj::IObject {
public:
    virtual void Undo() = 0; // slot 0
    virtual void Redo() = 0; // slot 1
};

// "UndoStack".
class IUndoStack : public virtual OxObj::IObject {
public:
    virtual bool CanUndo() const = 0;           // slot 0
    virtual bool CanRedo() const = 0;           // slot 1
    virtual void Undo() = 0;                    // slot 2: nothing to undo: internal error
    virtual void Redo() = 0;                    // slot 3: nothing to redo: internal error
    virtual void Push(IUndoAction* action) = 0; // slot 4: done already; drops the redo steps
    virtual void Clear() = 0;                   // slot 5
    // slot 6: whether the present state differs from the one last marked saved
    // (a new stack starts saved).
    virtual bool HasChanges() const = 0;
    virtual void MarkSaved() = 0; // slot 7: the present state is the saved one
};

// "ShellLayoutSupport": page layouts for previews.
class IShellLayoutSupport : public virtual OxObj::IObject {
public:
    // slot 0: an empty page layout of the size and resolution.
    virtual void CreateLayout(OxObj::CPtr<IPageLayout>& out, int width, int height, int resolution) = 0;
};

// "DataObjectSupport": the clipboard form of a result file.
class IDataObjectSupport : public virtual OxObj::IObject {
public:
    // slot 0: the file's URI list for the clipboard ("file://" and the
    // percent-encoded absolute path); an empty path is an internal error.
    virtual OxObj::CUnicodeString GetUriList(const OxObj::CUnicodeString& path) const = 0;
    // slot 1: the text of one block of the page's layout as the text export
    // writes it with the parameters (paragraphs, or lines with the keep-lines
    // option; table cells apart by tabs): a born-digital page's own words
    // inside the block, else its recognised text. A missing page or a block
    // index outside the layout is an internal error.
    virtual OxObj::CUnicodeString GetAreaText(IBatchPage* page, int block, IExportParams* params) const = 0;
};

// "SendToSupport": asked before a result file goes to a word processor.
class ISendToSupport : public virtual OxObj::IObject {
public:
    // slot 0: whether results may be handed over in that way (0: into a
    // word-processor document); this engine allows way 0 and no other.
    virtual bool CanSendTo(int way) const = 0;
};

// "InstallSupportClass".
class IInstallSupport : public virtual OxObj::IObject {
public:
    virtual OxObj::CUnicodeString GetFontCachePath() const = 0; // slot 0: the user's font cache file
    ENGINE_RESERVED_SLOT(1)
    // slot 2: writes the font cache: one line per font file, "path<TAB>family<TAB>style".
    virtual bool Install() = 0;
    virtual void Uninstall() = 0; // slot 3: removes the font cache (missing: nothing)
};
