/*
 * Weighs the marks outside the non-shadow region and splits their area into text, which speaks
 * against a shadow, and evidence for it. Objects in the shade are first sorted into certain
 * non-text and material for lines; the lines built are then divided into long text lines, short
 * text lines and the rest. The rest and the non-text count as evidence at once, while text lines
 * are judged by where they stand, in the side strips or above and below the unshaded rectangle. A
 * side column close to the text can also lower the region's quality. The two helpers at the end,
 * for letter alignment and for columns, serve the line tests.
 */
#include "Models/ShadowPages/ShadowLines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Core/Objects/LineImageObject.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Core/Types/PageEdgeBands.h"
#include "Export/RoundingDivisions.h"
#include "Stages/CJK/CJKLineBuilder.h"
#include "Stages/Shadows/ShadowTools.h"

namespace {

using TObjects = OxObj::CArray<const CImageObject*>;
using TLines = OxObj::CArray<CLineImageObject*>;

// Lowest area-weighted mean for the letters of a text line, used both for their class quality and
// for their alignment.
const CQuality textLetterLevel = CQuality::Level(245);
const CQuality smallLetterClassLevel = CQuality::Level(512);
// A line in a margin whose final rating falls below this counts as isolated from the text.
const CQuality isolatedLevel = CQuality::Level(341);
const CQuality lineLetterClassLevel = CQuality::Level(768);
constexpr const char* sourceName = "ShadowDocumentModelGenerator";

// Overlap of two spans [a0, a1) and [b0, b1); 0 when apart.
int Overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }

long long AreaOf(const CRectangularArea& rect) { return rect.Area(); }

// Extent along a line's direction and across it.
int LengthOf(const CImageObject& line) { return line.IsVertical() ? line.Height() : line.Width(); }
int ThicknessOf(const CImageObject& line) { return line.IsVertical() ? line.Width() : line.Height(); }
// The border between long and short text lines: 60 by 30 is long, 59 by 30 is not.
bool IsLong(const CImageObject& line) { return LengthOf(line) >= 2 * ThicknessOf(line); }

// The lower weighted median of the values; -1 without weight.
int WeightedMedian(std::vector<std::pair<int, int>> valueWeights) {
    std::sort(valueWeights.begin(), valueWeights.end());
    long long total = 0;
    for (const auto& [value, weight] : valueWeights) {
        total += weight;
    }
    long long sum = 0;
    for (const auto& [value, weight] : valueWeights) {
        sum += weight;
        // Reaching exactly half the weight is enough, which makes it the lower median: values 20
        // and 30 of equal weight give 20. For 20, 22 and 40 with weights 1, 2 and 1 the sum
        // reaches 3 of 4 at 22.
        if (2 * sum >= total && total > 0) {
            return value;
        }
    }
    return -1;
}

// A letter of a horizontal line lying just off its rectangle: a confident letter of the
// line's height class, centred on the line and near its ends.
bool IsLetterOfLine(const CImageObject& object, const CImageObject& line) {
    const int h = line.Height();
    if (ShadowMaskQuality(object) < lineLetterClassLevel || object.Width() < std::max<int>(object.Height(), h / 2) ||
        object.Width() > 3 * h) {
        return false;
    }
    const bool withinRows = object.top >= line.top && object.bottom <= line.bottom;
    const bool nearEnds = object.left < line.right + 2 * h && object.right > line.left - 2 * h;
    const int centreShift = std::abs((object.top + object.bottom) - (line.top + line.bottom));
    return withinRows && nearEnds && centreShift < h;
}

// The working state of one rating, meant for a single Run. It refers to the caller's objects
// without copying them and gives its results through quality and rating.
class CShadeRating {
public:
    CShadeRating(const CShadowPageFacts& page, const CShadowDescription& description, int variant,
                 const Rgn::CRegion& region, CQuality& quality, CShadowLinesRating& rating)
        : page(page), description(description), region(region), quality(quality), rating(rating),
          unshaded(description.unshadedRects[variant]), H(std::max(1, page.H)) {}

    void Run();

private:
    const CShadowPageFacts& page;
    const CShadowDescription& description;
    const Rgn::CRegion& region;
    // Both input and output; only RateSideColumn changes it, and only downwards.
    CQuality& quality;
    CShadowLinesRating& rating;
    // The estimated rectangle, which places the strips and columns. It differs from region, the
    // part actually kept, which defines what is shade.
    CRectangularArea unshaded;
    // Kept at 1 or more because it is used as a divisor.
    int H;

    // The context without the kept region; an empty shade ends the rating at once.
    Rgn::CRegion shade;
    CRectangularArea skewRect;
    // Set for CJK pages only; elsewhere it stays false.
    bool hasVerticalText = false;
    OxObj::CArray<CImageObject*> black;
    OxObj::CArray<CImageObject*> white;
    // Grows in MoveNonTextObjects and AddSeparators, and must be complete before lines are
    // classified, since a line meeting one of these objects may be refused as text.
    TObjects surelyNonText;
    // The four lists hold the lines built; the three arrays below only point into them.
    CImageObjectList blackLines;
    CImageObjectList whiteLines;
    CImageObjectList verticalBlackLines;
    CImageObjectList verticalWhiteLines;
    // Text lines at least twice as long as thick. Run adds the short ones as well before the
    // margins are rated.
    TLines badLines;
    TLines goodLines;
    // Horizontal lines that failed as text. Their whole area becomes evidence.
    TLines narrowLines;

