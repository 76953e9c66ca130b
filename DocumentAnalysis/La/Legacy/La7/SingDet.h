#pragma once

// The SingDet page test: whether a block of the legacy X-Y cut tree (the root or a
// leaf) reads as one column. It does when the vertical separators that really stand
// between text are short compared with the vertical extent of its text lines.
// Vertical separator pieces are first joined into continuous columns by the
// separator group builder.

#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Legacy/La7/LA7RXYCBlock.h"

namespace LA7 {

// Joins separator pieces that agree on the inverted bit and lie within a quarter
// inch horizontally and the vertical tolerance of each other.
class CSeparatorGroupBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    // Sorts the list by left edge; the list is not owned.
    CSeparatorGroupBuilder(CImageObjectList& list, int verticalTolerance);

    bool IsSeed(const CImageObject* element) const override { return true; }
    bool TryMerge(CImageObject*& seed, CImageObject* element) override;
    bool IsInForwardRange(const CImageObject* seed, const CImageObject* element) const override;
    bool IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const override;

private:
    int reach;
    int verticalTolerance;
};

class CSingleColumnDetector {
public:
    // The block is not owned; a missing one is an internal error ("SingDet" 180).
    explicit CSingleColumnDetector(const CRXYCBlock* block);

    // True when the block reads as one column.
    bool Detect();

    // The length of the large objects that stand in the way of text lines, as the
    // last Detect measured it.
    int ObstacleLength() const { return obstacleLength; }

private:
    const CRXYCBlock* block;
    int obstacleLength = 0;
    bool cjk = false;

    void RemoveWeakSeparators(CImageObjectList& candidates) const;
    bool TextLike(const COldImageObject& o) const;
    int CoveredTextHeight() const;
};

} // namespace LA7
