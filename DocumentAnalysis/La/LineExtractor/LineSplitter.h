#pragma once

// The line splitter: the text lines that the recognition lines extractor found
// in one block, written as the text-line descriptions that the host's
// recogniser reads for that block. One description per line (extraction
// coordinates); the recognition block converts them to image pixels.

#include "Host/Recognition.h"
#include "LineExtractor/IArrayImpl.h"
#include "LineExtractor/RecLinesExtractor.h"

// One text-line description. Attribute 0x2 marks a piece of a split line.
class CTextLineImpl : public CBinaryAttributesImpl<ITextLineDescription> {
public:
    int GetBottom() const override { return Bottom; }
    int GetTop() const override { return Top; }
    int GetOuterTop() const override { return OuterTop; }
    int GetOuterBottom() const override { return OuterBottom; }
    int GetLeftLimit() const override { return LeftLimit; }
    int GetRightLimit() const override { return RightLimit; }
    int GetReserved() const override { return 0; }
    int GetHeight() const override { return Bottom - Top; }
    // The one shared empty array of vertical separator zones.
    IArray<IVerticalSeparatorZone>* GetEmptyZones() override;

    int Bottom = 0;
    int Top = 0;
    int OuterTop = 0;
    int OuterBottom = 0;
    // 0: the line starts at the block's left.
    int LeftLimit = 0;
    // 32767: the line runs to the block's right.
    int RightLimit = NoRightLimit;
    OxObj::CRect Rect;

    static constexpr int NoRightLimit = 32767;
};

class CLineSplitter {
public:
    // Reads the extractor's lines; region: the block in image pixels.
    CLineSplitter(const CRecLinesExtractor& extractor, const Rgn::CRegion& region);

    // Fills the result: one description per line, each line whole. The split
    // mode (lines cut where their letters stand at different heights) is asked
    // only when allowSplitting is true, the session's first parameter object
    // lacks attribute 0x20 and IsLineSplittingAllowed holds.
    void Split(bool allowSplitting);
    const OxObj::CPtr<CIArrayImpl<ITextLineDescription>>& GetResult() const { return result; }

    // A new description of the line (attributes 0, no cut limits).
    static OxObj::CPtr<CTextLineImpl> MakeDescription(const CRecLineHypothesis& line);
    // Whether the recognition parameters allow cutting lines at all.
    static bool IsLineSplittingAllowed(const IRecognizerParams& params);
    // Whether Split(allowSplitting) would ask for the split mode.
    bool IsSplitModeAsked(bool allowSplitting) const;

private:
    const CRecLinesExtractor& extractor;
    Rgn::CRegion region;
    OxObj::CPtr<CIArrayImpl<ITextLineDescription>> result;

    void DescribeLines();
};
