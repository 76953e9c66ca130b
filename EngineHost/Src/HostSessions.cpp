/*
 * Lists the strings a character code can stand for, copies recognised text into the layout of a
 * page, and decides check marks from their black pixels. In synthesis the text flows line by line
 * and word by word from a block's recognised text, through the first variant of a word, into the
 * host lines of a table cell or text block. The check-mark reader measures ink with InkOf and
 * compares it with one fixed limit, single marks first and groups after them. Both runs report to
 * an optional callback, whose answer can end them early.
 */
#include "HostSessions.h"

#include <algorithm>

#include "EngineHost/EngineHost.h"
#include "HostParams.h"
#include "HostRegion.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"

namespace EngineHost {

using OxObj::CPtr;
using OxObj::CRect;

void CTypographicRecognizerInfo::GetCharStrings(int textType, DWORD flags, WCHAR code,
                                                OxObj::CArray<OxObj::CUnicodeString>& strings) const {
    static const struct {
        WCHAR code;
        const WCHAR* letters;
    } ligatures[] = {{0x0132, u"IJ"},  {0x0133, u"ij"}, {0x0152, u"OE"}, {0x0153, u"oe"},
                     {0xFB00, u"ff"},  {0xFB01, u"fi"}, {0xFB02, u"fl"}, {0xFB03, u"ffi"},
                     {0xFB04, u"ffl"}, {0xFB05, u"st"}, {0xFB06, u"st"}};
    strings.DeleteAll();
    // These two codes give an empty list, not a string with the code in it.
    if (code == 0 || code == 0xFFFD) {
        return;
    }
    const WCHAR single[] = {code, 0};
    strings.Add(OxObj::CUnicodeString(single));
    // The character itself stays first and its letters follow: 0xFB01 gives the ligature and then
    // "fi", while a plain "a" gives just "a".
    for (const auto& ligature : ligatures) {
        if (ligature.code == code) {
            strings.Add(OxObj::CUnicodeString(ligature.letters));
        }
    }
}

void CTextSynthezer::Synthesize(IAnalysisPage* page, ISynthesisBlock** blocks, int count, IPageSynthesisParams* params,
                                ISynthesisProcessingCallback* callback) {
    if (page == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    // With a count of zero the blocks array is not read, so it may be null here; no text is copied
    // on this path either.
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
        if (callback != nullptr) {
            callback->OnProgress(100);
        }
        return;
    }
    if (blocks == nullptr) {
        OX_INTERNAL_ERROR();
    }
    // One parameter object serves all characters: CHostTextLine::AddChar copies the rectangle and
    // attributes out of it, so changing it later does not touch items already added.
    CPtr<ICharParams> charParams(new CCharParams);
    for (int i = 0; i < count; i++) {
        ISynthesisBlock* block = blocks[i];
        if (block == nullptr) {
            OX_INTERNAL_ERROR_AT("Object.h", 252);
        }
        IHostText* target = nullptr;
        // The cell is asked first, so a block that has both a cell and a text block writes into
        // the cell.
        if (ITableCell* cell = block->GetCell()) {
            target = cell->GetText();
        } else if (ILATextBlock* textBlock = block->GetTextBlock()) {
            target = textBlock->GetText();
        }
        IRecognizerText* source = block->GetText();
        if (target != nullptr && source != nullptr) {
            // Clears the old text, so that a second synthesis replaces it instead of adding to it.
            // Both Char values are 0, which makes CHostText::RemoveRange drop whole lines; on a
            // text without lines it does nothing.
            target->RemoveRange({0, 0}, {target->GetLineCount(), 0});
            for (int l = 0; l < source->GetLineCount(); l++) {
                IRecognizedLine* line = source->GetLine(l);
                // Inserting at the line count appends, so the new line is the one at count - 1.
                target->InsertEmptyLine({target->GetLineCount(), 0});
                IHostTextLine* hostLine = target->GetLine(target->GetLineCount() - 1);
                hostLine->SetRect(line->GetRect());
                for (int w = 0; w < line->GetWordCount(); w++) {
                    IRecognizedWord* word = line->GetWord(w);
                    // Skipped before the space is written, so a word without variants adds nothing
                    // to the line.
                    if (word->GetVariantCount() == 0) {
                        continue;
                    }
                    if (w > 0) {
                        // The parameters still hold the last character's rectangle, which the
                        // space must not inherit.
                        charParams->SetRect(CRect());
                        hostLine->AddChar(u' ', charParams.Get(), 0);
                    }
                    IRecognizedVariant* best = word->GetVariant(0);
                    for (int c = 0; c < best->GetCharCount(); c++) {
                        const CRecognizedChar* character = best->GetChar(c);
                        // Characters with this flag are left out, as in
                        // CRecognizedVariant::GetText, so both give the same letters for a word.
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
        // Also reached when there was no target or no source and nothing was copied.
        block->SetProcessed();
        // Here true means stop, the reverse of OnCheckmark below. With three blocks the reported
        // values are 33, 66 and 100.
        if (callback != nullptr && callback->OnProgress((i + 1) * 100 / count)) {
            break;
        }
    }
}

int CCheckmarkSession::InkOf(ICheckmarkBlock* mark) {
    if (mark == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    CRect inner = mark->GetRect();
    // Integer division: a side shorter than 5 pixels loses nothing. A mark of 50 by 50 keeps 30 by
    // 30.
    inner.Inflate(-inner.Width() / 5, -inner.Height() / 5);
    // Also keeps the division by the area below from dividing by zero.
    if (inner.IsEmpty()) {
        return 0;
    }
    const int64_t area = int64_t(inner.Width()) * inner.Height();
    // Multiplied before dividing, in 64 bits, so that the share is not cut to 0 and large marks do
    // not overflow: 90 black pixels of 900 give 100, which just reaches checkedInk.
    return static_cast<int>(int64_t(mark->GetBlackCount(inner)) * 1000 / area);
}

namespace {

const int checkedInk = 100; // a tenth of the inner part

} // namespace

void CCheckmarkSession::Run(IGroupCheckmarkBlock** groups, int groupCount, ICheckmarkBlock** singles, int singleCount,
                            ICheckmarkRecognitionCallback* callback) {
    if ((groupCount > 0 && groups == nullptr) || (singleCount > 0 && singles == nullptr)) {
        OX_INTERNAL_ERROR();
    }
    // Runs on from the singles to the groups. A group takes one number as a whole, so with two
    // singles the first group is reported as 2.
    int index = 0;
    for (int i = 0; i < singleCount; i++) {
        singles[i]->SetState(InkOf(singles[i]) >= checkedInk ? 1 : 2);
        if (callback != nullptr && !callback->OnCheckmark(index++)) {
            return;
        }
    }
    for (int g = 0; g < groupCount; g++) {
        IGroupCheckmarkBlock* group = groups[g];
        std::vector<std::pair<int, int>> inks; // ink, mark index
        for (int j = 0; j < group->GetCount(); j++) {
            inks.emplace_back(InkOf(group->GetItem(j)), j);
        }
        // Blackest first; the stable sort lets the mark with the lower index win when two have
        // equal ink.
        std::stable_sort(inks.begin(), inks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        int allowed = group->GetSelectionMode() == 1 ? 1 : group->GetMaximumChecked();
        // A maximum of zero or less means no limit, and checkedInk alone decides.
        if (allowed <= 0) {
            allowed = static_cast<int>(inks.size());
        }
        for (size_t k = 0; k < inks.size(); k++) {
            // Both tests must hold. Inks of 150, 90 and 300 sort to 300, 150, 90: in selection
            // mode 1 just the 300 is checked, with a maximum of 2 also the 150, and without a
            // limit the 90 still fails.
            const bool checked = inks[k].first >= checkedInk && static_cast<int>(k) < allowed;
            group->GetItem(inks[k].second)->SetState(checked ? 1 : 2);
        }
        if (callback != nullptr && !callback->OnCheckmark(index++)) {
            return;
        }
    }
}

} // namespace EngineHost
