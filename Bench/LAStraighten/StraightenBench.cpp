// Straightening the bent text lines of an A4 page: known text drawn with Qt at 300 dpi
// in grey, its lines bent towards the right edge as on a photographed open book, and
// written to a PNG file before the clock starts. Our side loads the page as the engine
// does and asks the layout library's module for the straightened image
// (CreateStraightenedLinesImage, the page analysis included); the peer is Leptonica's
// dewarpSinglePage on the same image (binarised at 130, both disparities, no column
// check). Each side runs in its own child process for its peak memory; the time is the
// best of the rounds. Both results, and the bent page, are then read with Tesseract and
// their character error rates printed against the drawn text. On a loaded machine run
// it with OMP_THREAD_LIMIT=1, or Tesseract's threads make the readings very slow.

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CharacterErrorRate.h"
#include "Support/BestTime.h"
#include "Support/ChildRun.h"
#include "EngineHost/EngineHost.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/ImageServices.h"
#include "Host/Params.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"

OXOBJ_MODULE(nullptr, nullptr)

namespace {

const int rounds = 3;
const int resolution = 300;
const int pageWidth = 2480;
const int pageHeight = 3508;
const int textPixels = 71; // 17 points
const int firstBaseline = 250;
const int lineStep = 150;
const int lineCount = 21;
const int textLeft = 150;
// Rows the right end of a line is lifted by; the lift grows as the cube of x.
const double bend = 200;

const std::vector<std::string> sentences = {
        "The harbour town woke early on market days when the",
        "fishing boats came in with the morning tide and traders",
        "set their stalls along the quay. Children carried bread",
        "while the old clock above the customs house struck seven",
        "and the gulls circled the masts of the ships at anchor.",
        "By noon the square was full of merchants who argued",
        "about the price of salt, rope and wool, and the keeper",
};

std::string LineText(int i) { return sentences[i % sentences.size()]; }

std::string ExpectedText() {
    std::string text;
    for (int i = 0; i < lineCount; i++) {
        text += (i == 0 ? "" : " ") + LineText(i);
    }
    return text;
}

std::string Normalized(const std::string& text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        out += c;
    }
    return out;
}

