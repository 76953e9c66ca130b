// la-host: loads an image file into a host page and prints the page and its
// layout blocks as JSON on standard output.
//
//   la-host <image file>
//
// The layout analyzer is not part of this build yet, so the page is not
// analysed: the block list printed is the page's own, which is empty for a
// page just loaded, and "analysed" says false.
#include <cstdio>
#include <string>

#include "EngineHost/EngineHost.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"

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

const char* KindName(int kind) {
    static const char* const names[] = {"text",      "table",           "picture",     "barcode",
                                        "checkmark", "checkmark-group", "for-analysis"};
    return kind >= 0 && kind < 7 ? names[kind] : "unknown";
}

const char* ColorKindName(int kind) {
    return kind == Image::CK_Gray ? "gray" : kind == Image::CK_Color ? "color" : "black-and-white";
}

void PrintPage(const std::string& path, IAnalysisPage* page) {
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: la-host <image file>\n");
        return 2;
    }
    try {
        OxObj::CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(argv[1]));
        PrintPage(argv[1], page.Get());
    } catch (OxObj::CException* error) {
        std::fprintf(stderr, "la-host: %s\n", error->GetErrorText().ToUtf8().c_str());
        error->Delete();
        return 1;
    }
    return 0;
}
