// Tests of the language-neutral module Res.Shared.Calvex: its messages,
// exports, version block, templates and binary resources.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string_view>

#include "Tesk/DialogTemplate.h"
#include "Win/ModuleFiles.h"
#include "Win/Version.h"

namespace {

using TFindResource = const void* (*)(const char16_t*, const char16_t*, unsigned*);

std::string SharedPath() { return Win::GetProgramFolder() + "/Res.Shared.Calvex.so"; }

// Windows passes a resource number in place of a name by casting it to a pointer. The result must
// never be read through; it is only handed to the lookup.
const char16_t* Number(unsigned number) {
    return reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(number));
}

// Reads a little-endian word byte by byte, so the address needs no alignment: the bytes 34 12 give
// 0x1234.
unsigned Get16(const unsigned char* at) { return at[0] | (at[1] << 8); }

// The low word comes first: the bytes 78 56 34 12 give 0x12345678.
std::uint32_t Get32(const unsigned char* at) { return Get16(at) | (static_cast<std::uint32_t>(Get16(at + 2)) << 16); }

// PNG stores its numbers with the high byte first: 00 00 00 0D is 13. The first byte is widened
// before the shift, since a value of 0x80 or more shifted by 24 would not fit an int.
std::uint32_t GetBig32(const unsigned char* at) {
    return (static_cast<std::uint32_t>(at[0]) << 24) | (at[1] << 16) | (at[2] << 8) | at[3];
}

// Computes the checksum that PNG uses, one bit at a time and without a table. The start value of
// all ones and the final inversion belong to its definition.
std::uint32_t Crc32(const unsigned char* data, size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        for (int k = 0; k < 8; k++) {
            // The bit that is shifted out decides whether the polynomial is applied; its constant
            // is in reversed bit order because the register shifts to the right.
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
    }
    return ~crc;
}

// What ReadPng found. The header fields mean something only when valid is true; otherwise error
// says what stopped the reading.
struct TPng {
    bool valid = false;
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::string error;
};

// Checks the signature and every chunk's length and checksum up to IEND and
// reads the header.
TPng ReadPng(const unsigned char* data, unsigned size) {
    TPng png;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first, so that memcmp never reads past a shorter resource.
    if (size < 8 || std::memcmp(data, signature, 8) != 0) {
        png.error = "no PNG signature";
        return png;
    }
    size_t at = 8;
    bool header = false;
    // A chunk takes at least 12 bytes: 4 for its length, 4 for its type and 4 for its checksum.
    // With fewer left the loop ends without having seen IEND.
    while (at + 12 <= size) {
        std::uint32_t length = GetBig32(data + at);
        std::string_view type(reinterpret_cast<const char*>(data + at + 4), 4);
        // Has to come before the checksum, which reads length + 4 bytes and then the stored value
        // behind them. The sum is formed in size_t, so on a 64-bit system a huge length cannot
        // wrap round.
        if (at + 12 + length > size) {
            png.error = "a chunk runs past the end";
            return png;
        }
        // The checksum covers the type and the data but not the length field, hence the start at
        // at + 4 and the size length + 4.
        if (Crc32(data + at + 4, length + 4) != GetBig32(data + at + 8 + length)) {
            png.error = "bad checksum of " + std::string(type);
            return png;
        }
        // The header's data begins 8 bytes into the chunk: width, height, then one byte each for
        // bit depth and colour type.
        if (type == "IHDR" && length == 13) {
            png.width = GetBig32(data + at + 8);
            png.height = GetBig32(data + at + 12);
            png.bitDepth = data[at + 16];
            png.colourType = data[at + 17];
            header = true;
        }
        // The header chunk, for example, starts at 8 and takes 12 + 13 bytes, so the next chunk
        // starts at 33.
        at += 12 + length;
        if (type == "IEND") {
            // IEND has to end exactly at the resource's size, so trailing padding counts as an
            // error, as does a file without a header.
            png.valid = header && at == size;
            if (!png.valid) {
                png.error = "no header or bytes after IEND";
            }
            return png;
        }
    }
    png.error = "no IEND";
    return png;
}

