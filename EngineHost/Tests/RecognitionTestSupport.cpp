/*
 * Draws pages of text and boxes with cairo into grey documents, and wraps such documents in the
 * image, region and layout objects that recognition takes as input. DrawTextPage renders the page,
 * keeps one colour channel as grey, blurs and grains it, and copies it into a new document; PartOf
 * cuts a turned piece out of a page. CDocumentBlock pairs a document with an image object that
 * streams its rows on request, as grey bytes or as runs of dark pixels. Both forms are read from
 * the document's colour image, so a document without one cannot be streamed.
 */
#include "RecognitionTestSupport.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <vector>

#include "HostTestSupport.h"
#include "Lingotab/LanguageIds.h"

namespace EngineHost::Testing {

using OxObj::CPtr;
using OxObj::CRect;

namespace {

// Streams the grey rows of a document as a block image, or (blackWhite) its
// black-and-white rows: runs of the pixels darker than the middle grey.
class CDocumentImage : public CBinaryAttributesImpl<IRecognizerImage> {
public:
    CDocumentImage(Image::IImageDocument* document, bool blackWhite) : document(document), blackWhite(blackWhite) {
        attributes = blackWhite ? 0 : 0x1;
    }
    int GetWidth() const override { return document->GetWidth(); }
    int GetHeight() const override { return document->GetHeight(); }
    int GetResolution() const override { return document->GetImage()->GetInfo()->GetHorizontalResolution(); }
    OxObj::rational GetSkew() const override { return document->GetSkew(); }
    int GetRotation() const override { return 0; }
    int GetHorizontalResolution() const override { return GetResolution(); }
    int GetVerticalResolution() const override { return GetResolution(); }
    // The checks come before Begin, so a missing grey image or a format other than the one chosen
    // at construction fails the test and the receiver gets nothing. Each row is released only
    // after the receiver has been given it.
    void ReadImage(int, IImageRowReceiver* receiver, int format, int, DWORD) override {
        Image::IImage* gray = document->GetColorImage();
        ASSERT_NE(gray, nullptr);
        ASSERT_EQ(format, blackWhite ? RIF_FormatBlackWhite : RIF_FormatGray);
        CPtr<Image::IImageReader> reader = gray->GetReader();
        auto* rows = dynamic_cast<Image::IGrayImageReader*>(reader.Get());
        ASSERT_NE(rows, nullptr);
        receiver->Begin(GetWidth(), GetHeight(), format);
        std::vector<Image::CRLEPair> runs;
        for (int y = 0; y < GetHeight(); y++) {
            const auto* row = reinterpret_cast<const uint8_t*>(rows->GetRow(y));
            if (!blackWhite) {
                receiver->ReceiveRow(row, GetWidth());
            } else {
                // A run starts at a dark pixel whose left neighbour is light or absent, and its
                // End is one past its last dark pixel: dark pixels 3, 4 and 5 give {3, 6}.
                // Positions are cast to 16 bits, so the page must be no wider than 32767.
                runs.clear();
                for (int x = 0; x < GetWidth(); x++) {
                    if (row[x] < 128 && (x == 0 || row[x - 1] >= 128)) {
                        runs.push_back({static_cast<int16_t>(x), static_cast<int16_t>(x + 1)});
                    } else if (row[x] < 128) {
                        runs.back().End = static_cast<int16_t>(x + 1);
                    }
                }
                // A row without dark pixels still sends the terminator alone. The length passed
                // below is in bytes, not in runs.
                runs.push_back(Image::RLETerminator);
                receiver->ReceiveRow(runs.data(), static_cast<int>(runs.size() * sizeof(Image::CRLEPair)));
            }
            rows->ReleaseRow(y);
        }
    }

private:
    CPtr<Image::IImageDocument> document;
    bool blackWhite;
};

// A fixed pseudo-random sequence (the same grain on every run).
uint32_t NextRandom(uint32_t& state) {
    // The state wraps modulo 2^32. The low bits of such a sequence repeat after short periods, so
    // the lowest eight are dropped from the result.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Replaces each pixel by the mean of its 3 x 3 neighbourhood, rounded down. It reads from a copy,
// as pixels already blurred would otherwise leak into the next ones. At the borders only the
// neighbours inside the page count, four at a corner, so the edges do not darken. One black pixel
// on white becomes 8 * 255 / 9 = 226.
void BoxBlur(std::vector<uint8_t>& pixels, int width, int height) {
    const std::vector<uint8_t> source = pixels;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            int sum = 0, count = 0;
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < width && sy < height) {
                        sum += source[size_t(sy) * width + sx];
                        count++;
                    }
                }
            }
            pixels[size_t(y) * width + x] = static_cast<uint8_t>(sum / count);
        }
    }
}

} // namespace

