/*
 * Decides whether a region of a page image should be treated as colour, grey or black and white.
 * Detect asks for colour first and for black and white only after that is denied. The colour test
 * builds a mask of coloured pixels, measures its connected areas, discounts those that page
 * objects explain as fringes, and finally samples larger windows. The black-and-white test looks
 * for exactly two tones in luminance histograms of the background and the objects. Both tests
 * share the list of objects, which CollectObjects fills once on first need.
 */
#include "Stages/ImageEnhancement/ImageColorDetector.h"

#include <algorithm>
#include <cstdlib>

#include "Core/Objects/SimpleImageObject.h"
#include "Core/RunLength/RLEImage.h"
#include "Export/RoundingDivisions.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Stages/ImageEnhancement/EnhancementPixels.h"
#include "Stages/ImageEnhancement/HistogramClusterizer.h"
#include "Stages/PageSplitting/RunConnectedAreaExtractor.h"

namespace {

using ImageEnhancement::Luminance;
using ImageEnhancement::RoundedDivide;

// Pixels of the colour mask's window count only when their luminance is this
// close to the sample's: an edge between ink and paper is not a colour.
constexpr int sameToneLimit = 100;
// Gaps of the mask closed, and runs removed, up to these lengths.
constexpr int maskGap = 1;
constexpr int maskSpeck = 2;
// Weights of the mask's areas, in typographic points squared (P) and their
// squares (Q).
constexpr long long largestAreaPoints = 24;
// The small limits bound a mask too slight to decide anything, the large ones a mask that is
// colour without a look at the objects. With a point of 4 pixels, P is 16 and Q is 256, so the
// small limits are 640 pixels and a spread of 128000.
constexpr long long smallTotalPoints = 40;
constexpr long long smallSpreadPoints = 500;
constexpr long long largeTotalPoints = 4000;
constexpr long long largeSpreadPoints = 5000;
// A component no larger than this many points in both directions may be a
// fringe of one of the page's objects.
constexpr int fringePoints = 5;
// The sampling finds colour in more than this many points squared, or in
// more than 1/16 of the region.
constexpr long long sampledColorPoints = 10000;
constexpr long long sampledColorPart = 16;
// Class bit of picture objects among the simple objects.
constexpr std::uint32_t pictureClass = 0x1;
// Black-and-white content: the ink at most this dark peak, the paper at least this light.
constexpr int inkPeakLimit = 25;
constexpr int paperPeakLimit = 230;
constexpr long long outsideMassPart = 13;

// RoundedMean divides by Count, so at least one pixel must have been added. The mask builder is
// sure of this because the sample itself lies in its window; the sampling checks Count first.
struct CColorSum {
    long long Blue = 0;
    long long Green = 0;
    long long Red = 0;
    int Count = 0;

    void Add(const Image::CRGBColor& pixel) {
        Blue += pixel.Blue;
        Green += pixel.Green;
        Red += pixel.Red;
        Count++;
    }
    Image::CRGBColor RoundedMean() const {
        return Image::CRGBColor{static_cast<BYTE>(RoundedDivide(Blue, Count)),
                                static_cast<BYTE>(RoundedDivide(Green, Count)),
                                static_cast<BYTE>(RoundedDivide(Red, Count))};
    }
};

// Rectangles that do not overlap give a result with left beyond right or top beyond bottom. Meets
// relies on that and treats a shared edge as no overlap.
OxObj::CRect Intersection(const OxObj::CRect& a, const OxObj::CRect& b) {
    return OxObj::CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                        std::min(a.bottom, b.bottom));
}

bool Meets(const OxObj::CRect& a, const OxObj::CRect& b) {
    const OxObj::CRect common = Intersection(a, b);
    return common.left < common.right && common.top < common.bottom;
}