    void Collect(CExtractedImageObjectList& list, OxObj::CArray<CImageObject*>& out) const;
    void DropPictures();
    void MoveNonTextObjects();
    void BuildLines(const OxObj::CArray<CImageObject*>& words, CImageObjectList& lines) const;
    void BuildCJKLines();
    bool HasVerticalText() const;
    CRectangularArea GetSkewRect() const;
    void AddSeparators();
    void ClassifyLines(CImageObjectList& horizontal, CImageObjectList& vertical, bool light);
    bool IsSmallLetter(const CImageObject& letter, bool vertical) const;
    bool IsTextLine(const CLineImageObject& line, bool light) const;
    bool MeetsNonTextObjects(const CLineImageObject& line, bool light) const;
    void ReviewTexturedShadow();
    void ReviewTexturedComponent(const Rgn::CRegion& component);
    void ReturnTextLine(CLineImageObject* line);
    void RateSideColumn(int side);
    void RateMarginLines(bool above);
    bool IsAmongNonText(const CLineImageObject& line) const;
    bool IsIsolatedFromText(const CRectangularArea& strip, const CLineImageObject& line,
                            const TLines& marginLines) const;
};

// An object that lies only partly in the shade is taken whole.
void CShadeRating::Collect(CExtractedImageObjectList& list, OxObj::CArray<CImageObject*>& out) const {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Rect().Intersects(page.contextRect) && object->Intersects(shade)) {
            out.Add(object);
        }
    }
}

// Both ratings must be at the very minimum; the faintest likeness to a letter keeps an object
// among the words.
bool IsLettersless(const CImageObject& object) {
    return static_cast<int>(ShadowClassQuality(object)) == CQuality::Minimum &&
           static_cast<int>(ShadowMaskQuality(object)) == CQuality::Minimum;
}

void CShadeRating::DropPictures() {
    // The objects in groups that touch or overlap (a photograph binarises into many pieces).
    const int n = black.Size();
    // A union-find forest: each object starts as its own root, and touching objects are joined
    // under one.
    std::vector<int> group(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        group[static_cast<size_t>(i)] = i;
    }
    const auto root = [&group](int i) {
        while (group[static_cast<size_t>(i)] != i) {
            // Each step also points the node to its grandparent, which keeps later walks short.
            i = group[static_cast<size_t>(i)] = group[static_cast<size_t>(group[static_cast<size_t>(i)])];
        }
        return i;
    };
    // Walked by left edge: the pieces that can touch one lie within a pixel of its right.
    std::vector<int> byLeft(group);
    std::sort(byLeft.begin(), byLeft.end(), [this](int a, int b) { return black[a]->left < black[b]->left; });
    for (size_t k = 0; k < byLeft.size(); k++) {
        const CImageObject& a = *black[byLeft[k]];
        // The order by left edge allows the inner loop to stop at the first object starting more
        // than a pixel to the right; without the sort it would miss contacts.
        for (size_t l = k + 1; l < byLeft.size() && black[byLeft[l]]->left <= a.right + 1; l++) {
            if (a.Rect().IntersectsWithTolerance(black[byLeft[l]]->Rect(), 1, 1)) {
                group[static_cast<size_t>(root(byLeft[l]))] = root(byLeft[k]);
            }
        }
    }
    std::vector<CRectangularArea> bounds(static_cast<size_t>(n));
    std::vector<long long> area(static_cast<size_t>(n), 0);
    std::vector<long long> lettersless(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; i++) {
        const size_t g = static_cast<size_t>(root(i));
        // Sums and bounds are kept at the root's index only, so an empty rectangle there means
        // that no member has been added yet.
        bounds[g] = bounds[g].IsEmpty() ? black[i]->Rect() : CRectangularArea::UnionOf(bounds[g], black[i]->Rect());
        area[g] += black[i]->GetArea();
        lettersless[g] += IsLettersless(*black[i]) ? black[i]->GetArea() : 0;
    }
    // A group mostly of letterless pieces that is the page's photograph, not a band of
    // shade, is neither shadow nor text: no evidence, and no line is built of it.
    for (int i = n - 1; i >= 0; i--) {
        const size_t g = static_cast<size_t>(root(i));
        // Half the group's area in letterless pieces is enough, say 500 of 1000 pixels. Going from
        // the end keeps the indices below in step with the group table while objects are deleted.
        if (2 * lettersless[g] >= area[g] && IsPictureNotEdgeShade(bounds[g], page.contextRect, page.resolution)) {
            black.DeleteAt(i);
        }
    }
}

void CShadeRating::MoveNonTextObjects() {
    // Has to come first: a picture left in the list would be moved to the non-text objects below
    // and count as evidence.
    DropPictures();
    const int side = page.Points(15);
    for (int i = black.Size() - 1; i >= 0; i--) {
        const CImageObject& object = *black[i];
        // On CJK pages a letterless piece of any size is moved. Elsewhere it must measure 15
        // points both ways, about 63 pixels at 300 dpi, and smaller pieces stay available for
        // building lines.
        if (IsLettersless(object) && (page.isCJK || (object.Width() >= side && object.Height() >= side))) {
            surelyNonText.Add(black[i]);
            black.DeleteAt(i);
        }
    }
}

void CShadeRating::BuildLines(const OxObj::CArray<CImageObject*>& words, CImageObjectList& lines) const {
    if (words.Size() == 0) {
        return;
    }
    const OxObj::CArray<CImageObject*> anchors;
    CLineBuilder builder(page.resolution, lines, words, anchors, true);
    builder.SetGapFactor(OxObj::rational(2, 1));
    builder.SetShiftFactor(OxObj::rational(4, 5));
    builder.Build();
}

