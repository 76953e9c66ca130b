/*
 * Finds candidate text lines in a region of a page by measuring, row by row, how many runs of ink
 * and how much ink the region holds. The constructor brings region and row boundaries to the
 * extraction resolution; Run then collects objects, marks the components that count as text, fills
 * and smooths the row profiles, cuts the rows into line hypotheses and attaches objects to them.
 * Merging, deletion and bound adjustments follow on the shared lines array, so the order of calls
 * in Run matters. Profiles are indexed from rect.top, while lines hold page rows. The row helpers
 * at the end serve the closed-image way of counting.
 */
#include "Stages/RecognitionLines/RecLinesExtractor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/XTextImageObject.h"
#include "Core/RunLength/RLEImage.h"
#include "Core/Session/LASession.h"

#include "Stages/RecognitionLines/RecLineObjects.h"

namespace {

using namespace RecLines;

const char* const sourceName = "RecLinesExtractor";

// The number is a fixed label that differs from check to check, so a report can be traced to the
// condition that failed.
void Fail(int line) { OX_INTERNAL_ERROR_AT(sourceName, line); }

constexpr std::uint32_t invertedZoneFlag = 0x1;


// Strict comparison, as the sort requires; with stable_sort, objects with equal tops keep their
// list order.
bool ByTop(const CImageObject* a, const CImageObject* b) { return a->top < b->top; }
bool ByLeft(const CImageObject* a, const CImageObject* b) { return a->left < b->left; }

OxObj::CRect RectOf(const CImageObject& object) { return object.ToRect(); }


// Rectangles that do not meet would give inside-out coordinates, so they are replaced by a default
// rectangle.
OxObj::CRect Intersect(const OxObj::CRect& a, const OxObj::CRect& b) {
    OxObj::CRect result(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                        std::min(a.bottom, b.bottom));
    return result.IsEmpty() ? OxObj::CRect() : result;
}

} // namespace

CRecLinesExtractor::CRecLinesExtractor(const CImagesAndObjectsStore& store, CImageObjectList* extra,
                                       IRecognizerParams* params, const Rgn::CRegion& givenRegion,
                                       OxObj::CArray<int>& givenBoundaries)
    : store(store) {
    if (params == nullptr || store.ExtractedObjects.IsNull()) {
        Fail(221);
        return;
    }
    objectSet = store.ExtractedObjects.Get();
    this->params = params;
    imageResolution = store.GetImageView().GetResolution();
    fixedSet = HasLanguageFromFixedSet(*params, CLanguageIdSet("@Thai @Arabic"));
    extraObjects = extra;
    region = givenRegion;
    typeParams.Fill(*params);
    // Boundaries must strictly increase, because BuildHypotheses stops at the first one beyond its
    // start row and takes it as the nearest.
    for (int i = 1; i < givenBoundaries.Size(); i++) {
        if (givenBoundaries[i] <= givenBoundaries[i - 1]) {
            Fail(224);
        }
    }
    for (int y : givenBoundaries) {
        rowBoundaries.Add(y);
    }
    // The caller's array is emptied once its rows are copied, so the caller must not expect to
    // find them there afterwards. The early return above leaves it untouched.
    givenBoundaries.Empty();
    PrepareRegion();
}

// The extractor owns its hypotheses. The image objects they point to are not deleted here.
CRecLinesExtractor::~CRecLinesExtractor() {
    for (CRecLineHypothesis* line : lines) {
        delete line;
    }
}

// Converts boundaries and region from image resolution to extraction resolution, then clips the
// region to the page. With an image at 600 and extraction at 200, f is 3 and boundary row 301
// becomes row 100.
void CRecLinesExtractor::PrepareRegion() {
    res = objectSet->ExtractionResolution();
    // This range keeps f at 1 or more, so the divisions by f below cannot divide by zero.
    if (res < 1 || res > imageResolution) {
        Fail(318);
        return;
    }
    const int f = imageResolution / res;
    // Two close boundaries may land on the same row after the division, as 300 and 301 do with f
    // equal to 3. That does no harm, since BuildHypotheses looks for a boundary strictly beyond
    // its start.
    for (int& y : rowBoundaries) {
        y /= f;
    }
    if (f != 1) {
        region.Scale(1, f, 1, f);
    }
    // A region that is empty from the start is accepted and makes Run return at once. A region
    // that becomes empty only through clipping to the page is reported as an error below.
    if (region.IsEmpty()) {
        rect = OxObj::CRect();
        return;
    }
    const CRectangularArea& page = objectSet->PageRect();
    region.Combine(Rgn::CRegion(page.ToRect()), Rgn::IntersectRuns);
    if (region.IsEmpty()) {
        Fail(347);
        return;
    }
    rect = region.GetBoundingRect();
}

