#pragma once

// The ratings of line and paragraph sets that the paragraph stages own and the model
// objects read when they finish: the alignment rating of a set of lines and the set
// rating of a caption list. The paragraph stages install their ratings at start-up;
// a model object finished before any are installed is an internal error
// ("ModelObjectRatings").

#include "OxObj/Array.h"
#include "UnSup/Quality.h"

class CLineDocumentModelObject;
class CParagraphDocumentModelObject;

class CModelObjectRatings {
public:
    virtual ~CModelObjectRatings() = default;

    // How well at least two lines share an alignment of type 1 (left), 2 (right),
    // 3 (both edges) or 4 (centred).
    virtual CQuality RateAlignment(const OxObj::CArray<CLineDocumentModelObject*>& lines, int type) const = 0;
    // How well an ordered list of caption paragraphs reads as one caption; the maximum
    // for fewer than two paragraphs.
    virtual CQuality RateCaptionSet(const OxObj::CArray<CParagraphDocumentModelObject*>& paragraphs) const = 0;

    // Installs the ratings (not owned; null uninstalls) and returns the previous ones.
    static const CModelObjectRatings* Install(const CModelObjectRatings* ratings);
    // The installed ratings.
    static const CModelObjectRatings& Get();
};
