// The font program of the searchable PDF's text layer: a TrueType font of
// two glyphs, both empty (no outline) and 500 units wide on an em of 1000,
// so that a PDF holds the layer's font embedded as archive files and careful
// readers want it, at a few hundred bytes. Every character code of the layer
// maps to glyph 1 (the map is CidToGidMap).
#pragma once

#include <string>

namespace Engine::Export {

class CGlyphlessFont {
public:
    static constexpr int UnitsPerEm = 1000;
    static constexpr int GlyphWidth = 500;
    static constexpr int Ascent = 800;
    static constexpr int Descent = -200;

    // The TrueType font file's bytes.
    static std::string TrueType();
    // The CIDToGIDMap stream's bytes: glyph 1 for each of the 65536 codes.
    static std::string CidToGidMap();
};

} // namespace Engine::Export
