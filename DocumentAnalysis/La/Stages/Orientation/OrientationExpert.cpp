/*
 * Finds how the text of a page or a table cell is turned, first from the shape of its lines and
 * then, given recognition parameters, by reading sample lines. DetectOrientation and
 * IsTextHorizontal take an axis from DetectAxisByLayout and use it to choose which samples
 * Recognize reads first. Lines are built on first use and kept per direction; vertical samples
 * come from a second, turned store that is prepared at most once. For cells, PrepareRegionCaches
 * has to run before DetectRegionAxis, which reads the caches it fills, while
 * DetectRegionOrientation works from the rectangle alone.
 */
#include "Stages/Orientation/OrientationExpert.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Core/Objects/ImageObjectClassBits.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"
#include "Stages/Orientation/OrientationRecognizer.h"
#include "Stages/Separators/WordBuilder.h"
#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LAStartup.h"

namespace {

const char* const sourceName = "OrientationExpert";

// Attributes of the block preprocessing parameters.
constexpr DWORD excludesCode1 = 0x80;
constexpr DWORD excludesCode2 = 0x100;
constexpr DWORD excludesCode3 = 0x200;
constexpr DWORD widerWords = 0x20;
// Attribute of the recognition parameters that also asks for wider words.
constexpr DWORD legacyRecognition = 0x400000;

// Class bits: words of letters, lines that count with their length although of one
// word, and one-word lines that count at full and at any weight.
constexpr std::uint32_t letterWordBits = ClassBit7;
// Holds the bits of countedSingleWordBits and one more, so a one-word line that enters the means
// is also sorted by its real length.
constexpr std::uint32_t longSingleWordBits = 0x41200;
// Shares no bit with countedSingleWordBits: a single word needs a bit of each mask to keep its
// full weight.
constexpr std::uint32_t fullWeightSingleWordBits = 0x6400;
constexpr std::uint32_t countedSingleWordBits = 0x1200;

// Bounds the recognition work, as the chosen lines may be read under more than one code.
constexpr int maxSampleLines = 16;

bool IsSimple(const CImageObject* object) {
    return object->Kind() == IOK_Simple || object->Kind() == IOK_NonRectangularSimple;
}

// The kind is tested before the cast. Supplied text words are not simple objects, so they have no
// class bits here: a line of one such word sorts as length 0 and stays out of the means and the
// elongation.
bool HasClassBits(const CImageObject* object, std::uint32_t mask) {
    return IsSimple(object) && static_cast<const CSimpleImageObject*>(object)->ClassBits().HasAny(mask);
}

const CLineImageObject& AsLine(const CImageObject* object) { return *static_cast<const CLineImageObject*>(object); }

// The single word of a one-word line, else null.
const CImageObject* SingleWord(const CImageObject* line) {
    const CLineImageObject& l = AsLine(line);
    // Null stands for an empty line as well as for one of several words, so callers treat both as
    // not being a single word.
    return l.Words.Size() == 1 ? l.Words[0] : nullptr;
}

int LengthAlong(const CRectangularArea& rect, bool horizontal) { return horizontal ? rect.Width() : rect.Height(); }
int ThicknessAcross(const CRectangularArea& rect, bool horizontal) { return horizontal ? rect.Height() : rect.Width(); }

// The length a line is sorted by: 0 for a line of one word unless its word has a
// class that makes a single word count.
int SortLength(const CImageObject* line, bool horizontal) {
    const CImageObject* word = SingleWord(line);
    if (word != nullptr && !HasClassBits(word, longSingleWordBits)) {
        return 0;
    }
    return LengthAlong(line->Rect(), horizontal);
}

CQuality FirstClassQuality(const CImageObject* word) {
    if (IsSimple(word) || word->Kind() == IOK_XText) {
        return static_cast<const CWordImageObject*>(word)->GetLetterQuality();
    }
    // Kinds without a word quality get the minimum and so fail the tests for at least 512.
    return CQuality::Minimum;
}

CQuality SecondClassQuality(const CImageObject* word) {
    if (IsSimple(word) || word->Kind() == IOK_XText) {
        return static_cast<const CWordImageObject*>(word)->GetBit15Quality();
    }
    // Here the minimum speaks for the word, because SampleLines rejects values above 512.
    return CQuality::Minimum;
}

// Halves away from zero.
int RoundedMean(long long sum, long long weight) {
    // No weight gives 0 rather than a division by zero; a direction without counted lines then
    // falls back on limits taken from the resolution alone.
    if (weight == 0) {
        return 0;
    }
    // 7 over 2 gives (14 + 2) / 4 = 4 and -7 over 2 gives -4, where plain division would cut both
    // towards zero.
    return static_cast<int>(sum >= 0 ? (2 * sum + weight) / (2 * weight) : (2 * sum - weight) / (2 * weight));
}

// The supplied text words (kind 4) of a list.
std::vector<CImageObject*> SuppliedWordsOf(const CImageObjectList& list) {
    std::vector<CImageObject*> words;
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Kind() == IOK_XText) {
            words.push_back(object);
        }
    }
    return words;
}

} // namespace

