// The areas of a shown page and their edits. Text, table and picture areas
// are the blocks of the page's layout, so that a conversion reads what the
// user marked; redacted areas and stamps are the layout's marked areas,
// which a conversion leaves out or draws. Every edit is one undo step on the page's undo
// stack and works on the layout, not on a view, so it can be undone after
// the page was shown again.
#pragma once

#include "Engine/Support.h"
#include "Host/Layout.h"
#include "Host/MarkedAreas.h"
#include "OxObj/Geometry.h"
#include "OxbelUI/OverView.h"

#include <map>
#include <vector>

namespace OxbelUI::Detail {

// A redacted area or a stamp of a page.
using CExtraArea = CMarkedArea;

// The redacted areas and stamps of a layout (an empty list for a layout
// that keeps none).
std::vector<CExtraArea>& ExtraAreasOf(IPageLayout* layout);
int NewExtraAreaId();

// One area as the view shows it: a layout block or an extra area.
struct CShownArea {
    int Kind = AK_Text;
    std::vector<OxObj::CRect> Rects;
    OxObj::CRect Bounds;
    ILABlock* Block = nullptr; // null for an extra area
    int ExtraId = 0;
    int Direction = TD_Horizontal;
    // A stamp's text and look.
    CExtraArea Mark;
    bool IsBold() const { return (Mark.Attributes & MSA_Bold) != 0; }
    bool IsItalic() const { return (Mark.Attributes & MSA_Italic) != 0; }

    bool SameAs(const CShownArea& other) const {
        return Block != nullptr ? Block == other.Block : other.Block == nullptr && ExtraId == other.ExtraId;
    }
};

// The areas of the layout, blocks first in their order, then the extra areas.
std::vector<CShownArea> ReadAreas(IPageLayout* layout);

// A new, empty layout block for an area kind (text, table or picture).
OxObj::CPtr<ILABlock> CreateBlockOfKind(int kind);

// One edit of a page's areas; Redo does it, Undo takes it back.
class CAreaEdit : public IUndoAction, public OxObj::CObject {
public:
    explicit CAreaEdit(IPageLayout* layout) : layout(layout) {}

    void RemoveArea(const CShownArea& area);
    // Adds a new area of the kind over the rectangles (block kinds get a new
    // block, at the block index or, with -1, after the others).
    void AddArea(int kind, const std::vector<OxObj::CRect>& rects, int direction = TD_Horizontal, int index = -1);
    // Adds a stamp of that text and look over its rectangle.
    void AddStamp(const CExtraArea& stamp);
    // The block index of an area (-1 for an extra area).
    int IndexOf(const CShownArea& area) const;
    // The area keeps its place and gets these rectangles.
    void ChangeRects(const CShownArea& area, const std::vector<OxObj::CRect>& rects);
    void ChangeDirection(const CShownArea& area, int direction);
    // A table area's cells: split gives every box of its grid a cell of its
    // own, merging makes one cell of the whole grid. Nothing for other areas
    // or when the cells stay as they are.
    void ChangeCells(const CShownArea& area, bool split);
    void ChangeStampStyle(const CShownArea& area, bool bold, bool italic);
    // The stamp gets the text and look; it keeps its top left corner and
    // takes the size of the look's rectangle when that is not empty.
    void ChangeStamp(const CShownArea& area, const CExtraArea& look);
    bool IsEmpty() const;

    void Undo() override { Apply(false); }
    void Redo() override { Apply(true); }

private:
    struct CBlockStep {
        OxObj::CPtr<ILABlock> Block;
        int Index;
    };
    struct CRegionStep {
        OxObj::CPtr<ILABlock> Block;
        OxObj::CPtr<Image::IRegion> Before;
        OxObj::CPtr<Image::IRegion> After;
    };
    struct CExtraStep {
        CExtraArea Before;
        CExtraArea After;
    };
    struct CCellStep {
        OxObj::CPtr<ILATableBlock> Table;
        std::vector<OxObj::CRect> Before;
        std::vector<OxObj::CRect> After;
    };
    struct CDirectionStep {
        OxObj::CPtr<ILABlock> Block;
        int Before;
        int After;
    };
    void Apply(bool forward);

    OxObj::CPtr<IPageLayout> layout;
    std::vector<CBlockStep> removedBlocks;
    std::vector<CBlockStep> addedBlocks;
    std::vector<CExtraArea> removedExtras;
    std::vector<CExtraArea> addedExtras;
    std::vector<CRegionStep> regionSteps;
    std::vector<CExtraStep> extraSteps;
    std::vector<CDirectionStep> directionSteps;
    std::vector<CCellStep> cellSteps;
};

// The rotation of text written in a direction, and back.
int RotationOfDirection(int direction);
int DirectionOfRotation(int rotation);

} // namespace OxbelUI::Detail
