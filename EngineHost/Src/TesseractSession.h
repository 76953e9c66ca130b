// "RecognizerSession" on Tesseract 5: recognises the text of recognition
// blocks into their recognised texts.
//
// Order of calls, as the layout library makes them: Install the parameters
// of each block (a handle per block), Recognize all blocks in one call,
// ReleaseParams each handle. Each block is recognised alone: its image (grey
// when it has one, else black-and-white) with everything outside its region
// and the pixels of its grid lines, solid rules and dotted leaders (its
// separators of kinds 0 and 1, and its horizontal ones of kind 2 at least
// four times as long as high) painted white, as one uniform block of text
// (Tesseract's page segmentation mode 6), by the Tesseract instance for the
// block's language set (CTesseractEngines) of the thread that reads it: the
// calling thread, or a thread lent to it (CSharedTasks), the callback told
// in the blocks' order on the calling thread all the same. Tesseract reads
// a line it is unsure of again inverted only in an image with a dark ground
// (three squares of a fifteenth of an inch side by side, mostly ink), where
// light letters may stand.
//
// How Tesseract's results fill the recognised text (the one mapping the
// layout library reads; every rectangle in block-image pixels):
//   text       rectangle = the block region's bounding rectangle; state 1
//              when a line was read, 2 when the block holds nothing to read.
//   line       one per Tesseract text line, top to bottom; rectangle = the
//              line's box, height = its height.
//   word       one per Tesseract word; rectangle = the word's box; one
//              variant (Tesseract's best reading). A leader lying on a
//              line is a word of its own in its place: full stops spread
//              over the leader's box, type 12, confidence 100. The last
//              word after a leader is read again alone as digits when it
//              reads as letters that look like digits. Word types:
//                0  letters, a dictionary word
//                1  letters, not in the dictionary
//                4  digits only (a number)
//                5  digits mixed with letters or signs
//               12  punctuation and signs only
//   variant    base line = the word's base line (y); characters in reading
//              order; attributes 0x40 (holds characters) and 0x80 (its
//              characters carry rectangles), 0x10 a dictionary word; the
//              further value is the number of characters. Scores:
//                0  sum over the characters of (confidence - 100) / 5:
//                   about 0 per character for clean text, -12 and below
//                   for text the recogniser is unsure of;
//                1  (word confidence - 100) / 5;
//                2  (word confidence - 80) / 5: 0 or more for a word read
//                   with confidence 80 or more.
//   character  code = UTF-16 code (a character outside the BMP becomes
//              U+FFFD); confidence (offset 2) = Tesseract's symbol
//              confidence, 0-100; offset 4 = the Lingotab id of the
//              recognising language; flags 0x80000 (sure: confidence 80 or
//              more) or 0x100000 (doubtful: below 40); rectangle = the
//              symbol's box.
// The confidence scale throughout is Tesseract's, 0 (none) to 100 (sure).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Host/Recognition.h"

namespace EngineHost {

class CGrayPixels;

class CTesseractSession : public CBinaryAttributesImpl<IRecognizerSession> {
public:
    // Keeps a copy of the parameters' languages and vertical-text mode; null
    // parameters give 0. A language Tesseract has no data name for raises
    // ERR_HOST_LANGUAGE_NOT_SUPPORTED, an empty list ERR_HOST_NO_LANGUAGE.
    DWORD Install(IRecognizerParams* params) override;
    // An unknown handle is an internal error.
    void ReleaseParams(DWORD handle, int count) override;
    // Fills every block's recognised text; the callback after each block may
    // stop the run (RR_Stopped). A block Tesseract fails on keeps state 0,
    // is reported through OnMessage and gives RR_Incomplete.
    DWORD Recognize(IRecognizerBlock** blocks, int count, IRecognizerCallback* callback, HWND mainWindow,
                    IPageObjectSource* objects) override;
    // The readings of one letter image, best first, with the languages of
    // the parameters installed last (ERR_HOST_NO_LANGUAGE when none are).
    void RecognizeLetter(Image::IImage* image, DWORD flags, OxObj::CArray<CLetterVariant>& variants) override;
    // A handle for a value the library passes through (0 gives 0); it is
    // released like any other handle.
    DWORD TranslateValue(DWORD value) override;
    int GetInstalledCount() const override { return static_cast<int>(installed.size()); }
    bool IsInstalled(DWORD handle) const override { return installed.count(handle) != 0; }
    void Flush() override {}
    // Asks the dictionaries of the handle's languages, case as given and then
    // in small letters (a sentence's first word); -1 for an unknown handle.
    int IsDictionaryWord(DWORD handle, const OxObj::CUnicodeString& word) override;

