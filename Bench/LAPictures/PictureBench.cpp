// Picture detection on the picture page set: photographs (grey, colour,
// halftoned, small and large, on a skewed grainy scan), a line drawing,
// hatching and charts on scanned-looking pages with text columns, captions
// and tables, and pages without pictures. The page set is drawn by
// Samples/pictures/make-picture-pages.py into a temporary folder (or read
// from the folder given as the argument, such as the second set that
// Samples/pictures/make-picture-pages-2.py draws from packaged photographs),
// with its truth of picture boxes and the words each page shows outside its
// pictures.
//
// Three roads, each beside Tesseract's automatic page segmentation (--psm 1,
// its image blocks as its pictures and its own words) on the same image:
// - the page images at their own resolution: the layout library's module
//   with the page flags of a conversion, its text blocks read by Tesseract;
// - the same on the pages drawn at 300 dpi from their PDF files, as the
//   conversion draws every page;
// - the main program's silent run on the PDF files into DOCX: its pictures
//   are those of the DOCX where LibreOffice draws them (anchored on the page
//   or in the text flow), its words the document's text.
// Each road prints, per side, the picture precision and recall at IoU >=
// 0.5, the read words whose centre lies inside a true picture (the first two
// roads) and the junk words: read words the page does not show outside its
// pictures (text read off a picture, or misread).

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/publictypes.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EngineHost/EngineHost.h"
#include "Host/Blocks.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/ImageTypes.h"
#include "Host/Params.h"
#include "Lingotab/LanguageIds.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "Support/DocxText.h"
#include "Support/DrawnPageSet.h"
#include "Support/TesseractLayout.h"
#include "Support/LayoutLibraryRun.h"
#include "Support/ProcessTree.h"
#include "Win/ModuleFiles.h"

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
// The resolution a conversion draws every page at.
const int conversionDpi = 300;
// The pages the silent run recognises at once.
const int silentRunWorkers = 4;

struct CBox {
    int left, top, right, bottom;
    long Area() const { return static_cast<long>(right - left) * (bottom - top); }
};

struct CTruthPage {
    std::string name;
    int dpi = 0;
    std::vector<CBox> pictures;
    // The words the page shows outside its pictures, lower case, letters and digits only.
    std::set<std::string> words;
};

// What one side found on a page.
struct CFinding {
    std::vector<CBox> pictures;
    // Of a document: the size of its first page as drawn, in pixels (0 when unknown).
    int pageWidth = 0, pageHeight = 0;
    int words = 0;
    int wordsInPictures = 0;
    int junk = 0;
};

struct CTally {
    int matched = 0, found = 0, truths = 0, words = 0, wordsInPictures = 0, junk = 0;
    void Add(const CFinding& finding, const std::vector<CBox>& truth, int matches) {
        matched += matches;
        found += static_cast<int>(finding.pictures.size());
        truths += static_cast<int>(truth.size());
        words += finding.words;
        wordsInPictures += finding.wordsInPictures;
        junk += finding.junk;
    }
};

// The word in lower case, its letters and digits only.
std::string Normalised(const std::string& word) {
    std::string plain;
    for (const char c : word) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return plain;
}

// Counts a read word: whether the page shows it outside its pictures.
void CountWord(const CTruthPage& page, const std::string& word, CFinding& finding) {
    const std::string plain = Normalised(word);
    if (plain.empty()) {
        return;
    }
    finding.words++;
    finding.junk += page.words.count(plain) == 0 ? 1 : 0;
}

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
            pages.push_back({name, dpi, {}, {}});
            std::ifstream words(folder / (name + ".words"));
            for (std::string word; words >> word;) {
                pages.back().words.insert(Normalised(word));
            }
        }
        CBox box{};
        if (fields >> box.left >> box.top >> box.right >> box.bottom) {
            pages.back().pictures.push_back(box);
        }
    }
    return pages;
}

// The page's truth at another resolution.
CTruthPage Scaled(const CTruthPage& page, int dpi) {
    CTruthPage scaled = page;
    scaled.dpi = dpi;
    for (CBox& box : scaled.pictures) {
        box = {box.left * dpi / page.dpi, box.top * dpi / page.dpi, box.right * dpi / page.dpi,
               box.bottom * dpi / page.dpi};
    }
    return scaled;
}

