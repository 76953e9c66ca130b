// PNG images written to memory are stored without compression.
//
// Tesseract keeps the image of every word it hands to its line recogniser as
// a PNG written to memory with Leptonica's pixWriteMem, and reads it back at
// once. Leptonica writes it at zlib's default level, and the cropped images
// carry no level of their own, so deflating images that live for a few
// milliseconds took more time than reading them back several times over
// (about a twelfth of a conversion's processor time went into zlib and
// libpng). PNG is lossless at every level: the stored images read back to the
// same pixels and only take more memory while they live.
//
// The program exports pixWriteMem ahead of Leptonica's. A PNG write of an
// image that names no compression of its own is made at level 0 and goes on
// to Leptonica's own writer, found with RTLD_NEXT; every other write goes
// there unchanged. Files on disk are written through Leptonica's file
// writers, which do not pass through here.
#include <dlfcn.h>

#include <leptonica/allheaders.h>

namespace {

using TWriteMem = l_ok(l_uint8**, size_t*, PIX*, l_int32);

// Leptonica's own writer (the next definition after this program's); null
// where Leptonica is not loaded.
TWriteMem* LibraryWriteMem() {
    static TWriteMem* const writeMem = reinterpret_cast<TWriteMem*>(::dlsym(RTLD_NEXT, "pixWriteMem"));
    return writeMem;
}

// zlib's level that stores the data as it is.
const l_int32 storedLevel = 0;

} // namespace

extern "C" {

__attribute__((visibility("default"))) l_ok pixWriteMem(l_uint8** data, size_t* size, PIX* pix, l_int32 format) {
    TWriteMem* const writeMem = LibraryWriteMem();
    if (writeMem == nullptr) {
        return 1;
    }
    // The special field holds a chosen zlib level (and other writers' hints):
    // an image that sets it keeps the caller's choice.
    if (format != IFF_PNG || pix == nullptr || pix->special != 0) {
        return writeMem(data, size, pix, format);
    }
    // The level is lent to the image for this write only. The image is the
    // caller's own for the call (Tesseract's is the word image it has just
    // cut), so no other write sees the lent level.
    pixSetZlibCompression(pix, storedLevel);
    const l_ok result = writeMem(data, size, pix, format);
    pixSetSpecial(pix, 0);
    return result;
}

} // extern "C"
