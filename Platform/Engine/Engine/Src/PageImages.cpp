/*
 * Turns a poppler page into a host page in two parts that share one pixel grid: the rendered image
 * and the page's own objects. MakeHostPage renders first, because the image's size gives the
 * objects' page rectangle, then lets the PDF reader fill the raster, shading and drawing lists,
 * and last adds the words as text runs. Word boxes come in points and are scaled by resolution /
 * 72 to land on the rendered pixels. The objects are attached to the host page only when at least
 * one of the four main lists holds something.
 */
#include "PageImages.h"

#include <cmath>
#include <vector>

#include <poppler/cpp/poppler-page-renderer.h>

#include "EngineErrors.h"
#include "EngineHost/EngineHost.h"
#include "EngineHost/PageObjects.h"
#include "Host/ImageServices.h"
#include "OxObj/Exception.h"
#include "PdfObjects.h"

namespace Engine {

namespace {

// Holds a reference to each item through CPtr, so an object added here outlives the caller's own
// pointer. An index outside the list is an internal error, not a quiet null.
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
    // Annotations are not counted: a page with nothing in the four lists is empty whatever the
    // annotation list holds.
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
    // The getters above rely on this order: rasters, shadings, drawings, text blocks. Each list
    // exists from the start, so the getters and IsEmpty need no null test.
    OxObj::CPtr<CObjectList> lists[4] = {
            OxObj::CPtr<CObjectList>(new CObjectList), OxObj::CPtr<CObjectList>(new CObjectList),
            OxObj::CPtr<CObjectList>(new CObjectList), OxObj::CPtr<CObjectList>(new CObjectList)};
    OxObj::CPtr<CObjectList> annotations{new CObjectList};
};

// Rounds outwards so the pixel box covers the whole of the scaled one. At 300 dpi the scale is 300
// / 72, so a left edge at 10 points (41.67) becomes 41 and a right edge at 20 points (83.33)
// becomes 84.
OxObj::CRect PixelRect(const poppler::rectf& box, double scale) {
    return OxObj::CRect(
            static_cast<int>(std::floor(box.left() * scale)), static_cast<int>(std::floor(box.top() * scale)),
            static_cast<int>(std::ceil(box.right() * scale)), static_cast<int>(std::ceil(box.bottom() * scale)));
}

// The test is exact and stops at the first coloured pixel: a single pixel of 200, 200, 201 makes
// the whole page colour. It reads three bytes per pixel, so the image must be in the rgb24 format
// that MakeHostPage sets.
bool IsGrey(const poppler::image& image) {
    for (int y = 0; y < image.height(); y++) {
        // Rows are found by bytes_per_row, not 3 * width, since a row may be padded at its end.
        const unsigned char* row = reinterpret_cast<const unsigned char*>(image.const_data()) +
                                   static_cast<size_t>(y) * image.bytes_per_row();
        for (int x = 0; x < image.width(); x++) {
            if (row[3 * x] != row[3 * x + 1] || row[3 * x] != row[3 * x + 2]) {
                return false;
            }
        }
    }
    return true;
}

// The rendered pixels (red, green, blue bytes) as a host page document.
OxObj::CPtr<Image::IImageDocument> DocumentOf(const poppler::image& image, int resolution) {
    auto services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> document;
    const bool grey = IsGrey(image);
    if (grey) {
        services->CreateGrayDocument(document, image.width(), image.height(), resolution);
    } else {
        services->CreateRGBDocument(document, image.width(), image.height(), resolution);
    }
    // The document's kind and the writer casts below both follow from grey; they must agree, or
    // the dynamic_cast gives null.
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    for (int y = 0; y < image.height(); y++) {
        const unsigned char* row = reinterpret_cast<const unsigned char*>(image.const_data()) +
                                   static_cast<size_t>(y) * image.bytes_per_row();
        if (grey) {
            auto* gray = dynamic_cast<Image::IGrayImageWriter*>(writer.Get());
            Image::CGrayColor* pixels = gray->GetRow(y);
            for (int x = 0; x < image.width(); x++) {
                // The three bytes are equal on a grey page, so the red one stands for the pixel.
                pixels[x].Value = row[3 * x];
            }
            gray->CommitRow(y);
        } else {
            auto* rgb = dynamic_cast<Image::IRGBImageWriter*>(writer.Get());
            Image::CRGBColor* pixels = rgb->GetRow(y);
            for (int x = 0; x < image.width(); x++) {
                // The host's colour pixel takes blue first, so poppler's red, green, blue bytes
                // are swapped here.
                pixels[x] = {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
            }
            rgb->CommitRow(y);
        }
        // Each row is committed before it is released, on the grey and the colour path alike.
        writer->ReleaseRow(y);
    }
    return document;
}

// One text run per word of the page, all in one text block.
void AddOwnWords(const poppler::page& page, double scale, COwnObjects& objects) {
    // The font option is needed for get_font_name and get_font_size below to have values.
    const std::vector<poppler::text_box> words = page.text_list(poppler::page::text_list_include_font);
    // Leaving before a block is made matters: an empty block in the list would make IsEmpty false
    // for a page without any words.
    if (words.empty()) {
        return;
    }
    OxObj::CPtr<EngineHost::CPageTextBlock> block(new EngineHost::CPageTextBlock);
    bool first = true;
    int runId = 0;
    for (const poppler::text_box& word : words) {
        OxObj::CPtr<EngineHost::CPageTextRun> run(new EngineHost::CPageTextRun);
        run->rect = PixelRect(word.bbox(), scale);
        run->runId = runId++;
        auto* attributes = static_cast<EngineHost::CPageRunAttributes*>(run->attributes.Get());
        attributes->fontName = OxObj::CUnicodeString::FromUtf8(word.get_font_name());
        // Kept as a fraction in hundredths of a point: 10.5 becomes 1050 / 100, and 9.963 is
        // rounded to 996 / 100.
        attributes->fontSize = OxObj::rational(static_cast<int>(std::lround(word.get_font_size() * 100)), 100);
        const poppler::ustring text = word.text();
        for (size_t i = 0; i < text.size(); i++) {
            // Characters beyond the glyph boxes (a ligature's letters) share the word's box.
            const OxObj::CRect box = PixelRect(word.char_bbox(i), scale);
            const OxObj::CRect charRect = box.IsEmpty() ? run->rect : box;
            CPageCharRecord record{};
            record.Code = static_cast<int32_t>(text[i]);
            // U+FFFD is Unicode's replacement character, put where the real character is not
            // known; such characters carry the flag.
            record.Flags = text[i] == 0xFFFD ? 0x2 : 0;
            // The origin is taken as the box's lower left corner, not the font's true baseline.
            record.OriginX = charRect.left;
            record.OriginY = charRect.bottom;
            record.Left = charRect.left;
            record.Top = charRect.top;
            record.Right = charRect.right;
            record.Bottom = charRect.bottom;
            run->chars.push_back(record);
        }
        // The first word's box becomes the block's box as it is; later words widen it. Without the
        // flag, the block's initial box would be joined in as well.
        OxObj::CRect joined = run->rect;
        if (!first) {
            joined.Union(block->rect, run->rect);
        }
        block->rect = joined;
        first = false;
        block->GetRuns()->Add(static_cast<IPageTextRun*>(run.Get()));
    }
    objects.GetTextBlocks()->Add(static_cast<IPageTextBlock*>(block.Get()));
}

} // namespace

OxObj::CPtr<IAnalysisPage> MakeHostPage(const poppler::page& page, CPdfObjectReader* reader, int resolution,
                                        const OxObj::CUnicodeString& name, int pageNumber) {
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    // IsGrey and DocumentOf step three bytes per pixel in red, green, blue order, so this format
    // must change together with them.
    renderer.set_image_format(poppler::image::format_rgb24);
    const poppler::image image = renderer.render_page(&page, resolution, resolution);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_RENDER_FAILED, name,
                             OxObj::CUnicodeString::FromUtf8(std::to_string(pageNumber)));
        return OxObj::CPtr<IAnalysisPage>();
    }
    OxObj::CPtr<IAnalysisPage> hostPage = EngineHost::CreatePage(DocumentOf(image, resolution).Get());
    OxObj::CPtr<COwnObjects> objects(new COwnObjects(OxObj::CRect(0, 0, image.width(), image.height()), resolution));
    if (reader) {
        // pageNumber counts from 1, as the error message shows it, while the reader counts pages
        // from 0.
        reader->ReadPage(pageNumber - 1, resolution, objects->GetRasters(), objects->GetShadings(),
                         objects->GetDrawings());
    }
    // PDF lengths are in points, 72 to the inch. The division must be in floating point: at 100
    // dpi, whole numbers would give 1 instead of 1.39.
    AddOwnWords(page, resolution / 72.0, *objects);
    // A plain scan without words or objects keeps no own objects, which PrepareTextCopy tests for
    // before it hands them to the layout.
    if (!objects->IsEmpty()) {
        hostPage->SetOwnObjects(objects.Get());
    }
    return hostPage;
}

} // namespace Engine
