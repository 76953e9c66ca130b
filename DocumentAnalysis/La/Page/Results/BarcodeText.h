// The recognised value of one barcode: the host recogniser's character
// records, the three values it reports once each, and the barcode's rectangle.
// The text is what the host's barcode recogniser writes into; the block the
// recogniser reads its pixels from is attached to it before the recognition.
#pragma once

#include <cstdint>

#include "Host/Sessions.h"
#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/Object.h"

namespace Barcodes {

// The area a text is read from once its block is attached: the block maps
// rectangles between the page and the area's own image.
class IBarcodeImageBlock : public IBarcodeBlock {
public:
    virtual void RectToPage(OxObj::CRect& rect) const = 0;
    virtual void RectFromPage(OxObj::CRect& rect) const = 0;
};

class CBarcodeText : public IBarcodeText {
public:
    // The code read for a character that the recogniser could not tell.
    static constexpr WCHAR UnknownCharCode = 0xFFFD;

    // A text of no characters over the barcode's rectangle in page coordinates.
    explicit CBarcodeText(const OxObj::CRect& pageRect);

    // The block the recogniser reads; null until one is attached.
    IBarcodeBlock* GetBlock() override { return block.Get(); }
    // From now on the text's rectangle and its characters' rectangles are in
    // the coordinates of the block's image; the page rectangles are mapped back.
    void AttachBlock(IBarcodeImageBlock* imageBlock);

    // Appends a copy of one character record as the recogniser reports it.
    void AppendChar(const CBarcodeCharRecord& record) override;
    int GetCharCount() const { return records.Size(); }
    const CBarcodeCharRecord& GetChar(int index) const { return records[index]; }
    // The code of character index; 0xFFFD for a stored 0.
    WCHAR GetCharCode(int index) const;

    // The three values of the reading, each set once and never to 0
    // (internal errors "BarcodeText" 70, 76 and 82).
    void SetValue1(int value) override;
    void SetValue2(int value) override;
    void SetValue3(int value) override;
    void Ignore(int) override {}
    void SetFlag(DWORD value) override { flag = value; }
    DWORD GetFlag() const { return flag; }
    // False with no character, or with exactly one of code 0xFFFD: nothing was read.
    bool HasText() const;
    // Value 1, 2 or 3; 0 while it is not reported.
    int GetValue(int which) const;

    // The barcode's rectangle and that of character index, in page coordinates.
    // The text keeps its rectangles in page coordinates as long as no image of
    // its own is attached to it.
    OxObj::CRect GetPageRect() const;
    OxObj::CRect GetPageRect(int index) const;
    // The rectangle as it is held: in the block's image once one is attached.
    OxObj::CRect GetRect() const { return rect; }

private:
    OxObj::CPtr<IBarcodeImageBlock> block;
    OxObj::CArray<CBarcodeCharRecord> records;
    std::int32_t values[3] = {0, 0, 0};
    OxObj::CRect rect;
    DWORD flag = 0;

    OxObj::CRect ToPage(OxObj::CRect held) const;

    void SetValue(int which, int value, int errorLine);
};

} // namespace Barcodes
