/*
 * Finds dark areas of a page image that carry light text, turns them into inverted zones and
 * builds the white words inside them. ExtractComponents drives the work: large dark components
 * give the substrate, white components on it become words and then lines in both reading
 * directions, and the lines with the dark ground around them become candidate regions, kept as
 * zones when rated 512 or better. Init must run first, since it sets the image and the sizes used
 * here. FindSubstrateRegion also fills pageComponents, which the later search for black text in
 * holes reads. EraseInvertedZones separately blanks zones in an image.
 */
#include "Stages/Pictures/InvertedObjectsExtractor.h"

#include <algorithm>
#include <unordered_set>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/WordQualities.h"
#include "OxObj/Exception.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "Stages/Pictures/QualityRamps.h"
#include "Stages/Pictures/RunPixels.h"
#include "Stages/Separators/WordBuilder.h"

namespace {

// 512 serves both as the least text quality and as the most bit 15 quality of a sure word. A word
// with text quality 600 and bit 15 quality 700 is therefore not sure, yet still a possible letter.
constexpr int sureClassQuality = 512;
constexpr int sureMaskQuality = 512;
constexpr int possibleClassQuality = 341;
// The white flag of objects found on a dark ground.
constexpr std::uint32_t lightOnDarkFlag = 0x1;

// Swaps x and y. Applying it twice gives the rectangle back, which FindSubstrate uses to return
// its results in page coordinates.
CRectangularArea Transposed(const CRectangularArea& rect) {
    return CRectangularArea(rect.top, rect.left, rect.bottom, rect.right);
}

// Runs and black length of row y of the body inside [x0, x1); both 0 outside it.
void RowStatistics(const CRLEImageBody& body, int y, int x0, int x1, int& runs, int& length) {
    runs = 0;
    length = 0;
    // The range is clamped before the statistics are taken, so callers may ask for columns or rows
    // that lie partly or wholly off the image.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, body.Width());
    if (y < 0 || y >= body.Height() || x0 >= x1) {
        return;
    }
    RLELine::Statistics(body.RowStart(y), x0, x1, runs, length, 1);
}

// The body of a rectangle of the image, moved to the origin.
OxObj::CPtr<CRLEImageBody> CropBody(const CRLEImageBody& image, const CRectangularArea& rect) {
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(rect.Width(), rect.Height()));
    for (int y = rect.top; y < rect.bottom; y++) {
        // Rows of the rectangle beyond the image become blank rows, so the body still gets one row
        // for each row of the rectangle.
        if (y < 0 || y >= image.Height()) {
            body->AppendRow(&RLELine::Terminator);
            continue;
        }
        RLELine::CRun* room = body->AllocRow(image.RowLength(y));
        // The shift by -rect.left makes column rect.left the new column 0. CollectHoles adds the
        // offset back to return to page coordinates.
        body->CommitRow(RLELine::Crop(image.RowStart(y), rect.left, rect.right, room, -rect.left, 1));
    }
    return body;
}

// The left (or, mirrored, right) edges of the row bands of a region, top to bottom.
struct CBandEdge {
    int top;
    int bottom;
    int x;
};

void BandEdges(const Rgn::CRegion& region, bool right, OxObj::CArray<CBandEdge>& edges) {
    OxObj::CArray<OxObj::CRect> spans;
    region.GetBandSpans(spans);
    edges.SetSize(0);
    for (const OxObj::CRect& span : spans) {
        // Negating the right edge makes a larger x mean further inside on both sides, so the same
        // comparisons serve left and right edges.
        edges.Add(CBandEdge{span.top, span.bottom, right ? -span.right : span.left});
    }
}

// The outline test of one edge (right edges mirrored).
bool IsEdgeStraight(const OxObj::CArray<CBandEdge>& edges, int tolerance) {
    // A region without bands has no edge to break the rule and passes.
    if (edges.Size() == 0) {
        return true;
    }
    const int first = edges[0].x;
    int minimum = first;
    for (int k = 1; k < edges.Size(); k++) {
        const int x = edges[k].x;
        // Steps outward are measured from the first band, steps inward from the outermost band so
        // far. With tolerance 2, the edges 10, 9, 12 fail at the last band, since 12 - 9 = 3,
        // while 10, 8, 10 pass.
        if (x < minimum) {
            if (first - x > tolerance) {
                return false;
            }
            minimum = x;
        }
        if (x > first && x - minimum > tolerance) {
            return false;
        }
    }
    return true;
}

bool AreBothEdgesStraight(const Rgn::CRegion& region, int tolerance) {
    OxObj::CArray<CBandEdge> edges;
    BandEdges(region, false, edges);
    if (!IsEdgeStraight(edges, tolerance)) {
        return false;
    }
    BandEdges(region, true, edges);
    return IsEdgeStraight(edges, tolerance);
}

// The notches of one edge (right edges mirrored, so that inside means a larger x).
int EdgeNotches(OxObj::CArray<CBandEdge> edges, int tolerance) {
    // Neighbouring bands with the same edge are joined first, so that a notch cut into several
    // bands by changes on the other side of the region is measured at its full height.
    OxObj::CArray<CBandEdge> merged;
    for (const CBandEdge& edge : edges) {
        if (merged.Size() > 0 && merged.Last().x == edge.x) {
            merged.Last().bottom = edge.bottom;
        } else {
            merged.Add(edge);
        }
    }
    // A notch needs a band on both sides, so fewer than three bands cannot hold one.
    if (merged.Size() < 3) {
        return 0;
    }
    // A spike that sticks out beyond both neighbours by less than the tolerance is pulled back to
    // the nearer one, so that it does not make the bands beside it look like notches. With
    // tolerance 4, the edges 20, 18, 21 become 20, 20, 21.
    for (int k = merged.Size() - 2; k >= 1; k--) {
        const int smaller = std::min(merged[k - 1].x, merged[k + 1].x);
        if (merged[k].x < smaller && smaller - merged[k].x < tolerance) {
            merged[k].x = smaller;
        }
    }
    int notches = 0;
    for (int k = 1; k + 1 < merged.Size(); k++) {
        const CBandEdge& edge = merged[k];
        // A notch is at least the tolerance high and lies deeper than both neighbours by more than
        // the tolerance. With tolerance 4, the edges 10, 20, 12 give one notch if the middle band
        // is 4 or more rows high, as 20 - 10 and 20 - 12 both exceed 4.
        if (edge.bottom - edge.top >= tolerance && edge.x - merged[k - 1].x > tolerance &&
            edge.x - merged[k + 1].x > tolerance) {
            notches++;
        }
    }
    return notches;
}