// Compares twice the mean run of black pixels with the shorter side. A filled square of 10 by 10
// has 100 pixels in 10 runs, so 20 >= 10 and it is solid; thin strokes of 270 pixels in 60 runs
// within 30 by 30 give 9 and are not.
bool IsSolidObject(const CImageObject* object) {
    if (!IsSimple(object)) {
        return false;
    }
    const CComponentStatistics& s = static_cast<const CSimpleImageObject*>(object)->Statistics();
    const int runs = std::max(s.horizontalRuns, s.verticalRuns);
    if (runs <= 0) {
        return false;
    }
    return 2LL * s.blackPixels / runs >= object->Rect().MinSide();
}

COrientationExpert::COrientationExpert(CImagesAndObjectsStore* givenStore, IRecognizerParams* givenRecognitionParams,
                                       IBlockPreprocessingParams* givenBlockParams, CImagePreprocessingData* data,
                                       int mode)
    : store(givenStore), recognitionParams(givenRecognitionParams), blockParams(givenBlockParams),
      preprocessingData(data), recognitionMode(mode), resolution(0) {
    if (store.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
        return;
    }
    if (store->ExtractedObjects.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 245);
        return;
    }
    if (!blockParams.IsNull()) {
        restrictions = blockParams->GetAttributes();
    }
    // With the three turned codes excluded only code 0 would be left and there would be nothing to
    // detect, so such a request is reported as an error.
    const DWORD allTurns = excludesCode1 | excludesCode2 | excludesCode3;
    if ((restrictions & allTurns) == allTurns) {
        OX_INTERNAL_ERROR_AT(sourceName, 240);
    }
    resolution = store->ExtractedObjects->ExtractionResolution();
    // Sizes are given in pixels at 150 dpi and scaled: 4, 6 and 30 become 8, 12 and 60 at 300 dpi.
    // Multiplying first matters, since 4 / 150 alone is 0 in integers.
    minimumComponentSize = resolution * 4 / 150;
    minimumSampleThickness = resolution * 6 / 150;
    minimumSampleLength = resolution * 30 / 150;
}

COrientationExpert::~COrientationExpert() {
    for (CDirection* direction : {&horizontalLines, &verticalLines, &turnedLines}) {
        // The sorted vector points into the lines, and the lines refer to the words, so they are
        // released in that order. Supplied words belong to the store's lists and are not among
        // direction.words.
        direction->sorted.clear();
        direction->lines.DeleteAll();
        direction->words.DeleteAll();
    }
}

bool COrientationExpert::CanUseRecognition(bool recognitionRequired) const {
    return !recognitionRequired || !recognitionParams.IsNull();
}

std::vector<int> COrientationExpert::CandidateCodes() const {
    // Code 0 has no attribute that excludes it, so the list is never empty.
    std::vector<int> codes{0};
    if (!Excludes(excludesCode1)) {
        codes.push_back(1);
    }
    if (!Excludes(excludesCode3)) {
        codes.push_back(3);
    }
    if (!Excludes(excludesCode2)) {
        codes.push_back(2);
    }
    return codes;
}

bool COrientationExpert::IsCJKPage() const {
    if (recognitionParams.IsNull()) {
        return false;
    }
    ILanguageList* languages = recognitionParams->GetLanguages();
    for (int i = 0; i < languages->GetCount(); i++) {
        // One CJK language among the chosen ones is enough.
        if (GetCJKLanguages().Has(languages->GetItem(i)->GetLanguageId())) {
            return true;
        }
    }
    return false;
}

bool COrientationExpert::DetectOrientation(int& code, bool& weak) {
    code = 0;
    weak = false;
    std::vector<int> candidates = CandidateCodes();
    if (candidates.size() == 1) {
        code = candidates.front();
        return true;
    }
    const TAxis axis = DetectAxisByLayout();
    if (!recognitionParams.IsNull()) {
        // With recognition at hand the axis only sets the order of reading, and an undecided axis
        // starts with the horizontal samples. The result of the reading is final, with no return
        // to the layout.
        return Recognize(axis != Axis_Vertical, code);
    }
    if (axis == Axis_Undecided) {
        return false;
    }
    const bool horizontal = axis == Axis_Horizontal;
    // Codes 0 and 3 belong to horizontal lines, 1 and 2 to vertical ones; those that contradict
    // the axis are dropped.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [horizontal](int c) { return (c == 0 || c == 3) != horizontal; }),
                     candidates.end());
    // Line shapes do not tell a text from the same text upside down, so the layout settles the
    // code only if the restrictions leave one on the axis. A vertical axis gives code 1 when code
    // 2 is excluded, and no answer when both are allowed.
    if (candidates.size() != 1) {
        return false;
    }
    code = candidates.front();
    return true;
}

bool COrientationExpert::IsTextHorizontal(bool& horizontal, bool& weak) {
    horizontal = true;
    weak = false;
    const TAxis axis = DetectAxisByLayout();
    const bool layoutDecided = axis != Axis_Undecided;
    if (layoutDecided) {
        horizontal = axis == Axis_Horizontal;
    }
    if (recognitionParams.IsNull()) {
        return layoutDecided;
    }
    int code = 0;
    // A successful reading overrules the layout. If it fails, the layout's axis set above stays as
    // the answer, and without one the result is false with horizontal left at true.
    if (Recognize(axis != Axis_Vertical, code)) {
        horizontal = code == 0 || code == 3;
        return true;
    }
    return layoutDecided;
}

