// la-host: loads an image file into a host page and prints the page and its
// layout blocks as JSON on standard output. A tool beside the layout library: it
// includes the library's internal headers (any layer) to run single stages.
//
//   la-host [--lines] [--language <data>] [--vertical-text <mode>] [--page-flags <bits>] [--operation <name>]
//           [--rect l,t,r,b] [--mark l,t,r,b ...] <image file>
//
// The page goes through one operation of the layout library's analyzer
// ("DocumentAnalyzer" of LA.so, beside the program): by default the
// page-layout analysis, whose blocks (kind, status, rectangle in page pixels)
// are printed in layout order, with the text of text blocks. The operations:
// layout; regions (one region for analysis over the whole page);
// recognition (the layout analysis, then the recognition of the layout's
// blocks); recognize (analysis, recognition and synthesis in one call);
// table-block (the layout analysis, then the table-block analysis of the
// layout's blocks); table-synthesis (the rectangle of --rect, by default the
// whole page, as one block analysed as a table, then the page synthesised); regions-
// recognition (one region for analysis over the whole page, analysed and
// recognised); orientation; split; orientation-split; cards; barcodes;
// prepare (the preprocessing data of the whole page); checkmarks (the boxes
// of --mark, each a check-mark block in the layout, read by the host's
// check-mark recogniser, printed with their states); enhance (the page's
// layout analysed, then the preprocessing with enhancement of its picture
// blocks, printed with the levels and colour mode written into each); straighten (the image
// with straightened text lines); enhanced-image; deshade; resolution; none
// (no analysis). The messages the analyzer sends and its result flags
// are printed too.
//
// --page-flags sets further bits of the page-processing flags (decimal or 0x hex), for
// instance 0x20 for the legacy block analysis alone, 0x1000 for its SingDet settings
// and 0x8000 for lifting whole text blocks out of pictures.
//
// With --lines it also runs the layout library's line extractor over the whole
// page and prints the text lines it finds (rectangle, text band, quality, word
// count), the drop caps, the failure intervals and the number of noise objects.
// The page's components are classed by their size (TestSupport/TextPageObjects.h).
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>

#include <vector>

#include <filesystem>

#include "EngineHost/EngineHost.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/Layout.h"
#include "Host/Params.h"
#include "Lingotab/LanguageIds.h"
#include "Host/Image.h"
#include "Host/ImageDocument.h"
#include "Stages/Lines/LineExtractor.h"
#include "TestSupport/TextPageObjects.h"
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
        for (const Image::CRLEPair* pair = reader->GetRow(y); !pair->IsTerminator(); pair++) {
            row.push_back(RLELine::CRun{pair->Start, pair->End});
        }
        reader->ReleaseRow(y);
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
    extractor.RateLines(lines);
    std::string json = "  \"lines\": [";
    for (int i = 0; i < lines.Size(); i++) {
        const CLineDocumentModelObject* line = lines[i];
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
        json += (i == 0 ? "[" : ", [") + std::to_string(failures[i].start) + ", " + std::to_string(failures[i].end) +
                "]";
    }
    json += "],\n  \"noise\": " + std::to_string(noise.Size()) + ",\n";
    return json;
}

// The messages the analyzer sends during an operation.
class CMessageLog : public IAnalysisProgressCallback, public OxObj::CObject {
public:
    bool OnStep(int, int) override { return true; }
    bool OnProgress(int) override { return true; }
    void OnMessage(int code, const OxObj::CUnicodeString& text, int value) override {
        json += (json.empty() ? "" : ", ") + std::string("{\"code\": ") + std::to_string(code) +
                ", \"text\": " + JsonString(text.ToUtf8()) + ", \"value\": " + std::to_string(value) + "}";
    }
    std::string json;
};

