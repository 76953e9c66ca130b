// Helpers shared by the file and folder functions: attributes, share marks and
// the Win32 codes of a missing path.
#pragma once

#include <sys/stat.h>

#include <string>

#include "Win/Types.h"

namespace Win::Internal {

// The extended attribute that keeps the attribute word.
extern const char attributesXattr[];

// The attribute word kept for the file (0 when none or unsupported); with
// fd < 0 it is read by path.
DWORD StoredAttributes(int fd, const std::string& path);

// Keeps the attribute word (hidden, system, archive ...; read-only, directory
// and normal are never stored); 0 removes it. Returns 0 or an errno value.
int StoreAttributes(int fd, const std::string& path, DWORD word);

// The Win32 attributes of a file from its status and stored word.
DWORD AttributesFromStatus(const struct stat& info, DWORD stored);

bool IsReadOnlyMode(const struct stat& info);

// ERROR_FILE_NOT_FOUND when the folder of the path exists, ERROR_PATH_NOT_FOUND otherwise.
DWORD MissingPathError(const std::string& path);

// The folder part of a system path ("." when it has none).
std::string FolderOf(const std::string& path);

// Share marks: bytes locked by every handle to say what it does and refuses.
enum TShareMark { SM_HasRead = 0, SM_HasWrite = 1, SM_DeniesRead = 2, SM_DeniesWrite = 3, SM_DeniesDelete = 4 };

// Whether a handle other than fd's own open file description holds the mark.
bool OtherHoldsMark(int fd, TShareMark mark);

// Whether any handle holds the mark on the file at path (false when the
// file cannot be opened for the test).
bool AnyHoldsMark(const std::string& path, TShareMark mark);

// Sets or removes the mark for fd's open file description; 0 or an errno value.
int SetMark(int fd, TShareMark mark, bool set);

} // namespace Win::Internal