Rgn::CRegion TransposedRegion(const Rgn::CRegion& region) {
    Rgn::CRegion transposed = region;
    transposed.Transpose();
    return transposed;
}

// The word objects of a list.
void CollectObjects(const CImageObjectList& list, OxObj::CArray<CImageObject*>& objects) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        objects.Add(object);
    }
}

// A line that runs at least four times longer than it is thick.
bool IsLongLine(const CImageObject& line, bool horizontal) {
    return horizontal ? line.Width() >= 4 * line.Height() : line.Height() >= 4 * line.Width();
}

bool IntersectsAny(const CImageObject& line, const OxObj::CArray<CImageObject*>& others) {
    return std::any_of(others.begin(), others.end(),
                       [&](const CImageObject* other) { return line.Rect().Intersects(other->Rect()); });
}

// Long lines of one direction that cross no long line of the other direction are
// clean; a line that is not clean and crosses a clean line of the other direction
// is a stroke of a picture or a frame, not text.
void RemoveCrossingLines(OxObj::CArray<CImageObject*>& horizontal, OxObj::CArray<CImageObject*>& vertical) {
    OxObj::CArray<CImageObject*> longHorizontal;
    OxObj::CArray<CImageObject*> longVertical;
    for (CImageObject* line : horizontal) {
        if (IsLongLine(*line, true)) {
            longHorizontal.Add(line);
        }
    }
    for (CImageObject* line : vertical) {
        if (IsLongLine(*line, false)) {
            longVertical.Add(line);
        }
    }
    // A clean line crosses no long line of the other direction, so the lines dropped below are
    // ones that are not long themselves. Two long lines that cross each other are both unclean,
    // but neither is removed on account of the other.
    OxObj::CArray<CImageObject*> cleanHorizontal;
    OxObj::CArray<CImageObject*> cleanVertical;
    for (CImageObject* line : longHorizontal) {
        if (!IntersectsAny(*line, longVertical)) {
            cleanHorizontal.Add(line);
        }
    }
    for (CImageObject* line : longVertical) {
        if (!IntersectsAny(*line, longHorizontal)) {
            cleanVertical.Add(line);
        }
    }
    const auto keep = [](OxObj::CArray<CImageObject*>& lines, const OxObj::CArray<CImageObject*>& clean,
                         const OxObj::CArray<CImageObject*>& cleanOther) {
        OxObj::CArray<CImageObject*> kept;
        for (CImageObject* line : lines) {
            const bool isClean = std::find(clean.begin(), clean.end(), line) != clean.end();
            if (isClean || !IntersectsAny(*line, cleanOther)) {
                kept.Add(line);
            }
        }
        lines = kept;
    };
    // Both clean lists are complete before either direction is filtered, so the order of these two
    // calls does not change the result.
    keep(horizontal, cleanHorizontal, cleanVertical);
    keep(vertical, cleanVertical, cleanHorizontal);
}

// Each zone, from the start of the list, absorbs the first following zone whose
// rectangle overlaps its own and whose region meets its own, until none does.
void MergeOverlappingZones(CImageObjectList& zones) {
    for (CImageObject* zone = zones.First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        bool absorbed = true;
        while (absorbed) {
            absorbed = false;
            for (CImageObject* other = CImageObjectList::Next(zone); other != nullptr;
                 other = CImageObjectList::Next(other)) {
                // The rectangles are compared first as the cheap test; two L-shaped zones can
                // share a rectangle overlap without their regions meeting.
                if (zone->Rect().Intersects(other->Rect()) && zone->Intersects(*other)) {
                    // The absorbed zone is gone after this call, so the inner loop must stop and
                    // start again from the zone's successor. The restart also gives zones already
                    // passed over a new chance, because the grown zone may now reach them.
                    zone->AbsorbAndDelete(other);
                    absorbed = true;
                    break;
                }
            }
        }
    }
}

} // namespace

// Sure words are the ones that start a line in BuildLines and that count as black text in
// HoldsBlackText. Both bounds are inclusive.
bool HasGoodQualities(const CImageObject& word) {
    return GetTextQuality(word) >= sureClassQuality && GetBit15Quality(word) <= sureMaskQuality;
}

// A weaker test than HasGoodQualities: either quality alone is enough. Callers ask it after the
// sure test has failed; such words can join a line but cannot justify one by themselves.
bool IsPossibleLetter(const CImageObject& word) {
    return GetTextQuality(word) >= possibleClassQuality || GetBit15Quality(word) >= sureMaskQuality;
}

// Surrounds the object with four strips one pixel thick, just outside its rectangle. The side
// strips carry the vertical flag, the top and bottom ones do not. For an object at the page's left
// edge the left strip starts at x = -1.
void AddFrameAnchors(const CImageObject& object, CImageObjectList& list) {
    const CRectangularArea& r = object.Rect();
    CAnchorImageObject* left = new CAnchorImageObject(CRectangularArea(r.left - 1, r.top, r.left, r.bottom));
    left->SetFlags(ImageObjectVerticalFlag);
    CAnchorImageObject* right = new CAnchorImageObject(CRectangularArea(r.right, r.top, r.right + 1, r.bottom));
    right->SetFlags(ImageObjectVerticalFlag);
    list.AddLast(left);
    list.AddLast(right);
    list.AddLast(new CAnchorImageObject(CRectangularArea(r.left, r.top - 1, r.right, r.top)));
    list.AddLast(new CAnchorImageObject(CRectangularArea(r.left, r.bottom, r.right, r.bottom + 1)));
}

