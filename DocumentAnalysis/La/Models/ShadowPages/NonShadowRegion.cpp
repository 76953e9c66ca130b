/*
 * Finds the part of a page left after its shaded margin is cut away, and rates how believable that
 * cut is. Objects are first sorted into surely shaded, possibly shaded and unshaded; the margins
 * around a proposed rectangle are then excluded whole or object by object, and a region former
 * builds the region from these lists. The rating multiplies the solidity of the region's rows by
 * the quality of its left and right borders, which suffer where they jump or run through text.
 * EvaluateNonShadowRegion runs these steps in order and gives up with the minimum quality as soon
 * as one of them yields nothing usable.
 */
#include "Models/ShadowPages/NonShadowRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Core/Objects/SimpleImageObject.h"
#include "Core/RegionForming/RegionFormer.h"
#include "Export/RoundingDivisions.h"
#include "Stages/Shadows/ShadowTools.h"

int CShadowPageFacts::Points(int points) const { return PointsToPixels(points, resolution); }

namespace {

// Side qualities from 768 up mean surely shaded. The lower limit depends on the list: a quality of
// 300 is only possibly shaded for an ordinary object (limit 256) but already unshaded for a black
// separator (limit 512).
const CQuality sureLevel = CQuality::Level(768);
const CQuality unshadedLevel = CQuality::Level(512);
const CQuality blobUnshadedLevel = CQuality::Level(256);
const CQuality solidityFloor = CQuality::Level(102);
constexpr int confidentWordLevel = 245;

using TObjects = OxObj::CArray<const CImageObject*>;

bool HasBothQualitiesAtMinimum(const CImageObject& object) {
    return static_cast<int>(ShadowClassQuality(object)) == CQuality::Minimum &&
           static_cast<int>(ShadowMaskQuality(object)) == CQuality::Minimum;
}

// A large dark patch without letters, mostly covered by inverted zones.
bool IsDarkBlob(const CShadowPageFacts& page, const CImageObject& object) {
    const int side = page.Points(20);
    if (!HasBothQualitiesAtMinimum(object) || object.Width() < side || object.Height() < side) {
        return false;
    }
    // Each inverted zone that meets the object's box adds its whole rectangle. A 100 by 50 object
    // therefore needs zones summing to more than 2000 pixels.
    long long covered = 0;
    for (CImageObject* zone = page.objects.InvertedZones().First(); zone != nullptr;
         zone = CImageObjectList::Next(zone)) {
        if (zone->Intersects(object.Rect())) {
            covered += zone->Rect().Area();
        }
    }
    return covered > static_cast<long long>(object.Width()) * object.Height() * 40 / 100;
}

bool MeetsFlaggedObject(const CImageObject& object, const TObjects& list) {
    for (const CImageObject* other : list) {
        // Only light-on-dark neighbours count as evidence; touching an ordinary object of the list
        // decides nothing.
        if ((other->Flags() & ImageObjectLightOnDarkFlag) != 0 && object.Intersects(*other)) {
            return true;
        }
    }
    return false;
}

// Classifies by the objects it touches; false when it touches none of the three kinds.
bool ClassifyByNeighbours(const CImageObject& object, const CShadowClassification& classes, TObjects*& target,
                          CShadowClassification& out) {
    // The order of the tests is the priority: an object touching both unshaded and sure neighbours
    // becomes unshaded, so doubt keeps it on the page. The target points into the lists of out and
    // is left unset when the result is false.
    if (MeetsFlaggedObject(object, classes.unshaded)) {
        target = &out.unshaded;
    } else if (MeetsFlaggedObject(object, classes.sure)) {
        target = &out.sure;
    } else if (MeetsFlaggedObject(object, classes.possible)) {
        target = &out.possible;
    } else {
        return false;
    }
    return true;
}

void AddByQuality(const CImageObject* object, CQuality quality, CQuality unshadedBelow, CShadowClassification& out) {
    if (quality >= sureLevel) {
        out.sure.Add(object);
    } else if (quality < unshadedBelow) {
        out.unshaded.Add(object);
    } else {
        out.possible.Add(object);
    }
}

void ClassifyDarkBlobList(const CShadowPageFacts& page, const CShadowDescription& description, int variant,
                          CExtractedImageObjectList& list, CShadowClassification& out) {
    // Blobs are held back because their own quality is not used. They need the lists of out to be
    // filled with ordinary objects first.
    std::vector<const CImageObject*> blobs;
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (!description.IsRegistered(object)) {
            continue;
        }
        if (IsDarkBlob(page, *object)) {
            blobs.push_back(object);
        } else {
            AddByQuality(object, description.GetSideQuality(object, variant), blobUnshadedLevel, out);
        }
    }
    // The blobs follow their neighbours as they stand after the first pass.
    std::vector<std::pair<const CImageObject*, TObjects*>> decided;
    // Decisions are collected before any blob is added, so one blob cannot influence the next and
    // the list order does not matter. A blob without a flagged neighbour ends up in no class.
    for (const CImageObject* blob : blobs) {
        TObjects* target = nullptr;
        if (ClassifyByNeighbours(*blob, out, target, out)) {
            decided.emplace_back(blob, target);
        }
    }
    for (const auto& [blob, target] : decided) {
        target->Add(blob);
    }
}

