// The score of the blocks one side finds on a page against the page's true
// zones: zones matched one to one at IoU >= 0.5, zones one block merges with
// others, zones several blocks split, blocks holding text of two columns, and
// the pairs of zones whose blocks keep or turn their reading order.
#pragma once

#include <string>
#include <vector>

struct CZoneBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    long Area() const { return static_cast<long>(right - left) * (bottom - top); }
};

struct CZone {
    std::string kind;
    int column = 0; // the text column of a text zone, 0 outside the columns
    int order = 0;  // the place in the reading order, 0 outside the flow
    CZoneBox box;
};

struct CZoneScore {
    int truths = 0, found = 0, matched = 0;
    int merged = 0;                  // found blocks holding most of two or more zones
    int split = 0;                   // zones with two or more found blocks inside them
    int joins = 0;                   // found blocks holding text of two columns
    int concordant = 0;              // zone pairs whose blocks keep the true reading order
    int discordant = 0;              // zone pairs whose blocks turn it
    std::vector<std::string> missed; // the kinds and columns of the zones no block matched

    void Add(const CZoneScore& other);
    double Recall() const;
    double Precision() const;
    double Tau() const;
};

// Scores the found blocks (in the side's reading order) against the zones.
CZoneScore ScoreZones(const std::vector<CZone>& zones, const std::vector<CZoneBox>& found);
