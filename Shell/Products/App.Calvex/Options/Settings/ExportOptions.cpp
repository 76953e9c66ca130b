/*
 * Loads and stores the export options of each format and maps target indexes to format codes and
 * back. CExportSettings gives each part the section name plus a sub-key, and the part moves its
 * own fields through the four small helpers below. LoadFormats and StoreFormats must therefore use
 * the same sub-keys. The defaults stand twice, in SetDefaults and as the fallback in Load, and the
 * two have to agree, or a fresh object would differ from one loaded out of empty settings.
 */
#include "Options/Settings/ExportOptions.h"

#include "OxObj/Exception.h"
#include "OxObj/Setup.h"

using OxObj::CSetup;
using OxObj::CSetupEnum;
using OxObj::CUnicodeString;

const WCHAR* const ExportSection = u"Export";

namespace {

// Values are paired with names explicitly, so the row order carries no meaning. "Stream" has the
// value 0 as the last row does; only the null name marks the end.
const OxObj::CEnumItem wordLayoutNames[] = {{1, u"Layout"}, {0, u"Stream"}, {0, nullptr}};
const OxObj::CEnumItem docModeNames[] = {{1, u"doc"}, {3, u"docx"}, {0, nullptr}};
const OxObj::CEnumItem xlsModeNames[] = {{4, u"xls"}, {5, u"xlsx"}, {0, nullptr}};
const OxObj::CEnumItem htmlLayoutNames[] = {{2, u"Layout"}, {1, u"Plain"}, {0, nullptr}};
// A new target needs a row here as well as a case in GetFormatCode and in GetTargetIndex.
const OxObj::CEnumItem targetNames[] = {{ET_Doc, u"DOC"},   {ET_Rtf, u"RTF"},   {ET_Xls, u"XLS"},
                                        {ET_Txt, u"TXT"},   {ET_Html, u"HTML"}, {ET_Pdf, u"PDF"},
                                        {ET_PdfA, u"PDFA"}, {ET_PdfI, u"PDFI"}, {ET_WordDocument, u"wdDoc"},
                                        {0, nullptr}};

// One value of a sub-key: read with its default, written as it stands.
int LoadEnum(const CUnicodeString& section, const WCHAR* name, int defaultValue, const OxObj::CEnumItem* table) {
    return CSetupEnum(section, name, defaultValue, table).Get();
}
// The setup object asks for a default, and the value itself fills that place; only Set is called
// on it.
void StoreEnum(const CUnicodeString& section, const WCHAR* name, int value, const OxObj::CEnumItem* table) {
    CSetupEnum(section, name, value, table).Set(value);
}
template <class T>
T LoadValue(const CUnicodeString& section, const WCHAR* name, T defaultValue) {
    return CSetup<T>(section, name, defaultValue).Get();
}
template <class T>
void StoreValue(const CUnicodeString& section, const WCHAR* name, T value) {
    CSetup<T>(section, name, value).Set(value);
}

} // namespace

void CRTFExportOptions::SetDefaults() {
    Format = 1;
    Options = 1;
}

void CRTFExportOptions::Load(const CUnicodeString& section) {
    Format = LoadEnum(section, u"Format", 1, wordLayoutNames);
    // The type is spelled out because the literal 1 would otherwise make T an int, and the value
    // would be read as a different type from the one stored.
    Options = LoadValue<DWORD>(section, u"Options", 1);
}

void CRTFExportOptions::Store(const CUnicodeString& section) const {
    StoreEnum(section, u"Format", Format, wordLayoutNames);
    StoreValue<DWORD>(section, u"Options", Options);
}

// The base constructor can reach only its own SetDefaults, as virtual calls during construction do
// not go down to the derived class. Mode gets its first value from the call in the
// CDocExportOptions constructor.
void CDocExportOptions::SetDefaults() {
    CRTFExportOptions::SetDefaults();
    Mode = 1;
}

// The base part reads from the same section, so "Format", "Options" and "Mode" lie side by side in
// one sub-key.
void CDocExportOptions::Load(const CUnicodeString& section) {
    CRTFExportOptions::Load(section);
    Mode = LoadEnum(section, u"Mode", 1, docModeNames);
}

void CDocExportOptions::Store(const CUnicodeString& section) const {
    CRTFExportOptions::Store(section);
    StoreEnum(section, u"Mode", Mode, docModeNames);
}

void CXlsExportOptions::SetDefaults() {
    Options = XEO_Numbers;
    Mode = 4;
}

void CXlsExportOptions::Load(const CUnicodeString& section) {
    Options = LoadValue<DWORD>(section, u"Options", XEO_Numbers);
    Mode = LoadEnum(section, u"Mode", 4, xlsModeNames);
}

void CXlsExportOptions::Store(const CUnicodeString& section) const {
    StoreValue<DWORD>(section, u"Options", Options);
    StoreEnum(section, u"Mode", Mode, xlsModeNames);
}

