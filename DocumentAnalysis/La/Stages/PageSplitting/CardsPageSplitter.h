#pragma once

// Cuts a scan of several business cards into one rectangle per card: the scan is
// projected on both axes, the bands with little ink between cards become candidate
// cuts, and on each axis a chain of cuts is chosen whose distances fit the size of a
// card; every cell of the grid that holds ink becomes a card.

#include <vector>

#include "Export/RectangularArea.h"
#include "OxObj/Object.h"
#include "Core/RunLength/RLEImageBody.h"

class CCardsPageSplitter {
public:
    // The splitter over the page's binarised image at the resolution.
    CCardsPageSplitter(const OxObj::CPtr<CRLEImageBody>& image, int resolution);

    // The card rectangles (right and bottom exclusive), column by column from the
    // left and within a column from the top; false, and none, when no card was found.
    bool Split(std::vector<CRectangularArea>& cards);

private:
    struct CCut {
        int start;
        int end;
        int weight;
    };
    // A card side: distances in pixels and a weight.
    struct CSide {
        int minimum;
        int idealLow;
        int idealHigh;
        int maximum;
        int weight;
    };
    using CRows = std::vector<std::vector<RLELine::CRun>>;

    static CRows RowsOf(const CRLEImageBody& image);
    void PixelProfile(const CRows& rows, int width, std::vector<int>& profile) const;
    bool HasDarkBar(const CRows& rows, int width) const;
    int FindOpenWindow(const CRows& rows, int width, int a) const;
    int FindSolidBar(const CRows& rows, int width, int a) const;
    bool SplitByProfiles();
    int Threshold();
    static std::vector<CCut> FindCuts(const std::vector<int>& profile, int threshold);
    void WeighCuts(std::vector<CCut>& cuts, const std::vector<int>& profile, int otherCount) const;
    bool ChooseChain(std::vector<CCut>& cuts, const CSide& side, bool columns, std::vector<CCut>& chain) const;
    bool IsDarkBorder(bool columns, int from, int to) const;
    static void NarrowCuts(std::vector<CCut>& cuts, const std::vector<int>& profile);
    void MakeRectangles(std::vector<CRectangularArea>& cards) const;

    CRows rows;
    CRows columnsAsRows;
    int res;
    int width;
    int height;
    std::vector<int> columnProfile;
    std::vector<int> rowProfile;
    bool inverted = false;
    std::vector<CCut> columnCuts;
    std::vector<CCut> rowCuts;
    int columnCount = -1;
    int rowCount = -1;
    long long blackPixels = 0;
};
