/*
 * Creates, copies and merges text lines. A line holds plain pointers to its word objects, so a
 * clone shares them with its source, and a merge moves only the pointers before the other line is
 * deleted. The cached values describe the current words, which is why a merge drops them.
 */
#include "Src/Objects/LineImageObject.h"

#include "OxObj/Exception.h"

namespace {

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
    // The mask drops the higher bits: an object with flags 0x7 gives a line with 0x3.
    line->SetFlags(object->Flags() & lineInheritedFlags);
    return line;
}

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
    ResetCachedValues();
    // This is the same object as line, so its rectangle and words have to be read before this
    // point.
    delete other;
}
