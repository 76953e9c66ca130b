/*
 * Turns the objects of a page region into text lines and derives from them the rectangle that the
 * regular text covers. The constructor sorts words by light or dark ground, has a line builder
 * join them, and filters the lines, so the later steps see just the lines that were kept. Extract
 * then asks for the text's extent along the lines, measures across them inside that band, does
 * this for horizontal and vertical lines, and combines both results by weight. The rectangle is
 * next grown until no further object enlarges it. The four line lists and the typical thickness
 * are the shared state, and both are ready when the constructor returns.
 */
#include "Stages/Shadows/ShadowTextKernelExtractor.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "OxObj/Exception.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/LineImageObject.h"
#include "Export/RoundingDivisions.h"
#include "Stages/CJK/CJKLineBuilder.h"
#include "Stages/Shadows/ShadowTools.h"
#include "UnSup/Histogram.h"

namespace {

// Lengths named in points depend on the resolution and pass through Points or PointsToPixels
// before use; the quality limits are compared with ratings as they stand.
constexpr int pictureSidePoints = 10;
constexpr int skewMarginPoints = 5;
constexpr int shortLinePoints = 2;
constexpr int shortCJKLinePoints = 6;
constexpr int goodLineQuality = 245;
constexpr int lineMaskQualityLimit = 512;
constexpr int textLikeQuality = 256;
constexpr int kernelBuckets = 31;

// Length runs in reading direction and thickness across it, so the filters below need no separate
// code for vertical lines.
int LengthOf(const CImageObject& line) { return line.IsVertical() ? line.Height() : line.Width(); }
int ThicknessOf(const CImageObject& line) { return line.IsVertical() ? line.Width() : line.Height(); }

// Collects borrowed pointers; the list keeps its objects and is not changed.
void CollectObjectsInside(CImageObjectList& list, const CRectangularArea& rect, OxObj::CArray<CImageObject*>& out) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (IsRectWithin(object->Rect(), rect)) {
            out.Add(object);
        }
    }
}

} // namespace

// A skewed page shifts its left and right edges in proportion to its height, and its top and
// bottom edges in proportion to its width. For a page of 2480 by 3508 pixels, a skew tangent of
// 0.01 and a margin of 20 pixels, dx is 20 + 35 = 55 and dy is 20 + 25 = 45. The sign of the skew
// does not matter, as all four sides are moved in.
CRectangularArea GetSkewSafeRect(const CExtractedImageObjects& objects) {
    const CRectangularArea& page = objects.PageRect();
    const double skew = std::fabs(objects.SkewTangent());
    const int margin = PointsToPixels(skewMarginPoints, objects.ExtractionResolution());
    const int dx = std::min(margin + RoundHalfAwayFromZero(skew * page.Height()), page.Width() / 4);
    const int dy = std::min(margin + RoundHalfAwayFromZero(skew * page.Width()), page.Height() / 8);
    const CRectangularArea safe(std::min<int>(page.right, page.left + dx), std::min<int>(page.bottom, page.top + dy),
                                std::max<int>(page.left, page.right - dx), std::max<int>(page.top, page.bottom - dy));
    // The caps leave at least half of the page width and three quarters of its height, so a page
    // with positive sides does not get here even under a strong skew.
    if (safe.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("ShadowTextKernelExtractor", 217);
    }
    return safe;
}

// The arrays and rectangles are kept as references, so they must outlive the extractor; passing a
// temporary would leave a dangling member.
CShadowTextKernelExtractor::CShadowTextKernelExtractor(CExtractedImageObjects& objects,
                                                       const OxObj::CArray<CImageObject*>& regionObjects,
                                                       const OxObj::CArray<CImageObject*>& extraObjects,
                                                       const OxObj::CArray<CImageObject*>& whiteSeparators,
                                                       const CRectangularArea& regionRect,
                                                       const CRectangularArea& unshadedRect, bool isCJK)
    : objects(objects), regionObjects(regionObjects), extraObjects(extraObjects), whiteSeparators(whiteSeparators),
      regionRect(regionRect), unshadedRect(unshadedRect), isCJK(isCJK) {
    BuildLines();
    // Measured again after filtering, so that the member describes the kept lines. BuildLines
    // works with its own value from before the filtering, as the member is still -1 at that time.
    typicalThickness = GetTypicalThickness();
}

int CShadowTextKernelExtractor::Points(int points) const {
    return PointsToPixels(points, objects.ExtractionResolution());
}

