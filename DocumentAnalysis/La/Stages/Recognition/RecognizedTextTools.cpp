/*
 * Tests, trims and copies recognised text through the host's line, word, variant and character
 * interfaces. Whether a word lies outside or within a rectangle is judged by its variant 0 alone,
 * and both removals use one walk that differs only in the test handed to it. A copy is built line
 * by line with AppendRecognizedLine, which can equally add a line to a text that already has some.
 */
#include "Stages/Recognition/RecognizedTextTools.h"

#include <cstdint>

#include "OxObj/Exception.h"
#include "Core/Session/LAHeapManager.h"

namespace {

// One side crossed is enough. Against a right edge of 100, a character ending at 100 is not
// outside and one ending at 101 is.
bool IsCharacterOutside(const CRecognizedChar& character, const OxObj::CRect& rect) {
    const OxObj::CRect& r = character.Rect;
    return !r.IsEmpty() && (r.left < rect.left || r.right > rect.right || r.top < rect.top || r.bottom > rect.bottom);
}

bool IsWordOutside(IRecognizedWord* word, const OxObj::CRect& rect) {
    // Variant 0 is read below, so it has to exist. Answering false leaves such a word in the text.
    if (word->GetVariantCount() == 0) {
        OX_INTERNAL_ERROR_AT("RecognizerText", 396);
        return false;
    }
    IRecognizedVariant* best = word->GetVariant(0);
    for (int c = 0; c < best->GetCharCount(); c++) {
        if (IsCharacterOutside(*best->GetChar(c), rect)) {
            return true;
        }
    }
    return false;
}

// Whether the characters of the word's best variant (those with a non-empty
// rectangle, one at least) lie mostly inside rect: half their area at least.
bool IsWordWithin(IRecognizedWord* word, const OxObj::CRect& rect) {
    if (word->GetVariantCount() == 0) {
        OX_INTERNAL_ERROR_AT("RecognizerText", 396);
        return false;
    }
    IRecognizedVariant* best = word->GetVariant(0);
    std::int64_t area = 0, inside = 0;
    for (int c = 0; c < best->GetCharCount(); c++) {
        const OxObj::CRect& r = best->GetChar(c)->Rect;
        if (r.IsEmpty()) {
            continue;
        }
        // The products are widened before multiplying, so that large rectangles and long words do
        // not overflow 32 bits.
        area += std::int64_t(r.Width()) * r.Height();
        OxObj::CRect common;
        if (common.Intersect(r, rect)) {
            inside += std::int64_t(common.Width()) * common.Height();
        }
    }
    // Doubling avoids a rounded division: of an area of 200, 100 inside is enough (200 >= 200) and
    // 99 is not (198). A word whose rectangles are all empty has area 0 and is never within.
    return area > 0 && 2 * inside >= area;
}

// Removes the words the test picks, then the lines left without words.
template <typename Test>
void RemoveRecognizedWords(IRecognizerText* text, Test picked) {
    // Both loops run backwards, so a removal does not shift the indices still to be visited. A
    // line that had no words to begin with is removed too.
    for (int l = text->GetLineCount() - 1; l >= 0; l--) {
        IRecognizedLine* line = text->GetLine(l);
        for (int w = line->GetWordCount() - 1; w >= 0; w--) {
            if (picked(line->GetWord(w))) {
                line->RemoveWord(w);
            }
        }
        if (line->GetWordCount() == 0) {
            text->RemoveLine(l);
        }
    }
}

} // namespace

// Stops at the first word that sticks out, which lets a caller find out cheaply whether a trimmed
// copy is needed at all.
bool IsRecognizedTextOutside(IRecognizerText* text, const OxObj::CRect& rect) {
    for (int l = 0; l < text->GetLineCount(); l++) {
        IRecognizedLine* line = text->GetLine(l);
        for (int w = 0; w < line->GetWordCount(); w++) {
            if (IsWordOutside(line->GetWord(w), rect)) {
                return true;
            }
        }
    }
    return false;
}

void RemoveRecognizedTextOutside(IRecognizerText* text, const OxObj::CRect& rect) {
    RemoveRecognizedWords(text, [&](IRecognizedWord* word) { return IsWordOutside(word, rect); });
}

void RemoveRecognizedTextWithin(IRecognizerText* text, const OxObj::CRect& rect) {
    RemoveRecognizedWords(text, [&](IRecognizedWord* word) { return IsWordWithin(word, rect); });
}

void AppendRecognizedLine(IRecognizerText* target, IRecognizedLine* line) {
    // The scope is opened here as well as in CopyRecognizedText, because this function can be
    // called on its own.
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<IRecognizedLine> newLine = target->InsertLine(target->GetLineCount());
    // The first argument clears bits and the second sets them. Clearing all of them first makes
    // the attributes equal to the source's, whatever a new object starts with; words, variants and
    // the text are treated alike.
    newLine->ModifyAttributes(~DWORD(0), line->GetAttributes());
    newLine->SetRect(line->GetRect());
    newLine->SetHeight(line->GetHeight());
    for (int w = 0; w < line->GetWordCount(); w++) {
        IRecognizedWord* word = line->GetWord(w);
        OxObj::CPtr<IRecognizedWord> newWord = newLine->AddWord();
        newWord->ModifyAttributes(~DWORD(0), word->GetAttributes());
        newWord->SetRect(word->GetRect());
        newWord->SetType(word->GetType());
        // Variants are added in their old order, so variant 0 of the copy is still the one the
        // word tests read.
        for (int v = 0; v < word->GetVariantCount(); v++) {
            IRecognizedVariant* variant = word->GetVariant(v);
            OxObj::CPtr<IRecognizedVariant> newVariant = newWord->AddVariant();
            for (int c = 0; c < variant->GetCharCount(); c++) {
                newVariant->AddChar(*variant->GetChar(c));
            }
            newVariant->ModifyAttributes(~DWORD(0), variant->GetAttributes());
            newVariant->SetBaseLine(variant->GetBaseLine());
            newVariant->SetFurtherValue(variant->GetFurtherValue());
            for (int which = 0; which < 3; which++) {
                newVariant->SetScore(which, variant->GetScore(which));
            }
        }
    }
}

OxObj::CPtr<IRecognizerText> CopyRecognizedText(IRecognizerText* text) {
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<IRecognizerText> copy = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
    if (copy.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
        return copy;
    }
    copy->ModifyAttributes(~DWORD(0), text->GetAttributes());
    copy->SetMode(text->GetMode());
    copy->SetState(text->GetState());
    copy->SetRect(text->GetRect());
    for (int which = 0; which < 2; which++) {
        copy->SetProperty(which, text->GetProperty(which));
    }
    // Each line goes to the end of the copy, which keeps the line order of the source.
    for (int l = 0; l < text->GetLineCount(); l++) {
        AppendRecognizedLine(copy.Get(), text->GetLine(l));
    }
    return copy;
}