// Takes page rows from inclusive to exclusive and clamps them to rect, so callers may pass ranges
// that reach outside it. An empty range gives 0.
int CRecLinesExtractor::Sum(const OxObj::CArray<int>& profile, int from, int to) const {
    int total = 0;
    for (int row = std::max(from, rect.top); row < std::min(to, rect.bottom); row++) {
        total += profile[row - rect.top];
    }
    return total;
}

// An empty range gives INT_MAX, so a caller comparing the result with a threshold must allow for
// that.
int CRecLinesExtractor::Min(const OxObj::CArray<int>& profile, int from, int to) const {
    int least = INT_MAX;
    for (int row = std::max(from, rect.top); row < std::min(to, rect.bottom); row++) {
        least = std::min(least, profile[row - rect.top]);
    }
    return least;
}

// An empty range gives 0, and the result is not below 0 in other cases either.
int CRecLinesExtractor::Max(const OxObj::CArray<int>& profile, int from, int to) const {
    int most = 0;
    for (int row = std::max(from, rect.top); row < std::min(to, rect.bottom); row++) {
        most = std::max(most, profile[row - rect.top]);
    }
    return most;
}

void CRecLinesExtractor::Run() {
    if (rect.IsEmpty()) {
        return;
    }
    CollectObjects();
    MarkComponents();
    BuildProfiles();
    SmoothProfile();
    BuildHypotheses();
    AssignObjects();
    // One merge can make another possible, so the rounds repeat until none of the three reports a
    // change. The calls stand to the left of the || so that they run even when an earlier merge in
    // the round succeeded.
    bool merged = true;
    while (merged) {
        merged = MergeTouching();
        merged = MergeClose() || merged;
        merged = MergeConnected() || merged;
    }
    // For types 2, 3 and 4 this deletion is put off until the end of Run, so the steps between
    // still see such lines.
    if (!IsType(2) && !IsType(3) && !IsType(4)) {
        DeleteNonText();
    }
    DeleteSmall();
    MergeHalves();
    // The work is done in the condition; the loop ends when a call reports no further merge.
    while (MergeScriptDiacritics()) {
    }
    // Inserted lines need their objects, and AssignObjects rebuilds the lists of the whole array
    // from scratch, so it can simply be called again.
    if (!rowBoundaries.IsEmpty() && InsertForcedLines()) {
        AssignObjects();
        DeleteBadDashes();
    }
    ComputeOuterBounds();
    AdjustBoundsByObjects();
    DeleteSmall();
    if ((params->GetAttributes() & 0x4) != 0) {
        MergeIntoOneLine();
    }
    FindDropCaps();
    DeleteNonText();
    ComputeLineRectangles();
}

