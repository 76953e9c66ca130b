#include "PdfOverlayWriter.h"

#include <map>
#include <memory>
#include <set>
#include <utility>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "DocumentBuilder.h"
#include "ExportErrors.h"
#include "OxObj/Exception.h"
#include "PageTurn.h"
#include "PdfTextLayer.h"
#include "PdfToolkit/QpdfFile.h"
#include "Redaction.h"
#include "SearchablePdfWriter.h"
#include "Win/ReplacementFile.h"

namespace Engine::Export {

namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", value);
    return text;
}

// The matrix that takes the page image's space (points, origin bottom left,
// the page as shown) to the page's user space: the crop box's origin and the
// page's turn.
std::string ImageToUserSpace(QPDFPageObjectHelper& page) {
    const QPDFObjectHandle::Rectangle box = page.getCropBox().getArrayAsRectangle();
    QPDFObjectHandle rotateObject = page.getAttribute("/Rotate", false);
    int rotate = rotateObject.isInteger() ? static_cast<int>(rotateObject.getIntValue()) : 0;
    rotate = ((rotate % 360) + 360) % 360;
    double a = 1, b = 0, c = 0, d = 1, e = box.llx, f = box.lly;
    switch (rotate) {
    case 90:
        a = 0, b = 1, c = -1, d = 0, e = box.urx, f = box.lly;
        break;
    case 180:
        a = -1, b = 0, c = 0, d = -1, e = box.urx, f = box.ury;
        break;
    case 270:
        a = 0, b = -1, c = 1, d = 0, e = box.llx, f = box.ury;
        break;
    default:
        break;
    }
    return Number(a) + " " + Number(b) + " " + Number(c) + " " + Number(d) + " " + Number(e) + " " + Number(f) +
           " cm\n";
}

// The matrices that take the text layer's space (the page as the analysis
// read it) to the page's user space: back through the quarter turn that
// made it upright and the small turn that straightened it, to the page as
// shown, then into user space.
std::string LayerToUserSpace(QPDFPageObjectHelper& added, const CDocPage& document, IBatchPage* page) {
    const int turn = SourceTurnDegrees(page);
    const bool across = turn == 90 || turn == 270;
    const double width = PixelsToPoints(across ? document.Height : document.Width, document.Resolution);
    const double height = PixelsToPoints(across ? document.Width : document.Height, document.Resolution);
    return ImageToUserSpace(added) + StraightenedToSourceMatrix(width, height, SourceStraightenedDegrees(page)) +
           UprightToSourceMatrix(document, turn);
}

void AddFontResource(QPDFPageObjectHelper& page, const QPDFObjectHandle& font) {
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page.getObjectHandle().replaceKey("/Resources", resources);
    }
    QPDFObjectHandle fonts = resources.getKey("/Font");
    // A font dictionary shared with other pages is copied before it changes.
    fonts = fonts.isDictionary() ? fonts.shallowCopy() : QPDFObjectHandle::newDictionary();
    fonts.replaceKey(CPdfTextLayer::FontResourceName, font);
    resources.replaceKey("/Font", fonts);
}

// Empties a source page that is not written: an outline entry, a link or
// the structure tree of the source may still point to it, and what it drew
// must not reach the output through them.
void EmptySourcePage(QPDF& pdf, QPDFPageObjectHelper page) {
    QPDFObjectHandle object = page.getObjectHandle();
    object.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, ""));
    object.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    object.removeKey("/Annots");
    object.removeKey("/Thumb");
    object.removeKey("/PieceInfo");
}

struct CSource {
    std::unique_ptr<QPDF> Pdf;
    std::vector<QPDFPageObjectHelper> Pages;
};

} // namespace

