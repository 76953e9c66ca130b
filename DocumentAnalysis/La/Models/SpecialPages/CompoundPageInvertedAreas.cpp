// Light-on-dark parts of a compound page: the inverted blocks of an area are grown
// into rectangles (over nearby inverted zones and dark scraps, never into text),
// merged, filtered by size and anchored at a corner of the area. Each becomes an area
// read by an inverted nested search; the rest of the area stays one undecided area.

#include <algorithm>

#include "Core/Objects/SimpleImageObject.h"
#include "Export/RoundingDivisions.h"
#include "Models/SpecialPages/CompoundPageDocumentModelGenerator.h"
#include "OxObj/Exception.h"

namespace {

const char* const sourceName = "CompoundPageInvertedAreas";

using CPageArea = CCompoundPageDocumentModelGenerator::CPageArea;
using CRects = std::vector<CRectangularArea>;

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
    if (const auto* word = dynamic_cast<const CWordImageObject*>(&object)) {
        return word->GetLetterQuality();
    }
    return CQuality::Minimum;
}

bool RangesOverlap(int a0, int a1, int b0, int b1) { return a0 < b1 && b0 < a1; }

// The parts of the union of rect with others that go beyond what each absorbed
// rectangle already reached into the normal rectangles.
bool ReachesFurtherIntoText(const CRectangularArea& merged, const CRects& absorbed, const CRects& normal) {
    for (const CRectangularArea& text : normal) {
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
    std::sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
    CRects ordered;
    std::vector<bool> placed(group.size(), false);
    for (size_t i = 0; i < group.size(); i++) {
        if (placed[i]) {
            continue;
        }
        CRects row{group[i]};
        placed[i] = true;
        for (size_t j = i + 1; j < group.size(); j++) {
            if (!placed[j] && RangesOverlap(group[j].top, group[j].bottom, group[i].top, group[i].bottom)) {
                row.push_back(group[j]);
                placed[j] = true;
            }
        }
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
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

} // namespace

bool CCompoundPageDocumentModelGenerator::SplitOffInvertedAreas(CPageArea& area) {
    CRXYCCoverage* coverage = area.Coverage();
    if (!coverage) {
        OX_INTERNAL_ERROR_AT(sourceName, 100);
        return false;
    }
    CExtractedImageObjects& objects = Context().GetObjects();
    const int resolution = objects.ExtractionResolution();
    const int s1 = firstSize;
    int t = 0, unused = 0;
    AreaSizes(area, t, unused);
    const int h = objects.TypicalLetterHeight() > 0 ? objects.TypicalLetterHeight()
                                                    : FractionOfPointsToPixels(9, 1, resolution);
    const CRectangularArea contextRect = Context().GetRegionRect();

    // The text-bearing parts of the ordinary blocks and the inverted blocks.
    CRects normal;
    CRects inverted;
    for (int i = 0; i < coverage->GetBlockCount(); i++) {
        CRXYCBlock* block = coverage->GetBlock(i);
        if (block->HasFlag(CRXYCBlock::InvertedFlag) && LiesInsideOrdinaryBlock(*coverage, *block)) {
            continue;
        }
        OxObj::CArray<OxObj::CRect> rects;
        block->GetRegion().GetRects(rects);
        for (const OxObj::CRect& each : rects) {
            const CRectangularArea rect = CRectangularArea::FromRect(each);
            if (block->HasFlag(CRXYCBlock::InvertedFlag)) {
                inverted.push_back(rect);
                continue;
            }
            bool inZone = false;
            for (CImageObject* zone = objects.InvertedZones().First(); zone && !inZone; zone = zone->Next()) {
                inZone = 2 * zone->GetIntersectionArea(rect) > rect.Area();
            }
            if (inZone) {
                continue;
            }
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
                if (!object->IsWithinWithMargins(rect, -object->Width() / 4, -s1 / 4)) {
                    continue;
                }
                const int overlap = std::min<int>(object->right, rect.right) - std::max<int>(object->left, rect.left);
                const CQuality quality = TextQuality(*object);
                if (overlap > 0) {
                    weight += CQuality::Interpolate(0, overlap, quality);
                }
                if (quality > 256) {
                    text = CRectangularArea::UnionOf(text, object->Rect());
                }
            }
            if (weight > 4LL * s1 && !text.IsEmpty()) {
                normal.push_back(text);
            }
        }
    }
    if (normal.empty() || inverted.empty()) {
        return false;
    }

    // Grown over the inverted zones and dark scraps beside them, never into text.
    for (CRectangularArea& rect : inverted) {
        const int grow = s1 / 4 + 1;
        rect = CRectangularArea(rect.left - grow, rect.top - grow, std::max(rect.right + grow, rect.left - grow),
                                std::max(rect.bottom + grow, rect.top - grow));
        for (CImageObject* zone = objects.InvertedZones().First(); zone; zone = zone->Next()) {
            if (zone->Rect().Intersects(rect)) {
                const CRectangularArea united = CRectangularArea::UnionOf(rect, zone->Rect());
                if (!OverlapsAny(united, normal)) {
                    rect = united;
                }
            }
        }
        const int near = 2 * h / 3;
        for (CImageObject* object = objects.Objects().First(); object; object = object->Next()) {
            if (object->Kind() != IOK_Simple || TextQuality(*object) >= 341 ||
                !object->Rect().IntersectsWithTolerance(rect, near, near) ||
                2 * object->GetIntersectionArea(rect) >= rect.Area()) {
                continue;
            }
            const auto* simple = static_cast<const CSimpleImageObject*>(object);
            if (static_cast<long long>(simple->Statistics().blackPixels) <
                static_cast<long long>(object->Height()) * std::max(object->Width() / 2, 8 * h)) {
                rect = CRectangularArea::UnionOf(rect, object->Rect());
            }
        }
        rect = CRectangularArea::IntersectionOf(rect, contextRect);
    }

    // Merged in three passes: overlapping across, overlapping along, then near.
    for (int pass = 0; pass < 3; pass++) {
        for (size_t i = 0; i < inverted.size(); i++) {
            for (size_t j = inverted.size(); j-- > i + 1;) {
                const CRectangularArea& a = inverted[i];
                const CRectangularArea& b = inverted[j];
                const bool xNear = RangesOverlap(a.left - s1, a.right + s1, b.left, b.right);
                const bool yNear = RangesOverlap(a.top - s1, a.bottom + s1, b.top, b.bottom);
                if (!xNear || !yNear) {
                    continue;
                }
                if (pass == 0 && !RangesOverlap(a.left, a.right, b.left, b.right)) {
                    continue;
                }
                if (pass == 1 && !RangesOverlap(a.top, a.bottom, b.top, b.bottom)) {
                    continue;
                }
                CRectangularArea merged = CRectangularArea::UnionOf(a, b);
                std::vector<size_t> absorbed{i, j};
                for (bool grown = true; grown;) {
                    grown = false;
                    for (size_t k = 0; k < inverted.size(); k++) {
                        if (std::find(absorbed.begin(), absorbed.end(), k) == absorbed.end() &&
                            inverted[k].Intersects(merged)) {
                            merged = CRectangularArea::UnionOf(merged, inverted[k]);
                            absorbed.push_back(k);
                            grown = true;
                        }
                    }
                }
                CRects parts;
                for (size_t k : absorbed) {
                    parts.push_back(inverted[k]);
                }
                if (ReachesFurtherIntoText(merged, parts, normal)) {
                    continue;
                }
                inverted[i] = merged;
                std::sort(absorbed.begin() + 1, absorbed.end(), std::greater<>());
                for (size_t k = 1; k < absorbed.size(); k++) {
                    inverted.erase(inverted.begin() + static_cast<std::ptrdiff_t>(absorbed[k]));
                }
                break;
            }
        }
    }
    for (CRectangularArea& rect : inverted) {
        rect = CRectangularArea::IntersectionOf(rect, contextRect);
    }

    // Filtered by size; of two overlapping rectangles the smaller one becomes a side rectangle.
    const auto tooSmall = [](const CRectangularArea& rect, int w, int hh, long long a) {
        return rect.Width() < w || rect.Height() < hh || static_cast<long long>(rect.Area()) < a;
    };
    inverted.erase(std::remove_if(inverted.begin(), inverted.end(),
                                  [&](const auto& r) { return tooSmall(r, 4 * t, 2 * t, 25LL * t * t); }),
                   inverted.end());
    CRects side;
    for (size_t i = 0; i < inverted.size(); i++) {
        for (size_t j = i + 1; j < inverted.size();) {
            if (!inverted[i].Intersects(inverted[j])) {
                j++;
                continue;
            }
            if (inverted[j].Area() <= inverted[i].Area()) {
                side.push_back(inverted[j]);
                inverted.erase(inverted.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                side.push_back(inverted[i]);
                inverted.erase(inverted.begin() + static_cast<std::ptrdiff_t>(i));
                j = i + 1;
            }
        }
    }
    inverted.erase(std::remove_if(inverted.begin(), inverted.end(),
                                  [&](const auto& r) { return tooSmall(r, 8 * t, 3 * t, 100LL * t * t); }),
                   inverted.end());
    if (inverted.empty()) {
        return false;
    }
    for (size_t i = 0; i < inverted.size(); i++) {
        for (size_t j = i + 1; j < inverted.size(); j++) {
            if (inverted[i].Intersects(inverted[j])) {
                return false;
            }
        }
    }
    side.erase(std::remove_if(side.begin(), side.end(),
                              [&](const CRectangularArea& rect) {
                                  int count = 0;
                                  bool inside = false;
                                  for (const CRectangularArea& v : inverted) {
                                      if (rect.Intersects(v)) {
                                          count++;
                                          inside = inside || rect.IsWithinWithMargins(v, 0, 0);
                                      }
                                  }
                                  return rect.IsEmpty() || count != 1 || inside;
                              }),
               side.end());

    // Anchored at the corners of the area.
    const CRectangularArea a = CRectangularArea::FromRect(area.Region().GetBoundingRect());
    CRects groups[4];
    Rgn::CRegion taken;
    for (const CRectangularArea& v : inverted) {
        const CRectangularArea corners[4] = {
                CRectangularArea(a.left, a.top, v.right, v.bottom), CRectangularArea(v.left, a.top, a.right, v.bottom),
                CRectangularArea(a.left, v.top, v.right, a.bottom), CRectangularArea(v.left, v.top, a.right, a.bottom)};
        for (int c = 0; c < 4; c++) {
            if (!corners[c].IsEmpty() && !OverlapsAny(corners[c], normal)) {
                groups[c].push_back(v);
                taken.AddRect(corners[c].ToRect());
                break;
            }
        }
    }
    std::vector<Rgn::CRegion> regions[4];
    for (int c = 0; c < 4; c++) {
        OrderInRows(groups[c]);
        for (const CRectangularArea& v : groups[c]) {
            Rgn::CRegion own(v.ToRect());
            for (const CRectangularArea& extra : side) {
                if (extra.Intersects(v)) {
                    own.AddRect(extra.ToRect());
                    taken.AddRect(extra.ToRect());
                }
            }
            Rgn::CRegion clipped;
            Rgn::Intersect(clipped, own, area.Region());
            if (!clipped.IsEmpty()) {
                regions[c].push_back(clipped);
            }
        }
    }
    Rgn::CRegion remaining;
    Rgn::Subtract(remaining, area.Region(), taken);
    if (remaining.IsEmpty() || (regions[0].empty() && regions[1].empty() && regions[2].empty() && regions[3].empty())) {
        return false;
    }

    // A rule running on across the boundary ties the two sides into one layout.
    const OxObj::CRect takenRect = taken.GetBoundingRect();
    const OxObj::CRect remainingRect = remaining.GetBoundingRect();
    for (bool vertical : {false, true}) {
        std::vector<CImageObject*> crossing;
        for (CImageObjectList* list : {static_cast<CImageObjectList*>(&objects.BlackSeparators()),
                                       static_cast<CImageObjectList*>(&objects.DottedSeparators()),
                                       static_cast<CImageObjectList*>(&objects.GradientSeparators())}) {
            for (CImageObject* rule = list->First(); rule; rule = rule->Next()) {
                if (rule->IsVertical() != vertical) {
                    continue;
                }
                OxObj::CRect grown = rule->Rect().ToRect();
                if (vertical) {
                    grown.Inflate(0, s1 / 2);
                } else {
                    grown.Inflate(s1 / 2, 0);
                }
                if (!taken.IntersectsRect(grown) || !remaining.IntersectsRect(grown)) {
                    continue;
                }
                const auto across = [&](const OxObj::CRect& box) {
                    return vertical ? rule->left >= box.left - s1 / 2 && rule->right <= box.right + s1 / 2
                                    : rule->top >= box.top - s1 / 2 && rule->bottom <= box.bottom + s1 / 2;
                };
                if (!across(takenRect) || !across(remainingRect)) {
                    continue;
                }
                int sameLine = 0;
                for (CImageObject* earlier : crossing) {
                    sameLine += CImageObject::AreParallelAndApart(*earlier, *rule, s1) ? 1 : 0;
                }
                if (sameLine >= 2) {
                    return false;
                }
                crossing.push_back(rule);
            }
        }
    }

    for (int c = 0; c < 2; c++) {
        for (const Rgn::CRegion& region : regions[c]) {
            area.AddLast(new CPageArea(region, AK_Inverted));
        }
    }
    area.AddLast(new CPageArea(remaining));
    for (int c = 2; c < 4; c++) {
        for (const Rgn::CRegion& region : regions[c]) {
            area.AddLast(new CPageArea(region, AK_Inverted));
        }
    }
    return true;
}
