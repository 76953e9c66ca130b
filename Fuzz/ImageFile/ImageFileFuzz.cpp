// An image file opened as a page, as a user may pick any file: read by the
// engine's image reader, written back as PNG and read again.
//
// Faults: a crash or sanitizer report; an internal error or the memory
// exception (a file that cannot be read is the reader's named error, not a
// failure); an image larger than a page may be; a written image that reads
// back with another kind, size or other pixels.
#include <leptonica/allheaders.h>

#include <cstring>

#include "EngineHost/EngineHost.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "ImageFile.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"

namespace {

// The most pixels an input's header may claim and still be decoded: every
// decoder's faults show on small images, and a header that claims a page of
// tens of millions of pixels costs its decoding's time at every such input.
// Claims above the reader's own limit are still read (they end at its check).
const long long decodedPixelBudget = 1 << 20;

bool WithinBudget(const std::uint8_t* data, std::size_t size) {
    l_int32 format = 0, width = 0, height = 0, bits = 0, samples = 0, mapped = 0;
    if (pixReadHeaderMem(data, size, &format, &width, &height, &bits, &samples, &mapped) != 0) {
        return true; // the reader's own header check refuses it
    }
    const long long pixels = static_cast<long long>(width) * height;
    return pixels <= decodedPixelBudget || pixels > EngineHost::MaxPagePixels;
}

bool SamePixels(const EngineHost::CImageBuffer& first, const EngineHost::CImageBuffer& second) {
    if (first.ColorKind() != second.ColorKind() || first.Width() != second.Width() ||
        first.Height() != second.Height()) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(first.Width()) * first.BytesPerPixel();
    for (int y = 0; y < first.Height(); y++) {
        if (std::memcmp(first.Row(y), second.Row(y), rowBytes) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        setMsgSeverity(L_SEVERITY_NONE);
        // The program's own thread, past its start-up: errors are thrown.
        OxObj::EndStaticPart();
        return true;
    }();
    (void)started;
    if (!WithinBudget(data, size)) {
        return 0;
    }
    const std::string path = WriteFuzzInput("input.image", data, size);
    try {
        const EngineHost::CImageBuffer image = EngineHost::ReadImageFile(path);
        FUZZ_CHECK(static_cast<long long>(image.Width()) * image.Height() <= EngineHost::MaxPagePixels,
                   "an image larger than a page was read");
        const std::string copy = FuzzFolder() + "/copy.png";
        EngineHost::WriteImageFile(image, copy);
        FUZZ_CHECK(SamePixels(image, EngineHost::ReadImageFile(copy)), "a written image read back otherwise");
    } catch (OxObj::CInternalError* error) {
        error->Delete();
        FUZZ_CHECK(false, "an image file raised an internal error");
    } catch (OxObj::CMemoryException* exception) {
        exception->Delete();
        FUZZ_CHECK(false, "an image file exhausted memory");
    } catch (OxObj::CException* exception) {
        exception->Delete();
    }
    return 0;
}