    // The Tesseract language set of the parameters ("eng+deu"); raises as Install.
    static std::string LanguageSet(IRecognizerParams* params);

private:
    struct CInstalled {
        std::string languages; // empty for a passed-through value
        WORD firstLanguage = 0;
    };

    // A drop capital of the block read alone: its letter, the recogniser's
    // confidence in it and its box in block-image pixels.
    struct CCapital {
        WORD code = 0;
        int confidence = 0;
        OxObj::CRect rect;
    };

    bool RecognizeBlock(IRecognizerBlock* block);
    // The block's drop capitals (the layout's, in block-image pixels) that
    // read as a letter alone, each cleared from the pixels, where the
    // block's lines are read after it.
    std::vector<CCapital> ReadDropCapitals(IRecognizerBlock* block, const CInstalled& settings, CGrayPixels& pixels,
                                           int resolution);
    // Each capital a line of its own among the text's lines, in its place
    // from the top: the document makes it the first letter of the first
    // word of the line beside it.
    static void PlaceDropCapitals(const std::vector<CCapital>& capitals, WORD language, IRecognizerText* text);
    // Tesseract's lines and words, with a word of dots in the place of each
    // leader (in block-image pixels) that lies on a line; the first pixel of
    // the image Tesseract read (the block's window inside a white border)
    // lies at origin in the block image. With lost given,
    // only the lines that cover one of those layout lines (block-image rows
    // top to bottom) are taken, each put among the text's lines in its place
    // from the top.
    void FillText(const CInstalled& settings, const std::vector<OxObj::CRect>& leaders, const OxObj::CPoint& origin,
                  IRecognizerText* text, const std::vector<std::pair<int, int>>* lost = nullptr);
    // Where the layout's lines of the block (a big title over a small line)
    // are not all in the text read, the block (framed: its pixels inside a
    // white border, placed by its Left() and Top(); blackWhite when it holds only black and
    // white; darkGround when it has a dark ground for light letters) is read
    // again as a column of lines of their own sizes, and that reading fills
    // the text when it finds more. Lines still lost are read once more with
    // Tesseract's test of noise rows off and put in their places.
    void ReadLostLines(IRecognizerBlock* block, const CInstalled& settings, const CGrayPixels& framed, bool blackWhite,
                       bool darkGround, int resolution, const std::vector<OxObj::CRect>& leaders,
                       IRecognizerText* text);
    // A line's last word right after a leader is a page number: when it
    // reads as letters that look like digits, it is read again alone, as
    // digits, and takes that reading when the recogniser is not unsure of it.
    void ReadNumbersAfterLeaders(const CInstalled& settings, const CGrayPixels& pixels, int resolution,
                                 IRecognizerText* text);
    // A table cell's words that read as figures (or as letters that look
    // like digits among digits) are read again alone, as figures, and take
    // that reading when it is surer.
    void ReadCellFigures(const CInstalled& settings, const CGrayPixels& pixels, int resolution, IRecognizerText* text);
    // A block of one short word of letters that look like digits (a page
    // number alone at a page's head or foot, "31" read as "Bi"): the word is
    // read again alone, as digits, and takes that reading when it is surer.
    void ReadLoneNumber(const CInstalled& settings, const CGrayPixels& pixels, int resolution, IRecognizerText* text);
    // A block of one short word that the block's reading dropped altogether (a page
    // number of one figure alone at a page's head or foot, which Tesseract takes for a
    // row of noise) is read again as one line (framed as for ReadLostLines); a reading
    // the recogniser doubts is not kept.
    void ReadDroppedWord(const CInstalled& settings, const CGrayPixels& framed, bool blackWhite, bool darkGround,
                         int resolution, const OxObj::CRect& bounds, IRecognizerText* text);
    // Word w of line takes the digits read again at confidence: character by
    // character where they are as many, else (the line's last word) spread
    // over its box.
    static void TakeDigits(IRecognizedLine* line, int w, const std::u16string& digits, int confidence,
                           WORD fallbackLanguage);
    // The digits (and the signs, when given) of the pixels in the rectangle
    // read alone; false when no digit was read.
    bool ReadDigits(const CInstalled& settings, const CGrayPixels& pixels, int resolution, const OxObj::CRect& rect,
                    std::u16string& digits, int& confidence, const char* signs);

    std::map<DWORD, CInstalled> installed;
    DWORD nextHandle = 1;
    std::string lastLanguages;
};

// The Tesseract language set with the Japanese data of vertical text in place of
// the horizontal one (for blocks turned a quarter, whose columns became lines).
std::string VerticalLanguageSet(const std::string& languages);

} // namespace EngineHost
