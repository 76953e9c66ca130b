// Folders: listings with attributes, creation and removal, full paths, the
// current, temporary folder and free space. Paths as in Win/Files.h: UTF-16,
// "\" and "/" both separate folders; results use "/".
#pragma once

#include "Win/Files.h"
#include "Win/SystemTime.h"
#include "Win/Types.h"

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime; // the time of the last status change: the system keeps no creation time
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14]; // always empty
};

// Starts a listing of the entries that match the last component of pattern in
// its folder: "*" matches any run of characters, "?" any one character, and a
// final ".*" also matches names without a dot ("*.*" is everything); the
// match ignores case. A component without wildcards names one entry exactly.
// The "." and ".." entries come first when they match. The first entry is in
// data; INVALID_HANDLE_VALUE when nothing matches (ERROR_FILE_NOT_FOUND) or the
// folder is missing (ERROR_PATH_NOT_FOUND).
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);

// The next entry; FALSE with ERROR_NO_MORE_FILES after the last one.
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);

BOOL FindClose(HANDLE find);

// Creates one folder; ERROR_ALREADY_EXISTS when the name exists, ERROR_PATH_NOT_FOUND
// when its parent is missing. security is ignored.
BOOL CreateDirectoryW(LPCWSTR path, void* security);

// Removes an empty folder (ERROR_DIR_NOT_EMPTY otherwise).
BOOL RemoveDirectoryW(LPCWSTR path);

// The absolute form of a path against the current folder, with "." and ".."
// resolved by name and repeated separators joined (a final separator stays).
// Returns the length without terminator, or when the buffer is too short the
// size needed with the terminator; 0 on failure. filePart (may be null) gets
// the start of the last component inside buffer (null when the path ends in a separator).
DWORD GetFullPathNameW(LPCWSTR name, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);

// The current folder, without a final separator; lengths as GetFullPathNameW.
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
BOOL SetCurrentDirectoryW(LPCWSTR path);

// The temporary folder with a final separator: $TMPDIR when it names a
// folder, otherwise /tmp/. Lengths as GetFullPathNameW.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);

// Bytes free for this user, the size and the bytes free in all of the file
// system that holds the folder; each pointer may be null.
BOOL GetDiskFreeSpaceExW(LPCWSTR folder, ULONGLONG* freeToCaller, ULONGLONG* total, ULONGLONG* totalFree);
