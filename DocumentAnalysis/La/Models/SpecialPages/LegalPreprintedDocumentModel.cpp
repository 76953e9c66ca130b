/*
 * Recognizes pages that carry a narrow column of line numbers to the left of a vertical rule, and
 * lays out the text beside it with a nested search. Initialization uses the rules to cut the page
 * into a numbering zone and a text region, and stops the generator if that fails. The first
 * request for an instance narrows the zone to the densest column of objects, has it recognized and
 * rates how many words are short numbers. That rating is kept and multiplied into the quality of
 * each layout the nested search delivers, so the zone must be found before the column and the
 * column rated before the nested search starts.
 */
#include "Models/SpecialPages/LegalPreprintedDocumentModel.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Page/Results/OperationHelpers.h"
#include "Stages/BlockSplitting/RXYCBlock.h"
#include "Stages/Separators/CompoundVerticalSeparatorFinder.h"

namespace {

// Leaving out LegalPreprinted keeps the nested search from starting this same model again on the
// text region.
constexpr std::uint32_t NestedMaskExclusions = LegalPreprinted | InvertedPage | TableOfContents;

OxObj::CRect ToRect(const CRectangularArea& rect) { return OxObj::CRect(rect.left, rect.top, rect.right, rect.bottom); }

bool Inside(const CRectangularArea& inner, const CRectangularArea& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The mapped objects lying entirely inside the rectangle.
void FindObjectsInside(CExtractedImageObjects& objects, const CRectangularArea& rect,
                       OxObj::CArray<CImageObject*>& inside) {
    // The lookup below needs the object map, so it is built on first use.
    if (!objects.IsObjectsMapBuilt()) {
        objects.BuildObjectsMap();
    }
    OxObj::CArray<CImageObject*> found;
    objects.FindObjectsInRect(rect, found);
    for (int i = 0; i < found.Size(); i++) {
        // Objects that stick out are dropped. FindNumberingColumn depends on this, because it uses
        // their x positions as indexes into an array only as wide as the zone.
        if (Inside(found[i]->Rect(), rect)) {
            inside.Add(found[i]);
        }
    }
}

} // namespace

CLegalPreprintedModelInstance::CLegalPreprintedModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                                             CDocumentModelInstance* inner,
                                                             const OxObj::CArray<OxObj::CRect>& numbering,
                                                             CQuality quality)
    : CDocumentModelInstance(region, store), inner(inner), quality(quality) {
    if (!inner) {
        OX_INTERNAL_ERROR_AT("LegalPreprintedModelInstance", 20);
    }
    // The parameter hides the member of the same name, so the member has to be reached through
    // this.
    numbering.CopyTo(this->numbering);
}

// Covers what the layout really uses, the inner instance plus the numbering, rather than the
// region given to the constructor.
Rgn::CRegion CLegalPreprintedModelInstance::GetRegion() const {
    Rgn::CRegion region = inner->GetRegion();
    for (int i = 0; i < numbering.Size(); i++) {
        region.AddRect(numbering[i]);
    }
    return region;
}

Rgn::CRegion CLegalPreprintedModelInstance::GetObjectsRegion() {
    Rgn::CRegion region = inner->ObjectsRegion();
    for (int i = 0; i < numbering.Size(); i++) {
        region.AddRect(numbering[i]);
    }
    return region;
}

// Emits one text block for each numbering rectangle and then copies in the blocks of the inner
// result, so the numbering comes first.
OxObj::CPtr<CDocumentAnalysisResult> CLegalPreprintedModelInstance::CreateAnalysisResult() {
    OxObj::CPtr<CDocumentAnalysisResult> result = new CDocumentAnalysisResult;
    const int resolution = GetStore()->GetExtractedObjects().ExtractionResolution();
    const int margin = FractionOfPointsToPixels(3, 2, resolution);
    const OxObj::CRect bounds = GetRegion().GetBoundingRect();
    for (int i = 0; i < numbering.Size(); i++) {
        const OxObj::CRect& rect = numbering[i];
        const int left = rect.left - margin;
        const int top = rect.top - margin;
        // The rectangle grows by the margin on each side and is then clipped to the instance. With
        // a margin of 3, a rectangle from 100 to 120 becomes 97 to 123, and 100 to 123 if the
        // instance starts at 100.
        OxObj::CRect widened(left, top, std::max(left, rect.right + margin), std::max(top, rect.bottom + margin));
        OxObj::CRect block;
        if (!block.Intersect(widened, bounds)) {
            continue;
        }
        result->AddBlock(new CFoundTextBlock(Rgn::CRegion(block), 8, false, false));
    }
    CDocumentAnalysisResult::CopyBlocksTo(*inner->GetResult(), *result);
    return result;
}

