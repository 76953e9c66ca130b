#include "TesseractSession.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include "EngineHost/EngineHost.h"
#include "EngineHost/SharedTasks.h"
#include "GrayPixels.h"
#include "Lingotab/LanguageIds.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "TesseractEngines.h"

namespace EngineHost {

using OxObj::CPtr;
using OxObj::CRect;

namespace {

const OxObj::CError ERR_HOST_NO_LANGUAGE(u"ERR_HOST_NO_LANGUAGE", 1, u"No recognition language is set.");
const OxObj::CError ERR_HOST_LANGUAGE_NOT_SUPPORTED(u"ERR_HOST_LANGUAGE_NOT_SUPPORTED", 1,
                                                    u"The text recogniser cannot read the language %0.");

// The recognition languages and the names of their Tesseract data.
struct CLanguageData {
    const char* lingotabName;
    const char* data;
};
const CLanguageData languageData[] = {
        {"English", "eng"},
        {"German", "deu"},
        {"French", "fra"},
        {"Spanish", "spa"},
        {"Italian", "ita"},
        {"Dutch", "nld"},
        {"Russian", "rus"},
        {"Polish", "pol"},
        {"Czech", "ces"},
        {"Slovak", "slk"},
        {"Hungarian", "hun"},
        {"Arabic", "ara"},
        {"Hebrew", "heb"},
        {"Thai", "tha"},
        {"Vietnamese", "vie"},
        {"ChinesePRC", "chi_sim"},
        {"ChineseTaiwan", "chi_tra"},
        {"Japanese", "jpn"},
        {"Korean", "kor"},
};

// The data name of a language id: its own entry, else its primary language's.
const char* DataNameOf(WORD id) {
    for (const Languages::TLanguageId candidate : {id, Languages::GetPrimaryLanguage(id)}) {
        for (const CLanguageData& entry : languageData) {
            if (Languages::GetId(entry.lingotabName) == candidate && candidate != Languages::NoLanguage) {
                return entry.data;
            }
        }
    }
    return nullptr;
}

// The language id of a data name (Tesseract's language of a word).
WORD LanguageIdOf(const char* data, WORD fallback) {
    if (data == nullptr) {
        return fallback;
    }
    std::string name = data;
    if (name == "jpn_vert") {
        name = "jpn";
    }
    for (const CLanguageData& entry : languageData) {
        if (name == entry.data) {
            return Languages::GetId(entry.lingotabName);
        }
    }
    return fallback;
}

// Tesseract's confidence (0-100, a float) as a whole number.
int ConfidenceOf(float confidence) { return std::clamp(static_cast<int>(confidence + 0.5f), 0, 100); }

const int sureConfidence = 80;     // a character read at least this sure counts as sure
const int doubtfulConfidence = 40; // below this, as doubtful
// The white border around a block image that Tesseract reads: a tenth of an
// inch (10 pixels at 300 dpi), never less than 8 pixels.
const int blockBorderPerInch = 30;
const int minBlockBorder = 8;
// A block read again as one line when its reading dropped it: no taller than a line of
// 24-point type with its white (a third of an inch), no wider than a short word.
const int droppedWordLinesPerInch = 3;
const int droppedWordMostHeights = 4;
// The kind of a recognition block that is a table's cell.
const int cellBlockKind = 2;
const DWORD sureFlag = 0x80000;
const DWORD doubtfulFlag = 0x100000;
const DWORD variantHasChars = 0x40;
const DWORD variantHasRects = 0x80;
const DWORD variantDictionary = 0x10;
// Drop-capital attributes: a word the page supplied, a light letter on dark.
const DWORD capitalSuppliedWord = 0x1;
const DWORD capitalInverted = 0x2;
// The white cleared around a drop capital's box: a hundredth of an inch (3
// pixels at 300 dpi), never less than 2 pixels; the lines beside a capital
// keep a wider gap to it.
const int capitalMarginPerInch = 100;
const int leastCapitalMargin = 2;
// The height a drop capital is read at, at least: an eighth of an inch (37
// pixels at 300 dpi), about the height of a line's capitals.
const int capitalReadPerInch = 8;
// The image attribute of a block image read in grey (or colour); without it
// the block is black and white.
const DWORD greyImageAttribute = 0x1;
// A pixel darker than this is ink in a black-and-white image.
const int inkBelow = 128;

// The pixels of the rectangle widened by margin (within the image the pixels
// were read from; white beyond their window), black on white at the middle
// grey, inside a white border of border pixels; empty when nothing of the
// rectangle lies in the image.
CGrayPixels CutOut(const CGrayPixels& pixels, const CRect& rect, int margin, int border) {
    const int left = std::max(0, rect.left - margin);
    const int top = std::max(0, rect.top - margin);
    const int right = std::min(pixels.ImageWidth(), rect.right + margin);
    const int bottom = std::min(pixels.ImageHeight(), rect.bottom + margin);
    if (left >= right || top >= bottom) {
        return CGrayPixels(0, 0);
    }
    CGrayPixels cut(right - left + 2 * border, bottom - top + 2 * border);
    for (int y = top; y < bottom; y++) {
        uint8_t* target = cut.Row(y - top + border) + border;
        for (int x = left; x < right; x++) {
            target[x - left] = pixels.At(x, y) < inkBelow ? 0 : 255;
        }
    }
    return cut;
}

// The first UTF-16 code of a UTF-8 symbol; U+FFFD outside the BMP or when malformed.
WORD FirstCodeOf(const char* utf8) {
    if (utf8 == nullptr || *utf8 == 0) {
        return 0xFFFD;
    }
    const OxObj::CUnicodeString text = OxObj::CUnicodeString::FromUtf8(utf8);
    if (text.Length() == 0) {
        return 0xFFFD;
    }
    const WORD code = static_cast<WORD>(text[0]);
    return code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : code;
}

bool IsDigit(WORD code) { return code >= u'0' && code <= u'9'; }

// A letter in any script: what is neither digit, punctuation nor sign in ASCII.
bool IsLetter(WORD code) {
    if (code < 0x80) {
        return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z');
    }
    return code != 0xFFFD && !(code >= 0x2000 && code <= 0x2BFF) && !(code >= 0x3000 && code <= 0x303F);
}

// The word type of the mapping (see TesseractSession.h).
int WordTypeOf(const std::vector<WORD>& codes, bool dictionary) {
    int digits = 0;
    int letters = 0;
    for (WORD code : codes) {
        digits += IsDigit(code) ? 1 : 0;
        letters += IsLetter(code) ? 1 : 0;
    }
    const int total = static_cast<int>(codes.size());
    if (digits == total) {
        return 4;
    }
    if (digits > 0) {
        return 5;
    }
    if (letters == 0) {
        return 12;
    }
    return dictionary ? 0 : 1;
}

// The box of the iterator's element in block-image pixels: Tesseract's image
// has its first pixel at origin in the block image (its window of the block
// image inside a white border).
CRect BoxOf(const tesseract::LTRResultIterator& iterator, tesseract::PageIteratorLevel level,
            const OxObj::CPoint& origin) {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!iterator.BoundingBox(level, &left, &top, &right, &bottom)) {
        return CRect();
    }
    return CRect(left + origin.x, top + origin.y, right + origin.x, bottom + origin.y);
}

// Whether every word the engine read runs left to right or has no direction
// of its own. Then each paragraph reads left to right without runs of the
// other direction, so the reading order of lines, words and letters is their
// order on the page, and a plain walk over them meets what the reading-order
// iterator meets, without working out the line's order again at each step.
bool AllLeftToRight(const tesseract::LTRResultIterator& start) {
    tesseract::LTRResultIterator words(start);
    words.Begin();
    do {
        if (words.Empty(tesseract::RIL_WORD)) {
            continue;
        }
        const tesseract::StrongScriptDirection direction = words.WordDirection();
        if (direction != tesseract::DIR_LEFT_TO_RIGHT && direction != tesseract::DIR_NEUTRAL) {
            return false;
        }
    } while (words.Next(tesseract::RIL_WORD));
    return true;
}

// Fills one word of the recognised line from the iterator at a word start
// (its boxes in block-image pixels, Tesseract's image placed at origin).
void FillWord(tesseract::LTRResultIterator& iterator, IRecognizedLine* line, WORD fallbackLanguage,
              const OxObj::CPoint& origin) {
    const CRect wordRect = BoxOf(iterator, tesseract::RIL_WORD, origin);
    const int wordConfidence = ConfidenceOf(iterator.Confidence(tesseract::RIL_WORD));
    const bool dictionary = iterator.WordIsFromDictionary();
    const WORD language = LanguageIdOf(iterator.WordRecognitionLanguage(), fallbackLanguage);
    int baseLeft = 0, baseY = wordRect.bottom - origin.y, baseRight = 0, baseY2 = wordRect.bottom - origin.y;
    iterator.Baseline(tesseract::RIL_WORD, &baseLeft, &baseY, &baseRight, &baseY2);

    CPtr<IRecognizedWord> word = line->AddWord();
    word->SetRect(wordRect);
    CPtr<IRecognizedVariant> variant = word->AddVariant();
    variant->SetBaseLine((baseY + baseY2) / 2 + origin.y);
    std::vector<WORD> codes;
    int charScore = 0;
    do {
        std::unique_ptr<char[]> symbol(iterator.GetUTF8Text(tesseract::RIL_SYMBOL));
        CRecognizedChar character{};
        character.Code = FirstCodeOf(symbol.get());
        const int confidence = ConfidenceOf(iterator.Confidence(tesseract::RIL_SYMBOL));
        character.Confidence = static_cast<int16_t>(confidence);
        character.Reserved = language;
        character.Flags = confidence >= sureConfidence ? sureFlag : confidence < doubtfulConfidence ? doubtfulFlag : 0;
        character.Rect = BoxOf(iterator, tesseract::RIL_SYMBOL, origin);
        variant->AddChar(character);
        codes.push_back(character.Code);
        charScore += (confidence - 100) / 5;
    } while (!iterator.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) &&
             iterator.Next(tesseract::RIL_SYMBOL));

