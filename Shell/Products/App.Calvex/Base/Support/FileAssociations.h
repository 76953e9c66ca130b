// What the registry's file associations say of a file type: the class of an
// extension that has a command for a verb ("open", "printto").
#pragma once

#include "OxObj/UnicodeString.h"

// The registry class of the extension (with its dot), when that class has a
// non-empty command for the verb; empty otherwise.
OxObj::CUnicodeString ClassWithCommand(const OxObj::CUnicodeString& extension, const char16_t* verb);
// Whether the file's type has an open command.
bool HasOpenCommand(const OxObj::CUnicodeString& path);
