/*
 * Plays back scripted readings as recognition results, copies recognised text into a page's layout
 * and reads check marks from their pixels. The scripts sit in one shared store behind a mutex; the
 * text, letter and barcode readers look them up there, so a script must be set before the call
 * that needs it. Recognised lines go from the script into a block's recogniser text, and the
 * synthesizer carries them from there into the text of the layout block or cell. Check marks need
 * no script. Callbacks can end the block, barcode and mark loops early, and what was finished by
 * then stays.
 */
#include "HostSessions.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "EngineHost/EngineHost.h"
#include "HostParams.h"
#include "HostRegion.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"

namespace EngineHost {

using OxObj::CPtr;
using OxObj::CRect;

namespace {

// Each raise passes the words for %0, such as "text recogniser", so one error serves all three
// scripted readers.
const OxObj::CError ERR_HOST_NO_RECOGNIZER(u"ERR_HOST_NO_RECOGNIZER", 1, u"No %0 is available in this engine host.");

// An unset optional means that no script was given, which raises an error; a script that is set
// but empty is valid and simply yields no readings. The one lock guards all three.
struct CScripts {
    std::mutex lock;
    std::optional<std::vector<CScriptedLine>> lines;
    std::optional<std::vector<CScriptedBarcode>> barcodes;
    std::optional<std::vector<CLetterVariant>> letters;
};

// A function-local static is built at the first call, so the store is ready even for a caller that
// runs during static initialisation.
CScripts& Scripts() {
    static CScripts scripts;
    return scripts;
}

// The rectangle of character i of n spread evenly over rect.
CRect CharacterRect(const CRect& rect, int index, int count) {
    // The product is taken in 64 bits so that a wide rectangle with many characters does not
    // overflow. Neighbours share an edge, so rounding leaves no gaps: width 10 over 3 characters
    // gives 0-3, 3-6 and 6-10. The count must not be zero.
    const int64_t width = rect.Width();
    return CRect(rect.left + static_cast<int>(width * index / count), rect.top,
                 rect.left + static_cast<int>(width * (index + 1) / count), rect.bottom);
}

} // namespace

void SetRecognizerScript(const std::vector<CScriptedLine>& lines) {
    std::lock_guard<std::mutex> guard(Scripts().lock);
    Scripts().lines = lines;
}

void ClearRecognizerScript() {
    std::lock_guard<std::mutex> guard(Scripts().lock);
    Scripts().lines.reset();
}

void SetBarcodeScript(const std::vector<CScriptedBarcode>& readings) {
    std::lock_guard<std::mutex> guard(Scripts().lock);
    Scripts().barcodes = readings;
}

void ClearBarcodeScript() {
    std::lock_guard<std::mutex> guard(Scripts().lock);
    Scripts().barcodes.reset();
}

void SetLetterScript(const std::vector<CLetterVariant>& variants) {
    std::lock_guard<std::mutex> guard(Scripts().lock);
    Scripts().letters = variants;
}

void ResetHostState() {
    ClearRecognizerScript();
    ClearBarcodeScript();
    // Taken only after the two calls above, since each of them locks the same mutex and std::mutex
    // cannot be locked twice by one thread.
    std::lock_guard<std::mutex> guard(Scripts().lock);
    Scripts().letters.reset();
}

// Hands out a fresh handle per call, even for parameters installed before. Numbering starts at 1,
// which leaves 0 free to mean that nothing was installed.
DWORD CScriptedRecognizerSession::Install(IRecognizerParams* params) {
    if (params == nullptr) {
        return 0;
    }
    installed.insert(nextHandle);
    return nextHandle++;
}

void CScriptedRecognizerSession::ReleaseParams(DWORD handle, int count) {
    // The erase finds nothing for a handle that was already released, or for 0, so both raise the
    // internal error as well.
    if (installed.erase(handle) == 0) {
        OX_INTERNAL_ERROR(); // a handle this session did not give
    }
}

// Shares the counter and the set with Install: a translated value counts in GetInstalledCount and
// is given back through ReleaseParams. The value itself does not shape the handle, except that 0
// stays 0.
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
    std::lock_guard<std::mutex> guard(Scripts().lock);
    if (!Scripts().letters) {
        OxObj::GenerateCheck(ERR_HOST_NO_RECOGNIZER, u"letter recogniser");
    }
    // Cleared only once a script is known to exist, so the error above leaves the caller's array
    // untouched.
    variants.DeleteAll();
    for (const CLetterVariant& variant : *Scripts().letters) {
        variants.Add(variant);
    }
}

