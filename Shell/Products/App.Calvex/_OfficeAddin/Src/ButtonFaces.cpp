/*
 * Loads the toolbar faces once, when the collection is built, and hands each one out on request as
 * a small COM object that an office button can read. The collection keeps the images, while a
 * picture object holds an image of its own and so stays usable after the collection is gone.
 * Width, height and pixels are answered through the ids in the member table.
 */
#include "ButtonFaces.h"

#include <cstring>
#include <iterator>

#include "Com/DispatchImpl.h"
#include "Office/OfficeInterfaces.h"
#include "Tesk/App.h"
#include "Tesk/CommandIcons.h"

namespace {

// The icons of the faces, by image index.
const char* const faceIcons[] = {"calvex", "calvex-create-pdf", "calvex-append-pdf", "mail-send"};

const Com::CDispatchMember pictureMembers[] = {
        {u"Width", Office::PM_Width, DISPATCH_PROPERTYGET, 0, 0},
        {u"Height", Office::PM_Height, DISPATCH_PROPERTYGET, 0, 0},
        {u"Pixels", Office::PM_Pixels, DISPATCH_PROPERTYGET, 0, 0},
};

// One face as a picture object: its size and its ARGB pixels from the top row.
class CFacePicture final : public Com::CDispatchImpl {
public:
    explicit CFacePicture(const QImage& face)
        : CDispatchImpl(Office::IID_PictureDisp, pictureMembers), face(face.convertToFormat(QImage::Format_ARGB32)) {}

protected:
    HRESULT InvokeMember(DISPID id, WORD, const std::vector<VARIANT*>&, VARIANT* result) override {
        if (result == nullptr) {
            return E_POINTER;
        }
        switch (id) {
        case Office::PM_Width:
        case Office::PM_Height:
            result->vt = VT_I4;
            result->lVal = id == Office::PM_Width ? face.width() : face.height();
            return S_OK;
        case Office::PM_Pixels: {
            // One element per pixel: a 16 by 16 face gives 256, and the pixel at (x, y) is element
            // y * width + x.
            const auto count = static_cast<ULONG>(face.width() * face.height());
            SAFEARRAY* pixels = SafeArrayCreateVector(VT_UI4, 0, count);
            if (pixels == nullptr) {
                return E_OUTOFMEMORY;
            }
            auto* into = static_cast<std::uint32_t*>(pixels->pvData);
            for (int y = 0; y < face.height(); y++) {
                // The image's rows are reached one at a time, while the array holds them end to
                // end: row 2 of a face 16 pixels wide starts at element 32.
                std::memcpy(into + static_cast<size_t>(y) * static_cast<size_t>(face.width()), face.constScanLine(y),
                            static_cast<size_t>(face.width()) * sizeof(std::uint32_t));
            }
            result->vt = VT_ARRAY | VT_UI4;
            result->parray = pixels;
            return S_OK;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    QImage face;
};

} // namespace

CButtonFaces::CButtonFaces() {
    Tesk::EnsureApplication();
    for (const char* name : faceIcons) {
        faces.push_back(Tesk::BundledIconImage(name, FaceSide));
    }
}

Com::CComPtr<IDispatch> CButtonFaces::Picture(int index) const {
    // An icon that gave no image still has its entry, so later indexes do not shift; it is
    // answered like an index out of range.
    if (index < 0 || index >= Count() || faces[static_cast<size_t>(index)].isNull()) {
        return {};
    }
    return Com::CComPtr<IDispatch>(new CFacePicture(faces[static_cast<size_t>(index)]));
}

const char* CButtonFaces::IconName(int index) {
    return index >= 0 && index < static_cast<int>(std::size(faceIcons)) ? faceIcons[index] : "";
}