// Fills blockObjects and whiteObjects with the objects that belong to the region. Text-like
// objects need only touch it with their middle, while others must have their central part wholly
// inside. Vertical objects are left out.
void CRecLinesExtractor::CollectObjects() {
    auto collect = [&](CImageObjectList& list, OxObj::CArray<CImageObject*>& target) {
        for (CImageObject* object = list.First(); object != nullptr; object = object->Next()) {
            if (object->IsVertical()) {
                continue;
            }
            const OxObj::CRect bounds = RectOf(*object);
            const bool textLike = IsSuppliedWord(*object) || HasTextClass(*object) ||
                                  (IsType(4) && (ClassBitsOf(*object) & 0x1) != 0);
            if (textLike) {
                // Leaves a core of one or two middle rows: height 21 gives shrink 10 and one row,
                // height 20 gives shrink 9 and two rows. A text object that straddles the region's
                // edge is thus judged by its middle.
                const int shrink = (bounds.Height() - 1) / 2;
                const OxObj::CRect core(bounds.left, bounds.top + shrink, bounds.right, bounds.bottom - shrink);
                if (!Intersect(core, rect).IsEmpty() && region.IntersectsRect(core)) {
                    target.Add(object);
                }
            } else {
                // Trims about a quarter at top and bottom: height 20 gives shrink 4 and a core of
                // 12 rows. An object may therefore stick out of the region a little above or
                // below, but not at the sides.
                const int shrink = (bounds.Height() - 1) / 4;
                const OxObj::CRect core(bounds.left, bounds.top + shrink, bounds.right, bounds.bottom - shrink);
                if (Intersect(core, rect) == core && !core.IsEmpty() && region.ContainsRect(core)) {
                    target.Add(object);
                }
            }
        }
    };
    collect(objectSet->Objects(), blockObjects);
    if (extraObjects != nullptr) {
        collect(*extraObjects, blockObjects);
    }
    collect(objectSet->WhiteObjects(), whiteObjects);
    std::stable_sort(blockObjects.begin(), blockObjects.end(), ByTop);
    std::stable_sort(whiteObjects.begin(), whiteObjects.end(), ByTop);
}

// Sets mark 1 on components whose ink is to count in the profiles and 0 on the others. Marks are
// stored on the components themselves, so those of the object set are cleared first; a leftover
// value would distort the counts.
void CRecLinesExtractor::MarkComponents() {
    auto markAll = [](CImageObject& object, int mark) {
        if (object.Kind() == IOK_Simple || object.Kind() == IOK_NonRectangularSimple) {
            CConnectedComponentList& components = static_cast<CSimpleImageObject&>(object).Components();
            for (auto* node = components.First(); node != nullptr; node = node->next) {
                node->payload->SetMark(mark);
            }
        }
    };
    for (CImageObject* object = objectSet->Objects().First(); object != nullptr; object = object->Next()) {
        markAll(*object, 0);
    }
    for (CImageObject* object : blockObjects) {
        // Supplied words enter the profiles through AddSuppliedWords, by their own geometry and
        // not by component marks.
        if (IsSuppliedWord(*object)) {
            continue;
        }
        if (IsType(3) || IsType(4) || HasTextClass(*object) ||
            (IsType(2) && (ClassBitsOf(*object) & noiseClass) != 0)) {
            markAll(*object, 1);
        }
    }
}

// Fills two arrays with one entry per row of rect: runProfile for the number of ink runs,
// inkProfile for their total length. Supplied words and marked components both add to the same
// arrays, so these must be zeroed before either step.
void CRecLinesExtractor::BuildProfiles() {
    const int rows = rect.Height();
    runProfile.SetSize(rows);
    inkProfile.SetSize(rows);
    for (int i = 0; i < rows; i++) {
        runProfile[i] = 0;
        inkProfile[i] = 0;
    }
    AddSuppliedWords();
    // The marks of the components by their numbers in the indexed image.
    OxObj::CArray<std::int32_t> marks;
    OxObj::CArray<int> heights;
    for (CImageObject* object = objectSet->Objects().First(); object != nullptr; object = object->Next()) {
        if (object->Kind() != IOK_Simple && object->Kind() != IOK_NonRectangularSimple) {
            continue;
        }
        CConnectedComponentList& components = static_cast<CSimpleImageObject*>(object)->Components();
        for (auto* node = components.First(); node != nullptr; node = node->next) {
            const CConnectedComponent* component = node->payload;
            const int number = component->Number();
            if (number <= 0) {
                continue;
            }
            // The tables grow on demand and new slots are zeroed, so a number that belongs to no
            // listed component counts as unmarked. With size 5 and number 9, slots 5 to 9 are
            // cleared before slot 9 is filled.
            if (number >= marks.Size()) {
                const int old = marks.Size();
                marks.SetSize(number + 1);
                heights.SetSize(number + 1);
                for (int i = old; i <= number; i++) {
                    marks[i] = 0;
                    heights[i] = 0;
                }
            }
            // AddRuns multiplies by the mark, so a value other than 0 or 1 would scale the
            // profiles.
            if (component->Mark() != 0 && component->Mark() != 1) {
                Fail(650);
            }
            marks[number] = component->Mark();
            heights[number] = component->Rect().Height();
        }
    }
    const CIndexedRLEImage* image = objectSet->BlackComponentsImage().Get();
    if (image == nullptr) {
        return;
    }
    const bool legacyBlocks =
            (GetSessionParameterAttributes(0) & 0x20) != 0 || (GetSessionParameterAttributes(2) & 0x400000) != 0;
    // Closing looks three rows up and three down, hence the need for at least 7 rows. IsTinyText
    // is evaluated last, so its pass over the components is skipped when the cheaper tests fail.
    if (legacyBlocks && rect.Height() > 6 && IsTinyText()) {
        AddClosedImage(*image, marks);
    } else {
        AddRuns(*image, marks, heights);
    }
}

