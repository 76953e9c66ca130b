/*
 * Compresses data with zlib and wraps it in PDF streams marked as Flate. Packing is separate from
 * making the stream, so only the latter touches the PDF object.
 */
#include "PdfStreams.h"

#include <zlib.h>

#include "OxObj/Exception.h"

namespace Engine::Export {

QPDFObjectHandle CPdfStreams::Flate(QPDF& pdf, const std::string& data) { return FromPacked(pdf, Packed(data)); }

std::string CPdfStreams::Packed(const std::string& data) {
    // The bound covers the worst case, so one call suffices; compress2 then sets size to the
    // length really used.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        OX_INTERNAL_ERROR();
    }
    packed.resize(size);
    return packed;
}

QPDFObjectHandle CPdfStreams::FromPacked(QPDF& pdf, const std::string& packed) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    stream.replaceStreamData(packed, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    return stream;
}

} // namespace Engine::Export
