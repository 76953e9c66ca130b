/*
 * Decides how a CJK page is turned by reading samples under each open code and comparing tallies
 * of sure and doubtful characters. DetectOrientation sorts the samples, cuts the list, then
 * alternates ReadSample, which adds to codeCounts, with EliminateCandidates, which clears flags in
 * candidates. If several codes survive, GetBestCandidate picks among them by the same tallies. The
 * free functions hold the comparison rules and keep no state. Exclusions and samples must be in
 * place before DetectOrientation runs, because the cut and the removals are not undone.
 */
#include "Stages/Orientation/OrientationCJKRecognizer.h"

#include <algorithm>
#include <map>

#include "Export/RoundingDivisions.h"
#include "Lingotab/LanguageIds.h"
#include "Stages/Recognition/TextRecognizer.h"
#include "OxObj/Exception.h"
#include "Page/Images/Rotation.h"
#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LASession.h"
#include "Core/Session/LASettings.h"
#include "Core/Session/LAStartup.h"

namespace {

const char* const sourceName = "OrientationCJKRecognizer";

// Character flags of the recogniser: read with confidence, read with doubt.
constexpr DWORD positiveFlag = 0x80000;
constexpr DWORD negativeFlag = 0x100000;
// Samples thicker than this many points are read first.
constexpr int thickSamplePoints = 6;

// Enough text to judge by: at least 32 characters with one in twenty sure. 40 characters need 2
// sure ones, since 20 * 2 reaches 40.
bool IsSubstantial(const CCJKCharacterCounts& c) { return c.total >= 32 && 20 * c.positive >= c.total; }
// A stricter bar for counts outside the alphabet: 128 characters need at least 32 sure ones.
bool IsStrong(const CCJKCharacterCounts& c) { return c.total >= 128 && 4 * c.positive >= c.total; }

// A lead of more than 32 sure characters over at least three times the doubtful ones.
bool HasLargeLead(const CCJKCharacterCounts& l, const CCJKCharacterCounts& r) {
    // Without doubtful characters m is still 1, so l needs at least 34 sure ones: 34 - 1 = 33
    // passes the limit of 32. Against 22 sure ones on the other side this holds (66 < 68), against
    // 23 it does not.
    const int m = std::max(l.negative, 1);
    return l.positive - m > 32 && 3 * m < l.positive && ClearlyExceeds(l.positive, r.positive);
}

// The constructor changes attributes and the text mode, so it works on copies rather than on the
// caller's object. Both uses test the result for null before touching it.
OxObj::CPtr<IRecognizerParams> Duplicate(IRecognizerParams* params) {
    OxObj::CPtr<IRecognizerParams> copy = OxObj::CastObject<IRecognizerParams>(DuplicateParameterObject(params).Get());
    if (copy.IsNull()) {
        OX_INTERNAL_ERROR_AT("Errors", 128);
    }
    return copy;
}

// The order of the samples: thick ones (above t) first, then the longer, the
// thicker, the upright, the horizontal, and by position.
bool ComesBefore(const COrientationCJKSample& x, const COrientationCJKSample& y, int t) {
    // Samples of the same rectangle skip the size tests, because a vertical one swaps length and
    // thickness and would be ranked by its direction alone. Inversion and direction separate them
    // further down.
    if (x.rect != y.rect) {
        const int dx = x.Thickness();
        const int dy = y.Thickness();
        if (dx > t && t > dy) {
            return true;
        }
        if (dy > t && t > dx) {
            return false;
        }
        if (x.Length() != y.Length()) {
            return x.Length() > y.Length();
        }
        if (dx != dy) {
            return dx > dy;
        }
    }
    if (x.inverted != y.inverted) {
        return !x.inverted;
    }
    if (x.vertical != y.vertical) {
        return !x.vertical;
    }
    const int xs[4] = {x.rect.top, x.rect.left, x.rect.right, x.rect.bottom};
    const int ys[4] = {y.rect.top, y.rect.left, y.rect.right, y.rect.bottom};
    for (int i = 0; i < 4; i++) {
        if (xs[i] != ys[i]) {
            return xs[i] < ys[i];
        }
    }
    // Samples alike in every key come before neither, as a sort comparison must answer.
    return false;
}

} // namespace

