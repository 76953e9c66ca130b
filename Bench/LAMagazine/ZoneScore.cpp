#include "ZoneScore.h"

#include <algorithm>

namespace {

// A found block matches a zone when their intersection is at least half their union.
const double matchingOverlap = 0.5;
// A block holds a zone when at least half the zone lies inside it; one holding two zones merges them.
const double heldShare = 0.5;
// A block lies in a zone when at least half the block lies inside it and it covers a tenth of the zone;
// two such blocks split the zone.
const double insideShare = 0.5;
const double splitPieceShare = 0.1;
// A block joins two columns when a fifth of a text zone of each lies inside it.
const double joinShare = 0.2;
// A zone's block in the reading order is the one holding most of it, if that is a third of the zone.
const double orderShare = 0.3;

long Common(const CZoneBox& a, const CZoneBox& b) {
    const long w = std::max(0, std::min(a.right, b.right) - std::max(a.left, b.left));
    const long h = std::max(0, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
    return w * h;
}

double Overlap(const CZoneBox& a, const CZoneBox& b) {
    const long common = Common(a, b);
    const long both = a.Area() + b.Area() - common;
    return both > 0 ? static_cast<double>(common) / both : 0.0;
}

double ShareOf(const CZoneBox& part, const CZoneBox& whole) {
    return whole.Area() > 0 ? static_cast<double>(Common(part, whole)) / whole.Area() : 0.0;
}

// Each zone takes the free block it overlaps most, when that overlap is enough.
void Match(const std::vector<CZone>& zones, const std::vector<CZoneBox>& found, CZoneScore& score) {
    std::vector<bool> taken(found.size(), false);
    for (const CZone& zone : zones) {
        int best = -1;
        for (size_t i = 0; i < found.size(); i++) {
            if (!taken[i] && (best < 0 || Overlap(zone.box, found[i]) > Overlap(zone.box, found[best]))) {
                best = static_cast<int>(i);
            }
        }
        if (best >= 0 && Overlap(zone.box, found[best]) >= matchingOverlap) {
            taken[best] = true;
            score.matched++;
        } else {
            score.missed.push_back(zone.kind + (zone.column > 0 ? " " + std::to_string(zone.column) : ""));
        }
    }
}

void CountMergesAndJoins(const std::vector<CZone>& zones, const std::vector<CZoneBox>& found, CZoneScore& score) {
    for (const CZoneBox& block : found) {
        int held = 0;
        int firstColumn = 0;
        bool joins = false;
        for (const CZone& zone : zones) {
            const double share = ShareOf(block, zone.box);
            held += share >= heldShare ? 1 : 0;
            if (zone.kind == "text" && share >= joinShare) {
                joins = joins || (firstColumn != 0 && firstColumn != zone.column);
                firstColumn = firstColumn == 0 ? zone.column : firstColumn;
            }
        }
        score.merged += held >= 2 ? 1 : 0;
        score.joins += joins ? 1 : 0;
    }
}

void CountSplits(const std::vector<CZone>& zones, const std::vector<CZoneBox>& found, CZoneScore& score) {
    for (const CZone& zone : zones) {
        int pieces = 0;
        for (const CZoneBox& block : found) {
            pieces += ShareOf(zone.box, block) >= insideShare && ShareOf(block, zone.box) >= splitPieceShare ? 1 : 0;
        }
        score.split += pieces >= 2 ? 1 : 0;
    }
}

// Kendall's tau between the true order of the flow's zones and the order of the blocks holding them;
// pairs held by one block, or by none, are left out.
void CountOrder(const std::vector<CZone>& zones, const std::vector<CZoneBox>& found, CZoneScore& score) {
    std::vector<std::pair<int, int>> places; // (true order, index of the holding block)
    for (const CZone& zone : zones) {
        if (zone.order == 0) {
            continue;
        }
        int best = -1;
        double bestShare = orderShare;
        for (size_t i = 0; i < found.size(); i++) {
            const double share = ShareOf(found[i], zone.box);
            if (share >= bestShare) {
                best = static_cast<int>(i);
                bestShare = share;
            }
        }
        if (best >= 0) {
            places.emplace_back(zone.order, best);
        }
    }
    for (size_t i = 0; i < places.size(); i++) {
        for (size_t j = i + 1; j < places.size(); j++) {
            if (places[i].second == places[j].second) {
                continue;
            }
            const bool sameWay = (places[i].first < places[j].first) == (places[i].second < places[j].second);
            (sameWay ? score.concordant : score.discordant)++;
        }
    }
}

} // namespace

void CZoneScore::Add(const CZoneScore& other) {
    truths += other.truths;
    found += other.found;
    matched += other.matched;
    merged += other.merged;
    split += other.split;
    joins += other.joins;
    concordant += other.concordant;
    discordant += other.discordant;
}

double CZoneScore::Recall() const { return truths > 0 ? static_cast<double>(matched) / truths : 1.0; }

double CZoneScore::Precision() const { return found > 0 ? static_cast<double>(matched) / found : 1.0; }

double CZoneScore::Tau() const {
    const int pairs = concordant + discordant;
    return pairs > 0 ? static_cast<double>(concordant - discordant) / pairs : 0.0;
}

CZoneScore ScoreZones(const std::vector<CZone>& zones, const std::vector<CZoneBox>& found) {
    CZoneScore score;
    score.truths = static_cast<int>(zones.size());
    score.found = static_cast<int>(found.size());
    Match(zones, found, score);
    CountMergesAndJoins(zones, found, score);
    CountSplits(zones, found, score);
    CountOrder(zones, found, score);
    return score;
}
