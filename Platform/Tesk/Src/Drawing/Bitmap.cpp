/*
 * Provides the platform's bitmap and system colour calls on top of QImage and QPalette.
 * LoadBitmapData decodes a picture into a heap object whose address is the handle; GetObjectW
 * describes it, GetDIBits copies its rows out and DeleteObject frees it. A set of live addresses,
 * guarded by bitmapsLock, decides whether a handle is valid. Pixels are held as 32-bit ARGB
 * whatever depth is reported, so the pixel loops can read each row as QRgb.
 */
#include "Tesk/Bitmap.h"
#include "Tesk/OwnerDraw.h"

#include "Drawing/BitmapObjects.h"
#include "Tesk/Paint.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <mutex>
#include <set>

namespace {

struct CBitmapObject {
    QImage Image;
    // The depth told to callers, which can differ from that of Image: an 8-bit section says 8 and
    // is held with 32.
    int BitsPerPixel = 0;
    // Made as a device-independent section.
    bool Section = false;
};

// The bytes of a device-independent row: whole 32-bit words.
int DibStride(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

// Handles are checked against the live bitmaps, so a stale or foreign handle
// is refused instead of being read.
std::mutex bitmapsLock;
std::set<const CBitmapObject*>& LiveBitmaps() {
    // Not deleted, so the set can still be used while static objects are destroyed at exit.
    static auto* bitmaps = new std::set<const CBitmapObject*>();
    return *bitmaps;
}

QColor PaletteColour(QPalette::ColorRole role) {
    // Before the application object exists, a default palette stands in.
    const QPalette palette = qGuiApp != nullptr ? QGuiApplication::palette() : QPalette();
    return palette.color(QPalette::Active, role);
}

// The standard greys of three-dimensional pictures in the current colours.
void MapThreeDColours(QImage& image) {
    struct Mapping {
        QRgb From;
        int To;
    };
    const Mapping mappings[] = {
            {qRgb(128, 128, 128), COLOR_BTNSHADOW},
            {qRgb(192, 192, 192), COLOR_BTNFACE},
            {qRgb(223, 223, 223), COLOR_3DLIGHT},
    };
    // Looked up once here rather than for every pixel.
    QRgb current[3];
    for (int i = 0; i < 3; ++i) {
        const COLORREF colour = GetSysColor(mappings[i].To);
        current[i] = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            for (int i = 0; i < 3; ++i) {
                // Alpha is left out of the comparison and kept in the result, so a
                // half-transparent grey is mapped too and stays half transparent.
                if ((row[x] & RGB_MASK) == (mappings[i].From & RGB_MASK)) {
                    row[x] = (row[x] & ~RGB_MASK) | (current[i] & RGB_MASK);
                    // One mapping per pixel: if the shadow colour is now (192, 192, 192), a mapped
                    // pixel would otherwise match the next entry and turn into the face colour.
                    break;
                }
            }
        }
    }
}

} // namespace

// An index not listed gives 0, which is also the value of black.
DWORD GetSysColor(int index) {
    QPalette::ColorRole role = QPalette::NoRole;
    switch (index) {
    case COLOR_WINDOW:
        role = QPalette::Base;
        break;
    case COLOR_WINDOWTEXT:
        role = QPalette::Text;
        break;
    case COLOR_BTNFACE:
        role = QPalette::Button;
        break;
    case COLOR_BTNSHADOW:
        role = QPalette::Dark;
        break;
    case COLOR_3DLIGHT:
        role = QPalette::Midlight;
        break;
    case COLOR_HIGHLIGHT:
        role = QPalette::Highlight;
        break;
    case COLOR_HIGHLIGHTTEXT:
        role = QPalette::HighlightedText;
        break;
    case COLOR_BTNHIGHLIGHT:
        role = QPalette::Light;
        break;
    case COLOR_HOTLIGHT:
        role = QPalette::Link;
        break;
    case COLOR_GRAYTEXT: {
        // Grey text is a colour of the disabled group, while PaletteColour reads the active one.
        const QPalette palette = qGuiApp != nullptr ? QGuiApplication::palette() : QPalette();
        const QColor grey = palette.color(QPalette::Disabled, QPalette::WindowText);
        return RGB(static_cast<BYTE>(grey.red()), static_cast<BYTE>(grey.green()), static_cast<BYTE>(grey.blue()));
    }
    default:
        return 0;
    }
    const QColor colour = PaletteColour(role);
    return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()), static_cast<BYTE>(colour.blue()));
}

namespace Tesk {

// Null when the data is empty or Qt cannot decode it. The caller owns the handle until
// DeleteObject.
HBITMAP LoadBitmapData(const void* data, DWORD size, UINT flags) {
    QImage picture;
    if (data == nullptr || size == 0 ||
        !picture.loadFromData(static_cast<const uchar*>(data), static_cast<int>(size))) {
        return nullptr;
    }
    auto bitmap = new CBitmapObject();
    if ((flags & LR_CREATEDIBSECTION) != 0) {
        // Taken from the picture as decoded, before the conversion makes it 32.
        bitmap->BitsPerPixel = picture.depth();
        bitmap->Section = true;
        bitmap->Image = picture.convertToFormat(QImage::Format_ARGB32);
    } else {
        // A device-dependent bitmap has the screen's depth and no transparency.
        bitmap->BitsPerPixel = 32;
        // The step through RGB32 makes every pixel opaque; the second conversion returns to the
        // format all bitmaps share.
        bitmap->Image = picture.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    }
    if ((flags & LR_LOADMAP3DCOLORS) != 0) {
        MapThreeDColours(bitmap->Image);
    }
    // The object is complete before it enters the set, so another thread cannot find it half made.
    std::lock_guard<std::mutex> guard(bitmapsLock);
    LiveBitmaps().insert(bitmap);
    return bitmap;
}

namespace Detail {

bool GetBitmapImage(HBITMAP handle, QImage& image) {
    std::lock_guard<std::mutex> guard(bitmapsLock);
    auto found = LiveBitmaps().find(static_cast<const CBitmapObject*>(handle));
    if (found == LiveBitmaps().end()) {
        return false;
    }
    // QImage shares its data, so the copy is cheap and stays valid after the bitmap is deleted.
    image = (*found)->Image;
    return true;
}

} // namespace Detail

} // namespace Tesk

