// The bitmaps of the library behind their handles, for the image lists.
#pragma once

#include "Tesk/Bitmap.h"

#include <QImage>

namespace Tesk::Detail {

// The picture of a bitmap handle (a shared copy); false for a handle that is
// not a live bitmap of this library.
bool GetBitmapImage(HBITMAP bitmap, QImage& image);

} // namespace Tesk::Detail
