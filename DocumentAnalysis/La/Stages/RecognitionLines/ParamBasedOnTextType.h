#pragma once

// The thresholds of the recognition lines extractor that depend on the kind of
// text the host declares for a block and on the block's recognition languages.
// Each threshold is an ordered list of candidates; the first candidate whose
// text type and language set match the block gives the value. The lists are
// built once at load and read-only afterwards.

#include <cstdint>

#include "Host/Params.h"
#include "OxObj/Array.h"
#include "OxObj/Rational.h"
#include "Core/Types/LanguageIdSet.h"

// The text-type code that stands for any type.
constexpr int AnyTextType = 11;
// The text-type code of a mixed block: its member types are the mask's bits.
constexpr int MixedTextType = 9;

// The block's type mask: the parameters' mask for a mixed block, else 1 << code.
DWORD GetBlockTextTypeMask(const IRecognizerParams& params);
// Whether the block's text is of type k: code k, or a mixed block with bit k.
bool IsTextOfType(const IRecognizerParams& params, int type);
// Whether one of the block's recognition languages belongs to the set.
bool HasLanguageFromFixedSet(IRecognizerParams& params, const CLanguageIdSet& set);

template <class TValue>
struct CParamCandidate {
    TValue Value;
    int TextType;
    // True: the block's mask must equal 1 << TextType; false: it must contain it.
    bool Exact;
    const CLanguageIdSet* Languages; // null: any languages
};

template <class TValue>
class CParamBasedOnTextType {
public:
    CParamBasedOnTextType(std::initializer_list<CParamCandidate<TValue>> candidates) {
        for (const CParamCandidate<TValue>& candidate : candidates) {
            entries.Add(candidate);
        }
    }
    // The value of the first matching candidate; no match is an internal error
    // ("ParamBasedOnTextType" 111).
    TValue Lookup(IRecognizerParams& params) const;

private:
    OxObj::CInlineBufferArray<CParamCandidate<TValue>, 32> entries;
};

// The fourteen thresholds of one extractor (seven integers, four fractions,
// three integers), filled from the recognition parameters.
struct CTextTypeParams {
    int P[10] = {};
    OxObj::rational R[4];

    // Fills every value by lookup; the setting Final_ForceMergeDiacriticsWithLine
    // then overrides the diacritic thresholds r2, r3, p7 and p8.
    void Fill(IRecognizerParams& params);
};
