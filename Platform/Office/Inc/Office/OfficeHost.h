// The office programs of this system: an in-process host for the word
// processor, the spreadsheet, presentation and diagram programs and the mail
// program (its folder view and message windows, each with command bars of
// its own, over messages stored as message files). Each
// program is an automation object model (application, documents, command
// bars and their events, the COM add-ins list) registered under its
// programmatic identifier; a program that starts loads the COM add-ins the
// registry lists for it with load behaviour 3 and connects them; its
// documents print through the PDF-printing office add-in onto a printer of
// the printer layer. The word processor keeps each document's text (read
// through the office suite when first needed) with its selection, ranges
// over it and the insertion of a file at a range. The host lives in the
// process that uses it; the COM layer's references carry its documents,
// ranges and attachments to the main program in another process.
#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <vector>

#include "Com/ComPtr.h"
#include "Com/Dispatch.h"
#include "Office/OfficeObject.h"

namespace Printer {
class IVirtualPrinter;
}

namespace Office {

namespace Detail {
class CMailItemFrame;
}

enum TOfficeProgram {
    OP_WordProcessor = 0,
    OP_Spreadsheet = 1,
    OP_Presentation = 2,
    OP_Diagram = 3,
    OP_Mail = 4,
    OP_Count = 5,
};

// "Word.Application", "Excel.Application", "PowerPoint.Application",
// "Visio.InvisibleApp", "Outlook.Application".
const char16_t* ProgramProgId(TOfficeProgram program);
// The registry key under which a program's COM add-ins are listed (below
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE).
std::u16string AddinsKey(TOfficeProgram program);
// The program that opens a file, by its extension; OP_Count for none.
TOfficeProgram ProgramOfFile(const std::u16string& path);

// Registers the programs' identifiers and class objects and the
// PDF-printing add-in in this process (one host per process; a second is
// refused with an exception). Destruction quits every running program and
// removes what the host registered.
class COfficeHost {
public:
    COfficeHost();
    ~COfficeHost();
    COfficeHost(const COfficeHost&) = delete;
    COfficeHost& operator=(const COfficeHost&) = delete;

    // The running application of the program, started when none runs (the
    // same one that creating its programmatic identifier gives).
    Com::CComPtr<IDispatch> Application(TOfficeProgram program);
    // Whether the program runs.
    bool IsRunning(TOfficeProgram program) const;
    // Opens a file in its program (started when needed) and makes it the
    // active document; the document, or a failure with error information.
    // A message file (.eml) opens in the mail program: it is the one
    // selected message of the folder view and shows in a message window of
    // its own.
    HRESULT OpenDocument(const std::u16string& path, Com::CComPtr<IDispatch>& document);
    // Quits the program as its user would: its add-ins are told and
    // disconnected, its documents closed.
    void Quit(TOfficeProgram program);

    // The word processor's other kinds of document, each a new document that
    // becomes the active one: the editor of the e-mail message of a message
    // file in the mail program's window (its CurrentItem is the message), and
    // a document embedded in another container.
    HRESULT OpenMailItem(const std::u16string& messagePath, Com::CComPtr<IDispatch>& document);
    HRESULT OpenEmbeddedDocument(Com::CComPtr<IDispatch>& document);
    // Shows or hides the word processor's e-mail envelope over its active document.
    void ShowEnvelope(bool shown);

    // The host of this process, or null.
    static COfficeHost* Current();

private:
    HRESULT PlaceNewDocument(Detail::CMailItemFrame* frame, Com::CComPtr<IDispatch>& document);
};

// The printer object an office add-in prints onto, over a printer of the
// printer layer.
Com::CComPtr<IDispatch> CreatePrinterObject(std::shared_ptr<Printer::IVirtualPrinter> printer);
// The printer behind such an object; null for another object.
std::shared_ptr<Printer::IVirtualPrinter> PrinterOfObject(IDispatch* object);

// A button's face as its "Picture" gave it: ARGB pixels row by row from the top.
struct CButtonFace {
    LONG Width = 0;
    LONG Height = 0;
    std::vector<std::uint32_t> Pixels;
};

// Reading the command bars of an application, for the command-line host and tests.
struct CToolbarButton {
    std::u16string Tag;
    std::u16string Caption;
    std::u16string Tooltip;
    LONG Style = 0;
    bool HasFace = false;
    CButtonFace Face; // empty for a face pasted from the clipboard
};
struct CToolbar {
    std::u16string Name;
    bool Visible = false;
    LONG Position = 0;
    LONG Left = 0;
    LONG Top = 0;
    std::vector<CToolbarButton> Buttons;
};
// The mail program's toolbars are those of its windows, folder views first.
std::vector<CToolbar> ListToolbars(IDispatch* application);
// Clicks the button of that tag or caption (its Click event goes to the
// add-in); false when no button has it.
bool ClickButton(IDispatch* application, const std::u16string& tagOrCaption);

} // namespace Office