void CCJKCharacterCounts::Add(const CCJKCharacterCounts& other) {
    total += other.total;
    positive += other.positive;
    negative += other.negative;
}

bool CCJKCharacterCounts::IsConsistent() const {
    if (total < 0 || positive < 0 || negative < 0 || positive + negative > total) {
        return false;
    }
    return total != 0 || (positive == 0 && negative == 0);
}

void CCJKCodeCounts::Add(const CCJKCodeCounts& counts) {
    alphabet.Add(counts.alphabet);
    other.Add(counts.other);
}

// The margin of 7 guards small counts and the ratio guards large ones. 10 against 2 passes; 9
// against 2 fails on the margin; 24 against 16 fails on the ratio, since 48 is not below 48.
bool ClearlyExceeds(int a, int b) { return a - b > 7 && 3 * b < 2 * a; }

// The rules run from the plainest to the weakest, and those for one side have a mirrored partner,
// so swapping the arguments flips the answer. Full ties give false both ways, and GetBestCandidate
// relies on that to keep the lower code. A new rule needs its mirror too.
bool IsBetterCounts(const CCJKCharacterCounts& l, const CCJKCharacterCounts& r) {
    const int gl = l.positive, gr = r.positive, nl = l.negative, nr = r.negative;
    if (gl > gr && nl <= nr) {
        return true;
    }
    if (gl < gr && nl >= nr) {
        return false;
    }
    if (gl == gr && nl != nr) {
        return nl < nr;
    }
    // From here on, unless both counts tie, the side with more sure characters also has more
    // doubtful ones. 40 sure and 6 doubtful beat 20 and 2: the sure lead is clear, while 6 against
    // 2 is within the margin.
    if (ClearlyExceeds(gl, gr) && !ClearlyExceeds(nl, nr)) {
        return true;
    }
    if (ClearlyExceeds(gr, gl) && !ClearlyExceeds(nr, nl)) {
        return false;
    }
    if (HasLargeLead(l, r)) {
        return true;
    }
    if (HasLargeLead(r, l)) {
        return false;
    }
    // Many more doubtful characters now count against a side whose sure lead is not clear: 30 sure
    // and 2 doubtful beat 35 and 20.
    if (ClearlyExceeds(nr, nl) && !ClearlyExceeds(gr, gl)) {
        return true;
    }
    if (ClearlyExceeds(nl, nr) && !ClearlyExceeds(gl, gr)) {
        return false;
    }
    // With no clear lead left, the net of sure less doubtful decides: 20 - 5 = 15 beats 17 - 3 =
    // 14.
    if (gl - nl != gr - nr) {
        return gl - nl > gr - nr;
    }
    if (gl != gr) {
        return gl > gr;
    }
    return l.total > r.total;
}

bool DominatesCounts(const CCJKCharacterCounts& l, const CCJKCharacterCounts& r, int remaining) {
    if (!l.IsConsistent() || !r.IsConsistent()) {
        OX_INTERNAL_ERROR_AT(sourceName, 536);
        return false;
    }
    // A clear lead without more doubtful characters decides whatever remains unread.
    // IsBetterCounts must agree, as its first rule covers this case, and the error below guards
    // that agreement when either rule is changed.
    if (ClearlyExceeds(l.positive, r.positive) && l.negative <= r.negative) {
        if (!IsBetterCounts(l, r)) {
            OX_INTERNAL_ERROR_AT(sourceName, 540);
        }
        return true;
    }
    // With 7 sure characters or fewer l never dominates; the branch above needs a margin of 8 as
    // well.
    if (!IsBetterCounts(l, r) || l.positive <= 7) {
        return false;
    }
    if (HasLargeLead(l, r)) {
        return true;
    }
    // l stays ahead even if r gained from the unread samples as many sure
    // characters as l would at its own rate.
    const long long gain = (static_cast<long long>(l.positive) * remaining + l.total - 1) / l.total;
    return l.positive > r.positive + gain && l.negative <= r.negative;
}

