// The words inside a picture, for its description: a chart's labels, its
// scale and its key are read where the picture holds them, upright and turned
// a quarter either way (a scale's title set up its axis). The layout keeps
// such words in the picture, so they never reach the text of the document;
// they are read here for the picture's alternative text alone. Only words the
// recogniser is sure of count: the texture of a photograph and the strokes
// of a drawing read as junk it is unsure of.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <tesseract/baseapi.h>

#include "EngineHost/EngineHost.h"
#include "GrayPixels.h"
#include "Host/Image.h"
#include "TesseractEngines.h"
#include "TesseractSession.h"

namespace EngineHost {

namespace {

// A word read with less confidence (of Tesseract's 100) is no word of the picture.
constexpr float leastConfidence = 80;
// A word read turned holds at least this many letters or figures: the
// upright strokes of a drawing (bars, ticks, an axis) read turned as short
// letters ("I", "ll").
constexpr size_t leastTurnedLength = 3;
// How far beyond the picture's left and right edges a word set up or down
// it is read, in hundredths of an inch: the picture's box may cut a scale's
// title at its edge.
constexpr int turnedReachHundredths = 12;
// A pixel this light or lighter is paper; a picture with less than
// leastPaperShare of paper (a photograph, a halftone) holds no labels.
constexpr int paperFrom = 200;
constexpr double leastPaperShare = 0.5;
// A pixel darker than this is ink.
constexpr int inkBelow = 128;
// White around the picture's pixels, in hundredths of an inch: letters
// touching the edge of Tesseract's image read badly.
constexpr int borderHundredths = 10;

// The pixels of the rectangle of the page, black on white, turned a quarter
// clockwise (quarters 1), counter-clockwise (-1) or not (0), inside a white border.
CGrayPixels Cut(const CGrayPixels& page, const OxObj::CRect& rect, int quarters, int border) {
    const int w = rect.Width(), h = rect.Height();
    const int outW = (quarters == 0 ? w : h) + 2 * border;
    const int outH = (quarters == 0 ? h : w) + 2 * border;
    CGrayPixels cut(outW, outH);
    for (int y = 0; y < outH; y++) {
        uint8_t* row = cut.Row(y);
        for (int x = 0; x < outW; x++) {
            const int tx = x - border, ty = y - border;
            int sx = tx, sy = ty;
            if (quarters == 1) { // the turned (tx, ty) shows the page's (ty, h - 1 - tx)
                sx = ty;
                sy = h - 1 - tx;
            } else if (quarters == -1) { // it shows the page's (w - 1 - ty, tx)
                sx = w - 1 - ty;
                sy = tx;
            }
            const bool inside = tx >= 0 && ty >= 0 && tx < outW - 2 * border && ty < outH - 2 * border;
            row[x] = inside && page.At(rect.left + sx, rect.top + sy) < inkBelow ? 0 : 255;
        }
    }
    return cut;
}

// The page rectangle of a box (without the border) of the turned cut of rect.
OxObj::CRect ToPage(OxObj::CRect box, const OxObj::CRect& rect, int quarters, int border) {
    box.Offset(-border, -border);
    OxObj::CRect page = box;
    if (quarters == 1) {
        page = OxObj::CRect(box.top, rect.Height() - box.right, box.bottom, rect.Height() - box.left);
    } else if (quarters == -1) {
        page = OxObj::CRect(rect.Width() - box.bottom, box.left, rect.Width() - box.top, box.right);
    }
    page.Offset(rect.left, rect.top);
    return page;
}

// Whether the code is a letter of the Latin, Greek or Cyrillic alphabets
// (quotation marks and dashes are not).
bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x3FF) ||
           (c >= 0x400 && c <= 0x4FF);
}

} // namespace

bool IsLabelWord(const std::u16string& text, bool turned) {
    size_t first = 0, last = text.size();
    auto edgeMark = [](char16_t c) {
        return c < 0x80 && std::u16string_view(u"%.,:;()$-+'\"").find(c) != std::u16string_view::npos;
    };
    while (first < last && (edgeMark(text[first]) || text[first] == u'\u00a3' || text[first] == u'\u20ac')) {
        first++;
    }
    while (last > first && edgeMark(text[last - 1])) {
        last--;
    }
    size_t letters = 0, figures = 0;
    for (size_t i = first; i < last; i++) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            figures++;
        } else if (IsLetter(c)) {
            letters++;
        } else if (c != u'.' && c != u',' && c != u'-' && c != u'\'') {
            return false; // a mark inside the word: pieces of strokes
        }
    }
    // A word mixes no letters with figures ("l0", "S5" are strokes read as both).
    if (letters > 0 && figures > 0) {
        return false;
    }
    const size_t length = letters + figures;
    return length > 0 && (letters == 0 || length >= 2) && (!turned || length >= leastTurnedLength);
}

