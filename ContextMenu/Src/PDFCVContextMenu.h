// The product's context-menu extension: for a selection of PDF files the
// conversion and Bates stamping menu, for printable documents (alone or
// with PDF files) the PDF creation menu; a chosen command hands the selected
// paths to the main program's automation server.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Map.h"
#include "OxObj/Messages.h"
#include "ShellContextMenuExtensionImpl.h"

// The kinds of printable documents, as the creation menu classifies them.
enum TPrintableKind {
    PK_WordDocument = 0,
    PK_Spreadsheet = 1,
    PK_Presentation = 2,
    PK_Drawing = 3,
    PK_HtmlPage = 4,
    PK_ShellPrinted = 5,
    PK_NotPrintable = 6,
};

// The kind of a file name by its extension (case ignored). An office
// document is of its program's kind when that program is registered or when
// the program hosts the office programs itself (its office tool is beside it).
TPrintableKind ClassifyPrintableFile(const OxObj::CUnicodeString& name);
// Whether files of the extension (with or without its dot) are printable.
bool IsPrintableExtension(const OxObj::CUnicodeString& extension);
// Whether the automation server of the program identifier is installed as a
// local server whose program file exists.
bool IsLocalServerInstalled(const OxObj::CUnicodeString& progId);
// The first token of a server command line: blanks outside double quotes
// end it, quotes group and are dropped, two quotes inside quotes give one.
OxObj::CUnicodeString FirstCommandLineToken(const OxObj::CUnicodeString& commandLine);

class CPDFCVContextMenu final : public CShellContextMenuExtensionImpl {
public:
    // Initialises the base library and COM for the thread; the silent cancel
    // when the base library does not start.
    explicit CPDFCVContextMenu(IUnknown* outer = nullptr);

    void ClearFiles() override;
    bool Init(const OxObj::CArray<OxObj::CUnicodeString>& files) override;
    bool InvokeMenuCommand(int id) override;

    // The item ids of the menus.
    enum {
        ID_ROOT = 1000,
        ID_SEND_WORD = 1001,
        ID_SEND_EXCEL = 1002,
        ID_SEND_PDF = 1003,
        ID_BATES = 1004,
        ID_TRANSFORM = 1005,
        ID_SAVE_AS_PDF = 1006,
        ID_APPEND_TO_PDF = 1007,
        ID_MERGE_PDF = 1008,
        ID_MAIL_AS_PDF = 1009,
        MaxBatesProfiles = 20,
    };

    // The menu that Init built.
    const CShellContextMenu& GetMenuModel() { return GetMenu(); }

    // Forgets the process-wide "ShellIntegration" value, so that the next
    // Init reads it again.
    static void ResetCachedSettings();

private:
    ~CPDFCVContextMenu() override;
    void BuildTransformMenu(bool singleFile);
    void BuildCreationMenu(bool singleFile);
    // The root item between two separators at the top level.
    void AddRoot(const OxObj::CMessage& title, const OxObj::CMessage& description);
    void AddFixedItem(int id, int picture);
    bool TransformCommand(int id);
    bool CreationCommand(int id);
    // Calls the method of the main program with the selected paths and the
    // destination; false (with the error as error information) when the
    // program cannot be reached or refuses the call.
    // Logs each file with the file line, then the command line, then calls.
    bool CallMainProgram(const OxObj::CUnicodeString& method, const OxObj::CUnicodeString& destination,
                         const WCHAR* fileLine, const OxObj::CUnicodeString& commandLine);

    bool transformMenu = true;
    OxObj::CArray<OxObj::CUnicodeString> files;
    OxObj::CMap<int, OxObj::CUnicodeString> batesProfiles{31};
};

// Creates the extension object for the class factory.
HRESULT CreatePDFCVContextMenu(IUnknown* outer, REFIID iid, void** object);
// The module's count of live objects and server locks.
LONG& ContextMenuModuleLocks();
