/*
 * Reads page images from files into a CImageBuffer and writes such buffers out as PNG, with
 * Leptonica doing the coding. Reading takes the size from the header, checks it against the page
 * limit, decodes, resolves a colour map, brings the pixels to 1, 8 or 32 bits and only then copies
 * the rows. Writing fills a new PIX pixel by pixel and renames the finished file into place. Both
 * directions silence Leptonica's own messages, a setting of the whole process, and report failures
 * by the errors below.
 */
#include "ImageFile.h"

#include <leptonica/allheaders.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#include "EngineHost/EngineHost.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "PixRows.h"
#include "Win/Errors.h"

namespace EngineHost {

namespace {

const OxObj::CError ERR_HOST_IMAGE_UNREADABLE(u"ERR_HOST_IMAGE_UNREADABLE", 1,
                                              u"The image file \"%0\" cannot be read.");
// %1 and %2 are the header's width and height, as no pixel has been decoded when this is raised.
const OxObj::CError ERR_HOST_IMAGE_TOO_LARGE(u"ERR_HOST_IMAGE_TOO_LARGE", 1,
                                             u"The image file \"%0\" is too large to convert (%1 x %2 pixels).");
const OxObj::CError ERR_HOST_IMAGE_SIZE_MISMATCH(u"ERR_HOST_IMAGE_SIZE_MISMATCH", 1,
                                                 u"The image file \"%0\" holds another size than its header says.");
const OxObj::CError ERR_HOST_IMAGE_UNWRITABLE(u"ERR_HOST_IMAGE_UNWRITABLE", 1,
                                              u"The image file \"%0\" cannot be written.");

// Owns one reference to a PIX and drops it at scope end, so the error paths need no cleanup; null
// is allowed. It must not be copied, since both copies would drop the same reference.
struct CPixDestroyer {
    PIX* pix;
    ~CPixDestroyer() {
        if (pix != nullptr) {
            pixDestroy(&pix);
        }
    }
};

// A page file up to this size is read into memory once, and its format, its
// header and its pixels are all taken from there (each read from the file
// opened it again: three opens and reads a page). A larger file (a long
// multi-page TIFF, of which only the first page is wanted) is decoded from
// the file as it is read.
constexpr off_t maxFileReadWhole = off_t{64} << 20;

// The file's bytes, read in one piece; false when it cannot be read whole
// (the reading from the file then gives the error).
bool ReadWhole(const std::string& path, off_t size, std::vector<l_uint8>& bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    // The read must fill the buffer and then meet the end of the file. A file that shrank after
    // stat fails the first test, and one that grew fails the second.
    const bool whole = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fgetc(file) == EOF;
    std::fclose(file);
    return whole;
}

} // namespace

CImageBuffer ReadImageFile(const std::string& path) {
    const OxObj::CUnicodeString name = OxObj::CUnicodeString::FromUtf8(path);
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        OxObj::ThrowFileException(Win::Win32ErrorFromErrno(errno), name);
    }
    setMsgSeverity(L_SEVERITY_NONE);
    // The header tells the size before the decoder allocates for it.
    l_int32 format = 0, headerWidth = 0, headerHeight = 0, bits = 0, samples = 0, mapped = 0;
    std::vector<l_uint8> bytes;
    // The tests run from left to right, so ReadWhole is called only for a size from 1 byte to 64
    // MiB. An empty file takes the other route and fails at its header.
    const bool inMemory =
            status.st_size > 0 && status.st_size <= maxFileReadWhole && ReadWhole(path, status.st_size, bytes);
    const l_ok header =
            inMemory ? pixReadHeaderMem(bytes.data(), bytes.size(), &format, &headerWidth, &headerHeight, &bits,
                                        &samples, &mapped)
                     : pixReadHeader(path.c_str(), &format, &headerWidth, &headerHeight, &bits, &samples, &mapped);
    // Leptonica returns 0 for success here.
    if (header != 0 || headerWidth <= 0 || headerHeight <= 0) {
        OxObj::GenerateCheck(ERR_HOST_IMAGE_UNREADABLE, name);
    }
    // The product is taken in 64 bits: 50000 x 50000 is 2,500,000,000, which a 32-bit int cannot
    // hold.
    if (static_cast<long long>(headerWidth) * headerHeight > MaxPagePixels) {
        OxObj::GenerateCheck(ERR_HOST_IMAGE_TOO_LARGE, name,
                             OxObj::CUnicodeString::FromUtf8(std::to_string(headerWidth)),
                             OxObj::CUnicodeString::FromUtf8(std::to_string(headerHeight)));
    }
    CPixDestroyer read{inMemory ? pixReadMem(bytes.data(), bytes.size()) : pixRead(path.c_str())};
    bytes = {};
    if (read.pix == nullptr) {
        OxObj::GenerateCheck(ERR_HOST_IMAGE_UNREADABLE, name);
    }
    // The page limit was tested on the header's size, so it covers the decoded image only if both
    // sizes agree.
    if (pixGetWidth(read.pix) != headerWidth || pixGetHeight(read.pix) != headerHeight) {
        OxObj::GenerateCheck(ERR_HOST_IMAGE_SIZE_MISMATCH, name);
    }
    // A colour map is resolved to grey or colour first.
    CPixDestroyer plain{pixGetColormap(read.pix) != nullptr ? pixRemoveColormap(read.pix, REMOVE_CMAP_BASED_ON_SRC)
                                                            : pixClone(read.pix)};
    // Without a colour map, plain holds a second reference to the image in read, and each owner
    // drops its own.
    PIX* pix = plain.pix;
    const int depth = pixGetDepth(pix);
    const int width = pixGetWidth(pix);
    const int height = pixGetHeight(pix);
    int xResolution = pixGetXRes(pix);
    int yResolution = pixGetYRes(pix);
    // One missing value replaces both, so a file with 200 x 0 becomes 300 x 300 rather than 200 x
    // 300.
    if (xResolution <= 0 || yResolution <= 0) {
        xResolution = yResolution = 300;
    }
    // Depth 1 gives black-and-white, depths 2, 4, 8 and 16 give grey, and 24 and 32 give colour.
    const int kind = depth == 1 ? Image::CK_BlackWhite : (depth <= 8 || depth == 16) ? Image::CK_Gray : Image::CK_Color;
    CImageBuffer image = CImageBuffer::Unset(kind, width, height, xResolution, yResolution);
    // Made only for grey depths other than 8; a 16-bit image is brought to 8 bits here, while an
    // 8-bit one is copied from pix directly.
    CPixDestroyer gray{kind == Image::CK_Gray && depth != 8 ? pixConvertTo8(pix, 0) : nullptr};
    CPixDestroyer color{kind == Image::CK_Color && depth != 32 ? pixConvertTo32(pix) : nullptr};
    PIX* source = gray.pix != nullptr ? gray.pix : color.pix != nullptr ? color.pix : pix;
    if (source == nullptr) {
        OxObj::GenerateCheck(ERR_HOST_IMAGE_UNREADABLE, name);
    }
    CopyPixRows(source, image);
    return image;
}

