#pragma once

// The letter builder: joins small neighbouring image objects of a list into
// letter-sized objects. Construct it over the list, optionally change the letter
// size and gap, call Build once; the list then holds the letters.

#include "OxObj/Rational.h"
#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObject.h"

class CLetterBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    CLetterBuilder(int resolution, CImageObjectList& list);

    // The largest letter, in points (10 by default). Internal error "LetterBuilder.h"
    // 95 for a negative size.
    void SetLetterSize(const OxObj::rational& points);
    // The widest gap inside a letter, in points (1 by default). Internal error
    // "LetterBuilder.h" 84 for a negative gap.
    void SetLetterGap(const OxObj::rational& points);
    const OxObj::rational& LetterSize() const { return letterSize; }
    const OxObj::rational& LetterGap() const { return letterGap; }

    // Sorts the list by top, then left, and joins the letters.
    void Build() override;

    bool IsSeed(const CImageObject* object) const override;
    bool TryMerge(CImageObject*& current, CImageObject* other) override;
    bool IsInForwardRange(const CImageObject* current, const CImageObject* next) const override;
    bool IsInBackwardRange(const CImageObject* current, const CImageObject* previous) const override;

private:
    int resolution;
    OxObj::rational letterSize{10};
    OxObj::rational letterGap{1};
    int maximalSize = 0;
    int gap = 1;
};
