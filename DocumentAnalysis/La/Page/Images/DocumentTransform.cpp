/*
 * Keeps one operation's untransformed page image beside at most one transformed copy, and switches
 * callers over to the copy as soon as it exists. SetTransformation makes the copy through the
 * host's image services and remembers the rotation and mode it used. ApplyToPage later passes
 * these on with the finished image, so it has to follow SetTransformation to have any effect.
 */
#include "Page/Images/DocumentTransform.h"

#include "Host/ImageServices.h"
#include "Core/Session/LAHeapManager.h"
#include "OxObj/Rational.h"

CDocumentTransform::CDocumentTransform(Image::IImageDocument* document, IPageObjectSource* objects)
    : original(document), ownObjects(objects) {
    if (document == nullptr) {
        OX_INTERNAL_ERROR();
    }
}

CDocumentTransform::~CDocumentTransform() {
    ownObjects.Release();
    transformed.Release();
    original.Release();
}

Image::IImageDocument* CDocumentTransform::GetCurrentDocument() const {
    return transformed.IsNull() ? original.Get() : transformed.Get();
}

IPageObjectSource* CDocumentTransform::GetOfferedOwnObjects() const {
    return transformed.IsNull() ? ownObjects.Get() : nullptr;
}

void CDocumentTransform::SetTransformation(int newRotation, DWORD newMode) {
    // Opened before the first host object is made, so that the new document is allocated in the
    // caller's memory and can outlive the analysis.
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::ICreateDocumentMode> modeObject =
            OxObj::CreateObject<Image::ICreateDocumentMode>(u"Image.CreateDocumentMode");
    if (original->KeepsImageMode()) {
        modeObject->ModifyAttributes(0, Image::CDM_KeepGrayOrColor);
    } else {
        modeObject->ModifyAttributes(Image::CDM_KeepGrayOrColor, 0);
    }
    OxObj::rational angle(0);
    switch (newRotation) {
    case 0:
        break;
    case 1:
        angle = OxObj::rational(90);
        break;
    case 2:
        angle = OxObj::rational(-90);
        break;
    case 3:
        angle = OxObj::rational(180);
        break;
    default:
        OX_INTERNAL_ERROR();
        break;
    }
    modeObject->SetRotation(angle.numerator, angle.denominator);
    modeObject->ModifyAttributes(0, newMode);
    rotation = newRotation;
    mode = newMode;
    // The source is the original even when a transformed image exists, so calls do not add up:
    // rotation 1 followed by rotation 3 gives a half turn, not 270 degrees.
    Image::IImage* source = GetImageColorType(original) != 0 ? original->GetColorImage() : original->GetImage();
    OxObj::CPtr<Image::IImageDocument> made;
    services->CreateDocument(made, source, modeObject, OxObj::CUnicodeString());
    transformed = made;
}

// Rotation and mode keep their last values; only the image goes, after which the original is
// current and the own objects are offered again.
void CDocumentTransform::DropTransformedImage() { transformed.Release(); }

void CDocumentTransform::DropOwnObjects() { ownObjects.Release(); }

void CDocumentTransform::ApplyToPage(IAnalysisPage* page) {
    if (transformed.IsNull()) {
        return;
    }
    CCallerMemoryScope callerMemory;
    Image::IImage* image = GetImageColorType(transformed) != 0 ? transformed->GetColorImage() : transformed->GetImage();
    page->ReplaceImage(image, rotation, mode);
    // Replacing the image makes the host drop the page's own objects.
    if (page->GetOwnObjects() != nullptr) {
        OX_INTERNAL_ERROR();
    }
}

int GetImageColorType(Image::IImageDocument* document) {
    // The lack of a colour image is what marks a document as black and white.
    Image::IImage* color = document->GetColorImage();
    if (color == nullptr) {
        return 0;
    }
    const int kind = color->GetInfo()->GetColorKind();
    if (kind != 1 && kind != 2) {
        OX_INTERNAL_ERROR_AT("ImageDocument", __LINE__);
        return 0;
    }
    return kind;
}