    word->SetType(WordTypeOf(codes, dictionary));
    variant->ModifyAttributes(0, variantHasChars | variantHasRects | (dictionary ? variantDictionary : 0));
    variant->SetFurtherValue(static_cast<int>(codes.size()));
    variant->SetScore(0, charScore);
    variant->SetScore(1, (wordConfidence - 100) / 5);
    variant->SetScore(2, (wordConfidence - sureConfidence) / 5);
}

// The side of the squares an image is searched for a dark ground in: a
// fifteenth of an inch (20 pixels at 300 dpi), never less than 8 pixels. A
// band of light letters on dark holds three such squares side by side that
// are mostly ground, between and around its letters; the ink of text type,
// dense or bold, fills less than half of three squares in a row.
const int darkTilePerInch = 15;
const int leastDarkTile = 8;

// Whether the image has a dark ground for light letters to stand on.
bool HoldsDarkGround(const CGrayPixels& pixels, int resolution) {
    return pixels.HoldsDarkGround(std::max(leastDarkTile, resolution / darkTilePerInch));
}

// Hands an image to Tesseract. A black-and-white one (every pixel 0 or 255)
// goes as one bit a pixel: as grey, Tesseract would search the threshold of
// an image of two levels and copy it at a byte a pixel twice over to find
// what the one-bit image already is (its recogniser reads the same two
// levels back from it). Lines are read again inverted only where the image
// has a dark ground (HoldsDarkGround, found once for an image read several
// times).
void SetEngineImage(tesseract::TessBaseAPI& engine, const CGrayPixels& pixels, bool blackWhite, int resolution,
                    bool darkGround) {
    CTesseractEngines::CountReading();
    CTesseractEngines::ReadInvertedLines(engine, darkGround);
    const int width = pixels.Width(), height = pixels.Height();
    PIX* bits = blackWhite ? pixCreate(width, height, 1) : nullptr;
    if (bits == nullptr) {
        engine.SetImage(pixels.Data(), width, height, 1, width);
    } else {
        l_uint32* data = pixGetData(bits);
        const int wordsPerRow = pixGetWpl(bits);
        for (int y = 0; y < height; y++) {
            const uint8_t* source = pixels.Data() + static_cast<size_t>(y) * width;
            l_uint32* row = data + static_cast<size_t>(y) * wordsPerRow;
            for (int x = 0; x < width; x++) {
                if (source[x] < inkBelow) {
                    SET_DATA_BIT(row, x);
                }
            }
        }
        // Tesseract keeps a copy of its own.
        engine.SetImage(bits);
        pixDestroy(&bits);
    }
    engine.SetSourceResolution(std::max(70, resolution));
}

// The hyphen a word broken at a line's end carries there, and the soft
// hyphen it becomes: the text's readers join the word's halves at a soft
// hyphen and keep a hyphen.
constexpr WORD lineEndHyphen = u'-';
constexpr WORD softHyphen = 0x00AD;
// The fewest letters either half of a broken word has.
constexpr size_t leastHalfLetters = 2;

bool IsLowerLetter(WORD code) { return std::iswlower(code) != 0; }

// The best variant of the word, or null.
IRecognizedVariant* BestVariant(IRecognizedLine* line, int index) {
    IRecognizedWord* word = index >= 0 && index < line->GetWordCount() ? line->GetWord(index) : nullptr;
    return word != nullptr && word->GetVariantCount() > 0 ? word->GetVariant(0) : nullptr;
}

// The leading letters of the variant's characters from first on.
std::u16string LettersFrom(IRecognizedVariant* variant, int first, int end) {
    std::u16string letters;
    for (int i = first; i < end && std::iswalpha(variant->GetChar(i)->Code) != 0; i++) {
        letters.push_back(static_cast<char16_t>(variant->GetChar(i)->Code));
    }
    return letters;
}

// A word broken at a line's end ("sim-" and "ply" on the next line) whose
// halves make a word of the recognition languages' dictionary gets a soft
// hyphen there; a hyphen of a compound ("well-" and "known") stays, since
// the dictionary knows the compound with its hyphen.
void SoftenLineEndHyphens(tesseract::TessBaseAPI& engine, IRecognizerText* text) {
    for (int l = 0; l + 1 < text->GetLineCount(); l++) {
        IRecognizedLine* line = text->GetLine(l);
        IRecognizedVariant* end = BestVariant(line, line->GetWordCount() - 1);
        IRecognizedVariant* start = BestVariant(text->GetLine(l + 1), 0);
        if (end == nullptr || start == nullptr || end->GetCharCount() < 2 || start->GetCharCount() < 1) {
            continue;
        }
        CRecognizedChar* hyphen = end->GetChar(end->GetCharCount() - 1);
        if (hyphen->Code != lineEndHyphen || !IsLowerLetter(start->GetChar(0)->Code)) {
            continue;
        }
        const std::u16string head = LettersFrom(end, 0, end->GetCharCount() - 1);
        const std::u16string tail = LettersFrom(start, 0, start->GetCharCount());
        if (static_cast<int>(head.size()) != end->GetCharCount() - 1 || head.size() < leastHalfLetters ||
            tail.size() < leastHalfLetters) {
            continue;
        }
        OxObj::CUnicodeString joined(head + tail);
        OxObj::CUnicodeString compound(head + u"-" + tail);
        joined.MakeLower();
        compound.MakeLower();
        if (engine.IsValidWord(joined.ToUtf8().c_str()) != 0 && engine.IsValidWord(compound.ToUtf8().c_str()) == 0) {
            hyphen->Code = softHyphen;
        }
    }
}