void EraseInvertedZones(const CImageObjectList& zones, int resolution, OxObj::CPtr<CRLEImageBody>& image) {
    if (zones.IsEmpty() || image.IsNull()) {
        return;
    }
    // Zones are widened by 2 points on each side before erasing, which also takes the ragged rim
    // of the dark area: 4 pixels at 144 dpi.
    const int margin = PointsToPixels(2, resolution);
    Rgn::CRegion erased;
    for (const CImageObject* zone = zones.First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        Rgn::CRegion shape;
        zone->GetRegion(shape);
        shape.Inflate(margin, margin);
        erased.Combine(shape, Rgn::UniteRuns);
    }
    // Clipped to the page, because the widened shapes may reach past its edges while the row
    // inversion below works on columns 0 to the image width.
    erased.Combine(Rgn::CRegion(OxObj::CRect(0, 0, image->Width(), image->Height())), Rgn::IntersectRuns);
    // The result is built as a new body and the caller's pointer is switched to it at the end, so
    // other holders of the old body keep the picture unerased.
    OxObj::CPtr<CRLEImageBody> copy(new CRLEImageBody(image->Width(), image->Height()));
    OxObj::CArray<RLELine::CRun> inside;
    OxObj::CArray<RLELine::CRun> outside;
    for (int y = 0; y < image->Height(); y++) {
        erased.SelectRow(y);
        // Inverting n runs can leave n + 1 gaps, and the terminator needs one more place, hence
        // the 2 extra.
        inside.SetSize(erased.SelectedRowSize() + 2);
        // After the inversion this array holds the part of the row outside the zones, which is the
        // mask of pixels to keep.
        const RLELine::CRun* insideEnd = RLELine::Invert(erased.SelectedRow(), inside.Ptr(), image->Width(), 1);
        static_cast<void>(insideEnd);
        // The intersection of two run lists cannot have more runs than both lists together, so
        // this room is enough.
        RLELine::CRun* room = copy->AllocRow(image->RowLength(y) + inside.Size());
        copy->CommitRow(RLELine::And(image->RowStart(y), inside.Ptr(), room));
    }
    image = copy;
}

CSubstrateRecord::CSubstrateRecord(const CRectangularArea& lineRect) : line(lineRect) {
    if (lineRect.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("InvertedObjectsExtractor", 792);
    }
}

// Both rectangles must be non-empty and inner must lie within outer; equal edges are allowed and
// mean that no white line was found on that side.
void CSubstrateRecord::SetSubstrate(const CRectangularArea& innerRect, const CRectangularArea& outerRect) {
    if (innerRect.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("InvertedObjectsExtractor", 799);
    }
    if (outerRect.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("InvertedObjectsExtractor", 800);
    }
    if (innerRect.left < outerRect.left || innerRect.top < outerRect.top) {
        OX_INTERNAL_ERROR_AT("InvertedObjectsExtractor", 802);
    }
    if (innerRect.right > outerRect.right || innerRect.bottom > outerRect.bottom) {
        OX_INTERNAL_ERROR_AT("InvertedObjectsExtractor", 804);
    }
    inner = innerRect;
    outer = outerRect;
}

// The words and lines of one direction.
struct CInvertedObjectsExtractor::CDirection {
    bool horizontal = true;
    // The lists hold the objects, while the arrays below point into them. Deleting or moving
    // objects out of a list while its array is still in use would leave dangling pointers.
    CImageObjectList words;
    OxObj::CArray<CImageObject*> sureWords;
    OxObj::CArray<CImageObject*> possibleWords;
    CImageObjectList anchors;
    CImageObjectList lines;
    OxObj::CArray<CImageObject*> sureLines;
};

// One possible zone. The quality stays at its default until ExtractComponents has it rated by
// RateRegion.
struct CInvertedObjectsExtractor::CCandidate {
    Rgn::CRegion region;
    CQuality quality;
};

// Converts the sizes given in points once per page. At 300 dpi, substrateWidth is 25 and zoneSize
// is 100 pixels. The closed images are released because they were derived from the previous page;
// CloseSmallGaps would otherwise go on using them.
void CInvertedObjectsExtractor::Init(const OxObj::CPtr<CRLEImageBody>& pageImage, int pageResolution) {
    image = pageImage;
    resolution = pageResolution;
    substrateWidth = PointsToPixels(6, resolution);
    zoneSize = PointsToPixels(24, resolution);
    tolerance = PointsToPixels(1, resolution);
    sizeUnit = PointsToPixels(50, resolution);
    notchUnit = PointsToPixels(25, resolution);
    closed.Release();
    closedTransposed.Release();
}

void CInvertedObjectsExtractor::CloseSmallGaps() const {
    if (!closed.IsNull() || image.IsNull()) {
        return;
    }
    // Small white gaps closed along the rows, then along the columns. Only the
    // substrate search reads them, and most pages have no light text on a dark
    // area to search: they are made when it first asks.
    const int smallGap = FractionOfPointsToPixels(1, 2, resolution);
    // The columns are closed by transposing and closing rows again, so the transposed result
    // exists first. Both orientations are kept, since FindSubstrate reads rows and columns equally
    // often and run lists give quick access to rows only.
    OxObj::CPtr<CRLEImageBody> work = CloseRowGaps(*image, smallGap);
    TransposeBody(work);
    closedTransposed = CloseRowGaps(*work, smallGap);
    closed = closedTransposed;
    TransposeBody(closed);
}

