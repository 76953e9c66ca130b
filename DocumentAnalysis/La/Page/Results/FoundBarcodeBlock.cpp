#include "Page/Results/FoundBarcodeBlock.h"

#include "Page/Results/HostBlockStatus.h"
#include "Core/Session/LAHeapManager.h"
#include "OxObj/Exception.h"

namespace {

// Character flags of the recogniser and the host attributes they become.
constexpr DWORD barcodeCharFlag0 = 0x1;
constexpr DWORD barcodeCharFlag2 = 0x4;
constexpr DWORD charAttributeFlag0 = 0x1;
constexpr DWORD charAttributeFlag2 = 0x2;
constexpr DWORD charAttributeUncertain = 0x100;
// A character read with at most this confidence is uncertain.
constexpr int uncertainConfidence = 50;

void SetAttribute(ICharParams& params, DWORD attribute, bool on) {
    if (on) {
        params.ModifyAttributes(0, attribute);
    } else {
        params.ModifyAttributes(attribute, 0);
    }
}

// Empties the host text: its positions count lines.
void ClearText(IHostText& text) { text.RemoveRange({0, 0}, {text.GetLineCount(), 0}); }

void WriteCharacters(const Barcodes::CBarcodeText& barcode, IHostText& text) {
    text.AppendParagraph();
    IHostTextLine* line = text.GetLine(text.GetParagraphStart(0));
    OxObj::CPtr<ICharParams> params = OxObj::CreateObject<ICharParams>(u"CharParams");
    for (int i = 0; i < barcode.GetCharCount(); i++) {
        const Barcodes::CBarcodeCharRecord& record = barcode.GetChar(i);
        params->SetRect(barcode.GetPageRect(i));
        SetAttribute(*params, charAttributeFlag0, (record.Flags & barcodeCharFlag0) != 0);
        SetAttribute(*params, charAttributeFlag2, (record.Flags & barcodeCharFlag2) != 0);
        SetAttribute(*params, charAttributeUncertain, record.Quality <= uncertainConfidence);
        line->AddChar(barcode.GetCharCode(i), params.Get(), 0);
    }
    line->SetRect(barcode.GetPageRect());
}

} // namespace

void WriteBarcodeTextToBlock(const Barcodes::CBarcodeText* barcode, ILABlock* block) {
    CCallerMemoryScope callerMemory;
    if (block == nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Checked before anything is written, so a wrong block loses nothing.
    OxObj::CPtr<ILABarcodeBlock> barcodeBlock = OxObj::CastObject<ILABarcodeBlock>(block);
    if (barcodeBlock.IsNull()) {
        return;
    }
    IHostText* text = barcodeBlock->GetText();
    ClearText(*text);
    if (barcode == nullptr) {
        return;
    }
    WriteCharacters(*barcode, *text);
    // 0 means the recogniser reported no value: the block keeps its own.
    if (const int value = barcode->GetValue(1); value != 0) {
        barcodeBlock->SetValue1(value);
    }
    if (const int value = barcode->GetValue(2); value != 0) {
        barcodeBlock->SetValue2(value);
    }
    if (const int value = barcode->GetValue(3); value != 0) {
        barcodeBlock->SetValue3(value);
    }
    OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    region->SetRect(barcode->GetPageRect());
    barcodeBlock->SetRegion(region.Get());
    barcodeBlock->SetStatus(HostBlockStatusDone);
}
