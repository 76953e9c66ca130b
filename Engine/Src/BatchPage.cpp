#include "BatchPage.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "BatchImpl.h"
#include "Engine/Engine.h"
#include "Engine/Support.h"
#include "EngineErrors.h"
#include "EngineSettings.h"
#include "EngineHost/EngineHost.h"
#include "EngineHost/PageObjectsImpl.h"
#include "Host/ImageServices.h"
#include "Host/MarkedAreas.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "PagePreparation.h"

namespace Engine {

namespace {

const OxObj::CMessage
        MSG_ENGINE_PAGE_REDUCED(u"MSG_ENGINE_PAGE_REDUCED", 0,
                                u"The page is too large to convert at %0 dpi; it is converted at %1 dpi.");

const OxObj::CMessage MSG_ENGINE_PAGE_RESAMPLED(u"MSG_ENGINE_PAGE_RESAMPLED", 0,
                                                u"The page's image of %0 dpi is recognised at %1 dpi.");

// A raster covering at least this share of the page's width and height is the page's scan.
constexpr double scanShare = 0.9;
// Resolutions that differ by at most this many dots per inch are the same
// (a scan's size in points is rounded).
constexpr int resolutionLeeway = 3;

// The page's message saying at what resolution its scan is recognised where
// the scan has another one or unequal ones (a fax page of 200 x 100 dpi, an
// archive scan of 2400 dpi): the page is rendered at its resolution, its
// scan reduced or enlarged to it, equal across and down; empty otherwise.
OxObj::CUnicodeString ResampledScanNote(IAnalysisPage* page, int resolution) {
    IPageObjectSource* objects = page->GetOwnObjects();
    Image::IImageDocument* document = page->GetImageDocument();
    if (objects == nullptr || document == nullptr || objects->GetRasters() == nullptr) {
        return OxObj::CUnicodeString();
    }
    IObjectCollection* rasters = objects->GetRasters();
    for (int i = 0; i < rasters->GetCount(); i++) {
        auto* raster = dynamic_cast<IPageImageObject*>(rasters->GetItem(i));
        auto* own = dynamic_cast<EngineHost::CPageImageObject*>(raster);
        if (raster == nullptr || raster->GetRect().Width() < scanShare * document->GetWidth() ||
            raster->GetRect().Height() < scanShare * document->GetHeight()) {
            continue;
        }
        const int across = raster->GetResolution();
        const int down = own != nullptr && own->verticalResolution > 0 ? own->verticalResolution : across;
        if (std::abs(across - resolution) <= resolutionLeeway && std::abs(down - resolution) <= resolutionLeeway) {
            return OxObj::CUnicodeString();
        }
        const std::string scan = std::abs(across - down) <= resolutionLeeway
                                         ? std::to_string(across)
                                         : std::to_string(across) + " x " + std::to_string(down);
        return MSG_ENGINE_PAGE_RESAMPLED.SubstParam(OxObj::CUnicodeString::FromUtf8(scan),
                                                    OxObj::CUnicodeString::FromUtf8(std::to_string(resolution)));
    }
    return OxObj::CUnicodeString();
}

// A white grey page of the size at the resolution, with nothing on it.
OxObj::CPtr<IAnalysisPage> BlankPage(const OxObj::CSize& size, int resolution) {
    auto services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> document;
    services->CreateGrayDocument(document, std::max(1, static_cast<int>(size.cx)),
                                 std::max(1, static_cast<int>(size.cy)), resolution);
    return EngineHost::CreatePage(document.Get());
}

// Whether a stage has written the page: its layout run, its blocks found, or
// its image replaced. Such a page cannot be rendered again from the file.
// A page the user marked redacted areas or stamps on keeps them the same way.
bool HasWork(IAnalysisPage* page) {
    IPageLayout* layout = page->GetLayout();
    const std::vector<CMarkedArea>* marked = MarkedAreasOf(layout);
    return layout->GetRunCount() > 0 || layout->GetBlocks()->GetCount() > 0 || page->GetRotationCode() != 0 ||
           page->GetImageMode() != 0 || (marked != nullptr && !marked->empty());
}

// What made a worked page's image from its file's page: enough to make the
// same pixels again.
struct CImageRecipe {
    std::shared_ptr<CPdfFile> file;
    int fileIndex = 0;
    int resolution = 0;
    OxObj::CSize size;
    bool blank = false; // a page that could not be rendered
    double straightenedDegrees = 0;
    bool turned = false; // turned or inverted by the analysis
    int rotationCode = 0;
    int drawnTurn = 0; // drawn turned upright from the file (CBatchPage::TurnUpright)
    DWORD mode = 0;
    // The document's own state that the stages may have set.
    OxObj::rational skew;
    bool cleanBackground = false;
};

// The angle of a quarter-turn rotation code (Image::TRotationCode).
OxObj::rational AngleOfRotationCode(int code) {
    switch (code) {
    case 1:
        return OxObj::rational(90);
    case 2:
        return OxObj::rational(-90);
    case 3:
        return OxObj::rational(180);
    default:
        return OxObj::rational(0);
    }
}

// The rotation code of a turn by degrees clockwise (0, 90, 180 or 270).
int RotationCodeOfTurn(int turn) {
    switch (turn) {
    case 90:
        return Image::RC_Turn90;
    case 180:
        return Image::RC_Turn180;
    case 270:
        return Image::RC_TurnMinus90;
    default:
        return Image::RC_None;
    }
}

// Turns or inverts the page's image as the layout analysis does when it finds
// the page turned or light on dark: a new document made from the page's image
// with the rotation and the mode bits (keeping its grey or colour when the
// image says so), which becomes the page's image.
void TurnAsAnalysed(IAnalysisPage* page, int rotationCode, DWORD mode) {
    Image::IImageDocument* original = page->GetImageDocument();
    auto services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    auto creation = OxObj::CreateObject<Image::ICreateDocumentMode>(u"Image.CreateDocumentMode");
    if (original->KeepsImageMode()) {
        creation->ModifyAttributes(0, Image::CDM_KeepGrayOrColor);
    } else {
        creation->ModifyAttributes(Image::CDM_KeepGrayOrColor, 0);
    }
    const OxObj::rational angle = AngleOfRotationCode(rotationCode);
    creation->SetRotation(angle.numerator, angle.denominator);
    creation->ModifyAttributes(0, mode);
    Image::IImage* source = original->GetColorImage() ? original->GetColorImage() : original->GetImage();
    OxObj::CPtr<Image::IImageDocument> made;
    services->CreateDocument(made, source, creation.Get(), OxObj::CUnicodeString());
    page->ReplaceImage(made->GetColorImage() ? made->GetColorImage() : made->GetImage(), rotationCode, mode);
}

// The page made again: rendered from the file, its image then changed as the
// stages changed it, through the same calls; it keeps the own objects of the
// render, whose rasters give their pixels.
OxObj::CPtr<IAnalysisPage> RemakePage(const CImageRecipe& recipe) {
    OxObj::CPtr<IAnalysisPage> fresh =
            recipe.blank ? BlankPage(recipe.size, recipe.resolution)
                         : recipe.file->RenderPage(recipe.fileIndex, recipe.resolution, PageRenderLimits(), nullptr,
                                                   nullptr, recipe.drawnTurn);
    if (fresh.IsNull()) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_RENDER_FAILED,
                             FileNameOf(OxObj::CUnicodeString::FromUtf8(recipe.file->Path())),
                             OxObj::CUnicodeString::FromUtf8(std::to_string(recipe.fileIndex + 1)));
    }
    OxObj::CPtr<IPageObjectSource> rendered(fresh->GetOwnObjects());
    if (recipe.straightenedDegrees != 0) {
        OxObj::CPtr<Image::IImageDocument> straight =
                StraightenedDocument(fresh->GetImageDocument(), recipe.straightenedDegrees);
        fresh->ReplaceImage(straight->GetColorImage(), 0, 0);
    }
    if (recipe.turned && recipe.drawnTurn == 0) {
        TurnAsAnalysed(fresh.Get(), recipe.rotationCode, recipe.mode);
    }
    if (!rendered.IsNull()) {
        fresh->SetOwnObjects(rendered.Get());
    }
    Image::IImageDocument* document = fresh->GetImageDocument();
    document->SetSkew(recipe.skew);
    document->SetCleanBackground(recipe.cleanBackground);
    return fresh;
}

} // namespace

