// The recognised value of one barcode: the host recogniser's character
// records, the three values it reports once each, and the barcode's rectangle.
#pragma once

#include <cstdint>

#include "Host/Sessions.h"
#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/Object.h"

namespace Barcodes {

class CBarcodeText : public virtual OxObj::IObject {
public:
    // The code read for a character that the recogniser could not tell.
    static constexpr WCHAR UnknownCharCode = 0xFFFD;

    // A text of no characters over the barcode's rectangle in page coordinates.
    explicit CBarcodeText(const OxObj::CRect& pageRect);

    // Appends a copy of one character record as the recogniser reports it.
    void AppendChar(const CBarcodeCharRecord& record);
    int GetCharCount() const { return records.Size(); }
    const CBarcodeCharRecord& GetChar(int index) const { return records[index]; }
    // The code of character index; 0xFFFD for a stored 0.
    WCHAR GetCharCode(int index) const;

    // The three values of the reading, each set once and never to 0
    // (internal errors "BarcodeText" 70, 76 and 82).
    void SetValue1(int value);
    void SetValue2(int value);
    void SetValue3(int value);
    // Value 1, 2 or 3; 0 while it is not reported.
    int GetValue(int which) const;

    // The barcode's rectangle and that of character index, in page coordinates.
    // The text keeps its rectangles in page coordinates as long as no image of
    // its own is attached to it.
    OxObj::CRect GetPageRect() const { return rect; }
    OxObj::CRect GetPageRect(int index) const;

private:
    OxObj::CArray<CBarcodeCharRecord> records;
    std::int32_t values[3] = {0, 0, 0};
    OxObj::CRect rect;

    void SetValue(int which, int value, int errorLine);
};

} // namespace Barcodes
