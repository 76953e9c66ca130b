/*
 * Writes pages as a PDF in which each page is its scanned picture with a text layer. Write
 * collects all pages in a PDF in memory, adds the archive parts when asked for, and only then
 * creates the file. AddImagePage builds one page: PageImage supplies the picture, and the page's
 * document model supplies the size and the text. Streams are compressed as they are made, so the
 * writer at the end is told to leave them alone.
 */
#include "SearchablePdfWriter.h"

#include <exception>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "DocumentBuilder.h"
#include "ExportErrors.h"
#include "IccProfile.h"
#include "OxObj/Exception.h"
#include "PageRaster.h"
#include "PageTurn.h"
#include "PdfStreams.h"
#include "PdfTextLayer.h"
#include "Redaction.h"

namespace Engine::Export {

namespace {

// Used for both the XMP metadata and the Info dictionary, which must agree in an archive file.
const char* const producer = "Calvex";

// Fixed notation, because PDF numbers can't have an exponent; 595.2 becomes "595.200".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", value);
    return text;
}

QPDFObjectHandle PageImage(QPDF& pdf, IBatchPage* page, const CExportOptions& options) {
    IBatchPageImage* image = page->GetPageImage();
    // The colour image is preferred; the other one serves when there is none.
    CPageRaster raster = CPageRaster::Read(image->GetColorImage() ? image->GetColorImage() : image->GetImage());
    // Blackened before any reduction, while the raster still has the pixel grid it was read with;
    // the reduced picture is then made from the blackened pixels.
    for (const OxObj::CRect& rect : RedactedRectsOf(page->GetLayoutPage())) {
        raster.Blacken(rect);
    }
    const int resolution = page->GetResolution();
    // The resolution is only ever lowered: with a page at 300, a setting of 150 reduces it, while
    // 0 or 400 leaves it as it is.
    if (options.PdfResolution > 0 && options.PdfResolution < resolution) {
        raster = raster.Reduced(options.PdfResolution, resolution);
    }
    QPDFObjectHandle stream;
    std::string colorSpace = raster.Channels() == 3 ? "/DeviceRGB" : "/DeviceGray";
    int bits = 8;
    // A black and white raster takes one bit per pixel instead of eight; bits must match the data
    // packed here, since readers unpack the stream by it.
    if (raster.IsBlackWhite()) {
        stream = CPdfStreams::Flate(pdf, raster.PackedBits());
        bits = 1;
    } else {
        stream = CPdfStreams::Flate(pdf, std::string(raster.Pixels().begin(), raster.Pixels().end()));
    }
    QPDFObjectHandle dictionary = stream.getDict();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    // Width and height are those after the reduction, not the page's.
    dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(raster.Width()));
    dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(raster.Height()));
    dictionary.replaceKey("/ColorSpace", QPDFObjectHandle::newName(colorSpace));
    dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(bits));
    return stream;
}

} // namespace

void CSearchablePdfWriter::AddImagePage(QPDF& pdf, QPDFPageDocumentHelper& pages, IBatchPage* page,
                                        const QPDFObjectHandle& font, const CExportOptions& options) {
    const CDocPage document = CDocumentBuilder(false).Build(page);
    // The page size comes from the document's own pixels and resolution, so reducing the picture
    // doesn't change it.
    const double width = PixelsToPoints(document.Width, document.Resolution);
    const double height = PixelsToPoints(document.Height, document.Resolution);
    // A PDF image fills a unit square, so the matrix stretches it to the page: 595.2 by 841.8
    // points gives "595.200 0 0 841.800 0 0 cm". The q and Q keep this scale away from the text
    // layer, which is drawn after the picture.
    std::string content = "q " + Number(width) + " 0 0 " + Number(height) + " 0 0 cm /Im0 Do Q\n";
    content += CPdfTextLayer::Content(document);

    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle images = QPDFObjectHandle::newDictionary();
    // The name must be the one that the content stream draws.
    images.replaceKey("/Im0", PageImage(pdf, page, options));
    resources.replaceKey("/XObject", images);
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    // One font object made by Write is shared by all pages.
    fonts.replaceKey(CPdfTextLayer::FontResourceName, font);
    resources.replaceKey("/Font", fonts);

    QPDFObjectHandle pageObject = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + Number(width) + " " + Number(height) + "] >>"));
    pageObject.replaceKey("/Resources", resources);
    pageObject.replaceKey("/Contents", CPdfStreams::Flate(pdf, content));
    // A page read turned upright is shown as it lay, its text layer with it.
    if (const int turn = SourceTurnDegrees(page); turn != 0) {
        pageObject.replaceKey("/Rotate", QPDFObjectHandle::newInteger(turn));
    }
    // False appends the page at the end, so the pages keep the order of the list.
    pages.addPage(QPDFPageObjectHelper(pageObject), false);
}

