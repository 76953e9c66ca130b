// Host images over an image buffer: information, readers and writers of
// the three kinds.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Host/Image.h"
#include "ImageBuffer.h"

namespace EngineHost {

class CImageInfo : public Image::IImageInfo {
public:
    CImageInfo(int colorKind, int width, int height, int xResolution, int yResolution)
        : colorKind(colorKind), width(width), height(height), xResolution(xResolution), yResolution(yResolution) {}

    int GetColorKind() const override { return colorKind; }
    int GetBitsPerPixel() const override {
        return colorKind == Image::CK_Color ? 24 : colorKind == Image::CK_Gray ? 8 : 1;
    }
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int GetHorizontalResolution() const override { return xResolution; }
    int GetVerticalResolution() const override { return yResolution; }

private:
    int colorKind;
    int width;
    int height;
    int xResolution;
    int yResolution;
};

// The pixels of an image, held by the image and by its readers and writers.
// Images made by CreateSharing hold the same buffer until one of them is
// written: that one writes into a copy of its own (retired keeps the pixels it
// left, whose rows may still be held).
struct CPixelSlot {
    std::shared_ptr<CImageBuffer> buffer;
    std::vector<std::shared_ptr<CImageBuffer>> retired;
    // The image's writers alive: pixels are not shared while one may write.
    int writers = 0;
};

// An image; its pixels are shared with its readers and writers, which stay
// usable while they are held.
class CHostImage : public Image::IImage {
public:
    explicit CHostImage(CImageBuffer buffer) : slot(std::make_shared<CPixelSlot>()) {
        slot->buffer = std::make_shared<CImageBuffer>(std::move(buffer));
    }

    Image::IImageInfo* GetInfo() override;
    int GetColorKind() const override { return Buffer().ColorKind(); }
    OxObj::CPtr<Image::IImageReader> GetReader() override;
    OxObj::CPtr<Image::IImageWriter> GetWriter() override;
    int GetKindSetting() const override { return kindSetting; }
    void SetKindSetting(int value) override { kindSetting = value; }

    const CImageBuffer& Buffer() const { return *slot->buffer; }
    void SetResolution(int x, int y);

    // The pixels of any image: a host image's own, or read row by row.
    static CImageBuffer BufferOf(const Image::IImage* image);
    // The pixels of any image to read from: a host image's own buffer, held
    // without a copy, or a buffer read row by row.
    static std::shared_ptr<const CImageBuffer> PixelsOf(const Image::IImage* image);
    static OxObj::CPtr<Image::IImage> Create(CImageBuffer buffer);
    // An image of the same pixels as the source, without a copy while neither
    // is written (a copy at once while the source has a writer).
    static OxObj::CPtr<Image::IImage> CreateSharing(const CHostImage& source);
    // The image made black-and-white, sharing one conversion for each state of
    // the pixels (the conversion is made again after they were written).
    OxObj::CPtr<Image::IImage> BlackWhite();

private:
    CHostImage() : slot(std::make_shared<CPixelSlot>()) {}
    // Before the pixels are changed: a buffer of this image's own.
    void Unshare();
    // Drops the information (the pixels or their resolution change).
    void ForgetInfo();

    std::shared_ptr<CPixelSlot> slot;
    // The last conversion to black-and-white, of which pixels and after how many writes.
    std::shared_ptr<CImageBuffer> blackWhite;
    std::weak_ptr<CImageBuffer> blackWhiteOf;
    uint64_t blackWhiteChanges = 0;
    OxObj::CPtr<Image::IImageInfo> info;
    // Guards the making of the information when first asked for: the blocks
    // of one page may be read on several threads at once, each asking for it.
    // infoMade is the information once made (null until then).
    std::mutex infoLock;
    std::atomic<Image::IImageInfo*> infoMade{nullptr};
    int kindSetting = 0;
};

} // namespace EngineHost