void WriteImageFile(const CImageBuffer& image, const std::string& path) {
    const OxObj::CUnicodeString name = OxObj::CUnicodeString::FromUtf8(path);
    const int depth = image.ColorKind() == Image::CK_BlackWhite ? 1 : image.ColorKind() == Image::CK_Gray ? 8 : 32;
    CPixDestroyer pix{pixCreate(image.Width(), image.Height(), depth)};
    if (pix.pix == nullptr) {
        OxObj::GenerateCheck(ERR_HOST_IMAGE_UNWRITABLE, name);
    }
    pixSetResolution(pix.pix, image.XResolution(), image.YResolution());
    for (int y = 0; y < image.Height(); y++) {
        const BYTE* row = image.Row(y);
        for (int x = 0; x < image.Width(); x++) {
            l_uint32 value = 0;
            if (image.ColorKind() == Image::CK_Color) {
                // Colour rows are stored blue, green, red, and composeRGBPixel wants red first.
                // Pixel 2 takes red from byte 8, green from 7 and blue from 6.
                composeRGBPixel(row[3 * x + 2], row[3 * x + 1], row[3 * x], &value);
            } else {
                // Grey and black-and-white rows both hold one byte a pixel; for black-and-white
                // the PIX keeps it as a single bit.
                value = row[x];
            }
            pixSetPixel(pix.pix, x, y, value);
        }
    }
    // The temporary file lies in the same directory, so the rename stays within one file system
    // and replaces an existing file in one step.
    const std::string temporary = path + ".part";
    setMsgSeverity(L_SEVERITY_NONE);
    // The rename is tried only after a complete write, so a failed write leaves an earlier file at
    // path untouched.
    if (pixWrite(temporary.c_str(), pix.pix, IFF_PNG) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        OxObj::GenerateCheck(ERR_HOST_IMAGE_UNWRITABLE, name);
    }
}

} // namespace EngineHost
