/*
 * Finds the orientation code of a page or region by having the text recogniser read sample
 * rectangles under candidate codes and comparing the statistics of the readings. Samples are
 * collected per code, sent as blocks in one recogniser run per image, and each reading is stored
 * back in its sample. A quick pass over the first samples of each code may already settle the
 * answer. Otherwise samples with the same index compete in stages, and each stage winner that has
 * text joins a shared list of results. The code is then chosen by how far those results agree and
 * how good the leading one is. Samples and a separate vertical image must be supplied before
 * recognition starts.
 */
#include "Stages/Orientation/OrientationRecognizer.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Stages/Recognition/TextRecognizer.h"
#include "OxObj/Exception.h"
#include "Page/Images/Rotation.h"
#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LASession.h"

namespace {

const char* const sourceName = "OrientationRecognizer";

// The order in which the codes are tried and counted.
const int codeOrder[4] = {0, 3, 1, 2};

// A rotation code turned a further quarter, for samples of a quarter-turned image.
const int furtherTurned[4] = {2, 0, 3, 1};

// The rotation travels in the block parameters rather than in the image, so one image can serve
// samples of different codes in the same run. The result is null, after internal error "Object"
// 252, when the object cannot be created.
OxObj::CPtr<IBlockPreprocessingParams> MakeSampleBlockParams(const COrientationSample& sample, int rotation) {
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<IBlockPreprocessingParams> blockParams =
            OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
    if (blockParams.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
        return blockParams;
    }
    blockParams->SetPreparationMode(0);
    blockParams->SetInversion(sample.inverted != 0 ? 1 : 0);
    blockParams->SetRotation(rotation);
    return blockParams;
}

} // namespace

// Setting done is what lets IsConvincing count the sample and stops Read from accepting it a
// second time.
void COrientationSample::TakeReading(int lineCount, const CTextStatistics& statistics) {
    const int* v = statistics.Values;
    reliable = statistics.IsReliable();
    lines = lineCount;
    characters = v[3];
    firstKindWords = v[4];
    secondKindWords = v[5];
    otherKindWords = v[6];
    markedWords = v[7];
    longMarkedWords = v[8];
    words = v[10];
    longFirstKindWords = v[13];
    score = OrientationScoreOf(statistics);
    done = true;
}

// Scales the sum of the first three values by 7.5 per character, so that long and short samples
// can be compared: a sum of 40 over 30 characters gives 600 / 60 = 10. Without characters the bare
// sum is returned, which avoids dividing by zero.
int OrientationScoreOf(const CTextStatistics& statistics) {
    const int sum = statistics.Values[0] + statistics.Values[1] + statistics.Values[2];
    const int characters = statistics.Values[3];
    if (characters == 0) {
        return sum;
    }
    return DivideRoundedAwayFromZero(15 * sum, 2 * characters);
}

// Works on a duplicate, so the changes below do not reach the host's own object. Modes 2 and 3
// differ only in the value given for attribute 0x80; other nonzero modes leave that attribute as
// the host set it. Null parameters give null, and mode 0 is an internal error that hands back the
// original.
OxObj::CPtr<IRecognizerParams> MakeRecognitionParams(IRecognizerParams* params, int mode) {
    if (params == nullptr) {
        return OxObj::CPtr<IRecognizerParams>();
    }
    if (mode == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 358);
        return OxObj::CPtr<IRecognizerParams>(params);
    }
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<IRecognizerParams> copy = OxObj::CastObject<IRecognizerParams>(DuplicateParameterObject(params).Get());
    if (copy.IsNull()) {
        OX_INTERNAL_ERROR_AT("Errors", 128);
        return copy;
    }
    if (mode == 2) {
        copy->ModifyAttributes(0x80, 0x80);
    } else if (mode == 3) {
        copy->ModifyAttributes(0x80, 0);
    }
    copy->ModifyAttributes(0x10000, 0);
    if (copy->GetTextType() == 9) {
        copy->SetTextType(0);
    }
    return copy;
}

// Mode 0 keeps the host's parameter object itself instead of a copy, which is why
// MakeRecognitionParams is not called for it. Both directions start on the same image until
// SetVerticalImage replaces the vertical one.
COrientationRecognizer::COrientationRecognizer(IRecognizerParams* givenParams, int mode, Image::IImageDocument* image,
                                               CImagePreprocessingData* data)
    : params(mode == 0 ? OxObj::CPtr<IRecognizerParams>(givenParams) : MakeRecognitionParams(givenParams, mode)),
      horizontalImage(image), horizontalData(data), verticalImage(image), verticalData(data) {
    for (std::vector<COrientationSample>& list : samples) {
        list.reserve(MaxSamplesPerCode);
    }
}

