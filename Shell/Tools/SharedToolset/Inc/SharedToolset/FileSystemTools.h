// Small file-system services: a free name beside an existing one, deleting a
// folder's contents, a bit test and the system's version record.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Win/SystemVersion.h"
#include "Win/Types.h"

// The path itself when nothing exists under it; otherwise the first of
// folder + name + "(i)" + extension, i = 1, 2, ..., that exists neither as a
// folder nor as a file.
OxObj::CUnicodeString MakeUniquePath(const OxObj::CUnicodeString& path);

// Deletes every file and subfolder inside folder (not the folder itself),
// depth first. A file directly in folder named nameToKeep (file-name
// comparison) stays; an empty name keeps nothing. Read-only files are made
// writable first. False when a file error stopped the deletion.
bool DeleteFolderContents(const OxObj::CUnicodeString& folder, const OxObj::CUnicodeString& nameToKeep);

// True when exactly one of the bits 0-28 is set (bits 29-31 do not count).
bool HasExactlyOneBit(DWORD value);

// Fills the extended system version record; when the system refuses it,
// the plain record (the extended fields then stay 0). True when one of the
// two calls succeeded.
bool GetOSVersion(OSVERSIONINFOEXW& version);
