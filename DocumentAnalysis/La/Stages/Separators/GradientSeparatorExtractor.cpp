/*
 * Finds separators that show only as a step in brightness or colour, such as the edge of a shaded
 * area, and appends them to an output list, horizontal ones first. Extract drives the rest: it
 * reads the page scaled to the extraction resolution, has CGradientImage compute the edge runs,
 * and searches each direction with the black separator extractor. Candidates then lose the weak
 * ones, those lying along known separators or text, and those on the page border, before the
 * remaining pieces are merged. Only merged pieces get a contrast measured, which scales their
 * quality for the last threshold. Coordinates are pixels at the extraction resolution, except in
 * the border test, which works in page image pixels.
 */
#include "Stages/Separators/GradientSeparatorExtractor.h"

#include <algorithm>
#include <vector>

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "Host/ImageServices.h"
#include "Host/Region.h"
#include "OxObj/Exception.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Separators/BlackSeparatorExtractor.h"

namespace {

// Step thresholds L and H of grey and of colour images.
constexpr int grayLow = 6, grayHigh = 20, colorLow = 10, colorHigh = 30;
// Candidates below this quality are no edges; rated separators below the final level go.
constexpr int candidateLevel = 512;
// Compared after the contrast factor has been multiplied into the quality, whereas candidateLevel
// is compared with the quality the search itself gave.
constexpr int finalLevel = 307;
// The largest mean contrast counted.
constexpr int contrastCap = 765;
// Page edges closer than this many points to the page border are the scan's edges.
constexpr int borderPoints = 6;

// Along is the direction a separator runs in and across is its thickness, so the code below can
// treat both orientations alike. A vertical object runs from top to bottom and is as thick as
// right minus left.
int AlongStart(const CImageObject& o) { return o.IsVertical() ? o.top : o.left; }
int AlongEnd(const CImageObject& o) { return o.IsVertical() ? o.bottom : o.right; }
int AcrossStart(const CImageObject& o) { return o.IsVertical() ? o.left : o.top; }
int AcrossEnd(const CImageObject& o) { return o.IsVertical() ? o.right : o.bottom; }

// The cast is unchecked, so it may be used only on lists whose objects derive from
// CQualifiedImageObject.
CQualifiedImageObject& Qualified(CImageObject* o) { return *static_cast<CQualifiedImageObject*>(o); }

// Objects exactly at the level stay. The successor is fetched before the delete because the link
// to it goes with the object.
void DeleteBelow(CImageObjectList& list, int level) {
    CImageObject* o = list.First();
    while (o != nullptr) {
        CImageObject* next = CImageObjectList::Next(o);
        if (Qualified(o).Quality() < level) {
            delete o;
        }
        o = next;
    }
}

// Marks the positions of [g0, g1) that the other's along range covers.
void Mark(std::vector<bool>& marked, int g0, const CImageObject& candidate, const CRectangularArea& other) {
    // The range is cut to the candidate, which keeps p - g0 inside the vector as long as g0 is the
    // candidate's own start and the vector is as long as the candidate. With no common positions
    // start is not below end and nothing is marked.
    const int start = std::max(AlongStart(candidate), candidate.IsVertical() ? int(other.top) : int(other.left));
    const int end = std::min(AlongEnd(candidate), candidate.IsVertical() ? int(other.bottom) : int(other.right));
    for (int p = start; p < end; p++) {
        marked[p - g0] = true;
    }
}

int CountMarked(const std::vector<bool>& marked) {
    return static_cast<int>(std::count(marked.begin(), marked.end(), true));
}

// The rows of a region as x intervals, for clipping.
std::vector<std::vector<std::pair<int, int>>> RegionRows(const Rgn::CRegion& region, int height) {
    // Indexed by y from 0 to height - 1. Rectangle parts above or below the image are cut off
    // here; the x intervals are left uncut, since Clipped intersects them with runs.
    std::vector<std::vector<std::pair<int, int>>> rows(std::max(height, 0));
    OxObj::CArray<OxObj::CRect> rects;
    region.GetRects(rects);
    for (const OxObj::CRect& r : rects) {
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); y++) {
            rows[y].push_back({r.left, r.right});
        }
    }
    return rows;
}

