// la-host: loads an image file into a host page and prints the page and its
// layout blocks as JSON on standard output.
//
//   la-host <image file>
//   la-host --lines <image file>
//
// With --lines it also runs the layout library's line extractor over the whole
// page and prints the text lines it finds (rectangle, text band, quality, word
// count), the drop caps, the failure intervals and the number of noise objects.
// The page's components are classed by their size (TestSupport/TextPageObjects.h).
//
// The layout analyzer is not part of this build yet, so the page is not
// analysed: the block list printed is the page's own, which is empty for a
// page just loaded, and "analysed" says false.
#include <cstdio>
#include <string>

#include <vector>

#include "EngineHost/EngineHost.h"
#include "Host/Image.h"
#include "Host/ImageDocument.h"
#include "Src/Lines/LineExtractor.h"
#include "TestSupport/TextPageObjects.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"

// Turns one image file into a JSON description. The program attaches itself to the object runtime,
// has EngineHost build a page from the path and hands that page to PrintPage, which collects the
// output in one string from the page's layout and image. On request LinesJson adds the line data:
// it copies the image into run-length rows through BodyOfPage, fills an object collection from
// them and runs the extractor on it. Standard output is written once, when the string is complete,
// so an exception on the way leaves a message on standard error and no partial JSON.
OXOBJ_MODULE(nullptr, nullptr)

namespace {

using OxObj::CRect;

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonRect(const CRect& rect) {
    return "[" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) +
           ", " + std::to_string(rect.bottom) + "]";
}

// The value indexes the table directly, so the names must stay in the order of the kind numbers: 0
// gives "text" and 6 gives "for-analysis". The bound 7 has to grow with the table; -1 or 7 gives
// "unknown" instead of a read outside it.
const char* KindName(int kind) {
    static const char* const names[] = {"text",      "table",           "picture",     "barcode",
                                        "checkmark", "checkmark-group", "for-analysis"};
    return kind >= 0 && kind < 7 ? names[kind] : "unknown";
}

// A value that is neither CK_Gray nor CK_Color comes out as "black-and-white", an unexpected one
// included.
const char* ColorKindName(int kind) {
    return kind == Image::CK_Gray ? "gray" : kind == Image::CK_Color ? "color" : "black-and-white";
}

std::string JsonRect(const CRectangularArea& rect) {
    return JsonRect(CRect(rect.left, rect.top, rect.right, rect.bottom));
}

// The page's black-and-white image as a run-length body.
OxObj::CPtr<CRLEImageBody> BodyOfPage(IAnalysisPage* page) {
    Image::IImage* image = page->GetImageDocument()->GetImage();
    const int width = image->GetInfo()->GetWidth();
    const int height = image->GetInfo()->GetHeight();
    OxObj::CPtr<Image::IRLEImageReader> reader = OxObj::CastObject<Image::IRLEImageReader>(image->GetReader().Get());
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(width, height));
    std::vector<RLELine::CRun> row;
    for (int y = 0; y < height; y++) {
        row.clear();
        // A row ends at its terminator pair, there is no count. The runs are copied because the
        // row is given back to the reader right after the loop.
        for (const Image::CRLEPair* pair = reader->GetRow(y); !pair->IsTerminator(); pair++) {
            row.push_back(RLELine::CRun{pair->Start, pair->End});
        }
        reader->ReleaseRow(y);
        // AppendRow gets a bare pointer without a length, so the copied runs need a terminator of
        // their own. A blank row is appended as a terminator alone, which keeps the body at one
        // row for each image row.
        row.push_back(RLELine::Terminator);
        body->AppendRow(row.data());
    }
    return body;
}

