#pragma once

// The image object: every page object the layout analysis finds in a page image or
// receives from its host travels between the stages as a node of an intrusive list
// with a 16-bit rectangle, a kind code and a flag word, plus data of its kind.

#include <cstdint>

#include "OxObj/List.h"
#include "UnSup/Quality.h"
#include "Export/RectangularArea.h"
#include "Core/Regions/RegionN.h"

class CConnectedComponent;
namespace OxObj {
template <class TPayload>
class CBlockNodeList;
}

// Kind codes of image objects.
enum TImageObjectKind {
    IOK_Anchor = 0,
    IOK_InvertedZone = 1,
    IOK_Simple = 2,
    IOK_NonRectangularSimple = 3,
    IOK_XText = 4,
    IOK_Line = 5,
    IOK_BlackSeparator = 6,
    IOK_DottedSeparator = 7,
    IOK_GradientSeparator = 8,
    IOK_WhiteSeparator = 9,
    IOK_Old = 10
};

// Flag bit 1: the object runs along y (a separator taller than wide, vertical text).
constexpr std::uint32_t ImageObjectVerticalFlag = 0x2;

// Statistics of a connected component or of the components of an object. Merging
// adds the counts, keeps the larger maximum and combines the flags.
struct CComponentStatistics {
    std::int32_t blackPixels = 0;
    std::int32_t horizontalRuns = 0;
    std::int32_t verticalRuns = 0;
    std::int32_t fourthCount = 0;
    std::int16_t maximum = 0;
    std::uint16_t flags = 0;

    void Merge(const CComponentStatistics& other);
    // The statistics with horizontal and vertical runs exchanged.
    CComponentStatistics Transposed() const;
};

class CImageObject : public OxObj::CListNode<CImageObject>, public CRectangularArea {
public:
    ~CImageObject() override = default;

    int Kind() const { return kind; }
    std::uint32_t Flags() const { return flags; }
    void SetFlags(std::uint32_t newFlags) { flags = newFlags; }
    bool IsVertical() const { return (flags & ImageObjectVerticalFlag) != 0; }
    bool IsSeparator() const { return kind >= IOK_BlackSeparator && kind <= IOK_WhiteSeparator; }
    CImageObject* Owner() const { return owner; }
    void SetOwner(CImageObject* newOwner) { owner = newOwner; }
    const CRectangularArea& Rect() const { return *this; }
    void SetRect(const CRectangularArea& rect) { static_cast<CRectangularArea&>(*this) = rect; }

    // False for the kinds whose shape is a region (1, 3 and 6).
    virtual bool IsRectangular() const { return true; }
    // The object's shape: its region, or a region made of its rectangle.
    virtual void GetRegion(Rgn::CRegion& region) const;
    // Pixels of the shape.
    virtual int GetArea() const;
    // Pixels shared with another object, a region or a rectangle.
    virtual int GetIntersectionArea(const CImageObject& other) const;
    virtual int GetIntersectionArea(const Rgn::CRegion& region) const;
    virtual int GetIntersectionArea(const CRectangularArea& rect) const;
    // Whether the shape meets another object, a region or a rectangle.
    virtual bool Intersects(const CImageObject& other) const;
    virtual bool Intersects(const Rgn::CRegion& region) const;
    virtual bool Intersects(const CRectangularArea& rect) const;
    // A new object of the same kind, with x and y swapped when transpose is set.
    virtual CImageObject* Clone(bool transpose) const = 0;
    // Merges the other object into this one and deletes it.
    virtual void AbsorbAndDelete(CImageObject* other) = 0;

    // The rectangle becomes the union with the other's (an empty operand yields the
    // other) and the flags are combined.
    void UniteWith(const CImageObject& other);
    // Copies rectangle and flags into the target; with transpose x and y swap and the
    // vertical flag toggles.
    void CopyTransposed(CImageObject& target, bool transpose) const;
    // Appends one node per source node: without transpose sharing the record, with it a
    // transposed copy of the record (corners and run counts swapped, mark 0).
    static void CopyComponents(const OxObj::CBlockNodeList<CConnectedComponent>& source,
                               OxObj::CBlockNodeList<CConnectedComponent>& target, bool transpose);
    // Unset when either quality is unset, else the combination of independent evidence.
    static CQuality CombineQualities(CQuality q1, CQuality q2);
    // Whether two objects of the same direction run side by side: starts and ends
    // across their direction differ by less than tolerance / 2 and their centres along
    // it by more than 3 x tolerance. Internal error for objects of different directions.
    static bool AreParallelAndApart(const CImageObject& a, const CImageObject& b, int tolerance);

protected:
    explicit CImageObject(int kind) : kind(kind) {}
    CImageObject(const CImageObject&) = delete;
    CImageObject& operator=(const CImageObject&) = delete;

    // The region shape of kinds 1, 3 and 6 (null for the others).
    virtual const Rgn::CRegion* ShapeRegion() const { return nullptr; }

private:
    CImageObject* owner = nullptr;
    std::int32_t kind;
    std::uint32_t flags = 0;
};

// The kinds whose shape is a region (1, 3 and 6), over the base of their family:
// the region with its accessors and the shape answers built on it.
template <class TBase>
class CRegionShapedImageObject : public TBase {
public:
    const Rgn::CRegion& Region() const { return region; }
    void SetRegion(const Rgn::CRegion& newRegion) { region = newRegion; }

    bool IsRectangular() const override { return false; }

protected:
    using TBase::TBase;

    const Rgn::CRegion* ShapeRegion() const override { return &region; }
    // Copies the region into a clone, transposed when asked.
    void CopyRegionTo(CRegionShapedImageObject& target, bool transpose) const {
        target.region = region;
        if (transpose) {
            target.region.Transpose();
        }
    }
    // The region takes in the other shape.
    void UniteRegion(const Rgn::CRegion& other) { region.Combine(other, Rgn::UniteRuns); }

private:
    Rgn::CRegion region;
};

// The list that owns its image objects: its destructor and DeleteAll delete
// them. A list may be made for the resolution of the objects it will hold.
class CImageObjectList : public OxObj::CList<CImageObject> {
public:
    CImageObjectList() = default;
    // An empty list for objects at the resolution (dots per inch).
    explicit CImageObjectList(int objectResolution) : resolution(objectResolution) {}
    virtual ~CImageObjectList() { DeleteAll(); }

    // The resolution the list was made for; -1 when none was given.
    int GetResolution() const { return resolution; }

private:
    int resolution = -1;
};

// Kind 0: a plain rectangle used as an anchor or marker.
class CAnchorImageObject : public CImageObject {
public:
    CAnchorImageObject() : CImageObject(IOK_Anchor) {}
    explicit CAnchorImageObject(const CRectangularArea& rect) : CImageObject(IOK_Anchor) { SetRect(rect); }
    CImageObject* Clone(bool transpose) const override;
    void AbsorbAndDelete(CImageObject* other) override;
};