// Whether clipping the image to the region keeps every run as it is: no
// region, or one rectangle over the whole image.
bool KeepsWholeImage(const CValuedRunImage& image, const Rgn::CRegion& region) {
    // An empty region stands for no restriction, not for an empty search area.
    return region.IsEmpty() ||
           (region.IsRectangle() && region.ContainsRect(OxObj::CRect(0, 0, image.width, image.height)));
}

// The image's runs inside the region, split where the region's spans split them.
CValuedRunImage Clipped(const CValuedRunImage& image, const Rgn::CRegion& region) {
    CValuedRunImage clipped{image.width, image.height, std::vector<std::vector<CValuedRun>>(image.rows.size())};
    const auto rows = RegionRows(region, image.height);
    for (int y = 0; y < image.height; y++) {
        for (const CValuedRun& run : image.rows[y]) {
            for (const auto& span : rows[y]) {
                // A run 10 to 50 with the spans 0 to 20 and 30 to 60 becomes the runs 10 to 20 and
                // 30 to 50. Both keep the value of the whole run, though it was its mean.
                const int s = std::max(run.start, span.first), e = std::min(run.end, span.second);
                if (s < e) {
                    clipped.rows[y].push_back({s, e, run.value});
                }
            }
        }
        // Pieces arrive run by run and, within a run, in the order the region lists its
        // rectangles, so the increasing order that a CValuedRunImage promises is restored here.
        std::sort(clipped.rows[y].begin(), clipped.rows[y].end(),
                  [](const CValuedRun& a, const CValuedRun& b) { return a.start < b.start; });
    }
    return clipped;
}

} // namespace

// The object lists are only stored here and are read during Extract, so they must still exist
// then. Any of them may be null, which counts as empty.
CGradientSeparatorExtractor::CGradientSeparatorExtractor(Image::IImageDocument* document, unsigned char mode,
                                                         const CImageObjectList* text1, const CImageObjectList* text2,
                                                         const CImageObjectList* black, const CImageObjectList* dotted,
                                                         int typicalHeight, int extractionResolution)
    : document(document), mode(mode), extractionResolution(extractionResolution), text1(text1), text2(text2),
      black(black), dotted(dotted), typicalHeight(typicalHeight) {
    pixels = document != nullptr ? document->GetColorImage() : nullptr;
    if (pixels.IsNull()) {
        OX_INTERNAL_ERROR_AT("GradientSeparatorExtractor", 0);
    }
    Image::IImageInfo* info = pixels->GetInfo();
    // One resolution serves both for the scale and for turning points into pixels, so images with
    // different resolutions across and down are refused.
    if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
        OX_INTERNAL_ERROR_AT("ImageInfo", 0);
    }
    imageResolution = info->GetHorizontalResolution();
    // The colour kind picks the thresholds for the whole object: they steer the edge images and
    // later also bound the contrast rating. Kinds other than grey and colour have no thresholds
    // and raise an error.
    switch (pixels->GetColorKind()) {
    case Image::CK_Gray:
        low = grayLow;
        high = grayHigh;
        break;
    case Image::CK_Color:
        low = colorLow;
        high = colorHigh;
        break;
    default:
        OX_INTERNAL_ERROR_AT("GradientSeparatorExtractor", 0);
    }
}

