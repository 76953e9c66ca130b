// What a task window asks of the print processor: one source, one PDF to
// write, its size choice, passwords and restrictions.
#pragma once

#include "OxObj/AnsiString.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

// Size choices of the PDF-creation settings.
enum TPdfSize { PS_Compressed = 0, PS_NotCompressed = 1, PS_PdfA = 2 };

// Operations the permissions password prevents.
constexpr int PR_PreventEditing = 0x1;
constexpr int PR_PreventCommenting = 0x2;
constexpr int PR_PreventPrinting = 0x4;
constexpr int PR_PreventExtracting = 0x8;

class CPrintRequest {
public:
    // A non-compressed PDF without passwords or restrictions, written over
    // any existing output file.
    CPrintRequest() = default;

    int Size = PS_NotCompressed;
    // PR_ bits; they take effect only together with a permissions password.
    int Flags = 0;
    bool Append = false;
    OxObj::CUnicodeString OutputPath;
    // UTF-8 text (see PasswordBytes).
    OxObj::CString OpenPassword;
    OxObj::CString PermissionsPassword;
    OxObj::CUnicodeString SourceName;
    OxObj::CString SourcePassword;
};

// The bytes a password typed as text is given to PDF files as: its UTF-8
// form, whatever the system's code page. False (out emptied) for text that
// has no such form (an unpaired surrogate).
bool PasswordBytes(const OxObj::CUnicodeString& text, OxObj::CString& out);
