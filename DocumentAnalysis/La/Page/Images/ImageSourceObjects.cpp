/*
 * Turns the objects extracted from a page into old image objects, spread over nine numbered lists
 * at the reduced scale, and sets the image that goes with them as the image source's reduced
 * image. FillImageSourceObjects drives the work, with one converter for each kind of source. The
 * usual path of a converter is to test the clip region in source coordinates, append the new
 * object, set its class bits and statistics, then scale it and drop it if nothing is left. The
 * order of the steps matters: list 9 shapes the image, and list 8 is later cloned into list 3.
 */
#include "Page/Images/ImageSourceObjects.h"

#include <algorithm>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "Legacy/La7/ImageSourceConversions.h"
#include "OxObj/Exception.h"
#include "Core/Extraction/CoarseSimpleObjects.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/OldObjectLists.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"
#include "Core/Objects/XTextImageObject.h"

namespace {

// Marks statistics worked out from a shape or an estimate instead of counted pixels. ConvertWord
// and ConvertZones set it, and ConvertSimpleObjects turns it into class bit 20.
constexpr std::uint16_t StatisticsFromOutline = 0x10;
// Read from the flags of simple objects and words, where it becomes class bit 23.
constexpr std::uint32_t InvertedObjectFlag = 0x1;

// A null clip keeps every object. The test uses the unscaled rectangle, so the clip region has to
// be in the coordinates of the source objects, and an object that only partly meets the clip is
// kept whole.
bool IsClippedAway(const CImageObject& object, const Rgn::CRegion* clip) {
    return clip != nullptr && !clip->IntersectsRect(object.ToRect());
}

// Objects of both kinds can be cast to CSimpleImageObject, which ConvertSimpleObjects relies on
// after this test.
bool IsSimple(const CImageObject* object) {
    return object->Kind() == IOK_Simple || object->Kind() == IOK_NonRectangularSimple;
}

// Called ahead of the casts in the converters: an object of a wrong kind would otherwise be read
// as a class it does not have.
void CheckKind(bool expected) {
    if (!expected) {
        OX_INTERNAL_ERROR();
    }
}

// Scales the new object and deletes it when it came out empty or, unless only its
// rectangle counts, without black pixels, row runs or column runs.
void ScaleOrDrop(COldImageObject* old, const OxObj::rational& scale, bool rectangleOnly) {
    // The counts are tested after the scaling, because a small object can have a size or a count
    // at full scale and none at the reduced one. The object is already in its target list and the
    // list is not told of the deletion here, so the code counts on destruction to unlink it.
    // Callers must not touch the pointer afterwards.
    old->Scale(scale);
    const CComponentStatistics& s = old->Statistics();
    if (old->IsEmpty() || (!rectangleOnly && (s.blackPixels == 0 || s.horizontalRuns == 0 || s.verticalRuns == 0))) {
        delete old;
    }
}

// The region of a zone or a non-rectangular simple object; null for other kinds.
const Rgn::CRegion* RegionOf(const CImageObject* object) {
    // The pointer refers to the object's own region and is valid only while the object lives.
    // Callers take null as the sign of a wrong kind.
    if (object->Kind() == IOK_InvertedZone) {
        return &static_cast<const CInvertedZoneImageObject*>(object)->Region();
    }
    if (object->Kind() == IOK_NonRectangularSimple) {
        return &static_cast<const CNonRectangularSimpleImageObject*>(object)->Region();
    }
    return nullptr;
}

// The list gets the object before it is filled in. The returned pointer serves for setting it up,
// and an object that turns out to be unwanted has to be deleted again.
COldImageObject* Append(const CRectangularArea& rect, CImageObjectList& target) {
    auto* old = new COldImageObject(rect);
    target.AddLast(old);
    return old;
}

} // namespace

// Numbers start at 1 while the array starts at 0, so list 9 is lists[8].
CImageObjectList& CImageSourceObjects::List(int number) {
    if (number < 1 || number > ListCount) {
        OX_INTERNAL_ERROR();
    }
    return lists[number - 1];
}

void ConvertComponents(const CConnectedComponentList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                       const OxObj::rational& scale) {
    for (const CConnectedComponentList::CNode* node = source.First(); node != nullptr; node = node->next) {
        const CRectangularArea rect = node->payload->Rect();
        if (clip != nullptr && !clip->IntersectsRect(rect.ToRect())) {
            continue;
        }
        COldImageObject* old = Append(rect, target);
        // Merging into fresh statistics gives the new object counts of its own, so scaling them
        // leaves those of the source record as they were.
        CComponentStatistics statistics;
        statistics.Merge(node->payload->Statistics());
        old->SetStatistics(statistics);
        ScaleOrDrop(old, scale, false);
    }
}