// Accepts one or two ASCII digits and nothing else: "7" and "07" pass, "100" and "1." do not. A
// word without a best variant is no number.
bool CLegalPreprintedModelGenerator::IsNumberWord(IRecognizedWord* word) {
    IRecognizedVariant* variant = RecognizedWord::GetBestVariant(word);
    if (!variant) {
        return false;
    }
    const int count = variant->GetCharCount();
    if (count < 1 || count > 2) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        const auto code = variant->GetChar(i)->Code;
        if (code < u'0' || code > u'9') {
            return false;
        }
    }
    return true;
}

// Multiplies the share of number words by a factor for the count of lines, so a few stray numbers
// rate low even if each was read well.
CQuality CLegalPreprintedModelGenerator::RateRecognizedNumbers(IRecognizerText* text) {
    if (!text) {
        return CQuality::Minimum;
    }
    const int lines = text->GetLineCount();
    if (lines <= 5) {
        return CQuality::Minimum;
    }
    // The factor is 1/10 at 6 lines, 9/10 at 14 and the maximum from 15 on. Ten lines with 9
    // numbers among 12 words give 9/12 times 5/10.
    const CQuality lineQuality = lines > 14 ? CQuality(CQuality::Maximum) : CQuality::FromRatio(lines - 5, 10);
    int words = 0;
    int numbers = 0;
    for (int i = 0; i < lines; i++) {
        IRecognizedLine* line = text->GetLine(i);
        if (!line) {
            OX_INTERNAL_ERROR_AT("LegalPreprintedModelGenerator", 160);
            return CQuality::Minimum;
        }
        for (int j = 0; j < line->GetWordCount(); j++) {
            words++;
            numbers += IsNumberWord(line->GetWord(j)) ? 1 : 0;
        }
    }
    // Lines without words would leave the ratio below with a zero denominator.
    if (words == 0) {
        return CQuality::Minimum;
    }
    return CQuality::Product(CQuality::FromRatio(numbers, words), lineQuality);
}

// Finds the rightmost dense column in a profile, where v holds the summed object heights at each x
// and m is the median object height. It finds a dense run from the right, takes the peak there and
// widens from the peak to both sides. Left and Right are offsets into v, with Right exclusive;
// Found stays unset if there is no usable run.
CLegalPreprintedModelGenerator::CColumnSpan CLegalPreprintedModelGenerator::FindColumnSpan(const std::vector<int>& v,
                                                                                           int m) {
    CColumnSpan span;
    const int width = static_cast<int>(v.size());
    const int dense = 5 * m;
    int e = width - 1;
    // Skips the sparse part at the right. With m at 20, a position is dense from a value of 100.
    while (e >= 0 && v[e] < dense) {
        e--;
    }
    if (e <= 0) {
        return span;
    }
    int s = e - 1;
    while (s >= 0 && v[s] >= dense) {
        s--;
    }
    // A dense run that reaches the left edge of the zone has no clear space before it and is not
    // taken as a column.
    if (s < 0) {
        return span;
    }
    int p = s;
    for (int x = s; x < e; x++) {
        // Among equal peaks the rightmost wins.
        if (v[x] >= v[p]) {
            p = x;
        }
    }
    // The column extends as far as the profile stays at or above a fifth of its peak, so a peak of
    // 500 gives a limit of 100.
    const int a = v[p] / 5;
    // The largest x below from whose value is below (or, with atLeast, at least) a; -1 when none.
    auto lastBelow = [&](int from, bool atLeast) {
        int x = from - 1;
        while (x >= 0 && (atLeast ? v[x] < a : v[x] >= a)) {
            x--;
        }
        return x;
    };
    int c = lastBelow(p, false);
    if (c > 0) {
        const int b = lastBelow(c, true);
        // Bridges one gap narrower than m, such as the space between two digits. With m at 20, a
        // drop at 50 and a new rise at 40, the left edge moves on past that second run.
        if (b > 0 && c - b < m) {
            c = lastBelow(b, false);
        }
    }
    // If the edge still cuts through objects, it moves to the nearest empty position within m to
    // the left, if there is one. With the edge at 50, m at 20 and empty positions at 35 and 44, it
    // becomes 44.
    if (c > 0 && v[c] != 0) {
        int z = std::max(0, c - m);
        for (int x = z; x < c; x++) {
            if (v[x] <= v[z]) {
                z = x;
            }
        }
        if (z < c && v[z] == 0) {
            c = z;
        }
    }
    // The scan gives -1 when it runs off the left end, which here means the column starts at the
    // zone edge.
    c = std::max(c, 0);
    int d = p;
    while (d < width && v[d] >= a) {
        d++;
    }
    // The right edge is treated the same way, looking up to m positions onward; the strict
    // comparison picks the nearest empty one.
    if (d < width && v[d] != 0) {
        const int end = std::min(width, d + m);
        int z = d;
        for (int x = d; x < end; x++) {
            if (v[x] < v[z]) {
                z = x;
            }
        }
        if (v[z] == 0) {
            d = z;
        }
    }
    span.Found = true;
    span.Left = c;
    span.Right = d;
    span.PeakValue = v[p];
    return span;
}

