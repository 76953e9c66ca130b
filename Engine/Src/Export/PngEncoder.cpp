/*
 * Turns a raster into a PNG held in memory: the rows are gathered into one buffer, deflated
 * together by zlib and wrapped in chunks after the signature. The header chunk must come first and
 * the empty end chunk last. No state is kept between calls.
 */
#include "PngEncoder.h"

#include <zlib.h>

#include "OxObj/Exception.h"

namespace Engine::Export {

namespace {

void AppendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// The length counts the data alone, but the checksum covers type and data, so both are joined
// before crc32 runs. The type must have four characters.
void AppendChunk(std::string& out, const char* type, const std::string& data) {
    AppendBigEndian(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    AppendBigEndian(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                     static_cast<uInt>(body.size()))));
}

} // namespace

std::string CPngEncoder::Encode(const CPageRaster& raster) {
    if (raster.Width() == 0 || raster.Height() == 0) {
        return {};
    }
    // Rows lie in the raster without padding: 100 colour pixels take 300 bytes, 301 with the
    // filter byte.
    const size_t rowBytes = static_cast<size_t>(raster.Width()) * raster.Channels();
    std::string rows;
    rows.reserve((rowBytes + 1) * raster.Height());
    for (int y = 0; y < raster.Height(); y++) {
        rows.push_back('\0'); // filter type: none
        const unsigned char* row = raster.Pixels().data() + rowBytes * y;
        rows.append(reinterpret_cast<const char*>(row), rowBytes);
    }
    // Goes into compress2 as the buffer's capacity and comes back as the bytes written; without
    // the later resize, zero bytes would trail the stream.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                  static_cast<uLong>(rows.size()), Z_BEST_SPEED) != Z_OK) {
        OX_INTERNAL_ERROR();
    }
    packed.resize(packedSize);

    std::string header;
    AppendBigEndian(header, static_cast<uint32_t>(raster.Width()));
    AppendBigEndian(header, static_cast<uint32_t>(raster.Height()));
    header.push_back(8);                              // bits a channel
    header.push_back(raster.Channels() == 3 ? 2 : 0); // colour type: truecolour or grey
    header.append(3, '\0');                           // compression, filter, interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

} // namespace Engine::Export
