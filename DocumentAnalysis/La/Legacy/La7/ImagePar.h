#pragma once

// The text block of the legacy pipeline: a stack of text lines (old image objects,
// its parts, in order) merged into one old object. It carries the running means of
// the line height and of the distance between the vertical centres of consecutive
// lines, and the number of lines they cover; the document tree takes these over as
// the block's metrics.

#include <cstdint>

#include "Core/Objects/ImageObjectLegacy.h"

namespace LA7 {

// The class bit of a text block.
constexpr std::uint32_t TextBlockBit = 0x40000;
// The class bits a merged object inherits from its parts.
constexpr std::uint32_t InheritedClassMask = 0x42800040;

class CImageParagraph : public CDerivedFromOldImageObject {
public:
    // An empty block of class 0x40000.
    CImageParagraph();
    // A block of two lines absorbed in this order (both required) with the given
    // line spacing; it takes the first line's place in its list.
    CImageParagraph(CImageObject* line1, CImageObject* line2, int spacing);
    // A block of two detached lines (both required), the higher one first; the
    // spacing is half the distance of their vertical centres.
    CImageParagraph(CImageObject* lineA, CImageObject* lineB);

    int LineHeight() const { return lineHeight; }
    int LineSpacing() const { return lineSpacing; }
    int LineCount() const { return lineCount; }
    void SetLineMeasures(int height, int spacing, int count) {
        lineHeight = height;
        lineSpacing = spacing;
        lineCount = count;
    }

    // Takes a line (not a text block, not this block) into the block: detached from
    // its list and appended to the parts; the block moves to just before the line in
    // its list when the line starts higher or the block is in no list. The first line
    // sets the line height and a count of 1.
    void AbsorbLine(CImageObject* line);
    // AbsorbLine, then the means take in the line's height and the given spacing.
    void AbsorbLineWithSpacing(CImageObject* line, int spacing);
    // Appends a line at the end; the means take it in when it lies below the last
    // line (not on one line with it).
    void AppendLineBelow(CImageObject* line);
    // Takes every line of another text block and deletes it; the block itself is
    // left alone.
    void AbsorbBlock(CImageObject* other);

    // A copy with cloned lines and the same means; transposed, its rectangle and run
    // counts are swapped. An object without the text block bit is copied as a plain
    // old image object.
    CImageObject* Clone(bool transpose) const override;

private:
    int lineHeight = 0;
    int lineSpacing = 0;
    int lineCount = 0;

    // Rectangle, inherited class bits and statistics of the object join the block's.
    void Widen(const COldImageObject& object);
    // Moves the block to just before the object in its list when the object starts
    // higher or the block is in no list.
    void MoveBefore(const CImageObject& object);
};

} // namespace LA7
