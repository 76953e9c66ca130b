// The pixels of a Leptonica image copied into an image buffer.
#pragma once

#include "ImageBuffer.h"

struct Pix;

namespace EngineHost {

// Copies the pixels of a 1-bit, 8-bit or 32-bit image (the kind of the
// buffer, of the same size) into the buffer's rows: Leptonica's 1 (black)
// becomes 1, grey stays, colour becomes blue, green, red.
void CopyPixRows(Pix* source, CImageBuffer& image);

} // namespace EngineHost
