/*
 * Turns the page's own words into a block's recognised text and measures by dictionary counts
 * whether those words can be believed. WordsOfBlock picks the words or refuses with an empty list,
 * and FillTextFromWords writes them out as lines, words and characters. The two spelling functions
 * count letter words by the same LetterWord rule, which makes their results comparable in
 * RecognitionOutspells. The picked words are pointers into the page's word vector, so that vector
 * must stay unchanged while they are in use.
 */
#include "Stages/Recognition/SuppliedWordsText.h"

#include <algorithm>
#include <functional>

namespace {

// The flags of a character that is sure (see the recognition session).
constexpr DWORD sureCharFlag = 0x80000;
constexpr DWORD variantHasChars = 0x40;
constexpr DWORD variantHasRects = 0x80;
constexpr DWORD variantDictionary = 0x10;
constexpr int16_t sureConfidence = 100;
// Word type of a word of letters (see the recognition session's mapping).
constexpr int letterWordType = 0;

OxObj::CPoint CentreOf(const OxObj::CRect& rect) {
    return OxObj::CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// A letter of a word: a Latin letter, or any code from the Latin-1 letters up
// that is not a sign of the general punctuation block.
bool IsWordLetter(char16_t code) {
    if ((code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z')) {
        return true;
    }
    // The two excluded codes are the multiplication and division signs, which sit among the
    // Latin-1 letters. Digits lie below 0xC0 and so do not count as letters.
    return code >= 0xC0 && code != 0xD7 && code != 0xF7 && !(code >= 0x2000 && code <= 0x206F);
}

// A word of letters only, trimmed of the punctuation around it (a sentence's
// full stop, quotation marks); empty when fewer than three letters remain or a
// character inside is not a letter.
OxObj::CUnicodeString LetterWord(const OxObj::CUnicodeString& text) {
    // Both ends are trimmed of every non-letter, digits included: "(word)." gives "word" and
    // "abc123" gives "abc". A sign left inside rejects the whole word, so "don't" gives an empty
    // string.
    int start = 0;
    int end = text.Length();
    while (start < end && !IsWordLetter(text.Ptr()[start])) {
        start++;
    }
    while (end > start && !IsWordLetter(text.Ptr()[end - 1])) {
        end--;
    }
    if (end - start < 3) {
        return OxObj::CUnicodeString();
    }
    for (int i = start; i < end; i++) {
        if (!IsWordLetter(text.Ptr()[i])) {
            return OxObj::CUnicodeString();
        }
    }
    return OxObj::CUnicodeString(text.Ptr() + start, end - start);
}

} // namespace

// Counts the letter words and those the dictionary knows. Asked stays false when no letter word
// turns up, because the dictionary is then not called.
CSpelling SpellOwnWords(const std::vector<const CXTextObject*>& words,
                        const std::function<int(const OxObj::CUnicodeString&)>& dictionary) {
    CSpelling spelling;
    for (const CXTextObject* word : words) {
        const OxObj::CUnicodeString letters = LetterWord(word->Text());
        if (letters.IsEmpty()) {
            continue;
        }
        const int answer = dictionary(letters);
        if (answer < 0) {
            // A missing dictionary discards the counts gathered so far; the result has Asked
            // false, which IsDoubtfulSpelling takes as no reason for doubt.
            return CSpelling();
        }
        spelling.Asked = true;
        spelling.Words++;
        spelling.Known += answer > 0 ? 1 : 0;
    }
    return spelling;
}

// Reads the first variant of each word and trusts its dictionary bit instead of asking a
// dictionary. FillTextFromWords passes that bit for every word it writes, so this count says
// something about spelling only for text that came from the recogniser.
CSpelling SpellRecognisedText(IRecognizerText& text) {
    CSpelling spelling;
    spelling.Asked = true;
    for (int l = 0; l < text.GetLineCount(); l++) {
        IRecognizedLine* line = text.GetLine(l);
        for (int w = 0; line != nullptr && w < line->GetWordCount(); w++) {
            IRecognizedWord* word = line->GetWord(w);
            IRecognizedVariant* variant =
                    word != nullptr && word->GetVariantCount() > 0 ? word->GetVariant(0) : nullptr;
            if (variant == nullptr || LetterWord(variant->GetText()).IsEmpty()) {
                continue;
            }
            spelling.Words++;
            spelling.Known += (variant->GetAttributes() & variantDictionary) != 0 ? 1 : 0;
        }
    }
    return spelling;
}

// The fifth is tested by multiplication to stay in whole numbers: of 10 words, 1 known is doubtful
// (5 < 10) and 2 known are not (10 < 10 fails).
bool IsDoubtfulSpelling(const CSpelling& own) { return own.Asked && own.Words >= 4 && own.Known * 5 < own.Words; }

bool RecognitionOutspells(const CSpelling& recognised, const CSpelling& own) {
    // With 2 own words known the recogniser needs at least 5, and those 5 may stand among no more
    // than 10 letter words. With none known, the floor of 3 decides.
    return recognised.Known >= 3 && recognised.Known * 2 >= recognised.Words && recognised.Known > 2 * own.Known;
}

std::vector<const CXTextObject*> CSuppliedWordsText::WordsOfBlock(const OxObj::CRect& pageRect) const {
    std::vector<const CXTextObject*> inside;
    if (IsEmpty() || pageRect.IsEmpty()) {
        return inside;
    }
    Rgn::CRegion read;
    Rgn::Intersect(read, ReadArea, Rgn::CRegion(pageRect));
    const std::int64_t area = static_cast<std::int64_t>(pageRect.Width()) * pageRect.Height();
    // Areas are compared in 64 bits so that large pages do not overflow. A block of 100 by 50 may
    // have 500 of its 5000 pixels in the read area; 501 refuse it.
    if (static_cast<std::int64_t>(read.Area()) * 10 > area) {
        return inside;
    }
    if (Untrusted != nullptr) {
        for (const OxObj::CRect& rect : *Untrusted) {
            if (pageRect.PtInRect(CentreOf(rect))) {
                // One untrusted word centred in the block refuses all of its words, since a text
                // with a gap would be worse than asking the recogniser.
                return inside;
            }
        }
    }
    for (const CXTextObject& word : *Words) {
        const OxObj::CRect rect = word.GetRect().ToRect();
        if (rect.IsEmpty() || !pageRect.PtInRect(CentreOf(rect))) {
            continue;
        }
        // A single word of another direction drops the words already collected. Words with an
        // empty rectangle were skipped before this test and so do not count here.
        if (word.Direction() != 0) {
            return {};
        }
        inside.push_back(&word);
    }
    return inside;
}

void FillTextFromWords(const std::vector<const CXTextObject*>& words, const OxObj::CRect& blockRect,
                       const std::function<OxObj::CRect(const OxObj::CRect&)>& toBlock, IRecognizerText& text) {
    std::vector<const CXTextObject*> sorted = words;
    // Comparing top plus bottom orders the words by their centres without the rounding of a
    // division.
    std::sort(sorted.begin(), sorted.end(), [](const CXTextObject* a, const CXTextObject* b) {
        const OxObj::CRect ra = a->GetRect().ToRect();
        const OxObj::CRect rb = b->GetRect().ToRect();
        return ra.top + ra.bottom < rb.top + rb.bottom;
    });
    // Lines: a word whose centre lies within the height of the line so far joins it.
    std::vector<std::vector<const CXTextObject*>> lines;
    std::vector<OxObj::CRect> lineRects;
    for (const CXTextObject* word : sorted) {
        const OxObj::CRect rect = word->GetRect().ToRect();
        const int centre = (rect.top + rect.bottom) / 2;
        // The line's band grows with each word that joins. With a band of 100 to 120, a word at
        // 108 to 128 has centre 118 and joins, and the band then reaches 128, so a later centre of
        // 125 joins too.
        if (!lines.empty() && centre >= lineRects.back().top && centre < lineRects.back().bottom) {
            lines.back().push_back(word);
            lineRects.back().Union(lineRects.back(), rect);
        } else {
            lines.push_back({word});
            lineRects.push_back(rect);
        }
    }
    text.Clear();
    text.SetRect(blockRect);
    for (size_t l = 0; l < lines.size(); l++) {
        // The first sort went by height alone, so the words of a line still need their
        // left-to-right order.
        std::sort(lines[l].begin(), lines[l].end(),
                  [](const CXTextObject* a, const CXTextObject* b) { return a->GetRect().left < b->GetRect().left; });
        OxObj::CPtr<IRecognizedLine> line = text.InsertLine(text.GetLineCount());
        const OxObj::CRect lineRect = toBlock(lineRects[l]);
        line->SetRect(lineRect);
        line->SetHeight(lineRect.Height());
        for (const CXTextObject* source : lines[l]) {
            const OxObj::CRect rect = toBlock(source->GetRect().ToRect());
            const OxObj::CUnicodeString& letters = source->Text();
            if (letters.IsEmpty()) {
                continue;
            }
            OxObj::CPtr<IRecognizedWord> word = line->AddWord();
            word->SetRect(rect);
            word->SetType(letterWordType);
            OxObj::CPtr<IRecognizedVariant> variant = word->AddVariant();
            // The mapping takes rectangles, so the baseline travels as the top of a box one pixel
            // high. A word without a baseline uses the bottom of its mapped rectangle.
            const int baseline = source->Baseline() != CXObject::Unset
                                         ? toBlock(OxObj::CRect(0, source->Baseline(), 1, source->Baseline() + 1)).top
                                         : rect.bottom;
            variant->SetBaseLine(baseline);
            // The word's width shared out evenly: the page gives the word's box,
            // not each letter's.
            const int count = letters.Length();
            for (int c = 0; c < count; c++) {
                CRecognizedChar character{};
                character.Code = letters.Ptr()[c];
                character.Confidence = sureConfidence;
                character.Flags = sureCharFlag;
                // Multiplying before dividing makes neighbouring boxes meet and the last one end
                // at the word's right edge: left 10, width 25 and 3 letters give the borders 10,
                // 18, 26 and 35.
                character.Rect = OxObj::CRect(rect.left + rect.Width() * c / count, rect.top,
                                              rect.left + rect.Width() * (c + 1) / count, rect.bottom);
                variant->AddChar(character);
            }
            variant->ModifyAttributes(0, variantHasChars | variantHasRects | variantDictionary);
            variant->SetFurtherValue(count);
        }
    }
    // State 1 goes with at least one line and state 2 with none, as for the texts of table cells.
    text.SetState(text.GetLineCount() > 0 ? 1 : 2);
}
