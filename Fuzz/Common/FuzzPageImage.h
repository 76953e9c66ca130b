// The page image of an input for the harnesses of the layout library's
// operations on pages: its first byte picks the kind (black-and-white, grey
// or colour), its second the width (1 to 128 pixels), its third is the
// harness's own parameter; the rest are the pixels, row after row (a bit, a
// byte or three bytes each: red, green, blue), as many whole rows as there
// are, at most maxPageRows. The pixels are written as an image file and read
// as a page by the engine's image reader, as a scan is: a black-and-white
// page as a PNM file, a grey or colour one as a BMP file (grey through a
// palette of the 256 greys), which the image library reads a row at a time
// where it reads a PNM file's greys and colours a byte at a time (a fifth of
// a grey page's time in the barcode harness). The page is the same.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "EngineHost/EngineHost.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "Host/Layout.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"

// A page's faults show on a small image, and a small one is analysed in
// moments: the fuzzer tries more inputs in its time.
const int maxPageColumns = 128;
const int maxPageRows = 128;
const std::size_t pageHeaderBytes = 3;

// Attaches the harness program (its module is declared by the harness) and
// loads the layout library beside it; at the first input.
inline void StartLayoutLibrary() {
    static const bool started = [] {
        if (!OxObj::AttachExecutable()) {
            std::abort();
        }
        const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        OxObj::LoadModule(OxObj::CUnicodeString::FromUtf8((folder / "LA.so").string()));
        return true;
    }();
    (void)started;
}

namespace FuzzPageDetail {

inline void AppendLittleEndian(std::string& file, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) {
        file += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// A BMP file of grey (kind 1) or colour (kind 2) rows as the input gives them,
// without resolution (the reader gives it its default, as to a PNM file).
inline std::string BmpFile(int kind, int width, std::size_t rows, const std::uint8_t* pixels) {
    const std::size_t rowBytes = kind == 1 ? width : 3 * width;
    const std::size_t stride = (rowBytes + 3) / 4 * 4;
    const std::uint32_t paletteBytes = kind == 1 ? 256 * 4 : 0;
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    std::string file = "BM";
    AppendLittleEndian(file, offset + static_cast<std::uint32_t>(stride * rows), 4);
    AppendLittleEndian(file, 0, 4);
    AppendLittleEndian(file, offset, 4);
    AppendLittleEndian(file, 40, 4); // the information header
    AppendLittleEndian(file, width, 4);
    AppendLittleEndian(file, static_cast<std::uint32_t>(rows), 4);
    AppendLittleEndian(file, 1, 2);                  // planes
    AppendLittleEndian(file, kind == 1 ? 8 : 24, 2); // bits a pixel
    AppendLittleEndian(file, 0, 4);                  // not compressed
    AppendLittleEndian(file, static_cast<std::uint32_t>(stride * rows), 4);
    AppendLittleEndian(file, 0, 4); // no resolution
    AppendLittleEndian(file, 0, 4);
    AppendLittleEndian(file, kind == 1 ? 256 : 0, 4); // colours of the palette
    AppendLittleEndian(file, 0, 4);
    static const std::string greys = [] {
        std::string palette;
        for (std::uint32_t grey = 0; grey < 256; grey++) {
            AppendLittleEndian(palette, grey * 0x010101u, 4);
        }
        return palette;
    }();
    file += kind == 1 ? greys : std::string();
    // The rows bottom up, each padded to whole words; a colour pixel blue
    // first (written in place: the page is the larger part of the file).
    const std::size_t headerBytes = file.size();
    file.resize(headerBytes + stride * rows, '\0');
    for (std::size_t y = 0; y < rows; y++) {
        const std::uint8_t* from = pixels + (rows - 1 - y) * rowBytes;
        char* to = file.data() + headerBytes + y * stride;
        std::memcpy(to, from, rowBytes);
        for (std::size_t x = 0; kind == 2 && x < rowBytes; x += 3) {
            std::swap(to[x], to[x + 2]);
        }
    }
    return file;
}

} // namespace FuzzPageDetail

// The page of the input; null when the input holds no whole row.
inline OxObj::CPtr<IAnalysisPage> PageOfInput(const std::uint8_t* data, std::size_t size) {
    if (size <= pageHeaderBytes) {
        return nullptr;
    }
    const int kind = data[0] % 3;
    const int width = data[1] % maxPageColumns + 1;
    const std::size_t rowBytes = kind == 0 ? (width + 7) / 8 : kind == 1 ? width : 3 * width;
    const std::size_t rows = std::min<std::size_t>((size - pageHeaderBytes) / rowBytes, maxPageRows);
    if (rows == 0) {
        return nullptr;
    }
    const std::uint8_t* pixels = data + pageHeaderBytes;
    std::string file;
    if (kind == 0) {
        file = "P4\n" + std::to_string(width) + " " + std::to_string(rows) + "\n";
        file.append(reinterpret_cast<const char*>(pixels), rows * rowBytes);
    } else {
        file = FuzzPageDetail::BmpFile(kind, width, rows, pixels);
    }
    const std::string path = WriteFuzzInput(kind == 0 ? "page.pnm" : "page.bmp",
                                            reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    return EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
}

// Runs the harness's operation on the page of the input (nothing when the
// input makes no page): an internal error or exhausted memory is a fault, any
// other error of the program its answer to a bad page.
template <class TOperation>
void RunOnPageOfInput(const std::uint8_t* data, std::size_t size, TOperation operation) {
    try {
        OxObj::CPtr<IAnalysisPage> page = PageOfInput(data, size);
        if (!page.IsNull()) {
            operation(page.Get());
        }
    } catch (OxObj::CInternalError* error) {
        error->Delete();
        FUZZ_CHECK(false, "a page image raised an internal error");
    } catch (OxObj::CMemoryException* exception) {
        exception->Delete();
        FUZZ_CHECK(false, "a page image exhausted memory");
    } catch (OxObj::CException* exception) {
        exception->Delete();
    }
}