// The PNG form of a depth: palette for 1, 4 and 8 bits, RGB for 24, RGBA for 32.
void ExpectDepth(const TPng& png, int depth) {
    // Palette images state the bits of one palette index, so the depth is compared as it stands.
    if (depth <= 8) {
        EXPECT_EQ(png.colourType, 3);
        EXPECT_EQ(png.bitDepth, depth);
    } else {
        // For colour images PNG counts the bits of one channel: 3 channels of 8 make 24, and 4
        // make 32. That is why the bit depth is 8 in both cases and the colour type tells them
        // apart.
        EXPECT_EQ(png.colourType, depth == 24 ? 2 : 6);
        EXPECT_EQ(png.bitDepth, 8);
    }
}

// Loads the shared module once for the suite. Nearly everything goes through its lookup function
// find, kept in a static member; the other exports are fetched by the tests that need them.
class SharedModuleTest : public ::testing::Test {
protected:
    static HMODULE module;
    static TFindResource find;

    static void SetUpTestSuite() {
        module = Win::LoadLibraryPath(SharedPath());
        ASSERT_NE(module, nullptr) << Win::LastLoadErrorText();
        find = reinterpret_cast<TFindResource>(Win::GetProcAddress(module, "OxFindResource"));
    }

    static void TearDownTestSuite() { Win::FreeLibrary(module); }

    // Stops each test before its body when the module or its lookup function is absent, as find is
    // called without a check afterwards.
    void SetUp() override { ASSERT_NE(find, nullptr); }

    template <class T>
    static T Export(const char* name) {
        // The caller states the function's type and nothing verifies it; an absent export gives
        // null, which the caller has to check.
        return reinterpret_cast<T>(Win::GetProcAddress(module, name));
    }

    // Returns the module's own data, which must not be used after the module is freed, and puts
    // its length in bytes into size.
    static const unsigned char* Find(const char16_t* type, const char16_t* name, unsigned& size) {
        return static_cast<const unsigned char*>(find(type, name, &size));
    }

    // The items of a command-set resource: texts, and numbers as "#n".
    static std::vector<std::u16string> Items(unsigned type, const char16_t* name, bool numbersAfterName) {
        // Reads two layouts. With numbersAfterName the data is one zero-terminated name followed
        // by plain 16-bit numbers; without it, texts and marked numbers may be mixed in any order.
        unsigned size = 0;
        const unsigned char* data = Find(Number(type), name, size);
        std::vector<std::u16string> items;
        // An absent resource gives an empty list, which then differs from any expected list in the
        // tests.
        if (!data) {
            return items;
        }
        // Goes on only while a whole 16-bit unit is left, so an odd last byte is not read.
        for (unsigned at = 0; at + 2 <= size;) {
            // Once the name is in the list, each word is a number, zeros included: the word 40451
            // becomes "#40451" and 0 becomes "#0". Without this branch a 0 would be taken for the
            // end of a text.
            if (numbersAfterName && !items.empty()) {
                items.push_back(u"#");
                for (char c : std::to_string(Get16(data + at))) {
                    items.back() += static_cast<char16_t>(c);
                }
                at += 2;
                continue;
            }
            // The word 0xFFFF marks a number in the place of a text, and the number follows in the
            // next word. The pair FFFF 0000 gives "#0" and takes 4 bytes.
            if (Get16(data + at) == 0xFFFF) {
                std::u16string number = u"#";
                for (char c : std::to_string(Get16(data + at + 2))) {
                    number += static_cast<char16_t>(c);
                }
                items.push_back(number);
                at += 4;
                continue;
            }
            std::u16string text;
            while (at + 2 <= size && Get16(data + at) != 0) {
                text += static_cast<char16_t>(Get16(data + at));
                at += 2;
            }
            // Steps over the terminating zero, so the next item starts right behind it.
            at += 2;
            items.push_back(text);
        }
        return items;
    }
};

HMODULE SharedModuleTest::module = nullptr;
TFindResource SharedModuleTest::find = nullptr;

// Builds an expected list in the form that Items returns, so that the two can be compared as
// vectors and a failure prints both.
std::vector<std::u16string> Texts(std::initializer_list<const char16_t*> items) {
    return std::vector<std::u16string>(items.begin(), items.end());
}

// The expected form of a command list: the name first, then each number as "#n", so a 0 has to
// appear as "#0" just as Items writes it.
std::vector<std::u16string> Commands(const char16_t* name, std::initializer_list<int> numbers) {
    std::vector<std::u16string> items = {name};
    for (int number : numbers) {
        std::u16string item = u"#";
        for (char c : std::to_string(number)) {
            item += static_cast<char16_t>(c);
        }
        items.push_back(item);
    }
    return items;
}

} // namespace