// One block for analysis over the whole page, as a block array.
OxObj::CPtr<ILABlockArray> WholePageRegion(Image::IImageDocument* document) {
    OxObj::CPtr<ILABlock> region = OxObj::CreateObject<ILABlock>(u"LAForAnalysisBlock");
    region->GetRegion()->SetRect(CRect(0, 0, document->GetWidth(), document->GetHeight()));
    OxObj::CPtr<ILABlockArray> blocks = OxObj::CreateObject<ILABlockArray>(u"LABlockArray");
    blocks->Add(region.Get());
    return blocks;
}

OxObj::CUnicodeString LayoutLibraryPath() {
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return OxObj::CUnicodeString::FromUtf8((folder / "LA.so").string());
}

// What one operation adds to the page's JSON.
struct COperationOutput {
    bool analysed = false;
    std::string members;
    std::string messages;
    int flags = 0;
};

// The recognition language by its Tesseract data name ("eng" unless given) and
// the vertical-text mode of CJK text (0 none, 1 all, 2 per block).
std::string recognitionLanguage = "eng";
// The check-mark boxes of --mark, in page pixels.
std::vector<CRect> markRects;
int verticalTextMode = 0;

// The page flags that let the analysis look for tables (0x8) and for pictures
// inside text columns (0x10).
const DWORD objectSearchFlags = 0x18;
// The further page flags of --page-flags.
DWORD extraPageFlags = 0;

