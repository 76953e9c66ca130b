/*
 * Turns the extension's own menus into file manager commands and installs or removes them. Sample
 * file names go through a temporary CPDFCVContextMenu, the tree it builds is flattened into title
 * paths, and every leaf becomes a command that starts the shell program with "run" and that path.
 * Each menu is built for one file and for two, which shows what takes a single file only.
 * Registration writes the list gathered this way, while removal needs no list and builds no menu.
 */
#include "FileManagerCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "PDFCVContextMenu.h"
#include "ShellContextMenu.h"
#include "Win/ModuleFiles.h"
#include "Win/CodePages.h"

using OxObj::CArray;
using OxObj::CUnicodeString;

namespace {

// The name of the menus' files and of their icon.
const char* const menusName = "calvex";

// Set to 1 by "calvex -Install --system": the menus of all users.
const char* const allUsersVariable = "CALVEX_ALL_USERS";

// A folder no file of a selection is looked up in: the extension decides by the names alone.
const char16_t* const sampleFolder = u"/calvex-selection/";

// The files the creation menu prints, by extension, with their MIME types.
const std::pair<const char*, const char*> printableTypes[] = {
        {"txt", "text/plain"},
        {"rtf", "application/rtf"},
        {"rtf", "text/rtf"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"ppt", "application/vnd.ms-powerpoint"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"vsd", "application/vnd.visio"},
};

std::string Utf8(const CUnicodeString& text) { return Win::Utf16ToUtf8(std::u16string(text.Ptr())); }

// The number in decimal (std::to_string would add a symbol to the module's exports).
std::string Decimal(int number) {
    // Sixteen bytes are enough for a 32-bit int: a sign, ten digits and the terminator take
    // twelve.
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    return text;
}

// Fixed items carry a leading blank in their titles, which must not get into the command paths.
// Only spaces are cut, and a text of nothing but spaces gives an empty one.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// A command of the menu model: its titles from the root down and its help text.
struct CModelCommand {
    std::vector<std::string> Titles;
    std::string Description;
    int Id = 0;
};

// Walks the tree depth first. The titles are passed by value, so siblings do not see each other's
// path.
void CollectLevel(const CShellContextMenu& model, int parent, std::vector<std::string> titles,
                  std::vector<CModelCommand>& found) {
    const CArray<int> children = model.GetChildren(parent);
    for (int i = 0; i < children.Size(); i++) {
        // A 0 among the children is a separator, not an item.
        const CShellMenuItem* item = children[i] != 0 ? model.FindItem(children[i]) : nullptr;
        if (item == nullptr) {
            continue;
        }
        std::vector<std::string> path = titles;
        path.push_back(Trimmed(Utf8(item->Title)));
        // An item without children is a command only below the top level. ID_SEND_PDF gives two
        // titles, root and item; a Bates profile gives three, root, ID_BATES item and profile.
        if (model.GetChildren(item->Id).IsEmpty() && parent != 0) {
            found.push_back({path, Utf8(item->Description), item->Id});
        } else {
            CollectLevel(model, item->Id, path, found);
        }
    }
}

// The commands the extension offers for the names; empty when it offers no menu.
std::vector<CModelCommand> MenuFor(const std::vector<std::u16string>& names) {
    // The destructor is private, so the object can be neither a local variable nor deleted here:
    // AddRef and Release bracket its use.
    CPDFCVContextMenu* extension = new CPDFCVContextMenu();
    extension->AddRef();
    CArray<CUnicodeString> files;
    for (const std::u16string& name : names) {
        files.Add(CUnicodeString(sampleFolder) + name.c_str());
    }
    std::vector<CModelCommand> found;
    extension->ClearFiles();
    if (extension->Init(files)) {
        CollectLevel(extension->GetMenuModel(), 0, {}, found);
    }
    extension->Release();
    return found;
}

// The commands of one menu, from its one-file and several-file forms; those
// of the one-file form alone take a single file.
void AddMenu(const std::vector<CModelCommand>& single, const std::vector<CModelCommand>& several,
             const std::string& kind, const std::vector<std::string>& extensions,
             const std::vector<std::string>& mimeTypes, const std::string& shellProgram,
             std::vector<Shell::CFileManagerCommand>& commands) {
    for (const CModelCommand& item : single) {
        bool inSeveral = false;
        for (const CModelCommand& other : several) {
            // Items are matched by their whole title path. ID_MERGE_PDF is in both forms and takes
            // several files; ID_SAVE_AS_PDF is in the one-file form alone and becomes
            // SingleFileOnly.
            inSeveral = inSeveral || other.Titles == item.Titles;
        }
        Shell::CFileManagerCommand command;
        // Item 1003 of the PDF menu becomes "pdf-1003"; the first Bates profile has three titles
        // and becomes "pdf-1-profile".
        command.Id = kind + "-" + Decimal(item.Id) + (item.Titles.size() > 2 ? "-profile" : "");
        command.Titles = item.Titles;
        command.Description = item.Description;
        command.Extensions = extensions;
        command.MimeTypes = mimeTypes;
        command.SingleFileOnly = !inSeveral;
        std::string path;
        for (const std::string& title : item.Titles) {
            path += (path.empty() ? "" : "/") + title;
        }
        command.Command = {shellProgram, "run", path};
        command.Icon = menusName;
        commands.push_back(command);
    }
}

void Report(const std::string& text) {
    WriteComponentLog(CUnicodeString::FromUtf8(text));
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace

std::vector<Shell::CFileManagerCommand> CollectFileManagerCommands(const std::string& shellProgram) {
    std::vector<Shell::CFileManagerCommand> commands;
    AddMenu(MenuFor({u"a.pdf"}), MenuFor({u"a.pdf", u"b.pdf"}), "pdf", {"pdf"}, {"application/pdf"}, shellProgram,
            commands);
    std::vector<std::string> extensions;
    std::vector<std::string> mimeTypes;
    for (const auto& [extension, mimeType] : printableTypes) {
        // The answer depends on what is registered or installed now, so the list is a snapshot of
        // the time of registration.
        if (!IsPrintableExtension(CUnicodeString::FromUtf8(extension))) {
            continue;
        }
        // Looking at the last entry is enough because rows of one extension stand together in the
        // table, as the two for rtf do.
        if (extensions.empty() || extensions.back() != extension) {
            extensions.push_back(extension);
        }
        if (std::find(mimeTypes.begin(), mimeTypes.end(), mimeType) == mimeTypes.end()) {
            mimeTypes.push_back(mimeType);
        }
    }
    // txt can stand for all printable types: it is printable even with nothing registered, and the
    // creation menu differs only by one file or several.
    AddMenu(MenuFor({u"a.txt"}), MenuFor({u"a.txt", u"b.txt"}), "print", extensions, mimeTypes, shellProgram, commands);
    return commands;
}

bool RegisterFileManagerMenus(bool registering) {
    const char* allUsers = std::getenv(allUsersVariable);
    Shell::CFileManagerMenus menus(menusName, allUsers != nullptr && std::string(allUsers) == "1");
    std::string error;
    bool done = true;
    if (registering) {
        const std::string library =
                Win::GetModulePath(Win::GetModuleOfAddress(reinterpret_cast<const void*>(&RegisterFileManagerMenus)));
        // The slash is kept: "/opt/x/lib.so" gives "/opt/x/calvex-shell". Without a slash, npos +
        // 1 wraps to 0 and the bare name remains.
        const std::string shell = library.substr(0, library.rfind('/') + 1) + "calvex-shell";
        done = menus.Install(CollectFileManagerCommands(shell), error);
    } else {
        done = menus.Remove(error);
    }
    if (!done) {
        Report("File manager menus: " + error);
    }
    return done;
}
