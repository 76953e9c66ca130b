// Fonts whose own text is junk: a PDF font can map its glyphs to characters
// that are not the letters drawn (a broken or deliberately scrambled map), so
// the page's text layer reads "Ifmmp xpsme" where a reader sees "Hello
// world". Such a font's words are hardly ever words of the page's languages;
// reading a few of them from the page image tells whether the drawing spells
// real words. Only then is the font's text given up: a font of names, codes
// or another language reads no better from the image and keeps its text.
//
// A scan can bring the text layer of an earlier recognition: text over the
// scanned picture, drawn invisible, that may belong to another page or be
// read badly. Its words are real words, so the dictionary does not tell;
// each of its lines is read from the image under it, and a line whose words
// differ from the ink is given up (the rest of the layer is kept).
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tesseract/baseapi.h>

#include "EngineHost/EngineHost.h"
#include "EngineHost/PageObjectsImpl.h"
#include "GrayPixels.h"
#include "Host/Image.h"
#include "Host/ImageDocument.h"
#include "TesseractEngines.h"
#include "TesseractSession.h"

namespace EngineHost {

namespace {

// The flag of a character record whose code does not stand for the glyph drawn.
constexpr int32_t unreadableCharFlag = 0x2;
// Fewer words than this say too little about a font.
constexpr size_t leastWords = 8;
// Words read from the image for the check (spread over the font's words).
constexpr size_t sampledWords = 12;
// A text layer over a scan with fewer words than this is left as it is.
constexpr size_t leastLayerWords = 3;

bool IsLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
           (c >= 0x370 && c <= 0x52F);
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The word a dictionary is asked about: the text without the signs before
// and after it; empty unless at least three characters remain and half of
// them are letters.
std::string WordCore(const std::u32string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && !IsLetter(text[first])) {
        first++;
    }
    while (last > first && !IsLetter(text[last - 1])) {
        last--;
    }
    if (last - first < 3) {
        return std::string();
    }
    const auto letters = std::count_if(text.begin() + first, text.begin() + last, IsLetter);
    if (2 * static_cast<size_t>(letters) < last - first) {
        return std::string();
    }
    std::string core;
    for (size_t i = first; i < last; i++) {
        AppendUtf8(core, text[i]);
    }
    return core;
}

std::u32string RunText(const CPageTextRun& run) {
    std::u32string text;
    for (const CPageCharRecord& record : run.chars) {
        text.push_back(static_cast<char32_t>(record.Code));
    }
    return text;
}

// Text runs of the page, with those whose text has a word core to compare
// (a run with a character marked unreadable has none).
struct CRunWords {
    std::vector<CPageTextRun*> runs;
    std::vector<CPageTextRun*> words;
    std::vector<std::string> cores;

    void Add(CPageTextRun* run) {
        runs.push_back(run);
        const bool flagged = std::any_of(run->chars.begin(), run->chars.end(),
                                         [](const CPageCharRecord& c) { return (c.Flags & unreadableCharFlag) != 0; });
        std::string core = flagged ? std::string() : WordCore(RunText(*run));
        if (!core.empty()) {
            words.push_back(run);
            cores.push_back(std::move(core));
        }
    }
    // Marks every character of the runs unreadable.
    void MarkUnreadable() {
        for (CPageTextRun* run : runs) {
            for (CPageCharRecord& record : run->chars) {
                record.Flags |= unreadableCharFlag;
            }
        }
    }
};

// Calls take with every text run of the page's own objects.
template <class F>
void ForEachRun(IPageObjectSource* objects, F take) {
    IObjectCollection* blocks = objects->GetTextBlocks();
    for (int b = 0; b < blocks->GetCount(); b++) {
        auto* block = dynamic_cast<IPageTextBlock*>(blocks->GetItem(b));
        IObjectCollection* runs = block != nullptr ? block->GetRuns() : nullptr;
        for (int r = 0; runs != nullptr && r < runs->GetCount(); r++) {
            if (auto* run = dynamic_cast<CPageTextRun*>(runs->GetItem(r))) {
                take(run);
            }
        }
    }
}

std::u32string FromUtf8(const char* text) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        char32_t c = *p;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        p++;
        for (; more > 0 && (*p & 0xC0) == 0x80; more--, p++) {
            c = (c << 6) | (*p & 0x3F);
        }
        out.push_back(c);
    }
    return out;
}

