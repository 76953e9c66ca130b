// Files with access rights, share modes and creation modes, and the file
// operations (attributes, delete, move, copy).
//
// Paths are UTF-16; "\" and "/" both separate folders (the system's paths use "/").
// Share modes hold between every two handles, of this process or of others:
// each handle marks what it does ("has read access", "has write access") and
// what it refuses others ("denies read", "denies write", "denies delete") with
// open-file-description read locks on bytes far beyond any real data; an open
// that conflicts with the marks of another handle fails with
// ERROR_SHARING_VIOLATION (32) and changes nothing (no truncation).
// Errors are Win32 codes in the thread's last error, mapped from errno by
// Win::Win32ErrorFromErrno.
//
// Attributes: read-only comes from the mode bits (no write bit); the other
// attributes (hidden, system, archive ...) are kept as a word in the extended
// attribute "user.calvex.attributes" where the file system allows it.
#pragma once

#include "Win/SystemTime.h"
#include "Win/Types.h"

// Desired access.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

// Share modes.
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

// Creation dispositions.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// File attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Seek origins.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// Flags of MoveFileExW.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// Opens or creates a file. Access is GENERIC_READ and/or GENERIC_WRITE; share
// is a combination of FILE_SHARE_*; creation one of CREATE_NEW (fails with
// ERROR_FILE_EXISTS when the file exists), CREATE_ALWAYS (truncates an existing
// file, last error ERROR_ALREADY_EXISTS), OPEN_EXISTING, OPEN_ALWAYS (last error
// ERROR_ALREADY_EXISTS when it existed), TRUNCATE_EXISTING. The attributes of
// flagsAndAttributes are given to a file that is created or replaced;
// CREATE_ALWAYS over a hidden or system file fails with ERROR_ACCESS_DENIED
// unless those attributes are asked for too. A missing file gives
// ERROR_FILE_NOT_FOUND, a missing folder on the way ERROR_PATH_NOT_FOUND.
// Returns INVALID_HANDLE_VALUE on failure. security and templateFile are ignored.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, void* security, DWORD creation, DWORD flagsAndAttributes,
                   HANDLE templateFile);

// Closes a file handle; its share marks go with it.
BOOL CloseHandle(HANDLE handle);

// Reads up to count bytes (fewer only at the end of the file); *read gets the
// count. Needs read access (ERROR_ACCESS_DENIED otherwise).
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void* overlapped);

// Writes all count bytes or fails: a short write is never a success. *written
// gets the bytes written (also on failure). Needs write access.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void* overlapped);

// Moves the file position by distance from the origin (FILE_BEGIN, FILE_CURRENT,
// FILE_END); a position before the start fails with ERROR_NEGATIVE_SEEK.
BOOL SetFilePointerEx(HANDLE file, LONGLONG distance, LONGLONG* newPosition, DWORD origin);

BOOL GetFileSizeEx(HANDLE file, LONGLONG* size);

// Ends the file at the current position (longer or shorter). Needs write access.
BOOL SetEndOfFile(HANDLE file);

// Writes the file's data through to the disk.
BOOL FlushFileBuffers(HANDLE file);

// What the system knows of an open file. The volume's serial number and the
// file index together name the file: a file deleted or replaced under its
// name since the handle was opened has another index than the name's file
// now (and a deleted one no link).
struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime; // the time of the last status change: the system keeps no creation time
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);

// The attributes of a file or folder; INVALID_FILE_ATTRIBUTES when it is missing.
DWORD GetFileAttributesW(LPCWSTR name);

// Sets the attributes (FILE_ATTRIBUTE_NORMAL alone clears them). Read-only
// changes the mode bits; other attributes need the extended attribute, and
// fail with ERROR_NOT_SUPPORTED where the file system has none.
BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes);

// Deletes a file. A read-only file or a folder gives ERROR_ACCESS_DENIED; a
// file that a handle holds without FILE_SHARE_DELETE gives ERROR_SHARING_VIOLATION.
BOOL DeleteFileW(LPCWSTR name);

// Moves or renames a file or folder. Without MOVEFILE_REPLACE_EXISTING an
// existing target gives ERROR_ALREADY_EXISTS; with it, a read-only target
// gives ERROR_ACCESS_DENIED. Between file systems only with MOVEFILE_COPY_ALLOWED
// (files only; ERROR_NOT_SAME_DEVICE otherwise).
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);

// Copies a file with its attributes. With failIfExists an existing target gives
// ERROR_FILE_EXISTS. The target is written beside itself and renamed into
// place, so a failed copy leaves an existing target as it was.
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