TEST_F(SharedModuleTest, MessagesHaveTheirOwnTable) {
    auto getResourceID = Export<int (*)(const char16_t*)>("GetResourceID");
    auto numberOfMessages = Export<int (*)()>("NumberOfMessages");
    auto getMessageName = Export<const char16_t* (*)(int)>("GetMessageName");
    auto version = Export<int (*)()>("GetMessageSystemVersion");
    auto getString = Export<const char16_t* (*)(unsigned)>("OxGetStringResource");
    // All five are checked at once, since the rest of the test calls each of them.
    ASSERT_TRUE(getResourceID && numberOfMessages && getMessageName && version && getString);
    EXPECT_EQ(version(), 200);
    // In code unit order, so a name's position also gives its id: 4096 + i in the loop below.
    const char16_t* names[] = {u"ERR_CV_EMPTY",
                               u"ERR_CV_NO_LANGUAGES",
                               u"ERR_CV_STAMP_NO_RTL",
                               u"MSG_CV_BYTE",
                               u"MSG_CV_CONTINUE_WITHOUT_FILE",
                               u"MSG_CV_GBYTE",
                               u"MSG_CV_KBYTE",
                               u"MSG_CV_MBYTE",
                               u"MSG_CV_PRODUCT_NAME",
                               u"MSG_CV_STAMP_NO_RTL",
                               u"MSG_SH_DONT_SHOW_AGAIN"};
    ASSERT_EQ(numberOfMessages(), 11);
    for (int i = 0; i < 11; i++) {
        EXPECT_EQ(std::u16string(getMessageName(i)), names[i]);
        EXPECT_EQ(getResourceID(names[i]), 4096 + i);
    }
    EXPECT_EQ(std::u16string(getString(4097)),
              u"No resource modules. Please reinstal Zentu PDF Calvex 3.0 to fix this problem.");
    // MSG_CV_PRODUCT_NAME is at position 8, and 4096 + 8 = 4104.
    EXPECT_EQ(std::u16string(getString(4104)), u"Zentu PDF Calvex 3.0");
    EXPECT_EQ(std::u16string(getString(4096)), u"%0");
    // The first id after the eleven messages: 4096 + 11 = 4107.
    EXPECT_EQ(getString(4107), nullptr);
    // This name belongs to the language modules, where it has the id 4096. The same number stands
    // for ERR_CV_EMPTY here, so an id is valid only in the module that gave it.
    EXPECT_EQ(getResourceID(u"ERR_CANT_ACCEESS_BATCH_HEADER"), 0);

    // The product name is the language-neutral module's alone.
    HMODULE english = Win::LoadLibraryPath(Win::GetProgramFolder() + "/Res.Calvex0.so");
    ASSERT_NE(english, nullptr);
    // Fetched from the other module's handle: both modules export a function of this name, each
    // searching its own table.
    auto englishId = reinterpret_cast<int (*)(const char16_t*)>(Win::GetProcAddress(english, "GetResourceID"));
    EXPECT_EQ(englishId(u"MSG_CV_PRODUCT_NAME"), 0);
    // This message exists in both modules under different ids, 4106 here and 4454 in the English
    // one.
    EXPECT_NE(englishId(u"MSG_SH_DONT_SHOW_AGAIN"), 0);
    Win::FreeLibrary(english);
}

TEST_F(SharedModuleTest, VersionBlockNamesTheSharedModule) {
    std::map<std::u16string, std::u16string> strings;
    ASSERT_TRUE(Win::GetFileVersionStrings(SharedPath(), strings));
    EXPECT_EQ(strings[u"FileDescription"], u"Resource DLL");
    // The block's names are compared literally and are not derived from the path; the original
    // file name, for one, is without the leading "Res." of the file on disk.
    EXPECT_EQ(strings[u"InternalName"], u"CalvexRes");
    EXPECT_EQ(strings[u"OriginalFilename"], u"Shared.Calvex.so");
    EXPECT_EQ(strings[u"FileVersion"], u"9.0.102.46");
}

