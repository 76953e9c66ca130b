#pragma once

// The page model of pleading paper: a column of line numbers down the left margin,
// set off from the text by a vertical rule. The generator finds the numbering zone
// left of the rule, places the numbering column in it by the height of the objects
// standing over each x, checks by recognition that the column holds small numbers,
// and reads the rest of the page with a nested layout search. Each reading of that
// search becomes one instance: the reading plus the numbers as text blocks of their
// own.

#include <vector>

#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "OxObj/PtrOwner.h"

class CLegalPreprintedModelInstance : public CDocumentModelInstance {
public:
    // Internal error ("LegalPreprintedModelInstance" 20) for a null inner reading.
    CLegalPreprintedModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                  CDocumentModelInstance* inner, const OxObj::CArray<OxObj::CRect>& numbering,
                                  CQuality quality);

    int GetTextHeight() const override { return inner->GetTextHeight(); }
    int GetLineSpan() const override { return inner->GetLineSpan(); }
    // The inner reading's region with the numbering rectangles.
    Rgn::CRegion GetRegion() const override;
    CDocumentModelInstance* GetInner() const { return inner.Get(); }
    const OxObj::CArray<OxObj::CRect>& NumberingRects() const { return numbering; }

protected:
    CQuality CalculateQuality() override { return quality; }
    // The numbering rectangles, widened by a point and a half, as text blocks first,
    // then the inner reading's blocks.
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override;
    Rgn::CRegion GetObjectsRegion() override;

private:
    CDocumentModelInstancePtr inner;
    OxObj::CArray<OxObj::CRect> numbering;
    CQuality quality;
};

class CLegalPreprintedModelGenerator : public CDocumentModelGenerator {
public:
    // The share of numeric words and the line count of recognised text, as the
    // column's text quality: Min for 5 lines or fewer, full weight from 15 lines.
    static CQuality RateRecognizedNumbers(IRecognizerText* text);
    // A word of one or two digits.
    static bool IsNumberWord(IRecognizedWord* word);

    // Where the numbering column stands in the height histogram of its zone: from
    // left to right (exclusive), with the peak's value. Found is false without a
    // peak; the caller still rejects implausible widths and densities.
    struct CColumnSpan {
        bool Found = false;
        int Left = 0;
        int Right = 0;
        int PeakValue = 0;
    };
    static CColumnSpan FindColumnSpan(const std::vector<int>& histogram, int m);
    // The span is a plausible numbering column for the median object height m.
    static bool IsPlausibleColumn(const CColumnSpan& span, int m);

    CQuality GetPriority() const override { return CQuality::Level(768); }
    const CRectangularArea& NumberingRect() const { return numberingRect; }
    CQuality ColumnQuality() const { return columnQuality; }
    const Rgn::CRegion& TextRegion() const { return textRegion; }

protected:
    void Initialize() override;
    CDocumentModelInstancePtr GenerateNextInstance() override;
    // The nested search's bound (Max before it exists) scaled by the column quality.
    CQuality GetQualityUpperBound() const override;

private:
    OxObj::CPtrOwner<CLayoutDocumentModelGenerator> nested;
    Rgn::CRegion textRegion;
    // First the numbering zone, then the numbering column (empty when none was found).
    CRectangularArea numberingRect;
    CQuality columnQuality = CQuality::Unset;

    // The page's median object height; -1 when unknown.
    int MedianObjectHeight() const;
    bool FindNumberingZone();
    void RateNumberingColumn();
    CRectangularArea FindNumberingColumn(int m);
    CQuality RateColumnText(const CRectangularArea& column);
    void CreateNestedSearch();
    CDocumentModelInstancePtr NextLegalInstance();
};

// Registers the generator under its mask bit.
void RegisterLegalPreprintedDocumentModel();
