// Files on a system handle. Every failed system call throws CFileException
// with the system error code and the file name; misuse (a closed file, a
// null buffer, a negative count) is an internal error.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

namespace OxObj {

// File-open modes, combined by OR: one access, one sharing, a creation kind.
namespace FileMode {
constexpr DWORD Read = 0x0;
constexpr DWORD Write = 0x1;
constexpr DWORD ReadWrite = 0x2;
constexpr DWORD AccessMask = 0x3;
constexpr DWORD ShareCompat = 0x00;
constexpr DWORD ShareExclusive = 0x10;
constexpr DWORD ShareDenyWrite = 0x20; // others may read
constexpr DWORD ShareDenyRead = 0x30;  // others may write
constexpr DWORD ShareDenyNone = 0x40;  // others may read and write
constexpr DWORD ShareMask = 0x70;
constexpr DWORD Create = 0x1000;     // created or truncated
constexpr DWORD NoTruncate = 0x2000; // with Create: opened as it is, created when missing
} // namespace FileMode

// The file interface; the operations in slot order.
class CBaseFile {
public:
    virtual ~CBaseFile() = default;
    virtual CUnicodeString GetFileName() const = 0;
    // Up to count bytes; fewer only at the end of the file.
    virtual int Read(void* buffer, int count) = 0;
    // All count bytes, or an exception.
    virtual void Write(const void* buffer, int count) = 0;
    virtual long long GetPosition() const = 0;
    // origin: 0 begin, 1 current, 2 end; returns the new position.
    virtual long long Seek(long long offset, int origin) = 0;
    virtual void SetLength(long long length) = 0;
    virtual long long GetLength() const = 0;
    // Closes without reporting errors.
    virtual void Abort() = 0;
    virtual void Flush() = 0;
    // Closes and reports errors.
    virtual void Close() = 0;
};

class CFile : public CBaseFile {
public:
    CFile() = default;
    // Opens with normal attributes; see Open.
    CFile(const CUnicodeString& name, DWORD mode);
    // Closes an open file; an error on the way is reported as a warning.
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens the file (the name is normalised and kept). An existing hidden
    // file is replaced keeping it hidden when normal attributes are asked.
    // Throws CFileException (last error, name).
    void Open(const CUnicodeString& name, DWORD mode, DWORD attributes = 0x80);
    bool IsOpen() const;
    HANDLE GetHandle() const { return handle; }

    CUnicodeString GetFileName() const override { return fileName; }
    int Read(void* buffer, int count) override;
    // Writes until every byte is on the file; a short write of the system
    // that reports no error counts as a failure (disk full).
    void Write(const void* buffer, int count) override;
    long long GetPosition() const override;
    long long Seek(long long offset, int origin) override;
    void SetLength(long long length) override;
    long long GetLength() const override;
    void Abort() override;
    void Flush() override;
    void Close() override;

    // Writes text into a new file (replacing one), converted to the code
    // page (65001: UTF-8).
    static void WriteANSIText(const CUnicodeString& path, const CUnicodeString& text, UINT codePage);

private:
    void CheckOpen(int line) const;
    [[noreturn]] void ThrowLastError() const;

    HANDLE handle = invalidHandle();
    CUnicodeString fileName;

    static HANDLE invalidHandle() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); }
};

// Writes the texts as a UTF-16 LE file with a byte-order mark, a carriage
// return and line feed between texts and none after the last (replacing an
// existing file). Throws CFileException.
void WriteTextLines(const CUnicodeString& fileName, const CArray<CUnicodeString>& lines);

} // namespace OxObj
