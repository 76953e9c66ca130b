/*
 * Hands out a batch page's image through its host page, which each request renders first if it is
 * not held; a null host page or document gives null.
 */
#include "BatchPageImage.h"

#include "BatchPage.h"

namespace Engine {

Image::IImageDocument* CBatchPageImage::GetDocument() {
    OxObj::CPtr<IAnalysisPage> rendered = page->RenderPage();
    return rendered.IsNull() ? nullptr : rendered->GetImageDocument();
}

Image::IImage* CBatchPageImage::GetColorImage() {
    Image::IImageDocument* document = GetDocument();
    return document ? document->GetColorImage() : nullptr;
}

Image::IImage* CBatchPageImage::GetImage() {
    Image::IImageDocument* document = GetDocument();
    return document ? document->GetImage() : nullptr;
}

} // namespace Engine