// Counts the words Tesseract reads (in the rectangle set before), those of them inside a true picture and the junk.
// The image Tesseract reads may be a part of the page whose top left corner is at (left, top) on it.
void CountWords(tesseract::TessBaseAPI& tesseract, const CTruthPage& truth, CFinding& finding, int imageLeft = 0,
                int imageTop = 0) {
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
        const int counted = finding.words;
        CountWord(truth, text.get(), finding);
        if (finding.words > counted) {
            finding.wordsInPictures +=
                    InsideAny(truth.pictures, imageLeft + (left + right) / 2, imageTop + (top + bottom) / 2) ? 1 : 0;
        }
    } while (words->Next(tesseract::RIL_WORD));
}

// The box in a frame of width by height after the page turned by the
// rotation code (a quarter turn either way or a half turn), as the module
// turns a page it finds lying on its side.
CBox Turned(const CBox& box, int width, int height, int rotationCode) {
    switch (rotationCode) {
    case Image::RC_Turn90:
        return {height - box.bottom, box.left, height - box.top, box.right};
    case Image::RC_TurnMinus90:
        return {box.top, width - box.right, box.bottom, width - box.left};
    case Image::RC_Turn180:
        return {width - box.right, height - box.bottom, width - box.left, height - box.top};
    default:
        return box;
    }
}

int InverseTurn(int rotationCode) {
    if (rotationCode == Image::RC_Turn90) {
        return Image::RC_TurnMinus90;
    }
    return rotationCode == Image::RC_TurnMinus90 ? Image::RC_Turn90 : rotationCode;
}

// Leptonica's clockwise quarter turns of a rotation code.
int QuartersOf(int rotationCode) {
    switch (rotationCode) {
    case Image::RC_Turn90:
        return 1;
    case Image::RC_Turn180:
        return 2;
    case Image::RC_TurnMinus90:
        return 3;
    default:
        return 0;
    }
}

