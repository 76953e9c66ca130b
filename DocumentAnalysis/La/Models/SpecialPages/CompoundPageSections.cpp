// The section partition of a compound page: horizontal bands stacked one above the
// other. Bounds come from the section finder; the bands are grown to their blocks and
// to nearby rules, merged while the split between two of them is weak or a scrap of
// garbage bridges them, and rated. A clear split is applied at once; a doubtful finer
// one becomes an alternative state when it reads better than the plain area.

#include <algorithm>
#include <climits>

#include "Core/Extraction/SectionFinder.h"
#include "Core/Objects/SeparatorLines.h"
#include "Export/RoundingDivisions.h"
#include "Models/Search/DocumentModelInstanceComparator.h"
#include "Models/SpecialPages/CompoundPageDocumentModelGenerator.h"
#include "OxObj/Exception.h"

namespace {

// Cuts an area into stacked bands in three stages. Text intervals, rules and inverted zones go to
// a section finder; its bounds are turned into rated bands twice, once with a strict and once with
// a lenient threshold; the strict bands then become child areas. If the lenient bands differ, they
// are first tried on a copy of the whole area tree, which must happen while the original area is
// still undivided. Band building relies on sorted bounds and on neighbouring sections storing the
// same split rating on both sides.
const char* const sourceName = "CompoundPageSections";

using CSection = CCompoundPageDocumentModelGenerator::CSection;
using CPageArea = CCompoundPageDocumentModelGenerator::CPageArea;
using CBands = std::vector<std::pair<int, int>>;

// The body models of a plain reading of an area.
constexpr std::uint32_t bodyModels = 0x40001300;

// The band test uses the block's rectangle, and the region test keeps out blocks that lie beside
// an irregular region though inside its bounding box. A block reaching into two bands meets both
// and is listed in both sections.
bool MeetsBand(CRXYCBlock& block, const CRectangularArea& band, const Rgn::CRegion& region) {
    return block.Rect().Intersects(band) && region.IntersectsRect(block.Rect().ToRect());
}

// The horizontal separators of a list that no vertical separator of the list crosses.
void CollectUncrossedHorizontal(CImageObjectList& list, std::vector<CImageObject*>& found) {
    for (CImageObject* object = list.First(); object; object = object->Next()) {
        if (object->IsVertical()) {
            continue;
        }
        bool crossed = false;
        for (CImageObject* other = list.First(); other && !crossed; other = other->Next()) {
            // A crossing is looked for within the same list only, so a dotted vertical does not
            // disqualify a black horizontal rule. Crossed rules are more likely part of a grid
            // than a border between sections.
            crossed = other->IsVertical() && other->Rect().Intersects(object->Rect());
        }
        if (!crossed) {
            found.push_back(object);
        }
    }
}

// Merges section i + 1 into section i.
void MergeDown(std::vector<CSection>& sections, size_t i) {
    CSection& upper = sections[i];
    CSection& lower = sections[i + 1];
    upper.bottom = std::max(upper.bottom, lower.bottom);
    for (CRXYCBlock* block : lower.blocks) {
        upper.blocks.Add(block);
    }
    // The merged section takes over the lower one's rating towards the next section, which keeps
    // it equal to that section's own value for the split above. This has to come before the erase,
    // after which the reference to the lower section no longer denotes it.
    upper.below = lower.below;
    sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(i) + 1);
}

// The limits that keep a section's new top and bottom between its neighbours.
int UpperLimit(const std::vector<CSection>& sections, size_t i, int areaTop) {
    // The neighbour's current edge is read, so growth already given to an earlier section limits
    // the next one. The first section is limited by the area's top instead.
    return i == 0 ? areaTop : sections[i - 1].bottom;
}
int LowerLimit(const std::vector<CSection>& sections, size_t i, int areaBottom) {
    return i + 1 == sections.size() ? areaBottom : sections[i + 1].top;
}

} // namespace