// Chinese, Japanese and Korean text may run either way: lines of both directions and
// both colours, over the objects prepared for each direction.
void CShadeRating::BuildCJKLines() {
    OxObj::CArray<CImageObject*> verticalBlack;
    OxObj::CArray<CImageObject*> verticalWhite;
    Collect(page.objects.VerticalObjects(), verticalBlack);
    Collect(page.objects.VerticalWhiteObjects(), verticalWhite);
    const struct {
        const OxObj::CArray<CImageObject*>& horizontalSources;
        const OxObj::CArray<CImageObject*>& verticalSources;
        CImageObjectList& horizontal;
        CImageObjectList& vertical;
    } colours[] = {{black, verticalBlack, blackLines, verticalBlackLines},
                   {white, verticalWhite, whiteLines, verticalWhiteLines}};
    for (const auto& colour : colours) {
        // A colour without objects of either direction needs no builder, and its lists stay empty.
        if (colour.horizontalSources.Size() == 0 && colour.verticalSources.Size() == 0) {
            continue;
        }
        CCJKLineBuilder builder(page.objects, colour.horizontalSources, colour.verticalSources, shade,
                                colour.horizontal, colour.vertical);
        builder.FilterWeakLines = false;
        builder.RequireLongLines = false;
        builder.BuildLines();
    }
}

// The length of a line divided by its thickness roughly counts its square signs, and lines shorter
// than thick add 0. Vertical text is accepted from a hundredth of the horizontal count: with 250
// across, 2 down are enough, and below 100 across a single one is.
bool CShadeRating::HasVerticalText() const {
    long long across = 0;
    for (const CImageObjectList* lines : {&blackLines, &whiteLines}) {
        for (const CImageObject* line = lines->First(); line != nullptr; line = CImageObjectList::Next(line)) {
            across += line->Width() / std::max(1, static_cast<int>(line->Height()));
        }
    }
    long long down = 0;
    for (const CImageObjectList* lines : {&verticalBlackLines, &verticalWhiteLines}) {
        for (const CImageObject* line = lines->First(); line != nullptr; line = CImageObjectList::Next(line)) {
            down += line->Height() / std::max(1, static_cast<int>(line->Width()));
        }
    }
    return down != 0 && down >= across / 100;
}

// Cuts from the page the wedges that its skew leaves along the borders, then clips to the context.
// A page of 2500 by 3500 with a skew tangent of 0.01 loses 35 pixels left and right and 25 above
// and below. The cap of a quarter per side keeps at least about half of the page in each
// direction.
CRectangularArea CShadeRating::GetSkewRect() const {
    const CRectangularArea& rect = page.objects.PageRect();
    const double t = std::fabs(page.objects.SkewTangent());
    const int dx = std::min(RoundHalfAwayFromZero(t * rect.Height()), rect.Width() / 4);
    const int dy = std::min(RoundHalfAwayFromZero(t * rect.Width()), rect.Height() / 4);
    const CRectangularArea shrunk(std::min<int>(rect.right, rect.left + dx), std::min<int>(rect.bottom, rect.top + dy),
                                  std::max<int>(rect.left, rect.right - dx), std::max<int>(rect.top, rect.bottom - dy));
    return IntersectRects(shrunk, page.contextRect);
}

void CShadeRating::AddSeparators() {
    CExtractedImageObjectList& separators = page.objects.BlackSeparators();
    for (CImageObject* object = separators.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // Only separators lying wholly in the shade are taken; one that reaches into the kept
        // region is passed over.
        if (object->GetIntersectionArea(shade) != object->GetArea()) {
            continue;
        }
        // A rule running under the unshaded text belongs to the page.
        if (!object->IsVertical() &&
            Overlap(object->left, object->right, unshaded.left, unshaded.right) * 10 >= unshaded.Width() * 7) {
            continue;
        }
        surelyNonText.Add(object);
    }
}

// A confident letter less than two thirds as large as the page's median, below 20 pixels at H =
// 30. IsTextLine leaves such letters out, so a line made of them alone is no text.
bool CShadeRating::IsSmallLetter(const CImageObject& letter, bool vertical) const {
    const int across = vertical ? letter.Width() : letter.Height();
    return ShadowMaskQuality(letter) >= smallLetterClassLevel && across * 3 < 2 * H;
}

// Tells whether a non-text object spoils a line, by covering it, by reaching far beyond it or by
// surrounding it. An object must share some columns with the line and more than half the smaller
// of the two heights to be considered at all.
bool CShadeRating::MeetsNonTextObjects(const CLineImageObject& line, bool light) const {
    const bool vertical = line.IsVertical();
    const bool shortLine = !IsLong(line);
    const int thickness = ThicknessOf(line);
    for (const CImageObject* object : surelyNonText) {
        // A dark area holding a line of light letters is the line's background.
        if (light && IsRectWithin(line.Rect(), object->Rect())) {
            continue;
        }
        const int across = Overlap(object->top, object->bottom, line.top, line.bottom);
        if (Overlap(object->left, object->right, line.left, line.right) == 0 ||
            across * 2 <= std::min(object->Height(), line.Height())) {
            continue;
        }
        // Covering more than a third of the line's rectangle is enough by itself.
        if (object->GetIntersectionArea(line.Rect()) * 3 > line.Rect().Area()) {
            return true;
        }
        // On CJK pages a thick blob reaching well past the line's edges beside the main
        // text is no part of the line's letters.
        if (page.isCJK && !object->Rect().Intersects(page.textKernelRect) &&
            (vertical ? object->Width() : object->Height()) > page.Points(10)) {
            const int reach = std::max(thickness / 4, page.Points(8));
            const int nearEdge = vertical ? std::abs(object->left - line.left) : std::abs(object->top - line.top);
            const int farEdge =
                    vertical ? std::abs(object->right - line.right) : std::abs(object->bottom - line.bottom);
            if (nearEdge > reach || farEdge > reach) {
                return true;
            }
        }
        // Catches a short line inside the box of an object that covers a third of it or less but
        // comes close, such as a curved or hollow mark around it.
        const int grow = std::max(3, line.Height() / 3);
        const CRectangularArea widened(line.left - grow, line.top - grow, line.right + grow, line.bottom + grow);
        if (Overlap(object->left, object->right, line.left, line.right) * 2 >= line.Width() &&
            IsRectWithin(line.Rect(), object->Rect()) && shortLine && object->Intersects(widened)) {
            return true;
        }
    }
    return false;
}