int GetObjectW(void* object, int bufferSize, void* buffer) {
    // Held to the end, since the object is read in place and must not be deleted meanwhile.
    std::lock_guard<std::mutex> guard(bitmapsLock);
    auto found = LiveBitmaps().find(static_cast<const CBitmapObject*>(object));
    if (found == LiveBitmaps().end()) {
        return 0;
    }
    const CBitmapObject& bitmap = **found;
    const int size = bitmap.Section ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
    // Without a buffer the answer is the size needed: DIBSECTION for a section, BITMAP for any
    // other bitmap.
    if (buffer == nullptr) {
        return size;
    }
    if (bufferSize < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    BITMAP info{};
    info.bmWidth = bitmap.Image.width();
    info.bmHeight = bitmap.Image.height();
    info.bmBitsPixel = static_cast<WORD>(bitmap.BitsPerPixel);
    info.bmPlanes = 1;
    // Rows are counted in whole 16-bit words: 5 pixels of 8 bits are 40 bits, (40 + 15) / 16 is 3
    // words, so 6 bytes.
    info.bmWidthBytes = ((info.bmWidth * info.bmBitsPixel + 15) / 16) * 2;
    // A section read into a buffer too small for DIBSECTION still gets its BITMAP part, and the
    // return value tells which was written.
    if (!bitmap.Section || bufferSize < size) {
        *static_cast<BITMAP*>(buffer) = info;
        return static_cast<int>(sizeof(BITMAP));
    }
    DIBSECTION section{};
    section.dsBm = info;
    section.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
    section.dsBmih.biWidth = info.bmWidth;
    section.dsBmih.biHeight = info.bmHeight;
    section.dsBmih.biPlanes = 1;
    section.dsBmih.biBitCount = info.bmBitsPixel;
    section.dsBmih.biCompression = BI_RGB;
    section.dsBmih.biSizeImage = static_cast<DWORD>(DibStride(info.bmWidth, info.bmBitsPixel) * info.bmHeight);
    *static_cast<DIBSECTION*>(buffer) = section;
    return size;
}

// Copies rows without scaling: the header must ask for 24 or 32 bits and the bitmap's own width
// and height. Returns the number of rows copied, 0 on refusal.
int GetDIBits(void* /*dc*/, HBITMAP handle, UINT start, UINT lines, void* bits, BITMAPINFOHEADER* info,
              UINT /*usage*/) {
    QImage image;
    if (info == nullptr || bits == nullptr || !Tesk::Detail::GetBitmapImage(handle, image)) {
        return 0;
    }
    const int bitCount = info->biBitCount;
    const int height = image.height();
    if ((bitCount != 24 && bitCount != 32) || info->biWidth != image.width() ||
        (info->biHeight != height && info->biHeight != -height) || start >= static_cast<UINT>(height)) {
        return 0;
    }
    // A positive height means that the bottom row comes first, a negative one the top row.
    const bool bottomUp = info->biHeight > 0;
    const int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(height) - start));
    // 5 pixels of 24 bits are 120 bits; (120 + 31) / 32 is 4 words, so 16 bytes, the last of them
    // padding.
    const int stride = DibStride(image.width(), bitCount);
    const int bytesPerPixel = bitCount / 8;
    auto* out = static_cast<unsigned char*>(bits);
    for (int line = 0; line < count; ++line) {
        const int scan = static_cast<int>(start) + line;
        // Bottom up with height 10, scan 0 reads image row 9. The output starts at the beginning
        // of bits whatever start is.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(bottomUp ? height - 1 - scan : scan));
        unsigned char* target = out + static_cast<std::ptrdiff_t>(line) * stride;
        // Gives the padding at the end of the row a defined value.
        std::fill(target, target + stride, 0);
        for (int x = 0; x < image.width(); ++x) {
            unsigned char* pixel = target + x * bytesPerPixel;
            pixel[0] = static_cast<unsigned char>(qBlue(row[x]));
            pixel[1] = static_cast<unsigned char>(qGreen(row[x]));
            pixel[2] = static_cast<unsigned char>(qRed(row[x]));
            if (bytesPerPixel == 4) {
                pixel[3] = static_cast<unsigned char>(qAlpha(row[x]));
            }
        }
    }
    return count;
}

BOOL DeleteObject(void* object) {
    const auto* bitmap = static_cast<const CBitmapObject*>(object);
    {
        std::lock_guard<std::mutex> guard(bitmapsLock);
        // The address is only compared here, not read. Of two calls with the same handle one
        // erases the entry and goes on to delete; the other gets FALSE.
        if (LiveBitmaps().erase(bitmap) == 0) {
            return FALSE;
        }
    }
    delete bitmap;
    return TRUE;
}