TEST_F(SharedModuleTest, PanesAndAcceleratorTables) {
    auto getSet = Export<const Tesk::CTemplateSet* (*)()>("OxGetTemplateSet");
    ASSERT_NE(getSet, nullptr);
    const Tesk::CTemplateSet* set = getSet();
    // Fatal, because both dialogs are indexed below without a further check.
    ASSERT_EQ(set->DialogCount, 2);
    EXPECT_EQ(set->MenuCount, 0);
    const Tesk::CDialogTemplate& empty = set->Dialogs[0];
    EXPECT_EQ(std::u16string(empty.Name), u"IDD_CV_EMPTY_DIALOG");
    EXPECT_EQ(empty.Width, 142);
    EXPECT_EQ(empty.Height, 149);
    EXPECT_EQ(empty.ControlCount, 0);
    EXPECT_EQ(empty.ExStyle, WS_EX_CONTROLPARENT);
    const Tesk::CDialogTemplate& file = set->Dialogs[1];
    EXPECT_EQ(std::u16string(file.Name), u"IDD_CV_FILE_DIALOG");
    ASSERT_EQ(file.ControlCount, 2);
    EXPECT_EQ(file.Controls[0].Id, 1119);
    EXPECT_EQ(file.Controls[0].Style & WS_VISIBLE, 0u);
    EXPECT_EQ(file.Controls[1].Id, 1001);
    // The mask takes both bits, so equality with WS_DISABLED means that the control is disabled
    // and also not visible.
    EXPECT_EQ(file.Controls[1].Style & (WS_VISIBLE | WS_DISABLED), WS_DISABLED);
    EXPECT_EQ(file.Controls[1].Y, 145);

    // Indexed by name, so the test does not depend on the order in which the module lists its
    // tables.
    std::map<std::u16string, const Tesk::CAcceleratorTemplate*> tables;
    for (int i = 0; i < set->AcceleratorCount; i++) {
        tables[set->Accelerators[i].Name] = &set->Accelerators[i];
    }
    const std::map<std::u16string, int> counts = {
            {u"IDR_CV_BATES", 4},   {u"IDR_CV_COPY", 2},      {u"IDR_CV_HELP", 1},  {u"IDR_CV_HELP_HIDDEN", 1},
            {u"IDR_CV_MERGE", 5},   {u"IDR_CV_NAVIGATOR", 8}, {u"IDR_CV_PAGES", 1}, {u"IDR_CV_STAMP", 3},
            {u"IDR_CV_CALVEX", 20}, {u"IDR_CV_VIEW", 20},     {u"IDR_CV_ZOOM", 5}};
    // Equal sizes, together with the lookup of each expected name below, mean that there is no
    // table under an unexpected name.
    ASSERT_EQ(tables.size(), counts.size());
    for (const auto& [name, count] : counts) {
        ASSERT_TRUE(tables.count(name));
        // The count limits the loop and the indexes of the entries checked later, so a difference
        // has to stop the test.
        ASSERT_EQ(tables[name]->EntryCount, count);
        for (int i = 0; i < count; i++) {
            // Each entry has to give its key as a virtual key code, and both flags have to be set,
            // not just one of them.
            EXPECT_EQ(tables[name]->Entries[i].fVirt & (FVIRTKEY | FNOINVERT), FVIRTKEY | FNOINVERT);
        }
    }
    // A sample of bindings by table and position. The position is part of the check, because with
    // a key bound twice the order decides which command runs.
    struct Entry {
        const char16_t* table;
        int index;
        BYTE modifiers;
        WORD key;
        WORD command;
    } entries[] = {
            {u"IDR_CV_VIEW", 7, FCONTROL, 'D', 40002},
            {u"IDR_CV_VIEW", 8, FCONTROL, 'D', 40057}, // bound twice: the first acts
            {u"IDR_CV_VIEW", 2, FCONTROL | FSHIFT, 'Q', 40032},
            {u"IDR_CV_VIEW", 16, FALT, VK_BACK, 40000},
            {u"IDR_CV_VIEW", 19, FCONTROL | FSHIFT, VK_TAB, 40493},
            {u"IDR_CV_NAVIGATOR", 2, FCONTROL, VK_ADD, 40038},
            {u"IDR_CV_NAVIGATOR", 4, FCONTROL, VK_PRIOR, 40037},
            {u"IDR_CV_ZOOM", 3, FCONTROL | FSHIFT, VK_DIVIDE, 40019},
            {u"IDR_CV_ZOOM", 2, FCONTROL | FSHIFT, VK_MULTIPLY, 40018},
            {u"IDR_CV_HELP", 0, 0, VK_F1, 40031},
            {u"IDR_CV_HELP_HIDDEN", 0, FSHIFT, VK_F1, 40040},
            {u"IDR_CV_CALVEX", 5, 0, '1', 40004},
            {u"IDR_CV_CALVEX", 19, 0, VK_DELETE, 40053},
            {u"IDR_CV_COPY", 1, FCONTROL, VK_INSERT, 40489},
    };
    for (const Entry& e : entries) {
        const Tesk::ACCEL& got = tables[e.table]->Entries[e.index];
        // Compares the whole flag byte, so a Shift, Ctrl or Alt too many fails the test just as an
        // absent one does.
        EXPECT_EQ(got.fVirt, FVIRTKEY | FNOINVERT | e.modifiers) << e.index;
        EXPECT_EQ(got.key, e.key) << e.index;
        EXPECT_EQ(got.cmd, e.command) << e.index;
    }
}