CBatchPage::CBatchPage(CBatch* owner_, OxObj::CPtr<IBatchPageSource> source_, std::shared_ptr<CPdfFile> file_,
                       int fileIndex_, const OxObj::CSize& size_, int resolution_)
    : owner(owner_), source(std::move(source_)), file(std::move(file_)), fileIndex(fileIndex_), size(size_),
      resolution(resolution_), image(new CBatchPageImage(this)) {}

IBatch* CBatchPage::GetOwner() { return owner; }

OxObj::CPtr<IAnalysisPage> CBatchPage::RenderPage() {
    OxObj::CPtr<IAnalysisPage> held;
    {
        std::lock_guard<std::recursive_mutex> guard(pageLock);
        if (page.IsNull()) {
            wordMeasures.reset();
        }
        if (page.IsNull() && renderFailed) {
            page = BlankPage(size, resolution);
        }
        if (page.IsNull()) {
            page = file->RenderPage(fileIndex, resolution, PageRenderLimits(), &drewNothing, &sourceImage, 0,
                                    &uprightTurn);
            turnedUpright = false;
            inkKnown = true;
            if (page.IsNull()) {
                return page; // the render's error was shown where it could not be thrown
            }
            preparations = 0;
            linesStraightened = false;
            Image::IImageDocument* document = page->GetImageDocument();
            size = OxObj::CSize(document->GetWidth(), document->GetHeight());
        }
        held = page;
    }
    // Outside the page's lock: the cache takes the lock of each page it lets go.
    if (owner) {
        owner->GetPageCache().Touch(this, PageCacheSize());
    }
    return held;
}

