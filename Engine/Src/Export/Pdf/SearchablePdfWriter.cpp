#include "SearchablePdfWriter.h"

#include <algorithm>
#include <exception>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "BatchPage.h"
#include "BlankPages.h"
#include "DocumentBuilder.h"
#include "EngineSettings.h"
#include "ExportErrors.h"
#include "IccProfile.h"
#include "OxObj/Exception.h"
#include "PageRaster.h"
#include "StampPainter.h"
#include "PagesInOrder.h"
#include "PageTurn.h"
#include "PdfStreams.h"
#include "PdfTextLayer.h"
#include "PdfToolkit/QpdfFile.h"
#include "Redaction.h"
#include "Win/ReplacementFile.h"

namespace Engine::Export {

namespace {

const char* const producer = "Calvex";

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", value);
    return text;
}


// The source image object a page's image may be written as: the page is one
// image of its source file, unchanged but for the straightening (the angle
// in straightened), and nothing is drawn onto it or reduced for the file
// (none otherwise).
CSourceImage KeptSourceImage(IBatchPage* page, const CExportOptions& options, double& straightened) {
    straightened = 0;
    auto* own = dynamic_cast<CBatchPage*>(page);
    if (own == nullptr || options.PdfKind == EPK_Archive || page->GetSource()->GetKind() != PSK_File ||
        (options.PdfResolution > 0 && options.PdfResolution < page->GetResolution())) {
        return CSourceImage();
    }
    IAnalysisPage* layoutPage = page->GetLayoutPage();
    const std::vector<CMarkedArea>* marked = MarkedAreasOf(layoutPage->GetLayout());
    if (!RedactedRectsOf(layoutPage).empty() ||
        (marked != nullptr &&
         std::any_of(marked->begin(), marked->end(), [](const CMarkedArea& area) { return area.Kind == MAK_Stamp; }))) {
        return CSourceImage();
    }
    return own->GetUnchangedSourceImage(straightened);
}

// The source file's image object as a plain image the output may hold as it
// is: a stream of an image with samples, no mask or soft mask of its own
// (null handle otherwise).
QPDFObjectHandle PlainSourceImage(CSearchablePdfWriter::CSourceFiles& sources,
                                  const CSearchablePdfWriter::CPreparedPage& prepared) {
    auto found = sources.find(prepared.SourceFile);
    if (found == sources.end()) {
        std::unique_ptr<QPDF> opened = std::make_unique<QPDF>();
        try {
            opened->setSuppressWarnings(true);
            // Read whole where it is small enough: the image data is copied
            // out of the file only when the output is written, and another
            // program saving over the source in place meanwhile must not
            // change it.
            PdfToolkit::ProcessPdfFile(*opened, prepared.SourceFile, prepared.SourcePassword.c_str());
        } catch (const std::exception&) {
            opened.reset();
        }
        found = sources.emplace(prepared.SourceFile, std::move(opened)).first;
    }
    if (!found->second) {
        return QPDFObjectHandle();
    }
    QPDFObjectHandle image = found->second->getObjectByID(prepared.SourceObject, prepared.SourceGeneration);
    if (!image.isStream()) {
        return QPDFObjectHandle();
    }
    QPDFObjectHandle dictionary = image.getDict();
    const auto isName = [&](const char* key, const char* name) {
        QPDFObjectHandle value = dictionary.getKey(key);
        return value.isName() && value.getName() == name;
    };
    const auto isPositive = [&](const char* key) {
        QPDFObjectHandle value = dictionary.getKey(key);
        return value.isInteger() && value.getIntValue() > 0;
    };
    QPDFObjectHandle imageMask = dictionary.getKey("/ImageMask");
    if (!isName("/Subtype", "/Image") || !isPositive("/Width") || !isPositive("/Height") ||
        dictionary.hasKey("/SMask") || dictionary.hasKey("/Mask") || dictionary.hasKey("/SMaskInData") ||
        (imageMask.isBool() && imageMask.getBoolValue())) {
        return QPDFObjectHandle();
    }
    return image;
}

} // namespace

