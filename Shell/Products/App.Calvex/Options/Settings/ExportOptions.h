// The export options of every output format and the user's current target,
// stored in the user part under the section "Export" (one sub-key per
// format), and the mapping between a target index and the engine's output
// format code.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

// Word-processor options ("Format": "Layout" 1, "Stream" 0; "Options" bit 0 keeps pictures).
class CRTFExportOptions {
public:
    CRTFExportOptions() { SetDefaults(); }
    virtual ~CRTFExportOptions() = default;
    virtual void Load(const OxObj::CUnicodeString& section);
    virtual void Store(const OxObj::CUnicodeString& section) const;
    virtual void SetDefaults();

    int Format;
    DWORD Options;
};

// The word-processor file options add the file kind ("Mode": "doc" 1, "docx" 3).
class CDocExportOptions : public CRTFExportOptions {
public:
    CDocExportOptions() { SetDefaults(); }
    void Load(const OxObj::CUnicodeString& section) override;
    void Store(const OxObj::CUnicodeString& section) const override;
    void SetDefaults() override;

    int Mode;
};

// The bits of the spreadsheet "Options", as the spreadsheet pane's two boxes
// set them.
enum TXlsExportOptionBits : DWORD {
    XEO_Numbers = 0x1,        // numeric cell texts become numbers
    XEO_IgnoreOuterText = 0x2 // text outside tables is left out
};

// Spreadsheet options: "Options" (TXlsExportOptionBits; numbers by default,
// so that the figures of a table can be summed); "Mode": "xls" 4, "xlsx" 5.
class CXlsExportOptions {
public:
    CXlsExportOptions() { SetDefaults(); }
    void Load(const OxObj::CUnicodeString& section);
    void Store(const OxObj::CUnicodeString& section) const;
    void SetDefaults();

    DWORD Options;
    int Mode;
};

// Plain-text options: "Options" bits 0 and 1.
class CTxtExportOptions {
public:
    CTxtExportOptions() { SetDefaults(); }
    void Load(const OxObj::CUnicodeString& section);
    void Store(const OxObj::CUnicodeString& section) const;
    void SetDefaults();

    DWORD Options;
};

// HTML options ("Format": "Layout" 2, "Plain" 1; "Options" bit 0 keeps pictures).
class CHtmlExportOptions {
public:
    CHtmlExportOptions() { SetDefaults(); }
    void Load(const OxObj::CUnicodeString& section);
    void Store(const OxObj::CUnicodeString& section) const;
    void SetDefaults();

    int Format;
    DWORD Options;
};

// PDF options: "UseMRC" compresses the page images.
class CPdfExportOptions {
public:
    CPdfExportOptions() { SetDefaults(); }
    void Load(const OxObj::CUnicodeString& section);
    void Store(const OxObj::CUnicodeString& section) const;
    void SetDefaults();

    bool UseMRC;
};

// Target indexes of the settings ("Target" of the section "Export").
enum TExportTarget {
    ET_Doc = 0,
    ET_Rtf = 1,
    ET_Xls = 2,
    ET_Txt = 3,
    ET_Html = 4,
    ET_WordDocument = 5,
    ET_Pdf = 6,
    ET_PdfA = 7,
    ET_PdfI = 8
};

class CExportSettings {
public:
    // Every part at its default, target 0, mode 0.
    CExportSettings() = default;

    // LoadFormats("Export"), then the target (default 0).
    void LoadTarget();
    // StoreFormats("Export"); "Target" only in the run modes 0 and 4.
    void StoreTarget() const;
    // Every part at its default and target 0; nothing is written.
    void ResetToDefaults();
    // Each part from section + its sub-key; the open-document options always
    // load as flowing text.
    void LoadFormats(const OxObj::CUnicodeString& section);
    void StoreFormats(const OxObj::CUnicodeString& section) const;

    // The engine's output format code of a target index (0-8); another index
    // is an internal error and gives 1.
    int GetFormatCode(int target) const;
    // The target index of a format code; a code without a target is an
    // internal error and gives 0.
    static int GetTargetIndex(int formatCode);

    CDocExportOptions doc;
    CRTFExportOptions rtf;
    CXlsExportOptions xls;
    CTxtExportOptions txt;
    CHtmlExportOptions html;
    CPdfExportOptions pdf;
    CRTFExportOptions wordDocument;
    int target = ET_Doc;
    // The run mode of the owning window (0 main window ... 4 without a window); not stored.
    int mode = 0;
};

// The section of the export settings.
extern const WCHAR* const ExportSection;