// Adds the weight of a word to the rows between its ascender and its baseline, as if the word were
// that many runs and that much ink. Words in other directions than normal and upside-down are
// reported and skipped.
void CRecLinesExtractor::AddSuppliedWords() {
    for (CImageObject* object : blockObjects) {
        if (!IsSuppliedWord(*object)) {
            continue;
        }
        const auto& word = static_cast<const CXTextImageObject&>(*object);
        for (const CXTextObject& text : word.Words()) {
            const CRectangularArea textRect = text.GetRect();
            // A value the host did not give counts half.
            int weight = textRect.Width();
            const bool ascender = text.Ascender() != CXObject::Unset && text.IsAscenderKnown();
            const bool baseline = text.Baseline() != CXObject::Unset && text.IsBaselineKnown();
            // A width of 80 gives 80 with both values known, 40 with one and 20 with none. A value
            // that is set but not marked as known still limits the rows below, yet halves the
            // weight.
            weight /= ascender ? 1 : 2;
            weight /= baseline ? 1 : 2;
            int from = text.Ascender() != CXObject::Unset ? text.Ascender() : textRect.top;
            int to = text.Baseline() != CXObject::Unset ? text.Baseline() : textRect.bottom;
            if (text.Direction() == XTD_UpsideDown) {
                std::swap(from, to);
            } else if (text.Direction() != XTD_Normal) {
                Fail(581);
                continue;
            }
            // Clamping to the object and to rect keeps the profile indexes in range; a word left
            // with no rows is skipped.
            from = std::max<int>(std::max<int>(from, object->top), rect.top);
            to = std::min<int>(std::min<int>(to, object->bottom), rect.bottom);
            if (from >= to) {
                continue;
            }
            for (int row = from; row < to; row++) {
                runProfile[row - rect.top] += weight;
                inkProfile[row - rect.top] += weight;
            }
        }
    }
}

// Judges by the height one third of the way up the sorted component heights, so a minority of
// small specks does not decide: of 9 heights the fourth smallest is used. A single supplied word
// makes the answer false, as does having no components.
bool CRecLinesExtractor::IsTinyText() const {
    long long width = 0;
    long long components = 0;
    std::vector<int> heights;
    for (const CImageObject* object : blockObjects) {
        if (IsSuppliedWord(*object)) {
            return false;
        }
        if (object->Kind() != IOK_Simple && object->Kind() != IOK_NonRectangularSimple) {
            continue;
        }
        const auto& simple = static_cast<const CSimpleImageObject&>(*object);
        int count = 0;
        for (const auto* node = simple.Components().First(); node != nullptr; node = node->next) {
            heights.push_back(node->payload->Rect().Height());
            count++;
        }
        // Only objects above this quality enter the density, though the heights of the others are
        // still used.
        if (simple.GetLetterQuality() > 256) {
            width += object->Width();
            components += count;
        }
    }
    if (heights.empty()) {
        return false;
    }
    std::sort(heights.begin(), heights.end());
    const int h = heights[heights.size() / 3];
    // Testing width for zero here also protects the division below.
    if (h < FractionOfPointsToPixels(13, 6, res) || width == 0) {
        return true;
    }
    // Components per res pixels of width: 240 components over 1200 pixels at res 300 give 60,
    // which passes the limit of 50.
    const double density = static_cast<double>(components) / (static_cast<double>(width) / res);
    return density >= 50 && h < PointsToPixels(3, res);
}