// The tests run from cheap geometry to the letters: size, place within the skew rectangle, class
// quality, and finally alignment and freedom from non-text objects. All of them must hold, except
// for the flat CJK sign, which is accepted early.
bool CShadeRating::IsTextLine(const CLineImageObject& line, bool light) const {
    if (skewRect.Height() <= 9 && skewRect.Width() <= 9) {
        return false;
    }
    const bool vertical = line.IsVertical();
    if (page.isCJK) {
        // At H = 30 and 300 dpi the limit is the smaller of 20 and about 29 pixels, applied to the
        // line's longer side.
        if (std::max(line.Width(), line.Height()) < std::min(2 * H / 3, page.Points(7))) {
            return false;
        }
        // A single flat letter, as the CJK sign for one.
        if (!vertical && 2 * line.Width() < 3 * H && 4 * line.Height() < H && line.Words.Size() == 1) {
            return true;
        }
    }
    TObjects letters;
    for (const CImageObject* word : line.Words) {
        if (!IsSmallLetter(*word, vertical)) {
            letters.Add(word);
        }
    }
    if (letters.Size() == 0) {
        return false;
    }
    const CRectangularArea within(skewRect.left - 2, skewRect.top, skewRect.right + 2, skewRect.bottom);
    // Two pixels of slack are allowed sideways, none above or below. A short line of more than
    // four words is a clump of marks, not a word or a number.
    if (!IsRectWithin(line.Rect(), within) || (!IsLong(line) && line.Words.Size() > 4)) {
        return false;
    }
    if (!page.isCJK) {
        OxObj::CArray<CWeightedQuality> pairs;
        for (const CImageObject* letter : letters) {
            // The weight is at least 1, so letters without area cannot leave the mean without
            // weight.
            pairs.Add(CWeightedQuality{static_cast<int>(ShadowClassQuality(*letter)), std::max(1, letter->Area())});
        }
        if (CQuality::WeightedMean(pairs) < textLetterLevel) {
            return false;
        }
    }
    return HasAlignedLetters(line.Rect(), letters, vertical) && !MeetsNonTextObjects(line, light);
}

// Each horizontal line ends in exactly one of the three arrays. The flag light marks white text,
// for which a dark object enclosing the line is background and no obstacle.
void CShadeRating::ClassifyLines(CImageObjectList& horizontal, CImageObjectList& vertical, bool light) {
    for (CImageObject* object = horizontal.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        auto* line = dynamic_cast<CLineImageObject*>(object);
        if (line == nullptr) {
            continue;
        }
        if (IsTextLine(*line, light)) {
            (IsLong(*line) ? badLines : goodLines).Add(line);
        } else {
            narrowLines.Add(line);
        }
    }
    // Vertical lines count only as long text lines.
    for (CImageObject* object = vertical.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        auto* line = dynamic_cast<CLineImageObject*>(object);
        // A vertical line that fails is put in no array and thus adds no evidence.
        if (line != nullptr && IsLong(*line) && IsTextLine(*line, light)) {
            badLines.Add(line);
        }
    }
}

void CShadeRating::ReturnTextLine(CLineImageObject* line) { (IsLong(*line) ? badLines : goodLines).Add(line); }

// Textures erased from the image leave broken marks that the line builder may join into
// line-like rows: inside a texture only lines that stand in a column count as text.
void CShadeRating::ReviewTexturedShadow() {
    if (page.textureRegion == nullptr || page.textureRegion->IsEmpty()) {
        return;
    }
    Rgn::CRegion texture = *page.textureRegion;
    int resolution = std::max(1, page.imageResolution);
    // The texture is brought to the page's resolution by halving, so the ratio has to be a power
    // of two: 600 comes down to 300, while 400 would jump to 200 and end in the internal error.
    while (resolution > page.resolution) {
        texture.HalveResolution();
        resolution /= 2;
    }
    if (resolution != page.resolution) {
        OX_INTERNAL_ERROR_AT(sourceName, 2881);
        return;
    }
    Rgn::CRegion textured;
    Rgn::Intersect(textured, shade, texture);
    OxObj::CArray<Rgn::CRegion> components;
    textured.SplitIntoComponents(components);
    for (const Rgn::CRegion& component : components) {
        ReviewTexturedComponent(component);
    }
}

