// An open PDF file of a batch: its pages are rendered when asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Host/Layout.h"
#include "PageRenderDevice.h"
#include "PdfReaderImpl.h"

class PDFDoc;

namespace Engine {

struct CRenderer;

// Holds the parsed file (its cross-reference table and page tree), never
// its page images: RenderPage draws one page each time it is called.
class CPdfFile {
public:
    // Opens the file, asking for a password through ask. Raises the check
    // errors of OpenPopplerDocument, and ERR_ENGINE_NOT_PDF_FILE when the
    // file holds no page; returns null where errors cannot be thrown.
    static std::shared_ptr<CPdfFile> Open(const std::string& path, TPasswordQuestion ask, void* context);
    ~CPdfFile();
    CPdfFile(const CPdfFile&) = delete;
    CPdfFile& operator=(const CPdfFile&) = delete;

    const std::string& Path() const { return path; }
    // The pages the page tree really holds (first to last) and the count it claims.
    int GetPageCount() const { return pageCount; }
    int GetClaimedPageCount() const { return claimedPageCount; }
    // The pixel size of page index at the resolution, its rotation honoured.
    OxObj::CSize GetPixelSize(int index, int resolution) const;
    // Whether the page at the resolution stays within the page size limit.
    bool IsWithinSizeLimit(int index, int resolution) const;
    // The resolution page index is rendered at: resolution when the page
    // stays within the size limit there, else the highest resolution at which
    // it does; 0 when even a very low resolution would not do.
    int ResolutionWithinLimit(int index, int resolution) const;
    // Renders page index (see MakeHostPage). A page beyond the size limit is
    // ERR_ENGINE_PDF_PAGE_TOO_LARGE, raised before anything is allocated.
    // drewNothing, when given, is set to whether the page drew nothing at
    // all (white paper, no words); sourceImage, when given, to the file's
    // image object whose pixels the page image holds as they are (none when
    // the page is not one image drawn one to one, upright). turn and
    // uprightTurn: the page drawn turned on from the way it shows, and the
    // turn that stands its words upright (see MakeHostPage).
    OxObj::CPtr<IAnalysisPage> RenderPage(int index, int resolution, const CRenderLimits& limits,
                                          bool* drewNothing = nullptr, CSourceImage* sourceImage = nullptr,
                                          int turn = 0, int* uprightTurn = nullptr);
    // Whether page index draws nothing at all (see PageDrawsNothing): a
    // quick test that makes no page image and is no render.
    bool DrawsNothing(int index, int resolution, const CRenderLimits& limits);
    // The pages this process has rendered, of every file; for tests.
    static long RenderedPageCount();
    // The times this process has parsed a file into a document: once at every
    // open, and once more for each further thread that renders a file's pages
    // at the same time; for tests.
    static long ParsedDocumentCount();

private:
    struct CState;
    explicit CPdfFile(const std::string& path);
    // A page's crop box size in points and its own rotation, read when the
    // file is opened: the sizes are asked for on any thread, and a document
    // is read by one thread at a time.
    struct CPageBox {
        double width = 0;
        double height = 0;
        int rotation = 0;
    };
    // A renderer of this file for the calling thread, and its return to the idle ones.
    std::unique_ptr<CRenderer> TakeRenderer();
    void ReturnRenderer(std::unique_ptr<CRenderer> renderer);
    // Gives renderer a new document of this file, read through its own copy
    // of the file's descriptor with the password that opened the file; false
    // when the descriptor cannot be copied (the document may still not be ok).
    bool OpenRenderer(CRenderer& renderer) const;
    // Makes the devices of a renderer whose document is open.
    static void StartRenderer(CRenderer& renderer);
    // Reads the page counts and boxes of the opened document; false when it holds no page.
    bool ReadPageBoxes(PDFDoc& document);

    std::string path;
    int pageCount = 0;
    int claimedPageCount = 0;
    std::vector<CPageBox> boxes;
    std::unique_ptr<CState> state;
};

} // namespace Engine