// The answer depends on the order of the arguments: 0 with 2 is refused, 2 with 0 is allowed.
// EliminateCandidates passes the code that would win first.
bool AreCodesComparable(int a, int b) {
    if (a == b) {
        OX_INTERNAL_ERROR_AT(sourceName, 362);
        return false;
    }
    if (a < 0 || a > 3) {
        OX_INTERNAL_ERROR_AT(sourceName, 373);
        return false;
    }
    // b turned a further -90 degrees from a.
    static const int notComparable[4] = {2, 0, 3, 1};
    return notComparable[a] != b;
}

bool PrefersCodeCounts(const CCJKCodeCounts& x, const CCJKCodeCounts& y) {
    const int g = std::max(x.alphabet.positive, y.alphabet.positive);
    // More than 32 sure alphabet characters on either side are enough to leave the other
    // characters out of the choice.
    if (g > 32) {
        return IsBetterCounts(x.alphabet, y.alphabet);
    }
    // Other characters decide alone when the alphabet is almost absent and they lead by far: 140
    // sure against g = 5 gives 135, above 128. In the remaining cases both kinds are added up.
    if (std::max(x.other.positive, y.other.positive) - g > 128 && g < 8) {
        return IsBetterCounts(x.other, y.other);
    }
    CCJKCharacterCounts xs = x.alphabet;
    xs.Add(x.other);
    CCJKCharacterCounts ys = y.alphabet;
    ys.Add(y.other);
    return IsBetterCounts(xs, ys);
}

void CountCJKCharacters(IRecognizerText* text, CCJKCodeCounts& counts) {
    // With the setting off, negative is never raised here, so the comparisons rest on the sure
    // characters.
    const bool negatives = IsUseNegativeInfoWhenDetectOrientationOn();
    // Keeps the alphabet of each language met, so that it is fetched once per call and not once
    // per character.
    std::map<int, OxObj::CUnicodeSet> alphabets;
    for (int l = 0; l < text->GetLineCount(); l++) {
        IRecognizedLine* line = text->GetLine(l);
        for (int w = 0; w < line->GetWordCount(); w++) {
            IRecognizedWord* word = line->GetWord(w);
            if (word->GetVariantCount() == 0) {
                OX_INTERNAL_ERROR_AT("RecognizerText", 396);
                return;
            }
            // Only the first variant is counted; counting alternatives too would tally one printed
            // character several times.
            IRecognizedVariant* variant = word->GetVariant(0);
            for (int c = 0; c < variant->GetCharCount(); c++) {
                const CRecognizedChar* ch = variant->GetChar(c);
                const int language = ch->Reserved;
                bool inAlphabet = false;
                // The range is tested before the cast, since a larger value would wrap to another
                // id: 65537 would become 1.
                if (language >= 0 && language <= 0xFFFF &&
                    GetCJKLanguages().Has(static_cast<std::uint16_t>(language))) {
                    auto found = alphabets.find(language);
                    if (found == alphabets.end()) {
                        found = alphabets
                                        .emplace(language,
                                                 Languages::GetAlphabet(static_cast<Languages::TLanguageId>(language)))
                                        .first;
                    }
                    inAlphabet = found->second.Has(ch->Code);
                }
                // A character of a language outside the CJK set, or one missing from its
                // language's alphabet, goes to the other counts, so none is dropped.
                CCJKCharacterCounts& target = inAlphabet ? counts.alphabet : counts.other;
                target.total++;
                // The flags are tested separately. A character with both would enter both tallies,
                // and IsConsistent fails once their sum passes the total.
                if ((ch->Flags & positiveFlag) != 0) {
                    target.positive++;
                }
                if (negatives && (ch->Flags & negativeFlag) != 0) {
                    target.negative++;
                }
            }
        }
    }
}

