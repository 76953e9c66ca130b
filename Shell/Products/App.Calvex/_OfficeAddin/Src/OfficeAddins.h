// The add-in objects of the spreadsheet, presentation, diagram, word
// processor and mail programs: each puts the product's toolbar into its
// program and hands the active document (or a message's attachments) to the
// main program's automation object.
#pragma once

#include "ComAddIn.h"
#include "MSOControls.h"

// The classes of the library, in the order of its object table.
enum TAddinClass { AC_Excel = 0, AC_Word = 1, AC_Outlook = 2, AC_PowerPoint = 3, AC_Visio = 4, AC_Count = 5 };

struct CAddinClassInfo {
    CLSID Clsid;
    const WCHAR* ProgId;
    const WCHAR* VersionIndependentProgId;
    const WCHAR* Application; // the folder of the program's add-in list
    const WCHAR* Name;        // FriendlyName and Description of the add-in entry
};
const CAddinClassInfo& AddinClassInfo(TAddinClass addinClass);

// A new add-in object of the class (the live one while it lives); null for a
// class this library does not build.
HRESULT CreateAddinObject(TAddinClass addinClass, REFIID iid, void** object);

// The base library and COM for one add-in object: started when it is made,
// ended when it goes; a failed start is thrown.
void StartAddinRuntime();
void EndAddinRuntime();
// The program's application as the interface; none is an internal error.
Com::CComPtr<IDispatch> AskFor(IDispatch* application, const IID& iid);
// The integration call; a main program that cannot be reached is shown to
// the user before the failure goes on to the click handler's report.
void CallMainProgram(const WCHAR* method, const std::vector<VARIANT>& arguments);

// Whether the product's toolbars go into the programs (read once per process).
bool IsOfficeIntegrationOn();
// Whether the attachments hold a PDF attached by value.
bool HasPdfAttachmentByValue(IDispatch* attachments);
// Creates the main program's automation object as a local server, calls
// the method with the arguments and releases it; a failure is thrown as
// CCOMException. The arguments are freed.
void CallIntegration(const WCHAR* method, const std::vector<VARIANT>& arguments);
