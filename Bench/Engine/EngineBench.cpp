// The engine's pages beside pdftoppm's: a 10-page text PDF, a 10-page
// scanned PDF (a JPEG image per page) and 10 blank pages rendered at 300 dpi through the engine
// (each page added, rendered into its host page with its own objects) and
// through "pdftoppm -r 300", each in a process of its own pinned to one core.
// Prints pages per second, peak memory and the engine's ratios to pdftoppm
// (time: engine / pdftoppm, so below 1 is faster). Best time of three runs.
#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Engine/Engine.h"
#include "OxObj/BitSet.h"
#include "OxObj/Module.h"
#include "TakeAllPagesCallback.h"
#include "TestPdfWriter.h"

extern char** environ;

namespace {

const int pageCount = 10;
const int runs = 3;

struct CResult {
    double seconds = 0; // best wall time of the runs
    long peakMiB = 0;   // largest peak resident memory of the runs
    bool ok = true;
};

// Ten letter pages of 40 lines of Times text each.
void WriteTextPdf(const std::string& path) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"};
    std::vector<std::string> pages;
    std::vector<std::string> contents;
    for (int i = 0; i < pageCount; i++) {
        std::string content = "BT /F1 11 Tf 72 720 Td 14 TL\n";
        for (int line = 0; line < 40; line++) {
            content += "(Page " + std::to_string(i + 1) + " line " + std::to_string(line + 1) +
                       ": the quick brown fox jumps over the lazy dog) '\n";
        }
        content += "ET\n";
        const int contentObject = 4 + pageCount + i;
        pages.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                        "/Contents " +
                        std::to_string(contentObject) + " 0 R >>");
        contents.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    objects[1] = "<< /Type /Pages /Kids [";
    for (int i = 0; i < pageCount; i++) {
        objects[1] += std::to_string(4 + i) + " 0 R ";
    }
    objects[1] += "] /Count " + std::to_string(pageCount) + " >>";
    objects.insert(objects.end(), pages.begin(), pages.end());
    objects.insert(objects.end(), contents.begin(), contents.end());
    EngineTesting::WritePdfObjects(path, objects);
}

// A grey letter page at 300 dpi with rows of dark marks like lines of print
// and a little noise, as a JPEG.
std::string ScannedPageJpeg(int page) {
    const int width = 2550, height = 3300;
    PIX* pix = pixCreate(width, height, 8);
    unsigned int seed = 17u + static_cast<unsigned int>(page);
    for (int y = 0; y < height; y++) {
        l_uint32* row = pixGetData(pix) + static_cast<size_t>(y) * pixGetWpl(pix);
        const bool printLine = y > 300 && y < height - 300 && y % 50 < 30;
        for (int x = 0; x < width; x++) {
            seed = seed * 1103515245u + 12345u;
            int value = 235 + static_cast<int>((seed >> 16) % 16);
            if (printLine && x > 250 && x < width - 250 && ((x / 14 + y / 50 + page) % 6) != 0 && (x % 14) < 10) {
                value = 40 + static_cast<int>((seed >> 20) % 30);
            }
            SET_DATA_BYTE(row, x, value);
        }
    }
    l_uint8* data = nullptr;
    size_t size = 0;
    pixWriteMemJpeg(&data, &size, pix, 75, 0);
    pixDestroy(&pix);
    std::string jpeg(reinterpret_cast<const char*>(data), size);
    lept_free(data);
    return jpeg;
}

// Ten letter pages, each one 300-dpi JPEG image over the whole page.
void WriteScannedPdf(const std::string& path) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    objects[1] = "<< /Type /Pages /Kids [";
    for (int i = 0; i < pageCount; i++) {
        objects[1] += std::to_string(3 + 3 * i) + " 0 R ";
    }
    objects[1] += "] /Count " + std::to_string(pageCount) + " >>";
    for (int i = 0; i < pageCount; i++) {
        const int page = 3 + 3 * i;
        const std::string content = "q 612 0 0 792 0 0 cm /Im1 Do Q\n";
        const std::string jpeg = ScannedPageJpeg(i);
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 " +
                          std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
        objects.push_back("<< /Type /XObject /Subtype /Image /Width 2550 /Height 3300 /ColorSpace /DeviceGray "
                          "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
                          std::to_string(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream");
    }
    EngineTesting::WritePdfObjects(path, objects);
}

// Ten blank pages: nothing drawn on them (one empty content stream).
void WriteBlankPdf(const std::string& path) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Length 0 >>\nstream\n\nendstream"};
    objects[1] = "<< /Type /Pages /Kids [";
    for (int i = 0; i < pageCount; i++) {
        objects[1] += std::to_string(4 + i) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R >>");
    }
    objects[1] += "] /Count " + std::to_string(pageCount) + " >>";
    EngineTesting::WritePdfObjects(path, objects);
}