COrientationCJKRecognizer::COrientationCJKRecognizer(IRecognizerParams* params, Image::IImageDocument* givenImage,
                                                     CImagePreprocessingData* givenData, int mode)
    : image(givenImage), data(givenData) {
    // Without parameters both parameter sets stay null; the decision rules that work on CodeCounts
    // need neither.
    if (params == nullptr) {
        return;
    }
    CCallerMemoryScope callerMemory;
    horizontalParams = Duplicate(params);
    if (horizontalParams.IsNull()) {
        return;
    }
    IRecognizerParams& h = *horizontalParams;
    h.ModifyAttributes(0, 0x20000000);
    h.ModifyAttributes(0, 0x4);
    h.ModifyAttributes(0x10000000, 0);
    if (mode == 2) {
        h.ModifyAttributes(0, 0x80);
    } else if (mode == 3) {
        h.ModifyAttributes(0x80, 0);
    }
    if (mode != 0) {
        h.ModifyAttributes(0x1C00, 0);
        h.ModifyAttributes(0x10000, 0);
        h.ModifyAttributes(0x3800000, 0);
    }
    h.SetVerticalTextMode(0);
    // Copied after the changes above, so the two sets differ just in the vertical text mode. A
    // setting changed below this line would reach one of them only.
    verticalParams = Duplicate(horizontalParams.Get());
    if (!verticalParams.IsNull()) {
        verticalParams->SetVerticalTextMode(1);
    }
}

void COrientationCJKRecognizer::AddSample(const CRectangularArea& rect, bool inverted, bool vertical) {
    COrientationCJKSample sample;
    sample.rect = rect;
    sample.inverted = inverted;
    sample.vertical = vertical;
    samples.push_back(sample);
}

int COrientationCJKRecognizer::CandidateCount() const {
    return static_cast<int>(std::count(std::begin(candidates), std::end(candidates), true));
}

int COrientationCJKRecognizer::GetFirstCandidate() const {
    for (int code = 0; code < 4; code++) {
        if (candidates[code]) {
            return code;
        }
    }
    OX_INTERNAL_ERROR_AT(sourceName, 429);
    return 0;
}

bool COrientationCJKRecognizer::DetectOrientation(int& code) {
    const int count = CandidateCount();
    if (count == 0) {
        return false;
    }
    // A single open code is answered without reading anything, even when there are no samples.
    if (count == 1) {
        code = GetFirstCandidate();
        return true;
    }
    if (samples.empty()) {
        return false;
    }
    SortSamples();
    // Cut after sorting, so that the least useful samples go. The dropped ones also leave the
    // count of remaining characters.
    if (static_cast<int>(samples.size()) > MaxSamples) {
        samples.resize(MaxSamples);
    }
    for (COrientationCJKSample& sample : samples) {
        if (CandidateCount() <= 1) {
            break;
        }
        ReadSample(sample);
        // The unread count shrinks with each sample, which lowers the lead a code needs to remove
        // a rival.
        EliminateCandidates(GetRemainingCharacterCount());
    }
    code = CandidateCount() == 1 ? GetFirstCandidate() : GetBestCandidate();
    return true;
}

void COrientationCJKRecognizer::SortSamples() {
    Image::IImageInfo* info = image->GetImage()->GetInfo();
    // The threshold is compared with heights of horizontal samples and widths of vertical ones, so
    // one pixel value fits both only if the resolutions agree.
    if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
        OX_INTERNAL_ERROR_AT("ImageInfo", 41);
    }
    const int t = PointsToPixels(thickSamplePoints, info->GetHorizontalResolution());
    std::stable_sort(
            samples.begin(), samples.end(),
            [t](const COrientationCJKSample& x, const COrientationCJKSample& y) { return ComesBefore(x, y, t); });
}

void COrientationCJKRecognizer::ReadSample(COrientationCJKSample& sample) {
    for (int code = 0; code < 4; code++) {
        if (!candidates[code]) {
            continue;
        }
        OxObj::CPtr<IBlockPreprocessingParams> blockParams;
        {
            CCallerMemoryScope callerMemory;
            blockParams = OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
            if (blockParams.IsNull()) {
                OX_INTERNAL_ERROR_AT("Object", 252);
                return;
            }
            blockParams->SetPreparationMode(2);
            blockParams->SetInversion(sample.inverted ? 1 : 0);
            blockParams->SetRotation(RotationCodeFromOrientation(code));
        }
        // Codes 0 and 3 keep the direction of a line, 1 and 2 swap it. A vertical sample under
        // code 1 is therefore read with the horizontal parameters, and a horizontal one under code
        // 1 with the vertical ones.
        const bool horizontalCode = code == 0 || code == 3;
        IRecognizerParams* params = (horizontalCode == sample.vertical) ? verticalParams.Get() : horizontalParams.Get();
        // Declared outside the inner block because the text is taken from this tree after the
        // recogniser has been destroyed.
        CTextTree root;
        int resultFlags = 0;
        {
            CTextRecognizer recognizer(image.Get(), nullptr, &resultFlags, CProgressRange(), root);
            recognizer.AddBlockForRegion(params, blockParams.Get(), Rgn::CRegion(sample.rect.ToRect()));
            recognizer.Recognize();
        }
        auto* node = static_cast<CLATextBlock*>(root.First());
        if (node != nullptr && node->GetRecognizedText() != nullptr) {
            CountCJKCharacters(node->GetRecognizedText(), sample.results[code]);
        }
        // Set even when no text came back: the sample then adds zeros but no longer counts as
        // unread.
        sample.read[code] = true;
        codeCounts[code].Add(sample.results[code]);
    }
}