// What a text block shows as the conversion reads it: the page within the
// block's rectangle, white outside the block's region (the text flowing
// around a picture in an L leaves the picture out of its region, not out of
// its rectangle). Null when the rectangle holds none of the page.
PIX* BlockPixels(PIX* page, Image::IRegion* region, const OxObj::CRect& rect) {
    BOX* box = boxCreate(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    PIX* clipped = pixClipRectangle(page, box, nullptr);
    boxDestroy(&box);
    PIX* pixels = clipped == nullptr ? nullptr : pixConvertTo32(clipped);
    pixDestroy(&clipped);
    if (pixels == nullptr) {
        return nullptr;
    }
    PIX* outside = pixCreate(pixGetWidth(pixels), pixGetHeight(pixels), 1);
    pixSetAll(outside);
    OxObj::CArray<OxObj::CRect> rects;
    region->GetRects(rects);
    for (int i = 0; i < rects.Size(); i++) {
        pixRasterop(outside, rects[i].left - rect.left, rects[i].top - rect.top, rects[i].right - rects[i].left,
                    rects[i].bottom - rects[i].top, PIX_CLR, nullptr, 0, 0);
    }
    const l_uint32 white = 0xffffff00;
    pixSetMasked(pixels, outside, white);
    pixDestroy(&outside);
    return pixels;
}

// The module's blocks of the page: its pictures, and its text blocks read one by one, each within its region.
// A page the module turned upright has its blocks on the turned page: the
// text is read there, against the truth turned alike, and the pictures are
// turned back onto the page image.
bool RunCalvex(const std::string& path, const CTruthPage& truth, CFinding& finding) {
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
        const int width = static_cast<int>(pixGetWidth(pix));
        const int height = static_cast<int>(pixGetHeight(pix));
        const int turn = page->GetRotationCode();
        CTruthPage turnedTruth = truth;
        if (QuartersOf(turn) != 0) {
            PIX* turned = pixRotateOrth(pix, QuartersOf(turn));
            pixDestroy(&pix);
            pix = turned;
            for (CBox& box : turnedTruth.pictures) {
                box = Turned(box, width, height, turn);
            }
        }
        const int turnedWidth = static_cast<int>(pixGetWidth(pix));
        const int turnedHeight = static_cast<int>(pixGetHeight(pix));
        tesseract.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        for (int i = 0; i < blocks->GetCount(); i++) {
            ILABlock* block = blocks->GetItem(i);
            OxObj::CRect rect = block->GetRegion()->GetBoundingRect();
            if (dynamic_cast<ILAPictureBlock*>(block) != nullptr) {
                finding.pictures.push_back(Turned({rect.left, rect.top, rect.right, rect.bottom}, turnedWidth,
                                                  turnedHeight, InverseTurn(turn)));
                continue;
            }
            // Tesseract reads only within its image.
            rect.Intersect(rect, OxObj::CRect(0, 0, turnedWidth, turnedHeight));
            if (dynamic_cast<ILATextBlock*>(block) != nullptr && rect.right > rect.left && rect.bottom > rect.top) {
                PIX* pixels = BlockPixels(pix, block->GetRegion(), rect);
                if (pixels != nullptr) {
                    tesseract.SetImage(pixels);
                    CountWords(tesseract, turnedTruth, finding, rect.left, rect.top);
                    pixDestroy(&pixels);
                }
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
bool RunTesseract(const std::string& path, const CTruthPage& truth, CFinding& finding) {
    CPixHolder pix;
    tesseract::TessBaseAPI tesseract;
    if (!StartTesseractOn(path, tesseract::PSM_AUTO, tesseract, pix)) {
        return false;
    }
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
    return true;
}

void PrintSide(const char* label, const CTally& tally) {
    const double precision = tally.found > 0 ? static_cast<double>(tally.matched) / tally.found : 1.0;
    const double recall = tally.truths > 0 ? static_cast<double>(tally.matched) / tally.truths : 1.0;
    const double share = tally.words > 0 ? static_cast<double>(tally.wordsInPictures) / tally.words : 0.0;
    std::printf("  %-34s precision %.2f  recall %.2f  (%d of %d found, %d true)  words from pictures %d of %d (%.3f)  "
                "junk words %d\n",
                label, precision, recall, tally.matched, tally.found, tally.truths, tally.wordsInPictures, tally.words,
                share, tally.junk);
}

fs::path PageSet(int argc, char** argv) {
    return DrawnPageSet(argc, argv, CALVEX_PICTURE_PAGES_SCRIPT, "calvex-picture-pages");
}

// The page images drawn from the PDF files at the conversion's resolution, in colour, into the folder.
bool DrawPages(const fs::path& pages, const std::vector<CTruthPage>& truth, const fs::path& folder) {
    fs::create_directories(folder);
    for (const CTruthPage& page : truth) {
        const std::vector<std::string> draw = {"pdftoppm",
                                               "-r",
                                               std::to_string(conversionDpi),
                                               "-png",
                                               "-singlefile",
                                               (pages / (page.name + ".pdf")).string(),
                                               (folder / page.name).string()};
        if (BenchProcess::Run(draw) != 0) {
            std::fprintf(stderr, "pdftoppm cannot draw %s (poppler-utils is needed)\n", page.name.c_str());
            return false;
        }
    }
    return true;
}

// Adds what both sides found on the page to their tallies; their matches.
// The peer's truth is the page image's; ours may be the page turned upright.
std::pair<int, int> Tally(const CTruthPage& truth, const CFinding& ours, const CFinding& theirs, CTally& calvex,
                          CTally& peer, const CTruthPage* peerTruth = nullptr) {
    const CTruthPage& theirTruth = peerTruth != nullptr ? *peerTruth : truth;
    const int ourMatches = Matches(truth.pictures, ours.pictures);
    const int theirMatches = Matches(theirTruth.pictures, theirs.pictures);
    calvex.Add(ours, truth.pictures, ourMatches);
    peer.Add(theirs, theirTruth.pictures, theirMatches);
    return {ourMatches, theirMatches};
}

// The module and Tesseract on each page image of the folder; false when a run failed.
bool RunImageRoad(const char* road, const fs::path& folder, const std::vector<CTruthPage>& pages) {
    CTally calvex, peer;
    std::printf("%s (%zu pages), IoU >= %.1f:\n", road, pages.size(), matchingOverlap);
    for (const CTruthPage& truth : pages) {
        const std::string path = (folder / (truth.name + ".png")).string();
        CFinding ours, theirs;
        if (!RunCalvex(path, truth, ours) || !RunTesseract(path, truth, theirs)) {
            std::fprintf(stderr, "a run failed on %s\n", path.c_str());
            return false;
        }
        const auto [ourMatches, theirMatches] = Tally(truth, ours, theirs, calvex, peer);
        std::printf("  %-16s true %zu | Calvex found %zu, matched %d, words from pictures %d of %d, junk %d | "
                    "Tesseract found %zu, matched %d, words from pictures %d of %d, junk %d\n",
                    truth.name.c_str(), truth.pictures.size(), ours.pictures.size(), ourMatches, ours.wordsInPictures,
                    ours.words, ours.junk, theirs.pictures.size(), theirMatches, theirs.wordsInPictures, theirs.words,
                    theirs.junk);
    }
    std::printf("over the set:\n");
    PrintSide("Calvex (layout module + Tesseract)", calvex);
    PrintSide("peer: Tesseract --psm 1", peer);
    return true;
}

// The pictures of the DOCX where LibreOffice shows them: the DOCX drawn into
// PDF (in the folder, beside it), the pictures' places on its first page read
// by pdftohtml, in pixels at the resolution. A picture anchored on the page
// and one standing in the text flow are both where a reader sees them.
std::vector<CBox> RenderedPictures(const fs::path& docx, const fs::path& folder, int dpi, CFinding& finding) {
    std::vector<CBox> pictures;
    const fs::path pdf = folder / (docx.stem().string() + ".pdf");
    const fs::path xml = folder / (docx.stem().string() + "-images");
    if (!fs::exists(pdf) || BenchProcess::Run({"pdftohtml", "-xml", "-q", "-zoom", "1", "-f", "1", "-l", "1",
                                               pdf.string(), xml.string()}) != 0) {
        std::fprintf(stderr, "cannot read the pictures of %s as drawn (LibreOffice and poppler-utils are needed)\n",
                     docx.c_str());
        return pictures;
    }
    std::ifstream file(xml.string() + ".xml");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::regex image("<image top=\"([0-9.-]+)\" left=\"([0-9.-]+)\" width=\"([0-9.]+)\" height=\"([0-9.]+)\"");
    const double pixels = dpi / 72.0;
    std::smatch size;
    if (std::regex_search(text, size, std::regex("<page number=\"1\"[^>]* height=\"([0-9.]+)\" width=\"([0-9.]+)\""))) {
        finding.pageHeight = static_cast<int>(std::stod(size[1].str()) * pixels);
        finding.pageWidth = static_cast<int>(std::stod(size[2].str()) * pixels);
    }
    for (std::sregex_iterator match(text.begin(), text.end(), image), end; match != end; ++match) {
        const double top = std::stod((*match)[1].str());
        const double left = std::stod((*match)[2].str());
        const double width = std::stod((*match)[3].str());
        const double height = std::stod((*match)[4].str());
        pictures.push_back({static_cast<int>(left * pixels), static_cast<int>(top * pixels),
                            static_cast<int>((left + width) * pixels), static_cast<int>((top + height) * pixels)});
    }
    return pictures;
}

// What the DOCX of the page holds: its pictures where LibreOffice shows them
// (in pixels at the resolution) and the words of its text.
CFinding ReadDocx(const fs::path& docx, const fs::path& folder, const CTruthPage& truth) {
    CFinding finding;
    finding.pictures = RenderedPictures(docx, folder, truth.dpi, finding);
    const std::string body = BenchProcess::DocxBody(docx, folder);
    const std::regex run("<w:t(?: [^>]*)?>([^<]*)</w:t>");
    for (std::sregex_iterator match(body.begin(), body.end(), run), end; match != end; ++match) {
        std::istringstream words((*match)[1].str());
        for (std::string word; words >> word;) {
            CountWord(truth, word, finding);
        }
    }
    return finding;
}

// The truth of a page that the conversion turned upright: the document does
// not say which way it was turned, so the truth takes the turn under which more
// of its pictures match the document's: of the two quarter turns when the
// document's page lies the other way than the page image, else unturned or
// turned half round (a page set upright from upside down keeps its shape).
CTruthPage UprightTruth(const CTruthPage& truth, const std::string& image, const CFinding& document) {
    l_int32 format = 0, width = 0, height = 0, bits = 0, samples = 0, colormap = 0;
    if (document.pageWidth <= 0 ||
        pixReadHeader(image.c_str(), &format, &width, &height, &bits, &samples, &colormap) != 0) {
        return truth;
    }
    const bool sameShape = (width > height) == (document.pageWidth > document.pageHeight);
    const std::initializer_list<int> sameShapeTurns = {Image::RC_None, Image::RC_Turn180};
    const std::initializer_list<int> quarterTurns = {Image::RC_Turn90, Image::RC_TurnMinus90};
    CTruthPage best = truth;
    int bestMatches = -1;
    for (const int turn : sameShape ? sameShapeTurns : quarterTurns) {
        CTruthPage turned = truth;
        for (CBox& box : turned.pictures) {
            box = Turned(box, width, height, turn);
        }
        const int matches = Matches(turned.pictures, document.pictures);
        if (matches > bestMatches) {
            best = turned;
            bestMatches = matches;
        }
    }
    return best;
}

// The silent run on the PDF files into DOCX beside Tesseract on the pages
// drawn at the conversion's resolution; false when the run failed.
bool RunSilentRoad(const fs::path& pages, const fs::path& drawn, const std::vector<CTruthPage>& truths) {
    const fs::path folder = BenchProcess::MakeProgramFolder("calvex-pictures-bench");
    BenchProcess::WriteSilentRunSettings(folder / "registry", silentRunWorkers);
    std::vector<std::string> run = {Win::GetProgramFolder() + "/Calvex"};
    for (const CTruthPage& truth : truths) {
        fs::copy_file(pages / (truth.name + ".pdf"), folder / (truth.name + ".pdf"),
                      fs::copy_options::overwrite_existing);
        run.push_back((folder / (truth.name + ".pdf")).string());
    }
    const bool converted = BenchProcess::Run(run) == 0;
    // The documents drawn as LibreOffice shows them, beside them.
    std::vector<std::string> draw = {"soffice", "--headless", "--convert-to", "pdf", "--outdir", folder.string()};
    for (const CTruthPage& truth : truths) {
        draw.push_back((folder / (truth.name + ".docx")).string());
    }
    BenchProcess::Run(draw);
    CTally calvex, peer;
    std::printf("the silent run into DOCX beside Tesseract on the pages at %d dpi, IoU >= %.1f:\n", conversionDpi,
                matchingOverlap);
    for (const CTruthPage& page : truths) {
        const CTruthPage imageTruth = Scaled(page, conversionDpi);
        const CFinding ours = ReadDocx(folder / (page.name + ".docx"), folder, imageTruth);
        const std::string drawnPage = (drawn / (page.name + ".png")).string();
        const CTruthPage truth = UprightTruth(imageTruth, drawnPage, ours);
        CFinding theirs;
        if (!RunTesseract(drawnPage, imageTruth, theirs)) {
            return false;
        }
        const auto [ourMatches, theirMatches] = Tally(truth, ours, theirs, calvex, peer, &imageTruth);
        std::printf("  %-16s true %zu | DOCX pictures %zu, matched %d, junk words %d of %d | Tesseract found %zu, "
                    "matched %d, junk words %d of %d\n",
                    page.name.c_str(), truth.pictures.size(), ours.pictures.size(), ourMatches, ours.junk, ours.words,
                    theirs.pictures.size(), theirMatches, theirs.junk, theirs.words);
    }
    std::printf("over the set:\n");
    PrintSide("Calvex (silent run, DOCX)", calvex);
    PrintSide("peer: Tesseract --psm 1", peer);
    if (std::getenv("PICTURES_BENCH_KEEP") != nullptr) {
        std::printf("files kept in %s\n", folder.c_str());
    } else {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    if (!converted) {
        std::fprintf(stderr, "the silent run failed\n");
    }
    return converted;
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
    if (!RunImageRoad("pictures of the page images at their own resolution", folder, pages)) {
        return 1;
    }
    const fs::path drawn = folder / "drawn-300";
    std::vector<CTruthPage> scaled;
    for (const CTruthPage& page : pages) {
        scaled.push_back(Scaled(page, conversionDpi));
    }
    if (!DrawPages(folder, pages, drawn) || !RunImageRoad("pictures of the pages drawn at 300 dpi", drawn, scaled)) {
        return 1;
    }
    return RunSilentRoad(folder, drawn, pages) ? 0 : 1;
}
