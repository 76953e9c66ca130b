/*
 * Turns the paths of page drawings into vector images, then deletes those that cannot be told from
 * their background. For each drawing ExtractDrawing clips the bounds to the page, asks
 * SimpleOperations for straight lines and rectangle fills, and falls back to one complex
 * operation. Drawings without paint bits, graphics state or path elements go to the unknown
 * objects instead. FilterInvisibleVectorImages runs last: it takes an earlier place in the image
 * list as lying underneath, and it reads the set's raster images, so these have to be in the set
 * beforehand.
 */
#include "Stages/ObjectLayer/XVectorImageExtractor.h"

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Objects/XVectorImage.h"
#include "Stages/ObjectLayer/SuppliedGeometry.h"

namespace {

const char* const sourceName = "XVectorImageExtractor";

constexpr DWORD strokeBit = 0x1;
constexpr DWORD fillBits = 0x6;
constexpr DWORD paintBits = 0x7;
constexpr int white = 0xFFFFFF;

enum TPathElementType {
    PET_Move = 0,
    PET_Line = 1,
    PET_FirstCurve = 2,
    PET_LastCurve = 4,
    PET_Rectangle = 5,
    PET_Close = 6
};

using TOperations = std::vector<std::unique_ptr<CXVectorOperation>>;

// The path as simple operations; false when it is not simple.
bool SimpleOperations(const OxObj::CArray<CPathElement>& path, DWORD paint, int halfWidth, int strokeColour,
                      int fillColour, TOperations& operations) {
    // On a false result the operations gathered so far stay in the vector, so the caller has to
    // clear it. hasPoint tells that a line has a start, afterFigure that a close has something to
    // close.
    const bool stroke = (paint & strokeBit) != 0;
    const bool fill = (paint & fillBits) != 0;
    bool hasPoint = false;
    bool afterFigure = false;
    int x = 0;
    int y = 0;
    for (int i = 0; i < path.Size(); i++) {
        const CPathElement& e = path[i];
        switch (e.Type) {
        case PET_Move:
            x = e.Points[0];
            y = e.Points[1];
            hasPoint = true;
            afterFigure = false;
            break;
        case PET_Line:
            // A filled path with line segments bounds an area that the rectangle fill cannot
            // express, so it is refused. So is a line without a start point, for example one that
            // follows a rectangle with no move between.
            if (!hasPoint || fill) {
                return false;
            }
            if (stroke) {
                operations.emplace_back(
                        new CXVectorDrawLineOperation(x, y, e.Points[0], e.Points[1], strokeColour, halfWidth, true));
            }
            x = e.Points[0];
            y = e.Points[1];
            afterFigure = true;
            break;
        case PET_Rectangle: {
            const int left = e.Points[0];
            const int top = e.Points[1];
            const int right = e.Points[2];
            const int bottom = e.Points[3];
            if (stroke) {
                operations.emplace_back(
                        new CXVectorDrawLineOperation(left, top, left, bottom, strokeColour, halfWidth, true));
                operations.emplace_back(
                        new CXVectorDrawLineOperation(left, bottom, right, bottom, strokeColour, halfWidth, true));
                operations.emplace_back(
                        new CXVectorDrawLineOperation(right, bottom, right, top, strokeColour, halfWidth, true));
                operations.emplace_back(
                        new CXVectorDrawLineOperation(right, top, left, top, strokeColour, halfWidth, true));
            }
            if (fill) {
                // The fill goes in after the four edges. ExtractDrawing reads the vector
                // backwards, so the fill becomes the earlier image and can serve as the background
                // of its own edges.
                operations.emplace_back(new CXVectorFillRectOperation(left, top, right, bottom, fillColour, true));
            }
            hasPoint = false;
            afterFigure = true;
            break;
        }
        case PET_Close:
            // A move followed at once by a close has no figure; a close right after a rectangle is
            // accepted.
            if (!afterFigure) {
                return false;
            }
            hasPoint = false;
            break;
        default:
            if (e.Type >= PET_FirstCurve && e.Type <= PET_LastCurve) {
                return false;
            }
            OX_INTERNAL_ERROR_AT(sourceName, 151);
            return false;
        }
    }
    return true;
}

void ExtractDrawing(IPageDrawing& drawing, const CRectangularArea& pageRect, CXObjectsSet& set) {
    const CRectangularArea clipped =
            CRectangularArea::IntersectionOf(CRectangularArea::FromRect(drawing.GetRect()), pageRect);
    if (clipped.IsEmpty()) {
        return;
    }
    const DWORD paint = drawing.GetPaintFlags();
    IPageGraphicsState* state = drawing.GetGraphicsState();
    OxObj::CArray<CPathElement> path;
    drawing.GetPath(path);
    if ((paint & paintBits) == 0 || state == nullptr || path.Size() == 0) {
        AddUnknownObject(clipped, set);
        return;
    }
    // Half the line width, rounded up in exact arithmetic: a width of 3 gives 3/2 and so 2, a
    // width of 1 gives 1. The 64-bit casts keep the doubled denominator from overflowing an int.
    const OxObj::rational width = state->GetLineWidth();
    const int halfWidth = OxObj::rational(static_cast<std::int64_t>(width.numerator),
                                          2 * static_cast<std::int64_t>(width.denominator))
                                  .Ceiling();
    CPageObjectDescription stroke{};
    CPageObjectDescription fill{};
    state->GetStrokeDescription(stroke);
    state->GetFillDescription(fill);
    TOperations operations;
    if (!SimpleOperations(path, paint, halfWidth, stroke.Values[10], fill.Values[10], operations)) {
        // The operations collected before the path was refused must go, or parts of the drawing
        // would appear twice.
        operations.clear();
        operations.emplace_back(new CXVectorComplexOperation(clipped, path));
    }
    // Backwards, so that a rectangle's fill enters the set before its edges. Operations wholly
    // outside the clipped bounds give no image.
    for (size_t i = operations.size(); i-- > 0;) {
        const CRectangularArea rect = CRectangularArea::IntersectionOf(operations[i]->GetRect(), clipped);
        if (rect.IsEmpty()) {
            continue;
        }
        std::unique_ptr<CXVectorImage> image(new CXVectorImage);
        image->SetRect(rect, true);
        // Only the image's rectangle is clipped; the operation keeps the coordinates it was built
        // with.
        image->Operations.push_back(std::move(operations[i]));
        set.VectorImages.push_back(std::move(image));
    }
}

bool ColoursMatch(int a, int b) {
    if (a == b) {
        return true;
    }
    for (int shift = 0; shift < 24; shift += 8) {
        // Each of the three colour bytes may differ by at most 7: 0xF8F8F8 still matches white,
        // 0xF7F7F7 does not.
        const int difference = ((a >> shift) & 0xFF) - ((b >> shift) & 0xFF);
        if (difference >= 8 || difference <= -8) {
            return false;
        }
    }
    return true;
}

} // namespace

