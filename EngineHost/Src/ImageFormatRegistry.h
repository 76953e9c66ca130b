// The registry face of the image services' format check.
#pragma once

#include "EngineHost/ImageFormats.h"

namespace EngineHost {

// A view on the formats registered in the process (RegisterImageFormat):
// every registry object sees the same, current list.
class CImageFormatRegistry : public Image::IImageFormatRegistry {
public:
    int GetCount() const override;
    void ReservedSlot1() override;
    OxObj::CPtr<Image::IImageFormat> GetFormat(int format) override;
};

} // namespace EngineHost
