// Services of the main program's environment.
#pragma once

#include "OxObj/UnicodeString.h"

// Whether a file can be created and deleted in the folder: a check error on
// the way (a missing, read-only or full folder) gives false; other
// exceptions pass through.
bool IsFolderWritable(const OxObj::CUnicodeString& folder);
