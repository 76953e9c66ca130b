// The page's preprocessing data read back from the bytes stored on a page layout:
// the texture descriptions with their raw count, the two regions with their
// rectangle counts, the closing radius and the resolution.
//
// Faults: a crash or sanitizer report; an internal error or the memory exception (a
// stored count must be bounded by the bytes left before anything is allocated, so a
// few bytes never make a large allocation); accepted data that breaks what the
// reader promises (a closing radius below -1, the value of an unset one; more texture
// zones than bytes); an
// accepted stream whose used part, cut short, is not refused with the archive
// error (the bytes after the used part are never looked at). The harness includes
// the layout library's internal header of the data, as tools beside the library do.
#include "EngineHost/EngineHost.h"
#include "FuzzCheck.h"
#include "OxObj/Archive.h"
#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "TestSupport/MemoryFile.h"

#include <vector>

using namespace OxObj;

namespace {

// Reads the bytes into fresh data; false when the archive error refused them.
// used receives how many bytes the accepted data took.
bool Load(const std::uint8_t* data, std::size_t size, std::size_t& used) {
    CMemoryFile file(std::vector<std::uint8_t>(data, data + size));
    CArchive archive(&file, CArchive::Load);
    CPtr<CImagePreprocessingData> target(new CImagePreprocessingData());
    try {
        target->Serialize(archive);
        // What was read is as large as the stream allows: one tag byte a texture zone.
        FUZZ_CHECK(target->GetTextureRegionCount() <= static_cast<int>(size), "more texture zones than bytes");
        FUZZ_CHECK(target->GetClosingRadius() >= -1, "a negative closing radius was accepted");
        used = static_cast<std::size_t>(archive.GetPosition());
        archive.Close();
    } catch (CInternalError* error) {
        error->Delete();
        FUZZ_CHECK(false, "the stream raised an internal error");
    } catch (CMemoryException* exception) {
        exception->Delete();
        FUZZ_CHECK(false, "the stream exhausted memory");
    } catch (CException* exception) {
        exception->Delete();
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The host's regions and texture descriptions are created by name.
    EngineHost::RegisterEngineHostObjects();
    std::size_t used = 0;
    if (Load(data, size, used)) {
        FUZZ_CHECK(used <= size, "more bytes used than the stream holds");
        // Every stream cut inside the used part of an accepted one is a truncated archive.
        std::size_t ignored = 0;
        for (std::size_t cut = 0; cut < used; cut += 1 + used / 16) {
            FUZZ_CHECK(!Load(data, cut, ignored), "a truncated archive was accepted");
        }
    }
    return 0;
}
