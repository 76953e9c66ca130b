/*
 * Brightens or darkens a grey image column by column while the host pulls its rows. The
 * constructor checks and stores the reader, size and gains; FetchLine then computes a row straight
 * from the source into the sink's buffer.
 */
#include "Stages/CorrectedImages/DeshadeGrayImageFetcher.h"

#include <algorithm>

namespace {
constexpr int White = 255;
} // namespace

CDeshadeGrayImageFetcher::CDeshadeGrayImageFetcher(Image::IImage* image, const std::vector<double>& columnGains)
    : source(image) {
    if (image == nullptr || image->GetColorKind() != Image::CK_Gray) {
        OX_INTERNAL_ERROR_AT("DeshadeGrayImageFetcher", 11);
        return;
    }
    reader = OxObj::CastObject<Image::IGrayImageReader>(image->GetReader().Get());
    width = image->GetInfo()->GetWidth();
    height = image->GetInfo()->GetHeight();
    if (static_cast<int>(columnGains.size()) != width) {
        OX_INTERNAL_ERROR_AT("DeshadeGrayImageFetcher", 16);
        return;
    }
    gains = columnGains;
}

bool CDeshadeGrayImageFetcher::FetchLine(int y, Image::IGrayRowSink* sink) {
    if (y < 0 || y >= height) {
        OX_INTERNAL_ERROR_AT("DeshadeGrayImageFetcher", 27);
        return false;
    }
    const Image::CGrayColor* row = reader->GetRow(y);
    Image::CGrayColor* out = sink->GetRowBuffer(y);
    for (int x = 0; x < width; x++) {
        const int darkness = White - row[x].Value;
        // The product is cut to a whole number: value 200 with gain 1.5 has darkness 55, scaled to
        // 82, and becomes 173. Value 100 with gain 3 would give -210 and is clamped to 0.
        const int scaled = static_cast<int>(gains[x] * darkness);
        out[x].Value = static_cast<BYTE>(std::clamp(White - scaled, 0, White));
    }
    const bool more = sink->RowDone(y);
    reader->ReleaseRow(y);
    return more;
}
