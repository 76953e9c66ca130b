#include "PageImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <poppler/PDFDoc.h>
#include <poppler/splash/SplashBitmap.h>

#include "EngineErrors.h"
#include "EngineHost/EngineHost.h"
#include "EngineHost/PageObjectsImpl.h"
#include "EngineHost/UnsetImages.h"
#include "Host/ImageServices.h"
#include "OxObj/Exception.h"
#include "PageRenderDevice.h"
#include "PageWordsDevice.h"

namespace Engine {

namespace {

// The paper's grey value: a page is drawn on white.
const unsigned char paperWhite = 255;

class CObjectList : public IObjectCollection, public OxObj::CObject {
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    OxObj::IObject* GetItem(int index) override {
        if (index < 0 || index >= GetCount()) {
            OX_INTERNAL_ERROR();
            return nullptr;
        }
        return items[index].Get();
    }
    void Add(OxObj::IObject* item) override { items.emplace_back(item); }

private:
    std::vector<OxObj::CPtr<OxObj::IObject>> items;
};

class COwnObjects : public IPageObjectSource, public OxObj::CObject {
public:
    COwnObjects(const OxObj::CRect& rect, int dpi) : pageRect(rect), resolution(dpi) {}
    OxObj::CRect GetPageRect() const override { return pageRect; }
    IObjectCollection* GetRasters() override { return lists[0].Get(); }
    IObjectCollection* GetShadings() override { return lists[1].Get(); }
    IObjectCollection* GetDrawings() override { return lists[2].Get(); }
    IObjectCollection* GetTextBlocks() override { return lists[3].Get(); }
    int GetResolution() const override { return resolution; }
    void SetPageRect(const OxObj::CRect& rect) { pageRect = rect; }
    bool IsEmpty() const override {
        for (const auto& list : lists) {
            if (list->GetCount() > 0) {
                return false;
            }
        }
        return true;
    }
    IObjectCollection* GetAnnotations() override { return annotations.Get(); }

private:
    OxObj::CRect pageRect;
    int resolution;
    OxObj::CPtr<CObjectList> lists[4] = {
            OxObj::CPtr<CObjectList>(new CObjectList), OxObj::CPtr<CObjectList>(new CObjectList),
            OxObj::CPtr<CObjectList>(new CObjectList), OxObj::CPtr<CObjectList>(new CObjectList)};
    OxObj::CPtr<CObjectList> annotations{new CObjectList};
};

// A word box's edge in pixels. A broken file's text matrix can put a word
// far beyond any page (or nowhere: not a number): its edge is held to a range
// every rectangle of the page can take, so the word lies off the page.
int PixelEdge(double edge) {
    constexpr double farthest = 1 << 28;
    return std::isnan(edge) ? 0 : static_cast<int>(std::clamp(edge, -farthest, farthest));
}

OxObj::CRect PixelRect(const poppler::rectf& box, double scale) {
    return OxObj::CRect(PixelEdge(std::floor(box.left() * scale)), PixelEdge(std::floor(box.top() * scale)),
                        PixelEdge(std::ceil(box.right() * scale)), PixelEdge(std::ceil(box.bottom() * scale)));
}

// Whether every pixel of the blue, green, red rows is grey.
bool IsGrey(const SplashBitmap& bitmap) {
    for (int y = 0; y < bitmap.getHeight(); y++) {
        if (!IsGreyRow(bitmap.getDataPtr() + static_cast<size_t>(y) * bitmap.getRowSize(), bitmap.getWidth())) {
            return false;
        }
    }
    return true;
}

// The rendered pixels as a host page document: grey when every pixel is
// grey, else colour (the rows are already the host's blue, green, red).
OxObj::CPtr<Image::IImageDocument> DocumentOf(const SplashBitmap& bitmap, int resolution) {
    static_assert(sizeof(Image::CGrayColor) == 1 && sizeof(Image::CRGBColor) == 3);
    const int width = bitmap.getWidth();
    const bool grey = IsGrey(bitmap);
    // Every row is written below.
    OxObj::CPtr<Image::IImageDocument> document = EngineHost::CreateUnsetDocument(
            grey ? Image::CK_Gray : Image::CK_Color, width, bitmap.getHeight(), resolution);
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    for (int y = 0; y < bitmap.getHeight(); y++) {
        const unsigned char* row = bitmap.getDataPtr() + static_cast<size_t>(y) * bitmap.getRowSize();
        if (grey) {
            auto* rows = static_cast<Image::IGrayImageWriter*>(writer.Get());
            auto* target = reinterpret_cast<unsigned char*>(rows->GetRow(y));
            for (int x = 0; x < width; x++) {
                target[x] = row[3 * x];
            }
            rows->CommitRow(y);
        } else {
            auto* rows = static_cast<Image::IRGBImageWriter*>(writer.Get());
            std::memcpy(rows->GetRow(y), row, static_cast<size_t>(width) * 3);
            rows->CommitRow(y);
        }
        writer->ReleaseRow(y);
    }
    return document;
}

// The page image of a page that draws nothing: white paper, grey, made
// without a render (a blank page costs its image's memory alone).
OxObj::CPtr<Image::IImageDocument> DocumentOfBlankPage(int width, int height, int resolution) {
    static_assert(sizeof(Image::CGrayColor) == 1);
    OxObj::CPtr<Image::IImageDocument> document =
            EngineHost::CreateUnsetDocument(Image::CK_Gray, width, height, resolution);
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    auto* rows = static_cast<Image::IGrayImageWriter*>(writer.Get());
    for (int y = 0; y < height; y++) {
        std::memset(rows->GetRow(y), paperWhite, static_cast<size_t>(width));
        rows->CommitRow(y);
        writer->ReleaseRow(y);
    }
    return document;
}

// For each of count page pixels along one axis, the raster's pixel there:
// its pixel 0 begins at start and the raster runs with (sign > 0) or
// against the axis; pixels beyond the raster's edge repeat it.
std::vector<int> RasterIndices(int count, double start, double sign, int size) {
    std::vector<int> indices(static_cast<size_t>(count));
    for (int p = 0; p < count; p++) {
        const double centre = p + 0.5;
        const int index = static_cast<int>(std::floor(sign > 0 ? centre - start : start - centre));
        indices[static_cast<size_t>(p)] = std::clamp(index, 0, size - 1);
    }
    return indices;
}

bool IsIdentity(const std::vector<int>& indices) {
    for (size_t i = 0; i < indices.size(); i++) {
        if (indices[i] != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}

// Whether every pixel of a colour image is grey.
bool IsGrey(Image::IImage* image) {
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    auto* rows = static_cast<Image::IRGBImageReader*>(reader.Get());
    const int width = image->GetInfo()->GetWidth();
    bool grey = true;
    for (int y = 0; y < image->GetInfo()->GetHeight() && grey; y++) {
        grey = IsGreyRow(reinterpret_cast<const unsigned char*>(rows->GetRow(y)), width);
        reader->ReleaseRow(y);
    }
    return grey;
}

// Writes width pixels of a page row, each from the raster pixel at
// pixelAt(x): its first byte where the row is grey (a grey colour raster's
// three channels are the same), else its three.
template <typename PixelAt>
void CopyPixels(unsigned char* target, int width, bool grey, const PixelAt& pixelAt) {
    if (grey) {
        for (int x = 0; x < width; x++) {
            target[x] = pixelAt(x)[0];
        }
    } else {
        for (int x = 0; x < width; x++) {
            std::memcpy(target + 3 * static_cast<size_t>(x), pixelAt(x), 3);
        }
    }
}

// The page image of a page that is one raster (see CPageRaster): the
// raster's own pixels placed as the page shows them, flipped or turned by
// its matrix, grey when every pixel is grey, else colour. A raster that
// already stands as the page shows it, in the page's kind, lends the page its
// pixels (the two share them until one is written).
OxObj::CPtr<Image::IImageDocument> DocumentOfRaster(const CPageRaster& raster, int width, int height, int resolution) {
    static_assert(sizeof(Image::CGrayColor) == 1 && sizeof(Image::CRGBColor) == 3);
    const double* m = raster.matrix;
    // Whether the raster's columns run down the page (a quarter turn).
    const bool turned = std::abs(m[0]) < std::abs(m[1]);
    // Columns begin where u = 0; rows at v = 1 and run towards v = 0.
    const std::vector<int> columns =
            turned ? RasterIndices(height, m[5], m[1], raster.width) : RasterIndices(width, m[4], m[0], raster.width);
    const std::vector<int> rows = turned ? RasterIndices(width, m[2] + m[4], -m[2], raster.height)
                                         : RasterIndices(height, m[3] + m[5], -m[3], raster.height);
    Image::IImage* source = raster.image.Get();
    const bool sourceGrey = source->GetColorKind() == Image::CK_Gray;
    const bool grey = sourceGrey || IsGrey(source);
    auto services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    if (!turned && grey == sourceGrey && raster.width == width && raster.height == height && IsIdentity(columns) &&
        IsIdentity(rows)) {
        OxObj::CPtr<Image::IImage> same;
        services->ReadImage(same, source, 0, nullptr, 0);
        OxObj::CPtr<Image::IImageDocument> document;
        services->CreateDocumentOfImage(document, same.Get(), OxObj::CUnicodeString());
        return document;
    }
    // The raster's rows, read at once (a turn reads a column of them for each page row).
    OxObj::CPtr<Image::IImageReader> reader = source->GetReader();
    const int bytes = sourceGrey ? 1 : 3;
    std::vector<const unsigned char*> sourceRows(static_cast<size_t>(raster.height));
    for (int y = 0; y < raster.height; y++) {
        sourceRows[static_cast<size_t>(y)] =
                sourceGrey ? reinterpret_cast<const unsigned char*>(
                                     static_cast<Image::IGrayImageReader*>(reader.Get())->GetRow(y))
                           : reinterpret_cast<const unsigned char*>(
                                     static_cast<Image::IRGBImageReader*>(reader.Get())->GetRow(y));
    }
    // Every row is written below.
    OxObj::CPtr<Image::IImageDocument> document =
            EngineHost::CreateUnsetDocument(grey ? Image::CK_Gray : Image::CK_Color, width, height, resolution);
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    for (int y = 0; y < height; y++) {
        unsigned char* target =
                grey ? reinterpret_cast<unsigned char*>(static_cast<Image::IGrayImageWriter*>(writer.Get())->GetRow(y))
                     : reinterpret_cast<unsigned char*>(static_cast<Image::IRGBImageWriter*>(writer.Get())->GetRow(y));
        if (turned) {
            // One raster column runs along the page row.
            const size_t column = static_cast<size_t>(columns[static_cast<size_t>(y)]) * bytes;
            CopyPixels(target, width, grey,
                       [&](int x) { return sourceRows[static_cast<size_t>(rows[static_cast<size_t>(x)])] + column; });
        } else {
            const unsigned char* line = sourceRows[static_cast<size_t>(rows[static_cast<size_t>(y)])];
            CopyPixels(target, width, grey,
                       [&](int x) { return line + static_cast<size_t>(columns[static_cast<size_t>(x)]) * bytes; });
        }
        if (grey) {
            static_cast<Image::IGrayImageWriter*>(writer.Get())->CommitRow(y);
        } else {
            static_cast<Image::IRGBImageWriter*>(writer.Get())->CommitRow(y);
        }
        writer->ReleaseRow(y);
    }
    for (int y = 0; y < raster.height; y++) {
        reader->ReleaseRow(y);
    }
    return document;
}

// Tells the device where the page's own content ends: poppler asks about
// each annotation just before it draws it. A stopped render draws no more.
bool DrawAnnotation(Annot*, void* data) {
    auto* pass = static_cast<CPagePass*>(data);
    pass->BeginAnnotations();
    return !pass->Stopped();
}

bool StopRender(void* pass) { return static_cast<CPagePass*>(pass)->ShouldStop(); }

// The letters a reader sees for a ligature character of the Unicode
// presentation forms (a font's "ff", "fi" … glyph); null for other characters.
// Searching and exporting the page's text then finds the plain word.
const char16_t* LigatureLetters(char16_t code) {
    switch (code) {
    case 0xFB00:
        return u"ff";
    case 0xFB01:
        return u"fi";
    case 0xFB02:
        return u"fl";
    case 0xFB03:
        return u"ffi";
    case 0xFB04:
        return u"ffl";
    case 0xFB05:
    case 0xFB06:
        return u"st";
    default:
        return nullptr;
    }
}

// The flag of a character whose code does not stand for the glyph drawn.
constexpr int32_t unreadableCharFlag = 0x2;

// Codes a font gives its glyphs when it has no proper text for them: the
// replacement character, controls, private-use codes and non-characters.
bool IsUnreadableCode(char32_t code) {
    return code == 0xFFFD || code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0xE000 && code <= 0xF8FF) ||
           (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

// A font that spells most of its glyphs on the page unreadably maps them all
// to junk: every character of its runs is marked.
void MarkUnreadableFonts(const std::vector<EngineHost::CPageTextRun*>& runs) {
    struct CCount {
        int all = 0;
        int unreadable = 0;
    };
    std::map<std::string, CCount> fonts;
    auto fontOf = [](const EngineHost::CPageTextRun& run) {
        return static_cast<EngineHost::CPageRunAttributes*>(run.attributes.Get())->fontName.ToUtf8();
    };
    for (const EngineHost::CPageTextRun* run : runs) {
        CCount& count = fonts[fontOf(*run)];
        for (const CPageCharRecord& record : run->chars) {
            count.all++;
            count.unreadable += (record.Flags & unreadableCharFlag) != 0 ? 1 : 0;
        }
    }
    for (EngineHost::CPageTextRun* run : runs) {
        const CCount& count = fonts[fontOf(*run)];
        if (2 * count.unreadable > count.all) {
            for (CPageCharRecord& record : run->chars) {
                record.Flags |= unreadableCharFlag;
            }
        }
    }
}

// A character record of a word: its code, flags and box.
CPageCharRecord CharRecord(char32_t code, const OxObj::CRect& box) {
    CPageCharRecord record{};
    record.Code = static_cast<int32_t>(code);
    record.Flags = IsUnreadableCode(code) ? unreadableCharFlag : 0;
    record.OriginX = box.left;
    record.OriginY = box.bottom;
    record.Left = box.left;
    record.Top = box.top;
    record.Right = box.right;
    record.Bottom = box.bottom;
    return record;
}

// One text run per word of the page, all in one text block.
void AddOwnWords(const std::vector<CPageWord>& words, double scale, COwnObjects& objects) {
    if (words.empty()) {
        return;
    }
    OxObj::CPtr<EngineHost::CPageTextBlock> block(new EngineHost::CPageTextBlock);
    bool first = true;
    int runId = 0;
    std::vector<EngineHost::CPageTextRun*> runs;
    for (const CPageWord& word : words) {
        OxObj::CPtr<EngineHost::CPageTextRun> run(new EngineHost::CPageTextRun);
        runs.push_back(run.Get());
        run->rect = PixelRect(word.box, scale);
        run->runId = runId++;
        auto* attributes = static_cast<EngineHost::CPageRunAttributes*>(run->attributes.Get());
        attributes->fontName = OxObj::CUnicodeString::FromUtf8(word.fontName);
        attributes->fontSize = OxObj::rational(static_cast<int>(std::lround(word.fontSize * 100)), 100);
        attributes->drawnInvisible = word.invisible;
        for (size_t i = 0; i < word.text.size(); i++) {
            // Characters beyond the glyph boxes (a ligature's letters) share the word's box.
            const OxObj::CRect box = PixelRect(word.charBoxes[i], scale);
            const OxObj::CRect charRect = box.IsEmpty() ? run->rect : box;
            const char32_t code = word.text[i];
            const char16_t* letters = code <= 0xFFFF ? LigatureLetters(static_cast<char16_t>(code)) : nullptr;
            if (letters == nullptr) {
                run->chars.push_back(CharRecord(code, charRect));
                continue;
            }
            // A ligature's letters share its glyph's box, split evenly.
            const int count = static_cast<int>(std::char_traits<char16_t>::length(letters));
            const int width = charRect.right - charRect.left;
            for (int letter = 0; letter < count; letter++) {
                OxObj::CRect part = charRect;
                part.left = charRect.left + width * letter / count;
                part.right = charRect.left + width * (letter + 1) / count;
                run->chars.push_back(CharRecord(letters[letter], part));
            }
        }
        OxObj::CRect joined = run->rect;
        if (!first) {
            joined.Union(block->rect, run->rect);
        }
        block->rect = joined;
        first = false;
        block->GetRuns()->Add(static_cast<IPageTextRun*>(run.Get()));
    }
    MarkUnreadableFonts(runs);
    objects.GetTextBlocks()->Add(static_cast<IPageTextBlock*>(block.Get()));
}

// Draws page index at the resolution onto output: the crop box and the
// page's own rotation, as a viewer shows the page, turned on by turn degrees
// clockwise (0, 90, 180 or 270).
void DrawPage(PDFDoc& document, OutputDev& output, CPagePass& pass, int index, int resolution, int turn) {
    document.displayPageSlice(&output, index + 1, resolution, resolution, turn, false, true, false, -1, -1, -1, -1,
                              &StopRender, &pass, &DrawAnnotation, &pass);
}

// The words of page index, at the points of the page as it shows turned on
// by turn degrees clockwise, under what the pass before left of the page's
// time; false when a limit stopped it.
bool ReadPageWords(PDFDoc& document, const CPagePass& before, int index, int turn, std::vector<CPageWord>& words) {
    CPageWordsDevice reader;
    reader.BeginPage(before);
    document.displayPageSlice(&reader, index + 1, 72, 72, turn, false, false, false, -1, -1, -1, -1, &StopRender,
                              static_cast<CPagePass*>(&reader), &DrawAnnotation, static_cast<CPagePass*>(&reader));
    if (reader.Failure() != RF_None) {
        return false;
    }
    words = reader.TakeWords();
    return true;
}

} // namespace

bool PageDrawsNothing(PDFDoc& document, CPageScanDevice& scan, int index, int resolution, const CRenderLimits& limits) {
    struct CEnd {
        CPageScanDevice& scan;
        ~CEnd() { scan.EndPage(); }
    } end{scan};
    // Nothing collected: the pass ends at the first thing that shows, an
    // image included, before any image is decoded.
    scan.BeginPage(resolution, limits, nullptr, nullptr, nullptr);
    DrawPage(document, scan, scan, index, resolution, 0);
    if (!scan.DrawsNothing() || scan.PageWidth() <= 0 || scan.PageHeight() <= 0) {
        return false;
    }
    // Words drawn in no ink (a text layer alone) are still words to keep.
    std::vector<CPageWord> words;
    return ReadPageWords(document, scan, index, 0, words) && words.empty();
}

namespace {

// The turn, in degrees clockwise (0, 90, 180 or 270), that stands the page's
// text upright: the turn of the lines more than half of its characters stand
// on, else none (a page of upright text with a line or two set sideways stays
// as it shows).
int UprightTurn(const std::vector<CPageWord>& words) {
    size_t characters[4] = {};
    size_t total = 0;
    for (const CPageWord& word : words) {
        characters[word.rotation & 3] += word.text.size();
        total += word.text.size();
    }
    for (int rotation = 1; rotation < 4; rotation++) {
        if (2 * characters[rotation] > total) {
            // A line running top to bottom stands upright a quarter turn back.
            return (4 - rotation) * 90;
        }
    }
    return 0;
}

} // namespace

OxObj::CPtr<IAnalysisPage> MakeHostPage(PDFDoc& document, CPageScanDevice& scan, CPageRenderDevice& device,
                                        bool readWords, int index, int resolution, const CRenderLimits& limits,
                                        const OxObj::CUnicodeString& name, bool* drewNothing, CSourceImage* sourceImage,
                                        int turn, int* uprightTurn) {
    const OxObj::CUnicodeString pageNumber = OxObj::CUnicodeString::FromUtf8(std::to_string(index + 1));
    OxObj::CPtr<COwnObjects> objects(new COwnObjects(OxObj::CRect(), resolution));
    // The crop box and the page's own rotation, as a viewer shows the page.
    const auto render = [&](OutputDev& output, CPagePass& pass) {
        DrawPage(document, output, pass, index, resolution, turn);
    };
    // The passes let go of the page however it ends: the page has what it needs.
    struct CEnd {
        CPageScanDevice& scan;
        CPageRenderDevice& render;
        ~CEnd() {
            scan.EndPage();
            render.EndPage();
        }
    } end{scan, device};
    // A scan's page is its raster alone: a first pass that draws nothing
    // finds it (and stops at the first thing that shows otherwise, so a
    // born-digital page costs little more); else the page is drawn in full.
    scan.BeginPage(resolution, limits, objects->GetRasters(), objects->GetShadings(), objects->GetDrawings());
    render(scan, scan);
    CPagePass* pass = &scan;
    int width = scan.PageWidth();
    int height = scan.PageHeight();
    const bool blank = scan.DrawsNothing();
    if (scan.Failure() == RF_None && !scan.RasterOnly() && !blank) {
        objects = OxObj::CPtr<COwnObjects>(new COwnObjects(OxObj::CRect(), resolution));
        device.BeginPage(scan, objects->GetRasters(), objects->GetShadings(), objects->GetDrawings());
        scan.EndPage();
        render(device, device);
        pass = &device;
        SplashBitmap* bitmap = device.getBitmap();
        const bool drawn = bitmap && bitmap->getMode() == splashModeBGR8;
        width = drawn ? bitmap->getWidth() : 0;
        height = drawn ? bitmap->getHeight() : 0;
    }
    if (pass->Failure() == RF_ImageTooLarge) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_IMAGE_TOO_LARGE, name, pageNumber);
        return OxObj::CPtr<IAnalysisPage>();
    }
    if (pass->Failure() == RF_TimeLimit || pass->Failure() == RF_TooManyOperations) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_RENDER_TIME_LIMIT, name, pageNumber);
        return OxObj::CPtr<IAnalysisPage>();
    }
    if (pass->Failure() == RF_DrawingTooLarge) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_DRAWING_TOO_LARGE, name, pageNumber);
        return OxObj::CPtr<IAnalysisPage>();
    }
    if (width <= 0 || height <= 0) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_RENDER_FAILED, name, pageNumber);
        return OxObj::CPtr<IAnalysisPage>();
    }
    // The words, at the points of the page as it shows (its crop box and
    // rotation), under what the render left of the page's time.
    std::vector<CPageWord> words;
    if (readWords && !ReadPageWords(document, *pass, index, turn, words)) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_RENDER_TIME_LIMIT, name, pageNumber);
        return OxObj::CPtr<IAnalysisPage>();
    }
    if (uprightTurn != nullptr) {
        *uprightTurn = UprightTurn(words);
    }
    // A page that is one raster alone is its raster's own pixels: the render
    // of a raster at one to one may shift it by a fraction of a pixel, and
    // soften it, which the analysis of a scan's shaded margins is sensitive to.
    const CPageRaster* raster = pass->PageRaster();
    OxObj::CPtr<Image::IImageDocument> image = raster  ? DocumentOfRaster(*raster, width, height, resolution)
                                               : blank ? DocumentOfBlankPage(width, height, resolution)
                                                       : DocumentOf(*device.getBitmap(), resolution);
    if (sourceImage != nullptr) {
        // The page shows the file's image alone, upright: shared as the page
        // image or drawn to the page's size.
        *sourceImage = pass->PageImage();
    }
    OxObj::CPtr<IAnalysisPage> hostPage = EngineHost::CreatePage(image.Get());
    if (drewNothing != nullptr) {
        *drewNothing = blank && words.empty();
    }
    objects->SetPageRect(OxObj::CRect(0, 0, width, height));
    AddOwnWords(words, resolution / 72.0, *objects);
    if (!objects->IsEmpty()) {
        hostPage->SetOwnObjects(objects.Get());
    }
    return hostPage;
}

} // namespace Engine
