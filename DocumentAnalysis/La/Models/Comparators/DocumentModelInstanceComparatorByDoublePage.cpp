// How much of a one-page reading's content straddles the gutter that a two-page
// reading proposes: text lines, tables and barcodes across it speak against the spread.

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Models/Comparators/ColumnComparators.h"
#include "Page/Interpretation/WordQualities.h"
#include "Models/Search/PagePartitionInstances.h"
#include "Models/Comparators/ExtractedAreaLines.h"
#include "Stages/Tables/TableTypes.h"

namespace {

// A line counts as crossing x when a confident word covers x, or when the gap between the nearest
// confident words on either side is too small to be a gutter. A line that only touches x with an
// end does not cross it.
bool IsLineStraddling(const CLineDocumentModelObject& line, int x) {
    if (x <= line.left || x >= line.right) {
        return false;
    }
    if (!line.IsFinished()) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByDoublePage", 0);
        return false;
    }
    const int confident = CQuality::Level(307);
    // The line's own ends are the starting limits, so a side without a confident word is measured
    // to the end of the line.
    int gapLeft = line.left;
    int gapRight = line.right;
    for (const CImageObject* word : line.Words()) {
        // Words below the confidence level are passed over, so a doubtful word lying on x neither
        // proves a crossing nor narrows the gap.
        if (GetTextQuality(*word) < confident) {
            continue;
        }
        const CRectangularArea& r = word->Rect();
        if (r.left <= x && x <= r.right) {
            return true;
        }
        if (r.right < x) {
            gapLeft = std::max<int>(gapLeft, r.right);
        } else if (r.left <= x) {
            OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByDoublePage", 1);
        } else {
            // The nearest confident word right of x, as the left end takes the nearest.
            gapRight = std::min<int>(gapRight, r.left);
        }
    }
    return gapRight - gapLeft < line.WordGap() + 4 * (line.bottom - line.top);
}

int GetTextBlockStraddle(const CDocumentModelContext& context, const CFoundTextBlock& block, int x) {
    if (block.IsVertical()) {
        return 0;
    }
    CLineExtractionOptions options;
    options.inverted = block.IsInverted();
    const CExtractedAreaLines extracted(block.GetRegion(), context.GetObjects(), options, false);
    if (!extracted.DropCaps.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByDoublePage", 2);
    }
    std::int64_t total = 0;
    std::int64_t crossing = 0;
    for (const CLineDocumentModelObject* line : extracted.Lines) {
        total += line->Height();
        if (IsLineStraddling(*line, x)) {
            crossing += line->Height();
        }
    }
    if (total <= 0) {
        return 0;
    }
    const CRect16& r = block.GetRect();
    const int width = r.Right - r.Left;
    const int height = r.Bottom - r.Top;
    // The block's height is scaled by the crossing share of its line heights and capped at half
    // its shorter side. A block 400 wide and 200 high with ten lines of 15, three of them
    // crossing, gives 9001 / 150 = 60; with all ten crossing, the cap of 100 applies.
    return static_cast<int>(std::min<std::int64_t>((height * crossing + 1) / total, std::min(width, height) / 2));
}

bool HasExplicitBoundary(const CFoundTableBlock& table, int x, bool right) {
    for (const auto& boundary : table.GetColumnBoundaries()) {
        if (right) {
            if (boundary->Position > x && (boundary->Flags & SPK_Explicit)) {
                return true;
            }
        } else {
            // Stopping here relies on the boundaries being in ascending order of position. A
            // boundary exactly at x counts for neither side.
            if (boundary->Position >= x) {
                return false;
            }
            if (boundary->Flags & SPK_Explicit) {
                return true;
            }
        }
    }
    return false;
}

