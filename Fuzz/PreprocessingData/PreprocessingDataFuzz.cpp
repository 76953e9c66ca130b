// The page's preprocessing data read back from the bytes stored on a page layout:
// the texture descriptions with their raw count, the two regions with their
// rectangle counts, the closing radius and the resolution.
//
// Faults: a crash or sanitizer report; an internal error or the memory exception (a
// stored count must be bounded by the bytes left before anything is allocated, so a
// few bytes never make a large allocation); a damaged stream that is not refused
// with the archive error.
#include "EngineHost/EngineHost.h"
#include "FuzzCheck.h"
#include "OxObj/Archive.h"
#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "Src/Images/ImagePreprocessingData.h"
#include "TestSupport/MemoryFile.h"

#include <vector>

using namespace OxObj;

namespace {

// Reads the bytes into fresh data; false when the archive error refused them.
bool Load(const std::uint8_t* data, std::size_t size) {
    CMemoryFile file(std::vector<std::uint8_t>(data, data + size));
    CArchive archive(&file, CArchive::Load);
    CPtr<CImagePreprocessingData> target(new CImagePreprocessingData());
    try {
        target->Serialize(archive);
        // What was read is as large as the stream allows: one tag byte a texture zone.
        FUZZ_CHECK(target->GetTextureRegionCount() <= static_cast<int>(size), "more texture zones than bytes");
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
    if (Load(data, size)) {
        // Every shorter stream of an accepted one is a truncated archive.
        for (std::size_t cut = 0; cut < size; cut += 1 + size / 16) {
            FUZZ_CHECK(!Load(data, cut), "a truncated archive was accepted");
        }
    }
    return 0;
}
