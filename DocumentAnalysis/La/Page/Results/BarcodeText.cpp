/*
 * Gathers what a barcode recogniser reports, character records and three numbered values, and
 * answers questions about them in page coordinates. Until a block is attached the rectangles are
 * held in page coordinates; afterwards they are in the block's image, and each page query maps a
 * copy back.
 */
#include "Page/Results/BarcodeText.h"

#include "OxObj/Exception.h"

namespace Barcodes {

CBarcodeText::CBarcodeText(const OxObj::CRect& pageRect) : rect(pageRect) {}

void CBarcodeText::AttachBlock(IBarcodeImageBlock* imageBlock) {
    // A second block is refused because rect has already been converted by the first one.
    if (imageBlock == nullptr || !block.IsNull()) {
        OX_INTERNAL_ERROR_AT("BarcodeText", 40);
        return;
    }
    block = imageBlock;
    block->RectFromPage(rect);
}

void CBarcodeText::AppendChar(const CBarcodeCharRecord& record) { records.Add(record); }

bool CBarcodeText::HasText() const {
    // A lone record with code 0 also counts as no text, since GetCharCode turns it into 0xFFFD;
    // two unknown characters do count as text.
    return !(records.IsEmpty() || (records.Size() == 1 && GetCharCode(0) == UnknownCharCode));
}

WCHAR CBarcodeText::GetCharCode(int index) const {
    const WORD code = records[index].Code;
    return code == 0 ? UnknownCharCode : static_cast<WCHAR>(code);
}

void CBarcodeText::SetValue1(int value) { SetValue(0, value, 70); }

void CBarcodeText::SetValue2(int value) { SetValue(1, value, 76); }

void CBarcodeText::SetValue3(int value) { SetValue(2, value, 82); }

// The recogniser reports each value once: a second report or a 0 means its
// reading of the barcode is confused.
void CBarcodeText::SetValue(int which, int value, int errorLine) {
    if (value == 0 || values[which] != 0) {
        OX_INTERNAL_ERROR_AT("BarcodeText", errorLine);
        return;
    }
    values[which] = value;
}

int CBarcodeText::GetValue(int which) const {
    if (which < 1 || which > 3) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    // Callers number the values from 1: GetValue(3) reads values[2].
    return values[which - 1];
}

OxObj::CRect CBarcodeText::ToPage(OxObj::CRect held) const {
    if (!block.IsNull()) {
        block->RectToPage(held);
    }
    return held;
}

OxObj::CRect CBarcodeText::GetPageRect() const { return ToPage(rect); }

OxObj::CRect CBarcodeText::GetPageRect(int index) const {
    const CBarcodeCharRecord& record = records[index];
    return ToPage(OxObj::CRect(record.Left, record.Top, record.Right, record.Bottom));
}

} // namespace Barcodes
