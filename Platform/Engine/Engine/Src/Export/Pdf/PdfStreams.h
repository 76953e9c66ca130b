// Streams of the PDF writers compressed here, so that QPDFWriter can leave
// the streams that must stay plain (an archive file's metadata) as they are.
#pragma once

#include <string>

#include <qpdf/QPDF.hh>

namespace Engine::Export {

class CPdfStreams {
public:
    // A new stream of the data, Flate-compressed.
    static QPDFObjectHandle Flate(QPDF& pdf, const std::string& data);
    // The data Flate-compressed (on any thread), and a new stream of data
    // compressed so.
    static std::string Packed(const std::string& data);
    static QPDFObjectHandle FromPacked(QPDF& pdf, const std::string& packed);
};

} // namespace Engine::Export