void CGradientSeparatorExtractor::Extract(const Rgn::CRegion& region, CImageObjectList& output) {
    // The output is emptied before the size test, so a page that is too small yields an empty list
    // and not the former contents.
    output.DeleteAll();
    Image::IImageInfo* info = pixels->GetInfo();
    if (std::min(info->GetWidth(), info->GetHeight()) < 7 || imageResolution <= 0) {
        return;
    }
    OxObj::CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageModification> modification =
            OxObj::CreateObject<Image::IImageModification>(u"Image.ImageModification");
    if (services.IsNull() || modification.IsNull()) {
        OX_INTERNAL_ERROR_AT("GradientSeparatorExtractor", 0);
    }
    modification->GetRegionPart()->SetRect(OxObj::CRect(0, 0, info->GetWidth(), info->GetHeight()));
    modification->SetFill(Image::ColorValueFromColorRef(0x00FFFFFF));
    // The scale is the fraction of the two resolutions: a 300 dpi page with an extraction
    // resolution of 150 is read at half size.
    modification->SetScale(extractionResolution, imageResolution);
    OxObj::CPtr<Image::IImage> scaled;
    services->ReadImage(scaled, pixels.Get(), 0, modification.Get(), mode);
    // The gradient object only borrows the scaled image, which therefore has to outlive Compute.
    CGradientImage gradient(scaled.Get(), extractionResolution, low, high);
    gradient.Compute();
    CImageObjectList horizontal, vertical;
    FindCandidates(gradient.GetHorizontalEdges(), nullptr, region, true, horizontal);
    FindCandidates(gradient.GetVerticalEdges(), gradient.GetVerticalEdgesDown(), region, false, vertical);
    // Has to come before the loop, as IsCovered reads the rectangles gathered here.
    CollectCoveringText();
    for (CImageObjectList* list : {&horizontal, &vertical}) {
        // Cheapest test first: weak candidates go before the coverage test, which walks through
        // the other lists for each candidate left.
        DeleteBelow(*list, candidateLevel);
        CImageObject* o = list->First();
        while (o != nullptr) {
            CImageObject* next = CImageObjectList::Next(o);
            if (IsCovered(*o)) {
                delete o;
            }
            o = next;
        }
        RemoveOnBorder(*list);
    }
    // Merging follows the removals, so a piece already found to be covered or on the border cannot
    // lengthen a good one.
    Merge(horizontal, true);
    Merge(vertical, false);
    // Contrast is measured on the merged rectangles, and RateContrast reads the values set here,
    // so this order has to stay.
    MeasureContrast(horizontal, gradient.GetHorizontalEdges());
    MeasureContrast(vertical, gradient.GetVerticalEdges());
    RateContrast(horizontal, gradient.GetHorizontalEdges().width);
    RateContrast(vertical, gradient.GetVerticalEdges().height);
    DeleteBelow(horizontal, finalLevel);
    DeleteBelow(vertical, finalLevel);
    output.AddListLast(horizontal);
    output.AddListLast(vertical);
}

// Searches one edge image for long thin shapes and appends them to the list as gradient
// separators. The down image may be null; it is used only for a vertical search without clipping,
// because it holds the edges of the entire page.
void CGradientSeparatorExtractor::FindCandidates(const CValuedRunImage& edges, const OxObj::CPtr<CRLEImageBody>& down,
                                                 const Rgn::CRegion& region, bool horizontal,
                                                 CImageObjectList& list) const {
    // The page's whole region, the usual case, is read from the edges themselves.
    const bool whole = KeepsWholeImage(edges, region);
    CBlackSeparatorExtractor extractor(extractionResolution, true);
    // Asks for a length to thickness ratio of 4, so that, for example, 3 pixels of thickness go
    // with a length of 12.
    extractor.SetLengthToThicknessRatio(OxObj::rational(4));
    CImageObjectList scratch;
    if (!horizontal && whole && !down.IsNull()) {
        // The edges down the columns are all the vertical search reads.
        extractor.ExtractVertical(down, Rgn::CRegion(), scratch);
    } else {
        // Clipping is done on the runs beforehand, which is why the extractor itself gets an empty
        // region.
        const OxObj::CPtr<CRLEImageBody> image =
                CGradientImage::ToRunLengthImage(whole ? edges : Clipped(edges, region));
        extractor.Extract(image, Rgn::CRegion(), horizontal, scratch);
    }
    for (CImageObject* found = scratch.First(); found != nullptr; found = CImageObjectList::Next(found)) {
        // The search yields objects of its own kind, but MeasureContrast insists on gradient
        // separators. New objects are therefore made with the found rectangle and quality, and of
        // the found flags only the vertical one is carried over.
        CGradientSeparatorImageObject* separator = new CGradientSeparatorImageObject();
        separator->SetRect(found->Rect());
        separator->SetQuality(Qualified(found).Quality());
        separator->SetFlags((found->Flags() & ImageObjectVerticalFlag) | 0x1);
        list.AddLast(separator);
    }
}

