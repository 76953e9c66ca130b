// Files of the quick-task windows: the free name beside existing files, and
// the private folder that holds a task's intermediate PDF files.
#pragma once

#include "OxObj/UnicodeString.h"

// The path itself when nothing has that name, else the name followed by
// "(n)" and the extension in the same folder, for the first free n from 1.
// No free name among 16777215 is an internal error.
OxObj::CUnicodeString MakeUniqueFileName(const OxObj::CUnicodeString& path);

// A folder only this user can enter (mode 0700), made with a fresh random
// name in the temporary folder, so that no other user can see, replace or
// link the intermediate files of a task. Everything in it is removed with it.
class CPrivateTempFolder {
public:
    // Raises the file exception when no folder can be made.
    CPrivateTempFolder();
    ~CPrivateTempFolder();
    CPrivateTempFolder(const CPrivateTempFolder&) = delete;
    CPrivateTempFolder& operator=(const CPrivateTempFolder&) = delete;

    // A new empty file (mode 0600) of the name, or of the first free
    // "name(n).ext"; created exclusively, so it never is an existing file
    // or a link. Raises the file exception when none can be made.
    OxObj::CUnicodeString NewFile(const OxObj::CUnicodeString& name);
    const OxObj::CUnicodeString& GetPath() const { return path; }

private:
    OxObj::CUnicodeString path;
};
