// Searchable PDF (format 6) and archive PDF (format 20): each page its page
// image, with the invisible text layer of its words on top. The image is
// reduced to the PDF group's resolution when that is lower than the page's.
// A searchable (not archive) page that is one image of its source file, drawn
// over the whole page upright (at any scale) and unchanged since (but for
// the straightening, which the page then draws it turned by), keeps that
// image's own data (the scan's JPEG as it is) unless it is to be reduced.
// A page's redacted areas are black in its image and its words there are
// left out of the text layer; the stamps placed on it are drawn on its image
// and their text is in the text layer. An archive file is PDF 1.7 without object streams, with XMP metadata
// naming it PDF/A-2b, an RGB output intent and every font embedded.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "DocumentModel.h"
#include "AtomicFile.h"
#include "Engine/Batch.h"
#include "ExportParamsImpl.h"
#include "ExportProgress.h"

class QPDF;
class QPDFObjectHandle;
class QPDFPageDocumentHelper;

namespace Engine::Export {

class CSearchablePdfWriter {
public:
    // Writes the pages as the content of file; false when progress asked to stop (the file
    // is then incomplete). A qpdf failure is ERR_ENGINE_EXPORT_PDF_FAILED.
    static bool Write(const std::vector<IBatchPage*>& pages, const CExportOptions& options, CAtomicFile& file,
                      CExportProgress& progress);
    // Appends the page as its page image (black in its redacted areas) with
    // the text layer of its words; font is the text layer's font.
    static void AddImagePage(QPDF& pdf, QPDFPageDocumentHelper& pages, IBatchPage* page, const QPDFObjectHandle& font,
                             const CExportOptions& options);

    // What a page of the file needs that does not touch the file being
    // written (its document, its image compressed): made on any thread.
    struct CPreparedPage {
        CDocPage Document;
        // The source file's image object kept as it is (SourceObject 0:
        // none; the page image is packed).
        std::string SourceFile;
        std::string SourcePassword;
        int SourceObject = 0;
        int SourceGeneration = 0;
        // The angle the page preparation turned the source image by to
        // straighten the page (the kept image is drawn turned alike).
        double SourceStraightenedDegrees = 0;
        std::string PackedImage; // Flate-compressed
        int ImageWidth = 0;
        int ImageHeight = 0;
        int Bits = 8;
        const char* ColorSpace = "/DeviceGray";
        int TurnDegrees = 0;
    };
    // With keepSource, a page whose image may be its source's image object
    // names that object in place of its packed image.
    static CPreparedPage Prepare(IBatchPage* page, const CExportOptions& options, bool keepSource);
    // The source files opened to copy their image objects from, by path
    // (null: it could not be opened); they must outlive the file's writing.
    using CSourceFiles = std::map<std::string, std::unique_ptr<QPDF>>;
    // Appends the prepared page (see AddImagePage). Gives false, and appends
    // nothing, when the prepared page names a source image object that
    // cannot be copied as the page's image (sources null, the file not
    // opened, the object no plain image). With sharedImages, a packed image
    // already in the file with the same size, kind and bytes is used again
    // instead of being added once more (the pictures of white paper pages).
    using CSharedImages = std::map<std::tuple<int, int, int, std::string, std::string>, QPDFObjectHandle>;
    static bool AddPrepared(QPDF& pdf, QPDFPageDocumentHelper& pages, const CPreparedPage& prepared,
                            const QPDFObjectHandle& font, CSourceFiles* sources, CSharedImages* sharedImages = nullptr);
};

} // namespace Engine::Export
