/*
 * Keeps image lists as vectors of equally sized 32-bit pictures. ImageList_Create registers a list
 * among the live ones; both adding calls hand AddStrip a bitmap and a rule for transparent pixels,
 * and it cuts the strip into pictures and appends them. The readers then give the count, the size
 * or a single picture. One lock guards the set and the contents of the lists, and a handle is
 * looked up in the set before it is read.
 */
#include "Tesk/ImageList.h"

#include "Drawing/BitmapObjects.h"

#include <QImage>

#include <functional>
#include <mutex>
#include <set>
#include <vector>

struct CImageListBody {
    int Width = 0;
    int Height = 0;
    UINT Flags = 0;
    // Every picture as 32-bit colour with alpha; transparency (from the
    // mask or the picture's own alpha) is alpha 0.
    std::vector<QImage> Images;
};

namespace {

std::mutex listsLock;
std::set<const CImageListBody*>& LiveLists() {
    static auto* lists = new std::set<const CImageListBody*>();
    return *lists;
}

// Call with listsLock held and keep it while the list is read, or ImageList_Destroy could free the
// list in between.
bool IsLive(HIMAGELIST list) { return list != nullptr && LiveLists().count(list) != 0; }

// The colour depth is a value spread over several bits, so the whole field is compared; a test of
// the 32-bit bit alone would also accept ILC_COLORDDB.
bool KeepsAlpha(const CImageListBody& list) { return (list.Flags & ILC_COLORDDB) == ILC_COLOR32; }

// Cuts the strip into pictures and stores them; transparent(x, y) tells
// where the strip's own pixel is masked out (only with ILC_MASK).
int AddStrip(HIMAGELIST list, HBITMAP image, const std::function<bool(const QImage&, int, int)>& transparent) {
    QImage strip;
    if (!Tesk::Detail::GetBitmapImage(image, strip)) {
        return -1;
    }
    std::lock_guard<std::mutex> guard(listsLock);
    if (!IsLive(list) || strip.width() < list->Width || strip.height() < list->Height) {
        return -1;
    }
    const bool masked = (list->Flags & ILC_MASK) != 0;
    const bool alpha = KeepsAlpha(*list);
    const int first = static_cast<int>(list->Images.size());
    // A strip 50 wide cut at 16 gives pictures at 0, 16 and 32; the last 2 columns are dropped, as
    // are rows below the list's height.
    for (int left = 0; left + list->Width <= strip.width(); left += list->Width) {
        QImage picture(list->Width, list->Height, QImage::Format_ARGB32);
        for (int y = 0; y < list->Height; ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(strip.constScanLine(y)) + left;
            auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < list->Width; ++x) {
                // Without 32-bit depth the alpha byte is forced to 255, so whatever the bitmap
                // held there has no effect.
                QRgb pixel = alpha ? from[x] : (from[x] | ~RGB_MASK);
                if (masked && transparent(strip, left + x, y)) {
                    pixel &= RGB_MASK;
                }
                to[x] = pixel;
            }
        }
        list->Images.push_back(picture);
    }
    return first;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
    if (cx < 1 || cy < 1 || initial < 0 || grow < 0) {
        return nullptr;
    }
    auto list = new CImageListBody();
    list->Width = cx;
    list->Height = cy;
    list->Flags = flags;
    list->Images.reserve(static_cast<size_t>(initial));
    std::lock_guard<std::mutex> guard(listsLock);
    LiveLists().insert(list);
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    {
        std::lock_guard<std::mutex> guard(listsLock);
        // Taking the list out of the set under the lock lets one caller win; for a second one
        // erase returns 0 and nothing is deleted.
        if (list == nullptr || LiveLists().erase(list) == 0) {
            return FALSE;
        }
    }
    delete list;
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    QImage maskImage;
    if (mask != nullptr) {
        QImage strip;
        // The mask is read at the strip's coordinates, so it must be at least as wide and as high
        // as the strip.
        if (!Tesk::Detail::GetBitmapImage(mask, maskImage) || !Tesk::Detail::GetBitmapImage(image, strip) ||
            maskImage.width() < strip.width() || maskImage.height() < strip.height()) {
            return -1;
        }
    }
    return AddStrip(list, image, [&](const QImage&, int x, int y) {
        // White mask pixels are transparent, black ones opaque.
        return mask != nullptr && qGray(maskImage.pixel(x, y)) >= 128;
    });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask) {
    // COLORREF keeps red in its lowest byte and QRgb in its third, so the key is rebuilt: 0x0000FF
    // becomes 0xFF0000, with alpha cleared for the comparison.
    const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask)) & RGB_MASK;
    return AddStrip(list, image, [key](const QImage& strip, int x, int y) {
        return (reinterpret_cast<const QRgb*>(strip.constScanLine(y))[x] & RGB_MASK) == key;
    });
}

int ImageList_GetImageCount(HIMAGELIST list) {
    std::lock_guard<std::mutex> guard(listsLock);
    return IsLive(list) ? static_cast<int>(list->Images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    std::lock_guard<std::mutex> guard(listsLock);
    if (!IsLive(list) || cx == nullptr || cy == nullptr) {
        return FALSE;
    }
    *cx = list->Width;
    *cy = list->Height;
    return TRUE;
}

namespace Tesk {

// The returned QImage shares its pixels by reference count, so it stays usable after the list is
// destroyed.
QImage GetImageListImage(HIMAGELIST list, int index) {
    std::lock_guard<std::mutex> guard(listsLock);
    if (!IsLive(list) || index < 0 || index >= static_cast<int>(list->Images.size())) {
        return QImage();
    }
    return list->Images[static_cast<size_t>(index)];
}

} // namespace Tesk
