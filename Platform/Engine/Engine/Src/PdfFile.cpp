#include "PdfFile.h"

#include <cmath>
#include <mutex>
#include <optional>

#include <poppler/GlobalParams.h>
#include <poppler/PDFDoc.h>
#include <poppler/cpp/poppler-page.h>

#include "EngineErrors.h"
#include "EngineHost/EngineHost.h"
#include "OxObj/Exception.h"
#include "PageImages.h"

namespace Engine {

namespace {

// The largest page image (EngineHost::MaxPagePixels): a larger page is
// rendered at a lower resolution, or refused before its image is allocated:
// its colour image and the renderer's bitmap take three bytes a pixel each.
const long long maxPagePixels = EngineHost::MaxPagePixels;

// The lowest resolution a page too large for the page resolution is rendered
// at; a page that needs less (a file that claims a sheet of metres) is refused.
const int minimumReducedResolution = 10;

void QuietErrors(ErrorCategory, Goffset, const char*) {}

// One render device in the process: the file that rendered last keeps it
// (its page bitmap and fonts serve that file's next page); a file that
// renders takes it over, so the devices do not grow with the files open.
std::mutex deviceLock;
const CPdfFile* deviceOwner = nullptr;
std::unique_ptr<CPageRenderDevice>* ownerDevice = nullptr;

// Pages are rendered one at a time in the process: the render device is
// shared, and a file's documents are not to be used by two threads at once.
// Threads that recognise pages in parallel wait here for their page image.
std::mutex renderLock;

} // namespace

struct CPdfFile::CState {
    GlobalParamsIniter params{&QuietErrors};
    std::shared_ptr<poppler::document> words;  // the page's own words are read through it
    std::unique_ptr<PDFDoc> document;          // pages are rendered from it
    std::unique_ptr<CPageRenderDevice> device; // while this file owns the process's device
};

// The file's render device, started for its document; the previous owner's goes.
CPageRenderDevice& CPdfFile::Device() {
    std::lock_guard<std::mutex> lock(deviceLock);
    if (deviceOwner != this) {
        if (ownerDevice) {
            ownerDevice->reset();
        }
        state->device = std::make_unique<CPageRenderDevice>();
        state->device->startDoc(state->document.get());
        deviceOwner = this;
        ownerDevice = &state->device;
    }
    return *state->device;
}

CPdfFile::CPdfFile(const std::string& path_) : path(path_), state(new CState) {}

CPdfFile::~CPdfFile() {
    std::lock_guard<std::mutex> lock(deviceLock);
    if (deviceOwner == this) {
        deviceOwner = nullptr;
        ownerDevice = nullptr;
    }
}

std::shared_ptr<CPdfFile> CPdfFile::Open(const std::string& path, TPasswordQuestion ask, void* context) {
    std::shared_ptr<CPdfFile> file(new CPdfFile(path));
    bool encrypted = false;
    std::string password;
    file->state->words = OpenPopplerDocument(path, ask, context, encrypted, &password);
    if (!file->state->words) {
        return nullptr; // the check error is shown where it cannot be thrown
    }
    std::optional<GooString> key;
    if (!password.empty()) {
        key.emplace(password.c_str());
    }
    file->state->document = std::make_unique<PDFDoc>(std::make_unique<GooString>(path.c_str()), key, key);
    PDFDoc& document = *file->state->document;
    if (!document.isOk()) {
        OxObj::GenerateCheck(ERR_ENGINE_NOT_PDF_FILE, FileNameOf(OxObj::CUnicodeString::FromUtf8(path)));
        return nullptr;
    }
    // A page tree may claim more pages than it holds; the pages it holds come
    // first. A claim the file cannot hold at all reads as no page.
    file->claimedPageCount = document.getNumPages();
    int held = 0;
    while (held < file->claimedPageCount && document.getPage(held + 1) != nullptr) {
        held++;
    }
    file->pageCount = std::min(held, file->state->words->pages());
    if (file->pageCount == 0) {
        OxObj::GenerateCheck(ERR_ENGINE_NOT_PDF_FILE, FileNameOf(OxObj::CUnicodeString::FromUtf8(path)));
        return nullptr;
    }
    return file;
}

OxObj::CSize CPdfFile::GetPixelSize(int index, int resolution) const {
    PDFDoc& document = *state->document;
    const double scale = resolution / 72.0;
    const double width = std::lround(document.getPageCropWidth(index + 1) * scale);
    const double height = std::lround(document.getPageCropHeight(index + 1) * scale);
    // Sizes beyond the integers are clamped: they are refused by the size limit.
    const auto clamp = [](double value) { return static_cast<int>(std::min(std::max(value, 0.0), 2e9)); };
    const int rotation = document.getPageRotate(index + 1);
    if (rotation == 90 || rotation == 270) {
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

OxObj::CPtr<IAnalysisPage> CPdfFile::RenderPage(int index, int resolution, const CRenderLimits& limits) {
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
    std::lock_guard<std::mutex> lock(renderLock);
    std::unique_ptr<poppler::page> textPage(state->words->create_page(index));
    return MakeHostPage(*state->document, Device(), textPage.get(), index, resolution, limits, name);
}

} // namespace Engine
