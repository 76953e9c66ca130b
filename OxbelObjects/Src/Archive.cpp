// The buffered archive and the serialisation of values, versions and objects.
#include "OxObj/Archive.h"

#include <cstring>

#include "OxObj/Exception.h"
#include "Win/Errors.h"

namespace OxObj {


namespace {

// Object tags of WriteObject.
constexpr int nullObjectTag = 0;
// Followed by the object's number, counted from 1 in the order in which objects were first
// written.
constexpr int objectReferenceTag = 1;
// Followed by the class name and the object's own data; the object takes the next number.
constexpr int newObjectTag = 2;
// SerializeSmallValue: values 0-254 take one byte; the marker announces four.
constexpr int smallValueMarker = 0xFF;

// Copies the value's bit pattern into 64 bits and writes it lowest byte first: the int 258 becomes
// 02 01 00 00. T can have at most 8 bytes.
template <class T>
void StoreLittleEndian(CArchive& archive, T value) {
    BYTE bytes[sizeof(T)];
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); i++) {
        bytes[i] = static_cast<BYTE>(bits >> (8 * i));
    }
    archive.Write(bytes, sizeof(T));
}

// ReadExactly comes before the assignment, so a stream that ends too early leaves value untouched.
template <class T>
void LoadLittleEndian(CArchive& archive, T& value) {
    BYTE bytes[sizeof(T)];
    archive.ReadExactly(bytes, sizeof(T));
    std::uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); i++) {
        bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    std::memcpy(&value, &bits, sizeof(T));
}

template <class T>
void SerializeLittleEndian(CArchive& archive, T& value) {
    if (archive.IsStoring()) {
        StoreLittleEndian(archive, value);
    } else {
        LoadLittleEndian(archive, value);
    }
}

// A file in memory, for copying and comparing objects by their bytes.
class CMemoryFile : public CBaseFile {
public:
    // Keeps a reference to the caller's array, which must therefore outlive the file.
    explicit CMemoryFile(CArray<BYTE>& data) : data(data) {}
    CUnicodeString GetFileName() const override { return CUnicodeString(u"<memory>"); }
    // Returns fewer bytes than asked near the end and 0 at or past it, which CArchive::Read takes
    // as the end of the data.
    int Read(void* buffer, int count) override {
        int available = data.Size() - static_cast<int>(position);
        int taken = count < available ? count : available;
        if (taken > 0) {
            std::memcpy(buffer, data.Ptr() + position, static_cast<size_t>(taken));
        }
        position += taken > 0 ? taken : 0;
        return taken > 0 ? taken : 0;
    }
    // Overwrites from the current position and grows the array only when the write passes its end:
    // with size 4 and position 3, two bytes give size 5.
    void Write(const void* buffer, int count) override {
        long long end = position + count;
        if (end > data.Size()) {
            data.SetSize(static_cast<int>(end));
        }
        std::memcpy(data.Ptr() + position, buffer, static_cast<size_t>(count));
        position = end;
    }
    long long GetPosition() const override { return position; }
    // Origin 0 counts from the start, 1 from the current position and any other value from the
    // end. The result is not checked against the size.
    long long Seek(long long offset, int origin) override {
        long long base = origin == 0 ? 0 : origin == 1 ? position : data.Size();
        position = base + offset;
        return position;
    }
    void SetLength(long long length) override { data.SetSize(static_cast<int>(length)); }
    long long GetLength() const override { return data.Size(); }
    void Abort() override {}
    void Flush() override {}
    void Close() override {}

private:
    CArray<BYTE>& data;
    long long position = 0;
};

} // namespace

// A size below the default is raised to it and uses the inline buffer; a larger one is allocated.
// The body needs this->bufferSize because the parameter of the same name still holds the requested
// size.
CArchive::CArchive(CBaseFile* file, TMode mode, int bufferSize)
    : mode(mode), buffer(inlineBuffer), bufferSize(bufferSize < DefaultBufferSize ? DefaultBufferSize : bufferSize) {
    if (this->bufferSize > DefaultBufferSize) {
        buffer = static_cast<BYTE*>(ProcessHeapAlloc(static_cast<size_t>(this->bufferSize)));
    }
    Attach(file);
}

// Close comes before the buffer is freed, since flushing still writes from it.
CArchive::~CArchive() {
    try {
        Close();
    } catch (CException* exception) {
        // A destructor cannot report; Close called before it does.
        exception->Delete();
    }
    if (buffer != inlineBuffer) {
        ProcessHeapFree(buffer);
    }
}