void CBatchPage::SetRenderFailed() {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    renderFailed = true;
    page.Release();
    wordMeasures.reset();
    preparations = 0;
    linesStraightened = false;
}

bool CBatchPage::HasRenderFailed() const {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    return renderFailed;
}

bool CBatchPage::IsBlankPaper() const {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    if (!drewNothing || renderFailed || marks != 0 || straightenedDegrees != 0) {
        return false;
    }
    // A page let go had no work on it (a worked page keeps its layout).
    return page.IsNull() || !HasWork(page.Get());
}

// A page not held and not rendered yet is given the ink test once (no
// render), so that white paper is never rendered at full size to be found blank.
bool CBatchPage::IsKnownBlankPaper() {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    if (!inkKnown && page.IsNull() && !renderFailed && file) {
        inkKnown = true;
        drewNothing = file->DrawsNothing(fileIndex, resolution, PageRenderLimits());
    }
    return IsBlankPaper();
}

OxObj::CSize CBatchPage::GetSize() const {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    return size;
}

bool CBatchPage::IsRendered() const {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    return !page.IsNull();
}

double CBatchPage::GetStraightenedDegrees() const {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    return straightenedDegrees;
}

void CBatchPage::SetPrepared(double degrees, bool linesStraightened_) {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    straightenedDegrees = degrees;
    linesStraightened = linesStraightened || linesStraightened_;
    preparations++;
}

bool CBatchPage::IsPrepared() const {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    return !page.IsNull() && preparations > 0;
}

void CBatchPage::KeepWordMeasures(IAnalysisPage* of, std::shared_ptr<const Export::CWordMeasures> measures) {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    if (of == nullptr || of != page.Get()) {
        return;
    }
    wordMeasures = std::move(measures);
    wordMeasuresReplacements = EngineHost::CountImageReplacements(of);
}

std::shared_ptr<const Export::CWordMeasures> CBatchPage::WordMeasuresOf(IAnalysisPage* of) const {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    if (of == nullptr || of != page.Get() || EngineHost::CountImageReplacements(of) != wordMeasuresReplacements) {
        return nullptr;
    }
    return wordMeasures;
}

void CBatchPage::ReleasePage() {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    if (inWork || page.IsNull()) {
        return;
    }
    if (!HasWork(page.Get())) {
        page.Release();
        wordMeasures.reset();
        return;
    }
    if (IsLocked() || EngineHost::IsPageImageReleased(page.Get()) || !CanRemakeImage()) {
        return;
    }
    CImageRecipe recipe;
    recipe.file = file;
    recipe.fileIndex = fileIndex;
    recipe.resolution = resolution;
    recipe.size = size;
    recipe.blank = renderFailed;
    recipe.straightenedDegrees = straightenedDegrees;
    recipe.turned = EngineHost::CountImageReplacements(page.Get()) > (straightenedDegrees != 0 ? 1 : 0);
    recipe.rotationCode = page->GetRotationCode();
    recipe.drawnTurn = turnedUpright ? uprightTurn : 0;
    recipe.mode = page->GetImageMode();
    Image::IImageDocument* document = page->GetImageDocument();
    recipe.skew = document->GetSkew();
    recipe.cleanBackground = document->HasCleanBackground();
    EngineHost::ReleasePageImage(page.Get(), [recipe] { return RemakePage(recipe); });
}