// Light and dark words go to separate lists because a line must not mix the two grounds.
// Everything that is not a word serves as an anchor for the line builder.
void CShadowTextKernelExtractor::BuildLines() {
    OxObj::CArray<CImageObject*> whiteWords;
    OxObj::CArray<CImageObject*> blackWords;
    OxObj::CArray<CImageObject*> others;
    for (CImageObject* object : regionObjects) {
        if (dynamic_cast<CWordImageObject*>(object) != nullptr) {
            (IsLightOnDark(*object) ? whiteWords : blackWords).Add(object);
        } else {
            others.Add(object);
        }
    }
    for (CImageObject* separator : whiteSeparators) {
        others.Add(separator);
    }
    OxObj::CArray<CImageObject*> verticalWhite;
    OxObj::CArray<CImageObject*> verticalBlack;
    // Without CJK both vertical arrays stay empty, and so do the two lists of vertical lines.
    if (isCJK) {
        CollectObjectsInside(objects.VerticalWhiteObjects(), regionRect, verticalWhite);
        CollectObjectsInside(objects.VerticalObjects(), regionRect, verticalBlack);
    }
    BuildLinesOfKind(whiteWords, verticalWhite, others, whiteLines, whiteVerticalLines);
    BuildLinesOfKind(blackWords, verticalBlack, others, blackLines, blackVerticalLines);

    // Large objects without any text quality are pictures; a line crossing one is none.
    std::vector<CImageObject*> pictures;
    // Both sides must reach the limit, about 42 pixels at 300 dpi, so a long thin rule is not
    // taken for a picture. The search covers the objects of the whole page, not just those of the
    // region.
    const int pictureSide = Points(pictureSidePoints);
    for (CImageObject* object = objects.Objects().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Width() >= pictureSide && object->Height() >= pictureSide &&
            ShadowClassQuality(*object) <= CQuality::Minimum && ShadowMaskQuality(*object) <= CQuality::Minimum) {
            pictures.push_back(object);
        }
    }
    // Taken once over all four lists before any line is dropped, so that the result for one list
    // does not depend on the order of the calls. Light lines are tested against the skew rectangle
    // and dark lines against the pictures; an empty picture list switches the latter test off.
    const int thickness = GetTypicalThickness();
    FilterLines(whiteLines, thickness, {}, true);
    FilterLines(blackLines, thickness, pictures, false);
    FilterLines(whiteVerticalLines, thickness, {}, true);
    FilterLines(blackVerticalLines, thickness, pictures, false);
}

void CShadowTextKernelExtractor::BuildLinesOfKind(const OxObj::CArray<CImageObject*>& words,
                                                  const OxObj::CArray<CImageObject*>& vertical,
                                                  const OxObj::CArray<CImageObject*>& anchors,
                                                  CImageObjectList& horizontalOut, CImageObjectList& verticalOut) {
    // This branch also runs without words, since vertical objects alone may form lines. The
    // builder's own filters are turned off because FilterLines applies its limits afterwards. The
    // anchors are not used here.
    if (isCJK) {
        CCJKLineBuilder builder(objects, words, vertical, Rgn::CRegion(regionRect.ToRect()), horizontalOut,
                                verticalOut);
        builder.FilterWeakLines = false;
        builder.RequireLongLines = false;
        builder.BuildLines();
        return;
    }
    if (words.IsEmpty()) {
        return;
    }
    // This route fills the horizontal list alone and leaves verticalOut untouched.
    CLineBuilder builder(objects.ExtractionResolution(), horizontalOut, words, anchors, true);
    builder.SetGapFactor(OxObj::rational(100, 100));
    builder.SetShiftFactor(OxObj::rational(40, 100));
    builder.SetNoPunctuation(true);
    builder.SetNoDiacritics(true);
    builder.Build();
}

// Weighting by length keeps a few short, thick lines from deciding the result. With one line of
// thickness 20 and length 1000 and two of thickness 60 and length 100, the plain median would be
// 60, the weighted one is 20.
int CShadowTextKernelExtractor::GetTypicalThickness() const {
    OxObj::CArray<CHistogramEntry> sizes;
    for (const CImageObjectList* list : {&whiteLines, &whiteVerticalLines, &blackLines, &blackVerticalLines}) {
        for (CImageObject* line = list->First(); line != nullptr; line = CImageObjectList::Next(line)) {
            sizes.Add({ThicknessOf(*line), LengthOf(*line)});
        }
    }
    return sizes.IsEmpty() ? -1 : CHistogram::GetMedian(sizes);
}

