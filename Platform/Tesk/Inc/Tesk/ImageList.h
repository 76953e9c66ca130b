// Image lists of the window library: rows of equally sized pictures with
// their transparency, filled from bitmap strips.
#pragma once

#include "Tesk/Bitmap.h"

class QImage;

struct CImageListBody;
using HIMAGELIST = CImageListBody*;

// Creation flags: ILC_MASK gives the pictures a transparency mask; the other
// bits are the colour kind. ILC_COLOR32 keeps the alpha channel of the
// pictures added; the other colour kinds keep opaque colours only.
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILC_COLORDDB = 0x00FE;

// An empty list of pictures cx by cy pixels; initial and grow are the
// storage hints of the list (not negative). Null for a size below one pixel.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// Releases the list; FALSE for null or a list already destroyed.
BOOL ImageList_Destroy(HIMAGELIST list);

// Adds the pictures of a bitmap strip, one per cx pixels from its left edge
// (the top cy rows). With ILC_MASK the mask bitmap's white pixels are
// transparent (a null mask: nothing is). Answers the index of the first
// picture added, or -1 for an unknown list or bitmap, a bitmap smaller than
// one picture or a mask smaller than the bitmap.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add, with the pixels of the mask colour transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);

// The number of pictures; 0 for an unknown list.
int ImageList_GetImageCount(HIMAGELIST list);
// The size of the list's pictures; FALSE for an unknown list or null outputs.
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);

namespace Tesk {

// For layers drawn with Qt (and for tests): picture index of the list as a
// 32-bit picture with alpha, transparent where the mask is; a null image for
// an unknown list or index.
QImage GetImageListImage(HIMAGELIST list, int index);

} // namespace Tesk
