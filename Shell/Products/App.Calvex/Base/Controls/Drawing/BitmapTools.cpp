/*
 * Builds the byte block that describes a device-independent bitmap and reads headers and scan
 * lines from bitmap handles. Both CBitmapInfo constructors check their input and end in Build,
 * which writes the header and appends the grey table or the masks; GetHeader copies the header
 * back out of that block. ReadBitmapBits uses such an object to describe the layout it asks for.
 * Six bit counts are supported, and the helpers report another one as an internal error.
 */
#include "Base/Controls/Drawing/BitmapTools.h"

#include "OxObj/Exception.h"
#include "OxObj/Messages.h"

#include <cstring>

namespace {

bool IsSupportedBitCount(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Appends the value low byte first, as bitmap data is stored: 0x7C00 becomes 00 7C 00 00.
void Put(std::vector<unsigned char>& block, DWORD value) {
    for (int shift = 0; shift < 32; shift += 8) {
        block.push_back(static_cast<unsigned char>(value >> shift));
    }
}

// Grey levels from white to black, one blue-green-red-reserved entry each.
void WriteDefaultColorTable(std::vector<unsigned char>& block, int bits) {
    // The step is 255 divided by the highest index, so the last entry is exactly black: with 4
    // bits, 255 / 15 = 17 gives 255, 238 and so on down to 0.
    int step = 0;
    switch (bits) {
    case 1:
        step = 255;
        break;
    case 4:
        step = 17;
        break;
    case 8:
        step = 1;
        break;
    case 16:
    case 24:
    case 32:
        // Deeper pixels hold their colour themselves, so having no table is a normal result here
        // and no error.
        return;
    default:
        OX_INTERNAL_ERROR_AT("BitmapTools", 209);
        return;
    }
    for (int i = 0; i < (1 << bits); ++i) {
        const auto level = static_cast<unsigned char>(255 - step * i);
        block.insert(block.end(), {level, level, level, 0});
    }
}

// The red, green and blue masks of a 5-5-5 pixel.
void WriteColorMasks(std::vector<unsigned char>& block, int bits) {
    if (!IsSupportedBitCount(bits)) {
        OX_INTERNAL_ERROR_AT("BitmapTools", 238);
        return;
    }
    // The masks cover bits 10 to 14, 5 to 9 and 0 to 4, leaving bit 15 unused. Their 12 bytes have
    // to agree with GetColorMasksSize.
    if (bits == 16) {
        Put(block, 0x7C00);
        Put(block, 0x03E0);
        Put(block, 0x001F);
    }
}

} // namespace

// Each size is four bytes times the number of colours, such as 16 * 4 = 64, and has to match what
// WriteDefaultColorTable appends.
size_t GetColorTableSize(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1:
        return 8;
    case 4:
        return 64;
    case 8:
        return 1024;
    case 16:
    case 24:
    case 32:
        return 0;
    default:
        OX_INTERNAL_ERROR_AT("BitmapTools", 128);
        return 0;
    }
}

size_t GetColorMasksSize(int bitsPerPixel) {
    if (!IsSupportedBitCount(bitsPerPixel)) {
        OX_INTERNAL_ERROR_AT("BitmapTools", 155);
        return 0;
    }
    return bitsPerPixel == 16 ? 12 : 0;
}

CBitmapInfo::CBitmapInfo(OxObj::CSize size, int bitsPerPixel, LONG xPixelsPerMetre, LONG yPixelsPerMetre,
                         bool bottomUp) {
    if (size.cx <= 0 || size.cy <= 0) {
        OX_INTERNAL_ERROR_AT("BitmapTools", 258);
    }
    if (!IsSupportedBitCount(bitsPerPixel)) {
        OX_INTERNAL_ERROR_AT("BitmapTools", 259);
    }
    BITMAPINFOHEADER header{};
    header.biWidth = size.cx;
    // A negative height marks top-down rows: 20 rows are stored as -20 unless bottomUp is set.
    header.biHeight = bottomUp ? size.cy : -size.cy;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitsPerPixel);
    header.biCompression = BI_RGB;
    header.biXPelsPerMeter = xPixelsPerMetre;
    header.biYPelsPerMeter = yPixelsPerMetre;
    Build(header);
}