// Deletes the lines that fail a test and keeps the order of the others. The list must hold nothing
// but CLineImageObject, because the casts here and in IsGoodLine are unchecked.
void CShadowTextKernelExtractor::FilterLines(CImageObjectList& lines, int thickness,
                                             const std::vector<CImageObject*>& pictures, bool skewTest) {
    const CRectangularArea safe = skewTest ? GetSkewSafeRect(objects) : CRectangularArea();
    // On CJK pages the limit follows the thickness: at 300 dpi 6 points are 25 pixels, so a
    // thickness of 40 gives 25 and one of 60 gives 30. An unknown thickness of -1 halves to 0, and
    // the limit in points decides.
    const int shortest = isCJK ? std::max(Points(shortCJKLinePoints), thickness / 2) : Points(shortLinePoints);
    CImageObject* line = lines.First();
    while (line != nullptr) {
        // The successor is fetched first, because the line may be deleted before the loop moves
        // on.
        CImageObject* next = CImageObjectList::Next(line);
        const auto* textLine = static_cast<const CLineImageObject*>(line);
        // Three or more words in a line that is thicker than long do not make a credible row of
        // text. A typical thickness of 20 allows lines up to 60. IsGoodLine stands last because it
        // visits all the words, which the cheaper tests often make needless.
        const bool drop = (skewTest && !IsRectWithin(line->Rect(), safe)) || LengthOf(*line) < shortest ||
                          (textLine->Words.Size() >= 3 && ThicknessOf(*line) > LengthOf(*line)) ||
                          (thickness != -1 && ThicknessOf(*line) > 3 * thickness) || !IsGoodLine(*line, pictures);
        if (drop) {
            delete line;
        }
        line = next;
    }
}

// A line is good when its words, weighted by area, look like text and share the line's edges, and
// when no picture crosses it. Large words therefore count for more than small marks.
bool CShadowTextKernelExtractor::IsGoodLine(const CImageObject& line,
                                            const std::vector<CImageObject*>& pictures) const {
    const auto& words = static_cast<const CLineImageObject&>(line).Words;
    OxObj::CArray<CWeightedQuality> textQualities;
    OxObj::CArray<CWeightedQuality> placeQualities;
    const bool vertical = line.IsVertical();
    const int a = vertical ? line.left : line.top;
    const int h = ThicknessOf(line);
    const int e = a + h;
    // The corners come from the line's own edges. For a line from 100 to 130, h is 30, the word
    // start is rated with the corners 90, 100, 115, 120 and the word end with 110, 115, 130, 140.
    // Multiplying both ratings means that a word must fit at both edges.
    const CQualityTrapezoid<int> startPlace(a - h / 3, a, a + h / 2, a + 2 * h / 3);
    const CQualityTrapezoid<int> endPlace(e - 2 * h / 3, e - h / 2, e, e + h / 3);
    for (const CImageObject* word : words) {
        // Such words enter neither mean. A line made up of nothing else has no weight left and is
        // rejected below.
        if (ShadowMaskQuality(*word) > lineMaskQualityLimit) {
            continue;
        }
        const int area = word->GetArea();
        AddWeightedQuality(textQualities, ShadowClassQuality(*word), area);
        const int start = vertical ? word->left : word->top;
        const int end = vertical ? word->right : word->bottom;
        AddWeightedQuality(placeQualities, CQuality::Product(startPlace.GetQuality(start), endPlace.GetQuality(end)),
                           area);
    }
    const auto hasWeight = [](const OxObj::CArray<CWeightedQuality>& pairs) {
        return std::any_of(pairs.begin(), pairs.end(), [](const CWeightedQuality& p) { return p.weight > 0; });
    };
    // The weight is checked first so that no mean is taken over nothing. Both arrays receive the
    // same areas, so this one check also covers the placement mean.
    if (!hasWeight(textQualities) || CQuality::WeightedMean(textQualities) < goodLineQuality) {
        return false;
    }
    if (CQuality::WeightedMean(placeQualities) < goodLineQuality) {
        return false;
    }
    return std::none_of(pictures.begin(), pictures.end(),
                        [&line](const CImageObject* picture) { return picture->Intersects(line); });
}

// Returns an empty rectangle when no direction yields text or when the first kernel leaves the
// region. The objects are collected after the growth, since a larger kernel can admit more of
// them.
CRectangularArea CShadowTextKernelExtractor::Extract() {
    CRectangularArea kernel = CombineDirections();
    if (kernel.IsEmpty()) {
        return CRectangularArea();
    }
    if (!IsRectWithin(kernel, regionRect)) {
        return CRectangularArea();
    }
    kernel = GrowKernel(kernel);
    if (kernel.IsEmpty()) {
        return CRectangularArea();
    }
    kernelObjects.Empty();
    CollectKernelObjects(kernel, kernelObjects);
    for (const CImageObject* object : kernelObjects) {
        kernel = UniteRects(kernel, object->Rect());
    }
    // Objects join with their full rectangles, which may reach past the region, so the result is
    // clipped at the end.
    return IntersectRects(kernel, regionRect);
}

