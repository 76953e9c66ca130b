#pragma once

// Rules, dotted rules and shaded backgrounds among a page's supplied vector images,
// filed as black, dotted and gradient separator images. The three extractors run in
// this order, each on the vector images the previous one left; each moves the images
// it accepts from the vector images to its separator-image array, walking from the
// last image to the first (so they stand in reverse order there).
//
// A rule (black, dotted) is long and thin, is crossed by no more than one word and
// is not half of a double rule; a shaded background (gradient) holds words inside it
// and cuts through none.

#include <vector>

#include "Core/Objects/XVectorImage.h"
#include "Stages/ObjectLayer/XWordMap.h"

class CXSeparatorsImagesExtractorBase {
public:
    // Moves the accepted vector images of the set to the extractor's separator images.
    void Extract(CXObjectsSet& set) const;

protected:
    CXSeparatorsImagesExtractorBase(const CXWordMap& words, int resolution) : words(words), resolution(resolution) {}
    virtual ~CXSeparatorsImagesExtractorBase() = default;

    struct CPiece {
        CRectangularArea rect;
        size_t image;
    };

    virtual bool IsAcceptable(const CXVectorOperation& operation) const = 0;
    virtual CXObjectsSet::TRecords<CXVectorImage>& Target(CXObjectsSet& set) const = 0;
    // Drops the pieces that are no separators of the extractor's kind.
    virtual void Filter(std::vector<CPiece>& pieces) const = 0;

    // The rule filters of the black and dotted extractors: shape, crossing text and
    // close parallels.
    void FilterRules(std::vector<CPiece>& pieces) const;

    const CXWordMap& words;
    int resolution;
};

class CXBlackSeparatorsImagesExtractor : public CXSeparatorsImagesExtractorBase {
public:
    CXBlackSeparatorsImagesExtractor(const CXWordMap& words, int resolution)
        : CXSeparatorsImagesExtractorBase(words, resolution) {}

protected:
    // Solid lines and solid filled rectangles.
    bool IsAcceptable(const CXVectorOperation& operation) const override;
    CXObjectsSet::TRecords<CXVectorImage>& Target(CXObjectsSet& set) const override { return set.BlackSeparators; }
    void Filter(std::vector<CPiece>& pieces) const override { FilterRules(pieces); }
};

class CXDottedSeparatorsImagesExtractor : public CXSeparatorsImagesExtractorBase {
public:
    CXDottedSeparatorsImagesExtractor(const CXWordMap& words, int resolution)
        : CXSeparatorsImagesExtractorBase(words, resolution) {}

protected:
    // Lines without the solid mark.
    bool IsAcceptable(const CXVectorOperation& operation) const override;
    CXObjectsSet::TRecords<CXVectorImage>& Target(CXObjectsSet& set) const override { return set.DottedSeparators; }
    void Filter(std::vector<CPiece>& pieces) const override { FilterRules(pieces); }
};

class CXGradientSeparatorsImagesExtractor : public CXSeparatorsImagesExtractorBase {
public:
    CXGradientSeparatorsImagesExtractor(const CXWordMap& words, int resolution)
        : CXSeparatorsImagesExtractorBase(words, resolution) {}

protected:
    // Solid filled rectangles and solid axis-parallel lines wider than 12 points.
    bool IsAcceptable(const CXVectorOperation& operation) const override;
    CXObjectsSet::TRecords<CXVectorImage>& Target(CXObjectsSet& set) const override { return set.GradientSeparators; }
    // Keeps the pieces that hold words and cut through few.
    void Filter(std::vector<CPiece>& pieces) const override;
};