// The lines of the whole page as the members of a JSON object.
std::string LinesJson(IAnalysisPage* page) {
    const int resolution = page->GetImageDocument()->GetImage()->GetInfo()->GetHorizontalResolution();
    CExtractedImageObjects objects;
    FillTextPageObjects(BodyOfPage(page), resolution, objects);
    const CRectangularArea pageRect = objects.PageRect();
    // Stays empty: no interval is excluded, and the region given to the extractor is the full page
    // rectangle.
    OxObj::CArray<CLineInterval> excluded;
    CLineExtractionOptions options;
    options.findDropCaps = true;
    CLineExtractor extractor(Rgn::CRegion(pageRect.ToRect()), objects, excluded, options);
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    CImageObjectList newObjects;
    extractor.Extract(lines, dropCaps, failures, noise, newObjects);
    // Takes the lines that Extract has filled in, so it has to follow that call and precede the
    // loop that prints their quality.
    extractor.RateLines(lines);
    std::string json = "  \"lines\": [";
    for (int i = 0; i < lines.Size(); i++) {
        const CLineDocumentModelObject* line = lines[i];
        // The separator goes before an item, so no comma is left behind the last one; JSON does
        // not allow a trailing comma.
        json += i == 0 ? "\n" : ",\n";
        json += "    {\"rect\": " + JsonRect(line->Rect()) + ", \"upper\": " + std::to_string(line->UpperBound()) +
                ", \"lower\": " + std::to_string(line->LowerBound()) +
                ", \"quality\": " + std::to_string(static_cast<int>(line->Quality())) +
                ", \"words\": " + std::to_string(line->Words().Size()) + "}";
    }
    json += lines.IsEmpty() ? "],\n" : "\n  ],\n";
    json += "  \"dropCaps\": [";
    for (int i = 0; i < dropCaps.Size(); i++) {
        json += (i == 0 ? "" : ", ") + std::string("{\"rect\": ") + JsonRect(dropCaps[i]->Rect()) +
                ", \"quality\": " + std::to_string(static_cast<int>(dropCaps[i]->Quality())) + "}";
    }
    json += "],\n  \"failureIntervals\": [";
    for (int i = 0; i < failures.Size(); i++) {
        // Intervals 10 to 20 and 30 to 40 come out as [[10, 20], [30, 40]]; without intervals the
        // outer brackets stay empty.
        json += (i == 0 ? "[" : ", [") + std::to_string(failures[i].start) + ", " + std::to_string(failures[i].end) +
                "]";
    }
    // The fragment ends in a comma, so the caller must put another member after it; in PrintPage
    // that is "blocks".
    json += "],\n  \"noise\": " + std::to_string(noise.Size()) + ",\n";
    return json;
}

void PrintPage(const std::string& path, IAnalysisPage* page, bool withLines) {
    Image::IImageDocument* document = page->GetImageDocument();
    Image::IImageInfo* info = document->GetImage()->GetInfo();
    IPageLayout* layout = page->GetLayout();
    ILABlockList* blocks = layout->GetBlocks();
    std::string json = "{\n";
    json += "  \"file\": " + JsonString(path) + ",\n";
    json += "  \"width\": " + std::to_string(layout->GetSize().cx) + ",\n";
    json += "  \"height\": " + std::to_string(layout->GetSize().cy) + ",\n";
    json += "  \"resolution\": [" + std::to_string(info->GetHorizontalResolution()) + ", " +
            std::to_string(info->GetVerticalResolution()) + "],\n";
    json += "  \"colorKind\": \"" + std::string(ColorKindName(document->GetColorKind())) + "\",\n";
    json += "  \"analysed\": false,\n";
    if (withLines) {
        json += LinesJson(page);
    }
    json += "  \"blocks\": [";
    for (int i = 0; i < blocks->GetCount(); i++) {
        ILABlock* block = blocks->GetItem(i);
        json += i == 0 ? "\n" : ",\n";
        json += "    {\"kind\": \"" + std::string(KindName(block->GetKind())) +
                "\", \"status\": " + std::to_string(block->GetStatus()) +
                ", \"rect\": " + JsonRect(block->GetRegion()->GetBoundingRect()) + "}";
    }
    json += blocks->GetCount() > 0 ? "\n  ]\n}\n" : "]\n}\n";
    std::fputs(json.c_str(), stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (!OxObj::AttachExecutable()) {
        std::fprintf(stderr, "la-host: the program's start-up failed\n");
        return 1;
    }
    // The option counts only as the first of exactly two arguments. Two arguments that start with
    // anything else get the usage text and exit code 2, while start-up and loading failures return
    // 1.
    const bool withLines = argc == 3 && std::string(argv[1]) == "--lines";
    if (argc != 2 && !withLines) {
        std::fprintf(stderr, "usage: la-host [--lines] <image file>\n");
        return 2;
    }
    // The file is the last argument in both forms: argv[1] without the option, argv[2] with it.
    const char* path = argv[argc - 1];
    try {
        OxObj::CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
        PrintPage(path, page.Get(), withLines);
    } catch (OxObj::CException* error) {
        std::fprintf(stderr, "la-host: %s\n", error->GetErrorText().ToUtf8().c_str());
        // The exception is caught by pointer and has to be released here, after its text has been
        // printed.
        error->Delete();
        return 1;
    }
    return 0;
}