// Counts marked runs directly from the indexed image, clipped to the region. A run from 10 to 50
// over region pieces 0 to 20 and 40 to 60 adds 2 to the run count and 20 to the ink.
void CRecLinesExtractor::AddRuns(const CIndexedRLEImage& image, const OxObj::CArray<std::int32_t>& marks,
                                 const OxObj::CArray<int>& heights) {
    const int tallComponent = 35 * res / 100;
    for (int row = rect.top; row < rect.bottom && row < image.Height(); row++) {
        region.SelectRow(row);
        const RLELine::CRun* inside = region.SelectedRow();
        int lastComponent = -1;
        int lastEnd = INT_MIN;
        for (const CIndexedRun* entry = image.RowStart(row); entry != image.RowEnd(row); entry++) {
            if (entry->run.IsTerminator()) {
                break;
            }
            const int component = entry->component;
            const int mark = component > 0 && component < marks.Size() ? marks[component] : 0;
            const int start = entry->run.start;
            const int end = entry->run.End();
            // Run ends are exclusive, so a difference of 1 means a gap of a single pixel. In a
            // component taller than tallComponent, 105 rows at res 300, such a gap does not start
            // a new run, but the ink after it is still added.
            const bool continued = component == lastComponent && start - lastEnd == 1 && component < heights.Size() &&
                                   heights[component] > tallComponent;
            // Updated before the mark is tested, so an unmarked run lying between two pieces also
            // breaks the continuation.
            lastComponent = component;
            lastEnd = end;
            if (mark == 0) {
                continue;
            }
            for (const RLELine::CRun* piece = inside; piece != nullptr && !piece->IsTerminator(); piece++) {
                const int from = std::max<int>(start, piece->start);
                const int to = std::min<int>(end, piece->End());
                if (from < to) {
                    if (!continued) {
                        runProfile[row - rect.top] += mark;
                    }
                    inkProfile[row - rect.top] += mark * (to - from);
                }
            }
        }
    }
}

// Counts runs after closing small gaps, so that broken strokes of tiny letters are not counted as
// many runs. The marked ink is clipped, closed across rows, packed into an image, closed again in
// both directions and then measured row by row.
void CRecLinesExtractor::AddClosedImage(const CIndexedRLEImage& image, const OxObj::CArray<std::int32_t>& marks) {
    const int height = rect.Height();
    if (height < 7) {
        Fail(704);
        return;
    }
    // The marked ink inside the region, shifted to the rectangle's left edge.
    std::vector<std::vector<RLELine::CRun>> ink(height);
    for (int row = rect.top; row < rect.bottom && row < image.Height(); row++) {
        region.SelectRow(row);
        std::vector<RLELine::CRun>& target = ink[row - rect.top];
        for (const CIndexedRun* entry = image.RowStart(row); entry != image.RowEnd(row); entry++) {
            if (entry->run.IsTerminator()) {
                break;
            }
            const int component = entry->component;
            if (component <= 0 || component >= marks.Size() || marks[component] == 0) {
                continue;
            }
            for (const RLELine::CRun* piece = region.SelectedRow(); piece != nullptr && !piece->IsTerminator();
                 piece++) {
                const int from = std::max<int>(entry->run.start, piece->start);
                const int to = std::min<int>(entry->run.End(), piece->End());
                if (from < to) {
                    // Run coordinates have 16 bits, and the count below starts at column 0, so
                    // positions are stored relative to rect.left.
                    target.push_back(
                            {static_cast<std::int16_t>(from - rect.left), static_cast<std::int16_t>(to - rect.left)});
                }
            }
        }
        // Runs of different components may overlap or touch; they are made sorted and separate
        // before rows are combined.
        target = RecLines::NormalizedRow(std::move(target));
    }
    const std::vector<std::vector<RLELine::CRun>> closed = RecLines::CloseRowsAcross(ink);
    OxObj::CPtr<CRLEImageData> body = RecLines::PackRows(closed, rect.Width());
    CRLEImageData::CloseGaps(body, FractionOfPointsToPixels(1, 2, res));
    // Transposing turns columns into rows, so the same gap closing works vertically. The second
    // transpose is needed for the rows to match the profile again.
    body = CRLEImageData::Transpose(body);
    CRLEImageData::CloseGaps(body, FractionOfPointsToPixels(1, 1, res));
    body = CRLEImageData::Transpose(body);
    const RLELine::CRun* row = body->Rows();
    for (int r = 0; r < height && r < body->Height(); r++) {
        int runs = 0;
        int length = 0;
        // The call returns the start of the next row, so rows must be visited in order and none
        // may be skipped.
        row = RLELine::Statistics(row, 0, rect.Width(), runs, length, 1);
        runProfile[r] += runs;
        inkProfile[r] += length;
    }
}

