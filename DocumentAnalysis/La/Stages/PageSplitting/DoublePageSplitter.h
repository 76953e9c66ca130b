#pragma once

// Decides whether one scan holds two facing pages and where the gutter between them
// runs: profiles across the page of how much text stands over each position, where
// long rules run and where a gutter is expected rate the gaps in the text; the best
// gap is placed and judged by the proportions of the two pages it would make.

#include <vector>

#include "Export/RectangularArea.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/RunLength/RLEImageBody.h"
#include "UnSup/Quality.h"

// Direction codes of the answer.
constexpr int DoublePageSideBySide = 1;
constexpr int DoublePageOneAboveTheOther = 0;
constexpr int DoublePageNoSplit = 2;

class CDoublePageSplitter {
public:
    CDoublePageSplitter() = default;

    // The text runs horizontally: only a vertical gutter is searched.
    bool ForceHorizontalText = false;
    // The text runs vertically: only a horizontal gutter is searched.
    bool ForceVerticalText = false;
    // A horizontal gutter is never searched.
    bool VerticalGuttersOnly = false;

    // The gutter of a page whose objects are extracted, in the store's coordinates:
    // code 1 with an x, code 0 with a y, or code 2 and -1; the quality of the decision.
    // Internal error ("DoublePageSplitter" 186) unless vertical gutters only is set,
    // 237 when both force options are set.
    CQuality SplitPreparedPage(CImagesAndObjectsStore& store, int& code, int& position);

    // The part of the scan inside its dark borders, from the page's run-length image
    // (the whole page rectangle when the objects hold no image).
    static CRectangularArea FindImageRect(CExtractedImageObjects& objects);
    static CRectangularArea FindImageRect(const CRLEImageBody& image, double skewTangent);

private:
    struct CGap {
        int start;
        int end;
        int value;
    };

    CQuality Core(CExtractedImageObjects& objects, int& code, int& position);
    bool SearchGutter(CExtractedImageObjects& objects, bool vertical, int& position, CQuality& quality);
    void BuildTextProfiles(CExtractedImageObjects& objects, bool vertical);
    void FindTextRect();
    void FindEmptySides();
    void BuildSeparatorProfiles(CExtractedImageObjects& objects, bool vertical);
    void FindGaps();
    void BuildPrior(CExtractedImageObjects& objects, bool vertical);
    void AddBump(int at, int kind);
    int RateGap(const CGap& gap) const;
    int PlaceGap(const CGap& gap) const;
    CQuality Judge(int value, int position) const;

    int T(int p) const { return text[p + margin]; }
    int Parallel(int p) const { return parallel[p + margin]; }
    int PriorMiddleOfMaximum(int from, int to) const;

    int res = 0;
    int margin = 0;
    CRectangularArea pageRect;
    CRectangularArea imageRect;
    CRectangularArea textRect;
    std::vector<int> text;
    std::vector<int> edges;
    std::vector<int> perpendicular;
    std::vector<int> parallel;
    std::vector<int> prior;
    std::vector<CGap> gaps;
    int emptyNear = -1;
    int emptyFar = -1;
};