// The intersection covers at least three quarters of the component in both
// directions (with a small allowance).
bool CoversComponent(const OxObj::CRect& common, const OxObj::CRect& component, int widthAllowance) {
    // For a component 20 pixels high, 13 common rows are enough (52 + 8 = 60) and 12 are not. The
    // allowance matters for tiny components, where one pixel is a large part of the size.
    return 4 * (common.bottom - common.top) + 8 >= 3 * (component.bottom - component.top) &&
           4 * (common.right - common.left) + widthAllowance >= 3 * (component.right - component.left);
}

} // namespace

CImageColorDetector::CImageColorDetector(Image::IImage* source, Image::IRegion* area, bool strictTest,
                                         CImagePreprocessingData* mode, CImagesAndObjectsStore* objectStore)
    : image(source), region(area), strict(strictTest), histograms(source), store(objectStore) {
    if (source == nullptr) {
        OX_INTERNAL_ERROR_AT("ImageColorDetector", 61);
        return;
    }
    if (area == nullptr) {
        OX_INTERNAL_ERROR_AT("ImageColorDetector", 62);
        return;
    }
    if (mode == nullptr) {
        OX_INTERNAL_ERROR_AT("ImageColorDetector", 63);
        return;
    }
    if (objectStore == nullptr) {
        OX_INTERNAL_ERROR_AT("ImageColorDetector", 64);
        return;
    }
    colorKind = source->GetColorKind();
    if (colorKind != Image::CK_Gray && colorKind != Image::CK_Color) {
        OX_INTERNAL_ERROR_AT("ImageColorDetector", 86);
        return;
    }
    width = source->GetInfo()->GetWidth();
    height = source->GetInfo()->GetHeight();
    resolution = ImageEnhancement::ResolutionOf(source);
    // The area limits are in points, so they are turned into pixels once here; the squared area
    // serves the sums of squared pixel counts.
    const long long point = PointsToPixels(1, resolution);
    pointArea = point * point;
    pointArea2 = pointArea * pointArea;
    // Grey images get no colour rows, so the methods that read them may run on colour images only;
    // Detect sees to that.
    if (colorKind == Image::CK_Color) {
        colorRows = ImageEnhancement::MakeRowCache<Image::CRGBColor>(source);
    }
}

// A colour image that fails the colour test is not grey yet: like a grey one, it can still turn
// out black and white.
int CImageColorDetector::Detect() {
    if (colorKind == Image::CK_BlackWhite) {
        return Image::CK_BlackWhite;
    }
    if (colorKind == Image::CK_Color && IsColor()) {
        return Image::CK_Color;
    }
    return IsBlackAndWhite() ? Image::CK_BlackWhite : Image::CK_Gray;
}

// Two weak chromas mean grey, and a strong red chroma alone means colour. In between the channels
// decide: green must differ from blue or red by more than 20 in either direction, or blue must
// exceed red by more than 30. So blue 100, green 100, red 121 passes that last step.
bool CImageColorDetector::IsStrictColor(const Image::CRGBColor& pixel) {
    const int a = std::abs(ImageEnhancement::ChromaRed(pixel));
    const int b = std::abs(ImageEnhancement::ChromaBlue(pixel));
    if (a < 5 && b < 5) {
        return false;
    }
    if (a > 15) {
        return true;
    }
    const int blue = pixel.Blue;
    const int green = pixel.Green;
    const int red = pixel.Red;
    return green > blue + 20 || green > red + 20 || green < blue - 20 || green < red - 20 || blue > green + 30 ||
           blue > red + 30;
}

// More lenient than IsStrictColor on light pixels, and used on the means of the large sampling
// windows, where noise has been averaged out.
bool CImageColorDetector::IsLooseColor(const Image::CRGBColor& pixel) {
    // Dark pixels carry less visible colour: the allowance grows with the luminance.
    const int k = Luminance(pixel) >> 5;
    // The shift gives 0 to 7 for luminances up to 255. At luminance 200 it is 6, so a chroma of 5
    // already gets past the first test and 12 is colour at once; at luminance 20 it is 0 and the
    // chroma has to reach 11 and 18 by itself.
    const int a = std::abs(ImageEnhancement::ChromaRed(pixel)) + k;
    const int b = std::abs(ImageEnhancement::ChromaBlue(pixel)) + k;
    if (a < 11 && b < 11) {
        return false;
    }
    if (a > 17 || b > 17) {
        return true;
    }
    const int blue = pixel.Blue;
    const int green = pixel.Green;
    const int red = pixel.Red;
    // With an allowance of 6 green has to exceed red by more than 9, or blue both others by more
    // than 21.
    return green > red - k + 15 || (blue > green - k + 27 && blue > red - k + 27);
}