bool CLegalPreprintedModelGenerator::IsPlausibleColumn(const CColumnSpan& span, int m) {
    const int width = span.Right - span.Left;
    // With m at 30 the width must be from 10 to 150 and the peak at least 450, as much as 15
    // objects of median height stacked above each other.
    return span.Found && width >= m / 3 && width <= 5 * m && span.PeakValue >= 15 * m;
}

int CLegalPreprintedModelGenerator::MedianObjectHeight() const {
    const CRXYCPage* page = Context().Page;
    return page && page->Root() ? page->Root()->MedianObjectHeight() : -1;
}

void CLegalPreprintedModelGenerator::Initialize() {
    if (!FindNumberingZone()) {
        Stop();
    }
}

// Sets textRegion and numberingRect from the vertical separators. It fails without a rule in the
// left third, since the numbering zone would then have no right border.
bool CLegalPreprintedModelGenerator::FindNumberingZone() {
    CDocumentModelContext& context = Context();
    const CRectangularArea rect = context.GetRegionRect();
    OxObj::CArray<CRectangularArea> separators;
    CCompoundVerticalSeparatorFinder(context.GetObjects(), rect).Find(separators);
    if (separators.Size() < 1 || separators.Size() > 3) {
        return false;
    }
    const int width = rect.Width();
    textRegion = context.Region;
    CRectangularArea text = rect;
    numberingRect = rect;
    bool leftRule = false;
    for (int i = 0; i < separators.Size(); i++) {
        const CRectangularArea& s = separators[i];
        // On a page from 0 to 1200, a rule ending before 400 borders the numbering and one ending
        // beyond 900 only trims the text; those between are ignored. With several left rules, the
        // numbering ends before the leftmost and the text starts after the rightmost.
        if (s.right < rect.left + width / 3) {
            text.left = std::max(text.left, s.right);
            numberingRect.right = std::min(numberingRect.right, s.left);
            leftRule = true;
        } else if (s.right > rect.right - width / 4 && s.right <= text.right) {
            text.right = s.right;
        }
    }
    Rgn::CRegion cut;
    Rgn::Intersect(cut, textRegion, Rgn::CRegion(ToRect(text)));
    textRegion = cut;
    const int m = MedianObjectHeight();
    // A height of -1 means none is available, and a zone narrower than a typical object has no
    // room for numbers. Later steps use the median height without testing it again.
    if (m == -1 || numberingRect.right - numberingRect.left < m) {
        return false;
    }
    return leftRule;
}

// Narrows the zone to the numbering column, first across and then in height. An empty rectangle
// means no column was found, and RateColumnText turns that into the minimum quality.
CRectangularArea CLegalPreprintedModelGenerator::FindNumberingColumn(int m) {
    const CRectangularArea zone = numberingRect;
    if (zone.left >= zone.right) {
        OX_INTERNAL_ERROR_AT("LegalPreprintedModelGenerator", 230);
        return CRectangularArea();
    }
    CExtractedImageObjects& objects = Context().GetObjects();
    OxObj::CArray<CImageObject*> inside;
    FindObjectsInside(objects, zone, inside);
    std::vector<int> v(zone.right - zone.left, 0);
    for (int i = 0; i < inside.Size(); i++) {
        const CRectangularArea& r = inside[i]->Rect();
        for (int x = r.left; x < r.right; x++) {
            // Each object adds its height at the positions it spans. With the zone starting at 40,
            // an object from 50 to 60 that is 20 high adds 20 to entries 10 to 19.
            v[x - zone.left] += r.Height();
        }
    }
    const CColumnSpan span = FindColumnSpan(v, m);
    if (!IsPlausibleColumn(span, m)) {
        return CRectangularArea();
    }
    CRectangularArea column(zone.left + span.Left, zone.top, zone.left + span.Right, zone.bottom);
    OxObj::CArray<CImageObject*> members;
    // The objects are looked up again within the found column, so that others in the zone do not
    // stretch its top and bottom.
    FindObjectsInside(objects, column, members);
    if (members.Size() == 0) {
        OX_INTERNAL_ERROR_AT("LegalPreprintedModelGenerator", 262);
        return CRectangularArea();
    }
    int top = members[0]->Rect().top;
    int bottom = members[0]->Rect().bottom;
    for (int i = 1; i < members.Size(); i++) {
        top = std::min<int>(top, members[i]->Rect().top);
        bottom = std::max<int>(bottom, members[i]->Rect().bottom);
    }
    column.top = static_cast<std::int16_t>(top);
    column.bottom = static_cast<std::int16_t>(bottom);
    return column;
}

