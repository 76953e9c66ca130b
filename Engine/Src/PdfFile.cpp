#include "PdfFile.h"

#include <atomic>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

#include <poppler/GfxState.h>
#include <poppler/GlobalParams.h>
#include <poppler/PDFDoc.h>
#include <poppler/ErrorCodes.h>
#include <poppler/splash/SplashBitmap.h>

#include "EngineErrors.h"
#include "EngineHost/EngineHost.h"
#include "OxObj/Exception.h"
#include "PageImages.h"

namespace Engine {

// A renderer of one file: a document of its own (poppler's documents are not
// to be used by two threads at once), opened on the file the batch opened, and
// the devices that go over its pages (the renderer's page bitmap and fonts
// serve the next page).
struct CRenderer {
    const CPdfFile* owner = nullptr;
    std::unique_ptr<GooFile> file;
    std::unique_ptr<PDFDoc> document;
    std::unique_ptr<CPageScanDevice> scan;
    std::unique_ptr<CPageRenderDevice> device;
};

namespace {

// The largest page image (EngineHost::MaxPagePixels): a larger page is
// rendered at a lower resolution, or refused before its image is allocated:
// its colour image and the renderer's bitmap take three bytes a pixel each.
const long long maxPagePixels = EngineHost::MaxPagePixels;

// The lowest resolution a page too large for the page resolution is rendered
// at; a page that needs less (a file that claims a sheet of metres) is refused.
const int minimumReducedResolution = 10;

void QuietErrors(ErrorCategory, Goffset, const char*) {}

// poppler makes the colour profiles that every page's graphics state shares
// (sRGB and XYZ, process-wide) when the first graphics state is made, and
// without a lock: workers that draw their first pages at once could each
// make them and free one of them twice. They are made here, once a process,
// before any page of any file is drawn or its words read.
void MakeSharedColourProfiles() {
    static std::once_flag made;
    std::call_once(made, [] {
        const PDFRectangle box(0, 0, 1, 1);
        const GfxState state(72, 72, &box, 0, false);
    });
}

// Renderers not in use. A thread that renders takes an idle renderer of its
// file, else turns an idle one of another file into one of its own, else makes
// a new one; so threads that recognise pages in parallel render at the same
// time, and no more renderers stay than ever rendered at once.
std::mutex renderersLock;
std::vector<std::unique_ptr<CRenderer>> idleRenderers;

std::atomic<long> renderedPages{0};
std::atomic<long> parsedDocuments{0};

} // namespace

struct CPdfFile::CState {
    GlobalParamsIniter params{&QuietErrors};
    std::optional<GooString> password; // what opened the file, for its renderers
    int descriptor = -1;               // the file as opened; renderers read through copies of it
    ~CState() {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
};

// An idle renderer for the file, or a new one. Raises ERR_ENGINE_NOT_PDF_FILE
// when the file can no longer be read as it was opened (null where errors
// cannot be thrown).
std::unique_ptr<CRenderer> CPdfFile::TakeRenderer() {
    std::unique_ptr<CRenderer> renderer;
    {
        std::lock_guard<std::mutex> lock(renderersLock);
        auto own = std::find_if(idleRenderers.begin(), idleRenderers.end(),
                                [this](const std::unique_ptr<CRenderer>& idle) { return idle->owner == this; });
        if (own == idleRenderers.end() && !idleRenderers.empty()) {
            own = idleRenderers.begin(); // another file's: made this file's below
        }
        if (own != idleRenderers.end()) {
            renderer = std::move(*own);
            idleRenderers.erase(own);
        }
    }
    if (renderer && renderer->owner == this) {
        if (!renderer->device) {
            StartRenderer(*renderer); // the document the file was opened with
        }
        return renderer;
    }
    if (!renderer) {
        renderer = std::make_unique<CRenderer>();
    }
    renderer->scan.reset();
    renderer->device.reset();
    renderer->document.reset();
    renderer->file.reset();
    if (!OpenRenderer(*renderer) || !renderer->document->isOk()) {
        OxObj::GenerateCheck(ERR_ENGINE_NOT_PDF_FILE, FileNameOf(OxObj::CUnicodeString::FromUtf8(path)));
        return nullptr;
    }
    StartRenderer(*renderer);
    return renderer;
}

bool CPdfFile::OpenRenderer(CRenderer& renderer) const {
    renderer.owner = this;
    if (!renderer.file) {
        const int copy = ::fcntl(state->descriptor, F_DUPFD_CLOEXEC, 0);
        renderer.file = copy >= 0 ? GooFile::open(copy) : nullptr;
        if (!renderer.file) {
            return false;
        }
    }
    Object dictionary;
    auto* stream = new FileStream(renderer.file.get(), 0, false, renderer.file->size(), std::move(dictionary));
    renderer.document = std::make_unique<PDFDoc>(stream, state->password, state->password);
    parsedDocuments++;
    return true;
}

void CPdfFile::StartRenderer(CRenderer& renderer) {
    renderer.scan = std::make_unique<CPageScanDevice>();
    renderer.device = std::make_unique<CPageRenderDevice>();
    renderer.device->startDoc(renderer.document.get());
}

void CPdfFile::ReturnRenderer(std::unique_ptr<CRenderer> renderer) {
    std::lock_guard<std::mutex> lock(renderersLock);
    idleRenderers.push_back(std::move(renderer));
}

CPdfFile::CPdfFile(const std::string& path_) : path(path_), state(new CState) { MakeSharedColourProfiles(); }

CPdfFile::~CPdfFile() {
    // The file's idle renderers go with it (none is in use: they render only
    // inside the file's own calls).
    std::vector<std::unique_ptr<CRenderer>> own;
    std::lock_guard<std::mutex> lock(renderersLock);
    for (auto it = idleRenderers.begin(); it != idleRenderers.end();) {
        if ((*it)->owner == this) {
            own.push_back(std::move(*it));
            it = idleRenderers.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<CPdfFile> CPdfFile::Open(const std::string& path, TPasswordQuestion ask, void* context) {
    std::shared_ptr<CPdfFile> file(new CPdfFile(path));
    const OxObj::CUnicodeString name = FileNameOf(OxObj::CUnicodeString::FromUtf8(path));
    if (!CheckPdfPath(path)) {
        return nullptr; // the check error is shown where it cannot be thrown
    }
    // The file is parsed once: the document that reads its page tree here
    // becomes the file's first renderer, so a file whose pages one thread
    // renders is never parsed again (a parse is the larger part of opening).
    file->state->descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    auto renderer = std::make_unique<CRenderer>();
    if (file->state->descriptor < 0 || !file->OpenRenderer(*renderer)) {
        OxObj::GenerateCheck(ERR_ENGINE_NOT_PDF_FILE, name);
        return nullptr;
    }
    if (!renderer->document->isOk() && renderer->document->getErrorCode() == errEncrypted) {
        const auto unlock = [&file, &renderer](const std::string& password) {
            file->state->password.emplace(password.c_str());
            return file->OpenRenderer(*renderer) && renderer->document->isOk();
        };
        std::string password;
        if (!UnlockWithQuestions(name, ask, context, unlock, &password)) {
            return nullptr;
        }
    }
    if (!renderer->document->isOk()) {
        OxObj::GenerateCheck(ERR_ENGINE_NOT_PDF_FILE, name);
        return nullptr;
    }
    if (!file->ReadPageBoxes(*renderer->document)) {
        OxObj::GenerateCheck(ERR_ENGINE_NOT_PDF_FILE, name);
        return nullptr;
    }
    // Its devices are made when a page is first rendered.
    file->ReturnRenderer(std::move(renderer));
    return file;
}

bool CPdfFile::ReadPageBoxes(PDFDoc& document) {
    // A page tree may claim more pages than it holds; the pages it holds come
    // first. A claim the file cannot hold at all reads as no page.
    claimedPageCount = document.getNumPages();
    while (static_cast<int>(boxes.size()) < claimedPageCount) {
        const int number = static_cast<int>(boxes.size()) + 1;
        if (document.getPage(number) == nullptr) {
            break;
        }
        boxes.push_back({document.getPageCropWidth(number), document.getPageCropHeight(number),
                         document.getPageRotate(number)});
    }
    pageCount = static_cast<int>(boxes.size());
    return pageCount > 0;
}

OxObj::CSize CPdfFile::GetPixelSize(int index, int resolution) const {
    if (index < 0 || index >= static_cast<int>(boxes.size())) {
        return OxObj::CSize(0, 0); // no such page: no size
    }
    const CPageBox& box = boxes[index];
    const double scale = resolution / 72.0;
    const double width = box.width * scale;
    const double height = box.height * scale;
    // Sizes beyond the integers are clamped before they are rounded (a
    // rounding past the integers gives any number, a page of no size among
    // them): they are refused by the size limit.
    const auto clamp = [](double value) { return value > 0 ? static_cast<int>(std::lround(std::min(value, 2e9))) : 0; };
    if (box.rotation == 90 || box.rotation == 270) {
        return OxObj::CSize(clamp(height), clamp(width));
    }
    return OxObj::CSize(clamp(width), clamp(height));
}

bool CPdfFile::IsWithinSizeLimit(int index, int resolution) const {
    const OxObj::CSize size = GetPixelSize(index, resolution);
    return static_cast<long long>(size.cx) * size.cy <= maxPagePixels;
}

int CPdfFile::ResolutionWithinLimit(int index, int resolution) const {
    if (IsWithinSizeLimit(index, resolution)) {
        return resolution;
    }
    const OxObj::CSize size = GetPixelSize(index, resolution);
    const double pixels = static_cast<double>(size.cx) * size.cy;
    // The pixel count grows with the square of the resolution; rounding of
    // the sides may need a step or two more.
    int reduced = static_cast<int>(std::floor(resolution * std::sqrt(maxPagePixels / pixels)));
    while (reduced >= minimumReducedResolution && !IsWithinSizeLimit(index, reduced)) {
        reduced--;
    }
    return reduced >= minimumReducedResolution ? reduced : 0;
}

long CPdfFile::RenderedPageCount() { return renderedPages.load(); }

long CPdfFile::ParsedDocumentCount() { return parsedDocuments.load(); }

OxObj::CPtr<IAnalysisPage> CPdfFile::RenderPage(int index, int resolution, const CRenderLimits& limits,
                                                bool* drewNothing, CSourceImage* sourceImage, int turn,
                                                int* uprightTurn) {
    renderedPages++;
    const OxObj::CUnicodeString name = FileNameOf(OxObj::CUnicodeString::FromUtf8(path));
    const OxObj::CUnicodeString pageNumber = OxObj::CUnicodeString::FromUtf8(std::to_string(index + 1));
    if (index < 0 || index >= pageCount) {
        OX_INTERNAL_ERROR();
        return OxObj::CPtr<IAnalysisPage>();
    }
    if (!IsWithinSizeLimit(index, resolution)) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_PAGE_TOO_LARGE, name, pageNumber);
        return OxObj::CPtr<IAnalysisPage>();
    }
    std::unique_ptr<CRenderer> renderer = TakeRenderer();
    if (!renderer) {
        return OxObj::CPtr<IAnalysisPage>();
    }
    // The renderer goes back to the idle ones however the render ends, and
    // without its page bitmap: the host page has the pixels, and an idle
    // renderer (one for each thread that rendered pages of the file, kept
    // while the file is open) would hold a page's worth of bitmap for nothing.
    struct CReturn {
        CPdfFile& file;
        std::unique_ptr<CRenderer>& renderer;
        ~CReturn() {
            delete renderer->device->takeBitmap();
            file.ReturnRenderer(std::move(renderer));
        }
    } giveBack{*this, renderer};
    return MakeHostPage(*renderer->document, *renderer->scan, *renderer->device, true, index, resolution, limits, name,
                        drewNothing, sourceImage, turn, uprightTurn);
}

bool CPdfFile::DrawsNothing(int index, int resolution, const CRenderLimits& limits) {
    if (index < 0 || index >= pageCount || !IsWithinSizeLimit(index, resolution)) {
        return false;
    }
    std::unique_ptr<CRenderer> renderer = TakeRenderer();
    if (!renderer) {
        return false;
    }
    const bool nothing = PageDrawsNothing(*renderer->document, *renderer->scan, index, resolution, limits);
    ReturnRenderer(std::move(renderer));
    return nothing;
}

} // namespace Engine