// Gathers the rectangles of words that are credible enough to explain an edge, together with the
// greatest height among them. Old results are cleared first, so Extract can be called again.
void CGradientSeparatorExtractor::CollectCoveringText() {
    coveringText.clear();
    coveringTextHeight = 0;
    // Half a point is one pixel at 144 dpi. The rectangles grow by this much on each side so that
    // they also meet edges lying just outside the letters.
    const int margin = FractionOfPointsToPixels(OxObj::rational(1, 2), extractionResolution);
    for (const CImageObjectList* list : {text1, text2}) {
        for (const CImageObject* o = list != nullptr ? list->First() : nullptr; o != nullptr;
             o = CImageObjectList::Next(o)) {
            if (!CImageObjectClassifierBase::IsSimpleImageObject(o)) {
                continue;
            }
            const CWordImageObject* word = static_cast<const CWordImageObject*>(o);
            const int text = word->GetLetterQuality(), marks = word->GetBit15Quality();
            // With a typical height of 20, heights from 5 to 40 count as letter sized. A typical
            // height of zero or less turns this criterion off.
            const bool letterSized =
                    typicalHeight > 0 && o->Height() >= typicalHeight / 4 && o->Height() <= 2 * typicalHeight;
            // A word needs one of its two qualities at 256 or more, and in addition full marks of
            // 1024, a text quality of 384 or more, or a letter-like height. So a text quality of
            // 300 counts only at a letter-like height, unless marks is 1024.
            if ((text < 256 && marks < 256) || !(marks == 1024 || text >= 384 || letterSized)) {
                continue;
            }
            CRectangularArea grown = o->Rect();
            grown.Inflate(margin, margin);
            // An empty rectangle meets nothing.
            if (!grown.IsEmpty()) {
                coveringText.push_back(grown);
                coveringTextHeight = std::max(coveringTextHeight, grown.Height());
            }
        }
    }
    // IsCovered does a binary search on top, which requires this order.
    std::sort(coveringText.begin(), coveringText.end(),
              [](const CRectangularArea& a, const CRectangularArea& b) { return a.top < b.top; });
}

// Tells whether known separators or text already account for the candidate. Coverage is counted in
// positions along its length, so overlapping objects count once and several short ones can add up.
// A candidate without length is never covered.
bool CGradientSeparatorExtractor::IsCovered(const CImageObject& candidate) const {
    const int g0 = AlongStart(candidate), n = AlongEnd(candidate) - g0;
    if (n <= 0) {
        return false;
    }
    const auto coveredBy = [&](const CImageObjectList* list, int kind, int minimumQuality) {
        std::vector<bool> marked(n, false);
        for (const CImageObject* o = list != nullptr ? list->First() : nullptr; o != nullptr;
             o = CImageObjectList::Next(o)) {
            // Each list may hold one kind only, and the quality cast below relies on it.
            if (o->Kind() != kind) {
                OX_INTERNAL_ERROR_AT("GradientSeparatorExtractor", 0);
            }
            if (o->IsVertical() != candidate.IsVertical() ||
                static_cast<const CQualifiedImageObject*>(o)->Quality() < minimumQuality ||
                !o->Rect().Intersects(candidate.Rect())) {
                continue;
            }
            Mark(marked, g0, candidate, *o);
            // More than three quarters must be covered: of 100 positions, 76 are enough and 75 are
            // not. Testing after each object allows an early end.
            if (4 * CountMarked(marked) > 3 * n) {
                return true;
            }
        }
        return false;
    };
    if (coveredBy(black, IOK_BlackSeparator, 341) || coveredBy(dotted, IOK_DottedSeparator, 512)) {
        return true;
    }
    // Text: an edge under a line of letters is the letters' edge. Only the
    // letters' rectangles that may reach the candidate's rows are tried.
    std::vector<bool> marked(n, false);
    const CRectangularArea& rect = candidate.Rect();
    // Nothing taller than coveringTextHeight exists, so rectangles starting further up end before
    // the candidate. With a height of 40 and a candidate at row 500, the search starts at top 460,
    // since a rectangle from 459 ends at 499 at the latest.
    const auto first = std::lower_bound(coveringText.begin(), coveringText.end(), rect.top - coveringTextHeight,
                                        [](const CRectangularArea& grown, int top) { return grown.top < top; });
    for (auto grown = first; grown != coveringText.end() && grown->top < rect.bottom; ++grown) {
        if (grown->Intersects(rect)) {
            Mark(marked, g0, candidate, *grown);
        }
    }
    // Text needs a smaller share than separators do: 61 of 100 positions suffice.
    return 100 * CountMarked(marked) > 60 * n;
}

