/*
 * Unpacks the pixels of a Leptonica image, row by row, into a buffer holding one byte a pixel, or
 * three for colour. The buffer's kind and size steer the loops and the source is not asked for its
 * own, so the two must agree beforehand.
 */
#include "PixRows.h"

#include <leptonica/allheaders.h>

namespace EngineHost {

void CopyPixRows(Pix* source, CImageBuffer& image) {
    // The pixels are read from Leptonica's rows directly: a page has millions.
    const int kind = image.ColorKind();
    const int width = image.Width();
    const int height = image.Height();
    l_uint32* data = pixGetData(source);
    const int wordsPerLine = pixGetWpl(source);
    for (int y = 0; y < height; y++) {
        BYTE* row = image.Row(y);
        // The step is in 32-bit words, not bytes: a 1-bit row 100 pixels wide takes 4 words, so
        // row 2 starts at word 8.
        l_uint32* line = data + static_cast<size_t>(y) * wordsPerLine;
        if (kind == Image::CK_BlackWhite) {
            for (int x = 0; x < width; x++) {
                row[x] = GET_DATA_BIT(line, x) != 0 ? 1 : 0; // Leptonica: 1 is black
            }
        } else if (kind == Image::CK_Gray) {
            for (int x = 0; x < width; x++) {
                row[x] = static_cast<BYTE>(GET_DATA_BYTE(line, x));
            }
        } else {
            for (int x = 0; x < width; x++) {
                l_int32 red = 0;
                l_int32 green = 0;
                l_int32 blue = 0;
                extractRGBValues(line[x], &red, &green, &blue);
                row[3 * x] = static_cast<BYTE>(blue);
                row[3 * x + 1] = static_cast<BYTE>(green);
                row[3 * x + 2] = static_cast<BYTE>(red);
            }
        }
    }
}

} // namespace EngineHost