bool HasCellCentre(const CFoundTableBlock& table, int x, bool right) {
    for (int i = 0; i < table.GetCellCount(); i++) {
        const CRect16 r = table.GetCellRect(*table.GetCell(i));
        if (r.Left >= r.Right || r.Top >= r.Bottom) {
            continue;
        }
        // A centre exactly at x belongs to neither side, so one cell centred on the gutter does
        // not make a table straddle.
        const int centre = (r.Left + r.Right) / 2;
        if (right ? centre > x : centre < x) {
            return true;
        }
    }
    return false;
}

bool IsTableStraddling(const CFoundTableBlock& table, int x) {
    // Either kind of evidence is enough, but each needs both sides: a table without explicit lines
    // still straddles at 500 if it has cells centred at 300 and 700.
    return (HasExplicitBoundary(table, x, true) && HasExplicitBoundary(table, x, false)) ||
           (HasCellCentre(table, x, true) && HasCellCentre(table, x, false));
}

} // namespace

namespace ColumnComparators {

// Text and barcode evidence gathers in s and table heights in t, both in page units; they become a
// score only at the end.
int GetStraddleScore(const CDocumentModelContext& context, CDocumentModelInstance& instance, int x) {
    OxObj::CPtr<CDocumentAnalysisResult> result = instance.GetResult();
    int s = 0;
    int t = 0;
    for (int i = 0; i < result->GetBlockCount(); i++) {
        const CFoundBlock* block = result->GetBlock(i);
        const CRect16& r = block->GetRect();
        if (!(r.Left < x && x < r.Right)) {
            continue;
        }
        switch (block->GetKind()) {
        case FBK_Text: {
            const auto* text = dynamic_cast<const CFoundTextBlock*>(block);
            if (!text) {
                OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByDoublePage", 3);
                break;
            }
            s += GetTextBlockStraddle(context, *text, x);
            break;
        }
        case FBK_Table: {
            const auto* table = dynamic_cast<const CFoundTableBlock*>(block);
            if (!table) {
                OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorByDoublePage", 4);
                break;
            }
            if (IsTableStraddling(*table, x)) {
                t += r.Bottom - r.Top;
            }
            break;
        }
        case FBK_Barcode:
            s += r.Bottom - r.Top;
            break;
        default:
            break;
        }
    }
    if (s == 0 && t == 0) {
        return 0;
    }
    int h = instance.GetTextHeight();
    if (h == -1) {
        h = context.GetObjects().TypicalLetterHeight();
    }
    // A text height or a content height that is not positive gives its term no share
    // instead of a division by it.
    const int d = h > 0 ? std::min(8, 2 * s / h) : 0;
    const Rgn::CRegion& objects = instance.ObjectsRegion();
    const int height = objects.IsEmpty() ? 0 : objects.GetBottom() - objects.GetTop();
    // Tables count double here but have no part in d. With s = 60, t = 0, a text height of 20 and
    // content 1000 high, d is min(8, 6) = 6 and g is 961, which adds 1 for a score of 7.
    const int g = 16 * (s + 2 * t) + 1;
    return d + (height > 0 ? DivideRoundedAwayFromZero(g, height) : 0);
}

} // namespace ColumnComparators

int CompareByDoublePage(const CDocumentModelContext& context, CDocumentModelInstance* first,
                        CDocumentModelInstance* second) {
    // Only the instance itself counts as a spread: a spread under a wrapper is another
    // reading of the page.
    auto* firstSpread = dynamic_cast<CTwoPagesDocumentModelInstance*>(first);
    auto* secondSpread = dynamic_cast<CTwoPagesDocumentModelInstance*>(second);
    // Two spreads, or two readings that are not spreads, give this criterion nothing to weigh.
    if ((firstSpread != nullptr) == (secondSpread != nullptr)) {
        return 0;
    }
    if (firstSpread) {
        // The straddle score speaks against the spread, so it is negated when the spread comes
        // first; without straddling content the result is 0, not a bonus for the spread.
        return -ColumnComparators::GetStraddleScore(context, *second, firstSpread->GetSplitPosition());
    }
    return ColumnComparators::GetStraddleScore(context, *first, secondSpread->GetSplitPosition());
}
