#pragma once

// The structure of one table as the page interpretation and the result creator see
// it: the table analysis derives its cells structure from this face. It carries its
// rectangle, a size count, a flag word (4: analyse the table again before writing
// it), its four outer border split points (each may be missing), its row and column
// split points and its cells.

#include <cstdint>

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "Export/RectangularArea.h"
#include "Core/Types/SplitPoint.h"

class CExtractedImageObjects;

// One cell: the union of the image objects it holds (empty when none) and its four
// border split points.
struct CTableModelCell {
    CRectangularArea ContentRect;
    CSplitPoint* Left = nullptr;
    CSplitPoint* Top = nullptr;
    CSplitPoint* Right = nullptr;
    CSplitPoint* Bottom = nullptr;
};

enum TTableBorderSide { TBS_Left = 0, TBS_Top = 1, TBS_Right = 2, TBS_Bottom = 3 };

class CTableModelStructure : public OxObj::CFastObject {
public:
    // Flag bit: the structure is analysed again before it is written.
    static constexpr std::uint32_t AnalyzeAgainFlag = 0x4;

    virtual CRectangularArea GetRect() const = 0;
    // The number the prevailing-alignment count adds (plus one) for the table.
    virtual int GetSizeCount() const = 0;
    virtual std::uint32_t GetFlags() const = 0;
    // The mean text-line height of the table in pixels; -1 when it is not known.
    virtual int GetTextHeight() const { return -1; }
    // The outer border on one side; null when the table has none there.
    virtual CSplitPoint* GetBorder(TTableBorderSide side) const = 0;
    virtual const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& GetHorizontalSplitPoints() const = 0;
    virtual const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& GetVerticalSplitPoints() const = 0;
    // The cells in the order of the structure's cell list.
    virtual void GetCells(OxObj::CArray<CTableModelCell>& cells) const = 0;
    // The best structure a fresh analysis over the table's rectangle finds (the
    // objects and lines inside it, mode 0), or null when it finds none.
    virtual OxObj::CPtr<CTableModelStructure> AnalyzeAgain(CExtractedImageObjects& objects) const = 0;
};