// The bullet of a list item, and the signs Tesseract reads a round bullet
// as ("¢", "©", "®", "°", "«", "»", "*", "·", "●", "o", "e").
constexpr WORD bullet = 0x2022;
constexpr char16_t misreadBullets[] = u"\u00A2\u00A9\u00AE\u00B0\u00AB\u00BB*\u00B7\u25CF\u2022oe";
// A bullet's ink is at most this share of its line's height, about as wide
// as it is high, and stands clear of the line's baseline by this share.
constexpr double bulletHeightShare = 0.5;
constexpr double bulletAspectLeeway = 1.6;
constexpr double bulletLiftShare = 0.15;

// Whether the line's first word is one small round sign that stands above
// the baseline, with a word after it: a list item's bullet, whatever sign
// Tesseract took it for.
bool StartsWithBullet(IRecognizedLine* line) {
    IRecognizedVariant* first = BestVariant(line, 0);
    if (first == nullptr || first->GetCharCount() != 1 || line->GetWordCount() < 2) {
        return false;
    }
    const CRecognizedChar& sign = *first->GetChar(0);
    if (std::char_traits<char16_t>::find(misreadBullets, std::size(misreadBullets) - 1,
                                         static_cast<char16_t>(sign.Code)) == nullptr) {
        return false;
    }
    IRecognizedVariant* next = BestVariant(line, 1);
    const int lineHeight = line->GetRect().Height();
    const int width = sign.Rect.Width();
    const int height = sign.Rect.Height();
    if (next == nullptr || lineHeight <= 0 || width <= 0 || height <= 0) {
        return false;
    }
    const bool small = height <= bulletHeightShare * lineHeight;
    const bool round = width <= bulletAspectLeeway * height && height <= bulletAspectLeeway * width;
    const bool lifted = next->GetBaseLine() - sign.Rect.bottom >= bulletLiftShare * lineHeight;
    return small && round && lifted;
}

// The bullets of the block's list items, read as bullets.
void ReadBullets(IRecognizerText* text) {
    for (int l = 0; l < text->GetLineCount(); l++) {
        IRecognizedLine* line = text->GetLine(l);
        if (StartsWithBullet(line)) {
            BestVariant(line, 0)->GetChar(0)->Code = bullet;
        }
    }
}

// Separator kinds of a recognition block: the grid lines of a table and solid
// black rules are lines, never letters; dotted separators may be leaders
// that belong to the text and stay.
const int gridLineKind = 0;
const int solidRuleKind = 1;

// Pixels beyond a rule's box, on either side along its run, whose ink still
// counts as the rule's (the box of a slightly skewed rule follows its run
// only roughly): a hundredth of an inch, at least two pixels.
const int ruleMarginPerInch = 100;
const int leastRuleMargin = 2;
// A band wider across its rule than this fraction of an inch (the box of a
// rule skewed across a wide page) could hold small type whole: it is left.
const int widestRuleBandPerInch = 20;

void ClearRules(IArray<ISeparatorDescription>* separators, CGrayPixels& pixels, int margin, int widestBand) {
    if (separators == nullptr) {
        return;
    }
    for (int i = 0; i < separators->GetCount(); i++) {
        ISeparatorDescription* separator = separators->GetItem(i);
        Image::IRegion* region = separator == nullptr ? nullptr : separator->GetRegion();
        if (region == nullptr || (separator->GetKind() != gridLineKind && separator->GetKind() != solidRuleKind)) {
            continue;
        }
        pixels.ClearRegion(*region);
        // A worn or skewed rule leaves pieces along its run that its region
        // missed (short dashes between a table's rows), which read as signs
        // beside the cells' text ("1717 7", "7170 _", "Mill |"). What lies
        // wholly within the band of the rule's box is the rule's; a letter
        // beside it reaches out of it.
        if (margin > 0 && !region->IsEmpty()) {
            const CRect box = region->GetBoundingRect();
            const CRect band(box.left - margin, box.top - margin, box.right + margin, box.bottom + margin);
            if (std::min(band.Width(), band.Height()) <= widestBand) {
                pixels.EraseSpecks(band, band.Width() * band.Height(), std::max(band.Width(), band.Height()));
            }
        }
    }
}

void ClearBlockRules(IRecognizerBlock* block, CGrayPixels& pixels, int resolution) {
    const int margin = std::max(leastRuleMargin, resolution / ruleMarginPerInch);
    ClearRules(block->GetHorizontalSeparators(), pixels, margin, resolution / widestRuleBandPerInch);
    ClearRules(block->GetVerticalSeparators(), pixels, margin, resolution / widestRuleBandPerInch);
}

const int dottedKind = 2;
// A dotted separator this many times as long as it is high is a row of
// dots along a line (a leader), not a cluster of marks.
const int leaderLengthPerHeight = 4;

