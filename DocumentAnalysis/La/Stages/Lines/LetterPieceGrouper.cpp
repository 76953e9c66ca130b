/*
 * Rebuilds letters that broke into narrow strokes and sets them in rows. CollectGroups first
 * filters the sources by shape and by contact with obstacles, then chains the survivors from the
 * far end of the text axis backwards into groups. The row builder gathers those groups by the
 * middle of their cells, so the widened cell, not the tight box, decides which groups stand
 * together; IsRegularRow judges a finished row. Rows keep pointers to the groups, which therefore
 * have to outlive them.
 */
#include "Stages/Lines/LetterPieceGrouper.h"

#include <algorithm>
#include <cstdlib>

#include "Core/Objects/SimpleImageObject.h"

namespace {

// Along is the axis the text runs on and across the one at right angles to it, which lets one set
// of tests serve both directions.
int Along(const CRectangularArea& rect, bool horizontal) { return horizontal ? rect.Width() : rect.Height(); }
int Across(const CRectangularArea& rect, bool horizontal) { return horizontal ? rect.Height() : rect.Width(); }
int AlongStart(const CRectangularArea& rect, bool horizontal) { return horizontal ? rect.left : rect.top; }
int AlongEnd(const CRectangularArea& rect, bool horizontal) { return horizontal ? rect.right : rect.bottom; }
int AcrossStart(const CRectangularArea& rect, bool horizontal) { return horizontal ? rect.top : rect.left; }
int AcrossEnd(const CRectangularArea& rect, bool horizontal) { return horizontal ? rect.bottom : rect.right; }

// The most pieces one letter falls into.
const int maximalPiecesPerGroup = 3;

} // namespace

CLetterPieceGrouper::CLetterPieceGrouper(const OxObj::CArray<CImageObject*>& sources,
                                         const OxObj::CArray<CImageObject*>& obstacles, int letterSize, bool horizontal)
    : sources(sources), obstacles(obstacles), letterSize(letterSize), horizontal(horizontal) {}

// The map is built on the first call that finds obstacles and then kept, so obstacles added to the
// array later are not looked up.
bool CLetterPieceGrouper::TouchesObstacle(const CImageObject& object) {
    if (obstacles.IsEmpty()) {
        return false;
    }
    if (!obstaclesMap.IsBuilt()) {
        CRectangularArea bounds;
        for (CImageObject* obstacle : obstacles) {
            obstaclesMap.AddObject(obstacle);
            bounds = CRectangularArea::UnionOf(bounds, *obstacle);
        }
        obstaclesMap.Build(bounds.ToRect());
    }
    // Growing by one pixel makes an obstacle that merely shares an edge count as touching.
    CRectangularArea grown = object.Rect();
    grown.Inflate(1, 1);
    OxObj::CArray<CImageObject*> found;
    obstaclesMap.FindObjects(grown.ToRect(), found);
    for (const CImageObject* obstacle : found) {
        // A source may itself be listed among the obstacles and must not block itself.
        if (obstacle != &object && obstacle->Intersects(grown)) {
            return true;
        }
    }
    return false;
}

std::vector<CImageObject*> CLetterPieceGrouper::FindPieceCandidates() {
    std::vector<CImageObject*> candidates;
    const int c = letterSize;
    for (CImageObject* object : sources) {
        if (object->Kind() != IOK_Simple) {
            continue;
        }
        const CSimpleImageObject* simple = static_cast<const CSimpleImageObject*>(object);
        const CConnectedComponentList::CNode* first = simple->Components().First();
        // Exactly one connected component is accepted: an empty list and a second node both rule
        // the object out.
        if (first == nullptr || first->next != nullptr) {
            continue;
        }
        const int along = Along(*object, horizontal);
        const int across = Across(*object, horizontal);
        const CComponentStatistics& statistics = simple->Statistics();
        const int runsAlong = horizontal ? statistics.verticalRuns : statistics.horizontalRuns;
        // For a letter size of 30 a piece is 3 to 10 along the text and 18 to 35 across. One of 5
        // by 25 passes when at least 41 of its 125 pixels are black and the runs number at most
        // 12.
        const bool shaped = c / 10 <= along && along <= c / 3 && c * 6 / 10 <= across && across <= c * 7 / 6 &&
                            3 * along <= across && across <= 15 * along &&
                            statistics.blackPixels >= object->Width() * object->Height() / 3 &&
                            runsAlong <= along * 5 / 2;
        if (shaped && !TouchesObstacle(*object)) {
            candidates.push_back(object);
        }
    }
    const bool byLeft = horizontal;
    // GroupPieces walks this order from the back and stops at the first wide gap, which needs the
    // candidates sorted by their start.
    std::stable_sort(candidates.begin(), candidates.end(), [byLeft](const CImageObject* a, const CImageObject* b) {
        return AlongStart(*a, byLeft) < AlongStart(*b, byLeft);
    });
    return candidates;
}

