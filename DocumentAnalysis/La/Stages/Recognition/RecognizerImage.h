#pragma once

// The image of a recognition block as the host's recogniser reads it: size,
// resolution, angles, the kinds of image available, and the rows of the block
// image streamed in black-and-white runs, grey or colour. The rows come from
// the host's own image services over the store's image document.

#include "Host/Recognition.h"
#include "Page/Images/ImagesAndObjectsStore.h"

class CRecognizerImage : public CBinaryAttributesImpl<IRecognizerImage> {
public:
    // Attributes: 0x4 inverted store, 0x1 grey readable, 0x2 colour readable.
    // Internal error ("ImageInfo" 41) for unequal resolutions.
    explicit CRecognizerImage(const CImagesAndObjectsStore& store);

    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int GetResolution() const override { return resolution; }
    OxObj::rational GetSkew() const override { return skew; }
    int GetRotation() const override { return rotation; }
    int GetHorizontalResolution() const override { return resolution; }
    int GetVerticalResolution() const override { return resolution; }
    // Streams the block image to the receiver, row by row. Format 0x2 colour
    // (internal error "RecognizerBlock" 290 without colour), 0x1 grey (250
    // without grey or colour), else black-and-white; pixels outside the image
    // read as color (0x00BBGGRR).
    void ReadImage(int setting, IImageRowReceiver* receiver, int format, int extra, DWORD color) override;

    int GetColorKind() const { return colorKind; }

private:
    const CImagesAndObjectsStore& store;
    int colorKind = 0;
    int width = 0;
    int height = 0;
    int resolution = 0;
    OxObj::rational skew;
    int rotation = 0;
};