// Returns the final bands as top and bottom pairs, or an empty list if fewer than two sections
// remain or a check fails. The threshold is the lowest split rating that keeps two sections apart,
// so a lower one leaves more sections. The quality starts at the maximum and is multiplied down
// per split; it describes a partition only when bands are returned.
CBands CCompoundPageDocumentModelGenerator::BuildSections(CPageArea& area, const CBands& bounds, CQuality threshold,
                                                          CQuality& quality) {
    quality = CQuality::Maximum;
    CRXYCCoverage* coverage = area.Coverage();
    if (!coverage) {
        OX_INTERNAL_ERROR_AT(sourceName, 80);
        return {};
    }
    int s1 = 0, s2 = 0;
    AreaSizes(area, s1, s2);
    const Rgn::CRegion& region = area.Region();
    const OxObj::CRect rect = region.GetBoundingRect();
    const CRectangularArea contextRect = Context().GetRegionRect();

    // The bands between the bounds, with their blocks.
    std::vector<CSection> sections;
    int top = rect.top;
    // Each bound is a gap given as start and end, so n bounds make n + 1 bands. An area of 0..1000
    // with gaps 300..320 and 600..650 gives 0..300, 320..600 and 650..1000. Unsorted bounds would
    // produce inverted bands.
    for (const auto& bound : bounds) {
        sections.push_back(CSection{top, bound.first, {}, CQuality(), CQuality()});
        top = bound.second;
    }
    sections.push_back(CSection{top, rect.bottom, {}, CQuality(), CQuality()});
    // Runs backwards so that erasing a band without blocks does not shift the ones still to be
    // visited.
    for (size_t i = sections.size(); i-- > 0;) {
        CSection& section = sections[i];
        const CRectangularArea band(rect.left, section.top, rect.right, section.bottom);
        if (!band.IsEmpty() && region.IntersectsRect(band.ToRect())) {
            for (int b = 0; b < coverage->GetBlockCount(); b++) {
                if (MeetsBand(*coverage->GetBlock(b), band, region)) {
                    section.blocks.Add(coverage->GetBlock(b));
                }
            }
        }
        if (section.blocks.IsEmpty()) {
            sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // Grown to their blocks, not past the neighbours.
    for (size_t i = 0; i < sections.size(); i++) {
        CSection& section = sections[i];
        int blockTop = INT_MAX;
        int blockBottom = INT_MIN;
        for (CRXYCBlock* block : section.blocks) {
            blockTop = std::min<int>(blockTop, block->top);
            blockBottom = std::max<int>(blockBottom, block->bottom);
        }
        // A block that reaches past the neighbour's edge leaves the section's top as it was; the
        // edge is not moved part of the way. The bottom follows the same rule.
        if (blockTop < section.top && blockTop >= UpperLimit(sections, i, rect.top)) {
            section.top = blockTop;
        }
        if (blockBottom > section.bottom && blockBottom <= LowerLimit(sections, i, rect.bottom)) {
            section.bottom = blockBottom;
        }
    }

    // Grown to the rules that run beside them.
    CExtractedImageObjects& objects = Context().GetObjects();
    for (size_t i = 0; i < sections.size(); i++) {
        CSection& section = sections[i];
        // The band is as wide as the whole context, not just the area, so rules standing next to
        // the area can stretch a section as well.
        const CRectangularArea band(contextRect.left, section.top, contextRect.right, section.bottom);
        const int upper = UpperLimit(sections, i, rect.top);
        const int lower = LowerLimit(sections, i, rect.bottom);
        int newTop = INT_MAX;
        int newBottom = INT_MIN;
        for (CImageObjectList* list : {&objects.BlackSeparators(), &objects.DottedSeparators()}) {
            for (CImageObject* rule = list->First(); rule; rule = rule->Next()) {
                if (!rule->Rect().Intersects(band) ||
                    !Context().Region.IntersectsRect(CRectangularArea::IntersectionOf(rule->Rect(), band).ToRect())) {
                    continue;
                }
                // The two ends of a rule are judged separately. One that starts within the limits
                // but runs on past the next section can still raise the top, while its lower end
                // is ignored.
                if (rule->top >= upper) {
                    newTop = std::min<int>(newTop, rule->top);
                }
                if (rule->bottom <= lower) {
                    newBottom = std::max<int>(newBottom, rule->bottom);
                }
            }
        }
        if (newTop < section.top) {
            section.top = newTop;
        }
        if (newBottom != INT_MIN && newBottom > section.bottom) {
            section.bottom = newBottom;
        }
    }

    // Merged while the split between two sections is weak.
    for (size_t i = 0; i + 1 < sections.size();) {
        // The rating is written to both sides of the split, below the upper section and above the
        // lower one. The final pass checks that the two agree, so a change to one must be matched
        // in the other.
        CQuality split = GetStackedQuality(sections[i], sections[i + 1], s1, s2);
        sections[i].below = split;
        sections[i + 1].above = split;
        if (split >= threshold) {
            i++;
            continue;
        }
        MergeDown(sections, i);
        // The merged section has not been rated against its new lower neighbour yet, so the
        // inherited value is cleared. The outer loop stays at this index and rates that pair next.
        sections[i].below = CQuality();
        while (i > 0) {
            // A merge changes the blocks, edges and typical sizes of the section, so a split above
            // it that passed earlier may now fail. The loop works upwards until a split holds or
            // the first section is reached.
            split = GetStackedQuality(sections[i - 1], sections[i], s1, s2);
            sections[i - 1].below = split;
            sections[i].above = split;
            if (split >= threshold) {
                break;
            }
            MergeDown(sections, i - 1);
            i--;
            sections[i].below = CQuality();
        }
    }

    // Merged where a garbage block bridges the gap close to both sections.
    for (size_t i = sections.size(); i-- > 1;) {
        CSection& upper = sections[i - 1];
        CSection& lower = sections[i];
        const auto edges = [](const CSection& section, int& left, int& right) {
            left = INT_MAX;
            right = INT_MIN;
            for (CRXYCBlock* block : section.blocks) {
                left = std::min<int>(left, block->left);
                right = std::max<int>(right, block->right);
            }
        };
        int upperLeft = 0, upperRight = 0, lowerLeft = 0, lowerRight = 0;
        edges(upper, upperLeft, upperRight);
        edges(lower, lowerLeft, lowerRight);
        // Horizontally this is the range the two sections share, vertically the space between
        // them. Sections with no shared range give left >= right, which leaves little chance for a
        // bridge.
        const CRectangularArea gap(std::max(upperLeft, lowerLeft), upper.bottom, std::min(upperRight, lowerRight),
                                   lower.top);
        int upperS1 = 0, upperS2 = 0, lowerS1 = 0, lowerS2 = 0;
        MedianSizes(upper.blocks, s1, s2, upperS1, upperS2);
        MedianSizes(lower.blocks, s1, s2, lowerS1, lowerS2);
        const auto near = [](CRXYCBlock* garbage, const CSection& section, int tolerance) {
            for (CRXYCBlock* block : section.blocks) {
                if (garbage->Rect().IntersectsWithTolerance(block->Rect(), tolerance, tolerance)) {
                    return true;
                }
            }
            return false;
        };
        bool bridged = false;
        for (CRXYCBlock* garbage : area.GarbageBlocks()) {
            // The garbage has to cover the full height of the gap, touch its width and lie within
            // one text size of a block in each section. For a gap of 300..320, a scrap at 290..330
            // qualifies by height, one at 305..330 does not.
            if (garbage->top <= gap.top && garbage->bottom >= gap.bottom && garbage->left < gap.right &&
                gap.left < garbage->right && near(garbage, upper, upperS1) && near(garbage, lower, lowerS1)) {
                bridged = true;
                break;
            }
        }
        if (bridged) {
            MergeDown(sections, i - 1);
        }
    }

    // Has to run before the overlap check below, because sections stretched to rules may end up
    // touching.
    ExpandToSeparatorLines(sections, rect.top, rect.bottom, s1);

    // Sections that now overlap are one.
    for (size_t i = sections.size(); i-- > 1;) {
        // Touching counts as overlap, so 0..300 and 300..500 become one section: with no space
        // left between them there is no gap to cut in.
        if (sections[i - 1].bottom >= sections[i].top) {
            MergeDown(sections, i - 1);
        }
    }
    if (sections.size() <= 1) {
        return {};
    }

    // The final bands, their edges snapped into the split gaps next to them, and the quality.
    const int margin = FractionOfPointsToPixels(3, 2, GetResolution());
    CBands bands;
    for (const CSection& section : sections) {
        int bandTop = section.top;
        int bandBottom = section.bottom;
        for (CRXYCBlock* block : section.blocks) {
            if (block->TopSplitPoint && !block->TopSplitPoint->BoundingRect.IsEmpty()) {
                const int edge = block->TopSplitPoint->BoundingRect.top;
                // Among split points within the margin, the edge nearest to the section wins. With
                // a top of 500 and a margin of 6, edges at 495 and 497 give 497, and one at 493 is
                // ignored. The bottom is treated the same way in the other direction.
                if (edge < section.top && edge >= section.top - margin && (bandTop == section.top || edge > bandTop)) {
                    bandTop = edge;
                }
            }
            if (block->BottomSplitPoint && !block->BottomSplitPoint->BoundingRect.IsEmpty()) {
                const int edge = block->BottomSplitPoint->BoundingRect.bottom;
                if (edge > section.bottom && edge <= section.bottom + margin &&
                    (bandBottom == section.bottom || edge < bandBottom)) {
                    bandBottom = edge;
                }
            }
        }
        // Snapping could push a band into the one before it, so its top is held at the previous
        // bottom. If that leaves no height, the whole partition is given up.
        if (!bands.empty()) {
            bandTop = std::max(bandTop, bands.back().second);
        }
        if (bandTop >= bandBottom) {
            OX_INTERNAL_ERROR_AT(sourceName, 250);
            return {};
        }
        bands.emplace_back(bandTop, bandBottom);
    }
    for (size_t i = 0; i + 1 < sections.size(); i++) {
        const CQuality split = sections[i].below;
        // An unset or unequal pair means that a merge lost track of a split's rating, and the
        // product below would then be built on a wrong value.
        if (!split.IsSet() || split != sections[i + 1].above) {
            OX_INTERNAL_ERROR_AT(sourceName, 262);
            return {};
        }
        // Combining with 768 softens the cost of each cut to 768 + split / 4: a split of 768
        // counts as 960 and one of 512 as 896. Two splits of 768 leave about 900.
        quality = CQuality::Product(quality, CQuality::CombineIndependent(CQuality::Level(768), split));
    }
    return bands;
}

// Stretches a section over a horizontal rule lying in the gap next to it, if that rule continues a
// line already present in the section. It works on the sections in place, from the top down, and
// never moves an edge past a neighbour's current one.
void CCompoundPageDocumentModelGenerator::ExpandToSeparatorLines(std::vector<CSection>& sections, int areaTop,
                                                                 int areaBottom, int tolerance) {
    const CRectangularArea contextRect = Context().GetRegionRect();
    const Rgn::CRegion& contextRegion = Context().Region;
    const auto meets = [&](const CImageObject& rule, int top, int bottom) {
        const CRectangularArea band(contextRect.left, top, contextRect.right, bottom);
        return rule.Rect().Intersects(band) &&
               contextRegion.IntersectsRect(CRectangularArea::IntersectionOf(rule.Rect(), band).ToRect());
    };
    CExtractedImageObjects& objects = Context().GetObjects();
    for (size_t i = 0; i < sections.size(); i++) {
        CSection& section = sections[i];
        const int upper = UpperLimit(sections, i, areaTop);
        const int lower = LowerLimit(sections, i, areaBottom);
        int newTop = INT_MAX;
        int newBottom = INT_MIN;
        for (CImageObjectList* list : {&objects.BlackSeparators(), &objects.DottedSeparators()}) {
            for (CImageObject* rule = list->First(); rule; rule = rule->Next()) {
                if (rule->IsVertical()) {
                    continue;
                }
                // The rule must lie entirely between the neighbour's edge and this section. Rules
                // inside the section, or reaching across its edge, are not candidates here.
                const bool above =
                        rule->top >= upper && rule->bottom <= section.top && meets(*rule, upper, section.top);
                const bool below =
                        rule->top >= section.bottom && rule->bottom <= lower && meets(*rule, section.bottom, lower);
                if (!above && !below) {
                    continue;
                }
                bool paired = false;
                for (CImageObject* other = list->First(); other && !paired; other = other->Next()) {
                    // The partner has to be another horizontal rule of the same list that meets
                    // the section's own band and lies on the same line within the tolerance. A
                    // rule in the gap without a partner may just as well be the divider, so it
                    // does not stretch the section.
                    paired = other != rule && !other->IsVertical() && meets(*other, section.top, section.bottom) &&
                             IsOnSameLine(*rule, *other, tolerance);
                }
                if (!paired) {
                    continue;
                }
                if (above) {
                    newTop = std::min<int>(newTop, rule->top);
                }
                if (below) {
                    newBottom = std::max<int>(newBottom, rule->bottom);
                }
            }
        }
        if (newTop < section.top && newTop >= upper) {
            section.top = newTop;
        }
        if (newBottom != INT_MIN && newBottom > section.bottom && newBottom <= lower) {
            section.bottom = newBottom;
        }
    }
}

// Adds one child per band to the area. Each band is cut with the area's region, so the children
// keep an irregular outline, and the strips between bands belong to no child. The quality is
// multiplied into the root once for the whole cut, not per child.
void CCompoundPageDocumentModelGenerator::SplitBySections(CPageArea& area, CPageArea& root, const CBands& bands,
                                                          CQuality quality) {
    const OxObj::CRect rect = area.Region().GetBoundingRect();
    for (const auto& band : bands) {
        Rgn::CRegion part;
        Rgn::Intersect(part, area.Region(), Rgn::CRegion(OxObj::CRect(rect.left, band.first, rect.right, band.second)));
        area.AddLast(new CPageArea(part));
    }
    root.MultiplySplitQuality(quality);
}

// Returns true only if the area itself was divided. On false an alternative may still have been
// appended to newStates, so callers cannot take false to mean that nothing was produced.
bool CCompoundPageDocumentModelGenerator::SplitIntoSections(CPageArea& area, CPageArea& root,
                                                            std::vector<CPageArea*>& newStates) {
    CRXYCCoverage* coverage = area.Coverage();
    if (!coverage) {
        OX_INTERNAL_ERROR_AT(sourceName, 300);
        return false;
    }
    const Rgn::CRegion& region = area.Region();
    const CRectangularArea rect = CRectangularArea::FromRect(region.GetBoundingRect());
    CExtractedImageObjects& objects = Context().GetObjects();
    const int resolution = objects.ExtractionResolution();
    const int sixPoints = FractionOfPointsToPixels(6, 1, resolution);

    // The section bounds.
    CSectionFinder finder(rect, resolution);
    for (int i = 0; i < coverage->GetBlockCount(); i++) {
        CRXYCBlock* block = coverage->GetBlock(i);
        // Blocks without a measured object height or without objects give no usable interval and
        // are passed over, as are those outside the region.
        if (!block->Rect().Intersects(rect) || !region.IntersectsRect(block->Rect().ToRect()) ||
            block->MedianObjectHeight() == -1 || block->ObjectsRect().IsEmpty()) {
            continue;
        }
        // Six points is the floor for the block's size, so specks do not make the finder's
        // distances tiny. For f = 40 the four values passed on are 20, 40, 15 and 30.
        const int f = std::max(block->MedianObjectHeight(), sixPoints);
        finder.AddInterval(block->ObjectsRect().top, block->ObjectsRect().bottom, f / 2, f, 3 * f / 8, 3 * f / 4);
    }
    if (Context().HasMode(0x200)) {
        for (CImageObject* rule = objects.BlackSeparators().First(); rule; rule = rule->Next()) {
            if (!rule->IsVertical() || rule->left < rect.left || rule->right > rect.right) {
                continue;
            }
            // Vertical rules are clipped to the area's height and entered like text of six points.
            // One that lies wholly above or below ends up with top >= bottom and is dropped.
            const int top = std::max<int>(rule->top, rect.top);
            const int bottom = std::min<int>(rule->bottom, rect.bottom);
            if (top < bottom) {
                finder.AddInterval(top, bottom, sixPoints / 2, sixPoints, 3 * sixPoints / 8, 3 * sixPoints / 4);
            }
        }
    }
    std::vector<CImageObject*> rules;
    // Gradient separators help to find bounds here, although growing and rating the sections looks
    // at black and dotted ones only.
    for (CImageObjectList* list : {static_cast<CImageObjectList*>(&objects.BlackSeparators()),
                                   static_cast<CImageObjectList*>(&objects.DottedSeparators()),
                                   static_cast<CImageObjectList*>(&objects.GradientSeparators())}) {
        CollectUncrossedHorizontal(*list, rules);
    }
    for (CImageObject* rule : rules) {
        if (rule->Rect().Intersects(rect) &&
            region.IntersectsRect(CRectangularArea::IntersectionOf(rule->Rect(), rect).ToRect())) {
            finder.AddObject(rule);
        }
    }
    for (CImageObject* zone = objects.InvertedZones().First(); zone; zone = zone->Next()) {
        finder.AddInvertedZone(zone);
    }
    OxObj::CArray<CSectionBand> found;
    finder.FindSections(found);
    if (found.IsEmpty()) {
        return false;
    }
    CBands bounds;
    for (const CSectionBand& band : found) {
        bounds.emplace_back(band.start, band.end);
    }
    // The band builder carries each bound's end over as the next band's top and needs them in
    // ascending order.
    std::sort(bounds.begin(), bounds.end());

    CQuality sureQuality;
    CQuality possibleQuality;
    // Both calls start from the same bounds. The strict run merges across any split below 768, the
    // lenient one only below 512, so splits rated between the two make the results differ.
    const CBands sure = BuildSections(area, bounds, CQuality::Level(768), sureQuality);
    const CBands possible = BuildSections(area, bounds, CQuality::Level(512), possibleQuality);
    if (sure.empty() && possible.empty()) {
        return false;
    }
    // Comes before the strict split is applied, because the alternative starts from a copy of the
    // tree in which this area must still be undivided. An identical partition is not tried again.
    if (!possible.empty() && sureQuality != possibleQuality && sure != possible) {
        TryPossibleSections(area, root, possible, possibleQuality, newStates);
    }
    if (sure.empty()) {
        return false;
    }
    SplitBySections(area, root, sure, sureQuality);
    return true;
}

// Applies the doubtful bands to a copy of the tree and keeps it only if the sections, read one by
// one, beat a plain reading of the undivided area. The original tree is left alone. The copy is
// deleted on each path except the last, where newStates receives the pointer and with it the duty
// to free it.
void CCompoundPageDocumentModelGenerator::TryPossibleSections(CPageArea& area, CPageArea& root, const CBands& bands,
                                                              CQuality quality, std::vector<CPageArea*>& newStates) {
    CPageArea* copy = root.CopyState();
    CPageArea* counterpart = CPageArea::FindCorresponding(root, *copy, &area);
    if (!counterpart) {
        delete copy;
        return;
    }
    SplitBySections(*counterpart, *copy, bands, quality);
    if (!counterpart->HasChildren()) {
        OX_INTERNAL_ERROR_AT(sourceName, 400);
        delete copy;
        return;
    }
    FinishArea(*counterpart);
    // In pre-order a node's first child follows it, so partitioning of the copy carries on with
    // the new sections and does not visit the divided area again.
    copy->PartitionCursor = counterpart->NextInPreOrder();

    const std::uint32_t mask = bodyModels & Context().AllowedModels;
    std::vector<CDocumentModelInstance*> parts;
    // Holds the references that keep the readings alive while the parallel list passes them on as
    // plain pointers.
    std::vector<CDocumentModelInstancePtr> kept;
    for (CPageArea* section = counterpart->First(); section; section = section->Next()) {
        CDocumentModelInstancePtr reading = RunNestedSearch(section->Region(), false, mask, CQuality::Level(512));
        // One section without an acceptable reading rejects the whole alternative, since the
        // compound could not be rated against the plain reading.
        if (reading.IsNull()) {
            delete copy;
            return;
        }
        kept.push_back(reading);
        parts.push_back(reading.Get());
    }
    // This compound serves the comparison only. What gets stored is the divided tree, not the
    // readings made here.
    CDocumentModelInstancePtr compound(
            new CCompoundPageInstance(area.Region(), Context().Store, parts, CalculateCompoundQuality(parts)));
    CDocumentModelInstancePtr plain = RunNestedSearch(area.Region(), false, mask, CQuality::Level(512));
    const CDocumentModelInstanceComparator comparator(Context());
    // If the area cannot be read as a whole, the divided version wins without a comparison.
    // Otherwise it must be strictly preferred by the comparator, and in other cases the copy is
    // dropped.
    if (plain.IsNull() || comparator.IsBetter(compound.Get(), plain.Get())) {
        newStates.push_back(copy);
    } else {
        delete copy;
    }
}
