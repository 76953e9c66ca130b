// Documents drawn from pictures of characters, and pictures of images.
#include <algorithm>

#include "EngineHost/EngineHost.h"
#include "OxObj/Exception.h"

namespace EngineHost {

using OxObj::CPtr;

// The first row sets the width and every other row must match it; a picture with no rows gives a
// size of 0 by 0. '#' is drawn black, '+' middle grey and any other character white, but a
// black-and-white document has no grey, so there '+' turns white too.
CPtr<Image::IImageDocument> DrawDocument(int colorKind, const TPicture& picture, int resolution) {
    const int height = static_cast<int>(picture.size());
    const int width = height > 0 ? static_cast<int>(picture[0].size()) : 0;
    for (const std::string& row : picture) {
        if (static_cast<int>(row.size()) != width) {
            OX_INTERNAL_ERROR(); // every row of a picture has one length
        }
    }
    CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    CPtr<Image::IImageDocument> document;
    if (colorKind == Image::CK_BlackWhite) {
        services->CreateBWDocument(document, width, height, resolution);
    } else if (colorKind == Image::CK_Gray) {
        services->CreateGrayDocument(document, width, height, resolution);
    } else {
        services->CreateRGBDocument(document, width, height, resolution);
    }
    Image::IImage* image = colorKind == Image::CK_BlackWhite ? document->GetImage() : document->GetColorImage();
    CPtr<Image::IImageWriter> writer = image->GetWriter();
    for (int y = 0; y < height; y++) {
        const std::string& row = picture[y];
        // The writer's own type, not colorKind, chooses how the row is filled.
        if (auto* rle = dynamic_cast<Image::IRLEImageWriter*>(writer.Get())) {
            Image::CRLEPair* runs = rle->GetRow(y);
            int count = 0;
            for (int x = 0; x < width;) {
                if (row[x] != '#') {
                    x++;
                    continue;
                }
                const int start = x;
                while (x < width && row[x] == '#') {
                    x++;
                }
                // Runs are half-open, with the end one past the last black pixel: "##.#" gives {0,
                // 2} and {3, 4}.
                runs[count++] = {static_cast<int16_t>(start), static_cast<int16_t>(x)};
            }
            // The terminator counts as part of the row, so the pointer committed lies one past it;
            // a row without '#' commits the terminator alone.
            runs[count++] = Image::RLETerminator;
            rle->CommitRow(y, runs + count);
        } else if (auto* gray = dynamic_cast<Image::IGrayImageWriter*>(writer.Get())) {
            Image::CGrayColor* pixels = gray->GetRow(y);
            for (int x = 0; x < width; x++) {
                pixels[x].Value = row[x] == '#' ? 0 : row[x] == '+' ? 128 : 255;
            }
            gray->CommitRow(y);
        } else {
            auto* rgb = dynamic_cast<Image::IRGBImageWriter*>(writer.Get());
            Image::CRGBColor* pixels = rgb->GetRow(y);
            for (int x = 0; x < width; x++) {
                const BYTE value = row[x] == '#' ? 0 : row[x] == '+' ? 128 : 255;
                pixels[x] = {value, value, value};
            }
            rgb->CommitRow(y);
        }
        writer->ReleaseRow(y);
    }
    return document;
}

// Reads an image back into characters, one string per row, so that a drawn picture can be compared
// with its source.
TPicture PictureOf(Image::IImage* image) {
    Image::IImageInfo* info = image->GetInfo();
    TPicture picture;
    CPtr<Image::IImageReader> reader = image->GetReader();
    for (int y = 0; y < info->GetHeight(); y++) {
        std::string row(info->GetWidth(), '.');
        if (auto* rle = dynamic_cast<Image::IRLEImageReader*>(reader.Get())) {
            // The row starts out all '.', so only the black runs need writing; a black-and-white
            // image never yields '+'.
            for (const Image::CRLEPair* run = rle->GetRow(y); !run->IsTerminator(); run++) {
                std::fill(row.begin() + run->Start, row.begin() + run->End, '#');
            }
        } else {
            for (int x = 0; x < info->GetWidth(); x++) {
                int luma = 0;
                if (auto* gray = dynamic_cast<Image::IGrayImageReader*>(reader.Get())) {
                    luma = gray->GetRow(y)[x].Value;
                } else {
                    const Image::CRGBColor pixel = dynamic_cast<Image::IRGBImageReader*>(reader.Get())->GetRow(y)[x];
                    // The plain mean of the channels, unweighted: pure red (255, 0, 0) gives 85
                    // and reads as '+'.
                    luma = (pixel.Red + pixel.Green + pixel.Blue) / 3;
                }
                // The bounds lie well away from the levels DrawDocument writes: 0 reads as '#',
                // 128 as '+' and 255 as '.', so a grey or colour picture of these three characters
                // comes back unchanged.
                row[x] = luma < 64 ? '#' : luma < 192 ? '+' : '.';
            }
        }
        reader->ReleaseRow(y);
        picture.push_back(row);
    }
    return picture;
}

TPicture PictureOf(Image::IImageDocument* document) {
    // The colour image is preferred; the black-and-white one is read only when there is no colour
    // image.
    Image::IImage* color = document->GetColorImage();
    return PictureOf(color != nullptr ? color : document->GetImage());
}

} // namespace EngineHost
