// The legacy block analysis of a drawn page: a two-column A4 page with a title,
// drawn with Qt at 300 dpi, analysed through the layout library's module with the
// page flag that selects the legacy block model alone. The peer is Tesseract's
// layout analysis (AnalyseLayout with automatic page segmentation, no recognition)
// on the same image. Each side runs in its own child process; the page file is
// decoded before the clock starts. Prints the best milliseconds per page of the
// rounds, each side's peak memory, the blocks each finds and the ratios.


#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Support/BestTime.h"
#include "Support/ChildRun.h"
#include "Support/LayoutLibraryRun.h"
#include "Support/TesseractLayout.h"
#include "EngineHost/EngineHost.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/Params.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"

OXOBJ_MODULE(nullptr, nullptr)

namespace {

const int rounds = 5;
const int resolution = 300;
// The page flag of the legacy block analysis alone.
const DWORD legacyOnlyFlag = 0x20;

// Draws the page (title, two columns of prose) into a PNG file and answers its path.
std::string DrawPage() {
    int argc = 1;
    char name[] = "LALegacyBench";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QImage image(2480, 3508, QImage::Format_Grayscale8);
    image.fill(255);
    image.setDotsPerMeterX(static_cast<int>(resolution / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(resolution / 0.0254 + 0.5));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QFont title(QStringLiteral("DejaVu Serif"));
    title.setPixelSize(70);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(200, 270, QStringLiteral("The Harbour Town Report"));
    QFont body(QStringLiteral("DejaVu Serif"));
    body.setPixelSize(40);
    painter.setFont(body);
    const char* words[] = {"the",   "harbour", "town",      "grew",   "up",   "around", "a",       "small", "bay",
                           "where", "fishing", "boats",     "came",   "in",   "each",   "evening", "with",  "their",
                           "catch", "and",     "merchants", "bought", "fish", "salt",   "rope"};
    int k = 0;
    for (const int left : {200, 1300}) {
        for (int y = 420; y < 3300; y += 60) {
            QString line;
            while (true) {
                const QString next = (line.isEmpty() ? QString() : line + QLatin1Char(' ')) +
                                     QString::fromLatin1(words[k % (sizeof(words) / sizeof(words[0]))]);
                if (painter.fontMetrics().horizontalAdvance(next) > 980) {
                    break;
                }
                line = next;
                k++;
            }
            painter.drawText(left, y, line);
        }
    }
    painter.end();
    const std::string path = (std::filesystem::temp_directory_path() / "calvex-legacy-bench.png").string();
    if (!image.save(QString::fromStdString(path), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

} // namespace

int main() {
    if (!OxObj::AttachExecutable()) {
        std::fprintf(stderr, "the program's start-up failed\n");
        return 1;
    }
    std::string path;
    const CChildRun drawn = RunInChild([&](CChildReport&) {
        DrawPage();
        return true;
    });
    path = (std::filesystem::temp_directory_path() / "calvex-legacy-bench.png").string();
    if (!drawn.ok || !std::filesystem::exists(path)) {
        std::fprintf(stderr, "drawing the page failed\n");
        return 1;
    }
    return CompareWithTesseractLayout(path, legacyOnlyFlag, rounds,
                                      "legacy block analysis, drawn two-column A4 page at 300 dpi",
                                      "AnalyzeLayout, legacy only");
}
