/*
 * Turns an engine page image into a QImage, optionally thinned to thumbnail size. One whole-number
 * step is worked out from the longer side, and every branch then reads source pixel (x * step, y *
 * step) for output pixel (x, y). The colour kind picks the reader interface and output format; a
 * reader that lacks the expected interface gives a null picture. Rows are borrowed from the reader
 * one at a time through a holder that gives them back.
 */
#include "PageImage.h"

#include <algorithm>

namespace OxbelUI::Detail {

namespace {

// The reader's row is released when the row is copied, also on an exception.
template <class TReader>
class CHeldRow {
public:
    CHeldRow(TReader& reader, int y) : reader(reader), y(y), row(reader.GetRow(y)) {}
    ~CHeldRow() { reader.ReleaseRow(y); }
    // A copy would release the same row a second time.
    CHeldRow(const CHeldRow&) = delete;
    CHeldRow& operator=(const CHeldRow&) = delete;
    const auto* Get() const { return row; }

private:
    TReader& reader;
    int y;
    decltype(std::declval<TReader&>().GetRow(0)) row;
};

} // namespace

QImage PictureOfImage(Image::IImage* image, int longestSide) {
    if (image == nullptr) {
        return QImage();
    }
    Image::IImageInfo* info = image->GetInfo();
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    if (width <= 0 || height <= 0) {
        return QImage();
    }
    // The division rounds down, so the result may exceed longestSide: 2480 x 3508 with 200 gives
    // step 17 and a picture of 146 x 207.
    const int step = longestSide > 0 ? std::max(1, std::max(width, height) / longestSide) : 1;
    // Rounding up keeps a last partial step, and (outWidth - 1) * step still stays below width.
    const int outWidth = (width + step - 1) / step;
    const int outHeight = (height + step - 1) / step;
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    const int kind = image->GetColorKind();
    if (kind == Image::CK_Color) {
        auto* rgb = dynamic_cast<Image::IRGBImageReader*>(reader.Get());
        if (rgb == nullptr) {
            return QImage();
        }
        QImage picture(outWidth, outHeight, QImage::Format_RGB888);
        for (int y = 0; y < outHeight; y++) {
            CHeldRow<Image::IRGBImageReader> row(*rgb, y * step);
            uchar* line = picture.scanLine(y);
            for (int x = 0; x < outWidth; x++) {
                const Image::CRGBColor& pixel = row.Get()[x * step];
                line[3 * x] = pixel.Red;
                line[3 * x + 1] = pixel.Green;
                line[3 * x + 2] = pixel.Blue;
            }
        }
        return picture;
    }
    QImage picture(outWidth, outHeight, QImage::Format_Grayscale8);
    if (kind == Image::CK_Gray) {
        auto* gray = dynamic_cast<Image::IGrayImageReader*>(reader.Get());
        if (gray == nullptr) {
            return QImage();
        }
        for (int y = 0; y < outHeight; y++) {
            CHeldRow<Image::IGrayImageReader> row(*gray, y * step);
            uchar* line = picture.scanLine(y);
            for (int x = 0; x < outWidth; x++) {
                line[x] = row.Get()[x * step].Value;
            }
        }
        return picture;
    }
    auto* runs = dynamic_cast<Image::IRLEImageReader*>(reader.Get());
    if (runs == nullptr) {
        return QImage();
    }
    for (int y = 0; y < outHeight; y++) {
        CHeldRow<Image::IRLEImageReader> row(*runs, y * step);
        uchar* line = picture.scanLine(y);
        // Runs list only the black pixels, so the line starts out white.
        std::fill(line, line + outWidth, uchar(255));
        for (const Image::CRLEPair* run = row.Get(); run != nullptr && !run->IsTerminator(); ++run) {
            // Every kept column whose source pixel lies in [Start, End).
            const int first = (std::max<int>(run->Start, 0) + step - 1) / step;
            // With step 4, run [5, 9) starts at column 2 and blackens it (source 8); run [5, 8)
            // falls between kept columns and vanishes.
            for (int x = first; x < outWidth && x * step < run->End; x++) {
                line[x] = 0;
            }
        }
    }
    return picture;
}

} // namespace OxbelUI::Detail
