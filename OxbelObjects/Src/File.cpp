// Files on a system handle, and the line writer.
#include "OxObj/File.h"

#include "OxObj/AnsiString.h"
#include "OxObj/Archive.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "Win/Errors.h"
#include "Win/Files.h"

namespace OxObj {

namespace {

// Wraps one system handle in CFile, which holds it together with the normalized path that later
// error reports name. Open turns the mode bits into access, sharing and creation arguments through
// three helpers, and stores handle and path only after the system call has succeeded. Failed
// reads, writes and seeks become thrown file exceptions, while misuse such as a negative count
// goes to OX_INTERNAL_ERROR_AT. The two text writers build on this: they create a file, fill it
// and close it explicitly, so that a failed close reaches their caller.
constexpr DWORD hiddenAttribute = 0x2;
// Open compares against this value to see that the caller asked for no special attributes.
constexpr DWORD normalAttribute = 0x80;

DWORD DesiredAccess(DWORD mode) {
    switch (mode & FileMode::AccessMask) {
    case FileMode::Read:
        return GENERIC_READ;
    case FileMode::Write:
        return GENERIC_WRITE;
    case FileMode::ReadWrite:
        return GENERIC_READ | GENERIC_WRITE;
    default:
        OX_INTERNAL_ERROR_AT("File", 327);
        return 0;
    }
}

// The mode says what others are denied, the system flag what they are allowed, so ShareDenyWrite
// becomes FILE_SHARE_READ.
DWORD ShareMode(DWORD mode) {
    switch (mode & FileMode::ShareMask) {
    case FileMode::ShareCompat:
    case FileMode::ShareExclusive:
        return 0;
    case FileMode::ShareDenyWrite:
        return FILE_SHARE_READ;
    case FileMode::ShareDenyRead:
        return FILE_SHARE_WRITE;
    case FileMode::ShareDenyNone:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default:
        OX_INTERNAL_ERROR_AT("File", 345);
        return 0;
    }
}

// NoTruncate counts only together with Create. Create alone empties an existing file, both
// together keep its content, and without Create a missing file is an error.
DWORD Creation(DWORD mode) {
    if (!(mode & FileMode::Create)) {
        return OPEN_EXISTING;
    }
    return (mode & FileMode::NoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
}

} // namespace

CFile::CFile(const CUnicodeString& name, DWORD mode) { Open(name, mode, normalAttribute); }

// An exception must not leave a destructor, so a failed close ends as a warning here. Code that
// has to know about it calls Close first.
CFile::~CFile() {
    if (!IsOpen()) {
        return;
    }
    try {
        Close();
    } catch (CException* exception) {
        Warning(exception);
        exception->Delete();
    }
}

void CFile::Open(const CUnicodeString& name, DWORD mode, DWORD attributes) {
    if (IsOpen()) {
        OX_INTERNAL_ERROR_AT("File", 67);
        return;
    }
    DWORD access = DesiredAccess(mode);
    DWORD share = ShareMode(mode);
    DWORD creation = Creation(mode);
    CUnicodeString path = name;
    FileSystem::NormalizePath(path);
    // Windows refuses CREATE_ALWAYS on a hidden file unless the hidden attribute is named again,
    // so it is taken over from the existing file: 0x80 becomes 0x82. Attributes the caller chose
    // are left alone.
    if (attributes == normalAttribute && (creation == OPEN_EXISTING || creation == CREATE_ALWAYS)) {
        DWORD existing = GetFileAttributesW(path);
        if (existing != INVALID_FILE_ATTRIBUTES && (existing & hiddenAttribute)) {
            attributes |= hiddenAttribute;
        }
    }
    HANDLE opened = CreateFileW(path, access, share, nullptr, creation, attributes, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        ThrowFileException(GetLastError(), path);
    }
    handle = opened;
    fileName = path;
}

bool CFile::IsOpen() const { return handle != invalidHandle(); }

// The number passed in tells the report which method's check failed, since several methods share
// this one.
void CFile::CheckOpen(int line) const {
    if (!IsOpen()) {
        OX_INTERNAL_ERROR_AT("File", line);
    }
}

void CFile::ThrowLastError() const {
    DWORD code = GetLastError();
    // A failure without an error code must not be reported as success, so a general code takes its
    // place.
    ThrowFileException(code != ERROR_SUCCESS ? code : ERROR_GEN_FAILURE, fileName);
}

int CFile::Read(void* buffer, int count) {
    // Zero is answered before the other checks, so an empty read is accepted even with a null
    // buffer or a closed file.
    if (count == 0) {
        return 0;
    }
    if (!buffer) {
        OX_INTERNAL_ERROR_AT("File", 197);
        return 0;
    }
    if (count < 0) {
        OX_INTERNAL_ERROR_AT("File", 198);
        return 0;
    }
    if (!IsOpen()) {
        OX_INTERNAL_ERROR_AT("File", 199);
        return 0;
    }
    DWORD read = 0;
    if (!ReadFile(handle, buffer, static_cast<DWORD>(count), &read, nullptr)) {
        ThrowLastError();
    }
    // This can be less than count, and is 0 at the end of the file.
    return static_cast<int>(read);
}

void CFile::Write(const void* buffer, int count) {
    if (count == 0) {
        return;
    }
    if (!buffer) {
        OX_INTERNAL_ERROR_AT("File", 213);
        return;
    }
    if (count < 0) {
        OX_INTERNAL_ERROR_AT("File", 214);
        return;
    }
    if (!IsOpen()) {
        OX_INTERNAL_ERROR_AT("File", 215);
        return;
    }
    // Lost bytes are never a success: write until all are on the file; a
    // system that takes nothing more without naming an error is out of room.
    const BYTE* rest = static_cast<const BYTE*>(buffer);
    DWORD left = static_cast<DWORD>(count);
    while (left > 0) {
        DWORD written = 0;
        // Cleared first, so that a code left over from an earlier call is not taken for the reason
        // of this failure.
        SetLastError(ERROR_SUCCESS);
        BOOL succeeded = WriteFile(handle, rest, left, &written, nullptr);
        if (!succeeded) {
            DWORD code = GetLastError();
            ThrowFileException(code != ERROR_SUCCESS ? code : ERROR_DISK_FULL, fileName);
        }
        // A count above left would also wrap the unsigned remainder and send the loop past the end
        // of the buffer.
        if (written == 0 || written > left) {
            ThrowFileException(ERROR_DISK_FULL, fileName);
        }
        // With 10 bytes to write and 6 taken, the next round starts at byte 6 with 4 left.
        rest += written;
        left -= written;
    }
}

long long CFile::GetPosition() const {
    CheckOpen(140);
    LONGLONG position = 0;
    if (!SetFilePointerEx(handle, 0, &position, FILE_CURRENT)) {
        ThrowLastError();
    }
    return position;
}

long long CFile::Seek(long long offset, int origin) {
    CheckOpen(156);
    LONGLONG position = 0;
    // The origin goes to the system unchanged, so it must have the values of FILE_BEGIN,
    // FILE_CURRENT or FILE_END.
    if (!SetFilePointerEx(handle, offset, &position, static_cast<DWORD>(origin))) {
        ThrowLastError();
    }
    return position;
}

void CFile::SetLength(long long length) {
    if (length < 0) {
        OX_INTERNAL_ERROR_AT("File", 172);
        return;
    }
    CheckOpen(173);
    // SetEndOfFile acts at the current position, so the position is moved first, and it stays at
    // the new end afterwards.
    if (!SetFilePointerEx(handle, length, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
        ThrowLastError();
    }
}

long long CFile::GetLength() const {
    CheckOpen(182);
    LONGLONG size = 0;
    if (!GetFileSizeEx(handle, &size)) {
        ThrowLastError();
    }
    return size;
}

// Unlike Close, this ignores a failing CloseHandle and does not throw for it.
void CFile::Abort() {
    if (!IsOpen()) {
        return;
    }
    CloseHandle(handle);
    handle = invalidHandle();
    fileName.Empty();
}

void CFile::Flush() {
    CheckOpen(124);
    if (!FlushFileBuffers(handle)) {
        ThrowLastError();
    }
}

void CFile::Close() {
    if (!IsOpen()) {
        return;
    }
    HANDLE closing = handle;
    // The object counts as closed before the system call, so after a failure the destructor does
    // not close the same handle again. The name is copied because the exception still needs it.
    handle = invalidHandle();
    CUnicodeString name = fileName;
    fileName.Empty();
    if (!CloseHandle(closing)) {
        DWORD code = GetLastError();
        ThrowFileException(code != ERROR_SUCCESS ? code : ERROR_GEN_FAILURE, name);
    }
}

void CFile::WriteANSIText(const CUnicodeString& path, const CUnicodeString& text, UINT codePage) {
    CString bytes = text.CreateString(codePage);
    CFile file(path, FileMode::Write | FileMode::ShareDenyWrite | FileMode::Create);
    file.Write(bytes.Ptr(), bytes.Length());
    file.Close();
}

void WriteTextLines(const CUnicodeString& fileName, const CArray<CUnicodeString>& lines) {
    static const BYTE byteOrderMark[] = {0xFF, 0xFE};
    static const BYTE lineEnd[] = {0x0D, 0x00, 0x0A, 0x00};
    CFile file(fileName, FileMode::Write | FileMode::ShareDenyWrite | FileMode::Create);
    CArchive archive(&file, CArchive::Store, CArchive::DefaultBufferSize);
    archive.Write(byteOrderMark, sizeof byteOrderMark);
    for (int i = 0; i < lines.Size(); i++) {
        // Line ends stand between lines, not after the last: "A" and "B" give 10 bytes with the
        // mark, and an empty array gives the mark alone.
        if (i > 0) {
            archive.Write(lineEnd, sizeof lineEnd);
        }
        // UTF-16 code units, low byte first.
        const CUnicodeString& line = lines[i];
        for (int k = 0; k < line.Length(); k++) {
            WCHAR unit = line[k];
            BYTE bytes[2] = {static_cast<BYTE>(unit & 0xFF), static_cast<BYTE>(unit >> 8)};
            archive.Write(bytes, 2);
        }
    }
    // The archive goes first, because its buffered bytes still have to pass through the open file.
    archive.Close();
    file.Close();
}

} // namespace OxObj