// Leaves one list of coloured runs for each image row, empty outside the region. Every second
// pixel of a region run is a sample, judged by the mean colour of itself and its neighbours to the
// left and above.
void CImageColorDetector::BuildColorMask(std::vector<std::vector<RLELine::CRun>>& rows) {
    rows.assign(height, std::vector<RLELine::CRun>());
    const OxObj::CRect bounds = region->GetBoundingRect();
    OxObj::CArray<Image::CRLEPair> runs;
    OxObj::CArray<Image::CRLEPair> nextRuns;
    const int top = std::max(bounds.top, 0);
    const int bottom = std::min(bounds.bottom, height);
    if (top < bottom) {
        region->GetRowRuns(top, nextRuns);
    }
    for (int j = top; j < bottom; j++) {
        runs = nextRuns;
        // The top image row has no row above it, so its window is that row alone.
        const int above = std::max(j - 1, 0);
        std::vector<const Image::CRGBColor*> window;
        for (int row = above; row <= j; row++) {
            window.push_back(colorRows->GetRow(row));
        }
        std::vector<RLELine::CRun>& mask = rows[j];
        for (int i = 0; i < runs.Size() && !runs[i].IsTerminator(); i++) {
            const int start = std::max<int>(runs[i].Start, 0);
            const int end = std::min<int>(runs[i].End, width);
            int coloredFrom = -1;
            // A coloured run starts at its first coloured sample and ends at the next sample that
            // is not, or at the end of the region's run. In a run 10 to 20 with colour at samples
            // 12 and 14 the mask gets 12 to 16. Positions are stored in 16 bits, which the image
            // width must fit.
            for (int t = start; t < end; t += 2) {
                const int reference = Luminance(window.back()[t]);
                CColorSum sum;
                for (const Image::CRGBColor* row : window) {
                    for (int x = std::max(t - 1, 0); x <= t; x++) {
                        if (std::abs(Luminance(row[x]) - reference) < sameToneLimit) {
                            sum.Add(row[x]);
                        }
                    }
                }
                const bool colored = IsStrictColor(sum.RoundedMean());
                if (colored && coloredFrom < 0) {
                    coloredFrom = t;
                } else if (!colored && coloredFrom >= 0) {
                    mask.push_back(RLELine::CRun{static_cast<int16_t>(coloredFrom), static_cast<int16_t>(t)});
                    coloredFrom = -1;
                }
            }
            if (coloredFrom >= 0) {
                mask.push_back(RLELine::CRun{static_cast<int16_t>(coloredFrom), static_cast<int16_t>(end)});
            }
        }
        // Gives back exactly the rows fetched for this window, so that the cache's counts stay
        // balanced.
        for (int row = above; row <= j; row++) {
            colorRows->ReleaseRow(row);
        }
        // A next row with the same runs gets the same mask: the window
        // reaches one row up only, so it would differ little.
        while (j + 1 < bottom) {
            region->GetRowRuns(j + 1, nextRuns);
            bool same = nextRuns.Size() == runs.Size();
            for (int i = 0; same && i < runs.Size(); i++) {
                same = nextRuns[i].Start == runs[i].Start && nextRuns[i].End == runs[i].End;
            }
            if (!same) {
                break;
            }
            j++;
            rows[j] = mask;
            break;
        }
    }
}

