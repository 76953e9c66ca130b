#pragma once

// Reconsiders the drop capitals of a text column after its paragraphs are built and
// its incuts found: the capitals the paragraph builder attached and the ones standing
// in a left incut beside a paragraph's first lines. All of them are rated together
// (their heights against each other, and the drop-cap expert reading the letter);
// the good ones stay, one per paragraph, and join the paragraphs they stand beside
// into one; the others lose their paragraphs and become incuts (kind left, flagged
// for the one-picture reading) or noise.
//
// Use: construct, then Correct once. Broken preconditions are internal errors
// ("ParagraphDropCapCorrector").

#include "Page/Interpretation/ParagraphDocumentModelObject.h"
#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Stages/Lines/LineExtractor.h"
#include "Stages/Paragraphs/ParagraphMaker.h"
#include "Stages/Paragraphs/TextColumnIncut.h"
#include "Core/Regions/RegionN.h"

class CParagraphDropCapCorrector {
public:
    // area: the column region (its bounding rectangle is used). noIncuts: rejected
    // capitals never become incuts. finishFlag: handed to every paragraph's Finish.
    CParagraphDropCapCorrector(const Rgn::CRegion& area, CExtractedImageObjects& objects, bool noIncuts,
                               bool finishFlag);

    // Corrects the column's arrays in place; paragraphs sorted by top. Afterwards
    // every drop cap of dropCaps is carried by exactly one paragraph.
    void Correct(CParagraphList& paragraphs, CTextColumnIncutArray& incuts, CDropCapArray& dropCaps,
                 OxObj::CArray<CImageObject*>& noise);

private:
    struct CHypothesis {
        CRectangularArea rect;
        OxObj::CArray<CImageObject*> letters;
        CQuality quality;
        OxObj::CArray<CParagraphDocumentModelObject*> paragraphs;
        bool rejected = false;
    };
    using CHypotheses = OxObj::CArray<CHypothesis*>;

    CRectangularArea area;
    CExtractedImageObjects& objects;
    bool noIncuts;
    bool finishFlag;

    bool FromIncut(const CTextColumnIncut& incut, const CParagraphList& paragraphs, int& cursor,
                   CHypothesis& hypothesis) const;
    bool CollectLetters(const CTextColumnIncut& incut, const CParagraphDocumentModelObject& paragraph,
                        OxObj::CArray<CImageObject*>& candidates, long long& objectsArea) const;
    void Classify(CHypotheses& hypotheses) const;
    static void RateHeights(CHypotheses& hypotheses, bool wide);
    void Detach(const CHypothesis& hypothesis, CParagraphList& paragraphs, CDropCapArray& dropCaps) const;
    void Attach(const CHypothesis& hypothesis, CParagraphList& paragraphs, CDropCapArray& dropCaps) const;
    bool ToIncut(const CRectangularArea& capital, const CParagraphList& paragraphs, const CTextColumnIncutArray& incuts,
                 const OxObj::CArray<CImageObject*>& noise, CRectangularArea& incut) const;
};