// Returns the area of the large dark components, or an empty region when there are none. As a side
// effect it refills pageComponents with the components of the whole page.
Rgn::CRegion CInvertedObjectsExtractor::FindSubstrateRegion() {
    pageComponents.DeleteAll();
    CConnectedComponentList noise;
    OxObj::CPtr<CIndexedRLEImage> indexed;
    CRLSAExtractor extractor(image, resolution, false);
    // Small components are kept because HoldsBlackText later builds words from pageComponents and
    // needs the single letters.
    extractor.SetRemoveSmallComponents(false);
    extractor.SetStatisticalFilter(false);
    extractor.ExtractIndexedComponents(pageComponents, noise, indexed);
    // Dark areas: components with more pixels than a 20 pt x 10 pt block.
    const long long minimumPixels =
            static_cast<long long>(PointsToPixels(20, resolution)) * PointsToPixels(10, resolution);
    std::unordered_set<int> dark;
    for (const CConnectedComponentList::CNode* node = pageComponents.First(); node != nullptr; node = node->next) {
        if (node->payload->Statistics().blackPixels > minimumPixels) {
            dark.insert(node->payload->Number());
        }
    }
    Rgn::CRegion substrate;
    if (dark.empty()) {
        return substrate;
    }
    // The dark components are drawn into a body of their own. The indexed rows tell the component
    // of each run, so runs of different components stay apart even where their rectangles overlap.
    OxObj::CPtr<CRLEImageBody> darkBody(new CRLEImageBody(image->Width(), image->Height()));
    OxObj::CArray<RLELine::CRun> row;
    for (int y = 0; y < indexed->Height(); y++) {
        row.SetSize(0);
        for (const CIndexedRun* run = indexed->RowStart(y); !run->run.IsTerminator(); run++) {
            if (dark.count(run->component) != 0) {
                row.Add(run->run);
            }
        }
        row.Add(RLELine::Terminator);
        darkBody->AppendRow(row.Ptr());
    }
    substrate = RegionOfBody(*darkBody);
    // One more column on each side lets a white component that lies directly beside a dark run
    // meet the substrate.
    substrate.InflateHorizontally(1);
    return substrate;
}

// Builds the words of one reading direction from a chain of components and classifies them
// straight away, because callers sort the words by their qualities next.
void CInvertedObjectsExtractor::BuildWords(const CConnectedComponentList& chain, bool horizontal,
                                           CImageObjectList& words) const {
    CWordBuilder builder(resolution, words, chain, true, horizontal);
    builder.SetRequestOptions(option1, option2);
    builder.Build();
    CImageObjectsExtractor::ClassifyObjects(words, horizontal, resolution, nullptr, option2);
}

// Grows the rectangle over the surrounding dark ground to the inner rectangle and, on request,
// goes on to the first white row or column on each side for the outer one. Without withOuter the
// two are equal. It needs an image, which ExtractComponents checks first, and a non-empty
// rectangle.
CSubstrateRecord CInvertedObjectsExtractor::FindSubstrate(const CRectangularArea& rect, bool horizontal,
                                                          bool withOuter) const {
    CloseSmallGaps();
    // Vertical rectangles are searched on the transposed images.
    const CRLEImageBody& rows = horizontal ? *closed : *closedTransposed;
    const CRLEImageBody& columns = horizontal ? *closedTransposed : *closed;
    const CRectangularArea r = horizontal ? rect : Transposed(rect);
    const int width = rows.Width();
    const int height = rows.Height();
    CRectangularArea inner = r;
    int runs = 0;
    int length = 0;
    const int rangeHeight = r.Height();
    const int rangeWidth = r.Width();
    // Columns at least half black with few runs, or runs at least 6 pixels apart.
    const auto darkColumn = [&](int x) {
        RowStatistics(columns, x, r.top, r.bottom, runs, length);
        // For a range 60 pixels high, a column needs 30 black pixels and at most 10 runs. The run
        // limit rejects columns through ordinary black text, which are broken into many short
        // pieces.
        return 2 * length >= rangeHeight && (runs < 2 || rangeHeight >= 6 * runs);
    };
    // Rows at least two thirds black with few runs, or runs at least 10 pixels apart.
    const auto darkRow = [&](int y) {
        RowStatistics(rows, y, r.left, r.right, runs, length);
        // For a range 300 pixels wide, a row needs 200 black pixels and at most 30 runs.
        return 3 * length >= 2 * rangeWidth && (runs < 2 || rangeWidth >= 10 * runs);
    };
    // The dark tests measure along the original rectangle, not the growing one, so the four sides
    // are independent and could be grown in any order.
    while (inner.left > 0 && darkColumn(inner.left - 1)) {
        inner.left--;
    }
    while (inner.right < width && darkColumn(inner.right)) {
        inner.right++;
    }
    while (inner.top > 0 && darkRow(inner.top - 1)) {
        inner.top--;
    }
    while (inner.bottom < height && darkRow(inner.bottom)) {
        inner.bottom++;
    }
    // Outer starts as inner, so a side where the page ends before a white line comes keeps the
    // inner edge. BuildLines reads that equality as no edge found and sets no anchor there.
    CRectangularArea outer = inner;
    if (withOuter) {
        const int innerHeight = inner.Height();
        const int innerWidth = inner.Width();
        const auto whiteColumn = [&](int x) {
            RowStatistics(columns, x, inner.top, inner.bottom, runs, length);
            // White means less than a sixteenth black over the height of inner: fewer than 4
            // pixels for a height of 64. Rows are held to a twenty-fourth of the width, fewer than
            // 10 pixels for 240.
            return 16 * length < innerHeight;
        };
        const auto whiteRow = [&](int y) {
            RowStatistics(rows, y, inner.left, inner.right, runs, length);
            return 24 * length < innerWidth;
        };
        for (int x = inner.left - 1; x >= 0; x--) {
            if (whiteColumn(x)) {
                // The white column itself belongs to outer. BuildLines puts its strip exactly on
                // this column, and on the matching last column or row at the other sides.
                outer.left = x;
                break;
            }
        }
        for (int x = inner.right; x < width; x++) {
            if (whiteColumn(x)) {
                outer.right = x + 1;
                break;
            }
        }
        for (int y = inner.top - 1; y >= 0; y--) {
            if (whiteRow(y)) {
                outer.top = y;
                break;
            }
        }
        for (int y = inner.bottom; y < height; y++) {
            if (whiteRow(y)) {
                outer.bottom = y + 1;
                break;
            }
        }
    }
    CSubstrateRecord record(rect);
    if (horizontal) {
        record.SetSubstrate(inner, outer);
    } else {
        record.SetSubstrate(Transposed(inner), Transposed(outer));
    }
    return record;
}