TEST_F(SharedModuleTest, BitmapsArePngsOfTheirSizeAndDepth) {
    // The expected size and depth of each bitmap. Strips hold their images side by side: 112 by 16
    // is room for 7 images, 888 by 24 for 37 and 168 by 12 for 14. A name like "#100" is the text
    // form of a resource number.
    struct Case {
        const char16_t* name;
        unsigned width, height;
        int depth;
    } cases[] = {
            {u"IDB_CV_FONT_COLOR", 112, 16, 32},
            {u"IDB_CV_FONT_GRAY", 112, 16, 8},
            {u"IDB_CV_FONT_LOW", 112, 16, 8},
            {u"IDB_CV_FONT_MASK", 112, 16, 1},
            {u"IDB_CV_MENU_COLOR", 888, 24, 32},
            {u"IDB_CV_MENU_GRAY", 888, 24, 8},
            {u"IDB_CV_MENU_LOW", 888, 24, 8},
            {u"IDB_CV_MENU_MASK", 888, 24, 1},
            {u"IDB_CV_VIEW_COLOR", 168, 12, 24},
            {u"IDB_CV_VIEW_GRAY", 168, 12, 4},
            {u"IDB_CV_VIEW_LOW", 168, 12, 4},
            {u"IDB_CV_VIEW_MASK", 168, 12, 1},
            {u"IDB_CV_GRIPPER_D", 43, 5, 4},
            {u"IDB_CV_GRIPPER_U", 43, 5, 4},
            {u"IDB_CV_GRIPPER_V", 43, 5, 4},
            {u"IDB_CV_GRIPPER_H", 5, 43, 4},
            {u"IDB_CV_GRIPPER_L", 5, 43, 4},
            {u"IDB_CV_GRIPPER_R", 5, 43, 4},
            {u"IDB_CV_POSITION_TL", 60, 80, 32},
            {u"IDB_CV_POSITION_TC", 60, 80, 32},
            {u"IDB_CV_POSITION_TR", 60, 80, 32},
            {u"IDB_CV_POSITION_CL", 60, 80, 32},
            {u"IDB_CV_POSITION_CR", 60, 80, 32},
            {u"IDB_CV_POSITION_BL", 60, 80, 32},
            {u"IDB_CV_POSITION_BC", 60, 80, 32},
            {u"IDB_CV_POSITION_BR", 60, 80, 32},
            {u"IDR_CV_OPEN_PDF_ICON", 256, 256, 32},
            {u"IDB_CV_SPLASH", 360, 200, 32},
            {u"IDB_CV_SPLASH_LOW", 360, 200, 8},
            {u"#100", 8, 8, 1},
            {u"#101", 70, 60, 8},
            {u"#102", 50, 60, 8},
            {u"#103", 50, 60, 8},
            {u"#104", 50, 60, 8},
            {u"#105", 50, 60, 8},
            {u"#108", 64, 16, 24},
            {u"#109", 64, 16, 1},
            {u"#118", 16, 16, 24},
    };
    for (const Case& c : cases) {
        unsigned size = 0;
        // Type 2 is the Windows bitmap type. The data behind it is expected to be a complete PNG
        // file here, which ReadPng then walks to its end.
        const unsigned char* data = Find(Number(2), c.name, size);
        ASSERT_NE(data, nullptr) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        TPng png = ReadPng(data, size);
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        ASSERT_TRUE(png.valid) << png.error;
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        ExpectDepth(png, c.depth);
    }
}

