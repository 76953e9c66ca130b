/*
 * Keeps text lines in a list from top to bottom, with an inter-line node linking each neighbouring
 * pair. AddLine builds this chain, and RemoveLine and MergeLines repair the links as lines
 * disappear. The nodes belong to interlineStore, while interlines holds plain pointers to them in
 * an order that sorting can change. Both profiles are held by reference and must outlive the
 * object.
 */
#include "Stages/Lines/LinesDetectionHypothesis.h"

#include <algorithm>

#include "OxObj/Exception.h"

CLinesDetectionHypothesis::CLinesDetectionHypothesis(const std::vector<int>& blackProfile,
                                                     const std::vector<int>& strokeProfile)
    : black(blackProfile), strokes(strokeProfile) {}

CLineListNode* CLinesDetectionHypothesis::AddLine(const CLineListNode& line) {
    if (last != nullptr && line.top < last->bottom) {
        OX_INTERNAL_ERROR_AT("LinesDetectionHypothesis", 33);
    }
    // A list keeps its elements in place, so the line pointers in the links and in callers' hands
    // survive additions and removals of other lines.
    lines.push_back(line);
    CLineListNode* added = &lines.back();
    added->above = nullptr;
    added->below = nullptr;
    if (last != nullptr) {
        // At least one free row is required: after a bottom of 20, a top of 19 raises 33, 20
        // raises 43 and 21 is accepted.
        if (last->below != nullptr || !(last->bottom < added->top)) {
            OX_INTERNAL_ERROR_AT("LinesDetectionHypothesis", 43);
        }
        interlineStore.push_back(std::make_unique<CInterlineListNode>());
        CInterlineListNode* interline = interlineStore.back().get();
        interline->upper = last;
        interline->lower = added;
        last->below = interline;
        added->above = interline;
        interlines.push_back(interline);
    }
    last = added;
    return added;
}

// Neighbouring lines must be relinked before this call, because the node is destroyed here.
void CLinesDetectionHypothesis::DeleteInterline(CInterlineListNode* interline) {
    interlines.erase(std::remove(interlines.begin(), interlines.end(), interline), interlines.end());
    for (auto it = interlineStore.begin(); it != interlineStore.end(); ++it) {
        if (it->get() == interline) {
            interlineStore.erase(it);
            break;
        }
    }
}

void CLinesDetectionHypothesis::RemoveLine(CLineListNode* line) {
    CInterlineListNode* above = line->above;
    CInterlineListNode* below = line->below;
    if (above != nullptr && below != nullptr) {
        // The surviving inter-line now spans the removed line's rows, so its gap grows.
        above->lower = below->lower;
        below->lower->above = above;
        DeleteInterline(below);
    } else if (below != nullptr) {
        below->lower->above = nullptr;
        DeleteInterline(below);
    } else if (above != nullptr) {
        above->upper->below = nullptr;
        last = above->upper;
        DeleteInterline(above);
    } else if (last == line) {
        last = nullptr;
    }
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (&*it == line) {
            lines.erase(it);
            break;
        }
    }
}

void CLinesDetectionHypothesis::MergeLines(CInterlineListNode* interline) {
    CLineListNode* upper = interline->upper;
    CLineListNode* lower = interline->lower;
    if (lower->top < upper->bottom) {
        OX_INTERNAL_ERROR_AT("LinesDetectionHypothesis", 107);
    }
    int peakBlack = std::max(upper->peakBlack, lower->peakBlack);
    int peakStrokes = std::max(upper->peakStrokes, lower->peakStrokes);
    // The gap rows become part of the merged line, so its peaks must cover them.
    for (int row = upper->bottom; row < lower->top; row++) {
        peakBlack = std::max(peakBlack, black[row]);
        peakStrokes = std::max(peakStrokes, strokes[row]);
    }
    upper->peakBlack = peakBlack;
    upper->peakStrokes = peakStrokes;
    // Must precede RemoveLine, which destroys lower. If lower was the last line, the inter-line
    // passed in is destroyed too.
    upper->bottom = lower->bottom;
    RemoveLine(lower);
}

// Returns a separate list of pointers, so callers can remove lines while walking it.
std::vector<CLineListNode*> CLinesDetectionHypothesis::Lines() {
    std::vector<CLineListNode*> result;
    for (CLineListNode& line : lines) {
        result.push_back(&line);
    }
    return result;
}

// Equal gaps keep their current order. Later merges do not sort again.
void CLinesDetectionHypothesis::SortInterlinesByGap() {
    std::stable_sort(interlines.begin(), interlines.end(),
                     [](const CInterlineListNode* a, const CInterlineListNode* b) { return a->Gap() < b->Gap(); });
}