void CGradientSeparatorExtractor::RemoveOnBorder(CImageObjectList& list) const {
    OxObj::CPtr<Image::IRegion> border;
    // The border region is requested at the page image's resolution, so candidates are converted
    // to it before they are compared.
    document->GetBorderRegion(border, FractionOfPointsToPixels(OxObj::rational(borderPoints), imageResolution));
    if (border.IsNull()) {
        return;
    }
    // At 300 dpi for the page and 150 for the extraction, 100 becomes 200. Division rounds down.
    const auto toPage = [&](int v) { return v * imageResolution / extractionResolution; };
    CImageObject* o = list.First();
    while (o != nullptr) {
        CImageObject* next = CImageObjectList::Next(o);
        const OxObj::CRect r(toPage(o->left), toPage(o->top), toPage(o->right), toPage(o->bottom));
        // The two long sides are tested as strips one pixel thick, so a candidate whose thickness
        // scales down to zero still has something to intersect.
        const OxObj::CRect first = o->IsVertical() ? OxObj::CRect(r.left, r.top, r.left + 1, r.bottom)
                                                   : OxObj::CRect(r.left, r.top, r.right, r.top + 1);
        const OxObj::CRect second = o->IsVertical() ? OxObj::CRect(r.right - 1, r.top, r.right, r.bottom)
                                                    : OxObj::CRect(r.left, r.bottom - 1, r.right, r.bottom);
        // An edge along the page border is where the page meets the scanner's background.
        if (border->IntersectsRect(first) || border->IntersectsRect(second)) {
            delete o;
        }
        o = next;
    }
}

// Joins pieces of the same edge that were found separately. The list is sorted by across start so
// that each scan can stop early, and an absorbing piece always stands earlier in the list than the
// one it absorbs.
void CGradientSeparatorExtractor::Merge(CImageObjectList& list, bool horizontal) const {
    const int a = FractionOfPointsToPixels(OxObj::rational(2), extractionResolution);
    const int b = a;
    OxObj::SortList(list,
                    [](const CImageObject* x, const CImageObject* y) { return AcrossStart(*x) < AcrossStart(*y); });
    const auto canMerge = [&](const CImageObject& p, const CImageObject& q) {
        const CRectangularArea rp = TransposeIfVertical(horizontal, p.Rect()),
                               rq = TransposeIfVertical(horizontal, q.Rect());
        // A rectangle inside the other is merged whatever the distance between their sides.
        if (rp.ContainsWithTolerance(rq, 0, 0) || rq.ContainsWithTolerance(rp, 0, 0)) {
            return true;
        }
        // The gap along the edge must be smaller than two points. At 144 dpi this is 4 pixels, so
        // a gap of 3 joins and a gap of 4 does not.
        const bool along = rq.left < rp.right + a && rq.right > rp.left - a;
        // Both sides share one allowance: rows 100 to 103 and 101 to 105 differ by 1 + 2 = 3,
        // which is within 4.
        return along && std::abs(rp.top - rq.top) + std::abs(rp.bottom - rq.bottom) <= b;
    };
    CImageObject* p = list.First();
    while (p != nullptr) {
        // Backwards: an earlier piece absorbs this one and takes its place.
        for (CImageObject* q = CImageObjectList::Prev(p); q != nullptr;) {
            if (AcrossEnd(*q) + b < AcrossStart(*p)) {
                break;
            }
            // Fetched before a merge, after which q is the current piece and the scan goes on from
            // here with the grown rectangle.
            CImageObject* previous = CImageObjectList::Prev(q);
            if (canMerge(*q, *p)) {
                q->AbsorbAndDelete(p);
                p = q;
            }
            q = previous;
        }
        // Forwards: this one absorbs the later pieces.
        for (CImageObject* q = CImageObjectList::Next(p); q != nullptr;) {
            if (AcrossStart(*p) + b < AcrossStart(*q)) {
                break;
            }
            CImageObject* following = CImageObjectList::Next(q);
            if (canMerge(*p, *q)) {
                p->AbsorbAndDelete(q);
            }
            q = following;
        }
        // After a backward merge p stands earlier in the list, so some pieces are visited again.
        // The walk still ends, because each step back has removed one object.
        p = CImageObjectList::Next(p);
    }
}

