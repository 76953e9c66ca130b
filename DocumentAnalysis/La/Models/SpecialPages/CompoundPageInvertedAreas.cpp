// Light-on-dark parts of a compound page: the inverted blocks of an area are grown
// into rectangles (over nearby inverted zones and dark scraps, never into text),
// merged, filtered by size and anchored at a corner of the area. Each becomes an area
// read by an inverted nested search; the rest of the area stays one undecided area.
//
// Lengths are pixels of the extraction resolution; "text height" is the generator's
// first size statistic (the median object height of the page's blocks), "area text
// height" the same statistic over the blocks of the area being split.

#include <algorithm>

#include "Core/Objects/SimpleImageObject.h"
#include "Export/RoundingDivisions.h"
#include "Models/SpecialPages/CompoundPageDocumentModelGenerator.h"
#include "OxObj/Exception.h"

namespace {

const char* const sourceName = "CompoundPageInvertedAreas";

using CPageArea = CCompoundPageDocumentModelGenerator::CPageArea;
using CRects = std::vector<CRectangularArea>;

// A share of a length, rounded down as integer division does: numerator * value / denominator.
struct CFraction {
    int numerator;
    int denominator;
    int Of(int value) const { return numerator * value / denominator; }
};

// The letter height when the extraction measured none: ordinary body text.
constexpr int fallbackLetterPoints = 9;
// Objects may stick out of a block rectangle by a quarter of their width and of the
// text height and still count as its text (a word cut at the block's edge).
constexpr CFraction textOverhang{1, 4};
// A block rectangle bears text when its well-read objects overlap it over more than
// four text heights of width (a line of a few words); fewer are stray marks.
constexpr long long minTextWeightInTextHeights = 4;
// Objects read better than a quarter quality are letters: they make the text
// rectangle of a block that the light-on-dark areas must not reach into.
constexpr int minLetterQuality = 256;
// The inverted rectangles first grow by a quarter text height (and one pixel), so
// that a zone or scrap just touching the dark block joins it.
constexpr CFraction darkGrowth{1, 4};
constexpr int darkGrowthPixels = 1;
// Dark scraps (simple objects read worse than a third quality, not letters) up to
// two thirds of a letter height beside the block are part of its dark ground.
constexpr int maxScrapQuality = 341;
constexpr CFraction scrapReach{2, 3};
// A scrap joins only when it is sparse: fewer black pixels than half its width, or a
// band eight letter heights wide, over its height (a dense one is a picture's).
constexpr CFraction sparseScrapWidth{1, 2};
constexpr int sparseScrapBandInLetterHeights = 8;
// A rule belongs to a side when it ends within half a text height of it; the same
// slack grows a rule along its length when testing that it touches both sides.
constexpr CFraction ruleSlack{1, 2};
// Two earlier rules on one line with a crossing rule make a ruled grid running on
// across the boundary: both sides are one layout.
constexpr int minParallelCrossingRules = 2;

// The least size of a light-on-dark rectangle, in area text heights.
struct CMinimumSize {
    int width;
    int height;
    long long area;
    bool Rejects(const CRectangularArea& rect, int textHeight) const {
        return rect.Width() < width * textHeight || rect.Height() < height * textHeight ||
               static_cast<long long>(rect.Area()) < area * textHeight * textHeight;
    }
};
// Before overlaps are resolved, rectangles smaller than a short line of a few words
// are scraps that would only make side rectangles.
constexpr CMinimumSize minDarkScrapSize{4, 2, 25};
// An area of its own holds a few lines of several words.
constexpr CMinimumSize minDarkAreaSize{8, 3, 100};

// The merge passes: first blocks one above the other (their widths overlap), then
// blocks side by side (their heights overlap), then any two within a text height.
enum TMergePass { MP_Stacked, MP_SideBySide, MP_Near };
constexpr TMergePass mergePasses[] = {MP_Stacked, MP_SideBySide, MP_Near};

// The corners an area is anchored at, in the order they are tried.
enum TCorner { C_TopLeft, C_TopRight, C_BottomLeft, C_BottomRight, C_Count };

template <class TPart, class TWhole>
bool MoreThanHalf(TPart part, TWhole whole) {
    return 2 * part > whole;
}

template <class TPart, class TWhole>
bool AtLeastHalf(TPart part, TWhole whole) {
    return 2 * part >= whole;
}

bool OverlapsAny(const CRectangularArea& rect, const CRects& others) {
    for (const CRectangularArea& other : others) {
        if (rect.Intersects(other)) {
            return true;
        }
    }
    return false;
}

// The text quality of a word-like object; 0 for other kinds.
CQuality TextQuality(const CImageObject& object) {
    if (const auto* word = AsWordObject(&object)) {
        return word->GetLetterQuality();
    }
    return CQuality::Minimum;
}

bool RangesOverlap(int firstStart, int firstEnd, int secondStart, int secondEnd) {
    return firstStart < secondEnd && secondStart < firstEnd;
}

// Whether the merged rectangle reaches into a text rectangle further than one of the
// absorbed rectangles already did.
bool ReachesFurtherIntoText(const CRectangularArea& merged, const CRects& absorbed, const CRects& textRects) {
    for (const CRectangularArea& text : textRects) {
        const CRectangularArea inMerged = CRectangularArea::IntersectionOf(merged, text);
        if (inMerged.IsEmpty()) {
            continue;
        }
        bool same = false;
        for (const CRectangularArea& part : absorbed) {
            if (CRectangularArea::IntersectionOf(part, text) == inMerged) {
                same = true;
                break;
            }
        }
        if (!same) {
            return true;
        }
    }
    return false;
}

// Orders a corner group in rows of vertically overlapping rectangles, each row by left edge.
void OrderInRows(CRects& group) {
    std::sort(group.begin(), group.end(), [](const auto& one, const auto& other) { return one.left < other.left; });
    CRects ordered;
    std::vector<bool> placed(group.size(), false);
    for (size_t first = 0; first < group.size(); first++) {
        if (placed[first]) {
            continue;
        }
        CRects row{group[first]};
        placed[first] = true;
        for (size_t other = first + 1; other < group.size(); other++) {
            if (!placed[other] &&
                RangesOverlap(group[other].top, group[other].bottom, group[first].top, group[first].bottom)) {
                row.push_back(group[other]);
                placed[other] = true;
            }
        }
        std::sort(row.begin(), row.end(), [](const auto& one, const auto& other) { return one.left < other.left; });
        ordered.insert(ordered.end(), row.begin(), row.end());
    }
    if (ordered.size() != group.size()) {
        OX_INTERNAL_ERROR_AT(sourceName, 90);
    }
    group = ordered;
}

// A light-on-dark block that lies inside another block of the coverage, one
// not light-on-dark, is a dark part of that block (the dark middle of a
// photograph): split off, it would tear the other block apart.
bool LiesInsideOrdinaryBlock(const CRXYCCoverage& coverage, CRXYCBlock& block) {
    const CRectangularArea rect = CRectangularArea::FromRect(block.GetRegion().GetBoundingRect());
    for (int i = 0; i < coverage.GetBlockCount(); i++) {
        CRXYCBlock* other = coverage.GetBlock(i);
        if (other == &block || other->HasFlag(CRXYCBlock::InvertedFlag) || other->GetRegion().IsEmpty()) {
            continue;
        }
        if (CRectangularArea::FromRect(other->GetRegion().GetBoundingRect()).ContainsWithTolerance(rect, 0, 0)) {
            return true;
        }
    }
    return false;
}

// One split of an area: the dark rectangles found in its coverage, grown, merged,
// filtered and anchored at its corners, then the rules across the boundary checked.
// Call Split once.
class CInvertedAreaSplitter {
public:
    CInvertedAreaSplitter(CExtractedImageObjects& objects, int textHeight, int areaTextHeight, int letterHeight,
                          const CRectangularArea& contextRect)
        : objects(objects), textHeight(textHeight), areaTextHeight(areaTextHeight), letterHeight(letterHeight),
          contextRect(contextRect) {}

