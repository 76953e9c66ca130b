#pragma once

// The vertical white channels inside a block of the legacy X-Y cut tree: text
// columns are often separated by nothing but white space. The finder turns the
// block's text into lines, scans the block column by column for long white vertical
// runs between the lines, labels the runs of neighbouring columns into connected
// components, joins components across abrupt steps and keeps the channels of
// plausible size and shape that have enough text on both sides. The cut builder
// takes them as separators of class 0x20, for the root block (mode 0) and for each
// leaf (mode 1).
//
// Lengths are pixels of the legacy image source at the open legacy context's
// resolution; ch, lg and wg are the block's character height, line gap and word gap.

#include "Core/Objects/ImageObjectLegacy.h"
#include "Legacy/La7/LA7RXYCBlock.h"

namespace LA7 {

// Modes of the finder.
constexpr int WhiteChannelsOfRoot = 0;
constexpr int WhiteChannelsOfLeaf = 1;
// The class of a white channel.
constexpr std::uint32_t WhiteChannelClass = 0x20;

class CWhiteChannelFinder {
public:
    // Builds the working lines from the block's objects (the block is not changed).
    CWhiteChannelFinder(const CRXYCBlock& block, int mode);

    // Appends the channels found, in page coordinates, each a new old image object
    // of class exactly 0x20.
    void FindWhiteChannels(CImageObjectList& output);

    // The working lines, relative to the origin (the bounding rectangle of the
    // lines and obstacles).
    const CImageObjectList& Lines() const { return lines; }
    const CRectangularArea& Origin() const { return origin; }

private:
    CImageObjectList lines;
    CRectangularArea origin;
    int ch;
    int lg;
    int wg;
    int mode;

    int Width() const { return origin.Width(); }
    int Height() const { return origin.Height(); }
    // The line pitch and the least height of a channel run.
    int Pitch() const { return ch + lg; }
    int LeastRun() const { return 4 * Pitch(); }

    void BuildLines(const CRXYCBlock& block);
    void LabelWhiteRuns(CImageObjectList& output);
    void JoinStackedComponents(CImageObjectList& output) const;
    void SizeFilter(CImageObjectList& output) const;
    void NestedFilter(CImageObjectList& output) const;
    void ShapeFilter(CImageObjectList& output) const;
    void TextSidesFilter(CImageObjectList& output) const;
};

} // namespace LA7
