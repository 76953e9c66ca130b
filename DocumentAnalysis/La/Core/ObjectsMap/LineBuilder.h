#pragma once

// The text line builder: turns word objects (simple objects of kinds 2 and 3,
// supplied text words of kind 4) into text lines of one direction (image objects of
// kind 5). A one-word line is made for every word and appended to the caller's list;
// then four passes of the object-builder loop grow lines from strong words (first
// pass), attach punctuation, attach diacritics and join lines with lines, and a last
// pass lets lines swallow the similar lines that lie inside them. Anchors (separators
// and other obstacles) keep lines apart that they lie between.
//
// Construct the builder on the stack over the list, change its settings, call Build
// once. The list holds the lines afterwards; the words stay the caller's.

#include <unordered_map>

#include "OxObj/Array.h"
#include "OxObj/Rational.h"
#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/ObjectsMap/ObjectsMap.h"

class CWordImageObject;

class CLineBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    // Words and anchors are not owned; the anchors are indexed by a map over their
    // bounding rectangle (none when there are no anchors or that rectangle is empty).
    CLineBuilder(int resolution, CImageObjectList& list, const OxObj::CArray<CImageObject*>& words,
                 const OxObj::CArray<CImageObject*>& anchors, bool horizontal);
    ~CLineBuilder() override;

    // Scales the allowed gap along the line (2). Internal error "LineBuilder.h" 235 when negative.
    void SetGapFactor(const OxObj::rational& factor);
    // Scales the allowed shift of tops and bottoms (1). Internal error "LineBuilder.h" 246 when negative.
    void SetShiftFactor(const OxObj::rational& factor);
    // An anchor separates two lines when it is this many times larger across than
    // they are (4). Internal error "LineBuilder.h" 257 when negative.
    void SetAnchorFactor(const OxObj::rational& factor);
    // Turns the gap limit on: no join across a gap of this many pixels or more.
    // Internal error "LineBuilder.h" 278 when negative.
    void SetMaxGap(int pixels);
    void SetNoDiacritics(bool value) { noDiacritics = value; }
    void SetNoPunctuation(bool value) { noPunctuation = value; }
    // Single words of lower text quality may seed and join lines.
    void SetWeakText(bool value) { weakText = value; }
    // The variant for CJK text: gaps are also measured against the character width.
    void SetSquareCharacters(bool value) { squareCharacters = value; }
    // Wider diacritic zones and diacritic lines of several words.
    void SetDiacriticVariant(bool value) { diacriticVariant = value; }
    // An anchor keeps two lines apart only when it reaches through the middle of the
    // band they share across: a white gap below or above a line that rises into its
    // descenders or ascenders does not cut it.
    void SetAnchorsThroughLines(bool value) { anchorsThroughLines = value; }

    void Build() override;

    bool IsSeed(const CImageObject* object) const override;
    bool TryMerge(CImageObject*& current, CImageObject* other) override;
    bool IsInForwardRange(const CImageObject* current, const CImageObject* next) const override;
    bool IsInBackwardRange(const CImageObject* current, const CImageObject* previous) const override;

private:
    // The passes of the loop.
    enum TMode { Mode_Lines = 0, Mode_Diacritics = 1, Mode_Punctuation = 2 };

    // The words with the smallest start and the largest end along a line.
    struct CEndWords {
        CImageObject* first = nullptr;
        CImageObject* last = nullptr;
    };

    const OxObj::CArray<CImageObject*>& words;
    bool horizontal;
    CObjectsMap<CImageObject>* anchorsMap = nullptr;
    OxObj::rational gapFactor{2};
    OxObj::rational shiftFactor{1};
    OxObj::rational anchorFactor{4};
    bool gapLimitOn = false;
    int gapLimit = 32767;
    bool noDiacritics = false;
    bool noPunctuation = false;
    bool weakText = false;
    bool squareCharacters = false;
    bool diacriticVariant = false;
    bool anchorsThroughLines = false;
    int mode = Mode_Lines;
    std::unordered_map<const CImageObject*, CEndWords> endWords;

    CRectangularArea InLineTerms(const CRectangularArea& rect) const;
    void SortList();
    void ComputeEndWords();
    void UpdateEndWords(CImageObject* line, CImageObject* other);
    static CImageObject* ChooseEndWord(CImageObject* current, CImageObject* candidate);
    // The end word of a line that faces an object: the last when the line's centre
    // along lies before the object's centre, else the first.
    CImageObject* FacingEndWord(const CImageObject* line, const CRectangularArea& other) const;
    // q times the across overlap of the line's end word that faces the other.
    CQuality TimesEndWordOverlap(CQuality q, const CImageObject* line, const CRectangularArea& other) const;

    bool CanJoin(const CLineImageObject* line, const CLineImageObject* other) const;
    bool WordMayJoin(const CLineImageObject* line, const CWordImageObject* word) const;
    CQuality SameLineQuality(const CRectangularArea& a, const CRectangularArea& b) const;
    CQuality AcrossOverlapQuality(const CRectangularArea& a, const CRectangularArea& b) const;
    bool WordJoinsLine(const CLineImageObject* line, const CWordImageObject* word) const;
    bool LinesJoin(const CLineImageObject* first, const CLineImageObject* second) const;
    bool IsMarkAbove(const CRectangularArea& line, const CRectangularArea& mark) const;
    bool IsMarkBelow(const CRectangularArea& line, const CRectangularArea& mark) const;
    bool IsDiacriticOf(const CRectangularArea& line, const CRectangularArea& mark) const;
    bool IsRepresentativeWord(const CRectangularArea& line, const CWordImageObject* word) const;
    bool IsLineDiacritic(const CLineImageObject* line, const CImageObject* mark) const;
    bool IsPunctuationOf(const CLineImageObject* line, const CWordImageObject* mark) const;
    bool AnchorSeparates(const CImageObject* line, const CImageObject* other) const;

    void MergeContainedLines();
    bool MergeContained(CImageObject* line);
    void Absorb(CImageObject* line, CImageObject* other);
};