void CLetterPieceGrouper::GroupPieces(std::vector<CImageObject*>& candidates,
                                      std::vector<std::unique_ptr<CLetterPieceGroup>>& groups) {
    const int c = letterSize;
    // Each round takes at least the seed out of candidates, so the loop ends.
    while (!candidates.empty()) {
        auto group = std::make_unique<CLetterPieceGroup>();
        CImageObject* seed = candidates.back();
        candidates.pop_back();
        group->pieces.push_back(seed);
        group->rect = seed->Rect();
        const CImageObject* lastAdded = seed;
        for (int i = static_cast<int>(candidates.size()) - 1; i >= 0; i--) {
            CImageObject* piece = candidates[i];
            // Beyond two thirds of a letter, 20 pixels for a size of 30, the search for this group
            // stops.
            if (AlongStart(*lastAdded, horizontal) - AlongEnd(*piece, horizontal) > 2 * c / 3) {
                break;
            }
            const bool before = AlongEnd(*piece, horizontal) <= AlongStart(*lastAdded, horizontal);
            // Both ends are compared with the piece added last, not with the seed, so a slight
            // slant can build up along the chain.
            const bool aligned =
                    std::abs(AcrossStart(*piece, horizontal) - AcrossStart(*lastAdded, horizontal)) <= c / 5 &&
                    std::abs(AcrossEnd(*piece, horizontal) - AcrossEnd(*lastAdded, horizontal)) <= c / 5;
            if (before && aligned) {
                group->pieces.push_back(piece);
                group->rect = CRectangularArea::UnionOf(group->rect, *piece);
                candidates.erase(candidates.begin() + i);
                lastAdded = piece;
            }
        }
        group->cell = group->rect;
        // A chain of four or more is dropped whole; its pieces have already left candidates and
        // form no other group.
        if (static_cast<int>(group->pieces.size()) <= maximalPiecesPerGroup) {
            WidenGroupCells(*group);
            groups.push_back(std::move(group));
        }
    }
}

void CLetterPieceGrouper::WidenGroupCells(CLetterPieceGroup& group) const {
    const int c = letterSize;
    if (Along(group.cell, horizontal) >= c) {
        return;
    }
    // The cell is centred on the pieces. For a size of 30 and pieces from 100 to 112 the middle is
    // 106 and the cell runs from 91 to 121.
    const int middle = (AlongStart(group.cell, horizontal) + AlongEnd(group.cell, horizontal)) / 2;
    if (horizontal) {
        group.cell.left = static_cast<std::int16_t>(middle - c / 2);
        group.cell.right = static_cast<std::int16_t>(middle + c / 2);
    } else {
        group.cell.top = static_cast<std::int16_t>(middle - c / 2);
        group.cell.bottom = static_cast<std::int16_t>(middle + c / 2);
    }
}

void CLetterPieceGrouper::CollectGroups(std::vector<std::unique_ptr<CLetterPieceGroup>>& groups) {
    std::vector<CImageObject*> candidates = FindPieceCandidates();
    GroupPieces(candidates, groups);
}

namespace {

// The middle half of a cell's rows.
struct CBand {
    int top;
    int bottom;
};

// A cell of rows 100 to 140 gives the band 110 to 130.
CBand MiddleHalf(const CRectangularArea& cell) {
    return {(cell.bottom + 3 * cell.top) / 4, (cell.top + 3 * cell.bottom) / 4};
}

void InsertMember(CPieceRow& row, const CLetterPieceGroup& group) {
    const auto place =
            std::lower_bound(row.members.begin(), row.members.end(), group.rect,
                             [](const CRectangularArea& a, const CRectangularArea& b) { return a.left < b.left; });
    // The index is taken before the insertion, which may invalidate the iterator; it keeps members
    // and groups in the same order.
    const auto index = place - row.members.begin();
    row.members.insert(place, group.rect);
    row.groups.insert(row.groups.begin() + index, &group);
    row.rect = CRectangularArea::UnionOf(row.rect, group.rect);
    row.cell = CRectangularArea::UnionOf(row.cell, group.cell);
}

} // namespace

void CPieceRowBuilder::BuildRows(std::vector<std::unique_ptr<CPieceRow>>& rows) const {
    std::vector<const CLetterPieceGroup*> work;
    for (const auto& group : groups) {
        work.push_back(group.get());
    }
    std::vector<std::unique_ptr<CPieceRow>> built;
    while (!work.empty()) {
        const CLetterPieceGroup* start = work.back();
        work.pop_back();
        auto row = std::make_unique<CPieceRow>();
        InsertMember(*row, *start);
        // The band stays that of the first group while the row grows, so groups that drift step by
        // step cannot pull in a neighbouring row.
        const CBand band = MiddleHalf(start->cell);
        for (int i = static_cast<int>(work.size()) - 1; i >= 0; i--) {
            const CBand own = MiddleHalf(work[i]->cell);
            if (own.top < band.bottom && band.top < own.bottom) {
                InsertMember(*row, *work[i]);
                work.erase(work.begin() + i);
            }
        }
        built.push_back(std::move(row));
    }
    // Of two rows that overlap in rows the lower one goes; the later one on equal heights.
    for (int i = static_cast<int>(built.size()) - 1; i >= 0; i--) {
        for (int j = i - 1; j >= 0 && i < static_cast<int>(built.size()); j--) {
            const CRectangularArea& later = built[i]->rect;
            const CRectangularArea& earlier = built[j]->rect;
            if (later.top < earlier.bottom && earlier.top < later.bottom) {
                if (later.Height() <= earlier.Height()) {
                    built.erase(built.begin() + i);
                    break;
                }
                built.erase(built.begin() + j);
                // Erasing an earlier row shifts the later one down by one, so i has to follow it.
                i--;
            }
        }
    }
    for (auto& row : built) {
        rows.push_back(std::move(row));
    }
}

bool IsRegularRow(const CPieceRow& row) {
    if (row.members.empty()) {
        return false;
    }
    int smallest = row.members[0].MaxSide();
    if (row.members.size() == 1) {
        return smallest > 0;
    }
    int largestGap = 0;
    for (size_t i = 0; i < row.members.size(); i++) {
        smallest = std::min(smallest, row.members[i].Width());
        if (i > 0) {
            largestGap = std::max(largestGap, row.members[i].left - row.members[i - 1].right);
        }
    }
    // Widths of 12 and 10 with a gap of 9 are regular; with a gap of 10 they are not.
    return largestGap < smallest;
}
