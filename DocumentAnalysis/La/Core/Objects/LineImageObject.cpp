/*
 * Builds text lines out of word objects and works out where the reference lines shared by their
 * words run. A line starts empty or from one object, grows through AbsorbAndDelete, and holds
 * plain pointers to its words, which its clones share. The highest and lowest references are
 * computed on the first query and kept in mutable fields, so even const queries write to the
 * object. Code that changes Words or the rectangle directly must reset the cached values
 * afterwards, since the queries do not detect such a change.
 */
#include "Core/Objects/LineImageObject.h"

#include "Export/RationalFunctions.h"
#include "OxObj/Exception.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

// Companion bits of a cached reference: computed, and taken from a supplied text word.
const int referenceComputed = 0x1;
const int referenceFromSuppliedText = 0x2;

// Flag bits a line takes from its first object (bit 1 is the vertical flag).
const std::uint32_t lineInheritedFlags = 0x3;

} // namespace

CLineImageObject* CLineImageObject::Create() { return new CLineImageObject(); }

CLineImageObject* CLineImageObject::Create(CImageObject* object) {
    if (object == nullptr) {
        OX_INTERNAL_ERROR_AT("LineImageObject.h", 97);
    }
    CLineImageObject* line = new CLineImageObject();
    line->Words.Add(object);
    line->SetRect(object->Rect());
    line->SetFlags(object->Flags() & lineInheritedFlags);
    return line;
}

// A companion with the computed bit set makes the next query return the stored value without
// looking at the words; with that bit clear the query overwrites the value.
void CLineImageObject::SetCachedValues(int first, int firstCompanion, int second, int secondCompanion) {
    firstCachedValue = first;
    firstCachedCompanion = firstCompanion;
    secondCachedValue = second;
    secondCachedCompanion = secondCompanion;
}

CImageObject* CLineImageObject::Clone(bool transpose) const {
    if (transpose) {
        OX_INTERNAL_ERROR_AT("LineImageObject", 76);
    }
    CLineImageObject* copy = new CLineImageObject();
    CopyTransposed(*copy, false);
    Words.CopyTo(copy->Words);
    // The companions stay 0 in the copy, so its first reference query computes from the words
    // again and replaces the value copied here.
    copy->firstCachedValue = firstCachedValue;
    copy->secondCachedValue = secondCachedValue;
    return copy;
}

void CLineImageObject::AbsorbAndDelete(CImageObject* other) {
    CLineImageObject* line = dynamic_cast<CLineImageObject*>(other);
    if (line == nullptr) {
        OX_INTERNAL_ERROR_AT("LineImageObject", 86);
    }
    if (line->Kind() != IOK_Line) {
        OX_INTERNAL_ERROR_AT("LineImageObject", 87);
    }
    UniteWith(*line);
    for (int i = 0; i < line->Words.Size(); i++) {
        Words.Add(line->Words[i]);
    }
    // Both the set of words and the bounds that a reference must lie within have changed, so
    // neither cached side holds any more.
    ResetCachedValues();
    delete other;
}

int CLineImageObject::ComputeWordReference(bool lowest, bool& fromSuppliedText) const {
    int best = -1;
    fromSuppliedText = false;
    for (int i = 0; i < Words.Size(); i++) {
        const CWordImageObject* word = AsWordObject(Words[i]);
        if (word == nullptr) {
            continue;
        }
        const int lower = word->GetBottomBound();
        const int upper = word->GetTopBound();
        // Rows grow downwards, so a usable word has its upper reference at a smaller coordinate
        // than its lower one; -1 marks an unknown one.
        if (lower == -1 || upper == -1 || upper >= lower) {
            continue;
        }
        const int value = lowest ? lower : upper;
        // Strict comparisons keep the first word on ties, which also decides fromSuppliedText.
        // Words with references 12 to 30 and 10 to 28 give 30 as the lowest and 10 as the highest,
        // each from a different word.
        if (best == -1 || (lowest ? value > best : value < best)) {
            best = value;
            fromSuppliedText = word->Kind() == IOK_XText;
        }
    }
    const int start = IsVertical() ? left : top;
    const int end = IsVertical() ? right : bottom;
    // A value on the very edge of the line is rejected as well, and the flag is cleared so that -1
    // never comes with a supplied-text mark.
    if (best == -1 || best <= start || best >= end) {
        fromSuppliedText = false;
        return -1;
    }
    return best;
}

int CLineImageObject::CachedWordReference(bool lowest, bool& fromSuppliedText) const {
    int& value = lowest ? secondCachedValue : firstCachedValue;
    int& companion = lowest ? secondCachedCompanion : firstCachedCompanion;
    // The computed bit, not the value, tells whether the work was done, so a result of -1 is
    // cached too and the words are not walked again.
    if ((companion & referenceComputed) == 0) {
        bool supplied = false;
        value = ComputeWordReference(lowest, supplied);
        companion = referenceComputed | (supplied ? referenceFromSuppliedText : 0);
    }
    fromSuppliedText = (companion & referenceFromSuppliedText) != 0;
    return value;
}

int CLineImageObject::GetLowestWordReference(bool& fromSuppliedText) const {
    return CachedWordReference(true, fromSuppliedText);
}

int CLineImageObject::GetHighestWordReference(bool& fromSuppliedText) const {
    return CachedWordReference(false, fromSuppliedText);
}

int CLineImageObject::GetWordReferenceHeight() const {
    bool supplied = false;
    const int highest = CachedWordReference(false, supplied);
    if (highest == -1) {
        return -1;
    }
    // A qualifying word has its upper reference before its lower one, so a height computed from
    // the words is at least 1 and cannot be confused with -1.
    const int lowest = CachedWordReference(true, supplied);
    return lowest == -1 ? -1 : lowest - highest;
}

namespace {

// The trapezoid scaled by the line height and moved by the given row.
CQualityTrapezoid<OxObj::rational> PlacedZone(CQualityTrapezoid<OxObj::rational> zone, int height, int origin) {
    // Scaling comes before the shift because the origin is already in pixels: a corner at 1/4 with
    // height 40 and origin 100 lands on 110.
    zone.Scale(OxObj::rational(height), OxObj::rational(1));
    const OxObj::rational shift(origin);
    return CQualityTrapezoid<OxObj::rational>(RationalSum(zone.A(), shift), RationalSum(zone.B(), shift),
                                              RationalSum(zone.C(), shift), RationalSum(zone.D(), shift));
}

} // namespace

CQuality CLineImageObject::GetZoneQuality(const CRectangularArea& object,
                                          const CQualityTrapezoid<OxObj::rational>& upperZone,
                                          const CQualityTrapezoid<OxObj::rational>& lowerZone) const {
    // Rows are used whatever the vertical flag says, unlike in the word references. The lower zone
    // is anchored at the bottom, so its corners above that edge are negative fractions.
    const int height = bottom - top;
    const CQuality upper = PlacedZone(upperZone, height, top).GetQuality(OxObj::rational(object.top));
    const CQuality lower = PlacedZone(lowerZone, height, bottom).GetQuality(OxObj::rational(object.bottom));
    return CQuality::Product(upper, lower);
}