TEST_F(SharedModuleTest, IconAndCursorGroupsPointAtTheirImages) {
    // Each case describes groups that share a layout: a group holds each size in each depth, so
    // three sizes and three depths mean nine images.
    struct Case {
        std::vector<int> numbers;
        std::vector<int> sizes;
        std::vector<int> depths;
    } cases[] = {
            {{107, 124}, {16}, {32}},
            {{120, 121, 122, 123}, {48, 36, 24}, {4, 8, 32}},
            {{125, 126, 127, 128, 129, 130, 131, 132, 152}, {16}, {4, 8, 32}},
            {{133, 134, 135, 154, 155, 156}, {16}, {4}},
            {{153}, {16}, {8}},
            {{136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 147, 149}, {48}, {4, 8, 32}},
            {{146}, {48}, {4, 8}},
            {{150}, {48, 32, 24}, {4, 8, 32}},
    };
    int groups = 0;
    for (const Case& c : cases) {
        for (int number : c.numbers) {
            SCOPED_TRACE(number);
            groups++;
            unsigned size = 0;
            const unsigned char* group = Find(Number(14), Number(static_cast<unsigned>(number)), size);
            ASSERT_NE(group, nullptr);
            // The group's header has 6 bytes, with the kind at offset 2, where 1 means icons, and
            // the number of entries at offset 4. The size has to be known before these are read.
            ASSERT_GE(size, 6u);
            EXPECT_EQ(Get16(group + 2), 1u);
            const unsigned count = Get16(group + 4);
            ASSERT_EQ(count, c.sizes.size() * c.depths.size());
            // Entries of 14 bytes follow the header directly; nine of them make 6 + 126 = 132
            // bytes with nothing left over.
            ASSERT_EQ(size, 6 + 14 * count);
            for (unsigned i = 0; i < count; i++) {
                const unsigned char* entry = group + 6 + 14 * i;
                // The depth changes fastest. With the sizes 48, 36, 24 and the depths 4, 8, 32,
                // entry 5 has size 5 / 3 = 1, which is 36, and depth 5 % 3 = 2, which is 32.
                const int wantSize = c.sizes[i / c.depths.size()];
                const int wantDepth = c.depths[i % c.depths.size()];
                EXPECT_EQ(entry[0], wantSize);
                EXPECT_EQ(entry[1], wantSize);
                EXPECT_EQ(static_cast<int>(Get16(entry + 6)), wantDepth);
                unsigned imageSize = 0;
                // The last word of an entry is the number of an image resource, found under the
                // icon type 3. A group holds no pixels itself.
                const unsigned char* image = Find(Number(3), Number(Get16(entry + 12)), imageSize);
                ASSERT_NE(image, nullptr);
                // The entry repeats the image's size in bytes, and it has to agree with the
                // resource it points to.
                EXPECT_EQ(imageSize, Get32(entry + 8));
                TPng png = ReadPng(image, imageSize);
                ASSERT_TRUE(png.valid) << png.error;
                EXPECT_EQ(png.width, static_cast<unsigned>(wantSize));
                EXPECT_EQ(png.height, static_cast<unsigned>(wantSize));
                ExpectDepth(png, wantDepth);
            }
        }
    }
    // The numbers listed in the cases add up as 2 + 4 + 9 + 6 + 1 + 12 + 1 + 1.
    EXPECT_EQ(groups, 36);
    unsigned size = 0;
    // Number 101 exists as a bitmap; the type is part of the key, so it must not turn up as an
    // icon group.
    EXPECT_EQ(Find(Number(14), Number(101), size), nullptr);

    struct Cursor {
        const char16_t* name;
        int depth;
        unsigned hotX, hotY;
    } cursors[] = {{u"IDR_CV_GRIPPER_H", 1, 15, 15}, {u"IDR_CV_GRIPPER_V", 1, 15, 15}, {u"IDR_CV_HAND", 32, 13, 5}};
    for (const Cursor& c : cursors) {
        // Type 12 is a cursor group and type 1 a single cursor image, the counterparts of 14 and 3
        // for icons.
        const unsigned char* group = Find(Number(12), c.name, size);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(size, 6u + 14u);
        EXPECT_EQ(Get16(group + 2), 2u);
        EXPECT_EQ(Get16(group + 4), 1u);
        // A cursor entry stores width and height as words, unlike the single bytes of an icon
        // entry. From the depth on the offsets agree again: the entry starts at 6, so depth, size
        // and image number are at 12, 14 and 18.
        EXPECT_EQ(Get16(group + 6), 32u);
        EXPECT_EQ(Get16(group + 8), 32u);
        EXPECT_EQ(static_cast<int>(Get16(group + 12)), c.depth);
        unsigned imageSize = 0;
        const unsigned char* image = Find(Number(1), Number(Get16(group + 18)), imageSize);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(imageSize, Get32(group + 14));
        // A cursor image starts with its hot spot, two words that an icon image does not have.
        EXPECT_EQ(Get16(image), c.hotX);
        EXPECT_EQ(Get16(image + 2), c.hotY);
        // The PNG begins behind the 4 bytes of the hot spot, and its length is shorter by the same
        // 4; ReadPng would otherwise find no signature.
        TPng png = ReadPng(image + 4, imageSize - 4);
        ASSERT_TRUE(png.valid) << png.error;
        EXPECT_EQ(png.width, 32u);
        ExpectDepth(png, c.depth);
    }
}