// Averages runProfile over a window and then flattens peaks one row wide, so that noise does not
// produce false lines. The inkProfile is left as it is.
void CRecLinesExtractor::SmoothProfile() {
    const int rows = runProfile.Size();
    if (typeParams.R[1] > 0) {
        const OxObj::rational r1 = typeParams.R[1];
        const int halfWidth = std::max(1, DivideRounded(static_cast<std::int64_t>(res) * r1.numerator, r1.denominator));
        // A profile shorter than twice the half width is not averaged, since the window would blur
        // it over its whole length.
        if (rows >= 2 * halfWidth) {
            OxObj::CArray<int> smoothed;
            smoothed.SetSize(rows);
            const int window = 2 * halfWidth + 1;
            for (int i = 0; i < rows; i++) {
                int total = 0;
                for (int j = i - halfWidth; j <= i + halfWidth; j++) {
                    total += j >= 0 && j < rows ? runProfile[j] : 0;
                }
                // Rounds to nearest: a total of 13 over a window of 5 gives 3. Rows beyond the
                // ends count as 0 while the divisor stays the same, so values fall off towards
                // both ends.
                smoothed[i] = (total + window / 2) / window;
            }
            runProfile = smoothed;
        }
    }
    // Single-row spikes.
    for (int i = 1; i + 1 < rows; i++) {
        // Lowers the spike to its higher neighbour: 3, 9, 5 becomes 3, 5, 5. A peak two equal rows
        // wide stays, since neither row exceeds both neighbours.
        if (runProfile[i] > runProfile[i - 1] && runProfile[i] > runProfile[i + 1]) {
            runProfile[i] = std::max(runProfile[i - 1], runProfile[i + 1]);
        }
    }
    if (rows >= 2 && runProfile[0] > runProfile[1]) {
        runProfile[0] = runProfile[1];
    }
    if (rows >= 2 && runProfile[rows - 1] > runProfile[rows - 2]) {
        runProfile[rows - 1] = runProfile[rows - 2];
    }
}

// Walks down the rows, tracks the highest value since the last cut and cuts at a local minimum of
// at most four fifths of it. With values 10, 9, 6, 7 the limit is 8, so the cut comes at 6, which
// stays with the upper line. On a flat valley the cut falls on its last row. A row boundary also
// ends the current line.
void CRecLinesExtractor::BuildHypotheses() {
    int start = rect.top;
    while (start < rect.bottom) {
        int segmentEnd = rect.bottom;
        for (int y : rowBoundaries) {
            if (y > start) {
                segmentEnd = std::min(segmentEnd, y);
                break;
            }
        }
        int peak = 0;
        int peakRow = start;
        int row = start;
        for (; row < segmentEnd; row++) {
            const int value = P(row);
            if (value > peak) {
                peak = value;
                peakRow = row;
                continue;
            }
            const int valley = 4 * peak / 5;
            if (peak > 0 && value <= valley && (row + 1 >= segmentEnd || value < P(row + 1))) {
                break;
            }
        }
        // When no valley was found, row already equals segmentEnd and must not pass it. The end is
        // at least one row beyond start, so the outer loop advances.
        const int end = std::min(row + 1, segmentEnd);
        // Stretches without a positive value produce no line, but are still stepped over.
        if (peak > 0) {
            AddHypothesis(start, end, peakRow);
        }
        start = end;
    }
}