// Joins the words of one direction into lines and keeps the trustworthy ones in sureLines. Anchors
// are derived from sure words only, but possible words are offered to the line builder too, so
// that doubtful letters can fill a line.
void CInvertedObjectsExtractor::BuildLines(CDirection& direction) {
    const bool horizontal = direction.horizontal;
    for (CImageObject* word : direction.sureWords) {
        const CSubstrateRecord record = FindSubstrate(word->Rect(), horizontal, true);
        // One-pixel strips where the dark frame ends keep lines from running past it.
        if (horizontal) {
            if (record.outer.left < record.inner.left) {
                direction.anchors.AddLast(new CAnchorImageObject(
                        CRectangularArea(record.outer.left, word->top, record.outer.left + 1, word->bottom)));
            }
            if (record.inner.right < record.outer.right) {
                direction.anchors.AddLast(new CAnchorImageObject(
                        CRectangularArea(record.outer.right - 1, word->top, record.outer.right, word->bottom)));
            }
        } else {
            if (record.outer.top < record.inner.top) {
                direction.anchors.AddLast(new CAnchorImageObject(
                        CRectangularArea(word->left, record.outer.top, word->right, record.outer.top + 1)));
            }
            if (record.inner.bottom < record.outer.bottom) {
                direction.anchors.AddLast(new CAnchorImageObject(
                        CRectangularArea(word->left, record.outer.bottom - 1, word->right, record.outer.bottom)));
            }
        }
    }
    OxObj::CArray<CImageObject*> letters = direction.sureWords;
    for (CImageObject* word : direction.possibleWords) {
        letters.Add(word);
    }
    OxObj::CArray<CImageObject*> anchors;
    CollectObjects(direction.anchors, anchors);
    CLineBuilder builder(resolution, direction.lines, letters, anchors, horizontal);
    // Every substrate edge separates lines, however small it is.
    builder.SetAnchorFactor(OxObj::rational(0));
    builder.SetWeakText(true);
    builder.Build();
    const std::unordered_set<const CImageObject*> sure(direction.sureWords.begin(), direction.sureWords.end());
    for (CImageObject* line = direction.lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        // Checked before the cast below, since the list may hold objects that are not lines.
        if (line->Kind() != IOK_Line) {
            continue;
        }
        const OxObj::CArray<CImageObject*>& words = static_cast<CLineImageObject*>(line)->Words;
        // One sure word is enough to vouch for a line; a line made wholly of possible words is
        // dropped.
        const bool hasSureWord =
                std::any_of(words.begin(), words.end(), [&](const CImageObject* w) { return sure.count(w) != 0; });
        if (hasSureWord && PassesSubstrateTest(*line)) {
            direction.sureLines.Add(line);
        }
    }
}

// Tells whether the line's rectangle looks like light words on a dark ground, by comparing its
// white pixels with those its words account for. The line must carry the light-on-dark flag; any
// other line is an internal error.
bool CInvertedObjectsExtractor::PassesSubstrateTest(const CImageObject& line) const {
    if ((line.Flags() & lightOnDarkFlag) == 0) {
        OX_INTERNAL_ERROR_AT("InvertedObjectsExtractor", 278);
    }
    const long long area = line.Rect().Area();
    const long long black = CountRunPixelsInRect(*image, line.Rect());
    long long wordPixels = 0;
    bool singleComponent = false;
    const OxObj::CArray<CImageObject*>& words = static_cast<const CLineImageObject&>(line).Words;
    for (const CImageObject* word : words) {
        if (word->Kind() == IOK_Simple || word->Kind() == IOK_NonRectangularSimple) {
            const CSimpleImageObject* simple = static_cast<const CSimpleImageObject*>(word);
            // The words were built from white components, so this counts white pixels in spite of
            // the field's name. Words of other kinds add nothing, and their white counts against
            // the line.
            wordPixels += simple->Statistics().blackPixels;
            const CConnectedComponentList::CNode* first = simple->Components().First();
            singleComponent = words.Size() == 1 && first != nullptr && first->next == nullptr;
        }
    }
    // More than an eighth of the rectangle white and no word's.
    if (area < 8 * (area - black - wordPixels)) {
        return false;
    }
    // A lone component may fill up to three quarters of its rectangle with white, other lines up
    // to two thirds. A single bold stroke or letter covers more of its box than a row of letters
    // with gaps.
    if (singleComponent) {
        return !(3 * area < 4 * (area - black));
    }
    return !(2 * area < 3 * area - 3 * black);
}

