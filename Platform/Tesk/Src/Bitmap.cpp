/*
 * Keeps bitmaps as images behind opaque handles and answers system colour queries from the
 * application's palette. Loading decodes picture bytes into a new object and enters it in a set of
 * live bitmaps. The reading calls look a handle up in that set, under one lock, before they touch
 * the object, and deleting takes it out of the set before freeing it. Loading can also recolour
 * the standard greys, which uses the palette in force at that moment, so a later palette change
 * does not reach bitmaps already loaded.
 */
#include "Tesk/Bitmap.h"
#include "Tesk/OwnerDraw.h"

#include "BitmapObjects.h"
#include "Tesk/Paint.h"

#include <QGuiApplication>
#include <QPalette>

#include <mutex>
#include <set>

namespace {

// The object behind an HBITMAP. LoadBitmapData leaves Image in Format_ARGB32 whatever the source
// was, which is what lets MapThreeDColours walk its rows as QRgb values.
struct CBitmapObject {
    QImage Image;
    // The depth GetObjectW reports, kept apart because the converted Image is 32 bits deep: a
    // picture decoded with 8 bits still reports 8 when loaded as a DIB section.
    int BitsPerPixel = 0;
};

// Handles are checked against the live bitmaps, so a stale or foreign handle
// is refused instead of being read.
std::mutex bitmapsLock;
std::set<const CBitmapObject*>& LiveBitmaps() {
    // Allocated once and not deleted, so the set stays usable while static objects are destroyed
    // at exit. Callers hold bitmapsLock for as long as they use it.
    static auto* bitmaps = new std::set<const CBitmapObject*>();
    return *bitmaps;
}

QColor PaletteColour(QPalette::ColorRole role) {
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
    QRgb current[3];
    for (int i = 0; i < 3; ++i) {
        const COLORREF colour = GetSysColor(mappings[i].To);
        current[i] = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            for (int i = 0; i < 3; ++i) {
                // Alpha is left out of the comparison and carried over, so a half-transparent grey
                // is mapped and stays half transparent.
                if ((row[x] & RGB_MASK) == (mappings[i].From & RGB_MASK)) {
                    row[x] = (row[x] & ~RGB_MASK) | (current[i] & RGB_MASK);
                    // One mapping per pixel: if the shadow colour happened to be (192, 192, 192),
                    // going on would turn the new pixel into the face colour as well.
                    break;
                }
            }
        }
    }
}

} // namespace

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
    // Grey text comes from the palette's disabled group, so it cannot go through PaletteColour,
    // which reads the active one.
    case COLOR_GRAYTEXT: {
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

HBITMAP LoadBitmapData(const void* data, DWORD size, UINT flags) {
    QImage picture;
    if (data == nullptr || size == 0 ||
        !picture.loadFromData(static_cast<const uchar*>(data), static_cast<int>(size))) {
        return nullptr;
    }
    auto bitmap = new CBitmapObject();
    if ((flags & LR_CREATEDIBSECTION) != 0) {
        // The depth has to be read from the decoded picture, before the conversion makes it 32.
        bitmap->BitsPerPixel = picture.depth();
        bitmap->Image = picture.convertToFormat(QImage::Format_ARGB32);
    } else {
        // A device-dependent bitmap has the screen's depth and no transparency.
        bitmap->BitsPerPixel = 32;
        // The step through RGB32 drops the alpha channel; converting straight to ARGB32 would keep
        // it.
        bitmap->Image = picture.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    }
    if ((flags & LR_LOADMAP3DCOLORS) != 0) {
        MapThreeDColours(bitmap->Image);
    }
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
    // The copy is made under the lock. QImage shares its pixels by reference count, so the
    // caller's image outlives a later DeleteObject.
    image = (*found)->Image;
    return true;
}

} // namespace Detail

} // namespace Tesk

int GetObjectW(void* object, int bufferSize, void* buffer) {
    if (buffer == nullptr || bufferSize < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(bitmapsLock);
    auto found = LiveBitmaps().find(static_cast<const CBitmapObject*>(object));
    if (found == LiveBitmaps().end()) {
        return 0;
    }
    const CBitmapObject& bitmap = **found;
    BITMAP info{};
    info.bmWidth = bitmap.Image.width();
    info.bmHeight = bitmap.Image.height();
    info.bmBitsPixel = static_cast<WORD>(bitmap.BitsPerPixel);
    info.bmPlanes = 1;
    // Rows are rounded up to whole 16-bit words: 3 pixels of 8 bits give (24 + 15) / 16 = 2 words,
    // so 4 bytes.
    info.bmWidthBytes = ((info.bmWidth * info.bmBitsPixel + 15) / 16) * 2;
    *static_cast<BITMAP*>(buffer) = info;
    return static_cast<int>(sizeof(BITMAP));
}

BOOL DeleteObject(void* object) {
    const auto* bitmap = static_cast<const CBitmapObject*>(object);
    {
        std::lock_guard<std::mutex> guard(bitmapsLock);
        // Erasing is also the validity check. Just one caller can take a given handle out, so the
        // delete below needs no lock and a second call returns FALSE.
        if (LiveBitmaps().erase(bitmap) == 0) {
            return FALSE;
        }
    }
    delete bitmap;
    return TRUE;
}
