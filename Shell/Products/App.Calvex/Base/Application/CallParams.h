// The application's pending requests: a conversion run (CCallParams) and a
// PDF-creation task (CPDFCCallParams), filled by the command line or by the
// automation methods. Each held COM object carries one reference of the
// request's own.
#pragma once

#include "Com/Com.h"
#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"

// Interfaces of the office object models a request holds.
extern const IID IID_OutlookAttachments;
extern const IID IID_WordRange;
extern const IID IID_WordDocument;
extern const IID IID_ExcelWorksheet;
extern const IID IID_ExcelChart;
extern const IID IID_ExcelWorkbook;
extern const IID IID_PowerPointPresentation;
extern const IID IID_DiagramDocument;

class CCallParams {
public:
    enum TRunMode {
        RM_MainWindow = 0,
        RM_WordRange = 1,
        RM_Spreadsheet = 2,
        RM_MailAttachments = 3,
        RM_NoWindow = 4,
        RM_None = 5
    };

    CCallParams() = default;
    CCallParams(const CCallParams& other);
    CCallParams& operator=(const CCallParams& other);
    ~CCallParams();

    // Holds the object (one reference); null lets the held one go.
    void SetMailAttachments(IUnknown* attachments);
    void SetWordRange(IUnknown* range);
    IUnknown* GetMailAttachments() const { return mailAttachments; }
    IUnknown* GetWordRange() const { return wordRange; }

    int RunMode = RM_None;
    // The export target; -1 opens the one given file in the main window.
    int TargetIndex = 0;
    OxObj::CArray<OxObj::CUnicodeString> Names;
    // The name of a Bates template.
    OxObj::CUnicodeString Profile;

private:
    IUnknown* mailAttachments = nullptr;
    IUnknown* wordRange = nullptr;
};

class CPDFCCallParams {
public:
    enum TKind {
        K_CommandLineFiles = 0,
        K_WordDocument = 1,
        K_Spreadsheet = 2,
        K_Presentation = 3,
        K_Diagram = 4,
        K_OtherProgramFiles = 5,
        K_None = 6
    };
    enum TSubKind { SK_Create = 0, SK_Append = 1, SK_Merge = 2, SK_EMail = 3 };

    CPDFCCallParams() = default;
    CPDFCCallParams(const CPDFCCallParams& other);
    CPDFCCallParams& operator=(const CPDFCCallParams& other);
    ~CPDFCCallParams();

    // Records an office document under the first of its interfaces it
    // answers to (word-processor document, worksheet, chart, presentation,
    // diagram document) and sets the kind. A failed query raises the COM
    // exception; an object of no known kind is an internal error.
    void SetSourceObject(IUnknown* object);
    // The recorded document as IDispatch with a reference for the caller, or null.
    IDispatch* GetSourceObject() const;
    bool HasSourceObject() const;
    // The document's full file name; ERR_CV_BAD_SOURCE_FILE when it cannot be read.
    OxObj::CUnicodeString GetSourceName() const;

    int Kind = K_None;
    int SubKind = SK_Create;
    OxObj::CArray<OxObj::CUnicodeString> Names;

private:
    IDispatch* HeldObjectOfKind() const;
    void ReleaseAll();

    IDispatch* wordDocument = nullptr;
    IDispatch* worksheet = nullptr;
    IDispatch* chart = nullptr;
    IDispatch* presentation = nullptr;
    IDispatch* diagramDocument = nullptr;
};

// The options of a PDF-creation request.
struct CPDFCreationOptions {
    // "compression" 0, "noncompression" 1, "pdfadocument" 2.
    int SizeOption = 1;
    int Flags = 0;

    // "Size" and "Flags" of the section in the user part.
    void Load(const OxObj::CUnicodeString& section);
    void Store(const OxObj::CUnicodeString& section) const;
};
