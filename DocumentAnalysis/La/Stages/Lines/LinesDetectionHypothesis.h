#pragma once

// A hypothesis of the text lines of an area: the lines found in the row profiles,
// ordered from top to bottom, and the gaps between consecutive lines (inter-lines),
// which the line kernel extractor sorts by size and walks to merge lines and to find
// tails. Rows are counted from the area top.

#include <list>
#include <memory>
#include <vector>

struct CInterlineListNode;

struct CLineListNode {
    CInterlineListNode* above = nullptr;
    CInterlineListNode* below = nullptr;
    int top = 0;
    // The row after the last.
    int bottom = 0;
    bool flag = false;
    int peakBlack = 0;
    int peakStrokes = 0;

    int Height() const { return bottom - top; }
};

struct CInterlineListNode {
    CLineListNode* upper = nullptr;
    CLineListNode* lower = nullptr;

    int Gap() const { return lower->top - upper->bottom; }
};

class CLinesDetectionHypothesis {
public:
    CLinesDetectionHypothesis(const std::vector<int>& blackProfile, const std::vector<int>& strokeProfile);

    const std::vector<int>& BlackProfile() const { return black; }
    const std::vector<int>& StrokeProfile() const { return strokes; }

    // Appends a line below the last one with the inter-line between them. Internal
    // errors "LinesDetectionHypothesis" 33 when the line starts above the last one's
    // bottom, 43 when the links are broken.
    CLineListNode* AddLine(const CLineListNode& line);
    // Removes a line: the inter-line above it is linked to the line below it (keeping
    // its place among the inter-lines) and the inter-line below it is deleted.
    void RemoveLine(CLineListNode* line);
    // The lower line joins the upper one of the inter-line: the upper line takes the
    // larger peaks (gap rows included) and the lower bottom; the lower line goes.
    // Internal error "LinesDetectionHypothesis" 107 for a negative gap.
    void MergeLines(CInterlineListNode* interline);

    // The lines from top to bottom.
    std::vector<CLineListNode*> Lines();
    // The inter-lines in their current order.
    std::vector<CInterlineListNode*>& Interlines() { return interlines; }
    // Orders the inter-lines by increasing gap.
    void SortInterlinesByGap();

private:
    const std::vector<int>& black;
    const std::vector<int>& strokes;
    std::list<CLineListNode> lines;
    std::vector<std::unique_ptr<CInterlineListNode>> interlineStore;
    std::vector<CInterlineListNode*> interlines;
    CLineListNode* last = nullptr;

    void DeleteInterline(CInterlineListNode* interline);
};