// The word Tesseract reads in the rectangle of the page image, with a margin
// of a third of its height around it.
std::string ReadWord(tesseract::TessBaseAPI& engine, const CGrayPixels& page, const OxObj::CRect& rect,
                     int resolution) {
    const int margin = std::max(2, rect.Height() / 3);
    const int left = std::max(0, rect.left - margin);
    const int top = std::max(0, rect.top - margin);
    const int right = std::min(page.Width(), rect.right + margin);
    const int bottom = std::min(page.Height(), rect.bottom + margin);
    if (right - left < 4 || bottom - top < 4) {
        return std::string();
    }
    engine.SetPageSegMode(tesseract::PSM_SINGLE_WORD);
    // The word may be light on a dark ground of the drawing.
    CTesseractEngines::ReadInvertedLines(engine, true);
    engine.SetImage(page.Data() + static_cast<size_t>(top) * page.Width() + left, right - left, bottom - top, 1,
                    page.Width());
    engine.SetSourceResolution(std::max(70, resolution));
    std::unique_ptr<char[]> text(engine.GetUTF8Text());
    engine.Clear();
    return text ? WordCore(FromUtf8(text.get())) : std::string();
}

// Whether the own objects hold a picture under most of the page (a scan):
// one raster covering at least four fifths of the page's area.
bool LiesOverAScan(IPageObjectSource* objects) {
    const OxObj::CRect page = objects->GetPageRect();
    const int64_t pageArea = int64_t(page.Width()) * page.Height();
    IObjectCollection* rasters = objects->GetRasters();
    for (int i = 0; rasters != nullptr && i < rasters->GetCount(); i++) {
        auto* raster = dynamic_cast<IPageImageObject*>(rasters->GetItem(i));
        if (raster == nullptr) {
            continue;
        }
        OxObj::CRect covered = raster->GetRect();
        covered.Intersect(covered, page);
        if (!covered.IsEmpty() && 5 * int64_t(covered.Width()) * covered.Height() >= 4 * pageArea) {
            return true;
        }
    }
    return false;
}

// Whether the own text is a layer not drawn over the page's ink (its runs
// told so), wherever the ink comes from: drawn shapes of letters, pictures.
bool IsDrawnInvisible(IPageObjectSource* objects) {
    bool invisible = false;
    ForEachRun(objects, [&](CPageTextRun* run) {
        const auto* attributes = dynamic_cast<CPageRunAttributes*>(run->GetAttributes());
        invisible = invisible || (attributes != nullptr && attributes->drawnInvisible);
    });
    return invisible;
}

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The edits (insertions, deletions, replacements of bytes) that turn one text into the other.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); i++) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); j++) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A layer's word agrees with the word read under it when at most a quarter
// of its letters (and at least one) differ, case aside: a recogniser's
// slips, not another word.
bool Agrees(const std::string& own, const std::string& read) {
    return !read.empty() && 4 * EditDistance(Lowered(own), Lowered(read)) <= std::max<size_t>(4, own.size());
}

// The text of a layer's word that is checked against the ink: the word
// without the signs before and after it, lowered; empty for a word of signs
// alone (a dash, a bullet), which the ink cannot tell from noise.
std::string CheckedText(std::u32string text) {
    auto isSign = [](char32_t c) { return !IsLetter(c) && !(c >= '0' && c <= '9'); };
    while (!text.empty() && isSign(text.back())) {
        text.pop_back();
    }
    size_t first = 0;
    while (first < text.size() && isSign(text[first])) {
        first++;
    }
    std::string out;
    for (size_t i = first; i < text.size(); i++) {
        AppendUtf8(out, text[i]);
    }
    return Lowered(out);
}

