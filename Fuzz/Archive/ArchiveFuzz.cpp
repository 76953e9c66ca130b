// The archive reading objects from a stream of outside bytes: values, texts,
// versions and objects with their references, through ReadObject.
//
// Faults: a crash or sanitizer report; an internal error or the memory
// exception (a stream of a few bytes must not exhaust memory: every length is
// checked against the bytes left); an object still alive after its archive
// is gone (a reference cycle made by the stream).
#include <cstring>

#include "FuzzCheck.h"
#include "OxObj/Archive.h"
#include "OxObj/Exception.h"

using namespace OxObj;

namespace {

// The input as a read-only file.
class CInputFile : public CBaseFile {
public:
    CInputFile(const std::uint8_t* data, size_t size) : data(data), size(static_cast<long long>(size)) {}
    CUnicodeString GetFileName() const override { return CUnicodeString(u"<fuzz input>"); }
    int Read(void* buffer, int count) override {
        long long taken = count < size - position ? count : size - position;
        if (taken <= 0) {
            return 0;
        }
        std::memcpy(buffer, data + position, static_cast<size_t>(taken));
        position += taken;
        return static_cast<int>(taken);
    }
    void Write(const void*, int) override { FUZZ_CHECK(false, "a loading archive wrote"); }
    long long GetPosition() const override { return position; }
    long long Seek(long long offset, int origin) override {
        long long base = origin == 0 ? 0 : origin == 1 ? position : size;
        position = base + offset;
        FUZZ_CHECK(position >= 0 && position <= size, "the archive sought outside its file");
        return position;
    }
    void SetLength(long long) override { FUZZ_CHECK(false, "a loading archive changed the file's length"); }
    long long GetLength() const override { return size; }
    void Abort() override {}
    void Flush() override {}
    void Close() override {}

private:
    const std::uint8_t* data;
    long long size;
    long long position = 0;
};

// An object whose contents use every kind of value the archive reads, and
// child objects, which may be references to objects read before.
class CFuzzNode : public CObject {
public:
    CFuzzNode() { live++; }
    ~CFuzzNode() override { live--; }
    static inline int live = 0;

    void Serialize(CArchive& archive) override {
        int version = archive.SerializeVersion(2);
        archive.Serialize(label);
        archive.Serialize(flag);
        archive.Serialize(number);
        if (version >= 2) {
            archive.Serialize(real);
            archive.Serialize(wide);
        }
        int count = 0;
        archive.SerializeSmallValue(count);
        archive.CheckCount(count, 1); // every child takes at least its tag byte
        for (int i = 0; i < count; i++) {
            children.Add(archive.ReadObject());
        }
    }

private:
    CUnicodeString label;
    bool flag = false;
    int number = 0;
    double real = 0;
    long long wide = 0;
    CArray<CPtr<IObject>> children;
};

CRegisterCreateObject<CFuzzNode> registerFuzzNode(u"Fuzz.Node");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        CInputFile file(data, size);
        CArchive archive(&file, CArchive::Load);
        try {
            CArray<CPtr<IObject>> objects;
            while (archive.GetBytesLeft() > 0) {
                objects.Add(archive.ReadObject());
            }
            archive.Close();
        } catch (CInternalError* error) {
            error->Delete();
            FUZZ_CHECK(false, "the stream raised an internal error");
        } catch (CMemoryException* exception) {
            exception->Delete();
            FUZZ_CHECK(false, "the stream exhausted memory");
        } catch (CException* exception) {
            // A damaged stream: the archive error, as it should be.
            exception->Delete();
        }
    }
    FUZZ_CHECK(CFuzzNode::live == 0, "objects read from the stream outlived their archive (a reference cycle)");
    return 0;
}