// Works from strong evidence to weak: one large coloured area, then the total and the
// concentration of all areas, then what the objects leave unexplained. A mask that proves nothing
// still leads to the sampling, which can find pale colour the strict test misses.
bool CImageColorDetector::IsColor() {
    std::vector<std::vector<RLELine::CRun>> maskRows;
    BuildColorMask(maskRows);
    // The packed mask holds all runs plus one terminator per row, empty rows included, and is
    // allocated to that size before the copy.
    long long words = 0;
    for (const auto& row : maskRows) {
        words += static_cast<long long>(row.size()) + 1;
    }
    OxObj::CPtr<CRLEImageData> mask = CRLEImageData::Create(static_cast<int>(words));
    RLELine::CRun* out = mask->Rows();
    for (const auto& row : maskRows) {
        out = std::copy(row.begin(), row.end(), out);
        *out++ = RLELine::Terminator;
    }
    mask->SetWidth(width);
    mask->SetHeight(height);
    // Clean the mask: close one-pixel gaps and drop specks in both directions.
    CRLEImageData::CloseGaps(mask, maskGap);
    // Gaps are closed in both directions before short runs are removed; otherwise the pieces of a
    // broken area would be dropped as specks before they could join. The second transposition
    // restores the original orientation.
    mask = CRLEImageData::Transpose(mask);
    CRLEImageData::CloseGaps(mask, maskGap);
    CRLEImageData::RemoveShortRuns(mask, maskSpeck);
    mask = CRLEImageData::Transpose(mask);
    CRLEImageData::RemoveShortRuns(mask, maskSpeck);

    const CExtractionObjectInfoPool pool;
    CExtractionObjectInfoList components;
    {
        CRunConnectedAreaExtractor extractor(components, mask->Width());
        const RLELine::CRun* row = mask->Rows();
        for (int y = 0; y < mask->Height(); y++) {
            row = extractor.ProcessLine(row);
        }
    }
    long long total = 0;
    long long largest = 0;
    long long spread = 0;
    for (const CExtractionObjectInfo* component = components.First(); component != nullptr;
         component = component->Next()) {
        const long long count = component->pixelCount;
        total += count;
        largest = std::max(largest, count);
        // The squares tell concentrated colour from scattered noise: one area of 100 pixels adds
        // 10000, ten areas of 10 pixels add only 1000 together.
        spread += count * count;
    }
    if (largest > largestAreaPoints * pointArea) {
        return true;
    }
    const bool small = total < smallTotalPoints * pointArea && spread < smallSpreadPoints * pointArea2;
    if (!small) {
        if (total > largeTotalPoints * pointArea && spread > largeSpreadPoints * pointArea2) {
            return true;
        }
        // Between the limits the mask may consist of coloured edges around black ink, so only
        // components that no object accounts for are counted, against the small limits again. Here
        // exceeding either one is enough.
        CollectObjects();
        long long unexplainedTotal = 0;
        long long unexplainedSpread = 0;
        for (const CExtractionObjectInfo* component = components.First(); component != nullptr;
             component = component->Next()) {
            if (!IsExplained(*component)) {
                const long long count = component->pixelCount;
                unexplainedTotal += count;
                unexplainedSpread += count * count;
            }
        }
        if (unexplainedTotal > smallTotalPoints * pointArea || unexplainedSpread > smallSpreadPoints * pointArea2) {
            return true;
        }
    }
    return IsColorBySampling();
}

// Averages the whole rectangle clipped to the image, including pixels the mask left out, so a thin
// seam in a grey surrounding is diluted. A rectangle with no pixel in the image gives white
// instead of a division by zero.
Image::CRGBColor CImageColorDetector::MeanColor(const OxObj::CRect& rect) {
    long long blue = 0;
    long long green = 0;
    long long red = 0;
    long long count = 0;
    for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, height); y++) {
        const Image::CRGBColor* row = colorRows->GetRow(y);
        for (int x = std::max(rect.left, 0); x < std::min(rect.right, width); x++) {
            blue += row[x].Blue;
            green += row[x].Green;
            red += row[x].Red;
            count++;
        }
        colorRows->ReleaseRow(y);
    }
    if (count == 0) {
        return Image::CRGBColor{255, 255, 255};
    }
    return Image::CRGBColor{static_cast<BYTE>(blue / count), static_cast<BYTE>(green / count),
                            static_cast<BYTE>(red / count)};
}

