// Handing a conversion result to the word processor: into the range where
// the user's cursor was, or else as a new, unsaved document of the running
// (or a new) word processor, or else through the shell. Everything runs on
// the user-interface thread and waits for the word processor's answers.
#pragma once

#include <chrono>

#include "Com/Com.h"
#include "OxObj/UnicodeString.h"

// Sets a boolean property of an automation object for a scope and restores
// the value it had. When the property cannot be read or written nothing is
// restored and no error is raised.
class CPropertySwitcher {
public:
    CPropertySwitcher(IDispatch* object, const OxObj::CUnicodeString& name, bool value);
    ~CPropertySwitcher();
    CPropertySwitcher(const CPropertySwitcher&) = delete;
    CPropertySwitcher& operator=(const CPropertySwitcher&) = delete;

private:
    OxObj::CUnicodeString name;
    Com::CVariant saved;
    Com::CComPtr<IDispatch> object;
};

// Inserts the result file (a temporary file of the base library) at the
// range and shows its document: true. False when the range cannot take it
// (its document is embedded in another program, busy with mail, or gone).
// The range comes with a reference of the caller's, released here in every case.
bool InsertIntoWordRange(const OxObj::CUnicodeString& path, IDispatch* range);

// How a result reached the word processor.
enum TSendToResult {
    // A new, unsaved document of the word processor holds it.
    STR_NewDocument = 0,
    // The shell opened the file itself; it is kept on disk (made permanent),
    // since the program that shows it has it open.
    STR_FileOpened = 1,
};

// Opens the result file (a temporary file of the base library) in the word
// processor as a new document: through automation of a running or new
// instance, else through an empty document found again among the running
// objects, else through the shell's verbs. A word processor that is not
// registered, or a document class the shell does not know, is "not this
// way" and the next way is tried. Failures of the shell and of the word
// processor are raised (the file stays a temporary file).
TSendToResult SendToWordProcessor(const OxObj::CUnicodeString& path);

// How long the empty-document way waits for the word processor to publish
// the document the shell opened (10 seconds unless set).
void SetDocumentSearchTime(std::chrono::milliseconds time);

// The shell's verb on the file for the class, waiting until the handler has
// the file; whether that succeeded.
bool RunShellVerb(const OxObj::CUnicodeString& path, const OxObj::CUnicodeString& className,
                  const OxObj::CUnicodeString& verb);