COperationOutput RunOperation(const std::string& operation, IAnalysisPage* page, const CRect* rect) {
    COperationOutput output;
    if (operation == "none") {
        return output;
    }
    OxObj::LoadModule(LayoutLibraryPath());
    OxObj::CPtr<IDocumentAnalyzer> analyzer = OxObj::CreateObject<IDocumentAnalyzer>(u"DocumentAnalyzer");
    OxObj::CPtr<CMessageLog> log(new CMessageLog);
    Image::IImageDocument* document = page->GetImageDocument();
    OxObj::CPtr<IPageProcessingParams> processing = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    // The found text blocks are read in the given language.
    const WORD language = EngineHost::LanguageIdOfRecognitionData(recognitionLanguage);
    if (language == 0) {
        std::fprintf(stderr, "la-host: no recognition language has the data %s\n", recognitionLanguage.c_str());
        std::exit(2);
    }
    processing->GetRecognizerParams()->GetLanguages()->Add(language, 0, Languages::GetAlphabet(language));
    processing->GetRecognizerParams()->SetVerticalTextMode(verticalTextMode);
    // Tables and pictures are searched for, as a conversion does.
    processing->GetPageFlags()->ModifyAttributes(0, objectSearchFlags | extraPageFlags);
    OxObj::CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    if (operation == "layout") {
        analyzer->AnalyzeLayout(page, processing.Get(), &output.flags, log.Get());
        output.analysed = true;
    } else if (operation == "recognition") {
        // As a conversion reads a page: its layout, then the blocks found.
        analyzer->AnalyzeLayoutAndRecognize(page, processing.Get(), synthesis.Get(), &output.flags, log.Get(),
                                            log.Get());
        output.analysed = true;
    } else if (operation == "regions") {
        analyzer->AnalyzeLayoutInRegions(page, WholePageRegion(document).Get(), &output.flags, log.Get());
        output.analysed = true;
    } else if (operation == "recognize") {
        analyzer->RecognizeAndSynthesize(page, processing.Get(), synthesis.Get(), &output.flags, log.Get());
        output.analysed = true;
    } else if (operation == "table-block") {
        analyzer->AnalyzeLayout(page, processing.Get(), &output.flags, log.Get());
        // The table-block analysis runs on the legacy blocks without checks.
        processing->GetPageFlags()->ModifyAttributes(0x7, 0x20);
        if (page->GetLayout()->GetBlocks()->GetCount() > 0) {
            analyzer->AnalyzeTableBlock(page, processing.Get(), synthesis.Get(), &output.flags, log.Get());
        }
        output.analysed = true;
    } else if (operation == "table-synthesis") {
        // The block the host marked as a table.
        OxObj::CPtr<ILABlock> table = OxObj::CreateObject<ILABlock>(u"LATextBlock");
        table->GetRegion()->SetRect(rect != nullptr ? *rect : CRect(0, 0, document->GetWidth(), document->GetHeight()));
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        blocks->RemoveAll();
        blocks->InsertAt(0, table.Get());
        analyzer->AnalyzeLayoutWithSynthesis(page, processing.Get(), 0, &output.flags, log.Get());
        output.analysed = true;
    } else if (operation == "checkmarks") {
        // Each box a check-mark block with a little room around it, as a
        // caller hands a form's boxes in; the page's layout holds them.
        OxObj::CPtr<ILABlockArray> marks = OxObj::CreateObject<ILABlockArray>(u"LABlockArray");
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        blocks->RemoveAll();
        for (const CRect& box : markRects) {
            if (box.right > document->GetWidth() || box.bottom > document->GetHeight()) {
                std::fprintf(stderr, "la-host: the box %d,%d,%d,%d of --mark is not on the page\n", box.left, box.top,
                             box.right, box.bottom);
                std::exit(2);
            }
            OxObj::CPtr<ILACheckmarkBlock> mark = OxObj::CreateObject<ILACheckmarkBlock>(u"LACheckmarkBlock");
            const int room = std::max(2, (box.right - box.left) / 8);
            mark->GetRegion()->SetRect(CRect(std::max(0, box.left - room), std::max(0, box.top - room),
                                             std::min(document->GetWidth(), box.right + room),
                                             std::min(document->GetHeight(), box.bottom + room)));
            mark->SetCheckmarkRect(box);
            blocks->InsertAt(blocks->GetCount(), mark.Get());
            marks->Add(mark.Get());
        }
        analyzer->AnalyzeBlocksWithRecognition(page, synthesis.Get(), marks.Get(), &output.flags, log.Get());
        output.analysed = true;
    } else if (operation == "regions-recognition") {
        analyzer->RecognizeInRegions(page, synthesis.Get(), WholePageRegion(document).Get(), &output.flags, log.Get());
        output.analysed = true;
    } else if (operation == "enhance") {
        // The page's layout is analysed first; its picture blocks are then
        // enhanced, and what the enhancement wrote into each is printed.
        analyzer->AnalyzeLayout(page, processing.Get(), &output.flags, log.Get());
        OxObj::CPtr<ILABlockArray> pictures = OxObj::CreateObject<ILABlockArray>(u"LABlockArray");
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        for (int i = 0; i < blocks->GetCount(); i++) {
            if (dynamic_cast<ILAPictureBlock*>(blocks->GetItem(i)) != nullptr) {
                pictures->Add(blocks->GetItem(i));
            }
        }
        analyzer->PreprocessWithEnhancement(document, page->GetLayout(), pictures.Get(), &output.flags, log.Get());
        output.members = "  \"pictures\": [";
        for (int i = 0; i < pictures->GetCount(); i++) {
            auto* picture = dynamic_cast<ILAPictureBlock*>(pictures->GetItem(i));
            IEnhancementParams* params = picture->GetEnhancementParams();
            output.members += std::string(i == 0 ? "" : ", ") +
                              "{\"rect\": " + JsonRect(picture->GetRegion()->GetBoundingRect()) +
                              ", \"black\": " + std::to_string(params->GetBlackLevel()) +
                              ", \"white\": " + std::to_string(params->GetWhiteLevel()) +
                              ", \"colorMode\": " + std::to_string(params->GetColorMode()) +
                              ", \"flags\": " + std::to_string(params->GetAttributes()) + "}";
        }
        output.members += "],\n";
        output.analysed = true;
    } else if (operation == "straighten" || operation == "enhanced-image") {
        OxObj::CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
        bool made = false;
        if (operation == "straighten") {
            made = !analyzer->CreateStraightenedLinesImage(document, params.Get(), &output.flags, log.Get()).IsNull();
        } else {
            // The whole page in its own colour kind.
            OxObj::CPtr<IEnhancementParams> enhancement = OxObj::CreateObject<IEnhancementParams>(u"EnhancementParams");
            OxObj::CPtr<Image::IRegion> whole = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
            whole->SetRect(CRect(0, 0, document->GetWidth(), document->GetHeight()));
            enhancement->SetRegion(whole.Get());
            enhancement->SetColorMode(document->GetColorKind());
            made = !analyzer->CreateEnhancedImage(document, enhancement.Get(), &output.flags, log.Get()).IsNull();
        }
        output.members = std::string("  \"imageMade\": ") + (made ? "true" : "false") + ",\n";
    } else if (operation == "orientation-split") {
        OxObj::CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
        int orientation = 0;
        OxObj::CArray<CRect> parts;
        analyzer->DetectOrientationAndSplitPage(page, params.Get(), &orientation, &parts, &output.flags, log.Get());
        output.members = "  \"orientation\": " + std::to_string(orientation) + ",\n  \"pages\": [";
        for (int i = 0; i < parts.Size(); i++) {
            output.members += (i == 0 ? "" : ", ") + JsonRect(parts[i]);
        }
        output.members += "],\n";
    } else if (operation == "prepare") {
        OxObj::CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
        OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
        region->SetRect(CRect(0, 0, document->GetWidth(), document->GetHeight()));
        analyzer->PrepareImagesAndObjects(page, params.Get(), region.Get(), &output.flags, log.Get());
        OxObj::CPtr<IExtendedLayoutInfo> info =
                OxObj::CastObject<IExtendedLayoutInfo>(page->GetLayout()->GetExtendedInfo());
        const bool stored = !info.IsNull() && info->GetStoredObject() != nullptr;
        output.members = std::string("  \"preprocessingDataStored\": ") + (stored ? "true" : "false") + ",\n";
    } else if (operation == "deshade") {
        OxObj::CPtr<Image::IImage> image = analyzer->CreateDeshadedImage(document, log.Get());
        output.members = "  \"deshadedImage\": " +
                         (image.IsNull() ? std::string("null")
                                         : "[" + std::to_string(image->GetInfo()->GetWidth()) + ", " +
                                                   std::to_string(image->GetInfo()->GetHeight()) + "]") +
                         ",\n";
    } else if (operation == "orientation") {
        OxObj::CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
        int orientation = 0;
        const bool detected = analyzer->DetectOrientation(page, params.Get(), &orientation, &output.flags, log.Get());
        output.members = "  \"orientation\": " + std::to_string(orientation) +
                         ",\n  \"detected\": " + (detected ? "true" : "false") + ",\n";
    } else if (operation == "split") {
        OxObj::CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
        int kind = 2;
        int position = -1;
        analyzer->SplitPage(document, params.Get(), &kind, &position, &output.flags, log.Get());
        output.members = "  \"splitKind\": " + std::to_string(kind) +
                         ",\n  \"splitPosition\": " + std::to_string(position) + ",\n";
    } else if (operation == "cards") {
        OxObj::CArray<CRect> cards;
        analyzer->SplitBusinessCards(document, &cards, &output.flags, log.Get());
        output.members = "  \"cards\": [";
        for (int i = 0; i < cards.Size(); i++) {
            output.members += (i == 0 ? "" : ", ") + JsonRect(cards[i]);
        }
        output.members += "],\n";
    } else if (operation == "barcodes") {
        OxObj::CPtr<IBarcodeParameters> params = OxObj::CreateObject<IBarcodeParameters>(u"BarcodeParameters");
        analyzer->ExtractBarcodes(page, params.Get(), 0, &output.flags, log.Get());
        output.analysed = true;
    } else if (operation == "resolution") {
        output.members =
                "  \"effectiveResolution\": " + std::to_string(analyzer->GetEffectiveResolution(document)) + ",\n";
    }
    output.messages = log->json;
    return output;
}

