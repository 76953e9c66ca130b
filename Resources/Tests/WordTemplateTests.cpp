// The empty word-processor document of the language-neutral module, read as
// a word processor reads it: the compound file's sectors, chains and
// directory tree, then the Word 97-2003 document inside it (file information
// block, piece table, text, style sheet, fonts, sections and property pages).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Win/ModuleFiles.h"

namespace {

using TFindResource = const void* (*)(const char16_t*, const char16_t*, unsigned*);
using TBytes = std::vector<std::uint8_t>;

// Builds the number byte by byte, so the address needs no alignment and the host's byte order does
// not matter: EC A5 gives 0xA5EC.
unsigned Get16(const std::uint8_t* at) { return at[0] | (at[1] << 8); }

std::uint32_t Get32(const std::uint8_t* at) { return Get16(at) | (static_cast<std::uint32_t>(Get16(at + 2)) << 16); }

constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t FatSector = 0xFFFFFFFD;
// Marks a missing sibling or child link in the directory, and also a free entry in the header's
// list of FAT sectors.
constexpr std::uint32_t NoStream = 0xFFFFFFFF;

// The streams of a compound file by name, or the first fault found.
struct TCompoundFile {
    // Empty means the read succeeded; otherwise the streams map is empty.
    std::string error;
    std::map<std::u16string, TBytes> streams;
    TBytes rootClass;
};

// Borrows the bytes, which must outlive it, and serves one Read: the sets of used sectors and the
// tables are filled along the way and not reset.
class CCompoundReader {
public:
    CCompoundReader(const std::uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    TCompoundFile Read() {
        ReadAll();
        // Walk stores streams as it goes, so a fault found later would otherwise leave some of
        // them looking valid.
        if (!m_file.error.empty()) {
            m_file.streams.clear();
        }
        return m_file;
    }

private:
    bool Fail(const std::string& error) {
        // Keeps the first fault, since later ones may only follow from it. The constant false lets
        // callers write "return Fail(...)".
        if (m_file.error.empty()) {
            m_file.error = error;
        }
        return false;
    }

    // Sector 0 starts right after the 512-byte header, so sector 3 lies at 2048. The cast makes
    // the product size_t wide.
    const std::uint8_t* Sector(std::uint32_t id) const { return m_data + 512 + 512 * static_cast<size_t>(id); }

    // The sectors of a chain in the FAT (or the mini FAT); each is used once.
    bool Chain(std::uint32_t start, const std::vector<std::uint32_t>& table, std::uint32_t limit, bool mini,
               std::vector<std::uint32_t>& chain) {
        // Sectors and mini sectors are both numbered from 0, so the same number in each is no
        // clash and needs its own set.
        std::set<std::uint32_t>& used = mini ? m_usedMini : m_used;
        // The next link is read only after the body has checked the id against the table. A start
        // of EndOfChain gives an empty chain and succeeds.
        for (std::uint32_t id = start; id != EndOfChain; id = table[id]) {
            if (id >= limit || id >= table.size()) {
                return Fail("a chain leaves the file at sector " + std::to_string(id));
            }
            // This also ends a chain that loops, because it comes back to a sector it has already
            // taken.
            if (!used.insert(id).second) {
                return Fail("sector " + std::to_string(id) + " is used twice");
            }
            chain.push_back(id);
        }
        return true;
    }

    TBytes Join(const std::vector<std::uint32_t>& chain, const std::uint8_t* base, size_t sectorSize, size_t size) {
        TBytes bytes;
        for (std::uint32_t id : chain) {
            bytes.insert(bytes.end(), base + id * sectorSize, base + (id + 1) * sectorSize);
        }
        // Cuts off the unused tail of the last sector: 700 bytes in two 512-byte sectors are
        // joined as 1024, then trimmed. A larger size would be padded with zeros, so callers
        // compare the chain's length with the size first.
        bytes.resize(size);
        return bytes;
    }

    std::u16string NameOf(const std::uint8_t* entry) {
        const unsigned length = Get16(entry + 64);
        std::u16string name;
        // The length is in bytes and includes the closing zero, so "Root Entry" has 22. Its range
        // is tested before it is used to find that zero.
        if (length < 2 || length > 64 || length % 2 != 0 || Get16(entry + length - 2) != 0) {
            // The caller gets an empty name and no other sign; the recorded error is what makes
            // Read drop the streams.
            Fail("a directory entry has a bad name");
            return name;
        }
        for (unsigned i = 0; i + 2 < length; i += 2) {
            name.push_back(static_cast<char16_t>(Get16(entry + i)));
        }
        return name;
    }

    // Siblings are ordered by name length, then by upper-cased name.
    static bool Before(const std::u16string& a, const std::u16string& b) {
        // Length decides before any letter is compared, so "Z" comes before "AA".
        if (a.size() != b.size()) {
            return a.size() < b.size();
        }
        for (size_t i = 0; i < a.size(); i++) {
            char16_t x = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 32 : a[i];
            char16_t y = b[i] >= u'a' && b[i] <= u'z' ? b[i] - 32 : b[i];
            if (x != y) {
                return x < y;
            }
        }
        // Equal names are not before each other, so Walk reports a duplicate as out of order.
        return false;
    }

    // Walks a sibling tree in order and reads its streams.
    bool Walk(std::uint32_t id, std::set<std::uint32_t>& seen, std::u16string& last) {
        if (id == NoStream) {
            return true;
        }
        // A directory entry takes 128 bytes. The seen set starts with the root's 0, so a link back
        // to the root or to an entry already visited fails here instead of recursing forever.
        if (id >= m_directory.size() / 128 || !seen.insert(id).second) {
            return Fail("the directory tree is broken");
        }
        const std::uint8_t* entry = m_directory.data() + 128 * id;
        // Left sibling, the entry itself, then the right sibling at 72: names arrive in rising
        // order, and one string carried through the recursion is enough to check the whole tree.
        if (!Walk(Get32(entry + 68), seen, last)) {
            return false;
        }
        const std::u16string name = NameOf(entry);
        if (!last.empty() && !Before(last, name)) {
            return Fail("directory entries are out of order");
        }
        last = name;
        if (entry[66] != 2) {
            return Fail("only streams are expected below the root");
        }
        const std::uint32_t start = Get32(entry + 116);
        const std::uint32_t size = Get32(entry + 120);
        std::vector<std::uint32_t> chain;
        // Streams below the header's cutoff lie in 64-byte pieces of the mini stream, chained by
        // the mini FAT; the others use whole sectors and the FAT.
        if (size < m_cutoff) {
            if (!Chain(start, m_miniFat, static_cast<std::uint32_t>(m_miniStream.size() / 64), true, chain)) {
                return false;
            }
            // A stream of 100 bytes needs two mini sectors; with one, Join would fill the rest
            // with zeros and hide the fault.
            if (chain.size() * 64 < size) {
                return Fail("a small stream's chain is too short");
            }
            m_file.streams[name] = Join(chain, m_miniStream.data(), 64, size);
        } else {
            if (!Chain(start, m_fat, m_sectors, false, chain)) {
                return false;
            }
            if (chain.size() * 512 < size) {
                return Fail("a stream's chain is too short");
            }
            m_file.streams[name] = Join(chain, m_data + 512, 512, size);
        }
        return Walk(Get32(entry + 72), seen, last);
    }

    bool ReadAll() {
        static const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        // The size test comes first, so that the signature and the header fields below can be
        // read.
        if (m_size < 1024 || std::memcmp(m_data, signature, 8) != 0 || (m_size - 512) % 512 != 0) {
            return Fail("not a compound file of 512-byte sectors");
        }
        if (Get16(m_data + 26) != 3 || Get16(m_data + 28) != 0xFFFE || Get16(m_data + 30) != 9 ||
            Get16(m_data + 32) != 6) {
            return Fail("header: version 3, little-endian, 512 and 64-byte sectors expected");
        }
        // Without DIFAT sectors the header alone lists the FAT's sectors, in the 109 entries that
        // fill it from 76 to 512.
        if (Get32(m_data + 40) != 0 || Get32(m_data + 72) != 0) {
            return Fail("header: no directory sector count and no DIFAT sectors expected");
        }
        m_sectors = static_cast<std::uint32_t>((m_size - 512) / 512);
        m_cutoff = Get32(m_data + 56);
        const std::uint32_t fatSectors = Get32(m_data + 44);
        if (fatSectors == 0 || fatSectors > 109) {
            return Fail("header: bad FAT sector count");
        }
        for (std::uint32_t i = 0; i < fatSectors; i++) {
            const std::uint32_t id = Get32(m_data + 76 + 4 * i);
            // FAT sectors are on no chain, so they are entered as used here; the count at the end
            // relies on it.
            if (id >= m_sectors || !m_used.insert(id).second) {
                return Fail("header: bad FAT sector");
            }
            for (int k = 0; k < 128; k++) {
                m_fat.push_back(Get32(Sector(id) + 4 * k));
            }
        }
        // A second pass, because the entry for one FAT sector may lie in another that is read
        // later.
        for (std::uint32_t i = 0; i < fatSectors; i++) {
            if (m_fat[Get32(m_data + 76 + 4 * i)] != FatSector) {
                return Fail("the FAT does not mark its own sectors");
            }
        }
        for (std::uint32_t i = fatSectors; i < 109; i++) {
            if (Get32(m_data + 76 + 4 * i) != NoStream) {
                return Fail("header: unused DIFAT entries must be free");
            }
        }

        std::vector<std::uint32_t> chain;
        if (!Chain(Get32(m_data + 48), m_fat, m_sectors, false, chain)) {
            return false;
        }
        m_directory = Join(chain, m_data + 512, 512, chain.size() * 512);
        const std::uint8_t* root = m_directory.data();
        // The empty test must stay first, as an empty directory chain leaves no root entry to
        // read.
        if (m_directory.empty() || root[66] != 5 || NameOf(root) != u"Root Entry") {
            return Fail("the first directory entry is not the root");
        }
        m_file.rootClass.assign(root + 80, root + 96);

        chain.clear();
        if (!Chain(Get32(m_data + 60), m_fat, m_sectors, false, chain)) {
            return false;
        }
        if (chain.size() != Get32(m_data + 64)) {
            return Fail("header: the mini FAT's sector count is wrong");
        }
        for (std::uint32_t id : chain) {
            for (int k = 0; k < 128; k++) {
                m_miniFat.push_back(Get32(Sector(id) + 4 * k));
            }
        }
        chain.clear();
        // The root entry's start and size describe the mini stream. It and the mini FAT must be
        // loaded before Walk, which reads small streams from them.
        if (!Chain(Get32(root + 116), m_fat, m_sectors, false, chain)) {
            return false;
        }
        if (chain.size() * 512 < Get32(root + 120)) {
            return Fail("the mini stream's chain is too short");
        }
        m_miniStream = Join(chain, m_data + 512, 512, Get32(root + 120));

        std::set<std::uint32_t> seen = {0};
        std::u16string last;
        if (!Walk(Get32(root + 76), seen, last)) {
            return false;
        }
        // Every sector of the file is part of exactly one structure.
        if (m_used.size() != m_sectors) {
            return Fail("sectors belong to nothing");
        }
        return true;
    }

    const std::uint8_t* m_data;
    size_t m_size;
    std::uint32_t m_sectors = 0;
    // Stream size in bytes from which a stream uses whole sectors.
    std::uint32_t m_cutoff = 0;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    TBytes m_directory;
    TBytes m_miniStream;
    std::set<std::uint32_t> m_used;
    std::set<std::uint32_t> m_usedMini;
    TCompoundFile m_file;
};

// A structure named by the file information block: where it lies in the table stream.
struct TPair {
    std::uint32_t offset;
    std::uint32_t size;
};

// Loads the module once for the suite; the tests share the copied bytes and only read them.
class WordTemplateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        module = Win::LoadLibraryPath(Win::GetProgramFolder() + "/Res.Shared.Calvex.so");
        ASSERT_NE(module, nullptr) << Win::LastLoadErrorText();
        auto find = reinterpret_cast<TFindResource>(Win::GetProcAddress(module, "OxFindResource"));
        ASSERT_NE(find, nullptr);
        unsigned size = 0;
        auto data = static_cast<const std::uint8_t*>(find(u"RT_BINARY", u"#148", &size));
        ASSERT_NE(data, nullptr);
        bytes.assign(data, data + size);
    }
    static void TearDownTestSuite() { Win::FreeLibrary(module); }

