#pragma once

// The face a found table shows the page interpretation and the result creator: its
// rectangle, its outer borders, its row and column split points and its cells, read
// from the analysed table structure it keeps a reference on.

#include "Page/Interpretation/TableModelStructure.h"
#include "Stages/Tables/TableStructure.h"

class CFoundTableStructure : public CTableModelStructure {
public:
    explicit CFoundTableStructure(CTableStructure* structure);

    CRectangularArea GetRect() const override;
    // The number of inner row boundaries: a table counts like its rows.
    int GetSizeCount() const override;
    std::uint32_t GetFlags() const override { return 0; }
    CSplitPoint* GetBorder(TTableBorderSide side) const override;
    const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& GetHorizontalSplitPoints() const override { return horizontal; }
    const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& GetVerticalSplitPoints() const override { return vertical; }
    void GetCells(OxObj::CArray<CTableModelCell>& cells) const override;
    // The best structure of all kinds over the rectangle, from its own lines.
    OxObj::CPtr<CTableModelStructure> AnalyzeAgain(CExtractedImageObjects& objects) const override;

    CTableStructure& Structure() const { return *structure; }

private:
    CTableStructurePtr structure;
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> horizontal;
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> vertical;
};