// Only width and bit count are checked; the height is taken as given, since a negative one is
// valid for top-down rows.
CBitmapInfo::CBitmapInfo(const BITMAPINFOHEADER& header) {
    if (header.biWidth <= 0) {
        OX_INTERNAL_ERROR_AT("BitmapTools", 287);
    }
    if (!IsSupportedBitCount(header.biBitCount)) {
        OX_INTERNAL_ERROR_AT("BitmapTools", 288);
    }
    Build(header);
}

void CBitmapInfo::Build(const BITMAPINFOHEADER& header) {
    BITMAPINFOHEADER own = header;
    // The block holds exactly this structure before the table, so a size field left from a longer
    // header form must not survive.
    own.biSize = sizeof(BITMAPINFOHEADER);
    const int bits = own.biBitCount;
    block.resize(sizeof own);
    std::memcpy(block.data(), &own, sizeof own);
    // Reserving keeps the header bytes already copied and spares the appends below a reallocation;
    // an 8-bit block comes to 40 + 1024 = 1064 bytes.
    block.reserve(sizeof own + GetColorTableSize(bits) + GetColorMasksSize(bits));
    WriteDefaultColorTable(block, bits);
    WriteColorMasks(block, bits);
}

BITMAPINFOHEADER CBitmapInfo::GetHeader() const {
    BITMAPINFOHEADER header{};
    // Copying the bytes avoids reading the vector's storage through a pointer of another type.
    std::memcpy(&header, block.data(), sizeof header);
    return header;
}

BITMAPINFOHEADER GetBitmapInfoHeader(HBITMAP bitmap) {
    BITMAPINFOHEADER header{};
    BITMAP plain{};
    // Without a buffer GetObjectW returns the size of the object's description. That size selects
    // the branch; any other value, such as 0 for a failed call, ends in the resource error.
    const int size = GetObjectW(bitmap, 0, nullptr);
    if (size == static_cast<int>(sizeof(BITMAP))) {
        if (GetObjectW(bitmap, sizeof plain, &plain) != static_cast<int>(sizeof plain)) {
            OX_INTERNAL_ERROR_AT("BitmapTools", 487);
        }
    } else if (size == static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION section{};
        if (GetObjectW(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) {
            OX_INTERNAL_ERROR_AT("BitmapTools", 491);
        }
        // A section's own header keeps its compression and resolutions. If its size field differs,
        // the header is rebuilt below from the plain description.
        if (section.dsBmih.biSize == sizeof(BITMAPINFOHEADER)) {
            return section.dsBmih;
        }
        plain = section.dsBm;
    } else {
        OxObj::GenerateCheck(OxObj::ERR_NO_GDI_RESOURCE);
        return header;
    }
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = plain.bmWidth;
    header.biHeight = plain.bmHeight;
    header.biPlanes = plain.bmPlanes;
    header.biBitCount = plain.bmBitsPixel;
    return header;
}

// The caller's buffer must hold lineCount rows, each padded to a multiple of four bytes: a row of
// 3 pixels at 24 bits has 9 bytes and takes 12.
void ReadBitmapBits(HBITMAP bitmap, int firstLine, int lineCount, void* pixels, bool bottomUp) {
    BITMAP plain{};
    if (GetObjectW(bitmap, sizeof plain, &plain) != static_cast<int>(sizeof plain)) {
        OX_INTERNAL_ERROR_AT("BitmapTools", 765);
        return;
    }
    if (!IsSupportedBitCount(plain.bmBitsPixel)) {
        OX_INTERNAL_ERROR_AT("BitmapTools", 766);
        return;
    }
    const CBitmapInfo info(OxObj::CSize(plain.bmWidth, plain.bmHeight), plain.bmBitsPixel, 0, 0, bottomUp);
    // The window library reads a bitmap without a device context.
    BITMAPINFOHEADER header = info.GetHeader();
    // GetDIBits returns the number of lines it copied, so a partial read counts as a failure too.
    if (GetDIBits(nullptr, bitmap, static_cast<UINT>(firstLine), static_cast<UINT>(lineCount), pixels, &header,
                  DIB_RGB_COLORS) != lineCount) {
        OxObj::GenerateCheck(OxObj::ERR_NO_GDI_RESOURCE);
    }
}
