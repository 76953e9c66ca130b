// The print processor: turns one source file into a PDF file, or joins a PDF
// source into the target PDF, as a task window's print request asks; and the
// file-type helpers that decide what can be printed and opened.
#pragma once

#include "Com/Dispatch.h"
#include "OxObj/UnicodeString.h"
#include "Runs/PrintProcessor/PrintRequest.h"

// Kinds of printable files.
enum TPrintableKind {
    PK_WordProcessor = 0,
    PK_Spreadsheet = 1,
    PK_Presentation = 2,
    PK_Diagram = 3,
    PK_Html = 4,
    PK_ShellPrint = 5,
    PK_NotPrintable = 6
};

class CPrintProcessor {
public:
    // Opens the trace log when it is closed: every print run is traced.
    CPrintProcessor();
    ~CPrintProcessor();
    CPrintProcessor(const CPrintProcessor&) = delete;
    CPrintProcessor& operator=(const CPrintProcessor&) = delete;

    // Carries out the request; true when the PDF was written. Equal open and
    // permissions passwords (but for PDF/A) raise
    // ERR_CV_ENTER_DIFFERENT_PASSWORDS; every other failure leaves its text
    // in GetErrorText. sourceDocument is the office document handed over by
    // the office add-in, or null.
    bool Process(const CPrintRequest& request, IDispatch* sourceDocument);
    OxObj::CUnicodeString GetErrorText() const { return errorText; }
    // Quits the presentation program this processor started, if any.
    void ReleasePresentationApp();

private:
    bool processShellExPrint(const CPrintRequest& request);
    bool processWebBrowserPrint(const CPrintRequest& request);
    bool processComPrintAddin(IDispatch* application, IDispatch* document, const CPrintRequest& request);
    bool printThroughAddin(IDispatch* entry, IDispatch* document, const CPrintRequest& request);
    bool processComPrintWord(const CPrintRequest& request);
    bool processComPrintExcel(const CPrintRequest& request);
    bool processComPrintPowerPoint(const CPrintRequest& request);
    bool processComPrintVisio(const CPrintRequest& request);

    OxObj::CUnicodeString errorText;
    IDispatch* presentationApp = nullptr;
    bool openedLog = false;
};

TPrintableKind ClassifyPrintableFile(const OxObj::CUnicodeString& path);
bool IsFilePrintable(const OxObj::CUnicodeString& path);
// An extension with or without its dot.
bool IsExtensionPrintable(const OxObj::CUnicodeString& extension);
bool IsAnyFileTypePrintable();
// The registry class whose print-to command prints the file; empty when none.
OxObj::CUnicodeString GetPrintToClass(const OxObj::CUnicodeString& path);
// Opens the file with its type's default action; the shell call's result.
bool OpenFile(const OxObj::CUnicodeString& path);

struct CDocumentInfo;
// Title, subject, author and keywords of an office document; what cannot be read stays empty.
void ReadDocumentProperties(IDispatch* document, CDocumentInfo& info);