void ConvertSimpleObjects(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                          const OxObj::rational& scale) {
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        CheckKind(IsSimple(object));
        if (IsClippedAway(*object, clip)) {
            continue;
        }
        const auto& simple = static_cast<const CSimpleImageObject&>(*object);
        COldImageObject* old = Append(simple.Rect(), target);
        CComponentStatistics statistics;
        statistics.Merge(CImageObjectClassifierBase::GetStatistics(object));
        old->SetStatistics(statistics);
        CImageObjectClassBits bits = simple.ClassBits();
        if ((simple.Flags() & InvertedObjectFlag) != 0) {
            bits.Assign(ClassBit23);
        }
        // Only the first component is looked at, and an object without components gets no bit 20
        // from this test.
        const CConnectedComponentList::CNode* first = simple.Components().First();
        if (first != nullptr && (first->payload->Statistics().flags & StatisticsFromOutline) != 0) {
            bits.Assign(ClassBit20);
        }
        old->ClassBitsForUpdate() = bits;
        ScaleOrDrop(old, scale, false);
    }
}

void ConvertDottedSeparators(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                             const OxObj::rational& scale) {
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        CheckKind(object->Kind() == IOK_DottedSeparator);
        if (IsClippedAway(*object, clip)) {
            continue;
        }
        const auto& separator = static_cast<const CDottedSeparatorImageObject&>(*object);
        COldImageObject* old = Append(separator.Rect(), target);
        old->ClassBitsForUpdate() = ClassBit6 | (separator.IsVertical() ? ClassBit3 : ClassBit2);
        CComponentStatistics statistics;
        // The separator's own statistics are the sum over its dots. ScaleOrDrop judges the
        // separator by them and would delete it if it had no black pixels or runs.
        for (const CConnectedComponentList::CNode* dot = separator.Dots().First(); dot != nullptr; dot = dot->next) {
            statistics.Merge(dot->payload->Statistics());
        }
        old->SetStatistics(statistics);
        // The dots get no clip region of their own: once the separator's rectangle meets the clip,
        // its dots are taken over even where they lie outside it.
        ConvertComponents(separator.Dots(), old->Parts(), nullptr, scale);
        ScaleOrDrop(old, scale, false);
    }
}

void ConvertStrongSeparators(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                             const OxObj::rational& scale) {
    // 716 of 1024 is about 0.70. A separator of exactly this quality is kept, because the test
    // below is a strict less-than.
    const CQuality strong = CQuality::Level(716);
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const auto* separator = dynamic_cast<const CQualifiedImageObject*>(object);
        CheckKind(separator != nullptr);
        if (IsClippedAway(*object, clip) || separator->Quality() < strong) {
            continue;
        }
        COldImageObject* old = Append(object->Rect(), target);
        old->ClassBitsForUpdate() = ClassBit5;
        // No statistics were set for this object, so only its rectangle may decide whether it
        // stays.
        ScaleOrDrop(old, scale, true);
    }
}

void ConvertZoneRectangles(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                           const OxObj::rational& scale) {
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const Rgn::CRegion* region = RegionOf(object);
        CheckKind(region != nullptr);
        if (IsClippedAway(*object, clip)) {
            continue;
        }
        OxObj::CArray<OxObj::CRect> rects;
        // The clip was tested against the rectangle of the whole zone, so single rectangles of a
        // kept zone may lie outside it. A region made of three rectangles gives three objects.
        region->GetRects(rects);
        for (const OxObj::CRect& rect : rects) {
            ScaleOrDrop(Append(CRectangularArea(rect.left, rect.top, rect.right, rect.bottom), target), scale, true);
        }
    }
}