// Tests the text lines inside one connected texture again. Lines that stand in a column of at
// least three go back to the text lines, the others join the narrow lines and so count as
// evidence.
void CShadeRating::ReviewTexturedComponent(const Rgn::CRegion& component) {
    auto inside = [&](const CImageObject& line) { return component.IntersectionAreaWithRect(line.Rect().ToRect()); };
    long long nonText = 0;
    for (const CImageObject* object : surelyNonText) {
        nonText += object->GetIntersectionArea(component);
    }
    for (const CLineImageObject* line : narrowLines) {
        nonText += inside(*line);
    }
    long long text = 0;
    for (const TLines* lines : {&badLines, &goodLines}) {
        for (const CLineImageObject* line : *lines) {
            text += inside(*line);
        }
    }
    // Where text covers at least four times as much as non-text, the lines are believed without
    // further test.
    if (text >= 4 * nonText) {
        return;
    }
    TLines taken;
    for (TLines* lines : {&badLines, &goodLines}) {
        for (int i = lines->Size() - 1; i >= 0; i--) {
            // Only lines with more than two thirds of their rectangle inside the texture are put
            // to the test.
            if (3LL * inside(*(*lines)[i]) > 2 * AreaOf((*lines)[i]->Rect())) {
                taken.Add((*lines)[i]);
                lines->DeleteAt(i);
            }
        }
    }
    // FindColumnLines reports an internal error when it gets no candidates, so the empty case has
    // to leave here.
    if (taken.Size() == 0) {
        return;
    }
    const TLines none;
    TLines column;
    FindColumnLines(CRectangularArea::FromRect(component.GetBoundingRect()), H, none, taken, column, narrowLines);
    // Lines refused by the column search are already among the narrow lines; one or two aligned
    // lines are no column and follow them.
    if (column.Size() < 3) {
        for (CLineImageObject* line : column) {
            narrowLines.Add(line);
        }
        return;
    }
    for (CLineImageObject* line : column) {
        ReturnTextLine(line);
    }
}

// Rates the text lines beside the unshaded part on one side. The strip comes from the objects
// marked for that side, and the area of the lines found there is split between text and evidence;
// a column near the text then lowers the quality.
void CShadeRating::RateSideColumn(int side) {
    const bool left = side == SS_Left;
    const CRectangularArea regionRect = CRectangularArea::FromRect(region.GetBoundingRect());
    CRectangularArea sideRect;
    for (const CImageObject* object : description.Objects()) {
        if (!description.IsRegistered(object) || !IsRectWithin(object->Rect(), page.contextRect) ||
            region.ContainsRect(object->Rect().ToRect())) {
            continue;
        }
        if (CShadowDescription::HasSideMark(*description.Lookup(object), side)) {
            sideRect = UniteRects(sideRect, object->Rect());
        }
    }
    if (sideRect.IsEmpty()) {
        return;
    }
    // The strip is stretched to the context's edge and cut to the rows of the kept region, so its
    // outer edge is the page's border even where the marked objects begin further in.
    if (left) {
        sideRect.left = page.contextRect.left;
    } else {
        sideRect.right = page.contextRect.right;
    }
    sideRect = IntersectRects(sideRect, CRectangularArea(page.contextRect.left, regionRect.top, page.contextRect.right,
                                                         regionRect.bottom));
    if (sideRect.IsEmpty()) {
        return;
    }
    const int outerEdge = left ? sideRect.left : sideRect.right;
    const int innerEdge = left ? sideRect.right : sideRect.left;
    TLines column;
    for (CLineImageObject* line : badLines) {
        // A long line within the rows of the unshaded rectangle needs only to touch the strip.
        // Other lines must lie fully inside it, and also reach the rows of the text or start more
        // than 3 H from the outer edge.
        const bool withinRows = line->top >= unshaded.top && line->bottom <= unshaded.bottom;
        if (withinRows && line->Rect().Intersects(sideRect)) {
            column.Add(line);
            continue;
        }
        if (!IsRectWithin(line->Rect(), sideRect)) {
            continue;
        }
        const bool besideText = Overlap(line->top, line->bottom, unshaded.top, unshaded.bottom) > 0;
        const int fromOuter = left ? line->left - outerEdge : outerEdge - line->right;
        if (besideText || fromOuter > 3 * H) {
            column.Add(line);
        }
    }
    TLines candidates;
    for (CLineImageObject* line : goodLines) {
        if (!line->Rect().Intersects(sideRect)) {
            continue;
        }
        const int h = line->Height();
        // Text height means three to five quarters of the median, 23 to 37 pixels at H = 30. Short
        // lines of other heights are evidence right away.
        if (3 * H <= 4 * h && 4 * h <= 5 * H) {
            candidates.Add(line);
        } else {
            rating.evidence += AreaOf(line->Rect());
        }
    }
    // Short lines of text height count as text only when they stand in a column.
    if (candidates.Size() > 1) {
        for (CLineImageObject* line : candidates) {
            column.Add(line);
        }
    } else if (candidates.Size() == 1) {
        rating.evidence += AreaOf(candidates[0]->Rect());
    }
    long long area = 0;
    CRectangularArea united;
    for (const CLineImageObject* line : column) {
        area += AreaOf(line->Rect());
        united = UniteRects(united, line->Rect());
    }
    if (area <= 0) {
        return;
    }
    // A column of vertical text is text however narrow; a narrow column at the page
    // edge is more likely the shade's own marks.
    const double d = hasVerticalText ? 0.0 : std::min(1.0, 16.0 * united.Width() / std::max(1, unshaded.Width()));
    const int distance = left ? united.left - outerEdge : outerEdge - united.right;
    // Integer division makes this a switch: 0 while the column is less than one median height from
    // the edge, 1 beyond.
    const int f = std::min(1, std::max(0, distance) / H);
    // The share of the area taken as text. A column 50 wide beside 1600 of unshaded width gives d
    // = 0.5; at the edge h is 0.25, so an area of 4000 adds 1000 to text and 3000 to evidence.
    // From a sixteenth of the unshaded width d is 1, and at the edge nothing is text.
    const double h = (1.0 - d + f) / 2.0;
    rating.text += RoundHalfAwayFromZero(h * static_cast<double>(area));
    rating.evidence += RoundHalfAwayFromZero((1.0 - h) * static_cast<double>(area));
    // A text column along the unshaded text, close to it, lowers the region's quality.
    // A column taken wholly for the shade's own marks (wide, at the page edge) is no
    // text: it is evidence for the shadow, and the dark grain where a binding shade
    // meets the page must not make the cut that removes it look doubtful.
    if (h <= 0.0 || Overlap(united.top, united.bottom, unshaded.top, unshaded.bottom) == 0) {
        return;
    }
    const long long h2 = static_cast<long long>(H) * H;
    // Rates how little text the column holds: the maximum up to an eighth of H squared, the
    // minimum from 8 H squared. At H = 40 these limits are 200 and 12800 pixels.
    CQuality o = CQuality::Minimum;
    if (area <= h2 / 8) {
        o = CQuality::Maximum;
    } else if (area < 8 * h2) {
        o = CQuality::FromRatio(static_cast<double>(8 * h2 - area), static_cast<double>(8 * h2 - h2 / 8));
    }
    // Lifts the rating into the upper half, 512 to 1024, so that a large column can at most halve
    // the quality.
    const int p = 512 + static_cast<int>(o) - (512 * static_cast<int>(o) >> 10);
    // The distance between the column and the strip's inner edge; from 3 H on the column does no
    // harm.
    const int gap = left ? innerEdge - united.right : united.left - innerEdge;
    CQuality m = CQuality::Maximum;
    if (gap <= 0) {
        m = CQuality::Minimum;
    } else if (gap < 3 * H) {
        m = CQuality::FromRatio(gap, 3 * H);
    }
    // The two ratings are joined so that either one at its maximum gives the maximum. With p = 512
    // and m = 512 the result is 768, which turns a quality of 800 into 600.
    const int combined = p + static_cast<int>(m) - (p * static_cast<int>(m) >> 10);
    quality = CQuality(static_cast<int>(quality) * std::min(combined, CQuality::Maximum) >> 10);
}

