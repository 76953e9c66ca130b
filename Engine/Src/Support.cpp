/*
 * Gives the smaller engine services their bodies: the user's private folder, language choices, the
 * undo stack, new page layouts, clipboard text and the font cache. The session and the font cache
 * both get their folder from GetUserFolderRoot, so a root given to SetUserFolderRoot has to be in
 * place before either is used. That root is the one piece of state shared between calls of
 * different objects, and a lock guards it. The language methods build a language database for the
 * length of a call, and the undo stack keeps its own position in its list of actions.
 */
#include "SupportImpl.h"

#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <mutex>
#include <unistd.h>

#include "Engine/Engine.h"
#include "EngineErrors.h"
#include "LanguagesImpl.h"
#include "OxObj/Exception.h"
#include "PdfReaderImpl.h"
#include "SafeFolder.h"
#include "Export/ExportParamsImpl.h"
#include "Export/Model/DocumentBuilder.h"
#include "Export/TextWriter.h"
#include "Win/PrivateFolder.h"

namespace Engine {

namespace {

// Guards userRoot, which one thread may set while another reads it. Both functions below copy the
// string under the lock, so a caller works on its own copy.
std::mutex rootLock;
std::string userRoot;
// The name of the engine's private folder of the user.
const char* const userFolderName = "calvex-engine";

} // namespace

// An empty folder takes the setting back: GetUserFolderRoot then falls through to the private
// folder again. A session that is already open keeps the folder it copied in Open.
void SetUserFolderRoot(const std::string& folder) {
    std::lock_guard<std::mutex> guard(rootLock);
    userRoot = folder;
}

std::string GetUserFolderRoot() {
    std::lock_guard<std::mutex> guard(rootLock);
    if (!userRoot.empty()) {
        return userRoot;
    }
    // The runtime folder is the user's own; in the shared /tmp a fixed name
    // could be taken first by another user, so the folder there is made at a
    // name nobody can guess and found again.
    std::string failure;
    const std::string folder = Win::PrivateFolder(userFolderName, 0, failure);
    if (folder.empty()) {
        // An empty result means that the folder could not be had, and failure carries the reason
        // into the error's second argument.
        OxObj::GenerateCheck(ERR_ENGINE_UNSAFE_FOLDER, OxObj::CUnicodeString::FromUtf8(userFolderName),
                             OxObj::CUnicodeString::FromUtf8(failure));
    }
    return folder;
}

void CUserSession::Open() {
    const std::string root = GetUserFolderRoot();
    // The folder is checked before it is stored, so that when the check raises, the session does
    // not become open: IsOpen looks at nothing but the stored name.
    EnsurePrivateFolder(root);
    folder = OxObj::CUnicodeString::FromUtf8(root);
}

int CBatchSupport::GetRenderResolution() const { return RenderResolution; }

bool CBatchSupport::CanAddFile(const OxObj::CUnicodeString& path) { return IsReadablePdf(path.ToUtf8()); }

namespace {

// The recogniser's names of the languages an automatic choice prefers and
// may choose among.
const char16_t* const defaultLanguage = u"eng";
// The order is the order of preference: GetAutomaticLanguages prefers the first of these that is
// installed.
const char16_t* const automaticCandidates[] = {u"eng", u"deu", u"fra", u"spa", u"ita", u"nld"};

// The caller's pointer owns the database. The lists it hands out are plain pointers, so keep the
// database in a variable for as long as a list is in use.
OxObj::CPtr<ILanguageDatabase> InstalledLanguages() { return OxObj::CPtr<ILanguageDatabase>(new CLanguageDatabase); }

} // namespace

void CBatchSupport::GetLanguageNames(OxObj::CArray<OxObj::CUnicodeString>& names) {
    names.Empty();
    OxObj::CPtr<ILanguageDatabase> database = InstalledLanguages();
    IDatabaseLanguageList* list = database->GetLanguages();
    for (int i = 0; i < list->GetCount(); i++) {
        names.Add(list->GetAt(i)->GetName());
    }
}

// Returns a null pointer when English is not installed, so a caller has to test the result before
// using it.
OxObj::CPtr<IBatchOptionsLanguage> CBatchSupport::GetDefaultLanguages() {
    OxObj::CPtr<ILanguageDatabase> database = InstalledLanguages();
    if (database->GetLanguages()->Find(defaultLanguage) < 0) {
        return OxObj::CPtr<IBatchOptionsLanguage>();
    }
    OxObj::CPtr<IBatchOptionsLanguage> set(new CBatchOptionsLanguage);
    OxObj::CArray<OxObj::CUnicodeString> names;
    names.Add(defaultLanguage);
    set->SetLanguages(names);
    return set;
}

void CBatchSupport::GetAutomaticLanguages(OxObj::CArray<OxObj::CUnicodeString>& preferred,
                                          OxObj::CArray<OxObj::CUnicodeString>& candidates) {
    preferred.Empty();
    candidates.Empty();
    OxObj::CPtr<ILanguageDatabase> database = InstalledLanguages();
    for (const char16_t* name : automaticCandidates) {
        if (database->GetLanguages()->Find(name) >= 0) {
            // The first installed candidate becomes the preferred one, and it is a candidate too.
            // With deu and fra installed but not eng, preferred is {deu} and candidates is {deu,
            // fra}; with none installed both stay empty.
            if (preferred.IsEmpty()) {
                preferred.Add(name);
            }
            candidates.Add(name);
        }
    }
}

bool CPdfFormat::IsFileOfFormat(const OxObj::CUnicodeString& path) { return IsReadablePdf(path.ToUtf8()); }

void CUndoStack::Undo() {
    if (!CanUndo()) {
        OX_INTERNAL_ERROR();
        return;
    }
    // With done at 3 this undoes actions[2], and then done becomes 2. The count moves after the
    // call, so an action that raises leaves the stack's position as it was.
    actions[done - 1]->Undo();
    done--;
}

void CUndoStack::Redo() {
    if (!CanRedo()) {
        OX_INTERNAL_ERROR();
        return;
    }
    // The mirror of Undo: with done at 2 the next action to redo is actions[2], and done becomes 3
    // once it has run.
    actions[done]->Redo();
    done++;
}

// Takes an action that has been carried out already: it is counted as done and its Redo is not
// called here.
void CUndoStack::Push(IUndoAction* action) {
    if (!action) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Saved at 3, then undone to 1, a push drops actions 1 and 2. Were saved left at 3, two more
    // pushes would bring done to 3 and a changed page would pass for the saved one.
    if (saved > done) {
        saved = -1; // the saved state lay among the redo steps dropped here
    }
    // Cuts off the redo steps, so that the new action lands at index done and the list ends with
    // it.
    actions.resize(done);
    actions.emplace_back(action);
    done++;
}

// The comparison has to come before done is zeroed. Saved at 3 with done at 3 gives 0, so nothing
// counts as changed; saved at 1 with done at 3 gives -1, and HasChanges stays true until
// MarkSaved.
void CUndoStack::Clear() {
    // The page keeps what was done; only an unchanged page stays saved.
    saved = done == saved ? 0 : -1;
    actions.clear();
    done = 0;
}

// On a width, height or resolution of zero or less, out is left as the caller passed it.
void CShellLayoutSupport::CreateLayout(OxObj::CPtr<IPageLayout>& out, int width, int height, int resolution) {
    if (width <= 0 || height <= 0 || resolution <= 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    out = OxObj::CreateObject<IPageLayout>(u"PageLayout");
    out->SetSize(width, height);
    out->SetResolution(resolution);
}

OxObj::CUnicodeString CDataObjectSupport::GetUriList(const OxObj::CUnicodeString& path) const {
    const std::string text = path.ToUtf8();
    if (text.empty() || text[0] != '/') {
        OX_INTERNAL_ERROR();
        return {};
    }
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : text) {
        if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    // Lines of a URI list end in CR LF, the last one included.
    return OxObj::CUnicodeString::FromUtf8(uri + "\r\n");
}

OxObj::CUnicodeString CInstallSupport::GetFontCachePath() const {
    return OxObj::CUnicodeString::FromUtf8(GetUserFolderRoot() + "/fonts.cache");
}

bool CInstallSupport::Install() {
    EnsurePrivateFolder(GetUserFolderRoot());
    const std::string path = GetFontCachePath().ToUtf8();
    // Lies in the same folder as the cache, so the rename at the end stays within one file system
    // and can replace the old file in one step.
    const std::string temporary = path + ".new";
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_STYLE, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, fields);
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (int i = 0; fonts && i < fonts->nfont; i++) {
            FcChar8* file = nullptr;
            FcChar8* family = nullptr;
            FcChar8* style = nullptr;
            // A font without a file is of no use in the list and is skipped. A missing family or
            // style leaves its pointer null and is written as an empty field, so that a line keeps
            // its two tabs.
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) {
                continue;
            }
            FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family);
            FcPatternGetString(fonts->fonts[i], FC_STYLE, 0, &style);
            out << file << '\t' << (family ? reinterpret_cast<char*>(family) : "") << '\t'
                << (style ? reinterpret_cast<char*>(style) : "") << '\n';
        }
        // Flushing here brings out a write error, such as a full disk, before the result is
        // judged; the end of the block then closes the file ahead of the rename.
        written = static_cast<bool>(out.flush());
    }
    if (fonts) {
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // The cache is replaced whole, never left half written.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // The unfinished copy goes, and a cache from an earlier Install stays in place.
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The result is ignored, so uninstalling without a cache is no error.
void CInstallSupport::Uninstall() { std::remove(GetFontCachePath().ToUtf8().c_str()); }

OxObj::CUnicodeString CDataObjectSupport::GetAreaText(IBatchPage* page, int block, IExportParams* params) const {
    if (page == nullptr) {
        OX_INTERNAL_ERROR();
        return {};
    }
    // The block index counts the layout's blocks, from 0 to count - 1, and is checked here before
    // it goes to the builder.
    const int count = page->GetLayoutPage()->GetLayout()->GetBlocks()->GetCount();
    if (block < 0 || block >= count) {
        OX_INTERNAL_ERROR();
        return {};
    }
    // Text of the clipboard: no pictures, the block as the text export writes it.
    Export::CDocumentBuilder::COptions options;
    options.KeepPictures = false;
    options.OnlyBlock = block;
    Export::CDocument document;
    document.Pages.push_back(Export::CDocumentBuilder(options).Build(page));
    const std::u16string text = Export::CTextWriter::Text(document, Export::CExportOptions::For(8, params));
    return OxObj::CUnicodeString(text);
}

} // namespace Engine