namespace {

// One supplied word: the scaled rectangle, the letter classes and estimated statistics.
void ConvertWord(const CImageObject& object, CImageObjectList& target, const Rgn::CRegion* clip,
                 const OxObj::rational& scale) {
    CheckKind(object.Kind() == IOK_XText);
    if (IsClippedAway(object, clip)) {
        return;
    }
    const auto& word = static_cast<const CXTextImageObject&>(object);
    // The rectangle is scaled here and the statistics below are worked out from the scaled size.
    // The object must therefore not go through ScaleOrDrop, which would scale it a second time.
    COldImageObject* old = Append(ScaleRect16(word.Rect(), scale), target);
    CImageObjectClassBits bits(ClassBit30 | ClassBit20);
    // A word of minimum quality gets bit 0 on top of bits 30 and 20. Any other word gets bits 7, 8
    // and 11, with bit 15 for a single punctuation mark or bits 9 and 12 for the rest; ClassBit9 |
    // ClassBit12 is one operand of the conditional.
    if (static_cast<int>(word.Quality()) == CQuality::Minimum) {
        bits.Assign(ClassBit0);
    } else {
        bits.Assign(ClassBit7 | ClassBit8 | ClassBit11);
        bits.Assign(LA7::IsSinglePunctuation(word) ? ClassBit15 : ClassBit9 | ClassBit12);
    }
    if ((word.Flags() & InvertedObjectFlag) != 0) {
        bits.Assign(ClassBit23);
    }
    old->ClassBitsForUpdate() = bits;
    // What is added is the address of each of the word's own letter records, so the source word
    // has to live as long as these letters are in use.
    for (const CXTextObject& letter : word.Words()) {
        old->Letters().Add(&letter);
    }
    const int h = old->Height();
    const int w = old->Width();
    CComponentStatistics statistics;
    // A word 60 pixels wide and 20 high is given 300 black pixels, 70 row runs, 90 column runs and
    // a maximum of 20. The lower limit of 1 matters for tiny words: 3 by 1 pixels would otherwise
    // give 3 / 4 = 0 black pixels.
    statistics.blackPixels = std::max(1, h * w / 4);
    statistics.horizontalRuns = std::max(1, h * 7 / 2);
    statistics.verticalRuns = std::max(1, w * 3 / 2);
    statistics.maximum = static_cast<std::int16_t>(std::max(1, w / 3));
    statistics.flags = StatisticsFromOutline;
    old->SetStatistics(statistics);
    // Being empty is the only ground for dropping a word, since the estimated counts are at least
    // 1.
    if (old->IsEmpty()) {
        delete old;
    }
}

} // namespace

void ConvertWords(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                  const OxObj::rational& scale) {
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        ConvertWord(*object, target, clip, scale);
    }
}

void ConvertObjectsList(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                        const OxObj::rational& scale) {
    CImageObjectList simpleObjects;
    CImageObjectList words;
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // An object of another kind stops the conversion before anything reaches the target,
        // because this pass runs to its end first.
        CheckKind(IsSimple(object) || object->Kind() == IOK_XText);
        if (IsSimple(object)) {
            simpleObjects.AddLast(object->Clone(false));
        }
    }
    ConvertSimpleObjects(simpleObjects, target, clip, scale);
    // Words are converted from the source list itself, not from clones: their letter records are
    // passed on by address, and a local clone would be gone after the return.
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Kind() == IOK_XText) {
            ConvertWord(*object, target, clip, scale);
        }
    }
}

namespace {

// The reduction to the image source's scale.
struct CScaleContext {
    const CIndexedRLEImage& pageImage;
    // Dots per inch of the extraction, before the reduction; the page size below is in the same
    // pixels.
    int resolution;
    int level;
    int pageWidth;
    int pageHeight;