COrientationExpert::TAxis COrientationExpert::DetectAxisByLayout() {
    // With both sideways codes excluded the lines can only be horizontal, and no lines need to be
    // built to say so.
    if (Excludes(excludesCode1) && Excludes(excludesCode2)) {
        return Axis_Horizontal;
    }
    // Tried before the line statistics because it needs just the extracted objects, while the
    // statistics build lines in both directions.
    if (IsWideObjectPage()) {
        return Axis_Horizontal;
    }
    return DecideByLineStatistics();
}

bool COrientationExpert::IsWideObjectPage() const {
    int letterObjects = 0;
    int nonSolid = 0;
    long long wideArea = 0;
    long long otherArea = 0;
    for (const CImageObject* object = store->ExtractedObjects->Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        if (!HasClassBits(object, letterWordBits)) {
            continue;
        }
        // Solid objects are counted here but not in nonSolid, so a page full of them misses the
        // minimum share and gets no decision from this test.
        letterObjects++;
        if (IsSolidObject(object)) {
            continue;
        }
        nonSolid++;
        const CRectangularArea& r = object->Rect();
        // The ratio is compared by cross-multiplying in 64 bits, which avoids both rounding and
        // overflow of an int.
        if (static_cast<long long>(r.Width()) * wideObjectRatio.denominator >
            static_cast<long long>(wideObjectRatio.numerator) * r.Height()) {
            wideArea += r.Area();
        } else {
            otherArea += r.Area();
        }
    }
    // All three conditions must hold: enough objects, a sufficient share of non-solid ones, and
    // wide objects outweighing the rest by area. The last is strict, so a page without any area
    // fails it.
    return nonSolid >= minimumObjectCount &&
           static_cast<long long>(nonSolid) * minimumObjectShare.denominator >=
                   static_cast<long long>(minimumObjectShare.numerator) * letterObjects &&
           wideArea * wideAreaRatio.denominator > wideAreaRatio.numerator * otherArea;
}

// Runs twice over the lines of each direction: the first pass finds weighted means and from them
// the limits, the second counts the long lines within these limits. The directions are then
// compared by number of long lines, by their total length, by long lines found in one direction
// only, and last by elongation. The first rule that holds ends the search.
COrientationExpert::TAxis COrientationExpert::DecideByLineStatistics() {
    struct CStatistics {
        long long areaLimit = 0;
        int lengthLimit = 0;
        int longCount = 0;
        long long longLength = 0;
    };
    CStatistics s[2];
    CElongation elongation[2];
    for (int d = 0; d < 2; d++) {
        const bool horizontal = d == 0;
        const CDirection& direction = LinesOf(horizontal);
        long long weightSum = 0;
        long long lengthSum = 0;
        long long thicknessSum = 0;
        for (const CImageObject* line : direction.sorted) {
            const CImageObject* word = SingleWord(line);
            if (word != nullptr && !HasClassBits(word, countedSingleWordBits)) {
                continue;
            }
            // Weighting by the longer side lets long lines set the mean: horizontal lines of 100
            // and 300 pixels give 100000 / 400 = 250 and not 200.
            long long weight = line->Rect().MaxSide();
            if (word != nullptr && !HasClassBits(word, fullWeightSingleWordBits)) {
                weight /= 2;
            }
            weightSum += weight;
            lengthSum += weight * LengthAlong(line->Rect(), horizontal);
            thicknessSum += weight * ThicknessAcross(line->Rect(), horizontal);
        }
        const int meanLength = RoundedMean(lengthSum, weightSum);
        const int meanThickness = RoundedMean(thicknessSum, weightSum);
        CStatistics& st = s[d];
        // The floor is a square of half an inch, 75 * 75 = 5625 pixels at 150 dpi, so short or
        // missing lines cannot push the limit down to nothing. Larger lines are left out of the
        // counts.
        st.areaLimit = std::max<long long>(static_cast<long long>(resolution / 2) * (resolution / 2),
                                           static_cast<long long>(areaFactor) * meanLength * meanThickness);
        // A long line measures at least one inch, or half the mean length if that is more: at 150
        // dpi a mean of 400 gives a limit of 200.
        st.lengthLimit = std::max(resolution, RoundedMean(meanLength, 2));
        for (const CImageObject* line : direction.sorted) {
            const CRectangularArea& r = line->Rect();
            if (r.Area() > st.areaLimit) {
                continue;
            }
            const CImageObject* word = SingleWord(line);
            const int length = LengthAlong(r, horizontal);
            // A line of several words qualifies by its length alone. A single word must also have
            // a quality of 512 or more and not be solid, which keeps bars and blots from passing
            // as text.
            const bool longWord = word == nullptr || (FirstClassQuality(word) >= CQuality(512) && !IsSolidObject(word));
            if (longWord && length >= st.lengthLimit) {
                st.longCount++;
                st.longLength += length;
            }
        }
        elongation[d] = ElongationOf(direction.sorted, horizontal, st.areaLimit);
    }
    const CStatistics& h = s[0];
    const CStatistics& v = s[1];
    // The other direction must have a long line too; otherwise a single line would win against
    // zero. The case of an empty direction is handled below under stricter terms.
    if (v.longCount > 0 && h.longCount > countRatio * v.longCount) {
        return Axis_Horizontal;
    }
    if (h.longCount > 0 && v.longCount > countRatio * h.longCount) {
        return Axis_Vertical;
    }
    if (v.longLength > 0 && h.longLength > lengthRatio * v.longLength) {
        return Axis_Horizontal;
    }
    if (h.longLength > 0 && v.longLength > lengthRatio * h.longLength) {
        return Axis_Vertical;
    }
    // At 150 dpi this is 200 pixels. When one direction has no long lines, those of the other must
    // average more than this: five of them need over 1000 pixels together.
    const long long longLine = static_cast<long long>(resolution) * 200 / 150;
    if (v.longCount == 0 && h.longCount > minimumLineCount && h.longLength > h.longCount * longLine) {
        return Axis_Horizontal;
    }
    if (h.longCount == 0 && v.longCount > minimumLineCount && v.longLength > v.longCount * longLine) {
        return Axis_Vertical;
    }
    return DecideByElongation(elongation[0], elongation[1]);
}