CSearchablePdfWriter::CPreparedPage CSearchablePdfWriter::Prepare(IBatchPage* page, const CExportOptions& options,
                                                                  bool keepSource) {
    // Kept from the page cache while it is read: other threads prepare other pages.
    const CPageInWork reading(page);
    CPreparedPage prepared;
    prepared.Document = CDocumentBuilder(false).Build(page);
    prepared.TurnDegrees = SourceTurnDegrees(page);
    if (keepSource) {
        double straightened = 0;
        const CSourceImage kept = KeptSourceImage(page, options, straightened);
        if (kept.IsSet()) {
            // The scan's own data goes into the file: nothing is read or packed.
            prepared.SourceFile = page->GetSource()->GetPath().ToUtf8();
            prepared.SourcePassword = page->GetSource()->GetPassword().Ptr();
            prepared.SourceObject = kept.number;
            prepared.SourceGeneration = kept.generation;
            prepared.SourceStraightenedDegrees = straightened;
            return prepared;
        }
    }
    IBatchPageImage* image = page->GetPageImage();
    CPageRaster raster = CPageRaster::Read(image->GetColorImage() ? image->GetColorImage() : image->GetImage());
    for (const OxObj::CRect& rect : RedactedRectsOf(page->GetLayoutPage())) {
        raster.Blacken(rect);
    }
    const int resolution = page->GetResolution();
    // The stamps the user placed, where they stand on the page image.
    if (const std::vector<CMarkedArea>* marked = MarkedAreasOf(page->GetLayoutPage()->GetLayout())) {
        CStampPainter::Paint(raster, *marked, resolution);
    }
    if (options.PdfResolution > 0 && options.PdfResolution < resolution) {
        raster = raster.Reduced(options.PdfResolution, resolution);
    }
    prepared.ColorSpace = raster.Channels() == 3 ? "/DeviceRGB" : "/DeviceGray";
    if (raster.IsBlackWhite()) {
        prepared.PackedImage = CPdfStreams::PackedImage(raster.PackedBits());
        prepared.Bits = 1;
    } else {
        prepared.PackedImage = CPdfStreams::PackedImage(
                std::string_view(reinterpret_cast<const char*>(raster.Pixels().data()), raster.Pixels().size()));
    }
    prepared.ImageWidth = raster.Width();
    prepared.ImageHeight = raster.Height();
    return prepared;
}

void CSearchablePdfWriter::AddImagePage(QPDF& pdf, QPDFPageDocumentHelper& pages, IBatchPage* page,
                                        const QPDFObjectHandle& font, const CExportOptions& options) {
    AddPrepared(pdf, pages, Prepare(page, options, false), font, nullptr);
}

namespace {

// The key of a packed picture: its bytes alone do not tell its size (white
// pages of two shapes pack alike).
CSearchablePdfWriter::CSharedImages::key_type ImageKey(const CSearchablePdfWriter::CPreparedPage& prepared) {
    return {prepared.ImageWidth, prepared.ImageHeight, prepared.Bits, prepared.ColorSpace, prepared.PackedImage};
}

} // namespace

bool CSearchablePdfWriter::AddPrepared(QPDF& pdf, QPDFPageDocumentHelper& pages, const CPreparedPage& prepared,
                                       const QPDFObjectHandle& font, CSourceFiles* sources,
                                       CSharedImages* sharedImages) {
    QPDFObjectHandle stream;
    if (prepared.SourceObject > 0) {
        QPDFObjectHandle source = sources != nullptr ? PlainSourceImage(*sources, prepared) : QPDFObjectHandle();
        if (!source.isStream()) {
            return false;
        }
        stream = pdf.copyForeignObject(source);
        // What belongs to the source document alone (an optional-content
        // group, its metadata) does not come along.
        stream.getDict().removeKey("/OC");
        stream.getDict().removeKey("/Metadata");
    } else if (const auto kept =
                       sharedImages != nullptr ? sharedImages->find(ImageKey(prepared)) : CSharedImages::iterator();
               sharedImages != nullptr && kept != sharedImages->end()) {
        stream = kept->second;
    } else {
        stream = CPdfStreams::FromPacked(pdf, prepared.PackedImage);
        QPDFObjectHandle dictionary = stream.getDict();
        dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(prepared.ImageWidth));
        dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(prepared.ImageHeight));
        dictionary.replaceKey("/ColorSpace", QPDFObjectHandle::newName(prepared.ColorSpace));
        dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(prepared.Bits));
        if (sharedImages != nullptr) {
            sharedImages->emplace(ImageKey(prepared), stream);
        }
    }
    const CDocPage& document = prepared.Document;
    const double width = PixelsToPoints(document.Width, document.Resolution);
    const double height = PixelsToPoints(document.Height, document.Resolution);
    // A kept source image of a straightened page is drawn turned as the
    // preparation turned it: the page shows what the words were read from,
    // the paper brought in at the corners white.
    const std::string straightening =
            prepared.SourceObject > 0 ? SourceToStraightenedMatrix(width, height, prepared.SourceStraightenedDegrees)
                                      : std::string();
    std::string content = "q " + straightening + Number(width) + " 0 0 " + Number(height) + " 0 0 cm /Im0 Do Q\n";
    content += CPdfTextLayer::Content(document);

    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle images = QPDFObjectHandle::newDictionary();
    images.replaceKey("/Im0", stream);
    resources.replaceKey("/XObject", images);
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey(CPdfTextLayer::FontResourceName, font);
    resources.replaceKey("/Font", fonts);

    QPDFObjectHandle pageObject = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + Number(width) + " " + Number(height) + "] >>"));
    pageObject.replaceKey("/Resources", resources);
    pageObject.replaceKey("/Contents", CPdfStreams::Flate(pdf, content));
    // A page read turned upright is shown as it lay, its text layer with it.
    if (prepared.TurnDegrees != 0) {
        pageObject.replaceKey("/Rotate", QPDFObjectHandle::newInteger(prepared.TurnDegrees));
    }
    pages.addPage(QPDFPageObjectHelper(pageObject), false);
    return true;
}