// The dotted leaders of the block (its horizontal dotted separators), whose
// dots are painted white: read with the text, a long row of dots turns into
// letters ("cceeee") and drags the page number after it into letters too
// ("LO" for "10"). Each leader comes back as a word of dots where it stood.
std::vector<CRect> ClearLeaders(IRecognizerBlock* block, CGrayPixels& pixels) {
    std::vector<CRect> leaders;
    IArray<ISeparatorDescription>* separators = block->GetHorizontalSeparators();
    for (int i = 0; separators != nullptr && i < separators->GetCount(); i++) {
        ISeparatorDescription* separator = separators->GetItem(i);
        Image::IRegion* region = separator == nullptr ? nullptr : separator->GetRegion();
        if (region == nullptr || separator->GetKind() != dottedKind || region->IsEmpty()) {
            continue;
        }
        const CRect rect = region->GetBoundingRect();
        if (rect.Width() < leaderLengthPerHeight * std::max(1, rect.Height())) {
            continue;
        }
        pixels.ClearRegion(*region);
        leaders.push_back(rect);
    }
    std::sort(leaders.begin(), leaders.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
    return leaders;
}

// A leader belongs to the line whose box holds its middle row.
bool IsLeaderOfLine(const CRect& leader, const CRect& line) {
    const int middle = (leader.top + leader.bottom) / 2;
    return middle >= line.top && middle < line.bottom && leader.left < line.right + line.Height() * 8 &&
           leader.right > line.left - line.Height() * 8;
}

const WORD leaderDot = u'.';

// A word the recogniser did not read as a whole (a leader, a number read
// again) appended to the line: its characters spread evenly over its box,
// all read at one confidence, scored as FillWord scores.
void AddEvenWord(IRecognizedLine* line, const CRect& rect, const std::u16string& codes, int type, int confidence,
                 WORD language, int baseLine) {
    CPtr<IRecognizedWord> word = line->AddWord();
    word->SetRect(rect);
    word->SetType(type);
    CPtr<IRecognizedVariant> variant = word->AddVariant();
    variant->SetBaseLine(baseLine);
    const int n = static_cast<int>(codes.size());
    for (int i = 0; i < n; i++) {
        CRecognizedChar character{};
        character.Code = codes[i];
        character.Confidence = static_cast<int16_t>(confidence);
        character.Reserved = language;
        character.Flags = confidence >= sureConfidence ? sureFlag : confidence < doubtfulConfidence ? doubtfulFlag : 0;
        const int left = rect.left + rect.Width() * i / n;
        character.Rect = CRect(left, rect.top, std::max(left + 1, rect.left + rect.Width() * (i + 1) / n), rect.bottom);
        variant->AddChar(character);
    }
    variant->ModifyAttributes(0, variantHasChars | variantHasRects);
    variant->SetFurtherValue(n);
    variant->SetScore(0, n * ((confidence - 100) / 5));
    variant->SetScore(1, (confidence - 100) / 5);
    variant->SetScore(2, (confidence - sureConfidence) / 5);
}

// A leader as a word of dots, one dot for each stretch of the leader as long
// as it is high times three (the usual spacing of leader dots), at least four
// (more than an ellipsis).
void AddLeaderWord(IRecognizedLine* line, const CRect& leader, WORD language) {
    const int dots = std::max(4, leader.Width() / std::max(1, 3 * leader.Height()));
    AddEvenWord(line, leader, std::u16string(dots, leaderDot), 12, 100, language, leader.bottom);
}

// A page number has at most this many characters.
const int maxNumberLength = 4;

// Whether every letter of a word could be a misread digit: a page number the
// recogniser read as letters ("LO", "2A", "GL", "OD").
bool LooksLikeMisreadNumber(const OxObj::CUnicodeString& text) {
    static const std::u16string lookAlikes = u"0123456789OoQDLlIiJj|!SsBGgAZzTtbe]){}";
    bool misread = false;
    for (int i = 0; i < text.Length(); i++) {
        const char16_t code = text[i];
        if (lookAlikes.find(code) == std::u16string::npos) {
            return false;
        }
        misread = misread || !IsDigit(code);
    }
    return misread && text.Length() > 0 && text.Length() <= maxNumberLength;
}

// Signs a figure of a table's cell may hold besides its digits.
const char* const figureSigns = ".,-+%()";

// Whether a word reads as a figure or a misread one: digits, the letters
// that look like digits and the signs of figures, with at least as many
// digits as look-alike letters.
bool LooksLikeFigures(const OxObj::CUnicodeString& text) {
    static const std::u16string lookAlikes = u"OoQDLlIiJj|!SsBGgAZzTtbe]){}";
    int digits = 0, letters = 0;
    for (int i = 0; i < text.Length(); i++) {
        const char16_t code = text[i];
        if (IsDigit(code)) {
            digits++;
        } else if (lookAlikes.find(code) != std::u16string::npos) {
            letters++;
        } else if (code >= 0x80 || std::strchr(figureSigns, static_cast<char>(code)) == nullptr) {
            return false;
        }
    }
    return digits > 0 && digits >= letters;
}

// The best variant's text of a word.
OxObj::CUnicodeString WordText(IRecognizedWord* word) {
    return word->GetVariantCount() > 0 ? word->GetVariant(0)->GetText() : OxObj::CUnicodeString();
}

// A word's confidence as its first reading kept it (to the five below).
int ReadConfidenceOf(IRecognizedWord* word) { return 100 + 5 * word->GetVariant(0)->GetScore(1); }

// The highest confidence a reading has; a reading as digits replaces a
// first one only where it is surer, so one read this sure stays as it is.
const int fullConfidence = 100;
// A figure's first reading of digits and signs alone (no look-alike letter)
// at least this sure is what its reading as figures alone gives: on ruled,
// worn and dense tables that reading agreed with it or read worse ("7711" as
// "7714" less sure), never better.
const int settledFigureConfidence = 95;

// Whether a word is all digits and the signs of figures, with a digit.
bool IsPlainFigures(const OxObj::CUnicodeString& text) {
    bool digit = false;
    for (int i = 0; i < text.Length(); i++) {
        const char16_t code = text[i];
        if (IsDigit(code)) {
            digit = true;
        } else if (code >= 0x80 || std::strchr(figureSigns, static_cast<char>(code)) == nullptr) {
            return false;
        }
    }
    return digit;
}

// The textured zones the layout library found in the block (a speckled
// screen, a halftone band behind a heading), in the block image's
// coordinates, each with its limits: a dark component within them is a
// speck of the texture, not print. A zone found on the negative image
// (attribute 0x1) is light texture on a dark ground and stays.
void EraseBlockTextures(IRecognizerBlock* block, CGrayPixels& pixels) {
    IArray<ITextureRegionDescription>* textures = block->GetTextureRegions();
    if (textures == nullptr) {
        return;
    }
    for (int i = 0; i < textures->GetCount(); i++) {
        ITextureRegionDescription* texture = textures->GetItem(i);
        Image::IRegion* region = texture == nullptr ? nullptr : texture->GetRegion();
        if (region == nullptr || (texture->GetAttributes() & 0x1) != 0) {
            continue;
        }
        pixels.EraseSpecks(region->GetBoundingRect(), texture->GetSecondMeasure(), texture->GetThirdMeasure());
    }
}

// Whether a recognised line (rect in block-image pixels) lies across at
// least half the height of the layout's line of rows top to bottom.
bool CoversLayoutLine(const CRect& rect, int top, int bottom) {
    return 2 * (std::min(rect.bottom, bottom) - std::max(rect.top, top)) >= bottom - top;
}

// How many of the layout's lines of a block have a recognised line across
// them. The layout's lines are those of the block's ink; a line that none
// covers was lost by the recogniser.
int CoveredLayoutLines(IArray<ITextLineDescription>* lines, const std::vector<CRect>& read) {
    int covered = 0;
    for (int i = 0; lines != nullptr && i < lines->GetCount(); i++) {
        ITextLineDescription* line = lines->GetItem(i);
        if (line->GetBottom() <= line->GetTop()) {
            continue;
        }
        for (const CRect& rect : read) {
            if (CoversLayoutLine(rect, line->GetTop(), line->GetBottom())) {
                covered++;
                break;
            }
        }
    }
    return covered;
}

// The layout's lines of a block (their rows, top to bottom) that no
// recognised line covers.
std::vector<std::pair<int, int>> LostLayoutLines(IArray<ITextLineDescription>* lines, const std::vector<CRect>& read) {
    std::vector<std::pair<int, int>> lost;
    for (int i = 0; lines != nullptr && i < lines->GetCount(); i++) {
        ITextLineDescription* line = lines->GetItem(i);
        if (line->GetBottom() > line->GetTop() && std::none_of(read.begin(), read.end(), [&](const CRect& rect) {
                return CoversLayoutLine(rect, line->GetTop(), line->GetBottom());
            })) {
            lost.emplace_back(line->GetTop(), line->GetBottom());
        }
    }
    return lost;
}

// The rectangles of the recognised lines that hold words.
std::vector<CRect> RecognizedLineRects(IRecognizerText* text) {
    std::vector<CRect> rects;
    for (int l = 0; l < text->GetLineCount(); l++) {
        if (text->GetLine(l)->GetWordCount() > 0) {
            rects.push_back(text->GetLine(l)->GetRect());
        }
    }
    return rects;
}

// The rectangles of the lines with words in Tesseract's last reading.
std::vector<CRect> EngineLineRects(tesseract::TessBaseAPI& engine, const OxObj::CPoint& origin) {
    std::vector<CRect> rects;
    std::unique_ptr<tesseract::ResultIterator> iterator(engine.GetIterator());
    if (iterator == nullptr || iterator->Empty(tesseract::RIL_SYMBOL)) {
        return rects;
    }
    do {
        if (!iterator->Empty(tesseract::RIL_WORD)) {
            rects.push_back(BoxOf(*iterator, tesseract::RIL_TEXTLINE, origin));
        }
    } while (iterator->Next(tesseract::RIL_TEXTLINE));
    return rects;
}

} // namespace

