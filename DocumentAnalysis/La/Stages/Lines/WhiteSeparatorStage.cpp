/*
 * Finds the white separators of a page by running the same extractor twice.
 * ExtractPageWhiteSeparators gathers the objects, separators and letters that meet the region,
 * measures the letter height and the spacings, and has BuildLines form temporary text lines; the
 * final run then looks for white between those lines. BuildLines makes a cruder run of its own
 * between single letters, whose results are obstacles for the line builder. The letter height must
 * be known first, since both spacing estimates take it and BuildLines refuses to work without it.
 */
#include "Stages/Lines/WhiteSeparatorStage.h"

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Separators/PageSpacing.h"
#include "Stages/Separators/SeparatorGeometry.h"
#include "Stages/Separators/SeparatorStages.h"
#include "Stages/Separators/WhiteSeparatorExtractor.h"

namespace {

// The width factor of white separators between Chinese, Japanese or Korean text.
const OxObj::rational cjkWidthFactor(1, 4);

// Only the three kinds tested here are cast to CWordImageObject; an object of another kind counts
// as the lowest quality instead of being cast.
CQuality LetterQualityOf(const CImageObject* object) {
    if (object->Kind() == IOK_Simple || object->Kind() == IOK_NonRectangularSimple || object->Kind() == IOK_XText) {
        return static_cast<const CWordImageObject*>(object)->GetLetterQuality();
    }
    return CQuality::Minimum;
}

CQuality Bit15QualityOf(const CImageObject* object) {
    if (object->Kind() == IOK_Simple || object->Kind() == IOK_NonRectangularSimple || object->Kind() == IOK_XText) {
        return static_cast<const CWordImageObject*>(object)->GetBit15Quality();
    }
    return CQuality::Minimum;
}

// Letters are the objects of at least a quarter of the letter quality.
void KeepLetters(const OxObj::CArray<CImageObject*>& objects, OxObj::CArray<CImageObject*>& letters) {
    // On the scale where BuildLines takes 512 as half, 256 is a quarter; an object of exactly 256
    // is kept.
    const CQuality quarter = CQuality::Level(256);
    for (CImageObject* object : objects) {
        if (LetterQualityOf(object) >= quarter) {
            letters.Add(object);
        }
    }
}

void SortByLeft(OxObj::CArray<CImageObject*>& objects) { SortByPrimaryStart(objects, false); }

void RunWhiteExtractor(const OxObj::CArray<CImageObject*>& objects, const OxObj::CArray<CImageObject*>& anchors,
                       int resolution, const CWhiteSeparatorSizes& sizes, bool cjk, CImageObjectList& output) {
    CWhiteSeparatorExtractor extractor(objects, anchors, resolution, sizes.letterHeight, sizes.lineSpacing,
                                       sizes.wordSpacing);
    // Without CJK text the extractor keeps its own width factor.
    if (cjk) {
        extractor.SetWidthFactor(cjkWidthFactor);
    }
    extractor.Extract(output);
}

void CollectMeeting(CImageObjectList& list, const Rgn::CRegion& region, const OxObj::CRect& bounds,
                    OxObj::CArray<CImageObject*>& found) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const OxObj::CRect rect = object->Rect().ToRect();
        // The cheap rectangle test spares most far objects the region test. It is strict, so a
        // rectangle ending at 100 does not meet bounds starting at 100. The region test must still
        // follow, because a region need not fill its bounding rectangle.
        const bool meetsBounds = rect.left < bounds.right && bounds.left < rect.right && rect.top < bounds.bottom &&
                                 bounds.top < rect.bottom;
        if (meetsBounds && object->Intersects(region)) {
            found.Add(object);
        }
    }
}

void WhiteSeparatorsStage(CExtractionStageContext& context) {
    const CImageForAnalysis* view = context.Extractor.View();
    // The resolution passed on must be the one the region is given in; without a view the
    // context's own resolution stands in.
    const int viewResolution = view != nullptr ? view->GetResolution() : context.Resolution;
    ExtractPageWhiteSeparators(context.Set, context.Region != nullptr ? *context.Region : Rgn::CRegion(),
                               viewResolution, context.Extractor.CJKText);
}

} // namespace