COrientationExpert::CElongation COrientationExpert::ElongationOf(const std::vector<CImageObject*>& lines,
                                                                 bool horizontal, long long areaLimit) const {
    CElongation e;
    for (const CImageObject* line : lines) {
        const CRectangularArea& r = line->Rect();
        // A negative limit switches the area test off; DetectRegionAxis uses this for cells.
        if (areaLimit >= 0 && r.Area() > areaLimit) {
            continue;
        }
        const CImageObject* word = SingleWord(line);
        // A word standing alone counts only with the letter class and if it is not solid. Lines of
        // several words are taken as they are.
        if (word != nullptr && (!HasClassBits(word, letterWordBits) || IsSolidObject(word))) {
            continue;
        }
        const int length = LengthAlong(r, horizontal);
        if (length > ElongationFactor * ThicknessAcross(r, horizontal)) {
            e.count++;
        }
        // The sums take in each line that passed the tests above, elongated or not, while count
        // holds just the elongated ones. DecideByElongation uses the two as separate evidence.
        e.squaredLength += static_cast<long long>(length) * length;
        e.area += r.Area();
    }
    return e;
}

COrientationExpert::TAxis COrientationExpert::DecideByElongation(const CElongation& h, const CElongation& v) const {
    // W = squared lengths over areas, compared as exact fractions: Wa > k x Wb.
    auto exceeds = [this](const CElongation& a, const CElongation& b) {
        // A side without area has shown nothing and cannot win. Against such a side any length at
        // all is enough, and neither case reaches the products.
        if (a.area == 0) {
            return false;
        }
        if (b.area == 0) {
            return a.squaredLength > 0;
        }
        // The sums are already 64 bits wide, so their products are formed in 128 bits to keep the
        // comparison exact.
        return static_cast<__int128>(a.squaredLength) * b.area >
               static_cast<__int128>(AspectRatio) * b.squaredLength * a.area;
    };
    const int kh = h.count;
    const int kv = v.count;
    if (kv > 0 && kh > ElongatedCountRatio * kv) {
        // The ratio acts as a veto here: if it clearly favours the other direction, the two kinds
        // of evidence conflict and the axis stays undecided.
        return exceeds(v, h) ? Axis_Undecided : Axis_Horizontal;
    }
    if (kh > 0 && kv > ElongatedCountRatio * kh) {
        return exceeds(h, v) ? Axis_Undecided : Axis_Vertical;
    }
    // With no elongated line on the other side a ratio of counts means nothing, so a minimum
    // number is asked for instead.
    if (kv == 0 && kh > MinimumElongatedCount) {
        return exceeds(v, h) ? Axis_Undecided : Axis_Horizontal;
    }
    if (kh == 0 && kv > MinimumElongatedCount) {
        return exceeds(h, v) ? Axis_Undecided : Axis_Vertical;
    }
    // The counts gave no decision, so the ratio alone may choose, and only with a lead of the
    // factor AspectRatio.
    if (exceeds(h, v)) {
        return Axis_Horizontal;
    }
    if (exceeds(v, h)) {
        return Axis_Vertical;
    }
    return Axis_Undecided;
}

COrientationExpert::CDirection& COrientationExpert::LinesOf(bool horizontal) {
    CDirection& direction = horizontal ? horizontalLines : verticalLines;
    // The lines are built on the first request and kept, so both the statistics and the samples
    // work on the same set.
    if (!direction.built) {
        BuildLines(*store, horizontal, direction);
    }
    return direction;
}