// Takes a file only while none is attached. Positions start from the file's current one, so an
// archive may begin in the middle of a file.
void CArchive::Attach(CBaseFile* newFile) {
    if (!newFile || file) {
        OX_INTERNAL_ERROR_AT("Archive", 59);
        return;
    }
    file = newFile;
    fileName = newFile->GetFileName();
    bufferPosition = newFile->GetPosition();
    highWaterMark = bufferPosition;
}

// bufferPosition is the file position of the buffer's first byte, and offset is how far the
// archive has moved within the buffer.
long long CArchive::GetPosition() const { return bufferPosition + offset; }

// Data that fits is only buffered. Otherwise the buffer is filled up and flushed, and the rest is
// buffered if it is shorter than the buffer or written directly if not. Taking a 100-byte buffer
// with offset 90, 50 bytes fill 10 and leave 40 buffered; 250 bytes fill 10 and send 240 straight
// to the file.
void CArchive::Write(const void* data, int length) {
    if (!file) {
        OX_INTERNAL_ERROR_AT("Archive.h", 199);
        return;
    }
    if (length < 0) {
        OX_INTERNAL_ERROR_AT("Archive.h", 200);
        return;
    }
    if (mode != Store) {
        OX_INTERNAL_ERROR_AT("Archive.h", 201);
        return;
    }
    if (length == 0) {
        return;
    }
    const BYTE* input = static_cast<const BYTE*>(data);
    if (length <= bufferSize - offset) {
        std::memcpy(buffer + offset, input, static_cast<size_t>(length));
        offset += length;
        // validBeyond counts the valid bytes after offset. Those just overwritten no longer count;
        // the rest are still written out by the next flush.
        validBeyond = validBeyond > length ? validBeyond - length : 0;
        return;
    }
    if (offset > 0) {
        int filled = bufferSize - offset;
        std::memcpy(buffer + offset, input, static_cast<size_t>(filled));
        offset = bufferSize;
        // The buffer is now full up to its end, so nothing lies beyond offset and FlushStoring
        // must not seek back.
        validBeyond = 0;
        FlushStoring();
        input += filled;
        length -= filled;
    }
    if (length < bufferSize) {
        std::memcpy(buffer, input, static_cast<size_t>(length));
        offset = length;
    } else {
        file->Write(input, length);
        bufferPosition += length;
    }
    if (bufferPosition > highWaterMark) {
        highWaterMark = bufferPosition;
    }
    validBeyond = 0;
}

// Goes on across buffer refills, so a file that returns less than a full buffer does not end the
// read. The result is below length only when the file has no more data or the call was refused.
int CArchive::Read(void* data, int length) {
    if (!file || length < 0 || mode != Load) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    BYTE* output = static_cast<BYTE*>(data);
    int total = 0;
    while (total < length) {
        if (validBeyond == 0) {
            FillBuffer();
            if (validBeyond == 0) {
                break;
            }
        }
        int taken = length - total < validBeyond ? length - total : validBeyond;
        std::memcpy(output + total, buffer + offset, static_cast<size_t>(taken));
        offset += taken;
        validBeyond -= taken;
        total += taken;
    }
    return total;
}

void CArchive::ReadExactly(void* data, int length) {
    if (Read(data, length) != length) {
        BadArchive();
    }
}

// Called when validBeyond is 0, so all buffered bytes are used up and offset is the distance to
// the start of the next block.
void CArchive::FillBuffer() {
    bufferPosition += offset;
    offset = 0;
    validBeyond = file->Read(buffer, bufferSize);
}

void CArchive::Flush() {
    if (!file) {
        OX_INTERNAL_ERROR_AT("Archive", 92);
        return;
    }
    if (mode == Store) {
        FlushStoring();
    } else {
        FlushLoading();
    }
}

// Writes the bytes beyond offset as well, then seeks back over them so that the file stands at the
// archive's own position. With offset 10 and validBeyond 5, 15 bytes are written, the file goes
// back 5 and bufferPosition advances by 10.
void CArchive::FlushStoring() {
    int count = offset + validBeyond;
    if (count > 0) {
        file->Write(buffer, count);
        if (bufferPosition + count > highWaterMark) {
            highWaterMark = bufferPosition + count;
        }
        if (validBeyond > 0) {
            file->Seek(-validBeyond, 1);
        }
        bufferPosition += offset;
    }
    offset = 0;
    validBeyond = 0;
}

// Gives back what was read ahead: with 100 bytes buffered and 30 used, the file seeks back 70, and
// whoever uses it next continues right after the last byte taken.
void CArchive::FlushLoading() {
    if (validBeyond > 0) {
        file->Seek(-validBeyond, 1);
    }
    bufferPosition += offset;
    offset = 0;
    validBeyond = 0;
}