// Stores the cut range as outer bounds and the narrower rows found around the peak as top and
// bottom. The new line goes into lines, which takes ownership.
void CRecLinesExtractor::AddHypothesis(int from, int to, int peakRow) {
    auto* line = new CRecLineHypothesis;
    line->outerTop = from;
    line->outerBottom = to;
    line->bottom = FindBottom(from, to, peakRow);
    line->top = FindTop(from, to, peakRow);
    line->peakHeight = P(peakRow);
    line->peakRow = peakRow;
    if (line->top >= line->bottom) {
        delete line;
        Fail(1163);
        return;
    }
    // Lines must stay ordered from top to bottom without overlap; AssignObjects relies on this to
    // stop its search early.
    if (!lines.IsEmpty() && line->top < lines.Last()->bottom) {
        delete line;
        Fail(1164);
        return;
    }
    lines.Add(line);
}

// Mean row weighted by the row values, rounded down: values 1, 1, 4 from row 10 give 9 / 6 = 1,
// hence row 11. Sums use 64 bits and offsets from the first row to avoid overflow. Without any
// weight the middle row is returned.
int CRecLinesExtractor::CentreRow(int from, int to) const {
    std::int64_t weighted = 0;
    std::int64_t total = 0;
    for (int row = from; row < to; row++) {
        weighted += static_cast<std::int64_t>(P(row)) * (row - from);
        total += P(row);
    }
    return total == 0 ? (from + to) / 2 : from + static_cast<int>(weighted / total);
}

// Returns the exclusive lower edge. The first walk goes down across moderate dips, and the second
// steps back over weak rows at the end. With a peak of 20 followed by 6, 12, 7, 4, the floor is 5:
// the walk stops at 4, then 7 is dropped because it is below 8, so the edge lies just after 12.
int CRecLinesExtractor::FindBottom(int from, int to, int peakRow) const {
    if (peakRow < from || peakRow >= to) {
        Fail(1171);
        return to;
    }
    const int furtherCode = params->GetFurtherCode();
    int row = peakRow + 1;
    if (furtherCode != 0 && furtherCode != 10) {
        row = std::max(row, CentreRow(from, to));
    }
    const int peak = P(peakRow);
    // The lower limit of 1 matters for small peaks, where the other terms reach 0 or less and
    // would let the walk run through empty rows.
    const int floorValue = std::max(1, std::min(peak / 4, (peak - 3) / 2));
    while (row < to && P(row) >= floorValue) {
        row++;
    }
    while (row > from + 1 && P(row - 1) < 2 * peak / 5) {
        row--;
    }
    return row;
}

// Returns the inclusive upper edge. There is a single walk upwards, which ends at the first row
// not above the threshold: a peak of 20 gives 8, a peak of 10 gives 3. For a peak of 3 or less the
// threshold is 0, so the walk ends at an empty row.
int CRecLinesExtractor::FindTop(int from, int to, int peakRow) const {
    if (peakRow < from || peakRow >= to) {
        Fail(1209);
        return from;
    }
    const int furtherCode = params->GetFurtherCode();
    int row = peakRow;
    if (furtherCode != 0 && furtherCode != 10) {
        row = std::min(row, CentreRow(from, to));
    }
    const int peak = P(peakRow);
    const int threshold = std::max(0, std::min(2 * peak / 5, (peak - 3) / 2));
    while (row > from && P(row - 1) > threshold) {
        row--;
    }
    return row;
}

// Attaches objects to the lines they overlap or directly touch. For a line with rows 100 to 120,
// an object starting at 120 belongs to it and one starting at 121 does not. An object that spans
// several lines is listed in each of them, and one that meets no line is listed nowhere.
void CRecLinesExtractor::AssignObjects() {
    for (CRecLineHypothesis* line : lines) {
        line->objects.Empty();
        line->secondObjects.Empty();
    }
    auto assign = [&](const OxObj::CArray<CImageObject*>& source, bool second) {
        for (CImageObject* object : source) {
            for (CRecLineHypothesis* line : lines) {
                if (line->bottom + 1 <= object->top) {
                    continue;
                }
                if (line->top - 1 >= object->bottom) {
                    // Lines further down start even lower, so none of them can reach this object.
                    break;
                }
                (second ? line->secondObjects : line->objects).Add(object);
            }
        }
    };
    assign(blockObjects, false);
    assign(whiteObjects, true);
    for (CRecLineHypothesis* line : lines) {
        std::stable_sort(line->objects.begin(), line->objects.end(), ByLeft);
        std::stable_sort(line->secondObjects.begin(), line->secondObjects.end(), ByLeft);
    }
}