// Tells whether the non-text around a line's rows outweighs it, with more than two thirds of its
// area. The window spans the whole unshaded width on CJK pages and 2 H beyond the line's ends
// elsewhere.
bool CShadeRating::IsAmongNonText(const CLineImageObject& line) const {
    const CRectangularArea window =
            page.isCJK ? CRectangularArea(unshaded.left, line.top, unshaded.right, line.bottom)
                       : CRectangularArea(std::max<int>(line.left - 2 * H, unshaded.left), line.top,
                                          std::min<int>(line.right + 2 * H, unshaded.right), line.bottom);
    long long sum = 0;
    auto add = [&](const CImageObject& object) {
        const int k = object.Height();
        if (object.Rect().Intersects(window) && !(line.Height() < 2 * k && k < 5 * line.Height())) {
            sum += AreaOf(object.Rect());
        }
    };
    for (const CLineImageObject* other : narrowLines) {
        add(*other);
    }
    for (const CImageObject* object : surelyNonText) {
        add(*object);
    }
    return sum * 3 > AreaOf(line.Rect()) * 2;
}

// Combines three ratings: the line's length within the strip, how letter-like its neighbours are
// and how little area they put around it. Foreign marks close to a line, above all to a short one,
// make it isolated.
bool CShadeRating::IsIsolatedFromText(const CRectangularArea& strip, const CLineImageObject& line,
                                      const TLines& marginLines) const {
    const int W = strip.Width();
    const int length = LengthOf(line);
    CQuality lengthQuality = CQuality::Maximum;
    // Up to a tenth of the strip's width the length rates at the minimum, from a fifth at the
    // maximum. In a strip 1000 wide a length of 150 rates 512.
    if (length <= W / 10) {
        lengthQuality = CQuality::Minimum;
    } else if (length < W / 5) {
        lengthQuality = CQuality::FromRatio(length - W / 10, std::max(1, W / 5 - W / 10));
    }
    const int grow = 4 * ThicknessOf(line) / 5;
    const CRectangularArea widened(line.left - grow, line.top - grow, line.right + grow, line.bottom + grow);
    long long u = 0;
    int c = CQuality::Maximum;
    for (CImageObject* object = page.objects.Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        // Only objects in the ring around the line matter; those touching the line itself or
        // passing as its letters are no neighbours.
        if (!object->Intersects(widened) || object->Intersects(line.Rect()) || IsLetterOfLine(*object, line)) {
            continue;
        }
        const bool inMarginLine =
                std::any_of(marginLines.begin(), marginLines.end(),
                            [&](const CLineImageObject* other) { return IsRectWithin(object->Rect(), other->Rect()); });
        if (inMarginLine) {
            continue;
        }
        u += object->GetIntersectionArea(widened);
        const int x = ShadowClassQuality(*object);
        const int y = ShadowMaskQuality(*object);
        // The likeness to a letter is high when either quality is high. Multiplying lets one
        // neighbour without any likeness bring c to 0.
        c = c * (x + y - x * y / 1024) >> 10;
    }
    // Neighbours covering a twentieth of the line's area or more bring this rating to the minimum,
    // and the line is isolated whatever the others say.
    const long long a20 = AreaOf(line.Rect()) / 20;
    CQuality a = CQuality::Minimum;
    if (u <= 0) {
        a = CQuality::Maximum;
    } else if (u < a20) {
        a = CQuality::FromRatio(static_cast<double>(a20 - u), static_cast<double>(a20));
    }
    const int lq = lengthQuality;
    // A long line makes up for unlikely neighbours, but nothing makes up for their area. With a =
    // 512, c = 0 and a length rating of 512 the result is 256, below the level of 341, so the line
    // is isolated; a full length rating would give 512.
    const int D = static_cast<int>(a) * (c + lq - c * lq / 1024) >> 10;
    return D < static_cast<int>(isolatedLevel);
}

