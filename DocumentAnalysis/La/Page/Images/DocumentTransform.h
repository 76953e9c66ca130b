// The page-image transformation of one operation: the untransformed image
// document, the transformed one (when the page was found turned or
// inverted), the rotation and mode used, and the page's own objects, which
// are valid only for the untransformed page.
#pragma once

#include "Host/Layout.h"

class CDocumentTransform {
public:
    // A null image document is an internal error.
    CDocumentTransform(Image::IImageDocument* document, IPageObjectSource* ownObjects);
    ~CDocumentTransform();
    CDocumentTransform(const CDocumentTransform&) = delete;
    CDocumentTransform& operator=(const CDocumentTransform&) = delete;

    // Makes a new transformed image from the untransformed one: rotation 0
    // none, 1 by 90 degrees, 2 by -90, 3 by 180; mode bits for the host's
    // document creation (0x100 inverted). Replaces any previous one.
    void SetTransformation(int rotation, DWORD mode);
    void DropTransformedImage();
    void DropOwnObjects();
    // Hands a transformed page its final image; nothing when untransformed.
    void ApplyToPage(IAnalysisPage* page);

    Image::IImageDocument* GetUntransformedDocument() const { return original.Get(); }
    Image::IImageDocument* GetTransformedDocument() const { return transformed.Get(); }
    // The transformed document when there is one, else the untransformed one.
    Image::IImageDocument* GetCurrentDocument() const;
    // The own objects, offered only while the page is untransformed.
    IPageObjectSource* GetOfferedOwnObjects() const;
    IPageObjectSource* GetOwnObjects() const { return ownObjects.Get(); }
    int GetRotation() const { return rotation; }
    DWORD GetMode() const { return mode; }

private:
    OxObj::CPtr<Image::IImageDocument> original;
    OxObj::CPtr<Image::IImageDocument> transformed;
    OxObj::CPtr<IPageObjectSource> ownObjects;
    int rotation = 0;
    DWORD mode = 0;
};

// 0 for a black-and-white document, else the kind of its colour image (1 grey,
// 2 colour; another kind is an internal error, "ImageDocument").
int GetImageColorType(Image::IImageDocument* document);
