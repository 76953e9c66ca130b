#pragma once

// Groups the small black components of a page into words: chains of letter-like
// objects that follow each other along one text direction with small gaps, similar
// heights, similar strokes and similar run structure. A word is a simple image
// object (kind 2 or 3) that has absorbed the letters it is made of. Used wherever
// words are needed without a full text-line analysis: around separators, for dotted
// separators, inverted zones, orientation, tables and text lines.
//
// Everything is measured for horizontal text; for vertical text x and y are exchanged.

#include "OxObj/Rational.h"
#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/ImageObject.h"

// Builds letters in place from the simple objects of a list (the text-line stages
// register it): resolution, list, the larger-letters option, the CJK letter pass.
using TWordLetterBuilder = void (*)(int resolution, CImageObjectList& list, bool largerLetters, bool cjkLetterPass);

// The letter mark the word builder keeps in the flag word of statistics.
constexpr std::uint16_t WordBuilderLetterMark = 0x1;
// The caller's mark the builder sets in the flags of every object it creates.
constexpr std::uint32_t WordBuilderObjectMark = 0x1;

class CWordBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    // Builds into the target list from the chain (which must outlive Build); mark:
    // objects made here carry flag 1; horizontal: the text direction.
    CWordBuilder(int resolution, CImageObjectList& target, const CConnectedComponentList& chain, bool mark,
                 bool horizontal);

    // Minimum letter height in points (default 2); internal error "WordBuilder" 171
    // when negative.
    void SetFirstFactor(const OxObj::rational& points);
    // Largest gap between the letters of a word over the smaller letter height
    // (default 1/4); internal error "WordBuilder" 182 when negative.
    void SetSecondFactor(const OxObj::rational& factor);
    const OxObj::rational& FirstFactor() const { return firstFactor; }
    const OxObj::rational& SecondFactor() const { return secondFactor; }

    // Build letters with the registered letter builder before words.
    bool lettersFirst = false;
    // Let the letter builder run its CJK pass as well.
    bool cjkLetterPass = false;
    // Let the letter builder accept larger letters.
    bool largerLetters = false;
    // Decide letters by the geometric test instead of the classifier's letter rating.
    bool shapeTest = false;
    // Rate letters for Chinese, Japanese and Korean text.
    bool cjkRating = false;

    // The settings of an analysis request: for the legacy block model only, letters
    // first, decided by shape, with the gap factor doubled; for CJK languages, letters
    // first with the CJK pass and rating and a minimum letter height of 1 pt.
    void SetRequestOptions(bool legacyOnly, bool cjk);

    // The words from the chain and from the simple objects already in the target,
    // merged where the tests allow; the target ends sorted by position.
    void Build() override;

    // A simple object of the builder's direction with the letter mark.
    bool IsSeed(const CImageObject* element) const override;
    bool TryMerge(CImageObject*& seed, CImageObject* element) override;
    bool IsInForwardRange(const CImageObject* seed, const CImageObject* element) const override;
    bool IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const override;

    // Whether a component of that shape is a letter under the builder's settings.
    bool IsLetter(const CRectangularArea& rect, const CComponentStatistics& statistics) const;
    // The quality with which two letters of the builder's direction form one word:
    // gap, heights and overlap, stroke and run density; 0 below 512.
    CQuality RatePair(const CRectangularArea& a, const CComponentStatistics& sa, const CRectangularArea& b,
                      const CComponentStatistics& sb) const;

    // The letter builder that the letters-first option runs; none until registered.
    static void RegisterLetterBuilder(TWordLetterBuilder builder);

private:
    OxObj::rational firstFactor = OxObj::rational(2);
    OxObj::rational secondFactor = OxObj::rational(1, 4);
    int resolution;
    const CConnectedComponentList& chain;
    bool mark;
    bool horizontal;

    CImageObject* MakeObject(const CConnectedComponentList::CNode& node) const;
    void RateLetter(CImageObject* object) const;
    bool IsLetterObject(const CImageObject* object) const;
    bool PairPasses(const CImageObject& a, const CImageObject& b) const;
    // True when second comes after first in their list.
    static bool Precedes(const CImageObject* first, const CImageObject* second);
    // Consumes the sorted objects from the head: each joins the last word when the
    // pair test passes, otherwise it opens the next word.
    void GroupInOrder(CImageObjectList& objects, CImageObjectList& words) const;
};