// Each row of the region once: the runs of the band that holds it.
template <class TVisit>
void ForEachBand(const Rgn::CRegion& region, TVisit visit) {
    if (region.IsEmpty()) {
        return;
    }
    const OxObj::CRect bounds = region.GetBoundingRect();
    const int regionTop = bounds.top;
    const int regionBottom = bounds.bottom;
    const Rgn::CRowEntry* rows = region.RowIndex();
    const int count = region.RowIndexSize();
    // Entry i covers the rows from its y up to the y of entry i + 1, so the last entry only closes
    // the one before it. A band without runs is still visited; its run pointer then stands on a
    // terminator, which visitors must test first.
    for (int i = 0; i + 1 < count; i++) {
        const int top = std::max(rows[i].y, regionTop);
        const int bottom = std::min(rows[i + 1].y, regionBottom);
        if (top < bottom) {
            visit(top, bottom, region.Runs() + rows[i].firstRun);
        }
    }
}

// Object classes near a border.
enum TBorderClass { BC_Large = 0, BC_Separator = 1, BC_Small = 2, BC_Word = 3, BC_None = 4 };

bool IsConfidentWord(const CShadowPageFacts& page, const CImageObject& object) {
    return object.IsRectangular() && !object.IsSeparator() && object.Height() <= 3 * page.H &&
           static_cast<int>(ShadowClassQuality(object)) > confidentWordLevel;
}

int BorderClassOf(const CShadowPageFacts& page, const CImageObject& object) {
    // Separators are tested before size, otherwise a tall black line would count as a large
    // object.
    if (object.Kind() == IOK_BlackSeparator) {
        return BC_Separator;
    }
    if (!object.IsRectangular() || object.Height() > 3 * page.H) {
        return BC_Large;
    }
    // Reached only by rectangular objects up to three letter heights tall; they are words if their
    // class quality exceeds 245, and small objects otherwise.
    return IsConfidentWord(page, object) ? BC_Word : BC_Small;
}

// What a strip holds next to the border. A distance of -1 with BC_None means that nothing was
// found; otherwise distance and sum are in pixels.
struct CStripScan {
    int type = BC_None;
    int distance = -1;
    int sum = 0;
};

// The object nearest to the strip's border side, its class and the summed height of
// the objects of that class. borderOnRight: the strip's side at the border is its right side.
CStripScan ScanStrip(const CShadowPageFacts& page, const CRectangularArea& strip, const TObjects& objects,
                     bool borderOnRight) {
    CStripScan scan;
    if (strip.IsEmpty()) {
        return scan;
    }
    std::vector<std::pair<const CImageObject*, CRectangularArea>> clipped;
    for (const CImageObject* object : objects) {
        if (!object->Rect().Intersects(strip)) {
            continue;
        }
        // The clipped box is measured, not the full one, so an object that runs past the strip's
        // border side gets distance 0 rather than a negative value.
        const CRectangularArea clip = GetClippedObjectBounds(*object, strip);
        if (clip.IsEmpty()) {
            continue;
        }
        clipped.emplace_back(object, clip);
        const int distance = borderOnRight ? strip.right - clip.right : clip.left - strip.left;
        // On equal distances the later object in the list wins and sets the class.
        if (scan.distance < 0 || distance <= scan.distance) {
            scan.distance = distance;
            scan.type = BorderClassOf(page, *object);
        }
    }
    if (scan.type == BC_None) {
        return scan;
    }
    auto sumOf = [&](int type) {
        int sum = 0;
        for (const auto& [object, clip] : clipped) {
            if (BorderClassOf(page, *object) == type) {
                sum += borderOnRight ? object->Height() : clip.Height();
            }
        }
        return sum;
    };
    if (borderOnRight && scan.type == BC_Small) {
        // A confident word reaching the border as closely as the nearest object makes
        // the strip a word strip.
        for (const auto& [object, clip] : clipped) {
            if (IsConfidentWord(page, *object) && object->right > clip.right - page.H / 2 - scan.distance) {
                scan.type = BC_Word;
                break;
            }
        }
    }
    // Summed only now, because the class may just have changed from small to word, and the sum has
    // to cover the final class.
    scan.sum = sumOf(scan.type);
    return scan;
}

