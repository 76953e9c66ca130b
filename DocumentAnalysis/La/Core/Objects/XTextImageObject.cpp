/*
 * Wraps supplied words as one image object and derives from them the reference lines that bound
 * the text. Bounds are computed on first request and kept until another object is absorbed, which
 * adds its words and makes the kept values stale.
 */
#include "Core/Objects/XTextImageObject.h"

#include "OxObj/Exception.h"

namespace {

bool IsReadAcross(int direction) { return direction == XTD_Down || direction == XTD_Up; }

// Directions whose baseline lies below their ascender line in page coordinates.
bool HasBaselineBelow(int direction) { return direction == XTD_Normal || direction == XTD_Up; }

} // namespace

CXTextImageObject* CXTextImageObject::Create() { return new CXTextImageObject(); }

CXTextImageObject* CXTextImageObject::Create(const CXTextObject& word) {
    // The unknown direction is refused here as well, since it is numbered after the last real one.
    if (word.Direction() > XTD_Up) {
        OX_INTERNAL_ERROR_AT("XTextImageObject", 108);
    }
    CXTextImageObject* object = new CXTextImageObject();
    object->SetRect(word.GetRect());
    object->quality = CQuality::Maximum;
    object->words.Add(word);
    // Two quarter turns cancel out: a downward word in vertical writing mode stays horizontal,
    // while a normal word in that mode becomes vertical.
    if (IsReadAcross(word.Direction()) != word.HasVerticalWritingMode()) {
        object->SetFlags(object->Flags() | ImageObjectVerticalFlag);
    }
    return object;
}

bool CXTextImageObject::HasAtMostOneCharacter() const {
    return words.IsEmpty() || (words.Size() == 1 && words[0].Text().Length() < 2);
}

int CXTextImageObject::ComputeBound(bool lower) const {
    int bound = -1;
    for (const CXTextObject& word : words) {
        if (word.Direction() == XTD_Unknown) {
            continue;
        }
        // An upside-down word has its ascender line at the bottom, so the ascender serves as its
        // lower line and the baseline as its upper one.
        const int line = lower == HasBaselineBelow(word.Direction()) ? word.Baseline() : word.Ascender();
        // Baselines at 90 and 94 give a lower bound of 94; -1 marks that no line has been taken
        // yet.
        if (line != CXObject::Unset && (bound == -1 || (lower ? line > bound : line < bound))) {
            bound = line;
        }
    }
    // A bound lies strictly inside the object across its lines.
    if (lower) {
        return bound < (IsVertical() ? right : bottom) ? bound : -1;
    }
    return bound > (IsVertical() ? left : top) ? bound : -1;
}

int CXTextImageObject::GetBottomBound() const {
    // A separate flag is needed because -1 is itself a valid result worth keeping.
    if (!bottomBoundComputed) {
        bottomBound = ComputeBound(true);
        bottomBoundComputed = true;
    }
    return bottomBound;
}

int CXTextImageObject::GetTopBound() const {
    if (!topBoundComputed) {
        topBound = ComputeBound(false);
        topBoundComputed = true;
    }
    return topBound;
}

void CXTextImageObject::ClearBounds() {
    bottomBoundComputed = false;
    topBoundComputed = false;
}

CImageObject* CXTextImageObject::Clone(bool transpose) const {
    if (transpose) {
        OX_INTERNAL_ERROR_AT("XTextImageObject", 50);
    }
    CXTextImageObject* copy = new CXTextImageObject();
    // The cached bounds are not carried over; the copy works them out from its own words.
    CopyTransposed(*copy, false);
    copy->quality = quality;
    copy->words = words;
    return copy;
}

void CXTextImageObject::AbsorbAndDelete(CImageObject* other) {
    CXTextImageObject* word = dynamic_cast<CXTextImageObject*>(other);
    if (word == nullptr) {
        OX_INTERNAL_ERROR_AT("XTextImageObject", 60);
    }
    if (word->Kind() != IOK_XText) {
        OX_INTERNAL_ERROR_AT("XTextImageObject", 61);
    }
    // The other object must be a separate one made with new: its words are read below and it is
    // deleted at the end.
    UniteWith(*word);
    for (const CXTextObject& absorbed : word->words) {
        words.Add(absorbed);
    }
    ClearBounds();
    delete other;
}