// Decides for each text line touching the strip above or below the unshaded rectangle whether its
// whole area is text or evidence. It is called after the side columns, when the short text lines
// have joined the long ones.
void CShadeRating::RateMarginLines(bool above) {
    const CRectangularArea& context = page.contextRect;
    const CRectangularArea strip =
            above ? CRectangularArea(unshaded.left, context.top, unshaded.right, unshaded.top)
                  : CRectangularArea(unshaded.left, unshaded.bottom, unshaded.right, context.bottom);
    if (strip.IsEmpty()) {
        return;
    }
    // The part of the strip that tall dark objects reaching into it cover from its outer
    // edge. The letters of the text lines are no cover: a tall letter would otherwise
    // cover its own line.
    std::unordered_set<const CImageObject*> letters;
    for (const CLineImageObject* line : badLines) {
        letters.insert(line->Words.begin(), line->Words.end());
    }
    int coverEdge = above ? strip.top : strip.bottom;
    for (CImageObject* object = page.objects.Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        if (object->IsVertical() || object->Height() <= H || letters.count(object) != 0 ||
            Overlap(object->top, object->bottom, strip.top, strip.bottom) == 0 ||
            Overlap(object->left, object->right, strip.left, strip.right) == 0) {
            continue;
        }
        // Keeps the deepest reach of such objects, limited to the strip. Everything from the outer
        // edge to this row then counts as covered.
        coverEdge = above ? std::max<int>(coverEdge, std::min<int>(object->bottom, strip.bottom))
                          : std::min<int>(coverEdge, std::max<int>(object->top, strip.top));
    }
    TLines marginLines;
    for (CLineImageObject* line : badLines) {
        if (line->Rect().Intersects(strip)) {
            marginLines.Add(line);
        }
    }
    for (const CLineImageObject* line : marginLines) {
        const int t = ThicknessOf(*line);
        const int length = LengthOf(*line);
        const int covered = above ? Overlap(line->top, line->bottom, strip.top, coverEdge)
                                  : Overlap(line->top, line->bottom, coverEdge, strip.bottom);
        // The distance to the unshaded rectangle, 0 for a line that crosses into it.
        const int gap = std::max(0, above ? strip.bottom - line->bottom : line->top - strip.top);
        const long long area = AreaOf(line->Rect());
        if (covered * 2 > t) {
            // More than half its thickness under cover makes a line evidence. Otherwise closeness
            // and length decide first: for a thickness of 30 in a strip 1000 wide, a gap below 60
            // with a length over 250, or a gap below 15 with a length over 125, is text without
            // further test.
            rating.evidence += area;
        } else if ((gap < 2 * t && length * 4 > strip.Width()) || (gap * 2 < t && length * 8 > strip.Width())) {
            rating.text += area;
        } else if (!IsAmongNonText(*line)) {
            // A line with little non-text around its rows is text when it is close to the unshaded
            // part, and a distant one only when it is not isolated.
            if (gap < 2 * t || !IsIsolatedFromText(strip, *line, marginLines)) {
                rating.text += area;
            } else {
                rating.evidence += area;
            }
        } else {
            rating.evidence += area;
        }
    }
}

// The order of steps matters: non-text objects and separators must be known before lines are
// classified, the texture review needs the classified lines, and evidence is summed only after the
// review has moved its lines.
void CShadeRating::Run() {
    // When nothing is cut off, the rating and the quality stay as the caller set them.
    Rgn::Subtract(shade, page.contextRegion, region);
    if (shade.IsEmpty()) {
        return;
    }
    Collect(page.objects.Objects(), black);
    Collect(page.objects.WhiteObjects(), white);
    MoveNonTextObjects();
    if (page.isCJK) {
        BuildCJKLines();
        hasVerticalText = HasVerticalText();
    } else {
        BuildLines(white, whiteLines);
        BuildLines(black, blackLines);
    }
    skewRect = GetSkewRect();
    AddSeparators();
    ClassifyLines(blackLines, verticalBlackLines, false);
    ClassifyLines(whiteLines, verticalWhiteLines, true);
    ReviewTexturedShadow();
    // The review may have taken lines out and put them back at the end, so the arrays are brought
    // into reading order again.
    auto byPosition = [](const CLineImageObject* a, const CLineImageObject* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    };
    std::sort(badLines.begin(), badLines.end(), byPosition);
    std::sort(goodLines.begin(), goodLines.end(), byPosition);
    std::sort(narrowLines.begin(), narrowLines.end(), byPosition);
    for (const CImageObject* object : surelyNonText) {
        // Objects count with their own area, lines with that of their rectangle.
        rating.evidence += object->GetArea();
    }
    for (const CLineImageObject* line : narrowLines) {
        rating.evidence += AreaOf(line->Rect());
    }
    RateSideColumn(SS_Left);
    RateSideColumn(SS_Right);
    // Joined only now, because RateSideColumn treats short lines by other rules than long ones,
    // while the margins treat both alike.
    for (CLineImageObject* line : goodLines) {
        badLines.Add(line);
    }
    RateMarginLines(true);
    RateMarginLines(false);
}

} // namespace

// Tests whether the letters fill the line from edge to edge, as the letters of real text do. For a
// vertical line left and right take the place of top and bottom. No letters or a line without
// thickness gives false.
bool HasAlignedLetters(const CRectangularArea& line, const OxObj::CArray<const CImageObject*>& letters, bool vertical) {
    const int t = vertical ? line.left : line.top;
    const int b = vertical ? line.right : line.bottom;
    const int s = b - t;
    if (letters.Size() == 0 || s <= 0) {
        return false;
    }
    // For a line from 100 to 130 the tops rate full between 100 and 115 and fall to nothing at 90
    // and 120; the bottoms rate full between 115 and 130 and fall to nothing at 110 and 140.
    const CQualityTrapezoid<int> tops(t - s / 3, t, t + s / 2, t + 2 * s / 3);
    const CQualityTrapezoid<int> bottoms(b - 2 * s / 3, b - s / 2, b, b + s / 3);
    OxObj::CArray<CWeightedQuality> pairs;
    for (const CImageObject* letter : letters) {
        const int top = vertical ? letter->left : letter->top;
        const int bottom = vertical ? letter->right : letter->bottom;
        // The product lets a letter that misses one edge count little even if it meets the other.
        const int rated = static_cast<int>(tops.GetQuality(top)) * static_cast<int>(bottoms.GetQuality(bottom)) >> 10;
        pairs.Add(CWeightedQuality{rated, std::max(1, letter->Area())});
    }
    return CQuality::WeightedMean(pairs) >= textLetterLevel;
}

