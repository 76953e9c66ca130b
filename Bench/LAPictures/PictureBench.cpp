// Picture detection on the picture page set: photographs (grey, colour,
// halftoned), a line drawing and a chart on scanned-looking pages with text
// columns, captions and tables, and pages without pictures. The page set is
// drawn by Samples/pictures/make-picture-pages.py into a temporary folder (or
// read from the folder given as the argument), with its truth of picture boxes.
//
// Calvex: the layout library's module with the page flags of a conversion;
// its text blocks are read by Tesseract, as the engine reads them. The peer:
// Tesseract's automatic page segmentation (--psm 1), its image blocks as its
// pictures and its own words. Prints, per side, the picture precision and
// recall at IoU >= 0.5 and the share of the read words whose centre lies
// inside a true picture, page by page and over the set.

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/publictypes.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EngineHost/EngineHost.h"
#include "Host/Blocks.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/Params.h"
#include "Lingotab/LanguageIds.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "Support/LayoutLibraryRun.h"

OXOBJ_MODULE(nullptr, nullptr)

namespace fs = std::filesystem;

namespace {

// The page flags of a conversion: tables and pictures inside text columns
// (0x18), the orientation check (0x1), textured zones on the image and its
// negative (0x300000).
const DWORD conversionPageFlags = 0x18 | 0x1 | 0x100000 | 0x200000;
// A found picture matches a true one when their intersection is at least
// half their union.
const double matchingOverlap = 0.5;

struct CBox {
    int left, top, right, bottom;
    long Area() const { return static_cast<long>(right - left) * (bottom - top); }
};

struct CTruthPage {
    std::string name;
    std::vector<CBox> pictures;
};

// What one side found on a page.
struct CFinding {
    std::vector<CBox> pictures;
    int words = 0;
    int wordsInPictures = 0;
};

struct CTally {
    int matched = 0, found = 0, truths = 0, words = 0, wordsInPictures = 0;
    void Add(const CFinding& finding, const std::vector<CBox>& truth, int matches) {
        matched += matches;
        found += static_cast<int>(finding.pictures.size());
        truths += static_cast<int>(truth.size());
        words += finding.words;
        wordsInPictures += finding.wordsInPictures;
    }
};

double Overlap(const CBox& a, const CBox& b) {
    const long w = std::max(0, std::min(a.right, b.right) - std::max(a.left, b.left));
    const long h = std::max(0, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
    const double common = static_cast<double>(w * h);
    return common / static_cast<double>(a.Area() + b.Area() - w * h);
}

// Each true picture takes the found one it overlaps most, when that one is free and overlaps enough.
int Matches(const std::vector<CBox>& truth, const std::vector<CBox>& found) {
    std::vector<bool> taken(found.size(), false);
    int matches = 0;
    for (const CBox& box : truth) {
        int best = -1;
        for (size_t i = 0; i < found.size(); i++) {
            if (!taken[i] && (best < 0 || Overlap(box, found[i]) > Overlap(box, found[best]))) {
                best = static_cast<int>(i);
            }
        }
        if (best >= 0 && Overlap(box, found[best]) >= matchingOverlap) {
            taken[best] = true;
            matches++;
        }
    }
    return matches;
}

bool InsideAny(const std::vector<CBox>& boxes, int x, int y) {
    for (const CBox& box : boxes) {
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) {
            return true;
        }
    }
    return false;
}

std::vector<CTruthPage> ReadTruth(const fs::path& folder) {
    std::ifstream file(folder / "truth.tsv");
    std::vector<CTruthPage> pages;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string name;
        int dpi = 0;
        fields >> name >> dpi;
        if (pages.empty() || pages.back().name != name) {
            pages.push_back({name, {}});
        }
        CBox box{};
        if (fields >> box.left >> box.top >> box.right >> box.bottom) {
            pages.back().pictures.push_back(box);
        }
    }
    return pages;
}

// Counts the words Tesseract reads (in the rectangle set before) and those of them inside a true picture.
void CountWords(tesseract::TessBaseAPI& tesseract, const std::vector<CBox>& truth, CFinding& finding) {
    if (tesseract.Recognize(nullptr) != 0) {
        return;
    }
    std::unique_ptr<tesseract::ResultIterator> words(tesseract.GetIterator());
    if (!words) {
        return;
    }
    do {
        int left, top, right, bottom;
        if (!words->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
            continue;
        }
        std::unique_ptr<char[]> text(words->GetUTF8Text(tesseract::RIL_WORD));
        if (!text || text[0] == '\0') {
            continue;
        }
        finding.words++;
        finding.wordsInPictures += InsideAny(truth, (left + right) / 2, (top + bottom) / 2) ? 1 : 0;
    } while (words->Next(tesseract::RIL_WORD));
}