// Rectangles of samples with codes 1 and 2 are applied to this image unchanged, so they must be in
// its coordinates. turned must be 0 or 1; RotationCodeOf reports any other value as an error.
void COrientationRecognizer::SetVerticalImage(Image::IImageDocument* image, int turned, CImagePreprocessingData* data) {
    verticalImage = image;
    verticalTurned = turned;
    verticalData = data;
}

// The order of adding matters: a sample's position in its list is the stage in which it competes,
// and the first QuickSamples of a code feed the quick pass. Samples beyond MaxSamplesPerCode are
// dropped without an error.
void COrientationRecognizer::AddSample(const COrientationSample& sample) {
    if (sample.rect.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 169);
        return;
    }
    switch (sample.code) {
    case 0:
    case 3:
        if (horizontalImage.IsNull()) {
            OX_INTERNAL_ERROR_AT(sourceName, sample.code == 0 ? 172 : 178);
            return;
        }
        break;
    case 1:
    case 2:
        if (verticalImage.IsNull()) {
            OX_INTERNAL_ERROR_AT(sourceName, sample.code == 1 ? 184 : 190);
            return;
        }
        break;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 196);
        return;
    }
    std::vector<COrientationSample>& list = samples[sample.code];
    if (static_cast<int>(list.size()) < MaxSamplesPerCode) {
        list.push_back(sample);
        // A copied sample may carry an earlier reading; clearing the flag makes sure it is read
        // here.
        list.back().done = false;
    }
}

// The demand depends on the shape of the reading. Several lines must average more than
// CharactersPerLine characters, a single line of several words must exceed that number once, and a
// lone word has its own limit, which depends on its kind and may be met exactly.
bool COrientationRecognizer::IsSufficient(const COrientationSample& s) const {
    if (!s.HasText()) {
        return false;
    }
    if (s.lines > 1) {
        return s.characters > CharactersPerLine * s.lines;
    }
    if (s.words > 1) {
        return s.characters > CharactersPerLine;
    }
    const bool secondKind = s.secondKindWords == 1;
    return s.characters >= (secondKind ? CharactersOfSingleSecondKindWord : CharactersOfSingleWord);
}

// Being sufficient counts like a bonus of ComparisonMargin on the score when only one of the two
// samples has it. A complete tie returns false, so callers scanning a list keep the earlier
// sample.
bool COrientationRecognizer::IsBetter(const COrientationSample& x, const COrientationSample& y) const {
    if (!x.HasText()) {
        return false;
    }
    if (!y.HasText()) {
        return true;
    }
    const bool xSufficient = IsSufficient(x);
    const bool ySufficient = IsSufficient(y);
    if (xSufficient && !ySufficient) {
        return x.score > y.score - ComparisonMargin;
    }
    if (ySufficient && !xSufficient) {
        return x.score > y.score + ComparisonMargin;
    }
    // Compared in this order, each value deciding only when those before it are equal; the size of
    // the rectangle is the last resort.
    const int xValues[4] = {x.score, x.words, x.characters, x.rect.MaxSide()};
    const int yValues[4] = {y.score, y.words, y.characters, y.rect.MaxSide()};
    for (int i = 0; i < 4; i++) {
        if (xValues[i] != yValues[i]) {
            return xValues[i] > yValues[i];
        }
    }
    return false;
}

// Only codes 1 and 2 are affected by a turned vertical image: the quarter turn already in the
// image is combined with the rotation through the table, so rotation 3 becomes 1.
int COrientationRecognizer::RotationCodeOf(int code) const {
    const int rotation = RotationCodeFromOrientation(code);
    const bool vertical = code == 1 || code == 2;
    if (!vertical || verticalTurned == 0) {
        return rotation;
    }
    if (verticalTurned != 1) {
        OX_INTERNAL_ERROR_AT(sourceName, 462);
        return rotation;
    }
    return furtherTurned[rotation];
}

// Splits the samples by image, because a recogniser run works on one image. A sample that already
// has a reading is an internal error and stops the call before anything is read, so callers filter
// on done first. An empty list does nothing.
void COrientationRecognizer::Read(const std::vector<CSampleRef>& toRead) {
    std::vector<CSampleRef> horizontal;
    std::vector<CSampleRef> vertical;
    for (const CSampleRef& ref : toRead) {
        if (At(ref).done) {
            OX_INTERNAL_ERROR_AT(sourceName, 487);
            return;
        }
        (ref.code == 0 || ref.code == 3 ? horizontal : vertical).push_back(ref);
    }
    if (!horizontal.empty()) {
        if (horizontalImage.IsNull()) {
            OX_INTERNAL_ERROR_AT(sourceName, 595);
            return;
        }
        ReadOnImage(horizontalImage.Get(), horizontal, false);
    }
    if (!vertical.empty()) {
        if (verticalImage.IsNull()) {
            OX_INTERNAL_ERROR_AT(sourceName, 605);
            return;
        }
        ReadOnImage(verticalImage.Get(), vertical, true);
    }
}