// Lists the simple objects and black separators that meet the region's bounds, in page
// coordinates. The flag is set before the store is tested, so a store without objects is not asked
// again.
void CImageColorDetector::CollectObjects() {
    if (objectsCollected) {
        return;
    }
    objectsCollected = true;
    if (store == nullptr || store->ExtractedObjects.IsNull()) {
        return;
    }
    CExtractedImageObjects& set = store->GetExtractedObjects();
    // Objects may have been extracted on a reduced image. Coordinates grow by the factor and pixel
    // counts by its square: at factor 2 a part of 10 black pixels counts as 40.
    const int factor = set.ExtractionResolution() > 0 ? store->GetReductionFactor() : 1;
    const OxObj::CRect bounds = region->GetBoundingRect();
    auto toPage = [&](const CRectangularArea& area) {
        OxObj::CRect rect(area.left * factor, area.top * factor, area.right * factor, area.bottom * factor);
        store->RectToPage(rect);
        return rect;
    };
    for (CImageObject* object = set.Objects().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        auto* simple = dynamic_cast<CSimpleImageObject*>(object);
        if (simple == nullptr) {
            continue;
        }
        CObjectBox box;
        box.Rect = toPage(object->Rect());
        if (!Meets(box.Rect, bounds)) {
            continue;
        }
        box.Picture = simple->ClassBits().HasAll(pictureClass);
        box.PixelCount = simple->Statistics().blackPixels * factor * factor;
        if (object->Kind() == IOK_Simple) {
            for (auto* node = simple->Components().First(); node != nullptr; node = node->next) {
                const CConnectedComponent* part = node->payload;
                box.Components.emplace_back(toPage(part->Rect()), part->Statistics().blackPixels * factor * factor);
            }
        }
        objects.push_back(std::move(box));
    }
    for (CImageObject* object = set.BlackSeparators().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        CObjectBox box;
        box.Rect = toPage(object->Rect());
        if (!Meets(box.Rect, bounds)) {
            continue;
        }
        box.Separator = true;
        box.Vertical = object->IsVertical();
        box.PixelCount = object->GetArea() * factor * factor;
        objects.push_back(std::move(box));
    }
}

// Tells whether a mask component may be ignored: its mean is not coloured after all, or it is thin
// in at least one direction and an object accounts for it. CollectObjects has to run first, or
// there is no object to find.
bool CImageColorDetector::IsExplained(const CExtractionObjectInfo& component) {
    const OxObj::CRect area(component.rect.left, component.rect.top, component.rect.right, component.rect.bottom);
    if (!IsStrictColor(MeanColor(area))) {
        return true;
    }
    const int fringe = PointsToPixels(fringePoints, resolution);
    if (area.Width() > fringe && area.Height() > fringe) {
        return false;
    }
    for (const CObjectBox& object : objects) {
        if (Meets(object.Rect, area) && IsExplainedBy(object, area, component.pixelCount)) {
            return true;
        }
    }
    return false;
}

// Each kind of object has its own idea of a fringe, but all require that the object covers most of
// the component.
bool CImageColorDetector::IsExplainedBy(const CObjectBox& object, const OxObj::CRect& area, int pixelCount) const {
    const OxObj::CRect common = Intersection(object.Rect, area);
    if (!CoversComponent(common, area, 8)) {
        return false;
    }
    const int fringe = PointsToPixels(fringePoints, resolution);
    if (object.Separator) {
        // A thin rule's coloured edge is as thin as the rule.
        const int length = object.Vertical ? object.Rect.Height() : object.Rect.Width();
        // Pixel count over length is the rule's mean thickness. A vertical rule 400 high with 1600
        // pixels is 4 thick, so a common width of 1 is a fringe and 2 is not, unless the component
        // is shorter than the fringe limit.
        const int thickness = length > 0 ? RoundedDivide(object.PixelCount, length) : 0;
        if (object.Vertical) {
            return 2 * common.Width() < thickness || area.Height() < fringe;
        }
        return 2 * common.Height() < thickness || area.Width() < fringe;
    }
    if (!object.Components.empty()) {
        // A letter's fringe is a thin seam along much larger ink.
        for (const auto& [rect, count] : object.Components) {
            if (CoversComponent(Intersection(rect, area), area, 2)) {
                // The first part that covers the component decides, and later parts are not tried.
                // A seam of 30 pixels needs a part of more than 60.
                return count > 2 * pixelCount;
            }
        }
        return false;
    }
    // Without parts to compare, the component must be small in both directions, not just in one.
    return area.Height() < fringe && area.Width() < fringe;
}