void CBatchPage::TurnUpright(IAnalysisPage* layoutPage) {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    if (!file || uprightTurn == 0 || turnedUpright || renderFailed || page.Get() != layoutPage ||
        EngineHost::CountImageReplacements(layoutPage) != 0) {
        return;
    }
    OxObj::CPtr<IAnalysisPage> turned =
            file->RenderPage(fileIndex, resolution, PageRenderLimits(), nullptr, nullptr, uprightTurn);
    if (turned.IsNull()) {
        return; // the page is read as it shows
    }
    OxObj::CPtr<IPageObjectSource> objects(turned->GetOwnObjects());
    Image::IImageDocument* document = turned->GetImageDocument();
    layoutPage->ReplaceImage(document->GetColorImage() ? document->GetColorImage() : document->GetImage(),
                             RotationCodeOfTurn(uprightTurn), 0);
    if (!objects.IsNull()) {
        layoutPage->SetOwnObjects(objects.Get());
    }
    turnedUpright = true;
    wordMeasures.reset();
}

CSourceImage CBatchPage::GetUnchangedSourceImage(double& straightened) const {
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    straightened = 0;
    // The straightening is the one change allowed: it turned the image once.
    if (!file || page.IsNull() || renderFailed || linesStraightened ||
        EngineHost::CountImageReplacements(page.Get()) != (straightenedDegrees != 0 ? 1 : 0)) {
        return CSourceImage();
    }
    straightened = straightenedDegrees;
    return sourceImage;
}

const std::string& CBatchPage::GetFilePath() const {
    static const std::string none;
    return file ? file->Path() : none;
}

bool CBatchPage::CanRemakeImage() {
    // An image never replaced is the file's page as rendered. Else one
    // preparation may have straightened the page and its analysis turned it
    // once; a page changed beyond that keeps its image (its history is not kept).
    if (linesStraightened) {
        return false;
    }
    const int replacements = EngineHost::CountImageReplacements(page.Get());
    const int straightened = straightenedDegrees != 0 ? 1 : 0;
    return replacements == 0 || (preparations <= 1 && replacements >= straightened && replacements <= straightened + 1);
}

bool CBatchPage::IsLocked() const { return owner != nullptr && owner->IsPageLocked(this); }

void CBatchPage::Detach() {
    if (owner) {
        owner->GetPageCache().Forget(this);
    }
    owner = nullptr;
    index = -1;
}

bool CBatchPage::HasOwnText() const {
    OxObj::CPtr<IAnalysisPage> rendered = const_cast<CBatchPage*>(this)->RenderPage();
    IPageObjectSource* objects = rendered.IsNull() ? nullptr : rendered->GetOwnObjects();
    return objects && objects->GetTextBlocks()->GetCount() > 0;
}

DWORD CBatchPage::GetMarks() const {
    DWORD result = marks;
    std::lock_guard<std::recursive_mutex> guard(pageLock);
    if (page.IsNull()) {
        return result; // a page that is not held has no marked areas (see HasWork)
    }
    if (const std::vector<CMarkedArea>* marked = MarkedAreasOf(page->GetLayout())) {
        for (const CMarkedArea& area : *marked) {
            result |= area.Kind == MAK_Redacted ? PM_Redaction : PM_Stamps;
        }
    }
    return result;
}

DWORD CBatchPage::ModifyMarks(DWORD clear, DWORD set) {
    marks = (marks & ~clear) | set;
    return marks;
}

IPageObjectSource* CBatchPage::GetOwnObjects() {
    OxObj::CPtr<IAnalysisPage> rendered = RenderPage();
    return rendered.IsNull() ? nullptr : rendered->GetOwnObjects();
}

void CBatchPage::SetUndoStack(IUndoStack* stack) { undoStack = OxObj::CPtr<IUndoStack>(stack); }