CPtr<Image::IImageDocument> DrawTextPage(int width, int height, const std::vector<CTextDrawing>& texts) {
    return DrawTextPage(width, height, texts, {});
}

CPtr<Image::IImageDocument> DrawTextPage(int width, int height, const std::vector<CTextDrawing>& texts,
                                         const std::vector<CRect>& boxes) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Boxes are filled before the text is drawn, so white text can stand on a black box.
    for (const CRect& box : boxes) {
        cairo_rectangle(cr, box.left, box.top, box.Width(), box.Height());
        cairo_fill(cr);
    }
    for (const CTextDrawing& text : texts) {
        cairo_select_font_face(cr, text.Font, text.Italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_source_rgb(cr, text.White ? 1 : 0, text.White ? 1 : 0, text.White ? 1 : 0);
        cairo_set_font_size(cr, text.Size);
        cairo_save(cr);
        // Turns about (Left, Top) by a quarter counter-clockwise, so the text runs up the page
        // from Top and later lines move to the right: the first baseline stands at x = Left +
        // Size.
        if (text.Turned) {
            cairo_translate(cr, text.Left, text.Top);
            cairo_rotate(cr, -M_PI / 2);
            cairo_translate(cr, -text.Left, -text.Top);
        }
        // A positive skew turns clockwise, as y grows downwards. With Turned also set, points are
        // skewed first and then turned, both about the same corner.
        if (text.Skew != 0) {
            cairo_translate(cr, text.Left, text.Top);
            cairo_rotate(cr, text.Skew * M_PI / 180);
            cairo_translate(cr, -text.Left, -text.Top);
        }
        for (size_t i = 0; i < text.Lines.size(); i++) {
            // Cairo places text by its baseline, hence the extra Size. Lines are one and a half
            // sizes apart: Top 100 and Size 40 give baselines at 140, 200 and 260.
            cairo_move_to(cr, text.Left, text.Top + text.Size + i * text.Size * 3 / 2);
            cairo_show_text(cr, text.Lines[i].c_str());
        }
        cairo_restore(cr);
    }
    // Pending drawing must be flushed before the pixels are read directly. The data belongs to the
    // surface, so it is copied out before the surface is destroyed.
    cairo_surface_flush(surface);
    std::vector<uint8_t> gray(size_t(width) * height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; y++) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; x++) {
            // Only black and white are drawn, so the green channel alone serves as the grey.
            gray[size_t(y) * width + x] = static_cast<uint8_t>((row[x] >> 8) & 0xFF);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    // The strongest noise and blur asked for by any text apply to the whole page, boxes included.
    // Blur comes first, so that it does not smooth the grain away.
    int noise = 0, blur = 0;
    for (const CTextDrawing& text : texts) {
        noise = std::max(noise, text.Noise);
        blur = std::max(blur, text.Blur);
    }
    for (int i = 0; i < blur; i++) {
        BoxBlur(gray, width, height);
    }
    if (noise > 0) {
        uint32_t state = 12345;
        for (uint8_t& pixel : gray) {
            // A noise of 10 gives grains from -10 to 10. The sum is clamped, since 250 + 10 would
            // otherwise wrap round to a dark 4.
            const int grain = static_cast<int>(NextRandom(state) % (2 * noise + 1)) - noise;
            pixel = static_cast<uint8_t>(std::clamp(pixel + grain, 0, 255));
        }
    }

    CPtr<Image::IImageDocument> document;
    Services()->CreateGrayDocument(document, width, height, 300);
    CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    auto* rows = dynamic_cast<Image::IGrayImageWriter*>(writer.Get());
    for (int y = 0; y < height; y++) {
        std::copy_n(gray.data() + size_t(y) * width, width, reinterpret_cast<uint8_t*>(rows->GetRow(y)));
        rows->CommitRow(y);
        rows->ReleaseRow(y);
    }
    return document;
}