// A table's grid: its row and column counts and its cells, each with its span of
// grid boundaries [left, top, right, bottom], its properties and its text.
std::string TableJson(ILATableBlock* table) {
    ITableCellList* cells = table->GetCells();
    std::string json = ", \"rows\": " + std::to_string(std::max(table->GetHorizontalLines()->GetCount() - 1, 1)) +
                       ", \"columns\": " + std::to_string(std::max(table->GetVerticalLines()->GetCount() - 1, 1)) +
                       ", \"cells\": [";
    for (int i = 0; i < cells->GetCount(); i++) {
        ITableCell* cell = cells->GetItem(i);
        json += (i == 0 ? "" : ", ") + std::string("{\"grid\": ") + JsonRect(cell->GetGridRect());
        if (cell->GetProperties()->IsInverted()) {
            json += ", \"inverted\": true";
        }
        if (cell->GetProperties()->GetRotation() != 0) {
            json += ", \"rotation\": " + std::to_string(cell->GetProperties()->GetRotation());
        }
        if (cell->GetText()->GetLineCount() > 0) {
            json += ", \"text\": " + JsonString(cell->GetText()->GetPlainText().ToUtf8());
        }
        json += "}";
    }
    return json + "]";
}

void PrintPage(const std::string& path, IAnalysisPage* page, bool withLines, const COperationOutput& output) {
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
    json += std::string("  \"analysed\": ") + (output.analysed ? "true" : "false") + ",\n";
    const CRect effective = layout->GetEffectiveRect();
    if (output.analysed) {
        json += "  \"effectiveRect\": " + JsonRect(effective) + ",\n";
    }
    json += output.members;
    json += "  \"resultFlags\": " + std::to_string(output.flags) + ",\n";
    json += "  \"messages\": [" + output.messages + "],\n";
    if (withLines) {
        json += LinesJson(page);
    }
    json += "  \"blocks\": [";
    for (int i = 0; i < blocks->GetCount(); i++) {
        ILABlock* block = blocks->GetItem(i);
        json += i == 0 ? "\n" : ",\n";
        json += "    {\"kind\": \"" + std::string(KindName(block->GetKind())) +
                "\", \"status\": " + std::to_string(block->GetStatus()) +
                ", \"rect\": " + JsonRect(block->GetRegion()->GetBoundingRect());
        if (auto* text = dynamic_cast<ILATextBlock*>(block); text != nullptr) {
            json += ", \"textType\": " + std::to_string(text->GetTextType());
        }
        if (auto* text = dynamic_cast<ILATextBlock*>(block); text != nullptr && text->GetText()->GetLineCount() > 0) {
            json += ", \"text\": " + JsonString(text->GetText()->GetPlainText().ToUtf8());
        }
        if (auto* barcode = dynamic_cast<ILABarcodeBlock*>(block);
            barcode != nullptr && barcode->GetText()->GetLineCount() > 0) {
            json += ", \"text\": " + JsonString(barcode->GetText()->GetPlainText().ToUtf8());
        }
        if (auto* table = dynamic_cast<ILATableBlock*>(block); table != nullptr) {
            json += TableJson(table);
        }
        if (auto* mark = dynamic_cast<ILACheckmarkBlock*>(block); mark != nullptr) {
            static const char* const states[] = {"unknown", "checked", "not checked", "not read"};
            const int state = mark->GetCheckState();
            json += ", \"checkState\": \"" + std::string(state >= 0 && state <= 3 ? states[state] : "?") + "\"";
        }
        json += "}";
    }
    json += blocks->GetCount() > 0 ? "\n  ]\n}\n" : "]\n}\n";
    std::fputs(json.c_str(), stdout);
}

