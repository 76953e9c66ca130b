// Files, the line writer and the archive's buffering.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "InternalErrorProbe.h"
#include "OxObj/Archive.h"
#include "OxObj/File.h"
#include "StorageTestSupport.h"
#include "Win/Errors.h"
#include "Win/Files.h"

using namespace OxObj;
using StorageTest::ProbeFileError;

namespace {

class FileTest : public StorageTest::CStorageTest {
protected:
    // Reads with the standard stream, so what the library wrote is checked without the library's
    // own reading. A file that cannot be opened gives an empty result.
    std::vector<unsigned char> Bytes(const CUnicodeString& path) {
        std::ifstream in(path.ToUtf8(), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
};

// Create without NoTruncate, so a file that is already there is emptied on opening.
constexpr DWORD createForWriting = FileMode::Write | FileMode::ShareDenyWrite | FileMode::Create;

TEST_F(FileTest, OpenFailuresCarryCodeAndPath) {
    CUnicodeString missing = Scratch("missing.bin");
    CUnicodeString inMissingFolder = Scratch("no-folder/file.bin");
    struct Case {
        CUnicodeString path;
        DWORD mode;
        DWORD code;
    };
    // The two codes separate a missing file in an existing folder from a missing folder. The
    // second case asks for creation, which makes the file but never the folders above it.
    const Case cases[] = {
            {missing, FileMode::Read | FileMode::ShareDenyNone, ERROR_FILE_NOT_FOUND},
            {inMissingFolder, createForWriting, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        auto seen = ProbeFileError([&] { CFile file(c.path, c.mode); });
        EXPECT_EQ(seen.code, c.code) << c.path.ToUtf8();
        EXPECT_EQ(seen.fileName, std::u16string(c.path.View()));
    }
}

TEST_F(FileTest, WriteReadSeekAndLength) {
    CUnicodeString path = Scratch("data.bin");
    {
        // The block ends before the bytes are read back, so the file is closed by then and holds
        // its final contents.
        CFile file(path, FileMode::ReadWrite | FileMode::ShareExclusive | FileMode::Create);
        EXPECT_EQ(file.GetFileName(), path);
        file.Write("hello world", 11);
        EXPECT_EQ(file.GetPosition(), 11);
        EXPECT_EQ(file.GetLength(), 11);
        // Counts from the start of the file and returns the new position.
        EXPECT_EQ(file.Seek(6, 0), 6);
        char word[8] = {};
        // Asks for 8 bytes when only 11 - 6 = 5 are left, so a short count is returned and not an
        // error. The array starts out zeroed, which ends the text for the comparison below.
        EXPECT_EQ(file.Read(word, 8), 5);
        EXPECT_STREQ(word, "world");
        file.SetLength(5);
        EXPECT_EQ(file.GetLength(), 5);
        file.Close();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(file.GetFileName().IsEmpty());
        file.Close(); // a second close does nothing
    }
    EXPECT_EQ(Bytes(path), (std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o'}));
}

TEST_F(FileTest, CreateWithoutTruncationKeepsContents) {
    CUnicodeString path = Scratch("kept.txt");
    CFile::WriteANSIText(path, CUnicodeString(u"abc"), 65001);
    {
        // NoTruncate turns Create into "open it, or make it if missing": the three bytes stay. The
        // same opening without it leaves a length of 0.
        CFile file(path, FileMode::ReadWrite | FileMode::ShareDenyNone | FileMode::Create | FileMode::NoTruncate);
        EXPECT_EQ(file.GetLength(), 3);
    }
    {
        CFile file(path, createForWriting);
        EXPECT_EQ(file.GetLength(), 0);
    }
}

// The mended fault: a target that takes no more bytes is a disk-full error,
// never a silent success.
TEST_F(FileTest, WriteToFullDeviceRaisesDiskFull) {
    // A Linux device that fails each write for lack of space. Where it is missing or not writable
    // there is nothing to try, so the test is skipped.
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    CFile file(CUnicodeString(u"/dev/full"),
               FileMode::Write | FileMode::ShareDenyNone | FileMode::Create | FileMode::NoTruncate);
    char block[4096] = {};
    // The error has to come from Write itself. Callers must not have to wait for Close to learn
    // that the bytes were lost.
    auto seen = ProbeFileError([&] { file.Write(block, sizeof block); });
    EXPECT_TRUE(seen.code == ERROR_DISK_FULL || seen.code == ERROR_HANDLE_DISK_FULL) << seen.code;
    EXPECT_EQ(seen.fileName, u"/dev/full");
}

TEST_F(FileTest, ArchiveCloseOnFullDeviceRaises) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    CFile file(CUnicodeString(u"/dev/full"),
               FileMode::Write | FileMode::ShareDenyNone | FileMode::Create | FileMode::NoTruncate);
    CArchive archive(&file, CArchive::Store);
    // One byte fits in the archive's buffer, so nothing reaches the device yet and no error can
    // show. Close writes the buffer out and is where the failure appears.
    archive.Write("x", 1);
    auto seen = ProbeFileError([&] { archive.Close(); });
    EXPECT_NE(seen.code, 0u);
    // The archive lets go of the file even though Close threw.
    EXPECT_FALSE(archive.IsAttached());
}

TEST_F(FileTest, ExclusiveFileIsRefusedToAnotherProcess) {
    CUnicodeString path = Scratch("exclusive.bin");
    CFile holder(path, FileMode::ReadWrite | FileMode::ShareExclusive | FileMode::Create);
    holder.Write("held", 4);
    // The refusal has to be seen from a second process, so the opening is tried in a child. The
    // child reports through its result, 0 for the expected error with the right path and 1 for
    // anything else, and the parent does the checking.
    int result = StorageTest::RunInChild([&] {
        auto seen = ProbeFileError([&] { CFile other(path, FileMode::Read | FileMode::ShareDenyNone); });
        return seen.code == ERROR_SHARING_VIOLATION && seen.fileName == std::u16string(path.View()) ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    holder.Close();
    // Once released, the file opens in the other process.
    EXPECT_EQ(StorageTest::RunInChild([&] {
                  CFile other(path, FileMode::Read | FileMode::ShareDenyNone);
                  char data[4];
                  return other.Read(data, 4) == 4 ? 0 : 1;
              }),
              0);
}

TEST_F(FileTest, MisuseIsAnInternalError) {
    CUnicodeString path = Scratch("misuse.bin");
    struct Case {
        const char* what;
        std::function<void()> action;
        std::u16string source;
        int line;
    };
    // Never opened, so each use that needs an open file has to raise.
    CFile closed;
    char byte = 0;
    // Each action breaks one rule, and the line carried by the error tells which check caught it.
    // The null buffer is passed to a closed file, which breaks two rules at once; its line differs
    // from that of "write closed", so the buffer is checked first.
    const Case cases[] = {
            {"access 3", [&] { CFile f(path, 3 | FileMode::ShareDenyNone | FileMode::Create); }, u"File", 327},
            {"sharing 0x50", [&] { CFile f(path, FileMode::Write | 0x50 | FileMode::Create); }, u"File", 345},
            {"read closed", [&] { closed.Read(&byte, 1); }, u"File", 199},
            {"write null", [&] { closed.Write(nullptr, 1); }, u"File", 213},
            {"write closed", [&] { closed.Write(&byte, 1); }, u"File", 215},
            {"length closed", [&] { closed.GetLength(); }, u"File", 182},
            {"archive on null", [&] { CArchive a(nullptr, CArchive::Store); }, u"Archive", 59},
    };
    for (const Case& c : cases) {
        auto seen = StringsTest::ProbeInternalError(c.action);
        EXPECT_TRUE(seen.raised) << c.what;
        EXPECT_EQ(seen.source, c.source) << c.what;
        EXPECT_EQ(seen.line, c.line) << c.what;
    }
    // A count of 0 is answered before the file is looked at.
    EXPECT_EQ(closed.Read(&byte, 0), 0);
}

TEST_F(FileTest, HiddenFileIsReplacedAndStaysHidden) {
    CUnicodeString path = Scratch("hidden.txt");
    CFile::WriteANSIText(path, CUnicodeString(u"old"), 65001);
    // The attribute may not be supported where the scratch folder lies; the rest would then prove
    // nothing.
    if (!SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN)) {
        GTEST_SKIP() << "this file system keeps no hidden attribute";
    }
    CFile::WriteANSIText(path, CUnicodeString(u"new text"), 65001);
    // Eight bytes are the length of "new text" alone, so nothing of the old contents is left.
    EXPECT_EQ(Bytes(path).size(), 8u);
    EXPECT_TRUE(GetFileAttributesW(path) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(FileTest, LineWriterWritesUtf16WithLineEndsBetweenTexts) {
    struct Case {
        std::vector<const char16_t*> lines;
        std::vector<unsigned char> bytes;
    };
    // The file starts with the byte order mark FF FE, even with no lines at all, and each unit is
    // stored low byte first, so U+0416 becomes 16 04. CR LF stands between two texts and not after
    // the last one.
    const Case cases[] = {
            {{}, {0xFF, 0xFE}},
            {{u"a", u"b"}, {0xFF, 0xFE, 0x61, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x62, 0x00}},
            {{u"\u0416"}, {0xFF, 0xFE, 0x16, 0x04}},
    };
    CUnicodeString path = Scratch("lines.txt");
    for (const Case& c : cases) {
        CArray<CUnicodeString> lines;
        for (const char16_t* line : c.lines) {
            lines.Add(CUnicodeString(line));
        }
        // The path is the same in each round, so the bytes compared also show that the earlier
        // contents were replaced.
        WriteTextLines(path, lines);
        EXPECT_EQ(Bytes(path), c.bytes);
    }
}

// A file that counts the writes reaching it.
class CCountingFile : public CBaseFile {
public:
    // The size of each write in the order it arrived, which shows how the archive cut its output
    // into blocks.
    std::vector<int> writes;
    std::vector<unsigned char> data;
    CUnicodeString GetFileName() const override { return CUnicodeString(u"counting"); }
    int Read(void*, int) override { return 0; }
    void Write(const void* buffer, int count) override {
        writes.push_back(count);
        data.insert(data.end(), static_cast<const unsigned char*>(buffer),
                    static_cast<const unsigned char*>(buffer) + count);
    }
    // The file only grows at its end, so the position is the number of bytes received; Seek
    // ignores its arguments for the same reason.
    long long GetPosition() const override { return static_cast<long long>(data.size()); }
    long long Seek(long long, int) override { return static_cast<long long>(data.size()); }
    void SetLength(long long) override {}
    long long GetLength() const override { return static_cast<long long>(data.size()); }
    void Abort() override {}
    void Flush() override {}
    void Close() override {}
};

TEST(ArchiveBuffer, WritesGatherInBlocksOfTheBufferSize) {
    // Ten bytes more than the archive's buffer holds, enough for the case that goes around the
    // buffer.
    std::vector<unsigned char> block(4096 + 10, 0x5A);
    {
        // Declared before the archive, so it is destroyed after it and the archive's pointer stays
        // valid to the end.
        CCountingFile file;
        CArchive archive(&file, CArchive::Store);
        archive.Write(block.data(), 4000);
        archive.Write(block.data(), 96); // exactly the free space: stays in the buffer
        EXPECT_TRUE(file.writes.empty());
        archive.Write(block.data(), 1); // one byte more: the full buffer goes first
        EXPECT_EQ(file.writes, std::vector<int>{4096});
        // The one byte left in the buffer goes out here, giving 4096 + 1 = 4097 bytes in two
        // writes.
        archive.Close();
        EXPECT_EQ(file.writes, (std::vector<int>{4096, 1}));
        EXPECT_EQ(file.data.size(), 4097u);
    }
    {
        CCountingFile file;
        CArchive archive(&file, CArchive::Store);
        archive.Write(block.data(), 4096 + 10); // larger than the buffer: straight to the file
        EXPECT_EQ(file.writes, std::vector<int>{4096 + 10});
        // The position counts the bytes that went around the buffer too.
        EXPECT_EQ(archive.GetPosition(), 4096 + 10);
    }
    {
        CCountingFile file;
        CArchive archive(&file, CArchive::Store, 100); // sizes below 4096 are raised
        EXPECT_EQ(archive.GetBufferSize(), 4096);
    }
}

TEST_F(FileTest, ArchiveReadsBackWhatItWroteThroughAFile) {
    CUnicodeString path = Scratch("archive.bin");
    // 3000 numbers of 4 bytes make 12000 bytes: two full buffers of 4096 and 3808 bytes that only
    // Close writes. Reading them back therefore has to refill the buffer as well.
    std::vector<int> numbers(3000);
    for (int i = 0; i < 3000; i++) {
        // Runs from -1000 to 19993 with no value repeated, so negative numbers are covered and a
        // lost or doubled number shows up.
        numbers[i] = i * 7 - 1000;
    }
    {
        CFile file(path, createForWriting);
        CArchive archive(&file, CArchive::Store);
        for (int number : numbers) {
            archive << number;
        }
        // The archive is closed first, because it still holds the last bytes and needs the open
        // file to write them.
        archive.Close();
        file.Close();
    }
    CFile file(path, FileMode::Read | FileMode::ShareDenyWrite);
    EXPECT_EQ(file.GetLength(), 3000 * 4);
    CArchive archive(&file, CArchive::Load);
    for (int expected : numbers) {
        int number = 0;
        archive >> number;
        // Stops at the first difference, since the numbers after it would most likely be wrong as
        // well.
        ASSERT_EQ(number, expected);
    }
    int beyond = 0;
    // At the end of the file a read returns 0 and raises nothing.
    EXPECT_EQ(archive.Read(&beyond, 4), 0);
}

} // namespace