void COrientationRecognizer::ReadOnImage(Image::IImageDocument* image, const std::vector<CSampleRef>& toRead,
                                         bool vertical) {
    (void)vertical;
    // Declared before the recogniser that refers to it, so it is destroyed after it.
    CTextTree root;
    int resultFlags = 0;
    CTextRecognizer recognizer(image, nullptr, &resultFlags, CProgressRange(), root);
    for (const CSampleRef& ref : toRead) {
        const COrientationSample& sample = At(ref);
        OxObj::CPtr<IBlockPreprocessingParams> blockParams = MakeSampleBlockParams(sample, RotationCodeOf(ref.code));
        recognizer.AddBlockForRegion(params.Get(), blockParams.Get(), Rgn::CRegion(sample.rect.ToRect()));
    }
    recognizer.Recognize();
    // Readings are matched to samples purely by position, so a differing number of blocks would
    // credit text to the wrong sample. On a mismatch no reading is stored and the samples stay
    // unread.
    if (root.GetChildCount() != static_cast<int>(toRead.size())) {
        OX_INTERNAL_ERROR_AT(sourceName, 741);
        return;
    }
    CLeafTree* node = root.First();
    for (const CSampleRef& ref : toRead) {
        auto* block = static_cast<CLATextBlock*>(node);
        IRecognizerText* text = block->GetRecognizedText();
        At(ref).TakeReading(text != nullptr ? text->GetLineCount() : 0, block->GetStatistics());
        node = node->Next();
    }
}

// Judges a code by its first samples alone, without comparing it with other codes. One unreliable
// reading, or one without a long marked word, rejects the code at once.
bool COrientationRecognizer::IsConvincing(int code) const {
    const std::vector<COrientationSample>& list = samples[code];
    const int first = std::min(QuickSamples, static_cast<int>(list.size()));
    int done = 0;
    int words = 0;
    int marked = 0;
    int longMarked = 0;
    for (int i = 0; i < first; i++) {
        const COrientationSample& s = list[i];
        if (!s.done) {
            continue;
        }
        if (!s.reliable || s.longMarkedWords < 1) {
            return false;
        }
        done++;
        words += s.words;
        marked += s.markedWords;
        longMarked += s.longMarkedWords;
    }
    // All QuickSamples must have been read, so a code with fewer samples cannot pass. Long marked
    // words must make up half of the words, but five are enough: with 24 words, 5 long marked and
    // 12 marked words suffice.
    return done >= QuickSamples && 2 * longMarked >= std::min(words, 10) && 2 * marked >= words;
}

// Collects the samples at one index across the codes, skipping codes with shorter lists. An empty
// stage means every list has ended, so later indexes are empty too.
std::vector<COrientationRecognizer::CSampleRef> COrientationRecognizer::StageAt(int index) const {
    std::vector<CSampleRef> stage;
    for (const int code : codeOrder) {
        if (index < static_cast<int>(samples[code].size())) {
            stage.push_back(CSampleRef{code, index});
        }
    }
    return stage;
}

// Adds the stage's best reading to the results and tells whether they already settle the matter.
// On ties the earlier code in codeOrder wins. A stage without text adds nothing and returns false.
bool COrientationRecognizer::EvaluateStage(const std::vector<CSampleRef>& stage) {
    if (stage.empty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 795);
        return false;
    }
    CSampleRef best = stage.front();
    for (const CSampleRef& ref : stage) {
        if (IsBetter(At(ref), At(best))) {
            best = ref;
        }
    }
    if (!At(best).HasText()) {
        return false;
    }
    // mark is the index of the best result so far. It is set before the push, when the current
    // size is the index the new result will get.
    if (results.empty() || IsBetter(At(best), At(results[mark]))) {
        mark = static_cast<int>(results.size());
    }
    results.push_back(best);
    const COrientationSample& leader = At(results[mark]);
    const int count = static_cast<int>(results.size());
    // The leader's code must hold strictly more than two thirds of the results: with 6 results, 4
    // are not enough (12 > 12 fails) and 5 are.
    return count >= MinimumResults && IsSufficient(leader) && leader.score > DecisionScore &&
           3 * ResultsOfCode(leader.code) > 2 * count;
}

int COrientationRecognizer::ResultsOfCode(int code) const {
    return static_cast<int>(
            std::count_if(results.begin(), results.end(), [code](const CSampleRef& ref) { return ref.code == code; }));
}

int COrientationRecognizer::MajorityCode() const {
    // Two thirds of the results, rounded up: 4 results need 3, and 6 need 4. Two codes cannot both
    // reach this, so the order of the loop does not affect the answer.
    const int needed = (2 * static_cast<int>(results.size()) + 2) / 3;
    if (needed == 0) {
        return -1;
    }
    for (const int code : codeOrder) {
        if (ResultsOfCode(code) >= needed) {
            return code;
        }
    }
    return -1;
}