CQuality CLegalPreprintedModelGenerator::RateColumnText(const CRectangularArea& column) {
    const CDocumentModelContext& context = Context();
    if (column.IsEmpty() || !context.Request || !context.Store) {
        return CQuality::Minimum;
    }
    IRecognizerParams* params = context.Request->GetRecognizerParams();
    if (!params) {
        return CQuality::Minimum;
    }
    OxObj::CPtr<IRecognizerText> text =
            context.Store->GetRecognizedText(column, params, context.Request->GetPreprocessingData(), false);
    return RateRecognizedNumbers(text.Get());
}

void CLegalPreprintedModelGenerator::RateNumberingColumn() {
    const CRectangularArea column = FindNumberingColumn(MedianObjectHeight());
    columnQuality = RateColumnText(column);
    if (!columnQuality.IsSet()) {
        OX_INTERNAL_ERROR_AT("LegalPreprintedModelGenerator", 300);
    }
    // The zone is replaced by the column only now, because FindNumberingColumn reads numberingRect
    // as its search zone.
    numberingRect = column;
    if (columnQuality >= CQuality::Level(819)) {
        StopSiblings();
    }
}

void CLegalPreprintedModelGenerator::CreateNestedSearch() {
    // Works on a copy of the context, so the smaller region and the reduced set of models apply to
    // the nested search only.
    CDocumentModelContext context = Context();
    context.SetRegion(textRegion);
    context.AllowedModels &= ~NestedMaskExclusions;
    nested = new CLayoutDocumentModelGenerator(Context().Page);
    nested->InitOnce(context, nullptr);
}

CDocumentModelInstancePtr CLegalPreprintedModelGenerator::NextLegalInstance() {
    if (nested.IsNull() || !nested->IsInitialized() || !columnQuality.IsSet()) {
        OX_INTERNAL_ERROR_AT("LegalPreprintedModelGenerator", 320);
        return nullptr;
    }
    CDocumentModelInstancePtr inner = nested->GetNextInstance();
    // This model can offer no more layouts than the nested search does, so it ends with it.
    if (inner.IsNull()) {
        Stop();
        return nullptr;
    }
    Rgn::CRegion numbering;
    // Clipping to the region can break the column into several rectangles, and each of them
    // becomes a numbering block.
    Rgn::Intersect(numbering, Context().Region, Rgn::CRegion(ToRect(numberingRect)));
    OxObj::CArray<OxObj::CRect> rects;
    numbering.GetRects(rects);
    const CQuality quality = CQuality::Product(columnQuality, inner->GetQuality());
    return new CLegalPreprintedModelInstance(Context().Region, Context().Store, inner.Get(), rects, quality);
}

CDocumentModelInstancePtr CLegalPreprintedModelGenerator::GenerateNextInstance() {
    // An unset quality marks the first call, so the costly recognition of the column runs only
    // once.
    if (!columnQuality.IsSet()) {
        RateNumberingColumn();
    }
    if (columnQuality <= CQuality::Minimum) {
        Stop();
        return nullptr;
    }
    if (nested.IsNull()) {
        CreateNestedSearch();
    }
    return NextLegalInstance();
}

// An instance is worth the column quality times the inner quality, so the nested bound is scaled
// the same way. Until the column is rated and the nested search exists, the missing factor counts
// as the maximum.
CQuality CLegalPreprintedModelGenerator::GetQualityUpperBound() const {
    const CQuality bound = nested.IsNull() ? CQuality(CQuality::Maximum) : nested->CurrentUpperBound();
    return columnQuality.IsSet() ? CQuality::Product(bound, columnQuality) : bound;
}

void RegisterLegalPreprintedDocumentModel() {
    RegisterDocumentModelGenerator(LegalPreprinted,
                                   []() -> CDocumentModelGenerator* { return new CLegalPreprintedModelGenerator; });
}
