// Streams of the PDF writers compressed here, so that QPDFWriter can leave
// the streams that must stay plain (an archive file's metadata) as they are.
#pragma once

#include <string>
#include <string_view>

#include <qpdf/QPDF.hh>

namespace Engine::Export {

class CPdfStreams {
public:
    // A new stream of the data, Flate-compressed.
    static QPDFObjectHandle Flate(QPDF& pdf, const std::string& data);
    // The data Flate-compressed (on any thread), and a new stream of data
    // compressed so. The result holds no more memory than its bytes need: a
    // page's packed image is kept until the page is written, and several
    // pages are packed at once.
    static std::string Packed(std::string_view data);
    // A page image Flate-compressed at zlib's quickest level: a scan's grain
    // packs hardly smaller at the default level (a grey page two per cent),
    // which takes half as long again, and every page of a run pays it.
    static std::string PackedImage(std::string_view pixels);
    static QPDFObjectHandle FromPacked(QPDF& pdf, const std::string& packed);
};

} // namespace Engine::Export