void COrientationExpert::BuildLines(CImagesAndObjectsStore& source, bool horizontal, CDirection& direction) const {
    direction.built = true;
    CExtractedImageObjects& objects = source.GetExtractedObjects();
    // Taken from the source and not from the member, because this method also runs on the turned
    // store.
    const int r = objects.ExtractionResolution();
    const int minimumSize = r * 4 / 150;
    // Components that lie inside the black separators are parts of rules.
    Rgn::CRegion separators;
    for (const CImageObject* s = objects.BlackSeparators().First(); s != nullptr; s = CImageObjectList::Next(s)) {
        separators.AddRect(s->Rect().ToRect());
    }
    const int grow = PointsToPixels(1, r);
    // Widened by one point so that components slightly over the edge of a separator still lie
    // inside it.
    separators.Inflate(grow, grow);
    auto keep = [&](const CConnectedComponent& component) {
        const CRectangularArea& rect = component.Rect();
        // A component must lie wholly inside the separators to be dropped; a letter that merely
        // touches a rule is kept.
        return rect.MaxSide() >= minimumSize && !separators.ContainsRect(rect.ToRect());
    };
    CConnectedComponentList black;
    for (auto* node = objects.BlackComponents().First(); node != nullptr; node = node->next) {
        if (keep(*node->payload)) {
            black.AddLast(node->payload);
        }
    }
    BuildGroupLines(source, horizontal, black, SuppliedWordsOf(objects.Objects()), direction);
    // White components are taken as text only within inverted zones; without such zones the black
    // group is all there is.
    if (objects.InvertedZones().IsEmpty()) {
        return;
    }
    Rgn::CRegion zones;
    for (const CImageObject* z = objects.InvertedZones().First(); z != nullptr; z = CImageObjectList::Next(z)) {
        zones.AddRect(z->Rect().ToRect());
    }
    CConnectedComponentList white;
    for (auto* node = objects.WhiteComponents().First(); node != nullptr; node = node->next) {
        if (keep(*node->payload) && zones.ContainsRect(node->payload->Rect().ToRect())) {
            white.AddLast(node->payload);
        }
    }
    // Adds to the same direction, so text of both colours ends up in one sorted list.
    BuildGroupLines(source, horizontal, white, SuppliedWordsOf(objects.WhiteObjects()), direction);
}

void COrientationExpert::BuildGroupLines(CImagesAndObjectsStore& source, bool horizontal,
                                         const CConnectedComponentList& components,
                                         const std::vector<CImageObject*>& suppliedWords, CDirection& direction) const {
    const int r = source.GetExtractedObjects().ExtractionResolution();
    CImageObjectList words;
    CWordBuilder builder(r, words, components, false, horizontal);
    // Either source can ask for wider words, the block's restrictions or the recognition
    // parameters, and the latter may be absent.
    const bool wider = (restrictions & widerWords) != 0 ||
                       (!recognitionParams.IsNull() && (recognitionParams->GetAttributes() & legacyRecognition) != 0);
    if (wider) {
        builder.SetRequestOptions(true, false);
    }
    builder.Build();
    const CImageObjectList noNeighbours;
    CSimpleImageObjectClassifier classifier(r, horizontal ? 1 : 0, false, false);
    // Classification has to come before the loop below, which picks words by the class bits it
    // sets.
    classifier.Classify(words, noNeighbours);
    OxObj::CArray<CImageObject*> lineWords;
    for (CImageObject* word = words.First(); word != nullptr; word = CImageObjectList::Next(word)) {
        // Words without the letter class are left out of the lines but stay in the list.
        if (HasClassBits(word, letterWordBits)) {
            lineWords.Add(word);
        }
    }
    for (CImageObject* word : suppliedWords) {
        const bool vertical = (word->Flags() & ImageObjectVerticalFlag) != 0;
        // The flag marks vertical words, so this takes words whose direction fits: unflagged ones
        // for horizontal lines, flagged ones for vertical lines.
        if (vertical != horizontal) {
            lineWords.Add(word);
        }
    }
    CImageObjectList lines;
    const OxObj::CArray<CImageObject*> noAnchors;
    CLineBuilder lineBuilder(r, lines, lineWords, noAnchors, horizontal);
    lineBuilder.SetGapFactor(OxObj::rational(1));
    lineBuilder.SetShiftFactor(OxObj::rational(2, 3));
    lineBuilder.SetNoPunctuation(true);
    lineBuilder.Build();
    direction.lines.AddListLast(lines);
    // The words must be kept along with the lines, because SingleWord reads them through the lines
    // long after this method has returned.
    direction.words.AddListLast(words);
    // Rebuilt from the whole list and not appended to, since a second group adds its lines to
    // those of the first and the order has to hold over both.
    direction.sorted.clear();
    for (CImageObject* line = direction.lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        direction.sorted.push_back(line);
    }
    // Longest first, the order SampleLines checks and relies on. The stable sort leaves lines of
    // equal length, such as the one-word lines of length 0, in list order.
    std::stable_sort(direction.sorted.begin(), direction.sorted.end(),
                     [horizontal](const CImageObject* a, const CImageObject* b) {
                         return SortLength(a, horizontal) > SortLength(b, horizontal);
                     });
}

