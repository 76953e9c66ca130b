#pragma once

// The split by separator frames: the frames that vertical rules form inside a block
// (two rules around a box, a column rule interrupted, stepped or shifted by such a
// box) cut the block into vertical strips. The boxes between the sides of a frame
// become blocks of their own; the rest of the block is divided along the rules,
// whose sideways steps leave rectangular notches (cut-outs) in the strips beside
// them. Simple frames (two rules side by side) are cut out of one remainder block
// instead.
//
// A boundary is a column rule from the block's top to its bottom: a list of
// segments, each a y range with the vertical separator that runs along it; its
// position in a segment is the middle of that segment's separator.

#include <vector>

#include "Stages/BlockSplitting/RXYCSplitter.h"
#include "Stages/Separators/SeparatorsFramesBuilder.h"

class CRXYCSplitterBySeparatorsFrames {
public:
    // gradientMode: build simple frames from the long gradient separators only and
    // make the frame blocks final; withWhiteSeparators: let white separators form
    // frames too (not in gradient mode).
    CRXYCSplitterBySeparatorsFrames(CExtractedImageObjects* objects, CRXYCBlock* block, bool gradientMode,
                                    bool withWhiteSeparators)
        : objects(objects), block(block), gradientMode(gradientMode), withWhiteSeparators(withWhiteSeparators) {}

    // True when the block holds frames; the result then holds the new blocks.
    bool Split(CRXYCSplitResult& result);

    // Empties the array and fills it with the frames of the first kind found (the
    // caller deletes them); returns their kind 1 to 4, 0 when there are none.
    int BuildFrames(OxObj::CArray<CSeparatorsFrame*>& frames);
    // The blocks of the frames of one kind; internal error ("RXYCSplitterBySeparatorsFrames"
    // 257) without frames, 308 for a kind outside 1 to 4.
    void BuildBlocks(const OxObj::CArray<CSeparatorsFrame*>& frames, int kind, CRXYCSplitResult& result);

    struct CSegment {
        int top;
        int bottom;
        CImageObject* separator;
    };
    struct CBoundary {
        std::vector<CSegment> segments;
        // The vertical split point along its separators (quality 1024).
        OxObj::CPtr<CSplitPoint> point;
        int Position(const CSegment& segment) const;
        int SmallestPosition() const;
        int LargestPosition() const;
    };

    // A boundary from the block's top to its bottom changing separator at the levels
    // (one fewer level than separators). Levels outside the block are clamped to it and
    // segments left without height dropped; internal errors for levels that do not
    // increase (123) and for a missing separator (124).
    CBoundary MakeBoundary(const std::vector<CImageObject*>& separators, const std::vector<int>& levels,
                           CRXYCSplitResult& result) const;

private:
    CExtractedImageObjects* objects;
    CRXYCBlock* block;
    bool gradientMode;
    bool withWhiteSeparators;

    void BuildSimpleFrameBlocks(const OxObj::CArray<CSeparatorsFrame*>& frames, CRXYCSplitResult& result);
    void BuildExtendedFrameBlocks(std::vector<CSeparatorsFrame*> frames, CRXYCSplitResult& result);
    void BuildZigzagFrameBlocks(std::vector<CSeparatorsFrame*> frames, CRXYCSplitResult& result);
    void BuildShiftedFrameBlocks(std::vector<CSeparatorsFrame*> frames, CRXYCSplitResult& result);
    // The strips left of the first boundary, between neighbours and right of the last.
    void BuildStrips(const std::vector<CBoundary>& boundaries, CRXYCSplitResult& result) const;

    // A block over the rectangle clipped to the block, between split points along the
    // two sides; false (and nothing appended) when the clipped rectangle is empty.
    bool MakeFrameBlock(const CRectangularArea& rect, CImageObject* left, CImageObject* right,
                        CRXYCSplitResult& result) const;
    void MakeLeftStrip(const CBoundary& right, CRXYCSplitResult& result) const;
    void MakeMiddleStrip(const CBoundary& left, const CBoundary& right, CRXYCSplitResult& result) const;
    void MakeRightStrip(const CBoundary& left, CRXYCSplitResult& result) const;
    void AddStrip(const CRectangularArea& rect, const OxObj::CArray<CRectangularArea>& cutouts, CSplitPoint* left,
                  CSplitPoint* right, CRXYCSplitResult& result) const;
};