void CTxtExportOptions::SetDefaults() { Options = 0; }

void CTxtExportOptions::Load(const CUnicodeString& section) { Options = LoadValue<DWORD>(section, u"Options", 0); }

void CTxtExportOptions::Store(const CUnicodeString& section) const { StoreValue<DWORD>(section, u"Options", Options); }

void CHtmlExportOptions::SetDefaults() {
    Format = 2;
    Options = 1;
}

void CHtmlExportOptions::Load(const CUnicodeString& section) {
    Format = LoadEnum(section, u"Format", 2, htmlLayoutNames);
    Options = LoadValue<DWORD>(section, u"Options", 1);
}

void CHtmlExportOptions::Store(const CUnicodeString& section) const {
    StoreEnum(section, u"Format", Format, htmlLayoutNames);
    StoreValue<DWORD>(section, u"Options", Options);
}

void CPdfExportOptions::SetDefaults() { UseMRC = false; }

void CPdfExportOptions::Load(const CUnicodeString& section) { UseMRC = LoadValue<bool>(section, u"UseMRC", false); }

void CPdfExportOptions::Store(const CUnicodeString& section) const { StoreValue<bool>(section, u"UseMRC", UseMRC); }

void CExportSettings::LoadTarget() {
    LoadFormats(ExportSection);
    target = LoadEnum(ExportSection, u"Target", ET_Doc, targetNames);
}

// The options of every format are written in each mode; only the target depends on it. In mode 2,
// for example, a changed xls.Mode is stored while "Target" keeps its earlier value.
void CExportSettings::StoreTarget() const {
    StoreFormats(ExportSection);
    // A window restricted to some targets (word-processor range, spreadsheet)
    // does not change the user's choice.
    if (mode == 0 || mode == 4) {
        StoreEnum(ExportSection, u"Target", target, targetNames);
    }
}

// The run mode is left alone, since it belongs to the owning window and is not a user's choice.
void CExportSettings::ResetToDefaults() {
    doc.SetDefaults();
    rtf.SetDefaults();
    xls.SetDefaults();
    txt.SetDefaults();
    html.SetDefaults();
    pdf.SetDefaults();
    wordDocument.SetDefaults();
    target = ET_Doc;
}

void CExportSettings::LoadFormats(const CUnicodeString& section) {
    doc.Load(section + u"\\doc");
    rtf.Load(section + u"\\rtf");
    html.Load(section + u"\\html");
    txt.Load(section + u"\\txt");
    xls.Load(section + u"\\xls");
    pdf.Load(section + u"\\pdf");
    // The format is forced after Load because Load would bring back a stored "Layout". A later
    // StoreFormats then writes "Stream" under this sub-key.
    wordDocument.Load(section + u"\\docDocument");
    // Text inserted into an open document always flows.
    wordDocument.Format = 0;
}

void CExportSettings::StoreFormats(const CUnicodeString& section) const {
    doc.Store(section + u"\\doc");
    rtf.Store(section + u"\\rtf");
    html.Store(section + u"\\html");
    txt.Store(section + u"\\txt");
    xls.Store(section + u"\\xls");
    pdf.Store(section + u"\\pdf");
    wordDocument.Store(section + u"\\docDocument");
}

// Only the word-processor and spreadsheet targets depend on the options: ET_Xls gives 4 or 5
// according to xls.Mode. The other targets have one fixed code each.
int CExportSettings::GetFormatCode(int targetIndex) const {
    switch (targetIndex) {
    case ET_Doc:
        return doc.Mode;
    case ET_Rtf:
        return 0;
    case ET_Xls:
        return xls.Mode;
    case ET_Txt:
        return 10;
    case ET_Html:
        return 14;
    case ET_WordDocument:
        return 22;
    case ET_Pdf:
        return 6;
    case ET_PdfA:
        return 20;
    case ET_PdfI:
        return 21;
    default:
        OX_INTERNAL_ERROR();
        return 1;
    }
}

// Not a full inverse of GetFormatCode, because the file kind is lost: codes 1 and 3 both give
// ET_Doc, and 4 and 5 both give ET_Xls. A caller that starts from code 3 and wants it back must
// also set doc.Mode to 3.
int CExportSettings::GetTargetIndex(int formatCode) {
    switch (formatCode) {
    case 0:
        return ET_Rtf;
    case 1:
    case 3:
        return ET_Doc;
    case 4:
    case 5:
        return ET_Xls;
    case 6:
        return ET_Pdf;
    case 10:
        return ET_Txt;
    case 14:
        return ET_Html;
    case 20:
        return ET_PdfA;
    case 21:
        return ET_PdfI;
    case 22:
        return ET_WordDocument;
    default:
        OX_INTERNAL_ERROR();
        return 0;
    }
}