std::vector<CImageObject*> COrientationExpert::SampleLines(const CDirection& direction, bool horizontal) const {
    // The limit on samples takes lines from the front, so an unsorted list would yield short lines
    // in place of the longest. The order is verified and a violation gives no samples.
    for (size_t i = 1; i < direction.sorted.size(); i++) {
        if (SortLength(direction.sorted[i - 1], horizontal) < SortLength(direction.sorted[i], horizontal)) {
            OX_INTERNAL_ERROR_AT(sourceName, 663);
            return {};
        }
    }
    std::vector<CImageObject*> good;
    long long thicknessSum = 0;
    for (CImageObject* line : direction.sorted) {
        const CImageObject* word = SingleWord(line);
        // Both bounds let 512 through: a word with exactly 512 in both qualities is still used.
        if (word != nullptr && (FirstClassQuality(word) < CQuality(512) || SecondClassQuality(word) > CQuality(512))) {
            continue;
        }
        const CRectangularArea& r = line->Rect();
        const int length = LengthAlong(r, horizontal);
        const int thickness = ThicknessAcross(r, horizontal);
        // MinSide also catches a line that is thicker than it is long. The elongation is compared
        // by cross-multiplying, so no fraction is lost.
        if (r.MinSide() < minimumSampleThickness || length < minimumSampleLength ||
            static_cast<long long>(length) * sampleElongation.denominator <
                    static_cast<long long>(sampleElongation.numerator) * thickness) {
            continue;
        }
        good.push_back(line);
        thicknessSum += thickness;
    }
    const long long meanThickness = good.empty() ? 0 : thicknessSum / static_cast<long long>(good.size());
    std::vector<CImageObject*> taken;
    for (CImageObject* line : good) {
        // Drops lines much thicker than the rest, such as headings or merged rows. Thicknesses of
        // 10, 10, 10 and 50 have a mean of 20, so the limit is 40 and the last is left out.
        if (ThicknessAcross(line->Rect(), horizontal) <= 2 * meanThickness) {
            taken.push_back(line);
            if (static_cast<int>(taken.size()) == maxSampleLines) {
                break;
            }
        }
    }
    return taken;
}

namespace {

// A line of a store's extraction image in the store's analysed image, cut to it;
// empty when nothing of it lies there.
CRectangularArea SampleRectOf(const CImagesAndObjectsStore& source, const CRectangularArea& r) {
    const int extraction = source.GetExtractedObjects().ExtractionResolution();
    // The extraction resolution divides below, so 0 has to be caught first.
    if (extraction == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 1839);
        return CRectangularArea();
    }
    // Lines are measured at the extraction resolution, samples are cut from the analysed image: at
    // 300 against 150 dpi the factor is 2 and a left edge of 10 becomes 20.
    const int factor = source.GetImageView().GetResolution() / extraction;
    Image::IImageDocument* image = source.GetImageDocument();
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const CRectangularArea mapped(std::max(0, r.left * factor), std::max(0, r.top * factor),
                                  std::min(width, r.right * factor), std::min(height, r.bottom * factor));
    return mapped.IsEmpty() ? CRectangularArea() : mapped;
}

} // namespace

bool COrientationExpert::Recognize(bool horizontalFirst, int& code) {
    if (recognitionParams.IsNull()) {
        OX_INTERNAL_ERROR_AT(sourceName, 504);
        return false;
    }
    COrientationRecognizer recognizer(recognitionParams.Get(), recognitionMode, store->GetImageDocument(),
                                      preprocessingData.Get());
    if (horizontalFirst) {
        AddHorizontalSamples(recognizer);
    } else {
        AddVerticalSamples(recognizer);
    }
    // The quick attempt sees the samples of the likelier direction alone. If it succeeds, the
    // other direction is not prepared, which for vertical samples saves preparing and analysing a
    // turned image.
    if (recognizer.RecognizeQuick(code)) {
        return true;
    }
    if (horizontalFirst) {
        AddVerticalSamples(recognizer);
    } else {
        AddHorizontalSamples(recognizer);
    }
    // The recogniser still holds the first samples, so this decision weighs both directions.
    return recognizer.Recognize(code);
}

void COrientationExpert::AddHorizontalSamples(COrientationRecognizer& recognizer) {
    const CDirection& direction = LinesOf(true);
    for (CImageObject* line : SampleLines(direction, true)) {
        COrientationSample sample;
        sample.rect = SampleRectOf(*store, line->Rect());
        if (sample.rect.IsEmpty()) {
            continue;
        }
        sample.inverted = (line->Flags() & 0x1) != 0 ? 1 : 0;
        sample.code = 0;
        recognizer.AddSample(sample);
        // The same rectangle is offered again under code 3, since the line runs horizontally in
        // both cases. Code 0 needs no test because it cannot be excluded.
        if (!Excludes(excludesCode3)) {
            sample.code = 3;
            recognizer.AddSample(sample);
        }
    }
}

void COrientationExpert::AddVerticalSamples(COrientationRecognizer& recognizer) {
    // These lines only show where vertical text lies; the samples themselves are found again in
    // the turned image.
    const std::vector<CImageObject*> lines = SampleLines(LinesOf(false), false);
    // Without vertical lines, or with both sideways codes excluded, the costly turned store is not
    // prepared at all.
    if (lines.empty() || (Excludes(excludesCode1) && Excludes(excludesCode2))) {
        return;
    }
    if (!PrepareTurnedStore(lines)) {
        return;
    }
    // The rectangles added below are in the coordinates of the turned image, so the recogniser
    // gets that image along with them. The 1 matches the rotation set in PrepareTurnedStore.
    recognizer.SetVerticalImage(turnedStore->GetImageDocument(), 1, turnedData.Get());
    for (CImageObject* line : turnedLines.sorted) {
        COrientationSample sample;
        sample.rect = SampleRectOf(*turnedStore, line->Rect());
        if (sample.rect.IsEmpty()) {
            continue;
        }
        sample.inverted = (line->Flags() & 0x1) != 0 ? 1 : 0;
        if (!Excludes(excludesCode1)) {
            sample.code = 1;
            recognizer.AddSample(sample);
        }
        if (!Excludes(excludesCode2)) {
            sample.code = 2;
            recognizer.AddSample(sample);
        }
    }
}