// The engine's work on the file: every page added and rendered once.
bool ConvertWithEngine(const std::string& path) {
    if (!OxObj::AttachExecutable()) {
        return false;
    }
    auto batch = OxObj::CreateObject<IBatch>(u"Engine:Batch");
    OxObj::CPtr<EngineTesting::CTakeAllPagesCallback> callback(new EngineTesting::CTakeAllPagesCallback(
            [](const std::string& text) { std::fprintf(stderr, "engine: %s\n", text.c_str()); }));
    OxObj::CArray<OxObj::CUnicodeString> paths;
    paths.Add(OxObj::CUnicodeString::FromUtf8(path));
    OxObj::CArray<OxObj::CPtr<IBatchPage>> added;
    if (batch->AddImages(paths, added, callback.Get()) != 0 || added.Size() != pageCount) {
        return false;
    }
    for (int i = 0; i < added.Size(); i++) {
        if (!added[i]->GetLayoutPage()->GetImageDocument()) {
            return false;
        }
    }
    return true;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// One run in a child process: its wall time and its own peak memory.
CResult RunChild(const std::function<pid_t()>& start) {
    CResult result;
    const double begin = Now();
    const pid_t child = start();
    int status = 0;
    struct rusage usage {};
    if (child <= 0 || wait4(child, &status, 0, &usage) != child) {
        result.ok = false;
        return result;
    }
    result.seconds = Now() - begin;
    result.peakMiB = usage.ru_maxrss / 1024;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

CResult Best(const std::function<CResult()>& run) {
    CResult best;
    for (int i = 0; i < runs; i++) {
        const CResult result = run();
        if (!result.ok) {
            return result;
        }
        best.seconds = i == 0 ? result.seconds : std::min(best.seconds, result.seconds);
        best.peakMiB = std::max(best.peakMiB, result.peakMiB);
    }
    return best;
}

CResult RunEngine(const std::string& path) {
    return Best([&] {
        return RunChild([&] {
            const pid_t child = fork();
            if (child == 0) {
                _exit(ConvertWithEngine(path) ? 0 : 1);
            }
            return child;
        });
    });
}

CResult RunPdftoppm(const std::string& path, const std::string& outputPrefix) {
    return Best([&] {
        return RunChild([&] {
            std::vector<std::string> arguments = {"pdftoppm", "-r", "300", path, outputPrefix};
            std::vector<char*> argv;
            for (std::string& argument : arguments) {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            pid_t child = 0;
            if (posix_spawnp(&child, "pdftoppm", nullptr, nullptr, argv.data(), environ) != 0) {
                return pid_t(-1);
            }
            return child;
        });
    });
}

void Report(const char* name, const CResult& engine, const CResult& peer) {
    if (!engine.ok || !peer.ok) {
        std::printf("%-8s failed (engine %s, pdftoppm %s)\n", name, engine.ok ? "ok" : "failed",
                    peer.ok ? "ok" : "failed or missing");
        return;
    }
    std::printf("%-8s engine %6.2f pages/s %5ld MiB | pdftoppm %6.2f pages/s %5ld MiB | time ratio %.2f, memory "
                "ratio %.2f\n",
                name, pageCount / engine.seconds, engine.peakMiB, pageCount / peer.seconds, peer.peakMiB,
                engine.seconds / peer.seconds, static_cast<double>(engine.peakMiB) / peer.peakMiB);
}

} // namespace

int main() {
    // Keeps Engine.so linked, so that its names are registered.
    (void)Engine::GetUserFolderRoot();
    // One core for every process of the run: the children inherit it.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof(allowed), &allowed);
    int core = 0;
    while (core < CPU_SETSIZE && !CPU_ISSET(core, &allowed)) {
        core++;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(0, sizeof(one), &one);

    char folderTemplate[] = "/tmp/engine-bench-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    const std::string text = folder + "/text.pdf";
    const std::string scanned = folder + "/scanned.pdf";
    WriteTextPdf(text);
    WriteScannedPdf(scanned);
    const std::string blank = folder + "/blank.pdf";
    WriteBlankPdf(blank);
    std::printf("10 pages at 300 dpi, one core (cpu %d), best of %d runs\n", core, runs);
    Report("text", RunEngine(text), RunPdftoppm(text, folder + "/text"));
    Report("scanned", RunEngine(scanned), RunPdftoppm(scanned, folder + "/scanned"));
    Report("blank", RunEngine(blank), RunPdftoppm(blank, folder + "/blank"));
    std::filesystem::remove_all(folder);
    return 0;
}
