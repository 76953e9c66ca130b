#pragma once

// The text line (image object of kind 5): the image objects of its words, which it
// does not own, and two cached values of the text-line stages.

#include "Src/Objects/ImageObject.h"
#include "OxObj/Array.h"

class CLineImageObject : public CImageObject {
public:
    // A new empty line.
    static CLineImageObject* Create();
    // A new line holding one object: its rectangle and its flag bits 0 and 1.
    // Internal error "LineImageObject.h" 97 for a null object.
    static CLineImageObject* Create(CImageObject* object);

    OxObj::CArray<CImageObject*> Words;

    int FirstCachedValue() const { return firstCachedValue; }
    int SecondCachedValue() const { return secondCachedValue; }
    int FirstCachedCompanion() const { return firstCachedCompanion; }
    int SecondCachedCompanion() const { return secondCachedCompanion; }
    void SetCachedValues(int first, int firstCompanion, int second, int secondCompanion);
    // Back to -1, 0, -1, 0: the line changed.
    void ResetCachedValues() { SetCachedValues(-1, 0, -1, 0); }

    // A copy sharing the word objects; the cached values are copied, their companions
    // not. Internal error "LineImageObject" 76 when axes are to be swapped.
    CImageObject* Clone(bool transpose) const override;
    // Appends the other line's words after this line's and deletes it. Internal errors
    // "LineImageObject" 86 for an object that is not a line, 87 for a kind other than 5.
    void AbsorbAndDelete(CImageObject* other) override;

private:
    CLineImageObject() : CImageObject(IOK_Line) {}

    int firstCachedValue = -1;
    int firstCachedCompanion = 0;
    int secondCachedValue = -1;
    int secondCachedCompanion = 0;
};