bool COrientationExpert::PrepareTurnedStore(const std::vector<CImageObject*>& lines) {
    // A failed attempt is remembered as well and not repeated. Later calls return the first
    // outcome whatever lines they pass.
    if (turnedStoreTried) {
        return !turnedStore.IsNull();
    }
    turnedStoreTried = true;
    const int factor = store->GetReductionFactor();
    Image::IImageDocument* image = store->GetImageDocument();
    const OxObj::CRect imageRect(0, 0, image->GetWidth(), image->GetHeight());
    Rgn::CRegion region;
    for (const CImageObject* line : lines) {
        const CRectangularArea& r = line->Rect();
        // One extraction pixel is added on each side before scaling, so strokes at the edge are
        // not cut: 10 to 20 with factor 2 becomes 18 to 42.
        region.AddRect(OxObj::CRect((r.left - 1) * factor, (r.top - 1) * factor, (r.right + 1) * factor,
                                    (r.bottom + 1) * factor));
    }
    // The margin can reach past the image, so the region is clipped to it. This has to precede the
    // conversion to the page, because imageRect is in image coordinates.
    region.Combine(Rgn::CRegion(imageRect), Rgn::IntersectRuns);
    store->ConvertRegionToPage(region);
    if (region.IsEmpty()) {
        return false;
    }
    OxObj::CPtr<IBlockPreprocessingParams> turnParams;
    {
        CCallerMemoryScope callerMemory;
        turnParams = OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
        if (turnParams.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object", 252);
            return false;
        }
        turnParams->SetRotation(1);
        turnParams->SetInversion(0);
        turnParams->SetPreparationMode(1);
    }
    // A store of its own on the same document, so the objects and cached lines of the upright
    // store stay as they are.
    OxObj::CPtr<CImagesAndObjectsStore> turned(new CImagesAndObjectsStore(store->Document, region.GetBoundingRect()));
    CImagesAndObjectsPreparer preparer(*store);
    // BuildLines reads the objects, the white objects and the black separators, so all three are
    // requested.
    preparer.NeedObjects = true;
    preparer.NeedWhiteObjects = true;
    preparer.NeedBlackSeparators = true;
    turnedData = new CImagePreprocessingData();
    if (!preprocessingData.IsNull()) {
        // Only the resolution is carried over; the turned image gets its own preprocessing data
        // and leaves the caller's unchanged.
        turnedData->SetResolution(preprocessingData->GetResolution());
    }
    preparer.SetPreprocessingData(turnedData.Get());
    preparer.Prepare(region, turnParams.Get(), turned);
    // Assigned after preparation, so on the early returns above the member stays null and later
    // calls answer false.
    turnedStore = turned;
    // Lines that were vertical on the page lie horizontally after the turn, hence the horizontal
    // build.
    BuildLines(*turnedStore, true, turnedLines);
    return true;
}

// A negative value is reported and the old one kept. 0 is accepted and makes any line of positive
// length count as elongated.
void COrientationExpert::SetElongationFactor(int value) {
    if (value < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 331);
        return;
    }
    ElongationFactor = value;
}

// The lead in elongated lines must be greater than this factor: with 3, four lines against one
// pass and three against one do not.
void COrientationExpert::SetElongatedCountRatio(int value) {
    if (value < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 342);
        return;
    }
    ElongatedCountRatio = value;
}

// The factor by which one ratio of squared length to area must exceed the other. It governs both
// the decision by ratio and the veto on the counts, so raising it makes each of them rarer.
void COrientationExpert::SetAspectRatio(int value) {
    if (value < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 364);
        return;
    }
    AspectRatio = value;
}

void COrientationExpert::PrepareRegionCaches(const CRectangularArea& table) {
    // The caches serve one table for the life of the expert; a second call is reported and leaves
    // the first contents in place.
    if (regionCachesBuilt) {
        OX_INTERNAL_ERROR_AT("ObjectsMap", 92);
        return;
    }
    regionCachesBuilt = true;
    CExtractedImageObjects& objects = store->GetExtractedObjects();
    // Overlap is enough at this stage, because DetectRegionAxis tests each entry against its cell
    // again.
    auto overlaps = [&table](const CRectangularArea& r) { return r.Intersects(table); };
    // Index 0 is black and 1 is white in both arrays, which is how DetectRegionAxis picks a cache
    // from the inverted flag.
    CExtractedComponentList* componentLists[2] = {&objects.BlackComponents(), &objects.WhiteComponents()};
    CExtractedImageObjectList* wordLists[2] = {&objects.Objects(), &objects.WhiteObjects()};
    for (int colour = 0; colour < 2; colour++) {
        for (auto* node = componentLists[colour]->First(); node != nullptr; node = node->next) {
            if (overlaps(node->payload->Rect())) {
                regionCaches[colour].components.push_back(node->payload);
            }
        }
        for (CImageObject* word : SuppliedWordsOf(*wordLists[colour])) {
            if (overlaps(word->Rect())) {
                regionCaches[colour].words.push_back(word);
            }
        }
    }
    for (const CImageObject* s = objects.BlackSeparators().First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (overlaps(s->Rect())) {
            regionSeparators.push_back(s);
            separatorRegion.AddRect(s->Rect().ToRect());
        }
    }
    const int grow = PointsToPixels(1, resolution);
    // Widened once after the loop, as in BuildLines; doing it per separator would let the margin
    // grow with their number.
    separatorRegion.Inflate(grow, grow);
}