// Lists the ways a character can be written: first the character itself, then for a ligature its
// separate letters. 0xFB01 gives two strings, the ligature and "fi"; a plain "a" gives one. Code 0
// and the replacement character 0xFFFD give an empty list.
void CTypographicRecognizerInfo::GetCharStrings(int textType, DWORD flags, WCHAR code,
                                                OxObj::CArray<OxObj::CUnicodeString>& strings) const {
    static const struct {
        WCHAR code;
        const WCHAR* letters;
    } ligatures[] = {{0x0132, u"IJ"},  {0x0133, u"ij"}, {0x0152, u"OE"}, {0x0153, u"oe"},
                     {0xFB00, u"ff"},  {0xFB01, u"fi"}, {0xFB02, u"fl"}, {0xFB03, u"ffi"},
                     {0xFB04, u"ffl"}, {0xFB05, u"st"}, {0xFB06, u"st"}};
    strings.DeleteAll();
    if (code == 0 || code == 0xFFFD) {
        return;
    }
    // The string is built from a zero-terminated buffer, which is why code 0 had to be turned away
    // above.
    const WCHAR single[] = {code, 0};
    strings.Add(OxObj::CUnicodeString(single));
    for (const auto& ligature : ligatures) {
        if (ligature.code == code) {
            strings.Add(OxObj::CUnicodeString(ligature.letters));
        }
    }
}

