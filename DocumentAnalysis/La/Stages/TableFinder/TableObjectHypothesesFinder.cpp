/*
 * Proposes rectangles of one page region where a table may lie. Construction gathers the usable
 * separators into a black and a white list, which the later steps read. FindHypotheses then picks
 * the text objects, joins them into lines with those separators as anchors, measures a typical
 * line height, and passes the lists and the height first to the search by separators and then, if
 * allowed, to the search by text. Both results are merged through AddHypothesis, which drops
 * repeated rectangles and keeps the running count that bounds the work.
 */
#include "Stages/TableFinder/TableObjectHypothesesFinder.h"

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/WordQualities.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Pictures/InvertedObjectsExtractor.h"
#include "Stages/TableFinder/SeparatorTableHypotheses.h"
#include "Stages/TableFinder/TextColumnTableHypotheses.h"

namespace {

// Edges are inclusive, so a rectangle contains itself.
bool ContainsArea(const CRectangularArea& outer, const CRectangularArea& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

} // namespace

CTableObjectHypothesesFinder::CTableObjectHypothesesFinder(const Rgn::CRegion& region, CExtractedImageObjects& objects,
                                                           bool separatorsOnly, bool wideSeedColumns)
    : region(region), objects(objects), separatorsOnly(separatorsOnly), wideSeedColumns(wideSeedColumns),
      regionRect(CRectangularArea::FromRect(region.GetBoundingRect())) {
    // The separators are picked once, here, so the page objects must already hold them when the
    // finder is constructed.
    CollectSeparators();
}

CQuality CTableObjectHypothesesFinder::GetSeparatorQuality(const CImageObject& object) {
    switch (object.Kind()) {
    case IOK_Anchor:
        return CQuality::Maximum;
    case IOK_BlackSeparator:
    case IOK_DottedSeparator:
    case IOK_GradientSeparator:
    case IOK_WhiteSeparator:
        // The cast is unchecked: a kind may join these cases only if its objects really are
        // CQualifiedImageObject.
        return static_cast<const CQualifiedImageObject&>(object).Quality();
    default:
        OX_INTERNAL_ERROR_AT("TableObjectHypothesesFinder", 68);
        return CQuality::Minimum;
    }
}

bool CTableObjectHypothesesFinder::IsObjectInRegion(const CImageObject& object) const {
    if (!object.Intersects(region)) {
        return false;
    }
    if (object.Kind() == IOK_WhiteSeparator) {
        if (!object.IsVertical()) {
            OX_INTERNAL_ERROR_AT("TableObjectHypothesesFinder", 84);
            return false;
        }
        // A white separator is tested only against the left and right of the bounding rectangle,
        // so it may run past the region's top or bottom and still count.
        return object.left >= regionRect.left && object.right <= regionRect.right;
    }
    // Other kinds must lie wholly in the region itself, which is stricter than lying in its
    // bounding rectangle.
    return region.ContainsRect(object.Rect().ToRect());
}

void CTableObjectHypothesesFinder::CollectSeparators() {
    // Anchors are made from every inverted zone, and the region test follows in the loop over
    // anchors below, so this loop has to run before that one.
    for (const CImageObject* zone = objects.InvertedZones().First(); zone != nullptr;
         zone = CImageObjectList::Next(zone)) {
        AddFrameAnchors(*zone, anchors);
    }
    for (CImageObjectList* list : {static_cast<CImageObjectList*>(&objects.BlackSeparators()),
                                   static_cast<CImageObjectList*>(&objects.DottedSeparators()),
                                   static_cast<CImageObjectList*>(&objects.GradientSeparators())}) {
        for (CImageObject* separator = list->First(); separator != nullptr;
             separator = CImageObjectList::Next(separator)) {
            if (IsObjectInRegion(*separator) && GetSeparatorQuality(*separator) >= MinSeparatorQuality) {
                blackSeparators.Add(separator);
            }
        }
    }
    // No quality test is needed here, because GetSeparatorQuality rates an anchor at the maximum.
    for (CImageObject* anchor = anchors.First(); anchor != nullptr; anchor = CImageObjectList::Next(anchor)) {
        if (IsObjectInRegion(*anchor)) {
            blackSeparators.Add(anchor);
        }
    }
    // Stage "BlackSeparators".
    for (CImageObject* separator = objects.WhiteSeparators().First(); separator != nullptr;
         separator = CImageObjectList::Next(separator)) {
        if (IsObjectInRegion(*separator) && GetSeparatorQuality(*separator) >= MinSeparatorQuality) {
            whiteSeparators.Add(separator);
        }
    }
    // Stage "WhiteSeparators".
}

void CTableObjectHypothesesFinder::CollectTextObjects(OxObj::CArray<CImageObject*>& out) const {
    for (CImageObjectList* list : {static_cast<CImageObjectList*>(&objects.Objects()),
                                   static_cast<CImageObjectList*>(&objects.WhiteObjects())}) {
        for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            // Touching the region is enough for text, unlike for separators, and either of the two
            // qualities can qualify an object.
            if (object->Intersects(region) &&
                (GetTextQuality(*object) >= TextClassQuality || GetBit15Quality(*object) >= TextMaskQuality)) {
                out.Add(object);
            }
        }
    }
}