namespace {

// Whether most of the rectangle is paper, as in a chart or a line drawing
// (every fourth pixel of every fourth row looked at).
bool MostlyPaper(const CGrayPixels& page, const OxObj::CRect& rect) {
    long paper = 0, seen = 0;
    for (int y = rect.top; y < rect.bottom; y += 4) {
        for (int x = rect.left; x < rect.right; x += 4) {
            paper += page.At(x, y) >= paperFrom ? 1 : 0;
            seen++;
        }
    }
    return seen > 0 && static_cast<double>(paper) >= leastPaperShare * static_cast<double>(seen);
}

// The words read surely in the cut of rect turned by quarters.
// Only words whose middle lies inside the picture count: upright ones beyond
// it are the page's.
void ReadTurned(tesseract::TessBaseAPI& engine, const CGrayPixels& page, const OxObj::CRect& picture,
                const OxObj::CRect& rect, int quarters, int resolution, std::vector<CPictureWord>& words) {
    const int border = std::max(4, resolution * borderHundredths / 100);
    const CGrayPixels cut = Cut(page, rect, quarters, border);
    engine.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    CTesseractEngines::ReadInvertedLines(engine, false);
    engine.SetImage(cut.Data(), cut.Width(), cut.Height(), 1, cut.Width());
    engine.SetSourceResolution(std::max(70, resolution));
    if (engine.Recognize(nullptr) != 0) {
        engine.Clear();
        return;
    }
    std::unique_ptr<tesseract::ResultIterator> iterator(engine.GetIterator());
    for (bool more = iterator != nullptr && !iterator->Empty(tesseract::RIL_WORD); more;
         more = iterator->Next(tesseract::RIL_WORD)) {
        std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_WORD));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (text == nullptr || iterator->Confidence(tesseract::RIL_WORD) < leastConfidence ||
            !iterator->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
            continue;
        }
        const OxObj::CUnicodeString read = OxObj::CUnicodeString::FromUtf8(text.get());
        std::u16string word(read.Ptr(), read.Length());
        if (!IsLabelWord(word, quarters != 0)) {
            continue;
        }
        const OxObj::CRect at = ToPage(OxObj::CRect(left, top, right, bottom), rect, quarters, border);
        if (!picture.PtInRect(OxObj::CPoint((at.left + at.right) / 2, (at.top + at.bottom) / 2))) {
            continue;
        }
        // A word read upright already stands there: the turned reading of its letters is none.
        const bool taken = std::any_of(words.begin(), words.end(), [&at](const CPictureWord& other) {
            OxObj::CRect common;
            return common.Intersect(at, other.Rect);
        });
        if (!taken) {
            words.push_back({at, std::move(word), quarters != 0});
        }
    }
    engine.Clear();
}

} // namespace

std::vector<CPictureWord> ReadPictureWords(Image::IImage* image, const OxObj::CRect& rect, IRecognizerParams* params) {
    std::vector<CPictureWord> words;
    if (image == nullptr || params == nullptr) {
        return words;
    }
    const CGrayPixels page = CGrayPixels::FromImage(image);
    const OxObj::CRect whole(0, 0, page.Width(), page.Height());
    OxObj::CRect inside;
    // A photograph's words are left to its caption: it is not read (three
    // readings of a page-wide photograph would take seconds).
    if (!inside.Intersect(rect, whole) || inside.Width() < 8 || inside.Height() < 8 || !MostlyPaper(page, inside)) {
        return words;
    }
    const int resolution = std::max(1, image->GetInfo()->GetHorizontalResolution());
    OxObj::CRect wide = inside;
    wide.Inflate(resolution * turnedReachHundredths / 100, 0);
    wide.Intersect(wide, whole);
    tesseract::TessBaseAPI& engine = CTesseractEngines::ForThisThread(CTesseractSession::LanguageSet(params));
    ReadTurned(engine, page, inside, inside, 0, resolution, words);
    for (const int quarters : {1, -1}) {
        ReadTurned(engine, page, inside, wide, quarters, resolution, words);
    }
    return words;
}

} // namespace EngineHost