// A rectangle written "left,top,right,bottom" with left < right and top < bottom.
bool ParseRect(const char* text, CRect& rect) {
    int l = 0, t = 0, r = 0, b = 0;
    char end = 0;
    if (std::sscanf(text, "%d,%d,%d,%d%c", &l, &t, &r, &b, &end) != 4 || l >= r || t >= b) {
        return false;
    }
    rect = CRect(l, t, r, b);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The layout library reads its settings from the program's registry section.
    if (!OxObj::AttachExecutable() || !OxObj::Initialize(u"Software\\Zentu\\LaHost")) {
        std::fprintf(stderr, "la-host: the program's start-up failed\n");
        return 1;
    }
    bool withLines = false;
    std::string operation = "layout";
    bool hasRect = false;
    CRect rect;
    int argument = 1;
    for (; argument < argc - 1; argument++) {
        const std::string option = argv[argument];
        if (option == "--lines") {
            withLines = true;
        } else if (option == "--language" && argument + 1 < argc - 1) {
            recognitionLanguage = argv[++argument];
        } else if (option == "--vertical-text" && argument + 1 < argc - 1) {
            const std::string mode = argv[++argument];
            if (mode != "0" && mode != "1" && mode != "2") {
                break;
            }
            verticalTextMode = mode[0] - '0';
        } else if (option == "--page-flags" && argument + 1 < argc - 1) {
            const std::string bits = argv[++argument];
            char* end = nullptr;
            const unsigned long value = std::strtoul(bits.c_str(), &end, 0);
            if (bits.empty() || bits[0] == '-' || *end != '\0' || value > 0xffffffffUL) {
                std::fprintf(stderr, "la-host: --page-flags wants a number (decimal or 0x hex)\n");
                return 2;
            }
            extraPageFlags = static_cast<DWORD>(value);
        } else if (option == "--operation" && argument + 1 < argc - 1) {
            operation = argv[++argument];
        } else if (option == "--rect" && argument + 1 < argc - 1) {
            if (!ParseRect(argv[++argument], rect)) {
                std::fprintf(stderr, "la-host: --rect wants left,top,right,bottom with left < right, top < bottom\n");
                return 2;
            }
            hasRect = true;
        } else if (option == "--mark" && argument + 1 < argc - 1) {
            CRect box;
            if (!ParseRect(argv[++argument], box) || box.left < 0 || box.top < 0) {
                std::fprintf(stderr,
                             "la-host: --mark wants left,top,right,bottom with 0 <= left < right, 0 <= top < bottom\n");
                return 2;
            }
            markRects.push_back(box);
        } else {
            break;
        }
    }
    const std::string known[] = {"layout",
                                 "regions",
                                 "recognition",
                                 "recognize",
                                 "table-block",
                                 "table-synthesis",
                                 "regions-recognition",
                                 "orientation",
                                 "orientation-split",
                                 "split",
                                 "cards",
                                 "barcodes",
                                 "prepare",
                                 "checkmarks",
                                 "enhance",
                                 "straighten",
                                 "enhanced-image",
                                 "deshade",
                                 "resolution",
                                 "none"};
    if (argument != argc - 1 || std::find(std::begin(known), std::end(known), operation) == std::end(known)) {
        std::fprintf(stderr,
                     "usage: la-host [--lines] [--language <data>] [--vertical-text 0|1|2] [--page-flags <bits>] "
                     "[--rect l,t,r,b] [--mark l,t,r,b ...] [--operation "
                     "layout|regions|recognition|recognize|table-block|"
                     "table-synthesis|regions-recognition|orientation|orientation-split|split|cards|"
                     "barcodes|prepare|checkmarks|enhance|straighten|enhanced-image|deshade|resolution|none] "
                     "<image file>\n");
        return 2;
    }
    if (operation == "checkmarks" && markRects.empty()) {
        std::fprintf(stderr, "la-host: the operation checkmarks wants at least one --mark box\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    try {
        OxObj::CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
        const COperationOutput output = RunOperation(operation, page.Get(), hasRect ? &rect : nullptr);
        PrintPage(path, page.Get(), withLines, output);
    } catch (OxObj::CException* error) {
        std::fprintf(stderr, "la-host: %s\n", error->GetErrorText().ToUtf8().c_str());
        error->Delete();
        return 1;
    }
    return 0;
}
