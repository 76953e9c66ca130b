// CArchive: a buffered stream of bytes to or from a file (writes gathered in
// blocks of at least 4096 bytes, 64-bit positions), with the serialisation of
// values, versions and objects created by class name.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/File.h"
#include "OxObj/Map.h"
#include "OxObj/Messages.h"
#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"

namespace OxObj {

class CArchive {
public:
    enum TMode { Load = 0, Store = 1 };
    static constexpr int DefaultBufferSize = 4096;

    // Attaches to the file (not owned) from its current position; a buffer
    // smaller than 4096 bytes is enlarged to 4096. A null file is an internal error.
    CArchive(CBaseFile* file, TMode mode, int bufferSize = DefaultBufferSize);
    // Closes; errors of the library are dropped here (call Close to see them).
    virtual ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return mode == Load; }
    bool IsStoring() const { return mode == Store; }
    const CUnicodeString& GetFileName() const { return fileName; }
    int GetBufferSize() const { return bufferSize; }
    // The position in the file of the next byte written or read.
    long long GetPosition() const;

    // Raw bytes. Write stores all of them (storing only); Read gives up to
    // length bytes, fewer only at the end of the file (loading only).
    void Write(const void* buffer, int length);
    int Read(void* buffer, int length);
    // Reads exactly length bytes; the end of the file first is ERR_BAD_ARCHIVE.
    void ReadExactly(void* buffer, int length);

    // Loading: the bytes of the stream not read yet.
    long long GetBytesLeft() const;
    // Loading: a count (or length) read from the stream, of items of at least
    // itemSize bytes each; ERR_BAD_ARCHIVE when it is negative or the rest of
    // the stream cannot hold that many items. Call it before allocating them.
    void CheckCount(int count, int itemSize);

    // Writes the buffered bytes (storing) or gives unread bytes back to the
    // file (loading).
    void Flush();
    // Flushes and detaches from the file; a detached archive's Close does nothing.
    void Close();
    bool IsAttached() const { return file != nullptr; }

    // Values in either direction: stored little-endian, as written here.
    void Serialize(bool& value);
    void Serialize(BYTE& value);
    void Serialize(short& value);
    void Serialize(WORD& value);
    void Serialize(int& value);
    void Serialize(DWORD& value);
    void Serialize(long long& value);
    void Serialize(unsigned long long& value);
    void Serialize(double& value);
    // Length (a small value) and the UTF-16 code units.
    void Serialize(CUnicodeString& value);

    // Storing: writes current and returns it. Loading: returns the stored
    // version; one above current is ERR_BAD_ARCHIVE_VERSION.
    int SerializeVersion(int current);
    // An integer in one byte when it is 0-254, else a marker byte and four bytes.
    void SerializeSmallValue(int& value);

    // An object with its class name and contents (null allowed); an object
    // written before in this archive is written as a reference to it, so
    // shared objects are read back shared. Its class must be registered; its
    // contents must not refer to the object itself or to an object that
    // contains it (such a stream cannot be read back).
    void WriteObject(const IObject* object);
    // The object WriteObject wrote (empty for null); an unknown class, a
    // reference to no object read so far or to an object still being read
    // (its own contents) is ERR_BAD_ARCHIVE.
    CPtr<IObject> ReadObject();

private:
    void Attach(CBaseFile* file);
    void FlushStoring();
    void FlushLoading();
    void FillBuffer();
    [[noreturn]] void BadArchive() const;

    CBaseFile* file = nullptr;
    CUnicodeString fileName;
    TMode mode;
    BYTE inlineBuffer[DefaultBufferSize];
    BYTE* buffer;
    int bufferSize;
    long long bufferPosition = 0; // file position of the buffer's first byte
    long long highWaterMark = 0;  // the largest file position written so far
    int offset = 0;               // write (or read) offset in the buffer
    int validBeyond = 0;          // valid bytes beyond the offset
    // Objects written or read so far, by their number in the archive.
    CMap<const IObject*, int> writtenObjects;
    CArray<CPtr<IObject>> readObjects;
    CArray<bool> readComplete; // per read object: its contents are read
};

template <class T>
CArchive& operator<<(CArchive& archive, T value) {
    archive.Serialize(value);
    return archive;
}

template <class T>
CArchive& operator>>(CArchive& archive, T& value) {
    archive.Serialize(value);
    return archive;
}

// Copies the contents of source into destination (the same class) by writing
// and reading them back. A null source or a destination of another class is
// an internal error.
void CopyObject(const IObject* source, IObject* destination);
// A new object of the source's class with the same contents; empty for null.
CPtr<IObject> DuplicateObject(const IObject* source);
// Whether two objects write the same bytes (both null: true).
bool IsEqualBySerialization(const IObject* first, const IObject* second);

// The bytes an object writes (its class name and contents).
CArray<BYTE> SerializeToBytes(const IObject* object);

} // namespace OxObj