// The layer's words in lines: words whose boxes share most of the smaller
// one's height, each line from left to right.
std::vector<std::vector<CPageTextRun*>> LayerLines(std::vector<CPageTextRun*> runs) {
    std::sort(runs.begin(), runs.end(), [](const CPageTextRun* a, const CPageTextRun* b) {
        return a->rect.top + a->rect.bottom < b->rect.top + b->rect.bottom;
    });
    std::vector<std::vector<CPageTextRun*>> lines;
    std::vector<OxObj::CRect> boxes;
    for (CPageTextRun* run : runs) {
        const OxObj::CRect& rect = run->rect;
        bool placed = false;
        for (size_t l = lines.size(); l-- > 0 && !placed;) {
            const int shared = std::min(rect.bottom, boxes[l].bottom) - std::max(rect.top, boxes[l].top);
            if (2 * shared > std::min(rect.Height(), boxes[l].Height())) {
                lines[l].push_back(run);
                boxes[l].Union(boxes[l], rect);
                placed = true;
            }
        }
        if (!placed) {
            lines.push_back({run});
            boxes.push_back(rect);
        }
    }
    for (std::vector<CPageTextRun*>& line : lines) {
        std::sort(line.begin(), line.end(),
                  [](const CPageTextRun* a, const CPageTextRun* b) { return a->rect.left < b->rect.left; });
    }
    return lines;
}

// Whether a line of the layer says what the ink under it shows: the line is
// read from the image, and every word of the layer has to agree with a word
// read over it (a word where no ink reads, or another word, does not).
bool LineAgreesWithTheInk(tesseract::TessBaseAPI& engine, const CGrayPixels& page,
                          const std::vector<CPageTextRun*>& line, int resolution) {
    OxObj::CRect box = line.front()->rect;
    for (const CPageTextRun* run : line) {
        box.Union(box, run->rect);
    }
    const int margin = std::max(2, box.Height() / 3);
    const int left = std::max(0, box.left - margin);
    const int top = std::max(0, box.top - margin);
    const int right = std::min(page.Width(), box.right + margin);
    const int bottom = std::min(page.Height(), box.bottom + margin);
    struct CRead {
        OxObj::CRect rect;
        std::string text;
    };
    std::vector<CRead> read;
    if (right - left >= 4 && bottom - top >= 4) {
        engine.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        CTesseractEngines::ReadInvertedLines(engine, true);
        engine.SetImage(page.Data() + static_cast<size_t>(top) * page.Width() + left, right - left, bottom - top, 1,
                        page.Width());
        engine.SetSourceResolution(std::max(70, resolution));
        if (engine.Recognize(nullptr) == 0) {
            std::unique_ptr<tesseract::ResultIterator> words(engine.GetIterator());
            for (bool more = words != nullptr && !words->Empty(tesseract::RIL_WORD); more;
                 more = words->Next(tesseract::RIL_WORD)) {
                int l = 0, t = 0, r = 0, b = 0;
                std::unique_ptr<char[]> text(words->GetUTF8Text(tesseract::RIL_WORD));
                if (text != nullptr && words->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) {
                    read.push_back(
                            {OxObj::CRect(left + l, top + t, left + r, top + b), CheckedText(FromUtf8(text.get()))});
                }
            }
        }
        engine.Clear();
    }
    for (const CPageTextRun* run : line) {
        const std::string own = CheckedText(RunText(*run));
        if (own.empty()) {
            continue;
        }
        // The words read over the layer's word, joined (a word the
        // recogniser split in two is still the word).
        std::string over;
        for (const CRead& word : read) {
            const int shared = std::min(run->rect.right, word.rect.right) - std::max(run->rect.left, word.rect.left);
            if (2 * shared > std::min(run->rect.Width(), word.rect.Width())) {
                over += word.text;
            }
        }
        if (!Agrees(own, over)) {
            return false;
        }
    }
    return true;
}

} // namespace

