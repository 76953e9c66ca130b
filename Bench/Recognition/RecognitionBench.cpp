// Recognising the text blocks of a 300 dpi A4 page (six blocks of eight
// lines) through the recognition session, against the tesseract command
// run on each block's image with --psm 6. Both work on one thread
// (OMP_THREAD_LIMIT=1); the session's instance is initialised before the
// timed pages, as it is once per thread in the engine. Prints the time per
// page of each, their ratio and the session's character error rate on the
// clean page and on the page with noise and blur.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "EngineHost/EngineHost.h"
#include "HostTestSupport.h"
#include "OxObj/Module.h"
#include "RecognitionTestSupport.h"


// Handed to posix_spawnp so that the tesseract child inherits this process's environment,
// including OMP_THREAD_LIMIT.
extern char** environ;

namespace {

using namespace EngineHost::Testing;
using OxObj::CPtr;
using OxObj::CRect;

// 210 mm by 297 mm at 300 dots per 25.4 mm gives 2480 by 3508 pixels.
const int pageWidth = 2480; // A4 at 300 dpi
const int pageHeight = 3508;
const int blockCount = 6;
const int linesPerBlock = 8;
const int blockLeft = 150;
const int blockTop = 150;
// Must stay above the 534 pixel height that BlockRect gives a block, or neighbouring rectangles
// would overlap.
const int blockPitch = 540;
const int timedPages = 3;

const char* const words[] = {"analysis", "of",    "the",   "page",   "finds",      "columns", "lines", "and",
                             "words",    "which", "are",   "then",   "recognised", "with",    "their", "rectangles",
                             "invoice",  "2024",  "total", "amount", "due",        "paid",    "order", "number"};

// Builds a block's text from a linear congruential generator seeded with the block number, so
// every run draws the same words and results can be compared. Words are added until a line has at
// least 60 characters; with ten-letter words the longest, a line ends at 70 at most.
std::vector<std::string> BlockLines(int block) {
    std::vector<std::string> lines;
    unsigned state = 7u + block;
    for (int l = 0; l < linesPerBlock; l++) {
        std::string line;
        while (line.size() < 60) {
            state = state * 1103515245u + 12345u;
            // Takes the word from bit 16 upwards, because the low bits of such a generator repeat
            // after short periods. The unsigned multiplication wraps by definition.
            line += (line.empty() ? "" : " ") + std::string(words[(state >> 16) % (sizeof words / sizeof *words)]);
        }
        lines.push_back(line);
    }
    return lines;
}

// The drawn block with a margin around it. Block 0 spans 130 to 2330 across and 140 to 674 down;
// block 1 starts at 680, so no part contains lines of its neighbour. Block 5 ends at 3374, inside
// the page height.
CRect BlockRect(int block) {
    return CRect(blockLeft - 20, blockTop + block * blockPitch - 10, pageWidth - blockLeft,
                 blockTop + block * blockPitch + linesPerBlock * 63 + 20);
}

// The block's pixels as a PGM file for the tesseract command.
void WritePgm(Image::IImageDocument* part, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << part->GetWidth() << " " << part->GetHeight() << "\n255\n";
    CPtr<Image::IImageReader> reader = part->GetColorImage()->GetReader();
    auto* rows = dynamic_cast<Image::IGrayImageReader*>(reader.Get());
    for (int y = 0; y < part->GetHeight(); y++) {
        // Writes exactly the width in bytes, one per gray pixel, since P5 data has no padding
        // between rows.
        out.write(reinterpret_cast<const char*>(rows->GetRow(y)), part->GetWidth());
        rows->ReleaseRow(y);
    }
}

// Runs the command once and waits for it, so the caller's clock covers process start,
// initialisation and recognition. Returns true only if the child started, ended normally and
// exited with 0.
bool RunTesseract(const std::string& image) {
    std::vector<std::string> args = {"tesseract", image, "stdout", "--psm", "6", "--dpi", "300", "-l", "eng"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        // The pointers refer to the strings in args, which must therefore stay unchanged until the
        // spawn.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The recognised text and the messages are discarded; only the time and exit status of the
    // command are used.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, "tesseract", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace

int main(int, char** argv) {
    // One thread each: libgomp reads the limit when it loads, so set it and start again.
    if (std::getenv("OMP_THREAD_LIMIT") == nullptr) {
        ::setenv("OMP_THREAD_LIMIT", "1", 1);
        ::execv("/proc/self/exe", argv);
        // Reached only when execv fails, as a successful call does not return.
        std::perror("RecognitionBench");
        return 1;
    }
    if (!OxObj::AttachExecutable()) {
        std::fprintf(stderr, "RecognitionBench: start-up failed\n");
        return 1;
    }
    std::vector<CTextDrawing> drawings;
    // The lines of all blocks in page order, joined by single newlines; recognisePage joins the
    // block texts the same way, so the two can be compared.
    std::u16string expected;
    for (int b = 0; b < blockCount; b++) {
        CTextDrawing drawing{BlockLines(b), blockLeft, blockTop + b * blockPitch, 42};
        for (const std::string& line : drawing.Lines) {
            expected += (expected.empty() ? u"" : u"\n") + ToU16(line);
        }
        drawings.push_back(drawing);
    }
    CPtr<Image::IImageDocument> page = DrawTextPage(pageWidth, pageHeight, drawings);
    std::vector<CPtr<Image::IImageDocument>> parts;
    std::vector<std::string> files;
    for (int b = 0; b < blockCount; b++) {
        parts.push_back(PartOf(page.Get(), BlockRect(b), 0));
        // The process id keeps the files of runs at the same time apart.
        files.push_back("/tmp/recognition-bench-" + std::to_string(::getpid()) + "-" + std::to_string(b) + ".pgm");
        WritePgm(parts.back().Get(), files.back());
    }

    CPtr<IRecognizerSession> session = Create<IRecognizerSession>(u"RecognizerSession");
    const DWORD handle = session->Install(ParamsOf({"English"}).Get());
    auto recognisePage = [&](std::u16string* read) {
        // Owns the blocks while the session works through the raw pointers in the second vector.
        // Both are built anew on each call, so no block is reused from an earlier pass.
        std::vector<CPtr<CDocumentBlock>> held;
        std::vector<IRecognizerBlock*> blocks;
        for (const auto& part : parts) {
            held.emplace_back(new CDocumentBlock(part.Get(), handle));
            blocks.push_back(held.back().Get());
        }
        session->Recognize(blocks.data(), blockCount, nullptr, nullptr, nullptr);
        // The timed passes hand in null and skip collecting the text.
        if (read != nullptr) {
            read->clear();
            for (const auto& block : held) {
                *read += (read->empty() ? u"" : u"\n") + TextOf(block->text.Get());
            }
        }
    };
    auto start = std::chrono::steady_clock::now();
    std::u16string read;
    recognisePage(&read); // initialises the thread's instance
    const double firstPage = Seconds(std::chrono::steady_clock::now() - start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < timedPages; i++) {
        recognisePage(nullptr);
    }
    const double sessionPage = Seconds(std::chrono::steady_clock::now() - start) / timedPages;

    start = std::chrono::steady_clock::now();
    bool commandOk = true;
    for (int i = 0; i < timedPages; i++) {
        for (const std::string& file : files) {
            // The command stands first in the condition so that it still runs after an earlier
            // failure; the other way round, short-circuiting would skip it.
            commandOk = RunTesseract(file) && commandOk;
        }
    }
    // Averages over 18 runs of the command, six per page, each with its own start-up, whereas the
    // session's figure leaves initialisation out.
    const double commandPage = Seconds(std::chrono::steady_clock::now() - start) / timedPages;
    for (const std::string& file : files) {
        std::remove(file.c_str());
    }

    std::printf("A4 page at 300 dpi, %d text blocks of %d lines, one thread\n", blockCount, linesPerBlock);
    std::printf("  session:            %8.3f s/page (first page with initialisation %.3f s)\n", sessionPage, firstPage);
    if (commandOk) {
        std::printf("  tesseract --psm 6:  %8.3f s/page\n", commandPage);
        std::printf("  ratio command/session: %.2f\n", commandPage / sessionPage);
    } else {
        std::printf("  tesseract command failed (is tesseract-ocr installed?)\n");
    }
    // The text still comes from the first pass, as the timed ones left it alone.
    std::printf("  character error rate: %.4f\n", CharacterErrorRate(expected, read));

    // The same page with grain and a slight blur, as a scan brings them.
    for (CTextDrawing& drawing : drawings) {
        // Only the look changes, not the lines, so the expected text remains valid.
        drawing.Noise = 40;
        drawing.Blur = 1;
    }
    page = DrawTextPage(pageWidth, pageHeight, drawings);
    for (int b = 0; b < blockCount; b++) {
        // The lambda holds the vector by reference, so replacing its elements is enough for the
        // next call to read the new page.
        parts[b] = PartOf(page.Get(), BlockRect(b), 0);
    }
    recognisePage(&read);
    std::printf("  character error rate with noise and blur: %.4f\n", CharacterErrorRate(expected, read));
    // The exit code reflects the tesseract command alone; a high error rate does not change it.
    return commandOk ? 0 : 1;
}