void ExtractVectorImages(IObjectCollection* drawings, const CRectangularArea& pageRect, int resolution,
                         CXObjectsSet& set) {
    if (drawings == nullptr) {
        OX_INTERNAL_ERROR_AT("Object", 252);
        return;
    }
    for (int i = 0; i < drawings->GetCount(); i++) {
        OxObj::CPtr<IPageDrawing> drawing = OxObj::CastObject<IPageDrawing>(drawings->GetItem(i));
        if (drawing.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object", 252);
            return;
        }
        ExtractDrawing(*drawing, pageRect, set);
    }
    // Runs after the whole loop because an image from one drawing can be the background of an
    // image from a later one.
    FilterInvisibleVectorImages(resolution, set);
}

void FilterInvisibleVectorImages(int resolution, CXObjectsSet& set) {
    const int t = PointsToPixels(3, resolution);
    auto& images = set.VectorImages;
    // Going from the last image down keeps the indices still to be visited valid after an erase.
    // The backgrounds searched below i have not been filtered yet, so an image may be compared
    // with one that is itself deleted later.
    for (size_t i = images.size(); i-- > 0;) {
        const CXVectorImage& image = *images[i];
        const int colour = image.GetColour();
        // A colour of -1 has to be sorted out here: its low 24 bits are all ones, so ColoursMatch
        // would take it for white.
        if (colour == -1) {
            continue;
        }
        const CRectangularArea rect = image.GetRect();
        bool overRaster = false;
        for (const auto& raster : set.RasterImages) {
            const CRectangularArea r = raster->GetRect();
            // A raster image that encloses the rectangle, give or take t pixels, does not protect
            // it; one that overlaps it only in part does.
            if (r.Intersects(rect) && !rect.IsEmpty() && !LiesInside(GrownBy(r, t), rect)) {
                overRaster = true;
                break;
            }
        }
        if (overRaster) {
            continue;
        }
        int background = white;
        for (size_t j = i; j-- > 0;) {
            const CRectangularArea under = images[j]->GetRect();
            if (under.Intersects(rect) && LiesInside(GrownBy(under, t), rect)) {
                background = images[j]->GetColour();
                break;
            }
        }
        if (background == -1 || !ColoursMatch(colour, background)) {
            continue;
        }
        images.erase(images.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