// Moves overlapping windows over the region and counts the pixels of those whose mean colour
// passes the loose test. At resolution 300 a window is 10 pixels wide, the step 8, and a tone
// needs more than 12 pixels to count.
bool CImageColorDetector::IsColorBySampling() {
    const int window = RoundedDivide(resolution, 30);
    const int smallestWindow = 2;
    // Windows this small hold too few pixels for a mean. The test also protects the loops: a
    // window of 1 would give a step of 4 / 5 = 0, and they would not advance.
    if (window <= smallestWindow) {
        return false;
    }
    const int step = 4 * window / 5;
    const int minimumCount = std::max(5, window * window / 8);
    const OxObj::CRect bounds = region->GetBoundingRect();
    long long colored = 0;
    OxObj::CArray<Image::CRLEPair> runs;
    std::vector<const Image::CRGBColor*> rows;
    for (int r = std::max(bounds.top, 0); r < std::min(bounds.bottom, height); r += step) {
        const int top = std::max(r - window / 2, 0);
        const int bottom = std::min(height, r + (window + 1) / 2);
        rows.clear();
        for (int y = top; y < bottom; y++) {
            rows.push_back(colorRows->GetRow(y));
        }
        region->GetRowRuns(r, runs);
        for (int i = 0; i < runs.Size() && !runs[i].IsTerminator(); i++) {
            for (int u = std::max<int>(runs[i].Start, 0); u < std::min<int>(runs[i].End, width); u += step) {
                const int left = std::max(u - window / 2, 0);
                const int right = std::min(width, u + (window + 1) / 2);
                int darkest = 255;
                int lightest = 0;
                for (const Image::CRGBColor* row : rows) {
                    for (int x = left; x < right; x++) {
                        const int value = Luminance(row[x]);
                        darkest = std::min(darkest, value);
                        lightest = std::max(lightest, value);
                    }
                }
                // A contrasted window is split into its dark and light pixels.
                const bool contrasted = lightest - darkest >= sameToneLimit;
                // Five eighths of the contrast, so the two groups overlap in the middle. With
                // luminances from 40 to 200 it is 100: dark is below 140, light above 100, and 101
                // to 139 goes into both. Without contrast all pixels go into dark and light stays
                // empty.
                const int third = (lightest - darkest) * 5 / 8;
                CColorSum dark;
                CColorSum light;
                for (const Image::CRGBColor* row : rows) {
                    for (int x = left; x < right; x++) {
                        const int value = Luminance(row[x]);
                        if (!contrasted || value < darkest + third) {
                            dark.Add(row[x]);
                        }
                        if (contrasted && value > lightest - third) {
                            light.Add(row[x]);
                        }
                    }
                }
                if (dark.Count > minimumCount && IsLooseColor(dark.RoundedMean())) {
                    colored += dark.Count;
                }
                if (light.Count > minimumCount && IsLooseColor(light.RoundedMean())) {
                    colored += light.Count;
                }
            }
        }
        for (int y = top; y < bottom; y++) {
            colorRows->ReleaseRow(y);
        }
    }
    // Either limit suffices, so the lower one decides: a region of 160000 pixels needs more than
    // 10000 coloured ones unless the limit in points is lower. Pixels in overlapping windows are
    // counted repeatedly.
    return colored > sampledColorPoints * pointArea || colored > region->GetArea() / sampledColorPart;
}

