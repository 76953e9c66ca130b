/*
 * Grows letter bodies by letting list items swallow the item that follows them. MergeAll repeats
 * MergePass, which walks the shared list once; for an item with the body flag it asks CanMerge
 * about the next item and, on yes, calls Absorb and deletes that neighbour. Only neighbours in the
 * list are compared, so the order given by the caller decides which pairs can meet. Absorb changes
 * the rectangle, height and line count that later tests read.
 */
#include "Stages/Paragraphs/BusinessLetterBodyBuilder.h"

#include <algorithm>
#include <cstdlib>

#include "OxObj/Exception.h"
#include "UnSup/Quality.h"

namespace {

// A loose line joins only a body of more than this many lines.
const int minBodyLinesForLooseLines = 4;
// The alignment and height ratings must together exceed this level.
const int alikeLevel = 716;

// Maximum up to 2 line heights of left-edge distance, falling to the minimum at 20.
CQuality RateLeftEdges(int distance, int lineHeight) {
    if (distance <= 2 * lineHeight) {
        return CQuality::Maximum;
    }
    if (distance < 20 * lineHeight) {
        // With a line height of 10 and a distance of 110 this is 90 / 180, one half.
        return CQuality::FromRatio(20 * lineHeight - distance, 18 * lineHeight);
    }
    return CQuality::Minimum;
}

// Maximum up to a quarter line height of difference, falling to the minimum at a half.
CQuality RateHeights(int difference, int lineHeight) {
    if (difference <= lineHeight / 4) {
        return CQuality::Maximum;
    }
    if (difference < lineHeight / 2) {
        // With a line height of 20 and a difference of 7 this is 3 / 5. The branch is reached only
        // when the quarter is below the half, so the divisor is positive.
        return CQuality::FromRatio(lineHeight / 2 - difference, lineHeight / 2 - lineHeight / 4);
    }
    return CQuality::Minimum;
}


} // namespace

CBusinessLetterBodyObject::CBusinessLetterBodyObject(const CParagraphDocumentModelObject& paragraph)
    : CRectangularArea(paragraph.Rect()), lineHeight(paragraph.LineStep()), lineCount(paragraph.Lines().Size()),
      bodyFlag(true) {}

CBusinessLetterBodyObject::CBusinessLetterBodyObject(const CLineDocumentModelObject& line, bool bodyFlag)
    : CRectangularArea(line.Rect()), lineHeight(line.BandHeight()), lineCount(1), bodyFlag(bodyFlag) {}

void CBusinessLetterBodyObject::Absorb(const CBusinessLetterBodyObject& other) {
    if (!bodyFlag) {
        OX_INTERNAL_ERROR_AT("BusinessLetterBodyObject.cpp", 37);
        return;
    }
    // The mean needs the old lineCount, so it comes before the sum. Three lines of height 20 and
    // one of 30 give 90 / 4 = 22, rounded down.
    lineHeight = (lineHeight * lineCount + other.lineHeight * other.lineCount) / (lineCount + other.lineCount);
    lineCount += other.lineCount;
    Union(*this, other);
}

void CBusinessLetterBodyBuilder::MergeAll() {
    // A body that grew late in a pass may now fit an item before it, hence the repetition. A pass
    // that reports a change has removed an item, so the loop ends.
    while (MergePass()) {
    }
}

bool CBusinessLetterBodyBuilder::MergePass() {
    bool changed = false;
    for (CBusinessLetterBodyObject* body = items.First(); body != nullptr;
         body = OxObj::CList<CBusinessLetterBodyObject>::Next(body)) {
        if (!body->IsBody()) {
            continue;
        }
        for (;;) {
            CBusinessLetterBodyObject* next = OxObj::CList<CBusinessLetterBodyObject>::Next(body);
            if (next == nullptr || !CanMerge(*body, *next)) {
                break;
            }
            // The neighbour is read first, then unlinked, then deleted. The body stays in place,
            // so the loop goes on with its new neighbour.
            body->Absorb(*next);
            next->Detach();
            delete next;
            changed = true;
        }
    }
    return changed;
}

bool CBusinessLetterBodyBuilder::IsBlockedBetween(const CBusinessLetterBodyObject& a,
                                                  const CBusinessLetterBodyObject& b) const {
    if (a.IntersectsVertically(b, 0)) {
        return false;
    }
    const CBusinessLetterBodyObject& upper = a.top <= b.top ? a : b;
    const CBusinessLetterBodyObject& lower = a.top <= b.top ? b : a;
    // Only the vertical extents count: a block anywhere in the gap's rows separates.
    for (const CRectangularArea& block : blocks) {
        // The comparisons are strict: for a gap from 100 to 140, a block that ends at 100 does not
        // separate, one from 110 to 120 does.
        if (block.top < lower.top && upper.bottom < block.bottom) {
            return true;
        }
    }
    return false;
}

bool CBusinessLetterBodyBuilder::CanMerge(const CBusinessLetterBodyObject& body,
                                          const CBusinessLetterBodyObject& next) const {
    if (!body.IsBody()) {
        OX_INTERNAL_ERROR_AT("BusinessLetterBodyBuilder.cpp", 45);
        return false;
    }
    if (IsBlockedBetween(body, next)) {
        return false;
    }
    if (!next.IsBody() && !(body.bottom < next.top && body.LineCount() > minBodyLinesForLooseLines)) {
        return false;
    }
    const int overlap = std::min(body.right, next.right) - std::max(body.left, next.left);
    const int narrower = std::min(body.Width(), next.Width());
    const int wider = std::max(body.Width(), next.Width());
    // For widths 80 and 800 the overlap must reach max(40, 100) = 100, which is impossible, so an
    // item narrower than an eighth of the other is refused.
    if (overlap < std::max(narrower / 2, wider / 8)) {
        return false;
    }
    const int lineHeight = body.LineHeight();
    const CQuality aligned = RateLeftEdges(std::abs(body.left - next.left), lineHeight);
    const CQuality heights = RateHeights(std::abs(lineHeight - next.LineHeight()), lineHeight);
    return CQuality::Product(aligned, heights) > alikeLevel;
}