bool COrientationExpert::DetectRegionAxis(const CRectangularArea& cell, bool inverted, CRectangularArea& textRect,
                                          int& thickness, int& length) {
    textRect = CRectangularArea();
    length = 0;
    const CRegionCache& cache = regionCaches[inverted ? 1 : 0];
    // Only what lies wholly in the cell counts, so text that crosses its border belongs to neither
    // neighbour.
    auto inside = [&cell](const CRectangularArea& r) {
        return r.left >= cell.left && r.top >= cell.top && r.right <= cell.right && r.bottom <= cell.bottom;
    };
    CConnectedComponentList components;
    for (const CConnectedComponent* component : cache.components) {
        const CRectangularArea& r = component->Rect();
        if (r.MaxSide() < minimumComponentSize || separatorRegion.ContainsRect(r.ToRect()) || !inside(r)) {
            continue;
        }
        components.AddLast(const_cast<CConnectedComponent*>(component));
        textRect.Union(textRect, r);
    }
    std::vector<CImageObject*> words;
    for (CImageObject* word : cache.words) {
        if (inside(word->Rect())) {
            words.push_back(word);
            textRect.Union(textRect, word->Rect());
        }
    }
    // An empty cell counts as horizontal with length 0. thickness is not written on this path, so
    // a caller has to look at textRect first.
    if (textRect.IsEmpty()) {
        return true;
    }
    CDirection lines[2];
    for (int d = 0; d < 2; d++) {
        // Both directions are built from the same components, so their elongations describe the
        // same text and can be compared.
        BuildGroupLines(*store, d == 0, components, words, lines[d]);
    }
    const TAxis decision =
            DecideByElongation(ElongationOf(lines[0].sorted, true, -1), ElongationOf(lines[1].sorted, false, -1));
    // When the shapes decide nothing, a cell whose text forms exactly one horizontal line is
    // horizontal, and other undecided cells are taken as vertical.
    const bool horizontal = decision == Axis_Horizontal || (decision != Axis_Vertical && lines[0].sorted.size() == 1);
    long long across = 0;
    long long along = 0;
    int counted = 0;
    for (const CImageObject* line : lines[horizontal ? 0 : 1].sorted) {
        const bool transposed = (line->Flags() & ImageObjectVerticalFlag) != 0;
        if (transposed == horizontal) {
            OX_INTERNAL_ERROR_AT(sourceName, 1774);
            // Leaves the loop and not the method, so the cleanup below is still reached.
            break;
        }
        const CImageObject* word = SingleWord(line);
        // Single words of low quality are left out, so that specks do not distort the mean
        // thickness.
        if (word != nullptr && FirstClassQuality(word) < CQuality(512)) {
            continue;
        }
        counted++;
        across += ThicknessAcross(line->Rect(), horizontal);
        along += LengthAlong(line->Rect(), horizontal);
    }
    // -1 tells the caller that no line was good enough to measure. Thicknesses of 10 and 13 give
    // 12, as the half is rounded up.
    thickness = counted == 0 ? -1 : RoundedMean(across, counted);
    length = static_cast<int>(along);
    for (CDirection& direction : lines) {
        // The lines exist for this call only and are released here, the sorted pointers first.
        // Supplied words came from the cache and are not in direction.words.
        direction.sorted.clear();
        direction.lines.DeleteAll();
        direction.words.DeleteAll();
    }
    return horizontal;
}

bool COrientationExpert::DetectRegionOrientation(const CRectangularArea& cell, bool inverted,
                                                 const std::vector<int>& candidates, int& code) {
    if (cell.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 1387);
        return false;
    }
    // With fewer than two codes there is nothing to choose, and the caller is expected to settle
    // that case itself.
    if (candidates.size() < 2) {
        OX_INTERNAL_ERROR_AT(sourceName, 1388);
        return false;
    }
    const CRectangularArea mapped = SampleRectOf(*store, cell);
    if (mapped.IsEmpty() || recognitionParams.IsNull()) {
        return false;
    }
    COrientationRecognizer recognizer(recognitionParams.Get(), recognitionMode, store->GetImageDocument(),
                                      preprocessingData.Get());
    // A cell holds little text, so it gets its own values here, set before any sample is added.
    // Recognize for a page leaves them as the recogniser has them.
    recognizer.CharactersPerLine = 3;
    recognizer.CharactersOfSingleWord = 2;
    recognizer.MajorityScore = -10;
    for (const int candidate : candidates) {
        // The same rectangle is entered once per candidate. Unlike AddVerticalSamples this uses no
        // turned image, so codes 1 and 2 refer to the upright one as well.
        COrientationSample sample;
        sample.rect = mapped;
        sample.inverted = inverted ? 1 : 0;
        sample.code = candidate;
        recognizer.AddSample(sample);
    }
    return recognizer.Recognize(code);
}

void MoveCodeToFront(std::vector<int>& codes, int code) {
    const auto found = std::find(codes.begin(), codes.end(), code);
    if (found == codes.end()) {
        codes.push_back(code);
    } else if (found != codes.begin()) {
        // The two codes change places and the rest stay put: 0, 1, 3, 2 with code 3 becomes 3, 1,
        // 0, 2.
        std::iter_swap(codes.begin(), found);
    }
}