    // Level 1 gives 1/2 and level 2 gives 1/4, the same power of two by which the image source's
    // image is reduced.
    OxObj::rational Scale() const { return OxObj::rational(1, 1 << level); }
};

// Cuts the region into tiles of at most (c - 1) x (c - 1) pixels, c = 18 points at the
// page resolution, and makes them the object's parts at the object's scale: class bit
// 25 (attributes kept), cut to the object's rectangle.
void AddRegionTiles(const Rgn::CRegion& region, COldImageObject& object, const CScaleContext& context) {
    // At 300 dots per inch 18 points are 75 pixels, so the tiles are at most 74 by 74 pixels with
    // one blank row and column between them. A result of 0 would break the divisions below; the
    // larger side of the page is used instead, which leaves practically one tile.
    int c = PointsToPixels(18, context.resolution);
    if (c == 0) {
        c = std::max(context.pageWidth, context.pageHeight);
    }
    OxObj::CArray<OxObj::CRect> rects;
    region.GetRects(rects);
    // The tiles are drawn in black on a blank image of the page at extraction scale. The component
    // extraction below then finds them one by one, because the blank rows and columns keep them
    // from touching.
    OxObj::CPtr<CRLEImageBody> tiles(new CRLEImageBody(context.pageWidth, context.pageHeight));
    std::vector<RLELine::CRun> spans;
    std::vector<RLELine::CRun> row;
    for (int y = 0; y < context.pageHeight; y++) {
        row.clear();
        // Rows 0, c, 2c and so on stay blank, which parts the tiles from top to bottom.
        if (y % c != 0) {
            spans.clear();
            for (const OxObj::CRect& rect : rects) {
                if (rect.top <= y && y < rect.bottom) {
                    // The span is cut to the page. A rectangle that lies beside the page ends up
                    // with its start at or past its end and adds no run below.
                    spans.push_back(RLELine::CRun{static_cast<std::int16_t>(std::max(rect.left, 0)),
                                                  static_cast<std::int16_t>(std::min(rect.right, context.pageWidth))});
                }
            }
            // The runs of a row have to go from left to right, and the joining below compares a
            // piece only with the last run.
            std::sort(spans.begin(), spans.end(),
                      [](const RLELine::CRun& a, const RLELine::CRun& b) { return a.start < b.start; });
            for (const RLELine::CRun& span : spans) {
                // The span cut by the comb: columns j c to j c + c - 1 of every tile.
                for (int x = span.start; x < span.End();) {
                    // With c = 75, a span from 70 to 160 becomes 70 to 74, 75 to 149 and 150 to
                    // 160, ends excluded, so columns 74 and 149 stay blank.
                    const int tileEnd = std::min(x / c * c + c - 1, span.End());
                    if (x < tileEnd) {
                        // Joins pieces of touching spans inside one tile. A tile's pieces end
                        // before its blank column, so the first piece in the next tile opens a new
                        // run.
                        if (!row.empty() && row.back().End() >= x) {
                            row.back().end = static_cast<std::int16_t>(std::max<int>(row.back().End(), tileEnd));
                        } else {
                            row.push_back(
                                    RLELine::CRun{static_cast<std::int16_t>(x), static_cast<std::int16_t>(tileEnd)});
                        }
                    }
                    x = x / c * c + c;
                }
            }
        }
        // The terminator is added even to a row without runs, so the image gets one row for each y
        // and the tiles keep their height on the page.
        row.push_back(RLELine::Terminator);
        tiles->AppendRow(row.data());
    }
    CRLSAExtractor extractor(tiles, context.resolution, false);
    // Pieces cut off at the region's edges can be very small and still count as tiles, hence a
    // small size of zero and no statistical filter.
    extractor.SetSmallSize(OxObj::rational(0));
    extractor.SetStatisticalFilter(false);
    CConnectedComponentList components;
    extractor.ExtractComponents(components);
    ConvertComponents(components, object.Parts(), nullptr, context.Scale());
    CImageObject* part = object.Parts().First();
    while (part != nullptr) {
        // The successor is read first, because the part may be deleted below.
        CImageObject* next = CImageObjectList::Next(part);
        COldImageObject& old = static_cast<COldImageObject&>(*part);
        old.ClassBitsForUpdate().Reclassify(ClassBit25);
        // A tile can reach beyond the reduced object, so it is cut to the object's rectangle. For
        // this the object must already be at the reduced scale when the tiles are made.
        old.SetRect(CRectangularArea::IntersectionOf(old.Rect(), object.Rect()));
        if (old.IsEmpty()) {
            delete part;
        }
        part = next;
    }
}

// Zones: rectangle, the region's statistics, class bits 0 and 20, the region's tiles as parts.
void ConvertZones(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                  const CScaleContext& context) {
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const Rgn::CRegion* region = RegionOf(object);
        CheckKind(region != nullptr);
        if (IsClippedAway(*object, clip)) {
            continue;
        }
        COldImageObject* old = Append(object->Rect(), target);
        CComponentStatistics statistics;
        // The statistics describe a solid shape: the region's area as black pixels, one run for
        // each row and column, and the full width as maximum.
        statistics.blackPixels = region->Area();
        statistics.horizontalRuns = object->Height();
        statistics.verticalRuns = object->Width();
        statistics.maximum = static_cast<std::int16_t>(object->Width());
        statistics.flags = StatisticsFromOutline;
        old->SetStatistics(statistics);
        old->ClassBitsForUpdate() = ClassBit0 | ClassBit20;
        // The scaling and the test of ScaleOrDrop are repeated here because the caller has to know
        // whether the object survived: tiles are added only to one that did.
        old->Scale(context.Scale());
        const CComponentStatistics& s = old->Statistics();
        if (old->IsEmpty() || s.blackPixels == 0 || s.horizontalRuns == 0 || s.verticalRuns == 0) {
            delete old;
            continue;
        }
        AddRegionTiles(*region, *old, context);
    }
}