namespace {

// Declares the file as PDF/A part 2, conformance level B.
std::string ArchiveMetadata() {
    return std::string("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n") +
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
           "<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n</rdf:Description>\n"
           "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
           "<pdf:Producer>" +
           producer + "</pdf:Producer>\n</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// Adds what an archive file needs beyond its pages: the metadata, an output intent with its colour
// profile, and the Info dictionary.
void MakeArchive(QPDF& pdf) {
    QPDFObjectHandle root = pdf.getRoot();
    // Made directly, not through CPdfStreams, so that the metadata stays uncompressed and readable
    // as plain text.
    QPDFObjectHandle metadata = QPDFObjectHandle::newStream(&pdf, ArchiveMetadata());
    metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    root.replaceKey("/Metadata", metadata);

    QPDFObjectHandle profile = CPdfStreams::Flate(pdf, CIccProfile::RgbDisplayProfile());
    // The number of colour components in the profile, three for RGB.
    profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
    QPDFObjectHandle intent = QPDFObjectHandle::parse("<< /Type /OutputIntent /S /GTS_PDFA1 "
                                                      "/OutputConditionIdentifier (sRGB) /Info (RGB display) >>");
    intent.replaceKey("/DestOutputProfile", profile);
    root.replaceKey("/OutputIntents", QPDFObjectHandle::newArray({pdf.makeIndirectObject(intent)}));

    QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    info.replaceKey("/Producer", QPDFObjectHandle::newString(producer));
    pdf.getTrailer().replaceKey("/Info", info);
}

} // namespace

bool CSearchablePdfWriter::Write(const std::vector<IBatchPage*>& pages, const CExportOptions& options,
                                 const std::string& path, CExportProgress& progress) {
    try {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFPageDocumentHelper pageTree(pdf);
        const QPDFObjectHandle font = CPdfTextLayer::MakeFont(pdf);
        for (IBatchPage* page : pages) {
            AddImagePage(pdf, pageTree, page, font, options);
            if (!progress.Step()) {
                // A stop leaves before the writer exists, so nothing is written at the path.
                return false;
            }
        }
        const bool archive = options.PdfKind == EPK_Archive;
        if (archive) {
            MakeArchive(pdf);
        }
        QPDFWriter writer(pdf, path.c_str());
        writer.setCompressStreams(false); // compressed above
        // Keeps the writer from unpacking the Flate streams, which it would then write out plain.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setObjectStreamMode(qpdf_o_disable);
        // PDF/A-2 is based on PDF 1.7.
        writer.setMinimumPDFVersion(archive ? "1.7" : "1.5");
        writer.write();
    } catch (const std::exception& failure) {
        RaiseExportError(ERR_ENGINE_EXPORT_PDF_FAILED, OxObj::CUnicodeString::FromUtf8(path),
                         OxObj::CUnicodeString::FromUtf8(failure.what()));
    }
    return true;
}

} // namespace Engine::Export