void CBatchPage::ReloadFromSource() {
    if (source->GetKind() != PSK_File) {
        OX_INTERNAL_ERROR();
        return;
    }
    // The file is opened with the password it was added with, and no other.
    const OxObj::CString password = source->GetPassword();
    std::shared_ptr<CPdfFile> reopened =
            CPdfFile::Open(source->GetPath().ToUtf8(), &AnswerSourcePassword, const_cast<char*>(password.Ptr()));
    if (!reopened) {
        return; // the open's error was shown where it could not be thrown
    }
    const int index = source->GetIndex();
    if (index < 0 || index >= reopened->GetPageCount()) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_RENDER_FAILED, FileNameOf(source->GetPath()),
                             OxObj::CUnicodeString::FromUtf8(std::to_string(index + 1)));
        return;
    }
    bool freshDrewNothing = false;
    CSourceImage freshSourceImage;
    int freshUprightTurn = 0;
    OxObj::CPtr<IAnalysisPage> fresh = reopened->RenderPage(index, resolution, PageRenderLimits(), &freshDrewNothing,
                                                            &freshSourceImage, 0, &freshUprightTurn);
    if (fresh.IsNull()) {
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(pageLock);
        drewNothing = freshDrewNothing;
        sourceImage = freshSourceImage;
        uprightTurn = freshUprightTurn;
        turnedUpright = false;
        inkKnown = true;
        file = reopened;
        fileIndex = index;
        page = fresh;
        wordMeasures.reset();
        straightenedDegrees = 0;
        preparations = 0;
        linesStraightened = false;
        Image::IImageDocument* document = page->GetImageDocument();
        size = OxObj::CSize(document->GetWidth(), document->GetHeight());
    }
    if (owner) {
        owner->GetPageCache().Touch(this, PageCacheSize());
    }
}

void LetConvertedPageGo(IBatchPage* page) {
    if (auto* own = dynamic_cast<CBatchPage*>(page)) {
        own->ReleasePage();
    }
    // The allocator is not trimmed here: a trim holds each arena's lock while
    // it walks the arena and hands its free pages back, and every worker that
    // allocates in that arena meanwhile waits for it (on a busy machine the
    // trimming thread loses its core in the middle, and the workers wait for
    // whole time slices). The page-sized buffers get mappings of their own,
    // which go back to the system when freed (the recognise stage's allocator
    // set-up), so a run's peak stays flat without it; the stage hands the
    // rest back once its workers are done (CRecognizeStage::Run).
}

IAnalysisPage* RenderPageForStage(IBatchPage* page, OxObj::CUnicodeString& failure, OxObj::CUnicodeString& note) {
    failure.Empty();
    note.Empty();
    auto* own = dynamic_cast<CBatchPage*>(page);
    if (own == nullptr) {
        return page->GetLayoutPage();
    }
    if (own->HasRenderFailed()) {
        return own->GetLayoutPage(); // the blank page; its failure was reported
    }
    IAnalysisPage* rendered = nullptr;
    try {
        rendered = own->GetLayoutPage();
    } catch (OxObj::CCheckException* exception) {
        failure = exception->GetErrorText();
        exception->Delete();
    } catch (OxObj::CMemoryException* exception) {
        failure = exception->GetErrorText();
        exception->Delete();
    }
    if (rendered == nullptr) {
        if (failure.IsEmpty()) {
            failure = ERR_ENGINE_PDF_RENDER_FAILED.GetText(
                    FileNameOf(page->GetSource()->GetPath()),
                    OxObj::CUnicodeString::FromUtf8(std::to_string(page->GetSource()->GetIndex() + 1)));
        }
        own->SetRenderFailed();
        return nullptr;
    }
    if (page->GetResolution() < RenderResolution) {
        note = MSG_ENGINE_PAGE_REDUCED.SubstParam(
                OxObj::CUnicodeString::FromUtf8(std::to_string(RenderResolution)),
                OxObj::CUnicodeString::FromUtf8(std::to_string(page->GetResolution())));
    }
    const OxObj::CUnicodeString resampled = ResampledScanNote(rendered, page->GetResolution());
    if (!resampled.IsEmpty()) {
        if (!note.IsEmpty()) {
            note += u" ";
        }
        note += resampled;
    }
    return rendered;
}

} // namespace Engine
