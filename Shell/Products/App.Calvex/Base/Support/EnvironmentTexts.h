// Services of the main program's environment: the texts that go into the
// program's web addresses and the folder probe.
#pragma once

#include "OxObj/UnicodeString.h"

// The user's country: the two-letter ISO 3166 code of the user's nation,
// else the locale's abbreviated country name (three letters). A system
// failure is an internal error.
OxObj::CUnicodeString GetUserCountryCode();

// "Win<major>.<minor>" of the operating system's version; a system failure
// is an internal error.
OxObj::CUnicodeString GetSystemVersionText();

// Whether a file can be created and deleted in the folder: a check error on
// the way (a missing, read-only or full folder) gives false; other
// exceptions pass through.
bool IsFolderWritable(const OxObj::CUnicodeString& folder);