// The judgement of one horizontal band of a border. State 5 stands for nothing remarkable;
// RateBorder adds the penalties of the states up to 4.
struct CBandVerdict {
    int state = 5;
    int penalty = 0;
};

CBandVerdict JudgeBand(const CShadowPageFacts& page, int shift, const CStripScan& inner, const CStripScan& outer) {
    const int i = inner.type;
    const int o = outer.type;
    const int H = page.H;
    CBandVerdict verdict;
    // A border that moved since the previous band is judged by its jump alone. With H = 20, a jump
    // of 10 costs 2 * 5 = 10, and a jump of 100 is capped at 2 * 30 = 60. A jump costs nothing
    // along a separator, or where words or nothing lie inside and only small objects or nothing
    // outside.
    if (shift != 0) {
        verdict.state = 4;
        const bool clean = o == BC_Separator || ((o == BC_Small || o == BC_None) && (i == BC_Word || i == BC_None));
        verdict.penalty = clean ? 0 : 2 * std::min(std::max(1, shift / 2), 3 * H / 2);
        return verdict;
    }
    if (i == BC_Small) {
        verdict.state = (o == BC_Large || o == BC_Small) ? 1 : 0;
        // Small objects just inside the border look like leftovers of the shade. Their summed
        // height counts once when nothing lies outside, three times beside large or small objects,
        // and six times beside a separator or words.
        int a = inner.sum;
        if (o == BC_Separator || o == BC_Word) {
            a = 6 * inner.sum;
        } else if (o == BC_Large || o == BC_Small) {
            a = 3 * inner.sum;
        }
        // Cannot happen with a consistent scan: the small class implies at least one nonempty
        // clip, whose height is in the sum.
        if (a <= 0) {
            OX_INTERNAL_ERROR_AT("ShadowDocumentModelGenerator", 1411);
            a = 0;
        }
        const int t6 = page.Points(6);
        // Beyond 6 points the penalty fades with distance: if 6 points are 25 pixels, a penalty of
        // 60 at distance 50 falls to 60 * 25 / 50 = 30.
        verdict.penalty = inner.distance > t6 ? a * t6 / inner.distance : a;
        return verdict;
    }
    if (i == BC_Word && o == BC_Word) {
        verdict.state = 3;
        const int difference = std::abs(outer.sum - inner.sum);
        // The closer the amounts of text on the two sides, the likelier the border cuts through
        // text, and the larger the factor. With 40 inside and 50 outside the factor is 40 / 10 = 4
        // and the value 160; equal sums get the full 8, which also avoids dividing by zero.
        const int f = difference == 0 ? 8 : std::clamp(inner.sum / difference, 1, 8);
        const int value = f * inner.sum;
        if (outer.distance < H / 2 && inner.distance < H / 2) {
            verdict.penalty = value;
        } else if (outer.distance < H && inner.distance < H) {
            // Fades the value out between half a letter height and a whole one, joining the branch
            // above without a step. With H = 20, value 160 and the farther side at 16, the penalty
            // is 200 - 160 = 40; at 20 it would reach 0.
            verdict.penalty = value * H / std::max(1, std::max(outer.distance, inner.distance)) - value;
        }
        return verdict;
    }
    // Large objects close on both sides suggest that a picture or similar body was cut; the
    // smaller side sets the cost.
    if (i == BC_Large && o == BC_Large && outer.distance < H / 2 && inner.distance < H / 2) {
        verdict.state = 2;
        verdict.penalty = std::min(inner.sum, outer.sum);
    }
    return verdict;
}