namespace {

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

void MakeArchive(QPDF& pdf) {
    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle metadata = QPDFObjectHandle::newStream(&pdf, ArchiveMetadata());
    metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    root.replaceKey("/Metadata", metadata);

    QPDFObjectHandle profile = CPdfStreams::Flate(pdf, CIccProfile::RgbDisplayProfile());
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
                                 CAtomicFile& file, CExportProgress& progress) {
    try {
        // The sources whose image objects the file holds are read while it is written.
        CSourceFiles sources;
        QPDF pdf;
        pdf.emptyPDF();
        QPDFPageDocumentHelper pageTree(pdf);
        const QPDFObjectHandle font = CPdfTextLayer::MakeFont(pdf);
        // The pages are prepared by as many threads as the recognition has
        // workers, and added to the file here in their order; a prepared
        // page's image is not read again. A prepared page holds its
        // compressed image: no more are held than there are threads.
        const int workers = RecognitionWorkers();
        CBlankPages<CPreparedPage> blankPages;
        // Thousands of white pages share one picture of each size in the
        // file, not one copy each.
        CSharedImages blankImages;
        const bool completed = ForPagesInOrder<CPreparedPage>(
                pages.size(), workers, workers,
                [&](size_t i) {
                    // White paper is never turned: the kept page is the page.
                    return blankPages.MadeOf(pages[i], [&] {
                        CPreparedPage prepared = Prepare(pages[i], options, true);
                        LetConvertedPageGo(pages[i]);
                        return prepared;
                    });
                },
                [&](size_t i, CPreparedPage& prepared) {
                    // A source image that cannot be copied: the page image is packed after all.
                    CSharedImages* shared = CBlankPages<CPreparedPage>::IsBlankPaper(pages[i]) ? &blankImages : nullptr;
                    if (!AddPrepared(pdf, pageTree, prepared, font, &sources, shared)) {
                        AddPrepared(pdf, pageTree, Prepare(pages[i], options, false), font, nullptr);
                    }
                    return progress.Step();
                });
        if (!completed) {
            return false;
        }
        const bool archive = options.PdfKind == EPK_Archive;
        if (archive) {
            MakeArchive(pdf);
        }
        file.WriteReplacement([&](Win::CReplacementFile& replacement) {
            return PdfToolkit::WritePdfFile(pdf, replacement, file.TargetPath(), [&](QPDFWriter& writer) {
                writer.setCompressStreams(false); // compressed above
                writer.setDecodeLevel(qpdf_dl_none);
                writer.setObjectStreamMode(qpdf_o_disable);
                writer.setMinimumPDFVersion(archive ? "1.7" : "1.5");
            });
        });
    } catch (const std::exception& failure) {
        RaiseExportError(ERR_ENGINE_EXPORT_PDF_FAILED, OxObj::CUnicodeString::FromUtf8(file.TargetPath()),
                         OxObj::CUnicodeString::FromUtf8(failure.what()));
    }
    return true;
}

} // namespace Engine::Export
