// The page image of an input for the harnesses of the layout library's
// operations on pages: its first byte picks the kind (black-and-white, grey
// or colour), its second the width (1 to 128 pixels), its third is the
// harness's own parameter; the rest are the pixels, row after row (a bit, a
// byte or three bytes each), as many whole rows as there are, at most
// maxPageRows. The pixels are written as a PNM file and read as a page by the
// engine's image reader, as a scan is.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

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
    const char* magic = kind == 0 ? "P4" : kind == 1 ? "P5" : "P6";
    std::string file = std::string(magic) + "\n" + std::to_string(width) + " " + std::to_string(rows) + "\n";
    file += kind == 0 ? "" : "255\n";
    file.append(reinterpret_cast<const char*>(data + pageHeaderBytes), rows * rowBytes);
    const std::string path =
            WriteFuzzInput("page.pnm", reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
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