DWORD CScriptedRecognizerSession::Recognize(IRecognizerBlock** blocks, int count, IRecognizerCallback* callback,
                                            HWND mainWindow, IPageObjectSource* objects) {
    {
        // The scope ends the lock before the loop, because FillBlock locks the same mutex for each
        // block. The script is checked before the arguments, so even a call with no blocks raises
        // the error when none is set.
        std::lock_guard<std::mutex> guard(Scripts().lock);
        if (!Scripts().lines) {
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
        FillBlock(blocks[i]);
        // Progress is in percent, 33, 66 and 100 for three blocks. A callback that returns false
        // stops the run; the block just reported keeps its text, and RR_Stopped is set even if it
        // was the last one.
        if (callback != nullptr &&
            !callback->OnBlockRecognized(0, (i + 1) * 100 / count, i, blocks[i]->GetRecognizedText())) {
            result |= RR_Stopped;
            break;
        }
    }
    return result;
}

void CScriptedRecognizerSession::FillBlock(IRecognizerBlock* block) {
    IRecognizerText* text = block->GetRecognizedText();
    Image::IRegion* region = block->GetRegion();
    if (text == nullptr || region == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    CRect bounds = region->GetBoundingRect();
    // Scripted rectangles are in page coordinates, so the block's bounds are mapped there before
    // any comparison.
    block->RectToPage(bounds);
    std::vector<CScriptedLine> lines;
    {
        std::lock_guard<std::mutex> guard(Scripts().lock);
        for (const CScriptedLine& line : *Scripts().lines) {
            // Testing the centre rather than the whole rectangle gives a line that crosses the
            // border of two separate blocks to at most one of them.
            const OxObj::CPoint centre((line.Rect.left + line.Rect.right) / 2, (line.Rect.top + line.Rect.bottom) / 2);
            if (bounds.PtInRect(centre)) {
                lines.push_back(line);
            }
        }
    }
    // Entries with the same top and left keep their script order, as the sort is stable.
    std::stable_sort(lines.begin(), lines.end(), [](const CScriptedLine& a, const CScriptedLine& b) {
        return a.Rect.top != b.Rect.top ? a.Rect.top < b.Rect.top : a.Rect.left < b.Rect.left;
    });
    // Earlier results are dropped first, so recognising a block again replaces its text instead of
    // adding to it.
    text->Clear();
    for (const CScriptedLine& scripted : lines) {
        CRect lineRect = scripted.Rect;
        // From here on all rectangles are in the block's coordinates; the script's own copy stays
        // in page coordinates.
        block->RectFromPage(lineRect);
        CPtr<IRecognizedLine> line = text->InsertLine(text->GetLineCount());
        line->SetRect(lineRect);
        line->SetHeight(lineRect.Height());
        const std::u16string characters(scripted.Text.Ptr(), scripted.Text.Length());
        // Spaces count too, so a gap takes its share of the width: "ab c" over 40 pixels puts c at
        // 30-40.
        const int total = std::max<int>(1, static_cast<int>(characters.size()));
        CPtr<IRecognizedWord> word;
        CPtr<IRecognizedVariant> variant;
        CRect wordRect;
        for (int c = 0; c < static_cast<int>(characters.size()); c++) {
            if (characters[c] == u' ') {
                // Ends the current word; the next character that is not a space opens a new one.
                // Runs of spaces and leading spaces therefore make no empty words.
                word.Release();
                continue;
            }
            const CRect charRect = CharacterRect(lineRect, c, total);
            if (word.IsNull()) {
                word = line->AddWord();
                variant = word->AddVariant();
                variant->SetBaseLine(lineRect.bottom);
                variant->SetScore(0, scripted.Confidence);
                // Starts afresh from the first character, otherwise the union below would stretch
                // the word back over the previous one.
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
    // An entry with empty text still adds a line, so such a block gets state 1, not 2.
    text->SetState(lines.empty() ? 2 : 1);
}

void CTextSynthezer::Synthesize(IAnalysisPage* page, ISynthesisBlock** blocks, int count, IPageSynthesisParams* params,
                                ISynthesisProcessingCallback* callback) {
    if (page == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    if (count == 0) {
        // The page's own blocks: those whose text holds lines are done.
        ILABlockList* list = page->GetLayout()->GetBlocks();
        for (int i = 0; i < list->GetCount(); i++) {
            if (auto* textBlock = dynamic_cast<ILATextBlock*>(list->GetItem(i))) {
                if (textBlock->GetText()->GetLineCount() > 0) {
                    textBlock->SetStatus(2);
                }
            }
        }
        // The answer is not looked at, as no work is left to stop.
        if (callback != nullptr) {
            callback->OnProgress(100);
        }
        return;
    }
    if (blocks == nullptr) {
        OX_INTERNAL_ERROR();
    }
    // One parameter object serves every character; its rectangle is set anew before each AddChar.
    CPtr<ICharParams> charParams(new CCharParams);
    for (int i = 0; i < count; i++) {
        ISynthesisBlock* block = blocks[i];
        if (block == nullptr) {
            OX_INTERNAL_ERROR_AT("Object.h", 252);
        }
        IHostText* target = nullptr;
        // A cell takes precedence over a text block. With neither, nothing is copied, yet the
        // block is still marked processed and reported below.
        if (ITableCell* cell = block->GetCell()) {
            target = cell->GetText();
        } else if (ILATextBlock* textBlock = block->GetTextBlock()) {
            target = textBlock->GetText();
        }
        IRecognizerText* source = block->GetText();
        if (target != nullptr && source != nullptr) {
            // Empties the target from its first line to past its last, so a second synthesis
            // replaces the text.
            target->RemoveRange({0, 0}, {target->GetLineCount(), 0});
            for (int l = 0; l < source->GetLineCount(); l++) {
                IRecognizedLine* line = source->GetLine(l);
                // Inserted at the end, so the new line is the one at count - 1.
                target->InsertEmptyLine({target->GetLineCount(), 0});
                IHostTextLine* hostLine = target->GetLine(target->GetLineCount() - 1);
                hostLine->SetRect(line->GetRect());
                for (int w = 0; w < line->GetWordCount(); w++) {
                    IRecognizedWord* word = line->GetWord(w);
                    if (word->GetVariantCount() == 0) {
                        continue;
                    }
                    // Words carry no spaces, so one is put back before every word but the first,
                    // with an empty rectangle. A double space in a script thus comes out as a
                    // single one.
                    if (w > 0) {
                        charParams->SetRect(CRect());
                        hostLine->AddChar(u' ', charParams.Get(), 0);
                    }
                    // Variant 0 is taken as the reading; further variants are not carried over.
                    IRecognizedVariant* best = word->GetVariant(0);
                    for (int c = 0; c < best->GetCharCount(); c++) {
                        const CRecognizedChar* character = best->GetChar(c);
                        if ((character->Flags & 0x40) != 0) {
                            continue;
                        }
                        charParams->SetRect(character->Rect);
                        hostLine->AddChar(static_cast<WCHAR>(character->Code), charParams.Get(), character->Flags);
                    }
                }
            }
            if (ILATextBlock* textBlock = block->GetTextBlock()) {
                textBlock->SetStatus(2);
            }
        }
        block->SetProcessed();
        // Here true means stop, the opposite of OnBlockRecognized and OnBarcode. The block was
        // marked processed beforehand, so a stop leaves it complete.
        if (callback != nullptr && callback->OnProgress((i + 1) * 100 / count)) {
            break;
        }
    }
}

void CScriptedBarcodeSession::Run(Barcodes::IBarcodeText** texts, int count,
                                  Barcodes::IBarcodeRecognizerCallback* callback) {
    std::vector<CScriptedBarcode> readings;
    {
        std::lock_guard<std::mutex> guard(Scripts().lock);
        if (!Scripts().barcodes) {
            OxObj::GenerateCheck(ERR_HOST_NO_RECOGNIZER, u"barcode reader");
        }
        // Works on a copy so that the lock is free during the callbacks, which may then set or
        // clear scripts themselves.
        readings = *Scripts().barcodes;
    }
    if (count < 0 || (count > 0 && texts == nullptr)) {
        OX_INTERNAL_ERROR();
    }
    // Texts beyond the end of the script are left untouched, and not even checked for null.
    for (int i = 0; i < count && i < static_cast<int>(readings.size()); i++) {
        Barcodes::IBarcodeText* text = texts[i];
        if (text == nullptr || text->GetBlock() == nullptr) {
            OX_INTERNAL_ERROR_AT("Object.h", 252);
        }
        const CRect rect = text->GetBlock()->GetRect();
        const CScriptedBarcode& reading = readings[i];
        const int length = reading.Text.Length();
        for (int c = 0; c < length; c++) {
            const CRect charRect = CharacterRect(rect, c, length);
            text->AppendChar({static_cast<WORD>(reading.Text[c]), static_cast<int16_t>(reading.Quality), charRect.left,
                              charRect.top, charRect.right, charRect.bottom, 0});
        }
        // Zero in the script means no value: the setter is not called and the text keeps what it
        // had.
        if (reading.Values[0] != 0) {
            text->SetValue1(reading.Values[0]);
        }
        if (reading.Values[1] != 0) {
            text->SetValue2(reading.Values[1]);
        }
        if (reading.Values[2] != 0) {
            text->SetValue3(reading.Values[2]);
        }
        if (callback != nullptr && !callback->OnBarcode(i, rect, 0)) {
            break;
        }
    }
}

int CCheckmarkSession::InkOf(ICheckmarkBlock* mark) {
    if (mark == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    CRect inner = mark->GetRect();
    // A 50 by 50 mark loses 10 on each side and keeps 30 by 30, 900 pixels; 90 black ones give 100
    // thousandths. Sides under 5 pixels lose nothing, since the division gives 0.
    inner.Inflate(-inner.Width() / 5, -inner.Height() / 5);
    // Also keeps the division below from meeting an area of zero.
    if (inner.IsEmpty()) {
        return 0;
    }
    const int64_t area = int64_t(inner.Width()) * inner.Height();
    return static_cast<int>(int64_t(mark->GetBlackCount(inner)) * 1000 / area);
}

namespace {

// In the thousandths that InkOf returns: 99 is not checked, 100 is.
const int checkedInk = 100; // a tenth of the inner part

} // namespace

void CCheckmarkSession::Run(IGroupCheckmarkBlock** groups, int groupCount, ICheckmarkBlock** singles, int singleCount,
                            ICheckmarkRecognitionCallback* callback) {
    if ((groupCount > 0 && groups == nullptr) || (singleCount > 0 && singles == nullptr)) {
        OX_INTERNAL_ERROR();
    }
    // Runs on from the singles into the groups, and a group counts once, whatever its number of
    // marks: two singles and one group report 0, 1 and 2.
    int index = 0;
    for (int i = 0; i < singleCount; i++) {
        singles[i]->SetState(InkOf(singles[i]) >= checkedInk ? 1 : 2);
        if (callback != nullptr && !callback->OnCheckmark(index++)) {
            return;
        }
    }
    for (int g = 0; g < groupCount; g++) {
        IGroupCheckmarkBlock* group = groups[g];
        // The mark's index travels with its ink, because sorting loses the position in the group.
        std::vector<std::pair<int, int>> inks; // ink, mark index
        for (int j = 0; j < group->GetCount(); j++) {
            inks.emplace_back(InkOf(group->GetItem(j)), j);
        }
        // Blackest first; of equally black marks the earlier one in the group wins, as the sort is
        // stable.
        std::stable_sort(inks.begin(), inks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        int allowed = group->GetSelectionMode() == 1 ? 1 : group->GetMaximumChecked();
        // Outside mode 1, a maximum of zero or less means no limit.
        if (allowed <= 0) {
            allowed = static_cast<int>(inks.size());
        }
        for (size_t k = 0; k < inks.size(); k++) {
            // Both conditions must hold. Inks of 300, 150 and 50 with a maximum of 1 check the
            // first mark; with a maximum of 3 they check the first two, as 50 is too faint.
            const bool checked = inks[k].first >= checkedInk && static_cast<int>(k) < allowed;
            group->GetItem(inks[k].second)->SetState(checked ? 1 : 2);
        }
        if (callback != nullptr && !callback->OnCheckmark(index++)) {
            return;
        }
    }
}

} // namespace EngineHost