    static HMODULE module;
    static TBytes bytes;
};

HMODULE WordTemplateTest::module = nullptr;
TBytes WordTemplateTest::bytes;

} // namespace

TEST_F(WordTemplateTest, IsAWellFormedCompoundFileOfTheWordClass) {
    // The header and 20 sectors of 512 bytes.
    EXPECT_EQ(bytes.size(), 10752u);
    const TCompoundFile file = CCompoundReader(bytes.data(), bytes.size()).Read();
    ASSERT_EQ(file.error, "");
    const TBytes wordClass = {0x06, 0x09, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                              0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    EXPECT_EQ(file.rootClass, wordClass);
    ASSERT_EQ(file.streams.size(), 3u);
    const TBytes& compObj = file.streams.at(u"\x01"
                                            u"CompObj");
    // The class's program id, the last of three length-prefixed names after the header.
    size_t at = 28;
    std::string names[3];
    for (std::string& name : names) {
        // Each length is checked to lie in the stream before it is read, and each name before it
        // is copied.
        ASSERT_LE(at + 4, compObj.size());
        const std::uint32_t length = Get32(compObj.data() + at);
        ASSERT_LE(at + 4 + length, compObj.size());
        // The stored length counts the closing zero, so "MSWordDoc" has 10; a length of 0 gives an
        // empty name.
        name.assign(reinterpret_cast<const char*>(compObj.data() + at + 4), length ? length - 1 : 0);
        at += 4 + length;
    }
    EXPECT_EQ(names[1], "MSWordDoc");
    EXPECT_EQ(names[2], "Word.Document.8");
}

TEST_F(WordTemplateTest, HoldsAnEmptyWordDocument) {
    const TCompoundFile file = CCompoundReader(bytes.data(), bytes.size()).Read();
    ASSERT_EQ(file.error, "");
    const TBytes& main = file.streams.at(u"WordDocument");
    // The last field read below is the word at 154 + 8 * 93 = 898, which ends at 900.
    ASSERT_GE(main.size(), 900u);
    const std::uint8_t* fib = main.data();
    EXPECT_EQ(Get16(fib), 0xA5ECu);
    EXPECT_EQ(Get16(fib + 2), 0x00C1u);
    const unsigned flags = Get16(fib + 10);
    EXPECT_EQ(flags & 0x0100, 0u); // not encrypted
    EXPECT_NE(flags & 0x1000, 0u); // extended characters, as the format requires
    EXPECT_EQ(flags & 0x0004, 0u); // not saved quickly
    // One flag bit tells which of the two table streams belongs to the document.
    const TBytes& table = file.streams.at((flags & 0x0200) ? u"1Table" : u"0Table");
    // The counts of the three arrays of the block, as version 0x00C1 has them.
    ASSERT_EQ(Get16(fib + 32), 14u);
    ASSERT_EQ(Get16(fib + 62), 22u);
    ASSERT_EQ(Get16(fib + 152), 0x5Du);
    EXPECT_EQ(Get16(fib + 154 + 8 * 0x5D), 0u);
    // The end of the bytes in use; the text and the property pages must lie before it.
    const std::uint32_t used = Get32(fib + 64);
    EXPECT_LE(used, main.size());
    const std::uint32_t textLength = Get32(fib + 64 + 12);
    for (int story = 4; story <= 10; story++) {
        EXPECT_EQ(Get32(fib + 64 + 4 * story), 0u) << story; // no notes, headers or text boxes
    }
    // Pair 33, for example, is read at 154 + 264 = 418. The check is an EXPECT because ASSERT
    // cannot be used where a value is returned.
    auto pair = [&](int index) {
        TPair p{Get32(fib + 154 + 8 * index), Get32(fib + 154 + 8 * index + 4)};
        EXPECT_LE(static_cast<size_t>(p.offset) + p.size, table.size()) << index;
        return p;
    };
    // Called only for the bounds check on every pair, including those not used later.
    for (int index = 0; index < 0x5D; index++) {
        pair(index);
    }

    // The piece table gives the text: one paragraph mark.
    const TPair clx = pair(33);
    ASSERT_GE(clx.size, 5u);
    const std::uint8_t* pieces = table.data() + clx.offset;
    ASSERT_EQ(pieces[0], 0x02);
    const std::uint32_t piecesSize = Get32(pieces + 1);
    // The table must fill the whole structure after its type byte and size, so nothing else comes
    // before or after it.
    ASSERT_EQ(piecesSize + 5, clx.size);
    // n pieces have n + 1 positions of 4 bytes and n descriptors of 8, together 12n + 4: a size of
    // 16 means one piece.
    ASSERT_EQ((piecesSize - 4) % 12, 0u);
    const std::uint32_t count = (piecesSize - 4) / 12;
    ASSERT_GE(count, 1u);
    std::u16string text;
    EXPECT_EQ(Get32(pieces + 5), 0u);
    for (std::uint32_t i = 0; i < count; i++) {
        const std::uint32_t from = Get32(pieces + 5 + 4 * i);
        const std::uint32_t to = Get32(pieces + 5 + 4 * (i + 1));
        ASSERT_LT(from, to);
        const std::uint32_t fc = Get32(pieces + 5 + 4 * (count + 1) + 8 * i + 2);
        const bool compressed = (fc & 0x40000000) != 0;
        // One-byte text stores its offset doubled beside the flag: 0x40001000 means byte 2048.
        // Two-byte text stores it as it is.
        const std::uint32_t offset = compressed ? (fc & 0x3FFFFFFF) / 2 : fc & 0x3FFFFFFF;
        for (std::uint32_t cp = 0; cp < to - from; cp++) {
            const size_t at = offset + (compressed ? cp : 2 * cp);
            ASSERT_LT(at + (compressed ? 0 : 1), used);
            text.push_back(compressed ? main[at] : static_cast<char16_t>(Get16(main.data() + at)));
        }
    }
    EXPECT_EQ(text, u"\r");
    EXPECT_EQ(textLength, text.size());

    // Style sheet: the fixed slots, the first the paragraph style "Normal".
    const TPair styles = pair(1);
    // The size word, the smallest header of 18 bytes and the first slot's size word make 22.
    ASSERT_GE(styles.size, 22u);
    const std::uint8_t* sheet = table.data() + styles.offset;
    const unsigned headerSize = Get16(sheet);
    ASSERT_GE(headerSize, 18u);
    const unsigned slots = Get16(sheet + 2);
    const unsigned baseSize = Get16(sheet + 4);
    EXPECT_GE(slots, 15u);
    ASSERT_GE(baseSize, 10u);
    size_t at = 2 + headerSize;
    const unsigned firstSize = Get16(sheet + at);
    ASSERT_GT(firstSize, baseSize + 2);
    ASSERT_LE(at + 2 + firstSize, styles.size);
    const std::uint8_t* normal = sheet + at + 2;
    EXPECT_EQ(Get16(normal) & 0x0FFF, 0u);     // built-in style 0
    EXPECT_EQ(Get16(normal + 2) & 0x000F, 1u); // a paragraph style
    // The name follows the fixed part of the style: a count of characters, then two bytes for
    // each.
    const unsigned nameLength = Get16(normal + baseSize);
    std::u16string name;
    for (unsigned i = 0; i < nameLength; i++) {
        name.push_back(static_cast<char16_t>(Get16(normal + baseSize + 2 + 2 * i)));
    }
    EXPECT_EQ(name, u"Normal");
    at += 2 + firstSize;
    // Each slot starts with its own size, and an empty one is just a zero size, so it still moves
    // on by 2 bytes.
    for (unsigned slot = 1; slot < slots; slot++) {
        ASSERT_LE(at + 2, styles.size);
        at += 2 + Get16(sheet + at);
    }
    EXPECT_LE(at, styles.size);

    // Fonts: at least one, with its name.
    const TPair fonts = pair(15);
    ASSERT_GE(fonts.size, 5u);
    const std::uint8_t* font = table.data() + fonts.offset;
    EXPECT_GE(Get16(font), 1u);
    // The first font follows 4 bytes of table header; its size byte does not count itself, and the
    // name starts 39 bytes after it.
    const unsigned fontSize = font[4];
    ASSERT_LE(5u + fontSize, fonts.size);
    std::u16string face;
    for (const std::uint8_t* c = font + 5 + 39; c + 1 < font + 5 + fontSize && Get16(c) != 0; c += 2) {
        face.push_back(static_cast<char16_t>(Get16(c)));
    }
    EXPECT_EQ(face, u"Times New Roman");

    // One section over the whole text; the document properties of the version.
    const TPair sections = pair(6);
    // Two 4-byte positions and one 12-byte descriptor, so exactly one section.
    ASSERT_EQ(sections.size, 20u);
    EXPECT_EQ(Get32(table.data() + sections.offset), 0u);
    EXPECT_EQ(Get32(table.data() + sections.offset + 4), textLength);
    EXPECT_GE(pair(31).size, 500u);

    // The character and paragraph property pages cover the text's bytes.
    const std::uint32_t textAt = (Get32(pieces + 5 + 4 * (count + 1) + 2) & 0x3FFFFFFF) / 2;
    for (int index : {12, 13}) {
        SCOPED_TRACE(index);
        const TPair bins = pair(index);
        // Two positions and one page number: a single property page covers the text.
        ASSERT_EQ(bins.size, 12u);
        const std::uint8_t* bin = table.data() + bins.offset;
        EXPECT_EQ(Get32(bin), textAt);
        EXPECT_EQ(Get32(bin + 4), textAt + textLength);
        const std::uint32_t page = Get32(bin + 8) & 0x3FFFFF;
        ASSERT_LE((page + 1) * 512, used);
        const std::uint8_t* fkp = main.data() + page * 512;
        // The page's last byte counts its runs; the runs + 1 positions stand at its start, so the
        // last is at 4 * runs.
        const unsigned runs = fkp[511];
        ASSERT_GE(runs, 1u);
        EXPECT_EQ(Get32(fkp), textAt);
        EXPECT_EQ(Get32(fkp + 4 * runs), textAt + textLength);
        if (index == 13) {
            // The paragraph's properties name style 0.
            const unsigned offset = fkp[4 * (runs + 1)] * 2u;
            ASSERT_GT(offset, 0u);
            // Keeps the reads below clear of the run count in byte 511.
            ASSERT_LT(offset + 3, 511u);
            // A first byte n other than 0 means 2n - 1 bytes follow, so 2 gives 3; after a 0 the
            // next byte n means 2n. The style number comes first in them.
            const unsigned length = fkp[offset] != 0 ? 2u * fkp[offset] - 1 : 2u * fkp[offset + 1];
            const unsigned istdAt = fkp[offset] != 0 ? offset + 1 : offset + 2;
            ASSERT_GE(length, 2u);
            EXPECT_EQ(Get16(fkp + istdAt), 0u);
        }
    }
}