// Compares the tones of the bare background with those of background and objects together. The
// answer is yes only if the whole has two tones, the background fits them, and little of it lies
// in between or beyond.
bool CImageColorDetector::IsBlackAndWhite() {
    CollectObjects();
    OxObj::CPtr<Image::IRegion> background = region->Duplicate();
    CEnhancementHistogram combined;
    CEnhancementHistogram objectHistogram;
    std::vector<OxObj::CPtr<Image::IRegion>> objectRegions;
    for (const CObjectBox& object : objects) {
        // Pictures are not cut out, so their pixels stay in the background and their greys speak
        // against black and white.
        if (object.Picture) {
            continue;
        }
        OxObj::CPtr<Image::IRegion> area = region->Duplicate();
        area->IntersectRect(object.Rect);
        if (area->IsEmpty()) {
            continue;
        }
        background->SubtractRect(area->GetBoundingRect());
        objectRegions.push_back(area);
    }
    CEnhancementHistogram paper;
    histograms.CalculateLuminanceHistogram(background.Get(), paper);
    // The copy is taken before smoothing, because the objects' masses are still to be added; both
    // histograms are smoothed once afterwards.
    combined = paper;
    for (const OxObj::CPtr<Image::IRegion>& area : objectRegions) {
        // An object adds the masses of its two main tones at their peaks.
        histograms.CalculateLuminanceHistogram(area.Get(), objectHistogram);
        SmoothHistogram(objectHistogram);
        CHistogramClusterArray clusters;
        CHistogramClusterizer(objectHistogram).FindClusters(clusters);
        std::vector<CHistogramCluster> highest(clusters.begin(), clusters.end());
        std::stable_sort(highest.begin(), highest.end(), [](const CHistogramCluster& a, const CHistogramCluster& b) {
            return a.PeakHeight > b.PeakHeight;
        });
        for (size_t c = 0; c < highest.size() && c < 2; c++) {
            long long mass = 0;
            for (int i = highest[c].Start; i < highest[c].End; i++) {
                mass += objectHistogram[i];
            }
            // The mass of the whole cluster goes to its peak bin, so the blurred edges of letters
            // do not fill the range between ink and paper. A tone spread over bins 20 to 60 with
            // 900 pixels and its peak at 35 adds 900 to bin 35.
            combined[highest[c].PeakPosition] += static_cast<int>(mass);
        }
    }
    SmoothHistogram(paper);
    SmoothHistogram(combined);
    CHistogramClusterArray tones;
    CHistogramClusterizer(combined).FindClusters(tones);
    // Clusters are ordered by start, so from here on the first tone is the dark one and the second
    // the light one.
    if (tones.Size() != 2) {
        return false;
    }
    CHistogramClusterArray paperTones;
    CHistogramClusterizer(paper).FindClusters(paperTones);
    // A background histogram without counts has no cluster and ends here. A single background tone
    // must be the light one; two must match dark and light in turn.
    if (paperTones.Size() == 0 || paperTones.Size() > 2) {
        return false;
    }
    if (paperTones.Size() == 1 && !tones[1].Contains(paperTones[0].PeakPosition)) {
        return false;
    }
    if (paperTones.Size() == 2 &&
        !(tones[0].Contains(paperTones[0].PeakPosition) && tones[1].Contains(paperTones[1].PeakPosition))) {
        return false;
    }
    long long inside = 0;
    long long outside = 0;
    for (int i = 0; i < paper.Size(); i++) {
        if (tones[0].Contains(i) || tones[1].Contains(i)) {
            inside += paper[i];
        } else {
            outside += paper[i];
        }
    }
    // With 1300 pixels inside the two tones, 99 outside are accepted and 100 are not. With nothing
    // inside the test fails too.
    if (outsideMassPart * outside >= inside) {
        return false;
    }
    // Without strict two clear tones are enough, wherever they lie; strict also wants them near
    // black and near white.
    return !strict || (tones[0].PeakPosition <= inkPeakLimit && tones[1].PeakPosition >= paperPeakLimit);
}
