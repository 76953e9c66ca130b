// The export parameters of the batch (IBatchOptions slot 21): one group per
// family of output formats. The caller copies its export settings into them
// before an export; the writers read them.
#pragma once

#include "Host/BinaryAttributes.h"
#include "OxObj/AnsiString.h"
#include "OxObj/UnicodeString.h"

// Picture values of the word-processor and HTML groups.
enum TExportPictureValue { EPV_KeepPictures = 0, EPV_DropPictures = 12 };

// Layout values: the word-processor group's 1 and the HTML group's 2 keep the
// page layout (sections and columns); 0 (word processor) and 1 (HTML) give
// flowing text.
enum TExportLayoutValue { ELV_WordStream = 0, ELV_WordLayout = 1, ELV_HtmlPlain = 1, ELV_HtmlLayout = 2 };

// Attribute bits of the groups.
enum TExportGroupBits : DWORD {
    EGB_SheetNumbers = 0x1,         // spreadsheet: numeric cell texts become numbers
    EGB_SheetIgnoreOuterText = 0x2, // spreadsheet: text outside tables is left out
    EGB_TextKeepLines = 0x1,        // text: each line of the page stays a line
    EGB_TextPageBreaks = 0x4,       // text: a form feed between pages
    EGB_PdfCompressed = 0x80,       // PDF: smaller page images (the group's resolution)
    EGB_WordModeSet = 0x4000        // word processor: the caller's mode mark, kept as given
};

// PDF kinds of the PDF group.
enum TExportPdfKind { EPK_Searchable = 2, EPK_Archive = 4 };

class IExportParamGroup : public IBinaryAttributes {
public:
    virtual int GetPictureValue() const = 0;                           // slot 2: TExportPictureValue
    virtual void SetPictureValue(int value) = 0;                       // slot 3
    virtual int GetLayoutValue() const = 0;                            // slot 4: TExportLayoutValue
    virtual void SetLayoutValue(int value) = 0;                        // slot 5
    virtual int GetModeValue() const = 0;                              // slot 6
    virtual void SetModeValue(int value) = 0;                          // slot 7
    virtual int GetKind() const = 0;                                   // slot 8: TExportPdfKind
    virtual void SetKind(int kind) = 0;                                // slot 9
    virtual int GetResolution() const = 0;                             // slot 10: dots per inch of page images
    virtual void SetResolution(int dpi) = 0;                           // slot 11
    virtual OxObj::CUnicodeString GetSourceFile() const = 0;           // slot 12: the PDF that format 21 rebuilds
    virtual void SetSourceFile(const OxObj::CUnicodeString& path) = 0; // slot 13
    virtual OxObj::CString GetPassword() const = 0;                    // slot 14: the source file's password
    virtual void SetPassword(const OxObj::CString& password) = 0;      // slot 15
};

class IExportParams : public virtual OxObj::IObject {
public:
    virtual IExportParamGroup* GetWordProcessorGroup() = 0; // slot 0: formats 0, 1, 3, 22
    virtual IExportParamGroup* GetSpreadsheetGroup() = 0;   // slot 1: formats 4, 5
    virtual IExportParamGroup* GetTextGroup() = 0;          // slot 2: formats 8, 9, 10
    virtual IExportParamGroup* GetHtmlGroup() = 0;          // slot 3: formats 14, 15
    virtual IExportParamGroup* GetPdfGroup() = 0;           // slot 4: formats 6, 20, 21
};
