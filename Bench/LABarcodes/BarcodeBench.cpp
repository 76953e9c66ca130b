// Finding and reading the barcodes of a 300 dpi A4 page: five symbols (Code
// 128, EAN-13, PDF417, QR and Data Matrix) drawn beside lines of text,
// through the layout library's module as the engine calls it
// (ExtractBarcodes), against ZXing-C++'s ReadBarcodes over the whole page's
// grey pixels. Both on one thread, taking turns round by round. Prints the
// best milliseconds per page of each, the symbols each read and the ratio.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Has to stand before the ZXing headers, since the preprocessor reads it while they are included.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include "EngineHost/EngineHost.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/Params.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
// (The host test support linked in declares the program's module.)
#include "RecognitionTestSupport.h"
#include "SymbolModules.h"
#include "Support/BestTime.h"


namespace {

using OxObj::CPtr;
using OxObj::CRect;

const int rounds = 5;
// A4 is 210 by 297 mm: 210 / 25.4 * 300 gives 2480 pixels and 297 / 25.4 * 300 gives 3508.
const int pageWidth = 2480;
const int pageHeight = 3508;

// A symbol to draw: module is the side of one module in pixels, left and top the page position of
// its upper left corner.
struct CSymbol {
    ZXing::BarcodeFormat format;
    const char* value;
    int module;
    int left;
    int top;
};

// The length of this table is also the number of reads main expects, so a symbol added here must
// be one the module can find. The EAN-13 value carries its check digit, the final 1.
const CSymbol symbols[] = {
        {ZXing::BarcodeFormat::Code128, "CALVEX-BENCH-128", 4, 200, 900},
        {ZXing::BarcodeFormat::EAN13, "4006381333931", 4, 1400, 900},
        {ZXing::BarcodeFormat::PDF417, "A stacked symbol of the benchmark page", 3, 200, 1500},
        {ZXing::BarcodeFormat::QRCode, "https://calvex.example/bench", 8, 1500, 1500},
        {ZXing::BarcodeFormat::DataMatrix, "DATAMATRIX BENCH", 10, 1500, 2300},
};

// Appends the dark runs of a symbol as page rectangles. Encoding at size 1 x 1 leaves the scaling
// to the module factor, and margin 0 leaves the quiet zone to the white page. A linear symbol uses
// only row 0, stretched to 200 pixels; the others get square modules. With module 3 at (200,
// 1500), a run from 2 to 5 in row 4 becomes the box (206, 1512, 215, 1515).
void DrawSymbol(const CSymbol& symbol, std::vector<CRect>& boxes) {
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(symbol.format).setMargin(0).encode(symbol.value, 1, 1);
    const bool linear = symbol.format == ZXing::BarcodeFormat::Code128 || symbol.format == ZXing::BarcodeFormat::EAN13;
    const int rows = linear ? 1 : matrix.height();
    const int rowHeight = linear ? 200 : symbol.module;
    for (int y = 0; y < rows; y++) {
        for (const BarcodeTesting::CModuleRun& run : BarcodeTesting::ModuleRuns(matrix, y)) {
            boxes.emplace_back(symbol.left + run.Start * symbol.module, symbol.top + y * rowHeight,
                               symbol.left + run.End * symbol.module, symbol.top + (y + 1) * rowHeight);
        }
    }
}

CPtr<Image::IImageDocument> DrawPage() {
    EngineHost::Testing::CTextDrawing text;
    text.Lines = {"Delivery note 2026-65", "Five symbols on one page of text", "for the barcode benchmark",
                  "of the layout library"};
    text.Left = 200;
    text.Top = 200;
    // The first box is no symbol but a rule 6 pixels high, between the text and the barcodes.
    std::vector<CRect> boxes = {CRect(150, 700, 2330, 706)};
    for (const CSymbol& symbol : symbols) {
        DrawSymbol(symbol, boxes);
    }
    return EngineHost::Testing::DrawTextPage(pageWidth, pageHeight, {text}, boxes);
}

OxObj::CUnicodeString LayoutLibraryPath() {
    // Going by the running binary rather than the working directory lets the benchmark start from
    // anywhere, but LA.so must lie in the binary's own folder. /proc ties this to Linux.
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return OxObj::CUnicodeString::FromUtf8((folder / "LA.so").string());
}

// Copies the page into one byte per pixel, rows packed without padding, which is the layout the
// ZXing view in main assumes. The copy is made once, outside the timed rounds.
std::vector<uint8_t> GreyPixels(Image::IImageDocument* document) {
    std::vector<uint8_t> pixels(static_cast<size_t>(document->GetWidth()) * document->GetHeight());
    CPtr<Image::IImageReader> reader = document->GetColorImage()->GetReader();
    auto* rows = dynamic_cast<Image::IGrayImageReader*>(reader.Get());
    for (int y = 0; y < document->GetHeight(); y++) {
        const Image::CGrayColor* row = rows->GetRow(y);
        for (int x = 0; x < document->GetWidth(); x++) {
            pixels[static_cast<size_t>(y) * document->GetWidth() + x] = row[x].Value;
        }
        rows->ReleaseRow(y);
    }
    return pixels;
}

} // namespace

