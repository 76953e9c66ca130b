#pragma once

// Frames of vertical rules that bound a part of a block: two rules side by side
// (simple), the same pair continued above and below by a rule between them
// (extended), a rule continued lower down in its column with a rule beside them
// bridging the break (zigzag), and two rules side by side of which one starts higher
// and the other ends lower (shifted). Frames are proposed only where the text does
// not run across the rules' ends. Construct over a region, add separators, call
// BuildFrames with the kinds allowed.
//
// The separators and objects are borrowed; the frames delivered are the caller's.

#include <memory>
#include <vector>

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"

// A frame: its rectangle and kind (1 simple, 2 extended, 3 zigzag, 4 shifted).
class CSeparatorsFrame : public CRectangularArea {
public:
    virtual ~CSeparatorsFrame() = default;
    int Kind() const { return kind; }
    // Empties the array and appends the frame's separators in field order.
    virtual void GetSeparators(OxObj::CArray<CImageObject*>& separators) const = 0;

protected:
    explicit CSeparatorsFrame(int kind) : kind(kind) {}
    // Internal error "SeparatorsFramesBuilder" for a missing separator or an empty rectangle.
    static void Check(bool condition);

private:
    int kind;
};

class CSimpleSeparatorsFrame : public CSeparatorsFrame {
public:
    CSimpleSeparatorsFrame(CImageObject* left, CImageObject* right);
    void GetSeparators(OxObj::CArray<CImageObject*>& separators) const override;
    CImageObject* leftSeparator;
    CImageObject* rightSeparator;
};

class CExtendedSeparatorsFrame : public CSeparatorsFrame {
public:
    CExtendedSeparatorsFrame(CImageObject* left, CImageObject* right, CImageObject* upper, CImageObject* lower);
    void GetSeparators(OxObj::CArray<CImageObject*>& separators) const override;
    CImageObject* leftSeparator;
    CImageObject* rightSeparator;
    CImageObject* upper;
    CImageObject* lower;
    std::int16_t commonTop;
    std::int16_t commonBottom;
};

class CZigzagSeparatorsFrame : public CSeparatorsFrame {
public:
    CZigzagSeparatorsFrame(CImageObject* upper, CImageObject* bridge, CImageObject* lower);
    void GetSeparators(OxObj::CArray<CImageObject*>& separators) const override;
    CImageObject* upper;
    CImageObject* bridge;
    CImageObject* lower;
    std::int16_t bridgeTop;
    std::int16_t bridgeBottom;
};

class CShiftedSeparatorsFrame : public CSeparatorsFrame {
public:
    CShiftedSeparatorsFrame(CImageObject* left, CImageObject* right, CImageObject* freeAbove, CImageObject* freeBelow);
    void GetSeparators(OxObj::CArray<CImageObject*>& separators) const override;
    CImageObject* leftSeparator;
    CImageObject* rightSeparator;
    CImageObject* freeAbove;
    CImageObject* freeBelow;
    std::int16_t commonTop;
    std::int16_t commonBottom;
};

// Mask bits of the frame kinds.
constexpr int SimpleFramesMask = 0x2;
constexpr int ExtendedFramesMask = 0x4;
constexpr int ZigzagFramesMask = 0x8;
constexpr int ShiftedFramesMask = 0x10;

class CSeparatorsFramesBuilder {
public:
    // The unit L is the caller's length unit in pixels, -1 for none (every tolerance 0).
    CSeparatorsFramesBuilder(const Rgn::CRegion& area, const OxObj::CArray<CImageObject*>* objects, int resolution,
                             int unit);

    void AddSeparators(const CImageObjectList& list);
    // Taken when it overlaps the area's rectangle and at least half of it lies in the region.
    void AddSeparator(CImageObject* object);

    // Empties the output, tries the kinds the mask allows (extended, shifted, zigzag,
    // simple) and returns the kind of the frames delivered, 0 when none were found.
    int BuildFrames(OxObj::CArray<CSeparatorsFrame*>& frames, int mask) const;

private:
    using CFrames = std::vector<std::unique_ptr<CSeparatorsFrame>>;

    const Rgn::CRegion& area;
    CRectangularArea areaRect;
    const OxObj::CArray<CImageObject*>* objects;
    int resolution;
    int unit;
    OxObj::CArray<CImageObject*> horizontal;
    OxObj::CArray<CImageObject*> vertical;

    int L() const { return unit == -1 ? 0 : unit; }
    int GapUnit() const;
    int NearBand() const;
    bool HasObjectsInside(const CRectangularArea& rect) const;
    bool IsTextAcross(int left, int right, int y) const;
    bool IsCrossedByText(const CRectangularArea& frame) const;
    bool CanPairVerticals(const CImageObject* x, const CImageObject* y, bool strict) const;
    std::vector<CImageObject*> FreeAbove() const;
    std::vector<CImageObject*> FreeBelow() const;
    CFrames BuildSimpleHypotheses() const;
    CFrames BuildExtendedHypotheses(const CFrames& simple) const;
    CFrames BuildShiftedHypotheses() const;
    CFrames BuildZigzagHypotheses() const;
    CImageObject* FindZigzagBridge(CImageObject* p, CImageObject* q) const;
    static void RemoveContainedFrames(CFrames& frames);
    static void RemoveOverlappingFrames(CFrames& frames);
};
