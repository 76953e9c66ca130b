#include "PdfStreams.h"

#include <zlib.h>

#include <algorithm>

#include "OxObj/Exception.h"

namespace Engine::Export {

QPDFObjectHandle CPdfStreams::Flate(QPDF& pdf, const std::string& data) { return FromPacked(pdf, Packed(data)); }

namespace {

std::string PackedAt(std::string_view data, int level) {
    // Compressed in steps into a string that grows as the output comes: an
    // output buffer of the input's bound would be as large as the page's
    // pixels, and the string would keep that capacity.
    constexpr size_t step = 64 * 1024;
    z_stream stream{};
    if (deflateInit(&stream, level) != Z_OK) {
        OX_INTERNAL_ERROR();
    }
    std::string packed;
    unsigned char output[step];
    int status = Z_OK;
    for (size_t offset = 0;;) {
        // zlib counts in 32 bits: the input is handed on in parts.
        const size_t part = std::min<size_t>(data.size() - offset, 1u << 30);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + offset));
        stream.avail_in = static_cast<uInt>(part);
        const bool last = offset + part == data.size();
        do {
            stream.next_out = output;
            stream.avail_out = sizeof(output);
            status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_ERROR) {
                deflateEnd(&stream);
                OX_INTERNAL_ERROR();
            }
            packed.append(reinterpret_cast<const char*>(output), sizeof(output) - stream.avail_out);
        } while (stream.avail_out == 0);
        if (last) {
            break;
        }
        offset += part;
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        OX_INTERNAL_ERROR();
    }
    packed.shrink_to_fit();
    return packed;
}

} // namespace

std::string CPdfStreams::Packed(std::string_view data) { return PackedAt(data, Z_DEFAULT_COMPRESSION); }

std::string CPdfStreams::PackedImage(std::string_view pixels) { return PackedAt(pixels, Z_BEST_SPEED); }

QPDFObjectHandle CPdfStreams::FromPacked(QPDF& pdf, const std::string& packed) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    stream.replaceStreamData(packed, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    return stream;
}

} // namespace Engine::Export
