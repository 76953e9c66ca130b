/*
 * Rates how well image objects would serve as a drop capital. The public entry points turn away
 * supplied text words and pass the rest to RateCandidate, which rates the shape first and, if
 * letters are to be read and the shape is not hopeless, combines that with a reading. A reading
 * cuts the rectangle from the page or the inverted page, sends it to the recogniser and rates the
 * variants against the languages' alphabets. Readings need the session source to be set
 * beforehand, and are reused only while the drop-cap cache is enabled.
 */
#include "Stages/Lines/DropCapExpert.h"

#include <algorithm>

#include "Host/Params.h"
#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "OxObj/Object.h"
#include "Core/Extraction/IndexedRLEImage.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Page/Results/RecognizerSessionParamsGuard.h"
#include "Core/Session/AnalysisCache.h"
#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LASession.h"

namespace {

using OxObj::rational;

// Flag bit 0: a light letter on a dark ground.
const std::uint32_t invertedFlag = 0x1;
// The session's parameter object with the recognition parameters.
const int recognitionParametersIndex = 2;
// Flags of the two letter readings, and the one added for parameters with attribute 0x8.
const DWORD letterReadingFlags[] = {0x100, 0x101};
const DWORD singleLetterParamsAttribute = 0x8;
const DWORD singleLetterReadingFlag = 0x1000000;

// One pointer for the whole process, not one per thread. While it is null, ReadLetter returns no
// readings and RateVariants turns that into the minimum.
TDropCapSessionSource sessionSource = nullptr;

// A reading kept for the analysis pass.
class CDropCapCacheEntry : public OxObj::CFastObject {
public:
    // The first four fields are the key that FindReading compares; the quality is the stored
    // answer.
    int objectsId = 0;
    // Compared by address: an equal copy of the parameters is another key, while a change made
    // inside the same object still finds the old reading.
    OxObj::CPtr<IRecognizerParams> params;
    CRectangularArea rect;
    bool inverted = false;
    CQuality quality;
};

CQuality Times(CQuality a, CQuality b) { return CQuality::Product(a, b); }

CQuality FallingRatio(const rational& low, const rational& high, const rational& x) {
    return CQualityRange<rational>(low, high).FallingQuality(x);
}

const CDropCapCacheEntry* FindReading(int objectsId, IRecognizerParams* params, const CRectangularArea& rect,
                                      bool inverted) {
    CAnalysisCache& cache = GetDropCapCache();
    if (!cache.IsEnabled()) {
        return nullptr;
    }
    for (int i = 0; i < cache.GetEntryCount(); i++) {
        // The cast holds as long as nothing but CDropCapCacheEntry objects goes into this cache,
        // as in RateHypothesis.
        const CDropCapCacheEntry* entry = static_cast<const CDropCapCacheEntry*>(cache.GetEntry(i));
        if (entry->objectsId == objectsId && entry->params.Get() == params && entry->rect == rect &&
            entry->inverted == inverted) {
            return entry;
        }
    }
    return nullptr;
}

// The union of the alphabets of the parameters' languages.
OxObj::CUnicodeSet AlphabetOf(IRecognizerParams* params) {
    OxObj::CUnicodeSet alphabet;
    ILanguageList* languages = params->GetLanguages();
    // A null language list leaves the alphabet empty, so every non-empty text then counts as
    // foreign in RateVariants.
    for (int i = 0; languages != nullptr && i < languages->GetCount(); i++) {
        alphabet |= languages->GetItem(i)->GetAlphabet();
    }
    return alphabet;
}

// Every character must belong to the alphabet; an empty text passes.
bool IsWithinAlphabet(const OxObj::CUnicodeString& text, const OxObj::CUnicodeSet& alphabet) {
    for (int i = 0; i < text.Length(); i++) {
        if (!alphabet.Has(text[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

void SetDropCapSessionSource(TDropCapSessionSource source) { sessionSource = source; }

void EnableDropCapCache() {
    if (GetDropCapCache().IsEnabled()) {
        OX_INTERNAL_ERROR_AT("DropCapExpert", 236);
    }
    GetDropCapCache().Enable();
}

void DisableAndClearDropCapCache() {
    if (!GetDropCapCache().IsEnabled()) {
        OX_INTERNAL_ERROR_AT("DropCapExpert", 242);
    }
    GetDropCapCache().Clear();
}

// Multiplies up to five factors: piece count, proportions, row density, column density and the
// balance of the two densities.
CQuality CDropCapExpert::RateSize(int count, const CRectangularArea& rect, int rowMeasure, int columnMeasure) {
    // A drop capital is one letter, or a few pieces of one.
    const int maximalPieces = 9;
    // One piece gives the maximum, 4 pieces 6/9, 9 pieces 1/9, and 10 or more the minimum.
    CQuality q = count <= 1              ? CQuality(CQuality::Maximum)
                 : count > maximalPieces ? CQuality(CQuality::Minimum)
                                         : CQuality::FromRatio(10 - count, 9);
    const int height = rect.Height();
    const int width = rect.Width();
    // An empty rectangle has to leave here, because height and width are denominators below.
    if (height <= 0 || width <= 0) {
        return CQuality::Minimum;
    }
    // Letters are neither flat nor very tall.
    const CQualityTrapezoid<rational> proportions(rational(50, 100), rational(70, 100), rational(5, 2), rational(9, 1));
    // The limits are for height over width: a rectangle 40 high and 20 wide gives 2, on the flat
    // top between 0.7 and 2.5.
    q = Times(q, proportions.GetQuality(rational(height, width)));
    // A letter is crossed by few strokes per row and per column.
    const rational rowDensity(rowMeasure, height);
    const rational columnDensity(columnMeasure, width);
    // The density is the average number of runs per row: 80 runs over 40 rows give 2.
    q = Times(q, FallingRatio(rational(1), rational(8), rowDensity));
    q = Times(q, FallingRatio(rational(1), rational(8), columnDensity));
    const rational& larger = rowDensity > columnDensity ? rowDensity : columnDensity;
    const rational& smaller = rowDensity > columnDensity ? columnDensity : rowDensity;
    // Guards the division below. Both densities are 0 when no object brought run statistics, and
    // the rating then stands without a balance factor; runs in one direction only give the
    // minimum.
    if (smaller.numerator == 0) {
        return larger.numerator == 0 ? q : CQuality(CQuality::Minimum);
    }
    // Divides the larger density by the smaller by cross-multiplication, widened to 64 bits before
    // the products are formed. Densities of 80/40 and 30/20 give 1600/1200, a balance of 4/3.
    const rational balance(static_cast<std::int64_t>(larger.numerator) * smaller.denominator,
                           static_cast<std::int64_t>(larger.denominator) * smaller.numerator);
    return Times(q, FallingRatio(rational(2), rational(6), balance));
}

CQuality CDropCapExpert::RateLetter(const CImageObject& object) const {
    if (object.Kind() == IOK_XText) {
        return CQuality::Minimum;
    }
    OxObj::CArray<const CImageObject*> objects;
    objects.Add(&object);
    return RateCandidate(objects);
}

CQuality CDropCapExpert::RateDropCapCandidate(const OxObj::CArray<CImageObject*>& objects) const {
    OxObj::CArray<const CImageObject*> others;
    for (const CImageObject* object : objects) {
        if (object->Kind() == IOK_XText) {
            return CQuality::Minimum;
        }
        others.Add(object);
    }
    if (others.IsEmpty()) {
        return CQuality::Minimum;
    }
    return RateCandidate(others);
}

CQuality CDropCapExpert::RateCandidate(const OxObj::CArray<const CImageObject*>& objects) const {
    CRectangularArea rect;
    int count = 0;
    int rowMeasure = 0;
    int columnMeasure = 0;
    bool hasDark = false;
    bool hasLight = false;
    for (const CImageObject* object : objects) {
        rect = CRectangularArea::UnionOf(rect, *object);
        // Both callers have already refused supplied text words, so the count equals the number of
        // objects.
        if (object->Kind() != IOK_XText) {
            count++;
        }
        // Only these two kinds are cast to CSimpleImageObject for their run statistics. Other
        // objects still enlarge the rectangle and the count but add no runs.
        if (object->Kind() == IOK_Simple || object->Kind() == IOK_NonRectangularSimple) {
            const CComponentStatistics& statistics = static_cast<const CSimpleImageObject*>(object)->Statistics();
            rowMeasure += statistics.horizontalRuns;
            columnMeasure += statistics.verticalRuns;
        }
        ((object->Flags() & invertedFlag) != 0 ? hasLight : hasDark) = true;
    }
    const CQuality size = RateSize(count, rect, rowMeasure, columnMeasure);
    // A hopeless shape is not worth the cost of a reading, so the recogniser is asked only after
    // this test.
    if (size == CQuality::Minimum || !readLetters) {
        return size;
    }
    const CQuality reading = RateReading(rect, hasDark, hasLight);
    // An unset quality means that no reading could be tried, and the shape decides alone. A
    // reading that was tried and failed is the minimum instead, and does count.
    if (!reading.IsSet()) {
        return size;
    }
    return CQuality::Combine(size, 2, reading, 1);
}

// A group that mixes dark and light objects gets the minimum, since one reading uses either the
// page or the inverted page. A missing session or missing parameters give an unset quality, which
// is not a bad mark.
CQuality CDropCapExpert::RateReading(const CRectangularArea& rect, bool hasDark, bool hasLight) const {
    if (hasDark && hasLight) {
        return CQuality::Minimum;
    }
    CLASession* session = GetCurrentSession();
    if (session == nullptr || (!hasDark && !hasLight)) {
        return CQuality();
    }
    OxObj::CPtr<IRecognizerParams> params =
            OxObj::CastObject<IRecognizerParams>(session->GetParameter(recognitionParametersIndex));
    if (params.IsNull()) {
        return CQuality();
    }
    return RateHypothesis(rect, hasLight, params.Get());
}

// Relies on the readings being sorted best first, as ReadLetter leaves them: the first confidence
// is taken as the best.
CQuality CDropCapExpert::RateVariants(const OxObj::CArray<CLetterReading>& readings,
                                      const OxObj::CUnicodeSet& alphabet) {
    if (readings.IsEmpty()) {
        return CQuality::Minimum;
    }
    // Confidences of the recogniser: 35 and below is a guess, above 54 a sure reading.
    const int guessConfidence = 35;
    const int sureConfidence = 54;
    const int foreignConfidence = 50;
    const int best = readings[0].confidence;
    const CQuality base = best <= guessConfidence  ? CQuality(CQuality::Minimum)
                          : best <= sureConfidence ? CQuality::FromRatio(best - guessConfidence, 20)
                                                   : CQuality(CQuality::Maximum);
    // Only readings that tie with the best confidence count. One text of theirs within the
    // alphabet is enough to return the base rating undiminished.
    for (const CLetterReading& reading : readings) {
        if (reading.confidence != best) {
            continue;
        }
        for (const OxObj::CUnicodeString& text : reading.strings) {
            if (IsWithinAlphabet(text, alphabet)) {
                return base;
            }
        }
    }
    // A letter of no language of the block needs a surer reading.
    const CQuality foreign = best <= foreignConfidence ? CQuality(CQuality::Minimum)
                             : best <= sureConfidence  ? CQuality::FromRatio(best - foreignConfidence, 5)
                                                       : CQuality(CQuality::Maximum);
    // At confidence 52 a foreign letter gets 17/20 times 2/5, at 45 the minimum factor applies,
    // and from 55 on both factors are the maximum.
    return Times(base, foreign);
}

void CDropCapExpert::ReadLetter(Image::IImage* image, IRecognizerParams* params,
                                OxObj::CArray<CLetterReading>& readings) const {
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<IRecognizerParams> letterParams(params);
    // The letter is read with text type 0. The change goes into a duplicate, so the caller's
    // parameters, which also serve as the cache key, stay as they were.
    if (params->GetTextType() != 0) {
        OxObj::CPtr<OxObj::IObject> copy = DuplicateParameterObject(params);
        letterParams = OxObj::CastObject<IRecognizerParams>(copy.Get());
        if (letterParams.IsNull()) {
            OX_INTERNAL_ERROR_AT("Errors", 128);
        }
        letterParams->SetTextType(0);
    }
    // Without a source the readings stay empty, which is rated as the minimum.
    if (sessionSource == nullptr) {
        return;
    }
    OxObj::CPtr<IRecognizerSession> session = sessionSource();
    OxObj::CArray<CLetterVariant> variants;
    const DWORD extra =
            (letterParams->GetAttributes() & singleLetterParamsAttribute) != 0 ? singleLetterReadingFlag : 0;
    {
        // The inner block limits the guard to the recognition calls, and both calls collect their
        // results in the same array.
        CRecognizerSessionParamsGuard installed(session.Get(), letterParams.Get());
        for (DWORD flags : letterReadingFlags) {
            session->RecognizeLetter(image, flags | extra, variants);
        }
    }
    // Puts the best variant of both readings first, as RateVariants requires. Equal confidences
    // keep the order in which the recogniser gave them.
    std::stable_sort(variants.begin(), variants.end(),
                     [](const CLetterVariant& a, const CLetterVariant& b) { return a.Confidence > b.Confidence; });
    OxObj::CPtr<OxObj::IObject> infoObject = OxObj::DoCreateObject(u"TypographicRecognizerInfo");
    OxObj::CPtr<IRecognizerInfo> info = OxObj::CastObject<IRecognizerInfo>(infoObject.Get());
    if (info.IsNull()) {
        OX_INTERNAL_ERROR_AT("Errors", 128);
    }
    // Each variant becomes one reading in the sorted order, with its code translated into the
    // texts it may stand for.
    for (const CLetterVariant& variant : variants) {
        CLetterReading reading;
        reading.confidence = variant.Confidence;
        info->GetCharStrings(letterParams->GetTextType(), 0, variant.Code, reading.strings);
        readings.Add(reading);
    }
}

CQuality CDropCapExpert::RateHypothesis(const CRectangularArea& rect, bool inverted, IRecognizerParams* params) const {
    // A hit skips the cutting, the recognition and the rating.
    if (const CDropCapCacheEntry* entry = FindReading(page.objectsId, params, rect, inverted)) {
        return entry->quality;
    }
    const CIndexedRLEImage* image = inverted ? page.invertedImage : page.image;
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("ExtractedImageObjects", inverted ? 271 : 258);
    }
    OxObj::CPtr<CRLEImageBody> body = image->ToRLEImageInRect(rect);
    CRLEImage::TBody cut = body;
    CRLEImage::Crop(cut, rect.ToRect());
    OxObj::CPtr<Image::IImageDocument> document = CRLEImage::ToImageDocument(*cut, page.resolution);
    OxObj::CArray<CLetterReading> readings;
    ReadLetter(document->GetImage(), params, readings);
    // The alphabet comes from the caller's parameters, not from the duplicate that ReadLetter may
    // have made.
    const CQuality quality = RateVariants(readings, AlphabetOf(params));
    // Poor results are kept as well: a minimum caused by a missing session source is returned
    // again for the same key as long as the entry stays in the cache.
    if (GetDropCapCache().IsEnabled()) {
        // Entries outlive the pass's heap: they are made under the default manager.
        OxObj::CMemoryManagerSwitcher processMemory(nullptr);
        CDropCapCacheEntry* entry = new CDropCapCacheEntry();
        entry->objectsId = page.objectsId;
        entry->params = params;
        entry->rect = rect;
        entry->inverted = inverted;
        entry->quality = quality;
        GetDropCapCache().Add(entry);
    }
    return quality;
}
