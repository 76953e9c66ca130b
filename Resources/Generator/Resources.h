// The binary resources of a module (pictures as PNG, icon and cursor groups,
// command-set descriptions, a toolbar, template files), read from the
// catalogue's resource file and written as a resource directory in C++.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ResGen {

// One resource: its type and name, each a number (the other field empty) or
// a string (the number 0), and its bytes.
struct TResource {
    int typeNumber = 0;
    std::string typeName;
    int nameNumber = 0;
    std::string name;
    std::vector<std::uint8_t> data;
};

// Reads the resource file; every line and block is described in the file's
// own heading. Relative file names are taken from the file's folder.
bool ReadResources(const std::string& path, std::vector<TResource>& resources, std::string& error);

// A PNG file of an RGBA picture (4 bytes a pixel, rows top down) at a depth
// of 1, 4 or 8 bits (palette), 24 (RGB) or 32 (RGBA). In palette depths the
// colours are reduced to a fixed palette when the picture has too many;
// transparent pixels are kept only when keepAlpha.
std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgba, int width, int height, int depth,
                                    bool keepAlpha);

// The C++ definitions of Res::resourceTable and Res::resourceCount.
std::string ResourceSource(const std::vector<TResource>& resources);

} // namespace ResGen