CQuality PenaltyQuality(long long penalty, long long limit) {
    if (penalty <= 0) {
        return CQuality::Maximum;
    }
    // Quality falls linearly with the penalty: 95 against a limit of 380 gives the ratio 285 /
    // 380. A limit of zero never reaches the division, since a positive penalty is not below it.
    if (penalty < limit) {
        return CQuality::FromRatio(static_cast<int>(limit - penalty), static_cast<int>(limit));
    }
    return CQuality::Minimum;
}

// The rating of the left (right = false) or right border of the region.
CQuality RateBorder(const CShadowPageFacts& page, const Rgn::CRegion& region, const TObjects& inside,
                    const TObjects& outside, bool right) {
    if (region.IsEmpty()) {
        return CQuality::Minimum;
    }
    const CRectangularArea bounds = CRectangularArea::FromRect(region.GetBoundingRect());
    const int height = bounds.Height();
    // Regions less than 50 rows tall are too short to judge a border.
    if (height / 50 == 0) {
        return CQuality::Minimum;
    }
    // The border's x for every row: the first run's start (left) or the last run's end (right).
    std::vector<int> edge(static_cast<size_t>(height), INT32_MIN);
    ForEachBand(region, [&](int top, int bottom, const Rgn::CRun* runs) {
        // Rows without runs keep INT32_MIN, which the averaging below skips.
        if (runs->IsTerminator()) {
            return;
        }
        int x = runs->x0;
        if (right) {
            const Rgn::CRun* last = runs;
            // Looking one run ahead is valid because the current run is not the terminator and
            // every run list ends with one.
            while (!last[1].IsTerminator()) {
                last++;
            }
            x = last->x1;
        }
        for (int y = std::max(top, static_cast<int>(bounds.top)); y < std::min(bottom, static_cast<int>(bounds.bottom));
             y++) {
            edge[static_cast<size_t>(y - bounds.top)] = x;
        }
    });
    // The border is judged in bands of two letter heights, at least 8 points, so that a band can
    // hold whole words rather than slices of them.
    const int band = std::max(2 * page.H, page.Points(8));
    const int reach = page.Points(20);
    long long penalty = 0;
    int previousMean = 0;
    bool first = true;
    for (int y = bounds.top; y < bounds.bottom; y += band) {
        const int bottom = std::min(y + band, static_cast<int>(bounds.bottom));
        int low = INT32_MAX;
        int high = INT32_MIN;
        long long total = 0;
        int rows = 0;
        for (int row = y; row < bottom; row++) {
            const int x = edge[static_cast<size_t>(row - bounds.top)];
            if (x == INT32_MIN) {
                continue;
            }
            low = std::min(low, x);
            high = std::max(high, x);
            total += x;
            rows++;
        }
        // An empty band leaves previousMean alone, so the next jump is measured from the last band
        // that had a border.
        if (rows == 0) {
            continue;
        }
        const int mean = RoundHalfAwayFromZero(static_cast<double>(total) / rows);
        const int shift = first ? 0 : std::abs(mean - previousMean);
        previousMean = mean;
        first = false;
        CRectangularArea innerStrip;
        CRectangularArea outerStrip;
        // The strips start at the extremes of the border within the band, and the ragged zone
        // between them belongs to neither. With low = 500, high = 506 and reach = 80, the right
        // border is judged by 420 to 500 inside and 506 to 586 outside.
        if (right) {
            innerStrip = IntersectRects(CRectangularArea(low - reach, y, low, bottom), bounds);
            outerStrip = IntersectRects(CRectangularArea(high, y, high + reach, bottom), page.contextRect);
        } else {
            innerStrip = IntersectRects(CRectangularArea(high, y, high + reach, bottom), bounds);
            outerStrip = IntersectRects(CRectangularArea(low - reach, y, low, bottom), page.contextRect);
        }
        // The two strips touch the border with opposite sides, hence the flag and its negation.
        const CStripScan inner = ScanStrip(page, innerStrip, inside, right);
        const CStripScan outer = ScanStrip(page, outerStrip, outside, !right);
        const CBandVerdict verdict = JudgeBand(page, shift, inner, outer);
        if (verdict.state <= 4) {
            penalty += verdict.penalty;
        }
    }
    // The limit grows with height, so long and short borders compare fairly: at 1000 rows a total
    // penalty of 3800 brings the minimum.
    return PenaltyQuality(penalty, static_cast<long long>(height) * 19 / 5);
}