// Simple objects rebuilt at the reduced scale from the page image (at level 0 as they
// are); with tiles, each kept object gets the region tiles of its source as parts.
void ConvertSimpleObjectsReduced(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                                 const CScaleContext& context, bool withTiles) {
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (IsClippedAway(*object, clip)) {
            continue;
        }
        // One source at a time, so that each converted object is known with its source.
        CImageObjectList single;
        single.AddLast(object->Clone(false));
        CImageObjectList converted;
        // The clip was tested above on the source, so null is passed on from here.
        if (context.level == 0) {
            ConvertSimpleObjects(single, converted, nullptr, OxObj::rational(1));
        } else {
            CImageObjectList reduced;
            OxObj::CArray<CCoarseObjectPair> pairs;
            BuildCoarseSimpleObjects(&context.pageImage, single, reduced, context.resolution, context.level, pairs,
                                     nullptr);
            // Each pair ties a coarse object to its source; a source that left nothing at the
            // coarse scale has a null partner and is passed over.
            for (const CCoarseObjectPair& pair : pairs) {
                if (pair.coarse == nullptr) {
                    continue;
                }
                auto& coarse = static_cast<CSimpleImageObject&>(*pair.coarse);
                coarse.SetOwner(nullptr);
                // The coarse object takes its class word from the source, and its rectangle may
                // not exceed the source's scaled one.
                coarse.ClassBitsForUpdate() = static_cast<const CSimpleImageObject&>(*pair.source).ClassBits();
                coarse.SetRect(CRectangularArea::IntersectionOf(ScaleRect16(pair.source->Rect(), context.Scale()),
                                                                coarse.Rect()));
                if (coarse.IsEmpty()) {
                    delete pair.coarse;
                }
            }
            // The coarse objects are already at the reduced scale, hence the scale of 1; another
            // factor would reduce them twice.
            ConvertSimpleObjects(reduced, converted, nullptr, OxObj::rational(1));
        }
        if (withTiles) {
            // The region comes from the original object in extraction pixels, while the receiving
            // object is already reduced; AddRegionTiles scales the tiles to match. withTiles may
            // be set only for non-rectangular simple objects, since RegionOf gives null for plain
            // ones.
            for (CImageObject* old = converted.First(); old != nullptr; old = CImageObjectList::Next(old)) {
                AddRegionTiles(*RegionOf(object), static_cast<COldImageObject&>(*old), context);
            }
        }
        target.AddListLast(converted);
    }
}

// The third object list: simple objects, then those carrying a region, then the words.
void ConvertMixedObjects(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                         const CScaleContext& context) {
    CImageObjectList simple;
    CImageObjectList withRegion;
    CImageObjectList words;
    // This pass only checks the kinds, so that a wrong one is reported before the target receives
    // anything.
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        CheckKind(object->Kind() == IOK_Simple || object->Kind() == IOK_NonRectangularSimple ||
                  object->Kind() == IOK_XText);
    }
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Kind() == IOK_Simple) {
            simple.AddLast(object->Clone(false));
        } else if (object->Kind() == IOK_NonRectangularSimple) {
            withRegion.AddLast(object->Clone(false));
        }
    }
    ConvertSimpleObjectsReduced(simple, target, clip, context, false);
    ConvertSimpleObjectsReduced(withRegion, target, clip, context, true);
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Kind() == IOK_XText) {
            ConvertWord(*object, target, clip, context.Scale());
        }
    }
}

