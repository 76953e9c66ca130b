#pragma once

// Kind 4: a word supplied with the page's own text, carried into the analysis as a
// word-like image object with the supplied records it stands for. Without a record
// and with the minimum quality it stands for a supplied raster image.

#include "OxObj/Array.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/XTextObject.h"

class CXTextImageObject : public CWordImageObject {
public:
    CXTextImageObject() : CWordImageObject(IOK_XText) {}

    // A new object without words: quality unset, bounds unknown.
    static CXTextImageObject* Create();
    // A new object for a word: the word's rectangle, the maximum quality and a copy of
    // the word; vertical when the direction (1 or 3) differs from the word's vertical
    // writing mode. Internal error "XTextImageObject" 108 for a direction above 3.
    static CXTextImageObject* Create(const CXTextObject& word);

    CQuality Quality() const { return quality; }
    void SetQuality(CQuality newQuality) { quality = newQuality; }
    const OxObj::CArray<CXTextObject>& Words() const { return words; }
    // True when the object carries no word, or one word of fewer than two characters.
    bool HasAtMostOneCharacter() const;

    // The stored quality.
    CQuality GetLetterQuality() const override { return quality; }
    // Always the minimum.
    CQuality GetBit15Quality() const override { return CQuality::Minimum; }
    // The lowest reference line of the words (baselines of directions 0 and 3,
    // ascenders of 1 and 2); -1 when none is known or it is not above the bottom
    // (the right when vertical). Cached.
    int GetBottomBound() const override;
    // The highest reference line (ascenders of directions 0 and 3, baselines of 1 and
    // 2); -1 when none is known or it is not below the top (the left when vertical). Cached.
    int GetTopBound() const override;

    // A copy with its words; a transposed copy is an internal error ("XTextImageObject" 50).
    CImageObject* Clone(bool transpose) const override;
    // Unites rectangles and flags and takes over the other's words. Internal error
    // "XTextImageObject" 60 when the other is not a supplied word, 61 when its kind is not 4.
    void AbsorbAndDelete(CImageObject* other) override;

private:
    CQuality quality;
    OxObj::CArray<CXTextObject> words;
    mutable int bottomBound = -1;
    mutable int topBound = -1;
    mutable bool bottomBoundComputed = false;
    mutable bool topBoundComputed = false;

    void ClearBounds();
    // The lowest (lower) or highest reference line of the words, -1 when there is none
    // inside the object.
    int ComputeBound(bool lower) const;
};