void AddRectArea(std::vector<std::unique_ptr<CRegionArea>>& owned, OxObj::CArray<const CRegionArea*>& list,
                 const CRectangularArea& rect) {
    if (rect.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("ShadowDocumentModelGenerator", 79);
        return;
    }
    // The lists hold plain pointers while owned keeps the areas alive. Each area is allocated
    // separately, so growth of the vector does not move it.
    owned.push_back(std::make_unique<CIndirectRegionArea>(Rgn::CRegion(rect.ToRect())));
    list.Add(owned.back().get());
}

void AddObjectArea(std::vector<std::unique_ptr<CRegionArea>>& owned, OxObj::CArray<const CRegionArea*>& list,
                   const CImageObject* object) {
    owned.push_back(std::make_unique<CImageObjectRegionArea>(object));
    list.Add(owned.back().get());
}

bool AnyMeets(const TObjects& objects, const CRectangularArea& rect) {
    return std::any_of(objects.begin(), objects.end(),
                       [&](const CImageObject* object) { return object->Intersects(rect); });
}

} // namespace

CShadowClassification ClassifyShadowObjects(const CShadowPageFacts& page, const CShadowDescription& description,
                                            int variant) {
    CShadowClassification out;
    // Objects and white objects must come before the zones, which have no rating of their own here
    // and follow their neighbours. White objects come second, so their blobs can also follow
    // neighbours from the first list.
    ClassifyDarkBlobList(page, description, variant, page.objects.Objects(), out);
    ClassifyDarkBlobList(page, description, variant, page.objects.WhiteObjects(), out);
    CExtractedImageObjectList& separators = page.objects.BlackSeparators();
    for (CImageObject* object = separators.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (description.IsRegistered(object)) {
            AddByQuality(object, description.GetSideQuality(object, variant), unshadedLevel, out);
        }
    }
    CExtractedImageObjectList& zones = page.objects.InvertedZones();
    for (CImageObject* zone = zones.First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        if (!zone->Rect().Intersects(page.contextRect)) {
            continue;
        }
        TObjects* target = nullptr;
        if (ClassifyByNeighbours(*zone, out, target, out)) {
            // Added at once, unlike the blobs, so a later zone can take its class from an earlier
            // flagged one. Zones touching no flagged object stay unclassified.
            target->Add(zone);
        }
    }
    return out;
}

