#include "GlyphlessFont.h"

#include <cstdint>
#include <map>

namespace Engine::Export {

namespace {

constexpr int glyphCount = 2; // .notdef and the one glyph of every character

void Put16(std::string& out, int value) {
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

void Put32(std::string& out, uint32_t value) {
    Put16(out, static_cast<int>(value >> 16));
    Put16(out, static_cast<int>(value & 0xFFFF));
}

uint32_t Checksum(const std::string& data) {
    uint32_t sum = 0;
    for (size_t i = 0; i < data.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; k++) {
            word = (word << 8) | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0);
        }
        sum += word;
    }
    return sum;
}

std::string Head() {
    std::string table;
    Put32(table, 0x00010000); // version
    Put32(table, 0x00010000); // font revision
    Put32(table, 0);          // checksum adjustment, set once the file is complete
    Put32(table, 0x5F0F3CF5); // magic number
    Put16(table, 0x000B);     // baseline at 0, integer scaling
    Put16(table, CGlyphlessFont::UnitsPerEm);
    for (int i = 0; i < 4; i++) {
        Put32(table, 0); // created and modified dates
    }
    Put16(table, 0);                          // xMin
    Put16(table, CGlyphlessFont::Descent);    // yMin
    Put16(table, CGlyphlessFont::GlyphWidth); // xMax
    Put16(table, CGlyphlessFont::Ascent);     // yMax
    Put16(table, 0);                          // mac style
    Put16(table, 8);                          // smallest readable size in pixels
    Put16(table, 2);                          // font direction hint
    Put16(table, 0);                          // short offsets in loca
    Put16(table, 0);                          // glyph data format
    return table;
}

std::string HorizontalHeader() {
    std::string table;
    Put32(table, 0x00010000);
    Put16(table, CGlyphlessFont::Ascent);
    Put16(table, CGlyphlessFont::Descent);
    Put16(table, 0); // line gap
    Put16(table, CGlyphlessFont::GlyphWidth);
    Put16(table, 0); // min left side bearing
    Put16(table, 0); // min right side bearing
    Put16(table, CGlyphlessFont::GlyphWidth);
    Put16(table, 1); // caret slope rise
    Put16(table, 0); // caret slope run
    Put16(table, 0); // caret offset
    for (int i = 0; i < 4; i++) {
        Put16(table, 0);
    }
    Put16(table, 0); // metric data format
    Put16(table, glyphCount);
    return table;
}

std::string MaximumProfile() {
    std::string table;
    Put32(table, 0x00010000);
    Put16(table, glyphCount);
    Put16(table, 0); // max points
    Put16(table, 0); // max contours
    Put16(table, 0); // max composite points
    Put16(table, 0); // max composite contours
    Put16(table, 1); // max zones
    for (int i = 0; i < 8; i++) {
        Put16(table, 0);
    }
    return table;
}

std::string HorizontalMetrics() {
    std::string table;
    for (int glyph = 0; glyph < glyphCount; glyph++) {
        Put16(table, CGlyphlessFont::GlyphWidth);
        Put16(table, 0);
    }
    return table;
}

// Every glyph is empty: all offsets 0.
std::string Locations() { return std::string(2 * (glyphCount + 1), '\0'); }

// A format 4 map with its one closing segment: the text layer reaches the
// glyphs through the CID map, not by character.
std::string CharacterMap() {
    std::string table;
    Put16(table, 0); // version
    Put16(table, 1); // one subtable
    Put16(table, 3); // Windows
    Put16(table, 1); // Unicode BMP
    Put32(table, 12);
    Put16(table, 4);      // format
    Put16(table, 24);     // length
    Put16(table, 0);      // language
    Put16(table, 2);      // 2 x segment count
    Put16(table, 2);      // search range
    Put16(table, 0);      // entry selector
    Put16(table, 0);      // range shift
    Put16(table, 0xFFFF); // end code
    Put16(table, 0);      // reserved pad
    Put16(table, 0xFFFF); // start code
    Put16(table, 1);      // id delta
    Put16(table, 0);      // id range offset
    return table;
}

std::string PostScriptNames() {
    std::string table;
    Put32(table, 0x00030000); // no glyph names
    Put32(table, 0);          // italic angle
    Put16(table, -100);       // underline position
    Put16(table, 50);         // underline thickness
    Put32(table, 0);          // proportional
    for (int i = 0; i < 4; i++) {
        Put32(table, 0);
    }
    return table;
}

} // namespace

std::string CGlyphlessFont::TrueType() {
    // Tables sorted by tag, as the directory wants them.
    const std::map<std::string, std::string> tables = {
            {"cmap", CharacterMap()},     {"glyf", std::string()},       {"head", Head()},
            {"hhea", HorizontalHeader()}, {"hmtx", HorizontalMetrics()}, {"loca", Locations()},
            {"maxp", MaximumProfile()},   {"post", PostScriptNames()},
    };
    const int count = static_cast<int>(tables.size());
    int power = 1;
    int selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        selector++;
    }
    std::string font;
    Put32(font, 0x00010000);
    Put16(font, count);
    Put16(font, power * 16);
    Put16(font, selector);
    Put16(font, count * 16 - power * 16);
    uint32_t offset = 12 + 16 * count;
    std::string data;
    size_t headOffset = 0;
    for (const auto& [tag, table] : tables) {
        font += tag;
        Put32(font, Checksum(table));
        Put32(font, offset + static_cast<uint32_t>(data.size()));
        Put32(font, static_cast<uint32_t>(table.size()));
        if (tag == "head") {
            headOffset = offset + data.size();
        }
        data += table;
        data.append((4 - data.size() % 4) % 4, '\0');
    }
    font += data;
    const uint32_t adjustment = 0xB1B0AFBA - Checksum(font);
    std::string adjusted;
    Put32(adjusted, adjustment);
    font.replace(headOffset + 8, 4, adjusted);
    return font;
}

std::string CGlyphlessFont::CidToGidMap() {
    std::string map;
    map.reserve(2 * 65536);
    for (int code = 0; code < 65536; code++) {
        Put16(map, 1);
    }
    return map;
}

} // namespace Engine::Export