namespace RecLines {

namespace {

std::vector<RLELine::CRun> Terminated(const std::vector<RLELine::CRun>& runs) {
    std::vector<RLELine::CRun> row = runs;
    row.push_back(RLELine::Terminator);
    return row;
}

// The input must end with a terminator, as nothing else stops the loop.
std::vector<RLELine::CRun> Unterminated(const RLELine::CRun* row) {
    std::vector<RLELine::CRun> runs;
    for (; !row->IsTerminator(); row++) {
        runs.push_back(*row);
    }
    return runs;
}

std::vector<RLELine::CRun> Combined(const std::vector<RLELine::CRun>& a, const std::vector<RLELine::CRun>& b,
                                    bool unite) {
    const std::vector<RLELine::CRun> first = Terminated(a);
    const std::vector<RLELine::CRun> second = Terminated(b);
    // Neither union nor intersection can yield more runs than both inputs together; the extra
    // place is for the terminator.
    std::vector<RLELine::CRun> result(a.size() + b.size() + 1);
    if (unite) {
        RLELine::Or(first.data(), second.data(), result.data());
    } else {
        RLELine::And(first.data(), second.data(), result.data());
    }
    return Unterminated(result.data());
}

} // namespace

// Sorts runs by start, drops empty ones and joins those that overlap or touch: 5 to 9, 0 to 3 and
// 3 to 4 become 0 to 4 and 5 to 9. Taking the larger end keeps a run that contains the next one
// from being shortened.
std::vector<RLELine::CRun> NormalizedRow(std::vector<RLELine::CRun> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const RLELine::CRun& a, const RLELine::CRun& b) { return a.start < b.start; });
    std::vector<RLELine::CRun> joined;
    for (const RLELine::CRun& run : runs) {
        if (run.End() <= run.start) {
            continue;
        }
        if (!joined.empty() && run.start <= joined.back().End()) {
            joined.back().end = static_cast<std::int16_t>(std::max(joined.back().End(), run.End()));
        } else {
            joined.push_back(run);
        }
    }
    return joined;
}

// Adds ink where one of the three rows above and one of the three below both have it. A vertical
// gap of three rows is filled completely, one of four only in its two middle rows. The first and
// last three rows are unchanged.
TRows CloseRowsAcross(const TRows& rows) {
    const int height = static_cast<int>(rows.size());
    TRows closed = rows;
    for (int r = 3; r + 3 < height; r++) {
        const auto above = Combined(Combined(rows[r - 3], rows[r - 2], true), rows[r - 1], true);
        const auto below = Combined(Combined(rows[r + 1], rows[r + 2], true), rows[r + 3], true);
        // Reads from rows and writes to closed, so ink added in one row does not spread into the
        // next.
        closed[r] = Combined(rows[r], Combined(above, below, false), true);
    }
    return closed;
}

// Lays the rows out one after another, each with its own terminator: rows of 2, 0 and 1 runs need
// 6 entries. An empty row still takes one, which keeps the later rows in their places.
OxObj::CPtr<CRLEImageData> PackRows(const TRows& rows, int width) {
    int words = 0;
    for (const auto& row : rows) {
        words += static_cast<int>(row.size()) + 1;
    }
    OxObj::CPtr<CRLEImageData> image = CRLEImageData::Create(words);
    RLELine::CRun* target = image->Rows();
    for (const auto& row : rows) {
        target = std::copy(row.begin(), row.end(), target);
        *target++ = RLELine::Terminator;
    }
    image->SetWidth(width);
    image->SetHeight(static_cast<int>(rows.size()));
    return image;
}

} // namespace RecLines
