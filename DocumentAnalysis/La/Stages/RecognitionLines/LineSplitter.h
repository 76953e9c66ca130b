#pragma once

// The line splitter: the text lines that the recognition lines extractor found
// in one block, written as the text-line descriptions that the host's
// recogniser reads for that block. One description per line (extraction
// coordinates); the recognition block converts them to image pixels.

#include <map>

#include "Host/Recognition.h"
#include "Stages/RecognitionLines/IArrayImpl.h"
#include "Stages/RecognitionLines/RecLinesExtractor.h"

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

    // Fills the result: one description per line. In the split mode (only
    // when allowSplitting is true, the session's first parameter object lacks
    // attribute 0x20 and IsLineSplittingAllowed holds) a line whose letters
    // stand at clearly different heights is written as pieces (attribute
    // 0x2) with the cut positions between them as left and right limits.
    void Split(bool allowSplitting);
    const OxObj::CPtr<CIArrayImpl<ITextLineDescription>>& GetResult() const { return result; }

    // A new description of the line (attributes 0, no cut limits).
    static OxObj::CPtr<CTextLineImpl> MakeDescription(const CRecLineHypothesis& line);
    // Whether the recognition parameters allow cutting lines at all.
    static bool IsLineSplittingAllowed(const IRecognizerParams& params);
    // Whether Split(allowSplitting) would ask for the split mode.
    bool IsSplitModeAsked(bool allowSplitting) const;

    // Whether two neighbours of heights a and b, the first ending at
    // rightOfFirst and the second starting at leftOfSecond, read as one run.
    static bool AreNeighboursCompatible(int a, int b, int rightOfFirst, int leftOfSecond);

private:
    using TPieces = CIArrayImpl<ITextLineDescription>;

    const CRecLinesExtractor& extractor;
    Rgn::CRegion region;
    OxObj::CPtr<CIArrayImpl<ITextLineDescription>> result;
    // The line state of every object of every line: 1 letter, 2 small and
    // high, 3 small and low, 4 claimed by an earlier line.
    std::map<const CImageObject*, int> states;

    void DescribeLines();
    void SplitLines();
    void ClassifyLineObjects();
    int SplitLine(const CRecLineHypothesis& line, int previousBottom);
    void FindCutIntervals(const CRecLineHypothesis& line, const OxObj::CArray<CImageObject*>& sorted,
                          OxObj::CArray<OxObj::CRect>& intervals);
    void ExtractPieces(const OxObj::CArray<OxObj::CRect>& intervals, int lineBottom, int previousBottom,
                       TPieces& pieces);
    static bool MergePieces(TPieces& pieces);
    static bool ArePiecesMisaligned(TPieces& pieces);
    static void AttachObjectToPieces(const CImageObject& object, TPieces& pieces);
};