CRectangularArea CShadowTextKernelExtractor::CombineDirections() {
    CRectangularArea horizontalKernel;
    CRectangularArea verticalKernel;
    int horizontalWeight = 0;
    int verticalWeight = 0;
    GetKernelInDirection(whiteLines, blackLines, true, horizontalKernel, horizontalWeight);
    GetKernelInDirection(whiteVerticalLines, blackVerticalLines, false, verticalKernel, verticalWeight);
    // One direction wins when it carries far more text than the other.
    constexpr int dominance = 8;
    // The comparison is strict: weights of 900 and 100 give the horizontal kernel alone, while 800
    // and 100 give the union. A direction without any weight loses to one that has some.
    if (horizontalWeight > dominance * verticalWeight) {
        return horizontalKernel;
    }
    if (verticalWeight > dominance * horizontalWeight) {
        return verticalKernel;
    }
    return UniteRects(horizontalKernel, verticalKernel);
}

// Works in two steps, since the extent across the lines is measured inside the columns found along
// them. The outputs are reset first, so both early returns report an empty rectangle with weight
// 0.
void CShadowTextKernelExtractor::GetKernelInDirection(CImageObjectList& white, CImageObjectList& black, bool horizontal,
                                                      CRectangularArea& rect, int& weight) {
    rect = CRectangularArea();
    weight = 0;
    int start = -1;
    int end = -1;
    GetTextColumns(white, black, horizontal, start, end);
    if (start == -1 || end == -1) {
        return;
    }
    // The band is limited along the lines by the columns found and spans the whole region across
    // them.
    const CRectangularArea band = horizontal ? CRectangularArea(start, regionRect.top, end, regionRect.bottom)
                                             : CRectangularArea(regionRect.left, start, regionRect.right, end);
    int acrossStart = -1;
    int acrossEnd = -1;
    GetAcrossExtent(white, black, band, horizontal, acrossStart, acrossEnd, weight);
    if (acrossStart == -1 || acrossEnd == -1) {
        return;
    }
    rect = horizontal ? CRectangularArea(start, acrossStart, end, acrossEnd)
                      : CRectangularArea(acrossStart, start, acrossEnd, end);
}

// Repeats to a fixed point, as an object that widens the kernel may bring it into contact with the
// next one. The loop ends because the rectangle never shrinks and the number of objects is finite.
CRectangularArea CShadowTextKernelExtractor::GrowKernel(CRectangularArea kernel) {
    for (;;) {
        OxObj::CArray<CImageObject*> found;
        CollectKernelObjects(kernel, found);
        CRectangularArea grown = kernel;
        for (const CImageObject* object : found) {
            grown = UniteRects(grown, object->Rect());
        }
        if (grown == kernel) {
            return kernel;
        }
        kernel = grown;
    }
}

// Gathers in two passes: first the words of the lines, then the remaining region objects that pass
// a test of their own. The set keeps a word that came in with its line from being added again as a
// region object.
void CShadowTextKernelExtractor::CollectKernelObjects(const CRectangularArea& kernel,
                                                      OxObj::CArray<CImageObject*>& found) const {
    std::unordered_set<const CImageObject*> entered;
    entered.reserve(kernelBuckets);
    // The words of every line that lies at least half inside the kernel.
    for (const CImageObjectList* list : {&whiteLines, &blackLines, &whiteVerticalLines, &blackVerticalLines}) {
        for (CImageObject* line = list->First(); line != nullptr; line = CImageObjectList::Next(line)) {
            // A line of area 1000 needs 500 pixels inside the kernel. Once accepted it brings in
            // all its words, including those that lie outside, and this is how the kernel grows
            // along a line.
            if (line->GetIntersectionArea(kernel) < line->Area() * 5 / 10) {
                continue;
            }
            for (CImageObject* word : static_cast<CLineImageObject*>(line)->Words) {
                found.Add(word);
                entered.insert(word);
            }
        }
    }
    for (CImageObject* object : regionObjects) {
        if (entered.count(object) != 0) {
            continue;
        }
        bool enters = false;
        if (IsBlackOrDottedSeparator(*object)) {
            // A rule must lie more than nine tenths inside: with an area of 200, 181 pixels are
            // enough and 180 are not. Mere contact would let a long rule drag the kernel far
            // beyond the text.
            enters = object->GetIntersectionArea(kernel) > object->GetArea() * 9 / 10;
        } else {
            enters = object->IsRectangular() && !IsPictureInKernelLoose(kernel, *object) &&
                     IsTextLikeSimpleObject(*object) && object->Intersects(kernel);
        }
        if (enters) {
            found.Add(object);
            entered.insert(object);
        }
    }
}

// Accepts wide, flat objects about as high as a text line. With a typical thickness of 30 the
// height must be 21 to 44 and the width more than three times the height. Without lines the
// thickness is -1, no height passes, and the result is false.
bool CShadowTextKernelExtractor::IsTextLikeSimpleObject(const CImageObject& object) const {
    const int h = object.Height();
    const int w = object.Width();
    const int t = typicalThickness;
    return object.Kind() == IOK_Simple && w > 3 * h && 2 * h < 3 * t && 3 * h > 2 * t &&
           ShadowClassQuality(object) > textLikeQuality;
}