Rgn::CRegion FormNonShadowRegion(const CShadowPageFacts& page, const CRectangularArea& rect,
                                 const CShadowClassification& classes) {
    const CRectangularArea& outer = page.contextRect;
    // The rectangle must be nonempty and lie within the context rectangle, or the strips below
    // would be inverted. The empty region returned here means no result to the caller.
    if (rect.IsEmpty() || !IsRectWithin(rect, outer)) {
        OX_INTERNAL_ERROR_AT("ShadowDocumentModelGenerator", 1195);
        return Rgn::CRegion();
    }
    struct CStrip {
        CRectangularArea strip;
        CRectangularArea edge;
        bool bottom;
    };
    // The margins on the left, top, right and bottom, each with the one-pixel line of the
    // rectangle that faces it. For a context of 0 to 1000 across and a rectangle starting at 100,
    // the left strip spans 0 to 100 and its edge 100 to 101. The corners belong to no strip.
    const CStrip strips[] = {
            {{outer.left, rect.top, rect.left, rect.bottom}, {rect.left, rect.top, rect.left + 1, rect.bottom}, false},
            {{rect.left, outer.top, rect.right, rect.top}, {rect.left, rect.top, rect.right, rect.top + 1}, false},
            {{rect.right, rect.top, outer.right, rect.bottom},
             {rect.right - 1, rect.top, rect.right, rect.bottom},
             false},
            {{rect.left, rect.bottom, rect.right, outer.bottom},
             {rect.left, rect.bottom - 1, rect.right, rect.bottom},
             true},
    };
    std::vector<std::unique_ptr<CRegionArea>> owned;
    OxObj::CArray<const CRegionArea*> include;
    OxObj::CArray<const CRegionArea*> exclude;
    OxObj::CArray<const CRegionArea*> optionalExclude;
    bool allClean = true;
    for (const CStrip& strip : strips) {
        if (strip.strip.IsEmpty()) {
            continue;
        }
        // A margin is clean if no surely shaded object reaches over the rectangle's edge and
        // nothing unshaded stands in the strip.
        const bool clean = !AnyMeets(classes.sure, strip.edge) && !AnyMeets(classes.unshaded, strip.strip);
        // A bottom margin is cut off whole only when something of the page stands in it.
        const bool excludeWhole = strip.bottom ? !clean : clean;
        if (excludeWhole) {
            AddRectArea(owned, exclude, strip.strip);
        } else {
            // With the margin not excluded whole, only its surely shaded objects are cut, so the
            // page content beside them can survive.
            for (const CImageObject* object : classes.sure) {
                if (object->Intersects(strip.strip)) {
                    AddObjectArea(owned, exclude, object);
                }
            }
            allClean = false;
        }
    }
    if (allClean) {
        AddRectArea(owned, include, rect);
        AddRectArea(owned, optionalExclude, rect);
    } else {
        // The rectangle can no longer be taken as it is, so the unshaded objects in it state what
        // the region must hold, and the doubtful ones are offered as optional exclusions.
        for (const CImageObject* object : classes.unshaded) {
            if (object->Intersects(rect)) {
                AddObjectArea(owned, include, object);
            }
        }
        for (const CImageObject* object : classes.possible) {
            if (object->Intersects(rect)) {
                AddObjectArea(owned, optionalExclude, object);
            }
        }
    }
    // The parameters refer to the local lists and through them to the areas in owned, so these
    // must stay alive and unchanged until the region is formed.
    CRegionFormerParameters parameters;
    parameters.resolution = page.resolution;
    parameters.letterHeight = page.H;
    parameters.baseRegion = &page.contextRegion;
    parameters.includeObjects = &include;
    parameters.excludeObjects = &exclude;
    parameters.optionalExcludeObjects = &optionalExclude;
    const CRegionFormer former(parameters);
    Rgn::CRegion formed;
    former.FormRegion(formed, FractionOfPointsToPixels(3, 2, page.resolution), false);
    // A region equal to the whole context means that no shade was cut off, which is reported like
    // a failure.
    if (formed.IsEmpty() || formed.IsEqual(page.contextRegion)) {
        return Rgn::CRegion();
    }
    OxObj::CArray<Rgn::CRegion> components;
    formed.SplitIntoComponents(components);
    if (components.Size() <= 1) {
        return formed;
    }
    // Of several pieces the one under the page centre is taken, as the text body is expected
    // there, even if another piece is larger. Size decides only if no piece covers the centre, and
    // then the first of equals wins.
    const CRectangularArea& pageRect = page.objects.PageRect();
    const int cx = (pageRect.left + pageRect.right) / 2;
    const int cy = (pageRect.top + pageRect.bottom) / 2;
    int chosen = -1;
    for (int i = 0; i < components.Size() && chosen < 0; i++) {
        if (components[i].ContainsPoint(cx, cy)) {
            chosen = i;
        }
    }
    if (chosen < 0) {
        int largest = -1;
        for (int i = 0; i < components.Size(); i++) {
            const int area = components[i].Area();
            if (area > largest) {
                largest = area;
                chosen = i;
            }
        }
    }
    // The chosen piece must hold at least 70 percent of the formed area, otherwise too much of the
    // page would be lost: 69 of 100 fails, 70 passes. The products are 64-bit to avoid overflow on
    // large scans.
    if (static_cast<long long>(components[chosen].Area()) * 10 < static_cast<long long>(formed.Area()) * 7) {
        return Rgn::CRegion();
    }
    return components[chosen];
}