int MarkTextLayerOffTheInk(IAnalysisPage* page, IRecognizerParams* params) {
    if (page == nullptr || params == nullptr || page->GetOwnObjects() == nullptr ||
        (!LiesOverAScan(page->GetOwnObjects()) && !IsDrawnInvisible(page->GetOwnObjects()))) {
        return 0;
    }
    std::vector<CPageTextRun*> runs;
    size_t words = 0;
    ForEachRun(page->GetOwnObjects(), [&](CPageTextRun* run) {
        // Text already given up is recognised anyway.
        const bool flagged = std::any_of(run->chars.begin(), run->chars.end(),
                                         [](const CPageCharRecord& c) { return (c.Flags & unreadableCharFlag) != 0; });
        if (!flagged) {
            runs.push_back(run);
            words += CheckedText(RunText(*run)).empty() ? 0 : 1;
        }
    });
    if (words < leastLayerWords) {
        return 0;
    }
    tesseract::TessBaseAPI& engine = CTesseractEngines::ForThisThread(CTesseractSession::LanguageSet(params));
    Image::IImage* image = page->GetImageDocument()->GetImage();
    const CGrayPixels pixels = CGrayPixels::FromImage(image);
    const int resolution = image->GetInfo()->GetHorizontalResolution();
    int marked = 0;
    for (const std::vector<CPageTextRun*>& line : LayerLines(runs)) {
        if (LineAgreesWithTheInk(engine, pixels, line, resolution)) {
            continue;
        }
        for (CPageTextRun* run : line) {
            for (CPageCharRecord& record : run->chars) {
                record.Flags |= unreadableCharFlag;
            }
            marked++;
        }
    }
    return marked;
}

int MarkJunkFonts(IAnalysisPage* page, IRecognizerParams* params) {
    if (page == nullptr || params == nullptr) {
        return 0;
    }
    IPageObjectSource* objects = page->GetOwnObjects();
    if (objects == nullptr) {
        return 0;
    }
    std::map<std::string, CRunWords> fonts;
    ForEachRun(objects, [&](CPageTextRun* run) {
        fonts[run->GetAttributes() ? run->GetAttributes()->GetFontName().ToUtf8() : ""].Add(run);
    });
    const bool anyToJudge = std::any_of(fonts.begin(), fonts.end(),
                                        [](const auto& font) { return font.second.words.size() >= leastWords; });
    if (!anyToJudge) {
        return 0;
    }
    tesseract::TessBaseAPI& engine = CTesseractEngines::ForThisThread(CTesseractSession::LanguageSet(params));
    std::unique_ptr<CGrayPixels> pixels;
    int resolution = 0;
    int marked = 0;
    for (auto& [name, font] : fonts) {
        const size_t count = font.words.size();
        if (count < leastWords) {
            continue;
        }
        const auto known = std::count_if(font.cores.begin(), font.cores.end(), [&](const std::string& core) {
            return engine.IsValidWord(core.c_str()) != 0;
        });
        // A font whose own words are words of the page's languages keeps them.
        if (5 * static_cast<size_t>(known) > count) {
            continue;
        }
        if (!pixels) {
            Image::IImage* image = page->GetImageDocument()->GetImage();
            pixels = std::make_unique<CGrayPixels>(CGrayPixels::FromImage(image));
            resolution = image->GetInfo()->GetHorizontalResolution();
        }
        const size_t sample = std::min(sampledWords, count);
        int read = 0;
        for (size_t i = 0; i < sample; i++) {
            const std::string word = ReadWord(engine, *pixels, font.words[i * count / sample]->rect, resolution);
            read += !word.empty() && engine.IsValidWord(word.c_str()) != 0 ? 1 : 0;
        }
        if (read < 3 || 2 * static_cast<size_t>(read) < sample) {
            continue;
        }
        font.MarkUnreadable();
        marked++;
    }
    return marked;
}

} // namespace EngineHost
