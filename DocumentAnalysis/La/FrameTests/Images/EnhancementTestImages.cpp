/*
 * Turns functions of the pixel position into host images and reads images back as plain grey
 * tables. MakeGrayImage and MakeColorImage wrap the function in a fetcher, and the image services
 * pull the rows through its FetchLine. The finished image can then be put into a document or read
 * with LumaOf, which goes the opposite way, from rows to numbers. The counting reader stands
 * apart: it serves constant rows and records each request and release.
 */
#include "FrameTests/Images/EnhancementTestImages.h"

#include "Stages/ImageEnhancement/EnhancementPixels.h"

namespace EnhancementTesting {

namespace {

// One template serves both kinds of image: the fetcher interface, its sink and the pixel type are
// swapped together, and only the conversion in Pixel differs.
template <class TFetcher, class TSink, class TPixel, class TFunction>
class CFunctionFetcher : public TFetcher {
public:
    // The fetcher holds its own copy of the function, so it does not depend on how long the
    // caller's one lives.
    CFunctionFetcher(int width, TFunction function) : width(width), pixels(std::move(function)) {}
    bool FetchLine(int y, TSink* sink) override {
        TPixel* row = sink->GetRowBuffer(y);
        for (int x = 0; x < width; x++) {
            row[x] = Pixel(x, y);
        }
        // The sink's answer is passed on unchanged, so the sink decides what the fetch reports.
        return sink->RowDone(y);
    }

private:
    TPixel Pixel(int x, int y) const {
        // Grey functions return an int that may leave the byte range, as paper plus grain does; a
        // bare cast would wrap 260 to 4. The branch is chosen at compile time because a colour
        // function returns a finished pixel.
        if constexpr (std::is_same_v<TPixel, Image::CGrayColor>) {
            return Image::CGrayColor{static_cast<BYTE>(ImageEnhancement::ClampByte(pixels(x, y)))};
        } else {
            return pixels(x, y);
        }
    }
    int width;
    TFunction pixels;
};

OxObj::CPtr<Image::IImageServices> Services() {
    return OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
}

} // namespace

OxObj::CPtr<Image::IImage> MakeGrayImage(int width, int height, const TGrayPixels& pixels, int resolution) {
    OxObj::CPtr<Image::IImageServices> services = Services();
    OxObj::CPtr<Image::IImageInfo> info;
    services->CreateImageInfo(info, Image::CK_Gray, width, height, resolution, resolution);
    OxObj::CPtr<Image::IGrayImageFetcher> fetcher(
            new CFunctionFetcher<Image::IGrayImageFetcher, Image::IGrayRowSink, Image::CGrayColor, TGrayPixels>(
                    width, pixels));
    OxObj::CPtr<Image::IImage> image;
    services->CreateGrayImage(image, info.Get(), fetcher.Get());
    return image;
}

OxObj::CPtr<Image::IImage> MakeColorImage(int width, int height, const TColorPixels& pixels, int resolution) {
    OxObj::CPtr<Image::IImageServices> services = Services();
    OxObj::CPtr<Image::IImageInfo> info;
    services->CreateImageInfo(info, Image::CK_Color, width, height, resolution, resolution);
    OxObj::CPtr<Image::IRGBImageFetcher> fetcher(
            new CFunctionFetcher<Image::IRGBImageFetcher, Image::IRGBRowSink, Image::CRGBColor, TColorPixels>(width,
                                                                                                              pixels));
    OxObj::CPtr<Image::IImage> image;
    services->CreateRGBImage(image, info.Get(), fetcher.Get());
    return image;
}

OxObj::CPtr<Image::IImageDocument> DocumentOf(Image::IImage* image) {
    OxObj::CPtr<Image::IImageDocument> document;
    Services()->CreateDocumentOfImage(document, image, u"scan");
    return document;
}

OxObj::CPtr<Image::IRegion> RegionOfRect(const OxObj::CRect& rect) {
    OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    region->SetRect(rect);
    return region;
}

std::vector<std::vector<int>> LumaOf(Image::IImage* image) {
    const int width = image->GetInfo()->GetWidth();
    const int height = image->GetInfo()->GetHeight();
    std::vector<std::vector<int>> values(height, std::vector<int>(width));
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    for (int y = 0; y < height; y++) {
        // The reader's type decides how a row is read. A reader that is neither grey nor colour
        // leaves its rows at 0.
        if (auto* gray = dynamic_cast<Image::IGrayImageReader*>(reader.Get())) {
            const Image::CGrayColor* row = gray->GetRow(y);
            for (int x = 0; x < width; x++) {
                values[y][x] = row[x].Value;
            }
        } else if (auto* color = dynamic_cast<Image::IRGBImageReader*>(reader.Get())) {
            const Image::CRGBColor* row = color->GetRow(y);
            for (int x = 0; x < width; x++) {
                values[y][x] = ImageEnhancement::Luminance(row[x]);
            }
        }
        reader->ReleaseRow(y);
    }
    return values;
}

CCountingGrayReader::CCountingGrayReader(int width, int height)
    : rows(height, std::vector<Image::CGrayColor>(width, Image::CGrayColor{128})) {}

// The map entry starts at 0 on the first request. The row number is not checked, so y must lie
// within the height given; the pointer stays valid as long as the reader, because the rows never
// change.
const Image::CGrayColor* CCountingGrayReader::GetRow(int y) {
    Reads[y]++;
    return rows[y].data();
}

// Nothing is freed here. A caller that pairs its calls ends with equal counts in Reads and
// Releases for each row.
void CCountingGrayReader::ReleaseRow(int y) { Releases[y]++; }

} // namespace EnhancementTesting