// Sorts the candidates by whether they stand in a column, trying a shared left edge first, then a
// shared right edge, and last a similar height around the most covered position. Accepted lines
// take part in finding the column but are not sorted; each candidate goes either to taken or to
// rejected.
void FindColumnLines(const CRectangularArea& rect, int H, const OxObj::CArray<CLineImageObject*>& accepted,
                     const OxObj::CArray<CLineImageObject*>& candidates, OxObj::CArray<CLineImageObject*>& taken,
                     OxObj::CArray<CLineImageObject*>& rejected) {
    if (candidates.Size() == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 2274);
        return;
    }
    H = std::max(1, H);
    const int cells = std::max(1, rect.Width() + 1);
    // Edges outside the rectangle are counted in its first or last cell instead of leaving the
    // arrays.
    auto cell = [&](int x) { return std::clamp(x - static_cast<int>(rect.left), 0, cells - 1); };
    std::vector<long long> lefts(cells, 0);
    std::vector<long long> rights(cells, 0);
    std::vector<long long> cover(cells + 1, 0);
    auto profile = [&](const CLineImageObject& line) {
        // Long lines have more say about an edge: at H = 30 a width of 300 weighs 3, and anything
        // up to 179 weighs 1.
        const long long weight = std::max(1, line.Width() / (3 * H));
        const int right = std::min<int>(line.right, rect.right);
        lefts[cell(line.left)] += weight;
        rights[cell(right)] += weight;
        // Marks only where a line begins and ends; the running sum further down turns this into
        // the number of lines over each cell.
        cover[cell(line.left)] += 1;
        cover[cell(right)] -= 1;
    };
    for (const CLineImageObject* line : accepted) {
        profile(*line);
    }
    for (const CLineImageObject* line : candidates) {
        profile(*line);
    }
    const int w = std::max(2, H / 8);
    auto smooth = [&](const std::vector<long long>& raw) {
        std::vector<long long> out(cells, 0);
        for (int k = 0; k < cells; k++) {
            // Sums 2 w cells around each position, so edges that differ by a few pixels still
            // support one peak.
            for (int j = std::max(0, k - w + 1); j <= std::min(cells - 1, k + w); j++) {
                out[k] += raw[j];
            }
        }
        return out;
    };
    auto firstMaximum = [](const std::vector<long long>& values) {
        return static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin());
    };
    const int n = accepted.Size() + candidates.Size();
    // The peak must exceed this: a weight of 4 from eight lines on, more than half the lines below
    // that, such as 3 of 5.
    const long long threshold = n >= 8 ? 3 : n / 2;
    auto sortBy = [&](auto accepts) {
        for (CLineImageObject* line : candidates) {
            (accepts(*line) ? taken : rejected).Add(line);
        }
    };
    const std::vector<long long> leftEdges = smooth(lefts);
    const int leftPeak = firstMaximum(leftEdges);
    // A left edge that is strong enough decides alone; right edges and heights are then not looked
    // at.
    if (leftEdges[leftPeak] > threshold) {
        const int x = rect.left + leftPeak;
        sortBy([&](const CLineImageObject& line) { return std::abs(line.left - x) <= w; });
        return;
    }
    const std::vector<long long> rightEdges = smooth(rights);
    const int rightPeak = firstMaximum(rightEdges);
    if (rightEdges[rightPeak] > threshold) {
        const int x = rect.left + rightPeak;
        sortBy([&](const CLineImageObject& line) { return std::abs(std::min<int>(line.right, rect.right) - x) <= w; });
        return;
    }
    for (int k = 1; k < cells; k++) {
        cover[k] += cover[k - 1];
    }
    // The extra cell only took the end marks and is no position, so it must not take part in the
    // search for the maximum.
    cover.pop_back();
    const int x0 = rect.left + firstMaximum(cover);
    std::vector<std::pair<int, int>> heights;
    auto crossing = [&](const OxObj::CArray<CLineImageObject*>& lines, int weight) {
        for (const CLineImageObject* line : lines) {
            if (line->left <= x0 && x0 < line->right) {
                heights.emplace_back(line->Height(), weight);
            }
        }
    };
    // A line accepted before has twice the say of a candidate in the median height.
    crossing(accepted, 2);
    crossing(candidates, 1);
    // When fewer than half of all lines cross the chosen position there is no column, and the
    // height of -1 rejects all candidates.
    const int D = 2 * static_cast<int>(heights.size()) < n ? -1 : WeightedMedian(heights);
    sortBy([&](const CLineImageObject& line) {
        return D != -1 && 4 * std::abs(line.Height() - D) <= D && line.left >= x0 - w && line.right <= x0 + w;
    });
}

// Adds to the areas already in rating, so the caller passes a fresh one for each variant.
void RateLinesInShadow(const CShadowPageFacts& page, const CShadowDescription& description, int variant,
                       const Rgn::CRegion& region, CQuality& quality, CShadowLinesRating& rating) {
    CShadeRating(page, description, variant, region, quality, rating).Run();
}
