// Host images for the enhancement tests, made pixel by pixel from a
// function of the position, and the counting host reader the row cache is
// checked with.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "Host/ImageServices.h"
#include "OxObj/Object.h"

namespace EnhancementTesting {

using TGrayPixels = std::function<int(int x, int y)>;
using TColorPixels = std::function<Image::CRGBColor(int x, int y)>;

OxObj::CPtr<Image::IImage> MakeGrayImage(int width, int height, const TGrayPixels& pixels, int resolution = 300);
OxObj::CPtr<Image::IImage> MakeColorImage(int width, int height, const TColorPixels& pixels, int resolution = 300);
// A page document over the image (its black-and-white image made from it).
OxObj::CPtr<Image::IImageDocument> DocumentOf(Image::IImage* image);
OxObj::CPtr<Image::IRegion> RegionOfRect(const OxObj::CRect& rect);

// The grey values of an image (luminance for colour), row by row.
std::vector<std::vector<int>> LumaOf(Image::IImage* image);

// A grey reader over fixed rows that counts how often the host is asked.
class CCountingGrayReader : public Image::IGrayImageReader {
public:
    CCountingGrayReader(int width, int height);
    const Image::CGrayColor* GetRow(int y) override;
    void ReleaseRow(int y) override;

    std::map<int, int> Reads;
    std::map<int, int> Releases;

private:
    std::vector<std::vector<Image::CGrayColor>> rows;
};

} // namespace EnhancementTesting
