#pragma once

// The text line (image object of kind 5): the image objects of its words, which it
// does not own, and two cached values of the text-line stages.

#include "Core/Objects/ImageObject.h"
#include "OxObj/Array.h"
#include "OxObj/Rational.h"
#include "UnSup/Quality.h"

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

    // Reference lines of the words, across the line (rows of a horizontal line,
    // columns of a vertical one). The lowest is the largest lower reference line of
    // the words that know both their reference lines in the right order (the first
    // word on ties), the highest the smallest upper one; -1 when no word qualifies or
    // the value does not lie strictly inside the line. fromSuppliedText tells whether
    // the value came from a supplied text word. Both are cached in the cached values
    // (first: highest, second: lowest).
    int GetLowestWordReference(bool& fromSuppliedText) const;
    int GetHighestWordReference(bool& fromSuppliedText) const;
    // Lowest - highest reference; -1 when either is unknown.
    int GetWordReferenceHeight() const;
    // How well an object sits in the zones of the line: the upper-zone trapezoid at the
    // object's top times the lower-zone one at its bottom, both given in line heights
    // from the line's top and bottom.
    CQuality GetZoneQuality(const CRectangularArea& object, const CQualityTrapezoid<OxObj::rational>& upperZone,
                            const CQualityTrapezoid<OxObj::rational>& lowerZone) const;
    // The line's words changed: both references are computed again.
    void ResetCachedReferences() { ResetCachedValues(); }

    // A copy sharing the word objects; the cached values are copied, their companions
    // not. Internal error "LineImageObject" 76 when axes are to be swapped.
    CImageObject* Clone(bool transpose) const override;
    // Appends the other line's words after this line's and deletes it. Internal errors
    // "LineImageObject" 86 for an object that is not a line, 87 for a kind other than 5.
    void AbsorbAndDelete(CImageObject* other) override;

private:
    CLineImageObject() : CImageObject(IOK_Line) {}

    mutable int firstCachedValue = -1;
    mutable int firstCachedCompanion = 0;
    mutable int secondCachedValue = -1;
    mutable int secondCachedCompanion = 0;

    // The reference of one side computed from the words.
    int ComputeWordReference(bool lowest, bool& fromSuppliedText) const;
    // The cached reference of one side, computed on first use.
    int CachedWordReference(bool lowest, bool& fromSuppliedText) const;
};
