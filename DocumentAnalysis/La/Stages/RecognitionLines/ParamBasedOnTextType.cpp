#include "Stages/RecognitionLines/ParamBasedOnTextType.h"

#include "OxObj/Exception.h"
#include "Core/Session/LASettings.h"

namespace {

const CLanguageIdSet thaiLanguages("@Thai");
const CLanguageIdSet arabicLanguages("@Arabic");
const CLanguageIdSet thaiAndArabicLanguages("@Thai @Arabic");

template <class TValue>
CParamCandidate<TValue> OfType(TValue value, int type, bool exact = false) {
    return CParamCandidate<TValue>{value, type, exact, nullptr};
}

template <class TValue>
CParamCandidate<TValue> OfLanguages(TValue value, const CLanguageIdSet& languages, int type = AnyTextType) {
    return CParamCandidate<TValue>{value, type, false, &languages};
}

template <class TValue>
CParamCandidate<TValue> Default(TValue value) {
    return CParamCandidate<TValue>{value, AnyTextType, false, nullptr};
}

using CIntList = CParamBasedOnTextType<int>;
using CFractionList = CParamBasedOnTextType<OxObj::rational>;
using OxObj::rational;

// Outer top: percent of the body height above the body top.
const CIntList outerTopPercent{OfType(200, 4), OfLanguages(235, arabicLanguages), OfLanguages(160, thaiLanguages),
                               Default(100)};
// Outer top: percent above the body top, capped by the objects' top.
const CIntList outerTopCappedPercent{OfType(150, 4), OfLanguages(160, arabicLanguages), OfLanguages(130, thaiLanguages),
                                     Default(90)};
// Outer top: the lowest bound, in percent of the body height.
const CIntList outerTopLowestPercent{OfType(100, 4), Default(40)};
// Outer bottom: percent of the body height below the body bottom.
const CIntList outerBottomPercent{OfType(100, 4), OfLanguages(180, arabicLanguages, 0), OfType(85, 0), Default(70)};
// Outer bottom: percent below the body bottom, raised to the objects' bottom.
const CIntList outerBottomRaisedPercent{OfLanguages(150, arabicLanguages, 0), OfType(75, 0), OfType(70, 4),
                                        Default(60)};
// Outer bottom: the lowest bound, in percent of the body height.
const CIntList outerBottomLowestPercent{OfType(50, 4), Default(30)};
// The valley between two peaks, in percent of the smaller peak.
const CIntList valleyPercent{OfType(10, 3), OfType(25, 4), OfType(25, 2), Default(80)};
// The smallest line height, times the resolution.
const CFractionList smallestLineHeight{OfType(rational(1, 8), 3), OfType(rational(1, 12), 4),
                                       OfType(rational(1, 30), 0, true), Default(rational(1, 20))};
// Half-width of the profile smoothing window, times the resolution (0: none).
const CFractionList smoothingHalfWidth{OfType(rational(1, 150), 2), OfType(rational(1, 50), 4),
                                       OfType(rational(1, 25), 3), Default(rational(0))};
// The largest gap above a line for a diacritic line, times the lower line's height.
const CFractionList diacriticGap{OfLanguages(rational(1), thaiLanguages), OfLanguages(rational(8, 5), arabicLanguages),
                                 Default(rational(1, 2))};
// The largest distance between the two tops for a diacritic line, times the lower line's height.
const CFractionList diacriticTopDistance{OfLanguages(rational(7, 4), thaiLanguages),
                                         OfLanguages(rational(12, 5), arabicLanguages), Default(rational(1))};
// The peak ratio of a diacritic line.
const CIntList diacriticPeakRatio{OfLanguages(1, thaiAndArabicLanguages), Default(2)};
// The profile-mass ratio of a diacritic line.
const CIntList diacriticMassRatio{OfLanguages(2, thaiAndArabicLanguages), Default(5)};
// The divisor of the larger line height for the "close" gap.
const CIntList closeGapDivisor{OfLanguages(2, arabicLanguages), Default(10)};

} // namespace

DWORD GetBlockTextTypeMask(const IRecognizerParams& params) {
    const int code = params.GetTextType();
    if (code == MixedTextType) {
        return params.GetTextTypeMask();
    }
    return code >= 0 && code < 32 ? DWORD(1) << code : 0;
}

bool IsTextOfType(const IRecognizerParams& params, int type) {
    const int code = params.GetTextType();
    return code == type || (code == MixedTextType && (params.GetTextTypeMask() & (DWORD(1) << type)) != 0);
}

bool HasLanguageFromFixedSet(IRecognizerParams& params, const CLanguageIdSet& set) {
    ILanguageList* languages = params.GetLanguages();
    const int count = languages == nullptr ? 0 : languages->GetCount();
    for (int i = 0; i < count; i++) {
        if (ILanguageParams* language = languages->GetItem(i);
            language != nullptr && set.Has(language->GetLanguageId())) {
            return true;
        }
    }
    return false;
}

template <class TValue>
TValue CParamBasedOnTextType<TValue>::Lookup(IRecognizerParams& params) const {
    const DWORD mask = GetBlockTextTypeMask(params);
    for (const CParamCandidate<TValue>& entry : entries) {
        if (entry.Languages != nullptr && !HasLanguageFromFixedSet(params, *entry.Languages)) {
            continue;
        }
        const DWORD bit = DWORD(1) << entry.TextType;
        if (entry.TextType == AnyTextType || (entry.Exact ? mask == bit : (mask & bit) != 0)) {
            return entry.Value;
        }
    }
    OX_INTERNAL_ERROR_AT("ParamBasedOnTextType", 111);
    return TValue();
}

template class CParamBasedOnTextType<int>;
template class CParamBasedOnTextType<OxObj::rational>;

void CTextTypeParams::Fill(IRecognizerParams& params) {
    const CIntList* first[] = {&outerTopPercent,    &outerTopCappedPercent,    &outerTopLowestPercent,
                               &outerBottomPercent, &outerBottomRaisedPercent, &outerBottomLowestPercent,
                               &valleyPercent};
    for (int i = 0; i < 7; i++) {
        P[i] = first[i]->Lookup(params);
    }
    const CFractionList* fractions[] = {&smallestLineHeight, &smoothingHalfWidth, &diacriticGap, &diacriticTopDistance};
    for (int i = 0; i < 4; i++) {
        R[i] = fractions[i]->Lookup(params);
    }
    P[7] = diacriticPeakRatio.Lookup(params);
    P[8] = diacriticMassRatio.Lookup(params);
    P[9] = closeGapDivisor.Lookup(params);
    if (IsForceMergeDiacriticsWithLineOn()) {
        R[2] = OxObj::rational(5, 6);
        R[3] = OxObj::rational(5, 4);
        P[7] = 1;
        P[8] = 2;
    }
}