    // Adds the light-on-dark areas and the rest of the area as its children; false
    // (and the area unchanged) when the area has no text and dark blocks to part, or
    // when what is found does not make clean light-on-dark areas.
    bool Split(CPageArea& area, CRXYCCoverage& coverage);

private:
    CExtractedImageObjects& objects;
    const int textHeight;
    const int areaTextHeight;
    const int letterHeight;
    const CRectangularArea contextRect;
    // The text-bearing parts of the ordinary blocks, which no dark area may take.
    CRects textRects;
    // The light-on-dark rectangles, as they grow and merge.
    CRects darkRects;
    // Smaller dark rectangles overlapping a kept one: they join its area.
    CRects sideRects;
    CRects cornerGroups[C_Count];
    std::vector<Rgn::CRegion> cornerRegions[C_Count];
    // What the dark areas take of the area, and what is left of it.
    Rgn::CRegion taken;
    Rgn::CRegion remaining;

    void CollectBlockRects(CRXYCCoverage& coverage);
    bool LiesInInvertedZone(const CRectangularArea& rect) const;
    void AddTextOf(const CRectangularArea& rect);
    void GrowDarkRect(CRectangularArea& rect) const;
    bool IsSparseDarkScrap(const CImageObject& object, const CRectangularArea& rect) const;
    void MergeDarkRects();
    bool TryMerge(size_t kept, size_t other, TMergePass pass);
    bool FilterBySize();
    void SetOverlapsAside();
    void KeepSideRectsOfOneArea();
    void AnchorAtCorners(const CPageArea& area);
    bool BuildCornerRegions(const CPageArea& area);
    bool RulesTieTheSides() const;
    bool CrossesBoundary(const CImageObject& rule, bool vertical, const OxObj::CRect& takenRect,
                         const OxObj::CRect& remainingRect) const;
    void AddAreas(CPageArea& area) const;
};

bool CInvertedAreaSplitter::Split(CPageArea& area, CRXYCCoverage& coverage) {
    CollectBlockRects(coverage);
    if (textRects.empty() || darkRects.empty()) {
        return false;
    }
    for (CRectangularArea& rect : darkRects) {
        GrowDarkRect(rect);
    }
    MergeDarkRects();
    for (CRectangularArea& rect : darkRects) {
        rect = CRectangularArea::IntersectionOf(rect, contextRect);
    }
    if (!FilterBySize()) {
        return false;
    }
    AnchorAtCorners(area);
    if (!BuildCornerRegions(area) || RulesTieTheSides()) {
        return false;
    }
    AddAreas(area);
    return true;
}

// The text-bearing parts of the ordinary blocks and the inverted blocks, a
// rectangle of each block's region at a time.
void CInvertedAreaSplitter::CollectBlockRects(CRXYCCoverage& coverage) {
    for (int i = 0; i < coverage.GetBlockCount(); i++) {
        CRXYCBlock* block = coverage.GetBlock(i);
        const bool dark = block->HasFlag(CRXYCBlock::InvertedFlag);
        if (dark && LiesInsideOrdinaryBlock(coverage, *block)) {
            continue;
        }
        OxObj::CArray<OxObj::CRect> rects;
        block->GetRegion().GetRects(rects);
        for (const OxObj::CRect& each : rects) {
            const CRectangularArea rect = CRectangularArea::FromRect(each);
            if (dark) {
                darkRects.push_back(rect);
            } else if (!LiesInInvertedZone(rect)) {
                AddTextOf(rect);
            }
        }
    }
}

// Whether an inverted zone covers more than half of the rectangle (its text is light on dark).
bool CInvertedAreaSplitter::LiesInInvertedZone(const CRectangularArea& rect) const {
    for (CImageObject* zone = objects.InvertedZones().First(); zone; zone = zone->Next()) {
        if (MoreThanHalf(zone->GetIntersectionArea(rect), rect.Area())) {
            return true;
        }
    }
    return false;
}

// Adds the rectangle of the letters inside an ordinary block rectangle when its
// objects weigh enough, by their overlap and letter quality, to be text.
void CInvertedAreaSplitter::AddTextOf(const CRectangularArea& rect) {
    if (!objects.IsObjectsMapBuilt()) {
        objects.BuildObjectsMap();
    }
    OxObj::CArray<CImageObject*> found;
    objects.FindObjectsInRect(rect, found);
    long long weight = 0;
    CRectangularArea text;
    for (CImageObject* object : found) {
        if (object->Kind() != IOK_Simple && object->Kind() != IOK_XText) {
            continue;
        }
        if (!object->IsWithinWithMargins(rect, -textOverhang.Of(object->Width()), -textOverhang.Of(textHeight))) {
            continue;
        }
        const int overlap = std::min<int>(object->right, rect.right) - std::max<int>(object->left, rect.left);
        const CQuality quality = TextQuality(*object);
        if (overlap > 0) {
            weight += CQuality::Interpolate(0, overlap, quality);
        }
        if (quality > minLetterQuality) {
            text = CRectangularArea::UnionOf(text, object->Rect());
        }
    }
    if (weight > minTextWeightInTextHeights * textHeight && !text.IsEmpty()) {
        textRects.push_back(text);
    }
}

// Grows a dark rectangle over the inverted zones and dark scraps beside it, never
// into text, and keeps it inside the context region.
void CInvertedAreaSplitter::GrowDarkRect(CRectangularArea& rect) const {
    const int grow = darkGrowth.Of(textHeight) + darkGrowthPixels;
    rect = CRectangularArea(rect.left - grow, rect.top - grow, std::max(rect.right + grow, rect.left - grow),
                            std::max(rect.bottom + grow, rect.top - grow));
    for (CImageObject* zone = objects.InvertedZones().First(); zone; zone = zone->Next()) {
        if (zone->Rect().Intersects(rect)) {
            const CRectangularArea united = CRectangularArea::UnionOf(rect, zone->Rect());
            if (!OverlapsAny(united, textRects)) {
                rect = united;
            }
        }
    }
    for (CImageObject* object = objects.Objects().First(); object; object = object->Next()) {
        if (IsSparseDarkScrap(*object, rect)) {
            rect = CRectangularArea::UnionOf(rect, object->Rect());
        }
    }
    rect = CRectangularArea::IntersectionOf(rect, contextRect);
}

// Whether the object is a sparse simple object, no letter, near the rectangle and
// not lying mostly inside it.
bool CInvertedAreaSplitter::IsSparseDarkScrap(const CImageObject& object, const CRectangularArea& rect) const {
    const int reach = scrapReach.Of(letterHeight);
    if (object.Kind() != IOK_Simple || TextQuality(object) >= maxScrapQuality ||
        !object.Rect().IntersectsWithTolerance(rect, reach, reach) ||
        AtLeastHalf(object.GetIntersectionArea(rect), rect.Area())) {
        return false;
    }
    const auto& simple = static_cast<const CSimpleImageObject&>(object);
    const int sparseWidth =
            std::max(sparseScrapWidth.Of(object.Width()), sparseScrapBandInLetterHeights * letterHeight);
    return static_cast<long long>(simple.Statistics().blackPixels) <
           static_cast<long long>(object.Height()) * sparseWidth;
}

// Merges the dark rectangles in the three passes; each rectangle merges with at most
// one partner (and whatever their union meets) per pass.
void CInvertedAreaSplitter::MergeDarkRects() {
    for (const TMergePass pass : mergePasses) {
        for (size_t kept = 0; kept < darkRects.size(); kept++) {
            for (size_t other = darkRects.size(); other-- > kept + 1;) {
                if (TryMerge(kept, other, pass)) {
                    break;
                }
            }
        }
    }
}

// Merges the two rectangles, with every rectangle their union comes to meet, into the
// first one when they lie within a text height of each other as the pass asks and
// the union reaches no further into text than its parts did.
bool CInvertedAreaSplitter::TryMerge(size_t kept, size_t other, TMergePass pass) {
    const CRectangularArea& first = darkRects[kept];
    const CRectangularArea& second = darkRects[other];
    const int maxGap = textHeight;
    if (!RangesOverlap(first.left - maxGap, first.right + maxGap, second.left, second.right) ||
        !RangesOverlap(first.top - maxGap, first.bottom + maxGap, second.top, second.bottom)) {
        return false;
    }
    if (pass == MP_Stacked && !RangesOverlap(first.left, first.right, second.left, second.right)) {
        return false;
    }
    if (pass == MP_SideBySide && !RangesOverlap(first.top, first.bottom, second.top, second.bottom)) {
        return false;
    }
    CRectangularArea merged = CRectangularArea::UnionOf(first, second);
    std::vector<size_t> absorbed{kept, other};
    for (bool grown = true; grown;) {
        grown = false;
        for (size_t candidate = 0; candidate < darkRects.size(); candidate++) {
            if (std::find(absorbed.begin(), absorbed.end(), candidate) == absorbed.end() &&
                darkRects[candidate].Intersects(merged)) {
                merged = CRectangularArea::UnionOf(merged, darkRects[candidate]);
                absorbed.push_back(candidate);
                grown = true;
            }
        }
    }
    CRects parts;
    for (size_t index : absorbed) {
        parts.push_back(darkRects[index]);
    }
    if (ReachesFurtherIntoText(merged, parts, textRects)) {
        return false;
    }
    darkRects[kept] = merged;
    std::sort(absorbed.begin() + 1, absorbed.end(), std::greater<>());
    for (size_t index = 1; index < absorbed.size(); index++) {
        darkRects.erase(darkRects.begin() + static_cast<std::ptrdiff_t>(absorbed[index]));
    }
    return true;
}

// Filters the dark rectangles by size; of two overlapping ones the smaller becomes a
// side rectangle. False when none is left or the kept ones still overlap.
bool CInvertedAreaSplitter::FilterBySize() {
    const auto dropSmallerThan = [&](const CMinimumSize& size) {
        darkRects.erase(std::remove_if(darkRects.begin(), darkRects.end(),
                                       [&](const auto& rect) { return size.Rejects(rect, areaTextHeight); }),
                        darkRects.end());
    };
    dropSmallerThan(minDarkScrapSize);
    SetOverlapsAside();
    dropSmallerThan(minDarkAreaSize);
    if (darkRects.empty()) {
        return false;
    }
    for (size_t first = 0; first < darkRects.size(); first++) {
        for (size_t second = first + 1; second < darkRects.size(); second++) {
            if (darkRects[first].Intersects(darkRects[second])) {
                return false;
            }
        }
    }
    KeepSideRectsOfOneArea();
    return true;
}

// Of two overlapping dark rectangles the smaller (the later one of equal areas) goes
// to the side rectangles.
void CInvertedAreaSplitter::SetOverlapsAside() {
    for (size_t first = 0; first < darkRects.size(); first++) {
        for (size_t second = first + 1; second < darkRects.size();) {
            if (!darkRects[first].Intersects(darkRects[second])) {
                second++;
                continue;
            }
            if (darkRects[second].Area() <= darkRects[first].Area()) {
                sideRects.push_back(darkRects[second]);
                darkRects.erase(darkRects.begin() + static_cast<std::ptrdiff_t>(second));
            } else {
                sideRects.push_back(darkRects[first]);
                darkRects.erase(darkRects.begin() + static_cast<std::ptrdiff_t>(first));
                second = first + 1;
            }
        }
    }
}

// Keeps the side rectangles that meet exactly one kept rectangle without lying inside it.
void CInvertedAreaSplitter::KeepSideRectsOfOneArea() {
    const auto belongsToOneArea = [&](const CRectangularArea& side) {
        int met = 0;
        bool inside = false;
        for (const CRectangularArea& dark : darkRects) {
            if (side.Intersects(dark)) {
                met++;
                inside = inside || side.IsWithinWithMargins(dark, 0, 0);
            }
        }
        return !side.IsEmpty() && met == 1 && !inside;
    };
    sideRects.erase(std::remove_if(sideRects.begin(), sideRects.end(),
                                   [&](const CRectangularArea& side) { return !belongsToOneArea(side); }),
                    sideRects.end());
}

// Anchors every dark rectangle at the first corner of the area whose rectangle from
// the corner to the dark one holds no text; the area takes that corner rectangle.
void CInvertedAreaSplitter::AnchorAtCorners(const CPageArea& area) {
    const CRectangularArea bounds = CRectangularArea::FromRect(area.Region().GetBoundingRect());
    for (const CRectangularArea& dark : darkRects) {
        const CRectangularArea corners[C_Count] = {CRectangularArea(bounds.left, bounds.top, dark.right, dark.bottom),
                                                   CRectangularArea(dark.left, bounds.top, bounds.right, dark.bottom),
                                                   CRectangularArea(bounds.left, dark.top, dark.right, bounds.bottom),
                                                   CRectangularArea(dark.left, dark.top, bounds.right, bounds.bottom)};
        for (int corner = 0; corner < C_Count; corner++) {
            if (!corners[corner].IsEmpty() && !OverlapsAny(corners[corner], textRects)) {
                cornerGroups[corner].push_back(dark);
                taken.AddRect(corners[corner].ToRect());
                break;
            }
        }
    }
}

// The region of each anchored dark rectangle with its side rectangles, inside the
// area, and the rest of the area. False when nothing is left on one side or the other.
bool CInvertedAreaSplitter::BuildCornerRegions(const CPageArea& area) {
    bool anyRegion = false;
    for (int corner = 0; corner < C_Count; corner++) {
        OrderInRows(cornerGroups[corner]);
        for (const CRectangularArea& dark : cornerGroups[corner]) {
            Rgn::CRegion own(dark.ToRect());
            for (const CRectangularArea& side : sideRects) {
                if (side.Intersects(dark)) {
                    own.AddRect(side.ToRect());
                    taken.AddRect(side.ToRect());
                }
            }
            Rgn::CRegion clipped;
            Rgn::Intersect(clipped, own, area.Region());
            if (!clipped.IsEmpty()) {
                cornerRegions[corner].push_back(clipped);
                anyRegion = true;
            }
        }
    }
    Rgn::Subtract(remaining, area.Region(), taken);
    return !remaining.IsEmpty() && anyRegion;
}

// A rule running on across the boundary ties the two sides into one layout: true when
// a rule crossing it lies on one line with enough earlier crossing rules of its direction.
bool CInvertedAreaSplitter::RulesTieTheSides() const {
    const OxObj::CRect takenRect = taken.GetBoundingRect();
    const OxObj::CRect remainingRect = remaining.GetBoundingRect();
    for (bool vertical : {false, true}) {
        std::vector<CImageObject*> crossing;
        for (CImageObjectList* list : {static_cast<CImageObjectList*>(&objects.BlackSeparators()),
                                       static_cast<CImageObjectList*>(&objects.DottedSeparators()),
                                       static_cast<CImageObjectList*>(&objects.GradientSeparators())}) {
            for (CImageObject* rule = list->First(); rule; rule = rule->Next()) {
                if (rule->IsVertical() != vertical || !CrossesBoundary(*rule, vertical, takenRect, remainingRect)) {
                    continue;
                }
                int onOneLine = 0;
                for (CImageObject* earlier : crossing) {
                    onOneLine += CImageObject::AreParallelAndApart(*earlier, *rule, textHeight) ? 1 : 0;
                }
                if (onOneLine >= minParallelCrossingRules) {
                    return true;
                }
                crossing.push_back(rule);
            }
        }
    }
    return false;
}

// Whether the rule, grown along its length, meets both the taken part and the rest,
// and lies across the extent of each (within the rule slack).
bool CInvertedAreaSplitter::CrossesBoundary(const CImageObject& rule, bool vertical, const OxObj::CRect& takenRect,
                                            const OxObj::CRect& remainingRect) const {
    const int slack = ruleSlack.Of(textHeight);
    OxObj::CRect grown = rule.Rect().ToRect();
    if (vertical) {
        grown.Inflate(0, slack);
    } else {
        grown.Inflate(slack, 0);
    }
    if (!taken.IntersectsRect(grown) || !remaining.IntersectsRect(grown)) {
        return false;
    }
    const auto across = [&](const OxObj::CRect& box) {
        return vertical ? rule.left >= box.left - slack && rule.right <= box.right + slack
                        : rule.top >= box.top - slack && rule.bottom <= box.bottom + slack;
    };
    return across(takenRect) && across(remainingRect);
}

// The areas in reading order: those anchored at the top corners, the rest of the
// area, those anchored at the bottom corners.
void CInvertedAreaSplitter::AddAreas(CPageArea& area) const {
    for (const TCorner corner : {C_TopLeft, C_TopRight}) {
        for (const Rgn::CRegion& region : cornerRegions[corner]) {
            area.AddLast(new CPageArea(region, CCompoundPageDocumentModelGenerator::AK_Inverted));
        }
    }
    area.AddLast(new CPageArea(remaining));
    for (const TCorner corner : {C_BottomLeft, C_BottomRight}) {
        for (const Rgn::CRegion& region : cornerRegions[corner]) {
            area.AddLast(new CPageArea(region, CCompoundPageDocumentModelGenerator::AK_Inverted));
        }
    }
}

} // namespace

bool CCompoundPageDocumentModelGenerator::SplitOffInvertedAreas(CPageArea& area) {
    CRXYCCoverage* coverage = area.Coverage();
    if (!coverage) {
        OX_INTERNAL_ERROR_AT(sourceName, 100);
        return false;
    }
    CExtractedImageObjects& objects = Context().GetObjects();
    int areaTextHeight = 0;
    int unusedGap = 0;
    AreaSizes(area, areaTextHeight, unusedGap);
    const int letterHeight =
            objects.TypicalLetterHeight() > 0
                    ? objects.TypicalLetterHeight()
                    : FractionOfPointsToPixels(fallbackLetterPoints, 1, objects.ExtractionResolution());
    CInvertedAreaSplitter splitter(objects, firstSize, areaTextHeight, letterHeight, Context().GetRegionRect());
    return splitter.Split(area, *coverage);
}