WORD LanguageIdOfRecognitionData(const std::string& name) { return LanguageIdOf(name.c_str(), 0); }

std::string VerticalLanguageSet(const std::string& languages) {
    std::string set;
    for (std::string name : CTesseractEngines::SplitLanguages(languages)) {
        if (name == "jpn") {
            name = "jpn_vert";
        }
        const std::vector<std::string> present = CTesseractEngines::SplitLanguages(set);
        if (std::find(present.begin(), present.end(), name) == present.end()) {
            set += set.empty() ? name : "+" + name;
        }
    }
    return set;
}

std::string CTesseractSession::LanguageSet(IRecognizerParams* params) {
    ILanguageList* list = params->GetLanguages();
    std::string set;
    for (int i = 0; i < list->GetCount(); i++) {
        const WORD id = list->GetItem(i)->GetLanguageId();
        const char* data = DataNameOf(id);
        if (data == nullptr) {
            OxObj::GenerateCheck(ERR_HOST_LANGUAGE_NOT_SUPPORTED, OxObj::CUnicodeString::FromUtf8(std::to_string(id)));
        }
        std::string name = data;
        // Japanese set in columns has data of its own.
        if (name == "jpn" && params->GetVerticalTextMode() == 1) {
            name = "jpn_vert";
        }
        const std::vector<std::string> present = CTesseractEngines::SplitLanguages(set);
        if (std::find(present.begin(), present.end(), name) == present.end()) {
            set += set.empty() ? name : "+" + name;
        }
    }
    if (set.empty()) {
        OxObj::GenerateCheck(ERR_HOST_NO_LANGUAGE);
    }
    return set;
}

DWORD CTesseractSession::Install(IRecognizerParams* params) {
    if (params == nullptr) {
        return 0;
    }
    CInstalled settings;
    settings.languages = LanguageSet(params);
    settings.firstLanguage = params->GetLanguages()->GetItem(0)->GetLanguageId();
    installed[nextHandle] = settings;
    lastLanguages = settings.languages;
    return nextHandle++;
}

void CTesseractSession::ReleaseParams(DWORD handle, int count) {
    if (installed.erase(handle) == 0) {
        OX_INTERNAL_ERROR(); // a handle this session did not give
    }
}

DWORD CTesseractSession::TranslateValue(DWORD value) {
    if (value == 0) {
        return 0;
    }
    installed[nextHandle] = CInstalled();
    return nextHandle++;
}

DWORD CTesseractSession::Recognize(IRecognizerBlock** blocks, int count, IRecognizerCallback* callback, HWND,
                                   IPageObjectSource*) {
    if (count < 0 || (count > 0 && blocks == nullptr)) {
        OX_INTERNAL_ERROR();
    }
    for (int i = 0; i < count; i++) {
        if (blocks[i] == nullptr) {
            OX_INTERNAL_ERROR_AT("Object.h", 252);
        }
    }
    // Each block is read alone, each on the Tesseract instance of the thread
    // that reads it, so threads lent by workers with nothing left to do may
    // read some of them (CSharedTasks): what was read is told to the
    // callback here in the blocks' order, as one thread reading them in
    // order tells it, and a failure raises here in that order as well.
    struct CReading {
        bool read = false;
        std::exception_ptr error;
    };
    std::vector<CReading> readings(count);
    // The errors of blocks read past the first that failed, or past a stop:
    // the base library's exceptions are objects of their own to delete.
    auto dropUntoldErrors = [&readings] {
        for (CReading& reading : readings) {
            if (reading.error) {
                try {
                    std::rethrow_exception(std::exchange(reading.error, nullptr));
                } catch (OxObj::CException* exception) {
                    exception->Delete();
                } catch (...) {
                }
            }
        }
    };
    DWORD result = 0;
    try {
        CSharedTasks::Run(
                count,
                [&](int i) {
                    try {
                        readings[i].read = RecognizeBlock(blocks[i]);
                    } catch (...) {
                        readings[i].error = std::current_exception();
                    }
                },
                [&](int i) {
                    CReading& reading = readings[i];
                    if (reading.error) {
                        std::rethrow_exception(std::exchange(reading.error, nullptr));
                    }
                    if (!reading.read) {
                        result |= RR_Incomplete;
                        if (callback != nullptr) {
                            callback->OnMessage(0, u"The text recogniser could not read a block.", i);
                        }
                    }
                    if (callback != nullptr &&
                        !callback->OnBlockRecognized(0, (i + 1) * 100 / count, i, blocks[i]->GetRecognizedText())) {
                        result |= RR_Stopped;
                        return false;
                    }
                    return true;
                });
    } catch (...) {
        dropUntoldErrors();
        throw;
    }
    dropUntoldErrors();
    return result;
}

int CTesseractSession::IsDictionaryWord(DWORD handle, const OxObj::CUnicodeString& word) {
    const auto settings = installed.find(handle);
    if (settings == installed.end() || settings->second.languages.empty() || word.IsEmpty()) {
        return -1;
    }
    tesseract::TessBaseAPI& engine = CTesseractEngines::ForThisThread(settings->second.languages);
    if (engine.IsValidWord(word.ToUtf8().c_str()) != 0) {
        return 1;
    }
    OxObj::CUnicodeString lower = word;
    lower.MakeLower();
    return engine.IsValidWord(lower.ToUtf8().c_str()) != 0 ? 1 : 0;
}

