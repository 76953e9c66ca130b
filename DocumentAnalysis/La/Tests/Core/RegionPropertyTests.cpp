/*
 * Checks the region code against a slow model that keeps one flag per pixel. Seeded random
 * rectangles go into both a region and a CPixelSet; an operation runs on the region, is recomputed
 * on the pixels with CPixelSet::Where or MorphAlong, and ExpectRegionHolds compares the two.
 * Components and holes are compared as multisets of pixel sets, so their order does not matter. A
 * test takes its draws from one generator in sequence, so adding or moving a draw changes all
 * shapes after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "Tests/RegionTestHelpers.h"

// Random rectangle sets on a small canvas: every operation must give a canonical
// region with the pixels that a plain pixel-set computation gives.

namespace {

// Shapes lie in 0 to 24 and are inflated by at most 3, so they reach from -3 to 27 and stay well
// inside the canvas. A larger inflation or shape needs a check of these bounds, because Where
// cannot represent pixels beyond them.
const int canvasLow = -12;
const int canvasHigh = 36;
const int canvasSize = canvasHigh - canvasLow;
const int shapeSize = 24;

// One flag per canvas pixel, row after row. Pixel (-12, -12) has index 0 and pixel (0, 0) has
// index 12 * 48 + 12 = 588.
class CPixelSet {
public:
    CPixelSet() : pixels(canvasSize * canvasSize, false) {}

    explicit CPixelSet(const Rgn::CRegion& region) : CPixelSet() {
        // Filling through Set makes a region that leaves the canvas fail the test instead of being
        // cut off silently.
        for (const OxObj::CRect& rect : RectsOf(region)) {
            AddRect(rect);
        }
    }

    bool Has(int x, int y) const {
        // Pixels outside the canvas read as unset, so MorphAlong and the halving formula can ask
        // for neighbours past the edge.
        if (x < canvasLow || x >= canvasHigh || y < canvasLow || y >= canvasHigh) {
            return false;
        }
        return pixels[(y - canvasLow) * canvasSize + (x - canvasLow)];
    }
    void Set(int x, int y, bool value = true) {
        // A fatal assertion leaves only this function: the write is skipped, the test is marked as
        // failed and the caller goes on.
        ASSERT_TRUE(x >= canvasLow && x < canvasHigh && y >= canvasLow && y < canvasHigh) << x << "," << y;
        pixels[(y - canvasLow) * canvasSize + (x - canvasLow)] = value;
    }
    void AddRect(const OxObj::CRect& rect) {
        for (int y = rect.top; y < rect.bottom; y++) {
            for (int x = rect.left; x < rect.right; x++) {
                Set(x, y);
            }
        }
    }
    int Count() const { return static_cast<int>(std::count(pixels.begin(), pixels.end(), true)); }
    bool operator==(const CPixelSet& other) const { return pixels == other.pixels; }
    // The order has no geometric meaning; std::multiset needs it to sort its elements, while
    // comparing two multisets uses operator== on them.
    bool operator<(const CPixelSet& other) const { return pixels < other.pixels; }

    // Builds the expected set by asking the test about each canvas pixel, so a set operation can
    // be written as a plain condition on x and y.
    template <class TTest>
    static CPixelSet Where(TTest test) {
        CPixelSet result;
        for (int y = canvasLow; y < canvasHigh; y++) {
            for (int x = canvasLow; x < canvasHigh; x++) {
                if (test(x, y)) {
                    result.Set(x, y);
                }
            }
        }
        return result;
    }

    // The pixel sets of the components: a pixel joins its left, upper and upper-right
    // neighbours (a run above that begins where a run ends touches it).
    std::multiset<CPixelSet> Components() const {
        // Union-find over pixel indices: each pixel starts as its own root, and joining two pixels
        // hangs one root under the other.
        std::vector<int> parent(pixels.size());
        for (size_t i = 0; i < parent.size(); i++) {
            parent[i] = static_cast<int>(i);
        }
        auto find = [&parent](int i) {
            while (parent[i] != i) {
                // Path halving: each visited pixel is linked to its grandparent, which keeps later
                // searches short.
                i = parent[i] = parent[parent[i]];
            }
            return i;
        };
        auto index = [](int x, int y) { return (y - canvasLow) * canvasSize + (x - canvasLow); };
        for (int y = canvasLow; y < canvasHigh; y++) {
            for (int x = canvasLow; x < canvasHigh; x++) {
                if (!Has(x, y)) {
                    continue;
                }
                // The rule is one-sided on diagonals: pixel (4, 1) joins (5, 0), but (5, 1) does
                // not join (4, 0). Adding the upper-left neighbour would merge components that
                // SplitIntoComponents keeps apart. Looking left and up is enough, since each
                // joined pair is met from its lower or right pixel.
                const int neighbours[][2] = {{x - 1, y}, {x, y - 1}, {x + 1, y - 1}};
                for (const auto& n : neighbours) {
                    if (Has(n[0], n[1])) {
                        parent[find(index(n[0], n[1]))] = find(index(x, y));
                    }
                }
            }
        }
        std::vector<CPixelSet> byRoot(pixels.size());
        // Most indices are not roots, and their sets in byRoot stay empty; without this mark those
        // would be counted as components.
        std::vector<bool> used(pixels.size(), false);
        for (int y = canvasLow; y < canvasHigh; y++) {
            for (int x = canvasLow; x < canvasHigh; x++) {
                if (Has(x, y)) {
                    const int root = find(index(x, y));
                    byRoot[root].Set(x, y);
                    used[root] = true;
                }
            }
        }
        std::multiset<CPixelSet> components;
        for (size_t i = 0; i < byRoot.size(); i++) {
            if (used[i]) {
                components.insert(byRoot[i]);
            }
        }
        return components;
    }

    // Bounding box of the set: left, top, right, bottom.
    OxObj::CRect Bounds() const {
        // Inverted start values let the first pixel set all four sides. An empty set returns them
        // unchanged, so callers must make sure there is a pixel first.
        OxObj::CRect bounds(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = canvasLow; y < canvasHigh; y++) {
            for (int x = canvasLow; x < canvasHigh; x++) {
                if (Has(x, y)) {
                    bounds = OxObj::CRect(std::min(bounds.left, x), std::min(bounds.top, y),
                                          std::max(bounds.right, x + 1), std::max(bounds.bottom, y + 1));
                }
            }
        }
        return bounds;
    }

private:
    std::vector<bool> pixels;
};

// Checks a region against the pixel set it must hold.
void ExpectRegionHolds(const Rgn::CRegion& region, const CPixelSet& expected, const char* operation) {
    SCOPED_TRACE(operation);
    // Fatal assertions here end only this function; the calling test carries on with its next
    // check.
    ASSERT_EQ(CanonicalFormProblem(region), "");
    // The area also covers pixels outside the canvas, which the loop below never looks at.
    ASSERT_EQ(region.Area(), expected.Count());
    for (int y = canvasLow; y < canvasHigh; y++) {
        for (int x = canvasLow; x < canvasHigh; x++) {
            ASSERT_EQ(region.ContainsPoint(x, y), expected.Has(x, y)) << x << "," << y;
        }
    }
    ASSERT_EQ(region.IsEmpty(), expected.Count() == 0);
}

// The fixed seed makes a failing round repeatable with the same standard library; the distribution
// may give other numbers with another one.
class CRandomShapes {
public:
    explicit CRandomShapes(unsigned seed) : random(seed) {}

    OxObj::CArray<OxObj::CRect> Rectangles() {
        OxObj::CArray<OxObj::CRect> rects;
        // Zero rectangles is a wanted case: it sends empty regions through the operations.
        const int count = Uniform(0, 6);
        for (int i = 0; i < count; i++) {
            const int left = Uniform(0, shapeSize - 1);
            const int top = Uniform(0, shapeSize - 1);
            // Now and then a degenerate rectangle, which must add nothing.
            const int right = Uniform(0, 7) == 0 ? left : Uniform(left + 1, shapeSize);
            // Since top is at most shapeSize - 1, the range is never empty and the height is at
            // least 1; only the width can be zero.
            const int bottom = Uniform(top + 1, shapeSize);
            rects.Add(OxObj::CRect(left, top, right, bottom));
        }
        return rects;
    }
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

private:
    std::mt19937 random;
};

CPixelSet PixelsOf(const OxObj::CArray<OxObj::CRect>& rects) {
    CPixelSet pixels;
    for (const OxObj::CRect& rect : rects) {
        pixels.AddRect(rect);
    }
    return pixels;
}

// Erosion (negative d) or dilation (positive d) along one axis.
CPixelSet MorphAlong(const CPixelSet& source, int d, bool alongX) {
    if (d == 0) {
        return source;
    }
    // Erosion keeps a pixel if all pixels within reach are set, dilation sets it if one of them
    // is. The run {5, 10} becomes {7, 8} with d = -2 and {3, 12} with d = 2.
    return CPixelSet::Where([&](int x, int y) {
        const int reach = d < 0 ? -d : d;
        for (int k = -reach; k <= reach; k++) {
            const bool set = alongX ? source.Has(x + k, y) : source.Has(x, y + k);
            if (d < 0 && !set) {
                return false;
            }
            if (d > 0 && set) {
                return true;
            }
        }
        // Reached when no pixel decided early: for erosion all were set, for dilation none was.
        return d < 0;
    });
}

} // namespace

TEST(RegionProperties, ConstructionAndSetOperationsMatchPixelSets) {
    CRandomShapes shapes(20240611);
    for (int round = 0; round < 100; round++) {
        SCOPED_TRACE(round);
        const OxObj::CArray<OxObj::CRect> rectsA = shapes.Rectangles();
        const OxObj::CArray<OxObj::CRect> rectsB = shapes.Rectangles();
        const CPixelSet pixelsA = PixelsOf(rectsA);
        const CPixelSet pixelsB = PixelsOf(rectsB);
        const Rgn::CRegion a(rectsA);
        const Rgn::CRegion b(rectsB);
        ExpectRegionHolds(a, pixelsA, "SetRects");

        // Adding rectangles one by one must end in the same stored form as building from the whole
        // list, whatever the overlaps, or IsEqual would tell equal shapes apart.
        Rgn::CRegion added;
        for (const OxObj::CRect& rect : rectsA) {
            added.AddRect(rect);
        }
        ExpectRegionHolds(added, pixelsA, "AddRect");
        ASSERT_TRUE(added.IsEqual(a));

        // The same object receives all three results, so each operation must fully replace what
        // the previous one left.
        Rgn::CRegion result;
        ExpectRegionHolds(Rgn::Unite(result, a, b),
                          CPixelSet::Where([&](int x, int y) { return pixelsA.Has(x, y) || pixelsB.Has(x, y); }),
                          "Unite");
        ExpectRegionHolds(Rgn::Intersect(result, a, b),
                          CPixelSet::Where([&](int x, int y) { return pixelsA.Has(x, y) && pixelsB.Has(x, y); }),
                          "Intersect");
        const CPixelSet difference =
                CPixelSet::Where([&](int x, int y) { return pixelsA.Has(x, y) && !pixelsB.Has(x, y); });
        ExpectRegionHolds(Rgn::Subtract(result, a, b), difference, "Subtract");
        Rgn::CRegion combined = a;
        combined.Combine(b, Rgn::SubtractRuns);
        ExpectRegionHolds(combined, difference, "Combine");

        const int shared =
                CPixelSet::Where([&](int x, int y) { return pixelsA.Has(x, y) && pixelsB.Has(x, y); }).Count();
        ASSERT_EQ(a.IntersectionArea(b), shared);
        ASSERT_EQ(a.Intersects(b), shared > 0);
        // For an empty b both sides are 0, so it is expected to be contained in a, even in an
        // empty one.
        ASSERT_EQ(a.Contains(b), shared == pixelsB.Count());
        // Against the pixels of b grown (or shrunk) along each axis.
        const int dx = shapes.Uniform(-2, 3);
        const int dy = shapes.Uniform(-2, 3);
        // Shrinking across while growing down is left out. The order of the axes matters there:
        // with dx = -1 and dy = 1, the pixels (0, 0), (1, 1) and (2, 0) vanish if x goes first,
        // but leave pixel (1, 0) if y does.
        if (dy <= 0 || dx >= 0) {
            const CPixelSet grown = MorphAlong(MorphAlong(pixelsB, dx, true), dy, false);
            const bool meets =
                    CPixelSet::Where([&](int x, int y) { return pixelsA.Has(x, y) && grown.Has(x, y); }).Count() > 0;
            ASSERT_EQ(a.IntersectsInflated(b, dx, dy), meets) << dx << "," << dy;
        }
        // Left and top are at most 12, right and bottom at least 13, so the window has at least
        // one pixel and the containment check below never meets an empty rectangle.
        const OxObj::CRect window(shapes.Uniform(0, 12), shapes.Uniform(0, 12), shapes.Uniform(13, 24),
                                  shapes.Uniform(13, 24));
        const int inWindow = CPixelSet::Where([&](int x, int y) {
                                 return pixelsA.Has(x, y) && window.PtInRect(OxObj::CPoint(x, y));
                             }).Count();
        ASSERT_EQ(a.IntersectionAreaWithRect(window), inWindow);
        ASSERT_EQ(a.IntersectsRect(window), inWindow > 0);
        ASSERT_EQ(a.ContainsRect(window), inWindow == window.Width() * window.Height())
                << window.left << "," << window.top << "," << window.right << "," << window.bottom;
    }
}

TEST(RegionProperties, TransformsMatchPixelSets) {
    CRandomShapes shapes(77);
    for (int round = 0; round < 100; round++) {
        SCOPED_TRACE(round);
        const OxObj::CArray<OxObj::CRect> rects = shapes.Rectangles();
        const CPixelSet pixels = PixelsOf(rects);
        const Rgn::CRegion region(rects);

        // The canvas is square with the same bounds on both axes, so swapping x and y cannot push
        // a pixel off it.
        Rgn::CRegion transposed = region;
        transposed.Transpose();
        ExpectRegionHolds(transposed, CPixelSet::Where([&](int x, int y) { return pixels.Has(y, x); }), "Transpose");
        transposed.Transpose();
        ASSERT_TRUE(transposed.IsEqual(region));

        const int dx = shapes.Uniform(-3, 3);
        const int dy = shapes.Uniform(-3, 3);
        if (dy <= 0 || dx >= 0) {
            Rgn::CRegion inflated = region;
            inflated.Inflate(dx, dy);
            ExpectRegionHolds(inflated, MorphAlong(MorphAlong(pixels, dx, true), dy, false), "Inflate");
        }

        // Halving twice moves pixels to negative coordinates on the way back: shift first.
        Rgn::CRegion halved = region;
        // Widening takes columns down to as far as -3, so halving must round towards minus
        // infinity: columns -2 and -1 both go to -1, not to 0.
        halved.InflateHorizontally(shapes.Uniform(1, 3));
        // Taken from the widened region itself, so the check below is about the halving alone.
        const CPixelSet widened = CPixelSet(halved);
        halved.HalveResolution();
        // A pixel of the halved region stands for a 2 by 2 block and is set if any of its four
        // pixels is.
        ExpectRegionHolds(halved, CPixelSet::Where([&](int x, int y) {
                              return widened.Has(2 * x, 2 * y) || widened.Has(2 * x + 1, 2 * y) ||
                                     widened.Has(2 * x, 2 * y + 1) || widened.Has(2 * x + 1, 2 * y + 1);
                          }),
                          "HalveResolution");

        OxObj::CArray<Rgn::CRegion> components;
        region.SplitIntoComponents(components);
        std::multiset<CPixelSet> found;
        for (const Rgn::CRegion& component : components) {
            ASSERT_EQ(CanonicalFormProblem(component), "");
            found.insert(CPixelSet(component));
        }
        ASSERT_TRUE(found == pixels.Components()) << components.Size() << " components";

        OxObj::CArray<Rgn::CRegion> holes;
        region.GetHoles(holes);
        std::multiset<CPixelSet> expectedHoles;
        // An empty set has no usable bounds; the expected list then stays empty and GetHoles must
        // return nothing.
        if (pixels.Count() > 0) {
            const OxObj::CRect bounds = pixels.Bounds();
            const CPixelSet outside = CPixelSet::Where(
                    [&](int x, int y) { return bounds.PtInRect(OxObj::CPoint(x, y)) && !pixels.Has(x, y); });
            for (const CPixelSet& piece : outside.Components()) {
                const OxObj::CRect pieceBounds = piece.Bounds();
                // Unset pieces of the bounding box are holes only if they touch none of its sides.
                // In a 10 by 10 square, cutting out columns and rows 3 to 5 gives a hole, but
                // cutting columns 0 to 2 of the same rows only dents the left side.
                if (pieceBounds.left != bounds.left && pieceBounds.top != bounds.top &&
                    pieceBounds.right != bounds.right && pieceBounds.bottom != bounds.bottom) {
                    expectedHoles.insert(piece);
                }
            }
        }
        std::multiset<CPixelSet> foundHoles;
        for (const Rgn::CRegion& hole : holes) {
            foundHoles.insert(CPixelSet(hole));
        }
        ASSERT_TRUE(foundHoles == expectedHoles) << holes.Size() << " holes";
    }
}

// Shapes of many narrow rectangles: dozens of rectangles open at once, hundreds
// of edges and runs, more than the construction keeps in its own room; and a
// region rebuilt from such a shape to a small one and back to a large one.
TEST(RegionProperties, ShapesOfManyRectanglesMatchPixelSets) {
    CRandomShapes shapes(4099);
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        OxObj::CArray<OxObj::CRect> rects;
        const int count = shapes.Uniform(80, 140);
        for (int i = 0; i < count; i++) {
            // On every other column: neighbours never join into one run.
            const int left = 2 * shapes.Uniform(0, shapeSize / 2 - 1);
            const int top = shapes.Uniform(0, shapeSize - 1);
            rects.Add(OxObj::CRect(left, top, left + 1, std::min(shapeSize, top + shapes.Uniform(1, 6))));
        }
        // And forty rectangles over most rows of the first column, all open at once.
        for (int i = 0; i < 40; i++) {
            // Tops are at most 4 and bottoms at least 20, so all forty cover rows 4 to 19. They
            // overlap in one column and must come out as a single run per row.
            rects.Add(OxObj::CRect(0, shapes.Uniform(0, 4), 1, shapes.Uniform(shapeSize - 4, shapeSize)));
        }
        const CPixelSet pixels = PixelsOf(rects);
        const Rgn::CRegion region(rects);
        ExpectRegionHolds(region, pixels, "SetRects");
        // Guards the test itself: if the random shapes ever became simpler, this fails instead of
        // letting the large case go untested.
        ASSERT_GT(region.RunsSize(), 128);

        Rgn::CRegion transposed = region;
        transposed.Transpose();
        ExpectRegionHolds(transposed, CPixelSet::Where([&](int x, int y) { return pixels.Has(y, x); }), "Transpose");

        // The region less its transpose, then less everything but one rectangle,
        // then united with the whole shape again: each result in the same region.
        Rgn::CRegion changing = region;
        changing.Combine(transposed, Rgn::SubtractRuns);
        ExpectRegionHolds(changing,
                          CPixelSet::Where([&](int x, int y) { return pixels.Has(x, y) && !pixels.Has(y, x); }),
                          "Subtract");
        // The first rectangle is part of the shape, so intersecting with it leaves exactly its one
        // column of at most 6 rows: a large region shrinks to a tiny one.
        const OxObj::CRect kept = rects[0];
        changing = region;
        changing.Combine(Rgn::CRegion(kept), Rgn::IntersectRuns);
        ExpectRegionHolds(changing, CPixelSet::Where([&](int x, int y) {
                              return pixels.Has(x, y) && kept.PtInRect(OxObj::CPoint(x, y));
                          }),
                          "Intersect");
        // The operand is the transpose, hence Has(y, x) below; the kept rectangle may lie outside
        // it and is tested separately.
        changing.Combine(transposed, Rgn::UniteRuns);
        ExpectRegionHolds(changing, CPixelSet::Where([&](int x, int y) {
                              return pixels.Has(y, x) || (pixels.Has(x, y) && kept.PtInRect(OxObj::CPoint(x, y)));
                          }),
                          "Unite");
        // After serving twice as an operand, the transpose must still turn back into the original
        // region, which also shows that Combine left it unchanged.
        transposed.Transpose();
        ASSERT_TRUE(transposed.IsEqual(region));
    }
}
