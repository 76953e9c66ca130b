// Splitting a command line into arguments and telling switches.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

namespace OxObj {

// Splits a command line as the platform's programs receive it: arguments are
// separated by blanks; double quotes group blanks into an argument; 2n
// backslashes before a quote give n backslashes and the quote delimits,
// 2n+1 give n backslashes and a literal quote; two quotes inside a quoted
// part give a literal quote. The first argument (the program) ends at the
// first blank outside quotes and keeps its backslashes. args is emptied first;
// a null or blank line gives no arguments.
void ParseCommandLine(const WCHAR* commandLine, CArray<CUnicodeString>& args);

// Without a name: whether the argument is a switch ("-" or "/" followed by a
// name). With a name: whether it is the switch of that name, compared without
// regard to case; length -1 compares the whole argument, otherwise only the
// first length characters after the prefix.
bool IsSwitch(const CUnicodeString& arg, const WCHAR* name = nullptr, int length = -1);

} // namespace OxObj