TEST_F(SharedModuleTest, CommandSetsAndToolbar) {
    for (const char16_t* name : {u"IDR_CV_FONT", u"IDR_CV_MENU", u"IDR_CV_VIEWS"}) {
        // The resources of this type hold nothing but their own name.
        EXPECT_EQ(Items(257, name, false), Texts({name}));
    }
    // The order is fixed: the name, the colour bitmap, the mask, the grey and the low-colour
    // bitmap, then command lists. Where no mask is named, the number 0 holds its place, so the
    // items behind it do not move up.
    EXPECT_EQ(Items(256, u"IDR_CV_FONT", false),
              Texts({u"IDR_CV_FONT", u"IDB_CV_FONT_COLOR", u"#0", u"IDB_CV_FONT_GRAY", u"IDB_CV_FONT_LOW",
                     u"IDR_CV_FONT", u"IDR_CV_SKIP", u"IDR_CV_INSERT"}));
    EXPECT_EQ(Items(256, u"IDR_CV_MENU", false), Texts({u"IDR_CV_MENU", u"IDB_CV_MENU_COLOR", u"#0",
                                                        u"IDB_CV_MENU_GRAY", u"IDB_CV_MENU_LOW", u"IDR_CV_MENU"}));
    EXPECT_EQ(Items(256, u"IDR_CV_VIEWS", false), Texts({u"IDR_CV_VIEWS", u"IDB_CV_VIEW_COLOR", u"IDB_CV_VIEW_MASK",
                                                         u"IDB_CV_VIEW_GRAY", u"IDB_CV_VIEW_LOW", u"IDR_CV_VIEWS"}));

    EXPECT_EQ(Items(258, u"IDR_CV_FONT", true), Commands(u"IDR_CV_FONT", {40451, 40452}));
    EXPECT_EQ(Items(258, u"IDR_CV_INSERT", true), Commands(u"IDR_CV_INSERT", {40457, 40458, 40459, 40456}));
    // The name stored in the data differs from the name the resource is found by, and the expected
    // text repeats it letter for letter.
    EXPECT_EQ(Items(258, u"IDR_CV_VIEWS", true),
              Commands(u"IDR_VEWS_COMMANDS_ALL", {40030, 40018, 40019, 40036, 40020, 40021, 40022, 40023, 40024, 40026,
                                                  40027, 40025, 40037, 40038}));
    // The zeros between the commands are part of the data and are compared at their places.
    EXPECT_EQ(Items(258, u"IDR_CV_SELECT_AREA", true),
              Commands(u"IDR_CV_SELECT_AREA",
                       {40002, 40010, 40011, 0, 40004, 40005, 40006, 0, 40003, 40007, 0, 40497, 40498, 0, 40033}));
    EXPECT_EQ(Items(258, u"IDR_CV_SELECT_TABLE", true),
              Commands(u"IDR_CV_SELECT_TABLE", {40012, 40013, 40014, 40015, 40016, 40017, 0}));
    EXPECT_EQ(Items(258, u"IDR_CV_SELECT_TEXT", true), Commands(u"IDR_CV_SELECT_TEXT", {40008, 40009, 0}));
    for (const char16_t* name : {u"IDR_CV_SKIP", u"IDR_CV_VIEWS_ZOOM", u"IDR_CV_SELECT_HELP", u"IDR_CV_SELECT_STAMP",
                                 u"IDR_CV_SELECT_UNDO", u"IDR_CV_SELECT_VIEW"}) {
        // Only the stored name is checked for these lists. For an absent resource at() throws,
        // which Google Test reports as a failure.
        EXPECT_EQ(Items(258, name, true).at(0), name);
    }

    // One image per command of a category's lists, each as wide as the strip is high.
    struct Strip {
        std::vector<const char16_t*> lists;
        const char16_t* bitmap;
    } strips[] = {{{u"IDR_CV_FONT", u"IDR_CV_SKIP", u"IDR_CV_INSERT"}, u"IDB_CV_FONT_COLOR"},
                  {{u"IDR_CV_MENU"}, u"IDB_CV_MENU_COLOR"},
                  {{u"IDR_CV_VIEWS"}, u"IDB_CV_VIEW_COLOR"}};
    for (const Strip& strip : strips) {
        size_t commands = 0;
        for (const char16_t* list : strip.lists) {
            // Subtracts the list's name, which Items returns as its first item.
            commands += Items(258, list, true).size() - 1;
        }
        unsigned size = 0;
        const unsigned char* data = Find(Number(2), strip.bitmap, size);
        ASSERT_NE(data, nullptr);
        TPng png = ReadPng(data, size);
        // With square images the width is the number of commands times the height: the views list
        // has 14 commands, and 14 * 12 = 168. A command added to a list without a matching image
        // breaks this.
        EXPECT_EQ(png.width, commands * png.height);
    }

    unsigned size = 0;
    const unsigned char* toolbar = Find(Number(241), Number(100), size);
    ASSERT_NE(toolbar, nullptr);
    // Five words of 2 bytes, matching the five expected values below.
    ASSERT_EQ(size, 10u);
    // In the toolbar layout that MFC uses, these are a version, the image's width and height, the
    // number of buttons and then one command per button.
    const unsigned expected[] = {1, 8, 8, 1, 40032};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(Get16(toolbar + 2 * i), expected[i]) << i;
    }
}

