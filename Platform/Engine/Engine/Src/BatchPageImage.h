// A batch page's image: the image document of its host page.
#pragma once

#include "Engine/Batch.h"

namespace Engine {

class CBatchPageImage : public IBatchPageImage, public OxObj::CObject {
public:
    explicit CBatchPageImage(IAnalysisPage* page_) : page(page_) {}
    Image::IImageDocument* GetDocument() override { return page->GetImageDocument(); }
    ENGINE_RESERVED_BODY(1)
    ENGINE_RESERVED_BODY(2)
    ENGINE_RESERVED_BODY(3)
    ENGINE_RESERVED_BODY(4)
    ENGINE_RESERVED_BODY(5)
    ENGINE_RESERVED_BODY(6)
    ENGINE_RESERVED_BODY(7)
    ENGINE_RESERVED_BODY(8)
    ENGINE_RESERVED_BODY(9)
    ENGINE_RESERVED_BODY(10)
    ENGINE_RESERVED_BODY(11)
    ENGINE_RESERVED_BODY(12)
    Image::IImage* GetColorImage() override { return GetDocument()->GetColorImage(); }
    Image::IImage* GetImage() override { return GetDocument()->GetImage(); }

private:
    IAnalysisPage* page; // the batch page holds both
};

} // namespace Engine