CQuality RateRowSolidity(const Rgn::CRegion& region) {
    // Fewer than 10 rows are too few for a rating.
    if (region.IsEmpty() || region.GetBoundingRect().Height() < 10) {
        return CQuality::Minimum;
    }
    long long penalty = 0;
    bool emptyRow = false;
    long long rows = 0;
    ForEachBand(region, [&](int top, int bottom, const Rgn::CRun* runs) {
        rows += bottom - top;
        // A row without runs inside the bounding box means the region is broken in two vertically,
        // which alone gives the minimum after the loop.
        if (runs->IsTerminator()) {
            emptyRow = true;
            return;
        }
        int n = 0;
        long long sum = 0;
        int longest = 0;
        for (const Rgn::CRun* run = runs; !run->IsTerminator(); run++) {
            n++;
            sum += run->x1 - run->x0;
            longest = std::max(longest, run->x1 - run->x0);
        }
        const Rgn::CRun* last = runs + (n - 1);
        // The span from the first run to the last, less the covered pixels, leaves the width of
        // the holes.
        const long long gaps = (last->x1 - runs->x0) - sum;
        int rowPenalty = 0;
        // Solid rows and rows whose holes take less than 1 percent of the covered width cost
        // nothing.
        if (n > 1 && gaps * 100 >= sum) {
            // A second long run splits the row; so do wide gaps.
            bool firstLongest = false;
            bool split = false;
            for (const Rgn::CRun* run = runs; !run->IsTerminator(); run++) {
                const int length = run->x1 - run->x0;
                // One run of the greatest length is spared as the body of the row; a second of
                // equal length is tested like the rest.
                if (length == longest && !firstLongest) {
                    firstLongest = true;
                    continue;
                }
                // Any other run longer than a twentieth of the longest splits the row: beside a
                // run of 1000 pixels, one of 51 does and one of 50 does not.
                if (length * 20 > longest) {
                    split = true;
                }
            }
            if (split || gaps * 20 > longest) {
                // The cost grows with the square of the run count: 3 for two runs, 8 for three.
                rowPenalty = n * n - 1;
            }
        }
        penalty += static_cast<long long>(rowPenalty) * (bottom - top);
    });
    if (emptyRow) {
        return CQuality::Minimum;
    }
    // The limit is 0.45 per row. In 1000 rows that is 450, so 150 rows split in two, at 3 each,
    // already bring the minimum.
    return PenaltyQuality(penalty, rows * 45 / 100);
}

CQuality RateNonShadowRegion(const CShadowPageFacts& page, const Rgn::CRegion& region) {
    const CQuality solidity = RateRowSolidity(region);
    // A region this ragged is rejected before the costlier border scans.
    if (solidity < solidityFloor) {
        return CQuality::Minimum;
    }
    TObjects inside;
    TObjects outside;
    auto split = [&](CExtractedImageObjectList& list) {
        for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
            if (!object->Rect().Intersects(page.contextRect)) {
                continue;
            }
            // Only objects lying wholly in the region count as inside; one that the border cuts
            // goes to the outside list, where it can raise the border's penalty.
            if (object->GetIntersectionArea(region) == object->GetArea()) {
                inside.Add(object);
            } else {
                outside.Add(object);
            }
        }
    };
    split(page.objects.Objects());
    split(page.objects.BlackSeparators());
    const CQuality left = RateBorder(page, region, inside, outside, false);
    const CQuality right = RateBorder(page, region, inside, outside, true);
    return CQuality::Product(CQuality::Product(solidity, left), right);
}

CQuality EvaluateNonShadowRegion(const CShadowPageFacts& page, const CShadowDescription& description, int variant,
                                 Rgn::CRegion& region) {
    const CShadowClassification classes = ClassifyShadowObjects(page, description, variant);
    long long sureArea = 0;
    for (const CImageObject* object : classes.sure) {
        sureArea += object->Rect().Area();
    }
    // Surely shaded objects must cover at least one square of the letter height, 900 pixels for H
    // = 30; less than that is no evidence of a shaded margin.
    if (sureArea < static_cast<long long>(page.H) * page.H) {
        return CQuality::Minimum;
    }
    // The same variant must select both the side qualities used for the classes and this
    // rectangle, and it has to be a valid index into unshadedRects.
    const Rgn::CRegion formed = FormNonShadowRegion(page, description.unshadedRects[variant], classes);
    if (formed.IsEmpty() || formed.IsEqual(page.contextRegion)) {
        return CQuality::Minimum;
    }
    const CQuality quality = RateNonShadowRegion(page, formed);
    // The caller's region is written only on success; every path that returns the minimum leaves
    // it as it was.
    if (static_cast<int>(quality) > CQuality::Minimum) {
        region = formed;
        return quality;
    }
    return CQuality::Minimum;
}
