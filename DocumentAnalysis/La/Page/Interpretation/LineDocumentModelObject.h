#pragma once

// The text line of a page interpretation (kind 0): its word image objects in order
// of their left edges, the text band between its upper and lower bound, the typical
// and the widest gap between its words and a quality that rates how line-like its
// words sit in the band.
//
// Use: Create or CreateFromImageLine, AddWord / RemoveWordAt / SetTextBounds, then
// Finish. Reading Quality or the word gaps of an unfinished line is an internal error.

#include <array>
#include <optional>

#include "Page/Interpretation/DocumentModelObject.h"
#include "Core/Objects/ImageObject.h"
#include "OxObj/Exception.h"
#include "UnSup/Quality.h"

class CLineImageObject;

// How Finish rates the words of a line; four flag bytes in this order.
struct CLineRatingOptions {
    // Multiply every word's rating by the word object's own text quality.
    bool UseWordQuality = false;
    // Widest position tolerance (half a band height above and below).
    bool WideTolerance = false;
    // The page is written in a CJK language.
    bool CJKText = false;
    // Looser tolerance above the band.
    bool LooseTolerance = false;
};

class CLineDocumentModelObject : public CDocumentModelObject {
public:
    // A new line with the given band; internal error ("LineDocumentModelObject" 99)
    // unless 0 <= upperBound <= lowerBound.
    static CLineDocumentModelObject* Create(int lowerBound, int upperBound, bool hasTextBounds);
    // A new line over the words of a text-line image object, with the band of their
    // reference lines (or of the object's rectangle when it is transposed).
    static CLineDocumentModelObject* CreateFromImageLine(const CLineImageObject& line);
    // A new line (new id) with the same rectangle, quality, band, gaps, flags and words.
    CLineDocumentModelObject* Clone() const;

    // Internal error 99 unless 0 <= upper <= lower; clears IsFinished.
    void SetTextBounds(int lower, int upper, bool hasTextBounds);
    // Inserts the word after every word whose left edge is <= its own; internal
    // error 110 for a null word. Clears IsFinished.
    void AddWord(CImageObject* word);
    // Internal error 131 for an index out of range. Clears IsFinished.
    void RemoveWordAt(int index);
    // Puts a copy of the word in its place (the same rectangle and classes), keeping
    // the line's order, band, quality and finished state. Internal error 131 for an
    // index out of range.
    void ReplaceWordAt(int index, CImageObject* copy);
    // The line's rectangle, band, gaps and quality from its words.
    void Finish(const CLineRatingOptions& options);

    // The quality that a word belongs to the line, as Finish rates its words.
    CQuality GetWordQuality(const CImageObject& word, const CLineRatingOptions& options) const {
        return RateWord(&word, options);
    }
    // The rectangle grows by a word's before the line is finished.
    void ExtendRect(const CRectangularArea& rect) { UniteRect(rect); }
    // The line was made from a row of letter pieces.
    bool IsLetterPieceLine() const { return letterPieceLine; }
    void SetLetterPieceLine(bool value) { letterPieceLine = value; }
    // Sets the quality of a finished line (the line extractor's rating).
    void SetQuality(CQuality value) { quality = value; }

    // Gives the line the maximum quality at Finish without rating its words.
    void SetHasFixedQuality(bool value) { hasFixedQuality = value; }
    bool HasFixedQuality() const { return hasFixedQuality; }
    bool HasTextBounds() const { return hasTextBounds; }
    bool IsFinished() const { return isFinished; }

    int LowerBound() const { return lowerBound; }
    int UpperBound() const { return upperBound; }
    // LowerBound - UpperBound.
    int BandHeight() const { return lowerBound - upperBound; }
    const OxObj::CArray<CImageObject*>& Words() const { return words; }

    CQuality Quality() const {
        OX_ASSERT(isFinished);
        return quality;
    }
    // The typical gap between words; -1 when the line has fewer than two runs of words.
    int WordGap() const {
        OX_ASSERT(isFinished);
        return wordGap;
    }
    int MaxWordGap() const {
        OX_ASSERT(isFinished);
        return maxWordGap;
    }

    // The position quality of a word in the band: the product of the bottom
    // trapezoid's quality of the word's bottom and the top trapezoid's quality of its
    // top. The unit trapezoids (in band heights) are scaled by the band height and
    // shifted to the lower and the upper bound.
    CQuality RateWordPosition(const CImageObject& word, const CQualityTrapezoid<OxObj::rational>& unitTop,
                              const CQualityTrapezoid<OxObj::rational>& unitBottom) const;

    // The trapezoids of RateWordPosition scaled and shifted for this line once,
    // for rating the many words of the line: Rate(word) is RateWordPosition.
    struct CWordPositionBand {
        CQualityTrapezoid<OxObj::rational> top;
        CQualityTrapezoid<OxObj::rational> bottom;
        CQuality Rate(const CImageObject& word) const;
    };
    CWordPositionBand WordPositionBand(const CQualityTrapezoid<OxObj::rational>& unitTop,
                                       const CQualityTrapezoid<OxObj::rational>& unitBottom) const;

    // Top-to-bottom order of lines.
    static bool CompareByLowerBound(const CLineDocumentModelObject* a, const CLineDocumentModelObject* b) {
        return a->lowerBound < b->lowerBound;
    }
    static bool HasSameLowerBound(const CLineDocumentModelObject* a, const CLineDocumentModelObject* b) {
        return a->lowerBound == b->lowerBound;
    }
    // The vertical gap from the first line down to the second: second's UpperBound
    // minus first's LowerBound, at least 1. Internal error for a missing line or when
    // the first line's LowerBound lies below the second's.
    static int GetLineSpan(const CLineDocumentModelObject* first, const CLineDocumentModelObject* second);

private:
    CLineDocumentModelObject();

    CQuality quality;
    int lowerBound = -1;
    int upperBound = -1;
    int wordGap = -1;
    int maxWordGap = -1;
    OxObj::CArray<CImageObject*> words;
    bool hasFixedQuality = false;
    bool hasTextBounds = false;
    bool isFinished = false;
    bool letterPieceLine = false;

    void CalculateWordGaps();
    CQuality CalculateQuality(const CLineRatingOptions& options) const;
    CQuality RateWord(const CImageObject* word, const CLineRatingOptions& options) const;
    // The position bands of the line's words, made at their first word: one for
    // words rated as ordinary text, one for the tall words of CJK text.
    using CWordPositionBands = std::array<std::optional<CWordPositionBand>, 2>;
    CQuality RateWord(const CImageObject* word, const CLineRatingOptions& options, CWordPositionBands& bands) const;
    // True when more than nine tenths of a supplied word's records sit on the band.
    bool HasSuppliedReferencesOnBand(const CImageObject& word) const;
};