int main() {
    if (!OxObj::AttachExecutable()) {
        std::fprintf(stderr, "the program's start-up failed\n");
        return 1;
    }
    CPtr<Image::IImageDocument> document = DrawPage();
    const std::vector<uint8_t> pixels = GreyPixels(document.Get());
    int ours = 0;
    int peer = 0;
    // Starts above any real time, so the first round always replaces it.
    double oursMs = 1e30;
    double peerMs = 1e30;
    try {
        OxObj::LoadModule(LayoutLibraryPath());
        CPtr<IDocumentAnalyzer> analyzer = OxObj::CreateObject<IDocumentAnalyzer>(u"DocumentAnalyzer");
        CPtr<IBarcodeParameters> params = OxObj::CreateObject<IBarcodeParameters>(u"BarcodeParameters");
        params->SetTypeMask(0x3ffff);
        // The two sides take turns round by round, so that a busy moment of
        // the machine falls on both alike.
        for (int round = 0; round < rounds; round++) {
            oursMs = std::min(oursMs, BestMilliseconds(1, [&] {
                                  // A fresh page each round, so that no stored preparation is reused.
                                  CPtr<IAnalysisPage> page = EngineHost::CreatePage(document.Get());
                                  int flags = 0;
                                  analyzer->ExtractBarcodes(page.Get(), params.Get(), 0, &flags, nullptr);
                                  // Counts the layout's blocks without comparing their values to
                                  // the table. Each round overwrites the count, so the last one is
                                  // printed.
                                  ours = page->GetLayout()->GetBlocks()->GetCount();
                              }));
            peerMs = std::min(peerMs, BestMilliseconds(1, [&] {
                                  // The view only refers to pixels, which must outlive the call.
                                  const ZXing::ImageView view(pixels.data(), document->GetWidth(),
                                                              document->GetHeight(), ZXing::ImageFormat::Lum);
                                  peer = static_cast<int>(
                                          ZXing::ReadBarcodes(view, ZXing::DecodeHints().setTryRotate(true)).size());
                              }));
        }
    } catch (OxObj::CException* error) {
        std::fprintf(stderr, "extraction failed: %s\n", error->GetErrorText().ToUtf8().c_str());
        // The exception arrives as a pointer and is released by hand, after its text has been
        // printed.
        error->Delete();
        return 1;
    }
    std::printf("barcodes of a 300 dpi A4 page with %zu symbols and text, one thread, best of %d interleaved rounds:\n",
                std::size(symbols), rounds);
    std::printf("  ExtractBarcodes (module)      %8.1f ms/page  %d read\n", oursMs, ours);
    std::printf("  peer: ZXing-C++ ReadBarcodes  %8.1f ms/page  %d read\n", peerMs, peer);
    std::printf("  ratio to peer: time %.2f\n", oursMs / peerMs);
    // The exit code depends on the module's count alone; what the peer read is only printed.
    return ours == static_cast<int>(std::size(symbols)) ? 0 : 1;
}