// The module's blocks of the page: its pictures, and its text blocks read one by one.
bool RunCalvex(const std::string& path, const std::vector<CBox>& truth, CFinding& finding) {
    try {
        OxObj::LoadModule(LayoutLibraryPath());
        OxObj::CPtr<IDocumentAnalyzer> analyzer = OxObj::CreateObject<IDocumentAnalyzer>(u"DocumentAnalyzer");
        OxObj::CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
        params->GetPageFlags()->ModifyAttributes(0, conversionPageFlags);
        const WORD english = EngineHost::LanguageIdOfRecognitionData("eng");
        params->GetRecognizerParams()->GetLanguages()->Add(english, 0, Languages::GetAlphabet(english));
        OxObj::CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(path));
        int flags = 0;
        analyzer->AnalyzeLayout(page.Get(), params.Get(), &flags, nullptr);
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        PIX* pix = pixRead(path.c_str());
        tesseract::TessBaseAPI tesseract;
        if (pix == nullptr || tesseract.Init(nullptr, "eng") != 0) {
            pixDestroy(&pix);
            return false;
        }
        tesseract.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        tesseract.SetImage(pix);
        for (int i = 0; i < blocks->GetCount(); i++) {
            ILABlock* block = blocks->GetItem(i);
            const OxObj::CRect rect = block->GetRegion()->GetBoundingRect();
            if (dynamic_cast<ILAPictureBlock*>(block) != nullptr) {
                finding.pictures.push_back({rect.left, rect.top, rect.right, rect.bottom});
            } else if (dynamic_cast<ILATextBlock*>(block) != nullptr && rect.right > rect.left &&
                       rect.bottom > rect.top) {
                tesseract.SetRectangle(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
                CountWords(tesseract, truth, finding);
            }
        }
        pixDestroy(&pix);
    } catch (OxObj::CException* error) {
        std::fprintf(stderr, "analysis failed: %s\n", error->GetErrorText().ToUtf8().c_str());
        error->Delete();
        return false;
    }
    return true;
}

// Tesseract's automatic page segmentation: its image blocks and the words it reads.
bool RunTesseract(const std::string& path, const std::vector<CBox>& truth, CFinding& finding) {
    PIX* pix = pixRead(path.c_str());
    tesseract::TessBaseAPI tesseract;
    if (pix == nullptr || tesseract.Init(nullptr, "eng") != 0) {
        pixDestroy(&pix);
        return false;
    }
    tesseract.SetPageSegMode(tesseract::PSM_AUTO);
    tesseract.SetImage(pix);
    {
        std::unique_ptr<tesseract::PageIterator> layout(tesseract.AnalyseLayout());
        if (layout) {
            do {
                int left, top, right, bottom;
                if (PTIsImageType(layout->BlockType()) &&
                    layout->BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom)) {
                    finding.pictures.push_back({left, top, right, bottom});
                }
            } while (layout->Next(tesseract::RIL_BLOCK));
        }
    }
    CountWords(tesseract, truth, finding);
    pixDestroy(&pix);
    return true;
}

void PrintSide(const char* label, const CTally& tally) {
    const double precision = tally.found > 0 ? static_cast<double>(tally.matched) / tally.found : 1.0;
    const double recall = tally.truths > 0 ? static_cast<double>(tally.matched) / tally.truths : 1.0;
    const double share = tally.words > 0 ? static_cast<double>(tally.wordsInPictures) / tally.words : 0.0;
    std::printf("  %-34s precision %.2f  recall %.2f  (%d of %d found, %d true)  words from pictures %d of %d (%.3f)\n",
                label, precision, recall, tally.matched, tally.found, tally.truths, tally.wordsInPictures, tally.words,
                share);
}

fs::path PageSet(int argc, char** argv) {
    if (argc > 1) {
        return argv[1];
    }
    const fs::path folder = fs::temp_directory_path() / "calvex-picture-pages";
    const std::string command =
            std::string("/usr/bin/python3 '") + CALVEX_PICTURE_PAGES_SCRIPT + "' '" + folder.string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "cannot draw the page set (python3-pil and python3-numpy are needed)\n");
        std::exit(1);
    }
    return folder;
}

} // namespace

int main(int argc, char** argv) {
    if (!OxObj::AttachExecutable() || !OxObj::Initialize(u"Software\\Zentu\\LAPicturesBench")) {
        std::fprintf(stderr, "the program's start-up failed\n");
        return 1;
    }
    const fs::path folder = PageSet(argc, argv);
    const std::vector<CTruthPage> pages = ReadTruth(folder);
    if (pages.empty()) {
        std::fprintf(stderr, "no pages in %s\n", (folder / "truth.tsv").c_str());
        return 1;
    }
    CTally calvex, peer;
    std::printf("pictures of the picture page set (%zu pages), IoU >= %.1f:\n", pages.size(), matchingOverlap);
    for (const CTruthPage& truth : pages) {
        const std::string path = (folder / (truth.name + ".png")).string();
        CFinding ours, theirs;
        if (!RunCalvex(path, truth.pictures, ours) || !RunTesseract(path, truth.pictures, theirs)) {
            std::fprintf(stderr, "a run failed on %s\n", path.c_str());
            return 1;
        }
        const int ourMatches = Matches(truth.pictures, ours.pictures);
        const int theirMatches = Matches(truth.pictures, theirs.pictures);
        calvex.Add(ours, truth.pictures, ourMatches);
        peer.Add(theirs, truth.pictures, theirMatches);
        std::printf("  %-16s true %zu | Calvex found %zu, matched %d, words from pictures %d of %d | Tesseract found "
                    "%zu, matched %d, words from pictures %d of %d\n",
                    truth.name.c_str(), truth.pictures.size(), ours.pictures.size(), ourMatches, ours.wordsInPictures,
                    ours.words, theirs.pictures.size(), theirMatches, theirs.wordsInPictures, theirs.words);
    }
    std::printf("over the set:\n");
    PrintSide("Calvex (layout module + Tesseract)", calvex);
    PrintSide("peer: Tesseract --psm 1", peer);
    return 0;
}