// Tells whether normal dark text stands in the rectangle. It relies on pageComponents, so
// FindSubstrateRegion must have run for the same page, and it takes components that lie wholly
// inside.
bool CInvertedObjectsExtractor::HoldsBlackText(const CRectangularArea& rect) const {
    CConnectedComponentList inside;
    for (const CConnectedComponentList::CNode* node = pageComponents.First(); node != nullptr; node = node->next) {
        if (rect.ContainsWithTolerance(node->payload->Rect(), 0, 0)) {
            inside.AddLast(node->payload);
        }
    }
    if (inside.IsEmpty()) {
        return false;
    }
    // Both reading directions are tried, and either one is enough. The limit is three sure words
    // covering an eighth of the area: in a 400 x 200 rectangle, 10000 pixels.
    for (const bool horizontal : {true, false}) {
        CImageObjectList words;
        BuildWords(inside, horizontal, words);
        int sureCount = 0;
        long long sureArea = 0;
        for (const CImageObject* word = words.First(); word != nullptr; word = CImageObjectList::Next(word)) {
            if (HasGoodQualities(*word)) {
                sureCount++;
                sureArea += word->Rect().Area();
            }
        }
        if (sureCount >= 3 && 8 * sureArea >= rect.Area()) {
            return true;
        }
    }
    return false;
}

// Collects the parts of the bounds that do not belong to the inverted zone, as page rectangles.
// The widest and highest line serve as the yardstick for what is too large to be a letter.
void CInvertedObjectsExtractor::CollectHoles(const CRectangularArea& bounds, int widestLine, int highestLine,
                                             OxObj::CArray<OxObj::CRect>& holes) const {
    CConnectedComponentList components;
    CRLSAExtractor extractor(CropBody(*image, bounds), resolution, true);
    extractor.SetRemoveSmallComponents(false);
    extractor.SetStatisticalFilter(false);
    extractor.ExtractComponents(components);
    const int inch = PointsToPixels(72, resolution);
    const int ignoredSize = resolution / 50;
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        const CRectangularArea local = node->payload->Rect();
        const CRectangularArea rect(local.left + bounds.left, local.top + bounds.top, local.right + bounds.left,
                                    local.bottom + bounds.top);
        const int w = rect.Width();
        const int h = rect.Height();
        // With option1 set, specks are skipped when both sides are below a fiftieth of the
        // resolution, 6 pixels at 300 dpi.
        if (option1 && w < ignoredSize && h < ignoredSize) {
            continue;
        }
        const long long pixels = node->payload->Statistics().blackPixels;
        const bool touchesBorder =
                local.left <= 0 || local.top <= 0 || local.right >= bounds.Width() || local.bottom >= bounds.Height();
        bool hole = false;
        if (touchesBorder) {
            // A piece that reaches the border is open ground cutting into the zone if it fills
            // more than a sixth of its rectangle; a 60 x 10 rectangle needs over 100 pixels.
            hole = rect.Area() < 6 * pixels;
        } else if (w >= inch || h >= inch) {
            // An enclosed piece must be over four times the widest line and not too flat, or over
            // four times the highest line and not too narrow. With lines at most 100 wide and 40
            // high, a piece 500 x 20 is wide enough, as 500 > 400 and 80 > 40. The black text test
            // comes last because it builds words.
            const bool wideEnough = w > 4 * widestLine && 4 * h > highestLine;
            const bool highEnough = h > 4 * highestLine && 4 * w > widestLine;
            hole = (wideEnough || highEnough) && HoldsBlackText(rect);
        }
        if (hole) {
            holes.Add(rect.ToRect());
        }
    }
}

// Turns the sure lines of one direction into candidate regions. Rims and lines are united and
// split into connected parts, and each part yields at most one candidate: its bounding rectangle,
// less the holes.
void CInvertedObjectsExtractor::BuildCandidates(const CDirection& direction,
                                                OxObj::CArray<CCandidate>& candidates) const {
    Rgn::CRegion lines;
    Rgn::CRegion rims;
    for (const CImageObject* line : direction.sureLines) {
        const CSubstrateRecord record = FindSubstrate(line->Rect(), direction.horizontal, false);
        const CRectangularArea& l = record.line;
        const CRectangularArea& i = record.inner;
        if (l.IsEmpty()) {
            OX_INTERNAL_ERROR_AT("InvertedObjectsExtractor", 1749);
        }
        lines.AddRect(l.ToRect());
        // The rim is the dark ground around the line, cut into four pieces that do not overlap:
        // left and right at the line's own height, above and below over the full width of inner.
        // Pieces without extent are skipped.
        const CRectangularArea rimRects[] = {CRectangularArea(i.left, l.top, l.left, l.bottom),
                                             CRectangularArea(i.left, i.top, i.right, l.top),
                                             CRectangularArea(l.right, l.top, i.right, l.bottom),
                                             CRectangularArea(i.left, l.bottom, i.right, i.bottom)};
        for (const CRectangularArea& rim : rimRects) {
            if (!rim.IsEmpty()) {
                rims.AddRect(rim.ToRect());
            }
        }
    }
    const Rgn::CRegion page(OxObj::CRect(0, 0, image->Width(), image->Height()));
    lines.Inflate(1, 1);
    lines.Combine(page, Rgn::IntersectRuns);
    if (!rims.IsEmpty()) {
        // Shrinking removes thin rims. The lines are united only afterwards, so they keep their
        // full area.
        rims.Inflate(-tolerance, -tolerance);
    }
    rims.Combine(lines, Rgn::UniteRuns);
    if (rims.IsEmpty()) {
        return;
    }
    OxObj::CArray<Rgn::CRegion> components;
    rims.SplitIntoComponents(components);
    for (const Rgn::CRegion& component : components) {
        const CRectangularArea bounds = CRectangularArea::FromRect(component.GetBoundingRect());
        // The line sizes are taken afresh for each part, so large type in one zone does not change
        // what counts as a hole in another.
        int widest = 0;
        int highest = 0;
        for (const CImageObject* line : direction.sureLines) {
            if (line->Rect().Intersects(bounds)) {
                widest = std::max(widest, line->Width());
                highest = std::max(highest, line->Height());
            }
        }
        OxObj::CArray<OxObj::CRect> holeRects;
        CollectHoles(bounds, widest, highest, holeRects);
        Rgn::CRegion candidate(bounds.ToRect());
        if (holeRects.Size() > 0) {
            candidate.Combine(Rgn::CRegion(holeRects), Rgn::SubtractRuns);
        }
        // The lines are put back after the holes are cut, because holes are whole rectangles and
        // may cover parts of the text.
        Rgn::CRegion onLines;
        Rgn::Intersect(onLines, component, lines);
        candidate.Combine(onLines, Rgn::UniteRuns);
        if (candidate.IsEmpty()) {
            continue;
        }
        if (IsOutlineRectangular(candidate, tolerance)) {
            OxObj::CArray<Rgn::CRegion> enclosed;
            candidate.GetHoles(enclosed);
            // A nearly rectangular outline is replaced by its exact bounding rectangle, keeping
            // just the enclosed holes. RateRegion then sees straight edges and applies no outline
            // penalty.
            Rgn::CRegion filled(candidate.GetBoundingRect());
            for (const Rgn::CRegion& hole : enclosed) {
                filled.Combine(hole, Rgn::SubtractRuns);
            }
            candidate = filled;
        } else {
            // Shrinking and growing back removes narrow strips: with tolerance 4, a strip 8 pixels
            // wide disappears while one of 20 returns to its width. A candidate can vanish
            // altogether here.
            candidate.Inflate(-tolerance, -tolerance);
            if (!candidate.IsEmpty()) {
                candidate.Inflate(tolerance, tolerance);
            }
        }
        if (!candidate.IsEmpty()) {
            candidates.Add(CCandidate{candidate, CQuality()});
        }
    }
}