void CTableObjectHypothesesFinder::BuildTextLines(const OxObj::CArray<CImageObject*>& words,
                                                  CImageObjectList& lines) const {
    OxObj::CArray<CImageObject*> anchorObjects;
    for (CImageObject* separator : blackSeparators) {
        anchorObjects.Add(separator);
    }
    for (CImageObject* separator : whiteSeparators) {
        anchorObjects.Add(separator);
    }
    // The white separators were appended after the black ones, so sorting by top merges both into
    // one top-to-bottom order for the line builder.
    if (anchorObjects.Size() > 1) {
        OxObj::QuickSort(anchorObjects.Ptr(), anchorObjects.Size(),
                         [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
    }
    CLineBuilder builder(objects.ExtractionResolution(), lines, words, anchorObjects, true);
    builder.Build();
    // Stage "Lines".
}

// Mean line height weighted by width, so long lines outweigh short fragments. Lines of 20 x 300
// and 30 x 100 (height x width) give 9000 over 400, which is 22.5 and rounds to 23, where a plain
// mean would give 25.
int CTableObjectHypothesesFinder::GetMeanLineHeight(const CImageObjectList& lines) {
    std::int64_t sum = 0;
    std::int64_t widthSum = 0;
    for (const CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        const auto* textLine = dynamic_cast<const CLineImageObject*>(line);
        // A lone word of weak text quality may not be text at all, so its line is left out; a line
        // of several words counts whatever their qualities.
        if (textLine != nullptr && textLine->Words.Size() == 1 && GetTextQuality(*textLine->Words[0]) < 512) {
            continue;
        }
        sum += static_cast<std::int64_t>(line->Height()) * line->Width();
        widthSum += line->Width();
    }
    // Without any counted width there is no mean, and -1 tells the caller so.
    if (widthSum == 0) {
        return -1;
    }
    return static_cast<int>((sum + widthSum / 2) / widthSum);
}

void CTableObjectHypothesesFinder::FindHypotheses(CTableHypothesisArray& out) {
    out.Empty();
    OxObj::CArray<CImageObject*> words;
    CollectTextObjects(words);
    CImageObjectList lines;
    BuildTextLines(words, lines);
    const int h = GetMeanLineHeight(lines);
    // With no measurable text line the result stays empty, even if the region has separators.
    if (h == -1) {
        return;
    }
    CTableHypothesisArray separatorHypotheses;
    FindSeparatorsHypotheses(*this, blackSeparators, whiteSeparators, h, separatorHypotheses);
    // Stage "SeparatorsHypotheses".
    CTableHypothesisArray textHypotheses;
    if (!separatorsOnly && hypothesisCount < HypothesisLimit) {
        FindTextHypotheses(*this, blackSeparators, whiteSeparators, lines, h, textHypotheses);
        // Stage "TextHypotheses".
    }
    // Separator hypotheses go in first, so they win when a text hypothesis repeats a rectangle or
    // the limit is reached.
    AppendHypotheses(separatorHypotheses, out);
    AppendHypotheses(textHypotheses, out);
    // Stage "Hypotheses".
}

// A hypothesis that is refused is dropped silently. The count belongs to the finder, not to the
// array, so additions to different arrays use up the same limit.
void CTableObjectHypothesesFinder::AddHypothesis(const TableHypothesis& hypothesis, CTableHypothesisArray& array) {
    if (hypothesisCount <= HypothesisLimit && !HasRectInArray(array, hypothesis.rect)) {
        array.Add(hypothesis);
        hypothesisCount++;
    }
}

void CTableObjectHypothesesFinder::AppendHypotheses(const CTableHypothesisArray& source,
                                                    CTableHypothesisArray& destination) {
    for (const TableHypothesis& hypothesis : source) {
        AddHypothesis(hypothesis, destination);
    }
}

// Fits a rectangle to the objects around it. Take a rect spanning 100 to 200 both ways and a
// margin of 10: an object reaching from 195 to 208 pulls that edge to 208; one reaching from 195
// to 230 leaves the rect as it is; with nothing nearby the result spans 90 to 210.
CRectangularArea CTableObjectHypothesesFinder::ExpandByNearbyObjects(const CRectangularArea& rect, int margin) const {
    CRectangularArea grown = rect;
    grown.Inflate(margin, margin);
    CRectangularArea result = rect;
    bool nearby = false;
    for (CImageObjectList* list : {static_cast<CImageObjectList*>(&objects.Objects()),
                                   static_cast<CImageObjectList*>(&objects.WhiteObjects())}) {
        for (const CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            const CRectangularArea& r = object->Rect();
            // Objects already inside are skipped, otherwise the rectangle's own content would
            // count as nearby and block the growth by the full margin.
            if (ContainsArea(rect, r)) {
                continue;
            }
            if (r.Intersects(grown)) {
                nearby = true;
                // Both tests use the original and the grown rectangle, not the result so far, so
                // growth can't chain from object to object, and the order of the lists doesn't
                // matter.
                if (r.Intersects(rect) && ContainsArea(grown, r)) {
                    result.Union(result, r);
                }
            }
        }
    }
    if (!nearby) {
        result.Union(rect, grown);
    }
    return result;
}