// The code must occur among the results, as a code from MajorityCode does. The fallback after the
// error still needs a nonempty list.
const COrientationSample& COrientationRecognizer::BestResultOf(int code) {
    const COrientationSample* best = nullptr;
    for (const CSampleRef& ref : results) {
        if (ref.code == code && (best == nullptr || IsBetter(At(ref), *best))) {
            best = &At(ref);
        }
    }
    if (best == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 966);
        return At(results.front());
    }
    return *best;
}

// Accepts the leading result on its own quality, with modest backing from the others. Needs at
// least one result, since mark is -1 until then.
bool COrientationRecognizer::IsSupportedBest(bool longMarkedWordRequired) {
    if (mark < 0 || mark >= static_cast<int>(results.size())) {
        OX_INTERNAL_ERROR_AT(sourceName, 838);
        return false;
    }
    const COrientationSample& best = At(results[mark]);
    if (!IsSufficient(best) || best.score <= SupportedBestScore) {
        return false;
    }
    if (longMarkedWordRequired && best.longMarkedWords < 1) {
        return false;
    }
    // More than a fifth of the results must share the code: the leader alone is enough among 4
    // results, but not among 5.
    return 5 * ResultsOfCode(best.code) > static_cast<int>(results.size());
}

// Reads code by code and stops at the first convincing one, so an upright page can be settled
// without reading the other codes. Failing that, the readings just made compete in stages. The
// code is written only when true is returned.
bool COrientationRecognizer::QuickPass(int& code) {
    for (const int candidate : codeOrder) {
        std::vector<CSampleRef> toRead;
        const int first = std::min(QuickSamples, static_cast<int>(samples[candidate].size()));
        for (int i = 0; i < first; i++) {
            // Read rejects samples that already have a reading, so these are left out.
            if (!samples[candidate][i].done) {
                toRead.push_back(CSampleRef{candidate, i});
            }
        }
        if (!toRead.empty()) {
            Read(toRead);
        }
        if (IsConvincing(candidate)) {
            code = candidate;
            return true;
        }
    }
    for (int stageIndex = 0; stageIndex < QuickSamples; stageIndex++) {
        const std::vector<CSampleRef> stage = StageAt(stageIndex);
        if (stage.empty()) {
            return false;
        }
        if (!EvaluateStage(stage)) {
            continue;
        }
        const int majority = MajorityCode();
        if (majority != -1) {
            const COrientationSample& best = BestResultOf(majority);
            if (IsSufficient(best) && best.score > MajorityScore && best.longMarkedWords >= 1) {
                code = majority;
                return true;
            }
        }
        if (IsSupportedBest(true)) {
            code = At(results[mark]).code;
            return true;
        }
        // The first stage that settles the results ends the quick pass, even when its leader fails
        // the stricter tests here, which also ask for a long marked word.
        return false;
    }
    return false;
}

bool COrientationRecognizer::RecognizeQuick(int& code) { return QuickPass(code); }

// Tries the quick pass first, then reads further samples one stage at a time, stopping as soon as
// the results are settled to save recognition. On false the caller's code is unchanged.
bool COrientationRecognizer::Recognize(int& code) {
    results.clear();
    mark = -1;
    if (QuickPass(code)) {
        return true;
    }
    // Starts after the samples the quick pass has read; the results it gathered stay in the list
    // and count towards the decision.
    for (int stageIndex = QuickSamples; stageIndex < MaxSamplesPerCode; stageIndex++) {
        const std::vector<CSampleRef> stage = StageAt(stageIndex);
        if (stage.empty()) {
            break;
        }
        std::vector<CSampleRef> toRead;
        for (const CSampleRef& ref : stage) {
            if (!At(ref).done) {
                toRead.push_back(ref);
            }
        }
        Read(toRead);
        if (EvaluateStage(stage)) {
            break;
        }
    }
    // No stage produced text. Leaving here also keeps IsSupportedBest from being called while mark
    // is still -1.
    if (results.empty()) {
        return false;
    }
    const int majority = MajorityCode();
    if (majority != -1) {
        const COrientationSample& best = BestResultOf(majority);
        if (IsSufficient(best) && best.score > MajorityScore) {
            code = majority;
            return true;
        }
    }
    // Unlike in the quick pass, a long marked word is not required, as the samples have been used
    // as far as they help.
    if (IsSupportedBest(false)) {
        code = At(results[mark]).code;
        return true;
    }
    // Agreement alone decides last: 3 of 4 results with the same code are accepted even if the
    // best of them is insufficient or scores too low for the tests above.
    if (majority != -1) {
        code = majority;
        return true;
    }
    return false;
}