namespace {

class CSeparator : public CBinaryAttributesImpl<ISeparatorDescription> {
public:
    CSeparator(const CRect& rect, int kind)
        : region(RegionOf({rect})), thickness(std::min(rect.Width(), rect.Height())), kind(kind) {}
    int GetKind() const override { return kind; }
    Image::IRegion* GetRegion() override { return region.Get(); }
    int GetThickness() const override { return thickness; }

private:
    CPtr<Image::IRegion> region;
    int thickness;
    int kind;
};

class CTextLine : public CBinaryAttributesImpl<ITextLineDescription> {
public:
    // The outer bounds equal the inner ones, and the limits of 0 and 32767 leave the line's width
    // practically open.
    CTextLine(int top, int bottom) : top(top), bottom(bottom) {}
    int GetBottom() const override { return bottom; }
    int GetTop() const override { return top; }
    int GetOuterTop() const override { return top; }
    int GetOuterBottom() const override { return bottom; }
    int GetLeftLimit() const override { return 0; }
    int GetRightLimit() const override { return 32767; }
    int GetReserved() const override { return 0; }
    int GetHeight() const override { return bottom - top; }
    IArray<IVerticalSeparatorZone>* GetEmptyZones() override { return nullptr; }

private:
    int top;
    int bottom;
};

class CDropCap : public CBinaryAttributesImpl<IDropCapDescription> {
public:
    explicit CDropCap(const CRect& rect) : region(RegionOf({rect})) {}
    Image::IRegion* GetOuterRegion() override { return region.Get(); }
    Image::IRegion* GetInnerRegion() override { return region.Get(); }
    int GetLineIndex() const override { return 0; }

private:
    CPtr<Image::IRegion> region;
};

} // namespace

void CDropCapList::Add(const CRect& rect) { items.emplace_back(new CDropCap(rect)); }

void CTextLineList::Add(int top, int bottom) { items.emplace_back(new CTextLine(top, bottom)); }

void CSeparatorList::Add(const CRect& rect, int kind) { items.emplace_back(new CSeparator(rect, kind)); }

// The block's region is the whole document, from (0, 0) to its full width and height.
CDocumentBlock::CDocumentBlock(Image::IImageDocument* document, DWORD handle, bool blackWhite)
    : document(document), image(new CDocumentImage(document, blackWhite)),
      region(RegionOf({CRect(0, 0, document->GetWidth(), document->GetHeight())})),
      text(Create<IRecognizerText>(u"RecognizerText")), handle(handle) {}

CPtr<IRecognizerParams> ParamsOf(std::initializer_list<const char*> languages) {
    CPtr<IRecognizerParams> params = Create<IRecognizerParams>(u"RecognizerParams");
    for (const char* name : languages) {
        const Languages::TLanguageId id = Languages::GetId(name);
        params->GetLanguages()->Add(id, 0, Languages::GetAlphabet(id));
    }
    return params;
}

// The result keeps its grey image because CDocumentImage reads from it; without it ReadImage would
// fail its first check.
CPtr<Image::IImageDocument> PartOf(Image::IImageDocument* page, const CRect& rect, int degrees) {
    CPtr<Image::ICreateDocumentMode> mode = Create<Image::ICreateDocumentMode>(u"Image.CreateDocumentMode");
    // Keep the grey image.
    mode->ModifyAttributes(0, Image::CDM_KeepGrayOrColor);
    mode->SetRotation(degrees, 1);
    return page->CreateModifiedDocument(RegionOf({rect}).Get(), mode.Get(), Image::MDF_Crop, u"");
}

std::u16string ToU16(const std::string& utf8) {
    const OxObj::CUnicodeString text = OxObj::CUnicodeString::FromUtf8(utf8);
    return std::u16string(text.Ptr(), text.Length());
}

std::u16string TextOf(IRecognizerText* text) {
    // The named value keeps the characters alive while they are copied.
    const OxObj::CUnicodeString value = text->GetText();
    return std::u16string(value.Ptr(), value.Length());
}

} // namespace EngineHost::Testing