void BuildLines(const OxObj::CArray<CImageObject*>& objects, const OxObj::CArray<CImageObject*>& separators,
                int resolution, const CWhiteSeparatorSizes& sizes, bool cjk, CImageObjectList& lines) {
    // -1 is the default of the structure, so this catches sizes that were never measured.
    if (sizes.letterHeight == -1) {
        OX_INTERNAL_ERROR_AT("ImageObjectsExtractor", 386);
    }
    OxObj::CArray<CImageObject*> letters;
    KeepLetters(objects, letters);
    SortByLeft(letters);
    // Crude white separators between the letters keep the lines of two columns apart.
    CImageObjectList crudeWhites;
    // The real separators are the anchors of this run, so the crude white is found with them
    // already in place.
    RunWhiteExtractor(letters, separators, resolution, sizes, cjk, crudeWhites);
    OxObj::CArray<CImageObject*> anchors;
    for (CImageObject* separator : separators) {
        anchors.Add(separator);
    }
    for (CImageObject* white = crudeWhites.First(); white != nullptr; white = CImageObjectList::Next(white)) {
        anchors.Add(white);
    }
    // The crude separators were appended after the given ones, which broke the order by left edge.
    SortByLeft(anchors);
    // The builder gets the full object array, not just the letters; the letters served only to
    // find the crude separators. The anchors point into crudeWhites, which therefore has to
    // outlive the builder.
    CLineBuilder builder(resolution, lines, objects, anchors, true);
    // The line spacing is preferred: a spacing of 20 gives a largest gap of 50. With only the word
    // spacing known, a letter height of 30 and a spacing of 10 give 40. With neither, the
    // builder's own limit stays.
    if (sizes.lineSpacing != -1) {
        builder.SetMaxGap(DivideRounded(5 * sizes.lineSpacing, 2));
    } else if (sizes.wordSpacing != -1) {
        builder.SetMaxGap(sizes.letterHeight + sizes.wordSpacing);
    }
    builder.Build();
    const CQuality half = CQuality::Level(512);
    const int minimumHeight = DivideRounded(sizes.letterHeight, 2);
    CImageObject* line = lines.First();
    while (line != nullptr) {
        // The successor is fetched first, because the line may be deleted below and could not be
        // asked for it afterwards.
        CImageObject* next = CImageObjectList::Next(line);
        const OxObj::CArray<CImageObject*>& words = static_cast<CLineImageObject*>(line)->Words;
        // The word must be below half in both qualities; one good quality saves the line, and so
        // does a second word, however weak.
        const bool weakSingleWord =
                words.Size() == 1 && LetterQualityOf(words[0]) < half && Bit15QualityOf(words[0]) < half;
        if (weakSingleWord || line->Height() < minimumHeight) {
            delete line;
        }
        line = next;
    }
}

void ExtractPageWhiteSeparators(CExtractedImageObjects& set, const Rgn::CRegion& region, int viewResolution, bool cjk) {
    // The objects of the set are at the extraction resolution, so the region has to be brought to
    // it before any comparison.
    const Rgn::CRegion reduced = RegionAtExtraction(region, viewResolution, set.ExtractionResolution());
    const OxObj::CRect bounds = reduced.GetBoundingRect();
    OxObj::CArray<CImageObject*> objects;
    CollectMeeting(set.WhiteObjects(), reduced, bounds, objects);
    CollectMeeting(set.Objects(), reduced, bounds, objects);
    OxObj::CArray<CImageObject*> separators;
    CollectMeeting(set.BlackSeparators(), reduced, bounds, separators);
    CollectMeeting(set.DottedSeparators(), reduced, bounds, separators);
    CollectMeeting(set.GradientSeparators(), reduced, bounds, separators);
    // Inverted zones are treated like drawn separators, so they too become anchors in both runs.
    CollectMeeting(set.InvertedZones(), reduced, bounds, separators);
    OxObj::CArray<CImageObject*> letters;
    CollectLettersMeeting(set.WhiteObjects(), reduced, letters);
    CollectLettersMeeting(set.Objects(), reduced, letters);
    // These letters serve the three measurements below only; BuildLines picks its own from the
    // objects.
    SortByPrimaryStart(letters, true);
    SortByLeft(separators);
    CWhiteSeparatorSizes sizes;
    sizes.letterHeight = CImageObjectsExtractor::TypicalLetterSize(letters, true);
    // Leaves the set's typical letter height and white separators as they were.
    if (sizes.letterHeight <= 0) {
        return;
    }
    set.SetTypicalLetterHeight(sizes.letterHeight);
    sizes.wordSpacing = EstimateWordSpacing(letters, sizes.letterHeight);
    sizes.lineSpacing = EstimateLineSpacing(letters, sizes.letterHeight);
    CImageObjectList lines;
    BuildLines(objects, separators, set.ExtractionResolution(), sizes, cjk, lines);
    OxObj::CArray<CImageObject*> lineRects;
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        lineRects.Add(line);
    }
    SortByLeft(lineRects);
    // Only the real separators are anchors here. The crude ones between letters stay inside
    // BuildLines and do not reach the set. The lines are held by a local list, so this run must
    // finish before the function returns.
    RunWhiteExtractor(lineRects, separators, set.ExtractionResolution(), sizes, cjk, set.WhiteSeparators());
}

void ConnectWhiteSeparatorStage() { CImageObjectsExtractor::ConnectStage(ES_WhiteSeparators, &WhiteSeparatorsStage); }
