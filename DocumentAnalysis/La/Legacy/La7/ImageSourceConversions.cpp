/*
 * Copies zones and separators into reduced-scale old objects with three loops of one shape: check
 * the kind, skip what the clip misses, append an old object with the source's rectangle, record
 * class bits or counts, scale it, then test whether to drop it. The loops differ in what they
 * record and in the drop test, which has to follow the scaling because a thin object may shrink to
 * nothing there. A separate predicate tests words for a single punctuation character.
 */
#include "Legacy/La7/ImageSourceConversions.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/XTextImageObject.h"

namespace LA7 {

namespace {

// Statistics flag: the counts come from an outline, not from counted pixels.
constexpr std::uint16_t StatisticsFromOutline = 0x10;

// The static_cast is unchecked, so the kind test has to come before it, and kind must be the
// constant that belongs to TSource.
template <class TSource>
const TSource& SourceOfKind(const CImageObject* object, int kind) {
    if (object->Kind() != kind) {
        OX_INTERNAL_ERROR();
    }
    return static_cast<const TSource&>(*object);
}

// Looks at the rectangle only: an object that meets the region in part is converted whole, since
// nothing here cuts it to the clip.
bool IsClippedAway(const CImageObject& object, const Rgn::CRegion* clip) {
    return clip != nullptr && !clip->IntersectsRect(object.ToRect());
}

// A new old object with the source's rectangle, appended to the target.
COldImageObject* AppendOldObject(const CImageObject& source, CImageObjectList& target) {
    COldImageObject* old = new COldImageObject(source.Rect());
    target.AddLast(old);
    return old;
}

// Deletes the scaled object when it came out empty or without pixels or runs.
void DropWhenEmptyOrUncounted(COldImageObject* old) {
    const CComponentStatistics& statistics = old->Statistics();
    if (old->IsEmpty() || statistics.blackPixels == 0 || statistics.horizontalRuns == 0 ||
        statistics.verticalRuns == 0) {
        delete old;
    }
}

} // namespace

void ConvertInvertedZones(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                          const OxObj::rational& scale) {
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const auto& zone = SourceOfKind<CInvertedZoneImageObject>(object, IOK_InvertedZone);
        if (IsClippedAway(zone, clip)) {
            continue;
        }
        COldImageObject* old = AppendOldObject(zone, target);
        CComponentStatistics statistics = old->Statistics();
        // Runs are counted as for a solid block, one per row and one per column: a zone 300 wide
        // and 40 high adds 40 horizontal and 300 vertical runs. The black pixels come from the
        // region instead of the rectangle.
        statistics.blackPixels += zone.Region().Area();
        statistics.horizontalRuns += zone.Height();
        statistics.verticalRuns += zone.Width();
        statistics.maximum = static_cast<std::int16_t>(std::max<int>(statistics.maximum, zone.Width()));
        statistics.flags |= StatisticsFromOutline;
        old->SetStatistics(statistics);
        old->Scale(scale);
        DropWhenEmptyOrUncounted(old);
    }
}

void ConvertBlackSeparators(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                            const OxObj::rational& scale) {
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const auto& separator = SourceOfKind<CBlackSeparatorImageObject>(object, IOK_BlackSeparator);
        if (IsClippedAway(separator, clip)) {
            continue;
        }
        COldImageObject* old = AppendOldObject(separator, target);
        old->ClassBitsForUpdate().Assign(ClassBit20 | (separator.IsVertical() ? ClassBit3 : ClassBit2));
        // The counts must be in place before the drop test, which deletes an object with a zero
        // count.
        old->SetStatistics(separator.Statistics());
        old->Scale(scale);
        DropWhenEmptyOrUncounted(old);
    }
}

void ConvertGradientSeparators(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                               const OxObj::rational& scale) {
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const auto& separator = SourceOfKind<CGradientSeparatorImageObject>(object, IOK_GradientSeparator);
        if (IsClippedAway(separator, clip)) {
            continue;
        }
        COldImageObject* old = AppendOldObject(separator, target);
        old->ClassBitsForUpdate().Assign(separator.IsVertical() ? ClassBit29 : ClassBit28);
        old->Scale(scale);
        // No counts are recorded for gradients, so only the rectangle can decide here.
        if (old->IsEmpty()) {
            delete old;
        }
    }
}

bool IsSinglePunctuation(const CXTextImageObject& word) {
    // The size test comes first so that element 0 exists when it is read. An em dash, 0x2014,
    // passes through the range 0x2010 to 0x2015; an exclamation mark, 0x21, matches nothing.
    if (word.Words().Size() != 1 || word.Words()[0].Text().Length() != 1) {
        return false;
    }
    const char16_t c = word.Words()[0].Text()[0];
    return c == 0x22 || c == 0x27 || c == 0x2C || c == 0x2D || c == 0x2E || c == 0x5F || c == 0xB7 ||
           (c >= 0x2010 && c <= 0x2015) || (c >= 0x2018 && c <= 0x201F) || c == 0x2024 ||
           (c >= 0x2032 && c <= 0x2037) || c == 0x203E || c == 0x2043;
}

} // namespace LA7