// A second call does nothing, so an explicit Close followed by the destructor is fine. Callers
// that need to learn of a failed flush must call it themselves.
void CArchive::Close() {
    if (!file) {
        return;
    }
    // Detached even when the flush fails, so the destructor does not retry it.
    try {
        Flush();
    } catch (CException*) {
        file = nullptr;
        throw;
    }
    file = nullptr;
}

// Adds the unread part of the buffer to what the file still holds: in a 1000-byte file with 400
// read and 300 of these unused, 300 + 600 = 900.
long long CArchive::GetBytesLeft() const {
    if (!file || mode != Load) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    long long unread = file->GetLength() - file->GetPosition();
    return validBeyond + (unread > 0 ? unread : 0);
}

// Rejects a count from the stream before memory is allocated for it. The product is formed in 64
// bits, because 1073741824 items of 4 bytes would overflow an int.
void CArchive::CheckCount(int count, int itemSize) {
    if (count < 0 || itemSize < 1 || static_cast<long long>(count) * itemSize > GetBytesLeft()) {
        BadArchive();
    }
}

// Callers rely on this not returning; ReadObject, for one, indexes readObjects right after its
// check.
void CArchive::BadArchive() const {
    GenerateCheck(ERR_BAD_ARCHIVE, fileName);
    // Where the check could not be thrown, the read still must not go on.
    ThrowFileException(ERROR_INVALID_DATA, fileName);
}

// Stored as one byte; on loading, any value but 0 is true.
void CArchive::Serialize(bool& value) {
    BYTE byte = value ? 1 : 0;
    SerializeLittleEndian(*this, byte);
    value = byte != 0;
}

// The stored width is that of the parameter's type, so changing a type here or in a caller changes
// the stream's format.
void CArchive::Serialize(BYTE& value) { SerializeLittleEndian(*this, value); }
void CArchive::Serialize(short& value) { SerializeLittleEndian(*this, value); }
void CArchive::Serialize(WORD& value) { SerializeLittleEndian(*this, value); }
void CArchive::Serialize(int& value) { SerializeLittleEndian(*this, value); }
void CArchive::Serialize(DWORD& value) { SerializeLittleEndian(*this, value); }
void CArchive::Serialize(long long& value) { SerializeLittleEndian(*this, value); }
void CArchive::Serialize(unsigned long long& value) { SerializeLittleEndian(*this, value); }
void CArchive::Serialize(double& value) { SerializeLittleEndian(*this, value); }

// Writes the length as a small value, then two bytes for each unit: "ab" becomes 02 61 00 62 00.
void CArchive::Serialize(CUnicodeString& value) {
    int length = value.Length();
    SerializeSmallValue(length);
    if (IsStoring()) {
        for (int i = 0; i < length; i++) {
            StoreLittleEndian(*this, static_cast<WORD>(value[i]));
        }
        return;
    }
    // The length comes from the stream: it must fit into what is left of it
    // before the text is allocated.
    CheckCount(length, static_cast<int>(sizeof(WORD)));
    // Reading into a local text keeps value unchanged if the stream fails half-way.
    CUnicodeString text;
    WCHAR* units = text.GetBuffer(length);
    for (int i = 0; i < length; i++) {
        WORD unit = 0;
        LoadLittleEndian(*this, unit);
        units[i] = static_cast<WCHAR>(unit);
    }
    text.ReleaseBuffer(length);
    value = text;
}

// Storing writes and returns current. Loading returns the version found, so the caller can read
// older layouts; a negative or newer one is refused.
int CArchive::SerializeVersion(int current) {
    int version = current;
    SerializeSmallValue(version);
    if (IsLoading()) {
        if (version < 0) {
            BadArchive();
        }
        if (version > current) {
            GenerateCheck(ERR_BAD_ARCHIVE_VERSION, fileName);
            ThrowFileException(ERROR_INVALID_DATA, fileName);
        }
    }
    return version;
}

// 254 is stored as FE, 255 as FF FF 00 00 00 and 300 as FF 2C 01 00 00. A negative value also
// takes the long form, so readers must check the sign where it matters.
void CArchive::SerializeSmallValue(int& value) {
    if (IsStoring()) {
        if (value >= 0 && value < smallValueMarker) {
            StoreLittleEndian(*this, static_cast<BYTE>(value));
        } else {
            StoreLittleEndian(*this, static_cast<BYTE>(smallValueMarker));
            StoreLittleEndian(*this, value);
        }
        return;
    }
    BYTE first = 0;
    LoadLittleEndian(*this, first);
    if (first != smallValueMarker) {
        value = first;
    } else {
        LoadLittleEndian(*this, value);
    }
}