// The black components image as a plain image, with the widened zones cut out.
OxObj::CPtr<CRLEImageBody> ReducedImageWithoutZones(const CImageSrc& source, const CImageObjectList& zones) {
    OxObj::CPtr<CRLEImageBody> reduced = source.ReducedImage();
    if (zones.IsEmpty() || !reduced) {
        return reduced;
    }
    // Two points at 150 dots per inch are about 4 pixels: a zone from 100 to 200 is then cut out
    // from 96 to 204.
    const int e = PointsToPixels(2, source.ReducedResolution());
    const int width = source.ReducedWidth();
    const int height = source.ReducedHeight();
    Rgn::CRegion zoneRegion;
    for (const CImageObject* zone = zones.First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        OxObj::CRect rect(zone->left - e, zone->top - e, zone->right + e, zone->bottom + e);
        // A rectangle whose right side lies before its left is made empty, not turned round. The
        // test after the cut to the image leaves out the empty ones.
        rect.right = std::max(rect.right, rect.left);
        rect.bottom = std::max(rect.bottom, rect.top);
        rect.left = std::max(rect.left, 0);
        rect.top = std::max(rect.top, 0);
        rect.right = std::min(rect.right, width);
        rect.bottom = std::min(rect.bottom, height);
        if (rect.left < rect.right && rect.top < rect.bottom) {
            zoneRegion.AddRect(rect);
        }
    }
    // Clipping keeps what lies inside a region, so the zones are first turned into the rest of the
    // page.
    Rgn::CRegion kept;
    Rgn::Subtract(kept, Rgn::CRegion(OxObj::CRect(0, 0, width, height)), zoneRegion);
    // The rows are copied so that the clipping works on a separate body and not on the one the
    // image source still holds.
    OxObj::CPtr<CRLEImageBody> copy(new CRLEImageBody(reduced->Width(), reduced->Height()));
    for (int y = 0; y < reduced->Height(); y++) {
        copy->AppendRow(reduced->RowStart(y));
    }
    CRLEImage::ClipToRegion(copy, kept);
    return copy;
}

} // namespace

void FillImageSourceObjects(CExtractedImageObjects& extracted, CImageSourceObjects& objects, const Rgn::CRegion* clip) {
    const int level = ReductionLevel(extracted.ExtractionResolution());
    const CIndexedRLEImage& pageImage = extracted.GetComponentsImage();
    CImageSrc& source = objects.ImageSource();
    // The image is set before the zones are converted, because ReducedImageWithoutZones starts
    // from the source's reduced image.
    source.SetReducedImage(pageImage.ToRLEImage(), level);
    const CScaleContext context{pageImage, extracted.ExtractionResolution(), level, extracted.PageRect().Width(),
                                extracted.PageRect().Height()};
    const OxObj::rational scale = context.Scale();

    // List 9 comes first: its rectangles, already at the reduced scale, are what is cut out of the
    // image.
    ConvertZoneRectangles(extracted.InvertedZones(), objects.List(9), clip, scale);
    LA7::SortObjectsByTopLeft(objects.List(9));
    if (!objects.List(9).IsEmpty()) {
        // Level 0 keeps the clipped copy as it is.
        source.SetReducedImage(ReducedImageWithoutZones(source, objects.List(9)), 0);
    }
    ConvertComponents(extracted.WhiteComponents(), objects.List(7), clip, scale);
    LA7::SortObjectsByTopLeft(objects.List(7));
    ConvertComponents(extracted.BlackComponents(), objects.List(6), clip, scale);
    LA7::ConvertInvertedZones(extracted.InvertedZones(), objects.List(6), clip, scale);
    LA7::SortObjectsByTopLeft(objects.List(6));
    ConvertObjectsList(extracted.WhiteObjects(), objects.List(8), clip, scale);
    LA7::SortObjectsByTopLeft(objects.List(8));
    // Without extracted objects list 3 gets no zones either, only what is cloned from list 8.
    if (!extracted.Objects().IsEmpty()) {
        ConvertMixedObjects(extracted.Objects(), objects.List(3), clip, context);
        ConvertZones(extracted.InvertedZones(), objects.List(3), clip, context);
    }
    // List 8 has to be complete by now, since its objects are copied into list 3 here.
    CloneObjectsOfClass(objects.List(8), objects.List(3), AllClassBits);
    // List 1 is fed from three sources and sorted once, after the last of them.
    LA7::ConvertBlackSeparators(extracted.BlackSeparators(), objects.List(1), clip, scale);
    ConvertDottedSeparators(extracted.DottedSeparators(), objects.List(1), clip, scale);
    LA7::ConvertGradientSeparators(extracted.GradientSeparators(), objects.List(1), clip, scale);
    LA7::SortObjectsByTopLeft(objects.List(1));
    ConvertStrongSeparators(extracted.WhiteSeparators(), objects.List(2), clip, scale);
    ConvertSimpleObjects(extracted.Noise(), objects.List(5), clip, scale);
    LA7::SortObjectsByTopLeft(objects.List(5));
    ConvertComponents(extracted.Dots(), objects.List(4), clip, scale);
    LA7::SortObjectsByTopLeft(objects.List(4));
}