// Sets each separator's value to the mean step of the edge runs inside its rectangle, weighted by
// the overlapping length. Overlaps of 10 at value 30 and 20 at value 60 give 1500 / 30 = 50.
// Vertical edges are also stored by page row, so both orientations are read alike.
void CGradientSeparatorExtractor::MeasureContrast(CImageObjectList& list, const CValuedRunImage& edges) {
    for (CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (o->Kind() != IOK_GradientSeparator) {
            OX_INTERNAL_ERROR_AT("GradientSeparatorExtractor", 0);
        }
        std::int64_t lengthSum = 0, valueSum = 0;
        for (int y = std::max<int>(o->top, 0); y <= std::min<int>(o->bottom, edges.height - 1); y++) {
            for (const CValuedRun& run : edges.rows[y]) {
                const int overlap = std::min<int>(run.end, o->right) - std::max<int>(run.start, o->left);
                if (overlap > 0) {
                    lengthSum += overlap;
                    valueSum += std::int64_t(std::min(run.value, contrastCap)) * overlap;
                }
            }
        }
        // Without any overlap there is no mean to form, and the value stays as it was.
        if (lengthSum > 0) {
            const int contrast = static_cast<int>(valueSum / lengthSum);
            static_cast<CGradientSeparatorImageObject*>(o)->SetValue(contrast > contrastCap - 1 ? contrastCap
                                                                                                : contrast);
        }
    }
}

// Scales each quality by how the contrast compares with a reference taken from the list itself.
// The extent is the page width for horizontal and the height for vertical separators, and the
// list's total length must reach it before the median is used.
void CGradientSeparatorExtractor::RateContrast(CImageObjectList& list, int extent) const {
    std::vector<std::pair<int, int>> pairs;
    std::int64_t total = 0;
    for (CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        const int length = AlongEnd(*o) - AlongStart(*o);
        pairs.push_back({static_cast<CGradientSeparatorImageObject*>(o)->Value(), length});
        total += length;
    }
    // Few edges: a fixed reference; many: the length-weighted median contrast.
    int reference = high * 3 / 2;
    if (total >= extent && !pairs.empty()) {
        // Sorting by contrast makes the running length reach half the total at the median. For
        // contrasts 10, 20 and 40 with lengths 100, 50 and 300, the sum passes 225 only at 40.
        std::sort(pairs.begin(), pairs.end());
        std::int64_t running = 0;
        for (const auto& pair : pairs) {
            running += pair.second;
            if (2 * running >= total) {
                reference = pair.first;
                break;
            }
        }
        // Keeps a page of very faint or very strong edges from shifting the scale too far: the
        // reference stays within 10 to 40 for grey and 15 to 60 for colour.
        reference = std::clamp(reference, high / 2, 2 * high);
    }
    if (reference < low) {
        OX_INTERNAL_ERROR_AT("Quality.h", 0);
    }
    for (CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        const int e = static_cast<CGradientSeparatorImageObject*>(o)->Value();
        // The factor rises linearly from low to the reference. For grey with a reference of 30, a
        // contrast of 18 gives 12 / 24, one half. The ratio is formed only when e lies strictly
        // between the two, so its divisor is positive.
        const CQuality factor = e <= low ? CQuality(CQuality::Minimum)
                                         : (e >= reference ? CQuality(CQuality::Maximum)
                                                           : CQuality::FromRatio(e - low, reference - low));
        Qualified(o).SetQuality(CQuality::Product(Qualified(o).Quality(), factor));
    }
}
