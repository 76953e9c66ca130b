// A batch page's image: the image document of its host page, rendered when asked for.
#pragma once

#include "Engine/Batch.h"

namespace Engine {

class CBatchPage;

class CBatchPageImage : public IBatchPageImage, public OxObj::CObject {
public:
    explicit CBatchPageImage(CBatchPage* page_) : page(page_) {}
    // Renders the page when it is not held (CBatchPage::RenderPage).
    Image::IImageDocument* GetDocument() override;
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
    Image::IImage* GetColorImage() override;
    Image::IImage* GetImage() override;

private:
    CBatchPage* page; // the batch page holds its image object
};

} // namespace Engine