bool CPdfOverlayWriter::Write(const std::vector<IBatchPage*>& pages, const CExportOptions& options, CAtomicFile& file,
                              CExportProgress& progress) {
    try {
        std::map<std::string, CSource> sources;
        QPDF* output = nullptr;
        for (IBatchPage* page : pages) {
            IBatchPageSource* source = page->GetSource();
            if (source->GetKind() != PSK_File) {
                RaiseExportError(ERR_ENGINE_EXPORT_NO_SOURCE_PDF,
                                 OxObj::CUnicodeString::FromUtf8(std::to_string(page->GetPageNumber())));
            }
            const std::string file = source->GetPath().ToUtf8();
            if (sources.count(file) == 0) {
                CSource opened;
                opened.Pdf = std::make_unique<QPDF>();
                const std::string password = file == options.PdfSourceFile ? options.PdfPassword : std::string();
                // Read whole where it is small enough: the pages are copied out
                // of the source when the output is written, as they were opened.
                PdfToolkit::ProcessPdfFile(*opened.Pdf, file, password.c_str());
                opened.Pages = QPDFPageDocumentHelper(*opened.Pdf).getAllPages();
                sources.emplace(file, std::move(opened));
            }
            if (output == nullptr) {
                output = sources[file].Pdf.get();
            }
        }
        if (output == nullptr) {
            OX_INTERNAL_ERROR(); // the caller exports at least one page
        }
        // The output is the first source itself, so that its document-level
        // objects and its encryption stay; its pages are replaced by the
        // exported ones in their order.
        QPDFPageDocumentHelper tree(*output);
        for (QPDFPageObjectHelper& old : tree.getAllPages()) {
            tree.removePage(old);
        }
        const QPDFObjectHandle font = CPdfTextLayer::MakeFont(*output);
        // Source pages written as images, and those written as they are.
        std::set<std::pair<CSource*, int>> redactedPages;
        std::set<std::pair<CSource*, int>> keptPages;
        for (IBatchPage* page : pages) {
            CSource& source = sources[page->GetSource()->GetPath().ToUtf8()];
            const int index = page->GetSource()->GetIndex();
            if (index < 0 || index >= static_cast<int>(source.Pages.size())) {
                RaiseExportError(ERR_ENGINE_EXPORT_NO_SOURCE_PDF,
                                 OxObj::CUnicodeString::FromUtf8(std::to_string(page->GetPageNumber())));
            }
            // A page with redacted areas is written as its page image,
            // black there, so that nothing of the source's drawing or text
            // under them is kept.
            if (!RedactedRectsOf(page->GetLayoutPage()).empty()) {
                CSearchablePdfWriter::AddImagePage(*output, tree, page, font, options);
                redactedPages.insert({&source, index});
                if (!progress.Step()) {
                    return false;
                }
                continue;
            }
            keptPages.insert({&source, index});
            tree.addPage(source.Pages[index], false);
            QPDFPageObjectHelper added = tree.getAllPages().back();
            const CDocPage document = CDocumentBuilder(false).Build(page);
            const std::string layer = document.OwnText ? std::string() : CPdfTextLayer::Content(document);
            if (!layer.empty()) {
                AddFontResource(added, font);
                // The page's own content is wrapped, so that a graphics
                // state it leaves behind cannot move the layer.
                added.addPageContents(QPDFObjectHandle::newStream(output, "q\n"), true);
                added.addPageContents(
                        QPDFObjectHandle::newStream(output, "\nQ\nq\n" + LayerToUserSpace(added, document, page) +
                                                                    layer + "Q\n"),
                        false);
            }
            if (!progress.Step()) {
                return false;
            }
        }
        for (const auto& [source, index] : redactedPages) {
            if (keptPages.count({source, index}) == 0) {
                EmptySourcePage(*source->Pdf, source->Pages[index]);
            }
        }
        // The first source's trailer may be one qpdf rebuilt from a damaged
        // file: the shared write gives it back what a sound file needs and
        // keeps the file only when it reads back.
        file.WriteReplacement([&](Win::CReplacementFile& replacement) {
            return PdfToolkit::WritePdfFile(*output, replacement, file.TargetPath());
        });
    } catch (const std::exception& failure) {
        RaiseExportError(ERR_ENGINE_EXPORT_PDF_FAILED, OxObj::CUnicodeString::FromUtf8(file.TargetPath()),
                         OxObj::CUnicodeString::FromUtf8(failure.what()));
    }
    return true;
}

} // namespace Engine::Export