// Objects are recognised by address. Written twice, the same first object gives tag 2 with its
// class name and data, then only tag 1 and number 1.
void CArchive::WriteObject(const IObject* object) {
    if (!object) {
        int tag = nullObjectTag;
        SerializeSmallValue(tag);
        return;
    }
    int number = 0;
    if (writtenObjects.Lookup(object, number)) {
        int tag = objectReferenceTag;
        SerializeSmallValue(tag);
        SerializeSmallValue(number);
        return;
    }
    CUnicodeString className = GetObjectClassName(object);
    if (className.IsEmpty()) {
        OX_INTERNAL_ERROR(); // only classes of the factory can be read back
        return;
    }
    int tag = newObjectTag;
    SerializeSmallValue(tag);
    Serialize(className);
    // Numbered before its contents are written, so an outer object comes before those nested in
    // it. ReadObject adds objects in the same order, and the numbers match only while both keep to
    // it.
    writtenObjects.Add(object, writtenObjects.Count() + 1);
    // Serialize is not const because the same method also loads; here the archive is storing.
    const_cast<IObject*>(object)->Serialize(*this);
}

// Mirrors WriteObject: the tag selects null, an object read earlier, or a new one made by the
// factory from its class name. An unknown tag, class or number ends the read through BadArchive.
CPtr<IObject> CArchive::ReadObject() {
    int tag = 0;
    SerializeSmallValue(tag);
    if (tag == nullObjectTag) {
        return CPtr<IObject>();
    }
    if (tag == objectReferenceTag) {
        int number = 0;
        SerializeSmallValue(number);
        // An object still being read cannot be referred to by its own
        // contents: the reference would make a cycle that is never freed.
        if (number < 1 || number > readObjects.Size() || !readComplete[number - 1]) {
            BadArchive();
        }
        return readObjects[number - 1];
    }
    if (tag != newObjectTag) {
        BadArchive();
    }
    CUnicodeString className;
    Serialize(className);
    CPtr<IObject> object = DoCreateObject(className);
    if (object.IsNull()) {
        BadArchive();
    }
    // The index is kept because nested objects extend both arrays during Serialize, after which
    // the last element need not be this one. readObjects and readComplete must grow together.
    const int index = readObjects.Add(object) - 1;
    readComplete.Add(false);
    object->Serialize(*this);
    readComplete[index] = true;
    return object;
}

CArray<BYTE> SerializeToBytes(const IObject* object) {
    CArray<BYTE> bytes;
    CMemoryFile file(bytes);
    CArchive archive(&file, CArchive::Store);
    archive.WriteObject(object);
    // Bytes may still sit in the archive's buffer, so it must be closed before the array is
    // returned. An explicit Close also lets a failure reach the caller, which the destructor would
    // swallow.
    archive.Close();
    return bytes;
}

// Both objects must have the same dynamic type, since only the contents are written, without tag
// or class name, and the destination reads them with its own Serialize.
void CopyObject(const IObject* source, IObject* destination) {
    if (!source || !destination || typeid(*source) != typeid(*destination)) {
        OX_INTERNAL_ERROR();
        return;
    }
    CArray<BYTE> bytes;
    {
        CMemoryFile file(bytes);
        CArchive archive(&file, CArchive::Store);
        const_cast<IObject*>(source)->Serialize(archive);
        archive.Close();
    }
    // A new file object starts again at position 0, where the stored data begins.
    CMemoryFile file(bytes);
    CArchive archive(&file, CArchive::Load);
    destination->Serialize(archive);
    archive.Close();
}

// Null gives null. Otherwise the factory makes an object of the same class and CopyObject fills it
// through the byte form, so fields that Serialize leaves out keep the values the factory gave
// them.
CPtr<IObject> DuplicateObject(const IObject* source) {
    if (!source) {
        return CPtr<IObject>();
    }
    CPtr<IObject> copy = DoCreateObject(GetObjectClassName(source));
    if (copy.IsNull()) {
        OX_INTERNAL_ERROR(); // the class is not registered with the factory
        return copy;
    }
    CopyObject(source, copy.Get());
    return copy;
}

// Two nulls are equal, and null differs from any object. Otherwise the bytes from WriteObject
// decide, so a field that Serialize does not write has no influence.
bool IsEqualBySerialization(const IObject* first, const IObject* second) {
    if (!first || !second) {
        return first == second;
    }
    CArray<BYTE> a = SerializeToBytes(first);
    CArray<BYTE> b = SerializeToBytes(second);
    return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Ptr(), b.Ptr(), a.Size()) == 0);
}

} // namespace OxObj
