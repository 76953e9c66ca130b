/*
 * Answers the recogniser interface from the shared scripts instead of from pixels. Recognize takes
 * the blocks in order, logs how many texture regions each has and passes it to FillBlock, which
 * picks script lines by position, builds lines, words and characters, and ends with
 * MarkDictionaryWords. The script lock is taken in short stretches that must not enclose one
 * another, as the mutex is not recursive. Install and TranslateValue draw handles from one
 * counter, and ReleaseParams takes either kind back.
 */
#include "ScriptedRecognizerSession.h"

#include <algorithm>
#include <string>

#include "OxObj/Exception.h"
#include "Scripts.h"

namespace EngineHost {

using OxObj::CPtr;
using OxObj::CRect;

// The parameters' content is not read; null gives handle 0 and registers nothing.
DWORD CScriptedRecognizerSession::Install(IRecognizerParams* params) {
    if (params == nullptr) {
        return 0;
    }
    installed.insert(nextHandle);
    return nextHandle++;
}

// The count is ignored: one call drops the handle whatever it says, and a second call for the same
// handle raises the internal error.
void CScriptedRecognizerSession::ReleaseParams(DWORD handle, int count) {
    if (installed.erase(handle) == 0) {
        OX_INTERNAL_ERROR(); // a handle this session did not give
    }
}

// Each non-zero value gets a fresh handle, even a value seen before, and it counts as installed
// until released. After one Install gave 1, the next call here gives 2.
DWORD CScriptedRecognizerSession::TranslateValue(DWORD value) {
    if (value == 0) {
        return 0;
    }
    installed.insert(nextHandle);
    return nextHandle++;
}

void CScriptedRecognizerSession::RecognizeLetter(Image::IImage* image, DWORD flags,
                                                 OxObj::CArray<CLetterVariant>& variants) {
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    std::lock_guard<std::mutex> guard(CScripts::Get().lock);
    if (!CScripts::Get().letters) {
        OxObj::GenerateCheck(ERR_HOST_NO_RECOGNIZER, u"letter recogniser");
    }
    // Emptied only after the script check, so a call that raises leaves the caller's array as it
    // was.
    variants.DeleteAll();
    for (const CLetterVariant& variant : *CScripts::Get().letters) {
        variants.Add(variant);
    }
}

DWORD CScriptedRecognizerSession::Recognize(IRecognizerBlock** blocks, int count, IRecognizerCallback* callback,
                                            HWND mainWindow, IPageObjectSource* objects) {
    {
        // Checked before the blocks, so a missing script raises even for a count of 0. FillBlock
        // relies on this check and takes the lock itself, hence the inner scope.
        std::lock_guard<std::mutex> guard(CScripts::Get().lock);
        if (!CScripts::Get().lines) {
            OxObj::GenerateCheck(ERR_HOST_NO_RECOGNIZER, u"text recogniser");
        }
    }
    if (count < 0 || (count > 0 && blocks == nullptr)) {
        OX_INTERNAL_ERROR();
    }
    DWORD result = 0;
    for (int i = 0; i < count; i++) {
        if (blocks[i] == nullptr) {
            OX_INTERNAL_ERROR_AT("Object.h", 252);
        }
        {
            // The block is asked before the lock is taken, so none of its code runs under it.
            IArray<ITextureRegionDescription>* textures = blocks[i]->GetTextureRegions();
            std::lock_guard<std::mutex> guard(CScripts::Get().lock);
            CScripts::Get().textureCounts.push_back(textures == nullptr ? 0 : textures->GetCount());
        }
        FillBlock(blocks[i]);
        // Progress is a whole percentage: three blocks report 33, 66 and 100. A block at which the
        // callback stops is already filled and logged.
        if (callback != nullptr &&
            !callback->OnBlockRecognized(0, (i + 1) * 100 / count, i, blocks[i]->GetRecognizedText())) {
            result |= RR_Stopped;
            break;
        }
    }
    return result;
}

int CScriptedRecognizerSession::IsDictionaryWord(DWORD, const OxObj::CUnicodeString& word) {
    std::lock_guard<std::mutex> guard(CScripts::Get().lock);
    if (!CScripts::Get().dictionary) {
        return -1;
    }
    // The match is exact, including case and punctuation: as words are split at spaces only,
    // "river," is not found by an entry "river".
    return CScripts::Get().dictionary->count(std::u16string(word.Ptr(), word.Length())) != 0 ? 1 : 0;
}

// Takes the lock itself, so the caller must not hold it. It relies on FillBlock having given each
// word its variant 0.
void CScriptedRecognizerSession::MarkDictionaryWords(IRecognizerText& text) {
    std::lock_guard<std::mutex> guard(CScripts::Get().lock);
    if (!CScripts::Get().dictionary) {
        return;
    }
    for (int l = 0; l < text.GetLineCount(); l++) {
        IRecognizedLine* line = text.GetLine(l);
        for (int w = 0; w < line->GetWordCount(); w++) {
            IRecognizedWord* word = line->GetWord(w);
            IRecognizedVariant* variant = word->GetVariant(0);
            const OxObj::CUnicodeString letters = variant->GetText();
            const bool known = CScripts::Get().dictionary->count(std::u16string(letters.Ptr(), letters.Length())) != 0;
            word->SetType(known ? 0 : 1);
            variant->ModifyAttributes(0x10, known ? 0x10 : 0);
        }
    }
}

void CScriptedRecognizerSession::FillBlock(IRecognizerBlock* block) {
    IRecognizerText* text = block->GetRecognizedText();
    Image::IRegion* region = block->GetRegion();
    if (text == nullptr || region == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    // Script rectangles are in page coordinates, so the bounds are mapped to the page for the
    // choice; the chosen lines are mapped back with RectFromPage below.
    CRect bounds = region->GetBoundingRect();
    block->RectToPage(bounds);
    std::vector<CScriptedLine> lines;
    {
        std::lock_guard<std::mutex> guard(CScripts::Get().lock);
        for (const CScriptedLine& line : *CScripts::Get().lines) {
            // The centre decides, so a line that sticks out of the block is still taken whole.
            // Where blocks overlap, one line can go to both.
            const OxObj::CPoint centre((line.Rect.left + line.Rect.right) / 2, (line.Rect.top + line.Rect.bottom) / 2);
            if (bounds.PtInRect(centre)) {
                lines.push_back(line);
            }
        }
    }
    // Top comes first, then left, so a line one pixel higher precedes its left neighbour. The
    // stable sort keeps script order for entries with the same corner.
    std::stable_sort(lines.begin(), lines.end(), [](const CScriptedLine& a, const CScriptedLine& b) {
        return a.Rect.top != b.Rect.top ? a.Rect.top < b.Rect.top : a.Rect.left < b.Rect.left;
    });
    text->Clear();
    for (const CScriptedLine& scripted : lines) {
        CRect lineRect = scripted.Rect;
        block->RectFromPage(lineRect);
        CPtr<IRecognizedLine> line = text->InsertLine(text->GetLineCount());
        line->SetRect(lineRect);
        line->SetHeight(lineRect.Height());
        const std::u16string characters(scripted.Text.Ptr(), scripted.Text.Length());
        // Spaces are counted too and keep their share of the width: "ab cd" over 100 pixels gives
        // 20 to each character, so the second word starts at 60.
        const int total = std::max<int>(1, static_cast<int>(characters.size()));
        CPtr<IRecognizedWord> word;
        CPtr<IRecognizedVariant> variant;
        CRect wordRect;
        for (int c = 0; c < static_cast<int>(characters.size()); c++) {
            if (characters[c] == u' ') {
                // Dropping the word makes the next letter open a new one, so leading, trailing and
                // repeated spaces give no empty words.
                word.Release();
                continue;
            }
            const CRect charRect = CharacterRect(lineRect, c, total);
            if (word.IsNull()) {
                word = line->AddWord();
                variant = word->AddVariant();
                variant->SetBaseLine(lineRect.bottom);
                variant->SetScore(0, scripted.Confidence);
                wordRect = charRect;
            }
            wordRect.Union(wordRect, charRect);
            word->SetRect(wordRect);
            CRecognizedChar character{};
            character.Code = characters[c];
            character.Confidence = static_cast<int16_t>(scripted.Confidence);
            character.Rect = charRect;
            variant->AddChar(character);
        }
    }
    MarkDictionaryWords(*text);
    // The state depends on the lines chosen, not on their text: an entry with an empty text still
    // gives state 1.
    text->SetState(lines.empty() ? 2 : 1);
}

} // namespace EngineHost
