// The open passwords of PDF files, asked for before a task that converts them.
#pragma once

#include "OxObj/AnsiString.h"
#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/WinUser.h"

// Opens each file, the last first, through the engine's PDF reader and puts
// its password (empty when none was needed) at the front of passwords. A
// file whose password was not given is removed from names; a file that fails
// to open otherwise keeps an empty password. The two lists end equally long.
void CollectFilePasswords(HWND parent, OxObj::CArray<OxObj::CUnicodeString>& names,
                          OxObj::CArray<OxObj::CString>& passwords);
