// "Image.Region": the host's region, kept as bands of equal x-spans.
#pragma once

#include <utility>
#include <vector>

#include "Host/Region.h"

namespace EngineHost {

// Keeps a set of pixels as a list of horizontal bands, where the rows of one band share the same
// x-spans. Set operations come in two forms, one for a region and one for a plain rectangle. Other
// regions arrive as IRegion pointers, and RectsOf turns them into rectangles whatever class stands
// behind them. An empty list of bands is the empty region, which Clear and IsEmpty rely on.
class CHostRegion : public Image::IRegion {
public:
    CHostRegion() = default;
    // Explicit, so that a rectangle passed by mistake does not turn into a region unnoticed.
    explicit CHostRegion(const OxObj::CRect& rect) { SetRect(rect); }

    void Assign(const IRegion* other) override;
    void Clear() override { bands.clear(); }
    void SetRects(const OxObj::CArray<OxObj::CRect>& rects) override;
    void SetRect(const OxObj::CRect& rect) override;
    void AddRect(const OxObj::CRect& rect) override;
    void Add(const IRegion* other) override;
    void GetRects(OxObj::CArray<OxObj::CRect>& rects) const override;
    int GetRectCount() const override;
    void Intersect(const IRegion* other) override;
    void IntersectRect(const OxObj::CRect& rect) override;
    void Subtract(const IRegion* other) override;
    void SubtractRect(const OxObj::CRect& rect) override;
    void Offset(int dx, int dy) override;
    void Scale(int xNumerator, int xDenominator, int yNumerator, int yDenominator) override;
    void Inflate(int dx, int dy) override;
    void Transpose() override;
    OxObj::CPtr<IRegion> Duplicate() const override;
    bool Contains(const IRegion* other) const override;
    bool ContainsRect(const OxObj::CRect& rect) const override;
    bool ContainsPoint(int x, int y) const override;
    bool Overlaps(const IRegion* other) const override;
    int64_t GetArea() const override;
    bool IsEqual(const IRegion* other) const override;
    void GetRectsInside(const OxObj::CRect& clip, OxObj::CArray<OxObj::CRect>& rects) const override;
    int64_t GetAreaInRect(const OxObj::CRect& rect) const override;
    bool IsRectangle() const override;
    int GetRowCount() const override;
    void GetRowRuns(int y, OxObj::CArray<Image::CRLEPair>& runs) const override;
    bool TestObject(const OxObj::IObject* object) const override;
    int GetRelation(const IRegion* other) const override;
    // Looks at the number of bands alone, so an operation that leaves no pixels must leave no
    // bands either.
    bool IsEmpty() const override { return bands.empty(); }
    void Halve() override;
    OxObj::CRect GetBoundingRect() const override;
    int64_t GetRowPixelCount(int y) const override;
    bool IntersectsRect(const OxObj::CRect& rect) const override;

    // The rectangles of any region, also of another implementation.
    static std::vector<OxObj::CRect> RectsOf(const IRegion* region);

private:
    using TSpans = std::vector<std::pair<int, int>>;
    // Rectangles side by side with the same top and bottom fit in one band with several spans.
    struct CBand {
        int top;
        int bottom;
        TSpans spans;
    };
    // Difference is the one whose operands cannot be swapped.
    enum TOperation { Union, Intersection, Difference };

    void BuildFromRects(const std::vector<OxObj::CRect>& rects);
    // Takes the second operand as rectangles, so a region of another implementation has to pass
    // through RectsOf first.
    void Combine(const std::vector<OxObj::CRect>& other, TOperation operation);
    static std::vector<CBand> BandsOf(const std::vector<OxObj::CRect>& rects);
    std::vector<OxObj::CRect> Rects() const;
    const TSpans* SpansAt(int y) const;

    // The whole state of the region: no count, area or bounding rectangle is stored beside it that
    // would have to be kept in step.
    std::vector<CBand> bands;
};

} // namespace EngineHost