int COrientationCJKRecognizer::GetRemainingCharacterCount() const {
    int remaining = 0;
    for (const COrientationCJKSample& sample : samples) {
        if (sample.WasRead()) {
            continue;
        }
        const int length = sample.Length();
        // Characters are taken as squares as wide as the line is thick, and the added 1 keeps the
        // divisor above 0. Length 200 and thickness 19 give (200 + 10) / 20 = 10 characters.
        const int h = sample.Thickness() + 1;
        const int q = length > 0 ? (length + h / 2) / h : (length - h / 2) / h;
        remaining += std::max(1, q);
    }
    return remaining;
}

bool COrientationCJKRecognizer::Beats(const CCJKCodeCounts& x, const CCJKCodeCounts& y, int remaining) {
    const int a = std::max(x.alphabet.total, y.alphabet.total);
    const int b = std::max(x.other.total, y.other.total);
    if (IsSubstantial(x.alphabet) || IsSubstantial(y.alphabet)) {
        return DominatesCounts(x.alphabet, y.alphabet, remaining);
    }
    // Without a substantial alphabet on either side, the other characters may decide if they far
    // outnumber it in total: 140 against 5 qualifies, 140 against 20 does not.
    if (b - a > 128 && a < 8) {
        return DominatesCounts(x.other, y.other, remaining);
    }
    return false;
}

// A fallback for pairs that Beats leaves open. It sets no limit of 8 on the alphabet total but
// wants strong other counts: totals of 200 and 20 can pass here and not there.
bool COrientationCJKRecognizer::BeatsOnOtherCounts(const CCJKCodeCounts& x, const CCJKCodeCounts& y, int remaining) {
    if (IsSubstantial(x.alphabet) || IsSubstantial(y.alphabet)) {
        return false;
    }
    if (!IsStrong(x.other) && !IsStrong(y.other)) {
        return false;
    }
    const int a = std::max(x.alphabet.total, y.alphabet.total);
    const int b = std::max(x.other.total, y.other.total);
    return b - a > 128 && DominatesCounts(x.other, y.other, remaining);
}

void COrientationCJKRecognizer::EliminateCandidates(int remaining) {
    for (int i = 1; i < 4; i++) {
        if (!candidates[i]) {
            continue;
        }
        for (int j = 0; j < i; j++) {
            if (!candidates[j]) {
                continue;
            }
            const CCJKCodeCounts& x = codeCounts[i];
            const CCJKCodeCounts& y = codeCounts[j];
            // Both directions of the main rule are tried before the fallback, so weaker evidence
            // cannot overrule it. A removal needs a rival that beats the code, and at least one
            // candidate survives the whole pass.
            if (Beats(x, y, remaining)) {
                candidates[j] = false;
            } else if (Beats(y, x, remaining)) {
                candidates[i] = false;
            } else if (AreCodesComparable(i, j) && BeatsOnOtherCounts(x, y, remaining)) {
                candidates[j] = false;
            } else if (AreCodesComparable(j, i) && BeatsOnOtherCounts(y, x, remaining)) {
                candidates[i] = false;
            }
        }
    }
}

int COrientationCJKRecognizer::GetBestCandidate() const {
    int best = 0;
    for (int code = 0; code < 4; code++) {
        // best starts at 0 even if code 0 was removed; the test of candidates[best] then lets the
        // first open code replace it without comparing counts.
        if (candidates[code] && (!candidates[best] || PrefersCodeCounts(codeCounts[code], codeCounts[best]))) {
            best = code;
        }
    }
    return best;
}
