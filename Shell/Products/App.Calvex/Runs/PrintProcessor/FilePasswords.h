// The open passwords of PDF files, asked for before a task that converts them.
#pragma once

#include "OxObj/AnsiString.h"
#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/WinUser.h"

// Opens each file, the last first, through the engine's PDF reader, asking
// the user for the password of a protected one, and puts its password
// (empty when none was asked for) at the front of passwords. A file whose
// password the user would not give is removed from names; a file that fails
// to open for another reason keeps an empty password. The two lists end
// equally long.
void CollectPdfPasswords(HWND parent, OxObj::CArray<OxObj::CUnicodeString>& names,
                         OxObj::CArray<OxObj::CString>& passwords);