bool CTesseractSession::RecognizeBlock(IRecognizerBlock* block) {
    IRecognizerText* text = block->GetRecognizedText();
    Image::IRegion* region = block->GetRegion();
    IRecognizerImage* image = block->GetImage();
    if (text == nullptr || region == nullptr || image == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    const auto settings = installed.find(block->GetSessionParamsHandle());
    if (settings == installed.end() || settings->second.languages.empty()) {
        OX_INTERNAL_ERROR(); // the block's parameters were not installed in this session
    }
    text->Clear();
    text->SetRect(region->GetBoundingRect());
    // A text block is read from its greys where the image has them, so the
    // faint parts of its letters reach Tesseract; a table's cell is read from
    // the block image's own black-and-white cut: on worn grey tables
    // Tesseract's threshold of a cell loses many more of its figures.
    const bool greyRead = (image->GetAttributes() & greyImageAttribute) != 0 && block->GetKind() != cellBlockKind;
    // Only the block's rectangle is read: a block on a whole page's image
    // (a black-and-white page's blocks) is not copied, cleaned and handed
    // to Tesseract with the rest of the page around it. Tesseract misreads
    // letters whose ink touches the edge of its image (a page number read
    // alone, cut out one pixel around its ink, reads "127" as "17 /"): the
    // block is read into a white border, the image Tesseract reads.
    const int border = std::max(minBlockBorder, image->GetResolution() / blockBorderPerInch);
    CGrayPixels pixels = CGrayPixels::FromRecognizerImage(image, greyRead, region->GetBoundingRect(), border);
    pixels.KeepRegion(*region);
    // Rules left in the image (the ruling of a table cell above all) make
    // Tesseract take the ruled box for one large shape and lose the words
    // inside it. In a light-on-dark image (attribute 0x4) the rules are of
    // the dark ground and stay.
    std::vector<CRect> leaders;
    if ((image->GetAttributes() & 0x4) == 0) {
        ClearBlockRules(block, pixels, image->GetResolution());
        EraseBlockTextures(block, pixels);
        leaders = ClearLeaders(block, pixels);
        pixels.EraseNoise(image->GetResolution());
    }
    if (pixels.Width() == 0 || pixels.Height() == 0 || region->IsEmpty()) {
        text->SetState(2);
        return true;
    }
    const std::vector<CCapital> capitals = ReadDropCapitals(block, settings->second, pixels, image->GetResolution());
    // A block the layout library turned a quarter (attribute 0x4) holds vertical
    // text whose columns became lines: Japanese is read with the data of vertical
    // text, which knows the letters lying on their side.
    CInstalled blockSettings = settings->second;
    if ((block->GetAttributes() & 0x4) != 0) {
        blockSettings.languages = VerticalLanguageSet(blockSettings.languages);
    }
    tesseract::TessBaseAPI& engine = CTesseractEngines::ForThisThread(blockSettings.languages);
    const OxObj::CPoint origin(pixels.Left(), pixels.Top());
    const bool blackWhite = !greyRead;
    const bool darkGround = HoldsDarkGround(pixels, image->GetResolution());
    engine.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    SetEngineImage(engine, pixels, blackWhite, image->GetResolution(), darkGround);
    if (engine.Recognize(nullptr) != 0) {
        engine.Clear();
        return false;
    }
    FillText(blockSettings, leaders, origin, text);
    engine.Clear();
    ReadLostLines(block, blockSettings, pixels, blackWhite, darkGround, image->GetResolution(), leaders, text);
    ReadDroppedWord(blockSettings, pixels, blackWhite, darkGround, image->GetResolution(), region->GetBoundingRect(),
                    text);
    SoftenLineEndHyphens(engine, text);
    ReadBullets(text);
    if (!leaders.empty()) {
        ReadNumbersAfterLeaders(blockSettings, pixels, image->GetResolution(), text);
    }
    // A table's cell: its figures are read again as figures alone.
    if (block->GetKind() == cellBlockKind) {
        ReadCellFigures(blockSettings, pixels, image->GetResolution(), text);
    } else {
        ReadLoneNumber(blockSettings, pixels, image->GetResolution(), text);
    }
    PlaceDropCapitals(capitals, blockSettings.firstLanguage, text);
    return true;
}

std::vector<CTesseractSession::CCapital> CTesseractSession::ReadDropCapitals(IRecognizerBlock* block,
                                                                             const CInstalled& settings,
                                                                             CGrayPixels& pixels, int resolution) {
    std::vector<CCapital> capitals;
    IArray<IDropCapDescription>* caps = block->GetDropCaps();
    if (caps == nullptr || (block->GetImage()->GetAttributes() & 0x4) != 0) {
        return capitals;
    }
    for (int i = 0; i < caps->GetCount(); i++) {
        IDropCapDescription* cap = caps->GetItem(i);
        // A word the page supplied has its text, and a light letter on a dark
        // box is read with its box.
        if (cap == nullptr || cap->GetInnerRegion() == nullptr || cap->GetOuterRegion() == nullptr ||
            (cap->GetAttributes() & (capitalSuppliedWord | capitalInverted)) != 0) {
            continue;
        }
        const CRect rect = cap->GetInnerRegion()->GetBoundingRect();
        if (rect.IsEmpty()) {
            continue;
        }
        // Tesseract reads a letter several lines tall worse than one of the
        // text's size (a bold "P" as "D"): the capital is read made smaller,
        // to about the height of a line's capitals.
        const int factor = rect.Height() / std::max(1, resolution / capitalReadPerInch);
        const CGrayPixels letter = CutOut(pixels, rect, 0, std::max(minBlockBorder, rect.Height() / 2)).Shrunk(factor);
        if (letter.Width() == 0 || letter.Height() == 0) {
            continue;
        }
        CCapital capital{0xFFFD, 0, rect};
        // The recogniser of the block's languages is started (once a thread) only
        // for a capital to read: a block read in other languages (vertical text)
        // or with no capital starts none.
        tesseract::TessBaseAPI& engine = CTesseractEngines::ForThisThread(settings.languages);
        engine.SetPageSegMode(tesseract::PSM_SINGLE_CHAR);
        SetEngineImage(engine, letter, factor < 2, resolution, HoldsDarkGround(letter, resolution));
        if (engine.Recognize(nullptr) == 0) {
            std::unique_ptr<tesseract::ResultIterator> iterator(engine.GetIterator());
            if (iterator != nullptr && !iterator->Empty(tesseract::RIL_SYMBOL)) {
                std::unique_ptr<char[]> best(iterator->GetUTF8Text(tesseract::RIL_SYMBOL));
                capital.code = FirstCodeOf(best.get());
                capital.confidence = ConfidenceOf(iterator->Confidence(tesseract::RIL_SYMBOL));
            }
        }
        engine.Clear();
        // A capital that reads as no letter (an ornament, a picture) stays in
        // the block as it is. One that does is no part of the lines beside
        // it: the block is read without its ink, which would be taken for
        // letters of their first words or joined to a word of the line whose
        // base it shares.
        // Its grey edge, just outside the box measured on the layout's
        // black-and-white image, goes with it: Tesseract reads the outline
        // it leaves as a letter before the first word.
        if (IsLetter(capital.code)) {
            const int margin = std::max(leastCapitalMargin, resolution / capitalMarginPerInch);
            const CRect outer = cap->GetOuterRegion()->GetBoundingRect();
            pixels.ClearRegion(*cap->GetOuterRegion());
            pixels.ClearRect(
                    CRect(outer.left - margin, outer.top - margin, outer.right + margin, outer.bottom + margin));
            capitals.push_back(capital);
        }
    }
    return capitals;
}

void CTesseractSession::PlaceDropCapitals(const std::vector<CCapital>& capitals, WORD language, IRecognizerText* text) {
    for (const CCapital& capital : capitals) {
        // The capital goes before the first line beside it: on a level page
        // that line's ascenders rise above the capital's top, so a line comes
        // before the capital only when its middle lies above the capital.
        int at = 0;
        while (at < text->GetLineCount()) {
            const CRect line = text->GetLine(at)->GetRect();
            if (line.top + line.bottom >= 2 * capital.rect.top) {
                break;
            }
            at++;
        }
        CPtr<IRecognizedLine> line = text->InsertLine(at);
        line->SetRect(capital.rect);
        line->SetHeight(capital.rect.Height());
        AddEvenWord(line.Get(), capital.rect, std::u16string(1, static_cast<char16_t>(capital.code)), 1,
                    capital.confidence, language, capital.rect.bottom);
    }
    if (!capitals.empty()) {
        text->SetState(1);
    }
}

void CTesseractSession::ReadLostLines(IRecognizerBlock* block, const CInstalled& settings, const CGrayPixels& framed,
                                      bool blackWhite, bool darkGround, int resolution,
                                      const std::vector<CRect>& leaders, IRecognizerText* text) {
    const OxObj::CPoint origin(framed.Left(), framed.Top());
    IArray<ITextLineDescription>* lines = block->GetTextLines();
    if (lines == nullptr) {
        return;
    }
    const int covered = CoveredLayoutLines(lines, RecognizedLineRects(text));
    int described = 0;
    for (int i = 0; i < lines->GetCount(); i++) {
        described += lines->GetItem(i)->GetBottom() > lines->GetItem(i)->GetTop() ? 1 : 0;
    }
    if (covered >= described) {
        return;
    }
    // Read as one uniform block, Tesseract takes the block's lines for one
    // size of type and drops a line much smaller or larger than the rest (a
    // byline under a headline). Read as a column, each line keeps its own
    // size; that reading is kept where it finds more of the layout's lines.
    tesseract::TessBaseAPI& engine = CTesseractEngines::ForThisThread(settings.languages);
    engine.SetPageSegMode(tesseract::PSM_SINGLE_COLUMN);
    SetEngineImage(engine, framed, blackWhite, resolution, darkGround);
    if (engine.Recognize(nullptr) == 0 && CoveredLayoutLines(lines, EngineLineRects(engine, origin)) > covered) {
        while (text->GetLineCount() > 0) {
            text->RemoveLine(text->GetLineCount() - 1);
        }
        FillText(settings, leaders, origin, text);
    }
    engine.Clear();
    // Tesseract drops a row it takes for noise: one with no blob of a
    // letter's size and a few crumbs. On a blurred scan the letters run
    // together into blobs of whole words, so no row has a letter-sized blob,
    // and a speck or two beside a line lose the whole line. The layout found
    // it as a line of the block's ink: the block is read again with that
    // test off, and the lines that cover a lost layout line are taken.
    const std::vector<std::pair<int, int>> lost = LostLayoutLines(lines, RecognizedLineRects(text));
    if (lost.empty()) {
        return;
    }
    engine.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    engine.SetVariable("textord_noise_rejrows", "0");
    SetEngineImage(engine, framed, blackWhite, resolution, darkGround);
    if (engine.Recognize(nullptr) == 0) {
        FillText(settings, leaders, origin, text, &lost);
    }
    engine.SetVariable("textord_noise_rejrows", "1");
    engine.Clear();
}

void CTesseractSession::FillText(const CInstalled& settings, const std::vector<CRect>& leaders,
                                 const OxObj::CPoint& origin, IRecognizerText* text,
                                 const std::vector<std::pair<int, int>>* lost) {
    tesseract::TessBaseAPI& engine = CTesseractEngines::ForThisThread(settings.languages);
    std::unique_ptr<tesseract::ResultIterator> ordered(engine.GetIterator());
    std::unique_ptr<tesseract::LTRResultIterator> plain;
    if (ordered != nullptr && AllLeftToRight(*ordered)) {
        plain = std::make_unique<tesseract::LTRResultIterator>(*ordered);
        plain->Begin();
    }
    tesseract::LTRResultIterator* iterator = plain != nullptr ? plain.get() : ordered.get();
    CPtr<IRecognizedLine> line;
    std::vector<bool> placed(leaders.size(), false);
    // The leaders of the line that lie left of x (all of them: x = INT_MAX),
    // as words in their places.
    auto placeLeaders = [&](int x) {
        for (size_t i = 0; !line.IsNull() && i < leaders.size(); i++) {
            if (!placed[i] && leaders[i].left < x && IsLeaderOfLine(leaders[i], line->GetRect())) {
                AddLeaderWord(line.Get(), leaders[i], settings.firstLanguage);
                placed[i] = true;
            }
        }
    };
    if (iterator != nullptr && !iterator->Empty(tesseract::RIL_SYMBOL)) {
        do {
            if (iterator->Empty(tesseract::RIL_WORD)) {
                continue;
            }
            if (line.IsNull() || iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                placeLeaders(std::numeric_limits<int>::max());
                const CRect lineRect = BoxOf(*iterator, tesseract::RIL_TEXTLINE, origin);
                // A line not taken is passed over word by word.
                if (lost != nullptr && std::none_of(lost->begin(), lost->end(), [&](const std::pair<int, int>& rows) {
                        return CoversLayoutLine(lineRect, rows.first, rows.second);
                    })) {
                    line = nullptr;
                    continue;
                }
                int at = text->GetLineCount();
                while (lost != nullptr && at > 0 && text->GetLine(at - 1)->GetRect().top > lineRect.top) {
                    at--;
                }
                line = text->InsertLine(at);
                line->SetRect(lineRect);
                line->SetHeight(lineRect.Height());
            }
            placeLeaders(BoxOf(*iterator, tesseract::RIL_WORD, origin).left);
            FillWord(*iterator, line.Get(), settings.firstLanguage, origin);
        } while (iterator->Next(tesseract::RIL_WORD));
        placeLeaders(std::numeric_limits<int>::max());
    }
    text->SetState(text->GetLineCount() > 0 ? 1 : 2);
}

void CTesseractSession::ReadNumbersAfterLeaders(const CInstalled& settings, const CGrayPixels& pixels, int resolution,
                                                IRecognizerText* text) {
    for (int l = 0; l < text->GetLineCount(); l++) {
        IRecognizedLine* line = text->GetLine(l);
        const int count = line->GetWordCount();
        if (count < 2 || WordText(line->GetWord(count - 2)).Length() == 0 ||
            WordText(line->GetWord(count - 2))[0] != leaderDot || line->GetWord(count - 2)->GetType() != 12) {
            continue;
        }
        IRecognizedWord* number = line->GetWord(count - 1);
        // A reading of digit look-alikes gives way to a sure enough reading
        // as digits; any other short reading (a number read as digits, or as
        // signs) only to a surer one, so that a word (a roman page number)
        // keeps its letters.
        const OxObj::CUnicodeString read = WordText(number);
        const bool lookAlike = LooksLikeMisreadNumber(read);
        if (!lookAlike && read.Length() > maxNumberLength) {
            continue;
        }
        const int readConfidence = ReadConfidenceOf(number);
        // A number read as sure as can be is not read again: only a surer
        // reading would replace it.
        if (!lookAlike && readConfidence >= fullConfidence) {
            continue;
        }
        std::u16string digits;
        int confidence = 0;
        if (!ReadDigits(settings, pixels, resolution, number->GetRect(), digits, confidence, "") ||
            confidence < doubtfulConfidence || (!lookAlike && confidence <= readConfidence)) {
            continue;
        }
        // The word keeps its place; its reading becomes the digits, spread
        // over its box.
        const CRect rect = number->GetRect();
        const int baseLine = number->GetVariant(0)->GetBaseLine();
        const WORD language = number->GetVariant(0)->GetCharCount() > 0
                                      ? static_cast<WORD>(number->GetVariant(0)->GetChar(0)->Reserved)
                                      : settings.firstLanguage;
        line->RemoveWord(count - 1);
        AddEvenWord(line, rect, digits, 4, confidence, language, baseLine);
    }
}

bool CTesseractSession::ReadDigits(const CInstalled& settings, const CGrayPixels& pixels, int resolution,
                                   const CRect& rect, std::u16string& digits, int& confidence, const char* signs) {
    // The word alone, black on white at the middle grey (the light noise of
    // a scan gone), with a white border of its own height: read alone and
    // clean, a number reads as one. It is read at its own size: the block
    // image is black and white, and small figures scaled up from it read
    // worse ("7711" as "7744" in 8 points at 240 dpi).
    const CGrayPixels word = CutOut(pixels, rect, std::max(2, rect.Height() / 8), std::max(8, rect.Height()));
    if (word.Width() == 0) {
        return false;
    }
    tesseract::TessBaseAPI& engine = CTesseractEngines::ForThisThread(settings.languages);
    engine.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    const std::string allowed = std::string("0123456789") + signs;
    engine.SetVariable("tessedit_char_whitelist", allowed.c_str());
    SetEngineImage(engine, word, true, resolution, HoldsDarkGround(word, resolution));
    bool read = false;
    if (engine.Recognize(nullptr) == 0) {
        std::unique_ptr<char[]> utf8(engine.GetUTF8Text());
        const OxObj::CUnicodeString result = OxObj::CUnicodeString::FromUtf8(utf8 == nullptr ? "" : utf8.get());
        digits.clear();
        bool anyDigit = false;
        for (int i = 0; i < result.Length(); i++) {
            if (IsDigit(result[i]) ||
                (result[i] < 0x80 && std::strchr(signs, static_cast<char>(result[i])) != nullptr)) {
                digits.push_back(result[i]);
                anyDigit = anyDigit || IsDigit(result[i]);
            } else if (result[i] != u' ' && result[i] != u'\n') {
                digits.clear();
                break;
            }
        }
        confidence = std::clamp(engine.MeanTextConf(), 0, 100);
        read = anyDigit && !digits.empty();
    }
    engine.Clear();
    engine.SetVariable("tessedit_char_whitelist", "");
    return read;
}

void CTesseractSession::ReadCellFigures(const CInstalled& settings, const CGrayPixels& pixels, int resolution,
                                        IRecognizerText* text) {
    for (int l = 0; l < text->GetLineCount(); l++) {
        IRecognizedLine* line = text->GetLine(l);
        for (int w = 0; w < line->GetWordCount(); w++) {
            IRecognizedWord* figure = line->GetWord(w);
            if (figure->GetVariantCount() == 0 || !LooksLikeFigures(WordText(figure))) {
                continue;
            }
            // Only a word the reading as figures can better is read again.
            const int readConfidence = ReadConfidenceOf(figure);
            if (readConfidence >= fullConfidence ||
                (readConfidence >= settledFigureConfidence && IsPlainFigures(WordText(figure)))) {
                continue;
            }
            std::u16string digits;
            int confidence = 0;
            if (!ReadDigits(settings, pixels, resolution, figure->GetRect(), digits, confidence, figureSigns) ||
                confidence < doubtfulConfidence || confidence <= readConfidence ||
                OxObj::CUnicodeString(digits.c_str(), static_cast<int>(digits.size())) == WordText(figure)) {
                continue;
            }
            TakeDigits(line, w, digits, confidence, settings.firstLanguage);
        }
    }
}

void CTesseractSession::TakeDigits(IRecognizedLine* line, int w, const std::u16string& digits, int confidence,
                                   WORD fallbackLanguage) {
    IRecognizedWord* figure = line->GetWord(w);
    IRecognizedVariant* variant = figure->GetVariant(0);
    const int n = variant->GetCharCount();
    if (n == static_cast<int>(digits.size())) {
        // As many characters: each keeps its box and takes its figure.
        for (int i = 0; i < n; i++) {
            CRecognizedChar* character = variant->GetChar(i);
            character->Code = digits[static_cast<size_t>(i)];
            character->Confidence = static_cast<int16_t>(confidence);
            character->Flags =
                    (character->Flags & ~(sureFlag | doubtfulFlag)) | (confidence >= sureConfidence ? sureFlag : 0);
        }
        figure->SetType(4);
        variant->SetScore(0, n * ((confidence - 100) / 5));
        variant->SetScore(1, (confidence - 100) / 5);
        variant->SetScore(2, (confidence - sureConfidence) / 5);
    } else if (w + 1 == line->GetWordCount()) {
        // The line's last word: its reading becomes the figures, spread over
        // its box.
        const CRect rect = figure->GetRect();
        const int baseLine = variant->GetBaseLine();
        const WORD language = n > 0 ? static_cast<WORD>(variant->GetChar(0)->Reserved) : fallbackLanguage;
        line->RemoveWord(w);
        AddEvenWord(line, rect, digits, 4, confidence, language, baseLine);
    }
}

void CTesseractSession::ReadDroppedWord(const CInstalled& settings, const CGrayPixels& framed, bool blackWhite,
                                        bool darkGround, int resolution, const CRect& bounds, IRecognizerText* text) {
    if (text->GetLineCount() != 0 || bounds.Height() <= 0 || bounds.Height() * droppedWordLinesPerInch > resolution ||
        bounds.Width() > droppedWordMostHeights * bounds.Height()) {
        return;
    }
    tesseract::TessBaseAPI& engine = CTesseractEngines::ForThisThread(settings.languages);
    engine.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    SetEngineImage(engine, framed, blackWhite, resolution, darkGround);
    if (engine.Recognize(nullptr) == 0) {
        FillText(settings, {}, OxObj::CPoint(framed.Left(), framed.Top()), text);
    }
    engine.Clear();
    bool sure = text->GetLineCount() == 1 && text->GetLine(0)->GetWordCount() > 0;
    for (int w = 0; sure && w < text->GetLine(0)->GetWordCount(); w++) {
        IRecognizedWord* word = text->GetLine(0)->GetWord(w);
        sure = word->GetVariantCount() > 0 && ReadConfidenceOf(word) >= doubtfulConfidence;
        // A speck read as a sign (".", "-", "'") is no word.
        const OxObj::CUnicodeString read = sure ? WordText(word) : OxObj::CUnicodeString();
        bool figureOrLetter = false;
        for (int i = 0; i < read.Length(); i++) {
            figureOrLetter = figureOrLetter || IsDigit(read[i]) || IsLetter(read[i]);
        }
        sure = sure && figureOrLetter;
    }
    if (!sure) {
        while (text->GetLineCount() > 0) {
            text->RemoveLine(text->GetLineCount() - 1);
        }
        text->SetState(2);
    }
}

void CTesseractSession::ReadLoneNumber(const CInstalled& settings, const CGrayPixels& pixels, int resolution,
                                       IRecognizerText* text) {
    if (text->GetLineCount() != 1 || text->GetLine(0)->GetWordCount() != 1) {
        return;
    }
    IRecognizedLine* line = text->GetLine(0);
    IRecognizedWord* word = line->GetWord(0);
    if (word->GetVariantCount() == 0 || !LooksLikeMisreadNumber(WordText(word))) {
        return;
    }
    std::u16string digits;
    int confidence = 0;
    const int readConfidence = ReadConfidenceOf(word);
    if (!ReadDigits(settings, pixels, resolution, word->GetRect(), digits, confidence, "") ||
        confidence < doubtfulConfidence || confidence <= readConfidence) {
        return;
    }
    TakeDigits(line, 0, digits, confidence, settings.firstLanguage);
}

void CTesseractSession::RecognizeLetter(Image::IImage* image, DWORD, OxObj::CArray<CLetterVariant>& variants) {
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    if (lastLanguages.empty()) {
        OxObj::GenerateCheck(ERR_HOST_NO_LANGUAGE);
    }
    variants.DeleteAll();
    CGrayPixels pixels = CGrayPixels::FromImage(image);
    if (pixels.Width() == 0 || pixels.Height() == 0) {
        return;
    }
    tesseract::TessBaseAPI& engine = CTesseractEngines::ForThisThread(lastLanguages);
    engine.SetPageSegMode(tesseract::PSM_SINGLE_CHAR);
    const int resolution = image->GetInfo()->GetHorizontalResolution();
    SetEngineImage(engine, pixels, false, resolution, HoldsDarkGround(pixels, resolution));
    if (engine.Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> iterator(engine.GetIterator());
        if (iterator != nullptr && !iterator->Empty(tesseract::RIL_SYMBOL)) {
            std::unique_ptr<char[]> best(iterator->GetUTF8Text(tesseract::RIL_SYMBOL));
            variants.Add(CLetterVariant{FirstCodeOf(best.get()),
                                        ConfidenceOf(iterator->Confidence(tesseract::RIL_SYMBOL)), 0});
        }
    }
    engine.Clear();
}

} // namespace EngineHost