// The left and right edges are tested directly, the top and bottom ones as the left and right
// edges of the transposed region. Enclosed holes do not make an outline fail in RateRegion's sense
// of a penalty for notches.
bool CInvertedObjectsExtractor::IsOutlineRectangular(const Rgn::CRegion& region, int tolerance) {
    return AreBothEdgesStraight(region, tolerance) && AreBothEdgesStraight(TransposedRegion(region), tolerance);
}

int CInvertedObjectsExtractor::CountNotches(const Rgn::CRegion& region, int tolerance) {
    OxObj::CArray<CBandEdge> edges;
    BandEdges(region, false, edges);
    int notches = EdgeNotches(edges, tolerance);
    BandEdges(region, true, edges);
    return notches + EdgeNotches(edges, tolerance);
}

// Multiplies independent factors for size, outline, black share and words, so a single zero
// rejects the region and a strong factor cannot make up for it.
CQuality CInvertedObjectsExtractor::RateRegion(const Rgn::CRegion& region,
                                               const OxObj::CArray<CImageObject*>& words) const {
    const CRectangularArea bounds = CRectangularArea::FromRect(region.GetBoundingRect());
    const int w = bounds.Width();
    const int h = bounds.Height();
    // At 300 dpi the short side is rated between 0 and 37 pixels, the long side between -50 and
    // 100, and the sum of both between 0 and 150.
    CQuality quality = CQuality::Product(RampUp(std::min(w, h), 0, 3 * substrateWidth / 2),
                                         RampUp(std::max(w, h), -2 * substrateWidth, 4 * substrateWidth));
    quality = CQuality::Product(quality, RampUp(w + h, 0, 3 * zoneSize / 2));
    // With tolerance 0 the outline must be exactly straight. Any other region must also be large,
    // from 50 to 150 points for width plus height, or from 25 to 75 with option1, and the 896
    // level holds it below the top quality.
    if (!IsOutlineRectangular(region, 0)) {
        const int low = option1 ? sizeUnit / 2 : sizeUnit;
        const int high = option1 ? 3 * sizeUnit / 2 : 3 * sizeUnit;
        const CQuality size = CQuality::Product(RampUp(w + h, low, high), CQuality::Level(896));
        quality = CQuality::Product(quality, size);
        const int notches = CountNotches(region, tolerance) + CountNotches(TransposedRegion(region), tolerance);
        // A larger region may have more notches. With w + h = 500 and a notch unit of 50 the
        // allowance is 10, so 4 notches give 6/10 and 10 or more give zero. The inner maximum
        // prevents a division by zero at very low resolutions.
        const int allowance = std::max((w + h) / std::max(notchUnit, 1), 2);
        CQuality notchFactor = CQuality::Maximum;
        if (notches >= allowance) {
            notchFactor = CQuality::Minimum;
        } else if (notches > 0) {
            notchFactor = CQuality::FromRatio(allowance - notches, allowance);
        }
        quality = CQuality::Product(quality, notchFactor);
    }
    // Black share: two thirds of the region black is enough.
    const long long area = region.Area();
    const long long black = CountRunPixelsInRegion(*image, region);
    CQuality blackShare = CQuality::Maximum;
    if (black == 0) {
        blackShare = CQuality::Minimum;
    } else if (3 * black < 2 * area) {
        // A region of 1000 pixels with 500 black ones gets 1500 / 2000, three quarters.
        blackShare = CQuality::FromRatio(static_cast<double>(3 * black), static_cast<double>(2 * area));
    }
    quality = CQuality::Product(quality, blackShare);
    // Words: the weighted mean class quality of the words inside.
    OxObj::CArray<CWeightedQuality> pairs;
    for (const CImageObject* word : words) {
        if (!region.ContainsRect(word->Rect().ToRect())) {
            continue;
        }
        // Doubtful words count for less: a word of area 800 weighs 400 with a high bit 15 quality,
        // 200 with a text quality below 256, and 100 with both. Integer division can bring tiny
        // words down to 0.
        int weight = word->Rect().Area();
        if (GetBit15Quality(*word) > sureMaskQuality) {
            weight /= 2;
        }
        if (GetTextQuality(*word) < 256) {
            weight /= 4;
        }
        AddWeightedQuality(pairs, GetTextQuality(*word), weight);
    }
    bool anyWeight = false;
    for (const CWeightedQuality& pair : pairs) {
        anyWeight = anyWeight || pair.weight > 0;
    }
    // A region without a weighted word inside gets the lowest quality and cannot become a zone,
    // however dark and regular it is.
    if (!anyWeight) {
        return CQuality::Minimum;
    }
    const int percent = CQuality::WeightedMean(pairs).Interpolate(0, 100);
    // A mean of 40 percent gives the factor 65/100, and from 75 percent on there is no reduction.
    // Even words of quality 0 leave a quarter.
    const CQuality wordFactor = percent > 74 ? CQuality(CQuality::Maximum) : CQuality::FromRatio(percent + 25, 100);
    return CQuality::Product(quality, wordFactor);
}