TEST_F(SharedModuleTest, TemplateFilesAreFoundByNumberUnderTheirNamedType) {
    unsigned size = 0;
    // Here the type is a name and the resource a number, a mix that the lookup has to support in
    // either position.
    const unsigned char* document = Find(u"RT_BINARY", Number(148), size);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(size, 10752u);
    const unsigned char compoundFile[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // Compound files, the container of older Word documents, begin with these eight bytes.
    EXPECT_EQ(std::memcmp(document, compoundFile, 8), 0);
    // A view with an explicit size, because the document contains zero bytes at which a search in
    // a C string would stop.
    std::string_view bytes(reinterpret_cast<const char*>(document), size);
    EXPECT_NE(bytes.find("Word.Document.8"), std::string_view::npos);
    // The root entry (first directory entry, sector 1) has the class of Word.Document.8.
    const unsigned char* root = document + 512 + 512 * Get32(document + 48);
    // The kind of a directory entry is the single byte at offset 66, hence the mask; 5 marks the
    // root.
    EXPECT_EQ(Get16(root + 66) & 0xFF, 5u);
    EXPECT_EQ(Get32(root + 80), 0x00020906u);
    // The word document stream starts with its identifier.
    EXPECT_EQ(Get16(document + 512 + 4 * 512), 0xA5ECu);

    // Finds its resource with the type in small letters and the number written as a text, so both
    // spellings have to lead to the same entry as Number(151) under RT_BINARY would.
    const unsigned char* news = Find(u"rt_binary", u"#151", size);
    ASSERT_NE(news, nullptr);
    ASSERT_EQ(size, 160u);
    // Built from pointer and size, so nothing is assumed about a terminating zero.
    std::string text(reinterpret_cast<const char*>(news), size);
    EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<advertisement>\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\t<messages id=\"0\"></messages>\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\t<messages_to_delete id=\"0\"></messages_to_delete>\r\n</advertisement>\r\n"),
              std::string::npos);

    // Lookups that find nothing.
    EXPECT_EQ(Find(u"RT_BINARY", Number(149), size), nullptr);
    // The last successful lookup left 160 in size, so this shows that a failed one resets it.
    EXPECT_EQ(size, 0u);
    // The number is right but the type is not: a numbered type must not match a named one.
    EXPECT_EQ(Find(Number(10), Number(148), size), nullptr);
    // A "#" without digits is no number and must not be read as some resource.
    EXPECT_EQ(Find(u"RT_BINARY", u"#", size), nullptr);
    // A null type is answered with null instead of being read as a text.
    EXPECT_EQ(Find(nullptr, Number(148), size), nullptr);
    // The size is optional: a caller that needs just the address may pass null for it.
    EXPECT_EQ(find(Number(2), u"idb_cv_font_color", nullptr) != nullptr, true); // names ignore case
}
