// Serialisation of values, versions and objects through the archive.
#include <vector>

#include "InternalErrorProbe.h"
#include "OxObj/Archive.h"
#include "OxObj/File.h"
#include "OxObj/Messages.h"
#include "StorageTestSupport.h"

using namespace OxObj;

namespace {

// A small serialisable class: a number, a text and an optional child.
class CTestShape : public CObject {
public:
    CTestShape() { live++; }
    ~CTestShape() override { live--; }
    static inline int live = 0; // shapes in memory, to see that none is leaked

    int corners = 0;
    CUnicodeString label;
    CPtr<IObject> child;

    // One method serves both directions, so the order of the calls is the stored layout. A change
    // to the fields needs a higher version and a branch like the one for the label, which is read
    // only from version 2 on.
    void Serialize(CArchive& archive) override {
        int version = archive.SerializeVersion(2);
        archive.SerializeSmallValue(corners);
        if (version >= 2) {
            archive.Serialize(label);
        }
        // The child is written inside its parent's record. Reading therefore recurses: the child
        // is complete before the parent's Serialize returns.
        if (archive.IsStoring()) {
            archive.WriteObject(child.Get());
        } else {
            child = archive.ReadObject();
        }
    }
};

// A class the factory does not know.
class CUnregisteredShape : public CObject {};

// Registers the class during static initialisation, before a test runs. The name is part of the
// stored form: the hand-made streams below spell it out, and ReadObject finds the class by it.
CRegisterCreateObject<CTestShape> registerTestShape(u"Test.Shape");

class ArchiveTest : public StorageTest::CStorageTest {
protected:
    // Writes one archive to a scratch file and returns the path, for the test to open again for
    // loading. The archive works through a pointer to the file, so it is closed first, while the
    // file is still open.
    CUnicodeString Store(const std::function<void(CArchive&)>& write) {
        CUnicodeString path = Scratch("objects.bin");
        CFile file(path, FileMode::Write | FileMode::ShareDenyWrite | FileMode::Create);
        CArchive archive(&file, CArchive::Store);
        write(archive);
        archive.Close();
        file.Close();
        return path;
    }
};

CPtr<CTestShape> Shape(int corners, const char16_t* label) {
    CPtr<CTestShape> shape(new CTestShape);
    shape->corners = corners;
    shape->label = label;
    return shape;
}

TEST_F(ArchiveTest, ObjectsRoundTripWithSharedReferences) {
    CPtr<CTestShape> shared = Shape(3, u"triangle");
    CPtr<CTestShape> first = Shape(4, u"square");
    // The triangle is now reachable in two ways: as the child of the square and as an object
    // written on its own.
    first->child = shared.Get();
    // Writing the square already stores the triangle inside it, so the second call has to store a
    // reference instead of another copy. The reads below must follow the same order.
    CUnicodeString path = Store([&](CArchive& archive) {
        archive.WriteObject(first.Get());
        archive.WriteObject(shared.Get());
        archive.WriteObject(nullptr);
    });

    CFile file(path, FileMode::Read | FileMode::ShareDenyWrite);
    CArchive archive(&file, CArchive::Load);
    // The temporary returned by ReadObject lives to the end of the full expression, which keeps
    // the object alive until readFirst holds it.
    CPtr<CTestShape> readFirst = CastObject<CTestShape>(archive.ReadObject().Get());
    CPtr<IObject> readShared = archive.ReadObject();
    CPtr<IObject> readNull = archive.ReadObject();
    EXPECT_EQ(readFirst->corners, 4);
    EXPECT_EQ(readFirst->label, u"square");
    ASSERT_FALSE(readFirst->child.IsNull());
    EXPECT_EQ(readFirst->child.Get(), readShared.Get()); // shared on disk, shared when read
    EXPECT_EQ(CastObject<CTestShape>(readShared.Get())->label, u"triangle");
    EXPECT_TRUE(readNull.IsNull());
}

TEST_F(ArchiveTest, SmallValuesAndTextsRoundTrip) {
    // The values sit around the step from 254 to 255, where the stored size changes, and at both
    // ends of int. The smallest int is written as a subtraction because 2147483648 does not fit in
    // an int literal.
    const int values[] = {0, 1, 254, 255, 256, 70000, -1, -2147483647 - 1, 2147483647};
    const char16_t* texts[] = {u"", u"a", u"\u041F\u0440\u0438\u0432\u0435\u0442", u"line\r\nbreak"};
    CUnicodeString path = Store([&](CArchive& archive) {
        for (int value : values) {
            // The archive takes a reference it can also load into, so the const table entry is
            // copied first.
            int copy = value;
            archive.SerializeSmallValue(copy);
        }
        for (const char16_t* text : texts) {
            CUnicodeString copy(text);
            archive.Serialize(copy);
        }
        double real = 2.5;
        // Too large for 32 bits, so a value cut to an int on the way would not compare equal.
        long long wide = -5000000000LL;
        bool flag = true;
        archive << real << wide << flag;
    });
    CFile file(path, FileMode::Read | FileMode::ShareDenyWrite);
    CArchive archive(&file, CArchive::Load);
    for (int value : values) {
        // A starting value that is not in the table, so a read that leaves the variable untouched
        // fails the comparison.
        int read = 12345;
        archive.SerializeSmallValue(read);
        EXPECT_EQ(read, value);
    }
    for (const char16_t* text : texts) {
        CUnicodeString read;
        archive.Serialize(read);
        EXPECT_EQ(read, text);
    }
    double real = 0;
    long long wide = 0;
    bool flag = false;
    archive >> real >> wide >> flag;
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(wide, -5000000000LL);
    EXPECT_TRUE(flag);
}

TEST_F(ArchiveTest, SmallValueTakesOneByteBelow255) {
    CUnicodeString path = Store([](CArchive& archive) {
        int small = 254;
        int large = 255;
        archive.SerializeSmallValue(small);
        archive.SerializeSmallValue(large);
    });
    CFile file(path, FileMode::Read | FileMode::ShareDenyWrite);
    // 254 takes one byte and 255 already takes five, so 255 is the first value that needs the long
    // form.
    EXPECT_EQ(file.GetLength(), 1 + 5);
}

TEST_F(ArchiveTest, VersionsReadBackAndLaterVersionsAreRefused) {
    CUnicodeString path = Store([](CArchive& archive) {
        // When storing, SerializeVersion returns the version it was given, so a class can branch
        // on the result in both directions.
        EXPECT_EQ(archive.SerializeVersion(1), 1);
        EXPECT_EQ(archive.SerializeVersion(7), 7);
    });
    CFile file(path, FileMode::Read | FileMode::ShareDenyWrite);
    CArchive archive(&file, CArchive::Load);
    // When loading, the stored version comes back, not the one passed in: the argument is the
    // highest version the reader understands, and 1 is within 3.
    EXPECT_EQ(archive.SerializeVersion(3), 1);
    const CError* raised = nullptr;
    try {
        // The second stored version is 7, above the 6 accepted here, so the call must raise.
        archive.SerializeVersion(6);
    } catch (CCheckException* exception) {
        // Only the address of the error is kept. It is compared with a global error object, so it
        // may be used after the exception is deleted.
        raised = &exception->GetError();
        EXPECT_EQ(exception->GetParameter(0), path);
        // The exception is caught by pointer, so the handler has to release it, and only after its
        // error and parameter have been read.
        exception->Delete();
    }
    EXPECT_EQ(raised, &ERR_BAD_ARCHIVE_VERSION);
}

TEST_F(ArchiveTest, DamagedArchivesAreCheckErrors) {
    struct Case {
        const char* what;
        std::function<void(CArchive&)> write;
    };
    const Case cases[] = {
            {"unknown class",
             [](CArchive& archive) {
                 // Tag 2 opens a new object and is followed by its class name. The factory has no
                 // class of this name, so no object can be created.
                 int tag = 2;
                 CUnicodeString name(u"No.Such.Class");
                 archive.SerializeSmallValue(tag);
                 archive.Serialize(name);
             }},
            {"reference to nothing",
             [](CArchive& archive) {
                 // Tag 1 refers back to an object read earlier, by number. Nothing has been read
                 // yet, so 5 names no object.
                 int tag = 1, number = 5;
                 archive.SerializeSmallValue(tag);
                 archive.SerializeSmallValue(number);
             }},
            {"unknown tag",
             [](CArchive& archive) {
                 int tag = 9;
                 archive.SerializeSmallValue(tag);
             }},
            {"cut short",
             [](CArchive& archive) {
                 // The tag promises a class name but the stream ends here, so the failure comes
                 // from reading past the end.
                 int tag = 2;
                 archive.SerializeSmallValue(tag);
             }},
    };
    for (const Case& c : cases) {
        CUnicodeString path = Store(c.write);
        CFile file(path, FileMode::Read | FileMode::ShareDenyWrite);
        CArchive archive(&file, CArchive::Load);
        // Stays null if ReadObject returns normally, which then fails the comparison below for
        // that row.
        const CError* raised = nullptr;
        try {
            archive.ReadObject();
        } catch (CCheckException* exception) {
            raised = &exception->GetError();
            exception->Delete();
        }
        EXPECT_EQ(raised, &ERR_BAD_ARCHIVE) << c.what;
    }
}

// Raw bytes of a damaged stream.
void WriteBytes(CArchive& archive, std::initializer_list<BYTE> bytes) {
    std::vector<BYTE> data(bytes);
    archive.Write(data.data(), static_cast<int>(data.size()));
}

// The error a read raised (null when none).
const CError* ReadError(const std::function<void()>& read) {
    try {
        read();
    } catch (CCheckException* exception) {
        const CError* raised = &exception->GetError();
        exception->Delete();
        return raised;
    }
    return nullptr;
}

TEST_F(ArchiveTest, TextLengthsBeyondTheStreamAreRefusedBeforeAllocating) {
    struct Case {
        const char* what;
        // An initializer_list does not own its bytes. The arrays behind it live as long as the
        // table only because the table is an aggregate initialised directly with braces; copying a
        // row out to outlive it would leave a dangling list.
        std::initializer_list<BYTE> bytes;
        const CError* expected;
    };
    // Each row is a length followed by two bytes per unit. Length 3 needs 6 bytes but finds 2, and
    // length 2 needs 4 but finds 3; both are refused. Only the last row has all 4 and reads as
    // "ab".
    const Case cases[] = {
            // 0x3FFFFFFF units would take 2 GB before the first one is read.
            {"a billion units, two bytes there", {0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 'a', 0}, &ERR_BAD_ARCHIVE},
            {"largest length", {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, &ERR_BAD_ARCHIVE},
            {"negative length", {0xFF, 0xFB, 0xFF, 0xFF, 0xFF, 'a', 0}, &ERR_BAD_ARCHIVE},
            {"three units, one there", {3, 'a', 0}, &ERR_BAD_ARCHIVE},
            {"two units, three bytes there", {2, 'a', 0, 'b'}, &ERR_BAD_ARCHIVE},
            {"exactly the units there", {2, 'a', 0, 'b', 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CUnicodeString path = Store([&](CArchive& archive) { WriteBytes(archive, c.bytes); });
        CFile file(path, FileMode::Read | FileMode::ShareDenyWrite);
        CArchive archive(&file, CArchive::Load);
        // The target starts with known text because a refused read must leave it unchanged, not
        // empty or half filled.
        CUnicodeString text(u"kept");
        EXPECT_EQ(ReadError([&] { archive.Serialize(text); }), c.expected);
        EXPECT_EQ(text, c.expected != nullptr ? u"kept" : u"ab");
    }
}

TEST_F(ArchiveTest, CountsAreCheckedAgainstTheBytesLeft) {
    CUnicodeString path = Store([](CArchive& archive) { WriteBytes(archive, {1, 2, 3, 4, 5, 6, 7, 8}); });
    CFile file(path, FileMode::Read | FileMode::ShareDenyWrite);
    CArchive archive(&file, CArchive::Load);
    int first = 0;
    archive.Serialize(first); // 4 bytes read, 4 left (some of them in the buffer)
    // The file position alone would give a wrong answer here, since the archive reads ahead: bytes
    // waiting in its buffer still count as left.
    EXPECT_EQ(archive.GetBytesLeft(), 4);
    // Count times element size may use up exactly what is left: 2 * 2 and 4 * 1 both equal 4,
    // while 5 * 1 in the third call is one byte too many.
    EXPECT_EQ(ReadError([&] { archive.CheckCount(2, 2); }), nullptr);
    EXPECT_EQ(ReadError([&] { archive.CheckCount(4, 1); }), nullptr);
    EXPECT_EQ(ReadError([&] { archive.CheckCount(5, 1); }), &ERR_BAD_ARCHIVE);
    // The product does not fit in 32 bits and would wrap to 1, which looks small enough. The check
    // must not rely on a 32-bit multiplication.
    EXPECT_EQ(ReadError([&] { archive.CheckCount(0x7FFFFFFF, 0x7FFFFFFF); }), &ERR_BAD_ARCHIVE);
    // A negative count is below the 4 bytes left, so it needs a refusal of its own.
    EXPECT_EQ(ReadError([&] { archive.CheckCount(-1, 1); }), &ERR_BAD_ARCHIVE);
}

TEST_F(ArchiveTest, ObjectReferringToItselfIsRefusedAndNothingLeaks) {
    // A shape whose child is a reference to the shape being read, and one whose
    // grandchild refers to its grandparent.
    auto shapeHeader = [](CArchive& archive) {
        int tag = 2, version = 2, corners = 4;
        CUnicodeString name(u"Test.Shape"), label(u"loop");
        archive.SerializeSmallValue(tag);
        archive.Serialize(name);
        archive.SerializeSmallValue(version);
        archive.SerializeSmallValue(corners);
        archive.Serialize(label);
    };
    // Objects are numbered from 1 in the order they are opened, so number 1 means the outermost
    // shape of the stream.
    auto reference = [](CArchive& archive, int number) {
        int tag = 1;
        archive.SerializeSmallValue(tag);
        archive.SerializeSmallValue(number);
    };
    const std::function<void(CArchive&)> streams[] = {
            [&](CArchive& archive) {
                shapeHeader(archive);
                reference(archive, 1);
            },
            [&](CArchive& archive) {
                // Three headers in a row nest, each shape being the child of the one before. The
                // reference then closes the loop from the third shape to the first, which is still
                // being read.
                shapeHeader(archive);
                shapeHeader(archive);
                shapeHeader(archive);
                reference(archive, 1);
            },
    };
    // Counts are compared with this starting value, not with zero, so shapes held elsewhere do not
    // disturb the test.
    const int liveBefore = CTestShape::live;
    for (const auto& write : streams) {
        CUnicodeString path = Store(write);
        {
            // The inner scope destroys the archive and the file before the shapes are counted, so
            // objects the archive itself holds are gone by then. A loop of owning pointers would
            // keep its shapes alive and show up in the count.
            CFile file(path, FileMode::Read | FileMode::ShareDenyWrite);
            CArchive archive(&file, CArchive::Load);
            EXPECT_EQ(ReadError([&] { archive.ReadObject(); }), &ERR_BAD_ARCHIVE);
        }
        EXPECT_EQ(CTestShape::live, liveBefore);
    }
}

TEST(ObjectCopies, CopyDuplicateAndCompareBySerialization) {
    CPtr<CTestShape> source = Shape(5, u"pentagon");
    // The temporary pointer releases its shape at the end of the statement, so the child member
    // must have taken a hold of its own by then.
    source->child = Shape(1, u"dot").Get();

    // Starts with other values in each field, so a field that is not copied shows.
    CPtr<CTestShape> copy = Shape(0, u"");
    CopyObject(source.Get(), copy.Get());
    EXPECT_EQ(copy->corners, 5);
    EXPECT_EQ(copy->label, u"pentagon");
    // Equality is judged by what the objects store, not by their addresses.
    EXPECT_TRUE(IsEqualBySerialization(source.Get(), copy.Get()));

    CPtr<IObject> duplicate = DuplicateObject(source.Get());
    ASSERT_TRUE(IsObjectOfClass(duplicate.Get(), u"Test.Shape"));
    EXPECT_NE(duplicate.Get(), static_cast<IObject*>(source.Get()));
    EXPECT_TRUE(IsEqualBySerialization(source.Get(), duplicate.Get()));
    EXPECT_TRUE(DuplicateObject(nullptr).IsNull());

    // A difference in a single stored field is enough to make the objects unequal.
    copy->label = u"changed";
    EXPECT_FALSE(IsEqualBySerialization(source.Get(), copy.Get()));
    // Two null pointers count as equal, a null and an object do not, and neither call is an error.
    EXPECT_TRUE(IsEqualBySerialization(nullptr, nullptr));
    EXPECT_FALSE(IsEqualBySerialization(source.Get(), nullptr));
}

TEST(ObjectCopies, MisuseIsAnInternalError) {
    CPtr<CTestShape> shape = Shape(3, u"x");
    // The factory has no name for this class, so it can be neither the target of a copy from a
    // shape nor duplicated.
    CPtr<IObject> stranger(new CUnregisteredShape);
    EXPECT_TRUE(StringsTest::ProbeInternalError([&] { CopyObject(nullptr, shape.Get()); }).raised);
    EXPECT_TRUE(StringsTest::ProbeInternalError([&] { CopyObject(shape.Get(), stranger.Get()); }).raised);
    EXPECT_TRUE(StringsTest::ProbeInternalError([&] { DuplicateObject(stranger.Get()); }).raised);
}

} // namespace