// Words are built zone by zone from the white components wholly inside each region, so a word
// cannot join letters of two zones. Passing null for turnedWhiteObjects skips the vertical
// reading.
void CInvertedObjectsExtractor::BuildWhiteObjects(const CConnectedComponentList& whiteComponents,
                                                  const CImageObjectList& zones, CImageObjectList& whiteObjects,
                                                  CImageObjectList* turnedWhiteObjects) const {
    for (const CImageObject* zone = zones.First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        Rgn::CRegion shape;
        zone->GetRegion(shape);
        CConnectedComponentList inside;
        for (const CConnectedComponentList::CNode* node = whiteComponents.First(); node != nullptr; node = node->next) {
            if (shape.ContainsRect(node->payload->Rect().ToRect())) {
                inside.AddLast(node->payload);
            }
        }
        if (inside.IsEmpty()) {
            continue;
        }
        CImageObjectList words;
        BuildWords(inside, true, words);
        // The words are moved out of the local list, which ends with this pass of the loop.
        MoveObjects(words, whiteObjects);
        if (turnedWhiteObjects != nullptr) {
            CImageObjectList turned;
            BuildWords(inside, false, turned);
            MoveObjects(turned, *turnedWhiteObjects);
        }
    }
}

// Adds the zones and their white words to the output lists. Each early return leaves those lists
// untouched, and the cheap tests come first, so a page without large dark areas costs little more
// than one component extraction.
void CInvertedObjectsExtractor::ExtractComponents(const CConnectedComponentList& whiteComponents,
                                                  CImageObjectList& zones, CImageObjectList& whiteObjects,
                                                  CImageObjectList* turnedWhiteObjects) {
    if (image.IsNull() || image->Width() <= 0 || image->Height() <= 0) {
        return;
    }
    const Rgn::CRegion substrate = FindSubstrateRegion();
    if (substrate.IsEmpty()) {
        return;
    }
    // White components on the dark areas.
    CConnectedComponentList onSubstrate;
    for (const CConnectedComponentList::CNode* node = whiteComponents.First(); node != nullptr; node = node->next) {
        // Touching the substrate with the rectangle is enough here; the stricter demand of lying
        // wholly inside comes in BuildWhiteObjects, once the zones are known.
        if (substrate.IntersectsRect(node->payload->Rect().ToRect())) {
            onSubstrate.AddLast(node->payload);
        }
    }
    if (onSubstrate.IsEmpty()) {
        return;
    }
    CDirection directions[2];
    directions[1].horizontal = false;
    for (CDirection& direction : directions) {
        BuildWords(onSubstrate, direction.horizontal, direction.words);
        for (CImageObject* word = direction.words.First(); word != nullptr; word = CImageObjectList::Next(word)) {
            if (HasGoodQualities(*word)) {
                direction.sureWords.Add(word);
            } else if (IsPossibleLetter(*word)) {
                direction.possibleWords.Add(word);
            }
        }
    }
    if (directions[0].sureWords.Size() == 0 && directions[1].sureWords.Size() == 0) {
        return;
    }
    for (CDirection& direction : directions) {
        if (direction.sureWords.Size() > 0) {
            BuildLines(direction);
        }
    }
    // This compares the two directions, so both sets of lines must be complete before it, and it
    // must precede BuildCandidates, which reads what remains.
    RemoveCrossingLines(directions[0].sureLines, directions[1].sureLines);
    if (directions[0].sureLines.Size() == 0 && directions[1].sureLines.Size() == 0) {
        return;
    }
    CImageObjectList found;
    for (CDirection& direction : directions) {
        OxObj::CArray<CCandidate> candidates;
        BuildCandidates(direction, candidates);
        OxObj::CArray<CImageObject*> words;
        CollectObjects(direction.words, words);
        for (CCandidate& candidate : candidates) {
            // Each candidate is rated against all words of its own direction, not just the sure
            // ones, so poor words inside pull the quality down.
            candidate.quality = RateRegion(candidate.region, words);
            if (candidate.quality >= CQuality::Level(512)) {
                CInvertedZoneImageObject* zone = new CInvertedZoneImageObject();
                zone->SetRect(CRectangularArea::FromRect(candidate.region.GetBoundingRect()));
                zone->SetRegion(candidate.region);
                zone->SetQuality(candidate.quality);
                found.AddLast(zone);
            }
        }
    }
    // The same dark area can be found in both directions; merging leaves one zone for it.
    MergeOverlappingZones(found);
    for (CImageObject* zone = found.First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        CInvertedZoneImageObject* invertedZone = static_cast<CInvertedZoneImageObject*>(zone);
        Rgn::CRegion closedRegion = invertedZone->Region();
        // Growing and shrinking back closes slits up to twice the tolerance wide, such as those
        // between merged regions.
        closedRegion.Inflate(tolerance, tolerance);
        closedRegion.Inflate(-tolerance, -tolerance);
        invertedZone->SetRegion(closedRegion);
    }
    // This must come after the closing, because components are tested against the final regions,
    // and before the zones are moved out of the list.
    BuildWhiteObjects(whiteComponents, found, whiteObjects, turnedWhiteObjects);
    MoveObjects(found, zones);
}
