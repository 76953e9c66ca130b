// Zones of the magazine and newspaper page set: two to five justified columns
// broken by a photograph across two columns, a title over some of the columns,
// a pull quote, a drop cap, a caption, a byline, a running header and a footer
// with the page number, scanned at 300 dpi with noise and a slight skew. The
// set is drawn by Samples/magazine/make-magazine-pages.py into a temporary
// folder (or read from the folder given as the first argument), with its true
// zones. A second argument names another la-host to score (an older build's, to
// set two builds side by side on one set).
//
// Calvex: the blocks la-host prints for the page (the layout analysis with the
// page flags of a conversion), in their order as the reading order. The peer:
// Tesseract's automatic page segmentation with orientation (--psm 1), its
// blocks in its order (rules left out). Prints, page by page and over the set,
// the zone recall and precision at IoU >= 0.5, the merged and split zones, the
// blocks joining text of two columns, the reading order's Kendall tau and the
// zones each side missed.

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/publictypes.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Support/DrawnPageSet.h"
#include "Support/TesseractLayout.h"
#include "ZoneScore.h"

namespace fs = std::filesystem;

namespace {

// The page flags of a conversion beyond la-host's own: the orientation check (0x1), the enhancement of the
// pictures found (0x2000) and textured zones on the image and its negative (0x300000).
const char* const conversionPageFlags = "0x302001";

struct CTruthPage {
    std::string name;
    std::vector<CZone> zones;
};

std::vector<CTruthPage> ReadTruth(const fs::path& folder) {
    std::ifstream file(folder / "truth.tsv");
    std::vector<CTruthPage> pages;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string name;
        int dpi = 0;
        CZone zone;
        if (!(fields >> name >> dpi >> zone.kind >> zone.column >> zone.order >> zone.box.left >> zone.box.top >>
              zone.box.right >> zone.box.bottom)) {
            continue;
        }
        if (pages.empty() || pages.back().name != name) {
            pages.push_back({name, {}});
        }
        pages.back().zones.push_back(zone);
    }
    return pages;
}

// The rectangles of la-host's blocks, one block a line: {"kind": "...", ..., "rect": [l, t, r, b]...
bool RunCalvex(const std::string& laHost, const std::string& path, std::vector<CZoneBox>& found) {
    const std::string command = "'" + laHost + "' --page-flags " + conversionPageFlags + " '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    char buffer[1 << 16];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        const std::string line(buffer);
        const size_t rect = line.find("\"rect\": [");
        if (line.find("{\"kind\": ") == std::string::npos || rect == std::string::npos) {
            continue;
        }
        CZoneBox box;
        if (std::sscanf(line.c_str() + rect + 9, "%d, %d, %d, %d", &box.left, &box.top, &box.right, &box.bottom) == 4 &&
            box.right > box.left && box.bottom > box.top) {
            found.push_back(box);
        }
    }
    return pclose(pipe) == 0;
}

// Tesseract's blocks in its order, rules left out.
bool RunTesseract(const std::string& path, std::vector<CZoneBox>& found) {
    CPixHolder pix;
    tesseract::TessBaseAPI tesseract;
    if (!StartTesseractOn(path, tesseract::PSM_AUTO_OSD, tesseract, pix)) {
        return false;
    }
    std::unique_ptr<tesseract::PageIterator> layout(tesseract.AnalyseLayout());
    if (layout) {
        do {
            const tesseract::PolyBlockType type = layout->BlockType();
            CZoneBox box;
            if (type != tesseract::PT_HORZ_LINE && type != tesseract::PT_VERT_LINE && type != tesseract::PT_NOISE &&
                layout->BoundingBox(tesseract::RIL_BLOCK, &box.left, &box.top, &box.right, &box.bottom)) {
                found.push_back(box);
            }
        } while (layout->Next(tesseract::RIL_BLOCK));
    }
    return true;
}

std::string Missed(const CZoneScore& score) {
    std::string out;
    for (const std::string& zone : score.missed) {
        out += (out.empty() ? "" : ", ") + zone;
    }
    return out.empty() ? "-" : out;
}

void PrintScore(const char* label, const CZoneScore& score) {
    std::printf("  %-26s recall %.2f  precision %.2f  (%d of %d zones, %d blocks)  merged %d  split %d  "
                "two-column blocks %d  tau %.2f\n",
                label, score.Recall(), score.Precision(), score.matched, score.truths, score.found, score.merged,
                score.split, score.joins, score.Tau());
}

fs::path PageSet(int argc, char** argv) {
    return DrawnPageSet(argc, argv, CALVEX_MAGAZINE_PAGES_SCRIPT, "calvex-magazine-pages");
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder = PageSet(argc, argv);
    const std::string laHost = argc > 2 ? argv[2] : CALVEX_LA_HOST;
    const std::vector<CTruthPage> pages = ReadTruth(folder);
    if (pages.empty()) {
        std::fprintf(stderr, "no pages in %s\n", (folder / "truth.tsv").c_str());
        return 1;
    }
    CZoneScore calvex, peer;
    std::printf("zones of the magazine page set (%zu pages), IoU >= 0.5:\n", pages.size());
    for (const CTruthPage& truth : pages) {
        const std::string path = (folder / (truth.name + ".png")).string();
        std::vector<CZoneBox> ours, theirs;
        if (!RunCalvex(laHost, path, ours) || !RunTesseract(path, theirs)) {
            std::fprintf(stderr, "a run failed on %s\n", path.c_str());
            return 1;
        }
        const CZoneScore ourScore = ScoreZones(truth.zones, ours);
        const CZoneScore theirScore = ScoreZones(truth.zones, theirs);
        calvex.Add(ourScore);
        peer.Add(theirScore);
        std::printf("%s:\n", truth.name.c_str());
        PrintScore("Calvex (la-host)", ourScore);
        std::printf("    missed: %s\n", Missed(ourScore).c_str());
        PrintScore("Tesseract --psm 1", theirScore);
        std::printf("    missed: %s\n", Missed(theirScore).c_str());
    }
    std::printf("over the set:\n");
    PrintScore("Calvex (la-host)", calvex);
    PrintScore("peer: Tesseract --psm 1", peer);
    return 0;
}