// Draws the bent page into a PNG file and answers its path.
std::string DrawBentPage() {
    static int argc = 1;
    static char name[] = "LAStraightenBench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QImage flat(pageWidth, pageHeight, QImage::Format_Grayscale8);
    flat.fill(255);
    {
        QPainter painter(&flat);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(textPixels);
        for (int i = 0; i < lineCount; i++) {
            QPainterPath outline;
            outline.addText(textLeft, firstBaseline + i * lineStep, font, QString::fromStdString(LineText(i)));
            painter.fillPath(outline, Qt::black);
        }
    }
    QImage bent(pageWidth, pageHeight, QImage::Format_Grayscale8);
    for (int y = 0; y < pageHeight; y++) {
        uchar* row = bent.scanLine(y);
        for (int x = 0; x < pageWidth; x++) {
            const double across = static_cast<double>(x) / pageWidth;
            const int sy = y + static_cast<int>(std::lround(bend * across * across * across));
            row[x] = sy < pageHeight ? flat.constScanLine(sy)[x] : 255;
        }
    }
    bent.setDotsPerMeterX(static_cast<int>(std::lround(resolution / 0.0254)));
    bent.setDotsPerMeterY(static_cast<int>(std::lround(resolution / 0.0254)));
    const std::string path = (std::filesystem::temp_directory_path() / "calvex-straighten-bench.png").string();
    if (!bent.save(QString::fromStdString(path), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Tesseract's reading of an image file, whitespace collapsed.
double ReadingErrorRate(const std::string& path) {
    PIX* pix = pixRead(path.c_str());
    tesseract::TessBaseAPI tesseract;
    if (pix == nullptr || tesseract.Init(nullptr, "eng") != 0) {
        pixDestroy(&pix);
        return 1.0;
    }
    tesseract.SetImage(pix);
    tesseract.SetSourceResolution(resolution);
    std::unique_ptr<char[]> text(tesseract.GetUTF8Text());
    pixDestroy(&pix);
    return EngineHost::Testing::CharacterErrorRate(Normalized(ExpectedText()), Normalized(text ? text.get() : ""));
}

OxObj::CUnicodeString LayoutLibraryPath() {
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return OxObj::CUnicodeString::FromUtf8((folder / "LA.so").string());
}

bool RunLayoutLibrary(const std::string& path, const std::string& output, CChildReport& report) {
    try {
        OxObj::LoadModule(LayoutLibraryPath());
        OxObj::CPtr<IDocumentAnalyzer> analyzer = OxObj::CreateObject<IDocumentAnalyzer>(u"DocumentAnalyzer");
        OxObj::CPtr<IPageAnalysisParams> params = OxObj::CreateObject<IPageAnalysisParams>(u"PageAnalysisParams");
        OxObj::CPtr<Image::IImage> straight;
        for (int i = 0; i < rounds; i++) {
            const double loadStart = Now();
            OxObj::CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
            const double start = Now();
            int flags = 0;
            straight = analyzer->CreateStraightenedLinesImage(page->GetImageDocument(), params.Get(), &flags, nullptr);
            const double end = Now();
            report.milliseconds = i == 0 ? end - start : std::min(report.milliseconds, end - start);
            report.preparationMilliseconds =
                    i == 0 ? start - loadStart : std::min(report.preparationMilliseconds, start - loadStart);
        }
        if (straight.IsNull()) {
            return false;
        }
        OxObj::CPtr<Image::IImageServices> services =
                OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
        services->SaveImage(straight.Get(), OxObj::CUnicodeString::FromUtf8(output));
    } catch (OxObj::CException* error) {
        std::fprintf(stderr, "straightening failed: %s\n", error->GetErrorText().ToUtf8().c_str());
        error->Delete();
        return false;
    }
    return true;
}

bool RunLeptonica(const std::string& path, const std::string& output, CChildReport& report) {
    PIX* pix = pixRead(path.c_str());
    if (pix == nullptr) {
        return false;
    }
    setLeptDebugOK(0);
    PIX* result = nullptr;
    report.milliseconds = BestMilliseconds(rounds, [&] {
        pixDestroy(&result);
        L_DEWARPA* dewa = nullptr;
        dewarpSinglePage(pix, 130, 1, 1, 0, &result, &dewa, 0);
        dewarpaDestroy(&dewa);
    });
    const bool written = result != nullptr && pixWrite(output.c_str(), result, IFF_PNG) == 0;
    pixDestroy(&result);
    pixDestroy(&pix);
    return written;
}

} // namespace

int main() {
    if (!OxObj::AttachExecutable()) {
        std::fprintf(stderr, "the program's start-up failed\n");
        return 1;
    }
    const std::string path = DrawBentPage();
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string oursPath = (folder / "calvex-straighten-ours.png").string();
    const std::string peerPath = (folder / "calvex-straighten-peer.png").string();
    const CChildRun ours = RunInChild([&](CChildReport& r) { return RunLayoutLibrary(path, oursPath, r); });
    std::fprintf(stderr, "module side: %s\n", ours.ok ? "done" : "failed");
    const CChildRun peer = RunInChild([&](CChildReport& r) { return RunLeptonica(path, peerPath, r); });
    if (!ours.ok || !peer.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::fprintf(stderr, "straightened on both sides; reading the three images\n");
    const double bentRate = ReadingErrorRate(path);
    const double oursRate = ReadingErrorRate(oursPath);
    const double peerRate = ReadingErrorRate(peerPath);
    for (const std::string& file : {path, oursPath, peerPath}) {
        std::filesystem::remove(file);
    }
    std::printf("straightening a bent A4 page at 300 dpi (grey, %d lines), best of %d rounds:\n", lineCount, rounds);
    std::printf("  CreateStraightenedLinesImage (module)  %8.1f ms  %5ld MiB peak  error rate %.4f\n",
                ours.report.milliseconds, ours.peakMiB, oursRate);
    std::printf("  peer: Leptonica dewarpSinglePage       %8.1f ms  %5ld MiB peak  error rate %.4f\n",
                peer.report.milliseconds, peer.peakMiB, peerRate);
    std::printf("  ratio to peer: time %.2f, peak memory %.2f\n", ours.report.milliseconds / peer.report.milliseconds,
                static_cast<double>(ours.peakMiB) / static_cast<double>(peer.peakMiB));
    std::printf("  error rate of the bent page itself: %.4f\n", bentRate);
    std::printf("  loading the page file for the module, not counted: %.1f ms\n", ours.report.preparationMilliseconds);
    return 0;
}
